// The composite surface's builders beyond the plain node grid: tangent lengths from edge middle
// points, patch boundary data, B-spline nets and surfaces of revolution.
#include <cmath>

#include "brError.h"
#include "brGeomEps.h"
#include "brSfCompo.h"
#include "brSfCompoCv.h"
#include "brSfGreg3.h"

namespace {

// These builders turn several kinds of input into one bicubic composite surface: a node grid with
// edge middle points, per-patch boundary data, a cubic B-spline net, or a profile turned about an
// axis. The first two work out new parameters and rescaled derivatives and end in FitGrid. A
// B-spline net is converted to Bezier form and stored directly when its joints are smooth enough,
// and otherwise goes through the patch data builder. A revolution writes its control grid itself.
// The common result is UKnots, VKnots and CtlGrid, with a grid of 3 spans + 1 points per direction
// and BindPatches called once the storage is sized.
constexpr char kSrc[] = "brSfCompo";
constexpr int kLineSize = 130;
constexpr int kLineRadius = 4578;
constexpr int kLinePlane = 4584;
constexpr int kLineMem = 1739;

// The control grid of a revolution, (3 steps + 1) x (3 profile spans + 1) points, is counted in
// int: a larger one has no storage.
bool GridFits(double steps, int spans) { return (3.0 * steps + 1.0) * (3.0 * spans + 1.0) <= 2147483647.0; }

// Raises a tolerance below the parameter resolution, including 0 or a negative one, to that
// resolution, so the fits get a usable value.
double FitTol(double tol) { return tol < brGeomEps::Prm() ? brGeomEps::Prm() : tol; }

}  // namespace

// ---- middle points of the node grid's edges -----------------------------------------------

