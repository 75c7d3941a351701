// Crossings of polylines with lines, near points of two polylines, chains of polylines, and
// the crossing of a straight segment with general faces.
#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "brPolygon.h"
#include "brPolyln.h"
#include "brSegLine.h"
#include "geom_fixture.h"

namespace {

class PolylnCrossTest : public GeomTest {};

brPolyln Line(std::vector<brVector> const &pts, std::vector<int> const &idx) {
  return brPolyln(pts.data(), static_cast<int>(pts.size()), idx.data(), static_cast<int>(idx.size()));
}

brPolygon Faces(std::vector<brVector> const &pts, std::vector<int> const &idx) {
  return brPolygon(brArray<brVector>(pts.data(), static_cast<int>(pts.size())),
                   brArray<int>(idx.data(), static_cast<int>(idx.size())), 1, 1);
}

std::vector<brVector> Points(brArray<brVector> const &a) {
  return std::vector<brVector>(a.Data(), a.Data() + a.Size());
}

void ExpectPoints(std::vector<brVector> const &got, std::vector<brVector> const &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++) EXPECT_VEC_NEAR(got[i], want[i].X(), want[i].Y(), want[i].Z(), 1e-12);
}

TEST_F(PolylnCrossTest, CrossLine) {
  // An L of two segments: (0,0,0) - (2,0,0) - (2,2,0).
  brPolyln ell = Line({brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0)}, {0, 1, 2, -1});
  struct Case {
    char const *what;
    brVector p0, p1;
    double tol;
    std::vector<brVector> pts;
    std::vector<double> prm;
  } cases[] = {
      {"crossing the first leg", brVector(1, -1, 0), brVector(1, 1, 0), -1, {brVector(1, 0, 0)}, {0.5}},
      // Through the corner and along the second leg: the corner once, then the far end.
      {"along the second leg", brVector(2, -1, 0), brVector(2, 1, 0), -1,
       {brVector(2, 0, 0), brVector(2, 2, 0)}, {0.5, 1.5}},
      {"passing above", brVector(1, -1, 0.5), brVector(1, 1, 0.5), -1, {}, {}},
      {"passing above, wide tolerance", brVector(1, -1, 0.5), brVector(1, 1, 0.5), 1,
       {brVector(1, 0, 0)}, {0.5}},
      // A crossing just past the end of the first leg snaps to its end; farther it does not.
      {"just past an end", brVector(-1e-8, -1, 0), brVector(-1e-8, 1, 0), -1, {brVector(0, 0, 0)}, {0.5}},
      {"past an end", brVector(-1e-3, -1, 0), brVector(-1e-3, 1, 0), -1, {}, {}},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.what);
    brArray<double> prm;
    ExpectPoints(Points(ell.CrossLine(c.p0, c.p1, &prm, c.tol)), c.pts);
    ASSERT_EQ(prm.Size(), static_cast<int>(c.prm.size()));
    for (int i = 0; i < prm.Size(); i++) EXPECT_NEAR(prm[i], c.prm[i], 1e-12);
  }
  brArray<double> prm(3);
  EXPECT_EQ(brPolyln().CrossLine(brVector(), brVector(1, 0, 0), &prm, -1).Size(), 0);
  EXPECT_EQ(prm.Size(), 0);
  EXPECT_EQ(ell.CrossLine(brVector(1, -1, 0), brVector(1, 1, 0), nullptr, -1).Size(), 1);
}

