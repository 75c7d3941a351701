/*
 * Implements double-precision 3D vector arithmetic: tolerance tests, angles, line and basis
 * decomposition, polygon normals and in-place transformations. The closeness predicates form a
 * difference vector and hand it to IsZero, while the triangle, quad and polygon normals go through
 * one Newell summation that reports degeneracy as area 0. The modifying methods overwrite the
 * vector and return it, so calls can be chained. The pivot forms of Rotate and Mirror shift to the
 * origin, call the plain form and shift back. Here `*` between vectors is the dot product and `%`
 * the cross product.
 */
#include "brVector.h"

#include <cmath>
#include <new>

#include "brGeomEps.h"
#include "brMatrix.h"
#include "brMemory.h"

namespace E = brGeomEps;

namespace {

// Components no larger than tol / sqrt(3) guarantee a length of at most tol, which lets IsZero
// accept without squaring.
const double kInvSqrt3 = 0.5773502691896257;
const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
const double kHalfPi = 1.5707963267948966;
// Beyond this cosine, acos loses too many digits and Angle switches to chord lengths.
const double kNearOne = 0.999999999999;

// Newell's sums over the closed loop at(0) .. at(n - 1); returns the unit normal and
// writes the area (0 for a degenerate loop).
template <class At>
brVector NewellNorm(At at, int n, double *area, double tol) {
  // Cleared first so that each early return leaves area 0, the value callers test for degeneracy.
  if (area) *area = 0.0;
  if (n < 1) return brVector();
  double nx = 0.0, ny = 0.0, nz = 0.0, perim = 0.0;
  for (int i = 0; i < n; i++) {
    brVector const &a = at(i);
    brVector const &b = at(i + 1 < n ? i + 1 : 0);
    // Halved, these sums give the area vector. The counter-clockwise unit square in xy collects nz
    // = 2 from its top side alone, so N = (0, 0, 1).
    nx += (a.Z() + b.Z()) * (a.Y() - b.Y());
    ny += (a.Z() - b.Z()) * (a.X() + b.X());
    nz += (a.X() - b.X()) * (a.Y() + b.Y());
    perim += (b - a).Length();
  }
  brVector N(0.5 * nx, 0.5 * ny, 0.5 * nz);
  double s = 0.5 * perim;
  tol = E::Tol(tol);
  double len = N.Length();
  // Area over half perimeter is a length, so it can be compared with a distance tolerance: a long
  // strip of width w gives about w. Testing s first avoids dividing by a vanishing perimeter.
  if (s <= tol || len / s <= tol) return brVector();
  if (area) *area = len;
  return N / len;
}

}  // namespace

brEps const &brGeomEps::Defaults() {
  static brEps const defaults;
  return defaults;
}

