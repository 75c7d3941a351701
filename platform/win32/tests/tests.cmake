# Tests of platform_win32. The plug-in and the probe are helpers the tests run or load.
if(KAX_FUZZ)
  return()
endif()

add_library(TestStage MODULE ${CMAKE_CURRENT_LIST_DIR}/TestStagePlugin.cpp)
target_include_directories(TestStage PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../include)
set_target_properties(TestStage PROPERTIES PREFIX "" SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)

add_executable(win32_probe ${CMAKE_CURRENT_LIST_DIR}/win32Probe.cpp)
target_link_libraries(win32_probe PRIVATE platform_win32)
kax_run_from_build_tree(win32_probe ${CMAKE_BINARY_DIR}/tests)

kax_add_test(platform_win32_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RegistryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VersionBlockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SyncTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SystemTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowsHeaderAfterGLTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowsHeaderBeforeGLTest.cpp
  LIBS platform_win32)
# Only headers are taken from GL and EGL here: nothing is drawn.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
target_include_directories(platform_win32_tests SYSTEM PRIVATE ${OPENGL_INCLUDE_DIR} ${OPENGL_EGL_INCLUDE_DIRS})
target_include_directories(platform_win32_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../src)
target_compile_definitions(platform_win32_tests PRIVATE
  KAX_TEST_PLUGIN="$<TARGET_FILE:TestStage>"
  KAX_PLATFORM_LIBRARY="$<TARGET_FILE:platform_win32>"
  KAX_WIN32_PROBE="$<TARGET_FILE:win32_probe>")
add_dependencies(platform_win32_tests TestStage win32_probe kaxreg)
