// Device bitmaps, DIB sections and the calls that move their pixels.
#include "gdiTestSupport.h"

#include <cstring>
#include <vector>

namespace {

// The sign of the height chooses the row order: positive is bottom-up, negative is top-down.
// Fields not set here stay zero, which makes the compression BI_RGB; tests change single fields
// afterwards.
BITMAPINFO dibHeader(int width, int height, int bpp)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    return bmi;
}

TEST(GdiBitmap, MonochromeBitsComeInWordAlignedRowsTopDown)
{
    // Row size is the width rounded up to 16 bits: 16 pixels fit in 2 bytes, 17 need 4, and 33
    // need 6.
    struct Case {
        int width;
        int rowBytes;
    } cases[] = {{1, 2}, {10, 2}, {16, 2}, {17, 4}, {33, 6}};
    for (const Case& k : cases) {
        Canvas c(k.width, 3, true);
        RECT all{0, 0, k.width, 3};
        // Everything is made black first, so the two white pixels set next are the only bits that
        // should be 1. They sit in different rows, so they stay distinct even at width 1.
        FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SetPixel(c.dc(), 0, 0, kWhite);
        SetPixel(c.dc(), k.width - 1, 2, kWhite);
        // A null buffer with count 0 asks for the size instead of copying.
        const LONG size = GetBitmapBits(c.bitmap(), 0, nullptr);
        ASSERT_EQ(size, k.rowBytes * 3) << "width " << k.width;
        // The filler has bits set, so any padding byte the call failed to write would upset the
        // count of set bits below.
        std::vector<uint8_t> bits(size_t(size), 0xAA);
        ASSERT_EQ(GetBitmapBits(c.bitmap(), size, bits.data()), size);
        EXPECT_EQ(bits[0], 0x80) << "leftmost pixel is the high bit of the first byte";
        const int last = k.width - 1;
        // For width 10 the last pixel is 9: byte 2 * 2 + 1 = 5 and mask 0x80 >> 1 = 0x40.
        EXPECT_EQ(bits[size_t(2 * k.rowBytes + last / 8)], 0x80 >> (last % 8)) << "width " << k.width;
        int set = 0;
        for (uint8_t b : bits)
            for (int i = 0; i < 8; ++i)
                set += (b >> i) & 1;
        EXPECT_EQ(set, 2) << "padding bits stay clear";
        BITMAP info{};
        GetObjectA(c.bitmap(), sizeof info, &info);
        EXPECT_EQ(info.bmWidthBytes, k.rowBytes);
    }
}

TEST(GdiBitmap, GetBitmapBitsStopsAtTheByteCount)
{
    HBITMAP bm = CreateBitmap(16, 4, 1, 1, nullptr);
    const uint8_t pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(SetBitmapBits(bm, sizeof pattern, pattern), 8);
    // The fifth byte is a guard that a copy of 4 bytes, two rows here, must leave alone.
    uint8_t out[5] = {0, 0, 0, 0, 0xEE};
    EXPECT_EQ(GetBitmapBits(bm, 4, out), 4);
    EXPECT_EQ(std::memcmp(out, pattern, 4), 0);
    EXPECT_EQ(out[4], 0xEE);
    DeleteObject(bm);
}

TEST(GdiBitmap, CreateBitmapSizes)
{
    HBITMAP zero = CreateBitmap(0, 13, 1, 1, nullptr);
    BITMAP info{};
    ASSERT_NE(zero, nullptr);
    GetObjectA(zero, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 1) << "an empty size gives a 1 x 1 monochrome bitmap";
    EXPECT_EQ(info.bmHeight, 1);
    // These refusals cover a negative width, two planes and seven bits per pixel; each must give
    // null rather than a bitmap of some nearby format.
    EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr), nullptr) << "beyond the size bound";
    // The high bits come first: 0xC0 starts with 11, so the top row is white, white; 0x40 starts
    // with 01, so the second row is black, white.
    const uint8_t rows[4] = {0xC0, 0x00, 0x40, 0x00};   // 2 x 2, rows of 2 bytes
    HBITMAP init = CreateBitmap(2, 2, 1, 1, rows);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, init);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 0, 1), kBlack);
    EXPECT_EQ(GetPixel(dc, 1, 1), kWhite);
    // The bitmap has to leave the context before it can be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(init);
    DeleteObject(zero);
}

