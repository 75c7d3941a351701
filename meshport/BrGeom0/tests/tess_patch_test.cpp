// Face boundaries divided into Gregory-patch regions around one centre, and the polygon sets
// made from those patches (the level-0 patch roads of the surface library).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brEps.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brKernelObj.h"
#include "brSfGreg3.h"
#include "brSfLib0.h"
#include "brWorld.h"
#include "tess_rings.h"

namespace {

using tess_test::Dome;
using tess_test::DomeNet;
using tess_test::Loop;
using tess_test::Ring;

// A circle of radius r about the origin in four smooth quarter arcs.
brBound Circle(double r) {
  double k = 0.5522847498 * r;
  brBound b(4, 0);
  for (int q = 0; q < 4; q++) {
    double a0 = q * M_PI / 2, a1 = a0 + M_PI / 2;
    brVector p0(r * std::cos(a0), r * std::sin(a0), 0), p3(r * std::cos(a1), r * std::sin(a1), 0);
    brVector t0(-std::sin(a0), std::cos(a0), 0), t1(-std::sin(a1), std::cos(a1), 0);
    brVector cp[4] = {p0, p0 + t0 * k, p3 - t1 * k, p3};
    b[q].SetBez3(cp, 0.0);
  }
  return b;
}

struct Tris {
  double area = 0;  // signed, in the xy plane
  double area3 = 0;
  int faces = 0, bad = 0;
};

Tris Measure(brPolygon const &P) {
  Tris t;
  int pos = 0, s = 0, e = 0;
  while (P.NextFace(pos, s, e) > 0) {
    t.faces++;
    if (e - s != 3) t.bad++;
    for (int i = s + 1; i + 1 < e; i++) {
      brVector a = P.GetPnt(P.GetIdx(s)), b = P.GetPnt(P.GetIdx(i)), c = P.GetPnt(P.GetIdx(i + 1));
      brVector n = (b - a) % (c - a);
      t.area += n.Z() / 2;
      t.area3 += n.Length() / 2;
    }
    pos = e;
  }
  return t;
}

int Uses(brPolygon const &P, brVector const &x) {
  int k = -1;
  for (int i = 0; i < P.PntSize(); i++)
    if ((P.GetPnt(i) - x).Length() < 1e-9) k = i;
  if (k < 0) return 0;
  int n = 0;
  for (int i = 0; i < P.IdxSize(); i++) n += P.GetIdx(i) == k;
  return n;
}

class PatchTessTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brStartKernel(), 0);
    w = brCurWorld;
    l0 = static_cast<brSfLib0 *>(w->SfLibCell.Level0);
  }
  void TearDown() override {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }
  brWorld *w = nullptr;
  brSfLib0 *l0 = nullptr;
};

TEST_F(PatchTessTest, RegionsMeetAtOneCentre) {
  struct Case {
    char const *what;
    brBound b;
    int regions, quads;
    brVector centre;
  };
  Ring pent;
  for (int i = 0; i < 5; i++) pent.push_back(brVector(std::cos(2 * M_PI * i / 5), std::sin(2 * M_PI * i / 5), 0));
  Ring tri{brVector(0, 0, 0), brVector(2, 0, 0), brVector(0, 2, 0)};
  std::vector<Case> cases = {
      {"square: one quad per real corner", Loop({brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)}), 4, 4,
       brVector(1, 1, 0)},
      {"pentagon", Loop(pent), 5, 5, brVector(0, 0, 0)},
      {"triangle with three real corners", Loop(tri), 3, 3, brVector(2.0 / 3, 2.0 / 3, 0)},
      {"smooth circle: a triangle per side", Circle(1.0), 4, 0, brVector(0, 0, 0)},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    brArray<brBound> r = l0->PolyBoundArr(c.b, 5);
    ASSERT_EQ(r.Size(), c.regions);
    int quads = 0;
    brVector centre = r[0][2].StrPnt();
    for (int k = 0; k < r.Size(); k++) {
      int n = r[k].Size(0);
      ASSERT_TRUE(n == 3 || n == 4);
      quads += n == 4;
      // Side 2 starts at the common centre; the sides close up.
      EXPECT_LT((r[k][2].StrPnt() - centre).Length(), 1e-9);
      for (int s = 0; s < n; s++) EXPECT_LT((r[k][s].EndPnt() - r[k][(s + 1) % n].StrPnt()).Length(), 1e-9) << k << " " << s;
    }
    EXPECT_EQ(quads, c.quads);
    EXPECT_LT((centre - c.centre).Length(), 0.05) << centre.X() << " " << centre.Y();
    // Every corner of the boundary starts a region.
    for (int i = 0; i < c.b.Size(0); i++) {
      bool found = false;
      for (int k = 0; k < r.Size(); k++) found = found || (r[k][0].StrPnt() - c.b[i].StrPnt()).Length() < 1e-9;
      EXPECT_TRUE(found) << "corner " << i;
    }
    // The surfaces of the same division: one patch per region, each through its region's corners.
    brArray<brSurface> sf = l0->PolyFaceArr(c.b, 5);
    ASSERT_EQ(sf.Size(), r.Size());
    for (int k = 0; k < sf.Size(); k++) {
      brVector p;
      sf[k].Eval(0, 0, &p, nullptr, nullptr, nullptr);
      EXPECT_LT((p - r[k][0].StrPnt()).Length(), 1e-9) << k;
      sf[k].Eval(1, 1, &p, nullptr, nullptr, nullptr);
      EXPECT_LT((p - centre).Length(), 1e-9) << k;
    }
  }
}

