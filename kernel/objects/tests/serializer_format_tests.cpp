// The scene text at the character level: numbers, escapes, tags, attributes, layout and the
// reader's quirks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kaxDictionary.h"
#include "kaxList.h"
#include "kaxNumber.h"
#include "kaxNumberText.h"
#include "kaxSerializer.h"
#include "kaxString.h"
#include "kaxStream.h"
#include "kaxTagList.h"
#include "kaxTextBufferIO.h"
#include "serializer_text.h"
#include "serializer_values_scene.h"

namespace {

// A serializer writing into memory.
struct Writer {
    // Declared before the serializer so that it is destroyed after it: SetIO hands the serializer
    // a pointer to this member.
    kaxTextBufferIO io;
    kaxSerializer s;
    Writer()
    {
        // A closed channel refuses output, so it has to be open before the first write.
        io.Open();
        s.SetIO(&io);
    }
    // Goes through the buffer's C string, so the result would stop at a zero byte.
    std::string text() { return std::string(static_cast<char const *>(io)); }
};

// A serializer reading a text from memory.
struct Reader {
    // Built from pointer and length, not from a C string, so a text may contain zero bytes.
    // StringsDropBlanksAndZeroBytes depends on that.
    kaxStream io;
    kaxSerializer s;
    explicit Reader(std::string const &text)
        : io(reinterpret_cast<unsigned char const *>(text.data()), static_cast<unsigned>(text.size()))
    {
        io.Open();
        s.SetIO(&io);
    }
    // Takes whatever the serializer has left unread, which shows how far a read has moved the
    // channel. Afterwards the channel is at its end.
    std::string rest()
    {
        std::string out;
        while (!io.IsEnd())
            out += static_cast<char>(io.InputChar());
        return out;
    }
};

TEST(SceneNumbers, WrittenForms)
{
    // Each lambda makes one Write call, and the string it returns is ignored: the comparison uses
    // the Writer's buffer. The expected texts end in a blank because it separates a value from the
    // next. Hexadecimal writes the stored bits: the short -1 is widened to 32 bits and gives
    // ffffffff, while the unsigned short 65535 gives ffff.
    struct Case {
        std::string (*write)(kaxSerializer &);
        char const *expected;
    } const cases[] = {
        {[](kaxSerializer &s) { s.Write(0.1f, kaxSerializer::DEC); return std::string(); }, "0.1 "},
        {[](kaxSerializer &s) { s.Write(0.1f, kaxSerializer::HEX); return std::string(); }, "#3DCCCCCD "},
        {[](kaxSerializer &s) { s.Write(0.1, kaxSerializer::HEX); return std::string(); }, "#3FB999999999999A "},
        {[](kaxSerializer &s) { s.Write(0.1, kaxSerializer::DEC); return std::string(); }, "0.1 "},
        {[](kaxSerializer &s) { s.Write(1.0 / 3, kaxSerializer::DEC); return std::string(); }, "0.3333333333333333 "},
        {[](kaxSerializer &s) { s.Write(static_cast<short>(-1), kaxSerializer::HEX); return std::string(); }, "#ffffffff "},
        {[](kaxSerializer &s) { s.Write(static_cast<unsigned short>(65535), kaxSerializer::HEX); return std::string(); }, "#ffff "},
        {[](kaxSerializer &s) { s.Write(-255, kaxSerializer::HEX); return std::string(); }, "#ffffff01 "},
        {[](kaxSerializer &s) { s.Write(255u, kaxSerializer::HEX); return std::string(); }, "#ff "},
        {[](kaxSerializer &s) { s.Write(-42, kaxSerializer::DEC); return std::string(); }, "-42 "},
        {[](kaxSerializer &s) { s.Write(1e-5f, kaxSerializer::DEC); return std::string(); }, "9.9999997e-06 "},
        {[](kaxSerializer &s) { s.Write(1e20, kaxSerializer::DEC); return std::string(); }, "1e+20 "},
        {[](kaxSerializer &s) { s.Write(true); return std::string(); }, "1 "},
        {[](kaxSerializer &s) { s.Write(StrPtr("")); return std::string(); }, " "},
    };
    for (auto const &c : cases) {
        // A new Writer per case, since writes append and would pile up in a shared one.
        Writer w;
        c.write(w.s);
        EXPECT_EQ(w.text(), c.expected);
    }
}

TEST(SceneNumbers, DecimalFormsMatchTheCLibrary)
{
    // printf in the C locale is the outside truth for "%.8g" and "%.16g".
    double const values[] = {0.0,     -0.0,   1.0,     0.1,      1.0 / 3, 123456789.0, 1e-300, 1e300,  6.02214076e23,
                             -2.5e-7, 1e16,   1e15,    99999999, 100000000, 0.5e-4,     3.4e38, -1e-5,  65535.99999};
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.16g ", v);
        Writer w;
        w.s.Write(v, kaxSerializer::DEC);
        EXPECT_EQ(w.text(), expected);
        // With IEEE floats the narrowing adds cases of its own: 1e300 becomes infinity and 1e-300
        // becomes zero.
        float f = static_cast<float>(v);
        std::snprintf(expected, sizeof expected, "%.8g ", static_cast<double>(f));
        Writer wf;
        wf.s.Write(f, kaxSerializer::DEC);
        EXPECT_EQ(wf.text(), expected);
    }
}

