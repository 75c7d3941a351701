// Surface elements: side flag, planes from faces, crossings, copies and transforms.
#include "../../BrModel0/tests/model_fixture.h"
#include "../../BrModel0/tests/model_test_env.h"
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <string>

#include "brAtValue.h"
#include "brGeomElem.h"
#include "brSfLib0.h"
#include "../brSfMesh.h"

class SurfaceTest : public ModelTest {};

TEST_F(SurfaceTest, QueriesWithTheNormalFlag) {
  brSurface s;
  s.SetPlane(brVector(0, 0, 1), brVector(0, 0, 1));
  brVector n;
  s.Eval(0.5, 0.5, nullptr, nullptr, nullptr, &n);
  EXPECT_VEC_NEAR(n, 0, 0, 1, 0);
  brSurface r = s.Reversed();
  EXPECT_TRUE(r.TstNorm());
  r.Eval(0.5, 0.5, nullptr, nullptr, nullptr, &n);
  EXPECT_VEC_NEAR(n, 0, 0, -1, 0);
  EXPECT_TRUE(s.IsSame(r, 0, 0));  // one datum
  brCurve line;
  line.SetLine(brVector(0.25, 0.5, -1), brVector(0.25, 0.5, 3), 0.0);
  brVector p;
  double u, v, t;
  EXPECT_EQ(s.CrossLine(line, &p, &u, &v, &t), 3);
  EXPECT_VEC_NEAR(p, 0.25, 0.5, 1, 1e-15);
  EXPECT_NEAR(t, 0.5, 1e-15);
  brCurve flat;
  flat.SetLine(brVector(0, 0, 2), brVector(1, 0, 2), 0.0);
  EXPECT_EQ(s.CrossLine(flat, nullptr, nullptr, nullptr, nullptr), 0);
  double d;
  EXPECT_EQ(s.Project(brVector(0.2, 0.3, 4), &p, nullptr, nullptr, &d, 0, 0), 1);
  EXPECT_NEAR(d, 3.0, 1e-15);
  EXPECT_EQ(s.Project(brVector(0.2, 0.3, 4), nullptr, nullptr, nullptr, nullptr, 0, 1.0), 0);
  EXPECT_THROW(s.SetPlane(brVector(), brVector()), brErrInvSurface);
  brSurface empty;
  EXPECT_THROW(empty.Eval(0, 0, nullptr, nullptr, nullptr, nullptr), brErrInvSurface);
}

TEST_F(SurfaceTest, TransformsAndMirrors) {
  brSurface a;
  a.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  brSurface b(a);
  b.Move(brVector(0, 0, 5));
  brVector p;
  a.Eval(0, 0, &p, nullptr, nullptr, nullptr);
  EXPECT_EQ(p.Z(), 0.0);
  b.Eval(0, 0, &p, nullptr, nullptr, nullptr);
  EXPECT_EQ(p.Z(), 5.0);
  b.Mirror(brVector(0, 0, 1), brVector(0, 0, 1));
  b.Mirror(brVector(0, 0, 1), brVector(0, 0, 1));
  EXPECT_FALSE(b.TstNorm());
  b.Eval(0, 0, &p, nullptr, nullptr, nullptr);
  EXPECT_NEAR(p.Z(), 5.0, 1e-12);
  brSurface none;
  none.Mirror(brVector(), brVector(0, 0, 1));
  EXPECT_TRUE(none.TstNorm());
  brMatrix scale;
  scale.Scale(2.0);
  EXPECT_THROW(b.Trans(scale), brErrInvSfType);
}

