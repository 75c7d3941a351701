// Texture loading, texture coordinates and textures inside shape text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>

#include "kaxPolygon.h"
#include "kaxRasterImage.h"
#include "kaxShapeUtil.h"
#include "kaxTestFolder.h"
#include "kaxTextureData.h"
#include "kaxTextureLoad.h"
#include "shapes_test_support.h"

namespace {

void WriteFile(std::string const &path, std::string const &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Writes three 32-bit numbers, least significant byte first, then the pixels: a width of 3 becomes
// 03 00 00 00 in a 12-byte header. The pixel length is not compared with the sizes, so tests can
// declare more than they supply.
std::string Kat(unsigned w, unsigned h, unsigned bits, std::string const &pixels)
{
    std::string s;
    for (unsigned v : {w, h, bits})
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s + pixels;
}

bool Exists(StrPtr const &path)
{
    std::FILE *f = std::fopen(path.data(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

TEST(TextureLoad, SizesAndStretching)
{
    // Each pair is an input and the power of two it rounds up to: 64 stays, 65 gives 128 and zero
    // gives 1. Above 0x80000000 the next power does not fit in 32 bits, so the result is 0.
    unsigned const sizes[][2] = {{0, 1}, {1, 1}, {3, 4}, {64, 64}, {65, 128}, {0x80000001u, 0}};
    for (auto const &c : sizes)
        EXPECT_EQ(CulcTextureSize(c[0]), c[1]) << c[0];

    unsigned char const two[6] = {10, 20, 30, 40, 50, 60};
    unsigned char *out = nullptr;
    // Two pixels of 3 bytes become four by repeating each whole pixel, without blending. The
    // caller must release the array with delete[].
    ASSERT_TRUE(CopyStretch(two, out, 2, 1, 1, 4, 1, 1, 3));
    unsigned char const expected[12] = {10, 20, 30, 10, 20, 30, 40, 50, 60, 40, 50, 60};
    EXPECT_EQ(std::memcmp(out, expected, 12), 0);
    delete[] out;
    EXPECT_FALSE(CopyStretch(two, out, 2, 1, 1, 4, 1, 1, 2));
}

TEST(TextureLoad, KatFilesAndTheirFaults)
{
    std::string dir = kaxtest::TestPath("");
    std::string good = dir + "/good.kat", square = dir + "/square.kat";
    WriteFile(good, Kat(3, 5, 24, std::string(45, '\x7f')));
    std::string px;
    for (int i = 0; i < 32; ++i)
        px += static_cast<char>(i);
    WriteFile(square, Kat(4, 8, 8 * 0 + 8, "")); // 8 bits a pixel: refused
    std::unique_ptr<kaxTextureData> t(LoadTexFromKAT(StrPtr(good.c_str())));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->X(), 4);
    EXPECT_EQ(t->Y(), 8);
    EXPECT_EQ(t->Depth(), 24);
    EXPECT_EQ(LoadTexFromKAT(StrPtr(square.c_str())), nullptr);
    // Each entry fails for its own reason: 63 bytes where 4 x 4 x 4 needs 64, a byte count that
    // overflows 32 bits, a width of 20000 although its 60000 bytes are all there, a width of zero,
    // and a file that ends after the first header number.
    struct Bad {
        char const *name;
        std::string bytes;
    } const bad[] = {
        {"short.kat", Kat(4, 4, 32, std::string(63, 'x'))},
        {"huge.kat", Kat(0x7FFFFFFF, 0x7FFFFFFF, 32, "xxxx")},
        {"wide.kat", Kat(20000, 1, 24, std::string(60000, 'x'))},
        {"empty.kat", Kat(0, 4, 24, "")},
        {"header.kat", std::string("\x04\0\0\0", 4)},
    };
    for (auto const &b : bad) {
        std::string path = dir + "/" + b.name;
        WriteFile(path, b.bytes);
        // This texture lives on the stack, so a failing load must neither delete it nor leave a
        // size in it.
        kaxTextureData given;
        EXPECT_EQ(LoadTexFromKAT(StrPtr(path.c_str()), &given), nullptr) << b.name;
        EXPECT_EQ(given.X(), 0) << b.name;
    }
    // A few bytes that declare the largest picture allowed (1 GiB) cost only what they hold.
    std::string tiny = dir + "/tiny.kat";
    WriteFile(tiny, Kat(16384, 16384, 32, "xxxx"));
    rusage before{}, after{};
    // ru_maxrss is a peak that does not fall, so memory the loader fills and frees before
    // returning still counts. Linux gives it in kilobytes, which makes the limit 64 MiB.
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(LoadTexFromKAT(StrPtr(tiny.c_str())), nullptr);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes taken for a file of 16 bytes";
    std::string exact = dir + "/exact.kat";
    WriteFile(exact, Kat(4, 8, 32, std::string(128, 'z')));
    std::unique_ptr<kaxTextureData> e(LoadTexFromKAT(StrPtr(exact.c_str())));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Data()[127], 'z');
}

TEST(TextureLoad, RasterImagesBecomeTexturesInRgbOrder)
{
    kaxRasterImage image;
    image.width = 1;
    image.height = 1;
    image.bitsPerPixel = 32;
    image.bits = {10, 20, 30, 0}; // B, G, R and no alpha at all
    std::unique_ptr<kaxTextureData> t(kaxTextureFromRaster(image));
    ASSERT_TRUE(t);
    unsigned char const opaque[4] = {30, 20, 10, 255}; // else the alpha test would drop every pixel
    EXPECT_EQ(std::memcmp(t->Data(), opaque, 4), 0);
    image.bits = {10, 20, 30, 7};
    t.reset(kaxTextureFromRaster(image));
    EXPECT_EQ(t->Data()[3], 7);
    image.bitsPerPixel = 24;
    image.width = 3;
    // Three pixels take 9 of the 12 bytes. The width then grows from 3 to 4, and the first byte
    // out is 3, the red of the first pixel.
    image.bits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}; // a row padded to 4 bytes
    t.reset(kaxTextureFromRaster(image));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->X(), 4);
    EXPECT_EQ(t->Depth(), 24);
    EXPECT_EQ(t->Data()[0], 3);
    image.bitsPerPixel = 16;
    EXPECT_EQ(kaxTextureFromRaster(image), nullptr);
    // The depth returns to 24 so that the next refusal comes from the short buffer, 5 bytes where
    // the row needs 12, and not from the depth.
    image.bitsPerPixel = 24;
    image.bits.resize(5); // fewer bytes than the size promises
    EXPECT_EQ(kaxTextureFromRaster(image), nullptr);
}

TEST(TextureLoad, MissingImageFileGivesNoTexture)
{
    std::string dir = kaxtest::TestPath("");
    EXPECT_EQ(NewTextureFromBMP(StrPtr((dir + "/none.bmp").c_str())), nullptr);
}

TEST(TextureCoords, Generators)
{
    kadVector3 const a(0, 0, 1), b(0, 1, 0);
    // With a along z and b along y, x and y map as (v + 1) / 2: x = 1 gives 1 and y = -1 gives 0.
    // The 5 along a has no influence.
    kadPoint p = CulcTexCoordLiner(kadPosition(1, -1, 5), a, b);
    EXPECT_NEAR(p.X(), 1, 1e-6);
    EXPECT_NEAR(p.Y(), 0, 1e-6);
    // The first coordinate is the turn around b, measured from a: x is a quarter turn, 0.25, and
    // -z a half, 0.5. The second is 0.5 at the equator and 1 at the pole, whatever the distance
    // from the centre.
    p = CulcTexCoordOrb(kadPosition(1, 0, 0), a, b);
    EXPECT_NEAR(p.X(), 0.25, 1e-6);
    EXPECT_NEAR(p.Y(), 0.5, 1e-6);
    p = CulcTexCoordOrb(kadPosition(0, 0, -1), a, b);
    EXPECT_NEAR(p.X(), 0.5, 1e-6);
    p = CulcTexCoordOrb(kadPosition(0, 2, 0), a, b);
    EXPECT_NEAR(p.X(), 0, 1e-6);
    EXPECT_NEAR(p.Y(), 1, 1e-6);
    p = CulcTexCoordCylinder(kadPosition(0, 0.5f, -1), a, b);
    EXPECT_NEAR(p.X(), 0.5, 1e-6);
    EXPECT_NEAR(p.Y(), 0.75, 1e-6);

    std::unique_ptr<kaxShape> cube(CreateCube());
    CulcTextureCoords(cube.get(), KAX_TEXTURE_LINEAR);
    EXPECT_EQ(cube->TexCoords().GetLength(), 8u);
    EXPECT_EQ(cube->Vertices()[6].GetTexCoordID(), 6u);
    EXPECT_NEAR(cube->TexCoords()[6].X(), 0, 1e-6);
    CulcTextureCoords(nullptr, KAX_TEXTURE_LINEAR);
}

// A shape with one textured material over a raw 2 x 2 texture held in the fake kernel.
struct TexturedShape {
    // Declared before the shape so that it is destroyed after it: the materials still need the
    // manager when they give up their locks.
    shapetest::FakeKernel kernel;
    kaxTextureData *texture = new kaxTextureData();
    kaxShape shape;
    unsigned id;
    TexturedShape(char const *name = "#?brick")
    {
        unsigned char const px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 9, 9, 9, 0};
        texture->SetBitmap(2, 2, 32, px);
        texture->SetMeasureX(2.5f);
        id = kernel.manager.AddTexture(StrPtr(name), texture);
        // Both materials must be appended before the Unlock below, or the creator's lock would be
        // the last one and the texture would go with it.
        shape.Materials().Append(kaxMaterial(kadColor(1, 1, 1, 1), kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), 0, id));
        shape.Materials().Append(kaxMaterial(kadColor(0, 0, 1, 1), kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), 0, id));
        // The creator's lock goes: the materials hold the texture now.
        kernel.manager.Unlock(id);
    }
};

