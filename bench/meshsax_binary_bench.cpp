// XVL3 documents with embedded data: one "Binary" of 50 MB of base64 text (lines of 76
// characters) that a texture names. Ours: the whole read of the document into a kernel model
// (the parse, the base64 decoding into the data block and the texture completed from it), and
// the reader's base64 decoder alone on the same text (in this process, the decoding alone timed).
// Peer: coreutils `base64 -d` decoding the same text from a file of its own into /dev/null. The
// read and the peer run as processes of their own (this program started again, or the tool),
// timed from start to exit; peak_MiB is that process's own peak resident memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "brFileXVL3SaxRead.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brWorld.h"

extern char **environ;

namespace {

constexpr long kText = 50'000'000;  // base64 characters, line ends not counted

std::string Stem() { return "/tmp/meshsax_binary_bench_" + std::to_string(getuid()); }
std::string DocPath() { return Stem() + ".xv3"; }
std::string TextPath() { return Stem() + ".b64"; }

// The base64 text of kText * 3 / 4 pseudo-random bytes, in lines of 76 characters.
std::string MakeText() {
  static char const k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string t;
  t.reserve(static_cast<size_t>(kText + kText / 76 + 2));
  unsigned x = 12345;
  for (long i = 0; i < kText; i++) {
    x = x * 1103515245u + 12345u;
    t += k[x >> 26];
    if (i % 76 == 75) t += '\n';
  }
  t += '\n';
  return t;
}

// Written once per run into two files, each beside its final name and renamed over it.
void Files() {
  static bool done = [] {
    std::string text = MakeText();
    auto put = [](std::string const &path, std::string const &a, std::string const &b,
                  std::string const &c) {
      std::string tmp = path + ".tmp" + std::to_string(getpid());
      {
        std::ofstream out(tmp, std::ios::binary);
        out << a << b << c;
      }
      std::rename(tmp.c_str(), path.c_str());
    };
    put(DocPath(),
        "<?xml version=\"1.0\"?>\n<XVL3 version=\"3\">\n<Textures><Texture Id=\"t\" bin=\"_BinImg\"/>"
        "</Textures>\n<Binaries><Binary Id=\"_BinImg\" format=\"PNG\">\n",
        text, "</Binary></Binaries>\n</XVL3>\n");
    put(TextPath(), "", text, "");
    return true;
  }();
  (void)done;
}

std::string ReadFile(std::string const &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- the cases of this program, each run in a child --------------------------------------------

bool Ours() {
  if (brStartKernel() != 0) return false;
  brPropOp::Cur();
  bool ok = false;
  {
    brFileXVL3SaxRead ctx(nullptr, nullptr);
    brModel *m = ctx.Read(nullptr, nullptr, DocPath().c_str(), 1, nullptr, nullptr, nullptr, nullptr);
    ok = m && brPropOp::Cur()->GetTxtTab(m, 1).TxtSize() == kText / 4 * 3;
  }
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
  return ok;
}

// Starts the program (this one with a case name, or the tool) with stdin and stdout as given
// and waits; its peak resident memory in KiB.
bool Spawn(char *const argv[], char const *in, long &peakKiB) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in) posix_spawn_file_actions_addopen(&actions, 0, in, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return false;
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) return false;
  peakKiB = use.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Case(benchmark::State &state, char const *how) {
  Files();
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    state.SkipWithError("no program path");
    return;
  }
  self[n] = 0;
  bool peer = !std::strcmp(how, "base64");
  std::string text = TextPath();
  char *ours[] = {self, const_cast<char *>("--case"), const_cast<char *>(how), nullptr};
  char *tool[] = {const_cast<char *>("base64"), const_cast<char *>("-d"), nullptr};
  long peak = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!Spawn(peer ? tool : ours, peer ? text.c_str() : nullptr, peak)) state.SkipWithError("the case failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["text_MB"] = static_cast<double>(kText) / 1e6;
}

// The reader's decoder alone, in this process, on the text widened to the parser's UTF-16 units
// beforehand; only the decoding is timed.
void Decoder(benchmark::State &state) {
  Files();
  if (brStartKernel() != 0) {
    state.SkipWithError("no kernel");
    return;
  }
  std::string text = ReadFile(TextPath());
  std::u16string wide(text.begin(), text.end());
  text = std::string();
  {
    brFileXVL3Impl impl;
    brModel *m = impl.PrepareRead(nullptr, 0);
    std::string out(static_cast<size_t>(kText / 4 * 3), '\0');
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      int cap = static_cast<int>(out.size());
      impl.DecodeBase64(wide.c_str(), reinterpret_cast<unsigned char *>(out.data()), &cap);
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (cap != kText / 4 * 3) state.SkipWithError("short decoding");
    }
    brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
  }
  brWorld::Cleanup(brCurWorld);
  brWorld::Close();
  state.counters["text_MB"] = static_cast<double>(kText) / 1e6;
}

}  // namespace

BENCHMARK_CAPTURE(Case, Ours_ReadXVL3Binary, "read")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Case, Peer_CoreutilsBase64, "base64")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// In this process: after the cases that measure their own peaks.
BENCHMARK(Decoder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
  if (argc == 3 && !std::strcmp(argv[1], "--case")) {
    bool ok = !std::strcmp(argv[2], "read") && Ours();
    return ok ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