// Turning and scaling act on a datum of the element's own and drop its own attributes; a
// registered surface refuses them.
TEST_F(SurfaceTest, RotateAndScaleTemporaryElementsOnly) {
  brSurface a;
  a.SetPlane(brVector(1, 0, 0), brVector(0, 0, 1));
  brSurface b(a);
  b.SetAttr(brPtr<brAtData>(new brAtInt("F!Mark")), 0);
  ASSERT_TRUE(b.FindAttr("F!Mark"));
  EXPECT_EQ(b.Rotate(brVector(0, 0, 0), brVector(0, 0, 1), M_PI / 2), &b);
  EXPECT_NE(b.SfData(), a.SfData());
  EXPECT_FALSE(b.FindAttr("F!Mark"));
  EXPECT_VEC_NEAR(a.PlnOrg(), 1, 0, 0, 0);
  EXPECT_VEC_NEAR(b.PlnOrg(), 0, 1, 0, 1e-12);
  EXPECT_VEC_NEAR(b.PlnNrm(), 0, 0, 1, 1e-12);
  EXPECT_EQ(b.Scale(brVector(0, 0, 0), 3.0), &b);
  EXPECT_VEC_NEAR(b.PlnOrg(), 0, 3, 0, 1e-12);
  EXPECT_FALSE(b.TstNorm());
  // Without a datum there is nothing to move and nothing is refused.
  brSurface none;
  none.Rotate(brVector(), brVector(0, 0, 1), 1.0)->Scale(brVector(), 2.0);
  EXPECT_FALSE(none.SfData());

  std::vector<brVector> pts = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0), brVector(0, 1, 0)};
  brShell *sh = ModelFixture::Build(model, pts, {{{0, 1, 2, 3}}, {{0, 3, 2, 1}}}, ModelFixture::Options());
  brSurface *sf = brGmBuild::AutoSurface(sh->TopFc());
  ASSERT_GT(sf->ElID(), 0);
  for (int line : {3074, 3095}) {
    try {
      if (line == 3074)
        sf->Rotate(brVector(), brVector(0, 0, 1), 1.0);
      else
        sf->Scale(brVector(), 2.0);
      ADD_FAILURE() << line;
    } catch (brErrPermElem const &e) {
      EXPECT_EQ(e.Line(), line);
    }
  }
}

TEST_F(SurfaceTest, PlanesOverFaces) {
  // A 10 by 1 face: the short side is widened to a quarter of the long one.
  std::vector<brVector> pts = {brVector(0, 0, 0), brVector(10, 0, 0), brVector(10, 1, 0), brVector(0, 1, 0)};
  brShell *s = ModelFixture::Build(model, pts, {{{0, 1, 2, 3}}, {{0, 3, 2, 1}}}, ModelFixture::Options());
  brFace *f = s->TopFc();
  brSurface g = f->GenSurface(0, 0);
  ASSERT_TRUE(g.SfData());
  brSfData *d = g.SfData();
  EXPECT_NEAR(std::fmax(d->PlnLen(1), d->PlnLen(3)), 10.0, 1e-9);
  EXPECT_NEAR(std::fmin(d->PlnLen(1), d->PlnLen(3)), 2.5, 1e-9);
  brBox b = d->BndBox(0);
  EXPECT_NEAR(b.MinPnt().Y() + b.MaxPnt().Y(), 1.0, 1e-9);  // centred on the face
  // A warped quadrilateral is not planar: no plane unless the test is waived.
  std::vector<brVector> warp = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0.5), brVector(0, 1, 0)};
  brShell *w = ModelFixture::Build(model, warp, {{{0, 1, 2, 3}}, {{0, 3, 2, 1}}}, ModelFixture::Options());
  EXPECT_FALSE(w->TopFc()->GenSurface(0, 0).SfData());
  EXPECT_TRUE(w->TopFc()->GenSurface(0, 1).SfData());
  // An automatic surface makes its plane for the time of a use.
  brSurface *a = brGmBuild::AutoSurface(f);
  EXPECT_EQ(a->SfData(), nullptr);
  brVector n;
  a->Eval(0.5, 0.5, nullptr, nullptr, nullptr, &n);
  EXPECT_NEAR(std::fabs(n.Z()), 1.0, 1e-12);
  EXPECT_EQ(a->NestCnt(), 0);
  brBox fb = a->BoxCache(1, 1);
  EXPECT_NEAR(fb.MaxPnt().X(), 10.0, 1e-9);
  brSurface copy(*a);
  EXPECT_FALSE(copy.TstAuto());
  EXPECT_TRUE(copy.SfData());
}

