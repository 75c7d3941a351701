// The header and data worker of the enciphered scene files: header fields, the burial layout,
// block encipherment with its padding, and refusal of headers whose offsets do not fit.
#include "kaxBlowfish.h"
#include "kaxCipherOperator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Op = kaxCipherOperator;

std::vector<uint8_t> Material(uint8_t seed)
{
    // The step of 29 is odd, so none of the 64 values repeats, and a shifted or misplaced byte
    // shows up in a comparison. Seed 1 gives 1, 30, 59 and so on.
    std::vector<uint8_t> m(Op::kKeyMaterialSize);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<uint8_t>(seed + i * 29);
    return m;
}

// Enciphers header bytes 0-23 at `part` under the 56 bytes after the header, as a file holds it.
void EncipherHeaderInPlace(uint8_t *part)
{
    // The key is read from the buffer itself, so the 56 bytes after the header must be final
    // before this runs; changing them later makes the header undecipherable.
    const kaxBlowfish cipher(part + Op::kHeaderSize, Op::kHeaderKeySize);
    for (int at = 0; at < 24; at += 8)
        cipher.EncipherBlock(part + at, part + at);
}

TEST(CipherOperator, ConstructionAndHeaderFields)
{
    Op op;
    EXPECT_EQ(op.GetFlags(), 0x80);
    EXPECT_EQ(op.GetKeyMaterialLength(), 0u);
    // A new operator already has the cipher flag set but holds no material until `SetKeyMaterial`
    // is called.
    EXPECT_EQ(op.RefKeyMaterial(), nullptr);

    const std::vector<uint8_t> material = Material(1);
    op.SetKeyMaterial(material.data(), 64);
    // The burial offset is 2 * (e / 3) with integer division, capped at 2147483647: 16 gives 2 * 5
    // = 10, and 3221225469 gives 2147483646. The next case would reach 2147483648 and is held at
    // the cap.
    struct {
        uint32_t e;
        uint32_t p;
    } const cases[] = {
        {0, 0}, {8, 4}, {16, 10}, {24, 16}, {3221225469u, 2147483646u}, {3221225472u, 2147483647u},
        {0xFFFFFFF8u, 2147483647u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.e);
        uint8_t header[25];
        // A non-zero fill, so the zeros expected in bytes 9 to 24 must have been written by
        // `CreateHeader`.
        std::memset(header, 0xCC, sizeof header);
        EXPECT_TRUE(op.CreateHeader(header, c.e));
        EXPECT_EQ(header[0], 0x80);
        EXPECT_EQ(Op::BurialOffset(header), c.p);
        EXPECT_EQ(Op::KeyMaterialLength(header), 64u);
        for (int i = 9; i < 25; ++i)
            EXPECT_EQ(header[i], 0) << i;
        EXPECT_TRUE(Op::IsCipher(header));
    }
}

TEST(CipherOperator, BuryAndDigLayOutTheFilePart)
{
    const std::vector<uint8_t> material = Material(7);
    Op op;
    op.SetKeyMaterial(material.data(), 64);
    std::vector<uint8_t> data(48);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(200 + i);
    uint8_t header[25];
    op.CreateHeader(header, 48);   // p = 32

    std::vector<uint8_t> part(48 + 64 + 25, 0xEE);
    // The result is the number of bytes written: 25 + 48 + 64 = 137.
    ASSERT_EQ(op.BuryData(data.data(), 48, header, part.data()), part.size());
    // Data before the material, the material, the rest of the data.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 32, part.begin() + 25));
    EXPECT_TRUE(std::equal(material.begin(), material.end(), part.begin() + 25 + 32));
    EXPECT_TRUE(std::equal(data.begin() + 32, data.end(), part.begin() + 25 + 32 + 64));
    // The header is enciphered except its last byte.
    EXPECT_NE(std::memcmp(part.data(), header, 24), 0);
    EXPECT_EQ(part[24], header[24]);

    uint8_t back[25];
    // The header's key here is the 32 data bytes before the material and the first 24 bytes of the
    // material, so reading the header needs the buried part behind it.
    ASSERT_TRUE(Op::GetHeader(part.data(), back));
    EXPECT_EQ(std::memcmp(back, header, 25), 0);

    std::vector<uint8_t> dug(part.size(), 0);
    // Gives back the data length alone, 137 - 25 - 64 = 48, with the two pieces joined again.
    ASSERT_EQ(Op::DigData(part.data(), static_cast<uint32_t>(part.size()), dug.data()), 48u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), dug.begin()));
}

TEST(CipherOperator, PlainFlagsWriteOnlyTheHeader)
{
    const std::vector<uint8_t> material = Material(3);
    const std::vector<uint8_t> data(40, 1);
    uint8_t header[25];
    std::vector<uint8_t> part(40 + 64 + 25, 0);

    Op plain;
    plain.SetKeyMaterial(material.data(), 64);
    plain.SetFlags(0x01);
    plain.CreateHeader(header, 40);
    EXPECT_FALSE(Op::IsCipher(header));
    // Without the top flag bit just the 25 header bytes are written, and they are not enciphered.
    EXPECT_EQ(plain.BuryData(data.data(), 40, header, part.data()), 25u);
    EXPECT_EQ(std::memcmp(part.data(), header, 25), 0);

    // A cipher header with an operator that does not encipher: header only too.
    Op cipher;
    cipher.SetKeyMaterial(material.data(), 64);
    cipher.CreateHeader(header, 40);
    // The operator's own flags count too: a header marked as cipher is not enough when the
    // operator is set to plain.
    EXPECT_EQ(plain.BuryData(data.data(), 40, header, part.data()), 25u);
}

