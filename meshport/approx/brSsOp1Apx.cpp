// The approximation operations of the advanced set: the single-element entries, the shell
// drivers of the three approximation kinds, and the lists of surface sets and curve sequences
// united and approximated.
#include <algorithm>
#include <cstring>
#include <vector>

#include "brAdvOp0.h"
#include "brAtValue.h"
#include "brCsOp0.h"
#include "brError.h"
#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

// Replaces the curves and surfaces of shells by lighter ones within a tolerance. The public
// entries raise the tolerance to the kernel's minimum and either treat a single curve, surface,
// chain or grid, or resolve a set or sequence to its shell and run a driver on it. One driver
// treats each element alone, one first merges edge chains and face grids, and one splits strip
// faces. The list operations can unite their input first and then run the drivers through the same
// entries. Merging and splitting change the topology, so those drivers work from saved element ids
// and look each one up again.
char const kSrc[] = "brSsOp1Apx";

// Zero, negative and NaN tolerances all fail the comparison and come out as the kernel's distance
// tolerance. The drivers use their tolerance as given, so the entries must call this first.
double RaiseTol(double tol) {
  double dt = Eps()->DistTol();
  return tol >= dt ? tol : dt;
}

bool Marked(brElem const *e, char const *name) { return e && e->FindAttr(name); }

// Does nothing for a null or unmarked element, so callers can clear marks without testing first.
void Unmark(brElem *e, char const *name) {
  if (e && e->FindAttr(name)) e->DelAttr(name, 0);
}

// The two work marks of a merging run, taken off every element of the shell when the run ends
// (also when it throws).
class WorkMarks {
public:
  // Keeps the shell's id rather than its pointer, because the destructor may run after the shell
  // has been deleted.
  WorkMarks(brShell *s, double tol) : m_mdl(Cur()), m_shl(s->ElID()) {
    char visit[16] = {0}, merge[16] = {0};
    brCurWorld->MakeTmpName("_%", visit);
    brCurWorld->MakeTmpName("_%", merge);
    std::memcpy(m_visitName, visit, sizeof visit);
    std::memcpy(m_mergeName, merge, sizeof merge);
    // The visit mark carries the tolerance as its single value. The collectors are handed the mark
    // itself, not just its name.
    visitMark = brPtr<brAtData>(new brAtDouble(m_visitName));
    visitMark->SetData(&tol, 1);
    mergeMark = brPtr<brAtData>(new brAtInt(m_mergeName));
  }
  ~WorkMarks() {
    brShell *s = m_mdl ? m_mdl->FindShl(m_shl) : nullptr;
    if (!s) return;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      Unmark(f, m_visitName);
      Unmark(f, m_mergeName);
    }
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      Unmark(e, m_visitName);
      Unmark(e, m_mergeName);
    }
  }
  char const *Visit() const { return m_visitName; }
  char const *Merge() const { return m_mergeName; }

  brPtr<brAtData> visitMark;
  brPtr<brAtData> mergeMark;

private:
  brModel *m_mdl;
  int m_shl;
  char m_visitName[16] = {0};
  char m_mergeName[16] = {0};
};

// Null when the half-edge or its loop is missing; Marked then answers false, so an open side of an
// edge counts as not merged.
brFace *FaceOf(brHalf *h) { return h && h->HfLp() ? h->HfLp()->LpFc() : nullptr; }

// The face's surface made lighter: the interpolated surface when it stays within tol, else a
// fitted surface of fewer patches.
void ApproximateFace(brSurface *sf, double tol, int lenient) {
  if (!brAdvOp1::ApxQuadFace(sf, tol, lenient)) brAdvOp1::ApxFaceSurface(sf, tol, 0, 1);
}

brShell *ShellOf(brGmElem *elem) {
  if (!elem || elem->ElID() <= 0) return nullptr;
  brShell *s = nullptr;
  if (elem->ElType() == EL_SFSET)
    s = static_cast<brSfSet *>(elem)->SsShl();
  else if (elem->ElType() == EL_CVSEQ)
    s = static_cast<brCvSeq *>(elem)->CsShl();
  // The shell must point back to the element and belong to the current model. The drivers look ids
  // up in the current model, where the ids of another model's shell could hit unrelated elements.
  if (!s || s->ShlGm() != elem || s->ShlMdl() != Cur()) return nullptr;
  return s;
}

}  // namespace

// ---- the shell drivers ----------------------------------------------------------------------------

brArray<brShell *> brAdvOp1::ApxShellEach(brShell *s, double tol) {
  // Walks the live lists, unlike the other two drivers, so the calls made here must not delete the
  // element being visited.
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    if (e->EdCv()) ApxEdgeCurve(e->EdCv(), tol, 0);
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) ApproximateFace(f->FcSf(), tol, 1);
  brShell *one[1] = {s};
  return brArray<brShell *>(one, 1);
}

