#pragma once
// The kernel's scene-text compressor: phrases found in a dictionary kept per preceding byte,
// coded with an adaptive range coder. The stream does not hold the text length; the caller keeps
// it beside the stream (the scene file's size field) and hands it to the decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

class kaxCompressor {
public:
    // Texts are addressed with 32-bit positions.
    static constexpr size_t kMaxInput = 0xFFFFFFFFu;

    // Compresses `size` bytes at `text` into `out` (replacing its content). False only when the
    // text is longer than kMaxInput. An empty text gives the bare finishing bytes.
    static bool Compress(const uint8_t *text, size_t size, std::vector<uint8_t> &out);

    // Thaws `inSize` bytes of stream into exactly `textSize` bytes in `out`. False on a damaged
    // stream: a symbol outside the coding table, a phrase that points at bytes not yet written or
    // runs past `textSize`, or a stream that ends long before the text is complete. Memory grows
    // with the bytes actually produced, so a huge `textSize` costs nothing for a short stream.
    static bool Decompress(const uint8_t *in, size_t inSize, size_t textSize, std::vector<uint8_t> &out);
};
