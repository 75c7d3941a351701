#include "kaxRasterImage.h"

#include <windows.h>

namespace {
char const kInstallKey[] = "SOFTWARE\\Orvel\\Stellarix+2.5";
}

StrPtr kaxRasterkitPath()
{
    StrPtr path("");
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return path;
    char buffer[256] = {};
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, "INSTALLDIR", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        buffer[size < sizeof buffer ? size : sizeof buffer - 1] = '\0';
        path = buffer;
        path += "\\Lib\\Rasterkit.dll";
    }
    RegCloseKey(key);
    return path;
}

bool kaxLoadRasterImage(StrPtr const &path, kaxRasterImage &image, StrPtr *format)
{
    (void)path;
    (void)image;
    (void)format;
    // Bound once the device-independent bitmaps of the GDI layer are there.
    return false;
}
