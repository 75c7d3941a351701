// PNG reader over libpng.
#include "rkReaders.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace rasterkit {

namespace {

// Deflate expands at most about 1032 to 1: a picture larger than that many times the file cannot
// be in it.
constexpr unsigned long long kMaxInflate = 1032;
constexpr png_alloc_size_t kMaxSideChunk = 1 << 20;

// Every chunk must fit in the bytes present, up to IEND: libpng allocates (and clears) what a
// chunk's length field claims before it finds the bytes missing.
bool chunksFit(const uint8_t* data, size_t size)
{
    size_t pos = 8;
    while (size - pos >= 12) {
        const uint32_t length = uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 |
                                uint32_t(data[pos + 2]) << 8 | uint32_t(data[pos + 3]);
        if (length > size - pos - 12)
            return false;
        const bool end = std::memcmp(data + pos + 4, "IEND", 4) == 0;
        pos += 12 + size_t(length);
        if (end)
            return true;
    }
    return false;
}

struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void readBytes(png_structp png, png_bytep out, png_size_t n)
{
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    if (n > s->size - s->pos)
        png_error(png, "cut off");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}

void quietWarning(png_structp, png_const_charp) {}

[[noreturn]] void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct State {
    Source source;
    const Limits* limits;
    const Allocate* allocate;
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Holds no object with a destructor: libpng leaves it by longjmp on any error.
bool run(State& st)
{
    if (setjmp(png_jmpbuf(st.png)))
        return false;
    png_set_read_fn(st.png, &st.source, readBytes);
    png_set_user_limits(st.png, png_uint_32(st.limits->maxSide), png_uint_32(st.limits->maxSide));
    // Side chunks (text, colour profiles) are not used; a length field must not make libpng
    // allocate what it claims before the bytes are found missing.
    png_set_chunk_malloc_max(st.png, kMaxSideChunk);
    png_set_chunk_cache_max(st.png, 128);
    png_read_info(st.png, st.info);
    const png_uint_32 width = png_get_image_width(st.png, st.info);
    const png_uint_32 height = png_get_image_height(st.png, st.info);
    if (!sizeAllowed(width, height, *st.limits))
        return false;
    // At least one bit a pixel and a filter byte a row before compression.
    const unsigned long long raw = (unsigned long long)height * (1 + (width + 7ULL) / 8);
    if (raw / kMaxInflate > st.source.size)
        return false;
    const int colorType = png_get_color_type(st.png, st.info);
    png_set_expand(st.png);
    png_set_strip_16(st.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(st.png);
    png_set_bgr(st.png);
    png_set_filler(st.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(st.png);
    png_read_update_info(st.png, st.info);
    if (png_get_rowbytes(st.png, st.info) != size_t(width) * 4)
        return false;
    uint8_t* pixels = (*st.allocate)(int(width), int(height));
    if (!pixels)
        return false;
    for (png_uint_32 y = 0; y < height; ++y)
        st.rows[y] = pixels + size_t(height - 1 - y) * size_t(width) * 4;
    png_read_image(st.png, st.rows.data());
    png_read_end(st.png, nullptr);
    return true;
}

} // namespace

bool decodePng(const uint8_t* data, size_t size, const Limits& limits, const Allocate& allocate)
{
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0 || !chunksFit(data, size))
        return false;
    State st{{data, size, 0}, &limits, &allocate, {}, nullptr, nullptr};
    try {
        st.rows.resize(size_t(limits.maxSide));
    } catch (const std::bad_alloc&) {
        return false;
    }
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!st.png)
        return false;
    st.info = png_create_info_struct(st.png);
    bool ok = st.info && run(st);
    png_destroy_read_struct(&st.png, st.info ? &st.info : nullptr, nullptr);
    return ok;
}

} // namespace rasterkit
