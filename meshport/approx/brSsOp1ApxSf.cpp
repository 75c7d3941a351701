// Surface approximation: a composite surface replaced by a plane rectangle, a rebuilt surface of
// revolution or a composite surface through fewer of its own knots.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "brAdvOp0.h"
#include "brError.h"
#include "brOpUtil.h"
#include "brSsOp1ApxCore.h"

using namespace brOpUtil;
using namespace brApxCore;

namespace {

// Revolution test tolerance.
constexpr double kRevTol = 0.01;
// A grid at least this many times longer in one direction starts its passes one step later.
constexpr int kElongation = 8;
// Side-length ratio that makes a surface elongated in the deviation test.
constexpr double kSideRatio = 3.0;
// Ceiling of the pole-snapping tolerance.
constexpr double kSnapMax = 0.1;

// The knot grids of a composite surface: node (l, k) at l + k nu1.
struct Grid {
  brArray<double> u, v;
  brArray<brVector> q, du, dv, t;
  int Nu() const { return u.Size(); }
  int Nv() const { return v.Size(); }
  int At(int l, int k) const { return l + k * u.Size(); }
  // A grid can be used when both directions have at least two knots and the point and derivative
  // arrays hold one entry per node. The twists may be missing altogether, but not in part.
  bool Sound() const {
    int n = u.Size() * v.Size();
    return u.Size() >= 2 && v.Size() >= 2 && q.Size() == n && du.Size() == n && dv.Size() == n &&
           (t.Size() == 0 || t.Size() == n);
  }
  // The arc-length fit writes into a copy, while the grids as read are still needed at the end of
  // ApxSurface for the full-grid fallback.
  Grid Copy() const { return {u.Copy(), v.Copy(), q.Copy(), du.Copy(), dv.Copy(), t.Copy()}; }
};

brVector At(brCurve const &c, double t) {
  brVector p;
  c.Eval(t, &p, nullptr, nullptr);
  return p;
}

brVector At(brSurface const &s, double u, double v) {
  brVector p;
  s.Eval(u, v, &p, nullptr, nullptr, nullptr);
  return p;
}

// Sum of the four chords of a curve between the quarter points.
double QuarterLength(brCurve const &c) {
  // Chords cut corners, so the sum is at most the curve's length: a full circle of radius 1 gives
  // 4 · 1.414 = 5.66 instead of 6.28. It serves to compare sides and to scale tolerances, not to
  // measure.
  double len = 0.0;
  brVector prev = At(c, 0.0);
  for (int j = 1; j <= 4; j++) {
    brVector p = At(c, j / 4.0);
    len += (p - prev).Length();
    prev = p;
  }
  return len;
}

// A curve's segment count: a curve with data but no knots is one segment.
int Segments(brCurve const &c) {
  int n = c.KnotData(nullptr, nullptr, nullptr);
  return n < 1 ? 1 : n;
}

// The knot parameters of a surface in one direction, or the bare span when it has none.
void Knots(brSurface const &s, brArray<double> *u, brArray<double> *v) {
  s.KnotData(u, v, nullptr, nullptr, nullptr, nullptr);
  // Replacing a missing knot array by {0, 1} lets callers count patches as Size() - 1 without a
  // special case: a surface without knots counts as one patch.
  for (brArray<double> *a : {u, v})
    if (a->Size() < 2) {
      *a = brArray<double>(2);
      (*a)[0] = 0.0;
      (*a)[1] = 1.0;
    }
}

brSurface Compo(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &q,
                brArray<brVector> const &du, brArray<brVector> const &dv, brArray<brVector> const &t) {
  brSurface s;
  s.SetCompoPrm(u, v, q, du, dv, t, 0.0);
  return s;
}

}  // namespace

