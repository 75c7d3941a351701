// Geometry of the Euler layer: registered copies of surfaces, curves and points in the current
// model, their removal, and giving a face a surface or taking it away.
#include <cmath>
#include <vector>

#include "brBasic0.h"
#include "brEuler0.h"
#include "brSfLib0.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brEuler0Geom";

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

// Apart by more than tol in some coordinate.
bool Off(brVector const &a, brVector const &b, double tol) {
  // Compares coordinate by coordinate, not by distance: a shift of 0.9 tol in both X and Y does
  // not count, though it is about 1.27 tol long.
  return std::fabs(a.X() - b.X()) > tol || std::fabs(a.Y() - b.Y()) > tol ||
         std::fabs(a.Z() - b.Z()) > tol;
}

}  // namespace

brCurve const *brEuler0::FitCvEnds(brCurve const *c, brPoint const *ps, brPoint const *pe,
                                   brCurve &fitted, int line) {
  // A curve without data has no ends to check, so it passes even when the points are null.
  if (!c || c->TstAuto() || !c->CvData()) return c;
  double tol = c->CvTol();
  brPoint cs, ce;
  cs.SetPnt(c->StrPnt(), tol);
  ce.SetPnt(c->EndPnt(), tol);
  Need(ps && pe && ps->MapPnt(cs, nullptr) == 1 && pe->MapPnt(ce, nullptr) == 1, line);
  double dt = brCurWorld->Eps()->DistTol();
  if (!(tol > dt || ps->PtTol() > dt || pe->PtTol() > dt)) return c;
  fitted = c->Copy();
  // Only an end that is off by more than the distance tolerance is moved; the other keeps its
  // exact position.
  if (Off(fitted.StrPnt(), ps->PosPrm(), dt)) fitted = fitted.ChgPnt(1, ps->PosPrm(), 0);
  if (Off(fitted.EndPnt(), pe->PosPrm(), dt)) fitted = fitted.ChgPnt(2, pe->PosPrm(), 0);
  // The result points into the caller's object, so fitted must live as long as the returned
  // pointer is used.
  return &fitted;
}


// A datum owned by a registered surface is shared through CSF, one with neither owner nor id is
// taken over as it is, and any other is copied. Null gives null, whereas a surface without data
// gives a registered automatic one.
brSurface *brEuler0::RegSf(brSurface const *s, int reverse) {
  if (!s) return nullptr;
  brBasic0 *b = Bas();
  brModel *m = Cur();
  brSfData *d = s->TstAuto() ? nullptr : s->SfData();
  if (!d) {
    brSurface *n = new brSurface;
    b->MSF(n, m);
    return n;
  }
  // Reversing flips the flag the surface already has: a set flag with reverse set gives 0.
  int norm = (s->TstNorm() ? 1 : 0) ^ (reverse ? 1 : 0);
  brSurface *des = static_cast<brSurface *>(d->GmElem());
  brSurface *n;
  if (des && b->ChkElem(des)) {
    n = new brSurface;
    b->MSF(n, m);
    b->CSF(des, n, norm);
    return n;
  }
  if (!des && d->ElID() == 0) {
    n = new brSurface(d);
  } else {
    brSurface tmp = s->Copy();
    n = new brSurface(tmp.SfData());
  }
  brGmBuild::SetGmFlag(n, 2u, norm);
  b->MSF(n, m);
  return n;
}

// Works like RegSf, except that a null curve also yields a registered curve without data.
brCurve *brEuler0::RegCv(brCurve const *c, int reverse) {
  brBasic0 *b = Bas();
  brModel *m = Cur();
  brCvData *d = c && !c->TstAuto() ? c->CvData() : nullptr;
  if (!d) {
    brCurve *n = new brCurve;
    b->MCV(n, m);
    return n;
  }
  int dir = (c->TstDir() ? 1 : 0) ^ (reverse ? 1 : 0);
  brCurve *des = static_cast<brCurve *>(d->GmElem());
  brCurve *n;
  if (des && b->ChkElem(des)) {
    n = new brCurve;
    b->MCV(n, m);
    b->CCV(des, n, dir);
    return n;
  }
  if (!des && d->ElID() == 0) {
    n = new brCurve(d, c->CvTol());
  } else {
    // A copied datum takes the model's tolerance, while one taken over above keeps the tolerance
    // of c.
    brCurve tmp = c->WithTol(m->MdlTol()).Copy();
    n = new brCurve(tmp.CvData(), m->MdlTol());
  }
  brGmBuild::SetGmFlag(n, 2u, dir);
  b->MCV(n, m);
  return n;
}

