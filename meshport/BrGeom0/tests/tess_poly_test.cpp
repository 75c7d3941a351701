// Tessellation of planar regions: the level-1 boundary triangulation on its work shell, the
// level-0 corner polygons with their concave-corner cuts, and the face road through the
// surface element (fast triangles, boundary library, cache).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brBasic.h"
#include "brEuler.h"
#include "brGeomElem.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brSfLib0.h"
#include "brTopo.h"
#include "brWorld.h"
#include "kaxPolygonDigest.h"
#include "tess_rings.h"

namespace {

using tess_test::Dome;
using tess_test::Loop;
using tess_test::Ring;

Ring Rect(double x0, double y0, double x1, double y1, bool cw = false) {
  Ring r{brVector(x0, y0, 0), brVector(x1, y0, 0), brVector(x1, y1, 0), brVector(x0, y1, 0)};
  if (cw) std::swap(r[1], r[3]);
  return r;
}

double Area(Ring const &r) {
  double a = 0;
  for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) a += r[j].X() * r[i].Y() - r[i].X() * r[j].Y();
  return a / 2;
}

bool InRing(brVector const &p, Ring const &r) {
  bool in = false;
  for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
    if ((r[i].Y() > p.Y()) != (r[j].Y() > p.Y()) &&
        p.X() < (r[j].X() - r[i].X()) * (p.Y() - r[i].Y()) / (r[j].Y() - r[i].Y()) + r[i].X())
      in = !in;
  return in;
}

// What a tessellation of a planar region (z = 0, outer ring counter-clockwise, holes
// clockwise) must satisfy: valid indices, faces turning with the region, covered area equal
// to the region's, no face centre outside it or in a hole.
void ExpectCovers(brPolygon const &P, std::vector<Ring> const &region, bool triangles) {
  double want = 0;
  for (Ring const &r : region) want += Area(r);
  double got = 0;
  int pos = 0, s = 0, e = 0, faces = 0;
  while (P.NextFace(pos, s, e) > 0) {
    faces++;
    if (triangles) EXPECT_EQ(e - s, 3) << "face " << faces;
    std::vector<brVector> f;
    for (int i = s; i < e; i++) {
      int k = P.GetIdx(i);
      ASSERT_GE(k, 0);
      ASSERT_LT(k, P.PntSize());
      f.push_back(P.GetPnt(k));
      EXPECT_NEAR(P.GetPnt(k).Z(), 0.0, 1e-9);
    }
    double a = Area(f);
    EXPECT_GT(a, -1e-9) << "face " << faces << " turns against the region";
    got += a;
    brVector c;
    for (brVector const &q : f) c += q;
    c /= static_cast<double>(f.size());
    if (e - s == 3 && a > 1e-9) {
      EXPECT_TRUE(InRing(c, region[0])) << "face " << faces << " outside";
      for (size_t h = 1; h < region.size(); h++) EXPECT_FALSE(InRing(c, region[h])) << "face " << faces << " in hole";
    }
    pos = e;
  }
  EXPECT_GT(faces, 0);
  EXPECT_NEAR(got, want, 1e-6 * (1 + std::fabs(want)));
}

class TessTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brStartKernel(), 0);
    w = brCurWorld;
    bas = w->BasicCell.InUse;
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    lib1 = static_cast<brSfLib1 *>(w->SfLibCell.Level1);
  }
  void TearDown() override {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }
  brPolygon Region(std::vector<Ring> const &rings, int fan, int normals = 0) {
    brArray<brBound> bs;
    for (Ring const &r : rings) bs.Insert(Loop(r), -1);
    brSurface plane;
    plane.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
    return lib1->PolyBound(bs, &plane, fan, 1, normals, 2, 0.0);
  }

  brWorld *w = nullptr;
  brBasic *bas = nullptr;
  brModel *m = nullptr;
  brSfLib1 *lib1 = nullptr;
};

// ---- level 1: regions on a plane ------------------------------------------------------------

TEST_F(TessTest, PlanarRegionsBecomeTrianglesCoveringThem) {
  struct Case {
    char const *what;
    std::vector<Ring> rings;
  };
  Ring L{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0), brVector(1, 1, 0), brVector(1, 2, 0),
         brVector(0, 2, 0)};
  Ring comb{brVector(0, 0, 0), brVector(5, 0, 0), brVector(5, 3, 0)};
  for (int k = 4; k >= 1; k--) {
    comb.push_back(brVector(k + 0.5, 3, 0));
    comb.push_back(brVector(k + 0.25, 1, 0));
    comb.push_back(brVector(k, 3, 0));
  }
  comb.push_back(brVector(0, 3, 0));
  std::vector<Ring> holes20{Rect(0, 0, 30, 30)};
  for (int i = 0; i < 20; i++) {
    double x = 1 + (i % 5) * 6, y = 1 + (i / 5) * 7;
    holes20.push_back(Rect(x, y, x + 2 + (i % 3), y + 1.5, true));
  }
  Case const cases[] = {
      {"triangle", {Ring{brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)}}},
      // A hole of two sides is left out, and the triangle stays one whole triangle.
      {"triangle with a hole of two sides",
       {Ring{brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)}, Ring{brVector(0.2, 0.2, 0), brVector(0.3, 0.2, 0)}}},
      {"L shape", {L}},
      {"comb of reflex corners", {comb}},
      {"square with a hole", {Rect(0, 0, 4, 4), Rect(1, 1, 2, 3, true)}},
      {"square with two touching-close holes", {Rect(0, 0, 4, 4), Rect(1, 1, 2, 3, true), Rect(2.001, 1, 3, 3, true)}},
      {"twenty holes", holes20},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    brPolygon P = Region(c.rings, 1, 1);
    EXPECT_EQ(P.GetFlag_() & 3, 3);
    EXPECT_FALSE(P.TstErr());
    ExpectCovers(P, c.rings, true);
    ASSERT_EQ(P.NormSize(), P.PntSize());
    for (int i = 0; i < P.NormSize(); i++) EXPECT_NEAR(P.GetNorm(i).Z(), 1.0, 1e-12);
  }
  // The temporary model is gone and the caller's model is current again.
  EXPECT_EQ(w->CurMdl(), m);
}

// A digest of a tessellation: its points bit for bit and its index list, in order.
unsigned long long Digest(brPolygon const &P) { return kaxPolygonDigest(P); }

// Rings of rows x cols square holes in a square, as the planar benchmark lays them out, or
// scattered holes of uneven sizes.
std::vector<Ring> HoledSquare(int rows, int cols, bool scattered) {
  double side = 0.6 + 1.02 * std::max(rows, cols) + 0.4;
  std::vector<Ring> r{Rect(0, 0, side, side)};
  unsigned seed = 7;
  auto rnd = [&]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int i = 0; i < cols; i++)
    for (int j = 0; j < rows; j++) {
      double x = 0.6 + i * 1.02, y = 0.6 + j * 1.02, w = 0.8, h = 0.8;
      if (scattered) {
        x += 0.15 * rnd();
        y += 0.15 * rnd();
        w = 0.3 + 0.5 * rnd();
        h = 0.3 + 0.5 * rnd();
      }
      r.push_back(Rect(x, y, x + w, y + h, true));
    }
  return r;
}

