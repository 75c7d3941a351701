#include <cmath>
#include <random>

#include "../../BrBase1/tests/geom_fixture.h"
#include "brRSSTree.h"
#include "prox_reference.h"

namespace {

class RSSDistTest : public GeomTest {};

double const kInf = HUGE_VAL;

// Triangle pairs from random corners against the reference: the distance agrees, the two
// points lie on their own triangles and are that distance apart, and no vertex pair is
// closer than the answer. Small scales are the triangles of fine meshes, where tolerance
// tests on unnormalised products used to go wrong.
TEST_F(RSSDistTest, TriangleDistanceMatchesReference) {
  struct Case {
    unsigned seed;
    double scale;
  };
  for (Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{5, 10}, Case{8, 1e-2}, Case{13, 1e-2},
                 Case{21, 2e-3}, Case{34, 5e-3}}) {
    std::mt19937 rng(c.seed);
    double tol = 2e-6;
    for (int it = 0; it < 300; it++) {
      brVector A[3], B[3];
      for (auto &v : A) v = c.scale * ref::RandVec(rng, -1, 1);
      brVector shift = ref::RandVec(rng, -1.5, 1.5);
      for (auto &v : B) v = c.scale * (ref::RandVec(rng, -1, 1) + shift);
      brVector pa, pb;
      double d2 = brRSSTriDist2(A, B, &pa, &pb);
      double want = ref::TriTri2(A, B);
      SCOPED_TRACE(testing::Message() << "seed " << c.seed << " it " << it);
      ASSERT_NEAR(std::sqrt(d2), std::sqrt(want), tol);
      EXPECT_NEAR((pa - pb).Length(), std::sqrt(d2), 1e-9);
      EXPECT_LT(std::sqrt(ref::PointToTri2(A, pa)), tol);
      EXPECT_LT(std::sqrt(ref::PointToTri2(B, pb)), tol);
      for (auto const &a : A)
        for (auto const &b : B) EXPECT_LE(d2, (a - b).Length2() + 1e-12);
    }
  }
}

// Rectangle pairs: the squared distance agrees with the reference over the two triangles of
// each rectangle.
TEST_F(RSSDistTest, RectangleDistanceMatchesReference) {
  for (unsigned seed : {4u, 7u, 11u, 19u}) {
    std::mt19937 rng(seed);
    for (int it = 0; it < 200; it++) {
      auto rect = [&](brVector R[4], brVector shift) {
        brVector c = ref::RandVec(rng, -1, 1) + shift, u = ref::RandVec(rng, -1, 1),
                 w = ref::RandVec(rng, -1, 1);
        w = w - ((w * u) / (u * u)) * u;  // perpendicular sides
        R[0] = c;
        R[1] = c + u;
        R[2] = c + u + w;
        R[3] = c + w;
      };
      brVector R[4], S[4];
      rect(R, brVector());
      rect(S, ref::RandVec(rng, -2, 2));
      double want = kInf;
      for (int a = 0; a < 2; a++)
        for (int b = 0; b < 2; b++) {
          brVector TA[3] = {R[0], R[1 + a], R[2 + a]}, TB[3] = {S[0], S[1 + b], S[2 + b]};
          want = std::min(want, ref::TriTri2(TA, TB));
        }
      SCOPED_TRACE(testing::Message() << "seed " << seed << " it " << it);
      ASSERT_NEAR(std::sqrt(brRSSRectDist2(R, S)), std::sqrt(want), 1e-6);
    }
  }
}

