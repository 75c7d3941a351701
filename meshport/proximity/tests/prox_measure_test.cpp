#include <cmath>
#include <random>
#include <vector>

#include "../../BrBase1/tests/geom_fixture.h"
#include "brError.h"
#include "brMeasure.h"
#include "prox_reference.h"

namespace {

class MeasureTest : public GeomTest {};

// Triangles kept with their corner pointers, in the leaf-list form.
struct TriList {
  std::vector<brVector> pts;
  std::vector<brVector *> corners;
  std::vector<brTriCorners> list;
  void Add(brVector a, brVector b, brVector c) {
    pts.push_back(a);
    pts.push_back(b);
    pts.push_back(c);
  }
  brTriCorners const *Done() {
    corners.resize(pts.size());
    for (size_t i = 0; i < pts.size(); i++) corners[i] = &pts[i];
    list.clear();
    for (size_t i = 0; i < pts.size(); i += 3) list.push_back(&corners[i]);
    list.push_back(nullptr);
    return list.data();
  }
  brVector const *Tri(size_t k) const { return &pts[3 * k]; }
};

// One triangle against another: the feature search agrees with the reference distance, its
// points lie on their triangles at that distance.
TEST_F(MeasureTest, TrianglePairsMatchReference) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937 rng(seed);
    for (int it = 0; it < 300; it++) {
      TriList a, b;
      brVector sh = ref::RandVec(rng, -1.5, 1.5);
      a.Add(ref::RandVec(rng, -1, 1), ref::RandVec(rng, -1, 1), ref::RandVec(rng, -1, 1));
      b.Add(ref::RandVec(rng, -1, 1) + sh, ref::RandVec(rng, -1, 1) + sh,
            ref::RandVec(rng, -1, 1) + sh);
      brTriCorners const *la = a.Done(), *lb = b.Done();
      brVector p1, p2;
      double d2 = brDistTriSets(la, lb, &p1, &p2);
      double want = ref::TriTri2(a.Tri(0), b.Tri(0));
      SCOPED_TRACE(testing::Message() << "seed " << seed << " it " << it);
      ASSERT_NEAR(std::sqrt(d2), std::sqrt(want), 1e-6);
      EXPECT_NEAR((p1 - p2).Length2(), d2, 1e-9);
      EXPECT_LT(std::sqrt(ref::PointToTri2(a.Tri(0), p1)), 1e-6);
      EXPECT_LT(std::sqrt(ref::PointToTri2(b.Tri(0), p2)), 1e-6);
    }
  }
}

// Small triangles a hair apart or touching: the smallest distance over the lists is the
// brute-force minimum over every pair, and the points lie on the lists at that distance.
TEST_F(MeasureTest, SmallNearTouchingSetsMatchTheBruteForceMinimum) {
  auto check = [](TriList &a, TriList &b) {
    brTriCorners const *la = a.Done(), *lb = b.Done();
    double want = HUGE_VAL;
    for (size_t i = 0; i < a.pts.size() / 3; i++)
      for (size_t j = 0; j < b.pts.size() / 3; j++) want = std::min(want, ref::TriTri2(a.Tri(i), b.Tri(j)));
    brVector p1, p2;
    double d2 = brDistTriSets(la, lb, &p1, &p2);
    // Within a few distance tolerances (1e-6) of the true minimum: a pair that misses being the
    // closest by less than the tolerance may be taken.
    ASSERT_NEAR(std::sqrt(d2), std::sqrt(want), 3e-6);
    EXPECT_NEAR(std::sqrt((p1 - p2).Length2()), std::sqrt(d2), 1e-9);
    double on1 = HUGE_VAL, on2 = HUGE_VAL;
    for (size_t i = 0; i < a.pts.size() / 3; i++) on1 = std::min(on1, ref::PointToTri2(a.Tri(i), p1));
    for (size_t j = 0; j < b.pts.size() / 3; j++) on2 = std::min(on2, ref::PointToTri2(b.Tri(j), p2));
    EXPECT_LT(std::sqrt(on1), 1e-6);
    EXPECT_LT(std::sqrt(on2), 1e-6);
  };
  struct Case {
    char const *name;
    double size, gap;
    brVector a[3], b[3];  // in units of size; b is moved up by gap
  } cases[] = {
      {"face over corner", 0.01, 1e-4, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0.2, 0.2, 0}, {0.9, 0.5, 0.8}, {0.3, 0.9, 0.6}}},
      {"edge across edge", 0.01, 2e-4, {{0, 0, 0}, {1, 0, 0}, {0, 1, -0.5}}, {{0.3, -0.4, 0}, {0.3, 0.6, 0}, {0.8, 0.1, 0.7}}},
      {"corner to corner", 0.005, 5e-5, {{0, 0, 0}, {-1, 0.2, -0.3}, {-0.1, -1, -0.2}}, {{0, 0, 0}, {1, 0.3, 0.4}, {0.2, 1, 0.5}}},
      {"parallel edges", 0.01, 1e-4, {{0, 0, 0}, {1, 0, 0}, {0.5, 0.2, -0.9}}, {{0.2, 0, 0}, {1.3, 0, 0}, {0.6, -0.3, 0.8}}},
      {"edge touching", 0.01, 0.0, {{0, 0, 0}, {1, 0, 0}, {0, 1, -0.5}}, {{0.3, -0.4, 0}, {0.3, 0.6, 0}, {0.8, 0.1, 0.7}}},
      {"corner on face", 0.002, 0.0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0.2, 0.2, 0}, {0.9, 0.5, 0.8}, {0.3, 0.9, 0.6}}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    TriList a, b;
    brVector up(0, 0, c.gap);
    a.Add(c.a[0] * c.size, c.a[1] * c.size, c.a[2] * c.size);
    b.Add(c.b[0] * c.size + up, c.b[1] * c.size + up, c.b[2] * c.size + up);
    check(a, b);
  }
  // Clusters of small triangles around a common point, one cluster moved off by a small gap.
  std::mt19937 rng(2024);
  for (int it = 0; it < 400; it++) {
    SCOPED_TRACE(testing::Message() << "sweep " << it);
    double size = it % 2 ? 0.01 : 0.002;
    double gap = size * std::uniform_real_distribution<double>(0.0, 0.05)(rng);
    TriList a, b;
    brVector off = ref::RandVec(rng, -1, 1);
    off = off * (1.0 / std::sqrt(off.Length2()));
    for (int k = 0; k < 3; k++) {
      brVector c = ref::RandVec(rng, -size, size) * 0.5;
      a.Add(c, c + ref::RandVec(rng, -size, size), c + ref::RandVec(rng, -size, size));
      brVector d = ref::RandVec(rng, -size, size) * 0.5 + off * (gap + size);
      b.Add(d, d + ref::RandVec(rng, -size, size), d + ref::RandVec(rng, -size, size));
    }
    check(a, b);
  }
}