// Collapses a side that is nearly a point into an exact one: its nodes take one position, its
// derivatives along the side become zero and its edge middles follow. The arrays are changed in
// place. Returns 1 when at least one side was collapsed; without points to keep, or with grids of
// the wrong size, it returns 0 and touches nothing.
int brAdvOp1::SnapDegenSides(brArray<double> const &u, brArray<double> const &v, brArray<brVector> &pts,
                             brArray<brVector> &du, brArray<brVector> &dv, brArray<brVector> &uMid,
                             brArray<brVector> &vMid, double t, brArray<brVector> const *keepPts) {
  if (!keepPts || keepPts->Size() == 0) return 0;
  int NU = u.Size(), NV = v.Size(), nodes = NU * NV;
  if (NU < 2 || NV < 2 || pts.Size() != nodes || du.Size() != nodes || dv.Size() != nodes) return 0;
  double d = std::min(t, kSnapMax);
  // Side s: 0 first row, 1 last row, 2 first column, 3 last column; the nodes along it and the
  // derivative grid along it.
  auto nodesOf = [&](int s) {
    std::vector<int> out;
    if (s < 2)
      for (int l = 0; l < NU; l++) out.push_back(l + (s == 0 ? 0 : NV - 1) * NU);
    else
      for (int k = 0; k < NV; k++) out.push_back((s == 2 ? 0 : NU - 1) + k * NU);
    return out;
  };
  // Sides 0 and 1 run in the first direction and use du, sides 2 and 3 use dv. The reference
  // matters, because the zeroed derivatives must land in the caller's array.
  auto along = [&](int s) -> brArray<brVector> & { return s < 2 ? du : dv; };
  // A quick test on the two end nodes: they coincide within d and the derivatives along the side
  // vanish there. A closed side with real length passes the first part but fails the second. The
  // inner nodes are checked later, before anything is written.
  auto degen = [&](int s) {
    std::vector<int> n = nodesOf(s);
    int a = n.front(), b = n.back();
    brArray<brVector> &D = along(s);
    return (pts[a] - pts[b]).IsZero(d) && D[a].IsZero(d) && D[b].IsZero(d);
  };
  static const int pairs[4][2] = {{0, 1}, {3, 2}, {1, 0}, {2, 3}};
  int snapped = 0;
  for (auto const &pr : pairs) {
    int s = pr[0];
    // A side is skipped when the opposite one is degenerate too, so two facing sides are never
    // both collapsed.
    if (!degen(s) || degen(pr[1])) continue;
    std::vector<int> n = nodesOf(s);
    // The target starts as the midpoint of the two end nodes. With no kept point within d of it,
    // the side still collapses, onto that midpoint.
    brVector h = (pts[n.front()] + pts[n.back()]) / 2.0;
    double best = -1.0;
    for (int i = 0; i < keepPts->Size(); i++) {
      double e = ((*keepPts)[i] - h).Length();
      if (e <= d && (best < 0.0 || e < best)) {
        best = e;
        h = (*keepPts)[i];
      }
    }
    brArray<brVector> &D = along(s);
    bool ok = true;
    // Every node of the side has to agree before the first write, so a side that bulges between
    // its ends is left whole rather than half changed.
    for (int i : n) ok = ok && (pts[i] - h).IsZero(d) && D[i].IsZero(d);
    if (!ok) continue;
    for (int i : n) {
      pts[i] = h;
      D[i] = brVector();
    }
    // Middles of u edges are stored NU - 1 to a row, those of v edges NU to a row. With NU = 4 and
    // NV = 3 the last row's u middles are entries 6 to 8. The size checks let callers pass empty
    // arrays when they have no middles.
    if (s < 2) {
      int k = s == 0 ? 0 : NV - 1;
      for (int a = 0; a + 1 < NU; a++)
        if (k * (NU - 1) + a < uMid.Size()) uMid[k * (NU - 1) + a] = h;
    } else {
      int l = s == 2 ? 0 : NU - 1;
      for (int b = 0; b + 1 < NV; b++)
        if (b * NU + l < vMid.Size()) vMid[b * NU + l] = h;
    }
    snapped = 1;
  }
  return snapped;
}

