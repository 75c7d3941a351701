/*
 * Turns images into textures and computes texture coordinates for shapes. An image comes from the
 * raster loader or from the KAT reader here, is stretched by CopyStretch to sides that are powers
 * of two, and is handed to a kaxTextureData, either the one passed in or a new one. A null result
 * means failure, and a texture passed in is then unchanged. The coordinate functions project a
 * position by two axes, and CulcTextureCoords applies one of them to a whole shape.
 */
#include "kaxTextureLoad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "kadGeometry.h"
#include "kaxRasterImage.h"
#include "kaxShape.h"
#include "kaxTextureData.h"

#include <windows.h>

namespace {

// Length of a row padded to the alignment: 5 pixels of 3 bytes make 15, which alignment 4 raises
// to 16. The 64-bit arithmetic keeps large widths from overflowing, and alignment 0 counts as 1.
std::uint64_t row_bytes(std::uint64_t width, unsigned bytes, unsigned alignment)
{
    if (alignment == 0)
        alignment = 1;
    std::uint64_t row = width * bytes;
    return (row + alignment - 1) / alignment * alignment;
}

bool size_ok(unsigned width, unsigned height)
{
    return width > 0 && height > 0 && width <= kKaxMaxImageSide && height <= kKaxMaxImageSide;
}

// Divides out the homogeneous coordinate, so (2, 4, 6, 2) becomes (1, 2, 3). A w of 0 is taken as
// 1 to avoid the division by zero.
kadVector3 as_point(kadPosition const &p)
{
    float w = p.W() != 0.0f ? p.W() : 1.0f;
    return kadVector3(p.X() / w, p.Y() / w, p.Z() / w);
}

// Where a destination row (or column) falls in the source: the source index h and the weight of
// source h against h + 1.
void source_span(unsigned i, unsigned src, unsigned dst, long &h, double &weight)
{
    // The weight is the part of destination cell i that lies before the border between h and h +
    // 1. With src = 3, dst = 4 and i = 1, h is 0 and the border falls at 4/3, so source 0 weighs
    // 1/3 and source 1 weighs 2/3.
    h = static_cast<long>(std::floor(static_cast<double>(i) * src / dst));
    if (h + 1 < static_cast<long>(src)) {
        double e = static_cast<double>(h + 1) * dst / src;
        weight = e > i + 1 ? 1.0 : e - i;
    } else {
        // In the last source row h steps back by one and gets weight 0, so h + 1 is that last row.
        // For a source of one row h is -1, which the caller must not read.
        h = static_cast<long>(src) - 2;
        weight = 0.0;
    }
}

} // namespace

// Smallest power of two not below n: 5 gives 8, 8 stays 8, and 0 gives 1.
unsigned CulcTextureSize(unsigned n)
{
    unsigned size = 1;
    while (size < n) {
        if (size > 0x7FFFFFFFu)
            return 0; // no power of two of 32 bits is large enough
        size <<= 1;
    }
    return size;
}

