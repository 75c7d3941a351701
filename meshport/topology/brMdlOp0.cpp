// The model operation set: what the shape loader and the readers call through the world's cell.
#include "brMdlOp0.h"

#include "brEuler.h"

namespace {
constexpr char kSrc[] = "brMdlOp0";
brEuler *Eu() { return brCurWorld ? brCurWorld->EulerCell.InUse : nullptr; }
}  // namespace

void brMdlOp0::DelMdl(brModel *m) {
  if (brEuler *e = Eu()) e->DelMdl(m, nullptr);
}

brModel *brMdlOp0::NewMdl(brElem *world, int type) {
  if (!world || world->ElType() != EL_WORLD) throw brErrInvWorld(kSrc, 20);
  return Eu()->NewMdl(type);
}

brWorld *brMdlOp0::DelMdlB(brModel *m, int *out) {
  Eu()->DelMdl(m, out);
  return brCurWorld;
}

brModel *brMdlOp0::SetCurMdl(brModel *m) { return Eu()->SetCurMdl(m); }
