// What the editor's test programs share: the install folder's registry value.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "kaxTestFolder.h"
#include "windows.h"

namespace editortest {

// Sets the "INSTALLDIR" value of a key below the local machine.
inline void SetInstallDir(char const *keyName, std::string const &folder)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "INSTALLDIR", 0, REG_SZ, reinterpret_cast<BYTE const *>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
}

// Sets a test case up as an install of its own: an install folder in the case's folder with
// Lib/IO for the filters and the build's box library, a registry of the case's own naming it for
// the box kernel and the editor, and a runtime folder for the single-instance sockets. Sockets need
// a short path, so the runtime folder is "<runtimeName>.<pid>" in the temporary folder; the caller
// removes it. Returns the install folder.
inline std::filesystem::path MakeTestInstall(char const *runtimeName, std::filesystem::path &runtime)
{
    namespace fs = std::filesystem;
    fs::path install = kaxtest::TestFolder() / "install";
    fs::create_directories(install / "Lib" / "IO");
    fs::create_directory_symlink(fs::path(KAX_STAGE_DIR) / "BoxLib", install / "BoxLib");
    setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
    runtime = fs::temp_directory_path() / (std::string(runtimeName) + "." + std::to_string(getpid()));
    fs::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    SetInstallDir("SOFTWARE\\Orvel\\Stellarix+2.5", install.string());
    SetInstallDir("Software\\Velmora\\Lulospin1.0", install.string());
    return install;
}

} // namespace editortest
