// Shells from indexed faces: a closed torus of about a million triangles built into a model
// through the Euler set's surface-set generation, against OpenMesh adding the same faces; a
// sheet of about a million triangles built through the Euler operators one by one (history off
// and on), against OpenMesh adding the same faces, and its undo and redo as a whole; the native
// model file of the torus written and read. Counters: faces, heap bytes per face held by the built
// mesh, peak resident bytes per face while it is built (the same measure for ours and the peer),
// bytes per second of the file and the peak resident bytes per face of a read.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "bench_peakmem.h"
#include "brBasic0.h"
#include "brEuler0.h"
#include "brKernelObj.h"
#include "brPolygon.h"

#ifdef MESHTOPO_BENCH_CGAL
#include "bench_cgal_mesh.h"
#endif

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
  double perFace = 0.0, peak = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Kernel k(state.range(0) != 0);
      std::size_t before = HeapInUse();
      PeakMem pm;
      state.ResumeTiming();
      if (!k.Build(pg)) state.SkipWithError("the torus was not built");
      state.PauseTiming();
      peak = pm.Bytes() / in.Faces();
      perFace = static_cast<double>(HeapInUse() - before) / in.Faces();
    }
    state.ResumeTiming();
  }
  state.counters["faces"] = in.Faces();
  state.counters["bytes_per_face"] = perFace;
  state.counters["peak_bytes_per_face"] = peak;
}
BENCHMARK(BM_GenSfSets)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- a triangulated sheet built through the Euler operators ------------------------------------

// Loops of more than four half-edges are the sheet's boundary (every face made is a quad or a
// triangle).
bool Outer(brLoop const *l) {
  brHalf const *h0 = l->LpHf(), *h = h0;
  for (int n = 0; n < 5; n++) {
    h = h->NextHf();
    if (h == h0) return false;
  }
  return true;
}

// The half-edge leaving v in a loop of the boundary (v's only one when it has one).
brHalf *OuterAt(brVertex *v) {
  brHalf *h0 = v->VxHf(), *h = h0;
  do {
    if (Outer(h->HfLp())) return h;
    brHalf *m = h->PrevHf()->MateHf();
    if (!m) break;
    h = m;
  } while (h != h0);
  return h0;
}

// The half-edge of loop l that leaves v.
brHalf *InLoop(brLoop *l, brVertex *v) {
  brHalf *h0 = l->LpHf(), *h = h0;
  do {
    if (h->HfVx() == v) return h;
    h = h->NextHf();
  } while (h != h0);
  return nullptr;
}

