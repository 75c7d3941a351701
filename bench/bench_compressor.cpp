// The scene-file compressor against zlib level 6 on the same ~10 MB scene text: speed each way
// (bytes/s of text), the compressed size (counter "compressed") and, for decompression, the most
// heap the call holds at once besides the text buffer both sides fill (counter "peak_heap").
// DecompressVsZlib times both decompressions in turn and gives zlib's time over ours ("ratio").
#include "kaxCompressor.h"

#include "../kernel/cipher/tests/cipher_scene_text.h"

#include "bench_paired.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Heap held through operator new (ours) or zlib's allocation hooks (its side), and its peak.
size_t gHeldBytes = 0;
size_t gPeakBytes = 0;

[[gnu::noinline]] void *Hold(size_t size)
{
    void *block = std::malloc(size + 16);
    if (!block)
        return nullptr;
    *static_cast<size_t *>(block) = size;
    gHeldBytes += size;
    gPeakBytes = std::max(gPeakBytes, gHeldBytes);
    return static_cast<char *>(block) + 16;
}

[[gnu::noinline]] void Release(void *p)
{
    if (!p)
        return;
    void *block = static_cast<char *>(p) - 16;
    gHeldBytes -= *static_cast<size_t *>(block);
    std::free(block);
}

// Runs f once and gives the peak heap it held beyond what was held before it.
template <class F>
double PeakHeap(F &&f)
{
    const size_t before = gHeldBytes;
    gPeakBytes = before;
    f();
    return double(gPeakBytes - before);
}

const std::string &SceneText()
{
    static const std::string text = MakeSceneText(10 * 1024 * 1024);
    return text;
}

const uint8_t *TextBytes()
{
    return reinterpret_cast<const uint8_t *>(SceneText().data());
}

std::vector<uint8_t> ZlibCompress(const std::string &text)
{
    uLongf size = compressBound(text.size());
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef *>(text.data()), text.size(), 6) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

void KaxCompress(benchmark::State &state)
{
    std::vector<uint8_t> out;
    for (auto _ : state) {
        kaxCompressor::Compress(TextBytes(), SceneText().size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SceneText().size()));
    state.counters["compressed"] = double(out.size());
    state.counters["text"] = double(SceneText().size());
}

void KaxDecompress(benchmark::State &state)
{
    std::vector<uint8_t> stream, text;
    kaxCompressor::Compress(TextBytes(), SceneText().size(), stream);
    text.reserve(SceneText().size() + 64);
    state.counters["peak_heap"] = PeakHeap([&] {
        kaxCompressor::Decompress(stream.data(), stream.size(), SceneText().size(), text);
    });
    for (auto _ : state) {
        if (!kaxCompressor::Decompress(stream.data(), stream.size(), SceneText().size(), text))
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SceneText().size()));
    state.counters["compressed"] = double(stream.size());
}

void ZlibCompress6(benchmark::State &state)
{
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out = ZlibCompress(SceneText());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SceneText().size()));
    state.counters["compressed"] = double(out.size());
}

void *ZlibAlloc(void *, uInt items, uInt size)
{
    return Hold(size_t(items) * size);
}

void ZlibFree(void *, void *p)
{
    Release(p);
}

// What uncompress does, with zlib's allocations counted.
bool ZlibInflate(const std::vector<uint8_t> &stream, std::vector<uint8_t> &text)
{
    z_stream z{};
    z.zalloc = ZlibAlloc;
    z.zfree = ZlibFree;
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef *>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = text.data();
    z.avail_out = static_cast<uInt>(text.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    const bool whole = result == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    return whole;
}

void ZlibDecompress6(benchmark::State &state)
{
    const std::vector<uint8_t> stream = ZlibCompress(SceneText());
    std::vector<uint8_t> text(SceneText().size());
    state.counters["peak_heap"] = PeakHeap([&] { ZlibInflate(stream, text); });
    for (auto _ : state) {
        if (!ZlibInflate(stream, text))
            state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SceneText().size()));
    state.counters["compressed"] = double(stream.size());
}

// Both decompressions in turn within each iteration, so that a busy machine slows both alike;
// "ratio" is zlib's time over ours.
void DecompressVsZlib(benchmark::State &state)
{
    std::vector<uint8_t> stream, text;
    kaxCompressor::Compress(TextBytes(), SceneText().size(), stream);
    text.reserve(SceneText().size() + 64);
    const std::vector<uint8_t> zstream = ZlibCompress(SceneText());
    std::vector<uint8_t> ztext(SceneText().size());
    bool ok = true;
    RunPaired(
        state, [&] { ok &= kaxCompressor::Decompress(stream.data(), stream.size(), SceneText().size(), text); },
        [&] { ok &= ZlibInflate(zstream, ztext); });
    if (!ok)
        state.SkipWithError("decompression failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SceneText().size()));
}

} // namespace

void *operator new(size_t size)
{
    if (void *p = Hold(size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    Release(p);
}

void operator delete(void *p, size_t) noexcept
{
    Release(p);
}

BENCHMARK(KaxCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(KaxDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibCompress6)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDecompress6)->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressVsZlib)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
