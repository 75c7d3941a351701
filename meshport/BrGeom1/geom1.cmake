# The level-1 surface library: its front, the sampling of face boundaries into the parameter
# plane with seams and poles, and the triangulation of the planar work shell, which a temporary
# model edits through the world's basic operations. Sits above the history module for those.
add_library(MeshportGeom1 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1TPoly.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Samp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Proj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brSfLib1Seam.cpp)
# The composite curve datum.
target_sources(MeshportGeom1 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/brCvCompo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCvCompoMake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brCvCompoOps.cpp)
target_link_libraries(MeshportGeom1 PUBLIC MeshportModel0 MeshportHistory)
list(APPEND MESHPORT_MODULES MeshportGeom1)

kax_add_test(meshcvcompo_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/cvcompo_datum_test.cpp
  LIBS MeshportGeom1)
