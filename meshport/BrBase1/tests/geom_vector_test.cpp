/*
 * Checks the vector class against values worked out by hand: arithmetic, tolerance predicates,
 * angles, polygon normals, decompositions and transforms. The tests run on a shared fixture, whose
 * eps member lets one of them change the current distance tolerance and put it back. Where a
 * tolerance of -1 is passed, the default in force is usually meant, so inputs are chosen on either
 * side of it. The last argument of EXPECT_VEC_NEAR is the allowed difference, and 0 there demands
 * exact components.
 */
#include <cmath>

#include "brMatrix.h"
#include "geom_fixture.h"

namespace {

const double kPi = 3.141592653589793;

class VectorTest : public GeomTest {};

TEST_F(VectorTest, ArithmeticAndProducts) {
  brVector a(1, 2, 3), b(4, -5, 6);
  EXPECT_VEC_NEAR(a + b, 5, -3, 9, 0);
  EXPECT_VEC_NEAR(a - b, -3, 7, -3, 0);
  EXPECT_VEC_NEAR(-a, -1, -2, -3, 0);
  EXPECT_DOUBLE_EQ(a * b, 4 - 10 + 18);
  // The operator * is the dot product (4 - 10 + 18 = 12) and % the cross product, here (12 + 15,
  // 12 - 6, -5 - 8) = (27, 6, -13). The compound %= below must reach the same numbers in place.
  EXPECT_VEC_NEAR(a % b, 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4, 0);
  EXPECT_VEC_NEAR(2.0 * a, 2, 4, 6, 0);
  EXPECT_VEC_NEAR(a / 2.0, 0.5, 1, 1.5, 0);
  brVector c = a;
  c %= b;
  EXPECT_VEC_NEAR(c, 27, 6, -13, 0);
  EXPECT_DOUBLE_EQ(brVector(3, 4, 12).Length(), 13.0);
  EXPECT_DOUBLE_EQ(a.Dist2(b), 9 + 49 + 9);
  brVector d(1, 1, 1);
  // Scaling along a given direction leaves the part parallel to it alone and stretches the rest: x
  // stays 1 while y and z double.
  d.Scale(brVector(1, 0, 0), 2.0);
  EXPECT_VEC_NEAR(d, 1, 2, 2, 0);
}

TEST_F(VectorTest, IsZeroRule) {
  // The rule is on the length, not on the components: (7, 3, 0)e-7 has length about 7.6e-7 and
  // passes 1e-6, while (7, 7, 7)e-7 has about 1.2e-6 and fails. The 1e-300 row matters because its
  // square underflows to 0, so a bare squared length would call it zero.
  struct {
    brVector v;
    double tol;
    int zero;
  } const cases[] = {
      {brVector(), -1, 1},
      {brVector(1e-7, 0, 0), -1, 1},
      {brVector(1e-5, 0, 0), -1, 0},
      // outside the cube of half-side tol/sqrt 3 but within the sphere
      {brVector(7e-7, 3e-7, 0), 1e-6, 1},
      // every component within tol, length above it
      {brVector(7e-7, 7e-7, 7e-7), 1e-6, 0},
      {brVector(1e-300, 0, 0), 0.0, 0},
      {brVector(0, 0, 0), 0.0, 1},
  };
  for (auto const &c : cases) EXPECT_EQ(c.v.IsZero(c.tol), c.zero) << c.v.X() << " " << c.tol;
}

TEST_F(VectorTest, UnitZeroesShortVectors) {
  // A vector shorter than the tolerance becomes exactly zero instead of being divided by its tiny
  // length; 2e-6 is just long enough to be normalised.
  brVector a(0, 0, 1e-7);
  a.Unit(-1);
  EXPECT_VEC_NEAR(a, 0, 0, 0, 0);
  EXPECT_EQ(a.Z(), 0.0);
  brVector b(0, 0, 2e-6);
  b.Unit(-1);
  EXPECT_VEC_NEAR(b, 0, 0, 1, 0);
  brVector c(3, 4, 0);
  EXPECT_VEC_NEAR(c.Unit(), 0.6, 0.8, 0, 1e-15);
}

TEST_F(VectorTest, SamePerpPara) {
  brVector x(1, 0, 0);
  // Opposite directions count as parallel.
  EXPECT_TRUE(x.IsPara(brVector(-1, 0, 0), -1));
  EXPECT_FALSE(x.IsPara(brVector(0, 1, 0), -1));
  EXPECT_TRUE(x.IsPerp(brVector(0, 1, 0), 0.0));
  EXPECT_FALSE(x.IsPerp(brVector(0, 1, 0), -1.0));  // a negative tolerance is used as it is
  EXPECT_TRUE(x.IsSame(x, 0.0));
  // The offsets 5e-7 and 5e-6 bracket the default distance tolerance.
  EXPECT_TRUE(x.IsSame(brVector(1 + 5e-7, 0, 0), -1));
  EXPECT_FALSE(x.IsSame(brVector(1 + 5e-6, 0, 0), -1));
}

TEST_F(VectorTest, AngleBetweenUnitVectors) {
  // In double precision cos(1e-8) rounds to 1, so an arc cosine of the dot product would give 0.
  // The expected 1e-8 needs the sine part as well, and the vector c below asks the same near pi.
  brVector a(1, 0, 0), b(std::cos(1e-8), std::sin(1e-8), 0);
  EXPECT_NEAR(a.Angle(b), 1e-8, 1e-15);
  EXPECT_DOUBLE_EQ(a.Angle(brVector(-1, 0, 0)), kPi);
  EXPECT_NEAR(a.Angle(brVector(0, 1, 0)), kPi / 2, 1e-15);
  brVector c(-std::cos(1e-8), std::sin(1e-8), 0);
  EXPECT_NEAR(a.Angle(c), kPi - 1e-8, 1e-15);
}

TEST_F(VectorTest, AngleAboutAxis) {
  brVector z(0, 0, 1), x(1, 0, 0);
  EXPECT_DOUBLE_EQ(x.Angle(z, z, -1), kPi / 2);  // v along the axis
  // Angles about an axis run counter-clockwise over a full turn, so -y lies at 3 pi / 2 from x and
  // not at pi / 2.
  EXPECT_NEAR(x.Angle(brVector(0, -1, 0), z, -1), 3 * kPi / 2, 1e-15);
  EXPECT_NEAR(x.Angle(brVector(0, 1, 0), z, -1), kPi / 2, 1e-15);
  // The part along the axis is ignored: (2, 0, 5) counts as (2, 0, 0), which gives exactly 0.
  EXPECT_EQ(x.Angle(brVector(2, 0, 5), z, -1), 0.0);
  EXPECT_NEAR(x.Angle(brVector(-1, 0, 3), z, -1), kPi, 1e-15);
}

TEST_F(VectorTest, OnLineAndSegment) {
  brVector p1(0, 0, 0), p2(2, 0, 0);
  EXPECT_TRUE(brVector(0, 0, 0).IsOnSegment(p1, p2, -1));  // u = 0
  EXPECT_TRUE(brVector(2, 0, 0).IsOnSegment(p1, p2, -1));  // u = 1
  EXPECT_TRUE(brVector(1, 5e-7, 0).IsOnSegment(p1, p2, -1));
  // The point sits at u = 1.5, beyond the segment's end but still on its line.
  EXPECT_FALSE(brVector(3, 0, 0).IsOnSegment(p1, p2, -1));
  EXPECT_TRUE(brVector(3, 0, 0).IsOnLine(p1, p2, -1));
  EXPECT_FALSE(brVector(3, 1e-5, 0).IsOnLine(p1, p2, -1));
  EXPECT_FALSE(brVector(1, 1, 0).IsOnLine(p1, p1, -1));  // no line through one point
  EXPECT_TRUE(brVector(0, 0, 0).IsOnLine(p1, p1, -1));
  EXPECT_TRUE(brVector(5, 7, 1e-7).IsOnPlane(brVector(), brVector(0, 0, 1), 1e-6));
  EXPECT_FALSE(brVector(5, 7, 2e-6).IsOnPlane(brVector(), brVector(0, 0, 1), 1e-6));
}

// Newell normals of polygons whose normal and area are known in closed form.
TEST_F(VectorTest, NewellNormalsOfKnownPolygons) {
  // Starting at -1, which is no possible area, shows up a call that never writes its result.
  double area = -1;
  brVector n = brVector(0, 0, 0).TriNorm(brVector(1, 0, 0), brVector(0, 1, 0), &area, -1);
  EXPECT_VEC_NEAR(n, 0, 0, 1, 1e-15);
  EXPECT_DOUBLE_EQ(area, 0.5);

  // The triangle cutting the axes at 1: normal (1,1,1)/sqrt 3, area sqrt 3 / 2.
  n = brVector(1, 0, 0).TriNorm(brVector(0, 1, 0), brVector(0, 0, 1), &area, -1);
  double r = 1 / std::sqrt(3.0);
  EXPECT_VEC_NEAR(n, r, r, r, 1e-15);
  EXPECT_NEAR(area, std::sqrt(3.0) / 2, 1e-15);

  // Clockwise seen from +z: the normal points down.
  n = brVector(0, 0, 0).QuadNorm(brVector(0, 2, 0), brVector(3, 2, 0), brVector(3, 0, 0), &area);
  // The area stays positive when the winding turns the normal over: 3 x 2 = 6.
  EXPECT_VEC_NEAR(n, 0, 0, -1, 1e-15);
  EXPECT_DOUBLE_EQ(area, 6.0);

  // A concave L of area 3 in the plane y = 1, counter-clockwise seen from +y.
  brVector L[6] = {brVector(0, 1, 0), brVector(0, 1, 2), brVector(1, 1, 2),
                   brVector(1, 1, 1), brVector(2, 1, 1), brVector(2, 1, 0)};
  brVector m;
  // The L is a 1 x 2 strip plus a 1 x 1 square, so the concave corner must not add to the area.
  m.PlgnNorm(L, 6, &area, -1);
  EXPECT_VEC_NEAR(m, 0, 1, 0, 1e-15);
  EXPECT_DOUBLE_EQ(area, 3.0);

  // Degenerate: collinear points give the zero normal and area 0.
  n = brVector(0, 0, 0).TriNorm(brVector(1, 1, 1), brVector(2, 2, 2), &area, -1);
  EXPECT_VEC_NEAR(n, 0, 0, 0, 0);
  EXPECT_EQ(area, 0.0);
  EXPECT_TRUE(brVector(0, 0, 0).IsDegenerate(brVector(1, 1, 1), brVector(2, 2, 2), -1));
  EXPECT_FALSE(brVector(0, 0, 0).IsDegenerate(brVector(1, 0, 0), brVector(0, 1, 0), -1));
  // Null area pointer and an empty point list are harmless.
  brVector(0, 0, 0).TriNorm(brVector(1, 0, 0), brVector(0, 1, 0), nullptr, -1);
  // m still holds (0, 1, 0) from the L, so a count of 0 has to overwrite both outputs.
  m.PlgnNorm(L, 0, &area, -1);
  EXPECT_VEC_NEAR(m, 0, 0, 0, 0);
  EXPECT_EQ(area, 0.0);
}

TEST_F(VectorTest, Planarity) {
  brVector p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0), p3(0, 1, 0);
  EXPECT_TRUE(p0.IsPlanar(p1, p2, p3, -1));
  // Lifting one corner of the unit square by 0.01 breaks the default tolerance but not 0.1.
  EXPECT_FALSE(p0.IsPlanar(p1, p2, brVector(0, 1, 0.01), -1));
  EXPECT_TRUE(p0.IsPlanar(p1, p2, brVector(0, 1, 0.01), 0.1));
  EXPECT_TRUE(p0.IsPlanar(p0, p0, p0, -1));  // zero area counts as planar
}

