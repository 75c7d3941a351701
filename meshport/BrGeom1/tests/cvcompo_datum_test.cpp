// The composite curve datum: Hermite builds, B-splines against de Boor evaluation, arcs,
// joint parameters, refusals of input the builds cannot use, and the record.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_test_env.h"
#include "brCvCompo.h"
#include "brError.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

template <class T> brArray<T> Arr(std::vector<T> const &v) { return brArray<T>(v.data(), static_cast<int>(v.size())); }

// De Boor evaluation of the cubic B-spline at u in [t3, tn]: the outside truth.
brVector DeBoor(std::vector<double> const &t, std::vector<brVector> const &d, double u) {
  int n = static_cast<int>(d.size());
  int k = 3;
  while (k < n - 1 && u >= t[k + 1]) k++;
  brVector a[4];
  for (int j = 0; j < 4; j++) a[j] = d[k - 3 + j];
  for (int r = 1; r <= 3; r++)
    for (int j = 3; j >= r; j--) {
      int i = k - 3 + j;
      double den = t[i + 4 - r] - t[i];
      double al = den > 0.0 ? (u - t[i]) / den : 0.0;
      a[j] = (1.0 - al) * a[j - 1] + al * a[j];
    }
  return a[3];
}

std::vector<brVector> Wiggle(int n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-5.0, 5.0);
  std::vector<brVector> d;
  for (int i = 0; i < n; i++) d.emplace_back(i + u(g) * 0.2, u(g), u(g));
  return d;
}

}  // namespace

class CvCompoTest : public ModelTest {};

