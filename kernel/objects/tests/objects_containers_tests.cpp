// The plain dictionary, and the list and dictionary value objects with their elements.
#include <gtest/gtest.h>

#include "serializer_text.h"
#include "kadDictionary.h"
#include "kaxBoolean.h"
#include "kaxCommand.h"
#include "kaxDictionary.h"
#include "kaxList.h"
#include "kaxNumber.h"
#include "kaxString.h"

using kaxtest::ReadAs;
using kaxtest::WriteText;

namespace {

// The key is copied into a std::string so that EXPECT_EQ compares characters; two char pointers
// would be compared by address.
std::string Key(kadDictionary const &d, unsigned i)
{
    return std::string(d.KeyAt(i).data());
}

TEST(PlainDictionary, KeepsKeysInByteOrder)
{
    kadDictionary d;
    EXPECT_TRUE(d.Add(StrPtr("b"), kaxNumber(1)));
    EXPECT_TRUE(d.Add(StrPtr("a"), kaxNumber(2)));
    EXPECT_TRUE(d.Add(StrPtr("KEY"), kaxNumber(3)));
    EXPECT_TRUE(d.Add(StrPtr("Key"), kaxNumber(4)));
    ASSERT_EQ(d.GetLength(), 4u);
    // Keys sort by byte value whatever the order of adding: 'K' (0x4B) comes before 'a' (0x61),
    // and "KEY" before "Key" because 'E' (0x45) is less than 'e' (0x65).
    EXPECT_EQ(Key(d, 0), "KEY");
    EXPECT_EQ(Key(d, 1), "Key");
    EXPECT_EQ(Key(d, 2), "a");
    EXPECT_EQ(Key(d, 3), "b");
    // Four entries use indices 0 to 3, and one past the end answers null, unlike kaxList::At,
    // which throws.
    EXPECT_EQ(d.ValueAt(4), nullptr);
    auto keys = d.GetKeyArray();
    ASSERT_EQ(keys->GetLength(), 4u);
    EXPECT_STREQ((*keys)[3u].data(), "b");
}

TEST(PlainDictionary, StoresCopiesAndReplacesThem)
{
    kadDictionary d;
    kaxNumber v(1);
    EXPECT_TRUE(d.Add(StrPtr("k"), v));
    v = 99;
    EXPECT_TRUE(*d.At(StrPtr("k")) == kaxNumber(1));
    // Add refuses a key that is already held and keeps the old value, so 1 is still there
    // afterwards.
    EXPECT_FALSE(d.Add(StrPtr("k"), kaxNumber(2)));
    EXPECT_TRUE(*d.At(StrPtr("k")) == kaxNumber(1));
    // Update is the counterpart of Add: it needs the key to exist. The null from At on the next
    // line shows that the refused call inserted nothing.
    EXPECT_FALSE(d.Update(StrPtr("absent"), kaxNumber(2)));
    EXPECT_EQ(d.At(StrPtr("absent")), nullptr);
    EXPECT_TRUE(d.Update(StrPtr("k"), kaxNumber(2)));
    // Set stores in both cases, and its answer tells which one happened: true when "new" is
    // inserted with 3, false when that 3 is replaced by 4.
    EXPECT_TRUE(d.Set(StrPtr("new"), kaxNumber(3)));
    EXPECT_FALSE(d.Set(StrPtr("new"), kaxNumber(4)));
    EXPECT_TRUE(*d.At(StrPtr("new")) == kaxNumber(4));
    EXPECT_TRUE(d.Remove(StrPtr("new")));
    EXPECT_FALSE(d.Remove(StrPtr("new")));
    kadDictionary empty;
    EXPECT_FALSE(empty.Remove(StrPtr("x")));
}

TEST(PlainDictionary, ComparesMergesAndAssigns)
{
    kadDictionary a, b;
    a.Add(StrPtr("x"), kaxNumber(1));
    a.Add(StrPtr("y"), kaxString(StrPtr("s")));
    b.Add(StrPtr("y"), kaxString(StrPtr("s")));
    // The entries go in in the opposite order, and x is the real 1.0 against the integer 1. The
    // dictionaries are still equal, because keys are kept sorted and numbers compare by value
    // across modes.
    b.Add(StrPtr("x"), kaxNumber(1.0));
    EXPECT_TRUE(a == b);
    b.Set(StrPtr("x"), kaxNumber(2));
    EXPECT_TRUE(a != b);

    kadDictionary before(a);
    EXPECT_TRUE(a.Merge(kadDictionary()));
    EXPECT_TRUE(a == before);
    // Both sides hold x, and the merged dictionary wins the clash: 1 in a gives way to 2 from b.
    a.Merge(b);
    EXPECT_TRUE(*a.At(StrPtr("x")) == kaxNumber(2));

    // Self-assignment must not drop the entries before copying them; the length of 2 shows that x
    // and y both survive.
    a = a;
    EXPECT_EQ(a.GetLength(), 2u);
    kadDictionary c;
    c = a;
    EXPECT_TRUE(c == a);
}

TEST(List, AddsCopiesAndChecksIndices)
{
    kaxList l;
    kaxNumber n(1);
    // Add answers the index the new element received, so three calls on an empty list give 0, 1
    // and 2.
    EXPECT_EQ(l.Add(n), 0u);
    EXPECT_EQ(l.Add(kaxNumber(2)), 1u);
    EXPECT_EQ(l.Add(kaxNumber(3)), 2u);
    n = 50;
    EXPECT_TRUE(*l.At(0) == kaxNumber(1));
    // The list holds indices 0 to 2. At throws an int for a bad index, while Remove, Update and
    // Swap report one by answering false.
    EXPECT_THROW(l.At(3), int);
    EXPECT_FALSE(l.Remove(5));
    kaxList empty;
    // Index 0 is refused while the list is empty, although the same call succeeds on the filled
    // list below, so Insert cannot supply a first element.
    EXPECT_FALSE(empty.Insert(0, n));
    // The list goes from 1, 2, 3 to 0, 1, 2, 3, and Update then puts a string in place of the
    // number 0: an element may change its class. Swap(0, 1) moves that string to index 1, where
    // the last check finds it.
    EXPECT_TRUE(l.Insert(0, kaxNumber(0)));
    EXPECT_TRUE(l.Update(0, kaxString(StrPtr("first"))));
    EXPECT_TRUE(*l.At(0) == kaxString(StrPtr("first")));
    EXPECT_FALSE(l.Update(9, n));
    EXPECT_TRUE(l.Swap(0, 1));
    EXPECT_FALSE(l.Swap(0, 9));
    EXPECT_TRUE(*l.At(1) == kaxString(StrPtr("first")));
}

TEST(List, OrdersElementByElement)
{
    kaxList three, two;
    for (int i = 0; i < 3; ++i)
        three.Add(kaxNumber(7));
    kaxList same(three);
    two.Add(kaxNumber(7));
    two.Add(kaxNumber(7));
    EXPECT_TRUE(three == same);
    EXPECT_TRUE(three >= same);
    EXPECT_TRUE(three <= same);
    EXPECT_FALSE(three > same);
    EXPECT_FALSE(three < same);
    // Both elements of the shorter list match the start of the longer one, so length decides and
    // 7, 7 comes before 7, 7, 7.
    EXPECT_TRUE(two < three);
    EXPECT_FALSE(two > three);

    kaxList a, b;
    a.Add(kaxNumber(1));
    a.Add(kaxNumber(2));
    b.Add(kaxNumber(1));
    b.Add(kaxNumber(3));
    // Equality looks at the values, 2 against 3, but the ordering below does not. Two lists can
    // therefore be unequal with neither before the other, so !(a < b) && !(a > b) must not be
    // taken to mean equal.
    EXPECT_FALSE(a == b);
    // Two numbers order by the root's type order: neither before the other.
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(static_cast<kaxObject const &>(a) == kaxNumber(1));
}

TEST(List, JointWithItselfEnds)
{
    kaxList l, b;
    l.Add(kaxNumber(1));
    l.Add(kaxNumber(2));
    b.Add(kaxNumber(3));
    // The target is also the first operand, so its old elements must be read before they are
    // replaced. The two-operand form sets the content and does not append: 1, 2 joined with 3
    // gives length 3, where appending would give 5.
    l.Joint(l, b);
    ASSERT_EQ(l.GetLength(), 3u);
    EXPECT_TRUE(*l.At(2) == kaxNumber(3));
    // With one operand the elements are appended. The count has to be fixed at the start, 3 here,
    // because a loop that tested the growing length would not end.
    l.Joint(l);
    ASSERT_EQ(l.GetLength(), 6u);
    EXPECT_TRUE(*l.At(5) == kaxNumber(3));
    l = l;
    EXPECT_EQ(l.GetLength(), 6u);
    // Target and both operands are the same list: 6 + 6 gives 12, whereas appending both to the
    // old content would give 18.
    l.Joint(l, l);
    EXPECT_EQ(l.GetLength(), 12u);
}

TEST(List, WritesAndReadsItsElements)
{
    kaxList l;
    l.Add(kaxNumber(1));
    l.Add(kaxString(StrPtr("x")));
    // The second argument of WriteText is the starting depth in tabs: LIST stands at one tab and
    // its elements at two. A space closes each value before the line break.
    EXPECT_EQ(WriteText(l, 1), "\n\t<LIST>\n\t\t<NUM>1 \n\t\t</NUM>\n\t\t<STR>x \n\t\t</STR>\n\t</LIST>");
    auto back = ReadAs<kaxList>(WriteText(l));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == l);
    EXPECT_EQ(std::string(back->Print().data()), "1\nx\n");
    EXPECT_EQ(std::string(back->GetSlotCaption().data()), "리스트");
}

