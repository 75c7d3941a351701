// Giving a surface, curve or point element the datum of another by journalled operations, and
// the replacements built on it: a vertex moved to a new point with the curves that end there.
#include <vector>

#include "brBasic0.h"
#include "brEuler0.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brEuler0Swap";

using G = brGmBuild;

// The orientation bit that UnshareShl sets on its copy before each swap, from TstNorm or TstDir of
// the element about to receive it.
constexpr unsigned kRev = 2u;

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

// A ring of one shows either as a null successor or as an element that is its own successor.
bool Alone(brSurface *s) { return !s->SdNext() || s->SdNext() == s; }
bool Alone(brCurve *c) { return !c->CdNext() || c->CdNext() == c; }
bool Alone(brPoint *p) { return !p->PdNext() || p->PdNext() == p; }

}  // namespace

// The old value is saved before anything changes; an automatic element yields an empty one. With a
// null, automatic or datum-less n only the first half, giving up the datum, can run.
brSurface brEuler0::SwapSfData(brSurface *e, brSurface const *n) {
  brBasic0 *b = Bas();
  brSurface old = e->TstAuto() ? brSurface() : *e;
  if (!e->TstAuto() && e->SfData()) {
    // USF gives up a datum only to a ring partner.
    brSurface *c = Alone(e) ? RegSf(e, 0) : nullptr;
    b->MRKSD(e);
    b->USF(e, nullptr);
    if (c) b->DelSf(c);
  }
  if (n && !n->TstAuto() && n->SfData()) {
    // The temporary c is deleted only after e has joined the ring, so the datum keeps a user
    // throughout.
    brSurface *c = RegSf(n, 0);
    b->CSF(static_cast<brSurface *>(c->SfData()->GmElem()), e, n->TstNorm());
    b->DelSf(c);
  }
  return old;
}

brCurve brEuler0::SwapCvData(brCurve *e, brCurve const *n) {
  brBasic0 *b = Bas();
  brCurve old = e->TstAuto() ? brCurve() : *e;
  if (!e->TstAuto() && e->CvData()) {
    brCurve *c = Alone(e) ? RegCv(e, 0) : nullptr;
    b->MRKCD(e);
    b->UCV(e, nullptr);
    if (c) b->DelCv(c);
  }
  if (n && !n->TstAuto() && n->CvData()) {
    brCurve *c = RegCv(n, 0);
    b->CCV(static_cast<brCurve *>(c->CvData()->GmElem()), e, n->TstDir());
    b->DelCv(c);
  }
  return old;
}

brPoint brEuler0::SwapPtData(brPoint *e, brPoint const *n) {
  brBasic0 *b = Bas();
  // Points are not tested for an automatic state, so the old value is copied out even when it has
  // no datum.
  brPoint old = *e;
  if (e->PtData()) {
    brPoint *c = Alone(e) ? RegPt(e) : nullptr;
    b->MRKPD(e);
    b->UPT(e);
    if (c) b->DelPt(c);
  }
  if (n && n->PtData()) {
    brPoint *c = RegPt(n);
    b->CPT(static_cast<brPoint *>(c->PtData()->GmElem()), e);
    b->DelPt(c);
  }
  return old;
}

brSurface brEuler0::ReplaceFcSf(brFace *f, brSurface const *s) {
  brBasic0 *b = Bas();
  brSurface *x = f->FcSf();
  if (!x) {
    b->TSF3(f, RegSf(s, 0));
    return brSurface();
  }
  brSurface old = x->TstAuto() ? brSurface() : *x;
  // The element comes off the face while its datum changes, and the same element goes back on
  // afterwards.
  b->DSF3(x);
  SwapSfData(x, s);
  b->TSF3(f, x);
  return old;
}

brCurve brEuler0::ReplaceEdCv(brEdge *e, brCurve const *c) {
  brBasic0 *b = Bas();
  brCurve *x = e->EdCv();
  if (!x) {
    // An edge without a curve element gets one.
    b->TCV3(e, RegCv(c, 0));
    return brCurve();
  }
  brCurve old = x->TstAuto() ? brCurve() : *x;
  b->DCV3(x);
  SwapCvData(x, c);
  b->TCV3(e, x);
  return old;
}

brPoint brEuler0::ReplaceVxPt(brVertex *v, brPoint const *p) {
  brBasic0 *b = Bas();
  brPoint old;
  if (brPoint *x = v->VxPt()) {
    old = *x;
    b->DPT3(x);
    SwapPtData(x, p);
    b->TPT3(v, x);
  } else {
    b->TPT3(v, RegPt(p));
  }
  // Curves with data of their own that end at the vertex follow it.
  brVector pos = v->VxPt()->PosPrm();
  // MateHf then NextHf steps to the next half-edge around the vertex. A lone half-edge without an
  // edge ends the walk at once. A closed edge is met once per half-edge, so both its ends move.
  brHalf *h0 = v->VxHf(), *h = h0;
  while (h && h->HfEd()) {
    brEdge *e = h->HfEd();
    brCurve *c = e->EdCv();
    if (c && !c->TstAuto() && c->CvData()) {
      brCurve n = c->Copy();
      // End 1 is the start of the edge. A reversed curve swaps the ends: for the left half-edge, 3
      // - 1 gives end 2 of the data.
      int end = e->LfHf() == h ? 1 : 2;
      if (n.TstDir()) end = 3 - end;
      G::DataOf(&n)->ChgPnt(end, pos, 0, 1);
      ReplaceEdCv(e, &n);
    }
    h = h->MateHf()->NextHf();
    if (h == h0) break;
  }
  return old;
}

