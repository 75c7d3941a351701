// The model operation set: what the shape loader and the readers call through the world's cell.
#include "brMdlOp0.h"

#include "brEuler.h"

namespace {
// Passes each model operation on to the Euler operators of the current world, looked up anew on
// every call, so a change of brCurWorld or of the set in use counts from the next call.
constexpr char kSrc[] = "brMdlOp0";
brEuler *Eu() { return brCurWorld ? brCurWorld->EulerCell.InUse : nullptr; }
}  // namespace

// Takes the top model until none is left, so the loop ends only because each deletion moves TopMdl
// on.
void brMdlOp0::DelMdl() {
  brEuler *e = Eu();
  // A non-null e also proves brCurWorld non-null for the loop.
  if (!e) return;
  while (brModel *m = brCurWorld->TopMdl()) e->DelMdl(m, nullptr);
}

brModel *brMdlOp0::NewMdl(brElem *world, int type) {
  // The argument is only checked; the current world's operators make the model.
  if (!world || world->ElType() != EL_WORLD) throw brErrInvWorld(kSrc, 20);
  return Eu()->NewMdl(type);
}

brWorld *brMdlOp0::DelMdlB(brModel *m, int *out) {
  Eu()->DelMdl(m, out);
  return brCurWorld;
}

brModel *brMdlOp0::CopyMdl(brModel *m) { return Eu()->CopyMdlRaw(m); }

brModel *brMdlOp0::SetCurMdl(brModel *m) { return Eu()->SetCurMdl(m); }

void brMdlOp0::WriteMdlList(brArray<brShell *> const &shells, char const *path, int text, int order) {
  Eu()->WriteMdlList(shells, path, text, order);
}

void brMdlOp0::WriteMdl(brModel *m, char const *path, int text, int order, int withHistory) {
  Eu()->WriteMdl(m, path, text, order, withHistory);
}

brArray<brShell *> *brMdlOp0::ReadMdlHst(brArray<brShell *> *shells, brModel *m, char const *path,
                                         int *text, int *order) {
  Eu()->ReadMdlHst(shells, m, path, text, order);
  return shells;
}

brModel *brMdlOp0::ReadMdl(char const *path, int *text, int *order, int *history) {
  return Eu()->ReadMdl(path, text, order, history);
}
