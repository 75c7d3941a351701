// Bitmaps, texture data and the texture table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "kaxPrivateBitmap.h"
#include "kaxTextureData.h"
#include "kaxTextureManager.h"
#include "kaxTestFolder.h"

namespace {

// Converted to unsigned, -1 becomes the largest value, which the texture classes use as the answer
// for no id; it cannot be mistaken for the valid id 0.
unsigned const kNone = static_cast<unsigned>(-1);

// A real file with one byte is created, because the tests observe on disk whether the texture
// removes it.
std::string TempFile(char const *name)
{
    std::string path = kaxtest::TestPath(name);
    FILE *f = std::fopen(path.c_str(), "w");
    std::fputs("x", f);
    std::fclose(f);
    return path;
}

bool Exists(std::string const &path)
{
    return access(path.c_str(), F_OK) == 0;
}

TEST(Bitmap, RowsArePaddedToTheAlignment)
{
    // Rows are rounded up to whole bytes and then to the alignment: 5 pixels of 24 bits take 15
    // bytes, padded to 16, and three rows make 48. At 1 bit, 5 pixels need one byte, padded to 2.
    // Zero or negative sizes, and sizes whose byte count exceeds an int, leave the bitmap empty
    // with null data.
    struct Case {
        int alignment, width, height, depth, row, length;
    } const cases[] = {
        {4, 5, 3, 24, 16, 48}, {2, 5, 3, 24, 16, 48}, {2, 5, 3, 1, 2, 6}, {4, 0, 3, 24, 0, 0}, {1, 3, 2, 8, 3, 6},
        {4, -5, 3, 24, 0, 0},  {4, 1 << 30, 1 << 30, 32, 0, 0},
    };
    for (auto const &c : cases) {
        kaxPrivateBitmap b(c.alignment);
        b.Allocate(c.width, c.height, c.depth);
        EXPECT_EQ(b.DataX(), c.row) << c.width << "x" << c.height << "x" << c.depth;
        EXPECT_EQ(b.DataLength(), c.length) << c.width << "x" << c.height << "x" << c.depth;
        EXPECT_EQ(b.Data() != nullptr, c.length > 0);
    }
}

TEST(Bitmap, SetBitmapCopiesAndCopiesAreDeep)
{
    kaxPrivateBitmap b(4);
    EXPECT_FALSE(b.SetBitmap(2, 2, 8, nullptr));
    // Two 8-bit pixels are padded to a row of 4 bytes, so the source must contain the padding too:
    // the second row starts at index 4, where the 3 is found below.
    unsigned char pixels[8] = {1, 2, 0, 0, 3, 4, 0, 0};
    ASSERT_TRUE(b.SetBitmap(2, 2, 8, pixels));
    kaxPrivateBitmap copy(b);
    b.Data()[0] = 9;
    EXPECT_EQ(copy.Data()[0], 1);
    EXPECT_EQ(copy.Data()[4], 3);
    EXPECT_EQ(copy.DataLength(), 8);
}

TEST(TextureData, TemporaryFileGoesWithTheTexture)
{
    std::string first = TempFile("tex1"), second = TempFile("tex2");
    {
        kaxTextureData t;
        t.SetTmpName(StrPtr(first.c_str()));
        // Taking a new temporary name deletes the file of the old one, so a texture is responsible
        // for one file at a time.
        t.SetTmpName(StrPtr(second.c_str()));
        EXPECT_FALSE(Exists(first));
        EXPECT_TRUE(Exists(second));
        kaxTextureData copy(t);
        EXPECT_STREQ(copy.RefTmpName().data(), second.c_str());
        EXPECT_EQ(copy.GetListID(), kNone);
        EXPECT_TRUE(copy.IsUntreated());
    }
    EXPECT_FALSE(Exists(second));

    std::string kept = TempFile("tex3");
    {
        kaxTextureData t;
        t.SetTmpName(StrPtr(kept.c_str()));
        t.Complete();
        unsigned char px[4] = {};
        // After Complete and a new bitmap the texture counts as untreated again and holds no
        // temporary name, so its destructor has no file to remove.
        EXPECT_TRUE(t.SetBitmap(1, 1, 32, px));
        EXPECT_TRUE(t.IsUntreated());
        EXPECT_EQ(t.RefTmpName().StrLen(), 0u);
    }
    EXPECT_TRUE(Exists(kept)); // forgotten, so left on disk
    std::remove(kept.c_str());
}

TEST(TextureManager, RegistersLocksAndReusesIds)
{
    kaxTextureManager m;
    // Textures that are accepted pass to the manager and are not deleted here. The stray one is
    // refused each time, stays with the test and is deleted at the end.
    auto *a = new kaxTextureData(), *b = new kaxTextureData(), *c = new kaxTextureData();
    auto *stray = new kaxTextureData();
    EXPECT_EQ(m.AddTexture(StrPtr("a"), nullptr), kNone);
    EXPECT_EQ(m.AddTexture(StrPtr(""), stray), kNone);
    EXPECT_EQ(m.AddTexture(StrPtr("a"), a), 0u);
    EXPECT_EQ(m.AddTexture(StrPtr("a"), a), 0u); // a second lock
    // A name and a texture belong together: a known name with another texture, or a known texture
    // under another name, is refused and takes no lock.
    EXPECT_EQ(m.AddTexture(StrPtr("a"), stray), kNone);
    EXPECT_EQ(m.AddTexture(StrPtr("other"), a), kNone);
    EXPECT_EQ(m.AddTexture(StrPtr("b"), b), 1u);
    EXPECT_TRUE(m.ExistTexture(StrPtr("b")));
    EXPECT_FALSE(m.ExistTexture(StrPtr("B")));
    EXPECT_STREQ(m.GetTextureName(1).data(), "b");

    // Two locks were taken, so the count goes from 2 to 1 to 0 and the texture leaves with the
    // second call. Unlock answers false both times, so TexDataAt has to show which call released
    // it.
    EXPECT_FALSE(m.Unlock(0));
    EXPECT_EQ(m.TexDataAt(0), a); // one lock left
    EXPECT_FALSE(m.Unlock(0));
    EXPECT_EQ(m.TexDataAt(0), nullptr);
    // The emptied slot stays in the array so that b keeps id 1; the next new texture, c, then
    // takes slot 0.
    EXPECT_EQ(m.LengthTextureArray(), 2u);
    EXPECT_EQ(m.GetTextureName(0).StrLen(), 0u);
    EXPECT_EQ(m.LengthDeleteTexture(), 1u);
    EXPECT_EQ(m.DeleteTextureAt(0), kNone); // never uploaded
    EXPECT_EQ(m.DeleteTextureAt(1), kNone);
    EXPECT_FALSE(m.ExistTexture(StrPtr("a")));
    EXPECT_EQ(m.AddTexture(StrPtr("c"), c), 0u);
    EXPECT_EQ(m.Lock(StrPtr("c")), 0u);
    EXPECT_EQ(m.Lock(StrPtr("zz")), kNone);
    EXPECT_FALSE(m.Lock(7u));
    EXPECT_FALSE(m.Unlock(7u));
    // The list of deleted textures keeps its entry until this call, even after slot 0 has been
    // taken by c.
    m.ResetDeletTexure();
    EXPECT_EQ(m.LengthDeleteTexture(), 0u);
    delete stray;
}

} // namespace
