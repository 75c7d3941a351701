// The level-0 tessellation entries of the surface library: one face from the divided sides,
// faces from the corners of the pieces a boundary is cut into, the division of a boundary,
// and the cutting of boundaries at concave corners.
#include <cmath>
#include <utility>
#include <vector>

#include "brError.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brSfLib0.h"
#include "brWorld.h"

namespace {

// Turns boundaries into polygons and cuts boundaries at their concave corners. PolyFace divides
// the sides into points and makes one face or, for some types, a chord boundary that is cut and
// triangulated; PolyFaceSf cuts or divides the boundary first and merges the results. Both end in
// CornerPolygon or PatchPolygon, which write points, attributes and index lists closed by -1.
// CutBound works through FindConcave, IsChordInside and CrossCutPlane: find a concave corner,
// choose a corner to join it to, check that nothing lies between, split, and treat both pieces the
// same way.
constexpr char kSrc[] = "brSfLib0Poly";
constexpr int kLineNoPoint = 2579;

// Too short a vector gives zero, and callers rely on that: FindConcave skips corners with a zero
// tangent, and CutBoundRec falls back to the boundary's normal.
brVector UnitOf(brVector v) {
  if (v.Length2() <= brGeomEps::Dist2()) return brVector();
  return v / std::sqrt(v.Length2());
}

// A side without curve data counts as the straight line between its ends.
bool IsStraight(brCurve const &c) { return !c.CvData() || c.CvType() == 1; }

// Mode 3 runs as mode 0 with ten times a positive tolerance.
void RewriteMode(int &mode, double &tol) {
  if (mode != 3) return;
  mode = 0;
  // A tolerance of 0.01 becomes 0.1; zero or a negative value passes unchanged.
  if (tol > 0.0) tol *= 10.0;
}

brVector Blend(brVector const &a, brVector const &b, double t) { return a * (1.0 - t) + b * t; }

}  // namespace

// ---- one face from the divided sides ------------------------------------------------------------

