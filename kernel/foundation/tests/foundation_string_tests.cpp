/*
 * Checks the string classes: how StrPtr sizes, grows and reuses its buffer, how text is cut and
 * split, and how comparison differs between StrPtr and its case-blind relatives. Capacity counts
 * the terminator, and removing text from the front can move the start within the buffer, so room
 * for appending depends on both. Probe opens these fields to the storage tests, while Text turns
 * contents into std::string for the others. Each test makes its own strings, and none relies on
 * another having run.
 */
#include "StrPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exposes the storage fields so growth and front removal can be checked.
struct Probe : StrPtr {
    using StrPtr::StrPtr;
    using StrPtr::operator=;
    char *buffer() const { return m_buffer; }
    char *start() const { return m_start; }
    unsigned capacity() const { return m_capacity; }
};

std::string Text(StrPtr const &s)
{
    // Uses the stored length, not the terminator, so zero bytes inside the text are kept and a
    // stale length shows up. The copy also outlives temporaries such as the result of Mid.
    return std::string(s.data(), s.StrLen());
}

TEST(StrPtrTest, NullTextIsEmptyWithCapacityOne)
{
    Probe a(static_cast<char const *>(nullptr));
    EXPECT_EQ(a.StrLen(), 0u);
    EXPECT_EQ(a.capacity(), 1u);
    EXPECT_STREQ(a.data(), "");

    Probe b("abc");
    // Set does not keep the old four-byte buffer size; capacity falls to the single byte of the
    // terminator.
    b.Set(nullptr);
    EXPECT_EQ(b.StrLen(), 0u);
    EXPECT_EQ(b.capacity(), 1u);
    b = static_cast<char const *>(nullptr);
    EXPECT_EQ(b.capacity(), 1u);
}

TEST(StrPtrTest, ConstructionSizesBuffersExactly)
{
    Probe def;
    EXPECT_EQ(def.capacity(), 128u);
    EXPECT_EQ(def.StrLen(), 0u);
    Probe text("hello");
    EXPECT_EQ(text.capacity(), 6u);
    Probe copy(text);
    EXPECT_EQ(copy.capacity(), 6u);
    EXPECT_NE(copy.buffer(), text.buffer()); // deep copy
    EXPECT_EQ(Text(copy), "hello");
}

TEST(StrPtrTest, AddOfNothingChangesNothing)
{
    // The unsigned argument picks the constructor that reserves a capacity and leaves the text
    // empty.
    Probe s(8u);
    s.Add("ab");
    char *buf = s.buffer();
    s.Add("");
    s.Add(nullptr);
    // A zero character is ignored; counting it would make the length 3.
    s += '\0';
    s += static_cast<char const *>(nullptr);
    EXPECT_EQ(s.buffer(), buf);
    EXPECT_EQ(s.capacity(), 8u);
    EXPECT_EQ(Text(s), "ab");
}

TEST(StrPtrTest, DefaultCapacityGrowsToPowerOfTwo)
{
    Probe s;
    char *buf = s.buffer();
    // 127 characters and the terminator fill the 128 bytes exactly, so the next character needs
    // 129 and doubles the buffer.
    for (int i = 0; i < 127; ++i)
        s += 'x';
    EXPECT_EQ(s.buffer(), buf);
    EXPECT_EQ(s.capacity(), 128u);
    s += 'y';
    EXPECT_EQ(s.capacity(), 256u);
    EXPECT_EQ(s.StrLen(), 128u);
    EXPECT_EQ(s.At(127), 'y');

    Probe t(static_cast<char const *>("abc")); // capacity 4
    t.Add("defgh");                           // 8 bytes + terminator -> 16
    EXPECT_EQ(t.capacity(), 16u);
    EXPECT_EQ(Text(t), "abcdefgh");
}

TEST(StrPtrTest, RoomIsCountedFromStart)
{
    Probe s(8u);
    s.Add("abcde");
    // CutOff moves the start forward by 3 and leaves 8 - 3 = 5 usable bytes. Growing then copies
    // the text to the front of a new buffer, and 8 is again enough for the 6 bytes needed.
    s.CutOff(3u);
    EXPECT_EQ(Text(s), "de");
    char *old = s.buffer();
    s.Add("fgh"); // 5 bytes available from start, 6 needed
    EXPECT_NE(s.buffer(), old);
    EXPECT_EQ(s.start(), s.buffer());
    EXPECT_EQ(s.capacity(), 8u);
    EXPECT_EQ(Text(s), "defgh");
}

