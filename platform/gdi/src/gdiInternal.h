// Shared plumbing of the GDI layer: the object table, pixel stores and device contexts.
#ifndef KAX_PLATFORM_GDIINTERNAL_H
#define KAX_PLATFORM_GDIINTERNAL_H

#include "kaxGdi.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kaxgdi {

// One lock serialises every call of the layer.
std::recursive_mutex& gdiLock();

// A pixel store. Raw pixel values: palette index for 1, 4 and 8 bits; 0xRRGGBB-ordered words
// (B in the low byte) for 16 (5-5-5 or the bit fields), 24 and 32 bits, alpha kept in the top byte.
struct Surface {
    int width = 0;
    int height = 0;
    int bpp = 0;
    int stride = 0;
    bool topDown = true;
    uint8_t* bits = nullptr;
    bool ownsBits = false;
    bool dib = false;                 // DIB section (colour table used) or device bitmap
    std::vector<RGBQUAD> palette;     // 1, 4 and 8 bits of a DIB
    DWORD masks[3] = {0, 0, 0};       // 16 and 32 bits with BI_BITFIELDS
    BITMAPINFOHEADER header{};        // DIB sections: as created

    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();

    bool monoDevice() const { return !dib && bpp == 1; }
    uint8_t* row(int y) const { return bits + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t get(int x, int y) const;
    void put(int x, int y, uint32_t raw);
    // Colour of a raw value; a monochrome device bitmap gives black or white.
    COLORREF colorOf(uint32_t raw) const;
    // Raw value nearest to a colour.
    uint32_t rawOf(COLORREF color) const;
    uint32_t rawMask() const { return bpp >= 32 ? 0xFFFFFFFFu : (1u << bpp) - 1; }
};

// Allocates a zeroed store; null when the size is out of bounds or memory runs out.
std::unique_ptr<Surface> makeSurface(int width, int height, int bpp, bool topDown, int rowAlign);
// Row length in bytes; 0 on overflow.
size_t rowBytes(int width, int bpp, int align);

enum class Kind { Pen, Brush, Font, Bitmap, DC };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selectCount = 0;       // contexts that hold it selected
    bool deletePending = false;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    int style = BS_SOLID;
    COLORREF color = 0;
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA lf{};
    std::shared_ptr<KaxFontFace> face;   // realised on first use
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    std::unique_ptr<Surface> surface;
    SIZE dimension{0, 0};
    void* selectedIn = nullptr;   // the context that holds it
};

struct DC : Object {
    DC() : Object(Kind::DC) {}
    bool memory = false;
    HWND hwnd = nullptr;
    std::unique_ptr<Surface> own;       // window image of a surface context
    void* pen = nullptr;
    void* brush = nullptr;
    void* font = nullptr;
    void* bitmap = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    POINT pos{0, 0};
};

void* addObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> findObject(const void* handle);
template <class T>
std::shared_ptr<T> getObject(const void* handle, Kind kind)
{
    auto o = findObject(handle);
    if (!o || o->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(o);
}
void removeObject(const void* handle);

// A context and the store it draws into (null when it draws nowhere).
struct Target {
    std::shared_ptr<DC> dc;
    Surface* surface = nullptr;
};
Target target(HDC hdc);
std::shared_ptr<Pen> selectedPen(const DC& dc);
std::shared_ptr<Brush> selectedBrush(const DC& dc);
std::shared_ptr<Font> selectedFont(const DC& dc);

// Draw helpers (gdiDraw.cpp) for the text code.
void fillSolid(Surface& s, int left, int top, int right, int bottom, uint32_t raw);

// Raster operation on raw values.
uint32_t rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d);

// Converts a source pixel to a destination raw value by GDI's colour rules for blits.
uint32_t convertPixel(const Surface& src, const DC& srcDC, uint32_t raw, const Surface& dst, const DC& dstDC);

// Copies pixels between stores, stretching and mirroring (negative extents), clipped to both.
void stretchCopy(Surface& dst, const DC& dstDC, int xd, int yd, int wd, int hd, const Surface* src,
                 const DC* srcDC, int xs, int ys, int ws, int hs, DWORD rop, uint32_t pattern);

} // namespace kaxgdi

#endif
