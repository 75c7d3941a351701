/*
 * Tests the growable array, its sorted variant and the shared handle by checking lengths, buffer
 * sizes, contents and object counts. Numbers builds arrays whose values equal their indices, Items
 * copies the elements out for comparison, and Thrown turns an integer exception into a result.
 * Lifetime checks use static counters: one is compared with a baseline, the other reset at the
 * start of each test that uses it.
 */
#include "StrPtr.h"
#include "katArray.h"
#include "katRegularArray.h"
#include "katSmartPointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using UArray = katArray<unsigned>;

// A default array has 8 places, so Numbers(8) is exactly full and the next append has to grow it.
UArray Numbers(unsigned n)
{
    UArray a;
    for (unsigned k = 0; k < n; ++k)
        a.Append(k);
    return a;
}

// Copies just the elements within the length; spare room does not show up here, so tests check
// GetBufferSize separately.
std::vector<unsigned> Items(UArray const &a)
{
    std::vector<unsigned> v;
    for (unsigned k = 0; k < a.GetLength(); ++k)
        v.push_back(a[k]);
    return v;
}

// Returns the thrown integer, or -1 if f returns normally. An exception of another type is not
// caught and reaches the test framework.
int Thrown(std::function<void()> f)
{
    try {
        f();
    } catch (int e) {
        return e;
    }
    return -1;
}

TEST(katArrayTest, ConstructionSizes)
{
    UArray a;
    EXPECT_EQ(a.GetLength(), 0u);
    EXPECT_EQ(a.GetBufferSize(), 8u);
    EXPECT_EQ(a.GetExpandSize(), 16u);

    // With an initial size of 0 there is no buffer yet. The expand size given as 3 comes out as 8,
    // and the first append then makes 8 places.
    UArray b(0, 3);
    EXPECT_EQ(static_cast<unsigned *>(b), nullptr);
    EXPECT_EQ(b.GetExpandSize(), 8u);
    b.Append(1u);
    EXPECT_EQ(b.GetBufferSize(), 8u);

    b.SetExpandSize(2); // stored as given, no minimum
    EXPECT_EQ(b.GetExpandSize(), 2u);
}

TEST(katArrayTest, GrowthDoublesTheBuffer)
{
    UArray a = Numbers(8);
    EXPECT_EQ(a.GetBufferSize(), 8u);
    a.Append(8u);
    EXPECT_EQ(a.GetBufferSize(), 16u);
    EXPECT_EQ(a.GetExpandSize(), 16u);
    // The ninth element has already taken the buffer from 8 to 16. Here k = 9 to 15 fill it, and k
    // = 16, the seventeenth element, doubles it again and raises the expand size to 32.
    for (unsigned k = 9; k < 17; ++k)
        a.Append(k);
    EXPECT_EQ(a.GetBufferSize(), 32u);
    EXPECT_EQ(a.GetExpandSize(), 32u);
    EXPECT_EQ(a[16], 16u);
}

TEST(katArrayTest, AppendingRunsGrowsToMultipleOfStep)
{
    UArray a = Numbers(8);
    unsigned src[20];
    for (unsigned k = 0; k < 20; ++k)
        src[k] = 100 + k;
    // Append returns the index of the last element: 8 + 20 makes 28 elements, so 27. The 28 places
    // needed are rounded up to 32, two steps of 16.
    EXPECT_EQ(a.Append(src, 20), 27u);
    EXPECT_EQ(a.GetBufferSize(), 32u);
    EXPECT_EQ(a[8], 100u);

    UArray full = Numbers(8);
    EXPECT_EQ(full.Append(src, 0), 7u); // still grows on a full array
    EXPECT_EQ(full.GetBufferSize(), 16u);
    // A null source adds nothing, so the last index stays 7. On the empty array below the same
    // rule gives 0 - 1, which wraps to the largest unsigned.
    EXPECT_EQ(full.Append(nullptr, 3), 7u);
    EXPECT_EQ(full.GetLength(), 8u);

    UArray empty;
    EXPECT_EQ(empty.Append(nullptr, 1), static_cast<unsigned>(-1));
}

