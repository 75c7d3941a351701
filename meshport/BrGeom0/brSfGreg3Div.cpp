// Gregory patch division: the grid kernels (forward differencing for n x n grids, fixed
// Bernstein weights for 4 x 4, 4 x 1 and 1 x 4), the uniform and adaptive division, and the
// triangle polygon with the normals of collapsed sides.
#include <climits>
#include <cmath>

#include "brError.h"
#include "brGeomEps.h"
#include "brSfGreg3.h"

namespace {

// Evaluates a cubic patch on rectangular node grids, picks how fine the grid must be, and turns it
// into triangles. Divide settles the counts, either straight from its arguments, by refining until
// the flat cells fit the tolerance, or by handing over to GridDiv. GridPnts and GridNrms then send
// each grid to a kernel: fixed tables, forward differences, or Eval node by node. Polygon calls
// Divide first and indexes its nodes, so every kernel must store them with u running fastest. The
// kernels read the same net m_r and, when present, the second inner points m_t.
constexpr char kSrcBase[] = "brSfGreg3Base";
constexpr int kLineSize = 2210;

// A vector no longer than the distance tolerance gives the zero vector, so a normal that cannot be
// determined comes out as zero instead of as amplified rounding noise.
brVector UnitDist(brVector const &v) {
  double l2 = v.Length2(), t = brGeomEps::Dist();
  if (l2 <= t * t) return brVector();
  return v / std::sqrt(l2);
}

// Forward-differencing walk of a cubic (value and three scaled differences) or a quadratic.
struct Cubic {
  // v is the current value; f1, f2 and f3 are the first, second and third forward differences
  // divided by h, h^2 and h^3.
  brVector v, f1, f2, f3;
  void Init(brVector const &c0, brVector const &c1, brVector const &c2, brVector const &c3, double h) {
    double h2 = h * h;
    v = c0;
    // This is (B(h) - B(0)) / h multiplied out, which avoids subtracting two nearly equal points.
    // For scalar coefficients 0, 0, 0, 1 and h = 1/2 it gives f1 = 1/4, f2 = 3, f3 = 6; two steps
    // then take v through 1/8 to 1.
    f1 = h2 * c3 + 3.0 * (h - h2) * c2 + 3.0 * (1.0 - h) * (1.0 - h) * c1 + (3.0 * h - h2 - 3.0) * c0;
    f2 = 6.0 * h * c3 + (6.0 - 18.0 * h) * c2 + (18.0 * h - 12.0) * c1 + (6.0 - 6.0 * h) * c0;
    f3 = 6.0 * (c3 - 3.0 * c2 + 3.0 * c1 - c0);
  }
  // The order matters: each difference must be added before it is itself advanced. The h must be
  // the one given to Init, because the differences were built for that spacing.
  void Step(double h) {
    v += h * f1;
    f1 += h * f2;
    f2 += h * f3;
  }
};

struct Quadratic {
  brVector v, f1, f2;
  void Init(brVector const &q0, brVector const &q1, brVector const &q2, double h) {
    v = q0;
    // As in the cubic, this is (Q(h) - Q(0)) / h; the second scaled difference is constant, so
    // Step needs no third one.
    f1 = (h - 2.0) * q0 + 2.0 * (1.0 - h) * q1 + h * q2;
    f2 = 2.0 * (q0 - 2.0 * q1 + q2);
  }
  void Step(double h) {
    v += h * f1;
    f1 += h * f2;
  }
};

// Bernstein values and derivatives at 0, 1/4, 1/2, 3/4, 1.
constexpr double kB[5][4] = {{1, 0, 0, 0},
                             {27.0 / 64, 27.0 / 64, 9.0 / 64, 1.0 / 64},
                             {1.0 / 8, 3.0 / 8, 3.0 / 8, 1.0 / 8},
                             {1.0 / 64, 9.0 / 64, 27.0 / 64, 27.0 / 64},
                             {0, 0, 0, 1}};
// Each row sums to zero, as derivative weights must, so moving the whole net leaves the tangents
// unchanged.
constexpr double kD[5][4] = {{-3, 3, 0, 0},
                             {-27.0 / 16, 9.0 / 16, 15.0 / 16, 3.0 / 16},
                             {-3.0 / 4, -3.0 / 4, 3.0 / 4, 3.0 / 4},
                             {-3.0 / 16, -15.0 / 16, -9.0 / 16, 27.0 / 16},
                             {0, 0, -3, 3}};

}  // namespace

