// Projection of a point onto a Gregory patch: start values from the corners, Gauss-Newton
// refinement with clamping and nudging, a second try from inside and the collapsed sides;
// then second-order steps to bring the foot to rounding, or a fresh start from a grid when
// the first search found nothing.
#include <cmath>

#include "brGeomEps.h"
#include "brSfGreg3.h"

namespace {

bool Eq(brVector const &a, brVector const &b, double tol) { return &a == &b || (a - b).IsZero(tol); }

double Clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// Newton's method on the squared distance, with its second derivatives, from (u, v): it ends
// where the Gauss-Newton steps stop short (a step under a hundredth of the distance tolerance
// leaves some 1e-9 in the foot). Inside the square (clamp), a parameter held at a side by a
// gradient pointing out stays there. A step may not raise the distance beyond its rounding
// (near the foot the distance no longer tells steps apart, the gradient still does). Answers 1
// when the steps became negligible within maxIt, with the foot and its parameters.
int Descend(brSfGreg3Base const &g, brVector const &p, int clamp, int maxIt, double &u, double &v, brVector &F) {
  brVector S, Su, Sv, Suu, Suv, Svv;
  auto at = [&](double a, double b) {
    g.Eval(a, b, &S, &Su, &Sv, nullptr, &Suu, &Suv, nullptr, &Svv);
    return (S - p).Length2();
  };
  double f = at(u, v);
  double moved = 1.0;
  for (int it = 0; it < maxIt && moved > 1e-15; it++) {
    brVector r = S - p;
    double gu = r * Su, gv = r * Sv;
    double a = Su * Su + r * Suu, b = Su * Sv + r * Suv, c = Sv * Sv + r * Svv;
    if (!(a > 0.0 && c > 0.0 && a * c - b * b > 1e-12 * a * c)) {
      a = Su * Su;  // not convex here: the Gauss-Newton model
      b = Su * Sv;
      c = Sv * Sv;
    }
    bool hu = clamp && ((u <= 0.0 && gu > 0.0) || (u >= 1.0 && gu < 0.0));
    bool hv = clamp && ((v <= 0.0 && gv > 0.0) || (v >= 1.0 && gv < 0.0));
    double du = 0.0, dv = 0.0;
    if (!hu && !hv) {
      double det = a * c - b * b;
      if (!(det > 0.0)) return 0;
      du = -(c * gu - b * gv) / det;
      dv = -(a * gv - b * gu) / det;
    } else if (!hu) {
      if (!(a > 0.0)) return 0;
      du = -gu / a;
    } else if (!hv) {
      if (!(c > 0.0)) return 0;
      dv = -gv / c;
    }
    double allowed = f * (1.0 + 1e-13) + 1e-30;
    double nu = u, nv = v, nf = f, t = 1.0;
    int k = 0;
    for (; k < 30; k++, t *= 0.5) {
      nu = u + t * du;
      nv = v + t * dv;
      if (clamp) {
        nu = Clamp01(nu);
        nv = Clamp01(nv);
      }
      nf = at(nu, nv);
      if (nf <= allowed) break;
    }
    if (k == 30) {
      f = at(u, v);  // no step keeps the distance: this is the foot within rounding
      moved = 0.0;
      break;
    }
    moved = std::fabs(nu - u) + std::fabs(nv - v);
    u = nu;
    v = nv;
    f = nf;
  }
  F = S;
  return moved <= 1e-12 ? 1 : 0;
}

// Whether the foot is a perpendicular one: the offset has no part along either tangent.
bool Perpendicular(brSfGreg3Base const &g, brVector const &p, double u, double v) {
  brVector S, Su, Sv;
  g.Eval(u, v, &S, &Su, &Sv, nullptr);
  brVector r = S - p;
  double dt = brGeomEps::Dist();
  double lu = Su.Length(), lv = Sv.Length();
  return std::fabs(r * Su) <= dt * lu && std::fabs(r * Sv) <= dt * lv;
}

}  // namespace

