// apx_core_test: the curve and surface approximation cores of the level-1 advanced set, against
// curves and surfaces with known shape; every accepted result is measured against its source.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "brAdvOp0.h"
#include "brError.h"
#include "op_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using CurveFn = std::function<void(double, brVector *, brVector *)>;

template <class T> brArray<T> Arr(std::vector<T> const &v) { return brArray<T>(v.data(), static_cast<int>(v.size())); }

// A composite curve of n segments through the points and derivatives of f at n + 1 even steps.
brCurve Hermite(CurveFn const &f, int n) {
  brArray<double> p(n + 1);
  brArray<brVector> q(n + 1), d(n + 1);
  for (int i = 0; i <= n; i++) {
    p[i] = static_cast<double>(i) / n;
    f(p[i], &q[i], &d[i]);
  }
  brCurve c;
  c.SetCompoPnt(p, q, d, 0.0, 0.0);
  return c;
}

int Segs(brCurve const &c) { return c.KnotData(nullptr, nullptr, nullptr); }

int Patches(brSurface const &s) {
  brArray<double> u, v;
  s.KnotData(&u, &v, nullptr, nullptr, nullptr, nullptr);
  return (u.Size() - 1) * (v.Size() - 1);
}

// The largest distance from points of a (n + 1 even steps) to b.
double CurveDev(brCurve const &a, brCurve const &b, int n = 200) {
  double worst = 0.0;
  for (int i = 0; i <= n; i++) {
    brVector p, foot;
    a.Eval(static_cast<double>(i) / n, &p, nullptr, nullptr);
    double t = 0.0, d = 0.0;
    if (!b.Project(p, &foot, &t, &d, 1, -1.0, 0, 0.5)) return 1e9;
    worst = std::max(worst, d);
  }
  return worst;
}

// Interior points of a (the centres of an n x n division) against b and, with sides, a's sides
// against b's.
double SurfDev(brSurface const &a, brSurface const &b, bool sides = true, int n = 24) {
  double worst = 0.0;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      brVector p, foot;
      a.Eval((i + 0.5) / n, (j + 0.5) / n, &p, nullptr, nullptr, nullptr);
      double u = 0.0, v = 0.0, d = 0.0;
      if (!b.Project(p, &foot, &u, &v, &d, 1, 0.0, 0, 0.5, 0.5)) return 1e9;
      worst = std::max(worst, d);
    }
  for (int side = 0; sides && side < 4; side++) {
    int code = side < 2 ? 3 : 1;
    double at = side % 2;
    worst = std::max(worst, CurveDev(a.IsoCurve(code, at), b.IsoCurve(code, at)));
  }
  return worst;
}

// Deviation both ways.
double Dev(brCurve const &a, brCurve const &b) { return std::max(CurveDev(a, b), CurveDev(b, a)); }
double Dev(brSurface const &a, brSurface const &b) { return std::max(SurfDev(a, b), SurfDev(b, a)); }

// A grid surface of nu x nv patches through the nodes of f (point and both derivatives) at even
// steps; with the cross derivatives when twist is given.
using SurfFn = std::function<void(double, double, brVector *, brVector *, brVector *)>;
brSurface GridSurface(SurfFn const &f, int nu, int nv) {
  brArray<double> u(nu + 1), v(nv + 1);
  for (int i = 0; i <= nu; i++) u[i] = static_cast<double>(i) / nu;
  for (int j = 0; j <= nv; j++) v[j] = static_cast<double>(j) / nv;
  int n = (nu + 1) * (nv + 1);
  brArray<brVector> q(n), du(n), dv(n);
  for (int j = 0; j <= nv; j++)
    for (int i = 0; i <= nu; i++) f(u[i], v[j], &q[i + j * (nu + 1)], &du[i + j * (nu + 1)], &dv[i + j * (nu + 1)]);
  brSurface s;
  s.SetCompoPrm(u, v, q, du, dv, brArray<brVector>(), 0.0);
  return s;
}

brSurface Rectangle(brVector const &o, brVector const &a, brVector const &b) {
  brArray<double> k(2);
  k[0] = 0.0;
  k[1] = 1.0;
  std::vector<brVector> c = {o, o + a, o + b, o + a + b};
  brSurface s;
  s.SetCompoPrm(k, k.Copy(), Arr(c), brArray<brVector>(), brArray<brVector>(), brArray<brVector>(), 0.0);
  return s;
}

}  // namespace

class ApxCoreTest : public OpTest {};

// ---- coarse-to-fine knot order ----