// rows x cols points, 2 (rows - 1)(cols - 1) triangles: MVFSS, a chain of MEV for the first row,
// then per row MEV down and along, an MEF closing each quad and an MEF cutting it in two.
struct Sheet {
  int rows, cols;
  std::vector<int> tri;  // the same triangles for the peer
  Sheet(int r, int c) : rows(r), cols(c) {
    for (int i = 1; i < r; i++)
      for (int j = 1; j < c; j++) {
        int a = (i - 1) * c + j - 1, b = (i - 1) * c + j, d = i * c + j, e = i * c + j - 1;
        int q[6] = {a, b, d, a, d, e};
        tri.insert(tri.end(), q, q + 6);
      }
  }
  int Faces() const { return static_cast<int>(tri.size() / 3); }
  static brPoint P(int i, int j) {
    brPoint p;
    p.SetPnt(brVector(j, i, 0), 0.0);
    return p;
  }
  bool Build(brEuler *eu) {
    std::vector<brVertex *> prev(static_cast<size_t>(cols)), cur(static_cast<size_t>(cols));
    brPoint p = P(0, 0);
    brHalf *h = eu->MVFSS(0, &p, nullptr);
    prev[0] = h->HfVx();
    for (int j = 1; j < cols; j++) {
      p = P(0, j);
      brHalf *a = prev[static_cast<size_t>(j - 1)]->VxHf();  // the chain's tip: one half-edge
      eu->MEV(a, &p, nullptr);
      prev[static_cast<size_t>(j)] = a->PrevHf()->HfVx();
    }
    for (int i = 1; i < rows; i++) {
      p = P(i, 0);
      brHalf *a = OuterAt(prev[0]);
      eu->MEV(a, &p, nullptr);
      cur[0] = a->PrevHf()->HfVx();
      for (int j = 1; j < cols; j++) {
        p = P(i, j);
        a = OuterAt(cur[static_cast<size_t>(j - 1)]);
        eu->MEV(a, &p, nullptr);
        brVertex *v = a->PrevHf()->HfVx();
        cur[static_cast<size_t>(j)] = v;
        brVertex *up = prev[static_cast<size_t>(j)];
        // In the first row every half-edge of the chain is on the boundary: the one towards
        // the next vertex of the row is the side the new row hangs on.
        brHalf *h2 = OuterAt(up);
        if (i == 1 && j + 1 < cols) {
          brHalf *x0 = up->VxHf(), *x = x0;
          do {
            if (x->NextHf()->HfVx() == prev[static_cast<size_t>(j + 1)]) {
              h2 = x;
              break;
            }
            x = x->PrevHf()->MateHf();
          } while (x && x != x0);
        }
        eu->MEF(v->VxHf(), h2, nullptr);
        // The quad: the loop at v that is not the boundary.
        brHalf *q0 = v->VxHf(), *q = q0;
        do {
          if (!Outer(q->HfLp())) break;
          q = q->PrevHf()->MateHf();
        } while (q != q0);
        brLoop *quad = q->HfLp();
        brHalf *d = InLoop(quad, prev[static_cast<size_t>(j - 1)]);
        if (!d || Outer(quad)) return false;
        eu->MEF(InLoop(quad, v), d, nullptr);
      }
      std::swap(prev, cur);
    }
    return true;
  }
};

constexpr int kSide = 708;  // 2 x 707 x 707 = 999,698 triangles

