// Gregory patches from boundary curves: the sides give the border of the net, each side's
// cross-boundary derivative k(s) c(s) + h(s) b(s) (c the cross curve, b the side's own
// derivative, k and h linear and fitted to the neighbours' tangents at the corners) gives the
// inner points next to it.
#include <cmath>

#include "brGeomEps.h"
#include "brSfGreg3.h"

namespace {

brVector UnitOrZero(brVector const &v) {
  double l2 = v.Length2();
  if (l2 <= brGeomEps::Dist2()) return brVector();
  return v / std::sqrt(l2);
}

// The part of a perpendicular to e, made unit.
brVector Across(brVector const &a, brVector const &e) {
  brVector x = a / 3.0, y = -e / 3.0;
  return UnitOrZero(-((x % y) % y));
}

bool Missing(brCurve const &c) { return c.TstAuto() || !c.CvData(); }

}  // namespace

void brGreg3CrossCurve(brCurve const &prev, brCurve const &cur, brCurve const &next, brVector out[4]) {
  out[0] = Across(next.StrVec(), cur.EndVec());
  out[3] = Across(-prev.EndVec(), cur.StrVec());
  out[1] = (2.0 * out[0] + out[3]) / 3.0;
  out[2] = (out[0] + 2.0 * out[3]) / 3.0;
}

void brGreg3CrossDeriv(brCurve const &prev, brCurve const &cur, brCurve const &next, brVector const cross[4],
                       brVector out[4], int mode) {
  brVector ps = cur.StrPnt(), pe = cur.EndPnt(), sv = cur.StrVec(), ev = cur.EndVec();
  brVector b0 = -ev / 3.0, b1 = (ps + sv / 3.0) - (pe - ev / 3.0), b2 = -sv / 3.0;
  out[0] = next.StrVec() / 3.0;
  out[3] = -prev.EndVec() / 3.0;
  double dt = brGeomEps::Dist();
  double k0 = 0.0, h0 = 0.0, k1 = 0.0, h1 = 0.0;
  bool ok = true;
  // s = 0 is the side's end, s = 1 its start; a corner at a collapsed side has nothing to fit
  // (mode -1: the end, mode 1: the start) and keeps k = h = 0.
  if (mode != -1) ok = out[0].CrossLine(cross[0], b0, k1, h1, dt, dt) != 0;
  if (ok && mode != 1) ok = out[3].CrossLine(cross[3], b2, k0, h0, dt, dt) != 0;
  if (ok) {
    out[1] = (k0 - k1) * cross[0] / 3.0 + k1 * cross[1] + 2.0 * h1 * b1 / 3.0 + h0 * b0 / 3.0;
    out[2] = k0 * cross[2] - (k0 - k1) * cross[3] / 3.0 + h1 * b2 / 3.0 + 2.0 * h0 * b1 / 3.0;
  } else {
    out[1] = (2.0 * out[0] + out[3]) / 3.0;
    out[2] = (out[0] + 2.0 * out[3]) / 3.0;
  }
}

