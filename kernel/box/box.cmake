# Boxes, models, slots, shared slots, views and scene boxes; the kernel object joins in through kernel.cmake.
if(TARGET kaxObjects AND TARGET kaxCipher AND TARGET platform_win32)
  set(_box_dir ${CMAKE_CURRENT_LIST_DIR})
  add_library(kaxBox STATIC
    ${_box_dir}/kaxShapeLink.cpp
    ${_box_dir}/kaxSlotSharedObject.cpp
    ${_box_dir}/kaxSlot.cpp
    ${_box_dir}/kaxSimpleModel.cpp
    ${_box_dir}/kaxSimpleView.cpp
    ${_box_dir}/kaxSimpleBox.cpp
    ${_box_dir}/kaxSimpleBoxGeometry.cpp
    ${_box_dir}/kaxSimpleBoxCopy.cpp
    ${_box_dir}/kaxSimpleBoxInfo.cpp
    ${_box_dir}/kaxSimpleBoxIO.cpp
    ${_box_dir}/kaxSimpleSceneBox.cpp)
  target_include_directories(kaxBox PUBLIC ${_box_dir})
  target_link_libraries(kaxBox PUBLIC kaxObjects kaxCipher platform_win32)

  include(${_box_dir}/kernel.cmake OPTIONAL)
  list(APPEND KAX_KERNEL_MODULES kaxBox)
endif()

if(TARGET kaxBox)
  kax_add_test(box_tests
    SOURCES
      ${_box_dir}/tests/box_tree_tests.cpp
      ${_box_dir}/tests/box_slot_tests.cpp
      ${_box_dir}/tests/box_scene_text_tests.cpp
      ${_box_dir}/tests/box_geometry_tests.cpp
      ${_box_dir}/tests/box_copy_tests.cpp
      ${_box_dir}/tests/box_info_tests.cpp
      ${_box_dir}/tests/box_scene_box_tests.cpp
    LIBS kaxBox)
  # Scene text with a kernel: whole box trees.
  kax_add_fuzzer(box_tree_fuzz
    SOURCES ${CMAKE_SOURCE_DIR}/fuzz/box_tree_fuzz.cpp
    LIBS kaxBox
    CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/box_tree)
endif()
