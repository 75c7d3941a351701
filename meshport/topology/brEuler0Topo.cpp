// The Euler operators of vertices, edges, faces and loops: checks first (brErrInvEuler before
// any change), then the attribute hooks, the designations that the raw operation demands set by
// journalled marks, the raw operation, and the geometry of the new elements.
#include <cmath>

#include "brBasic0.h"
#include "brEuler0.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brEuler0Topo";

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

// The hooks of the registered kind-1 prototypes: before a change in registration order, after it
// in reverse order; of the class -1 prototypes only unless both is set. Hooks carry attribute
// values along; while no shell part holds one they are skipped, which spares a bulk build a
// pass over every prototype per operator.
constexpr bool kBoth = true;
template <class F> void Pre(F f, bool both = false) {
  if (brElem::AnyShellAttr()) brEuler0::HooksUp(f, both);
}
template <class F> void Post(F f, bool both = false) {
  if (brElem::AnyShellAttr()) brEuler0::HooksDown(f, both);
}

// A half-edge taken before a change, handed to the hooks after it only while it lives.
class Kept {
public:
  explicit Kept(brHalf *h) : m_h(h), m_id(h ? h->ElID() : 0) {}
  brHalf *Get() const {
    brModel *m = brCurWorld->CurMdl();
    return m_h && m && m->FindElem(m_id, EL_HALF) == m_h ? m_h : nullptr;
  }

private:
  brHalf *m_h;
  int m_id;
};

// Curve acceptance: null, automatic and datum-less curves pass (the edge is then straight); a
// curve with a datum must lie in 3-D, must not be a line (a straight edge takes no curve) and at
// level 0 must be a cubic Bezier. Its ends must then meet the points ps and pe; the curve to
// attach is returned (a copy in fitted whose ends sit on the points, where that is needed).
brCurve const *AcceptCurve(brCurve const *c, brPoint const *ps, brPoint const *pe, bool level1,
                           brCurve &fitted) {
  if (!c || c->TstAuto() || !c->CvData()) return c;
  Need(c->SpType() == 0, 10);
  Need(c->CvType() != 1, 11);
  Need(level1 || c->CvType() == 2, 12);
  return brEuler0::FitCvEnds(c, ps, pe, fitted, 13);
}

bool CvAuto(brEdge const *e) { return !e->EdCv() || e->EdCv()->TstAuto() || !e->EdCv()->CvData(); }

}  // namespace

brBasic0 *brEuler0::Bas() { return static_cast<brBasic0 *>(brCurWorld->BasicCell.InUse); }
brModel *brEuler0::Cur() { return brCurWorld ? brCurWorld->CurMdl() : nullptr; }

// ---- attributes --------------------------------------------------------------------------

void brEuler0::NOP(int mark) {
  Need(mark > 0, 20);
  Bas()->NOP(mark, Cur());
}

namespace {

void ChkAttrTarget(brBasic *b, brElem *e, int line) {
  Need(e && e->ElID() != 0, line);
  int t = e->ElType();
  Need(!((t >= 16 && t <= 21) || t == 23 || t == 24 || t == 43 || t == 48 || t == 49), line + 1);
  Need(b->ChkElem(e) != 0, line + 2);
}

void ChkAttrName(brElem *e, brAtData const *a, int line) {
  Need(a != nullptr, line);
  char const *name = a->AtName();
  brModel *m = e->PrMdl();
  // A name that is not journalled may be set only where a journalling history records it.
  if (brAtData::AtType(name) != 1) Need(m && m->LcHst() && m->LcHst()->HstMode() != 0, line + 1);
  Need(brCurWorld->FindAttr(name) != nullptr, line + 2);
  Need((a->OwnerMask() & (1 << (12 + (e->ElType() & 15)))) != 0, line + 3);
}

}  // namespace

brPtr<brAtData> brEuler0::SetAttr(brElem *e, brPtr<brAtData> attr) {
  ChkAttrTarget(Bas(), e, 30);
  ChkAttrName(e, attr, 33);
  brPtr<brAtData> old = Bas()->DELAT(e, attr->AtName());
  Bas()->SETAT(e, attr);
  return old;
}

brPtr<brAtData> brEuler0::DelAttr(brElem *e, char const *name) {
  ChkAttrTarget(Bas(), e, 40);
  return Bas()->DELAT(e, name);
}

brPtr<brAtData> brEuler0::ChgAttr(brElem *e, brPtr<brAtData> attr, int pos, int n) {
  ChkAttrTarget(Bas(), e, 50);
  ChkAttrName(e, attr, 53);
  return Bas()->CHGAT(e, attr, pos, n);
}

// ---- shells of one vertex ----------------------------------------------------------------

brHalf *brEuler0::MVFSS(int type, brPoint const *p, brSurface const *s) {
  if (type == 3) throw brErrNoModule(kSrc, 60);
  brModel *m = Cur();
  Need(m != nullptr, 61);
  Need(s == nullptr, 62);
  brBasic0 *b = Bas();
  brHalf *h = b->MVFS(m);
  if (p) b->TPT3(h->HfVx(), RegPt(p));
  brSfSet *ss = b->MSS(m);
  b->TTYSS(ss, type);
  b->TSS(h->HfVx()->VxShl(), ss);
  Post([&](brAtData *a) { a->OnMVFSS(h); });
  return h;
}