// Works in three stages: edge chains are merged once, face grids are merged in repeated passes,
// and finally ApxShellEach goes over everything that remains, including elements no merge touched.
brArray<brShell *> brAdvOp1::ApxShellMerge(brShell *s, double tol) {
  brModel *m = Cur();
  WorkMarks marks(s, tol);
  // Edge chains, walked by id: the merges delete edges.
  std::vector<int> ids;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) ids.push_back(e->ElID());
  for (int id : ids) {
    brEdge *e = m->FindEd(id);
    // An id may no longer resolve because an earlier chain absorbed its edge, and a visited edge
    // already had its turn in another chain.
    if (!e || Marked(e, marks.Visit())) continue;
    brArray<brCurve *> chain = CollectEdgeChain(e, marks.visitMark);
    if (chain.Size() == 0) continue;
    brCurve *merged = ApxEdgeChain(chain, tol, 1);
    if (merged && merged->CvEd()) merged->CvEd()->SetAttr(marks.visitMark, 0);
  }
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) Unmark(e, marks.Visit());
  // Face grids, pass by pass. Every pass starts with no face visited, so that a strip refused
  // in one pass may be found from another of its faces under the next pass's rule.
  for (int pass = 0;; pass++) {
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) Unmark(f, marks.Visit());
    bool merged = false;
    ids.clear();
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) ids.push_back(f->ElID());
    for (int id : ids) {
      brFace *f = m->FindFc(id);
      if (!f || !f->FcSf() || Marked(f, marks.Visit())) continue;
      brArray<brSurface *> grid = CollectFaceGrid(f, marks.visitMark, pass);
      if (grid.Size() == 0) continue;
      brSurface *r = ApxFaceGrid(grid, tol, 1);
      if (r && r->SfFc()) {
        r->SfFc()->SetAttr(marks.visitMark, 0);
        r->SfFc()->SetAttr(marks.mergeMark, 0);
        merged = true;
      } else {
        // A refused grid releases its faces from entry 1 on, so they can start or join another
        // grid in this pass. Entry 0 is not released, which keeps the same grid from being tried
        // again at once.
        for (int i = 1; i < grid.Size(); i++)
          if (grid[i] && grid[i]->ElID() > 0 && grid[i]->SfFc()) Unmark(grid[i]->SfFc(), marks.Visit());
      }
    }
    // Refits the edges that border a merged face on either side. This must come before the next
    // loop, which removes the merge marks it tests.
    for (brEdge *e = s->TopEd(); e; e = e->NextEd())
      if (e->EdCv() && (Marked(FaceOf(e->LfHf()), marks.Merge()) || Marked(FaceOf(e->RtHf()), marks.Merge())))
        ApxEdgeCurve(e->EdCv(), tol, 0);
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (!f->FcSf() || !Marked(f, marks.Merge())) continue;
      Unmark(f, marks.Merge());
      ApproximateFace(f->FcSf(), tol, 0);
      Unmark(f, marks.Visit());
    }
    // Pass 0 never ends the loop, since the pass number changes how grids are collected. With
    // merges in passes 0 and 1 and none in pass 2, three passes run; with no merges at all, two.
    if (pass > 0 && !merged) break;
  }
  ApxShellEach(s, tol);
  brShell *one[1] = {s};
  return brArray<brShell *>(one, 1);
}

// Only faces present at the start are split, not those a split creates. A split may answer with a
// different shell, and the last one answered becomes the result.
brArray<brShell *> brAdvOp1::ApxShellSplit(brShell *s, double tol) {
  brModel *m = Cur();
  std::vector<int> ids;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) ids.push_back(f->ElID());
  brShell *cur = s;
  for (int id : ids) {
    brFace *f = m->FindFc(id);
    if (!f || !f->FcSf()) continue;
    brShell *r = SplitStripFace(f->FcSf(), tol);
    if (r && r != cur) cur = r;
  }
  brShell *one[1] = {cur};
  return brArray<brShell *>(one, 1);
}

// ---- the entries ---------------------------------------------------------------------------------

brSurface *brAdvOp1::ApxA(brArray<brSurface *> const &faces, double tol, int arcLength) {
  return ApxFaceGrid(faces, RaiseTol(tol), arcLength);
}

brCurve *brAdvOp1::ApxB(brArray<brCurve *> const &edges, double tol, unsigned int arcLength) {
  return ApxEdgeChain(edges, RaiseTol(tol), arcLength);
}

int brAdvOp1::ApxC(brSurface *s, double tol, int arcLength, int quadFirst, int boundaryFit) {
  tol = RaiseTol(tol);
  // Returns 1 at once when the interpolated surface is accepted; otherwise the fitted surface
  // decides the result.
  if (quadFirst && ApxQuadFace(s, tol, 1)) return 1;
  return ApxFaceSurface(s, tol, arcLength, boundaryFit);
}

int brAdvOp1::ApxD(brCurve *c, double tol, int arcLength) {
  return ApxEdgeCurve(c, RaiseTol(tol), arcLength);
}