TEST_F(TessTest, RegionsWithManyHolesKeepTheirTriangles) {
  // The triangles of these regions, recorded once (the boundary vertices placed in the cells of
  // the division grid, on planes too): a change in how edges and candidates are searched must
  // leave every point and every index where it was.
  struct Case {
    char const *what;
    std::vector<Ring> rings;
    unsigned long long digest;
  };
  Ring comb{brVector(0, 0, 0), brVector(5, 0, 0), brVector(5, 3, 0)};
  for (int k = 4; k >= 1; k--) {
    comb.push_back(brVector(k + 0.5, 3, 0));
    comb.push_back(brVector(k + 0.25, 1, 0));
    comb.push_back(brVector(k, 3, 0));
  }
  comb.push_back(brVector(0, 3, 0));
  Case const cases[] = {
      {"comb of reflex corners", {comb}, 0x1672779b5a78dae9ULL},
      {"square with a hole", {Rect(0, 0, 4, 4), Rect(1, 1, 2, 3, true)}, 0xe5bd11739aa3d803ULL},
      {"a hundred holes", HoledSquare(10, 10, false), 0x4fc2c31bcef46b3eULL},
      {"scattered holes", HoledSquare(6, 9, true), 0xf07e1d8fa4391510ULL},
      {"a thousand holes", HoledSquare(40, 25, false), 0x119f58543be00bb8ULL},
      {"many scattered holes", HoledSquare(30, 20, true), 0x34fcde48a9c7b0bfULL},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    brPolygon P = Region(c.rings, 1, 1);
    EXPECT_FALSE(P.TstErr());
    ExpectCovers(P, c.rings, true);
    EXPECT_EQ(Digest(P), c.digest) << std::hex << Digest(P);
  }
  // On a curved patch the region is joined to the patch's division grid as well.
  brVector net[16];
  brSurface patch = Dome(net);
  brArray<brBound> bs;
  brBound outer(4, 0);
  outer[0] = patch.IsoCurve(3, 0.0);
  outer[1] = patch.IsoCurve(1, 1.0);
  outer[2] = patch.IsoCurve(3, 1.0).Reversed();
  outer[3] = patch.IsoCurve(1, 0.0).Reversed();
  bs.Insert(outer, -1);
  for (int k = 0; k < 9; k++) {
    double u0 = 0.1 + 0.3 * (k % 3), v0 = 0.12 + 0.29 * (k / 3), u1 = u0 + 0.13 + 0.02 * k, v1 = v0 + 0.17;
    double hu[4] = {u0, u0, u1, u1}, hv[4] = {v0, v1, v1, v0};
    brVector q[4];
    for (int i = 0; i < 4; i++) patch.Eval(hu[i], hv[i], &q[i], nullptr, nullptr, nullptr);
    brBound hole(4, 0);
    for (int i = 0; i < 4; i++) hole[i].SetLine(q[i], q[(i + 1) % 4], 0.0);
    bs.Insert(hole, -1);
  }
  brPolygon P = lib1->PolyBound(bs, &patch, 1, 1, 1, 8, 0.0);
  EXPECT_FALSE(P.TstErr());
  EXPECT_EQ(Digest(P), 0xbd79da859793d21ULL) << std::hex << Digest(P);
  // Rings that touch themselves: the split merges the two corners at the touching point and
  // goes on with the faces that makes (with the division grid of mode 4 inside).
  struct Pinch {
    char const *what;
    Ring ring;
    unsigned long long digest;
  };
  Pinch const pinches[] = {
      {"a spike out of a square",
       {brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 4, 0), brVector(-1.125, 0.5, 0), brVector(-7.125, 0, 0),
        brVector(-11, 0.125, 0), brVector(4, 4, 0), brVector(0, 4, 0), brVector(2, 2, 0), brVector(2, 2, 0)},
       0x9d94fcc14fdd5abULL},
      {"a star through one point",
       {brVector(0, 0, 0), brVector(0, 0, 0), brVector(3.375, -8.75, 0), brVector(0, 2, 0), brVector(4, 2, 0),
        brVector(5.625, 0.125, 0), brVector(0, 0, 0), brVector(1.125, 0.5, 0), brVector(1, -11.625, 0),
        brVector(-0.125, -2.25, 0), brVector(-5.625, 0.5, 0), brVector(1, 2, 0)},
       0xb18d16134c610613ULL},
  };
  brSurface flat;
  flat.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  for (Pinch const &c : pinches) {
    SCOPED_TRACE(c.what);
    brArray<brBound> rb;
    rb.Insert(Loop(c.ring), -1);
    rb.Insert(brBound(0, 0), -1);
    brPolygon Q = lib1->PolyBound(rb, &flat, 1, 4, 0, 3, 0.0);
    EXPECT_FALSE(Q.TstErr());
    // The triangles' signed areas add up to the ring's.
    double covered = 0;
    int pos = 0, s = 0, e = 0;
    while (Q.NextFace(pos, s, e) > 0) {
      Ring t;
      for (int i = s; i < e; i++) t.push_back(Q.GetPnt(Q.GetIdx(i)));
      covered += Area(t);
      pos = e;
    }
    EXPECT_NEAR(covered, Area(c.ring), 1e-9);
    EXPECT_EQ(Digest(Q), c.digest) << std::hex << Digest(Q);
  }
}

TEST(TessJoinOrder, RingsGoByDistanceAndTiesWithinTheToleranceByLoopId) {
  // Distances chained by gaps within the tolerance form one run, even where its ends lie
  // further apart: the run goes by loop id; exact ties too.
  double const tol = 1e-6;
  struct Case {
    char const *what;
    std::vector<brSfLib1::LoopKey> keys;
    std::vector<int> order;
  };
  Case const cases[] = {
      {"plain distances", {{0.3, 1, nullptr}, {0.1, 2, nullptr}, {0.2, 3, nullptr}}, {2, 3, 1}},
      {"a chain of near ties",
       {{0.2, 2, nullptr}, {0.1, 9, nullptr}, {0.1 + 1.6e-6, 1, nullptr}, {0.05, 7, nullptr}, {0.1 + 8e-7, 3, nullptr}},
       {7, 1, 3, 9, 2}},
      {"a gap just over the tolerance", {{0.1 + 1.1e-6, 1, nullptr}, {0.1, 5, nullptr}}, {5, 1}},
      {"exact ties", {{0.4, 8, nullptr}, {0.4, 4, nullptr}, {0.4, 6, nullptr}}, {4, 6, 8}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<brSfLib1::LoopKey> k = c.keys;
    brSfLib1::SortLoopDist(k.data(), static_cast<int>(k.size()), tol);
    std::vector<int> got;
    for (auto const &e : k) got.push_back(e.id);
    EXPECT_EQ(got, c.order);
    for (size_t i = 0; i + 1 < k.size(); i++) {
      EXPECT_TRUE(brSfLib1::CmpLoopDist(k[i], k[i + 1]));
      EXPECT_FALSE(brSfLib1::CmpLoopDist(k[i + 1], k[i]));
      EXPECT_FALSE(brSfLib1::CmpLoopDist(k[i], k[i]));
    }
  }
}

TEST_F(TessTest, PlanesMayKeepPolygonsWithoutTheFanFlag) {
  brPolygon tri = Region({Ring{brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)}}, 0);
  EXPECT_EQ(tri.GetFlag_(), 1);
  EXPECT_EQ(tri.IdxSize(), 4);
  std::vector<Ring> holed{Rect(0, 0, 4, 4), Rect(1, 1, 2, 2, true)};
  brPolygon one = Region(holed, 0);
  EXPECT_EQ(one.GetFlag_(), 1);
  // One face: the hole is joined to the outer loop by an edge walked both ways.
  EXPECT_EQ(one.IdxSize(), 8 + 2 + 1);
  ExpectCovers(one, holed, false);
  brPolygon fan = Region(holed, 1);
  EXPECT_EQ(fan.GetFlag_(), 3);
  ExpectCovers(fan, holed, true);
}

TEST_F(TessTest, DegenerateSamplingsGiveTheFixedAnswers) {
  brSurface plane;
  plane.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  // Two sides only: the two-point face.
  brArray<brBound> two;
  brBound b2(2, 0);
  b2[0].SetLine(brVector(0, 0, 0), brVector(1, 0, 0), 0.0);
  b2[1].SetLine(brVector(1, 0, 0), brVector(0, 0, 0), 0.0);
  two.Insert(b2, -1);
  brPolygon p2 = lib1->PolyBound(two, &plane, 1, 1, 0, 1, 0.0);
  ASSERT_EQ(p2.IdxSize(), 4);
  EXPECT_EQ(p2.GetIdx(0), 0);
  EXPECT_EQ(p2.GetIdx(1), 1);
  EXPECT_EQ(p2.GetIdx(2), 0);
  // Errors: no boundary, and a model tolerance restored after them.
  double before = brCurEps->MdlTol();
  EXPECT_THROW(lib1->PolyBound(brArray<brBound>(), &plane, 1, 1, 0, 2, 0.0), brErrInvSurface);
  EXPECT_EQ(brCurEps->MdlTol(), before);
  EXPECT_EQ(w->CurMdl(), m);
}

TEST_F(TessTest, CornerValuesNeedThreeCornersEvenWithoutGridPoints) {
  // Texture coordinates and colours spread from the corners by a field through them, which takes
  // three corners: a region of two corners has none, even where no grid point waits for a value
  // (a plane has none). Its values are left out and the error bit tells; a triangle keeps its own.
  brSurface plane;
  plane.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  brVector low[4] = {brVector(0, 0, 0), brVector(0.5, -0.5, 0), brVector(1.5, -0.5, 0), brVector(2, 0, 0)};
  brVector high[4] = {brVector(2, 0, 0), brVector(1.5, 0.5, 0), brVector(0.5, 0.5, 0), brVector(0, 0, 0)};
  brBound lens(2, 2 | 4);
  lens[0].SetBez3(low, 0.0);
  lens[1].SetBez3(high, 0.0);
  brBound tri = Loop(Ring{brVector(0, 0, 0), brVector(2, 0, 0), brVector(1, 1, 0)}, 2 | 4);
  for (brBound *b : {&lens, &tri})
    for (int i = 0; i < b->Size(0); i++) {
      b->Coord(i) = brVector(i, 1, 0);
      b->Color(i) = brVector(0.5, 0.25 * i, 1);
    }
  struct Case {
    char const *what;
    brBound const *b;
    bool kept;
  } const cases[] = {{"two corners", &lens, false}, {"three corners", &tri, true}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    brArray<brBound> one;
    one.Insert(*c.b, -1);
    brPolygon P = lib1->PolyBound(one, &plane, 1, 1, 0, 2, 0.0);
    EXPECT_GE(P.IdxSize(), 4);
    EXPECT_EQ(P.CrdSize(), c.kept ? P.PntSize() : 0);
    EXPECT_EQ(P.ColSize(), c.kept ? P.PntSize() : 0);
    EXPECT_EQ(P.TstErr() != 0, !c.kept);
  }
}

