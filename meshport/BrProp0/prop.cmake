# Model properties: the property records (links, materials, textures, viewpoints, lights,
# positions) and their stored encodings, the property tables, the property attribute classes and
# the property library. Built on the model library, which never calls back.
add_library(MeshportProp0 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brPropData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPropMtl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPropLnk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPropCam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPropTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPropAttr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPropOp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPropElem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPropUnify.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAuxOp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAtTxtCoordMap.cpp)
target_include_directories(MeshportProp0 PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../Br_Kernel/Inc)
# The basic-operation interface the auxiliary library places its shells through lives with the
# history module.
target_link_libraries(MeshportProp0 PUBLIC MeshportModel0 MeshportHistory)
list(APPEND MESHPORT_MODULES MeshportProp0)

kax_add_test(meshprop_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/prop_record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prop_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prop_op_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prop_aux_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prop_txtmap_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prop_aux_kernel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prop_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportProp0 MeshportApprox)

kax_add_fuzzer(meshprop_record_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshprop_record_fuzz.cpp
  LIBS MeshportProp0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshprop_record_fuzz)

kax_add_fuzzer(meshprop_table_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshprop_table_fuzz.cpp
  LIBS MeshportProp0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshprop_table_fuzz)

kax_add_fuzzer(meshprop_dimtext_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshprop_dimtext_fuzz.cpp
  LIBS MeshportProp0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshprop_dimtext_fuzz)
