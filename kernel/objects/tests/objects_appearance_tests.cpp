// Font, material and light objects, and the texture locks a material holds through the kernel.
#include <gtest/gtest.h>

#include "serializer_text.h"
#include "kaxBoolean.h"
#include "kaxFont.h"
#include "kaxKernelLink.h"
#include "kaxLight.h"
#include "kaxMaterial.h"
#include "kaxTextureData.h"
#include "kaxTextureManager.h"

using kaxtest::ReadAs;
using kaxtest::WriteText;

namespace {

// The text is copied into a std::string, so it no longer depends on the StrPtr that Print returns.
std::string PrintOf(kaxObject &o)
{
    return std::string(o.Print().data());
}

TEST(Font, PrintsAndCompares)
{
    kaxFont none;
    // A font that was not initialized has an empty face name and size 0, hence the leading comma.
    EXPECT_EQ(PrintOf(none), ",0,FALSE,FALSE");
    kaxFont def;
    def.Initialize();
    EXPECT_EQ(PrintOf(def), "MS PGothic,12,FALSE,FALSE");
    kaxFont upper(StrPtr("MS PGOTHIC"), 12, false, false);
    // The two comparisons differ: as kaxFont, "MS PGothic" and "MS PGOTHIC" are unequal, but
    // through the base class they are equal.
    EXPECT_FALSE(def == upper);
    EXPECT_TRUE(static_cast<kaxObject const &>(def) == upper);
    EXPECT_EQ(std::string(def.GetSlotCaption().data()), "폰트");
}

TEST(Font, WritesTheWorkedText)
{
    kaxFont def;
    def.Initialize();
    // The space inside the face name is written as &nbsp, which keeps it apart from the plain
    // space that follows each value.
    EXPECT_EQ(WriteText(def, 1), "\n\t<FONT>\n\t\t<FONTNAME>MS&nbspPGothic \n\t\t</FONTNAME>\n\t\t<SIZE>12 \n\t\t</SIZE>"
                                 "\n\t\t<ITALIC>0 \n\t\t</ITALIC>\n\t\t<BOLD>0 \n\t\t</BOLD>\n\t</FONT>");
    kaxFont f(StrPtr("Noto Sans CJK"), 10.5f, true, false);
    auto back = ReadAs<kaxFont>(WriteText(f));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == f);
}

TEST(Font, ChildrenInAnyOrderAndCase)
{
    // Tags match in either case and in any order, and &nbsp turns back into a space, so the name
    // reads as "A B".
    auto f = ReadAs<kaxFont>("<FONT><BOLD>1 </BOLD><size>9 </size><FONTNAME>A&nbspB </FONTNAME><Italic>1 </Italic></FONT>");
    ASSERT_TRUE(f);
    EXPECT_TRUE(*f == kaxFont(StrPtr("A B"), 9, true, true));
    // With only SIZE given, the name stays empty and both flags stay false.
    auto size = ReadAs<kaxFont>("<FONT><SIZE>14 </SIZE></FONT>");
    ASSERT_TRUE(size);
    EXPECT_TRUE(*size == kaxFont(StrPtr(""), 14, false, false));
}

TEST(Font, ChildrenThatDoNotReadLeaveTheirFields)
{
    std::string const text = "<FONT><SIZE>abc </SIZE><ITALIC>x </ITALIC><BOLD></BOLD><FONTNAME></FONTNAME></FONT>";
    // The reading is set up by hand because the font must hold non-default values beforehand to
    // show that they survive.
    kaxStream io(reinterpret_cast<unsigned char const *>(text.data()), static_cast<unsigned>(text.size()));
    io.Open();
    kaxSerializer s;
    s.SetIO(&io);
    // Read is called with the serializer already standing on the <FONT> start tag.
    ASSERT_TRUE(s.ReadTag());
    kaxFont f(StrPtr("Face"), 5, true, true);
    s.Read(&f);
    EXPECT_TRUE(f == kaxFont(StrPtr("Face"), 5, true, true));
}

// A stand-in for the kernel: its texture manager is the one materials lock through.
struct KernelWithTextures : ::testing::Test {
    // Google Test builds a new fixture for each test, so every test starts with an empty table and
    // ids from 0.
    kaxTextureManager manager;
    // The link functions below capture nothing, so they reach the running fixture through this
    // static pointer.
    static KernelWithTextures *current;