TEST_F(CvCompoTest, BsplineMatchesDeBoorAndProjectsBack) {
  struct Case {
    char const *what;
    std::vector<double> knots;
  } cases[] = {
      {"clamped uniform", {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5}},
      {"open ends", {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"double start and end", {-1, 0, 0.5, 0.5, 1.5, 2, 3.5, 3.8, 4, 4, 5, 6}},
      {"double interior knot", {0, 0, 0, 0, 1, 2, 2, 3, 4, 4, 4, 4}},
      {"uneven", {0, 0, 0, 0, 0.1, 0.15, 0.7, 2.5, 3, 3, 3, 3}},
  };
  std::mt19937 g(7);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  for (auto const &c : cases) {
    int n = static_cast<int>(c.knots.size()) - 4;
    auto d = Wiggle(n, 11);
    brCvCompo cv;
    cv.InitIdx(n, c.knots.data(), d.data(), 0.0, 0);
    EXPECT_EQ(cv.Check(), 0) << c.what;
    double t3 = c.knots[3], tn = c.knots[n];
    for (int k = 0; k < 200; k++) {
      double u = U(g);
      brVector p, e = DeBoor(c.knots, d, t3 + u * (tn - t3));
      cv.Eval(u, &p, nullptr, nullptr);
      ASSERT_NEAR((p - e).Length(), 0.0, 1e-12) << c.what << " at " << u;
      brVector foot;
      double t = -1.0, dist = -1.0;
      ASSERT_EQ(cv.Project(e, &foot, &t, &dist, 1, 0.0, 0, 0.0), 1) << c.what;
      EXPECT_LT((foot - e).Length(), 1e-9) << c.what << " at " << u;
      EXPECT_LT(dist, 1e-9);
    }
  }
}

TEST_F(CvCompoTest, BsplineShapes) {
  // Four control points on clamped knots: one segment over the control points themselves.
  std::vector<double> k1 = {0, 0, 0, 0, 1, 1, 1, 1};
  auto d = Wiggle(4, 3);
  brCvCompo one;
  one.InitIdx(4, k1.data(), d.data(), 0.0, 0);
  ASSERT_EQ(one.SegNum(), 1);
  for (int i = 0; i < 4; i++) EXPECT_VEC_NEAR(one.CtlPnt(i), d[i].X(), d[i].Y(), d[i].Z(), 1e-15);
  // A triple interior knot is a corner: rebuilt through the segment descriptions, it still
  // passes through the corner control point and ends where the spline does.
  std::vector<double> k3 = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
  auto e = Wiggle(7, 5);
  brCvCompo corner;
  corner.InitIdx(7, k3.data(), e.data(), 0.0, 0);
  EXPECT_EQ(corner.Check(), 0);
  EXPECT_EQ(corner.SegNum(), 2);
  EXPECT_VEC_NEAR(corner.Pnts()[3], e[3].X(), e[3].Y(), e[3].Z(), 1e-12);
  EXPECT_VEC_NEAR(corner.EndPnt(), e[6].X(), e[6].Y(), e[6].Z(), 1e-12);
}

TEST_F(CvCompoTest, HermiteThroughPointsAndDerivatives) {
  std::vector<double> t = {0.0, 0.3, 0.45, 1.0};
  std::vector<brVector> P = {brVector(0, 0, 0), brVector(1, 2, 0), brVector(2, 2, 1), brVector(4, 0, 0)};
  std::vector<brVector> D = {brVector(3, 5, 0), brVector(4, 1, 2), brVector(2, -1, 1), brVector(1, -6, 0)};
  brCvCompo c;
  c.InitPnt(Arr(t), Arr(P), Arr(D), 0.0, 0);
  ASSERT_EQ(c.Check(), 0);
  ASSERT_EQ(c.SegNum(), 3);
  for (int j = 0; j < 4; j++) {
    brVector p, d;
    c.Eval(t[j], &p, &d, nullptr);
    EXPECT_VEC_NEAR(p, P[j].X(), P[j].Y(), P[j].Z(), 1e-12);
    EXPECT_VEC_NEAR(d, D[j].X(), D[j].Y(), D[j].Z(), 1e-12);
  }
  // Knot data gives the same joints back.
  brArray<double> k;
  brArray<brVector> jp, jd;
  EXPECT_EQ(c.KnotData(&k, &jp, &jd), 3);
  for (int j = 0; j < 4; j++) {
    EXPECT_DOUBLE_EQ(k[j], t[j]);
    EXPECT_VEC_NEAR(jd[j], D[j].X(), D[j].Y(), D[j].Z(), 1e-12);
  }
  // Empty middle points: exactly the Hermite build.
  brCvCompo ex;
  ex.InitPntEx(Arr(t), Arr(P), Arr(D), brArray<brVector>(), 0.0, 0);
  for (int i = 0; i < c.CtlNum(); i++) EXPECT_EQ(std::memcmp(&ex.Pnts()[i], &c.Pnts()[i], sizeof(brVector)), 0);
  // Two points and no derivatives: a straight segment, linear in t.
  brCvCompo line;
  line.InitPnt(Arr<double>({0, 1}), Arr<brVector>({brVector(0, 0, 0), brVector(3, 6, 0)}), brArray<brVector>(), 0, 0);
  brVector p;
  line.Eval(0.25, &p, nullptr, nullptr);
  EXPECT_VEC_NEAR(p, 0.75, 1.5, 0, 1e-15);
  EXPECT_EQ(line.IsLine(nullptr, nullptr, 0.0), 1);
}

TEST_F(CvCompoTest, HermiteSkipsShortIntervals) {
  auto P = [](int m) {
    std::vector<brVector> v;
    for (int i = 0; i < m; i++) v.emplace_back(i, i * i, 0);
    return v;
  };
  struct Case {
    std::vector<double> t;
    int segs;
  } cases[] = {
      {{0, 0.5, 0.5 + 1e-12, 1}, 2},  // the third point is skipped
      {{0, 0.4, 1 - 1e-12, 1}, 2},   // short last interval: the last kept segment is redone
      {{0, 1e-12, 2e-12, 1e-11}, 1},  // all short: one segment from first to last point
  };
  for (auto const &c : cases) {
    int m = static_cast<int>(c.t.size());
    auto pts = P(m);
    std::vector<brVector> d(m, brVector(1, 1, 1));
    brCvCompo cv;
    cv.InitPnt(Arr(c.t), Arr(pts), Arr(d), 0.0, 0);
    EXPECT_EQ(cv.SegNum(), c.segs);
    EXPECT_VEC_NEAR(cv.StrPnt(), 0, 0, 0, 0);
    EXPECT_VEC_NEAR(cv.EndPnt(), pts[m - 1].X(), pts[m - 1].Y(), 0, 0);
  }
}

TEST_F(CvCompoTest, MiddlePointsAdaptTangents) {
  EXPECT_EQ(brCvCompo::MidFactor(brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(1, 1, 0),
                                 brVector(0.5, 3, 0)),
            1.0);
  // The middle on the chord midpoint asks for no bulge: the lower limit.
  EXPECT_DOUBLE_EQ(brCvCompo::MidFactor(brVector(0, 0, 0), brVector(3, 0, 0), brVector(3, 3, 0), brVector(3, -3, 0),
                                        brVector(1.5, 0, 0)),
                   0.5);
  // A middle point far out asks for more than the upper limit.
  EXPECT_DOUBLE_EQ(brCvCompo::MidFactor(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, -1, 0),
                                        brVector(0.5, 100, 0)),
                   2.0);
  // InitPntEx keeps the points and scales the tangents by the factors.
  std::vector<double> t = {0, 0.5, 1};
  std::vector<brVector> P = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(4, 0, 0)};
  std::vector<brVector> D = {brVector(0, 8, 0), brVector(4, 0, 0), brVector(0, -8, 0)};
  std::vector<brVector> Q = {brVector(1, 1.5, 0), brVector(3, 0.2, 0)};
  brCvCompo c;
  c.InitPntEx(Arr(t), Arr(P), Arr(D), Arr(Q), 0.0, 0);
  EXPECT_EQ(c.Check(), 0);
  ASSERT_EQ(c.SegNum(), 2);
  EXPECT_VEC_NEAR(c.Pnts()[3], 2, 0, 0, 1e-12);
}