TEST(SceneNumbers, DecimalFormsMatchTheCLibraryOverAllMagnitudes)
{
    // Most numbers take a short way decided by rounding in floating point; sweep magnitudes,
    // halves and values next to powers of ten, where a wrong rounding would show.
    std::mt19937_64 random(7);
    int wrong = 0;
    // Compares kaxFormatG directly with snprintf, without a serializer and so without the trailing
    // blank. Every mismatch is counted, but only the first ten are printed, so a broken formatter
    // does not flood the log.
    auto check = [&](double v, int precision) {
        char expected[64], got[64];
        std::snprintf(expected, sizeof expected, "%.*g", precision, v);
        kaxFormatG(got, sizeof got, v, precision);
        if (std::strcmp(expected, got) != 0 && ++wrong <= 10)
            ADD_FAILURE() << "%." << precision << "g of " << v << ": " << got << " instead of " << expected;
    };
    for (int i = 0; i < 200000; ++i) {
        // The shift leaves 53 random bits, as many as a double's significand holds; scaling by
        // 2^-53 gives a value from 0 up to but not including 1.
        double const mantissa = std::ldexp(static_cast<double>(random() >> 11), -53);
        // The remainder is 0 to 89, so the exponent runs from -45 to 44. That goes beyond the
        // float range at both ends, so the float check below also meets infinities, subnormals and
        // zeros.
        int const exponent = static_cast<int>(random() % 90) - 45;
        double const v = (1 + mantissa) * std::pow(10.0, exponent) * (i % 2 ? -1 : 1);
        check(v, 16);
        check(static_cast<float>(v), 8);
        // The neighbour just below a power of ten is a row of nines, where rounding can carry into
        // a new digit and change the exponent.
        check(std::nextafter(std::pow(10.0, exponent), 0.0), 16);
        // The remainder keeps the exponent's sign and stays within -37 to 37, so the power is
        // still a normal float: 44 becomes 6 and -45 becomes -7.
        check(std::nextafter(static_cast<float>(std::pow(10.0, exponent % 38)), 0.0f), 8);
        // Exact halves at the last digit kept.
        check(static_cast<float>(i) / 64 + 1e6f, 8);
        // The .5 is exact here and still fits in 16 digits: i = 1 gives 112345678.5, and the
        // largest i has 14 digits before the point.
        check(12345678.5 + i * 1e8, 16);
    }
    // The ends of the double range, then values that are awkward to round, such as 1e23, which no
    // double holds exactly. As floats the first two become zero and the third infinity.
    for (double v : {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::max(), 1e22, 1e23, 4.35, -273.15})
        check(v, 16), check(static_cast<float>(v), 8);
    EXPECT_EQ(wrong, 0);
}

// Radix 8 is neither DEC nor HEX. The write has to fail before any character goes out, or a
// half-written value would remain in the text.
TEST(SceneNumbers, OtherRadixWritesNothing)
{
    Writer w;
    EXPECT_FALSE(w.s.Write(5, static_cast<kaxSerializer::RADIX>(8)));
    EXPECT_FALSE(w.s.Write(5.0f, static_cast<kaxSerializer::RADIX>(8)));
    EXPECT_EQ(w.text(), "");
    // No SetIO call was made, so there is no channel: the writes report failure instead of using a
    // null pointer.
    kaxSerializer none;
    EXPECT_FALSE(none.Write(5));
    EXPECT_FALSE(none.Write(StrPtr("x")));
    EXPECT_FALSE(none.WriteReturn());
}

TEST(SceneNumbers, ReadBackInBothRadixes)
{
    // One reader serves all the reads below, so their order and types must follow this text. A
    // read that took too much or too little would spoil the ones after it.
    Reader r("0.1 #3DCCCCCD #3FB999999999999A #ffffffff -7 #FF 65541 <X>");
    float a = 0, b = 0;
    double d = 0;
    short sh = 0;
    int i = 0;
    unsigned u = 0;
    unsigned short us = 0;
    EXPECT_TRUE(r.s.Read(a));
    EXPECT_TRUE(r.s.Read(b));
    EXPECT_TRUE(r.s.Read(d));
    // All 32 bits of ffffffff are set; the short keeps the low 16 and is -1, which matches the
    // form WrittenForms expects for a short.
    EXPECT_TRUE(r.s.Read(sh));
    EXPECT_TRUE(r.s.Read(i));
    EXPECT_TRUE(r.s.Read(u));
    // 65541 is 65536 + 5, so 5 remains in 16 bits. The read still succeeds: overflow is not
    // reported.
    EXPECT_TRUE(r.s.Read(us));
    EXPECT_EQ(a, 0.1f);
    EXPECT_EQ(b, 0.1f);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(sh, -1);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(u, 255u);
    EXPECT_EQ(us, 5); // the low 16 bits
    EXPECT_FALSE(r.s.Read(i)); // nothing before the next tag
    // With only blanks before the tag the target keeps its value. Unreadable characters set an
    // integer to 0 instead, as BadNumbersFail shows.
    EXPECT_EQ(i, -7);
}

