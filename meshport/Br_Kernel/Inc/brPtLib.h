// brPtLib: the point library behind the world's point-library cell; every point built from
// arguments or read from a record is made by it.
#ifndef BR_PT_LIB_H
#define BR_PT_LIB_H

class brPtLib {
public:
  virtual ~brPtLib() {}
};

#endif