TEST_F(CvCompoTest, RefusesWhatItCannotBuild) {
  std::vector<double> good = {0, 0, 0, 0, 1, 1, 1, 1};
  auto d = Wiggle(8, 1);
  std::vector<brVector> P3 = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0)};
  std::vector<brVector> on = {brVector(0, 0, 0), brVector(1, 0, 0)};
  struct Case {
    char const *what;
    std::function<void(brCvCompo &)> build;
    bool vector;  // brErrInvVector rather than brErrInvParam
  } cases[] = {
      {"one point", [&](brCvCompo &c) { c.InitPnt(Arr<double>({0}), Arr(std::vector<brVector>(1)), Arr(std::vector<brVector>(1)), 0, 0); }, false},
      {"fewer derivatives", [&](brCvCompo &c) { c.InitPnt(Arr<double>({0, 0.5, 1}), Arr(P3), Arr(on), 0, 0); }, false},
      {"fewer parameters", [&](brCvCompo &c) { c.InitPnt(Arr<double>({0, 1}), Arr(P3), Arr(P3), 0, 0); }, false},
      {"falling parameters", [&](brCvCompo &c) { c.InitPnt(Arr<double>({0, 0.7, 0.2}), Arr(P3), Arr(P3), 0, 0); }, false},
      {"no span", [&](brCvCompo &c) { c.InitPnt(Arr<double>({0.5, 0.5}), Arr(on), brArray<brVector>(), 0, 0); }, false},
      {"no parameter share", [&](brCvCompo &c) { c.InitPntEx(Arr<double>({0, 1}), Arr(on), Arr<brVector>({brVector(1, 0, 0), brVector(0, 1, 0)}), Arr<brVector>({brVector(0, 0, 0)}), 0, 0); }, true},
      {"three control points", [&](brCvCompo &c) { c.InitIdx(3, good.data(), d.data(), 0, 0); }, false},
      {"empty domain", [&](brCvCompo &c) { std::vector<double> k = {0, 0, 0, 1, 1, 1, 1, 1}; c.InitIdx(4, k.data(), d.data(), 0, 0); }, false},
      {"falling knots", [&](brCvCompo &c) { std::vector<double> k = {0, 0, 0, 0, 2, 1, 3, 3, 3, 3}; c.InitIdx(6, k.data(), d.data(), 0, 0); }, false},
      {"quadruple knot", [&](brCvCompo &c) { std::vector<double> k = {0, 0, 0, 0, 1, 2, 2, 2, 2, 3, 3, 3, 3}; c.InitIdx(9, k.data(), d.data(), 0, 0); }, false},
      {"no knots", [&](brCvCompo &c) { c.InitIdx(4, nullptr, d.data(), 0, 0); }, false},
      {"no segments", [&](brCvCompo &c) { c.InitCnt(0, Arr(on), Arr(on), brArray<brVector>(), 0, 0); }, false},
      {"short tangents", [&](brCvCompo &c) { c.InitCnt(2, Arr(P3), Arr(on), brArray<brVector>(), 0, 0); }, false},
      {"point on axis", [&](brCvCompo &c) { c.InitVec(brVector(0, 0, 5), brVector(0, 0, 0), brVector(0, 0, 1), Arr<double>({1.0}), 0, 0); }, true},
      {"no axis", [&](brCvCompo &c) { c.InitVec(brVector(1, 0, 0), brVector(0, 0, 0), brVector(0, 0, 0), Arr<double>({1.0}), 0, 0); }, true},
      {"no angles", [&](brCvCompo &c) { c.InitVec(brVector(1, 0, 0), brVector(0, 0, 0), brVector(0, 0, 1), brArray<double>(), 0, 0); }, false},
  };
  for (auto const &c : cases) {
    brCvCompo cv;
    bool param = false, vec = false;
    try {
      c.build(cv);
    } catch (brErrInvParam const &) {
      param = true;
    } catch (brErrInvVector const &) {
      vec = true;
    }
    EXPECT_EQ(vec, c.vector) << c.what;
    EXPECT_EQ(param, !c.vector) << c.what;
    EXPECT_EQ(cv.SegNum(), 0) << c.what;
    // What is left answers as an empty curve.
    brVector p;
    cv.Eval(0.5, &p, nullptr, nullptr);
    EXPECT_EQ(cv.Project(brVector(1, 1, 1), nullptr, nullptr, nullptr, 0, 0.0, 0, 0.0), 0) << c.what;
  }
}