TEST(SceneNumbers, BadNumbersFail)
{
    {
        Reader r("x1 <X>");
        int i = 99;
        EXPECT_FALSE(r.s.Read(i));
        EXPECT_EQ(i, 0);
        // The failed read has consumed nothing, so a caller can still read the same characters in
        // another way.
        EXPECT_EQ(r.rest(), "x1 <X>");
    }
    // A '#' without hexadecimal digits is no number: the read fails and the target is kept.
    for (char const *text : {"#zz <X>", "# <X>", "#3FB9 <X>"}) {
        Reader r(text);
        int i = 5;
        float f = 5;
        double d = 5;
        EXPECT_FALSE(r.s.Read(d)) << text;
        EXPECT_EQ(d, 5.0) << text;
        // Four hexadecimal digits are too few for a double but make a valid integer, as #FF does
        // above, so this text is tried with the double alone.
        if (std::strcmp(text, "#3FB9 <X>") != 0) {
            EXPECT_FALSE(r.s.Read(i)) << text;
            EXPECT_FALSE(r.s.Read(f)) << text;
            EXPECT_EQ(i, 5);
            EXPECT_EQ(f, 5.0f);
        }
    }
    // Huge decimal numbers saturate as a 32-bit strtol would; huge reals become infinite.
    Reader r("99999999999999999999 -99999999999999999999 1e999 <X>");
    int big = 0, small = 0;
    float inf = 0;
    EXPECT_TRUE(r.s.Read(big));
    EXPECT_TRUE(r.s.Read(small));
    EXPECT_TRUE(r.s.Read(inf));
    EXPECT_EQ(big, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(small, -2147483647 - 1);
    EXPECT_TRUE(std::isinf(inf));
}

TEST(SceneNumbers, SeveralNumbersInOneElement)
{
    Reader r("3 4 <X>\n\t5=6 <Y> = <Z>");
    // The last target starts at 7 so that being set to 0 can be told from being left alone.
    int a = 0, b = 0, c = 0, d = 0, e = 7;
    EXPECT_TRUE(r.s.Read(a));
    EXPECT_TRUE(r.s.Read(b));
    EXPECT_FALSE(r.s.Read(c)); // nothing but blanks before the tag
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_TRUE(r.s.ReadTag());
    EXPECT_TRUE(r.s.Read(c));
    // The reader has stopped at "=" after the 5 and passes over it like a blank, so 6 is the next
    // number.
    EXPECT_TRUE(r.s.Read(d));
    EXPECT_EQ(c, 5);
    EXPECT_EQ(d, 6);
    EXPECT_TRUE(r.s.ReadTag());
    // Only "=" before the tag: no number, the target becomes 0.
    EXPECT_FALSE(r.s.Read(e));
    // An "=" counts as content, unlike blanks alone: the read fails in both cases, but here the
    // target is overwritten.
    EXPECT_EQ(e, 0);
}

TEST(SceneNumbers, BooleansReadAnyInteger)
{
    Reader r("5 <X>");
    bool v = false;
    EXPECT_TRUE(r.s.Read(v));
    EXPECT_TRUE(v);
    Reader junk("yes <X>");
    // Set to true so that a kept value differs from a cleared one. A bool survives unreadable
    // text, where an int would become 0.
    v = true;
    EXPECT_FALSE(junk.s.Read(v));
    EXPECT_TRUE(v);
}

TEST(SceneEscapes, EveryEscapedCharacterRoundTrips)
{
    Writer w;
    char const text[] = "a b<c>&d\t\n\r\"";
    w.s.Write(StrPtr(text));
    // Escapes have no closing semicolon. Blanks inside the string must be escaped because the
    // reader drops raw ones; the last blank is the separator and is not part of the value.
    EXPECT_EQ(w.text(), "a&nbspb&ltc&gt&ampd&tab&lf&cr&quot ");
    Reader r(w.text() + "<X>");
    StrPtr back("");
    EXPECT_TRUE(r.s.Read(back));
    EXPECT_STREQ(back.data(), text);
}

TEST(SceneEscapes, ReaderQuirks)
{
    // The reader settles an escape before its last letter. In "a&amxyb" the letters "am" are
    // enough, the x is consumed in place of the p, and "yb" follows. "&nb" is already a blank. If
    // no escape fits, the "&" is dropped and the letters stay, so "a&zb" gives "azb".
    struct Case {
        char const *in, *out;
    } const cases[] = {
        {"a&amxyb", "a&yb"}, {"a&zb", "azb"}, {"x&l", "xl"}, {"&", ""}, {"end&amp", "end&"}, {"&nb", " "},
        {"raw  spaces\n\tgo", "rawspacesgo"},
    };
    for (auto const &c : cases) {
        Reader r(std::string(c.in) + "<X>");
        // The old value shows that the target is replaced even when the result is empty, as for a
        // lone "&".
        StrPtr back("old");
        EXPECT_TRUE(r.s.Read(back));
        EXPECT_STREQ(back.data(), c.out) << c.in;
    }
    Reader empty("  <X>");
    StrPtr keep("kept");
    // Blanks alone count as success and leave the target as it was, so the result does not tell a
    // caller whether a string was there.
    EXPECT_TRUE(empty.s.Read(keep));
    EXPECT_STREQ(keep.data(), "kept");
}

TEST(SceneTags, NamesAndAttributesInAnyCase)
{
    // The tags differ in case between start and end, ID comes twice, and "tag" is an attribute
    // without an id in the common table.
    Reader r("<box id=\"a1\" ClassName=\"Sim&nbspple\" ID=\"second\" tag=\"no\">text</BOX><Foo></foo>");
    ASSERT_TRUE(r.s.ReadTag());
    EXPECT_EQ(r.s.GetCurrentID(), 100);
    EXPECT_STREQ(r.s.GetCurrentTag().data(), "BOX");
    EXPECT_STREQ(r.s.GetCurrentAttr(201).data(), "a1"); // the first of two equal attributes
    EXPECT_STREQ(r.s.GetCurrentAttr(202).data(), "Sim ple");
    // An absent attribute reads as an empty string, the same as one written with an empty value.
    EXPECT_STREQ(r.s.GetCurrentAttr(203).data(), "");
    // ReadTag passes over the "text" in between and stops at the end tag, whose id is the start
    // tag's id negated.
    ASSERT_TRUE(r.s.ReadTag());
    EXPECT_EQ(r.s.GetCurrentID(), -100);
    ASSERT_TRUE(r.s.ReadTag());
    // Foo is in no table: an unknown name gets 1 and its end tag -1, so the sign still tells start
    // from end.
    EXPECT_EQ(r.s.GetCurrentID(), 1);
    ASSERT_TRUE(r.s.ReadTag());
    EXPECT_EQ(r.s.GetCurrentID(), -1);
    EXPECT_FALSE(r.s.ReadTag());
    // At the end of the text the id is again -1, as after an unknown end tag. The false result and
    // the empty tag name tell the two apart.
    EXPECT_EQ(r.s.GetCurrentID(), -1);
    EXPECT_STREQ(r.s.GetCurrentTag().data(), "");
}

TEST(SceneTags, CommonTableAndClassNames)
{
    kaxSerializer s;
    EXPECT_EQ(s.CvtTagToID(StrPtr("box"), nullptr), 100);
    EXPECT_EQ(s.CvtTagToID(StrPtr("/BOX"), nullptr), -100);
    EXPECT_EQ(s.CvtTagToID(StrPtr("defaultslot"), nullptr), 205);
    EXPECT_EQ(s.CvtTagToID(StrPtr("nothing"), nullptr), 1);
    EXPECT_EQ(s.CvtTagToID(StrPtr("/nothing"), nullptr), -1);
    char const *tags[] = {"BOX",      "VIEW",  "MODEL",  "SLOT",     "NUM",     "STR",      "BOOL",
                          "DICT",     "LIST",  "SHAPE",  "MATERIAL", "LIGHT",   "TUPLE4",   "VECTOR3",
                          "POINT",    "MATRIX44", "COLOR", "POSITION", "QUATERNION", "FONT"};
    // Ids 100 to 119 follow the order of this list, so a name put in the middle would shift the
    // ids after it and break code that uses the numbers.
    for (int i = 0; i < 20; ++i)
        EXPECT_STREQ(s.CvtIDToTag(100 + i, nullptr).data(), tags[i]);
    char const *attrs[] = {"ID", "ClassName", "SlotName", "NickName", "DefaultSlot"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(s.CvtIDToTag(201 + i, nullptr).data(), attrs[i]);
    kaxNumber n;
    // Id 1001 belongs to the number class, not to the common table, so the name is found only with
    // an owner. Without one the result is an empty string.
    EXPECT_STREQ(s.CvtIDToTag(1001, &n).data(), "MODE");
    EXPECT_STREQ(s.CvtIDToTag(1001, nullptr).data(), "");
    EXPECT_STREQ(s.CvtIDToTag(201, &n).data(), "ID");
}

TEST(SceneTags, TagListKeepsFirstEntries)
{
    kaxTagList l;
    // The list keeps two lookups, and the first entry wins in each. ROTATION equals Rotation when
    // case is ignored, so the name keeps 301, while 302 still gets a name of its own. Other is a
    // new name for 301, but 301 goes on giving Rotation.
    l.TagEntry(NCStrPtr("Rotation"), 301);
    l.TagEntry(NCStrPtr("ROTATION"), 302);
    l.TagEntry(NCStrPtr("Other"), 301);
    EXPECT_EQ(l.CvtTagToID(NCStrPtr("rotation")), 301);
    // An unknown name gives 1 and not 0 or an error, the same answer the serializer gives for an
    // unknown tag.
    EXPECT_EQ(l.CvtTagToID(NCStrPtr("absent")), 1);
    EXPECT_STREQ(l.CvtIDToTag(301).data(), "Rotation");
    EXPECT_TRUE(l.CvtIDToTag(302) == NCStrPtr("rotation"));
    EXPECT_STREQ(l.CvtIDToTag(999).data(), "");
    // The copy has to carry both lookups, with the same winners.
    kaxTagList copy(l);
    EXPECT_EQ(copy.CvtTagToID(NCStrPtr("OTHER")), 301); // a new name; id 301 keeps its first name
    EXPECT_STREQ(copy.CvtIDToTag(301).data(), "Rotation");
    EXPECT_EQ(copy.CvtTagToID(NCStrPtr("ROTATION")), 301);
}

TEST(SceneLayout, OneLinePerTagAndNoFinalLineFeed)
{
    kaxList outer, inner;
    inner.Add(kaxNumber(7));
    outer.Add(inner);
    // Each tag puts a line feed and its tabs in front of itself. That is why the text begins with
    // a line feed and has none at the end, and why the number's end tag stands on a line of its
    // own.
    EXPECT_EQ(kaxtest::WriteText(outer),
              "\n<LIST>\n\t<LIST>\n\t\t<NUM>7 \n\t\t</NUM>\n\t</LIST>\n</LIST>");
}

TEST(SceneLayout, DeepElementsGetATabPerLevel)
{
    // Deeper than the tabs the writer copies at once.
    int const depth = 70;
    kaxList nested;
    // Starts at 1 because the innermost empty list is already one level; 69 wraps make 70.
    for (int i = 1; i < depth; ++i) {
        kaxList outer;
        outer.Add(nested);
        nested = outer;
    }
    std::string expected;
    for (int i = 0; i < depth; ++i)
        expected += "\n" + std::string(static_cast<std::size_t>(i), '\t') + "<LIST>";
    // The test comes before the decrement, so the body sees 69 down to 0 and the end tags mirror
    // the start tags.
    for (int i = depth; i-- > 0;)
        expected += "\n" + std::string(static_cast<std::size_t>(i), '\t') + "</LIST>";
    EXPECT_EQ(kaxtest::WriteText(nested), expected);
}

TEST(SceneLayout, AttributesInAscendingIdWithEscapes)
{
    Writer w;
    katRecord<int, kaxObject *> attrs(4, 8);
    kaxString a(StrPtr("x y")), b(StrPtr("<\">"));
    // Inserted out of order on purpose: the output must come by id, 203, 204, then 1001. The
    // record holds pointers to local objects, which have to live until the tag is written.
    attrs.Insert(1001, &b);
    attrs.Insert(203, &a);
    // A null value is not left out: it is written as an empty attribute.
    attrs.Insert(204, nullptr);
    kaxNumber owner;
    ASSERT_TRUE(w.s.WriteStartTag(104, attrs, owner));
    ASSERT_TRUE(w.s.WriteEndTag(104, owner));
    EXPECT_EQ(w.text(), "\n<NUM SlotName=\"x&nbspy\" NickName=\"\" MODE=\"&lt&quot&gt\">\n</NUM>");
    // Writing the tag leaves the record unchanged, null entry included.
    EXPECT_EQ(attrs.GetLength(), 3u);
}

TEST(SceneReading, SkipSectionPassesNestedElements)
{
    Reader r("<A><B><C></C></B><D/></A><NUM>1 </NUM>");
    ASSERT_TRUE(r.s.ReadTag());
    // "<D/>" is no empty element: it is a start tag named "D/".
    EXPECT_FALSE(r.s.SkipSection());
    // The same text without "<D/>". There the extra start tag opened a level that nothing closes,
    // so the text ran out before section A ended.
    Reader ok("<A><B><C></C></B></A><NUM>1 </NUM>");
    ASSERT_TRUE(ok.s.ReadTag());
    EXPECT_TRUE(ok.s.SkipSection());
    // A successful skip does not stop at the end tag of A: it has already read the next tag, so
    // the caller must not call ReadTag again or it would lose the number.
    EXPECT_EQ(ok.s.GetCurrentID(), 104);
}

TEST(SceneReading, TruncatedTextEndsWithoutACrash)
{
    std::string full = kaxtest::WriteText(kaxList(kaxNumber(3)));
    // Tries each proper prefix, the empty one included, so cuts fall inside names, numbers and end
    // tags. Nothing is checked but that the call returns; the pointer frees whatever object came
    // back.
    for (std::size_t n = 0; n < full.size(); ++n) {
        std::unique_ptr<kaxObject> o = kaxtest::ReadText(full.substr(0, n));
        (void)o;
    }
    // Cut before the root's end tag: the list comes back with what was read.
    std::string cut = full.substr(0, full.rfind("</LIST>"));
    auto l = kaxtest::ReadAs<kaxList>(cut);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->GetLength(), 1u);
}

TEST(SceneReading, DeepNestingIsPassedOver)
{
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<LIST>";
    deep += "<NUM>1 </NUM>";
    for (int i = 0; i < 20000; ++i)
        deep += "</LIST>";
    // The root must come back with its one child. What becomes of the levels further down is not
    // checked here.
    auto l = kaxtest::ReadAs<kaxList>(deep);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->GetLength(), 1u);
}