brPoint *brEuler0::RegPt(brPoint const *p) {
  brBasic0 *b = Bas();
  brModel *m = Cur();
  brPtData *d = p ? p->PtData() : nullptr;
  if (!d) {
    brPoint *n = new brPoint;
    b->MPT(n, m);
    return n;
  }
  brPoint *des = static_cast<brPoint *>(d->GmElem());
  brPoint *n;
  if (des && b->ChkElem(des)) {
    n = new brPoint;
    b->MPT(n, m);
    b->CPT(des, n);
    return n;
  }
  // A registered point carries its model's tolerance: the curves at its vertex are fitted to
  // its position, not to a looser neighbourhood of it.
  if (!des && d->ElID() == 0) {
    n = new brPoint(d, m->MdlTol());
  } else {
    n = new brPoint(d->Copy(), m->MdlTol());
  }
  b->MPT(n, m);
  return n;
}

// The pointer is held in a local because the edge no longer leads to the curve once it is
// detached, and detaching must come before deleting.
void brEuler0::RemoveCv(brEdge *e) {
  brCurve *c = e->EdCv();
  if (!c) return;
  Bas()->DCV3(c);
  Bas()->DelCv(c);
}

void brEuler0::RemovePt(brVertex *v) {
  brPoint *p = v->VxPt();
  if (!p) return;
  Bas()->DPT3(p);
  Bas()->DelPt(p);
}

void brEuler0::RemoveSf(brFace *f) {
  brSurface *s = f->FcSf();
  if (!s) return;
  Bas()->DSF3(s);
  Bas()->DelSf(s);
}

void brEuler0::MkFcSf(brFace *f, brSurface const *s) {
  brBasic0 *b = Bas();
  Need(f && b->ChkElem(f), 10);
  Need(!f->FcSf(), 11);
  Need(!f->FcShl()->ShlCs(), 12);
  // Automatic surfaces pass at either level. One with data needs level 1, a type other than 1 and
  // 2, and a surface set of type 2.
  if (s && !s->TstAuto() && s->SfData()) {
    Need(IsLevel1(), 13);
    Need(s->SfType() != 1 && s->SfType() != 2, 14);
    brSfSet *ss = f->FcShl()->ShlSs();
    Need(ss && ss->SsType() == 2, 15);
  }
  // The hooks run after all the checks above, so a call refused there tells the prototypes
  // nothing.
  HooksUp([&](brAtData *a) { a->PreMkFcSf(f); });
  AttachFcSf(f, s);
  HooksDown([&](brAtData *a) { a->PostMkFcSf(f); });
}

void brEuler0::AttachFcSf(brFace *f, brSurface const *s) {
  brSurface empty;
  // RegSf returns null for null, so an empty surface is passed to get a registered automatic one.
  Bas()->TSF3(f, RegSf(s ? s : &empty, 0));
  FixFcLoops(f);
}

// A face with one loop or none has nothing to choose. Otherwise area picks the outer loop first,
// and the surface's parameters are consulted only if another loop runs along it.
void brEuler0::FixFcLoops(brFace *f) {
  brLoop *first = f->TopLp();
  if (!first || !first->NextLp()) return;
  brBasic0 *b = Bas();
  auto makeOuter = [&](brLoop *l) {
    if (f->OutLp() == l) return;
    b->MRKLP(l);
    b->RINGMV(l, f, nullptr);
  };
  // The greatest area as the loops' orientation class counts it (the last of equals).
  brLoop *big = nullptr;
  // Starting below zero lets a loop of area 0 be chosen, so big is set whenever there is a loop.
  double best = -1.0;
  for (brLoop *l = first; l; l = l->NextLp()) {
    brVector n;
    double a = 0.0;
    l->LpNrm(n, &a, nullptr);
    if (a >= best) {
      best = a;
      big = l;
    }
  }
  makeOuter(big);
  bool along = false;
  for (brLoop *l = first; l && !along; l = l->NextLp()) along = l != big && l->LpOrient() == 1;
  if (!along) return;
  brSurface *s = f->FcSf();
  Need(s && !s->TstAuto() && s->SfData(), 16);
  // Each loop's boundary as a polygon in the surface's parameters: its area and its turning.
  struct Turn {
    brLoop *lp;
    double area;
    double sign;
  };
  std::vector<Turn> turns;
  for (brLoop *l = first; l; l = l->NextLp()) {
    // A loop that is only a vertex encloses nothing and takes no part in the comparison.
    if (!l->LpHf() || !l->LpHf()->HfEd()) continue;
    brBound pb;
    // Any library error while mapping the boundary is turned into an Euler error, so callers meet
    // a single kind of failure.
    try {
      pb = brSfLib0::InUse().TPolyB(l->GetBound(1, 0), *s, 0, 0, 0.0);
    } catch (brError const &) {
      throw brErrInvEuler(kSrc, 17);
    }
    // Sums the cross products of successive corners, with the modulo closing the polygon. The unit
    // square (0,0), (1,0), (1,1), (0,1) gives 0+1+1+0 = 2, so area 1 and sign 1; the opposite
    // direction gives sign -1.
    double twice = 0.0;
    int n = pb.Size(0);
    for (int i = 0; i < n; i++) {
      brVector p = pb[i].StrPnt(), q = pb[(i + 1) % n].StrPnt();
      twice += p.X() * q.Y() - q.X() * p.Y();
    }
    turns.push_back({l, std::fabs(twice) / 2.0, twice > 0.0 ? 1.0 : twice < 0.0 ? -1.0 : 0.0});
  }
  if (turns.empty()) return;
  Turn const *out = &turns[0];
  // Unlike the first choice by area, the strict comparison keeps the first of equals.
  for (Turn const &t : turns)
    if (t.area > out->area) out = &t;
  makeOuter(out->lp);
  double ptol = brCurWorld->Eps()->PrmTol();
  // Opposite turnings give a product of -1 and a loop of zero area gives 0, so both pass; equal
  // turnings give 1 and are refused.
  for (Turn const &t : turns)
    if (&t != out) Need(out->sign * t.sign <= ptol, 18);
}

