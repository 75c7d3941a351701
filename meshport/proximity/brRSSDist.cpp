// Exact distances between the rectangles and triangles of the RSS tree.
#include <algorithm>
#include <cmath>
#include <limits>

#include "brGeomEps.h"
#include "brRSSTree.h"

namespace E = brGeomEps;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

inline double Min(double a, double b) { return b < a ? b : a; }
inline double Max(double a, double b) { return a < b ? b : a; }

inline void Put(brVector *o, brVector const &v) {
  if (o) *o = v;
}

// Every tolerance test below is geometric: a distance or a height against the distance
// tolerance, an angle's sine against it as a plain number. Comparing unnormalised cross
// products with the tolerance would call every small triangle flat and every pair of short
// edges parallel, and measure fine meshes wrongly.

// Unit normal of the plane through p0, p1, p2; false (u zero) when the three points lie
// within tol of one line (no corner is farther than tol from the longest edge's line).
inline bool UnitNormal(brVector const &p0, brVector const &p1, brVector const &p2, brVector &u) {
  brVector n = (p1 - p0) % (p2 - p0);
  double nn = n * n;
  double l = Max((p1 - p0).Length2(), Max((p2 - p0).Length2(), (p2 - p1).Length2()));
  double tol = E::Dist();
  if (nn <= tol * tol * l || nn == 0.0) {
    u = brVector();
    return false;
  }
  u = n / std::sqrt(nn);
  return true;
}

// A triangle's plane, found once for the several tests of one triangle pair.
struct Plane {
  brVector u;
  bool ok;
  explicit Plane(brVector const T[3]) : ok(UnitNormal(T[0], T[1], T[2], u)) {}
  brVector Proj(brVector const &o, brVector const &q) const { return ok ? q - ((q - o) * u) * u : q; }
};

// Crossing of the line s0-s1 with the plane through p0 with unit normal u (zero: none).
brVector LinePlane(brVector const &u, brVector const &p0, brVector const &s0, brVector const &s1) {
  double a = u * (s0 - p0), b = u * (s1 - p0);
  if (std::fabs(a - b) > E::Dist()) return s1 + (-b / (a - b)) * (s0 - s1);
  return s0 - a * u;
}

inline bool InTri(brVector const T[3], brVector const &q) {
  return brRSSInAngle(T[0], T[1], T[2], q) && brRSSInAngle(T[1], T[2], T[0], q);
}

}  // namespace

brVector brRSSPlaneProj(brVector const &a, brVector const &b, brVector const &c,
                        brVector const &q) {
  brVector u;
  if (!UnitNormal(a, b, c, u)) return q;
  return q - ((q - a) * u) * u;
}

brBool brRSSInAngle(brVector const &a, brVector const &b, brVector const &c, brVector const &q) {
  double t2 = E::Dist() * E::Dist();
  brVector ba = a - b, bq = q - b, bc = c - b;
  // q within tol of the line through b and a (or of the one through b and c) on its far
  // side from the ray is outside the angle.
  brVector e = ba % bq;
  if (e * e <= t2 * (ba * ba) && ba * bq < 0.0) return 0;
  brVector l = bq % bc;
  if (l * l <= t2 * (bc * bc) && bq * bc < 0.0) return 0;
  return e * l >= 0.0;
}

namespace {

int SegPlane(brVector const &p0, Plane const &pl, brVector const S[2], brVector *x) {
  if (!pl.ok) return 0;
  brVector const &u = pl.u;
  double a = u * (S[0] - p0), b = u * (S[1] - p0);
  if (a * b > 0.0) return 0;
  double tol = E::Dist();
  if (std::fabs(a) <= tol && std::fabs(b) <= tol) return 1;
  Put(x, LinePlane(u, p0, S[0], S[1]));
  return 3;
}

brBool SegTriCross(brVector const T[3], Plane const &pl, brVector const S[2], brVector *x);
double PntTriDist2(brVector const T[3], Plane const &pl, brVector const &q, brVector *foot);
double ParSegTriDist2(double x, brVector const T[3], Plane const &pl, brVector const S[2],
                      brVector *pt, brVector *ps);

}  // namespace

