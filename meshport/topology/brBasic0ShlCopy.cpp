// Copying a shell in its model (the copy shares every datum with its source) and removing such
// a copy again, with the shell deletion that takes a shell apart with everything it owns.
#include <algorithm>
#include <climits>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "brBasic0.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0ShlCopy";

using B = brTpBuild;
using G = brGmBuild;

constexpr unsigned kAuto = 1u, kRev = 2u, kPerm = 0x80u;

void Check(bool ok, int line) {
  if (!ok) Refuse(kSrc, line);
}

// A geometry element for a copied topological element: automatic without a datum, or on the
// source's datum with its flags (and tolerance), numbered and attached.
brSurface *CopySf(brModel *m, brSurface const *s) {
  brSurface *x = s->TstAuto() || !s->SfData() ? new brSurface : new brSurface(s->SfData());
  if (x->SfData()) {
    G::SetGmFlag(x, kRev, s->TstNorm() ? 1 : 0);
    x->LinkSd();
  } else {
    G::SetGmFlag(x, kAuto, 1);
  }
  Number(m, x);
  G::SetGmFlag(x, kPerm, 1);
  return x;
}

brCurve *CopyCv(brModel *m, brCurve *c) {
  brCurve *x = c->TstAuto() || !c->CvData() ? new brCurve : new brCurve(c->CvData(), 0.0);
  if (x->CvData()) {
    G::SetGmFlag(x, kRev, c->TstDir() ? 1 : 0);
    G::TolOf(x) = G::TolOf(c);
    x->LinkCd();
  } else {
    G::SetGmFlag(x, kAuto, 1);
  }
  Number(m, x);
  G::SetGmFlag(x, kPerm, 1);
  return x;
}

brPoint *CopyPt(brModel *m, brPoint *p) {
  brPoint *x = p->PtData() ? new brPoint(p->PtData(), 0.0) : new brPoint;
  G::TolOf(x) = G::TolOf(p);
  if (x->PtData()) x->LinkPd();
  Number(m, x);
  G::SetGmFlag(x, kPerm, 1);
  return x;
}

// After a ring is built behind its anchor, the anchor moves on by one to the first copy.
template <class T> void FirstAsAnchor(T *&top) {
  if (top) top = B::NextOf(top);
}

}  // namespace

brShell *brBasic0::CPYSHL(brShell *s) {
  Guard(s->ShlMdl());
  brModel *m = s->ShlMdl();
  brShell *ns = new brShell(m);
  Number(m, ns);
  if (brGroup *g = s->ShlGrp()) {
    MarkGL(g);
    B::AddShl(g, ns);
  }
  Mark(ns);
  std::unordered_map<brElem const *, brElem *> to;
  auto of = [&](auto const *e) { return static_cast<std::remove_cv_t<std::remove_pointer_t<decltype(e)>> *>(to.at(e)); };
  // Numbered in this order: the edges, the vertices, then each face with its loops, each loop
  // followed by its half-edges.
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brEdge *x = new brEdge(ns);
    Number(m, x);
    x->CopyAttr(e, 1, 1);
    Mark(x);
    to[e] = x;
  }
  FirstAsAnchor(B::TopEdOf(ns));
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    brVertex *x = new brVertex(ns);
    Number(m, x);
    x->CopyAttr(v, 1, 1);
    Mark(x);
    to[v] = x;
  }
  FirstAsAnchor(B::TopVxOf(ns));
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brFace *x = new brFace(ns);
    Number(m, x);
    x->CopyAttr(f, 1, 1);
    Mark(x);
    to[f] = x;
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
      brLoop *y = new brLoop(x);
      Number(m, y);
      y->CopyAttr(l, 1, 1);
      to[l] = y;
      brHalf *h0 = l->LpHf(), *h = h0;
      brHalf *first = nullptr, *last = nullptr;
      do {
        brHalf *z = CopyHalf(y, h, of(h->HfVx()), h->HfEd() ? of(h->HfEd()) : nullptr, first, last);
        Number(m, z);
        z->CopyAttr(h, 1, 1);
        h = h->NextHf();
      } while (h != h0);
      B::LpHfOf(y) = first;
    }
    if (brLoop *top = x->TopLp()) B::TopLpOf(x) = B::NextOf(top);
    B::OutLpOf(x) = of(f->OutLp());
  }
  FirstAsAnchor(B::TopFcOf(ns));
  // Geometry on the source's data, in ring order of each kind.
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    if (brCurve *c = e->EdCv()) {
      brEdge *x = of(e);
      brCurve *n = CopyCv(m, c);
      B::SetCurve(x, n);
      G::LinkOf(n) = x;
    }
  for (brVertex *v = s->TopVx(); v; v = v->NextVx())
    if (brPoint *p = v->VxPt()) {
      brVertex *x = of(v);
      brPoint *n = CopyPt(m, p);
      B::SetPoint(x, n);
      G::LinkOf(n) = x;
    }
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (brSurface *sf = f->FcSf()) {
      brFace *x = of(f);
      brSurface *n = CopySf(m, sf);
      B::SetSurface(x, n);
      G::LinkOf(n) = x;
    }
  Rec(m, [&](brHistory *h) { h->RecCPYSHL(Id(s), Id(ns)); });
  return ns;
}

