// XVL3 reading of a generated polygon-shell document of about one million triangles (a grid of
// 708 x 708 points, some 40 MB). Ours: the read into a kernel model, and the whole import through
// LoadShapeXVL (read, tessellation, conversion into a shape), of the plain file and of its packed
// copy. Peers: a bare Xerces-C SAX parse of the same bytes with an empty handler followed by the
// same mesh built directly with the kernel's shell generator; zlib inflating the packed copy
// (added to our plain import it is the measure of the packed one). For reference, expat,
// libxml2's SAX parser and pugixml parse the same bytes. Every case runs as a process of its own
// (this program started again), so the counter peak_MiB is that case's own peak resident memory.
// Paired: our read and the peer of the read goal (the bare Xerces-C SAX parse followed by an
// OpenMesh add_face build of the same triangles) in turn, A B A B, with the median ratio and
// both peaks.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <libxml/parser.h>
#include <pugixml.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "brEuler.h"
#include "brFileXVL3SaxRead.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brPolygon.h"
#include "brPropOp.h"
#include "brWorld.h"
#include "kaxCoreKernel.h"
#include "kaxFile.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "xvlImport.h"
#include "xvlPacked.h"
#include <zlib.h>

#include "bench_paired.h"

#ifdef MESHSAX_BENCH_OPENMESH
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#endif

extern char **environ;

