// The clean-up routines and the cutting of faces out of their shells, on small sewn meshes.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "op_fixture.h"

namespace {

// Counts the curve exchanges of edges through their hooks.
class CurveHooks : public brAtInt {
public:
  static inline int pre = 0, post = 0;
  explicit CurveHooks(char const *n) : brAtInt(n) {}
  brAtClass AtClass() const override { return -1; }
  brAtData *Instance() const override { return new CurveHooks(AtName()); }
  void PreChgCvData2(brEdge *) override { pre++; }
  void PostChgCvData2(brEdge *) override { post++; }
};

class CleanTest : public OpTest {
protected:
  static brVector Pos(brVertex const *v) { return v->VxPt()->PosPrm(); }
  // One sewn shell from the faces (counter-clockwise corners over the points).
  brShell *Build(std::vector<brVector> const &pts, std::vector<int> const &idx) {
    brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, idx), 1e-6, 0, nullptr, nullptr);
    EXPECT_EQ(r.Size(), 1);
    return r.Size() == 1 ? r[0]->SsShl() : nullptr;
  }
  // Triangles of one polygon set that touch at the origin only, through the Euler operators,
  // each turned a share of the full circle from the one before: the open face runs round all of
  // them and passes the origin once between each two.
  void Blades(int n) {
    brPoint o0 = P(0, 0, 0);
    brHalf *h = eu->MVFSS(0, &o0, nullptr);
    brVertex *o = h->HfVx();
    brHalf *out = h;
    for (int k = 0; k < n; k++) {
      double t = 2 * M_PI * k / n, c = std::cos(t), s = std::sin(t);
      brPoint pa = P(c, s, 0), pb = P(c - s, s + c, 0);
      eu->MEV(out, &pa, nullptr);
      brVertex *a = out->PrevHf()->HfVx();
      brHalf *in = Hf(a, o);
      eu->MEV(in, &pb, nullptr);
      brVertex *b = in->PrevHf()->HfVx();
      eu->MEF(Hf(b, a), Hf(o, a), nullptr);
      // The next blade hangs in the open face: the loop at the origin of the most half-edges.
      out = Hf(o, a);
      for (brHalf *g = out->MateHf()->NextHf(); g != Hf(o, a); g = g->MateHf()->NextHf())
        if (Halves(g->HfLp()) > Halves(out->HfLp())) out = g;
    }
    brShell *s = o->VxShl();
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (Halves(f->OutLp()) == 3) eu->MkFcSf(f, nullptr);
  }
  static int Halves(brLoop *l) {
    int k = 0;
    brHalf *h0 = l->LpHf(), *g = h0;
    do {
      k++;
      g = g->NextHf();
    } while (g != h0);
    return k;
  }
  void Bowtie() { Blades(2); }
  // After a cut: one set per shell, the counts of the model, and every shell sound.
  void ExpectCut(brArray<brSfSet *> const &r, int shells, int verts, int faced, int boundary) {
    Counts n = Count();
    EXPECT_EQ(r.Size(), shells);
    EXPECT_EQ(n.shells, shells);
    EXPECT_EQ(n.verts, verts);
    EXPECT_EQ(n.faced, faced);
    EXPECT_EQ(n.boundary, boundary);
    for (brShell *t = m->TopShl(); t; t = t->NextShl()) EXPECT_EQ(t->Check(), 0);
    EXPECT_EQ(Invariants(), "");
  }
};

TEST_F(CleanTest, MergeFacesJoinsCoplanarFacesOnly) {
  struct Case {
    char const *name;
    double lift;  // height of the third corner: 0 keeps the two triangles in one plane
    brVector fourth;
    int material;  // of the second triangle; the first has material 1
    int faced;
  };
  brVector const square(0, 1, 0), folded(0.8, 0.1, 0);  // the second triangle folded back onto the first
  // The material index is known to the world, as the property object makes it known in a loaded
  // kernel: only then does killing a face journal the removal of its material.
  ASSERT_EQ(w->RegAttr(brPtr<brAtData>(new brAtInt("_@MtlIdx"))), 1);
  // Bent, the two planes still pass the same-surface test (their samples that fall on the other
  // plane's square lie on the diagonal they share), but the four corners of the merged face are
  // not in one plane: a face of a polygon set then has no surface, and the merge is undone. The
  // same holds for a bend of 5e-6, which also leaves the corners off the plane.
  for (Case c : {Case{"coplanar", 0.0, square, 1, 1}, Case{"bent", 0.3, square, 1, 2},
                 Case{"coplanar, another material", 0.0, square, 2, 2},
                 Case{"coplanar, folded back", 0.0, folded, 1, 2}, Case{"bent too little for the planes", 5e-6, square, 1, 2}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brShell *s = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, c.lift}, c.fourth}, {0, 1, 2, -1, 0, 2, 3, -1});
    ASSERT_NE(s, nullptr);
    int k = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (!f->FcSf()) continue;
      brAtInt *a = new brAtInt("_@MtlIdx");
      brPtr<brAtData> keep(a);
      int v = k++ ? c.material : 1;
      a->SetData(&v, 1);
      f->SetAttr(keep, 1);
    }
    std::string before = State(m);
    brArray<brShell *> r = ss->MergeFaces(s);
    ASSERT_EQ(r.Size(), 1);
    Counts n = Count();
    EXPECT_EQ(n.faced, c.faced);
    // Faces left apart are as they were element by element, where a merge was tried and undone
    // (the bent cases) too: the face it killed is back with its material and its surface's.
    if (c.faced == 2) EXPECT_EQ(State(m), before);
    if (c.lift > 0) {
      std::vector<brSurface *> sf;
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (f->FcSf()) sf.push_back(f->FcSf());
      ASSERT_EQ(sf.size(), 2u);
      EXPECT_TRUE(sf[0]->IsSame(*sf[1], 1, 0.0));
    }
    EXPECT_EQ(n.edges, c.faced == 1 ? 4 : 5);
    EXPECT_EQ(n.boundary, 4);
    EXPECT_EQ(r[0]->Check(), 0);
  }
}

