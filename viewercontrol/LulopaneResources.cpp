/*
 * Builds the module's strings, pictures and type data in code, so that nothing has to be read from
 * a resource section. Both pictures are DIB sections whose pixels are written directly through the
 * pointer that CreateDIBSection returns. LulopaneCreateImage also serves the control, which needs
 * an image to draw its design picture into.
 */
#include "LulopaneResources.h"

#include "LulopaneIds.h"

#include <cstring>

namespace {

struct StringResource {
    int id;
    const char* text;
};
const StringResource kStrings[] = {
    {IDS_LULOPANE, "Lulopane Control"},
    {IDS_LULOPANE_PPG, "Lulopane Property Page"},
    {IDS_LULOPANE_PPG_CAPTION, "環境設定"},
};

// The toolbox picture: one hexadecimal digit a pixel, an index into the 16 standard colours.
const char* const kToolboxRows[15] = {
    "7777777777777777", "7000000000000007", "70FFFFFFFFFFFF07", "70F4444444444F07", "70F4CCCCCCCC4F07",
    "70F4C999999C4F07", "70F4C9BBBB9C4F07", "70F4C9BFFB9C4F07", "70F4C9BBBB9C4F07", "70F4C999999C4F07",
    "70F4CCCCCCCC4F07", "70F4444444444F07", "70FFFFFFFFFFFF07", "7000000000000007", "7777777777777777",
};
// RGBQUAD stores blue first: entry 9, {0, 0, 255, 0}, is bright red and entry 12, {255, 0, 0, 0},
// is bright blue.
const RGBQUAD kStandardColours[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},     {0, 128, 0, 0},     {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0},   {128, 128, 0, 0},   {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0},     {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0},   {255, 255, 0, 0},   {255, 255, 255, 0},
};

HBITMAP makeToolboxPicture()
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[16];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 16;
    // A negative height makes the first row in memory the top one, the order of kToolboxRows.
    info.header.biHeight = -15;
    info.header.biPlanes = 1;
    info.header.biBitCount = 4;
    info.header.biCompression = BI_RGB;
    std::memcpy(info.colours, kStandardColours, sizeof kStandardColours);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm || !bits)
        return bm;
    auto* rows = static_cast<BYTE*>(bits);
    // Two pixels share a byte, the left one in the high half: the digits 7 and 0 that start the
    // second row become 0x70. A row is 16 / 2 = 8 bytes, already a multiple of 4, so it needs no
    // padding.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; x += 2)
            rows[y * 8 + x / 2] = static_cast<BYTE>(kaxcom::HexDigit(kToolboxRows[y][x]) << 4 |
                                                    kaxcom::HexDigit(kToolboxRows[y][x + 1]));
    return bm;
}

// The design-mode picture: a light grey plate with a sunken edge and a blue box drawn on it.
HBITMAP makeDesignPicture()
{
    constexpr int w = 47, h = 33;
    void* bits = nullptr;
    HBITMAP bm = LulopaneCreateImage(w, h, 24, &bits);
    if (!bm)
        return bm;
    // DIB rows are padded to a multiple of 4 bytes: 47 * 3 = 141 becomes 144.
    const int stride = (w * 3 + 3) & ~3;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            BYTE r = 192, g = 192, b = 192;
            // The order of the tests settles the corners: at x = 46, y = 0 the dark top edge wins
            // over the light right edge.
            if (x == 0 || y == 0)
                r = g = b = 128;
            else if (x == w - 1 || y == h - 1)
                r = g = b = 255;
            else if (x >= 14 && x < 33 && y >= 8 && y < 25)
                r = 0, g = 0, b = (x == 14 || x == 32 || y == 8 || y == 24) ? 64 : 160;
            BYTE* p = static_cast<BYTE*>(bits) + y * stride + x * 3;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return bm;
}

} // namespace

HBITMAP LulopaneCreateImage(int width, int height, WORD bitCount, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    // Callers write through *bits without a further test, so a bitmap without pixels counts as a
    // failure.
    if (bm && !*bits) {
        DeleteObject(bm);
        bm = nullptr;
    }
    return bm;
}

const char* LulopaneLoadString(int id)
{
    for (const StringResource& s : kStrings)
        if (s.id == id)
            return s.text;
    return nullptr;
}

HBITMAP LulopaneLoadBitmap(int id)
{
    switch (id) {
    case IDB_LULOPANE: return makeToolboxPicture();
    case IDB_DESIGN: return makeDesignPicture();
    default: return nullptr;
    }
}

const kaxcom::TypeLibrary& LulopaneTypeLibrary()
{
    // Built on the first call and kept for the life of the module, so references to it stay valid.
    static const kaxcom::TypeLibrary lib = {
        LIBID_LULOPANELib,
        kLulopaneLibMajor,
        kLulopaneLibMinor,
        "LULOPANELib",
        "Lulopane.hlp",
        "Lulopane ActiveX ｺﾝﾄﾛｰﾙ ﾓｼﾞｭｰﾙ",
        {
            {DIID__DLulopane, "_DLulopane", "Lulopane Control 用ﾃﾞｨｽﾊﾟｯﾁ ｲﾝﾀｰﾌｪｲｽ",
             {{"PrpDefScene", dispidPrpDefScene, VT_BSTR}}},
            {DIID__DLulopaneEvents, "_DLulopaneEvents", "Event interface for Lulopane Control", {}},
        },
        {CLSID_Lulopane, "Lulopane", "Lulopane Control", DIID__DLulopane, DIID__DLulopaneEvents},
    };
    return lib;
}
