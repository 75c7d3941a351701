// What the editor's test programs share: the install folder's registry value.
#pragma once

#include <gtest/gtest.h>

#include <string>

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

} // namespace editortest