// Resamples an image of 3 or 4 bytes a pixel into a new buffer, which the caller must release with
// delete[]. The destination pointer is set on success alone. The length of the source is not known
// here, so the caller must make sure that it holds sh rows padded to salign.
bool CopyStretch(unsigned char const *source, unsigned char *&destination, unsigned sw, unsigned sh,
                 unsigned salign, unsigned dw, unsigned dh, unsigned dalign, unsigned bytes)
{
    if (bytes != 3 && bytes != 4)
        return false;
    if (!source || sw == 0 || sh == 0 || dw == 0 || dh == 0)
        return false;
    std::uint64_t srow = row_bytes(sw, bytes, salign), drow = row_bytes(dw, bytes, dalign);
    std::uint64_t total = drow * dh;
    if (total > (std::uint64_t(1) << 32))
        return false;
    unsigned char *out = new (std::nothrow) unsigned char[total ? total : 1];
    if (!out)
        return false;
    // At equal size the pixels are copied exactly, and just the row padding may differ; padding
    // bytes are set to 0.
    if (sw == dw && sh == dh) {
        for (unsigned y = 0; y < sh; ++y) {
            unsigned char const *s = source + y * srow;
            unsigned char *d = out + y * drow;
            for (std::uint64_t k = 0; k < std::uint64_t(sw) * bytes; ++k)
                d[k] = s[k];
            for (std::uint64_t k = std::uint64_t(sw) * bytes; k < drow; ++k)
                d[k] = 0;
        }
        destination = out;
        return true;
    }
    for (unsigned i = 0; i < dh; ++i) {
        long h;
        double l;
        source_span(i, sh, dh, h, l);
        unsigned char *drow_p = out + i * drow;
        for (unsigned j = 0; j < dw; ++j) {
            long m;
            double o;
            source_span(j, sw, dw, m, o);
            for (unsigned k = 0; k < bytes; ++k) {
                auto px = [&](long r, long c) -> double {
                    return source[static_cast<std::uint64_t>(r) * srow + static_cast<std::uint64_t>(c) * bytes + k];
                };
                double upper = 0.0, lower = 0.0;
                // A neighbour of weight 0 may lie outside a source one pixel wide or high.
                if (1.0 - l != 0.0)
                    upper = (o != 0.0 ? o * px(h + 1, m) : 0.0) + (1.0 - o != 0.0 ? (1.0 - o) * px(h + 1, m + 1) : 0.0);
                if (l != 0.0)
                    lower = (o != 0.0 ? o * px(h, m) : 0.0) + (1.0 - o != 0.0 ? (1.0 - o) * px(h, m + 1) : 0.0);
                // Here upper comes from row h + 1 and lower from row h, whose weight is l. With l
                // = 0.5, a 10 in row h and a 21 in row h + 1 give 15.5, stored as 15 because the
                // cast drops the fraction.
                double v = (1.0 - l) * upper + l * lower;
                int value = static_cast<int>(v);
                drow_p[j * bytes + k] = static_cast<unsigned char>(value > 255 ? 255 : (value < 0 ? 0 : value));
            }
        }
        for (std::uint64_t k = std::uint64_t(dw) * bytes; k < drow; ++k)
            drow_p[k] = 0;
    }
    destination = out;
    return true;
}

// Expects rows padded to 4 bytes and swaps the first and third byte of each pixel, which turns
// blue-green-red order into red-green-blue.
kaxTextureData *kaxTextureFromRaster(kaxRasterImage const &image, kaxTextureData *texture)
{
    unsigned bpp = image.bitsPerPixel;
    if ((bpp != 24 && bpp != 32) || !size_ok(image.width, image.height))
        return nullptr;
    unsigned bytes = bpp / 8;
    // CopyStretch reads the source without a bound, so a pixel array that is too short has to be
    // refused here.
    if (image.bits.size() < row_bytes(image.width, bytes, 4) * image.height)
        return nullptr;
    unsigned W = CulcTextureSize(image.width), H = CulcTextureSize(image.height);
    // SetBitmap is told no alignment, so the rows must be laid out by the texture's own; 2 matches
    // the value given to a new texture below.
    int alignment = texture ? texture->Alignment() : 2;
    unsigned char *buffer = nullptr;
    if (!CopyStretch(image.bits.data(), buffer, image.width, image.height, 4, W, H, alignment, bytes))
        return nullptr;
    std::uint64_t row = row_bytes(W, bytes, alignment);
    // Starts as true for 3-byte pixels, so the opaque fill below, which steps by 4 bytes, runs for
    // 32-bit images alone.
    bool any_alpha = bytes == 3;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x) {
            unsigned char *p = buffer + y * row + x * bytes;
            unsigned char t = p[0];
            p[0] = p[2];
            p[2] = t;
            if (bytes == 4 && p[3] != 0)
                any_alpha = true;
        }
    // A 32-bit image whose alpha bytes are all 0 carries no alpha at all: made opaque, or the
    // alpha test of the drawing context would let nothing of it through.
    if (!any_alpha)
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x)
                buffer[y * row + x * 4 + 3] = 255;
    kaxTextureData *result = texture ? texture : new (std::nothrow) kaxTextureData(2, 1.0f, 1.0f);
    if (result)
        result->SetBitmap(static_cast<int>(W), static_cast<int>(H), static_cast<int>(bpp), buffer);
    // The buffer is released here whether or not a texture could be made, so SetBitmap must not
    // hold on to the pointer.
    delete[] buffer;
    return result;
}

