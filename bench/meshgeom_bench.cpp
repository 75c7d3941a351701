// Speed of the geometric kernel's value types and polygon set operations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "brEps.h"
#include "brMatrix.h"
#include "brPolygon.h"
#include "brSparMat.h"
#include "brVector.h"

namespace {

// The operations read the current tolerance set, as inside an open world.
struct CurrentEps {
  // brCurEps is a global pointer into this object, so each benchmark declares its CurrentEps
  // first: it then outlives every kernel value made after it. The destructor clears the pointer
  // again, so that it never points at a dead object.
  CurrentEps() { brCurEps = &eps; }
  ~CurrentEps() { brCurEps = nullptr; }
  brEps eps;
};

// An n x n grid of quads in corner form: every quad has its own four points, so that
// neighbouring corners coincide and Unify has work to do.
brPolygon CornerGrid(int n) {
  brPolygon p;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      // t is taken before the four points go in, so it is the index of this quad's first corner.
      // The second quad gets t = 4 and the indices 4, 5, 6, 7, -1.
      int t = p.PntSize();
      p.AddPnt(brVector(i, j, std::sin(i * 0.1)));
      p.AddPnt(brVector(i + 1, j, std::sin((i + 1) * 0.1)));
      p.AddPnt(brVector(i + 1, j + 1, std::sin((i + 1) * 0.1)));
      p.AddPnt(brVector(i, j + 1, std::sin(i * 0.1)));
      for (int k = 0; k < 4; k++) p.AddIdx(t + k);
      // The -1 ends the face, which makes five index entries per quad; the item count in
      // BM_PolygonTriangulate divides by that five.
      p.AddIdx(-1);
    }
  return p;
}

void BM_VectorTriNorm(benchmark::State &state) {
  CurrentEps ce;
  brVector a(0, 0, 0), b(1, 0.1, 0), c(0.2, 1, 0.3);
  double area = 0;
  for (auto _ : state) {
    brVector n = a.TriNorm(b, c, &area, -1);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(area);
  }
}
BENCHMARK(BM_VectorTriNorm);

void BM_VectorIsZero(benchmark::State &state) {
  CurrentEps ce;
  brVector v(7e-7, 3e-7, 0);
  for (auto _ : state) benchmark::DoNotOptimize(v.IsZero(-1));
}
BENCHMARK(BM_VectorIsZero);

void BM_MatrixInverse(benchmark::State &state) {
  CurrentEps ce;
  brMatrix m;
  // The axis has unit length, since (1, 2, 2) is 3 long.
  m.Rotate(brVector(1, 2, 2) / 3.0, 0.7);
  m.Scale(2.0, 3.0, 0.5);
  m.Move(brVector(1, -2, 3));
  for (auto _ : state) {
    // Inverse works in place, so each round inverts a fresh copy of m rather than the last result;
    // the copy is timed too.
    brMatrix inv = m;
    inv.Inverse(-1);
    benchmark::DoNotOptimize(inv);
  }
}
BENCHMARK(BM_MatrixInverse);

void BM_PolygonUnify(benchmark::State &state) {
  CurrentEps ce;
  int n = static_cast<int>(state.range(0));
  brPolygon grid = CornerGrid(n);
  for (auto _ : state) {
    state.PauseTiming();
    // Unify changes the polygon it is called on, so each round needs the unmerged grid again; the
    // copy is made off the clock.
    brPolygon p = grid.Copy();
    state.ResumeTiming();
    p.Unify(1e-6);
    benchmark::DoNotOptimize(p.PntSize());
  }
  state.SetItemsProcessed(state.iterations() * grid.PntSize());
}
BENCHMARK(BM_PolygonUnify)->Arg(32)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_PolygonTriangulate(benchmark::State &state) {
  CurrentEps ce;
  brPolygon grid = CornerGrid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    brPolygon t = grid.Triangulate();
    benchmark::DoNotOptimize(t.IdxSize());
  }
  // Counts quads, not index entries: a 128 grid has 81920 entries, hence 16384 items a round.
  state.SetItemsProcessed(state.iterations() * grid.IdxSize() / 5);
}
BENCHMARK(BM_PolygonTriangulate)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_PolygonSmoothNorm(benchmark::State &state) {
  CurrentEps ce;
  brPolygon grid = CornerGrid(static_cast<int>(state.range(0)));
  grid.Unify(1e-6);
  for (int i = 0; i < grid.IdxSize(); i++) {
    // The normal index list runs parallel to the point index list, with -1 at the same places.
    // NormSize is read before AddNorm appends, so it is the index the new normal will get: 0, 1,
    // 2, 3, -1, 4 and so on.
    grid.AddNormIdx(grid.GetIdx(i) < 0 ? -1 : grid.NormSize());
    if (grid.GetIdx(i) >= 0) grid.AddNorm(brVector(0, 0.1 * (i % 7), 1).Unit());
  }
  for (auto _ : state) {
    state.PauseTiming();
    brPolygon p = grid.Copy();
    state.ResumeTiming();
    p.SmoothNorm(0.5);
    benchmark::DoNotOptimize(p.NormSize());
  }
}
BENCHMARK(BM_PolygonSmoothNorm)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_SparMatSolve(benchmark::State &state) {
  CurrentEps ce;
  int n = static_cast<int>(state.range(0));
  brSparMat m(n);
  std::vector<double> b(n, 1.0), x(n);
  for (int i = 0; i < n; i++) {
    // Each row reads -1, 4, -1 around the diagonal. The 4 exceeds the sum of its neighbours'
    // sizes, at most 2, so the matrix is never singular, whatever n is.
    m.Set(i, i, 4);
    if (i > 0) m.Set(i, i - 1, -1);
    if (i + 1 < n) m.Set(i, i + 1, -1);
  }
  for (auto _ : state) {
    // Starts every solve from the same x instead of the previous round's answer.
    std::fill(x.begin(), x.end(), 0.0);
    m.Solve(b.data(), x.data(), nullptr);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_SparMatSolve)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