TEST_F(CvCompoTest, ArcsAreRecognised) {
  // Four quarter arcs with middle points on the circle: one exact arc of four equal pieces;
  // at radius 100 each quarter is halved.
  for (double r : {1.0, 10.0, 100.0}) {
    double L = 4.0 * std::tan(kPi / 8.0) * r;
    std::vector<brVector> P, T, Q;
    for (int i = 0; i <= 4; i++) P.emplace_back(r * std::cos(i * kPi / 2), r * std::sin(i * kPi / 2), 0);
    for (int i = 0; i < 4; i++) {
      double a0 = i * kPi / 2, a1 = a0 + kPi / 2, am = a0 + kPi / 4;
      T.emplace_back(-L * std::sin(a0), L * std::cos(a0), 0);
      T.emplace_back(-L * std::sin(a1), L * std::cos(a1), 0);
      Q.emplace_back(r * std::cos(am), r * std::sin(am), 0);
    }
    brCvCompo c;
    c.InitCnt(4, Arr(P), Arr(T), Arr(Q), 0.0, 0);
    EXPECT_EQ(c.Check(), 0) << r;
    EXPECT_EQ(c.SegNum(), r < 50 ? 4 : 8) << r;
    for (int i = 0; i < c.SegNum(); i++)
      EXPECT_NEAR(c.Prms()[i + 1] - c.Prms()[i], 1.0 / c.SegNum(), 1e-12) << r;
    brVector centre, axis;
    double radius = 0, angle = 0;
    EXPECT_EQ(c.IsArc(&centre, nullptr, nullptr, &axis, &radius, &angle, 0.0), 1) << r;
    EXPECT_NEAR(radius, r, 1e-9 * r);
    EXPECT_NEAR(angle, 2 * kPi, 1e-9);
    EXPECT_VEC_NEAR(centre, 0, 0, 0, 1e-9 * r);
    // Answered from the cache the second time.
    EXPECT_EQ(c.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 1);
    // An end moved in place out of the plane is asked afresh: no longer an arc.
    brCvCompo bent(c);
    EXPECT_EQ(bent.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 1);
    EXPECT_EQ(bent.ChgPnt(2, brVector(r, 0, r), 0, 1), &bent);
    EXPECT_EQ(bent.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 0) << r;
    // Without middle points the arc path is never taken: a general curve.
    brCvCompo g;
    g.InitCnt(4, Arr(P), Arr(T), brArray<brVector>(), 0.0, 0);
    EXPECT_EQ(g.SegNum(), 4);
  }
  // An arc swept about an axis answers the arc test with its radius and angle; a parameter
  // space arc keeps its space type in every view.
  struct Sweep {
    std::vector<double> angles;
    double tol;
    int pieces;
    brSpType sp;
  } sweeps[] = {{{0.5, 0.5}, 0.0, 2, 0}, {{0.5, 0.5}, 1e-3, 1, 0}, {{1.0, 1.0, 1.5}, 0.0, 3, 1}};
  for (auto const &s : sweeps) {
    brCvCompo c;
    brVector start = s.sp ? brVector(0.75, 0.5, 0) : brVector(3, 1, 2);
    brVector ap = s.sp ? brVector(0.5, 0.5, 0) : brVector(1, 1, 0), ad = brVector(0, 0, s.sp ? 2 : 1);
    c.InitVec(start, ap, ad, Arr(s.angles), s.tol, s.sp);
    EXPECT_EQ(c.Check(), 0);
    EXPECT_EQ(c.SegNum(), s.pieces);
    EXPECT_EQ(c.SpType(), s.sp);
    double W = 0.0;
    for (double a : s.angles) W += a;
    double R = (start - brVector(ap.X(), ap.Y(), start.Z())).Length(), radius = 0, angle = 0;
    EXPECT_EQ(c.IsArc(nullptr, nullptr, nullptr, nullptr, &radius, &angle, 0.0), 1);
    EXPECT_NEAR(radius, R, 1e-9);
    EXPECT_NEAR(angle, W, 1e-9);
    brVector mid;
    c.Eval(0.5, &mid, nullptr, nullptr);
    EXPECT_NEAR((mid - brVector(ap.X(), ap.Y(), start.Z())).Length(), R, 1e-3 * R);
  }
  // With a tolerance an empty sweep is divided like any other: one piece of no angle, which
  // stays at the start point (without one it is refused, see above).
  brCvCompo none;
  none.InitVec(brVector(3, 1, 2), brVector(1, 1, 0), brVector(0, 0, 1), brArray<double>(), 1e-3, 0);
  EXPECT_EQ(none.Check(), 0);
  EXPECT_EQ(none.SegNum(), 1);
  EXPECT_VEC_NEAR(none.EndPnt(), 3, 1, 2, 1e-15);
}

