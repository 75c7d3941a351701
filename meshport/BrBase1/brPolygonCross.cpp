// Intersections of polygon sets with polylines, with each other, with planes and with
// straight segments.
#include <cmath>
#include <new>
#include <vector>

#include "brBoundBase.h"
#include "brBox.h"
#include "brError.h"
#include "brGeomEps.h"
#include "brPolygon.h"
#include "brPolygonErr.h"
#include "brPolyln.h"
#include "brSegLine.h"

namespace E = brGeomEps;

namespace {

// Returns the zero vector when v is too short to have a direction, and callers test for that to
// detect degenerate triangles and planes.
brVector UnitOf(brVector v) {
  if (v.Length2() <= E::Dist2()) return brVector();
  return v / v.Length();
}

// Whether the group of four entries at t is a triangle whose corners exist.
bool IsTriangle(brPolygon const &p, int t) {
  int np = p.PntSize();
  for (int k = 0; k < 3; k++) {
    int v = p.GetIdx(4 * t + k);
    if (v < 0 || v >= np) return false;
  }
  return p.GetIdx(4 * t + 3) < 0;
}

// Signed barycentric weights of q projected into the triangle's plane; false when the
// triangle has no plane or no area.
bool TriBary(brVector const &a, brVector const &b, brVector const &c, brVector const &q,
             double w[3]) {
  brVector n = UnitOf((b - a) % (c - a));
  double tol = E::Dist();
  if (n.IsZero(tol)) return false;
  // Area with a sign: positive when x, y, z turn the same way round n as a, b, c do.
  auto area = [&](brVector const &x, brVector const &y, brVector const &z) {
    return 0.5 * (((y - x) % (z - x)) * n);
  };
  double L = area(a, b, c);
  if (-tol <= L && L <= tol) return false;
  // Each weight is the share of the area left when q replaces one corner. At q = a the weights are
  // 1, 0, 0, and a point beyond the side b-c makes w[0] negative.
  w[0] = area(q, b, c) / L;
  w[1] = area(a, q, c) / L;
  w[2] = area(a, b, q) / L;
  return true;
}

// The border counts as inside. The tolerance applies to the weights, which are fractions of the
// triangle's area, and not to a distance.
bool Inside(brVector const *t, brVector const &q) {
  double w[3], tol = E::Dist();
  return TriBary(t[0], t[1], t[2], q, w) && w[0] >= -tol && w[1] >= -tol && w[2] >= -tol;
}

// Up to two points where segment s0-s1 meets triangle t; a crossing at the segment's end
// (parameter 1) belongs to the next segment.
int TriSegCross(brVector const *t, brVector const &s0, brVector const &s1, brVector out[2]) {
  double tol = E::Dist();
  brVector n = UnitOf((t[1] - t[0]) % (t[2] - t[0]));
  if (n.IsZero(tol) || (s1 - s0).IsZero(tol)) return 0;
  // Signed heights of the two segment ends above the triangle's plane.
  double h0 = n * (s0 - t[0]), h1 = n * (s1 - t[0]);
  // For a segment lying in the plane just its two ends are tested, so the result holds those ends
  // that fall inside the triangle.
  if (std::fabs(h0) <= tol && std::fabs(h1) <= tol) {
    int k = 0;
    if (Inside(t, s0)) out[k++] = s0;
    if (Inside(t, s1)) out[k++] = s1;
    return k;
  }
  // Equal heights off the plane mean a parallel segment; returning here also keeps the division
  // below from having a zero divisor.
  if (h0 == h1) return 0;
  double u = h0 / (h0 - h1);
  // Heights 3 and -1 give u = 0.75. The range excludes the end, so that a polyline vertex on the
  // triangle is not reported by both segments that share it. The negated form also rejects a u
  // that is not a number.
  if (!(u >= -tol && u < 1.0 - tol)) return 0;
  brVector x = s0 + u * (s1 - s0);
  if (!Inside(t, x)) return 0;
  out[0] = x;
  return 1;
}

// Corners of group t. IsTriangle must have accepted the group first, since the indices are used
// unchecked.
struct Tri {
  brVector p[3];
  Tri(brPolygon const &s, int t) {
    for (int k = 0; k < 3; k++) p[k] = s.GetPnt(s.GetIdx(4 * t + k));
  }
  brBox Box() const {
    brBox b(p[0], p[0], 0, E::Dist());
    b.AddPnt(p[1]);
    b.AddPnt(p[2]);
    return b;
  }
};

// The piece where two triangles cross: the points where the edges of each meet the other.
brPolyln TriTriCross(brVector const *t1, brVector const *t2) {
  brPolyln piece;
  double tol = E::Dist();
  brVector n1 = UnitOf((t1[1] - t1[0]) % (t1[2] - t1[0]));
  brVector n2 = UnitOf((t2[1] - t2[0]) % (t2[2] - t2[0]));
  if (n1.IsZero(tol) || n2.IsZero(tol)) return piece;
  // Parallel planes, whichever way the normals point, give an empty piece, so triangles
  // overlapping in one plane contribute nothing.
  if (n2.IsSame(n1, E::Prm()) || n2.IsSame(-n1, E::Prm())) return piece;
  // The same crossing can turn up from both triangles' edges, so a point within tol of an earlier
  // one is not added again. The index is the point count before the append.
  auto add = [&](brVector const &x) {
    for (int i = 0; i < piece.PntSize(); i++)
      if ((piece.GetPnt(i) - x).IsZero(tol)) return;
    piece.AddIdx(piece.PntSize());
    piece.AddPnt(x);
  };
  brVector out[2];
  // Both directions are needed, since the ends of the common piece may come from edges of either
  // triangle.
  for (int k = 0; k < 3; k++) {
    int c = TriSegCross(t1, t2[k], t2[(k + 1) % 3], out);
    for (int i = 0; i < c; i++) add(out[i]);
  }
  for (int k = 0; k < 3; k++) {
    int c = TriSegCross(t2, t1[k], t1[(k + 1) % 3], out);
    for (int i = 0; i < c; i++) add(out[i]);
  }
  piece.AddIdx(-1);
  return piece;
}

// Merges coincident points, then drops every later two-point polyline that joins the same
// two points as an earlier one.
void JoinSegs(brPolyln &pl) {
  // Coincident points must share an index first, because the search below compares indices and not
  // coordinates.
  pl.Unify(E::Dist());
  int n = pl.IdxSize();
  std::vector<int> two;  // start positions of two-point polylines
  int first, end;
  // Refused, the list fails the cut as the section's own work storage does.
  try {
    for (int pos = 0; pl.NextLine(pos, first, end) > 0; pos = end)
      if (end - first == 2) two.push_back(first);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(brPolygonErr::kModule, brPolygonErr::kLineSectionMem);
  }
  for (size_t i = 0; i < two.size(); i++) {
    int a = pl.GetIdx(two[i]), b = pl.GetIdx(two[i] + 1);
    // This polyline was already dropped as a duplicate of an earlier one.
    if (a < 0) continue;
    for (size_t j = i + 1; j < two.size(); j++) {
      int c = pl.GetIdx(two[j]), d = pl.GetIdx(two[j] + 1);
      // Direction does not matter. Dropped entries are overwritten with separators instead of
      // removed, so the positions in two stay valid: 3 4 -1 4 3 -1 becomes 3 4 -1 -1 -1 -1.
      if ((c == a && d == b) || (c == b && d == a)) {
        pl.SetIdx(-1, two[j]);
        pl.SetIdx(-1, two[j] + 1);
      }
    }
  }
  (void)n;
}

// Point where the line a-b meets the plane through o with normal n. The ends must lie on opposite
// sides, since n * d is the divisor. With a at height -1 and b at height 3, the point is a quarter
// of the way from a.
brVector PlanePnt(brVector const &o, brVector const &n, brVector const &a, brVector const &b) {
  brVector d = UnitOf(b - a);
  brVector x = a + (((o - a) * n) / (n * d)) * d;
  double sec = E::Sec();
  // Results within sec of an end become exactly that end, so neighbouring triangles yield the same
  // point.
  if ((x - a).IsZero(sec)) return a;
  if ((x - b).IsZero(sec)) return b;
  return x;
}

// A straight side of a face, as the boundary description reads its curves.
struct Side {
  brVector s, e;
  int CvType() const { return 1; }
  brVector StrPnt() const { return s; }
  brVector EndPnt() const { return e; }
  brVector StrVec() const { return e - s; }
  brVector EndVec() const { return e - s; }
  Side Reversed() const { return Side{e, s}; }
  // t runs from 0 at s to 1 at e. Null outputs are skipped, and the second derivative of a
  // straight side is zero.
  void Eval(double t, brVector *p, brVector *d1, brVector *d2) const {
    if (p) *p = s + t * (e - s);
    if (d1) *d1 = e - s;
    if (d2) *d2 = brVector();
  }
  // Newell's terms of the side, whose sum over a closed loop is its area normal.
  brVector AreaVec(double, double) const {
    // The parameters are ignored and the whole side is taken. Round the unit square in the XY
    // plane the Z terms add up to 0 + 1 + 0 + 0 = 1, its area.
    return brVector(0.5 * (e.Z() - s.Z()) * (s.Y() + e.Y()), 0.5 * (e.X() - s.X()) * (s.Z() + e.Z()),
                    0.5 * (e.Y() - s.Y()) * (s.X() + e.X()));
  }
};
// Closed loop of sides, from which CrossSeg takes a centre point and a normal for a face with any
// number of corners.
class FaceBound : public brBoundBase<Side, FaceBound> {};

}  // namespace