int brRSSSegPlane(brVector const &p0, brVector const &p1, brVector const &p2,
                  brVector const S[2], brVector *x) {
  brVector T[3] = {p0, p1, p2};
  return SegPlane(p0, Plane(T), S, x);
}

brBool brRSSSegSegCross(brVector const P[2], brVector const Q[2], brVector *x) {
  double t2 = E::Dist() * E::Dist();
  brVector d1 = P[1] - P[0], d2 = Q[1] - Q[0];
  brVector e = d1 % d2;
  double L = d1 * d1;
  bool meet;
  // Not parallel, or parallel on different lines (Q0 off the line of P).
  bool general = e * e > t2 * L * (d2 * d2);
  if (!general) {
    brVector f = (Q[0] - P[0]) % d1;
    general = f * f > t2 * L;
  }
  if (general) {
    meet = brRSSInAngle(Q[0], P[0], Q[1], P[1]) && brRSSInAngle(P[0], Q[0], P[1], Q[1]);
  } else {
    double a = d1 * (Q[0] - P[0]), b = d1 * (Q[1] - P[0]);
    double lo = a < b ? a : b, hi = a < b ? b : a;
    meet = !(hi < 0.0 || L < lo);
  }
  if (meet && x) {
    brVector n = d1 % ((Q[0] - P[0]) % (Q[1] - P[0]));
    double nn = n * n;
    *x = nn > 0.0 ? LinePlane(n / std::sqrt(nn), P[0], Q[0], Q[1]) : Q[0];
  }
  return meet ? 1 : 0;
}

brBool brRSSSegTriCross(brVector const T[3], brVector const S[2], brVector *x) {
  return SegTriCross(T, Plane(T), S, x);
}

namespace {

brBool SegTriCross(brVector const T[3], Plane const &pl, brVector const S[2], brVector *x) {
  brVector c;
  switch (SegPlane(T[0], pl, S, &c)) {
    case 1:
      for (int k = 0; k < 3; k++) {
        brVector edge[2] = {T[k], T[k == 2 ? 0 : k + 1]};
        if (brRSSSegSegCross(edge, S, x)) return 1;
      }
      return 0;
    case 3:
      if (!InTri(T, c)) return 0;
      Put(x, c);
      return 1;
    default:
      return 0;
  }
}

double PntTriDist2(brVector const T[3], Plane const &pl, brVector const &q, brVector *foot) {
  // A triangle without a plane has no inside: its projection would be q itself.
  if (!pl.ok) return kInf;
  brVector f = pl.Proj(T[0], q);
  if (!InTri(T, f)) return kInf;
  Put(foot, f);
  return (f - q).Length2();
}

double ParSegTriDist2(double x, brVector const T[3], Plane const &pl, brVector const S[2],
                      brVector *pt, brVector *ps) {
  // Without a plane every projection is the point itself: nothing lies parallel above it.
  if (!pl.ok) return x;
  if (std::fabs(pl.u * (S[0] - S[1])) > E::Dist()) return x;
  brVector sp[2] = {pl.Proj(T[0], S[0]), pl.Proj(T[0], S[1])};
  double e = (S[0] - sp[0]).Length2();
  if (x < e) return x;
  for (int k = 0; k < 3; k++) {
    brVector edge[2] = {T[k], T[k == 2 ? 0 : k + 1]};
    brVector c;
    if (brRSSSegSegCross(edge, sp, &c)) {
      Put(pt, c);
      Put(ps, c + (S[0] - sp[0]));
      return e;
    }
  }
  if (InTri(T, sp[0])) {
    Put(pt, sp[0]);
    Put(ps, S[0]);
    return e;
  }
  return x;
}

}  // namespace

double brRSSPntSegDist2(brVector const P[2], brVector const &q, brVector *foot, brVector *pq) {
  brVector d = P[1] - P[0];
  double h = d * (q - P[0]), e = d * d;
  brVector f;
  // A zero-length segment is its start point (h / e would be 0 / 0).
  if (h <= 0.0 || e <= 0.0)
    f = P[0];
  else if (h > e)
    f = P[1];
  else
    f = P[0] + (h / e) * d;
  Put(foot, f);
  Put(pq, q);
  return (f - q).Length2();
}

