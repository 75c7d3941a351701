// JPEG reader over libjpeg-turbo.
#include "rkReaders.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace rasterkit {

namespace {

struct Failure {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void fail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->jump, 1);
}

// Warnings that leave every pixel as written: stray bytes between marker segments, a later JFIF
// version, an unknown Adobe transform, an odd ICC profile or progression, bytes after the picture.
// Many writers leave such files, and viewers show them.
bool harmless(int code)
{
    switch (code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_TOO_MUCH_DATA:
        return true;
    default:
        return false;
    }
}

// Other warnings mean damaged data (a cut-off file, a corrupt stream): the read fails rather than
// showing grey where the picture ends.
void message(j_common_ptr cinfo, int level)
{
    if (level < 0 && !harmless(cinfo->err->msg_code))
        fail(cinfo);
}

void silent(j_common_ptr) {}

struct State {
    const uint8_t* data;
    size_t size;
    const Limits* limits;
    const Allocate* allocate;
    jpeg_decompress_struct cinfo;
    Failure err;
};

// Holds no object with a destructor: libjpeg leaves it by longjmp on any error.
bool run(State& st)
{
    jpeg_decompress_struct& c = st.cinfo;
    if (setjmp(st.err.jump))
        return false;
    c.mem->max_memory_to_use = long(st.limits->maxBytes);
    jpeg_mem_src(&c, st.data, static_cast<unsigned long>(st.size));
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!sizeAllowed(c.image_width, c.image_height, *st.limits))
        return false;
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    if (c.output_components != 4)
        return false;
    const int width = int(c.output_width), height = int(c.output_height);
    uint8_t* pixels = (*st.allocate)(width, height);
    if (!pixels)
        return false;
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = pixels + size_t(height - 1 - int(c.output_scanline)) * size_t(width) * 4;
        if (jpeg_read_scanlines(&c, &row, 1) != 1)
            return false;
        if (cmyk) {
            // Adobe writes CMYK inverted, which is how nearly every CMYK JPEG comes.
            const bool inverted = c.saw_Adobe_marker;
            for (int x = 0; x < width; ++x) {
                uint8_t* px = row + 4 * x;
                int cc = px[0], m = px[1], y = px[2], k = px[3];
                if (!inverted) {
                    cc = 255 - cc;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                px[0] = uint8_t(y * k / 255);
                px[1] = uint8_t(m * k / 255);
                px[2] = uint8_t(cc * k / 255);
                px[3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&c);
    return true;
}

} // namespace

bool decodeJpeg(const uint8_t* data, size_t size, const Limits& limits, const Allocate& allocate)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    State st{data, size, &limits, &allocate, {}, {}};
    st.cinfo.err = jpeg_std_error(&st.err.mgr);
    st.err.mgr.error_exit = fail;
    st.err.mgr.emit_message = message;
    st.err.mgr.output_message = silent;
    if (setjmp(st.err.jump))
        return false;   // creating the decompressor failed
    jpeg_create_decompress(&st.cinfo);
    const bool ok = run(st);
    jpeg_destroy_decompress(&st.cinfo);
    return ok;
}

} // namespace rasterkit
