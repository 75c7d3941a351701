# The Win32 side of the kernel: the kernel object on Win32 windows (kaxWin32CoreKernel). The box
# module never includes from here.
kax_add_module(kaxWin32
  SOURCES
    kaxWin32CoreKernel.cpp
    kaxWin32EventGenerator.cpp
    kaxWin32Window.cpp
  LINKS kaxBox platform_win32)
# The OpenGL windows come from the windowing layer when it is part of the build.
if(TARGET platform_wgl)
  target_link_libraries(kaxWin32 PUBLIC platform_wgl)
  target_compile_definitions(kaxWin32 PUBLIC KAX_HAVE_WGL=1)
  target_sources(kaxWin32 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/kaxWin32Cursors.cpp)
endif()
list(APPEND KAX_KERNEL_MODULES kaxWin32)

if(NOT KAX_FUZZ)
  kax_add_test(window_tests
    SOURCES tests/window_event_tests.cpp ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
    LIBS kaxWin32)
endif()

# The kernel on real windows; the popup is worked through GTK's menu calls, as the windowing
# layer's own tests do. The popup and the drags take the pointer: while another test's window held
# it, the menu would close at once with no choice, so each case has a display of its own.
if(NOT KAX_FUZZ AND TARGET platform_wgl)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)
  find_library(KAX_GTK3_LIBRARY NAMES gtk-3 libgtk-3.so.0 REQUIRED)
  kax_add_test(window_real_tests
    SOURCES tests/window_real_tests.cpp
    LIBS kaxWin32 ${wxWidgets_LIBRARIES} ${KAX_GTK3_LIBRARY}
    TIMEOUT 120
    WINDOWS)
  target_include_directories(window_real_tests SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(window_real_tests PRIVATE ${wxWidgets_DEFINITIONS})
endif()
