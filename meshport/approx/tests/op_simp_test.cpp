// Simplification of a surface set's shell: the level-0 clean-ups, islands inside holes, shells
// within the tolerance, and shells replaced by the box or cylinder they match.
#include <cmath>

#include "brAdvOp0.h"
#include "op_fixture.h"

namespace {

class SimpTest : public OpTest {
protected:
  brSfSet *Set(brPolygon const &pg, int type = 0) {
    brArray<brSfSet *> r = ss->GenSfSetIdx(pg, 0.0, type, nullptr, nullptr);
    EXPECT_EQ(r.Size(), 1);
    return r.Size() ? r[0] : nullptr;
  }
  // The box from lo to hi in triangles, each corner moved by up to noise.
  static brPolygon TriBox(brVector lo, brVector hi, double noise) {
    static const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                    {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<brVector> pts;
    for (int k = 0; k < 8; k++) {
      double j = noise * (((k * 5) % 7) - 3) / 3.0;
      brVector c((k == 1 || k == 2 || k == 5 || k == 6) ? hi.X() : lo.X(),
                 (k == 2 || k == 3 || k == 6 || k == 7) ? hi.Y() : lo.Y(), k >= 4 ? hi.Z() : lo.Z());
      pts.push_back(c + brVector(j, -j, 0.5 * j));
    }
    // The middle of each side, pushed in or out by the noise, splits it into four triangles.
    std::vector<int> idx;
    for (int f = 0; f < 6; f++) {
      brVector mid;
      for (int k : quads[f]) mid += pts[k];
      mid /= 4.0;
      brVector n = (pts[quads[f][1]] - pts[quads[f][0]]) % (pts[quads[f][2]] - pts[quads[f][1]]);
      mid += n.Unit() * (noise * ((f % 2) ? 0.5 : -0.5));
      int c = static_cast<int>(pts.size());
      pts.push_back(mid);
      for (int e = 0; e < 4; e++) idx.insert(idx.end(), {quads[f][e], quads[f][(e + 1) % 4], c, -1});
    }
    return Mesh(pts, idx);
  }
  static brPolygon Square(double size, double z = 0) {
    return Mesh({{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}}, {0, 1, 2, 3, -1});
  }
};

TEST_F(SimpTest, LevelZeroModesAndPassThrough) {
  brSfSet *set = Set(SoupCube());
  std::string before = Signature();
  brArray<brSfSet *> r;
  // Modes without work, and kinds above the last, hand the set back untouched.
  for (int kind : {7, 5, 9, 42}) {
    SCOPED_TRACE(kind);
    brAdvOp0 level0;
    r = kind == 7 ? level0.Simplify(r, set, kind, 0.0) : ss->Simplify(r, set, kind, 0.0);
    ASSERT_EQ(r.Size(), 1);
    EXPECT_EQ(r[0], set);
    EXPECT_EQ(Signature(), before);
  }
  // A clean cube survives both clean-ups as one set.
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    r = ss->Simplify(r, set, mode, 0.0);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[0], nullptr);
    set = r[0];
    EXPECT_EQ(set->SsShl()->Check(), 0);
  }
  EXPECT_EQ(Count().verts, 8);
  EXPECT_THROW(ss->Simplify(r, nullptr, 0, 0.0), brErrInvSfSet);
  // A kind above the last does nothing, so it reads nothing of the set either: a null set, or
  // one of a model that is not current, comes back as it is.
  brModel *mine = m, *other = bas->NewMdl(0);
  bas->SetCurMdl(other);
  for (brSfSet *given : {static_cast<brSfSet *>(nullptr), set}) {
    r = ss->Simplify(r, given, 9, 0.0);
    ASSERT_EQ(r.Size(), 1);
    EXPECT_EQ(r[0], given);
  }
  bas->SetCurMdl(mine);
  EXPECT_EQ(ErrorSite<brErrInvSfSet>([&] { ss->Simplify(r, nullptr, 3, 0.0); }), "brSsOp1Simp:10");
}

