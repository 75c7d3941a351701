// Clean-up routines of a shell's topology: degenerate faces merged into their neighbours,
// edges joined at vertices of valence 2, and faces that carry the same surface merged. Every
// change goes through the Euler operators, so each step is journalled.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

int SsTypeOf(brShell const *s) { return s && s->ShlSs() ? s->ShlSs()->SsType() : -1; }
int CsTypeOf(brShell const *s) { return s && s->ShlCs() ? s->ShlCs()->CsType() : -1; }

brArray<brShell *> ShellOrNone(int id) {
  brShell *r = Cur()->FindShl(id);
  return r ? brArray<brShell *>(&r, 1) : brArray<brShell *>();
}

// A curve that is automatic, has no datum or is a straight line.
bool Straight(brCurve const &c) { return c.TstAuto() || !c.CvData() || c.CvType() == 1; }
bool Straight(brCurve const *c) { return !c || Straight(*c); }

int HalfCount(brLoop const *l) {
  int n = 0;
  brHalf *h0 = l->LpHf(), *h = h0;
  if (!h) return 0;
  do {
    n++;
    h = h->NextHf();
  } while (h && h != h0 && n < 3);
  return n;
}

int LoopCount(brFace const *f) {
  int n = 0;
  for (brLoop *l = f->TopLp(); l && n < 2; l = l->NextLp()) n++;
  return n;
}

// The half-edge's curve along it; an edge without a curve datum of its own runs straight
// between its vertices.
brCurve AlongCurve(brHalf const *h, double tol) {
  brCurve const *c = h->HfEd() ? h->HfEd()->EdCv() : nullptr;
  if (Straight(c)) {
    brCurve l;
    l.SetLine(Pos(h->HfVx()), Pos(h->NextHf()->HfVx()), tol);
    return l;
  }
  return h->HfCv();
}

// Gives the edge the curve c, which runs along h (automatic when c is straight).
void SetEdgeCurve(brHalf *h, brCurve const &c) {
  brEdge *e = h->HfEd();
  if (Straight(c)) {
    if (!Straight(e->EdCv())) {
      brCurve none;
      Eu()->ChgCvData(e, &none);
    }
    return;
  }
  brCurve along = e->LfHf() == h ? c : c.Reversed();
  Eu()->ChgCvData(e, &along);
}

// The number of knot spans of the curve's datum (a line or a Bezier curve counts one).
int SpanCount(brCurve const &c) {
  if (!c.CvData() || c.CvType() == 1 || c.CvType() == 2) return 1;
  brArray<double> prm;
  c.KnotData(&prm, nullptr, nullptr);
  return std::max(1, prm.Size() - 1);
}

// A cubic Bezier curve rewritten as a composite of one cubic span over 0..1 (in running
// direction): its four control points under the clamped knots 0,0,0,0,1,1,1,1. The curve itself
// where the library has no composites.
brCurve AsComposite(brCurve const &c) {
  if (c.CvType() != 2) return c;
  brArray<brVector> p = c.CtlPnts();
  if (p.Size() != 4) return c;
  if (c.TstDir()) std::reverse(p.Data(), p.Data() + 4);
  double const knots[8] = {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0};
  try {
    brCurve k;
    k.SetCompoIdx(4, knots, p.Data(), c.CvTol(), c.CvTol());
    return k;
  } catch (brError const &) {
    brCurve b;
    b.SetBez3(p.Data(), c.CvTol());
    return b;
  }
}

// The half-edge from vertex a to vertex b, if an edge joins them.
brHalf *HalfBetween(brVertex *a, brVertex *b) {
  brHalf *h0 = a ? a->VxHf() : nullptr, *h = h0;
  if (!h || !h->HfEd()) return nullptr;
  int guard = 0;
  do {
    if (h->NextHf()->HfVx() == b) return h;
    brHalf *m = h->MateHf();
    if (!m) break;
    h = m->NextHf();
  } while (h != h0 && ++guard < 1000000);
  return nullptr;
}

}  // namespace

// ---- degenerate faces ------------------------------------------------------------------------