namespace {

constexpr int kGrid = 708;  // points per side: 2 x 707 x 707 = 999,698 triangles

std::string DocPath() { return "/tmp/meshsax_bench_" + std::to_string(getuid()) + ".xv3"; }
std::string PackedPath() { return "/tmp/meshsax_bench_" + std::to_string(getuid()) + "_packed.xv3"; }

void GridPoint(int i, int j, double *p) {
  p[0] = i * 0.01;
  p[1] = j * 0.01;
  p[2] = 0.05 * ((i * 7 + j * 3) % 11);
}

// The document: one polygon shell of the grid's triangles.
std::string MakeDocument() {
  std::string d;
  d.reserve(48u << 20);
  d += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XVL3 version=\"3\">\n<Shell Type=\"SS_POLYGON\">\n<XYZ>";
  char buf[128];
  for (int j = 0; j < kGrid; j++)
    for (int i = 0; i < kGrid; i++) {
      double p[3];
      GridPoint(i, j, p);
      int n = std::snprintf(buf, sizeof buf, "%.6f %.6f %.6f\n", p[0], p[1], p[2]);
      d.append(buf, static_cast<size_t>(n));
    }
  d += "</XYZ>\n<Faces>\n";
  for (int j = 0; j + 1 < kGrid; j++)
    for (int i = 0; i + 1 < kGrid; i++) {
      int a = j * kGrid + i, b = a + 1, c = a + kGrid, e = c + 1;
      int n = std::snprintf(buf, sizeof buf, "<Face ix=\"%d %d %d\"/>\n<Face ix=\"%d %d %d\"/>\n", a, b,
                            e, a, e, c);
      d.append(buf, static_cast<size_t>(n));
    }
  d += "</Faces>\n</Shell>\n</XVL3>\n";
  return d;
}

std::string const &Document() {
  static std::string doc = [] {
    std::ifstream in(DocPath(), std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.empty()) {
      d = MakeDocument();
      std::string tmp = DocPath() + ".tmp" + std::to_string(getpid());
      std::ofstream(tmp, std::ios::binary) << d;
      std::rename(tmp.c_str(), DocPath().c_str());
    }
    std::ifstream packed(PackedPath(), std::ios::binary);
    if (!packed) {
      std::string tmp = PackedPath() + ".tmp" + std::to_string(getpid());
      if (xvlCompressFile(DocPath().c_str(), tmp.c_str(), 3) == 0) std::rename(tmp.c_str(), PackedPath().c_str());
    }
    return d;
  }();
  return doc;
}

long PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::string ReadFile(std::string const &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- the cases, each run in a child ----------------------------------------------------------

bool Ours(std::string const &path) {
  if (brStartKernel() != 0) return false;
  brPropOp::Cur();
  bool ok = false;
  {
    brFileXVL3SaxRead ctx(nullptr, nullptr);
    brModel *m = ctx.Read(nullptr, nullptr, path.c_str(), 1, nullptr, nullptr, nullptr, nullptr);
    ok = m && m->TopShl();
  }
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
  return ok;
}

class Headless : public kaxCoreKernel {
protected:
  kaxWindow *createWindow() override { return nullptr; }
  kaxEventGenerator *createEventGenerator() override { return nullptr; }
  void shareDrawResource(kaxWindow *) override {}
};

bool LoadShape(std::string const &path) {
  Headless kernel;
  auto *file = new kaxFile;  // the serializer deletes its channel
  file->SetPath(kaxPath(StrPtr(path.c_str())));
  file->Open("r");
  kaxSerializer s(&kernel);
  s.SetIO(file);
  kaxShape *shape = LoadShapeXVL(s, XVL_DIV_Info{4, 1, 0.0});
  s.SetIO(nullptr);
  bool ok = shape && shape->DrawObjects().GetLength() > 0;
  delete shape;
  return ok;
}

bool Inflate(std::string const &path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<char> buf(1 << 16);
  long total = 0;
  int n;
  while ((n = gzread(f, buf.data(), static_cast<unsigned>(buf.size()))) > 0) total += n;
  gzclose(f);
  return n == 0 && total > 0;
}

class EmptyHandler : public xercesc::HandlerBase {};

// The file parsed by Xerces-C's SAX parser with a handler that does nothing.
void BareParse(std::string const &path) {
  std::string bytes = ReadFile(path);
  xercesc::XMLPlatformUtils::Initialize();
  {
    xercesc::SAXParser parser;
    parser.setDoNamespaces(false);
    EmptyHandler h;
    parser.setDocumentHandler(&h);
    parser.setErrorHandler(&h);
    xercesc::MemBufInputSource src(reinterpret_cast<XMLByte const *>(bytes.data()), bytes.size(),
                                   "bench", false);
    parser.parse(src);
  }
  xercesc::XMLPlatformUtils::Terminate();
}

bool XercesAndGenerator(std::string const &path) {
  BareParse(path);
  // The same mesh built directly.
  brArray<brVector> pts(kGrid * kGrid);
  for (int j = 0; j < kGrid; j++)
    for (int i = 0; i < kGrid; i++) {
      double p[3];
      GridPoint(i, j, p);
      pts[j * kGrid + i] = brVector(p[0], p[1], p[2]);
    }
  brArray<int> idx(8 * (kGrid - 1) * (kGrid - 1));
  int k = 0;
  for (int j = 0; j + 1 < kGrid; j++)
    for (int i = 0; i + 1 < kGrid; i++) {
      int a = j * kGrid + i, b = a + 1, c = a + kGrid, e = c + 1;
      int f[8] = {a, b, e, -1, a, e, c, -1};
      for (int x : f) idx[k++] = x;
    }
  if (brStartKernel() != 0) return false;
  brModel *m = brCurWorld->EulerCell.InUse->NewMdl(0);
  brCurWorld->EulerCell.InUse->SetCurMdl(m);
  brPolygon pg(pts, idx, 1, 1);
  brArray<brPoint *> out;
  bool ok = brCurWorld->EulerCell.InUse->GenSfSets(pg, 0, &out, nullptr, 0).Size() > 0;
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
  return ok;
}

#ifdef MESHSAX_BENCH_OPENMESH
struct OmTraits : OpenMesh::DefaultTraits {
  typedef OpenMesh::Vec3d Point;
};
typedef OpenMesh::TriMesh_ArrayKernelT<OmTraits> OmMesh;

// The bare SAX parse, then the grid's triangles built with add_face.
bool XercesAndOpenMesh(std::string const &path) {
  BareParse(path);
  OmMesh mesh;
  std::vector<OmMesh::VertexHandle> vh;
  vh.reserve(static_cast<size_t>(kGrid) * kGrid);
  for (int j = 0; j < kGrid; j++)
    for (int i = 0; i < kGrid; i++) {
      double p[3];
      GridPoint(i, j, p);
      vh.push_back(mesh.add_vertex(OmMesh::Point(p[0], p[1], p[2])));
    }
  for (int j = 0; j + 1 < kGrid; j++)
    for (int i = 0; i + 1 < kGrid; i++) {
      int a = j * kGrid + i, b = a + 1, c = a + kGrid, e = c + 1;
      mesh.add_face(vh[a], vh[b], vh[e]);
      mesh.add_face(vh[a], vh[e], vh[c]);
    }
  return mesh.n_faces() == 2u * (kGrid - 1) * (kGrid - 1);
}
#endif

bool Expat(std::string const &path) {
  std::string bytes = ReadFile(path);
  XML_Parser p = XML_ParserCreate(nullptr);
  bool ok = XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  return ok;
}

bool LibXml2(std::string const &path) {
  std::string bytes = ReadFile(path);
  xmlSAXHandler h;
  std::memset(&h, 0, sizeof h);
  h.initialized = XML_SAX2_MAGIC;
  xmlParserCtxtPtr c = xmlCreatePushParserCtxt(&h, nullptr, nullptr, 0, "bench");
  xmlCtxtUseOptions(c, XML_PARSE_HUGE);
  bool ok = xmlParseChunk(c, bytes.data(), static_cast<int>(bytes.size()), 1) == 0;
  xmlFreeParserCtxt(c);
  return ok;
}

bool Pugixml(std::string const &path) {
  std::string bytes = ReadFile(path);
  pugi::xml_document doc;
  return doc.load_buffer(bytes.data(), bytes.size());
}

bool RunCase(char const *how, std::string const &path) {
  if (!std::strcmp(how, "ours")) return Ours(path);
  if (!std::strcmp(how, "load")) return LoadShape(path);
  if (!std::strcmp(how, "inflate")) return Inflate(path);
  if (!std::strcmp(how, "xerces")) return XercesAndGenerator(path);
#ifdef MESHSAX_BENCH_OPENMESH
  if (!std::strcmp(how, "openmesh")) return XercesAndOpenMesh(path);
#endif
  if (!std::strcmp(how, "expat")) return Expat(path);
  if (!std::strcmp(how, "libxml2")) return LibXml2(path);
  if (!std::strcmp(how, "pugixml")) return Pugixml(path);
  return false;
}

bool RunChild(char const *how, std::string const &path, long &peak) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = 0;
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char *argv[] = {self, const_cast<char *>("--load"), const_cast<char *>(how),
                  const_cast<char *>(path.c_str()), nullptr};
  pid_t pid;
  bool spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char answer[64] = {};
  if (spawned && read(fds[0], answer, sizeof answer - 1) < 0) answer[0] = 0;
  close(fds[0]);
  int status = 0;
  if (!spawned || waitpid(pid, &status, 0) != pid) return false;
  peak = std::atol(answer);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Case(benchmark::State &state, char const *how, bool packed = false) {
  Document();
  long peak = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!RunChild(how, packed ? PackedPath() : DocPath(), peak)) state.SkipWithError("the case failed");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["MB"] = static_cast<double>(Document().size()) / 1e6;
}

#ifdef MESHSAX_BENCH_OPENMESH
// Our read against the bare parse and the OpenMesh build, each a process of its own, in turn.
void Paired(benchmark::State &state) {
  Document();
  long oursPeak = 0, peerPeak = 0;
  bool ok = true;
  RunPaired(state, [&] { ok = RunChild("ours", DocPath(), oursPeak) && ok; },
            [&] { ok = RunChild("openmesh", DocPath(), peerPeak) && ok; });
  if (!ok) state.SkipWithError("a case failed");
  state.counters["ours_peak_MiB"] = static_cast<double>(oursPeak) / 1024.0;
  state.counters["peer_peak_MiB"] = static_cast<double>(peerPeak) / 1024.0;
}
#endif

}  // namespace

#ifdef MESHSAX_BENCH_OPENMESH
BENCHMARK(Paired)->Name("Paired_ReadXVL3_vs_XercesSaxAndOpenMeshAddFace")->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
BENCHMARK_CAPTURE(Case, Ours_LoadShapeXVL, "load")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Case, Ours_LoadShapeXVL_Packed, "load", true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Case, Peer_Inflate, "inflate", true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Case, Ours_ReadXVL3, "ours")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Case, Peer_XercesSaxAndGenSfSets, "xerces")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Case, Ref_Expat, "expat")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Case, Ref_Libxml2Sax, "libxml2")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Case, Ref_Pugixml, "pugixml")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
  if (argc == 4 && !std::strcmp(argv[1], "--load")) {
    bool ok = RunCase(argv[2], argv[3]);
    std::printf("%ld\n", PeakResident());
    return ok ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
