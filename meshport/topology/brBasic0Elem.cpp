// Element checks, change flags, the layer-order attribute, geometry deletion, cache invalidation,
// attribute clearing and the mark operations of the basic-operation object.
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "brAtValue.h"
#include "brBasic0.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0Elem";

using B = brTpBuild;

void SetBit0(brElem *e, int on) {
  if (!e) return;
  if (on)
    e->SetWork(1u);
  else
    e->ClrWork(1u);
}

}  // namespace

// Deletes every attribute of the element through its own deletion (journalled names go to the
// Euler set).
void brOps::DelAllAttr(brElem *e) {
  brArray<brPtr<brAtData>> all = e->AllAttr();
  std::vector<std::string> names;
  for (int i = 0; i < all.Size(); i++) names.emplace_back(all[i]->AtName());
  for (auto const &n : names) e->DelAttr(n.c_str(), 0);
}


int brBasic0::ChkElem(brElem const *e) {
  if (!e || !brCurWorld) return 0;
  brModel *m = nullptr;
  switch (e->ElType()) {
    case EL_POINT:
      m = static_cast<brPoint const *>(e)->PtMdl();
      break;
    case EL_CURVE:
      m = static_cast<brCurve const *>(e)->CvMdl();
      break;
    case EL_SURFACE:
      m = static_cast<brSurface const *>(e)->SfMdl();
      break;
    case EL_CVSEQ:
      m = static_cast<brCvSeq const *>(e)->CsMdl();
      break;
    case EL_SFSET:
      m = static_cast<brSfSet const *>(e)->SsMdl();
      break;
    case EL_VERTEX:
      m = MdlOf(static_cast<brVertex const *>(e));
      break;
    case EL_EDGE:
      m = MdlOf(static_cast<brEdge const *>(e));
      break;
    case EL_FACE:
      m = MdlOf(static_cast<brFace const *>(e));
      break;
    case EL_HALF:
      m = MdlOf(static_cast<brHalf const *>(e));
      break;
    case EL_LOOP:
      m = MdlOf(static_cast<brLoop const *>(e));
      break;
    case EL_LAYER:
    case EL_SHELL:
    case EL_GROUP:
      m = e->PrMdl();
      break;
    case EL_MODEL:
      m = const_cast<brModel *>(static_cast<brModel const *>(e));
      break;
    default:
      return 0;
  }
  return m && m == brCurWorld->CurMdl() ? 1 : 0;
}

int brBasic0::IsOwnedA(brGmElem const *g) {
  if (!g || g->ElID() < 1 || !B::ElFlag(g, 0x80u)) return 0;
  switch (g->ElType()) {
    case EL_SURFACE:
      return static_cast<brSurface const *>(g)->TpElem() ? 1 : 0;
    case EL_CURVE:
      return static_cast<brCurve const *>(g)->TpElem() ? 1 : 0;
    case EL_POINT:
      return static_cast<brPoint const *>(g)->TpElem() ? 1 : 0;
    default:
      return 0;
  }
}

int brBasic0::IsOwnedB(brGmElem const *g) { return IsOwnedA(g); }

// The flag climbs to every ancestor and stops where it is already set (explicit stack: group
// graphs from files can be deep).
void brBasic0::SetGrpFlag(brGroup *g, int on) {
  std::vector<brGroup *> todo{g};
  while (!todo.empty()) {
    brGroup *x = todo.back();
    todo.pop_back();
    if (!x || (x->TstWork(1u) ? 1 : 0) == (on ? 1 : 0)) continue;
    SetBit0(x, on);
    brArray<brGroup *> par = x->AllPrGrp();
    for (int i = 0; i < par.Size(); i++) todo.push_back(par[i]);
  }
}

brElem *brBasic0::SetElGmFlagA(brSurface *s, int on) {
  if (!s) return nullptr;
  SetBit0(s, on);
  if (brSfData *d = s->SfData()) {
    SetBit0(d, on);
    return d;
  }
  return s;
}

brElem *brBasic0::SetElGmFlagB(brCurve *c, int on) {
  if (!c) return nullptr;
  SetBit0(c, on);
  if (brCvData *d = c->CvData()) {
    SetBit0(d, on);
    return d;
  }
  return c;
}

brElem *brBasic0::SetElGmFlagC(brPoint *p, int on) {
  if (!p) return nullptr;
  SetBit0(p, on);
  if (brPtData *d = p->PtData()) {
    SetBit0(d, on);
    return d;
  }
  return p;
}