brArray<brShell *> brSsOp0::KillDegenFaces(brShell *s, double tol, int extra) {
  if (!s->ShlSs()) return brArray<brShell *>(&s, 1);
  brModel *m = Cur();
  brEuler *eu = Eu();
  int sid = s->ElID();
  auto degenerate = [](brFace *f) { return f->FcSf() && LoopCount(f) == 1 && f->IsDegen(); };
  std::vector<int> fcs;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (degenerate(f)) fcs.push_back(f->ElID());
  for (int id : fcs) {
    brFace *f = m->FindFc(id);
    if (!f || !degenerate(f)) continue;
    brHalf *e = f->TopLp()->LpHf();
    brHalf *g = e->MateHf();
    if (!g || g->HfLp()->LpFc() == f) continue;
    if (!g->HfLp()->LpFc()->FcSf()) eu->SetFcSfData(f);
    eu->KEF(g, e, nullptr);
  }

  bool changed = false;
  if (extra) {
    double dt = Eps()->DistTol();
    std::vector<int> all;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) all.push_back(f->ElID());
    for (int id : all) {
      brFace *fc = m->FindFc(id);
      if (!fc || !fc->FcSf() || LoopCount(fc) != 1) continue;
      brLoop *lp = fc->OutLp() ? fc->OutLp() : fc->TopLp();
      brVector n;
      lp->LpNrm(n, nullptr, nullptr);
      if (n.Length() <= dt) {
        eu->SetFcSfData(fc);
        changed = true;
        continue;
      }
      if (HalfCount(lp) != 2) continue;
      brHalf *f = lp->LpHf(), *g = f->NextHf();
      bool same = false;
      try {
        brCurve cf = AlongCurve(f, tol).WithTol(tol);
        brCurve cg = AlongCurve(g, tol).Reversed().WithTol(tol);
        same = cf.IsSame(cg, 1, tol) || cf.IsSame(cg.Reversed(), 1, tol);
      } catch (brError const &) {
        same = false;
      }
      if (!same) continue;
      changed = true;
      eu->SetFcSfData(fc);
      brHalf *across = g->MateHf();
      if (across && HalfCount(across->HfLp()) == 2) std::swap(f, g);
      brCurve const *fcv = f->HfEd()->EdCv();
      if (Straight(fcv)) {
        if (!Straight(g->HfEd()->EdCv())) {
          brCurve none;
          eu->ChgCvData(g->HfEd(), &none);
        }
      } else {
        // f and g run opposite ways round the loop, so their edges run the same way exactly
        // when one of the two is its edge's left half-edge; otherwise the curve turns round.
        bool fl = f->HfEd()->LfHf() == f, gl = g->HfEd()->LfHf() == g;
        brCurve c = fl == gl ? fcv->Reversed() : *fcv;
        eu->ChgCvData(g->HfEd(), &c);
      }
    }
  }

  if (KillBareEdges(s)) return brArray<brShell *>();
  s = m->FindShl(sid);
  if (!s) return brArray<brShell *>();
  if (!changed) return brArray<brShell *>(&s, 1);
  double dt = Eps()->DistTol();
  brArray<brShell *> first = SewShells(brArray<brShell *>(&s, 1), dt, 0, 0, 1, nullptr, nullptr, nullptr);
  return SewShells(first, dt, 1, 0, 1, nullptr, nullptr, nullptr);
}

// ---- joining edges at vertices of valence 2 ----------------------------------------------------

brArray<brShell *> brSsOp0::JoinEdges(brShell *s, double tol) {
  brModel *m = Cur();
  brEuler *eu = Eu();
  int sid = s->ElID();
  int T = SsTypeOf(s), C = CsTypeOf(s);
  std::vector<int> vxs;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) vxs.push_back(v->ElID());
  for (int vid : vxs) {
    brVertex *v = m->FindVx(vid);
    if (!v || !v->VxHf()) continue;
    brHalf *h = v->VxHf();
    if (!h->HfEd()) {
      if (T < 0) continue;
      brFace *f = h->HfLp()->LpFc();
      if (h->HfLp() != f->OutLp()) f = eu->MFKRH(h->HfLp()) ? h->HfLp()->LpFc() : f;
      brShell *hs = f->FcShl();
      // Only a vertex that is the whole shell can go with its face and shell.
      if (LoopCount(f) == 1 && hs->TopFc() == f && !f->NextFc() && hs->TopVx() == v && !v->NextVx()) {
        if (f->FcSf()) eu->SetFcSfData(f);
        eu->KVFSS(h, nullptr, nullptr, nullptr);
      }
      continue;
    }
    brHalf *hm = h->MateHf();
    if (!hm || h->PrevHf() == hm) continue;
    brHalf *t = hm->NextHf();
    if (!t || !t->HfEd() || t->HfEd() == h->HfEd()) continue;
    if (!t->MateHf() || t->MateHf()->NextHf() != h || t->PrevHf() == t->MateHf()) continue;
    if (v->IsAttrSeam(0xffff)) continue;

    brCurve c1 = AlongCurve(hm, tol), c2 = AlongCurve(t, tol);
    bool d1 = !Straight(hm->HfEd()->EdCv()), d2 = !Straight(t->HfEd()->EdCv());
    if ((T == 2 || C == 2) && d1 && d2) {
      c1 = AsComposite(c1);
      c2 = AsComposite(c2);
      brVector mid = (c1.EndPnt() + c2.StrPnt()) * 0.5;
      brVector a = mid - c1.EndVec(), b = mid + c2.StrVec();
      brVector ab = b - a;
      double len = ab.Length();
      double ctol = std::max(c1.CvTol(), c2.CvTol());
      if (len > 0) {
        brVector dir = ab / len;
        double along = (mid - a) * dir;
        brVector foot = a + dir * along;
        if (along >= -ctol && along <= len + ctol && foot.Dist(mid) <= ctol) {
          c1 = c1.ChgVec(2, dir * (c1.EndVec() * dir));
          c2 = c2.ChgVec(1, dir * (c2.StrVec() * dir));
          SetEdgeCurve(hm, c1);
          SetEdgeCurve(t, c2);
        }
      }
    }

    int ok = 0;
    brCurve joined;
    try {
      joined = c1.Join(brCurve(), c2, &ok, nullptr, nullptr);
    } catch (brError const &) {
      ok = 0;
    }
    if (ok && joined.CvData() && !joined.TstAuto()) {
      eu->KVE(h, nullptr);
      continue;
    }
    if (T == 0 || C == 0) continue;
    if (SpanCount(c1) > 1 || SpanCount(c2) > 1) continue;
    brCurve cand;
    if (!d1 && !d2) {
      cand.SetLine(c1.StrPnt(), c2.EndPnt(), c1.CvTol());
    } else {
      brVector s1 = c1.StrVec(), e2 = c2.EndVec();
      double l1 = s1.Length(), l2 = e2.Length();
      if (l1 <= 0 || l2 <= 0) continue;
      double third = (c1.Length(0, 1) + c2.Length(0, 1)) / 3.0;
      brVector p[4] = {c1.StrPnt(), c1.StrPnt() + s1 * (third / l1), c2.EndPnt() - e2 * (third / l2),
                       c2.EndPnt()};
      cand.SetBez3(p, c1.CvTol());
    }
    double dist = 0, prm = 0;
    brVector foot;
    if (!cand.Project(Pos(v), &foot, &prm, &dist, 1, -1.0, 0, 0.5) || dist > tol) continue;
    brVertex *w1 = hm->HfVx(), *w2 = t->NextHf()->HfVx();
    // Both edges take an empty curve through the exchange, straight ones too, so that every
    // exchange is journalled and its hooks are called.
    brCurve none;
    eu->ChgCvData(hm->HfEd(), &none);
    eu->ChgCvData(t->HfEd(), &none);
    eu->KVE(h, nullptr);
    if (!Straight(cand))
      if (brHalf *r = HalfBetween(w1, w2)) SetEdgeCurve(r, cand);
  }
  return ShellOrNone(sid);
}