// Point normals of the boundary stay behind: the regions keep the data flags, their normal
// slots the default, on the triangle's single patch as on the corner regions.
TEST_F(PatchTessTest, RegionsLeaveThePointNormalsBehind) {
  // One smooth joint (the straight bottom runs on into the arc): one region, the triangle.
  brBound tri(3, 1);
  tri[0].SetLine(brVector(0, 0, 0), brVector(2, 0, 0), 0.0);
  brVector cp[4] = {brVector(2, 0, 0), brVector(3, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)};
  tri[1].SetBez3(cp, 0.0);
  tri[2].SetLine(brVector(0, 2, 0), brVector(0, 0, 0), 0.0);
  brBound sq = Loop({brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)}, 1);
  for (brBound *b : {&tri, &sq}) {
    for (int i = 0; i < b->Size(0); i++) b->PntNorm(i) = brVector(0, 0.6, 0.8);
    brArray<brBound> r = l0->PolyBoundArr(*b, 5);
    ASSERT_EQ(r.Size(), b == &tri ? 1 : 4);
    for (int k = 0; k < r.Size(); k++) {
      EXPECT_EQ(r[k].DataFlag(), 1);
      for (int i = 0; i < r[k].Size(0); i++) EXPECT_EQ(r[k].PntNorm(i).Length(), 0.0) << k << " " << i;
    }
  }
}

// Curves keep their direction flags through the division: a moved end gives a curve running
// the same way with the same flag, and the halves of a side carry the side's flag; the shape
// stays what it was either way.
TEST_F(PatchTessTest, DirectionFlagsSurviveTheDivision) {
  brVector a(0, 0, 0), b(2, 0, 0), off(0.1, 0.3, 0);
  brVector cp[4] = {a, brVector(0.5, 1, 0), brVector(1.5, 1, 0), b};
  brVector back[4] = {cp[3], cp[2], cp[1], cp[0]};
  struct Case {
    char const *what;
    bool line, dir;
    int end;
  } cases[] = {
      {"line, start", true, false, 1},   {"line, end", true, false, 2},   {"turned line, start", true, true, 1},
      {"turned line, end", true, true, 2}, {"cubic, start", false, false, 1}, {"turned cubic, end", false, true, 2},
      {"turned cubic, start", false, true, 1},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    // Both run from a to b; the turned ones on a datum from b to a.
    brCurve src;
    if (c.line)
      src.SetLine(c.dir ? b : a, c.dir ? a : b, 0.0);
    else
      src.SetBez3(c.dir ? back : cp, 0.0);
    if (c.dir) src = src.Reversed();
    ASSERT_LT((src.StrPnt() - a).Length(), 1e-15);
    brCurve r = brSfLib0::ShiftEnd(src, c.end, off);
    EXPECT_EQ(r.TstDir(), src.TstDir());
    EXPECT_LT((r.StrPnt() - (c.end == 1 ? a + off : a)).Length(), 1e-12);
    EXPECT_LT((r.EndPnt() - (c.end == 2 ? b + off : b)).Length(), 1e-12);
    // A cubic's start tangent keeps its direction (scaled with the chord).
    brVector t0 = src.StrVec(), t1 = r.StrVec();
    if (!c.line) {
      EXPECT_LT((t0.Unit(0.0) - t1.Unit(0.0)).Length(), 1e-12);
    }
  }

  // A square divided into its corner regions, with plain sides and with turned ones; with a
  // tolerance the straight sides' midpoints move, which moves the ends of the pieces.
  Ring sq{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)};
  for (bool dir : {false, true})
    for (double tol : {0.0, 1e-3}) {
      SCOPED_TRACE(std::string(dir ? "turned sides" : "plain sides") + (tol > 0 ? ", straight" : ""));
      brBound B(4, 0);
      for (int i = 0; i < 4; i++) {
        brVector s0 = sq[static_cast<size_t>(i)], s1 = sq[static_cast<size_t>((i + 1) % 4)];
        B[i].SetLine(dir ? s1 : s0, dir ? s0 : s1, 0.0);
        if (dir) B[i] = B[i].Reversed();
      }
      brSfLib0::MarkCorners(B);
      brArray<brBound> r;
      brSfLib0::DivideBound(r, B, nullptr, nullptr, nullptr, 1, 4, tol);
      ASSERT_EQ(r.Size(), 4);
      for (int k = 0; k < 4; k++) {
        ASSERT_EQ(r[k].Size(0), 4);
        // The pieces of the boundary (sides 0 and 3) run like their sides; the radial curve out
        // from the centre does not carry the flag, the one back to it does (it is reversed).
        int want[4] = {dir, 0, 1, dir};
        for (int s = 0; s < 4; s++) {
          EXPECT_EQ(r[k][s].TstDir(), want[s]) << "region " << k << " side " << s;
          EXPECT_LT((r[k][s].EndPnt() - r[k][(s + 1) % 4].StrPnt()).Length(), 1e-9) << k << " " << s;
        }
        // The corner region round corner k: from the corner to the midpoints beside it.
        brVector corner = sq[static_cast<size_t>(k)];
        EXPECT_LT((r[k][0].StrPnt() - corner).Length(), 1e-12);
        EXPECT_LT((r[k][0].EndPnt() - (corner + sq[static_cast<size_t>((k + 1) % 4)]) * 0.5).Length(), 1e-12);
        EXPECT_LT((r[k][3].StrPnt() - (corner + sq[static_cast<size_t>((k + 3) % 4)]) * 0.5).Length(), 1e-12);
      }
    }
}