TEST(ShapeTextTextures, RawBitmapRoundTripsThroughTheKatLoader)
{
    TexturedShape t;
    t.texture->SetHoldingStatusOfAlphaImage(true);
    std::string text = shapetest::WriteShape(t.shape, t.kernel.kernel());
    EXPECT_NE(text.find("Name = \"#?brick\""), std::string::npos) << text;
    EXPECT_EQ(text.find("ImageType"), std::string::npos);
    EXPECT_NE(text.find("(2.5, 1)"), std::string::npos);
    EXPECT_NE(text.find("Material {\n \t\t[1 1 1:::0]\n \t\t[0 0 1:::0]"), std::string::npos) << text;

    shapetest::FakeKernel reader; // a kernel of its own, as in another process
    // Held by pointer so that the test can destroy the shape early, while the reader kernel is
    // still there to be asked about the texture.
    auto holder = std::make_unique<kaxShape>();
    kaxShape &back = *holder;
    ASSERT_TRUE(shapetest::ReadShape(back, text, reader.kernel())) << text;
    ASSERT_EQ(back.Materials().GetLength(), 2u);
    unsigned got = back.Materials()[0].GetTextureID();
    EXPECT_EQ(back.Materials()[1].GetTextureID(), got);
    kaxTextureData *read = reader.manager.TexDataAt(got);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->X(), 2);
    EXPECT_EQ(read->Depth(), 32);
    EXPECT_EQ(read->MeasureX(), 2.5f);
    EXPECT_EQ(std::memcmp(read->Data(), t.texture->Data(), 16), 0);
    EXPECT_STREQ(read->RefTextureFormat().data(), "KAT");
    StrPtr tmp = read->RefTmpName();
    EXPECT_TRUE(Exists(tmp));
    holder.reset(); // the last locks go: the texture and its temporary file too
    EXPECT_EQ(reader.manager.TexDataAt(got), nullptr);
    EXPECT_FALSE(Exists(tmp));
}

