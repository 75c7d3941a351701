// The face set as a value: inline storage of a single face, a shared counted buffer for more,
// and the buffer's lifetime across copies and assignments.
#include <gtest/gtest.h>

#include "brFcSet.h"
#include "topo_fixture.h"

template <class T> struct brArrayProbe {
  static brCounter *Cnt(brArray<T> const &a) { return a.m_cnt; }
  static int Capacity(brArray<T> const &a) { return a.Capacity(); }
};

namespace {

using Probe = brArrayProbe<brFace *>;

int Refs(brFcSet const &s) { return Probe::Cnt(s) ? Probe::Cnt(s)->RefCnt() : 0; }

TEST_F(TopoTest, FaceSetSizesAndStorage) {
  struct Case {
    int n, size, capacity;
    bool counted;
  } cases[] = {{-2, 0, 0, false}, {0, 0, 0, false}, {1, 1, 1, false}, {3, 3, 4, true},
               {5, 5, 8, true},   {9, 9, 16, true}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.n);
    brFcSet s(c.n);
    EXPECT_EQ(s.Size(), c.size);
    EXPECT_EQ(Probe::Capacity(s), c.capacity);
    EXPECT_EQ(Probe::Cnt(s) != nullptr, c.counted);
    for (int i = 0; i < s.Size(); i++) EXPECT_EQ(s[i], nullptr);
  }
  brFcSet empty;
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(Probe::Cnt(empty), nullptr);
}

TEST_F(TopoTest, OneFaceSetIsCopiedInline) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  brFcSet one(1);
  one[0] = s->TopFc();
  brFcSet a(one), b(a);
  for (brFcSet const *x : {&one, &a, &b}) {
    EXPECT_EQ(x->Size(), 1);
    EXPECT_EQ((*x)[0], s->TopFc());
    EXPECT_EQ(Probe::Cnt(*x), nullptr);
  }
  // Each copy holds its own face: changing one leaves the others.
  a[0] = s->TopFc()->NextFc();
  EXPECT_EQ(one[0], s->TopFc());
  EXPECT_EQ(b[0], s->TopFc());
}

TEST_F(TopoTest, SharedFaceSetBufferLivesUntilTheLastHolder) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  brFcSet *first = new brFcSet(5);
  brFace *const *buf = first->Data();
  brFcSet other;
  other = *first;
  EXPECT_EQ(Refs(other), 2);
  EXPECT_EQ(other.Data(), buf);
  // No copy on write: a change through one holder is seen through the other.
  (*first)[4] = s->TopFc();
  EXPECT_EQ(other[4], s->TopFc());
  delete first;
  EXPECT_EQ(Refs(other), 1);
  EXPECT_EQ(other.Data(), buf);
  EXPECT_EQ(other[4], s->TopFc());
  brFcSet &alias = other;
  other = alias;  // self-assignment keeps the buffer
  EXPECT_EQ(Refs(other), 1);
  EXPECT_EQ(other.Data(), buf);
  brFcSet copy(other);
  other = brFcSet();
  EXPECT_EQ(other.Size(), 0);
  EXPECT_EQ(Refs(copy), 1);
  EXPECT_EQ(copy[4], s->TopFc());
}

}  // namespace
