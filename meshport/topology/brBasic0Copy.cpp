// The id-for-id copy of a model, whole or restricted to chosen shells: geometry with its data,
// shells with their faces, loops, half-edges, edges and vertices, groups, layers and their
// relations. The copy records nothing and keeps the source's running maximum ids.
#include <new>
#include <type_traits>
#include <vector>

#include "brBasic0.h"
#include "brHistory.h"
#include "brHstOp0.h"
#include "brMatrix.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0Copy";

using B = brTpBuild;
using G = brGmBuild;

// The elements of an array, for range loops.
template <class T> std::vector<T> AllOf(brArray<T> const &a) {
  std::vector<T> v;
  for (int i = 0; i < a.Size(); i++) v.push_back(a[i]);
  return v;
}

struct Copier {
  brModel *src, *dst;
  bool sel;
  brElHash *h;

  bool Taken(brElem const *e) const { return !sel || e->TstWork(1u); }

  void Enter(brElem *e, int id) {
    B::SetID(e, id);
    h->Insert(e);
  }
  // A geometry element of the copy is reached only through the table: one that cannot be filled
  // in or entered goes again at once.
  // Its datum's copy goes with it when it held it alone (it leaves the table first).
  template <class E, class F> void Make(E *x, brGmData *data, int id, F const &fill) {
    try {
      fill();
      Enter(x, id);
      // Loose in the copy until an element of the copy takes it, as in a model of its own: a
      // copy that fails half-way deletes it with the model's other loose geometry.
      if constexpr (std::is_same_v<E, brGmElem>) {
        if (x->ElType() == EL_SFSET)
          G::LinkOf(static_cast<brSfSet *>(x)) = dst;
        else
          G::LinkOf(static_cast<brCvSeq *>(x)) = dst;
      } else {
        G::LinkOf(x) = dst;
      }
    } catch (...) {
      if (data && data->RefCnt() == 1) B::Unregister(dst, data);
      B::SetID(x, 0);
      delete x;
      throw;
    }
  }
  // The element made over a datum's copy; when it cannot be had, a copy that nothing holds goes.
  template <class D, class N> auto Over(D *data, N const &make) -> decltype(make()) {
    try {
      return make();
    } catch (...) {
      if (data && data->RefCnt() == 0) {
        B::Unregister(dst, data);
        delete data;
      }
      throw;
    }
  }
  template <class T> T *Find(T const *s) const {
    return s ? static_cast<T *>(dst->FindElem(s->ElID(), s->ElType())) : nullptr;
  }
  // A datum is copied once, under its number.
  template <class D> D *Data(D const *d) {
    if (!d) return nullptr;
    if (D *x = static_cast<D *>(dst->FindElem(d->ElID(), d->ElType()))) return x;
    D *c = static_cast<D *>(d->Copy());
    try {
      if (d->ElID() > 0) Enter(c, d->ElID());
    } catch (...) {
      B::SetID(c, 0);
      delete c;
      throw;
    }
    return c;
  }
};

}  // namespace

