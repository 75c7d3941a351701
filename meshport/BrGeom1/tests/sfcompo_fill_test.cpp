// Filling face boundaries with one surface: the straight-sided patch, the surface of revolution
// between coaxial arcs, the ruled composite between two curved sides, refusals by side and
// corner count, the patch grid over a six-sided region with four tangent breaks, composite
// sides split into cubic sides, and the roads taken where arcs and profiles are no surface of
// revolution.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_test_env.h"
#include "brSfCompo.h"
#include "brSfLib0.h"

namespace {

brCurve Line(brVector const &a, brVector const &b) {
  brCurve c;
  c.SetLine(a, b, 1e-6);
  return c;
}

brCurve Bez(brVector const &a, brVector const &b, brVector const &c, brVector const &d) {
  brVector p[4] = {a, b, c, d};
  brCurve k;
  k.SetBez3(p, 1e-6);
  return k;
}

brBound Bound(std::vector<brCurve> const &sides) {
  brBound b;
  for (brCurve const &c : sides) b.Insert(c, -1);
  return b;
}

brArray<brSurface> Fill(brBound const &b, int *grid = nullptr) {
  brArray<brSurface> res;
  int corners[4], ga = 0, gb = 0;
  brSfLib1::FillBound(res, b, corners, &ga, &gb);
  if (grid) *grid = ga && gb;
  return res;
}

// A six-sided region over [0, 2] x [0, 1], mirror-symmetric about x = 1: the bottom and the
// top sides are each two cubics joined with one tangent, the left and right sides single
// cubics; the four corners are tangent breaks.
std::vector<brCurve> SixSides(bool extraBreak) {
  double z = 0.2;
  brVector b0(0, 0, 0), bm(1, 0, z), b1(2, 0, 0), t1(2, 1, 0), tm(1, 1, z), t0(0, 1, 0);
  // The middle joints' tangents run along x, so the two halves meet smoothly.
  std::vector<brCurve> s = {
      Bez(b0, brVector(0.3, 0, 0.1), brVector(0.7, 0, z), bm),
      Bez(bm, brVector(1.3, 0, z), brVector(1.7, 0, 0.1), b1),
      Bez(b1, brVector(2, 0.3, 0.15), brVector(2, 0.7, 0.15), t1),
      Bez(t1, brVector(1.7, 1, 0.1), brVector(1.3, 1, z), tm),
      Bez(tm, brVector(0.7, 1, z), brVector(0.3, 1, 0.1), t0),
      Bez(t0, brVector(0, 0.7, 0.15), brVector(0, 0.3, 0.15), b0),
  };
  if (extraBreak) s[1] = Bez(bm, brVector(1.3, 0.1, z + 0.3), brVector(1.7, 0, 0.1), b1);
  return s;
}

}  // namespace

// The level-1 surface library current, as the shape import has it.
class SfCompoFillTest : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved = world->SfLibCell.InUse;
    world->SfLibCell.InUse = &lib;
  }
  void TearDown() override {
    world->SfLibCell.InUse = saved;
    ModelTest::TearDown();
  }
  brSfLib1 lib;
  brSfLib *saved = nullptr;
};

TEST_F(SfCompoFillTest, TwoStraightSidesGiveOneBicubicPatch) {
  brCurve curved = Bez(brVector(1, 0, 0), brVector(1.2, 0.3, 0.2), brVector(1.2, 0.7, -0.1), brVector(1, 1, 0));
  brBound b = Bound({Line(brVector(0, 0, 0), brVector(1, 0, 0)), curved, Line(brVector(1, 1, 0), brVector(0, 1, 0)),
                     Line(brVector(0, 1, 0), brVector(0, 0, 0))});
  brArray<brSurface> r = Fill(b);
  ASSERT_EQ(r.Size(), 1);
  EXPECT_EQ(r[0].SfType(), 2);
  brArray<brVector> P = r[0].CtlPnts();
  // The curved cubic side is column 3 exactly; the straight rows are divided in thirds.
  brVector want[4] = {brVector(1, 0, 0), brVector(1.2, 0.3, 0.2), brVector(1.2, 0.7, -0.1), brVector(1, 1, 0)};
  for (int k = 0; k < 4; k++) EXPECT_LT((P[4 * k + 3] - want[k]).Length(), 1e-12) << k;
  EXPECT_LT((P[1] - brVector(1 / 3.0, 0, 0)).Length(), 1e-12);
  EXPECT_LT((P[14] - (P[12] + 2.0 * P[15]) / 3.0).Length(), 1e-12);
}

TEST_F(SfCompoFillTest, TooFewSidesOrCornersGiveNothing) {
  brBound tri = Bound({Line(brVector(0, 0, 0), brVector(1, 0, 0)), Line(brVector(1, 0, 0), brVector(0, 1, 0)),
                       Line(brVector(0, 1, 0), brVector(0, 0, 0))});
  EXPECT_EQ(Fill(tri).Size(), 0);
  // Five tangent breaks among six sides.
  EXPECT_EQ(Fill(Bound(SixSides(true))).Size(), 0);
  // Through the library: no surface is a refusal.
  brSfLib1 l1;
  EXPECT_THROW(l1.PolyFaceArr(tri, 8), brErrNoIntpl);
  EXPECT_THROW(l1.PolyFaceSf(tri, 8, 1, 0, 4, 0.0), brErrNoIntpl);
}

