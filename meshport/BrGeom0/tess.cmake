# Tessellation tests, fuzz target and benchmark: they need the topology's basic operations for
# the work shells, so they sit after the topology module.
kax_add_test(meshtess_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/tess_poly_test.cpp
  LIBS MeshportTopology)

kax_add_fuzzer(meshtess_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshtess_fuzz.cpp
  LIBS MeshportTopology
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshtess_fuzz)

if(NOT KAX_FUZZ)
  kax_add_benchmark(meshtess_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshtess_bench.cpp
    LIBS MeshportTopology)
  find_package(CGAL QUIET)
  if(CGAL_FOUND)
    target_link_libraries(meshtess_bench PRIVATE CGAL::CGAL)
    target_compile_definitions(meshtess_bench PRIVATE MESHTESS_BENCH_CGAL=1)
  endif()
endif()
