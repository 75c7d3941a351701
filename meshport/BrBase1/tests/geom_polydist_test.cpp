#include <cmath>
#include <random>
#include <vector>

#include "brError.h"
#include "brPolyDist.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "geom_fixture.h"

namespace {

class PolyDistTest : public GeomTest {};

brPolygon Set(std::vector<brVector> const &pts, std::vector<int> const &idx) {
  return brPolygon(pts.data(), static_cast<int>(pts.size()), idx.data(), static_cast<int>(idx.size()),
                   nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 1, 1);
}

brPolyln Line(std::vector<brVector> const &pts, std::vector<int> const &idx) {
  return brPolyln(pts.data(), static_cast<int>(pts.size()), idx.data(), static_cast<int>(idx.size()));
}

brPolygon const &Unit() {
  static brPolygon p = Set({brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)}, {0, 1, 2, -1});
  return p;
}

TEST_F(PolyDistTest, PointForm) {
  brVector c;
  int f = 7;
  EXPECT_DOUBLE_EQ(Unit().Dist(brVector(0, 0, 1), &c, &f), 1.0);
  EXPECT_VEC_NEAR(c, 0, 0, 0, 1e-15);
  EXPECT_EQ(f, 0);
  EXPECT_NEAR(Unit().Dist(brVector(2, 2, 0), &c, &f), 3 / std::sqrt(2.0), 1e-12);
  EXPECT_VEC_NEAR(c, 0.5, 0.5, 0, 1e-12);

  brPolygon empty;
  c = brVector(4, 4, 4);
  EXPECT_EQ(empty.Dist(brVector(1, 1, 1), &c, &f), HUGE_VAL);
  EXPECT_EQ(f, -1);
  EXPECT_VEC_NEAR(c, 0, 0, 0, 0);

  // A face of four corners is not a triangle.
  brPolygon quad = Set({brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)},
                       {0, 1, 2, 3, -1});
  EXPECT_THROW(quad.Dist(brVector(), nullptr, nullptr), brErrInvPolygon);
  // A group naming a point that is not there.
  brPolygon bad = Set({brVector(0, 0, 0)}, {0, 5, 0, -1});
  EXPECT_THROW(bad.Dist(brVector(), nullptr, nullptr), brErrInvPolygon);

  // The second of two triangles is the nearer; its face position is reported.
  brPolygon two = Set({brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0), brVector(5, 5, 1),
                       brVector(6, 5, 1), brVector(5, 6, 1)},
                      {0, 1, 2, -1, 3, 4, 5, -1});
  EXPECT_DOUBLE_EQ(two.Dist(brVector(5.2, 5.2, 3), &c, &f), 2.0);
  EXPECT_EQ(f, 4);
}

TEST_F(PolyDistTest, SegmentsAndTriangles) {
  brVector a, b;
  // Piercing segment: 0 at the piercing point.
  EXPECT_DOUBLE_EQ(TriSegDist(brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0),
                              brVector(0.25, 0.25, -1), brVector(0.25, 0.25, 1), &a, &b),
                   0.0);
  EXPECT_VEC_NEAR(a, 0.25, 0.25, 0, 1e-15);
  // Parallel above the inside at height 2.
  EXPECT_DOUBLE_EQ(TriSegDist(brVector(0, 0, 0), brVector(4, 0, 0), brVector(0, 4, 0),
                              brVector(1, 1, 2), brVector(2, 1, 2), &a, &b),
                   2.0);
  // Segment against segment, crossing lines and the end-point rule.
  EXPECT_DOUBLE_EQ(SegSegDist(brVector(0, 0, 0), brVector(2, 0, 0), brVector(1, -1, 3),
                              brVector(1, 1, 3), &a, &b),
                   3.0);
  EXPECT_VEC_NEAR(a, 1, 0, 0, 1e-15);
  EXPECT_DOUBLE_EQ(SegSegDist(brVector(0, 0, 0), brVector(1, 0, 0), brVector(3, 0, 0),
                              brVector(5, 0, 0), &a, &b),
                   2.0);
  EXPECT_VEC_NEAR(a, 1, 0, 0, 0);
  EXPECT_VEC_NEAR(b, 3, 0, 0, 0);
  // Two identical triangles.
  brVector t[3] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)};
  EXPECT_EQ(TriTriDist(t, t, &a, &b), 0.0);
}