brHalf *brEuler0::MVFCS(int type, brPoint const *p) {
  if (type == 3) throw brErrNoModule(kSrc, 70);
  brModel *m = Cur();
  Need(m != nullptr, 71);
  brBasic0 *b = Bas();
  brHalf *h = b->MVFS(m);
  if (p) b->TPT3(h->HfVx(), RegPt(p));
  brCvSeq *cs = b->MCS(m);
  b->TTYCS(cs, type);
  b->TCS(h->HfVx()->VxShl(), cs);
  Post([&](brAtData *a) { a->OnMVFCS(h); });
  return h;
}

namespace {

// Checks of the shell killers: h is the only half-edge of the shell's only face and loop.
brShell *ChkLoneShell(brBasic *b, brHalf *h, int line) {
  Need(h && b->ChkElem(h), line);
  brVertex *v = h->HfVx();
  brShell *s = v->VxShl();
  brFace *f = s->TopFc();
  Need(f && !f->NextFc(), line + 1);
  Need(f->TopLp() && !f->TopLp()->NextLp(), line + 2);
  Need(s->TopVx() == v && !v->NextVx(), line + 3);
  Need(!s->TopEd() && !h->HfEd(), line + 4);
  return s;
}

void ReleaseShell(brBasic *b, brShell *s) {
  if (s->ShlGrp()) b->RELSHL(s->ShlGrp(), s);
  while (s->ShlLyrNum() > 0) {
    brArray<brLayer *> ls = s->AllShlLyr();
    brLayer *l = ls[ls.Size() - 1];
    b->SetLyrOrder(l, s, 1);
    b->RELLSHL(l, s);
  }
}

}  // namespace

void brEuler0::KVFSS(brHalf *h, int *type, brPoint *p, brSurface *sf) {
  brBasic0 *b = Bas();
  brShell *s = ChkLoneShell(b, h, 80);
  brFace *f = s->TopFc();
  Need(s->ShlSs() != nullptr, 85);
  Need(!f->FcSf(), 86);
  brVertex *v = h->HfVx();
  Pre([&](brAtData *a) { a->OnKVFSS(h); });
  b->DelElemAttr(s);
  b->DelElemAttr(f);
  b->DelElemAttr(f->TopLp());
  b->DelElemAttr(h);
  b->DelElemAttr(v);
  brSfSet *ss = s->ShlSs();
  b->DSS(ss);
  int t = b->DTYSS(ss);
  b->MRKSS(ss);
  b->KSS(ss);
  if (type) *type = t;
  if (v->VxPt()) {
    if (p) *p = *v->VxPt();
    RemovePt(v);
  }
  ReleaseShell(b, s);
  b->MRKSHL(s);
  b->KVFS(h);
  if (sf) *sf = brSurface();
}

void brEuler0::KVFCS(brHalf *h, int *type, brPoint *p) {
  brBasic0 *b = Bas();
  brShell *s = ChkLoneShell(b, h, 90);
  Need(s->ShlCs() != nullptr, 95);
  brFace *f = s->TopFc();
  brVertex *v = h->HfVx();
  Pre([&](brAtData *a) { a->OnKVFCS(h); });
  b->DelElemAttr(s);
  b->DelElemAttr(f);
  b->DelElemAttr(f->TopLp());
  b->DelElemAttr(h);
  b->DelElemAttr(v);
  brCvSeq *cs = s->ShlCs();
  b->DCS(cs);
  int t = b->DTYCS(cs);
  b->MRKCS(cs);
  b->KCS(cs);
  if (type) *type = t;
  if (v->VxPt()) {
    if (p) *p = *v->VxPt();
    RemovePt(v);
  }
  ReleaseShell(b, s);
  b->MRKSHL(s);
  b->KVFS(h);
}

// ---- edges and vertices ------------------------------------------------------------------

void brEuler0::MEV(brHalf *h, brPoint const *p, brCurve const *c) {
  brBasic0 *b = Bas();
  Need(h && b->ChkElem(h), 100);
  brCurve fitted;
  c = AcceptCurve(c, h->HfVx()->VxPt(), p, IsLevel1(), fitted);
  Pre([&](brAtData *a) { a->PreMEV(h); });
  b->MRKHFLP(h);
  b->MRKHFVX(h);
  b->MEV(h);
  brHalf *hB = h->PrevHf();
  if (p) b->TPT3(hB->HfVx(), RegPt(p));
  b->TCV3(hB->HfEd(), RegCv(c, 0));
  Post([&](brAtData *a) { a->PostMEV(hB); });
}

