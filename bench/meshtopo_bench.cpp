// Shells from indexed faces: a closed torus of about a million triangles built into a model
// through the Euler set's surface-set generation, against OpenMesh adding the same faces; the
// native model file of that model written and read. Counters: faces, heap bytes per face held by the built mesh,
// bytes per second of the file.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brBasic0.h"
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

// A started kernel with a current model (with a history when asked) that the torus is built in.
struct Kernel {
  brBasic *b = nullptr;
  brEuler *eu = nullptr;
  brHstOp *hop = nullptr;
  brModel *m = nullptr;
  explicit Kernel(bool history) {
    brStartKernel();
    b = brCurWorld->BasicCell.InUse;
    eu = brCurWorld->EulerCell.InUse;
    hop = brCurWorld->HstOpCell.InUse;
    m = b->NewMdl(history ? 1 : 0);
    b->SetCurMdl(m);
  }
  ~Kernel() {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }
  // The build as one step of the history when the model has one.
  bool Build(brPolygon const &pg) {
    if (m->LcHst()) hop->OpenHst(m, 0, 0);
    brArray<brPoint *> pts;
    brArray<brSfSet *> r = eu->GenSfSets(pg, 0, &pts, nullptr, 0);
    if (m->LcHst()) hop->CloseHst(m, nullptr);
    return r.Size() == 1;
  }
};

// range(0): the model keeps a history (the generation itself writes no records).
void BM_GenSfSets(benchmark::State &state) {
  Torus in(kNu, kNv);
  brPolygon pg(in.pts, in.idx, 1, 0);
  double perFace = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Kernel k(state.range(0) != 0);
      std::size_t before = HeapInUse();
      state.ResumeTiming();
      if (!k.Build(pg)) state.SkipWithError("the torus was not built");
      state.PauseTiming();
      perFace = static_cast<double>(HeapInUse() - before) / in.Faces();
    }
    state.ResumeTiming();
  }
  state.counters["faces"] = in.Faces();
  state.counters["bytes_per_face"] = perFace;
}
BENCHMARK(BM_GenSfSets)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// The model file of the built torus: range(0) 0 writes, 1 reads; range(1) the text form.
void BM_ModelFile(benchmark::State &state) {
  Torus in(kNu, kNv);
  brPolygon pg(in.pts, in.idx, 1, 0);
  Kernel k(false);
  if (!k.Build(pg)) state.SkipWithError("the torus was not built");
  std::string path = "/tmp/meshtopo_bench." + std::to_string(getpid()) + ".mdl";
  int text = static_cast<int>(state.range(1));
  k.b->WriteMdl(k.m, path.c_str(), text, 1, 0);
  std::FILE *f = std::fopen(path.c_str(), "rb");
  long size = 0;
  if (f) {
    std::fseek(f, 0, SEEK_END);
    size = std::ftell(f);
    std::fclose(f);
  }
  for (auto _ : state) {
    if (state.range(0) == 0) {
      k.b->WriteMdl(k.m, path.c_str(), text, 1, 0);
    } else {
      brModel *r = k.b->ReadMdl(path.c_str(), nullptr, nullptr, nullptr);
      state.PauseTiming();
      k.b->DelMdl(r);
      state.ResumeTiming();
    }
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["file_MB"] = size / 1e6;
}
BENCHMARK(BM_ModelFile)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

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
