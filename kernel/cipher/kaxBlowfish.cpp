/*
 * Expands a key into the P-array and S-boxes, then runs 8-byte blocks through 16 Feistel rounds.
 * The constructor enciphers with the very tables it is replacing; afterwards the const methods
 * only read them.
 */
#include "kaxBlowfish.h"

#include <cstring>
#include <utility>

namespace {

uint32_t ReadLE(const uint8_t *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void WriteLE(uint32_t v, uint8_t *b)
{
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}

} // namespace

kaxBlowfish::kaxBlowfish(const uint8_t *key, size_t length)
{
    std::memcpy(p_, kInitialP, sizeof p_);
    std::memcpy(s_, kInitialS, sizeof s_);
    if (length > kMaxKeyLength)
        length = kMaxKeyLength;
    // An empty key skips the mixing, which also avoids a modulo by zero. The key bytes 1, 2, 3
    // give the words 0x01020301, then 0x02030102.
    if (length > 0) {
        size_t at = 0;
        for (uint32_t &p : p_) {
            uint32_t word = 0;
            for (int i = 0; i < 4; ++i) {
                word = (word << 8) | key[at];
                at = (at + 1) % length;
            }
            p ^= word;
        }
    }
    // Each result is the input of the next call and is stored before it, so the order of these
    // loops decides the tables.
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        Encipher(left, right);
        p_[i] = left;
        p_[i + 1] = right;
    }
    for (auto &box : s_) {
        for (int i = 0; i < 256; i += 2) {
            Encipher(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

void kaxBlowfish::Encipher(uint32_t &left, uint32_t &right) const
{
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= p_[i];
        r ^= F(l);
        std::swap(l, r);
    }
    // Takes back the last round's swap.
    std::swap(l, r);
    r ^= p_[16];
    l ^= p_[17];
    left = l;
    right = r;
}

// Runs the same rounds with p_ in reverse order; F itself needs no inverse.
void kaxBlowfish::Decipher(uint32_t &left, uint32_t &right) const
{
    uint32_t l = left, r = right;
    for (int i = 17; i > 1; --i) {
        l ^= p_[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p_[1];
    l ^= p_[0];
    left = l;
    right = r;
}

void kaxBlowfish::EncipherBlock(const uint8_t *in, uint8_t *out) const
{
    // Both halves are read before anything is written, which lets in and out overlap completely.
    uint32_t l = ReadLE(in), r = ReadLE(in + 4);
    Encipher(l, r);
    WriteLE(l, out);
    WriteLE(r, out + 4);
}

void kaxBlowfish::DecipherBlock(const uint8_t *in, uint8_t *out) const
{
    uint32_t l = ReadLE(in), r = ReadLE(in + 4);
    Decipher(l, r);
    WriteLE(l, out);
    WriteLE(r, out + 4);
}
