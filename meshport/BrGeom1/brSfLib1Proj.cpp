// Projection of boundary samples onto a surface for the level-1 triangulation: start values
// predicted from the neighbours, a check against jumps, and a grid search that always answers.
#include <cmath>
#include <limits>

#include "brBox.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brSfLib0.h"

namespace {

// Finds the surface point and (u, v) for a boundary sample, going from cheap guesses to an
// exhaustive search. ProjSample tries the surface's own projection from up to three predicted
// starts and falls back on ProjByGrid. That one picks the nearest piece of a coarse grid with the
// help of ProjSeg and ProjTri, then narrows a window around it by plain evaluation. The limits
// handed to these two are squared distances, and a helper that returns 0 or false leaves its
// outputs untouched.
bool Project(brSurface const &s, brVector const &X, brVector *foot, double *u, double *v, bool start, double su,
             double sv) {
  double uu = 0.5, vv = 0.5;
  brVector f;
  if (!s.Project(X, &f, &uu, &vv, nullptr, 0, -1.0, start ? 1 : 0, su, sv)) return false;
  *foot = f;
  *u = uu;
  *v = vv;
  return true;
}

}  // namespace

// limit must be beaten strictly, so a tie keeps the earlier find. With A (0,0,0), B (4,0,0) and X
// (1,2,0), t is 4/16 = 0.25 and q is 4. A foot beyond either end, or a segment of zero length
// within the tolerance, gives 0.
int brSfLib1::ProjSeg(brVector const &A, brVector const &B, brVector const &X, double limit, double *s, double *d2) {
  if (&A == &B) return 0;
  brVector d = B - A;
  if (d.IsZero(brGeomEps::Dist())) return 0;
  double t = ((X - A) * d) / d.Length2();
  if (t < 0.0 || t > 1.0) return 0;
  double q = (X - (A + d * t)).Length2();
  if (!(q < limit)) return 0;
  *s = t;
  *d2 = q;
  return 1;
}

int brSfLib1::ProjTri(brVector const &A, brVector const &B, brVector const &C, brVector const &X, double limit,
                      double *s, double *t, double *d2) {
  double dt = brGeomEps::Dist();
  brVector n = A.TriNorm(B, C, nullptr, dt);
  if (n.IsZero(dt)) return 0;
  // Y is X dropped onto the triangle's plane; ss and tt then express Y - A as multiples of B - A
  // and C - A.
  brVector Y = X - n * ((X - A) * n);
  double ss = 0.0, tt = 0.0;
  if (!(Y - A).CrossLine(B - A, C - A, ss, tt, dt, brGeomEps::Prm())) return 0;
  double q = (X - Y).Length2();
  if (ss < 0.0 || tt < 0.0 || ss + tt > 0.5 || !(q < limit)) return 0;
  *s = ss;
  *t = tt;
  *d2 = q;
  return 1;
}

