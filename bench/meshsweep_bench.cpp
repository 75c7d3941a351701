// Surface sets swept from a 10,000-point polyline profile, by extrusion (one step) and by
// revolution (half a turn in four steps), against the Euler set's direct generation of the same
// faces from shared indices (GenSfSets) in the same run. Counters: faces made and peak resident
// bytes per face while the faces are built.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_peakmem.h"
#include "brBasic0.h"
#include "brCsOp0.h"
#include "brKernelObj.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brSsOp0.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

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

// A wavy open profile in the plane y = 0, away from the z axis.
std::vector<brVector> Profile(int n) {
  std::vector<brVector> pts;
  for (int i = 0; i < n; i++) pts.push_back(brVector(2.0 + 0.1 * std::sin(i * 0.01), 0.0, i * 0.001));
  return pts;
}

brCvSeq *MakeSeq(std::vector<brVector> const &pts) {
  std::vector<int> idx;
  for (int i = 0; i < static_cast<int>(pts.size()); i++) idx.push_back(i);
  idx.push_back(-1);
  brPolyln pl(brArray<brVector>(pts.data(), static_cast<int>(pts.size())),
              brArray<int>(idx.data(), static_cast<int>(idx.size())));
  brArray<brCvSeq *> r = brCurWorld->CsOpCell.InUse->GenCvSeqIdx(pl, 0.0, 0, nullptr, nullptr);
  return r.Size() == 1 ? r[0] : nullptr;
}

// The rows of the moved profile copies: row k is the profile after k steps.
brPolygon Rows(std::vector<std::vector<brVector>> const &rows) {
  std::vector<brVector> pts;
  std::vector<int> idx;
  int n = static_cast<int>(rows[0].size());
  for (auto const &r : rows) pts.insert(pts.end(), r.begin(), r.end());
  for (size_t k = 0; k + 1 < rows.size(); k++)
    for (int i = 0; i + 1 < n; i++) {
      int a = static_cast<int>(k) * n + i, b = a + n;
      idx.insert(idx.end(), {a, a + 1, b + 1, b, -1});
    }
  return brPolygon(brArray<brVector>(pts.data(), static_cast<int>(pts.size())),
                   brArray<int>(idx.data(), static_cast<int>(idx.size())), 1, 0);
}

int Faces(brModel *m) {
  int n = 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) n++;
  return n;
}

// Times build(kernel) in a fresh kernel each iteration, with the faces it made and the peak
// resident bytes per face; prepare(kernel) runs before, untimed.
template <class Prepare, class Build>
void Measure(benchmark::State &state, Prepare prepare, Build build) {
  double peak = 0.0;
  int faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Kernel k;
      auto made = prepare();
      PeakMem pm;
      state.ResumeTiming();
      build(made);
      state.PauseTiming();
      faces = Faces(k.m);
      peak = faces ? pm.Bytes() / faces : 0.0;
    }
    state.ResumeTiming();
  }
  state.counters["faces"] = faces;
  state.counters["peak_bytes_per_face"] = peak;
}

// range(0): 0 extrusion, 1 revolution.
void BM_SweepProfile(benchmark::State &state) {
  std::vector<brVector> prof = Profile(10000);
  Measure(state, [&] { return MakeSeq(prof); }, [&](brCvSeq *cs) {
    brSsOp *op = brCurWorld->SsOpCell.InUse;
    if (state.range(0) == 0)
      op->SfSetByVec(cs, brVector(0.5, 0.5, 0.0), 0, nullptr, nullptr);
    else
      op->SfSetByAngle(cs, brVector(), brVector(0, 0, 1), kPi, 4, 0, 0, nullptr, nullptr);
  });
}
BENCHMARK(BM_SweepProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same faces from shared indices.
void BM_GenSfSetsRows(benchmark::State &state) {
  std::vector<brVector> prof = Profile(10000);
  std::vector<std::vector<brVector>> rows{prof};
  if (state.range(0) == 0) {
    std::vector<brVector> top;
    for (brVector const &p : prof) top.push_back(p + brVector(0.5, 0.5, 0.0));
    rows.push_back(top);
  } else {
    for (int k = 1; k <= 4; k++) {
      std::vector<brVector> r;
      for (brVector p : prof) r.push_back(p.Rotate(brVector(), brVector(0, 0, 1), k * kPi / 4));
      rows.push_back(r);
    }
  }
  brPolygon pg = Rows(rows);
  Measure(state, [] { return 0; }, [&](int) {
    brArray<brPoint *> pts;
    brCurWorld->EulerCell.InUse->GenSfSets(pg, 0, &pts, nullptr, 0);
  });
}
BENCHMARK(BM_GenSfSetsRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
