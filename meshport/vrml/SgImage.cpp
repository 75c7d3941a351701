/*
 * Owns a block of pixel bytes and moves it between callers, token text and output text. Set and
 * the token constructor both pass the size through SaneByteSize before allocating, and they store
 * the pointer and dimensions together only once the copy or decoding is done, so a failure never
 * leaves dimensions that disagree with the block. An empty image is a null block with all three
 * dimensions 0, and ByteSize, Write and SwapRedBlue test for that null.
 */
#include "SgImage.h"
#include "SgObject.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "SgClassInfo.h"
#include "SgStream.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgImage::SgImage()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgImage", SgObject::ObjectClassInfo());
}

SgImage::SgImage(int width, int height, int components, const unsigned char* bytes) : SgImage()
{
    Set(width, height, components, bytes);
}

SgImage::SgImage(const SgImage& other) : SgImage()
{
    Set(other.width_, other.height_, other.components_, other.pixels_);
}

SgImage& SgImage::operator=(const SgImage& other)
{
    if (this != &other)
        Set(other.width_, other.height_, other.components_, other.pixels_);
    return *this;
}

SgImage::~SgImage()
{
    delete[] pixels_;
}

SgClassInfo* SgImage::ClassInfo() const
{
    return g_info;
}

std::size_t SgImage::SaneByteSize(long long width, long long height, long long components)
{
    if (width <= 0 || height <= 0 || components <= 0)
        return 0;
    // Each factor below 2^31, so the checks below cannot overflow 64 bits.
    if (width > 0x7fffffffLL || height > 0x7fffffffLL || components > 0x7fffffffLL)
        return 0;
    // The pixel count is tested before components are multiplied in: it is then at most 2^28, so
    // the second product stays below 2^59. A 16384 x 16384 image with 1 component is exactly 2^28
    // bytes and passes; with 3 it gives 0.
    unsigned long long pixels = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    if (pixels > kMaxBytes)
        return 0;
    unsigned long long bytes = pixels * static_cast<unsigned long long>(components);
    if (bytes > kMaxBytes)
        return 0;
    return static_cast<std::size_t>(bytes);
}

std::size_t SgImage::ByteSize() const
{
    return pixels_ ? SaneByteSize(width_, height_, components_) : 0;
}

void SgImage::Clear()
{
    delete[] pixels_;
    pixels_ = nullptr;
    width_ = height_ = components_ = 0;
}

int SgImage::Set(int width, int height, int components, const unsigned char* bytes)
{
    // Any zero dimension means the empty image and counts as success, even when bytes is null.
    if (width == 0 || height == 0 || components == 0) {
        Clear();
        return 0;
    }
    std::size_t n = SaneByteSize(width, height, components);
    if (n == 0 || !bytes)
        return 1;
    // The new block is filled before the old one goes, so a failure keeps the old image and bytes
    // may point into this image's own pixels.
    unsigned char* copy = new (SgNoThrow) unsigned char[n];
    if (!copy)
        return 1;
    std::memcpy(copy, bytes, n);
    delete[] pixels_;
    pixels_ = copy;
    width_ = width;
    height_ = height;
    components_ = components;
    return 0;
}

void SgImage::Get(int* width, int* height, int* components, unsigned char** bytes) const
{
    if (width)
        *width = width_;
    if (height)
        *height = height_;
    if (components)
        *components = components_;
    // The caller gets the image's own block, which the next successful Set or the destructor
    // frees.
    if (bytes)
        *bytes = pixels_;
}

