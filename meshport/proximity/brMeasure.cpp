// Convex polygon records, their intersection test and the feature search for the closest
// points of two triangles or rectangles.
#include "brMeasure.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "brError.h"
#include "brGeomEps.h"

namespace E = brGeomEps;

namespace {

constexpr char kSrc[] = "brMeasure";
constexpr int kLineDegenerate = 751;
constexpr double kInf = std::numeric_limits<double>::infinity();

inline double Coord(brVector const &v, int axis) {
  return axis == 0 ? v.X() : (axis == 1 ? v.Y() : v.Z());
}

// Value m . p + o against the tolerance: 0 outside, 2 on, 1 inside.
inline int PlaneSide(brVector const &p, brVector const &m, double o) {
  double v = m * p + o, tol = E::Dist();
  return v > tol ? 0 : (v < -tol ? 1 : 2);
}

// The unit direction of v (v itself when it has no length). The plane and slab values of the
// polygon records are then distances, so that one distance tolerance serves polygons of any
// size: with raw edge vectors a triangle a hundredth across has plane values far below the
// tolerance, every point counts as on every plane and the search settles on a wrong pair.
inline brVector Unit(brVector v) { return v.Unit(0.0); }

// Parameter n / d along an edge of length len, snapped to an end lying within the distance
// tolerance of the point.
inline double Ratio(double n, double d, double len) {
  double tol = E::Dist(), t = n / d;
  if (std::fabs(t) * len <= tol) return 0.0;
  if (std::fabs(t - 1.0) * len <= tol) return 1.0;
  return t;
}

// Closest point of the line through a and b (not clamped).
brVector ClosestOnLine(brVector const &a, brVector const &b, brVector const &p) {
  brVector e = b - a;
  double den = e * e;
  if (!(den > 0.0)) return a;
  return a + Ratio((p - a) * e, den, std::sqrt(den)) * e;
}

brVector ClosestOnSeg(brVector const &a, brVector const &b, brVector const &p) {
  brVector e = b - a;
  double den = e * e;
  if (den <= 0.0) return a;
  double t = ((p - a) * e) / den;
  return a + (t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t)) * e;
}

}  // namespace

// --- brCvxPlgn ---

void brCvxPlgn::Init(brVector *const *corners, int count) {
  c = corners;
  n = count;
  flags = 0;
}

void brCvxPlgn::Plane() {
  if (flags & RawPlane) return;
  nrm = (C(1) - C(0)) % (C(2) - C(0));
  off = -(nrm * C(0));
  flags |= RawPlane;
}

brVector brCvxPlgn::UnitPlane(brVector const &p) {
  if (!(flags & UnitPlaneSet)) {
    if (!(flags & RawPlane)) nrm = (C(1) - C(0)) % (C(2) - C(0));
    // Flat (no normal) only when the polygon's height over its longest edge lies within the
    // distance tolerance, whatever its size.
    double edge2 = 0.0;
    for (int k = 0; k < n; k++)
      edge2 = std::fmax(edge2, (C(k + 1 == n ? 0 : k + 1) - C(k)).Length2());
    double l = std::sqrt(nrm * nrm);
    if (l <= E::Dist() * std::sqrt(edge2))
      nrm = brVector();
    else
      nrm = nrm / l;
    off = -(nrm * C(0));
    flags |= UnitPlaneSet;
  }
  return p - ((p - C(0)) * nrm) * nrm;
}

brBool brCvxPlgn::Contains(brVector const &p) {
  Plane();
  // The side of p against each edge as a distance in the plane, so that the tolerance means the
  // same on polygons of any size.
  double tol = E::Dist(), ln = std::sqrt(nrm * nrm);
  for (int k = 0; k < n; k++) {
    brVector const &a = C(k), &b = C(k + 1 == n ? 0 : k + 1);
    double scale = ln * std::sqrt((b - a) * (b - a));
    if (((a - p) % (b - a)) * nrm < -tol * scale) return 0;
  }
  return 1;
}

