// Costs of the platform calls the kernel makes at start-up and while loading scenes.
#include "windows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string scratch(const char* leaf)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + "kax-bench-" + std::to_string(getpid()) + "-" + leaf;
}

// One value read the way the kernel reads INSTALLDIR, from a registry holding n keys.
void BM_RegistryQuery(benchmark::State& state)
{
    const std::string file = scratch("registry");
    setenv("KAX_REGISTRY", file.c_str(), 1);
    unlink(file.c_str());
    for (int i = 0; i < state.range(0); ++i) {
        HKEY k;
        std::string key = "SOFTWARE\\Orvel\\Key" + std::to_string(i);
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
        RegSetValueExA(k, "INSTALLDIR", 0, REG_SZ, reinterpret_cast<const BYTE*>("/opt/stellarix"), 15);
        RegCloseKey(k);
    }
    for (auto _ : state) {
        HKEY k;
        char buf[260];
        DWORD size = sizeof buf, type;
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Key0", 0, KEY_READ, &k);
        benchmark::DoNotOptimize(RegQueryValueExA(k, "INSTALLDIR", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size));
        RegCloseKey(k);
    }
    unlink(file.c_str());
    unlink((file + ".lock").c_str());
}
BENCHMARK(BM_RegistryQuery)->Arg(4)->Arg(256);

// The class manager's work per library: size, block, "ClassName".
void BM_VersionClassName(benchmark::State& state)
{
    const char* lib = KAX_BENCH_LIBRARY;
    for (auto _ : state) {
        DWORD size = GetFileVersionInfoSizeA(lib, nullptr);
        std::vector<char> block(size ? size : 1);
        void* text = nullptr;
        UINT len = 0;
        if (size && GetFileVersionInfoA(lib, 0, size, block.data()))
            VerQueryValueA(block.data(), "\\StringFileInfo\\041104B0\\ClassName", &text, &len);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_VersionClassName);

void BM_TempFileName(benchmark::State& state)
{
    const std::string dir = scratch("tmp");
    CreateDirectoryA(dir.c_str(), nullptr);
    std::vector<std::string> made;
    for (auto _ : state) {
        char name[MAX_PATH];
        if (GetTempFileNameA(dir.c_str(), "SXT", 0, name))
            made.emplace_back(name);
        if (made.size() >= 4096) { // keep the folder small so the search for a free name stays short
            state.PauseTiming();
            for (const auto& m : made)
                unlink(m.c_str());
            made.clear();
            state.ResumeTiming();
        }
    }
    for (const auto& m : made)
        unlink(m.c_str());
    RemoveDirectoryA(dir.c_str());
}
BENCHMARK(BM_TempFileName);

} // namespace

BENCHMARK_MAIN();