kaxTextureData *LoadTexFromBMP(StrPtr const &path, kaxTextureData *texture)
{
    kaxRasterImage image;
    if (!kaxLoadRasterImage(path, image, nullptr))
        return nullptr;
    return kaxTextureFromRaster(image, texture);
}

// Reads a 12-byte header of width, height and bits per pixel, followed by the pixels without row
// padding. Unlike the raster path, it keeps the byte order and the alpha as they are in the file.
// Bytes after the pixels are ignored.
kaxTextureData *LoadTexFromKAT(StrPtr const &path, kaxTextureData *texture)
{
    std::FILE *f = std::fopen(path.data(), "rb");
    if (!f)
        return nullptr;
    unsigned char header[12];
    if (std::fread(header, 1, 12, f) != 12) {
        std::fclose(f);
        return nullptr;
    }
    // Puts the value together from single bytes, lowest first, so the byte order of the machine
    // does not matter: 0, 1, 0, 0 reads as 256.
    auto le32 = [&header](int at) {
        return static_cast<unsigned>(header[at]) | static_cast<unsigned>(header[at + 1]) << 8 |
               static_cast<unsigned>(header[at + 2]) << 16 | static_cast<unsigned>(header[at + 3]) << 24;
    };
    unsigned width = le32(0), height = le32(4), bits = le32(8);
    // Sizes are checked before anything is allocated: a header cannot ask for more than a
    // bounded image, and the pixels must all be there.
    if ((bits != 24 && bits != 32) || !size_ok(width, height)) {
        std::fclose(f);
        return nullptr;
    }
    unsigned bytes = bits / 8;
    std::uint64_t length = std::uint64_t(width) * height * bytes;
    // The pixels are taken a piece at a time, so a header that declares more than the file holds
    // costs no more than the file's own bytes.
    constexpr std::uint64_t kPiece = std::uint64_t(1) << 20;
    std::vector<unsigned char> pixels;
    bool whole = true;
    // Running out of memory is treated like a short file, so the file is still closed and the
    // result is null.
    try {
        while (whole && pixels.size() < length) {
            std::size_t at = pixels.size();
            std::size_t n = static_cast<std::size_t>(std::min(kPiece, length - at));
            pixels.resize(at + n);
            whole = std::fread(pixels.data() + at, 1, n, f) == n;
        }
    } catch (std::bad_alloc const &) {
        whole = false;
    }
    std::fclose(f);
    if (!whole)
        return nullptr;
    unsigned W = CulcTextureSize(width), H = CulcTextureSize(height);
    int alignment = texture ? texture->Alignment() : 2;
    unsigned char *buffer = nullptr;
    if (!CopyStretch(pixels.data(), buffer, width, height, 1, W, H, alignment, bytes))
        return nullptr;
    kaxTextureData *result = texture ? texture : new (std::nothrow) kaxTextureData(2, 1.0f, 1.0f);
    if (result)
        result->SetBitmap(static_cast<int>(W), static_cast<int>(H), static_cast<int>(bits), buffer);
    delete[] buffer;
    return result;
}

// With 0 as its third argument GetTempFileNameA also creates the file, so whoever takes the name
// has a file on disk to delete.
StrPtr kaxNewTempFile()
{
    char folder[260] = {0};
    char name[260] = {0};
    if (GetTempPathA(sizeof folder, folder) == 0)
        return StrPtr("");
    if (GetTempFileNameA(folder, "SXT", 0, name) == 0)
        return StrPtr("");
    return StrPtr(name);
}

// Loads from a temporary copy of the image. If copying or loading fails the copy is deleted; on
// success it stays on disk and the texture records its name.
kaxTextureData *NewTextureFromBMP(StrPtr const &path)
{
    StrPtr copy = kaxNewTempFile();
    if (copy.StrLen() == 0)
        return nullptr;
    // FALSE lets the copy overwrite the file that kaxNewTempFile has already created under this
    // name.
    if (!CopyFileA(path.data(), copy.data(), FALSE)) {
        DeleteFileA(copy.data());
        return nullptr;
    }
    kaxTextureData *t = LoadTexFromBMP(copy, nullptr);
    if (!t) {
        DeleteFileA(copy.data());
        return nullptr;
    }
    t->SetTmpName(copy);
    return t;
}

