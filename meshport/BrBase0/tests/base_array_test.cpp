/*
 * Checks how brArray, brPtr and brPtrAry manage storage and reference counts, by comparing buffer
 * addresses, counters and element values before and after an operation. A probe reads an array's
 * counter and tells whether its storage lies inside the handle; small helpers build on it to give
 * counts and comparable vectors. The array tests cover inline and shared storage, growth,
 * insertion from the array's own elements and handing out the buffer. The tests of counted
 * pointers use a class that keeps a static number of live objects, which they set to zero before
 * making any.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brArray.h"
#include "brPtr.h"
#include "brPtrAry.h"

template <class T> struct brArrayProbe {
  static brCounter *Cnt(brArray<T> const &a) { return a.m_cnt; }
  static bool InHandle(brArray<T> const &a, void const *p) {
    // The addresses are compared as integers, since ordering pointers into unrelated objects has
    // no specified result.
    auto h = reinterpret_cast<std::uintptr_t>(&a), q = reinterpret_cast<std::uintptr_t>(p);
    return q >= h && q < h + sizeof a;
  }
};

namespace {

template <class T> brCounter *Cnt(brArray<T> const &a) { return brArrayProbe<T>::Cnt(a); }
template <class T> int Refs(brArray<T> const &a) { return Cnt(a) ? Cnt(a)->RefCnt() : 0; }

template <class T> std::vector<T> Items(brArray<T> const &a) {
  std::vector<T> v;
  for (int i = 0; i < a.Size(); ++i) v.push_back(a[i]);
  return v;
}

brArray<int> Ints(std::vector<int> const &v) { return brArray<int>(v.data(), int(v.size())); }

// A class element with a default that differs from zero bytes.
struct Tag {
  int v = 7;
  Tag() {}
  Tag(int x) : v(x) {}
  Tag(Tag const &t) : v(t.v) {}
  Tag &operator=(Tag const &t) {
    v = t.v;
    return *this;
  }
};

// A counted object with the count in its header word.
class Counted : public brMemory {
public:
  static int live;
  Counted() { ++live; }
  ~Counted() override { --live; }
  int IncRefCnt() { return IncCnt(); }
  int DecRefCnt() { return DecCnt(); }
  int RefCnt() const { return GetCnt(); }
};
int Counted::live = 0;

// Resize returns the previous size, and a negative size counts as 0. The addresses show the
// changes of storage: inline for one element, one buffer for two to four, a new one for five.
TEST(BaseArray, StatesOfIntArrays) {
  brArray<int> a;
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Resize(1), 0);  // 0 -> 1: inline element 0
  EXPECT_EQ(Cnt(a), nullptr);
  EXPECT_EQ(a[0], 0);
  EXPECT_TRUE(brArrayProbe<int>::InHandle(a, a.Data()));
  a[0] = 5;
  EXPECT_EQ(a.Resize(2), 1);  // 1 -> 2: capacity 4, element copied
  ASSERT_NE(Cnt(a), nullptr);
  EXPECT_EQ(a[0], 5);
  int *buf = a.Data();
  a[1] = 6;
  a.Resize(3);
  a.Resize(4);  // in place, zeroing each new element
  EXPECT_EQ(a.Data(), buf);
  EXPECT_EQ(Items(a), (std::vector<int>{5, 6, 0, 0}));
  a.Resize(5);  // new capacity class
  EXPECT_NE(a.Data(), buf);
  EXPECT_EQ(a[3], 0);  // element 4 of fresh storage is not initialised
  EXPECT_EQ(a.Size(), 5);
  a.Resize(1);  // back to the inline state
  EXPECT_EQ(Cnt(a), nullptr);
  EXPECT_EQ(a[0], 5);
  EXPECT_EQ(a.Resize(-3), 1);
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.Data(), nullptr);

  brArray<int> none(nullptr, 0);  // the source is not read
  EXPECT_EQ(none.Size(), 0);
  brArray<int> sized(-2);
  EXPECT_EQ(sized.Size(), 0);
}

TEST(BaseArray, CharAndDoubleStates) {
  brArray<char> c(1);
  c[0] = 'q';
  EXPECT_EQ(Cnt(c), nullptr);
  EXPECT_TRUE(brArrayProbe<char>::InHandle(c, c.Data()));
  unsigned char const *word = reinterpret_cast<unsigned char const *>(c.Data());
  EXPECT_EQ(word[0], 'q');
  for (unsigned i = 1; i < sizeof(void *); ++i) EXPECT_EQ(word[i], 0);

  brArray<double> d(1);
  ASSERT_NE(Cnt(d), nullptr);  // no inline state for doubles
  double *buf = d.Data();
  d.Resize(4);  // one element already has capacity 4
  EXPECT_EQ(d.Data(), buf);
  EXPECT_EQ(d[3], 0.0);
}

TEST(BaseArray, SharingWithoutCopyOnWrite) {
  // One element: each handle holds its own.
  brArray<int> one(1), oneCopy(one);
  oneCopy[0] = 3;
  EXPECT_EQ(one[0], 0);
  // Two or more: one buffer.
  brArray<int> a = Ints({1, 2}), b(a);
  EXPECT_EQ(Refs(a), 2);
  b[0] = 9;
  EXPECT_EQ(a[0], 9);
  // In-place growth changes only that handle's size.
  b.Resize(3);
  EXPECT_EQ(b.Size(), 3);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(a.Size(), 2);
  EXPECT_EQ(a.Data(), b.Data());
}

TEST(BaseArray, InsertAndRemoveReachSharers) {
  brArray<int> a = Ints({1, 2, 3}), b(a);
  a.Insert(9, 0);
  EXPECT_EQ(Items(a), (std::vector<int>{9, 1, 2, 3}));
  // Both handles use one buffer, now 9 1 2 3, but b still has size 3 and shows only the first
  // three.
  EXPECT_EQ(Items(b), (std::vector<int>{9, 1, 2}));

  brArray<int> c = Ints({1, 2, 3, 4}), d(c);
  EXPECT_EQ(c.Remove(0), 1);
  EXPECT_EQ(Items(c), (std::vector<int>{2, 3, 4}));
  // Removal moves the tail down and leaves the last slot as it was, so d, still of size 4, sees
  // the 4 twice.
  EXPECT_EQ(Items(d), (std::vector<int>{2, 3, 4, 4}));
}

TEST(BaseArray, ReallocationLeavesSharersOnTheOldStorage) {
  brArray<int> a = Ints({1, 2, 3, 4}), b(a);
  brCounter *old = Cnt(a);
  a.Resize(5);
  EXPECT_NE(Cnt(a), old);
  EXPECT_EQ(Cnt(b), old);
  EXPECT_EQ(old->RefCnt(), 1);
  a[0] = 100;
  EXPECT_EQ(b[0], 1);
}

TEST(BaseArray, PositionsCountFromTheEnd) {
  brArray<int> a = Ints({1, 2, 3});
  a.Insert(4, -1);
  a.Insert(0, 0);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(a.Remove(-1), 4);
  // With two arguments the first is the number of elements and the second the position; with one
  // it is the position. Number 2 at position -1 takes the last two, turning 1 2 3 into 1.
  a.Remove(1, 0);
  EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3}));
  a.Remove(2, -1);
  EXPECT_EQ(Items(a), (std::vector<int>{1}));
  a.Remove(0, 0);  // nothing
  EXPECT_EQ(a.Remove(0), 1);
  EXPECT_EQ(a.Size(), 0);
  int src[] = {5, 6};
  a.Insert(src, 2, -1);
  a.Insert(src, 2, 1);
  EXPECT_EQ(Items(a), (std::vector<int>{5, 5, 6, 6}));
  EXPECT_EQ(a.Resize(4), 4);
}

TEST(BaseArray, InsertFromTheArraysOwnStorageCopiesFirst) {
  brArray<int> a = Ints({1, 2, 3, 4});
  a.Insert(a[3], 0);  // the growth reallocates and moves the tail
  EXPECT_EQ(Items(a), (std::vector<int>{4, 1, 2, 3, 4}));
  brArray<int> b = Ints({1, 2, 3});
  b.Insert(b[0], -1);  // in place: the value would move before being read
  b.Insert(b[0], 0);
  EXPECT_EQ(Items(b), (std::vector<int>{1, 1, 2, 3, 1}));
  brArray<int> c = Ints({1, 2, 3, 4});
  // The source overlaps the tail that has to move: 1 2 3 go in after the first element, and the
  // old 2 3 4 follow them.
  c.Insert(c.Data(), 3, 1);
  EXPECT_EQ(Items(c), (std::vector<int>{1, 1, 2, 3, 2, 3, 4}));
  // Here the source is the inline element inside the handle itself, and growing to two elements
  // moves the array to a buffer.
  brArray<int> d(1);
  d[0] = 8;
  d.Insert(d.Data(), 1, 0);
  EXPECT_EQ(Items(d), (std::vector<int>{8, 8}));
}

// Slot 5 held Tag(5) before the shrink; after regrowing it must show the default 7, not the old
// value.
TEST(BaseArray, ClassElementsShowDefaultsAfterShrinkAndRegrow) {
  brArray<Tag> a(6);
  for (int i = 0; i < 6; ++i) a[i] = Tag(i);
  a.Resize(5);
  a.Resize(6);
  EXPECT_EQ(a[5].v, 7);
  brArray<Tag> one(1);
  ASSERT_NE(Cnt(one), nullptr);  // class elements are never inline
  EXPECT_EQ(one[0].v, 7);
}

TEST(BaseArray, PointerHandsOutTheBuffer) {
  brArray<int> one(1);
  one[0] = 42;
  // An inline element has no buffer to give away, so Pointer returns a separate one holding a
  // copy, which the caller frees with brIntFree.
  int *p = one.Pointer();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, one.Data());
  EXPECT_EQ(p[0], 42);
  EXPECT_EQ(one[0], 42);
  brIntFree(p);

  int *q;
  {
    brArray<int> a = Ints({1, 2, 3}), b(a);
    q = a.Pointer();
    EXPECT_EQ(q, a.Data());
    // The bit in the counter records that the buffer was handed out. The last array then leaves
    // the buffer alone, which is why q can still be read after the block and is freed by hand.
    EXPECT_EQ(Cnt(a)->TstBit(), 1);
  }
  EXPECT_EQ(q[0], 1);  // the counter is gone, the buffer stays with us
  EXPECT_EQ(q[2], 3);
  brIntFree(q);
  brArray<int> empty;
  EXPECT_EQ(empty.Pointer(), nullptr);
}

TEST(BaseArray, CopyIsIndependentOneLevelDeep) {
  brArray<int> a = Ints({1, 2, 3}), c = a.Copy();
  c[0] = 9;
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(Refs(c), 1);

  brArray<brArray<int>> outer(2);
  outer[0] = Ints({1, 2});
  outer[1] = brArray<int>(1);
  outer[1][0] = 5;
  brArray<brArray<int>> copy = outer.Copy();
  copy[0][0] = 77;  // the inner array is shared
  EXPECT_EQ(outer[0][0], 77);
  copy[1][0] = 6;  // an inline inner array was copied by value
  EXPECT_EQ(outer[1][0], 5);
  copy.Insert(Ints({3, 4}), -1);
  EXPECT_EQ(outer.Size(), 2);
  EXPECT_EQ(copy.Size(), 3);
}

TEST(BaseArray, ReverseInTheSharedBuffer) {
  brArray<int> a = Ints({1, 2, 3}), b(a);
  EXPECT_EQ(&a.Reverse(), &a);
  EXPECT_EQ(Items(a), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(Items(b), (std::vector<int>{3, 2, 1}));
  brArray<int> one(1);
  one[0] = 4;
  one.Reverse();
  EXPECT_EQ(one[0], 4);
  brArray<Tag> t(4);
  for (int i = 0; i < 4; ++i) t[i] = Tag(i);
  t.Reverse();
  EXPECT_EQ(t[0].v, 3);
  EXPECT_EQ(t[3].v, 0);
}

TEST(BaseArray, AssignmentSharesAndSelfAssignmentDoesNothing) {
  brArray<int> a = Ints({1, 2, 3}), b;
  b = a;
  EXPECT_EQ(Refs(a), 2);
  // Both sides are the same array here: the count must stay 2, with no reference lost or added.
  b = b;
  EXPECT_EQ(Refs(a), 2);
  b = brArray<int>();
  EXPECT_EQ(Refs(a), 1);
}

// The sizes probe both sides of each limit: 32769 to 65536 share one capacity, and the next two
// classes are 32768 elements wide, ending at 98304 and 131072.
TEST(BaseArray, CapacityClassesDecideReallocation) {
  brArray<int> a(32769);
  int *buf = a.Data();
  a.Resize(65536);
  EXPECT_EQ(a.Data(), buf);
  a.Resize(65537);
  EXPECT_NE(a.Data(), buf);
  buf = a.Data();
  a.Resize(98304);
  EXPECT_EQ(a.Data(), buf);
  a.Resize(98305);
  EXPECT_NE(a.Data(), buf);
  buf = a.Data();
  a.Resize(131072);
  EXPECT_EQ(a.Data(), buf);
  a.Resize(131073);
  EXPECT_NE(a.Data(), buf);
}

TEST(BasePtr, CountsAndDeletesAtZero) {
  Counted::live = 0;
  Counted *obj = new Counted;
  {
    brPtr<Counted> p(obj);
    {
      brPtr<Counted> q(p);
      EXPECT_EQ(obj->RefCnt(), 2);
      q = q;
      EXPECT_EQ(obj->RefCnt(), 2);
    }
    EXPECT_EQ(obj->RefCnt(), 1);
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(p->RefCnt(), 1);
    EXPECT_EQ(static_cast<Counted *>(p), obj);
  }
  EXPECT_EQ(Counted::live, 0);
}

// The reserved pointer is the address -1, with no object behind it. Copying, assigning and
// destroying must all leave it alone, because counting would touch memory there.
TEST(BasePtr, ReservedAddressIsNeverCounted) {
  Counted *res = brPtr<Counted>::Reserved();
  brPtr<Counted> p(res), q(p), r;
  r = q;
  EXPECT_EQ(static_cast<Counted *>(r), res);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(static_cast<Counted *>(p)), -1);
  brPtr<Counted> n;
  EXPECT_EQ(static_cast<Counted *>(n), nullptr);
}

TEST(BasePtr, ArraysOfCountedPointers) {
  Counted::live = 0;
  Counted *v = new Counted;
  {
    brArray<brPtr<Counted>> a(1);  // inline
    a[0] = v;
    EXPECT_EQ(Cnt(a), nullptr);
    brArray<brPtr<Counted>> b(a);
    // The inline handle holds its own brPtr, so copying the array counts the object a second time.
    EXPECT_EQ(v->RefCnt(), 2);
    b.Clear();
    EXPECT_EQ(v->RefCnt(), 1);
    brArray<brPtr<Counted>> c = a.Copy();
    EXPECT_EQ(v->RefCnt(), 2);
    brPtr<Counted> removed = c.Remove(0);
    EXPECT_EQ(c.Size(), 0);
    // The slot in c let go and removed took hold, so the total is unchanged: one for a, one for
    // removed.
    EXPECT_EQ(v->RefCnt(), 2);
  }
  EXPECT_EQ(Counted::live, 0);

  Counted *o[3] = {new Counted, new Counted, new Counted};
  {
    brArray<brPtr<Counted>> a(3);
    for (int i = 0; i < 3; ++i) a[i] = o[i];
    a.Resize(2);  // in place: the third slot keeps its reference
    EXPECT_EQ(Counted::live, 3);
    a.Resize(3);  // in place again: the slot is cleared and releases it
    EXPECT_EQ(Counted::live, 2);
    EXPECT_EQ(static_cast<Counted *>(a[2]), nullptr);
    brArray<brPtr<Counted>> big(a);
    big.Resize(5);  // reallocation: copies count the objects once more
    // Sharing the buffer of a added no count; the new buffer of big has its own brPtr to the
    // object, hence 2.
    EXPECT_EQ(o[0]->RefCnt(), 2);
  }
  EXPECT_EQ(Counted::live, 0);
}

// The arrays hold bare addresses and do not delete what they point at, so the tests can use
// objects on the stack.
struct Face {};

TEST(BasePtrAry, SizedConstructionNullsSlots) {
  brPtrAry<Face> z(0), neg(-3);
  EXPECT_EQ(z.Size(), 0);
  EXPECT_EQ(neg.Size(), 0);
  EXPECT_EQ(brArrayProbe<Face *>::Cnt(neg), nullptr);
  brPtrAry<Face> one(1);
  EXPECT_EQ(one.Size(), 1);
  EXPECT_EQ(one[0], nullptr);
  // One pointer fits inline, so there is no counter; five need a buffer, whose counter starts at
  // 1.
  EXPECT_EQ(brArrayProbe<Face *>::Cnt(one), nullptr);
  brPtrAry<Face> five(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(five[i], nullptr);
  EXPECT_EQ(brArrayProbe<Face *>::Cnt(five)->RefCnt(), 1);
  brPtrAry<Face> fromNull(nullptr, 0);
  EXPECT_EQ(fromNull.Size(), 0);
}

TEST(BasePtrAry, ResizeNullsAddedSlots) {
  Face f[6];
  brPtrAry<Face> a(1);
  a[0] = &f[0];
  // Growing from one to three moves the inline pointer into a buffer: the old value must come
  // along and the two added slots must be null.
  EXPECT_EQ(a.Resize(3), 1);
  EXPECT_EQ(a[0], &f[0]);
  EXPECT_EQ(a[1], nullptr);
  EXPECT_EQ(a[2], nullptr);

  Face *src[5] = {&f[0], &f[1], &f[2], &f[3], &f[4]};
  brPtrAry<Face> b(src, 5);
  EXPECT_EQ(b.Resize(2), 5);
  EXPECT_EQ(b[1], &f[1]);
  EXPECT_EQ(b.Resize(2), 2);
  EXPECT_EQ(b.Resize(0), 2);
  EXPECT_EQ(b.Size(), 0);
}

TEST(BasePtrAry, AssignmentShares) {
  Face f[3];
  brPtrAry<Face> a, b(3);
  a = b;
  a[1] = &f[1];
  EXPECT_EQ(b[1], &f[1]);
  brPtrAry<Face> c, d(1);
  d[0] = &f[0];
  c = d;
  d[0] = &f[2];
  // One-element arrays do not share: c took its own pointer at the assignment and misses the later
  // change of d, unlike a and b above.
  EXPECT_EQ(c[0], &f[0]);
  int refs = brArrayProbe<Face *>::Cnt(b)->RefCnt();
  a = a;
  EXPECT_EQ(brArrayProbe<Face *>::Cnt(b)->RefCnt(), refs);
  {
    brPtrAry<Face> e(b);
    EXPECT_EQ(brArrayProbe<Face *>::Cnt(b)->RefCnt(), refs + 1);
  }
  EXPECT_EQ(brArrayProbe<Face *>::Cnt(b)->RefCnt(), refs);
}

}  // namespace
