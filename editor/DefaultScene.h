#pragma once
// The scene the editor starts with: the default scene file of the install folder when it holds a
// scene box, else a box of the class "StdPerspectiveSceneBox" holding one cube.
#include <string>

class kaxCoreKernel;
class kaxSimpleSceneBox;

// The default scene file's path from the editor's registry key; empty when the key or its
// "INSTALLDIR" value is missing.
std::string DefaultScenePath();
// A new scene box the caller owns; null when neither the file nor the class gives a scene box.
kaxSimpleSceneBox *MakeDefaultScene(kaxCoreKernel *kernel, std::string const &path);
// The "INSTALLDIR" value (up to 256 bytes) of a key below the local machine; false when missing.
// `keyMissing` tells a missing key from a missing value.
bool ReadInstallFolder(char const *keyName, std::string &folder, bool *keyMissing = nullptr);
