# The level-1 surface library: its front, the sampling of face boundaries into the parameter
# plane with seams and poles, and the triangulation of the planar work shell, which a temporary
# model edits through the world's basic operations. Sits above the history module for those.
add_library(MeshportGeom1 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1TPoly.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Samp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Proj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Seam.cpp
  # composite surfaces
  ${CMAKE_CURRENT_LIST_DIR}/brSfCompo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfCompoOps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfCompoTess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfCompoBuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfCompoLib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfCompoFill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfCompoGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfCompoCv.cpp)
# The composite curve datum.
target_sources(MeshportGeom1 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/brCvCompo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCvCompoMake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCvCompoOps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCvLib1.cpp)
target_link_libraries(MeshportGeom1 PUBLIC MeshportModel0 MeshportHistory)
list(APPEND MESHPORT_MODULES MeshportGeom1)

kax_add_test(meshcvcompo_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/cvcompo_datum_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/cvcompo_lib_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/cvcompo_ops_test.cpp
  LIBS MeshportGeom1)

kax_add_test(meshsfcompo_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/sfcompo_datum_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/sfcompo_fill_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/compo_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportModel0 MeshportGeom1)

kax_add_fuzzer(meshgeom_sfcompo_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshgeom_sfcompo_fuzz.cpp
  LIBS MeshportModel0 MeshportGeom1
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshgeom_sfcompo_fuzz)

# The composite surface against OpenCASCADE's B-spline surface (a benchmark peer only), its
# libraries taken by name.
if(NOT KAX_FUZZ)
  find_path(KAX_OCC_INCLUDE Standard.hxx PATH_SUFFIXES opencascade)
  set(occ_sf_libs)
  foreach(tk TKernel TKMath TKG3d TKGeomBase)
    find_library(KAX_OCC_${tk} ${tk})
    if(KAX_OCC_${tk})
      list(APPEND occ_sf_libs ${KAX_OCC_${tk}})
    endif()
  endforeach()
  list(LENGTH occ_sf_libs occ_sf_found)
  if(KAX_OCC_INCLUDE AND occ_sf_found EQUAL 4)
    kax_add_benchmark(meshsfcompo_bench
      SOURCES ${CMAKE_SOURCE_DIR}/bench/meshsfcompo_bench.cpp
      LIBS MeshportModel0 MeshportGeom1 ${occ_sf_libs})
    target_include_directories(meshsfcompo_bench SYSTEM PRIVATE ${KAX_OCC_INCLUDE})
  endif()
endif()

kax_add_fuzzer(meshgeom_cvcompo_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshgeom_cvcompo_fuzz.cpp
  LIBS MeshportGeom1
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshgeom_cvcompo_fuzz)

# Projection onto a composite curve against OpenCASCADE's B-spline projection (a benchmark peer
# only; its libraries were found for the Gregory patch benchmark).
if(NOT KAX_FUZZ AND KAX_OCC_INCLUDE AND occ_found EQUAL 5)
  kax_add_benchmark(meshcvcompo_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/meshcvcompo_bench.cpp
    LIBS MeshportGeom1 ${occ_libs})
  target_include_directories(meshcvcompo_bench SYSTEM PRIVATE ${KAX_OCC_INCLUDE})
endif()
