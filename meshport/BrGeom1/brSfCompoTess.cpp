// The composite surface's sampling grid, its triangles and the foot of a point on it.
#include <climits>
#include <cmath>

#include "brError.h"
#include "brGeomEps.h"
#include "brSfCompo.h"
#include "brSfCompoCv.h"

namespace {

// Samples the surface on a parameter grid, turns the samples into triangles, and finds the foot of
// a given point. Divide picks break values and steps per interval, lets DivideGrid fill the
// arrays, and refines u and v in turn until the cells are flat or the limits are reached; Polygon
// indexes that result. Project tries a start patch, hops to a neighbour at most once, and then
// searches rings of patches while keeping the best foot. Both paths hand work to single patches
// where they can and convert between local and global parameters.
constexpr char kSrc[] = "brSfCompo";
constexpr int kLineSize = 5210;

// No grid past 8192 x 8192 samples, so that sample and index counts stay inside int.
constexpr long long kMaxSide = 1LL << 13;

// Counts samples along one side, both ends included: 3 intervals of 4 steps give 13. The product
// is formed in long long so that it cannot overflow before the limit is tested.
int GridSide(int intervals, int per) {
  long long n = static_cast<long long>(intervals) * per + 1;
  if (per < 1 || n > kMaxSide) throw brErrNoMemory(kSrc, kLineSize);
  return static_cast<int>(n);
}

}  // namespace

// ---- sampling grid ------------------------------------------------------------------------

void brSfCompo::DivideGrid(int mode, int cu, int cv, brArray<double> const &Us, brArray<double> const &Vs,
                           brArray<brVector> *prm, brArray<brVector> *pnt, brArray<brVector> *nrm) const {
  int cols = GridSide(Us.Size() - 1, cu), rows = GridSide(Vs.Size() - 1, cv);
  // Arrays only grow here and the samples are packed at the front, so a caller holding larger
  // arrays must trim them.
  for (brArray<brVector> *a : {prm, pnt, nrm})
    if (a && a->Size() < cols * rows) a->Resize(cols * rows);
  // The shortcut compares addresses, not values: it needs the surface's own knot arrays and equal
  // steps both ways, because each patch is asked for one square block.
  if (&Us == &UKnots && &Vs == &VKnots && cu == cv) {
    // Each patch samples its own block; its first row and column belong to the neighbours.
    int m = NumU() - 1, n = NumV() - 1, c = cu;
    for (int j = 0; j < n; j++)
      for (int i = 0; i < m; i++) {
        brArray<brVector> pp, nn;
        Patch(i, j)->Divide(mode, c, nullptr, nullptr, nullptr, &pp, nrm ? &nn : nullptr, 0.0);
        if (pp.Size() != (c + 1) * (c + 1)) throw brErrNoMemory(kSrc, kLineSize);
        double u0 = UKnots[i], hu = UKnots[i + 1] - u0, v0 = VKnots[j], hv = VKnots[j + 1] - v0;
        for (int y = j > 0 ? 1 : 0; y <= c; y++) {
          // The outer borders get exactly 0 and 1, which the division might miss by rounding.
          double v = y == 0 && j == 0 ? 0.0 : (y == c && j == n - 1 ? 1.0 : v0 + hv * y / c);
          for (int x = i > 0 ? 1 : 0; x <= c; x++) {
            double u = x == 0 && i == 0 ? 0.0 : (x == c && i == m - 1 ? 1.0 : u0 + hu * x / c);
            // Places a block sample in the whole grid. With c = 2 and three patches in u there are
            // 7 columns, and x = 1 of patch 1 falls in column 3.
            int k = (j * c + y) * cols + i * c + x;
            if (prm) (*prm)[k] = brVector(u, v, 0.0);
            if (pnt) (*pnt)[k] = pp[y * (c + 1) + x];
            if (nrm) (*nrm)[k] = nn[y * (c + 1) + x];
          }
        }
      }
    return;
  }
  auto at = [](brArray<double> const &K, int c, int k, int last) {
    if (k == 0) return 0.0;
    if (k == last) return 1.0;
    // Sample k lies in interval k / c, and the remainder gives the fraction within it. For breaks
    // 0, 0.5, 1 and c = 2, k = 3 gives interval 1, fraction 0.5 and the value 0.75.
    int s = k / c;
    double w = static_cast<double>(k % c) / c;
    return K[s] * (1.0 - w) + w * K[s + 1 < K.Size() ? s + 1 : s];
  };
  for (int y = 0; y < rows; y++) {
    double v = at(Vs, cv, y, rows - 1);
    for (int x = 0; x < cols; x++) {
      double u = at(Us, cu, x, cols - 1);
      int k = y * cols + x;
      brVector p, nm;
      Eval(u, v, &p, nullptr, nullptr, nrm ? &nm : nullptr);
      if (prm) (*prm)[k] = brVector(u, v, 0.0);
      if (pnt) (*pnt)[k] = p;
      if (nrm) (*nrm)[k] = nm;
    }
  }
}