TEST_F(PolylnCrossTest, Near) {
  brPolyln a = Line({brVector(0, 0, 0), brVector(2, 0, 0)}, {0, 1, -1});
  struct Case {
    char const *what;
    brPolyln other;
    double dist;
    std::vector<std::pair<brVector, brVector>> pairs;
  } cases[] = {
      {"passing each other inside", Line({brVector(1, -1, 0.1), brVector(1, 1, 0.1)}, {0, 1, -1}), 0.2,
       {{brVector(1, 0, 0), brVector(1, 0, 0.1)}}},
      {"passing each other too far", Line({brVector(1, -1, 0.1), brVector(1, 1, 0.1)}, {0, 1, -1}), 0.05, {}},
      // Parallel and overlapping: each end over the other segment pairs with its foot.
      {"parallel overlap", Line({brVector(1, 0.1, 0), brVector(3, 0.1, 0)}, {0, 1, -1}), 0.2,
       {{brVector(1, 0, 0), brVector(1, 0.1, 0)}, {brVector(2, 0, 0), brVector(2, 0.1, 0)}}},
      {"end to end", Line({brVector(2, 0, 0), brVector(2, 1, 0)}, {0, 1, -1}), 0.01,
       {{brVector(2, 0, 0), brVector(2, 0, 0)}}},
      // Met by two segments of one polyline at their shared point: reported once.
      {"shared corner", Line({brVector(2, 1, 0), brVector(2, 0, 0), brVector(3, 1, 0)}, {0, 1, 2, -1}), 0.01,
       {{brVector(2, 0, 0), brVector(2, 0, 0)}}},
      {"empty other", brPolyln(), 10, {}},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.what);
    brArray<brVector> other;
    std::vector<brVector> mine = Points(a.Near(c.other, &other, c.dist));
    std::vector<brVector> theirs = Points(other);
    ASSERT_EQ(mine.size(), c.pairs.size());
    ASSERT_EQ(theirs.size(), c.pairs.size());
    for (size_t i = 0; i < mine.size(); i++) {
      EXPECT_VEC_NEAR(mine[i], c.pairs[i].first.X(), c.pairs[i].first.Y(), c.pairs[i].first.Z(), 1e-12);
      EXPECT_VEC_NEAR(theirs[i], c.pairs[i].second.X(), c.pairs[i].second.Y(), c.pairs[i].second.Z(), 1e-12);
    }
  }
  EXPECT_EQ(a.Near(a, nullptr, 0.01).Size(), 2);  // the two ends against themselves
}

// The chains as lists of point numbers.
std::vector<std::vector<int>> Chains(brPolyln const &pl) {
  std::vector<std::vector<int>> r;
  brArray<brPolyln> cs = pl.Connect();
  for (int k = 0; k < cs.Size(); k++) {
    std::vector<int> c;
    for (int i = 0; i < cs[k].IdxSize(); i++) c.push_back(cs[k].GetIdx(i));
    EXPECT_EQ(c.back(), -1);
    c.pop_back();
    r.push_back(c);
  }
  return r;
}

TEST_F(PolylnCrossTest, Connect) {
  std::vector<brVector> pts(6);
  struct Case {
    char const *what;
    std::vector<int> idx;
    std::vector<std::vector<int>> chains;
  } cases[] = {
      {"end to start", {0, 1, -1, 1, 2, -1}, {{0, 1, 2}}},
      {"start to start", {1, 0, -1, 1, 2, -1}, {{2, 1, 0}}},
      {"three at one point", {0, 1, -1, 0, 2, -1, 0, 3, -1}, {{0, 1}, {0, 2}, {0, 3}}},
      {"closed", {0, 1, 2, 0, -1}, {{0, 1, 2, 0}}},
      {"closed from two pieces", {0, 1, 2, -1, 2, 3, 0, -1}, {{0, 1, 2, 3, 0}}},
      {"lone point kept", {4, -1, -1, 1, 2, -1}, {{4}, {1, 2}}},
      {"order of first positions", {3, 4, -1, 0, 1, -1, 4, 5, -1}, {{3, 4, 5}, {0, 1}}},
      {"point outside the array ends a chain", {0, 1, 9, 2, 3, -1}, {{0, 1}, {2, 3}}},
      {"empty", {}, {}},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Chains(Line(pts, c.idx)), c.chains);
  }
  // The chains share the set's points.
  brPolyln pl = Line(pts, {0, 1, -1});
  brArray<brPolyln> cs = pl.Connect();
  pl.SetPnt(brVector(7, 7, 7), 1);
  EXPECT_VEC_NEAR(cs[0].GetPnt(1), 7, 7, 7, 0);
}