// Collects the distinct points where the faces meet a-b. The parameters in params match the
// returned points by position, with 0 at a and 1 at b, and both follow the order of the faces, not
// the order along the segment.
brArray<brVector> brPolygon::CrossSeg(brVector const &a, brVector const &b,
                                      brArray<double> *params) const {
  brArray<brVector> r;
  brArray<double> acc;
  double tol = E::Dist();
  brVector d = b - a;
  // A segment of no length has no line to give parameters along.
  if (d.IsZero(tol)) {
    if (params) params->Clear();
    return r;
  }
  auto accept = [&](double s) {
    brVector x = a + s * d;
    // An edge shared by two faces would give the same point twice, so a point within tol of an
    // accepted one is ignored.
    for (int k = 0; k < r.Size(); k++)
      if ((r[k] - x).IsZero(tol)) return;
    r.Insert(x, -1);
    acc.Insert(s, -1);
  };
  int np = PntSize(), first, end;
  for (int pos = 0; NextFace(pos, first, end) > 0; pos = end) {
    int n = end - first;
    if (n < 3) continue;
    brArray<brVector> cs(n);
    bool ok = true;
    for (int k = 0; k < n && ok; k++) {
      int i = GetIdx(first + k);
      if (i >= np) ok = false;
      else cs[k] = GetPnt(i);
    }
    if (!ok) continue;
    brBox box(cs[0], cs[0], 0, tol);
    for (int k = 1; k < n; k++) box.AddPnt(cs[k]);
    // Cheap rejection by the box of the corners before the loop is built.
    if (!box.IsCrossSeg(a, b, 0)) continue;
    FaceBound bound;
    bound.Resize(n, 0);
    // The modulo closes the loop with a side from the last corner back to the first.
    for (int k = 0; k < n; k++) bound[k] = Side{cs[k], cs[(k + 1) % n]};
    brVector c = bound.CenPnt(), nrm = bound.Normal(nullptr);
    if (nrm.IsZero(tol)) continue;
    // k is the change of height over the whole segment and ha the height of a, so the plane is
    // reached at -ha / k. Heights 2 at a and -2 at b give k = -4 and s = 0.5.
    double k = d * nrm, ha = (a - c) * nrm;
    if (std::fabs(k) > tol) {
      double s = -ha / k;
      if (brPntInLoop(cs.Data(), n, a + s * d, nrm, n == 3)) accept(s);
    } else if (std::fabs(ha) <= tol) {
      // The line lies in the face's plane: where it meets the sides.
      for (int j = 0; j < n; j++) {
        brVector const &u = cs[j], &v = cs[(j + 1) % n];
        brVector x;
        double s, t;
        int st = brLineCross(a, b, u, v, nullptr, &x, &s, &t);
        // The side runs along the line itself, so its two ends, projected onto the line, mark the
        // common stretch.
        if (st == brLINE_ONE) {
          brLineFoot(a, b, u, nullptr, &s);
          accept(s);
          brLineFoot(a, b, v, nullptr, &s);
          accept(s);
        } else if (st == brLINE_MEET) {
          // t is the position along the side. A value just outside 0 to 1 still counts when the
          // meeting point lies within tol of that end.
          if ((t >= 0.0 && t <= 1.0) || (t < 0.0 && (x - u).IsZero(tol)) ||
              (t > 1.0 && (x - v).IsZero(tol)))
            accept(s);
        }
      }
    }
  }
  if (params) *params = acc;
  return r;
}