TEST(SceneReading, ShortContentDoesNotSwallowWhatFollows)
{
    // The matrix has only three numbers. Its reading must stop at the matrix's own end tag, or the
    // 2 of the next element would be taken as a fourth.
    auto l = kaxtest::ReadAs<kaxList>("<LIST><MATRIX44>1 0 0 </MATRIX44><NUM>2 </NUM></LIST>");
    ASSERT_TRUE(l);
    ASSERT_EQ(l->GetLength(), 2u);
    EXPECT_TRUE(*l->At(1) == kaxNumber(2));
}

TEST(SceneReading, StrayEndTagsAreNotTakenForTheEnclosingEnd)
{
    // The unknown end tag has id -1, which is not the negated id of LIST, so the list goes on and
    // takes the 2. The 3 lies behind the real end tag and must not join.
    auto l = kaxtest::ReadAs<kaxList>("<LIST><NUM>1 </NUM></STRAY><NUM>2 </NUM></LIST><NUM>3 </NUM>");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->GetLength(), 2u);
}

TEST(SceneReading, TextBeforeTheFirstChildIsNoChild)
{
    // The start tag of the element being read never makes an object of itself again.
    auto l = kaxtest::ReadAs<kaxList>("<LIST>junk<NUM>1 </NUM></LIST>");
    ASSERT_TRUE(l);
    // Text before the first child costs the list its children: it comes back empty, although the
    // number after the text is well formed.
    EXPECT_EQ(l->GetLength(), 0u);
    auto d = kaxtest::ReadAs<kaxDictionary>("<DICT>x<DICTNODE KEY=\"k\"><NUM>1 </NUM></DICTNODE></DICT>");
    ASSERT_TRUE(d);
}