TEST_F(SfCompoFillTest, SixSidesWithFourBreaksFillOneCompositeThroughTheSides) {
  std::vector<brCurve> sides = SixSides(false);
  int grid = 0;
  brArray<brSurface> r = Fill(Bound(sides), &grid);
  ASSERT_EQ(r.Size(), 1);
  EXPECT_TRUE(grid);
  ASSERT_EQ(r[0].SfType(), 3);
  brSfCompo const *c = dynamic_cast<brSfCompo const *>(r[0].SfData());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Check(), 0);
  EXPECT_EQ(c->NumU(), 3);
  EXPECT_EQ(c->NumV(), 2);
  // Every side's points lie on the surface's border within 1e-9.
  for (std::size_t k = 0; k < sides.size(); k++)
    for (double t : {0.0, 0.2, 0.5, 0.8, 1.0}) {
      brVector x, foot;
      sides[k].Eval(t, &x, nullptr, nullptr);
      double u = -1, v = -1, d = 1;
      ASSERT_TRUE(r[0].Project(x, &foot, &u, &v, &d, 1, 0.0)) << k << " " << t;
      EXPECT_LT(d, 1e-9) << k << " " << t;
      double border = std::fmin(std::fmin(std::fabs(u), std::fabs(1 - u)), std::fmin(std::fabs(v), std::fabs(1 - v)));
      EXPECT_LT(border, 1e-6) << k << " " << t;
    }
  // The library's mode 8 meshes the same region.
  brSfLib1 l1;
  brPolygon p = l1.PolyFaceSf(Bound(sides), 8, 1, 0, 4, 0.0);
  EXPECT_GT(p.IdxSize(), 0);
}

// The runs between the corners keep every data flag of the boundary: texture coordinates and
// colours of their start corners, and point normals left zero.
TEST_F(SfCompoFillTest, CornerRunsKeepTheBoundarysDataFlags) {
  std::vector<brCurve> sides = SixSides(false);
  brBound b(6, 7);
  for (int i = 0; i < 6; i++) {
    b.Curve(i) = sides[static_cast<std::size_t>(i)];
    b.PntNorm(i) = brVector(0, 0, 1);
    b.Coord(i) = brVector(i, 0, 0);
    b.Color(i) = brVector(0, i, 0);
  }
  int corners[4] = {-1, -1, -1, -1}, count = 0;
  brSfLib1::FindCorners(b, corners, &count);
  ASSERT_EQ(count, 4);
  brBound S[4];
  brSfLib1::SplitCorners(b, corners, S);
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    ASSERT_EQ(S[k].DataFlag(), 7);
    EXPECT_EQ(S[k].Coord(0).X(), corners[k]);
    EXPECT_EQ(S[k].Color(0).Y(), corners[k]);
    EXPECT_EQ(S[k].PntNorm(0).Z(), 0.0);
  }
}

// The composite through matched pieces takes the pieces' joint derivatives over the parameter
// intervals; it is made without a tolerance of its own, so it holds the model's (1e-6), not
// the pieces' 1e-4.
TEST_F(SfCompoFillTest, PiecesJoinIntoACompositeWithoutTolerance) {
  brBound pieces;
  brVector a[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0)};
  brVector b[4] = {brVector(3, 0, 0), brVector(4, 1, 0), brVector(5, 1, 0), brVector(6, 0, 0)};
  for (brVector const *p : {a, b}) {
    brCurve c;
    c.SetBez3(p, 1e-4);
    pieces.Insert(c, -1);
  }
  brArray<double> prm(3);
  prm[0] = 0.0, prm[1] = 0.25, prm[2] = 1.0;
  brCurve k = brSfLib1::BndToCompo(pieces, prm);
  EXPECT_EQ(k.CvTol(), 1e-6);
  brVector d0, dj;
  k.Eval(0.0, nullptr, &d0, nullptr);
  k.Eval(0.25, nullptr, &dj, nullptr);
  EXPECT_VEC_NEAR(d0, 12, 0, 0, 1e-9);  // (3, 0, 0) over 0.25
  EXPECT_VEC_NEAR(dj, 6, 3, 0, 1e-9);   // ((3, 0, 0) + (3, 3, 0)) over 1
}

TEST_F(SfCompoFillTest, CrossCurvesOfAnyKindAreMadeCubic) {
  // A straight cross curve is read as the cubic through its thirds.
  brCurve line = Line(brVector(0, 1, 0), brVector(0, 1, 3));
  brCurve cubic = brSfLib1::CvToBez3(line);
  ASSERT_EQ(cubic.CvType(), 2);
  brArray<brVector> P = cubic.CtlPnts();
  EXPECT_LT((P[1] - brVector(0, 1, 1)).Length(), 1e-12);
  EXPECT_LT((P[2] - brVector(0, 1, 2)).Length(), 1e-12);
  brCurve same = brSfLib1::CvToBez3(cubic);
  EXPECT_EQ(same.CvData(), cubic.CvData());
}

TEST_F(SfCompoFillTest, SplitBoundLeavesBoundariesWithoutCompositeSides) {
  brBound b = Bound({Line(brVector(0, 0, 0), brVector(1, 0, 0)), Line(brVector(1, 0, 0), brVector(1, 1, 0)),
                     Line(brVector(1, 1, 0), brVector(0, 1, 0)), Line(brVector(0, 1, 0), brVector(0, 0, 0))});
  brBound out = Bound({Line(brVector(), brVector(1, 1, 1))});
  EXPECT_EQ(brSfLib1::SplitBound(b, &out), 0);
  EXPECT_EQ(out.Size(0), 1);
  EXPECT_EQ(brSfLib1::SplitBound(brBound(), &out), 0);
  brArray<brBound> all;
  all.Insert(b, -1);
  EXPECT_EQ(brSfLib1::SplitBounds(all), 0);
}

TEST_F(SfCompoFillTest, MatchSidesMergesCloseJointsAndRefusesDoubleSnaps) {
  // Side A joints at 0, 0.3004, 1 (chord lengths), side B (reversed) at 0, 0.3, 1.
  auto side = [](double at, double len) {
    brBound s;
    s.Insert(Line(brVector(0, 0, 0), brVector(at * len, 0, 0)), -1);
    s.Insert(Line(brVector(at * len, 0, 0), brVector(len, 0, 0)), -1);
    return s;
  };
  brBound A = side(0.3004, 1.0), B = side(0.3, 1.0).Copy();
  B.Reverse();  // B runs against A, its joint 0.7 along its own way
  brBound pa, pb;
  brArray<double> fa, fb, q, qb;
  ASSERT_TRUE(brSfLib1::MatchSides(A, B, &pa, &pb, &fa, &fb, &q, &qb, 0.001));
  ASSERT_EQ(q.Size(), 3);
  EXPECT_NEAR(q[1], 0.3, 1e-12);  // below 0.5 the smaller stays
  EXPECT_EQ(pa.Size(0), 2);
  EXPECT_EQ(pb.Size(0), 2);
  EXPECT_NEAR(qb[1], 0.7, 1e-12);
  // Two joints of one side onto one merged value fail.
  brBound C;
  C.Insert(Line(brVector(0, 0, 0), brVector(0.5, 0, 0)), -1);
  C.Insert(Line(brVector(0.5, 0, 0), brVector(0.5008, 0, 0)), -1);
  C.Insert(Line(brVector(0.5008, 0, 0), brVector(1, 0, 0)), -1);
  brBound D = side(0.5, 1.0).Copy();
  D.Reverse();
  EXPECT_FALSE(brSfLib1::MatchSides(C, D, &pa, &pb, &fa, &fb, &q, &qb, 0.001));
}