namespace {

// One face with its surface, loops (opposite value), half-edges, edges, vertices and their
// geometry. Calls next for each face across an edge when next is given, and at for each
// half-edge.
template <class Next, class At = void (*)(brHalf *)>
void FlagFace(brBasic0 *b, brFace *f, int on, Next next, At at = [](brHalf *) {}) {
  SetBit0(f, on);
  b->SetElGmFlagA(f->FcSf(), on);
  for (brLoop *l = f->TopLp(); l;) {
    SetBit0(l, !on);
    brHalf *h0 = l->LpHf();
    if (h0) {
      brHalf *h = h0;
      do {
        if (brEdge *e = h->HfEd()) {
          SetBit0(e, on);
          b->SetElGmFlagB(e->EdCv(), on);
          brHalf *mt = h->MateHf();
          if (mt && mt->HfLp()) next(mt->HfLp()->LpFc());
        }
        SetBit0(h->HfVx(), on);
        if (h->HfVx()) b->SetElGmFlagC(h->HfVx()->VxPt(), on);
        SetBit0(h, on);
        at(h);
        h = h->NextHf();
      } while (h && h != h0);
    }
    l = l->NextLp();
  }
}

}  // namespace

void brBasic0::SetShlFlag(brShell *s, int on) {
  if (!s) return;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) FlagFace(this, f, on, [](brFace *) {});
}

// The flood across edges runs with an explicit list of faces still to visit, whatever the size
// of the shell, so that a large connected surface cannot exhaust the stack. Faces that only
// share a vertex belong to one part as well (a vertex where two fans meet, a lone half-edge at
// a vertex with edges): the flood goes on to the face of each vertex's designated half-edge,
// and where the designated half-edge's fan holds fewer half-edges than start at the vertex,
// the shell is searched for the faces of the others, which happens only at such vertices.
void brBasic0::SetFcFlag(brFace *f, int on) {
  if (!f) return;
  std::vector<brFace *> todo{f};
  int want = on ? 1 : 0;
  auto push = [&](brFace *n) {
    if (n && (n->TstWork(1u) ? 1 : 0) != want) todo.push_back(n);
  };
  std::vector<brVertex *> open;
  auto at = [&](brHalf *h) {
    brVertex *v = h->HfVx();
    brHalf *d = v ? v->VxHf() : nullptr;
    if (!d) return;
    if (d != h) {
      if (d->HfLp()) push(d->HfLp()->LpFc());
      return;
    }
    if (!FanHoldsAll(d)) open.push_back(v);
  };
  brShell *s = f->FcShl();
  for (;;) {
    while (!todo.empty()) {
      brFace *x = todo.back();
      todo.pop_back();
      if (!x || (x->TstWork(1u) ? 1 : 0) == want) continue;
      FlagFace(this, x, on, push, at);
    }
    if (open.empty() || !s) break;
    std::unordered_set<brVertex *> far(open.begin(), open.end());
    open.clear();
    for (brFace *g = s->TopFc(); g; g = g->NextFc()) {
      if ((g->TstWork(1u) ? 1 : 0) == want) continue;
      bool touches = false;
      for (brLoop *l = g->TopLp(); l && !touches; l = l->NextLp()) {
        brHalf *h0 = l->LpHf(), *h = h0;
        if (h) do {
            touches = far.count(h->HfVx()) > 0;
            h = h->NextHf();
          } while (!touches && h && h != h0);
      }
      if (touches) todo.push_back(g);
    }
    if (todo.empty()) break;
  }
}