TEST_F(TessTest, AHoleWithoutValuesOfItsOwnTakesThemFromTheField) {
  // The outer boundary carries texture coordinates (x/3, y/3) and colours (x/3, y/3, 0.5), an
  // affine field that the fit reproduces; a hole that lacks one of them gets it from the field,
  // one that has its own keeps them.
  brSurface plane;
  plane.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  Ring outer = Rect(0, 0, 3, 3), hole = Rect(1, 1, 2, 2, true);
  brBound o = Loop(outer, 2 | 4);
  for (int i = 0; i < 4; i++) {
    o.Coord(i) = brVector(outer[i].X() / 3, outer[i].Y() / 3, 0);
    o.Color(i) = brVector(outer[i].X() / 3, outer[i].Y() / 3, 0.5);
  }
  brVector const ownCrd(5, 5, 0), ownCol(0.9, 0.1, 0.2);
  struct Case {
    char const *what;
    bool crd, col;
  } const cases[] = {{"nothing of its own", false, false},
                     {"its own coordinates only", true, false},
                     {"its own colours only", false, true},
                     {"both of its own", true, true}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    brBound h = Loop(hole, (c.crd ? 2 : 0) | (c.col ? 4 : 0));
    for (int i = 0; i < 4; i++) {
      if (c.crd) h.Coord(i) = ownCrd;
      if (c.col) h.Color(i) = ownCol;
    }
    brArray<brBound> bs;
    bs.Insert(o, -1);
    bs.Insert(h, -1);
    brPolygon P = lib1->PolyBound(bs, &plane, 1, 1, 0, 2, 0.0);
    EXPECT_FALSE(P.TstErr());
    ASSERT_EQ(P.CrdSize(), P.PntSize());
    ASSERT_EQ(P.ColSize(), P.PntSize());
    int inHole = 0;
    for (int i = 0; i < P.PntSize(); i++) {
      brVector p = P.GetPnt(i), field(p.X() / 3, p.Y() / 3, 0);
      bool onHole = p.X() > 0.5 && p.X() < 2.5 && p.Y() > 0.5 && p.Y() < 2.5;
      inHole += onHole;
      brVector wantCrd = onHole && c.crd ? ownCrd : field;
      brVector wantCol = onHole && c.col ? ownCol : brVector(field.X(), field.Y(), 0.5);
      EXPECT_TRUE((P.GetCrd(i) - wantCrd).IsZero(1e-9)) << "point " << i << " crd " << P.GetCrd(i).X() << " " << P.GetCrd(i).Y();
      EXPECT_TRUE((P.GetCol(i) - wantCol).IsZero(1e-9)) << "point " << i << " col " << P.GetCol(i).X() << " " << P.GetCol(i).Y();
    }
    EXPECT_EQ(inHole, 4);
  }
}

// ---- level 0: corner polygons and cuts --------------------------------------------------------

TEST_F(TessTest, ConcaveCornersAreCutUntilEveryPieceIsConvex) {
  // A four-sided boundary with a concave corner: one cut to the opposite corner.
  Ring dart{brVector(0, 0, 0), brVector(2, 1, 0), brVector(4, 0, 0), brVector(2, 3, 0)};
  brArray<brBound> p4 = brSfLib0::CutBound(Loop(dart), 2);
  ASSERT_EQ(p4.Size(), 2);
  EXPECT_EQ(p4[0].Size(0), 3);
  EXPECT_EQ(p4[1].Size(0), 3);
  // A convex boundary and short ones come back whole.
  EXPECT_EQ(brSfLib0::CutBound(Loop(Rect(0, 0, 1, 1)), 2).Size(), 1);
  // A long comb: many cuts, no deep recursion, every piece convex, area kept.
  Ring comb{brVector(0, 0, 0), brVector(400, 0, 0), brVector(400, 3, 0)};
  for (int k = 199; k >= 1; k--) {
    comb.push_back(brVector(2 * k + 1, 3, 0));
    comb.push_back(brVector(2 * k + 0.5, 1, 0));
    comb.push_back(brVector(2 * k, 3, 0));
  }
  comb.push_back(brVector(0, 3, 0));
  brArray<brBound> pieces = brSfLib0::CutBound(Loop(comb), 2);
  double area = 0;
  for (int i = 0; i < pieces.Size(); i++) {
    EXPECT_EQ(brSfLib0::FindConcave(pieces[i], 0, nullptr, nullptr), 0) << "piece " << i;
    Ring r;
    for (int k = 0; k < pieces[i].Size(0); k++) r.push_back(pieces[i][k].StrPnt());
    area += Area(r);
  }
  EXPECT_NEAR(area, Area(comb), 1e-6);
}

// One face from the divided sides, with normals: every point gets the plane's normal, turned
// for a surface with the Norm flag; a surface that is no plane has no plane normal to give.
TEST_F(TessTest, OneFaceTakesThePlaneNormal) {
  brSfLib0 l0;
  brBound sq = Loop(Ring{brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)});
  brSurface up(w->SfLibCell.Level0->Plane(1, 1, brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0),
                                          brVector(0, 0, 1), 0, 0, 1, 1));
  brSurface down = up.Reversed();
  struct Case {
    char const *name;
    brSurface const *sf;
    double z;
  } const cases[] = {{"plane", &up, 1.0}, {"plane with the Norm flag", &down, -1.0}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brPolygon p = l0.PolyFace(sq, 1, 0, 1, 1, 1, c.sf, 0.0);
    ASSERT_EQ(p.NormSize(), p.PntSize());
    for (int i = 0; i < p.NormSize(); i++) EXPECT_EQ(p.GetNorm(i).Z(), c.z) << i;
  }
  brVector net[16];
  brSurface dome = Dome(net);
  EXPECT_THROW(l0.PolyFace(sq, 1, 0, 1, 1, 1, &dome, 0.0), brErrNoModule);
  EXPECT_EQ(l0.PolyFace(sq, 1, 0, 1, 0, 1, &dome, 0.0).PntSize(), 4);  // without normals it is not asked
}

// Straight sides against a cutting plane (origin 0, u along x, normal along y): a side parallel
// to the plane, or running along it within the distance tolerance, counts only from its start,
// and only when it does not run back towards the origin; one that crosses counts where it
// crosses.
TEST_F(TessTest, CutPlaneCrossingsOfStraightSides) {
  brSfPlane P(1.0, 1.0, brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 0, 1), brVector(0, -1, 0), 0.0, 0.0, 1.0,
              1.0);
  struct Case {
    char const *name;
    brVector a, b;
    int hit;
    double u;
  } const cases[] = {
      {"across", brVector(2, -1, 0), brVector(2, 1, 0), 1, 2.0},
      {"along, away from the origin", brVector(1, -5e-8, 0), brVector(3, 5e-8, 0), 1, 1.0},
      {"along, back towards the origin", brVector(3, -5e-8, 0), brVector(1, 5e-8, 0), 0, 0.0},
      // Parallel beside the plane reads like along it.
      {"parallel, away from the origin", brVector(2, 1, 0), brVector(3, 1, 0), 1, 2.0},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brCurve side;
    side.SetLine(c.a, c.b, 0.0);
    brVector X;
    double u = -1, v = -1;
    ASSERT_EQ(brSfLib0::CrossCutPlane(P, side, X, u, v), c.hit);
    if (c.hit) EXPECT_NEAR(u, c.u, 1e-9);
  }
}

TEST_F(TessTest, CornerPolygonsSplitQuadsAndFanWhatIsNotFlat) {
  brSfLib0 l0;
  // A polygon-set face on the level-0 road: straight cuts, then one face per piece.
  Ring L{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0), brVector(1, 1, 0), brVector(1, 2, 0),
         brVector(0, 2, 0)};
  brPolygon pl = l0.PolyFace(Loop(L), 2, 0, 1, 0, 1, nullptr, 0.0);
  ExpectCovers(pl, {L}, false);
  // The shorter diagonal splits a quad.
  brArray<brBound> q;
  q.Insert(Loop(Ring{brVector(0, 0, 0), brVector(3, 0, 0), brVector(3, 1, 0), brVector(0, 1, 0)}), -1);
  brPolygon qp;
  brSfLib0::CornerPolygon(qp, q, 0, 0);
  ASSERT_EQ(qp.IdxSize(), 8);
  // |P2 - P0| equals |P3 - P1|: the tie takes P0-P2.
  EXPECT_EQ(qp.GetIdx(2), 2);
  // A non-planar quad is fanned about its centre.
  brArray<brBound> nq;
  nq.Insert(Loop(Ring{brVector(0, 0, 0), brVector(1, 0, 0.5), brVector(1, 1, 0), brVector(0, 1, 0.5)}), -1);
  brPolygon np;
  brSfLib0::CornerPolygon(np, nq, 1, 0);
  EXPECT_EQ(np.PntSize(), 5);
  EXPECT_EQ(np.IdxSize(), 16);
  EXPECT_EQ(np.NormSize(), 5);
  // A pentagon: one face without the fan flag, five triangles with it.
  Ring pent;
  for (int i = 0; i < 5; i++) pent.push_back(brVector(std::cos(i * 1.2566), std::sin(i * 1.2566), 0));
  brArray<brBound> pb;
  pb.Insert(Loop(pent), -1);
  brPolygon p0, p1;
  brSfLib0::CornerPolygon(p0, pb, 0, 0);
  brSfLib0::CornerPolygon(p1, pb, 0, 1);
  EXPECT_EQ(p0.IdxSize(), 6);
  EXPECT_EQ(p1.IdxSize(), 20);
}