TEST(CipherOperator, HeaderValidityFollowsTheFlagsByte)
{
    std::vector<uint8_t> part(25 + 56);
    for (size_t i = 25; i < part.size(); ++i)
        part[i] = static_cast<uint8_t>(i * 11);
    // The two answers are independent. `IsCipher` looks at the top bit, while validity ends at
    // 131, so 132 and 0xFF are cipher headers that are not valid.
    struct {
        uint8_t flags;
        bool valid;
        bool cipher;
    } const cases[] = {{0x00, true, false}, {0x7F, true, false}, {0x80, true, true},
                       {131, true, true},   {132, false, true},  {0xFF, false, true}};
    for (const auto &c : cases) {
        // A plain `uint8_t` would be printed as a character.
        SCOPED_TRACE(int(c.flags));
        std::memset(part.data(), 0, 25);
        part[0] = c.flags;
        EncipherHeaderInPlace(part.data());
        uint8_t header[25];
        EXPECT_EQ(Op::GetHeader(part.data(), header), c.valid);
        // The header is filled in even when `GetHeader` returns false.
        EXPECT_EQ(header[0], c.flags);
        EXPECT_EQ(Op::IsCipher(header), c.cipher);
    }
}

// Headers that decipher well but whose offsets do not fit the bytes present.
TEST(CipherOperator, DigDataRefusesOffsetsBeyondTheData)
{
    const uint32_t length = 25 + 64 + 40;   // e = 40 with 64 bytes of material
    // An offset of 40 is allowed, since all the data may lie before the material; 41 is not. The
    // wrapping case guards the arithmetic: 25 + 0xFFFFFFF0 comes to 9 in 32 bits, so a check that
    // simply added the two would let it pass. The last case is one byte below 25 + 56.
    struct {
        const char *name;
        uint32_t p;
        uint32_t material;
        uint32_t length;
        uint32_t expected;
    } const cases[] = {
        {"sound", 26, 64, length, 40},
        {"burial at the end", 40, 64, length, 40},
        {"burial past the end", 41, 64, length, 0},
        {"burial offset huge", 0xFFFFFFFFu, 64, length, 0},
        {"material longer than the file", 0, 200, length, 0},
        {"material length wrapping", 0, 0xFFFFFFF0u, length, 0},
        {"too short for a header key", 0, 0, 80, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sized by the outer `length`, not by the case's own, so the 56 key bytes exist for
        // enciphering even where `DigData` is told of only 80.
        std::vector<uint8_t> part(length, 0x42);
        std::memset(part.data(), 0, 25);
        part[0] = 0x80;
        std::memcpy(part.data() + 1, &c.p, 4);   // little-endian host
        std::memcpy(part.data() + 5, &c.material, 4);
        EncipherHeaderInPlace(part.data());
        std::vector<uint8_t> out(length, 0);
        EXPECT_EQ(Op::DigData(part.data(), c.length, out.data()), c.expected);
    }
}

TEST(CipherOperator, EncodeAndDecodeData)
{
    const std::vector<uint8_t> material = Material(9);
    uint8_t key[56];
    Op::ExtractKey(material.data(), key);
    // Lengths on both sides of a block edge: 7 and 8 both round to 8, 9 to 16, 63 and 64 to 64.
    for (uint32_t length : {1u, 7u, 8u, 9u, 63u, 64u}) {
        SCOPED_TRACE(length);
        const uint32_t rounded = (length + 7) / 8 * 8;
        std::vector<uint8_t> plain(rounded, 0);
        for (uint32_t i = 0; i < length; ++i)
            plain[i] = static_cast<uint8_t>(i + 1);
        // In place, with stale bytes past the length that must count as zero.
        std::vector<uint8_t> buffer = plain;
        // If these bytes were enciphered as they stand, the result would differ from `separate`,
        // whose input has zeros there.
        std::fill(buffer.begin() + length, buffer.end(), 0x77);
        EXPECT_EQ(Op::EncodeData(buffer.data(), length, key, buffer.data()), rounded);
        std::vector<uint8_t> separate(rounded, 0x55);
        EXPECT_EQ(Op::EncodeData(plain.data(), length, key, separate.data()), rounded);
        EXPECT_EQ(buffer, separate);
        EXPECT_NE(buffer, plain);

        std::vector<uint8_t> back(rounded, 0);
        // Takes the unrounded length but deciphers whole blocks: for 9 it writes 16 bytes, and the
        // last 7 must come back as zero.
        EXPECT_TRUE(Op::DecodeData(buffer.data(), length, key, back.data()));
        EXPECT_EQ(back, plain);
    }
    // Electronic codebook: equal blocks encipher equally.
    std::vector<uint8_t> twice(16, 0xAB);
    Op::EncodeData(twice.data(), 16, key, twice.data());
    EXPECT_EQ(std::memcmp(twice.data(), twice.data() + 8, 8), 0);
}

TEST(CipherOperator, KeyDerivesFromEveryMaterialByte)
{
    const std::vector<uint8_t> material = Material(5);
    uint8_t key[56], again[56];
    Op::ExtractKey(material.data(), key);
    Op::ExtractKey(material.data(), again);
    EXPECT_EQ(std::memcmp(key, again, 56), 0);
    // The key is 56 of the 64 mixed bytes; at most 8 material bytes may leave it unchanged.
    int unchanged = 0;
    for (size_t i = 0; i < material.size(); ++i) {
        std::vector<uint8_t> other = material;
        other[i] ^= 0x10;
        Op::ExtractKey(other.data(), again);
        // Adds 1 when changing this material byte left the key as it was. The limit is 64 - 56 =
        // 8, so a ninth such byte would mean that part of the material never reaches the key.
        unchanged += std::memcmp(key, again, 56) == 0;
    }
    EXPECT_LE(unchanged, 8);
}

} // namespace
