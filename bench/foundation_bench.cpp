// Speed of the kernel foundation's hot paths: appending to strings and arrays, sorted lookups,
// and the matrix operations every frame uses.
#include "StrPtr.h"
#include "kadMatrix44.h"
#include "katArray.h"
#include "katRecord.h"
#include "katRegularArray.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// Each pass starts from an empty string, so the time covers the growth of the buffer as well as
// the writes. An item is one character, which makes the rates at 1,024 and 65,536 characters
// comparable.
static void BM_StrPtrAppendChars(benchmark::State &state)
{
    for (auto _ : state) {
        StrPtr s;
        for (int k = 0; k < state.range(0); ++k)
            s += 'x';
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StrPtrAppendChars)->Arg(1 << 10)->Arg(1 << 16);

static void BM_StrPtrDelimitTokens(benchmark::State &state)
{
    StrPtr text;
    for (int k = 0; k < state.range(0); ++k)
        text += "1.25 ";
    for (auto _ : state) {
        // Delimit takes tokens off the front of the string until none of it is left, so each pass
        // needs a fresh copy of the text; that copy is part of the time. The text is 4,096 x 5 =
        // 20,480 characters.
        StrPtr s(text);
        unsigned n = 0;
        while (s.StrLen()) {
            StrPtr token = s.Delimit(" ");
            n += token.StrLen();
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StrPtrDelimitTokens)->Arg(1 << 12);

static void BM_katArrayAppend(benchmark::State &state)
{
    for (auto _ : state) {
        katArray<unsigned> a;
        for (unsigned k = 0; k < static_cast<unsigned>(state.range(0)); ++k)
            a.Append(k);
        benchmark::DoNotOptimize(static_cast<unsigned *>(a));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_katArrayAppend)->Arg(1 << 10)->Arg(1 << 20);

static void BM_katRegularArraySearch(benchmark::State &state)
{
    katRegularArray<unsigned> a;
    // The keys are even numbers appended in ascending order, so the array is in sorted order as it
    // is built.
    for (unsigned k = 0; k < static_cast<unsigned>(state.range(0)); ++k)
        a.Append(k * 2);
    unsigned x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Search(x));
        // An odd step modulo a power of two visits every value before repeating, and switches
        // between even keys (present) and odd ones (absent). With 1,024 keys x goes 0, 1775, 1502.
        x = (x + 7919) % (2 * static_cast<unsigned>(state.range(0)));
    }
}
BENCHMARK(BM_katRegularArraySearch)->Arg(1 << 10)->Arg(1 << 16);

static void BM_katRecordInsertFind(benchmark::State &state)
{
    for (auto _ : state) {
        katRecord<unsigned, unsigned> r;
        unsigned x = 1;
        for (int k = 0; k < state.range(0); ++k) {
            // Unsigned arithmetic wraps modulo 2^32, and with this multiplier and increment no
            // value returns before all 2^32 have appeared, so no insert meets a duplicate key. The
            // first key is 1015568748.
            x = x * 1664525u + 1013904223u;
            r.Insert(x, x);
        }
        benchmark::DoNotOptimize(r.Find(x));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_katRecordInsertFind)->Arg(1 << 10)->Arg(1 << 14);

static void BM_katRecordNameLookup(benchmark::State &state)
{
    katRecord<NCStrPtr, int> r;
    char name[32];
    for (int k = 0; k < 256; ++k) {
        snprintf(name, sizeof name, "SlotName%03d", k);
        r.Insert(NCStrPtr(name), k);
    }
    // Differs from the stored SlotName128 in case only, so finding it depends on NCStrPtr ignoring
    // case.
    NCStrPtr key("SLOTNAME128");
    for (auto _ : state)
        benchmark::DoNotOptimize(r.Find(key));
}
BENCHMARK(BM_katRecordNameLookup);

static void BM_kadMatrix44Mul(benchmark::State &state)
{
    kadMatrix44 a(kadVector3(1, 2, 3), 0.3f, kadVector3(4, 5, 6)), b(kadVector3(0, 1, 0), 0.1f);
    for (auto _ : state) {
        // The matrix a is set up once outside the loop, so each pass works on what the last one
        // left in it.
        a.Mul(b);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_kadMatrix44Mul);

static void BM_kadMatrix44Invert(benchmark::State &state)
{
    kadMatrix44 a(kadVector3(1, 2, 3), 0.3f, kadVector3(4, 5, 6));
    for (auto _ : state) {
        // Unlike the product above, every pass has the same input; building the result matrix is
        // timed too.
        kadMatrix44 inv = a.GetInvert();
        benchmark::DoNotOptimize(inv.data());
    }
}
BENCHMARK(BM_kadMatrix44Invert);

BENCHMARK_MAIN();
