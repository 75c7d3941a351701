// A large box tree: 100,000 boxes (100 groups of 999 leaves under one root), a number slot of
// 10,000 leaves connected to the root's slot, a Set on that slot reaching all of them, and the
// whole tree saved to and loaded from a scene file. The load is also timed as a whole process
// (this program started again to load the file and end), beside Coin3D reading the same boxes as
// an Inventor file the same way; the counter peak_MiB is the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::string InventorPath()
{
    return std::string(P_tmpdir) + "/bench_box_tree.iv";
}

// The same boxes for Coin3D: a Separator per box (named by its ID), holding the box's view as a
// Transform, its slot as an Info, then its children.
void WriteInventor(std::ostream &out, kaxSimpleBox const *box, bool withSlot)
{
    char id[32];
    std::snprintf(id, sizeof id, "b%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(box)));
    out << "DEF " << id << " Separator {\n Transform { rotation 1 0 0 0 translation 0 0 0 }\n";
    if (withSlot)
        out << " Info { string \"Value 0\" }\n";
    for (unsigned i = 0; i < box->RefChildren().GetLength(); ++i) {
        kaxSimpleBox const *child = box->RefChildren()[i];
        WriteInventor(out, child, child->RefChildren().GetLength() == 0);
    }
    out << "}\n";
}

// Both files of the same tree, made once per run.
void MakeFiles()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    kaxWin32CoreKernel kernel;
    kaxSimpleBox *root = BuildTree(kernel, true);
    kernel.Save(root, ScenePath().c_str(), false, nullptr);
    std::ofstream out(InventorPath());
    out << "#Inventor V2.1 ascii\n\n";
    WriteInventor(out, root, true);
    root->Destroy();
}

// Starts this program again to load `path` with `how` ("kac" or "iv"); it answers its peak
// resident memory (KiB) on a pipe, read into `peak`.
bool RunLoader(char const *how, std::string const &path, long &peak)
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = 0;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char *argv[] = {self, const_cast<char *>("--load"), const_cast<char *>(how), const_cast<char *>(path.c_str()),
                    nullptr};
    pid_t pid;
    bool const spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char answer[64] = {};
    if (spawned && read(fds[0], answer, sizeof answer - 1) < 0)
        answer[0] = 0;
    close(fds[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid)
        return false;
    peak = std::atol(answer);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident memory of this process in KiB.
long PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void LoadProcess(benchmark::State &state, char const *how, std::string const &path)
{
    MakeFiles();
    long peak = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!RunLoader(how, path, peak))
            state.SkipWithError("the loader failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

void BM_LoadTreeProcess(benchmark::State &state)
{
    LoadProcess(state, "kac", ScenePath());
}
BENCHMARK(BM_LoadTreeProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CoinReadTreeProcess(benchmark::State &state)
{
    LoadProcess(state, "iv", InventorPath());
}
BENCHMARK(BM_CoinReadTreeProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The loader: reads the file and ends; what it read goes with the process.
int Load(char const *how, char const *path)
{
    bool ok;
    if (std::strcmp(how, "kac") == 0) {
        kaxWin32CoreKernel kernel;
        ok = kernel.Load(path, nullptr, nullptr) != nullptr;
    } else {
        SoDB::init();
        SoInput in;
        ok = in.openFile(path) && SoDB::readAll(&in) != nullptr;
    }
    std::printf("%ld\n", PeakResident());
    std::fflush(stdout);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
        std::_Exit(Load(argv[2], argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
