// Shells from indexed faces: a closed torus of about a million triangles built into a model
// through the Euler set's surface-set generation, against OpenMesh adding the same faces.
// Counters: faces, heap bytes per face held by the built mesh.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <vector>

#include "brEuler0.h"
#include "brKernelObj.h"
#include "brPolygon.h"

#ifdef MESHTOPO_BENCH_OPENMESH
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#endif

namespace {

// nu x nv quads cut into triangles: 2 nu nv faces, every vertex of valence 6.
struct Torus {
  brArray<brVector> pts;
  brArray<int> idx;
  std::vector<int> tri;
  Torus(int nu, int nv) {
    for (int i = 0; i < nu; i++)
      for (int j = 0; j < nv; j++) {
        double a = 6.283185307179586 * i / nu, b = 6.283185307179586 * j / nv;
        double r = 3.0 + std::cos(b);
        pts.Insert(brVector(r * std::cos(a), r * std::sin(a), std::sin(b)), -1);
      }
    auto id = [nu, nv](int i, int j) { return ((i + nu) % nu) * nv + (j + nv) % nv; };
    for (int i = 0; i < nu; i++)
      for (int j = 0; j < nv; j++) {
        int q[6] = {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j), id(i + 1, j + 1), id(i, j + 1)};
        tri.insert(tri.end(), q, q + 6);
      }
    idx.Resize(static_cast<int>(tri.size() / 3 * 4));
    for (size_t f = 0; f < tri.size() / 3; f++) {
      for (int k = 0; k < 3; k++) idx[static_cast<int>(4 * f + k)] = tri[3 * f + k];
      idx[static_cast<int>(4 * f + 3)] = -1;
    }
  }
  int Faces() const { return static_cast<int>(tri.size() / 3); }
};

constexpr int kNu = 1000, kNv = 500;

std::size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_GenSfSets(benchmark::State &state) {
  Torus in(kNu, kNv);
  brPolygon pg(in.pts, in.idx, 1, 0);
  double perFace = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    brStartKernel();
    brBasic *b = brCurWorld->BasicCell.InUse;
    brEuler *eu = brCurWorld->EulerCell.InUse;
    b->SetCurMdl(b->NewMdl(0));
    std::size_t before = HeapInUse();
    state.ResumeTiming();
    brArray<brPoint *> pts;
    brArray<brSfSet *> r = eu->GenSfSets(pg, 0, &pts, nullptr, 0);
    if (r.Size() != 1) state.SkipWithError("the torus was not built");
    state.PauseTiming();
    perFace = static_cast<double>(HeapInUse() - before) / in.Faces();
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
    state.ResumeTiming();
  }
  state.counters["faces"] = in.Faces();
  state.counters["bytes_per_face"] = perFace;
}
BENCHMARK(BM_GenSfSets)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef MESHTOPO_BENCH_OPENMESH
struct Traits : OpenMesh::DefaultTraits {
  typedef OpenMesh::Vec3d Point;
};
typedef OpenMesh::TriMesh_ArrayKernelT<Traits> OmMesh;

void BM_OpenMeshAddFaces(benchmark::State &state) {
  Torus in(kNu, kNv);
  double perFace = 0.0;
  for (auto _ : state) {
    std::size_t before = HeapInUse();
    auto *mesh = new OmMesh;
    std::vector<OmMesh::VertexHandle> vh;
    vh.reserve(static_cast<size_t>(in.pts.Size()));
    for (int i = 0; i < in.pts.Size(); i++) {
      brVector const &p = in.pts[i];
      vh.push_back(mesh->add_vertex(OmMesh::Point(p.X(), p.Y(), p.Z())));
    }
    for (int f = 0; f < in.Faces(); f++)
      mesh->add_face(vh[in.tri[3 * f]], vh[in.tri[3 * f + 1]], vh[in.tri[3 * f + 2]]);
    perFace = static_cast<double>(HeapInUse() - before) / in.Faces();
    state.PauseTiming();
    delete mesh;
    state.ResumeTiming();
  }
  state.counters["faces"] = in.Faces();
  state.counters["bytes_per_face"] = perFace;
}
BENCHMARK(BM_OpenMeshAddFaces)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace

BENCHMARK_MAIN();
