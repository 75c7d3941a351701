# The editor's dialogs and their controls. What works on the kernel alone (colour spaces, the
# texture-mapping record and the texture-coordinate generators) is tested without windows.
kax_add_module(lulospinDialogs
  SOURCES
    ColorSpace.cpp
    TextureMapping.cpp
    TexCoordGen.cpp
    MaterialEdit.cpp
    TextureImages.cpp
    DrawImageCtrl.cpp
    MappingPreview.cpp
    MappingControls.cpp
    MappingGuide.cpp
    MappingResources.cpp
  LINKS Stelcore250 platform_ui lulospinCore)

# The controls every dialog is built from, and the scale dialog.
include(${CMAKE_CURRENT_LIST_DIR}/base_controls.cmake)
# The colour list, the colour picker and the scene-environment dialog.
include(${CMAKE_CURRENT_LIST_DIR}/colour_dialogs.cmake)
# The material dialog, with its list and textures.
include(${CMAKE_CURRENT_LIST_DIR}/material_dialog.cmake)

kax_add_test(lulospin_dialogs_tests
  SOURCES
    tests/color_space_tests.cpp
    tests/texture_mapping_tests.cpp
    tests/texcoord_gen_tests.cpp
    tests/material_edit_tests.cpp
    tests/texture_images_tests.cpp
  LIBS lulospinDialogs)
# The texture section's decoding goes through the image library of the build.
if(TARGET Rasterkit AND TARGET lulospin_dialogs_tests)
  add_dependencies(lulospin_dialogs_tests Rasterkit)
endif()

# The mapping group of the material dialog: previews painted into memory images, and the range
# bars and controls driven in windows under the virtual X server.
kax_add_test(lulospin_mapping_tests
  SOURCES
    tests/mapping_preview_tests.cpp
    tests/mapping_controls_tests.cpp
    tests/mapping_guide_tests.cpp
  LIBS lulospinDialogs
  TIMEOUT 60
  WINDOWS)

# The mapping guide drawn by a kernel window in an offscreen OpenGL context.
if(TARGET platform_gl_offscreen)
  kax_add_test(lulospin_mapping_view_tests
    SOURCES tests/mapping_guide_view_tests.cpp
    LIBS lulospinDialogs platform_gl_offscreen
    TIMEOUT 60)
endif()

# The dialogs' texts drawn by the GDI's text engine into memory images.
kax_add_test(lulospin_dialog_text_tests
  SOURCES tests/dialog_text_tests.cpp
  LIBS lulospinDialogs)