TEST(StrPtrTest, AppendingOwnTextIsSafe)
{
    StrPtr s("abc");
    s.Add(s.data()); // forces a reallocation while reading from the old buffer
    EXPECT_EQ(Text(s), "abcabc");
    // The source lies inside the string's own buffer, so it must be read before that memory is
    // released or overwritten.
    s.Set(s.data() + 3);
    EXPECT_EQ(Text(s), "abc");
    StrPtr &self = s;
    s = self;
    EXPECT_EQ(Text(s), "abc");
    s.StrNCat(s.data(), 2);
    EXPECT_EQ(Text(s), "abcab");
}

TEST(StrPtrTest, StrNCatCopiesExactBytesAndGrowsExactly)
{
    Probe s(static_cast<char const *>("ab"));
    char const bytes[] = {'x', '\0', 'y'};
    // The count governs the copy, so the zero byte goes in too. Capacity becomes exactly 2 + 3 + 1
    // = 6, where Add would round up to a power of two.
    s.StrNCat(bytes, 3);
    EXPECT_EQ(s.StrLen(), 5u);
    EXPECT_EQ(s.capacity(), 6u);
    EXPECT_EQ(std::string(s.data(), 5), std::string("abx\0y", 5));
    EXPECT_EQ(s.At(5), '\0');
}

TEST(StrPtrTest, ExtractingClipsBounds)
{
    StrPtr s("abc");
    // A start beyond the end yields empty text, and counts that are too large are clipped to what
    // is there.
    EXPECT_EQ(Text(s.Mid(10, 5)), "");
    EXPECT_EQ(Text(s.Right(10)), "abc");
    EXPECT_EQ(Text(s.Left(10)), "abc");
    EXPECT_EQ(Text(s.Left(2)), "ab");
    EXPECT_EQ(Text(s.Right(2)), "bc");
    EXPECT_EQ(Text(s.Mid(1, 10)), "bc");
    EXPECT_EQ(Text(s.Mid(1, 1)), "b");
    NCStrPtr nc("Abc");
    StrPtr left = nc.Left(1); // a plain string
    EXPECT_FALSE(left == "a");
}

TEST(StrPtrTest, CuttingByCountAndSet)
{
    StrPtr s("abcdef");
    // An unsigned argument is a number of characters; a text argument, as used below, is a set of
    // characters to strip.
    s.CutTail(2u);
    EXPECT_EQ(Text(s), "abcd");
    s.CutTail(10u);
    EXPECT_EQ(Text(s), "");

    StrPtr blanks("   ");
    blanks.CutTail(" ");
    EXPECT_EQ(Text(blanks), "");

    StrPtr t("  \tword \t ");
    t.CutOff(" \t");
    t.CutTail(" \t");
    EXPECT_EQ(Text(t), "word");
    t.CutOff(10u);
    EXPECT_EQ(Text(t), "");
}

TEST(StrPtrTest, DelimitYieldsTokensIncludingEmptyOnes)
{
    StrPtr s("a;;b");
    // Each call removes the token and its delimiter: "a;;b" becomes ";b", then "b", then empty. An
    // empty result can thus be a real token, so a loop must look at the remaining text to know
    // when to stop.
    EXPECT_EQ(Text(s.Delimit(";")), "a");
    EXPECT_EQ(Text(s.Delimit(";")), "");
    EXPECT_EQ(Text(s.Delimit(";")), "b");
    EXPECT_EQ(Text(s), "");
    EXPECT_EQ(Text(s.Delimit(";")), "");
    EXPECT_EQ(Text(s), "");
}

TEST(StrPtrTest, TrimDropsThroughFirstPattern)
{
    StrPtr a("abc");
    // The pattern is literal text: a dot does not match an arbitrary character, and a failed
    // search changes nothing.
    EXPECT_FALSE(a.Trim("."));
    EXPECT_EQ(Text(a), "abc");
    StrPtr b("x.y.z");
    EXPECT_TRUE(b.Trim("."));
    EXPECT_EQ(Text(b), "y.z");
    StrPtr c("*.kas");
    EXPECT_TRUE(c.Trim("."));
    EXPECT_EQ(Text(c), "kas");
}