int brSfLib1::ProjByGrid(brSurface const &S, brVector const &X, brVector *foot, double *uo, double *vo) {
  brSurface tmp(S);
  brSfData const *d = S.SfData();
  int nu = 0, nv = 0;
  brArray<brVector> prm, G;
  d->Divide(1, 4, &nu, &nv, &prm, &G, nullptr, 0.0);
  // A division without two nodes each way gives no window: a fixed 5 x 5 grid of evaluations.
  if (nu < 2 || nv < 2 || prm.Size() < nu * nv || G.Size() < nu * nv) {
    nu = nv = 5;
    prm.Resize(25);
    G.Resize(25);
    for (int j = 0; j < 5; j++)
      for (int i = 0; i < 5; i++) {
        prm[j * 5 + i] = brVector(i / 4.0, j / 4.0, 0.0);
        d->Eval(i / 4.0, j / 4.0, &G[j * 5 + i], nullptr, nullptr, nullptr);
      }
  }
  double best = std::numeric_limits<double>::infinity(), bu = -1, bv = -1;
  int ci = 0, cj = 0;
  double dt = brGeomEps::Dist();
  for (int j = 0; j < nv; j++)
    for (int i = 0; i < nu; i++) {
      // Nodes lie row by row, u advancing with i and v with j, so k1 is the neighbour in u and k2
      // the one in v.
      int k = j * nu + i, k1 = k + 1, k2 = k + nu;
      double q = (X - G[k]).Length2();
      if (q < best) {
        best = q;
        bu = prm[k].X();
        bv = prm[k].Y();
        ci = i;
        cj = j;
      }
      bool right = i < nu - 1, up = j < nv - 1;
      if (right && up) {
        brBox b(G[k], G[k], 0, dt);
        b.AddPnt(G[k1]);
        b.AddPnt(G[k2]);
        b.AddPnt(G[k2 + 1]);
        // The cell's box grows by the best distance so far. If X is still outside, no flat piece
        // of this cell can be nearer, and the costlier tests are skipped. The node itself was
        // already compared above, so best is finite here.
        b.Offset(std::sqrt(best) + dt);
        brVector lo = b.MinPnt(), hi = b.MaxPnt();
        if (X.X() < lo.X() || X.Y() < lo.Y() || X.Z() < lo.Z() || X.X() > hi.X() || X.Y() > hi.Y() || X.Z() > hi.Z())
          continue;
      }
      double s = 0, t = 0, q2 = 0;
      // Reads the q2 of the test that just succeeded and lowers best, so the pieces tested later
      // have to be nearer still.
      auto take = [&](double u, double v) {
        best = q2;
        bu = u;
        bv = v;
        ci = i;
        cj = j;
      };
      if (right && ProjSeg(G[k], G[k1], X, best, &s, &q2)) take(prm[k].X() + s * (prm[k1].X() - prm[k].X()), prm[k].Y());
      if (up && ProjSeg(G[k], G[k2], X, best, &s, &q2)) take(prm[k].X(), prm[k].Y() + s * (prm[k2].Y() - prm[k].Y()));
      if (right && up) {
        if (ProjSeg(G[k2], G[k1], X, best, &s, &q2))
          take(prm[k2].X() + s * (prm[k1].X() - prm[k2].X()), prm[k2].Y() + s * (prm[k1].Y() - prm[k2].Y()));
        if (ProjTri(G[k], G[k1], G[k2], X, best, &s, &t, &q2))
          take(prm[k].X() + s * (prm[k1].X() - prm[k].X()), prm[k].Y() + t * (prm[k2].Y() - prm[k].Y()));
        if (ProjTri(G[k2 + 1], G[k2], G[k1], X, best, &s, &t, &q2))
          take(prm[k2 + 1].X() + s * (prm[k2].X() - prm[k2 + 1].X()), prm[k2 + 1].Y() + t * (prm[k1].Y() - prm[k2 + 1].Y()));
      }
    }
  // The step of the grid at the nearest node; on the last column or row the interval before it is
  // used, as there is none after it.
  double du = nu > 1 ? (ci < nu - 1 ? prm[ci + 1].X() - prm[ci].X() : prm[ci].X() - prm[ci - 1].X()) : 0.5;
  double dv = nv > 1 ? (cj < nv - 1 ? prm[(cj + 1) * nu].Y() - prm[cj * nu].Y() : prm[cj * nu].Y() - prm[(cj - 1) * nu].Y())
                     : 0.5;
  static double const fr[9][2] = {{0.5, 0.5}, {0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75},
                                  {0.5, 0.25}, {0.25, 0.5}, {0.75, 0.5}, {0.5, 0.75}};
  double sec = brGeomEps::Sec();
  brVector f;
  d->Eval(bu, bv, &f, nullptr, nullptr, nullptr);
  // The nine trial points lie at the centre and half a step to either side. The best becomes the
  // new centre and the step halves. With du 0.25 the moves are at most 0.125, 0.0625 and so on, so
  // the search stays within one grid step of its start. The parameters may end up to 0.01 outside
  // the unit square.
  for (int it = 0; it < 15; it++) {
    double u0 = bu - du, v0 = bv - dv;
    bool have = false;
    double ib = 0, iu = bu, iv = bv;
    brVector ifoot = f;
    for (auto const &q : fr) {
      double u = u0 + 2 * du * q[0], v = v0 + 2 * dv * q[1];
      if (u < -0.01 || u > 1.01 || v < -0.01 || v > 1.01) continue;
      brVector p;
      d->Eval(u, v, &p, nullptr, nullptr, nullptr);
      double dd = (X - p).Length2();
      if (!have || dd < ib) {
        have = true;
        ib = dd;
        iu = u;
        iv = v;
        ifoot = p;
      }
    }
    if (!have) break;
    bu = iu;
    bv = iv;
    f = ifoot;
    if (ib <= sec * sec) break;
    du /= 2;
    dv /= 2;
  }
  *foot = f;
  *uo = bu;
  *vo = bv;
  return 1;
}