void brBasic0::SetLyrOrder(brLayer *l, brTpElem *member, int remove) {
  brPtr<brAtData> a = l->FindAttr("Y@LyrOdr");
  if (!a) return;
  int kind, rank = 0;
  switch (member->ElType()) {
    case EL_LAYER: {
      kind = 0;
      for (brLayer *c = l->TopChLyr(); c && c != member; c = c->NextSibLyr()) rank++;
      break;
    }
    case EL_GROUP: {
      kind = 1;
      brArray<brGroup *> gs = l->AllLyrGrp();
      while (rank < gs.Size() && gs[rank] != member) rank++;
      break;
    }
    default: {
      kind = 2;
      brArray<brShell *> ss = l->AllLyrShl();
      while (rank < ss.Size() && ss[rank] != member) rank++;
      break;
    }
  }
  int n = a->AtSize();
  int const *v = static_cast<int const *>(a->AtData());
  std::vector<int> arr(v, v + n);
  int p = 0, seen = 0;
  for (p = 0; p < n; p++)
    if (arr[p] == kind && seen++ == rank) break;
  if (!remove) {
    arr.insert(arr.begin() + p, kind);
  } else if (!arr.empty()) {
    // A member without an entry (an order not kept for every member) leaves the order as it is
    // rather than dropping the last entry of another member.
    if (p >= static_cast<int>(arr.size())) return;
    arr.erase(arr.begin() + p);
  }
  if (arr.empty()) {
    l->DelAttr("Y@LyrOdr", 0);
    return;
  }
  // A new value: the old one may be held elsewhere (a journal record keeps it).
  brPtr<brAtData> nv(a->Instance());
  nv->SetData(arr.data(), static_cast<int>(arr.size()));
  l->SetAttr(nv, 0);
}

void brBasic0::DelSf(brSurface *s) {
  if (!s) return;
  if (s->SfData() && s->SdNext() && s->SdNext() != s) {
    MRKSD(s);
    USF(s, nullptr);
  }
  MRKSF(s);
  KSF(s);
  delete s;
}

void brBasic0::DelCv(brCurve *c) {
  if (!c) return;
  if (c->CvData() && c->CdNext() && c->CdNext() != c) {
    MRKCD(c);
    UCV(c, nullptr);
  }
  MRKCV(c);
  KCV(c);
  delete c;
}

void brBasic0::DelPt(brPoint *p) {
  if (!p) return;
  if (p->PtData() && p->PdNext() && p->PdNext() != p) {
    MRKPD(p);
    UPT(p);
  }
  MRKPT(p);
  KPT(p);
  delete p;
}

namespace {

// An automatic element's cached datum goes, so that it is derived again on demand.
template <class G> void DropAutoData(G *g) {
  auto &d = brGmBuild::DataOf(g);
  if (d && g->TstAuto()) {
    if (brTpBuild::DecDataRef(d) == 0) delete d;
    d = nullptr;
  }
}

}  // namespace

void brBasic0::ClrFcCache(brFace *f) {
  f->ClrWork(4u);
  brSurface *s = f->FcSf();
  if (!s) return;
  Mark(f);
  Mark(f->FcShl());
  s->ClrWork(12u);
  DropAutoData(s);
}

void brBasic0::ClrEdCache(brEdge *e) {
  brCurve *c = e->EdCv();
  if (!c) return;
  Mark(e);
  Mark(e->EdShl());
  c->ClrWork(12u);
  DropAutoData(c);
}

void brBasic0::SetFcMark(brFace *f, int neighbours) {
  ClrFcCache(f);
  if (!neighbours) return;
  brSfSet *ss = f->FcShl() ? f->FcShl()->ShlSs() : nullptr;
  if (!ss || ss->SsType() != 1) return;
  for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
    brHalf *h0 = l->LpHf(), *h = h0;
    if (!h) continue;
    do {
      if (!h->HfEd()) break;
      brHalf *mt = h->MateHf();
      if (mt && mt->HfLp()) ClrFcCache(mt->HfLp()->LpFc());
      h = h->NextHf();
    } while (h != h0);
  }
}

void brBasic0::SetEdFcMark(brEdge *e, int neighbours) {
  ClrEdCache(e);
  brFace *a = e->LfHf() ? e->LfHf()->HfLp()->LpFc() : nullptr;
  brFace *b = e->RtHf() ? e->RtHf()->HfLp()->LpFc() : nullptr;
  if (a) SetFcMark(a, neighbours);
  if (b && b != a) SetFcMark(b, neighbours);
}

void brBasic0::SetVxFcMark(brVertex *v, int neighbours) {
  brHalf *h0 = v->VxHf();
  if (!h0) return;
  SetFcMark(h0->HfLp()->LpFc(), neighbours);
  brHalf *h = h0;
  while (h->HfEd()) {
    ClrEdCache(h->HfEd());
    brHalf *mt = h->MateHf();
    if (!mt) break;
    h = mt->NextHf();
    if (h == h0) break;
    SetFcMark(h->HfLp()->LpFc(), neighbours);
  }
}

void brBasic0::DelElemAttr(brElem *e) { e->ClrAttr(1, 2); }