// The polygon form with face positions against every pair, on random small sets.
TEST_F(PolyDistTest, PolygonFormMatchesPairs) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    auto make = [&](brVector sh) {
      std::vector<brVector> pts;
      std::vector<int> idx;
      for (int t = 0; t < 6; t++) {
        for (int k = 0; k < 3; k++) pts.push_back(brVector(u(rng), u(rng), u(rng)) + sh);
        idx.insert(idx.end(), {3 * t, 3 * t + 1, 3 * t + 2, -1});
      }
      return Set(pts, idx);
    };
    brPolygon a = make(brVector()), b = make(brVector(1.5, 0, 0));
    double want = HUGE_VAL;
    for (int i = 0; i < 6; i++)
      for (int j = 0; j < 6; j++) {
        brVector ta[3], tb[3];
        for (int k = 0; k < 3; k++) {
          ta[k] = a.GetPnt(a.GetIdx(4 * i + k));
          tb[k] = b.GetPnt(b.GetIdx(4 * j + k));
        }
        want = std::min(want, TriTriDist(ta, tb, nullptr, nullptr));
      }
    brVector pa, pb;
    int fa, fb;
    double d = a.Dist(b, &pa, &pb, &fa, &fb);
    EXPECT_DOUBLE_EQ(d, want);
    EXPECT_NEAR(pa.Dist(pb), d, 1e-12);
    EXPECT_NEAR(a.Dist(pa, nullptr, nullptr), 0.0, 1e-9);
    EXPECT_NEAR(b.Dist(pb, nullptr, nullptr), 0.0, 1e-9);
    EXPECT_EQ(fa % 4, 0);
  }
}

