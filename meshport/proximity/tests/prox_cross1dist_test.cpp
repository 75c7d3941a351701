// The crossing library's distances and interference checks: exact projections and closed forms
// against known values and the tessellations, the argument refusals, and how an edge or a face
// meets a face.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../BrModel0/tests/model_fixture.h"

#include "brBasic.h"
#include "brCross1.h"
#include "brError.h"
#include "brKernelObj.h"
#include "brMatrix.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brSsOp.h"
#include "brWorld.h"
#include "prox_kernel.h"
#include "prox_reference.h"

namespace {

constexpr double kK = 0.5522847498307936;  // cubic Bezier quarter circle

class Cross1DistTest : public ProxKernelTest {
protected:

  static brPoint Pnt(brVector const &v) {
    brPoint p;
    p.SetPnt(v, 1e-6);
    return p;
  }
  static brMatrix Moved(brVector const &v) {
    brMatrix m;
    m.Move(v);
    return m;
  }
  // A bicubic patch from its 16 net points (rows along v).
  static brSurface Patch(std::vector<brVector> const &net) {
    brSurface s;
    s.SetGreg3(net.data(), 1);
    return s;
  }
  // The flat unit square at height z.
  static brSurface Flat(double z) {
    std::vector<brVector> net;
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++) net.push_back(brVector(k / 3.0, r / 3.0, z));
    return Patch(net);
  }
  // A quarter of a cylinder about the z axis through (cx, cy), radius r, from z0 to z1.
  static brSurface Cylinder(brVector const &c, double r, double z0, double z1) {
    std::vector<brVector> net;
    brVector arc[4] = {brVector(r, 0, 0), brVector(r, kK * r, 0), brVector(kK * r, r, 0), brVector(0, r, 0)};
    for (int row = 0; row < 4; row++)
      for (int k = 0; k < 4; k++) net.push_back(c + arc[k] + brVector(0, 0, z0 + (z1 - z0) * row / 3.0));
    return Patch(net);
  }
  // An eighth of a sphere about c, radius r: meridian arcs from the equator to the pole.
  static brSurface Sphere(brVector const &c, double r) {
    brVector mer[4] = {brVector(r, 0, 0), brVector(r, 0, kK * r), brVector(kK * r, 0, r), brVector(0, 0, r)};
    std::vector<brVector> net;
    for (int row = 0; row < 4; row++) {
      double x = mer[row].X(), z = mer[row].Z();
      brVector ring[4] = {brVector(x, 0, z), brVector(x, kK * x, z), brVector(kK * x, x, z), brVector(0, x, z)};
      for (int k = 0; k < 4; k++) net.push_back(c + ring[k]);
    }
    return Patch(net);
  }
  brCross1 &Lib() { return *static_cast<brCross1 *>(world->CrossCell.InUse); }
  // A quarter cylinder of radius r about the axis through g along the unit z, from g - h z to
  // g + h z, the middle of its arc in the unit direction m (across z).
  static brSurface Tube(brVector const &g, brVector const &z, brVector const &m, double r, double h) {
    brVector w = z % m, x = (m - w) / std::sqrt(2.0), y = (m + w) / std::sqrt(2.0);
    double arc[4][2] = {{1, 0}, {1, kK}, {kK, 1}, {0, 1}};
    std::vector<brVector> net;
    for (int row = 0; row < 4; row++)
      for (int k = 0; k < 4; k++) net.push_back(g + (-h + 2 * h * row / 3.0) * z + r * (arc[k][0] * x + arc[k][1] * y));
    return Patch(net);
  }
  // A flat unit square about c spanned by x and y.
  static brSurface Plate(brVector const &c, brVector const &x, brVector const &y) {
    std::vector<brVector> net;
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++) net.push_back(c + (-0.5 + k / 3.0) * x + (-0.5 + r / 3.0) * y);
    return Patch(net);
  }
  static brCross1::Shape ShapeOf(brSurface const &s) {
    brCross1::Shape sh;
    if (brCross1::IsSphere(s, &sh.a, &sh.r))
      sh.kind = 1;
    else if (brCross1::IsCylinder(s, &sh.a, &sh.b, &sh.r))
      sh.kind = 2;
    return sh;
  }

  // The least distance over the triangle pairs of two surfaces' tessellations.
  static double PolyDist(brSurface &a, brSurface &b, brMatrix const *mb = nullptr) {
    brPolygon pa = a.PlgnCache(1, 1, 0, 0, 0, 0.001), pb = b.PlgnCache(1, 1, 0, 0, 0, 0.001).Copy();
    if (mb) pb.Trans(*mb);
    return ref::SetSet(pa, pb);
  }

};

