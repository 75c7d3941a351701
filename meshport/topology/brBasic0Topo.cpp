// The raw topology operations: the smallest reversible edits of a model's boundary
// representation, each demanding exactly the state that its inverse leaves behind.
#include <exception>
#include <unordered_set>
#include <tuple>
#include <utility>
#include <vector>

#include "brBasic0.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0Topo";

using B = brTpBuild;

void Check(bool ok, int line) {
  if (!ok) Refuse(kSrc, line);
}

// Cuts a ring in two, or joins two rings, by exchanging the successors of a and b.
void XchgNext(brHalf *a, brHalf *b) {
  brHalf *an = B::NextOf(a), *bn = B::NextOf(b);
  B::PrevOf(an) = b;
  B::PrevOf(bn) = a;
  B::NextOf(a) = bn;
  B::NextOf(b) = an;
}

// Whether the ring run from a up to b is shorter than the run from b up to a (both taken in
// steps, as many as the shorter run has).
bool ShorterFrom(brHalf *a, brHalf *b) {
  brHalf *x = a, *y = b;
  for (;;) {
    y = y->NextHf();
    if (y == a) return false;
    x = x->NextHf();
    if (x == b) return true;
  }
}

// Every half-edge of h's ring gets loop l.
void SetRingLoop(brHalf *h, brLoop *l) {
  brHalf *x = h;
  do {
    B::HfLpOf(x) = l;
    x = x->NextHf();
  } while (x != h);
}

// Whether linking a half-edge at h takes a new one (a lone half-edge without an edge is reused).
bool TakesHalf(brHalf const *h) { return !h || h->HfEd(); }

// The new half-edges of an operation that links two, made and numbered before it links
// anything: a request refused part-way must leave the rings as they were, since nothing
// undoes a half-done operation. Those not taken are given back.
class NewHalves {
public:
  NewHalves(brModel *m, bool first, bool second) : m_m(m) {
    try {
      if (first) m_h[0] = B::NewHalfRaw();
      if (second) m_h[1] = B::NewHalfRaw();
      for (brHalf *h : m_h)
        if (h) Number(m, h);
    } catch (...) {
      Drop(true);
      throw;
    }
  }
  // On a refusal (an exception on its way) their numbers go back too.
  ~NewHalves() { Drop(std::uncaught_exceptions() > m_unwinding); }
  NewHalves(NewHalves const &) = delete;
  NewHalves &operator=(NewHalves const &) = delete;
  brHalf *Take(int i) { return std::exchange(m_h[i], nullptr); }

private:
  void Drop(bool refused) {
    for (int i = 1; i >= 0; --i)
      if (brHalf *h = std::exchange(m_h[i], nullptr)) refused ? Unmake(m_m, h) : Kill(m_m, h);
  }
  brModel *m_m;
  brHalf *m_h[2] = {nullptr, nullptr};
  int m_unwinding = std::uncaught_exceptions();
};

// Links a half-edge of loop l, edge e and start vertex v in before h (h itself when it is a
// lone half-edge without an edge; a ring of its own without h), made being the new one.
brHalf *LinkHf(brLoop *l, brEdge *e, brVertex *v, brHalf *h, int side, brHalf *made) {
  brHalf *n = h;
  if (TakesHalf(h)) {
    n = made;
    if (!h) {
      B::NextOf(n) = B::PrevOf(n) = n;
    } else {
      brHalf *p = h->PrevHf();
      B::NextOf(n) = h;
      B::PrevOf(n) = p;
      B::NextOf(p) = n;
      B::PrevOf(h) = n;
    }
  }
  B::HfLpOf(n) = l;
  B::HfEdOf(n) = e;
  B::SetHfVx(n, v);
  if (e) (side == 4 ? B::LfHfOf(e) : B::RtHfOf(e)) = n;
  return n;
}

// Links the two half-edges of a new edge e: the first (side 4) at h1 in l1, the second
// (side 0) at h2 in l2, the second placed after the first went in.
std::pair<brHalf *, brHalf *> LinkPair(NewHalves &nh, brLoop *l1, brVertex *v1, brHalf *h1, brLoop *l2,
                                       brVertex *v2, brHalf *h2, brEdge *e) {
  brHalf *a = LinkHf(l1, e, v1, h1, 4, TakesHalf(h1) ? nh.Take(0) : nullptr);
  brHalf *b = LinkHf(l2, e, v2, h2, 0, TakesHalf(h2) ? nh.Take(1) : nullptr);
  return {a, b};
}

}  // namespace

