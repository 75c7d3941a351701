// The crossing library's point tests: a point against a point, a curve, a surface and face
// boundaries, with the companions its result points carry, and the interface's refusals.
#include <cmath>
#include <functional>

#include "../../BrModel0/tests/model_fixture.h"
#include "../../BrModel0/tests/model_test_env.h"
#include "brCross0.h"
#include "brGeomElem.h"
#include "geomelem_expect.h"

namespace {

brPoint Pt(double x, double y, double z, double tol = 0.0) { return brPoint(new brPtData(x, y, z), tol); }

brCurve Line(brVector const &a, brVector const &b) {
  brCurve c;
  c.SetLine(a, b, 0.0);
  return c;
}

// A boundary through the corners in order (closed).
brBound Polygon(std::initializer_list<brVector> corners) {
  std::vector<brVector> c(corners);
  brBound b;
  for (std::size_t i = 0; i < c.size(); i++) b.Insert(Line(c[i], c[(i + 1) % c.size()]), -1);
  return b;
}

// The first dependent's position, or a marker when there is none.
brVector Dep(brPoint const &p) { return p.TopDep() ? p.TopDep()->PosPrm() : brVector(-9, -9, -9); }

}  // namespace

class CrossTest : public ModelTest {
protected:
  // One square face 0..4 in the xy plane with a square hole 1..2, lines on its edges and a
  // plane on the face.
  brFace *HoledFace() {
    std::vector<brVector> pts = {brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 4, 0), brVector(0, 4, 0),
                                 brVector(1, 1, 0), brVector(2, 1, 0), brVector(2, 2, 0), brVector(1, 2, 0)};
    brShell *s = ModelFixture::Build(model, pts, {{{0, 1, 2, 3}, {4, 7, 6, 5}}}, ModelFixture::Options{true, true, false});
    return s->TopFc();
  }
  brCross0 lib;
};

TEST_F(CrossTest, SamePoints) {
  brPoint a = Pt(0, 0, 0, 1e-6), b = Pt(2e-6, 0, 0, 3e-6), out;
  ASSERT_EQ(a.MapPnt(b, &out), 1);
  // The looser point weighs more: three quarters of the way towards it.
  EXPECT_NEAR(out.X(), 1.5e-6, 1e-15);
  EXPECT_EQ(out.PtTol(), 3e-6);
  EXPECT_EQ(a.MapPnt(Pt(1, 0, 0), &out), 0);
  EXPECT_FALSE(out.PtData());
  EXPECT_EQ(a.MapPnt(b, nullptr), 1);
  brSurface s1, s2;
  s1.SetPlane(brVector(), brVector(0, 0, 1));
  s2.SetPlane(brVector(), brVector(0, 1, 0));
  brPoint uv1, uv1b, uv2;
  uv1.SetPnt(0.25, 0.5, s1);
  uv1b.SetPnt(0.25, 0.5 + 1e-12, s1);
  uv2.SetPnt(0.25, 0.5, s2);
  ASSERT_EQ(uv1.MapPnt(uv1b, &out), 1);
  EXPECT_EQ(out.SpType(), 1);
  EXPECT_EQ(out.BaseSf(), s1.SfData());
  ExpectThrowAt<brErrInvSpType>([&] { a.MapPnt(uv1, nullptr); }, "brCross0", 60, "3-D and (u, v)");
  ExpectThrowAt<brErrInvSfData>([&] { uv1.MapPnt(uv2, nullptr); }, "brCross0", 62, "two surfaces");
}

