# Kernel foundation: the kernel string, container templates, plain value types and their math.
add_library(kaxFoundation STATIC
  ${CMAKE_CURRENT_LIST_DIR}/StrPtr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SortIndexList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/katArrayInstances.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kadTuple4.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kadVector3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kadPosition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kadQuaternion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kadMatrix44.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kadValueText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kadGeometry.cpp)
target_include_directories(kaxFoundation PUBLIC ${CMAKE_CURRENT_LIST_DIR})
list(APPEND KAX_KERNEL_MODULES kaxFoundation)

kax_add_test(foundation_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/foundation_string_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/foundation_array_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/foundation_containers_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/foundation_values_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/foundation_matrix_tests.cpp
  LIBS kaxFoundation)

# Matrices against Mesa's own, read back from an offscreen context.
if(TARGET platform_gl_offscreen)
  kax_add_test(foundation_gl_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/foundation_gl_tests.cpp
    LIBS kaxFoundation platform_gl_offscreen
    ENV DISPLAY= WAYLAND_DISPLAY=)
endif()

kax_add_benchmark(foundation_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../bench/foundation_bench.cpp
  LIBS kaxFoundation)

kax_add_fuzzer(foundation_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/foundation_fuzz.cpp
  LIBS kaxFoundation
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/foundation_fuzz)