// ---- polygon sets: faces of many corners go to the surface library --------------------------

TEST_F(TessTest, TriangulateCoversLargeAndWarpedFacesThroughTheSurfaceLibrary) {
  // A pentagon (normals and texture coordinates through index lists), then a warped
  // quadrilateral and a triangle without attributes.
  Ring pent;
  for (int i = 0; i < 5; i++) pent.push_back(brVector(std::cos(i * 1.2566), std::sin(i * 1.2566), 0));
  struct Case {
    char const *what;
    std::vector<brVector> pts;
    std::vector<int> idx;
    bool attrs;
  } const cases[] = {
      {"pentagon", std::vector<brVector>(pent.begin(), pent.end()), {0, 1, 2, 3, 4, -1}, true},
      {"warped quad and triangle",
       {brVector(0, 0, 0), brVector(1, 0, 0.5), brVector(1, 1, 0), brVector(0, 1, 0.5), brVector(5, 0, 0),
        brVector(6, 0, 0), brVector(5, 1, 0)},
       {0, 1, 2, 3, -1, 4, 5, 6, -1},
       false},
  };
  for (Case const &c : cases) {
    brArray<brVector> p, norm, crd;
    brArray<int> ix, nix, cix;
    for (brVector const &v : c.pts) p.Insert(v, -1);
    for (int k : c.idx) ix.Insert(k, -1);
    if (c.attrs) {
      norm.Insert(brVector(0, 0, 1), -1);
      for (int k : c.idx) {
        nix.Insert(k < 0 ? -1 : 0, -1);
        cix.Insert(k, -1);
      }
      for (brVector const &v : c.pts) crd.Insert(brVector(v.X() + 1, v.Y() + 1, 0), -1);
    }
    brPolygon in(p, ix, norm, crd, nix, cix, 1, 1);
    brPolygon out = in.Triangulate();
    EXPECT_TRUE(out.TstCcw()) << c.what;
    EXPECT_FALSE(out.TstErr()) << c.what;
    int pos = 0, s = 0, e = 0, faces = 0;
    while (out.NextFace(pos, s, e) > 0) {
      faces++;
      EXPECT_EQ(e - s, 3) << c.what;
      pos = e;
    }
    EXPECT_GE(faces, static_cast<int>(c.pts.size()) - 2) << c.what;
    // Every corner of the input is a corner of the result.
    for (brVector const &v : c.pts) {
      bool found = false;
      for (int i = 0; i < out.PntSize(); i++) found = found || (out.GetPnt(i) - v).Length() < 1e-12;
      EXPECT_TRUE(found) << c.what;
    }
    if (c.attrs) {
      ExpectCovers(out, {pent}, true);
      ASSERT_EQ(out.NormSize(), out.PntSize()) << c.what;
      ASSERT_EQ(out.CrdSize(), out.PntSize()) << c.what;
      for (int i = 0; i < out.PntSize(); i++) {
        EXPECT_NEAR((out.GetNorm(i) - brVector(0, 0, 1)).Length(), 0.0, 1e-12) << i;
        EXPECT_NEAR((out.GetCrd(i) - (out.GetPnt(i) + brVector(1, 1, 0))).Length(), 0.0, 1e-12) << i;
      }
    } else {
      EXPECT_EQ(out.NormSize(), 0) << c.what;
      EXPECT_EQ(out.CrdSize(), 0) << c.what;
    }
  }
}

// ---- the face road --------------------------------------------------------------------------

class FaceTessTest : public TessTest {
protected:
  // Polygon-set faces from indexed faces (each face's indices closed by -1).
  brArray<brSurface *> Faces(std::vector<brVector> const &pts, std::vector<int> const &idx) {
    brArray<brVector> p;
    for (brVector const &v : pts) p.Insert(v, -1);
    brArray<int> ix;
    for (int k : idx) ix.Insert(k, -1);
    brPolygon pg(p, ix, 1, 0);
    brArray<brPoint *> out;
    brArray<brSurface *> sfs;
    w->EulerCell.InUse->GenSfSets(pg, 0, &out, &sfs, 0);
    return sfs;
  }
};

TEST_F(FaceTessTest, PolygonSetFacesTakeTheirRoads) {
  w->RegAttr(brPtr<brAtData>(new brAtVector("H@PntNrm")));
  std::vector<brVector> pts{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0), brVector(1, 1, 0),
                            brVector(1, 2, 0), brVector(0, 2, 0), brVector(3, 0, 0), brVector(3, 1, 0),
                            brVector(4, 0, 0)};
  // A triangle, a quad and an L-shaped hexagon.
  brArray<brSurface *> sfs = Faces(pts, {6, 8, 7, -1, 1, 6, 7, 2, -1, 0, 1, 2, 3, 4, 5, -1});
  ASSERT_EQ(sfs.Size(), 3);
  brPolygon tri = sfs[0]->PlgnCache(1, 1, 1, 1, 2, 0.0);
  EXPECT_EQ(tri.PntSize(), 3);
  EXPECT_EQ(tri.GetFlag_(), 3);
  ASSERT_EQ(tri.NormSize(), 3);
  EXPECT_NEAR(tri.GetNorm(0).Z(), 1.0, 1e-12);
  brPolygon quad = sfs[1]->PlgnCache(1, 1, 1, 1, 2, 0.0);
  ExpectCovers(quad, {Ring{pts[1], pts[6], pts[7], pts[2]}}, true);
  ASSERT_EQ(quad.NormSize(), quad.PntSize());
  brPolygon hex = sfs[2]->PlgnCache(1, 1, 1, 1, 2, 0.0);
  ExpectCovers(hex, {Ring{pts[0], pts[1], pts[2], pts[3], pts[4], pts[5]}}, true);
  // Shared edges give the same points on both sides (no cracks): every point of the quad on
  // the edge x = 2 it shares with the hexagon is a point of the hexagon too.
  int onEdge = 0;
  for (int i = 0; i < quad.PntSize(); i++) {
    if (std::fabs(quad.GetPnt(i).X() - 2.0) > 1e-12) continue;
    onEdge++;
    bool found = false;
    for (int k = 0; k < hex.PntSize(); k++)
      if ((quad.GetPnt(i) - hex.GetPnt(k)).Length() < 1e-12) found = true;
    EXPECT_TRUE(found) << "point " << i;
  }
  EXPECT_GE(onEdge, 2);
}

TEST_F(FaceTessTest, AHoleAHairOffTheDivisionGridStaysCutOut) {
  // The unit square of a polygon set with a square hole made a ring of it, divided to a
  // tolerance: the hole's sides lie a hair off the grid lines u, v = 0.25 and 0.75. The face's
  // triangles leave the hole out and the result carries no error bit.
  for (double off : {0.0, 1e-9, 1e-8, 1e-7, 1e-6, 1e-3}) {
    SCOPED_TRACE(off);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    double h0 = 0.25 + off, h1 = 0.75 - off;
    std::vector<brVector> pts{brVector(0, 0, 0),   brVector(1, 0, 0),   brVector(1, 1, 0),   brVector(0, 1, 0),
                              brVector(h0, h0, 0), brVector(h1, h0, 0), brVector(h1, h1, 0), brVector(h0, h1, 0)};
    brArray<brSurface *> outer = Faces(pts, {0, 1, 2, 3, -1});
    brArray<brSurface *> inner = Faces(pts, {7, 6, 5, 4, -1});
    ASSERT_EQ(outer.Size(), 1);
    ASSERT_EQ(inner.Size(), 1);
    w->EulerCell.InUse->KFMRH(outer[0]->SfFc(), inner[0]->SfFc()->TopLp());
    brPolygon P = outer[0]->FacePolygon(1, 1, 1, 4, 8, 0.0025);
    EXPECT_FALSE(P.TstErr());
    std::vector<Ring> region{Rect(0, 0, 1, 1), Rect(h0, h0, h1, h1, true)};
    ExpectCovers(P, region, true);
  }
}

