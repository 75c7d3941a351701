# Surface sets made by moving wire geometry: extrusion, revolution and sweeping along a path.
add_library(MeshportSweep STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brAdvOp0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSsOp0Swp.cpp)
target_include_directories(MeshportSweep PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(MeshportSweep PUBLIC MeshportOperation)
list(APPEND MESHPORT_MODULES MeshportSweep)

kax_add_test(meshsweep_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/op_sweep_test.cpp
  LIBS MeshportApprox)
if(TARGET meshsweep_tests)   # a fuzz build makes no test programs
  target_include_directories(meshsweep_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../operation/tests)
endif()

kax_add_benchmark(meshsweep_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/meshsweep_bench.cpp
  LIBS MeshportApprox)

kax_add_fuzzer(meshsweep_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshsweep_fuzz.cpp
  LIBS MeshportApprox
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshsweep_fuzz)