TEST_F(Cross1DistTest, PointsAndCurves) {
  brCross1 &lib = Lib();
  brPoint a = Pnt(brVector(1, 2, 3)), none;
  brMatrix m = Moved(brVector(3, 4, 0));
  EXPECT_EQ(lib.DistPtPt(a, a, nullptr, nullptr), 0.0);
  EXPECT_NEAR(lib.DistPtPt(a, a, nullptr, &m), 5.0, 1e-12);
  EXPECT_THROW(lib.DistPtPt(none, a, nullptr, nullptr), brErrInvPoint);
  EXPECT_THROW(lib.DistPtPt(a, none, nullptr, nullptr), brErrInvPoint);

  // A cubic from (0,0,0) to (3,0,0) bulging up to y = 0.75.
  brVector cp[4] = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 1, 0), brVector(3, 0, 0)};
  brCurve bez;
  bez.SetBez3(cp, 1e-6);
  brPoint out;
  // Above the apex: the foot is the apex with its curve parameter.
  double d = lib.DistPtCv(bez, Pnt(brVector(1.5, 2, 0)), &out, nullptr, nullptr, 0, 0, 0.001);
  EXPECT_NEAR(d, 1.25, 1e-6);
  EXPECT_NEAR(out.Y(), 0.75, 1e-6);
  ASSERT_NE(out.TopDep(), nullptr);
  EXPECT_NEAR(out.TopDep()->T(), 0.5, 1e-6);
  // Beyond the end the clamped projection fails: the polyline answers, near the end point.
  d = lib.DistPtCv(bez, Pnt(brVector(5, -1, 0)), &out, nullptr, nullptr, 0, 0, 0.001);
  EXPECT_NEAR(d, std::sqrt(5.0), 1e-3);
  EXPECT_EQ(out.TopDep(), nullptr);
  brCurve empty;
  EXPECT_THROW(lib.DistPtCv(empty, a, &out, nullptr, nullptr, 0, 0, 0.001), brErrInvCurve);

  // Curves: crossing lines touch; skew lines are 2 apart, the curve placed by its matrix.
  brCurve l1, l2;
  l1.SetLine(brVector(-1, 0, 0), brVector(1, 0, 0), 1e-6);
  l2.SetLine(brVector(0, -1, 0), brVector(0, 1, 0), 1e-6);
  brPoint pa, pb;
  EXPECT_NEAR(lib.DistCvCv(l1, l2, &pa, &pb, nullptr, nullptr, 0, 0, 0.001), 0.0, 1e-12);
  brMatrix up = Moved(brVector(0, 0, 2));
  EXPECT_NEAR(lib.DistCvCv(l1, l2, &pa, &pb, nullptr, &up, 0, 0, 0.001), 2.0, 1e-12);
  EXPECT_NEAR(pb.Z(), 2.0, 1e-12);
}

TEST_F(Cross1DistTest, PointsAndCurvesAgainstSurfaces) {
  brCross1 &lib = Lib();
  brSurface sq = Flat(0.0);
  brPoint out;
  struct Case {
    brVector p;
    double d;
  } cases[] = {
      {brVector(0.5, 0.5, 2.0), 2.0},   // above the inside
      {brVector(0.2, 0.9, -0.5), 0.5},  // below
      {brVector(1.5, 0.5, 0.0), 0.5},   // beside an edge: the clamped foot on the edge
      {brVector(2.0, 2.0, 1.0), std::sqrt(3.0)},
  };
  for (Case const &c : cases) {
    double d = lib.DistPtSf(sq, Pnt(c.p), &out, nullptr, nullptr, 0, 0, 0.001);
    EXPECT_NEAR(d, c.d, 1e-6) << c.p.X() << " " << c.p.Y();
    EXPECT_NEAR((out.PosPrm() - c.p).Length(), d, 1e-6);
  }
  // A scaling matrix on the patch: measured on the scaled patch.
  brMatrix twice;
  twice.Scale(2.0);
  EXPECT_NEAR(lib.DistPtSf(sq, Pnt(brVector(1.9, 1.9, 3)), &out, &twice, nullptr, 0, 0, 0.001), 3.0, 1e-6);
  brSurface none;
  EXPECT_THROW(lib.DistPtSf(none, Pnt(brVector()), &out, nullptr, nullptr, 0, 0, 0.001), brErrInvSurface);

  // A line falling over the square and beyond: nearest to its edge x = 1, at x = 1.25 on the
  // line (z = 0.75).
  brCurve ln;
  ln.SetLine(brVector(-1, 0.5, 1.5), brVector(2, 0.5, 0.5), 1e-6);
  brPoint ps, pc;
  double d = lib.DistCvSf(sq, ln, &ps, &pc, nullptr, nullptr, 0, 0, 0.001);
  EXPECT_NEAR(d, std::sqrt(0.625), 1e-6);
  EXPECT_NEAR(pc.Z(), 0.75, 1e-6);
  EXPECT_NEAR(ps.Z(), 0.0, 1e-9);
}

