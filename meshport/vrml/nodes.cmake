# VRML 97 node base, routes and the node classes, compiled into MeshportVrml; the renderer draws them
# with OpenGL.
target_sources(MeshportVrml PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SgNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgCustomNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgRender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgRenderGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgOGLControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgRouter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgClock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgIsTableSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgGroup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgTransform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgInline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgAnchor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgCollision.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgBillboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgLOD.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgSwitch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgShape.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgSound.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPointLight.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgBindableNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgViewpoint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgNavigationInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgFog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgBackground.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgInterpolatorBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgScalarInterpolator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgColorInterpolator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPositionInterpolator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgVec3fListInterpolator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgNormalInterpolator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgCoordinateInterpolator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgOrientationInterpolator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgAudioClip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgDirectionalLight.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgSpotLight.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgScript.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgWorldInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgTouchSensor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgTimeSensor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgDragSensor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPlaneSensor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgProximitySensor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgVisibilitySensor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgCylinderSensor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgSphereSensor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgAppearance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgMaterial.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgImageTexture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPixelTexture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgMovieTexture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgTextureTransform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgFontStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgCone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgCylinder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgSphere.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgPointSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgIndexedSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgIndexedLineSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgIndexedFaceSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgExtrusion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgElevationGrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgCoordinate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgNormal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgColor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SgTextureCoordinate.cpp
)
target_link_libraries(MeshportVrml PUBLIC platform_gl_context)

kax_add_test(vrmlnodes_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/nodes_base_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nodes_route_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nodes_group_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nodes_interp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nodes_sensor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nodes_appearance_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nodes_geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nodes_scene_test.cpp
  LIBS MeshportVrml)
if(TARGET vrmlnodes_tests)
  target_compile_definitions(vrmlnodes_tests PRIVATE VRML_NODES_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data")
endif()

# Coin3D as a second reader of the node fixtures and a second renderer, where it is installed.
if(NOT KAX_FUZZ)
  find_package(Coin CONFIG QUIET)
  if(TARGET Coin::Coin)
    # Coin's offscreen renderer makes its context on the X server: a display of its own.
    kax_add_test(vrmlrender_tests
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/render_test.cpp
      LIBS MeshportVrml platform_gl_offscreen Coin::Coin platform_gdi
      WINDOWS)
    target_compile_definitions(vrmlrender_tests PRIVATE VRML_NODES_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data")
    kax_add_test(vrmlnodes_coin_tests
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/nodes_coin_test.cpp
      LIBS MeshportVrml Coin::Coin)
    target_compile_definitions(vrmlnodes_coin_tests PRIVATE VRML_NODES_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data")
  endif()
endif()

kax_add_fuzzer(vrml_nodes_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/vrml_nodes_fuzz.cpp
  LIBS MeshportVrml
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/vrml_nodes_fuzz)

kax_add_fuzzer(vrml_bmp_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/vrml_bmp_fuzz.cpp
  LIBS MeshportVrml
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/vrml_bmp_fuzz)

kax_add_test(vrmlruntime_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/runtime_write_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/runtime_proto_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/runtime_duplicate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/runtime_valid_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/runtime_texture_test.cpp
  LIBS MeshportVrml)
if(TARGET vrmlruntime_tests)
  target_compile_definitions(vrmlruntime_tests PRIVATE VRML_NODES_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data")
endif()

kax_add_fuzzer(vrml_writer_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/vrml_writer_fuzz.cpp
  LIBS MeshportVrml
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/vrml_writer_fuzz)
foreach(t vrml_writer_fuzz vrml_writer_fuzz_replay)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
  endif()
endforeach()