// An element that reads every tag inside it and checks, at each, its own start tag's attribute
// and the attribute of the tag just read.
class AttributeWatcher : public kaxObject {
public:
    // Counts start tags and also serves as the index of the tag expected next.
    int seen = 0;
    int wrong = 0;

protected:
    bool ReadStart(kaxSerializer &s) override { return s.GetCurrentID() == KAX_ID_LIST; }
    // Each call looks at the current tag and reads the next one, so Read has to repeat it until
    // ReadEnd sees the list's end tag. The first call must already find the first X: at the list's
    // own tag the N attribute would be missing and count as wrong.
    bool ReadInternal(kaxSerializer &s) override
    {
        // Looks at the element being read, not at the current tag. Its attributes must hold while
        // thousands of child tags come and go.
        if (std::strcmp(s.GetStackAttr(KAX_ID_ATTR_ID).data(), "outer") != 0)
            ++wrong;
        // End tags of X have id -1 and no attributes to check.
        if (s.GetCurrentID() > 0) {
            std::string const *n = s.GetCurrentAttrText("N");
            std::string const expected = std::to_string(seen % 7 == 0 ? 0 : seen);
            // X has no ID attribute, so a value here would have leaked from another tag, such as
            // "outer" from the list.
            if (!n || *n != expected || std::strcmp(s.GetCurrentAttr(KAX_ID_ATTR_ID).data(), "") != 0)
                ++wrong;
            ++seen;
        }
        return s.ReadTag();
    }
    bool ReadEnd(kaxSerializer &s) override { return s.GetCurrentID() == -KAX_ID_LIST; }
};

