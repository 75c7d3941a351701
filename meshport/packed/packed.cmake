# Packed streams over zlib and the XVL file front: MeshportPacked. Below the readers, above the
# kernel base (file-name hook); URLs through the platform's blocking URL streams.
find_package(ZLIB REQUIRED)
kax_add_module(MeshportPacked
  SOURCES xvlPacked.cpp xvlFront.cpp
  LINKS MeshportBase0 platform_urlmon ZLIB::ZLIB)
list(APPEND MESHPORT_MODULES MeshportPacked)

kax_add_test(meshpacked_tests
  SOURCES tests/packed_test.cpp
  LIBS MeshportPacked)

kax_add_fuzzer(meshpacked_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/meshpacked_fuzz.cpp
  LIBS MeshportPacked
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/meshpacked_fuzz)

if(NOT KAX_FUZZ)
  kax_add_benchmark(bench_packed
    SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_packed.cpp
    LIBS MeshportPacked ZLIB::ZLIB)
endif()
