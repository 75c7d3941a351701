// The bmp reader of Rasterkit on arbitrary bytes.
#include "rasterkit_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzRasterkitReader(rasterkit::decodeBmp, data, size);
}