TEST(katArrayTest, AppendingOwnElementsSurvivesGrowth)
{
    UArray a = Numbers(8);
    a.Append(a[3]); // reference into the buffer that is about to be replaced
    EXPECT_EQ(a[8], 3u);
    UArray b = Numbers(8);
    // The source run is the array's own full buffer, so its elements must be copied before the old
    // buffer is released.
    b.Append(static_cast<unsigned const *>(b), 8);
    EXPECT_EQ(Items(b), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7}));
    // One place only: the append fills it, and the insert has to grow the array while its argument
    // still refers to element 0.
    katArray<StrPtr> s(1, 8);
    s.Append(StrPtr("x"));
    s.Insert(0, s[0]);
    EXPECT_TRUE(s[0] == "x");
    EXPECT_TRUE(s[1] == "x");
}

TEST(katArrayTest, RoomGrowsAsAppendAndExtendTakesItIn)
{
    // Room for a run grows the buffer as appending the run would; the elements join only
    // through Extend, and never past the buffer.
    UArray a = Numbers(8), b = Numbers(8);
    unsigned src[20] = {};
    b.Append(src, 20);
    unsigned *room = a.Room(20);
    EXPECT_EQ(a.GetBufferSize(), b.GetBufferSize());
    EXPECT_EQ(a.GetLength(), 8u);
    for (unsigned k = 0; k < 20; ++k)
        room[k] = 100 + k;
    // The buffer has 32 places, so this asks for 25 beyond the 8 in use, one too many. The refusal
    // leaves the length at 8, which the next call raises to 13.
    EXPECT_FALSE(a.Extend(a.GetBufferSize() - 7));
    EXPECT_TRUE(a.Extend(5));
    EXPECT_EQ(a.GetLength(), 13u);
    EXPECT_EQ(a[12], 104u);
    EXPECT_EQ(a[7], 7u);
    // Room that fits leaves the buffer where it is.
    unsigned *before = a;
    // Room returns the place just after the last element, here index 13; 13 + 2 fits in 32, so no
    // new buffer is needed.
    EXPECT_EQ(a.Room(2), before + 13);
}

TEST(katArrayTest, InsertRefusesTheEnd)
{
    UArray a;
    // The position must name an existing element. An empty array has none, and in a longer one the
    // length itself is refused as well; adding at the end is left to Append.
    EXPECT_FALSE(a.Insert(0, 5u));
    a = Numbers(3);
    EXPECT_FALSE(a.Insert(3, 5u));
    EXPECT_TRUE(a.Insert(1, 9u));
    EXPECT_EQ(Items(a), (std::vector<unsigned>{0, 9, 1, 2}));
}

TEST(katArrayTest, BadIndexThrowsIntegerZero)
{
    UArray a = Numbers(3);
    UArray const &c = a;
    // Signed, unsigned and const subscripts, At and the end iterator all report a bad position the
    // same way, by throwing the integer 0.
    EXPECT_EQ(Thrown([&] { (void)a[-1]; }), 0);
    EXPECT_EQ(Thrown([&] { (void)a[3u]; }), 0);
    EXPECT_EQ(Thrown([&] { (void)c[3]; }), 0);
    EXPECT_EQ(Thrown([&] { (void)c.At(7); }), 0);
    EXPECT_EQ(Thrown([&] { (void)*a.GetEnd(); }), 0);
    EXPECT_EQ(Thrown([&] { (void)a[2]; }), -1);
}

