# XVL3 reading: the reading context and SAX driver, the element handlers and attribute readers.
# Built on topology construction and the model properties; Xerces-C parses.
find_package(XercesC REQUIRED)
add_library(MeshportSax STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brFileXVL3Impl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brFileXVL3SaxRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemXVL3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemShell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemTopo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemProp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxRegister.cpp)
target_include_directories(MeshportSax PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(MeshportSax PUBLIC MeshportTopology MeshportProp0 XercesC::XercesC)
list(APPEND MESHPORT_MODULES MeshportSax)

kax_add_test(meshsax_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/sax_scan_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/sax_read_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/sax_fill_test.cpp
  LIBS MeshportSax)

kax_add_fuzzer(meshsax_read_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshsax_read_fuzz.cpp
  LIBS MeshportSax
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshsax_read_fuzz)

kax_add_fuzzer(meshsax_scan_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshsax_scan_fuzz.cpp
  LIBS MeshportSax
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshsax_scan_fuzz)

if(NOT KAX_FUZZ)
  # Peers of the benchmark only: expat, libxml2 and pugixml parse the same document.
  kax_add_benchmark(meshsax_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshsax_bench.cpp
    LIBS MeshportSax)
  find_package(EXPAT REQUIRED)
  find_package(LibXml2 REQUIRED)
  find_package(pugixml CONFIG REQUIRED)
  target_link_libraries(meshsax_bench PRIVATE EXPAT::EXPAT LibXml2::LibXml2 pugixml::pugixml)
endif()