TEST_F(Cross1DistTest, SpheresAndCylindersInClosedForm) {
  brCross1 &lib = Lib();
  brSurface s1 = Sphere(brVector(0, 0, 0), 1.0);
  brSurface c1 = Cylinder(brVector(0, 0, 0), 1.0, 0.0, 2.0);
  brVector c;
  double r = 0;
  EXPECT_EQ(brCross1::IsSphere(s1, &c, &r), 1);
  EXPECT_NEAR(r, 1.0, 1e-6);
  EXPECT_NEAR(c.Length(), 0.0, 1e-6);
  EXPECT_EQ(brCross1::IsSphere(c1, &c, &r), 0);
  brVector a, b;
  EXPECT_EQ(brCross1::IsCylinder(c1, &a, &b, &r), 1);
  EXPECT_NEAR(r, 1.0, 1e-6);
  EXPECT_NEAR((b - a).Length(), 2.0, 1e-6);
  EXPECT_EQ(brCross1::IsCylinder(Flat(0), &a, &b, &r), 0);

  // Eighth spheres facing each other across x = y: the closed form measures the whole
  // spheres, whose closest points lie on both patches.
  brSurface f1 = Sphere(brVector(0, 0, 0), 1.0), f2 = Sphere(brVector(2, 2, 0), 1.0);
  brMatrix turn;
  turn.Rotate(brVector(0, 0, 1), 3.141592653589793);
  brMatrix place = turn;
  place.Move(brVector(4, 4, 0));
  brPoint pa, pb;
  double d = lib.DistSfSf(f1, f2, &pa, &pb, nullptr, &place, 0, 0, 0.001);
  EXPECT_NEAR(d, std::sqrt(8.0) - 2.0, 1e-6);
  EXPECT_NEAR((pa.PosPrm() - pb.PosPrm()).Length(), d, 1e-9);
  EXPECT_NEAR(pa.PosPrm().Length(), 1.0, 1e-9);
  EXPECT_NEAR((pb.PosPrm() - brVector(2, 2, 0)).Length(), 1.0, 1e-9);

  // A sphere before a square standing in the plane x = 3: closed form against a general face,
  // the point on the square its foot.
  std::vector<brVector> net;
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) net.push_back(brVector(3, -0.5 + k / 3.0, -0.5 + r / 3.0));
  brSurface wall = Patch(net);
  d = lib.DistSfSf(wall, f1, &pb, &pa, nullptr, nullptr, 0, 0, 0.001);
  EXPECT_NEAR(d, 2.0, 1e-6);
  EXPECT_NEAR((pb.PosPrm() - brVector(3, 0, 0)).Length(), 0.0, 1e-6);
  EXPECT_NEAR((pa.PosPrm() - brVector(1, 0, 0)).Length(), 0.0, 1e-6);

  // Spheres closer than their radii: no closed form; the tessellations decide.
  brMatrix near = Moved(brVector(0.5, 0, 0));
  d = lib.DistSfSf(f1, f1, &pa, &pb, nullptr, &near, 0, 0, 0.001);
  EXPECT_NEAR(d, PolyDist(f1, f1, &near), 1e-9);

  // Two parallel cylinders 5 apart on their axes: 3 between the surfaces.
  brSurface c2 = Cylinder(brVector(0, 0, 0), 1.0, 0.0, 2.0);
  brMatrix opp = turn;
  opp.Move(brVector(5 / std::sqrt(2.0), 5 / std::sqrt(2.0), 0));
  d = lib.DistSfSf(c1, c2, &pa, &pb, nullptr, &opp, 0, 0, 0.001);
  EXPECT_NEAR(d, 3.0, 1e-6);
}

TEST_F(Cross1DistTest, EveryAnalyticPairMeetsAtItsClosedFormPoints) {
  // The closed forms measure the whole spheres and cylinders, not their patches (whose quarter
  // arcs lie up to 3e-4 off the circles): the distance and both points are the ideal shapes'.
  // Each pair is asked of its own routine (the analytic face first) and of the surface query
  // in the order given, which hands each output the point on its own face.
  brCross1 &lib = Lib();
  brSurface ball = Sphere(brVector(0, 0, 0), 1.0);
  brVector n = brVector(2, 2, 1) / 3.0, across = brVector(1, -1, 0) / std::sqrt(2.0);
  // A cylinder of radius 0.5 across n, its axis 4 from the sphere's centre.
  brSurface rod = Tube(4.0 * n, across, -n, 0.5, 1.0);
  // A square facing the sphere 3 from its centre.
  brSurface wall = Plate(3.0 * n, across, n % across);
  // A post of radius 0.5 standing beside the edge x = 1 of the unit square at z = 0.
  brSurface post = Tube(brVector(2, 0.5, 0), brVector(0, 0, 1), brVector(-1, 0, 0), 0.5, 1.0), ground = Flat(0.0);
  // A cylinder along z and one along y, their axes 3 apart across x.
  brSurface upright = Tube(brVector(0, 0, 0), brVector(0, 0, 1), brVector(1, 0, 0), 0.5, 1.0);
  brSurface lying = Tube(brVector(3, 0, 0), brVector(0, 1, 0), brVector(-1, 0, 0), 1.0, 1.0);
  typedef double (brCross1::*Near)(brSurface const &, brCross1::Shape const &, brArray<brBound> const &,
                                   brSurface const &, brCross1::Shape const &, brArray<brBound> const &, brPoint *,
                                   brPoint *, brMatrix const *, brMatrix const *, int, int, double);
  struct Row {
    char const *what;
    brSurface const &a, &b;
    Near f;
    bool bFirst;  // the routine takes b first
    double d;
    brVector pa, pb;
  } const rows[] = {
      {"sphere, cylinder", ball, rod, &brCross1::NearSphCyl, false, 2.5, n, 3.5 * n},
      {"cylinder, sphere", rod, ball, &brCross1::NearSphCyl, true, 2.5, 3.5 * n, n},
      {"sphere, general face", ball, wall, &brCross1::NearSphSf, false, 2.0, n, 3.0 * n},
      {"cylinder, general face", post, ground, &brCross1::NearCylSf, false, 0.5, brVector(1.5, 0.5, 0),
       brVector(1, 0.5, 0)},
      {"general face, cylinder", ground, post, &brCross1::NearCylSf, true, 0.5, brVector(1, 0.5, 0),
       brVector(1.5, 0.5, 0)},
      {"crossed cylinders", upright, lying, &brCross1::NearCylCyl, false, 1.5, brVector(0.5, 0, 0),
       brVector(2, 0, 0)},
  };
  brArray<brBound> none;
  for (Row const &r : rows) {
    SCOPED_TRACE(r.what);
    brCross1::Shape sa = ShapeOf(r.a), sb = ShapeOf(r.b);
    ASSERT_NE(r.bFirst ? sb.kind : sa.kind, 0);
    brPoint pa, pb;
    double d = r.bFirst ? (lib.*r.f)(r.b, sb, none, r.a, sa, none, &pb, &pa, nullptr, nullptr, 0, 0, 0.001)
                        : (lib.*r.f)(r.a, sa, none, r.b, sb, none, &pa, &pb, nullptr, nullptr, 0, 0, 0.001);
    EXPECT_NEAR(d, r.d, 1e-6);
    EXPECT_NEAR((pa.PosPrm() - r.pa).Length(), 0.0, 1e-6);
    EXPECT_NEAR((pb.PosPrm() - r.pb).Length(), 0.0, 1e-6);
    brPoint qa, qb;
    EXPECT_NEAR(lib.DistSfSf(r.a, r.b, &qa, &qb, nullptr, nullptr, 0, 0, 0.001), r.d, 1e-6);
    EXPECT_NEAR((qa.PosPrm() - r.pa).Length(), 0.0, 1e-6);
    EXPECT_NEAR((qb.PosPrm() - r.pb).Length(), 0.0, 1e-6);
  }
}