// Lists longer than the first work tables (4096) grow them; the minimum over all pairs.
TEST_F(MeasureTest, LongListsAndEmptyLists) {
  std::mt19937 rng(77);
  TriList a, b;
  for (int i = 0; i < 5000; i++) {
    brVector c = ref::RandVec(rng, -20, 20);
    a.Add(c, c + ref::RandVec(rng, -0.3, 0.3), c + ref::RandVec(rng, -0.3, 0.3));
  }
  b.Add(brVector(30, 0, 0), brVector(31, 0, 0), brVector(30, 1, 0));
  brTriCorners const *la = a.Done(), *lb = b.Done();
  double want = HUGE_VAL;
  for (int i = 0; i < 5000; i++) want = std::min(want, ref::TriTri2(a.Tri(i), b.Tri(0)));
  brVector p1, p2;
  EXPECT_NEAR(std::sqrt(brDistTriSets(la, lb, &p1, &p2)), std::sqrt(want), 1e-6);
  EXPECT_NEAR(std::sqrt(brDistTriSets(lb, la, &p2, &p1)), std::sqrt(want), 1e-6);

  brTriCorners none[1] = {nullptr};
  brVector keep(5, 5, 5);
  EXPECT_EQ(brDistTriSets(none, lb, &keep, nullptr), HUGE_VAL);
  EXPECT_VEC_NEAR(keep, 5, 5, 5, 0);
}

TEST_F(MeasureTest, WorkedPairs) {
  // A triangle above another whose lowest corner stands over the other's inside.
  TriList a, b;
  a.Add(brVector(0, 0, 0), brVector(4, 0, 0), brVector(0, 4, 0));
  b.Add(brVector(1, 1, 2), brVector(5, 5, 6), brVector(-3, 6, 7));
  brVector p1, p2;
  EXPECT_NEAR(brDistTriSets(a.Done(), b.Done(), &p1, &p2), 4.0, 1e-12);
  EXPECT_VEC_NEAR(p1, 1, 1, 0, 1e-12);
  EXPECT_VEC_NEAR(p2, 1, 1, 2, 1e-12);

  // Crossing triangles: 0, both outputs the same common point.
  TriList c;
  c.Add(brVector(1, 1, -1), brVector(1, 1, 1), brVector(6, 6, 0.5));
  EXPECT_EQ(brDistTriSets(a.Done(), c.Done(), &p1, &p2), 0.0);
  EXPECT_VEC_NEAR(p1, p2.X(), p2.Y(), p2.Z(), 0);

  // A rectangle and a copy moved along its normal by 3.
  brVector r[4] = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0), brVector(0, 1, 0)};
  brVector s[4];
  for (int k = 0; k < 4; k++) s[k] = r[k] + brVector(0, 0, 3);
  brVector *pr[4] = {&r[0], &r[1], &r[2], &r[3]}, *ps[4] = {&s[0], &s[1], &s[2], &s[3]};
  EXPECT_NEAR(brDistRectRect(pr, ps), 9.0, 1e-12);
}