brBool brCvxPlgn::SegCross(brVector const &a, brVector const &b, brVector const &c,
                           brVector const &d) {
  double tol = E::Dist();
  brVector e = (a - b) % (d - b);
  if (std::fabs(e * e) <= tol && (a - b) * (d - b) < 0.0) return 0;
  brVector f = (d - b) % (c - b);
  if (std::fabs(f * f) <= tol && (d - b) * (c - b) < 0.0) return 0;
  return e * f >= 0.0;
}

brBool brCvxPlgn::EdgeCross(int k, brVector const &a, brVector const &b, brVector *out) {
  brVector const &p = C(k), &q = C(k + 1 == n ? 0 : k + 1);
  brVector d1 = q - p, d2 = b - a, w = a - p;
  double tol = E::Dist();
  static int const pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (auto const &pr : pairs) {
    int i = pr[0], j = pr[1];
    double det = Coord(d1, i) * Coord(d2, j) - Coord(d1, j) * Coord(d2, i);
    if (std::fabs(det) <= tol) continue;
    if (!SegCross(a, p, b, q) || !SegCross(p, a, q, b)) return 0;
    double t = (Coord(w, i) * Coord(d2, j) - Coord(w, j) * Coord(d2, i)) / det;
    if (out) *out = p + t * d1;
    return 1;
  }
  // Parallel segments (or a point). Ranges along one axis would let two parallel edges far
  // apart "meet" at a point on neither: they meet only where they lie within the tolerance of
  // one another, so take the closest points of the two and report the one on this edge.
  double l1 = d1 * d1, l2 = d2 * d2, tol2 = E::Dist2();
  auto clamp01 = [](double t) { return t < 0 ? 0.0 : (t > 1 ? 1.0 : t); };
  double s = 0, t = 0;
  if (l1 > tol2 && l2 > tol2) {
    // Along this edge from its first end, then the nearest point of the segment, and back.
    t = clamp01(-(w * d2) / l2);
    s = clamp01((w + t * d2) * d1 / l1);
  } else if (l1 > tol2) {
    s = clamp01((w * d1) / l1);
  } else if (l2 > tol2) {
    t = clamp01(-(w * d2) / l2);
  }
  brVector on = p + s * d1;
  brVector gap = a + t * d2 - on;
  if (gap * gap > tol2) return 0;
  if (out) *out = on;
  return 1;
}

brBool brCvxPlgn::Coplanar(brCvxPlgn &o, brVector *out) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      if (EdgeCross(i, o.C(j), o.C(j + 1 == n ? 0 : j + 1), out)) return 1;
  Plane();
  o.Plane();
  if (nrm * nrm > E::Dist2() && Contains(o.C(0))) return 1;
  if (o.nrm * o.nrm > E::Dist2() && o.Contains(C(0))) return 1;
  return 0;
}

int brCvxPlgn::SideCode(brCvxPlgn &o, double *dist) {
  o.Plane();
  if (o.nrm * o.nrm <= 1e-12) return -1;
  bool above = false, below = false, allAbove = true, allBelow = true;
  for (int i = 0; i < n; i++) {
    dist[i] = o.nrm * C(i) + o.off;
    bool a = dist[i] > 1e-6, b = dist[i] < -1e-6;
    above = above || a;
    below = below || b;
    allAbove = allAbove && a;
    allBelow = allBelow && b;
  }
  if (!above && !below) return 1;
  if (allAbove || allBelow) return 0;
  return 3;
}

void brCvxPlgn::Interval(int axis, double const *dist, double &lo, double &hi) const {
  double tol = E::Dist();
  lo = kInf;
  hi = -kInf;
  auto sign = [&](double d) { return d > tol ? 1 : (d < -tol ? -1 : 0); };
  for (int i = 0; i < n; i++) {
    int j = i + 1 == n ? 0 : i + 1;
    double ui = Coord(C(i), axis), uj = Coord(C(j), axis);
    int si = sign(dist[i]), sj = sign(dist[j]);
    if (si == 0) {
      lo = std::fmin(lo, ui);
      hi = std::fmax(hi, ui);
    }
    if (si * sj == -1) {
      double a = std::fabs(dist[i]), b = std::fabs(dist[j]);
      double u = (b * ui + a * uj) / (a + b);
      lo = std::fmin(lo, u);
      hi = std::fmax(hi, u);
    }
  }
}

