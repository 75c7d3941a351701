# Object root, value objects, texture table and the scene text (serializer and IO channels).
if(TARGET kaxFoundation AND TARGET platform_win32)
  set(_obj_f ${CMAKE_CURRENT_LIST_DIR}/foundation)
  set(_obj_s ${CMAKE_CURRENT_LIST_DIR}/shapes)
  set(_obj_b ${CMAKE_CURRENT_LIST_DIR}/box)
  add_library(kaxObjects STATIC
    ${_obj_f}/kaxObject.cpp
    ${_obj_f}/kaxStringTable.cpp
    ${_obj_f}/kaxNumberText.cpp
    ${_obj_f}/kadValueIO.cpp
    ${_obj_f}/kadDictionary.cpp
    ${_obj_f}/kaxNumber.cpp
    ${_obj_f}/kaxBoolean.cpp
    ${_obj_f}/kaxString.cpp
    ${_obj_f}/kaxCommand.cpp
    ${_obj_f}/kaxTuple4.cpp
    ${_obj_f}/kaxColor.cpp
    ${_obj_f}/kaxPoint.cpp
    ${_obj_f}/kaxPosition.cpp
    ${_obj_f}/kaxQuaternion.cpp
    ${_obj_f}/kaxVector3.cpp
    ${_obj_f}/kaxMatrix44.cpp
    ${_obj_f}/kaxList.cpp
    ${_obj_f}/kaxDictionary.cpp
    ${_obj_f}/kaxFont.cpp
    ${_obj_f}/kaxMaterial.cpp
    ${_obj_f}/kaxLight.cpp
    ${_obj_s}/kaxPrivateBitmap.cpp
    ${_obj_s}/kaxTextureData.cpp
    ${_obj_s}/kaxTextureManager.cpp
    ${_obj_b}/kaxKernelLink.cpp
    ${_obj_b}/kaxTagList.cpp
    ${_obj_b}/kaxSerializer.cpp
    ${_obj_b}/kaxStream.cpp
    ${_obj_b}/kaxTextBufferIO.cpp
    ${_obj_b}/kaxTextIO.cpp
    ${_obj_b}/kaxFile.cpp)
  target_include_directories(kaxObjects PUBLIC ${_obj_f} ${_obj_s} ${_obj_b})
  target_link_libraries(kaxObjects PUBLIC kaxFoundation platform_win32)
  list(APPEND KAX_KERNEL_MODULES kaxObjects)

  kax_add_test(objects_tests
    SOURCES
      ${_obj_f}/tests/objects_root_tests.cpp
      ${_obj_f}/tests/objects_number_tests.cpp
      ${_obj_f}/tests/objects_values_tests.cpp
      ${_obj_f}/tests/objects_containers_tests.cpp
      ${_obj_f}/tests/objects_appearance_tests.cpp
      ${_obj_f}/tests/objects_textures_tests.cpp
    LIBS kaxObjects)

  kax_add_test(serializer_tests
    SOURCES
      ${_obj_b}/tests/serializer_format_tests.cpp
      ${_obj_b}/tests/serializer_io_tests.cpp
      ${_obj_b}/tests/serializer_objects_tests.cpp
    LIBS kaxObjects)

  kax_add_benchmark(bench_scene_text SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_scene_text.cpp LIBS kaxObjects)
  kax_add_fuzzer(scene_text_fuzz
    SOURCES ${CMAKE_SOURCE_DIR}/fuzz/scene_text_fuzz.cpp
    LIBS kaxObjects
    CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/scene_text)
endif()
