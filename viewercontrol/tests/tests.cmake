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
add_dependencies(lulopane_container_tests Lulopane StdPerspectiveSceneBox)
