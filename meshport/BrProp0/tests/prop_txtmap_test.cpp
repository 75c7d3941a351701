// Texture-coordinate maps: the numerical steps, the hole links, and whole shells whose texture
// regions have open corners.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_fixture.h"
#include "prop_test_env.h"
#include "brAtTxtCoordMap.h"
#include "brError.h"
#include "brFcSet.h"
#include "brGeomElem.h"
#include "brModel.h"
#include "brPropOp.h"
#include "kaxAllocFail.h"

namespace {

typedef brAtTxtCoordMap Map;

class TxtMapTest : public PropLibTest {
protected:

  static ModelFixtureOptions Geo() {
    ModelFixtureOptions o;
    o.curves = true;
    o.surfaces = true;
    return o;
  }

  // An n x n grid of unit quads in the plane z = 0, seen from +z, closed by one back face
  // along its border (listed last, without a texture).
  brShell *Grid(int n) {
    std::vector<brVector> p;
    for (int j = 0; j <= n; j++)
      for (int i = 0; i <= n; i++) p.push_back(brVector(i, j, 0));
    std::vector<ModelFixture::Face> f;
    auto id = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++) f.push_back({{id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}});
    std::vector<int> back;
    for (int j = 0; j < n; j++) back.push_back(id(0, j));
    for (int i = 0; i < n; i++) back.push_back(id(i, n));
    for (int j = n; j > 0; j--) back.push_back(id(n, j));
    for (int i = n; i > 0; i--) back.push_back(id(i, 0));
    f.push_back({back});
    return ModelFixture::Build(model, p, f, Geo());
  }

  // A grid's back face: the one face with more than four corners.
  static bool IsBack(brFace *f) {
    int n = 0;
    brHalf *h = f->TopLp()->LpHf();
    do {
      n++;
      h = h->NextHf();
    } while (h != f->TopLp()->LpHf());
    return n > 4;
  }

  // The same texture on every face but a grid's back face.
  void Texture(brShell *s, int idx, bool back) {
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (back || !IsBack(f)) op->SetTxtIdx(f, idx, 0);
  }

  // The corners of the textured faces (a grid's back face has none).
  template <class F> void Corners(brShell *s, F f) {
    for (brFace *fc = s->TopFc(); fc; fc = fc->NextFc()) {
      if (op->GetTxtIdx(fc, nullptr) < 1) continue;
      for (brLoop *l = fc->TopLp(); l; l = l->NextLp()) {
        brHalf *h = l->LpHf();
        do {
          f(fc, h);
          h = h->NextHf();
        } while (h != l->LpHf());
      }
    }
  }

  static brVector Pos(brHalf *h) { return h->HfVx()->VxPt()->PosPrm(); }

  brHalf *CornerAt(brShell *s, brVector const &p) {
    brHalf *found = nullptr;
    Corners(s, [&](brFace *, brHalf *h) {
      if (!found && Pos(h).IsSame(p, 1e-9)) found = h;
    });
    return found;
  }

  // How many work attributes are left on the vertices and edges.
  static int WorkLeft(brShell *s) {
    int n = 0;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx())
      for (char const *a : {"V%TCMSTV", "V%TCMUVV", "V%TCMVVI"}) n += v->FindAttr(a) ? 1 : 0;
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) n += e->FindAttr("E%TCMSPR") ? 1 : 0;
    return n;
  }

  // No work attribute is left on any vertex or edge.
  static void NoWork(brShell *s) {
    for (brVertex *v = s->TopVx(); v; v = v->NextVx())
      for (char const *n : {"V%TCMSTV", "V%TCMUVV", "V%TCMVVI"}) EXPECT_FALSE(v->FindAttr(n)) << n;
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) EXPECT_FALSE(e->FindAttr("E%TCMSPR"));
  }

};