// ---- base class --------------------------------------------------------------------------

brHalf *brBasic::AddHf(brLoop *l, brEdge *e, brVertex *v, brHalf *h, int side) {
  NewHalves nh(v->VxShl()->ShlMdl(), TakesHalf(h), false);
  return LinkHf(l, e, v, h, side, TakesHalf(h) ? nh.Take(0) : nullptr);
}

brHalf *brBasic::DelHf(brHalf *h) {
  if (!h) return nullptr;
  brModel *m = MdlOf(h);
  if (!h->HfEd()) {
    B::SetHfVx(h, nullptr);
    Kill(m, h);
    return nullptr;
  }
  if (h->NextHf() == h) {
    B::HfEdOf(h) = nullptr;
    return h;
  }
  brHalf *n = h->NextHf(), *p = h->PrevHf();
  B::NextOf(p) = n;
  B::PrevOf(n) = p;
  B::SetHfVx(h, nullptr);
  Kill(m, h);
  return n;
}

// ---- helpers -----------------------------------------------------------------------------

namespace brOps {

brModel *MdlOf(brVertex const *v) { return v && v->VxShl() ? v->VxShl()->ShlMdl() : nullptr; }
brModel *MdlOf(brHalf const *h) { return h ? MdlOf(h->HfVx()) : nullptr; }
brModel *MdlOf(brFace const *f) { return f && f->FcShl() ? f->FcShl()->ShlMdl() : nullptr; }
brModel *MdlOf(brLoop const *l) { return l ? MdlOf(l->LpFc()) : nullptr; }
brModel *MdlOf(brEdge const *e) { return e && e->EdShl() ? e->EdShl()->ShlMdl() : nullptr; }

void Refuse(char const *src, int line) { throw brErrInvBasic(src, line); }

}  // namespace brOps

// ---- attributes and counters -------------------------------------------------------------

void brBasic0::NOP(int mark, brModel *m) {
  Check(m != nullptr, 10);
  Guard(m);
  Rec(m, [&](brHistory *h) { h->RecNOP(mark); });
}

char const *brBasic0::SETAT(brElem *e, brPtr<brAtData> attr) {
  Guard(e->PrMdl());
  e->SetAttr(attr, 1);
  brModel *m = e->PrMdl();
  Rec(m, [&](brHistory *h) { h->RecSETAT(e->ElID(), e->ElType(), attr); });
  return attr ? attr->AtName() : nullptr;
}

brPtr<brAtData> brBasic0::DELAT(brElem *e, char const *name) {
  brModel *m = e->PrMdl();
  // A name the element does not carry changes nothing, whatever state the history is in.
  if (m && m->LcHst()) {
    if (!e->FindAttr(name)) return brPtr<brAtData>();
    Guard(m);
  }
  brPtr<brAtData> old = e->DelAttr(name, 1);
  if (!old) return old;
  Rec(m, [&](brHistory *h) { h->RecDELAT(e->ElID(), e->ElType(), old); });
  return old;
}

brPtr<brAtData> brBasic0::CHGAT(brElem *e, brPtr<brAtData> part, int p1, int p2) {
  Guard(e->PrMdl());
  brPtr<brAtData> back = e->ChgAttr(part, p1, p2, 1);
  brModel *m = e->PrMdl();
  Rec(m, [&](brHistory *h) {
    h->RecCHGAT(e->ElID(), e->ElType(), part ? part->AtName() : "", p1, p2, part, back);
  });
  return back;
}

void brBasic0::SETMAX(int const *ids, brModel *m) {
  Check(m != nullptr && ids != nullptr, 20);
  Guard(m);
  static constexpr brElType kKinds[] = {EL_PTDATA, EL_CVDATA, EL_SFDATA, EL_POINT,  EL_CURVE,
                                        EL_SURFACE, EL_CVSEQ, EL_SFSET,  EL_VERTEX, EL_HALF,
                                        EL_EDGE,   EL_LOOP,   EL_FACE,   EL_LAYER,  EL_SHELL,
                                        EL_GROUP};
  for (brElType t : kKinds) B::MaxIDOf(m, t) = ids[t - 16];
  Rec(m, [&](brHistory *h) { h->RecSETMAX(ids); });
}

