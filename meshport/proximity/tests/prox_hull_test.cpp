#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../BrBase1/tests/geom_fixture.h"
#include "brBVTree.h"
#include "brError.h"
#include "brMeasure.h"
#include "brOBBTree.h"
#include "kaxTestFolder.h"
#include "prox_reference.h"

namespace {

class HullTest : public GeomTest {};

brArray<brVector> Arr(std::vector<brVector> const &v) {
  return brArray<brVector>(v.data(), static_cast<int>(v.size()));
}

void Grow(brCHull &h) {
  for (int guard = 0; h.Step(); guard++) ASSERT_LT(guard, 100000);
}

// Every input point lies inside (or on) the fitted box.
void ExpectEncloses(brBoxFit const &b, std::vector<brVector> const &pts, double tol) {
  for (auto const &p : pts)
    for (int j = 0; j < 3; j++) {
      double along = (p - b.centre) * b.axis[j];
      EXPECT_LE(std::fabs(along), b.half[j] + tol);
    }
}

std::set<int> HullVertices(brCHull const &h) {
  std::set<int> v;
  auto const &f = h.Facets();
  for (int s = 0; s < f.Size(); s++)
    if (f[s]) {
      v.insert(f[s]->c[0]);
      v.insert(f[s]->c[1]);
      if (h.Kind() == 3) v.insert(f[s]->c[2]);
    }
  return v;
}

// Points on a circle: a flat hull whose ring holds every point (on a dense circle only those
// standing out by the hull tolerance), and a box of the circle.
TEST_F(HullTest, CirclePoints) {
  for (int n : {3, 4, 7, 32, 500}) {
    std::vector<brVector> pts;
    for (int i = 0; i < n; i++) {
      double a = 2 * M_PI * i / n;
      pts.push_back(brVector(3 + 2 * std::cos(a), 2 * std::sin(a), 1.0));
    }
    brCHull h(Arr(pts));
    EXPECT_EQ(h.Kind(), 2);
    Grow(h);
    SCOPED_TRACE(n);
    int edges = 0;
    for (int s = 0; s < h.Facets().Size(); s++) edges += h.Facets()[s] != nullptr;
    if (n <= 32) {
      EXPECT_EQ(static_cast<int>(HullVertices(h).size()), n);
      EXPECT_EQ(edges, n);
    } else {
      EXPECT_EQ(static_cast<int>(HullVertices(h).size()), edges);
      EXPECT_GT(edges, 32);
    }
    brBoxFit b;
    h.FitBox(b);
    ExpectEncloses(b, pts, 1e-9);
    EXPECT_NEAR(b.half[2], 0.0, 1e-9);
    EXPECT_LE(b.half[0], 2.0 + 1e-9);
  }
}

// Coincident and collinear points: no hull surface, the extreme pair and a segment's box.
TEST_F(HullTest, CollinearAndRepeatedPoints) {
  std::vector<brVector> same(5, brVector(1, 2, 3));
  brCHull h1(Arr(same));
  EXPECT_EQ(h1.Kind(), 1);
  EXPECT_EQ(h1.Step(), 0);
  brVector a, b;
  h1.ExtremePair(a, b);
  EXPECT_VEC_NEAR(a, 1, 2, 3, 0);
  EXPECT_VEC_NEAR(b, 1, 2, 3, 0);
  brBoxFit f;
  brFitBox(Arr(same), f);
  EXPECT_VEC_NEAR(f.centre, 1, 2, 3, 0);
  EXPECT_EQ(f.half[0] + f.half[1] + f.half[2], 0.0);
  EXPECT_EQ(f.axis[0].Length2(), 0.0);

  // Many points on one line (with repeats): ends quickly, the two ends and the segment.
  std::vector<brVector> line;
  for (int i = 0; i < 3000; i++) line.push_back(brVector(1, 1, 1) * double(i % 1000) + brVector(0, 5, 0));
  brCHull h2(Arr(line));
  EXPECT_EQ(h2.Kind(), 1);
  h2.ExtremePair(a, b);
  EXPECT_VEC_NEAR(a, 0, 5, 0, 0);
  EXPECT_VEC_NEAR(b, 999, 1004, 999, 0);
  brFitBox(Arr(line), f);
  EXPECT_NEAR(f.half[0], 999 * std::sqrt(3.0) / 2, 1e-9);
  EXPECT_NEAR(std::fabs(f.axis[0] * brVector(1, 1, 1)) / std::sqrt(3.0), 1.0, 1e-12);
  EXPECT_VEC_NEAR(f.centre, 499.5, 504.5, 499.5, 1e-9);

  // Two points.
  brFitBox(Arr({brVector(0, 0, 0), brVector(0, 4, 0)}), f);
  EXPECT_NEAR(f.half[0], 2.0, 1e-12);
  EXPECT_EQ(f.half[1], 0.0);
}

TEST_F(HullTest, SquareAndCube) {
  std::vector<brVector> sq = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0),
                              brVector(0, 1, 0)};
  brCHull h(Arr(sq));
  EXPECT_EQ(h.Kind(), 2);
  EXPECT_EQ(h.Step(), 1);
  EXPECT_EQ(h.Step(), 0);
  EXPECT_EQ(HullVertices(h).size(), 4u);

  std::vector<brVector> cube;
  for (int i = 0; i < 8; i++) cube.push_back(brVector(i & 1, (i >> 1) & 1, (i >> 2) & 1) * 2.0);
  brCHull c(Arr(cube));
  EXPECT_EQ(c.Kind(), 3);
  Grow(c);
  EXPECT_EQ(HullVertices(c).size(), 8u);
  int tris = 0;
  for (int s = 0; s < c.Facets().Size(); s++) tris += c.Facets()[s] != nullptr;
  EXPECT_EQ(tris, 12);
  // The axis-aligned box wins a tie; half extents sorted.
  brBoxFit f;
  c.FitBox(f);
  EXPECT_VEC_NEAR(f.centre, 1, 1, 1, 1e-12);
  for (int j = 0; j < 3; j++) EXPECT_NEAR(f.half[j], 1.0, 1e-12);
}

