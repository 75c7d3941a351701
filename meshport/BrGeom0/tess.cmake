# Tessellation tests, fuzz target and benchmark: they need the topology's basic operations for
# the work shells and the kernel objects that install them, so they sit after those modules.
set(TESS_LIBS MeshportTopology)
if(TARGET MeshportApprox)
  list(APPEND TESS_LIBS MeshportApprox)
endif()
kax_add_test(meshtess_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/tess_poly_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/tess_patch_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/tess_facearea_test.cpp
  LIBS ${TESS_LIBS})
if(TARGET meshtess_tests)  # test programs are not part of a fuzz build
  target_include_directories(meshtess_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../BrModel0/tests)
endif()

kax_add_fuzzer(meshtess_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshtess_fuzz.cpp
  LIBS ${TESS_LIBS}
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshtess_fuzz)

if(NOT KAX_FUZZ)
  kax_add_benchmark(meshtess_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshtess_bench.cpp
    LIBS ${TESS_LIBS})
  find_package(CGAL QUIET)
  if(CGAL_FOUND)
    target_link_libraries(meshtess_bench PRIVATE CGAL::CGAL)
    target_compile_definitions(meshtess_bench PRIVATE MESHTESS_BENCH_CGAL=1)
  endif()
  target_include_directories(meshtess_bench PRIVATE ${CMAKE_SOURCE_DIR}/testsupport)
  # OpenCASCADE's mesher on the same patches (a benchmark peer only), its libraries by name.
  find_path(KAX_OCC_INCLUDE Standard.hxx PATH_SUFFIXES opencascade)
  set(occ_mesh_libs)
  foreach(tk TKMesh TKTopAlgo TKBRep TKGeomAlgo TKGeomBase TKG3d TKG2d TKMath TKernel)
    find_library(KAX_OCC_${tk} ${tk})
    if(KAX_OCC_${tk})
      list(APPEND occ_mesh_libs ${KAX_OCC_${tk}})
    endif()
  endforeach()
  list(LENGTH occ_mesh_libs occ_mesh_found)
  if(KAX_OCC_INCLUDE AND occ_mesh_found EQUAL 9)
    target_link_libraries(meshtess_bench PRIVATE ${occ_mesh_libs})
    target_include_directories(meshtess_bench SYSTEM PRIVATE ${KAX_OCC_INCLUDE})
    target_compile_definitions(meshtess_bench PRIVATE MESHTESS_BENCH_OCC=1)
  endif()
endif()