// A grid whose parameter list repeats a value has a piece of zero parameter length: the cross
// curves and inner curves would be divided by it. The grid is refused instead of returned as a
// surface of undefined numbers; with sound lists the same pieces fill.
TEST_F(SfCompoFillTest, GridWithAZeroParameterIntervalIsRefused) {
  // 2 x 1 cells over [0, 2] x [0, 1]; corners 0 (0, 0), 1 (2, 0), 2 (2, 1), 3 (0, 1).
  auto piece = [](brVector a, brVector b) { return Bez(a, a + (b - a) / 3.0, a + (b - a) * (2.0 / 3.0), b); };
  auto side = [&](std::vector<brVector> const &at) {
    brBound s;
    for (std::size_t k = 0; k + 1 < at.size(); k++) s.Insert(piece(at[k], at[k + 1]), -1);
    return s;
  };
  brBound A0 = side({brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0)});
  brBound A1 = side({brVector(2, 0, 0), brVector(2, 1, 0)});
  brBound A2 = side({brVector(2, 1, 0), brVector(1, 1, 0), brVector(0, 1, 0)});
  brBound A3 = side({brVector(0, 1, 0), brVector(0, 0, 0)});
  auto list = [](std::vector<double> const &v) {
    brArray<double> a;
    for (double x : v) a.Insert(x, -1);
    return a;
  };
  struct Case {
    char const *name;
    std::vector<double> U, U2, V, V2;
    bool fills;
  };
  std::vector<Case> cases = {
      {"sound lists", {0, 0.5, 1}, {0, 0.5, 1}, {0, 1}, {0, 1}, true},
      {"bottom repeats a value", {0, 0, 1}, {0, 0.5, 1}, {0, 1}, {0, 1}, false},
      {"top repeats a value", {0, 0.5, 1}, {0, 1, 1}, {0, 1}, {0, 1}, false},
      {"right side has no length", {0, 0.5, 1}, {0, 0.5, 1}, {0.5, 0.5}, {0, 1}, false},
      {"left side runs backwards", {0, 0.5, 1}, {0, 0.5, 1}, {0, 1}, {1, 0}, false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.fills) {
      EXPECT_THROW(brSfLib1::FillGrid(A0, A1, A2, A3, list(c.U), list(c.U2), list(c.V), list(c.V2), A0, A1, A2, A3),
                   brErrNoIntpl);
      continue;
    }
    brSurface s = brSfLib1::FillGrid(A0, A1, A2, A3, list(c.U), list(c.U2), list(c.V), list(c.V2), A0, A1, A2, A3);
    brVector mid;
    s.Eval(0.5, 0.5, &mid, nullptr, nullptr, nullptr);
    EXPECT_NEAR(mid.X(), 1.0, 1e-9);
    EXPECT_NEAR(mid.Y(), 0.5, 1e-9);
    EXPECT_NEAR(mid.Z(), 0.0, 1e-9);
  }
  // The cross curves alone: a run of missing ones over a zero span.
  brBound pieces = A0.Copy();
  EXPECT_THROW(brSfLib1::FillCross(pieces, list({0.5, 0.5, 0.5}), A3, A1), brErrNoIntpl);
}

namespace {

brVector At(brSurface const &s, double u, double v, brVector *du = nullptr, brVector *dv = nullptr) {
  brVector p;
  s.Eval(u, v, &p, du, dv, nullptr);
  return p;
}

brVector On(brCurve const &c, double t) {
  brVector p;
  c.Eval(t, &p, nullptr, nullptr);
  return p;
}

// A fill that is not the patch grid.
brArray<brSurface> FillNotGrid(std::vector<brCurve> const &sides) {
  int grid = 0;
  brArray<brSurface> r = Fill(Bound(sides), &grid);
  EXPECT_FALSE(grid);
  return r;
}

// The four sides of a quarter of a torus zone about the z axis: the arc of radius 2 at z = 0,
// the profile (a quarter circle of radius 1 about (1, 0, 0) in the xz plane) turned by 90
// degrees, the arc of radius 1 at z = 1 run backwards, and the profile run downwards. Every
// side is the cubic of a quarter circle, so the arcs are recognised exactly.
std::vector<brCurve> TorusQuarter() {
  double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
  return {
      Bez(brVector(2, 0, 0), brVector(2, 2 * k, 0), brVector(2 * k, 2, 0), brVector(0, 2, 0)),
      Bez(brVector(0, 2, 0), brVector(0, 2, k), brVector(0, 1 + k, 1), brVector(0, 1, 1)),
      Bez(brVector(0, 1, 1), brVector(k, 1, 1), brVector(1, k, 1), brVector(1, 0, 1)),
      Bez(brVector(1, 0, 1), brVector(1 + k, 0, 1), brVector(2, 0, k), brVector(2, 0, 0)),
  };
}

}  // namespace