TEST_F(PatchTessTest, PatchPolygonsCoverTheFace) {
  struct Case {
    char const *what;
    brBound b;
    int type, count;
    double tol, area, chord;
  };
  Ring pent;
  for (int i = 0; i < 5; i++) pent.push_back(brVector(std::cos(2 * M_PI * i / 5), std::sin(2 * M_PI * i / 5), 0));
  Ring L{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0), brVector(1, 1, 0), brVector(1, 2, 0), brVector(0, 2, 0)};
  double pentArea = 2.5 * std::sin(2 * M_PI / 5);
  std::vector<Case> cases = {
      {"square, one patch", Loop({brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)}), 4, 4, 0.0, 1.0, 0},
      {"pentagon, patches on their grids", Loop(pent), 5, 4, 0.0, pentArea, 0},
      {"pentagon, trimmed patches", Loop(pent), 5, 4, 1e-3, pentArea, 0},
      {"L shape cut at its concave corner", Loop(L), 6, 4, 0.0, 3.0, 0},
      {"circle", Circle(1.0), 5, 8, 0.0, M_PI, 0.03},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    brPolygon P = l0->PolyFaceSf(c.b, c.type, 1, 1, c.count, c.tol);
    Tris t = Measure(P);
    EXPECT_GT(t.faces, 0);
    EXPECT_EQ(t.bad, 0);
    EXPECT_NEAR(t.area, c.area, 1e-6 + c.chord * c.area);
    EXPECT_NEAR(t.area3, t.area, 1e-6 * c.area) << "a face turns against the face";
    ASSERT_EQ(P.NormSize(), P.PntSize());
    for (int i = 0; i < P.PntSize(); i++) {
      EXPECT_NEAR(P.GetPnt(i).Z(), 0.0, 1e-9) << i;
      EXPECT_GT(P.GetNorm(i).Z(), 0.99) << i;
    }
  }
}

TEST_F(PatchTessTest, StraightSidesLoseTheirMidpoints) {
  Ring sq{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)};
  // One division per half side with a tolerance: each side one edge again.
  brPolygon P = l0->PolyFaceSf(Loop(sq), 5, 1, 0, 2, 1e-3);
  for (int i = 0; i < 4; i++) {
    brVector mid = (sq[static_cast<size_t>(i)] + sq[static_cast<size_t>((i + 1) % 4)]) * 0.5;
    EXPECT_EQ(Uses(P, mid), 0) << "side " << i;
  }
  Tris t = Measure(P);
  EXPECT_NEAR(t.area, 4.0, 1e-9);
  // Without a tolerance the midpoints stay.
  brPolygon Q = l0->PolyFaceSf(Loop(sq), 5, 1, 0, 2, 0.0);
  EXPECT_GT(Uses(Q, brVector(1, 0, 0)), 0);
  EXPECT_NEAR(Measure(Q).area, 4.0, 1e-9);
}