void brSfCompo::Divide(int mode, int count, int *nuOut, int *nvOut, brArray<brVector> *prm, brArray<brVector> *pnt,
                       brArray<brVector> *nrm, double tol) const {
  if (Patches.Size() < 1) throw brErrInvSurface(kSrc, kLineSize);
  // Mode 3 is mode 0 with a tolerance ten times looser.
  if (mode == 3) {
    mode = 0;
    if (tol > 0.0) tol *= 10.0;
  }
  // The sign of count is ignored and 0 counts as 1. Widening comes first, because the negation of
  // the smallest int does not fit in an int.
  long long cnt = count < 0 ? -static_cast<long long>(count) : count;
  if (cnt < 1) cnt = 1;
  if (cnt >= kMaxSide) throw brErrNoMemory(kSrc, kLineSize);
  count = static_cast<int>(cnt);
  int m = NumU() - 1, n = NumV() - 1;
  if (m == 1 && n == 1) {
    Patches[0]->Divide(mode, count, nuOut, nvOut, prm, pnt, nrm, tol);
    return;
  }
  brArray<brVector> ownPrm, ownPnt;
  // The flatness test needs parameters and points even when the caller wants neither, so local
  // arrays stand in. callerPnt remembers what was really asked for.
  if (!prm) prm = &ownPrm;
  brArray<brVector> *callerPnt = pnt;
  if (!pnt) pnt = &ownPnt;
  brArray<double> const *Us = &UKnots, *Vs = &VKnots;
  brArray<double> unitU, unitV, snapU, snapV;
  int Mu = count, Mv = count, du = 0, dv = 0, code = 0;
  double sec = brGeomEps::Sec();
  auto unit = [](brArray<double> &a) {
    a = brArray<double>(2);
    a[0] = 0.0, a[1] = 1.0;
  };
  if (mode == 0 || mode == 1) {
    // An extrusion is straight along one direction, so a single step is enough there: v for code
    // 1, u for code 3.
    if ((mode == 0 || (count > 1 && tol > 0.0)) && IsExtrude(nullptr, nullptr, &code, 0.0)) {
      if (code == 1)
        unit(unitV), Vs = &unitV, Mv = 1;
      else
        unit(unitU), Us = &unitU, Mu = 1;
    }
    du = dv = mode == 0 ? 2 : 4;
  } else if (tol > 0.0) {
    int flags = 0;
    if (count > 1) {
      if (mode == 2 && IsExtrude(nullptr, nullptr, &code, 0.0)) flags += code == 1 ? 16 : 32;
      if (IsRevolve(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &code, 0.0))
        flags += code == 1 ? 64 : 128;
    }
    // GridDiv fills the caller's arrays and counts by itself, so nothing below runs for these
    // modes when a tolerance is given.
    GridDiv(nuOut, nvOut, prm, callerPnt, nrm, mode, count, tol > sec ? tol : sec, flags);
    return;
  } else {
    du = m, dv = n;
    // Without a tolerance the target is held to 36 cells while roughly keeping the proportions. 12
    // by 12 patches become 6 by 6; 100 by 1 is first scaled to 60 by 1, and the loop then lowers
    // it to 36 by 1.
    if (du * dv > 36) {
      double f = std::sqrt(du * dv / 36.0);
      du = static_cast<int>(du / f), dv = static_cast<int>(dv / f);
      if (du < 1) du = 1;
      if (dv < 1) dv = 1;
      while (du * dv > 36) (du > dv ? du : dv)--;
    }
    if (du < 1) du = 1;
    if (dv < 1) dv = 1;
  }
  // A direction already reduced to one interval is left alone. Where the call succeeds, its array
  // replaces the surface knots, so DivideGrid evaluates point by point.
  if (Us == &UKnots && brSfCompoSnapDiv(du, UKnots, &snapU)) Us = &snapU;
  if (Vs == &VKnots && brSfCompoSnapDiv(dv, VKnots, &snapV)) Vs = &snapV;
  int cu = Mu, cv = Mv;
  bool diag00 = true;
  if (tol > sec) {
    brVector P00, P10, P01, P11;
    Eval(0, 0, &P00, nullptr, nullptr, nullptr);
    Eval(1, 0, &P10, nullptr, nullptr, nullptr);
    Eval(0, 1, &P01, nullptr, nullptr, nullptr);
    Eval(1, 1, &P11, nullptr, nullptr, nullptr);
    // Cells are tested along the shorter corner diagonal, the one Polygon also splits along. The
    // two choices must agree, or flatness would be tested on an edge that the triangles do not
    // have.
    diag00 = (P10 - P01).Length2() >= (P00 - P11).Length2();
    int Y = m, Z = n, cap = mode == 0 ? 2 : (mode == 1 ? 4 : INT_MAX);
    if (Y > cap) Y = cap;
    if (Z > cap) Z = cap;
    // Guesses the steps per interval from the division of one border curve, so that refinement
    // need not start at 1. The curve belongs to this call and is deleted on a throw as well.
    auto estimate = [&](int dir, double value, int per, int bound) {
      brCvData *c = IsoCurve(dir, value);
      brArray<double> L;
      try {
        c->Divide(mode, count, &L, nullptr, tol);
      } catch (...) {
        delete c;
        throw;
      }
      delete c;
      // With 13 curve parameters and per = 4, this gives 12 / 4 = 3 steps, then held between 1 and
      // bound.
      int k = (L.Size() - 1) / per;
      if (k > bound) k = bound;
      return k < 1 ? 1 : k;
    };
    // The curve is taken from whichever of the two opposite sides has the longer chord.
    cu = estimate(3, (P11 - P01).Length2() > (P10 - P00).Length2() ? 1.0 : 0.0, Y, Mu);
    cv = estimate(1, (P11 - P10).Length2() > (P01 - P00).Length2() ? 1.0 : 0.0, Z, Mv);
  }
  if (mode == 0) mode = 1;
  if (mode == 4) mode = 2;
  int cols = GridSide(Us->Size() - 1, Mu), rows = GridSide(Vs->Size() - 1, Mv);
  if (static_cast<long long>(cols) * rows > INT_MAX / 2) throw brErrNoMemory(kSrc, kLineSize);
  // Room is made once for the finest grid, so the refinement passes need no further growth.
  prm->Resize(cols * rows);
  pnt->Resize(cols * rows);
  if (nrm) nrm->Resize(cols * rows);
  // Refinement begins in the direction with more steps left before its limit.
  int next = (Mu - cu) < (Mv - cv) ? 3 : 1;
  int nu = 0, nv = 0;
  for (;;) {
    nu = (Us->Size() - 1) * cu + 1;
    nv = (Vs->Size() - 1) * cv + 1;
    DivideGrid(mode, cu, cv, *Us, *Vs, prm, pnt, nrm);
    // Without a usable tolerance cu and cv start at their limits, so the loop ends here after one
    // pass.
    if (cu >= Mu && cv >= Mv) break;
    // Flat when every cell's middle lies on its diagonal within the tolerance.
    bool flat = true;
    brVector const *G = pnt->Data(), *Q = prm->Data();
    for (int r = 0; r < nv - 1 && flat; r++)
      for (int k = 0; k < nu - 1 && flat; k++) {
        int a = diag00 ? r * nu + k : r * nu + k + 1, b = diag00 ? (r + 1) * nu + k + 1 : (r + 1) * nu + k;
        brVector X;
        Eval((Q[a].X() + Q[b].X()) / 2.0, (Q[a].Y() + Q[b].Y()) / 2.0, &X, nullptr, nullptr, nullptr);
        if (!X.IsOnLine(G[a], G[b], tol)) flat = false;
      }
    if (flat) break;
    if (cv >= Mv || next == 1) {
      // Steps grow 1, 2, 4, 6 and so on up to the limit: with Mu = 5 they run 1, 2, 4, 5. The turn
      // passes to v only while v can still grow; otherwise u goes on alone.
      cu = cu <= 1 ? 2 : cu + 2;
      if (cu > Mu) cu = Mu;
      if (cv < Mv) next = 3;
    } else {
      cv = cv <= 1 ? 2 : cv + 2;
      if (cv > Mv) cv = Mv;
      if (cu < Mu) next = 1;
    }
  }
  if (nuOut) *nuOut = nu;
  if (nvOut) *nvOut = nv;
  // Coarser passes fill only the front of the arrays, so the unused tail is cut off.
  if (prm != &ownPrm) prm->Resize(nu * nv);
  if (callerPnt) callerPnt->Resize(nu * nv);
  if (nrm) nrm->Resize(nu * nv);
}

