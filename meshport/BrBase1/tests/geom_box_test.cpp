/*
 * Checks axis-aligned boxes in three, two and one active dimensions, then the value and
 * multiplicity of knots. The space type selects the active axes: 0 uses x, y and z, 1 uses x and
 * y, and 2 uses x alone. The box tests build a box from two corners and a tolerance, then probe it
 * with points, segments, planes and other boxes, or grow and transform it. Expected corners are
 * mostly compared with tolerance 0, because the inputs are chosen to give exact results.
 */
#include <cmath>

#include "brBox.h"
#include "brKnot.h"
#include "brMatrix.h"
#include "geom_fixture.h"

namespace {

const double kPi = 3.141592653589793;

class BoxTest : public GeomTest {};

TEST_F(BoxTest, ConstructionOrdersCornersBySpaceType) {
  brBox d;
  EXPECT_VEC_NEAR(d.MinPnt(), 0, 0, 0, 0);
  EXPECT_EQ(d.SpType(), 0);
  EXPECT_EQ(d.BoxTol(), 1e-6);

  // The corners are mixed on purpose: p is smaller in x and z, q in y, so the minimum must be
  // picked per axis as (1, 0, 2).
  brVector p(1, 5, 2), q(3, 0, 7);
  brBox b3(p, q, 0, 0.0);
  EXPECT_VEC_NEAR(b3.MinPnt(), 1, 0, 2, 0);
  EXPECT_VEC_NEAR(b3.MaxPnt(), 3, 5, 7, 0);
  EXPECT_EQ(b3.BoxTol(), 1e-6);
  EXPECT_VEC_NEAR(b3.CenPnt(), 2, 2.5, 4.5, 0);
  // Type 1 clears z in both corners. A tolerance argument of 0 selects a default that depends on
  // the type: 1e-9 here, 1e-6 for type 0.
  brBox b2(p, q, 1, 0.0);
  EXPECT_VEC_NEAR(b2.MinPnt(), 1, 0, 0, 0);
  EXPECT_VEC_NEAR(b2.MaxPnt(), 3, 5, 0, 0);
  EXPECT_EQ(b2.BoxTol(), 1e-9);
  brBox b1(p, q, 2, 0.5);
  EXPECT_VEC_NEAR(b1.MinPnt(), 1, 0, 0, 0);
  EXPECT_VEC_NEAR(b1.MaxPnt(), 3, 0, 0, 0);
  EXPECT_EQ(b1.BoxTol(), 0.5);
  // One point for both corners is taken as it is.
  brBox same(p, p, 1, 0.0);
  EXPECT_VEC_NEAR(same.MinPnt(), 1, 5, 2, 0);
}

TEST_F(BoxTest, IsInPntWidensByTheTolerance) {
  // 0.25 is exact in binary, so the points at 1.25 and -0.25 lie precisely on the widened border
  // and show that it is inclusive.
  brBox b(brVector(0, 0, 0), brVector(1, 1, 1), 0, 0.25);
  EXPECT_TRUE(b.IsInPnt(brVector(1.25, 0.5, 0.5)));
  EXPECT_TRUE(b.IsInPnt(brVector(-0.25, -0.25, -0.25)));
  EXPECT_FALSE(b.IsInPnt(brVector(1.2500001, 0.5, 0.5)));
  EXPECT_FALSE(b.IsInPnt(brVector(0.5, 0.5, -0.3)));
  // Inactive axes are not read.
  brBox flat(brVector(0, 0, 0), brVector(1, 1, 0), 1, 0.25);
  EXPECT_TRUE(flat.IsInPnt(brVector(0.5, 0.5, 99)));
  brBox line(brVector(0, 0, 0), brVector(1, 0, 0), 2, 0.25);
  EXPECT_TRUE(line.IsInPnt(brVector(0.5, -99, 99)));
  EXPECT_FALSE(line.IsInPnt(brVector(1.5, 0, 0)));
}

TEST_F(BoxTest, IsCrossSeg) {
  brBox b(brVector(0, 0, 0), brVector(1, 1, 1), 0, 1e-6);
  // Through the box.
  EXPECT_TRUE(b.IsCrossSeg(brVector(-1, 0.5, 0.5), brVector(2, 0.5, 0.5), 1));
  // Beside it, parallel to a face: rejected.
  EXPECT_FALSE(b.IsCrossSeg(brVector(-1, 2, 0.5), brVector(2, 2, 0.5), 1));
  EXPECT_FALSE(b.IsCrossSeg(brVector(-1, 2, 0.5), brVector(2, 2, 0.5), 0));
  // Short of the box: the segment misses, the line does not.
  brVector p(-3, 0.5, 0.5), q(-2, 0.5, 0.5);
  EXPECT_FALSE(b.IsCrossSeg(p, q, 1));
  EXPECT_TRUE(b.IsCrossSeg(p, q, 0));
  // Diagonal line passing the corner region outside.
  EXPECT_FALSE(b.IsCrossSeg(brVector(-1, 1.5, 0.5), brVector(1.5, 4, 0.5), 1));
  // This segment follows y = x + 1 and just touches the box edge at (0, 1), which counts as
  // crossing.
  EXPECT_TRUE(b.IsCrossSeg(brVector(-1, 0, 0.5), brVector(1, 2, 0.5), 1));
  // An end point inside.
  EXPECT_TRUE(b.IsCrossSeg(brVector(0.5, 0.5, 0.5), brVector(9, 9, 9), 1));
}

TEST_F(BoxTest, IsCrossPln) {
  brBox b(brVector(0, 0, 0), brVector(1, 1, 1), 0, 0.0);
  EXPECT_TRUE(b.IsCrossPln(brVector(0.5, 0.5, 0.5), brVector(0, 0, 1)));
  EXPECT_FALSE(b.IsCrossPln(brVector(0, 0, 2), brVector(0, 0, 1)));
  EXPECT_FALSE(b.IsCrossPln(brVector(0, 0, -2), brVector(0, 0, 1)));
  // A plane through a corner of the widened box.
  brVector hi = b.MaxPnt() + brVector(1e-6, 1e-6, 1e-6);
  EXPECT_TRUE(b.IsCrossPln(hi, brVector(1, 1, 1)));
  brVector lo = b.MinPnt() - brVector(1e-6, 1e-6, 1e-6);
  EXPECT_TRUE(b.IsCrossPln(lo, brVector(1, 1, 1)));
}

TEST_F(BoxTest, IsCrossBox) {
  brBox a(brVector(0, 0, 0), brVector(1, 1, 1), 0, 0.1);
  EXPECT_TRUE(a.IsCrossBox(brBox(brVector(1.05, 0, 0), brVector(2, 1, 1), 0, 0.01)));
  // The gap of 0.2 is larger than both tolerances together, 0.11; in the next check 0.3 alone
  // covers it.
  EXPECT_FALSE(a.IsCrossBox(brBox(brVector(1.2, 0, 0), brVector(2, 1, 1), 0, 0.01)));
  EXPECT_TRUE(a.IsCrossBox(brBox(brVector(1.2, 0, 0), brVector(2, 1, 1), 0, 0.3)));
  brBox flat(brVector(0, 0, 0), brVector(1, 1, 0), 1, 0.01);
  brBox other(brVector(0.5, 0.5, 0), brVector(2, 2, 0), 1, 0.01);
  EXPECT_TRUE(flat.IsCrossBox(other));
}

TEST_F(BoxTest, OffsetAddAndTransform) {
  brBox b(brVector(0, 0, 0), brVector(2, 4, 6), 0, 0.0);
  b.Offset(1.0);
  EXPECT_VEC_NEAR(b.MinPnt(), -1, -1, -1, 0);
  EXPECT_VEC_NEAR(b.MaxPnt(), 3, 5, 7, 0);
  // Each side moves in by 3. In x, -1 and 3 would pass each other and become 2 and 0, so both take
  // the midpoint 1; y meets exactly at 2, and z keeps 2 to 4.
  b.Offset(-3.0);  // collapses x (extent 4) to its midpoint
  EXPECT_VEC_NEAR(b.MinPnt(), 1, 2, 2, 0);
  EXPECT_VEC_NEAR(b.MaxPnt(), 1, 2, 4, 0);

  brBox g(brVector(0, 0, 0), brVector(1, 1, 0), 1, 0.0);
  g.AddPnt(brVector(-2, 3, 9));
  EXPECT_VEC_NEAR(g.MinPnt(), -2, 0, 0, 0);
  EXPECT_VEC_NEAR(g.MaxPnt(), 1, 3, 0, 0);  // z is not active
  // The merged box also takes over the larger tolerance, 0.5.
  g.AddBox(brBox(brVector(0, -1, 0), brVector(5, 0, 0), 1, 0.5));
  EXPECT_VEC_NEAR(g.MinPnt(), -2, -1, 0, 0);
  EXPECT_VEC_NEAR(g.MaxPnt(), 5, 3, 0, 0);
  EXPECT_EQ(g.BoxTol(), 0.5);

  brBox cube(brVector(0, 0, 0), brVector(1, 1, 1), 0, 0.0);
  brBox same = cube;
  brMatrix nearId;
  nearId.M_(3, 0) = 5e-10;
  same.Transform(nearId);
  EXPECT_EQ(same.MinPnt().X(), 0.0);  // identity within 1e-9: bit for bit unchanged
  brMatrix r;
  r.Rotate(brVector(0, 0, 1), kPi / 4);
  // The box must enclose all turned corners, not just the two stored ones: (1, 0) goes to (h, h),
  // (0, 1) to (-h, h) and (1, 1) to (0, 2h), hence a width of sqrt(2).
  cube.Transform(r);
  double h = std::sqrt(2.0) / 2;
  EXPECT_VEC_NEAR(cube.MinPnt(), -h, 0, 0, 1e-15);
  EXPECT_VEC_NEAR(cube.MaxPnt(), h, 2 * h, 1, 1e-15);
  EXPECT_NEAR(cube.MaxPnt().X() - cube.MinPnt().X(), std::sqrt(2.0), 1e-15);
}

TEST(KnotTest, ValueAndMultiplicity) {
  brKnot k;
  EXPECT_EQ(k.Val(), 0.0);
  EXPECT_EQ(k.Mul(), 0);
  // The accessors with a trailing underscore give write access to the stored value and
  // multiplicity.
  k.Val_() = 0.25;
  k.Mul_() = 3;
  brKnot c = k;
  EXPECT_EQ(c.Val(), 0.25);
  EXPECT_EQ(c.Mul(), 3);
  brKnot n(-1.5, 0);
  EXPECT_EQ(n.Val(), -1.5);
}

}  // namespace
