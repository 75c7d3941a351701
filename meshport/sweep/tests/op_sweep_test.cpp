// Surface sets made from curve sequences by extrusion, revolution and sweeps: the elements they
// build, the checks that refuse a profile before it changes, and undo and redo of each.
#include <cmath>

#include "brAdvOp0.h"
#include "brHstOp0.h"
#include "op_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class SweepTest : public OpTest {
protected:
  brCvSeq *Seq(std::vector<brVector> const &pts, std::vector<int> const &idx, int type = 0) {
    brArray<brCvSeq *> r = cs->GenCvSeqIdx(Lines(pts, idx), 0.0, type, nullptr, nullptr);
    EXPECT_EQ(r.Size(), 1);
    return r.Size() ? r[0] : nullptr;
  }
  brCvSeq *Square(double z = 0, int type = 0) {
    return Seq({{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}, {0, 1, 2, 3, 0, -1}, type);
  }
  // The z of the vertex at (x, y), or NaN.
  double ZAt(double x, double y, double above) const {
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
        brVector p = v->VxPt()->PosPrm();
        if (std::fabs(p.X() - x) < 1e-9 && std::fabs(p.Y() - y) < 1e-9 && p.Z() > above) return p.Z();
      }
    return std::nan("");
  }
  // The face of a unit square made a polygon set, or null.
  brFace *SquareFace() {
    brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, -1}),
                                           0.0, 0, nullptr, nullptr);
    EXPECT_EQ(r.Size(), 1);
    brFace *f = nullptr;
    for (brFace *x = m->TopShl()->TopFc(); x; x = x->NextFc())
      if (x->FcSf()) f = x;
    return f;
  }
  void ExpectValid() {
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
  }
  // Runs op inside a closed history step, then checks that undo gives the model before and
  // redo the model after.
  template <class F> void UndoRedo(F op) {
    brHstOp *hop = w->HstOpCell.InUse;
    if (!m->LcHst()) bas->NewLcHst(m);
    std::string before = Signature();
    hop->OpenHst(m, 0, 1);
    op();
    brArray<char> block;
    hop->CloseHst(m, &block);
    std::string after = Signature();
    EXPECT_NE(after, before);
    hop->UndoHst(m);
    EXPECT_EQ(Signature(), before);
    hop->RedoHst(m);
    EXPECT_EQ(Signature(), after);
  }
};

TEST_F(SweepTest, ExtrusionBuildsRailsTopsAndSideFaces) {
  struct Case {
    char const *name;
    std::vector<brVector> pts;
    std::vector<int> idx;
    int caps;
    int verts, edges, faces, faced;
    bool capped;
  };
  std::vector<Case> cases = {
      // One face: no caps even when asked.
      {"open polyline", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {0, 1, 2, -1}, 1, 6, 7, 3, 2, false},
      {"closed square without caps", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 0, -1}, 0, 8, 12, 6, 4, false},
      {"closed square with caps", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 0, -1}, 1, 8, 12, 6, 6, true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brCvSeq *seq = Seq(c.pts, c.idx);
    brSurface *top = reinterpret_cast<brSurface *>(1), *bottom = top;
    brSfSet *set = ss->SfSetByVec(seq, brVector(0, 0, 1), c.caps, &top, &bottom);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->SsType(), 0);
    Counts n = Count();
    EXPECT_EQ(n.verts, c.verts);
    EXPECT_EQ(n.edges, c.edges);
    EXPECT_EQ(n.faces, c.faces);
    EXPECT_EQ(n.faced, c.faced);
    EXPECT_EQ(top != nullptr, c.capped);
    EXPECT_EQ(bottom != nullptr, c.capped);
    if (c.capped) {
      // The top cap is the face on the side the vector points to.
      brVector ctr;
      top->SfFc()->OutLp()->CenPnt(ctr);
      EXPECT_NEAR(ctr.Z(), 1.0, 1e-9);
      bottom->SfFc()->OutLp()->CenPnt(ctr);
      EXPECT_NEAR(ctr.Z(), 0.0, 1e-9);
    }
    EXPECT_NEAR(ZAt(c.pts[1].X(), c.pts[1].Y(), 0.5), 1.0, 1e-9);
    ExpectValid();
  }
}

