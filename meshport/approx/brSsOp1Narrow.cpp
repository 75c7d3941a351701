// Collapse of narrow faces of a Gregory patch set: a thin face whose two long sides run side by
// side, and whose bend stands out against its neighbours', loses its surface and its long sides
// are sewn together; faces that then collapse with it follow.
#include <cmath>

#include "brAdvOp0.h"
#include "brAtValue.h"
#include "brError.h"
#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

// SimpNarrowFaces steers the work through attributes kept under one temporary name on faces,
// half-edges and vertices. NarrowFace picks the candidates and their two long sides, FaceBend
// gives the curvature they are compared by, and CollapseNeighbour finds the faces dragged along.
// Marking comes first, both groups are then tested again with the marks in place, and after that
// surfaces are dropped, the shell is sewn under the same name and two-sided leftovers are removed.
// The order matters, since the second tests read the marks set by the first.
brSsOp0 *Ss0() { return static_cast<brSsOp0 *>(brCurWorld->SsOpCell.Level0); }

// The work marks: present without a value, or holding one value.
void Mark(brElem *e, char const *name) { e->SetAttr(brPtr<brAtData>(new brAtInt(name)), 0); }
void Mark(brElem *e, char const *name, int v) {
  brPtr<brAtData> a(new brAtInt(name));
  a->SetData(&v, 1);
  e->SetAttr(a, 0);
}
void Unmark(brElem *e, char const *name) {
  if (e->FindAttr(name)) e->DelAttr(name, 0);
}
// A face marked without a value is a narrow face, one marked with a value is a follower of narrow
// faces; Marked accepts both forms.
bool Marked(brElem const *e, char const *name) { return e->FindAttr(name) != nullptr; }
bool Valueless(brElem const *e, char const *name) {
  brPtr<brAtData> a = e->FindAttr(name);
  return a && a->AtSize() == 0;
}
bool Valued(brElem const *e, char const *name) {
  brPtr<brAtData> a = e->FindAttr(name);
  return a && a->AtSize() > 0;
}

brFace *Across(brHalf *h) { return h->MateHf() ? h->MateHf()->HfLp()->LpFc() : nullptr; }

// The result is in loop order from LpHf, so hs[i + 1] is hs[i]->NextHf(), which NarrowFace's index
// arithmetic relies on. A loop without half-edges gives an empty list, and the size limit ends a
// ring that does not return to its start.
std::vector<brHalf *> Sides(brLoop *l) {
  std::vector<brHalf *> hs;
  brHalf *h0 = l->LpHf(), *h = h0;
  if (!h0) return hs;
  do {
    hs.push_back(h);
    h = h->NextHf();
  } while (h && h != h0 && hs.size() < 1000000);
  return hs;
}

// The half-edge's curve in its direction; a straight edge as a line.
brCurve HalfCurveAtTol(brHalf *h, double tol) {
  if (!CvAuto(h->HfEd())) return h->HfCv().WithTol(tol);
  brCurve c;
  c.SetLine(Pos(h->HfVx()), Pos(h->NextHf()->HfVx()), tol);
  return c;
}

// A curved side is judged by its whole curve, because its ends may meet while it bulges in
// between.
bool SidePoint(brHalf *h, double tol) {
  brVector a = Pos(h->HfVx()), b = Pos(h->NextHf()->HfVx());
  if (CvAuto(h->HfEd())) return (b - a).Length() <= tol;
  return h->HfCv().WithTol(tol).IsPoint() != 0;
}

// The zero vector stands for "no direction"; NarrowFace rejects the face when it gets one.
brVector UnitOrZero(brVector v) {
  if (v.Length2() <= Eps()->DistTol2()) return brVector();
  return v / v.Length();
}

}  // namespace