TEST(List, ReadingReplacesAndSkipsWhatItCannotMake)
{
    // The unknown element is passed over together with its nested X and leaves no gap, so the BOOL
    // after it lands at index 1.
    auto back = ReadAs<kaxList>("<LIST><NUM>1 </NUM><UNKNOWN><X>y</X></UNKNOWN><BOOL>1 </BOOL></LIST>");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetLength(), 2u);
    EXPECT_TRUE(*back->At(1) == kaxBoolean(true));
}

TEST(Dictionary, WritesTheWorkedText)
{
    kaxDictionary d;
    d.data().Add(StrPtr("alpha"), kaxBoolean(true));
    EXPECT_EQ(WriteText(d, 1), "\n\t<DICT>\n\t\t<DICTNODE KEY=\"alpha\">\n\t\t\t<BOOL>1 \n\t\t\t</BOOL>"
                               "\n\t\t</DICTNODE>\n\t</DICT>");
    kaxDictionary two;
    two.data().Add(StrPtr("b"), kaxNumber(2));
    two.data().Add(StrPtr("a"), kaxNumber(1));
    std::string text = WriteText(two);
    // "b" was added first but "a" is written first: the nodes follow the dictionary's key order.
    EXPECT_LT(text.find("KEY=\"a\""), text.find("KEY=\"b\""));
    EXPECT_EQ(std::string(d.GetClassName().data()), "kaxDictionay");
    EXPECT_EQ(std::string(d.Print().data()), "Dictionary");
    EXPECT_EQ(std::string(d.GetSlotCaption().data()), "딕셔너리");
}