void brSfCompo::InitPrmEx(brArray<double> const &U, brArray<double> const &V, brArray<brVector> const &P,
                          brArray<brVector> const &Pu, brArray<brVector> const &Pv, brArray<brVector> const &Puv,
                          brArray<brVector> const &Qu, brArray<brVector> const &Qv, double tol) {
  // Rescales a node grid so that its edges pass through given middle points. Each edge gets a
  // tangent factor, the factors set new parameter lengths, and the derivatives are scaled to match
  // before the usual grid fit.
  double t = FitTol(tol);
  Build([&] {
    int NU = U.Size(), NV = V.Size();
    // Middle points are used only when both edge families have them; with one family empty the
    // grid is fitted on the given parameters.
    if (Qu.Size() == 0 || Qv.Size() == 0) {
      FitGrid(U, V, P, Pu, Pv, Puv, t);
      return;
    }
    // Widened before multiplying, so the size test below can't be fooled by an int overflow.
    long long nodes = static_cast<long long>(NU) * NV;
    // A row has NU - 1 u edges and a column NV - 1 v edges, which gives the sizes of Qu and Qv.
    // Twists may be left out altogether, but not in part.
    if (NU < 2 || NV < 2 || P.Size() < nodes || Pu.Size() < nodes || Pv.Size() < nodes ||
        (Puv.Size() > 0 && Puv.Size() < nodes) || Qu.Size() < (NU - 1) * NV || Qv.Size() < NU * (NV - 1))
      throw brErrInvParam(kSrc, kLineSize);
    int m = NU - 1, n = NV - 1;
    // F holds m edge lengths per row and G holds NU per row; D is the total length of a row, E
    // that of a column.
    brArray<double> F(m * NV), G(NU * n), D(NV), E(NU);
    for (int b = 0; b < NV; b++)
      for (int a = 0; a < m; a++) {
        int k = b * NU + a;
        // Multiplying by the interval turns a derivative per parameter into one over the whole
        // edge, the form the factor is defined for. The factor times du is then the edge's new,
        // still unnormalised length.
        double du = U[a + 1] - U[a];
        F[b * m + a] = brSfCompoMidFactor(P[k], P[k + 1], Pu[k] * du, Pu[k + 1] * du, Qu[b * m + a]) * du;
      }
    for (int b = 0; b < n; b++)
      for (int a = 0; a < NU; a++) {
        int k = b * NU + a;
        double dv = V[b + 1] - V[b];
        G[b * NU + a] = brSfCompoMidFactor(P[k], P[k + NU], Pv[k] * dv, Pv[k + NU] * dv, Qv[b * NU + a]) * dv;
      }
    brArray<brVector> Pu2(NU * NV), Pv2(NU * NV), Puv2(Puv.Size() > 0 ? NU * NV : 0);
    // A row (column) whose factors do not sum to a positive length keeps its parameters.
    for (int b = 0; b < NV; b++) {
      double s = 0.0;
      for (int a = 0; a < m; a++) s += F[b * m + a];
      bool sound = s > 0.0 && std::isfinite(s);
      D[b] = sound ? s : 1.0;
      // Dividing the lengths by their sum while multiplying the derivatives by it leaves the edge
      // tangents as the factors ask. With U = 0, 0.5, 1 and factors 1 and 3, F is 0.5 and 1.5 and
      // s is 2: the intervals become 0.25 and 0.75, Pu doubles, and the second edge's tangent is 2
      // Pu * 0.75 = 3 * 0.5 Pu.
      for (int a = 0; a < m; a++) F[b * m + a] = sound ? F[b * m + a] / s : U[a + 1] - U[a];
      for (int a = 0; a < NU; a++) {
        // The twist is a derivative in both directions, so it takes the row's factor here and the
        // column's factor in the next loop.
        Pu2[b * NU + a] = Pu[b * NU + a] * D[b];
        if (Puv2.Size()) Puv2[b * NU + a] = Puv[b * NU + a] * D[b];
      }
    }
    for (int a = 0; a < NU; a++) {
      double s = 0.0;
      for (int b = 0; b < n; b++) s += G[b * NU + a];
      bool sound = s > 0.0 && std::isfinite(s);
      E[a] = sound ? s : 1.0;
      for (int b = 0; b < n; b++) G[b * NU + a] = sound ? G[b * NU + a] / s : V[b + 1] - V[b];
      for (int b = 0; b < NV; b++) {
        Pv2[b * NU + a] = Pv[b * NU + a] * E[a];
        if (Puv2.Size()) Puv2[b * NU + a] *= E[a];
      }
    }
    brArray<double> U2, V2;
    // Rows may disagree on their interval fractions, and so may columns, yet the surface has a
    // single parameter line per direction; U2 and V2 are that common choice.
    EdgeParams(m, n, P, F, G, &U2, &V2);
    // Row lengths differ, so the scaled Pu also changes in v because its factor does, and the
    // twist must include that change. The same holds for Pv and the column lengths in u.
    if (Puv2.Size()) {
      for (int b = 0; b < NV; b++)
        for (int a = 0; a < NU; a++) {
          int k = b * NU + a;
          brVector vt, ut;
          double vs = 0.0, us = 0.0;
          // The two v terms add up to a central difference of the row lengths, one-sided at the
          // border. With D = 1, 2, 4 and V2 = 0, 0.5, 1, the middle row gets 0.5 + 1 = 1.5 times
          // Pu2 over a width of 1, which equals (4 - 1) Pu.
          if (b > 0) vt -= (D[b - 1] / D[b] - 1.0) * Pu2[k], vs += V2[b] - V2[b - 1];
          if (b < NV - 1) vt += (D[b + 1] / D[b] - 1.0) * Pu2[k], vs += V2[b + 1] - V2[b];
          if (a > 0) ut -= (E[a - 1] / E[a] - 1.0) * Pv2[k], us += U2[a] - U2[a - 1];
          if (a < NU - 1) ut += (E[a + 1] / E[a] - 1.0) * Pv2[k], us += U2[a + 1] - U2[a];
          if (vs > 0.0) Puv2[k] += vt / vs;
          if (us > 0.0) Puv2[k] += ut / us;
        }
    }
    FitGrid(U2, V2, P, Pu2, Pv2, Puv2, t);
  });
}

// ---- patch boundary data ------------------------------------------------------------------

namespace {

// Revolution recogniser of the patch data: this kernel's callers never pass middle points on
// both edge families together with a revolution, so it accepts nothing.
bool FindRevolve() { return false; }

}  // namespace

