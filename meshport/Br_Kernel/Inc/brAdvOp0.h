// brAdvOp0 and brAdvOp1: the advanced sets of the two levels. The operations whose modules are
// not part of this kernel keep the base's brErrNoModule.
#ifndef BR_ADV_OP0_H
#define BR_ADV_OP0_H

#include "brAdvOp.h"

class brAdvOp0 : public brAdvOp {
public:
  brAdvOp0() {}
  ~brAdvOp0() override {}
};

class brAdvOp1 : public brAdvOp0 {
public:
  brAdvOp1() {}
  ~brAdvOp1() override {}

private:
  // Work list of the level-1 operations; empty when made.
  brArray<int> m_work;
};

#endif