brPolygon brSfLib0::PolyFace(brBound const &B, int type, int fan, int mode, int normals, int count,
                             brSurface const *sf, double tol) {
  brTolScope scope(B);
  RewriteMode(mode, tol);
  int n = B.Size(0), flags = B.DataFlag();
  brVector S;
  // The plane's normal, turned with the surface's normal flag (a surface that is no plane has
  // none and refuses).
  if (normals) {
    // A common normal can come only from the surface, so asking for normals without one is an
    // error, even if the corners carry their own.
    if (!sf) throw brErrInvSurface(kSrc, kLineNoPoint);
    S = sf->PlnNrm();
    if (sf->TstNorm()) S = -S;
  }
  brPolygon P;
  brArray<double> prm;
  brArray<brVector> pts;
  for (int i = 0; i < n; i++) {
    prm.Clear();
    pts.Clear();
    B[i].Divide(mode, count, flags ? &prm : nullptr, &pts, tol);
    int j1 = (i + 1) % n;
    // The last point of each side is left out because the next side begins with it. Four sides
    // divided into three points each give 8 points, not 12. A side that yields fewer than two
    // points adds nothing.
    for (int j = 0; j + 1 < pts.Size(); j++) {
      double t = flags && j < prm.Size() ? prm[j] : 0.0;
      P.AddPnt(pts[j]);
      // Attributes belong to corners, so those of a divided point are mixed from the two ends of
      // its side by the parameter: at t 0.25 three quarters come from corner i. Normals are scaled
      // back to unit length, coordinates and colours are not.
      if (flags & 1) P.AddNorm(UnitOf(Blend(B.PntNorm(i), B.PntNorm(j1), t)));
      if (flags & 2) P.AddCrd(Blend(B.Coord(i), B.Coord(j1), t));
      if (flags & 4) P.AddCol(Blend(B.Color(i), B.Color(j1), t));
      P.AddIdx(P.PntSize() - 1);
    }
  }
  P.AddIdx(-1);
  if (P.PntSize() == 0) throw brErrNoIntpl(kSrc, kLineNoPoint);
  // These types do not return the outline as one face. The points become a boundary of straight
  // chords, which is cut at its concave corners and handed to CornerPolygon piece by piece.
  if (type == 2 || type == 6) {
    int k = P.PntSize();
    brBound L(k, flags);
    for (int s = 0; s < k; s++) {
      L[s].SetLine(P.GetPnt(s), P.GetPnt((s + 1) % k), 0.0);
      if (flags & 1) L.PntNorm(s) = P.GetNorm(s);
      if (flags & 2) L.Coord(s) = P.GetCrd(s);
      if (flags & 4) L.Color(s) = P.GetCol(s);
    }
    brArray<brBound> pieces = brSfLib0::PolyBoundArr(L, 2);
    brPolygon R;
    // When the corners have no normals but normals are wanted, CornerPolygon is told to make none,
    // and every point, added centres included, then gets the surface normal S.
    bool own = (flags & 1) || !normals;
    CornerPolygon(R, pieces, own ? normals : 0, fan);
    if (!own) {
      R.ClrNorm();
      for (int p = 0; p < R.PntSize(); p++) R.AddNorm(S);
    }
    return R;
  }
  if (normals && !(flags & 1))
    for (int p = 0; p < P.PntSize(); p++) P.AddNorm(S);
  // Fewer than three points would leave a face too short. The closing -1 is taken off, the last
  // index repeated until there are three, and -1 put back: 0, 1, -1 becomes 0, 1, 1, -1.
  if (P.IdxSize() < 4) {
    brArray<int> &idx = P.GetIdx_();
    idx.Resize(idx.Size() - 1);
    while (idx.Size() < 3) idx.Insert(idx[idx.Size() - 1], -1);
    idx.Insert(-1, -1);
  }
  P.GetFlag_() = 1;
  return P;
}

// ---- polygons of a boundary through its pieces ----------------------------------------------------

brPolygon brSfLib0::PolyFaceSf(brBound const &B, int type, int mode, int normals, int count, double tol) {
  brTolScope scope(B);
  RewriteMode(mode, tol);
  // Type 4 takes the whole boundary as one region with the patches made for it, type 5 lets
  // DivideBound find regions and patches. Both finish in PatchPolygon.
  if (type == 4 || type == 5) {
    brArray<brBound> regions;
    brArray<brSurface> patches;
    brArray<int> kinds;
    brArray<brVector> mids;
    if (type == 4) {
      patches = brSfLib0::PolyFaceArr(B, 4);
      kinds.Insert(0, -1);
      regions.Insert(B, -1);
    } else {
      MarkCorners(B);
      DivideBound(regions, B, &patches, &kinds, &mids, mode, count, tol);
    }
    brPolygon R;
    return PatchPolygon(R, regions, patches, kinds, mids, mode, normals, count, tol);
  }
  if (type == 6) {
    brArray<brBound> pieces = brSfLib0::PolyBoundArr(B, 6);
    brPolygon acc;
    acc.GetFlag_() = 3;
    bool any = false;
    brArray<brVector> mids;  // grows over the pieces
    for (int i = 0; i < pieces.Size(); i++) {
      // Regions, patches and kinds start empty for every piece while mids keeps its earlier
      // entries, so moving the declarations in or out of the loop changes what PatchPolygon
      // receives.
      brArray<brBound> regions;
      brArray<brSurface> patches;
      brArray<int> kinds;
      // The pieces' own corner analysis: what they carry names the whole boundary's sides.
      MarkCorners(pieces[i]);
      DivideBound(regions, pieces[i], &patches, &kinds, &mids, mode, count, tol);
      brPolygon one;
      PatchPolygon(one, regions, patches, kinds, mids, mode, normals, count, tol);
      if (!any) {
        // The first polygon is copied rather than merged, so the result takes over its flags and
        // attributes; with no pieces, the empty polygon with flag 3 is returned.
        acc = one;
        any = true;
      } else {
        acc.Merge(one);
      }
    }
    return acc;
  }
  brArray<brBound> pieces = brSfLib0::PolyBoundArr(B, type);
  brPolygon R;
  CornerPolygon(R, pieces, normals, 1);
  return R;
}