// The larger absolute curvature at the middle of the parameter range. No surface, an automatic one
// without four sides, or a failed interpolation counts as 0, and SimpNarrowFaces cannot pick a
// face whose own bend is 0.
double brAdvOp1::FaceBend(brFace *f) {
  brSurface *s = f->FcSf();
  if (!s) return 0.0;
  if (s->TstAuto() && Sides(f->OutLp()).size() != 4) return 0.0;
  try {
    // An automatic surface is measured on the surface its boundary interpolates.
    brSurface c = s->TstAuto() ? f->GenSurface(1, 0) : s->Copy();
    if (!c.SfData()) return 0.0;
    brVector n, d1, d2;
    double k1 = 0, k2 = 0;
    c.Normal(0.5, 0.5, &n, &d1, &d2, &k1, &k2);
    return std::max(std::fabs(k1), std::fabs(k2));
  } catch (brErrNoIntpl const &) {
    return 0.0;
  }
}

// Without a mark this measures the shape and fills the out values. With a mark it re-examines a
// face already chosen, reading its marked sides, and leaves the out values untouched.
bool brAdvOp1::NarrowFace(brFace *f, char const *mark, double tol, brHalf **outA, brHalf **outB,
                          double *outW) {
  brLoop *l0 = f->TopLp();
  if (!l0 || l0->NextLp() || !l0->LpHf() || !l0->LpHf()->HfEd()) return false;
  std::vector<brHalf *> hs = Sides(l0);
  int n = static_cast<int>(hs.size());
  if (n != 3 && n != 4) return false;
  for (brHalf *h : hs)
    if (!h->HfEd() || !h->MateHf()) return false;
  if (f->GenSurface(0, 0).SfData()) return false;
  brSsOp0 *op = Ss0();
  if (mark) {
    if (!Marked(f, mark)) return false;
    int fi = -1;
    for (int i = 0; i < n && fi < 0; i++)
      if (Marked(hs[i], mark)) fi = i;
    if (fi < 0) return false;
    brHalf *fh = hs[fi], *fn = fh->NextHf();
    // The second long side is the one before or after in a triangle, where the long sides touch,
    // and the one two steps on in a quadrilateral.
    brHalf *g = Marked(fh->PrevHf(), mark) ? fh->PrevHf() : Marked(fn, mark) ? fn : fn->NextHf();
    // The two tests compare the ends of each short side. In a loop A, L, B, K with A and B marked,
    // the first takes the ends of L and the second those of K; in a triangle the long sides share
    // a corner, so one of the tests drops out.
    if (g != fn && !op->TangentPlanePos(fn->HfVx(), g->HfVx(), tol, mark, nullptr)) return false;
    if (fh != g->NextHf() && !op->TangentPlanePos(fh->HfVx(), g->NextHf()->HfVx(), tol, mark, nullptr))
      return false;
    return true;
  }
  std::vector<char> shrt(n);
  std::vector<double> chord(n), bend(n);
  for (int i = 0; i < n; i++) {
    shrt[i] = SidePoint(hs[i], tol);
    chord[i] = (Pos(hs[i]->MateHf()->HfVx()) - Pos(hs[i]->HfVx())).Length();
    brVector k;
    if (!CvAuto(hs[i]->HfEd())) k = hs[i]->HfEd()->EdCv()->Curvature(0.5);
    bend[i] = k.Length();
  }
  int l = -1;
  if (n == 3) {
    // Chords of 0.1, 2 and 2 make side 0 the short one; chords of 1, 1 and 2 have no strict
    // minimum, so only the point test could still choose a side.
    for (int i = 0; i < 3 && l < 0; i++) {
      int a = (i + 1) % 3, b = (i + 2) % 3;
      bool only = shrt[i] && !shrt[a] && !shrt[b];
      if (only || (chord[i] < chord[a] && chord[i] < chord[b])) l = i;
    }
  } else {
    // One bit per side, side 0 highest: an opposite pair must be short. Sides 1 and 3 short give
    // 0b0101 and l = 1, while two adjacent short sides, 0b1100, match nothing. With all four
    // short, the pair bending more than both others is taken.
    int key = shrt[0] * 8 + shrt[1] * 4 + shrt[2] * 2 + shrt[3];
    if (key == 0b1010 || key == 0b1110 || key == 0b1011) l = 0;
    else if (key == 0b1101 || key == 0b0101 || key == 0b0111) l = 1;
    else if (key == 0b1111) {
      if (bend[0] > bend[1] && bend[0] > bend[3] && bend[2] > bend[1] && bend[2] > bend[3]) l = 0;
      else if (bend[1] > bend[0] && bend[1] > bend[2] && bend[3] > bend[0] && bend[3] > bend[2]) l = 1;
    }
  }
  if (l < 0) return false;
  brHalf *L = hs[l], *A = L->PrevHf(), *B = L->NextHf();
  // A runs towards L and B away from it, so B is reversed to make both run the same way.
  brCurve ca = HalfCurveAtTol(A, tol), cb = HalfCurveAtTol(B, tol).Reversed();
  if (!ca.IsSame(cb) && !ca.IsSame(cb.Reversed())) return false;
  // Corners: the short side leaves each corner in the tangent plane of the face across the long
  // side that meets it.
  struct Corner {
    brHalf *side, *across;
  };
  // In each pair both half-edges start at the same corner, so the direction and the normal below
  // belong to one vertex.
  std::vector<Corner> corners = {{L, A->MateHf()}, {L->MateHf(), B->MateHf()->NextHf()}};
  if (n == 4) {
    brHalf *K = B->NextHf();
    corners.push_back({K, B->MateHf()});
    corners.push_back({K->MateHf(), A->MateHf()->NextHf()});
  }
  double dt = Eps()->DistTol();
  for (Corner const &c : corners) {
    brVector d = UnitOrZero(HalfCurveAtTol(c.side, tol).StrVec());
    brVector nv = op->VertexNormal(c.across, nullptr);
    // With a unit normal, 0.1 lets the short side leave the tangent plane by about 5.7 degrees.
    if (d.IsZero(dt) || nv.IsZero(dt) || std::fabs(d * nv) > 0.1) return false;
  }
  if (outA) *outA = A;
  if (outB) *outB = B;
  // A triangle uses the curvature of its short side, since FaceBend gives 0 for an automatic
  // three-sided surface.
  if (outW) *outW = n == 4 ? FaceBend(f) : bend[l];
  return true;
}

