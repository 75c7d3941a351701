/*
 * Turns an image file into a plain pixel buffer with the help of a conversion library found
 * through the registry. The loader asks for the library's path, loads it, calls its one entry to
 * get a bitmap handle, checks the bitmap's kind and size, and copies the rows into the caller's
 * image. The image is written only after the checks pass, so a failed load leaves it as it was.
 */
#include "kaxRasterImage.h"

#include <cstring>

#include <windows.h>

#include "Rasterkit.h"

namespace {
char const kInstallKey[] = "SOFTWARE\\Orvel\\Stellarix+2.5";
// At 32 bits a full 16384 by 16384 image takes 2^30 bytes, which still fits a 32-bit size.
constexpr long kMaxSide = 16384;
}

StrPtr kaxRasterkitPath()
{
    StrPtr path("");
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return path;
    char buffer[256] = {};
    // One byte is held back for the terminator, as a registry string may be stored without one.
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
    if (format)
        *format = "";
    StrPtr library = kaxRasterkitPath();
    if (library.StrLen() == 0)
        return false;
    // Loaded for every use and never freed, as the library's callers always have.
    HMODULE module = LoadLibraryA(library.data());
    if (!module)
        return false;
    auto get = reinterpret_cast<RasterkitGetHBitmapProc>(GetProcAddress(module, "GetHBitmap"));
    if (!get)
        return false;
    RasterkitFormatName name;
    name.text[0] = '\0';
    HBITMAP hbm = get(path.data(), &name);
    if (!hbm)
        return false;
    DIBSECTION ds;
    std::memset(&ds, 0, sizeof ds);
    // GetObject returns the full DIBSECTION size only for a DIB section; other bitmaps give less
    // and have no bits to read.
    bool ok = GetObjectA(hbm, sizeof ds, &ds) == static_cast<int>(sizeof ds) && ds.dsBm.bmBits;
    unsigned bpp = ok ? ds.dsBmih.biBitCount : 0;
    long width = ds.dsBm.bmWidth, height = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    ok = ok && (bpp == 24 || bpp == 32) && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    if (ok) {
        // Rows padded to 4 bytes, in the order the bitmap holds them in memory.
        std::size_t row = (static_cast<std::size_t>(width) * bpp / 8 + 3) / 4 * 4;
        // The source's own row length may differ from row, so the copy steps through each side
        // separately. For 5 pixels at 24 bits, row is 15 bytes rounded up to 16.
        std::size_t stride = static_cast<std::size_t>(ds.dsBm.bmWidthBytes);
        ok = stride >= static_cast<std::size_t>(width) * bpp / 8;
        if (ok) {
            image.width = static_cast<unsigned>(width);
            image.height = static_cast<unsigned>(height);
            image.bitsPerPixel = bpp;
            image.bits.assign(row * height, 0);
            auto const *src = static_cast<unsigned char const *>(ds.dsBm.bmBits);
            for (long y = 0; y < height; ++y)
                std::memcpy(image.bits.data() + y * row, src + y * stride, static_cast<std::size_t>(width) * bpp / 8);
        }
    }
    // The bits belong to the bitmap, so it is deleted only after the copy, and on failed checks
    // too.
    DeleteObject(hbm);
    if (ok && format) {
        name.text[sizeof name.text - 1] = '\0';
        *format = name.text;
    }
    return ok;
}