TEST(Dictionary, RoundTripsKeysWithEscapesAndLongKeys)
{
    kaxDictionary d;
    // The key is 303 characters long, and its different ending would show up a cut at 256 that a
    // plain run of k's could hide.
    std::string longKey(300, 'k');
    longKey += "end";
    d.data().Add(StrPtr(longKey.c_str()), kaxNumber(1));
    // Space, quotes, angle brackets and ampersand would each disturb the tag if the KEY attribute
    // held them raw, so they must be escaped on writing and restored on reading.
    d.data().Add(StrPtr("with space \"q\" <a>&b"), kaxString(StrPtr("v")));
    kaxList inner;
    inner.Add(kaxNumber(2.5));
    d.data().Add(StrPtr("nested"), inner);
    auto back = ReadAs<kaxDictionary>(WriteText(d));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == d);
    // A key longer than 256 characters is written whole and comes back whole.
    EXPECT_NE(back->data().At(StrPtr(longKey.c_str())), nullptr);
}

TEST(Dictionary, ReaderQuirks)
{
    // Four nodes give three entries. A node without a value stores a command, a node without KEY
    // is stored under the empty key, and the second "dup" is dropped in favour of the first, as
    // Add does with a key already held.
    auto d = ReadAs<kaxDictionary>("<DICT><DICTNODE KEY=\"empty\"></DICTNODE>"
                                   "<DICTNODE><NUM>5 </NUM></DICTNODE>"
                                   "<DICTNODE KEY=\"dup\"><NUM>1 </NUM></DICTNODE>"
                                   "<DICTNODE KEY=\"dup\"><NUM>2 </NUM></DICTNODE></DICT>");
    ASSERT_TRUE(d);
    kadDictionary const &held = *d;
    ASSERT_EQ(held.GetLength(), 3u);
    ASSERT_NE(held.At(StrPtr("empty")), nullptr);
    EXPECT_TRUE(*held.At(StrPtr("empty")) == kaxCommand());
    ASSERT_NE(held.At(StrPtr("")), nullptr);
    EXPECT_TRUE(*held.At(StrPtr("")) == kaxNumber(5));
    EXPECT_TRUE(*held.At(StrPtr("dup")) == kaxNumber(1));
}