// The sheet through the Euler operators; range(0): with the model's history recording it as one
// step.
void BM_EulerSheet(benchmark::State &state) {
  Sheet in(kSide, kSide);
  double peak = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Kernel k(state.range(0) != 0);
      PeakMem pm;
      state.ResumeTiming();
      if (k.m->LcHst()) k.hop->OpenHst(k.m, 0, 0);
      bool ok = in.Build(k.eu);
      if (k.m->LcHst()) k.hop->CloseHst(k.m, nullptr);
      state.PauseTiming();
      peak = pm.Bytes() / in.Faces();
      int faces = 0;
      for (brFace *f = k.m->TopShl() ? k.m->TopShl()->TopFc() : nullptr; f; f = f->NextFc()) faces++;
      if (!ok || faces != in.Faces() + 1) state.SkipWithError("the sheet was not built");
    }
    state.ResumeTiming();
  }
  state.counters["faces"] = in.Faces();
  state.counters["peak_bytes_per_face"] = peak;
}
BENCHMARK(BM_EulerSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Undo of the whole sheet back to the empty model, then redo.
void BM_EulerSheetUndoRedo(benchmark::State &state) {
  Sheet in(kSide, kSide);
  Kernel k(true);
  k.hop->OpenHst(k.m, 0, 0);
  bool ok = in.Build(k.eu);
  k.hop->CloseHst(k.m, nullptr);
  if (!ok) state.SkipWithError("the sheet was not built");
  for (auto _ : state) {
    k.hop->UndoHst(k.m);
    if (k.m->TopShl()) state.SkipWithError("undo left shells");
    k.hop->RedoHst(k.m);
  }
  state.counters["faces"] = in.Faces();
}
BENCHMARK(BM_EulerSheetUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(2);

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
  // The peak of one more read, untimed: trimming the heap first makes the read take new pages,
  // which the timed reads would pay for.
  if (state.range(0) == 1) {
    PeakMem pm;
    brModel *r = k.b->ReadMdl(path.c_str(), nullptr, nullptr, nullptr);
    state.counters["peak_bytes_per_face"] = pm.Bytes() / in.Faces();
    k.b->DelMdl(r);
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
    ->Iterations(1);

#ifdef MESHTOPO_BENCH_CGAL
// The peer's build of a triangle list, timed with its peak memory; pointAt gives the points.
template <class PointAt>
void CgalFaces(benchmark::State &state, int points, PointAt pointAt, std::vector<int> const &tri) {
  double perFace = 0.0, peak = 0.0;
  int faces = static_cast<int>(tri.size() / 3);
  for (auto _ : state) {
    state.PauseTiming();
    std::size_t before = HeapInUse();
    PeakMem pm;
    state.ResumeTiming();
    CgalMesh *mesh = CgalBuild(points, pointAt, tri);
    state.PauseTiming();
    peak = pm.Bytes() / faces;
    perFace = static_cast<double>(HeapInUse() - before) / faces;
    if (!mesh) state.SkipWithError("the builder refused the faces");
    delete mesh;
    state.ResumeTiming();
  }
  state.counters["faces"] = faces;
  state.counters["bytes_per_face"] = perFace;
  state.counters["peak_bytes_per_face"] = peak;
}

void BM_CgalAddFaces(benchmark::State &state) {
  Torus in(kNu, kNv);
  CgalFaces(
      state, in.pts.Size(),
      [&in](int i, double &x, double &y, double &z) {
        x = in.pts[i].X();
        y = in.pts[i].Y();
        z = in.pts[i].Z();
      },
      in.tri);
}
BENCHMARK(BM_CgalAddFaces)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CgalSheet(benchmark::State &state) {
  Sheet in(kSide, kSide);
  int cols = in.cols;
  CgalFaces(
      state, in.rows * in.cols,
      [cols](int i, double &x, double &y, double &z) {
        x = i % cols;
        y = i / cols;
        z = 0.0;
      },
      in.tri);
}
BENCHMARK(BM_CgalSheet)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

#ifdef MESHTOPO_BENCH_OPENMESH
struct Traits : OpenMesh::DefaultTraits {
  typedef OpenMesh::Vec3d Point;
};
typedef OpenMesh::TriMesh_ArrayKernelT<Traits> OmMesh;

void BM_OpenMeshAddFaces(benchmark::State &state) {
  Torus in(kNu, kNv);
  double perFace = 0.0, peak = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::size_t before = HeapInUse();
    PeakMem pm;
    state.ResumeTiming();
    auto *mesh = new OmMesh;
    std::vector<OmMesh::VertexHandle> vh;
    vh.reserve(static_cast<size_t>(in.pts.Size()));
    for (int i = 0; i < in.pts.Size(); i++) {
      brVector const &p = in.pts[i];
      vh.push_back(mesh->add_vertex(OmMesh::Point(p.X(), p.Y(), p.Z())));
    }
    for (int f = 0; f < in.Faces(); f++)
      mesh->add_face(vh[in.tri[3 * f]], vh[in.tri[3 * f + 1]], vh[in.tri[3 * f + 2]]);
    state.PauseTiming();
    peak = pm.Bytes() / in.Faces();
    perFace = static_cast<double>(HeapInUse() - before) / in.Faces();
    delete mesh;
    state.ResumeTiming();
  }
  state.counters["faces"] = in.Faces();
  state.counters["bytes_per_face"] = perFace;
  state.counters["peak_bytes_per_face"] = peak;
}
BENCHMARK(BM_OpenMeshAddFaces)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenMeshSheet(benchmark::State &state) {
  Sheet in(kSide, kSide);
  double peak = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    PeakMem pm;
    state.ResumeTiming();
    auto *mesh = new OmMesh;
    std::vector<OmMesh::VertexHandle> vh;
    vh.reserve(static_cast<size_t>(in.rows * in.cols));
    for (int i = 0; i < in.rows; i++)
      for (int j = 0; j < in.cols; j++) vh.push_back(mesh->add_vertex(OmMesh::Point(j, i, 0)));
    for (int f = 0; f < in.Faces(); f++)
      mesh->add_face(vh[in.tri[3 * f]], vh[in.tri[3 * f + 1]], vh[in.tri[3 * f + 2]]);
    state.PauseTiming();
    peak = pm.Bytes() / in.Faces();
    delete mesh;
    state.ResumeTiming();
  }
  state.counters["faces"] = in.Faces();
  state.counters["peak_bytes_per_face"] = peak;
}
BENCHMARK(BM_OpenMeshSheet)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

}  // namespace

BENCHMARK_MAIN();
