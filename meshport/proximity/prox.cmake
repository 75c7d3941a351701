# Proximity queries: exact distances between convex polygons, convex hulls, box and
# swept-rectangle fitting, and the RSS tree over polygon sets.
add_library(MeshportProximity STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brMeasure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCHull.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brOBBTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBVTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brRSSTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brRSSDist.cpp)
target_link_libraries(MeshportProximity PUBLIC MeshportModel0)
# Distances and tolerance tests rely on strict IEEE arithmetic, whatever the global flags say.
target_compile_options(MeshportProximity PRIVATE -fno-fast-math)
list(APPEND MESHPORT_MODULES MeshportProximity)

kax_add_test(meshprox_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/prox_measure_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prox_hull_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prox_rssdist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prox_rsstree_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prox_extent_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prox_bvtree_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prox_cross1dist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prox_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportProximity MeshportApprox)

find_package(fcl QUIET)
if(fcl_FOUND)
  kax_add_benchmark(meshprox_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshprox_bench.cpp
    LIBS MeshportProximity MeshportApprox fcl)
endif()

kax_add_fuzzer(meshprox_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshprox_fuzz.cpp
  LIBS MeshportProximity
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshprox_fuzz)
