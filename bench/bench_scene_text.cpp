// Writing and reading a scene text of about 10 MB made of value elements (numbers, vectors,
// matrices, dictionaries, lists) in memory; the byte rates are the figures to watch. pugixml
// parses the same bytes and saves the tree it parsed, as the peer of the two. The goals: reading at
// least 0.2 of pugixml's speed, writing at least 0.5 (the "ratio" of the paired runs). The paired
// runs also give each side's peak heap use during one run (ours_peak_MiB, peer_peak_MiB): the
// most heap memory held at once beyond what was held when the run began.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "kaxColor.h"
#include "kaxDictionary.h"
#include "kaxList.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxPosition.h"
#include "kaxSerializer.h"
#include "kaxStream.h"
#include "kaxString.h"
#include "kaxTextBufferIO.h"
#include "kaxVector3.h"

#include "bench_paired.h"

// Heap use, counted by wrapping the C library's allocator (operator new and pugixml allocate
// through it). Counting is on only for the runs that measure it, which are not timed.
namespace heap {
std::atomic<bool> counting{false};
std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};

void Taken(void *p)
{
    if (!p || !counting.load(std::memory_order_relaxed))
        return;
    long long const now = inUse.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long top = peak.load();
    while (now > top && !peak.compare_exchange_weak(top, now)) {
    }
}

void Given(void *p)
{
    if (p && counting.load(std::memory_order_relaxed))
        inUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

// The most bytes held at once while `run` ran, beyond those held when it began. Blocks taken
// before and given back during the run count as given back, so the figure may come out low by
// them; the runs measured free only what they took.
template <class Run>
double PeakMiB(Run const &run)
{
    inUse = 0;
    peak = 0;
    counting = true;
    run();
    counting = false;
    return static_cast<double>(peak.load()) / (1024.0 * 1024.0);
}
} // namespace heap

extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
void __libc_free(void *);

void *malloc(std::size_t n)
{
    void *p = __libc_malloc(n);
    heap::Taken(p);
    return p;
}

void *calloc(std::size_t count, std::size_t n)
{
    void *p = __libc_calloc(count, n);
    heap::Taken(p);
    return p;
}

void *realloc(void *old, std::size_t n)
{
    if (!old)
        return malloc(n);
    if (!heap::counting.load(std::memory_order_relaxed))
        return __libc_realloc(old, n);
    long long const before = static_cast<long long>(malloc_usable_size(old));
    void *p = __libc_realloc(old, n);
    if (p) {
        // A block that moved was held twice while it was copied.
        if (p != old)
            heap::Taken(p), heap::inUse.fetch_sub(before);
        else
            heap::inUse.fetch_sub(before), heap::Taken(p);
    } else if (n == 0) {
        heap::inUse.fetch_sub(before);
    }
    return p;
}

void free(void *p)
{
    heap::Given(p);
    __libc_free(p);
}

void *memalign(std::size_t alignment, std::size_t n)
{
    void *p = __libc_memalign(alignment, n);
    heap::Taken(p);
    return p;
}

void *aligned_alloc(std::size_t alignment, std::size_t n)
{
    return memalign(alignment, n);
}

int posix_memalign(void **out, std::size_t alignment, std::size_t n)
{
    void *p = memalign(alignment, n);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}