// A flat set whose extreme coordinates are shared by several points: the last of equal points is
// the extreme one, so the start is the triangle 3, 2, 4 (not 0, 1, 5), and each step takes the
// farthest point and puts its two new edges in the slot it freed and at the end. Worked by hand.
TEST_F(HullTest, FlatHullGrowsInItsOwnOrder) {
  brCHull h(Arr({brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0),
                 brVector(1, -1, 0), brVector(1, 3, 0)}));
  auto ring = [&h] {
    std::string s;
    for (int k = 0; k < h.Facets().Size(); k++) {
      brCHullFace const *f = h.Facets()[k];
      s += f ? std::to_string(f->c[0]) + ">" + std::to_string(f->c[1]) + " " : "- ";
    }
    return s + "far " + std::to_string(h.FarPoint());
  };
  ASSERT_EQ(h.Kind(), 2);
  std::vector<std::string> seen = {ring()};
  while (h.Step()) seen.push_back(ring());
  EXPECT_EQ(seen, (std::vector<std::string>{"3>4 4>2 2>3 far 5", "3>4 4>2 2>5 5>3 far 0",
                                            "3>0 4>2 2>5 5>3 0>4 far 1", "3>0 4>1 2>5 5>3 0>4 1>2 far -1"}));
}

// A solid whose six extreme points (min x, max x, min y, max y, min z, max z) are the corners of
// an octahedron: every quadruple with an opposite pair has the same volume, so the last of them
// (points 1, 3, 4, 5) starts the hull, turned to 1 4 3. Points 0 and 2 then lie at height 1
// above one facet each, and the later point is the farther: 2 is added first, then 0.
TEST_F(HullTest, SolidHullStartsAndGrowsInItsOwnOrder) {
  brCHull h(Arr({brVector(-1, 0, 0), brVector(1, 0, 0), brVector(0, -1, 0), brVector(0, 1, 0),
                 brVector(0, 0, -1), brVector(0, 0, 1)}));
  ASSERT_EQ(h.Kind(), 3);
  std::string start;
  for (int k = 0; k < h.Facets().Size(); k++) {
    brCHullFace const *f = h.Facets()[k];
    start += f ? std::to_string(f->c[0]) + std::to_string(f->c[1]) + std::to_string(f->c[2]) + " " : "- ";
  }
  EXPECT_EQ(start, "143 154 135 453 ");
  std::vector<int> far = {h.FarPoint()};
  while (h.Step()) far.push_back(h.FarPoint());
  EXPECT_EQ(far, (std::vector<int>{2, 0, -1}));
  int facets = 0;
  for (int k = 0; k < h.Facets().Size(); k++) facets += h.Facets()[k] != nullptr;
  EXPECT_EQ(facets, 8);
}