std::vector<int> Links(brVertex *v) {
  brPtr<brAtData> a = v->FindAttr("V%TCMVVI");
  std::vector<int> r;
  if (a)
    for (int i = 0; i < a->AtSize(); i++) r.push_back(static_cast<int const *>(a->AtData())[i]);
  return r;
}

}  // namespace

TEST(TxtMapMath, AffineFitNeedsThreeSamplesAndRecoversAnExactMap) {
  double x[4] = {0, 1, 0, 1}, y[4] = {0, 0, 1, 1}, s[4], t[4];
  for (int i = 0; i < 4; i++) {
    s[i] = 2 * x[i] - y[i] + 0.5;
    t[i] = 0.5 * x[i] + 3 * y[i] - 1;
  }
  ASSERT_EQ(brWorld::Open(nullptr), 0);
  for (int n : {0, 1, 2}) {
    Map::Affine A = Map::FitAffine(n, x, y, s, t);
    EXPECT_EQ(A.S(0.3, 0.7), 0.3) << n;
    EXPECT_EQ(A.T(0.3, 0.7), 0.7) << n;
  }
  for (int n : {3, 4}) {
    Map::Affine A = Map::FitAffine(n, x, y, s, t);
    EXPECT_NEAR(A.S(0.3, 0.7), 2 * 0.3 - 0.7 + 0.5, 1e-9) << n;
    EXPECT_NEAR(A.T(0.3, 0.7), 0.5 * 0.3 + 3 * 0.7 - 1, 1e-9) << n;
  }
  // Three points on one line: singular sums, identity.
  double cx[3] = {0, 1, 2}, cy[3] = {0, 1, 2};
  Map::Affine A = Map::FitAffine(3, cx, cy, s, t);
  EXPECT_EQ(A.S(5, 6), 5);
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
}

TEST(TxtMapMath, WarpPassesThroughEverySample) {
  ASSERT_EQ(brWorld::Open(nullptr), 0);
  double x[5] = {0.1, 0.9, 0.5, 0.2, 0.7}, y[5] = {0.2, 0.1, 0.8, 0.6, 0.5};
  double s[5] = {0.0, 1.0, 0.4, 0.3, 0.9}, t[5] = {0.1, 0.0, 1.0, 0.5, 0.45};
  for (int n : {1, 2, 5}) {
    Map::Warp w = Map::FitWarp(n, 1.0, x, y, s, t);
    if (n < 3) {
      // The affine part stays the identity; the radial part alone moves the map.
      EXPECT_EQ(w.A.S(0.3, 0.4), 0.3);
      EXPECT_EQ(w.A.T(0.3, 0.4), 0.4);
    }
    for (int i = 0; i < n; i++) {
      double ss, tt;
      Map::EvalWarp(w, x[i], y[i], &ss, &tt);
      EXPECT_NEAR(ss, s[i], 1e-6) << n << " " << i;
      EXPECT_NEAR(tt, t[i], 1e-6) << n << " " << i;
    }
  }
  Map::Warp none = Map::FitWarp(0, 1.0, x, y, s, t);
  double ss, tt;
  Map::EvalWarp(none, 0.25, 0.75, &ss, &tt);
  EXPECT_EQ(ss, 0.25);
  EXPECT_EQ(tt, 0.75);
  EXPECT_DOUBLE_EQ(Map::ExpWeight(-2.0, 4.0), std::exp(-0.5));
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
}

