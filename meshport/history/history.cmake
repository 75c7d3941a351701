# Operation records and the undo history: the record family with its text and binary forms,
# the record prototypes and replay interface of the basic-operation object, the local history
# with its steps, recorders and journal blocks, and the history operation set. Built on the
# model library; the topology operations call down into it, never the other way.
add_library(MeshportHistory STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brOpData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brHistory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brHstJournal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brHstOp0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPrmIdx.cpp)
target_include_directories(MeshportHistory PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../Br_Kernel/Inc)
target_link_libraries(MeshportHistory PUBLIC MeshportModel0)
list(APPEND MESHPORT_MODULES MeshportHistory)

kax_add_test(meshhistory_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/hst_record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/hst_step_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/hst_journal_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/hst_op_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/hst_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportHistory)

kax_add_fuzzer(meshhistory_journal_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshhistory_journal_fuzz.cpp
  LIBS MeshportHistory
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshhistory_journal_fuzz)