// ---- shells of one vertex ----------------------------------------------------------------

brHalf *brBasic0::MVFS(brModel *m) {
  Check(m != nullptr, 30);
  Guard(m);
  // Built in full before anything is numbered, so that a failed allocation leaves no trace.
  brShell *s = new brShell(m);
  brFace *f = nullptr;
  brLoop *l = nullptr;
  brVertex *v = nullptr;
  brHalf *h = nullptr;
  try {
    f = new brFace(s);
    l = new brLoop(f);
    v = new brVertex(s);
    h = B::NewHalfRaw();
  } catch (...) {
    delete v;
    delete l;
    delete f;
    delete s;
    throw;
  }
  try {
    Number(m, h);
    Number(m, s);
    Number(m, f);
    Number(m, l);
    Number(m, v);
  } catch (...) {
    Unmake(m, v);
    Unmake(m, l);
    Unmake(m, f);
    Unmake(m, s);
    Unmake(m, h);
    throw;
  }
  B::NextOf(h) = B::PrevOf(h) = h;
  B::HfLpOf(h) = l;
  B::SetHfVx(h, v);
  B::OutLpOf(f) = l;
  B::VxHfOf(v) = h;
  B::LpHfOf(l) = h;
  Rec(m, [&](brHistory *hs) {
    hs->RecMVFS(Id(h), Id(s), Id(f), Id(l), Id(v));
  });
  return h;
}

void brBasic0::KVFS(brHalf *h) {
  brVertex *v = h->HfVx();
  brShell *s = v->VxShl();
  brModel *m = s->ShlMdl();
  brFace *f = s->TopFc();
  Check(!s->ShlGrp(), 40);
  Check(s->ShlLyrNum() == 0, 41);
  Check(f && f->OutLp() == h->HfLp(), 42);
  Check(m->TopShl() == s, 43);
  Check(!f->FcSf(), 44);
  Check(!v->VxPt(), 45);
  Check(v->VxHfNum() == 1, 46);
  Guard(MdlOf(h));
  brLoop *l = f->TopLp();
  Rec(m, [&](brHistory *hs) {
    hs->RecKVFS(Id(h), Id(s), Id(f), Id(l), Id(v));
  });
  DelHf(h);
  B::LpHfOf(l) = nullptr;
  Kill(m, l);
  B::VxHfOf(v) = nullptr;
  Kill(m, v);
  B::OutLpOf(f) = nullptr;
  Kill(m, f);
  Kill(m, s);
}

// ---- edges and vertices ------------------------------------------------------------------

void brBasic0::MEV(brHalf *h) {
  brLoop *L = h->HfLp();
  brVertex *v = h->HfVx();
  Check(L->LpHf() == h, 50);
  Check(v->VxHf() == h, 51);
  Guard(MdlOf(h));
  brShell *s = v->VxShl();
  brModel *m = s->ShlMdl();
  NewHalves nh(m, TakesHalf(h), true);
  brEdge *e;
  brVertex *nv;
  NewEdgeVertex(s, e, nv);
  Mark(v);
  Mark(L->LpFc());
  Mark(s);
  // A lone half-edge becomes hA itself and then has the edge: hB goes before it all the same.
  brHalf *hA, *hB;
  std::tie(hA, hB) = LinkPair(nh, L, v, h, L, nv, h, e);
  B::LpHfOf(L) = hB;
  B::VxHfOf(v) = hA;
  B::VxHfOf(nv) = hB;
  Rec(m, [&](brHistory *hs) { hs->RecMEV(Id(h), Id(hB), Id(hA), Id(e), Id(nv)); });
}

void brBasic0::KEV(brHalf *h) {
  brEdge *e = h->HfEd();
  Check(e != nullptr, 60);
  brHalf *mt = h->MateHf();
  brVertex *nv = h->HfVx();
  brShell *s = nv->VxShl();
  brModel *m = s->ShlMdl();
  Check(e->RtHf() == h, 61);
  Check(h->HfLp()->LpHf() == h, 62);
  Check(mt && mt->HfVx()->VxHf() == mt, 63);
  Check(s->TopEd() == e, 64);
  Check(s->TopVx() == nv, 65);
  Check(!e->EdCv(), 66);
  Check(!nv->VxPt(), 67);
  Check(h->PrevHf() == mt, 68);
  // Another fan or a lone half-edge at nv would be left without its vertex.
  Check(nv->VxHfNum() == 1, 69);
  Guard(MdlOf(h));
  brHalf *hA = h->PrevHf();
  Rec(m, [&](brHistory *hs) {
    hs->RecKEV(Id(h->NextHf()), Id(h), Id(hA), Id(e), Id(nv));
  });
  brVertex *v = hA->HfVx();
  DelHf(h);
  brHalf *r = DelHf(hA);
  B::LpHfOf(r->HfLp()) = r;
  B::VxHfOf(v) = r;
  Mark(v);
  Mark(r->HfLp()->LpFc());
  Mark(s);
  B::VxHfOf(nv) = nullptr;
  Kill(m, nv);
  B::LfHfOf(e) = B::RtHfOf(e) = nullptr;
  Kill(m, e);
}

