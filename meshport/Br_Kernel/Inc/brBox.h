// brBox: axis-aligned box with its space type and tolerance.
#ifndef BR_BOX_H
#define BR_BOX_H

#include "brGeomBase.h"
#include "brVector.h"

class brMatrix;

// Coordinates beyond the space type are 0 (z for type 1, y and z for type 2); the tests
// and growth operations look only at the active axes. Every test widens the box by its
// own tolerance, so touching within the tolerance counts as meeting.
class brBox {
public:
  // Zero corners, space type 0, the current distance tolerance.
  brBox();
  // Corners ordered per coordinate; tol <= 0 takes the default of the space type.
  brBox(brVector const &p, brVector const &q, brSpType type = 0, double tol = 0.0);
  brBox(brBox const &) = default;
  brBox &operator=(brBox const &) = default;
  ~brBox() = default;

  brVector const &MinPnt() const { return lo; }
  brVector const &MaxPnt() const { return hi; }
  brSpType SpType() const { return type; }
  double BoxTol() const { return tol; }
  brVector CenPnt() const { return (lo + hi) / 2.0; }

  brBool IsInPnt(brVector const &p) const;
  // flag set: the segment p-q; flag clear: the line through p and q.
  brBool IsCrossSeg(brVector const &p, brVector const &q, int flag) const;
  brBool IsCrossPln(brVector const &o, brVector const &n) const;
  brBool IsCrossBox(brBox const &b) const;
  brBox &Offset(double d);
  brBox &AddPnt(brVector const &p);
  brBox &AddBox(brBox const &b);
  brBox &Transform(brMatrix const &m);

private:
  int Axes() const { return type == 0 ? 3 : (type == 1 ? 2 : 1); }

  brVector lo;
  brVector hi;
  brSpType type;
  double tol;
};

#endif
