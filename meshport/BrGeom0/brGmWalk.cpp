// Walks from a curve or surface to the next or previous one of its shell or model, and the
// polyline cache of edge curves.
#include "brAtValue.h"
#include "brGeomElem.h"
#include "brTopo.h"

namespace {

// The element after (before) e in its shell's ring, then, for the whole model, those of the
// following (preceding) shells; the first one for which get answers non-null.
template <class E, class Get>
auto Walk(E *e, brShell *s, bool forward, bool wholeModel, E *(brShell::*top)() const,
          E *(brShell::*end)() const, E *(E::*next)() const, E *(E::*prev)() const, Get get) -> decltype(get(e)) {
  // Starts at e's neighbour, so e itself is never the answer. Elements for which get gives null
  // are passed over.
  for (E *x = forward ? (e->*next)() : (e->*prev)(); x; x = forward ? (x->*next)() : (x->*prev)())
    if (auto r = get(x)) return r;
  if (!wholeModel) return nullptr;
  // Only this part reads s, so s may be null when the walk stays within the shell. A forward walk
  // enters each further shell at its top, a backward walk at its end.
  for (brShell *t = forward ? s->NextShl() : s->PrevShl(); t; t = forward ? t->NextShl() : t->PrevShl())
    for (E *x = forward ? (t->*top)() : (t->*end)(); x; x = forward ? (x->*next)() : (x->*prev)())
      if (auto r = get(x)) return r;
  return nullptr;
}

brCurve *CurveOf(brEdge *e) { return e->EdCv(); }
brSurface *SurfaceOf(brFace *f) { return f->FcSf(); }
brPoint *PointOf(brVertex *v) { return v->VxPt(); }

// The set of the given type of the shells after (before) s in its model.
template <class G> G *NextSet(brShell *s, bool forward, G *(brShell::*get)() const) {
  // Shells for which get answers null are skipped, so the walk can pass over shells that hold no
  // set of the wanted type.
  for (brShell *t = forward ? s->NextShl() : s->PrevShl(); t; t = forward ? t->NextShl() : t->PrevShl())
    if (G *g = (t->*get)()) return g;
  return nullptr;
}

brPoint *PointAt(brHalf *h) { return h && h->HfVx() ? h->HfVx()->VxPt() : nullptr; }
brSurface *SurfaceAt(brHalf *h) { return h && h->HfLp() && h->HfLp()->LpFc() ? h->HfLp()->LpFc()->FcSf() : nullptr; }

}  // namespace

// The point steps differ only in the two flags given to Walk: direction first, then whether to go
// on into other shells. Without a vertex the answer is null.
brPoint *brPoint::NextPt() const {
  brVertex *v = PtVx();
  return v ? Walk(v, v->VxShl(), true, true, &brShell::TopVx, &brShell::EndVx, &brVertex::NextVx, &brVertex::PrevVx, PointOf) : nullptr;
}
brPoint *brPoint::PrevPt() const {
  brVertex *v = PtVx();
  return v ? Walk(v, v->VxShl(), false, true, &brShell::TopVx, &brShell::EndVx, &brVertex::NextVx, &brVertex::PrevVx, PointOf) : nullptr;
}
brPoint *brPoint::NextShlPt() const {
  brVertex *v = PtVx();
  return v ? Walk(v, v->VxShl(), true, false, &brShell::TopVx, &brShell::EndVx, &brVertex::NextVx, &brVertex::PrevVx, PointOf) : nullptr;
}
brPoint *brPoint::PrevShlPt() const {
  brVertex *v = PtVx();
  return v ? Walk(v, v->VxShl(), false, false, &brShell::TopVx, &brShell::EndVx, &brVertex::NextVx, &brVertex::PrevVx, PointOf) : nullptr;
}
brGmElem *brPoint::PtShlGm() const {
  brVertex *v = PtVx();
  return v && v->VxShl() ? v->VxShl()->ShlGm() : nullptr;
}

brGmElem *brCurve::CvShlGm() const {
  brEdge *e = CvEd();
  return e && e->EdShl() ? e->EdShl()->ShlGm() : nullptr;
}

// The points are the starts of the edge's left and right half-edges, the surfaces those of the
// faces these lie in. Each output is optional, and without an edge all requested ones become null.
void brCurve::EdPnts(brPoint **p0, brPoint **p1, brSurface **s0, brSurface **s1) const {
  brEdge *e = CvEd();
  brHalf *l = e ? e->LfHf() : nullptr, *r = e ? e->RtHf() : nullptr;
  if (p0) *p0 = PointAt(l);
  if (p1) *p1 = PointAt(r);
  if (s0) *s0 = SurfaceAt(l);
  if (s1) *s1 = SurfaceAt(r);
}