TEST(SceneReading, TagsMetAgainKeepTheirOwnAttributes)
{
    // Thousands of different tags (and some met again) while the outer element's tag is held:
    // tags read once and shared must neither lose nor mix up attributes.
    std::string text = "<LIST ID=\"outer\">";
    // Every seventh tag repeats N="0", which makes 429 equal tags among 2571 that differ. The
    // watcher works out the same values from its own count.
    for (int i = 0; i < 3000; ++i)
        text += "<X N=\"" + std::to_string(i % 7 == 0 ? 0 : i) + "\"></X>";
    text += "</LIST>";
    Reader r(text);
    ASSERT_TRUE(r.s.ReadTag());
    AttributeWatcher w;
    EXPECT_TRUE(r.s.Read(&w));
    EXPECT_EQ(w.seen, 3000);
    EXPECT_EQ(w.wrong, 0);

    // More different tag names than are kept shared: each still reads with its own name and id.
    std::string names;
    // The end tags are spelled in lower case, so they match their start tags only when case is
    // ignored.
    for (int i = 0; i < 1500; ++i)
        names += "<Tag" + std::to_string(i) + " A=\"" + std::to_string(i) + "\"></tag" + std::to_string(i) + ">";
    names += "<NUM>1 </NUM>";
    Reader many(names);
    for (int i = 0; i < 1500; ++i) {
        ASSERT_TRUE(many.s.ReadTag());
        // Names come back in upper case, also those that are in no table.
        ASSERT_EQ(many.s.GetCurrentTag().data(), "TAG" + std::to_string(i));
        ASSERT_EQ(many.s.GetCurrentID(), 1);
        ASSERT_STREQ(many.s.GetCurrentAttr(202).data(), "") << i;
        std::string const *a = many.s.GetCurrentAttrText("A");
        ASSERT_TRUE(a && *a == std::to_string(i));
        ASSERT_TRUE(many.s.ReadTag());
        ASSERT_EQ(many.s.GetCurrentID(), -1);
    }
    ASSERT_TRUE(many.s.ReadTag());
    EXPECT_EQ(many.s.GetCurrentID(), KAX_ID_NUM);
}

