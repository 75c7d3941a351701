// Face boundaries in a surface's parameter plane: every side sampled into straight (u, v)
// segments whose corners are side points projected onto the surface, and the library slots
// built on that sampling.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brBox.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brSfLib0.h"

namespace {

// Turns face boundaries into closed loops of straight segments in (u, v) and builds the other
// boundary forms on them. Prepare checks the input and readies the surface, then SampleBound walks
// the sides, projects their points and repairs loops at poles and seams. PrmPolyBounds returns
// those segments, while PrmBounds uses the points and corner flags gathered with them to pair the
// space sides with smooth parameter curves from PrmSideCurve. NaturalPatch goes another way: it
// recognises a boundary that equals the surface's own border and meshes the patch directly.
constexpr char kSrc[] = "brSfLib1TPoly";
constexpr int kLineProject = 2738;
constexpr int kLineProjectEnd = 2795;
constexpr int kLineNoSample = 4724;
constexpr int kLineNoSide = 4794;
constexpr int kLineSideProject = 4335;
constexpr int kLineSideTangent = 4344;

// A corner point onto the surface: the plain projection, else the grid search.
brVector Corner(brSurface const &S, brVector const &p, int line) {
  double u = 0.5, v = 0.5;
  brVector f;
  if (S.Project(p, &f, &u, &v, nullptr, 0, -1.0)) return brVector(u, v, 0.0);
  if (brSfLib1::ProjByGrid(S, p, &f, &u, &v)) return brVector(u, v, 0.0);
  throw brErrInvSurface(kSrc, line);
}

}  // namespace

// The guard comes first, so S and flip are not written for a boundary set without an outer loop.
void brSfLib1::Prepare(brArray<brBound> const &bounds, brSurface const &sf, brSurface *S, int *flip) {
  brNeedOuterBound(bounds);
  *S = sf.Prepared(flip);
}

