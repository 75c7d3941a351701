// Boolean, string, command and the vector and matrix value objects: comparisons, printing and
// their elements of the scene text.
#include <gtest/gtest.h>

#include "serializer_text.h"
#include "kadValueIO.h"
#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxCommand.h"
#include "kaxList.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxPoint.h"
#include "kaxPosition.h"
#include "kaxQuaternion.h"
#include "kaxString.h"
#include "kaxTuple4.h"
#include "kaxVector3.h"

using kaxtest::ReadAs;
using kaxtest::WriteText;

namespace {

std::string PrintOf(kaxObject &o)
{
    return std::string(o.Print().data());
}

// The const reference lets temporaries such as kaxPosition() be passed, while PrintOf needs a
// named object.
std::string Caption(kaxObject const &o)
{
    return std::string(o.GetSlotCaption().data());
}

TEST(Boolean, PrintsComparesAndReads)
{
    kaxBoolean t(true), f;
    EXPECT_EQ(PrintOf(t), "TRUE");
    EXPECT_EQ(PrintOf(f), "FALSE");
    // The cast selects the root's comparison, which accepts an object of another class and answers
    // false for it.
    EXPECT_FALSE(static_cast<kaxObject const &>(t) == kaxString(StrPtr("TRUE")));
    EXPECT_TRUE(static_cast<kaxObject const &>(t) == kaxBoolean(true));
    EXPECT_EQ(Caption(t), "논리값");

    EXPECT_EQ(WriteText(t, 1), "\n\t<BOOL>1 \n\t</BOOL>");
    // A number other than 0 reads as true, but writing gives 1, so the original 5 is not kept.
    auto five = ReadAs<kaxBoolean>("<BOOL>5 </BOOL>");
    ASSERT_TRUE(five);
    EXPECT_TRUE(static_cast<bool>(*five));
    auto zero = ReadAs<kaxBoolean>("<BOOL>0 </BOOL>");
    ASSERT_TRUE(zero);
    EXPECT_FALSE(static_cast<bool>(*zero));
    auto junk = ReadAs<kaxBoolean>("<BOOL>x </BOOL>");
    ASSERT_TRUE(junk);
    EXPECT_FALSE(static_cast<bool>(*junk)); // left as it was
    // A number right against the end tag ends the element there, and what follows is read.
    auto list = ReadAs<kaxList>("<LIST><BOOL>1</BOOL><BOOL>0x</BOOL><NUM>2 </NUM></LIST>");
    // In the first BOOL no space separates the value from the end tag, and in the second the 0 is
    // read and the x passed over. Three elements in the list show that neither swallowed its
    // neighbour.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetLength(), 3u);
    EXPECT_TRUE(*list->At(0) == kaxBoolean(true));
    EXPECT_TRUE(*list->At(1) == kaxBoolean(false));
    EXPECT_TRUE(*list->At(2) == kaxNumber(2));
}

TEST(String, PrintsAtMost256Characters)
{
    std::string longText(300, 'q');
    kaxString s(StrPtr(longText.c_str())), t(StrPtr("0123456789"));
    // Printing cuts the 300 characters to 256, while the held string stays whole; a shorter string
    // comes out unchanged.
    EXPECT_EQ(PrintOf(s), std::string(256, 'q'));
    EXPECT_EQ(PrintOf(t), "0123456789");
    EXPECT_EQ(Caption(t), "문자열");
}

TEST(String, ComparesCaseSensitively)
{
    kaxString lower(StrPtr("abc")), upper(StrPtr("ABC"));
    EXPECT_FALSE(lower == upper);
    // The order follows byte values: 'A' is 0x41 and 'a' is 0x61, so "ABC" comes before "abc".
    EXPECT_TRUE(upper < lower);
    EXPECT_TRUE(lower == StrPtr("abc"));
    EXPECT_FALSE(static_cast<kaxObject const &>(lower) == static_cast<kaxObject const &>(upper));
}

TEST(String, SurvivesTheSceneText)
{
    // A space inside the text is written as &nbsp, without a semicolon, because a plain space
    // marks the end of the value. The reader has to recognise exactly this form.
    EXPECT_EQ(WriteText(kaxString(StrPtr("a b")), 1), "\n\t<STR>a&nbspb \n\t</STR>");
    EXPECT_EQ(WriteText(kaxString(StrPtr(""))), "\n<STR> \n</STR>");
    // The texts include markup characters, line breaks and bare spaces, which would be lost or
    // misread without escaping. The three spaces and the empty string must also stay distinct from
    // each other.
    for (char const *text : {"a b", "<&\"x\">\r\n\t", "   ", "", "plain", "line1\nline2"}) {
        auto back = ReadAs<kaxString>(WriteText(kaxString(StrPtr(text))));
        ASSERT_TRUE(back) << text;
        EXPECT_STREQ(back->data().data(), text);
    }
}

TEST(Command, WritesNothingAndEqualsEveryCommand)
{
    kaxCommand a, b;
    EXPECT_TRUE(static_cast<kaxObject const &>(a) == b);
    EXPECT_FALSE(static_cast<kaxObject const &>(a) == kaxBoolean());
    EXPECT_EQ(PrintOf(a), "Command");
    EXPECT_EQ(Caption(a), "명령");
    // The flag starts as false, so a true can come just from the call. It is needed because an
    // empty text alone would not tell a successful write from a failed one.
    bool ok = false;
    EXPECT_EQ(WriteText(a, 1, &ok), "");
    EXPECT_TRUE(ok);
}

TEST(ValueText, ReadAndWriteAnswers)
{
    // The lambda is generic so that one helper serves each reader function. The appended tag gives
    // the reader something to stop at after the last number, and the value is passed by reference
    // because the result of a failed read is checked too.
    auto read = [](char const *text, auto fn, auto &value) {
        std::string t = std::string(text) + "<X>";
        kaxStream io(reinterpret_cast<unsigned char const *>(t.data()), static_cast<unsigned>(t.size()));
        io.Open();
        kaxSerializer s;
        s.SetIO(&io);
        return fn(s, value);
    };
    kadColor c;
    // Three numbers are enough for a colour, and alpha then becomes 1.
    EXPECT_TRUE(read("0.5 0.25 0 ", ReadColor, c));
    EXPECT_EQ(c, kadTuple4(0.5f, 0.25f, 0, 1));
    // Two numbers are too few, so the answer is false, but the numbers read so far are stored:
    // callers must not expect the old value after a failure.
    EXPECT_FALSE(read("0.1 0.2 ", ReadColor, c));
    EXPECT_EQ(c, kadTuple4(0.1f, 0.2f, 0, 1));
    kadPosition p;
    // A position takes an optional fourth number as W, whereas the plain tuple below insists on
    // four.
    EXPECT_TRUE(read("1 2 3 4 ", ReadPosition, p));
    EXPECT_EQ(p, kadTuple4(1, 2, 3, 4));
    kadTuple4 t;
    EXPECT_FALSE(read("1 2 3 ", ReadTuple4, t));
    kadVector3 v;
    EXPECT_TRUE(read("1 2 3 ", ReadVector3, v));
    kadPoint pt;
    EXPECT_FALSE(read("1 ", ReadPoint, pt));

    kaxTextBufferIO out;
    out.Open();
    kaxSerializer w;
    w.SetIO(&out);
    // The three writes share one buffer. An alpha of 1 is left out and 0.25 is written, so the
    // expected text is made up of three, four and two numbers.
    EXPECT_TRUE(WriteColor(w, kadColor(1, 0.5f, 0, 1)));
    EXPECT_TRUE(WriteColor(w, kadColor(1, 0.5f, 0, 0.25f)));
    EXPECT_TRUE(WritePoint(w, kadPoint(0.5f, 1)));
    EXPECT_STREQ(static_cast<char const *>(out), "1 0.5 0 1 0.5 0 0.25 0.5 1 ");
    // Without a stream attached, the writers answer false.
    kaxSerializer none;
    EXPECT_FALSE(WriteTuple4(none, kadTuple4()));
    EXPECT_FALSE(WriteColor(none, kadColor()));
}

TEST(Vectors, ColourFixtures)
{
    EXPECT_EQ(WriteText(kaxColor(1, 0, 0, 1), 1), "\n\t<COLOR>1 0 0 \n\t</COLOR>");
    EXPECT_EQ(WriteText(kaxColor(1, 0, 0, 0.5f), 1), "\n\t<COLOR>1 0 0 0.5 \n\t</COLOR>");
    // An alpha close to 1 is still written; leaving it out would read back as exactly 1.
    EXPECT_EQ(WriteText(kaxColor(1, 0, 0, 0.999f), 0), "\n<COLOR>1 0 0 0.99900001 \n</COLOR>");

    auto three = ReadAs<kaxColor>("<COLOR>0.25 0.5 0.75 </COLOR>");
    ASSERT_TRUE(three);
    EXPECT_EQ(static_cast<kadTuple4 const &>(static_cast<kadColor const &>(*three)), kadTuple4(0.25f, 0.5f, 0.75f, 1));
    auto two = ReadAs<kaxColor>("<COLOR>0.25 0.5 </COLOR>");
    ASSERT_TRUE(two);
    EXPECT_EQ(static_cast<kadTuple4 const &>(static_cast<kadColor const &>(*two)), kadTuple4(0.25f, 0.5f, 0, 1));
}

TEST(Vectors, ColourClampsOnlyAtConstruction)
{
    // The constructor limits each component to the range 0 to 1: 2 becomes 1 and -1 becomes 0.
    kaxColor c(2, -1, 0.5f, 1);
    kadColor const &held = c;
    EXPECT_EQ(static_cast<kadTuple4 const &>(held), kadTuple4(1, 0, 0.5f, 1));
    kadColor wild;
    // Writing through the tuple base goes round the limiting done at construction. The assignment
    // below then copies the values as they are, so a held colour may lie outside 0 to 1.
    static_cast<kadTuple4 &>(wild) = kadTuple4(2, -1, 0, 1);
    c = wild;
    EXPECT_EQ(static_cast<kadTuple4 const &>(static_cast<kadColor const &>(c)), kadTuple4(2, -1, 0, 1));
    EXPECT_EQ(PrintOf(c), "2, -1, 0, 1");
    EXPECT_EQ(Caption(c), "RGBA Color");
}

TEST(Vectors, PositionWritesWOnlyWhenNotOne)
{
    EXPECT_EQ(WriteText(kaxPosition(1, 2, 3)), "\n<POSITION>1 2 3 \n</POSITION>");
    kadPosition p(1, 2, 3);
    // The three-number constructor leaves W at 1, so it has to be changed by hand to make the
    // fourth number appear in the text.
    p.W() = 2;
    EXPECT_EQ(WriteText(kaxPosition(p)), "\n<POSITION>1 2 3 2 \n</POSITION>");
    auto back = ReadAs<kaxPosition>(WriteText(kaxPosition(1, 2, 3)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(static_cast<kaxObject const &>(*back) == kaxPosition(1, 2, 3));
    EXPECT_FALSE(static_cast<kaxObject const &>(kaxPosition(p)) == kaxPosition(1, 2, 3));
    EXPECT_EQ(PrintOf(*back), "(1, 2, 3) [1]");
}

TEST(Vectors, EqualityRulesOfEachMember)
{
    // A quaternion and its negative describe the same rotation and compare equal; plain tuples
    // with the same numbers do not.
    EXPECT_TRUE(static_cast<kaxObject const &>(kaxQuaternion(kadQuaternion(0, 0, 0, 1))) ==
                kaxQuaternion(kadQuaternion(0, 0, 0, -1)));
    EXPECT_FALSE(static_cast<kaxObject const &>(kaxTuple4(kadTuple4(0, 0, 0, 1))) == kaxTuple4(kadTuple4(0, 0, 0, -1)));
    EXPECT_TRUE(static_cast<kaxObject const &>(kaxVector3(1, 2, 3)) == kaxVector3(1, 2, 3));
    // The numbers match but the classes differ, which is enough to make the objects unequal.
    EXPECT_FALSE(static_cast<kaxObject const &>(kaxColor(0.5f, 0.5f, 0.5f, 1)) ==
                 kaxTuple4(kadTuple4(0.5f, 0.5f, 0.5f, 1)));
    EXPECT_TRUE(static_cast<kaxObject const &>(kaxPoint(kadPoint(1, 2))) == kaxPoint(kadPoint(1, 2)));
}

TEST(Vectors, PrintsAndCaptions)
{
    kaxTuple4 t;
    kaxQuaternion q;
    kaxMatrix44 m;
    kaxVector3 v(1, 2.5f, -3);
    kaxPoint p(kadPoint(0.5f, 1));
    // These three classes show the root's Print text, so printing does not tell their values.
    EXPECT_EQ(PrintOf(t), "kaxObject");
    EXPECT_EQ(PrintOf(q), "kaxObject");
    EXPECT_EQ(PrintOf(m), "kaxObject");
    EXPECT_EQ(PrintOf(v), "(1, 2.5, -3)");
    EXPECT_EQ(PrintOf(p), "(0.5, 1)");
    EXPECT_EQ(Caption(t), "4D 수");
    EXPECT_EQ(Caption(q), "Quaternion");
    EXPECT_EQ(Caption(m), "4D matrix");
    EXPECT_EQ(Caption(v), "3D 벡터");
    EXPECT_EQ(Caption(p), "2D 벡터");
    EXPECT_EQ(Caption(kaxPosition()), "위치 벡터");
    // The quaternion's prototype is all zeros, not the identity rotation.
    EXPECT_EQ(static_cast<kadTuple4 const &>(static_cast<kadQuaternion const &>(q)), kadTuple4(0, 0, 0, 0));
}

TEST(Vectors, EachMemberRoundTrips)
{
    // Values such as 0.1f have no exact short decimal form, so they come back equal just when
    // enough digits are written. 1e-7f and 3e8f test very small and very large numbers.
    std::unique_ptr<kaxObject> values[] = {
        std::make_unique<kaxTuple4>(kadTuple4(1, -2, 3.25f, 0.1f)),
        std::make_unique<kaxQuaternion>(kadQuaternion(0, 0.70710677f, 0, 0.70710677f)),
        std::make_unique<kaxVector3>(1e-7f, 3e8f, -0.0f),
        std::make_unique<kaxPoint>(kadPoint(0.1f, 0.2f)),
        std::make_unique<kaxColor>(0.1f, 0.2f, 0.3f, 0.4f),
        std::make_unique<kaxPosition>(0.1f, 0.2f, 0.3f),
        std::make_unique<kaxMatrix44>(kadMatrix44(kadVector3(1, 0, 0), 0.3f, kadVector3(5, 6, 7))),
    };
    for (auto const &v : values) {
        std::string text = WriteText(*v, 2);
        // The class is chosen from the tag in the text and the result comes back as a root
        // pointer, so the comparison below also fails if the wrong class was made.
        std::unique_ptr<kaxObject> back = kaxtest::ReadText(text);
        ASSERT_TRUE(back) << text;
        EXPECT_TRUE(*back == *v) << text;
    }
}

TEST(Matrix, WritesRowsOnTheirOwnLines)
{
    // A default matrix is the identity, and its rows stand one tab deeper than the tag.
    EXPECT_EQ(WriteText(kaxMatrix44(), 1),
              "\n\t<MATRIX44>\n\t\t1 0 0 0 \n\t\t0 1 0 0 \n\t\t0 0 1 0 \n\t\t0 0 0 1 \n\t</MATRIX44>");
    std::string moved = WriteText(kaxMatrix44(kadMatrix44(kadVector3(7, 8, 9))));
    // The translation 7, 8, 9 appears at the end of the first three rows: it is held in the last
    // column and the matrix is written row by row.
    EXPECT_NE(moved.find("\n\t1 0 0 7 \n\t0 1 0 8 \n\t0 0 1 9 \n\t0 0 0 1 "), std::string::npos) << moved;
}

TEST(Matrix, ShortElementKeepsWhatWasRead)
{
    // Fewer than sixteen numbers: the content read fails, the rest of the element is passed over
    // and the numbers before the gap stay stored.
    auto m = ReadAs<kaxMatrix44>("<MATRIX44>2 0 0 0 0 3 </MATRIX44><NUM>1 </NUM>");
    ASSERT_TRUE(m);
    kadMatrix44 const &held = *m;
    // The six numbers fill row 0 with 2 0 0 0 and start row 1 with 0 3, which puts the 3 at (1,
    // 1). Element (2, 2) was not reached and keeps the 1 of the identity.
    EXPECT_EQ(held.Element(0, 0), 2.0f);
    EXPECT_EQ(held.Element(1, 1), 3.0f);
    EXPECT_EQ(held.Element(2, 2), 1.0f);
}

} // namespace
