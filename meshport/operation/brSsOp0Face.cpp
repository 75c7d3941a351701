// Face edits of polygon and control-mesh sets: a face regenerated as a patch of new faces, two
// faces bridged by a ring of four-sided faces, faces cut out as capped shells, faces punched
// into another face as holes and holes filled again, openings closed with surfaces and faces
// opened by taking their surfaces away. Every step is an Euler operator, so each is journalled.
// The work marks are attributes under names unique to the call; only those of the opening of
// faces outlive their operation.
#include <algorithm>
#include <limits>
#include <unordered_set>

#include "brOpUtil.h"
#include "brPolygon.h"
#include "brSfLib.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

constexpr char kSrc[] = "brSsOp0Base";

// A mark is an attribute without a value under the call's own name.
void Mark(brElem *e, char const *u) {
  if (!e->FindAttr(u)) e->SetAttr(brPtr<brAtData>(new brAtInt(u)), 0);
}
bool Marked(brElem const *e, char const *u) { return e->FindAttr(u) != nullptr; }
void Unmark(brElem *e, char const *u) {
  if (e->FindAttr(u)) e->DelAttr(u, 0);
}

bool SingleLoop(brFace const *f) { return f->TopLp() && !f->TopLp()->NextLp(); }

// A loop that runs along at least one edge (a lone vertex's loop has a half-edge but no edge).
bool HasEdges(brLoop const *l) { return l && l->LpHf() && l->LpHf()->HfEd(); }

brSsType SetType(brFace const *f) { return f->FcShl()->ShlSs()->SsType(); }

// The group of a face's shell; no group is a value of its own.
brGroup *GroupOf(brFace const *f) { return f->FcShl()->ShlGrp(); }

}  // namespace

// ---- regeneration ------------------------------------------------------------------------------

brArray<brSurface *> brSsOp0::RemeshFaceSS(brSurface *s) {
  int t = brRndOp0::CheckSurfaceSet(s, 1);
  brFace *f = s->SfFc();
  brArray<brBound> B = f->Bound(1, 0);
  brSfLib *lib = brCurWorld->SfLibCell.InUse;
  std::vector<brSurface *> unchanged{s};
  brArray<brSfSet *> sets;
  if (t == 1) {
    brArray<brBound> R = lib->PolyCurve(B, 6);
    if (B.Size() == 1 && R.Size() == 1) return ToArr(unchanged);
    brArray<int> holes(R.Size());
    for (int i = 0; i < R.Size(); i++) holes[i] = -1;
    sets = GenSfSetBnd(R, holes, brArray<brSurface>(), 0.0, 1, 1, nullptr);
  } else {
    brPolygon P = lib->PolySurface(B, 2, 1, 0, 1, 0.0);
    int first = -1;
    for (int i = 0; i < P.IdxSize() && first < 0; i++)
      if (P.GetIdx(i) < 0) first = i;
    if (first >= 0 && first == P.IdxSize() - 1) return ToArr(unchanged);
    sets = GenSfSetIdxAlt(P, 0.0, 0, 1, nullptr);
  }
  if (sets.Size() != 1 || !sets[0]) throw brErrInvResult(kSrc, __LINE__);
  brShell *patch = sets[0]->SsShl();
  std::vector<brSurface *> out;
  for (brSurface *x = patch->TopSf(); x; x = x->NextShlSf()) out.push_back(x);
  Eu()->SetFcSfData(f);
  brShell *own = f->FcShl();
  int ownId = own->ElID();
  double tol = Eps()->DistTol();
  std::vector<brShell *> two{own, patch};
  brArray<brShell *> S = SewShells(ToArr(two), tol, 0, 0, 1, nullptr, nullptr, nullptr);
  S = SewShells(S, tol, 1, 0, 1, nullptr, nullptr, nullptr);
  if (S.Size() != 1 || S[0]->ElID() != ownId) throw brErrInvResult(kSrc, __LINE__);
  return ToArr(out);
}

// ---- bridges -----------------------------------------------------------------------------------

double brSsOp0::LoopDist(brHalf *a, brHalf *b) {
  double sum = 0.0;
  brHalf *x = a, *y = b;
  do {
    sum += (Pos(x->HfVx()) - Pos(y->HfVx())).Length();
    x = x->NextHf();
    y = y->PrevHf();
  } while (y != b);
  return sum;
}