TEST_F(SimpTest, CurveSequenceCleanUp) {
  // A square ring whose one side is split in two: joining the edges keeps one sequence with the
  // ring's four corners; a mode without work hands the sequence back.
  brArray<brCvSeq *> made = cs->GenCvSeqIdx(Lines({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                                  {0, 1, 2, 3, 4, 0, -1}), 0.0, 0, nullptr, nullptr);
  ASSERT_EQ(made.Size(), 1);
  brArray<brCvSeq *> r;
  cs->CvSeqAdvOp(r, made[0], 7, 0.0);
  ASSERT_EQ(r.Size(), 1);
  EXPECT_EQ(r[0], made[0]);
  EXPECT_EQ(Count().verts, 5);
  cs->CvSeqAdvOp(r, made[0], 1, 0.01);
  ASSERT_GE(r.Size(), 1);
  EXPECT_EQ(r[0], made[0]);
  EXPECT_EQ(Count().verts, 4);
  EXPECT_EQ(m->TopShl()->Check(), 0);
}

TEST_F(SimpTest, SmallShellKeptOrDeletedByTolerance) {
  struct Case {
    double tol;
    int left;
  };
  for (Case c : {Case{1.0, 1}, Case{2.0, 0}}) {
    SCOPED_TRACE(c.tol);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brSfSet *set = Set(TriBox(brVector(0, 0, 0), brVector(0.5, 0.5, 2), 0.0));
    brArray<brSfSet *> r;
    ss->Simplify(r, set, 3, c.tol);
    EXPECT_EQ(r.Size(), c.left);
    EXPECT_EQ(Count().shells, c.left);
  }
}

TEST_F(SimpTest, NoisyTriangulatedBoxBecomesTheExactBox) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brSfSet *set = Set(TriBox(brVector(0, 0, 0), brVector(2, 1, 3), 1e-3), type);
    ASSERT_GT(Count().faces, 20);
    brArray<brSfSet *> r;
    ss->Simplify(r, set, 4, 0.01);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[0], nullptr);
    EXPECT_EQ(r[0]->SsType(), type);
    Counts n = Count();
    EXPECT_EQ(n.shells, 1);
    EXPECT_EQ(n.verts, 8);
    EXPECT_EQ(n.edges, 12);
    EXPECT_EQ(n.faces, 6);
    EXPECT_EQ(n.faced, 6);
    EXPECT_EQ(r[0]->SsShl()->Check(), 0);
    // Every corner sits on a corner of the noisy shell's box.
    for (brVertex *v = r[0]->SsShl()->TopVx(); v; v = v->NextVx()) {
      brVector p = v->VxPt()->PosPrm();
      EXPECT_TRUE(std::fabs(p.X()) < 3e-3 || std::fabs(p.X() - 2) < 3e-3) << p.X();
      EXPECT_TRUE(std::fabs(p.Z()) < 3e-3 || std::fabs(p.Z() - 3) < 3e-3) << p.Z();
    }
  }
}

TEST_F(SimpTest, ShapesThatAreNoBoxStay) {
  struct Case {
    char const *name;
    brPolygon pg;
  };
  // A flat square fits its flat box but makes no primitive; a box with one corner cut off
  // leaves one corner region empty.
  brPolygon cut = TriBox(brVector(0, 0, 0), brVector(2, 2, 2), 0.0);
  std::vector<Case> cases = {{"flat square", Square(1.0)}, {"open box", SoupCube()}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brSfSet *set = Set(c.pg);
    if (std::string(c.name) == "open box") {
      // Take the top corner (1, 1, 1) inwards: its region of the box stays empty.
      for (brVertex *v = set->SsShl()->TopVx(); v; v = v->NextVx())
        if ((v->VxPt()->PosPrm() - brVector(1, 1, 1)).Length() < 1e-9) {
          brPoint p = P(0.6, 0.6, 0.6);
          eu->ChgPtData(v, &p);
        }
    }
    std::string before = Signature();
    brArray<brSfSet *> r;
    ss->Simplify(r, set, 4, 0.01);
    ASSERT_EQ(r.Size(), 1);
    EXPECT_EQ(r[0], set);
    EXPECT_EQ(Signature(), before);
  }
  (void)cut;
}