TEST_F(CvCompoTest, JointParametersFromTangentLengths) {
  brArray<int> kept;
  // Segment 1 (share 5) anchors with length 1; segment 0 gets 2 / 4.
  brArray<double> k = brCvCompo::JointParams(Arr<double>({1, 2, 4, 1}), 1e-9, &kept);
  ASSERT_EQ(k.Size(), 3);
  EXPECT_DOUBLE_EQ(k[1], 1.0 / 3.0);
  EXPECT_EQ(k[2], 1.0);
  // A middle segment without tangents is dropped; nothing at all gives uniform joints.
  k = brCvCompo::JointParams(Arr<double>({1, 1, 0, 0, 1, 1}), 1e-9, &kept);
  ASSERT_EQ(k.Size(), 3);
  EXPECT_EQ(kept[0], 0);
  EXPECT_EQ(kept[2], 3);
  k = brCvCompo::JointParams(Arr<double>({0, 0, 0, 0, 0, 0}), 1e-9, &kept);
  ASSERT_EQ(k.Size(), 4);
  EXPECT_DOUBLE_EQ(k[1], 1.0 / 3.0);
  // A kept segment whose facing tangent vanishes still gets a share.
  k = brCvCompo::JointParams(Arr<double>({1, 0, 0, 1}), 1e-9, &kept);
  ASSERT_EQ(k.Size(), 3);
  EXPECT_GT(k[1], 0.0);
  EXPECT_LT(k[1], 1.0);
  // Through InitCnt: the joint lies where the tangent lengths put it, and the curve is C1.
  std::vector<brVector> P = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(3, 0, 0)};
  std::vector<brVector> T = {brVector(1, 0, 0), brVector(2, 0, 0), brVector(4, 0, 0), brVector(1, 0, 0)};
  brCvCompo c;
  c.InitCnt(2, Arr(P), Arr(T), brArray<brVector>(), 0.0, 0);
  EXPECT_EQ(c.Check(), 0);
  EXPECT_DOUBLE_EQ(c.Prms()[1], 1.0 / 3.0);
}

