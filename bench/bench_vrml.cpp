// Reading and realizing a generated ~20 MB VRML 97 scene, and Coin3D's reader on the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "SgNode.h"
#include "SgPartition.h"

#ifdef VRML_BENCH_COIN
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>
#endif

namespace {
// An indexed face set over an n x n grid below a few levels of grouping, beside many small shapes.
std::string WriteScene(std::size_t* bytes)
{
    std::string path = (std::filesystem::temp_directory_path() / "bench_vrml_scene.wrl").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return std::string();
    const int n = 600;
    std::fprintf(f, "#VRML V2.0 utf8\n# generated scene\nGroup {\n children [\n");
    for (int i = 0; i < 500; ++i)
        std::fprintf(f, "  Transform { translation %d 0 %d children [ Shape { appearance Appearance { material "
                        "Material { diffuseColor 0.%d 0.5 0.5 } } geometry Box { size 1 2 3 } } ] }\n",
                     i % 25, i / 25, i % 10);
    std::fprintf(f, "  Transform { scale 2 2 2 children [ Group { children [ Transform { rotation 0 1 0 0.5 children [\n");
    std::fprintf(f, "   Shape {\n    geometry IndexedFaceSet {\n     coord Coordinate { point [\n");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            std::fprintf(f, "      %.4f %.4f %.4f,\n", x * 0.01, y * 0.01, 0.001 * ((x * y) % 97));
    std::fprintf(f, "     ] }\n     coordIndex [\n");
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            int a = y * n + x;
            std::fprintf(f, "      %d, %d, %d, %d, -1,\n", a, a + 1, a + n + 1, a + n);
        }
    std::fprintf(f, "     ]\n     solid FALSE\n    }\n   }\n  ] } ] } ] }\n ]\n}\n");
    std::fclose(f);
    *bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
    return path;
}

const std::string& ScenePath(std::size_t* bytes)
{
    static std::size_t size = 0;
    static std::string path = WriteScene(&size);
    *bytes = size;
    return path;
}
}

static void BM_VrmlReadRealize(benchmark::State& state)
{
    std::size_t bytes = 0;
    const std::string& path = ScenePath(&bytes);
    for (auto _ : state) {
        SgPartition p;
        int status = p.Load(path.c_str());
        benchmark::DoNotOptimize(status);
        if (status != 0 || p.NumRootNodes() != 1)
            state.SkipWithError("scene not realized");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_VrmlReadRealize)->Unit(benchmark::kMillisecond);

#ifdef VRML_BENCH_COIN
static void BM_CoinReadAll(benchmark::State& state)
{
    std::size_t bytes = 0;
    const std::string& path = ScenePath(&bytes);
    SoDB::init();
    for (auto _ : state) {
        SoInput in;
        if (!in.openFile(path.c_str())) {
            state.SkipWithError("cannot open scene");
            break;
        }
        SoSeparator* root = SoDB::readAll(&in);
        if (!root) {
            state.SkipWithError("Coin refused the scene");
            break;
        }
        root->ref();
        root->unref();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CoinReadAll)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
