// The image readers of Rasterkit, usable on their own (the fuzz targets drive them directly).
//
// Every reader produces one picture of 32 bits a pixel: B, G, R, A, rows bottom-up (the image's
// bottom row first), no row padding. Images without alpha get A = 255. The readers check every
// size they read against the limits and the bytes present before they ask for the pixel buffer;
// damaged or cut-off data makes them fail, never read or write out of bounds.
#ifndef KAX_PLATFORM_RKREADERS_H
#define KAX_PLATFORM_RKREADERS_H

#include <cstddef>
#include <cstdint>
#include <functional>

namespace rasterkit {

struct Limits {
    int maxSide = 16384;
    size_t maxBytes = size_t(1) << 30;   // pixel buffer and the decoder's own working memory
};

// Called once with the picture's size; returns width x height x 4 bytes, or null to give up.
using Allocate = std::function<uint8_t*(int width, int height)>;

enum class Format { Unknown, Png, Jpeg, Bmp };

Format sniff(const uint8_t* data, size_t size);
bool decodePng(const uint8_t* data, size_t size, const Limits& limits, const Allocate& allocate);
bool decodeJpeg(const uint8_t* data, size_t size, const Limits& limits, const Allocate& allocate);
bool decodeBmp(const uint8_t* data, size_t size, const Limits& limits, const Allocate& allocate);
// Picks the reader by the leading bytes.
bool decode(const uint8_t* data, size_t size, const Limits& limits, const Allocate& allocate, Format* format);

// The size checks every reader applies: sides within the limit, the buffer within maxBytes.
bool sizeAllowed(long long width, long long height, const Limits& limits);

} // namespace rasterkit

#endif
