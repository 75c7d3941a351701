// brPtLib0: the point library at levels 0 and 1 (level 1 takes every operation of level 0).
#ifndef BR_PTLIB0_H
#define BR_PTLIB0_H

#include "brPtLib.h"

// Implements every pure virtual operation of brPtLib and adds no data members, so an object holds
// no state between calls. brPoint is only forward-declared, so callers need its full definition
// before they take a returned point.
class brPtLib0 : public brPtLib {
public:
  ~brPtLib0() override;
  brPoint Read(int mode, char const *buf, int len, int *used) const override;
  brPoint MakePnt(double t, brCvData *base) const override;
  brPoint MakePnt(double u, double v, brSfData *base) const override;
  brPoint MakePnt(double x, double y, double z, double tol) const override;
  brPoint MakePnt(brVector const &p, brCvData *base) const override;
  brPoint MakePnt(brVector const &p, brSfData *base) const override;
  brPoint MakePnt(brVector const &p, double tol) const override;
  brPoint MakePnt(brSurface const &s, double u, double v) const override;
  brPoint MakePnt(brCurve const &c, double t) const override;
};

// Declares only a destructor, so calls through a brPtLib pointer run the brPtLib0 overrides; a new
// pure operation in brPtLib needs an override there, or both levels become abstract.
class brPtLib1 : public brPtLib0 {
public:
  ~brPtLib1() override;
};

#endif