// A ring hangs in the first of the two triangles of a unit square, round a small faced triangle.
// Inside the triangle it is a hole: the square merges and keeps the hole, but the triangle in
// the hole stays apart, as the face merged through one of the hole's edges would run round the
// hole and back, which the plane's tessellation refuses. Outside the triangle the ring cannot be
// joined to the outer loop, so every merge with that face is undone and the faces stay as built.
TEST_F(CleanTest, MergeFacesUndoesAMergeTheTessellationRefuses) {
  struct Case {
    char const *name;
    brVector corner;  // of the ring's triangle, which is 0.2 wide
    int faces, faced, edges;
  };
  for (Case c : {Case{"hole inside the face", {0.6, 0.1, 0}, 3, 2, 7},
                 Case{"ring outside the face", {3, 0, 0}, 4, 3, 8}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brShell *s = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, -1, 0, 2, 3, -1});
    ASSERT_NE(s, nullptr);
    // The half of the first triangle leaving (1, 0).
    brFace *holed = nullptr;
    brHalf *g = nullptr;
    for (brFace *f = s->TopFc(); f && !g; f = f->NextFc()) {
      if (!f->FcSf()) continue;
      brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
      do {
        if ((Pos(h->HfVx()) - brVector(1, 0, 0)).IsZero(1e-9)) {
          holed = f;
          g = h;
        }
        h = h->NextHf();
      } while (h != h0);
    }
    ASSERT_NE(g, nullptr);
    // A strut from (1, 0) to the corner, two more sides hung from it, the triangle closed, and
    // the strut killed: the face keeps the ring, clockwise round the new triangle.
    brVector const &o = c.corner;
    brPoint p = P(o.X(), o.Y(), 0), q = P(o.X(), o.Y() + 0.2, 0), r = P(o.X() + 0.2, o.Y(), 0);
    eu->MEV(g, &p, nullptr);
    brHalf *pa = g->PrevHf(), *ap = pa->PrevHf();
    eu->MEV(pa, &q, nullptr);
    brHalf *qp = pa->PrevHf();
    eu->MEV(qp, &r, nullptr);
    eu->MEF(qp->PrevHf(), pa, nullptr);
    eu->KEMR(ap, pa, nullptr);
    ASSERT_NE(holed->TopLp()->NextLp(), nullptr);
    ASSERT_EQ(Count().faced, 3);
    // Alone, the face tessellates only with its ring a hole.
    EXPECT_EQ(holed->FcSf()->PlgnCache(1, 0, 0, 0, 0, 0.0).TstErr() != 0, c.faced == 3);
    int holedId = holed->ElID();
    brArray<brShell *> res = ss->MergeFaces(s);
    ASSERT_EQ(res.Size(), 1);
    Counts n = Count();
    EXPECT_EQ(n.faces, c.faces);
    EXPECT_EQ(n.faced, c.faced);
    EXPECT_EQ(n.edges, c.edges);
    EXPECT_EQ(n.boundary, 4);
    // The face with the ring is still there, and its ring with it.
    ASSERT_EQ(m->FindFc(holedId), holed);
    EXPECT_NE(holed->TopLp()->NextLp(), nullptr);
    EXPECT_EQ(res[0]->Check(), 0);
    EXPECT_EQ(Invariants(), "");
  }
}

// Open faces side by side become one face; an edge with a faced face on one side only stays.
// The four triangles of a low pyramid meet at its top, two neighbours open: the opening then
// reaches the top, and the two faced triangles, not in one plane, stay apart.
TEST_F(CleanTest, MergeFacesJoinsOpenFacesIntoOne) {
  brShell *s = Build({{0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                     {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 4, -1, 0, 4, 1, -1});
  ASSERT_NE(s, nullptr);
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brVector cen;
    f->OutLp()->CenPnt(cen);
    if (f->FcSf() && cen.X() < 0) eu->SetFcSfData(f);
  }
  Counts before = Count();
  ASSERT_EQ(before.faces, 5);
  ASSERT_EQ(before.faced, 2);
  brArray<brShell *> r = ss->MergeFaces(s);
  ASSERT_EQ(r.Size(), 1);
  EXPECT_EQ(r[0], s);
  Counts n = Count();
  EXPECT_EQ(n.faces, 3);
  EXPECT_EQ(n.faced, 2);
  // Two of the three edges between open faces went; the third then has the one open face on
  // both sides and hangs into it.
  EXPECT_EQ(n.edges, 6);
  EXPECT_EQ(n.verts, 5);
  EXPECT_EQ(n.boundary, 4);
  EXPECT_EQ(s->Check(), 0);
  EXPECT_EQ(Invariants(), "");
}

TEST_F(CleanTest, JoinEdgesRemovesOnlyVerticesBetweenCollinearEdges) {
  // A closed cube whose edge from corner 0 to corner 1 is split at a ninth corner, shared by the
  // bottom and the front face: a vertex of two edges inside the shell. A polygon set keeps it
  // unless its two edges are one line; a control mesh also lets it go when it lies within the
  // tolerance of the line between the far ends; both its edges then take an empty curve
  // through the curve exchange before they become one (exchanges: the hooks' count, straight
  // curves included). Faces of two materials keep it in any case.
  struct Case {
    char const *name;
    double dent;  // how far the ninth corner leaves the edge's line
    int type;
    double tol;
    bool materials;
    int verts, exchanges;
  };
  w->RegAttr(brPtr<brAtData>(new CurveHooks("S@CvHooks")));
  for (Case c : {Case{"collinear", 0.0, 0, 1e-6, false, 8, 0}, Case{"bent", 0.2, 0, 1e-6, false, 9, 0},
                 Case{"bent within the tolerance, polygon set", 0.05, 0, 0.1, false, 9, 0},
                 Case{"bent within the tolerance, control mesh", 0.05, 1, 0.1, false, 8, 2},
                 Case{"bent beyond the tolerance, control mesh", 0.2, 1, 0.1, false, 9, 0},
                 Case{"collinear, two materials", 0.0, 0, 1e-6, true, 9, 0}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brArray<brSfSet *> made = ss->GenSfSetIdx(
        Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0.5, -c.dent, 0}},
             {0, 3, 2, 1, 8, -1, 4, 5, 6, 7, -1, 0, 8, 1, 5, 4, -1, 1, 2, 6, 5, -1, 2, 3, 7, 6, -1, 3, 0, 4, 7, -1}),
        1e-6, c.type, nullptr, nullptr);
    ASSERT_EQ(made.Size(), 1);
    brShell *s = made[0]->SsShl();
    ASSERT_EQ(Count().verts, 9);
    if (c.materials) {
      // The front face (the one through y = 0 above the floor) gets material 2, the rest 1.
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        brVector cen;
        f->OutLp()->CenPnt(cen);
        brAtInt *a = new brAtInt("_@MtlIdx");
        brPtr<brAtData> keep(a);
        int v = cen.Y() < 0.1 && cen.Z() > 0.1 ? 2 : 1;
        a->SetData(&v, 1);
        f->SetAttr(keep, 1);
      }
    }
    // The operators call the hooks only while some part of the shell holds an attribute.
    s->SetAttr(brPtr<brAtData>(new brAtInt("S!Gate")), 1);
    CurveHooks::pre = CurveHooks::post = 0;
    brArray<brShell *> r = ss->JoinEdges(s, c.tol);
    ASSERT_EQ(r.Size(), 1);
    EXPECT_EQ(CurveHooks::pre, c.exchanges);
    EXPECT_EQ(CurveHooks::post, c.exchanges);
    Counts n = Count();
    EXPECT_EQ(n.verts, c.verts);
    EXPECT_EQ(n.edges, c.verts + 4);
    EXPECT_EQ(n.boundary, 0);
    EXPECT_EQ(r[0]->Check(), 0);
  }
}

