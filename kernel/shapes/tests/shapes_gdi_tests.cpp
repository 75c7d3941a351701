// Text bitmaps through the GDI layer, and image textures through the image-conversion library
// loaded from the install folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include <windows.h>

#include "kaxFont.h"
#include "kaxGdi.h"
#include "kaxPrivateBitmap.h"
#include "kaxTestFolder.h"
#include "kaxTextBitmap.h"
#include "kaxTextureData.h"
#include "kaxTextureLoad.h"
#include "shapes_test_support.h"

namespace {

// Every character but the space is a 3 x 5 block standing on the baseline and advancing 4
// pixels; the space advances 2. Ascent 6, descent 2: the cell is 8 pixels high.
class BlockFace : public KaxFontFace {
public:
    BlockFace()
    {
        m_metrics.ascent = 6;
        m_metrics.descent = 2;
        m_metrics.aveCharWidth = 4;
        m_metrics.maxCharWidth = 4;
    }
    KaxFontMetrics const &Metrics() const override { return m_metrics; }
    int Advance(char32_t ch) override { return ch == U' ' ? 2 : 4; }
    // The image spans 5 rows up from the baseline and 15 coverage bytes, 3 x 5, all fully inked.
    // As the advance is 4, the fourth column stays blank and separates neighbouring blocks. The
    // space reports no image, so only its advance counts.
    bool Glyph(char32_t ch, bool, KaxGlyphImage &out) override
    {
        if (ch == U' ')
            return false;
        out.advance = 4;
        out.left = 0;
        out.top = 5;
        out.width = 3;
        out.height = 5;
        out.coverage.assign(15, 255);
        return true;
    }

private:
    KaxFontMetrics m_metrics;
};

// Stands in for the real fonts: whatever is asked for, it hands out a block face, and it keeps the
// last request so that a test can check how a kaxFont was turned into a LOGFONTA.
class BlockEngine : public KaxFontEngine {
public:
    std::shared_ptr<KaxFontFace> Open(LOGFONTA const &lf) override
    {
        opened = lf;
        return std::make_shared<BlockFace>();
    }
    LOGFONTA opened{};
};

// Installs the block engine for one test and puts the earlier one back. TearDown runs before the
// engine member is destroyed, so the GDI layer is not left with a pointer to a dead engine.
class TextBitmap : public ::testing::Test {
protected:
    void SetUp() override { m_before = kaxGdiSetFontEngine(&engine); }
    void TearDown() override { kaxGdiSetFontEngine(m_before); }
    BlockEngine engine;

private:
    KaxFontEngine *m_before = nullptr;
};

// Rows are DataX() bytes apart and the leftmost pixel is the highest bit: x = 10 is bit 5 of the
// row's second byte. storedRow counts from the bottom of the picture.
bool Bit(kaxPrivateBitmap const &b, int x, int storedRow)
{
    unsigned char const *row = b.Data() + storedRow * b.DataX();
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

TEST_F(TextBitmap, WidthRoundsUpToSixteenAndTheTextIsCentred)
{
    kaxFont font(StrPtr("MS PGothic"), 10.0f, false, true);
    kaxPrivateBitmap b;
    // Eight blocks and a space: 34 pixels, in a bitmap 48 wide starting at x = 7.
    ASSERT_TRUE(CreateTextBitmap("aaaaaaaa ", b, font));
    // 8 x 4 + 2 = 34 rounds up to 48, the next multiple of 16; the 14 spare pixels are halved into
    // the margin of 7. At one bit a pixel a row then takes 6 bytes.
    EXPECT_EQ(b.X(), 48);
    EXPECT_EQ(b.Y(), 8);
    EXPECT_EQ(b.Depth(), 1);
    EXPECT_EQ(b.DataX(), 6);
    EXPECT_EQ(engine.opened.lfHeight, 13); // 10 points at 96 pixels an inch
    EXPECT_EQ(engine.opened.lfWeight, 800);
    EXPECT_EQ(engine.opened.lfCharSet, SHIFTJIS_CHARSET);
    // The first stored row is the bottom row of the cell (below the baseline: empty); the block
    // covers cell rows 1 to 5, stored rows 2 to 6.
    for (int x = 0; x < 48; ++x) {
        // The eight blocks end at x = 39; within each step of 4 pixels the first 3 are inked. The
        // space and both margins must stay clear.
        bool inBlock = x >= 7 && x < 7 + 32 && (x - 7) % 4 < 3;
        EXPECT_FALSE(Bit(b, x, 0)) << x;
        EXPECT_EQ(Bit(b, x, 4), inBlock) << x;
        EXPECT_FALSE(Bit(b, x, 7)) << x;
    }
    // The reversed bitmap has the same layout with every bit flipped, margins included. The cast
    // below is needed because ~ promotes the byte to int, which would compare as a negative
    // number.
    kaxPrivateBitmap r;
    ASSERT_TRUE(CreateReverseTextBitmap("aaaaaaaa ", r, font));
    ASSERT_EQ(r.DataLength(), b.DataLength());
    for (int i = 0; i < b.DataLength(); ++i)
        EXPECT_EQ(r.Data()[i], static_cast<unsigned char>(~b.Data()[i])) << i;

    ASSERT_TRUE(CreateTextBitmap("aaaaaaaa", b, font)); // 32 pixels: no rounding, no margin
    EXPECT_EQ(b.X(), 32);
    EXPECT_TRUE(Bit(b, 0, 4));
}

TEST_F(TextBitmap, NullAndEmptyTexts)
{
    // The last two flags are italic and bold, as the lfItalic and lfWeight checks below show.
    kaxFont font(StrPtr("A face name far longer than the thirty-one characters a font takes"), 12.0f, true, false);
    kaxPrivateBitmap b;
    // Gives the bitmap a known size, so that the refused null text can be seen to leave it alone.
    b.Allocate(16, 2, 1);
    EXPECT_FALSE(CreateTextBitmap(nullptr, b, font));
    EXPECT_EQ(b.X(), 16);
    EXPECT_TRUE(CreateTextBitmap("", b, font));
    EXPECT_EQ(b.X(), 16); // an italic text is one average character wider, even an empty one
    // Upright empty text has no width at all, and that still counts as success, unlike a null
    // text.
    EXPECT_TRUE(CreateTextBitmap("", b, kaxFont(StrPtr("MS PGothic"), 12.0f, false, false)));
    EXPECT_EQ(b.X(), 0);
    EXPECT_EQ(engine.opened.lfItalic, 0);
    CreateTextBitmap("a", b, font);
    // lfFaceName has 32 bytes, the last one for the terminator, so the long name is cut to 31
    // characters.
    EXPECT_EQ(std::strlen(engine.opened.lfFaceName), 31u);
    EXPECT_EQ(engine.opened.lfItalic, 1);
    EXPECT_EQ(engine.opened.lfWeight, 400);
}

TEST_F(TextBitmap, SizesBeyondTheHeightFieldAskForItsLimit)
{
    // Heights are size x 96 / 72: 10 gives 13.33 and so 13, -1 gives -1.33 and so -1. Results
    // outside a 32-bit LONG stop at its ends, and NaN, which has no order to clamp by, becomes 0.
    // The lowest value is written as a subtraction because 2147483648 does not fit an int before
    // it is negated.
    struct Case {
        float size;
        LONG height;
    } const cases[] = {
        {10.0f, 13},
        {-1.0f, -1},
        {4294967295.0f, 2147483647},
        {-1e30f, -2147483647 - 1},
        {std::numeric_limits<float>::infinity(), 2147483647},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (Case const &c : cases) {
        kaxPrivateBitmap b;
        CreateTextBitmap("a", b, kaxFont(StrPtr("MS PGothic"), c.size, false, false));
        EXPECT_EQ(engine.opened.lfHeight, c.height) << c.size;
    }
}

// A 2 x 1 BMP of 24 bits: pixels stored (B, G, R) = (10, 20, 30) and (40, 50, 60); 62 bytes.
std::string TwoPixelBmp()
{
    std::string b = "BM";
    // Writes the lowest byte first, as BMP headers are stored, whatever the byte order of the
    // machine.
    auto le32 = [&b](unsigned v) {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto le16 = [&b](unsigned v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    };
    // The file size, a reserved field and the offset of the pixels: 14 bytes of file header plus
    // 40 of info header make 54.
    le32(62);
    le32(0);
    le32(54);
    le32(40);
    le32(2);
    le32(1);
    le16(1);
    le16(24);
    for (int i = 0; i < 6; ++i)
        le32(0);
    // Rows are padded to a multiple of 4 bytes, so 6 colour bytes take 8. The explicit length
    // keeps the two zeros, which would otherwise end the string.
    b += std::string("\x0a\x14\x1e\x28\x32\x3c\0\0", 8);
    return b;
}

class ImageTextures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A registry file of this case's own: the cases of this program run side by side, and one
        // of them points the install folder nowhere.
        setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        std::string stage = KAX_STAGE_DIR;
        // The length of a REG_SZ value includes its terminating zero, hence the + 1.
        RegSetValueExA(key, "INSTALLDIR", 0, REG_SZ, reinterpret_cast<BYTE const *>(stage.c_str()),
                       static_cast<DWORD>(stage.size() + 1));
        RegCloseKey(key);
        folder = kaxtest::TestPath("");
        temp = folder + "/temp";
        std::filesystem::create_directories(temp);
        // Temporary files go to this folder, so that TempFiles() counts those of this case alone.
        setenv("TMPDIR", temp.c_str(), 1);
        bmp = folder + "/two.bmp";
        // The stream is a temporary, closed at the end of the statement, so the whole file is on
        // disk before a test reads it.
        std::ofstream(bmp, std::ios::binary) << TwoPixelBmp();
    }
    unsigned TempFiles() const
    {
        unsigned n = 0;
        // rfind with position 0 can match only at the start of the name, which makes it a prefix
        // test; the comparison adds 0 or 1.
        for (auto const &e : std::filesystem::directory_iterator(temp))
            n += e.path().filename().string().rfind("SXT", 0) == 0;
        return n;
    }
    std::string folder, temp, bmp;
};

TEST_F(ImageTextures, ImageFileBecomesATextureOwningItsCopy)
{
    std::unique_ptr<kaxTextureData> t(NewTextureFromBMP(StrPtr(bmp.c_str())));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->X(), 2);
    EXPECT_EQ(t->Y(), 1);
    ASSERT_EQ(t->Depth(), 32);
    // Blue, green, red has become red, green, blue, with an opaque alpha added to each pixel. Both
    // sides are powers of two already, so no resampling alters the values.
    unsigned char const first[8] = {30, 20, 10, 255, 60, 50, 40, 255};
    EXPECT_EQ(std::memcmp(t->Data(), first, 8), 0);
    EXPECT_EQ(TempFiles(), 1u);
    // The texture owns its temporary copy, so destroying it must delete the file.
    t.reset();
    EXPECT_EQ(TempFiles(), 0u);

    std::string junk = folder + "/junk.bmp";
    std::ofstream(junk, std::ios::binary) << "not an image";
    EXPECT_EQ(NewTextureFromBMP(StrPtr(junk.c_str())), nullptr);
    EXPECT_EQ(TempFiles(), 0u); // the copy of an image that failed is gone
}

TEST_F(ImageTextures, EmbeddedImageFileRoundTrips)
{
    std::string data;
    {
        // The BMP's 62 bytes in base64: a line of 80 characters, then 4 ending in one '='.
        static char const alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string bytes = TwoPixelBmp();
        // Each 3 bytes become 4 characters of 6 bits: 42 4D 3E gives 16, 36, 52, 62, or "Qk0+".
        // The last group has only 2 bytes and ends in "=".
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
            if (i + 1 < bytes.size())
                v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size())
                v |= static_cast<unsigned char>(bytes[i + 2]);
            data += alphabet[v >> 18];
            data += alphabet[(v >> 12) & 63];
            data += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
            data += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
            // A full line and its newline take 81 characters, so a remainder of 80 marks a line
            // that has just filled up. The 84 characters here break once.
            if (data.size() % 81 == 80)
                data += '\n';
        }
    }
    std::string text = "<KAS /1.0>\n\tTexture {\n\t\tName = \"#wall\"\n\t\tImageType = \"BMP\"\n\t\t(3, 0.5)\n\t\t{\n" +
                       data + "\n\t\t}\n\t}\n\tMaterial [1 1 1:::0]\n</KAS>\n ";
    shapetest::FakeKernel kernel;
    // Held by pointer so that the shape can be destroyed while the kernel and its texture manager
    // still live.
    auto shape = std::make_unique<kaxShape>();
    ASSERT_TRUE(shapetest::ReadShape(*shape, text, kernel.kernel())) << text;
    unsigned id = shape->Materials()[0].GetTextureID();
    kaxTextureData *t = kernel.manager.TexDataAt(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Depth(), 32);
    EXPECT_EQ(t->Data()[0], 30);
    EXPECT_EQ(t->MeasureX(), 3.0f); // the measures read are applied
    EXPECT_STREQ(t->RefTextureFormat().data(), "BMP");
    EXPECT_EQ(TempFiles(), 1u);

    std::string again = shapetest::WriteShape(*shape, kernel.kernel());
    EXPECT_NE(again.find("Name = \"#wall\"\n\t\tImageType = \"BMP\"\n\t\t(3, 0.5)\n"), std::string::npos) << again;
    // Starting after the measures skips the brace that opens the Texture section and finds the one
    // of the image data. Base64 has no "}", so the next one closes the block.
    std::size_t open = again.find("{\n", again.find("(3, 0.5)"));
    std::size_t close = again.find("}", open);
    std::string block = again.substr(open + 2, close - open - 2);
    // The writer's indentation is dropped but its line breaks are kept, so the comparison also
    // checks that lines break after 80 characters.
    std::string flat;
    for (char c : block)
        if (c != '\t')
            flat += c;
    EXPECT_EQ(flat.substr(0, flat.rfind('\n') + 1), data + "\n");
    // With the shape gone its texture must be released too, and the temporary file with it.
    shape.reset();
    EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(ImageTextures, ImageTypeWithAMissingLibraryFailsTheSection)
{
    HKEY key = nullptr;
    // Opens the key SetUp made and replaces its value with a folder that is never created, so the
    // image library cannot be found there.
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    std::string nowhere = folder + "/nowhere";
    RegSetValueExA(key, "INSTALLDIR", 0, REG_SZ, reinterpret_cast<BYTE const *>(nowhere.c_str()),
                   static_cast<DWORD>(nowhere.size() + 1));
    RegCloseKey(key);
    shapetest::FakeKernel kernel;
    kaxShape s;
    EXPECT_FALSE(shapetest::ReadShape(
        s, "<KAS> Texture { Name = \"#x\" ImageType = \"PNG\" { QUJD } } Material [1 1 1] </KAS>", kernel.kernel()));
    // The failed section costs only the texture: the shape still ends up with one material, and
    // neither a registered texture nor a temporary file remains.
    EXPECT_EQ(s.Materials().GetLength(), 1u);
    EXPECT_EQ(kernel.manager.LengthTextureArray(), 0u);
    EXPECT_EQ(TempFiles(), 0u);
}

} // namespace
