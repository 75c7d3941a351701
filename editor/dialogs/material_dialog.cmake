# The material dialog: its colour section, material list and texture section, hosting the mapping
# group; opened by the editor's material commands.
target_sources(lulospinDialogs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ColorDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorDlgList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorDlgTextures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MaterialDialogTemplates.cpp)

# The dialog on real windows, opened and driven as the editor's view does.
kax_add_test(lulospin_material_dialog_tests
  SOURCES tests/material_dialog_tests.cpp
  LIBS lulospinDialogs
  TIMEOUT 120
  WINDOWS)
if(TARGET lulospin_material_dialog_tests)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
  target_include_directories(lulospin_material_dialog_tests SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(lulospin_material_dialog_tests PRIVATE ${wxWidgets_DEFINITIONS})
  if(TARGET Rasterkit)
    add_dependencies(lulospin_material_dialog_tests Rasterkit)
  endif()
endif()