// The rectangle's own steps against the reference over its two triangles: a point is measured
// only where it lies above the rectangle, a segment crosses it exactly when it hits one of
// the two triangles, and a segment parallel above it measures its height.
TEST_F(RSSDistTest, RectangleStepsMatchReference) {
  std::mt19937 rng(23);
  int above = 0, crossing = 0;
  for (int it = 0; it < 400; it++) {
    brVector c = ref::RandVec(rng, -1, 1), u = ref::RandVec(rng, -1, 1), w = ref::RandVec(rng, -1, 1);
    w = w - ((w * u) / (u * u)) * u;
    brVector R[4] = {c, c + u, c + u + w, c + w};
    brVector T1[3] = {R[0], R[1], R[2]}, T2[3] = {R[0], R[2], R[3]};
    brVector n = u % w;
    n = n / n.Length();
    SCOPED_TRACE(testing::Message() << "it " << it);

    brVector q = ref::RandVec(rng, -2, 2);
    double a = (q - c) * u / (u * u), b = (q - c) * w / (w * w);
    double got = brRSSPntRectDist2(R, q);
    if (a > 1e-6 && a < 1 - 1e-6 && b > 1e-6 && b < 1 - 1e-6) {
      above++;
      double want = std::min(ref::PointToTri2(T1, q), ref::PointToTri2(T2, q));
      ASSERT_NEAR(got, want, 1e-9);
    } else if (a < -1e-6 || a > 1 + 1e-6 || b < -1e-6 || b > 1 + 1e-6) {
      EXPECT_EQ(got, kInf);
    }

    brVector S[2] = {ref::RandVec(rng, -2, 2), ref::RandVec(rng, -2, 2)};
    bool hit = ref::SegHitsTri(S[0], S[1], T1) || ref::SegHitsTri(S[0], S[1], T2);
    crossing += hit;
    EXPECT_EQ(brRSSSegRectCross(R, S) != 0, hit);

    // Parallel at height h: over the rectangle when its projection starts inside.
    double h = 0.5 + it % 3;
    double s0 = (it % 5) * 0.3 - 0.3;
    brVector P[2] = {c + s0 * u + 0.5 * w + h * n, c + (s0 + 0.2) * u + 0.5 * w + h * n};
    if (s0 > -0.2)
      EXPECT_NEAR(brRSSParSegRectDist2(kInf, R, P), h * h, 1e-9);
    else
      EXPECT_EQ(brRSSParSegRectDist2(kInf, R, P), kInf);
    EXPECT_EQ(brRSSParSegRectDist2(0.1, R, P), 0.1);
  }
  EXPECT_GT(above, 5);
  EXPECT_GT(crossing, 5);
}

// Degenerate triangles are measured as the segment or the point they are; a point-like
// triangle is never "inside" a far triangle.
TEST_F(RSSDistTest, DegenerateTriangles) {
  brVector tri[3] = {brVector(0, 0, 0), brVector(4, 0, 0), brVector(0, 4, 0)};
  brVector pnt[3] = {brVector(1, 1, 3), brVector(1, 1, 3), brVector(1, 1, 3)};
  brVector pa, pb;
  EXPECT_DOUBLE_EQ(brRSSTriDist2(pnt, tri, &pa, &pb), 9.0);
  EXPECT_VEC_NEAR(pa, 1, 1, 3, 1e-12);
  EXPECT_VEC_NEAR(pb, 1, 1, 0, 1e-12);
  EXPECT_DOUBLE_EQ(brRSSTriDist2(tri, pnt, &pa, &pb), 9.0);

  // Collinear corners: a segment along the longest edge (here T0-T2).
  brVector seg[3] = {brVector(0, 0, 2), brVector(1, 0, 2), brVector(3, 0, 2)};
  EXPECT_DOUBLE_EQ(brRSSTriDist2(seg, tri, &pa, &pb), 4.0);
  brVector far[3] = {brVector(10, 0, 0), brVector(11, 0, 0), brVector(12, 0, 0)};
  EXPECT_DOUBLE_EQ(brRSSTriDist2(seg, far, &pa, &pb), 4.0 + 49.0);

  brVector p2[3] = {brVector(5, 5, 5), brVector(5, 5, 5), brVector(5, 5, 5)};
  EXPECT_DOUBLE_EQ(brRSSTriDist2(pnt, p2, &pa, &pb), 16.0 + 16.0 + 4.0);

  // Two longest edges of equal length (T0 = T1): the segment is T2 T1, so it starts at T2, and a
  // parallel segment is measured from there.
  brVector tie[3] = {brVector(0, 0, 0), brVector(0, 0, 0), brVector(1, 0, 0)};
  brVector line[3] = {brVector(-1, 1, 0), brVector(2, 1, 0), brVector(2, 1, 0)};
  EXPECT_DOUBLE_EQ(brRSSTriDist2(tie, line, &pa, &pb), 1.0);
  EXPECT_VEC_NEAR(pa, 1, 0, 0, 1e-12);
  EXPECT_VEC_NEAR(pb, 1, 1, 0, 1e-12);
}

// A zero-length segment measures as its point, never NaN.
TEST_F(RSSDistTest, ZeroLengthSegments) {
  brVector P[2] = {brVector(1, 2, 3), brVector(1, 2, 3)};
  brVector Q[2] = {brVector(1, 2, 5), brVector(4, 2, 5)};
  brVector f, q;
  EXPECT_DOUBLE_EQ(brRSSPntSegDist2(P, brVector(1, 2, 7), &f, &q), 16.0);
  EXPECT_VEC_NEAR(f, 1, 2, 3, 0);
  brVector a, b;
  EXPECT_DOUBLE_EQ(brRSSSegSegDist2(P, Q, &a, &b), 4.0);
  EXPECT_DOUBLE_EQ(brRSSSegSegDist2(P, P, &a, &b), 0.0);
  EXPECT_FALSE(std::isnan(a.X()));
}