// The positions form a ring of the elements plus one end position. With three elements, ++ goes 0,
// 1, 2, end, 0, and -- goes the other way round, so a loop has to compare with GetEnd before each
// use.
TEST(katArrayTest, IteratorsWalkAndWrap)
{
    UArray a = Numbers(3);
    EXPECT_EQ(a.GetIterator(3), a.GetEnd());
    UArray empty;
    EXPECT_EQ(empty.GetTail(), empty.GetEnd());
    EXPECT_EQ(empty.GetHead(), empty.GetEnd());

    auto it = a.GetTail();
    ++it;
    EXPECT_EQ(it, a.GetEnd());
    ++it; // the end position wraps to the first element
    EXPECT_EQ(it, a.GetHead());
    auto end = a.GetEnd();
    --end;
    EXPECT_EQ(*end, 2u);
    auto head = a.GetHead();
    --head;
    EXPECT_EQ(head, a.GetEnd());
    auto post = a.GetHead();
    auto old = post++;
    EXPECT_EQ(*old, 0u);
    EXPECT_EQ(*post, 1u);

    // In an empty array the ring is the end position alone, so stepping either way stays there.
    auto e = empty.GetEnd();
    --e;
    EXPECT_EQ(e, empty.GetEnd());
    ++e;
    EXPECT_EQ(e, empty.GetEnd());

    unsigned sum = 0;
    for (auto i = a.GetHead(); i != a.GetEnd(); ++i)
        sum += *i;
    EXPECT_EQ(sum, 3u);
}