// The points and flags run on from one boundary to the next, with an entry per segment start; flag
// 1 means that a side begins there. PrmBounds depends on this matching the segment order. A
// boundary that is skipped keeps its place in the result as an empty one, so the indices still
// agree with the input.
brArray<brBound> &brSfLib1::SampleBound(brArray<brBound> &out, brArray<brBound> const &bounds, brSurface const &S,
                                         int flip, int mode, int count, double tol, brArray<brVector> *points,
                                         brArray<int> *flags, brBox const *inner, int *allClear) {
  (void)flip;
  brBound const &B0 = bounds[0];
  int tex = B0.Size(2) > 0, colr = B0.Size(4) > 0;
  int dflags = (tex ? 2 : 0) | (colr ? 4 : 0);
  brArray<brVector> pts;
  brArray<int> cfl;
  double dt = brGeomEps::Dist(), d2 = brGeomEps::Dist2();
  int clear = 0;
  brVector lo, hi;
  if (allClear) {
    // The all-clear answer is possible for a single boundary only; one segment whose extent meets
    // the widened inner box withdraws it for good.
    clear = bounds.Size() <= 1 ? 1 : 0;
    if (clear && inner) {
      lo = inner->MinPnt() - brVector(2 * dt, 2 * dt, 0);
      hi = inner->MaxPnt() + brVector(2 * dt, 2 * dt, 0);
    }
  }
  brArray<brBound> res(bounds.Size());
  brSfData const *d = S.SfData();
  bool plane = d->SfType() == 1;
  // Scratch kept over every side and loop: cleared, never given back.
  std::vector<brVector> uv, crd, col, keptUV;
  std::vector<double> t, tt, us, vs;
  // A straight side's division resizes these to its own count and fills every entry, so they
  // serve side after side without new storage; other curves get them empty, as fresh ones.
  brArray<double> prm;
  brArray<brVector> sp;
  for (int b = 0; b < bounds.Size(); b++) {
    brBound const &B = bounds[b];
    int n = B.Size(0);
    if (n < 1) continue;
    // In mode 3 a hole is dropped when its box measures at most ten tolerances along x, y and z:
    // with tol 0.1, at most 1 each way. The outer boundary, index 0, is exempt.
    if (b >= 1 && mode == 3 && tol > 0.0) {
      brBox hb;
      for (int i = 0; i < n; i++) {
        brBox cb = B[i].BndBox(0);
        if (i)
          hb.AddBox(cb);
        else
          hb = cb;
      }
      brVector e = hb.MaxPnt() - hb.MinPnt();
      if (e.X() <= 10 * tol && e.Y() <= 10 * tol && e.Z() <= 10 * tol) continue;
    }
    // The index wraps, so the end of the last side reads the data of corner 0. Data whose count
    // differs from the number of sides is ignored and a default vector is used.
    auto crdOf = [&](int i) { return tex && B.Size(2) == n ? B.Coord(i % n) : brVector(); };
    auto colOf = [&](int i) { return colr && B.Size(4) == n ? B.Color(i % n) : brVector(); };
    uv.clear();
    crd.clear();
    col.clear();
    brVector P0;
    B[0].Eval(0.0, &P0, nullptr, nullptr);
    brVector SUV = Corner(S, P0, kLineProject), startUV = SUV, SP = P0;
    // The corner whose texture coordinate and colour the current start carries: a dropped side
    // leaves the start as it was, corner data included.
    int sc = 0;
    for (int j = 0; j < n; j++) {
      // The last side ends on the stored start values instead of a new projection, so the loop
      // closes exactly in space and in (u, v).
      brVector EP = P0, EUV = startUV;
      if (j + 1 < n) {
        B[j].Eval(1.0, &EP, nullptr, nullptr);
        EUV = Corner(S, EP, kLineProjectEnd);
      }
      brCvData const *cd = B[j].CvData();
      if (!cd || cd->CvType() != 1) {
        prm.Clear();
        sp.Clear();
      }
      // A straight side can still bend in the parameters of a curved surface, so it gets evenly
      // spaced samples here: count 4 gives t = 0, 0.25, 0.5, 0.75 and 1.
      if (!plane && B[j].CvType() == 1 && mode != 0 && mode != 3 && tol == 0.0) {
        prm.Clear();
        sp.Clear();
        int c = count < 1 ? 1 : count;
        for (int i = 0; i <= c; i++) {
          double t = static_cast<double>(i) / c;
          brVector p;
          B[j].Eval(t, &p, nullptr, nullptr);
          prm.Insert(t, -1);
          sp.Insert(p, -1);
        }
      } else {
        B[j].Divide(mode, count, &prm, &sp, tol);
      }
      // A division that yields no span is replaced by the two end points, as the code below relies
      // on at least two parameters.
      if (prm.Size() < 2) {
        prm.Clear();
        prm.Insert(0.0, -1);
        prm.Insert(1.0, -1);
        sp.Clear();
        sp.Insert(SP, -1);
        sp.Insert(EP, -1);
      }
      // A side whose ends nearly meet may be a mere point or a closed curve, so the ends alone do
      // not decide: it is dropped only if the curve is a point within the widened tolerance. A
      // boundary of one side is exempt because it starts and ends at the same place.
      if (n > 1) {
        double duv = (EUV - SUV).Length2();
        brVector fs, fe;
        d->Eval(SUV.X(), SUV.Y(), &fs, nullptr, nullptr, nullptr);
        d->Eval(EUV.X(), EUV.Y(), &fe, nullptr, nullptr, nullptr);
        double d3 = (fe - fs).Length2();
        // The parameter limit grows with the number of spans: five parameters and tol 0.01 give 4
        // * 0.01 = 0.04, compared as 0.0016.
        double Tk = (prm.Size() - 1) * tol;
        if (Tk < 0.0) Tk = tol;
        double Tk2 = Tk == dt ? d2 : Tk * Tk;
        if (duv <= Tk2 || d3 <= d2) {
          brCurve w = B[j].WithTol(std::max(std::sqrt(d3) + tol, brGeomEps::Sec()));
          if (w.IsPoint(nullptr, 0.0)) continue;
        }
      }
      // Remembers where this side's entries begin, so that they can be taken back if it turns out
      // to have no extent.
      int kStart = pts.Size();
      pts.Insert(SP, -1);
      cfl.Insert(1, -1);
      t.assign(1, 0.0);
      us.assign(1, SUV.X());
      vs.assign(1, SUV.Y());
      keptUV.assign(1, SUV);
      int N = prm.Size() - 1;
      for (int i = 1; i < N; i++) {
        // t, us and vs hold accepted samples only, and the candidate's parameter is added to a
        // copy. ProjSample thus measures from the last point kept, even when samples between were
        // turned down.
        tt.assign(t.begin(), t.end());
        tt.push_back(prm[i]);
        brVector f;
        double u = 0, v = 0;
        if (!ProjSample(S, sp[i], &f, &u, &v, static_cast<int>(tt.size()) - 1, N, tt.data(), us.data(), vs.data(),
                        EUV.X(), EUV.Y()))
          continue;
        t.push_back(prm[i]);
        us.push_back(u);
        vs.push_back(v);
        keptUV.push_back(brVector(u, v, 0.0));
        pts.Insert(sp[i], -1);
        cfl.Insert(0, -1);
      }
      t.push_back(1.0);
      keptUV.push_back(EUV);
      // Only the two ends are left and they coincide in (u, v). Unlike a side dropped as a point,
      // this one moves the start forward.
      if (keptUV.size() == 2 && (keptUV[1] - keptUV[0]).Length2() <= d2) {
        // Nothing to emit, but the side was walked: its end starts the next one.
        pts.Resize(kStart);
        cfl.Resize(kStart);
        SP = EP;
        SUV = EUV;
        sc = j + 1;
        continue;
      }
      brVector c0 = crdOf(sc), c1 = crdOf(j + 1), l0 = colOf(sc), l1 = colOf(j + 1);
      for (size_t k = 0; k + 1 < keptUV.size(); k++) {
        uv.push_back(keptUV[k]);
        brVector a = keptUV[k], e = keptUV[k + 1];
        // Compares the segment's extent with the inner box, so a diagonal that merely passes near
        // a corner can also withdraw the all-clear.
        if (clear && std::max(a.X(), e.X()) >= lo.X() && std::min(a.X(), e.X()) <= hi.X() &&
            std::max(a.Y(), e.Y()) >= lo.Y() && std::min(a.Y(), e.Y()) <= hi.Y())
          clear = 0;
        double tk = t[k];
        // Corner data is blended by the curve parameter at the segment's start: at tk 0.25 it is a
        // quarter of the end corner and three quarters of the start corner.
        brVector c = c1 * tk + c0 * (1.0 - tk), l = l1 * tk + l0 * (1.0 - tk);
        // The segment that opens a side is marked in its data: the third coordinate is set to 1
        // and the third colour value is lowered by 2. Later segments carry the plain blend.
        if (k == 0) {
          c = brVector(c0.X(), c0.Y(), 1.0);
          l = brVector(l0.X(), l0.Y(), l0.Z() - 2.0);
        }
        crd.push_back(c);
        col.push_back(l);
      }
      SP = EP;
      SUV = EUV;
      sc = j + 1;
    }
    int m = static_cast<int>(uv.size());
    brBound R(m, dflags);
    for (int k = 0; k < m; k++) {
      // The end is read from the next segment's start, and the modulo joins the last one to the
      // first, so neighbours share identical corners.
      brVector a = uv[static_cast<size_t>(k)], e = uv[static_cast<size_t>((k + 1) % m)];
      // The kind follows whether the caller asked for the all-clear answer, not the answer.
      if (allClear)
        R[k].SetLine(a, e, dt);
      else
        R[k].SetLine(a, e, static_cast<brSfData *>(nullptr));
      if (tex) R.Coord(k) = crd[static_cast<size_t>(k)];
      if (colr) R.Color(k) = col[static_cast<size_t>(k)];
    }
    res[b] = R;
  }
  if (res[0].Size(0) > 0) {
    // Sides of the square that collapse or close: the pole and seam repair.
    double tl = brGeomEps::Dist();
    brVector c00, c10, c01, c11;
    d->Eval(0, 0, &c00, nullptr, nullptr, nullptr);
    d->Eval(1, 0, &c10, nullptr, nullptr, nullptr);
    d->Eval(0, 1, &c01, nullptr, nullptr, nullptr);
    d->Eval(1, 1, &c11, nullptr, nullptr, nullptr);
    // Comparing the four corners is a cheap filter: the degeneracy of the sides is asked for only
    // if two adjacent corners coincide.
    if ((c10 - c00).IsZero(tl) || (c01 - c00).IsZero(tl) || (c10 - c11).IsZero(tl) || (c01 - c11).IsZero(tl)) {
      int dg[5] = {0};
      for (int k = 1; k <= 4; k++) dg[k] = d->IsDegen(k, tl);
      // For either direction a positive answer takes precedence over -1 on the other pair of
      // sides. The two tests are independent, so a surface can go through both repairs. The points
      // and flags are handed over together with the loops they describe.
      if (dg[1] > 0 || dg[2] > 0)
        UnwrapBound(S, flip, 1, 1, res, &pts, &cfl);
      else if (dg[3] == -1 || dg[4] == -1)
        UnwrapBound(S, flip, 1, 0, res, &pts, &cfl);
      if (dg[3] > 0 || dg[4] > 0)
        UnwrapBound(S, flip, 3, 1, res, &pts, &cfl);
      else if (dg[1] == -1 || dg[2] == -1)
        UnwrapBound(S, flip, 3, 0, res, &pts, &cfl);
    }
    if (mode == 3 && tol > 0.0 && res[0].Size(0) > 2) MergeBorder(S, flip, 10 * tol, res[0], pts, &cfl);
  }
  if (allClear) *allClear = clear;
  if (points) *points = pts;
  if (flags) *flags = cfl;
  out = res;
  // Without an outer loop the remaining loops have nothing to lie in, so the result is empty even
  // if holes were sampled.
  if (res[0].Size(0) == 0) out = brArray<brBound>();
  return out;
}