    void SetUp() override
    {
        current = this;
        kaxKernelLink link;
        // The cast pointer only stands for "a kernel is there"; the texture_manager function
        // ignores its argument and goes through current.
        link.global = [] { return reinterpret_cast<kaxCoreKernel *>(current); };
        link.texture_manager = [](kaxCoreKernel *) { return &current->manager; };
        kaxSetKernelLink(link);
    }
    // Puts back an empty link while the manager still exists, so that later tests run without a
    // kernel.
    void TearDown() override { kaxSetKernelLink(kaxKernelLink()); }
};
KernelWithTextures *KernelWithTextures::current = nullptr;

TEST_F(KernelWithTextures, MaterialHoldsOneLockPerCopy)
{
    auto *data = new kaxTextureData();
    // The three pads take ids 0 to 2, so "wood" gets 3 and the test does not rest on id 0.
    for (int i = 0; i < 3; ++i)
        manager.AddTexture(StrPtr(("pad" + std::to_string(i)).c_str()), new kaxTextureData());
    unsigned id = manager.AddTexture(StrPtr("wood"), data);
    ASSERT_EQ(id, 3u);
    {
        kaxMaterial m(kadColor(1, 0, 0, 1), kadColor(), kadColor(), 10, id);
        // The caller of AddTexture holds one lock, the material one more: two unlocks remove it.
        manager.Unlock(id);
        EXPECT_NE(manager.TexDataAt(id), nullptr);
        {
            kaxMaterial copy(m); // takes a lock of its own and gives it back
        }
        // The count so far: 1 from AddTexture, 2 with m, 1 after Unlock, 2 with copy, and 1 again
        // once copy is gone.
        EXPECT_NE(manager.TexDataAt(id), nullptr);
        m.SetTextureID(id); // same id: no lock moves
        // An id of -1 means no texture. This gives back the last lock, so the manager deletes the
        // texture and empties entry 3.
        m.SetTextureID(static_cast<unsigned>(-1));
        EXPECT_EQ(manager.TexDataAt(id), nullptr);
    }
}

TEST_F(KernelWithTextures, CopyAndAssignmentMoveLocks)
{
    unsigned a = manager.AddTexture(StrPtr("a"), new kaxTextureData());
    unsigned b = manager.AddTexture(StrPtr("b"), new kaxTextureData());
    kaxMaterial ma(kadColor(), kadColor(), kadColor(), 0, a);
    kaxMaterial mb(kadColor(), kadColor(), kadColor(), 0, b);
    // Gives up the locks from AddTexture, leaving ma with the only lock on a and mb with the only
    // lock on b.
    manager.Unlock(a);
    manager.Unlock(b);
    ma = mb; // a loses its only lock, b gains one
    EXPECT_EQ(manager.TexDataAt(a), nullptr);
    EXPECT_EQ(ma.GetTextureID(), b);
    // At this point b has two locks, from ma and mb. If self-assignment lost one, the release by
    // mb on the next line would already delete the texture.
    ma = ma;
    mb.SetTextureID(static_cast<unsigned>(-1));
    EXPECT_NE(manager.TexDataAt(b), nullptr);
    ma.SetTextureID(static_cast<unsigned>(-1));
    EXPECT_EQ(manager.TexDataAt(b), nullptr);
}

TEST(Material, ShininessAndEquality)
{
    // The constructor clamps shininess to 0 to 128, whereas SetShininess refuses a value outside
    // that range and keeps the old one.
    EXPECT_EQ(kaxMaterial(kadColor(), kadColor(), kadColor(), 200).GetShininess(), 128.0f);
    EXPECT_EQ(kaxMaterial(kadColor(), kadColor(), kadColor(), -3).GetShininess(), 0.0f);
    kaxMaterial m;
    EXPECT_FALSE(m.SetShininess(200));
    EXPECT_EQ(m.GetShininess(), 0.0f);
    EXPECT_TRUE(m.SetShininess(128));
    EXPECT_TRUE(m.SetShininess(0));
    EXPECT_TRUE(m.IsOpaque());
    // An alpha just below 1 is enough to make the material not opaque.
    kadColor glass(0, 0, 0, 0.999f);
    m.SetColor(glass);
    EXPECT_FALSE(m.IsOpaque());

    kaxMaterial p, q;
    q.SetTextureID(7); // no kernel: no lock taken anywhere
    // The texture id takes part in equality: q has 7 and p has none.
    EXPECT_FALSE(static_cast<kaxObject const &>(p) == q);
    EXPECT_TRUE(static_cast<kaxObject const &>(p) == kaxMaterial());
}