// Edges between two open faces go, faced faces keep theirs, and the answer says whether the
// shell went with them. A vertex without edges that is a whole shell goes with its shell.
TEST_F(CleanTest, BareEdgesAndLoneVerticesGo) {
  struct Case {
    char const *name;
    int open;  // triangles of the square made open
    int edges, gone;
  };
  for (Case c : {Case{"all faced", 0, 5, 0}, Case{"one open", 1, 3, 0}, Case{"all open", 2, 0, 1}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brShell *s = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, -1, 0, 2, 3, -1});
    ASSERT_NE(s, nullptr);
    int k = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf() && k++ < c.open) eu->SetFcSfData(f);
    std::string before = State(m);
    EXPECT_EQ(ss->KillBareEdges(s), c.gone);
    Counts n = Count();
    EXPECT_EQ(n.shells, 1 - c.gone);
    EXPECT_EQ(n.edges, c.edges);
    EXPECT_EQ(n.faced, 2 - c.open);
    if (!c.open) EXPECT_EQ(State(m), before);
    if (!c.gone) EXPECT_EQ(s->Check(), 0);
    EXPECT_EQ(Invariants(), "");
  }
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  brPoint p = P(0.5, 0.5, 0);
  brHalf *h = eu->MVFSS(0, &p, nullptr);
  eu->MkFcSf(h->HfLp()->LpFc(), nullptr);
  Done();
  ASSERT_EQ(Count().faced, 1);
  EXPECT_EQ(ss->JoinEdges(h->HfVx()->VxShl(), 1e-6).Size(), 0);
  EXPECT_EQ(Count().shells, 0);
  // A lone vertex inside a face first becomes a shell of its own, which then goes; the face
  // keeps its surface.
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  brShell *s = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, -1});
  ASSERT_NE(s, nullptr);
  brFace *sq = s->TopFc()->FcSf() ? s->TopFc() : s->TopFc()->NextFc();
  brHalf *g = sq->OutLp()->LpHf();
  eu->MEV(g, &p, nullptr);
  brHalf *in = g->PrevHf(), *out = in->PrevHf();
  ASSERT_EQ(in->MateHf(), out);
  eu->KEMR(out, in, nullptr);
  Done();
  ASSERT_NE(sq->TopLp()->NextLp(), nullptr);
  Counts before = Count();
  ASSERT_EQ(before.verts, 5);
  brArray<brShell *> r = ss->JoinEdges(s, 1e-6);
  ASSERT_EQ(r.Size(), 1);
  EXPECT_EQ(r[0], s);
  Counts n = Count();
  EXPECT_EQ(n.shells, 1);
  EXPECT_EQ(n.verts, 4);
  EXPECT_EQ(n.faces, 2);
  EXPECT_EQ(n.faced, 1);
  EXPECT_EQ(sq->TopLp()->NextLp(), nullptr);
  EXPECT_EQ(s->Check(), 0);
  EXPECT_EQ(Invariants(), "");
}

TEST_F(CleanTest, JoinEdgesGivesBezierHalvesOfACompositeSequenceAsComposites) {
  // The two halves of one cubic on the two edges of a composite sequence, as Bezier curves. Before
  // joining, each becomes a composite of one cubic span of the same shape; the vertex between
  // them then goes when the kernel can join curves with data (this level refuses that, which
  // leaves the two edges with their composites).
  brVector const q[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  auto cubic = [](brVector const *c, double u) {
    double v = 1 - u;
    return c[0] * (v * v * v) + c[1] * (3 * u * v * v) + c[2] * (3 * u * u * v) + c[3] * (u * u * u);
  };
  brVector m01 = (q[0] + q[1]) * 0.5, m12 = (q[1] + q[2]) * 0.5, m23 = (q[2] + q[3]) * 0.5;
  brVector l2 = (m01 + m12) * 0.5, r1 = (m12 + m23) * 0.5, mid = (l2 + r1) * 0.5;
  brVector halves[2][4] = {{q[0], m01, l2, mid}, {mid, r1, m23, q[3]}};
  std::vector<brVector> pts = {q[0], mid, q[3]};
  brArray<brCvSeq *> seqs = cs->GenCvSeqIdx(Lines(pts, {0, 1, 2, -1}), 0.0, 2, nullptr, nullptr);
  ASSERT_EQ(seqs.Size(), 1);
  brShell *s = seqs[0]->CsShl();
  auto pos = [](brVertex const *v) { return v->VxPt()->PosPrm(); };
  // The control points of the cubic an edge runs along (in the edge's direction), if any.
  auto along = [&](brEdge *e, brVector *c) {
    brVector a = pos(e->LfHf()->HfVx()), b = pos(e->RtHf()->HfVx());
    brVector const *all[3] = {halves[0], halves[1], q};
    for (brVector const *h : all) {
      bool fwd = a.IsSame(h[0], 1e-12) && b.IsSame(h[3], 1e-12);
      if (!fwd && !(a.IsSame(h[3], 1e-12) && b.IsSame(h[0], 1e-12))) continue;
      std::copy(h, h + 4, c);
      if (!fwd) std::reverse(c, c + 4);
      return true;
    }
    return false;
  };
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brVector c[4];
    ASSERT_TRUE(along(e, c));
    brCurve bez;
    bez.SetBez3(c, m->MdlTol());
    eu->ChgCvData(e, &bez);
  }
  Done();
  try {
    ss->JoinEdges(s, 1e-6);
  } catch (brErrNoModule const &) {
  }
  int edges = 0;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd(), edges++) {
    SCOPED_TRACE(edges);
    brVector c[4];
    ASSERT_TRUE(along(e, c));
    brCurve *cv = e->EdCv();
    ASSERT_NE(cv, nullptr);
    ASSERT_NE(cv->CvData(), nullptr);
    EXPECT_FALSE(cv->TstAuto());
    EXPECT_EQ(cv->CvType(), 3);
    // Same shape: the composite runs along its cubic at the same parameters.
    for (int i = 0; i <= 20; i++) {
      brVector p;
      cv->Eval(i / 20.0, &p, nullptr, nullptr);
      EXPECT_LT((p - cubic(c, i / 20.0)).Length(), 1e-9) << i;
    }
  }
  EXPECT_GE(edges, 1);
  EXPECT_EQ(s->Check(), 0);
}