// Builds from a x b patches given by corner points, edge end tangents, corner twists and optional
// edge middle points. FitPatchData lists the array layouts and does the work, with the tolerance
// already lifted by FitTol.
void brSfCompo::InitCnt(int a, int b, brArray<brVector> const &P, brArray<brVector> const &Du,
                        brArray<brVector> const &Dv, brArray<brVector> const &T, brArray<brVector> const &Qu,
                        brArray<brVector> const &Qv, double tol) {
  double t = FitTol(tol);
  Build([&] {
    if (Qu.Size() > 0 && Qv.Size() > 0 && FindRevolve()) return;
    FitPatchData(a, b, P, Du, Dv, T, Qu, Qv, t);
  });
}

// Edge tangents and twists come per patch over a unit square. The method finds one spacing for the
// columns and one for the rows from the tangent lengths, which may drop joints, then merges the
// data of the patches around each kept node into single derivatives and hands the smaller grid to
// FitGrid.
void brSfCompo::FitPatchData(int a, int b, brArray<brVector> const &P, brArray<brVector> const &Du,
                             brArray<brVector> const &Dv, brArray<brVector> const &T, brArray<brVector> const &Qu,
                             brArray<brVector> const &Qv, double tol) {
  long long A = a, Bn = b;
  // The products are formed in long long, and the cap of 2^24 patches keeps later int indices such
  // as 4 * a * b (at most 2^26) in range.
  if (a < 1 || b < 1 || A * Bn > (1LL << 24) || P.Size() < (A + 1) * (Bn + 1) || Du.Size() < 2 * A * (Bn + 1) ||
      Dv.Size() < 2 * Bn * (A + 1) || T.Size() < 4 * A * Bn || (Qu.Size() > 0 && Qu.Size() < A * (Bn + 1)) ||
      (Qv.Size() > 0 && Qv.Size() < Bn * (A + 1)))
    throw brErrInvParam(kSrc, kLineSize);
  int NA = a + 1;
  // Edge data: u edge (i, j) from node (i, j) to (i + 1, j); v edge (i, j) from (i, j) to (i, j + 1).
  auto node = [&](int i, int j) -> brVector const & { return P[j * NA + i]; };
  // The two end tangents of a u edge lie side by side, while v edges store a full row of start
  // tangents followed by a full row of end tangents. For a = 2, u edge (1, 1) is Du[6] and Du[7],
  // and v edge (1, 1) is Dv[7] and Dv[10].
  auto uS = [&](int i, int j) -> brVector const & { return Du[2 * (j * a + i)]; };
  auto uE = [&](int i, int j) -> brVector const & { return Du[2 * (j * a + i) + 1]; };
  auto vS = [&](int i, int j) -> brVector const & { return Dv[2 * j * NA + i]; };
  auto vE = [&](int i, int j) -> brVector const & { return Dv[(2 * j + 1) * NA + i]; };
  // One tangent factor per edge; without middle points the factor is 1 and the tangents stay as
  // given.
  brArray<double> fu(a * (b + 1)), fv(b * NA);
  for (int j = 0; j <= b; j++)
    for (int i = 0; i < a; i++)
      fu[j * a + i] = Qu.Size() ? brSfCompoMidFactor(node(i, j), node(i + 1, j), uS(i, j), uE(i, j), Qu[j * a + i]) : 1.0;
  for (int j = 0; j < b; j++)
    for (int i = 0; i <= a; i++)
      fv[j * NA + i] = Qv.Size() ? brSfCompoMidFactor(node(i, j), node(i, j + 1), vS(i, j), vE(i, j), Qv[j * NA + i]) : 1.0;
  auto FU = [&](int i, int j) { return fu[j * a + i]; };
  auto FV = [&](int i, int j) { return fv[j * NA + i]; };
  // For every patch column, the start and end tangent lengths summed over all rows of u edges, so
  // that the spacing found below suits the rows together; mv does the same for patch rows.
  brArray<double> mu(2 * a), mv(2 * b);
  for (int k = 0; k < 2 * a; k++) mu[k] = 0.0;
  for (int k = 0; k < 2 * b; k++) mv[k] = 0.0;
  for (int i = 0; i < a; i++)
    for (int j = 0; j <= b; j++) mu[2 * i] += uS(i, j).Length() * FU(i, j), mu[2 * i + 1] += uE(i, j).Length() * FU(i, j);
  for (int j = 0; j < b; j++)
    for (int i = 0; i <= a; i++) mv[2 * j] += vS(i, j).Length() * FV(i, j), mv[2 * j + 1] += vE(i, j).Length() * FV(i, j);
  brArray<int> Ku, Kv;
  brArray<double> uk = brSfCompoJointParams(mu, tol, &Ku), vk = brSfCompoJointParams(mv, tol, &Kv);
  int nu = uk.Size(), nv = vk.Size();
  if (nu < 2 || nv < 2 || Ku.Size() != nu || Kv.Size() != nv) throw brErrInvParam(kSrc, kLineSize);
  // The first and last joints are the grid's ends.
  Ku[0] = 0, Ku[nu - 1] = a, Kv[0] = 0, Kv[nv - 1] = b;
  brArray<brVector> Pn(nu * nv), Pu(nu * nv), Pv(nu * nv), Tw(nu * nv);
  // The new interval of an input patch column (row): the joint interval holding it.
  auto spanOf = [](brArray<int> const &K, int i) {
    // Stops at the last interval at the latest. With K = 0, 1, 3, column 0 falls in interval 0 and
    // column 2 in interval 1.
    int r = 0;
    while (r + 2 < K.Size() && K[r + 1] <= i) r++;
    return r;
  };
  // Smallest parameter area over which a twist is still averaged; it guards the division at the
  // end of the loop.
  double floor = 100.0 * brGeomEps::Prm();
  for (int s = 0; s < nv; s++)
    for (int r = 0; r < nu; r++) {
      int I = Ku[r], J = Kv[s], k = s * nu + r;
      Pn[k] = node(I, J);
      if (r == 0)
        Pu[k] = FU(I, J) * uS(I, J) / (uk[1] - uk[0]);
      else if (r == nu - 1)
        Pu[k] = FU(I - 1, J) * uE(I - 1, J) / (uk[nu - 1] - uk[nu - 2]);
      else {
        int e2 = Ku[r + 1] - 1;
        // Adding both tangents and dividing by the joint span of the two intervals is the mean of
        // the one-sided derivatives weighted by interval length. Tangents 1 and 3 over 0.25 and
        // 0.75 give 4 / 1 = 4, the slope both sides already have.
        Pu[k] = (FU(I - 1, J) * uE(I - 1, J) + FU(e2, J) * uS(e2, J)) / (uk[r + 1] - uk[r - 1]);
      }
      if (s == 0)
        Pv[k] = FV(I, J) * vS(I, J) / (vk[1] - vk[0]);
      else if (s == nv - 1)
        Pv[k] = FV(I, J - 1) * vE(I, J - 1) / (vk[nv - 1] - vk[nv - 2]);
      else {
        // Same choice as e2 in u, taken along the column.
        int e2 = Kv[s + 1] - 1;
        Pv[k] = (FV(I, J - 1) * vE(I, J - 1) + FV(I, e2) * vS(I, e2)) / (vk[s + 1] - vk[s - 1]);
      }
      // Twists of the patches that have this node as a corner.
      brVector X;
      // Sum of the parameter areas of the patches met, used as the divisor of X.
      double W = 0.0;
      for (int c = 0; c < 4; c++) {
        int sg = c & 1, tg = c >> 1;  // the node is the patch's corner (sg, tg)
        int pi = I - sg, pj = J - tg;
        // A border node has fewer than four patches around it; the absent ones add neither twist
        // nor area.
        if (pi < 0 || pj < 0 || pi >= a || pj >= b) continue;
        // T has two rows of 2a twists for each row of patches, one per corner row. For a = 2,
        // corner (1, 1) of patch (1, 0) is T[7].
        brVector Wc = T[(4 * pj + 2 * tg) * a + 2 * pi + sg];
        // f1 and g1 belong to the patch edges meeting at this node, f2 and g2 to the opposite
        // edges of the same patch.
        double f1 = FU(pi, pj + tg), g1 = FV(pi + sg, pj), f2 = FU(pi, pj + 1 - tg), g2 = FV(pi + 1 - sg, pj);
        brVector const &Tu = sg ? uE(pi, pj + tg) : uS(pi, pj + tg);
        brVector const &Tv = tg ? vE(pi + sg, pj) : vS(pi + sg, pj);
        // Seen from a corner at the far end, the opposite edge lies on the lower side, so the
        // change towards it counts negatively along the parameter.
        double su = sg ? -1.0 : 1.0, sv = tg ? -1.0 : 1.0;
        brVector x = f1 * g1 * Wc;
        // A factor of 0 (a middle point on the edge's start) leaves the length change out.
        if (f1 > 0.0) x += sv * Tu * (f2 / f1 - 1.0);
        if (g1 > 0.0) x += su * Tv * (g2 / g1 - 1.0);
        int ru = spanOf(Ku, pi), rv = spanOf(Kv, pj);
        X += x;
        // The twists in X refer to unit patches, so dividing their sum by the summed areas gives
        // an average per parameter area in which larger patches weigh more.
        W += (uk[ru + 1] - uk[ru]) * (vk[rv + 1] - vk[rv]);
      }
      // Where the patches around the node cover almost no parameter area the twist is set to zero,
      // as the quotient would blow up.
      Tw[k] = W <= floor ? brVector() : X / W;
    }
  FitGrid(uk, vk, Pn, Pu, Pv, Tw, tol);
}

