// Choosing the reader and the size checks shared by all of them.
#include "rkReaders.h"

#include <algorithm>

namespace rasterkit {

// Recognises an image by its leading bytes and passes the same bytes, limits and allocator on to
// the matching decoder. Each decoder calls back into the size check here once it has read the
// dimensions and before it asks for pixels.
bool sizeAllowed(long long width, long long height, const Limits& limits)
{
    if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide)
        return false;
    // Neither side exceeds an int here, so the 64-bit product times 4 cannot wrap. With the
    // default limits 16384 x 16384 x 4 is exactly 2^30 and still passes.
    return (unsigned long long)width * (unsigned long long)height * 4ULL <= limits.maxBytes;
}

Format sniff(const uint8_t* data, size_t size)
{
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data)
        return Format::Unknown;
    if (size >= 8 && std::equal(png, png + 8, data))
        return Format::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return Format::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return Format::Bmp;
    return Format::Unknown;
}

bool decode(const uint8_t* data, size_t size, const Limits& limits, const Allocate& allocate, Format* format)
{
    const Format f = sniff(data, size);
    // Set before decoding, so the caller learns the format even when the decoder then fails.
    if (format)
        *format = f;
    switch (f) {
    case Format::Png: return decodePng(data, size, limits, allocate);
    case Format::Jpeg: return decodeJpeg(data, size, limits, allocate);
    case Format::Bmp: return decodeBmp(data, size, limits, allocate);
    default: return false;
    }
}

} // namespace rasterkit