TEST_F(SweepTest, OpenPolylineRevolvedInFourStepsClosesIntoATube) {
  brCvSeq *seq = Seq({{1, 0, 0}, {1, 0, 1}}, {0, 1, -1});
  brSfSet *set = ss->SfSetByAngle(seq, brVector(0, 0, 0), brVector(0, 0, 1), 2 * kPi - 1e-12, 4, 0, 0,
                                  nullptr, nullptr);
  ASSERT_NE(set, nullptr);
  Counts n = Count();
  EXPECT_EQ(n.shells, 1);
  EXPECT_EQ(n.verts, 8);
  EXPECT_EQ(n.edges, 12);
  EXPECT_EQ(n.faced, 4);
  EXPECT_EQ(n.faces - n.faced, 2) << "two openings, the rings at both ends";
  ExpectValid();
  // With caps the openings are filled.
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  seq = Seq({{1, 0, 0}, {1, 0, 1}}, {0, 1, -1});
  ss->SfSetByAngle(seq, brVector(0, 0, 0), brVector(0, 0, 1), 2 * kPi, 4, 1, 0, nullptr, nullptr);
  EXPECT_EQ(Count().faced, 6);
  ExpectValid();
  // A Bezier profile becomes a control-mesh set with quarter-circle rails.
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  seq = Seq({{1, 0, 0}, {1, 0, 1}}, {0, 1, -1}, 1);
  set = ss->SfSetByAngle(seq, brVector(0, 0, 0), brVector(0, 0, 1), 2 * kPi - 1e-12, 4, 0, 0, nullptr, nullptr);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->SsType(), 1);
  n = Count();
  EXPECT_EQ(n.verts, 8);
  EXPECT_EQ(n.edges, 12);
  int arcs = 0;
  for (brEdge *e = m->TopShl()->TopEd(); e; e = e->NextEd())
    if (e->EdCv() && e->EdCv()->CvData() && !e->EdCv()->TstAuto()) {
      brVector mid;
      e->EdCv()->Eval(0.5, &mid, nullptr, nullptr);
      EXPECT_NEAR(std::hypot(mid.X(), mid.Y()), 1.0, 1e-3);
      arcs++;
    }
  EXPECT_EQ(arcs, 8);
  ExpectValid();
}

