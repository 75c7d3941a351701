// The approximation's support routines, the surface fit to a face boundary, the collection of
// face strips and the edge approximation, on small sheets, wires and composite geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "brAdvOp0.h"
#include "brAtValue.h"
#include "brEdSeq.h"
#include "op_fixture.h"

namespace {

using Fn = std::function<brVector(double)>;

class ApxSupTest : public OpTest {
protected:
  // A sheet of indexed faces (a polygon set) from points and index runs.
  // Faces and edges of a Gregory set (type 2) may carry composite geometry.
  brShell *Sheet(std::vector<brVector> const &pts, std::vector<int> const &idx, int type = 2) {
    brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, idx), 0.0, type, brNoPoints, nullptr);
    return r.Size() > 0 ? r[0]->SsShl() : nullptr;
  }
  // nx by ny unit-spaced quads scaled by (dx, dy) in the plane z = 0.
  brShell *Grid(int nx, int ny, double dx = 1.0, double dy = 1.0) {
    std::vector<brVector> pts;
    std::vector<int> idx;
    for (int j = 0; j <= ny; j++)
      for (int i = 0; i <= nx; i++) pts.push_back(brVector(i * dx, j * dy, 0));
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++) {
        int a = j * (nx + 1) + i;
        for (int k : {a, a + 1, a + nx + 2, a + nx + 1}) idx.push_back(k);
        idx.push_back(-1);
      }
    return Sheet(pts, idx);
  }
  static brVector Centre(brFace *f) {
    brVector c;
    int n = 0;
    brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
    do {
      c += h->HfVx()->VxPt()->PosPrm();
      n++;
      h = h->NextHf();
    } while (h != h0);
    return c / n;
  }
  brFace *FaceAt(brVector const &c) {
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (f->FcSf() && (Centre(f) - c).Length() < 1e-9) return f;
    return nullptr;
  }
  brVertex *VxAt(brVector const &p) {
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brVertex *v = s->TopVx(); v; v = v->NextVx())
        if ((v->VxPt()->PosPrm() - p).Length() < 1e-9) return v;
    return nullptr;
  }
  // The half-edge from the vertex at a to the vertex at b whose face has a surface (any when
  // none has).
  brHalf *HfAt(brVector const &a, brVector const &b) {
    brVertex *va = VxAt(a), *vb = VxAt(b);
    brHalf *any = nullptr;
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        for (brHalf *h : {e->LfHf(), e->RtHf()})
          if (h->HfVx() == va && h->MateHf()->HfVx() == vb) {
            if (h->HfLp()->LpFc()->FcSf()) return h;
            any = h;
          }
    return any;
  }
  static brVector Pos(brVertex const *v) { return v->VxPt()->PosPrm(); }

  // A composite curve of segs segments through f on [s0, s1].
  static brCurve Compo(Fn const &f, Fn const &df, double s0, double s1, int segs) {
    brArray<double> t;
    brArray<brVector> p, d;
    for (int i = 0; i <= segs; i++) {
      double s = s0 + (s1 - s0) * i / segs;
      t.Insert(static_cast<double>(i) / segs, -1);
      p.Insert(f(s), -1);
      d.Insert(df(s) * (s1 - s0), -1);
    }
    brCurve c;
    c.SetCompoPnt(t, p, d, 0.0, brCurWorld->CurMdl()->MdlTol());
    return c;
  }
  // The bilinear composite o + u U + v V over nu by nv patches.
  static brSurface Rect(brVector o, brVector U, brVector V, int nu = 1, int nv = 1) {
    brArray<double> us, vs;
    brArray<brVector> p, du, dv, duv;
    for (int i = 0; i <= nu; i++) us.Insert(static_cast<double>(i) / nu, -1);
    for (int j = 0; j <= nv; j++) vs.Insert(static_cast<double>(j) / nv, -1);
    for (int j = 0; j <= nv; j++)
      for (int i = 0; i <= nu; i++) {
        p.Insert(o + U * us[i] + V * vs[j], -1);
        du.Insert(U, -1);
        dv.Insert(V, -1);
        duv.Insert(brVector(), -1);
      }
    brSurface s;
    s.SetCompoPrm(us, vs, p, du, dv, duv, 0.0);
    return s;
  }
  static brBound Poly(std::vector<brVector> const &pts) {
    int n = static_cast<int>(pts.size());
    brBound b(n, 0);
    for (int i = 0; i < n; i++) b[i].SetLine(pts[i], pts[(i + 1) % n], 1e-6);
    return b;
  }
  brPtr<brAtData> Mark(double tol) {
    char name[16] = {0};
    w->MakeTmpName("_%", name);
    brPtr<brAtData> a(new brAtDouble(name));
    a->SetData(&tol, 1);
    return a;
  }
  // The largest distance from points sampled along a to the curve b.
  static double Deviation(brCurve const &a, brCurve const &b, int n = 64) {
    double worst = 0.0;
    for (int i = 0; i <= n; i++) {
      brVector p;
      a.Eval(static_cast<double>(i) / n, &p, nullptr, nullptr);
      double d = 1e9;
      if (!b.Project(p, nullptr, nullptr, &d, 1, 0.0, 0, 0.5)) return 1e9;
      worst = std::max(worst, d);
    }
    return worst;
  }
};

// ---- six significant digits ------------------------------------------------------------------

TEST_F(ApxSupTest, SixSignificantDigits) {
  struct {
    double in, out;
  } cases[] = {{123.4567891, 123.457}, {-0.000123456789, -0.000123457}, {0.0, 0.0},
               {1.0, 1.0},             {999999.6, 1e6},                  {-2.5e-8, -2.5e-8},
               {1234567.0, 1234570.0}};
  for (auto const &c : cases) EXPECT_EQ(brAdvOp1::Sig6(c.in), c.out) << c.in;
  brVector v = brAdvOp1::SigVec6(brVector(1.23456789, -98765.4321, 0));
  EXPECT_EQ(v.X(), 1.23457);
  EXPECT_EQ(v.Y(), -98765.4);
  EXPECT_EQ(v.Z(), 0.0);
  EXPECT_TRUE(std::isnan(brAdvOp1::Sig6(std::nan(""))));
  EXPECT_NEAR(brAdvOp1::Sig6(1e-310), 1e-310, 1e-314);
}