SgImage::SgImage(SgCursor cursor) : SgImage()
{
    if (!cursor || !*cursor) {
        std::fprintf(stderr, "SgImage::SgImage()\n");
        std::fprintf(stderr, "  No statement.\n");
        return;
    }
    SgToken* first = *cursor;
    SgToken* header[3] = {nullptr, nullptr, nullptr};
    SgToken* t = first;
    // Commas before each header number are skipped; if the tokens run out, the cursor has not been
    // moved.
    for (int i = 0; i < 3; ++i) {
        while (t && SgIsComma(t))
            t = t->next;
        if (!t) {
            std::fprintf(stderr, "SgImage::SgImate()\n");
            std::fprintf(stderr, "  Error near line %d\n", first->line);
            return;
        }
        header[i] = t;
        t = t->next;
    }
    long long w = SgTextToInt(header[0]->text);
    long long h = SgTextToInt(header[1]->text);
    long long c = SgTextToInt(header[2]->text);
    if (w == 0 || h == 0 || c == 0) {
        // "0 0 0" is the empty image; its header is taken so that the next value or member follows.
        *cursor = t;
        return;
    }
    // The unsigned cast makes a negative count large, so -1 becomes 4294967295 and is replaced by
    // 4 as well.
    if (static_cast<unsigned long long>(static_cast<std::uint32_t>(c)) > 4u) {
        std::fprintf(stderr, "SgImage::SgImage()\n");
        std::fprintf(stderr, "  Illegal Unit Length %d. Assuming 4 bytes unit.\n", static_cast<int>(c));
        c = 4;
    }
    *cursor = t;   // header consumed

    // Pixel count from the file is checked against the tokens that remain before anything is allocated.
    bool dimsOk = w > 0 && h > 0 && w <= 0x7fffffffLL && h <= 0x7fffffffLL;
    unsigned long long need = dimsOk ? static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) : 0;
    unsigned long long have = 0;
    // Counting stops at need, so a large header costs at most one walk over the remaining tokens.
    for (SgToken* p = *cursor; p && have < need; p = p->next)
        if (!SgIsComma(p))
            ++have;
    std::size_t bytes = SaneByteSize(w, h, c);
    if (!dimsOk || have < need || bytes == 0) {
        // Drop what was there of the pixels.
        for (unsigned long long i = 0; i < have; ++i)
            SgTakeNumber(cursor);
        std::fprintf(stderr, "SgImage::SgImate()\n");
        std::fprintf(stderr, "  Error near line %d\n", first->line);
        return;
    }
    unsigned char* px = new (SgNoThrow) unsigned char[bytes];
    if (!px) {
        // The pixels are still consumed, so the cursor ends where it would after a successful
        // read.
        for (unsigned long long i = 0; i < need; ++i)
            SgTakeNumber(cursor);
        return;
    }
    unsigned char* out = px;
    for (unsigned long long i = 0; i < need; ++i) {
        std::uint32_t v = SgTextToPixel(SgTakeNumber(cursor));
        // The highest byte goes out first: with c = 3, 0xFF8000 becomes FF, 80, 00.
        for (long long k = c - 1; k >= 0; --k)
            *out++ = static_cast<unsigned char>(k < 4 ? (v >> (8 * k)) & 0xffu : 0u);
    }
    pixels_ = px;
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    components_ = static_cast<int>(c);
}

int SgImage::Write(SgOutStream* stream, int)
{
    Printf(stream, "%d %d %d \n", width_, height_, components_);
    if (!pixels_)
        return 0;
    std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    const unsigned char* p = pixels_;
    const char* format = components_ == 1 ? "0x%02X" : components_ == 2 ? "0x%04X" : components_ == 3 ? "0x%06X" : "0x%08X";
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t v = 0;
        // Reverses the constructor's split: FF, 80, 00 folds back to 0xFF8000. Bytes past the
        // fourth are stepped over but not written.
        for (int k = 0; k < components_; ++k, ++p)
            if (k < 4)
                v = (v << 8) | *p;
        Printf(stream, format, static_cast<unsigned>(v));
        Printf(stream, (i % 8 == 7) ? "\n" : " ");
    }
    return 0;
}

void SgImage::SwapRedBlue()
{
    if (!pixels_ || (components_ != 3 && components_ != 4))
        return;
    SwapRedBlue(pixels_);
}

// out needs room for ByteSize() bytes. It may be the image's own block, which is then changed in
// place; memcpy is skipped there because its ranges must not overlap. Images without 3 or 4
// components are copied unswapped.
void SgImage::SwapRedBlue(unsigned char* out) const
{
    if (!pixels_ || !out)
        return;
    std::size_t n = ByteSize();
    if (out != pixels_)
        std::memcpy(out, pixels_, n);
    if (components_ != 3 && components_ != 4)
        return;
    for (std::size_t i = 0; i + 2 < n; i += static_cast<std::size_t>(components_)) {
        unsigned char t = out[i];
        out[i] = out[i + 2];
        out[i + 2] = t;
    }
}
