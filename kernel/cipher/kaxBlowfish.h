#pragma once
// The Blowfish block cipher with its published initial state. Blocks travel as two 32-bit halves;
// the byte forms read each half little-endian (bytes 0-3 left, 4-7 right), as the scene files do.
#include <cstddef>
#include <cstdint>

class kaxBlowfish {
public:
    static constexpr size_t kMaxKeyLength = 56;

    // Key of 1 to kMaxKeyLength bytes, repeated cyclically over the P-array, four bytes at a time
    // with the first byte most significant. Longer keys use their first kMaxKeyLength bytes.
    kaxBlowfish(const uint8_t *key, size_t length);

    void Encipher(uint32_t &left, uint32_t &right) const;
    void Decipher(uint32_t &left, uint32_t &right) const;

    // One 8-byte block; in and out may be the same.
    void EncipherBlock(const uint8_t *in, uint8_t *out) const;
    void DecipherBlock(const uint8_t *in, uint8_t *out) const;

    static const uint32_t kInitialP[18];
    static const uint32_t kInitialS[4][256];

private:
    uint32_t F(uint32_t x) const
    {
        return ((s_[0][x >> 24] + s_[1][(x >> 16) & 255]) ^ s_[2][(x >> 8) & 255]) + s_[3][x & 255];
    }

    uint32_t p_[18];
    uint32_t s_[4][256];
};