void brAdvOp1::ApxE(brGmElem *elem, int kind, double tol) {
  tol = RaiseTol(tol);
  brShell *s = ShellOf(elem);
  if (!s) throw brErrInvCvSeq(kSrc, 10);
  if (kind == 0)
    ApxShellEach(s, tol);
  else if (kind == 1)
    ApxShellMerge(s, tol);
}

void brAdvOp1::ApxF(brSfSet *ss, int kind, double tol) {
  tol = RaiseTol(tol);
  brShell *s = ShellOf(ss);
  // Besides the checks in ShellOf, the shell must hold this very set as its surface set. A kind
  // other than 0, 1 or 2 changes nothing.
  if (!s || s->ShlSs() != ss) throw brErrInvSfSet(kSrc, 20);
  if (kind == 0)
    ApxShellEach(s, tol);
  else if (kind == 1)
    ApxShellMerge(s, tol);
  else if (kind == 2)
    ApxShellSplit(s, tol);
}

// The flags combine: 1 unites, 2 approximates each element, 4 merges. Flags 5, for example, unites
// the sets and then merges within each result. The whole list is checked before anything is
// changed.
brArray<brSfSet *> brAdvOp1::ApxSfSet(brArray<brSfSet *> const &sets, int flags, double uniteTol,
                                      double apxTol) {
  if (sets.Size() <= 0) return brArray<brSfSet *>();
  for (int i = 0; i < sets.Size(); i++)
    if (!ShellOf(sets[i])) throw brErrInvSfSet(kSrc, 30);
  // The types of the whole list before the groups: a list failing both is refused for its types.
  for (int i = 0; i < sets.Size(); i++)
    if (sets[i]->SsType() != sets[0]->SsType()) throw brErrInvSsType(kSrc, 31);
  for (int i = 0; i < sets.Size(); i++)
    if (sets[i]->SsShl()->ShlGrp() != sets[0]->SsShl()->ShlGrp()) throw brErrInvSfSet(kSrc, 32);
  // With uniteTol 0.01 and apxTol 0.001, the approximation runs at 0.01, never finer than the
  // uniting.
  apxTol = std::max(apxTol, uniteTol);
  brArray<brSfSet *> list = sets;
  if (flags & 1) {
    brSsOp *sop = brCurWorld->SsOpCell.InUse;
    // A united set whose points cannot be collected: one without edges goes, one with edges
    // stops the operation.
    auto settle = [&](brArray<brSfSet *> const &in) {
      std::vector<brSfSet *> kept;
      for (int i = 0; i < in.Size(); i++) {
        brSfSet *ss = in[i];
        if (!ss) continue;
        if (ss->SsPnts(nullptr) == -1) {
          if (ss->SsShl() && ss->SsShl()->TopEd()) throw brErrInvTol(kSrc, 33);
          sop->KillSS(ss);
          continue;
        }
        kept.push_back(ss);
      }
      return ToArr(kept);
    };
    // Unites in two rounds, close matches first: a uniteTol of 0.01 gives rounds at 0.001 and
    // 0.01. Settling in between keeps null and deleted sets out of the second round.
    list = settle(sop->UniteSS(list, uniteTol * 0.1, 1, 1));
    list = settle(sop->UniteSS(list, uniteTol, 1, 1));
  }
  for (int i = 0; i < list.Size(); i++) {
    if (flags & 2) ApxF(list[i], 0, apxTol);
    if (flags & 4) ApxF(list[i], 1, apxTol);
  }
  return list;
}

// Follows the steps of ApxSfSet with the same flags, but without its type and group checks.
brArray<brCvSeq *> brAdvOp1::ApxCS(brArray<brCvSeq *> const &seqs, int flags, double uniteTol,
                                   double apxTol) {
  if (seqs.Size() <= 0) return brArray<brCvSeq *>();
  for (int i = 0; i < seqs.Size(); i++)
    if (!ShellOf(seqs[i])) throw brErrInvCvSeq(kSrc, 40);
  apxTol = std::max(apxTol, uniteTol);
  brArray<brCvSeq *> list = seqs;
  if (flags & 1) {
    brCsOp *cop = brCurWorld->CsOpCell.InUse;
    auto settle = [&](brArray<brCvSeq *> const &in) {
      std::vector<brCvSeq *> kept;
      for (int i = 0; i < in.Size(); i++) {
        if (!in[i]) continue;
        // Unlike a surface set, a sequence whose points cannot be collected is never dropped; it
        // stops the operation.
        if (in[i]->CsPnts(nullptr, nullptr) == -1) throw brErrInvTol(kSrc, 41);
        kept.push_back(in[i]);
      }
      return ToArr(kept);
    };
    list = settle(cop->UniteCS(list, uniteTol * 0.1));
    list = settle(cop->UniteCS(list, uniteTol));
  }
  for (int i = 0; i < list.Size(); i++) {
    // With both bits set, each sequence is approximated element by element before its merging run.
    if (flags & 2) ApxE(list[i], 0, apxTol);
    if (flags & 4) ApxE(list[i], 1, apxTol);
  }
  return list;
}