void brEuler0::KevBody(brHalf *h) {
  brBasic0 *b = Bas();
  brEdge *e = h->HfEd();
  if (e->RtHf() != h) b->XCHGHF(e);
  brHalf *m = h->MateHf();
  RemoveCv(e);
  RemovePt(h->HfVx());
  b->MRKED(e, 0);
  b->MRKVX(h->HfVx(), 0);
  b->MRKHFLP(h);
  b->MRKHFVX(m);
  b->KEV(h);
}

void brEuler0::KEV(brHalf *h, brPoint *p, brCurve *c) {
  brBasic0 *b = Bas();
  Need(h && b->ChkElem(h), 110);
  brEdge *e = h->HfEd();
  Need(e != nullptr, 111);
  brHalf *m = h->MateHf();
  Need(h->PrevHf() == m, 112);
  // The end vertex goes: no other fan or lone half-edge may start there.
  Need(h->HfVx()->VxHfNum() == 1, 113);
  Kept n(h->NextHf());
  Pre([&](brAtData *a) { a->PreKEV(h); });
  b->DelElemAttr(e);
  b->DelElemAttr(h);
  b->DelElemAttr(m);
  b->DelElemAttr(h->HfVx());
  if (e->RtHf() != h) b->XCHGHF(e);
  if (p && h->HfVx()->VxPt()) *p = *h->HfVx()->VxPt();
  if (c) *c = CvAuto(e) ? brCurve() : *e->EdCv();
  KevBody(h);
  Post([&](brAtData *a) { a->PostKEV(n.Get()); });
}

brPoint const *brEuler0::FindDepPt(brPoint const &p, brCvData const *d) {
  if (!d) return nullptr;
  for (brPoint const *x = p.TopDep(); x; x = x->TopDep())
    if (x->SpType() == 2 && x->BaseCv() == d) return x;
  return nullptr;
}

void brEuler0::MVE(brHalf *h, brPoint const *p) {
  brBasic0 *b = Bas();
  Need(h && b->ChkElem(h), 120);
  brEdge *e1 = h->HfEd();
  Need(e1 != nullptr, 121);
  // A curve with a datum of its own is split where the point projects onto it; the projection
  // is tried before anything runs, so that a point off the curve leaves the model as it was.
  bool automatic = CvAuto(e1);
  double td = 0.0, tol = 0.0;
  if (!automatic) {
    Need(p != nullptr, 122);
    brPoint on;
    Need(e1->EdCv()->CrossPnt(*p, &on) != 0, 123);
    brPoint const *dep = FindDepPt(on, e1->EdCv()->CvData());
    Need(dep != nullptr, 124);
    td = dep->T();
    tol = on.PtTol();
  }
  Pre([&](brAtData *a) { a->PreMVE(h); });
  brHalf *hB;
  if (automatic) {
    hB = MveBody(h, p);
  } else {
    if (e1->LfHf() != h) b->XCHGHF(e1);
    // The curve now runs from h's vertex to the far one: C2 before t goes to the new edge,
    // C1 from t on stays with e1 (none when t is the far end).
    brCurve const *c = e1->EdCv();
    double t = c->PrmFromData(td);
    brVector at;
    c->Eval(t, &at, nullptr, nullptr);
    brPoint np;
    np.SetPnt(at, tol);
    brCurve c1, c2;
    if (t >= 1.0)
      c2 = c->Copy();
    else
      c1 = c->Split(t, 1.0, nullptr, &c2, nullptr);
    b->MRKHFVX(h);
    b->MVE(h);
    hB = h->MateHf()->NextHf();
    b->TPT3(hB->HfVx(), RegPt(&np));
    RemoveCv(e1);
    b->TCV3(e1, RegCv(&c1, 0));
    b->TCV3(hB->HfEd(), RegCv(&c2, 0));
  }
  brEdge *e2 = hB->HfEd();
  Post([&](brAtData *a) { a->PostMVE(hB, e1->IsPoint(), e2->IsPoint()); }, kBoth);
}

brHalf *brEuler0::MveBody(brHalf *h, brPoint const *p) {
  brBasic0 *b = Bas();
  brEdge *e1 = h->HfEd();
  if (e1->LfHf() != h) b->XCHGHF(e1);
  b->MRKHFVX(h);
  b->MVE(h);
  brHalf *hB = h->MateHf()->NextHf();
  if (p) b->TPT3(hB->HfVx(), RegPt(p));
  b->TCV3(hB->HfEd(), RegCv(nullptr, 0));
  return hB;
}