TEST(TxtMapMath, SegmentCrossesOnlyTheInnerPartOfASupportingLine) {
  ASSERT_EQ(brWorld::Open(nullptr), 0);
  brVector n(0, 0, 1);
  struct Case {
    brVector a, b, s0, s1;
    int cross;
  } const cases[] = {
      {brVector(0, 0, 0), brVector(2, 0, 0), brVector(1, -1, 0), brVector(1, 1, 0), 1},
      // The side's line counts far beyond the side itself.
      {brVector(0, 5, 0), brVector(2, 5, 0), brVector(1, -1, 0), brVector(1, 1, 0), 1},
      // Touching at an end of the segment is no crossing.
      {brVector(1, 0, 0), brVector(2, 0, 0), brVector(1, -1, 0), brVector(1, 1, 0), 0},
      {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, -1, 0), brVector(1, 1, 0), 0},
      // Parallel to the side, and a degenerate side.
      {brVector(0, 0, 0), brVector(0, 2, 0), brVector(1, -1, 0), brVector(1, 1, 0), 0},
      {brVector(0, 0, 0), brVector(2, 0, 0), brVector(1, 1, 0), brVector(1, 1, 0), 0},
  };
  for (Case const &c : cases)
    EXPECT_EQ(Map::SegCross(c.a, c.b, c.s0, c.s1, n), c.cross) << c.a.X() << "," << c.a.Y();
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
}

TEST_F(TxtMapTest, BoundaryGoesRoundTheCircleByArcLength) {
  std::vector<brVertex *> vx;
  brShell *s = Grid(1);
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) vx.push_back(v);
  ASSERT_EQ(vx.size(), 4u);
  brArray<brVertex *> outer;
  for (brVertex *v : vx) outer.Insert(v, -1);
  brArray<double> angles(4);
  double q = std::acos(-1.0) / 2;
  angles[0] = q;
  angles[1] = 2 * q;
  angles[2] = q / 2;
  angles[3] = q / 2;
  Map::PlaceBoundary(outer, angles);
  double const ex[4][2] = {{1, 0.5}, {0.5, 1}, {0.5, 0}, {0.5 + std::sqrt(0.125), 0.5 - std::sqrt(0.125)}};
  for (int i = 0; i < 4; i++) {
    brPtr<brAtData> a = vx[static_cast<std::size_t>(i)]->FindAttr("V%TCMUVV");
    ASSERT_TRUE(a);
    brVector uv = static_cast<brVector const *>(a->AtData())[0];
    EXPECT_NEAR(uv.X(), ex[i][0], 1e-12) << i;
    EXPECT_NEAR(uv.Y(), ex[i][1], 1e-12) << i;
    EXPECT_EQ(uv.Z(), -1.0);
  }
  Map::ClearWork(nullptr, &outer, nullptr);
  NoWork(s);
}

TEST_F(TxtMapTest, OpenRegionWithoutGivenCoordinatesLiesOnTheCircle) {
  brShell *s = Grid(2);
  Texture(s, 1, false);
  Map::UpdateShell(s);
  int corners = 0;
  Corners(s, [&](brFace *, brHalf *h) {
    brVector c = op->GetTxtCrd(h);
    EXPECT_EQ(c.Z(), -1.0);
    brVector p = Pos(h);
    double r = std::hypot(c.X() - 0.5, c.Y() - 0.5);
    if (p.IsSame(brVector(1, 1, 0), 1e-9)) {
      // The middle vertex sits in the middle by symmetry.
      EXPECT_NEAR(c.X(), 0.5, 1e-6);
      EXPECT_NEAR(c.Y(), 0.5, 1e-6);
    } else {
      EXPECT_NEAR(r, 0.5, 1e-9) << p.X() << "," << p.Y();
    }
    corners++;
  });
  EXPECT_EQ(corners, 16);
  // Opposite border vertices lie opposite on the circle (equal arc lengths).
  brVector a = op->GetTxtCrd(CornerAt(s, brVector(0, 0, 0))), b = op->GetTxtCrd(CornerAt(s, brVector(2, 2, 0)));
  EXPECT_NEAR(a.X() + b.X(), 1.0, 1e-9);
  EXPECT_NEAR(a.Y() + b.Y(), 1.0, 1e-9);
  NoWork(s);
}