// Builds two triangles per cell over the grid from Divide, each written as three indices and a
// closing -1.
brPolygon brSfCompo::Polygon(int mode, int withNormals, int count, double tol) const {
  brPolygon poly;
  int nu = 0, nv = 0;
  Divide(mode, count, &nu, &nv, nullptr, &poly.GetPnt_(), withNormals ? &poly.GetNorm_() : nullptr, tol);
  long long cells = static_cast<long long>(nu - 1) * (nv - 1);
  // Each cell takes 8 indices, so the total is tested in long long before it is narrowed to int.
  if (nu < 2 || nv < 2 || 8 * cells > INT_MAX) throw brErrNoMemory(kSrc, kLineSize);
  brArray<brVector> const &P = poly.GetPnt_();
  double A = (P[0] - P[nu * nv - 1]).Length2(), B = (P[nu - 1] - P[nu * (nv - 1)]).Length2();
  brArray<int> &idx = poly.GetIdx_();
  idx.Resize(static_cast<int>(8 * cells));
  int *o = idx.Data();
  for (int r = 0; r < nv - 1; r++)
    for (int k = 0; k < nu - 1; k++) {
      int t = r * nu + k;
      // The longer corner diagonal is avoided. With nu = 3, the first cell gives 0, 1, 3 and 1, 4,
      // 3 when A is larger, and otherwise 0, 1, 4 and 0, 4, 3; both keep the same turning sense.
      if (A > B) {
        int q[8] = {t, t + 1, t + nu, -1, t + 1, t + nu + 1, t + nu, -1};
        for (int x : q) *o++ = x;
      } else {
        int q[8] = {t, t + 1, t + nu + 1, -1, t, t + nu + 1, t + nu, -1};
        for (int x : q) *o++ = x;
      }
    }
  poly.SetCcw().SetCvx();
  return brPolygon(poly);
}