brBool brCvxPlgn::CrossPnt(brCvxPlgn &o, double const *dist, brVector *out) {
  auto sign = [&](double d) { return E::Cur().IsPosi(d) ? 1 : (E::Cur().IsNega(d) ? -1 : 0); };
  for (int i = 0; i < n; i++) {
    int j = i + 1 == n ? 0 : i + 1;
    int si = sign(dist[i]), sj = sign(dist[j]);
    if (si == 0 && o.Contains(C(i))) {
      if (out) *out = C(i);
      return 1;
    }
    if (si * sj == -1) {
      double a = std::fabs(dist[i]), b = std::fabs(dist[j]);
      brVector x = (a * C(j) + b * C(i)) / (a + b);
      if (o.Contains(x)) {
        if (out) *out = x;
        return 1;
      }
    }
  }
  return 0;
}

brBool brCvxPlgn::Intersect(brCvxPlgn &o, int coplanar, brVector *out) {
  double d1[4], d2[4];
  int r1 = SideCode(o, d1);
  if (r1 == 1) return coplanar ? Coplanar(o, out) : 0;
  if (r1 == 0) return 0;
  int r2 = o.SideCode(*this, d2);
  if (r2 == 0) return 0;
  if (r1 == -1 || r2 == -1) throw brErrNoSupport(kSrc, kLineDegenerate);
  brVector l = nrm % o.nrm;
  if (l * l < 1e-12) return 0;
  double ax = std::fabs(l.X()), ay = std::fabs(l.Y()), az = std::fabs(l.Z());
  int axis = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
  double lo1, hi1, lo2, hi2;
  Interval(axis, d1, lo1, hi1);
  o.Interval(axis, d2, lo2, hi2);
  if (hi1 < lo2 || hi2 < lo1) return 0;
  if (out && !CrossPnt(o, d1, out)) o.CrossPnt(*this, d2, out);
  return 1;
}

// --- brVorPlgn ---

void brVorPlgn::Set(brVector *const *corners, int count) {
  Init(corners, count);
  Plane();
  brVector un = Unit(nrm);
  for (int k = 0; k < n; k++) {
    brVector const &a = C(k), &b = C(Next(k));
    e[k] = Unit(b - a);
    s[k] = -(e[k] * a);
    t[k] = e[k] * b;
    m[k] = Unit(e[k] % un);
    o[k] = -(m[k] * a);
  }
}

void brVorPlgn::SetRect(brVector *const *corners) {
  if (corners != mvp) mv = nullptr;
  Init(corners, 4);
  for (int k = 0; k < 4; k++) {
    brVector const &a = C(k), &b = C(Next(k));
    e[k] = Unit(b - a);
    s[k] = -(e[k] * a);
    t[k] = e[k] * b;
  }
  for (int k = 0; k < 4; k++) {
    m[k] = e[Prev(k)];
    o[k] = -(m[k] * C(k));
  }
}

void brVorPlgn::SetMovable(brVector *corners) {
  for (int k = 0; k < 4; k++) mvp[k] = corners + k;
  SetRect(mvp);
  mv = corners;
}

void brVorPlgn::MoveCorner(int k, brVector const &g) {
  n = 4;
  auto unit = [](brVector v) {
    return v.Length2() <= E::Dist2() ? brVector() : v / v.Length();
  };
  brVector u1 = unit(mv[k] - mv[Next(k)]), u2 = unit(mv[k] - mv[Prev(k)]);
  mv[Prev(k)] += u1 * (u1 * g);
  mv[k] += g;
  mv[Next(k)] += u2 * (u2 * g);
  brVector *keep = mv;
  SetRect(mvp);
  mv = keep;
}