TEST_F(ApxCoreTest, KnotOrderTakesMiddleThenQuartersThenTheRest) {
  struct Case {
    int n, level;
    std::vector<std::pair<double, int>> want;  // in knot order
  } cases[] = {
      {1, 1, {}},
      {2, 1, {{1.5, 1}}},
      {3, 2, {{1.5, 1}, {2.0 + 2.0 / 3.0, 2}}},
      {5, 3, {{2.25, 1}, {1.5, 2}, {2.75, 3}, {3.8, 4}}},
      {8, 3, {{3.125, 1}, {2.25, 2}, {3.375, 3}, {1.5, 4}, {3.625, 5}, {2.75, 6}, {3.875, 7}}},
  };
  for (auto const &c : cases) {
    int level = -1;
    auto got = brAdvOp1::KnotOrder(c.n, &level);
    EXPECT_EQ(level, c.level) << c.n;
    ASSERT_EQ(got.size(), c.want.size()) << c.n;
    for (std::size_t i = 0; i < got.size(); i++) {
      EXPECT_NEAR(got[i].first, c.want[i].first, 1e-12) << c.n << " " << i;
      EXPECT_EQ(got[i].second, c.want[i].second) << c.n << " " << i;
    }
  }
  auto order = brAdvOp1::KnotOrder(8, nullptr);
  brAdvOp1::SortKnotOrder(order);
  std::vector<int> idx;
  for (auto const &e : order) idx.push_back(e.second);
  EXPECT_EQ(idx, (std::vector<int>{4, 2, 6, 1, 3, 5, 7}));
  // Values equal within the parameter tolerance go by index, negative (second-direction) first.
  std::vector<std::pair<double, int>> ties = {{1.0, 3}, {1.0 + 1e-12, -2}, {0.5, 7}, {1.0 - 1e-12, 1}};
  brAdvOp1::SortKnotOrder(ties);
  EXPECT_EQ(ties[0].second, 7);
  EXPECT_EQ(ties[1].second, -2);
  EXPECT_EQ(ties[2].second, 1);
  EXPECT_EQ(ties[3].second, 3);
}

// ---- straight lines ----

TEST_F(ApxCoreTest, LineNeedsEveryKnotOnItAndEveryDerivativeAlongIt) {
  brVector S(0, 0, 0), E(4, 0, 0), along(2, 0, 0);
  struct Case {
    char const *what;
    std::vector<brVector> pts, ders;
    bool line;
  } cases[] = {
      {"straight", {S, {1, 0.0005, 0}, {3, 0, 0}, E}, {along, along, along, along}, true},
      {"point off the line", {S, {1, 0.002, 0}, {3, 0, 0}, E}, {along, along, along, along}, false},
      {"derivative across", {S, {1, 0, 0}, {3, 0, 0}, E}, {along, {2, 0, 0.002}, along, along}, false},
      {"closed", {S, {1, 0, 0}, {2, 0, 0}, S}, {along, along, -along, -along}, false},
      {"one point", {S}, {along}, false},
  };
  for (auto const &c : cases) {
    std::vector<double> p(c.pts.size(), 0.0);
    brCurve r = brAdvOp1::ApxLine(Arr(p), Arr(c.pts), Arr(c.ders), 1e-3);
    ASSERT_EQ(r.CvData() != nullptr, c.line) << c.what;
    if (!c.line) continue;
    EXPECT_EQ(r.CvType(), 1) << c.what;
    EXPECT_TRUE(r.StrPnt().IsSame(S, 1e-12)) << c.what;
    EXPECT_TRUE(r.EndPnt().IsSame(E, 1e-12)) << c.what;
  }
}

TEST_F(ApxCoreTest, StraightCompositeBecomesItsChordWhateverTheTolerance) {
  // Knot points within 1e-3 of the line, derivatives parallel to it; the curve bulges between
  // the knots by less than that.
  CurveFn f = [](double t, brVector *p, brVector *d) {
    *p = brVector(3 * t, 0.0004 * std::sin(4 * kPi * t), 0);
    *d = brVector(3, 0.0008, 0);
  };
  brCurve c = Hermite(f, 8);
  for (double t : {1e-6, 0.01, 1.0}) {
    brCurve r = brAdvOp1::ApxCurve(c, t, 0, nullptr, 1);
    ASSERT_NE(r.CvData(), nullptr) << t;
    EXPECT_EQ(r.CvType(), 1) << t;
    EXPECT_TRUE(r.StrPnt().IsSame(brVector(0, 0, 0), 1e-9)) << t;
    EXPECT_TRUE(r.EndPnt().IsSame(brVector(3, 0, 0), 1e-9)) << t;
  }
  // A curve running backwards gives the line in its running direction.
  brCurve back = brAdvOp1::ApxCurve(c.Reversed(), 0.01, 0, nullptr, 0);
  ASSERT_NE(back.CvData(), nullptr);
  EXPECT_TRUE(back.StrPnt().IsSame(brVector(3, 0, 0), 1e-9));
  EXPECT_TRUE(back.EndPnt().IsSame(brVector(0, 0, 0), 1e-9));
}

