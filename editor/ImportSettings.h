#pragma once
// The process-wide import settings, shared by shape import and the material dialog. The first
// two members remember the last import; the rest are the dialogs' own.
#include <string>

struct ImportSettings {
    std::string lastImportExtension = "wrl";
    std::string dialogExtension = "wrl";
    std::string textureExtension = "bmp";
    int dialogValue1 = 1134;
    int dialogValue2 = 1131;
    int lastImportFilterIndex = 0;
    int dialogValue3 = 1134;
    int dialogValue4 = 1131;
    bool dialogFlag1 = false;
    bool dialogFlag2 = false;
    bool dialogFlag3 = false;
    std::string dialogText;
    int dialogNumber1 = 0;
    int dialogNumber2 = 0;
    int dialogNumber3 = 0;
};

ImportSettings &GetImportSettings();
