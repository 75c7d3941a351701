// brSsOp: the surface-set operation set of the world's surface-set cell. The bodies here answer
// brErrNoModule; brSsOp0 implements them.
#ifndef BR_SS_OP_H
#define BR_SS_OP_H

#include <cstdint>

#include "brArray.h"
#include "brError.h"
#include "brVector.h"

class brSfSet;
class brShell;
class brHalf;
class brSurface;
class brCurve;
class brPoint;
class brPolygon;
class brBound;
class brMatrix;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class brSsOp {
public:
  brSsOp() {}
  brSsOp(brSsOp const &) {}
  brSsOp &operator=(brSsOp const &) { return *this; }
  virtual ~brSsOp() {}

  // ---- whole shells ----
  virtual void WriteSS(brArray<brSfSet *> const &sets, char const *path, int a, int b) {
    NoModule(20);
  }
  virtual brArray<brSfSet *> ReadSS(char const *path, int *out1, int *out2) {
    return NoModule(21), brArray<brSfSet *>();
  }
  // Surface-set shells from the faces of an indexed mesh, sewn. points: an out list per input
  // point, null (no list, a final T-junction pass) or brNoPoints (no list, no final pass).
  virtual brArray<brSfSet *> GenSfSetIdx(brPolygon const &pg, double tol, int type,
                                         brArray<brPoint *> *points,
                                         brArray<brSurface *> *surfaces) {
    return NoModule(22), brArray<brSfSet *>();
  }
  virtual brArray<brSfSet *> GenSfSetIdxAlt(brPolygon const &pg, double tol, int type, int flag,
                                            brArray<brSurface *> *surfaces) {
    return NoModule(23), brArray<brSfSet *>();
  }
  // Surface-set shells from n-sided boundaries; holes[i] < 0 marks an outer boundary, else the
  // boundary whose face boundary i is a hole of.
  virtual brArray<brSfSet *> GenSfSetBnd(brArray<brBound> const &bounds, brArray<int> const &holes,
                                         brArray<brSurface> const &given, double tol, int type,
                                         int second, brArray<brSurface *> *surfaces) {
    return NoModule(24), brArray<brSfSet *>();
  }
  virtual int KillSS(brSfSet *ss) { return NoModule(25), 0; }
  virtual brSfSet *CopySS(brSfSet *ss) { return NoModule(26), nullptr; }
  virtual int NegSS(brSfSet *ss) { return NoModule(27), 0; }
  virtual int MoveSS(brSfSet *ss, brVector const *d) { return NoModule(28), 0; }
  virtual int RotSS(brSfSet *ss, brVector const *c, brVector const *axis, double angle) {
    return NoModule(29), 0;
  }
  virtual int ScaleSS(brSfSet *ss, brVector const *c, double factor) { return NoModule(30), 0; }
  virtual int MirrorSS(brSfSet *ss, brVector const *p, brVector const *n) {
    return NoModule(31), 0;
  }
  virtual int TransSS(brSfSet *ss, brMatrix const *m) { return NoModule(32), 0; }
  virtual brArray<brShell *> SewHalfPairs(brArray<brHalf *> const &a, brArray<brHalf *> const &b) {
    return NoModule(33), brArray<brShell *>();
  }
  virtual brArray<brSfSet *> UniteSS(brArray<brSfSet *> const &sets, double tol, int second,
                                     int reversed) {
    return NoModule(34), brArray<brSfSet *>();
  }

  // ---- rounding factors ----
  virtual void SetHfRndFact(brCurve *c, int side, brVector const *v) { NoModule(40); }
  virtual void SetVxRndFact(brPoint *p, double f) { NoModule(41); }
  virtual void SetEdRndFact(brCurve *c, double f) { NoModule(42); }
  virtual void SetShlRndFact(brSfSet *ss, double f, int single) { NoModule(43); }
  virtual brVector ClrHfRndFact(brCurve *c, int side, int *has) { return NoModule(44), brVector(); }
  virtual double ClrVxRndFact(brPoint *p, int *has) { return NoModule(45), 0.0; }
  virtual double ClrEdRndFact(brCurve *c, int *has) { return NoModule(46), 0.0; }
  virtual double ClrShlRndFact(brSfSet *ss, int *has, int *single) { return NoModule(47), 0.0; }
  virtual brVector GetHfRndFact(brCurve *c, int side, int *has) { return NoModule(48), brVector(); }
  virtual double GetVxRndFact(brPoint *p, int *has) { return NoModule(49), 0.0; }
  virtual double GetEdRndFact(brCurve *c, int *has) { return NoModule(50), 0.0; }
  virtual double GetShlRndFact(brSfSet *ss, int *has, int *single) { return NoModule(51), 0.0; }
  virtual brPoint *GetVxRndList(brPoint *p) { return NoModule(52), nullptr; }
  virtual brSfSet *GetShlRndList(brSfSet *ss) { return NoModule(53), nullptr; }

protected:
  [[noreturn]] static void NoModule(int line) { throw brErrNoModule("brSsOp", line); }
};

// The point-array argument of GenSfSetIdx that asks for no list and no final pass.
#define brNoPoints (reinterpret_cast<brArray<brPoint *> *>(static_cast<std::intptr_t>(-1)))

#pragma GCC diagnostic pop

#endif
