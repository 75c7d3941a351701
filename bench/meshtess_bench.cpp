// Tessellation benchmarks: a planar face with 100 holes through the level-1 triangulation
// against CGAL's constrained Delaunay triangulation of the same constraints, and a polygon-set
// model of a million triangles through the surface element's cached face road.
// Counters: times and ratio (bench_paired.h), peak heap of each side in MB, triangles.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench_paired.h"
#include "brBasic.h"
#include "brEuler.h"
#include "brGeomElem.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brSfLib0.h"
#include "brTopo.h"
#include "brWorld.h"

#ifdef MESHTESS_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#endif

// ---- heap accounting: every malloc of the process, ours and the peer's alike ------------------

extern "C" void *__libc_malloc(size_t);
extern "C" void __libc_free(void *);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);

namespace {
std::atomic<long long> gNow{0}, gPeak{0};
void Took(void *p) {
  if (!p) return;
  long long n = gNow += static_cast<long long>(malloc_usable_size(p));
  long long pk = gPeak.load();
  while (n > pk && !gPeak.compare_exchange_weak(pk, n)) {
  }
}
void Gave(void *p) {
  if (p) gNow -= static_cast<long long>(malloc_usable_size(p));
}
// Peak bytes above the level at the start of the measured call.
template <class Fn> double PeakMB(Fn const &fn) {
  long long base = gNow.load();
  gPeak = base;
  fn();
  return static_cast<double>(gPeak.load() - base) / (1024.0 * 1024.0);
}
}  // namespace

extern "C" void *malloc(size_t n) {
  void *p = __libc_malloc(n);
  Took(p);
  return p;
}
extern "C" void free(void *p) {
  Gave(p);
  __libc_free(p);
}
extern "C" void *calloc(size_t a, size_t b) {
  void *p = __libc_calloc(a, b);
  Took(p);
  return p;
}
extern "C" void *realloc(void *q, size_t n) {
  long long old = q ? static_cast<long long>(malloc_usable_size(q)) : 0;
  void *p = __libc_realloc(q, n);
  if (p) {
    gNow -= old;
    Took(p);
  } else if (n == 0) {
    gNow -= old;
  }
  return p;
}