void brNeedOuterBound(brArray<brBound> const &bounds, bool ok) {
  if (bounds.Size() < 1 || bounds[0].Size(0) < 1 || !ok) throw brErrInvSurface("..\\BrGeom0\\brSfLib0", 694);
}

// ---- the slots over the sampling --------------------------------------------------------------

brArray<brBound> brSfLib1::PrmPolyBounds(brArray<brBound> const &bounds, brSurface const &sf, int mode, int count,
                                         double tol) {
  brNeedOuterBound(bounds);
  brTolScope scope(bounds[0]);
  int flip = 0;
  brSurface S;
  Prepare(bounds, sf, &S, &flip);
  brArray<brBound> r;
  SampleBound(r, bounds, S, flip, mode, count, tol, nullptr, nullptr, nullptr, nullptr);
  // The segments are tied to the data of the surface the caller passed, not to the prepared copy,
  // which ends with this call. If TstAuto holds they get no base.
  brSfData *base = sf.TstAuto() ? nullptr : sf.SfData();
  for (int b = 0; b < r.Size(); b++)
    for (int k = 0; k < r[b].Size(0); k++) r[b][k] = r[b][k].WithBase(base);
  return r;
}

brBound brSfLib1::PrmPolyBound(brBound const &bound, brSurface const &sf, int mode, int count, double tol) {
  brArray<brBound> one;
  one.Insert(bound, -1);
  brArray<brBound> r = PrmPolyBounds(one, sf, mode, count, tol);
  return r.Size() > 0 ? r[0] : brBound();
}

