// Cross-boundary tangents of control-mesh and Gregory-patch loops, on small shells built with
// the model fixture; expected tangents are worked out by hand in the comments.
#include <cmath>

#include "../brLpCross.h"
#include "model_fixture.h"
#include "model_test_env.h"

namespace {

// The outer loop whose first half-edge runs from p to q.
brLoop *LoopFrom(brShell *s, brVector const &p, brVector const &q) {
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brHalf *h = f->OutLp()->LpHf();
    if (h->HfVx()->VxPt()->PosPrm().IsSame(p, 1e-12) && h->NextHf()->HfVx()->VxPt()->PosPrm().IsSame(q, 1e-12))
      return f->OutLp();
  }
  return nullptr;
}

void ExpectCtl(brCurve const &c, brVector const *e, double tol, char const *what) {
  ASSERT_TRUE(c.CvData()) << what;
  EXPECT_EQ(c.CvType(), 2) << what;
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(testing::Message() << what << " control vector " << i);
    EXPECT_VEC_NEAR(c.CvData()->CtlPnt(i), e[i].X(), e[i].Y(), e[i].Z(), tol);
  }
}

void ExpectNoMarks(brBound const &b) {
  for (int k = 0; k < b.Size(0); k++) EXPECT_EQ(b.Cross(k).TstWork(1u), 0u) << k;
}

}  // namespace

class LpCrossTest : public ModelTest {
protected:
  // Two flat quadrilaterals sharing the edge V-W; the far boundary of B bends at V and W:
  //   e(0,1) --- W(1,1) --------- d(2,1.5)
  //     |   A      |      B       |
  //   a(0,0) --- V(1,0) --------- c(2,0.5)
  brShell *Sheet(int type, bool autoSurfaces) {
    std::vector<brVector> p = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0),
                               brVector(2, 0.5, 0), brVector(2, 1.5, 0)};
    brShell *s = ModelFixture::Build(model, p, {{{0, 1, 2, 3}}, {{1, 4, 5, 2}}},
                                     ModelFixture::Options{true, !autoSurfaces, false});
    if (autoSurfaces)
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) brGmBuild::AutoSurface(f);
    brGmBuild::NewSfSet(s, type);
    return s;
  }
};

TEST_F(LpCrossTest, ControlMeshFacesShareTheTangentsOfAFlatCommonSide) {
  brLoop *a = LoopFrom(Sheet(1, true), brVector(0, 0, 0), brVector(1, 0, 0));
  ASSERT_TRUE(a);
  brBound b = a->GetBound(1, 0);
  ASSERT_EQ(b.Size(0), 4);
  // Side 1 (V to W) pairs with B: both corners are flat and turn alike. The tangents of A
  // there are (-1,0,0) at both ends, B's (1,0.5,0): l = f = g = (-1,-0.25,0), made unit as q.
  // The scale factors of the two quadrilaterals, 1.0927892 and 1.0734848, average 1.083137,
  // so the inner control vectors are q (1 + 2 x 1.083137) / 3.
  brVector q = brVector(-1, -0.25, 0) / std::sqrt(1.0625);
  double inner = (1.0 + 2.0 * 1.0831370) / 3.0;
  brVector e[4] = {q, inner * q, inner * q, q};
  ExpectCtl(b.Cross(1), e, 2e-6, "shared side");
  // The border sides have no face across: they stay empty.
  for (int k : {0, 2, 3}) EXPECT_FALSE(b.Cross(k).CvData()) << k;
  ExpectNoMarks(b);
  // Without the rounding switch, or for a polygon set, nothing is built.
  EXPECT_FALSE(a->GetBound(0, 0).Cross(1).CvData());
}

TEST_F(LpCrossTest, EachFaceAloneWhenTheSurfacesAreNotAutomatic) {
  // The corner test fails, so side 1 is a run of its own: unit end directions (-1,0,0), middle
  // unit(m) scaled by the square's factor, which is 1.
  brLoop *a = LoopFrom(Sheet(1, false), brVector(0, 0, 0), brVector(1, 0, 0));
  brBound b = a->GetBound(1, 0);
  brVector x(-1, 0, 0), e[4] = {x, x, x, x};
  ExpectCtl(b.Cross(1), e, 1e-12, "side alone");
  EXPECT_FALSE(b.Cross(0).CvData());
}

