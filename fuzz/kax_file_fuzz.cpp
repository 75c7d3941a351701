// Loading an enciphered scene file from arbitrary bytes. The first byte picks how the rest is
// used, so that the fuzzer also reaches past the enciphered header:
//   0: the bytes are the file;
//   1: [text size 4][flags 1][burial offset 4][key-material length 4][body], the header
//      enciphered as a file holds it, so header fields are chosen freely;
//   2: [text size 4][compressed stream], laid out and enciphered as a sound file would be.
#include "kaxBlowfish.h"
#include "kaxCipher.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint32_t ReadLE(const uint8_t *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void Load(const uint8_t *file, size_t size)
{
    // The text bound is lowered so that a lying size field cannot make one input run for long.
    constexpr size_t kMaxText = 1u << 18;
    std::vector<uint8_t> text;
    const kaxCipherStatus status = kaxCipherFile::Decipher(file, size, text, kMaxText);
    if (status == kaxCipherStatus::Ok && (size < 4 || text.size() != ReadLE(file)))
        std::abort();
    if (status != kaxCipherStatus::Ok && !text.empty())
        std::abort();
    if (size >= 85) {
        uint8_t header[kaxCipherOperator::kHeaderSize];
        gGetHeader(nullptr, file + 4, header);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        Load(data, size);
    } else if (mode == 1) {
        if (size < 13 + 56)
            return 0;
        std::vector<uint8_t> file(4 + 25 + (size - 13), 0);
        std::memcpy(file.data(), data, 13);   // size field and the three header fields
        std::memcpy(file.data() + 29, data + 13, size - 13);
        const kaxBlowfish cipher(file.data() + 29, 56);
        for (int at = 0; at < 24; at += 8)
            cipher.EncipherBlock(file.data() + 4 + at, file.data() + 4 + at);
        Load(file.data(), file.size());
    } else {
        if (size < 4)
            return 0;
        uint8_t material[kaxCipherOperator::kKeyMaterialSize];
        for (unsigned i = 0; i < sizeof material; ++i)
            material[i] = static_cast<uint8_t>(i * 7 + 3);
        std::vector<uint8_t> file;
        if (kaxCipherFile::Assemble(data + 4, size - 4, ReadLE(data), material, file) != kaxCipherStatus::Ok)
            std::abort();
        Load(file.data(), file.size());
    }
    return 0;
}
