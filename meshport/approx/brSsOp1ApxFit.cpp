// A composite surface adapted to the face it is meant for: cut to the patches that the face's
// boundary covers in parameter space, or, for a surface of revolution, rebuilt over the angle
// range the face uses. A boundary that crosses itself in parameter space is refused.
#include <algorithm>
#include <cmath>

#include "brAdvOp0.h"
#include "brError.h"
#include "brOpUtil.h"
#include "brSfLib.h"

using namespace brOpUtil;

namespace {

constexpr double kStep = 0.2617993877991494;  // a twelfth of a half turn
constexpr double kTurn = 6.283185307179586;
constexpr double kSlack = 0.01;

// The angle snapped down (up) to a multiple of the step; unchanged when no step qualifies.
double SnapDown(double a) {
  for (int k = 0; k < 24; k++)
    if (k * kStep - kSlack <= a && a < (k + 1) * kStep - kSlack) return k * kStep;
  return a;
}
double SnapUp(double a) {
  for (int k = 0; k < 24; k++)
    if (k * kStep + kSlack < a && a <= (k + 1) * kStep + kSlack) return (k + 1) * kStep;
  return a;
}

// The range [lo, hi] widened to whole steps; [0, A] when it cannot be.
void SnapRange(double A, double *lo, double *hi) {
  double a = SnapDown(*lo), b = SnapUp(*hi);
  if (A < kStep || !(b - a > 0.0)) {
    a = 0.0;
    b = A;
  }
  *lo = a;
  *hi = b;
}

// The sides of a parameter-space boundary cross each other (adjacent sides and the first and the
// last side excepted).
bool SelfCrossing(brBound const &P) {
  int n = P.Size(0);
  double e = Eps()->DistTol();
  double bt = e > 0.0 ? e : Eps()->PrmTol();
  for (int a = 0; a < n; a++)
    for (int b = a + 2; b < n; b++) {
      if (a == 0 && b == n - 1) continue;
      brVector a0 = P[a].StrPnt(), a1 = P[a].EndPnt(), b0 = P[b].StrPnt(), b1 = P[b].EndPnt();
      brBox ba(a0, a1, 0, bt), bb(b0, b1, 0, bt);
      if (!ba.IsCrossBox(bb)) continue;
      brCvLine la(a0, a1, 0), lb(b0, b1, 0);
      double ta = 0.0, tb = 0.0;
      int r = la.Cross(&lb, nullptr, nullptr, &ta, &tb, 0);
      if (r != 1 && r != 3) continue;
      double ea = e / std::max((a1 - a0).Length(), e), eb = e / std::max((b1 - b0).Length(), e);
      if (ta < -ea || ta > 1.0 + ea || tb < -eb || tb > 1.0 + eb) continue;
      return true;
    }
  return false;
}

// The position of the box's lower (upper) bound among the knots, as the patch index it starts
// (ends) at.
int LowIndex(brArray<double> const &k, double lo, double e) {
  int n = k.Size();
  if (lo < -e) return 0;
  if (lo >= 1.0 - e) return n - 2;
  for (int i = 0; i + 1 < n; i++)
    if (k[i] - e <= lo && lo < k[i + 1] - e) return i;
  return 0;
}
int HighIndex(brArray<double> const &k, double hi, double e) {
  int n = k.Size();
  if (hi < e) return 1;
  if (hi >= 1.0 + e) return n - 1;
  for (int i = 1; i < n; i++)
    if (k[i - 1] + e <= hi && hi < k[i] + e) return i;
  return n - 1;
}

int Patches(brSurface const &s) {
  brArray<double> u, v;
  if (!s.KnotData(&u, &v, nullptr, nullptr, nullptr, nullptr)) return 0;
  return std::max(u.Size() - 1, 0) * std::max(v.Size() - 1, 0);
}

// The profile cut to the knot span that covers [t0, t1] of its parameter.
brCurve CutProfile(brCurve const &c, double t0, double t1) {
  brArray<double> k;
  brArray<brVector> p, d;
  if (c.KnotData(&k, &p, &d) < 1 || k.Size() < 2) return c;
  double e = Eps()->DistTol();
  int n = k.Size(), i0 = LowIndex(k, t0, e), i1 = HighIndex(k, t1, e);
  if (i0 < 1 && i1 >= n - 1) return c;
  double span = k[i1] - k[i0];
  brArray<double> k2;
  brArray<brVector> p2, d2;
  for (int i = i0; i <= i1; i++) {
    k2.Insert(i == i1 ? 1.0 : (k[i] - k[i0]) / span, -1);
    p2.Insert(p[i], -1);
    d2.Insert(d[i] * span, -1);
  }
  brCurve out;
  out.SetCompoPnt(k2, p2, d2, 0.0, c.CvTol());
  return c.TstDir() ? out.Reversed() : out;
}

}  // namespace