// Finds the curve next to this one at its end p. Side 4 takes the half-edge that follows the one
// arriving at p; any other side takes the one before the half-edge leaving p.
brCurve *brCurve::NbrCv(brPoint const *p, int side, brPoint **far) const {
  if (far) *far = nullptr;
  brEdge *e = CvEd();
  if (!e || !e->LfHf() || !e->RtHf()) return nullptr;
  // The half-edge that starts at p and the one that ends there.
  bool first = PointAt(e->LfHf()) == p;
  // For a left half-edge from A to B and p at B, ends is that left one and starts is the right
  // one. Side 4 then yields the half-edge from B to some C, and far becomes C. A p that is not the
  // left start is taken as the right start without a test.
  brHalf *starts = first ? e->LfHf() : e->RtHf(), *ends = first ? e->RtHf() : e->LfHf();
  brHalf *n = side == 4 ? ends->NextHf() : starts->PrevHf();
  if (!n || !n->HfEd()) return nullptr;
  // The neighbour's other end: where the following half-edge goes, or where the preceding one
  // comes from.
  if (far) *far = side == 4 ? PointAt(n->NextHf()) : PointAt(n);
  return n->HfEd()->EdCv();
}

brGmElem *brSurface::SfShlGm() const {
  brFace *f = SfFc();
  return f && f->FcShl() ? f->FcShl()->ShlGm() : nullptr;
}

// A sequence without a shell has no neighbours, because the walk goes from shell to shell.
brCvSeq *brCvSeq::NextCs() const { return CsShl() ? NextSet(CsShl(), true, &brShell::ShlCs) : nullptr; }
brCvSeq *brCvSeq::PrevCs() const { return CsShl() ? NextSet(CsShl(), false, &brShell::ShlCs) : nullptr; }
brSfSet *brSfSet::NextSs() const { return SsShl() ? NextSet(SsShl(), true, &brShell::ShlSs) : nullptr; }
brSfSet *brSfSet::PrevSs() const { return SsShl() ? NextSet(SsShl(), false, &brShell::ShlSs) : nullptr; }

brCurve *brCvSeq::TopCv() const { return CsShl() ? CsShl()->TopCv() : nullptr; }
brCurve *brCvSeq::LastCv() const { return CsShl() ? CsShl()->EndCv() : nullptr; }
brPoint *brCvSeq::TopPt() const { return CsShl() ? CsShl()->TopPt() : nullptr; }
brPoint *brCvSeq::LastPt() const { return CsShl() ? CsShl()->EndPt() : nullptr; }
brSurface *brSfSet::TopSf() const { return SsShl() ? SsShl()->TopSf() : nullptr; }
brSurface *brSfSet::LastSf() const { return SsShl() ? SsShl()->EndSf() : nullptr; }
brCurve *brSfSet::TopCv() const { return SsShl() ? SsShl()->TopCv() : nullptr; }
brCurve *brSfSet::LastCv() const { return SsShl() ? SsShl()->EndCv() : nullptr; }
brPoint *brSfSet::TopPt() const { return SsShl() ? SsShl()->TopPt() : nullptr; }
brPoint *brSfSet::LastPt() const { return SsShl() ? SsShl()->EndPt() : nullptr; }

// Without a shell the box stays as default-constructed.
brBox brCvSeq::BndBox(int option) const {
  brBox b;
  if (brShell *s = CsShl()) s->BndBox(b, option);
  return b;
}
brBox brSfSet::BndBox(int option) const {
  brBox b;
  if (brShell *s = SsShl()) s->BndBox(b, option);
  return b;
}