TEST_F(CvCompoTest, SnappedDivisionOntoJoints) {
  brArray<double> out;
  EXPECT_EQ(brCvCompo::SnapDiv(4, Arr<double>({0, 0.1, 0.3, 0.55, 0.9, 1}), &out), 1);
  std::vector<double> want = {0, 0.3, 0.55, 0.75, 1};
  ASSERT_EQ(out.Size(), 5);
  for (int i = 0; i < 5; i++) EXPECT_DOUBLE_EQ(out[i], want[i]);
  EXPECT_EQ(brCvCompo::SnapDiv(2, Arr<double>({0, 0.2, 0.45, 1}), &out), 1);
  ASSERT_EQ(out.Size(), 3);
  EXPECT_DOUBLE_EQ(out[1], 0.45);
  EXPECT_EQ(brCvCompo::SnapDiv(5, Arr<double>({0, 0.2, 0.4, 0.6, 0.8, 1}), &out), 0);
  EXPECT_EQ(out.Size(), 0);
  EXPECT_EQ(brCvCompo::FindSeg(0.3, Arr<double>({0, 0.1, 0.3, 0.55, 1})), 2);
  EXPECT_EQ(brCvCompo::FindSeg(1.0, Arr<double>({0, 0.1, 0.3, 0.55, 1})), 3);
  EXPECT_EQ(brCvCompo::FindSeg(-2.0, Arr<double>({0, 0.1, 0.3, 0.55, 1})), 0);
}

