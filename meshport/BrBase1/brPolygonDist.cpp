// Shortest distances between polygon sets in triangle form and points, polylines and other
// polygon sets, with the exact point, segment and triangle distances they rest on.
#include <cmath>
#include <limits>

#include "brBox.h"
#include "brError.h"
#include "brGeomEps.h"
#include "brPolyDist.h"
#include "brPolygon.h"
#include "brPolygonErr.h"
#include "brPolyln.h"

namespace E = brGeomEps;

// Optional faster route for the distance between two sets. While it is null, Dist compares
// triangle pairs itself.
brPolygonTreeDistFn brPolygonTreeDist = nullptr;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Outputs are optional: a null pointer means that the caller does not want the point.
inline void Put(brVector *o, brVector const &v) {
  if (o) *o = v;
}

// The number of whole groups of four index entries; every one must be a triangle (three
// point indices within the point array, then a separator), else line is thrown.
int CheckTriangles(brPolygon const &p, int line) {
  // Entries after the last whole group are ignored. Unlike the crossing code, which skips a bad
  // group, this throws at the first one.
  int n = p.IdxSize() / 4, np = p.PntSize();
  for (int t = 0; t < n; t++) {
    for (int k = 0; k < 3; k++) {
      int v = p.GetIdx(4 * t + k);
      if (v < 0 || v >= np) throw brErrInvPolygon(brPolygonErr::kModule, line);
    }
    if (p.GetIdx(4 * t + 3) >= 0) throw brErrInvPolygon(brPolygonErr::kModule, line);
  }
  return n;
}

struct Tri {
  brVector p[3];
  Tri(brPolygon const &s, int t) {
    for (int k = 0; k < 3; k++) p[k] = s.GetPnt(s.GetIdx(4 * t + k));
  }
  brBox Box(double widen) const {
    brBox b(p[0], p[0], 0, E::Dist());
    b.AddPnt(p[1]);
    b.AddPnt(p[2]);
    // Widening by the best distance so far lets a caller rule out triangles by their boxes.
    if (widen > 0.0) b.Offset(widen);
    return b;
  }
};

// Unit normal of a triangle (zero when it has no plane) and whether the foot f of a point
// in its plane lies inside it.
brVector UnitNormal(brVector const &p0, brVector const &p1, brVector const &p2) {
  return p0.TriNorm(p1, p2, nullptr, E::Dist());
}

// Solves f = p0 + s * u + t * v, where f must already lie in the plane; the border counts as
// inside. For corners (0,0) (4,0) (0,4) and f = (1,2), den is 256, s is 0.25 and t is 0.5, so f is
// inside.
bool InTriangle(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &f) {
  brVector u = p1 - p0, v = p2 - p0, w = f - p0;
  double uu = u * u, uv = u * v, vv = v * v, wu = w * u, wv = w * v;
  double den = uu * vv - uv * uv;
  // den is zero when the corners lie on one line, and the test also rejects a value that is not a
  // number.
  if (!(den > 0.0)) return false;
  double s = (wu * vv - wv * uv) / den, t = (wv * uu - wu * uv) / den;
  return s >= 0.0 && t >= 0.0 && s + t <= 1.0;
}

}  // namespace

double SegPntDist(brVector const &a, brVector const &b, brVector const &q, brVector *foot) {
  brVector d = b - a;
  double len2 = d * d;
  brVector f;
  // A segment of no length gets -1, which leads to the end point branch and avoids dividing by
  // zero. For a = (0,0), b = (4,0), q = (6,0), u is 1.5, so the nearer end b is the foot and the
  // distance is 2.
  double u = len2 > 0.0 ? ((q - a) * d) / len2 : -1.0;
  if (u >= 0.0 && u <= 1.0)
    f = a + u * d;
  else
    f = (a - q).Length2() > (b - q).Length2() ? b : a;
  Put(foot, f);
  return (f - q).Length();
}