// Takes a frame from the derivatives at (0, 0), checks all nodes against its plane and returns the
// nodes' bounding rectangle in that frame as a single patch. The result is empty when the corner
// is degenerate or a node or derivative leaves the plane by more than t. Its parameters need not
// match those of s.
brSurface brAdvOp1::ApxPlane(brSurface const &s, brArray<double> const &, brArray<double> const &,
                             brArray<brVector> const &pts, brArray<brVector> const &du,
                             brArray<brVector> const &dv, brArray<brVector> const &duv, double t) {
  double dt = Eps()->DistTol();
  if (pts.Size() == 0 || !s.SfData()) return brSurface();
  brVector O, A, B;
  s.Eval(0.0, 0.0, &O, &A, &B, nullptr);
  if (A.IsZero(dt) || B.IsZero(dt)) return brSurface();
  // The longer derivative becomes the first axis. Replacing (A, B) by (B, -A) is a quarter turn,
  // which keeps the direction of A % B and so the side the normal points to.
  if (A.Length() < B.Length() - dt) {
    brVector a = A;
    A = B;
    B = -a;
  }
  A = UnitOf(A);
  B = UnitOf(B);
  brVector N = UnitOf(A % B);
  if (N.IsZero(dt)) return brSurface();
  // The two derivatives need not be perpendicular, so B is rebuilt from N and A; the projections
  // below rely on an orthonormal frame.
  B = N % A;
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
  for (int i = 0; i < pts.Size(); i++) {
    brVector d = pts[i] - O;
    // Derivatives are held to the same bound as the points, since a patch can have its nodes in
    // the plane and still bulge out between them. A grid with fewer entries, such as absent
    // twists, counts as flat.
    auto flat = [&](brArray<brVector> const &g) { return i >= g.Size() || std::fabs(g[i] * N) <= t; };
    if (std::fabs(d * N) > t || !flat(du) || !flat(dv) || !flat(duv)) return brSurface();
    double x = d * A, y = d * B;
    if (i == 0 || x < x0) x0 = x;
    if (i == 0 || x > x1) x1 = x;
    if (i == 0 || y < y0) y0 = y;
    if (i == 0 || y > y1) y1 = y;
  }
  // Widths are at least t, so nodes lying on one line still give a rectangle with some extent.
  double wx = std::max(x1 - x0, t), wy = std::max(y1 - y0, t);
  brArray<double> k(2);
  k[0] = 0.0;
  k[1] = 1.0;
  brArray<brVector> c(4);
  // The corners follow the node order l + k · 2: first along A, then along B.
  c[0] = O + A * x0 + B * y0;
  c[1] = c[0] + A * wx;
  c[2] = c[0] + B * wy;
  c[3] = c[0] + A * wx + B * wy;
  return Compo(k, k.Copy(), c, brArray<brVector>(), brArray<brVector>(), brArray<brVector>());
}

// Sweeps the profile about the axis and accepts the result if it needs fewer patches along the
// sweep than the count given. A failed sweep or one without gain gives an empty surface.
brSurface brAdvOp1::RebuildRevolve(brCurve const &profile, brVector const &axisPnt, brVector const &axisDir,
                                   double angle, int code, double t, int count) {
  brSurface s;
  try {
    brArray<double> sweep(1);
    sweep[0] = angle;
    s.SetCompoVec(profile, axisPnt, axisDir, sweep, t);
  } catch (brError const &) {
    return brSurface();
  }
  brArray<double> u, v;
  s.KnotData(&u, &v, nullptr, nullptr, nullptr, nullptr);
  // The sweep runs in u at this point, so u is compared with the count whatever the code. TurnPrm
  // must come after this test, for code 1, where the original has its angle in v.
  if (u.Size() - 1 >= count) return brSurface();
  if (code == 1) s.TurnPrm(-1);
  return s;
}

