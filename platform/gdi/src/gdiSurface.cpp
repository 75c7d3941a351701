// Pixel stores: raw pixel access, colour mapping and raster operations.
#include "gdiInternal.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kaxgdi {

namespace {

// No single bitmap may take more than this; larger requests fail like an allocation failure.
constexpr size_t kMaxSurfaceBytes = size_t(1) << 31;

// Position of the lowest set bit: 0x7C00 gives 10. The test for zero ends the loop for an empty
// mask, which gives 0.
int maskShift(DWORD m)
{
    int s = 0;
    while (m && !(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}

// Length of the run of ones that starts at the lowest set bit: 0x03E0 gives 5, an empty mask 0.
int maskBits(DWORD m)
{
    m >>= maskShift(m);
    int n = 0;
    while (m & 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

// A channel of a bit-field pixel, widened to 8 bits.
int channel(uint32_t raw, DWORD mask)
{
    const int bits = maskBits(mask);
    if (bits == 0)
        return 0;
    uint32_t v = (raw & mask) >> maskShift(mask);
    // Channels wider than 8 bits keep their top 8.
    if (bits >= 8)
        return static_cast<int>(v >> (bits - 8));
    // Scales with rounding so that full intensity stays full. For 5 bits, 31 becomes 255 and 16
    // becomes (16 * 255 + 15) / 31 = 132.
    return static_cast<int>((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

// The reverse of channel(), cutting off low bits instead of rounding. With mask 0x7C00, 132
// becomes 132 >> 3 = 16 and is shifted left by 10.
uint32_t toChannel(int value, DWORD mask)
{
    const int bits = maskBits(mask);
    if (bits == 0)
        return 0;
    uint32_t v = bits >= 8 ? uint32_t(value) << (bits - 8) : uint32_t(value) >> (8 - bits);
    return (v << maskShift(mask)) & mask;
}

DWORD defaultMask(int bpp, int i)
{
    static const DWORD m16[3] = {0x7C00, 0x03E0, 0x001F};
    static const DWORD m32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    return bpp == 16 ? m16[i] : m32[i];
}

} // namespace

// The store may point at memory it does not own. Owned memory must come from calloc or malloc to
// match this free.
Surface::~Surface()
{
    if (ownsBits)
        std::free(bits);
}

// Rounds a row up to whole units of align bytes. Three pixels of 24 bits are 72 bits, which align
// 4 pads to 96 bits or 12 bytes. The 64-bit product cannot overflow for int arguments.
size_t rowBytes(int width, int bpp, int align)
{
    if (width < 0 || bpp <= 0 || align <= 0)
        return 0;
    const uint64_t bitsPerRow = uint64_t(width) * uint64_t(bpp);
    const uint64_t alignBits = uint64_t(align) * 8;
    const uint64_t padded = (bitsPerRow + alignBits - 1) / alignBits * alignBits;
    // The stride is stored as an int, so a longer row is refused.
    if (padded / 8 > INT_MAX)
        return 0;
    return static_cast<size_t>(padded / 8);
}

// Sets size and layout only. The palette, masks, header and dib flag keep their defaults until the
// caller fills them in.
std::unique_ptr<Surface> makeSurface(int width, int height, int bpp, bool topDown, int rowAlign)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const size_t stride = rowBytes(width, bpp, rowAlign);
    // Dividing the limit avoids the overflow that stride * height could cause.
    if (stride == 0 || stride > kMaxSurfaceBytes / size_t(height))
        return nullptr;
    auto s = std::unique_ptr<Surface>(new (std::nothrow) Surface);
    if (!s)
        return nullptr;
    s->bits = static_cast<uint8_t*>(std::calloc(size_t(height), stride));
    if (!s->bits)
        return nullptr;
    // Set only after the allocation has succeeded, so the early returns above leave the destructor
    // nothing to free.
    s->ownsBits = true;
    s->width = width;
    s->height = height;
    s->bpp = bpp;
    s->stride = static_cast<int>(stride);
    s->topDown = topDown;
    return s;
}

// Does no bounds check; the caller must keep x and y inside contains().
uint32_t Surface::get(int x, int y) const
{
    const uint8_t* r = row(y);
    switch (bpp) {
    case 1:
        // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1, shifted right by 5.
        return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        // Even columns sit in the high half of the byte.
        return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    case 8:
        return r[x];
    case 16:
        return uint32_t(r[2 * x]) | uint32_t(r[2 * x + 1]) << 8;
    case 24:
        return uint32_t(r[3 * x]) | uint32_t(r[3 * x + 1]) << 8 | uint32_t(r[3 * x + 2]) << 16;
    default: {
        uint32_t v;
        // Copying by bytes works at any alignment of the row.
        std::memcpy(&v, r + 4 * x, 4);
        return v;
    }
    }
}

// Bounds are the caller's duty, as in get(). Bits of raw beyond the pixel size are dropped, so a
// result such as ~s from rop3 can be stored unmasked. For 1 and 4 bits the neighbours in the same
// byte are preserved.
void Surface::put(int x, int y, uint32_t raw)
{
    uint8_t* r = row(y);
    switch (bpp) {
    case 1: {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        if (raw & 1)
            r[x >> 3] |= bit;
        else
            r[x >> 3] &= uint8_t(~bit);
        break;
    }
    case 4:
        if (x & 1)
            r[x >> 1] = uint8_t((r[x >> 1] & 0xF0) | (raw & 0x0F));
        else
            r[x >> 1] = uint8_t((r[x >> 1] & 0x0F) | ((raw & 0x0F) << 4));
        break;
    case 8:
        r[x] = uint8_t(raw);
        break;
    case 16:
        r[2 * x] = uint8_t(raw);
        r[2 * x + 1] = uint8_t(raw >> 8);
        break;
    case 24:
        r[3 * x] = uint8_t(raw);
        r[3 * x + 1] = uint8_t(raw >> 8);
        r[3 * x + 2] = uint8_t(raw >> 16);
        break;
    default:
        std::memcpy(r + 4 * x, &raw, 4);
        break;
    }
}

COLORREF Surface::colorOf(uint32_t raw) const
{
    // Must come before the palette branch, because a monochrome device bitmap does not use a
    // colour table.
    if (monoDevice())
        return (raw & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    if (bpp <= 8) {
        // An index past the end of the colour table reads as black.
        if (raw < palette.size())
            return RGB(palette[raw].rgbRed, palette[raw].rgbGreen, palette[raw].rgbBlue);
        return RGB(0, 0, 0);
    }
    // The red mask decides for all three: if it is zero, the default layout is used throughout.
    const DWORD rm = masks[0] ? masks[0] : defaultMask(bpp, 0);
    const DWORD gm = masks[0] ? masks[1] : defaultMask(bpp, 1);
    const DWORD bm = masks[0] ? masks[2] : defaultMask(bpp, 2);
    if (bpp == 24)
        return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
    return RGB(channel(raw, rm), channel(raw, gm), channel(raw, bm));
}

uint32_t Surface::rawOf(COLORREF color) const
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    // The channel sum runs to 765, so the cut lies at half: grey 128 sums to 384 and gives 1, grey
    // 127 to 381 and gives 0.
    if (monoDevice())
        return (r + g + b) >= 383 ? 1 : 0;
    if (bpp <= 8) {
        uint32_t best = 0;
        long bestDist = LONG_MAX;
        for (size_t i = 0; i < palette.size(); ++i) {
            const long dr = palette[i].rgbRed - r, dg = palette[i].rgbGreen - g, db = palette[i].rgbBlue - b;
            const long d = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index among equally near entries. An empty
            // palette gives index 0.
            if (d < bestDist) {
                bestDist = d;
                best = static_cast<uint32_t>(i);
            }
        }
        return best;
    }
    if (bpp == 24)
        return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    const DWORD rm = masks[0] ? masks[0] : defaultMask(bpp, 0);
    const DWORD gm = masks[0] ? masks[1] : defaultMask(bpp, 1);
    const DWORD bm = masks[0] ? masks[2] : defaultMask(bpp, 2);
    // Bits outside the masks come out as zero, so with the default 32-bit layout the top byte is
    // lost.
    return toChannel(r, rm) | toChannel(g, gm) | toChannel(b, bm);
}

uint32_t rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d)
{
    // The operation code is in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC. The cases below are
    // shortcuts for results the loop would also reach.
    const unsigned code = (rop >> 16) & 0xFF;
    switch (code) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x33: return ~s;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    default: break;
    }
    // Bit i of the code is the result for pattern, source and destination bits (i>>2, i>>1, i) & 1.
    uint32_t out = 0;
    // Each set bit adds one combination of inputs, worked on all 32 bits at once. Code 0x88 has
    // bits 3 and 7 set: (~p & s & d) | (p & s & d), which is s & d.
    for (unsigned i = 0; i < 8; ++i) {
        if (!((code >> i) & 1))
            continue;
        out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return out;
}

uint32_t convertPixel(const Surface& src, const DC& srcDC, uint32_t raw, const Surface& dst, const DC& dstDC)
{
    if (src.monoDevice()) {
        if (dst.monoDevice())
            return raw;
        // Expanding monochrome uses the destination context's colours: 1 takes the background
        // colour and 0 the text colour.
        return dst.rawOf((raw & 1) ? dstDC.bkColor : dstDC.textColor);
    }
    if (dst.monoDevice())
        return (src.colorOf(raw) & 0xFFFFFF) == (srcDC.bkColor & 0xFFFFFF) ? 1 : 0;
    if (src.bpp == dst.bpp) {
        // With equal layouts the raw value passes through, which keeps the alpha byte that a trip
        // through COLORREF would lose.
        if (src.bpp > 8 && std::memcmp(src.masks, dst.masks, sizeof src.masks) == 0)
            return raw;
        // Equal colour tables keep the index itself. A nearest-colour search could move it to an
        // earlier duplicate entry.
        if (src.bpp <= 8 && src.palette.size() == dst.palette.size() &&
            std::memcmp(src.palette.data(), dst.palette.data(), src.palette.size() * sizeof(RGBQUAD)) == 0)
            return raw;
    }
    return dst.rawOf(src.colorOf(raw));
}

} // namespace kaxgdi