TEST_F(Cross1DistTest, FacesThroughTheirTessellationsAndTrees) {
  brCross1 &lib = Lib();
  ModelFixture::Options opt;
  opt.surfaces = true;
  opt.curves = true;
  brShell *cube = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), opt);
  brShell *far = ModelFixture::Cube(model, brVector(3, 0, 0), brVector(4, 2, 1), opt);
  // Every face pair: the face distance is the least over their triangles.
  for (brFace *f = cube->TopFc(); f; f = f->NextFc())
    for (brFace *g = far->TopFc(); g; g = g->NextFc()) {
      brPolygon pa = f->FcSf()->PlgnCache(1, 1, 0, 0, 0, 0.001), pb = g->FcSf()->PlgnCache(1, 1, 0, 0, 0, 0.001);
      brPoint qa, qb;
      double d = lib.DistSfSf(*f->FcSf(), *g->FcSf(), &qa, &qb, nullptr, nullptr, 0, 0, 0.001);
      EXPECT_NEAR(d, ref::SetSet(pa, pb), 1e-9);
      EXPECT_NEAR((qa.PosPrm() - qb.PosPrm()).Length(), d, 1e-9);
      EXPECT_GE(d, 2.0 - 1e-9);
    }
  // A point to a face: inside its boundary the projection, beside it the nearest triangle.
  brFace *top = nullptr;
  for (brFace *f = cube->TopFc(); f; f = f->NextFc()) {
    brBox b = f->FcSf()->BoxCache(0, 2);
    if (b.MinPnt().Z() > 0.999) top = f;
  }
  ASSERT_NE(top, nullptr);
  brPoint out;
  EXPECT_NEAR(lib.DistPtSf(*top->FcSf(), Pnt(brVector(0.3, 0.6, 2)), &out, nullptr, nullptr, 0, 0, 0.001), 1.0,
              1e-6);
  EXPECT_NEAR(lib.DistPtSf(*top->FcSf(), Pnt(brVector(2, 0.5, 1)), &out, nullptr, nullptr, 0, 0, 0.001), 1.0, 1e-6);

  // The face lists of the tree road: the least distance over the triangles of both.
  ASSERT_NE(brCrossFaceDist, nullptr);
  brArray<brFace *> la, lb;
  for (brFace *f = cube->TopFc(); f; f = f->NextFc()) la.Insert(f, -1);
  for (brFace *f = far->TopFc(); f; f = f->NextFc()) lb.Insert(f, -1);
  brVector pa, pb;
  brMatrix lift = Moved(brVector(0, 0, 0.5));
  double d2 = brCrossFaceDist(la, nullptr, lb, &lift, 0, 0, 0.001, &pa, &pb);
  EXPECT_NEAR(std::sqrt(d2), 2.0, 1e-9);
  EXPECT_NEAR((pa - pb).Length(), 2.0, 1e-9);
  // The trees are made afresh for every call: a surface set moved between two calls is measured
  // where it is now.
  brCurWorld->EulerCell.InUse->SetCurMdl(model);
  brSsOp *ss = brCurWorld->SsOpCell.InUse;
  std::vector<brVector> sq = {{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}};
  std::vector<int> ix = {0, 1, 2, 3, -1};
  brArray<brSfSet *> sets =
      ss->GenSfSetIdx(brPolygon(brArray<brVector>(sq.data(), 4), brArray<int>(ix.data(), 5), 1, 0), 0.0, 0,
                      brNoPoints, nullptr);
  ASSERT_EQ(sets.Size(), 1);
  brArray<brFace *> lc;
  for (brFace *f = sets[0]->SsShl()->TopFc(); f; f = f->NextFc()) lc.Insert(f, -1);
  EXPECT_NEAR(std::sqrt(brCrossFaceDist(la, nullptr, lc, nullptr, 0, 0, 0.001, &pa, &pb)), 2.0, 1e-9);
  brVector up(0, 0, 2);
  ss->MoveSS(sets[0], &up);
  EXPECT_NEAR(std::sqrt(brCrossFaceDist(la, nullptr, lc, nullptr, 0, 0, 0.001, &pa, &pb)), 4.0, 1e-9);
  EXPECT_NEAR(pb.Z(), 5.0, 1e-9);
  // A side without faces: the face set refuses.
  brArray<brFace *> empty;
  EXPECT_THROW(brCrossFaceDist(la, nullptr, empty, nullptr, 0, 0, 0.001, &pa, &pb), brErrInvFace);
}

