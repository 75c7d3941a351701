// brMdlOp0 and brMdlOp1: the model operation set, a facade over the Euler model slots.
#ifndef BR_MDLOP0_H
#define BR_MDLOP0_H

#include "brWorld.h"

// Holds no state of its own: the overrides hand their arguments to the Euler operators of the
// current world, so one object serves whichever world is current.
class brMdlOp0 : public brMdlOp {
public:
  void DelMdl() override;
  brModel *NewMdl(brElem *world, int type) override;
  // The returned world is the current one, read after the deletion.
  brWorld *DelMdlB(brModel *m, int *out) override;
  brModel *CopyMdl(brModel *m) override;
  brModel *SetCurMdl(brModel *m) override;
  void WriteMdlList(brArray<brShell *> const &shells, char const *path, int text, int order) override;
  void WriteMdl(brModel *m, char const *path, int text, int order, int withHistory) override;
  brArray<brShell *> *ReadMdlHst(brArray<brShell *> *shells, brModel *m, char const *path, int *text,
                                 int *order) override;
  brModel *ReadMdl(char const *path, int *text, int *order, int *history) override;
};

// Behaves exactly as its base and differs only as a type.
class brMdlOp1 : public brMdlOp0 {};

#endif
