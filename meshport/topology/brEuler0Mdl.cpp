// The model slots of the Euler set: argument checks over the raw model operations.
#include "brBasic0.h"
#include "brEuler0.h"

namespace {

constexpr char kSrc[] = "brEuler0Mdl";

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

}  // namespace

brModel *brEuler0::NewMdl(int type) { return Bas()->NewMdl(type); }

void brEuler0::DelMdl(brModel *m, int *out) {
  Need(m && m->MdlWld() == brCurWorld, 10);
  int t = Bas()->DelMdl(m);
  if (out) *out = t;
}

brModel *brEuler0::SetCurMdl(brModel *m) {
  Need(!m || m->MdlWld() == brCurWorld, 20);
  return Bas()->SetCurMdl(m);
}

void brEuler0::NewLcHst(brModel *m) {
  Need(m && m->MdlType() == 0, 30);
  Bas()->NewLcHst(m);
}

void brEuler0::DelLcHst(brModel *m) {
  Need(m && m->MdlType() == 1, 40);
  Bas()->DelLcHst(m);
}

double brEuler0::SetMdlTol(brModel *m, double tol) {
  Need(m != nullptr, 50);
  double dist = brCurEps ? brCurEps->DistTol() : 1e-6;
  Need(tol >= dist && tol <= 0.1, 51);
  if (tol < m->MdlTol()) {
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      int t = s->ShlSs() ? s->ShlSs()->SsType() : s->ShlCs() ? s->ShlCs()->CsType() : 0;
      if (t == 0) continue;
      Need(t != 2, 52);
    }
  }
  if (tol == m->MdlTol()) return tol;
  bool hst = m->MdlType() == 1;
  if (hst) Bas()->DelLcHst(m);
  double old = Bas()->SetMdlTol(m, tol);
  if (hst) Bas()->NewLcHst(m);
  return old;
}

double brEuler0::SetMdlScl(brModel *m, double scl) {
  Need(m != nullptr && scl > 0.0, 60);
  if (scl == m->MdlScl()) return scl;
  bool hst = m->MdlType() == 1;
  if (hst) Bas()->DelLcHst(m);
  double old = Bas()->SetMdlScl(m, scl);
  if (hst) Bas()->NewLcHst(m);
  return old;
}

// The shells of a native model file read into the model. Only polygon, control-mesh and Gregory
// sets and curve sequences are kept: with a shell of any other kind the read is taken back (the
// history's step undone and cut, or the shells killed) and refused.
brModel *brEuler0::ReadMdlHst(brArray<brShell *> *shells, brModel *m, char const *path, int *text,
                              int *order) {
  Need(m != nullptr, 70);
  brHistory *h = m->LcHst();
  Need(!h || h->HstStat() == brHstClosed, 71);
  brArray<brShell *> made = Bas()->ReadMdlShl(m, path, text, order);
  bool kept = true;
  for (int i = 0; i < made.Size() && kept; i++) {
    brShell *s = made[i];
    int t = s->ShlSs() ? s->ShlSs()->SsType() : s->ShlCs() ? s->ShlCs()->CsType() : 3;
    kept = t != 3;
  }
  if (kept) {
    if (shells) *shells = made;
    return m;
  }
  if (h) {
    brHstOp *hst = brCurWorld->HstOpCell.InUse;
    hst->UndoHst(m);
    hst->CutHst(m, 0, 0);
  } else {
    brModel *prev = brCurWorld->CurMdl();
    Bas()->SetCurMdl(m);
    for (int i = 0; i < made.Size(); i++) KillShl(made[i]);
    Bas()->SetCurMdl(prev);
  }
  throw brErrNoModule(kSrc, 72);
}