brSurface brAdvOp1::FitSurfaceToBound(brSurface *S, brBound *B, double tol, int fit,
                                      int allowRevolve) {
  if (!S || !B) return brSurface();
  brBound P;
  try {
    P = brCurWorld->SfLibCell.InUse->TPolyB(*B, *S, fit ? 2 : 0, 2, 0.0);
  } catch (brError const &) {
    return brSurface();
  }
  int n = P.Size(0);
  if (n < 1) return brSurface();
  if (!fit) return *S;

  double umin = P[0].StrPnt().X(), umax = umin, vmin = P[0].StrPnt().Y(), vmax = vmin;
  for (int i = 1; i < n; i++) {
    brVector q = P[i].StrPnt();
    umin = std::min(umin, q.X());
    umax = std::max(umax, q.X());
    vmin = std::min(vmin, q.Y());
    vmax = std::max(vmax, q.Y());
  }
  if (SelfCrossing(P)) return brSurface();

  brCurve prof;
  brVector org, start, third, axis;
  double A = 0.0;
  int code = 0;
  if (allowRevolve && S->IsRevolve(&prof, &org, &start, &third, &axis, &A, &code, 0.01) &&
      (code == 1 || code == 3)) {
    // code 3: the angle runs in u and the profile in v; code 1 the other way round.
    bool angleInU = code == 3;
    auto angleAt = [&](double a) {
      brVector p;
      if (angleInU)
        S->Eval(a, (vmin + vmax) / 2.0, &p, nullptr, nullptr, nullptr);
      else
        S->Eval((umin + umax) / 2.0, a, &p, nullptr, nullptr, nullptr);
      brVector w = p - org;
      w = w - (w * axis) * axis;
      w.Unit();
      return start.Angle(w, axis);
    };
    double a0 = angleAt(angleInU ? umin : vmin), a1 = angleAt(angleInU ? umax : vmax);
    if (a0 >= kTurn - kSlack) a0 = 0.0;
    if (a1 <= kSlack) a1 = kTurn;
    if (a1 <= a0) return *S;
    double b0 = A - a1, b1 = A - a0;
    SnapRange(A, &a0, &a1);
    SnapRange(A, &b0, &b1);
    // Whole steps are products of the step: equal widths may differ in their last bits, and
    // then the first range stays.
    if (b1 - b0 < a1 - a0 - 1e-12) {
      a0 = A - b1;
      a1 = A - b0;
    }
    // Snapped up, the range may pass the surface's own sweep: the profile turns on past it.
    if (!(a1 - a0 > 0.0)) return *S;
    brSurface R;
    try {
      // The profile's parameter runs with v (code 3) or against u (code 1).
      double t0 = angleInU ? vmin : 1.0 - umax, t1 = angleInU ? vmax : 1.0 - umin;
      brCurve c = CutProfile(prof, t0, t1);
      c.Rotate(org, axis, a0);
      brArray<double> ang;
      ang.Insert(a1 - a0, -1);
      R.SetCompoVec(c, org, axis, ang, tol);
    } catch (brError const &) {
      return *S;
    }
    if (Patches(R) < Patches(*S)) {
      if (!angleInU) R.TurnPrm(-1);
      return S->TstNorm() ? R.Reversed() : R;
    }
    return *S;
  }

  brArray<double> u, v;
  brArray<brVector> pts, du, dv, duv;
  if (!S->KnotData(&u, &v, &pts, &du, &dv, &duv) || u.Size() < 2 || v.Size() < 2)
    return *S;
  double e = Eps()->DistTol();
  int nu = u.Size(), nv = v.Size();
  int i0 = LowIndex(u, umin, e), i1 = HighIndex(u, umax, e);
  int j0 = LowIndex(v, vmin, e), j1 = HighIndex(v, vmax, e);
  if (i0 < 1 && i1 >= nu - 1 && j0 < 1 && j1 >= nv - 1) return *S;
  if (i1 <= i0 || j1 <= j0) return *S;
  double su = u[i1] - u[i0], sv = v[j1] - v[j0];
  brArray<double> u2, v2;
  for (int i = i0; i <= i1; i++) u2.Insert(i == i1 ? 1.0 : (u[i] - u[i0]) / su, -1);
  for (int j = j0; j <= j1; j++) v2.Insert(j == j1 ? 1.0 : (v[j] - v[j0]) / sv, -1);
  brArray<brVector> p2, du2, dv2, duv2;
  bool twists = duv.Size() == nu * nv;
  for (int j = j0; j <= j1; j++)
    for (int i = i0; i <= i1; i++) {
      int k = i + j * nu;
      p2.Insert(pts[k], -1);
      du2.Insert(du[k] * su, -1);
      dv2.Insert(dv[k] * sv, -1);
      if (twists) duv2.Insert(duv[k] * (su * sv), -1);
    }
  brSurface R;
  R.SetCompoPrm(u2, v2, p2, du2, dv2, duv2, 0.0);
  return S->TstNorm() ? R.Reversed() : R;
}