// ---- faces with the same surface ---------------------------------------------------------------

namespace {

// Whether the two surfaces are one: automatic ones only as planes facing the same way.
bool SameSurface(brSurface *a, brSurface *b) {
  try {
    if (a->TstAuto() || b->TstAuto()) {
      if (a->SfType() != 1 || b->SfType() != 1) return false;
      brVector na, nb;
      a->Eval(0.5, 0.5, nullptr, nullptr, nullptr, &na);
      b->Eval(0.5, 0.5, nullptr, nullptr, nullptr, &nb);
      if (na * nb < 0) return false;
      return a->IsSame(*b, 1, 0.0) != 0;
    }
    if (a->TstNorm() != b->TstNorm()) return false;
    return a->IsSame(*b, 0, 0.0) != 0;
  } catch (brError const &) {
    return false;
  }
}

}  // namespace

brArray<brShell *> brSsOp0::MergeFaces(brShell *s) {
  if (!s->ShlSs()) return brArray<brShell *>(&s, 1);
  brModel *m = Cur();
  brEuler *eu = Eu();
  brHstOp *hst = brCurWorld->HstOpCell.InUse;
  int sid = s->ElID();
  std::vector<int> eds;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) eds.push_back(e->ElID());
  for (int eid : eds) {
    brEdge *e = m->FindEd(eid);
    if (!e) continue;
    brHalf *o = e->LfHf(), *v = e->RtHf();
    if (!o || !v || o->HfLp() == v->HfLp()) continue;
    brFace *fo = o->HfLp()->LpFc(), *fv = v->HfLp()->LpFc();
    // Two loops of one face are a ring, not two faces to merge.
    if (fo == fv) continue;
    brSurface *so = fo->FcSf(), *sv = fv->FcSf();
    if (!so && !sv) {
      eu->KEF(o, v, nullptr);
      continue;
    }
    if (!so || !sv) continue;
    if (e->IsAttrSeam(0xffff)) continue;
    if (!SameSurface(so, sv)) continue;
    int foId = fo->ElID(), fvId = fv->ElID();
    int mark = hst->PutMark();
    if (so->TstAuto() != sv->TstAuto()) {
      brSurface empty;
      eu->ChgSfData(so->TstAuto() ? fv : fo, &empty);
    }
    eu->KEF(o, v, nullptr);
    brFace *kept = m->FindFc(foId);
    if (!kept) kept = m->FindFc(fvId);
    bool undo = false;
    brSurface *ks = kept ? kept->FcSf() : nullptr;
    if (ks) {
      try {
        if (ks->TstAuto() && !ks->HasData()) undo = true;
        else if (ks->SfType() == 1 && ks->PlgnCache(1, 0, 0, 0, 0, 0.0).TstErr()) undo = true;
      } catch (brError const &) {
        undo = true;
      }
    }
    if (undo)
      hst->UndoMark(mark);
    else
      hst->ClrMark(mark);
  }
  return ShellOrNone(sid);
}