TEST_F(SweepTest, ProfileTouchingTheAxisGetsNoRailThere) {
  // Half a turn of an L profile whose first vertex lies on the axis: triangles meet the axis.
  brCvSeq *seq = Seq({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {0, 1, 2, -1});
  ss->SfSetByAngle(seq, brVector(0, 0, 0), brVector(0, 0, 1), kPi, 2, 0, 0, nullptr, nullptr);
  Counts n = Count();
  EXPECT_EQ(n.verts, 3 + 2 * 2);
  EXPECT_EQ(n.edges, 2 + 2 * 2 + 2 * 2);
  EXPECT_EQ(n.faced, 4);
  int triangles = 0;
  for (brFace *f = m->TopShl()->TopFc(); f; f = f->NextFc()) {
    int k = 0;
    brHalf *h = f->OutLp()->LpHf();
    do {
      ++k;
      h = h->NextHf();
    } while (h != f->OutLp()->LpHf());
    if (f->FcSf() && k == 3) ++triangles;
  }
  EXPECT_EQ(triangles, 2);
  ExpectValid();
}

TEST_F(SweepTest, ClosedSquareRevolvedFullTurnJoinsItsTwoFaces) {
  // A square beside the axis turns into a ring torus of 4 x 4 faces, with no openings left.
  brCvSeq *seq = Seq({{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}}, {0, 1, 2, 3, 0, -1});
  ss->SfSetByAngle(seq, brVector(0, 0, 0), brVector(0, 0, 1), 2 * kPi, 4, 0, 0, nullptr, nullptr);
  Counts n = Count();
  EXPECT_EQ(n.verts, 16);
  EXPECT_EQ(n.edges, 32);
  EXPECT_EQ(n.faced, 16);
  EXPECT_EQ(n.boundary, 0);
  ExpectValid();
}

TEST_F(SweepTest, ClosedSquareSweptOntoASlantedPlane) {
  brCvSeq *seq = Square();
  brSurface *top = nullptr, *bottom = nullptr;
  ss->SweepSSVec(seq, brVector(0, 0, 1), brVector(0, 0, 5), brVector(1, 0, 1), 1, &top, &bottom);
  // The top vertices lie on the plane x + z = 5.
  EXPECT_NEAR(ZAt(0, 0, 0.5), 5.0, 1e-9);
  EXPECT_NEAR(ZAt(1, 0, 0.5), 4.0, 1e-9);
  EXPECT_NEAR(ZAt(1, 1, 0.5), 4.0, 1e-9);
  EXPECT_NEAR(ZAt(0, 1, 0.5), 5.0, 1e-9);
  EXPECT_NE(top, nullptr);
  EXPECT_NE(bottom, nullptr);
  EXPECT_EQ(Count().faced, 6);
  ExpectValid();
}

TEST_F(SweepTest, RefusedProfilesStayCurveSequences) {
  struct Case {
    char const *name;
    std::function<void(brCvSeq *)> call;
    std::vector<brVector> pts;
    std::vector<int> idx;
    int type;
    char const *error;
  };
  std::vector<brVector> sq = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<int> ring = {0, 1, 2, 3, 0, -1};
  std::vector<brVector> tee = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
  std::vector<int> teeIdx = {0, 1, 2, -1, 1, 3, -1};
  auto name = [](auto f) {
    try {
      f();
    } catch (brErrInvVector const &) {
      return "InvVector";
    } catch (brErrInvAngle const &) {
      return "InvAngle";
    } catch (brErrInvLoop const &) {
      return "InvLoop";
    } catch (brErrInvCvSeq const &) {
      return "InvCvSeq";
    } catch (brErrNoIntpl const &) {
      return "NoIntpl";
    } catch (brError const &) {
      return "other";
    }
    return "nothing";
  };
  std::vector<Case> cases = {
      {"direction in the plane", [&](brCvSeq *c) { ss->SweepSSVec(c, brVector(1, 0, 0), brVector(0, 0, 5), brVector(0, 0, 1), 1, nullptr, nullptr); }, sq, ring, 0, "InvVector"},
      {"zero vector", [&](brCvSeq *c) { ss->SfSetByVec(c, brVector(0, 0, 0), 0, nullptr, nullptr); }, sq, ring, 0, "InvVector"},
      {"branching wire", [&](brCvSeq *c) { ss->SfSetByVec(c, brVector(0, 0, 1), 0, nullptr, nullptr); }, tee, teeIdx, 0, "InvLoop"},
      {"zero angle", [&](brCvSeq *c) { ss->SfSetByAngle(c, brVector(), brVector(0, 1, 0), 0.0, 4, 0, 0, nullptr, nullptr); }, sq, ring, 0, "InvAngle"},
      {"beyond a full turn", [&](brCvSeq *c) { ss->SfSetByAngle(c, brVector(), brVector(0, 1, 0), 7.0, 4, 0, 0, nullptr, nullptr); }, sq, ring, 0, "InvAngle"},
      {"arc rails beyond a quarter turn", [&](brCvSeq *c) { ss->SfSetByAngle(c, brVector(5, 0, 0), brVector(0, 1, 0), 2 * kPi, 3, 0, 0, nullptr, nullptr); }, sq, ring, 1, "InvAngle"},
      {"non-planar polyline cap", [&](brCvSeq *c) { ss->SfSetByVec(c, brVector(0, 0, 1), 1, nullptr, nullptr); }, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}, ring, 0, "NoIntpl"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brCvSeq *seq = Seq(c.pts, c.idx, c.type);
    std::string before = Signature();
    EXPECT_STREQ(name([&] { c.call(seq); }), c.error);
    EXPECT_EQ(Signature(), before);
    EXPECT_NE(m->TopShl()->ShlCs(), nullptr);
  }
  // With chords the rails are straight and three steps of a full turn are fine.
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  brCvSeq *seq = Seq(sq, ring, 1);
  EXPECT_NO_THROW(ss->SfSetByAngle(seq, brVector(5, 0, 0), brVector(0, 1, 0), 2 * kPi, 3, 0, 1, nullptr, nullptr));
  ExpectValid();
}

TEST_F(SweepTest, LShapedPathMitresTheJoint) {
  // A square profile around the origin in the plane x = 0, swept along x then along y.
  brCvSeq *prof = Seq({{0, -0.5, -0.5}, {0, 0.5, -0.5}, {0, 0.5, 0.5}, {0, -0.5, 0.5}}, {0, 1, 2, 3, 0, -1});
  brCvSeq *path = Seq({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {0, 1, 2, -1});
  brPoint start = P(0, 0, 0);
  brSurface *top = nullptr, *bottom = nullptr;
  ss->SweepSS(prof, path, &start, 1, &top, &bottom);
  brShell *s = m->TopShl();
  while (s && !s->ShlSs()) s = s->NextShl();
  ASSERT_NE(s, nullptr);
  int verts = 0;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) verts++;
  EXPECT_EQ(verts, 12);
  // At the joint the corner (0.5 outward, y = -0.5) lands on the mitre plane x - y = 4.
  bool mitred = false, ended = false;
  for (brShell *x = m->TopShl(); x; x = x->NextShl())
    for (brVertex *v = x->TopVx(); v; v = v->NextVx()) {
      brVector p = v->VxPt()->PosPrm();
      if (std::fabs(p.X() - 4.5) < 1e-9 && std::fabs(p.Y() + 0.5) < 1e-9) mitred = true;
      if (std::fabs(p.Y() - 4) < 1e-9) ended = true;
    }
  EXPECT_TRUE(mitred);
  EXPECT_TRUE(ended);
  EXPECT_NE(top, nullptr);
  ExpectValid();
}

TEST_F(SweepTest, ClosedSquarePathJoinsTheLastProfileToTheFirst) {
  brCvSeq *prof = Seq({{0, -2.5, -0.5}, {0, -1.5, -0.5}, {0, -1.5, 0.5}, {0, -2.5, 0.5}}, {0, 1, 2, 3, 0, -1});
  brCvSeq *path = Seq({{0, -2, 0}, {4, -2, 0}, {4, 2, 0}, {-4, 2, 0}, {-4, -2, 0}}, {0, 1, 2, 3, 4, 0, -1});
  brPoint start = P(0, -2, 0);
  ss->SweepSS(prof, path, &start, 0, nullptr, nullptr);
  brShell *swept = nullptr;
  for (brShell *x = m->TopShl(); x; x = x->NextShl())
    if (x->ShlSs()) swept = x;
  ASSERT_NE(swept, nullptr);
  int verts = 0, faced = 0, bare = 0;
  for (brVertex *v = swept->TopVx(); v; v = v->NextVx()) verts++;
  for (brFace *f = swept->TopFc(); f; f = f->NextFc()) (f->FcSf() ? faced : bare)++;
  // Five path half-edges from the start: corners at 4 mitres plus the moved first profile.
  EXPECT_EQ(verts, 4 * 5);
  EXPECT_EQ(faced, 4 * 5);
  EXPECT_EQ(bare, 0);
  EXPECT_EQ(swept->Check(), 0);
}

TEST_F(SweepTest, FaceExtrudedAndRevolved) {
  brFace *f = SquareFace();
  ASSERT_NE(f, nullptr);
  brSurface *s = ss->SfSetByVecSf(f->FcSf(), brVector(0, 0, 1));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->SfFc(), f);
  brVector c;
  f->OutLp()->CenPnt(c);
  EXPECT_NEAR(c.Z(), 1.0, 1e-9);
  EXPECT_EQ(Count().faced, 5);
  s = ss->SfSetByAngleSf(f->FcSf(), brVector(0, 0, 3), brVector(0, 1, 0), kPi / 2, 2, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Count().faced, 5 + 8);
  ExpectValid();
}

