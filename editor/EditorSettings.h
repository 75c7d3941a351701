#pragma once
// The editor's settings record: one for the program's run, made at its first use and shared by
// shape import and the material dialog. The import remembers its last file type and filter; the
// material dialog its last texture file type and filter and "apply changes immediately".
#include <string>

struct EditorSettings {
    std::string lastImportExtension = "wrl";
    std::string dialogExtension = "wrl";
    std::string lastTextureExtension = "bmp";
    int dialogValue1 = 1134;
    int dialogValue2 = 1131;
    int lastImportFilterIndex = 0;
    int dialogValue3 = 1134;
    int dialogValue4 = 1131;
    bool applyImmediately = false;
    bool dialogFlag2 = false;
    bool dialogFlag3 = false;
    std::string dialogText;
    int lastTextureFilterIndex = 0;
    int dialogNumber2 = 0;
    int dialogNumber3 = 0;
};

EditorSettings &GetEditorSettings();
