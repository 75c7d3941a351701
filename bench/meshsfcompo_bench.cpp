// Speed of the composite surface against OpenCASCADE's B-spline surface: a cubic B-spline of
// 50 x 50 poles, held by us as a composite surface of 47 x 47 patches, evaluated with first
// derivatives at 1,000,000 parameter pairs (ours Eval, the peer's D1). Counters: the ratio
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

std::vector<double> Knots() {
  std::vector<double> k(kPoles + 4);
  int spans = kPoles - 3;
  for (int i = 0; i < kPoles + 4; i++) {
    int x = i - 3;
    k[static_cast<std::size_t>(i)] = x <= 0 ? 0.0 : (x >= spans ? 1.0 : static_cast<double>(x) / spans);
  }
  return k;
}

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

// The same B-spline as our composite surface, through the level-1 surface library.
brSurface Ours() {
  std::vector<double> k = Knots();
  std::vector<brVector> p(kPoles * kPoles);
  for (int j = 0; j < kPoles; j++)
    for (int i = 0; i < kPoles; i++) p[static_cast<std::size_t>(j * kPoles + i)] = brVector(i, j, Height(i, j));
  brSfLib1 l1;
  return l1.CompoIdx(kPoles, kPoles, k.data(), k.data(), p.data(), 0.0);
}

void BM_SfCompoEvalD1(benchmark::State &state) {
  World w;
  std::vector<double> uv(2 * kPairs);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  for (double &x : uv) x = uni(rng);
  std::vector<brVector> ours(kPairs);
  std::vector<gp_Pnt> peerPts(kPairs);
  auto runOurs = [&] {
    brSurface s = Ours();
    brSfData const *d = s.SfData();
    brVector du, dv;
    double acc = 0.0;
    for (int k = 0; k < kPairs; k++) {
      d->Eval(uv[2 * k], uv[2 * k + 1], &ours[static_cast<std::size_t>(k)], &du, &dv, nullptr);
      acc += du.X() + dv.Y();
    }
    benchmark::DoNotOptimize(acc);
  };
  auto runPeer = [&] {
    Handle(Geom_BSplineSurface) s = Peer();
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
  state.counters["ours_peak_kb"] = static_cast<double>(PeakGrowthKb(runOurs));
  state.counters["peer_peak_kb"] = static_cast<double>(PeakGrowthKb(runPeer));
}
BENCHMARK(BM_SfCompoEvalD1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
