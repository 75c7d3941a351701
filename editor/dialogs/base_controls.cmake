# Owner-drawn buttons, the numeric edit with the placement store, the rich slider, and the scale
# dialog built from them.
target_sources(lulospinDialogs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OwnerDrawButtons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumericEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RichSlider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScaleDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScaleDialogTemplates.cpp)

# The editor's program opens the dialogs.
if(TARGET lulospinApp)
  target_link_libraries(lulospinApp PUBLIC lulospinDialogs)
endif()

# The controls on real windows, and the scale dialog on a headless kernel.
kax_add_test(lulospin_dialog_base_tests
  SOURCES
    tests/base_controls_tests.cpp
    ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS lulospinDialogs
  TIMEOUT 120
  WINDOWS)
kax_add_test(lulospin_scale_dialog_tests
  SOURCES
    tests/scale_dialog_tests.cpp
  LIBS lulospinDialogs
  TIMEOUT 120
  WINDOWS)
if(TARGET lulospin_scale_dialog_tests)
  # Keys typed through the X server's test extension.
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
  target_include_directories(lulospin_scale_dialog_tests SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(lulospin_scale_dialog_tests PRIVATE ${wxWidgets_DEFINITIONS})
  find_package(X11 REQUIRED)
  target_link_libraries(lulospin_scale_dialog_tests PRIVATE ${wxWidgets_LIBRARIES} X11::X11)
  target_include_directories(lulospin_scale_dialog_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/ui/tests)
endif()