namespace {

// A curve with a datum that shrinks to a point within its tolerance: the operators make such
// an edge automatic before they join it.
bool PointCurve(brEdge const *e) { return !CvAuto(e) && e->EdCv()->IsPoint(nullptr, 0.0); }

// The curve of the edge that KVE leaves from va to vb: c runs from va to the vertex that goes,
// b from there to vb. Refuses what cannot be joined.
brCurve KveJoin(brHalf *h) {
  brHalf *m = h->MateHf(), *g = m->NextHf();
  brEdge *e = h->HfEd(), *f = g->HfEd();
  bool cPt = PointCurve(e), bPt = PointCurve(f);
  bool cAuto = cPt || CvAuto(e), bAuto = bPt || CvAuto(f);
  if (cAuto && bAuto) return brCurve();
  brCurve c = m->HfCv(), bc = g->HfCv();
  if (!cAuto && !bAuto) {
    Need(c.CvType() == bc.CvType(), 136);
    int ok = 0;
    brCurve r = c.Join(brCurve(), bc, &ok, nullptr, nullptr);
    Need(!r.TstAuto() && r.CvData() != nullptr, 137);
    return r;
  }
  // One automatic side: it must have no length, and the other curve takes over its end.
  if (cAuto) {
    brPoint const *va = m->HfVx()->VxPt();
    Need((cPt || e->IsPoint()) && va != nullptr, 138);
    return bc.ChgPnt(1, va->PosPrm(), 1);
  }
  brPoint const *vb = h->PrevHf()->HfVx()->VxPt();
  Need((bPt || f->IsPoint()) && vb != nullptr, 139);
  return c.ChgPnt(2, vb->PosPrm(), 1);
}

}  // namespace

void brEuler0::KVE(brHalf *h, brPoint *p) {
  brBasic0 *b = Bas();
  Need(h && b->ChkElem(h), 130);
  brEdge *e = h->HfEd();
  Need(e != nullptr, 131);
  brHalf *m = h->MateHf();
  brHalf *g = m->NextHf();
  Need(g != h, 132);
  Need(h->PrevHf() == g->MateHf(), 133);
  Need(h->HfVx()->VxHfNum() == 2, 135);
  brEdge *f = g->HfEd();
  // The joined curve is made first: a join that fails refuses before any hook or change.
  brCurve r = KveJoin(h);
  Pre([&](brAtData *a) { a->PreKVE(h, h->PrevHf()->HfEd()->IsPoint(), e->IsPoint()); }, kBoth);
  if (e->RtHf() != h) b->XCHGHF(e);
  if (f->LfHf() != g) b->XCHGHF(f);
  brVertex *nv = h->HfVx();
  if (p && nv->VxPt()) *p = *nv->VxPt();
  brCurve none;
  if (PointCurve(e)) ReplaceEdCv(e, &none);
  if (PointCurve(f)) ReplaceEdCv(f, &none);
  RemoveCv(e);
  RemoveCv(f);
  RemovePt(nv);
  b->MRKED(e, 0);
  b->MRKVX(nv, 0);
  b->MRKHFLP(h->PrevHf());
  b->MRKHFLP(g);
  b->MRKHFVX(m);
  b->MRKHFVX(h);
  b->KVE(h);
  b->TCV3(f, RegCv(&r, 0));
  Post([&](brAtData *a) { a->PostKVE(g); });
}

void brEuler0::SvmeBody(brHalf *h1, brHalf *h2) {
  brBasic0 *b = Bas();
  brVertex *v = h1->HfVx();
  b->MRKHFVX(h1);
  b->SVME(h1, h2);
  brHalf *hB = h2->PrevHf();
  if (v->VxPt()) b->TPT3(hB->HfVx(), RegPt(v->VxPt()));
  b->TCV3(hB->HfEd(), RegCv(nullptr, 0));
}

void brEuler0::SVME(brHalf *h1, brHalf *h2) {
  brBasic0 *b = Bas();
  Need(h1 && b->ChkElem(h1), 140);
  Need(h2 && h1 != h2, 141);
  Need(h1->HfVx() == h2->HfVx(), 142);
  Pre([&](brAtData *a) { a->PreSVME(h1, h2); });
  SvmeBody(h1, h2);
  brHalf *hB = h2->PrevHf(), *hA = h1->PrevHf();
  Post([&](brAtData *a) { a->PostSVME(hB, hA); }, kBoth);
}

void brEuler0::JVKE(brHalf *a, brHalf *bh) {
  brBasic0 *b = Bas();
  Need(a && b->ChkElem(a), 150);
  brEdge *e = a->HfEd();
  Need(e != nullptr, 151);
  Need(bh && a != bh && bh->HfEd() == e, 152);
  Need(a->HfVx() != bh->HfVx(), 153);
  Need(a->NextHf() != bh && bh->NextHf() != a, 154);
  brPoint *pn = a->HfVx()->VxPt(), *pv = bh->HfVx()->VxPt();
  if (pn && pv) Need(pn->MapPnt(*pv, nullptr) == 1, 155);
  Need(CvAuto(e) || e->IsPoint(), 156);
  Kept nb(bh->NextHf()), na(a->NextHf());
  Pre([&](brAtData *x) { x->PreJVKE(a, bh); }, kBoth);
  if (e->RtHf() != a) b->XCHGHF(e);
  brVertex *nv = a->HfVx();
  // Points looser than the distance tolerance that lie apart: the going vertex first moves onto
  // the kept one, taking the curves that end at it along.
  if (pn && pv && pn->PtData() != pv->PtData()) {
    double dt = brCurWorld->Eps()->DistTol();
    if ((pn->PtTol() > dt || pv->PtTol() > dt) && !(pn->PosPrm() - pv->PosPrm()).IsZero(dt))
      ReplaceVxPt(nv, pv);
  }
  RemoveCv(e);
  RemovePt(nv);
  b->MRKED(e, 0);
  b->MRKVX(nv, 0);
  b->MRKHFLP(bh->NextHf());
  b->MRKHFLP(a->NextHf());
  b->MRKHFVX(a);
  b->MRKHFVX(bh);
  b->JVKE(a, bh);
  Post([&](brAtData *x) { x->PostJVKE(nb.Get(), na.Get()); });
}