// ---- grid kernels -----------------------------------------------------------------------------

void brSfGreg3Base::DivPnt(int n, brVector *out) const {
  double h = 1.0 / n;
  // The four columns walk in v; at each row their current values are the control points of a cubic
  // in u, which row then walks.
  Cubic col[4], row;
  for (int k = 0; k < 4; k++) col[k].Init(m_r[0][k], m_r[1][k], m_r[2][k], m_r[3][k], h);
  brVector d00, d01, d10, d11;
  if (m_t) {
    // The order of m_t follows the inner net points row by row: (1,1), (1,2), (2,1), (2,2).
    // Without m_t the differences stay unused and the patch is plain bicubic.
    d00 = m_t[0] - m_r[1][1], d01 = m_t[1] - m_r[1][2], d10 = m_t[2] - m_r[2][1], d11 = m_t[3] - m_r[2][2];
  }
  // The bilinear blend of the differences is walked too: e0 and e1 are its values at u = 0 and u =
  // 1 of the current row, and e runs between them.
  brVector e0 = d00, e1 = d01, de0 = h * (d10 - d00), de1 = h * (d11 - d01);
  // V follows v(1 - v) and U follows u(1 - u) by differences. With n = 4, U goes 0, 0.1875, 0.25
  // while sU goes 0.75, 0.25, -0.25.
  double V = 0.0, sV = 1.0 - h;
  int w = n + 1;
  for (int j = 0; j <= n; j++) {
    row.Init(col[0].v, col[1].v, col[2].v, col[3].v, h);
    brVector *o = out + static_cast<long long>(j) * w;
    o[0] = row.v;
    double U = 0.0, sU = 1.0 - h;
    brVector e = e0, de = h * (e1 - e0);
    // On the border the correction vanishes, and at the corners U + V is zero, so its weight would
    // be 0/0; border nodes therefore take the bicubic value alone.
    bool inner = m_t && j > 0 && j < n;
    for (int i = 1; i <= n; i++) {
      row.Step(h);
      e += de;
      U += h * sU;
      sU -= 2.0 * h;
      // The weight amounts to moving each inner point by U / (U + V) of its difference: near v = 0
      // and v = 1 the m_t points rule, near u = 0 and u = 1 the m_r points.
      if (inner && i < n)
        o[i] = row.v + (9.0 * U * U * V / (U + V)) * e;
      else
        o[i] = row.v;
    }
    for (int k = 0; k < 4; k++) col[k].Step(h);
    e0 += de0;
    e1 += de1;
    V += h * sV;
    sV -= 2.0 * h;
  }
}