TEST_F(SurfaceTest, ElementRecordsReadBack) {
  brPoint p(new brPtData(1, 2, 3), 0.0);
  brCurve c;
  c.SetLine(brVector(0, 0, 0), brVector(1, 2, 3), 0.0);
  brCurve rc = c.Reversed();
  brSurface s;
  s.SetPlane(brVector(0, 0, 1), brVector(0, 1, 0));
  brSurface rs = s.Reversed();
  for (int mode : {0, 1}) {
    auto record = [mode](auto const &e) {
      int n = 0;
      char *b = e.Print(mode, &n);
      std::string r(b, static_cast<std::size_t>(n));
      std::free(b);
      return r + "\t";  // more of the file follows
    };
    int used = 0;
    std::string pr = record(p);
    brPoint q;
    q.Read(mode, pr.data(), static_cast<int>(pr.size()), &used);
    EXPECT_EQ(used, static_cast<int>(pr.size()) - 1) << mode;
    EXPECT_TRUE(q.IsSame(p)) << mode;
    std::string cr = record(rc);
    brCurve d;
    d.Read(mode, cr.data(), static_cast<int>(cr.size()), &used);
    EXPECT_EQ(used, static_cast<int>(cr.size()) - 1) << mode;
    EXPECT_TRUE(d.TstDir());
    EXPECT_VEC_NEAR(d.StrPnt(), 1, 2, 3, 1e-12);
    std::string sr = record(rs);
    brSurface t;
    t.Read(mode, sr.data(), static_cast<int>(sr.size()), &used);
    EXPECT_EQ(used, static_cast<int>(sr.size()) - 1) << mode;
    EXPECT_TRUE(t.TstNorm());
    EXPECT_TRUE(t.SfData()->IsSame(s.SfData(), 0));
  }
  int used = 0;
  char const bad[] = "\tplane  \t0\t0\t0\n";
  brCurve e;
  EXPECT_THROW(e.Read(1, bad, sizeof bad, &used), brErrInvFormat);
  brShell *sh = ModelFixture::Tetrahedron(model, ModelFixture::Options{true, false, false});
  std::string cr;
  {
    int n = 0;
    char *b = c.Print(1, &n);
    cr.assign(b, static_cast<std::size_t>(n));
    std::free(b);
  }
  EXPECT_THROW(sh->TopEd()->EdCv()->Read(1, cr.data(), static_cast<int>(cr.size()), &used), brErrPermElem);
}

TEST_F(SurfaceTest, NavigationToNeighbouringSurfaces) {
  ModelFixtureOptions o;
  o.curves = true;
  o.surfaces = true;
  brShell *s = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), o);
  brFace *f = s->TopFc();
  brSurface *sf = f->FcSf();
  ASSERT_TRUE(sf);
  brHalf *h = f->TopLp()->LpHf();
  auto faceAcross = [](brHalf *x) {
    brEdge *e = x->HfEd();
    brHalf *o2 = e->LfHf() == x ? e->RtHf() : e->LfHf();
    return o2->HfLp()->LpFc();
  };
  brPoint *pt = nullptr;
  brCurve *cv = nullptr;
  EXPECT_EQ(sf->AdjSf(&pt, &cv), faceAcross(h)->FcSf());
  EXPECT_EQ(pt, h->HfVx()->VxPt());
  EXPECT_EQ(cv, h->HfEd()->EdCv());
  // From a vertex and an edge: the edge after the half-edge they name.
  brHalf *n = h->NextHf();
  EXPECT_EQ(sf->AdjSfAt(h->HfVx()->VxPt(), h->HfEd()->EdCv(), &pt, &cv), faceAcross(n)->FcSf());
  EXPECT_EQ(cv, n->HfEd()->EdCv());
  EXPECT_EQ(pt, n->HfVx()->VxPt());
  // The face has one loop: there is no next loop to go to.
  EXPECT_EQ(sf->AdjSfNext(h->HfVx()->VxPt(), h->HfEd()->EdCv(), &pt, &cv), nullptr);
  EXPECT_EQ(pt, nullptr);
  // A surface on no face goes nowhere.
  brSurface loose(*sf);
  EXPECT_EQ(loose.AdjSf(&pt, &cv), nullptr);
}