double brRSSPntTriDist2(brVector const T[3], brVector const &q, brVector *foot) {
  return PntTriDist2(T, Plane(T), q, foot);
}

double brRSSParSegTriDist2(double x, brVector const T[3], brVector const S[2], brVector *pt,
                           brVector *ps) {
  return ParSegTriDist2(x, T, Plane(T), S, pt, ps);
}

double brRSSSegSegDist2(brVector const P[2], brVector const Q[2], brVector *pp, brVector *pq) {
  brVector d1 = P[1] - P[0], d2 = Q[1] - Q[0], r = Q[0] - P[0];
  double L = d1 * d1, M = d2 * d2, k = d1 * d2, D = L * M - k * k, e = d1 * r, f = d2 * r;
  double t2 = E::Dist() * E::Dist();
  if (D > t2 * L * M && D * 1e6 >= k * k) {
    // Not nearly parallel: the closest points of the two lines, when both lie inside.
    double sN = M * e - k * f, tN = k * e - L * f;
    if (0.0 <= sN && sN <= D && 0.0 <= tN && tN <= D) {
      brVector a = P[0] + (sN / D) * d1, b = Q[0] + (tN / D) * d2;
      Put(pp, a);
      Put(pq, b);
      return (a - b).Length2();
    }
  }
  // Otherwise the closest pair has an end point on one side: the least of four end point
  // distances (equal values go to the later one). Nearly parallel segments whose P0 falls
  // within Q keep P0 as the point on P when no end point does better.
  double best = kInf;
  brVector bp, bq, f1;
  for (int i = 0; i < 2; i++) {
    double w = brRSSPntSegDist2(P, Q[i], &f1, nullptr);
    if (w <= best) {
      best = w;
      bp = f1;
      bq = Q[i];
    }
  }
  double w0 = 0.0;
  for (int i = 0; i < 2; i++) {
    double w = brRSSPntSegDist2(Q, P[i], &f1, nullptr);
    if (i == 0) w0 = w;
    if (w <= best) {
      best = w;
      bp = P[i];
      bq = f1;
    }
  }
  if (!(D > t2 * L * M && D * 1e6 >= k * k) && M > 0.0 && w0 <= best) {
    double t = -f / M;
    if (0.0 <= t && t <= 1.0) {
      bp = P[0];
      bq = Q[0] + t * d2;
      best = (bp - bq).Length2();
    }
  }
  Put(pp, bp);
  Put(pq, bq);
  return best;
}

double brRSSSegTriDist2(brVector const T[3], brVector const S[2], brVector *pt, brVector *ps) {
  Plane pl(T);
  brVector x;
  if (SegTriCross(T, pl, S, &x)) {
    Put(pt, x);
    Put(ps, x);
    return 0.0;
  }
  double v = ParSegTriDist2(kInf, T, pl, S, pt, ps);
  if (v < kInf) return v;
  brVector a, b;
  for (int i = 0; i < 2; i++) {
    double w = PntTriDist2(T, pl, S[i], &a);
    if (w <= v) {
      Put(pt, a);
      Put(ps, S[i]);
      v = w;
    }
  }
  for (int k = 0; k < 3; k++) {
    brVector edge[2] = {T[k], T[k == 2 ? 0 : k + 1]};
    double w = brRSSSegSegDist2(edge, S, &a, &b);
    if (w <= v) {
      Put(pt, a);
      Put(ps, b);
      v = w;
    }
  }
  return v;
}