void brBasic0::MVE(brHalf *h) {
  brEdge *e1 = h->HfEd();
  Check(e1 != nullptr && e1->LfHf() == h, 70);
  brVertex *va = h->HfVx();
  Check(va->VxHf() == h, 71);
  Guard(MdlOf(h));
  brHalf *mt = e1->RtHf();
  brShell *s = va->VxShl();
  brModel *m = s->ShlMdl();
  // Both go in before half-edges of an edge (h, and what follows mt once hA is in).
  NewHalves nh(m, true, true);
  brEdge *e2;
  brVertex *nv;
  NewEdgeVertex(s, e2, nv);
  Mark(va);
  Mark(e1);
  Mark(h->HfLp()->LpFc());
  Mark(mt->HfLp()->LpFc());
  Mark(s);
  brHalf *hA = LinkHf(h->HfLp(), e2, va, h, 4, nh.Take(0));
  brHalf *hB = LinkHf(mt->HfLp(), e2, nv, mt->NextHf(), 0, nh.Take(1));
  B::SetHfVx(h, nv);
  B::VxHfOf(va) = hA;
  B::VxHfOf(nv) = hB;
  Rec(m, [&](brHistory *hs) { hs->RecMVE(Id(h), Id(hB), Id(hA), Id(e2), Id(nv)); });
}

void brBasic0::KVE(brHalf *h) {
  brEdge *e2 = h->HfEd();
  Check(e2 != nullptr && e2->RtHf() == h, 80);
  brHalf *mt = e2->LfHf();
  brVertex *nv = h->HfVx();
  brShell *s = nv->VxShl();
  brModel *m = s->ShlMdl();
  brHalf *ph = h->PrevHf();
  Check(ph->HfEd() && ph->HfEd()->RtHf() == ph, 81);
  Check(h->HfLp()->LpHf() != h, 82);
  Check(mt->HfLp()->LpHf() != mt, 83);
  brVertex *va = mt->HfVx();
  Check(va->VxHf() == mt, 84);
  Check(nv->VxHf() == h, 85);
  Check(s->TopEd() == e2, 86);
  Check(s->TopVx() == nv, 87);
  Check(!e2->EdCv(), 88);
  Check(!nv->VxPt(), 89);
  Check(nv->VxHfNum() == 2, 79);
  Guard(MdlOf(h));
  Rec(m, [&](brHistory *hs) {
    hs->RecKVE(Id(mt->NextHf()), Id(h), Id(mt), Id(e2), Id(nv));
  });
  DelHf(h);
  brHalf *r = DelHf(mt);
  B::SetHfVx(r, va);
  B::VxHfOf(va) = r;
  Mark(va);
  Mark(r->HfEd());
  Mark(r->HfLp()->LpFc());
  Mark(ph->HfLp()->LpFc());
  Mark(s);
  B::VxHfOf(nv) = nullptr;
  Kill(m, nv);
  B::LfHfOf(e2) = B::RtHfOf(e2) = nullptr;
  Kill(m, e2);
}

