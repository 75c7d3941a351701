/*
 * Loads texture pictures and makes converted copies of 24-bit and 32-bit bitmaps, for example with
 * the outer colour bytes exchanged or with alpha taken from another picture. The simple
 * conversions pass a per-pixel function to Convert, which checks the source, allocates the result
 * and has EachPixel walk both images. Loading and merging alpha also resize through CopyStretch.
 * Failure gives a null pointer, and a returned image belongs to the caller.
 */
#include "TextureImages.h"

#include <cstring>
#include <memory>
#include <new>

#include "kaxPrivateBitmap.h"
#include "kaxRasterImage.h"
#include "kaxTextureData.h"
#include "kaxTextureLoad.h"

namespace {

// Everything this section makes has rows aligned to 2 bytes, as the texture manager's data does.
constexpr int kAlignment = 2;

// The pixel loops do no bounds checks and rely on this test. DataX is the row length in bytes,
// padding included, so a 24-bit picture 5 pixels wide needs at least 15.
bool Usable(kaxPrivateBitmap const *b)
{
    return b && (b->Depth() == 24 || b->Depth() == 32) && b->X() > 0 && b->Y() > 0 && b->Data() &&
           b->DataX() >= b->X() * (b->Depth() / 8) && b->DataLength() >= b->DataX() * b->Y();
}

// Allocates `out` to w x h at depth d; false when the buffer could not be had.
bool Make(kaxPrivateBitmap &out, int w, int h, int d)
{
    try {
        out.Allocate(w, h, d);
    } catch (std::bad_alloc const &) {
        return false;
    }
    return out.Data() && out.DataLength() >= out.DataX() * h;
}

// Runs `pixel(source pixel, destination pixel)` over every pixel of two images of one size.
template <class F> void EachPixel(kaxPrivateBitmap const &src, kaxPrivateBitmap &dst, F pixel)
{
    // Each image steps by its own row length, so depth and padding may differ, but dst must be at
    // least as large as src. CombineAlpha relies on the row-by-row order.
    int const sb = src.Depth() / 8, db = dst.Depth() / 8;
    for (int y = 0; y < src.Y(); ++y) {
        unsigned char const *s = src.Data() + static_cast<std::size_t>(y) * src.DataX();
        unsigned char *d = dst.Data() + static_cast<std::size_t>(y) * dst.DataX();
        for (int x = 0; x < src.X(); ++x, s += sb, d += db)
            pixel(s, d);
    }
}

// A depth of 0 keeps the source's own. Callers build the pixel function before the source is
// checked here, so they must allow for a null bitmap themselves.
template <class T, class F> T *Convert(kaxPrivateBitmap const *bitmap, int depth, F pixel)
{
    if (!Usable(bitmap))
        return nullptr;
    std::unique_ptr<T> out(new (std::nothrow) T(kAlignment));
    if (!out || !Make(*out, bitmap->X(), bitmap->Y(), depth == 0 ? bitmap->Depth() : depth))
        return nullptr;
    EachPixel(*bitmap, *out, pixel);
    return out.release();
}

// Exchanging bytes 0 and 2 undoes itself when repeated, so one routine converts between RGB and
// BGR both ways.
template <class T> T *Swapped(kaxPrivateBitmap const *bitmap)
{
    int const bytes = bitmap ? bitmap->Depth() / 8 : 0;
    return Convert<T>(bitmap, 0, [bytes](unsigned char const *s, unsigned char *d) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        if (bytes == 4)
            d[3] = s[3];
    });
}

} // namespace

unsigned NextPowerOfTwo(unsigned n)
{
    return CulcTextureSize(n);
}

kaxTextureData *LoadTextureImage(StrPtr const &path, StrPtr &format)
{
    // Cleared first and filled only on success, so a failed load leaves it empty.
    format = "";
    kaxRasterImage image;
    StrPtr name;
    if (!kaxLoadRasterImage(path, image, &name))
        return nullptr;
    unsigned const bytes = image.bitsPerPixel / 8;
    if (bytes != 3 && bytes != 4)
        return nullptr;
    unsigned const w = NextPowerOfTwo(image.width), h = NextPowerOfTwo(image.height);
    if (w == 0 || h == 0)
        return nullptr;
    unsigned char *pixels = nullptr;
    // The library's rows are padded to 4 bytes; ours to the texture's own alignment.
    if (!CopyStretch(image.bits.data(), pixels, image.width, image.height, 4, w, h, kAlignment, bytes))
        return nullptr;
    // Frees the stretched buffer on every way out, success included, so the texture must hold its
    // pixels in storage of its own.
    std::unique_ptr<unsigned char[]> owned(pixels);
    std::unique_ptr<kaxTextureData> data(new (std::nothrow) kaxTextureData(kAlignment));
    if (!data)
        return nullptr;
    try {
        data->SetBitmap(static_cast<int>(w), static_cast<int>(h), static_cast<int>(bytes * 8), pixels);
    } catch (std::bad_alloc const &) {
        return nullptr;
    }
    if (!data->Data())
        return nullptr;
    format = name;
    return data.release();
}