TEST(Material, Prints)
{
    kaxMaterial def;
    EXPECT_EQ(PrintOf(def), "Color : (0, 0, 0) [1]\nSpecular : (0, 0, 0) [1]\nShininess : 0\n");
    // Shininess is printed with its fraction cut off, not rounded: 12.9 gives 12.
    kaxMaterial m(kadColor(), kadColor(), kadColor(), 12.9f);
    EXPECT_NE(PrintOf(m).find("Shininess : 12\n"), std::string::npos);
    EXPECT_EQ(std::string(m.GetSlotCaption().data()), "Material");
}

TEST(Material, WritesTheWorkedText)
{
    kaxMaterial red(kadColor(1, 0, 0, 1), kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), 20);
    EXPECT_EQ(WriteText(red, 1), "\n\t<MATERIAL>\n\t\t<DIFFUSE>1 0 0 \n\t\t</DIFFUSE>\n\t\t<SPECULAR>0 0 0 \n\t\t</SPECULAR>"
                                 "\n\t\t<SHININESS>20 \n\t\t</SHININESS>\n\t\t<EMISSION>0 0 0 \n\t\t</EMISSION>"
                                 "\n\t</MATERIAL>");
}

TEST(Material, TextureInformationRoundTripsButNotTheId)
{
    kaxMaterial m(kadColor(0.5f, 0.25f, 1, 0.5f), kadColor(0.1f, 0.2f, 0.3f, 1), kadColor(0, 0, 1, 1), 64, 5);
    m.TexInfo().Add(StrPtr("file"), kaxBoolean(true));
    std::string text = WriteText(m);
    EXPECT_NE(text.find("<TEXINFO>\n\t\t<DICT>"), std::string::npos) << text;
    auto back = ReadAs<kaxMaterial>(text);
    ASSERT_TRUE(back);
    // The id is an index into a running manager's table and is not carried by the text, so it
    // comes back as -1. It has to be set again before the two materials can be equal.
    EXPECT_EQ(back->GetTextureID(), static_cast<unsigned>(-1));
    back->SetTextureID(5);
    EXPECT_TRUE(*back == m);
    // A material with no texture information writes no TEXINFO element at all.
    EXPECT_EQ(WriteText(kaxMaterial()).find("TEXINFO"), std::string::npos);
}

TEST(Material, ReadsShininessUnchecked)
{
    auto m = ReadAs<kaxMaterial>("<MATERIAL><SHININESS>500 </SHININESS><DIFFUSE>1 1 </DIFFUSE></MATERIAL>");
    ASSERT_TRUE(m);
    // Reading bypasses the 0 to 128 limit that the constructor and the setter apply.
    EXPECT_EQ(m->GetShininess(), 500.0f);
    // The two numbers given replace red and green only; blue keeps 0 and alpha keeps 1.
    EXPECT_EQ(m->GetColor(), kadTuple4(1, 1, 0, 1));
}

TEST(Light, DefaultWritesOnlyItsTags)
{
    kaxLight def;
    // Fields that hold their default values are left out, so a default light is just an empty
    // element.
    EXPECT_EQ(WriteText(def, 1), "\n\t<LIGHT>\n\t</LIGHT>");
    auto back = ReadAs<kaxLight>(WriteText(def));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == def);
    EXPECT_EQ(PrintOf(def), "Light");
    EXPECT_EQ(std::string(def.GetSlotCaption().data()), "라이트");
}

TEST(Light, WritesTheWorkedText)
{
    kaxLight head;
    head.SetStyle(KAX_LIGHT_STYLE_HEAD);
    head.SetAmbient(kadColor(0.3f, 0.3f, 0.3f, 1));
    // Numbers in child elements show eight significant digits here: 0.3f becomes 0.30000001.
    EXPECT_EQ(WriteText(head, 1), "\n\t<LIGHT LIGHTMODE=\"HEADLIGHT\">\n\t\t<AMBIENT>0.30000001 0.30000001 0.30000001 "
                                  "\n\t\t</AMBIENT>\n\t</LIGHT>");
    kaxLight spot;
    spot.SetSpotCutoff(45);
    spot.SetSpotExponent(0.5f);
    EXPECT_EQ(WriteText(spot), "\n<LIGHT EXPONENT=\"0.5\" CUTOFF=\"45\">\n</LIGHT>");
    kaxLight off;
    off.Invalidate();
    EXPECT_EQ(WriteText(off), "\n<LIGHT SWITCH=\"OFF\">\n</LIGHT>");
    kaxLight faint;
    faint.SetSpotExponent(0.1f);
    // Attributes carry more digits than child elements: 0.1f, widened to double, appears with 16
    // significant digits and reads back as exactly 0.1f.
    EXPECT_EQ(WriteText(faint), "\n<LIGHT EXPONENT=\"0.1000000014901161\">\n</LIGHT>");
    auto back = ReadAs<kaxLight>(WriteText(faint));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetSpotExponent(), 0.1f);
}