// Tests whether k can stand for g: first the four sides as curves, then sample points of k
// projected onto g. Distances are measured from k to g, and parameters are not compared. The flags
// and the cache are optional; they let a series of calls with growing knot sets skip patches that
// have passed.
int brAdvOp1::SameSurface(brSurface const &g, brSurface const &k, double t, int allSides, brArray<int> *uFlags,
                          brArray<int> *vFlags, brArray<int> *cache) {
  if (!g.SfData() || !k.SfData()) return 0;
  t = std::max(t, Eps()->DistTol());
  double sec = Eps()->SecTol();
  brCurve gs[4] = {g.IsoCurve(3, 0.0), g.IsoCurve(3, 1.0), g.IsoCurve(1, 0.0), g.IsoCurve(1, 1.0)};
  brCurve ks[4] = {k.IsoCurve(3, 0.0), k.IsoCurve(3, 1.0), k.IsoCurve(1, 0.0), k.IsoCurve(1, 1.0)};
  double L[4];
  for (int i = 0; i < 4; i++) L[i] = QuarterLength(gs[i]);
  int mode = 0;
  // On a long, narrow surface the two long sides get the stricter curve test even if the caller
  // did not ask for it. With side lengths 10, 10 and 2, 3 the test is 10 > 3 · 3, so mode is 1.
  if (std::min(L[0], L[1]) > kSideRatio * std::max(L[2], L[3]))
    mode = 1;
  else if (std::min(L[2], L[3]) > kSideRatio * std::max(L[0], L[1]))
    mode = 3;
  for (int i = 0; i < 4; i++) {
    // A short side gets a tolerance in proportion to its length, so that t cannot swallow the
    // whole side; the lower bound keeps a side of no length from demanding zero deviation.
    double ti = std::max(std::min(t, kRelDev * L[i]), sec);
    int all = allSides || (mode == 1 && i < 2) || (mode == 3 && i >= 2);
    if (!SameCurve(gs[i], ks[i], ti, all, nullptr, nullptr)) return 0;
  }

  brArray<double> ku, kv, gu, gv;
  Knots(k, &ku, &kv);
  Knots(g, &gu, &gv);
  int a = ku.Size() - 1, b = kv.Size() - 1, gnu = gu.Size() - 1, gnv = gv.Size() - 1;
  // With the flags and the cache: K's patch (i, j) covers G's patches iu[i] .. iu[i + 1] by
  // iv[j] .. iv[j + 1].
  std::vector<int> iu, iv;
  if (uFlags && vFlags && cache && cache->Size() == gnu * gnv) {
    // The flags become lists of g's knot indices that k kept. Flags 1, 0, 1, 1 give 0, 2, 3, so
    // k's first patch covers g's columns 0 and 1.
    for (int l = 0; l < uFlags->Size() && l <= gnu; l++)
      if ((*uFlags)[l]) iu.push_back(l);
    for (int j = 0; j < vFlags->Size() && j <= gnv; j++)
      if ((*vFlags)[j]) iv.push_back(j);
    // If the lists do not match k's own knot counts, both are dropped and all patches are sampled.
    if (static_cast<int>(iu.size()) != a + 1 || static_cast<int>(iv.size()) != b + 1) iu.clear(), iv.clear();
  }
  bool useCache = !iu.empty();
  auto near = [&](double u, double v) {
    brVector foot;
    double fu = 0.0, fv = 0.0, d = 0.0;
    return g.Project(At(k, u, v), &foot, &fu, &fv, &d, 1, t, 1, 0.5, 0.5) && d <= t;
  };
  for (int j = 0; j < b; j++)
    for (int i = 0; i < a; i++) {
      // Looking at the block's first cell is enough: whole blocks are marked at once, and
      // ApxSurface only adds knots between calls, so a later block lies inside a single earlier
      // one.
      if (useCache && (*cache)[iu[i] + iv[j] * gnu]) continue;
      double u0 = ku[i], u1 = ku[i + 1], v0 = kv[j], v1 = kv[j + 1];
      double uc = (u0 + u1) / 2.0, vc = (v0 + v1) / 2.0;
      if (!near(uc, vc)) return 0;
      // With one patch in a direction its centre alone says little, so the quarter points are
      // sampled too. A single patch in both directions is tested at five points.
      if (a == 1 && (!near(0.75 * u0 + 0.25 * u1, vc) || !near(0.25 * u0 + 0.75 * u1, vc))) return 0;
      if (b == 1 && (!near(uc, 0.75 * v0 + 0.25 * v1) || !near(uc, 0.25 * v0 + 0.75 * v1))) return 0;
      if (useCache)
        for (int y = iv[j]; y < iv[j + 1]; y++)
          for (int x = iu[i]; x < iu[i + 1]; x++) (*cache)[x + y * gnu] = 1;
    }
  return 1;
}