void brSfGreg3Base::DivNrm(int n, brVector *out) const {
  double h = 1.0 / n;
  // der holds the v derivative of each net column, a quadratic in v. gap holds the differences
  // between neighbouring columns, cubics in v; three times their values are the coefficients of
  // the u derivative along a row.
  Quadratic der[4], su;
  Cubic gap[3], sv;
  for (int k = 0; k < 4; k++)
    der[k].Init(3.0 * (m_r[1][k] - m_r[0][k]), 3.0 * (m_r[2][k] - m_r[1][k]), 3.0 * (m_r[3][k] - m_r[2][k]), h);
  for (int m = 0; m < 3; m++)
    gap[m].Init(m_r[0][m + 1] - m_r[0][m], m_r[1][m + 1] - m_r[1][m], m_r[2][m + 1] - m_r[2][m],
                m_r[3][m + 1] - m_r[3][m], h);
  brVector d00, d01, d10, d11;
  if (m_t) {
    d00 = m_t[0] - m_r[1][1], d01 = m_t[1] - m_r[1][2], d10 = m_t[2] - m_r[2][1], d11 = m_t[3] - m_r[2][2];
  }
  brVector e0 = d00, e1 = d01, de0 = h * (d10 - d00), de1 = h * (d11 - d01);
  double V = 0.0, sV = 1.0 - h;
  int w = n + 1;
  for (int j = 0; j <= n; j++) {
    double v = j * h;
    sv.Init(der[0].v, der[1].v, der[2].v, der[3].v, h);
    su.Init(3.0 * gap[0].v, 3.0 * gap[1].v, 3.0 * gap[2].v, h);
    brVector *o = out + static_cast<long long>(j) * w;
    double U = 0.0, sU = 1.0 - h;
    brVector e = e0, de = h * (e1 - e0);
    brVector dDdu = (1.0 - v) * (d01 - d00) + v * (d11 - d10);
    for (int i = 0; i <= n; i++) {
      double u = i * h;
      brVector Su = su.v, Sv = sv.v;
      // Only the corners are left out, by index, because U + V is zero there. Other border nodes
      // need the correction: its value vanishes on them, but along v = 0 and v = 1 its v
      // derivative does not.
      bool corner = (i == 0 || i == n) && (j == 0 || j == n);
      if (m_t && !corner) {
        double s = U + V, s2 = s * s;
        double wgt = 9.0 * U * U * V / s;
        // wu and wv are the partial derivatives of wgt by the product and chain rules, with dU/du
        // = 1 - 2u and dV/dv = 1 - 2v. They go with the blended difference e, while wgt goes with
        // the blend's own derivatives.
        double wu = 9.0 * V * U * (U + 2.0 * V) * (1.0 - 2.0 * u) / s2;
        double wv = 9.0 * U * U * U * (1.0 - 2.0 * v) / s2;
        brVector dDdv = (1.0 - u) * (d10 - d00) + u * (d11 - d01);
        Su += wu * e + wgt * dDdu;
        Sv += wv * e + wgt * dDdv;
      }
      o[i] = UnitDist(Su % Sv);
      su.Step(h);
      sv.Step(h);
      e += de;
      U += h * sU;
      sU -= 2.0 * h;
    }
    for (int k = 0; k < 4; k++) der[k].Step(h);
    for (int m = 0; m < 3; m++) gap[m].Step(h);
    e0 += de0;
    e1 += de1;
    V += h * sV;
    sV -= 2.0 * h;
  }
}