void brVorPlgn::MoveEdge(int k, brVector const &g) {
  n = 4;
  mv[k] += g;
  mv[Next(k)] += g;
  brVector *keep = mv;
  SetRect(mvp);
  mv = keep;
}

bool brVorPlgn::InCornerRegion(int k, brVector const &p) const {
  double tol = E::Dist();
  int j = Prev(k);
  return e[k] * p + s[k] <= tol && -(e[j] * p) + t[j] <= tol;
}

bool brVorPlgn::InEdgeRegion(int k, brVector const &p) const {
  double tol = E::Dist();
  return e[k] * p + s[k] >= -tol && -(e[k] * p) + t[k] >= -tol && m[k] * p + o[k] >= -tol;
}

int brVorPlgn::Feature(brVector const &p) const {
  for (int k = 0; k < n; k++) {
    if (InCornerRegion(k, p)) return 2 * k + 1;
    if (InEdgeRegion(k, p)) return 2 * k + 2;
  }
  double tol = E::Dist();
  for (int k = 0; k < n; k++)
    if (m[k] * p + o[k] > tol) return -1;
  return 0;
}

double brVorPlgn::PntDist2(brVector const &p, int *code, brVector *closest) {
  int f = (code && *code != -1) ? *code : Feature(p);
  brVector q;
  if (f == -1) {
    // No region claims the point (it sits in a tolerance gap between them): the nearest of
    // every corner, edge and, when the foot lies inside, the face.
    double best = kInf;
    for (int k = 0; k < n; k++) {
      double dc = (C(k) - p).Length2();
      if (dc < best) {
        best = dc;
        q = C(k);
        f = 2 * k + 1;
      }
      brVector x = ClosestOnSeg(C(k), C(Next(k)), p);
      double de = (x - p).Length2();
      if (de < best) {
        best = de;
        q = x;
        f = 2 * k + 2;
      }
    }
    brVector foot = UnitPlane(p);
    if (Contains(foot) && (foot - p).Length2() < best) {
      q = foot;
      f = 0;
    }
  } else if (f == 0) {
    q = UnitPlane(p);
  } else if (f & 1) {
    q = C((f - 1) / 2);
  } else {
    int k = (f - 2) / 2;
    q = ClosestOnLine(C(k), C(Next(k)), p);
  }
  if (code) *code = f;
  if (closest) *closest = q;
  return (q - p).Length2();
}

brBool brVorPlgn::CornerCorner(brVorPlgn &b, int i, int j, brPlgnDist &q) {
  if (!InCornerRegion(i, b.C(j)) || !b.InCornerRegion(j, C(i))) return 0;
  q.Record(*this, C(i), b, b.C(j));
  return 1;
}

brBool brVorPlgn::EdgeCorner(brVorPlgn &b, int i, int j, brPlgnDist &q) {
  brVector const &p = b.C(j);
  double tol = E::Dist();
  if (e[i] * p + s[i] < -tol || PlaneSide(p, -e[i], t[i]) == 1 || PlaneSide(p, m[i], o[i]) == 1)
    return 0;
  brVector x = ClosestOnLine(C(i), C(Next(i)), p);
  int jp = b.Prev(j);
  if (PlaneSide(x, b.e[j], b.s[j]) == 0 || PlaneSide(x, -b.e[jp], b.t[jp]) == 0) return 0;
  q.Record(*this, x, b, p);
  return 1;
}

