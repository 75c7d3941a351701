# Drawing context and shapes, between the scene objects and the boxes: draw objects, shapes and
# their text, texture loading, shape utilities, data reduction and the primitive builders. Bitmaps
# and the texture table stay in objects/, where the serializer and the materials that register
# textures can reach them.
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
kax_add_module(kaxShapes
  SOURCES
    kaxDrawObject.cpp
    kaxVertex.cpp
    kaxPolygon.cpp
    kaxShape.cpp
    kaxShapeText.cpp
    kaxShapeFiler.cpp
    kaxShapeFilerTexture.cpp
    kaxShapeWarning.cpp
    kaxTextureLoad.cpp
    kaxRasterImage.cpp
    kaxDraw.cpp
    kaxDrawCache.cpp
    kaxDrawIndexed.cpp
    kaxDrawMaterial.cpp
    kaxDrawFont.cpp
    kaxDrawText.cpp
    kaxTextBitmap.cpp
    kaxShapeUtil.cpp
    kaxDataReduction.cpp
    kaxPrimitives.cpp
  LINKS kaxObjects platform_win32 platform_gdi OpenGL::GL OpenGL::GLU)
list(APPEND KAX_KERNEL_MODULES kaxShapes)
# Rasterkit is loaded by path at run time; only its header (the entry points' types) is used here.
target_include_directories(kaxShapes PRIVATE ${CMAKE_SOURCE_DIR}/platform/rasterkit/include)

kax_add_test(shapes_tests
  SOURCES
    tests/shapes_model_tests.cpp
    tests/shapes_text_tests.cpp
    tests/shapes_texture_tests.cpp
    tests/shapes_nomem_tests.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS kaxShapes)

# Text bitmaps through the GDI layer; image textures through Rasterkit in the staged install folder.
kax_add_test(shapes_gdi_tests
  SOURCES tests/shapes_gdi_tests.cpp
  LIBS kaxShapes)
if(TARGET Rasterkit AND TARGET shapes_gdi_tests)
  add_dependencies(shapes_gdi_tests Rasterkit)
endif()

# Drawing into an offscreen OpenGL context, read back pixel by pixel.
kax_add_test(shapes_draw_tests
  SOURCES tests/shapes_draw_tests.cpp
  LIBS kaxShapes platform_gl_offscreen)

kax_add_fuzzer(shape_text_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/shape_text_fuzz.cpp
  LIBS kaxShapes
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/shape_text)

# Frame time against a bare loop; shape text against Coin3D's Inventor reader (where installed).
find_package(Coin CONFIG QUIET)
if(TARGET Coin::Coin)
  kax_add_benchmark(bench_shapes SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_shapes.cpp
    LIBS kaxShapes platform_gl_offscreen Coin::Coin)
endif()