TEST_F(PatchTessTest, OneDivisionFansTheCentreToTheCorners) {
  Ring sq{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)};
  brBound b = Loop(sq, 2 | 4);
  for (int i = 0; i < 4; i++) {
    b.Coord(i) = brVector(sq[static_cast<size_t>(i)].X() / 2, sq[static_cast<size_t>(i)].Y() / 2, 0);
    b.Color(i) = brVector(i, 0, 1);
  }
  brPolygon P = l0->PolyFaceSf(b, 5, 1, 1, 1, 0.0);
  ASSERT_EQ(P.PntSize(), 5);
  EXPECT_LT((P.GetPnt(0) - brVector(1, 1, 0)).Length(), 1e-9);
  for (int i = 1; i < 5; i++) EXPECT_LT((P.GetPnt(i) - sq[static_cast<size_t>(i - 1)]).Length(), 1e-9);
  EXPECT_EQ(Measure(P).faces, 4);
  EXPECT_NEAR(Measure(P).area, 4.0, 1e-9);
  ASSERT_EQ(P.CrdSize(), 5);
  ASSERT_EQ(P.ColSize(), 5);
  EXPECT_LT((P.GetCrd(0) - brVector(0.5, 0.5, 0)).Length(), 1e-12);
  EXPECT_LT((P.GetCol(0) - brVector(1.5, 0, 1)).Length(), 1e-12);
  for (int i = 1; i < 5; i++) EXPECT_GT(P.GetNorm(i).Z(), 0.99);
  // A smooth circle fans its centre to the side starts.
  brPolygon C = l0->PolyFaceSf(Circle(1.0), 5, 1, 0, 1, 0.0);
  EXPECT_EQ(C.PntSize(), 5);
  EXPECT_EQ(Measure(C).faces, 4);
}

TEST_F(PatchTessTest, CornerValuesSpreadOverThePatches) {
  Ring sq{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)};
  brBound b = Loop(sq, 2);
  for (int i = 0; i < 4; i++) b.Coord(i) = brVector(sq[static_cast<size_t>(i)].X() / 2, sq[static_cast<size_t>(i)].Y() / 2, 0);
  brPolygon P = l0->PolyFaceSf(b, 5, 1, 0, 4, 0.0);
  ASSERT_GT(P.PntSize(), 0);
  ASSERT_EQ(P.CrdSize(), P.PntSize());
  // The coordinates are an affine map of the square: every point gets its own back.
  for (int i = 0; i < P.PntSize(); i++) {
    EXPECT_NEAR(P.GetCrd(i).X(), P.GetPnt(i).X() / 2, 1e-9) << i;
    EXPECT_NEAR(P.GetCrd(i).Y(), P.GetPnt(i).Y() / 2, 1e-9) << i;
  }
}

TEST_F(PatchTessTest, CutPiecesAreAnalysedOnTheirOwn) {
  // An L shape: the cubic cut at its concave corner gives two pieces; each is divided with
  // its own corner analysis, so every patch starts at a corner of its own piece.
  Ring L{brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 1, 0), brVector(1, 1, 0), brVector(1, 2, 0), brVector(0, 2, 0)};
  brBound b = Loop(L);
  brArray<brBound> pieces = l0->PolyBoundArr(b, 6);
  ASSERT_EQ(pieces.Size(), 2);
  brArray<brSurface> sf = l0->PolyFaceArr(b, 6);
  EXPECT_EQ(sf.Size(), pieces[0].Size(0) + pieces[1].Size(0));
  double area = 0;
  for (int k = 0; k < sf.Size(); k++) {
    brVector p, n;
    sf[k].Eval(0.5, 0.5, &p, nullptr, nullptr, &n);
    EXPECT_NEAR(p.Z(), 0.0, 1e-9);
    area += sf[k].SfData()->Area(0, 0, 1, 1);
  }
  EXPECT_NEAR(area, 3.0, 1e-3);
  // Types 3 and 7 make no piece; type 4 wants four sides.
  EXPECT_EQ(l0->PolyBoundArr(b, 3).Size(), 0);
  EXPECT_EQ(l0->PolyFaceSf(b, 7, 1, 0, 2, 0.0).PntSize(), 0);
  EXPECT_THROW(l0->PolyFaceSf(b, 4, 1, 0, 2, 0.0), brErrNoIntpl);
}

TEST_F(PatchTessTest, ABoundaryWithoutSidesHasNoCorners) {
  EXPECT_THROW(brSfLib0::MarkCorners(brBound()), brErrInvSurface);
  EXPECT_THROW(brSfLib0::MarkCorners(brBound(0, 0)), brErrInvSurface);
}