void brEuler0::XCHGHF(brEdge *e) {
  Need(e && Bas()->ChkElem(e), 160);
  Pre([&](brAtData *a) { a->PreXCHGHF(e); });
  Bas()->XCHGHF(e);
  Post([&](brAtData *a) { a->PostXCHGHF(e); });
}

// ---- faces and loops ---------------------------------------------------------------------

namespace {
// A loop lies inside a face's surface when none of its corners is outside the face's outer
// boundary and at least one is inside it; the corners are asked in ring order, and the first one
// outside settles it.
bool LoopInside(brLoop *l, brSurface const &s) {
  brHalf *h0 = l->LpHf();
  if (!h0) return false;
  bool in = false;
  brHalf *h = h0;
  do {
    if (h->HfVx() && h->HfVx()->VxPt()) {
      int r = s.CrossPnt(*h->HfVx()->VxPt(), nullptr, 1);
      if (r == 0) return false;
      if (r == 2) in = true;
    }
    h = h->NextHf();
  } while (h && h != h0);
  return in;
}
}  // namespace

void brEuler0::MEF(brHalf *h1, brHalf *h2, brCurve const *c) {
  brBasic0 *b = Bas();
  Need(h1 && b->ChkElem(h1), 200);
  Need(h2 && h1->HfLp() == h2->HfLp(), 201);
  brCurve fitted;
  c = AcceptCurve(c, h1->HfVx()->VxPt(), h2->HfVx()->VxPt(), IsLevel1(), fitted);
  brLoop *L = h1->HfLp();
  brFace *f = L->LpFc();
  Pre([&](brAtData *a) { a->PreMEF(h1, h2); });
  b->MRKHFLP(h1);
  b->MRKHFVX(h1);
  b->MRKHFVX(h2);
  b->MEF(h1, h2);
  brHalf *hA = h2->PrevHf(), *hB = hA->MateHf();
  b->TCV3(hA->HfEd(), RegCv(c, 0));
  brFace *nf = hB->HfLp()->LpFc();
  if (f->FcSf()) {
    b->TSF3(nf, RegSf(f->FcSf(), 0));
    if (f->OutLp() != L && L->LpOrient() != 2) {
      brLoop *q = f->OutLp();
      b->MRKLP(L);
      b->RINGMV(L, f, nullptr);
      b->MRKLP(q);
      b->RINGMV(q, nf, nullptr);
      b->MRKLP(q);
      b->RINGMV(q, nf, nullptr);
    }
    // Holes of f that the new edge has closed into nf go with it.
    if (nf->FcSf() && f->TopLp() && f->TopLp()->NextLp()) {
      brSurface const &s = *nf->FcSf();
      for (brLoop *l = L->NextLp() ? L->NextLp() : f->TopLp(); l && l != L;) {
        brLoop *next = l->NextLp() ? l->NextLp() : f->TopLp();
        if (l != f->OutLp() && LoopInside(l, s)) {
          b->MRKLP(l);
          b->RINGMV(l, nf, nullptr);
        }
        l = next;
      }
    }
  }
  int df = f->IsDegen(), dn = nf->IsDegen();
  Post([&](brAtData *a) { a->PostMEF(hA, hB, df, dn); }, kBoth);
}

