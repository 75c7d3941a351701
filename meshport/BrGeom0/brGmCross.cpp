// The elements' crossing queries: each hands its element first, with the arguments unchanged,
// to the world's crossing library and answers what the library answers.
#include "brCross0.h"
#include "brGeomElem.h"

int brPoint::MapPnt(brPoint const &o, brPoint *out) const { return brCross0::InUse().MapPnt(*this, o, out); }

int brCurve::CrossPnt(brPoint const &p, brPoint *out) const { return brCross0::InUse().CvCrossPnt(*this, p, out); }

int brCurve::CrossCv(brCurve const &o, brArray<brPoint> *out) const {
  return brCross0::InUse().CvCrossCv(*this, o, out);
}

int brSurface::CrossPnt(brPoint const &p, brPoint *out, int outer) const {
  return brCross0::InUse().SfCrossPnt(*this, p, out, outer);
}

int brSurface::CrossCv(brCurve const &c, brArray<brPoint> *out, int outer) const {
  return brCross0::InUse().SfCrossCv(*this, c, out, outer);
}

int brSurface::CrossSf(brSurface const &o, brArray<brCurve> *out, int outer) const {
  return brCross0::InUse().SfCrossSf(*this, o, out, outer);
}

int brSurface::CrossSfEx(brSurface const &o, brArray<brPoint> const &pts, brArray<brCurve> *curves,
                         brArray<int> *first, brArray<int> *second, int outer, int strict) const {
  return brCross0::InUse().SfCrossSfEx(*this, o, pts, curves, first, second, outer, strict);
}
