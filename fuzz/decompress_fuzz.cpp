// The scene-file decompressor on arbitrary streams: the first four bytes give the text length
// (kept small so each input runs quickly), the rest is the stream.
#include "kaxCompressor.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t textSize = (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                             uint32_t(data[3]) << 24) % (1u << 18);
    std::vector<uint8_t> text;
    const bool thawed = kaxCompressor::Decompress(data + 4, size - 4, textSize, text);
    if (thawed && text.size() != textSize)
        std::abort();
    // A buffer that holds bytes already gives the same result.
    std::vector<uint8_t> used(size % 3000, 0xA5);
    if (kaxCompressor::Decompress(data + 4, size - 4, textSize, used) != thawed || used != text)
        std::abort();
    // What it gives must compress and thaw back to itself (checked on short texts, for speed).
    if (!text.empty() && text.size() <= 4096) {
        std::vector<uint8_t> stream, again;
        if (!kaxCompressor::Compress(text.data(), text.size(), stream) ||
            !kaxCompressor::Decompress(stream.data(), stream.size(), text.size(), again) || again != text)
            std::abort();
    }
    return 0;
}