class Cross1IntfTest : public Cross1DistTest {
protected:
  brShell *Box(brVector const &lo, brVector const &hi) {
    ModelFixture::Options opt;
    opt.surfaces = true;
    opt.curves = true;
    return ModelFixture::Cube(model, lo, hi, opt);
  }
  // The face whose box lies in the plane axis = value.
  static brFace *FaceAt(brShell *s, int axis, double value) {
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      brBox b = f->FcSf()->BoxCache(0, 2);
      double lo = axis == 0 ? b.MinPnt().X() : axis == 1 ? b.MinPnt().Y() : b.MinPnt().Z();
      double hi = axis == 0 ? b.MaxPnt().X() : axis == 1 ? b.MaxPnt().Y() : b.MaxPnt().Z();
      if (std::fabs(lo - value) < 1e-9 && std::fabs(hi - value) < 1e-9) return f;
    }
    return nullptr;
  }
  // The edge of the shell running from a to b (either way).
  static brEdge *EdgeAt(brShell *s, brVector const &a, brVector const &b) {
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      brCurve *c = e->EdCv();
      if (!c) continue;
      brVector p = c->StrPnt(), q = c->EndPnt();
      if (((p - a).Length() < 1e-9 && (q - b).Length() < 1e-9) || ((p - b).Length() < 1e-9 && (q - a).Length() < 1e-9))
        return e;
    }
    return nullptr;
  }
  // A one-face open shell over a bicubic patch from its 16 net points (rows along v), its four
  // edges carrying the patch's sides.
  brFace *Sheet(std::vector<brVector> const &net) {
    std::vector<brVector> pts = {net[0], net[3], net[15], net[12]};
    brShell *s = ModelFixture::Build(model, pts, {{{0, 1, 2, 3}}}, ModelFixture::Options());
    int side[4][4] = {{0, 1, 2, 3}, {3, 7, 11, 15}, {15, 14, 13, 12}, {12, 8, 4, 0}};
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm();
      for (auto const &sd : side)
        if ((net[static_cast<std::size_t>(sd[0])] - a).Length() < 1e-12) {
          brVector q[4];
          for (int k = 0; k < 4; k++) q[k] = net[static_cast<std::size_t>(sd[k])];
          brCurve *c = new brCurve;
          c->SetBez3(q, 0.0);
          brGmBuild::AttachCurve(e, c);
          break;
        }
    }
    brSurface *sf = new brSurface;
    sf->SetGreg3(net.data(), 1);
    brGmBuild::AttachSurface(s->TopFc(), sf);
    return s->TopFc();
  }
  // A quarter turn of the surface swept by the line from radius r0 at height z0 to r1 at z1
  // about the vertical axis through c, starting turn radians from the x direction.
  brFace *Revolved(double r0, double r1, double z0, double z1, double turn, brVector c = brVector()) {
    std::vector<brVector> net;
    double ca = std::cos(turn), sa = std::sin(turn);
    for (int row = 0; row < 4; row++) {
      double r = r0 + (r1 - r0) * row / 3.0, z = z0 + (z1 - z0) * row / 3.0;
      brVector arc[4] = {brVector(r, 0, 0), brVector(r, kK * r, 0), brVector(kK * r, r, 0), brVector(0, r, 0)};
      for (brVector const &p : arc) net.push_back(c + brVector(ca * p.X() - sa * p.Y(), sa * p.X() + ca * p.Y(), z));
    }
    return Sheet(net);
  }
  // A saddle over the square from (0, 0) to (1, 1), lifted by z.
  brFace *Saddle(double z) {
    std::vector<brVector> net;
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++) net.push_back(brVector(k / 3.0, r / 3.0, z + 0.3 * (k - 1.5) * (r - 1.5) / 2.25));
    return Sheet(net);
  }
  // A flat sheet whose first edge runs straight from a to b.
  brEdge *Straight(brVector const &a, brVector const &b, brVector const &side) {
    std::vector<brVector> net;
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++) net.push_back(a + (b - a) * (k / 3.0) + side * (r / 3.0));
    return EdgeAt(Sheet(net)->FcShl(), a, b);
  }
  // The shell made mesh-only: its faces stand for stored polygons in a model that keeps them.
  void MeshOnly(brFace *f) {
    brGmBuild::NewSfSet(f->FcShl(), 0);
    model->SetMode(0x8000, 1);
  }
};

