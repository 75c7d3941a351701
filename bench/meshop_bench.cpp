// Surface sets sewn from triangle soups (every corner its own point) against CGAL's polygon soup
// to mesh conversion with border stitching, on grids of 100k and 1M triangles in the plane z = 0
// and in the plane x + y + z = 1 (where the sum of the coordinates, the sewing's sort key, is
// the same for every edge). Counters: triangles, peak resident bytes per triangle while the mesh
// is built; our shell generation from shared indices (GenSfSets) on the same mesh is the memory
// reference.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_peakmem.h"
#include "brBasic0.h"
#include "brKernelObj.h"
#include "brPolygon.h"
#include "brSsOp0.h"

#ifdef MESHOP_BENCH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/stitch_borders.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

// An n x n grid of squares, two triangles each, in z = 0 or turned into x + y + z = 1.
struct Soup {
  std::vector<brVector> pts;  // three per triangle
  std::vector<brVector> grid;  // the shared corners
  std::vector<int> shared;     // triangles over the shared corners
  int tris = 0;
  Soup(int n, bool tilted) {
    auto at = [&](int i, int j) {
      double u = i * 0.01, v = j * 0.01;
      return tilted ? brVector(u, v, 1.0 - u - v) : brVector(u, v, 0.0);
    };
    for (int i = 0; i <= n; i++)
      for (int j = 0; j <= n; j++) grid.push_back(at(i, j));
    auto id = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        int q[2][3] = {{id(i, j), id(i + 1, j), id(i + 1, j + 1)}, {id(i, j), id(i + 1, j + 1), id(i, j + 1)}};
        for (auto const &t : q) {
          for (int c : t) {
            pts.push_back(grid[c]);
            shared.push_back(c);
          }
          shared.push_back(-1);
          tris++;
        }
      }
  }
  brPolygon SoupPolygon() const {
    std::vector<int> idx;
    for (int t = 0; t < tris; t++) {
      idx.push_back(3 * t);
      idx.push_back(3 * t + 1);
      idx.push_back(3 * t + 2);
      idx.push_back(-1);
    }
    return brPolygon(brArray<brVector>(pts.data(), static_cast<int>(pts.size())),
                     brArray<int>(idx.data(), static_cast<int>(idx.size())), 1, 0);
  }
  brPolygon SharedPolygon() const {
    return brPolygon(brArray<brVector>(grid.data(), static_cast<int>(grid.size())),
                     brArray<int>(shared.data(), static_cast<int>(shared.size())), 1, 0);
  }
};

int Side(int64_t tris) { return tris >= 1000000 ? 707 : 224; }

struct Kernel {
  brBasic *b;
  brModel *m;
  Kernel() {
    brStartKernel();
    b = brCurWorld->BasicCell.InUse;
    m = b->NewMdl(0);
    b->SetCurMdl(m);
  }
  ~Kernel() {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }
};

// range(0): triangles; range(1): 1 for the tilted plane.
void BM_GenSfSetIdx(benchmark::State &state) {
  Soup in(Side(state.range(0)), state.range(1) != 0);
  brPolygon pg = in.SoupPolygon();
  double peak = 0.0;
  int shells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Kernel k;
      PeakMem pm;
      state.ResumeTiming();
      brArray<brSfSet *> r = brCurWorld->SsOpCell.InUse->GenSfSetIdx(pg, 1e-7, 0, brNoPoints, nullptr);
      state.PauseTiming();
      peak = pm.Bytes() / in.tris;
      shells = r.Size();
    }
    state.ResumeTiming();
  }
  if (shells != 1) state.SkipWithError("the soup did not sew into one shell");
  state.counters["triangles"] = in.tris;
  state.counters["peak_bytes_per_tri"] = peak;
}
BENCHMARK(BM_GenSfSetIdx)->Args({100000, 0})->Args({100000, 1})->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// The same mesh over shared indices through the Euler set's direct generation.
void BM_GenSfSets(benchmark::State &state) {
  Soup in(Side(state.range(0)), false);
  brPolygon pg = in.SharedPolygon();
  double peak = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Kernel k;
      PeakMem pm;
      state.ResumeTiming();
      brArray<brPoint *> pts;
      brArray<brSfSet *> r = brCurWorld->EulerCell.InUse->GenSfSets(pg, 0, &pts, nullptr, 0);
      benchmark::DoNotOptimize(r.Size());
      state.PauseTiming();
      peak = pm.Bytes() / in.tris;
    }
    state.ResumeTiming();
  }
  state.counters["triangles"] = in.tris;
  state.counters["peak_bytes_per_tri"] = peak;
}
BENCHMARK(BM_GenSfSets)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef MESHOP_BENCH_CGAL
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<K::Point_3>;

void BM_CgalSoupStitch(benchmark::State &state) {
  Soup in(Side(state.range(0)), state.range(1) != 0);
  std::vector<K::Point_3> pts;
  for (brVector const &p : in.pts) pts.emplace_back(p.X(), p.Y(), p.Z());
  std::vector<std::vector<std::size_t>> polys;
  for (int t = 0; t < in.tris; t++)
    polys.push_back({static_cast<std::size_t>(3 * t), static_cast<std::size_t>(3 * t + 1),
                     static_cast<std::size_t>(3 * t + 2)});
  double peak = 0.0;
  std::size_t border = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Mesh mesh;
      PeakMem pm;
      state.ResumeTiming();
      CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(pts, polys, mesh);
      CGAL::Polygon_mesh_processing::stitch_borders(mesh);
      state.PauseTiming();
      peak = pm.Bytes() / in.tris;
      border = mesh.number_of_vertices();
    }
    state.ResumeTiming();
  }
  state.counters["triangles"] = in.tris;
  state.counters["vertices"] = static_cast<double>(border);
  state.counters["peak_bytes_per_tri"] = peak;
}
BENCHMARK(BM_CgalSoupStitch)->Args({100000, 0})->Args({100000, 1})->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

BENCHMARK_MAIN();
