// Blowfish against its designer's published electronic-codebook vectors. The vectors write each
// 32-bit half most significant byte first; the block form here reads halves little-endian.
#include "kaxBlowfish.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads two digits per byte, so "4EF9" gives 4E, F9. The i + 1 bound drops an odd last digit and
// yields an empty vector for an empty string, where size() - 1 would wrap. A pair that does not
// start with a hex digit makes std::stoul throw, which fails the test.
std::vector<uint8_t> FromHex(const std::string &hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Big-endian halves to the little-endian block form.
std::vector<uint8_t> SwapHalves(std::vector<uint8_t> b)
{
    // Each four-byte half is reversed while the halves keep their places: 4E F9 97 45 61 98 DD 78
    // becomes 45 97 F9 4E 78 DD 98 61. The indices are fixed, so b must hold at least eight bytes.
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    std::swap(b[4], b[7]);
    std::swap(b[5], b[6]);
    return b;
}

// Hex strings in the order the rows below fill them by position; reordering the fields would
// silently swap their roles. Plain and cipher need 16 digits each, because SwapHalves touches
// bytes 0 to 7.
struct Vector {
    const char *key;
    const char *plain;
    const char *cipher;
};

const Vector kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

TEST(CipherBlowfish, PublishedEcbVectorsEncipherAndDecipher)
{
    for (const Vector &v : kEcbVectors) {
        // EXPECT failures do not stop the loop, so this label tells which row failed.
        SCOPED_TRACE(std::string(v.key) + " " + v.plain);
        // The key is a plain byte string and stays in published order; only the blocks go through
        // SwapHalves.
        const std::vector<uint8_t> key = FromHex(v.key);
        const kaxBlowfish cipher(key.data(), key.size());
        const std::vector<uint8_t> plain = SwapHalves(FromHex(v.plain));
        const std::vector<uint8_t> expected = SwapHalves(FromHex(v.cipher));
        uint8_t block[8];
        cipher.EncipherBlock(plain.data(), block);
        EXPECT_EQ(std::vector<uint8_t>(block, block + 8), expected);
        // Deciphers in place, so this also requires DecipherBlock to accept the same buffer as
        // input and output. It starts from the block just enciphered, not from the published
        // cipher text.
        cipher.DecipherBlock(block, block);
        EXPECT_EQ(std::vector<uint8_t>(block, block + 8), plain);
    }
}

// The variable-key-length vectors: prefixes of one 24-byte key on one block.
TEST(CipherBlowfish, PublishedKeyLengthVectors)
{
    const std::vector<uint8_t> key = FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    // Entry n - 1 belongs to the key made of the first n bytes: F0 alone gives F9AD597C49DB005E.
    // The table needs one entry for each key byte, 24 here, or the loop reads past its end.
    const char *expected[] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
        "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
        "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
        "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
        "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    const std::vector<uint8_t> plain = SwapHalves(FromHex("FEDCBA9876543210"));
    // Starts at 1 because an empty key has no entry in the table.
    for (size_t length = 1; length <= key.size(); ++length) {
        SCOPED_TRACE(length);
        const kaxBlowfish cipher(key.data(), length);
        uint8_t block[8];
        cipher.EncipherBlock(plain.data(), block);
        EXPECT_EQ(std::vector<uint8_t>(block, block + 8), SwapHalves(FromHex(expected[length - 1])));
    }
}

// The scene files key with 56 bytes: a key longer than that uses its first 56.
TEST(CipherBlowfish, KeyBeyondFiftySixBytesIsCut)
{
    std::vector<uint8_t> key(64);
    // The cast keeps the low eight bits, so i = 7 gives 260 and stores 4. As 37 is odd, all 64
    // bytes differ, and key[55] is 244 while key[0] is 1.
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(i * 37 + 1);
    // The first two keys differ only in bytes 56 to 63, the last two only in byte 55.
    const kaxBlowfish full(key.data(), 64), cut(key.data(), 56), shorter(key.data(), 55);
    // Encipher overwrites its arguments, so each cipher gets its own copy of the same block.
    uint32_t l1 = 1, r1 = 2, l2 = 1, r2 = 2, l3 = 1, r3 = 2;
    full.Encipher(l1, r1);
    cut.Encipher(l2, r2);
    shorter.Encipher(l3, r3);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
    // Shows that the 56th byte still counts; without this check, a cut at 55 bytes or fewer would
    // pass too.
    EXPECT_NE(l1, l3);
}

} // namespace