TEST_F(LpCrossTest, GregoryFacesAverageTheUnitDirections) {
  brLoop *a = LoopFrom(Sheet(2, true), brVector(0, 0, 0), brVector(1, 0, 0));
  brBound b = a->GetBound(1, 0);
  // Every side on its own, never paired: side 0 runs up from a between two sides pointing
  // along y, side 3 down to a between sides along x.
  brVector y(0, 1, 0), x(1, 0, 0), mx(-1, 0, 0);
  brVector e0[4] = {y, y, y, y}, e1[4] = {mx, mx, mx, mx}, e3[4] = {x, x, x, x};
  ExpectCtl(b.Cross(0), e0, 1e-12, "side 0");
  ExpectCtl(b.Cross(1), e1, 1e-12, "side 1");
  ExpectCtl(b.Cross(3), e3, 1e-12, "side 3");
  ExpectNoMarks(b);
}

TEST_F(LpCrossTest, ATriangleSideIsScaledByItsSharpOppositeCorner) {
  // Face (0,0,0) -> (0,1,0) -> (1,0,0) of a tetrahedron, side 0: B0 = (1,0,0),
  // B3 = (1,-1,0)/sqrt 2, unit(m) = (2,-1,0)/sqrt 5. TanScale: p1 = sqrt 2 / 3, p2 = 1/3,
  // F1 = F2 = 1, R = (1,-0.5,0) along v, F3 = sqrt 5 / 6, so r = 2 sqrt 5 / (1 + sqrt 2) - 1.
  brShell *s = ModelFixture::Tetrahedron(model, ModelFixture::Options{true, true, false});
  brGmBuild::NewSfSet(s, 1);
  brLoop *l = LoopFrom(s, brVector(0, 0, 0), brVector(0, 1, 0));
  ASSERT_TRUE(l);
  brBound b = l->GetBound(1, 0);
  double r = 2.0 * std::sqrt(5.0) / (1.0 + std::sqrt(2.0)) - 1.0;
  brVector B0(1, 0, 0), B3 = brVector(1, -1, 0) / std::sqrt(2.0), Bm = r * brVector(2, -1, 0) / std::sqrt(5.0);
  brVector e[4] = {B0, (B0 + 2.0 * Bm) / 3.0, (B3 + 2.0 * Bm) / 3.0, B3};
  ExpectCtl(b.Cross(0), e, 1e-12, "triangle side");
  for (int k = 0; k < 3; k++) EXPECT_TRUE(b.Cross(k).CvData()) << k;
}

TEST_F(LpCrossTest, ARunOfStraightSidesSharesOneCurveSplitAtItsJoint) {
  // Sides 0 and 1 continue each other; the run starts after a side along -y and ends before
  // one along (1,1,0): one Bezier from (0,1,0) to (1,1,0)/sqrt 2, split at the joint 0.5,
  // where it passes the middle vector.
  std::vector<brVector> p = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 1, 0),
                             brVector(0, 1, 0)};
  brShell *s = ModelFixture::Build(model, p, {{{0, 1, 2, 3, 4}}}, ModelFixture::Options{true, true, false});
  brGmBuild::NewSfSet(s, 2);
  brBound b = s->TopFc()->OutLp()->GetBound(1, 0);
  ASSERT_EQ(b.Size(0), 5);
  brVector B0(0, 1, 0), B3 = brVector(1, 1, 0) / std::sqrt(2.0), Bm = 0.5 * (B0 + B3);
  ASSERT_TRUE(b.Cross(0).CvData() && b.Cross(1).CvData());
  EXPECT_VEC_NEAR(b.Cross(0).StrPnt(), B0.X(), B0.Y(), B0.Z(), 1e-12);
  EXPECT_VEC_NEAR(b.Cross(0).EndPnt(), Bm.X(), Bm.Y(), Bm.Z(), 1e-12);
  EXPECT_VEC_NEAR(b.Cross(1).StrPnt(), Bm.X(), Bm.Y(), Bm.Z(), 1e-12);
  EXPECT_VEC_NEAR(b.Cross(1).EndPnt(), B3.X(), B3.Y(), B3.Z(), 1e-12);
  ExpectNoMarks(b);
  brLpCross x(s->TopFc()->OutLp());
  int idx = -1;
  brEdSeq run = x.SmoothRun(s->TopFc()->OutLp()->LpHf()->NextHf(), idx);
  EXPECT_EQ(run.Size(), 2);
  EXPECT_EQ(idx, 1);
  brArray<brVector> tans;
  brArray<double> prm;
  x.ChainTan(run, B0, B3, &prm, &tans, nullptr);
  ASSERT_EQ(tans.Size(), 3);
  EXPECT_NEAR(prm[1], 0.5, 1e-12);
  EXPECT_VEC_NEAR(tans[1], Bm.X(), Bm.Y(), Bm.Z(), 1e-12);
  // A run of one side hands back exactly the vectors given.
  brEdSeq one(1);
  one[0] = s->TopFc()->OutLp()->LpHf()->PrevHf();
  x.ChainTan(one, B0, B3, nullptr, &tans, nullptr);
  EXPECT_EQ(tans[0].X(), B0.X());
  EXPECT_EQ(tans[1].Y(), B3.Y());
}