// The facet array after the start and after every step of a solid hull: each slot's corners with
// the slots of its three neighbours, and the farthest point left. Worked out apart from the code
// (visible region, horizon facets in the order met, compaction into the freed slots, reassignment).
TEST_F(HullTest, SolidHullFacetsAfterEachStep) {
  auto V = [](double x, double y, double z) { return brVector(x, y, z); };
  struct Case {
    char const *name;
    std::vector<brVector> pts;
    std::vector<std::string> layouts;
  } const cases[] = {
      {"a point inside and one above a single facet",
       {V(0, 0, 0), V(4, 0, 0), V(0, 4, 0), V(0, 0, 4), V(1, 1, 1), V(3, 3, 3)},
       {"021[1,3,2] 032[2,3,0] 013[0,3,1] 231[1,2,0] far 5",
        "021[1,5,2] 032[2,3,0] 013[0,4,1] 523[5,1,4] 531[3,2,5] 512[4,0,3] far -1"}},
      {"a point seeing two facets",
       {V(0, 0, 0), V(4, 0, 0), V(0, 4, 0), V(0, 0, 4), V(3, 3, -1)},
       {"124[1,3,2] 132[2,3,0] 143[0,3,1] 234[1,2,0] far 0",
        "013[5,2,1] 032[0,3,4] 143[5,3,0] 234[1,2,4] 024[1,3,5] 041[4,2,0] far -1"}},
      {"a point in a facet's plane outside it: that facet counts as visible",
       {V(0, 0, 0), V(4, 0, 0), V(0, 4, 0), V(0, 0, 4), V(3, 3, -2)},
       {"021[1,3,2] 032[2,3,0] 013[0,3,1] 231[1,2,0] far 4",
        "402[3,1,4] 032[2,4,0] 013[3,5,1] 410[5,2,0] 423[0,1,5] 431[4,2,3] far -1"}},
      {"points on facets are never added",
       {V(0, 0, 0), V(4, 0, 0), V(0, 4, 0), V(0, 0, 4), V(1, 1, 0), V(1, 0, 1)},
       {"142[1,3,2] 134[2,3,0] 123[0,3,1] 432[1,2,0] far 0",
        "032[1,2,3] 013[3,2,0] 123[3,0,1] 021[0,2,1] far -1"}},
      {"a slab under an apex: coplanar facets go together",
       {V(0, 0, 0), V(4, 0, 0), V(4, 4, 0), V(0, 4, 0), V(0, 0, 1), V(4, 0, 1), V(4, 4, 1), V(0, 4, 1),
        V(2, 2, 1.5)},
       {"653[1,3,2] 685[2,3,0] 638[0,3,1] 583[1,2,0] far 4",
        "653[1,5,2] 685[2,3,0] 638[0,4,1] 458[5,1,4] 483[3,2,5] 435[4,0,3] far 2",
        "265[5,1,7] 685[2,3,0] 638[5,4,1] 458[7,1,4] 483[3,2,6] 236[6,2,0] 243[7,4,5] 254[0,3,6] far 1",
        "154[9,3,6] 685[2,3,9] 638[5,4,1] 458[0,1,4] 483[3,2,6] 236[7,2,8] 143[0,4,7] 132[6,5,8] 126[7,5,9] 165[8,1,0] far 0",
        "043[7,4,10] 685[2,3,9] 638[5,4,1] 458[7,1,4] 483[3,2,0] 236[10,2,8] 015[11,9,7] 054[6,3,0] 126[11,5,9] 165[8,1,6] 032[0,5,11] 021[10,8,6] far 7",
        "786[5,1,4] 685[0,3,9] 723[4,10,13] 458[7,1,5] 762[0,8,2] 748[12,3,0] 015[11,9,7] 054[6,3,12] 126[11,4,9] 165[8,1,6] 032[13,2,11] 021[10,8,6] 704[13,7,5] 730[2,10,12] far -1"}},
      {"a cone over a flat base: the base's coplanar facets are met one neighbour's region at a time",
       {V(4, 1, 2), V(-1, -3, 2), V(2, 2, 2), V(-4, -2, 2), V(4, 2, 2), V(0, 4, 2), V(-3, -3, 2), V(-3, 0, 2),
        V(1, 1, 3)},
       {"465[1,3,2] 486[2,3,0] 458[0,3,1] 685[1,2,0] far 1",
        "148[5,2,1] 186[0,3,4] 458[5,3,0] 685[1,2,4] 165[1,3,5] 154[4,2,0] far 3",
        "148[7,2,1] 186[0,3,5] 458[6,4,0] 368[5,1,4] 385[3,2,6] 316[7,1,3] 354[4,2,7] 341[6,0,5] far 0",
        "048[7,2,5] 186[5,3,8] 458[7,4,0] 368[9,1,4] 385[3,2,6] 081[0,1,8] 035[9,4,7] 054[6,2,0] 016[5,1,9] 063[8,3,6] far 7",
        "048[11,2,5] 186[5,3,9] 458[10,6,0] 368[7,1,4] 738[7,3,6] 081[0,1,8] 785[4,2,10] 763[9,3,4] 701[11,5,9] 716[8,1,7] 754[6,2,11] 740[10,0,8] far -1"}},
  };
  auto layout = [](brCHull const &h) {
    std::string s;
    for (int k = 0; k < h.Facets().Size(); k++) {
      brCHullFace const *f = h.Facets()[k];
      if (!f) {
        s += "- ";
        continue;
      }
      s += std::to_string(f->c[0]) + std::to_string(f->c[1]) + std::to_string(f->c[2]) + "[";
      for (int e = 0; e < 3; e++)
        s += (e ? "," : "") + (f->nbr[e] ? std::to_string(f->nbr[e]->slot) : std::string("n"));
      s += "] ";
    }
    return s + "far " + std::to_string(h.FarPoint());
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.name);
    brCHull h(Arr(c.pts));
    ASSERT_EQ(h.Kind(), 3);
    std::vector<std::string> seen = {layout(h)};
    while (h.Step() && seen.size() < 20) seen.push_back(layout(h));
    EXPECT_EQ(seen, c.layouts);
  }
}