TEST_F(ApxSupTest, SideCurvesKeepTheirKindWithRoundedData) {
  brVector a(0.1234567, 0, 0), b(3.0000004, 1, 0);
  brCurve line;
  line.SetLine(a, b, 1e-6);
  brCurve l2 = brAdvOp1::SideCurve(line);
  EXPECT_EQ(l2.CvType(), 1);
  EXPECT_EQ(l2.StrPnt().X(), 0.123457);
  EXPECT_EQ(l2.EndPnt().X(), 3.0);

  brVector cp[4] = {{0, 0, 0}, {1, 1.0000001, 0}, {2, 1, 0}, {3, 0, 0}};
  brCurve bez;
  bez.SetBez3(cp, 1e-6);
  brCurve b2 = brAdvOp1::SideCurve(bez);
  EXPECT_EQ(b2.CvType(), 2);
  EXPECT_LT(Deviation(b2, bez), 1e-6);

  // A composite with its direction flag keeps running the same way.
  brCurve c = Compo([](double s) { return brVector(s, std::sin(s), 0); },
                    [](double s) { return brVector(1, std::cos(s), 0); }, 0, 2, 3)
                  .Reversed();
  brCurve c2 = brAdvOp1::SideCurve(c);
  EXPECT_EQ(c2.CvType(), 3);
  EXPECT_TRUE(c2.StrPnt().IsSame(c.StrPnt(), 1e-5));
  EXPECT_TRUE(c2.EndPnt().IsSame(c.EndPnt(), 1e-5));
  EXPECT_LT(Deviation(c2, c), 1e-5);
}

// ---- tolerance limits ------------------------------------------------------------------------

TEST_F(ApxSupTest, FaceTolIsTheDistanceAcrossTheShortSide) {
  Grid(1, 1, 10, 2);
  brFace *f = FaceAt(brVector(5, 1, 0));
  ASSERT_NE(f, nullptr);
  // An automatic surface leaves t as it is.
  EXPECT_EQ(brAdvOp1::FaceTol(f, 5.0), 5.0);
  brSurface r = Rect(brVector(0, 0, 0), brVector(10, 0, 0), brVector(0, 2, 0));
  eu->ChgSfData(f, &r);
  EXPECT_NEAR(brAdvOp1::FaceTol(f, 5.0), 2.0, 1e-9);
  EXPECT_NEAR(brAdvOp1::FaceTol(f, 1.0), 1.0, 1e-12);
  EXPECT_EQ(brAdvOp1::FaceTol(nullptr, 3.0), 3.0);
}

TEST_F(ApxSupTest, HalfEdgeTolIgnoresTheNeighboursAtTheSharedVertices) {
  // A trapezoid whose base neighbours lean outwards: their nearest points to the base's middle
  // are the base's own ends.
  Sheet({{0, 0, 0}, {4, 0, 0}, {6, 10, 0}, {-2, 10, 0}}, {0, 1, 2, 3, -1});
  brHalf *base = HfAt(brVector(0, 0, 0), brVector(4, 0, 0));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(brAdvOp1::HalfEdgeTol(base, 5.0), 5.0);
  EXPECT_NEAR(brAdvOp1::HalfEdgeTol(base, 20.0), 10.0, 1e-9);
  // A triangle whose far side passes near the middle of the base.
  Sheet({{20, 0, 0}, {24, 0, 0}, {25, 1, 0}}, {0, 1, 2, -1});
  brHalf *b2 = HfAt(brVector(20, 0, 0), brVector(24, 0, 0));
  EXPECT_NEAR(brAdvOp1::HalfEdgeTol(b2, 5.0), 2.0 / std::sqrt(26.0), 1e-9);
}

// ---- face grids ------------------------------------------------------------------------------

TEST_F(ApxSupTest, GridLoopOfOneConnectedGroupWithOneBorder) {
  brShell *s = Grid(3, 2);
  brArray<brSurface *> all;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) all.Insert(f->FcSf(), -1);
  ASSERT_EQ(all.Size(), 6);
  brArray<brHalf *> loop = brAdvOp1::GridLoop(all);
  ASSERT_EQ(loop.Size(), 10);
  for (int i = 0; i < 10; i++) EXPECT_EQ(loop[i]->MateHf()->HfVx(), loop[(i + 1) % 10]->HfVx());

  // Two faces apart, and a ring of faces around a hole.
  brArray<brSurface *> apart;
  apart.Insert(FaceAt(brVector(0.5, 0.5, 0))->FcSf(), -1);
  apart.Insert(FaceAt(brVector(2.5, 1.5, 0))->FcSf(), -1);
  EXPECT_EQ(brAdvOp1::GridLoop(apart).Size(), 0);
  Grid(3, 3, 1, 1);
  brArray<brSurface *> ring;
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++)
      if (i != 1 || j != 1) ring.Insert(FaceAt(brVector(i + 0.5, j + 0.5, 0))->FcSf(), -1);
  ASSERT_EQ(ring.Size(), 8);
  EXPECT_EQ(brAdvOp1::GridLoop(ring).Size(), 0);
}

TEST_F(ApxSupTest, GridRowsOfAThreeByTwoGrid) {
  brShell *s = Grid(3, 2);
  brArray<brSurface *> all;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) all.Insert(f->FcSf(), -1);
  brArray<brHalf *> loop = brAdvOp1::GridLoop(all);
  brArray<brEdSeq> rows, cols;
  ASSERT_EQ(brAdvOp1::GridRows(loop, &rows, &cols), 1);
  // The loop may start at any corner: the rows run along one side, the columns across.
  ASSERT_EQ(rows.Size(), cols[0].Size() + 1);
  ASSERT_EQ(cols.Size(), rows[0].Size() + 1);
  std::set<std::pair<int, int>> shapes = {{3, 2}, {2, 3}};
  EXPECT_TRUE(shapes.count({rows[0].Size(), cols[0].Size()}));
  auto dir = [](brHalf *h) { return Pos(h->MateHf()->HfVx()) - Pos(h->HfVx()); };
  for (auto *lines : {&rows, &cols}) {
    brVector d0 = dir((*lines)[0][0]);
    for (int i = 0; i < lines->Size(); i++) {
      brEdSeq const &l = (*lines)[i];
      for (int k = 0; k < l.Size(); k++) {
        // Straight lines of unit steps, all running the same way, one step apart.
        EXPECT_TRUE(dir(l[k]).IsSame(d0, 1e-12)) << i << " " << k;
        if (k > 0) {
          EXPECT_EQ(l[k]->HfVx(), l[k - 1]->MateHf()->HfVx());
        }
      }
      if (i > 0) {
        brVector step = Pos(l[0]->HfVx()) - Pos((*lines)[i - 1][0]->HfVx());
        EXPECT_NEAR(step.Length(), 1.0, 1e-12);
        EXPECT_NEAR(step * d0, 0.0, 1e-12);
      }
    }
  }
  // Rows and columns cross: the first row starts where the first column starts.
  EXPECT_EQ(rows[0][0]->HfVx(), cols[0][0]->HfVx());
  // Null outputs are allowed; an odd or empty loop is no grid.
  EXPECT_EQ(brAdvOp1::GridRows(loop, nullptr, nullptr), 1);
  EXPECT_EQ(brAdvOp1::GridRows(brArray<brHalf *>(), &rows, &cols), 0);
  EXPECT_EQ(rows.Size(), 0);
  EXPECT_EQ(cols.Size(), 0);
}

