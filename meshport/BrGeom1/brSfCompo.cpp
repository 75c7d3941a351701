// The composite surface datum: construction, patch views, the record and the Hermite grid
// build that most constructors end in.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../BrGeom0/brGmRecIO.h"
#include "brCvCompo.h"
#include "brError.h"
#include "brGeomEps.h"
#include "brSfCompo.h"
#include "brSfGreg3.h"

namespace {

// Holds a surface made of bicubic patches as two joint arrays and one shared control grid, stored
// row by row with u running fastest. Patches are views into that grid, so BindPatches has to run
// after the joints are set and the grid is resized. FitGrid turns points, derivatives and twists
// at the nodes into the grid; InitPrm and the reading constructor both go through it, inside
// Build. Print goes the other way: it takes the joint data back out of the grid with KnotData and
// writes that, so reading a record means fitting again.
constexpr char kSrc[] = "brSfCompo";
constexpr int kLineTag = 4666;
constexpr int kLineMem = 1739;
constexpr int kLineSize = 120;

// Node data of the Hermite build: every array that is given must hold a value per node.
void NeedNodes(brArray<double> const &U, brArray<double> const &V, brArray<brVector> const &P,
               brArray<brVector> const &Pu, brArray<brVector> const &Pv, brArray<brVector> const &Puv) {
  // Multiplied as long long so that large sizes cannot overflow before the limit is tested. With
  // at most 2^26 nodes the control grid stays below 9 * 2^26 = 603979776 points, which still fits
  // an int.
  long long nodes = static_cast<long long>(U.Size()) * V.Size();
  // Longer arrays are accepted and their tail is ignored. An empty Puv is valid and makes FitGrid
  // estimate the twists; Pu and Pv have no such default.
  if (U.Size() < 2 || V.Size() < 2 || nodes > (1LL << 26) || P.Size() < nodes || Pu.Size() < nodes ||
      Pv.Size() < nodes || (Puv.Size() > 0 && Puv.Size() < nodes))
    throw brErrInvParam(kSrc, kLineSize);
}

}  // namespace

// ---- the datum ----------------------------------------------------------------------------

brSfCompo::brSfCompo() { SetKind(3); }

// Patches is left out of the copied members because the views of s point into the grid of s.
// BindPatches makes new ones over this object's own grid.
brSfCompo::brSfCompo(brSfCompo const &s)
    : brSfData(s), UKnots(s.UKnots.Copy()), VKnots(s.VKnots.Copy()), CtlGrid(s.CtlGrid.Copy()) {
  ClrWork(0xFFFFu);
  SetKind(3);
  BindPatches(1);
}

// Going through Clear fixes the release order, whatever order the members are declared in.
brSfCompo::~brSfCompo() { Clear(); }

// The views refer to the grid, so they go first.
void brSfCompo::Clear() {
  Patches = brArray<brPtr<brSfData>>();
  CtlGrid = brArray<brVector>();
  VKnots = brArray<double>();
  UKnots = brArray<double>();
}

// Makes one view per cell and returns the number of patches in u. With 3 joints in u and 2 in v, m
// is 2, n is 1 and a row has C = 7 points; patch 1 starts at point 3 and its rows lie at 3, 10, 17
// and 24. The grid must already have its final size. With resize 0 the Patches array must already
// hold m * n entries. Too few joints leave no patches, and a negative m is returned as 0.
int brSfCompo::BindPatches(int resize) {
  int m = UKnots.Size() - 1, n = VKnots.Size() - 1, C = 3 * m + 1;
  if (m < 1 || n < 1) {
    Patches = brArray<brPtr<brSfData>>();
    return m < 0 ? 0 : m;
  }
  if (resize) Patches.Resize(m * n);
  brVector *g = CtlGrid.Data();
  for (int j = 0; j < n; j++)
    for (int i = 0; i < m; i++) {
      // Neighbouring patches share their border points, since the step is 3 while a patch is 4
      // points wide.
      brVector *r0 = g + (3 * j) * C + 3 * i;
      Patches[j * m + i] = new brSfGreg3Base(r0, r0 + C, r0 + 2 * C, r0 + 3 * C, nullptr);
    }
  return m;
}

// Uses the curve's search, so curves and surfaces pick the same span for a parameter that falls on
// a joint.
int brSfCompo::FindSpan(double t, brArray<double> const &k) { return brCvCompo::FindSeg(t, k); }