// The starts look at every triple and quadruple in order, not only at the first point's
// neighbours or the extreme points: a point almost on the first one does not hide the plane of
// the others, and a solid whose six extreme points are two opposite corners starts as a solid.
TEST_F(HullTest, StartsSearchEveryTripleAndQuadruple) {
  struct Case {
    char const *name;
    std::vector<brVector> pts;
    int kind;
  } const cases[] = {
      {"plane behind a near-double first point",
       {brVector(0, 0, 0), brVector(1e-5, 0, 0), brVector(1, 0, 0), brVector(0, 0.05, 0)},
       2},
      {"solid between two opposite corners",
       {brVector(0, 0, 0), brVector(10, 10, 10), brVector(5, 5, 4), brVector(5, 4, 5),
        brVector(4, 5, 5), brVector(6, 5, 5)},
       3},
      // Too long to search in full: every extreme point lies on the line, the two points off it
      // come last.
      {"solid of a long line and two points off it",
       [] {
         std::vector<brVector> p;
         for (int i = 0; i < 2998; i++) p.push_back(brVector(1, 1, 1) * (10.0 * i / 2997));
         p.push_back(brVector(5, 3, 5));
         p.push_back(brVector(5, 5, 3));
         return p;
       }(),
       3},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.name);
    brCHull h(Arr(c.pts));
    EXPECT_EQ(h.Kind(), c.kind);
    Grow(h);
    brBoxFit b;
    h.FitBox(b);
    ExpectEncloses(b, c.pts, 1e-9);
  }
}