TEST_F(SimpTest, IslandsInsideHoles) {
  // A plate of 8 squares around a square hole; an island, a small square of its own, is made a
  // ring of the plate's opening (an inner loop that nothing else connects to the plate).
  std::vector<brVector> pts;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) pts.push_back(brVector(i, j, 0));
  std::vector<int> idx;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      if (i != 1 || j != 1) idx.insert(idx.end(), {i * 4 + j, (i + 1) * 4 + j, (i + 1) * 4 + j + 1, i * 4 + j + 1, -1});
  struct Case {
    char const *name;
    bool island;
    double tol;
    int faced;
  };
  for (Case c : {Case{"plate with a hole", false, 0.5, 8}, Case{"small island", true, 0.5, 8},
                 Case{"island above the tolerance", true, 0.1, 9}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brSfSet *set = Set(Mesh(pts, idx));
    brShell *s = set->SsShl();
    if (c.island) {
      brSfSet *is = Set(Mesh({{1.4, 1.4, 0}, {1.6, 1.4, 0}, {1.6, 1.6, 0}, {1.4, 1.6, 0}}, {0, 1, 2, 3, -1}));
      brFace *bare = s->TopFc(), *ib = is->SsShl()->TopFc();
      while (bare->FcSf()) bare = bare->NextFc();
      while (ib->FcSf()) ib = ib->NextFc();
      eu->KFMRH(bare, ib->TopLp());
      ASSERT_EQ(Count().shells, 1);
    }
    brArray<brSfSet *> r;
    ss->Simplify(r, set, 2, c.tol);
    ASSERT_EQ(r.Size(), 1);
    EXPECT_EQ(r[0], set);
    EXPECT_EQ(Count().shells, 1);
    EXPECT_EQ(Count().faced, c.faced);
    EXPECT_EQ(s->Check(), 0);
  }
}

TEST_F(SimpTest, NarrowFilletOfAGregorySetCollapses) {
  // Two faces meeting at a right angle through a thin fillet triangle whose short side is a
  // quarter arc of radius r, tangent to both faces; its bend stands out against the flat faces.
  double r = 0.01;
  std::vector<brVector> pts = {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {r, 0, r}, {r, 0, 1}, {r, 1, 1}};
  struct Case {
    int type;
    int faced;
  };
  for (Case c : {Case{2, 2}, Case{1, 3}}) {
    SCOPED_TRACE(c.type);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brSfSet *set = Set(Mesh(pts, {0, 1, 2, 3, -1, 1, 4, 2, -1, 4, 5, 6, 2, -1}), 1);
    brShell *s = set->SsShl();
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
      if ((b - a).Length() > 0.1) continue;
      brVector lo = a.Z() < b.Z() ? a : b, hi = a.Z() < b.Z() ? b : a;
      brCurve arc;
      arc.SetCorner(a, brVector(hi.X(), a.Y(), lo.Z()), b, 1.0, m->MdlTol());
      eu->ChgCvData(e, &arc);
    }
    if (c.type == 2) eu->ChgSetType(s, -1, 2, 0, 0);
    ASSERT_EQ(Count().faced, 3);
    brArray<brSfSet *> r5;
    ss->Simplify(r5, set, 5, 0.05);
    ASSERT_EQ(r5.Size(), 1);
    ASSERT_NE(r5[0], nullptr);
    EXPECT_EQ(Count().faced, c.faced);
    // The fillet's long sides are sewn: its arc's two ends become one vertex.
    EXPECT_EQ(Count().verts, c.faced == 2 ? 6 : 7);
    EXPECT_EQ(r5[0]->SsShl()->Check(), 0);
  }
}

}  // namespace

namespace {

// A curve-sequence set that builds nothing: the box that would replace the shell cannot be made.
class RefusingCsOp : public brCsOp {};

TEST_F(SimpTest, ShellStaysWhenItsBoxCannotBeBuilt) {
  brSfSet *set = Set(TriBox(brVector(0, 0, 0), brVector(2, 1, 3), 1e-3), 0);
  Counts before = Count();
  RefusingCsOp refusing;
  brCsOp *kept = w->CsOpCell.InUse;
  w->CsOpCell.InUse = &refusing;
  brArray<brSfSet *> r;
  EXPECT_THROW(ss->Simplify(r, set, 4, 0.01), brError);
  w->CsOpCell.InUse = kept;
  Counts n = Count();
  EXPECT_EQ(n.shells, before.shells);
  EXPECT_EQ(n.faces, before.faces);
  EXPECT_EQ(n.verts, before.verts);
  ASSERT_NE(m->TopShl(), nullptr);
  EXPECT_EQ(m->TopShl()->Check(), 0);
}

}  // namespace
