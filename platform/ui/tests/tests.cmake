# Tests of platform_ui: real windows under the virtual X server (CTest runs under xvfb-run).
if(KAX_FUZZ)
  return()
endif()
# The popup-menu tests work the open menu the way a person would, through GTK's menu calls; only
# the run-time library is needed for that.
find_library(KAX_GTK3_LIBRARY NAMES gtk-3 libgtk-3.so.0 REQUIRED)
# The paint tests read the screen back from the X server.
find_package(X11 REQUIRED)

kax_add_test(platform_ui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/uiTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/uiScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MenusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaintTest.cpp
  LIBS platform_ui ${wxWidgets_LIBRARIES} ${KAX_GTK3_LIBRARY} ${KAX_GDK3_LIBRARY} X11::X11
  TIMEOUT 60)
target_include_directories(platform_ui_tests SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(platform_ui_tests PRIVATE ${wxWidgets_DEFINITIONS})
target_include_directories(platform_ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The application framework over the windowing layer (a test program of its own: it has an
# application object, as a framework program does).
kax_add_test(platform_ui_afx_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AfxAppTest.cpp
  LIBS platform_ui ${wxWidgets_LIBRARIES} ${KAX_GTK3_LIBRARY}
  TIMEOUT 60)
target_include_directories(platform_ui_afx_tests SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(platform_ui_afx_tests PRIVATE ${wxWidgets_DEFINITIONS})

# Hand-over between programs of one user: the test starts a second program that owns a window.
add_executable(platform_ui_peer ${CMAKE_CURRENT_LIST_DIR}/uiPeer.cpp)
target_link_libraries(platform_ui_peer PRIVATE platform_ui)
kax_run_from_build_tree(platform_ui_peer ${KAX_TEST_OUTPUT_DIR})
kax_add_test(platform_ui_handover_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HandOverTest.cpp
  LIBS platform_ui
  DEFINES KAX_PEER_PROGRAM="$<TARGET_FILE:platform_ui_peer>"
  TIMEOUT 120)
add_dependencies(platform_ui_handover_tests platform_ui_peer)
kax_add_test(platform_ui_afx_dialog_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AfxDialogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommonControlsTest.cpp
  LIBS platform_ui ${wxWidgets_LIBRARIES}
  TIMEOUT 60)
target_include_directories(platform_ui_afx_dialog_tests SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(platform_ui_afx_dialog_tests PRIVATE ${wxWidgets_DEFINITIONS})
