/*
 * Lays out the part of a scene file that follows its size field, takes it apart again, and runs
 * Blowfish over the data. When writing, CreateHeader picks the burial offset, EncodeData enciphers
 * under the key from ExtractKey, and BuryData then joins header, data and key material. DigData
 * undoes that join but drops the material, so a reader must take it from the file part itself to
 * derive the key for DecodeData. The header is keyed by the 56 bytes after it, so it is enciphered
 * last and deciphered first.
 */
#include "kaxCipherOperator.h"

#include "kaxBlowfish.h"

#include <cstring>

namespace {

uint32_t ReadLE(const uint8_t *b)
{
    // Each byte is widened before its shift, so the top one never lands in a signed int; bytes 1,
    // 2, 0, 0 give 513 on a host of either byte order.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void WriteLE(uint32_t v, uint8_t *b)
{
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}

// Header bytes 0-23 are three blocks; byte 24 stays plain.
constexpr uint32_t kHeaderCipherBytes = 24;

// Key derivation: the material is read in a stride order, each byte mapped through an affine
// byte map; a mapped zero is replaced by the plain byte at the same index, and the key is taken
// from a fixed offset of the result.
constexpr unsigned kOrderStride = 23;   // odd, so every index is visited once
constexpr unsigned kOrderStart = 7;
constexpr unsigned kMapFactor = 167;    // odd, so the map is a permutation
constexpr unsigned kMapAdd = 89;
// Only the byte 1 maps here: 1 * 167 + 89 = 256, which is 0 in eight bits.
constexpr uint8_t kExcluded = 0;
constexpr unsigned kKeyOffset = 5;

} // namespace

bool kaxCipherOperator::GetHeader(const uint8_t *bytes, uint8_t *header)
{
    std::memmove(header, bytes, kHeaderSize);
    const kaxBlowfish cipher(bytes + kHeaderSize, kHeaderKeySize);
    for (uint32_t at = 0; at < kHeaderCipherBytes; at += 8)
        cipher.DecipherBlock(header + at, header + at);
    return header[0] < kFlagLimit;
}

uint32_t kaxCipherOperator::BurialOffset(const uint8_t *header)
{
    return ReadLE(header + 1);
}

uint32_t kaxCipherOperator::KeyMaterialLength(const uint8_t *header)
{
    return ReadLE(header + 5);
}

bool kaxCipherOperator::CreateHeader(uint8_t *header, uint32_t length) const
{
    std::memset(header, 0, kHeaderSize);
    header[0] = flags_;
    const uint32_t third = length / 3;
    // Twice a third never exceeds length, so BuryData accepts the offset for the same length: 1000
    // bytes give 666. From a third of 2^30 on, the cap keeps the offset within a signed 32-bit
    // value.
    WriteLE(third >= 1073741824u ? kMaxBurialOffset : 2 * third, header + 1);
    WriteLE(materialLength_, header + 5);
    return true;
}

void kaxCipherOperator::ExtractKey(const uint8_t *material, uint8_t *key)
{
    uint8_t mixed[kKeyMaterialSize];
    for (unsigned i = 0; i < kKeyMaterialSize; ++i) {
        // Index 0 reads byte 7, index 1 byte 30 and index 3 byte 12, as 76 wraps at 64.
        const uint8_t b = material[(i * kOrderStride + kOrderStart) % kKeyMaterialSize];
        const uint8_t m = static_cast<uint8_t>(b * kMapFactor + kMapAdd);
        mixed[i] = m == kExcluded ? material[i] : m;
    }
    std::memcpy(key, mixed + kKeyOffset, kKeySize);
}

uint32_t kaxCipherOperator::BuryData(const uint8_t *data, uint32_t length, const uint8_t *header,
                                     uint8_t *out) const
{
    uint8_t plain[kHeaderSize];
    std::memcpy(plain, header, kHeaderSize);
    if (!IsCipher(plain) || !(flags_ & kFlagCipher)) {
        std::memcpy(out, plain, kHeaderSize);
        return kHeaderSize;
    }
    const uint32_t p = BurialOffset(plain);
    const uint32_t materialLength = KeyMaterialLength(plain);
    // The header's key is the 56 bytes after it, so the laid-out part must reach that far.
    if (p > length || materialLength != materialLength_ || !material_ ||
        uint64_t(length) + materialLength < kHeaderKeySize)
        return 0;
    // The body must be complete before the cipher is keyed from it: 10 data bytes give offset 6,
    // so the header key is 6 data bytes and 50 of material.
    uint8_t *body = out + kHeaderSize;
    std::memcpy(body, data, p);
    std::memcpy(body + p, material_, materialLength);
    std::memcpy(body + p + materialLength, data + p, length - p);

    const kaxBlowfish cipher(body, kHeaderKeySize);
    for (uint32_t at = 0; at < kHeaderCipherBytes; at += 8)
        cipher.EncipherBlock(plain + at, out + at);
    out[kHeaderCipherBytes] = plain[kHeaderCipherBytes];
    return length + materialLength + kHeaderSize;
}

uint32_t kaxCipherOperator::DigData(const uint8_t *part, uint32_t length, uint8_t *out)
{
    if (length < kHeaderSize + kHeaderKeySize)
        return 0;
    uint8_t header[kHeaderSize];
    if (!GetHeader(part, header) || !IsCipher(header))
        return 0;
    const uint32_t p = BurialOffset(header);
    const uint32_t materialLength = KeyMaterialLength(header);
    // Checked before the subtraction below, which could otherwise wrap. A part of 1089 bytes with
    // 64 of material leaves e = 1000.
    if (materialLength > length - kHeaderSize)
        return 0;
    const uint32_t e = length - kHeaderSize - materialLength;
    if (p > e)
        return 0;
    const uint8_t *body = part + kHeaderSize;
    std::memcpy(out, body, p);
    std::memcpy(out + p, body + p + materialLength, e - p);
    return e;
}

uint32_t kaxCipherOperator::EncodeData(const uint8_t *input, uint32_t length, const uint8_t *key,
                                       uint8_t *output)
{
    const kaxBlowfish cipher(key, kKeySize);
    const uint32_t rounded = static_cast<uint32_t>((uint64_t(length) + 7) / 8 * 8);
    for (uint32_t at = 0; at < rounded; at += 8) {
        uint8_t block[8] = {};
        // The block is filled before output is written, which allows enciphering in place; for 13
        // bytes the second block takes 5 and keeps 3 zeros.
        std::memcpy(block, input + at, length - at < 8 ? length - at : 8);
        cipher.EncipherBlock(block, output + at);
    }
    return rounded;
}

bool kaxCipherOperator::DecodeData(const uint8_t *input, uint32_t length, const uint8_t *key, uint8_t *output)
{
    const kaxBlowfish cipher(key, kKeySize);
    // For 13 bytes this is 2 blocks, so 16 bytes are written, padding included.
    const uint64_t blocks = (uint64_t(length) + 7) / 8;
    for (uint64_t b = 0; b < blocks; ++b)
        cipher.DecipherBlock(input + b * 8, output + b * 8);
    return true;
}
