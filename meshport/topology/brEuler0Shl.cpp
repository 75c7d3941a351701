// The shell operators of the Euler layer: killing a shell, and splitting off the part of a shell
// that a new face no longer connects to the rest.
#include <cmath>
#include <vector>

#include "brBasic0.h"
#include "brEuler0.h"
#include "brMatrix.h"

namespace {

constexpr char kSrc[] = "brEuler0Shl";

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

// Puts the flagged elements of a ring first with journalled marks: a front cursor from the
// anchor, a back cursor from the last element; each unflagged front element changes places with
// the nearest flagged back element.
template <class T, class Top, class End, class Mark>
void Partition(brShell *s, Top top, End end, Mark mark, bool markLast) {
  T *first = top(s);
  if (!first) return;
  std::vector<T *> ring;
  for (T *x = first;;) {
    ring.push_back(x);
    x = brTpBuild::NextOf(x);
    if (x == first) break;
  }
  size_t i = 0, j = ring.size();
  while (i < j) {
    if (ring[i]->TstWork(1u)) {
      ++i;
      continue;
    }
    do --j;
    while (j > i && !ring[j]->TstWork(1u));
    if (j <= i) break;
    mark(ring[i], 0);
    mark(ring[j], 1);
    std::swap(ring[i], ring[j]);
    ++i;
  }
  (void)end;
  if (!ring.empty() && (markLast || ring[0]->TstWork(1u))) mark(ring[0], 0);
}

}  // namespace

void brEuler0::KillShl(brShell *s) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 10);
  HooksUp([&](brAtData *a) { a->OnKillShl(s); });
  b->DelElemAttr(s);
  b->UnlinkShl(s);
}

int brEuler0::SplitShl(brFace *f) {
  brBasic0 *b = Bas();
  brShell *s = f->FcShl();
  b->SetFcFlag(f, 1);
  bool all = true;
  for (brFace *x = s->TopFc(); x; x = x->NextFc())
    if (!x->TstWork(1u)) all = false;
  if (all) {
    b->SetFcFlag(f, 0);
    return 0;
  }
  Partition<brFace>(
      s, [](brShell *sh) { return sh->TopFc(); }, 0,
      [&](brFace *x, int xchg) { b->MRKFC(x, xchg); }, true);
  Partition<brEdge>(
      s, [](brShell *sh) { return sh->TopEd(); }, 0,
      [&](brEdge *x, int xchg) { b->MRKED(x, xchg); }, false);
  Partition<brVertex>(
      s, [](brShell *sh) { return sh->TopVx(); }, 0,
      [&](brVertex *x, int xchg) { b->MRKVX(x, xchg); }, true);
  b->SetFcFlag(f, 0);
  b->SEPSHL(s->TopFc());
  return 1;
}

// ---- whole-shell operators ---------------------------------------------------------------------

namespace {

// |a|^2 - 1 within twice the zero tolerance (the distance tolerance when that is negative).
bool IsUnit(brVector const &a) {
  brEps const *e = brCurEps;
  double z = e ? e->ZeroTol() : 1e-14;
  if (z < 0.0) z = e ? e->DistTol() : 1e-6;
  double d = a.Length2() - 1.0;
  return d <= 2.0 * z && d >= -2.0 * z;
}

double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }

}  // namespace

void brEuler0::MVSHL(brShell *s, brVector const &v) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 20);
  HooksUp([&](brAtData *a) { a->PreMVSHL(s, v); });
  UnshareShl(s);
  b->MVSHL(s, v);
  HooksDown([&](brAtData *a) { a->PostMVSHL(s, v); });
}

void brEuler0::ROTSHL(brShell *s, brVector const &o, brVector const &axis, double angle) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 21);
  Need(IsUnit(axis), 22);
  HooksUp([&](brAtData *a) { a->PreROTSHL(s, o, axis, angle); });
  UnshareShl(s);
  b->ROTSHL(s, o, axis, angle);
  HooksDown([&](brAtData *a) { a->PostROTSHL(s, o, axis, angle); });
}

void brEuler0::SCLSHL(brShell *s, brVector const &ctr, double factor) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 23);
  Need(factor > DistTol(), 24);
  HooksUp([&](brAtData *a) { a->PreSCLSHL(s, ctr, factor); });
  UnshareShl(s);
  b->SCLSHL(s, ctr, factor);
  HooksDown([&](brAtData *a) { a->PostSCLSHL(s, ctr, factor); });
}

// A mirrored shell would be inside out: its orientation is reversed after the mirroring.
void brEuler0::MIRSHL(brShell *s, brVector const &q, brVector const &n) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 25);
  Need(IsUnit(n), 26);
  HooksUp([&](brAtData *a) { a->PreMIRSHL(s, q, n); });
  UnshareShl(s);
  b->MIRSHL(s, q, n);
  b->NEGSHL(s);
  HooksDown([&](brAtData *a) { a->PostMIRSHL(s, q, n); });
}

void brEuler0::NEGSHL(brShell *s) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 27);
  HooksUp([&](brAtData *a) { a->PreNEGSHL(s); });
  b->NEGSHL(s);
  HooksDown([&](brAtData *a) { a->PostNEGSHL(s); });
}

void brEuler0::TRSSHL(brShell *s, brMatrix const &m) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 28);
  // The journal undoes the change with the inverse matrix: one that does not invert is refused.
  brMatrix inv = m;
  try {
    inv.Inverse(std::sqrt(PrmTol()));
  } catch (brErrInvMatrix const &) {
    throw brErrInvEuler(kSrc, 29);
  }
  HooksUp([&](brAtData *a) { a->PreTRSSHL(s, m); });
  UnshareShl(s);
  b->TRSSHL(s, m);
  HooksDown([&](brAtData *a) { a->PostTRSSHL(s, m); });
}

