# The colour list, the colour picker and the scene-environment dialog.
target_sources(lulospinDialogs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ColorListCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorPicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneEnvDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorDialogsTemplates.cpp)

# The dialogs on real windows; message boxes are answered through the toolkit seam.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
kax_add_test(lulospin_colour_dialogs_tests
  SOURCES
    tests/color_list_tests.cpp
    tests/color_picker_tests.cpp
    tests/scene_env_tests.cpp
    tests/colour_dialog_test_support.cpp
  LIBS lulospinDialogs
  TIMEOUT 180
  WINDOWS)
if(TARGET lulospin_colour_dialogs_tests)
  target_include_directories(lulospin_colour_dialogs_tests SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(lulospin_colour_dialogs_tests PRIVATE ${wxWidgets_DEFINITIONS})
endif()
