// Pictures of the texture section: decoding to power-of-two sides through the image library, and
// the conversions between decoder pixels, texture pixels, grey transparency and the alpha channel,
// on small images whose rows carry padding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <windows.h>

#include "TextureImages.h"
#include "material_test_support.h"
#include "kaxPrivateBitmap.h"
#include "kaxTestFolder.h"
#include "kaxTextureData.h"

namespace {

using Bitmap = std::unique_ptr<kaxPrivateBitmap>;

// w x h at `depth` with rows aligned to 2 bytes; pixel (x, y) is (10x + y, 20 + y, 100 + x, 40x + 7),
// of which an 8-bit picture holds the first byte.
Bitmap Make(int w, int h, int depth)
{
    Bitmap b(new kaxPrivateBitmap(2));
    b->Allocate(w, h, depth);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // DataX() is the length of a row in bytes with its padding, so rows are stepped by it
            // and not by w * depth / 8.
            unsigned char *p = b->Data() + y * b->DataX() + x * depth / 8;
            // The formulas keep neighbouring pixels apart and must stay below 256 for the sizes
            // used: at x = 3, y = 3 they give 33, 23, 103 and 127.
            p[0] = static_cast<unsigned char>(10 * x + y);
            if (depth < 24)
                continue;  // one grey byte a pixel
            p[1] = static_cast<unsigned char>(20 + y);
            p[2] = static_cast<unsigned char>(100 + x);
            if (depth == 32)
                p[3] = static_cast<unsigned char>(40 * x + 7);
        }
    return b;
}

// Points at the first byte of pixel (x, y). The caller may read Depth() / 8 bytes from there; x
// and y are not checked.
unsigned char const *Px(kaxPrivateBitmap const &b, int x, int y)
{
    return b.Data() + y * b.DataX() + x * b.Depth() / 8;
}

TEST(TextureImages, ConversionsHonourPaddedRows)
{
    // 3 pixels of 3 bytes: rows of 10 bytes, one of them padding.
    Bitmap rgb = Make(3, 2, 24);
    // Asserted before anything else: if the rows had no padding, a conversion that ignored the row
    // length would pass the checks below as well.
    ASSERT_EQ(rgb->DataX(), 10);
    Bitmap argb = Make(3, 2, 32);

    Bitmap swapped(CopyBitmapSwapped(rgb.get()));
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->Depth(), 24);
    // The source pixel (2, 1) is (21, 21, 102); the first and third bytes change places. It lies
    // in the second row, so a wrong row length would show.
    unsigned char const *p = Px(*swapped, 2, 1);
    EXPECT_EQ(p[0], 102);
    EXPECT_EQ(p[1], 21);
    EXPECT_EQ(p[2], 21);

    // From (11, 21, 101, 47) at (1, 1) the texture holds 101 first and 11 third, while the alpha,
    // 40 * 1 + 7 = 47, stays in the fourth byte.
    std::unique_ptr<kaxTextureData> texture(TextureFromBitmap(argb.get()));
    ASSERT_TRUE(texture);
    EXPECT_EQ(Px(*texture, 1, 1)[0], 101);
    EXPECT_EQ(Px(*texture, 1, 1)[2], 11);
    EXPECT_EQ(Px(*texture, 1, 1)[3], 47);

    struct {
        char const *name;
        kaxPrivateBitmap *(*op)(kaxPrivateBitmap const *);
        kaxPrivateBitmap const *input;
        // Depth of the result, not of the input: the alpha view turns 32 bits into 24 and Opaque32
        // turns 24 into 32. It also limits how many expected bytes are compared, so the closing 0
        // of the 24-bit rows is a filler. The 87 in the table is the alpha at x = 2, 40 * 2 + 7.
        int depth;
        int x, y;
        unsigned char expected[4];
    } const cases[] = {
        // grey of (10, 20, 101) is 43
        {"grey 32", AlphaFromGrey, argb.get(), 32, 1, 0, {255, 255, 255, 43}},
        {"grey 24", AlphaFromGrey, rgb.get(), 24, 1, 0, {43, 43, 43, 0}},
        {"white 24", WhiteBitmap, rgb.get(), 24, 2, 1, {255, 255, 255, 0}},
        {"white 32", WhiteBitmap, argb.get(), 32, 2, 1, {255, 255, 255, 255}},
        {"alpha view 32", AlphaView, argb.get(), 24, 2, 0, {87, 87, 87, 0}},
        {"alpha view 24", AlphaView, rgb.get(), 24, 2, 0, {255, 255, 255, 0}},
        {"opaque 24", Opaque32, rgb.get(), 32, 2, 1, {21, 21, 102, 255}},
        {"opaque 32", Opaque32, argb.get(), 32, 2, 1, {21, 21, 102, 87}},
    };
    for (auto const &c : cases) {
        Bitmap out(c.op(c.input));
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->X(), 3) << c.name;
        EXPECT_EQ(out->Depth(), c.depth) << c.name;
        for (int k = 0; k < c.depth / 8; ++k)
            EXPECT_EQ(Px(*out, c.x, c.y)[k], c.expected[k]) << c.name << " byte " << k;
    }
}