namespace {

struct Kernel {
  Kernel() {
    if (brStartKernel() != 0) std::abort();
    bas = brCurWorld->BasicCell.InUse;
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
  }
  brBasic *bas;
  brModel *m;
};
Kernel &K() {
  static Kernel k;
  return k;
}

using Pts = std::vector<brVector>;

// An outer square of side 11 with 100 unit-square holes spaced on a 10 x 10 grid.
std::vector<Pts> HoledSquare() {
  std::vector<Pts> r{{brVector(0, 0, 0), brVector(11, 0, 0), brVector(11, 11, 0), brVector(0, 11, 0)}};
  for (int i = 0; i < 10; i++)
    for (int j = 0; j < 10; j++) {
      double x = 0.6 + i * 1.02, y = 0.6 + j * 1.02;
      r.push_back({brVector(x, y, 0), brVector(x, y + 0.8, 0), brVector(x + 0.8, y + 0.8, 0), brVector(x + 0.8, y, 0)});
    }
  return r;
}

int Triangles(brPolygon const &p) {
  int n = 0;
  for (int i = 0; i < p.IdxSize(); i++)
    if (p.GetIdx(i) < 0) n++;
  return n;
}

#ifdef MESHTESS_BENCH_CGAL
using Kx = CGAL::Exact_predicates_inexact_constructions_kernel;
using Fb = CGAL::Constrained_triangulation_face_base_2<Kx, CGAL::Triangulation_face_base_with_info_2<int, Kx>>;
using Tds = CGAL::Triangulation_data_structure_2<CGAL::Triangulation_vertex_base_2<Kx>, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kx, Tds, CGAL::Exact_predicates_tag>;

// The constrained triangulation of the rings and the faces inside the region (nesting level
// odd, counted across constrained edges from the infinite face).
int CgalRegion(std::vector<Pts> const &rings) {
  Cdt cdt;
  for (Pts const &r : rings) {
    std::vector<Cdt::Point> p;
    for (brVector const &v : r) p.emplace_back(v.X(), v.Y());
    cdt.insert_constraint(p.begin(), p.end(), true);
  }
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info() = -1;
  std::vector<Cdt::Face_handle> todo{cdt.infinite_face()};
  cdt.infinite_face()->info() = 0;
  std::vector<Cdt::Face_handle> next;
  for (int level = 0; !todo.empty(); level++) {
    while (!todo.empty()) {
      Cdt::Face_handle f = todo.back();
      todo.pop_back();
      for (int i = 0; i < 3; i++) {
        Cdt::Face_handle g = f->neighbor(i);
        if (g->info() != -1) continue;
        if (cdt.is_constrained(Cdt::Edge(f, i))) {
          next.push_back(g);
        } else {
          g->info() = level;
          todo.push_back(g);
        }
      }
    }
    for (Cdt::Face_handle g : next)
      if (g->info() == -1) {
        g->info() = level + 1;
        todo.push_back(g);
      }
    next.clear();
  }
  int inside = 0;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
    if (f->info() % 2 == 1) inside++;
  return inside;
}
#endif

void BM_PlanarFaceWith100Holes(benchmark::State &state) {
  Kernel &k = K();
  (void)k;
  std::vector<Pts> rings = HoledSquare();
  brArray<brBound> bs;
  for (Pts const &r : rings) {
    int n = static_cast<int>(r.size());
    brBound b(n, 0);
    for (int i = 0; i < n; i++) b[i].SetLine(r[static_cast<size_t>(i)], r[static_cast<size_t>((i + 1) % n)], 0.0);
    bs.Insert(b, -1);
  }
  brSurface plane;
  plane.SetPlane(brVector(5.5, 5.5, 0), brVector(0, 0, 1));
  brSfLib1 *l1 = static_cast<brSfLib1 *>(brCurWorld->SfLibCell.Level1);
  int ours = 0, peer = 0;
  double oursMB = 0, peerMB = 0;
  auto runOurs = [&] { ours = Triangles(l1->PolyBound(bs, &plane, 1, 1, 0, 1, 0.0)); };
#ifdef MESHTESS_BENCH_CGAL
  auto runPeer = [&] { peer = CgalRegion(rings); };
#else
  auto runPeer = [&] {};
#endif
  oursMB = PeakMB(runOurs);
  peerMB = PeakMB(runPeer);
  RunPaired(state, runOurs, runPeer);
  state.counters["ours_tri"] = ours;
  state.counters["peer_tri"] = peer;
  state.counters["ours_peak_MB"] = oursMB;
  state.counters["peer_peak_MB"] = peerMB;
}
BENCHMARK(BM_PlanarFaceWith100Holes)->Unit(benchmark::kMillisecond)->Iterations(20);

// A grid of n x n squares, each two triangles, as one polygon-set shell.
void BM_PolygonSetThroughTheFaceCache(benchmark::State &state) {
  Kernel &k = K();
  int n = static_cast<int>(state.range(0));
  brArray<brVector> pts;
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) pts.Insert(brVector(i, j, 0.01 * ((i * 7 + j * 13) % 5)), -1);
  brArray<int> idx;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      for (int x : {a, b, c, -1, a, c, d, -1}) idx.Insert(x, -1);
    }
  brPolygon pg(pts, idx, 1, 0);
  brArray<brPoint *> out;
  brArray<brSurface *> sfs;
  brCurWorld->EulerCell.InUse->GenSfSets(pg, 0, &out, &sfs, 0);
  long long tris = 0;
  double mb = 0;
  for (auto _ : state) {
    tris = 0;
    // The results are kept, as the importer keeps them until it converts them.
    std::vector<brPolygon> keep;
    keep.reserve(static_cast<size_t>(sfs.Size()));
    mb = PeakMB([&] {
      for (int i = 0; i < sfs.Size(); i++) {
        keep.push_back(sfs[i]->PlgnCache(1, 1, 1, 1, 2, 0.0));
        tris += Triangles(keep.back());
      }
    });
  }
  state.counters["triangles"] = static_cast<double>(tris);
  state.counters["peak_bytes_per_tri"] = mb * 1024 * 1024 / static_cast<double>(tris ? tris : 1);
  state.counters["ns_per_tri"] = benchmark::Counter(static_cast<double>(tris), benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
  (void)k;
}
BENCHMARK(BM_PolygonSetThroughTheFaceCache)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
