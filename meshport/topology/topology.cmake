# Topology construction: the raw operations of the basic-operation
# object, the Euler operators, shell generation from indexed faces and the model operation set.
# Built on the history module (and through it the model library), which never calls back by link.
add_library(MeshportTopology STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Topo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Elem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Geom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Grp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Shl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0ShlGeom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0ShlCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Mdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Gen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Seg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasicShlKill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0CvSeq.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEuler0Pmd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEuler0Rep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Replay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0File.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBasic0Migrate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEuler0Topo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEuler0Geom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEuler0Shl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEuler0Swap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEuler0Mdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEuler0Grp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brEuler1Geom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brMdlOp0.cpp)
target_include_directories(MeshportTopology PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(MeshportTopology PUBLIC MeshportHistory)
list(APPEND MESHPORT_MODULES MeshportTopology)

kax_add_test(meshtopo_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_euler_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_hooks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_hookrule_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_workedge_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_faceop_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_raw_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_install_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_query_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_gen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_undo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_fan_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_fcset_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_seg_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_cvseq_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_pmd_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_rep_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_journal_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_shell_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_shlkill_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_fit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/cvcompo_settype_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportApprox MeshportProp0)

# The property names switch for the whole process: this case runs in a program of its own.
kax_add_test(meshtopo_atform_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/topo_atform_test.cpp
  LIBS MeshportApprox MeshportProp0)

if(NOT KAX_FUZZ)
  kax_add_benchmark(meshtopo_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshtopo_bench.cpp
    LIBS MeshportApprox)
  find_package(OpenMesh QUIET)
  if(OpenMesh_FOUND OR TARGET OpenMeshCore)
    target_link_libraries(meshtopo_bench PRIVATE OpenMeshCore)
    target_compile_definitions(meshtopo_bench PRIVATE MESHTOPO_BENCH_OPENMESH=1)
  endif()
  find_package(CGAL QUIET)
  if(CGAL_FOUND)
    target_link_libraries(meshtopo_bench PRIVATE CGAL::CGAL)
    target_compile_definitions(meshtopo_bench PRIVATE MESHTOPO_BENCH_CGAL=1)
  endif()
endif()

kax_add_fuzzer(meshtopo_gen_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshtopo_gen_fuzz.cpp
  LIBS MeshportApprox
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshtopo_gen_fuzz)

kax_add_fuzzer(meshtopo_file_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshtopo_file_fuzz.cpp
  LIBS MeshportApprox
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshtopo_file_fuzz)