void brBasic0::SVME(brHalf *h1, brHalf *h2) {
  brVertex *v = h1->HfVx();
  Check(v->VxHf() == h1, 90);
  // h2 must be met turning from h1: at a vertex of several fans it may lie in another one.
  for (brHalf *x = h1; x != h2;) {
    brHalf *mt = x->MateHf();
    if (!mt) break;
    x = mt->NextHf();
    Check(x != h1, 91);
  }
  Guard(MdlOf(h1));
  brShell *s = v->VxShl();
  brModel *m = s->ShlMdl();
  NewHalves nh(m, TakesHalf(h1), TakesHalf(h2) || h2 == h1);
  brEdge *e;
  brVertex *nv;
  NewEdgeVertex(s, e, nv);
  Mark(v);
  Mark(h1->HfLp()->LpFc());
  Mark(h2->HfLp()->LpFc());
  Mark(s);
  for (brHalf *x = h1; x != h2;) {
    B::SetHfVx(x, nv);
    brHalf *mt = x->MateHf();
    if (!mt) break;
    x = mt->NextHf();
  }
  brHalf *hA, *hB;
  std::tie(hA, hB) = LinkPair(nh, h1->HfLp(), v, h1, h2->HfLp(), nv, h2, e);
  B::VxHfOf(v) = hA;
  B::VxHfOf(nv) = hB;
  Rec(m, [&](brHistory *hs) {
    hs->RecSVME(Id(h1), Id(h2), Id(hB), Id(hA), Id(e), Id(nv));
  });
}

void brBasic0::JVKE(brHalf *a, brHalf *b) {
  brEdge *e = a->HfEd();
  Check(e != nullptr && e->RtHf() == a, 100);
  Check(b->HfEd() == e, 101);
  Check(b->HfLp()->LpHf() != b, 102);
  Check(a->HfLp()->LpHf() != a, 103);
  brVertex *v = b->HfVx(), *nv = a->HfVx();
  Check(v->VxHf() == b, 104);
  Check(nv->VxHf() == a, 105);
  brShell *s = v->VxShl();
  brModel *m = s->ShlMdl();
  Check(s->TopEd() == e, 106);
  Check(s->TopVx() == nv, 107);
  Check(!e->EdCv(), 108);
  Check(!nv->VxPt(), 109);
  Guard(MdlOf(a));
  // The turn around nv from a reaches the fan of the killed edge only; the half-edges of any
  // further fan of nv (a non-manifold vertex) and lone ones there go over to v first, each fan
  // journalled by itself, so that the join's own record stays what its inverse splits again.
  MoveOtherFans(a, v);
  Rec(m, [&](brHistory *hs) {
    hs->RecJVKE(Id(b->NextHf()), Id(a->NextHf()), Id(a), Id(b), Id(e), Id(nv));
  });
  brHalf *sx = DelHf(a);
  brHalf *r = DelHf(b);
  for (brHalf *x = r; x && x != sx;) {
    B::SetHfVx(x, v);
    brHalf *mt = x->MateHf();
    if (!mt) break;
    x = mt->NextHf();
  }
  B::VxHfOf(v) = r;
  Mark(v);
  if (r) Mark(r->HfLp()->LpFc());
  if (sx) Mark(sx->HfLp()->LpFc());
  Mark(s);
  B::VxHfOf(nv) = nullptr;
  Kill(m, nv);
  B::LfHfOf(e) = B::RtHfOf(e) = nullptr;
  Kill(m, e);
}

void brBasic0::FANMV(brHalf *h, brVertex *to) {
  brVertex *from = h->HfVx();
  Check(to != nullptr && to != from && to->VxShl() == from->VxShl(), 170);
  std::vector<brHalf *> fan = FanOf(h);
  for (brHalf *x : fan) Check(x != from->VxHf(), 171);
  Guard(MdlOf(h));
  brModel *m = from->VxShl()->ShlMdl();
  Rec(m, [&](brHistory *hs) { hs->RecFANMV(Id(from), Id(to), Id(h)); });
  for (brHalf *x : fan) {
    B::SetHfVx(x, to);
    Mark(x->HfLp()->LpFc());
  }
  Mark(from);
  Mark(to);
  Mark(from->VxShl());
}

std::vector<brHalf *> brBasic0::FanOf(brHalf *h) {
  std::vector<brHalf *> fan;
  brVertex *v = h->HfVx();
  brHalf *x = h;
  do {
    // A ring that does not close within the vertex's count is no fan: refused, not walked on.
    Check(static_cast<int>(fan.size()) < v->VxHfNum(), 172);
    fan.push_back(x);
    brHalf *mt = x->MateHf();
    if (!mt) break;
    x = mt->NextHf();
  } while (x != h);
  return fan;
}

bool brBasic0::FanHoldsAll(brHalf *h) {
  // Counted without keeping anything: nearly every vertex has its one fan only.
  int all = h->HfVx()->VxHfNum(), n = 0;
  brHalf *x = h;
  do {
    n++;
    brHalf *mt = x->MateHf();
    x = mt ? mt->NextHf() : h;
  } while (x != h && n < all);
  return x == h && n == all;
}