TEST(SceneReading, StringsDropBlanksAndZeroBytes)
{
    // The length is given because the literal contains a zero byte; without it the string would
    // end after "a b". The 18 characters include that byte and the tag.
    std::string text("a b\0c\t&ltd&nbsp<X>", 18);
    Reader r(text);
    StrPtr back("old");
    EXPECT_TRUE(r.s.Read(back));
    EXPECT_STREQ(back.data(), "abc<d ");
    // Reading a string stops in front of the tag and leaves it for ReadTag.
    EXPECT_EQ(r.rest(), "<X>");
    // Without a tag ahead the text is still taken.
    Reader open("x y");
    EXPECT_TRUE(open.s.Read(back));
    EXPECT_STREQ(back.data(), "xy");
}

TEST(SceneReading, DictionaryKeysInAnyOrder)
{
    auto d = kaxtest::ReadAs<kaxDictionary>(
        "<DICT><DICTNODE KEY=\"b\"><NUM>1 </NUM></DICTNODE><DICTNODE KEY=\"a\"><NUM>2 </NUM></DICTNODE>"
        "<DICTNODE KEY=\"c\"><NUM>3 </NUM></DICTNODE><DICTNODE KEY=\"a\"><NUM>4 </NUM></DICTNODE>"
        "<DICTNODE KEY=\"" + std::string(100, 'k') + "\"><NUM>5 </NUM></DICTNODE><DICTNODE><NUM>6 </NUM></DICTNODE></DICT>");
    ASSERT_TRUE(d);
    kadDictionary const &v = d->data();
    // Six nodes leave five entries: the second "a" is dropped and the first keeps its value 2.
    // Entries are sorted by key, and the node without a KEY is stored under the empty string,
    // which comes first.
    ASSERT_EQ(v.GetLength(), 5u);
    char const *keys[] = {"", "a", "b", "c"};
    int const values[] = {6, 2, 1, 3};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_STREQ(v.KeyAt(i).data(), keys[i]);
        EXPECT_TRUE(*v.ValueAt(i) == kaxNumber(values[i])) << keys[i];
    }
    EXPECT_EQ(v.KeyAt(4).StrLen(), 100u);
}

TEST(SceneReading, CharacterLevelOperations)
{
    Reader r("ab;cd  ef|gh");
    // GetChar looks at the current character without taking it; NextChar moves on.
    EXPECT_EQ(r.s.GetChar(), 'a');
    EXPECT_TRUE(r.s.NextChar());
    EXPECT_EQ(r.s.GetChar(), 'b');
    r.s.SkipByDelimiter(StrPtr(";"));
    EXPECT_EQ(r.s.GetChar(), 'c');
    StrPtr text("");
    // Returns the delimiter that stopped it, or 0 when the length limit came first, as in the
    // one-character read below. The delimiter stays current, which is why NextChar is needed to
    // pass the "|" later.
    EXPECT_EQ(r.s.ReadText(text, 10, " |"), ' ');
    EXPECT_STREQ(text.data(), "cd");
    r.s.CutByDelimiter(StrPtr(" "));
    EXPECT_EQ(r.s.ReadText(text, 1, "|"), 0);
    EXPECT_STREQ(text.data(), "e");
    EXPECT_EQ(r.s.ReadText(text, 10, "|"), '|');
    EXPECT_TRUE(r.s.NextChar());
    // The delimiter x never comes, so the result is false, yet the text up to the end has been
    // stored.
    EXPECT_TRUE(r.s.GetToken(text, "x") == false);
    EXPECT_STREQ(text.data(), "gh");

    Writer w;
    // The limit counts characters of the text; the closing character comes on top. A limit beyond
    // the text, as in the next call, writes just what is there.
    EXPECT_TRUE(w.s.WriteText(StrPtr("abcdef"), 3, ';'));
    EXPECT_TRUE(w.s.WriteText(StrPtr("ab"), 10, '!'));
    EXPECT_EQ(w.text(), "abc;ab!");
}