namespace {

// The patch value at a node of the fixed grids (a, b index 0..4 for 0, 1/4, .., 1).
struct Fixed {
  brSfGreg3Base const &g;
  brVector Pnt(int a, int b) const {
    double const *bu = kB[a], *bv = kB[b];
    brVector s;
    for (int r = 0; r < 4; r++) {
      brVector const *R = g.Row(r);
      s += bv[r] * (bu[0] * R[0] + bu[1] * R[1] + bu[2] * R[2] + bu[3] * R[3]);
    }
    // Same border rule as in DivPnt; for the 4 x 1 and 1 x 4 grids no node passes this test.
    if (g.HasTwins() && a > 0 && a < 4 && b > 0 && b < 4) {
      double u = a / 4.0, v = b / 4.0, U = u * (1 - u), V = v * (1 - v);
      brVector d[4];
      Diffs(d);
      s += (9.0 * U * U * V / (U + V)) * ((1 - u) * (1 - v) * d[0] + u * (1 - v) * d[1] + (1 - u) * v * d[2] + u * v * d[3]);
    }
    return s;
  }
  // The twin differences d00, d01, d10, d11.
  void Diffs(brVector *d) const {
    // Row 4 is where the second inner points are read, so this may be called only when HasTwins()
    // holds.
    brVector const *t = g.Row(4);
    d[0] = t[0] - g.Row(1)[1], d[1] = t[1] - g.Row(1)[2], d[2] = t[2] - g.Row(2)[1], d[3] = t[3] - g.Row(2)[2];
  }
  brVector Nrm(int a, int b) const {
    double const *bu = kB[a], *bv = kB[b], *du = kD[a], *dv = kD[b];
    brVector Su, Sv;
    for (int r = 0; r < 4; r++) {
      brVector const *R = g.Row(r);
      Su += bv[r] * (du[0] * R[0] + du[1] * R[1] + du[2] * R[2] + du[3] * R[3]);
      Sv += dv[r] * (bu[0] * R[0] + bu[1] * R[1] + bu[2] * R[2] + bu[3] * R[3]);
    }
    bool corner = (a == 0 || a == 4) && (b == 0 || b == 4);
    if (g.HasTwins() && !corner) {
      double u = a / 4.0, v = b / 4.0, U = u * (1 - u), V = v * (1 - v), s = U + V;
      brVector d[4];
      Diffs(d);
      brVector const &d00 = d[0], &d01 = d[1], &d10 = d[2], &d11 = d[3];
      brVector D = (1 - u) * (1 - v) * d00 + u * (1 - v) * d01 + (1 - u) * v * d10 + u * v * d11;
      double w = 9.0 * U * U * V / s, wu = 9.0 * V * U * (U + 2 * V) * (1 - 2 * u) / (s * s),
             wv = 9.0 * U * U * U * (1 - 2 * v) / (s * s);
      Su += wu * D + w * ((1 - v) * (d01 - d00) + v * (d11 - d10));
      Sv += wv * D + w * ((1 - u) * (d10 - d00) + u * (d11 - d01));
    }
    return UnitDist(Su % Sv);
  }
};

// The nodes of a fixed grid of nu x nv divisions (each 4 or 1), u fastest, by one of the
// node routines.
void FixedGrid(Fixed const &f, brVector (Fixed::*node)(int, int) const, int nu, int nv, brVector *out) {
  // A count of 1 gives a stride of 4 and so the table rows 0 and 4, the two ends; a count of 4
  // visits all five rows.
  for (int j = 0; j <= nv; j++)
    for (int i = 0; i <= nu; i++) out[j * (nu + 1) + i] = (f.*node)(i * (4 / nu), j * (4 / nv));
}

}  // namespace

void brSfGreg3Base::DivPnt44(brVector *out) const { FixedGrid(Fixed{*this}, &Fixed::Pnt, 4, 4, out); }
void brSfGreg3Base::DivPnt41(brVector *out) const { FixedGrid(Fixed{*this}, &Fixed::Pnt, 4, 1, out); }
void brSfGreg3Base::DivPnt14(brVector *out) const { FixedGrid(Fixed{*this}, &Fixed::Pnt, 1, 4, out); }
void brSfGreg3Base::DivNrm44(brVector *out) const { FixedGrid(Fixed{*this}, &Fixed::Nrm, 4, 4, out); }
void brSfGreg3Base::DivNrm41(brVector *out) const { FixedGrid(Fixed{*this}, &Fixed::Nrm, 4, 1, out); }
void brSfGreg3Base::DivNrm14(brVector *out) const { FixedGrid(Fixed{*this}, &Fixed::Nrm, 1, 4, out); }

void brSfGreg3Base::GridPnts(int nU, int nV, brVector *out) const {
  if (nU == 4 && nV == 4) return DivPnt44(out);
  if (nU == 4 && nV == 1) return DivPnt41(out);
  if (nU == 1 && nV == 4) return DivPnt14(out);
  // The differencing kernels use one step for both directions, so they serve square grids only;
  // unequal counts fall through to Eval. Both counts must be at least 1.
  if (nU == nV) return DivPnt(nU, out);
  for (int j = 0; j <= nV; j++)
    for (int i = 0; i <= nU; i++)
      Eval(static_cast<double>(i) / nU, static_cast<double>(j) / nV, out + static_cast<long long>(j) * (nU + 1) + i,
           nullptr, nullptr, nullptr);
}

