# The geometric model and its geometry elements: world, models, element roots and hashes,
# attribute values and tables, shells, groups, layers, faces, loops, half-edges, edges,
# vertices, edge sequences, and (from BrGeom0/geom.cmake) the point, curve and surface
# elements with their data. The two levels call each other, so they form one library.
add_library(MeshportModel0 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brElem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAtData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAtValue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAtIDBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brModelInst.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPropKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAtHash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brElHash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGrpHash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brShell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGroup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brFace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brFaceSf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brFaceArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brLoop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brLpCross.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEdge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brTpBuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEdSeq.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brFcSet.cpp)
target_include_directories(MeshportModel0 PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../Br_Kernel/Inc)
target_link_libraries(MeshportModel0 PUBLIC MeshportBase1)
include(${CMAKE_CURRENT_LIST_DIR}/../BrGeom0/geom.cmake)
list(APPEND MESHPORT_MODULES MeshportModel0)

kax_add_test(meshmodel_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_attr_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_hash_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_world_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_topo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_group_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_edseq_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_atid_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_inst_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_hooks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_lpcross_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportModel0)

kax_add_fuzzer(meshmodel_attr_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshmodel_attr_fuzz.cpp
  LIBS MeshportModel0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshmodel_attr_fuzz)

if(NOT KAX_FUZZ)
  kax_add_benchmark(meshmodel_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshmodel_bench.cpp
    LIBS MeshportModel0)
  find_package(OpenMesh QUIET)
  if(OpenMesh_FOUND OR TARGET OpenMeshCore)
    target_link_libraries(meshmodel_bench PRIVATE OpenMeshCore)
    target_compile_definitions(meshmodel_bench PRIVATE MESHMODEL_BENCH_OPENMESH=1)
  endif()
  find_package(CGAL QUIET)
  if(CGAL_FOUND)
    target_link_libraries(meshmodel_bench PRIVATE CGAL::CGAL)
    target_compile_definitions(meshmodel_bench PRIVATE MESHMODEL_BENCH_CGAL=1)
  endif()
endif()