TEST_F(SurfaceTest, SamenessBySamplingWhereTheSquaresOverlap) {
  // A: the unit square of z = 0. B: a plane hinged on A's edge x = 1 and tilted up away from
  // A, so the two overlap on that edge only. C: coplanar with A, elsewhere. D: tilted across
  // A's middle.
  auto plane = [](brVector a, brVector b, brVector c) {
    brVector p[3] = {a, b, c};
    return brSurface(brSfPlane::FromPoints(p));
  };
  brSurface A = plane(brVector(0, 1, 0), brVector(0, 0, 0), brVector(1, 0, 0));
  brSurface B = plane(brVector(1, 1, 0), brVector(1, 0, 0), brVector(2, 0, 1));
  brSurface C = plane(brVector(5, 6, 0), brVector(5, 5, 0), brVector(6, 5, 0));
  brSurface D = plane(brVector(0.5, 1, -1), brVector(0.5, 0, -1), brVector(0.5, 0, 1));
  struct Case {
    brSurface const *a, *b;
    int flag, same;
  } const cases[] = {
      {&A, &C, 0, 0},  // different data without sampling
      {&A, &C, 1, 1},  // the quick check: every point lies on the other's plane
      {&A, &B, 0, 0},
      {&A, &B, 1, 1},  // the fine check: the samples that fall on the other square lie on it
      {&B, &A, 1, 1},
      {&A, &D, 1, 0},  // samples on D's square far from it
  };
  for (Case const &c : cases) EXPECT_EQ(c.a->IsSame(*c.b, c.flag, 0), c.same) << (&c - cases);
}

namespace {

// A boundary of straight sides through the points in turn.
brBound LineLoop(std::initializer_list<brVector> pts) {
  std::vector<brVector> p(pts);
  brBound b;
  for (std::size_t i = 0; i < p.size(); i++) {
    brCurve c;
    c.SetLine(p[i], p[(i + 1) % p.size()], 0.0);
    b.Insert(c, -1);
  }
  return b;
}

}  // namespace

TEST_F(SurfaceTest, BoundSideFollowsTheTurnOfTheParameterSquare) {
  brSurface up;
  up.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  brSurface down = up.Reversed();
  brBound ccw = LineLoop({brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0)});
  brBound cw = LineLoop({brVector(0, 0, 0), brVector(1, 1, 0), brVector(1, 0, 0)});
  EXPECT_EQ(up.BoundSide(ccw), 0);
  EXPECT_EQ(up.BoundSide(cw), 1);
  EXPECT_EQ(down.BoundSide(ccw), 1);
  EXPECT_EQ(down.BoundSide(cw), 0);
  brSurface empty;  // nothing to turn: the library's refusal answers 0
  EXPECT_EQ(empty.BoundSide(ccw), 0);
}

// Three quarters of a cylinder (angle 1.5 pi u, height v): near u = 1 the surface faces up while
// its parameter square turns downwards, so a loop there that turns as the surface does is told
// by the loop drawn in the surface's parameters, with the second-level library in use.
TEST_F(SurfaceTest, BoundSideOfACurvedSurfaceAsksForTheLoopInItsParameters) {
  double const k = 1.5 * 3.14159265358979323846;
  brArray<double> U, V;
  brArray<brVector> P, Pu, Pv, Puv;
  for (double u : {0.0, 0.25, 0.5, 0.75, 1.0}) U.Insert(u, -1);
  for (double v : {0.0, 1.0}) V.Insert(v, -1);
  for (int b = 0; b < V.Size(); b++)
    for (int a = 0; a < U.Size(); a++) {
      double u = U[a];
      P.Insert(brVector(std::cos(k * u), V[b], std::sin(k * u)), -1);
      Pu.Insert(brVector(-k * std::sin(k * u), 0, k * std::cos(k * u)), -1);
      Pv.Insert(brVector(0, 1, 0), -1);
      Puv.Insert(brVector(), -1);
    }
  brSfLib1 l1;
  brSfLib *was = world->SfLibCell.InUse;
  world->SfLibCell.InUse = &l1;
  brSurface s;
  s.SetCompoPrm(U, V, P, Pu, Pv, Puv, 0.0);
  auto at = [&](double u, double v) {
    brVector p;
    s.Eval(u, v, &p, nullptr, nullptr, nullptr);
    return p;
  };
  brBound along = LineLoop({at(0.85, 0.3), at(0.95, 0.3), at(0.95, 0.7), at(0.85, 0.7)});
  brBound against = LineLoop({at(0.85, 0.3), at(0.85, 0.7), at(0.95, 0.7), at(0.95, 0.3)});
  int got[4] = {s.BoundSide(along), s.BoundSide(against), s.Reversed().BoundSide(along),
                s.Reversed().BoundSide(against)};
  world->SfLibCell.InUse = was;
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], 1);
  EXPECT_EQ(got[2], 1);
  EXPECT_EQ(got[3], 0);
}