// Two coaxial arcs of one sweep joined by one profile turned about their axis fill with a
// surface of revolution, whether the boundary starts at an arc or at a profile side (then the
// surface is turned back so that u follows side 0). Its sides are the boundary's sides, and
// every point of it lies on the torus.
TEST_F(SfCompoFillTest, CoaxialArcsFillASurfaceOfRevolution) {
  std::vector<brCurve> t = TorusQuarter();
  struct Case {
    char const *name;
    std::vector<brCurve> sides;
  } cases[] = {{"starting at an arc", t}, {"starting at a profile", {t[1], t[2], t[3], t[0]}}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brArray<brSurface> r = FillNotGrid(c.sides);
    ASSERT_EQ(r.Size(), 1);
    // Cubic sides only: one plain bicubic patch.
    EXPECT_EQ(r[0].SfType(), 2);
    brSurface const &s = r[0];
    for (double w : {0.0, 0.25, 0.5, 0.8, 1.0}) {
      EXPECT_LT((At(s, w, 0) - On(c.sides[0], w)).Length(), 1e-9) << w;
      EXPECT_LT((At(s, 1, w) - On(c.sides[1], w)).Length(), 1e-9) << w;
      EXPECT_LT((At(s, w, 1) - On(c.sides[2], 1 - w)).Length(), 1e-9) << w;
      EXPECT_LT((At(s, 0, w) - On(c.sides[3], 1 - w)).Length(), 1e-9) << w;
    }
    for (double u : {0.2, 0.5, 0.7})
      for (double v : {0.3, 0.5, 0.9}) {
        brVector p = At(s, u, v);
        double rho = std::hypot(p.X(), p.Y());
        EXPECT_NEAR(std::hypot(rho - 1.0, p.Z()), 1.0, 2e-3) << u << " " << v;
      }
  }
  // The patch made from the arcs is the profile's control polygon turned: each row of its net
  // is the arc polygon of row 0 scaled to the row's radius at the row's height.
  brArray<brSurface> r = Fill(Bound(t));
  ASSERT_EQ(r.Size(), 1);
  brArray<brVector> P = r[0].CtlPnts();
  ASSERT_GE(P.Size(), 16);
  double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
  brVector prof[4] = {brVector(2, 0, 0), brVector(2, 0, k), brVector(1 + k, 0, 1), brVector(1, 0, 1)};
  brArray<brVector> arc = t[0].CtlPnts();
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 4; col++) {
      double scale = prof[row].X() / 2.0;
      brVector want(arc[col].X() * scale, arc[col].Y() * scale, prof[row].Z());
      EXPECT_LT((P[4 * row + col] - want).Length(), 1e-9) << row << " " << col;
    }
}

