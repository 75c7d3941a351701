# Geometry elements: point data, the straight line and the plane, the point, curve and surface
# elements, curve sequences and surface sets. Compiled into the model library.
target_sources(MeshportModel0 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/brGmData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCvLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCvBez3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brAdptTess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCvDiv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfDiv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfPlane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCurve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSurface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGmSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGmWalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGmRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brPtLib0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCvLib0.cpp)

# The level-0 surface library, the crossing libraries of levels 0 and 1, and the elements'
# crossing forwards.
target_sources(MeshportModel0 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib0Base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfGreg3Base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfGreg3Query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfGreg3Prj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfGreg3Div.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfGreg3Make.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBoundCorner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBoundDiv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brBoundPatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfPatchPoly.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib0Poly.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfFacePoly.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCross0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCross1Int.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCross1Dist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brGmCross.cpp)

kax_add_test(meshgeomelem_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_data_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_curve_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_surface_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_griddiv_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_bez3_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_sflib_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_cross_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_cross1_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_lib_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_greg3_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportModel0 MeshportGeom1)

# The data and the sampling when memory runs out (a program of its own: it replaces operator new).
kax_add_test(meshgeomdatum_nomem_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_datum_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS MeshportModel0 MeshportGeom1)

kax_add_fuzzer(meshgeom_sfrecord_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshgeom_sfrecord_fuzz.cpp
  LIBS MeshportModel0 MeshportGeom1
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshgeom_sfrecord_fuzz)

kax_add_fuzzer(meshgeom_record_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshgeom_record_fuzz.cpp
  LIBS MeshportModel0 MeshportGeom1
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshgeom_record_fuzz)

# The Gregory patch against OpenCASCADE's Bezier surface (a benchmark peer only). Its libraries
# are taken by name: the package's CMake file asks for development files of TBB it never needs
# here.
if(NOT KAX_FUZZ)
  find_path(KAX_OCC_INCLUDE Standard.hxx PATH_SUFFIXES opencascade)
  set(occ_libs)
  foreach(tk TKernel TKMath TKG3d TKGeomBase TKGeomAlgo)
    find_library(KAX_OCC_${tk} ${tk})
    if(KAX_OCC_${tk})
      list(APPEND occ_libs ${KAX_OCC_${tk}})
    endif()
  endforeach()
  list(LENGTH occ_libs occ_found)
  if(KAX_OCC_INCLUDE AND occ_found EQUAL 5)
    kax_add_benchmark(meshgreg3_bench
      SOURCES ${CMAKE_SOURCE_DIR}/bench/meshgreg3_bench.cpp
      LIBS MeshportModel0 ${occ_libs})
    target_include_directories(meshgreg3_bench SYSTEM PRIVATE ${KAX_OCC_INCLUDE})
  endif()
endif()