// ---- dismantling --------------------------------------------------------------------------

void brBasic0::UnlinkLyr(brLayer *l) {
  DelAllAttr(l);
  if (l->PrLyr()) RELLYR(l->PrLyr(), l);
  while (brLayer *c = l->TopChLyr()) RELLYR(l, c);
  while (brGroup *g = l->TopLyrGrp()) RELLGRP(l, g);
  while (brShell *s = l->TopLyrShl()) RELLSHL(l, s);
  MRKLYR(l);
  DELLYR(l);
}

void brBasic0::UnlinkGrp(brGroup *g) {
  DelAllAttr(g);
  while (brGroup *p = g->TopPrGrp()) RELGRP(p, g);
  while (brGroup *c = g->TopChGrp()) RELGRP(g, c);
  while (brShell *s = g->TopShl()) RELSHL(g, s);
  while (g->GrpLyrNum() > 0) {
    brArray<brLayer *> ls = g->AllGrpLyr();
    brLayer *l = ls[ls.Size() - 1];
    SetLyrOrder(l, g, 1);
    RELLGRP(l, g);
  }
  if (g->GrpType() != 0) CHGGRP(g, 0);
  if (g->MatCP()) TRSGRP(g, *g->MatPC());
  MRKGRP(g);
  DELGRP(g);
}

void brBasic0::UnlinkShl(brShell *s) {
  // Where loops touch at a vertex (several fans there), the fans stay apart through every raw
  // operation that takes a shell down, so such a shell can never come down to its last vertex.
  // It is refused before anything changes, rather than left half taken apart.
  for (brVertex *v = s->TopVx(); v; v = v->NextVx())
    if (v->VxHf() && !FanHoldsAll(v->VxHf())) Refuse(kSrc, 320);
  while (s->ShlLyrNum() > 0) {
    brArray<brLayer *> ls = s->AllShlLyr();
    brLayer *l = ls[ls.Size() - 1];
    SetLyrOrder(l, s, 1);
    RELLSHL(l, s);
  }
  if (s->ShlGrp()) RELSHL(s->ShlGrp(), s);
  ClrShl(s);
  KillShlEd(s);
  KillShlVx(s);
  MRKSHL(s);
  KVFS(s->TopVx()->VxHf());
}

// ---- marks ---------------------------------------------------------------------------------

namespace {

// Exchanges the places of x and d in a circular list.
template <class T> void XchgPlaces(T *x, T *d) {
  if (x == d) return;
  T *&xn = B::NextOf(x), *&xp = B::PrevOf(x);
  T *&dn = B::NextOf(d), *&dp = B::PrevOf(d);
  if (xn == d) {
    if (dn == x) return;
    T *dNext = dn, *xPrev = xp;
    xn = dNext;
    xp = d;
    dn = x;
    dp = xPrev;
    B::PrevOf(dNext) = x;
    B::NextOf(xPrev) = d;
  } else if (xp == d) {
    T *dPrev = dp, *xNext = xn;
    xn = d;
    xp = dPrev;
    dn = xNext;
    dp = x;
    B::NextOf(dPrev) = x;
    B::PrevOf(xNext) = d;
  } else {
    T *xN = xn, *xP = xp, *dN = dn, *dP = dp;
    xn = dN;
    xp = dP;
    dn = xN;
    dp = xP;
    B::PrevOf(dN) = x;
    B::NextOf(dP) = x;
    B::PrevOf(xN) = d;
    B::NextOf(xP) = d;
  }
}

}  // namespace

brLayer *brBasic0::MRKLYR(brLayer *l) {
  brModel *m = l->LyrMdl();
  brLayer *d = m->TopLyr();
  if (d == l) return d;
  Guard(l->LyrMdl());
  B::TopLyrOf(m) = l;
  Rec(m, [&](brHistory *h) { h->RecMRKLYR(Id(l), Id(d)); });
  return d;
}

brGroup *brBasic0::MRKGRP(brGroup *g) {
  brModel *m = g->GrpMdl();
  brGroup *d = m->TopGrp();
  if (d == g) return d;
  Guard(g->GrpMdl());
  B::TopGrpOf(m) = g;
  Rec(m, [&](brHistory *h) { h->RecMRKGRP(Id(g), Id(d)); });
  return d;
}