// For perpendicular unit axes b x (b x a) is -a, so a is the direction of projection. The x and y
// of the result are mapped from -1..1 to 0..1, with 0 landing on 0.5.
kadPoint CulcTexCoordLiner(kadPosition const &p, kadVector3 const &a, kadVector3 const &b)
{
    kadVector3 q = CulcCrossPoint(as_point(p), b.Cross(b.Cross(a)));
    return kadPoint(q.X() / 2.0f + 0.5f, q.Y() / 2.0f + 0.5f);
}

namespace {
// Position around the axis b as a fraction of a turn, counted from a. For perpendicular unit axes
// a x (b x a) is b itself. The axes are taken by value because they are normalised in place.
float around(kadVector3 const &p, kadVector3 a, kadVector3 b)
{
    kadVector3 in_plane = CulcCrossPoint(p, a.Cross(b.Cross(a)));
    a.Normal();
    b.Normal();
    in_plane.Normal();
    float angle = a.Angle(in_plane) / 3.14159265358979f;
    // The angle alone covers half a turn; the sign of the triple product tells the side. With a =
    // +z and b = +y, a point on +x gives 0.25 and one on -x gives 2 - 0.5 = 1.5, halved to 0.75.
    float u = b.Dot(a.Cross(in_plane)) >= 0.0f ? angle : 2.0f - angle;
    return u / 2.0f;
}
} // namespace

// The second coordinate follows the cosine of the angle to b, not the angle itself: 1 towards b,
// 0.75 at 60 degrees, 0.5 at the equator and 0 at the opposite pole.
kadPoint CulcTexCoordOrb(kadPosition const &p, kadVector3 const &a, kadVector3 const &b)
{
    kadVector3 point = as_point(p);
    float s = around(point, a, b);
    kadVector3 unit_b = b;
    unit_b.Normal();
    kadVector3 unit_p = point;
    unit_p.Normal();
    return kadPoint(s, (1.0f + unit_b.Dot(unit_p)) / 2.0f);
}

// Takes the first coordinate around b as the orb does, and the second from the height y as the
// linear mapping does.
kadPoint CulcTexCoordCylinder(kadPosition const &p, kadVector3 const &a, kadVector3 const &b)
{
    kadVector3 point = as_point(p);
    float s = around(point, a, b);
    kadVector3 q = CulcCrossPoint(point, b.Cross(b.Cross(a)));
    return kadPoint(s, q.Y() / 2.0f + 0.5f);
}

// Replaces the whole coordinate table with one entry per position, in the same order. Vertices
// that share a position therefore share a coordinate too.
void CulcTextureCoords(kaxShape *shape, KAX_TEXTUREMODE mode)
{
    if (!shape)
        return;
    kadVector3 const a(0.0f, 0.0f, 1.0f), b(0.0f, 1.0f, 0.0f);
    katArray<kadPosition> const &positions = shape->Positions();
    katArray<kadPoint> coords(positions.GetLength() ? positions.GetLength() : 1, 16);
    for (unsigned i = 0; i < positions.GetLength(); ++i) {
        switch (mode) {
        case KAX_TEXTURE_SPHERICAL:
            coords.Append(CulcTexCoordOrb(positions[i], a, b));
            break;
        case KAX_TEXTURE_CYLINDRICAL:
            coords.Append(CulcTexCoordCylinder(positions[i], a, b));
            break;
        default: // linear, also for modes that name no mapping
            coords.Append(CulcTexCoordLiner(positions[i], a, b));
            break;
        }
    }
    shape->TexCoords() = coords;
    katArray<kaxVertex> vertices(shape->Vertices().GetLength() ? shape->Vertices().GetLength() : 1, 16);
    for (unsigned i = 0; i < shape->Vertices().GetLength(); ++i) {
        kaxVertex v = shape->Vertices()[i];
        // Coordinate i was made from position i, so the position index serves as the coordinate
        // index.
        v.SetTexCoordID(v.GetPositionID());
        vertices.Append(v);
    }
    shape->Vertices() = vertices;
}