TEST_F(TxtMapTest, GivenCoordinatesStayAndBendTheMap) {
  brShell *s = Grid(2);
  Texture(s, 1, false);
  // Given at the four outer corners, as s = x / 2, t = y / 2; two corners at (2, 2) disagree.
  for (brVector p : {brVector(0, 0, 0), brVector(2, 0, 0), brVector(0, 2, 0), brVector(2, 2, 0)})
    Corners(s, [&](brFace *, brHalf *h) {
      if (Pos(h).IsSame(p, 1e-9)) op->SetTxtCrd(h, brVector(p.X() / 2, p.Y() / 2, 0));
    });
  Map::UpdateShell(s);
  Corners(s, [&](brFace *, brHalf *h) {
    brVector p = Pos(h), c = op->GetTxtCrd(h);
    bool corner = (p.X() == 0 || p.X() == 2) && (p.Y() == 0 || p.Y() == 2);
    if (corner) {
      EXPECT_EQ(c.Z(), 0.0);
      EXPECT_NEAR(c.X(), p.X() / 2, 1e-12);
      EXPECT_NEAR(c.Y(), p.Y() / 2, 1e-12);
    } else {
      EXPECT_EQ(c.Z(), -1.0);
      EXPECT_GT(c.X(), -0.25);
      EXPECT_LT(c.X(), 1.25);
    }
  });
  // By symmetry the middle keeps the middle.
  brVector m = op->GetTxtCrd(CornerAt(s, brVector(1, 1, 0)));
  EXPECT_NEAR(m.X(), 0.5, 1e-6);
  EXPECT_NEAR(m.Y(), 0.5, 1e-6);
  NoWork(s);
}

TEST_F(TxtMapTest, CornersOfOneVertexTakeTheFirstGivenCoordinate) {
  brShell *s = Grid(2);
  Texture(s, 1, false);
  std::vector<brHalf *> at;
  Corners(s, [&](brFace *, brHalf *h) {
    if (Pos(h).IsSame(brVector(1, 1, 0), 1e-9)) at.push_back(h);
  });
  ASSERT_EQ(at.size(), 4u);
  op->SetTxtCrd(at[0], brVector(0.3, 0.3, 0));
  op->SetTxtCrd(at[2], brVector(0.9, 0.1, 0));
  Map::UpdateShell(s);
  for (brHalf *h : at) {
    brVector c = op->GetTxtCrd(h);
    EXPECT_NEAR(c.X(), 0.3, 1e-12);
    EXPECT_NEAR(c.Y(), 0.3, 1e-12);
    EXPECT_EQ(c.Z(), 0.0);
  }
  NoWork(s);
  // A region whose corners are all given is left as it is.
  brShell *g = Grid(1);
  Texture(g, 1, false);
  double k = 0;
  Corners(g, [&](brFace *, brHalf *h) { op->SetTxtCrd(h, brVector(k += 0.1, 0, 0)); });
  Map::UpdateShell(g);
  k = 0;
  Corners(g, [&](brFace *, brHalf *h) { EXPECT_NEAR(op->GetTxtCrd(h).X(), k += 0.1, 1e-12); });
}

TEST_F(TxtMapTest, FacesThatShowNoCornerCoordinatesLoseThem) {
  brShell *s = Grid(2);
  brFace *f[5];
  int i = 0;
  for (brFace *fc = s->TopFc(); fc; fc = fc->NextFc())
    if (!IsBack(fc)) f[i++] = fc;
  ASSERT_EQ(i, 4);
  for (brFace *fc = s->TopFc(); fc; fc = fc->NextFc())
    if (IsBack(fc)) f[i++] = fc;
  op->SetTxtIdx(f[0], 1, 0);  // a projection: coordinates go, the rest stays
  brMatrix prj;
  prj.Prj_() = 2;
  op->SetTxtPrj(f[0], prj);
  op->SetTxtIdx(f[1], 0, 0);  // index 0: everything goes
  op->SetTxtIdx(f[2], 2, 0);
  brMatrix trs;
  op->SetTxtTrs(f[2], trs, nullptr);
  brGmBuild::KillSurface(f[2]);  // no surface: everything goes
  for (brFace *fc : f)
    for (brLoop *l = fc->TopLp(); l; l = l->NextLp()) {
      brHalf *h = l->LpHf();
      do {
        op->SetTxtCrd(h, brVector(0.5, 0.5, 1));
        h = h->NextHf();
      } while (h != l->LpHf());
    }
  Map::UpdateShell(s);
  int flag = 0;
  EXPECT_EQ(op->GetTxtIdx(f[0], &flag), 1);
  EXPECT_EQ(op->GetTxtPrj(f[0]).PrjType(), 2);
  EXPECT_EQ(op->GetTxtIdx(f[2], &flag), 0);
  EXPECT_FALSE(f[2]->FindAttr("F@TxtTrs"));
  for (brFace *fc : f)
    for (brLoop *l = fc->TopLp(); l; l = l->NextLp()) {
      brHalf *h = l->LpHf();
      do {
        EXPECT_FALSE(h->FindAttr("H@TxtCrd"));
        h = h->NextHf();
      } while (h != l->LpHf());
    }
}