TEST_F(MeasureTest, RectanglesMatchReference) {
  // Unit-sized rectangles, and rectangles a few thousandths across that come within a hair of
  // each other or cross.
  for (double scale : {1.0, 0.005})
    for (unsigned seed : {11u, 12u, 13u}) {
      std::mt19937 rng(seed);
      for (int it = 0; it < 200; it++) {
        brVector R[4], S[4];
        auto rect = [&](brVector q[4], brVector sh) {
          brVector c = ref::RandVec(rng, -1, 1) + sh, u = ref::RandVec(rng, -1, 1),
                   w = ref::RandVec(rng, -1, 1);
          w = w - ((w * u) / (u * u)) * u;
          c = c * scale;
          u = u * scale;
          w = w * scale;
          q[0] = c;
          q[1] = c + u;
          q[2] = c + u + w;
          q[3] = c + w;
        };
        rect(R, brVector());
        rect(S, ref::RandVec(rng, -2, 2));
        double want = HUGE_VAL;
        for (int x = 0; x < 2; x++)
          for (int y = 0; y < 2; y++) {
            brVector TA[3] = {R[0], R[1 + x], R[2 + x]}, TB[3] = {S[0], S[1 + y], S[2 + y]};
            want = std::min(want, ref::TriTri2(TA, TB));
          }
        brVector *pr[4] = {&R[0], &R[1], &R[2], &R[3]}, *ps[4] = {&S[0], &S[1], &S[2], &S[3]};
        SCOPED_TRACE(testing::Message() << "scale " << scale << " seed " << seed << " it " << it);
        ASSERT_NEAR(std::sqrt(brDistRectRect(pr, ps)), std::sqrt(want), scale == 1.0 ? 1e-6 : 3e-6);
      }
    }
}

// Intersection test of two convex polygons.
TEST_F(MeasureTest, IntersectCases) {
  auto poly = [](std::vector<brVector> &v, std::vector<brVector *> &p) {
    p.clear();
    for (auto &x : v) p.push_back(&x);
    brCvxPlgn c;
    c.Init(p.data(), static_cast<int>(v.size()));
    return c;
  };
  std::vector<brVector> va = {brVector(0, 0, 0), brVector(4, 0, 0), brVector(0, 4, 0)};
  std::vector<brVector *> pa, pb;
  brCvxPlgn a = poly(va, pa);
  // Overlapping in one plane: only with the coplanar flag.
  std::vector<brVector> vb = {brVector(1, 1, 0), brVector(5, 1, 0), brVector(1, 5, 0)};
  brCvxPlgn b = poly(vb, pb);
  EXPECT_FALSE(a.Intersect(b, 0, nullptr));
  brVector x;
  EXPECT_TRUE(a.Intersect(b, 1, &x));
  // One corner on the plane inside, the others below: touching counts.
  vb = {brVector(1, 1, 0), brVector(2, 1, -1), brVector(1, 2, -1)};
  b = poly(vb, pb);
  EXPECT_TRUE(a.Intersect(b, 0, &x));
  EXPECT_VEC_NEAR(x, 1, 1, 0, 1e-12);
  // Parallel distinct planes.
  vb = {brVector(0, 0, 1), brVector(4, 0, 1), brVector(0, 4, 1)};
  b = poly(vb, pb);
  EXPECT_FALSE(a.Intersect(b, 1, nullptr));
  // Crossing the plane beside the triangle: the intervals do not meet.
  vb = {brVector(10, 10, -1), brVector(11, 10, 1), brVector(10, 11, 1)};
  b = poly(vb, pb);
  EXPECT_FALSE(a.Intersect(b, 0, nullptr));
  // Coplanar with an edge parallel to one of the other's, 10 apart: they meet nowhere.
  vb = {brVector(0, 10, 0), brVector(4, 10, 0), brVector(0, 14, 0)};
  b = poly(vb, pb);
  EXPECT_FALSE(a.Intersect(b, 1, &x)) << x.X() << " " << x.Y() << " " << x.Z();
  // Coplanar, sharing part of an edge only: they meet on it.
  vb = {brVector(2, 0, 0), brVector(6, 0, 0), brVector(4, -3, 0)};
  b = poly(vb, pb);
  ASSERT_TRUE(a.Intersect(b, 1, &x));
  EXPECT_NEAR(x.Y(), 0, 1e-12);
  EXPECT_GE(x.X(), 2 - 1e-12);
  EXPECT_LE(x.X(), 4 + 1e-12);
  // A collinear "triangle" straddling the plane: no plane to settle it.
  vb = {brVector(1, 1, -1), brVector(1, 1, 0), brVector(1, 1, 1)};
  b = poly(vb, pb);
  EXPECT_THROW(a.Intersect(b, 0, nullptr), brErrNoSupport);
  EXPECT_THROW(b.Intersect(a, 0, nullptr), brErrNoSupport);
}

