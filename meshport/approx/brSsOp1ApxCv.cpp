// Curve approximation: a composite curve replaced by a line, an arc or fewer of its own knots.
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

// Arc test tolerance.
constexpr double kArcTol = 0.01;

// The copy of c with c's geometry and no direction flag.
brCurve Forward(brCurve const &c) {
  if (!c.TstDir()) return brCurve(c);
  brCurve w = c.Reversed();
  w.Reverse();
  return w;
}

// The parameters of c's knots in its running direction; a curve without knots is one segment.
std::vector<double> RunningKnots(brCurve const &c) {
  brArray<double> q;
  int s = c.KnotData(&q, nullptr, nullptr);
  std::vector<double> k;
  if (s < 1 || q.Size() != s + 1) return {0.0, 1.0};
  for (int i = 0; i <= s; i++) k.push_back(q[i]);
  // Mirroring alone would leave the list descending, so it is reversed first: 0, 0.3, 1 becomes 0,
  // 0.7, 1.
  if (c.TstDir()) {
    std::reverse(k.begin(), k.end());
    for (double &x : k) x = 1.0 - x;
  }
  return k;
}

brVector At(brCurve const &c, double t) {
  brVector p;
  c.Eval(t, &p, nullptr, nullptr);
  return p;
}

}  // namespace

// Ranks the inner knots so that taking them by rank halves the curve again and again. A rank is
// the halving level plus the position within it: for n = 8, knot 4 gets 1.5, knots 2 and 6 get
// 2.25 and 2.75, the odd knots 3.125 to 3.875. The pairs come out in knot order; SortKnotOrder
// puts them in rank order.
std::vector<std::pair<double, int>> brAdvOp1::KnotOrder(int n, int *level) {
  std::vector<double> prio(static_cast<std::size_t>(std::max(n, 0)) + 1, -1.0);
  int h = 1;
  // 2^h below n; n is an int, so h stays below 31.
  for (; (1LL << h) < n; h++) {
    long long w = 1LL << h;
    for (long long p = 1; p < w; p++) {
      // With w below n and p below w, k stays within 1 .. n - 1, so an end knot is never ranked.
      int k = static_cast<int>(n * p / w);
      if (prio[k] < 0.0) prio[k] = h + static_cast<double>(p) / static_cast<double>(w);
    }
  }
  if (level) *level = h;
  std::vector<std::pair<double, int>> out;
  for (int k = 1; k < n; k++) out.push_back({prio[k] < 0.0 ? h + static_cast<double>(k) / n : prio[k], k});
  return out;
}

void brAdvOp1::SortKnotOrder(std::vector<std::pair<double, int>> &list) {
  double tol = Eps()->PrmTol();
  if (tol < 0.0) tol = Eps()->DistTol();
  std::stable_sort(list.begin(), list.end(), [tol](auto const &a, auto const &b) {
    if (std::fabs(a.first - b.first) > tol) return a.first < b.first;
    return a.second < b.second;
  });
}

// Judges the knots alone: inner points must lie within tol of the chord, and derivatives may have
// at most tol across it, whatever their length along it. An empty curve means no line.
brCurve brAdvOp1::ApxLine(brArray<double> const &, brArray<brVector> const &pts,
                          brArray<brVector> const &ders, double tol) {
  int n = pts.Size();
  if (n < 2) return brCurve();
  brVector S = pts[0], E = pts[n - 1];
  if ((E - S).IsZero(Eps()->DistTol())) return brCurve();
  brVector U = UnitOf(E - S);
  for (int i = 1; i + 1 < n; i++)
    if (!pts[i].IsOnLine(S, E, tol)) return brCurve();
  for (int i = 0; i < ders.Size(); i++) {
    brVector d = ders[i];
    if (!(d - U * (d * U)).IsZero(tol)) return brCurve();
  }
  brCurve line;
  line.SetLine(S, E, 0.0);
  return line;
}

