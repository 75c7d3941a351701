// Lines, rectangles, polygons, pixels and blits with GDI's pixel rules.
#include "gdiInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kaxgdi {

// Turns GDI drawing calls into raw pixel writes on the Surface behind a device context. The public
// calls take gdiLock and resolve the HDC to a Target, and colours are converted to the store's raw
// format before painting. Fills end in fillSolid, which clips a half-open rectangle to the store;
// outlines go through a Stroke to line and plot; blits go through blit to stretchCopy, which
// combines pattern, source and destination with rop3. The position kept in the DC links MoveToEx
// to LineTo. For shapes and blits, a valid DC without a surface counts as success and draws
// nothing.
void fillSolid(Surface& s, int left, int top, int right, int bottom, uint32_t raw)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, s.width);
    bottom = std::min(bottom, s.height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            s.put(x, y, raw);
}

// Walks the destination and maps each step back to one source pixel, without averaging, so
// stretching repeats pixels and shrinking skips them. A negative extent walks left or up from its
// origin, so the image is mirrored when just one of the two extents on an axis is negative. With
// src null only pattern and destination are combined, and srcDC is not read.
void stretchCopy(Surface& dst, const DC& dstDC, int xd, int yd, int wd, int hd, const Surface* src,
                 const DC* srcDC, int xs, int ys, int ws, int hs, DWORD rop, uint32_t pattern)
{
    // Widened before taking the absolute value, because the magnitude of the smallest int does not
    // fit in an int.
    const long long awd = std::llabs((long long)wd), ahd = std::llabs((long long)hd);
    const long long aws = std::llabs((long long)ws), ahs = std::llabs((long long)hs);
    if (awd == 0 || ahd == 0 || (src && (aws == 0 || ahs == 0)))
        return;
    const int sxd = wd < 0 ? -1 : 1, syd = hd < 0 ? -1 : 1;
    const int sxs = ws < 0 ? -1 : 1, sys = hs < 0 ? -1 : 1;
    // Only the destination pixels inside the store are visited, so huge extents cost nothing.
    auto range = [](long long origin, int step, long long count, int size, long long& first, long long& last) {
        // Step i lands on origin + i. With origin -3, count 10 and size 5, steps 3 to 7 remain and
        // cover pixels 0 to 4.
        if (step > 0) {
            first = std::max(0LL, -origin);
            last = std::min(count, (long long)size - origin);
        } else {
            // Step i lands on origin - i. With origin 7, count 10 and size 5, steps 3 to 7 remain
            // and cover pixels 4 down to 0.
            first = std::max(0LL, origin - size + 1);
            last = std::min(count, origin + 1);
        }
    };
    long long i0, i1, j0, j1;
    range(xd, sxd, awd, dst.width, i0, i1);
    range(yd, syd, ahd, dst.height, j0, j1);
    // Also keeps the column size computed below from going negative when the rectangle misses the
    // store.
    if (i0 >= i1 || j0 >= j1)
        return;
    // A store copied onto itself (mirroring in place) is read from a snapshot.
    std::vector<uint8_t> snapshot;
    Surface copy;
    if (src == &dst) {
        snapshot.assign(dst.bits, dst.bits + size_t(dst.stride) * size_t(dst.height));
        copy.width = dst.width;
        copy.height = dst.height;
        copy.bpp = dst.bpp;
        copy.stride = dst.stride;
        copy.topDown = dst.topDown;
        // The view only borrows the snapshot's memory, so both live at function scope until the
        // loops are done.
        copy.bits = snapshot.data();
        copy.dib = dst.dib;
        copy.palette = dst.palette;
        std::memcpy(copy.masks, dst.masks, sizeof copy.masks);
        src = &copy;
    }
    // Source x for each visited destination column, worked out once instead of on every row; -1
    // marks a column outside the source.
    std::vector<int> column;
    if (src) {
        column.resize(size_t(i1 - i0));
        for (long long i = i0; i < i1; ++i) {
            // Rounds down: a source 4 wide drawn 8 wide reads 0,0,1,1,2,2,3,3, and one 8 wide
            // drawn 4 wide reads 0,2,4,6. Steps count from the unclipped origin, so clipping does
            // not shift the sampling.
            const long long k = i * aws / awd;
            const long long sx = xs + k * sxs;
            column[size_t(i - i0)] = (sx < 0 || sx >= src->width) ? -1 : int(sx);
        }
    }
    // Operations that invert also set bits above the pixel's depth; the mask cuts the result back
    // to what the store can hold.
    const uint32_t mask = dst.rawMask();
    for (long long j = j0; j < j1; ++j) {
        const int y = int(yd + j * syd);
        int sy = -1;
        if (src) {
            const long long k = j * ahs / ahd;
            const long long v = ys + k * sys;
            // Destination pixels whose source lies outside the source store keep their old value;
            // they are not cleared.
            if (v < 0 || v >= src->height)
                continue;
            sy = int(v);
        }
        for (long long i = i0; i < i1; ++i) {
            const int x = int(xd + i * sxd);
            uint32_t s = 0;
            if (src) {
                const int sx = column[size_t(i - i0)];
                if (sx < 0)
                    continue;
                // Converted to the destination's format first, so that rop3 combines source,
                // pattern and destination bits in the same encoding.
                s = convertPixel(*src, *srcDC, src->get(sx, sy), dst, dstDC);
            }
            dst.put(x, y, rop3(rop, pattern, s, dst.get(x, y)) & mask);
        }
    }
}

} // namespace kaxgdi