// Random clouds: every hull facet has all points below it (within the hull tolerance) and
// the box encloses them all.
TEST_F(HullTest, RandomCloudsAreEnclosed) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    std::mt19937 rng(seed);
    std::vector<brVector> pts;
    int n = 20 + 60 * seed;
    for (int i = 0; i < n; i++) pts.push_back(ref::RandVec(rng, -1, 1));
    brCHull h(Arr(pts));
    Grow(h);
    SCOPED_TRACE(seed);
    EXPECT_EQ(h.Kind(), 3);
    auto const &f = h.Facets();
    for (int s = 0; s < f.Size(); s++) {
      if (!f[s]) continue;
      for (auto const &p : pts) EXPECT_LE(f[s]->nrm * p + f[s]->off, 0.002 + 1e-9);
    }
    brBoxFit b;
    h.FitBox(b);
    ExpectEncloses(b, pts, 1e-9);
  }
}

// Coplanar and repeated points in space: a grid of points (large coplanar regions on every
// side) given twice, and points on a sphere; the walk ends and encloses them.
TEST_F(HullTest, DegenerateSolidInput) {
  std::vector<brVector> grid;
  for (int r = 0; r < 2; r++)
    for (int i = 0; i < 6; i++)
      for (int j = 0; j < 6; j++)
        for (int k = 0; k < 6; k++) grid.push_back(brVector(i, j, k));
  std::mt19937 rng(5);
  std::vector<brVector> sphere;
  for (int i = 0; i < 400; i++) {
    brVector v = ref::RandVec(rng, -1, 1);
    if (v.Length2() > 1e-6) sphere.push_back(v / v.Length() * 3.0);
  }
  for (auto const *pts : {&grid, &sphere}) {
    brCHull h(Arr(*pts));
    Grow(h);
    EXPECT_EQ(h.Kind(), 3);
    brBoxFit b;
    h.FitBox(b);
    ExpectEncloses(b, *pts, 1e-9);
  }
}

// A rotated long bar gets the oriented box, smaller than the axis-aligned one; a thin slab
// is flat, and its box measures the points as they are.
TEST_F(HullTest, OrientedBoxAndThinSlab) {
  std::vector<brVector> bar;
  brVector ax = brVector(1, 1, 0) / std::sqrt(2.0), ay = brVector(-1, 1, 0) / std::sqrt(2.0),
           az(0, 0, 1);
  for (int i = 0; i < 8; i++)
    bar.push_back(ax * ((i & 1) ? 10.0 : -10.0) + ay * ((i & 2) ? 1.0 : -1.0) +
                  az * ((i & 4) ? 0.5 : -0.5));
  brBoxFit f;
  brFitBox(Arr(bar), f);
  EXPECT_NEAR(f.half[0], 10.0, 1e-9);
  EXPECT_NEAR(f.half[1], 1.0, 1e-9);
  EXPECT_NEAR(f.half[2], 0.5, 1e-9);
  EXPECT_NEAR(std::fabs(f.axis[0] * ax), 1.0, 1e-9);

  std::vector<brVector> slab;
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> u(-5, 5), h(-0.001, 0.001);
  for (int i = 0; i < 200; i++) slab.push_back(brVector(u(rng), u(rng), h(rng)));
  brCHull s(Arr(slab));
  EXPECT_EQ(s.Kind(), 2);
  brFitBox(Arr(slab), f);
  ExpectEncloses(f, slab, 1e-12);
  EXPECT_GT(f.half[2], 0.0);
  EXPECT_LE(f.half[2], 0.001 + 1e-12);
}

// Swept rectangles: a thin box keeps its half extents; a cube's corners make the rectangle
// grow until every corner lies within the radius.
TEST_F(HullTest, SweptRectangleFit) {
  std::vector<brVector> flat = {brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 2, 0),
                                brVector(0, 2, 0)};
  brRSSFit r;
  brFitRSS(Arr(flat), r, nullptr);
  EXPECT_NEAR(r.radius, 0.0, 1e-12);
  EXPECT_NEAR(r.half[0], 2.0, 1e-12);
  EXPECT_NEAR(r.half[1], 1.0, 1e-12);

  for (double side : {2.0, 0.5, 7.0}) {
    std::vector<brVector> cube;
    for (int i = 0; i < 8; i++)
      cube.push_back(brVector(i & 1, (i >> 1) & 1, (i >> 2) & 1) * side + brVector(1, 2, 3));
    brFitRSS(Arr(cube), r, nullptr);
    brVector L0 = r.half[0] * r.axis[0], L1 = r.half[1] * r.axis[1];
    brVector R[4] = {r.centre + L0 - L1, r.centre + L0 + L1, r.centre - L0 + L1, r.centre - L0 - L1};
    brVector T1[3] = {R[0], R[1], R[2]}, T2[3] = {R[0], R[2], R[3]};
    SCOPED_TRACE(side);
    EXPECT_NEAR(r.radius, side / 2, 1e-9);
    for (auto const &p : cube) {
      double d = std::sqrt(std::min(ref::PointToTri2(T1, p), ref::PointToTri2(T2, p)));
      EXPECT_LE(d, r.radius + 1e-6);
    }
  }
}

