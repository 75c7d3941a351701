# The kernel object, class manager, events, handlers and the operation protocol, in kaxBox.
# include()d from box.cmake once the kaxBox target exists.
set(_kernel_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(kaxBox PRIVATE
  ${_kernel_dir}/kaxOPParam.cpp
  ${_kernel_dir}/kaxEvent.cpp
  ${_kernel_dir}/kaxHandler.cpp
  ${_kernel_dir}/kaxHostLink.cpp
  ${_kernel_dir}/kaxTimer.cpp
  ${_kernel_dir}/kaxWindow.cpp
  ${_kernel_dir}/kaxPickManager.cpp
  ${_kernel_dir}/kaxSelectManager.cpp
  ${_kernel_dir}/kaxPopupMenu.cpp
  ${_kernel_dir}/kaxDLL.cpp
  ${_kernel_dir}/kaxClassManager.cpp
  ${_kernel_dir}/kaxCoreKernel.cpp
  ${_kernel_dir}/kaxCoreKernelDispatch.cpp
  ${_kernel_dir}/kaxWin32CoreKernel.cpp)
# Save and Load of enciphered scenes go through the scene-cipher entry points.
if(TARGET kaxCipherScene)
  target_link_libraries(kaxBox PUBLIC kaxCipherScene)
endif()

if(NOT KAX_FUZZ)
  # Test plug-ins: small box-class libraries in a test install folder's BoxLib, one in a category
  # sub-folder, one without factory, one without version block; and two libraries naming one
  # class in different case in a folder of their own.
  set(_kernel_install ${CMAKE_BINARY_DIR}/tests/kernel_install)
  set(_kernel_dup ${CMAKE_BINARY_DIR}/tests/kernel_boxlib_dup)
  set(_kernel_plugins)
  function(_kernel_test_plugin name folder class factory)
    add_library(${name} MODULE ${_kernel_dir}/tests/kernel_plugin/kernel_test_plugin.cpp)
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
  _kernel_test_plugin(TestCube ${_kernel_install}/BoxLib/Scenes TestCubeBox TestCubeBox)
  _kernel_test_plugin(TestNoFactory ${_kernel_install}/BoxLib TestNoFactoryBox "")
  _kernel_test_plugin(TestPlain ${_kernel_install}/BoxLib "" "")
  _kernel_test_plugin(TestDupUpper ${_kernel_dup} DupBox DupBox)
  _kernel_test_plugin(TestDupLower ${_kernel_dup} dupbox dupbox)
  set(_kernel_plugins TestSphere TestCube TestNoFactory TestPlain TestDupUpper TestDupLower)

  kax_add_test(kernel_tests
    SOURCES
      ${_kernel_dir}/tests/kernel_object_tests.cpp
      ${_kernel_dir}/tests/kernel_dispatch_tests.cpp
      ${_kernel_dir}/tests/kernel_protocol_tests.cpp
      ${_kernel_dir}/tests/kernel_classmanager_tests.cpp
      ${_kernel_dir}/tests/kernel_scene_tests.cpp
    LIBS kaxBox)
  # Separate process: it initialises the process-wide class catalogue, which stays locked.
  kax_add_test(kernel_init_tests
    SOURCES ${_kernel_dir}/tests/kernel_init_tests.cpp
    LIBS kaxBox)
  kax_add_benchmark(bench_box_tree SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_box_tree.cpp LIBS kaxBox)

  foreach(t kernel_tests kernel_init_tests)
    if(TARGET ${t})
      # Plug-ins resolve the kernel's classes from the program that loads them.
      set_target_properties(${t} PROPERTIES ENABLE_EXPORTS ON)
      target_compile_definitions(${t} PRIVATE
        KERNEL_TEST_INSTALL="${_kernel_install}" KERNEL_TEST_DUP="${_kernel_dup}")
      add_dependencies(${t} ${_kernel_plugins})
    endif()
  endforeach()
endif()

kax_add_fuzzer(boxname_map_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/boxname_map_fuzz.cpp
  LIBS kaxBox
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/boxname_map)
