# Operation sets above the Euler operators: curve sequences, surface sets (generation, sewing,
# clean-up, rounding factors), groups and layers, and the kernel objects that create them with
# the lower levels' libraries.
add_library(MeshportOperation STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brKernelObj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCsOp0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Face.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Edge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Gen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Sew.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brRndOp0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brRndOp0Clean.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGrpOp0Auto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brRndOp0Move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAdvOpFwd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAdvOp0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Swp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1Simp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1Narrow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCsOp0Sep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGrpOp0Place.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOpRound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Ctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brQEMTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brQEMDecim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Quad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0QuadCls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Brv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxCv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxSf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxSup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxEdge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxFit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxFace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxMerge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1ApxStrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp1Apx.cpp)
target_include_directories(MeshportOperation PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(MeshportOperation PUBLIC MeshportTopology MeshportGeom1)
list(APPEND MESHPORT_MODULES MeshportOperation)

kax_add_test(meshop_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_level_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_gen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_edit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_cvseq_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_grp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_euler_grp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_rnd_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_arrange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_adv_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_move_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_sepcs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_clean_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_sew_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_autoplace_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_ctrl_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_sweep_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_simp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_decim_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_quad_test.cpp
  LIBS MeshportOperation)

kax_add_fuzzer(meshop_gen_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshop_gen_fuzz.cpp
  LIBS MeshportOperation
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshop_gen_fuzz)

kax_add_fuzzer(meshop_ctrl_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshop_ctrl_fuzz.cpp
  LIBS MeshportOperation
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshop_ctrl_fuzz)

kax_add_fuzzer(meshop_edit_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshop_edit_fuzz.cpp
  LIBS MeshportOperation
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshop_edit_fuzz)

if(NOT KAX_FUZZ)
  kax_add_benchmark(meshop_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshop_bench.cpp
    LIBS MeshportOperation)
  find_package(CGAL QUIET)
  if(CGAL_FOUND)
    target_link_libraries(meshop_bench PRIVATE CGAL::CGAL)
    target_compile_definitions(meshop_bench PRIVATE MESHOP_BENCH_CGAL=1)
  endif()
  kax_add_benchmark(meshop_decim_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshop_decim_bench.cpp
    LIBS MeshportOperation)
  if(CGAL_FOUND)
    find_package(Eigen3 QUIET)
    if(TARGET Eigen3::Eigen)
      target_link_libraries(meshop_decim_bench PRIVATE CGAL::CGAL Eigen3::Eigen)
      target_compile_definitions(meshop_decim_bench PRIVATE MESHOP_BENCH_CGAL=1)
    endif()
  endif()
  find_package(OpenMesh QUIET)
  if(OpenMesh_FOUND OR TARGET OpenMeshCore)
    target_link_libraries(meshop_decim_bench PRIVATE OpenMeshCore OpenMeshTools)
    target_compile_definitions(meshop_decim_bench PRIVATE MESHOP_BENCH_OPENMESH=1)
  endif()
endif()

kax_add_benchmark(meshsweep_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/meshsweep_bench.cpp
  LIBS MeshportOperation)

kax_add_fuzzer(meshsweep_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshsweep_fuzz.cpp
  LIBS MeshportOperation
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshsweep_fuzz)

# The approximation of composite curves, surfaces and shells.
kax_add_test(meshapx_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/apx_grid_shell.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/apx_core_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/apx_support_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/apx_ops_test.cpp
  LIBS MeshportOperation)

kax_add_benchmark(meshapx_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/meshapx_bench.cpp
  LIBS MeshportOperation)
