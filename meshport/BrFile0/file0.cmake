# File formats of the geometric kernel: the file-format base, the VRML file class with its lock and
# the VRML 97 scene converter, the XVL3 file classes with the SAX reading driver: MeshportFile0.
# Above the topology, properties, packed streams, the VRML 97 runtime and the XVL3 element handlers.
kax_add_module(MeshportFile0
  SOURCES brFileBase.cpp brFileXVL.cpp sgReadXVL.cpp brFileXVL3.cpp brFileXVL3SaxRead.cpp
  LINKS MeshportApprox MeshportProp0 MeshportPacked MeshportVrml MeshportSax)
list(APPEND MESHPORT_MODULES MeshportFile0)

kax_add_test(meshfile_tests
  SOURCES tests/file_base_test.cpp
  LIBS MeshportFile0)

kax_add_test(meshxvl3_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/xvl3_read_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xvl3_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xvl3_fill_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xvl3_assembly_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xvl3_records_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xvl3_compo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/file_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportFile0)

kax_add_fuzzer(meshsax_read_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshsax_read_fuzz.cpp
  LIBS MeshportFile0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshsax_read_fuzz)

kax_add_fuzzer(meshsax_links_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshsax_links_fuzz.cpp
  LIBS MeshportFile0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshsax_links_fuzz)

kax_add_fuzzer(meshsax_packed_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshsax_packed_fuzz.cpp
  LIBS MeshportFile0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshsax_packed_fuzz)

if(NOT KAX_FUZZ)
  # Peers of the benchmark only: expat, libxml2 and pugixml parse the same document.
  kax_add_benchmark(meshsax_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshsax_bench.cpp
    LIBS Meshport Stelcore250 XercesC::XercesC ZLIB::ZLIB)
  find_package(EXPAT REQUIRED)
  find_package(LibXml2 REQUIRED)
  find_package(pugixml CONFIG REQUIRED)
  target_link_libraries(meshsax_bench PRIVATE EXPAT::EXPAT LibXml2::LibXml2 pugixml::pugixml)
  # Peer of the read goal: the bare parse followed by an OpenMesh build of the triangles.
  find_package(OpenMesh QUIET)
  if(OpenMesh_FOUND OR TARGET OpenMeshCore)
    target_link_libraries(meshsax_bench PRIVATE OpenMeshCore)
    target_compile_definitions(meshsax_bench PRIVATE MESHSAX_BENCH_OPENMESH=1)
  endif()
  # Peer: coreutils base64, run as a process of its own.
  # The composite-surface document: read time and the memory the read adds.
  kax_add_benchmark(meshsax_compo_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshsax_compo_bench.cpp
    LIBS MeshportFile0)
  kax_add_benchmark(meshsax_binary_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshsax_binary_bench.cpp
    LIBS MeshportFile0)
endif()