// Tries the cheap replacements first, a plane and a surface of revolution, then passes that each
// take more of the surface's knots until a candidate fits. An empty result means that nothing
// simpler was found and the caller keeps what it has.
brSurface brAdvOp1::ApxSurface(brSurface const &s, double t, int arcLen, int allSides, int plane,
                               brArray<int> *keepU, brArray<int> *keepV, brArray<brVector> *keepPts,
                               int revolve) {
  double dt = Eps()->DistTol();
  if (!s.SfData()) return brSurface();
  brSurface W(s);
  Grid G;
  int P = W.KnotData(&G.u, &G.v, &G.q, &G.du, &G.dv, &G.t);
  if (!G.Sound()) return brSurface();
  int nu = G.Nu() - 1, nv = G.Nv() - 1;

  if (plane) {
    brSurface r = ApxPlane(W, G.u, G.v, G.q, G.du, G.dv, G.t, t);
    if (r.SfData()) return r;
  }

  // A single patch has no knots to give up. What can still be gained is dropping its twists or
  // collapsing a degenerate side.
  if (P <= 1) {
    if (revolve && W.IsRevolve(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kRevTol))
      return brSurface();
    brSurface E;
    brArray<brVector> noMid;
    if (SnapDegenSides(G.u, G.v, G.q, G.du, G.dv, noMid, noMid, t, keepPts)) {
      E = Compo(G.u, G.v, G.q, G.du, G.dv, G.t);
      // The comparison below has to run against the collapsed surface, since F is built from the
      // same changed grids. If F does not fit, E is returned, which is empty when nothing was
      // collapsed.
      W = E;
    }
    brSurface F = Compo(G.u, G.v, G.q, G.du, G.dv, brArray<brVector>());
    return SameSurface(W, F, t, allSides) ? F : E;
  }

  if (revolve) {
    brCurve C;
    brVector axisPnt, start, third, axisDir;
    double angle = 0.0;
    int code = 0;
    if (W.IsRevolve(&C, &axisPnt, &start, &third, &axisDir, &angle, &code, kRevTol)) {
      double tol = t;
      int segs = C.KnotData(nullptr, nullptr, nullptr);
      if (segs > 1) {
        // The tolerance is shared: half for simplifying the profile and half for the sweep. If the
        // profile does not lose segments it stays as it is and the sweep gets all of t.
        brCurve A = ApxCurve(C, t / 2.0, 0, nullptr, 1);
        if (A.CvData() && Segments(A) < segs) {
          C = A;
          tol = t / 2.0;
        }
      }
      // The result is returned even when empty; a surface recognised as a revolution does not go
      // on to the knot passes.
      return RebuildRevolve(C, axisPnt, axisDir, angle, code, tol, code == 3 ? nu : nv);
    }
  }

  // A surface closed in one direction needs four knots across that direction.
  int needU = 0, needV = 0;
  int closedU = W.IsDegen(1), closedV = W.IsDegen(3);
  if (closedU == 1 || closedU == 2)
    needU = 4;
  else if (closedV == 1 || closedV == 2)
    needV = 4;

  // The grids as read; the arc-length fit rescales a copy's derivatives.
  Grid F = G.Copy();
  std::vector<double> fu = Vec(G.u), fv = Vec(G.v);
  bool useLen = false;
  if (arcLen) {
    useLen = true;
    std::vector<double> R(nv + 1), C(nu + 1);
    std::vector<brCurve> rows, cols;
    for (int k = 0; k <= nv; k++) {
      rows.push_back(W.IsoCurve(3, G.v[k]));
      R[k] = rows.back().Length(0.0, 1.0);
    }
    for (int l = 0; l <= nu; l++) {
      cols.push_back(W.IsoCurve(1, G.u[l]));
      C[l] = cols.back().Length(0.0, 1.0);
    }
    // Inner knots: the mean share of length over the rows (columns) that have one.
    auto fitOf = [&](std::vector<double> &f, brArray<double> const &knots, std::vector<brCurve> const &curves,
                     std::vector<double> const &len) {
      // The ends 0 and 1 stay put. If two rows of length 10 and 20 reach a knot after 4 and 10,
      // their shares 0.4 and 0.5 give it the parameter 0.45. Rows collapsed to a point are left
      // out, and with no usable row the knot keeps its old parameter.
      for (std::size_t i = 1; i + 1 < f.size(); i++) {
        double sum = 0.0;
        int cnt = 0;
        for (std::size_t c = 0; c < curves.size(); c++)
          if (len[c] > dt) {
            sum += curves[c].Length(0.0, knots[static_cast<int>(i)]) / len[c];
            cnt++;
          }
        if (cnt > 0) f[i] = sum / cnt;
      }
    };
    fitOf(fu, G.u, rows, R);
    fitOf(fv, G.v, cols, C);
    for (int k = 0; k <= nv; k++)
      for (int l = 0; l <= nu; l++) {
        int i = F.At(l, k);
        brVector du = F.du[i], dv = F.dv[i];
        double lu = du.Length(), lv = dv.Length();
        // When the parameter runs with arc length from 0 to 1, the speed equals the whole length,
        // so derivatives keep their direction and take the length of their row or column. Twists
        // are scaled by the same ratios.
        F.du[i] = Eps()->IsZero2(du.Length2()) ? brVector() : UnitOf(du) * R[k];
        F.dv[i] = Eps()->IsZero2(dv.Length2()) ? brVector() : UnitOf(dv) * C[l];
        if (F.t.Size()) {
          if (!du.IsZero(dt)) F.t[i] = F.t[i] * (R[k] / lu);
          if (!dv.IsZero(dt)) F.t[i] = F.t[i] * (C[l] / lv);
        }
      }
  }

  // Knot order of both directions, joined: first-direction entries carry l, second-direction
  // entries -k.
  std::vector<int> au(nu + 1, 0), av(nv + 1, 0);
  au[0] = au[nu] = av[0] = av[nv] = 1;
  int kept = 0;
  auto keepIn = [&](brArray<int> *keep, std::vector<int> &act, int n) {
    if (!keep) return;
    for (int i = 0; i < keep->Size(); i++) {
      int x = (*keep)[i];
      // Ends and repeated entries are ignored, so kept counts exactly the inner knots switched on
      // here, which the pass limit below depends on.
      if (x > 0 && x < n && !act[x]) {
        act[x] = 1;
        kept++;
      }
    }
  };
  keepIn(keepU, au, nu);
  keepIn(keepV, av, nv);
  bool keeping = (keepU && keepU->Size() > 0) || (keepV && keepV->Size() > 0) || (keepPts && keepPts->Size() > 0);
  std::vector<std::pair<double, int>> order;
  {
    int hu = 1, hv = 1;
    auto ou = KnotOrder(nu, &hu), ov = KnotOrder(nv, &hv);
    // Dividing by the height makes the ranks of both directions comparable before they are sorted
    // together. Index 0 is already active and never enters, so the sign alone tells the direction.
    for (auto const &e : ou)
      if (!au[e.second]) order.push_back({e.first / (hu + 1), e.second});
    for (auto const &e : ov)
      if (!av[e.second]) order.push_back({e.first / (hv + 1), -e.second});
  }
  SortKnotOrder(order);

  bool useCache = static_cast<long long>(nu) * nv > kCacheFrom;
  brArray<int> uFlags(nu + 1), vFlags(nv + 1), cache(useCache ? nu * nv : 0);
  for (int i = 0; i < cache.Size(); i++) cache[i] = 0;

  int e0 = (nu >= kElongation * nv || nv >= kElongation * nu) ? 1 : 0;
  std::size_t added = 0;
  // Pass r has 2^r - 1 knots of the joint order switched on: 0, 1, 3, 7 and so on. With nu = 6, nv
  // = 4 and nothing kept there are 8 inner knots, and the limit 2^r < 10 allows passes 0 to 3.
  for (int r = e0; r < 31 && (1LL << r) < nu + nv - kept; r++) {
    std::size_t want = std::min(order.size(), static_cast<std::size_t>((1LL << r) - 1));
    for (; added < want; added++) {
      int x = order[added].second;
      if (x > 0)
        au[x] = 1;
      else
        av[-x] = 1;
    }
    std::vector<int> ju, jv;
    for (int l = 0; l <= nu; l++)
      if (au[l]) ju.push_back(l);
    for (int k = 0; k <= nv; k++)
      if (av[k]) jv.push_back(k);
    int a = static_cast<int>(ju.size()), b = static_cast<int>(jv.size());
    long long patches = static_cast<long long>(a - 1) * (b - 1);
    // Patch counts only grow from pass to pass, so once a candidate reaches half of the original's
    // patches the search ends. Knots or points to keep lift this limit.
    if (!keeping && patches > 1 && patches >= P / 2) break;
    // These are knot counts, so a need of 4 means at least three patches. A pass that falls short
    // is skipped rather than ending the search, because later ones have more knots.
    if (a < needU || b < needV) continue;

    bool turns = true;
    for (int k : jv)
      for (int i = 0; turns && i + 1 < a; i++) turns = TurnOk(F.du[F.At(ju[i], k)], F.du[F.At(ju[i + 1], k)]);
    for (int l : ju)
      for (int j = 0; turns && j + 1 < b; j++) turns = TurnOk(F.dv[F.At(l, jv[j])], F.dv[F.At(l, jv[j + 1])]);
    if (!turns) continue;

    brArray<double> cu(a), cv(b);
    for (int i = 0; i < a; i++) cu[i] = fu[ju[i]];
    for (int j = 0; j < b; j++) cv[j] = fv[jv[j]];
    brArray<brVector> q(a * b), du(a * b), dv(a * b), tw(F.t.Size() ? a * b : 0);
    for (int j = 0; j < b; j++)
      for (int i = 0; i < a; i++) {
        int x = F.At(ju[i], jv[j]);
        q[i + j * a] = F.q[x];
        du[i + j * a] = F.du[x];
        dv[i + j * a] = F.dv[x];
        if (tw.Size()) tw[i + j * a] = F.t[x];
      }
    brArray<brVector> uMid, vMid;
    // The middles are sampled halfway between W's own parameters. In arc-length mode the candidate
    // has other parameters, so none are given.
    if (!useLen) {
      uMid = brArray<brVector>((a - 1) * b);
      vMid = brArray<brVector>(a * (b - 1));
      for (int j = 0; j < b; j++)
        for (int i = 0; i + 1 < a; i++)
          uMid[j * (a - 1) + i] = At(W, (G.u[ju[i]] + G.u[ju[i + 1]]) / 2.0, G.v[jv[j]]);
      for (int j = 0; j + 1 < b; j++)
        for (int i = 0; i < a; i++) vMid[j * a + i] = At(W, G.u[ju[i]], (G.v[jv[j]] + G.v[jv[j + 1]]) / 2.0);
    }
    // This works on the candidate's own arrays, so F and G stay unchanged for the next pass.
    SnapDegenSides(cu, cv, q, du, dv, uMid, vMid, t, keepPts);

    for (int l = 0; l <= nu; l++) uFlags[l] = au[l];
    for (int k = 0; k <= nv; k++) vFlags[k] = av[k];
    brArray<int> *uf = useCache ? &uFlags : nullptr, *vf = useCache ? &vFlags : nullptr;
    brArray<int> *ch = useCache ? &cache : nullptr;
    brSurface A;
    A.SetCompoPrmEx(cu, cv, q, du, dv, brArray<brVector>(), uMid, vMid, 0.0);
    // The version without twists is preferred; the one with them is tried only when it fails and
    // the surface has twists.
    if (SameSurface(W, A, t, allSides, uf, vf, ch)) return A;
    if (tw.Size()) {
      brSurface B;
      B.SetCompoPrmEx(cu, cv, q, du, dv, tw, uMid, vMid, 0.0);
      if (SameSurface(W, B, t, allSides, uf, vf, ch)) return B;
    }
  }

  brArray<brVector> noMid;
  // No reduced grid fitted. The full grid, as read and not rescaled, is tried without twists;
  // failing that, it is returned with them if a side was collapsed, as that is still a change the
  // caller needs.
  int Y = SnapDegenSides(G.u, G.v, G.q, G.du, G.dv, noMid, noMid, t, keepPts);
  brSurface R = Compo(G.u, G.v, G.q, G.du, G.dv, brArray<brVector>());
  if (SameSurface(W, R, t, allSides)) return R;
  if (Y) return Compo(G.u, G.v, G.q, G.du, G.dv, G.t);
  return brSurface();
}