// Two cubic edges of a composite sequence that meet at a slight kink. Within the curves'
// tolerance of one straight tangent line, both tangents at the vertex are turned onto it, and
// the two then join into one curve through the vertex; beyond it, the tangents stay as they are
// and so do the edges. With a tolerance that takes the vertex in, the vertex goes anyway and the
// remaining edge gets the cubic from the far ends along the outer tangents, its inner points a
// third of the two edges' lengths in.
TEST_F(CleanTest, JoinEdgesAlignsTangentsAndReplacesCurvedEdgesByOneCubic) {
  brVector const q[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  brVector m01 = (q[0] + q[1]) * 0.5, m12 = (q[1] + q[2]) * 0.5, m23 = (q[2] + q[3]) * 0.5;
  brVector l2 = (m01 + m12) * 0.5, r1 = (m12 + m23) * 0.5, mid = (l2 + r1) * 0.5;
  enum Result { Joined, Kept, OuterCubic };
  struct Case {
    char const *name;
    double kink;  // how far the first half's last inner point leaves the tangent line
    double tol;
    Result result;
  };
  for (Case c : {Case{"kink within the tolerance", 1e-8, 1e-6, Joined}, Case{"kink beyond it", 1e-2, 1e-6, Kept},
                 Case{"kink beyond it, vertex near the outer cubic", 1e-2, 0.2, OuterCubic}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brVector halves[2][4] = {{q[0], m01, l2 + brVector(0, 0, c.kink), mid}, {mid, r1, m23, q[3]}};
    brArray<brCvSeq *> seqs = cs->GenCvSeqIdx(Lines({q[0], mid, q[3]}, {0, 1, 2, -1}), 0.0, 2, nullptr, nullptr);
    ASSERT_EQ(seqs.Size(), 1);
    brShell *s = seqs[0]->CsShl();
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      brVector a = Pos(e->LfHf()->HfVx()), b = Pos(e->RtHf()->HfVx());
      brVector cp[4];
      int k = a.IsSame(q[0], 1e-12) || b.IsSame(q[0], 1e-12) ? 0 : 1;
      std::copy(halves[k], halves[k] + 4, cp);
      if (!a.IsSame(cp[0], 1e-12)) std::reverse(cp, cp + 4);
      brCurve bez;
      bez.SetBez3(cp, m->MdlTol());
      eu->ChgCvData(e, &bez);
    }
    Done();
    ss->JoinEdges(s, c.tol);
    ASSERT_EQ(Count().edges, c.result == Kept ? 2 : 1);
    EXPECT_EQ(s->Check(), 0);
    if (c.result == Kept) {
      // The tangents at the vertex, each pointing into it, are not opposite.
      std::vector<brVector> at;
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
        brCurve *cv = e->EdCv();
        brVector t = cv->EndPnt().IsSame(mid, 1e-9) ? cv->EndVec() : cv->StrVec() * -1.0;
        at.push_back(t / t.Length());
      }
      EXPECT_GT((at[0] + at[1]).Length(), 1e-3);
      continue;
    }
    brCurve *cv = s->TopEd()->EdCv();
    ASSERT_TRUE(cv && cv->CvData() && !cv->TstAuto());
    bool fwd = cv->StrPnt().IsSame(q[0], 1e-9);
    EXPECT_TRUE(cv->EndPnt().IsSame(fwd ? q[3] : q[0], 1e-9));
    brVector foot;
    double prm = 0, dist = 1;
    cv->Project(mid, &foot, &prm, &dist, 1, -1.0, 0, 0.5);
    if (c.result == Joined) {
      EXPECT_LT(dist, 1e-6);
      continue;
    }
    EXPECT_GT(dist, 1e-3);
    // The outer cubic: from q0 along q0-q1 and into q3 along q2-q3, a third of the length in.
    double len = 0;
    brVector prev = q[0];
    auto bez = [](brVector const *p, double u) {
      double v = 1 - u;
      return p[0] * (v * v * v) + p[1] * (3 * u * v * v) + p[2] * (3 * u * u * v) + p[3] * (u * u * u);
    };
    for (int i = 1; i <= 2000; i++) {
      brVector p = bez(q, i / 2000.0);
      len += (p - prev).Length();
      prev = p;
    }
    brVector s1 = (q[1] - q[0]) / (q[1] - q[0]).Length(), e2 = (q[3] - q[2]) / (q[3] - q[2]).Length();
    brVector want[4] = {q[0], q[0] + s1 * (len / 3), q[3] - e2 * (len / 3), q[3]};
    for (double u : {0.25, 0.5, 0.75}) {
      brVector p;
      cv->Eval(u, &p, nullptr, nullptr);
      EXPECT_LT((p - bez(want, fwd ? u : 1 - u)).Length(), 1e-3) << u;
    }
  }
}

// Edges that are a point within the tolerance go. Between two vertices, both end at their
// midpoint (the faces here have automatic planes, so neither end is held); an edge whose two
// half-edges follow each other goes with its loose end; a loop edge goes with the face it closes.
// With the openings-only flag an edge goes only where an opening touches one of its ends.
TEST_F(CleanTest, KillShortEdgesCollapsesEdgesWithinTheTolerance) {
  enum Kind { Cube, CubeOpenAtTheCorner, CubeHeldAtTheCorner, Spike, LoopEdge };
  struct Case {
    char const *name;
    Kind kind;
    double tol;
    int openingsOnly;
    bool gone;
  };
  for (Case c : {Case{"closed cube", Cube, 1e-3, 0, true}, Case{"closed cube, openings only", Cube, 1e-3, 1, false},
                 Case{"closed cube, edge longer than the tolerance", Cube, 1e-5, 0, false},
                 Case{"cube open at the corner, openings only", CubeOpenAtTheCorner, 1e-3, 1, true},
                 Case{"cube held at the corner", CubeHeldAtTheCorner, 1e-3, 0, true},
                 Case{"spike", Spike, 1e-3, 0, true}, Case{"loop edge", LoopEdge, 1e-3, 0, true}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brShell *s = nullptr;
    if (c.kind != Spike && c.kind != LoopEdge) {
      // The cube whose edge from corner 0 to corner 1 has a ninth corner 1e-4 from corner 0;
      // the open one lacks the side at x = 0, so the opening reaches corner 0. The held one is
      // a Gregory set whose floor carries a surface of its own, a flat bicubic patch from
      // corner 0 over the unit square: corner 0 lies on its corner and stays where it is.
      std::vector<int> idx = {0, 3, 2, 1, 8, -1, 4, 5, 6, 7, -1, 0, 8, 1, 5, 4, -1,
                              1, 2, 6, 5, -1, 2, 3, 7, 6, -1};
      if (c.kind != CubeOpenAtTheCorner) idx.insert(idx.end(), {3, 0, 4, 7, -1});
      brArray<brSfSet *> made =
          ss->GenSfSetIdx(Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                                {0, 1, 1}, {1e-4, 0, 0}}, idx),
                          1e-6, c.kind == CubeHeldAtTheCorner ? 1 : 0, nullptr, nullptr);
      ASSERT_EQ(made.Size(), 1);
      s = made[0]->SsShl();
      if (c.kind == CubeHeldAtTheCorner) {
        eu->ChgSetType(s, -1, 2, 0, 0);
        double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        brVector net[16];
        for (int i = 0; i < 4; i++)
          for (int j = 0; j < 4; j++) net[4 * i + j] = brVector(j / 3.0, i / 3.0, 0);
        brSurface floor;
        floor.SetCompoIdx(4, 4, knots, knots, net, m->MdlTol());
        brFace *bottom = nullptr;
        for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
          brVector cen;
          if (f->FcSf() && f->OutLp()->CenPnt(cen).Z() < 0.1) bottom = f;
        }
        ASSERT_NE(bottom, nullptr);
        eu->ChgSfData(bottom, &floor);
        Done();
      }
    } else {
      s = Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, -1});
      ASSERT_NE(s, nullptr);
      brFace *sq = s->TopFc()->FcSf() ? s->TopFc() : s->TopFc()->NextFc();
      brHalf *h = sq->OutLp()->LpHf();
      if (c.kind == Spike) {
        // A loose end 1.4e-4 into the square along its diagonal.
        brVector at = Pos(h->HfVx()) + (Pos(h->NextHf()->NextHf()->HfVx()) - Pos(h->HfVx())) * 1e-4;
        brPoint p = P(at.X(), at.Y(), at.Z());
        eu->MEV(h, &p, nullptr);
      } else {
        eu->MEF(h, h, nullptr);
      }
      Done();
    }
    ASSERT_NE(s, nullptr);
    int sid = s->ElID();
    Counts before = Count();
    std::string state = State(m);
    brArray<brShell *> r = ss->KillShortEdges(s, c.tol, c.openingsOnly);
    ASSERT_EQ(r.Size(), 1);
    EXPECT_EQ(r[0], m->FindShl(sid));
    Counts n = Count();
    if (!c.gone) {
      EXPECT_EQ(State(m), state);
      continue;
    }
    EXPECT_EQ(n.edges, before.edges - 1);
    EXPECT_EQ(n.verts, before.verts - (c.kind == LoopEdge ? 0 : 1));
    EXPECT_EQ(n.faces, before.faces - (c.kind == LoopEdge ? 1 : 0));
    EXPECT_EQ(n.faced, before.faced - (c.kind == LoopEdge ? 1 : 0));
    EXPECT_EQ(n.boundary, before.boundary);
    if (c.kind != Spike && c.kind != LoopEdge) {
      // Where the two ends went: to their midpoint, or to the held corner.
      brVector to = c.kind == CubeHeldAtTheCorner ? brVector(0, 0, 0) : brVector(5e-5, 0, 0);
      int there = 0, elsewhere = 0;
      for (brVertex *u = r[0]->TopVx(); u; u = u->NextVx()) {
        if (Pos(u).IsSame(to, 1e-12)) there++;
        for (brVector other : {brVector(0, 0, 0), brVector(5e-5, 0, 0), brVector(1e-4, 0, 0)})
          if (!other.IsSame(to, 1e-12) && Pos(u).IsSame(other, 1e-12)) elsewhere++;
      }
      EXPECT_EQ(there, 1);
      EXPECT_EQ(elsewhere, 0);
    }
    EXPECT_EQ(r[0]->Check(), 0);
    EXPECT_EQ(Invariants(), "");
  }
}