TEST_F(TxtMapTest, ClosedShellSetsAsideItsLargestFaceAndMatchesIt) {
  // A box longer in x: its two largest faces are those of y = 0 and y = 1 (4 x 2 each)...
  brShell *s = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(4, 1, 2), Geo());
  Texture(s, 1, true);
  Map::UpdateShell(s);
  // ...the first of which (y = 0, listed third) takes the coordinates of its neighbours.
  brFace *aside = nullptr;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    bool allY0 = true;
    Corners(s, [&](brFace *fc, brHalf *h) {
      if (fc == f && std::fabs(Pos(h).Y()) > 1e-9) allY0 = false;
    });
    if (allY0) aside = f;
  }
  ASSERT_NE(aside, nullptr);
  Corners(s, [&](brFace *fc, brHalf *h) {
    brVector c = op->GetTxtCrd(h);
    EXPECT_EQ(c.Z(), -1.0);
    if (fc != aside) return;
    brHalf *n = h->MateHf()->NextHf();
    EXPECT_TRUE(c.IsSame(op->GetTxtCrd(n), 1e-9));
  });
  NoWork(s);
}

TEST_F(TxtMapTest, HoleVerticesLinkToTheNearestOuterVertexInSight) {
  brShell *s = ModelFixture::FaceWithHole(model, Geo());
  brFace *f = s->TopFc();
  brArray<brVertex *> region;
  Map::BridgeHoles(f, region);
  EXPECT_EQ(region.Size(), 8);
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    brVector p = v->VxPt()->PosPrm();
    if (p.X() == 0 || p.X() == 4) continue;
    std::vector<int> l = Links(v);
    ASSERT_EQ(l.size(), 1u) << p.X() << "," << p.Y();
    brElem *o = model->ElHash()->Find(EL_VERTEX, l[0]);
    ASSERT_NE(o, nullptr);
    brVector q = static_cast<brVertex *>(o)->VxPt()->PosPrm();
    EXPECT_EQ(q.X(), p.X() < 2 ? 0 : 4);
    EXPECT_EQ(q.Y(), p.Y() < 2 ? 0 : 4);
    EXPECT_EQ(Links(static_cast<brVertex *>(o)), std::vector<int>{v->ElID()});
  }
  Map::ClearWork(nullptr, &region, nullptr);
  NoWork(s);
}