int brSfGreg3Base::PrjInit(brVector const &p, double *u, double *v) const {
  *u = *v = 0.5;
  double dt = brGeomEps::Dist(), ft = 0.01 * dt, pt = brGeomEps::Prm();
  static double const cu[4] = {0, 1, 0, 1}, cv[4] = {0, 0, 1, 1};
  brVector C[4], Du[4], Dv[4];
  for (int i = 0; i < 4; i++) {
    Eval(cu[i], cv[i], &C[i], &Du[i], &Dv[i], nullptr);
    if (Eq(p, C[i], ft)) {
      *u = cu[i];
      *v = cv[i];
      return 1;
    }
  }
  auto pass = [&](brVector const *du, brVector const *dv) {
    double su = 0.0, sv = 0.0;
    for (int i = 0; i < 4; i++) {
      double a = 0.0, b = 0.0;
      if (!(p - C[i]).CrossLine(du[i], dv[i], a, b, dt, pt)) return false;
      double eu = cu[i] + a, ev = cv[i] + b;
      if (eu < -0.5 || eu > 1.5 || ev < -0.5 || ev > 1.5) return false;
      su += eu;
      sv += ev;
    }
    *u = su / 4.0;
    *v = sv / 4.0;
    return true;
  };
  if (pass(Du, Dv)) return 1;
  brVector Eu[4] = {C[1] - C[0], C[1] - C[0], C[3] - C[2], C[3] - C[2]};
  brVector Ev[4] = {C[2] - C[0], C[3] - C[1], C[2] - C[0], C[3] - C[1]};
  if (pass(Eu, Ev)) return 1;
  // Nearest of a few samples; a corner whose quadrilateral edge vanishes steps inside.
  static double const iu[4] = {0.1, 0.9, 0.1, 0.9}, iv[4] = {0.1, 0.1, 0.9, 0.9};
  static double const mu[5] = {0.5, 0.1, 0.5, 0.9, 0.5}, mv[5] = {0.1, 0.5, 0.5, 0.5, 0.9};
  double best = -1.0;
  auto take = [&](double su, double sv, brVector const *at) {
    brVector q;
    if (at)
      q = *at;
    else
      Eval(su, sv, &q, nullptr, nullptr, nullptr);
    double d2 = (q - p).Length2();
    if (best < 0.0 || d2 < best) {
      best = d2;
      *u = su;
      *v = sv;
    }
  };
  for (int i = 0; i < 4; i++) {
    if (Eu[i].IsZero(dt) || Ev[i].IsZero(dt))
      take(iu[i], iv[i], nullptr);
    else
      take(cu[i], cv[i], &C[i]);
  }
  for (int i = 0; i < 5; i++) take(mu[i], mv[i], nullptr);
  return 0;
}

int brSfGreg3Base::PrjNewton(brVector const &p, double su, double sv, double limit, int clamp, brVector *foot,
                             double *u, double *v, double *dist, int budget) const {
  double dt = brGeomEps::Dist(), ft = 0.01 * dt, pt = brGeomEps::Prm();
  brVector ref = p;
  int trouble = 0, maxIt = 16 * budget;
  double uu = su, vv = sv;
  for (int it = 0; it < maxIt; it++) {
    brVector P, Du, Dv;
    Eval(uu, vv, &P, &Du, &Dv, nullptr);
    if (Eq(P, ref, ft)) {
      if (clamp) {
        double cu = uu < 0.0 ? 0.0 : (uu > 1.0 ? 1.0 : uu), cv = vv < 0.0 ? 0.0 : (vv > 1.0 ? 1.0 : vv);
        if (cu != uu || cv != vv) {
          brVector Q;
          Eval(cu, cv, &Q, nullptr, nullptr, nullptr);
          if (!Eq(Q, P, dt)) return 0;
          P = Q;
          uu = cu;
          vv = cv;
        }
      } else {
        if ((uu < -0.01 && IsDegenPnt(1, nullptr, 0.0)) || (vv < -0.01 && IsDegenPnt(3, nullptr, 0.0)) ||
            (uu > 1.01 && IsDegenPnt(2, nullptr, 0.0)) || (vv > 1.01 && IsDegenPnt(4, nullptr, 0.0)))
          return 0;
      }
      double d2 = (P - p).Length2();
      if (limit > 0.0 && d2 > limit * limit) return 0;
      if (foot) *foot = P;
      if (u) *u = uu;
      if (v) *v = vv;
      if (dist) *dist = std::sqrt(d2);
      return 1;
    }
    double a = 0.0, b = 0.0;
    if ((p - P).CrossLine(Du, Dv, a, b, dt, pt)) {
      ref = P;
      uu += a;
      vv += b;
      if (clamp) {
        if (uu < -0.01 || uu > 1.01 || vv < -0.01 || vv > 1.01) {
          if (trouble == 8) return 0;
          ++trouble;
          uu = uu < -0.01 ? -0.01 : (uu > 1.01 ? 1.01 : uu);
          vv = vv < -0.01 ? -0.01 : (vv > 1.01 ? 1.01 : vv);
        }
      } else if (!(uu >= -1000.0 && uu <= 1000.0 && vv >= -1000.0 && vv <= 1000.0)) {
        return 0;
      }
    } else {
      if (trouble == 8) return 0;
      ++trouble;
      uu += uu > 0.5 ? -0.05 : 0.05;
      vv += vv > 0.5 ? -0.05 : 0.05;
    }
  }
  return 0;
}