TEST(katArrayTest, JointAndAssignment)
{
    UArray a = Numbers(4);
    // Joining an array to itself leaves it unchanged instead of doubling it.
    a.Joint(a);
    EXPECT_EQ(Items(a), (std::vector<unsigned>{0, 1, 2, 3}));
    UArray b = Numbers(4);
    a.Joint(b); // 8 == buffer size: no growth
    EXPECT_EQ(a.GetBufferSize(), 8u);
    EXPECT_EQ(a.GetLength(), 8u);
    // 8 + 4 = 12 elements no longer fit in 8 places, so the buffer goes to 16.
    a.Joint(b);
    EXPECT_EQ(a.GetBufferSize(), 16u);

    UArray c = Numbers(5);
    UArray &self = c;
    c = self;
    EXPECT_EQ(Items(c), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    // Assignment fits the buffer to the length, even onto itself: Numbers(5) had 8 places and now
    // has 5.
    EXPECT_EQ(c.GetBufferSize(), 5u);

    UArray d(2, 30);
    d = Numbers(3);
    EXPECT_EQ(d.GetBufferSize(), 3u);
    // The expand size belongs to the target and survives assignment; the source's would have been
    // 16.
    EXPECT_EQ(d.GetExpandSize(), 30u);

    UArray copy(a); // keeps spare room
    EXPECT_EQ(copy.GetBufferSize(), a.GetBufferSize());
    EXPECT_EQ(copy.GetLength(), a.GetLength());
}

TEST(katArrayTest, RemovalKeepsOrder)
{
    struct Case {
        unsigned start, count;
        std::vector<unsigned> expected;
        bool result;
    };
    // A count running past the end is cut off there, so {2, 100} removes the last eight. A start
    // equal to the length is refused.
    Case const cases[] = {
        {2, 100, {0, 1}, true},
        {3, 2, {0, 1, 2, 5, 6, 7, 8, 9}, true},
        {10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {0, 10, {}, true},
    };
    for (auto const &c : cases) {
        UArray a = Numbers(10);
        EXPECT_EQ(a.RemoveBlock(c.start, c.count), c.result);
        EXPECT_EQ(Items(a), c.expected);
    }

    UArray a = Numbers(10);
    // The list may be unsorted, and its indices refer to positions before the call. 7, 1 and 3 go,
    // while 99 lies outside and is skipped.
    unsigned const list[] = {7, 1, 99, 3};
    EXPECT_TRUE(a.RemoveByList(list, 4));
    EXPECT_EQ(Items(a), (std::vector<unsigned>{0, 2, 4, 5, 6, 8, 9}));
    // Seven elements are left, so both indices lie outside; with nothing to remove the result is
    // false.
    unsigned const outside[] = {10, 11};
    EXPECT_FALSE(a.RemoveByList(outside, 2));
    EXPECT_FALSE(a.RemoveByList(list, 0));
    EXPECT_EQ(a.GetLength(), 7u);

    UArray d = Numbers(6);
    unsigned const twice[] = {2, 2, 4, 2};
    EXPECT_TRUE(d.RemoveByList(twice, 4)); // each index once
    EXPECT_EQ(Items(d), (std::vector<unsigned>{0, 1, 3, 5}));

    UArray r = Numbers(3);
    EXPECT_TRUE(r.RemoveAt(0));
    EXPECT_FALSE(r.RemoveAt(2));
    EXPECT_EQ(Items(r), (std::vector<unsigned>{1, 2}));
    r.RemoveAll();
    EXPECT_EQ(r.GetLength(), 0u);
    // RemoveAll gives up the elements but keeps the buffer for later appends.
    EXPECT_EQ(r.GetBufferSize(), 8u);
}

TEST(katArrayTest, SetSwapAllocate)
{
    UArray a = Numbers(3);
    EXPECT_TRUE(a.Set(1, 7u));
    EXPECT_FALSE(a.Set(3, 7u));
    EXPECT_TRUE(a.Swap(0, 2));
    EXPECT_FALSE(a.Swap(0, 3));
    EXPECT_EQ(Items(a), (std::vector<unsigned>{2, 7, 0}));

    // With false only the buffer changes and the length stays 3. With true, below, the length
    // follows the buffer to 5 and the old elements keep their places.
    a.Allocate(20, false);
    EXPECT_EQ(a.GetBufferSize(), 20u);
    EXPECT_EQ(a.GetLength(), 3u);
    a.Allocate(5, true);
    EXPECT_EQ(a.GetLength(), 5u);
    EXPECT_EQ(a[1], 7u);
    a.Allocate(2, false); // never longer than the buffer
    EXPECT_EQ(a.GetLength(), 2u);

    katArray<StrPtr> s;
    s.Append(StrPtr("a"));
    s.Append(StrPtr("b"));
    s.Swap(0, 1);
    EXPECT_TRUE(s[0] == "b");
    s.Allocate(4, true);
    EXPECT_EQ(s[3].StrLen(), 0u); // default-constructed places
}

// An element with a virtual table (as the shape's positions, normals and vertices have) that
// counts how many of its kind are alive.
struct Counted {
    static inline int alive = 0;
    // -1 marks a default-built element, so one that was never written cannot pass for the values 0
    // to 2 checked later.
    Counted() : v(-1) { ++alive; }
    explicit Counted(int x) : v(x) { ++alive; }
    Counted(Counted const &o) : v(o.v) { ++alive; }
    // Assignment neither begins nor ends an object, so the count stays as it is.
    Counted &operator=(Counted const &) = default;
    virtual ~Counted() { --alive; }
    virtual int Value() const { return v; }
    int v;
};

TEST(katArrayTest, OnlyPlacesInUseHoldBuiltElements)
{
    // Every way of bringing places into use builds them (a virtual call on each works) and the
    // array's end destroys exactly what was built; a large reserved buffer alone builds nothing.
    struct Case {
        char const *what;
        std::function<void(katArray<Counted> &)> use;
        unsigned length;
    };
    Counted three[3] = {Counted(0), Counted(1), Counted(2)};
    OrArray<Counted> ord;
    for (int k = 0; k < 3; ++k)
        ord.Append(Counted(k));
    katArray<Counted> other;
    for (int k = 0; k < 3; ++k)
        other.Append(Counted(k));
    Case const cases[] = {
        {"append one by one", [](katArray<Counted> &a) { for (int k = 0; k < 3; ++k) a.Append(Counted(k)); }, 3},
        {"append a run", [&](katArray<Counted> &a) { a.Append(three, 3); }, 3},
        {"room and extend",
         [](katArray<Counted> &a) {
             // Assigning to a place does not build an object there, so the places Room returns
             // must already be built, although the length has not changed yet.
             Counted *r = a.Room(3);
             for (int k = 0; k < 3; ++k)
                 r[k] = Counted(k);
             a.Extend(3);
         },
         3},
        {"insert", [](katArray<Counted> &a) { a.Append(Counted(1)); a.Append(Counted(2)); a.Insert(0, Counted(0)); }, 3},
        {"joint", [&](katArray<Counted> &a) { a.Joint(other); }, 3},
        {"joint with an ordered array", [&](katArray<Counted> &a) { a.Joint(ord); }, 3},
        {"convert", [&](katArray<Counted> &a) { a.Convert(ord); }, 3},
        {"assignment", [&](katArray<Counted> &a) { a = other; }, 3},
        {"allocate with length",
         [](katArray<Counted> &a) {
             a.Allocate(3, true);
             for (int k = 0; k < 3; ++k)
                 a[k] = Counted(k);
         },
         3},
    };
    // Taken after the shared sources above are filled: their elements are alive for the whole test
    // and must not be charged to the array under test.
    int const before = Counted::alive;
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        {
            katArray<Counted> a(0);
            a.Allocate(1u << 20, false);
            EXPECT_EQ(Counted::alive, before);
            c.use(a);
            ASSERT_EQ(a.GetLength(), c.length);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(a[k].Value(), k);
            EXPECT_LE(Counted::alive, before + 3);
            // Growth and copies carry the elements and build nothing more than they hold.
            a.Allocate(1u << 21, false);
            katArray<Counted> copy(a);
            EXPECT_EQ(copy[2].Value(), 2);
            a.RemoveAll();
            // Reuses place 0 after RemoveAll; the element must work and the count must still
            // balance at the end.
            a.Append(Counted(9));
            EXPECT_EQ(a[0].Value(), 9);
        }
        // Both the array and its copy have ended here, so any element built twice or never
        // destroyed would show as a difference.
        EXPECT_EQ(Counted::alive, before);
    }
}

TEST(katArrayTest, ZeroExpandSizeStillMakesRoom)
{
    UArray a(0, 8);
    // With no buffer and a step of 0, adding the step would give no room; the append must still
    // find a place.
    a.SetExpandSize(0);
    a.Append(1u);
    EXPECT_EQ(a.GetLength(), 1u);
    EXPECT_GE(a.GetBufferSize(), 1u);
    a.Append(2u);
    EXPECT_EQ(a[1], 2u);
}

TEST(katArrayTest, OrArrayIsReadBlockByBlock)
{
    OrArray<unsigned> src;
    for (unsigned k = 0; k < 600; ++k)
        src.Append(k);
    UArray a = Numbers(2);
    // Joining an OrArray sizes the buffer to the exact total, 2 + 600 = 602, without rounding up
    // to a step.
    a.Joint(src);
    EXPECT_EQ(a.GetLength(), 602u);
    EXPECT_EQ(a.GetBufferSize(), 602u);
    EXPECT_EQ(a[2], 0u);
    EXPECT_EQ(a[601], 599u);

    UArray c;
    c.Convert(src);
    EXPECT_EQ(c.GetLength(), 600u);
    EXPECT_EQ(c.GetBufferSize(), 600u);
    EXPECT_EQ(c[300], 300u);

    OrArray<unsigned> empty;
    c.Convert(empty);
    EXPECT_EQ(c.GetLength(), 0u);
    EXPECT_EQ(c.GetBufferSize(), 0u);
    c.Append(5u);
    EXPECT_EQ(c.GetBufferSize(), 16u); // the expand size
}

TEST(katRegularArrayTest, SortedInsertionWithoutDuplicates)
{
    katRegularArray<unsigned> a;
    // Append returns the index where the value lands: 30 goes to 0, 10 goes before it to 0, 20
    // between them to 1. A duplicate returns -1 and changes nothing.
    EXPECT_EQ(a.Append(30u), 0u);
    EXPECT_EQ(a.Append(10u), 0u);
    EXPECT_EQ(a.Append(20u), 1u);
    EXPECT_EQ(a.Append(10u), static_cast<unsigned>(-1));
    EXPECT_EQ(a.GetLength(), 3u);
    EXPECT_EQ(a[0], 10u);
    EXPECT_EQ(a[1], 20u);
    EXPECT_EQ(a[2], 30u);
    EXPECT_EQ(a.Search(25u), static_cast<unsigned>(-1));
    EXPECT_EQ(a.Search(30u), 2u);
    EXPECT_EQ(a.RefAt(1), 20u);
    EXPECT_TRUE(a.Remove(20u));
    EXPECT_FALSE(a.Remove(20u));
    EXPECT_EQ(a.GetLength(), 2u);
    EXPECT_EQ(a[1], 30u);

    katRegularArray<unsigned> empty;
    EXPECT_FALSE(empty.Remove(1u));
    EXPECT_EQ(empty.Search(1u), static_cast<unsigned>(-1));
}

TEST(katRegularArrayTest, StaysSortedUnderManyInsertions)
{
    katRegularArray<unsigned> a(8, 8);
    unsigned x = 12345;
    std::vector<unsigned> added;
    for (int k = 0; k < 500; ++k) {
        x = x * 1103515245u + 12345u;
        // Values lie in 0 to 299, so at least 200 of the 500 appends are duplicates. The search
        // beforehand predicts which ones must be refused.
        unsigned v = (x >> 8) % 300;
        bool fresh = a.Search(v) == static_cast<unsigned>(-1);
        unsigned r = a.Append(v);
        EXPECT_EQ(r == static_cast<unsigned>(-1), !fresh);
    }
    for (unsigned k = 1; k < a.GetLength(); ++k)
        ASSERT_LT(a[k - 1], a[k]);
    for (unsigned k = 0; k < a.GetLength(); ++k)
        EXPECT_EQ(a.Search(a[k]), k);
}

TEST(katRegularArrayTest, FullArrayGrowsForLargestValue)
{
    katRegularArray<unsigned> a(2, 8);
    a.Append(1u);
    a.Append(2u);
    // A full buffer doubles, 2 to 4, whatever the expand size. Doubling nothing gives nothing, so
    // the array below that starts with 0 places takes the expand size of 8.
    EXPECT_EQ(a.Append(3u), 2u);
    EXPECT_EQ(a.GetBufferSize(), 4u);
    EXPECT_EQ(a[2], 3u);

    katRegularArray<unsigned> z(0, 8);
    EXPECT_EQ(z.Append(4u), 0u);
    EXPECT_EQ(z.GetBufferSize(), 8u);
}

TEST(katRegularArrayTest, PointersOrderByAddress)
{
    int boxes[2];
    katRegularArray<int *> a;
    a.Append(&boxes[1]);
    a.Append(&boxes[0]);
    EXPECT_EQ(a[0], &boxes[0]);
    EXPECT_EQ(a[1], &boxes[1]);
}

struct Tracked {
    static int alive;
    Tracked() { ++alive; }
    Tracked(Tracked const &) { ++alive; }
    Tracked &operator=(Tracked const &) = default;
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

TEST(katSmartPointerTest, LastHandleDeletesTheArray)
{
    Tracked::alive = 0;
    {
        katSmartPointer<katArray<Tracked>> first(new katArray<Tracked>(4, 8));
        EXPECT_EQ(Tracked::alive, 4);
        {
            // All three handles refer to one array. Assigning a handle to itself or to one already
            // sharing the array must not release it.
            katSmartPointer<katArray<Tracked>> second(first);
            katSmartPointer<katArray<Tracked>> third;
            third = second;
            auto &selfHandle = third;
            third = selfHandle;
            third = first; // already shared: count unchanged
            EXPECT_EQ(static_cast<katArray<Tracked> *>(third), static_cast<katArray<Tracked> *>(first));
        }
        // The two inner handles are gone, and the unchanged count shows that the array lives on
        // through the first.
        EXPECT_EQ(Tracked::alive, 4);
        first->Append(Tracked());
        EXPECT_EQ((*first).GetLength(), 1u);
    }
    EXPECT_EQ(Tracked::alive, 0);

    katSmartPointer<katArray<int>> none;
    EXPECT_EQ(static_cast<katArray<int> *>(none), nullptr);
}

TEST(katSmartPointerTest, ArrayOfPointersLeavesObjectsAlive)
{
    Tracked::alive = 0;
    Tracked *obj = new Tracked;
    {
        katSmartPointer<katArray<Tracked *>> h(new katArray<Tracked *>);
        h->Append(obj);
        katSmartPointer<katArray<Tracked *>> copy(h);
    }
    // The last handle deletes the array, but the elements are plain pointers and their object
    // stays, so the test deletes it.
    EXPECT_EQ(Tracked::alive, 1);
    delete obj;
}

} // namespace