brSurface brEuler0::SetFcSfData(brFace *f) {
  brBasic0 *b = Bas();
  Need(f && b->ChkElem(f), 20);
  brSurface *s = f->FcSf();
  Need(s != nullptr, 21);
  HooksUp([&](brAtData *a) { a->PreSetFcSfData(f); });
  brSurface v = DetachFcSf(f);
  HooksDown([&](brAtData *a) { a->PostSetFcSfData(f); });
  return v;
}

// The value is copied out before the surface is deleted, and an automatic surface yields an empty
// one. The face must have a surface, which is not tested here.
brSurface brEuler0::DetachFcSf(brFace *f) {
  brSurface *s = f->FcSf();
  brSurface v = s->TstAuto() ? brSurface() : *s;
  Bas()->DSF3(s);
  Bas()->DelSf(s);
  return v;
}

brSurface brEuler0::ChgSfData(brFace *f, brSurface const *s) {
  // Level 0 only re-records the face's own surface.
  if (!f || !s || s != f->FcSf()) throw brErrNoModule(kSrc, 30);
  brBasic0 *b = Bas();
  Need(b->ChkElem(f), 31);
  brSurface *x = f->FcSf();
  // Detaching and attaching the same surface leaves the face as it was but puts both steps through
  // the raw operations. The empty return value says nothing was replaced.
  b->DSF3(x);
  b->TSF3(f, x);
  return brSurface();
}

brCurve brEuler0::ChgCvData(brEdge *e, brCurve const *c) {
  brBasic0 *b = Bas();
  Need(e && b->ChkElem(e), 40);
  Need(c != nullptr, 41);
  // Passing the edge's own curve detaches and reattaches it without type checks or hooks, and
  // returns a copy of its value.
  if (c == e->EdCv()) {
    brCurve *x = e->EdCv();
    brCurve old = *x;
    b->DCV3(x);
    b->TCV3(e, x);
    return old;
  }
  // Declared outside the block below because c may point to it until ReplaceEdCv has run.
  brCurve fitted;
  if (!c->TstAuto() && c->CvData()) {
    Need(c->SpType() == 0, 42);
    brShell *s = e->EdShl();
    // -1 stands for a shell with no set.
    int setType = s->ShlSs() ? s->ShlSs()->SsType() : s->ShlCs() ? s->ShlCs()->CsType() : -1;
    // Type 2 curves fit any set but one of type 0. Other types need level 1, must not be type 1,
    // and go only with a set of type 2 or no set.
    if (c->CvType() == 2) {
      Need(setType != 0, 43);
    } else {
      Need(IsLevel1(), 44);
      Need(c->CvType() != 1, 45);
      Need(setType == -1 || setType == 2, 46);
    }
    // The tolerances must be exactly equal, with no margin.
    Need(c->CvTol() == Cur()->MdlTol(), 47);
    c = FitCvEnds(c, e->LfHf()->HfVx()->VxPt(), e->RtHf()->HfVx()->VxPt(), fitted, 48);
  }
  HooksUp([&](brAtData *a) { a->PreChgCvData2(e); });
  brCurve old = ReplaceEdCv(e, c);
  HooksDown([&](brAtData *a) { a->PostChgCvData2(e); });
  return old;
}