void brSfCompo::Local(double u, double v, int *i, int *j, double *s, double *t, double *du, double *dv) const {
  // Maps u and v to a cell and to local parameters in it. In a span from 0.5 to 1, u = 0.6 gives s
  // = 0.2 and a width of 0.5. The widths are divisors, so the two joints of a span must differ;
  // callers also get them back, as derivatives in s and t need them for scaling to u and v.
  int a = FindSpan(u, UKnots), b = FindSpan(v, VKnots);
  double hu = UKnots[a + 1] - UKnots[a], hv = VKnots[b + 1] - VKnots[b];
  *i = a, *j = b;
  *s = (u - UKnots[a]) / hu;
  *t = (v - VKnots[b]) / hv;
  *du = hu, *dv = hv;
}

brSfData *brSfCompo::Copy() const { return new brSfCompo(*this); }

// ---- constructors -------------------------------------------------------------------------

void brSfCompo::InitPrm(brArray<double> const &U, brArray<double> const &V, brArray<brVector> const &P,
                        brArray<brVector> const &Pu, brArray<brVector> const &Pv, brArray<brVector> const &Puv,
                        double tol) {
  // A smaller tolerance is raised to Prm, so joints closer than that are merged by FitGrid.
  double t = tol < brGeomEps::Prm() ? brGeomEps::Prm() : tol;
  Build([&] {
    // The shortcut needs all three derivative arrays empty. A larger grid without Pu or Pv goes on
    // to FitGrid and is refused there by NeedNodes.
    if (U.Size() == 2 && V.Size() == 2 && Pu.Size() == 0 && Pv.Size() == 0 && Puv.Size() == 0) {
      // Four corners: the bilinear patch, every net point at thirds.
      if (P.Size() < 4) throw brErrInvParam(kSrc, kLineSize);
      UKnots = U.Copy();
      VKnots = V.Copy();
      CtlGrid.Resize(16);
      brVector c0[4], c3[4];
      // c0 runs in v along the first u side, from P[0] to P[2], and c3 along the other, from P[1]
      // to P[3].
      for (int k = 0; k < 4; k++) {
        double a = k / 3.0;
        c0[k] = (1.0 - a) * P[0] + a * P[2];
        c3[k] = (1.0 - a) * P[1] + a * P[3];
      }
      // Replaces the two inner values by the same thirds with one division at the end; the loop's
      // results stay for the ends, where a is exactly 0 and 1.
      c0[1] = (2.0 * P[0] + P[2]) / 3.0, c0[2] = (P[0] + 2.0 * P[2]) / 3.0;
      c3[1] = (2.0 * P[1] + P[3]) / 3.0, c3[2] = (P[1] + 2.0 * P[3]) / 3.0;
      for (int k = 0; k < 4; k++) {
        CtlGrid[4 * k] = c0[k];
        CtlGrid[4 * k + 1] = (2.0 * c0[k] + c3[k]) / 3.0;
        CtlGrid[4 * k + 2] = (c0[k] + 2.0 * c3[k]) / 3.0;
        CtlGrid[4 * k + 3] = c3[k];
      }
      BindPatches(1);
      // Leaves the lambda, not InitPrm, so Build still finishes its own work.
      return;
    }
    FitGrid(U, V, P, Pu, Pv, Puv, t);
  });
}

// ---- fitting: the Hermite grid ------------------------------------------------------------

brVector brSfCompo::CornerTwist(int i, int j, brArray<double> const &U, brArray<double> const &V,
                                brArray<brVector> const &P, brArray<brVector> const &Pu, brArray<brVector> const &Pv,
                                double su_, double sv_, double *weight) {
  // Estimates the twist at one corner of cell (i, j); su_ and sv_ pick the corner. Bu and Bv are
  // the control points next to it on the two edges, and su and sv turn the steps inward. The inner
  // control point is reached from either edge and averaged. The result refers to local 0..1
  // parameters, so it is du * dv times the derivative in u and v. For P = u * v on a 2 by 3 cell
  // at the origin, M is 2/3 and the twist 9 * 2/3 = 6, with weight 6.
  int s = su_ >= 0.5 ? 1 : 0, t = sv_ >= 0.5 ? 1 : 0, NU = U.Size();
  double du = U[i + 1] - U[i], dv = V[j + 1] - V[j];
  int N = (j + t) * NU + i + s, Nu = (j + t) * NU + i + 1 - s, Nv = (j + 1 - t) * NU + i + s;
  double su = s ? -1.0 : 1.0, sv = t ? -1.0 : 1.0;
  brVector Bu = P[N] + su * (du / 3.0) * Pu[N], Bv = P[N] + sv * (dv / 3.0) * Pv[N];
  brVector E1 = Bu + sv * (dv / 3.0) * (2.0 * Pv[N] + Pv[Nu]) / 3.0;
  brVector E2 = Bv + su * (du / 3.0) * (2.0 * Pu[N] + Pu[Nv]) / 3.0;
  brVector M = (E1 + E2) / 2.0;
  if (weight) *weight = du * dv;
  return 9.0 * su * sv * (P[N] - Bu - Bv + M);
}