TEST_F(TxtMapTest, AHiddenHoleVertexLinksToTheOtherHole) {
  // Outer square 0..10, hole A 4..6, hole B 1..2: from A's corner (4, 4) every outer vertex
  // lies behind a side line, and of B's vertices only (2, 2) is in sight.
  std::vector<brVector> p = {brVector(0, 0, 0), brVector(10, 0, 0), brVector(10, 10, 0), brVector(0, 10, 0),
                             brVector(4, 4, 0), brVector(6, 4, 0), brVector(6, 6, 0), brVector(4, 6, 0),
                             brVector(1, 1, 0), brVector(2, 1, 0), brVector(2, 2, 0), brVector(1, 2, 0)};
  std::vector<ModelFixture::Face> f = {{{0, 1, 2, 3}, {4, 7, 6, 5}, {8, 11, 10, 9}}};
  brShell *s = ModelFixture::Build(model, p, f, Geo());
  brArray<brVertex *> region;
  Map::BridgeHoles(s->TopFc(), region);
  EXPECT_EQ(region.Size(), 12);
  auto at = [&](double x, double y) -> brVertex * {
    for (brVertex *v = s->TopVx(); v; v = v->NextVx())
      if (v->VxPt()->PosPrm().IsSame(brVector(x, y, 0), 1e-9)) return v;
    return nullptr;
  };
  std::vector<int> a = Links(at(4, 4));
  ASSERT_GE(a.size(), 1u);
  EXPECT_EQ(a[0], at(2, 2)->ElID());
  // (2, 2) in turn sees no outer vertex either, and (4, 4) along the first link: links may
  // repeat.
  EXPECT_EQ(Links(at(2, 2)), (std::vector<int>{at(4, 4)->ElID(), at(4, 4)->ElID()}));
  // Every side of every hole was visited once: each hole vertex made at most one link itself.
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) EXPECT_LE(Links(v).size(), 4u);
  Map::ClearWork(nullptr, &region, nullptr);
}

TEST_F(TxtMapTest, ClosingAStepMapsTheMarkedShells) {
  brShell *s = Grid(1);
  Texture(s, 1, false);
  Corners(s, [&](brFace *, brHalf *h) { op->SetTxtCrd(h, brVector(0, 0, 1)); });
  static_cast<brMemory *>(s)->SetWork(static_cast<unsigned>(op->GetMdfShl()));
  world->FindAttr("H@TxtCrd")->OnCloseHst();
  Corners(s, [&](brFace *, brHalf *h) { EXPECT_EQ(op->GetTxtCrd(h).Z(), -1.0); });
  EXPECT_FALSE(static_cast<brMemory *>(s)->TstWork(static_cast<unsigned>(op->GetMdfShl())));
}

TEST_F(TxtMapTest, PlateWithAHoleIsMappedThroughItsHoleLinks) {
  // Both faces textured: the whole closed shell, so the top face is set aside and the bottom
  // face, a region with a hole, is mapped with springs across the hole.
  brShell *s = ModelFixture::FaceWithHole(model, Geo());
  Texture(s, 1, true);
  Map::UpdateShell(s);
  int n = 0;
  Corners(s, [&](brFace *, brHalf *h) {
    brVector c = op->GetTxtCrd(h);
    EXPECT_EQ(c.Z(), -1.0);
    EXPECT_TRUE(std::isfinite(c.X()) && std::isfinite(c.Y()));
    EXPECT_LE(std::hypot(c.X() - 0.5, c.Y() - 0.5), 0.5 + 1e-9);
    n++;
  });
  EXPECT_EQ(n, 16);
  NoWork(s);
}

namespace {

class TxtMapNoMemoryTest : public TxtMapTest {
protected:
  // A 2 x 2 grid given at its four outer corners: every work array of the map is needed.
  brShell *GivenGrid() {
    brShell *s = Grid(2);
    Texture(s, 1, false);
    for (brVector p : {brVector(0, 0, 0), brVector(2, 0, 0), brVector(0, 2, 0), brVector(2, 2, 0)})
      Corners(s, [&](brFace *, brHalf *h) {
        if (Pos(h).IsSame(p, 1e-9)) op->SetTxtCrd(h, brVector(p.X() / 2, p.Y() / 2, 0));
      });
    return s;
  }

