# Object root and type objects, the value objects, dictionary, and the scene text they and the
# serializer share: tag lists, IO channels, streams, files and paths. The bitmaps and the texture
# table are here too, because materials and the serializer register the textures a scene names.
kax_add_module(kaxObjects
  SOURCES
    kaxObject.cpp
    kaxNumberText.cpp
    kadValueIO.cpp
    kadDictionary.cpp
    kaxNumber.cpp
    kaxBoolean.cpp
    kaxString.cpp
    kaxCommand.cpp
    kaxTuple4.cpp
    kaxColor.cpp
    kaxPoint.cpp
    kaxPosition.cpp
    kaxQuaternion.cpp
    kaxVector3.cpp
    kaxMatrix44.cpp
    kaxList.cpp
    kaxDictionary.cpp
    kaxFont.cpp
    kaxMaterial.cpp
    kaxLight.cpp
    kaxPrivateBitmap.cpp
    kaxTextureData.cpp
    kaxTextureManager.cpp
    kaxKernelLink.cpp
    kaxTagList.cpp
    kaxSerializer.cpp
    kaxStream.cpp
    kaxTextBufferIO.cpp
    kaxTextIO.cpp
    kaxFile.cpp
  LINKS kaxFoundation platform_win32)
list(APPEND KAX_KERNEL_MODULES kaxObjects)

kax_add_test(objects_tests
  SOURCES
    tests/objects_root_tests.cpp
    tests/objects_number_tests.cpp
    tests/objects_values_tests.cpp
    tests/objects_containers_tests.cpp
    tests/objects_appearance_tests.cpp
    tests/objects_textures_tests.cpp
  LIBS kaxObjects)

kax_add_test(serializer_tests
  SOURCES
    tests/serializer_format_tests.cpp
    tests/serializer_io_tests.cpp
    tests/serializer_objects_tests.cpp
  LIBS kaxObjects)

# pugixml parses and saves the same text beside ours.
find_package(pugixml CONFIG REQUIRED)
kax_add_benchmark(bench_scene_text SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_scene_text.cpp
  LIBS kaxObjects pugixml::pugixml)
kax_add_fuzzer(scene_text_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/scene_text_fuzz.cpp
  LIBS kaxObjects
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/scene_text)