// ---- faces from corners ---------------------------------------------------------------------------

brPolygon &brSfLib0::CornerPolygon(brPolygon &out, brArray<brBound> const &regions, int normals, int fan) {
  // The result is built apart and assigned to out at the end, so earlier content of out is
  // replaced, not extended.
  brPolygon R;
  double sec = brGeomEps::Sec(), dist = brGeomEps::Dist();
  for (int r = 0; r < regions.Size(); r++) {
    brBound const &B = regions[r];
    // f0 is the index of this region's first point in the common list. Indices within the region
    // start at 0 and need f0 added.
    int n = B.Size(0), flags = B.DataFlag(), f0 = R.PntSize();
    if (n < 1) continue;
    brVector N = B.Normal(nullptr), C = B.CenPnt(), CN = N, CT, CC;
    if (normals && (flags & 1)) {
      brVector s;
      for (int i = 0; i < n; i++) s += B.PntNorm(i);
      CN = UnitOf(s);
    }
    for (int i = 0; i < n; i++) {
      if (flags & 2) CT += B.Coord(i);
      if (flags & 4) CC += B.Color(i);
    }
    CT /= n;
    CC /= n;
    bool fanned = false;
    // With fan set, more than four corners always get a centre point. Otherwise a region of four
    // or more gets one only if a corner leaves the plane through its centre; a region with no
    // usable normal skips that test.
    if (n > 4 && fan) {
      fanned = true;
    } else if (n >= 4 && !N.IsZero(dist)) {
      for (int i = 0; i < n && !fanned; i++)
        if (!B[i].StrPnt().IsOnPlane(C, N, sec)) fanned = true;
    }
    for (int i = 0; i < n; i++) {
      R.AddPnt(B[i].StrPnt());
      if (normals) R.AddNorm((flags & 1) ? B.PntNorm(i) : N);
      if (flags & 2) R.AddCrd(B.Coord(i));
      if (flags & 4) R.AddCol(B.Color(i));
    }
    if (fanned) {
      int c = R.PntSize();
      R.AddPnt(C);
      if (normals) R.AddNorm(CN);
      if (flags & 2) R.AddCrd(CT);
      if (flags & 4) R.AddCol(CC);
      // One triangle per side, each starting at the centre: five corners with f0 0 put the centre
      // at 5 and give 5 0 1, 5 1 2, up to 5 4 0. The last one must wrap back to f0.
      for (int i = 0; i < n; i++) {
        R.AddIdx(c);
        R.AddIdx(f0 + i);
        R.AddIdx(i + 1 < n ? f0 + i + 1 : f0);
        R.AddIdx(-1);
      }
    } else if (n == 4) {
      brVector P0 = B[0].StrPnt(), P1 = B[1].StrPnt(), P2 = B[2].StrPnt(), P3 = B[3].StrPnt();
      static int const kAlong13[] = {0, 1, 3, -1, 1, 2, 3, -1};
      static int const kAlong02[] = {0, 1, 2, -1, 0, 2, 3, -1};
      // The four corners are split along the shorter diagonal, which avoids needlessly thin
      // triangles; equal diagonals split along 0-2.
      int const *t = (P2 - P0).Length2() > (P3 - P1).Length2() ? kAlong13 : kAlong02;
      for (int k = 0; k < 8; k++) R.AddIdx(t[k] < 0 ? -1 : f0 + t[k]);
    } else {
      for (int i = 0; i < n; i++) R.AddIdx(f0 + i);
      // A region with one or two corners repeats its first point to fill a triangle: two corners
      // give 0, 1, 0.
      for (int i = n; i < 3; i++) R.AddIdx(f0);
      R.AddIdx(-1);
    }
  }
  R.GetFlag_() = 3;
  out = R;
  return out;
}