// a and b are corners of the sampled loop B, and the curve covers the segments from a to b. A
// single segment, or an end where no tangent can be found, gives a straight line.
brCurve brSfLib1::PrmSideCurve(brCurve const &side, brBound const &B, int a, int b, brSurface const &sf) {
  int c = B.Size(0);
  brVector Pa = B[a].StrPnt(), Pb = B[b].StrPnt();
  // Counts the segments cyclically: with 10 corners, a = 8 and b = 1 give 3. Equal corners mean
  // the whole loop, not nothing.
  int dd = ((c + b - a) % c + c) % c;
  if (dd == 0) dd = c;
  brSfData *base = sf.TstAuto() ? nullptr : sf.SfData();
  brCurve r;
  auto tangent = [&](brVector const &P, brVector const &T, brVector *out) {
    brVector Su, Sv;
    sf.Eval(P.X(), P.Y(), nullptr, &Su, &Sv, nullptr);
    double du = 0, dv = 0;
    // Solves T = du * Su + dv * Sv, which carries a space tangent into the parameter plane. It
    // fails where Su and Sv do not span a plane, as at a pole.
    if (!T.CrossLine(Su, Sv, du, dv, brGeomEps::Dist(), brGeomEps::Prm())) return false;
    *out = brVector(du, dv, 0.0);
    return true;
  };
  brVector Ta, Tb;
  if (dd > 1 && tangent(Pa, side.StrVec(), &Ta) && tangent(Pb, side.EndVec(), &Tb)) {
    brArray<double> knots;
    brArray<brVector> P, T;
    knots.Insert(0.0, -1);
    P.Insert(Pa, -1);
    T.Insert(Ta, -1);
    int f = 0;
    brArray<brVector> mids;
    // Every fourth corner becomes a knot and the corner halfway to it a middle point, as long as
    // more than four segments remain. With dd = 8 there is one inner knot at 4, with middles at 2
    // and 6.
    for (; f + 4 < dd; f += 4) {
      int h = (a + f + 4) % c;
      brVector Ph = B[h].StrPnt(), X;
      sf.Eval(Ph.X(), Ph.Y(), &X, nullptr, nullptr, nullptr);
      double s = 0.5;
      brVector foot;
      // The knot is the side's own parameter at that point. Knots must rise strictly and stay
      // below 1, otherwise the spans would overlap or vanish.
      if (!side.Project(X, &foot, &s, nullptr, 0, -1.0, 0, 0.5) || !(s > knots[knots.Size() - 1]) || !(s < 1.0))
        throw brErrInvSurface(kSrc, kLineSideProject);
      brVector d1, th;
      side.Eval(s, nullptr, &d1, nullptr);
      if (!tangent(Ph, d1, &th)) throw brErrInvSurface(kSrc, kLineSideTangent);
      knots.Insert(s, -1);
      P.Insert(Ph, -1);
      T.Insert(th, -1);
      mids.Insert(B[(a + f + 2) % c].StrPnt(), -1);
    }
    knots.Insert(1.0, -1);
    if (f + 2 < dd) {
      mids.Insert(B[(a + f + 2) % c].StrPnt(), -1);
    } else {
      // Too few segments are left for a sampled middle, for example dd = 6 after the knot at 4.
      // The value used is the midpoint of the cubic through both ends with their tangents: (Pp +
      // Pb) / 2 + D * (Tp - Tb) / 8.
      double D = 1.0 - knots[knots.Size() - 2];
      brVector Pp = P[P.Size() - 1], Tp = T[T.Size() - 1];
      mids.Insert(((Pp + Tp * (D / 4)) + (Pb - Tb * (D / 4))) / 2.0, -1);
    }
    P.Insert(Pb, -1);
    T.Insert(Tb, -1);
    r.SetCompoPntExUV(knots, P, T, mids, 0.001, base);
    return r;
  }
  r.SetLine(Pa, Pb, base);
  return r;
}