TEST_F(Cross1IntfTest, AnEdgeAgainstAFace) {
  brCross1 &lib = Lib();
  brShell *cube = Box(brVector(0, 0, 0), brVector(2, 2, 2));
  brFace *top = FaceAt(cube, 2, 2.0);
  ASSERT_NE(top, nullptr);
  brMatrix id;
  struct Case {
    char const *name;
    brVector lo, hi;      // the other box
    brVector ea, eb;      // its edge
    brMatrix at;          // the edge's placement
    int want;
    bool pointsEmpty;
  } cases[] = {
      // A vertical edge of a thin box through the top face's inside.
      {"piercing", brVector(0.5, 0.5, 1), brVector(0.7, 0.7, 3), brVector(0.5, 0.5, 1), brVector(0.5, 0.5, 3), id, 3,
       false},
      // The same edge beside the face.
      {"apart", brVector(3.5, 0.5, 1), brVector(3.7, 0.7, 3), brVector(3.5, 0.5, 1), brVector(3.5, 0.5, 3), id, 0,
       true},
      // An edge lying in the face's plane over the face.
      {"lying on it", brVector(0.5, 0.5, 2), brVector(1.5, 1.0, 3), brVector(0.5, 0.5, 2), brVector(1.5, 0.5, 2), id,
       1, true},
      // In the plane, beside the face.
      {"in the plane beside", brVector(3.5, 0.5, 2), brVector(4.5, 1.0, 3), brVector(3.5, 0.5, 2),
       brVector(4.5, 0.5, 2), id, 0, true},
      // Ending within the tolerance past the face: the crossing is at the edge's own end.
      {"ending on it", brVector(0.5, 0.5, 1.9995), brVector(0.7, 0.7, 3), brVector(0.5, 0.5, 1.9995),
       brVector(0.5, 0.5, 3), id, 1, false},
      // Through the face's boundary edge only.
      {"through its boundary", brVector(2, 0.5, 1), brVector(2.2, 0.7, 3), brVector(2, 0.5, 1), brVector(2, 0.5, 3),
       id, -1, false},
      // Placed by its matrix from beside the face into it.
      {"placed", brVector(3.5, 0.5, 1), brVector(3.7, 0.7, 3), brVector(3.5, 0.5, 1), brVector(3.5, 0.5, 3),
       Moved(brVector(-2.5, 0.5, 0)), 3, false},
  };
  for (Case const &c : cases) {
    brShell *other = Box(c.lo, c.hi);
    brEdge *e = EdgeAt(other, c.ea, c.eb);
    ASSERT_NE(e, nullptr) << c.name;
    brArray<brVector> pts;
    pts.Insert(brVector(), -1);
    int r = lib.IntfFcEd(*top->FcSf(), *e->EdCv(), id, c.at, 0, 0, 0.001, &pts);
    EXPECT_EQ(r, c.want) << c.name;
    EXPECT_EQ(pts.Size() == 0, c.pointsEmpty) << c.name;
  }

  // Refusals: a surface without a face, a curve of another model; the points emptied first.
  brArray<brVector> pts;
  pts.Insert(brVector(), -1);
  brSurface loose = Flat(0);
  brEdge *e = cube->TopEd();
  EXPECT_THROW(lib.IntfFcEd(loose, *e->EdCv(), id, id, 0, 0, 0.001, &pts), brErrTempElem);
  EXPECT_EQ(pts.Size(), 0);
  brModel *m2 = world->BasicCell.InUse->NewMdl(0);
  ModelFixture::Options opt;
  opt.surfaces = opt.curves = true;
  brShell *alien = ModelFixture::Cube(m2, brVector(0, 0, 0), brVector(1, 1, 1), opt);
  pts.Insert(brVector(), -1);
  EXPECT_THROW(lib.IntfFcEd(*top->FcSf(), *alien->TopEd()->EdCv(), id, id, 0, 0, 0.001, &pts), brErrInvModel);
  EXPECT_EQ(pts.Size(), 0);
  EXPECT_THROW(lib.IntfFcFc(*top->FcSf(), *alien->TopFc()->FcSf(), id, id, 0, 0, 0.001, nullptr), brErrInvModel);
  EXPECT_THROW(lib.IntfFcFc(loose, *top->FcSf(), id, id, 0, 0, 0.001, nullptr), brErrTempElem);
}