// Hits are gathered triangle by triangle, so they are not sorted along the polyline, and a hit on
// an edge shared by two triangles can appear twice. The set must be flagged Cvx and be in groups
// of four; other groups are skipped.
brArray<brVector> brPolygon::Cross(brPolyln const &pl) const {
  if (!TstCvx()) throw brErrInvPolygon(brPolygonErr::kModule, brPolygonErr::kLineCrossPolyln);
  brArray<brVector> r;
  int n = IdxSize() / 4, np = pl.PntSize();
  for (int t = 0; t < n; t++) {
    if (!IsTriangle(*this, t)) continue;
    Tri tri(*this, t);
    for (int s = 0; s + 1 < pl.IdxSize(); s++) {
      int i = pl.GetIdx(s), j = pl.GetIdx(s + 1);
      // A negative entry separates two polylines, so no segment is formed across it.
      if (i < 0 || j < 0 || i >= np || j >= np) continue;
      brVector out[2];
      int c = TriSegCross(tri.p, pl.GetPnt(i), pl.GetPnt(j), out);
      for (int k = 0; k < c; k++) r.Insert(out[k], -1);
    }
  }
  return r;
}

brPolyln brPolygon::Cross(brPolygon const &other) const {
  if (!TstCvx() || !other.TstCvx())
    throw brErrInvPolygon(brPolygonErr::kModule, brPolygonErr::kLineCrossPolygon);
  brPolyln r;
  int n = IdxSize() / 4, m = other.IdxSize() / 4;
  // boxes and tris run in parallel: boxes[k] belongs to group tris[k] of the other set.
  std::vector<brBox> boxes;
  std::vector<int> tris;
  brBox all;
  bool first = true;
  for (int t = 0; t < n; t++) {
    if (!IsTriangle(*this, t)) continue;
    Tri a(*this, t);
    brBox ba = a.Box();
    // The other set's boxes are prepared at the first usable triangle, so nothing is built when
    // this set has none. Later triangles are first compared with the box around all of them.
    if (first) {
      for (int u = 0; u < m; u++) {
        if (!IsTriangle(other, u)) continue;
        brBox b = Tri(other, u).Box();
        all = boxes.empty() ? b : all.AddBox(b);
        boxes.push_back(b);
        tris.push_back(u);
      }
    } else if (boxes.empty() || !ba.IsCrossBox(all)) {
      continue;
    }
    first = false;
    for (size_t k = 0; k < tris.size(); k++) {
      if (!ba.IsCrossBox(boxes[k])) continue;
      Tri b(other, tris[k]);
      brPolyln piece = TriTriCross(a.p, b.p);
      // A single point is a mere touch and makes no line.
      if (piece.PntSize() >= 2) r.Add(piece);
    }
  }
  // A crossing along a shared edge is found from the triangles on both sides, and the duplicates
  // are removed here.
  JoinSegs(r);
  return r;
}