brCurve brAdvOp1::RebuildArc(brVector const &centre, brVector const &dir, brVector const &axis,
                             double radius, double angle, double t, int n) {
  brCurve arc;
  try {
    brArray<double> sweep(1);
    sweep[0] = angle;
    arc.SetCompoVec(centre + dir * radius, centre, axis, sweep, t, 0.0);
  } catch (brError const &) {
    return brCurve();
  }
  // An arc with as many segments as the original saves nothing. ApxCurve hands this empty result
  // on without trying a knot fit.
  if (arc.KnotData(nullptr, nullptr, nullptr) < n) return arc;
  return brCurve();
}

// Samples are taken on k and projected onto g, so the distances are those of k from g. Returns 1
// for a match, otherwise 0.
int brAdvOp1::SameCurve(brCurve const &g, brCurve const &k, double t, int allQuarters,
                        brArray<int> *flags, brArray<int> *cache) {
  t = std::max(t, Eps()->DistTol());
  double sec = Eps()->SecTol();
  brCurve G = g.WithTol(t), K = k.WithTol(t);
  if (G.IsPoint(nullptr, t)) {
    if (!K.IsPoint(nullptr, t)) return 0;
    return G.StrPnt().IsSame(K.StrPnt(), t) && G.EndPnt().IsSame(K.EndPnt(), t) ? 1 : 0;
  }
  if (K.IsPoint(nullptr, t)) return 0;
  std::vector<double> q = RunningKnots(K);
  int s = static_cast<int>(q.size()) - 1;
  // With flags and cache: K's segment i spans G's knots idx[i] .. idx[i + 1].
  std::vector<int> idx;
  if (flags && cache) {
    for (int j = 0; j < flags->Size(); j++)
      if ((*flags)[j]) idx.push_back(j);
    // Flags that do not describe K's knots, or a cache that does not fit them, are not used.
    if (static_cast<int>(idx.size()) != s + 1 || idx.back() > cache->Size()) idx.clear();
  }
  bool useCache = !idx.empty();
  for (int i = 0; i < s; i++) {
    // Testing the first span is enough while candidates only gain knots, as in ApxCurve: a segment
    // starting in a matched span then lies inside a segment matched before.
    if (useCache && (*cache)[idx[i]]) continue;
    auto prm = [&](int j) { return (1.0 - j / 4.0) * q[i] + (j / 4.0) * q[i + 1]; };
    double len = 0.0;
    brVector prev = At(K, prm(0));
    for (int j = 1; j <= 4; j++) {
      brVector p = At(K, prm(j));
      len += (p - prev).Length();
      prev = p;
    }
    bool all = allQuarters || s == 1;
    for (int j = all ? 1 : 2; j <= (all ? 3 : 2); j++) {
      brVector foot;
      double par = 0.0, d = 0.0;
      if (!G.Project(At(K, prm(j)), &foot, &par, &d, 1, t, 0, 0.5) || d > t) return 0;
      // Within t, a deviation above SecTol must also stay below 5% of the segment's length,
      // measured over four chords: at length 2 the limit is 0.1 even when t is 0.5.
      if (d > sec && d > kRelDev * len) return 0;
    }
    // The marks outlive a later failure in this call, so the next candidate can skip these spans.
    if (useCache)
      for (int j = idx[i]; j < idx[i + 1]; j++) (*cache)[j] = 1;
  }
  return 1;
}