// Every edge found short at the start goes, each through the curve exchange first (its hooks
// called and journalled even where the curve is already automatic): a chain of three edges
// 0.6e-3 long on the side of a square, tol 1e-3, whose ends move to midpoints one collapse after
// another, so that the last edge has grown beyond tol when its turn comes.
TEST_F(CleanTest, KillShortEdgesTakesEveryEdgeFoundShort) {
  int &pre = CurveHooks::pre, &post = CurveHooks::post;
  w->RegAttr(brPtr<brAtData>(new CurveHooks("S@CvHooks")));
  brShell *s = Build({{0, 0, 0}, {0.6e-3, 0, 0}, {1.2e-3, 0, 0}, {1.8e-3, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                     {0, 1, 2, 3, 4, 5, 6, -1});
  ASSERT_NE(s, nullptr);
  // The operators call the hooks only while some part of the shell holds an attribute.
  s->SetAttr(brPtr<brAtData>(new brAtInt("S!Gate")), 1);
  Counts before = Count();
  pre = post = 0;
  brArray<brShell *> r = ss->KillShortEdges(s, 1e-3, 0);
  ASSERT_EQ(r.Size(), 1);
  Counts n = Count();
  EXPECT_EQ(n.verts, before.verts - 3);
  EXPECT_EQ(n.edges, before.edges - 3);
  EXPECT_EQ(pre, 3);
  EXPECT_EQ(post, 3);
  int nearOrigin = 0;
  for (brVertex *v = r[0]->TopVx(); v; v = v->NextVx())
    if (Pos(v).X() < 0.5 && Pos(v).Y() == 0) nearOrigin++;
  EXPECT_EQ(nearOrigin, 1);
  EXPECT_EQ(r[0]->Check(), 0);
  EXPECT_EQ(Invariants(), "");
}

// In a Gregory set, a curved face beside a short edge first takes its automatic patch as a
// surface of its own, before the edge's ends move: a bicubic composite over 0..1 both ways whose
// inner points are the means of the patch's twin pairs. Its sides are those of the patch, and
// since its corners then hold both ends, the two ends meet at their midpoint.
TEST_F(CleanTest, KillShortEdgesFreezesTheCurvedGregoryPatchesBesideTheEdge) {
  // Two quadrilaterals on either side of an edge 1e-4 long from the origin along x; their other
  // sides bow upwards, so each face's automatic surface is a curved patch.
  std::vector<brVector> const pts = {{0, 0, 0}, {1e-4, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  brArray<brSfSet *> made = ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, 3, -1, 1, 0, 4, 5, -1}), 1e-6, 1, nullptr, nullptr);
  ASSERT_EQ(made.Size(), 1);
  brShell *s = made[0]->SsShl();
  eu->ChgSetType(s, -1, 2, 0, 0);
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brVector a = Pos(e->LfHf()->HfVx()), b = Pos(e->RtHf()->HfVx());
    if (a.Dist(b) < 0.1) continue;
    brVector up(0, 0, 0.3);
    brVector cp[4] = {a, a + (b - a) / 3.0 + up, a + (b - a) * (2 / 3.0) + up, b};
    brCurve bez;
    bez.SetBez3(cp, m->MdlTol());
    eu->ChgCvData(e, &bez);
  }
  Done();
  // Each faced face: the side points of its patch and the bicubic of its averaged net.
  struct Side {
    int id;
    std::vector<brVector> rim;  // the patch along its four sides
    brVector net[16];
    int flip;
  };
  std::vector<Side> sides;
  auto rim = [](brSurface const &sf) {
    std::vector<brVector> r;
    for (int i = 0; i <= 6; i++)
      for (brVector uv : {brVector(i / 6.0, 0, 0), brVector(i / 6.0, 1, 0), brVector(0, i / 6.0, 0), brVector(1, i / 6.0, 0)}) {
        brVector p;
        sf.Eval(uv.X(), uv.Y(), &p, nullptr, nullptr, nullptr);
        r.push_back(p);
      }
    return r;
  };
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brSurface *sf = f->FcSf();
    if (!sf) continue;
    ASSERT_TRUE(sf->TstAuto());
    ASSERT_TRUE(sf->HasData());
    ASSERT_EQ(sf->SfType(), 2);
    Side d{f->ElID(), rim(*sf), {}, sf->TstNorm()};
    brArray<brVector> p = sf->CtlPnts();
    ASSERT_EQ(p.Size(), 20);
    for (int i = 0; i < 16; i++) d.net[i] = p[i];
    int const pairs[4][2] = {{5, 16}, {6, 17}, {9, 18}, {10, 19}};
    int twins = 0;
    for (auto const &q : pairs) {
      twins += !p[q[0]].IsSame(p[q[1]], 1e-9);
      d.net[q[0]] = (p[q[0]] + p[q[1]]) * 0.5;
    }
    // The patch has twins of its own, so their means shape the result.
    EXPECT_GT(twins, 0);
    sides.push_back(d);
  }
  ASSERT_EQ(sides.size(), 2u);
  brArray<brShell *> r;
  try {
    r = ss->KillShortEdges(s, 1e-3, 0);
  } catch (brError const &x) {
    ADD_FAILURE() << (x.ErrName() ? x.ErrName() : "?") << " line " << x.Line();
  }
  ASSERT_EQ(r.Size(), 1);
  EXPECT_EQ(Count().verts, 5);
  auto bern = [](double t, int i) {
    double const c[4] = {1, 3, 3, 1};
    return c[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
  };
  for (Side const &d : sides) {
    SCOPED_TRACE(d.id);
    brFace *f = m->FindFc(d.id);
    ASSERT_NE(f, nullptr);
    brSurface *sf = f->FcSf();
    ASSERT_NE(sf, nullptr);
    EXPECT_FALSE(sf->TstAuto());
    EXPECT_EQ(sf->SfType(), 3);
    std::vector<brVector> now = rim(*sf);
    for (std::size_t i = 0; i < now.size(); i++) EXPECT_LT((now[i] - d.rim[i]).Length(), 1e-9) << i;
    if (d.flip) continue;
    for (double u : {0.25, 0.5, 0.8})
      for (double v : {0.3, 0.5, 0.75}) {
        brVector want, got;
        for (int i = 0; i < 4; i++)
          for (int j = 0; j < 4; j++) want = want + d.net[4 * i + j] * (bern(v, i) * bern(u, j));
        sf->Eval(u, v, &got, nullptr, nullptr, nullptr);
        EXPECT_LT((got - want).Length(), 1e-9) << u << " " << v;
      }
  }
  int there = 0;
  for (brVertex *u = r[0]->TopVx(); u; u = u->NextVx()) there += Pos(u).IsSame(brVector(5e-5, 0, 0), 1e-12);
  EXPECT_EQ(there, 1);
  EXPECT_EQ(r[0]->Check(), 0);
  EXPECT_EQ(Invariants(), "");
}

