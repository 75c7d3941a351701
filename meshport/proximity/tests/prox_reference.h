// Independent reference distances for the proximity tests: slow, simple and robust.
#ifndef PROX_REFERENCE_H
#define PROX_REFERENCE_H

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "brPolygon.h"
#include "brVector.h"

namespace ref {

inline brVector ClosestOnSeg(brVector const &a, brVector const &b, brVector const &q) {
  brVector d = b - a;
  double e = d * d;
  if (e == 0.0) return a;
  double t = std::clamp(((q - a) * d) / e, 0.0, 1.0);
  return a + t * d;
}

// Closest point of a triangle by its Voronoi regions (vertex, edge, face).
inline brVector ClosestOnTri(brVector const T[3], brVector const &q) {
  brVector n = (T[1] - T[0]) % (T[2] - T[0]);
  double nn = n * n;
  brVector best = ClosestOnSeg(T[0], T[1], q);
  for (int k = 1; k < 3; k++) {
    brVector c = ClosestOnSeg(T[k], T[(k + 1) % 3], q);
    if ((c - q).Length2() < (best - q).Length2()) best = c;
  }
  if (nn > 1e-30) {
    brVector f = q - (((q - T[0]) * n) / nn) * n;
    bool in = true;
    for (int k = 0; k < 3; k++)
      if (((T[(k + 1) % 3] - T[k]) % (f - T[k])) * n < 0.0) in = false;
    if (in) return f;
  }
  return best;
}

// Segment against segment: the distance to segment b is convex along segment a, so a
// golden-section search on it is exact to the last few bits.
inline double SegSeg2(brVector const &a0, brVector const &a1, brVector const &b0,
                      brVector const &b1) {
  auto f = [&](double s) {
    brVector p = a0 + s * (a1 - a0);
    return (ClosestOnSeg(b0, b1, p) - p).Length2();
  };
  double lo = 0.0, hi = 1.0;
  double const g = 0.6180339887498949;
  double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo), f1 = f(x1), f2 = f(x2);
  for (int i = 0; i < 200; i++) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = f(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = f(x2);
    }
  }
  return std::min({f(lo), f(hi), f(0.0), f(1.0), f1, f2});
}

// Whether segment s0-s1 passes through triangle T (Moller-Trumbore, boundary included).
inline bool SegHitsTri(brVector const &s0, brVector const &s1, brVector const T[3]) {
  brVector d = s1 - s0, e1 = T[1] - T[0], e2 = T[2] - T[0];
  brVector h = d % e2;
  double a = e1 * h;
  if (std::fabs(a) < 1e-14) return false;
  double f = 1.0 / a;
  brVector s = s0 - T[0];
  double u = f * (s * h);
  if (u < 0.0 || u > 1.0) return false;
  brVector q = s % e1;
  double v = f * (d * q);
  if (v < 0.0 || u + v > 1.0) return false;
  double t = f * (e2 * q);
  return t >= 0.0 && t <= 1.0;
}

inline double TriTri2(brVector const A[3], brVector const B[3]) {
  double best = HUGE_VAL;
  for (int k = 0; k < 3; k++) {
    if (SegHitsTri(A[k], A[(k + 1) % 3], B) || SegHitsTri(B[k], B[(k + 1) % 3], A)) return 0.0;
    best = std::min(best, (ClosestOnTri(B, A[k]) - A[k]).Length2());
    best = std::min(best, (ClosestOnTri(A, B[k]) - B[k]).Length2());
    for (int j = 0; j < 3; j++)
      best = std::min(best, SegSeg2(A[k], A[(k + 1) % 3], B[j], B[(j + 1) % 3]));
  }
  return best;
}

inline double PointToTri2(brVector const T[3], brVector const &q) {
  return (ClosestOnTri(T, q) - q).Length2();
}

// Minimum over all triangle pairs of two triangle sets (groups of four index entries).
inline double SetSet(brPolygon const &a, brPolygon const &b) {
  double best = HUGE_VAL;
  for (int i = 0; i + 3 < a.IdxSize(); i += 4) {
    brVector A[3] = {a.GetPnt(a.GetIdx(i)), a.GetPnt(a.GetIdx(i + 1)), a.GetPnt(a.GetIdx(i + 2))};
    for (int j = 0; j + 3 < b.IdxSize(); j += 4) {
      brVector B[3] = {b.GetPnt(b.GetIdx(j)), b.GetPnt(b.GetIdx(j + 1)), b.GetPnt(b.GetIdx(j + 2))};
      best = std::min(best, TriTri2(A, B));
    }
  }
  return std::sqrt(best);
}

inline brVector RandVec(std::mt19937 &rng, double lo, double hi) {
  std::uniform_real_distribution<double> u(lo, hi);
  double x = u(rng), y = u(rng), z = u(rng);
  return brVector(x, y, z);
}

}  // namespace ref

#endif