TEST_F(CrossTest, PointOnAFreeCurve) {
  brCurve c = Line(brVector(0, 0, 0), brVector(2, 0, 0));
  brCurve r = c.Reversed();
  brPoint out;
  struct Case {
    brCurve const *curve;
    brVector at;
    int code;
    double t;  // datum parameter of the companion
  } const cases[] = {
      {&c, brVector(0, 0, 0), 1, 0.0},      {&c, brVector(2, 0, 0), 1, 1.0},
      {&c, brVector(0.5, 0, 0), 2, 0.25},   {&r, brVector(0, 0, 0), 1, 0.0},
      {&r, brVector(2, 0, 0), 1, 1.0},      {&r, brVector(1.5, 0, 0), 2, 0.75},
      {&c, brVector(1, 1, 0), 0, 0.0},      {&c, brVector(3, 0, 0), 0, 0.0},
      {&c, brVector(1, 1e-7, 0), 2, 0.5},
  };
  for (Case const &k : cases) {
    brPoint p = Pt(k.at.X(), k.at.Y(), k.at.Z());
    EXPECT_EQ(k.curve->CrossPnt(p, nullptr), k.code) << k.at.X();
    EXPECT_EQ(k.curve->CrossPnt(p, &out), k.code) << k.at.X();
    if (k.code == 0) {
      EXPECT_FALSE(out.PtData());
      continue;
    }
    EXPECT_VEC_NEAR(out.PosPrm(), k.at.X(), k.at.Y(), k.at.Z(), 0);
    ASSERT_TRUE(out.TopDep());
    EXPECT_EQ(out.TopDep()->SpType(), 2);
    EXPECT_EQ(out.TopDep()->BaseCv(), k.curve->CvData());
    EXPECT_NEAR(out.TopDep()->T(), k.t, 1e-12) << k.at.X();
  }
  // A known companion on the curve's datum is taken as it is.
  brPoint known;
  known.SetPnt(c, 0.8);
  EXPECT_EQ(c.CrossPnt(known, &out), 2);
  EXPECT_NEAR(out.TopDep()->T(), 0.8, 1e-15);
  // A curve that shrinks to a point answers as that point, with the companion at 0.5.
  brCurve dot = Line(brVector(1, 1, 1), brVector(1, 1, 1));
  EXPECT_EQ(dot.CrossPnt(Pt(1, 1, 1), &out), 1);
  EXPECT_NEAR(out.TopDep()->T(), 0.5, 0);
  EXPECT_EQ(dot.CrossPnt(Pt(1, 1, 2), &out), 0);
  brPoint uv;
  uv.SetPnt(0.5, 0.5, brSurface());
  ExpectThrowAt<brErrInvSpType>([&] { c.CrossPnt(uv, nullptr); }, "brCross0", 124, "(u, v) point");
}

TEST_F(CrossTest, PointOnAnEdgeCurve) {
  brFace *f = HoledFace();
  brEdge *e = f->OutLp()->LpHf()->HfEd();
  brCurve const &c = *e->EdCv();
  brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm();
  brPoint out;
  EXPECT_EQ(c.CrossPnt(Pt(a.X(), a.Y(), a.Z()), &out), 1);
  EXPECT_NEAR(out.TopDep()->T(), c.PrmToData(0.0), 0);
  brVector s = c.StrPnt(), t = c.EndPnt(), m = 0.25 * s + 0.75 * t;
  EXPECT_EQ(c.CrossPnt(Pt(m.X(), m.Y(), m.Z()), &out), 2);
  EXPECT_NEAR(out.TopDep()->T(), c.PrmToData(0.75), 1e-12);
  EXPECT_EQ(c.CrossPnt(Pt(m.X(), m.Y(), 1.0), &out), 0);
}

TEST_F(CrossTest, PointOnAFreePlane) {
  brSurface s;
  s.SetPlane(1, 1, brVector(), brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1), 0, 0, 2, 2);
  brPoint out;
  double u = 0, v = 0;
  // On the side v = 0: the companion (t, 0).
  ASSERT_EQ(s.CrossPnt(Pt(1, 0, 0), &out), 1);
  ASSERT_TRUE(out.TopDep());
  EXPECT_EQ(out.TopDep()->BaseSf(), s.SfData());
  s.Project(brVector(1, 0, 0), nullptr, &u, &v, nullptr, 0, 0.0);
  EXPECT_VEC_NEAR(Dep(out), u, v, 0, 1e-12);
  EXPECT_NEAR(Dep(out).Y(), 0.0, 0);
  EXPECT_FALSE(out.TopDep()->TopDep());  // the side's own companion is not kept
  // Inside, above, and beside the square.
  ASSERT_EQ(s.CrossPnt(Pt(0.5, 1.5, 0), &out), 2);
  s.Project(brVector(0.5, 1.5, 0), nullptr, &u, &v, nullptr, 0, 0.0);
  EXPECT_VEC_NEAR(Dep(out), u, v, 0, 1e-12);
  EXPECT_EQ(s.CrossPnt(Pt(0.5, 1.5, 0.1), &out), 0);
  EXPECT_EQ(s.CrossPnt(Pt(3, 1, 0), &out), 0);
  brPoint uv;
  uv.SetPnt(0.5, 0.5, s);
  ExpectThrowAt<brErrInvSpType>([&] { s.CrossPnt(uv, nullptr); }, "brCross0", 220, "(u, v) point");
}