TEST_F(PatchTessTest, ANonPlanarQuadGetsOnePatch) {
  Ring q{brVector(0, 0, 0), brVector(1, 0, 0.3), brVector(1, 1, 0), brVector(0, 1, 0.3)};
  brBound b = Loop(q);
  brPolygon P = l0->PolyFaceSf(b, 4, 1, 1, 4, 0.0);
  brArray<brSurface> sf = l0->PolyFaceArr(b, 4);
  ASSERT_EQ(sf.Size(), 1);
  EXPECT_EQ(P.PntSize(), 25);
  for (int i = 0; i < P.PntSize(); i++) {
    brVector foot;
    double u = 0, v = 0, d = 1;
    ASSERT_TRUE(sf[0].Project(P.GetPnt(i), &foot, &u, &v, &d, 0, -1.0));
    EXPECT_LT(d, 1e-6) << i;
  }
  for (int i = 0; i < 4; i++) EXPECT_GT(Uses(P, q[static_cast<size_t>(i)]), 0) << "corner " << i;
}

// A patch whose division gives a single node: the grid search has no window to start from.
class OneNodePatch : public brSfGreg3 {
public:
  using brSfGreg3::brSfGreg3;
  void Divide(int, int, int *nu, int *nv, brArray<brVector> *params, brArray<brVector> *points,
              brArray<brVector> *, double) const override {
    *nu = *nv = 1;
    if (params) params->Resize(1);
    if (points) points->Resize(1);
  }
};

TEST_F(PatchTessTest, TheGridSearchFallsBackToItsOwnGrid) {
  brVector net[16];
  DomeNet(net);
  brSurface patch(new OneNodePatch(net, 1));
  brVector x;
  patch.Eval(0.3, 0.7, &x, nullptr, nullptr, nullptr);
  brVector foot;
  double u = -1, v = -1;
  EXPECT_EQ(brSfLib1::ProjByGrid(patch, x + brVector(0, 0, 1e-3), &foot, &u, &v), 1);
  EXPECT_NEAR(u, 0.3, 1e-2);
  EXPECT_NEAR(v, 0.7, 1e-2);
}

// A grid triangle as thin as a long cell's half (edges 1000 long, 1e-5 radians apart) still
// has a plane: the foot is expressed in its two edges and taken when it lies in the half next
// to the first corner.
TEST_F(PatchTessTest, ThinGridTrianglesStillTakeTheirFoot) {
  brVector A(0, 0, 0), B(1000, 0, 0), C(1000, 0.01, 0);
  brVector X = A + 0.2 * (B - A) + 0.1 * (C - A) + brVector(0, 0, 0.5);
  double s = -1, t = -1, d2 = -1;
  ASSERT_EQ(brSfLib1::ProjTri(A, B, C, X, 1.0, &s, &t, &d2), 1);
  EXPECT_NEAR(s, 0.2, 1e-9);
  EXPECT_NEAR(t, 0.1, 1e-9);
  EXPECT_NEAR(d2, 0.25, 1e-9);
}

// A boundary sample projected with its neighbours' parameters as start values: kept where it
// moves on, rejected where it coincides with the previous sample or the side's end; a rejected
// sample leaves the outputs as they were.
TEST_F(PatchTessTest, BoundarySamplesAreKeptOnlyWhereTheyMoveOn) {
  brVector net[16];
  DomeNet(net);
  brSurface patch(new OneNodePatch(net, 1));
  struct Case {
    char const *name;
    double su, sv;  // where the sample lies
    double uE, vE;  // the side's end
    int want;
  } const cases[] = {
      {"moves on", 0.6, 0.7, 1.0, 0.7, 1},
      {"on the previous sample", 0.3, 0.7, 1.0, 0.7, 0},
      {"on the end", 0.9, 0.7, 0.9, 0.7, 0},
  };
  for (Case const &c : cases) {
    brVector x;
    patch.Eval(c.su, c.sv, &x, nullptr, nullptr, nullptr);
    double t[2] = {0.0, 0.5}, us[1] = {0.3}, vs[1] = {0.7};
    brVector foot(-7, -7, -7);
    double u = -7, v = -7;
    EXPECT_EQ(brSfLib1::ProjSample(patch, x, &foot, &u, &v, 1, 2, t, us, vs, c.uE, c.vE), c.want) << c.name;
    if (c.want) {
      EXPECT_NEAR(u, c.su, 1e-6) << c.name;
      EXPECT_NEAR(v, c.sv, 1e-6) << c.name;
      EXPECT_NEAR((foot - x).Length(), 0.0, 1e-6) << c.name;
    } else {
      EXPECT_EQ(u, -7) << c.name;
      EXPECT_EQ(v, -7) << c.name;
      EXPECT_EQ(foot.X(), -7) << c.name;
    }
  }
}