TEST(GdiBitmap, DibSectionRowOrderAndPadding)
{
    for (int height : {2, -2}) {
        BITMAPINFO bmi = dibHeader(3, height, 24);
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bm, nullptr);
        ASSERT_NE(bits, nullptr);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectA(bm, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        // Three pixels of 3 bytes make 9, padded to 12; two such rows give the image size of 24
        // checked below.
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 12) << "rows padded to 4 bytes";
        EXPECT_EQ(ds.dsBm.bmHeight, 2);
        EXPECT_EQ(ds.dsBmih.biBitCount, 24);
        // The header keeps the sign it was created with, while bmHeight above is the plain row
        // count.
        EXPECT_EQ(ds.dsBmih.biHeight, height);
        EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
        BITMAP small{};
        EXPECT_EQ(GetObjectA(bm, sizeof small, &small), int(sizeof small));
        DIBSECTION part{};
        // With 4-byte handles and pointers the structure takes 24 + 40 + 12 + 4 + 4 = 84 bytes, so
        // a buffer of that size must also be filled.
        EXPECT_EQ(GetObjectA(bm, 84, &part), 84) << "a buffer of the 32-bit size";
        EXPECT_EQ(part.dsBmih.biBitCount, 24);

        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        SetPixel(dc, 0, 0, RGB(30, 20, 10));   // top-left
        // In a bottom-up section the top row is stored last, 12 bytes in; in a top-down one it is
        // stored first.
        const uint8_t* p = static_cast<uint8_t*>(bits) + (height > 0 ? 12 : 0);
        EXPECT_EQ(p[0], 10) << "B, G, R in memory; height " << height;
        EXPECT_EQ(p[1], 20);
        EXPECT_EQ(p[2], 30);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
}

TEST(GdiBitmap, PaletteDibTakesTheNearestEntry)
{
    // BITMAPINFO itself declares room for one colour only, so the header is followed here by a
    // table of its own and the whole is cast for the call.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[4];
    } bmi{};
    bmi.h = dibHeader(4, 1, 8).bmiHeader;
    // Only the first three entries belong to the palette; the fourth in the array is left out.
    bmi.h.biClrUsed = 3;
    bmi.colors[0] = {0, 0, 0, 0};
    bmi.colors[1] = {0, 0, 255, 0};     // red
    bmi.colors[2] = {255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // The colour is 55, 30, 30 away from red but 200, 30, 30 away from black, so red is taken.
    // SetPixel answers the colour stored, not the one asked for.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(200, 30, 30)), kRed);
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 1);
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(230, 230, 230)), kWhite);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(GdiBitmap, BadDibHeadersAreRefused)
{
    // Each row spoils one thing in an otherwise good header, and the name tells which one failed.
    // The side limit is probed at 16385 in both row orders, since a negative height is also a
    // size.
    struct Case {
        const char* name;
        int width, height, bpp;
        DWORD compression;
        DWORD size;
    } cases[] = {
        {"zero width", 0, 4, 24, BI_RGB, 40},
        {"zero height", 4, 0, 24, BI_RGB, 40},
        {"side above the bound", 16385, 4, 24, BI_RGB, 40},
        {"top-down side above the bound", 4, -16385, 24, BI_RGB, 40},
        {"odd bit count", 4, 4, 7, BI_RGB, 40},
        {"run-length section", 4, 4, 8, BI_RLE8, 40},
        {"header too short", 4, 4, 24, BI_RGB, 12},
    };
    for (const Case& k : cases) {
        BITMAPINFO bmi = dibHeader(k.width, k.height, k.bpp);
        bmi.bmiHeader.biCompression = k.compression;
        bmi.bmiHeader.biSize = k.size;
        // Starts as a non-null value so that the check below proves the failed call cleared it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << k.name;
        EXPECT_EQ(bits, nullptr) << k.name;
    }
}