TEST(ShapeTextTextures, SecondShapeOfOneTextNamesTheTextureOnly)
{
    TexturedShape t;
    // One serializer spans both writes and remembers the texture, so the second text carries no
    // measures again. Reading mirrors this: one serializer takes both texts in the order they were
    // written.
    kaxSerializer writer(t.kernel.kernel());
    std::string first = shapetest::WriteShape(t.shape, nullptr, &writer);
    std::string second = shapetest::WriteShape(t.shape, nullptr, &writer);
    EXPECT_NE(first.find("{\n"), std::string::npos);
    EXPECT_EQ(second.find("(2.5"), std::string::npos);

    shapetest::FakeKernel reader;
    kaxSerializer s(reader.kernel());
    kaxShape a, b;
    ASSERT_TRUE(shapetest::ReadShape(a, first, nullptr, nullptr, &s));
    ASSERT_TRUE(shapetest::ReadShape(b, second, nullptr, nullptr, &s));
    EXPECT_EQ(a.Materials()[0].GetTextureID(), b.Materials()[1].GetTextureID());
    // Without this check, two materials that had both lost their texture would compare equal and
    // pass.
    EXPECT_NE(a.Materials()[0].GetTextureID(), kaxShape::kNone);
}

TEST(ShapeTextTextures, BadBase64FailsTheSectionAndRegistersNothing)
{
    // In turn: a character outside the alphabet, six characters without padding, data after the
    // padding, a lone character holding only 6 bits, and a character after a padding sign.
    char const *datas[] = {"QUJD*EVG", "QUJDRA", "QQ==QUJD", "Q===", "QUJDRA=x"};
    for (char const *data : datas) {
        shapetest::FakeKernel reader;
        kaxShape s;
        std::string text = std::string("<KAS> Texture {\n Name = \"#?x\"\n {\n ") + data +
                           "\n }\n }\n Material [1 1 1:0] </KAS>";
        EXPECT_FALSE(shapetest::ReadShape(s, text, reader.kernel())) << data;
        EXPECT_EQ(reader.manager.LengthTextureArray(), 0u) << data;
        ASSERT_EQ(s.Materials().GetLength(), 1u) << data; // the rest of the text still reads
        EXPECT_EQ(s.Materials()[0].GetTextureID(), kaxShape::kNone);
    }
}