TEST_F(PatchTessTest, UnsetCornerValuesAreNotBlended) {
  // A triangle's fourth corner carries the unset markers: it repeats the third corner.
  brVector net[16];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) net[r * 4 + c] = brVector(c, r, 0);
  brSurface patch;
  patch.SetGreg3(net, 1);
  brVector K[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 0, 1)};
  brVector L[4] = {brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1), brVector(-1, -1, -1)};
  brPolygon P = patch.TrimPolygon(brBound(), 1, 0, 4, 0.0, K, L);
  ASSERT_EQ(P.ColSize(), P.PntSize());
  ASSERT_EQ(P.CrdSize(), P.PntSize());
  for (int i = 0; i < P.PntSize(); i++) {
    brVector c = P.GetCol(i), t = P.GetCrd(i);
    EXPECT_GE(std::fmin(c.X(), std::fmin(c.Y(), c.Z())), 0.0) << i;
    EXPECT_NEAR(c.X() + c.Y() + c.Z(), 1.0, 1e-12) << i;
    EXPECT_EQ(t.Z(), 0.0) << i;
    EXPECT_GE(t.X(), -1e-12) << i;
  }
  // Four corners, the third without a texture coordinate: its (0, 0, 1) is blended as it
  // stands, so the coordinate at (u, v) is (u(1 - v), (1 - u)v); the patch's point is (3u, 3v).
  brVector K4[4] = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 0, 1), brVector(0, 1, 0)};
  brPolygon Q = patch.TrimPolygon(brBound(), 1, 0, 4, 0.0, K4, nullptr);
  ASSERT_EQ(Q.CrdSize(), Q.PntSize());
  for (int i = 0; i < Q.PntSize(); i++) {
    double u = Q.GetPnt(i).X() / 3.0, v = Q.GetPnt(i).Y() / 3.0;
    EXPECT_NEAR(Q.GetCrd(i).X(), u * (1 - v), 1e-12) << i;
    EXPECT_NEAR(Q.GetCrd(i).Y(), (1 - u) * v, 1e-12) << i;
    EXPECT_EQ(Q.GetCrd(i).Z(), 0.0) << i;
  }
}

// A boundary in a patch's parameter square, closed by straight parameter-space sides.
brBound PrmLoop(std::vector<brVector> const &uv) {
  int n = static_cast<int>(uv.size());
  brBound b(n, 0);
  for (int i = 0; i < n; i++)
    b[i].SetLine(uv[static_cast<size_t>(i)], uv[static_cast<size_t>((i + 1) % n)], static_cast<brSfData *>(nullptr));
  return b;
}

TEST_F(PatchTessTest, SeamRunsMoveToTheCopyThatFitsTheirNeighbours) {
  brVector net[16];
  brSurface patch = Dome(net);
  struct Case {
    char const *what;
    std::vector<brVector> uv;
    std::vector<double> want;  // u of each corner afterwards
  };
  std::vector<Case> cases = {
      {"a run met from the high side goes to u = 1",
       {brVector(0.5, 0.2, 0), brVector(0.9995, 0.2, 0), brVector(0.0, 0.8, 0), brVector(0.5, 0.8, 0)},
       {0.5, 0.9995, 1.0, 0.5}},
      {"a run met from the low side goes to u = 0",
       {brVector(0.3, 0.2, 0), brVector(1.0, 0.3, 0), brVector(0.0005, 0.8, 0), brVector(0.3, 0.8, 0)},
       {0.3, 0.0, 0.0005, 0.3}},
      {"runs alternating with inner corners are each walked once",
       {brVector(0.2, 0.1, 0), brVector(1.0, 0.2, 0), brVector(0.2, 0.3, 0), brVector(0.0, 0.4, 0), brVector(0.2, 0.5, 0),
        brVector(1.0, 0.6, 0), brVector(0.2, 0.7, 0), brVector(0.0, 0.8, 0)},
       {0.2, 0.0, 0.2, 0.0, 0.2, 0.0, 0.2, 0.0}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    brArray<brBound> bs;
    bs.Insert(PrmLoop(c.uv), -1);
    brArray<brVector> pts;
    brArray<int> fl;
    for (size_t i = 0; i < c.uv.size(); i++) {
      pts.Insert(brVector(static_cast<double>(i), 0, 0), -1);
      fl.Insert(1, -1);
    }
    brSfLib1::UnwrapBound(patch, 0, 1, 1, bs, &pts, &fl);
    ASSERT_EQ(bs[0].Size(0), static_cast<int>(c.want.size()));
    ASSERT_EQ(pts.Size(), bs[0].Size(0));
    for (int i = 0; i < bs[0].Size(0); i++) {
      EXPECT_NEAR(bs[0][i].StrPnt().X(), c.want[static_cast<size_t>(i)], 1e-12) << i;
      EXPECT_NEAR(bs[0][i].StrPnt().Y(), c.uv[static_cast<size_t>(i)].Y(), 1e-12) << i;
      EXPECT_EQ(pts[i].X(), static_cast<double>(i)) << "the points list follows the corners";
    }
  }
  // Every corner on the seam: the boundary is opened along it, one half on each copy.
  brArray<brBound> all;
  all.Insert(PrmLoop({brVector(0.0, 0.1, 0), brVector(1.0, 0.5, 0), brVector(0.0, 0.9, 0), brVector(1.0, 0.5, 0)}), -1);
  brSfLib1::UnwrapBound(patch, 0, 1, 1, all, nullptr, nullptr);
  ASSERT_EQ(all[0].Size(0), 4);
  for (int i = 0; i < 4; i++) {
    double u = all[0][i].StrPnt().X();
    EXPECT_TRUE(u == 0.0 || u == 1.0) << i;
  }
}

}  // namespace