// On return side i of a loop in bounds belongs to side i of the same loop in the result. Sides may
// have been added, dropped or adjusted, and empty loops are left out of both arrays. bounds is
// replaced only at the end, so an exception leaves it as it was.
brArray<brBound> brSfLib1::PrmBounds(brArray<brBound> &bounds, brSurface const &sf) {
  brNeedOuterBound(bounds);
  brTolScope scope(bounds[0]);
  int flip = 0;
  brSurface S;
  Prepare(bounds, sf, &S, &flip);
  brArray<brBound> smp;
  brArray<brVector> pts;
  brArray<int> cfl;
  SampleBound(smp, bounds, S, flip, 2, 4, 0.0, &pts, &cfl, nullptr, nullptr);
  if (smp.Size() != bounds.Size()) throw brErrInvSurface(kSrc, kLineNoSample);
  double dt = brGeomEps::Dist();
  brArray<brBound> E, F;
  int first = 0;
  for (int g = 0; g < bounds.Size(); g++) {
    int m = smp[g].Size(0);
    brBound const &in = bounds[g];
    if (in.Size(0) == 0 || m == 0) {
      first += m;
      continue;
    }
    std::vector<brCurve> eSides, fSides;
    int K = first;
    do {
      int L = K;
      // Looks for the next side start, wrapping inside this loop: with first = 10, m = 6 and K =
      // 14 it visits 15, then 10. If K is the only start, the search comes back to it and the side
      // spans the whole loop.
      for (int s = 1; s <= m; s++) {
        int c = first + (K - first + s) % m;
        if (cfl[c] == 1) {
          L = c;
          break;
        }
      }
      brVector PK = pts[K], PL = pts[L];
      int pick = -1;
      // An input side that fits at both ends is taken unchanged. Direction matters, since start is
      // compared with start and end with end.
      for (int i = 0; i < in.Size(0) && pick < 0; i++)
        if ((in[i].StrPnt() - PK).IsZero(dt) && (in[i].EndPnt() - PL).IsZero(dt)) pick = i;
      brCurve side;
      if (pick >= 0) {
        side = in[pick];
      } else if ((PK - PL).IsZero(dt)) {
        // No input side fits and both ends are one point, so a side of no length stands in to keep
        // the two loops in step.
        side.SetLine(PK, PL, in[0].CvTol());
      } else {
        double best = 0;
        for (int i = 0; i < in.Size(0); i++) {
          double q = (in[i].StrPnt() - PK).Length2() + (in[i].EndPnt() - PL).Length2();
          if (pick < 0 || q < best) {
            pick = i;
            best = q;
          }
        }
        // The limit applies to the sum of both squared gaps: 0.005 at either end gives 0.00005 and
        // passes, 0.01 at either end gives 0.0002 and throws. An accepted side has its ends moved
        // onto the sampled points so that the loop stays joined.
        if (best > 1e-4) throw brErrInvSurface(kSrc, kLineNoSide);
        side = in[pick];
        if (!(side.StrPnt() - PK).IsZero(dt)) side = side.ChgPnt(1, PK, 0);
        if (!(side.EndPnt() - PL).IsZero(dt)) side = side.ChgPnt(2, PL, 0);
      }
      eSides.push_back(side);
      fSides.push_back(PrmSideCurve(side, smp[g], K - first, L - first, sf));
      K = L;
    } while (K != first);
    brBound e(static_cast<int>(eSides.size()), 0), f(static_cast<int>(fSides.size()), 0);
    for (size_t i = 0; i < eSides.size(); i++) {
      e[static_cast<int>(i)] = eSides[i];
      f[static_cast<int>(i)] = fSides[i];
    }
    E.Insert(e, -1);
    F.Insert(f, -1);
    first += m;
  }
  bounds = E;
  return F;
}