brBool brVorPlgn::EdgeEdge(brVorPlgn &b, int i, int j, brPlgnDist &q) {
  brVector const &a0 = C(i), &a1 = C(Next(i)), &b0 = b.C(j), &b1 = b.C(b.Next(j));
  auto bothIn = [](brVector const &x, brVector const &y, brVector const &mm, double oo) {
    return PlaneSide(x, mm, oo) == 1 && PlaneSide(y, mm, oo) == 1;
  };
  if (bothIn(b0, b1, e[i], s[i]) || bothIn(b0, b1, -e[i], t[i]) || bothIn(b0, b1, m[i], o[i]))
    return 0;
  if (bothIn(a0, a1, b.e[j], b.s[j]) || bothIn(a0, a1, -b.e[j], b.t[j]) ||
      bothIn(a0, a1, b.m[j], b.o[j]))
    return 0;
  brVector d1 = a1 - a0, d2 = b1 - b0, w = a0 - b0;
  double a = d1 * d1, ee = d2 * d2, bb = d1 * d2, V = a * ee;
  if (!(a > 0.0) || !(ee > 0.0)) return 0;
  // Every end test is a distance along its edge against the distance tolerance, so that the
  // outcome does not hang on the edges' size.
  double la = std::sqrt(a), le = std::sqrt(ee);
  double W = V - bb * bb;
  double tol = E::Dist(), sp, tp;
  if (W > 1e-12 * V && W * 1e6 >= bb * bb) {
    double sN = (w * d2) * bb - (w * d1) * ee, tN = (w * d2) * a - (w * d1) * bb;
    double s0 = sN / W, t0 = tN / W;
    if (s0 * la < -tol || (1.0 - s0) * la < -tol || t0 * le < -tol || (1.0 - t0) * le < -tol)
      return 0;
    sp = Ratio(sN, W, la);
    tp = Ratio(tN, W, le);
  } else {
    double tl = tol / le;
    sp = 0.0;
    tp = (d2 * w) / ee;
    if (tp < -tl || tp > 1.0 + tl) {
      sp = 1.0;
      tp = (d2 * (a1 - b0)) / ee;
      if (!(tp >= -tl && tp <= 1.0 + tl)) return 0;
    }
  }
  brVector xa = a0 + sp * d1, xb = b0 + tp * d2;
  if (!InEdgeRegion(i, xb) || !b.InEdgeRegion(j, xa)) return 0;
  q.Record(*this, xa, b, xb);
  return 1;
}

brBool brVorPlgn::FaceCorner(brVorPlgn &b, int j, brPlgnDist &q) {
  brVector const &p = b.C(j);
  double tol = E::Dist();
  for (int k = 0; k < n; k++)
    if (m[k] * p + o[k] > tol) return 0;
  brVector x = UnitPlane(p);
  int jp = b.Prev(j);
  if (b.e[j] * x + b.s[j] > tol || PlaneSide(x, -b.e[jp], b.t[jp]) == 0) return 0;
  q.Record(*this, x, b, p);
  return 1;
}

brBool brVorPlgn::FaceFace(brVorPlgn &b, brPlgnDist &q) {
  UnitPlane(C(0));
  b.UnitPlane(b.C(0));
  double tol = E::Dist();
  auto oneSide = [tol](brVorPlgn &x, brVorPlgn &y) {
    int above = 0, below = 0;
    for (int k = 0; k < y.n; k++) {
      double h = x.nrm * y.C(k) + x.off;
      above += h > tol;
      below += h < -tol;
    }
    return above == y.n || below == y.n;
  };
  if (oneSide(*this, b) || oneSide(b, *this)) return 0;
  // The planes cross each other's polygons; they meet only when the polygons themselves do
  // (with no common point the search goes on to the face-corner pairs).
  brVector x = C(0);
  if (!Intersect(b, 1, &x)) return 0;
  q.d2 = 0.0;
  if (q.out1 || q.out2) q.Record(*this, x, b, x);
  return 1;
}

// --- brPlgnDist ---

void brPlgnDist::Record(brVorPlgn const &x, brVector const &px, brVorPlgn const &y,
                        brVector const &py) {
  d2 = (py - px).Length2();
  bool first = &x == a;
  brVector const &onA = first ? px : py, &onB = first ? py : px;
  (void)y;
  if (out1) *out1 = onA;
  if (out2) *out2 = onB;
}