namespace {

// One list of groups; each group is a dictionary of assorted values.
kaxList const &Scene()
{
    static kaxList const *scene = [] {
        auto *list = new kaxList();
        for (int i = 0; list->GetLength() < 9000; ++i) {
            kaxDictionary group;
            kadDictionary &d = group.data();
            d.Add(StrPtr("count"), kaxNumber(i));
            d.Add(StrPtr("weight"), kaxNumber(i * 0.37));
            d.Add(StrPtr("name"), kaxString(StrPtr(("item number " + std::to_string(i)).c_str())));
            d.Add(StrPtr("colour"), kaxColor(0.25f, 0.5f, 0.75f, 0.5f));
            d.Add(StrPtr("place"), kaxPosition(i * 1.5f, -2.25f, 3.125f));
            d.Add(StrPtr("normal"), kaxVector3(0.0f, 0.70710677f, 0.70710677f));
            d.Add(StrPtr("matrix"), kaxMatrix44(kadMatrix44(kadVector3(0, 1, 0), 0.1f * i, kadVector3(i, 2, 3))));
            kaxList numbers;
            for (int k = 0; k < 8; ++k)
                numbers.Add(kaxNumber(k * 1.1 + i));
            d.Add(StrPtr("numbers"), numbers);
            list->Add(group);
        }
        return list;
    }();
    return *scene;
}

std::string const &SceneText()
{
    static std::string const text = [] {
        kaxTextBufferIO io;
        io.Open();
        kaxSerializer s;
        s.SetIO(&io);
        s.Write(&Scene());
        return std::string(static_cast<char const *>(io));
    }();
    return text;
}

void BM_WriteSceneText(benchmark::State &state)
{
    kaxList const &scene = Scene();
    std::size_t bytes = 0;
    for (auto _ : state) {
        kaxTextBufferIO io;
        io.Open();
        kaxSerializer s;
        s.SetIO(&io);
        bool ok = s.Write(&scene);
        benchmark::DoNotOptimize(ok);
        bytes = io.StrLen();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WriteSceneText)->Unit(benchmark::kMillisecond);

void BM_ReadSceneText(benchmark::State &state)
{
    std::string const &text = SceneText();
    kaxStream io(reinterpret_cast<unsigned char const *>(text.data()), static_cast<unsigned>(text.size()));
    io.Open();
    for (auto _ : state) {
        io.SetCurrentPos(0);
        kaxSerializer s;
        s.SetIO(&io);
        s.ReadTag();
        kaxObject *o = s.CreateObject();
        benchmark::DoNotOptimize(o);
        delete o;
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadSceneText)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State &state)
{
    std::string const &text = SceneText();
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
        if (!r)
            state.SkipWithError("pugixml refused the text");
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(void const *data, std::size_t size) override { out.append(static_cast<char const *>(data), size); }
};

void BM_PugixmlSave(benchmark::State &state)
{
    pugi::xml_document doc;
    doc.load_buffer(SceneText().data(), SceneText().size());
    std::size_t bytes = 0;
    for (auto _ : state) {
        StringWriter w;
        doc.save(w, "\t");
        bytes = w.out.size();
        benchmark::DoNotOptimize(w.out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_PugixmlSave)->Unit(benchmark::kMillisecond);

// Both sides timed in turn (RunPaired), then once more each, untimed, counting the heap.
template <class Ours, class Peer>
void RunPairedWithHeap(benchmark::State &state, Ours const &ours, Peer const &peer)
{
    RunPaired(state, ours, peer);
    state.counters["ours_peak_MiB"] = heap::PeakMiB(ours);
    state.counters["peer_peak_MiB"] = heap::PeakMiB(peer);
}

void BM_ReadVsPugixml(benchmark::State &state)
{
    std::string const &text = SceneText();
    kaxStream io(reinterpret_cast<unsigned char const *>(text.data()), static_cast<unsigned>(text.size()));
    io.Open();
    RunPairedWithHeap(
        state,
        [&] {
            io.SetCurrentPos(0);
            kaxSerializer s;
            s.SetIO(&io);
            s.ReadTag();
            kaxObject *o = s.CreateObject();
            benchmark::DoNotOptimize(o);
            delete o;
        },
        [&] {
            pugi::xml_document doc;
            doc.load_buffer(text.data(), text.size());
            benchmark::DoNotOptimize(doc.first_child());
        });
}
BENCHMARK(BM_ReadVsPugixml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WriteVsPugixml(benchmark::State &state)
{
    kaxList const &scene = Scene();
    pugi::xml_document doc;
    doc.load_buffer(SceneText().data(), SceneText().size());
    RunPairedWithHeap(
        state,
        [&] {
            kaxTextBufferIO io;
            io.Open();
            kaxSerializer s;
            s.SetIO(&io);
            bool ok = s.Write(&scene);
            benchmark::DoNotOptimize(ok);
        },
        [&] {
            StringWriter w;
            doc.save(w, "\t");
            benchmark::DoNotOptimize(w.out.data());
        });
}
BENCHMARK(BM_WriteVsPugixml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Freed memory stays with the process, so neither side pays for fresh pages because the other
    // ran before it (page faults cost a great deal on virtual machines).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