namespace {

// A boundary through a pole: the patch's side v = 0 (or v = 1) is shrunk to one point. The pole
// corner is doubled along the collapsed side, and the pair takes the u of the corners it comes
// from and goes to, so the boundary runs along the degenerate side; the points and flags lists
// get the doubled corner too.
TEST_F(PatchTessTest, BoundaryAcrossAPoleRunsAlongTheCollapsedSide) {
  struct Case {
    char const *what;
    int poleRow;  // the row of the net shrunk to one point
    std::vector<brVector> uv;
    std::vector<brVector> want;
  };
  std::vector<Case> cases = {
      {"pole of v = 0 met at u = 0.7",
       0,
       {brVector(0.2, 0.5, 0), brVector(0.7, 0.0, 0), brVector(0.6, 0.5, 0)},
       {brVector(0.2, 0.5, 0), brVector(0.2, 0.0, 0), brVector(0.6, 0.0, 0), brVector(0.6, 0.5, 0)}},
      {"pole of v = 0 met at u = 0.3",
       0,
       {brVector(0.2, 0.5, 0), brVector(0.3, 0.0, 0), brVector(0.6, 0.5, 0)},
       {brVector(0.2, 0.5, 0), brVector(0.2, 0.0, 0), brVector(0.6, 0.0, 0), brVector(0.6, 0.5, 0)}},
      {"pole of v = 1",
       3,
       {brVector(0.6, 0.5, 0), brVector(0.4, 1.0, 0), brVector(0.2, 0.5, 0)},
       {brVector(0.6, 0.5, 0), brVector(0.6, 1.0, 0), brVector(0.2, 1.0, 0), brVector(0.2, 0.5, 0)}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    brVector net[16];
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++)
        net[r * 4 + k] = r == c.poleRow ? brVector(1.5, r, 0) : brVector(k, r, (r % 3 && k % 3) ? 1.0 : 0.0);
    brSurface patch;
    patch.SetGreg3(net, 1);
    ASSERT_EQ(patch.IsDegen(c.poleRow == 0 ? 3 : 4), -1);
    brArray<brBound> bs;
    bs.Insert(PrmLoop(c.uv), -1);
    brArray<brVector> pts;
    brArray<int> fl;
    for (brVector const &q : c.uv) {
      brVector x;
      patch.Eval(q.X(), q.Y(), &x, nullptr, nullptr, nullptr);
      pts.Insert(x, -1);
      fl.Insert(0, -1);
    }
    brSfLib1::UnwrapBound(patch, 0, 1, 0, bs, &pts, &fl);
    ASSERT_EQ(bs[0].Size(0), static_cast<int>(c.want.size()));
    ASSERT_EQ(pts.Size(), bs[0].Size(0));
    ASSERT_EQ(fl.Size(), bs[0].Size(0));
    for (int i = 0; i < bs[0].Size(0); i++) {
      EXPECT_NEAR(bs[0][i].StrPnt().X(), c.want[static_cast<size_t>(i)].X(), 1e-12) << i;
      EXPECT_NEAR(bs[0][i].StrPnt().Y(), c.want[static_cast<size_t>(i)].Y(), 1e-12) << i;
      EXPECT_NEAR(bs[0][i].EndPnt().X(), c.want[(static_cast<size_t>(i) + 1) % c.want.size()].X(), 1e-12) << i;
    }
    // Both corners of the pair stand for the pole.
    int pole = 0;
    for (int i = 0; i < pts.Size(); i++) pole += (pts[i] - brVector(1.5, c.poleRow, 0)).Length() < 1e-9;
    EXPECT_EQ(pole, 2);
  }
}

}  // namespace

// ---- how close the patch tessellations come to the patch ---------------------------------