  // Each outcome once, sorted: the site of a memory error, "std::bad_alloc", "another error",
  // "no error", each followed by what `left` says of the shell after the run.
  template <class Op, class Left>
  std::string Outcomes(KaxAlloc kind, Op op, Left left) {
    std::set<std::string> seen;
    std::string last;
    brShell *s = nullptr;
    KaxSweep(
        kind, [&] { s = GivenGrid(); },
        [&] {
          try {
            op(s);
            last = "no error";
          } catch (brErrNoMemory const &e) {
            last = std::string(e.File()) + ":" + std::to_string(e.Line());
          } catch (std::bad_alloc const &) {
            last = "std::bad_alloc";
          } catch (...) {
            last = "another error";
          }
        },
        [&](long n) {
          if (n) seen.insert(last + left(s));
        });
    std::string r;
    for (auto const &x : seen) r += (r.empty() ? "" : "; ") + x;
    return r;
  }
};

}  // namespace

// The region's own map: each work array refused names its line; no work attribute stays behind.
TEST_F(TxtMapNoMemoryTest, WorkArraysNameTheirLines) {
  auto map = [&](brShell *s) {
    brArray<brFace *> R;
    brFcSet set;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (op->GetTxtIdx(f, nullptr) >= 1) R.Insert(f, -1), set.Insert(f, -1);
    brArray<brEdSeq> chains = set.EdSeqs(0);
    brBound bound = chains[0].Bound();
    Map::MapRegion(R, chains, bound, 1);
  };
  auto work = [&](brShell *s) { return WorkLeft(s) ? " work left" : ""; };
  // The work arrays of the heap (right-hand sides, solutions, samples, residuals) and of the
  // array allocator (the correction weights); the solver's and the fit's own errors pass.
  EXPECT_EQ(Outcomes(KaxAlloc::Heap, map, work),
            "..\\BrBase0\\brArray.h:178; brAtTxtCoordMap:1214; brAtTxtCoordMap:1302; brAtTxtCoordMap:1334; "
            "brAtTxtCoordMap:1531; brEps.cpp:91; brSparMat.cpp:148; brSparMat.cpp:61");
  EXPECT_EQ(Outcomes(KaxAlloc::Array, map, work),
            "..\\BrBase0\\brArray.h:131; ..\\BrBase0\\brArray.h:178; brAtTxtCoordMap:1364");
  EXPECT_EQ(Outcomes(KaxAlloc::Attr, map, work), "brMemory.cpp:148");
}

// Through the shell's update: never a std::bad_alloc; the region is either mapped or has lost
// its texture data, and no work attribute stays behind.
TEST_F(TxtMapNoMemoryTest, ShellUpdateMapsOrClearsTheRegion) {
  auto left = [&](brShell *s) {
    // Per textured face: mapped (every corner given or computed), open (a corner still to be
    // computed) or cleared (no texture index and no corner coordinate).
    std::set<std::string> faces;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (IsBack(f)) continue;
      int coords = 0, open = 0;
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        brHalf *h = l->LpHf();
        do {
          coords += h->FindAttr("H@TxtCrd") ? 1 : 0;
          double w = op->GetTxtCrd(h).Z();
          open += w != 0.0 && w != -1.0 ? 1 : 0;
          h = h->NextHf();
        } while (h != l->LpHf());
      }
      faces.insert(op->GetTxtIdx(f, nullptr) < 1 ? (coords ? "half cleared" : "cleared") : (open ? "open" : "mapped"));
    }
    std::string r;
    for (auto const &x : faces) r += " " + x;
    return r + (WorkLeft(s) ? " work left" : "");
  };
  // An error before the region is mapped passes on with the shell as it was; one of the map
  // clears the region.
  auto update = [](brShell *s) { Map::UpdateShell(s); };
  EXPECT_EQ(Outcomes(KaxAlloc::Heap, update, left), "..\\BrBase0\\brArray.h:178 open; no error cleared");
  EXPECT_EQ(Outcomes(KaxAlloc::Array, update, left), "..\\BrBase0\\brArray.h:178 open; no error cleared");
  EXPECT_EQ(Outcomes(KaxAlloc::Attr, update, left), "no error cleared");
}