void brSfCompo::FitGrid(brArray<double> const &U, brArray<double> const &V, brArray<brVector> const &P,
                        brArray<brVector> const &Pu, brArray<brVector> const &Pv, brArray<brVector> const &Puv,
                        double tol) {
  NeedNodes(U, V, P, Pu, Pv, Puv);
  int NU = U.Size(), NV = V.Size();
  // Twists: given, or the area-weighted mean of the cells' twists at each node.
  brArray<brVector> T = Puv;
  if (Puv.Size() == 0) {
    T = brArray<brVector>(NU * NV);
    // Lower bound for the summed cell area; at or below it the twist is set to zero instead of
    // dividing by almost nothing.
    double floor = 100.0 * brGeomEps::Prm();
    for (int b = 0; b < NV; b++)
      for (int a = 0; a < NU; a++) {
        brVector X;
        double W = 0.0, w = 0.0;
        // An inner node collects four cells, a border node two and a corner node one. The twists
        // already contain their cell's area, so dividing the plain sum by W gives the weighted
        // mean.
        if (a > 0 && b > 0) X += CornerTwist(a - 1, b - 1, U, V, P, Pu, Pv, 1, 1, &w), W += w;
        if (a < NU - 1 && b > 0) X += CornerTwist(a, b - 1, U, V, P, Pu, Pv, 0, 1, &w), W += w;
        if (a > 0 && b < NV - 1) X += CornerTwist(a - 1, b, U, V, P, Pu, Pv, 1, 0, &w), W += w;
        if (a < NU - 1 && b < NV - 1) X += CornerTwist(a, b, U, V, P, Pu, Pv, 0, 0, &w), W += w;
        T[b * NU + a] = W <= floor ? brVector() : X / W;
      }
  }
  // Joint nodes: the first and the last always; a node within tol of the previous one drops.
  auto joints = [tol](brArray<double> const &K) {
    int N = K.Size();
    brArray<int> list(N);
    int c = 0;
    list[c++] = 0;
    // The gap is measured from the last node kept, not from the last one looked at. With tol 0.1
    // and nodes 0, 0.06, 0.12 the middle one drops and 0.12 stays.
    for (int a = 1; a < N; a++)
      if (K[a] - K[list[c - 1]] > tol) list[c++] = a;
    if (list[c - 1] != N - 1) {
      // The last node takes the place of a kept one that lies too close: with tol 0.01, nodes 0,
      // 0.5, 0.995, 1 become 0, 0.5, 1. If just the first was kept, the last is added, so there
      // are at least two joints.
      if (c > 1)
        list[c - 1] = N - 1;
      else
        list[c++] = N - 1;
    }
    list.Resize(c);
    return list;
  };
  brArray<int> ju = joints(U), jv = joints(V);
  int nu = ju.Size(), nv = jv.Size();
  brArray<double> uk(nu), vk(nv);
  for (int a = 0; a < nu; a++) uk[a] = U[ju[a]];
  for (int b = 0; b < nv; b++) vk[b] = V[jv[b]];
  // Joints first, then the grid, then the views: BindPatches takes its counts from the joints and
  // its pointers from the grid.
  UKnots = uk;
  VKnots = vk;
  int C = 3 * nu - 2;
  CtlGrid.Resize(C * (3 * nv - 2));
  BindPatches(1);
  brVector *g = CtlGrid.Data();
  for (int j = 0; j < nv - 1; j++)
    for (int i = 0; i < nu - 1; i++) {
      // Indices lead back into the input arrays, so the row stride is NU, not nu, and a cell can
      // stretch over dropped nodes.
      int N00 = jv[j] * NU + ju[i], N10 = jv[j] * NU + ju[i + 1];
      int N01 = jv[j + 1] * NU + ju[i], N11 = jv[j + 1] * NU + ju[i + 1];
      // A cubic's inner control point lies a third of the span along the end derivative, hence a
      // and c; the twist term needs both thirds, hence e. A width of 0.6 gives a = 0.2.
      double du = uk[i + 1] - uk[i], dv = vk[j + 1] - vk[j], a = du / 3.0, c = dv / 3.0, e = du * dv / 9.0;
      auto b = [&](int l, int k) -> brVector & { return g[(3 * j + k) * C + 3 * i + l]; };
      b(0, 0) = P[N00];
      b(1, 0) = P[N00] + a * Pu[N00];
      b(2, 0) = P[N10] - a * Pu[N10];
      b(0, 1) = P[N00] + c * Pv[N00];
      // The twist sign is the product of the two step directions: plus at N00 and N11, minus at
      // N10 and N01.
      b(1, 1) = P[N00] + a * Pu[N00] + c * Pv[N00] + e * T[N00];
      b(2, 1) = P[N10] - a * Pu[N10] + c * Pv[N10] - e * T[N10];
      b(0, 2) = P[N01] - c * Pv[N01];
      b(1, 2) = P[N01] + a * Pu[N01] - c * Pv[N01] - e * T[N01];
      b(2, 2) = P[N11] - a * Pu[N11] - c * Pv[N11] + e * T[N11];
      // Cells write their first three columns and rows, and the neighbour supplies the fourth. The
      // last cell has no neighbour, so it closes the border itself. Corners may be written twice,
      // with the same node value.
      if (i == nu - 2) {
        b(3, 0) = P[N10];
        b(3, 1) = P[N10] + c * Pv[N10];
        b(3, 2) = P[N11] - c * Pv[N11];
        b(3, 3) = P[N11];
      }
      if (j == nv - 2) {
        b(0, 3) = P[N01];
        b(1, 3) = P[N01] + a * Pu[N01];
        b(2, 3) = P[N11] - a * Pu[N11];
        b(3, 3) = P[N11];
      }
    }
}