// ---- cutting at concave corners ---------------------------------------------------------------

namespace {

brVector InTan(brBound const &B, int i) {
  int n = B.Size(0);
  return UnitOf(B[(i + n - 1) % n].EndVec());
}
brVector OutTan(brBound const &B, int i) { return UnitOf(B[i].StrVec()); }

// The crossing of a straight segment a-b with the plane through o with unit normal nrm: 3 and
// the parameter when it crosses in one point, 0 when parallel: as for a line crossing a plane,
// a segment whose ends lie at heights within the distance tolerance of each other runs along
// the plane (a crossing placed from so small a difference would lie anywhere on it).
int SegPlane(brVector const &a, brVector const &b, brVector const &o, brVector const &nrm, double *t) {
  // The heights are signed. With da 1 and db -3 the crossing lies at 1/4 of the segment. The
  // parameter is not limited to the segment: da 1 and db 2 give -1, so the caller has to check the
  // range.
  double da = (a - o) * nrm, db = (b - o) * nrm, d = da - db;
  if (std::fabs(d) <= brGeomEps::Dist()) return 0;
  *t = da / d;
  return 3;
}

// One boundary made of sides from..to-1 of B (cyclic) and a closing side.
brBound Piece(brBound const &B, int from, int to, brCurve const &close) {
  int n = B.Size(0), flags = B.DataFlag();
  // Counts the sides cyclically and adds the closing one. With n 6, from 4 and to 1 the remainder
  // is 3, so m is 4: sides 4, 5 and 0 plus the closing side. The added n is needed because % keeps
  // the negative sign.
  int m = ((to - from) % n + n) % n + 1;
  brBound r(m, flags);
  for (int s = 0; s < m - 1; s++) {
    int i = (from + s) % n;
    r.Curve(s) = B.Curve(i);
    r.Cross(s) = B.Cross(i);
    if (flags & 1) r.PntNorm(s) = B.PntNorm(i);
    if (flags & 2) r.Coord(s) = B.Coord(i);
    if (flags & 4) r.Color(s) = B.Color(i);
  }
  // The closing side starts at corner to, so it takes that corner's attributes.
  int c = to % n;
  r.Curve(m - 1) = close;
  if (flags & 1) r.PntNorm(m - 1) = B.PntNorm(c);
  if (flags & 2) r.Coord(m - 1) = B.Coord(c);
  if (flags & 4) r.Color(m - 1) = B.Color(c);
  return r;
}

}  // namespace

// Measures angles about n from the outgoing side: p is inside when its angle is smaller than that
// of the reversed incoming side. At a square corner with a (1,0) and b (0,1) the opening is 90
// degrees, and a p pointing to (-1,1) lies at 45, inside. The comparison is strict, so running
// back along the incoming side is not inside.
int brSfLib0::IsInCorner(brVector const &p, brVector const &a, brVector const &b, brVector const &n) {
  brVector r = UnitOf(-a), o = UnitOf(b);
  double td = brGeomEps::Dist();
  double alpha = o.Angle(p, n, td), beta = o.Angle(r, n, td);
  return beta > alpha ? 1 : 0;
}

// Looks only at the directions at the two ends. A chord can pass here and still cross a side in
// between, which CutBoundRec tests separately.
int brSfLib0::IsChordInside(brBound const &B, brVector const &n, int a, int b) {
  brVector d = UnitOf(B[b].StrPnt() - B[a].StrPnt());
  return IsInCorner(d, InTan(B, a), OutTan(B, a), n) && IsInCorner(-d, InTan(B, b), OutTan(B, b), n) ? 1 : 0;
}