// An edge against a segment in its plane. Parallel ones meet only where they lie on one line and
// their ranges overlap, at a point on both; so does a segment shrunk to a point.
TEST_F(MeasureTest, EdgeCrossOfParallelAndPointSegments) {
  // Whether x lies on the segment a-b (a point when a = b).
  auto onSegment = [](brVector const &x, brVector const &a, brVector const &b) {
    brVector d = b - a;
    double t = d * d > 0 ? (x - a) * d / (d * d) : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    brVector gap = a + t * d - x;
    return gap * gap <= 1e-24;
  };
  brVector corners[3] = {brVector(0, 0, 0), brVector(4, 0, 0), brVector(0, 4, 0)};
  brVector *pc[3] = {&corners[0], &corners[1], &corners[2]};
  brCvxPlgn t;
  t.Init(pc, 3);
  struct Row {
    char const *name;
    brVector a, b;
    bool meets;
  } rows[] = {
      {"crossing", brVector(1, -1, 0), brVector(1, 1, 0), true},
      {"parallel apart", brVector(0, 10, 0), brVector(4, 10, 0), false},
      {"parallel, just off the line", brVector(1, 1e-3, 0), brVector(3, 1e-3, 0), false},
      {"collinear apart", brVector(5, 0, 0), brVector(9, 0, 0), false},
      {"collinear overlapping", brVector(3, 0, 0), brVector(7, 0, 0), true},
      {"collinear reversed, inside", brVector(3, 0, 0), brVector(1, 0, 0), true},
      {"collinear covering", brVector(-2, 0, 0), brVector(9, 0, 0), true},
      {"collinear touching an end", brVector(4, 0, 0), brVector(6, 0, 0), true},
      {"a point on the edge", brVector(2, 0, 0), brVector(2, 0, 0), true},
      {"a point off the edge", brVector(2, 1, 0), brVector(2, 1, 0), false},
      {"a point past the end", brVector(5, 0, 0), brVector(5, 0, 0), false},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(r.name);
    brVector x(-99, -99, -99);
    bool meets = t.EdgeCross(0, r.a, r.b, &x) != 0;
    EXPECT_EQ(meets, r.meets) << x.X() << " " << x.Y() << " " << x.Z();
    if (meets && r.meets) {
      EXPECT_TRUE(onSegment(x, corners[0], corners[1])) << x.X() << " " << x.Y() << " " << x.Z();
      EXPECT_TRUE(onSegment(x, r.a, r.b)) << x.X() << " " << x.Y() << " " << x.Z();
    }
  }
  // An edge shrunk to a point meets a segment through it, and not one beside it.
  brVector dot[3] = {brVector(1, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)};
  brVector *pd[3] = {&dot[0], &dot[1], &dot[2]};
  t.Init(pd, 3);
  brVector x;
  EXPECT_TRUE(t.EdgeCross(0, brVector(0, 0, 0), brVector(3, 0, 0), &x));
  EXPECT_VEC_NEAR(x, 1, 0, 0, 1e-12);
  EXPECT_FALSE(t.EdgeCross(0, brVector(0, 2, 0), brVector(3, 2, 0), &x));
}

// A point that no region claims (here a record whose slabs were spoiled on purpose, as
// tolerance gaps can leave one) measures as the least distance over all features.
TEST_F(MeasureTest, UnclaimedPointTakesTheNearestFeature) {
  brVector q[3] = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(0, 2, 0)};
  brVector *pq[3] = {&q[0], &q[1], &q[2]};
  brVorPlgn r;
  r.Set(pq, 3);
  for (int k = 0; k < 3; k++) {
    r.s[k] = 1e9;
    r.t[k] = -1e9;
  }
  struct Case {
    brVector p;
    double d2;
    int code;
  };
  for (Case c : {Case{brVector(-1, -1, 0), 2.0, 1}, Case{brVector(1, -2, 1), 5.0, 2},
                 Case{brVector(3, 3, 0), 8.0, 4}}) {
    ASSERT_EQ(r.Feature(c.p), -1);
    int code = -1;
    brVector cl;
    EXPECT_NEAR(r.PntDist2(c.p, &code, &cl), c.d2, 1e-12);
    EXPECT_EQ(code, c.code);
    EXPECT_NEAR((cl - c.p).Length2(), c.d2, 1e-12);
  }
}

}  // namespace
