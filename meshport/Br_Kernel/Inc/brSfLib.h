// brSfLib: the surface library behind the world's surface-library cell; it makes the surface
// elements built from arguments or read from records, prepares face boundaries for the
// tessellation, and keeps the polygon size. Operations a level lacks answer brErrNoModule
// ("brSfLib").
#ifndef BR_SF_LIB_H
#define BR_SF_LIB_H

#include "brArray.h"

class brSurface;
class brCurve;
class brBound;
class brFace;
class brVector;
class brPolygon;

class brSfLib {
public:
  brSfLib() {}
  brSfLib(brSfLib const &o) : m_plgn(o.m_plgn) {}
  brSfLib &operator=(brSfLib const &o) {
    m_plgn = o.m_plgn;
    return *this;
  }
  virtual ~brSfLib() {}

  // 0 or less: the divisions step by 100 x the tolerance.
  double GetPlgnSize() const { return m_plgn; }
  void SetPlgnSize(double s) { m_plgn = s; }

  // Builders: each returns a new temporary surface element.
  virtual brSurface Read(int mode, char const *buf, int len, int *used) = 0;
  virtual brSurface Plane(double su, double sv, brVector const &o, brVector const &u, brVector const &v,
                          brVector const &n, double u0, double v0, double u1, double v1) = 0;
  virtual brSurface Plane(brVector const &p, brVector const &n) = 0;
  // 20 control vectors; bicubic set: the 16 net points alone.
  virtual brSurface Greg3(brVector const *v, int bicubic) = 0;

  // Tessellation of face boundaries. The values after the mode are handed on unchanged to
  // the tessellation routines, which give them their meaning.
  virtual brPolygon PolyBound(brArray<brBound> const &bounds, brSurface const *sf, int a, int b, int c, int d,
                              double tol);
  // PolyBound of one boundary (or of none).
  virtual brPolygon PolyBoundSet(brBound const *bound, brSurface const *sf, int fan, int mode, int normals,
                                 int count, double tol);
  virtual brPolygon PolyFaceB(brArray<brBound> const &bounds, int mode, int a, int b, int c, int d,
                              brSurface const *sf, double tol) = 0;
  virtual brPolygon PolyFace(brBound const &bound, int mode, int a, int b, int c, int d, brSurface const *sf,
                             double tol) = 0;
  virtual brPolygon PolySurface(brArray<brBound> const &bounds, int mode, int div, int normals, int count,
                                double tol) = 0;
  virtual brPolygon PolyFaceSf(brBound const &bound, int mode, int div, int normals, int count, double tol) = 0;
  virtual brArray<brBound> PolyCurve(brArray<brBound> const &bounds, int mode) = 0;
  virtual brArray<brBound> PolyBoundArr(brBound const &bound, int mode) = 0;

  // Composite surfaces, and their patches with the knot data out (outputs may be null).
  virtual brArray<brSurface> CompoPrmExKnot(brArray<double> const &u, brArray<double> const &v,
                                            brArray<brVector> const &pts, brArray<brVector> const &du,
                                            brArray<brVector> const &dv, brArray<brVector> const &duv,
                                            brArray<brVector> const &uMid, brArray<brVector> const &vMid, double tol,
                                            brArray<double> *uKnots, brArray<double> *vKnots,
                                            brArray<brVector> *pntsOut, brArray<brVector> *duOut,
                                            brArray<brVector> *dvOut, brArray<brVector> *duvOut);
  virtual brArray<brSurface> CompoPrmKnot(brArray<double> const &u, brArray<double> const &v,
                                          brArray<brVector> const &pts, brArray<brVector> const &du,
                                          brArray<brVector> const &dv, brArray<brVector> const &duv, double tol,
                                          brArray<double> *uKnots, brArray<double> *vKnots,
                                          brArray<brVector> *pntsOut, brArray<brVector> *duOut,
                                          brArray<brVector> *dvOut, brArray<brVector> *duvOut);

  virtual brArray<brSurface> IntplBound(brArray<brBound> const &bounds, int mode) = 0;
  virtual brArray<brSurface> PolyFaceArr(brBound const &bound, int mode) = 0;

  // nu x nv control points with nu + 4 and nv + 4 knots.
  virtual brSurface CompoIdx(int nu, int nv, double const *uKnots, double const *vKnots, brVector const *pts,
                             double tol);
  // a x b patches' corner points, u-edge and v-edge derivatives, corner twists and the edges'
  // middle points (both may be empty).
  virtual brSurface CompoCnt(int a, int b, brArray<brVector> const &pts, brArray<brVector> const &du,
                             brArray<brVector> const &dv, brArray<brVector> const &twists,
                             brArray<brVector> const &uMid, brArray<brVector> const &vMid, double tol);
  virtual brSurface CompoPrmEx(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                               brArray<brVector> const &du, brArray<brVector> const &dv,
                               brArray<brVector> const &duv, brArray<brVector> const &uMid,
                               brArray<brVector> const &vMid, double tol);
  virtual brSurface CompoPrm(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                             brArray<brVector> const &du, brArray<brVector> const &dv,
                             brArray<brVector> const &duv, double tol);
  virtual brSurface CompoVec(brCurve const &c, brVector const &a, brVector const &b,
                             brArray<double> const &params, double tol);

  // Boundaries in a surface's parameter plane. TPolyFaces: one parameter-space curve per side,
  // the boundaries rewritten to run from corner sample to corner sample; TPolyA: its form for
  // one boundary; TPolyBound: the sampled boundaries as parameter-space polylines; TPolyB: its
  // form for one boundary.
  virtual brArray<brBound> TPolyFaces(brArray<brBound> &bounds, brSurface const &sf);
  virtual brBound TPolyA(brBound &bound, brSurface const &sf);
  virtual brArray<brBound> TPolyBound(brArray<brBound> const &bounds, brSurface const &sf, int mode, int count,
                                      double tol);
  virtual brBound TPolyB(brBound const &bound, brSurface const &sf, int mode, int count, double tol);

private:
  double m_plgn = 0.0;
};

#endif