TEST(SceneReading, TokensLookAhead)
{
    Reader r("  one two <X>rest");
    StrPtr t("");
    EXPECT_TRUE(r.s.GetToken(t, nullptr));
    EXPECT_STREQ(t.data(), "one two");
    EXPECT_TRUE(r.s.SeekToken(t, "<"));
    EXPECT_EQ(r.s.GetChar(), '<');
    StrPtr tag("");
    // Gives the name without taking the tag away: SkipTag still finds it and moves behind the ">".
    EXPECT_TRUE(r.s.GetTag(tag));
    EXPECT_STREQ(tag.data(), "X");
    EXPECT_TRUE(r.s.SkipTag());
    EXPECT_EQ(r.s.GetChar(), 'r');
    // No tag stands at the r, so the call fails and the position does not move.
    EXPECT_FALSE(r.s.SkipTag());
    EXPECT_EQ(r.s.GetChar(), 'r');
}

} // namespace

namespace {
std::string ValuesFile()
{
    std::string const path = std::string(KAX_SOURCE_DIR) + "/kernel/objects/tests/data/values.kac";
    // Binary mode, since the test compares bytes and translated line ends would show as
    // differences. If the file cannot be opened the result is empty, which the caller asserts
    // against.
    std::FILE *f = std::fopen(path.c_str(), "rb");
    std::string text;
    if (!f)
        return text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

// Empty when the texts are equal, else the line where they first differ.
std::string FirstDifference(std::string const &got, std::string const &expected)
{
    if (got == expected)
        return "";
    std::size_t at = 0;
    // Stops at the first differing byte, or at the end of the shorter text when one is the
    // beginning of the other.
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    // Searches back from the byte before the difference, so a line feed that is itself the
    // difference does not count as the line's start. For "a\nbX" against "a\nbY" the texts differ
    // at byte 3, the line feed is at 1, and the excerpt starts at 2.
    std::size_t const line = got.rfind('\n', at == 0 ? 0 : at - 1);
    std::size_t const from = line == std::string::npos ? 0 : line + 1;
    return "at byte " + std::to_string(at) + ": \"" + got.substr(from, at - from + 40) + "\" instead of \"" +
           expected.substr(from, at - from + 40) + "\"";
}
} // namespace

TEST(SceneFiles, WrittenBytesAreThoseOfEarlierFiles)
{
    // values.kac was written by an earlier writer: saving the same values gives the same bytes,
    // and reading that file and saving what was read gives them again.
    std::string const before = ValuesFile();
    ASSERT_FALSE(before.empty());
    kaxList const scene = ValuesScene();
    Writer w;
    ASSERT_TRUE(w.s.Write(&scene));
    EXPECT_EQ(FirstDifference(w.text(), before), "");

    Reader r(before);
    ASSERT_TRUE(r.s.ReadTag());
    // Builds the object from the tag just read, so ReadTag must come first. The caller owns the
    // result.
    std::unique_ptr<kaxObject> read(r.s.CreateObject());
    ASSERT_TRUE(read);
    Writer again;
    ASSERT_TRUE(again.s.Write(read.get()));
    EXPECT_EQ(FirstDifference(again.text(), before), "");
}

TEST(SceneNumbers, ReadDecimalsMatchTheCLibrary)
{
    // Numbers inside elements take a short way; every form must come back as strtod reads it.
    std::mt19937_64 random(11);
    // Edge forms by hand: "1e" has no exponent digits, and 9007199254740993 is 2^53 + 1, which
    // lies halfway between two doubles.
    std::vector<std::string> words = {"0", "-0", "1.", ".5", "1e5", "1e", "2.5E-3", "-7.000", "123456789012345",
                                      "1234567890123456", "9007199254740993", "1e22", "1e23", "4.35e-22", "0.1e-22"};
    for (int i = 0; i < 3000; ++i) {
        std::string w = random() % 4 == 0 ? "-" : "";
        int const digits = 1 + static_cast<int>(random() % 18);
        // Ranges from 0 to the digit count. Both ends leave the number without a point, since the
        // loop below adds none before the first digit and stops ahead of the last value.
        int const point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                w += '.';
            w += static_cast<char>('0' + random() % 10);
        }
        // About a third of the words get an exponent, from -30 to 29.
        if (random() % 3 == 0)
            w += "e" + std::to_string(static_cast<int>(random() % 60) - 30);
        words.push_back(w);
    }
    std::string text = "<LIST>";
    for (std::string const &w : words)
        text += "<NUM MODE=\"false\">" + w + " </NUM>";
    text += "</LIST>";
    Reader r(text);
    ASSERT_TRUE(r.s.ReadTag());
    std::unique_ptr<kaxObject> read(r.s.CreateObject());
    auto const *list = dynamic_cast<kaxList *>(read.get());
    ASSERT_TRUE(list);
    // One element per word: the loop below pairs them by index, so a lost number would shift all
    // comparisons after it.
    ASSERT_EQ(list->GetLength(), words.size());
    for (unsigned i = 0; i < words.size(); ++i) {
        double const expected = std::strtod(words[i].c_str(), nullptr);
        double const got = static_cast<double>(*dynamic_cast<kaxNumber *>(const_cast<kaxList *>(list)->At(i)));
        // Compares the bits, because == would accept 0 for "-0".
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << words[i] << " read as " << got;
    }
}
