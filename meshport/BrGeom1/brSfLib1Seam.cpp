// Parameter-plane boundaries at seams and poles: pole points doubled along the collapsed side,
// runs of seam points moved to the copy of the seam that fits their neighbours, a boundary
// around the seam opened; and short detours along the border of the square merged away.
#include <cmath>
#include <vector>

#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brSfLib0.h"

namespace {

// One corner of a boundary while it is reworked: it carries the start point of a side with that
// side's coordinate, colour, points entry and flag, so that doubling or dropping a corner keeps
// all of them in step.
struct Corner {
  brVector p;
  // 0 is an ordinary corner and 1 one close to the seam. Negative codes are pole points: -4 at u =
  // 0, -2 at u = 1, -1 at v = 0, -3 at v = 1.
  int code = 0;
  brVector crd, col;
  brVector pnt;  // the entry of the points list
  int flag = 1;
};

// A straight side in the kind of the boundary's sides: parameter-space when s is not 0.
void Line(brCurve &c, brVector const &a, brVector const &b, int s) {
  if (s)
    c.SetLine(a, b, static_cast<brSfData *>(nullptr));
  else
    c.SetLine(a, b, brGeomEps::Dist());
}

}  // namespace

// Works on one boundary at a time: each corner is coded, runs of coded corners are shifted by a
// whole period, and the sides are rebuilt as straight lines between the corners. With dir 1 the
// seam coordinate is u and the poles lie at v = 0 and v = 1; with dir 3 the roles of u and v are
// swapped. The lists points and flags run over the sides of all boundaries in order and are
// replaced at the end.
void brSfLib1::UnwrapBound(brSurface const &S, int orient, int dir, int seam, brArray<brBound> &bounds,
                           brArray<brVector> *points, brArray<int> *flags) {
  if (bounds.Size() < 1 || bounds[0].Size(0) < 1) return;
  int s = bounds[0][0].SpType();
  // The value -1 makes the side a pole in the tests below; any other nonzero value still turns on
  // the dropping of coinciding corners further down.
  int d1 = dir == 1 ? S.SfData()->IsDegen(3, brGeomEps::Dist()) : S.SfData()->IsDegen(1, brGeomEps::Dist());
  int d2 = dir == 1 ? S.SfData()->IsDegen(4, brGeomEps::Dist()) : S.SfData()->IsDegen(2, brGeomEps::Dist());
  double dt = brGeomEps::Dist();
  brVector pole1, pole2;
  if (dir == 1) {
    if (d1 == -1) S.Eval(0.5, 0.0, &pole1, nullptr, nullptr, nullptr);
    if (d2 == -1) S.Eval(0.5, 1.0, &pole2, nullptr, nullptr, nullptr);
  } else {
    if (d1 == -1) S.Eval(0.0, 0.5, &pole1, nullptr, nullptr, nullptr);
    if (d2 == -1) S.Eval(1.0, 0.5, &pole2, nullptr, nullptr, nullptr);
  }
  auto seamOf = [&](brVector const &c) { return dir == 1 ? c.X() : c.Y(); };
  auto setSeam = [&](brVector &c, double x) {
    if (dir == 1)
      c.X_() = x;
    else
      c.Y_() = x;
  };
  brArray<brVector> outPts;
  brArray<int> outFl;
  int offset = 0;
  for (int b = 0; b < bounds.Size(); b++) {
    brBound &B = bounds[b];
    int n = B.Size(0);
    int tex = B.Size(2) == n && n > 0, colr = B.Size(4) == n && n > 0;
    std::vector<Corner> cs;
    for (int k = 0; k < n; k++) {
      Corner c;
      c.p = B[k].StrPnt();
      c.p.Z_() = 0.0;
      if (tex) c.crd = B.Coord(k);
      if (colr) c.col = B.Color(k);
      // Entries beyond the end of a short list are not read; the corner then keeps its default
      // point or flag.
      if (points && offset + k < points->Size()) c.pnt = (*points)[offset + k];
      if (flags && offset + k < flags->Size()) c.flag = (*flags)[offset + k];
      brVector X;
      S.Eval(c.p.X(), c.p.Y(), &X, nullptr, nullptr, nullptr);
      Corner ins = c;
      ins.pnt = X;
      ins.flag = 1;
      // Poles are recognised by distance in space, since the coordinate along the collapsed side
      // is arbitrary there. The corner goes to one end of that side and its twin to the other: v =
      // 0.7 at the pole u = 0 gives v = 1 for the corner and (0, 0) for the twin. The push order
      // differs between the two poles of a direction, as the twin comes first at u = 0 and last at
      // u = 1.
      if (dir == 3 && d1 == -1 && (X - pole1).IsZero(dt)) {
        double v2 = c.p.Y() > 0.5 ? 1.0 : 0.0;
        c.p = brVector(c.p.X(), v2, 0);
        c.code = ins.code = -4;
        ins.p = brVector(0, 1 - v2, 0);
        cs.push_back(ins);
        cs.push_back(c);
      } else if (dir == 3 && d2 == -1 && (X - pole2).IsZero(dt)) {
        double v2 = c.p.Y() > 0.5 ? 1.0 : 0.0;
        c.p = brVector(c.p.X(), v2, 0);
        c.code = ins.code = -2;
        ins.p = brVector(1, 1 - v2, 0);
        cs.push_back(c);
        cs.push_back(ins);
      } else if (dir == 1 && d1 == -1 && (X - pole1).IsZero(dt)) {
        double u2 = c.p.X() > 0.5 ? 1.0 : 0.0;
        c.p = brVector(u2, c.p.Y(), 0);
        c.code = ins.code = -1;
        ins.p = brVector(1 - u2, 0, 0);
        cs.push_back(c);
        cs.push_back(ins);
      } else if (dir == 1 && d2 == -1 && (X - pole2).IsZero(dt)) {
        double u2 = c.p.X() > 0.5 ? 1.0 : 0.0;
        c.p = brVector(u2, c.p.Y(), 0);
        c.code = ins.code = -3;
        ins.p = brVector(1 - u2, 1, 0);
        cs.push_back(ins);
        cs.push_back(c);
      } else {
        double x = seamOf(c.p);
        if (seam && (x <= 0.001 || x >= 0.999)) c.code = 1;
        cs.push_back(c);
      }
    }
    // Advances by the old number of sides, not by the number of corners, because points and flags
    // keep their old layout until the loop over the boundaries has ended.
    offset += n;
    int m = static_cast<int>(cs.size());
    bool changed = false;
    for (Corner const &c : cs)
      if (c.code) changed = true;
    if (changed) {
      // Indices wrap in both directions, so a run may cross the end of the list and i - 1 is valid
      // at 0.
      auto at = [&](int i) -> Corner & { return cs[static_cast<size_t>(((i % m) + m) % m)]; };
      // A run begins after an ordinary corner or between two pole points. The two halves of a
      // doubled pole thus fall into different runs and can move to different copies of the seam.
      auto isStart = [&](int i) {
        return at(i).code != 0 && (at(i - 1).code == 0 || (at(i).code < 0 && at(i - 1).code < 0));
      };
      // Stays -1 when no coded corner follows an ordinary one, which in a changed boundary means
      // that every corner is coded.
      int R0 = -1;
      for (int i = 0; i < m && R0 < 0; i++)
        if (at(i).code != 0 && at(i - 1).code == 0) R0 = i;
      if (R0 >= 0) {
        int R = R0;
        // The guard bounds the walk over the runs, which normally ends when it comes back to R0.
        for (int guard = 0; guard <= m; guard++) {
          int S2 = R;
          for (int step = 0; step < m; step++) {
            if (at(S2 + 1).code == 0) break;
            if (at(S2).code < 0 && at(S2 + 1).code < 0) break;
            S2++;
          }
          // P and N are the neighbours just outside the run from R to S2.
          int P = R - 1, N = S2 + 1;
          // A run that meets a point of a different pole at either end is left where it is.
          bool skip = at(R).code < 0 && at(P).code < 0 && at(R).code != at(P).code;
          if (!skip && !(at(S2).code < 0 && at(N).code < 0 && at(S2).code != at(N).code)) {
            // The two candidate places of a corner, one period apart: lower turns 1.0 into 0.0 and
            // 0.999 into -0.001, upper turns 0.0 into 1.0. Values may therefore leave the unit
            // square slightly.
            auto lower = [&](brVector c) {
              double x = seamOf(c);
              setSeam(c, x > 0.5 ? x - 1 : x);
              return c;
            };
            auto upper = [&](brVector c) {
              double x = seamOf(c);
              setSeam(c, x <= 0.5 ? x + 1 : x);
              return c;
            };
            brVector A1 = lower(at(R).p), A2 = upper(at(R).p), C1 = lower(at(S2).p), C2 = upper(at(S2).p);
            brVector Bp = at(P).p, Dp = at(N).p;
            // When the neighbour is the other half of a doubled pole, the middle of the two stands
            // in for it. With the halves at 0 and 1 that is 0.5, equally far from both candidates,
            // so the other end of the run decides.
            if (at(P).code < 0 && at(R).code < 0) Bp = (at(P).p + at(R).p) / 2.0;
            if (at(N).code < 0 && at(S2).code < 0) Dp = (at(N).p + at(S2).p) / 2.0;
            // Compares the lengths of the links to both neighbours. A single corner at u = 0
            // between neighbours at u = 0.9 and equal v costs 0.9 + 0.9 below and 0.1 + 0.1 above,
            // so it moves to u = 1. A tie goes to the lower copy.
            bool up = (A1 - Bp).Length() + (C1 - Dp).Length() > (A2 - Bp).Length() + (C2 - Dp).Length();
            for (int i = R; i <= S2; i++) {
              brVector &c = at(i).p;
              double x = seamOf(c);
              if (up && x <= 0.5) setSeam(c, x + 1);
              if (!up && x > 0.5) setSeam(c, x - 1);
            }
            // Where the boundary follows the seam into a pole and leaves along the seam again, the
            // two pole points must lie on opposite copies, or the collapsed side between them
            // would have no length.
            if (at(S2).code < 0 && at(N).code < 0 && at(S2 - 1).code >= 1 && at(N + 1).code >= 1) {
              double xs = seamOf(at(S2).p), xn = seamOf(at(N).p);
              if (xs > 0.5 && xn > 0.5) setSeam(at(N).p, xn - 1);
              if (xs <= 0.5 && xn <= 0.5) setSeam(at(N).p, xn + 1);
            }
            auto along = [&](Corner &pole, Corner const &nb) {
              if (pole.code == -4 || pole.code == -2)
                pole.p.Y_() = nb.p.Y();
              else
                pole.p.X_() = nb.p.X();
            };
            // A pole point next to an ordinary corner takes that corner's seam coordinate, so the
            // side into the pole is a parameter line. This comes after the shift, which would
            // otherwise move it again.
            if (at(R).code < 0 && at(P).code == 0) along(at(R), at(P));
            if (at(S2).code < 0 && at(N).code == 0) along(at(S2), at(N));
          }
          int next = -1;
          for (int i = N; i < N + m; i++)
            if (isStart(i)) {
              next = ((i % m) + m) % m;
              break;
            }
          if (next < 0 || next == R0) break;
          R = next;
        }
      } else if (cs[0].code != 0) {
        // All corners lie on the seam or a pole, so there is no neighbour to decide by. The
        // boundary is split at its lowest and highest corner in the other coordinate, and each
        // stretch gets its own copy of the seam.
        for (Corner &c : cs) setSeam(c.p, 0.0);
        auto other = [&](Corner const &c) { return dir == 1 ? c.p.Y() : c.p.X(); };
        int e = 0, mx = 0;
        for (int i = 1; i < m; i++) {
          if (other(cs[static_cast<size_t>(i)]) < other(cs[static_cast<size_t>(e)])) e = i;
          if (other(cs[static_cast<size_t>(i)]) > other(cs[static_cast<size_t>(mx)])) mx = i;
        }
        // If the extreme corner is followed by one at the same place, the split falls between the
        // two, so one stays on each copy.
        if ((at(e + 1).p - at(e).p).IsZero(dt)) e = (e + 1) % m;
        if ((at(mx + 1).p - at(mx).p).IsZero(dt)) mx = (mx + 1) % m;
        // With orient 0 the result runs counterclockwise: for dir 1 it goes up at u = 1 and back
        // down at u = 0. A nonzero orient reverses this.
        double first = dir == 3 ? (orient ? 1.0 : 0.0) : (orient ? 0.0 : 1.0);
        for (int i = e; i != mx; i = (i + 1) % m) setSeam(cs[static_cast<size_t>(i)].p, first);
        for (int i = mx; i != e; i = (i + 1) % m) setSeam(cs[static_cast<size_t>(i)].p, 1.0 - first);
      }
    }
    // The boundary stays as it is, but its entries must still be copied, or those of later
    // boundaries would shift. No corner was doubled here, so cs has exactly n entries.
    if (!changed) {
      for (int k = 0; k < n; k++) {
        if (points) outPts.Insert(cs[static_cast<size_t>(k)].pnt, -1);
        if (flags) outFl.Insert(cs[static_cast<size_t>(k)].flag, -1);
      }
      continue;
    }
    std::vector<Corner> kept;
    for (int k = 0; k < m; k++) {
      Corner const &c = cs[static_cast<size_t>(k)], &nx = cs[static_cast<size_t>((k + 1) % m)];
      // Of corners that coincide with their successor the last one is kept, together with its
      // attributes.
      if ((d1 == 0 && d2 == 0) || !(nx.p - c.p).IsZero(dt)) kept.push_back(c);
    }
    int km = static_cast<int>(kept.size());
    int fl = (tex ? 2 : 0) | (colr ? 4 : 0);
    brBound nb(km, fl);
    for (int k = 0; k < km; k++) {
      Corner const &c = kept[static_cast<size_t>(k)];
      Line(nb[k], c.p, kept[static_cast<size_t>((k + 1) % km)].p, s);
      if (tex) nb.Coord(k) = c.crd;
      if (colr) nb.Color(k) = c.col;
      if (points) outPts.Insert(c.pnt, -1);
      if (flags) outFl.Insert(c.flag, -1);
    }
    B = nb;
  }
  if (points) *points = outPts;
  if (flags) *flags = outFl;
}