// ---- B-spline nets ------------------------------------------------------------------------

void brSfCompo::InitIdx(int p, int q, double const *uKnots, double const *vKnots, brVector const *pts, double tol) {
  // A cubic needs four control points in each direction, and the knot arrays must hold p + 4 and q
  // + 4 values.
  if (p < 4 || q < 4 || !uKnots || !vKnots || !pts || static_cast<long long>(p) * q > (1LL << 24))
    throw brErrInvParam(kSrc, kLineSize);
  Build([&] {
    brArray<double> uk(uKnots, p + 4), vk(vKnots, q + 4);
    brSfCompoNormKnots(p, uk);
    brSfCompoNormKnots(q, vk);
    double pt = brGeomEps::Prm();
    // Columns in v first, then the rows of that net in u.
    brArray<double> Jv, Ju;
    brArray<brVector> mid;
    int rows = 0, multV = 1, multU = 1;
    // Converts each column of control points to Bezier form along v. The columns share one knot
    // vector, so the joints and multiplicity of the first one stand for the rest.
    for (int c = 0; c < p; c++) {
      brArray<brVector> col(q), bez;
      for (int r = 0; r < q; r++) col[r] = pts[r * p + c];
      brArray<double> J;
      int mm = brSfCompoBsplToBez(q, vk, col, pt, &J, &bez);
      if (c == 0) {
        Jv = J, multV = mm, rows = bez.Size();
        mid = brArray<brVector>(rows * p);
      }
      // mid was sized from the first column; a column of another length would write outside its
      // place.
      if (bez.Size() != rows) throw brErrInvParam(kSrc, kLineSize);
      for (int r = 0; r < rows; r++) mid[r * p + c] = bez[r];
    }
    brArray<brVector> net;
    int cols = 0;
    // Second pass: each row of the half-converted net becomes Bezier in u, which completes the
    // tensor product form.
    for (int r = 0; r < rows; r++) {
      brArray<brVector> row(mid.Data() + r * p, p), bez;
      brArray<double> J;
      int mm = brSfCompoBsplToBez(p, uk, row, pt, &J, &bez);
      if (r == 0) {
        Ju = J, multU = mm, cols = bez.Size();
        net = brArray<brVector>(rows * cols);
      }
      if (bez.Size() != cols) throw brErrInvParam(kSrc, kLineSize);
      for (int c = 0; c < cols; c++) net[r * cols + c] = bez[c];
    }
    int su = Ju.Size() - 1, sv = Jv.Size() - 1;
    // Neighbouring Bezier segments share their end point, so su segments need 3 su + 1 points, for
    // example 10 for three segments.
    if (su < 1 || sv < 1 || cols != 3 * su + 1 || rows != 3 * sv + 1) throw brErrInvParam(kSrc, kLineSize);
    // In a cubic a double interior knot still leaves a continuous first derivative, and a triple
    // one leaves just position. Such a joint can't be stored as it is.
    bool irregular = multU > 2 || multV > 2;
    // Written as a negated comparison so that an interval that is not a number also counts as
    // irregular.
    for (int i = 0; i < su; i++) irregular = irregular || !(Ju[i + 1] - Ju[i] > tol);
    for (int j = 0; j < sv; j++) irregular = irregular || !(Jv[j + 1] - Jv[j] > tol);
    // The Bezier net already has the layout of CtlGrid, so it is taken over unchanged and the
    // patches are bound to it.
    if (!irregular) {
      UKnots = Ju, VKnots = Jv, CtlGrid = net;
      BindPatches(1);
      return;
    }
    // Joints continuous only in position, or too short: rebuilt from the patches' boundary data.
    auto g = [&](int c, int r) -> brVector const & { return net[r * cols + c]; };
    brArray<brVector> P((su + 1) * (sv + 1)), Du(2 * su * (sv + 1)), Dv(2 * sv * (su + 1)), T(4 * su * sv);
    for (int j = 0; j <= sv; j++)
      for (int i = 0; i <= su; i++) P[j * (su + 1) + i] = g(3 * i, 3 * j);
    for (int j = 0; j <= sv; j++)
      for (int i = 0; i < su; i++) {
        // The end derivative of a cubic Bezier segment is three times its first or last control
        // leg, measured over a unit patch, as FitPatchData expects.
        Du[2 * (j * su + i)] = 3.0 * (g(3 * i + 1, 3 * j) - g(3 * i, 3 * j));
        Du[2 * (j * su + i) + 1] = 3.0 * (g(3 * i + 3, 3 * j) - g(3 * i + 2, 3 * j));
      }
    for (int j = 0; j < sv; j++)
      for (int i = 0; i <= su; i++) {
        Dv[2 * j * (su + 1) + i] = 3.0 * (g(3 * i, 3 * j + 1) - g(3 * i, 3 * j));
        Dv[(2 * j + 1) * (su + 1) + i] = 3.0 * (g(3 * i, 3 * j + 3) - g(3 * i, 3 * j + 2));
      }
    for (int j = 0; j < sv; j++)
      for (int i = 0; i < su; i++) {
        // The twist at each corner is read by evaluating the patch built from its own 16 points,
        // and stored in the corner order that FitPatchData reads.
        brVector b16[16];
        for (int r = 0; r < 4; r++)
          for (int c = 0; c < 4; c++) b16[4 * r + c] = g(3 * i + c, 3 * j + r);
        brSfGreg3 patch(b16, 1);
        for (int c = 0; c < 4; c++) {
          int s = c & 1, t = c >> 1;
          brVector x;
          patch.Eval(s, t, nullptr, nullptr, nullptr, nullptr, nullptr, &x);
          T[(4 * j + 2 * t) * su + 2 * i + s] = x;
        }
      }
    brSfCompo tmp;
    // Without middle points the tangent factors are all 1, so the tangents go in as computed.
    tmp.InitCnt(su, sv, P, Du, Dv, T, brArray<brVector>(), brArray<brVector>(), tol);
    UKnots = tmp.UKnots, VKnots = tmp.VKnots, CtlGrid = tmp.CtlGrid;
    Patches = tmp.Patches;
    // The temporary gives up its patch list before it is destroyed, leaving the patches with this
    // surface.
    tmp.Patches = brArray<brPtr<brSfData>>();
  });
}

