// Straight-line foot and crossing for the polyline and polygon queries.
#include "brSegLine.h"

#include <cmath>

#include "brBox.h"
#include "brGeomEps.h"

namespace E = brGeomEps;

double brLineFoot(brVector const &a, brVector const &b, brVector const &q, brVector *foot,
                  double *t) {
  double tol = E::Dist();
  brVector d = b - a;
  double l2 = d.Length2();
  double u = l2 > tol * tol ? (d * (q - a)) / l2 : 0.5;
  brVector f = a + u * d;
  if (foot) *foot = f;
  if (t) *t = u;
  return (f - q).Length();
}

int brLineCross(brVector const &a0, brVector const &a1, brVector const &b0, brVector const &b1,
                brVector *pa, brVector *pb, double *ta, double *tb) {
  double tol = E::Dist();
  brVector dA = a1 - a0, dB = b1 - b0;
  brVector x, y;
  double s = 0.5, u = 0.5;
  int r;
  // Parallel or degenerate: the midpoint of one line against the other.
  auto touching = [&](brVector const &p0, brVector const &p1, brVector const &q0,
                      brVector const &q1, brVector &onP, brVector &onQ, double &tp) {
    onQ = (q0 + q1) / 2.0;
    return brLineFoot(p0, p1, onQ, &onP, &tp) <= tol ? brLINE_ONE : brLINE_APART;
  };
  if (dA.IsZero(tol)) {
    x = (a0 + a1) / 2.0;
    if (dB.IsZero(tol)) {
      y = (b0 + b1) / 2.0;
      r = (y - x).Length2() <= tol * tol ? brLINE_ONE : brLINE_APART;
    } else {
      r = touching(b0, b1, a0, a1, y, x, u);
    }
  } else if (dB.IsZero(tol)) {
    r = touching(a0, a1, b0, b1, x, y, s);
  } else {
    brVector uA = dA, uB = dB;
    uA.Unit();
    uB.Unit();
    double pt = E::Prm();
    brVector w = a0 - b0;
    double a = dA * dA, b = dA * dB, c = dB * dB, d = w * dA, e = w * dB;
    double det = a * c - b * b;
    if (uA.IsSame(uB, pt) || uA.IsSame(-uB, pt) || std::fabs(det) <= tol * tol * tol * tol) {
      r = touching(a0, a1, b0, b1, x, y, s);
    } else {
      s = (b * e - c * d) / det;
      u = (a * e - b * d) / det;
      x = a0 + s * dA;
      y = b0 + u * dB;
      r = x.IsSame(y, tol) ? brLINE_MEET : brLINE_PASS;
    }
  }
  if (pa) *pa = x;
  if (pb) *pb = y;
  if (ta) *ta = s;
  if (tb) *tb = u;
  return r;
}

namespace {

// A point lies on a side when it is within tol of either end or its foot on the side's
// line is within tol and inside the side.
bool OnSide(brVector const &s, brVector const &e, brVector const &v, double tol) {
  if ((s - v).IsZero(tol) || (e - v).IsZero(tol)) return true;
  double u;
  if (brLineFoot(s, e, v, nullptr, &u) > tol) return false;
  return u >= 0.0 && u <= 1.0;
}

}  // namespace

int brPntInLoop(brVector const *corner, int n, brVector const &p, brVector const &nrm,
                int inPlane) {
  if (!corner || n < 1) return 0;
  double tol = E::Dist();
  auto at = [&](int k) -> brVector const & { return corner[k % n]; };
  // A loop drawn in the xy plane and seen along z is taken as it stands.
  bool planar = inPlane && p.Z() == 0.0 && nrm.X() == 0.0 && nrm.Y() == 0.0 &&
                (nrm.Z() == 1.0 || nrm.Z() == -1.0);
  if (!planar)
    for (int i = 0; i < n; i++)
      if (OnSide(at(i), at(i + 1), p, tol)) return 1;
  if (nrm.IsZero(tol)) return 0;
  brVector un = nrm;
  un.Unit();
  auto flat = [&](brVector const &v) { return inPlane ? v : v - (un * v) * un; };
  brVector q = flat(p);
  int start = 0;
  for (int i = 0; i < n; i++)
    if ((flat(at(i + 1)) - flat(at(i))).Length2() > (100.0 * tol) * (100.0 * tol)) {
      start = i;
      break;
    }
  constexpr double kAim = 8.0 / 13.0;  // off the middle, so that rays miss symmetric corners
  for (int aim = 0; aim < n; aim++) {
    int i = (start + aim) % n;
    brVector s = flat(at(i)), e = flat(at(i + 1));
    brVector m = s + kAim * (e - s);
    brVector d = m - q;
    if (d.Length2() <= tol * tol) continue;
    d.Unit();
    double sx = m.X() < q.X() ? -1.0 : 1.0, sy = m.Y() < q.Y() ? -1.0 : 1.0;
    double la = -d.Y(), lb = d.X(), le = -(la * q.X() + lb * q.Y());
    int count = 0;
    bool again = false;
    for (int j = 0; j < n && !again; j++) {
      brVector a = flat(at(j)), b = flat(at(j + 1));
      double lox = std::fmin(a.X(), b.X()), hix = std::fmax(a.X(), b.X());
      double loy = std::fmin(a.Y(), b.Y()), hiy = std::fmax(a.Y(), b.Y());
      // Sides wholly behind the ray's start cannot be crossed.
      if ((sx > 0.0 && q.X() - tol > hix) || (sx <= 0.0 && q.X() + tol < lox)) continue;
      if ((sy > 0.0 && q.Y() - tol > hiy) || (sy <= 0.0 && q.Y() + tol < loy)) continue;
      if (planar) {
        if (q.X() >= lox - tol && q.X() <= hix + tol && q.Y() >= loy - tol && q.Y() <= hiy + tol &&
            OnSide(a, b, p, tol))
          return 1;
        double ha = la * a.X() + lb * a.Y() + le, hb = la * b.X() + lb * b.Y() + le;
        if ((ha > tol && hb > tol) || (ha < -tol && hb < -tol)) continue;
      } else {
        brBox box(a, a, 0, tol);
        box.AddPnt(b);
        if (!box.IsCrossSeg(q, m, 0)) continue;  // the ray's line misses the side
      }
      // A corner on the ray makes its crossings ambiguous: aim elsewhere.
      brVector f;
      double w;
      brLineFoot(q, m, a, &f, &w);
      if ((f - a).IsZero(tol) && w >= 0.0) {
        again = true;
        break;
      }
      double ts, tr;
      int st = brLineCross(a, b, q, m, nullptr, nullptr, &ts, &tr);
      if (st == brLINE_ONE) {
        again = true;
        break;
      }
      int kept = 0;
      if (st == brLINE_MEET) {
        if (!(ts >= 0.0 && ts <= 1.0 && tr >= 0.0)) continue;
        kept = 1;
      } else if (st != brLINE_PASS) {
        continue;
      }
      // A side running along the ray (or of no length) cannot be counted reliably.
      brVector sd = b - a;
      if (sd.IsZero(tol)) {
        again = true;
        break;
      }
      sd.Unit();
      if (sd.IsSame(d, 1e-6) || sd.IsSame(-d, 1e-6)) {
        again = true;
        break;
      }
      count += kept;
    }
    if (!again) return (count & 1) ? 2 : 0;
  }
  return 0;
}