TEST_F(ApxSupTest, GridRowsRefusesABorderVertexWithTwoInnerEdges) {
  // Three quads meeting at the bottom vertex (2, 0), which has two inner edges.
  brShell *s = Sheet({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 2, 0}, {1, 2, 0}, {2, 3, 0}, {3, 2, 0},
                      {4, 2, 0}},
                     {0, 1, 4, 3, -1, 1, 6, 5, 4, -1, 1, 2, 7, 6, -1});
  brArray<brSurface *> all;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) all.Insert(f->FcSf(), -1);
  ASSERT_EQ(all.Size(), 3);
  brArray<brHalf *> loop = brAdvOp1::GridLoop(all);
  ASSERT_EQ(loop.Size(), 8);
  EXPECT_EQ(brAdvOp1::GridRows(loop, nullptr, nullptr), 0);
}

// ---- chains of edges -------------------------------------------------------------------------

class ApxWireTest : public ApxSupTest {
protected:
  // A wire through the points; closed joins the last point back to the first. Curves of the
  // edges are composite when f is given (f(s) at the vertices s = 0, 1, 2, ...).
  brShell *Wire(std::vector<brVector> const &pts, bool closed) {
    brPoint p0 = P(pts[0].X(), pts[0].Y(), pts[0].Z());
    brHalf *h = eu->MVFCS(0, &p0);
    brShell *s = h->HfVx()->VxShl();
    for (size_t i = 1; i < pts.size(); i++) {
      brPoint p = P(pts[i].X(), pts[i].Y(), pts[i].Z());
      brVertex *last = VxAt(pts[i - 1]);
      brHalf *from = last->VxHf();
      eu->MEV(from, &p, nullptr);
    }
    if (closed) {
      brHalf *a = HfOut(VxAt(pts.back())), *b = HfOut(VxAt(pts[0]));
      eu->MEF(a, b, nullptr);
    }
    return s;
  }
  // A half-edge leaving v in a loop that holds both ends of the open wire.
  static brHalf *HfOut(brVertex *v) { return v->VxHf(); }
  brEdge *EdgeOf(brVector const &a, brVector const &b) {
    brHalf *h = HfAt(a, b);
    return h ? h->HfEd() : nullptr;
  }
};

TEST_F(ApxWireTest, ChainHalfEdgesOrdersAnOpenChainAndRefusesAY) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  brShell *s = Wire(pts, false);
  brArray<brCurve *> cvs;
  // Listed out of order.
  for (int i : {1, 2, 0}) cvs.Insert(EdgeOf(pts[i], pts[i + 1])->EdCv(), -1);
  brArray<brHalf *> ch = brAdvOp1::ChainHalfEdges(cvs);
  ASSERT_EQ(ch.Size(), 3);
  for (int i = 0; i + 1 < 3; i++) EXPECT_EQ(ch[i]->MateHf()->HfVx(), ch[i + 1]->HfVx());
  std::set<brVertex *> ends = {ch[0]->HfVx(), ch[2]->MateHf()->HfVx()};
  EXPECT_EQ(ends, (std::set<brVertex *>{VxAt(pts[0]), VxAt(pts[3])}));
  (void)s;

  // A Y: three edges from one vertex.
  brPoint c = P(10, 0, 0), a = P(11, 0, 0), b = P(10, 1, 0), d = P(9, -1, 0);
  brHalf *h = eu->MVFCS(0, &c);
  brVertex *cv = h->HfVx();
  for (brPoint *q : {&a, &b, &d}) eu->MEV(cv->VxHf(), q, nullptr);
  brArray<brCurve *> y;
  for (brEdge *e = cv->VxShl()->TopEd(); e; e = e->NextEd()) y.Insert(e->EdCv(), -1);
  ASSERT_EQ(y.Size(), 3);
  EXPECT_EQ(brAdvOp1::ChainHalfEdges(y).Size(), 0);
  // Curves apart from each other, and a curve listed twice.
  brArray<brCurve *> apart;
  apart.Insert(cvs[0], -1);
  apart.Insert(y[0], -1);
  EXPECT_EQ(brAdvOp1::ChainHalfEdges(apart).Size(), 0);
  brArray<brCurve *> twice;
  twice.Insert(cvs[0], -1);
  twice.Insert(cvs[0], -1);
  EXPECT_EQ(brAdvOp1::ChainHalfEdges(twice).Size(), 0);
}

TEST_F(ApxWireTest, ChainHalfEdgesGivesARingInOneDirection) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  Wire(pts, true);
  brArray<brCurve *> cvs;
  for (brEdge *e = m->TopShl()->TopEd(); e; e = e->NextEd()) cvs.Insert(e->EdCv(), -1);
  ASSERT_EQ(cvs.Size(), 4);
  brArray<brHalf *> ch = brAdvOp1::ChainHalfEdges(cvs);
  ASSERT_EQ(ch.Size(), 4);
  std::set<brEdge *> edges;
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(ch[i]->MateHf()->HfVx(), ch[(i + 1) % 4]->HfVx());
    edges.insert(ch[i]->HfEd());
  }
  EXPECT_EQ(edges.size(), 4u);
}

TEST_F(ApxWireTest, SequencesAreSmoothOnlyWithoutCorners) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
  Wire(pts, false);
  brArray<brHalf *> straight, bent;
  straight.Insert(HfAt(pts[0], pts[1]), -1);
  straight.Insert(HfAt(pts[1], pts[2]), -1);
  bent.Insert(HfAt(pts[1], pts[2]), -1);
  bent.Insert(HfAt(pts[2], pts[3]), -1);
  EXPECT_EQ(brAdvOp1::IsSeqWithinTol(straight, 1e-3), 1);
  EXPECT_EQ(brAdvOp1::IsSeqWithinTol(bent, 1e-3), 0);
  brArray<brHalf *> one;
  one.Insert(bent[0], -1);
  EXPECT_EQ(brAdvOp1::IsSeqWithinTol(one, 1e-3), 1);
}

