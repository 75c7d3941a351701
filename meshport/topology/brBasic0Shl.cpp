// Separating a connected part of a shell into a new shell and merging it back, and the shell
// dismantling that ends with a single vertex.
#include <string>
#include <vector>

#include "brBasic0.h"
#include "brEuler0.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0Shl";

using B = brTpBuild;

void Check(bool ok, int line) {
  if (!ok) Refuse(kSrc, line);
}

// The ring from its anchor, and how many of its elements are flagged at its start; -1 when the
// flagged elements do not form one run at the start.
template <class T> int FlaggedRun(T *top, std::vector<T *> &ring) {
  ring.clear();
  if (!top) return 0;
  for (T *x = top;;) {
    ring.push_back(x);
    x = B::NextOf(x);
    if (x == top) break;
  }
  size_t k = 0;
  while (k < ring.size() && ring[k]->TstWork(1u)) k++;
  for (size_t i = k; i < ring.size(); i++)
    if (ring[i]->TstWork(1u)) return -1;
  return static_cast<int>(k);
}

// A vertex whose half-edge has no edge.
bool Lone(brVertex const *v) { return !v->VxHf() || !v->VxHf()->HfEd(); }

// Moves the first k elements of the ring into the new shell's ring (anchor first).
template <class T> void MoveRun(std::vector<T *> const &ring, int k, brShell *from, brShell *to,
                                T *&fromTop, T *&toTop) {
  if (k == 0) return;
  int n = static_cast<int>(ring.size());
  T *first = ring[0], *last = ring[k - 1];
  if (k < n) {
    T *rf = ring[k], *rl = ring[n - 1];
    B::NextOf(rl) = rf;
    B::PrevOf(rf) = rl;
    fromTop = rf;
  } else {
    fromTop = nullptr;
  }
  B::NextOf(last) = first;
  B::PrevOf(first) = last;
  for (int i = 0; i < k; i++) {
    B::ShlOf(ring[i]) = to;
    Mark(ring[i]);
  }
  toTop = first;
  (void)from;
}

// Splices the whole ring of m in front of the anchor of s and makes m's anchor the anchor.
template <class T> void Splice(T *&sTop, T *&mTop, brShell *s) {
  T *a = mTop;
  if (!a) return;
  for (T *x = a;;) {
    B::ShlOf(x) = s;
    Mark(x);
    x = B::NextOf(x);
    if (x == a) break;
  }
  if (T *A = sTop) {
    T *z = B::PrevOf(a), *Z = B::PrevOf(A);
    B::NextOf(z) = A;
    B::PrevOf(A) = z;
    B::NextOf(Z) = a;
    B::PrevOf(a) = Z;
  }
  sTop = a;
  mTop = nullptr;
}

}  // namespace

brShell *brBasic0::SEPSHL(brFace *f) {
  brShell *s = f->FcShl();
  brModel *m = s->ShlMdl();
  Check(s->TopFc() == f, 10);
  SetFcFlag(f, 1);
  std::vector<brFace *> fr;
  std::vector<brEdge *> er;
  std::vector<brVertex *> vr;
  int kf = FlaggedRun(s->TopFc(), fr);
  int ke = FlaggedRun(s->TopEd(), er);
  int kv = FlaggedRun(s->TopVx(), vr);
  int nf = static_cast<int>(fr.size()), ne = static_cast<int>(er.size()), nv = static_cast<int>(vr.size());
  bool ok = kf > 0 && kf < nf && kv > 0 && kv < nv && ke >= 0;
  // An edge ring moved whole or not at all leaves a lone vertex with one face behind, or takes
  // one: a shell without edges needs nothing more.
  if (ok && ne > 0) {
    if (ke == ne)
      ok = kf == nf - 1 && kv == nv - 1 && Lone(vr[nv - 1]);
    else if (ke == 0)
      ok = kf == 1 && kv == 1 && Lone(vr[0]);
  }
  if (!ok) {
    SetFcFlag(f, 0);
    Refuse(kSrc, 11);
  }
  try {
    Guard(m);
  } catch (...) {
    SetFcFlag(f, 0);
    throw;
  }
  brShell *ns = new brShell(m);
  Number(m, ns);
  if (brGroup *g = s->ShlGrp()) {
    MarkGL(g);
    B::AddShl(g, ns);
  }
  Mark(s);
  MoveRun(fr, kf, s, ns, B::TopFcOf(s), B::TopFcOf(ns));
  MoveRun(er, ke, s, ns, B::TopEdOf(s), B::TopEdOf(ns));
  MoveRun(vr, kv, s, ns, B::TopVxOf(s), B::TopVxOf(ns));
  SetFcFlag(f, 0);
  Rec(m, [&](brHistory *h) { h->RecSEPSHL(Id(f), Id(s), Id(ns)); });
  return ns;
}

void brBasic0::MRGSHL(brShell *s, brFace *f) {
  brShell *ms = f->FcShl();
  brModel *m = s->ShlMdl();
  Check(ms != s, 20);
  Check(ms->ShlGrp() == s->ShlGrp(), 21);
  Check(!ms->ShlGrp() || ms->ShlGrp()->EndShl() == ms, 22);
  Check(ms->ShlLyrNum() == 0 && !ms->ShlGm(), 23);
  Check(m->TopShl() == ms, 24);
  Check(ms->TopFc() == f, 25);
  Guard(m);
  Rec(m, [&](brHistory *h) { h->RecMRGSHL(Id(f), Id(s), Id(ms)); });
  Mark(s);
  Splice(B::TopFcOf(s), B::TopFcOf(ms), s);
  Splice(B::TopEdOf(s), B::TopEdOf(ms), s);
  Splice(B::TopVxOf(s), B::TopVxOf(ms), s);
  if (brGroup *g = ms->ShlGrp()) {
    MarkGL(g);
    B::RelShl(g, ms);
  }
  Kill(m, ms);
}