// A region of five sides whose left composite side is two cubics meeting with one tangent,
// its bottom and top single straight lines: the ruled composite between the left and the right
// side. Entered from the right side, the straight sides are sides 1 and 3 of the region and
// the rulings run along v instead of u. The left side's halves meet with tangents 0.3 and 0.6
// long, and its joint lands where the surface is C1 across it; the right side, one cubic cut at
// the matching parameter, is kept as it is.
TEST_F(SfCompoFillTest, TwoStraightOppositeSidesFillARuledComposite) {
  brCurve bottom = Line(brVector(0, 0, 0), brVector(2, 0, 0));
  brCurve right = Bez(brVector(2, 0, 0), brVector(2, 0.3, 0.4), brVector(2, 0.7, 0.4), brVector(2, 1, 0));
  brCurve top = Line(brVector(2, 1, 0), brVector(0, 1, 0));
  brVector J(0, 0.5, 0.3);
  brCurve upperLeft = Bez(brVector(0, 1, 0), brVector(0, 0.9, 0.3), J + brVector(0, 0.2, 0), J);
  brCurve lowerLeft = Bez(J, J - brVector(0, 0.1, 0), brVector(0, 0.1, 0.3), brVector(0, 0, 0));
  // The joint sits at the left side's corner parameter, bottom to top; the points beside it
  // would move by one vector d so that the joint divides them as the parameter does (d is zero
  // here: corner parameters already follow the tangent lengths).
  double h = Bound({lowerLeft.Reversed(), upperLeft.Reversed()}).ChordPrm()[1];
  brVector Lp(0, 0.4, 0.3), Rp(0, 0.7, 0.3), d = J - ((1 - h) * Lp + h * Rp);
  brVector left[7] = {brVector(0, 0, 0), brVector(0, 0.1, 0.3), Lp + d, J, Rp + d, brVector(0, 0.9, 0.3), brVector(0, 1, 0)};
  struct Case {
    char const *name;
    std::vector<brCurve> sides;
    bool rulingsAlongU;  // else along v
  } cases[] = {
      {"straight sides 0 and 2", {bottom, right, top, upperLeft, lowerLeft}, true},
      {"straight sides 1 and 3", {right, top, upperLeft, lowerLeft, bottom}, false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brArray<brSurface> r = FillNotGrid(c.sides);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_EQ(r[0].SfType(), 3);
    brSurface const &s = r[0];
    // t runs along the curved sides from the bottom, w across from the right side (0) to the
    // left one (1).
    auto at = [&](double t, double w, brVector *dt = nullptr) {
      return c.rulingsAlongU ? At(s, 1 - w, t, nullptr, dt) : At(s, t, w, dt, nullptr);
    };
    for (double t : {0.0, 0.1, 0.4, 0.5, 0.7, 1.0}) {
      // Rulings: every point across is the straight blend of the two curved sides.
      brVector a = at(t, 0), b = at(t, 1);
      for (double w : {1 / 3.0, 0.5, 0.9}) EXPECT_LT((at(t, w) - (a * (1 - w) + b * w)).Length(), 1e-12) << t << " " << w;
      EXPECT_LT((a - On(right, t)).Length(), 1e-12) << t;
    }
    EXPECT_LT((at(0, 1) - brVector(0, 0, 0)).Length(), 1e-12);
    EXPECT_LT((at(h, 1) - J).Length(), 1e-12);
    EXPECT_LT((at(1, 1) - brVector(0, 1, 0)).Length(), 1e-12);
    // Both halves of the left side reach the joint with one derivative.
    brVector below, above;
    at(h - 1e-12, 1, &below);
    at(h + 1e-12, 1, &above);
    EXPECT_LT((below - 3.0 * (J - left[2]) / h).Length(), 1e-9);
    EXPECT_LT((above - 3.0 * (left[4] - J) / (1 - h)).Length(), 1e-9);
    EXPECT_LT((below - above).Length(), 1e-9);
    if (c.rulingsAlongU) continue;
    // Unturned, the net shows it: row 0 the right side's halves, row 3 the left side with the
    // points beside its joint moved by the same vector, rows 1 and 2 at the thirds between.
    brSfCompo const *d = dynamic_cast<brSfCompo const *>(s.SfData());
    ASSERT_TRUE(d);
    ASSERT_EQ(d->NumU(), 3);
    ASSERT_EQ(d->CtlGrid.Size(), 4 * 7);
    for (int k = 0; k < 7; k++) {
      brVector r0 = d->CtlGrid[k], r3 = d->CtlGrid[21 + k];
      EXPECT_LT((r3 - left[k]).Length(), 1e-12) << k;
      EXPECT_LT((d->CtlGrid[7 + k] - (2.0 * r0 + r3) / 3.0).Length(), 1e-12) << k;
      EXPECT_LT((d->CtlGrid[14 + k] - (r0 + 2.0 * r3) / 3.0).Length(), 1e-12) << k;
    }
    EXPECT_NEAR(d->UKnots[1], h, 1e-15);
    EXPECT_LT((d->CtlGrid[3] - On(right, h)).Length(), 1e-12);
  }
}

namespace {

// Control points of one cubic piece.
using Ctl = std::array<brVector, 4>;

brVector Turned(brVector const &p, double a) {
  return brVector(p.X() * std::cos(a) - p.Y() * std::sin(a), p.X() * std::sin(a) + p.Y() * std::cos(a), p.Z());
}

Ctl Backwards(Ctl const &c) { return {c[3], c[2], c[1], c[0]}; }

brCurve Cubic(Ctl const &c) { return Bez(c[0], c[1], c[2], c[3]); }

// The cubic of the circle about the z axis through p, from angle a over sweep, its handles
// `stretch` times the circle's.
Ctl ArcPiece(brVector const &p, double a, double sweep, double stretch) {
  double r = std::hypot(p.X(), p.Y()), h = 4.0 / 3.0 * std::tan(sweep / 4.0) * r * stretch;
  brVector s = Turned(p, a), e = Turned(p, a + sweep);
  brVector ts(-std::sin(a), std::cos(a), 0), te(-std::sin(a + sweep), std::cos(a + sweep), 0);
  return {s, s + h * ts, e - h * te, e};
}

// The cubic of a circle in the xz plane, centre (cx, 0, cz), from angle b0 to b1 (from +x towards
// +z).
Ctl Meridian(double cx, double cz, double rho, double b0, double b1) {
  auto at = [&](double b) { return brVector(cx + rho * std::cos(b), 0, cz + rho * std::sin(b)); };
  auto dir = [](double b) { return brVector(-std::sin(b), 0, std::cos(b)); };
  double h = 4.0 / 3.0 * std::tan((b1 - b0) / 4.0) * rho;
  return {at(b0), at(b0) + h * dir(b0), at(b1) - h * dir(b1), at(b1)};
}

Ctl StraightPiece(brVector const &a, brVector const &b) { return {a, (2.0 * a + b) / 3.0, (a + 2.0 * b) / 3.0, b}; }

// A zone of a surface of revolution about the z axis: the profile (pieces in the xz plane, from the
// bottom up) turned from angle 0 through the bottom arc's sweeps. Side 0 is the bottom arc, side 1
// the profile turned, side 2 the top arc run backwards, side 3 the profile run down; each side is
// one boundary side per piece. The other fields spoil it one way at a time.
struct Zone {
  std::vector<Ctl> profile;
  std::vector<double> bottom, top;  // sweeps of the arc pieces
  double stretch = 1.0;             // of the handles of each arc's first piece
  double topTurn = 0.0;             // the top arc starts this far round
  double topTilt = 0.0;             // and is tilted about the x axis through its centre
  brVector topShift = brVector();   // and moved
  brVector bottomBend = brVector(); // added to the bottom arc's second points
  brVector bulge = brVector();      // added to side 1's inner points
  bool wholeBottom = false;         // side 0 one composite curve through its pieces
};

std::vector<brCurve> ZoneSides(Zone const &z) {
  std::vector<Ctl> bottom, top;
  double a = 0.0;
  for (double sw : z.bottom) {
    bottom.push_back(ArcPiece(z.profile.front()[0], a, sw, bottom.empty() ? z.stretch : 1.0));
    bottom.back()[1] += z.bottomBend;
    a += sw;
  }
  double spin = a, b = z.topTurn;
  for (double sw : z.top) {
    Ctl c = ArcPiece(z.profile.back()[3], b, sw, top.empty() ? z.stretch : 1.0);
    for (brVector &p : c)
      p.Rotate(brVector(0, 0, z.profile.back()[3].Z()), brVector(1, 0, 0), z.topTilt), p += z.topShift;
    top.push_back(c);
    b += sw;
  }
  std::vector<Ctl> up, down;
  for (Ctl c : z.profile) {
    for (brVector &p : c)
      p = Turned(p, spin);
    c[1] += z.bulge, c[2] += z.bulge;
    up.push_back(c);
  }
  brVector endGap = top.back()[3] - up.back()[3];
  up.back()[2] += endGap, up.back()[3] += endGap;
  for (std::size_t k = z.profile.size(); k-- > 0;)
    down.push_back(Backwards(z.profile[k]));
  brVector startGap = top.front()[0] - down.front()[0];
  down.front()[0] += startGap, down.front()[1] += startGap;
  std::vector<brCurve> sides;
  if (z.wholeBottom) {
    brBound pieces;
    for (Ctl const &c : bottom)
      pieces.Insert(Cubic(c), -1);
    sides.push_back(brSfLib1::BndToCompo(pieces, pieces.ChordPrm()));
  } else {
    for (Ctl const &c : bottom)
      sides.push_back(Cubic(c));
  }
  for (Ctl const &c : up)
    sides.push_back(Cubic(c));
  for (std::size_t k = top.size(); k-- > 0;)
    sides.push_back(Cubic(Backwards(top[k])));
  for (Ctl const &c : down)
    sides.push_back(Cubic(c));
  return sides;
}

// The sides turned so that side `first` comes first.
std::vector<brCurve> From(std::vector<brCurve> s, std::size_t first) {
  std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(first), s.end());
  return s;
}

double Deg(double d) { return d * M_PI / 180.0; }

// Every side's points lie on the surface's border.
void ExpectSidesOnTheBorder(brSurface const &s, std::vector<brCurve> const &sides, double tol) {
  for (std::size_t k = 0; k < sides.size(); k++)
    for (double t : {0.0, 0.2, 0.5, 0.8, 1.0}) {
      brVector x = On(sides[k], t), foot;
      double u = -1, v = -1, d = 1;
      ASSERT_TRUE(s.Project(x, &foot, &u, &v, &d, 1, 0.0)) << k << " " << t;
      EXPECT_LT(d, tol) << k << " " << t;
      double border = std::fmin(std::fmin(std::fabs(u), std::fabs(1 - u)), std::fmin(std::fabs(v), std::fabs(1 - v)));
      EXPECT_LT(border, 1e-6) << k << " " << t;
    }
}

} // namespace