double brRSSTriTriDist2(brVector const A[3], brVector const B[3], brVector *pa, brVector *pb) {
  Plane pA(A), pB(B);
  double v = kInf;
  brVector f, g;
  for (int k = 0; k < 3; k++) {
    double w = PntTriDist2(A, pA, B[k], &f);
    if (w <= v) {
      Put(pa, f);
      Put(pb, B[k]);
      v = w;
    }
    w = PntTriDist2(B, pB, A[k], &f);
    if (w <= v) {
      Put(pa, A[k]);
      Put(pb, f);
      v = w;
    }
  }
  for (int k = 0; k < 3; k++) {
    int k1 = k == 2 ? 0 : k + 1;
    brVector eb[2] = {B[k], B[k1]}, ea[2] = {A[k], A[k1]};
    brVector x;
    if (SegTriCross(A, pA, eb, &x) || SegTriCross(B, pB, ea, &x)) {
      Put(pa, x);
      Put(pb, x);
      return 0.0;
    }
    v = ParSegTriDist2(v, A, pA, eb, pa, pb);
    v = ParSegTriDist2(v, B, pB, ea, pb, pa);
  }
  for (int i = 0; i < 3; i++) {
    brVector ea[2] = {A[i], A[i == 2 ? 0 : i + 1]};
    for (int j = 0; j < 3; j++) {
      brVector eb[2] = {B[j], B[j == 2 ? 0 : j + 1]};
      double w = brRSSSegSegDist2(ea, eb, &f, &g);
      if (w <= v) {
        Put(pa, f);
        Put(pb, g);
        v = w;
      }
    }
  }
  return v;
}

namespace {

// 0 point (T[0]), 1 segment (written to s), 2 triangle.
int Classify(brVector const T[3], brVector s[2]) {
  brVector n;
  if (UnitNormal(T[0], T[1], T[2], n)) return 2;
  if ((T[1] - T[0]).IsZero(E::Dist()) && (T[2] - T[1]).IsZero(E::Dist())) return 0;
  double m = (T[1] - T[0]).Length2(), o = (T[2] - T[1]).Length2(), l = (T[0] - T[2]).Length2();
  if (m >= o && m >= l) {
    s[0] = T[0];
    s[1] = T[1];
  } else if (o >= m && o >= l) {
    s[0] = T[2];
    s[1] = T[1];
  } else {
    s[0] = T[0];
    s[1] = T[2];
  }
  return 1;
}

}  // namespace

double brRSSTriDist2(brVector const A[3], brVector const B[3], brVector *pa, brVector *pb) {
  brVector sa[2], sb[2];
  int ka = Classify(A, sa), kb = Classify(B, sb);
  if (ka == 0 && kb == 0) {
    Put(pa, A[0]);
    Put(pb, B[0]);
    return (A[0] - B[0]).Length2();
  }
  if (ka == 0 && kb == 1) return brRSSPntSegDist2(sb, A[0], pb, pa);
  if (ka == 1 && kb == 0) return brRSSPntSegDist2(sa, B[0], pa, pb);
  if (ka == 1 && kb == 1) return brRSSSegSegDist2(sa, sb, pa, pb);
  if (ka == 1 && kb == 2) return brRSSSegTriDist2(B, sa, pb, pa);
  if (ka == 2 && kb == 1) return brRSSSegTriDist2(A, sb, pa, pb);
  return brRSSTriTriDist2(A, B, pa, pb);
}

