// Whole shells changed in place: moved, rotated, scaled, mirrored or transformed by a matrix
// (one walk that changes every datum once), and reversed in orientation.
#include <vector>

#include "brBasic0.h"
#include "brGeomEps.h"
#include "brMatrix.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0ShlGeom";

using B = brTpBuild;
namespace E = brGeomEps;

// One of the five changes: what it does to the data and points, and the matrix that the
// attributes follow.
struct Change {
  enum Kind { kMove, kRotate, kScale, kMirror, kMatrix } kind;
  brVector a, b;  // move: vector; rotate: point, axis; scale: centre; mirror: point, normal
  double t = 0.0;  // rotate: angle; scale: factor
  brMatrix m;      // matrix: the matrix; otherwise the attributes' matrix

  // The datum slots of surfaces, curves and points bear the same names.
  template <class D> void Apply(D *d) const {
    switch (kind) {
      case kMove: d->Move(a); break;
      case kRotate: d->Rotate(a, b, t); break;
      case kScale: d->Scale(a, t); break;
      case kMirror: d->Mirror(a, b); break;
      case kMatrix: d->Trans(m); break;
    }
  }
  // Curve end points drift off their vertices when the change enlarges.
  bool Enlarges() const {
    double lim = 1.0 + E::Dist();
    if (kind == kScale) return t > lim;
    if (kind != kMatrix) return false;
    for (int i = 0; i < 3; i++) {
      brVector row(m.M(i, 0), m.M(i, 1), m.M(i, 2));
      if (row.Length() > lim) return true;
    }
    return false;
  }
};

// The datum of a flagged surface, curve or point that is not automatic.
brSfData *FlaggedData(brSurface *s) {
  return s && !s->TstAuto() && s->TstWork(1u) ? s->SfData() : nullptr;
}
brCvData *FlaggedData(brCurve *c) {
  return c && !c->TstAuto() && c->TstWork(1u) ? c->CvData() : nullptr;
}
brPtData *FlaggedData(brPoint *p) { return p && p->TstWork(1u) ? p->PtData() : nullptr; }

// Counts the flagged members of the datum's ring that the shell owns, clearing their flags;
// true when the datum has users beyond them.
template <class G, class Owned> bool UsedOutside(G *g, unsigned users, Owned owned) {
  int sum = 0;
  G *x = g;
  do {
    if (x->TstWork(1u)) {
      sum += owned(x);
      x->ClrWork(1u);
    }
    x = brGmBuild::RingNextOf(x);
  } while (x && x != g);
  return static_cast<unsigned>(sum) < users;
}

unsigned Users(brGmData const *d) { return d->RefCnt(); }

// A datum that the shell shares with elements outside it cannot be changed in place.
bool DataShared(brBasic0 *b, brShell *s) {
  b->SetShlFlag(s, 1);
  bool shared = false;
  for (brFace *f = s->TopFc(); f && !shared; f = f->NextFc()) {
    brSurface *sf = f->FcSf();
    if (brSfData *d = f->TstWork(1u) ? FlaggedData(sf) : nullptr)
      shared = UsedOutside(sf, Users(d), [&](brSurface *x) { return b->IsOwnedA(x); });
  }
  for (brEdge *e = s->TopEd(); e && !shared; e = e->NextEd()) {
    brCurve *c = e->EdCv();
    if (brCvData *d = e->TstWork(1u) ? FlaggedData(c) : nullptr)
      shared = UsedOutside(c, Users(d), [&](brCurve *x) { return b->IsOwnedB(x); });
  }
  for (brVertex *v = s->TopVx(); v && !shared; v = v->NextVx()) {
    brPoint *p = v->VxPt();
    if (brPtData *d = v->TstWork(1u) ? FlaggedData(p) : nullptr)
      shared = UsedOutside(p, Users(d), [](brPoint *) { return 1; });
  }
  b->SetShlFlag(s, 0);
  return shared;
}