void brEuler0::KEF(brHalf *h, brHalf *bh, brCurve *c) {
  brBasic0 *b = Bas();
  Need(h && b->ChkElem(h), 210);
  brEdge *e = h->HfEd();
  Need(e != nullptr, 211);
  Need(bh && bh != h && bh->HfEd() == e, 212);
  Need(h->HfLp() != bh->HfLp(), 213);
  brFace *fa = h->HfLp()->LpFc(), *fb = bh->HfLp()->LpFc();
  Need(fa != fb, 214);
  Need(fa->OutLp() == h->HfLp() || fb->OutLp() == bh->HfLp(), 215);
  int da = fa->IsDegen(), db = fb->IsDegen();
  brSurface *sa = fa->FcSf(), *sb = fb->FcSf();
  if (!sa && sb) Need(db != 0, 216);
  if (sa && !sb) Need(db != 0, 217);
  if (sa && sb && !db && IsLevel1() && !(sa->TstAuto() && sb->TstAuto()))
    Need(!sa->TstAuto() && !sb->TstAuto() && sa->TstNorm() == sb->TstNorm() && sa->IsSame(*sb, 0, 0.0), 218);
  Pre([&](brAtData *a) { a->PreKEF(h, bh, da, db); }, kBoth);
  brHalf *x = nullptr;
  if (h->NextHf() == h && bh->NextHf() != bh) {
    SvmeBody(bh, h);
    x = h->PrevHf();
  }
  Kept first(bh->NextHf() != bh ? bh->NextHf() : h->NextHf()), nh(h->NextHf());
  if (e->LfHf() != h) b->XCHGHF(e);
  if (c) *c = CvAuto(e) ? brCurve() : *e->EdCv();
  // Loops of fb other than b's loop and its outer loop go to fa.
  brLoop *bl = bh->HfLp();
  for (brLoop *l = bl->NextLp() ? bl->NextLp() : fb->TopLp(); l && l != bl;) {
    brLoop *next = l->NextLp() ? l->NextLp() : fb->TopLp();
    if (l != fb->OutLp()) {
      b->MRKLP(l);
      b->RINGMV(l, fa, nullptr);
    }
    l = next;
  }
  if (fb->OutLp() != bl) {
    brLoop *p = fb->OutLp();
    b->MRKLP(bl);
    b->RINGMV(bl, fb, nullptr);
    b->MRKLP(p);
    b->RINGMV(p, fa, nullptr);
    b->MRKLP(p);
    b->RINGMV(p, fa, nullptr);
  }
  RemoveCv(e);
  RemoveSf(fb);
  b->MRKFC(fb, 0);
  b->MRKED(e, 0);
  b->MRKHFLP(h);
  b->MRKHFLP(bh);
  b->MRKHFVX(h);
  b->MRKHFVX(bh);
  b->KEF(h, bh);
  if (x) KevBody(x);
  Post([&](brAtData *a) { a->PostKEF(first.Get(), nh.Get()); });
}

void brEuler0::KEMR(brHalf *a, brHalf *bh, brCurve *c) {
  brBasic0 *b = Bas();
  Need(a && b->ChkElem(a), 220);
  brEdge *e = a->HfEd();
  Need(e != nullptr, 221);
  Need(bh && a != bh && bh->HfEd() == e, 222);
  Need(a->HfLp() == bh->HfLp(), 223);
  Kept nextB(bh->NextHf()), nextA(a->NextHf());
  Pre([&](brAtData *x) { x->PreKEMR(a, bh); }, kBoth);
  if (e->LfHf() != a) b->XCHGHF(e);
  if (c) *c = CvAuto(e) ? brCurve() : *e->EdCv();
  RemoveCv(e);
  brLoop *L = a->HfLp();
  brFace *f = L->LpFc();
  brHalf *na = a->NextHf() == bh ? nullptr : a->NextHf();
  b->MRKED(e, 0);
  b->MRKHFLP(a);
  b->MRKHFVX(a);
  b->MRKHFVX(bh);
  b->KEMR(a, bh);
  // The new loop holds what followed a (or the lone half-edge of b's vertex).
  brLoop *nl = f->TopLp();
  if (na) nl = na->HfLp();
  if (f->FcSf() && f->OutLp() == L && L->LpOrient() != 1 && nl->LpOrient() == 1) {
    b->MRKLP(nl);
    b->RINGMV(nl, f, nullptr);
  }
  Post([&](brAtData *x) { x->PostKEMR(nextB.Get(), nextA.Get()); });
}

void brEuler0::MEKR(brHalf *h1, brHalf *h2, brCurve const *c) {
  brBasic0 *b = Bas();
  Need(h1 && b->ChkElem(h1), 230);
  Need(h2 && h1->HfLp() != h2->HfLp() && h1->HfLp()->LpFc() == h2->HfLp()->LpFc(), 231);
  brCurve fitted;
  c = AcceptCurve(c, h1->HfVx()->VxPt(), h2->HfVx()->VxPt(), IsLevel1(), fitted);
  Pre([&](brAtData *x) { x->PreMEKR(h1, h2); }, kBoth);
  brLoop *L1 = h1->HfLp(), *L2 = h2->HfLp();
  brFace *f = L1->LpFc();
  if (f->OutLp() == L2) {
    b->MRKLP(L1);
    b->RINGMV(L1, f, nullptr);
  }
  b->MRKHFLP(h1);
  b->MRKHFLP(h2);
  b->MRKHFVX(h1);
  b->MRKHFVX(h2);
  b->MRKLP(L2);
  b->MEKR(h1, h2);
  brHalf *hA = h2->PrevHf(), *hB = h1->PrevHf();
  b->TCV3(hA->HfEd(), RegCv(c, 0));
  Post([&](brAtData *x) { x->PostMEKR(hA, hB); });
}