TEST_F(CleanTest, KillDegenFacesDropsAFaceWithoutArea) {
  struct Case {
    char const *name;
    brVector third;
    bool kept;
  };
  for (Case c : {Case{"triangle", {0, 1, 0}, true}, Case{"flat", {2, 0, 0}, false}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brShell *s = Build({{0, 0, 0}, {1, 0, 0}, c.third}, {0, 1, 2, -1});
    ASSERT_NE(s, nullptr);
    brArray<brShell *> r = ss->KillDegenFaces(s, 1e-6, 1);
    EXPECT_EQ(r.Size(), c.kept ? 1 : 0);
    EXPECT_EQ(Count().shells, c.kept ? 1 : 0);
  }
}

// Faces without area go, and what they leave open is sewn again. A two-sided face whose sides
// are one curve merges into its neighbour at once. The extra pass also takes the surface off a
// face whose loop has no normal (a sliver between two faces) and off a two-sided face whose
// sides agree only within the tolerance, after giving both sides one curve; the opening is then
// sewn up, so the two faces beside it share their edges again. Without the extra pass those two
// stay. Where the face across the side is a two-sided face too (two bowed lenses back to back on
// the diagonal), the curve goes the other way, from the diagonal onto the bowed side, and both
// lenses close up.
TEST_F(CleanTest, KillDegenFacesSewsUpWhatTheDegenerateFacesLeaveOpen) {
  // The unit square; the sliver lies along its diagonal, between corner 0 and corner 2 on one
  // side and the bend at the centre (4) on the other.
  std::vector<brVector> const sq = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}};
  enum Kind { Sliver, Lens, RimLens, BowedLens, BowedLensOtherWay, TwoLenses };
  struct Case {
    char const *name;
    Kind kind;
    int extra;
    bool changed;
    int faces, verts, edges;  // after the work
  };
  for (Case c : {Case{"sliver", Sliver, 1, true, 3, 5, 6}, Case{"sliver kept", Sliver, 0, false, 4, 5, 7},
                 Case{"lens", Lens, 0, true, 3, 4, 5}, Case{"lens on the rim", RimLens, 0, true, 3, 4, 5}, Case{"bowed lens", BowedLens, 1, true, 3, 4, 5},
                 Case{"bowed lens kept", BowedLens, 0, false, 4, 4, 6},
                 Case{"bowed lens, diagonal the other way", BowedLensOtherWay, 1, true, 3, 4, 5},
                 Case{"two bowed lenses back to back", TwoLenses, 1, true, 3, 4, 5}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brShell *s = nullptr;
    if (c.kind == Sliver) {
      brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(sq, {0, 1, 2, -1, 0, 2, 4, -1, 0, 4, 2, 3, -1}), 1e-6, 0, nullptr, nullptr);
      ASSERT_EQ(r.Size(), 1);
      s = r[0]->SsShl();
    } else {
      // Two triangles of the square; a second edge from corner 0 to corner 2 makes a two-sided
      // face of the first, straight or bowed towards corner 1 by 3e-4. Listing the triangles
      // the other way round turns the diagonal edge round. On the rim, the second edge joins
      // corners 0 and 1 beside the opening.
      std::vector<int> idx = {0, 1, 2, -1, 0, 2, 3, -1};
      if (c.kind == BowedLensOtherWay) idx = {0, 2, 3, -1, 0, 1, 2, -1};
      brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh({sq[0], sq[1], sq[2], sq[3]}, idx), 1e-6,
                                             c.kind == Lens || c.kind == RimLens ? 0 : 1, nullptr, nullptr);
      ASSERT_EQ(r.Size(), 1);
      s = r[0]->SsShl();
      brVertex *corner[4] = {};
      for (brVertex *u = s->TopVx(); u; u = u->NextVx())
        for (int k = 0; k < 4; k++)
          if (u->VxPt()->PosPrm().IsSame(sq[k], 1e-12)) corner[k] = u;
      ASSERT_TRUE(corner[0] && corner[1] && corner[2]);
      brHalf *h1 = Hf(corner[0], corner[1]), *h2 = Hf(corner[2], corner[0]);
      if (c.kind == RimLens) {
        // In the opening: from corner 1 back to corner 0 and on.
        h1 = Hf(corner[1], corner[0]);
        h2 = h1 ? h1->NextHf() : nullptr;
      }
      ASSERT_TRUE(h1 && h2);
      ASSERT_EQ(h1->HfLp(), h2->HfLp());
      brVector bow = brVector(0.5, -0.5, 0) * 4e-4;
      brVector cp[4] = {sq[0], sq[0] + (sq[2] - sq[0]) / 3.0 + bow, sq[0] + (sq[2] - sq[0]) * (2 / 3.0) + bow, sq[2]};
      brCurve bez;
      bez.SetBez3(cp, m->MdlTol());
      eu->MEF(h1, h2, c.kind == Lens || c.kind == RimLens ? nullptr : &bez);
      if (c.kind == RimLens) eu->MkFcSf(h1->HfLp()->LpFc(), nullptr);
      if (c.kind == TwoLenses) {
        // The second lens in the other triangle, bowed towards corner 3.
        brHalf *h3 = Hf(corner[2], corner[3]);
        ASSERT_TRUE(h3);
        brVector back[4] = {sq[2], sq[2] + (sq[0] - sq[2]) / 3.0 - bow, sq[2] + (sq[0] - sq[2]) * (2 / 3.0) - bow, sq[0]};
        brCurve bez2;
        bez2.SetBez3(back, m->MdlTol());
        eu->MEF(h3, h3->NextHf()->NextHf(), &bez2);
      }
    }
    ASSERT_NE(s, nullptr);
    Done();
    int sid = s->ElID();
    ASSERT_EQ(Count().faced, c.kind == TwoLenses ? 4 : 3);
    std::string before = State(m);
    brArray<brShell *> r = ss->KillDegenFaces(s, 1e-3, c.extra);
    ASSERT_EQ(r.Size(), 1);
    EXPECT_EQ(r[0], m->FindShl(sid));
    Counts n = Count();
    EXPECT_EQ(n.shells, 1);
    EXPECT_EQ(n.faces, c.faces);
    EXPECT_EQ(n.faced, c.faces - 1);
    EXPECT_EQ(n.verts, c.verts);
    EXPECT_EQ(n.edges, c.edges);
    // Only the rim of the square is open.
    EXPECT_EQ(n.boundary, 4);
    if (!c.changed) EXPECT_EQ(State(m), before);
    // No face is left without area, and every edge between two faced faces is shared by
    // the two faces beside it, along the square's diagonal where it was cut.
    for (brFace *f = r[0]->TopFc(); f; f = f->NextFc()) {
      if (!f->FcSf()) continue;
      brVector nrm;
      double area = 0;
      f->OutLp()->LpNrm(nrm, &area, nullptr);
      EXPECT_NEAR(std::fabs(area), 0.5, c.changed ? 1e-3 : 0.5) << f->ElID();
    }
    // Every curve still runs between the ends of its edge, along the straight line.
    // A bowed edge leaves its curve to the one edge that takes its place.
    int curved = 0;
    for (brEdge *e = r[0]->TopEd(); e; e = e->NextEd()) {
      brCurve const *cv = e->EdCv();
      if (!cv || cv->TstAuto() || !cv->CvData()) continue;
      curved++;
      brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
      EXPECT_LT((cv->StrPnt() - a).Length(), 1e-9);
      EXPECT_LT((cv->EndPnt() - b).Length(), 1e-9);
      brVector mid;
      cv->Eval(0.5, &mid, nullptr, nullptr);
      EXPECT_LT((mid - (a + b) * 0.5).Length(), 1e-3);
    }
    EXPECT_EQ(curved, c.kind == BowedLens || c.kind == BowedLensOtherWay ? 1 : 0);
    EXPECT_EQ(r[0]->Check(), 0);
    EXPECT_EQ(Invariants(), "");
  }
}