TEST(StrPtrTest, MBCutTailCountsDoubleByteCharacters)
{
    StrPtr s("\x41\x82\xA0\x42");
    s.MBCutTail(1);
    EXPECT_EQ(Text(s), "\x41\x82\xA0");
    s.MBCutTail(1); // 0x82 0xA0 is one character
    EXPECT_EQ(Text(s), "\x41");

    Probe p(static_cast<char const *>("xxabc"));
    p.CutOff(2u);
    // The count exceeds the three characters left, so the string empties, and the start returns to
    // the front of the buffer.
    p.MBCutTail(5);
    EXPECT_EQ(p.StrLen(), 0u);
    EXPECT_EQ(p.start(), p.buffer());

    StrPtr lastLead("a\x81"); // a lead byte with no partner is no character: no read past the end
    // Even a count of 0 drops the unpaired lead byte.
    lastLead.MBCutTail(0);
    EXPECT_EQ(Text(lastLead), "a");
}

TEST(StrPtrTest, CulcLenRecomputesAfterDirectWrites)
{
    StrPtr s("abcdef");
    // Writing through data() does not touch the stored length, which stays 6 until CulcLen scans
    // to the first zero byte.
    s.data()[3] = 0;
    EXPECT_EQ(s.StrLen(), 6u);
    EXPECT_EQ(s.CulcLen(), 3u);
    EXPECT_EQ(s.StrLen(), 3u);
}

TEST(StrPtrTest, PlainComparisonIsByteOrder)
{
    StrPtr under("_"), upper("A");
    EXPECT_TRUE(under > upper); // 0x5F > 0x41
    EXPECT_TRUE(upper < under);
    EXPECT_TRUE(upper <= upper);
    EXPECT_TRUE(upper >= upper);
    // As a signed char 0xE0 would be negative and sort below 'a'; as unsigned it is 224 against
    // 97.
    StrPtr high("\xE0"), low("a");
    EXPECT_TRUE(high > low); // unsigned bytes
    EXPECT_TRUE(StrPtr("abc") == "abc");
    EXPECT_TRUE(StrPtr("abc") != "ABC");
    EXPECT_TRUE(StrPtr("abc") == StrPtr("abc"));
    EXPECT_FALSE(StrPtr("abc").IsEqual("ab"));
}

TEST(NCStrPtrTest, CaseBlindAgainstTextAndOwnClass)
{
    NCStrPtr box("Box");
    EXPECT_TRUE(box == "BOX");
    EXPECT_TRUE(box.IsEqual("bOx"));
    EXPECT_TRUE(box == NCStrPtr("BOX"));
    EXPECT_FALSE(box != NCStrPtr("BOX"));
    // The type of the right operand selects the rule: text and NCStrPtr compare case-blind, StrPtr
    // compares bytes.
    EXPECT_FALSE(box == StrPtr("BOX")); // a plain string compares plainly
    EXPECT_TRUE(box != StrPtr("BOX"));
    EXPECT_TRUE(box == StrPtr("Box"));

    NCStrPtr under("_"), upper("A");
    // Case-blind order folds to lower case, so '_' (0x5F) sorts before 'a' (0x61), whereas in byte
    // order it follows 'A' (0x41).
    EXPECT_TRUE(under < upper); // 'a' is 0x61
    EXPECT_TRUE(upper > under);
    EXPECT_TRUE(under > StrPtr("A")); // against StrPtr: byte order
    EXPECT_TRUE(NCStrPtr("abc") <= NCStrPtr("ABC"));
    EXPECT_TRUE(NCStrPtr("abc") >= NCStrPtr("ABC"));
}

TEST(NCStrPtrTest, ComparisonGoesThroughTheVirtualTable)
{
    NCStrPtr nc("Key");
    // Through a base reference the StrPtr operators are chosen, yet the object's override does the
    // comparing. The same operands held as NCStrPtr and StrPtr would compare plainly, as in the
    // test above.
    StrPtr const &base = nc;
    EXPECT_TRUE(base == "KEY");
    EXPECT_TRUE(base == StrPtr("kEy")); // StrPtr equality goes through the text overload
}

TEST(NCRegularStrPtrTest, BehavesAsNCStrPtr)
{
    NCRegularStrPtr a("Lib"), b("LIB");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "lib");
    EXPECT_FALSE(a == StrPtr("LIB"));
    EXPECT_TRUE(NCRegularStrPtr("_") < NCRegularStrPtr("A"));
    a = b;
    EXPECT_EQ(Text(a), "LIB");
    a = "x";
    EXPECT_EQ(Text(a), "x");
    // Folding leaves 'c' against 'd', and the result is exactly -1, not just some negative number.
    EXPECT_EQ(kaxStrICmp("abc", "ABD"), -1);
    EXPECT_EQ(kaxStrICmp("ABC", "abc"), 0);
}

} // namespace