double brPlgnDist::Dist(brVorPlgn &pa, brVorPlgn &pb) {
  a = &pa;
  b = &pb;
  d2 = kInf;
  std::memset(S1, -1, sizeof S1);
  std::memset(S2, -1, sizeof S2);
  std::memset(D, 0, sizeof D);
  int n = pa.n;
  double tol = E::Dist();
  auto side1 = [&](int i, int j) {
    if (S1[i][j] < 0) S1[i][j] = pa.m[i] * pb.C(j) + pa.o[i] >= -tol ? 1 : 0;
    return S1[i][j];
  };
  auto side2 = [&](int j, int i) {
    if (S2[j][i] < 0) S2[j][i] = pb.m[j] * pa.C(i) + pb.o[j] >= -tol ? 1 : 0;
    return S2[j][i];
  };
  for (int i = 0; i < n; i++) {
    int i1 = i + 1 == n ? 0 : i + 1;
    for (int j = 0; j < n; j++) {
      int j1 = j + 1 == n ? 0 : j + 1;
      int c = side1(i, j), c1 = side1(i, j1);
      if (!c && !c1) continue;
      int f = side2(j, i), g = side2(j, i1);
      if (!f && !g) continue;
      for (int jj : {j, j1}) {
        if (!(jj == j ? c : c1)) continue;
        if (pa.EdgeCorner(pb, i, jj, *this)) return d2;
        if (f && !D[i][jj]) {
          D[i][jj] = 1;
          if (pa.CornerCorner(pb, i, jj, *this)) return d2;
        }
        if (g && !D[i1][jj]) {
          D[i1][jj] = 1;
          if (pa.CornerCorner(pb, i1, jj, *this)) return d2;
        }
      }
      if (f && pb.EdgeCorner(pa, j, i, *this)) return d2;
      if (g && pb.EdgeCorner(pa, j, i1, *this)) return d2;
      if (pa.EdgeEdge(pb, i, j, *this)) return d2;
    }
  }
  if (pa.FaceFace(pb, *this)) return d2;
  for (int j = 0; j < n; j++) {
    if (pa.FaceCorner(pb, j, *this)) return d2;
    if (pb.FaceCorner(pa, j, *this)) return d2;
  }
  return d2;
}

// --- triangle lists and rectangles ---

namespace {

// Work records of brDistTriSets, kept between calls and grown to the longest list met.
struct TriTable {
  std::unique_ptr<brVorPlgn[]> rec;
  int cap = 0;
  brVorPlgn *Fit(int count) {
    if (count > cap) {
      int c = cap ? cap : 4096;
      while (c < count) c *= 2;
      rec.reset(new brVorPlgn[c]);
      cap = c;
    }
    return rec.get();
  }
};

TriTable g_tab1, g_tab2;

}  // namespace

double brDistTriSets(brTriCorners const *l1, brTriCorners const *l2, brVector *p1, brVector *p2) {
  int n1 = 0, n2 = 0;
  while (l1 && l1[n1]) n1++;
  while (l2 && l2[n2]) n2++;
  double best = kInf;
  if (n1 == 0 || n2 == 0) return best;
  brVorPlgn *t1 = g_tab1.Fit(n1), *t2 = g_tab2.Fit(n2);
  for (int i = 0; i < n1; i++) t1[i].Set(l1[i], 3);
  for (int j = 0; j < n2; j++) t2[j].Set(l2[j], 3);
  for (int i = 0; i < n1; i++)
    for (int j = 0; j < n2; j++) {
      brVector a, b;
      brPlgnDist q(&a, &b);
      double d = q.Dist(t1[i], t2[j]);
      if (d < best) {
        best = d;
        if (p1) *p1 = a;
        if (p2) *p2 = b;
      }
    }
  return best;
}

double brDistRectRect(brVector *const *r1, brVector *const *r2) {
  brVorPlgn a, b;
  a.SetRect(r1);
  b.SetRect(r2);
  brPlgnDist q(nullptr, nullptr);
  return q.Dist(a, b);
}
