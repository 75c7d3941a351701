// The scene-file compressor: round trips over the kinds of text it meets, the stream shapes the
// format fixes, and damaged streams, which must fail without overrunning anything.
#include "kaxCompressor.h"

#include "cipher_scene_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> b(n);
    for (auto &x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t> &text)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(kaxCompressor::Compress(text.data(), text.size(), out));
    return out;
}

void ExpectRoundTrip(const std::vector<uint8_t> &text)
{
    const std::vector<uint8_t> stream = Compress(text);
    std::vector<uint8_t> back;
    ASSERT_TRUE(kaxCompressor::Decompress(stream.data(), stream.size(), text.size(), back));
    EXPECT_TRUE(back == text);
}

std::vector<uint8_t> ReadFixture(const char *name)
{
    std::ifstream in(std::string(CIPHER_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Case {
    const char *name;
    std::vector<uint8_t> text;
};

TEST(CipherCompressor, RoundTrips)
{
    std::string repeatedLines;
    for (int i = 0; i < 3000; ++i)
        repeatedLines += "<SLOT SlotName=\"Visible\"><BOOL>1 </BOOL></SLOT>\n";
    std::string alternating;
    for (int i = 0; i < 5000; ++i)
        alternating += (i % 7 == 0) ? "xyz" : "ab";
    const Case cases[] = {
        {"one byte", Bytes("<")},
        {"two equal bytes", Bytes("aa")},
        {"tiny", Bytes("<BOX></BOX>")},
        {"all byte values", [] {
             std::vector<uint8_t> b;
             for (int r = 0; r < 3; ++r)
                 for (int i = 0; i < 256; ++i)
                     b.push_back(static_cast<uint8_t>(i));
             return b;
         }()},
        {"one repeated byte", std::vector<uint8_t>(100000, 'a')},
        {"repeated lines", Bytes(repeatedLines)},
        {"alternating phrases", Bytes(alternating)},
        {"zeros then text", [] {
             std::vector<uint8_t> b(5000, 0);
             const std::string t = "end of the zeros";
             b.insert(b.end(), t.begin(), t.end());
             return b;
         }()},
        {"random", RandomBytes(300000, 7)},
        {"random small alphabet", [] {
             std::vector<uint8_t> b = RandomBytes(200000, 9);
             for (auto &x : b)
                 x = static_cast<uint8_t>('a' + x % 3);
             return b;
         }()},
        {"cube scene fixture", ReadFixture("cube_scene.txt")},
        {"generated scene", Bytes(MakeSceneText(400000))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.text.empty());
        ExpectRoundTrip(c.text);
    }
}

// Each match length form (one, three, four and five length bytes) on a run of one byte: the run
// becomes two literals and one match whose source overlaps its target.
TEST(CipherCompressor, LongRunsUseEveryLengthForm)
{
    for (size_t n : {size_t(200), size_t(300), size_t(70000), size_t(17000000)}) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> text(n, 'q');
        const std::vector<uint8_t> stream = Compress(text);
        EXPECT_LT(stream.size(), 24u);
        std::vector<uint8_t> back;
        ASSERT_TRUE(kaxCompressor::Decompress(stream.data(), stream.size(), n, back));
        EXPECT_TRUE(back == text);
    }
}

TEST(CipherCompressor, EmptyAndOneByteStreams)
{
    std::vector<uint8_t> stream;
    ASSERT_TRUE(kaxCompressor::Compress(nullptr, 0, stream));
    EXPECT_FALSE(stream.empty());   // the finishing bytes alone
    std::vector<uint8_t> back{1, 2};
    EXPECT_TRUE(kaxCompressor::Decompress(stream.data(), stream.size(), 0, back));
    EXPECT_TRUE(back.empty());

    // One literal and the finishing bytes.
    const uint8_t one = 'x';
    ASSERT_TRUE(kaxCompressor::Compress(&one, 1, stream));
    EXPECT_LE(stream.size(), 5u);
}

// The stream is the file format: pin some so a change to the coder cannot pass unnoticed.
TEST(CipherCompressor, StreamIsStable)
{
    const struct {
        const char *text;
        const char *stream;
    } pins[] = {
        {"abracadabra abracadabra abracadabra", "e11e01bed53145b37d4392a19dbb57d09a66"},
        // The last "xab" matches the phrases after both earlier dots equally far: the newer one wins,
        // so it is sent as that phrase's stored length (the older one would need a coded length).
        {".xaby.xabz.xab", "d728d87668ca2e8415549bd65566b0"},
    };
    for (const auto &pin : pins) {
        const std::vector<uint8_t> stream = Compress(Bytes(pin.text));
        std::string hex;
        char digits[3];
        for (uint8_t b : stream) {
            std::snprintf(digits, sizeof digits, "%02x", b);
            hex += digits;
        }
        EXPECT_EQ(hex, pin.stream) << pin.text;
    }
}

// The same pin over a text long enough to reach every model's rescaling, both the doubling steps and
// the halving ones, with literals of every value and each match length form; the pinned stream must
// thaw to the text again, so streams saved before read the same.
TEST(CipherCompressor, LongStreamIsStable)
{
    std::vector<uint8_t> text = Bytes(MakeSceneText(600000, 5));
    uint8_t runByte = 'p';
    for (size_t n : {size_t(300), size_t(70000), size_t(17000000)})
        text.insert(text.end(), n, runByte++);
    const std::vector<uint8_t> noise = RandomBytes(40000, 11);
    text.insert(text.end(), noise.begin(), noise.end());
    const std::vector<uint8_t> scene = Bytes(MakeSceneText(200000, 6));
    text.insert(text.end(), scene.begin(), scene.end());

    const std::vector<uint8_t> stream = Compress(text);
    uint64_t hash = 14695981039346656037ull;   // FNV-1a
    for (uint8_t b : stream)
        hash = (hash ^ b) * 1099511628211ull;
    EXPECT_EQ(stream.size(), 227888u);
    EXPECT_EQ(hash, 17014953592005296591ull);

    std::vector<uint8_t> back;
    ASSERT_TRUE(kaxCompressor::Decompress(stream.data(), stream.size(), text.size(), back));
    EXPECT_TRUE(back == text);
}

// Compression ratio on scene text: the dictionary must actually find the repeated structure.
TEST(CipherCompressor, SceneTextShrinks)
{
    const std::vector<uint8_t> text = Bytes(MakeSceneText(200000));
    EXPECT_LT(Compress(text).size(), text.size() / 3);
}

TEST(CipherCompressor, DamagedStreamsFail)
{
    const std::vector<uint8_t> text = Bytes(MakeSceneText(50000));
    const std::vector<uint8_t> stream = Compress(text);
    std::vector<uint8_t> out;

    // All zeros decode to a match before any byte exists.
    const std::vector<uint8_t> zeros(64, 0);
    EXPECT_FALSE(kaxCompressor::Decompress(zeros.data(), zeros.size(), 100, out));

    // All ones give a value beyond every symbol's range.
    const std::vector<uint8_t> ones(64, 0xFF);
    EXPECT_FALSE(kaxCompressor::Decompress(ones.data(), ones.size(), 100, out));

    // A stream cut short cannot fill the text.
    EXPECT_FALSE(kaxCompressor::Decompress(stream.data(), stream.size() / 2, text.size(), out));

    // A text size far beyond what the stream holds fails instead of decoding zeros for ever.
    EXPECT_FALSE(kaxCompressor::Decompress(stream.data(), stream.size(), text.size() + 5000000, out));
    EXPECT_FALSE(kaxCompressor::Decompress(stream.data(), 8, 0xFFFFFFF0u, out));

    // Above the 32-bit positions of the format.
    EXPECT_FALSE(kaxCompressor::Decompress(stream.data(), stream.size(), size_t(1) << 33, out));
}

// A buffer that already holds bytes, more or fewer than the text, ends up holding the text alone;
// a damaged stream leaves it empty.
TEST(CipherCompressor, UsedBufferHoldsOnlyTheText)
{
    const std::vector<uint8_t> text = Bytes(MakeSceneText(30000, 4));
    const std::vector<uint8_t> stream = Compress(text);
    for (size_t before : {size_t(0), size_t(100), text.size() - 1, text.size() + 1, size_t(200000)}) {
        SCOPED_TRACE(before);
        std::vector<uint8_t> out(before, 0x5A);
        ASSERT_TRUE(kaxCompressor::Decompress(stream.data(), stream.size(), text.size(), out));
        EXPECT_TRUE(out == text);
        out.assign(before, 0x5A);
        EXPECT_FALSE(kaxCompressor::Decompress(stream.data(), stream.size() / 2, text.size(), out));
        EXPECT_TRUE(out.empty());
        out.assign(before, 0x5A);
        EXPECT_TRUE(kaxCompressor::Decompress(stream.data(), stream.size(), 0, out));
        EXPECT_TRUE(out.empty());
    }
}

// Arbitrary streams either fail or give exactly the bytes asked for.
TEST(CipherCompressor, ArbitraryStreamsNeverOverrun)
{
    std::vector<uint8_t> out;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const std::vector<uint8_t> junk = RandomBytes(64 + seed % 200, seed);
        const size_t n = 1 + seed * 37 % 5000;
        if (kaxCompressor::Decompress(junk.data(), junk.size(), n, out)) {
            EXPECT_EQ(out.size(), n);
        }
    }
    // A valid stream with single bytes flipped.
    const std::vector<uint8_t> text = Bytes(MakeSceneText(20000, 3));
    const std::vector<uint8_t> stream = Compress(text);
    for (size_t at = 0; at < stream.size(); at += 7) {
        std::vector<uint8_t> bent = stream;
        bent[at] ^= 0x5A;
        if (kaxCompressor::Decompress(bent.data(), bent.size(), text.size(), out)) {
            EXPECT_EQ(out.size(), text.size());
        }
    }
}

} // namespace
