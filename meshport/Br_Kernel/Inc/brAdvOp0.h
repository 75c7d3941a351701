// brAdvOp0 and brAdvOp1: the advanced sets of the two levels.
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
};

#endif