TEST_F(CleanTest, GenSfSetFacesCutsTheFacesOutOfTheirShell) {
  // A strip of three squares in one shell; the middle one is cut out.
  brShell *s = Build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}},
                     {0, 1, 5, 4, -1, 1, 2, 6, 5, -1, 2, 3, 7, 6, -1});
  ASSERT_NE(s, nullptr);
  brSurface *mid = nullptr;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brVector c;
    if (f->FcSf() && f->OutLp()->CenPnt(c).X() > 1 && c.X() < 2) mid = f->FcSf();
  }
  ASSERT_NE(mid, nullptr);
  brArray<brSurface *> sfs(&mid, 1);
  brArray<brSfSet *> r = ss->GenSfSetFaces(sfs, 1);
  // The three squares come apart: three shells of one square and its opening each, so four
  // boundary edges around each square.
  ExpectCut(r, 3, 12, 3, 12);
}

TEST_F(CleanTest, GenSfSetFacesCutsAlongAnEdgeAloneInTheOuterLoop) {
  // Two faces meeting along one closed edge: the outer side of the cut is a loop of that edge
  // alone, with no second vertex to draw the new edge to.
  brPoint p = P(0, 0, 0);
  brHalf *h = eu->MVFSS(0, &p, nullptr);
  Done();
  eu->MEF(h, h, nullptr);
  Done();
  brShell *s = h->HfVx()->VxShl();
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) eu->MkFcSf(f, nullptr);
  Done();
  brFace *cut = s->TopFc();
  ASSERT_NE(cut->NextFc(), nullptr);
  ASSERT_EQ(cut->OutLp()->LpHf()->MateHf()->NextHf(), cut->OutLp()->LpHf()->MateHf());
  brSurface *sf = cut->FcSf();
  ASSERT_NE(sf, nullptr);
  ASSERT_NE(cut->NextFc()->FcSf(), nullptr);
  brArray<brSfSet *> r = ss->GenSfSetFaces(brArray<brSurface *>(&sf, 1), 1);
  // Each face comes away in a shell of its own, bounded by its own closed edge.
  ExpectCut(r, 2, 2, 2, 2);
  EXPECT_EQ(Count().edges, 2);
}

}  // namespace