brModel *brBasic0::CopyMdl(brModel *m, brArray<brShell *> const *selection) {
  if (selection)
    for (int i = 0; i < selection->Size(); i++)
      if (!(*selection)[i] || (*selection)[i]->ShlMdl() != m) Refuse(kSrc, 10);
  bool sel = selection != nullptr;
  auto flag = [&](int on) {
    if (!sel) return;
    for (int i = 0; i < selection->Size(); i++) {
      brShell *s = (*selection)[i];
      if (on) {
        s->SetWork(1u);
        if (s->ShlGm()) s->ShlGm()->SetWork(1u);
      } else {
        s->ClrWork(1u);
        if (s->ShlGm()) s->ShlGm()->ClrWork(1u);
      }
      SetShlFlag(s, on);
      SetGrpFlag(s->ShlGrp(), on);
    }
  };
  // Whatever fails, the copy made so far goes and the source keeps none of the selection's
  // flags; the standard library's refusals are the kernel's memory error.
  brModel *n = nullptr;
  auto undo = [&] {
    try {
      flag(0);
    } catch (...) {
    }
    B::DelModel(n);
  };
  try {
    flag(1);
    n = B::NewModel(brCurWorld);
    Copier c{m, n, sel, n->ElHash()};
    n->CopyAttr(m, -1, 0);
    B::SetMdlTol(n, m->MdlTol());
    B::SetMdlScl(n, m->MdlScl());
    B::SetMdlMode(n, m->Mode());
    for (int t = 16; t < 48; t++) B::MaxIDOf(n, static_cast<brElType>(t)) = B::MaxIDOf(m, static_cast<brElType>(t));
    // Geometry.
    for (brSurface *s = m->TopSf(); s; s = s->NextSf()) {
      if (!c.Taken(s)) continue;
      brSfData *d = s->TstAuto() ? nullptr : s->SfData();
      brSfData *xd = c.Data(d);
      brSurface *x = c.Over(xd, [&] { return xd ? new brSurface(xd) : new brSurface; });
      c.Make(x, xd, s->ElID(), [&] {
        G::SetGmFlag(x, 3u, 0);
        G::SetGmFlag(x, brTpBuild::ElFlag(s, 3u), 1);
        x->CopyAttr(s, -1, 0);
      });
    }
    for (brCurve *s = m->TopCv(); s; s = s->NextCv()) {
      if (!c.Taken(s)) continue;
      brCvData *d = s->TstAuto() ? nullptr : s->CvData();
      brCvData *xd = c.Data(d);
      brCurve *x = c.Over(xd, [&] { return xd ? new brCurve(xd, 0.0) : new brCurve; });
      c.Make(x, xd, s->ElID(), [&] {
        G::SetGmFlag(x, 3u, 0);
        G::SetGmFlag(x, brTpBuild::ElFlag(s, 3u), 1);
        G::TolOf(x) = G::TolOf(s);
        x->CopyAttr(s, -1, 0);
      });
    }
    for (brPoint *s : AllOf(m->AllPt(0))) {
      if (!c.Taken(s)) continue;
      brPtData *xd = c.Data(s->PtData());
      brPoint *x = c.Over(xd, [&] { return new brPoint(xd, 0.0); });
      c.Make(x, xd, s->ElID(), [&] {
        G::TolOf(x) = G::TolOf(s);
        x->CopyAttr(s, -1, 0);
      });
    }
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      if (!c.Taken(s) || !s->ShlGm()) continue;
      brGmElem *g = s->ShlGm();
      brGmElem *x;
      if (g->ElType() == EL_SFSET)
        x = G::NewSfSetRaw();
      else
        x = G::NewCvSeqRaw();
      c.Make(x, nullptr, g->ElID(), [&] {
        B::SetElFlag(x, brTpBuild::ElFlag(g, 7u), 1);
        x->CopyAttr(g, -1, 0);
      });
    }
    // Shells, with the copies of their elements.
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      if (!c.Taken(s)) continue;
      brShell *ns = new brShell(n);
      ns->CopyAttr(s, -1, 0);
      c.Enter(ns, s->ElID());
      if (brGmElem *g = s->ShlGm()) {
        brGmElem *x = c.Find(g);
        B::SetShlGm(ns, x);
        B::SetElFlag(x, 0x80u, 1);
        if (x->ElType() == EL_SFSET)
          G::LinkOf(static_cast<brSfSet *>(x)) = ns;
        else
          G::LinkOf(static_cast<brCvSeq *>(x)) = ns;
      }
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
        brVertex *x = new brVertex(ns);
        x->CopyAttr(v, -1, 0);
        c.Enter(x, v->ElID());
        if (brPoint *p = c.Find(v->VxPt())) {
          B::SetPoint(x, p);
          G::LinkOf(p) = x;
          G::SetGmFlag(p, 0x80u, 1);
        }
      }
      B::TopVxOf(ns) = B::TopVxOf(ns) ? B::NextOf(B::TopVxOf(ns)) : nullptr;
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
        brEdge *x = new brEdge(ns);
        x->CopyAttr(e, -1, 0);
        c.Enter(x, e->ElID());
        if (brCurve *cv = c.Find(e->EdCv())) {
          B::SetCurve(x, cv);
          G::LinkOf(cv) = x;
          G::SetGmFlag(cv, 0x80u, 1);
        }
      }
      B::TopEdOf(ns) = B::TopEdOf(ns) ? B::NextOf(B::TopEdOf(ns)) : nullptr;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        brFace *x = new brFace(ns);
        x->CopyAttr(f, -1, 0);
        c.Enter(x, f->ElID());
        if (brSurface *sf = c.Find(f->FcSf())) {
          B::SetSurface(x, sf);
          G::LinkOf(sf) = x;
          G::SetGmFlag(sf, 0x80u, 1);
        }
        for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
          brLoop *y = new brLoop(x);
          y->CopyAttr(l, -1, 0);
          c.Enter(y, l->ElID());
          brHalf *h0 = l->LpHf(), *hh = h0;
          brHalf *first = nullptr, *last = nullptr;
          do {
            brHalf *z = CopyHalf(y, hh, c.Find(hh->HfVx()), c.Find(hh->HfEd()), first, last);
            z->CopyAttr(hh, -1, 0);
            c.Enter(z, hh->ElID());
            hh = hh->NextHf();
          } while (hh != h0);
          B::LpHfOf(y) = first;
        }
        if (brLoop *top = x->TopLp()) B::TopLpOf(x) = B::NextOf(top);
        B::OutLpOf(x) = c.Find(f->OutLp());
      }
      B::TopFcOf(ns) = B::TopFcOf(ns) ? B::NextOf(B::TopFcOf(ns)) : nullptr;
    }
    B::TopShlOf(n) = B::TopShlOf(n) ? B::NextOf(B::TopShlOf(n)) : nullptr;
    // Datum rings: the copies of each source ring, in ring order from its designated element.
    for (brSurface *s = m->TopSf(); s; s = s->NextSf())
      if (c.Taken(s) && !s->TstAuto() && s->SfData())
        if (brSurface *x = c.Find(s)) x->LinkSd();
    for (brCurve *s = m->TopCv(); s; s = s->NextCv())
      if (c.Taken(s) && !s->TstAuto() && s->CvData())
        if (brCurve *x = c.Find(s)) x->LinkCd();
    for (brPoint *s : AllOf(m->AllPt(0)))
      if (c.Taken(s) && s->PtData())
        if (brPoint *x = c.Find(s)) x->LinkPd();
    auto designate = [&](brGmData const *d, brGmElem const *des) {
      if (!d || !des) return;
      brGmData *dx = static_cast<brGmData *>(n->FindElem(d->ElID(), d->ElType()));
      brGmElem *gx = static_cast<brGmElem *>(n->FindElem(des->ElID(), des->ElType()));
      if (dx && gx) B::SetDesignated(dx, gx);
    };
    for (brSurface *s = m->TopSf(); s; s = s->NextSf())
      if (!s->TstAuto() && s->SfData()) designate(s->SfData(), s->SfData()->GmElem());
    for (brCurve *s = m->TopCv(); s; s = s->NextCv())
      if (!s->TstAuto() && s->CvData()) designate(s->CvData(), s->CvData()->GmElem());
    for (brPoint *s : AllOf(m->AllPt(0)))
      if (s->PtData()) designate(s->PtData(), s->PtData()->GmElem());
    // Groups and layers.
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
      if (!c.Taken(g)) continue;
      brGroup *x = new brGroup(n);
      x->CopyAttr(g, -1, 0);
      c.Enter(x, g->ElID());
      B::SetGrpType(x, g->GrpType());
      if (g->MatCP()) B::TrsGrp(x, *g->MatCP());
    }
    B::TopGrpOf(n) = B::TopGrpOf(n) ? B::NextOf(B::TopGrpOf(n)) : nullptr;
    for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) {
      brLayer *x = new brLayer(n);
      x->CopyAttr(l, -1, 0);
      c.Enter(x, l->ElID());
    }
    B::TopLyrOf(n) = B::TopLyrOf(n) ? B::NextOf(B::TopLyrOf(n)) : nullptr;
    // Each ordered set is filled from its owner, in the owner's order; the sorted sets on the
    // other side of the links fill themselves.
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
      if (!c.Taken(g)) continue;
      brGroup *x = c.Find(g);
      brArray<brGroup *> ch = g->AllChGrp();
      for (int i = 0; i < ch.Size(); i++)
        if (c.Taken(ch[i])) B::AddGrp(x, c.Find(ch[i]));
      brArray<brShell *> sh = g->AllShl();
      for (int i = 0; i < sh.Size(); i++)
        if (c.Taken(sh[i])) B::AddShl(x, c.Find(sh[i]));
    }
    for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) {
      brLayer *x = c.Find(l);
      brArray<brGroup *> gs = l->AllLyrGrp();
      for (int i = 0; i < gs.Size(); i++)
        if (c.Taken(gs[i])) B::AddLyrGrp(x, c.Find(gs[i]));
      brArray<brShell *> sh = l->AllLyrShl();
      for (int i = 0; i < sh.Size(); i++)
        if (c.Taken(sh[i])) B::AddLyrShl(x, c.Find(sh[i]));
    }
    for (brLayer *l = m->TopLyr(); l; l = l->NextLyr())
      for (brLayer *ch = l->TopChLyr(); ch; ch = ch->NextSibLyr()) B::AddChLyr(c.Find(l), c.Find(ch), nullptr);
    flag(0);
  } catch (std::bad_alloc const &) {
    undo();
    throw brErrNoMemory(kSrc, 20);
  } catch (...) {
    undo();
    throw;
  }
  if (m->MdlType() == 1) {
    try {
      // The copy's history takes the number of the source's.
      B::SetID(brHstOp0::NewLcHst(n), m->LcHst() ? m->LcHst()->ElID() : 2);
    } catch (...) {
      B::DelModel(n);
      throw;
    }
    B::SetMdlType(n, 1);
  }
  return n;
}