double SegSegDist(brVector const &a0, brVector const &a1, brVector const &b0, brVector const &b1,
                  brVector *pa, brVector *pb) {
  brVector d1 = a1 - a0, d2 = b1 - b0, r = a0 - b0;
  double a = d1 * d1, e = d2 * d2, b = d1 * d2, c = d1 * r, f = d2 * r;
  double den = a * e - b * b, tol = E::Dist();
  // Lines that are not parallel (they meet or pass each other) with both closest points
  // inside their segments.
  if (a > 0.0 && e > 0.0 && den > tol * tol * a * e) {
    double s = (b * f - c * e) / den, t = (a * f - b * c) / den;
    if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0) {
      brVector x = a0 + s * d1, y = b0 + t * d2;
      Put(pa, x);
      Put(pb, y);
      return (x - y).Length();
    }
  }
  // For parallel segments, or when a closest point falls outside its segment, the shortest
  // distance is reached at an end of one of them, so the four ends are tried.
  double best = kInf;
  brVector x, y, ft;
  auto take = [&](double d, brVector const &onA, brVector const &onB) {
    if (d < best) {
      best = d;
      x = onA;
      y = onB;
    }
  };
  // take receives ft by reference, so it sees the foot that SegPntDist has just written, whichever
  // argument is evaluated first.
  take(SegPntDist(a0, a1, b0, &ft), ft, b0);
  take(SegPntDist(a0, a1, b1, &ft), ft, b1);
  take(SegPntDist(b0, b1, a0, &ft), a0, ft);
  take(SegPntDist(b0, b1, a1, &ft), a1, ft);
  Put(pa, x);
  Put(pb, y);
  return best;
}

double TriPntDist(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &q,
                  brVector *foot) {
  brVector n = UnitNormal(p0, p1, p2);
  if (!n.IsZero(E::Dist())) {
    brVector c = (p0 + p1 + p2) / 3.0;
    // Foot of q on the plane, taken through the centroid c. If it lies inside the triangle,
    // nothing on the triangle is nearer.
    brVector f = q - ((q - c) * n) * n;
    if (InTriangle(p0, p1, p2, f)) {
      Put(foot, f);
      return (f - q).Length();
    }
  }
  // Otherwise the nearest point is on an edge. A triangle without a plane comes straight here and
  // is measured by its edges alone.
  double best = kInf;
  brVector bf, ft;
  brVector const *e[3][2] = {{&p0, &p1}, {&p1, &p2}, {&p2, &p0}};
  for (auto const &ed : e) {
    double d = SegPntDist(*ed[0], *ed[1], q, &ft);
    if (d < best) {
      best = d;
      bf = ft;
    }
  }
  Put(foot, bf);
  return best;
}

double TriSegDist(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &s0,
                  brVector const &s1, brVector *pt, brVector *ps) {
  brVector n = UnitNormal(p0, p1, p2);
  if (!n.IsZero(E::Dist())) {
    brVector c = (p0 + p1 + p2) / 3.0;
    double h0 = (s0 - c) * n, h1 = (s1 - c) * n;
    // Equal heights mean a segment parallel to the plane, which has no single crossing and is left
    // to the search below.
    if (h0 != h1) {
      double u = h0 / (h0 - h1);
      if (u >= 0.0 && u <= 1.0) {
        brVector x = s0 + u * (s1 - s0);
        if (InTriangle(p0, p1, p2, x)) {
          // The segment pierces the triangle, so both closest points are the same and the distance
          // is zero.
          Put(pt, x);
          Put(ps, x);
          return 0.0;
        }
      }
    }
  }
  double best = kInf;
  brVector bt, bs, f, g;
  auto take = [&](double d, brVector const &onT, brVector const &onS) {
    if (d < best) {
      best = d;
      bt = onT;
      bs = onS;
    }
  };
  // Without a crossing, the minimum involves either an end of the segment against the triangle or
  // the segment against an edge.
  take(TriPntDist(p0, p1, p2, s0, &f), f, s0);
  take(TriPntDist(p0, p1, p2, s1, &f), f, s1);
  brVector const *e[3][2] = {{&p0, &p1}, {&p1, &p2}, {&p2, &p0}};
  for (auto const &ed : e) take(SegSegDist(*ed[0], *ed[1], s0, s1, &f, &g), f, g);
  Put(pt, bt);
  Put(ps, bs);
  return best;
}