brPolyln brPolygon::CrossPlane(brVector const &org, brVector const &nrm) const {
  brPolyln r;
  brVector n = UnitOf(nrm);
  if (n.Length2() == 0.0) return r;  // no plane
  int np = PntSize();
  std::vector<signed char> cls;
  try {
    // Classes are kept per point, so triangles sharing a point agree on its side and the section
    // does not tear between them.
    cls.assign(np, 2);  // 2: not classified yet
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(brPolygonErr::kModule, brPolygonErr::kLineSectionMem);
  }
  double sec = E::Sec();
  auto classOf = [&](int i) {
    if (cls[i] == 2) {
      double s = n * (GetPnt(i) - org);
      // 1 is above the plane, -1 below, and 0 within sec of it.
      cls[i] = s > sec ? 1 : (s >= -sec ? 0 : -1);
    }
    return cls[i];
  };
  // Segments bring their own two points; JoinSegs merges the coincident ones at the end.
  auto seg = [&](brVector const &a, brVector const &b) {
    int k = r.PntSize();
    r.AddPnt(a);
    r.AddPnt(b);
    r.AddIdx(k);
    r.AddIdx(k + 1);
    r.AddIdx(-1);
  };
  int groups = IdxSize() / 4;
  for (int t = 0; t < groups; t++) {
    if (!IsTriangle(*this, t)) continue;
    int i[3] = {GetIdx(4 * t), GetIdx(4 * t + 1), GetIdx(4 * t + 2)};
    int c[3] = {classOf(i[0]), classOf(i[1]), classOf(i[2])};
    brVector p[3] = {GetPnt(i[0]), GetPnt(i[1]), GetPnt(i[2])};
    if ((c[0] == 1 && c[1] == 1 && c[2] == 1) || (c[0] == -1 && c[1] == -1 && c[2] == -1))
      continue;
    if (c[0] == 0) {
      // The triangle lies in the plane, so its whole outline is the section.
      if (c[1] == 0 && c[2] == 0) {
        seg(p[0], p[1]);
        seg(p[1], p[2]);
        seg(p[2], p[0]);
        continue;
      }
      if (c[1] == 0) {
        seg(p[0], p[1]);
        continue;
      }
      if (c[2] == 0) {
        seg(p[2], p[0]);
        continue;
      }
    } else if (c[1] == 0 && c[2] == 0) {
      seg(p[1], p[2]);
      continue;
    }
    // Exactly one corner on the plane: the segment from the crossing of the opposite edge.
    for (int k = 0; k < 3; k++) {
      if (c[k] != 0) continue;
      int a = (k + 1) % 3, b = (k + 2) % 3;
      // If the other two corners are on the same side, the plane touches just this corner and
      // there is no segment.
      if (c[a] != c[b]) seg(PlanePnt(org, n, p[a], p[b]), p[k]);
      break;
    }
    // Past this point the classes are 1 or -1 and not all equal, so one corner stands alone and
    // its two edges are cut. Classes 1, 1, -1 leave corner 2 alone, which gives edges 1-2 and 2-0.
    if (c[0] == 0 || c[1] == 0 || c[2] == 0) continue;
    // No corner on the plane: the two edges that cross it.
    if (c[0] == c[1])
      seg(PlanePnt(org, n, p[1], p[2]), PlanePnt(org, n, p[2], p[0]));
    else if (c[1] == c[2])
      seg(PlanePnt(org, n, p[0], p[1]), PlanePnt(org, n, p[2], p[0]));
    else
      seg(PlanePnt(org, n, p[0], p[1]), PlanePnt(org, n, p[1], p[2]));
  }
  JoinSegs(r);
  return r;
}