TEST(ShapeTextTextures, Base64DataLines)
{
    // 60 bytes: one line of exactly 80 characters and an empty last line.
    shapetest::FakeKernel k;
    auto *texture = new kaxTextureData();
    // 16 x 1 x 3 is 48 bytes; the 12-byte header makes 60, which base64 turns into 60 / 3 x 4 = 80
    // characters.
    unsigned char px[48] = {};
    texture->SetBitmap(16, 1, 24, px);
    texture->SetHoldingStatusOfAlphaImage(true);
    unsigned id = k.manager.AddTexture(StrPtr("#?line"), texture);
    kaxShape s;
    s.Materials().Append(kaxMaterial(kadColor(1, 1, 1, 1), kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), 0, id));
    std::string text = shapetest::WriteShape(s, k.kernel());
    // Searching from Name skips the section's own opening brace. Base64 has no closing brace in
    // its alphabet, so the first one found ends the block.
    std::size_t open = text.find("{\n", text.find("Name"));
    ASSERT_NE(open, std::string::npos);
    std::string block = text.substr(open + 2, text.find('}', open) - open - 2);
    std::size_t first_end = block.find('\n');
    std::string line1 = block.substr(0, first_end);
    // The index of the first character that is not a tab equals the number of tabs, so exactly 80
    // characters must follow the indentation.
    EXPECT_EQ(line1.find_first_not_of('\t'), line1.size() - 80) << block;
    std::string line2 = block.substr(first_end + 1, block.find('\n', first_end + 1) - first_end - 1);
    EXPECT_EQ(line2.find_first_not_of('\t'), std::string::npos) << block; // an empty last line
}

} // namespace