// ---- projection ---------------------------------------------------------------------------

int brSfCompo::IsFootFinal(int i, int j, double s, double t, double d) const {
  if (d <= brGeomEps::Sec()) return 1;
  brVector Ps, Pt;
  Patch(i, j)->Eval(s, t, nullptr, &Ps, &Pt, nullptr);
  double du = UKnots[i + 1] - UKnots[i], dv = VKnots[j + 1] - VKnots[j];
  // Dividing Ps by du gives the global derivative, so this asks whether a hundredth of the
  // parameter range would move the point by at least d. With a length of 10 and du = 0.5,
  // distances up to 0.2 pass.
  return Ps.Length() * 0.01 >= d * du && Pt.Length() * 0.01 >= d * dv ? 1 : 0;
}

namespace {

// A candidate foot: patch i, j, point x, local s and t, distance d, and in es and et how far s and
// t lie outside 0 to 1.
struct Foot {
  int i = -1, j = -1;
  brVector x;
  double s = 0.0, t = 0.0, d = 0.0, es = 0.0, et = 0.0;
};

double Excess(double x) { return x < 0.0 ? -x : (x > 1.0 ? x - 1.0 : 0.0); }

// Pulls a parameter that is just outside onto the edge, so that Excess yields exactly 0; later
// tests compare with 0 exactly.
void Snap(double *x, double e) {
  if (*x >= -e && *x < 0.0) *x = 0.0;
  if (*x > 1.0 && *x <= 1.0 + e) *x = 1.0;
}

}  // namespace