using namespace kaxgdi;

namespace {

// A pen as it lands on one store.
struct Stroke {
    Surface* s = nullptr;
    uint32_t raw = 0;
    int width = 1;
    // Stays false without a surface or pen, or with PS_NULL. In that case s is null, so line must
    // test this before any plot.
    bool visible = false;
};

Stroke strokeOf(const Target& t)
{
    Stroke k;
    auto pen = selectedPen(*t.dc);
    if (!t.surface || !pen || pen->style == PS_NULL)
        return k;
    k.s = t.surface;
    k.raw = t.surface->rawOf(pen->color);
    k.width = pen->width;
    k.visible = true;
    return k;
}

// Paints one pixel, or a square of the pen's width, and drops whatever falls outside the store.
// The stroke must be visible, since s is used unchecked.
void plot(const Stroke& k, long long x, long long y)
{
    if (k.width <= 1) {
        if (x >= 0 && y >= 0 && x < k.s->width && y < k.s->height)
            k.s->put(int(x), int(y), k.raw);
        return;
    }
    // Width 3 spans -1 to 1 and width 4 spans -2 to 1, so even widths reach one pixel further left
    // and up.
    const long long lo = -(k.width / 2), hi = (k.width - 1) / 2;
    for (long long dy = lo; dy <= hi; ++dy)
        for (long long dx = lo; dx <= hi; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < k.s->width && y + dy < k.s->height)
                k.s->put(int(x + dx), int(y + dy), k.raw);
}

// floor((2n + d) / 2d) for d > 0: n / d rounded, halves upward. Wide, as n is a product of two
// coordinate differences.
long long roundDiv(__int128 n, long long d)
{
    const __int128 q = 2 * n + d, r = 2 * __int128(d);
    // C++ division truncates toward zero, so the negative branch builds the floor by hand. For n =
    // -3 and d = 2, q is -4 and r is 4, giving -(7 / 4) = -1, which is -1.5 with the half rounded
    // upward.
    return static_cast<long long>(q >= 0 ? q / r : -((-q + r - 1) / r));
}

// One line, its last point left out (a wide pen includes it, as its end cap does). Only the steps
// that can land near the store are walked.
void line(const Stroke& k, long long x0, long long y0, long long x1, long long y1)
{
    if (!k.visible)
        return;
    const long long dx = x1 - x0, dy = y1 - y0;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    // Stepping along the longer axis gives one plot per step and leaves no gaps; equal lengths
    // step along x.
    const bool xMajor = adx >= ady;
    const long long n = xMajor ? adx : ady;
    if (n == 0) {
        if (k.width > 1)
            plot(k, x0, y0);
        return;
    }
    const long long steps = k.width > 1 ? n + 1 : n;
    // A wide stamp can touch the store while its centre is outside, so the range is widened by the
    // full pen width; plot drops the surplus.
    const long long pad = k.width;
    const long long origin = xMajor ? x0 : y0;
    const int dir = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const long long size = xMajor ? k.s->width : k.s->height;
    long long first, last;
    // For x0 = -100, a store 50 wide and a pen of 1, steps before 99 are skipped, and the walk
    // stops by step 151.
    if (dir > 0) {
        first = std::max(0LL, -pad - origin);
        last = std::min(steps, size + pad - origin);
    } else {
        first = std::max(0LL, origin - size - pad + 1);
        last = std::min(steps, origin + pad + 1);
    }
    // The minor coordinate is computed afresh from i, not accumulated, so starting at a later step
    // paints the same pixels as the whole walk would. From (0,0) to (4,2) the thin pen paints y =
    // 0, 1, 1, 2 for x = 0 to 3.
    for (long long i = first; i < last; ++i) {
        if (xMajor)
            plot(k, x0 + i * dir, y0 + roundDiv(__int128(i) * dy, adx));
        else
            plot(k, x0 + roundDiv(__int128(i) * dx, ady), y0 + i * dir);
    }
}

// Each thin segment omits its last point and the next one starts there, so joints are painted
// once. An open run therefore lacks its final point, while the closing edge supplies it.
void polyline(const Stroke& k, const POINT* pts, int count, bool closed)
{
    for (int i = 0; i + 1 < count; ++i)
        line(k, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
    if (closed && count > 1)
        line(k, pts[count - 1].x, pts[count - 1].y, pts[0].x, pts[0].y);
}

// False means there is nothing to fill with: no surface, no brush or BS_NULL. raw is then left
// untouched.
bool brushRaw(const Target& t, uint32_t& raw)
{
    auto brush = selectedBrush(*t.dc);
    if (!t.surface || !brush || brush->style == BS_NULL)
        return false;
    raw = t.surface->rawOf(brush->color);
    return true;
}

// Fills the pixels whose centres lie inside the polygon.
void fillPolygon(Surface& s, const POINT* pts, int count, bool winding, uint32_t raw)
{
    // Reads pts[0] unchecked, so count must be at least 1; drawRun lets through no fewer than 2.
    long long minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min<long long>(minY, pts[i].y);
        maxY = std::max<long long>(maxY, pts[i].y);
    }
    minY = std::max(minY, 0LL);
    maxY = std::min<long long>(maxY, s.height);
    std::vector<std::pair<double, int>> cross;
    for (long long y = minY; y < maxY; ++y) {
        // Vertices are whole numbers and row centres end in .5, so a row never passes exactly
        // through a vertex and its crossings come in pairs.
        const double yc = double(y) + 0.5;
        cross.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % count];
            if (a.y == b.y)
                continue;
            const bool down = b.y > a.y;
            const double lo = down ? a.y : b.y, hi = down ? b.y : a.y;
            if (yc < lo || yc >= hi)
                continue;
            const double x = a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y);
            cross.emplace_back(x, down ? 1 : -1);
        }
        std::sort(cross.begin(), cross.end());
        int wind = 0;
        for (size_t c = 0; c + 1 < cross.size(); ++c) {
            // With winding, edges add their direction and any nonzero sum is inside; otherwise
            // crossings are counted and odd is inside. Two nested squares drawn the same way give
            // sums 1,2,1,0, which fills the inner one, and counts 1,2,3,4, which leaves it as a
            // hole.
            wind += winding ? cross[c].second : 1;
            const bool inside = winding ? wind != 0 : (wind & 1) != 0;
            if (!inside)
                continue;
            const double xa = std::max(cross[c].first, -1.0), xb = std::min(cross[c + 1].first, double(s.width) + 1);
            // The first pixel whose centre is at or right of x: 1.5 gives 1 and 1.6 gives 2. Using
            // the same rule for both ends keeps adjoining spans from overlapping or leaving a gap.
            const int left = int(std::ceil(xa - 0.5)), right = int(std::ceil(xb - 0.5));
            fillSolid(s, left, int(y), right, int(y) + 1, raw);
        }
    }
}