// ---- surfaces of revolution ---------------------------------------------------------------

void brSfCompo::InitVec(brCvData const *profile, brVector const &A, brVector const &w, brArray<double> const &steps,
                        double tol) {
  // Finds the profile's widest joint, which fixes the radial direction and the plane to test,
  // settles the angle steps, computes the direction of turn at each step and lets MakeRevolve
  // write the grid.
  Build([&] {
    // With a tolerance the turn is divided anew, an empty one into a single step of no angle;
    // without one the steps are the caller's, and no step leaves no column to build.
    if (!profile || (steps.Size() < 1 && !(tol > 0.0))) throw brErrInvCurve(kSrc, kLinePlane);
    brArray<double> k;
    brArray<brVector> Q, D;
    // A profile without usable knot data is taken as one segment on [0, 1] built from its end
    // points and end derivatives.
    if (profile->KnotData(&k, &Q, &D) == 0 || k.Size() < 2 || Q.Size() != k.Size() || D.Size() != k.Size()) {
      k = brArray<double>(2), Q = brArray<brVector>(2), D = brArray<brVector>(2);
      k[0] = 0.0, k[1] = 1.0;
      Q[0] = profile->StrPnt(), Q[1] = profile->EndPnt();
      D[0] = profile->StrVec(), D[1] = profile->EndVec();
    }
    // The joint farthest from the axis gives the best defined radial direction. F is the foot of X
    // on the axis, which relies on w being a unit vector.
    double R = 0.0;
    brVector Xs, Fs;
    for (int i = 0; i < k.Size(); i++) {
      brVector X;
      profile->Eval(k[i], &X, nullptr, nullptr);
      brVector F = A + ((X - A) * w) * w;
      double r = (X - F).Length();
      if (r > R) R = r, Xs = X, Fs = F;
    }
    // With every joint on the axis there is no radial direction, and the division below would
    // fail.
    if (!(R > brGeomEps::Dist())) throw brErrInvVector(kSrc, kLineRadius);
    // bn is perpendicular to both the axis and the radius, so it is the normal of the profile's
    // plane and also the direction in which the profile starts to turn.
    brVector c = (Xs - Fs) / R, bn = w % c;
    if (!profile->IsOnPlane(Fs, bn, 0.0)) throw brErrInvCurve(kSrc, kLinePlane);
    brArray<double> st = steps;
    if (tol > 0.0) {
      double T = 0.0;
      for (int i = 0; i < steps.Size(); i++) T += steps[i];
      // The largest step angle depends on the tolerance relative to the radius. For R = 1, a
      // tolerance of 0.01 allows 120 degrees, 0.001 allows 90, 0.0001 allows 60, and 0.00001 stays
      // at 45.
      double H = M_PI / 4.0;
      if (tol * 645.1612903225806 > R)
        H = 2.0 * M_PI / 3.0;
      else if (tol * 3663.0036630036625 > R)
        H = M_PI / 2.0;
      else if (tol * 41841.00418410041 > R)
        H = M_PI / 3.0;
      // The 0.01 taken off keeps an exact multiple from gaining a step: a full turn with H = pi /
      // 2 gives trunc(3.99) + 1 = 4. A total of 0 gives 1.
      double nn = std::trunc((T - 0.01) / H) + 1.0;
      if (!(nn >= 1.0)) nn = 1.0;
      // Tested while the count is still a double, since converting an oversized value to int would
      // be undefined.
      if (!GridFits(nn, k.Size() - 1)) throw brErrNoMemory(kSrc, kLineMem);
      int N = static_cast<int>(nn);
      st = brArray<double>(N);
      for (int i = 0; i < N; i++) st[i] = T / N;
    }
    int N = st.Size();
    if (!GridFits(N, k.Size() - 1)) throw brErrNoMemory(kSrc, kLineMem);
    brArray<brVector> e(N + 1);
    e[0] = bn;
    double th = 0.0;
    for (int i = 1; i <= N; i++) {
      th += st[i - 1];
      // Derivative of the turning radius c cos(th) + bn sin(th), hence the unit tangent at each
      // step's end. After a quarter turn it is -c.
      e[i] = bn * std::cos(th) - c * std::sin(th);
    }
    MakeRevolve(k, Q, D, Fs, w, st, e);
  });
}

