// The boundary description over a small straight-line curve class of its own.
#include <cmath>

#include "brBoundBase.h"
#include "brError.h"
#include "geom_fixture.h"

namespace {

// Straight side curve from a to b; a default one is empty.
class Line {
public:
  Line() {}
  Line(brVector a, brVector b) : a(a), b(b), c((a + b) * 0.5), set(true) {}
  // Element-wise like the kernel's curves, which are classes with their own assignment.
  Line(Line const &o) { *this = o; }
  Line &operator=(Line const &o) {
    a = o.a;
    b = o.b;
    c = o.c;
    set = o.set;
    return *this;
  }

  // The midpoint c is the same from both ends, so only a and b are exchanged.
  Line Reversed() const {
    Line r = *this;
    std::swap(r.a, r.b);
    return r;
  }
  int CvType() const { return 1; }
  brVector StrPnt() const { return a; }
  brVector EndPnt() const { return b; }
  // Derivative of the quadratic in Eval at t = 0. With c midway it equals b - a, so a side's
  // tangent is as long as the side, which the chord parameter tests rely on.
  brVector StrVec() const { return 2.0 * (c - a); }
  brVector EndVec() const { return 2.0 * (b - c); }
  // Only the point is produced; the two derivative outputs are left unwritten.
  void Eval(double t, brVector *p, brVector *, brVector *) const {
    if (p) *p = (1 - t) * (1 - t) * a + 2 * t * (1 - t) * c + t * t * b;
  }
  // Newell's half sums for the segment.
  brVector AreaVec(double, double) const {
    return 0.5 * brVector((a.Z() + b.Z()) * (a.Y() - b.Y()), (a.Z() - b.Z()) * (a.X() + b.X()),
                          (a.X() - b.X()) * (a.Y() + b.Y()));
  }
  bool Empty() const { return !set; }
  brVector a, b, c;
  bool set = false;
};

class Bound : public brBoundBase<Line, Bound> {
public:
  using brBoundBase<Line, Bound>::brBoundBase;
  Bound() {}
};

class BoundTest : public GeomTest {};

// Corners run counter-clockwise seen from +z, and side i goes from corner i to corner i + 1, with
// the last returning to corner 0.
Bound Square(double s, int flags) {
  brVector p[4] = {brVector(0, 0, 0), brVector(s, 0, 0), brVector(s, s, 0), brVector(0, s, 0)};
  Bound b(0, flags);
  for (int i = 0; i < 4; i++) b.Insert(Line(p[i], p[(i + 1) % 4]), -1);
  b.Resize(4, flags);  // the optional arrays follow the sides
  return b;
}

TEST_F(BoundTest, ConstructionAndSizes) {
  // Flag 5 is 1 + 4, so those two optional arrays get four entries while 2 and 8 stay empty.
  // Size(0) counts the sides.
  Bound b(4, 5);
  EXPECT_EQ(b.Size(0), 4);
  EXPECT_EQ(b.Size(1), 4);
  EXPECT_EQ(b.Size(2), 0);
  EXPECT_EQ(b.Size(4), 4);
  EXPECT_EQ(b.Size(8), 0);
  EXPECT_EQ(b.DataFlag(), 5);
  EXPECT_TRUE(b.Curve(3).Empty());
  // A bool selects a different meaning from the number 1: true gives data flag 3.
  Bound d(3, true);
  EXPECT_EQ(d.DataFlag(), 3);
  EXPECT_EQ(d.Size(true), 3);
  // Without sides, the requested flags are not retained.
  Bound none(0, 7);
  EXPECT_EQ(none.Size(0), 0);
  EXPECT_EQ(none.DataFlag(), 0);
  // Resize returns the previous size, here 4.
  EXPECT_EQ(b.Resize(2, false), 4);
  EXPECT_EQ(b.DataFlag(), 0);
  EXPECT_EQ(b.Size(0), 2);
}

TEST_F(BoundTest, SharingAndCopy) {
  Bound a(2, 1);
  // Plain copying shares storage, so the write through b shows up in a. Copy() detaches, and
  // clearing a leaves b with its two sides.
  Bound b = a;
  b.PntNorm(1) = brVector(0, 0, 1);
  EXPECT_EQ(a.PntNorm(1).Z(), 1.0);
  Bound c = a.Copy();
  c.PntNorm(1) = brVector();
  EXPECT_EQ(a.PntNorm(1).Z(), 1.0);
  a.Clear();
  EXPECT_EQ(a.Size(0), 0);
  EXPECT_EQ(b.Size(0), 2);
}

TEST_F(BoundTest, InsertAndRemoveAtTheEnd) {
  Bound b(0, 1);
  brVector p[3] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)};
  for (int i = 0; i < 3; i++) b.Insert(Line(p[i], p[(i + 1) % 3]), -1);
  EXPECT_EQ(b.Size(1), 0);  // an empty optional array stays empty
  Bound n(3, 1);
  for (int i = 0; i < 3; i++) {
    n.Curve(i) = Line(p[i], p[(i + 1) % 3]);
    // Distinct z values 1, 2 and 3 let the later checks tell which corner entry moved where.
    n.PntNorm(i) = brVector(0, 0, i + 1.0);
  }
  Line x(brVector(5, 5, 5), brVector(6, 6, 6));
  Line cross(brVector(7, 7, 7), brVector(8, 8, 8));
  // The corner array already has entries, so it grows with the sides and the new slot is a zero
  // vector.
  n.Insert(x, cross, -1);
  ASSERT_EQ(n.Size(0), 4);
  EXPECT_EQ(n.Curve(3).StrPnt().X(), 5.0);
  EXPECT_EQ(n.Cross(3).StrPnt().X(), 7.0);
  EXPECT_VEC_NEAR(n.PntNorm(3), 0, 0, 0, 0);
  EXPECT_EQ(n.Size(1), 4);
  n.Remove(-1);
  ASSERT_EQ(n.Size(0), 3);
  EXPECT_EQ(n.Size(1), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_TRUE(n.Curve(i).StrPnt().IsSame(p[i], 0.0));
    EXPECT_TRUE(n.Cross(i).Empty());
    EXPECT_EQ(n.PntNorm(i).Z(), i + 1.0);
  }
  // Inserting at the front shifts the corner data along with the sides: the entry with z = 1 moves
  // to index 1.
  n.Insert(x, 0);
  EXPECT_EQ(n[0].StrPnt().X(), 5.0);
  EXPECT_EQ(n[1].StrPnt().X(), 0.0);
  EXPECT_EQ(n.PntNorm(1).Z(), 1.0);
  // Takes one side away at index 0: the new first side ends at x = 1, whereas the inserted one
  // ended at 6.
  n.Remove(1, 0);
  EXPECT_EQ(n[0].EndPnt().X(), 1.0);
  brArray<Line> sides = n.Curves(), crosses = n.Crosses();
  EXPECT_EQ(sides.Size(), 3);
  EXPECT_TRUE(crosses[2].Empty());
}