TEST_F(VectorTest, CrossLineInTriangle) {
  brVector a(1, 1, 0), b(4, 1, 0), c(1, 3, 0);
  brVector p(2, 1.5, 0);
  double t1 = -1, t2 = -1;
  // Solves p - a = t1 (b - a) + t2 (c - a): (1, 0.5) = t1 (3, 0) + t2 (0, 2) gives 1/3 and 1/4.
  // Both are non-negative and their sum is at most 1, so p lies in the triangle.
  EXPECT_TRUE((p - a).CrossLine(b - a, c - a, t1, t2, 1e-6, 1e-9));
  EXPECT_NEAR(t1, 1.0 / 3, 1e-15);
  EXPECT_NEAR(t2, 0.25, 1e-15);
  EXPECT_GE(t1, 0);
  EXPECT_GE(t2, 0);
  EXPECT_LE(t1 + t2, 1);
}

TEST_F(VectorTest, CrossLineDegenerateDirections) {
  double t1, t2;
  brVector d1(1, 0, 0), d2(3, 0, 0);
  // Parallel directions: the offset on their line is reproduced, one off it is not.
  EXPECT_TRUE(brVector(6, 0, 0).CrossLine(d1, d2, t1, t2, 1e-6, 1e-9));
  // Parallel directions have no unique split (6, 0 and 0, 2 both work), so only the combined sum
  // is checked.
  EXPECT_DOUBLE_EQ(t1 * 1 + t2 * 3, 6.0);
  EXPECT_TRUE(brVector(6, 0, 0).CrossLine(d2, d1, t1, t2, 1e-6, 1e-9));
  EXPECT_DOUBLE_EQ(t1 * 3 + t2 * 1, 6.0);
  EXPECT_FALSE(brVector(6, 1, 0).CrossLine(d1, d2, t1, t2, 1e-6, 1e-9));
  // One direction vanishes.
  EXPECT_TRUE(brVector(0, 2, 0).CrossLine(brVector(), brVector(0, 4, 0), t1, t2, 1e-6, 1e-9));
  EXPECT_EQ(t1, 0.0);
  EXPECT_DOUBLE_EQ(t2, 0.5);
  // Both vanish.
  EXPECT_FALSE(brVector(0, 2, 0).CrossLine(brVector(), brVector(), t1, t2, 1e-6, 1e-9));
  EXPECT_EQ(t1, 0.0);
  // t2 was 0.5 after the previous call, so a failing call must reset it.
  EXPECT_EQ(t2, 0.0);
}

