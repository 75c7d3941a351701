// Speed of the geometric kernel's base: pools against the heap, array growth and
// sharing, tolerance tests and the value codec.
#include <benchmark/benchmark.h>

#include <vector>

#include "brArray.h"
#include "brEps.h"
#include "brMemory.h"
#include "brStr.h"

namespace {

// A pointer and an unsigned, 16 bytes with padding on a 64-bit platform. It has no operator new of
// its own, so its blocks come from the global heap.
struct HeapCounter {
  void *vtbl;
  unsigned hdr;
};

void BM_CounterPoolNewDelete(benchmark::State &state) {
  std::vector<brCounter *> live(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // The whole batch is live before the first delete, so the allocator must supply 16 or 4,096
    // distinct blocks, and they go back in the order they were taken. An item is one new and
    // delete pair.
    for (auto &c : live) c = new brCounter(1);
    for (auto *c : live) delete c;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CounterPoolNewDelete)->Arg(16)->Arg(4096);

void BM_HeapNewDelete(benchmark::State &state) {
  std::vector<HeapCounter *> live(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (auto &c : live) {
      c = new HeapCounter{nullptr, 1};
      // Without this the compiler may remove a new and delete pair whose block nobody looks at.
      benchmark::DoNotOptimize(c);
    }
    for (auto *c : live) delete c;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeapNewDelete)->Arg(16)->Arg(4096);

void BM_ArrayAppendInt(benchmark::State &state) {
  for (auto _ : state) {
    brArray<int> a;
    for (int i = 0; i < state.range(0); ++i) a.Insert(i, -1);
    benchmark::DoNotOptimize(a.Data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayAppendInt)->Arg(1000)->Arg(100000);

void BM_ArrayShareHandle(benchmark::State &state) {
  brArray<double> a(1000);
  for (auto _ : state) {
    // The time covers making the handle, the Data call and dropping the handle at the end of the
    // pass.
    brArray<double> b(a);
    benchmark::DoNotOptimize(b.Data());
  }
}
BENCHMARK(BM_ArrayShareHandle);

void BM_EpsIsZero2(benchmark::State &state) {
  brEps eps;
  std::vector<double> v(1024);
  // Runs from 0 to 1.023e-12 in steps of 1e-15.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i) * 1e-15;
  for (auto _ : state) {
    int n = 0;
    for (double x : v) n += eps.IsZero2(x, -1.0);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_EpsIsZero2);

void BM_StrDoublesText(benchmark::State &state) {
  brStr codec;
  std::vector<double> v(256), back(256);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = 1.0 / (static_cast<double>(i) + 3.0);
  // Room for 33 characters per value plus 8 spare, 8,456 in all. The newline goes in at index n,
  // so the encoded length must stay below that.
  std::vector<char> buf(256 * 33 + 8);
  for (auto _ : state) {
    int n = codec.Encode(1, buf.data(), static_cast<int>(buf.size()), brStrDouble, 256, v.data());
    buf[static_cast<std::size_t>(n)] = '\n';
    // The length passed is n + 1 so that the newline is included. An item is one double written
    // and read back.
    codec.Decode(1, buf.data(), n + 1, brStrDouble, 256, back.data());
    benchmark::DoNotOptimize(back.data());
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_StrDoublesText);

}  // namespace

BENCHMARK_MAIN();
