// Edges inserted into a planar work face of the triangulation: the crossing tests of each mode,
// the hole connections of mode 1, and the holes that follow the new face of a split.
#include "../../BrGeom1/brSfTess.h"
#include "brSfLib0.h"
#include "topo_fixture.h"

namespace {

class WorkEdgeTest : public TopoTest {
protected:
  // The 4 x 2 face with two triangular holes (apexes (1, 1.5) and (3, 1.5)), to be split.
  brFace *Face() {
    std::vector<brVertex *> v;
    brFace *f = HoledFace(v);
    brSfTess::SetMark(f, 1);
    return f;
  }
  brVertex *At(brFace *f, double x, double y) {
    for (brVertex *v = f->FcShl()->TopVx(); v; v = v->NextVx())
      if ((v->VxPt()->PosPrm() - brVector(x, y, 0)).Length() < 1e-12) return v;
    return nullptr;
  }
  static int Loops(brFace *f) {
    int n = 0;
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) n++;
    return n;
  }
  int Faces(brFace *f) const {
    int n = 0;
    for (brFace *g = f->FcShl()->TopFc(); g; g = g->NextFc()) n++;
    return n;
  }
  brSfLib1 lib;
};

TEST_F(WorkEdgeTest, EachModeTestsItsOwnEdgesForCrossings) {
  struct Case {
    char const *name;
    brVector from, to;
    int mode;
    bool made;
    int faces, loops;  // afterwards: faces of the shell, loops of the first vertex's face
    bool recorded;     // marked 2 and listed as a fixed edge
  };
  std::vector<Case> cases = {
      // (0, 0) to (3, 1.5) runs through the first hole's bottom side at (1, 0.5).
      {"mode 2 across a hole", brVector(0, 0, 0), brVector(3, 1.5, 0), 2, false, 4, 3, false},
      {"mode 1 across a hole", brVector(0, 0, 0), brVector(3, 1.5, 0), 1, false, 4, 3, false},
      // Mode 0 sees only the region's boundary edges (mark 1), which the holes' sides are not.
      {"mode 0 across a hole", brVector(0, 0, 0), brVector(3, 1.5, 0), 0, true, 4, 2, false},
      {"mode 1 to a hole", brVector(0, 0, 0), brVector(0.5, 0.5, 0), 1, true, 4, 2, true},
      {"mode 2 to a hole", brVector(0, 0, 0), brVector(0.5, 0.5, 0), 2, true, 4, 2, false},
      {"mode 2 along the outer loop", brVector(0, 0, 0), brVector(4, 2, 0), 2, false, 4, 3, false},
      {"one point twice", brVector(0, 0, 0), brVector(0, 0, 0), 2, false, 4, 3, false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brFace *f = Face();
    lib.FixEds.Clear();
    brVertex *a = At(f, c.from.X(), c.from.Y()), *b = At(f, c.to.X(), c.to.Y());
    ASSERT_TRUE(a && b);
    std::string before = Signature();
    brEdge *e = lib.InsertEdge(a, b, f, c.mode, 0, 0);
    EXPECT_EQ(e != nullptr, c.made);
    if (!e) EXPECT_EQ(Signature(), before) << "a refused edge changes nothing";
    EXPECT_EQ(Faces(f), c.faces);
    EXPECT_EQ(Loops(a->VxHf()->HfLp()->LpFc()), c.loops);
    EXPECT_EQ(lib.FixEds.Size(), c.recorded ? 1 : 0);
    if (e) EXPECT_EQ(brSfTess::Mark(e), c.recorded ? 2u : 0u);
    EXPECT_EQ(Invariants(), "");
    eu->KillShl(f->FcShl());
  }
}

// A new edge that runs along an existing edge within the distance tolerance, at an angle too
// small to place a crossing, overlaps it: refused. In the 6 x 2 rectangle the new edge runs
// from (0, 1) on the left side to the free end (4, 1) of an edge hung from (6, 2); a second
// edge hung from (6, 1) runs back to (3, 1 - 3e-10), along the new one.
TEST_F(WorkEdgeTest, NearlyParallelOverlapIsACrossing) {
  for (bool along : {true, false}) {
    SCOPED_TRACE(along ? "along" : "clear");
    std::vector<brVertex *> v;
    brFace *f = FaceWithHoles({brVector(0, 0, 0), brVector(6, 0, 0), brVector(6, 1, 0), brVector(6, 2, 0),
                               brVector(0, 2, 0), brVector(0, 1, 0)},
                              {}, v);
    brSfTess::SetMark(f, 1);
    brPoint w = P(4, 1, 0), j = P(3, along ? 1 - 3e-10 : 0.5, 0);
    brHalf *h = HfFromTo(f->OutLp(), v[3], nullptr);
    eu->MEV(h, &w, nullptr);
    brVertex *W = h->PrevHf()->HfVx();
    eu->MEV(HfFromTo(f->OutLp(), v[2], nullptr), &j, nullptr);
    std::string before = Signature();
    brEdge *e = lib.InsertEdge(v[5], W, f, 2, 0, 0);
    EXPECT_EQ(e != nullptr, !along);
    if (!e) EXPECT_EQ(Signature(), before);
    eu->KillShl(f->FcShl());
  }
}

// A face split between its two holes: with the fix flag each hole goes with the face that
// holds it.
TEST_F(WorkEdgeTest, HolesFollowTheFaceThatHoldsThemAfterASplit) {
  for (int fix : {1, 0}) {
    SCOPED_TRACE(fix ? "fixed" : "not fixed");
    brFace *f = Face();
    brPoint lo = P(2, 0, 0), hi = P(2, 2, 0);
    eu->MVE(Hf(At(f, 0, 0), At(f, 4, 0)), &lo);
    eu->MVE(Hf(At(f, 4, 2), At(f, 0, 2)), &hi);
    brSfTess::SetMark(f, 1);
    brEdge *e = lib.InsertEdge(At(f, 2, 0), At(f, 2, 2), f, 2, fix, 0);
    ASSERT_NE(e, nullptr);
    // The two faces of the new edge, and where each hole's apex ended.
    brFace *f1 = e->LfHf()->HfLp()->LpFc(), *f2 = e->RtHf()->HfLp()->LpFc();
    ASSERT_NE(f1, f2);
    // A vertex stands on several faces (the rectangle's back, the triangles in the holes): the
    // face of the two that has it in a loop.
    auto has = [&](brFace *g, brVertex *x) {
      for (brLoop *l = g->TopLp(); l; l = l->NextLp())
        if (HfFromTo(l, x, nullptr)) return true;
      return false;
    };
    brFace *left = has(f1, At(f, 0, 0)) ? f1 : f2, *right = left == f1 ? f2 : f1;
    auto owner = [&](double x) {
      brVertex *apex = At(f1, x, 1.5);
      return has(f1, apex) ? f1 : has(f2, apex) ? f2 : nullptr;
    };
    if (fix) {
      EXPECT_EQ(owner(1), left);
      EXPECT_EQ(owner(3), right);
      EXPECT_EQ(Loops(left), 2);
      EXPECT_EQ(Loops(right), 2);
    } else {
      // Both holes stay with the face that was split.
      EXPECT_EQ(std::max(Loops(left), Loops(right)), 3);
      EXPECT_EQ(std::min(Loops(left), Loops(right)), 1);
    }
    EXPECT_EQ(Invariants(), "");
    eu->KillShl(f1->FcShl());
  }
}

// The outer-loop repair after a split: a face whose outer loop is a clockwise hole while a
// counter-clockwise loop runs inside it gets that loop as its outer loop, and the old outer
// loop goes to the clockwise face of the split as its outer loop. Nothing happens when the
// first loop is already the outer loop or runs clockwise.
TEST_F(WorkEdgeTest, OuterLoopRepairAfterASplit) {
  struct Case {
    char const *name;
    bool holeOuter;   // the face's outer loop made one of its holes first
    bool bigFirst;    // the counter-clockwise rectangle loop as first argument, else a hole
    bool swapped;
  };
  std::vector<Case> cases = {
      {"hole as outer loop", true, true, true},
      {"first loop already outer", false, true, false},
      {"first loop clockwise", true, false, false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<brVertex *> v;
    brFace *f = HoledFace(v);
    brLoop *big = f->OutLp(), *hole = nullptr, *other = nullptr;
    for (brLoop *l = f->TopLp(); l; l = l->NextLp())
      if (l != big) (hole ? other : hole) = l;
    ASSERT_TRUE(hole && other);
    if (c.holeOuter) eu->RINGMV(big, hole);
    // The rectangle's back: its loop runs clockwise seen from +z.
    brLoop *back = LoopWith(v[1], v[0]);
    ASSERT_NE(back->LpFc(), f);
    brFace *bf = back->LpFc();
    ASSERT_LT(brSfLib1::LpAreaNrm(back).Z(), 0.0);
    ASSERT_GT(brSfLib1::LpAreaNrm(big).Z(), 0.0);
    brLoop *first = c.bigFirst ? big : other;
    brLoop *outerBefore = f->OutLp();
    lib.FixOutLp(first, back);
    if (c.swapped) {
      EXPECT_EQ(f->OutLp(), big);
      EXPECT_EQ(outerBefore->LpFc(), bf);
      EXPECT_EQ(bf->OutLp(), outerBefore);
    } else {
      EXPECT_EQ(f->OutLp(), outerBefore);
      EXPECT_EQ(outerBefore->LpFc(), f);
      EXPECT_EQ(bf->OutLp(), back);
    }
    eu->KillShl(f->FcShl());
  }
}

}  // namespace