TEST(GdiBitmap, GetDIBitsReportsAndConverts)
{
    Canvas mono(3, 2, true);
    SetPixel(mono.dc(), 0, 0, kBlack);
    HDC screen = GetDC(nullptr);
    BITMAPINFO bmi{};
    // A zero bit count together with a null buffer asks only for the bitmap's description, which
    // the call writes into this header.
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Select the bitmap out first, as GDI wants; the test canvas keeps it, which works here too.
    ASSERT_EQ(GetDIBits(screen, mono.bitmap(), 0, 2, nullptr, &bmi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bmi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bmi.bmiHeader.biBitCount, 1);
    // Changing the filled-in header asks the second call to convert from 1 bit to 32 bits per
    // pixel.
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biHeight = 2;   // bottom-up: line 0 is the bottom row
    uint32_t px[6] = {};
    ASSERT_EQ(GetDIBits(screen, mono.bitmap(), 0, 2, px, &bmi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(px[3] & 0xFFFFFF, 0u) << "top-left black lands in the last line";
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xFFFFFFu);
    ReleaseDC(nullptr, screen);
}

TEST(GdiBitmap, SetDIBitsToDeviceCountsTheSourceFromTheLowerLeft)
{
    // A 2 x 2 bottom-up 32-bit DIB: bottom row red, green; top row blue, white.
    const uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    BITMAPINFO bmi = dibHeader(2, 2, 32);
    Canvas c(3, 3);
    // The source starts at its lower-left corner and all 2 scan lines are supplied; the result is
    // the number of lines set. The picture keeps its upright position at (1, 1).
    ASSERT_EQ(SetDIBitsToDevice(c.dc(), 1, 1, 2, 2, 0, 0, 0, 2, pixels, &bmi, DIB_RGB_COLORS), 2);
    c.expect({{"top-left", 1, 1, RGB(0, 0, 255)},
              {"top-right", 2, 1, kWhite},
              {"bottom-left", 1, 2, kRed},
              {"bottom-right", 2, 2, RGB(0, 255, 0)},
              {"outside", 0, 0, kWhite}});
    // One pixel from the source's lower-left corner region: ySrc 1 is the top row.
    Canvas one(1, 1);
    SetDIBitsToDevice(one.dc(), 0, 0, 1, 1, 1, 1, 0, 2, pixels, &bmi, DIB_RGB_COLORS);
    EXPECT_EQ(GetPixel(one.dc(), 0, 0), kWhite);
    // With ySrc 0 the same column comes from the bottom row, pixels[1], which is green.
    SetDIBitsToDevice(one.dc(), 0, 0, 1, 1, 1, 0, 0, 2, pixels, &bmi, DIB_RGB_COLORS);
    EXPECT_EQ(GetPixel(one.dc(), 0, 0), RGB(0, 255, 0));
}

TEST(GdiBitmap, CreateDIBitmapCopiesThePixelsAndKeepsADimension)
{
    const uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    BITMAPINFO bmi = dibHeader(2, 2, 32);
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateDIBitmap(screen, &bmi.bmiHeader, CBM_INIT, pixels, &bmi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    GetObjectA(bm, sizeof info, &info);
    // The depth comes from the screen context, not from the mono memory context created
    // afterwards.
    EXPECT_EQ(info.bmBitsPixel, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 1), kRed) << "the DIB's first row is the bottom row";
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    // The -1 values show that the call really writes the previous dimension, which is 0 for a new
    // bitmap.
    SIZE before{-1, -1}, now{};
    EXPECT_TRUE(SetBitmapDimensionEx(bm, 2, 2, &before));
    EXPECT_EQ(before.cx, 0);
    EXPECT_TRUE(GetBitmapDimensionEx(bm, &now));
    EXPECT_EQ(now.cx, 2);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

} // namespace
