// The scene-file compressor against zlib level 6 on the same ~10 MB scene text: speed each way
// (bytes/s of text) and the compressed size (counter "compressed").
#include "kaxCompressor.h"

#include "../kernel/cipher/tests/cipher_scene_text.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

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

void ZlibDecompress6(benchmark::State &state)
{
    const std::vector<uint8_t> stream = ZlibCompress(SceneText());
    std::vector<uint8_t> text(SceneText().size());
    for (auto _ : state) {
        uLongf size = text.size();
        if (uncompress(text.data(), &size, stream.data(), stream.size()) != Z_OK || size != text.size())
            state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SceneText().size()));
    state.counters["compressed"] = double(stream.size());
}

} // namespace

BENCHMARK(KaxCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(KaxDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibCompress6)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDecompress6)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