// Returns the first concave corner at or after start. If there is none, index is n and the frame
// vectors are zero. The frame is appended as four vectors: the corner point, the direction into
// the region, the normal and the third axis, so callers pass an empty array.
int brSfLib0::FindConcave(brBound const &B, int start, int *index, brArray<brVector> *frame) {
  int n = B.Size(0);
  brVector l = UnitOf(B.Normal(nullptr)), g, f, e, d;
  double tp = brGeomEps::Prm(), tr = brGeomEps::Cur().RatioTol();
  if (tr < 0.0) tr = brGeomEps::Dist();
  int found = n;
  for (int D = start < 0 ? 0 : start; D < n && found == n; D++) {
    brVector E = InTan(B, D), S = OutTan(B, D);
    if (E.IsZero(brGeomEps::Dist()) || S.IsZero(brGeomEps::Dist())) continue;
    brCurve const &prev = B[(D + n - 1) % n];
    if (prev.Continuity(B[D], 1) == 1) {
      // At a smooth joint the tangents show no turn, so curvature decides. Two straight sides have
      // none; otherwise ff points into the region, and a curvature vector against it on either
      // side means the boundary bends inward.
      if (IsStraight(prev) && IsStraight(B[D])) continue;
      brVector ff = UnitOf(l % S), K1 = prev.Curvature(1.0), K2 = B[D].Curvature(0.0);
      if (ff * K1 < -tr || ff * K2 < -tr) {
        found = D;
        g = B[D].StrPnt();
        f = ff;
        e = l;
        d = UnitOf(f % e);
      }
    } else if (UnitOf(E % S) * l < -tp) {
      // The turn from incoming to outgoing tangent runs against the boundary's normal. With the
      // normal along z, E (1,0) and S (0,-1), the difference E - S points to (1,1), which halves
      // the region's opening at this corner.
      found = D;
      g = B[D].StrPnt();
      f = UnitOf(E - S);
      d = UnitOf(f % l);
      e = UnitOf(d % f);
    }
  }
  if (index) *index = found;
  if (frame) {
    frame->Insert(g, -1);
    frame->Insert(f, -1);
    frame->Insert(e, -1);
    frame->Insert(d, -1);
  }
  return found < n ? 1 : 0;
}

// Returns 1 with the point X and its plane coordinates u and v when the side meets the plane, else
// 0 with the outputs untouched.
int brSfLib0::CrossCutPlane(brSfPlane const &P, brCurve const &c, brVector &X, double &u, double &v) {
  double tp = brGeomEps::Prm(), td = brGeomEps::Dist();
  brVector const o = P.PlnOrg(), ax = P.PlnAxU(), nrm = P.PlnNrm();
  auto at = [&](brVector const &Y) {
    X = Y;
    P.ProjPnt(Y, nullptr, &u, &v);
    return 1;
  };
  brVector A = c.StrPnt(), B = c.EndPnt();
  // A side lying in the plane counts from its start when it runs back towards the origin.
  auto inPlane = [&]() {
    double ua = ax * (A - o), ub = ax * (B - o);
    return ua - ub <= td && ua > td ? at(A) : 0;
  };
  auto straight = [&]() {
    double t = 0.0;
    // The range includes the start and leaves out the end, so a crossing at a corner shared by two
    // sides is counted for the side that begins there, not for both.
    if (SegPlane(A, B, o, nrm, &t) == 3) return t >= -tp && t < 1.0 - tp ? at(A + (B - A) * t) : 0;
    return inPlane();
  };
  if (IsStraight(c)) return straight();
  brCurve tmp(c);
  if (!tmp.BoxCache(0).IsCrossPln(o, nrm)) return 0;
  brCurve line;
  // A curved side is crossed with the plane's u axis only, not with the whole plane; among several
  // crossings the one nearest the origin counts.
  line.SetLine(o, o + ax, 0.0);
  brArray<brVector> here, there;
  brArray<double> th, tt;
  int code = c.CrossLine(line, &here, &there, &th, &tt);
  if (code == 3 && here.Size() > 0) {
    int best = 0;
    for (int i = 1; i < here.Size(); i++)
      if ((here[i] - o).Length2() < (here[best] - o).Length2()) best = i;
    double t = best < th.Size() ? th[best] : 0.0;
    return t >= -tp && t < 1.0 - tp ? at(here[best]) : 0;
  }
  return code == 1 ? inPlane() : 0;
}

