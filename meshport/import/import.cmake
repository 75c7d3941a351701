# The entry points, the load context and the conversion of a model into kernel shapes, boxes,
# materials and textures: MeshportImport. Above the file formats; the box kernel (Stelcore250) and
# its platform layer come from their shared library, never as a second copy.
kax_add_module(MeshportImport
  SOURCES LoadContext.cpp ShapeConverter.cpp ShapeConverterBox.cpp ShapeConverterTexture.cpp
  LINKS MeshportFile0 Stelcore250)
target_include_directories(MeshportImport PRIVATE
  ${CMAKE_SOURCE_DIR}/platform/rasterkit/include
  $<TARGET_PROPERTY:platform_gdi,INTERFACE_INCLUDE_DIRECTORIES>)
list(APPEND MESHPORT_MODULES MeshportImport)

kax_add_test(meshimport_tests
  SOURCES tests/import_test.cpp tests/import_xvl3_test.cpp tests/import_nomem_test.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS Meshport Stelcore250 platform_win32)
if(TARGET meshimport_tests)
  # The install folder's registry value, set as the editor's tests set it.
  target_include_directories(meshimport_tests PRIVATE ${CMAKE_SOURCE_DIR}/editor/tests)
endif()

kax_add_fuzzer(meshimport_vrml_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/meshimport_vrml_fuzz.cpp
  LIBS Meshport Stelcore250
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/meshimport_vrml_fuzz)

kax_add_fuzzer(meshimport_xvl3_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/meshimport_xvl3_fuzz.cpp
  LIBS Meshport Stelcore250
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/meshimport_xvl3_fuzz)

if(NOT KAX_FUZZ)
  find_package(Coin CONFIG QUIET)
  if(TARGET Coin::Coin)
    kax_add_benchmark(bench_vrml_import
      SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_vrml_import.cpp
      LIBS Meshport Stelcore250 Coin::Coin)
  endif()
endif()