brPoint brEuler0::ChgPtData(brVertex *v, brPoint const *p) {
  brBasic0 *b = Bas();
  Need(v && b->ChkElem(v), 10);
  Need(p != nullptr, 11);
  // Passing the vertex's own point only detaches and reattaches it: no hooks run and no curves are
  // adjusted.
  if (p == v->VxPt()) {
    brPoint *x = v->VxPt();
    brPoint old = *x;
    b->DPT3(x);
    b->TPT3(v, x);
    return old;
  }
  Need(p->PtData() && p->PtData()->SpType() == 0, 12);
  Need(p->PtTol() == Cur()->MdlTol(), 13);
  HooksUp([&](brAtData *a) { a->PreChgPtData(v); });
  brPoint old = ReplaceVxPt(v, p);
  HooksDown([&](brAtData *a) { a->PostChgPtData(v); });
  return old;
}

// ---- private data for a shell -----------------------------------------------------------------

namespace {

// The flagged members of the datum's ring that the shell owns.
template <class Gm, class Owned> unsigned OwnedUsers(Gm *g, Owned owned) {
  // The sum is compared with the datum's reference count: 2 owned users against a count of 3 means
  // someone outside the shell shares it, so a copy is needed.
  unsigned sum = 0;
  Gm *x = g;
  do {
    if (x->TstWork(1u)) sum += static_cast<unsigned>(owned(x));
    x = G::RingNextOf(x);
  } while (x && x != g);
  return sum;
}

// Clearing the bit makes UnshareShl pass over the other members when its loop reaches them.
template <class Gm> void ClearRing(Gm *g) {
  Gm *x = g;
  do {
    x->ClrWork(1u);
    x = G::RingNextOf(x);
  } while (x && x != g);
}

// The flagged members of a ring from the element's successor on, the element itself last.
template <class Gm> std::vector<Gm *> Served(Gm *g) {
  // Collected up front because each swap takes an element out of the ring that is being walked.
  std::vector<Gm *> r;
  for (Gm *x = G::RingNextOf(g); x && x != g; x = G::RingNextOf(x))
    if (x->TstWork(1u)) r.push_back(x);
  r.push_back(g);
  return r;
}

}  // namespace

int brEuler0::UnshareShl(brShell *s) {
  brBasic0 *b = Bas();
  int copied = 0;
  b->SetShlFlag(s, 1);
  try {
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      brSurface *sf = f->FcSf();
      if (!sf || sf->TstAuto() || !sf->SfData() || !sf->TstWork(1u)) continue;
      if (OwnedUsers(sf, [&](brSurface *x) { return b->IsOwnedA(x); }) >= sf->SfData()->RefCnt()) {
        ClearRing(sf);
        continue;
      }
      // One copy is made per datum, not per face; each flagged member receives it with its own
      // orientation.
      brSurface n = sf->Copy();
      for (brSurface *x : Served(sf)) {
        // The surface x may sit on another face than f, so the face that DSF3 returns is the one
        // to reattach to.
        brFace *xf = b->DSF3(x);
        G::SetGmFlag(&n, kRev, x->TstNorm() ? 1 : 0);
        SwapSfData(x, &n);
        b->TSF3(xf, x);
        x->ClrWork(1u);
      }
      copied = 1;
    }
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      brCurve *c = e->EdCv();
      if (!c || c->TstAuto() || !c->CvData() || !c->TstWork(1u)) continue;
      if (OwnedUsers(c, [&](brCurve *x) { return b->IsOwnedB(x); }) >= c->CvData()->RefCnt()) {
        ClearRing(c);
        continue;
      }
      brCurve n = c->WithTol(-1.0).Copy();
      for (brCurve *x : Served(c)) {
        brEdge *xe = b->DCV3(x);
        G::SetGmFlag(&n, kRev, x->TstDir() ? 1 : 0);
        // Tolerance belongs to the element, not the shared datum, so it is read from x before the
        // swap.
        G::TolOf(&n) = x->CvTol();
        SwapCvData(x, &n);
        b->TCV3(xe, x);
        x->ClrWork(1u);
      }
      copied = 1;
    }
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
      brPoint *p = v->VxPt();
      if (!p || !p->PtData() || !p->TstWork(1u)) continue;
      // Each flagged point counts as one user; no ownership query is made as for surfaces and
      // curves.
      if (OwnedUsers(p, [](brPoint *) { return 1; }) >= p->PtData()->RefCnt()) {
        ClearRing(p);
        continue;
      }
      brPoint n(p->PtData()->Copy(), p->PtTol());
      for (brPoint *x : Served(p)) {
        brVertex *xv = b->DPT3(x);
        G::TolOf(&n) = x->PtTol();
        SwapPtData(x, &n);
        b->TPT3(xv, x);
        x->ClrWork(1u);
      }
      copied = 1;
    }
  } catch (...) {
    // The shell flag is reset on failure too, but copies already made are not undone here.
    b->SetShlFlag(s, 0);
    throw;
  }
  b->SetShlFlag(s, 0);
  return copied;
}