// Random polylines over a few points: the chains hold every segment once, and a chain runs
// on through a point only where exactly two segment ends meet.
TEST_F(PolylnCrossTest, ConnectKeepsEverySegment) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const int np = 7;
    std::vector<int> idx;
    for (int l = 0; l < 6; l++) {
      int len = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < len; k++) idx.push_back(static_cast<int>(rng() % np));
      idx.push_back(-1);
    }
    std::vector<int> ends(np, 0);
    std::multiset<std::pair<int, int>> want, got;
    auto key = [](int i, int j) { return std::make_pair(std::min(i, j), std::max(i, j)); };
    for (size_t s = 0; s + 1 < idx.size(); s++)
      if (idx[s] >= 0 && idx[s + 1] >= 0) {
        want.insert(key(idx[s], idx[s + 1]));
        ends[idx[s]]++;
        ends[idx[s + 1]]++;
      }
    for (auto const &c : Chains(Line(std::vector<brVector>(np), idx))) {
      for (size_t k = 0; k + 1 < c.size(); k++) got.insert(key(c[k], c[k + 1]));
      for (size_t k = 1; k + 1 < c.size(); k++) EXPECT_EQ(ends[c[k]], 2);
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(PolylnCrossTest, PointInLoop) {
  brVector sq[] = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)};
  // An L: the square with its upper right quarter cut away.
  brVector ell[] = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0),
                    brVector(1, 1, 0), brVector(1, 2, 0), brVector(0, 2, 0)};
  brVector up(0, 0, 1);
  struct Case {
    char const *what;
    brVector const *loop;
    int n;
    brVector p;
    int inPlane, want;
  } cases[] = {
      {"inside", sq, 4, brVector(0.5, 0.7, 0), 1, 2},
      {"outside", sq, 4, brVector(3, 0.7, 0), 1, 0},
      {"on a side", sq, 4, brVector(2, 0.7, 0), 1, 1},
      {"at a corner", sq, 4, brVector(2, 2, 0), 1, 1},
      {"level with a corner", sq, 4, brVector(3, 2, 0), 1, 0},
      {"above, projected", sq, 4, brVector(0.5, 0.7, 5), 0, 2},
      {"in the cut-away quarter", ell, 6, brVector(1.5, 1.5, 0), 1, 0},
      {"in the L", ell, 6, brVector(0.5, 1.5, 0), 1, 2},
      {"in the L, projected", ell, 6, brVector(1.5, 0.5, -3), 0, 2},
      {"in the cut-away quarter, projected", ell, 6, brVector(1.5, 1.5, 2), 0, 0},
      // The first ray (towards 8/13 of side 0) runs through a corner; the next one decides.
      {"outside, first ray through a corner", sq, 4, brVector(2 * 2 - 16.0 / 13, 4, 0), 1, 0},
      {"in the L, first ray through a corner", ell, 6, brVector(1 - 0.5 * (16.0 / 13 - 1), 1.5, 0), 1, 2},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(brPntInLoop(c.loop, c.n, c.p, up, c.inPlane), c.want);
  }
  EXPECT_EQ(brPntInLoop(sq, 4, brVector(1, 1, 0), brVector(), 0), 0);  // no plane
  EXPECT_EQ(brPntInLoop(nullptr, 0, brVector(), up, 1), 0);
}

