#include "kaxCipherRegistry.h"

#include <string>

StrPtr gGetStringFromRegistry(HKEY root, const char *keyPath, const char *valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return StrPtr("");
    char buffer[MAX_PATH];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return StrPtr("");
    // The stored bytes need not end with a terminator; stop at the first one if they do.
    std::string text(buffer, size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return StrPtr(text.c_str());
}
