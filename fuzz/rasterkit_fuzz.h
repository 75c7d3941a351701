// Drives one Rasterkit image reader on arbitrary bytes; limits kept small so that the fuzzer's
// memory cap is not what stops it.
#ifndef KAX_FUZZ_RASTERKIT_FUZZ_H
#define KAX_FUZZ_RASTERKIT_FUZZ_H

#include "rkReaders.h"

#include <vector>

template <class Reader>
int fuzzRasterkitReader(Reader read, const uint8_t* data, size_t size)
{
    rasterkit::Limits limits;
    limits.maxSide = 4096;
    limits.maxBytes = size_t(64) << 20;
    std::vector<uint8_t> pixels;
    auto allocate = [&](int width, int height) -> uint8_t* {
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        return pixels.data();
    };
    read(data, size, limits, allocate);
    return 0;
}

#endif