double TriTriDist(brVector const *t1, brVector const *t2, brVector *p1, brVector *p2) {
  double best = kInf;
  brVector b1, b2, f, g;
  // Both loops are needed: triangles that intersect may do so because edges of just one of them
  // pierce the other.
  for (int k = 0; k < 3; k++) {
    double d = TriSegDist(t1[0], t1[1], t1[2], t2[k], t2[(k + 1) % 3], &f, &g);
    if (d < best) {
      best = d;
      b1 = f;
      b2 = g;
    }
  }
  for (int k = 0; k < 3; k++) {
    double d = TriSegDist(t2[0], t2[1], t2[2], t1[k], t1[(k + 1) % 3], &f, &g);
    if (d < best) {
      best = d;
      // The roles are swapped in this loop: f lies on t2 and g on t1, so they are stored
      // crosswise.
      b1 = g;
      b2 = f;
    }
  }
  Put(p1, b1);
  Put(p2, b2);
  return best;
}

// --- polygon set forms ---

double brPolygon::Dist(brVector const &q, brVector *pnt, int *face) const {
  // With no triangles the result is infinity, the face is -1 and the point is a default vector.
  int n = CheckTriangles(*this, brPolygonErr::kLineDistPnt);
  double best = kInf;
  brVector bp;
  int bf = -1;
  for (int t = 0; t < n; t++) {
    Tri tri(*this, t);
    // Once a candidate exists, a triangle whose box widened by it misses q cannot beat it.
    if (bf >= 0 && !tri.Box(best).IsInPnt(q)) continue;
    brVector f;
    double d = TriPntDist(tri.p[0], tri.p[1], tri.p[2], q, &f);
    if (d < best) {
      best = d;
      bp = f;
      // The face is reported as the position of its first entry in the index list, so group 3
      // gives 12.
      bf = 4 * t;
    }
  }
  Put(pnt, bp);
  if (face) *face = bf;
  return best;
}

double brPolygon::Dist(brPolyln const &pl, brVector *pnt, brVector *plPnt, int *face,
                       int *seg) const {
  // Triangles are compared with the segments directly, without a box test. If no valid pair
  // exists, the result is infinity and both positions are -1.
  int n = CheckTriangles(*this, brPolygonErr::kLineDistPolyln);
  double best = kInf;
  brVector bp, bq;
  int bf = -1, bs = -1;
  int ni = pl.IdxSize(), np = pl.PntSize();
  for (int t = 0; t < n; t++) {
    Tri tri(*this, t);
    for (int s = 0; s + 1 < ni; s++) {
      int i = pl.GetIdx(s), j = pl.GetIdx(s + 1);
      if (i < 0 || j < 0 || i >= np || j >= np) continue;
      brVector f, g;
      double d = TriSegDist(tri.p[0], tri.p[1], tri.p[2], pl.GetPnt(i), pl.GetPnt(j), &f, &g);
      if (d < best) {
        best = d;
        bp = f;
        bq = g;
        bf = 4 * t;
        // The segment is named by the position in the polyline's index list where its first point
        // stands.
        bs = s;
      }
    }
  }
  Put(pnt, bp);
  Put(plPnt, bq);
  if (face) *face = bf;
  if (seg) *seg = bs;
  return best;
}

double brPolygon::Dist(brPolygon const &other, brVector *pnt, brVector *otherPnt, int *face,
                       int *otherFace) const {
  // The linked function returns no face positions, so it is used when the caller asks for neither.
  // The triangle checks below do not run on this path.
  if (!face && !otherFace && brPolygonTreeDist) {
    brVector a, b;
    double d = brPolygonTreeDist(*this, other, &a, &b);
    Put(pnt, a);
    Put(otherPnt, b);
    return d;
  }
  int n = CheckTriangles(*this, brPolygonErr::kLineDistThis);
  int m = CheckTriangles(other, brPolygonErr::kLineDistOther);
  double best = kInf;
  brVector bp, bq;
  int bf = -1, bo = -1;
  for (int t = 0; t < n; t++) {
    Tri a(*this, t);
    for (int u = 0; u < m; u++) {
      Tri b(other, u);
      // Both boxes are widened by best, which is more than needed, so a pair closer than best is
      // not skipped. Without a first candidate best is infinite, hence the test on bf.
      if (bf >= 0 && !a.Box(best).IsCrossBox(b.Box(best))) continue;
      brVector f, g;
      double d = TriTriDist(a.p, b.p, &f, &g);
      // The strict comparison keeps the first pair found when several are equally close.
      if (d < best) {
        best = d;
        bp = f;
        bq = g;
        bf = 4 * t;
        bo = 4 * u;
      }
    }
  }
  Put(pnt, bp);
  Put(otherPnt, bq);
  if (face) *face = bf;
  if (otherFace) *otherFace = bo;
  return best;
}