// Derives joint parameters from 0 to 1 out of edge shares. F holds m values for each of n + 1
// lines, G holds m + 1 values for each of n steps. A null U or V skips that direction.
void brSfCompo::EdgeParams(int m, int n, brArray<brVector> const &P, brArray<double> const &F,
                           brArray<double> const &G, brArray<double> *U, brArray<double> *V) {
  int NU = m + 1, NV = n + 1;
  double dt = brGeomEps::Dist();
  // One direction: cnt intervals, lines across the other way; share(a, b) and the edge's ends.
  auto params = [dt, &P](int cnt, int lines, auto share, auto from, auto to) {
    brArray<double> out(cnt + 1);
    out[0] = 0.0;
    // A single interval is simply 0 to 1, and no shares or points are read for it.
    if (cnt > 1) {
      for (int a = 0; a < cnt; a++) {
        double S = 0.0, S1 = 0.0;
        int c = 0;
        for (int b = 0; b < lines; b++) {
          double f = share(a, b);
          S += f;
          if (!(P[to(a, b)] - P[from(a, b)]).IsZero(dt)) S1 += f, c++;
        }
        // Collapsed edges do not pull the mean down: shares 0, 2, 4 with the first edge collapsed
        // give 3, not 2. If the whole set is collapsed, the plain mean is used.
        out[a + 1] = out[a] + (c >= 1 ? S1 / c : S / lines);
      }
      double L = out[cnt];
      // All shares zero (or not numbers): the intervals stay equal.
      bool sound = L > 0.0 && std::isfinite(L);
      // Interval means 1 and 3 add up to 0, 1, 4 and become 0, 0.25, 1. The end is set to exactly
      // 1 after the loop, so it is left out here.
      for (int a = 1; a < cnt; a++) out[a] = sound ? out[a] / L : static_cast<double>(a) / cnt;
    }
    out[cnt] = 1.0;
    return out;
  };
  if (U)
    *U = params(m, NV, [&](int a, int b) { return F[b * m + a]; }, [NU](int a, int b) { return b * NU + a; },
                [NU](int a, int b) { return b * NU + a + 1; });
  if (V)
    *V = params(n, NU, [&](int a, int b) { return G[a * NU + b]; }, [NU](int a, int b) { return a * NU + b; },
                [NU](int a, int b) { return (a + 1) * NU + b; });
}

// ---- the record ---------------------------------------------------------------------------

