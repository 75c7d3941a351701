// brAdvOp: the advanced operation set of the world's advanced cell. Without an advanced module
// every operation answers brErrNoModule.
#ifndef BR_ADV_OP_H
#define BR_ADV_OP_H

class brAdvOp {
public:
  brAdvOp() {}
  brAdvOp(brAdvOp const &) {}
  brAdvOp &operator=(brAdvOp const &) { return *this; }
  virtual ~brAdvOp() {}
};

#endif