brShell *brBasic0::MRKSHL(brShell *s) {
  brModel *m = s->ShlMdl();
  brShell *d = m->TopShl();
  if (d == s) return d;
  Guard(s->ShlMdl());
  B::TopShlOf(m) = s;
  Rec(m, [&](brHistory *h) { h->RecMRKSHL(Id(s), Id(d)); });
  return d;
}

brFace *brBasic0::MRKFC(brFace *f, int xchg) {
  brShell *s = f->FcShl();
  brFace *d = s->TopFc();
  if (d == f) return d;
  Guard(MdlOf(f));
  if (xchg) XchgPlaces(f, d);
  B::TopFcOf(s) = f;
  Rec(MdlOf(f), [&](brHistory *h) { h->RecMRKFC(Id(f), Id(d), xchg); });
  return d;
}

brEdge *brBasic0::MRKED(brEdge *e, int xchg) {
  brShell *s = e->EdShl();
  brEdge *d = s->TopEd();
  if (d == e) return d;
  Guard(MdlOf(e));
  if (xchg) XchgPlaces(e, d);
  B::TopEdOf(s) = e;
  Rec(MdlOf(e), [&](brHistory *h) { h->RecMRKED(Id(e), Id(d), xchg); });
  return d;
}

brVertex *brBasic0::MRKVX(brVertex *v, int xchg) {
  brShell *s = v->VxShl();
  brVertex *d = s->TopVx();
  if (d == v) return d;
  Guard(MdlOf(v));
  if (xchg) XchgPlaces(v, d);
  B::TopVxOf(s) = v;
  Rec(MdlOf(v), [&](brHistory *h) { h->RecMRKVX(Id(v), Id(d), xchg); });
  return d;
}

brLoop *brBasic0::MRKLP(brLoop *l) {
  brFace *f = l->LpFc();
  brLoop *d = f->TopLp();
  if (d == l) return d;
  Guard(MdlOf(l));
  B::TopLpOf(f) = l;
  Rec(MdlOf(f), [&](brHistory *h) { h->RecMRKLP(Id(l), Id(d)); });
  return d;
}

brHalf *brBasic0::MRKHFLP(brHalf *x) {
  brLoop *l = x->HfLp();
  brHalf *d = l->LpHf();
  if (d == x) return d;
  Guard(MdlOf(x));
  B::LpHfOf(l) = x;
  Rec(MdlOf(x), [&](brHistory *h) { h->RecMRKHFLP(Id(x), Id(d)); });
  return d;
}

brHalf *brBasic0::MRKHFVX(brHalf *x) {
  brVertex *v = x->HfVx();
  brHalf *d = v->VxHf();
  if (d == x) return d;
  Guard(MdlOf(x));
  B::VxHfOf(v) = x;
  Rec(MdlOf(x), [&](brHistory *h) { h->RecMRKHFVX(Id(x), Id(d)); });
  return d;
}

brCurve *brBasic0::MRKCV(brCurve *c) {
  if (c->SpType() != 0) Refuse(kSrc, 300);
  return c;
}

brPoint *brBasic0::MRKPT(brPoint *p) {
  if (p->SpType() != 0) Refuse(kSrc, 310);
  return p;
}

brSurface *brBasic0::MRKSD(brSurface *s) {
  brSfData *dt = s->SfData();
  if (!dt) return s;
  brSurface *d = static_cast<brSurface *>(dt->GmElem());
  if (d == s) return d;
  Guard(s->SfMdl());
  B::SetDesignated(dt, s);
  Rec(s->SfMdl(), [&](brHistory *h) { h->RecMRKSD(Id(s), Id(d)); });
  return d;
}

brCurve *brBasic0::MRKCD(brCurve *c) {
  brCvData *dt = c->CvData();
  if (!dt) return c;
  brCurve *d = static_cast<brCurve *>(dt->GmElem());
  if (d == c) return d;
  Guard(c->CvMdl());
  B::SetDesignated(dt, c);
  Rec(c->CvMdl(), [&](brHistory *h) { h->RecMRKCD(Id(c), Id(d)); });
  return d;
}

brPoint *brBasic0::MRKPD(brPoint *p) {
  brPtData *dt = p->PtData();
  if (!dt) return p;
  brPoint *d = static_cast<brPoint *>(dt->GmElem());
  if (d == p) return d;
  Guard(p->PtMdl());
  B::SetDesignated(dt, p);
  Rec(p->PtMdl(), [&](brHistory *h) { h->RecMRKPD(Id(p), Id(d)); });
  return d;
}
