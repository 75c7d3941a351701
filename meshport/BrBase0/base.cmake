# Base level of the geometric kernel: errors, pools, tolerances, value codec,
# timing counters and the shared-storage containers.
add_library(MeshportBase0 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brTempName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBesideFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brStr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brTimer.cpp)
target_include_directories(MeshportBase0 PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../Br_Kernel/Inc)
# Pools write an object's slot index into its header word before the constructor
# runs, and the constructors keep it: GCC must not treat that store as dead.
target_compile_options(MeshportBase0 PUBLIC $<$<CXX_COMPILER_ID:GNU>:-fno-lifetime-dse>)
list(APPEND MESHPORT_MODULES MeshportBase0)

kax_add_test(meshbase_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/base_error_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/base_memory_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/base_eps_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/base_array_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/base_str_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/base_timer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/base_allocfail_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportBase0)

kax_add_fuzzer(meshbase_codec_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshbase_codec_fuzz.cpp
  LIBS MeshportModel0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshbase_codec_fuzz)

# The pools and array block lists; under the address sanitizer it also proves that freed storage
# is poisoned.
kax_add_fuzzer(meshbase_pool_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshbase_pool_fuzz.cpp
  LIBS MeshportModel0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshbase_pool_fuzz)

kax_add_benchmark(meshbase_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../bench/meshbase_bench.cpp
  LIBS MeshportBase0)