void brBasic0::MoveOtherFans(brHalf *a, brVertex *to) {
  brVertex *nv = a->HfVx();
  if (FanHoldsAll(a)) return;
  // Rare: only here is the whole shell searched for nv's other half-edges.
  std::vector<brHalf *> own = FanOf(a);
  std::unordered_set<brHalf *> mine(own.begin(), own.end());
  std::vector<brHalf *> others;
  brShell *s = nv->VxShl();
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
      brHalf *h0 = l->LpHf(), *y = h0;
      if (!y) continue;
      do {
        if (y->HfVx() == nv && !mine.count(y)) others.push_back(y);
        y = y->NextHf();
      } while (y != h0);
    }
  for (brHalf *y : others)
    if (y->HfVx() == nv) FANMV(y, to);
}

// ---- faces and loops ---------------------------------------------------------------------

void brBasic0::MEF(brHalf *h1, brHalf *h2) {
  brLoop *L = h1->HfLp();
  brVertex *va = h1->HfVx(), *vb = h2->HfVx();
  Check(L->LpHf() == h1, 110);
  Check(va == vb || va->VxHf() == h1, 111);
  Check(vb->VxHf() == h2, 112);
  Check(h2->HfLp() == L, 113);
  Guard(MdlOf(h1));
  brShell *s = va->VxShl();
  brModel *m = s->ShlMdl();
  NewHalves nh(m, TakesHalf(h1), TakesHalf(h2) || h2 == h1);
  brEdge *e = new brEdge(s);
  brFace *nf = nullptr;
  brLoop *nl = nullptr;
  try {
    nf = new brFace(s);
    nl = new brLoop(nf);
  } catch (...) {
    delete nf;
    delete e;
    throw;
  }
  try {
    Number(m, nf);
    Number(m, nl);
    Number(m, e);
  } catch (...) {
    Unmake(m, e);
    Unmake(m, nl);
    Unmake(m, nf);
    throw;
  }
  Mark(va);
  Mark(vb);
  Mark(L->LpFc());
  Mark(s);
  B::OutLpOf(nf) = nl;
  // The half-edges from h1 up to h2 go to the new loop. In a model of a read's own, where
  // the other side is the shorter, that side moves instead and the two loop objects exchange
  // what they are, which leaves the same model; elsewhere callers may hold the old loop.
  bool flip = h1 != h2 && m_ownModel && ShorterFrom(h2, h1);
  brLoop *stay = flip ? nl : L, *go = flip ? L : nl;
  if (flip)
    for (brHalf *x = h2; x != h1; x = x->NextHf()) B::HfLpOf(x) = nl;
  else
    for (brHalf *x = h1; x != h2; x = x->NextHf()) B::HfLpOf(x) = nl;
  brHalf *hA, *hB;
  std::tie(hA, hB) = LinkPair(nh, stay, va, h1, go, vb, h2, e);
  // With h1 equal to h2 the exchange leaves hB alone in the new loop.
  XchgNext(hA, hB);
  B::LpHfOf(stay) = hA;
  B::LpHfOf(go) = hB;
  if (flip && !B::ExchangeLoops(m, L, nl)) {
    // Not exchangeable after all: the sides go where they belong, the long way.
    SetRingLoop(hA, L);
    SetRingLoop(hB, nl);
    B::LpHfOf(L) = hA;
    B::LpHfOf(nl) = hB;
  } else if (flip) {
    std::swap(L, nl);
  }
  B::VxHfOf(va) = hA;
  B::VxHfOf(vb) = hB;
  Rec(m, [&](brHistory *hs) {
    hs->RecMEF(Id(h1), Id(h2), Id(hA), Id(hB), Id(nf), Id(nl), Id(e));
  });
}