void brSsOp0::MatchLoops(brLoop *l1, brLoop *l2, brVertex *va, brVertex *vb, brHalf **h1,
                         brHalf **h2) {
  char u[16] = {0};
  brCurWorld->MakeTmpName("V%", u);
  brHalf *a0 = l1->LpHf(), *b0 = l2->LpHf(), *a = a0, *b = b0;
  brHalf *f1 = nullptr, *f2 = nullptr;
  bool backA = false, backB = false;
  while (true) {
    if (Marked(a->HfVx(), u) || Marked(b->HfVx(), u)) break;
    Mark(a->HfVx(), u);
    Mark(b->HfVx(), u);
    if (va && a->HfVx() == va) f1 = a;
    if (vb && b->HfVx() == vb) f2 = b;
    a = a->NextHf();
    b = b->NextHf();
    backA = a == a0;
    backB = b == b0;
    if (backA || backB) break;
  }
  for (brLoop *l : {l1, l2}) {
    brHalf *h = l->LpHf();
    do {
      Unmark(h->HfVx(), u);
      h = h->NextHf();
    } while (h != l->LpHf());
  }
  if (!(backA && backB)) throw brErrInvSurface(kSrc, __LINE__);
  if (va && vb) {
    if (!f1 || !f2) throw brErrInvSurface(kSrc, __LINE__);
    *h1 = f1;
    *h2 = f2;
    return;
  }
  // No edge may join the two loops already.
  brHalf *x = a0;
  do {
    brHalf *y = b0;
    do {
      if (CvsOfVxPair(x->HfVx()->VxPt(), y->HfVx()->VxPt()).Size() > 0)
        throw brErrInvSurface(kSrc, __LINE__);
      y = y->NextHf();
    } while (y != b0);
    x = x->NextHf();
  } while (x != a0);
  double best = std::numeric_limits<double>::infinity();
  brHalf *pick = b0, *y = b0;
  do {
    double d = LoopDist(a0, y);
    if (d < best) {
      best = d;
      pick = y;
    }
    y = y->NextHf();
  } while (y != b0);
  *h1 = a0;
  *h2 = pick;
}

brArray<brSurface *> brSsOp0::BridgeFacesSS(brSurface *s1, brSurface *s2, brPoint *p1,
                                            brPoint *p2) {
  brRndOp0::CheckSurfaceSet(s1, 1);
  brRndOp0::CheckSurfaceSet(s2, 1);
  brFace *f1 = s1->SfFc(), *f2 = s2->SfFc();
  if (s1 == s2 || f1 == f2) throw brErrInvSurface(kSrc, __LINE__);
  if (SetType(f1) != SetType(f2)) throw brErrInvSurface(kSrc, __LINE__);
  if (GroupOf(f1) != GroupOf(f2)) throw brErrInvSurface(kSrc, __LINE__);
  if (!SingleLoop(f1) || !SingleLoop(f2)) throw brErrInvSurface(kSrc, __LINE__);
  if (!HasEdges(f1->TopLp()) || !HasEdges(f2->TopLp())) throw brErrInvSurface(kSrc, __LINE__);
  brVertex *va = nullptr, *vb = nullptr;
  if (p1 && p2) {
    va = p1->ElID() > 0 ? p1->PtVx() : nullptr;
    vb = p2->ElID() > 0 ? p2->PtVx() : nullptr;
    if (!va || !vb) throw brErrInvSurface(kSrc, __LINE__);
  }
  brHalf *h1 = nullptr, *h2 = nullptr;
  MatchLoops(f1->TopLp(), f2->TopLp(), va, vb, &h1, &h2);
  int corners = 0;
  for (brHalf *h = h1; corners == 0 || h != h1; h = h->NextHf()) corners++;
  brEuler *eu = Eu();
  eu->KFMRH(f1, f2->TopLp());
  eu->MEKR(h1, h2, nullptr);
  std::vector<brSurface *> out{f1->FcSf()};
  brHalf *stop = h2->PrevHf();
  for (int guard = 0; guard <= corners; guard++) {
    h1 = h1->NextHf();
    h2 = h2->PrevHf()->MateHf()->PrevHf();
    if (h1 == stop) break;
    eu->MEF(h1, h2, nullptr);
    out.push_back(h1->HfLp()->LpFc()->FcSf());
  }
  return ToArr(out);
}

// ---- cuts --------------------------------------------------------------------------------------