void brGreg3FromSides(brSurface *result, brCurve const &c0, brCurve const &c1, brCurve const &c2, brCurve const &c3,
                      brCurve const &x0, brCurve const &x1, brCurve const &x2, brCurve const &x3) {
  bool tri = Missing(c3);
  brCurve apex;
  if (tri) apex.SetLine(c2.EndPnt(), c0.StrPnt(), 0.0);
  brCurve const *c[4] = {&c0, &c1, &c2, tri ? &apex : &c3};
  brCurve const *x[4] = {&x0, &x1, &x2, &x3};
  brVector P[5][4];
  P[0][0] = c1.StrPnt();
  P[0][3] = c1.EndPnt();
  P[0][1] = P[0][0] + c1.StrVec() / 3.0;
  P[0][2] = P[0][3] - c1.EndVec() / 3.0;
  P[3][3] = c2.EndPnt();
  P[1][3] = P[0][3] + c2.StrVec() / 3.0;
  P[2][3] = P[3][3] - c2.EndVec() / 3.0;
  brCurve const &s3 = *c[3];
  P[3][0] = s3.EndPnt();
  P[3][2] = P[3][3] + s3.StrVec() / 3.0;
  P[3][1] = P[3][0] - s3.EndVec() / 3.0;
  P[2][0] = P[3][0] + c0.StrVec() / 3.0;
  P[1][0] = P[0][0] - c0.EndVec() / 3.0;
  for (int i = 0; i < 4; i++) {
    brCurve const &prev = *c[(i + 3) % 4], &cur = *c[i], &next = *c[(i + 1) % 4];
    brVector out[4];
    if (tri && i == 3) {
      brVector d = c0.StrVec() / 3.0, e = -c2.EndVec() / 3.0;
      P[4][2] = P[3][1] + (2.0 * d + e) / 3.0;
      P[4][3] = P[3][2] + (d + 2.0 * e) / 3.0;
      continue;
    }
    brVector cross[4];
    if (!(tri && i == 3) && !Missing(*x[i])) {
      brCurve const &xc = *x[i];
      cross[0] = xc.StrPnt();
      cross[3] = xc.EndPnt();
      cross[1] = cross[0] + xc.StrVec() / 3.0;
      cross[2] = cross[3] - xc.EndVec() / 3.0;
    } else if (tri && i == 0) {
      brGreg3CrossCurve(c2, cur, next, cross);
    } else if (tri && i == 2) {
      brGreg3CrossCurve(prev, cur, c0, cross);
    } else {
      brGreg3CrossCurve(prev, cur, next, cross);
    }
    int mode = tri ? (i == 0 ? 1 : (i == 2 ? -1 : 0)) : 0;
    brGreg3CrossDeriv(prev, cur, next, cross, out, mode);
    switch (i) {
      case 0:
        P[1][1] = P[1][0] + out[1];
        P[2][1] = P[2][0] + out[2];
        break;
      case 1:
        P[4][1] = P[0][2] + out[1];
        P[4][0] = P[0][1] + out[2];
        break;
      case 2:
        P[2][2] = P[2][3] + out[1];
        P[1][2] = P[1][3] + out[2];
        break;
      default:
        P[4][2] = P[3][1] + out[1];
        P[4][3] = P[3][2] + out[2];
        break;
    }
  }
  // Coinciding pairs make the bicubic patch of their means.
  brVector *inner[4] = {&P[1][1], &P[1][2], &P[2][1], &P[2][2]};
  double dt = brGeomEps::Dist();
  bool same = true;
  for (int i = 0; i < 4; i++)
    if (!(P[4][i] - *inner[i]).IsZero(dt)) same = false;
  brVector pts[20];
  if (same)
    for (int i = 0; i < 4; i++) *inner[i] = (*inner[i] + P[4][i]) / 2.0;
  for (int r = 0; r < 5; r++)
    for (int k = 0; k < 4; k++) pts[4 * r + k] = P[r][k];
  *result = brSurface(new brSfGreg3(pts, same ? 1 : 0));
}

void brGreg3FromBound(brSurface *result, brBound const &b) {
  brCurve x[4];
  static int const side[4] = {3, 0, 1, 2};
  for (int i = 0; i < 4; i++) {
    brCurve const &xc = b.Cross(side[i]);
    if (!Missing(xc)) x[i] = xc.Reversed();
  }
  brGreg3FromSides(result, b.Curve(3), b.Curve(0), b.Curve(1), b.Curve(2), x[0], x[1], x[2], x[3]);
}

void brGreg3FromTriangle(brSurface *result, brCurve const &c0, brCurve const &c1, brCurve const &c2,
                         brCurve const *x0, brCurve const *x1, brCurve const *x2) {
  brCurve none, x[3];
  brCurve const *given[3] = {x0, x1, x2};
  // A copy drops the automatic mark, so an automatic cross curve is left out here, before
  // copying, to be derived from the neighbours as in the four-sided patch.
  for (int i = 0; i < 3; i++)
    if (given[i] && !Missing(*given[i])) x[i] = *given[i];
  brGreg3FromSides(result, c0, c1, c2, none, x[0], x[1], x[2], none);
}
