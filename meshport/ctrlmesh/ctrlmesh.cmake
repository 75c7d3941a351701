# Control meshes and rounding: polygon sets decimated and restructured into quad control meshes,
# the links between polygon and control-mesh sets, rounding moves, and the surface-set and
# advanced-set tables that bind these operations to the level-0 sets.
add_library(MeshportCtrlMesh STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAdvOpFwd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brRndOp0Move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOpRound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Ctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brQEMTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brQEMDecim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Quad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0QuadCls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Brv.cpp)
target_include_directories(MeshportCtrlMesh PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(MeshportCtrlMesh PUBLIC MeshportSweep)
list(APPEND MESHPORT_MODULES MeshportCtrlMesh)

kax_add_test(meshctrl_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_rnd_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_adv_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_move_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_ctrl_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_decim_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_quad_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_base_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_nomem_test.cpp
    # The group operations' refusal table runs here: the operation tests' program has an operator
    # new of its own.
    ${CMAKE_CURRENT_LIST_DIR}/../operation/tests/grp_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportApprox)
if(TARGET meshctrl_tests)  # test programs are not part of a fuzz build
  target_include_directories(meshctrl_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../operation/tests)
endif()
