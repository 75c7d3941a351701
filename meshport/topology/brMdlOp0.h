// brMdlOp0 and brMdlOp1: the model operation set, a facade over the Euler model slots.
#ifndef BR_MDLOP0_H
#define BR_MDLOP0_H

#include "brWorld.h"

class brMdlOp0 : public brMdlOp {
public:
  // Deletes the model through the Euler set (the world's clean-up calls it for each model).
  void DelMdl(brModel *m) override;
  brModel *NewMdl(brElem *world, int type);
  brWorld *DelMdlB(brModel *m, int *out);
  brModel *SetCurMdl(brModel *m);
};

class brMdlOp1 : public brMdlOp0 {};

#endif