// Tries a line, then an arc if arcTest is set, then candidates with more and more of c's own
// knots, and returns the first that matches. An empty curve means that nothing lighter was found.
brCurve brAdvOp1::ApxCurve(brCurve const &c, double t, int arcLen, brArray<int> *keep, int arcTest) {
  double dt = Eps()->DistTol();
  brCurve W = Forward(c);
  brArray<double> P;
  brArray<brVector> Qa, Da;
  int n = W.KnotData(&P, &Qa, &Da);
  brCurve line = ApxLine(P, Qa, Da, Eps()->SecTol());
  if (line.CvData()) return line;
  if (n <= 1 || P.Size() != n + 1 || Qa.Size() != n + 1 || Da.Size() != n + 1) return brCurve();

  if (arcTest) {
    brVector centre, dir, third, axis;
    double radius = 0.0, angle = 0.0;
    if (W.IsArc(&centre, &dir, &third, &axis, &radius, &angle, kArcTol))
      return RebuildArc(centre, dir, axis, radius, angle, t, n);
  }
  bool closed = W.IsClosed() == 1 || W.IsClosed() == 2;

  std::vector<double> p = Vec(P), fit = p;
  std::vector<brVector> Q = Vec(Qa), D = Vec(Da);
  bool useLen = false;
  if (arcLen) {
    double L = W.Length(0.0, 1.0);
    // A curve of no length keeps its own parameters.
    if (L > dt) {
      useLen = true;
      fit[0] = 0.0;
      fit[n] = 1.0;
      for (int i = 1; i < n; i++) fit[i] = W.Length(0.0, p[i]) / L;
      // Over a length parameter running from 0 to 1 the speed is L, so derivatives keep their
      // direction and take that length.
      for (brVector &d : D) d = Eps()->IsZero2(d.Length2()) ? brVector() : UnitOf(d) * L;
    }
  }

  std::vector<int> active(n + 1, 0);
  active[0] = active[n] = 1;
  int m = 0;
  if (keep)
    for (int i = 0; i < keep->Size(); i++) {
      // End knots, indices out of range and repeats are passed over, so m counts distinct inner
      // knots.
      int k = (*keep)[i];
      if (k > 0 && k < n && !active[k]) {
        active[k] = 1;
        m++;
      }
    }
  std::vector<std::pair<double, int>> order = KnotOrder(n, nullptr);
  order.erase(std::remove_if(order.begin(), order.end(), [&](auto const &e) { return active[e.second] != 0; }),
              order.end());
  SortKnotOrder(order);

  bool useCache = n > kCacheFrom;
  brArray<int> flags(n + 1), cache(useCache ? n : 0);
  for (int i = 0; i < cache.Size(); i++) cache[i] = 0;

  std::size_t added = 0;
  // Round r adds 2^r - 1 ranked knots to the kept ones: with n = 8 and none kept, first none, then
  // knot 4, then also 2 and 6. The loop ends while at least one knot is still left out, so no
  // candidate uses all of W's knots.
  for (int r = 0; r < 30 && (1LL << r) < n - m; r++) {
    std::size_t want = std::min(order.size(), static_cast<std::size_t>((1LL << r) - 1));
    for (; added < want; added++) active[order[added].second] = 1;
    std::vector<int> on;
    for (int i = 0; i <= n; i++)
      if (active[i]) on.push_back(i);
    if (closed && on.size() <= 3) continue;
    bool turns = true;
    for (std::size_t j = 0; turns && j + 1 < on.size(); j++) turns = TurnOk(D[on[j]], D[on[j + 1]]);
    if (!turns) continue;
    brArray<double> kp;
    brArray<brVector> kq, kd, mids;
    for (std::size_t j = 0; j < on.size(); j++) {
      kp.Insert(fit[on[j]], -1);
      kq.Insert(Q[on[j]], -1);
      kd.Insert(D[on[j]], -1);
      // These points belong to W's own parameters, so they are left out when the fit runs on
      // length parameters.
      if (!useLen && j + 1 < on.size()) mids.Insert(At(W, (p[on[j]] + p[on[j + 1]]) / 2.0), -1);
    }
    brCurve K;
    K.SetCompoPntEx(kp, kq, kd, mids, 0.0, 0.0);
    for (int i = 0; i <= n; i++) flags[i] = active[i];
    if (SameCurve(W, K, t, 1, useCache ? &flags : nullptr, useCache ? &cache : nullptr)) return K;
  }
  return brCurve();
}