TEST_F(FaceTessTest, TheCacheIsKeyedAndReused) {
  std::vector<brVector> pts{brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)};
  brArray<brSurface *> sfs = Faces(pts, {0, 1, 2, 3, -1});
  ASSERT_EQ(sfs.Size(), 1);
  brSurface *s = sfs[0];
  brFace *f = s->SfFc();
  // A polygon the reader supplied is handed out once.
  brPolygon given;
  given.AddPnt(brVector(9, 9, 9));
  brAtPolygon *ini = new brAtPolygon("F!PlgIni");
  brPtr<brAtData> keep(ini);
  ini->SetData(&given, 1);
  f->SetAttr(keep, 0);
  EXPECT_EQ(s->PlgnCache(1, 1, 0, 1, 2, 0.0).PntSize(), 1);
  EXPECT_FALSE(f->FindAttr("F!PlgIni"));
  brPolygon first = s->PlgnCache(1, 1, 0, 1, 2, 0.0);
  EXPECT_EQ(first.PntSize(), 4);
  // Store a marked result by hand and find it by its key: mode, flags, count and tolerance.
  brPolygon marked = first.Copy();
  marked.SetPnt(brVector(5, 5, 5), 0);
  brAtPolygon *dat = new brAtPolygon("F!PlgDat");
  brPtr<brAtData> kd(dat);
  dat->SetData(&marked, 1);
  f->SetAttr(kd, 0);
  brAtInt *num = new brAtInt("F!PlgNum");
  brPtr<brAtData> kn(num);
  int key = (1 << 24) | (0 << 16) | 2;
  num->SetData(&key, 1);
  f->SetAttr(kn, 0);
  s->SetWork(8u);
  EXPECT_EQ(s->PlgnCache(1, 1, 0, 1, 2, 0.0).GetPnt(0).X(), 5.0);
  EXPECT_NE(s->PlgnCache(1, 1, 0, 1, 4, 0.0).GetPnt(0).X(), 5.0);  // another count
  EXPECT_NE(s->PlgnCache(1, 1, 0, 2, 2, 0.0).GetPnt(0).X(), 5.0);  // another mode
  EXPECT_NE(s->PlgnCache(1, 1, 0, 1, 2, 0.5).GetPnt(0).X(), 5.0);  // another tolerance
  EXPECT_NE(s->PlgnCache(1, 1, 1, 1, 2, 0.0).GetPnt(0).X(), 5.0);  // normals were not stored
  EXPECT_NE(s->PlgnCache(1, 0, 0, 1, 2, 0.0).GetPnt(0).X(), 5.0);  // no triangle switch: no cache
}

// A control-mesh triangle whose automatic surface holds a patch: the loop has three corners,
// so the fourth corner's unset colour marker must never be blended into the output.
TEST_F(FaceTessTest, AThreeCornerPatchFaceBlendsOnlyItsOwnColours) {
  w->RegAttr(brPtr<brAtData>(new brAtVector("H@PntCol")));
  m->SetMode(1, 1);  // the surface keeps its datum between uses
  brArray<brVector> p;
  for (brVector const &v : {brVector(0, 0, 0), brVector(3, 0, 0), brVector(0, 3, 0)}) p.Insert(v, -1);
  brArray<int> ix;
  for (int k : {0, 1, 2, -1}) ix.Insert(k, -1);
  brPolygon pg(p, ix, 1, 0);
  brArray<brPoint *> out;
  brArray<brSurface *> sfs;
  w->EulerCell.InUse->GenSfSets(pg, 1, &out, &sfs, 0);
  ASSERT_EQ(sfs.Size(), 1);
  brSurface *s = sfs[0];
  brHalf *h = s->SfFc()->OutLp()->LpHf();
  brVector rgb[3] = {brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1)};
  for (int i = 0; i < 3; i++, h = h->NextHf()) {
    brAtVector *c = new brAtVector("H@PntCol");
    brPtr<brAtData> keep(c);
    c->SetData(&rgb[i], 1);
    h->SetAttr(keep, 0);
  }
  ASSERT_EQ(h, s->SfFc()->OutLp()->LpHf());
  brVector net[16];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) net[r * 4 + c] = brVector(c, r, (r % 3 && c % 3) ? 0.5 : 0.0);
  brSurface patch;
  patch.SetGreg3(net, 1);
  auto &d = brGmBuild::DataOf(s);
  ASSERT_EQ(d, nullptr);
  d = patch.SfData();
  brTpBuild::IncDataRef(d);
  ASSERT_EQ(s->SfType(), 2);
  brPolygon P = s->FacePolygon(1, 0, 4, 1, 4, 0.0);
  ASSERT_GT(P.PntSize(), 3);
  ASSERT_EQ(P.ColSize(), P.PntSize());
  for (int i = 0; i < P.ColSize(); i++) {
    brVector c = P.GetCol(i);
    EXPECT_GE(std::fmin(c.X(), std::fmin(c.Y(), c.Z())), 0.0) << i;
    EXPECT_NEAR(c.X() + c.Y() + c.Z(), 1.0, 1e-12) << i;
  }
}

// ---- attribute interpolation ---------------------------------------------------------------

TEST_F(TessTest, CornerValuesSpreadByTheFittedField) {
  // Anchors of an affine function are reproduced everywhere (texture coordinates: z = 0).
  brVector prm[6] = {brVector(0, 0, 1), brVector(1, 0, 1), brVector(1, 1, 1), brVector(0, 1, 1),
                     brVector(0.25, 0.5, -1), brVector(0.5, 0.5, 0)};
  brVector val[6] = {brVector(0, 0, 0), brVector(2, 1, 0), brVector(2, 4, 0), brVector(0, 3, 0),
                     brVector(0, 0, 1), brVector(7, 7, 7)};
  brSurface::InterpAttr(6, prm, val, 2);
  EXPECT_NEAR(val[4].X(), 0.5, 1e-9);   // 2u
  EXPECT_NEAR(val[4].Y(), 1.75, 1e-9);  // u + 3v
  EXPECT_EQ(val[4].Z(), 0.0);
  EXPECT_EQ(val[5].X(), 7.0);  // flag 0 is not the field's
  // Hand-worked: anchors (0,0)=0, (1,0)=0, (0,1)=0, (1,1)=1 for the product uv. The affine
  // least-squares part is 0.5u + 0.5v - 0.25, residuals r = (0.25, -0.25, -0.25, 0.25);
  // with e1 = exp(-4), e2 = exp(-4 sqrt 2) the symmetric weights are w = r / (1 - 2 e1 + e2),
  // and at the centre each anchor adds w exp(-4 sqrt(0.5)), which sum to zero.
  brVector p2[5] = {brVector(0, 0, 1), brVector(1, 0, 1), brVector(0, 1, 1), brVector(1, 1, 1),
                    brVector(0.5, 0.5, -1)};
  brVector v2[5] = {brVector(0, 0, 0), brVector(0, 0, 0), brVector(0, 0, 0), brVector(1, 1, 1), brVector()};
  brSurface::InterpAttr(5, p2, v2, 3);
  EXPECT_NEAR(v2[4].X(), 0.25, 1e-7);
  // At (0.25, 0): affine -0.125 plus the anchors' radial terms.
  double e1 = std::exp(-4.0), e2 = std::exp(-4.0 * std::sqrt(2.0)), w = 0.25 / (1 - 2 * e1 + e2);
  auto phi = [](double r) { return std::exp(-r / 0.25); };
  double want = -0.125 + w * (phi(0.25) - phi(0.75) - phi(std::hypot(0.25, 1)) + phi(std::hypot(0.75, 1)));
  brVector p3[5] = {p2[0], p2[1], p2[2], p2[3], brVector(0.25, 0, -1)};
  brVector v3[5] = {v2[0], v2[1], v2[2], v2[3], brVector()};
  brSurface::InterpAttr(5, p3, v3, 3);
  EXPECT_NEAR(v3[4].Z(), want, 1e-6);
  // Fewer than three anchors: refused, nothing changed.
  brVector p4[3] = {brVector(0, 0, 1), brVector(0, 0, 1), brVector(1, 1, -1)};
  brVector v4[3] = {brVector(1, 1, 1), brVector(1, 1, 1), brVector(3, 3, 3)};
  EXPECT_THROW(brSurface::InterpAttr(3, p4, v4, 2), brErrInvMatrix);
  EXPECT_EQ(v4[2].X(), 3.0);
}

TEST_F(TessTest, CandidatesSortByWeightThenPosition) {
  lib1->CandVx.Resize(8);
  brVertex *vx[4];
  for (int i = 0; i < 4; i++) vx[i] = reinterpret_cast<brVertex *>(static_cast<std::uintptr_t>(16 * (i + 1)));
  brKnot wt[4] = {brKnot(1.0, 0), brKnot(3.0, 1), brKnot(2.0 + 1e-12, 2), brKnot(2.0, 3)};
  brVertex **r = lib1->SortCands(vx, wt, 4);
  EXPECT_EQ(r[0], vx[0]);
  EXPECT_EQ(r[1], vx[2]);  // equal within the tolerance: the earlier position first
  EXPECT_EQ(r[2], vx[3]);
  EXPECT_EQ(r[3], vx[1]);
}


// ---- the trimmed-face mesher --------------------------------------------------------------