namespace {

// The checked edge removal hands back what the Euler operator gives, and turns its refusal into
// an error before anything changed. The sheet is a rectangle with a hole whose two sides were
// made one face each, so every edge round the hole lies between two inner loops: no face can
// take the two loops over, and such an edge cannot go.
TEST_F(CleanTest, KillEdgeCheckedRefusesAnEdgeBetweenTwoInnerLoops) {
  struct Case {
    char const *name;
    bool hole;  // an edge round the hole, else an edge of the rim between the two sides
  };
  for (Case c : {Case{"rim", false}, Case{"hole", true}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    std::vector<brVertex *> v;
    brFace *front = FaceWithHoles({brVector(0, 0, 0), brVector(3, 0, 0), brVector(3, 2, 0), brVector(0, 2, 0)},
                                  {{brVector(1, 0.5, 0), brVector(2, 0.5, 0), brVector(1.5, 1.5, 0)}}, v);
    brLoop *inner = front->TopLp() != front->OutLp() ? front->TopLp() : front->TopLp()->NextLp();
    ASSERT_NE(inner, nullptr);
    brFace *hole = inner->LpHf()->MateHf()->HfLp()->LpFc();
    brFace *back = front->OutLp()->LpHf()->MateHf()->HfLp()->LpFc();
    ASSERT_NE(hole, front);
    ASSERT_NE(hole, back);
    ASSERT_EQ(hole->TopLp()->NextLp(), nullptr);
    eu->KFMRH(back, hole->TopLp());
    ASSERT_EQ(Invariants(), "");
    brHalf *p = c.hole ? inner->LpHf() : front->OutLp()->LpHf();
    brHalf *q = p->MateHf();
    ASSERT_EQ(q->HfLp()->LpFc(), back);
    ASSERT_EQ(q->HfLp() != back->OutLp(), c.hole);
    std::string before = State(m);
    brHalf *x = p, *y = p;
    if (c.hole) {
      EXPECT_THROW(ss->KillEdgeChecked(p, q, &x, &y), brErrInvEdge);
      EXPECT_EQ(State(m), before);
    } else {
      EXPECT_EQ(ss->KillEdgeChecked(p, q, &x, &y), 1);
      // The two sides are one face now, round the rim and the hole.
      EXPECT_NE(x, nullptr);
      EXPECT_NE(y, nullptr);
      EXPECT_EQ(Count().faces, 1);
      EXPECT_EQ(Invariants(), "");
    }
  }
}

// A vertex where two openings meet is split in two, and the edge that the split makes goes
// again. One open face that passed the vertex twice falls into two faces; when the two sides
// hung together only there, the second one comes away as a shell of its own and is handed back.
// Two open faces of their own run into one instead, and the sheet stays one shell. A vertex
// with one opening stays as it is.
TEST_F(CleanTest, SplitVertexPartsTheOpeningsThatMeetAtAVertex) {
  struct Case {
    char const *name;
    bool bowtie;     // two triangles touching at the origin, else a fan of four round it
    brVector at;     // the vertex split
    int verts, shells, appended;
  };
  for (Case c : {Case{"bowtie centre", true, {0, 0, 0}, 6, 2, 1},
                 Case{"bowtie corner", true, {1, 0, 0}, 5, 1, 0},
                 Case{"fan centre", false, {0, 0, 0}, 6, 1, 0}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    if (c.bowtie) {
      Bowtie();
    } else {
      // Four triangles round the origin, two opposite ones open: the centre lies between two
      // openings, and the rim keeps the sheet together.
      brShell *s = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                         {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 4, -1, 0, 4, 1, -1});
      ASSERT_NE(s, nullptr);
      std::vector<brFace *> open;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        brVector cen;
        f->OutLp()->CenPnt(cen);
        if (f->FcSf() && cen.X() * cen.Y() < 0) open.push_back(f);
      }
      ASSERT_EQ(open.size(), 2u);
      for (brFace *f : open) eu->SetFcSfData(f);
    }
    ASSERT_EQ(Count().shells, 1);
    ASSERT_EQ(Count().verts, 5);
    brVertex *v = nullptr;
    for (brVertex *u = m->TopShl()->TopVx(); u; u = u->NextVx())
      if (u->VxPt()->PosPrm().IsSame(c.at, 1e-12)) v = u;
    ASSERT_NE(v, nullptr);
    std::string before = State(m);
    brArray<brShell *> shells;
    ss->SplitVertex(v, shells);
    Counts n = Count();
    EXPECT_EQ(n.verts, c.verts);
    EXPECT_EQ(n.shells, c.shells);
    EXPECT_EQ(n.faced, 2);
    ASSERT_EQ(shells.Size(), c.appended);
    if (c.appended) {
      EXPECT_EQ(m->FindShl(shells[0]->ElID()), shells[0]);
      // Each side keeps one triangle and one opening round it, on a corner of its own.
      for (brShell *t = m->TopShl(); t; t = t->NextShl()) {
        int faces = 0, verts = 0;
        for (brFace *f = t->TopFc(); f; f = f->NextFc()) faces++;
        for (brVertex *u = t->TopVx(); u; u = u->NextVx()) verts++;
        EXPECT_EQ(faces, 2);
        EXPECT_EQ(verts, 3);
      }
    }
    if (c.verts == 5) {
      EXPECT_EQ(State(m), before);
    }
    for (brShell *t = m->TopShl(); t; t = t->NextShl()) EXPECT_EQ(t->Check(), 0);
    EXPECT_EQ(Invariants(), "");
    // Both halves of a split vertex stay where it was.
    int there = 0;
    for (brShell *t = m->TopShl(); t; t = t->NextShl())
      for (brVertex *u = t->TopVx(); u; u = u->NextVx())
        if (u->VxPt()->PosPrm().IsSame(c.at, 1e-12)) there++;
    EXPECT_EQ(there, c.verts - 4);
  }
}

// Where more than two openings meet, one split parts only two of them; the routine goes on
// with both halves of the vertex until no vertex lies between two openings. Blades that touch
// only at the centre all come apart, each in a shell of its own, and every shell that split off
// is handed back once; a fan whose rim holds it together stays one shell.
TEST_F(CleanTest, SplitVertexGoesOnWithBothHalvesUntilNoTwoOpeningsMeet) {
  struct Case {
    char const *name;
    bool blades;  // triangles touching at the origin only, else a fan round it with every other one open
    int n;        // the triangles that keep their surface
    int shells;
  };
  for (Case c : {Case{"three blades", true, 3, 3}, Case{"four blades", true, 4, 4},
                 Case{"fan of six", false, 3, 1}, Case{"fan of eight", false, 4, 1}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    if (c.blades) {
      Blades(c.n);
    } else {
      std::vector<brVector> pts = {{0, 0, 0}};
      std::vector<int> idx;
      for (int k = 0; k < 2 * c.n; k++) {
        double t = M_PI * k / c.n;
        pts.emplace_back(std::cos(t), std::sin(t), 0);
        idx.insert(idx.end(), {0, 1 + k, 1 + (k + 1) % (2 * c.n), -1});
      }
      brShell *s = Build(pts, idx);
      ASSERT_NE(s, nullptr);
      std::vector<brFace *> open;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        brVector cen;
        f->OutLp()->CenPnt(cen);
        int k = static_cast<int>(std::floor(std::atan2(cen.Y(), cen.X()) / (M_PI / c.n) + 2 * c.n)) % (2 * c.n);
        if (f->FcSf() && k % 2) open.push_back(f);
      }
      ASSERT_EQ(static_cast<int>(open.size()), c.n);
      for (brFace *f : open) eu->SetFcSfData(f);
    }
    ASSERT_EQ(Count().shells, 1);
    ASSERT_EQ(Count().verts, 2 * c.n + 1);
    ASSERT_EQ(Count().faced, c.n);
    ASSERT_EQ(Count().faces, (c.blades ? 1 : 2) * c.n + 1);
    brShell *first = m->TopShl();
    brVertex *v = first->TopVx();
    while (v && !v->VxPt()->PosPrm().IsSame(brVector(0, 0, 0), 1e-12)) v = v->NextVx();
    ASSERT_NE(v, nullptr);
    brArray<brShell *> shells;
    ss->SplitVertex(v, shells);
    // The centre became one vertex per opening, all where it was.
    Counts n = Count();
    EXPECT_EQ(n.verts, 3 * c.n);
    EXPECT_EQ(n.shells, c.shells);
    EXPECT_EQ(n.faced, c.n);
    int there = 0;
    for (brShell *t = m->TopShl(); t; t = t->NextShl())
      for (brVertex *u = t->TopVx(); u; u = u->NextVx()) {
        if (u->VxPt()->PosPrm().IsSame(brVector(0, 0, 0), 1e-12)) there++;
        // Round no vertex does an opening begin more than once.
        int openings = 0;
        brHalf *h0 = u->VxHf(), *h = h0;
        do {
          if (!h->HfLp()->LpFc()->FcSf() && h->MateHf()->HfLp()->LpFc()->FcSf()) openings++;
          h = h->MateHf()->NextHf();
        } while (h != h0);
        EXPECT_LE(openings, 1);
      }
    EXPECT_EQ(there, c.n);
    // Every shell but the first was handed back, once.
    ASSERT_EQ(shells.Size(), c.shells - 1);
    for (int i = 0; i < shells.Size(); i++) {
      EXPECT_EQ(m->FindShl(shells[i]->ElID()), shells[i]);
      EXPECT_NE(shells[i], first);
      for (int j = 0; j < i; j++) EXPECT_NE(shells[i], shells[j]);
    }
    for (brShell *t = m->TopShl(); t; t = t->NextShl()) {
      EXPECT_EQ(t->Check(), 0);
      if (c.blades) {
        // One triangle and the opening round it.
        int faces = 0;
        for (brFace *f = t->TopFc(); f; f = f->NextFc()) faces++;
        EXPECT_EQ(faces, 2);
      }
    }
    EXPECT_EQ(Invariants(), "");
  }
}

TEST_F(CleanTest, GenSfSetFacesRefusesABadSurfaceBeforeAnyCut) {
  brShell *s = Build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                     {0, 1, 4, 3, -1, 1, 2, 5, 4, -1});
  ASSERT_NE(s, nullptr);
  Counts before = Count();
  brSurface loose;
  brSurface *first = s->TopFc()->FcSf() ? s->TopFc()->FcSf() : s->TopFc()->NextFc()->FcSf();
  // A good surface first, then one that belongs to no face: nothing may be cut.
  brSurface *list[2] = {first, &loose};
  EXPECT_THROW(ss->GenSfSetFaces(brArray<brSurface *>(list, 2), 1), brError);
  Counts after = Count();
  EXPECT_EQ(after.shells, before.shells);
  EXPECT_EQ(after.edges, before.edges);
  EXPECT_EQ(after.faces, before.faces);
}

}  // namespace
