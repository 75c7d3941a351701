// Exact distances between the rectangles and triangles of the RSS tree.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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
  Plane(brVector const &p0, brVector const &p1, brVector const &p2) : ok(UnitNormal(p0, p1, p2, u)) {}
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

inline bool InRect(brVector const R[4], brVector const &q) {
  return brRSSInAngle(R[0], R[1], R[2], q) && brRSSInAngle(R[1], R[2], R[3], q) &&
         brRSSInAngle(R[2], R[3], R[0], q);
}

// Inside a triangle (N = 3) or a rectangle (N = 4) of corners F.
template <int N> bool InFace(brVector const F[N], brVector const &q) {
  if constexpr (N == 3)
    return InTri(F, q);
  else
    return InRect(F, q);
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

template <int N> brBool SegFaceCross(brVector const F[N], Plane const &pl, brVector const S[2], brVector *x) {
  brVector c;
  switch (SegPlane(F[0], pl, S, &c)) {
    case 1:
      for (int k = 0; k < N; k++) {
        brVector edge[2] = {F[k], F[k == N - 1 ? 0 : k + 1]};
        if (brRSSSegSegCross(edge, S, x)) return 1;
      }
      return 0;
    case 3:
      if (!InFace<N>(F, c)) return 0;
      Put(x, c);
      return 1;
    default:
      return 0;
  }
}

brBool SegTriCross(brVector const T[3], Plane const &pl, brVector const S[2], brVector *x) {
  return SegFaceCross<3>(T, pl, S, x);
}

double PntTriDist2(brVector const T[3], Plane const &pl, brVector const &q, brVector *foot) {
  // A triangle without a plane has no inside: its projection would be q itself.
  if (!pl.ok) return kInf;
  brVector f = pl.Proj(T[0], q);
  if (!InTri(T, f)) return kInf;
  Put(foot, f);
  return (f - q).Length2();
}

// A segment parallel to the face's plane and lying over the face: its squared height, with the
// points, where that is not above x.
template <int N>
double ParSegFaceDist2(double x, brVector const F[N], Plane const &pl, brVector const S[2], brVector *pt,
                       brVector *ps) {
  // Without a plane every projection is the point itself: nothing lies parallel above it.
  if (!pl.ok) return x;
  if (std::fabs(pl.u * (S[0] - S[1])) > E::Dist()) return x;
  brVector sp[2] = {pl.Proj(F[0], S[0]), pl.Proj(F[0], S[1])};
  double e = (S[0] - sp[0]).Length2();
  if (x < e) return x;
  for (int k = 0; k < N; k++) {
    brVector edge[2] = {F[k], F[k == N - 1 ? 0 : k + 1]};
    brVector c;
    if (brRSSSegSegCross(edge, sp, &c)) {
      Put(pt, c);
      Put(ps, c + (S[0] - sp[0]));
      return e;
    }
  }
  if (InFace<N>(F, sp[0])) {
    Put(pt, sp[0]);
    Put(ps, S[0]);
    return e;
  }
  return x;
}

double ParSegTriDist2(double x, brVector const T[3], Plane const &pl, brVector const S[2],
                      brVector *pt, brVector *ps) {
  return ParSegFaceDist2<3>(x, T, pl, S, pt, ps);
}

}  // namespace

namespace {

// The point of the segment P nearest to q, and its squared distance.
inline double PntSeg2(brVector const P[2], brVector const &q, brVector &f) {
  brVector d = P[1] - P[0];
  double h = d * (q - P[0]), e = d * d;
  // A zero-length segment is its start point (h / e would be 0 / 0).
  if (h <= 0.0 || e <= 0.0)
    f = P[0];
  else if (h > e)
    f = P[1];
  else
    f = P[0] + (h / e) * d;
  return (f - q).Length2();
}

}  // namespace