void *brVector::operator new[](std::size_t size) {
  void *p = brVecAlloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void brVector::operator delete[](void *block) noexcept {
  if (block) brVecFree(block);
}

double brVector::Length() const { return std::sqrt(Length2()); }

double brVector::Dist(brVector const &v) const { return std::sqrt(Dist2(v)); }

// A vector within tolerance becomes exactly zero instead of being divided by a tiny length, so
// callers must expect a zero result.
brVector &brVector::Unit(double tol) {
  tol = E::Tol(tol);
  double l2 = Length2();
  if (l2 <= E::Bound2(tol)) {
    x = y = z = 0.0;
  } else {
    double l = std::sqrt(l2);
    x /= l;
    y /= l;
    z /= l;
  }
  return *this;
}

brVector &brVector::Scale(brVector const &c, double s) {
  *this = c + (*this - c) * s;
  return *this;
}

// Tests run from cheap to costly: a component beyond tol rejects, the cube inscribed in the
// tolerance sphere accepts, and only the shell between needs the squared length. With tol 1, (0.5,
// 0.5, 0.5) is accepted by the cube, while (0.9, 0.9, 0) reaches the last line.
brBool brVector::IsZero(double tol) const {
  tol = E::Tol(tol);
  if (x < -tol || x > tol || y < -tol || y > tol || z < -tol || z > tol) return 0;
  if (x == 0.0 && y == 0.0 && z == 0.0) return 1;
  double g = tol == E::Dist() ? E::DistAxis() : tol * kInvSqrt3;
  if (x >= -g && x <= g && y >= -g && y <= g && z >= -g && z <= g) return 1;
  return Length2() <= E::Bound2(tol) ? 1 : 0;
}

brBool brVector::IsSame(brVector const &v, double tol) const {
  if (&v == this) return 1;
  return (v - *this).IsZero(tol);
}

brBool brVector::IsPerp(brVector const &v, double tol) const {
  return std::fabs(*this * v) <= tol ? 1 : 0;
}

// Lengths count as well as directions: (1, 0, 0) and (2, 0, 0) fail at a small tol, so pass unit
// vectors.
brBool brVector::IsPara(brVector const &v, double tol) const {
  return IsSame(v, tol) || IsSame(-v, tol) ? 1 : 0;
}

brBool brVector::IsOnLine(brVector const &p1, brVector const &p2, double tol) const {
  tol = E::Tol(tol);
  if ((*this - p1).IsZero(tol) || (*this - p2).IsZero(tol)) return 1;
  brVector d = p2 - p1;
  if (d.IsZero(tol)) return 0;
  // Squared distance from the line. With p1 at the origin, p2 = (2, 0, 0) and the point (5, 1, 0),
  // this is 4 / 4 = 1.
  double dist2 = (d % (*this - p1)).Length2() / d.Length2();
  return dist2 <= E::Bound2(tol) ? 1 : 0;
}

brBool brVector::IsOnSegment(brVector const &p1, brVector const &p2, double tol) const {
  tol = E::Tol(tol);
  if ((*this - p1).IsZero(tol) || (*this - p2).IsZero(tol)) return 1;
  brVector d = p2 - p1;
  if (d.IsZero(tol)) return 0;
  double u = (d * (*this - p1)) / d.Length2();
  // Points near an end were accepted above, so a foot outside the segment can be refused without a
  // margin.
  if (u < 0.0 || u > 1.0) return 0;
  return (p1 + u * d - *this).IsZero(tol);
}

brBool brVector::IsOnPlane(brVector const &org, brVector const &nrm, double tol) const {
  return std::fabs((*this - org) * nrm) <= tol ? 1 : 0;
}

brBool brVector::IsDegenerate(brVector const &p1, brVector const &p2, double tol) const {
  double area = 0.0;
  TriNorm(p1, p2, &area, tol);
  return area == 0.0 ? 1 : 0;
}

brBool brVector::IsPlanar(brVector const &p1, brVector const &p2, brVector const &p3,
                          double tol) const {
  double area = 0.0;
  brVector n = QuadNorm(p1, p2, p3, &area, tol);
  // A quad without a usable normal counts as planar.
  if (area == 0.0) return 1;
  tol = E::Tol(tol);
  brVector c = (*this + p1 + p2 + p3) * 0.25;
  return IsOnPlane(c, n, tol) && p1.IsOnPlane(c, n, tol) && p2.IsOnPlane(c, n, tol) &&
                 p3.IsOnPlane(c, n, tol)
             ? 1
             : 0;
}

// Both vectors must be unit length. Near 0 and pi the angle comes from the chord 2 sin(a / 2): at
// a = 1e-8 the cosine rounds to 1 and acos would return 0.
double brVector::Angle(brVector const &v) const {
  double d = *this * v;
  if (d < -kNearOne) return kPi - 2.0 * std::asin((*this + v).Length() / 2.0);
  if (d > kNearOne) return 2.0 * std::asin((*this - v).Length() / 2.0);
  return std::acos(d);
}

// Measures counter-clockwise about a unit axis, in [0, 2 pi), after removing the axial parts. If
// either vector has no part across the axis, the result is pi / 2.
double brVector::Angle(brVector const &v, brVector const &axis, double tol) const {
  auto planar = [&](brVector const &w) {
    brVector a = w - (w * axis) * axis;
    double l2 = a.Length2();
    if (E::Cur().IsZero2(l2, tol)) return brVector();
    return a / std::sqrt(l2);
  };
  brVector a = planar(*this);
  if (a.IsZero(-1.0)) return kHalfPi;
  brVector b = planar(v);
  if (b.IsZero(-1.0)) return kHalfPi;
  double alpha = a.Angle(b);
  if ((a % b) * axis < 0.0) alpha = kTwoPi - alpha;
  // Subtracting a tiny alpha can round to 2 pi itself, which would leave the half-open range.
  if (alpha >= kTwoPi) alpha = 0.0;
  return alpha;
}

brBool brVector::CrossLine(brVector const &d1, brVector const &d2, double &t1, double &t2,
                           double tol, double angTol) const {
  double C = d1 * d1, F = d2 * d2, L = d1 * d2, c = d1 * *this, G = d2 * *this;
  double B = E::Bound2(tol);
  if (C > B && F > B) {
    // M equals F * C * sin^2 of the angle between the directions, so the next test compares that
    // sine with angTol. For d1 = (1, 0, 0), d2 = (0, 2, 0) and the vector (3, 4, 0), M = 4, t1 = 3
    // and t2 = 2.
    double M = F * C - L * L;
    if (M > F * C * angTol * angTol) {
      t1 = (F * c - L * G) / M;
      t2 = (C * G - L * c) / M;
      return 1;
    }
    // Parallel directions: project on the longer one, and report the coefficient
    // with the direction it belongs to.
    if (C >= F) {
      t1 = c / C;
      t2 = 0.0;
    } else {
      t1 = 0.0;
      t2 = G / F;
    }
    return IsSame(t1 * d1 + t2 * d2, tol);
  }
  if (C > B) {
    t1 = c / C;
    t2 = 0.0;
    return IsSame(t1 * d1, tol);
  }
  if (F > B) {
    t1 = 0.0;
    t2 = G / F;
    return IsSame(t2 * d2, tol);
  }
  t1 = t2 = 0.0;
  return 0;
}

brBool brVector::Decomp(brVector const &a1, brVector const &a2, brVector const &a3, double &t1,
                        double &t2, double &t3, double tol, double tol2) const {
  tol = E::Tol(tol);
  tol2 = E::Tol(tol2);
  // Cramer's rule: each D is the same triple product up to rounding. A coefficient whose D is too
  // small becomes 0, and the final comparison decides whether the rest still reproduces the
  // vector.
  brVector c1 = a2 % a3, c2 = a3 % a1, c3 = a1 % a2;
  double D[3] = {c1 * a1, c2 * a2, c3 * a3};
  brVector const *cs[3] = {&c1, &c2, &c3};
  double *ts[3] = {&t1, &t2, &t3};
  for (int i = 0; i < 3; i++) {
    double ad = std::fabs(D[i]);
    *ts[i] = (ad > tol && ad > tol2) ? (*cs[i] * *this) / D[i] : 0.0;
  }
  return IsSame(t1 * a1 + t2 * a2 + t3 * a3, tol);
}

brVector brVector::TriNorm(brVector const &p1, brVector const &p2, double *area,
                           double tol) const {
  brVector const *q[3] = {this, &p1, &p2};
  return NewellNorm([&](int i) -> brVector const & { return *q[i]; }, 3, area, tol);
}

brVector brVector::QuadNorm(brVector const &p1, brVector const &p2, brVector const &p3,
                            double *area, double tol) const {
  brVector const *q[4] = {this, &p1, &p2, &p3};
  return NewellNorm([&](int i) -> brVector const & { return *q[i]; }, 4, area, tol);
}

// The sum is finished before the assignment, so this vector may itself be one of pts. A null pts
// yields the zero vector.
brVector &brVector::PlgnNorm(brVector const *pts, int n, double *area, double tol) {
  if (!pts) n = 0;
  return *this = NewellNorm([&](int i) -> brVector const & { return pts[i]; }, n, area, tol);
}

// Half-angle rotation about a unit axis; the last term restores the axial part. Turning (1, 0, 0)
// by 90 degrees about z gives w = (0.707, 0.707, 0), then (0, 1, 0).
brVector &brVector::Rotate(brVector const &axis, double angle) {
  double s = std::sin(angle / 2.0), c = std::cos(angle / 2.0);
  brVector v = *this;
  brVector w = c * v + s * (axis % v);
  *this = c * w + s * (axis % w) + (s * s * (axis * v)) * axis;
  return *this;
}

brVector &brVector::Rotate(brVector const &pnt, brVector const &axis, double angle) {
  brVector d = *this - pnt;
  d.Rotate(axis, angle);
  *this = d + pnt;
  return *this;
}

brVector &brVector::Mirror(brVector const &n) {
  *this = *this - (2.0 * (*this * n)) * n;
  return *this;
}

brVector &brVector::Mirror(brVector const &pnt, brVector const &n) {
  brVector d = *this - pnt;
  d.Mirror(n);
  *this = d + pnt;
  return *this;
}

brVector &brVector::TransVec(brMatrix const &m) {
  // Vectors are rows multiplied from the left. The sums go to temporaries because each needs the
  // old x, y and z.
  double vx = x * m.M(0, 0) + y * m.M(1, 0) + z * m.M(2, 0);
  double vy = x * m.M(0, 1) + y * m.M(1, 1) + z * m.M(2, 1);
  double vz = x * m.M(0, 2) + y * m.M(1, 2) + z * m.M(2, 2);
  x = vx;
  y = vy;
  z = vz;
  return *this;
}

// Unlike TransVec, adds matrix row 3 as the translation.
brVector &brVector::TransPnt(brMatrix const &m) {
  double vx = x * m.M(0, 0) + y * m.M(1, 0) + z * m.M(2, 0) + m.M(3, 0);
  double vy = x * m.M(0, 1) + y * m.M(1, 1) + z * m.M(2, 1) + m.M(3, 1);
  double vz = x * m.M(0, 2) + y * m.M(1, 2) + z * m.M(2, 2) + m.M(3, 2);
  x = vx;
  y = vy;
  z = vz;
  return *this;
}

brVector &brVector::Trans(brMatrix const &m, int asPoint) {
  return asPoint ? TransPnt(m) : TransVec(m);
}

brVector brTransVec(brVector const &v, brMatrix const &m) {
  brVector r = v;
  return r.TransVec(m);
}

brVector brTransPnt(brVector const &v, brMatrix const &m) {
  brVector r = v;
  return r.TransPnt(m);
}