int brSfLib1::ProjSample(brSurface const &S, brVector const &X, brVector *footOut, double *uOut, double *vOut, int i,
                         int n, double const *t, double const *us, double const *vs, double uE, double vE) {
  double dt = brGeomEps::Dist(), d2 = brGeomEps::Dist2();
  // Found aside: a rejected sample leaves the caller's foot and (u, v) as they were.
  brVector fo;
  double uu = 0.0, vv = 0.0, *u = &uu, *v = &vv;
  brVector *foot = &fo;
  bool ok = false;
  if (1.0 - t[i - 1] > dt) {
    // The guess advances from the last accepted sample towards the side's end by its share of the
    // remaining span. From t 0.25 to 0.5 that is 0.25 / 0.75, so a third of the way to (uE, vE).
    double w = (t[i] - t[i - 1]) / (1.0 - t[i - 1]);
    ok = Project(S, X, foot, u, v, true, (1 - w) * us[i - 1] + w * uE, (1 - w) * vs[i - 1] + w * vE);
  }
  if (!ok) {
    // Second guess: the straight line between the two ends of the side, which does not depend on
    // the earlier samples.
    double f = t[i];
    ok = Project(S, X, foot, u, v, true, (1 - f) * us[0] + f * uE, (1 - f) * vs[0] + f * vE);
  }
  if (!ok && !Project(S, X, foot, u, v, true, us[i - 1], vs[i - 1])) ProjByGrid(S, X, foot, u, v);
  double du = std::fabs(*u - us[i - 1]), dv = std::fabs(*v - vs[i - 1]);
  // An even walk over the whole range moves 1/n per sample, so half as much again is tolerated:
  // 0.375 for n = 4. Beyond that a projection without a start value is tried, and it wins only if
  // it lands nearer the previous (u, v).
  double jump = 1.5 / (n > 0 ? n : 1);
  if (du > jump || dv > jump) {
    brVector f2;
    double u2, v2;
    if (Project(S, X, &f2, &u2, &v2, false, 0.5, 0.5)) {
      double du2 = std::fabs(u2 - us[i - 1]), dv2 = std::fabs(v2 - vs[i - 1]);
      if (du2 * du2 + dv2 * dv2 < du * du + dv * dv) {
        *foot = f2;
        *u = u2;
        *v = v2;
        du = du2;
        dv = dv2;
      }
    }
  }
  // A sample that coincides in (u, v) with the previous one or with the side's end would give a
  // segment of no length, so it is turned down.
  if (du <= dt && dv <= dt && du * du + dv * dv <= d2) return 0;
  double eu = std::fabs(uE - *u), ev = std::fabs(vE - *v);
  if (eu <= dt && ev <= dt && eu * eu + ev * ev <= d2) return 0;
  *footOut = fo;
  *uOut = uu;
  *vOut = vv;
  return 1;
}