TEST(TextureImages, OtherDepthsAndMissingInputsGiveNothing)
{
    // One byte a pixel is a depth that none of the conversions called with it accepts; they return
    // null instead of a picture.
    Bitmap grey = Make(2, 2, 8);
    Bitmap ok = Make(2, 2, 32);
    EXPECT_EQ(CopyBitmapSwapped(nullptr), nullptr);
    EXPECT_EQ(CopyBitmapSwapped(grey.get()), nullptr);
    EXPECT_EQ(TextureFromBitmap(grey.get()), nullptr);
    EXPECT_EQ(AlphaFromGrey(grey.get()), nullptr);
    EXPECT_EQ(WhiteBitmap(nullptr), nullptr);
    EXPECT_EQ(AlphaView(grey.get()), nullptr);
    EXPECT_EQ(CombineAlpha(ok.get(), nullptr), nullptr);
    // The alpha picture is a good one here, so it is the depth of the colour picture that is
    // refused.
    EXPECT_EQ(CombineAlpha(grey.get(), ok.get()), nullptr);
    // Never allocated, so it has no pixels and no usable depth.
    kaxPrivateBitmap empty(2);
    EXPECT_EQ(Opaque32(&empty), nullptr);
}

TEST(TextureImages, CombineTakesColourAndResampledAlpha)
{
    // A 4 x 4 colour with a uniform 2 x 2 grey transparency: every alpha is that grey.
    Bitmap colour = Make(4, 4, 24);
    Bitmap grey(new kaxPrivateBitmap(2));
    grey->Allocate(2, 2, 32);
    // Rows of 2 * 4 = 8 bytes need no padding at this alignment, so the data can be walked as one
    // run of pixels. White with the grey in the fourth byte is the layout AlphaFromGrey gives for
    // 32 bits. One uniform value keeps the expected alpha independent of how the enlargement to 4
    // x 4 mixes pixels.
    for (int i = 0; i < grey->DataLength(); i += 4) {
        grey->Data()[i] = grey->Data()[i + 1] = grey->Data()[i + 2] = 255;
        grey->Data()[i + 3] = 90;
    }
    Bitmap combined(CombineAlpha(colour.get(), grey.get()));
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->X(), 4);
    EXPECT_EQ(combined->Y(), 4);
    EXPECT_EQ(combined->Depth(), 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Px(*combined, x, y)[3], 90) << x << "," << y;
            // Bytes 0 and 2 differ in each pixel (0 and 100 at the origin), so colour copied with
            // its channels swapped would fail here.
            EXPECT_EQ(Px(*combined, x, y)[0], Px(*colour, x, y)[0]);
            EXPECT_EQ(Px(*combined, x, y)[2], Px(*colour, x, y)[2]);
        }
    // A 24-bit grey picture carries the alpha in its grey; white is opaque.
    Bitmap white(WhiteBitmap(colour.get()));
    Bitmap opaque(CombineAlpha(colour.get(), white.get()));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(Px(*opaque, 3, 3)[3], 255);
}

TEST(TextureImages, PowerOfTwoSides)
{
    // 0 counts as 1, and a power of two stays as it is. Above 0x80000000 the next power would be 2
    // to the 32nd, which a 32-bit unsigned cannot hold, and the result is 0.
    struct {
        unsigned n, expected;
    } const cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {60, 64}, {64, 64}, {100, 128}, {0x80000001u, 0}};
    for (auto const &c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << c.n;
}

class TextureDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no decoding is tried
        // without the library.
        ASSERT_TRUE(materialtest::UseStagedImageLibrary());
        folder = kaxtest::TestPath("");
    }
    std::string Write(int w, int h)
    {
        std::string const path = folder + "/i" + std::to_string(w) + "x" + std::to_string(h) + ".bmp";
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before the path is returned and opened for decoding. The third byte is 200 in every
        // pixel, so it can still be compared after the image has been resampled.
        std::ofstream(path, std::ios::binary) << materialtest::Bmp(w, h, [](int x, int y) {
            return std::array<unsigned char, 3>{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 200};
        });
        return path;
    }
    std::string folder;
};

TEST_F(TextureDecode, ImagesBecomePowerOfTwoTextures)
{
    // Each side is raised on its own, so the proportions may change: 100 x 60 becomes 128 x 64,
    // and 3 x 5 becomes 4 x 8.
    struct {
        int w, h, W, H;
    } const cases[] = {{100, 60, 128, 64}, {64, 64, 64, 64}, {1, 1, 1, 1}, {3, 5, 4, 8}};
    for (auto const &c : cases) {
        // Starts as a value no case expects, so the comparison below proves that the call wrote
        // it.
        StrPtr format("x");
        std::unique_ptr<kaxTextureData> t(LoadTextureImage(StrPtr(Write(c.w, c.h).c_str()), format));
        ASSERT_TRUE(t) << c.w << "x" << c.h;
        EXPECT_EQ(t->X(), c.W);
        EXPECT_EQ(t->Y(), c.H);
        EXPECT_EQ(t->Depth(), 32);
        EXPECT_EQ(format, StrPtr("BMP"));
        // Blue first, as the library gives it.
        EXPECT_EQ(t->Data()[2], 200);
        EXPECT_EQ(t->Data()[3], 255);
    }
    // Again a foreign start value: a failed decode must clear the format and not leave the
    // caller's old text.
    StrPtr format("x");
    std::string const junk = folder + "/junk.bmp";
    std::ofstream(junk, std::ios::binary) << "not an image";
    EXPECT_EQ(LoadTextureImage(StrPtr(junk.c_str()), format), nullptr);
    EXPECT_EQ(format, StrPtr(""));
    EXPECT_EQ(LoadTextureImage(StrPtr((folder + "/missing.bmp").c_str()), format), nullptr);
}

} // namespace
