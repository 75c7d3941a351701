// Appearance, material, texture and font-style nodes.
#include <gtest/gtest.h>

#include <string>

#include "SgAppearance.h"
#include "SgFontStyle.h"
#include "SgImageTexture.h"
#include "SgMaterial.h"
#include "SgMovieTexture.h"
#include "SgPixelTexture.h"
#include "SgTextureTransform.h"
#include "nodes_test_util.h"

using namespace nodes_test;

// Members still at their default are left out, so an untouched Material gives only its braces. The
// changed one writes ambientIntensity before emissiveColor although it was set second, so the
// order of the Set calls does not matter.
TEST(Appearance, MaterialDefaultsAndWriting)
{
    SgMaterial m;
    EXPECT_EQ(*m.ambientIntensity.Get(), 0.2f);
    EXPECT_EQ(m.diffuseColor.Get()->g, 0.8f);
    EXPECT_EQ(*m.shininess.Get(), 0.2f);
    StringStream out;
    m.Write(&out, nullptr);
    EXPECT_EQ(out.Text(), "Material\n{\n}\n");
    m.emissiveColor.Set(SgCol(1, 0, 0));
    m.ambientIntensity.Set(0.25f);
    StringStream changed;
    m.Write(&changed, nullptr);
    EXPECT_EQ(changed.Text(), "Material\n{\nambientIntensity 0.25\nemissiveColor 1 0 0 \n}\n");
}

TEST(Appearance, AppearanceWritesOnlyItsNodes)
{
    Scene s("Appearance { material Material { } }\n");
    StringStream out;
    s.partition.RootNode(0)->Write(&out, nullptr);
    EXPECT_EQ(out.Text(), "Appearance\n{\nmaterial Material\n{\n}\n\n}\n");
}

TEST(Appearance, TexturesGoStaleOnAnyChange)
{
    SgImageTexture image;
    EXPECT_EQ(image.TextureName(), 0u);
    EXPECT_EQ(image.Components(), 3);
    // ComponentsRef hands out a reference into the node, so the assignment shows in the next
    // Components call.
    image.ComponentsRef() = 4;
    EXPECT_EQ(image.Components(), 4);
    image.SetTextureName(7);
    image.SetValid(1);
    // A change clears only the valid flag. The name 7 survives, so whoever reloads the texture can
    // still find the old one by it.
    image.repeatS.Set(SG_FALSE);
    EXPECT_EQ(image.Valid(), 0);
    EXPECT_EQ(image.TextureName(), 7u);
    EXPECT_EQ(image.Member(1)->noEventIn, 1);   // repeatS is a plain field

    SgPixelTexture pixels;
    pixels.SetValid(1);
    unsigned char bytes[] = {1, 2, 3};
    pixels.image.Set(SgImage(1, 1, 3, bytes));
    EXPECT_EQ(pixels.Valid(), 0);
    EXPECT_EQ(pixels.image.Get()->Components(), 3);
}

TEST(Appearance, MovieTextureIsReadWrittenAndDuplicated)
{
    Scene s("MovieTexture { loop TRUE speed 2 url \"a.mpg\" }\n");
    ASSERT_EQ(s.partition.NumRootNodes(), 1);
    auto* movie = static_cast<SgMovieTexture*>(s.partition.RootNode(0));
    EXPECT_EQ(*movie->loop.Get(), SG_TRUE);
    EXPECT_EQ(*movie->speed.Get(), 2.0f);
    StringStream out;
    movie->Write(&out, nullptr);
    // rfind from position 0 can match only at the very start, so this is a prefix test and the url
    // text after it is left open.
    EXPECT_EQ(out.Text().rfind("MovieTexture\n{\nloop TRUE \nspeed 2\n", 0), 0u);
    SgNode* copy = movie->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*static_cast<SgMovieTexture*>(copy)->speed.Get(), 2.0f);
    // Nothing has taken a reference to the copy, so a plain delete ends it.
    delete copy;
}

TEST(Appearance, FontStyleAndTextureTransformDefaults)
{
    SgFontStyle f;
    EXPECT_STREQ(f.family.Get()->Get(), "SERIF");
    ASSERT_EQ(f.justify.GetCount(), 1);
    EXPECT_STREQ(f.justify.GetArray()[0].Get(), "BEGIN");
    EXPECT_STREQ(f.language.Get()->Get(), "");
    EXPECT_STREQ(f.style.Get()->Get(), "PLAIN");
    // A new node starts out asking for a rebuild. The flag has to be cleared first, or the size
    // change below would prove nothing.
    EXPECT_EQ(f.Rebuild(), 1);
    f.SetRebuild(0);
    f.size.Set(2.0f);
    EXPECT_EQ(f.Rebuild(), 1);
    for (int i = 0; i < f.MemberCount(); ++i)
        EXPECT_EQ(f.Member(i)->noEventIn, 1) << f.Member(i)->name;

    SgTextureTransform t;
    EXPECT_EQ(t.scale.Get()->x, 1.0f);
    EXPECT_EQ(t.center.Get()->x, 0.0f);
    // The address comparison ties slot 1 of the table to the rotation field itself, not merely to
    // an equal value.
    EXPECT_EQ(t.Member(1)->field, &t.rotation);
}