// Codes each side by the border it follows, looks for stretches of uncoded sides that leave a
// border and rejoin the same one further on, and replaces each small one by a single straight
// side. B must be the first boundary in points and flags, since its entries are read from index 0.
void brSfLib1::MergeBorder(brSurface const &, int orient, double limit, brBound &B, brArray<brVector> &points,
                           brArray<int> *flags) {
  int n = B.Size(0);
  if (n < 1) return;
  std::vector<int> code(static_cast<size_t>(n), 0);
  double tp = brGeomEps::Prm();
  int nonzero = 0, zero = 0;
  for (int j = 0; j < n; j++) {
    brVector a = B[j].StrPnt(), b = B[j].EndPnt();
    double du = b.X() - a.X(), dv = b.Y() - a.Y();
    int c = 0;
    // A side counts only if both ends are within 0.01 of the border and it advances by more than
    // 0.001 in the direction given by orient, counterclockwise for 0. Shorter or backward sides
    // keep code 0 and can become part of a detour.
    if (std::fabs(a.X()) <= 0.01 && std::fabs(b.X()) <= 0.01 && (orient ? dv > 0.001 : dv < -0.001))
      c = 1;
    else if (std::fabs(a.X() - 1) <= 0.01 && std::fabs(b.X() - 1) <= 0.01 && (orient ? dv < -0.001 : dv > 0.001))
      c = 2;
    else if (std::fabs(a.Y()) <= 0.01 && std::fabs(b.Y()) <= 0.01 && (orient ? du < -0.001 : du > 0.001))
      c = 3;
    else if (std::fabs(a.Y() - 1) <= 0.01 && std::fabs(b.Y() - 1) <= 0.01 && (orient ? du > 0.001 : du < -0.001))
      c = 4;
    code[static_cast<size_t>(j)] = c;
    (c ? nonzero : zero)++;
  }
  // Without a coded side there is no border to rejoin, and without an uncoded one there is no
  // detour.
  if (!nonzero || !zero) return;
  int s = B[0].SpType();
  brVector o(0, 0, orient ? -1.0 : 1.0);
  auto idx = [&](int i) { return ((i % n) + n) % n; };
  int merged = 0;
  for (int e = 0; e < n; e++) {
    if (code[static_cast<size_t>(e)] != 0) continue;
    // f and i end on the coded sides before and after the stretch. They may run below 0 or past n,
    // so every access goes through idx.
    int f = e - 1, i = e + 1;
    while (code[static_cast<size_t>(idx(f))] == 0 && f > e - n) f--;
    while (code[static_cast<size_t>(idx(i))] == 0 && i < e + n) i++;
    int cf = code[static_cast<size_t>(idx(f))], ci = code[static_cast<size_t>(idx(i))];
    if (cf == 0 || cf != ci || code[static_cast<size_t>(idx(f + 1))] == 7) continue;
    brVector a = B[idx(f)].EndPnt(), b = B[idx(i)].StrPnt();
    // The stretch must rejoin the border ahead of where it left: with orient 0 on v = 0, leaving
    // at u = 0.4 and returning at 0.6 passes, returning at 0.3 does not. This also rejects the
    // case where a single coded side bounds the stretch at both ends.
    bool fwd = false;
    switch (cf) {
      case 1: fwd = orient ? a.Y() < b.Y() : a.Y() > b.Y(); break;
      case 2: fwd = orient ? a.Y() > b.Y() : a.Y() < b.Y(); break;
      case 3: fwd = orient ? a.X() > b.X() : a.X() < b.X(); break;
      default: fwd = orient ? a.X() < b.X() : a.X() > b.X(); break;
    }
    if (!fwd) continue;
    // Detours whose angle on leaving or rejoining the border exceeds 135 degrees are kept.
    double lim = 3 * M_PI / 4 + tp;
    if (B[idx(f)].EndVec().Angle(B[idx(f + 1)].StrVec(), o) > lim) continue;
    if (B[idx(i - 1)].EndVec().Angle(B[idx(i)].StrVec(), o) > lim) continue;
    brVector lo, hi;
    bool first = true, ok = true;
    // The size is judged by the box of the points entries, including the rejoining corner i, and
    // limit applies to each axis separately. A missing entry keeps the detour.
    for (int k = f + 1; k <= i && ok; k++) {
      int at = idx(k);
      if (at >= points.Size()) {
        ok = false;
        break;
      }
      brVector p = points[at];
      if (first) {
        lo = hi = p;
        first = false;
      } else {
        lo = brVector(std::min(lo.X(), p.X()), std::min(lo.Y(), p.Y()), std::min(lo.Z(), p.Z()));
        hi = brVector(std::max(hi.X(), p.X()), std::max(hi.Y(), p.Y()), std::max(hi.Z(), p.Z()));
      }
    }
    brVector ext = hi - lo;
    if (!ok || ext.X() > limit || ext.Y() > limit || ext.Z() > limit) continue;
    // Code 7 marks the sides to be merged; being nonzero, it also stops later passes of the loop
    // from taking the stretch again.
    for (int k = f + 1; k < i; k++) code[static_cast<size_t>(idx(k))] = 7;
    // One side replaces i - f - 1: with f = 2 and i = 6, sides 3, 4 and 5 become one and two are
    // saved.
    merged += i - f - 1 - 1;
  }
  // Fewer than three sides would enclose nothing, so the boundary and both lists stay untouched.
  if (n - merged <= 2) return;
  std::vector<brCurve> sides;
  std::vector<int> cd;
  std::vector<brVector> crd, col, pts;
  std::vector<int> fl;
  int tex = B.Size(2) == n, colr = B.Size(4) == n;
  for (int j = 0; j < n; j++) {
    sides.push_back(B[j]);
    cd.push_back(code[static_cast<size_t>(j)]);
    crd.push_back(tex ? B.Coord(j) : brVector());
    col.push_back(colr ? B.Color(j) : brVector());
    pts.push_back(j < points.Size() ? points[j] : brVector());
    fl.push_back(flags && j < flags->Size() ? (*flags)[j] : 1);
  }
  // Going backwards keeps the lower indices valid while erasing. A marked side goes when its
  // predecessor is marked too, so the first of each stretch survives with its attributes, even
  // when the stretch wraps past index 0.
  for (int j = static_cast<int>(sides.size()) - 1; j >= 0 && sides.size() > 2; j--) {
    int m = static_cast<int>(sides.size());
    int pj = (j + m - 1) % m;
    if (cd[static_cast<size_t>(j)] == 7 && cd[static_cast<size_t>(pj)] == 7 && pj != j) {
      sides.erase(sides.begin() + j);
      cd.erase(cd.begin() + j);
      crd.erase(crd.begin() + j);
      col.erase(col.begin() + j);
      pts.erase(pts.begin() + j);
      fl.erase(fl.begin() + j);
    }
  }
  int m = static_cast<int>(sides.size());
  // The surviving side now spans from its predecessor's end to its successor's start. Both are
  // unmarked border sides, so the order of this loop does not matter.
  for (int j = 0; j < m; j++)
    if (cd[static_cast<size_t>(j)] == 7)
      Line(sides[static_cast<size_t>(j)], sides[static_cast<size_t>((j + m - 1) % m)].EndPnt(),
           sides[static_cast<size_t>((j + 1) % m)].StrPnt(), s);
  brBound nb(m, (tex ? 2 : 0) | (colr ? 4 : 0));
  // The entries of the boundaries after this one stay behind its own.
  std::vector<brVector> tailPts;
  std::vector<int> tailFl;
  // Taken with the old count n, and before the lists are cleared below.
  for (int j = n; j < points.Size(); j++) tailPts.push_back(points[j]);
  for (int j = n; flags && j < flags->Size(); j++) tailFl.push_back((*flags)[j]);
  points.Clear();
  if (flags) flags->Clear();
  for (int j = 0; j < m; j++) {
    nb[j] = sides[static_cast<size_t>(j)];
    if (tex) nb.Coord(j) = crd[static_cast<size_t>(j)];
    if (colr) nb.Color(j) = col[static_cast<size_t>(j)];
    points.Insert(pts[static_cast<size_t>(j)], -1);
    if (flags) flags->Insert(fl[static_cast<size_t>(j)], -1);
  }
  for (brVector const &p : tailPts) points.Insert(p, -1);
  for (int f : tailFl)
    if (flags) flags->Insert(f, -1);
  B = nb;
}
