// Unpacking one 200 MB gzip member into a file: the packed-stream layer's xvlUncompressFile against
// zlib's gzread writing the same file, turn about (bench_paired.h). Counters: "ours_ms", "peer_ms",
// "ratio" (the peer's time over ours) and the peak resident growth of each side in one run
// ("ours_peak_kb", "peer_peak_kb", from the kernel's high-water mark, reset before each side).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_paired.h"
#include "bench_peak.h"
#include "xvlPacked.h"

namespace {

constexpr size_t kTextBytes = 200u << 20;

std::string Folder() {
  char const *dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/bench_packed." + std::to_string(getpid());
}

// A VRML-like text of numbers, packed once at level 6 by zlib's gz writer.
std::string const &PackedFile() {
  static std::string const path = [] {
    std::string p = Folder() + ".wrl.gz";
    gzFile g = gzopen(p.c_str(), "wb6");
    std::string line;
    unsigned x = 1;
    size_t written = 0;
    char buf[64];
    while (written < kTextBytes) {
      line.clear();
      for (int i = 0; i < 3; i++) {
        x = x * 1664525u + 1013904223u;
        std::snprintf(buf, sizeof buf, "%.4f ", (x >> 8) / 16777216.0 * 100.0 - 50.0);
        line += buf;
      }
      line += ",\n";
      gzwrite(g, line.data(), static_cast<unsigned>(line.size()));
      written += line.size();
    }
    gzclose(g);
    return p;
  }();
  return path;
}


void Ours(std::string const &out) {
  if (xvlUncompressFile(PackedFile().c_str(), out.c_str()) != 0) std::abort();
}

void Peer(std::string const &out) {
  gzFile g = gzopen(PackedFile().c_str(), "rb");
  FILE *f = std::fopen(out.c_str(), "wb");
  if (!g || !f) std::abort();
  std::vector<char> buf(16384);
  int n;
  while ((n = gzread(g, buf.data(), static_cast<unsigned>(buf.size()))) > 0)
    if (std::fwrite(buf.data(), 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) std::abort();
  if (n < 0) std::abort();
  std::fclose(f);
  gzclose(g);
}

void UnpackVsGzread(benchmark::State &state) {
  std::string const ours = Folder() + ".ours", peer = Folder() + ".peer";
  PackedFile();
  RunPaired(state, [&] { Ours(ours); }, [&] { Peer(peer); });
  state.counters["ours_peak_kb"] = static_cast<double>(PeakGrowthKb([&] { Ours(ours); }));
  state.counters["peer_peak_kb"] = static_cast<double>(PeakGrowthKb([&] { Peer(peer); }));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(kTextBytes));
  std::remove(ours.c_str());
  std::remove(peer.c_str());
}
BENCHMARK(UnpackVsGzread)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::remove(PackedFile().c_str());
  return 0;
}