void brBasic0::KEF(brHalf *a, brHalf *b) {
  brEdge *e = a->HfEd();
  Check(e != nullptr && b->HfEd() == e, 120);
  brLoop *L = a->HfLp(), *nl = b->HfLp();
  brFace *nf = nl->LpFc();
  brVertex *va = a->HfVx(), *vb = b->HfVx();
  brShell *s = va->VxShl();
  brModel *m = s->ShlMdl();
  Check(nf->OutLp() == nl, 121);
  Check(e->LfHf() == a, 122);
  Check(L->LpHf() == a, 123);
  Check(nl->LpHf() == b, 124);
  Check(va == vb || va->VxHf() == a, 125);
  Check(vb->VxHf() == b, 126);
  Check(a->NextHf() != a || b->NextHf() == b, 127);
  Check(s->TopFc() == nf, 128);
  Check(s->TopEd() == e, 129);
  Check(!nf->FcSf(), 130);
  Check(!e->EdCv(), 131);
  Check(L != nl, 132);
  Guard(MdlOf(a));
  brHalf *first = b->NextHf() != b ? b->NextHf() : a->NextHf();
  Rec(m, [&](brHistory *hs) {
    hs->RecKEF(Id(first), Id(a->NextHf()), Id(a), Id(b), Id(nf), Id(nl), Id(e));
  });
  XchgNext(a, b);
  brHalf *sx = DelHf(b);
  brHalf *r = DelHf(a);
  if (r && r != sx) {
    for (brHalf *x = r; x != sx && x; x = x->NextHf()) {
      B::HfLpOf(x) = L;
      if (x->NextHf() == r) break;
    }
  }
  if (sx) B::HfLpOf(sx) = L;
  B::LpHfOf(L) = r;
  B::VxHfOf(va) = r;
  B::VxHfOf(vb) = sx;
  Mark(va);
  Mark(vb);
  Mark(L->LpFc());
  Mark(s);
  B::LfHfOf(e) = B::RtHfOf(e) = nullptr;
  Kill(m, e);
  B::LpHfOf(nl) = nullptr;
  Kill(m, nl);
  B::OutLpOf(nf) = nullptr;
  Kill(m, nf);
}

void brBasic0::KEMR(brHalf *a, brHalf *b) {
  brEdge *e = a->HfEd();
  Check(e != nullptr && b->HfEd() == e, 140);
  brLoop *L = a->HfLp();
  Check(b->HfLp() == L, 141);
  brVertex *va = a->HfVx(), *vb = b->HfVx();
  brShell *s = va->VxShl();
  brModel *m = s->ShlMdl();
  Check(e->LfHf() == a, 142);
  Check(L->LpHf() == a, 143);
  Check(va == vb || va->VxHf() == a, 144);
  Check(vb->VxHf() == b, 145);
  Check(s->TopEd() == e, 146);
  Check(!e->EdCv(), 147);
  Guard(MdlOf(a));
  brFace *f = L->LpFc();
  brHalf *first = b->NextHf() == a ? a : b->NextHf();
  brHalf *second = a->NextHf() == b ? b : a->NextHf();
  // The new loop is made and numbered before the record goes in: a loop that cannot be had
  // refuses the operation with nothing written.
  brLoop *nl = new brLoop(f);
  try {
    Number(m, nl);
    Rec(m, [&](brHistory *hs) {
      hs->RecKEMR(Id(first), Id(second), Id(a), Id(b), Id(nl), Id(e));
    });
  } catch (...) {
    Unmake(m, nl);
    throw;
  }
  XchgNext(a, b);
  // a's ring now holds what followed b; b's ring what followed a.
  brHalf *r1 = DelHf(a);
  brHalf *r2 = DelHf(b);
  SetRingLoop(r2, nl);
  B::LpHfOf(L) = r1;
  B::LpHfOf(nl) = r2;
  B::VxHfOf(va) = r1;
  B::VxHfOf(vb) = r2;
  Mark(va);
  Mark(vb);
  Mark(f);
  Mark(s);
  B::LfHfOf(e) = B::RtHfOf(e) = nullptr;
  Kill(m, e);
}