TEST_F(CrossTest, PointOnAFaceWithAHole) {
  brFace *f = HoledFace();
  brSurface const &s = *f->FcSf();
  brPoint out;
  struct Case {
    brVector at;
    int outer, code;
  } const cases[] = {
      {brVector(3, 3, 0), 0, 2},     {brVector(1.5, 1.5, 0), 0, 0}, {brVector(1.5, 1, 0), 0, 1},
      {brVector(4, 4, 0), 0, 1},     {brVector(0, 2, 0), 0, 1},     {brVector(5, 5, 0), 0, 0},
      {brVector(3, 3, 1), 0, 0},     {brVector(1.5, 1.5, 0), 1, 2}, {brVector(1.5, 1, 0), 1, 2},
      {brVector(3, 0.5, 0), 0, 2},
  };
  for (Case const &k : cases) {
    EXPECT_EQ(s.CrossPnt(Pt(k.at.X(), k.at.Y(), k.at.Z()), &out, k.outer), k.code)
        << k.at.X() << " " << k.at.Y() << " " << k.at.Z() << " outer " << k.outer;
    if (k.code == 0) continue;
    ASSERT_TRUE(out.TopDep());
    EXPECT_EQ(out.TopDep()->SpType(), 1);
    EXPECT_EQ(out.TopDep()->BaseSf(), s.SfData());
  }
}

