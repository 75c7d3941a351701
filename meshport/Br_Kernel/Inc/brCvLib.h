// brCvLib: the curve library behind the world's curve-library cell; it makes the curve
// elements built from arguments or read from records, and keeps the polyline size. Forms with
// a tolerance make 3-D curves, forms with a base surface datum (null allowed) make curves in
// that surface's parameter plane. The composite forms belong to the levels that have
// composite curves; the others answer brErrNoModule.
#ifndef BR_CV_LIB_H
#define BR_CV_LIB_H

#include "brArray.h"

class brCurve;
class brCvData;
class brSfData;
class brVector;

class brCvLib {
public:
  virtual ~brCvLib();
  brCvLib() : m_plln(0.0) {}
  brCvLib(brCvLib const &l) : m_plln(l.m_plln) {}
  brCvLib &operator=(brCvLib const &l) {
    m_plln = l.m_plln;
    return *this;
  }

  // The curve of a "curve  " record; used gets the bytes read (0 when none).
  virtual brCurve Read(int mode, char const *buf, int len, int *used) const = 0;
  virtual brCurve Line(brVector const &s, brVector const &e, brSfData *base) const = 0;
  virtual brCurve Line(brVector const &s, brVector const &e, double tol) const = 0;
  // A cubic from p0 to p2 rounding the corner p1; factor 1 comes near the circular arc.
  virtual brCurve Corner(brVector const &p0, brVector const &p1, brVector const &p2, double factor,
                         brSfData *base) const = 0;
  // A cubic from p0 to p2 whose end tangents point at p1 and which passes near x.
  virtual brCurve Bez3Vec(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &x,
                          brSfData *base) const = 0;
  virtual brCurve Corner(brVector const &p0, brVector const &p1, brVector const &p2, double factor,
                         double tol) const = 0;
  virtual brCurve Bez3Vec(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &x,
                          double tol) const = 0;
  // Four consecutive control points.
  virtual brCurve Bez3(brVector const *pts, brSfData *base) const = 0;
  virtual brCurve Bez3(brVector const *pts, double tol) const = 0;

  // Composite curves: from a cubic B-spline (n control points, n + 4 knots).
  virtual brCurve CompoIdx(int n, double const *knots, brVector const *pts, double fitTol,
                           brSfData *base) const;
  virtual brCurve CompoIdx(int n, double const *knots, brVector const *pts, double fitTol,
                           double tol) const;
  // From count segment descriptions: count + 1 points, the start and end tangent of each
  // segment (2 count) and its middle point (count, or none).
  virtual brCurve CompoCnt(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                           brArray<brVector> const &mids, double fitTol, brSfData *base) const;
  virtual brCurve CompoCnt(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                           brArray<brVector> const &mids, double fitTol, double tol) const;
  // Through points at parameters with their first derivatives, passing near one middle point
  // per segment (or none).
  virtual brCurve CompoPntEx(brArray<double> const &prms, brArray<brVector> const &pts,
                             brArray<brVector> const &ders, brArray<brVector> const &mids, double fitTol,
                             brSfData *base) const;
  // Through points at parameters, with tangents (may be empty).
  virtual brCurve CompoPnt(brArray<double> const &prms, brArray<brVector> const &pts,
                           brArray<brVector> const &tans, double fitTol, brSfData *base) const;
  virtual brCurve CompoPntEx(brArray<double> const &prms, brArray<brVector> const &pts,
                             brArray<brVector> const &ders, brArray<brVector> const &mids, double fitTol,
                             double tol) const;
  virtual brCurve CompoPnt(brArray<double> const &prms, brArray<brVector> const &pts,
                           brArray<brVector> const &tans, double fitTol, double tol) const;
  // A point turned about an axis (a point on it and its direction) by the angles (radians).
  virtual brCurve CompoVec(brVector const &p, brVector const &axisPnt, brVector const &axisDir,
                           brArray<double> const &prms, double fitTol, brSfData *base) const;
  virtual brCurve CompoVec(brVector const &p, brVector const &axisPnt, brVector const &axisDir,
                           brArray<double> const &prms, double fitTol, double tol) const;
  // The cubic segments of the composite curves through points, one curve each (owning its
  // four points), with the joint parameters, points and first derivatives out (each may be null).
  virtual brArray<brCurve> CompoPntExKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                          brArray<brVector> const &ders, brArray<brVector> const &mids,
                                          double fitTol, brSfData *base, brArray<double> *knots,
                                          brArray<brVector> *jointPts, brArray<brVector> *jointDers) const;
  virtual brArray<brCurve> CompoPntKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                        brArray<brVector> const &tans, double fitTol, brSfData *base,
                                        brArray<double> *knots, brArray<brVector> *jointPts,
                                        brArray<brVector> *jointDers) const;
  virtual brArray<brCurve> CompoPntExKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                          brArray<brVector> const &ders, brArray<brVector> const &mids,
                                          double fitTol, double tol, brArray<double> *knots,
                                          brArray<brVector> *jointPts, brArray<brVector> *jointDers) const;
  virtual brArray<brCurve> CompoPntKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                        brArray<brVector> const &tans, double fitTol, double tol,
                                        brArray<double> *knots, brArray<brVector> *jointPts,
                                        brArray<brVector> *jointDers) const;

  // Step of the curve divisions; 0 or less: derived from the tolerance.
  double GetPllnSize() const { return m_plln; }
  void SetPllnSize(double s) { m_plln = s; }

private:
  double m_plln;
};

#endif
