# Geometric kernel value types and polygon sets: vectors, matrices, boxes, knots, the sparse
# solver, polygon meshes and the container instances over them.
add_library(MeshportBase1 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brVector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brMatrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPolygon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPolygonUnify.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPolygonDist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPolygonCross.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPolyln.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSegLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSparMat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGeomInst.cpp)
target_include_directories(MeshportBase1 PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../Br_Kernel/Inc)
target_link_libraries(MeshportBase1 PUBLIC MeshportBase0)
list(APPEND MESHPORT_MODULES MeshportBase1)

kax_add_test(meshgeom_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_vector_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_matrix_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_box_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_polygon_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_sparmat_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_inst_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_fcset_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_libcell_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_bound_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_polydist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_polyln_cross_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geom_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportBase1)

kax_add_benchmark(meshgeom_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/meshgeom_bench.cpp
  LIBS MeshportBase1)

kax_add_fuzzer(meshgeom_polygon_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshgeom_polygon_fuzz.cpp
  LIBS MeshportBase1
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshgeom_polygon_fuzz)
