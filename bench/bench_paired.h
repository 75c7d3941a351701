#pragma once
// Ours and the peer's, turn about within each iteration, so that both meet the same load on a busy
// machine; which goes first alternates, so neither always finds the memory the other left.
// Counters: "ours_ms" and "peer_ms" (medians of wall time) and "ratio", the peer's time over ours
// (the median of the pairs): 1 means as fast as the peer, 0.5 half as fast.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

template <class Ours, class Peer>
void RunPaired(benchmark::State &state, Ours const &ours, Peer const &peer)
{
    using Clock = std::chrono::steady_clock;
    auto timed = [](auto const &run) {
        auto const t0 = Clock::now();
        run();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    std::vector<double> oursMs, peerMs, ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        double a, b;
        if (oursFirst) {
            a = timed(ours);
            b = timed(peer);
        } else {
            b = timed(peer);
            a = timed(ours);
        }
        oursFirst = !oursFirst;
        oursMs.push_back(a);
        peerMs.push_back(b);
        ratios.push_back(b / a);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["ours_ms"] = median(oursMs);
    state.counters["peer_ms"] = median(peerMs);
    state.counters["ratio"] = median(ratios);
}