// ---- surface fit to a face boundary ----------------------------------------------------------

TEST_F(ApxSupTest, FitCutsACompositeToThePatchesTheBoundaryCovers) {
  // Four by four flat patches over [0, 4] x [0, 4].
  brSurface S = Rect(brVector(0, 0, 0), brVector(4, 0, 0), brVector(0, 4, 0), 4, 4);
  auto patches = [](brSurface const &s, int *nu, int *nv) {
    brArray<double> u, v;
    if (!s.KnotData(&u, &v, nullptr, nullptr, nullptr, nullptr)) return false;
    *nu = u.Size() - 1;
    *nv = v.Size() - 1;
    return true;
  };
  struct {
    std::vector<brVector> bound;
    int nu, nv;        // patches of the result (0: empty result)
    brVector lo, hi;   // the result's corners (0, 0) and (1, 1)
  } cases[] = {
      // Inside one patch: one patch with knots [0, 1] both ways.
      {{{1.2, 2.2, 0}, {1.8, 2.2, 0}, {1.8, 2.8, 0}, {1.2, 2.8, 0}}, 1, 1, {1, 2, 0}, {2, 3, 0}},
      // Over two patches in u and all four in v.
      {{{1.5, 0, 0}, {2.5, 0, 0}, {2.5, 4, 0}, {1.5, 4, 0}}, 2, 4, {1, 0, 0}, {3, 4, 0}},
      // The whole square: the surface as it is.
      {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 4, 4, {0, 0, 0}, {4, 4, 0}},
      // A figure eight: the boundary crosses itself.
      {{{0.5, 0.5, 0}, {3.5, 3.5, 0}, {3.5, 0.5, 0}, {0.5, 3.5, 0}}, 0, 0, {}, {}},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.nu * 10 + c.nv);
    brBound B = Poly(c.bound);
    brSurface R = brAdvOp1::FitSurfaceToBound(&S, &B, 1e-3, 1, 0);
    if (c.nu == 0) {
      EXPECT_EQ(R.SfData(), nullptr);
      continue;
    }
    int nu = 0, nv = 0;
    ASSERT_TRUE(patches(R, &nu, &nv));
    EXPECT_EQ(nu, c.nu);
    EXPECT_EQ(nv, c.nv);
    brVector p, q;
    R.Eval(0, 0, &p, nullptr, nullptr, nullptr);
    R.Eval(1, 1, &q, nullptr, nullptr, nullptr);
    EXPECT_TRUE(p.IsSame(c.lo, 1e-9));
    EXPECT_TRUE(q.IsSame(c.hi, 1e-9));
    // The cut surface is the same surface: its middle lies on S.
    brVector mid;
    double d = 1;
    R.Eval(0.5, 0.5, &mid, nullptr, nullptr, nullptr);
    ASSERT_EQ(S.Project(mid, nullptr, nullptr, nullptr, &d, 0, 0.0), 1);
    EXPECT_LT(d, 1e-9);
  }
  // Without the fit the surface comes back as it is; a reversed one stays reversed.
  brBound B = Poly(cases[0].bound);
  int nu = 0, nv = 0;
  ASSERT_TRUE(patches(brAdvOp1::FitSurfaceToBound(&S, &B, 1e-3, 0, 0), &nu, &nv));
  EXPECT_EQ(nu * nv, 16);
  brSurface Sr = S.Reversed();
  EXPECT_TRUE(brAdvOp1::FitSurfaceToBound(&Sr, &B, 1e-3, 1, 0).TstNorm());
}

TEST_F(ApxSupTest, FitRebuildsASurfaceOfRevolutionOverTheAnglesTheFaceUses) {
  double const deg = 3.14159265358979323846 / 180.0;
  // A straight profile of four segments at radius 1, z from 0 to 2.
  brCurve prof = Compo([](double s) { return brVector(1, 0, s); }, [](double) { return brVector(0, 0, 1); },
                       0, 2, 4);
  struct {
    const char *what;
    std::vector<double> steps;  // the sweep of the surface, in degrees per piece
    double u0, u1;              // the face's angle range, in degrees
    double span;                // the rebuilt surface's sweep, in degrees
    bool turned;                // the angle runs in the second parameter direction
  } cases[] = {{"full turn", {90, 90, 90, 90}, 10, 80, 90, false},
               {"full turn, turned", {90, 90, 90, 90}, 10, 80, 90, true},
               // Widened to whole steps the range passes the surface's own 100 degrees.
               {"partial sweep", {50, 50}, 2, 95, 105, false},
               // [0, 30] and, measured from the other end, [135, 165]: equal widths keep the first.
               {"equal widths", {85.95, 85.95}, 10, 26, 30, false}};
  for (auto const &c : cases) {
    SCOPED_TRACE(c.what);
    brArray<double> st;
    double total = 0;
    for (double x : c.steps) {
      st.Insert(x * deg, -1);
      total += x;
    }
    brSurface S;
    S.SetCompoVec(prof, brVector(0, 0, 0), brVector(0, 0, 1), st, 0.0);
    // The face: pieces of the rows of S at z = 0.5 and 1.5 between the angles, joined by lines.
    double u0 = c.u0 / total, u1 = c.u1 / total;
    int cnt = 0;
    brBound B(4, 0);
    B[0] = S.IsoCurve(3, 0.25).Split(u0, u1, &cnt, nullptr, nullptr);
    B[2] = S.IsoCurve(3, 0.75).Split(u0, u1, &cnt, nullptr, nullptr).Reversed();
    B[1].SetLine(B[0].EndPnt(), B[2].StrPnt(), 1e-6);
    B[3].SetLine(B[2].EndPnt(), B[0].StrPnt(), 1e-6);
    if (c.turned) S.TurnPrm(1);
    brCurve pc;
    brVector org, start, third, axis;
    double A = 0;
    int code = 0;
    ASSERT_TRUE(S.IsRevolve(&pc, &org, &start, &third, &axis, &A, &code, 0.01));
    ASSERT_EQ(code, c.turned ? 1 : 3);
    brSurface R = brAdvOp1::FitSurfaceToBound(&S, &B, 1e-3, 1, 1);
    ASSERT_NE(R.SfData(), nullptr);
    brArray<double> ru, rv, su, sv;
    R.KnotData(&ru, &rv, nullptr, nullptr, nullptr, nullptr);
    S.KnotData(&su, &sv, nullptr, nullptr, nullptr, nullptr);
    EXPECT_LT((ru.Size() - 1) * (rv.Size() - 1), (su.Size() - 1) * (sv.Size() - 1));
    // The rebuilt surface sweeps from 0 to the expected angle and spans the face's heights.
    double lo = 1e9, hi = -1e9, zlo = 1e9, zhi = -1e9;
    for (int j = 0; j <= 8; j++)
      for (int i = 0; i <= 8; i++) {
        brVector p;
        R.Eval(i / 8.0, j / 8.0, &p, nullptr, nullptr, nullptr);
        double a = std::atan2(p.Y(), p.X()) / deg;
        if (a < -90) a += 360;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
        zlo = std::min(zlo, p.Z());
        zhi = std::max(zhi, p.Z());
      }
    EXPECT_NEAR(lo, 0.0, 1e-6);
    EXPECT_NEAR(hi, c.span, 1e-6);
    EXPECT_NEAR(zlo, 0.5, 1e-9);
    EXPECT_NEAR(zhi, 1.5, 1e-9);
    // The face lies on the rebuilt surface.
    for (int i = 0; i < 4; i++)
      for (double t : {0.0, 0.5}) {
        brVector p;
        B[i].Eval(t, &p, nullptr, nullptr);
        double d = 1;
        ASSERT_EQ(R.Project(p, nullptr, nullptr, nullptr, &d, 0, 0.0), 1);
        EXPECT_LT(d, 1e-3) << i << " " << t;
      }
  }
}