// A face extruded by no length gets its side faces all the same, each with its two rails of no
// length; the shell stays valid.
TEST_F(SweepTest, FaceExtrudedByNothingKeepsAValidShell) {
  brFace *f = SquareFace();
  ASSERT_NE(f, nullptr);
  brSurface *s = ss->SfSetByVecSf(f->FcSf(), brVector(0, 0, 0));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->SfFc(), f);
  EXPECT_EQ(Count().faced, 5);
  ExpectValid();
}

TEST_F(SweepTest, ProjectedCurvesReadFourControlPoints) {
  brVector pts[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  brVector out[4];
  brCurve bez;
  bez.SetBez3(pts, 0.0);
  ASSERT_TRUE(brAdvOp0::CubicPoints(bez, out));
  for (int i = 0; i < 4; i++) EXPECT_NEAR((out[i] - pts[i]).Length(), 0.0, 1e-12);
  // A curve carrying the direction flag gives its points from the far end.
  ASSERT_TRUE(brAdvOp0::CubicPoints(bez.Reversed(), out));
  for (int i = 0; i < 4; i++) EXPECT_NEAR((out[i] - pts[3 - i]).Length(), 0.0, 1e-12);
  // A line gives its cubic form; an empty curve has none.
  brCurve line;
  line.SetLine(brVector(0, 0, 0), brVector(3, 0, 0), 0.0);
  ASSERT_TRUE(brAdvOp0::CubicPoints(line, out));
  EXPECT_NEAR((out[1] - brVector(1, 0, 0)).Length(), 0.0, 1e-12);
  EXPECT_NEAR((out[2] - brVector(2, 0, 0)).Length(), 0.0, 1e-12);
  EXPECT_FALSE(brAdvOp0::CubicPoints(brCurve(), out));
  // Projection along a direction onto a plane; the plane's own point stays even when the
  // direction lies in the plane.
  brVector q;
  ASSERT_TRUE(brAdvOp0::ProjOnPlane(brVector(1, 0, 0), brVector(0, 0, 1), brVector(0, 0, 5), brVector(1, 0, 1), &q));
  EXPECT_NEAR((q - brVector(1, 0, 4)).Length(), 0.0, 1e-12);
  EXPECT_FALSE(brAdvOp0::ProjOnPlane(brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 5), brVector(0, 0, 1), &q));
  ASSERT_TRUE(brAdvOp0::ProjOnPlane(brVector(0, 0, 5), brVector(0, 1, 0), brVector(0, 0, 5), brVector(0, 0, 1), &q));
  EXPECT_NEAR((q - brVector(0, 0, 5)).Length(), 0.0, 1e-12);
}

