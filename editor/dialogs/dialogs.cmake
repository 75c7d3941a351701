# The editor's dialogs and their controls. What works on the kernel alone (colour spaces, the
# texture-mapping record and the texture-coordinate generators) is tested without windows.
kax_add_module(lulospinDialogs
  SOURCES
    ColorSpace.cpp
    TextureMapping.cpp
    TexCoordGen.cpp
  LINKS Stelcore250)

kax_add_test(lulospin_dialogs_tests
  SOURCES
    tests/color_space_tests.cpp
    tests/texture_mapping_tests.cpp
    tests/texcoord_gen_tests.cpp
  LIBS lulospinDialogs)