void brBasic0::UNISHL(brShell *s, brShell *copy) {
  brModel *m = s->ShlMdl();
  Check(copy != s && copy->ShlMdl() == m, 20);
  Check(copy->ShlGrp() == s->ShlGrp(), 21);
  Check(!copy->ShlGrp() || copy->ShlGrp()->EndShl() == copy, 22);
  Check(copy->ShlLyrNum() == 0, 23);
  Check(m->TopShl() == copy, 24);
  Guard(s->ShlMdl());
  Rec(m, [&](brHistory *h) { h->RecUNISHL(Id(s), Id(copy)); });
  DeleteShl(copy);
}

namespace {

// Lowest number deleted per kind (INT_MAX: none).
struct Lowest {
  std::unordered_map<int, int> low;
  void Note(brElem const *e) {
    if (e->ElID() < 1) return;
    auto it = low.find(e->ElType());
    if (it == low.end())
      low[e->ElType()] = e->ElID();
    else
      it->second = std::min(it->second, e->ElID());
  }
};

// A geometry element leaves its datum's ring and goes with its datum when it was its last user.
template <class Gm, class Data> void DropGeom(brModel *m, Gm *g, Data *d, Lowest &lo) {
  if (d && d->RefCnt() == 1) B::Unregister(m, d);
  lo.Note(g);
  G::LinkOf(g) = nullptr;
  G::SetGmFlag(g, kPerm, 0);
  B::Unregister(m, g);
  delete g;
}

}  // namespace

// Takes a shell apart with everything it owns but its geometry element and its layers. Every
// element leaves the model's element table before it is destroyed.
void brBasic0::DeleteShl(brShell *s) {
  brModel *m = s->ShlMdl();
  Lowest lo;
  auto gone = [&](brElem *e) {
    lo.Note(e);
    B::Unregister(m, e);
  };
  while (brFace *f = s->TopFc()) {
    while (brLoop *l = f->TopLp()) {
      brHalf *h0 = l->LpHf();
      if (h0) {
        std::vector<brHalf *> hs;
        brHalf *h = h0;
        do {
          hs.push_back(h);
          h = h->NextHf();
        } while (h != h0);
        for (brHalf *x : hs) {
          gone(x);
          delete x;
        }
      }
      B::LpHfOf(l) = nullptr;
      gone(l);
      delete l;
    }
    ClrFcCache(f);
    if (brSurface *sf = f->FcSf()) {
      brSfData *d = sf->TstAuto() ? nullptr : sf->SfData();
      if (d) sf->UnlinkSd();
      B::SetSurface(f, nullptr);
      DropGeom(m, sf, d, lo);
    }
    gone(f);
    delete f;
  }
  while (brVertex *v = s->TopVx()) {
    if (brPoint *p = v->VxPt()) {
      brPtData *d = p->PtData();
      if (d) p->UnlinkPd();
      B::SetPoint(v, nullptr);
      DropGeom(m, p, d, lo);
    }
    B::VxHfOf(v) = nullptr;
    gone(v);
    delete v;
  }
  while (brEdge *e = s->TopEd()) {
    ClrEdCache(e);
    if (brCurve *c = e->EdCv()) {
      brCvData *d = c->TstAuto() ? nullptr : c->CvData();
      if (d) c->UnlinkCd();
      B::SetCurve(e, nullptr);
      DropGeom(m, c, d, lo);
    }
    B::LfHfOf(e) = B::RtHfOf(e) = nullptr;
    gone(e);
    delete e;
  }
  // The counters go back to the lowest number taken away, so that a copy made again in its
  // place takes the same numbers.
  for (brElType t : {EL_FACE, EL_LOOP, EL_EDGE, EL_HALF, EL_VERTEX, EL_SURFACE, EL_CURVE, EL_POINT}) {
    auto it = lo.low.find(t);
    if (it != lo.low.end() && it->second < m->MaxID(t)) B::SetMaxID(m, t, it->second);
  }
  if (brGroup *g = s->ShlGrp()) {
    MarkGL(g);
    B::RelShl(g, s);
  }
  gone(s);
  delete s;
}
