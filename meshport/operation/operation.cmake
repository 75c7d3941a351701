# The level-0 set operations above the Euler operators: curve sequences, surface-set generation,
# face and edge edits, sewing and clean-up, the rounding factors, groups and layers.
add_library(MeshportOperation STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brCsOp0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCsOp0Sep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Face.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Edge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Gen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Sew.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brRndOp0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brRndOp0Clean.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGrpOp0Auto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGrpOp0Place.cpp)
target_include_directories(MeshportOperation PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(MeshportOperation PUBLIC MeshportTopology MeshportGeom1)
list(APPEND MESHPORT_MODULES MeshportOperation)

# The test programs start the whole kernel, whose kernel objects sit in the top operation module.
kax_add_test(meshop_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_level_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_gen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_edit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_cvseq_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_grp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_euler_grp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_arrange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_sepcs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_clean_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_sew_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_autoplace_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/op_bound_test.cpp
  LIBS MeshportApprox)

kax_add_fuzzer(meshop_gen_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshop_gen_fuzz.cpp
  LIBS MeshportApprox
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshop_gen_fuzz)

kax_add_fuzzer(meshop_ctrl_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshop_ctrl_fuzz.cpp
  LIBS MeshportApprox
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshop_ctrl_fuzz)

kax_add_fuzzer(meshop_edit_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshop_edit_fuzz.cpp
  LIBS MeshportApprox
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshop_edit_fuzz)

if(NOT KAX_FUZZ)
  kax_add_benchmark(meshop_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshop_bench.cpp
    LIBS MeshportApprox)
  find_package(CGAL QUIET)
  if(CGAL_FOUND)
    target_link_libraries(meshop_bench PRIVATE CGAL::CGAL)
    target_compile_definitions(meshop_bench PRIVATE MESHOP_BENCH_CGAL=1)
  endif()
  kax_add_benchmark(meshop_decim_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshop_decim_bench.cpp
    LIBS MeshportApprox)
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