TEST_F(SurfaceTest, MakeBoxOfFacesShownThroughSegments) {
  ModelFixtureOptions o;
  o.surfaces = true;
  o.curves = true;
  brShell *s = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 2, 3), o);
  brFace *f[6];
  int n = 0;
  for (brFace *fc = s->TopFc(); fc; fc = fc->NextFc()) f[n++] = fc;
  // Face 0 stands for a segment group of faces 0 and 1; face 2 is shown through a segment.
  brTpSeg *lead = new brTpSeg, *second = new brTpSeg, *shown = new brTpSeg;
  lead->PrSeg = s;
  lead->ChSeg = f[0];
  lead->NextSeg = f[1];
  second->PrSeg = f[0];
  second->NextSeg = f[0];
  shown->PrSeg = f[0];
  brTpBuild::SetSeg(f[0], lead);
  brTpBuild::SetSeg(f[1], second);
  brTpBuild::SetSeg(f[2], shown);
  model->SetMode(0x100, 1);
  brBox one = f[0]->FcSf()->BoxCache(1, 1), two = f[1]->FcSf()->BoxCache(1, 1);
  brBox group = f[0]->FcSf()->MakeBox(1, 1, 1);
  brBox both = one;
  both.AddBox(two);
  EXPECT_TRUE(group.MinPnt().IsSame(both.MinPnt(), 1e-12));
  EXPECT_TRUE(group.MaxPnt().IsSame(both.MaxPnt(), 1e-12));
  brBox none = f[2]->FcSf()->MakeBox(1, 1, 1);
  EXPECT_VEC_NEAR(none.MinPnt(), 0, 0, 0, 0);
  EXPECT_VEC_NEAR(none.MaxPnt(), 0, 0, 0, 0);
  // Without the segment switch, or with segments not shown, each face boxes itself.
  brBox own = f[2]->FcSf()->MakeBox(1, 1, 0);
  brBox self = f[2]->FcSf()->BoxCache(1, 1);
  EXPECT_TRUE(own.MaxPnt().IsSame(self.MaxPnt(), 1e-12));
  model->SetMode(0x100, 0);
  EXPECT_TRUE(f[0]->FcSf()->MakeBox(1, 1, 1).MaxPnt().IsSame(one.MaxPnt(), 1e-12));
  for (brFace *fc : {f[0], f[1], f[2]}) brTpBuild::SetSeg(fc, nullptr);
  for (brTpSeg *g : {lead, second, shown}) delete g;
}

TEST_F(SurfaceTest, APlaneHasNoDegenerateSide) {
  brSurface s;
  s.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  brVector p(7, 7, 7);
  for (int side = 0; side < 4; side++) {
    EXPECT_EQ(s.IsDegen(side), 0);
    EXPECT_EQ(s.IsDegenPnt(side, &p, 0.0), 0);
  }
  EXPECT_VEC_NEAR(p, 7, 7, 7, 0);  // untouched
  brSurface empty;  // a strict query needs a datum
  EXPECT_THROW(empty.IsDegen(0), brErrInvSurface);
}