// The third byte of a rop is a truth table indexed by pattern, source and destination bits. If the
// entries with source set equal those without, the source has no effect: SRCCOPY (0xCC) compares
// 0x33 with 0, PATCOPY (0xF0) compares 0x30 with 0x30.
bool usesSource(DWORD rop)
{
    const unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// The same test on the two halves of the table: PATCOPY compares 0xF with 0, while SRCCOPY
// compares 0xC with 0xC.
bool usesPattern(DWORD rop)
{
    const unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// The flag tells only whether the DC was found. Its surface may still be null, so callers check
// that separately.
std::pair<Target, bool> drawTarget(HDC hdc)
{
    Target t = target(hdc);
    if (!t.dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return {t, false};
    }
    return {t, true};
}

BOOL blit(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
          int hSrc, DWORD rop)
{
    auto [t, ok] = drawTarget(hdcDest);
    if (!ok)
        return FALSE;
    Target s;
    // The source DC is looked up only when the rop reads it, which lets pattern operations pass a
    // null hdcSrc.
    if (usesSource(rop)) {
        s = target(hdcSrc);
        if (!s.dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    if (!t.surface || (usesSource(rop) && !s.surface))
        return TRUE;
    // Stays 0 when there is no usable brush, so the operation still runs, with an all-zero
    // pattern.
    uint32_t pattern = 0;
    if (usesPattern(rop))
        brushRaw(t, pattern);
    stretchCopy(*t.surface, *t.dc, xDest, yDest, wDest, hDest, usesSource(rop) ? s.surface : nullptr, s.dc.get(),
                xSrc, ySrc, wSrc, hSrc, rop, pattern);
    return TRUE;
}

} // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto [t, ok] = drawTarget(hdc);
    if (!ok)
        return FALSE;
    if (lppt)
        *lppt = t.dc->pos;
    t.dc->pos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto [t, ok] = drawTarget(hdc);
    // Unlike in MoveToEx, where the old position is optional, a null lppt is a failure here.
    if (!ok || !lppt)
        return FALSE;
    *lppt = t.dc->pos;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto [t, ok] = drawTarget(hdc);
    if (!ok)
        return FALSE;
    // The end point is left out for a thin pen; it becomes the current position, so a following
    // LineTo paints it. The position moves even if nothing was visible.
    line(strokeOf(t), t.dc->pos.x, t.dc->pos.y, x, y);
    t.dc->pos = POINT{x, y};
    return TRUE;
}

namespace {

// Polyline, and Polygon with filled: the run of points, closed for a polygon.
BOOL drawRun(HDC hdc, const POINT* apt, int cpt, bool filled)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto [t, ok] = drawTarget(hdc);
    if (!ok)
        return FALSE;
    if (!apt || cpt < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint32_t raw;
    // The interior goes first so that the outline lands on top of it. raw is set only when
    // brushRaw returns true.
    if (filled && brushRaw(t, raw))
        fillPolygon(*t.surface, apt, cpt, t.dc->polyFillMode == WINDING, raw);
    polyline(strokeOf(t), apt, cpt, filled);
    return TRUE;
}

} // namespace

BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
    return drawRun(hdc, apt, cpt, false);
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    return drawRun(hdc, apt, cpt, true);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto [t, ok] = drawTarget(hdc);
    if (!ok)
        return FALSE;
    // Corners may come in any order; they are sorted so that right and bottom are the exclusive
    // edges below.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right == left || bottom == top || !t.surface)
        return TRUE;
    const Stroke k = strokeOf(t);
    uint32_t raw;
    if (brushRaw(t, raw)) {
        // For 0,0,10,10 with a pen, the fill covers 1 to 8 and the outline 0 and 9. Without a pen
        // the fill covers 0 to 8, so the last row and column stay unpainted.
        const int inset = k.visible ? 1 : 0;
        fillSolid(*t.surface, left + inset, top + inset, right - 1, bottom - 1, raw);
    }
    const POINT frame[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
    polyline(k, frame, 4, true);
    return TRUE;
}

namespace {

// FillRect and FrameRect: the rectangle in the brush, whole or as its one-pixel border.
int paintRect(HDC hDC, const RECT* lprc, HBRUSH hbr, bool frameOnly)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto [t, ok] = drawTarget(hDC);
    auto brush = getObject<Brush>(hbr, Kind::Brush);
    if (!ok || !lprc || !brush) {
        // Replaces the handle error drawTarget may have set, so a bad DC, rectangle or brush all
        // report the same code.
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const RECT r = *lprc;
    // Empty or inverted rectangles succeed without painting; they are not sorted as in Rectangle.
    if (!t.surface || brush->style == BS_NULL || r.right <= r.left || r.bottom <= r.top)
        return 1;
    const uint32_t raw = t.surface->rawOf(brush->color);
    Surface& s = *t.surface;
    if (!frameOnly) {
        fillSolid(s, r.left, r.top, r.right, r.bottom, raw);
        return 1;
    }
    // The four strips overlap at the corners, which is harmless because they write the same raw
    // value.
    fillSolid(s, r.left, r.top, r.right, r.top + 1, raw);
    fillSolid(s, r.left, r.bottom - 1, r.right, r.bottom, raw);
    fillSolid(s, r.left, r.top, r.left + 1, r.bottom, raw);
    fillSolid(s, r.right - 1, r.top, r.right, r.bottom, raw);
    return 1;
}

} // namespace

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    return paintRect(hDC, lprc, hbr, false);
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    return paintRect(hDC, lprc, hbr, true);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    Target t = target(hdc);
    if (!t.surface || !t.surface->contains(x, y))
        return CLR_INVALID;
    const uint32_t raw = t.surface->rawOf(color);
    t.surface->put(x, y, raw);
    // Returns the colour as the store holds it, which can differ from the one asked for when the
    // format has fewer bits.
    return t.surface->colorOf(raw);
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    Target t = target(hdc);
    if (!t.surface || !t.surface->contains(x, y))
        return CLR_INVALID;
    // Keeping only the three colour bytes means a real pixel can never be mistaken for
    // CLR_INVALID.
    return t.surface->colorOf(t.surface->get(x, y)) & 0xFFFFFF;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    // There is no source DC to read from, so an operation that needs one is refused before the DC
    // is even looked up.
    if (usesSource(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return blit(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    // Passing the same extents for both sides makes the scaling in stretchCopy one to one.
    return blit(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    return blit(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}
