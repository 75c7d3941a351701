/*
 * Tests the sorted record, the pool, the linked list, the fixed and the blockwise array, the
 * owning pointer array, the pair and the index sort. Small helpers copy each container into a
 * std::vector, so that a single comparison covers contents and order. The pointer array tests
 * follow ownership through a static count and a log of deleted ids, which their fixture clears
 * before each test.
 */
#include "OrArray.h"
#include "SortIndexList.h"
#include "StrPtr.h"
#include "katChainedList.h"
#include "katFixedArray.h"
#include "katPair.h"
#include "katPtrArray.h"
#include "katRecord.h"
#include "katPool.h"
#include "katRegularArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Every member of the templates compiles for the kinds of element the kernel uses.
template class katRecord<NCStrPtr, int>;
template class katRecord<StrPtr, StrPtr>;
template class katRecord<char, StrPtr>;
template class katRecord<void const *, void const *>;
template class katChainedList<StrPtr>;
template class katFixedArray<StrPtr>;
template class OrArray<StrPtr>;
template class katPair<int *, long *>;
template class katRegularArray<katPair<int *, long *>>;

namespace {

// Reads by position, so comparing the result with a sorted vector checks the record's order as
// well as its keys.
template <class K, class V>
std::vector<K> Keys(katRecord<K, V> const &r)
{
    std::vector<K> v;
    for (unsigned k = 0; k < r.GetLength(); ++k)
        v.push_back(r.KeyAt(k));
    return v;
}

// ---------------------------------------------------------------------------------------------
// katRecord

TEST(katRecordTest, InsertKeepsKeysSortedAndUnique)
{
    int objects[3];
    katRecord<int, int *> r;
    EXPECT_TRUE(r.Insert(5, &objects[0]));
    EXPECT_TRUE(r.Insert(1, &objects[1]));
    EXPECT_TRUE(r.Insert(3, &objects[2]));
    EXPECT_EQ(Keys(r), (std::vector<int>{1, 3, 5}));
    // A refused insert leaves the stored value alone: key 3 still leads to objects[2].
    EXPECT_FALSE(r.Insert(3, &objects[0]));
    // Find returns the address of the stored value, which is itself a pointer here, or null when
    // the key is absent.
    EXPECT_EQ(*r.Find(3), &objects[2]);
    EXPECT_EQ(r.Find(4), nullptr);
    EXPECT_EQ(r.GetIndex(5), 2u);
    EXPECT_EQ(r.GetIndex(2), static_cast<unsigned>(-1));
}

TEST(katRecordTest, SetInsertOrSetRemove)
{
    katRecord<int, int> r;
    // Set changes existing keys and adds none. InsertOrSet does either and returns true when the
    // key was new, so its second call stores 11 but returns false.
    EXPECT_FALSE(r.Set(1, 10));
    EXPECT_FALSE(r.Remove(1));
    EXPECT_TRUE(r.InsertOrSet(1, 10));
    EXPECT_FALSE(r.InsertOrSet(1, 11));
    EXPECT_EQ(*r.Find(1), 11);
    EXPECT_TRUE(r.Set(1, 12));
    EXPECT_FALSE(r.Set(2, 20));
    EXPECT_EQ(r.GetLength(), 1u);
    EXPECT_TRUE(r.Remove(1));
    EXPECT_EQ(r.GetLength(), 0u);
}

TEST(katRecordTest, KeyOrderFollowsKeyType)
{
    katRecord<int, int> s;
    s.Insert(1, 0);
    s.Insert(-1, 0);
    EXPECT_EQ(Keys(s), (std::vector<int>{-1, 1}));
    katRecord<unsigned, int> u;
    u.Insert(1u, 0);
    // As an unsigned key, -1 is the largest value and sorts last; as an int key above it sorts
    // first.
    u.Insert(static_cast<unsigned>(-1), 0);
    EXPECT_EQ(Keys(u), (std::vector<unsigned>{1u, static_cast<unsigned>(-1)}));
    katRecord<char, int> c;
    c.Insert('a', 0);
    c.Insert('\xE0', 0); // signed: sorts first
    EXPECT_EQ(c.KeyAt(0), '\xE0');

    katRecord<NCStrPtr, int> nc;
    EXPECT_TRUE(nc.Insert(NCStrPtr("Box"), 1));
    // NCStrPtr keys that differ only in letter case are equal, so this insert is refused and the
    // value 1 stays. With StrPtr keys both spellings are kept.
    EXPECT_FALSE(nc.Insert(NCStrPtr("BOX"), 2));
    EXPECT_EQ(*nc.Find(NCStrPtr("box")), 1);
    katRecord<StrPtr, int> plain;
    EXPECT_TRUE(plain.Insert(StrPtr("Box"), 1));
    EXPECT_TRUE(plain.Insert(StrPtr("BOX"), 2));
    EXPECT_EQ(plain.GetLength(), 2u);
}

TEST(katRecordTest, ManyKeysInAnyOrder)
{
    katRecord<unsigned, unsigned> r;
    unsigned x = 7;
    std::vector<unsigned> inserted;
    for (int k = 0; k < 400; ++k) {
        x = x * 1664525u + 1013904223u;
        unsigned key = x % 1000;
        // The plain vector serves as the reference: a key found there was inserted before, and the
        // record must refuse it.
        bool fresh = std::find(inserted.begin(), inserted.end(), key) == inserted.end();
        EXPECT_EQ(r.Insert(key, key * 2), fresh);
        if (fresh)
            inserted.push_back(key);
    }
    std::sort(inserted.begin(), inserted.end());
    EXPECT_EQ(Keys(r), inserted);
    for (unsigned key : inserted)
        EXPECT_EQ(*r.Find(key), key * 2);
    // Removes every second key in sorted order, so the removals are spread over the whole range;
    // the odd positions must still be found.
    for (size_t k = 0; k < inserted.size(); k += 2)
        EXPECT_TRUE(r.Remove(inserted[k]));
    for (size_t k = 0; k < inserted.size(); ++k)
        EXPECT_EQ(r.Find(inserted[k]) != nullptr, k % 2 == 1);
}

TEST(katRecordTest, NodesPlacedByTheCallerKeepTheOrder)
{
    katRecord<StrPtr, int> r;
    char const *keys[] = {"b", "d", "a", "c", "e", "d", "a"};
    bool const fresh[] = {true, true, true, true, true, false, false};
    for (int k = 0; k < 7; ++k) {
        // The caller builds the node with its key and value in place. The record takes it over
        // when InsertNode returns true; otherwise the caller still owns it and deletes it.
        auto *node = new katRecord<StrPtr, int>::RecordNode(std::in_place, keys[k], k);
        bool const placed = r.InsertNode(node);
        EXPECT_EQ(placed, fresh[k]) << keys[k];
        if (!placed)
            delete node;
    }
    ASSERT_EQ(r.GetLength(), 5u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(r.KeyAt(i).data()[0], static_cast<char>('a' + i));
    // The first d was inserted with value 1; the refused second one carried 5.
    EXPECT_EQ(*r.Find(StrPtr("d")), 1);
}

TEST(katPoolTest, BlocksAreDistinctAndReusedBySize)
{
    // Blocks of every size live at once hold their own bytes; freed ones come back for their size.
    std::vector<std::pair<unsigned char *, std::size_t>> live;
    for (std::size_t size = 1; size <= 300; ++size)
        for (int k = 0; k < 20; ++k) {
            auto *p = static_cast<unsigned char *>(katPoolAllocate(size));
            // The 20 blocks of one size get 20 different fill bytes, so blocks of the same size
            // that overlapped would spoil each other's pattern.
            std::fill(p, p + size, static_cast<unsigned char>(size + k));
            live.emplace_back(p, size);
        }
    for (std::size_t i = 0; i < live.size(); ++i) {
        auto const [p, size] = live[i];
        // Each size contributed 20 entries in a row, so i % 20 gives back the k used when the
        // block was filled.
        unsigned char const expected = static_cast<unsigned char>(size + i % 20);
        ASSERT_TRUE(std::all_of(p, p + size, [&](unsigned char c) { return c == expected; })) << size;
    }
    // Frees the even entries, each with the size it was allocated with, while the odd ones stay
    // live. The even ones are then allocated again and overwritten, and the odd ones must keep
    // their old pattern.
    for (std::size_t i = 0; i < live.size(); i += 2)
        katPoolFree(live[i].first, live[i].second);
    for (std::size_t i = 0; i < live.size(); i += 2) {
        live[i].first = static_cast<unsigned char *>(katPoolAllocate(live[i].second));
        std::fill(live[i].first, live[i].first + live[i].second, 0xAB);
    }
    for (std::size_t i = 1; i < live.size(); i += 2) {
        auto const [p, size] = live[i];
        unsigned char const expected = static_cast<unsigned char>(size + i % 20);
        ASSERT_TRUE(std::all_of(p, p + size, [&](unsigned char c) { return c == expected; })) << size;
    }
    // Blocks may be freed by another thread than the one that made them.
    std::thread other([&] {
        // Covers the blocks allocated again as well as the untouched ones, so each live block is
        // freed exactly once.
        for (auto const &[p, size] : live)
            katPoolFree(p, size);
    });
    other.join();
    // Freeing a null pointer is accepted.
    katPoolFree(nullptr, 8);
}

TEST(katRecordTest, JointCopyAndKeys)
{
    katRecord<int, int> a, b;
    a.Insert(1, 1);
    a.Insert(3, 3);
    b.Insert(3, 30);
    b.Insert(2, 20);
    // Key 3 is in both records and the joined value wins, so 3 becomes 30; key 2 is added in its
    // sorted place.
    EXPECT_TRUE(a.Joint(b));
    EXPECT_EQ(Keys(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(*a.Find(3), 30);
    EXPECT_TRUE(a.Joint(a));
    EXPECT_EQ(a.GetLength(), 3u);

    katRecord<int, int> copy(a);
    EXPECT_EQ(Keys(copy), Keys(a));
    copy.Set(copy); // onto itself: unchanged
    EXPECT_EQ(copy.GetLength(), 3u);
    katRecord<int, int> other;
    other.Insert(9, 9);
    // Replaces the whole content instead of merging: key 9 is gone afterwards.
    other.Set(a);
    EXPECT_EQ(Keys(other), Keys(a));

    auto keys = a.GetKeys();
    EXPECT_EQ(keys->GetLength(), 3u);
    EXPECT_EQ((*keys)[2], 3);
    katRecord<int, int> empty;
    // An empty record still returns an array object, though one without a buffer.
    auto none = empty.GetKeys();
    EXPECT_EQ(none->GetLength(), 0u);
    EXPECT_EQ(static_cast<int *>(*none), nullptr);
}

TEST(katRecordTest, PointerValuesAreOnlyForgotten)
{
    std::string *s = new std::string("kept");
    {
        katRecord<int, std::string *> r;
        r.Insert(1, s);
        r.Remove(1);
        r.Insert(2, s);
    }
    // The string outlives a removal and the end of the record, so the test still owns it and
    // deletes it once.
    EXPECT_EQ(*s, "kept");
    delete s;
}

// ---------------------------------------------------------------------------------------------
// katChainedList

std::vector<std::string> Forward(katChainedList<StrPtr> const &l)
{
    std::vector<std::string> v;
    for (auto it = l.GetHead(); it != l.GetEnd(); ++it)
        v.emplace_back(it->data());
    return v;
}

std::vector<std::string> Backward(katChainedList<StrPtr> const &l)
{
    std::vector<std::string> v;
    // Stepping back from the head reaches the end position, which stops the loop. The walk follows
    // the backward links, which Forward does not test.
    for (auto it = l.GetTail(); it != l.GetEnd(); --it)
        v.emplace_back(it->data());
    return v;
}

katChainedList<StrPtr> Letters(char const *s)
{
    katChainedList<StrPtr> l;
    for (; *s; ++s) {
        char t[2] = {*s, 0};
        l.Append(StrPtr(t));
    }
    return l;
}

using Strings = std::vector<std::string>;

TEST(katChainedListTest, EmptyListAndBadIndices)
{
    katChainedList<StrPtr> l;
    EXPECT_EQ(l.GetLength(), 0u);
    EXPECT_EQ(l.GetHead(), l.GetEnd());
    EXPECT_EQ(l.Insert(0, StrPtr("x")), l.GetEnd());
    EXPECT_EQ(l.RemoveAt(0), l.GetEnd());
    EXPECT_FALSE(l.Set(0, StrPtr("x")));
    // Equal indices are no shortcut: both must exist, so swapping 0 with 0 in an empty list fails.
    EXPECT_FALSE(l.Swap(0, 0));
    int thrown = -1;
    try {
        l.At(0);
    } catch (int e) {
        thrown = e;
    }
    EXPECT_EQ(thrown, 0);
}

TEST(katChainedListTest, InsertRemoveSet)
{
    katChainedList<StrPtr> l = Letters("ABC");
    // Index 3 is the length, not an element, so the insert is refused and the end position comes
    // back.
    EXPECT_EQ(l.Insert(3, StrPtr("x")), l.GetEnd());
    auto it = l.Insert(1, StrPtr("x"));
    EXPECT_TRUE(*it == "x");
    EXPECT_EQ(Forward(l), (Strings{"A", "x", "B", "C"}));
    // Index 3 now exists and holds C. RemoveAt returns the position after the removed element, so
    // the end here means success, although a bad index gives the same answer.
    EXPECT_EQ(l.RemoveAt(3), l.GetEnd());
    auto next = l.RemoveAt(0);
    EXPECT_EQ(next, l.GetHead());
    EXPECT_TRUE(l.Set(1, StrPtr("b")));
    EXPECT_EQ(Forward(l), (Strings{"x", "b"}));
    EXPECT_TRUE(l.At(1) == "b");
}

TEST(katChainedListTest, SwapRelinksBothWays)
{
    struct Case {
        unsigned i, j;
        Strings expected;
    };
    // Covers neighbours in both argument orders, the two ends, a pair at either end of the list,
    // and an element with itself. Neighbours matter because each one's links point at the other.
    Case const cases[] = {
        {1, 2, {"A", "C", "B", "D"}},
        {2, 1, {"A", "C", "B", "D"}},
        {0, 3, {"D", "B", "C", "A"}},
        {0, 1, {"B", "A", "C", "D"}},
        {2, 3, {"A", "B", "D", "C"}},
        {1, 1, {"A", "B", "C", "D"}},
    };
    for (auto const &c : cases) {
        katChainedList<StrPtr> l = Letters("ABCD");
        EXPECT_TRUE(l.Swap(c.i, c.j));
        EXPECT_EQ(Forward(l), c.expected);
        // The backward walk must give the exact reverse, which fails if a swap mends only the
        // forward links.
        Strings back(c.expected.rbegin(), c.expected.rend());
        EXPECT_EQ(Backward(l), back);
    }
}

TEST(katChainedListTest, IndexWalksFromTheNearerEnd)
{
    katChainedList<StrPtr> l = Letters("ABCDE");
    EXPECT_TRUE(*l.GetIterator(4) == "E");
    EXPECT_TRUE(*l.GetIterator(1) == "B");
    EXPECT_TRUE(*l.GetIterator(2) == "C");
    EXPECT_EQ(l.GetIterator(5), l.GetEnd());
    auto it = l.GetTail();
    ++it;
    EXPECT_EQ(it, l.GetEnd());
    // The end position leads on to the head, so stepping past the tail twice starts the list
    // again.
    ++it;
    EXPECT_EQ(it, l.GetHead());
}

TEST(katChainedListTest, JointOrders)
{
    katChainedList<StrPtr> a = Letters("ab"), b = Letters("xy");
    // A target that is also a source keeps its own elements in front, even as the second argument:
    // x, y, then a, b.
    b.Joint(a, b);
    EXPECT_EQ(Forward(b), (Strings{"x", "y", "a", "b"}));
    katChainedList<StrPtr> c = Letters("q");
    // Here the target is neither source, so its old content, q, is dropped.
    c.Joint(a, Letters("z"));
    EXPECT_EQ(Forward(c), (Strings{"a", "b", "z"}));
    a.Joint(a, Letters("c"));
    EXPECT_EQ(Forward(a), (Strings{"a", "b", "c"}));
    // With the list as target and as both sources nothing is added; the same holds for joining it
    // to itself.
    a.Joint(a, a);
    a.Joint(a);
    EXPECT_EQ(a.GetLength(), 3u);

    katChainedList<StrPtr> copy(a);
    auto &self = copy;
    copy = self;
    EXPECT_EQ(Forward(copy), Forward(a));
    copy.RemoveAll();
    EXPECT_EQ(copy.GetLength(), 0u);
    EXPECT_EQ(copy.GetHead(), copy.GetEnd());
}

// ---------------------------------------------------------------------------------------------
// katFixedArray and OrArray

std::vector<int> Items(katFixedArray<int> const &a)
{
    std::vector<int> v;
    for (unsigned k = 0; k < a.GetLength(); ++k)
        v.push_back(a[k]);
    return v;
}

katFixedArray<int> Block(unsigned capacity, std::vector<int> const &items)
{
    katFixedArray<int> b(capacity);
    for (int x : items)
        b.Append(x);
    return b;
}

TEST(katFixedArrayTest, FullBlockRefusesAndPushesOut)
{
    katFixedArray<int> b = Block(4, {0, 1, 2, 3});
    EXPECT_EQ(b.Append(9), -1);
    int one = 7;
    EXPECT_EQ(b.Append(&one, 1), -1);
    EXPECT_EQ(b.GetLength(), 4u);
    // Insert into a full block returns false yet still takes effect: 9 goes in and the last
    // element, 3, is pushed out.
    EXPECT_FALSE(b.Insert(1, 9));
    EXPECT_EQ(Items(b), (std::vector<int>{0, 9, 1, 2}));
    EXPECT_FALSE(b.Insert(3, 5)); // last place: replaced
    EXPECT_EQ(Items(b), (std::vector<int>{0, 9, 1, 5}));

    katFixedArray<int> r = Block(4, {0, 1});
    // Position 2 is the length, so nothing happens despite two free places. False can thus mean a
    // refusal or a lost element, and the length and contents tell which.
    EXPECT_FALSE(r.Insert(2, 5)); // never appends
    EXPECT_TRUE(r.Insert(0, 5));
    EXPECT_EQ(Items(r), (std::vector<int>{5, 0, 1}));
}

TEST(katFixedArrayTest, AppendRunsAndRemoval)
{
    int src[3] = {1, 2, 3};
    katFixedArray<int> e(8);
    // Returns the index of the last element, 2 for three elements. The empty block below returns 0
    // - 1 = -1 when it is given a run of no elements.
    EXPECT_EQ(e.Append(src, 3), 2);
    EXPECT_EQ(e.GetLength(), 3u);
    katFixedArray<int> z(8);
    EXPECT_EQ(z.Append(src, 0), -1);
    EXPECT_EQ(z.GetLength(), 0u);

    katFixedArray<int> b = Block(8, {0, 1, 2, 3, 4});
    EXPECT_FALSE(b.RemoveBlock(5, 1));
    EXPECT_TRUE(b.RemoveBlock(2, 10));
    EXPECT_EQ(b.GetLength(), 2u);

    katFixedArray<int> l = Block(8, {0, 1, 2, 3, 4, 5});
    // Unsorted, with 2 listed twice and 40 outside: elements 0, 2 and 5 go, each once, leaving 1,
    // 3, 4.
    unsigned const list[] = {5, 0, 2, 2, 40};
    EXPECT_TRUE(l.RemoveByList(list, 5));
    EXPECT_EQ(Items(l), (std::vector<int>{1, 3, 4}));
    // An empty list succeeds here, whereas RemoveByList of katPtrArray returns false for one.
    EXPECT_TRUE(l.RemoveByList(list, 0));
    EXPECT_TRUE(l.RemoveAt(0));
    EXPECT_FALSE(l.RemoveAt(2));
}

TEST(katFixedArrayTest, JointMovesWhatFits)
{
    katFixedArray<int> full = Block(2, {1, 2});
    katFixedArray<int> other = Block(4, {3, 4, 5});
    // The block has no free place, so nothing moves: the result is its own length, 2, and the
    // other block keeps its three elements.
    EXPECT_EQ(full.Joint(other), 2u);
    EXPECT_EQ(other.GetLength(), 3u);
    katFixedArray<int> room = Block(4, {1});
    // One element plus three fills the capacity of 4 exactly; the moved elements leave the source,
    // which ends up empty.
    EXPECT_EQ(room.Joint(other), 4u);
    EXPECT_EQ(Items(room), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(other.GetLength(), 0u);

    katFixedArray<int> copy(1);
    copy = room;
    // Assignment takes over the source's capacity, so a block made for 1 element now holds 4.
    EXPECT_EQ(copy.GetCapacity(), 4u);
    EXPECT_EQ(Items(copy), Items(room));
    katFixedArray<int> set(0);
    set.Set(room);
    EXPECT_EQ(Items(set), Items(room));
    EXPECT_TRUE(set.Swap(0, 3));
    EXPECT_EQ(set[0], 5);
}

std::vector<int> Items(OrArray<int> const &a)
{
    std::vector<int> v;
    for (unsigned k = 0; k < a.GetLength(); ++k)
        v.push_back(a[k]);
    return v;
}

TEST(OrArrayTest, BlocksFillInOrder)
{
    OrArray<int> a;
    // A new array starts with two empty blocks. Elements fill the first up to 256 before the
    // second receives any.
    EXPECT_EQ(a.GetBlockCount(), 2u);
    for (int k = 0; k < 256; ++k)
        a.Append(k);
    EXPECT_EQ(a.RefBlock(0)->GetLength(), 256u);
    EXPECT_EQ(a.RefBlock(1)->GetLength(), 0u);
    a.Append(256);
    EXPECT_EQ(a.RefBlock(1)->GetLength(), 1u);
    EXPECT_EQ(a.GetBlockCount(), 2u);
    // Brings the total to 513, one more than two blocks of 256 hold, so a third block is added.
    for (int k = 257; k < 513; ++k)
        a.Append(k);
    EXPECT_EQ(a.GetBlockCount(), 3u);
    EXPECT_EQ(a[512], 512);
}

TEST(OrArrayTest, InsertCarriesAcrossBlocks)
{
    OrArray<int> a;
    for (int k = 0; k < 512; ++k)
        a.Append(k);
    // Both blocks are full, so each hands its last element on to the next, and a third block is
    // made for the one left over.
    EXPECT_TRUE(a.Insert(0, -1));
    EXPECT_EQ(a.GetLength(), 513u);
    EXPECT_EQ(a.GetBlockCount(), 3u);
    EXPECT_EQ(a.RefBlock(2)->GetLength(), 1u);
    std::vector<int> expected;
    expected.push_back(-1);
    for (int k = 0; k < 512; ++k)
        expected.push_back(k);
    EXPECT_EQ(Items(a), expected);
    EXPECT_FALSE(a.Insert(513, 0));

    // Position 300 is place 44 of the second block, so the first block stays as it is and the
    // shift starts in the middle.
    EXPECT_TRUE(a.Insert(300, 1000));
    expected.insert(expected.begin() + 300, 1000);
    EXPECT_EQ(Items(a), expected);
}

TEST(OrArrayTest, RemoveAtClosesTheGap)
{
    OrArray<int> a;
    std::vector<int> expected;
    for (int k = 0; k < 700; ++k) {
        a.Append(k);
        expected.push_back(k);
    }
    EXPECT_TRUE(a.RemoveAt(10));
    expected.erase(expected.begin() + 10);
    EXPECT_TRUE(a.Set(600, -6));
    expected[600] = -6;
    EXPECT_EQ(Items(a), expected);
    // The 699 elements left still fill the first two blocks: the gap at 10 is closed by drawing
    // elements forward from the later blocks.
    EXPECT_EQ(a.RefBlock(0)->GetLength(), 256u);
    EXPECT_EQ(a.RefBlock(1)->GetLength(), 256u);
    EXPECT_FALSE(a.RemoveAt(699));
    EXPECT_FALSE(a.Set(699, 0));
}

TEST(OrArrayTest, RemoveAllThenAppend)
{
    OrArray<int> a;
    a.Append(1);
    a.RemoveAll();
    // RemoveAll drops the blocks too, including the two a new array starts with, so the next
    // append has to make one.
    EXPECT_EQ(a.GetBlockCount(), 0u);
    EXPECT_FALSE(a.RemoveAt(0));
    EXPECT_EQ(a.Append(5), 0u);
    EXPECT_EQ(a.GetBlockCount(), 1u);
    EXPECT_EQ(a[0], 5);

    OrArray<int> b;
    b.Reserve(1000);
    // 1000 places need four blocks of 256, which hold 1024.
    EXPECT_EQ(b.GetBlockCount(), 4u);
    b.Allocate(3);
    EXPECT_EQ(b.GetLength(), 3u);
    EXPECT_TRUE(b.Set(2, 7)); // block lengths follow the length
    EXPECT_EQ(b[2], 7);

    OrArray<int> c;
    c = a;
    auto &self = c;
    c = self;
    EXPECT_EQ(Items(c), Items(a));
    EXPECT_TRUE(c.Swap(0, 0));
}

// ---------------------------------------------------------------------------------------------
// katPtrArray

struct Counted {
    static int alive;
    static std::vector<int> deleted;
    int id;
    bool throws = false;
    explicit Counted(int i) : id(i) { ++alive; }
    // Destructors are noexcept by default, and a throw from one would end the program;
    // noexcept(false) lets the exception out.
    virtual ~Counted() noexcept(false)
    {
        --alive;
        // The count and the log are updated before the throw, so they stay right for an object
        // whose destructor fails.
        deleted.push_back(id);
        if (throws)
            throw 1;
    }
};
int Counted::alive = 0;
std::vector<int> Counted::deleted;

struct PtrFixture : ::testing::Test {
    // The counters are static and carry over between tests, so they are cleared before each one.
    void SetUp() override
    {
        Counted::alive = 0;
        Counted::deleted.clear();
    }
    static void Fill(katPtrArray<Counted> &a, int n)
    {
        for (int k = 0; k < n; ++k)
            a.Append(new Counted(k));
    }
    static std::vector<int> Ids(katPtrArray<Counted> const &a)
    {
        std::vector<int> v;
        for (unsigned k = 0; k < a.GetLength(); ++k)
            v.push_back(a[k]->id);
        return v;
    }
};

TEST_F(PtrFixture, SetAndInsertOwnership)
{
    katPtrArray<Counted> a;
    Fill(a, 2);
    Counted *same = a[1];
    // Setting the pointer already held returns false and deletes nothing; deleting the old object
    // first would leave the array with a dangling pointer.
    EXPECT_FALSE(a.Set(1, same));
    EXPECT_EQ(Counted::alive, 2);
    EXPECT_TRUE(a.Set(1, new Counted(9)));
    EXPECT_EQ(Counted::deleted, std::vector<int>{1});
    Counted *outside = new Counted(5);
    // Position 2 is past the last element, so the insert is refused and the caller keeps the
    // object: three are alive, two of them in the array.
    EXPECT_FALSE(a.Insert(2, outside));
    EXPECT_EQ(Counted::alive, 3);
    delete outside;
    int thrown = -1;
    try {
        // A bad index throws the integer 0 here, where Set of katArray returns false.
        a.Set(2, nullptr);
    } catch (int e) {
        thrown = e;
    }
    EXPECT_EQ(thrown, 0);
}

TEST_F(PtrFixture, RemoveBlockDeletesOnlyTheBlock)
{
    katPtrArray<Counted> a;
    Fill(a, 4);
    // The count is cut off at the end, so objects 1 to 3 are deleted and object 0 stays.
    EXPECT_TRUE(a.RemoveBlock(1, 100));
    EXPECT_EQ(Counted::deleted, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Ids(a), std::vector<int>{0});

    katPtrArray<Counted> b;
    Fill(b, 8);
    Counted::deleted.clear();
    EXPECT_TRUE(b.RemoveBlock(3, 2));
    EXPECT_EQ(Counted::deleted, (std::vector<int>{3, 4}));
    EXPECT_EQ(Ids(b), (std::vector<int>{0, 1, 2, 5, 6, 7}));
    EXPECT_FALSE(b.RemoveBlock(6, 1));
}

TEST_F(PtrFixture, RemoveByListValidatesBeforeDeleting)
{
    katPtrArray<Counted> a;
    Fill(a, 3);
    unsigned const list[] = {2, 0};
    EXPECT_TRUE(a.RemoveByList(list, 2));
    EXPECT_EQ(Counted::deleted, (std::vector<int>{2, 0})); // in list order
    EXPECT_EQ(Ids(a), std::vector<int>{1});
    EXPECT_EQ(Counted::alive, 1);

    katPtrArray<Counted> b;
    Fill(b, 4);
    Counted::deleted.clear();
    // Index 1 is valid and comes first, yet object 1 survives: the whole list is checked before
    // anything is deleted.
    unsigned const bad[] = {1, 9};
    int thrown = -1;
    try {
        b.RemoveByList(bad, 2);
    } catch (int e) {
        thrown = e;
    }
    EXPECT_EQ(thrown, 0);
    EXPECT_TRUE(Counted::deleted.empty()); // nothing deleted when it throws
    EXPECT_EQ(b.GetLength(), 4u);

    unsigned const twice[] = {1, 3, 1};
    EXPECT_TRUE(b.RemoveByList(twice, 3));
    EXPECT_EQ(Counted::deleted, (std::vector<int>{1, 3})); // each object once
    EXPECT_EQ(Ids(b), (std::vector<int>{0, 2}));
    EXPECT_FALSE(b.RemoveByList(twice, 0));
}

TEST_F(PtrFixture, ThrowingDestructorDoesNotStopTheOthers)
{
    {
        katPtrArray<Counted> a;
        Fill(a, 3);
        a[1]->throws = true;
        // A null entry is allowed in the array, and RemoveAll has to get past it.
        a.Append(nullptr);
        a.RemoveAll();
        EXPECT_EQ(a.GetLength(), 0u);
        EXPECT_EQ(Counted::alive, 0);
        Fill(a, 2);
        // Now the array's own destructor meets the throwing object; the exception must not escape,
        // and the second object must still be deleted.
        a[0]->throws = true;
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(PtrFixture, ConvertAndJointTakeOwnership)
{
    katPtrArray<Counted> a;
    Fill(a, 2);
    OrArray<Counted *> src;
    src.Append(new Counted(10));
    src.Append(new Counted(11));
    // The pointers are now held by a, which deletes them later. The source array of plain pointers
    // does not delete them, so each object goes once.
    a.Joint(src);
    EXPECT_EQ(Ids(a), (std::vector<int>{0, 1, 10, 11}));
    OrArray<Counted *> empty;
    // Convert replaces the content, so the four objects held are deleted even though the source is
    // empty.
    a.Convert(empty);
    EXPECT_EQ(a.GetLength(), 0u);
    EXPECT_EQ(a.GetBufferSize(), 0u);
    EXPECT_EQ(Counted::alive, 0);
    a.Append(new Counted(3));
    EXPECT_EQ(a.GetBufferSize(), 16u);

    katArray<Counted *> more;
    more.Append(new Counted(4));
    a.Joint(more);
    EXPECT_TRUE(a.Swap(0, 1));
    EXPECT_EQ(Ids(a), (std::vector<int>{4, 3}));
    EXPECT_TRUE(a.RemoveAt(0));
    EXPECT_EQ(Counted::alive, 1);
}

// ---------------------------------------------------------------------------------------------
// katPair and SortIndexList

TEST(katPairTest, OrdersByFirstThenSecond)
{
    int slots[2];
    long boxes[2];
    using P = katPair<int *, long *>;
    P a(&slots[0], &boxes[1]), b(&slots[0], &boxes[0]), c(&slots[1], &boxes[0]);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(a < c);
    EXPECT_TRUE(c >= a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a != b);
    // Returns the first pointer if the argument equals the second, otherwise null. GetSecond works
    // the other way round.
    EXPECT_EQ(a.GetFirst(&boxes[1]), &slots[0]);
    EXPECT_EQ(a.GetFirst(&boxes[0]), nullptr);
    EXPECT_EQ(a.GetSecond(&slots[1]), nullptr);
    EXPECT_EQ(a.GetSecond(&slots[0]), &boxes[1]);
    P null1, null2;
    EXPECT_TRUE(null1 == null2);
    // The null first pointer sorts before a real address, so the seconds are not needed to decide.
    EXPECT_TRUE(null1 < b);
    a.SetSecond(&boxes[0]);
    EXPECT_TRUE(a == b);

    katRegularArray<P> set;
    set.Append(c);
    set.Append(a);
    // SetSecond has made a equal to b, so the set refuses b and holds a at 0 and c at 1.
    set.Append(b); // equal to a
    EXPECT_EQ(set.GetLength(), 2u);
    EXPECT_EQ(set.Search(c), 1u);
}

TEST(katPairTest, ComparesFullPointerWidth)
{
    // Two addresses that agree in their low 32 bits must still differ.
    using P = katPair<void *, void *>;
    auto lo = reinterpret_cast<void *>(static_cast<uintptr_t>(0x10));
    // Differs from the other address only in bit 40, so a comparison cut to 32 bits would see 0x10
    // twice. The pointers are compared and never dereferenced.
    auto hi = reinterpret_cast<void *>((static_cast<uintptr_t>(1) << 40) | 0x10);
    P a(lo, nullptr), b(hi, nullptr);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b);
}

TEST(SortIndexListTest, SortsAscending)
{
    unsigned one[] = {5};
    SortIndexList(one, 1);
    EXPECT_EQ(one[0], 5u);
    std::vector<unsigned> v{9, 3, 7, 1};
    SortIndexList(v.data(), 4);
    EXPECT_EQ(v, (std::vector<unsigned>{1, 3, 7, 9}));
    std::vector<unsigned> up(1000), down(1000);
    for (unsigned k = 0; k < 1000; ++k) {
        up[k] = k;
        down[k] = 999 - k;
    }
    SortIndexList(down.data(), 1000);
    EXPECT_EQ(down, up);
    std::vector<unsigned> dup{5, 1, 5, 0x90000000u};
    // Returns how many distinct values stand sorted at the front: 1, 5 and 0x90000000. The last
    // has its top bit set and would sort first if compared as signed.
    EXPECT_EQ(SortUniqueIndexList(dup.data(), 4), 3u);
    EXPECT_EQ(dup[0], 1u);
    EXPECT_EQ(dup[2], 0x90000000u);
}

} // namespace