TEST_F(CrossTest, PointInBoundaries) {
  brArray<brBound> holed;
  holed.Insert(Polygon({brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 4, 0), brVector(0, 4, 0)}), -1);
  holed.Insert(Polygon({brVector(1, 1, 0), brVector(1, 2, 0), brVector(2, 2, 0), brVector(2, 1, 0)}), -1);
  brPoint out;
  struct Case {
    brVector at;
    int onKnown, planar, code;
  } const cases[] = {
      {brVector(3, 3, 0), 0, 0, 2},     {brVector(1.5, 1.5, 0), 0, 0, 0}, {brVector(2, 1.5, 0), 0, 0, 1},
      {brVector(4, 2, 0), 0, 0, 1},     {brVector(-1, 2, 0), 0, 0, 0},    {brVector(3, 3, 0), 0, 1, 2},
      {brVector(1.5, 1.5, 0), 0, 1, 0}, {brVector(2, 1.5, 0), 0, 1, 1},   {brVector(3, 3, 5), 0, 0, 2},
      {brVector(0.5, 3.5, 0), 1, 1, 2},
  };
  for (Case const &k : cases) {
    brVector n(0, 0, 1);
    EXPECT_EQ(lib.PntInBounds(holed, Pt(k.at.X(), k.at.Y(), k.at.Z()), &out, &n, k.onKnown, k.planar), k.code)
        << k.at.X() << " " << k.at.Y() << " " << k.at.Z() << " planar " << k.planar;
  }
  // Without a normal the outer boundary's own is taken and handed back.
  brVector n;
  EXPECT_EQ(lib.PntInBounds(holed, Pt(3, 3, 0), nullptr, &n, 0, 0), 2);
  EXPECT_VEC_NEAR(n, 0, 0, 1, 1e-12);
  // A concave boundary: the ray from the notch's floor leaves and enters again.
  brBound notch = Polygon({brVector(0, 0, 0), brVector(3, 0, 0), brVector(3, 3, 0), brVector(2, 3, 0),
                           brVector(2, 1, 0), brVector(1, 1, 0), brVector(1, 3, 0), brVector(0, 3, 0)});
  EXPECT_EQ(lib.PntInBound(notch, Pt(0.5, 2, 0), nullptr, nullptr, 0, 0), 2);
  EXPECT_EQ(lib.PntInBound(notch, Pt(1.5, 2, 0), nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(lib.PntInBound(notch, Pt(2.5, 0.5, 0), nullptr, nullptr, 0, 0), 2);
  // The same shape entered at the notch's left wall: from the right arm the first ray crosses
  // the arm's wall, reaches that side, and crosses the far left wall beyond it.
  brBound fromNotch = Polygon({brVector(1, 1, 0), brVector(1, 3, 0), brVector(0, 3, 0), brVector(0, 0, 0),
                               brVector(3, 0, 0), brVector(3, 3, 0), brVector(2, 3, 0), brVector(2, 1, 0)});
  EXPECT_EQ(lib.PntInBound(fromNotch, Pt(2.5, 2, 0), nullptr, nullptr, 0, 0), 2);
  EXPECT_EQ(lib.PntInBound(fromNotch, Pt(1.5, 2, 0), nullptr, nullptr, 0, 0), 0);
  // Every ray runs along the sides of a flat sliver: no answer.
  brBound sliver = Polygon({brVector(0, 0, 0), brVector(1, 0, 0)});
  brVector up(0, 0, 1);
  EXPECT_EQ(lib.PntInBound(sliver, Pt(2, 0, 0), nullptr, &up, 1, 0), 0);
  // A curved side: the region under an arch.
  brVector arch[4] = {brVector(0, 0, 0), brVector(0, 2, 0), brVector(2, 2, 0), brVector(2, 0, 0)};
  brCurve top;
  top.SetBez3(arch, 0.0);
  brBound under;
  under.Insert(top, -1);
  under.Insert(Line(brVector(2, 0, 0), brVector(0, 0, 0)), -1);
  EXPECT_EQ(lib.PntInBound(under, Pt(1, 1, 0), nullptr, nullptr, 0, 0), 2);
  EXPECT_EQ(lib.PntInBound(under, Pt(0.3, 1.2, 0), nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(lib.PntInBound(under, Pt(1, 1.6, 0), nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(lib.PntInBound(under, Pt(1, 1.5, 0), &out, nullptr, 0, 0), 1);
  brPoint uv;
  uv.SetPnt(0.5, 0.5, brSurface());
  ExpectThrowAt<brErrInvSpType>([&] { lib.PntInBound(under, uv, nullptr, nullptr, 0, 0); }, "brCross0", 420,
                                "(u, v) point");
}

TEST_F(CrossTest, OtherOperationsAnswerNoModule) {
  brSurface s;
  brCurve c;
  brPoint p;
  brMatrix m;
  struct Case {
    char const *what;
    int line;
    std::function<void()> call;
  } const cases[] = {
      {"CvCrossCv", 36, [&] { c.CrossCv(c, nullptr); }},
      {"SfCrossCv", 47, [&] { s.CrossCv(c, nullptr); }},
      {"SfCrossSfEx", 71, [&] { s.CrossSfEx(s, brArray<brPoint>(), nullptr, nullptr, nullptr); }},
      {"SfCrossSf", 58, [&] { s.CrossSf(s, nullptr); }},
      {"DistPtPt", 82, [&] { lib.DistPtPt(p, p, &m, &m); }},
      {"DistPtCv", 94, [&] { lib.DistPtCv(c, p, nullptr, &m, &m, 0, 0, 0.0); }},
      {"DistPtSf", 106, [&] { lib.DistPtSf(s, p, nullptr, &m, &m, 0, 0, 0.0); }},
      {"DistCvCv", 119, [&] { lib.DistCvCv(c, c, nullptr, nullptr, &m, &m, 0, 0, 0.0); }},
      {"DistCvSf", 132, [&] { lib.DistCvSf(s, c, nullptr, nullptr, &m, &m, 0, 0, 0.0); }},
      {"DistSfSf", 145, [&] { lib.DistSfSf(s, s, nullptr, nullptr, &m, &m, 0, 0, 0.0); }},
      {"IntfFcEd", 159, [&] { lib.IntfFcEd(s, c, m, m, 0, 0, 0.0, nullptr); }},
      {"IntfFcFc", 173, [&] { lib.IntfFcFc(s, s, m, m, 0, 0, 0.0, nullptr); }},
  };
  for (Case const &k : cases) ExpectThrowAt<brErrNoModule>(k.call, "brCross", k.line, k.what);
}
