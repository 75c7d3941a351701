// Approximation of composite shells.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
