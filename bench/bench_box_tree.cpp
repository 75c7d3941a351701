// A large box tree: 100,000 boxes (100 groups of 999 leaves under one root), a number slot of
// 10,000 leaves connected to the root's slot, a Set on that slot reaching all of them, and the
// whole tree saved to and loaded from a scene file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "kaxNumber.h"
#include "kaxSimpleBox.h"
#include "kaxWin32CoreKernel.h"

namespace {

constexpr int kGroups = 100;
constexpr int kLeavesPerGroup = 999;
constexpr int kConnected = 10000;
StrPtr const kSlot("Value");

kaxSimpleBox *NewBox(kaxCoreKernel &kernel)
{
    return kernel.CreateBoxInstance(StrPtr("SimpleBox"));
}

// The root and every leaf hold "Value"; the first kConnected leaves share the root's.
kaxSimpleBox *BuildTree(kaxCoreKernel &kernel, bool connect)
{
    kaxNumber zero(0);
    kaxSimpleBox *root = NewBox(kernel);
    root->AddSlot(kSlot, &zero, StrPtr("value"));
    int connected = 0;
    for (int g = 0; g < kGroups; ++g) {
        kaxSimpleBox *group = NewBox(kernel);
        group->Compose(root);
        for (int l = 0; l < kLeavesPerGroup; ++l) {
            kaxSimpleBox *leaf = NewBox(kernel);
            leaf->AddSlot(kSlot, &zero, StrPtr("value"));
            leaf->Compose(group);
            if (connect && connected < kConnected) {
                leaf->SetPrimarySlot(kSlot);
                if (leaf->Connect(root, kSlot))
                    ++connected;
            }
        }
    }
    return root;
}

std::string ScenePath()
{
    return std::string(P_tmpdir) + "/bench_box_tree.kac";
}

void BM_BuildTree(benchmark::State &state)
{
    kaxWin32CoreKernel kernel;
    for (auto _ : state) {
        kaxSimpleBox *root = BuildTree(kernel, false);
        state.PauseTiming();
        root->Destroy();
        state.ResumeTiming();
    }
    state.counters["boxes"] = 1 + kGroups * (1 + kLeavesPerGroup);
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConnectSlots(benchmark::State &state)
{
    kaxWin32CoreKernel kernel;
    for (auto _ : state) {
        kaxSimpleBox *root = BuildTree(kernel, true);
        state.PauseTiming();
        root->Destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConnectSlots)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SetSharedSlot(benchmark::State &state)
{
    kaxWin32CoreKernel kernel;
    kaxSimpleBox *root = BuildTree(kernel, true);
    int n = 0;
    for (auto _ : state) {
        kaxNumber value(++n);
        root->Set(kSlot, &value);
    }
    // Every connected leaf sees the last value.
    kaxSimpleBox *leaf = root->RefChildren()[0]->RefChildren()[0];
    auto const *seen = dynamic_cast<kaxNumber const *>(leaf->Gimme(kSlot));
    if (!seen || static_cast<int>(*seen) != n)
        state.SkipWithError("the value did not reach a connected leaf");
    state.counters["sharing"] = kConnected + 1;
    root->Destroy();
}
BENCHMARK(BM_SetSharedSlot)->Unit(benchmark::kMicrosecond);

void BM_SaveTree(benchmark::State &state)
{
    kaxWin32CoreKernel kernel;
    kaxSimpleBox *root = BuildTree(kernel, true);
    std::string const path = ScenePath();
    for (auto _ : state)
        if (!kernel.Save(root, path.c_str(), false, nullptr))
            state.SkipWithError("save failed");
    root->Destroy();
}
BENCHMARK(BM_SaveTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadTree(benchmark::State &state)
{
    kaxWin32CoreKernel kernel;
    std::string const path = ScenePath();
    {
        kaxSimpleBox *root = BuildTree(kernel, true);
        kernel.Save(root, path.c_str(), false, nullptr);
        root->Destroy();
    }
    for (auto _ : state) {
        kaxSimpleBox *root = kernel.Load(path.c_str(), nullptr, nullptr);
        state.PauseTiming();
        if (!root)
            state.SkipWithError("load failed");
        else
            root->Destroy();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
BENCHMARK_MAIN();