bool brAdvOp1::CollapseNeighbour(brFace *f, char const *name, double tol, brVertex **outVx) {
  if (outVx) *outVx = nullptr;
  brLoop *l0 = f->TopLp();
  if (!l0 || l0->NextLp() || !l0->LpHf() || !l0->LpHf()->HfEd() || Valueless(f, name)) return false;
  std::vector<brHalf *> hs = Sides(l0);
  int against = 0, collapsing = 0;
  brHalf *last = nullptr;
  std::vector<brHalf *> frees;
  for (brHalf *h : hs) {
    brFace *g = Across(h);
    if (!g) return false;
    bool side = Marked(h, name);
    if (Valued(g, name) || (Valueless(g, name) && side))
      against++;
    else if (Valueless(g, name))
      collapsing++, last = h;
    else
      frees.push_back(h);
  }
  // A neighbour that already follows counts against, so two adjacent faces are not both made
  // followers.
  if (against > 0 || collapsing < 1 || frees.size() > 2) return false;
  if (collapsing == 2 && hs.size() != 3 && hs.size() != 4) return false;
  if (collapsing <= 2) {
    double t = tol;
    if (collapsing == 1) {
      // With a single collapsing neighbour the free sides may be as long as the chord of the
      // shared side, not just tol; in a triangle the vertex handed out is the one opposite that
      // side.
      t = (Pos(last->NextHf()->HfVx()) - Pos(last->HfVx())).Length();
      if (outVx) *outVx = last->PrevHf()->HfVx();
    }
    for (brHalf *h : frees)
      if (!SidePoint(h, t)) {
        if (outVx) *outVx = nullptr;
        return false;
      }
  }
  return true;
}