TEST_F(SurfaceTest, PlaneSweepsAndHigherDerivativesThroughTheElement) {
  brSurface s;
  s.SetPlane(1.0, 1.0, brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1), 0, 0, 2, 3);
  brVector duu(1, 1, 1), duv(1, 1, 1), dvu(1, 1, 1), dvv(1, 1, 1), nu(1, 1, 1), nv(1, 1, 1), n;
  s.Reversed().Eval(0.3, 0.4, nullptr, nullptr, nullptr, &n, &duu, &duv, &dvu, &dvv, &nu, &nv);
  EXPECT_VEC_NEAR(n, 0, 0, -1, 0);
  for (brVector const *z : {&duu, &duv, &dvu, &dvv, &nu, &nv}) EXPECT_VEC_NEAR(*z, 0, 0, 0, 0);
  brCurve prof, first, second;
  brVector dir;
  int code = 0;
  ASSERT_TRUE(s.IsExtrude(&prof, &dir, &code, 0));
  EXPECT_EQ(code, 1);
  brVector p00, p10, p01;
  s.Eval(0, 0, &p00, nullptr, nullptr, nullptr);
  s.Eval(1, 0, &p10, nullptr, nullptr, nullptr);
  s.Eval(0, 1, &p01, nullptr, nullptr, nullptr);
  EXPECT_TRUE(prof.StrPnt().IsSame(p00, 1e-12) && prof.EndPnt().IsSame(p10, 1e-12));
  EXPECT_TRUE(dir.IsSame(p01 - p00, 1e-12));
  ASSERT_TRUE(s.IsRuled(&first, nullptr, &code, 0));
  EXPECT_TRUE(first.EndPnt().IsSame(p10, 1e-12));
  EXPECT_FALSE(s.IsRevolve(&prof, nullptr, nullptr, nullptr, nullptr, nullptr, &code, 0));
  EXPECT_EQ(s.KnotData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(s.Knots(1).Size(), 0);
  // The plane's frame and extents as its datum has them.
  brSfData const *d = s.SfData();
  EXPECT_VEC_NEAR(s.PlnAxU(), d->PlnAxU().X(), d->PlnAxU().Y(), d->PlnAxU().Z(), 0);
  EXPECT_VEC_NEAR(s.PlnAxV(), d->PlnAxV().X(), d->PlnAxV().Y(), d->PlnAxV().Z(), 0);
  for (int dir : {1, 3}) {
    EXPECT_EQ(s.PlnLen(dir), d->PlnLen(dir)) << dir;
    EXPECT_EQ(s.PlnMin(dir), d->PlnMin(dir)) << dir;
    EXPECT_EQ(s.PlnMax(dir), d->PlnMax(dir)) << dir;
  }
  EXPECT_GT(s.PlnLen(1), 0.0);
  EXPECT_EQ(s.PlnXp(), d->PlnXp());
  EXPECT_EQ(s.Degree(1), 1);
  EXPECT_THROW(s.CtlPnts(), brErrNoModule);
  EXPECT_THROW(s.CtlPnt(0, 0, 3), brErrNoModule);
  int nu2 = 0, nv2 = 0;
  brArray<brVector> pts;
  s.Divide(1, 4, &nu2, &nv2, nullptr, &pts, nullptr, 0.0);
  EXPECT_EQ(pts.Size(), nu2 * nv2);
  // The start values of a projection are the iterating kinds' business; a plane ignores them.
  double u = 0, v = 0;
  EXPECT_EQ(s.Project(brVector(1, 1.5, 2), nullptr, &u, &v, nullptr, 0, 0, 1, 0.9, 0.9), 1);
  EXPECT_NEAR(u, 0.5, 1e-12);
  EXPECT_NEAR(v, 0.5, 1e-12);
  brSurface empty;
  EXPECT_FALSE(empty.IsExtrude(&prof, &dir, &code, 0));
}

