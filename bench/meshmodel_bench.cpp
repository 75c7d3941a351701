// Building a model of about a million triangles with the fixture builder and walking every
// face's loops and half-edges, against CGAL's Polyhedron_3 (pointer-linked half-edges, as ours)
// and OpenMesh building and circulating the same mesh.
// Counters: faces, heap bytes per face held by the built mesh, peak resident bytes per face of the
// process while the mesh is built and walked (the same measure for ours and the peers).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../meshport/BrModel0/tests/model_fixture.h"
#include "bench_peakmem.h"

#ifdef MESHMODEL_BENCH_CGAL
#include "bench_cgal_mesh.h"
#endif

#ifdef MESHMODEL_BENCH_OPENMESH
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#endif

namespace {

// A closed torus of nu x nv quads cut into triangles: 2 nu nv faces.
struct TorusInput {
  std::vector<brVector> pts;
  std::vector<int> tri;  // three indices per face
  TorusInput(int nu, int nv) {
    for (int i = 0; i < nu; i++)
      for (int j = 0; j < nv; j++) {
        double a = 6.283185307179586 * i / nu, b = 6.283185307179586 * j / nv;
        double r = 3.0 + std::cos(b);
        pts.push_back(brVector(r * std::cos(a), r * std::sin(a), std::sin(b)));
      }
    auto id = [nu, nv](int i, int j) { return ((i + nu) % nu) * nv + (j + nv) % nv; };
    for (int i = 0; i < nu; i++)
      for (int j = 0; j < nv; j++) {
        int q[6] = {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j), id(i + 1, j + 1), id(i, j + 1)};
        tri.insert(tri.end(), q, q + 6);
      }
  }
  int Faces() const { return static_cast<int>(tri.size() / 3); }
};

constexpr int kNu = 1000, kNv = 500;  // 1,000,000 faces

// Heap in use, large blocks included: the allocator maps big arrays (such as a mesh's vectors)
// apart from its arena, and the arena count alone misses them.
std::size_t HeapInUse() {
  struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

// Timed rounds of a build and a walk: build(&heap) builds the mesh, sets heap to the bytes it
// holds and returns the half-edges its walk met; drop() frees it, untimed. Counters per face: the
// heap held and the peak resident memory of the process over the round.
template <class Build, class Drop>
void BuildAndWalkRounds(benchmark::State &state, int faces, Build build, Drop drop) {
  double bytesPerFace = 0.0, peak = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    PeakMem pm;
    state.ResumeTiming();
    std::size_t heap = 0;
    long halves = build(&heap);
    if (halves != 3L * faces) state.SkipWithError("walk did not meet every half-edge");
    state.PauseTiming();
    bytesPerFace = static_cast<double>(heap) / faces;
    peak = pm.Bytes() / faces;
    drop();
    state.ResumeTiming();
  }
  state.counters["faces"] = faces;
  state.counters["bytes_per_face"] = bytesPerFace;
  state.counters["peak_bytes_per_face"] = peak;
}

void BM_ModelBuildAndWalk(benchmark::State &state) {
  TorusInput in(kNu, kNv);
  std::vector<ModelFixture::Face> faces;
  faces.reserve(static_cast<std::size_t>(in.Faces()));
  for (int f = 0; f < in.Faces(); f++) faces.push_back({{in.tri[3 * f], in.tri[3 * f + 1], in.tri[3 * f + 2]}});
  auto build = [&](std::size_t *heap) {
    brWorld::Open(nullptr);
    brModel *m = brTpBuild::NewModel(brCurWorld);
    std::size_t before = HeapInUse();
    brShell *s = ModelFixture::Build(m, in.pts, faces, ModelFixture::Options());
    *heap = HeapInUse() - before;
    double sum = 0.0;
    long halves = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        brHalf *h = l->LpHf();
        do {
          sum += h->HfVx()->VxPt()->PosPrm().X();
          ++halves;
          h = h->NextHf();
        } while (h != l->LpHf());
      }
    benchmark::DoNotOptimize(sum);
    return halves;
  };
  BuildAndWalkRounds(state, in.Faces(), build, [] {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  });
}
BENCHMARK(BM_ModelBuildAndWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

// The walk alone, over a model built once.
void BM_ModelWalk(benchmark::State &state) {
  TorusInput in(kNu, kNv);
  std::vector<ModelFixture::Face> faces;
  for (int f = 0; f < in.Faces(); f++) faces.push_back({{in.tri[3 * f], in.tri[3 * f + 1], in.tri[3 * f + 2]}});
  brWorld::Open(nullptr);
  brModel *m = brTpBuild::NewModel(brCurWorld);
  brShell *s = ModelFixture::Build(m, in.pts, faces, ModelFixture::Options());
  for (auto _ : state) {
    double sum = 0.0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        brHalf *h = l->LpHf();
        do {
          sum += h->HfVx()->VxPt()->PosPrm().X();
          h = h->NextHf();
        } while (h != l->LpHf());
      }
    benchmark::DoNotOptimize(sum);
  }
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
  state.counters["faces"] = in.Faces();
}
BENCHMARK(BM_ModelWalk)->Unit(benchmark::kMillisecond);