TEST_F(PolylnCrossTest, CrossSeg) {
  brPolygon tri = Faces({brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)}, {0, 1, 2, -1});
  // A unit square split along its diagonal, and the same square as one face of four corners.
  std::vector<brVector> sqp = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)};
  brPolygon halves = Faces(sqp, {0, 1, 2, -1, 0, 2, 3, -1});
  brPolygon quad = Faces(sqp, {0, 1, 2, 3, -1});
  // A concave hexagon (the L of the loop test, at height 1) and a triangle above the xy plane
  // whose box reaches well outside it.
  brPolygon ell = Faces({brVector(0, 0, 1), brVector(2, 0, 1), brVector(2, 1, 1), brVector(1, 1, 1),
                         brVector(1, 2, 1), brVector(0, 2, 1)},
                        {0, 1, 2, 3, 4, 5, -1});
  brPolygon stack = Faces({brVector(0, 0, 1), brVector(1, 0, 1), brVector(0, 1, 1), brVector(0, 0, 0),
                           brVector(1, 0, 0), brVector(0, 1, 0)},
                          {0, 1, 2, -1, 3, 4, 5, -1});
  brPolygon raised = Faces({brVector(10, 0, 1), brVector(0, 10, 1), brVector(0, 0, 1)}, {0, 1, 2, -1});
  struct Case {
    char const *what;
    brPolygon const *set;
    brVector a, b;
    std::vector<brVector> pts;
    std::vector<double> prm;
  } cases[] = {
      {"through a triangle", &tri, brVector(0.25, 0.25, -1), brVector(0.25, 0.25, 1),
       {brVector(0.25, 0.25, 0)}, {0.5}},
      {"beside a triangle", &tri, brVector(0.75, 0.75, -1), brVector(0.75, 0.75, 1), {}, {}},
      {"through a shared edge", &halves, brVector(0.5, 0.5, -1), brVector(0.5, 0.5, 1),
       {brVector(0.5, 0.5, 0)}, {0.5}},
      {"through a square face", &quad, brVector(0.8, 0.3, 1), brVector(0.8, 0.3, -3),
       {brVector(0.8, 0.3, 0)}, {0.25}},
      {"through the L", &ell, brVector(0.5, 1.5, 0), brVector(0.5, 1.5, 2), {brVector(0.5, 1.5, 1)}, {0.5}},
      {"through the cut-away quarter", &ell, brVector(1.5, 1.5, 0), brVector(1.5, 1.5, 2), {}, {}},
      {"through the raised triangle", &raised, brVector(1, 1, 0), brVector(1, 1, 2), {brVector(1, 1, 1)}, {0.5}},
      // Outside the triangle but inside its box: the ray towards the first side enters
      // there and leaves through a side beyond it.
      {"beside the raised triangle", &raised, brVector(9, 9, 0), brVector(9, 9, 2), {}, {}},
      // In the plane: where the line meets the sides, also beyond the segment's ends.
      {"in the plane", &tri, brVector(0.2, 0.2, 0), brVector(0.5, 0.2, 0),
       {brVector(0.8, 0.2, 0), brVector(0, 0.2, 0)}, {2.0, -2.0 / 3.0}},
      {"along a side", &tri, brVector(0, 0, 0), brVector(1, 0, 0), {brVector(0, 0, 0), brVector(1, 0, 0)}, {0, 1}},
      // A side met along its length gives its start before its end, whatever the segment's direction.
      {"along a side backwards", &tri, brVector(1, 0, 0), brVector(0, 0, 0),
       {brVector(0, 0, 0), brVector(1, 0, 0)}, {1, 0}},
      // Faces in list order, not along the segment.
      {"through two faces", &stack, brVector(0.25, 0.25, -1), brVector(0.25, 0.25, 2),
       {brVector(0.25, 0.25, 1), brVector(0.25, 0.25, 0)}, {2.0 / 3.0, 1.0 / 3.0}},
      {"no length", &tri, brVector(0.2, 0.2, 0), brVector(0.2, 0.2, 0), {}, {}},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.what);
    brArray<double> prm;
    ExpectPoints(Points(c.set->CrossSeg(c.a, c.b, &prm)), c.pts);
    ASSERT_EQ(prm.Size(), static_cast<int>(c.prm.size()));
    for (int i = 0; i < prm.Size(); i++) EXPECT_NEAR(prm[i], c.prm[i], 1e-12);
  }
  // Faces passed over: two corners, no area, a corner outside the point array.
  brPolygon odd = Faces({brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(0, 1, 0)},
                        {0, 1, -1, 0, 1, 2, -1, 0, 1, 7, -1});
  EXPECT_EQ(odd.CrossSeg(brVector(0.5, 0, -1), brVector(0.5, 0, 1), nullptr).Size(), 0);
}

}  // namespace
