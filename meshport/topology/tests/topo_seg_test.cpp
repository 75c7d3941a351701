// Face segments of surface-set shells: when the model's modes give a shell segments, which faces
// join one segment (neighbours across edges that are no attribute seam), which face is its root,
// and that hole faces and switched-off modes leave no links.
#include <vector>

#include "brAtValue.h"
#include "brPolygon.h"
#include "topo_fixture.h"

namespace {

using B = brTpBuild;

class SegTest : public TopoTest {
protected:
  // A strip of n quads in a row: an open mesh, closed by one hole face.
  brShell *Strip(int n) {
    brArray<brVector> p;
    for (int i = 0; i <= n; i++) {
      p.Insert(brVector(i, 0, 0), -1);
      p.Insert(brVector(i, 1, 0), -1);
    }
    brArray<int> idx;
    for (int i = 0; i < n; i++)
      for (int k : {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1, -1}) idx.Insert(k, -1);
    brArray<brPoint *> pts;
    brArray<brSfSet *> r = bas->GenSfSets(brPolygon(p, idx, 1, 0), 2, &pts, 0, m);
    return r.Size() == 1 ? r[0]->SsShl() : nullptr;
  }
  static void Material(brFace *f, int k) {
    brPtr<brAtData> a(new brAtInt("_@MtlIdx"));
    a->SetData(&k, 1);
    f->SetAttr(a, 1);
  }
  static brTpElem *Parent(brFace *f) { return B::SegOf(f) ? B::SegOf(f)->PrSeg : nullptr; }
  static int Linked(brShell *s) {
    int n = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) n += B::SegOf(f) ? 1 : 0;
    return n;
  }
  // The children of a root face, walking its ring.
  static int Children(brFace *root) {
    brFace *c = B::SegOf(root)->ChSeg;
    if (!c) return 0;
    int n = 0;
    brFace *x = c;
    do {
      EXPECT_EQ(B::SegOf(x)->PrSeg, root);
      EXPECT_EQ(B::SegOf(B::SegOf(x)->NextSeg)->PrevSeg, x);
      n++;
      x = B::SegOf(x)->NextSeg;
    } while (x != c && n < 1000000);
    return n;
  }
};

TEST_F(SegTest, CubeOfOneAppearanceIsOneSegmentRootedAtItsFirstFace) {
  brShell *s = CubeShell(2);
  ASSERT_NE(s, nullptr);
  m->SetMode(256, 1);
  brFace *first = s->TopFc();
  EXPECT_EQ(Parent(first), s);
  EXPECT_EQ(B::FcSegOf(s), first);
  EXPECT_EQ(Children(first), 5);
  for (brFace *f = first->NextFc(); f; f = f->NextFc()) EXPECT_EQ(Parent(f), first);
  EXPECT_FALSE(s->TstWork(2u));
  int alone = -1;
  brArray<brFace *> members;
  EXPECT_EQ(first->SegState(&alone, &members), 1);
  EXPECT_EQ(alone, 0);
  EXPECT_EQ(members.Size(), 5);
}

TEST_F(SegTest, FaceOfAnotherMaterialIsARootWithoutChildren) {
  brShell *s = CubeShell(2);
  ASSERT_NE(s, nullptr);
  brFace *odd = s->TopFc()->NextFc()->NextFc();
  Material(odd, 3);
  m->SetMode(256, 1);
  EXPECT_EQ(Parent(odd), s);
  EXPECT_EQ(B::SegOf(odd)->ChSeg, nullptr);
  int roots = 0, children = 0;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    if (Parent(f) == s) {
      roots++;
      children += Children(f);
    }
  }
  EXPECT_EQ(roots, 2);
  EXPECT_EQ(children, 4);
  // The shell's ring of roots holds both, the later one at its head.
  EXPECT_EQ(B::FcSegOf(s), odd);
  EXPECT_EQ(B::SegOf(odd)->NextSeg, s->TopFc());
  EXPECT_EQ(B::SegOf(s->TopFc())->NextSeg, odd);
}

TEST_F(SegTest, ModesDecideWhichShellsTakeSegments) {
  struct Case {
    char const *name;
    int type, exclude;
    bool segments;
  } cases[] = {{"polygon", 0, 0, true},        {"polygon_excluded", 0, 4096, false},
               {"gregory_with_4096", 2, 4096, true}, {"mesh_excluded", 1, 8192, false},
               {"gregory_excluded", 2, 0x4000, false}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brShell *s = CubeShell(c.type);
    ASSERT_NE(s, nullptr);
    if (c.exclude) m->SetMode(c.exclude, 1);
    m->SetMode(256, 1);
    EXPECT_EQ(Linked(s), c.segments ? 6 : 0);
    EXPECT_EQ(B::FcSegOf(s) != nullptr, c.segments);
  }
}

TEST_F(SegTest, ModeOffRemovesEveryLinkAndMakeSegsThenDoesNothing) {
  brShell *s = CubeShell(2);
  ASSERT_NE(s, nullptr);
  m->SetMode(256, 1);
  ASSERT_EQ(Linked(s), 6);
  m->SetMode(256, 0);
  EXPECT_EQ(Linked(s), 0);
  EXPECT_EQ(B::FcSegOf(s), nullptr);
  EXPECT_FALSE(s->TstWork(2u));
  eu->MakeSegs(s);
  EXPECT_EQ(Linked(s), 0);
  // Back on, a changed face (bit 1) makes the shell rebuild again.
  m->SetMode(256, 1);
  EXPECT_EQ(Linked(s), 6);
  eu->ChkSegMode(s);
  EXPECT_EQ(Linked(s), 0);
  EXPECT_TRUE(s->TstWork(2u));
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) EXPECT_TRUE(f->TstWork(2u));
  eu->MakeSegs(s);
  EXPECT_EQ(Linked(s), 6);
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) EXPECT_FALSE(f->TstWork(2u));
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) EXPECT_FALSE(e->TstWork(2u));
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) EXPECT_FALSE(v->TstWork(2u));
}

TEST_F(SegTest, HoleFacesNeverJoinAndLongStripsNeedNoDeepRecursion) {
  // Deep enough that a recursive search over faces would run out of stack.
  const int n = 60000;
  brShell *s = Strip(n);
  ASSERT_NE(s, nullptr);
  m->SetMode(256, 1);
  int roots = 0, holes = 0, linked = 0;
  brFace *root = nullptr;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    if (!f->FcSf()) {
      holes++;
      EXPECT_EQ(B::SegOf(f), nullptr);
      continue;
    }
    linked += B::SegOf(f) ? 1 : 0;
    if (Parent(f) == s) {
      roots++;
      root = f;
    }
  }
  EXPECT_EQ(holes, 1);
  EXPECT_EQ(linked, n);
  ASSERT_EQ(roots, 1);
  EXPECT_EQ(Children(root), n - 1);
}

}  // namespace
