// Speed of the composite surface against OpenCASCADE's B-spline surface: a cubic B-spline of
// 50 x 50 poles, held by us as a composite surface of 47 x 47 patches, evaluated with first
// derivatives at 1,000,000 parameter pairs (ours Eval, the peer's D1); both surfaces are built
// before the timing. Counters: the ratio
// (peer time over ours), the largest point difference of the two over the pairs, and each
// side's peak resident memory above the process's own, measured in a child process.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "bench_paired.h"
#include "bench_peak.h"
#include "brSfCompo.h"
#include "brSfLib0.h"
#include "brWorld.h"

namespace {

struct World {
  World() { brWorld::Open(nullptr); }
  ~World() { brWorld::Close(); }
};

constexpr int kPoles = 50;
constexpr int kPairs = 1000000;

// Poles over [0, 49] x [0, 49] with heights that wave both ways; knots clamped and uniform.
double Height(int i, int j) { return std::sin(0.37 * i) * std::cos(0.23 * j) + 0.1 * ((i * 7 + j * 3) % 5); }

Handle(Geom_BSplineSurface) Peer() {
  TColgp_Array2OfPnt poles(1, kPoles, 1, kPoles);
  for (int j = 0; j < kPoles; j++)
    for (int i = 0; i < kPoles; i++) poles(i + 1, j + 1) = gp_Pnt(i, j, Height(i, j));
  int spans = kPoles - 3;
  TColStd_Array1OfReal k(1, spans + 1);
  TColStd_Array1OfInteger m(1, spans + 1);
  for (int i = 0; i <= spans; i++) {
    k(i + 1) = static_cast<double>(i) / spans;
    m(i + 1) = i == 0 || i == spans ? 4 : 1;
  }
  return new Geom_BSplineSurface(poles, k, k, m, m, 3, 3);
}

// The same B-spline as our composite surface: its points and derivatives at the knot grid,
// through the level-1 surface library's Hermite build (bicubic per span, so exact).
brSurface Ours(Handle(Geom_BSplineSurface) const &b) {
  int spans = kPoles - 3;
  brArray<double> U(spans + 1);
  for (int i = 0; i <= spans; i++) U[i] = static_cast<double>(i) / spans;
  U[spans] = 1.0;
  int n = (spans + 1) * (spans + 1);
  brArray<brVector> P(n), Pu(n), Pv(n), Puv(n);
  auto vec = [](gp_XYZ const &x) { return brVector(x.X(), x.Y(), x.Z()); };
  for (int j = 0; j <= spans; j++)
    for (int i = 0; i <= spans; i++) {
      gp_Pnt q;
      gp_Vec du, dv, duu, dvv, duv;
      b->D2(U[i], U[j], q, du, dv, duu, dvv, duv);
      int k = j * (spans + 1) + i;
      P[k] = vec(q.XYZ()), Pu[k] = vec(du.XYZ()), Pv[k] = vec(dv.XYZ()), Puv[k] = vec(duv.XYZ());
    }
  brSfLib1 l1;
  return l1.CompoPrm(U, U, P, Pu, Pv, Puv, 0.0);
}

void BM_SfCompoEvalD1(benchmark::State &state) {
  World w;
  std::vector<double> uv(2 * kPairs);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  for (double &x : uv) x = uni(rng);
  std::vector<brVector> ours(kPairs);
  std::vector<gp_Pnt> peerPts(kPairs);
  Handle(Geom_BSplineSurface) peer = Peer();
  brSurface ourSf = Ours(peer);
  brSfData const *d = ourSf.SfData();
  auto runOurs = [&] {
    brVector du, dv;
    double acc = 0.0;
    for (int k = 0; k < kPairs; k++) {
      d->Eval(uv[2 * k], uv[2 * k + 1], &ours[static_cast<std::size_t>(k)], &du, &dv, nullptr);
      acc += du.X() + dv.Y();
    }
    benchmark::DoNotOptimize(acc);
  };
  auto runPeer = [&] {
    Handle(Geom_BSplineSurface) const &s = peer;
    gp_Vec du, dv;
    double acc = 0.0;
    for (int k = 0; k < kPairs; k++) {
      s->D1(uv[2 * k], uv[2 * k + 1], peerPts[static_cast<std::size_t>(k)], du, dv);
      acc += du.X() + dv.Y();
    }
    benchmark::DoNotOptimize(acc);
  };
  RunPaired(state, runOurs, runPeer);
  double worst = 0.0;
  for (int k = 0; k < kPairs; k++) {
    gp_Pnt const &q = peerPts[static_cast<std::size_t>(k)];
    worst = std::fmax(worst, (ours[static_cast<std::size_t>(k)] - brVector(q.X(), q.Y(), q.Z())).Length());
  }
  state.counters["max_point_diff"] = worst;
  // Peak memory of building each surface and evaluating it once over the pairs.
  state.counters["ours_peak_kb"] = static_cast<double>(PeakGrowthKb([&] {
    brSurface s = Ours(peer);
    brVector p, du, dv;
    for (int k = 0; k < kPairs; k++) s.SfData()->Eval(uv[2 * k], uv[2 * k + 1], &p, &du, &dv, nullptr);
  }));
  state.counters["peer_peak_kb"] = static_cast<double>(PeakGrowthKb([&] {
    Handle(Geom_BSplineSurface) s = Peer();
    gp_Pnt p;
    gp_Vec du, dv;
    for (int k = 0; k < kPairs; k++) s->D1(uv[2 * k], uv[2 * k + 1], p, du, dv);
  }));
}
BENCHMARK(BM_SfCompoEvalD1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
