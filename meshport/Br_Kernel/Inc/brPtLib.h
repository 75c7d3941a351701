// brPtLib: the point library behind the world's point-library cell; every point built from
// arguments or read from a record is made by it. Each operation returns a new temporary point.
#ifndef BR_PT_LIB_H
#define BR_PT_LIB_H

class brPoint;
class brCurve;
class brSurface;
class brCvData;
class brSfData;
class brVector;

class brPtLib {
public:
  virtual ~brPtLib();
  brPtLib() {}
  brPtLib(brPtLib const &) {}
  brPtLib &operator=(brPtLib const &) { return *this; }

  // The point of a "point  " record; used gets the bytes read (0 when none).
  virtual brPoint Read(int mode, char const *buf, int len, int *used) const = 0;
  // (t, 0, 0) on a curve.
  virtual brPoint MakePnt(double t, brCvData *base) const = 0;
  // (u, v, 0) on a surface.
  virtual brPoint MakePnt(double u, double v, brSfData *base) const = 0;
  // (x, y, z) in space.
  virtual brPoint MakePnt(double x, double y, double z, double tol) const = 0;
  // The whole vector as a curve parameter point (t first).
  virtual brPoint MakePnt(brVector const &p, brCvData *base) const = 0;
  // The whole vector as a surface parameter point ((u, v) first).
  virtual brPoint MakePnt(brVector const &p, brSfData *base) const = 0;
  virtual brPoint MakePnt(brVector const &p, double tol) const = 0;
  // S(u, v), carrying its (u, v) point as a dependent.
  virtual brPoint MakePnt(brSurface const &s, double u, double v) const = 0;
  // C(t), carrying its t point as a dependent.
  virtual brPoint MakePnt(brCurve const &c, double t) const = 0;
};

#endif
