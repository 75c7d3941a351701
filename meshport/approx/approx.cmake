# Level-1 operations: approximation of curves, surfaces and shells, narrowing and simplification;
# and the kernel objects by level, which make every operation set and start the kernel.
add_library(MeshportApprox STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brKernelObj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1Apx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxCv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxEdge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxFace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxFit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxMerge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxSf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxStrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxSup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1Narrow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1Simp.cpp)
target_include_directories(MeshportApprox PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(MeshportApprox PUBLIC MeshportCtrlMesh)
list(APPEND MESHPORT_MODULES MeshportApprox)

# The approximation of composite curves, surfaces and shells.
kax_add_test(meshapx_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/apx_grid_shell.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/apx_core_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/apx_support_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/apx_ops_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_simp_test.cpp
  LIBS MeshportApprox)
if(TARGET meshapx_tests)   # a fuzz build makes no test programs
  target_include_directories(meshapx_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../operation/tests)
endif()

kax_add_benchmark(meshapx_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/meshapx_bench.cpp
  LIBS MeshportApprox)