// The walk of the five changes over a shell whose change flags are set.
void Transform(brBasic0 *b, brShell *s, Change const &c) {
  brMatrix const &am = c.m;
  s->TrsAttr(am, -1);
  Mark(s);
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    f->TrsAttr(am, -1);
    b->ClrFcCache(f);
    Mark(f);
    if (brSurface *sf = f->FcSf())
      if (brSfData *d = sf->SfData(); d && d->TstWork(1u)) {
        c.Apply(d);
        d->ClrWork(1u);
      }
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
      l->TrsAttr(am, -1);
      brHalf *h0 = l->LpHf(), *h = h0;
      if (!h) continue;
      do {
        h->TrsAttr(am, -1);
        brVertex *v = h->HfVx();
        if (v->VxHf() == h) {
          v->TrsAttr(am, -1);
          Mark(v);
          if (brPoint *p = v->VxPt())
            if (brPtData *d = p->PtData(); d && d->TstWork(1u)) {
              c.Apply(d);
              d->ClrWork(1u);
            }
        }
        brEdge *e = h->HfEd();
        if (!e) break;
        if (e->LfHf() == h) e->TrsAttr(am, -1);
        b->ClrEdCache(e);
        Mark(e);
        if (brCurve *cv = e->EdCv())
          if (brCvData *d = cv->CvData(); d && d->TstWork(1u)) {
            c.Apply(d);
            d->ClrWork(1u);
          }
        h = h->NextHf();
      } while (h != h0);
    }
  }
  if (!c.Enlarges()) return;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brCurve *cv = e->EdCv();
    brCvData *d = cv && !cv->TstAuto() ? cv->CvData() : nullptr;
    brPoint *p1 = e->LfHf()->HfVx()->VxPt(), *p2 = e->RtHf()->HfVx()->VxPt();
    if (!d || !p1 || !p2) continue;
    if (cv->TstDir()) std::swap(p1, p2);
    d->ChgPnt(1, p1->PosPrm(), 0, 1);
    d->ChgPnt(2, p2->PosPrm(), 0, 1);
  }
}

void ChangeShl(brBasic0 *b, brShell *s, Change const &c) {
  if (DataShared(b, s)) Refuse(kSrc, 10);
  Guard(s->ShlMdl());
  b->SetShlFlag(s, 1);
  try {
    Transform(b, s, c);
  } catch (...) {
    b->SetShlFlag(s, 0);
    throw;
  }
  b->SetShlFlag(s, 0);
}

}  // namespace

void brBasic0::MVSHL(brShell *s, brVector const &v) {
  Change c{Change::kMove, v, brVector(), 0.0, brMatrix()};
  c.m.Move(v);
  ChangeShl(this, s, c);
  Rec(s->ShlMdl(), [&](brHistory *h) { h->RecMVSHL(Id(s), v); });
}

void brBasic0::ROTSHL(brShell *s, brVector const &o, brVector const &axis, double angle) {
  Change c{Change::kRotate, o, axis, angle, brMatrix()};
  c.m.Move(-o).Rotate(axis, angle).Move(o);
  ChangeShl(this, s, c);
  Rec(s->ShlMdl(), [&](brHistory *h) { h->RecROTSHL(Id(s), o, axis, angle); });
}

void brBasic0::SCLSHL(brShell *s, brVector const &ctr, double factor) {
  Change c{Change::kScale, ctr, brVector(), factor, brMatrix()};
  c.m.Move(-ctr).Scale(factor).Move(ctr);
  ChangeShl(this, s, c);
  Rec(s->ShlMdl(), [&](brHistory *h) { h->RecSCLSHL(Id(s), ctr, factor); });
}

void brBasic0::MIRSHL(brShell *s, brVector const &q, brVector const &n) {
  Change c{Change::kMirror, q, n, 0.0, brMatrix()};
  // The reflection in the plane: into the plane's frame, z negated, back.
  brVector first = brVector(0, 1, 0) % n;
  if (first.Length() <= E::Dist()) first = n % brVector(0, 0, 1);
  first.Unit();
  brVector second = n % first;
  brMatrix frame(q, first, second, n, E::Dist(), E::Prm());
  brMatrix back = frame;
  back.Inverse(E::Prm());
  c.m = back;
  c.m.Scale(1, 1, -1);
  c.m *= frame;
  ChangeShl(this, s, c);
  Rec(s->ShlMdl(), [&](brHistory *h) { h->RecMIRSHL(Id(s), q, n); });
}