void brEuler0::KFMRH(brFace *f1, brLoop *lp) {
  brBasic0 *b = Bas();
  Need(f1 && b->ChkElem(f1), 240);
  Need(lp && b->ChkElem(lp), 241);
  brFace *f2 = lp->LpFc();
  Need(f1 != f2, 242);
  Need(f2->TopLp() == lp && !lp->NextLp(), 243);
  brShell *s1 = f1->FcShl(), *s2 = f2->FcShl();
  if (s1 != s2) {
    brGmElem *g1 = s1->ShlGm(), *g2 = s2->ShlGm();
    Need((g1 ? g1->ElType() : 0) == (g2 ? g2->ElType() : 0), 244);
    if (s1->ShlSs()) Need(s1->ShlSs()->SsType() == s2->ShlSs()->SsType(), 245);
    if (s1->ShlCs()) Need(s1->ShlCs()->CsType() == s2->ShlCs()->CsType(), 246);
  }
  brSurface *a = f1->FcSf(), *c = f2->FcSf();
  Need((a != nullptr) == (c != nullptr), 247);
  if (a && c && IsLevel1() && !(a->TstAuto() && c->TstAuto()))
    Need(!a->TstAuto() && !c->TstAuto() && a->TstNorm() != c->TstNorm() && a->IsSame(*c, 0, 0.0), 248);
  Pre([&](brAtData *x) { x->PreKFMRH(f1, lp); }, kBoth);
  if (s1 != s2) {
    if (!s1->ShlGrp() || s2->ShlGrp() != s1->ShlGrp() || s1->ShlGrp()->EndShl() != s2) {
      if (s2->ShlGrp()) b->RELSHL(s2->ShlGrp(), s2);
      if (s1->ShlGrp()) b->ADDSHL(s1->ShlGrp(), s2, nullptr);
    }
    while (s2->ShlLyrNum() > 0) {
      brArray<brLayer *> ls = s2->AllShlLyr();
      brLayer *l = ls[ls.Size() - 1];
      b->SetLyrOrder(l, s2, 1);
      b->RELLSHL(l, s2);
    }
    if (brSfSet *ss = s2->ShlSs()) {
      b->DSS(ss);
      b->DTYSS(ss);
      b->MRKSS(ss);
      b->KSS(ss);
    } else if (brCvSeq *cs = s2->ShlCs()) {
      b->DCS(cs);
      b->DTYCS(cs);
      b->MRKCS(cs);
      b->KCS(cs);
    }
    b->MRKSHL(s2);
    b->MRKFC(s2->TopFc(), 0);
    b->MRGSHL(s1, s2->TopFc());
  }
  RemoveSf(f2);
  b->MRKFC(f2, 0);
  b->KFMRH(f1, lp);
  Post([&](brAtData *x) { x->PostKFMRH(lp); });
}

brFace *brEuler0::MFKRH(brLoop *lp) {
  brBasic0 *b = Bas();
  Need(lp && b->ChkElem(lp), 250);
  brFace *f1 = lp->LpFc();
  Need(f1->TopLp() && f1->TopLp()->NextLp() != nullptr, 251);
  Need(f1->OutLp() != lp, 252);
  Pre([&](brAtData *x) { x->PreMFKRH(lp); });
  b->MRKLP(lp);
  b->MFKRH(lp);
  brFace *nf = lp->LpFc();
  if (f1->FcSf()) b->TSF3(nf, RegSf(f1->FcSf(), 1));
  brShell *old = f1->FcShl();
  if (SplitShl(nf)) {
    brShell *ns = nf->FcShl();
    if (brSfSet *ss = old->ShlSs()) {
      brSfSet *n = b->MSS(Cur());
      b->TTYSS(n, ss->SsType());
      b->TSS(ns, n);
    } else if (brCvSeq *cs = old->ShlCs()) {
      brCvSeq *n = b->MCS(Cur());
      b->TTYCS(n, cs->CsType());
      b->TCS(ns, n);
    }
    brArray<brLayer *> ls = old->AllShlLyr();
    for (int i = 0; i < ls.Size(); i++) {
      b->ADDLSHL(ls[i], ns, nullptr);
      b->SetLyrOrder(ls[i], ns, 0);
    }
  }
  Post([&](brAtData *x) { x->PostMFKRH(f1, lp); }, kBoth);
  return f1;
}

void brEuler0::RINGMV(brLoop *outer, brLoop *inner) {
  brBasic0 *b = Bas();
  Need(outer && inner && b->ChkElem(outer->LpFc()) && b->ChkElem(inner->LpFc()), 260);
  Need(outer != inner, 261);
  brFace *f = outer->LpFc();
  Need(inner->LpFc() == f, 262);
  Need(!f->FcSf(), 263);
  Need(f->OutLp() == outer && f->OutLp() != inner, 264);
  Pre([&](brAtData *a) { a->PreRINGMV(outer, inner); });
  b->MRKLP(inner);
  b->RINGMV(inner, f, nullptr);
  Post([&](brAtData *a) { a->PostRINGMV(outer, inner); });
}

// ---- edges by choice of operator ---------------------------------------------------------

