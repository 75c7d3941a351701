// Speed of the projection onto a composite curve of 200 cubic segments against OpenCASCADE's
// projection onto the same cubic B-spline. Counters give the ratio (peer time over ours), how
// many feet agree within 1e-9, each side's success rate, and each side's peak memory growth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>

#include "bench_paired.h"
#include "bench_peak.h"
#include "brCvCompo.h"
#include "brWorld.h"

namespace {

// Declared first in the benchmark, so it is destroyed last: the world stays open until the curves
// built in it are gone.
struct World {
  World() { brWorld::Open(nullptr); }
  ~World() { brWorld::Close(); }
};

constexpr int kSegs = 200;
// A clamped cubic with single inner knots has three more poles than segments, here 203. The knot
// vector then needs 203 + 4 = 207 entries, which Spline makes as 4 + 199 + 4.
constexpr int kPoles = kSegs + 3;

// A helix-like wave of control points over clamped uniform knots 0 .. 200.
void Spline(std::vector<brVector> &poles, std::vector<double> &knots) {
  poles.clear();
  knots.clear();
  for (int i = 0; i < kPoles; i++)
    poles.emplace_back(i * 0.5, 2.0 * std::sin(i * 0.7), 1.5 * std::cos(i * 0.45) + 0.2 * (i % 3));
  for (int i = 0; i < 4; i++) knots.push_back(0.0);
  for (int i = 1; i < kSegs; i++) knots.push_back(i);
  for (int i = 0; i < 4; i++) knots.push_back(kSegs);
}

// Builds the same curve in OpenCASCADE's form: arrays counted from 1, and each distinct knot
// listed once with its multiplicity. The multiplicities must add up to poles + degree + 1, here 4
// + 199 + 4 = 207, or the constructor throws.
Handle(Geom_BSplineCurve) Peer(std::vector<brVector> const &poles) {
  TColgp_Array1OfPnt P(1, kPoles);
  for (int i = 0; i < kPoles; i++) P(i + 1) = gp_Pnt(poles[i].X(), poles[i].Y(), poles[i].Z());
  TColStd_Array1OfReal K(1, kSegs + 1);
  TColStd_Array1OfInteger M(1, kSegs + 1);
  for (int i = 0; i <= kSegs; i++) {
    K(i + 1) = i;
    M(i + 1) = (i == 0 || i == kSegs) ? 4 : 1;
  }
  return new Geom_BSplineCurve(P, K, M, 3);
}

void BM_CvCompoProject(benchmark::State &state) {
  World w;
  std::vector<brVector> poles;
  std::vector<double> knots;
  Spline(poles, knots);
  brCvCompo c;
  c.InitIdx(kPoles, knots.data(), poles.data(), 0.0, 0);
  Handle(Geom_BSplineCurve) s = Peer(poles);
  int const n = 20000;
  // The fixed seed gives every run the same sequence of random numbers, and both sides project the
  // same points.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> uni(0.0, 1.0), off(-0.05, 0.05);
  std::vector<brVector> q(n);
  for (auto &x : q) {
    brVector p;
    c.Eval(uni(rng), &p, nullptr, nullptr);
    // Moves the point off the curve by up to 0.05 on each axis, so at most about 0.087 in all.
    x = p + brVector(off(rng), off(rng), off(rng));
  }
  // Sized before the timing so that the timed loops only write by index. Each run overwrites the
  // last one's results, and the comparison below reads what remains.
  std::vector<brVector> ourFoot(n), peerFoot(n);
  std::vector<double> ourT(n), peerU(n);
  std::vector<char> ourOk(n), peerOk(n);
  GeomAPI_ProjectPointOnCurve proj;
  proj.Init(s, 0.0, kSegs);
  auto ours = [&] {
    for (std::size_t i = 0; i < q.size(); i++)
      ourOk[i] = static_cast<char>(c.Project(q[i], &ourFoot[i], &ourT[i], nullptr, 1, 0.0, 0, 0.0));
  };
  auto peer = [&] {
    for (std::size_t i = 0; i < q.size(); i++) {
      proj.Perform(gp_Pnt(q[i].X(), q[i].Y(), q[i].Z()));
      // The peer finds perpendicular feet only and may find none; NearestPoint would then throw.
      // The foot and parameter keep their old values in that case, so they may be read only where
      // peerOk is set.
      bool ok = proj.NbPoints() > 0;
      peerOk[i] = static_cast<char>(ok);
      if (ok) {
        gp_Pnt f = proj.NearestPoint();
        peerFoot[i] = brVector(f.X(), f.Y(), f.Z());
        peerU[i] = proj.LowerDistanceParameter();
      }
    }
  };
  RunPaired(state, ours, peer);
  // Where the feet differ, which one is the perpendicular foot: the largest tangential part of
  // the offset, each side at its own parameter.
  int oursN = 0, peerN = 0, agree = 0;
  double worst = 0, ourResid = 0, peerResid = 0;
  for (std::size_t k = 0; k < q.size(); k++) {
    oursN += ourOk[k];
    peerN += peerOk[k];
    if (ourOk[k] && peerOk[k]) {
      double d = (ourFoot[k] - peerFoot[k]).Length();
      worst = std::fmax(worst, d);
      // Only points that both sides found get here, but the share reported is over all n. A point
      // missed by either side therefore lowers it: 19,000 agreeing out of 20,000 gives 0.95.
      if (d <= 1e-9) ++agree;
      brVector T;
      c.Eval(ourT[k], nullptr, &T, nullptr);
      // The product of two vectors is their dot product, so this is the length of the offset along
      // the tangent, zero for a true perpendicular foot. An offset of (0.03, 0.04, 0) with tangent
      // (2, 0, 0) gives 0.06 / 2 = 0.03.
      ourResid = std::fmax(ourResid, std::fabs((q[k] - ourFoot[k]) * T) / T.Length());
      gp_Pnt P;
      gp_Vec V;
      // The peer's parameter runs from 0 to 200 over its own knots, so its tangent has to come
      // from its own curve. Only the derivative V is used.
      s->D1(peerU[k], P, V);
      brVector U(V.X(), V.Y(), V.Z());
      peerResid = std::fmax(peerResid, std::fabs((q[k] - peerFoot[k]) * U) / U.Length());
    }
  }
  state.counters["ours_max_tangential"] = ourResid;
  state.counters["peer_max_tangential"] = peerResid;
  state.counters["ours_found"] = static_cast<double>(oursN) / n;
  state.counters["peer_found"] = static_cast<double>(peerN) / n;
  state.counters["agree_1e-9"] = static_cast<double>(agree) / n;
  state.counters["max_foot_diff"] = worst;
  // Measured apart from the timed runs, on a curve built inside the lambda, so the memory of the
  // curve itself counts as well as that of the projections. The peer is treated the same way
  // below.
  state.counters["ours_peak_kb"] = static_cast<double>(PeakGrowthKb([&] {
    brCvCompo d;
    d.InitIdx(kPoles, knots.data(), poles.data(), 0.0, 0);
    for (std::size_t i = 0; i < q.size(); i++) d.Project(q[i], nullptr, nullptr, nullptr, 1, 0.0, 0, 0.0);
  }));
  state.counters["peer_peak_kb"] = static_cast<double>(PeakGrowthKb([&] {
    Handle(Geom_BSplineCurve) t = Peer(poles);
    GeomAPI_ProjectPointOnCurve pr;
    pr.Init(t, 0.0, kSegs);
    for (std::size_t i = 0; i < q.size(); i++) pr.Perform(gp_Pnt(q[i].X(), q[i].Y(), q[i].Z()));
  }));
}
BENCHMARK(BM_CvCompoProject)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