TEST_F(CvCompoTest, RecordsRoundTripAndTruncationsAreRefused) {
  std::vector<double> k = {0, 0, 0, 0, 0.3, 1.1, 2, 2, 2, 2};
  auto d = Wiggle(6, 9);
  brCvCompo c;
  c.InitIdx(6, k.data(), d.data(), 0.0, 1);
  std::vector<double> k1 = {0, 0, 0, 0, 1, 1, 1, 1};
  brCvCompo one;
  one.InitIdx(4, k1.data(), d.data(), 0.0, 0);
  for (brCvCompo *src : {&c, &one})
    for (int mode : {1, 0}) {
      int len = 0;
      char *buf = src->Print(mode, &len);
      ASSERT_GT(len, 0);
      int used = -1;
      std::string rec(buf, len);
      rec += '\n';  // records are followed by more of the file
      brCvCompo back(mode, rec.data(), len + 1, &used);
      EXPECT_EQ(used, len) << mode;
      EXPECT_EQ(back.SpType(), src->SpType());
      ASSERT_EQ(back.SegNum(), src->SegNum());
      EXPECT_EQ(back.Check(), 0);
      for (int i = 0; i < back.CtlNum(); i++) EXPECT_LT((back.Pnts()[i] - src->Pnts()[i]).Length(), 1e-12);
      for (int i = 0; i <= back.SegNum(); i++) EXPECT_DOUBLE_EQ(back.Prms()[i], src->Prms()[i]);
      // Every cut short is refused without a throw.
      for (int cut = 0; cut < len; cut++) {
        int u = -1;
        brCvCompo part(mode, buf, cut, &u);
        EXPECT_EQ(u, 0) << mode << " cut at " << cut;
      }
      // Another tag in any of its seven characters is another record.
      int tag = mode ? 1 : 0;
      for (int i = 0; i < 7; i++) {
        std::string other(buf, len);
        other[tag + i] = other[tag + i] == 'x' ? 'y' : 'x';
        int u = -1;
        EXPECT_THROW(brCvCompo(mode, other.data(), len, &u), brErrInvFormat);
      }
      std::free(buf);
    }
  // Counts that do not fit what is present, and parameters that run backwards.
  char const *bad[] = {
      "cvcompo 0 -1\n\n2\n0 0 0 1 1 1\n2\n0 0 0 1 1 1",
      "cvcompo 0 5\n0.5\n3\n0 0 0 1 1 1 2 2 2\n3\n0 0 0 1 1 1 2 2 2",
      "cvcompo 0 1\n0.5\n2\n0 0 0 1 1 1\n2\n0 0 0 1 1 1",
      "cvcompo 0 1\n0.5\n3\n0 0 0 1 1 1 2 2 2\n2\n0 0 0 1 1 1",
      "cvcompo 0 1\n0.5\n3\n0 0 0 1 1 1 2 2 2\n99999999\n0 0 0 1 1 1 2 2 2",
      "cvcompo 0 1\n1.5\n3\n0 0 0 1 1 1 2 2 2\n3\n0 0 0 1 1 1 2 2 2",
      "cvcompo 7 0\n\n2\n0 0 0 1 1 1\n2\n0 0 0 1 1 1",
  };
  for (char const *b : bad) {
    int u = -1;
    std::string rec = std::string(b) + "\n";
    brCvCompo r(1, rec.data(), static_cast<int>(rec.size()), &u);
    EXPECT_EQ(u, 0) << b;
  }
  std::string okRec = "cvcompo 0 1\n0.5\n3\n0 0 0 1 1 1 2 2 2\n3\n0 0 0 1 1 1 2 2 2\n";
  int u = -1;
  brCvCompo r(1, okRec.data(), static_cast<int>(okRec.size()), &u);
  EXPECT_EQ(u, static_cast<int>(okRec.size()) - 1);
  EXPECT_EQ(r.SegNum(), 2);
}

TEST_F(CvCompoTest, CopiesAreIndependent) {
  std::vector<double> k = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  auto d = Wiggle(5, 2);
  brCvCompo c;
  c.InitIdx(5, k.data(), d.data(), 0.0, 0);
  brCvCompo *cp = static_cast<brCvCompo *>(c.Copy());
  cp->Move(brVector(1, 0, 0));
  EXPECT_EQ(cp->Check(), 0);
  EXPECT_VEC_NEAR(c.StrPnt(), d[0].X(), d[0].Y(), d[0].Z(), 0);
  EXPECT_VEC_NEAR(cp->StrPnt(), d[0].X() + 1, d[0].Y(), d[0].Z(), 1e-15);
  delete cp;
}