void brBasic0::MEKR(brHalf *h1, brHalf *h2) {
  brLoop *L1 = h1->HfLp(), *L2 = h2->HfLp();
  brFace *f = L1->LpFc();
  brVertex *va = h1->HfVx(), *vb = h2->HfVx();
  Check(L2->LpFc() == f && L1 != L2, 150);
  Check(f->OutLp() != L2, 151);
  Check(L1->LpHf() == h1, 152);
  Check(L2->LpHf() == h2, 153);
  Check(va == vb || va->VxHf() == h1, 154);
  Check(vb->VxHf() == h2, 155);
  Check(f->TopLp() == L2, 156);
  Guard(MdlOf(h1));
  brShell *s = va->VxShl();
  brModel *m = s->ShlMdl();
  NewHalves nh(m, TakesHalf(h1), TakesHalf(h2) || h2 == h1);
  brEdge *e = new brEdge(s);
  try {
    Number(m, e);
  } catch (...) {
    Unmake(m, e);
    throw;
  }
  Mark(va);
  Mark(vb);
  Mark(f);
  Mark(s);
  SetRingLoop(h2, L1);
  brHalf *hA, *hB;
  std::tie(hA, hB) = LinkPair(nh, L1, va, h1, L1, vb, h2, e);
  XchgNext(hA, hB);
  B::LpHfOf(L1) = hA;
  B::VxHfOf(va) = hA;
  B::VxHfOf(vb) = hB;
  int l2 = L2->ElID();
  B::LpHfOf(L2) = nullptr;
  Kill(m, L2);
  Rec(m, [&](brHistory *hs) {
    hs->RecMEKR(Id(h1), Id(h2), Id(hA), Id(hB), l2, Id(e));
  });
}

void brBasic0::KFMRH(brFace *f1, brLoop *lp) {
  brFace *f2 = lp->LpFc();
  Check(f2->OutLp() == lp, 160);
  Check(f2->FcShl()->TopFc() == f2, 161);
  Check(!f2->FcSf(), 162);
  Check(f1 != f2, 163);
  Guard(MdlOf(f1));
  SetFcMark(f1, 0);
  SetFcMark(f2, 0);
  brModel *m = MdlOf(f2);
  Rec(m, [&](brHistory *hs) { hs->RecKFMRH(Id(f1), Id(lp), Id(f2)); });
  lp->UnlinkLp();
  lp->LinkLp(f1);
  Mark(f1);
  Mark(f1->FcShl());
  B::OutLpOf(f2) = nullptr;
  Kill(m, f2);
}

brFace *brBasic0::MFKRH(brLoop *lp) {
  brFace *f1 = lp->LpFc();
  Check(f1->OutLp() != lp, 170);
  Check(f1->TopLp() == lp, 171);
  Guard(MdlOf(lp));
  SetFcMark(f1, 0);
  brModel *m = MdlOf(f1);
  brFace *nf = new brFace(f1->FcShl());
  try {
    Number(m, nf);
  } catch (...) {
    Unmake(m, nf);
    throw;
  }
  Mark(f1);
  Mark(f1->FcShl());
  lp->UnlinkLp();
  lp->LinkLp(nf);
  B::OutLpOf(nf) = lp;
  Rec(m, [&](brHistory *hs) { hs->RecMFKRH(Id(f1), Id(lp), Id(nf)); });
  return f1;
}

brFace *brBasic0::RINGMV(brLoop *lp, brFace *f, brLoop **out) {
  brFace *f0 = lp->LpFc();
  Check(f0->FcShl() == f->FcShl(), 180);
  if (f != f0) {
    Check(f0->OutLp() != lp, 181);
    Check(f0->TopLp() == lp, 182);
  } else if (f0->OutLp() == lp) {
    if (out) *out = lp;
    return f0;
  }
  Guard(MdlOf(lp));
  SetFcMark(f0, 0);
  if (f != f0) SetFcMark(f, 0);
  brLoop *d = f == f0 ? f0->OutLp() : lp;
  int same = f == f0 ? 1 : 0;
  brModel *m = MdlOf(f0);
  Rec(m, [&](brHistory *hs) {
    hs->RecRINGMV(Id(lp), Id(f0), Id(d), Id(f), same);
  });
  if (same) {
    B::OutLpOf(f0) = lp;
  } else {
    lp->UnlinkLp();
    lp->LinkLp(f);
  }
  if (out) *out = d;
  Mark(f0);
  Mark(f);
  Mark(f0->FcShl());
  return f0;
}

void brBasic0::XCHGHF(brEdge *e) {
  Guard(MdlOf(e));
  ClrEdCache(e);
  brModel *m = MdlOf(e);
  Rec(m, [&](brHistory *hs) { hs->RecXCHGHF(Id(e)); });
  brHalf *l = e->LfHf();
  B::LfHfOf(e) = e->RtHf();
  B::RtHfOf(e) = l;
  if (brCurve *c = e->EdCv())
    if (!c->TstAuto()) brGmBuild::SetGmFlag(c, 2u, !c->TstDir());
  Mark(e);
}