// ---- face strips -----------------------------------------------------------------------------

class ApxStripTest : public ApxSupTest {
protected:
  // n unit quads in a row along y in [0, 1] from x = x0, a many-sided face below; above them a
  // second row of quads (over) or a many-sided face. kink lifts the vertices after x0 + 2, so
  // that the row bends there.
  void Strip(int n, bool over, double x0 = 0.0, double kink = 0.0) {
    std::vector<brVector> pts;
    auto at = [&](int i, double y) { return brVector(x0 + i, y + (i > 2 ? kink * (i - 2) : 0.0), 0); };
    bottom.clear();
    for (int i = 0; i <= n; i++) bottom.push_back(at(i, 0));
    for (int i = 0; i <= n; i++) pts.push_back(at(i, 0));  // i
    for (int i = 0; i <= n; i++) pts.push_back(at(i, 1));  // n + 1 + i
    for (int i = 0; i <= n; i++) pts.push_back(at(i, 2));  // 2n + 2 + i
    int low = static_cast<int>(pts.size());
    pts.push_back(at(0, -1));
    pts.push_back(at(n, -1));
    std::vector<int> idx;
    auto quad = [&](int a, int b, int c, int d) {
      for (int k : {a, b, c, d, -1}) idx.push_back(k);
    };
    for (int i = 0; i < n; i++) quad(i, i + 1, n + 2 + i, n + 1 + i);
    // Below: one face through every vertex of the bottom row.
    idx.push_back(low);
    idx.push_back(low + 1);
    for (int i = n; i >= 0; i--) idx.push_back(i);
    idx.push_back(-1);
    if (over) {
      for (int i = 0; i < n; i++) quad(n + 1 + i, n + 2 + i, 2 * n + 3 + i, 2 * n + 2 + i);
    } else {
      for (int i = 0; i <= n; i++) idx.push_back(n + 1 + i);
      idx.push_back(3 * n + 2);
      idx.push_back(2 * n + 2);
      idx.push_back(-1);
    }
    ASSERT_NE(Sheet(pts, idx), nullptr);
  }
  // The bottom half-edge of quad i of the last strip, and its face.
  brHalf *Base(int i) { return HfAt(bottom[i], bottom[i + 1]); }
  brFace *Quad(int i) { return Base(i)->HfLp()->LpFc(); }
  static std::set<brFace *> Faces(brArray<brSurface *> const &sfs) {
    std::set<brFace *> fs;
    for (int i = 0; i < sfs.Size(); i++) fs.insert(sfs[i]->SfFc());
    return fs;
  }
  std::vector<brVector> bottom;
};

TEST_F(ApxStripTest, StripBetweenManySidedFacesIsFoundInTheFirstPass) {
  Strip(3, false);
  brPtr<brAtData> mk = Mark(1e-3);
  brFace *mid = Quad(1);
  ASSERT_NE(mid, nullptr);
  brArray<brSurface *> r = brAdvOp1::CollectFaceGrid(mid, mk, 0);
  ASSERT_EQ(r.Size(), 3);
  EXPECT_EQ(r[0], mid->FcSf());
  std::set<brFace *> got = Faces(r);
  EXPECT_EQ(got, (std::set<brFace *>{Quad(0), Quad(1), Quad(2)}));
  for (brFace *f : got) EXPECT_NE(f->FindAttr(mk->AtName()), nullptr);
}

TEST_F(ApxStripTest, StripBorderedOnOneSideWaitsForALaterPass) {
  Strip(3, true);
  brPtr<brAtData> mk = Mark(1e-3);
  brFace *mid = Quad(1);
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(brAdvOp1::CollectFaceGrid(mid, mk, 0).Size(), 0);
  EXPECT_NE(mid->FindAttr(mk->AtName()), nullptr);
  mid->DelAttr(mk->AtName(), 0);
  brArray<brSurface *> r = brAdvOp1::CollectFaceGrid(mid, mk, 1);
  ASSERT_EQ(r.Size(), 3);
  std::set<brFace *> got = Faces(r);
  EXPECT_EQ(got, (std::set<brFace *>{Quad(0), Quad(1), Quad(2)}));
}