TEST_F(LpCrossTest, ALoopSmoothAllRoundGetsNoCrossCurves) {
  // Two triangles over one circle: three arcs of a third of a turn meet tangentially at every
  // corner, so each loop is one closed run.
  double const third = 2.0943951023931957, k = 4.0 / 3.0 * std::tan(third / 4.0);
  std::vector<brVector> p;
  for (int i = 0; i < 3; i++) p.push_back(brVector(std::cos(1.5707963267948966 + i * third), std::sin(1.5707963267948966 + i * third), 0));
  brShell *s = ModelFixture::Build(model, p, {{{0, 1, 2}}, {{0, 2, 1}}}, ModelFixture::Options());
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->LfHf()->NextHf()->HfVx()->VxPt()->PosPrm();
    double sweep = (a % b).Z() > 0.0 ? 1.0 : -1.0;  // counter-clockwise or clockwise
    brVector ta(-a.Y() * sweep, a.X() * sweep, 0), tb(-b.Y() * sweep, b.X() * sweep, 0);
    brVector ctl[4] = {a, a + k * ta, b - k * tb, b};
    brCurve *c = new brCurve;
    c->SetBez3(ctl, 0.0);
    brGmBuild::AttachCurve(e, c);
  }
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) brGmBuild::AutoSurface(f);
  brGmBuild::NewSfSet(s, 2);
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brBound b = f->OutLp()->GetBound(1, 0);
    ASSERT_EQ(b.Size(0), 3);
    for (int i = 0; i < 3; i++) EXPECT_FALSE(b.Cross(i).CvData()) << i;
  }
}

TEST_F(LpCrossTest, TanScaleLimits) {
  brLpCross x(nullptr);
  brCurve A, B, C, D, none;
  A.SetLine(brVector(1, 0, 0), brVector(0, 0, 0), 0.0);
  B.SetLine(brVector(0, 0, 0), brVector(0, 1, 0), 0.0);
  C.SetLine(brVector(0, 1, 0), brVector(1, 1, 0), 0.0);
  brVector u(1, 0, 0);
  EXPECT_EQ(x.TanScale(A, B, C, none, brVector(), u, u), 1.0);
  // The opposite side through the side's middle: R vanishes, the factor is 0.
  D.SetLine(brVector(0, 1, 0), brVector(0, 0, 0), 0.0);
  EXPECT_EQ(x.TanScale(A, B, C, D, u, u, u), 0.0);
  // Legs pointing away from the direction: p1 + p2 below the tolerance gives 1.
  EXPECT_EQ(x.TanScale(A, B, C, none, -u, u, -u), 1.0);
  // Far opposite vertex reached by a leg that arrives slowly: capped at 3.
  brCurve far;
  brVector slow[4] = {brVector(100, 0, 0), brVector(50, 0, 0), brVector(0.01, 0, 0), brVector(0, 0, 0)};
  far.SetBez3(slow, 0.0);
  EXPECT_EQ(x.TanScale(far, B, C, none, u, u, u), 3.0);
  // The opposite vertex straight behind the middle tangent: capped at 3, but legs pointing away
  // still give 1.
  brCurve across;
  across.SetLine(brVector(0, -1, 0), brVector(0, 1, 0), 0.0);
  EXPECT_EQ(x.TanScale(A, across, C, none, u, -u, u), 3.0);
  EXPECT_EQ(x.TanScale(A, across, C, none, -u, -u, -u), 1.0);
}
