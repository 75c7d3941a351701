# Kernel foundation: the kernel string, container templates, plain value types and their math, and
# the string table.
kax_add_module(kaxFoundation
  SOURCES
    StrPtr.cpp
    katPool.cpp
    SortIndexList.cpp
    katArrayInstances.cpp
    kadTuple4.cpp
    kadVector3.cpp
    kadPosition.cpp
    kadQuaternion.cpp
    kadMatrix44.cpp
    kadValueText.cpp
    kadGeometry.cpp
    kaxStringTable.cpp)
list(APPEND KAX_KERNEL_MODULES kaxFoundation)

kax_add_test(foundation_tests
  SOURCES
    tests/foundation_string_tests.cpp
    tests/foundation_array_tests.cpp
    tests/foundation_containers_tests.cpp
    tests/foundation_values_tests.cpp
    tests/foundation_matrix_tests.cpp
  LIBS kaxFoundation)

# Matrices against Mesa's own, read back from an offscreen context.
if(TARGET platform_gl_offscreen)
  kax_add_test(foundation_gl_tests
    SOURCES tests/foundation_gl_tests.cpp
    LIBS kaxFoundation platform_gl_offscreen
    ENV DISPLAY= WAYLAND_DISPLAY=)
endif()

kax_add_benchmark(foundation_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/foundation_bench.cpp
  LIBS kaxFoundation)

kax_add_fuzzer(foundation_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/foundation_fuzz.cpp
  LIBS kaxFoundation
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/foundation_fuzz)