brArray<brShell *> brAdvOp1::SimpNarrowFaces(brShell *s, double tol) {
  if (!s->ShlSs() || s->ShlSs()->SsType() != 2) {
    std::vector<brShell *> one{s};
    return ToArr(one);
  }
  brEuler *eu = Eu();
  char name[64] = {0};
  brCurWorld->MakeTmpName("_%", name);
  auto faced = [&] {
    std::vector<brFace *> fs;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) fs.push_back(f);
    return fs;
  };
  for (brFace *f : faced()) {
    brHalf *A = nullptr, *B = nullptr;
    double W = 0;
    if (!NarrowFace(f, nullptr, tol, &A, &B, &W)) continue;
    auto value = [&](brFace *g) {
      double v = 0;
      if (!g) return 0.0;
      if (NarrowFace(g, nullptr, tol, nullptr, nullptr, &v)) return v;
      return FaceBend(g);
    };
    double va = value(Across(A)), vb = value(Across(B));
    // The face must bend more than twice as much as either neighbour: with W = 5 both must stay
    // below 2.5, and W = 0 fails even against flat ones.
    if (2 * va >= W || 2 * vb >= W) continue;
    Mark(f, name);
    // Each long side stores its partner's ID, negative on the side whose neighbour bends less.
    // With IDs 12 and 15 for A and B and va < vb, A holds -15 and B holds 12.
    Mark(A, name, va < vb ? -B->ElID() : B->ElID());
    Mark(B, name, va < vb ? A->ElID() : -A->ElID());
  }
  for (brFace *f : faced()) {
    brVertex *v = nullptr;
    if (!CollapseNeighbour(f, name, tol, &v)) continue;
    Mark(f, name, 0);
    if (v) Mark(v, name, 0);
  }
  // Run once all marks are set, because the marked form of NarrowFace passes the name on to
  // TangentPlanePos.
  for (brFace *f : faced())
    if (Valueless(f, name) && !NarrowFace(f, name, tol, nullptr, nullptr, nullptr)) {
      Unmark(f, name);
      for (brHalf *h : Sides(f->OutLp())) Unmark(h, name);
    }
  // A follower may have lost the narrow neighbour that justified it in the pass above, so it is
  // tested again.
  for (brFace *f : faced())
    if (Valued(f, name) && !CollapseNeighbour(f, name, tol, nullptr)) {
      Unmark(f, name);
      for (brHalf *h : Sides(f->OutLp())) Unmark(h->HfVx(), name);
    }
  for (brFace *f : faced()) {
    if (!Marked(f, name)) continue;
    Unmark(f, name);
    eu->SetFcSfData(f);
    std::vector<brHalf *> hs = Sides(f->OutLp());
    for (brHalf *h : hs) {
      if (!Marked(h, name)) continue;
      brFace *g = Across(h);
      // The sides keep their marks only if the faces across both keep their surfaces; a neighbour
      // without one was handled earlier in this loop, a marked one is still to come.
      if (!g || !g->FcSf() || Marked(g, name)) {
        for (brHalf *x : hs) Unmark(x, name);
        break;
      }
    }
  }
  brSsOp0 *op = Ss0();
  if (op->KillBareEdges(s)) return brArray<brShell *>();
  std::vector<brShell *> in{s};
  brArray<brShell *> sewn = op->SewShells(ToArr(in), tol, 0, 0, 1, name, nullptr, nullptr);
  for (int i = 0; i < sewn.Size(); i++) {
    brShell *x = sewn[i];
    if (!x) continue;
    std::vector<brFace *> slivers;
    for (brFace *f = x->TopFc(); f; f = f->NextFc()) {
      if (f->FcSf() || !f->TopLp() || f->TopLp()->NextLp()) continue;
      std::vector<brHalf *> hs = Sides(f->TopLp());
      if (hs.size() != 2 || !hs[0]->MateHf() || !hs[1]->MateHf()) continue;
      brFace *g0 = Across(hs[0]), *g1 = Across(hs[1]);
      // Slivers are collected before any is killed, as KEF changes the face list being walked.
      // Both neighbours carry surfaces, so no two slivers share an edge.
      if (g0 && g1 && g0->FcSf() && g1->FcSf() && hs[0]->MateHf()->HfLp() != hs[1]->MateHf()->HfLp())
        slivers.push_back(f);
    }
    for (brFace *f : slivers) {
      std::vector<brHalf *> hs = Sides(f->TopLp());
      for (brHalf *h : hs) eu->ChgCvData(h->HfEd(), h->HfEd()->EdCv() ? h->HfEd()->EdCv() : nullptr);
      eu->KEF(hs[1]->MateHf(), hs[1], nullptr);
    }
  }
  return sewn;
}