int brEuler0::MakeEdge(brHalf *h1, brHalf *h2, brCurve const *c, brHalf **out1, brHalf **out2,
                       int seqType, int setType) {
  brBasic0 *b = Bas();
  if (h1) Need(b->ChkElem(h1), 270);
  if (h2) Need(b->ChkElem(h2), 271);
  if (h1 && h2) Need(h1->HfVx()->VxShl() == h2->HfVx()->VxShl(), 272);
  if (!(h1 && h2)) Need(c && (c->TstAuto() || c->CvData()), 273);
  auto setOut = [&](brHalf *a, brHalf *z) {
    if (out1) *out1 = a;
    if (out2) *out2 = z;
  };
  bool plain = !c || c->TstAuto() || !c->CvData() || c->CvType() == 1;
  brCurve const *cv = plain ? nullptr : c;
  if (h1 && h2) {
    if (h1->HfLp() == h2->HfLp()) {
      MEF(h1, h2, cv);
      setOut(h2->PrevHf(), h2->PrevHf()->MateHf());
    } else if (h1->HfLp()->LpFc() == h2->HfLp()->LpFc()) {
      MEKR(h1, h2, cv);
      setOut(h2->PrevHf(), h1->PrevHf());
    } else {
      setOut(nullptr, nullptr);
      return 0;
    }
    return 1;
  }
  auto endPoint = [&](bool start) {
    brPoint p;
    p.SetPnt(start ? c->StrPnt() : c->EndPnt(), c->CvTol());
    return p;
  };
  if (h1) {
    brPoint p = endPoint(false);
    MEV(h1, &p, cv);
    setOut(h1->PrevHf()->MateHf(), h1->PrevHf());
    return 1;
  }
  if (h2) {
    brPoint p = endPoint(true);
    brCurve r;
    if (cv) r = cv->Reversed();
    MEV(h2, &p, cv ? &r : nullptr);
    setOut(h2->PrevHf(), h2->PrevHf()->MateHf());
    return 1;
  }
  Need((seqType == -1) != (setType == -1), 274);
  brPoint p1 = endPoint(true), p2 = endPoint(false);
  brHalf *r = seqType == -1 ? MVFSS(setType, &p1, nullptr) : MVFCS(seqType, &p1);
  MEV(r, &p2, cv);
  setOut(r, r->NextHf());
  return 1;
}

int brEuler0::KillEdge(brHalf *p, brHalf *q, brCurve *c, brHalf **out1, brHalf **out2) {
  brBasic0 *b = Bas();
  Need(p && b->ChkElem(p), 280);
  Need(q && b->ChkElem(q), 281);
  Need(p != q, 282);
  Need(p->HfEd() && q->HfEd() == p->HfEd(), 283);
  if (c) *c = p->HfCv();
  auto setOut = [&](brHalf *a, brHalf *z) {
    if (out1) *out1 = a;
    if (out2) *out2 = z;
  };
  setOut(nullptr, nullptr);
  bool qAfterP = p->NextHf() == q, pAfterQ = q->NextHf() == p;
  // An end that goes with the edge must have no other fan or lone half-edge: such an end is
  // no free end, and the edge cannot go here.
  if ((qAfterP && q->HfVx()->VxHfNum() != 1) || (pAfterQ && p->HfVx()->VxHfNum() != 1)) return 0;
  if (qAfterP && pAfterQ) {
    brLoop *L = p->HfLp();
    brFace *f = L->LpFc();
    bool more = f->TopLp()->NextLp() != nullptr;
    if (f->FcSf() && f->OutLp() == L && more) return 0;
    KEV(q, nullptr, nullptr);
    if (f->OutLp() != L) {
      MFKRH(L);
    } else if (more) {
      brLoop *o = f->TopLp() != L ? f->TopLp() : f->TopLp()->NextLp();
      RINGMV(L, o);
      MFKRH(L);
    }
    brFace *pf = p->HfLp()->LpFc();
    if (pf->FcSf()) SetFcSfData(pf);
    if (p->HfVx()->VxShl()->ShlSs())
      KVFSS(p, nullptr, nullptr, nullptr);
    else
      KVFCS(p, nullptr, nullptr);
    return 1;
  }
  if (qAfterP) {
    setOut(q->NextHf(), nullptr);
    KEV(q, nullptr, nullptr);
    return 1;
  }
  if (pAfterQ) {
    setOut(nullptr, p->NextHf());
    KEV(p, nullptr, nullptr);
    return 1;
  }
  if (p->HfLp() == q->HfLp()) {
    setOut(q->NextHf(), p->NextHf());
    KEMR(p, q, nullptr);
    return 1;
  }
  brLoop *lp = p->HfLp(), *lq = q->HfLp();
  if (lp->LpFc()->OutLp() != lp && lq->LpFc()->OutLp() != lq) return 0;
  brHalf *cx = q->NextHf() != q ? q->NextHf() : p->NextHf();
  bool swap = p->NextHf() == p && q->NextHf() != q;
  setOut(cx, swap ? q->NextHf() : p->NextHf());
  brFace *e = nullptr;
  if (lp->LpFc() == lq->LpFc()) {
    brFace *f = lp->LpFc();
    brLoop *inner = f->OutLp() == lp ? lq : lp;
    brShell *before = inner->LpFc()->FcShl();
    brFace *r = MFKRH(inner);
    if (inner->LpFc()->FcShl() != before) e = r;
  }
  if (swap)
    KEF(q, p, nullptr);
  else
    KEF(p, q, nullptr);
  if (e && e->FcShl() != cx->HfLp()->LpFc()->FcShl()) KFMRH(e, cx->HfLp());
  return 1;
}