brArray<brBound> brSfLib0::CutBound(brBound const &B, int kind) {
  brArray<brBound> pieces;
  if (B.Size(0) <= 2) {
    pieces.Insert(B, -1);
    return pieces;
  }
  CutBoundRec(B, kind, pieces);
  return pieces;
}

// The cuts run on an explicit stack (the A piece of every cut first), so that the depth of a
// boundary with many concave corners costs heap, not call stack.
void brSfLib0::CutBoundRec(brBound const &B0, int kind, brArray<brBound> &pieces) {
  std::vector<brBound> work;
  work.push_back(B0);
  double td = brGeomEps::Dist(), tp = brGeomEps::Prm();
  while (!work.empty()) {
    brBound B = work.back();
    work.pop_back();
    int n = B.Size(0);
    // Three sides or fewer cannot be cut into smaller pieces and go out as they are.
    if (n <= 3) {
      pieces.Insert(B, -1);
      continue;
    }
    brVector U = UnitOf(B.Normal(nullptr));
    int k = -1, T = -1;
    // Goes through the concave corners until one has a usable partner T. If FindConcave finds no
    // more, T stays -1 and the boundary goes out whole.
    for (int start = 0; start < n && T < 0; start++) {
      brArray<brVector> fr;
      int idx = n;
      if (!FindConcave(B, start, &idx, &fr)) break;
      k = idx;
      brVector g = fr[0], f = fr[1], e = fr[2];
      brVector dvec = fr[3];
      if (n == 4) {
        // With four sides the opposite corner is the only one that is not a neighbour, so it is
        // taken without the chord tests.
        T = (k + 2) % 4;
        break;
      }
      int t = (k + 1) % n;
      for (int pass = 0; pass <= n && T < 0; pass++) {
        bool cand = false;
        if (pass == 0) {
          brSfPlane P1(1.0, 1.0, g, f, e, dvec, 0.0, 0.0, 1.0, 1.0);
          int hit = -1;
          double far = -1.0;
          // The two sides at corner k and the one after them are left out, because a target at
          // their starts would be k itself or a neighbour. The farthest side met by the plane
          // halving the corner wins.
          for (int s = 2; s <= n - 2; s++) {
            int i = (k + s) % n;
            brVector X;
            double u = 0.0, v = 0.0;
            if (CrossCutPlane(P1, B[i], X, u, v) && u > 0.0 && IsChordInside(B, U, k, i)) {
              double dist = (X - g).Length();
              if (hit < 0 || dist > far) {
                hit = i;
                far = dist;
              }
            }
          }
          if (hit >= 0) {
            t = hit;
            brVector J = UnitOf(B[t].StrPnt() - g), O = UnitOf(B[t].EndPnt() - g);
            int t1 = (t + 1) % n;
            // Of the two ends of the side that was hit, the one lying closer to the halving
            // direction is the better target, unless it is a neighbour of k.
            if (f * J < f * O && t1 != (k + 1) % n && t1 != (k + n - 1) % n) t = t1;
            cand = true;
          }
        } else {
          // Later passes move on from the last candidate to the next corner whose chord starts and
          // ends inside, stopping before the neighbour of k.
          for (int c = (t + 1) % n; c != (k + n - 1) % n && c != k; c = (c + 1) % n) {
            if (IsChordInside(B, U, k, c)) {
              t = c;
              cand = true;
              break;
            }
          }
          // t stays where it is, so every later pass would scan the same corners in vain.
          if (!cand) break;
        }
        if (!cand) continue;
        double L = (B[t].StrPnt() - g).Length();
        brVector R = UnitOf(B[t].StrPnt() - g), Q = UnitOf(R % U), W = UnitOf(Q % R);
        // This plane holds the chord and the boundary's normal. A side crossing it ahead of g and
        // nearer than the target blocks the cut. Side t is skipped because it starts at the target
        // itself.
        brSfPlane P2(1.0, 1.0, g, R, W, Q, 0.0, 0.0, 1.0, 1.0);
        bool blocked = false;
        for (int s = 1; s <= n - 2 && !blocked; s++) {
          int i = (k + s) % n;
          if (i == t) continue;
          brVector X;
          double u = 0.0, v = 0.0;
          if (CrossCutPlane(P2, B[i], X, u, v) && u >= 0.0 && (X - g).Length() < L) blocked = true;
        }
        if (!blocked) T = t;
      }
      // Every start up to k finds corner k again, with the same outcome: go on after it.
      if (T < 0) start = k;
    }
    // No concave corner, or none that can be joined: the boundary is handed out uncut, so a piece
    // may still be concave.
    if (T < 0 || k < 0) {
      pieces.Insert(B, -1);
      continue;
    }
    brVector C0 = B[k].StrPnt(), C3 = B[T].StrPnt();
    brCurve X, Y;
    if (kind == 2) {
      X.SetLine(C0, C3, 0.0);
      Y.SetLine(C3, C0, 0.0);
    } else {
      brVector a0 = InTan(B, k), b0 = OutTan(B, k), a1 = InTan(B, T), b1 = OutTan(B, T);
      brVector M = UnitOf(b0 % a0), Mt = UnitOf(b1 % a1);
      brVector Nk = B[(k + n - 1) % n].Continuity(B[k], 1) == 1 || M.IsZero(td) ? U : M;
      // At the concave corner k the product b0 % a0 already points to the side of U. T may be
      // convex, where the product points the other way and has to be turned.
      brVector NT = B[(T + n - 1) % n].Continuity(B[T], 1) == 1 || Mt.IsZero(td) ? U : (Mt * U < -tp ? -Mt : Mt);
      double L = (C3 - C0).Length();
      brVector R = UnitOf(C3 - C0);
      brArray<brVector> fr;
      int idx = 0;
      FindConcave(B, k, &idx, &fr);
      // The cut leaves along the chord, laid into the corner's tangent plane, if the chord lies
      // within the corner; otherwise it leaves along the halving direction. FindConcave started at
      // k finds k again, so fr[1] belongs to this corner.
      brVector D0 = IsInCorner(R, a0, b0, Nk) ? UnitOf(R - Nk * (Nk * R)) : fr[1];
      brVector D1 = IsInCorner(-R, a1, b1, NT) ? UnitOf(R - NT * (NT * R)) : UnitOf(a1 - b1);
      // The inner control points sit a third of the chord length from the ends. If both fall on
      // the chord's own thirds the curve is a straight line and is stored as one.
      brVector cp[4] = {C0, C0 + D0 * (L / 3.0), C3 - D1 * (L / 3.0), C3};
      if ((cp[1] - (C0 * 2.0 + C3) / 3.0).IsZero(td) && (cp[2] - (C0 + C3 * 2.0) / 3.0).IsZero(td))
        X.SetLine(C0, C3, 0.0);
      else
        X.SetBez3(cp, 0.0);
      // Both pieces share this edge and run along it in opposite directions, which keeps each of
      // them closed in the order of its sides.
      Y = X.Copy();
      Y.Reverse();
    }
    // A before B' in the output: B' goes on the stack first.
    work.push_back(Piece(B, T, k, X));
    work.push_back(Piece(B, k, T, Y));
  }
}