TEST_F(Cross1IntfTest, TwoFaces) {
  brCross1 &lib = Lib();
  brShell *cube = Box(brVector(0, 0, 0), brVector(2, 2, 2));
  brFace *top = FaceAt(cube, 2, 2.0);
  ASSERT_NE(top, nullptr);
  brMatrix id;
  struct Case {
    char const *name;
    brVector lo, hi;
    int axis;
    double at;
    int want;
    bool curves;
  } cases[] = {
      // A wall of another box standing through the top face.
      {"crossing", brVector(0.5, 0.5, 1), brVector(1.5, 1.5, 3), 0, 0.5, 3, true},
      {"parallel apart", brVector(0.5, 0.5, 3), brVector(1.5, 1.5, 4), 2, 3.0, 0, false},
      // The bottom of a box sitting on the top face: the same plane, overlapping.
      {"coplanar overlapping", brVector(0.5, 0.5, 2), brVector(1.5, 1.5, 3), 2, 2.0, 1, false},
      {"coplanar beside", brVector(4, 0, 2), brVector(5, 1, 3), 2, 2.0, 0, false},
  };
  for (Case const &c : cases) {
    brShell *other = Box(c.lo, c.hi);
    brFace *f = FaceAt(other, c.axis, c.at);
    ASSERT_NE(f, nullptr) << c.name;
    brPolyln cv;
    cv.AddPnt(brVector());
    EXPECT_EQ(lib.IntfFcFc(*top->FcSf(), *f->FcSf(), id, id, 0, 0, 0.001, &cv), c.want) << c.name;
    EXPECT_EQ(cv.PntSize() > 0, c.curves) << c.name;
  }
}

TEST_F(Cross1IntfTest, AnEdgeAgainstACurvedFace) {
  brCross1 &lib = Lib();
  brMatrix id;
  double const q = std::sqrt(0.5);
  struct Case {
    char const *name;
    int face;      // 0: quarter cylinder about z, radius 1, heights 0 to 2; 1: saddle
    int edge;      // 0: the lower arc of a turned quarter cylinder at height 1; 1: a radial line;
                   // 2: a straight line lying on the saddle; 3: a vertical line through it;
                   // 4: the line of 2 lifted by 1
    int meshOnly;  // 1: the face's shell, 2: the edge's shell
    int want;
    bool pointsEmpty;
  } cases[] = {
      // Every sample of the arc turns onto the profile, also where the arc runs past the face.
      {"on the surface of revolution", 0, 0, 0, 1, true},
      // The samples leave the surface and the points are not on the face: inside it.
      {"piercing", 0, 1, 0, 3, false},
      // Without exact geometry only the tessellation crossing counts.
      {"on it, mesh-only face", 0, 0, 1, 3, false},
      {"on it, mesh-only edge", 0, 0, 2, 3, false},
      // No surface of revolution: the points on the face decide.
      {"on a saddle", 1, 2, 0, 1, true},
      {"through a saddle", 1, 3, 0, 3, false},
      // The saddle lifted by its placement onto the lifted line.
      {"on a placed saddle", 1, 4, 0, 1, true},
  };
  for (Case const &c : cases) {
    brFace *fc = c.face == 0 ? Revolved(1, 1, 0, 2, 0) : Saddle(0);
    brEdge *e = nullptr;
    if (c.edge == 0)
      e = EdgeAt(Revolved(1, 1, 1, 3, -0.5)->FcShl(), brVector(std::cos(-0.5), std::sin(-0.5), 1),
                 brVector(std::sin(0.5), std::cos(0.5), 1));
    else if (c.edge == 1)
      e = Straight(brVector(0.5 * q, 0.5 * q, 1), brVector(1.5 * q, 1.5 * q, 1), brVector(0, 0, 0.5));
    else if (c.edge == 2)
      e = Straight(brVector(-0.2, 0.4, 0.084), brVector(1.2, 0.4, -0.084), brVector(0, -0.5, 0));
    else if (c.edge == 3)
      e = Straight(brVector(0.3, 0.6, -1), brVector(0.3, 0.6, 1), brVector(0.5, 0, 0));
    else
      e = Straight(brVector(-0.2, 0.4, 1.084), brVector(1.2, 0.4, 0.916), brVector(0, -0.5, 0));
    ASSERT_NE(e, nullptr) << c.name;
    if (c.meshOnly == 1) MeshOnly(fc);
    if (c.meshOnly == 2) {
      brGmBuild::NewCvSeq(e->EdShl(), 0);
      model->SetMode(0x8000, 1);
    }
    brArray<brVector> pts;
    pts.Insert(brVector(), -1);
    brMatrix at = c.edge == 4 ? Moved(brVector(0, 0, 1)) : id;
    EXPECT_EQ(lib.IntfFcEd(*fc->FcSf(), *e->EdCv(), at, id, 0, 64, 0.001, &pts), c.want) << c.name;
    EXPECT_EQ(pts.Size() == 0, c.pointsEmpty) << c.name;
    model->SetMode(0x8000, 0);
  }
}

