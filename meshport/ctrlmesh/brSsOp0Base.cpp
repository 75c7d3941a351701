// Whole-shell operations on surface sets: each hands the set's shell to one Euler operator,
// which checks and journals.
#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

constexpr char kSrc[] = "brSsOp0Base";

brShell *Shl(brSfSet *ss) { return ss ? ss->SsShl() : nullptr; }

// A vector or matrix argument that is missing is refused as the shell operators refuse a bad one,
// once the shell is one they take: a missing or dead shell is theirs to refuse, so they get a
// stand-in value and refuse it.
template <class T>
T const &Given(T const *p, brShell *s, int line) {
  static T const none{};
  if (p) return *p;
  if (!s || !brCurWorld->BasicCell.InUse->ChkElem(s)) return none;
  throw brErrInvEuler(kSrc, line);
}

}  // namespace

void brSsOp0::WriteSS(brArray<brSfSet *> const &sets, char const *path, int a, int b) {
  brArray<brShell *> shells(sets.Size());
  for (int i = 0; i < sets.Size(); i++) shells[i] = Shl(sets[i]);
  Eu()->WriteMdlList(shells, path, a, b);
}

brArray<brSfSet *> brSsOp0::ReadSS(char const *path, int *out1, int *out2) {
  // The model file's reader hands back the shells it made in the current model.
  brArray<brShell *> shells;
  Eu()->ReadMdlHst(&shells, Cur(), path, out1, out2);
  std::vector<brSfSet *> out;
  for (int i = 0; i < shells.Size(); i++)
    if (shells[i] && shells[i]->ShlSs()) out.push_back(shells[i]->ShlSs());
  return ToArr(out);
}

int brSsOp0::KillSS(brSfSet *ss) {
  Eu()->KillShl(Shl(ss));
  return 0;
}

brSfSet *brSsOp0::CopySS(brSfSet *ss) {
  brShell *c = Eu()->CPYSHL(Shl(ss));
  return c ? c->ShlSs() : nullptr;
}

int brSsOp0::NegSS(brSfSet *ss) {
  Eu()->NEGSHL(Shl(ss));
  return 0;
}

int brSsOp0::MoveSS(brSfSet *ss, brVector const *d) {
  Eu()->MVSHL(Shl(ss), Given(d, Shl(ss), 10));
  return 0;
}

int brSsOp0::RotSS(brSfSet *ss, brVector const *c, brVector const *axis, double angle) {
  Eu()->ROTSHL(Shl(ss), Given(c, Shl(ss), 20), Given(axis, Shl(ss), 21), angle);
  return 0;
}

int brSsOp0::ScaleSS(brSfSet *ss, brVector const *c, double factor) {
  Eu()->SCLSHL(Shl(ss), Given(c, Shl(ss), 30), factor);
  return 0;
}

int brSsOp0::MirrorSS(brSfSet *ss, brVector const *p, brVector const *n) {
  Eu()->MIRSHL(Shl(ss), Given(p, Shl(ss), 40), Given(n, Shl(ss), 41));
  return 0;
}

int brSsOp0::TransSS(brSfSet *ss, brMatrix const *m) {
  Eu()->TRSSHL(Shl(ss), Given(m, Shl(ss), 50));
  return 0;
}