TEST_F(TessTest, TheMesherFollowsTheSurfacesOwnSquare) {
  // A plane whose parameter square is [0, 2] x [0, 1], and the boundary of that square.
  brSurface s(w->SfLibCell.Level0->Plane(1, 1, brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0),
                                         brVector(0, 0, 1), 0, 0, 2, 1));
  Ring sq = Rect(0, 0, 2, 1);
  brBound b = Loop(sq, 2);
  brVector tc[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)};
  for (int i = 0; i < 4; i++) b.Coord(i) = tc[i];
  // One division: the single quad, cut along the diagonal (0,0)-(1,1) on a tie.
  brPolygon q = s.MeshBound(b, 1, 1, 1, 0.0);
  EXPECT_EQ(q.PntSize(), 4);
  EXPECT_EQ(q.IdxSize(), 8);
  ExpectCovers(q, {sq}, true);
  // No division asked for still divides once.
  brPolygon z = s.MeshBound(b, 1, 1, 0, 0.0);
  EXPECT_EQ(z.PntSize(), 4);
  ExpectCovers(z, {sq}, true);
  ASSERT_EQ(q.CrdSize(), 4);
  EXPECT_EQ(q.GetCrd(3).X(), 1.0);
  // Four divisions: sides of five points around a thickened inside grid; each corner once.
  brPolygon g = s.MeshBound(b, 1, 1, 4, 0.0);
  EXPECT_EQ(g.PntSize(), 1 + 4 * 5 - 4);
  ExpectCovers(g, {sq}, true);
  ASSERT_EQ(g.NormSize(), g.PntSize());
  ASSERT_EQ(g.CrdSize(), g.PntSize());
  for (int i = 0; i < g.PntSize(); i++) {
    // The corner coordinates are an affine map of the points: every point gets its own.
    EXPECT_NEAR(g.GetCrd(i).X(), g.GetPnt(i).X() / 2, 1e-9) << i;
    EXPECT_NEAR(g.GetCrd(i).Y(), g.GetPnt(i).Y(), 1e-9) << i;
  }
  // A smooth closed boundary has no corner: nothing.
  brBound one(1, 0);
  brVector cp[4] = {brVector(0, 0, 0), brVector(2, 2, 0), brVector(-2, 2, 0), brVector(0, 0, 0)};
  one[0].SetBez3(cp, 0.0);
  EXPECT_EQ(s.MeshBound(one, 1, 0, 4, 0.0).PntSize(), 0);
}

TEST_F(TessTest, ACornerValueAtASmoothJointStaysWithItsPoint) {
  brSurface s(w->SfLibCell.Level0->Plane(1, 1, brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0),
                                         brVector(0, 0, 1), 0, 0, 2, 1));
  // The bottom side in two straight halves: the joint at (1, 0) is no corner of the mesh, but it
  // carries its own texture coordinate and colour.
  brBound b = Loop({brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0), brVector(0, 1, 0)}, 6);
  brVector tc[5] = {brVector(0, 0, 0), brVector(0.3, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)};
  brVector cc[5] = {brVector(1, 0, 0), brVector(0, 0, 1), brVector(0, 1, 0), brVector(0, 0, 1), brVector(1, 1, 1)};
  for (int i = 0; i < 5; i++) {
    b.Coord(i) = tc[i];
    b.Color(i) = cc[i];
  }
  brPolygon g = s.MeshBound(b, 1, 0, 2, 0.0);
  ASSERT_EQ(g.CrdSize(), g.PntSize());
  ASSERT_EQ(g.ColSize(), g.PntSize());
  struct Want {
    double x, u;
  } want[] = {{0, 0}, {0.5, 0.15}, {1, 0.3}, {1.5, 0.65}, {2, 1}};
  for (Want const &q : want) {
    int at = -1;
    for (int i = 0; i < g.PntSize(); i++)
      if (std::fabs(g.GetPnt(i).X() - q.x) < 1e-9 && std::fabs(g.GetPnt(i).Y()) < 1e-9) at = i;
    ASSERT_GE(at, 0) << q.x;
    EXPECT_NEAR(g.GetCrd(at).X(), q.u, 1e-9) << q.x;
    if (q.x == 1) EXPECT_EQ(g.GetCol(at).Z(), 1.0);
  }
}

// ---- boundaries in the parameter plane ------------------------------------------------------

TEST_F(TessTest, BoundariesSampleIntoTheParameterPlane) {
  brSurface s(w->SfLibCell.Level0->Plane(1, 1, brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0),
                                         brVector(0, 0, 1), 0, 0, 4, 4));
  brBound b = Loop(Rect(0, 0, 2, 2), 2);
  brVector tc[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)};
  for (int i = 0; i < 4; i++) b.Coord(i) = tc[i];
  brArray<brBound> one;
  one.Insert(b, -1);
  brArray<brBound> smp;
  brArray<brVector> pts;
  brArray<int> flags;
  brSurface S = s.Prepared(nullptr);
  lib1->SampleBound(smp, one, S, 0, 1, 8, 0.0, &pts, &flags, nullptr, nullptr);
  ASSERT_EQ(smp.Size(), 1);
  int n = smp[0].Size(0);
  ASSERT_EQ(pts.Size(), n);
  ASSERT_EQ(smp[0].Size(2), n);
  int corners = 0;
  for (int k = 0; k < n; k++) {
    brVector uv = smp[0][k].StrPnt();
    // (u, v) of a point of the square [0, 4] x [0, 4]: a quarter of its coordinates.
    EXPECT_NEAR(uv.X(), pts[k].X() / 4, 1e-12);
    EXPECT_NEAR(uv.Y(), pts[k].Y() / 4, 1e-12);
    if (flags[k] == 1) {
      corners++;
      EXPECT_EQ(smp[0].Coord(k).Z(), 1.0);  // the corner mark
    } else {
      EXPECT_EQ(smp[0].Coord(k).Z(), 0.0);
    }
  }
  EXPECT_EQ(corners, 4);
  // The slot form: parameter-space polylines on the surface's datum.
  brBound pb = lib1->TPolyB(b, s, 1, 8, 0.0);
  ASSERT_EQ(pb.Size(0), n);
  EXPECT_NE(pb[0].SpType(), 0);
  // The one-boundary polygon slot, and its refusal of nothing.
  brSurface plane;
  plane.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  brPolygon p = lib1->PolyBoundSet(&b, &plane, 1, 1, 0, 2, 0.0);
  ExpectCovers(p, {Rect(0, 0, 2, 2)}, true);
  EXPECT_THROW(lib1->PolyBoundSet(nullptr, &plane, 1, 1, 0, 2, 0.0), brErrInvSurface);
}


// A side that is a point is dropped and the next side starts where it started, with the same
// corner's values; a side whose two samples meet in the parameter plane emits nothing but was
// walked, so the next one starts at its end.
TEST_F(TessTest, SidesThatLeaveNoSegmentHandOnTheirStartOrTheirEnd) {
  brSurface s(w->SfLibCell.Level0->Plane(1, 1, brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0),
                                         brVector(0, 0, 1), 0, 0, 4, 4));
  brSurface S = s.Prepared(nullptr);
  struct Case {
    char const *name;
    double len;      // length of side 1, from (2, 0) along x
    double x, u;     // where the sample after side 0 lies
    double cu, cv;   // and the texture coordinate it carries
  } const cases[] = {
      {"a point: dropped, corner 1 carries on", 0.0, 2.0, 0.5, 1.0, 0.0},
      {"too short to part its samples: its end carries on", 3e-6, 2.000003, 0.50000075, 0.9, 0.1},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brBound b = Loop({brVector(0, 0, 0), brVector(2, 0, 0), brVector(2 + c.len, 0, 0), brVector(2, 2, 0),
                      brVector(0, 2, 0)},
                     2);
    brVector tc[5] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(0.9, 0.1, 0), brVector(1, 1, 0),
                      brVector(0, 1, 0)};
    for (int i = 0; i < 5; i++) b.Coord(i) = tc[i];
    brArray<brBound> one;
    one.Insert(b, -1);
    brArray<brBound> smp;
    brArray<brVector> pts;
    brArray<int> flags;
    lib1->SampleBound(smp, one, S, 0, 1, 2, 0.0, &pts, &flags, nullptr, nullptr);
    ASSERT_EQ(smp.Size(), 1);
    ASSERT_EQ(smp[0].Size(0), 4);
    ASSERT_EQ(pts.Size(), 4);
    EXPECT_NEAR(pts[1].X(), c.x, 1e-12);
    EXPECT_NEAR(smp[0][1].StrPnt().X(), c.u, 1e-12);
    EXPECT_EQ(flags[1], 1);
    EXPECT_NEAR(smp[0].Coord(1).X(), c.cu, 1e-12);
    EXPECT_NEAR(smp[0].Coord(1).Y(), c.cv, 1e-12);
    EXPECT_EQ(smp[0].Coord(1).Z(), 1.0);
  }
}

// The square boundary of a patch: its four sides, counter-clockwise.
brBound PatchSquare(brSurface const &patch) {
  brBound outer(4, 0);
  outer[0] = patch.IsoCurve(3, 0.0);
  outer[1] = patch.IsoCurve(1, 1.0);
  outer[2] = patch.IsoCurve(3, 1.0).Reversed();
  outer[3] = patch.IsoCurve(1, 0.0).Reversed();
  return outer;
}

// A hole of straight sides through the patch points over the square [h0, h1] x [h0, h1].
brBound PatchHole(brSurface const &patch, double h0, double h1) {
  brVector q[4];
  double hu[4] = {h0, h0, h1, h1}, hv[4] = {h0, h1, h1, h0};
  for (int i = 0; i < 4; i++) patch.Eval(hu[i], hv[i], &q[i], nullptr, nullptr, nullptr);
  brBound hole(4, 0);
  for (int i = 0; i < 4; i++) hole[i].SetLine(q[i], q[(i + 1) % 4], 0.0);
  return hole;
}