// Regions of more than four sides whose opposite composite sides are coaxial arcs of several pieces
// fill with one composite surface of revolution: a torus zone entered from an arc and from a
// profile side (then the second, turned attempt), a sphere zone whose every composite side is two
// unequal pieces, and a cylinder whose straight profile is two pieces (one piece each would be the
// ruled road). Every inner point lies on the surface of revolution, the corners sit where u and v
// say, and the boundary is the sides.
TEST_F(SfCompoFillTest, CompositeArcsFillASurfaceOfRevolution) {
  auto torus = [](brVector const &p) { return std::hypot(std::hypot(p.X(), p.Y()) - 1.0, p.Z()) - 1.0; };
  auto sphere = [](brVector const &p) { return p.Length() - 1.0; };
  auto cylinder = [](brVector const &p) {
    return std::fmax(std::fabs(std::hypot(p.X(), p.Y()) - 1.0), std::fmax(-p.Z(), p.Z() - 1.0));
  };
  Zone torusHalf{{Meridian(1, 0, 1, 0, Deg(90))}, {Deg(90), Deg(90)}, {Deg(90), Deg(90)}};
  Zone sphereZone{
      {Meridian(0, 0, 1, 0, Deg(20)), Meridian(0, 0, 1, Deg(20), Deg(60))}, {Deg(30), Deg(60)}, {Deg(30), Deg(60)}};
  Zone cylinderPiece{
      {StraightPiece(brVector(1, 0, 0), brVector(1, 0, 0.4)), StraightPiece(brVector(1, 0, 0.4), brVector(1, 0, 1))},
      {Deg(90)},
      {Deg(90)}};
  struct Case {
    char const *name;
    std::vector<brCurve> sides;
    std::function<double(brVector const &)> off; // signed distance from the surface
    double tol;
  } cases[] = {
      {"torus half turn from an arc", ZoneSides(torusHalf), torus, 1e-3},
      {"torus half turn from a profile", From(ZoneSides(torusHalf), 2), torus, 1e-3},
      {"sphere zone, two pieces a side", ZoneSides(sphereZone), sphere, 1e-4},
      {"cylinder, straight profile in two", ZoneSides(cylinderPiece), cylinder, 5e-4},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.sides.size(), 4u);
    brArray<brSurface> r = FillNotGrid(c.sides);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_EQ(r[0].SfType(), 3);
    brSurface const &s = r[0];
    for (double u : {0.1, 0.3, 0.5, 0.7, 0.95})
      for (double v : {0.05, 0.3, 0.5, 0.9})
        EXPECT_LT(std::fabs(c.off(At(s, u, v))), c.tol) << u << " " << v;
    // Corners: side 0 starts at (0, 0); the next corner is at (1, 0), and so on.
    std::vector<brVector> corners;
    for (std::size_t k = 0; k < c.sides.size(); k++) {
      brCurve const &p = c.sides[k == 0 ? c.sides.size() - 1 : k - 1];
      if (!p.Continuity(c.sides[k], 1))
        corners.push_back(c.sides[k].StrPnt());
    }
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_LT((At(s, 0, 0) - corners[0]).Length(), 1e-9);
    EXPECT_LT((At(s, 1, 0) - corners[1]).Length(), 1e-9);
    EXPECT_LT((At(s, 1, 1) - corners[2]).Length(), 1e-9);
    EXPECT_LT((At(s, 0, 1) - corners[3]).Length(), 1e-9);
    ExpectSidesOnTheBorder(s, c.sides, 1e-9);
  }
}

// When the sides' control points differ from the surface turned from the profile (here the first
// piece of each arc has handles 3e-4 longer than the circle's), the surface's borders are snapped
// onto the sides and its joints move to the sides' own: the arcs' joint (between pieces of 30 and
// 60 degrees) goes to the parameter that the sides' tangent lengths give, not the one the turned
// profile's tangents give.
TEST_F(SfCompoFillTest, SnappedBordersTakeTheJointsOfTheSides) {
  Zone z{{Meridian(0, 0, 1, 0, Deg(20)), Meridian(0, 0, 1, Deg(20), Deg(60))}, {Deg(30), Deg(60)}, {Deg(30), Deg(60)}};
  z.stretch = 1.0 + 3e-4;
  std::vector<brCurve> sides = ZoneSides(z);
  brArray<brSurface> r = FillNotGrid(sides);
  ASSERT_EQ(r.Size(), 1);
  brSfCompo const *d = dynamic_cast<brSfCompo const *>(r[0].SfData());
  ASSERT_TRUE(d);
  ASSERT_EQ(d->NumU(), 3);
  ASSERT_EQ(d->NumV(), 3);
  double hu = Bound({sides[0], sides[1]}).ChordPrm()[1], hv = Bound({sides[2], sides[3]}).ChordPrm()[1];
  // The turned profile's own joint would be where its tangents (of circle handles) put it.
  double own = std::tan(Deg(7.5)) / (std::tan(Deg(7.5)) + std::tan(Deg(15)));
  EXPECT_GT(std::fabs(hu - own), 5e-5);
  EXPECT_NEAR(d->UKnots[1], hu, 1e-12);
  EXPECT_NEAR(d->VKnots[1], hv, 1e-12);
  // The bottom border is the bottom side, piece by piece in its own parameter.
  for (double w : {0.0, 0.3, 0.6, 1.0}) {
    EXPECT_LT((At(r[0], w * hu, 0) - On(sides[0], w)).Length(), 1e-9) << w;
    EXPECT_LT((At(r[0], hu + w * (1 - hu), 0) - On(sides[1], w)).Length(), 1e-9) << w;
    EXPECT_LT((At(r[0], 1, w * hv) - On(sides[2], w)).Length(), 1e-9) << w;
  }
  ExpectSidesOnTheBorder(r[0], sides, 1e-9);
  for (double u : {0.2, 0.5, 0.8})
    for (double v : {0.2, 0.5, 0.8})
      EXPECT_NEAR(At(r[0], u, v).Length(), 1.0, 2e-4) << u << " " << v;
}

