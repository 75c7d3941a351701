// brCross: the crossing library behind the world's crossing-library cell: points on points,
// curves, surfaces and face boundaries, crossings, distances and face interference.
// Operations 1 to 5 belong to every level; the others answer brErrNoModule ("brCross") unless
// a level provides them.
#ifndef BR_CROSS_H
#define BR_CROSS_H

#include "brArray.h"

class brPoint;
class brCurve;
class brSurface;
class brBound;
class brVector;
class brMatrix;
class brPolyln;

class brCross {
public:
  brCross() {}
  brCross(brCross const &) {}
  brCross &operator=(brCross const &) { return *this; }
  virtual ~brCross() {}

  // Answers: 0 not on it (outside), 1 the same point, at an end, vertex or boundary, 2 inside.
  // The out point (may be null) is reset first and, on success, is the 3-D point carrying its
  // parameter-space companions as dependent points.
  virtual int MapPnt(brPoint const &a, brPoint const &b, brPoint *out) = 0;
  virtual int CvCrossPnt(brCurve const &c, brPoint const &p, brPoint *out) = 0;
  virtual int SfCrossPnt(brSurface const &s, brPoint const &p, brPoint *out, int outer) = 0;
  // bounds: the outer boundary first, then the holes; normal in and out (may be null);
  // onKnown: the on-boundary test is left out; planar: the points lie in a plane already.
  virtual int PntInBounds(brArray<brBound> const &bounds, brPoint const &p, brPoint *out, brVector *normal,
                          int onKnown, int planar) = 0;
  virtual int PntInBound(brBound const &b, brPoint const &p, brPoint *out, brVector *normal, int onKnown,
                         int planar) = 0;

  // Crossings of straight geometry: 0 none, 1 overlap, 3 transversal.
  virtual int CvCrossCv(brCurve const &a, brCurve const &b, brArray<brPoint> *out);
  virtual int SfCrossCv(brSurface const &s, brCurve const &c, brArray<brPoint> *out, int outer);
  virtual int SfCrossSfEx(brSurface const &a, brSurface const &b, brArray<brPoint> const &pts,
                          brArray<brCurve> *curves, brArray<int> *first, brArray<int> *second, int outer,
                          int strict);
  virtual int SfCrossSf(brSurface const &a, brSurface const &b, brArray<brCurve> *curves, int outer);

  // Distances (-1: none found), each element placed by its matrix (null: where it is).
  virtual double DistPtPt(brPoint const &a, brPoint const &b, brMatrix const *ma, brMatrix const *mb);
  virtual double DistPtCv(brCurve const &c, brPoint const &p, brPoint *out, brMatrix const *mc,
                          brMatrix const *mp, int mode, int count, double tol);
  virtual double DistPtSf(brSurface const &s, brPoint const &p, brPoint *out, brMatrix const *ms,
                          brMatrix const *mp, int mode, int count, double tol);
  virtual double DistCvCv(brCurve const &a, brCurve const &b, brPoint *outA, brPoint *outB, brMatrix const *ma,
                          brMatrix const *mb, int mode, int count, double tol);
  virtual double DistCvSf(brSurface const &s, brCurve const &c, brPoint *outS, brPoint *outC, brMatrix const *ms,
                          brMatrix const *mc, int mode, int count, double tol);
  virtual double DistSfSf(brSurface const &a, brSurface const &b, brPoint *outA, brPoint *outB,
                          brMatrix const *ma, brMatrix const *mb, int mode, int count, double tol);

  // Interference of a face with an edge and of two faces: 0 apart, 1 contact, -1 boundary
  // touch (face and edge only), 3 crossing.
  virtual int IntfFcEd(brSurface const &s, brCurve const &c, brMatrix const &ms, brMatrix const &mc, int mode,
                       int count, double tol, brArray<brVector> *points);
  virtual int IntfFcFc(brSurface const &a, brSurface const &b, brMatrix const &ma, brMatrix const &mb, int mode,
                       int count, double tol, brPolyln *curves);
};

#endif