// The copy shares its source's data until a transforming operator gives it its own; it gets a
// surface set or curve sequence of the source's kind and type (none when the source has none).
brShell *brEuler0::CPYSHL(brShell *s) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 30);
  HooksUp([&](brAtData *a) { a->PreCPYSHL(s); });
  brShell *c = b->CPYSHL(s);
  if (brSfSet *ss = s->ShlSs()) {
    brSfSet *n = b->MSS(Cur());
    b->TTYSS(n, ss->SsType());
    b->TSS(c, n);
  } else if (brCvSeq *cs = s->ShlCs()) {
    brCvSeq *n = b->MCS(Cur());
    b->TTYCS(n, cs->CsType());
    b->TCS(c, n);
  }
  HooksDown([&](brAtData *a) { a->PostCPYSHL(s, c); }, true);
  return c;
}

// ---- the kind of a shell's set ------------------------------------------------------------------

namespace {

// A wire without branches and without faces of several loops can bound faces.
bool PlainWire(brCvSeq const *cs) {
  int r = cs->CsPnts(nullptr, nullptr);
  return r == 0 || r == 1;
}

}  // namespace

void brEuler0::BezChain(brEdge *e, bool straight) {
  brCurve *c = e->EdCv();
  // The datum in the edge's direction, as a copy of its own.
  brPtr<brCvData> d(c->CvData()->Copy());
  if (c->TstDir()) d->Reverse();
  brArray<double> t;
  brArray<brVector> P, D;
  int n = d->KnotData(&t, &P, &D);
  // A datum without segment data cannot be cut into cubics.
  if (n < 1 || t.Size() < n + 1 || P.Size() < n + 1 || D.Size() < n + 1) throw brErrNoModule(kSrc, 49);
  std::vector<brCurve> segs(straight ? 0 : n);
  for (int i = 0; i < static_cast<int>(segs.size()); i++) {
    double h = (t[i + 1] - t[i]) / 3.0;
    brVector q[4] = {P[i], P[i] + D[i] * h, P[i + 1] - D[i + 1] * h, P[i + 1]};
    segs[i].SetBez3(q, 0.0);
  }
  double tol = Cur() ? Cur()->MdlTol() : 0.0;
  brCurve none;
  ReplaceEdCv(e, &none);
  brHalf *h = e->LfHf();
  for (int i = 1; i < n; i++) {
    brPoint at;
    at.SetPnt(P[i], tol);
    MveBody(h, &at);
    if (!straight) ReplaceEdCv(h->PrevHf()->HfEd(), &segs[i - 1]);
  }
  if (!straight) ReplaceEdCv(h->HfEd(), &segs[n - 1]);
}

void brEuler0::ChgSetType(brShell *s, int ct, int st, int, int) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 40);
  Need(ct == -1 || st == -1, 41);
  if (ct == 3 || st == 3) throw brErrNoModule(kSrc, 42);
  Need(ct != -1 || st != -1, 43);
  Need(ct >= -1 && ct <= 2 && st >= -1 && st <= 2, 44);
  brCvSeq *cs = s->ShlCs();
  brSfSet *ss = s->ShlSs();
  // A shell with neither set has no kind to change.
  Need(cs || ss, 45);
  int u = cs ? cs->CsType() : -1, w = ss ? ss->SsType() : -1;
  if (cs && ct != -1) Need(u >= 0 && u <= 2, 46);
  if (cs && st != -1) Need(PlainWire(cs), 47);
  if (ss) Need(ct == -1, 48);
  HooksUp([&](brAtData *a) { a->PreChgSetType(s, ct, st); });
  if (ct != u || st != w) SetTypeBody(s, ct, st);
  HooksDown([&](brAtData *a) { a->PostChgSetType(s, ct, st); });
}

void brEuler0::SetTypeBody(brShell *s, int ct, int st) {
  brBasic0 *b = Bas();
  brCvSeq *cs = s->ShlCs();
  brSfSet *ss = s->ShlSs();
  int u = cs ? cs->CsType() : -1, w = ss ? ss->SsType() : -1;
  bool keep = u == 0 || w == 0 || (w == 1 && st == 2) ||
              (u == 1 && (ct == 2 || st == 1 || st == 2)) || (u == 2 && st == 2);
  if (!keep) {
    if (IsLevel1() && w == 2) {
      brSurface none;
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (brSurface *sf = f->FcSf(); sf && !sf->TstAuto() && sf->SfData()) ReplaceFcSf(f, &none);
    }
    if (IsLevel1() && (u == 2 || w == 2)) {
      // The edges to convert are taken first: the splits add edges to the ring.
      std::vector<brEdge *> chains;
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        if (brCurve *c = e->EdCv(); c && !c->TstAuto() && c->CvData() && c->CvType() != 1 &&
                                    c->CvType() != 2)
          chains.push_back(e);
      for (brEdge *e : chains) BezChain(e, ct == 0 || st == 0);
    }
    if (ct == 0 || st == 0) {
      brCurve none;
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        if (brCurve *c = e->EdCv(); c && !c->TstAuto()) ReplaceEdCv(e, &none);
    }
  }
  if (cs && ct != -1) {
    b->DTYCS(cs);
    b->TTYCS(cs, ct);
  } else if (ss) {
    b->DTYSS(ss);
    b->TTYSS(ss, st);
  } else {
    b->DCS(cs);
    b->DTYCS(cs);
    b->MRKCS(cs);
    b->KCS(cs);
    brSfSet *n = b->MSS(Cur());
    b->TTYSS(n, st);
    b->TSS(s, n);
  }
}
