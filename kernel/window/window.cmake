# The Win32 side of the kernel: the kernel object on Win32 windows (kaxWin32CoreKernel). The box
# module never includes from here.
kax_add_module(kaxWin32
  SOURCES
    kaxWin32CoreKernel.cpp
    kaxWin32EventGenerator.cpp
  LINKS kaxBox platform_win32)
list(APPEND KAX_KERNEL_MODULES kaxWin32)

if(NOT KAX_FUZZ)
  kax_add_test(window_tests
    SOURCES tests/window_event_tests.cpp
    LIBS kaxWin32)
endif()
