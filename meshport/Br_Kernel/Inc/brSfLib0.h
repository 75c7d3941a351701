// brSfLib0: the surface library at levels 0 and 1: planes (and Gregory patches once their
// datum exists) from arguments and records, and the hand-over of face boundaries to the
// tessellation routines.
#ifndef BR_SFLIB0_H
#define BR_SFLIB0_H

#include "brArray.h"
#include "brSfLib.h"

// Holds the tolerance of a boundary's first side as the model tolerance for the time of a
// tessellation entry (pushed only when it differs, popped on every way out); a boundary
// without sides is refused with brErrInvSurface.
class brTolScope {
public:
  explicit brTolScope(brBound const &b);
  ~brTolScope();
  brTolScope(brTolScope const &) = delete;
  brTolScope &operator=(brTolScope const &) = delete;

private:
  bool m_on;
};

class brSfLib0 : public brSfLib {
public:
  brSurface Read(int mode, char const *buf, int len, int *used) override;
  brSurface Plane(double su, double sv, brVector const &o, brVector const &u, brVector const &v,
                  brVector const &n, double u0, double v0, double u1, double v1) override;
  brSurface Plane(brVector const &p, brVector const &n) override;
  brSurface Greg3(brVector const *v, int bicubic) override;

  brPolygon PolyFaceB(brArray<brBound> const &bounds, int mode, int a, int b, int c, int d, brSurface const *sf,
                      double tol) override;
  brPolygon PolyFace(brBound const &bound, int mode, int a, int b, int c, int d, brSurface const *sf,
                     double tol) override;
  brPolygon PolySurface(brArray<brBound> const &bounds, int mode, int div, int normals, int count,
                        double tol) override;
  brPolygon PolyFaceSf(brBound const &bound, int mode, int div, int normals, int count, double tol) override;
  brArray<brBound> PolyCurve(brArray<brBound> const &bounds, int mode) override;
  brArray<brBound> PolyBoundArr(brBound const &bound, int mode) override;
  brArray<brSurface> IntplBound(brArray<brBound> const &bounds, int mode) override;
  brArray<brSurface> PolyFaceArr(brBound const &bound, int mode) override;

  // The world's surface library; a level-0 library of the module's own when the world has
  // none installed.
  static brSfLib &InUse();

  // Corner analysis: real corners ("c%Normal"), segments of smoothly joined sides with their
  // corner parameters and inner vectors, left as temporary attributes on the side curves.
  static void MarkCorners(brBound const &b);
  // Parameters of the corner ends along the segment of sides a up to (not including) e.
  static brArray<double> SegmentPrm(brBound const &b, int a, int e);
  // Planar (or without normal); any side carrying an inner vector.
  static bool IsPlanarBound(brBound const &b);
  static bool HasInnerVector(brBound const &b);

protected:
  // The record reader of both levels: accepts the datum types the level knows.
  brSurface ReadAt(int mode, char const *buf, int len, int *used, int level);
};

class brSfLib1 : public brSfLib0 {
public:
  brSurface Read(int mode, char const *buf, int len, int *used) override;
  brPolygon PolyFaceB(brArray<brBound> const &bounds, int mode, int a, int b, int c, int d, brSurface const *sf,
                      double tol) override;
  brPolygon PolyFace(brBound const &bound, int mode, int a, int b, int c, int d, brSurface const *sf,
                     double tol) override;
  brPolygon PolySurface(brArray<brBound> const &bounds, int mode, int div, int normals, int count,
                        double tol) override;
  brPolygon PolyFaceSf(brBound const &bound, int mode, int div, int normals, int count, double tol) override;
  brArray<brBound> PolyCurve(brArray<brBound> const &bounds, int mode) override;
  brArray<brBound> PolyBoundArr(brBound const &bound, int mode) override;
  brArray<brSurface> IntplBound(brArray<brBound> const &bounds, int mode) override;
  brArray<brSurface> PolyFaceArr(brBound const &bound, int mode) override;
};

#endif
