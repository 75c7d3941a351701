#pragma once
// The image-conversion library (Rasterkit), loaded by path from the install folder's Lib for
// every use: an image file into a 24- or 32-bit device-independent bitmap.
#include <vector>

#include "StrPtr.h"

struct kaxRasterImage {
    unsigned width = 0;
    unsigned height = 0;
    unsigned bitsPerPixel = 0;
    // Rows padded to 4 bytes, in memory order (bottom row first for a bottom-up bitmap); pixels
    // stored B, G, R (and A).
    std::vector<unsigned char> bits;
};

// The library's path: "INSTALLDIR" of the install key followed by "\Lib\Rasterkit.dll"; empty
// when the key or value is missing.
StrPtr kaxRasterkitPath();
// Reads an image through the library; false when the library, its entry or the image fails.
// `format` receives the image's format name when given.
bool kaxLoadRasterImage(StrPtr const &path, kaxRasterImage &image, StrPtr *format = nullptr);