TEST_F(Cross1IntfTest, TwoCurvedFaces) {
  brCross1 &lib = Lib();
  brMatrix id, tilt, lift = Moved(brVector(0, 0, 1));
  tilt.Rotate(brVector(1, 1, 0), 0.0003);
  struct Case {
    char const *name;
    int a;  // 0: quarter cylinder about z, radius 1, heights 0 to 2; 1: saddle
    double r0, r1, z0, z1, turn;  // b, swept about z (a saddle when r0 is 0)
    brVector centre;
    brMatrix const *at;
    bool meshOnly;
    int want;
    bool curves;
  } cases[] = {
      // The profiles share heights 1 to 2: contact, whichever way b runs along the axis.
      {"coaxial overlapping", 0, 1, 1, 1, 3, 0.8, brVector(), &id, false, 1, false},
      {"coaxial overlapping, upside down", 0, 1, 1, 3, 1, 0.8, brVector(), &id, false, 1, false},
      // A cone whose profile crosses the cylinder's inside.
      {"coaxial crossing profiles", 0, 0.5, 1.5, 0, 2, 0.2, brVector(), &id, false, 3, true},
      // A cone flaring down from the cylinder's upper rim: the profiles touch at their ends.
      {"coaxial touching at the rim", 0, 1, 2, 2, 1, 0.3, brVector(), &id, false, 1, false},
      // Parallel axes apart: the faces cross along a line.
      {"axes apart", 0, 1, 1, 0, 2, 0.5, brVector(0.3, 0, 0), &id, false, 3, true},
      {"coaxial overlapping, mesh-only", 0, 1, 1, 1, 3, 0.8, brVector(), &id, true, 3, true},
      // The same saddle turned within the tolerance, and lifted clear of it.
      {"same surface", 1, 0, 0, 0, 0, 0, brVector(), &tilt, false, 1, false},
      {"apart", 1, 0, 0, 0, 0, 0, brVector(), &lift, false, 0, false},
  };
  for (Case const &c : cases) {
    brFace *a = c.a == 0 ? Revolved(1, 1, 0, 2, 0) : Saddle(0);
    brFace *b = c.r0 > 0 ? Revolved(c.r0, c.r1, c.z0, c.z1, c.turn, c.centre) : Saddle(0);
    if (c.meshOnly) MeshOnly(a);
    brPolyln cv;
    cv.AddPnt(brVector());
    EXPECT_EQ(lib.IntfFcFc(*a->FcSf(), *b->FcSf(), id, *c.at, 0, 64, 0.001, &cv), c.want) << c.name;
    EXPECT_EQ(cv.PntSize() > 0, c.curves) << c.name;
    model->SetMode(0x8000, 0);
  }
}

}  // namespace
namespace {

// A face that stands for a segment of six: the face and then its segment faces are measured, and
// where two are exactly as near the earlier one gives the point. The cube's faces are candidates
// in the order x = 1 (the face asked), x = 0, y = 0, z = 1, y = 1, z = 0.
TEST_F(Cross1IntfTest, EqualDistancesKeepTheEarlierSegmentFace) {
  brCross1 &lib = Lib();
  brShell *cube = Box(brVector(0, 0, 0), brVector(1, 1, 1));
  brGmBuild::NewSfSet(cube, 2);
  model->SetMode(256, 1);
  brFace *root = cube->TopFc();
  brArray<brFace *> members;
  int alone = -1;
  ASSERT_EQ(root->SegState(&alone, &members), 1);
  ASSERT_EQ(members.Size(), 5);
  const struct {
    brVector at;
    double dist;
    brVector foot;
  } rows[] = {
      {brVector(0.5, 0.5, 0.5), 0.5, brVector(1, 0.5, 0.5)},       // all six: the face asked
      {brVector(0.3, 0.3, 0.5), 0.3, brVector(0, 0.3, 0.5)},       // x = 0 before y = 0
      {brVector(0.5, 0.25, 0.25), 0.25, brVector(0.5, 0, 0.25)},   // y = 0 before z = 0
      {brVector(0.5, 0.75, 0.75), 0.25, brVector(0.5, 0.75, 1)},   // z = 1 before y = 1
  };
  for (auto const &r : rows) {
    brPoint out;
    EXPECT_NEAR(lib.DistPtSf(*root->FcSf(), Pnt(r.at), &out, nullptr, nullptr, 0, 0, 0.001), r.dist, 1e-12);
    EXPECT_NEAR((out.PosPrm() - r.foot).Length(), 0.0, 1e-9)
        << r.at.X() << " " << r.at.Y() << " " << r.at.Z() << " gave " << out.PosPrm().X() << " " << out.PosPrm().Y()
        << " " << out.PosPrm().Z();
  }
  // A segment inside the cube, equally near x = 0 and y = 0: the point on x = 0.
  brCurve ln;
  ln.SetLine(brVector(0.3, 0.3, 0.4), brVector(0.3, 0.3, 0.6), 0.0);
  brPoint ps, pc;
  double d = lib.DistCvSf(*root->FcSf(), ln, &ps, &pc, nullptr, nullptr, 0, 0, 0.001);
  EXPECT_NEAR(d, 0.3, 1e-12);
  EXPECT_NEAR(ps.PosPrm().X(), 0.0, 1e-9);
  EXPECT_NEAR(ps.PosPrm().Y(), 0.3, 1e-9);
  EXPECT_NEAR(pc.PosPrm().X(), 0.3, 1e-9);
}

}  // namespace
