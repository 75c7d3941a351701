// Proximity queries on polygon sets and point sets as callers hand them over: coincident,
// collinear and coplanar points, huge and non-finite coordinates, index lists naming
// missing points. Nothing may read outside the arrays, hang, or fail otherwise than by a
// kernel error; for finite sets the trees' distance must equal the pairwise one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "brEps.h"
#include "brError.h"
#include "brMeasure.h"
#include "brOBBTree.h"
#include "brPolygon.h"
#include "brRSSTree.h"

namespace {

struct Bytes {
  uint8_t const *p;
  size_t n;
  int Next() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

double Coord(Bytes &b, bool &finite) {
  int v = b.Next();
  switch (v) {
    case 250: finite = false; return NAN;
    case 251: finite = false; return INFINITY;
    case 252: finite = false; return 1e12;  // measured, but rounding rules out comparing
    case 253: return 1e-9;
    default: return (v % 9) * 0.25;  // few values, so that degenerate shapes are common
  }
}

brArray<brVector> Points(Bytes &b, int count, bool &finite, double dz) {
  brArray<brVector> a;
  for (int i = 0; i < count; i++) {
    double x = Coord(b, finite), y = Coord(b, finite), z = Coord(b, finite) + dz;
    a.Insert(brVector(x, y, z), -1);
  }
  return a;
}

brPolygon Mesh(Bytes &b, bool &finite, double dz) {
  brArray<brVector> pts = Points(b, 1 + b.Next() % 16, finite, dz);
  brArray<int> idx;
  int tris = b.Next() % 12;
  for (int t = 0; t < tris; t++) {
    for (int k = 0; k < 3; k++) {
      int v = b.Next();
      idx.Insert(v == 255 ? -1 : v % (pts.Size() + 1), -1);
    }
    idx.Insert(-1, -1);
  }
  return brPolygon(pts, idx, 1, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static brEps eps;
  brCurEps = &eps;
  Bytes b{data, size};
  bool finite = true;
  double dz = (b.Next() % 4) * 0.5;
  brPolygon p = Mesh(b, finite, 0.0), q = Mesh(b, finite, dz);
  try {
    brRSSTree tp(p), tq(q);
    brVector a, c;
    double d = tp.Dist(tq, &a, &c);
    double pairs = HUGE_VAL;
    try {
      int fp, fq;
      pairs = p.Dist(q, nullptr, nullptr, &fp, &fq);
    } catch (brErrInvPolygon const &) {
      finite = false;  // a group naming a missing point: the pairwise form refuses it
    }
    // Both forms treat shapes within the tolerance as flat; they agree to a few tolerances.
    if (finite && std::fabs(d - pairs) > 1e-5) std::abort();
  } catch (brError const &) {
  }
  try {
    brArray<brVector> pts = Points(b, 1 + b.Next() % 24, finite, 0.0);
    brBoxFit box;
    brFitBox(pts, box);
    brRSSVol vol(pts, nullptr);
    brRSSVol other(pts, &box);
    vol.Dist2(other, 0);
  } catch (brError const &) {
  }
  brCurEps = nullptr;
  return 0;
}