// Where two arcs and two profiles are not a piece of one surface of revolution, the revolve road
// declines and the fill goes on: four sides to the level-0 Gregory patch, more sides to the patch
// grid. A vase zone (radius 2 at the bottom, 1.5 at the top, a profile that is no circle) spoilt
// one way a row, each just beyond one tolerance and within the others (angles 5e-4 here, lengths
// 1e-3); the unspoilt zones and one within every tolerance take the revolve road.
TEST_F(SfCompoFillTest, WhatIsNoSurfaceOfRevolutionFillsByAnotherRoad) {
  Ctl vase = {brVector(2, 0, 0), brVector(2.3, 0, 0.3), brVector(1.2, 0, 0.7), brVector(1.5, 0, 1)};
  Zone four{{vase}, {Deg(90)}, {Deg(90)}}, more{{vase}, {Deg(45), Deg(45)}, {Deg(45), Deg(45)}};
  // A quarter of the vase: radius 0.5 at the bottom, so that angles have 2e-3 of tolerance.
  Ctl small = vase;
  for (brVector &p : small) p *= 0.25;
  Zone smallFour{{small}, {Deg(90)}, {Deg(90)}};
  auto with = [](Zone z, std::function<void(Zone &)> const &f) {
    f(z);
    return z;
  };
  struct Case {
    char const *name;
    Zone zone;
    char const *road;
  } cases[] = {
      {"four sides of revolution", four, "patch"},
      {"bottom side off its circle", with(four, [](Zone &z) { z.bottomBend = brVector(0, 0, 0.01); }), "gregory"},
      {"sweeps 0.0008 apart", with(four, [](Zone &z) { z.top = {Deg(90) + 0.0008}; }), "gregory"},
      {"top arc starts 0.01 further round", with(four, [](Zone &z) { z.topTurn = 0.01; }), "gregory"},
      {"top arc tilted by 0.0006", with(four, [](Zone &z) { z.topTilt = 0.0006; }), "gregory"},
      // Within the angle tolerance, but the top arc's axis ends 0.0015 off the bottom arc's.
      {"small zone, top arc tilted by 0.0015", with(smallFour, [](Zone &z) { z.topTilt = 0.0015; }), "gregory"},
      {"small zone", smallFour, "patch"},
      {"top centre 0.0012 off the axis", with(four, [](Zone &z) { z.topShift = brVector(0.0012, 0, 0); }), "gregory"},
      {"top centre 0.0005 off the axis", with(four, [](Zone &z) { z.topShift = brVector(0.0005, 0, 0); }), "patch"},
      {"profiles differ", with(four, [](Zone &z) { z.bulge = brVector(0.01, 0, 0); }), "gregory"},
      {"bottom one curve of two arcs, top one arc",
       with(four,
            [](Zone &z) {
              z.bottom = {Deg(45), Deg(45)}, z.wholeBottom = true;
            }),
       "gregory"},
      {"more sides of revolution", more, "composite"},
      // The bottom's first piece is cut in two; the pieces would still be arcs (10 degrees cut in
      // halves stay within the tolerance), but a composite side that was cut is not tried as an
      // arc.
      {"arcs cut to match",
       with(more,
            [](Zone &z) {
              z.bottom = {Deg(10), Deg(10)}, z.top = {Deg(5), Deg(5), Deg(10)};
            }),
       "grid"},
      {"more sides, profiles differ", with(more, [](Zone &z) { z.bulge = brVector(0.01, 0, 0); }), "grid"},
      {"more sides, top centre off the axis", with(more, [](Zone &z) { z.topShift = brVector(0.01, 0, 0); }), "grid"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brBound b = Bound(ZoneSides(c.zone));
    int grid = 0;
    brArray<brSurface> r = Fill(b, &grid);
    std::string road = "nothing";
    if (r.Size() == 1 && grid) {
      road = "grid";
    } else if (r.Size() == 1 && r[0].SfType() == 3) {
      road = "composite";
    } else if (r.Size() == 1 && r[0].SfType() == 2) {
      // The level-0 patch of the same four sides, or one made here.
      brArray<brSurface> g = lib.brSfLib0::PolyFaceArr(b, 4);
      brArray<brVector> P = r[0].CtlPnts(), G = g[0].CtlPnts();
      bool same = P.Size() == G.Size();
      for (int i = 0; same && i < P.Size(); i++)
        same = (P[i] - G[i]).Length() < 1e-12;
      road = same ? "gregory" : "patch";
    }
    EXPECT_EQ(road, c.road);
  }
}

// A ruled composite whose curved sides have their joints at corner parameters 0.5 (the right side,
// equal tangents at its joint) and 0.5004 (the left side, tangents 0.30024 and 0.29976 long): the
// merged joint is the left side's, the right side's joint is snapped onto it, and the points beside
// that joint move by one vector so that the right side is C1 at the merged parameter. Whether the
// straight sides come first or second, the net and the surface show it.
TEST_F(SfCompoFillTest, ASnappedJointIsMadeSmoothAtTheMergedParameter) {
  brVector JR(2, 0.5, 0.3), JL(0, 0.5, 0.3);
  Ctl rightLow = {brVector(2, 0, 0), brVector(2, 0.1, 0.3), brVector(2, 0.35, 0.3), JR};
  Ctl rightUp = {JR, brVector(2, 0.65, 0.3), brVector(2, 0.9, 0.3), brVector(2, 1, 0)};
  Ctl leftUp = {brVector(0, 1, 0), brVector(0, 0.9, 0.3), JL + brVector(0, 0.09992, 0), JL};
  Ctl leftLow = {JL, JL - brVector(0, 0.10008, 0), brVector(0, 0.1, 0.3), brVector(0, 0, 0)};
  brCurve bottom = Line(brVector(0, 0, 0), brVector(2, 0, 0)), top = Line(brVector(2, 1, 0), brVector(0, 1, 0));
  double hR = Bound({Cubic(rightLow), Cubic(rightUp)}).ChordPrm()[1];
  double h = Bound({Cubic(Backwards(leftLow)), Cubic(Backwards(leftUp))}).ChordPrm()[1];
  ASSERT_NEAR(hR, 0.5, 1e-12);
  ASSERT_NEAR(h, 0.5004, 1e-12);
  // Each side's points beside its joint, moved so that the joint divides them as h does.
  auto smooth = [&](brVector const &L, brVector const &J, brVector const &R, brVector *l, brVector *r) {
    brVector d = J - ((1 - h) * L + h * R);
    *l = L + d, *r = R + d;
    return d;
  };
  brVector rl, rr, ll, lr;
  brVector dR = smooth(rightLow[2], JR, rightUp[1], &rl, &rr);
  smooth(leftLow[1], JL, leftUp[2], &ll, &lr);
  EXPECT_GT(dR.Length(), 1e-5);  // the snapped joint moves its neighbours
  std::vector<brCurve> sides = {Cubic(rightLow), Cubic(rightUp), top, Cubic(leftUp), Cubic(leftLow), bottom};
  // Entered at the bottom, the rulings run along u and the right side lies at u = 1.
  for (bool fromBottom : {true, false}) {
    SCOPED_TRACE(fromBottom ? "straight sides 0 and 2" : "straight sides 1 and 3");
    brArray<brSurface> r = FillNotGrid(fromBottom ? From(sides, 5) : sides);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_EQ(r[0].SfType(), 3);
    // t along the curved sides from the bottom, w across from the right side (0) to the left (1).
    auto at = [&](double t, double w, brVector *dt = nullptr) {
      return fromBottom ? At(r[0], 1 - w, t, nullptr, dt) : At(r[0], t, w, dt, nullptr);
    };
    for (double w : {0.0, 1.0}) {
      brVector J = w == 0 ? JR : JL, below, above;
      EXPECT_LT((at(h, w) - J).Length(), 1e-12) << w;
      at(h - 1e-12, w, &below);
      at(h + 1e-12, w, &above);
      EXPECT_LT((below - above).Length(), 1e-9) << w;
    }
    brVector below;
    at(h - 1e-12, 0, &below);
    EXPECT_LT((below - 3.0 * (JR - rl) / h).Length(), 1e-9);
    if (fromBottom)
      continue;
    brSfCompo const *d = dynamic_cast<brSfCompo const *>(r[0].SfData());
    ASSERT_TRUE(d);
    ASSERT_EQ(d->NumU(), 3);
    EXPECT_EQ(d->UKnots[1], h);
    brVector row0[7] = {rightLow[0], rightLow[1], rl, JR, rr, rightUp[2], rightUp[3]};
    brVector row3[7] = {leftLow[3], leftLow[2], ll, JL, lr, leftUp[1], leftUp[0]};
    for (int k = 0; k < 7; k++) {
      EXPECT_LT((d->CtlGrid[k] - row0[k]).Length(), 1e-12) << k;
      EXPECT_LT((d->CtlGrid[21 + k] - row3[k]).Length(), 1e-12) << k;
    }
  }
}

// A boundary whose sides run against their stored points (sides taken from curves that run the
// other way) fills with the same patch as one whose sides run with them, on the torus, its
// borders the sides: the profile is handed to the surface of revolution in the order it runs,
// not in the order its points are stored. With circle handles and with handles 3e-4 longer than
// the circle's (then the borders are snapped onto the sides).
TEST_F(SfCompoFillTest, SidesThatRunAgainstTheirPointsFillTheSamePatch) {
  for (double stretch : {1.0, 1.0 + 3e-4}) {
    SCOPED_TRACE(stretch);
    Zone z{{Meridian(1, 0, 1, 0, Deg(90))}, {Deg(90)}, {Deg(90)}};
    z.stretch = stretch;
    std::vector<brCurve> sides = ZoneSides(z), against;
    for (brCurve const &c : sides) {
      brArray<brVector> P = c.CtlPnts();
      against.push_back(Cubic({P[3], P[2], P[1], P[0]}).Reversed());
      ASSERT_TRUE(against.back().TstDir());
    }
    brArray<brSurface> a = FillNotGrid(sides), b = FillNotGrid(against);
    ASSERT_EQ(a.Size(), 1);
    ASSERT_EQ(b.Size(), 1);
    ASSERT_EQ(a[0].SfType(), 2);
    ASSERT_EQ(b[0].SfType(), 2);
    brArray<brVector> P = a[0].CtlPnts(), Q = b[0].CtlPnts();
    ASSERT_EQ(P.Size(), Q.Size());
    for (int i = 0; i < P.Size(); i++) EXPECT_LT((P[i] - Q[i]).Length(), 1e-12) << i;
    for (double w : {0.0, 0.3, 0.6, 1.0}) {
      EXPECT_LT((At(b[0], w, 0) - On(sides[0], w)).Length(), 1e-12) << w;
      EXPECT_LT((At(b[0], 1, w) - On(sides[1], w)).Length(), 1e-12) << w;
      EXPECT_LT((At(b[0], w, 1) - On(sides[2], 1 - w)).Length(), 1e-12) << w;
      EXPECT_LT((At(b[0], 0, w) - On(sides[3], 1 - w)).Length(), 1e-12) << w;
    }
    for (double u : {0.2, 0.5, 0.7})
      for (double v : {0.3, 0.5, 0.9}) {
        brVector p = At(b[0], u, v);
        EXPECT_NEAR(std::hypot(std::hypot(p.X(), p.Y()) - 1.0, p.Z()), 1.0, 2e-3) << u << " " << v;
      }
  }
}
