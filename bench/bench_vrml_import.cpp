// LoadShapeVRML of a generated 1M-triangle IndexedFaceSet scene against Coin3D reading the same file
// and collecting its triangles with SoCallbackAction, turn about (bench_paired.h): "ours_ms",
// "peer_ms", "ratio" (the peer's time over ours). ImportSplit gives our time by stage: the runtime's
// read ("read_ms"), the kernel model built from it ("model_ms", the file class's read less the
// runtime's), the face tessellation ("tess_ms") and the rest of the conversion into the shape
// ("convert_ms"). Peak resident growth of one run of each side: "ours_peak_kb", "peer_peak_kb".
// ManyTransformsVsCoin does the same for a scene of 4,096 Transform groups, each holding a small
// mesh: the cost of the groups themselves (their names made unique, their shapes and draw objects).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "SgPartition.h"
#include "brGeomElem.h"
#include "bench_paired.h"
#include "bench_peak.h"
#include "brFileXVL.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brPolygon.h"
#include "brTopo.h"
#include "brWorld.h"
#include "kaxCoreKernel.h"
#include "kaxFile.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "xvlImport.h"

namespace {

constexpr int kSide = 708;  // 707 x 707 quads, two triangles each: 999,698 triangles

class HeadlessKernel : public kaxCoreKernel {
protected:
  kaxWindow *createWindow() override { return nullptr; }
  kaxEventGenerator *createEventGenerator() override { return nullptr; }
  void shareDrawResource(kaxWindow *) override {}
};

std::string TempPath(char const *name) {
  char const *dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/bench_vrml_import." + name + "." + std::to_string(getpid()) + ".wrl";
}

std::string const &ScenePath() {
  static std::string const path = [] {
    std::string p = TempPath("grid");
    FILE *f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "#VRML V2.0 utf8\nShape {\n appearance Appearance { material Material { diffuseColor 0.8 0.2 0.2 } }\n"
                    " geometry IndexedFaceSet {\n  coord Coordinate { point [\n");
    for (int j = 0; j < kSide; j++)
      for (int i = 0; i < kSide; i++)
        std::fprintf(f, "%d %d %.3f,\n", i, j, 0.01 * ((i * 7 + j * 13) % 100));
    std::fprintf(f, "  ] }\n  coordIndex [\n");
    for (int j = 0; j + 1 < kSide; j++)
      for (int i = 0; i + 1 < kSide; i++) {
        int a = j * kSide + i, b = a + 1, c = a + kSide + 1, d = a + kSide;
        std::fprintf(f, "%d %d %d -1 %d %d %d -1\n", a, b, c, a, c, d);
      }
    std::fprintf(f, "  ]\n }\n}\n");
    std::fclose(f);
    return p;
  }();
  return path;
}

constexpr int kTransforms = 4096;

// 64 x 64 Transform groups, unnamed, each with a cube of its own (12 triangles).
std::string const &TransformsPath() {
  static std::string const path = [] {
    std::string p = TempPath("transforms");
    FILE *f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "#VRML V2.0 utf8\n");
    for (int i = 0; i < kTransforms; i++)
      std::fprintf(f,
                   "Transform { translation %d 0 %d children [ Shape {\n"
                   " appearance Appearance { material Material { diffuseColor 0.2 0.5 0.8 } }\n"
                   " geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0,"
                   " 0 0 1, 1 0 1, 1 1 1, 0 1 1 ] }\n"
                   "  coordIndex [ 0 3 2 1 -1 4 5 6 7 -1 0 1 5 4 -1 1 2 6 5 -1 2 3 7 6 -1 3 0 4 7 -1 ] } } ] }\n",
                   2 * (i % 64), 2 * (i / 64));
    std::fclose(f);
    return p;
  }();
  return path;
}

HeadlessKernel &Kernel() {
  static HeadlessKernel k;
  return k;
}

unsigned Ours(std::string const &path = ScenePath()) {
  auto *file = new kaxFile;  // the serializer deletes its channel
  file->SetPath(kaxPath(StrPtr(path.c_str())));
  file->Open("r");
  kaxSerializer s(&Kernel());
  s.SetIO(file);
  kaxShape *shape = LoadShapeVRML(s);
  s.SetIO(nullptr);
  if (!shape) std::abort();
  unsigned n = shape->DrawObjects().GetLength();
  delete shape;
  return n;
}

void CollectTriangle(void *data, SoCallbackAction *, SoPrimitiveVertex const *, SoPrimitiveVertex const *,
                     SoPrimitiveVertex const *) {
  ++*static_cast<unsigned *>(data);
}