int brSfGreg3Base::Project(brVector const &p, brVector *foot, double *u, double *v, double *dist, int clamp,
                           double limit, int start, double su, double sv) const {
  if (clamp && limit > 0.0) {
    brBox b = BndBox(0.0);
    b.Offset(limit);
    if (!b.IsInPnt(p)) return 0;
  }
  int budget = 1;
  if (!start && !PrjInit(p, &su, &sv)) budget = 2;
  if (su < 0.0 || su > 1.0 || sv < 0.0 || sv > 1.0) budget = 2;
  brVector F;
  double U = 0.0, V = 0.0, D = 0.0;
  if (!PrjNewton(p, su, sv, limit, clamp, &F, &U, &V, &D, budget)) {
    // The steps ran out or wandered off: start again at the nearest node of a grid over the
    // square, and take what is found there only as a perpendicular foot inside the square.
    int const n = 8;
    double best = -1.0;
    for (int j = 0; j <= n; j++)
      for (int i = 0; i <= n; i++) {
        brVector q;
        Eval(static_cast<double>(i) / n, static_cast<double>(j) / n, &q, nullptr, nullptr, nullptr);
        double d2 = (q - p).Length2();
        if (best < 0.0 || d2 < best) {
          best = d2;
          U = static_cast<double>(i) / n;
          V = static_cast<double>(j) / n;
        }
      }
    if (!Descend(*this, p, 1, 60, U, V, F) || !Perpendicular(*this, p, U, V)) return 0;
    D = (F - p).Length();
    if (limit > 0.0 && D > limit) return 0;
    if (foot) *foot = F;
    if (u) *u = U;
    if (v) *v = V;
    if (dist) *dist = D;
    return 1;
  }
  if (budget == 2 && (U < -0.001 || U > 1.001 || V < -0.001 || V > 1.001)) {
    bool moved = false;
    double tu = su, tv = sv;
    if (tu == 0.0 || tu == 1.0) {
      tu = tu == 0.0 ? 0.1 : 0.9;
      moved = true;
    }
    if (tv == 0.0 || tv == 1.0) {
      tv = tv == 0.0 ? 0.1 : 0.9;
      moved = true;
    }
    brVector F2;
    double U2, V2, D2;
    if (moved && PrjNewton(p, tu, tv, limit, clamp, &F2, &U2, &V2, &D2, 2) && U2 >= 0.0 && U2 <= 1.0 && V2 >= 0.0 &&
        V2 <= 1.0) {
      F = F2;
      U = U2;
      V = V2;
      D = D2;
    }
  }
  if (!clamp && (U < 0.0 || U > 1.0 || V < 0.0 || V > 1.0)) {
    double dt = brGeomEps::Dist();
    double cu = -1.0, cv = -1.0;
    if (U <= 0.001 && Eq(m_r[0][0], m_r[3][0], dt)) {
      cu = 0.0, cv = 0.5;
    } else if (U >= 0.999 && Eq(m_r[0][3], m_r[3][3], dt)) {
      cu = 1.0, cv = 0.5;
    } else if (V <= 0.001 && Eq(m_r[0][0], m_r[0][3], dt)) {
      cu = 0.5, cv = 0.0;
    } else if (V >= 0.999 && Eq(m_r[3][0], m_r[3][3], dt)) {
      cu = 0.5, cv = 1.0;
    }
    if (cu >= 0.0 && limit >= 0.0) {
      brVector Q;
      Eval(cu, cv, &Q, nullptr, nullptr, nullptr);
      double within = limit == 0.0 ? brGeomEps::Sec() : limit;
      if (Eq(Q, p, within)) {
        F = Q;
        U = cu;
        V = cv;
        D = (Q - p).Length();
      }
    }
  }
  // The stopping step leaves up to about 1e-9 in the foot: a few second-order steps from the
  // foot found bring it to rounding, kept when they stay at that foot and come no farther.
  {
    double pu = U, pv = V;
    brVector G;
    if (Descend(*this, p, clamp, 12, pu, pv, G) && std::fabs(pu - U) <= 1e-4 &&
        std::fabs(pv - V) <= 1e-4) {
      double d = (G - p).Length();
      if (d <= D + 1e-15 * (1.0 + D)) {
        F = G;
        U = pu;
        V = pv;
        D = d;
      }
    }
  }
  if (foot) *foot = F;
  if (u) *u = U;
  if (v) *v = V;
  if (dist) *dist = D;
  return 1;
}