void brSfGreg3Base::GridNrms(int nU, int nV, brVector *out) const {
  if (nU == 4 && nV == 4) return DivNrm44(out);
  if (nU == 4 && nV == 1) return DivNrm41(out);
  if (nU == 1 && nV == 4) return DivNrm14(out);
  if (nU == nV) return DivNrm(nU, out);
  for (int j = 0; j <= nV; j++)
    for (int i = 0; i <= nU; i++)
      Eval(static_cast<double>(i) / nU, static_cast<double>(j) / nV, nullptr, nullptr, nullptr,
           out + static_cast<long long>(j) * (nU + 1) + i);
}

// ---- division -------------------------------------------------------------------------------

namespace {

// A division count of the grid: at least 1, and no grid past 8192 x 8192 nodes, so that node
// and index counts stay well inside int.
int Count(long long n) {
  if (n < 1) return 1;
  // The largest accepted count is 8191, giving 8192 nodes a side and 67108864 nodes in all; eight
  // indices for each cell still fit in int.
  if (n + 1 > (1LL << 13)) throw brErrNoMemory(kSrcBase, kLineSize);
  return static_cast<int>(n);
}

}  // namespace

void brSfGreg3Base::Divide(int mode, int n, int *nu, int *nv, brArray<brVector> *params, brArray<brVector> *points,
                           brArray<brVector> *normals, double tol) const {
  // Mode 3 is mode 0 with a tolerance ten times as wide; a tolerance of zero or less is kept,
  // since it asks for the uniform grid.
  if (mode == 3) {
    mode = 0;
    if (tol > 0.0) tol *= 10.0;
  }
  // Only the size of n counts. It is widened before negation because the negative of INT_MIN does
  // not fit in int.
  long long nn = n < 0 ? -static_cast<long long>(n) : n;
  int NU = Count(nn), NV = NU, nAbs = NU;
  int code = 0;
  if (mode == 0) {
    // Code 1 cuts the v count and any other code the u count; this becomes an upper limit for the
    // refinement below as well.
    if (IsExtrude(nullptr, nullptr, &code, 0.0)) (code == 1 ? NV : NU) = 1;
  } else if (mode == 1) {
    if (NU > 1 && tol > 0.0 && IsExtrude(nullptr, nullptr, &code, 0.0)) (code == 1 ? NV : NU) = 2;
  } else if (tol > 0.0) {
    int flags = 0;
    if (NU > 1) {
      if (mode == 2 && IsExtrude(nullptr, nullptr, &code, 0.0)) flags += code == 1 ? 16 : 32;
      if (IsRevolve(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &code, 0.0)) flags += code == 1 ? 64 : 128;
    }
    // GridDiv never gets a tolerance below Sec(), and it fills all the outputs itself, hence the
    // return.
    if (tol < brGeomEps::Sec()) tol = brGeomEps::Sec();
    GridDiv(nu, nv, params, points, normals, mode, nAbs, tol, flags);
    return;
  }
  int nU = NU, nV = NV;
  bool adaptive = tol > brGeomEps::Sec();
  brArray<brVector> own;
  brArray<brVector> *pts = points;
  bool diag00 = true;
  if (adaptive) {
    brVector C00, C10, C01, C11;
    Eval(0, 0, &C00, nullptr, nullptr, nullptr);
    Eval(1, 0, &C10, nullptr, nullptr, nullptr);
    Eval(0, 1, &C01, nullptr, nullptr, nullptr);
    Eval(1, 1, &C11, nullptr, nullptr, nullptr);
    // The shorter diagonal is the one tested, and Polygon splits its cells by the same rule, ties
    // included, so the tolerance is checked on the edges that are really drawn.
    diag00 = (C10 - C01).Length2() >= (C00 - C11).Length2();
    // Divides one border curve and returns its segment count, held between 1 and the direction's
    // limit. The longer of two opposite sides, by chord, supplies the starting count.
    auto sideCount = [&](int dir, double value, int bound) {
      brCurve c(IsoCurve(dir, value), 0.0);
      brArray<double> prm;
      c.Divide(mode, nAbs, &prm, nullptr, tol);
      int k = prm.Size() - 1;
      if (k < 1) k = 1;
      return k > bound ? bound : k;
    };
    nU = sideCount(3, (C11 - C01).Length2() > (C10 - C00).Length2() ? 1.0 : 0.0, NU);
    nV = sideCount(1, (C11 - C10).Length2() > (C01 - C00).Length2() ? 1.0 : 0.0, NV);
    // The flatness test reads the nodes even when the caller wants no points.
    if (!pts) pts = &own;
  }
  // Sized once for the largest grid, since each round refills it from the start with counts that
  // never pass NU and NV.
  if (pts) pts->Resize((NU + 1) * (NV + 1));
  bool dirV = !(NU - nU >= NV - nV);
  double sec = tol;
  for (;;) {
    if (pts) GridPnts(nU, nV, pts->Data());
    // A uniform division leaves here in the first round, so the code below runs only when pts is
    // set.
    if (nU >= NU && nV >= NV) break;
    brVector const *G = pts->Data();
    int w = nU + 1;
    bool fail = false;
    for (int j = 0; j < nV && !fail; j++) {
      for (int i = 0; i < nU && !fail; i++) {
        brVector const &T1 = diag00 ? G[j * w + i] : G[j * w + i + 1];
        brVector const &T2 = diag00 ? G[(j + 1) * w + i + 1] : G[(j + 1) * w + i];
        brVector X;
        // Each cell is judged by the patch point at its middle parameters, which must lie within
        // sec of the cell's diagonal; the first failure ends the scan.
        Eval((i + 0.5) / nU, (j + 0.5) / nV, &X, nullptr, nullptr, nullptr);
        if (!X.IsOnLine(T1, T2, sec)) fail = true;
      }
    }
    // With a single cell the middle point alone says little, as the patch can bend to either side
    // of the diagonal, so one more point over each triangle is measured against that triangle's
    // plane.
    if (!fail && nU <= 1 && nV <= 1) {
      brVector T1 = diag00 ? G[0] : G[1], T2 = diag00 ? G[3] : G[2];
      brVector A, B, Y, Y2;
      if (diag00) {
        A = G[1], B = G[2];
        Eval(0.75, 0.25, &Y, nullptr, nullptr, nullptr);
        Eval(0.25, 0.75, &Y2, nullptr, nullptr, nullptr);
      } else {
        A = G[3], B = G[0];
        Eval(0.75, 0.75, &Y, nullptr, nullptr, nullptr);
        Eval(0.25, 0.25, &Y2, nullptr, nullptr, nullptr);
      }
      double dt = brGeomEps::Dist();
      if (A.TriNorm(T2, T1, nullptr, dt) * (Y - A) > sec || B.TriNorm(T1, T2, nullptr, dt) * (Y2 - B) > sec) fail = true;
    }
    if (!fail) break;
    // The directions take turns until one reaches its limit. With limits 8 x 8 and a start of 1 x
    // 3 the grids are 2 x 3, 2 x 5, 4 x 5, 4 x 7, 6 x 7, 6 x 8, 8 x 8.
    if (nV < NV && dirV) {
      nV = nV <= 1 ? 2 : nV + 2;
      if (nV > NV) nV = NV;
      if (nU < NU) dirV = false;
    } else {
      nU = nU <= 1 ? 2 : nU + 2;
      if (nU > NU) nU = NU;
      if (nV < NV) dirV = true;
    }
  }
  // Callers receive node counts, one more than the division counts.
  int cu = nU + 1, cv = nV + 1;
  if (nu) *nu = cu;
  if (nv) *nv = cv;
  if (params) {
    params->Resize(cu * cv);
    for (int j = 0; j < cv; j++)
      for (int i = 0; i < cu; i++) (*params)[j * cu + i] = brVector(static_cast<double>(i) / nU, static_cast<double>(j) / nV, 0);
  }
  if (points) points->Resize(cu * cv);
  if (normals) {
    normals->Resize(cu * cv);
    GridNrms(nU, nV, normals->Data());
  }
}