// The band between two point rows: each step advances the row whose next point lies nearer;
// equal differences advance the second row. Triangles are written as "a b c" by point index.
TEST(MeshZipTest, RowsZipByParameterAndTiesAdvanceTheSecondRow) {
  struct Case {
    char const *name;
    std::vector<double> pa, pb;
    std::vector<std::string> want;
  };
  // Row A holds points 0.., row B points 10...
  std::vector<Case> cases = {
      {"equal rows: every step a tie", {0, 0.5, 1}, {0, 0.5, 1}, {"0 10 11", "0 11 1", "1 11 12", "1 12 2"}},
      {"B's next point nearer", {0, 1}, {0, 0.4, 1}, {"0 10 11", "0 11 1", "1 11 12"}},
      {"A's next point nearer", {0, 0.4, 1}, {0, 1}, {"0 10 1", "1 10 11", "1 11 2"}},
      {"rows taking turns", {0, 0.25, 1}, {0, 0.75, 1}, {"0 10 1", "1 10 11", "1 11 2", "2 11 12"}},
      {"one point in B: a fan", {0, 0.5, 1}, {0.5}, {"0 10 1", "1 10 2"}},
      {"one point in A: a fan", {0.5}, {0, 0.5, 1}, {"0 10 11", "0 11 12"}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> A, B;
    for (size_t i = 0; i < c.pa.size(); i++) A.push_back(static_cast<int>(i));
    for (size_t j = 0; j < c.pb.size(); j++) B.push_back(10 + static_cast<int>(j));
    brArray<int> idx;
    MeshZipRows(A, c.pa, B, c.pb, idx);
    std::vector<std::string> got;
    std::string t;
    for (int i = 0; i < idx.Size(); i++) {
      if (idx[i] < 0) {
        got.push_back(t);
        t.clear();
      } else {
        t += (t.empty() ? "" : " ") + std::to_string(idx[i]);
      }
    }
    EXPECT_EQ(got, c.want);
  }
  EXPECT_FALSE(MeshZipStep(0.0, 0.5, 0.0, 0.5));
  EXPECT_TRUE(MeshZipStep(0.0, 0.4, 0.0, 0.5));
}

namespace {

// A patch over a plane datum whose knot data run (0, 0.25, 1) in u and (0, 1) in v, with its knot
// lists by direction code as the composite surface answers them (1 u, any other v). It stands out
// of the unit square at its centre and projects nothing, so only the knot sampling decides.
class KnottedPatch : public brSfPlane {
public:
  int Eval(double u, double v, brVector *p, brVector *, brVector *, brVector *n, brVector *, brVector *, brVector *,
           brVector *, brVector *, brVector *) const override {
    evals.insert({u, v});
    if (p) *p = brVector(u, v, u == 0.5 && v == 0.5 ? 5.0 : 0.0);
    if (n) *n = brVector(0, 0, 1);
    return 1;
  }
  int Project(brVector const &, brVector *, double *, double *, double *, int, double, int, double,
              double) const override {
    return 0;
  }
  brBool IsSame(brSfData const *, double) const override { return 0; }
  int KnotData(brArray<double> *u, brArray<double> *v, brArray<brVector> *, brArray<brVector> *,
               brArray<brVector> *, brArray<brVector> *) const override {
    double const ku[3] = {0.0, 0.25, 1.0}, kv[2] = {0.0, 1.0};
    if (u) *u = brArray<double>(ku, 3);
    if (v) *v = brArray<double>(kv, 2);
    return 2;
  }
  brArray<brKnot> Knots(int dir) const override {
    brArray<brKnot> k(dir == 1 ? 3 : 2);
    for (int i = 0; i < k.Size(); i++) k[i] = brKnot(dir == 1 ? (i == 1 ? 0.25 : i / 2.0) : i, 1);
    return k;
  }
  mutable std::set<std::pair<double, double>> evals;
};

}  // namespace

// The fine sameness check samples each surface at its knots in u and in v and the midpoints
// between them.
TEST_F(SurfaceTest, SamenessSamplesAtTheKnotsOfEachDirection) {
  KnottedPatch *d = new KnottedPatch;
  brSurface patch(d);
  brSurface plane(new brSfPlane(1, 1, brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1), 0,
                                0, 1, 1));
  EXPECT_FALSE(patch.IsSame(plane, 1, 1e-3));
  for (double u : {0.0, 0.125, 0.25, 0.625, 1.0})
    for (double v : {0.0, 0.5, 1.0}) EXPECT_TRUE(d->evals.count({u, v})) << u << " " << v;
  EXPECT_FALSE(d->evals.count({0.0, 0.125}));
  EXPECT_FALSE(d->evals.count({0.5, 0.625}));
}