TEST_F(BoundTest, ReverseKeepsCornerData) {
  Bound b = Square(1, 1);
  for (int i = 0; i < 4; i++) b.PntNorm(i) = brVector(i, 0, 0);
  brVector s1 = b[1].StrPnt();
  b.Reverse();
  // Corner 0 keeps its place and the others run backwards, so each entry stays with its own point
  // after the reversal.
  double const ex[4] = {0, 3, 2, 1};
  for (int i = 0; i < 4; i++) EXPECT_EQ(b.PntNorm(i).X(), ex[i]);
  // New side 0 is old side 3 reversed: from corner 0 back to corner 3.
  EXPECT_VEC_NEAR(b[0].StrPnt(), 0, 0, 0, 0);
  EXPECT_VEC_NEAR(b[0].EndPnt(), 0, 1, 0, 0);
  EXPECT_TRUE(b[3].StrPnt().IsSame(s1, 0.0));  // old side 0 reversed starts at corner 1
  double area = 0;
  // Reversing the direction of travel flips the normal.
  EXPECT_VEC_NEAR(b.Normal(&area), 0, 0, -1, 1e-15);
}

TEST_F(BoundTest, NormalAndCentre) {
  Bound sq = Square(1, 0);
  double area = -1;
  EXPECT_VEC_NEAR(sq.Normal(&area), 0, 0, 1, 1e-15);
  EXPECT_DOUBLE_EQ(area, 1.0);
  EXPECT_VEC_NEAR(sq.CenPnt(), 0.5, 0.5, 0, 0);
  // The area output is optional.
  sq.Normal(nullptr);
  // Going out and back along one segment encloses nothing, so normal and area are both zero.
  Bound flat(0, 0);
  flat.Insert(Line(brVector(0, 0, 0), brVector(1, 0, 0)), -1);
  flat.Insert(Line(brVector(1, 0, 0), brVector(0, 0, 0)), -1);
  EXPECT_VEC_NEAR(flat.Normal(&area), 0, 0, 0, 0);
  EXPECT_EQ(area, 0.0);
  Bound empty;
  EXPECT_VEC_NEAR(empty.CenPnt(), 0, 0, 0, 0);
  EXPECT_VEC_NEAR(empty.Normal(&area), 0, 0, 0, 0);
}

