// The runtime's default texture loader: bitmap files of the plain kinds read as RGB rows, bottom row
// first; every other name is left to the next loader, and damaged or short files give no image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SgTraverse.h"
#include "kaxTestFolder.h"

namespace {

void Put32(std::string &s, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// A bitmap file of w x h pixels (height negated when top-down) with `bits` per pixel, the palette
// given, pixel rows as given (each padded to four bytes by the caller).
std::string Bitmap(int w, int h, int bits, std::uint32_t compression, std::string const& palette, std::string const& rows)
{
    std::string s(54, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(s, 2, static_cast<std::uint32_t>(54 + palette.size() + rows.size()));
    Put32(s, 10, static_cast<std::uint32_t>(54 + palette.size()));
    Put32(s, 14, 40);
    Put32(s, 18, static_cast<std::uint32_t>(w));
    Put32(s, 22, static_cast<std::uint32_t>(h));
    s[26] = 1;
    s[28] = static_cast<char>(bits);
    Put32(s, 30, compression);
    return s + palette + rows;
}

struct Loaded {
    bool handled = false;
    bool image = false;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

Loaded Load(std::string const& name, std::string const& bytes)
{
    std::string path = kaxtest::TestPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    Loaded r;
    int components = 0;
    unsigned char handled = 0;
    SgLoadedImage* image = SgDefaultTextureLoader(path.c_str(), &components, &handled);
    r.handled = handled != 0;
    if (image) {
        r.image = true;
        r.width = image->width;
        r.height = image->height;
        r.pixels.assign(image->pixels, image->pixels + 3 * image->width * image->height);
        EXPECT_EQ(components, 3);
        std::free(image->pixels);
        std::free(image);
    }
    return r;
}

TEST(DefaultTextureLoader, ReadsThePlainKinds)
{
    using Px = std::vector<unsigned char>;
    // Two rows of two pixels; the file's bytes are blue, green, red (and a fourth for 32 bits).
    std::string rows24 = std::string("\x01\x02\x03\x04\x05\x06\0\0", 8) + std::string("\x07\x08\x09\x0a\x0b\x0c\0\0", 8);
    std::string rows32("\x01\x02\x03\xff\x04\x05\x06\xff\x07\x08\x09\xff\x0a\x0b\x0c\xff", 16);
    std::string palette(1024, '\0');
    palette.replace(0, 8, std::string("\x10\x20\x30\0\x40\x50\x60\0", 8));
    std::string rows8 = std::string("\x01\x00\0\0", 4) + std::string("\x00\x01\0\0", 4);
    struct Row {
        char const* name;
        std::string bytes;
        Px pixels;
    } const rows[] = {
        {"bottom_up.bmp", Bitmap(2, 2, 24, 0, "", rows24), {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
        {"top_down.BMP", Bitmap(2, -2, 24, 0, "", rows24), {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
        {"fields.bmp", Bitmap(2, 2, 32, 3, "", rows32), {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
        {"palette.bmp", Bitmap(2, 2, 8, 0, palette, rows8), {0x60, 0x50, 0x40, 0x30, 0x20, 0x10, 0x30, 0x20, 0x10, 0x60, 0x50, 0x40}},
    };
    for (Row const& r : rows) {
        Loaded got = Load(r.name, r.bytes);
        EXPECT_TRUE(got.handled) << r.name;
        ASSERT_TRUE(got.image) << r.name;
        EXPECT_EQ(got.width, 2) << r.name;
        EXPECT_EQ(got.height, 2) << r.name;
        EXPECT_EQ(got.pixels, r.pixels) << r.name;
    }
}

TEST(DefaultTextureLoader, RefusesWhatItCannotRead)
{
    std::string rows24(16, '\x7f');
    std::string whole = Bitmap(2, 2, 24, 0, "", rows24);
    struct Row {
        char const* name;
        std::string bytes;
        bool handled;
    } const rows[] = {
        {"picture.png", whole, false},                               // another loader's name
        {"noext", whole, false},
        {"short_row.bmp", whole.substr(0, whole.size() - 1), true},  // the last row lacks a byte
        {"no_pixels.bmp", whole.substr(0, 54), true},
        {"huge.bmp", Bitmap(16384, 16384, 24, 0, "", rows24), true}, // rows the file does not hold
        {"too_wide.bmp", Bitmap(16385, 1, 24, 0, "", rows24), true},
        {"zero.bmp", Bitmap(0, 2, 24, 0, "", rows24), true},
        {"lowest_height.bmp", Bitmap(2, INT32_MIN, 24, 0, "", rows24), true},  // top-down, no positive height
        {"rle.bmp", Bitmap(2, 2, 8, 1, std::string(1024, '\0'), rows24), true},
        {"sixteen.bmp", Bitmap(2, 2, 16, 0, "", rows24), true},
        {"not_bm.bmp", "XY" + whole.substr(2), true},
        {"head_only.bmp", whole.substr(0, 20), true},
    };
    for (Row const& r : rows) {
        Loaded got = Load(r.name, r.bytes);
        EXPECT_EQ(got.handled, r.handled) << r.name;
        EXPECT_FALSE(got.image) << r.name;
    }
    EXPECT_FALSE(Load("missing/none.bmp", "").image);
}

}  // namespace
