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

# The surface and crossing libraries of levels 0 and 1, and the elements' crossing forwards.
target_sources(MeshportModel0 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib0Base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCross0.cpp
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
    ${CMAKE_CURRENT_LIST_DIR}/tests/geomelem_lib_test.cpp
  LIBS MeshportModel0)

kax_add_fuzzer(meshgeom_sfrecord_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshgeom_sfrecord_fuzz.cpp
  LIBS MeshportModel0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshgeom_sfrecord_fuzz)

kax_add_fuzzer(meshgeom_record_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/meshgeom_record_fuzz.cpp
  LIBS MeshportModel0
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus/meshgeom_record_fuzz)