namespace {

// Calls f on the half-edges met turning around h's start vertex from h (h alone when it has no
// edge); their number.
template <class F> int EachInFan(brHalf *h, F f) {
  int n = 0, most = h->HfVx()->VxHfNum();
  brHalf *x = h;
  do {
    f(x);
    brHalf *mt = x->HfEd() ? x->MateHf() : nullptr;
    x = mt ? mt->NextHf() : h;
  } while (x != h && ++n <= most);
  return n + (x == h);
}

// The part of a shell left by a cut is taken down. Where loops touch at a vertex (the vertex has
// several fans of faces), the fans stay apart through every raw operation that takes a shell
// down, so a remainder holding faces of two fans of one vertex could never be taken down: such a
// cut is refused before anything changes.
void RefuseTouchingRemainders(std::vector<brFace *> const &F, std::unordered_set<int> const &cut) {
  std::unordered_set<brShell *> shells;
  for (brFace *f : F) {
    brShell *s = f->FcShl();
    if (!shells.insert(s).second) continue;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
      brHalf *h = v->VxHf();
      if (!h || EachInFan(h, [](brHalf *) {}) == v->VxHfNum()) continue;
      // Rare: the whole shell is searched for the vertex's half-edges, fan by fan.
      std::unordered_set<brHalf *> seen;
      int kept = 0;
      for (brFace *g = s->TopFc(); g; g = g->NextFc())
        for (brLoop *l = g->TopLp(); l; l = l->NextLp()) {
          brHalf *y0 = l->LpHf(), *y = y0;
          if (!y) continue;
          do {
            if (y->HfVx() == v && !seen.count(y)) {
              bool rest = false;
              EachInFan(y, [&](brHalf *x) {
                seen.insert(x);
                rest = rest || !cut.count(x->HfLp()->LpFc()->ElID());
              });
              if (rest && ++kept > 1) throw brErrInvSurface(kSrc, __LINE__);
            }
            y = y->NextHf();
          } while (y != y0);
        }
    }
  }
}

}  // namespace

brArray<brSurface *> brSsOp0::CutFacesSS(brArray<brSurface *> const &surfaces) {
  for (int i = 0; i < surfaces.Size(); i++) brRndOp0::CheckSurfaceSet(surfaces[i], 1);
  return CutFaceShells(surfaces);
}

brArray<brSurface *> brSsOp0::CutFaceShells(brArray<brSurface *> const &surfaces) {
  std::vector<brFace *> F;
  std::unordered_set<int> ids;
  for (int i = 0; i < surfaces.Size(); i++) {
    brFace *f = surfaces[i]->SfFc();
    if (ids.insert(f->ElID()).second) F.push_back(f);
  }
  RefuseTouchingRemainders(F, ids);
  char u[16] = {0};
  brCurWorld->MakeTmpName("_%", u);
  for (brFace *f : F) {
    brShell *s = f->FcShl();
    if (Marked(s, u)) continue;
    Mark(s, u);
    for (brFace *g = s->TopFc(); g; g = g->NextFc())
      if (!g->FcSf()) Mark(g, u);
  }
  brArray<brShell *> shells = SeparateFaces(ToArr(F), 0, 0, u);
  brEuler *eu = Eu();
  std::vector<brSurface *> out;
  for (int i = 0; i < shells.Size(); i++) {
    brShell *s = shells[i];
    // The remainder of a source shell holds none of the faces cut out, whichever side of the
    // cut kept the source shell itself.
    bool keeps = false;
    for (brFace *g = s->TopFc(); g && !keeps; g = g->NextFc()) keeps = ids.count(g->ElID()) > 0;
    Unmark(s, u);
    if (!keeps) {
      eu->KillShl(s);
      continue;
    }
    for (brFace *g = s->TopFc(); g; g = g->NextFc()) {
      if (g->FcSf()) continue;
      if (Marked(g, u)) {
        Unmark(g, u);
      } else {
        brSurface none;
        eu->MkFcSf(g, &none);
        out.push_back(g->FcSf());
      }
    }
  }
  return ToArr(out);
}

// ---- holes -------------------------------------------------------------------------------------

int brSsOp0::HoleFaceSS(brSurface *s, brArray<brSurface *> const &holes) {
  brRndOp0::CheckSurfaceSet(s, 1);
  brFace *f = s->SfFc();
  std::unordered_set<brFace *> seen{f};
  for (int i = 0; i < holes.Size(); i++) {
    brRndOp0::CheckSurfaceSet(holes[i], 1);
    brFace *h = holes[i]->SfFc();
    if (SetType(h) != SetType(f)) throw brErrInvSurface(kSrc, __LINE__);
    if (GroupOf(h) != GroupOf(f)) throw brErrInvSurface(kSrc, __LINE__);
    if (!SingleLoop(h)) throw brErrInvSurface(kSrc, __LINE__);
    // The face itself is refused by the operator that would make it its own hole, asked here
    // before any hole is made; a face named twice would be gone by its second turn.
    if (h == f) Eu()->KFMRH(f, h->TopLp());
    if (!seen.insert(h).second) throw brErrInvSurface(kSrc, __LINE__);
  }
  for (int i = 0; i < holes.Size(); i++) Eu()->KFMRH(f, holes[i]->SfFc()->TopLp());
  return holes.Size();
}

