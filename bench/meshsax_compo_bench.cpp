// XVL3 reading of composite surfaces: a generated document of one composite shell of 100 x 100
// square faces over a wavy height field, every face with its own "SfCmp" patch (four corner
// points with their u and v derivatives and twists, 10,000 patches). Cases: the read into a
// kernel model of that document; the same mesh with every patch defined once under a number and
// placed through "Ref" (one definition per row, the rest references); and, for scale, the same
// faces without patches (a Gregory shell whose faces keep their own surfaces). Counters: faces
// per second, the document size, and the peak resident memory that the read added (peak_MiB,
// the largest of the iterations). Memory one case frees stays in the kernel's pools for the
// next, so each case's own peak comes from a process of its own (--benchmark_filter).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench_peakmem.h"
#include "brError.h"
#include "brFileXVL3SaxRead.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

constexpr int kSide = 100;  // faces per side
constexpr int kPts = kSide + 1;

double Height(int i, int j) { return 0.3 * std::sin(0.21 * i) * std::cos(0.17 * j); }

// Mode 0: a patch per face; 1: a patch per row defined, the others referring to it; 2: no
// patches.
std::string Document(int mode) {
  std::string d;
  d.reserve(static_cast<size_t>(kSide) * kSide * 160);
  d += "<XVL3 version=\"3\"><Shell Type=\"";
  d += mode == 2 ? "SS_GREGORY" : "SS_COMPO";
  d += "\"><XYZ>";
  char buf[160];
  int n = kPts * kPts;
  for (int j = 0; j < kPts; j++)
    for (int i = 0; i < kPts; i++) {
      std::snprintf(buf, sizeof buf, "%d %d %.9g,", i, j, Height(i, j));
      d += buf;
    }
  // The derivatives of every grid point: u, v and twist vectors after the points.
  for (int j = 0; j < kPts; j++)
    for (int i = 0; i < kPts; i++) {
      double hu = 0.3 * 0.21 * std::cos(0.21 * i) * std::cos(0.17 * j);
      double hv = -0.3 * 0.17 * std::sin(0.21 * i) * std::sin(0.17 * j);
      double huv = -0.3 * 0.21 * 0.17 * std::cos(0.21 * i) * std::sin(0.17 * j);
      std::snprintf(buf, sizeof buf, "1 0 %.9g,0 1 %.9g,0 0 %.9g,", hu, hv, huv);
      d += buf;
    }
  d += "</XYZ><Faces>";
  auto P = [](int i, int j) { return j * kPts + i; };
  for (int j = 0; j < kSide; j++)
    for (int i = 0; i < kSide; i++) {
      int c[4] = {P(i, j), P(i + 1, j), P(i, j + 1), P(i + 1, j + 1)};
      std::snprintf(buf, sizeof buf, "<Face ix=\"%d %d %d %d\">", c[0], c[1], c[3], c[2]);
      d += buf;
      if (mode == 0 || (mode == 1 && i == 0)) {
        int du[4], dv[4], dt[4];
        for (int k = 0; k < 4; k++) du[k] = n + 3 * c[k], dv[k] = du[k] + 1, dt[k] = du[k] + 2;
        std::snprintf(buf, sizeof buf,
                      "<SfCmp P=\"%d %d %d %d\" dPdu=\"%d %d %d %d\" dPdv=\"%d %d %d %d\" "
                      "dPduv=\"%d %d %d %d\"%s",
                      c[0], c[1], c[2], c[3], du[0], du[1], du[2], du[3], dv[0], dv[1], dv[2], dv[3], dt[0],
                      dt[1], dt[2], dt[3], mode == 1 ? "" : "/>");
        d += buf;
        if (mode == 1) {
          std::snprintf(buf, sizeof buf, " Id=\"sf_%d\"/>", j);
          d += buf;
        }
      } else if (mode == 1) {
        // The row's patch moved along to this face (heights differ: a placement, not a fit).
        std::snprintf(buf, sizeof buf, "<SfCmp Ref=\"sf_%d\" translation=\"%d 0 0\"/>", j, i);
        d += buf;
      }
      d += "</Face>";
    }
  d += "</Faces></Shell></XVL3>";
  return d;
}

void Read(benchmark::State &state, int mode) {
  brStartKernel();
  brPropOp::Cur();
  std::string doc = Document(mode);
  double peakBytes = 0;
  int faces = 0;
  for (auto _ : state) {
    brModel *m = nullptr;
    PeakMem peak;
    {
      brFileXVL3SaxRead ctx(nullptr, nullptr);
      try {
        m = ctx.ParseMemory(nullptr, doc.data(), static_cast<long>(doc.size()), 1, nullptr, nullptr);
      } catch (brError const &e) {
        state.SkipWithError(e.ErrName() ? e.ErrName() : "read failed");
      }
    }
    if (peak.Bytes() > peakBytes) peakBytes = peak.Bytes();
    state.PauseTiming();
    faces = 0;
    if (m) {
      for (brShell *s = m->TopShl(); s; s = s->NextShl())
        for (brFace *f = s->TopFc(); f; f = f->NextFc()) faces++;
      brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
    }
    state.ResumeTiming();
  }
  state.counters["faces"] = faces;
  state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["doc_MiB"] = doc.size() / 1048576.0;
  state.counters["peak_MiB"] = peakBytes / 1048576.0;
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
}

void BM_ReadCompositePatches(benchmark::State &state) { Read(state, 0); }
void BM_ReadCompositeReferences(benchmark::State &state) { Read(state, 1); }
void BM_ReadGregoryNoPatches(benchmark::State &state) { Read(state, 2); }

BENCHMARK(BM_ReadCompositePatches)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadCompositeReferences)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadGregoryNoPatches)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