#ifdef MESHMODEL_BENCH_CGAL
void BM_CgalBuildAndWalk(benchmark::State &state) {
  TorusInput in(kNu, kNv);
  auto at = [&in](int i, double &x, double &y, double &z) {
    brVector const &p = in.pts[static_cast<std::size_t>(i)];
    x = p.X();
    y = p.Y();
    z = p.Z();
  };
  CgalMesh *mesh = nullptr;
  auto build = [&](std::size_t *heap) {
    std::size_t before = HeapInUse();
    mesh = CgalBuild(static_cast<int>(in.pts.size()), at, in.tri);
    *heap = HeapInUse() - before;
    long halves = 0;
    if (mesh) benchmark::DoNotOptimize(CgalWalk(*mesh, &halves));
    return halves;
  };
  BuildAndWalkRounds(state, in.Faces(), build, [&] {
    delete mesh;
    mesh = nullptr;
  });
}
BENCHMARK(BM_CgalBuildAndWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

#ifdef MESHMODEL_BENCH_OPENMESH
struct Traits : OpenMesh::DefaultTraits {
  typedef OpenMesh::Vec3d Point;
};
typedef OpenMesh::TriMesh_ArrayKernelT<Traits> OmMesh;

void BM_OpenMeshBuildAndCirculate(benchmark::State &state) {
  TorusInput in(kNu, kNv);
  OmMesh *mesh = nullptr;
  auto build = [&](std::size_t *heap) {
    std::size_t before = HeapInUse();
    mesh = new OmMesh;
    std::vector<OmMesh::VertexHandle> vh;
    vh.reserve(in.pts.size());
    for (brVector const &p : in.pts) vh.push_back(mesh->add_vertex(OmMesh::Point(p.X(), p.Y(), p.Z())));
    for (int f = 0; f < in.Faces(); f++)
      mesh->add_face(vh[in.tri[3 * f]], vh[in.tri[3 * f + 1]], vh[in.tri[3 * f + 2]]);
    *heap = HeapInUse() - before;
    double sum = 0.0;
    long halves = 0;
    for (auto fh : mesh->faces())
      for (auto h : mesh->fh_range(fh)) {
        sum += mesh->point(mesh->from_vertex_handle(h))[0];
        ++halves;
      }
    benchmark::DoNotOptimize(sum);
    return halves;
  };
  BuildAndWalkRounds(state, in.Faces(), build, [&] {
    delete mesh;
    mesh = nullptr;
  });
}
BENCHMARK(BM_OpenMeshBuildAndCirculate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenMeshCirculate(benchmark::State &state) {
  TorusInput in(kNu, kNv);
  OmMesh mesh;
  std::vector<OmMesh::VertexHandle> vh;
  for (brVector const &p : in.pts) vh.push_back(mesh.add_vertex(OmMesh::Point(p.X(), p.Y(), p.Z())));
  for (int f = 0; f < in.Faces(); f++) mesh.add_face(vh[in.tri[3 * f]], vh[in.tri[3 * f + 1]], vh[in.tri[3 * f + 2]]);
  for (auto _ : state) {
    double sum = 0.0;
    for (auto fh : mesh.faces())
      for (auto h : mesh.fh_range(fh)) sum += mesh.point(mesh.from_vertex_handle(h))[0];
    benchmark::DoNotOptimize(sum);
  }
  state.counters["faces"] = in.Faces();
}
BENCHMARK(BM_OpenMeshCirculate)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
