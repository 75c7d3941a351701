// The model slots of the Euler set: argument checks over the raw model operations.
#include "brBasic0.h"
#include "brEuler0.h"

namespace {

constexpr char kSrc[] = "brEuler0Mdl";

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

// Only polygon, control-mesh and Gregory sets and curve sequences are read: a shell without
// either or with a composite set is not.
bool Admitted(brShell *s) {
  int t = s->ShlSs() ? s->ShlSs()->SsType() : s->ShlCs() ? s->ShlCs()->CsType() : 3;
  return t != 3;
}

// The raw model operations run only on a model without history: a model that has one loses it
// for the change and gets a new one after it (the steps before are gone).
template <class F> double WithoutHistory(brBasic *b, brModel *m, F change) {
  bool hst = m->MdlType() == 1;
  if (hst) b->DelLcHst(m);
  double r = change();
  if (hst) b->NewLcHst(m);
  return r;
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
    // Tighter: every curve with data of its own must already meet its vertices within tol.
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      int t = s->ShlSs() ? s->ShlSs()->SsType() : s->ShlCs() ? s->ShlCs()->CsType() : 0;
      if (t == 0) continue;
      Need(t != 2, 52);
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
        brCurve const *c = e->EdCv();
        if (!c || c->TstAuto() || !c->CvData()) continue;
        brPoint const *ps = e->LfHf()->HfVx()->VxPt(), *pe = e->RtHf()->HfVx()->VxPt();
        Need(!ps || (c->StrPnt() - ps->PosPrm()).IsZero(tol), 53);
        Need(!pe || (c->EndPnt() - pe->PosPrm()).IsZero(tol), 54);
      }
    }
  }
  if (tol == m->MdlTol()) return tol;
  return WithoutHistory(Bas(), m, [&] { return Bas()->SetMdlTol(m, tol); });
}

double brEuler0::SetMdlScl(brModel *m, double scl) {
  Need(m != nullptr && scl > 0.0, 60);
  if (scl == m->MdlScl()) return scl;
  return WithoutHistory(Bas(), m, [&] { return Bas()->SetMdlScl(m, scl); });
}

void brEuler0::PackMdl(brModel *m) {
  Need(m != nullptr, 65);
  WithoutHistory(Bas(), m, [&] {
    Bas()->PackMdl(m);
    return 0.0;
  });
}

brModel *brEuler0::CopyMdl(brModel *m, brArray<brShell *> const &selection) {
  Need(m != nullptr, 80);
  for (int i = 0; i < selection.Size(); i++) Need(selection[i] && selection[i]->ShlMdl() == m, 81);
  return Bas()->CopyMdl(m, &selection);
}

brModel *brEuler0::CopyMdlRaw(brModel *m) {
  Need(m != nullptr, 82);
  return Bas()->CopyMdl(m, nullptr);
}

void brEuler0::WriteMdl(brModel *m, char const *path, int text, int order, int withHistory) {
  Bas()->WriteMdl(m, path, text, order, withHistory);
}

void brEuler0::WriteMdlList(brArray<brShell *> const &shells, char const *path, int text, int order) {
  for (int i = 0; i < shells.Size(); i++)
    Need(shells[i] && shells[i]->ShlMdl() == shells[0]->ShlMdl(), 90);
  Bas()->WriteMdlList(shells, path, text, order);
}

// A native model file read as a new model, refused (and the model deleted again) when it holds
// a shell that is not admitted.
brModel *brEuler0::ReadMdl(char const *path, int *text, int *order, int *history) {
  brModel *r = Bas()->ReadMdl(path, text, order, history);
  if (!r) return r;
  for (brShell *s = r->TopShl(); s; s = s->NextShl())
    if (!Admitted(s)) {
      Bas()->DelMdl(r);
      throw brErrNoModule(kSrc, 95);
    }
  return r;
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
  for (int i = 0; i < made.Size() && kept; i++) kept = Admitted(made[i]);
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