namespace {

// Distance of p from a patch whose control net is evenly spaced in x and y (so that x and y
// are the patch's parameters): the foot by Newton's method from (x, y).
double PatchDistance(brSurface const &s, brVector const &p) {
  double u = p.X(), v = p.Y();
  brVector S, Su, Sv;
  for (int it = 0; it < 30; it++) {
    s.Eval(u, v, &S, &Su, &Sv, nullptr);
    brVector r = S - p;
    double a = Su * Su, b = Su * Sv, c = Sv * Sv, g1 = r * Su, g2 = r * Sv, det = a * c - b * b;
    double du = (c * g1 - b * g2) / det, dv = (a * g2 - b * g1) / det;
    u = std::fmin(1.0, std::fmax(0.0, u - du));
    v = std::fmin(1.0, std::fmax(0.0, v - dv));
    if (std::fabs(du) + std::fabs(dv) < 1e-13) break;
  }
  s.Eval(u, v, &S, nullptr, nullptr, nullptr);
  return (S - p).Length();
}

// The largest distance from the patch of a triangle centre, and of an edge midpoint.
void Deviation(brPolygon const &P, brSurface const &s, double *centre, double *edge) {
  *centre = *edge = 0.0;
  int pos = 0, a = 0, e = 0;
  while (P.NextFace(pos, a, e) > 0) {
    brVector c[3] = {P.GetPnt(P.GetIdx(a)), P.GetPnt(P.GetIdx(a + 1)), P.GetPnt(P.GetIdx(a + 2))};
    *centre = std::fmax(*centre, PatchDistance(s, (c[0] + c[1] + c[2]) / 3.0));
    for (int k = 0; k < 3; k++) *edge = std::fmax(*edge, PatchDistance(s, (c[k] + c[(k + 1) % 3]) / 2.0));
    pos = e;
  }
}

}  // namespace

TEST_F(PatchTessTest, PatchTessellationsAndTheTolerancesTheyReach) {
  // A wavy bicubic patch over the unit square.
  double z[16] = {0.1, -0.15, 0.2, 0.05, -0.2, 0.18, -0.1, 0.12, 0.15, -0.05, 0.2, -0.18, 0.0, 0.16, -0.12, 0.1};
  brVector net[16];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) net[r * 4 + c] = brVector(c / 3.0, r / 3.0, z[r * 4 + c]);
  brSurface patch;
  patch.SetGreg3(net, 1);
  brBound b(4, 0);
  b[0] = patch.IsoCurve(3, 0.0);
  b[1] = patch.IsoCurve(1, 1.0);
  b[2] = patch.IsoCurve(3, 1.0).Reversed();
  b[3] = patch.IsoCurve(1, 0.0).Reversed();
  // The division tests the surface at its triangles' centres: down to the count's cap the
  // centres lie within the tolerance, the chords between them bow out somewhat further.
  for (double t : {1e-2, 3e-3, 1e-3, 3e-4}) {
    SCOPED_TRACE(t);
    bool lowered = t < brCurEps->SecTol();
    if (lowered) brCurEps->PushSecTol(t);
    for (int mode : {2, 4}) {
      SCOPED_TRACE(mode);
      double c, e;
      Deviation(patch.SfData()->Polygon(mode, 0, 64, t), patch, &c, &e);
      EXPECT_LE(c, t + 1e-6);
      EXPECT_LE(e, 2.0 * t);
      Deviation(patch.TrimPolygon(b, mode, 0, 64, t, nullptr, nullptr), patch, &c, &e);
      EXPECT_LE(c, t + 1e-6);
      EXPECT_LE(e, 2.0 * t);
    }
    if (lowered) brCurEps->PopSecTol();
  }
  // Below the world's second tolerance a request is served at the second tolerance.
  brPolygon atSec = patch.TrimPolygon(b, 2, 0, 64, brCurEps->SecTol(), nullptr, nullptr);
  brPolygon below = patch.TrimPolygon(b, 2, 0, 64, brCurEps->SecTol() / 4, nullptr, nullptr);
  ASSERT_EQ(below.IdxSize(), atSec.IdxSize());
  for (int i = 0; i < atSec.IdxSize(); i++) EXPECT_EQ(below.GetIdx(i), atSec.GetIdx(i));
  // A count of 64 caps the division at 65 lines a direction, whatever the tolerance.
  brCurEps->PushSecTol(1e-6);
  for (int mode : {2, 4}) {
    int nu = 0, nv = 0;
    patch.Divide(mode, 64, &nu, &nv, nullptr, nullptr, nullptr, 1e-6);
    EXPECT_LE(nu, 65);
    EXPECT_LE(nv, 65);
  }
  brCurEps->PopSecTol();
}