brArray<brSurface *> brSsOp0::FillHoleSS(brSurface *s) {
  brRndOp0::CheckSurfaceSet(s, 1);
  brFace *f = s->SfFc();
  std::vector<brLoop *> rings;
  for (brLoop *l = f->TopLp(); l; l = l->NextLp())
    if (l != f->OutLp()) rings.push_back(l);
  std::vector<brSurface *> out;
  for (brLoop *l : rings) {
    Eu()->MFKRH(l);
    brFace *nf = l->LpFc();
    if (nf->FcSf()) out.push_back(nf->FcSf());
  }
  return ToArr(out);
}

brArray<brSurface *> brSsOp0::MkFcSfSS(brArray<brCurve *> const &curves) {
  for (int i = 0; i < curves.Size(); i++) brRndOp0::CheckCurveSet(curves[i], 1, -1);
  std::vector<brSurface *> out;
  for (int i = 0; i < curves.Size(); i++) {
    brEdge *e = curves[i]->CvEd();
    for (brHalf *h : {e->LfHf(), e->RtHf()}) {
      brFace *g = h->HfLp()->LpFc();
      if (g->FcSf()) continue;
      brSurface none;
      Eu()->MkFcSf(g, &none);
      out.push_back(g->FcSf());
    }
  }
  return ToArr(out);
}

// ---- openings ----------------------------------------------------------------------------------

brArray<brCurve *> brSsOp0::OpenHolesSS(brArray<brSurface *> const &surfaces) {
  std::vector<brFace *> faces;
  std::unordered_set<brFace *> seen;
  for (int i = 0; i < surfaces.Size(); i++) {
    brRndOp0::CheckSurfaceSet(surfaces[i], 1);
    brFace *f = surfaces[i]->SfFc();
    if (!SingleLoop(f)) throw brErrInvSurface(kSrc, __LINE__);
    if (seen.insert(f).second) faces.push_back(f);
  }
  char u[16] = {0};
  brCurWorld->MakeTmpName("_%", u);
  brEuler *eu = Eu();
  brModel *m = Cur();
  std::vector<int> shells;
  auto remember = [&shells](brShell *s) {
    if (std::find(shells.begin(), shells.end(), s->ElID()) == shells.end()) shells.push_back(s->ElID());
  };
  for (brFace *f : faces) {
    eu->SetFcSfData(f);
    brHalf *h0 = f->TopLp()->LpHf(), *h = h0;
    do {
      if (brEdge *e = h->HfEd()) Mark(e, u);
      h = h->NextHf();
    } while (h != h0);
    remember(f->FcShl());
  }
  std::vector<int> kept;
  for (size_t k = 0; k < shells.size(); k++) {
    brShell *s = m->FindShl(shells[k]);
    if (!s) continue;
    KillBareEdges(s);
    s = m->FindShl(shells[k]);
    if (!s) continue;
    kept.push_back(shells[k]);
    std::vector<brFace *> open;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (!f->FcSf() && f->TopLp() && f->TopLp()->NextLp()) open.push_back(f);
    for (brFace *f : open) {
      std::vector<brLoop *> rings;
      for (brLoop *l = f->TopLp(); l; l = l->NextLp())
        if (l != f->OutLp()) rings.push_back(l);
      for (brLoop *l : rings) {
        eu->MFKRH(l);
        brShell *ns = l->LpFc()->FcShl();
        if (ns != f->FcShl()) remember(ns);
      }
    }
  }
  std::vector<brCurve *> out;
  for (int id : kept) {
    brShell *s = m->FindShl(id);
    if (!s) continue;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (f->FcSf() || !SingleLoop(f) || Marked(f, u)) continue;
      brHalf *h0 = f->TopLp()->LpHf(), *h = h0;
      do {
        brEdge *e = h->HfEd();
        if (e && Marked(e, u)) {
          Mark(f, u);
          out.push_back(e->EdCv());
          break;
        }
        h = h->NextHf();
      } while (h != h0);
    }
  }
  // The marks stay on the surviving edges of the opened faces and on the openings reported; they
  // are temporary attributes and never saved.
  return ToArr(out);
}