brBound brSfLib1::PrmBound(brBound &bound, brSurface const &sf) {
  brArray<brBound> one;
  one.Insert(bound, -1);
  brArray<brBound> r = PrmBounds(one, sf);
  // The side matching may have changed the boundary, so the copy is written back for its sides to
  // correspond to the returned ones.
  if (one.Size() > 0) bound = one[0];
  return r.Size() > 0 ? r[0] : brBound();
}

brPolygon brSfLib1::PolyBoundOne(brBound const *bound, brSurface const *sf, int fan, int mode, int normals,
                                 int count, double tol) {
  brArray<brBound> one;
  // A null boundary is passed on as an empty set.
  if (bound) one.Insert(*bound, -1);
  return PolyBound(one, sf, fan, mode, normals, count, tol);
}

// The slots of the interface over these operations.
brPolygon brSfLib1::PolyBoundSet(brBound const *bound, brSurface const *sf, int fan, int mode, int normals, int count,
                                 double tol) {
  return PolyBoundOne(bound, sf, fan, mode, normals, count, tol);
}
brArray<brBound> brSfLib1::TPolyFaces(brArray<brBound> &bounds, brSurface const &sf) { return PrmBounds(bounds, sf); }
brBound brSfLib1::TPolyA(brBound &bound, brSurface const &sf) { return PrmBound(bound, sf); }
brArray<brBound> brSfLib1::TPolyBound(brArray<brBound> const &bounds, brSurface const &sf, int mode, int count,
                                      double tol) {
  return PrmPolyBounds(bounds, sf, mode, count, tol);
}
brBound brSfLib1::TPolyB(brBound const &bound, brSurface const &sf, int mode, int count, double tol) {
  return PrmPolyBound(bound, sf, mode, count, tol);
}