// A curved face for which no surface can be made: its mode-2 box is that of the patches the
// surface library interpolates over its boundary (a dome over a flat pentagon whose sides bulge
// upwards rises above its sides), or, in a polygon set, that of the polygon made of its
// boundary.
TEST_F(SurfaceTest, DataBoxOfAFaceWithoutSurfaceComesFromTheLibrary) {
  std::vector<brVector> five = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(2.5, 1.5, 0), brVector(1, 2.5, 0),
                                brVector(-0.5, 1.5, 0)};
  auto dome = [&](brSsType type) {
    brShell *s = ModelFixture::Build(model, five, {{{0, 1, 2, 3, 4}}, {{0, 4, 3, 2, 1}}}, ModelFixture::Options());
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      brVector p = e->LfHf()->HfVx()->VxPt()->PosPrm(), q = e->RtHf()->HfVx()->VxPt()->PosPrm();
      brVector up(0, 0, 0.5);
      brVector c[4] = {p, p + (q - p) / 3.0 + up, p + (q - p) * (2.0 / 3.0) + up, q};
      brCurve *cv = new brCurve;
      cv->SetBez3(c, 0.0);
      brGmBuild::AttachCurve(e, cv);
    }
    brGmBuild::NewSfSet(s, type);
    return s->TopFc();
  };
  brSfLib &lib = brSfLib0::InUse();
  // A control mesh: the union of the patches' boxes.
  brFace *f = dome(1);
  brSurface *a = brGmBuild::AutoSurface(f);
  ASSERT_FALSE(a->HasData());
  brArray<brSurface> patches = lib.IntplBound(f->GetBound(1, 0), 5);
  ASSERT_GT(patches.Size(), 1);
  brBox want = patches[0].SfData()->BndBox(0.0);
  for (int i = 1; i < patches.Size(); i++) want.AddBox(patches[i].SfData()->BndBox(0.0));
  brBox sides = a->BndBox(1, 1), got = a->BndBox(1, 2);
  EXPECT_NEAR(sides.MaxPnt().Z(), 0.5, 1e-12);
  EXPECT_GT(want.MaxPnt().Z(), 0.7);
  EXPECT_TRUE(got.MinPnt().IsSame(want.MinPnt(), 1e-12));
  EXPECT_TRUE(got.MaxPnt().IsSame(want.MaxPnt(), 1e-12));
  EXPECT_TRUE(a->BndBox(0, 2).MaxPnt().IsSame(want.MaxPnt(), 1e-12));
  // Corners alone in mode 0, as before.
  EXPECT_NEAR(a->BndBox(1, 0).MaxPnt().Z(), 0.0, 1e-12);
  // A polygon set: the points of the polygon made of the boundary alone.
  brFace *g = dome(0);
  brSurface *b = brGmBuild::AutoSurface(g);
  ASSERT_FALSE(b->HasData());
  brPolygon poly = lib.PolySurface(g->GetBound(0, 0), 2, 1, 0, 2, 0.0);
  ASSERT_GT(poly.PntSize(), 0);
  brBox pb(poly.GetPnt(0), poly.GetPnt(0), 0, 0.0);
  for (int i = 1; i < poly.PntSize(); i++) pb.AddPnt(poly.GetPnt(i));
  brBox pg = b->BndBox(1, 2);
  EXPECT_TRUE(pg.MinPnt().IsSame(pb.MinPnt(), 1e-12));
  EXPECT_TRUE(pg.MaxPnt().IsSame(pb.MaxPnt(), 1e-12));
}