brCurve *brCurve::NextCv() const {
  // The link is an edge only while the curve is attached, so the test must come before the cast.
  // The surface steps below do the same with faces.
  brEdge *e = IsAttached() ? static_cast<brEdge *>(m_link) : nullptr;
  return e ? Walk(e, e->EdShl(), true, true, &brShell::TopEd, &brShell::EndEd, &brEdge::NextEd, &brEdge::PrevEd, CurveOf) : nullptr;
}
brCurve *brCurve::PrevCv() const {
  brEdge *e = IsAttached() ? static_cast<brEdge *>(m_link) : nullptr;
  return e ? Walk(e, e->EdShl(), false, true, &brShell::TopEd, &brShell::EndEd, &brEdge::NextEd, &brEdge::PrevEd, CurveOf) : nullptr;
}
brCurve *brCurve::NextShlCv() const {
  brEdge *e = IsAttached() ? static_cast<brEdge *>(m_link) : nullptr;
  return e ? Walk(e, e->EdShl(), true, false, &brShell::TopEd, &brShell::EndEd, &brEdge::NextEd, &brEdge::PrevEd, CurveOf) : nullptr;
}
brCurve *brCurve::PrevShlCv() const {
  brEdge *e = IsAttached() ? static_cast<brEdge *>(m_link) : nullptr;
  return e ? Walk(e, e->EdShl(), false, false, &brShell::TopEd, &brShell::EndEd, &brEdge::NextEd, &brEdge::PrevEd, CurveOf) : nullptr;
}

brSurface *brSurface::NextSf() const {
  brFace *f = IsAttached() ? static_cast<brFace *>(m_link) : nullptr;
  return f ? Walk(f, f->FcShl(), true, true, &brShell::TopFc, &brShell::EndFc, &brFace::NextFc, &brFace::PrevFc, SurfaceOf) : nullptr;
}
brSurface *brSurface::PrevSf() const {
  brFace *f = IsAttached() ? static_cast<brFace *>(m_link) : nullptr;
  return f ? Walk(f, f->FcShl(), false, true, &brShell::TopFc, &brShell::EndFc, &brFace::NextFc, &brFace::PrevFc, SurfaceOf) : nullptr;
}
brSurface *brSurface::NextShlSf() const {
  brFace *f = IsAttached() ? static_cast<brFace *>(m_link) : nullptr;
  return f ? Walk(f, f->FcShl(), true, false, &brShell::TopFc, &brShell::EndFc, &brFace::NextFc, &brFace::PrevFc, SurfaceOf) : nullptr;
}
brSurface *brSurface::PrevShlSf() const {
  brFace *f = IsAttached() ? static_cast<brFace *>(m_link) : nullptr;
  return f ? Walk(f, f->FcShl(), false, false, &brShell::TopFc, &brShell::EndFc, &brFace::NextFc, &brFace::PrevFc, SurfaceOf) : nullptr;
}

namespace {

// The outputs of a navigation step from half-edge h: its start point, its edge's curve and the
// surface of the face across that edge.
brSurface *Across(brHalf *h, brPoint **ptOut, brCurve **cvOut) {
  if (ptOut) *ptOut = nullptr;
  if (cvOut) *cvOut = nullptr;
  if (!h) return nullptr;
  brEdge *e = h->HfEd();
  if (ptOut) *ptOut = h->HfVx() ? h->HfVx()->VxPt() : nullptr;
  if (cvOut) *cvOut = e ? e->EdCv() : nullptr;
  brHalf *o = e ? (e->LfHf() == h ? e->RtHf() : e->LfHf()) : nullptr;
  // Needs a second half-edge different from h; otherwise the edge has no other side.
  brFace *f = o && o != h && o->HfLp() ? o->HfLp()->LpFc() : nullptr;
  return f ? f->FcSf() : nullptr;
}

// The half-edge that a vertex's point, or an edge's curve together with a point, names.
brHalf *HalfAt(brPoint const *pt, brCurve const *cv) {
  brVertex *v = pt ? pt->PtVx() : nullptr;
  if (cv) {
    brEdge *e = cv->CvEd();
    if (!e) return nullptr;
    brHalf *l = e->LfHf();
    return l && l->HfVx() == v ? l : e->RtHf();
  }
  return v ? v->VxHf() : nullptr;
}

}  // namespace

// Begins a tour round the face's first loop; its point and curve outputs are the inputs for
// AdjSfAt.
brSurface *brSurface::AdjSf(brPoint **ptOut, brCurve **cvOut) const {
  brFace *f = IsAttached() ? static_cast<brFace *>(m_link) : nullptr;
  return Across(f && f->TopLp() ? f->TopLp()->LpHf() : nullptr, ptOut, cvOut);
}

// Goes one half-edge further. In a loop A, B, C, AdjSf gives A with curve AB; passing these in
// finds that half-edge and gives B with BC. The tour is over when the first pair returns. The step
// follows pt and cv alone; this surface only has to be attached.
brSurface *brSurface::AdjSfAt(brPoint const *pt, brCurve const *cv, brPoint **ptOut, brCurve **cvOut) const {
  brHalf *h = IsAttached() ? HalfAt(pt, cv) : nullptr;
  return Across(h ? h->NextHf() : nullptr, ptOut, cvOut);
}