TEST_F(SweepTest, EachOperationUndoesAndRedoes) {
  UndoRedo([&] { ss->SfSetByVec(Square(), brVector(0, 0, 1), 1, nullptr, nullptr); });
  UndoRedo([&] {
    ss->SfSetByAngle(Seq({{1, 0, 0}, {1, 0, 1}}, {0, 1, -1}), brVector(), brVector(0, 0, 1), 2 * kPi, 4, 1, 0,
                     nullptr, nullptr);
  });
  UndoRedo([&] { ss->SweepSSVec(Square(10), brVector(0, 0, 1), brVector(0, 0, 15), brVector(1, 0, 1), 1, nullptr, nullptr); });
  UndoRedo([&] {
    brCvSeq *prof = Seq({{0, -0.5, 20}, {0, 0.5, 20}, {0, 0.5, 21}, {0, -0.5, 21}}, {0, 1, 2, 3, 0, -1});
    brCvSeq *path = Seq({{0, 0, 20.5}, {4, 0, 20.5}, {4, 4, 20.5}}, {0, 1, 2, -1});
    brPoint start = P(0, 0, 20.5);
    ss->SweepSS(prof, path, &start, 1, nullptr, nullptr);
  });
  brFace *side = nullptr;
  for (brShell *x = m->TopShl(); x && !side; x = x->NextShl())
    for (brFace *f = x->TopFc(); f && !side; f = f->NextFc())
      if (f->FcSf()) side = f;
  ASSERT_NE(side, nullptr);
  UndoRedo([&] { ss->SfSetByVecSf(side->FcSf(), brVector(0, 0, -0.5)); });
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  brArray<brSfSet *> noisy = ss->GenSfSetIdx(SoupCube(1e-4), 1e-3, 0, nullptr, nullptr);
  ASSERT_EQ(noisy.Size(), 1);
  UndoRedo([&] {
    brArray<brSfSet *> r;
    ss->Simplify(r, noisy[0], 4, 0.01);
  });
}

}  // namespace