// ---- refusals ----

TEST_F(ApxCoreTest, CurvesWithNothingToRemoveGiveAnEmptyCurve) {
  brVector bez[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  brCurve cubic;
  cubic.SetBez3(bez, 0.0);
  brCurve line;
  line.SetLine(brVector(0, 0, 0), brVector(1, 0, 0), 0.0);
  CurveFn bow = [](double t, brVector *p, brVector *d) {
    *p = brVector(t, t * t, 0);
    *d = brVector(1, 2 * t, 0);
  };
  // A closed smooth loop of four segments: candidates of two or three knots are never tried.
  CurveFn loop = [](double t, brVector *p, brVector *d) {
    double a = 2 * kPi * t;
    *p = brVector(std::cos(a), 0.5 * std::sin(a), 0);
    *d = brVector(-2 * kPi * std::sin(a), kPi * std::cos(a), 0);
  };
  struct Case {
    char const *what;
    brCurve c;
  } cases[] = {
      {"cubic Bezier", cubic},
      {"straight line", line},
      {"one bent segment", Hermite(bow, 1)},
      {"closed loop", Hermite(loop, 4)},
      {"empty", brCurve()},
  };
  for (auto const &c : cases) {
    brCurve r = brAdvOp1::ApxCurve(c.c, 10.0, 0, nullptr, 0);
    EXPECT_EQ(r.CvData(), nullptr) << c.what;
  }
}

// ---- arcs ----

TEST_F(ApxCoreTest, ArcIsRebuiltWithFewerSegmentsOrLeftAlone) {
  auto arc = [](int steps, double sweep) {
    brArray<double> a(steps);
    for (int i = 0; i < steps; i++) a[i] = sweep / steps;
    brCurve c;
    c.SetCompoVec(brVector(2, 0, 0), brVector(1, 0, 0), brVector(0, 0, 1), a, 0.0, 0.0);
    return c;
  };
  brCurve many = arc(6, kPi / 2);
  ASSERT_EQ(Segs(many), 6);
  brCurve r = brAdvOp1::ApxCurve(many, 0.01, 0, nullptr, 1);
  ASSERT_NE(r.CvData(), nullptr);
  EXPECT_LT(Segs(r), 6);
  EXPECT_LT(Dev(many, r), 1e-3);
  EXPECT_TRUE(r.StrPnt().IsSame(many.StrPnt(), 1e-9));
  EXPECT_TRUE(r.EndPnt().IsSame(many.EndPnt(), 1e-9));

  // Two pieces of 120 degrees are already the fewest: no knot reduction is tried instead.
  brCurve wide = arc(2, 4 * kPi / 3);
  EXPECT_EQ(brAdvOp1::ApxCurve(wide, 0.01, 0, nullptr, 1).CvData(), nullptr);
  // Without the arc test the six-piece arc is reduced through its own knots.
  brCurve k = brAdvOp1::ApxCurve(many, 0.01, 0, nullptr, 0);
  ASSERT_NE(k.CvData(), nullptr);
  EXPECT_LT(Segs(k), 6);
  EXPECT_LE(Dev(many, k), 0.01);

  brCurve one = brAdvOp1::RebuildArc(brVector(1, 0, 0), brVector(1, 0, 0), brVector(0, 0, 1), 1.0, kPi / 2, 0.01, 2);
  ASSERT_NE(one.CvData(), nullptr);
  EXPECT_EQ(Segs(one), 1);
  EXPECT_TRUE(one.EndPnt().IsSame(brVector(1, 1, 0), 1e-9));
  EXPECT_EQ(brAdvOp1::RebuildArc(brVector(1, 0, 0), brVector(1, 0, 0), brVector(0, 0, 1), 1.0, kPi / 2, 0.01, 1)
                .CvData(),
            nullptr);
  // A zero axis is refused by the library: no arc.
  EXPECT_EQ(brAdvOp1::RebuildArc(brVector(), brVector(1, 0, 0), brVector(), 1.0, 1.0, 0.01, 5).CvData(), nullptr);
}

// ---- knot reduction ----

TEST_F(ApxCoreTest, SmoothCurveKeepsFewerKnotsWithinTolerance) {
  CurveFn wave = [](double t, brVector *p, brVector *d) {
    *p = brVector(4 * t, 0.5 * std::sin(2 * kPi * t), 0.2 * t * t);
    *d = brVector(4, kPi * std::cos(2 * kPi * t), 0.4 * t);
  };
  brCurve c = Hermite(wave, 32);
  for (int arcLen : {0, 1})
    for (double t : {0.01, 0.001}) {
      brCurve r = brAdvOp1::ApxCurve(c, t, arcLen, nullptr, 0);
      ASSERT_NE(r.CvData(), nullptr) << arcLen << " " << t;
      EXPECT_LT(Segs(r), 32) << arcLen << " " << t;
      EXPECT_LE(Dev(c, r), t) << arcLen << " " << t;
      EXPECT_TRUE(r.StrPnt().IsSame(c.StrPnt(), 1e-9));
      EXPECT_TRUE(r.EndPnt().IsSame(c.EndPnt(), 1e-9));
    }
}

TEST_F(ApxCoreTest, KeptKnotsAreInEveryCandidate) {
  // A gentle cubic: two of its segments are exactly one.
  CurveFn cubic = [](double t, brVector *p, brVector *d) {
    *p = brVector(t, 0.2 * (t * t * t - t), 0.1 * t * t);
    *d = brVector(1, 0.2 * (3 * t * t - 1), 0.2 * t);
  };
  brCurve c = Hermite(cubic, 6);
  brCurve free = brAdvOp1::ApxCurve(c, 0.001, 0, nullptr, 0);
  ASSERT_NE(free.CvData(), nullptr);
  EXPECT_EQ(Segs(free), 1);

  brArray<double> p;
  brArray<brVector> q;
  c.KnotData(&p, &q, nullptr);
  std::vector<int> keep = {2};
  brArray<int> k = Arr(keep);
  brCurve kept = brAdvOp1::ApxCurve(c, 0.001, 0, &k, 0);
  ASSERT_NE(kept.CvData(), nullptr);
  brArray<brVector> rq;
  ASSERT_EQ(kept.KnotData(nullptr, &rq, nullptr), 2);
  EXPECT_TRUE(rq[1].IsSame(q[2], 1e-9));
  EXPECT_LE(Dev(c, kept), 0.001);

  // Two segments with their middle knot kept: nothing is left to remove.
  brCurve two = Hermite(cubic, 2);
  std::vector<int> mid = {1};
  brArray<int> m = Arr(mid);
  ASSERT_EQ(Segs(brAdvOp1::ApxCurve(two, 0.001, 0, nullptr, 0)), 1);
  EXPECT_EQ(brAdvOp1::ApxCurve(two, 0.001, 0, &m, 0).CvData(), nullptr);
}

TEST_F(ApxCoreTest, CandidateTurningBackIsNeverAccepted) {
  // One cubic whose end tangents meet at an angle, given as two segments; the candidate through
  // the end knots is the cubic itself.
  auto bend = [](double angle) {
    brVector a(1, 0, 0), b(std::cos(angle), std::sin(angle), 0);
    brVector P0(0, 0, 0), P3 = P0 + a * 1.5 + b * 1.5 + brVector(0, 0.5, 0);
    brVector P1 = P0 + a, P2 = P3 - b;
    return [=](double t, brVector *p, brVector *d) {
      double s = 1 - t;
      *p = P0 * (s * s * s) + P1 * (3 * s * s * t) + P2 * (3 * s * t * t) + P3 * (t * t * t);
      *d = (P1 - P0) * (3 * s * s) + (P2 - P1) * (6 * s * t) + (P3 - P2) * (3 * t * t);
    };
  };
  struct Case {
    double degrees;
    bool accepted;
  } cases[] = {{110, true}, {119, true}, {123, false}, {170, false}};
  for (auto const &c : cases) {
    brCurve two = Hermite(bend(c.degrees * kPi / 180), 2);
    brCurve r = brAdvOp1::ApxCurve(two, 0.01, 0, nullptr, 0);
    EXPECT_EQ(r.CvData() != nullptr, c.accepted) << c.degrees;
    if (r.CvData()) {
      EXPECT_LE(Dev(two, r), 0.01) << c.degrees;
    }
  }
}

// ---- the deviation test ----

TEST_F(ApxCoreTest, SampleMustBeWithinToleranceAndShareOfSegmentLength) {
  // With t = 0.01: 0.0009 passes whatever the length; 0.002 needs a segment of 0.04.
  struct Case {
    double len, off;
    int same;
  } cases[] = {
      {0.01, 0.0009, 1}, {0.03, 0.002, 0}, {0.05, 0.002, 1}, {1.0, 0.009, 1}, {1.0, 0.011, 0},
  };
  for (auto const &c : cases) {
    brCurve g, k;
    g.SetLine(brVector(0, 0, 0), brVector(c.len, 0, 0), 0.0);
    k.SetLine(brVector(0, c.off, 0), brVector(c.len, c.off, 0), 0.0);
    EXPECT_EQ(brAdvOp1::SameCurve(g, k, 0.01, 0, nullptr, nullptr), c.same) << c.len << " " << c.off;
  }
  // Curves that are points within t agree when their ends do.
  brCurve p1, p2, p3, real;
  p1.SetLine(brVector(0, 0, 0), brVector(0.001, 0, 0), 0.0);
  p2.SetLine(brVector(0.002, 0, 0), brVector(0.003, 0, 0), 0.0);
  p3.SetLine(brVector(0.5, 0, 0), brVector(0.5, 0.001, 0), 0.0);
  real.SetLine(brVector(0, 0, 0), brVector(1, 0, 0), 0.0);
  EXPECT_EQ(brAdvOp1::SameCurve(p1, p2, 0.01, 0, nullptr, nullptr), 1);
  EXPECT_EQ(brAdvOp1::SameCurve(p1, p3, 0.01, 0, nullptr, nullptr), 0);
  EXPECT_EQ(brAdvOp1::SameCurve(p1, real, 0.01, 0, nullptr, nullptr), 0);
  EXPECT_EQ(brAdvOp1::SameCurve(real, p1, 0.01, 0, nullptr, nullptr), 0);
}

TEST_F(ApxCoreTest, MatchedSpansAreNotSampledAgain) {
  // Given: a straight composite of four segments; candidate: bent away in its first half only.
  CurveFn line = [](double t, brVector *p, brVector *d) {
    *p = brVector(4 * t, 0, 0);
    *d = brVector(4, 0, 0);
  };
  CurveFn bent = [](double t, brVector *p, brVector *d) {
    double b = t < 0.5 ? std::sin(2 * kPi * t) : 0.0, db = t < 0.5 ? 2 * kPi * std::cos(2 * kPi * t) : 0.0;
    *p = brVector(4 * t, 0.5 * b, 0);
    *d = brVector(4, 0.5 * db, 0);
  };
  brCurve g = Hermite(line, 4), k = Hermite(bent, 2);
  std::vector<int> flags = {1, 0, 1, 0, 1};
  struct Case {
    std::vector<int> cache;
    int same;
    std::vector<int> after;
  } cases[] = {
      {{0, 0, 0, 0}, 0, {0, 0, 0, 0}},
      {{1, 0, 0, 0}, 1, {1, 0, 1, 1}},  // the bent span was matched before: only the second is sampled
      {{0, 1, 0, 0}, 0, {0, 1, 0, 0}},  // a mark inside a span does not count
  };
  for (auto const &c : cases) {
    brArray<int> f = Arr(flags), ch = Arr(c.cache);
    EXPECT_EQ(brAdvOp1::SameCurve(g, k, 0.01, 1, &f, &ch), c.same);
    for (int i = 0; i < 4; i++) EXPECT_EQ(ch[i], c.after[i]) << i;
  }
  // Without the flags the cache is not used.
  std::vector<int> set = {1, 1, 1, 1};
  brArray<int> ch = Arr(set);
  EXPECT_EQ(brAdvOp1::SameCurve(g, k, 0.01, 1, nullptr, &ch), 0);
}

// ---- surfaces ----

TEST_F(ApxCoreTest, PlanarGridBecomesOneRectangle) {
  // A flat grid with a wavy parametrisation in the plane z = x / 2.
  SurfFn flat = [](double u, double v, brVector *p, brVector *du, brVector *dv) {
    double x = 2 * u + 0.1 * std::sin(kPi * u), y = 3 * v;
    *p = brVector(x, y, x / 2);
    double dx = 2 + 0.1 * kPi * std::cos(kPi * u);
    *du = brVector(dx, 0, dx / 2);
    *dv = brVector(0, 3, 0);
  };
  brSurface s = GridSurface(flat, 3, 4);
  brSurface r = brAdvOp1::ApxSurface(s, 0.01, 0, 0, 1, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(r.SfData(), nullptr);
  EXPECT_EQ(Patches(r), 1);
  EXPECT_LT(SurfDev(s, r, false), 1e-6);
  brVector c0, c1;
  r.Eval(0, 0, &c0, nullptr, nullptr, nullptr);
  r.Eval(1, 1, &c1, nullptr, nullptr, nullptr);
  EXPECT_NEAR((c1 - c0).Length(), std::sqrt(2.0 * 2.0 * 1.25 + 9.0), 1e-9);

  // Lift one node by 0.02: not planar within 0.01.
  brArray<double> u, v;
  brArray<brVector> q, du, dv, tw;
  s.KnotData(&u, &v, &q, &du, &dv, &tw);
  q[7] = q[7] + brVector(0, 0, 0.02);
  EXPECT_EQ(brAdvOp1::ApxPlane(s, u, v, q, du, dv, tw, 0.01).SfData(), nullptr);

  // A strip of no width gets sides at least t long.
  SurfFn line = [](double u, double v, brVector *p, brVector *du, brVector *dv) {
    *p = brVector(u, 1e-5 * v, 0);
    *du = brVector(1, 0, 0);
    *dv = brVector(0, 1e-5, 0);
  };
  brSurface thin = brAdvOp1::ApxSurface(GridSurface(line, 2, 2), 0.01, 0, 0, 1, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(thin.SfData(), nullptr);
  brVector a, b;
  thin.Eval(0, 0, &a, nullptr, nullptr, nullptr);
  thin.Eval(0, 1, &b, nullptr, nullptr, nullptr);
  EXPECT_NEAR((b - a).Length(), 0.01, 1e-9);
}

TEST_F(ApxCoreTest, SurfaceOfRevolutionIsRebuiltFromItsProfile) {
  // A profile of four segments (a cubic: one segment carries it) turned by 90 degrees in six
  // steps.
  CurveFn prof = [](double t, brVector *p, brVector *d) {
    *p = brVector(1 + 0.5 * t + 0.2 * t * t * t, 0, 2 * t);
    *d = brVector(0.5 + 0.6 * t * t, 0, 2);
  };
  brCurve profile = Hermite(prof, 4);
  brArray<double> steps(6);
  for (int i = 0; i < 6; i++) steps[i] = kPi / 12;
  brSurface s;
  s.SetCompoVec(profile, brVector(), brVector(0, 0, 1), steps, 0.0);
  ASSERT_EQ(Patches(s), 24);
  brSurface r = brAdvOp1::ApxSurface(s, 0.01, 0, 0, 0, nullptr, nullptr, nullptr, 1);
  ASSERT_NE(r.SfData(), nullptr);
  EXPECT_LT(Patches(r), 24);
  EXPECT_LE(Dev(s, r), 0.01);

  // Turned with the parameter directions swapped: rebuilt with them turned back.
  brSurface turned = s.Copy();
  turned.TurnPrm(1);
  brSurface rt = brAdvOp1::ApxSurface(turned, 0.01, 0, 0, 0, nullptr, nullptr, nullptr, 1);
  ASSERT_NE(rt.SfData(), nullptr);
  EXPECT_LT(Patches(rt), 24);
  EXPECT_LE(Dev(turned, rt), 0.01);

  // One step of 90 degrees over a one-segment profile is already the fewest: left alone, and no
  // knot reduction is tried.
  brArray<double> quarter(1);
  quarter[0] = kPi / 2;
  brSurface lean;
  lean.SetCompoVec(Hermite(prof, 1), brVector(), brVector(0, 0, 1), quarter, 0.0);
  EXPECT_EQ(brAdvOp1::ApxSurface(lean, 0.01, 0, 0, 0, nullptr, nullptr, nullptr, 1).SfData(), nullptr);
  brSurface tall;
  tall.SetCompoVec(Hermite(prof, 3), brVector(), brVector(0, 0, 1), quarter, 0.0);
  ASSERT_EQ(Patches(tall), 3);
  EXPECT_EQ(brAdvOp1::ApxSurface(tall, 0.01, 0, 0, 0, nullptr, nullptr, nullptr, 1).SfData(), nullptr);
  // Without the revolution flag its knots are reduced.
  brSurface red = brAdvOp1::ApxSurface(tall, 0.01, 0, 0, 0, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(red.SfData(), nullptr);
  EXPECT_LT(Patches(red), 3);
  EXPECT_LE(Dev(tall, red), 0.01);
}

TEST_F(ApxCoreTest, SmoothSurfaceKeepsFewerPatchesWithinTolerance) {
  SurfFn bump = [](double u, double v, brVector *p, brVector *du, brVector *dv) {
    double x = 2 * u, y = 2 * v;
    *p = brVector(x, y, 0.2 * std::sin(x) * std::cos(y));
    *du = brVector(2, 0, 0.4 * std::cos(x) * std::cos(y));
    *dv = brVector(0, 2, -0.4 * std::sin(x) * std::sin(y));
  };
  brSurface s = GridSurface(bump, 8, 8);
  for (int arcLen : {0, 1}) {
    brSurface r = brAdvOp1::ApxSurface(s, 0.01, arcLen, 0, 0, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(r.SfData(), nullptr) << arcLen;
    EXPECT_LT(Patches(r), 64) << arcLen;
    EXPECT_LE(Dev(s, r), 0.01) << arcLen;
  }
}

TEST_F(ApxCoreTest, CandidatesOfHalfThePatchesOrMoreStopTheSearch) {
  // Four patches in a row over a wave: one patch is too coarse, two would fit but are not below
  // half of four, so the search stops and the grid is rebuilt through all its knots.
  SurfFn wave = [](double u, double v, brVector *p, brVector *du, brVector *dv) {
    *p = brVector(4 * u, v, 0.3 * std::sin(2 * kPi * u));
    *du = brVector(4, 0, 0.6 * kPi * std::cos(2 * kPi * u));
    *dv = brVector(0, 1, 0);
  };
  brSurface s = GridSurface(wave, 4, 1);
  brSurface r = brAdvOp1::ApxSurface(s, 0.05, 0, 0, 0, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(r.SfData(), nullptr);
  EXPECT_EQ(Patches(r), 4);
  EXPECT_LE(Dev(s, r), 0.05);
  // With a knot to keep there is no gain test: the middle knot is kept and two patches result.
  std::vector<int> mid = {2};
  brArray<int> k = Arr(mid);
  brSurface kept = brAdvOp1::ApxSurface(s, 0.05, 0, 0, 0, &k, nullptr, nullptr, 0);
  ASSERT_NE(kept.SfData(), nullptr);
  EXPECT_EQ(Patches(kept), 2);
  EXPECT_LE(Dev(s, kept), 0.05);
  brArray<brVector> q0, q1;
  s.KnotData(nullptr, nullptr, &q0, nullptr, nullptr, nullptr);
  kept.KnotData(nullptr, nullptr, &q1, nullptr, nullptr, nullptr);
  ASSERT_EQ(q1.Size(), 6);
  EXPECT_TRUE(q1[1].IsSame(q0[2], 1e-9));
  EXPECT_TRUE(q1[4].IsSame(q0[7], 1e-9));
}

TEST_F(ApxCoreTest, PoleIsSnappedOntoAPointToKeep) {
  // A 2 x 2 grid whose first row nearly collapses; the points are (l, k) at l + 3 k.
  auto grid = [](brArray<brVector> *q, brArray<brVector> *du, brArray<brVector> *dv) {
    *q = brArray<brVector>(9);
    *du = brArray<brVector>(9);
    *dv = brArray<brVector>(9);
    for (int k = 0; k < 3; k++)
      for (int l = 0; l < 3; l++) {
        double r = k == 0 ? 0.02 : k;
        (*q)[l + 3 * k] = brVector(r * l / 2.0, k, 0.01 * l);
        (*du)[l + 3 * k] = brVector(r / 2.0, 0, 0.01);
        (*dv)[l + 3 * k] = brVector(0, 1, 0);
      }
  };
  brArray<double> u(3), v(3);
  for (int i = 0; i < 3; i++) u[i] = v[i] = i / 2.0;
  struct Case {
    char const *what;
    std::vector<brVector> keep;
    double t;
    int snapped;
    brVector pole;
  } cases[] = {
      {"onto the point to keep", {{5, 5, 5}, {0.03, 0.02, 0.0}}, 0.5, 1, {0.03, 0.02, 0.0}},
      {"onto the corners' middle", {{0.5, 0.5, 0}}, 0.5, 1, {0.01, 0, 0.01}},
      {"row wider than the tolerance", {{0.01, 0, 0.01}}, 0.01, 0, {}},
      {"no points to keep", {}, 0.5, 0, {}},
  };
  for (auto const &c : cases) {
    brArray<brVector> q, du, dv;
    grid(&q, &du, &dv);
    brArray<brVector> uMid(6), vMid(6);
    for (int i = 0; i < 6; i++) uMid[i] = vMid[i] = brVector(9, 9, 9);
    brArray<brVector> keep = Arr(c.keep);
    int r = brAdvOp1::SnapDegenSides(u, v, q, du, dv, uMid, vMid, c.t, c.keep.empty() ? nullptr : &keep);
    EXPECT_EQ(r, c.snapped) << c.what;
    for (int l = 0; l < 3; l++) {
      if (c.snapped) {
        EXPECT_TRUE(q[l].IsSame(c.pole, 1e-12)) << c.what << " " << l;
        EXPECT_TRUE(du[l].IsZero(1e-15)) << c.what << " " << l;
      } else {
        EXPECT_NEAR(q[l].X(), 0.01 * l, 1e-12) << c.what;
      }
      EXPECT_TRUE(q[l + 3].IsSame(brVector(l / 2.0, 1, 0.01 * l), 1e-12)) << c.what;
    }
    // The first row's two midpoints follow the pole; the other row's stay.
    EXPECT_EQ(uMid[0].IsSame(c.pole, 1e-12), c.snapped == 1) << c.what;
    EXPECT_EQ(uMid[1].IsSame(c.pole, 1e-12), c.snapped == 1) << c.what;
    EXPECT_TRUE(uMid[2].IsSame(brVector(9, 9, 9), 0)) << c.what;
  }
}

TEST_F(ApxCoreTest, NearPoleOfAnApproximationIsMadeExact) {
  // A quarter cone whose tip row spreads over 0.0014; the tip is a point to keep.
  SurfFn cone = [](double u, double v, brVector *p, brVector *du, brVector *dv) {
    double r = 0.001 + v, a = kPi / 2 * u;
    *p = brVector(r * std::cos(a), r * std::sin(a), 1 - v);
    *du = brVector(-r * kPi / 2 * std::sin(a), r * kPi / 2 * std::cos(a), 0);
    *dv = brVector(std::cos(a), std::sin(a), -1);
  };
  brSurface s = GridSurface(cone, 4, 4);
  brVector tip(0, 0, 1);
  std::vector<brVector> keep = {brVector(3, 3, 3), tip};
  brArray<brVector> k = Arr(keep);
  brSurface r = brAdvOp1::ApxSurface(s, 0.01, 0, 0, 0, nullptr, nullptr, &k, 0);
  ASSERT_NE(r.SfData(), nullptr);
  EXPECT_LT(Patches(r), 16);
  for (double u : {0.0, 0.3, 0.5, 1.0}) {
    brVector p;
    r.Eval(u, 0.0, &p, nullptr, nullptr, nullptr);
    EXPECT_TRUE(p.IsSame(tip, 1e-12)) << u;
  }
  brVector far;
  r.Eval(0.5, 1.0, &far, nullptr, nullptr, nullptr);
  EXPECT_NEAR(far.Length(), 1.001, 1e-3);
  // Without the point the tip stays as wide as it was.
  brSurface w = brAdvOp1::ApxSurface(s, 0.01, 0, 0, 0, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(w.SfData(), nullptr);
  brVector c0, c1;
  w.Eval(0.0, 0.0, &c0, nullptr, nullptr, nullptr);
  w.Eval(1.0, 0.0, &c1, nullptr, nullptr, nullptr);
  EXPECT_NEAR((c1 - c0).Length(), 0.001 * std::sqrt(2.0), 1e-9);
}

TEST_F(ApxCoreTest, SideDeviationIsBoundByAShareOfTheSideLength) {
  // A square and its copy 0.0039 above it: accepted only with t >= 0.0039 on sides of at
  // least 0.078.
  struct Case {
    double side, t;
    int same;
  } cases[] = {{0.08, 0.004, 1}, {0.08, 0.0035, 0}, {0.07, 0.004, 0}, {2.0, 0.004, 1}};
  for (auto const &c : cases) {
    brSurface g = Rectangle(brVector(), brVector(c.side, 0, 0), brVector(0, c.side, 0));
    brSurface k = Rectangle(brVector(0, 0, 0.0039), brVector(c.side, 0, 0), brVector(0, c.side, 0));
    EXPECT_EQ(brAdvOp1::SameSurface(g, k, c.t, 0), c.same) << c.side << " " << c.t;
  }
  // Below the second tolerance any side passes.
  brSurface g = Rectangle(brVector(), brVector(0.01, 0, 0), brVector(0, 0.01, 0));
  brSurface k = Rectangle(brVector(0, 0, 0.0009), brVector(0.01, 0, 0), brVector(0, 0.01, 0));
  EXPECT_EQ(brAdvOp1::SameSurface(g, k, 0.01, 0), 1);
}

TEST_F(ApxCoreTest, SurfacesWithoutKnotsGiveAnEmptySurface) {
  brSurface plane;
  plane.SetPlane(brVector(), brVector(0, 0, 1));
  EXPECT_EQ(brAdvOp1::ApxSurface(plane, 0.01, 0, 0, 1, nullptr, nullptr, nullptr, 1).SfData(), nullptr);
  EXPECT_EQ(brAdvOp1::ApxSurface(brSurface(), 0.01, 0, 0, 1, nullptr, nullptr, nullptr, 1).SfData(), nullptr);
}