TEST_F(RSSDistTest, WorkedCases) {
  // Crossing triangles: 0, both points at the crossing.
  brVector A[3] = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(0, 2, 0)};
  brVector B[3] = {brVector(0.5, 0.5, -1), brVector(0.5, 0.5, 1), brVector(3, 3, 0.5)};
  brVector pa, pb;
  EXPECT_EQ(brRSSTriDist2(A, B, &pa, &pb), 0.0);
  EXPECT_VEC_NEAR(pa, pb.X(), pb.Y(), pb.Z(), 0);
  EXPECT_NEAR(pa.Z(), 0.0, 1e-12);

  // Parallel segments with overlapping projections: measured from P0.
  brVector P[2] = {brVector(0, 0, 0), brVector(2, 0, 0)};
  brVector Q[2] = {brVector(-1, 1, 0), brVector(1, 1, 0)};
  brVector a, b;
  EXPECT_DOUBLE_EQ(brRSSSegSegDist2(P, Q, &a, &b), 1.0);
  EXPECT_VEC_NEAR(a, 0, 0, 0, 0);
  EXPECT_VEC_NEAR(b, 0, 1, 0, 1e-15);

  // A rectangle standing on another's inside, and one lying inside it in its plane: 0.
  brVector R[4] = {brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 4, 0), brVector(0, 4, 0)};
  brVector S[2] = {brVector(1, 1, 0), brVector(2, 2, 0)};
  brVector R2[4] = {S[0], S[1], S[1] + brVector(0, 0, 1), S[0] + brVector(0, 0, 1)};
  EXPECT_EQ(brRSSRectDist2(R, R2), 0.0);
  brVector R4[4] = {brVector(1, 1, 0), brVector(2, 1, 0), brVector(2, 2, 0), brVector(1, 2, 0)};
  EXPECT_EQ(brRSSRectDist2(R, R4), 0.0);
  EXPECT_EQ(brRSSRectDist2(R4, R), 0.0);

  // A rectangle and a copy moved along its normal by 3.
  brVector R3[4];
  for (int k = 0; k < 4; k++) R3[k] = R[k] + brVector(0, 0, 3);
  EXPECT_DOUBLE_EQ(brRSSRectDist2(R, R3), 9.0);

  // Rectangles shrunk to a segment or a point.
  brVector seg[4] = {brVector(1, 1, 2), brVector(3, 1, 2), brVector(3, 1, 2), brVector(1, 1, 2)};
  brVector pnt4[4] = {brVector(5, 5, 0), brVector(5, 5, 0), brVector(5, 5, 0), brVector(5, 5, 0)};
  brVector seg2[4] = {brVector(5, 7, 1), brVector(5, 7, 1), brVector(5, 9, 1), brVector(5, 9, 1)};
  EXPECT_DOUBLE_EQ(brRSSRectDist2(R, seg), 4.0);
  EXPECT_DOUBLE_EQ(brRSSRectDist2(seg, R), 4.0);
  EXPECT_DOUBLE_EQ(brRSSRectDist2(R, pnt4), 2.0);
  EXPECT_DOUBLE_EQ(brRSSRectDist2(pnt4, seg2), 5.0);
  EXPECT_DOUBLE_EQ(brRSSRectDist2(pnt4, pnt4), 0.0);
}

// Leaf triangle lists: threshold -1 visits every pair; a positive threshold stops at the
// first pair closer than it.
TEST_F(RSSDistTest, TriangleSetThreshold) {
  brVector pts[9] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0),
                     brVector(0, 0, 5), brVector(1, 0, 5), brVector(0, 1, 5),
                     brVector(0, 0, 2), brVector(1, 0, 2), brVector(0, 1, 2)};
  int ia[4] = {0, 1, 2, -1}, ib[8] = {3, 4, 5, -1, 6, 7, 8, -1};
  brPolygon p(pts, 9, ia, 4, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
              0, 1, 1);
  brArray<int> la(ia, 4), lb(ib, 8);
  brVector qa, qb;
  EXPECT_DOUBLE_EQ(brRSSTriSetDist(p, la, p, lb, &qa, &qb, -1.0), 2.0);
  EXPECT_DOUBLE_EQ(qb.Z(), 2.0);
  EXPECT_DOUBLE_EQ(brRSSTriSetDist(p, la, p, lb, &qa, &qb, 6.0), 5.0);
  brArray<int> none;
  EXPECT_EQ(brRSSTriSetDist(p, la, p, none, &qa, &qb, -1.0), kInf);
}

}  // namespace