brPolygon brSfGreg3Base::Polygon(int mode, int withNormals, int n, double tol) const {
  brPolygon poly;
  int nu = 0, nv = 0;
  Divide(mode, n, &nu, &nv, nullptr, &poly.GetPnt_(), withNormals ? &poly.GetNorm_() : nullptr, tol);
  long long cells = static_cast<long long>(nu - 1) * (nv - 1);
  // Two triangles of three indices and a closing -1 make eight entries a cell; the product is
  // formed in long long so that this check itself cannot overflow.
  if (nu < 2 || nv < 2 || 8 * cells > INT_MAX) throw brErrNoMemory(kSrcBase, kLineSize);
  brArray<brVector> const &P = poly.GetPnt_();
  brVector G00 = P[0], G10 = P[nu - 1], G01 = P[nu * (nv - 1)], G11 = P[nu * nv - 1];
  bool split10 = (G00 - G11).Length2() > (G10 - G01).Length2();
  brArray<int> &idx = poly.GetIdx_();
  idx.Resize(static_cast<int>(8 * cells));
  int *o = idx.Data();
  for (int j = 0; j < nv - 1; j++)
    for (int i = 0; i < nu - 1; i++) {
      // With nu = 3 the cell i = 1, j = 0 has a = 1 and, when split10 holds, gives 1, 2, 4, -1 and
      // 2, 5, 4, -1. Both splits keep the same turning sense.
      int a = j * nu + i;
      if (split10) {
        int q[8] = {a, a + 1, a + nu, -1, a + 1, a + nu + 1, a + nu, -1};
        for (int x : q) *o++ = x;
      } else {
        int q[8] = {a, a + 1, a + nu + 1, -1, a, a + nu + 1, a + nu, -1};
        for (int x : q) *o++ = x;
      }
    }
  if (withNormals) {
    double dt = brGeomEps::Dist(), t2 = brGeomEps::Dist2();
    auto eq = [dt](brVector const &a, brVector const &b) { return (a - b).IsZero(dt); };
    auto unit = [t2](brVector const &v) {
      double l2 = v.Length2();
      return l2 <= t2 * t2 ? brVector() : v / std::sqrt(l2);
    };
    brArray<brVector> &N = poly.GetNorm_();
    auto P_ = [this](int r, int k) { return m_r[r][k]; };
    // When the whole row of net points coincides, the u derivative is zero along v = 0 and the
    // grid normals there are zero. The cross product of the two adjoining sides' directions at the
    // point replaces them, ordered to match Su % Sv.
    if (eq(P_(0, 3), P_(0, 0)) && eq(P_(0, 1), P_(0, 0)) && eq(P_(0, 2), P_(0, 3))) {
      brVector x = unit((P_(1, 3) - P_(0, 3)) % (P_(1, 0) - P_(0, 0)));
      for (int i = 0; i < nu; i++) N[i] = x;
    }
    if (eq(P_(3, 3), P_(0, 3)) && eq(P_(1, 3), P_(0, 3)) && eq(P_(2, 3), P_(3, 3))) {
      brVector x = unit((P_(3, 2) - P_(3, 3)) % (P_(0, 2) - P_(0, 3)));
      for (int j = 0; j < nv; j++) N[j * nu + nu - 1] = x;
    }
    if (eq(P_(3, 0), P_(3, 3)) && eq(P_(3, 2), P_(3, 3)) && eq(P_(3, 1), P_(3, 0))) {
      brVector x = unit((P_(2, 0) - P_(3, 0)) % (P_(2, 3) - P_(3, 3)));
      for (int i = 0; i < nu; i++) N[(nv - 1) * nu + i] = x;
    }
    // The sides are handled in turn, so where two collapsed sides share a corner node the later
    // one sets its normal.
    if (eq(P_(3, 0), P_(0, 0)) && eq(P_(3, 0), P_(2, 0)) && eq(P_(0, 0), P_(1, 0))) {
      brVector x = unit((P_(0, 1) - P_(0, 0)) % (P_(3, 1) - P_(3, 0)));
      for (int j = 0; j < nv; j++) N[j * nu] = x;
    }
  }
  return brPolygon(poly);
}
