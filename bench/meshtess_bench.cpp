// Tessellation benchmarks: a planar face with 100 and 1,000 holes through the level-1
// triangulation against CGAL's constrained Delaunay triangulation of the same constraints; a
// polygon-set model of a million triangles through the surface element's cached face road; and
// patch faces through the trimmed-face mesher against OpenCASCADE's mesher, with both sides'
// deviation from the patches measured the same way.
// Counters: times and ratio (bench_paired.h), peak heap of each side in MB, triangles.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench_paired.h"
#include "brBasic.h"
#include "brEps.h"
#include "brEuler.h"
#include "brGeomElem.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brSfLib0.h"
#include "brTopo.h"
#include "brWorld.h"
#include "kaxPolygonDigest.h"

#ifdef MESHTESS_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#endif
// After CGAL: the peer defines a macro named Handle.
#ifdef MESHTESS_BENCH_OCC
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>

#include <sstream>
#include <string>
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

// An outer square with rows x cols unit-square holes spaced on a grid (10 x 10: side 11).
std::vector<Pts> HoledSquare(int rows, int cols) {
  double side = 0.6 + 1.02 * std::max(rows, cols) + 0.2;
  std::vector<Pts> r{{brVector(0, 0, 0), brVector(side, 0, 0), brVector(side, side, 0), brVector(0, side, 0)}};
  for (int i = 0; i < cols; i++)
    for (int j = 0; j < rows; j++) {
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

// A planar face with rows x cols holes (the two arguments).
void BM_PlanarFaceWithHoles(benchmark::State &state) {
  Kernel &k = K();
  (void)k;
  std::vector<Pts> rings = HoledSquare(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
  brPolygon last;  // told apart from the recorded triangles after the timed runs
  auto runOurs = [&] {
    last = l1->PolyBound(bs, &plane, 1, 1, 0, 1, 0.0);
    ours = Triangles(last);
  };
#ifdef MESHTESS_BENCH_CGAL
  auto runPeer = [&] { peer = CgalRegion(rings); };
#else
  auto runPeer = [&] {};
#endif
  oursMB = PeakMB(runOurs);
  peerMB = PeakMB(runPeer);
  RunPaired(state, runOurs, runPeer);
  // The triangles as they were recorded when the speed of this road was worked on: faster,
  // never different.
  unsigned long long const recorded = state.range(0) == 10 ? 0xc87dc0bb30797edfULL : 0xd170ad852a0b04c0ULL;
  if (kaxPolygonDigest(last) != recorded || !last.TstCcw() || !last.TstCvx() || last.TstErr())
    state.SkipWithError("the triangles differ from the recorded ones");
  state.counters["ours_tri"] = ours;
  state.counters["peer_tri"] = peer;
  state.counters["ours_peak_MB"] = oursMB;
  state.counters["peer_peak_MB"] = peerMB;
}
BENCHMARK(BM_PlanarFaceWithHoles)->Args({10, 10})->Args({40, 25})->Unit(benchmark::kMillisecond)->Iterations(20);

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

// ---- patch faces against OpenCASCADE's mesher --------------------------------------------------

// 512 bicubic nets of size 1 with wavy heights, the same for both sides.
std::vector<std::vector<brVector>> PatchNets() {
  std::vector<std::vector<brVector>> nets;
  unsigned seed = 12345;
  auto rnd = [&]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int k = 0; k < 512; k++) {
    std::vector<brVector> net(16);
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) net[static_cast<size_t>(r * 4 + c)] = brVector(c / 3.0, r / 3.0, 0.4 * (rnd() - 0.5));
    nets.push_back(net);
  }
  return nets;
}

// A triangle mesh as both sides' deviations are measured: points and three indices a triangle.
struct Mesh {
  std::vector<brVector> pts;
  std::vector<int> tri;
};

Mesh OursMesh(brPolygon const &p) {
  Mesh m;
  for (int i = 0; i < p.PntSize(); i++) m.pts.push_back(p.GetPnt(i));
  int pos = 0, a = 0, e = 0;
  while (p.NextFace(pos, a, e) > 0) {
    for (int i = a; i < a + 3 && i < e; i++) m.tri.push_back(p.GetIdx(i));
    pos = e;
  }
  return m;
}

// Distance of p from the patch: the foot by Newton's method from (x, y), which are the
// patch's own parameters for these nets (their columns and rows are evenly spaced in x and y).
double PatchDistance(brSurface const &s, brVector const &p) {
  double u = p.X(), v = p.Y();
  brVector S, Su, Sv;
  for (int it = 0; it < 30; it++) {
    s.Eval(u, v, &S, &Su, &Sv, nullptr);
    brVector r = S - p;
    double a = Su * Su, b = Su * Sv, c = Sv * Sv, g1 = r * Su, g2 = r * Sv, det = a * c - b * b;
    double du = (c * g1 - b * g2) / det, dv = (a * g2 - b * g1) / det;
    u = std::fmin(1.0, std::fmax(0.0, u - du));
    v = std::fmin(1.0, std::fmax(0.0, v - dv));
    if (std::fabs(du) + std::fabs(dv) < 1e-12) break;
  }
  s.Eval(u, v, &S, nullptr, nullptr, nullptr);
  return (S - p).Length();
}

// The largest distance from the patch of any triangle's centre or edge midpoint.
double MeshDeviation(Mesh const &m, brSurface const &s) {
  double worst = 0.0;
  for (size_t t = 0; t + 2 < m.tri.size(); t += 3) {
    brVector c[3] = {m.pts[static_cast<size_t>(m.tri[t])], m.pts[static_cast<size_t>(m.tri[t + 1])],
                     m.pts[static_cast<size_t>(m.tri[t + 2])]};
    worst = std::fmax(worst, PatchDistance(s, (c[0] + c[1] + c[2]) / 3.0));
    for (int k = 0; k < 3; k++) worst = std::fmax(worst, PatchDistance(s, (c[k] + c[(k + 1) % 3]) / 2.0));
  }
  return worst;
}

// Patch faces through the trimmed-face mesher (division count 64) and OpenCASCADE's mesher on
// the same patches. Arguments: the peer's deflection 10^-a0, the number of patches a1, our
// division mode a2 and our tolerance a3 x 1e-7; a tolerance below the world's second
// tolerance lowers that for the run (the patch division never goes below it). Each side's
// deviation is measured the same way on every patch after the timed runs.
void BM_PatchFaces(benchmark::State &state) {
  K();
  double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
  size_t const patches = static_cast<size_t>(state.range(1));
  int const mode = static_cast<int>(state.range(2)), count = 64;
  double const ourTol = 1e-7 * static_cast<double>(state.range(3));
  bool pushed = ourTol < brCurEps->SecTol();
  if (pushed) brCurEps->PushSecTol(ourTol);
  auto nets = PatchNets();
  nets.resize(std::min(nets.size(), patches));
  std::vector<brSurface> sfs(nets.size());
  std::vector<brBound> bounds;
  for (size_t k = 0; k < nets.size(); k++) {
    sfs[k].SetGreg3(nets[k].data(), 1);
    brBound b(4, 0);
    b[0] = sfs[k].IsoCurve(3, 0.0);
    b[1] = sfs[k].IsoCurve(1, 1.0);
    b[2] = sfs[k].IsoCurve(3, 1.0).Reversed();
    b[3] = sfs[k].IsoCurve(1, 0.0).Reversed();
    bounds.push_back(b);
  }
  long long ours = 0, peer = 0;
  std::vector<brPolygon> oursOut(sfs.size());
  auto runOurs = [&] {
    ours = 0;
    for (size_t k = 0; k < sfs.size(); k++) {
      oursOut[k] = sfs[k].TrimPolygon(bounds[k], mode, 1, count, ourTol, nullptr, nullptr);
      ours += Triangles(oursOut[k]);
    }
  };
  std::vector<Mesh> peerOut(sfs.size());
#ifdef MESHTESS_BENCH_OCC
  std::vector<opencascade::handle<Geom_BezierSurface>> peers;
  for (auto const &net : nets) {
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) {
        brVector const &q = net[static_cast<size_t>(r * 4 + c)];
        poles.SetValue(c + 1, r + 1, gp_Pnt(q.X(), q.Y(), q.Z()));
      }
    peers.push_back(new Geom_BezierSurface(poles));
  }
  std::vector<TopoDS_Face> meshed(peers.size());
  auto runPeer = [&] {
    for (size_t k = 0; k < peers.size(); k++) {
      meshed[k] = BRepBuilderAPI_MakeFace(peers[k], 1e-7);
      BRepMesh_IncrementalMesh mesh(meshed[k], tol, Standard_False, 0.5, Standard_False);
    }
  };
  // The peer's triangles, read from its own shape record after the runs (its triangulation
  // header is not usable from the packaged headers): "Triangulations n", then per
  // triangulation "nodes triangles has-uv has-normals deflection", the nodes, their (u, v)
  // when present, and the triangles (indices from 1).
  auto readPeer = [&] {
    peer = 0;
    for (size_t k = 0; k < meshed.size(); k++) {
      std::ostringstream os;
      BRepTools::Write(meshed[k], os);
      std::istringstream is(os.str());
      std::string w;
      while (is >> w && w != "Triangulations") {
      }
      int n = 0;
      is >> n;
      if (n < 1) continue;
      std::string line;
      std::getline(is, line);
      std::getline(is, line);
      std::istringstream head(line);
      long long nodes = 0, tris = 0;
      int hasUV = 0;
      head >> nodes >> tris >> hasUV;
      Mesh &m = peerOut[k];
      m = Mesh();
      for (long long i = 0; i < nodes; i++) {
        double x, y, z;
        is >> x >> y >> z;
        m.pts.emplace_back(x, y, z);
      }
      for (long long i = 0; hasUV && i < nodes; i++) {
        double u, v;
        is >> u >> v;
      }
      for (long long i = 0; i < 3 * tris; i++) {
        int t;
        is >> t;
        m.tri.push_back(t - 1);
      }
      peer += tris;
    }
  };
#else
  auto runPeer = [&] {};
  auto readPeer = [&] {};
#endif
  double oursMB = PeakMB(runOurs), peerMB = PeakMB(runPeer);
  RunPaired(state, runOurs, runPeer);
  readPeer();
  double oursDev = 0.0, peerDev = 0.0;
  for (size_t k = 0; k < sfs.size(); k++) {
    oursDev = std::fmax(oursDev, MeshDeviation(OursMesh(oursOut[k]), sfs[k]));
    if (!peerOut[k].tri.empty()) peerDev = std::fmax(peerDev, MeshDeviation(peerOut[k], sfs[k]));
  }
  state.counters["ours_tri"] = static_cast<double>(ours);
  state.counters["peer_tri"] = static_cast<double>(peer);
  state.counters["ours_dev"] = oursDev;
  state.counters["peer_dev"] = peerDev;
  state.counters["peer_tol"] = tol;
  state.counters["ours_tol"] = ourTol;
  state.counters["ours_peak_MB"] = oursMB;
  state.counters["peer_peak_MB"] = peerMB;
  if (pushed) brCurEps->PopSecTol();
}
// Both asked for the same deflection on the import road's mode 2 (the peer at 1e-4 on 64
// patches: it takes minutes on 512); then ours in mode 4 at the tolerance whose measured
// deviation comes nearest 1e-3 from below.
BENCHMARK(BM_PatchFaces)
    ->Args({3, 512, 2, 10000})
    ->Args({4, 64, 2, 1000})
    ->Args({3, 512, 4, 3400})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK_MAIN();