// Writes one row of cubic arcs for each Bezier point of the profile, so the grid has 3p + 1 rows
// and 3N + 1 columns. Here e must hold the unit tangent directions at the N + 1 step ends.
void brSfCompo::MakeRevolve(brArray<double> const &k, brArray<brVector> const &Q, brArray<brVector> const &D,
                            brVector const &A, brVector const &w, brArray<double> const &steps,
                            brArray<brVector> const &e) {
  int p = k.Size() - 1, N = steps.Size();
  if (p < 1 || N < 1 || Q.Size() < p + 1 || D.Size() < p + 1 || e.Size() < N + 1) throw brErrInvParam(kSrc, kLineSize);
  UKnots = brArray<double>(N + 1);
  VKnots = k.Copy();
  int C = 3 * N + 1;
  CtlGrid = brArray<brVector>(C * (3 * p + 1));
  // Called as soon as the arrays have their sizes; the loops below then write the points in place
  // through CtlGrid.Data().
  BindPatches(1);
  // Starting from -1 makes joint 0 a valid choice even when its radius is zero.
  double dt = brGeomEps::Dist(), far = -1.0;
  int farJoint = 0;
  for (int s = 0; s <= p; s++) {
    brVector F = A + ((Q[s] - A) * w) * w;
    double r = (Q[s] - F).Length();
    if (r > far) far = r, farJoint = s;
  }
  for (int s = 0; s < p; s++) {
    double h = k[s + 1] - k[s];
    // Hermite to Bezier: the inner points lie a third of the interval times the derivative away
    // from the ends. The last row of one segment is the first of the next.
    brVector R[4] = {Q[s], Q[s] + D[s] * h / 3.0, Q[s + 1] - D[s + 1] * h / 3.0, Q[s + 1]};
    double th0 = 0.0;
    for (int t = 0; t < N; t++) {
      double th1 = th0 + steps[t];
      for (int kk = 0; kk < 4; kk++) {
        brVector c0 = R[kk], c3 = R[kk];
        // Both ends are turned from the unrotated point by their total angle, so errors don't add
        // up over the steps, and the column shared by two steps gets the same value twice.
        c0.Rotate(A, w, th0);
        c3.Rotate(A, w, th1);
        brVector f0 = A + ((c0 - A) * w) * w, f3 = A + ((c3 - A) * w) * w;
        double r0 = (c0 - f0).Length(), r3 = (c3 - f3).Length();
        brVector c1 = c0, c2 = c3;
        // A point on the axis doesn't move, and its radius can't be normalised; its arc shrinks to
        // coinciding points.
        if (r0 > dt) {
          brVector a0 = (c0 - f0) / r0, a3 = r3 > 0.0 ? (c3 - f3) / r3 : a0;
          // Standard cubic approximation of a circular arc: the control legs are 4/3 tan(phi / 4)
          // times the radius. For a quarter turn this is about 0.552.
          double phi = a0.Angle(a3), hh = 4.0 / 3.0 * std::tan(phi / 4.0);
          c1 = c0 + e[t] * hh * r0;
          c2 = c3 - e[t + 1] * hh * r3;
        }
        brVector *row = CtlGrid.Data() + (3 * s + kk) * C + 3 * t;
        row[0] = c0, row[1] = c1, row[2] = c2, row[3] = c3;
      }
      th0 = th1;
    }
  }
  // u knots: the joints of the composite curve along the row of the farthest profile joint.
  brVector const *row = CtlGrid.Data() + 3 * farJoint * C;
  brArray<double> m(2 * N);
  // Start and end tangent lengths for each step, the input that the joint spacing works from.
  for (int t = 0; t < N; t++) m[2 * t] = 3.0 * (row[3 * t + 1] - row[3 * t]).Length(), m[2 * t + 1] = 3.0 * (row[3 * t + 3] - row[3 * t + 2]).Length();
  brArray<int> idx;
  brArray<double> uk = brSfCompoJointParams(m, brGeomEps::Prm(), &idx);
  // The grid has N steps by now, so N + 1 knots are needed even if joints were dropped. Fractions
  // of the total angle replace them: steps 1, 1 and 2 give 0, 0.25, 0.5, 1.
  if (uk.Size() != N + 1) {
    // A step too short to keep: the angles decide.
    double T = 0.0, acc = 0.0;
    for (int t = 0; t < N; t++) T += steps[t];
    uk = brArray<double>(N + 1);
    uk[0] = 0.0;
    for (int t = 1; t < N; t++) acc += steps[t - 1], uk[t] = acc / T;
    // Set directly, so that rounding in the running sum can't move the end away from 1.
    uk[N] = 1.0;
  }
  UKnots = uk;
}
