/*
 * Keeps an axis-aligned box as two corners, lo and hi, with a tolerance, and answers whether
 * points, lines, planes and other boxes touch it. The type decides how many axes take part: x, y
 * and z for 0, x alone for 2, otherwise x and y. The queries widen the box by tol as they run and
 * leave the corners unchanged, while Offset, AddPnt, AddBox and Transform change the corners and
 * return the box for chaining.
 */
#include "brBox.h"

#include <cmath>

#include "brGeomEps.h"
#include "brMatrix.h"

namespace E = brGeomEps;

namespace {

double Get(brVector const &v, int a) { return a == 0 ? v.X() : (a == 1 ? v.Y() : v.Z()); }

double &Ref(brVector &v, int a) { return a == 0 ? v.X_() : (a == 1 ? v.Y_() : v.Z_()); }

// Both points strictly on the same outer side of [lo, hi] on axis a.
bool Outside(brVector const &A, brVector const &B, brVector const &lo, brVector const &hi,
             int a) {
  double ga = Get(A, a), gb = Get(B, a);
  return (ga < Get(lo, a) && gb < Get(lo, a)) || (ga > Get(hi, a) && gb > Get(hi, a));
}

}  // namespace

brBox::brBox() : type(0), tol(E::Dist()) {}

brBox::brBox(brVector const &p, brVector const &q, brSpType t, double bt) : type(t) {
  // The same object passed twice means a box of one point, copied whole with no sorting and no
  // zeroing of unused axes.
  if (&p == &q) {
    lo = hi = p;
  } else {
    for (int a = 0; a < 3; a++) {
      bool active = a == 0 || (a == 1 && t != 2) || (a == 2 && t == 0);
      double u = Get(p, a), v = Get(q, a);
      Ref(lo, a) = active ? std::fmin(u, v) : 0.0;
      Ref(hi, a) = active ? std::fmax(u, v) : 0.0;
    }
  }
  tol = bt > 0.0 ? bt : (t == 0 ? E::Dist() : E::Prm());
}

brBool brBox::IsInPnt(brVector const &p) const {
  for (int a = 0, n = Axes(); a < n; a++) {
    double v = Get(p, a);
    if (v + tol < Get(lo, a) || Get(hi, a) + tol < v) return 0;
  }
  return 1;
}

// With flag set, p to q is a segment; with flag 0 it is the endless line through both points.
brBool brBox::IsCrossSeg(brVector const &p, brVector const &q, int flag) const {
  if (IsInPnt(p) || IsInPnt(q)) return 1;
  brVector wl = lo - brVector(tol, tol, tol), wh = hi + brVector(tol, tol, tol);
  if (flag) {
    for (int a = 0; a < 3; a++)
      if (Outside(p, q, wl, wh, a)) return 0;
  }
  brVector d = q - p;
  double e = E::Prm();
  if (e < 0.0) e = E::Dist();
  auto at = [&](double s) {
    if (flag) {
      if (s <= 0.0) return p;
      if (s >= 1.0) return q;
    }
    return p + s * d;
  };
  // For each axis whose direction takes part, the points where the line meets its two
  // boundary planes must not both lie outside on one of the other axes.
  static const int others[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  static const int order[3] = {2, 0, 1};
  for (int a : order) {
    if (a == 2 && type != 0) continue;
    double da = Get(d, a);
    if (!(da < -e || da > e)) continue;
    // For the box from 0 to 1 on each axis, p = (-1, 1, 0.5) and q = (1, 3, 0.5), the x planes are
    // met at y = 2 and y = 3. Both are above 1, so there is no crossing.
    brVector A = at((Get(wl, a) - Get(p, a)) / da);
    brVector B = at((Get(wh, a) - Get(p, a)) / da);
    if (Outside(A, B, wl, wh, others[a][0]) || Outside(A, B, wl, wh, others[a][1])) return 0;
  }
  return 1;
}

brBool brBox::IsCrossPln(brVector const &o, brVector const &n) const {
  brVector l = lo - brVector(tol, tol, tol), h = hi + brVector(tol, tol, tol);
  // Only the signs of these products matter, so n need not have unit length. One corner on the
  // plane, or on the other side from l, is enough.
  double g = (l - o) * n;
  if (g == 0.0) return 1;
  brVector const c[7] = {h,
                         brVector(h.X(), l.Y(), l.Z()),
                         brVector(h.X(), h.Y(), l.Z()),
                         brVector(l.X(), h.Y(), l.Z()),
                         brVector(l.X(), l.Y(), h.Z()),
                         brVector(h.X(), l.Y(), h.Z()),
                         brVector(l.X(), h.Y(), h.Z())};
  for (brVector const &k : c) {
    double s = (k - o) * n;
    if (g > 0.0 ? !(s > 0.0) : !(s < 0.0)) return 1;
  }
  return 0;
}

brBool brBox::IsCrossBox(brBox const &b) const {
  // The larger tolerance bridges the gap, not the sum of both.
  double t = std::fmax(tol, b.tol);
  for (int a = 0, n = Axes(); a < n; a++) {
    if (!(Get(b.hi, a) + t >= Get(lo, a) && Get(hi, a) + t >= Get(b.lo, a))) return 0;
  }
  return 1;
}

brBox &brBox::Offset(double d) {
  for (int a = 0, n = Axes(); a < n; a++) {
    double &l = Ref(lo, a), &h = Ref(hi, a);
    l -= d;
    h += d;
    // A negative d can push the faces past each other; the axis then collapses to its middle. From
    // 0 to 2 with d = -3 gives 3 and -1, so both become 1.
    if (l > h) l = h = (l + h) / 2.0;
  }
  return *this;
}

brBox &brBox::AddPnt(brVector const &p) {
  for (int a = 0, n = Axes(); a < n; a++) {
    double v = Get(p, a);
    if (!(v >= Get(lo, a))) Ref(lo, a) = v;
    if (v > Get(hi, a)) Ref(hi, a) = v;
  }
  return *this;
}

brBox &brBox::AddBox(brBox const &b) {
  for (int a = 0, n = Axes(); a < n; a++) {
    if (Get(b.lo, a) < Get(lo, a)) Ref(lo, a) = Get(b.lo, a);
    if (Get(b.hi, a) > Get(hi, a)) Ref(hi, a) = Get(b.hi, a);
  }
  if (b.tol > tol) tol = b.tol;
  return *this;
}

brBox &brBox::Transform(brMatrix const &m) {
  if (m.IsUnit(E::Prm())) return *this;
  // The loop overwrites lo and hi, so the corners are taken from copies. The result encloses the
  // moved box and can be larger than it: turning a square by 45 degrees and back leaves a box of
  // twice the side.
  brVector const l = lo, h = hi;
  for (int k = 0; k < 8; k++) {
    brVector c((k & 1) ? h.X() : l.X(), (k & 2) ? h.Y() : l.Y(), (k & 4) ? h.Z() : l.Z());
    c.TransPnt(m);
    if (k == 0)
      lo = hi = c;
    else
      AddPnt(c);
  }
  return *this;
}
