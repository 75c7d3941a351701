# The platform-free kernel object and what it owns: class manager, boxes, models, views, slots and
# shared slots, scene boxes, events, handlers, the operation protocol, the abstract window, the pick,
# select and timer managers, and popup menus.
kax_add_module(kaxBox
  SOURCES
    kaxShapeLink.cpp
    kaxSlotSharedObject.cpp
    kaxSlot.cpp
    kaxSimpleModel.cpp
    kaxSimpleView.cpp
    kaxSimpleViewDraw.cpp
    kaxSimpleBox.cpp
    kaxSimpleBoxGeometry.cpp
    kaxSimpleBoxShape.cpp
    kaxSimpleBoxCopy.cpp
    kaxSimpleBoxInfo.cpp
    kaxSimpleBoxIO.cpp
    kaxSimpleSceneBox.cpp
    kaxSlotSceneBox.cpp
    kaxSlotSceneBoxDraw.cpp
    kaxCommonSceneBox.cpp
    kaxLegacySimpleSceneBox.cpp
    kaxOPParam.cpp
    kaxEvent.cpp
    kaxHandler.cpp
    kaxHostLink.cpp
    kaxTimer.cpp
    kaxWindow.cpp
    kaxDrawFrame.cpp
    kaxKeptChildren.cpp
    kaxRemoveFaces.cpp
    kaxPickManager.cpp
    kaxSelectManager.cpp
    kaxPopupMenu.cpp
    kaxDLL.cpp
    kaxClassManager.cpp
    kaxCoreKernel.cpp
    kaxCoreKernelDispatch.cpp
    kaxCoreKernelMouse.cpp
  LINKS kaxShapes kaxCipher platform_ui platform_win32)
list(APPEND KAX_KERNEL_MODULES kaxBox)

# The tests, the benchmark and the box-tree fuzzer run the boxes under the one concrete kernel,
# kaxWin32CoreKernel, so they link kaxWin32 as well.
kax_add_fuzzer(box_tree_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/box_tree_fuzz.cpp
  LIBS kaxBox kaxWin32
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/box_tree)
kax_add_fuzzer(boxname_map_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/boxname_map_fuzz.cpp
  LIBS kaxBox
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/boxname_map)

if(NOT KAX_FUZZ)
  kax_add_test(box_tests
    SOURCES
      tests/box_tree_tests.cpp
      tests/box_slot_tests.cpp
      tests/box_scene_text_tests.cpp
      tests/box_geometry_tests.cpp
      tests/box_copy_tests.cpp
      tests/box_info_tests.cpp
      tests/box_scene_box_tests.cpp
    LIBS kaxBox kaxWin32)
  # A frame of the drawing context over a window's scene, in an offscreen OpenGL context.
  kax_add_test(box_draw_tests
    SOURCES tests/box_draw_frame_tests.cpp tests/box_shape_tests.cpp
    LIBS kaxBox kaxWin32 platform_gl_offscreen)
  # Coin3D reads the same boxes as an Inventor file beside our load.
  find_package(Coin CONFIG REQUIRED)
  kax_add_benchmark(bench_box_tree SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_box_tree.cpp
    LIBS kaxBox kaxWin32 Coin::Coin)

  # Test plug-ins: small box-class libraries in a test install folder's BoxLib, one in a category
  # sub-folder, one without factory, one without version block; and two libraries naming one
  # class in different case in a folder of their own.
  set(_kernel_install ${CMAKE_BINARY_DIR}/tests/kernel_install)
  set(_kernel_dup ${CMAKE_BINARY_DIR}/tests/kernel_boxlib_dup)
  function(_kernel_test_plugin name folder class factory)
    add_library(${name} MODULE ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_plugin/kernel_test_plugin.cpp)
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:kaxBox,INTERFACE_INCLUDE_DIRECTORIES>)
    if(class)
      target_compile_definitions(${name} PRIVATE TEST_PLUGIN_CLASS="${class}")
    else()
      target_compile_definitions(${name} PRIVATE TEST_PLUGIN_CLASS="" TEST_PLUGIN_NO_BLOCK)
    endif()
    if(factory)
      target_compile_definitions(${name} PRIVATE TEST_PLUGIN_FACTORY=${factory})
    endif()
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name}
      LIBRARY_OUTPUT_DIRECTORY ${folder})
  endfunction()
  _kernel_test_plugin(TestSphere ${_kernel_install}/BoxLib TestSphereBox TestSphereBox)
  # TestSphere holds a string table and a bitmap, served by the windowing layer.
  target_compile_definitions(TestSphere PRIVATE TEST_PLUGIN_RESOURCES)
  target_link_libraries(TestSphere PRIVATE platform_ui)
  _kernel_test_plugin(TestCube ${_kernel_install}/BoxLib/Scenes TestCubeBox TestCubeBox)
  _kernel_test_plugin(TestNoFactory ${_kernel_install}/BoxLib TestNoFactoryBox "")
  _kernel_test_plugin(TestPlain ${_kernel_install}/BoxLib "" "")
  _kernel_test_plugin(TestDupUpper ${_kernel_dup} DupBox DupBox)
  _kernel_test_plugin(TestDupLower ${_kernel_dup} dupbox dupbox)
  # Beside the plug-ins, made here rather than by the tests, which run side by side: a file of
  # another kind, which the catalogue passes over, and the box-name map.
  file(WRITE ${_kernel_install}/BoxLib/readme.txt "not a library")
  file(WRITE ${_kernel_install}/BoxLib/_boxname.txt "sphere=TestSphereBox,\r\ncube=TestCubeBox,")

  set(_kernel_test_defines KERNEL_TEST_INSTALL="${_kernel_install}" KERNEL_TEST_DUP="${_kernel_dup}")
  kax_add_test(kernel_tests
    SOURCES
      tests/kernel_object_tests.cpp
      tests/kernel_dispatch_tests.cpp
      tests/kernel_protocol_tests.cpp
      tests/kernel_classmanager_tests.cpp
      tests/kernel_scene_tests.cpp
      tests/kernel_camera_tests.cpp
      ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
    LIBS kaxBox
    DEFINES ${_kernel_test_defines})
  # Drawing and picking in an offscreen OpenGL context.
  kax_add_test(kernel_draw_tests
    SOURCES tests/kernel_draw_tests.cpp
    LIBS kaxBox platform_gl_offscreen)

  # Separate process: it initialises the process-wide class catalogue, which stays locked.
  kax_add_test(kernel_init_tests
    SOURCES tests/kernel_init_tests.cpp
    LIBS kaxBox kaxWin32
    DEFINES ${_kernel_test_defines})
  foreach(t kernel_tests kernel_init_tests)
    # Plug-ins resolve the kernel's classes from the program that loads them.
    set_target_properties(${t} PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(${t} TestSphere TestCube TestNoFactory TestPlain TestDupUpper TestDupLower)
  endforeach()
endif()

# Picking and drawing 10,000 boxes, against Coin3D on the same cubes.
if(NOT KAX_FUZZ)
  find_package(Coin CONFIG QUIET)
  if(TARGET Coin::Coin)
    kax_add_benchmark(bench_kernel_window SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_kernel_window.cpp
      LIBS kaxBox platform_gl_offscreen Coin::Coin)
  endif()
endif()