// Whatever a node holds beyond its value, elements between nodes and stray end tags are passed
// over: the nodes after them are read, and the reading ends at the DICT's own end tag.
TEST(Dictionary, MalformedNodesEndAtTheirOwnEndTag)
{
    // Node tags are named without regard to case.
    for (std::string const node : {"DICTNODE", "DictNode"}) {
        SCOPED_TRACE(node);
        std::string const open = "<" + node + " KEY=", close = "</" + node + ">";
        // Node a carries a surplus NUM, an unknown element and a stray end tag follow it, and node
        // b holds just an unknown element. The NUM 7 after the DICT shows that the reader stops at
        // the right end tag: had it run on, the list would not have two elements.
        auto l = ReadAs<kaxList>("<LIST><DICT>" + open + "\"a\"><NUM>1 </NUM><NUM>2 </NUM>" + close +
                                 "<JUNK><NUM>3 </NUM></JUNK>" + close + open + "\"b\"><X>y</X>" + close + open +
                                 "\"c\"><BOOL>1 </BOOL>" + close + "</DICT><NUM>7 </NUM></LIST>");
        ASSERT_TRUE(l);
        ASSERT_EQ(l->GetLength(), 2u);
        EXPECT_TRUE(*l->At(1) == kaxNumber(7));
        // The cast is unchecked and relies on element 0 having come from the DICT element.
        kadDictionary const &d = *static_cast<kaxDictionary *>(l->At(0));
        ASSERT_EQ(d.GetLength(), 3u);
        EXPECT_TRUE(*d.At(StrPtr("a")) == kaxNumber(1));
        EXPECT_TRUE(*d.At(StrPtr("b")) == kaxCommand());
        EXPECT_TRUE(*d.At(StrPtr("c")) == kaxBoolean(true));
    }
}

} // namespace