unsigned Peer(std::string const &path = ScenePath()) {
  SoInput in;
  if (!in.openFile(path.c_str())) std::abort();
  SoSeparator *root = SoDB::readAll(&in);
  if (!root) std::abort();
  root->ref();
  unsigned n = 0;
  SoCallbackAction action;
  action.addTriangleCallback(SoShape::getClassTypeId(), CollectTriangle, &n);
  action.apply(root);
  root->unref();
  return n;
}

// Peaks of one run of ours and the peer's per scene, taken before any benchmark runs.
long gPeakKb[2] = {-1, -1};
long gTransformsPeakKb[2] = {-1, -1};

void LoadShapeVsCoin(benchmark::State &state) {
  SoDB::init();
  ScenePath();
  unsigned ours = 0, peer = 0;
  RunPaired(state, [&] { ours = Ours(); }, [&] { peer = Peer(); });
  state.counters["ours_triangles"] = ours;
  state.counters["peer_triangles"] = peer;
  state.counters["ours_peak_kb"] = static_cast<double>(gPeakKb[0]);
  state.counters["peer_peak_kb"] = static_cast<double>(gPeakKb[1]);
}
BENCHMARK(LoadShapeVsCoin)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void ManyTransformsVsCoin(benchmark::State &state) {
  SoDB::init();
  unsigned ours = 0, peer = 0;
  RunPaired(state, [&] { ours = Ours(TransformsPath()); }, [&] { peer = Peer(TransformsPath()); });
  state.counters["ours_draw_objects"] = ours;
  state.counters["peer_triangles"] = peer;
  state.counters["ours_peak_kb"] = static_cast<double>(gTransformsPeakKb[0]);
  state.counters["peer_peak_kb"] = static_cast<double>(gTransformsPeakKb[1]);
}
BENCHMARK(ManyTransformsVsCoin)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

double Ms(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

void ImportSplit(benchmark::State &state) {
  double read = 0, model = 0, tess = 0, drop = 0, total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      SgPartition part;
      if (part.Load(ScenePath().c_str()) != 0) std::abort();
    }
    read += Ms(t0);
    if (brStartKernel() != 0) std::abort();
    auto *xvl = new brFileXVL;
    brCurWorld->AddFile(xvl);
    t0 = std::chrono::steady_clock::now();
    brModel *m = xvl->ReadWRL(nullptr, ScenePath().c_str(), 1e-3, 2, nullptr, nullptr);
    model += Ms(t0);
    t0 = std::chrono::steady_clock::now();
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (f->FcSf()) benchmark::DoNotOptimize(f->FcSf()->PlgnCache(1, 1, 7, 1, 4, 0.0).PntSize());
    tess += Ms(t0);
    t0 = std::chrono::steady_clock::now();
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
    drop += Ms(t0);
    t0 = std::chrono::steady_clock::now();
    Ours();
    total += Ms(t0);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = read / n;
  state.counters["model_ms"] = (model - read) / n;
  state.counters["tess_ms"] = tess / n;
  state.counters["delete_ms"] = drop / n;
  state.counters["convert_ms"] = (total - model - tess - drop) / n;
  state.counters["total_ms"] = total / n;
}
BENCHMARK(ImportSplit)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

// Whether the benchmarks asked for include the one of that name (all when no filter is given).
bool Wanted(int argc, char **argv, char const *name) {
  std::string const flag = "--benchmark_filter=";
  for (int i = 1; i < argc; i++)
    if (std::string a = argv[i]; a.rfind(flag, 0) == 0) return std::regex_search(name, std::regex(a.substr(flag.size())));
  return true;
}

int main(int argc, char **argv) {
  bool grid = Wanted(argc, argv, "LoadShapeVsCoin") || Wanted(argc, argv, "ImportSplit");
  bool transforms = Wanted(argc, argv, "ManyTransformsVsCoin");
  benchmark::Initialize(&argc, argv);
  SoDB::init();
  if (grid) {
    ScenePath();
    gPeakKb[0] = ForkedPeakKb([] { Ours(); });
    gPeakKb[1] = ForkedPeakKb([] { Peer(); });
  }
  if (transforms) {
    TransformsPath();
    gTransformsPeakKb[0] = ForkedPeakKb([] { Ours(TransformsPath()); });
    gTransformsPeakKb[1] = ForkedPeakKb([] { Peer(TransformsPath()); });
  }
  benchmark::RunSpecifiedBenchmarks();
  if (grid) std::remove(ScenePath().c_str());
  if (transforms) std::remove(TransformsPath().c_str());
  return 0;
}