double brRSSPntSegDist2(brVector const P[2], brVector const &q, brVector *foot, brVector *pq) {
  brVector f;
  double v = PntSeg2(P, q, f);
  Put(foot, f);
  Put(pq, q);
  return v;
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
    double w = PntSeg2(P, Q[i], f1);
    if (w <= best) {
      best = w;
      bp = f1;
      bq = Q[i];
    }
  }
  double w0 = 0.0;
  for (int i = 0; i < 2; i++) {
    double w = PntSeg2(Q, P[i], f1);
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
  double slack = E::Dist();
  for (int i = 0; i < 3; i++) {
    brVector ea[2] = {A[i], A[i == 2 ? 0 : i + 1]};
    brVector ma = (ea[0] + ea[1]) * 0.5, da = ea[1] - ea[0];
    for (int j = 0; j < 3; j++) {
      brVector eb[2] = {B[j], B[j == 2 ? 0 : j + 1]};
      // The gap between the two edges' spans along the line of their midpoints: an edge pair
      // certainly farther than the best so far (by more than the tolerance) is not measured.
      brVector c = (eb[0] + eb[1]) * 0.5 - ma;
      double c2 = c.Length2();
      if (c2 > v) {
        brVector db = eb[1] - eb[0];
        double l = std::sqrt(c2);
        double gap = l - 0.5 * (std::fabs(c * da) + std::fabs(c * db)) / l - slack;
        if (gap > 0.0 && gap * gap > v) continue;
      }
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

inline double Outside(double x, double l) { return x < 0.0 ? -x : (x > l ? x - l : 0.0); }

// Squared distance from the point p + t d to the rectangle [0, lu] x [0, lv] of the plane
// h = 0, coordinates (u, v, h) in the rectangle's frame.
inline double FramePnt2(double const p[3], double const d[3], double t, double lu, double lv) {
  double eu = Outside(p[0] + t * d[0], lu), ev = Outside(p[1] + t * d[1], lv), h = p[2] + t * d[2];
  return eu * eu + ev * ev + h * h;
}

// Squared distance from the segment p - p + d to that rectangle. Along the segment the
// squared distance is convex and quadratic between the parameters where the segment passes
// a side line of the rectangle; its least value lies at one of those parameters, at an end,
// or at the vertex of one of the quadratic pieces.
double SegFrame2(double const p[3], double const d[3], double lu, double lv) {
  double ts[6];
  int n = 0;
  ts[n++] = 0.0;
  auto cut = [&](double x0, double dx, double at) {
    if (dx == 0.0) return;
    double t = (at - x0) / dx;
    if (t > 0.0 && t < 1.0) ts[n++] = t;
  };
  cut(p[0], d[0], 0.0);
  cut(p[0], d[0], lu);
  cut(p[1], d[1], 0.0);
  cut(p[1], d[1], lv);
  ts[n++] = 1.0;
  for (int i = 1; i < n; i++)
    for (int j = i; j > 0 && ts[j] < ts[j - 1]; j--) std::swap(ts[j], ts[j - 1]);
  double best = kInf;
  for (int k = 0; k < n; k++) best = Min(best, FramePnt2(p, d, ts[k], lu, lv));
  for (int k = 0; k + 1 < n; k++) {
    double t0 = ts[k], t1 = ts[k + 1];
    if (!(t1 > t0)) continue;
    double tm = 0.5 * (t0 + t1);
    // The quadratic of this piece: A t^2 + B t + ...
    double A = d[2] * d[2], B = 2.0 * p[2] * d[2];
    double um = p[0] + tm * d[0], vm = p[1] + tm * d[1];
    if (um < 0.0 || um > lu) {
      A += d[0] * d[0];
      B += 2.0 * (um < 0.0 ? p[0] : p[0] - lu) * d[0];
    }
    if (vm < 0.0 || vm > lv) {
      A += d[1] * d[1];
      B += 2.0 * (vm < 0.0 ? p[1] : p[1] - lv) * d[1];
    }
    if (A > 0.0) {
      double t = -B / (2.0 * A);
      if (t > t0 && t < t1) best = Min(best, FramePnt2(p, d, t, lu, lv));
    }
  }
  return best;
}

// Squared distance between the box spanned by the segment p - p + d and the rectangle: a
// lower bound of the segment's own squared distance.
inline double SegBox2(double const p[3], double const d[3], double lu, double lv) {
  double g[3];
  double const hi[3] = {lu, lv, 0.0};
  for (int k = 0; k < 3; k++) {
    double a = p[k], b = p[k] + d[k];
    double lo = Min(a, b), up = Max(a, b);
    g[k] = lo > hi[k] ? lo - hi[k] : (up < 0.0 ? -up : 0.0);
  }
  return g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
}

// Least squared distance from the four sides of s to the rectangle r, in r's frame, where
// it is below best (best otherwise).
double SidesToRect2(brRSSRect const &r, brRSSRect const &s, double best) {
  brVector w = s.c - r.c;
  double c[3] = {w * r.a, w * r.b, w * r.n};
  double A[3] = {s.la * (s.a * r.a), s.la * (s.a * r.b), s.la * (s.a * r.n)};
  double B[3] = {s.lb * (s.b * r.a), s.lb * (s.b * r.b), s.lb * (s.b * r.n)};
  double p1[3] = {c[0] + A[0], c[1] + A[1], c[2] + A[2]};
  double p2[3] = {p1[0] + B[0], p1[1] + B[1], p1[2] + B[2]};
  double p3[3] = {c[0] + B[0], c[1] + B[1], c[2] + B[2]};
  double mA[3] = {-A[0], -A[1], -A[2]}, mB[3] = {-B[0], -B[1], -B[2]};
  double const *from[4] = {c, p1, p2, p3}, *along[4] = {A, B, mA, mB};
  // The corners first: their distances often settle the answer, and then the sides whose
  // boxes lie farther away need no closer look.
  double zero[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < 4; k++) best = Min(best, FramePnt2(from[k], zero, 0.0, r.la, r.lb));
  // Along each axis of r's frame every point of s lies at least as far outside r as the
  // nearest corner when all four lie on one side: a lower bound, often met by a corner
  // over r's face, and then nothing nearer remains to be found.
  double lb = 0.0;
  double const hi[3] = {r.la, r.lb, 0.0};
  for (int j = 0; j < 3; j++) {
    double lo = Min(Min(c[j], p1[j]), Min(p2[j], p3[j])), up = Max(Max(c[j], p1[j]), Max(p2[j], p3[j]));
    double g = lo > hi[j] ? lo - hi[j] : (up < 0.0 ? -up : 0.0);
    lb += g * g;
  }
  if (best <= lb) return best;
  for (int k = 0; k < 4 && best > 0.0; k++)
    if (SegBox2(from[k], along[k], r.la, r.lb) < best)
      best = Min(best, SegFrame2(from[k], along[k], r.la, r.lb));
  return best;
}

}  // namespace

// Two rectangles that do not meet are closest with a point on a side of one of them; two that
// meet have a side of one touching the other. Either way the least distance from a side of
// one to the other rectangle is the answer.
double brRSSRectFrameDist2(brRSSRect const &r, brRSSRect const &s) {
  return brRSSRectFrameDist2Below(r, s, kInf);
}

// Sides whose boxes lie at lim or farther are never measured closely: the caller has no use
// for the exact value there.
double brRSSRectFrameDist2Below(brRSSRect const &r, brRSSRect const &s, double lim) {
  double best = SidesToRect2(r, s, lim);
  return best > 0.0 ? SidesToRect2(s, r, best) : best;
}

namespace {

// A unit vector square to the unit vector u.
brVector Square(brVector const &u) {
  brVector w = std::fabs(u.X()) <= std::fabs(u.Y()) && std::fabs(u.X()) <= std::fabs(u.Z())
                   ? brVector(1, 0, 0)
                   : (std::fabs(u.Y()) <= std::fabs(u.Z()) ? brVector(0, 1, 0) : brVector(0, 0, 1));
  brVector v = u % w;
  return v / v.Length();
}

}  // namespace

brRSSRect brRSSRectFrame(brVector const R[4]) {
  brRSSRect f;
  f.c = R[0];
  brVector e0 = R[1] - R[0], e1 = R[3] - R[0];
  f.la = e0.Length();
  f.lb = e1.Length();
  if (f.la > 0.0 && f.lb > 0.0) {
    f.a = e0 / f.la;
    f.b = e1 / f.lb;
  } else if (f.la > 0.0) {
    f.a = e0 / f.la;
    f.b = Square(f.a);
  } else if (f.lb > 0.0) {
    f.b = e1 / f.lb;
    f.a = Square(f.b);
  } else {
    f.a = brVector(1, 0, 0);
    f.b = brVector(0, 1, 0);
  }
  f.n = f.a % f.b;
  return f;
}

double brRSSPntRectDist2(brVector const R[4], brVector const &q) {
  if ((q - R[1]) * (R[0] - R[1]) < 0.0 || (q - R[0]) * (R[1] - R[0]) < 0.0 ||
      (q - R[3]) * (R[0] - R[3]) < 0.0 || (q - R[0]) * (R[3] - R[0]) < 0.0)
    return kInf;
  // A rectangle shrunk to a segment or a point has no inside: its projection would be q
  // itself. Its sides measure it.
  Plane pl(R[0], R[1], R[3]);
  if (!pl.ok) return kInf;
  return (q - pl.Proj(R[0], q)).Length2();
}

brBool brRSSSegRectCross(brVector const R[4], brVector const S[2]) {
  return SegFaceCross<4>(R, Plane(R[0], R[1], R[2]), S, nullptr);
}

double brRSSParSegRectDist2(double x, brVector const R[4], brVector const S[2]) {
  return ParSegFaceDist2<4>(x, R, Plane(R[0], R[1], R[2]), S, nullptr, nullptr);
}

double brRSSRectDist2(brVector const R[4], brVector const S[4]) {
  double v = kInf;
  for (int k = 0; k < 4; k++) {
    v = Min(v, brRSSPntRectDist2(R, S[k]));
    v = Min(v, brRSSPntRectDist2(S, R[k]));
  }
  for (int k = 0; k < 4; k++) {
    brVector es[2] = {S[k], S[(k + 1) & 3]}, er[2] = {R[k], R[(k + 1) & 3]};
    if (brRSSSegRectCross(R, es) || brRSSSegRectCross(S, er)) return 0.0;
    v = brRSSParSegRectDist2(v, R, es);
    v = brRSSParSegRectDist2(v, S, er);
  }
  for (int i = 0; i < 4; i++) {
    brVector er[2] = {R[i], R[(i + 1) & 3]};
    for (int j = 0; j < 4; j++) {
      brVector es[2] = {S[j], S[(j + 1) & 3]};
      v = Min(v, brRSSSegSegDist2(er, es, nullptr, nullptr));
    }
  }
  return v;
}

void brRSSTriBound::Set(brVector const T[3]) {
  p = T;
  c = (T[0] + T[1] + T[2]) * (1.0 / 3.0);
  r = std::sqrt(Max((T[0] - c).Length2(), Max((T[1] - c).Length2(), (T[2] - c).Length2())));
  brVector m = (T[1] - T[0]) % (T[2] - T[0]);
  double l2 = m.Length2();
  if (l2 > 0.0) {
    n = m / std::sqrt(l2);
    h = n * T[0];
  } else {
    n = brVector();
    h = 0.0;
  }
}

double brRSSTriBound::Across(brRSSTriBound const &o) const {
  double lo = kInf, hi = -kInf;
  for (int k = 0; k < 3; k++) {
    double d = n * o.p[k] - h;
    lo = Min(lo, d);
    hi = Max(hi, d);
  }
  return Max(0.0, Max(lo, -hi));
}

bool brRSSTriBound::Apart(brRSSTriBound const &o, double lim) const {
  brVector w = o.c - c;
  double w2 = w.Length2();
  double s = lim + r + o.r;
  if (w2 > s * s) return true;
  if (Across(o) > lim || o.Across(*this) > lim) return true;
  // The gap between the two triangles' spans along the line of their centres: the spheres'
  // gap measured with the corners themselves, not the radii.
  if (!(w2 > lim * lim)) return false;
  brVector u = w / std::sqrt(w2);
  double hi = Max(u * p[0], Max(u * p[1], u * p[2]));
  double lo = Min(u * o.p[0], Min(u * o.p[1], u * o.p[2]));
  return lo - hi > lim;
}

double brRSSTriSetDistBelow(brPolygon const &pa, brArray<int> const &la, brPolygon const &pb,
                            brArray<int> const &lb, brVector *qa, brVector *qb, double x,
                            double cut) {
  if (x > 0.0) x *= x;
  double best = kInf;
  int na = la.Size() / 4 * 4, nb = lb.Size() / 4 * 4;
  bool prune = cut < kInf;
  // The other list's triangles with their bounds, made once (most leaves hold a few).
  constexpr int kFew = 8;
  brVector fewB[3 * kFew];
  brRSSTriBound fewBound[kFew];
  std::vector<brVector> manyB;
  std::vector<brRSSTriBound> manyBound;
  brVector *Bs = fewB;
  brRSSTriBound *bounds = fewBound;
  if (nb / 4 > kFew) {
    manyB.resize(3 * (nb / 4));
    manyBound.resize(nb / 4);
    Bs = manyB.data();
    bounds = manyBound.data();
  }
  for (int j = 0; j < nb; j += 4) {
    brVector *B = Bs + 3 * (j / 4);
    B[0] = pb.GetPnt(lb[j]);
    B[1] = pb.GetPnt(lb[j + 1]);
    B[2] = pb.GetPnt(lb[j + 2]);
    if (prune) bounds[j / 4].Set(B);
  }
  for (int i = 0; i < na; i += 4) {
    brVector A[3] = {pa.GetPnt(la[i]), pa.GetPnt(la[i + 1]), pa.GetPnt(la[i + 2])};
    brRSSTriBound ba;
    if (prune) ba.Set(A);
    for (int j = 0; j < nb; j += 4) {
      brVector const *B = Bs + 3 * (j / 4);
      // A pair that certainly lies farther apart than cut (or than the best of this call)
      // cannot change the answer for a caller that only takes values up to cut.
      if (prune && bounds[j / 4].Apart(ba, std::sqrt(Min(cut * cut, best)) + E::Dist())) continue;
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
