// Approximation of composite shells: kind 1 (chains and grids merged, then every element) on a
// shell of 10,000 bicubic patches over a smooth height field. Reported beside the time: the
// patches and faces before and after, the largest distance of the result's sampled surfaces and
// curves from the height field the input was made from, and the peak resident memory the
// approximation added. Approximation has no public peer to set beside it.
//
// Layouts (range 0): 0 = 10 x 10 faces of 10 x 10 patches with edges of 10 segments; 1 = 100 x 100
// faces of one patch with one-segment edges.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_peakmem.h"
#include "brAdvOp0.h"
#include "brBasic.h"
#include "brKernelObj.h"
#include "brSsOp0.h"
#include "brWorld.h"
#include "tests/apx_grid_shell.h"

namespace {

struct Layout {
  int faces, patches, segs;
  double size;
};

Layout LayoutOf(int k) {
  if (k == 1) return {100, 1, 1, 0.1};
  return {10, 10, 10, 1.0};
}

void BM_ApxShellKind1(benchmark::State &state) {
  Layout L = LayoutOf(static_cast<int>(state.range(0)));
  double tol = 1e-3;
  apxgrid::Height h;
  h.a = 0.1, h.p = 0.5, h.q = 0.4;
  brStartKernel();
  brWorld *w = brCurWorld;
  brBasic *b = w->BasicCell.InUse;
  brAdvOp *adv = w->AdvOpCell.InUse;
  apxgrid::Patches before, after;
  double dev = 0, peak = 0;
  int edgesBefore = 0, edgesAfter = 0;
  for (auto _ : state) {
    state.PauseTiming();
    brModel *m = b->NewMdl(0);
    b->SetCurMdl(m);
    brSfSet *set = apxgrid::Grid(w->SsOpCell.InUse, h, L.faces, L.faces, L.size, L.patches, L.segs);
    if (!set) {
      state.SkipWithError("the composite shell could not be made");
      break;
    }
    before = apxgrid::CountPatches(set->SsShl());
    edgesBefore = 0;
    for (brEdge *e = set->SsShl()->TopEd(); e; e = e->NextEd()) edgesBefore++;
    PeakMem mem;
    state.ResumeTiming();
    adv->ApxF(set, 1, tol);
    state.PauseTiming();
    peak = mem.Bytes();
    after = apxgrid::CountPatches(set->SsShl());
    edgesAfter = 0;
    for (brEdge *e = set->SsShl()->TopEd(); e; e = e->NextEd()) edgesAfter++;
    dev = apxgrid::Deviation(h, set->SsShl(), 5);
    b->DelMdl(m);
    state.ResumeTiming();
  }
  state.counters["tolerance"] = tol;
  state.counters["max_deviation"] = dev;
  state.counters["patches_before"] = before.explicitPatches;
  state.counters["patches_after"] = after.explicitPatches;
  state.counters["faces_before"] = before.faces;
  state.counters["faces_after"] = after.faces;
  state.counters["interpolated_after"] = after.interpolated;
  state.counters["edges_before"] = edgesBefore;
  state.counters["edges_after"] = edgesAfter;
  state.counters["peak_bytes"] = peak;
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
}

}  // namespace

BENCHMARK(BM_ApxShellKind1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