// Random clouds through the swept-sphere volume: every point lies within the radius of its
// rectangle.
TEST_F(HullTest, VolumesEncloseTheirPoints) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    std::vector<brVector> pts;
    brVector scale(4, 1 + seed, 0.5 * seed);
    for (int i = 0; i < 50; i++) {
      brVector v = ref::RandVec(rng, -1, 1);
      pts.push_back(brVector(v.X() * scale.X(), v.Y() * scale.Y(), v.Z() * scale.Z()));
    }
    brRSSVol vol(Arr(pts), nullptr);
    brVector c[4];
    vol.Corners(c);
    brVector T1[3] = {c[0], c[1], c[2]}, T2[3] = {c[0], c[2], c[3]};
    for (auto const &p : pts) {
      double d = std::sqrt(std::min(ref::PointToTri2(T1, p), ref::PointToTri2(T2, p)));
      EXPECT_LE(d, vol.radius + 1e-6);
    }
  }
}

class OtherVol : public brBndVol {
public:
  int Kind() const override { return 2; }
  float Size() const override { return 1.0f; }
};

TEST_F(HullTest, SweptVolumeDistances) {
  // A planar set keeps radius 0; its size uses ten times the tolerance instead.
  brRSSVol flat(Arr({brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 2, 0), brVector(0, 2, 0)}),
                nullptr);
  EXPECT_EQ(flat.radius, 0.0);
  EXPECT_FLOAT_EQ(flat.Size(), static_cast<float>(80 * eps.DistTol() * 2.0 * 1.0));
  EXPECT_EQ(flat.Kind(), 1);

  // Rectangles 5 apart with radii 1 and 2: 4. Touching spheres: 0.
  brRSSVol a = flat, b = flat;
  a.radius = 1.0;
  b.radius = 2.0;
  b.corner = b.corner + brVector(0, 0, 5);
  EXPECT_NEAR(a.Dist2(b, 0), 4.0, 1e-12);
  b.corner = flat.corner + brVector(0, 0, 3);
  EXPECT_EQ(a.Dist2(b, 0), 0.0);

  OtherVol o;
  EXPECT_THROW(a.Dist2(o, 0), brErrNoSupport);
  EXPECT_THROW(o.Dist2(a, 0), brErrNoSupport);
}

TEST_F(HullTest, DebugLogSilentWithoutVariable) {
  unsetenv("_BR_DBG_BVTREE");
  EXPECT_EQ(brBVLog("convex hull failure\n"), 0);
  EXPECT_EQ(brBVLog("x"), 0);
}

// With the variable set the first write empties the named file, and every text is in it at once
// (the log stays open for the rest of the process, so this runs in a process of its own).
TEST_F(HullTest, DebugLogWritesAtOnceToTheNamedFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string path = (kaxtest::TestFolder() / "bvtree.log").string();
  EXPECT_EXIT(
      {
        std::ofstream(path) << "old contents\n";
        auto read = [&path] {
          std::ifstream in(path);
          std::stringstream text;
          text << in.rdbuf();
          return text.str();
        };
        setenv("_BR_DBG_BVTREE", path.c_str(), 1);
        bool ok = brBVLog("convex hull failure\n") == 20 && read() == "convex hull failure\n";
        ok = ok && brBVLog("%d-%s", 7, "x") == 3 && read() == "convex hull failure\n7-x";
        // Once open, the log no longer looks at the variable.
        unsetenv("_BR_DBG_BVTREE");
        ok = ok && brBVLog("!") == 1 && read() == "convex hull failure\n7-x!";
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
