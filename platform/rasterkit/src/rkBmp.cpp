// BMP reader: Windows and OS/2 headers, 1 to 32 bits, uncompressed, RLE4, RLE8 and bit fields.
#include "rkReaders.h"

#include <cstring>
#include <vector>

namespace rasterkit {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

// Run-length data may leave pixels out (end of line, delta, end of picture), so a few bytes could
// declare a picture of any size and have it allocated and filled. A run of 255 pixels takes two
// bytes, and writers put every pixel into a run (about 128 pixels a byte at most); pictures
// declaring more than this many pixels a byte of their data are refused before anything is
// allocated, so that the work follows the size of the data.
constexpr unsigned long long kMaxRlePixelsPerByte = 1024;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct Mask {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // False for a mask whose bits are not one run.
    bool set(uint32_t m)
    {
        mask = m;
        shift = bits = 0;
        if (!m)
            return true;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
        return m == 0;
    }
    int value(uint32_t px, int none) const
    {
        if (!mask)
            return none;
        const uint32_t v = (px & mask) >> shift;
        if (bits >= 8)
            return int(v >> (bits - 8));
        return int((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
    }
};

struct Picture {
    int width;
    int height;
    uint8_t* pixels;
    // y counts from the top of the image.
    uint8_t* at(int x, int y) const { return pixels + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4; }
};

void putColor(const Picture& p, int x, int y, const uint8_t* bgr, int alpha = 255)
{
    uint8_t* d = p.at(x, y);
    d[0] = bgr[0];
    d[1] = bgr[1];
    d[2] = bgr[2];
    d[3] = uint8_t(alpha);
}

// Run-length data; pixels it skips keep the first colour of the table. Any code that would leave
// the picture or the data fails the read.
bool decodeRle(const uint8_t* data, size_t size, bool four, const std::vector<uint8_t>& palette, const Picture& p)
{
    auto colour = [&](unsigned index) {
        static const uint8_t black[4] = {0, 0, 0, 0};
        return index * 4 + 3 < palette.size() ? &palette[index * 4] : black;
    };
    size_t i = 0;
    int x = 0, row = 0;   // row counts from the bottom
    auto put = [&](unsigned index) {
        if (x >= p.width || row >= p.height)
            return false;
        putColor(p, x, p.height - 1 - row, colour(index));
        ++x;
        return true;
    };
    while (true) {
        if (i + 2 > size)
            return false;
        const unsigned count = data[i], code = data[i + 1];
        i += 2;
        if (count > 0) {
            for (unsigned k = 0; k < count; ++k) {
                const unsigned index = four ? ((k & 1) ? code & 0x0F : code >> 4) : code;
                if (!put(index))
                    return false;
            }
            continue;
        }
        switch (code) {
        case 0:   // end of line
            x = 0;
            if (++row > p.height)
                return false;
            break;
        case 1:   // end of bitmap
            return true;
        case 2:   // delta
            if (i + 2 > size)
                return false;
            x += data[i];
            row += data[i + 1];
            i += 2;
            if (x > p.width || row >= p.height)
                return false;
            break;
        default: {   // absolute run, padded to a word
            const size_t bytes = four ? (code + 1) / 2 : code;
            if (i + bytes > size)
                return false;
            for (unsigned k = 0; k < code; ++k) {
                const unsigned index = four ? ((k & 1) ? data[i + k / 2] & 0x0F : data[i + k / 2] >> 4) : data[i + k];
                if (!put(index))
                    return false;
            }
            i += bytes + (bytes & 1);
            break;
        }
        }
    }
}

} // namespace

bool decodeBmp(const uint8_t* data, size_t size, const Limits& limits, const Allocate& allocate)
{
    if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t offBits = u32(data + 10);
    const uint8_t* h = data + 14;
    const uint32_t headerSize = u32(h);
    if (headerSize < 12 || headerSize > size - 14)
        return false;
    long long width, height;
    unsigned bpp, compression = kRgb;
    uint32_t colorsUsed = 0;
    Mask masks[4];
    bool haveMasks = false;
    int paletteEntry = 4;
    if (headerSize == 12) {   // OS/2 core header
        width = u16(h + 4);
        height = int16_t(u16(h + 6));
        if (u16(h + 8) != 1)
            return false;
        bpp = u16(h + 10);
        paletteEntry = 3;
    } else {
        if (headerSize < 40)
            return false;
        width = int32_t(u32(h + 4));
        height = int32_t(u32(h + 8));
        if (u16(h + 12) != 1)
            return false;
        bpp = u16(h + 14);
        compression = u32(h + 16);
        colorsUsed = u32(h + 32);
        if (headerSize == 64 && compression != kRgb && compression != kRle8 && compression != kRle4)
            return false;   // OS/2 2.x numbers its other compressions differently
        if (compression == kBitfields || compression == kAlphaBitfields) {
            if (bpp != 16 && bpp != 32)
                return false;
            const unsigned count = compression == kAlphaBitfields ? 4 : 3;
            // Masks sit inside a longer header, or just after a plain one.
            const uint8_t* m = h + 40;
            if (headerSize < 40 + 4 * count && size_t(14 + 40 + 4 * count) > size)
                return false;
            for (unsigned k = 0; k < count; ++k)
                if (!masks[k].set(u32(m + 4 * k)))
                    return false;
            if (headerSize >= 56 && count == 3 && !masks[3].set(u32(h + 52)))
                return false;
            haveMasks = true;
        } else if (compression == kRgb && bpp == 32 && headerSize >= 56) {
            // A version 4 or 5 header may name an alpha mask for plain 32-bit pixels.
            if (!masks[3].set(u32(h + 52)))
                return false;
        }
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || !sizeAllowed(width, height, limits))
        return false;
    switch (bpp) {
    case 1: case 4: case 8:
        if (compression != kRgb && !(compression == kRle8 && bpp == 8) && !(compression == kRle4 && bpp == 4))
            return false;
        break;
    case 16: case 24: case 32:
        if (compression != kRgb && !haveMasks)
            return false;
        if (bpp == 24 && compression != kRgb)
            return false;
        break;
    default:
        return false;
    }
    if (topDown && compression != kRgb && !haveMasks)
        return false;   // run-length data is always bottom-up
    // Colour table, between the header and the pixels.
    std::vector<uint8_t> palette;   // B, G, R, 0 per entry
    if (bpp <= 8) {
        const uint32_t full = 1u << bpp;
        uint32_t n = colorsUsed && colorsUsed < full ? colorsUsed : full;
        const size_t tableAt = 14 + size_t(headerSize) + (compression == kBitfields ? 12 : 0);
        const size_t tableEnd = offBits > tableAt && offBits < size ? offBits : size;
        const size_t available = tableAt < tableEnd ? (tableEnd - tableAt) / size_t(paletteEntry) : 0;
        if (available < n)
            n = uint32_t(available);
        if (n == 0)
            return false;
        palette.assign(size_t(n) * 4, 0);
        for (uint32_t k = 0; k < n; ++k)
            std::memcpy(&palette[k * 4], data + tableAt + size_t(k) * paletteEntry, 3);
    }
    if (offBits >= size)
        return false;
    const uint8_t* bits = data + offBits;
    const size_t bitsSize = size - offBits;
    const size_t stride = (size_t(width) * bpp + 31) / 32 * 4;
    const bool rle = compression == kRle8 || compression == kRle4;
    if (!rle && stride > bitsSize / size_t(height))
        return false;   // fewer pixel bytes than the header promises
    if (rle && (unsigned long long)width * (unsigned long long)height > bitsSize * kMaxRlePixelsPerByte)
        return false;   // far too few bytes to cover the picture
    uint8_t* pixels = allocate(int(width), int(height));
    if (!pixels)
        return false;
    const Picture p{int(width), int(height), pixels};
    if (rle) {
        for (size_t k = 0; k < size_t(width) * size_t(height); ++k)
            std::memcpy(pixels + k * 4, palette.data(), 3), pixels[k * 4 + 3] = 255;
        return decodeRle(bits, bitsSize, compression == kRle4, palette, p);
    }
    Mask def[4];
    if (!haveMasks) {
        if (bpp == 16) {
            def[0].set(0x7C00);
            def[1].set(0x03E0);
            def[2].set(0x001F);
        } else {
            def[0].set(0xFF0000);
            def[1].set(0x00FF00);
            def[2].set(0x0000FF);
        }
        def[3] = masks[3];
    }
    const Mask* m = haveMasks ? masks : def;
    static const uint8_t black[4] = {0, 0, 0, 0};
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = bits + stride * size_t(topDown ? y : p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            switch (bpp) {
            case 1: case 4: case 8: {
                const unsigned per = 8 / bpp;
                const unsigned shift = 8 - bpp - (x % per) * bpp;
                const unsigned index = (row[x / per] >> shift) & ((1u << bpp) - 1);
                putColor(p, x, y, size_t(index) * 4 < palette.size() ? &palette[index * 4] : black);
                break;
            }
            case 24:
                putColor(p, x, y, row + 3 * x);
                break;
            default: {
                const uint32_t px = bpp == 16 ? u16(row + 2 * x) : u32(row + 4 * x);
                uint8_t* d = p.at(x, y);
                d[0] = uint8_t(m[2].value(px, 0));
                d[1] = uint8_t(m[1].value(px, 0));
                d[2] = uint8_t(m[0].value(px, 0));
                d[3] = uint8_t(m[3].value(px, 255));
                break;
            }
            }
        }
    }
    return true;
}

} // namespace rasterkit
