// The front of the level-1 surface library: its record reader and the slots that map level-1
// modes onto the level-0 routines or hand several boundaries to the level-1 tessellation.
#include "brError.h"
#include "brGeomElem.h"
#include "brSfLib0.h"
#include "brWorld.h"

namespace {

// Takes a boundary through three steps: a tolerance scope is opened on it, its composite sides are
// split, and the mode is translated before the level-0 routine runs. Mode 8 is the exception where
// surfaces or their mesh are wanted, because one filling surface is built here instead. The array
// versions hand a lone boundary to the single-boundary methods. PolyCurve and IntplBound refuse
// any other count, while PolyFaceB and PolySurface send several boundaries to PolyBound.
constexpr char kSrc1[] = "brSfLib1Base";
constexpr int kLineFill = 410;
constexpr int kLineSurfPlane = 412;
constexpr int kLineOneOnly = 440;

// eightToFour is false for callers that have dealt with mode 8 before they get here; for the
// others 8 becomes 4. Mode 9 gives 5 either way.
int MapMode(int mode, bool eightToFour) {
  if (mode == 9) return 5;
  if (mode == 10) return 6;
  if (mode == 8 && eightToFour) return 4;
  return mode;
}

// The boundary with composite sides split into cubic sides, or the boundary itself.
brBound const &Split(brBound const &bound, brBound &split) {
  // The result refers to one of the two arguments, so the caller's split object must outlive its
  // use.
  return brSfLib1::SplitBound(bound, &split) ? split : bound;
}

// Mode 8: the one surface that fills the boundary.
brSurface FillOne(brBound const &bound) {
  brArray<brSurface> res;
  int corners[4] = {0, 0, 0, 0}, ga = 0, gb = 0;
  brSfLib1::FillBound(res, bound, corners, &ga, &gb);
  if (res.Size() != 1) throw brErrNoIntpl(kSrc1, kLineFill);
  return res[0];
}

}  // namespace

brSurface brSfLib1::Read(int mode, char const *buf, int len, int *used) { return ReadAt(mode, buf, len, used, 1); }

brPolygon brSfLib1::PolyFace(brBound const &bound, int mode, int a, int b, int c, int d, brSurface const *sf,
                             double tol) {
  brTolScope scope(bound);
  brBound split;
  return brSfLib0::PolyFace(Split(bound, split), MapMode(mode, true), a, b, c, d, sf, tol);
}

brPolygon brSfLib1::PolyFaceSf(brBound const &bound, int mode, int div, int normals, int count, double tol) {
  brTolScope scope(bound);
  brBound split;
  brBound const &use = Split(bound, split);
  if (mode == 8) {
    brSurface s = FillOne(use);
    // The filling surface comes from the split boundary, but the mesh is made with the boundary as
    // passed in. A mesh without indices counts as a failure.
    brPolygon p = s.MeshBound(bound, div, normals, count, tol);
    if (p.IdxSize() < 1) throw brErrNoIntpl(kSrc1, kLineFill);
    return p;
  }
  return brSfLib0::PolyFaceSf(use, MapMode(mode, false), div, normals, count, tol);
}

brArray<brBound> brSfLib1::PolyBoundArr(brBound const &bound, int mode) {
  brTolScope scope(bound);
  brBound split;
  return brSfLib0::PolyBoundArr(Split(bound, split), MapMode(mode, true));
}

brArray<brSurface> brSfLib1::PolyFaceArr(brBound const &bound, int mode) {
  brTolScope scope(bound);
  brBound split;
  brBound const &use = Split(bound, split);
  if (mode == 8) {
    brArray<brSurface> one(1);
    one[0] = FillOne(use);
    return one;
  }
  return brSfLib0::PolyFaceArr(use, MapMode(mode, false));
}

brPolygon brSfLib1::PolyFaceB(brArray<brBound> const &bounds, int mode, int a, int b, int c, int d,
                              brSurface const *sf, double tol) {
  if (bounds.Size() == 1) return PolyFace(bounds[0], mode, a, b, c, d, sf, tol);
  return PolyBound(bounds, sf, a, b, c, d, tol);
}

brPolygon brSfLib1::PolySurface(brArray<brBound> const &bounds, int mode, int div, int normals, int count,
                                double tol) {
  if (bounds.Size() == 1) return PolyFaceSf(bounds[0], mode, div, normals, count, tol);
  // Several boundaries are tessellated together on the plane of the first one.
  if (mode != 2 || bounds.Size() < 1) throw brErrNoIntpl(kSrc1, kLineSurfPlane);
  // From here div serves as the mode argument of PolyBound. A 3 becomes 0 with a positive
  // tolerance widened tenfold, so tol 0.01 goes on as 0.1.
  if (div == 3) {
    div = 0;
    if (tol > 0.0) tol *= 10.0;
  }
  brVector centre = bounds[0].CenPnt(), normal = bounds[0].Normal(nullptr);
  // The plane needs a direction, so a first boundary whose normal is zero within the tolerance is
  // refused.
  if (normal.IsZero(brCurEps ? brCurEps->DistTol() : -1.0)) throw brErrNoIntpl(kSrc1, kLineSurfPlane);
  brSurface plane;
  plane.SetPlane(centre, normal);
  return PolyBound(bounds, &plane, 1, div, normals, count, tol);
}

brArray<brBound> brSfLib1::PolyCurve(brArray<brBound> const &bounds, int mode) {
  if (bounds.Size() != 1) throw brErrNoIntpl(kSrc1, kLineOneOnly);
  return PolyBoundArr(bounds[0], mode);
}

brArray<brSurface> brSfLib1::IntplBound(brArray<brBound> const &bounds, int mode) {
  if (bounds.Size() != 1) throw brErrNoIntpl(kSrc1, kLineOneOnly);
  return PolyFaceArr(bounds[0], mode);
}