kaxPrivateBitmap *CopyBitmapSwapped(kaxPrivateBitmap const *bitmap)
{
    return Swapped<kaxPrivateBitmap>(bitmap);
}

kaxTextureData *TextureFromBitmap(kaxPrivateBitmap const *bitmap)
{
    return Swapped<kaxTextureData>(bitmap);
}

kaxPrivateBitmap *AlphaFromGrey(kaxPrivateBitmap const *bitmap)
{
    bool const wide = bitmap && bitmap->Depth() == 32;
    return Convert<kaxPrivateBitmap>(bitmap, 0, [wide](unsigned char const *s, unsigned char *d) {
        // The sum is an int and cannot overflow, and the division truncates: 10, 20 and 25 give
        // 18. At 32 bits this replaces the source's own alpha.
        auto const grey = static_cast<unsigned char>((s[0] + s[1] + s[2]) / 3);
        if (wide) {
            d[0] = d[1] = d[2] = 255;
            d[3] = grey;
        } else {
            d[0] = d[1] = d[2] = grey;
        }
    });
}

kaxPrivateBitmap *WhiteBitmap(kaxPrivateBitmap const *bitmap)
{
    int const bytes = bitmap ? bitmap->Depth() / 8 : 0;
    return Convert<kaxPrivateBitmap>(bitmap, 0,
                                     [bytes](unsigned char const *, unsigned char *d) { std::memset(d, 255, bytes); });
}

kaxPrivateBitmap *AlphaView(kaxPrivateBitmap const *bitmap)
{
    bool const wide = bitmap && bitmap->Depth() == 32;
    return Convert<kaxPrivateBitmap>(bitmap, 24, [wide](unsigned char const *s, unsigned char *d) {
        // A 24-bit source has no alpha and shows as solid white, meaning opaque.
        d[0] = d[1] = d[2] = wide ? s[3] : 255;
    });
}

kaxPrivateBitmap *Opaque32(kaxPrivateBitmap const *bitmap)
{
    bool const wide = bitmap && bitmap->Depth() == 32;
    return Convert<kaxPrivateBitmap>(bitmap, 32, [wide](unsigned char const *s, unsigned char *d) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        // A 32-bit source keeps its alpha, so the result can still be partly transparent.
        d[3] = wide ? s[3] : 255;
    });
}

kaxPrivateBitmap *CombineAlpha(kaxPrivateBitmap const *colour, kaxPrivateBitmap const *alpha)
{
    if (!Usable(colour) || !Usable(alpha))
        return nullptr;
    // The transparency as packed 32-bit pixels whose fourth byte is the alpha: a 24-bit grey
    // picture carries it in every byte.
    bool const wide = alpha->Depth() == 32;
    std::unique_ptr<kaxPrivateBitmap> packed(new (std::nothrow) kaxPrivateBitmap(4));
    if (!packed || !Make(*packed, alpha->X(), alpha->Y(), 32))
        return nullptr;
    EachPixel(*alpha, *packed, [wide](unsigned char const *s, unsigned char *d) {
        d[0] = d[1] = d[2] = 0;
        d[3] = wide ? s[3] : s[0];
    });
    unsigned char *stretched = nullptr;
    // Brings the alpha to the colour picture's size; alignment 1 leaves no padding between rows.
    if (!CopyStretch(packed->Data(), stretched, static_cast<unsigned>(packed->X()), static_cast<unsigned>(packed->Y()),
                     4, static_cast<unsigned>(colour->X()), static_cast<unsigned>(colour->Y()), 1, 4))
        return nullptr;
    std::unique_ptr<unsigned char[]> owned(stretched);
    std::unique_ptr<kaxPrivateBitmap> out(new (std::nothrow) kaxPrivateBitmap(kAlignment));
    if (!out || !Make(*out, colour->X(), colour->Y(), 32))
        return nullptr;
    // With unpadded rows, one pointer moving 4 bytes per pixel stays in step with EachPixel. The
    // colour picture's own fourth byte is ignored.
    unsigned char const *a = stretched + 3;
    EachPixel(*colour, *out, [&a](unsigned char const *s, unsigned char *d) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = *a;
        a += 4;
    });
    return out.release();
}