void brBasic0::TRSSHL(brShell *s, brMatrix const &m) {
  Change c{Change::kMatrix, brVector(), brVector(), 0.0, m};
  ChangeShl(this, s, c);
  Rec(s->ShlMdl(), [&](brHistory *h) { h->RecTRSSHL(Id(s), m); });
}

// ---- orientation ------------------------------------------------------------------------------

namespace {

// The half-edges of a loop from its first one.
std::vector<brHalf *> Ring(brLoop *l) {
  std::vector<brHalf *> r;
  brHalf *h0 = l->LpHf(), *h = h0;
  if (h) do {
      r.push_back(h);
      h = h->NextHf();
    } while (h != h0);
  return r;
}

// A value like the old one (a new object: the old one may be shared) holding one vector.
brPtr<brAtData> WithVector(brAtData const *old, brVector const &v) {
  brPtr<brAtData> n(old->Copy());
  n->SetData(&v, 1);
  return n;
}

brVector FirstVector(brAtData const *a) {
  return a->AtSize() > 0 ? *static_cast<brVector const *>(a->AtData()) : brVector();
}

// The corner values of a loop move one half-edge back: each half-edge takes its old
// successor's value, so that the value stays with its vertex. negate: the vector is negated.
void ShiftCorner(std::vector<brHalf *> const &r, char const *name, bool negate) {
  size_t n = r.size();
  std::vector<brPtr<brAtData>> vals(n);
  for (size_t i = 0; i < n; i++) vals[i] = r[i]->brElem::DelAttr(name, 3);
  for (size_t i = 0; i < n; i++) {
    brPtr<brAtData> v = vals[(i + 1) % n];
    if (!v) continue;
    if (negate) v = WithVector(v, -FirstVector(v));
    r[i]->brElem::SetAttr(v, 3);
  }
}

}  // namespace

void brBasic0::NEGSHL(brShell *s) {
  Guard(s->ShlMdl());
  brWorld *w = brCurWorld;
  bool rnd = w && w->FindAttr("H@RndFact"), crd = w && w->FindAttr("H@TxtCrd"),
       col = w && w->FindAttr("H@PntCol"), nrm = w && w->FindAttr("H@PntNrm");
  Mark(s);
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    ClrFcCache(f);
    Mark(f);
    if (brSurface *sf = f->FcSf(); sf && !sf->TstAuto() && sf->SfData())
      brGmBuild::SetGmFlag(sf, 2u, sf->TstNorm() ? 0 : 1);
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
      std::vector<brHalf *> r = Ring(l);
      size_t n = r.size();
      std::vector<brVertex *> starts(n);
      for (size_t i = 0; i < n; i++) starts[i] = r[(i + 1) % n]->HfVx();
      for (size_t i = 0; i < n; i++) {
        B::HfVxOf(r[i]) = starts[i];
        std::swap(B::NextOf(r[i]), B::PrevOf(r[i]));
      }
      if (crd) ShiftCorner(r, "H@TxtCrd", false);
      if (col) ShiftCorner(r, "H@PntCol", false);
      if (nrm) ShiftCorner(r, "H@PntNrm", true);
    }
  }
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    Mark(v);
    brHalf *h = v->VxHf();
    if (h && h->HfEd()) B::VxHfOf(v) = h->HfEd()->LfHf() == h ? h->HfEd()->RtHf() : h->HfEd()->LfHf();
  }
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    ClrEdCache(e);
    Mark(e);
    if (brCurve *c = e->EdCv(); c && !c->TstAuto() && c->CvData())
      brGmBuild::SetGmFlag(c, 2u, c->TstDir() ? 0 : 1);
    if (rnd) {
      brHalf *l = e->LfHf(), *r = e->RtHf();
      brPtr<brAtData> a = l->brElem::DelAttr("H@RndFact", 3), b = r->brElem::DelAttr("H@RndFact", 3);
      auto flip = [](brAtData const *x) {
        brVector v = FirstVector(x);
        return WithVector(x, brVector(-v.X(), v.Y(), -v.Z()));
      };
      if (a) r->brElem::SetAttr(flip(a), 3);
      if (b) l->brElem::SetAttr(flip(b), 3);
    }
  }
  Rec(s->ShlMdl(), [&](brHistory *h) { h->RecNEGSHL(Id(s)); });
}