TEST_F(ApxStripTest, OppositeRowsAreCutToTheFacesTheyShare) {
  // Three quads over a many-sided face; above the first two another many-sided face, above the
  // third a quad, whose corner gives the top line a fourth edge at (2, 1).
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0},
                               {2, 1, 0}, {3, 1, 0}, {2, 2, 0}, {3, 2, 0}, {0, 2, 0}, {0, -1, 0},
                               {3, -1, 0}};
  Sheet(pts, {0, 1, 5, 4, -1, 1, 2, 6, 5, -1, 2, 3, 7, 6, -1, 11, 12, 3, 2, 1, 0, -1,
              4, 5, 6, 8, 10, -1, 6, 7, 9, 8, -1});
  bottom = {pts[0], pts[1], pts[2], pts[3]};
  brPtr<brAtData> mk = Mark(1e-3);
  brArray<brSurface *> r = brAdvOp1::CollectFaceGrid(Quad(1), mk, 0);
  ASSERT_EQ(r.Size(), 2);
  EXPECT_EQ(r[0], Quad(1)->FcSf());
  EXPECT_EQ(r[1], Quad(0)->FcSf());
  EXPECT_EQ(Quad(2)->FindAttr(mk->AtName()), nullptr);
}

TEST_F(ApxStripTest, FaceAmongFourSidedFacesGivesNoStrip) {
  Grid(3, 3);
  brPtr<brAtData> mk = Mark(1e-3);
  brFace *mid = FaceAt(brVector(1.5, 1.5, 0));
  for (int pass : {0, 1}) {
    EXPECT_EQ(brAdvOp1::CollectFaceGrid(mid, mk, pass).Size(), 0);
    EXPECT_NE(mid->FindAttr(mk->AtName()), nullptr);
    mid->DelAttr(mk->AtName(), 0);
  }
  // A face that is not four-sided is marked and refused.
  Sheet({{10, 0, 0}, {11, 0, 0}, {10, 1, 0}}, {0, 1, 2, -1});
  brFace *tri = FaceAt(brVector(31.0 / 3, 1.0 / 3, 0));
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(brAdvOp1::IsQuadFace(tri), 0);
  EXPECT_EQ(brAdvOp1::CollectFaceGrid(tri, mk, 1).Size(), 0);
  EXPECT_NE(tri->FindAttr(mk->AtName()), nullptr);
}

TEST_F(ApxStripTest, RowsGrowToFiveFaces) {
  Strip(7, false);
  brPtr<brAtData> mk = Mark(1e-3);
  brArray<brHalf *> row;
  ASSERT_EQ(brAdvOp1::CollectRow(row, Base(3), mk, -1), 1);
  ASSERT_EQ(row.Size(), 5);
  for (int i = 0; i < 5; i++) EXPECT_EQ(row[i], Base(2 + i));
  // A face that carries the mark is not taken again.
  brArray<brHalf *> again;
  EXPECT_EQ(brAdvOp1::CollectRow(again, Base(3), mk, -1), 0);
  EXPECT_EQ(again.Size(), 0);
}

TEST_F(ApxStripTest, RowsStopAtBreaksOfTheirLines) {
  double const pi = 3.14159265358979;
  auto curved = [&](double s) { return brVector(s, 0.1 * std::sin(pi * (s - 1)), 0); };
  auto dcurved = [&](double s) { return brVector(1, 0.1 * pi * std::cos(pi * (s - 1)), 0); };
  struct {
    const char *what;
    double kink;
    int edit;  // 0 none, 1 a two-segment composite on the side between quads 1 and 2,
               // 2 a curved one-segment composite on the base of quad 1
    int faces;
  } cases[] = {{"straight", 0.0, 0, 3}, {"bend at the base", 0.5, 0, 2},
               {"composite side", 0.0, 1, 1}, {"line meets curve", 0.0, 2, 1}};
  double x0 = 0.0;
  for (auto const &c : cases) {
    SCOPED_TRACE(c.what);
    Strip(3, false, x0, c.kink);
    if (c.edit == 1) {
      brEdge *e = HfAt(bottom[2], bottom[2] + brVector(0, 1, 0))->HfEd();
      brVector a = Pos(e->LfHf()->HfVx()), b = Pos(e->RtHf()->HfVx());
      brCurve k = Compo([&](double s) { return a + (b - a) * s + brVector(0.05 * std::sin(3.14159 * s), 0, 0); },
                        [&](double s) { return (b - a) + brVector(0.05 * 3.14159 * std::cos(3.14159 * s), 0, 0); },
                        0, 1, 2);
      eu->ChgCvData(e, &k);
    } else if (c.edit == 2) {
      brEdge *e = Base(1)->HfEd();
      brCurve k = Compo([&](double s) { return curved(s) + brVector(x0, 0, 0); }, dcurved, 1, 2, 1);
      if (!Pos(e->LfHf()->HfVx()).IsSame(k.StrPnt(), 1e-9)) k = k.Reversed();
      eu->ChgCvData(e, &k);
    }
    brPtr<brAtData> mk = Mark(1e-3);
    brArray<brHalf *> row;
    EXPECT_EQ(brAdvOp1::CollectRow(row, Base(0), mk, -1), 1);
    EXPECT_EQ(row.Size(), c.faces);
    x0 += 10.0;
  }
}

// ---- edge approximation ----------------------------------------------------------------------

class ApxEdgeTest : public ApxWireTest {
protected:
  static constexpr double kPi = 3.14159265358979323846;
  // Gives the edge between a and b a composite curve of segs segments through f on [s0, s1]
  // (f(s0) at a), in the edge's own direction.
  void Bend(brVector const &a, brVector const &b, Fn const &f, Fn const &df, double s0, double s1,
            int segs) {
    brEdge *e = EdgeOf(a, b);
    ASSERT_NE(e, nullptr);
    brCurve c = Compo(f, df, s0, s1, segs);
    if (!Pos(e->LfHf()->HfVx()).IsSame(a, 1e-9)) c = c.Reversed();
    eu->ChgCvData(e, &c);
  }
  // A composite-curve wire through the points.
  brShell *CompoWire(std::vector<brVector> const &pts, bool closed) {
    brShell *s = Wire(pts, closed);
    eu->ChgSetType(s, 2, -1, 0, 0);
    return s;
  }
  static brVector Arc(double a) { return brVector(10 * std::cos(a), 10 * std::sin(a), 0); }
  static brVector dArc(double a) { return brVector(-10 * std::sin(a), 10 * std::cos(a), 0); }
  // Runs op inside an open history step, then checks that undo restores the state before and
  // redo the state after.
  template <class F> void UndoRedo(F op) {
    brHstOp *hop = w->HstOpCell.InUse;
    if (!m->LcHst()) bas->NewLcHst(m);
    std::string before = State(m);
    hop->OpenHst(m, 0, 1);
    op();
    brArray<char> block;
    hop->CloseHst(m, &block);
    std::string after = State(m);
    EXPECT_NE(before, after);
    hop->UndoHst(m);
    EXPECT_EQ(State(m), before);
    hop->RedoHst(m);
    EXPECT_EQ(State(m), after);
  }
};