// Jumps to the first half-edge of the loop after the one that pt and cv name. After the last loop
// both outputs are null.
brSurface *brSurface::AdjSfNext(brPoint const *pt, brCurve const *cv, brPoint **ptOut, brCurve **cvOut) const {
  brHalf *h = IsAttached() ? HalfAt(pt, cv) : nullptr;
  brLoop *l = h && h->HfLp() ? h->HfLp()->NextLp() : nullptr;
  return Across(l ? l->LpHf() : nullptr, ptOut, cvOut);
}

// Tries three sources in turn: a polyline left on the edge for one use, the stored one if its key
// matches, and a fresh computation, which is stored when the conditions allow. The caller receives
// a copy in each case.
brPolyln brCurve::PllnCache(int mode, int count, double tol) {
  // Clearing the tolerance here lets requests with count 1 or less match the same stored entry
  // whatever tolerance they name.
  if (count <= 1) tol = 0.0;
  brEdge *e = CvEd();
  if (e) {
    // Deleting the attribute while fetching it makes this polyline good for one call. It is
    // returned whatever mode, count and tolerance were asked for.
    brPtr<brAtData> ini = e->DelAttr("E!PlnIni", 0);
    if (ini && ini->AtClass() == 11) return static_cast<brPolyln const *>(ini->AtData())->Copy();
  }
  if (e && TstWork(8u)) {
    brPtr<brAtData> num = e->FindAttr("E!PlnNum"), ptol = e->FindAttr("E!PlnTol"), dat = e->FindAttr("E!PlnDat");
    // The class tests guard the casts below; an attribute of another class counts as no stored
    // polyline.
    if (num && num->AtClass() == 1 && num->AtSize() > 0 && dat && dat->AtClass() == 11) {
      int v = *static_cast<int const *>(num->AtData());
      // A missing tolerance attribute reads as 0, which is how a polyline made without tolerance
      // is stored.
      double st = ptol && ptol->AtClass() == 2 && ptol->AtSize() > 0 ? *static_cast<double const *>(ptol->AtData()) : 0.0;
      // The number packs the mode above the count: mode 2 with count 10 is 2 * 65536 + 10 =
      // 131082. A mode above 15 or a count above 65535 never matches here and is computed anew.
      // The tolerance has to be exactly equal.
      if (mode == ((v >> 16) & 15) && count == (v & 0xFFFF) && tol == st)
        return static_cast<brPolyln const *>(dat->AtData())->Copy();
    }
  }
  brPolyln p;
  brModel *m = CvMdl();
  if (m && brCurEps) {
    // The computation runs under the model's own tolerance. The catch block pops it as well, since
    // a failed Polyln would otherwise leave it in force for later work.
    brCurEps->PushMdlTol(m->MdlTol());
    try {
      p = Polyln(mode, count, tol);
    } catch (...) {
      brCurEps->PopMdlTol();
      throw;
    }
    brCurEps->PopMdlTol();
  } else {
    p = Polyln(mode, count, tol);
  }
  // Only attached curves that are not automatic and have a datum of space type 0 are stored, and
  // only if the model's mode allows it; curve type 1 is computed each time.
  if (e && m && m->TstMode(8) && !TstAuto() && m_data && m_data->SpType() == 0 && m_data->CvType() != 1) {
    int key = ((mode & 15) << 16) | (count & 0xFFFF);
    brAtInt *n = new brAtInt("E!PlnNum");
    brPtr<brAtData> nk(n);
    n->SetData(&key, 1);
    e->SetAttr(nk, 0);
    // The stored tolerance is part of the key: one left from an earlier store would let a later
    // request with that tolerance take this polyline, made without it.
    if (tol > 0.0) {
      brAtDouble *t = new brAtDouble("E!PlnTol");
      brPtr<brAtData> tk(t);
      t->SetData(&tol, 1);
      e->SetAttr(tk, 0);
    } else {
      e->DelAttr("E!PlnTol", 0);
    }
    brAtPolyln *d = new brAtPolyln("E!PlnDat");
    brPtr<brAtData> dk(d);
    d->SetData(&p, 1);
    e->SetAttr(dk, 0);
    // Set last, so that on a first store a throw halfway leaves the bit clear and the incomplete
    // attributes are not read.
    SetWork(8u);
  }
  return p.Copy();
}