TEST(Light, EveryFieldRoundTrips)
{
    // The last five numbers all differ, so two of them swapped in writing or reading would break
    // the equality below.
    kaxLight l(kadColor(0.1f, 0.2f, 0.3f, 0.4f), kadColor(0.5f, 0.5f, 0.5f, 1), kadColor(0, 0, 0, 1),
               kadTuple4(1, 2, 3, 0), KAX_LIGHT_POS_POSITIONAL, KAX_LIGHT_STYLE_HEAD, kadVector3(0, -1, 0), false, 30,
               2, 0.5f, 0.25f, 0.125f);
    auto back = ReadAs<kaxLight>(WriteText(l));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == l);
}

TEST(Light, ReaderQuirks)
{
    // Attribute values, unlike tags, are matched by case: "off" and "headlight" are not
    // recognised, so the light stays on and in scene style.
    auto on = ReadAs<kaxLight>("<LIGHT SWITCH=\"off\" LIGHTMODE=\"headlight\"></LIGHT>");
    ASSERT_TRUE(on);
    EXPECT_TRUE(on->GetValid());
    EXPECT_EQ(on->GetStyle(), KAX_LIGHT_STYLE_SCENE);
    // With three numbers given, the fourth coordinate is 1.
    auto three = ReadAs<kaxLight>("<LIGHT><LITPOSITION>1 2 3 </LITPOSITION></LIGHT>");
    ASSERT_TRUE(three);
    EXPECT_EQ(three->GetPosition(), kadTuple4(1, 2, 3, 1));
    // A fourth number is taken as it is, and with 0.5 there the light is positional.
    auto four = ReadAs<kaxLight>("<LIGHT><litposition>1 2 3 0.5 </litposition><DIRECTION>1 0 0 </DIRECTION></LIGHT>");
    ASSERT_TRUE(four);
    EXPECT_EQ(four->GetPosition(), kadTuple4(1, 2, 3, 0.5f));
    EXPECT_EQ(four->GetPositionMode(), KAX_LIGHT_POS_POSITIONAL);
    EXPECT_EQ(four->GetSpotDirection(), kadVector3(1, 0, 0));
}

TEST(Light, Setters)
{
    kaxLight l;
    EXPECT_TRUE(l.SetSpotCutoff(90));
    EXPECT_TRUE(l.SetSpotCutoff(180));
    // A cutoff is accepted from 0 to 90 or at exactly 180, as in OpenGL; 91 and 179 fall in the
    // gap, and a refusal leaves 180 in place.
    for (float bad : {91.0f, -1.0f, 179.0f})
        EXPECT_FALSE(l.SetSpotCutoff(bad));
    EXPECT_EQ(l.GetSpotCutoff(), 180.0f);
    // Choosing the positional mode also sets the fourth coordinate to 1.
    l.SetPositionMode(KAX_LIGHT_POS_POSITIONAL);
    EXPECT_EQ(l.GetPosition()[3], 1.0f);
    l.SetPosition(kadTuple4(0, 0, 0, 0.5f));
    EXPECT_EQ(l.GetPositionMode(), KAX_LIGHT_POS_POSITIONAL);
    kaxLight other(l);
    other.SetStyle(KAX_LIGHT_STYLE_HEAD);
    EXPECT_FALSE(static_cast<kaxObject const &>(l) == other);
}

TEST(Light, NamesOutliveEveryLightButThePrototype)
{
    {
        // Two lights come and go first, to show that destroying them leaves the tag names usable
        // for the light read next.
        kaxLight a, b;
    }
    auto l = ReadAs<kaxLight>("<LIGHT><AMBIENT>0.5 0.5 0.5 </AMBIENT></LIGHT>");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->CvtTagToID(StrPtr("AMBIENT")), 301);
    // A leading slash marks an end tag, whose id is the negated start id, and case is ignored here
    // too.
    EXPECT_EQ(l->CvtTagToID(StrPtr("/ambient")), -301);
    EXPECT_EQ(l->GetAmbient(), kadTuple4(0.5f, 0.5f, 0.5f, 1));
}

} // namespace
