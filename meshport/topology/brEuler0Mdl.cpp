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