namespace {

// Squared distance of two segments by the clamped closest points of their lines; exact for
// every configuration, zero-length segments included.
double SegSeg2(brVector const &p0, brVector const &p1, brVector const &q0, brVector const &q1) {
  brVector d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  double a = d1 * d1, e = d2 * d2, f = d2 * r;
  double s, t;
  if (a <= 0.0 && e <= 0.0) return r * r;
  if (a <= 0.0) {
    s = 0.0;
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    double c = d1 * r;
    if (e <= 0.0) {
      t = 0.0;
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      double b = d1 * d2, den = a * e - b * b;
      s = den > 0.0 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1.0) {
        t = 1.0;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  return ((p0 + s * d1) - (q0 + t * d2)).Length2();
}

// A rectangle in its own frame: corner, unit sides, side lengths and unit normal (flat is
// set when a side has no length, and the rectangle is then measured by its edges only).
struct RectFrame {
  brVector c, a0, a1, n;
  double l0, l1;
  bool flat;
  explicit RectFrame(brVector const R[4]) : c(R[0]) {
    brVector e0 = R[1] - R[0], e1 = R[3] - R[0];
    l0 = e0.Length();
    l1 = e1.Length();
    flat = !(l0 > 0.0 && l1 > 0.0);
    if (flat) return;
    a0 = e0 / l0;
    a1 = e1 / l1;
    n = a0 % a1;
  }
  bool Inside(brVector const &q) const {
    brVector w = q - c;
    double u = w * a0, v = w * a1;
    return 0.0 <= u && u <= l0 && 0.0 <= v && v <= l1;
  }
};

// Whether segment s0-s1 passes through the inside of the rectangle f (not in its plane).
bool Pierces(RectFrame const &f, brVector const &s0, brVector const &s1) {
  double h0 = (s0 - f.c) * f.n, h1 = (s1 - f.c) * f.n;
  if (h0 == h1 || (h0 > 0.0 && h1 > 0.0) || (h0 < 0.0 && h1 < 0.0)) return false;
  return f.Inside(s0 + (h0 / (h0 - h1)) * (s1 - s0));
}

}  // namespace

// Two disjoint rectangles are closest at a corner above the other's inside or between two
// edges; rectangles that meet have an edge through the other's inside, crossing edges or a
// corner inside the other, each of which gives 0 below.
double brRSSRectDist2(brVector const R[4], brVector const S[4]) {
  RectFrame fr(R), fs(S);
  for (int k = 0; k < 4; k++) {
    int k1 = (k + 1) & 3;
    if (!fr.flat && Pierces(fr, S[k], S[k1])) return 0.0;
    if (!fs.flat && Pierces(fs, R[k], R[k1])) return 0.0;
  }
  double v = kInf;
  for (int k = 0; k < 4; k++) {
    if (!fr.flat && fr.Inside(S[k])) {
      double h = (S[k] - fr.c) * fr.n;
      v = Min(v, h * h);
    }
    if (!fs.flat && fs.Inside(R[k])) {
      double h = (R[k] - fs.c) * fs.n;
      v = Min(v, h * h);
    }
  }
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      v = Min(v, SegSeg2(R[i], R[(i + 1) & 3], S[j], S[(j + 1) & 3]));
  return v;
}

namespace {

// Bounding sphere of a triangle (centroid and the farthest corner).
inline void TriSphere(brVector const T[3], brVector &c, double &r) {
  c = (T[0] + T[1] + T[2]) * (1.0 / 3.0);
  r = std::sqrt(Max((T[0] - c).Length2(), Max((T[1] - c).Length2(), (T[2] - c).Length2())));
}

}  // namespace

double brRSSTriSetDistBelow(brPolygon const &pa, brArray<int> const &la, brPolygon const &pb,
                            brArray<int> const &lb, brVector *qa, brVector *qb, double x,
                            double cut) {
  if (x > 0.0) x *= x;
  double best = kInf;
  int na = la.Size() / 4 * 4, nb = lb.Size() / 4 * 4;
  for (int i = 0; i < na; i += 4) {
    brVector A[3] = {pa.GetPnt(la[i]), pa.GetPnt(la[i + 1]), pa.GetPnt(la[i + 2])};
    brVector ca;
    double ra = 0.0;
    if (cut < kInf) TriSphere(A, ca, ra);
    for (int j = 0; j < nb; j += 4) {
      brVector B[3] = {pb.GetPnt(lb[j]), pb.GetPnt(lb[j + 1]), pb.GetPnt(lb[j + 2])};
      if (cut < kInf) {
        // A pair that cannot come within cut (nor within the best of this call) cannot
        // change the answer for a caller that only takes values up to cut.
        brVector cb;
        double rb;
        TriSphere(B, cb, rb);
        double lim = std::sqrt(Min(cut * cut, best)) + ra + rb + E::Dist();
        if ((ca - cb).Length2() > lim * lim) continue;
      }
      brVector a, b;
      double w = brRSSTriDist2(A, B, &a, &b);
      if (w <= best) {
        best = w;
        Put(qa, a);
        Put(qb, b);
        if (w < x) return std::sqrt(w);
      }
    }
  }
  return std::sqrt(best);
}

double brRSSTriSetDist(brPolygon const &pa, brArray<int> const &la, brPolygon const &pb,
                       brArray<int> const &lb, brVector *qa, brVector *qb, double x) {
  return brRSSTriSetDistBelow(pa, la, pb, lb, qa, qb, x, kInf);
}
