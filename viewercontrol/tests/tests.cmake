# Tests of the viewer control. The control's own cases link its module with the kernel's modules;
# the container cases load Lulopane.so by path, as a container does, with a test install folder whose
# box library holds the scene-box class the control makes by name.
if(KAX_FUZZ)
  return()
endif()

set(_lulopane_install ${CMAKE_BINARY_DIR}/tests/lulopane_install)
add_library(LulopaneStandInScene MODULE ${CMAKE_CURRENT_LIST_DIR}/plugin/StandInSceneBox.cpp)
target_link_libraries(LulopaneStandInScene PRIVATE Stelcore250)
set_target_properties(LulopaneStandInScene PROPERTIES PREFIX "" OUTPUT_NAME StdPerspectiveSceneBox SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${_lulopane_install}/BoxLib)
file(MAKE_DIRECTORY ${_lulopane_install}/Lib)
