# VRML 97 runtime: fields, values, text reader, scene partition, class manager, URLs; the node classes
# come from nodes.cmake.
add_library(MeshportVrml STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SgClassInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgObject.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgToken.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgVec2f.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgVec3f.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgRotation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgMatrix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPlane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgString.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgCol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgUrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgField.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgSField.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgMField.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgNodeDuplicator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgLocalHeap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KwReadCharFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KwReadWordFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgVrmlPass1.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgLabelTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgFieldTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgIsTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPartition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPartitionFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPartitionProto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPartitionDuplicate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPartitionWrite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPartitionTraverse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgNodeScanner.cpp
)
target_include_directories(MeshportVrml PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# Files written beside their target come from the kernel base.
target_link_libraries(MeshportVrml PRIVATE MeshportBase0)

include(${CMAKE_CURRENT_LIST_DIR}/nodes.cmake OPTIONAL)

list(APPEND MESHPORT_MODULES MeshportVrml)

kax_add_test(vrmlcore_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/core_values_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core_chain_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core_fields_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core_url_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core_partition_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportVrml)
if(TARGET vrmlcore_tests)
  target_compile_definitions(vrmlcore_tests PRIVATE VRML_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data")
endif()

# Coin3D as a second reader of the fixtures, where it is installed.
if(NOT KAX_FUZZ)
  find_package(Coin CONFIG QUIET)
  if(TARGET Coin::Coin)
    kax_add_test(vrmlcore_coin_tests
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/core_coin_test.cpp
      LIBS MeshportVrml Coin::Coin)
    target_compile_definitions(vrmlcore_coin_tests PRIVATE VRML_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data")
  endif()
endif()

kax_add_fuzzer(vrml_reader_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/vrml_reader_fuzz.cpp
  LIBS MeshportVrml
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/vrml_reader)

if(NOT KAX_FUZZ)
  kax_add_benchmark(bench_vrml SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_vrml.cpp LIBS MeshportVrml platform_gl_offscreen)
  if(TARGET Coin::Coin)
    target_link_libraries(bench_vrml PRIVATE Coin::Coin)
    target_compile_definitions(bench_vrml PRIVATE VRML_BENCH_COIN=1)
  endif()
endif()
