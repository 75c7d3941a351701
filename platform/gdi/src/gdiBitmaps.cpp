// Device bitmaps, DIB sections and the calls that move pixels in and out of them.
#include "gdiInternal.h"

#include <algorithm>
#include <cstring>

using namespace kaxgdi;

namespace {

// At 32 bits this bound gives a stride of at most 65536 bytes and an image of at most 2^30, so the
// int stride and the DWORD image size below cannot overflow.
constexpr int kMaxDibSide = 16384;

// A DIB as a caller describes it: format, colour table and row layout.
struct DibFormat {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bpp = 0;
    size_t stride = 0;
    std::vector<RGBQUAD> palette;
    DWORD masks[3] = {0, 0, 0};
};

// Fills f from the caller's header. On false f may be partly filled and must not be used; the last
// error is left for the caller to set.
bool parseDib(const BITMAPINFO* bmi, UINT usage, DibFormat& f)
{
    if (!bmi)
        return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    // Longer headers are accepted because they begin with the same fields; what follows is found
    // through biSize, not through the size of the struct.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1)
        return false;
    // The lower bound on biHeight also makes the negation below well defined, since the smallest
    // LONG never gets that far.
    if (h.biWidth <= 0 || h.biWidth > kMaxDibSide || h.biHeight == 0 || h.biHeight < -kMaxDibSide ||
        h.biHeight > kMaxDibSide)
        return false;
    switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
        return false;
    f.width = h.biWidth;
    f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    f.topDown = h.biHeight < 0;
    f.bpp = h.biBitCount;
    // DIB rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes and a stride of 16.
    f.stride = rowBytes(f.width, f.bpp, 4);
    const uint8_t* after = reinterpret_cast<const uint8_t*>(bmi) + h.biSize;
    if (f.bpp <= 8) {
        if (usage != DIB_RGB_COLORS)
            return false;
        const DWORD full = 1u << f.bpp;
        // A count of zero or one beyond the bit depth means the full table. At 4 bits, 0 or 20
        // gives 16 entries, while 5 gives 5.
        const DWORD n = h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
        f.palette.resize(n);
        std::memcpy(f.palette.data(), after, n * sizeof(RGBQUAD));
    } else if (h.biCompression == BI_BITFIELDS) {
        // Masks follow a plain header, or sit at its end in the longer headers.
        const uint8_t* m = h.biSize == sizeof(BITMAPINFOHEADER) ? after
                                                               : reinterpret_cast<const uint8_t*>(bmi) + 40;
        std::memcpy(f.masks, m, sizeof f.masks);
        // An accepted BI_BITFIELDS format thus has a nonzero first mask, and GetDIBits relies on
        // that to tell it from BI_RGB.
        if (!f.masks[0] || !f.masks[1] || !f.masks[2])
            return false;
    }
    return true;
}

// A read-only view over a caller's DIB bits.
void viewDib(Surface& s, const DibFormat& f, const void* bits)
{
    s.width = f.width;
    s.height = f.height;
    s.bpp = f.bpp;
    s.stride = static_cast<int>(f.stride);
    s.topDown = f.topDown;
    // The bits are borrowed: they must outlive the view, and the const_cast holds only as long as
    // nobody writes through it.
    s.bits = static_cast<uint8_t*>(const_cast<void*>(bits));
    s.ownsBits = false;
    s.dib = true;
    s.palette = f.palette;
    std::memcpy(s.masks, f.masks, sizeof s.masks);
}

HBITMAP addBitmap(std::unique_ptr<Surface> s)
{
    // Callers may pass the result of makeSurface straight in; a null surface is taken as a failed
    // allocation and reported here.
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bm = std::make_shared<Bitmap>();
    bm->surface = std::move(s);
    return static_cast<HBITMAP>(addObject(bm));
}

// The bit count of a device bitmap compatible with a context: monochrome when the context holds a
// monochrome device bitmap, else the screen's 32 bits.
int compatibleBpp(HDC hdc)
{
    // CreateDIBitmap passes its hdc unchecked, so a handle without a context must end in the
    // 32-bit answer rather than in an error.
    Target t = target(hdc);
    if (t.dc && t.dc->memory && t.surface && t.surface->monoDevice())
        return 1;
    return 32;
}

std::shared_ptr<Bitmap> bitmapOf(HBITMAP h)
{
    auto bm = getObject<Bitmap>(h, Kind::Bitmap);
    if (!bm)
        SetLastError(ERROR_INVALID_HANDLE);
    return bm;
}

// A context with default colours, for conversions that have none of their own.
const DC& plainDC()
{
    static DC dc;
    return dc;
}

} // namespace

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    // The lock is recursive, so a nested call that takes it again on the same thread does not
    // deadlock.
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || (nBitCount != 1 && nBitCount != 24 && nBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty size yields a 1 x 1 monochrome bitmap instead of a failure, and lpBits is not read.
    if (nWidth == 0 || nHeight == 0)
        return addBitmap(makeSurface(1, 1, 1, true, 2));
    auto s = makeSurface(nWidth, nHeight, static_cast<int>(nBitCount), true, 2);
    // The caller's rows must already have the 2-byte padding of the surface, because the whole
    // block is copied at once. A 3 x 5 bitmap at 24 bits needs 10 bytes a row, 50 in all.
    if (s && lpBits)
        std::memcpy(s->bits, lpBits, size_t(s->stride) * size_t(s->height));
    return addBitmap(std::move(s));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    if (!target(hdc).dc || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (cx == 0 || cy == 0)
        return addBitmap(makeSurface(1, 1, 1, true, 2));
    return addBitmap(makeSurface(cx, cy, compatibleBpp(hdc), true, 2));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    // Cleared before any check, so every failure below leaves the caller with a null pointer.
    if (ppvBits)
        *ppvBits = nullptr;
    DibFormat f;
    if (hSection || !parseDib(pbmi, usage, f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = makeSurface(f.width, f.height, f.bpp, f.topDown, 4);
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    s->dib = true;
    s->palette = f.palette;
    std::memcpy(s->masks, f.masks, sizeof s->masks);
    // The copy keeps the sign of biHeight, and with it the row order the caller asked for.
    s->header = pbmi->bmiHeader;
    // Only the plain header was copied, so a longer biSize from the caller would no longer be
    // true. The image size and colour count are likewise replaced by the real ones; an 8-bit
    // section given biClrUsed 0 records 256.
    s->header.biSize = sizeof(BITMAPINFOHEADER);
    s->header.biSizeImage = static_cast<DWORD>(size_t(s->stride) * size_t(s->height));
    if (f.bpp <= 8)
        s->header.biClrUsed = static_cast<DWORD>(f.palette.size());
    // Taken before the move, after which s is null. The memory still belongs to the bitmap's
    // surface; the caller merely gets a pointer into it.
    uint8_t* bits = s->bits;
    HBITMAP h = addBitmap(std::move(s));
    if (h && ppvBits)
        *ppvBits = bits;
    return h;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    if (!pbmih || pbmih->biWidth <= 0 || pbmih->biWidth > kMaxDibSide || pbmih->biHeight == 0 ||
        pbmih->biHeight > kMaxDibSide || pbmih->biHeight < -kMaxDibSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int w = pbmih->biWidth;
    const int h = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    // The new bitmap is top-down whatever the sign of biHeight, which here counts only for the
    // size.
    auto s = makeSurface(w, h, compatibleBpp(hdc), true, 2);
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Without CBM_INIT pbmi is not examined at all. If it is refused here, the surface is freed by
    // its unique_ptr, as no handle has been made yet.
    if ((flInit & CBM_INIT) && pjBits) {
        DibFormat f;
        if (!parseDib(pbmi, iUsage, f)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        Surface src;
        viewDib(src, f, pjBits);
        // The two headers may disagree on size, so only the common part is filled. For a 10 x 10
        // bitmap and an 8 x 12 DIB that is 8 x 10 pixels.
        const int cw = std::min(w, f.width), ch = std::min(h, f.height);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                s->put(x, y, convertPixel(src, plainDC(), src.get(x, y), *s, plainDC()));
    }
    return addBitmap(std::move(s));
}

LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto bm = bitmapOf(hbit);
    if (!bm || cb < 0)
        return 0;
    const Surface& s = *bm->surface;
    const size_t row = rowBytes(s.width, s.bpp, 2);
    const size_t total = row * size_t(s.height);
    // The answer is the full size whatever cb says, so a caller can ask first and allocate after.
    if (!lpvBits)
        return static_cast<LONG>(total);
    size_t left = std::min(total, size_t(cb));
    auto* out = static_cast<uint8_t*>(lpvBits);
    // Goes row by row because a DIB section may be bottom-up and pads to 4 bytes: 3 pixels at 24
    // bits take 12 bytes there but 10 here. The last row may be cut short by cb.
    for (int y = 0; y < s.height && left > 0; ++y) {
        const size_t n = std::min(row, left);
        std::memcpy(out, s.row(y), n);
        out += n;
        left -= n;
    }
    return static_cast<LONG>(out - static_cast<uint8_t*>(lpvBits));
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto bm = bitmapOf(hbm);
    if (!bm || !pvBits)
        return 0;
    Surface& s = *bm->surface;
    const size_t row = rowBytes(s.width, s.bpp, 2);
    // Mirrors GetBitmapBits: surplus input is ignored, and short input leaves the remaining bytes
    // of the bitmap as they were.
    size_t left = std::min(row * size_t(s.height), size_t(cb));
    const auto* in = static_cast<const uint8_t*>(pvBits);
    for (int y = 0; y < s.height && left > 0; ++y) {
        const size_t n = std::min(row, left);
        std::memcpy(s.row(y), in, n);
        in += n;
        left -= n;
    }
    return static_cast<LONG>(in - static_cast<const uint8_t*>(pvBits));
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto bm = bitmapOf(hbm);
    if (!bm || !lpbmi || !target(hdc).dc || usage != DIB_RGB_COLORS ||
        lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Surface& s = *bm->surface;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // A pure query: the header is filled in and no pixels move. The height is reported as positive
    // even for a top-down bitmap.
    if (!lpvBits && h.biBitCount == 0) {
        h.biWidth = s.width;
        h.biHeight = s.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(s.bpp);
        h.biCompression = s.masks[0] ? BI_BITFIELDS : BI_RGB;
        h.biSizeImage = static_cast<DWORD>(rowBytes(s.width, s.bpp, 4) * size_t(s.height));
        return s.height;
    }
    const int bpp = h.biBitCount;
    if ((bpp != 1 && bpp != 24 && bpp != 32) || h.biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t stride = rowBytes(s.width, bpp, 4);
    h.biWidth = s.width;
    // Only the sign of the caller's height matters, as it picks the row order; zero becomes
    // bottom-up.
    if (h.biHeight == 0)
        h.biHeight = s.height;
    h.biPlanes = 1;
    h.biSizeImage = static_cast<DWORD>(stride * size_t(s.height));
    const bool topDown = h.biHeight < 0;
    // A one-row window onto the caller's buffer. The loop below moves its bits pointer to each
    // output line, so pixels are always put at row 0.
    Surface out;
    out.width = s.width;
    out.height = 1;
    out.bpp = bpp;
    out.stride = static_cast<int>(stride);
    out.dib = true;
    if (bpp == 1) {
        out.palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        // Writes two entries although BITMAPINFO declares one, so for 1 bit the caller must
        // provide room for a second RGBQUAD.
        std::memcpy(lpbmi->bmiColors, out.palette.data(), 2 * sizeof(RGBQUAD));
    }
    if (!lpvBits)
        return s.height;
    int copied = 0;
    for (UINT k = start; k < start + cLines && k < UINT(s.height); ++k) {
        // With height 10, start 2 and 3 lines, bottom-up output takes rows 7, 6, 5 and top-down
        // output rows 2, 3, 4. The first line asked for lands at the start of lpvBits, not at its
        // place in the whole image.
        const int y = topDown ? int(k) : s.height - 1 - int(k);
        out.bits = static_cast<uint8_t*>(lpvBits) + size_t(k - start) * stride;
        for (int x = 0; x < s.width; ++x) {
            const uint32_t raw = s.get(x, y);
            // Equal 32-bit layouts are copied raw, which keeps all four bytes; other pairs go
            // through a colour.
            if (bpp == 32 && s.bpp == 32 && !s.masks[0])
                out.put(x, 0, raw);
            else
                out.put(x, 0, out.rawOf(s.colorOf(raw)));
        }
        ++copied;
    }
    return copied;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    Target t = target(hdc);
    DibFormat f;
    if (!t.dc || !lpvBits || !parseDib(lpbmi, ColorUse, f) || w > DWORD(kMaxDibSide) || h > DWORD(kMaxDibSide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A context without a surface draws nothing but still reports success.
    if (!t.surface)
        return static_cast<int>(cLines);
    // The bits hold scan lines StartScan .. StartScan + cLines - 1, numbered from the first row
    // in memory.
    const UINT bandLines = std::min<UINT>(cLines, f.height > int(StartScan) ? UINT(f.height) - StartScan : 0);
    DibFormat band = f;
    // The band ends with the image: of 100 lines, StartScan 90 with 20 lines leaves 10, so no bits
    // beyond them are read.
    band.height = static_cast<int>(bandLines);
    Surface src;
    viewDib(src, band, lpvBits);
    src.topDown = true;   // band rows are addressed in memory order below
    // The image row, counted from the top, that lands on yDest. For a bottom-up DIB of height 100
    // with ySrc 0 and h 30 it is 70, so rows 70 to 99 are drawn. The wide type keeps extreme
    // coordinates from overflowing.
    const long long top = f.topDown ? ySrc : (long long)f.height - ySrc - (long long)h;
    for (long long j = 0; j < (long long)h; ++j) {
        const long long dy = yDest + j, iy = top + j;
        if (dy < 0 || dy >= t.surface->height || iy < 0 || iy >= f.height)
            continue;
        // Turns the image row back into a scan number. In that bottom-up example row 70 is scan
        // 29; a band of scans 20 to 29 holds it as its row 9, while row 99 is scan 0 and is
        // skipped.
        const long long scan = f.topDown ? iy : f.height - 1 - iy;
        if (scan < StartScan || scan >= (long long)StartScan + bandLines)
            continue;
        for (long long i = 0; i < (long long)w; ++i) {
            const long long dx = xDest + i, ix = (long long)xSrc + i;
            if (dx < 0 || dx >= t.surface->width || ix < 0 || ix >= f.width)
                continue;
            const uint32_t raw = src.get(int(ix), int(scan - StartScan));
            t.surface->put(int(dx), int(dy), convertPixel(src, plainDC(), raw, *t.surface, *t.dc));
        }
    }
    // Counts the lines in the band, including those clipped away at the destination.
    return static_cast<int>(bandLines);
}

BOOL SetBitmapDimensionEx(HBITMAP hbm, int w, int h, LPSIZE lpsz)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto bm = bitmapOf(hbm);
    if (!bm)
        return FALSE;
    // The old value is handed out before the new one replaces it.
    if (lpsz)
        *lpsz = bm->dimension;
    bm->dimension = SIZE{w, h};
    return TRUE;
}

BOOL GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto bm = bitmapOf(hbit);
    // A bad handle sets the last error in bitmapOf; a null lpsize just returns FALSE.
    if (!bm || !lpsize)
        return FALSE;
    *lpsize = bm->dimension;
    return TRUE;
}