char *brSfCompo::Print(int mode, int *length) const {
  brArray<double> U, V;
  brArray<brVector> P, Pu, Pv, Puv;
  KnotData(&U, &V, &P, &Pu, &Pv, &Puv);
  // mu and mv count inner joints. The end joints are not written, and the reader puts in 0 and 1,
  // so the joints must run from 0 to 1 to come back unchanged.
  int nu = U.Size(), nv = V.Size(), mu = nu - 2, mv = nv - 2, nodes = nu * nv;
  // Reserves 32 bytes per number: 96 for a vector, four vectors per node. A 2 by 2 grid gives 1536
  // + 128 - 8 = 1656.
  long long size = 96LL * 4 * nodes + 32LL * (nu + nv) - 8;
  if (mu < 0 || mv < 0 || size > (1LL << 30)) throw brErrNoMemory(kSrc, kLineMem);
  char *buf = static_cast<char *>(brMalloc(static_cast<std::size_t>(size)));
  if (!buf) throw brErrNoMemory(kSrc, kLineMem);
  brIO::Writer w{mode, buf, static_cast<int>(size) - 16};
  auto knots = [&](int k, brArray<double> const &K) {
    // Starts at K[1] to skip the end joint. With no inner joints just the count and a line end go
    // out.
    return w.Int(k) && (k <= 0 || w.LF()) && w.Put(brStrDouble, k, K.Data() + 1) && w.LF();
  };
  auto group = [&](brArray<brVector> const &X, bool last) {
    return w.Int(nodes) && w.LF() && w.Put(brStrVector, nodes, X.Data()) && (last || w.LF());
  };
  bool ok = w.Tab() && w.Chars("sfcompo", 7) && w.LF() && knots(mu, U) && knots(mv, V) && group(P, false) &&
            group(Pu, false) && group(Pv, false) && group(Puv, true);
  if (!ok) {
    // Nothing else holds the buffer yet, so it has to go before the throw. On success the caller
    // gets it.
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineMem);
  }
  if (w.pos < size) buf[w.pos] = '\0';
  // The length does not include the closing zero.
  if (length) *length = w.pos;
  return buf;
}

// Reads in the order Print writes. On a damaged record it returns early with an empty surface and
// *used at 0, so callers have to check *used. As the delegated constructor has finished by then,
// an exception from Build still runs the destructor.
brSfCompo::brSfCompo(int mode, char const *buf, int len, int *used) : brSfCompo() {
  if (used) *used = 0;
  brIO::Reader r{mode, buf, len};
  brSkipFrame(r);
  if (!r.Tag("sfcompo", kSrc, kLineTag) || r.Left() < 1) return;
  // A count is refused when negative or when the bytes left cannot hold that many values
  // (every value takes at least one byte).
  auto knots = [&r](brArray<double> &K) {
    brSkipFrame(r);
    int k = -1;
    if (!r.Int(k) || k < 0 || k > r.Left() || r.Left() < 1) return false;
    // The ends are set before the order test, which therefore also keeps the values read within 0
    // and 1: 0.3, 0.7 passes, 1.2 fails against the closing 1. Equal neighbours pass here and are
    // left to the merging in FitGrid.
    K = brArray<double>(k + 2);
    K[0] = 0.0;
    K[k + 1] = 1.0;
    brSkipFrame(r);
    if (k > 0 && (!r.Get(brStrDouble, k, K.Data() + 1) || r.Left() < 1)) return false;
    // Joint parameters that are no numbers or do not run forward from 0 to 1: a damaged
    // record (the joints built from them would not increase).
    for (int a = 1; a < K.Size(); a++)
      if (!(K[a] >= K[a - 1])) return false;
    return true;
  };
  brArray<double> U, V;
  if (!knots(U) || !knots(V)) return;
  long long nodes = static_cast<long long>(U.Size()) * V.Size();
  brArray<brVector> X[4];
  for (int g = 0; g < 4; g++) {
    brSkipFrame(r);
    int k = -1;
    // The byte check comes before the allocation, so a false count cannot ask for more vectors
    // than there are bytes left.
    if (nodes > r.Left() || !r.Int(k) || k != nodes || r.Left() < 1) return;
    X[g] = brArray<brVector>(k);
    brSkipFrame(r);
    if (!r.Get(brStrVector, k, X[g].Data()) || (g < 3 && r.Left() < 1)) return;
  }
  // Build starts after the four groups are complete, so a record cut short leaves the surface
  // empty.
  Build([&] { FitGrid(U, V, X[0], X[1], X[2], X[3], brGeomEps::Zero()); });
  // Values that are no numbers, or a net (or the joint data a record of it would hold) beyond
  // the range of numbers: a damaged record.
  auto finite = [](brArray<brVector> const &a) {
    for (int i = 0; i < a.Size(); i++)
      if (!std::isfinite(a[i].X()) || !std::isfinite(a[i].Y()) || !std::isfinite(a[i].Z())) return false;
    return true;
  };
  brArray<brVector> P, Pu, Pv, Puv;
  // Finite control points can still give infinite derivatives when their differences are scaled,
  // so the joint data is tested as well as the net.
  KnotData(nullptr, nullptr, &P, &Pu, &Pv, &Puv);
  if (!finite(CtlGrid) || !finite(P) || !finite(Pu) || !finite(Pv) || !finite(Puv)) {
    Clear();
    return;
  }
  // Set last, so a nonzero value means the record was accepted.
  if (used) *used = r.pos;
}