TEST_F(VectorTest, DecompInBasis) {
  brVector a1(1, 1, 0), a2(0, 1, 1), a3(1, 0, 1);
  brVector v = 2.0 * a1 - 3.0 * a2 + 0.5 * a3;
  double t1, t2, t3;
  EXPECT_TRUE(v.Decomp(a1, a2, a3, t1, t2, t3, -1, -1));
  EXPECT_NEAR(t1, 2, 1e-14);
  EXPECT_NEAR(t2, -3, 1e-14);
  EXPECT_NEAR(t3, 0.5, 1e-14);
  // A flat basis cannot reproduce a vector off its plane.
  EXPECT_FALSE(brVector(0, 0, 1).Decomp(a1, brVector(1, 0, 0), brVector(0, 1, 0), t1, t2, t3,
                                        -1, -1));
  // t1 was about 2 after the first solve; the failed one must leave 0.
  EXPECT_EQ(t1, 0.0);
}

TEST_F(VectorTest, RotateMirrorTransform) {
  brVector v(1, 0, 0);
  v.Rotate(brVector(0, 0, 1), kPi / 2);
  EXPECT_VEC_NEAR(v, 0, 1, 0, 1e-15);
  brVector p(2, 1, 5);
  // The axis passes through (1, 1, 0): the offset (1, 0, 5) turns to (-1, 0, 5), which lands on
  // (0, 1, 5).
  p.Rotate(brVector(1, 1, 0), brVector(0, 0, 1), kPi);
  EXPECT_VEC_NEAR(p, 0, 1, 5, 1e-15);
  // Rodrigues form for a general axis and angle.
  brVector k = brVector(1, 2, 2) / 3.0, w(0.3, -1.2, 2.5);
  double th = 0.7;
  brVector ex = std::cos(th) * w + std::sin(th) * (k % w) + ((k * w) * (1 - std::cos(th))) * k;
  brVector r = w;
  r.Rotate(k, th);
  EXPECT_VEC_NEAR(r, ex.X(), ex.Y(), ex.Z(), 1e-14);

  brVector m(1, 2, 3);
  m.Mirror(brVector(0, 0, 1));
  EXPECT_VEC_NEAR(m, 1, 2, -3, 0);
  brVector q(1, 2, 3);
  // This form mirrors in the plane z = 1, so z = 3 goes to 2 - 3 = -1.
  q.Mirror(brVector(0, 0, 1), brVector(0, 0, 1));
  EXPECT_VEC_NEAR(q, 1, 2, -1, 0);

  brMatrix t;
  t.Move(brVector(10, 20, 30));
  EXPECT_VEC_NEAR(brTransPnt(brVector(1, 2, 3), t), 11, 22, 33, 0);
  EXPECT_VEC_NEAR(brTransVec(brVector(1, 2, 3), t), 1, 2, 3, 0);
  brVector u(1, 2, 3);
  u.Trans(t, 1);
  EXPECT_VEC_NEAR(u, 11, 22, 33, 0);
  // A second argument of 0 transforms u as a direction, so the translation leaves it unchanged,
  // whereas 1 moved it as a point.
  u.Trans(t, 0);
  EXPECT_VEC_NEAR(u, 11, 22, 33, 0);
}

TEST_F(VectorTest, DefaultTolerancesFollowTheCurrentSet) {
  brVector a(5e-6, 0, 0);
  EXPECT_FALSE(a.IsZero(-1));
  // 5e-6 lies between the default and 1e-5, so the answer flips with the push and flips back with
  // the pop.
  eps.PushDistTol(1e-5);
  EXPECT_TRUE(a.IsZero(-1));
  eps.PopDistTol();
  EXPECT_FALSE(a.IsZero(-1));
}

}  // namespace