int brSfCompo::Project(brVector const &P, brVector *footOut, double *uOut, double *vOut, double *distOut, int bounded,
                       double tol, int start, double su, double sv) const {
  if (Patches.Size() < 1) return 0;
  int m = NumU() - 1, n = NumV() - 1;
  double e = 10.0 * brGeomEps::Prm(), sec = brGeomEps::Sec(), pt = brGeomEps::Prm();
  // Patches with neighbours on all four sides are flagged 1 even when the caller asks for no
  // bound; only border patches follow the caller's choice.
  auto flag = [&](int i, int j) { return bounded || (0 < i && i < m - 1 && 0 < j && j < n - 1) ? 1 : 0; };
  int i0 = 0, j0 = 0;
  double sa = 0.5, ta = 0.5, E;
  int given = 0;
  if (!start) {
    // With no start given, the patch whose middle lies nearest to P is taken. Its distance becomes
    // E, the measure for the last test.
    double best = -1.0;
    for (int j = 0; j < n; j++)
      for (int i = 0; i < m; i++) {
        brVector c;
        Patch(i, j)->Eval(0.5, 0.5, &c, nullptr, nullptr, nullptr);
        double d = (c - P).Length();
        if (best < 0.0 || d < best) best = d, i0 = i, j0 = j;
      }
    E = best;
  } else {
    double hu, hv;
    Local(su, sv, &i0, &j0, &sa, &ta, &hu, &hv);
    brVector c;
    Patch(i0, j0)->Eval(sa, ta, &c, nullptr, nullptr, nullptr);
    E = (c - P).Length();
    given = 1;
  }
  double B = tol;
  Foot best;
  bool haveBest = false;
  // Closure in u and v, asked only once a foot leaves a patch.
  int closed = -1;
  auto isClosed = [&](double es, double et) {
    if (es == 0.0 && et == 0.0) return false;
    if (closed < 0) {
      double dt = brGeomEps::Dist();
      closed = (IsDegen(1, dt) >= 1 ? 1 : 0) | (IsDegen(3, dt) >= 1 ? 2 : 0);
    }
    // On a closed surface a foot past the edge in the closed direction is refused. IsDegen gives
    // -1 for a side shrunk to a point, which does not count as closed.
    return ((closed & 1) && es != 0.0) || ((closed & 2) && et != 0.0);
  };
  auto edgeOk = [&](int i, int j, double s, double t, double es, double et) {
    // Outside its patch a foot is accepted only across an outer border of the surface, and by less
    // than half an interval.
    bool okS = es == 0.0 || (i == 0 && -0.5 < s && s < 0.0) || (i == m - 1 && 1.0 < s && s < 1.5);
    bool okT = et == 0.0 || (j == 0 && -0.5 < t && t < 0.0) || (j == n - 1 && 1.0 < t && t < 1.5);
    return okS && okT;
  };
  auto take = [&](Foot const &f) {
    best = f;
    haveBest = true;
    // B keeps the smallest distance accepted so far, which may be less than that of the current
    // best; 0 means no limit yet.
    B = B == 0.0 ? f.d : (f.d < B ? f.d : B);
  };
  bool success = false;
  // The walk: the start patch and at most one hop.
  {
    int i = i0, j = j0;
    for (;;) {
      Foot f;
      if (!Patch(i, j)->Project(P, &f.x, &f.s, &f.t, &f.d, flag(i, j), B, given, sa, ta)) break;
      Snap(&f.s, e), Snap(&f.t, e);
      f.es = Excess(f.s), f.et = Excess(f.t), f.i = i, f.j = j;
      if (isClosed(f.es, f.et)) break;
      if (edgeOk(i, j, f.s, f.t, f.es, f.et)) {
        take(f);
        if (f.es <= 0.01 && f.et <= 0.01 && IsFootFinal(i, j, f.s, f.t, f.d)) success = true;
        break;
      }
      if (i != i0 || j != j0) break;
      // The overshoot is carried into global parameters to find the neighbour. With knots 0, 0.5,
      // 1, s = 1.2 on patch 0 gives 0.6, which lies in patch 1 at 0.2.
      double gu = (1.0 - f.s) * UKnots[i] + f.s * UKnots[i + 1], gv = (1.0 - f.t) * VKnots[j] + f.t * VKnots[j + 1];
      int i2, j2;
      double hu, hv;
      Local(gu, gv, &i2, &j2, &sa, &ta, &hu, &hv);
      if (i2 == i0 && j2 == j0) break;
      given = 1, i = i2, j = j2;
    }
    if (!success) {
      // The ring search around the start patch. Inner patches start from their side that faces
      // ci, cj, the patch the walk projected last.
      int ci = i, cj = j;
      // Ring r has 8r patches, visited once each along its four sides. The search ends when a ring
      // lies past the surface on all sides or a foot is final.
      for (int r = 1; !success; r++) {
        if (i0 - r < 0 && i0 + r >= m && j0 - r < 0 && j0 + r >= n) break;
        for (int k = 0; k < 8 * r && !success; k++) {
          int pi, pj;
          if (k < 2 * r)
            pi = i0 - r + k, pj = j0 - r;
          else if (k < 4 * r)
            pi = i0 + r, pj = j0 - 3 * r + k;
          else if (k < 6 * r)
            pi = i0 + 5 * r - k, pj = j0 + r;
          else
            pi = i0 - r, pj = j0 + 7 * r - k;
          if (pi < 0 || pj < 0 || pi >= m || pj >= n || (haveBest && pi == best.i && pj == best.j)) continue;
          double T = 0.0;
          // Only a best foot that lies within its own patch may limit the others; 0 leaves the
          // patch without a limit.
          if (B > 0.0 && B <= sec)
            T = sec;
          else if (haveBest && best.es <= (pt < 0 ? brGeomEps::Dist() : pt) && best.et <= (pt < 0 ? brGeomEps::Dist() : pt))
            T = B;
          int g = 0;
          double s0 = sa, t0 = ta;
          int fl = flag(pi, pj);
          if (0 < pi && pi < m - 1 && 0 < pj && pj < n - 1) {
            g = 1;
            if (pi < ci) s0 = 1.0;
            if (pi > ci) s0 = 0.0;
            if (pj < cj) t0 = 1.0;
            if (pj > cj) t0 = 0.0;
          }
          if (fl == 0 && T > 0.0) {
            // The box is doubled about its centre because the foot may lie beyond the patch. A
            // range of 0 to 10 becomes -5 to 15, half a width more on each side, and T is then
            // added.
            brBox bx = Patch(pi, pj)->BndBox(brGeomEps::Dist());
            brVector c = bx.CenPnt(), h = bx.MaxPnt() - c;
            brBox big(c - 2.0 * h, c + 2.0 * h, 0, brGeomEps::Dist());
            big.Offset(T);
            if (!big.IsInPnt(P)) continue;
          }
          Foot f;
          if (!Patch(pi, pj)->Project(P, &f.x, &f.s, &f.t, &f.d, fl, T, g, s0, t0)) continue;
          Snap(&f.s, e), Snap(&f.t, e);
          f.es = Excess(f.s), f.et = Excess(f.t), f.i = pi, f.j = pj;
          if (haveBest && f.d > B && best.es == 0.0 && best.et == 0.0) continue;
          if (isClosed(f.es, f.et)) continue;
          int c = 0;
          // A foot less than half as far wins, and one more than twice as far loses. In between,
          // two inside feet compare by distance and others by excess: against 1.0 with excess 0.3,
          // a foot at 1.5 with excess 0.1 wins.
          if (haveBest) {
            if (2.0 * f.d < B)
              c = -1;
            else if (2.0 * B < f.d)
              c = 1;
            else if (f.es == 0.0 && f.et == 0.0 && best.es == 0.0 && best.et == 0.0)
              c = f.d < B ? -1 : 1;
            else
              c = f.es * f.es + f.et * f.et < best.es * best.es + best.et * best.et ? -1 : 1;
          }
          if (!edgeOk(pi, pj, f.s, f.t, f.es, f.et)) continue;
          if (haveBest && c != -1) continue;
          take(f);
          if (f.es <= 0.01 && f.et <= 0.01 && IsFootFinal(pi, pj, f.s, f.t, f.d)) success = true;
        }
      }
      // When no foot passed as final, the best one kept is still used, subject to the tests below.
      if (haveBest) success = true;
    }
  }
  if (!success || !haveBest) return 0;
  if (tol > 0.0 && best.d > tol) return 0;
  // A foot farther away than the starting point itself cannot be the nearest, so it is refused.
  // Outputs are written only after this.
  if (best.d > E + sec) return 0;
  if (footOut) *footOut = best.x;
  // The result can leave 0 to 1 for a foot past the border: s = -0.1 on a first interval of 0 to
  // 0.5 gives u = -0.05.
  if (uOut) *uOut = (1.0 - best.s) * UKnots[best.i] + best.s * UKnots[best.i + 1];
  if (vOut) *vOut = (1.0 - best.t) * VKnots[best.j] + best.t * VKnots[best.j + 1];
  if (distOut) *distOut = best.d;
  return 1;
}
