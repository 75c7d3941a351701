# Tests of the viewer control. The control's own cases link its module with the kernel's modules;
# the container cases load Lulopane.so by path, as a container does, with the build tree's install
# folder, whose box library holds the scene-box class the control makes by name.
if(KAX_FUZZ)
  return()
endif()

# The control's own cases, without a container window.
kax_add_test(lulopane_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LulopaneModuleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LulopaneCtrlTest.cpp
  LIBS LulopaneControl kaxBox kaxWin32
  WINDOWS)
target_include_directories(lulopane_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/com/src)

# The control in a container, on real windows. Its cases read their pictures off the screen, so
# each has a display of its own, where no other test's windows can cover theirs.
find_package(X11 REQUIRED)
kax_add_test(lulopane_container_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LulopaneContainerTest.cpp
    ${CMAKE_SOURCE_DIR}/platform/ui/tests/uiScreen.cpp
  LIBS LulopaneHostCore X11::X11
  DEFINES LULOPANE_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data"
  TIMEOUT 180
  WINDOWS)
target_include_directories(lulopane_container_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/ui/tests)
# Keys typed through the X server's test extension.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
target_include_directories(lulopane_container_tests SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(lulopane_container_tests PRIVATE ${wxWidgets_DEFINITIONS})
target_link_libraries(lulopane_container_tests PRIVATE ${wxWidgets_LIBRARIES})
add_dependencies(lulopane_container_tests Lulopane LulopaneHost StdPerspectiveSceneBox)

# Registration of a module without type data of its own: the program's type library is the file
# of its name with the extension ".tlb", built beside it.
kax_add_test(lulopane_typelib_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LulopaneTypeLibFileTest.cpp
  LIBS LulopaneControl kaxBox kaxWin32
  WINDOWS)
add_library(lulopane_typelib_file MODULE ${CMAKE_CURRENT_LIST_DIR}/LulopaneTypeLibFile.cpp)
target_link_libraries(lulopane_typelib_file PRIVATE platform_com)
set_target_properties(lulopane_typelib_file PROPERTIES
  OUTPUT_NAME lulopane_typelib_tests PREFIX "" SUFFIX ".tlb"
  LIBRARY_OUTPUT_DIRECTORY ${KAX_TEST_OUTPUT_DIR})
add_dependencies(lulopane_typelib_tests lulopane_typelib_file)