TEST_F(PolyDistTest, PolylineBasics) {
  brPolyln pl = Line({brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(3, 0, 0),
                      brVector(4, 0, 0)},
                     {0, 1, 2, -1, 3, 4, -1});
  int first, end;
  EXPECT_EQ(pl.NextLine(0, first, end), 3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(pl.NextLine(3, first, end), 2);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(end, 6);
  EXPECT_EQ(pl.NextLine(6, first, end), 0);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(end, 7);

  brPolyln one = Line({brVector(0, 0, 0), brVector(1, 0, 0)}, {0, 1, -1});
  brVector f;
  int s;
  EXPECT_DOUBLE_EQ(one.Dist(brVector(0.5, 1, 0), &f, &s), 1.0);
  EXPECT_VEC_NEAR(f, 0.5, 0, 0, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(brPolyln().Dist(brVector(), &f, &s), HUGE_VAL);
  EXPECT_EQ(s, -1);

  brPolyln three = Line({brVector(), brVector(), brVector()}, {0, 1, 2, -1});
  three.Add(one);
  ASSERT_EQ(three.IdxSize(), 7);
  EXPECT_EQ(three.GetIdx(4), 3);
  EXPECT_EQ(three.GetIdx(5), 4);
  EXPECT_EQ(three.GetIdx(6), -1);

  // A copy shares the arrays (a change through one is seen by the other); Copy does not.
  brPolyln shared(one), copy = one.Copy();
  one.SetPnt(brVector(9, 9, 9), 0);
  EXPECT_VEC_NEAR(shared.GetPnt(0), 9, 9, 9, 0);
  EXPECT_VEC_NEAR(copy.GetPnt(0), 0, 0, 0, 0);
  one.SetPnt(brVector(0, 0, 0), 0);

  brPolyln bend = Line({brVector(0, 0, -1), brVector(0, 0, 1), brVector(1, 0, 1)}, {0, 1, 2, -1});
  brArray<brVector> x = bend.CrossPlane(brVector(), brVector(0, 0, 1));
  ASSERT_EQ(x.Size(), 1);
  EXPECT_VEC_NEAR(x[0], 0, 0, 0, 0);
  // Segments that rise by no more than the distance tolerance run along the plane: no crossing.
  // So does one shorter than the tolerance, however long the normal given.
  const struct {
    char const *what;
    brVector a, b, nrm;
  } along[] = {{"grazing", brVector(0, 0, -4e-7), brVector(1, 0, 4e-7), brVector(0, 0, 1)},
               {"shorter than the tolerance", brVector(0, 0, -1e-7), brVector(0, 0, 1e-7), brVector(0, 0, 1e7)}};
  for (auto const &r : along)
    EXPECT_EQ(Line({r.a, r.b}, {0, 1, -1}).CrossPlane(brVector(), r.nrm).Size(), 0) << r.what;

  // Polyline against polygon set.
  brVector a, b;
  int fc, sg;
  EXPECT_DOUBLE_EQ(Unit().Dist(bend, &a, &b, &fc, &sg), 0.0);
  EXPECT_EQ(fc, 0);
  EXPECT_EQ(sg, 0);
}

TEST_F(PolyDistTest, Intersections) {
  // A polyline through the triangle; a segment ending exactly on it counts from the next one.
  brPolyln pierce = Line({brVector(0.25, 0.25, -1), brVector(0.25, 0.25, 1)}, {0, 1, -1});
  brArray<brVector> x = Unit().Cross(pierce);
  ASSERT_EQ(x.Size(), 1);
  EXPECT_VEC_NEAR(x[0], 0.25, 0.25, 0, 1e-15);
  brPolyln stop = Line({brVector(0.25, 0.25, -1), brVector(0.25, 0.25, 0), brVector(0.25, 0.25, 1)},
                       {0, 1, -1, 1, 2, -1});
  x = Unit().Cross(stop);
  ASSERT_EQ(x.Size(), 1);
  EXPECT_VEC_NEAR(x[0], 0.25, 0.25, 0, 0);
  // In the triangle's plane: the end points inside, nothing at the edges.
  brPolyln flat = Line({brVector(0.2, 0.2, 0), brVector(3, 0.2, 0)}, {0, 1, -1});
  x = Unit().Cross(flat);
  ASSERT_EQ(x.Size(), 1);
  EXPECT_VEC_NEAR(x[0], 0.2, 0.2, 0, 0);

  // Two coplanar overlapping triangles: no piece; two crossing triangles: one segment.
  brPolygon co = Set({brVector(0.1, 0.1, 0), brVector(2, 0.1, 0), brVector(0.1, 2, 0)}, {0, 1, 2, -1});
  EXPECT_EQ(Unit().Cross(co).PntSize(), 0);
  brPolygon cross = Set({brVector(0.2, 0.2, -1), brVector(0.2, 0.2, 1), brVector(3, 3, 0)}, {0, 1, 2, -1});
  brPolyln piece = Unit().Cross(cross);
  EXPECT_EQ(piece.PntSize(), 2);
  int first, end;
  EXPECT_EQ(piece.NextLine(0, first, end), 2);

  brPolygon nocvx = Unit();
  nocvx.ClrCvx();
  EXPECT_THROW(nocvx.Cross(pierce), brErrInvPolygon);
  EXPECT_THROW(Unit().Cross(nocvx), brErrInvPolygon);
}

TEST_F(PolyDistTest, Sections) {
  // Two triangles lying in the plane share an edge: five edges after the clean-up.
  brPolygon sq = Set({brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)},
                     {0, 1, 2, -1, 0, 2, 3, -1});
  brPolyln s = sq.CrossPlane(brVector(), brVector(0, 0, 1));
  int lines = 0, first, end;
  for (int pos = 0; s.NextLine(pos, first, end) > 0; pos = end) lines++;
  EXPECT_EQ(lines, 5);
  EXPECT_EQ(s.PntSize(), 4);
  // The first triangle's closing edge stays; the second triangle's copy of it, its first edge, is
  // the one cleared.
  std::vector<int> cleared;
  for (int k = 0; k < s.IdxSize(); k++)
    if (s.GetIdx(k) < 0) cleared.push_back(k);
  EXPECT_EQ(cleared, (std::vector<int>{2, 5, 8, 9, 10, 11, 14, 17}));
  ASSERT_GE(s.GetIdx(6), 0);
  EXPECT_VEC_NEAR(s.GetPnt(s.GetIdx(6)), 1, 1, 0, 0);
  EXPECT_VEC_NEAR(s.GetPnt(s.GetIdx(7)), 0, 0, 0, 0);

  // Touching at one corner only: nothing; wholly above: nothing; crossing: one segment.
  brPolygon touch = Set({brVector(0, 0, 0), brVector(1, 0, 1), brVector(0, 1, 1)}, {0, 1, 2, -1});
  EXPECT_EQ(touch.CrossPlane(brVector(), brVector(0, 0, 1)).IdxSize(), 0);
  EXPECT_EQ(touch.CrossPlane(brVector(0, 0, -5), brVector(0, 0, 1)).IdxSize(), 0);
  brPolyln cut = touch.CrossPlane(brVector(0, 0, 0.5), brVector(0, 0, 1));
  ASSERT_EQ(cut.PntSize(), 2);
  EXPECT_NEAR(cut.GetPnt(0).Z(), 0.5, 1e-12);
  EXPECT_NEAR(cut.GetPnt(1).Z(), 0.5, 1e-12);
}

}  // namespace
