#pragma once
// Fixtures shared by the material dialog's tests: a small shape with four materials, BMP files
// made on the spot, and the image library of the build as the installed one.
#include <array>
#include <functional>
#include <string>

#include <windows.h>

#include "kaxMaterial.h"
#include "kaxPolygon.h"
#include "kaxShape.h"

namespace materialtest {

// Four materials with red levels 0, 10, 20, 30 (green 0.5); triangle 0 uses material 1, triangle 1
// material 3, vertex 5 material 2; `main` is the main material.
inline kaxShape *Sample(unsigned main)
{
    auto *s = new kaxShape();
    for (int i = 0; i < 4; ++i)
        s->Materials().Append(kaxMaterial(kadColor(i * 10 / 255.0f, 0.5f, 0, 1)));
    for (int i = 0; i < 6; ++i) {
        s->Positions().Append(kadPosition(float(i), float(i % 2), 0));
        s->Vertices().Append(kaxVertex(static_cast<unsigned>(i)));
    }
    s->Vertices()[5].SetMaterialID(2);
    auto *a = new kaxTriangle(0, 1, 2);
    a->SetMaterialID(1);
    auto *b = new kaxTriangle(3, 4, 5);
    b->SetMaterialID(3);
    s->DrawObjects().Append(a);
    s->DrawObjects().Append(b);
    s->SetDefaultMaterial(main);
    return s;
}

// A 24-bit BMP of w x h; `pixel(x, y)` gives blue, green and red.
inline std::string Bmp(int w, int h, std::function<std::array<unsigned char, 3>(int, int)> const &pixel)
{
    int const row = (w * 3 + 3) / 4 * 4;
    std::string s = "BM";
    auto le = [&s](unsigned v, int n) {
        for (int i = 0; i < n; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    le(54 + row * h, 4);
    le(0, 4);
    le(54, 4);
    le(40, 4);
    le(static_cast<unsigned>(w), 4);
    le(static_cast<unsigned>(h), 4);
    le(1, 2);
    le(24, 2);
    for (int i = 0; i < 6; ++i)
        le(0, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (unsigned char c : pixel(x, y))
                s += static_cast<char>(c);
        s.append(static_cast<std::size_t>(row - w * 3), '\0');
    }
    return s;
}

// The install key names the build's stage folder, whose Lib holds the image library.
inline bool UseStagedImageLibrary()
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    std::string const stage = KAX_STAGE_DIR;
    RegSetValueExA(key, "INSTALLDIR", 0, REG_SZ, reinterpret_cast<BYTE const *>(stage.c_str()),
                   static_cast<DWORD>(stage.size() + 1));
    RegCloseKey(key);
    return true;
}

} // namespace materialtest
