// Bounding volumes: the swept-sphere rectangle.
#include "brOBBTree.h"

#include <cmath>

#include "brError.h"
#include "brGeomEps.h"

namespace {

constexpr char kSrcBV[] = "brBVTree";
constexpr char kSrc[] = "brOBBTree";
constexpr int kLineNoDist = 625;
constexpr int kLineKind = 818;

}  // namespace

double brBndVol::Dist2(brBndVol const &, int) const { throw brErrNoSupport(kSrcBV, kLineNoDist); }

brRSSVol::brRSSVol(brArray<brVector> const &pts, brBoxFit const *box) {
  brRSSFit f;
  brFitRSS(pts, f, box);
  double tol = brGeomEps::Dist();
  double r = (-tol <= f.radius && f.radius <= tol) ? 10.0 * tol : f.radius;
  corner = (f.centre - f.axis[0] * f.half[0]) - f.axis[1] * f.half[1];
  edge[0] = (f.axis[0] * f.half[0]) * 2.0;
  edge[1] = (f.axis[1] * f.half[1]) * 2.0;
  radius = f.radius;
  size = static_cast<float>(r * f.half[1] * f.half[0] * 8.0);
}

void brRSSVol::Corners(brVector out[4]) const {
  out[0] = corner;
  out[1] = corner + edge[0];
  out[2] = corner + edge[0] + edge[1];
  out[3] = corner + edge[1];
}

// Any mode answers the lower bound: it is the only measure a volume has.
double brRSSVol::Dist2(brBndVol const &other, int) const {
  if (other.Kind() != 1) throw brErrNoSupport(kSrc, kLineKind);
  brRSSVol const &o = static_cast<brRSSVol const &>(other);
  brVector a[4], b[4];
  Corners(a);
  o.Corners(b);
  brVector *pa[4] = {&a[0], &a[1], &a[2], &a[3]}, *pb[4] = {&b[0], &b[1], &b[2], &b[3]};
  double d2 = brDistRectRect(pa, pb);
  double s = radius + o.radius;
  if (d2 <= s * s) return 0.0;
  double g = std::sqrt(d2) - s;
  return g <= 0.0 ? 0.0 : g * g;
}
