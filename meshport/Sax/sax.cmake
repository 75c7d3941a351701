# XVL3 reading: the element handlers and attribute readers with the number context and working
# state they share. Built on topology construction and the model properties; the attribute lists
# and texts come from Xerces-C.
find_package(XercesC REQUIRED)
add_library(MeshportSax STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brFileXVL3Impl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxReadCtx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemXVL3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemShell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemTopo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemCompo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemProp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemAttr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxElemRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSaxRegister.cpp)
target_include_directories(MeshportSax PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(MeshportSax PUBLIC MeshportApprox MeshportProp0 XercesC::XercesC)
list(APPEND MESHPORT_MODULES MeshportSax)

kax_add_test(meshsax_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/sax_scan_test.cpp
  LIBS MeshportSax)

kax_add_fuzzer(meshsax_scan_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshsax_scan_fuzz.cpp
  LIBS MeshportSax
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshsax_scan_fuzz)