TEST_F(ApxEdgeTest, SmoothChainBecomesOneEdgeWithinTheTolerance) {
  std::vector<double> ang = {0, kPi / 6, kPi / 3, kPi / 2};
  std::vector<brVector> pts;
  for (double a : ang) pts.push_back(Arc(a));
  brShell *s = CompoWire(pts, false);
  brArray<brCurve *> cvs;
  std::vector<brCurve> before;
  for (int i = 0; i < 3; i++) {
    Bend(pts[i], pts[i + 1], Arc, dArc, ang[i], ang[i + 1], 2);
    brCurve *c = EdgeOf(pts[i], pts[i + 1])->EdCv();
    cvs.Insert(c, -1);
    before.push_back(c->Copy());
  }
  double const tol = 1e-3;
  brCurve *r = nullptr;
  UndoRedo([&] { r = brAdvOp1::ApxEdgeChain(cvs, tol, 0); });
  ASSERT_NE(r, nullptr);
  Counts c = Count();
  EXPECT_EQ(c.edges, 1);
  EXPECT_EQ(c.verts, 2);
  brEdge *e = s->TopEd();
  ASSERT_EQ(e->EdCv(), r);
  ASSERT_EQ(r->CvType(), 3);
  EXPECT_LT(r->KnotData(nullptr, nullptr, nullptr), 6);
  // The ends sit on the chain's end vertices, every sampled point within tol of the old chain
  // and of the circle it was drawn from.
  brVector a = Pos(e->LfHf()->HfVx()), b = Pos(e->RtHf()->HfVx());
  EXPECT_TRUE(r->StrPnt().IsSame(a, 1e-6));
  EXPECT_TRUE(r->EndPnt().IsSame(b, 1e-6));
  std::set<brVertex *> ends = {e->LfHf()->HfVx(), e->RtHf()->HfVx()};
  EXPECT_EQ(ends.size(), 2u);
  double worst = 0.0;
  for (int i = 0; i <= 200; i++) {
    brVector p;
    r->Eval(i / 200.0, &p, nullptr, nullptr);
    double d = 1e9;
    for (brCurve const &o : before) {
      double x = 1e9;
      if (o.Project(p, nullptr, nullptr, &x, 1, 0.0, 0, 0.5)) d = std::min(d, x);
    }
    worst = std::max(worst, d);
    EXPECT_NEAR(p.Length(), 10.0, tol);
  }
  EXPECT_LE(worst, tol);
}

TEST_F(ApxEdgeTest, ChainsThatDoNotQualifyAreLeftAlone) {
  // A closed ring, a vertex of three edges, and a corner.
  std::vector<brVector> ring = {Arc(0), Arc(kPi / 2), Arc(kPi), Arc(3 * kPi / 2)};
  CompoWire(ring, true);
  brArray<brCurve *> rc;
  for (int i = 0; i < 4; i++) {
    Bend(ring[i], ring[(i + 1) % 4], Arc, dArc, i * kPi / 2, (i + 1) * kPi / 2, 2);
    rc.Insert(EdgeOf(ring[i], ring[(i + 1) % 4])->EdCv(), -1);
  }
  std::vector<brVector> t = {{20, 0, 0}, {21, 0, 0}, {22, 0, 0}};
  Wire(t, false);
  brPoint side = P(21, 1, 0);
  eu->MEV(VxAt(t[1])->VxHf(), &side, nullptr);
  brArray<brCurve *> tc;
  tc.Insert(EdgeOf(t[0], t[1])->EdCv(), -1);
  tc.Insert(EdgeOf(t[1], t[2])->EdCv(), -1);
  std::vector<brVector> k = {{30, 0, 0}, {31, 0, 0}, {31, 1, 0}};
  Wire(k, false);
  brArray<brCurve *> kc;
  kc.Insert(EdgeOf(k[0], k[1])->EdCv(), -1);
  kc.Insert(EdgeOf(k[1], k[2])->EdCv(), -1);
  std::string state = State(m);
  for (auto const *cv : {&rc, &tc, &kc}) {
    EXPECT_EQ(brAdvOp1::ApxEdgeChain(*cv, 1e-3, 0), nullptr);
    EXPECT_EQ(State(m), state);
  }
}

TEST_F(ApxEdgeTest, StraightChainBecomesOneStraightEdge) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  brShell *s = CompoWire(pts, false);
  brArray<brCurve *> cvs;
  for (int i = 0; i < 3; i++) cvs.Insert(EdgeOf(pts[i], pts[i + 1])->EdCv(), -1);
  brCurve *r = brAdvOp1::ApxEdgeChain(cvs, 1e-3, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Count().edges, 1);
  EXPECT_TRUE(r->TstAuto() || !r->CvData());
  std::set<brVertex *> ends = {s->TopEd()->LfHf()->HfVx(), s->TopEd()->RtHf()->HfVx()};
  EXPECT_EQ(ends, (std::set<brVertex *>{VxAt(pts[0]), VxAt(pts[3])}));
}

TEST_F(ApxEdgeTest, CollectEdgeChainWalksBothWaysUpToBreaksAndMarkedEdges) {
  // Round a ring of smooth arcs the walk stops where it meets its own start.
  std::vector<brVector> ring = {Arc(0), Arc(kPi / 2), Arc(kPi), Arc(3 * kPi / 2)};
  CompoWire(ring, true);
  for (int i = 0; i < 4; i++) Bend(ring[i], ring[(i + 1) % 4], Arc, dArc, i * kPi / 2, (i + 1) * kPi / 2, 2);
  brPtr<brAtData> mk = Mark(1e-3);
  brEdge *e0 = EdgeOf(ring[1], ring[2]);
  brArray<brCurve *> got = brAdvOp1::CollectEdgeChain(e0, mk);
  EXPECT_EQ(got.Size(), 4);
  std::set<brCurve *> distinct;
  for (int i = 0; i < got.Size(); i++) distinct.insert(got[i]);
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_EQ(got[0], e0->EdCv());
  for (int i = 0; i < 4; i++) EXPECT_NE(EdgeOf(ring[i], ring[(i + 1) % 4])->FindAttr(mk->AtName()), nullptr);

  // A straight run with a corner at its end: the walk takes the run and stops at the corner.
  std::vector<brVector> k = {{30, 0, 0}, {31, 0, 0}, {32, 0, 0}, {32, 1, 0}};
  Wire(k, false);
  brArray<brCurve *> run = brAdvOp1::CollectEdgeChain(EdgeOf(k[1], k[2]), mk);
  ASSERT_EQ(run.Size(), 2);
  std::set<brCurve *> want = {EdgeOf(k[0], k[1])->EdCv(), EdgeOf(k[1], k[2])->EdCv()};
  EXPECT_EQ((std::set<brCurve *>{run[0], run[1]}), want);
  // The edge after the corner alone: marked, no chain.
  brEdge *last = EdgeOf(k[2], k[3]);
  EXPECT_EQ(brAdvOp1::CollectEdgeChain(last, mk).Size(), 0);
  EXPECT_NE(last->FindAttr(mk->AtName()), nullptr);
}