// The kind of the sampled sides follows whether the caller asks for the all-clear answer, not
// the answer: asked for, ordinary lines with the distance tolerance; else parameter-space lines.
TEST_F(TessTest, SampledSidesAreOrdinaryLinesWhenTheAllClearAnswerIsAskedFor) {
  brVector net[16];
  brSurface patch = Dome(net);
  brBound outer = PatchSquare(patch);
  brBound hole = PatchHole(patch, 0.35, 0.65);
  brBox inner(brVector(0.25, 0.25, 0), brVector(0.75, 0.75, 0), 0, 1e-6);
  brSurface S = patch.Prepared(nullptr);
  struct Case {
    char const *name;
    int bounds, mode;
    double divTol;
    bool askClear;
    int clear, spType;
    double tol;
  } const cases[] = {
      {"one boundary, asked", 1, 1, 0.0, true, 1, 0, 1e-6},
      {"two boundaries, asked", 2, 1, 0.0, true, 0, 0, 1e-6},
      {"one boundary, division tolerance 0.01", 1, 2, 0.01, true, 1, 0, 1e-6},
      {"two boundaries, not asked", 2, 1, 0.0, false, -1, 1, 0.0},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brArray<brBound> in;
    in.Insert(outer, -1);
    if (c.bounds == 2) in.Insert(hole, -1);
    brArray<brBound> smp;
    int clear = -1;
    lib1->SampleBound(smp, in, S, 0, c.mode, 4, c.divTol, nullptr, nullptr, c.askClear ? &inner : nullptr,
                      c.askClear ? &clear : nullptr);
    EXPECT_EQ(clear, c.clear);
    ASSERT_EQ(smp.Size(), c.bounds);
    for (int b = 0; b < smp.Size(); b++) {
      ASSERT_GT(smp[b].Size(0), 3);
      for (int k = 0; k < smp[b].Size(0); k++) {
        EXPECT_EQ(smp[b][k].SpType(), c.spType) << b << " " << k;
        if (c.spType == 0) {
          EXPECT_EQ(smp[b][k].CvTol(), c.tol) << b << " " << k;
        }
      }
    }
  }
}

// ---- curved regions --------------------------------------------------------------------------

TEST_F(TessTest, CurvedRegionsTriangulateOnTheirSurface) {
  // A bicubic dome over [0, 3] x [0, 3].
  brVector net[16];
  brSurface patch = Dome(net);
  brBound outer = PatchSquare(patch);
  // The face that is the patch itself goes to the patch's own polygon.
  brArray<brBound> one;
  one.Insert(outer, -1);
  brPolygon nat = lib1->PolyBound(one, &patch, 1, 1, 1, 8, 0.0);
  brPolygon own = patch.SfData()->Polygon(1, 1, 8, 0.0);
  EXPECT_EQ(nat.PntSize(), own.PntSize());
  // With a hole the region is built on the work shell over the patch's division grid.
  double h0 = 0.35, h1 = 0.65;
  brBound hole = PatchHole(patch, h0, h1);
  brArray<brBound> two;
  two.Insert(outer, -1);
  two.Insert(hole, -1);
  brPolygon P = lib1->PolyBound(two, &patch, 1, 1, 1, 8, 0.0);
  EXPECT_FALSE(P.TstErr());
  ASSERT_EQ(P.NormSize(), P.PntSize());
  double area = 0;
  int pos = 0, s = 0, e = 0, faces = 0;
  while (P.NextFace(pos, s, e) > 0) {
    faces++;
    ASSERT_EQ(e - s, 3);
    brVector a = P.GetPnt(P.GetIdx(s)), b = P.GetPnt(P.GetIdx(s + 1)), c = P.GetPnt(P.GetIdx(s + 2));
    brVector n = (b - a) % (c - a);
    area += n.Length() / 2;
    brVector m = (a + b + c) / 3.0, foot, sn;
    double u = 0, v = 0;
    ASSERT_TRUE(patch.Project(m, &foot, &u, &v, nullptr, 0, -1.0));
    EXPECT_FALSE(u > h0 + 0.02 && u < h1 - 0.02 && v > h0 + 0.02 && v < h1 - 0.02) << "face " << faces << " in hole";
    patch.Eval(u, v, nullptr, nullptr, nullptr, &sn);
    EXPECT_GT(n * sn, 0.0) << "face " << faces << " turns against the surface";
    pos = e;
  }
  for (int i = 0; i < P.PntSize(); i++) {
    brVector foot;
    double u = 0, v = 0, dist = 0;
    patch.Project(P.GetPnt(i), &foot, &u, &v, &dist, 0, -1.0);
    EXPECT_LT(dist, 0.05) << i;
    EXPECT_GT(P.GetNorm(i) * brVector(0, 0, 1), 0.0) << i;
  }
  // The area: the patch's less the hole's, both measured on the surface.
  double want = patch.SfData()->Area(0, 0, 1, 1) - patch.SfData()->Area(h0, h0, h1, h1);
  EXPECT_NEAR(area, want, 0.03 * want);
}

// Twice the triangles' area of a tessellation.
double TriArea(brPolygon const &P) {
  double a = 0;
  int pos = 0, s = 0, e = 0;
  while (P.NextFace(pos, s, e) > 0) {
    for (int i = s + 2; i < e; i++) {
      brVector p = P.GetPnt(P.GetIdx(s)), q = P.GetPnt(P.GetIdx(i - 1)), r = P.GetPnt(P.GetIdx(i));
      a += ((q - p) % (r - p)).Length() / 2;
    }
    pos = e;
  }
  return a;
}

// A straight piece of an iso line of a bicubic patch on the 4 x 4 net (u along a row), or of a
// plane when there is no net: from (u0, v0) to (u1, v1), u0 = u1 or v0 = v1.
brCurve IsoPiece(brSurface const &s, brVector const *net, double u0, double v0, double u1, double v1) {
  brCurve c;
  if (!net) {
    brVector a, b;
    s.Eval(u0, v0, &a, nullptr, nullptr, nullptr);
    s.Eval(u1, v1, &b, nullptr, nullptr, nullptr);
    return c.SetLine(a, b, 0.0);
  }
  auto bern = [](double t, int i) {
    double const k[4] = {1, 3, 3, 1};
    return k[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
  };
  bool alongV = u0 == u1;
  double at = alongV ? u0 : v0, t0 = alongV ? v0 : u0, t1 = alongV ? v1 : u1;
  brVector q[4];
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) q[j] += net[alongV ? j * 4 + i : i * 4 + j] * bern(at, i);
  c.SetBez3(q, 0.0);
  int n = 0;
  return t0 < t1 ? c.Part(t0, t1, &n, nullptr, nullptr) : c.Part(t1, t0, &n, nullptr, nullptr).Reversed();
}

// The boundary of the parameter box [u0, u1] x [v0, v1] along the surface's iso lines:
// counter-clockwise in (u, v), or clockwise for a hole.
brBound IsoBox(brSurface const &s, brVector const *net, double u0, double v0, double u1, double v1, bool hole) {
  double const u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
  brBound b(4, 0);
  for (int i = 0; i < 4; i++) {
    int k = hole ? (4 - i) % 4 : i, l = hole ? (7 - i) % 4 : (i + 1) % 4;
    b[i] = IsoPiece(s, net, u[k], v[k], u[l], v[l]);
  }
  return b;
}

// Where a tessellation's triangle lies in the surface's parameter square: the average of its
// corners' (u, v), each found by projection (the corners lie on the surface).
brVector UVCentre(brSurface const &s, brPolygon const &P, int first) {
  brVector c;
  for (int k = 0; k < 3; k++) {
    double u = 0, v = 0;
    s.Project(P.GetPnt(P.GetIdx(first + k)), nullptr, &u, &v, nullptr, 0, -1.0);
    c += brVector(u, v, 0);
  }
  return c / 3.0;
}

// Whether p lies in the convex polygon r of the parameter plane (either turn) farther than m
// from every side.
bool DeepIn(brVector const &p, Ring const &r, double m) {
  double turn = Area(r) > 0 ? 1.0 : -1.0;
  for (size_t i = 0; i < r.size(); i++) {
    brVector a = r[i], b = r[(i + 1) % r.size()], d = b - a;
    double side = turn * (d.X() * (p.Y() - a.Y()) - d.Y() * (p.X() - a.X())) / std::sqrt(d * d);
    if (side <= m) return false;
  }
  return true;
}

// The area of the surface over a triangle of its parameter square: the mid-point rule on n x n
// sub-triangles.
double AreaOver(brSurface const &s, brVector const &a, brVector const &b, brVector const &c, int n = 64) {
  double sum = 0;
  brVector e1 = (b - a) / n, e2 = (c - a) / n;
  double cell = std::fabs(e1.X() * e2.Y() - e1.Y() * e2.X()) / 2;
  for (int i = 0; i < n; i++)
    for (int j = 0; i + j < n; j++)
      for (int up = 0; up < (i + j + 1 < n ? 2 : 1); up++) {
        brVector m = up ? a + e1 * (i + 2.0 / 3) + e2 * (j + 2.0 / 3) : a + e1 * (i + 1.0 / 3) + e2 * (j + 1.0 / 3);
        brVector su, sv;
        s.SfData()->Eval(m.X(), m.Y(), nullptr, &su, &sv, nullptr);
        sum += (su % sv).Length() * cell;
      }
  return sum;
}