// n sides give n + 1 increasing values from 0 to 1; an empty boundary gives none.
TEST_F(BoundTest, ChordParameters) {
  brArray<double> p = Square(1, 0).ChordPrm();
  double const ex[5] = {0, 0.25, 0.5, 0.75, 1};
  ASSERT_EQ(p.Size(), 5);
  for (int i = 0; i < 5; i++) EXPECT_NEAR(p[i], ex[i], 1e-15);

  Bound one(0, 0);
  one.Insert(Line(brVector(0, 0, 0), brVector(1, 0, 0)), -1);
  brArray<double> q = one.ChordPrm();
  ASSERT_EQ(q.Size(), 2);
  EXPECT_EQ(q[1], 1.0);
  EXPECT_EQ(Bound().ChordPrm().Size(), 0);

  // A rectangle 2 x 1: the long sides get twice the weight of the short ones.
  Bound r(0, 0);
  brVector c[4] = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0), brVector(0, 1, 0)};
  for (int i = 0; i < 4; i++) r.Insert(Line(c[i], c[(i + 1) % 4]), -1);
  brArray<double> w = r.ChordPrm();
  // Weights 2, 1, 2, 1 sum to 6, so the running sums are 2/6, 3/6, 5/6 and 6/6.
  double const exw[5] = {0, 1.0 / 3, 0.5, 5.0 / 6, 1};
  for (int i = 0; i < 5; i++) EXPECT_NEAR(w[i], exw[i], 1e-15);

  // Sides 1 and 3 tie for the longest tangents; the later one carries the weight 1, and the
  // weights of the others follow from it (from side 1 the last places would end in ...cb, ...6f).
  Bound tie(0, 0);
  double const len[4] = {0.3, 5, 0.7, 5};
  double x = 0;
  for (double l : len) {
    tie.Insert(Line(brVector(x, 0, 0), brVector(x + l, 0, 0)), -1);
    x += l;
  }
  brArray<double> t = tie.ChordPrm();
  // Hex literals with exact comparison pin the last bit. In decimals the values are about 0.3 /
  // 11, 5.3 / 11 and 6 / 11.
  double const ext[5] = {0, 0x1.bed61bed61be3p-6, 0x1.ed61bed61becap-2, 0x1.1745d1745d16ep-1, 1};
  for (int i = 0; i < 5; i++) EXPECT_EQ(t[i], ext[i]) << i;

  // A side of zero length is refused even though the other side is sound.
  Bound bad(0, 0);
  bad.Insert(Line(brVector(0, 0, 0), brVector(0, 0, 0)), -1);
  bad.Insert(Line(brVector(0, 0, 0), brVector(1, 0, 0)), -1);
  EXPECT_THROW(bad.ChordPrm(), brErrInvBound);
  // A length ratio of 5000 to 1 is also refused. The line number in the exception tells which
  // check raised it.
  Bound steep(0, 0);
  steep.Insert(Line(brVector(0, 0, 0), brVector(5000, 0, 0)), -1);
  steep.Insert(Line(brVector(5000, 0, 0), brVector(5000, 1, 0)), -1);
  try {
    steep.ChordPrm();
    FAIL() << "no throw";
  } catch (brErrInvBound &e) {
    EXPECT_EQ(e.Line(), 447);
  }
}

}  // namespace