TEST_F(ApxEdgeTest, EdgeCurvesThatAreNotCompositeAreLeftAlone) {
  Grid(1, 1, 4, 4);
  brEdge *line = EdgeOf(brVector(0, 0, 0), brVector(4, 0, 0));
  brEdge *bez = EdgeOf(brVector(4, 0, 0), brVector(4, 4, 0));
  brVector a = Pos(bez->LfHf()->HfVx()), b = Pos(bez->RtHf()->HfVx());
  brVector cp[4] = {a, a + (b - a) / 3.0 + brVector(0.2, 0, 0), a + (b - a) * (2.0 / 3) + brVector(0.2, 0, 0), b};
  brCurve c;
  c.SetBez3(cp, m->MdlTol());
  eu->ChgCvData(bez, &c);
  std::string state = State(m);
  EXPECT_EQ(brAdvOp1::ApxEdgeCurve(line->EdCv(), 1e-3, 0), 0);
  EXPECT_EQ(brAdvOp1::ApxEdgeCurve(bez->EdCv(), 1e-3, 0), 0);
  EXPECT_EQ(State(m), state);
}

TEST_F(ApxEdgeTest, EdgeBetweenTwoAutomaticPlanarFacesLosesItsCurve) {
  Grid(2, 1);
  brVector a(1, 0, 0), b(1, 1, 0);
  Bend(a, b, [&](double s) { return brVector(1 + 0.1 * std::sin(kPi * s), s, 0); },
       [&](double s) { return brVector(0.1 * kPi * std::cos(kPi * s), 1, 0); }, 0, 1, 3);
  brEdge *e = EdgeOf(a, b);
  ASSERT_EQ(e->EdCv()->CvType(), 3);
  EXPECT_EQ(brAdvOp1::ApxEdgeCurve(e->EdCv(), 1e-3, 0), 1);
  EXPECT_TRUE(e->EdCv()->TstAuto() || !e->EdCv()->CvData());
}

TEST_F(ApxEdgeTest, BorderEdgeCurveIsRefittedWithinTheTolerance) {
  Grid(1, 1, 4, 4);
  brVector a(0, 0, 0), b(4, 0, 0);
  Fn f = [&](double s) { return brVector(s, -0.5 * std::sin(kPi * s / 4), 0); };
  Fn df = [&](double s) { return brVector(1, -0.5 * kPi / 4 * std::cos(kPi * s / 4), 0); };
  Bend(a, b, f, df, 0, 4, 8);
  brEdge *e = EdgeOf(a, b);
  brCurve old = e->EdCv()->Copy();
  double const tol = 1e-3;
  UndoRedo([&] { EXPECT_EQ(brAdvOp1::ApxEdgeCurve(e->EdCv(), tol, 0), 1); });
  brCurve *q = e->EdCv();
  ASSERT_NE(q->CvData(), nullptr);
  EXPECT_LT(q->CvType() == 3 ? q->KnotData(nullptr, nullptr, nullptr) : 1, 8);
  EXPECT_TRUE(q->StrPnt().IsSame(Pos(e->LfHf()->HfVx()), 1e-6));
  EXPECT_TRUE(q->EndPnt().IsSame(Pos(e->RtHf()->HfVx()), 1e-6));
  EXPECT_LE(Deviation(*q, old, 200), tol);
  EXPECT_LE(Deviation(old, *q, 200), tol);
  for (int i = 0; i <= 20; i++) {
    brVector p;
    q->Eval(i / 20.0, &p, nullptr, nullptr);
    EXPECT_NEAR(p.Z(), 0.0, 1e-9);
  }
}

TEST_F(ApxEdgeTest, OneSegmentCompositeBecomesACubicRunningTheSameWay) {
  for (bool rev : {false, true}) {
    SCOPED_TRACE(rev);
    double x0 = rev ? 10.0 : 0.0;
    std::vector<brVector> pts = {{x0, 0, 0}, {x0 + 4, 0, 0}, {x0 + 4, 4, 0}, {x0, 4, 0}};
    Sheet(pts, {0, 1, 2, 3, -1});
    brVector a = pts[0], b = pts[1];
    Fn f = [&](double s) { return brVector(x0 + s, -0.5 * std::sin(kPi * s / 4), 0); };
    Fn df = [&](double s) { return brVector(1, -0.5 * kPi / 4 * std::cos(kPi * s / 4), 0); };
    brEdge *e = EdgeOf(a, b);
    // The reversed case holds the datum the other way round with the direction flag set.
    brCurve c = Compo(f, df, 0, 4, 1);
    bool lfAtA = Pos(e->LfHf()->HfVx()).IsSame(a, 1e-9);
    if (rev == lfAtA) c = Compo([&](double s) { return f(4 - s); }, [&](double s) { return -df(4 - s); }, 0, 4, 1).Reversed();
    if (!lfAtA) c = c.Reversed();
    eu->ChgCvData(e, &c);
    ASSERT_EQ(e->EdCv()->TstDir() != 0, rev);
    brCurve old = e->EdCv()->Copy();
    EXPECT_EQ(brAdvOp1::ApxEdgeCurve(e->EdCv(), 1e-3, 0), 1);
    brCurve *q = e->EdCv();
    ASSERT_EQ(q->CvType(), 2);
    EXPECT_TRUE(q->StrPnt().IsSame(old.StrPnt(), 1e-9));
    EXPECT_TRUE(q->EndPnt().IsSame(old.EndPnt(), 1e-9));
    EXPECT_LT(Deviation(*q, old), 1e-9);
  }
}

}  // namespace