TEST_F(TessTest, HolesOnTheDivisionGridStay) {
  // Holes whose sides run along grid lines of the surface's division, a hair off them and well
  // off them; and a triangular hole whose slanted side passes grid points a hair off. A grid
  // point within the joins' tolerance of a hole's side belongs to neither the region nor the
  // hole, so the hole is joined and cut out like any other: the triangles cover the surface less
  // the hole, and none lies in the hole.
  brVector net[16];
  brSurface patch = Dome(net);
  brSurface square(w->SfLibCell.Level0->Plane(1, 1, brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0),
                                              brVector(0, 0, 1), 0, 0, 1, 1));
  struct Case {
    std::string what;
    brSurface const *s;
    Ring hole;  // clockwise in (u, v): a square along iso lines, or a triangle (see below)
    int mode, count;
    double tol, slack;  // the area's allowed deviation, of the area
  };
  auto squareHole = [](double h0, double h1) {
    return Ring{brVector(h0, h0, 0), brVector(h0, h1, 0), brVector(h1, h1, 0), brVector(h1, h0, 0)};
  };
  // The triangle (0.3, 0.3 + d), (0.3, 0.7 + d), (0.7, 0.7 + d): its slanted side passes the grid
  // points (0.375, 0.375), (0.5, 0.5) and (0.625, 0.625) of a count of 8 about d / sqrt(2) off.
  auto triHole = [](double d) {
    return Ring{brVector(0.3, 0.3 + d, 0), brVector(0.3, 0.7 + d, 0), brVector(0.7, 0.7 + d, 0)};
  };
  double const off = 0.03;  // a fraction of a grid cell at these counts
  double const hairs[] = {1e-9, 1e-8, 1e-7, 1e-6};
  std::vector<Case> cases;
  for (int mode : {0, 1, 2, 4}) {
    // Mode 0 divides the patch more coarsely; mode 4 to a tolerance.
    double tol = mode == 4 ? 0.0025 : 0.0, slack = mode == 0 ? 0.02 : 0.005;
    auto add = [&](char const *what, double h0, double h1, int count) {
      cases.push_back({what, &patch, squareHole(h0, h1), mode, count, tol, slack});
    };
    for (double h0 : {0.25, 0.25 + off}) add("patch, [0.25, 0.75] at 8", h0, 1.0 - h0, 8);
    for (double h : hairs) add("patch, [0.25, 0.75] at 8 a hair inside", 0.25 + h, 0.75 - h, 8);
    for (double h : hairs) add("patch, [0.25, 0.75] at 8 a hair outside", 0.25 - h, 0.75 + h, 8);
    for (double h0 : {0.5, 0.5 - off}) add("patch, [0.5, 0.75] at 8", h0, h0 + 0.25, 8);
    for (double h0 : {0.375, 0.375 + off}) add("patch, [0.375, 0.625] at 8", h0, h0 + 0.25, 8);
    for (double h0 : {0.25, 0.25 + off}) add("patch, [0.25, 0.5] at 4", h0, h0 + 0.25, 4);
    for (double h : hairs) add("patch, [0.25, 0.5] at 4 a hair inside", 0.25 + h, 0.5 - h, 4);
    // Straight in space, the slanted side runs along the patch's diagonal of symmetry when d is
    // 0, and within about d of it otherwise: the hole is taken as the triangle in (u, v).
    for (double d : {0.0, 1e-8, 1e-7, 1e-6})
      cases.push_back({"patch, slanted side", &patch, triHole(d), mode, 8, tol, slack});
  }
  for (int mode : {0, 1, 2, 4})
    for (double h0 : {0.25, 0.25 + off}) {
      double tol = mode == 4 ? 0.0025 : 0.0;
      cases.push_back({"unit square, [0.25, 0.75]", &square, squareHole(h0, 1.0 - h0), mode, 8, tol, 1e-9});
    }
  // A plane has grid points inside only when divided to a tolerance in mode 4.
  for (double h : hairs) {
    cases.push_back({"unit square, [0.25, 0.75] a hair inside", &square, squareHole(0.25 + h, 0.75 - h), 4, 8, 0.0025, 1e-9});
    cases.push_back({"unit square, [0.25, 0.75] a hair outside", &square, squareHole(0.25 - h, 0.75 + h), 4, 8, 0.0025, 1e-9});
  }
  for (double d : {0.0, 1e-8, 1e-7, 1e-6, off})
    cases.push_back({"unit square, slanted side", &square, triHole(d), 4, 8, 0.0025, 1e-9});
  for (Case const &c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << ", hole from (" << c.hole[0].X() << ", " << c.hole[0].Y() << "), mode "
                                    << c.mode);
    brArray<brBound> bs;
    brVector const *cn = c.s == &patch ? net : nullptr;
    bs.Insert(IsoBox(*c.s, cn, 0, 0, 1, 1, false), -1);
    double want = c.s->SfData()->Area(0, 0, 1, 1);
    if (c.hole.size() == 4) {
      double h0 = c.hole[0].X(), h1 = c.hole[2].X();
      bs.Insert(IsoBox(*c.s, cn, h0, h0, h1, h1, true), -1);
      want -= c.s->SfData()->Area(h0, h0, h1, h1);
    } else {
      // Two sides along iso lines, the slanted one straight in space.
      brVector const &a = c.hole[0], &b = c.hole[1], &e = c.hole[2];
      brBound tri(3, 0);
      tri[0] = IsoPiece(*c.s, cn, a.X(), a.Y(), b.X(), b.Y());
      tri[1] = IsoPiece(*c.s, cn, b.X(), b.Y(), e.X(), e.Y());
      brVector pe, pa;
      c.s->Eval(e.X(), e.Y(), &pe, nullptr, nullptr, nullptr);
      c.s->Eval(a.X(), a.Y(), &pa, nullptr, nullptr, nullptr);
      tri[2].SetLine(pe, pa, 0.0);
      bs.Insert(tri, -1);
      want -= AreaOver(*c.s, a, b, e);
    }
    brPolygon P;
    try {
      P = lib1->PolyBound(bs, c.s, 1, c.mode, 1, c.count, c.tol);
    } catch (brError const &) {
      ADD_FAILURE() << "the region was refused";
      continue;
    }
    EXPECT_FALSE(P.TstErr());
    EXPECT_NEAR(TriArea(P), want, c.slack * want);
    int pos = 0, s = 0, e = 0, inHole = 0;
    while (P.NextFace(pos, s, e) > 0) {
      if (DeepIn(UVCentre(*c.s, P, s), c.hole, 1e-4)) inHole++;
      pos = e;
    }
    EXPECT_EQ(inHole, 0) << "triangles in the hole";
  }
}

}  // namespace


// The colour bar of a model: a corner colour (x, y, w) stands for the value x / (1 - w) on the
// bar, blended toward white by w; the scale holds n values and n colours in as many as 4n values
// (a value beyond them is not part of the bar).
TEST_F(FaceTessTest, ColourBarMapsCornerValuesOntoTheBar) {
  w->RegAttr(brPtr<brAtData>(new brAtVector("H@PntCol")));
  struct Row {
    char const *what;
    std::vector<double> scale;
  } rows[] = {
      {"three values, three colours", {-1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"and one value more", {-1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 9}},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(r.what);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brArray<brVector> p;
    for (brVector v : {brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0)}) p.Insert(v, -1);
    int idx[4] = {0, 1, 2, -1};
    brPolygon pg(p, brArray<int>(idx, 4), 1, 0);
    brVector col[3] = {brVector(0.5, 7, 0), brVector(0.5, 7, 0.5), brVector(0.5, 7, -0.1)};
    for (brVector const &c : col) pg.AddCol(c);
    brArray<brPoint *> pts;
    brArray<brSurface *> sfs;
    w->EulerCell.InUse->GenSfSets(pg, 0, &pts, &sfs, 0);
    ASSERT_EQ(sfs.Size(), 1);
    brFace *f = sfs[0]->SfFc();
    int env = -1;
    brPtr<brAtData> e(new brAtInt("F@EnvIdx"));
    e->SetData(&env, 1);
    f->SetAttr(e, 1);
    double mx = 1.0;
    brPtr<brAtData> cat(new brAtDouble("S@CATMax"));
    cat->SetData(&mx, 1);
    f->FcShl()->SetAttr(cat, 1);
    int mode = 0;
    brPtr<brAtData> bar(new brAtInt("M!CATBar"));
    bar->SetData(&mode, 1);
    m->SetAttr(bar, 1);
    brPtr<brAtData> scl(new brAtDouble("M!CATScl"));
    scl->SetData(r.scale.data(), static_cast<int>(r.scale.size()));
    m->SetAttr(scl, 1);
    brPolygon P = sfs[0]->PlgnCache(1, 1, 4, 1, 2, 0.0);
    ASSERT_EQ(P.ColSize(), 3);
    // Halfway between the second and the third bar colour; the third, halfway to white; white.
    brVector want[3] = {brVector(0, 0.5, 0.5), brVector(0.5, 0.5, 1), brVector(1, 1, 1)};
    for (int i = 0; i < 3; i++) {
      int k = 0;
      while (k < 3 && (P.GetPnt(i) - p[k]).Length() > 1e-12) k++;
      ASSERT_LT(k, 3);
      EXPECT_NEAR((P.GetCol(i) - want[k]).Length(), 0.0, 1e-12) << k;
    }
  }
}