// ---- a face that is the surface's own four-sided patch ----------------------------------------

int brSfLib1::NaturalPatch(brArray<brBound> const &bounds, brSurface const &S, int flip, int mode, int normals,
                           int count, double tol, brPolygon *out) {
  brSfData const *d = S.SfData();
  // A return of 0 means that this shortcut does not apply, and out is left unwritten. Planes are
  // excluded, as is anything but one loop of four sides.
  if (d->SfType() == 1 || bounds.Size() != 1 || bounds[0].Size(0) != 4) return 0;
  if (!(mode != 2 && mode != 4) && d->SfType() != 2 && S.KnotCount() > 36) return 0;
  brBound const &B = bounds[0];
  double dt = brGeomEps::Dist();
  brVector P[4];
  static double const uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 4; k++) d->Eval(uv[k][0], uv[k][1], &P[k], nullptr, nullptr, nullptr);
  int i = -1;
  for (int k = 0; k < 4 && i < 0; k++)
    if ((B[0].StrPnt() - P[k]).IsZero(dt)) i = k;
  if (i < 0) return 0;
  // Maps boundary corner k to a corner of the unit square, walking backwards when flipped: with i
  // = 1 the flipped order is 1, 0, 3, 2.
  auto at = [&](int k) { return flip ? ((i - k) % 4 + 4) % 4 : (i + k) % 4; };
  for (int k = 1; k < 4; k++)
    if (!(B[k].StrPnt() - P[at(k)]).IsZero(dt)) return 0;
  for (int k = 0; k < 4; k++) {
    // Square side s runs from corner s to s + 1, so a flipped walk needs the side before the
    // corner: i = 1 and k = 0 give side 0.
    int s = flip ? ((i - k - 1) % 4 + 4) % 4 : (i + k) % 4;
    static int const dir[4] = {3, 1, 3, 1};
    static double const val[4] = {0.0, 1.0, 1.0, 0.0};
    brCurve iso = S.IsoCurve(dir[s], val[s]);
    // Isocurves run towards rising parameters, whereas sides 2 and 3 of the square run towards
    // falling ones. A flipped walk turns this round.
    if ((s >= 2 && !flip) || (s < 2 && flip)) iso.Reverse();
    brCurve cmp;
    int kind = B[k].CvType();
    if (kind == 1) {
      brVector a, b;
      if (!iso.IsLine(&a, &b, 0.0)) return 0;
      cmp.SetLine(iso.StrPnt(), iso.EndPnt(), 0.0);
    } else if (kind == 2) {
      if (iso.CvType() != 2 && !(iso.CvType() == 3 && iso.CvData() && iso.CvData()->KnotData(nullptr, nullptr, nullptr) == 1))
        return 0;
      // A cubic's inner control points lie a third of the end tangents away from its ends, so the
      // isocurve can be rebuilt in the same form as the boundary side and compared with it.
      brVector cp[4] = {iso.StrPnt(), iso.StrPnt() + iso.StrVec() / 3.0, iso.EndPnt() - iso.EndVec() / 3.0,
                        iso.EndPnt()};
      cmp.SetBez3(cp, 0.0);
    } else {
      if (iso.CvType() != kind) return 0;
      cmp = iso;
    }
    if (!B[k].IsSame(cmp, 0, 0.0)) return 0;
  }
  brVector K[4], L[4];
  bool tex = B.Size(2) == 4 && tol <= 0.0, colr = B.Size(4) == 4 && tol <= 0.0;
  for (int k = 0; k < 4; k++) {
    // Corner data is stored by surface corner, not by boundary corner, because the mesh is laid
    // out on the surface. With a positive tolerance the boundary itself is passed instead.
    if (tex) K[at(k)] = B.Coord(k);
    if (colr) L[at(k)] = B.Color(k);
  }
  brSurface T = flip ? S.Reversed() : S;
  *out = T.TrimPolygon(tol > 0.0 ? B : brBound(), mode, normals, count, tol, tex ? K : nullptr, colr ? L : nullptr);
  return 1;
}
