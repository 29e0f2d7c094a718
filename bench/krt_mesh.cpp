// The plotting kernel's perspective mesh with hidden lines removed (MSHVUE) beside the same
// mesh drawn without hiding: a 1000 x 1000 grid of smooth hills and valleys (a sum of a few
// sines, so that much of it is hidden) seen at an inclination of 30 degrees, into a device
// that only counts. The plain pass projects each of the 2 x 999 x 1000 mesh segments with
// qlcpvu and draws it through qliplt, in the mesh's own order, in the same run. Reported:
// mesh segments per second for both (MSHVUE's time includes building the horizon), their
// ratio, the words of the work array MSHVUE used and the segments the device received.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "krtdev/krt_internal.h"

namespace {

constexpr int kNodes = 1000;

long long gDeviceSegments = 0;

void countingDevice(int& op, int& /*unit*/, int& count, int& /*dimension*/, float* /*x*/,
                    float* /*y*/) {
    if ((op == 1 || op == 2) && count > 1) gDeviceSegments += count - 1;
}

std::vector<float> hillsAndValleys() {
    std::vector<float> z(size_t(kNodes) * kNodes);
    for (int j = 0; j < kNodes; ++j) {
        for (int i = 0; i < kNodes; ++i) {
            const float x = float(i), y = float(j);
            z[size_t(i) + size_t(j) * kNodes] = 60 * std::sin(x / 90) * std::cos(y / 110) +
                                                35 * std::sin((x + 2 * y) / 70) +
                                                20 * std::cos((3 * x - y) / 55);
        }
    }
    return z;
}

// A quiet plot with the page, window, grid and view of the benchmark.
void setUpView() {
    bgnplt();
    krtSetrpl(1, 6);
    krtSetDeviceCallback(countingDevice);
    krtSetpag(10, 10, 0, 0);
    krtSetwin(9, 9, 0.5f, 0.5f);
    krtSetxyg(kNodes, 0, float(kNodes - 1), kNodes, 0, float(kNodes - 1));
    krtSetvue(2.5f, 30, 30);
}

// Every mesh segment projected and drawn, no hiding: the lines of constant x, then of
// constant y, each alternately up and down as MSHVUE draws them.
void plainMesh(const std::vector<float>& z) {
    auto at = [&](int i, int j) { return z[size_t(i) + size_t(j) * kNodes]; };
    // Line `line` of constant x (columns) or constant y, its segments in alternating order.
    auto drawLine = [&](int line, bool columns) {
        float ax = 0, ay = 0, bx = 0, by = 0;
        for (int k = 0; k + 1 < kNodes; ++k) {
            const int a = line % 2 == 0 ? k : kNodes - 1 - k, b = line % 2 == 0 ? a + 1 : a - 1;
            const int ia = columns ? line : a, ja = columns ? a : line;
            const int ib = columns ? line : b, jb = columns ? b : line;
            qlcpvu(float(ia), float(ja), at(ia, ja), ax, ay);
            qlcpvu(float(ib), float(jb), at(ib, jb), bx, by);
            qliplt(ax, ay, 2);
            qliplt(bx, by, 1);
        }
    };
    for (int i = 0; i < kNodes; ++i) drawLine(i, true);
    for (int j = 0; j < kNodes; ++j) drawLine(j, false);
    qliplt(0, 0, 3);
}

void meshHiddenAndPlain(benchmark::State& state) {
    std::vector<float> z = hillsAndValleys();
    std::vector<int> work(size_t(state.range(0)));
    const double segments = 2.0 * (kNodes - 1) * kNodes;
    std::vector<double> ratios;
    double hiddenSeconds = 0, plainSeconds = 0;
    long long hiddenDrawn = 0;
    int wordsUsed = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        setUpView();
        gDeviceSegments = 0;
        const auto start = Clock::now();
        krtMshvue(z.data(), kNodes, kNodes, work.data(), int(work.size()));
        const double hidden = std::chrono::duration<double>(Clock::now() - start).count();
        hiddenDrawn = gDeviceSegments;
        wordsUsed = int(gKrtViewState.horizon.wordsUsed);
        if (gKrtViewState.horizon.overflow != 0) state.SkipWithError("work array too small");

        // The view stays set up: the same segments without hiding.
        const auto plainStart = Clock::now();
        plainMesh(z);
        const double plain = std::chrono::duration<double>(Clock::now() - plainStart).count();
        endplt();
        state.SetIterationTime(hidden);
        hiddenSeconds += hidden;
        plainSeconds += plain;
        ratios.push_back((segments / hidden) / (segments / plain));
    }
    krtSetDeviceCallback(plotFileDevice);
    std::sort(ratios.begin(), ratios.end());
    const double n = double(ratios.size());
    state.counters["mesh_Mseg_per_s"] = segments * n / hiddenSeconds * 1e-6;
    state.counters["plain_Mseg_per_s"] = segments * n / plainSeconds * 1e-6;
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["words_used"] = wordsUsed;
    state.counters["drawn_segments"] = double(hiddenDrawn);
}

BENCHMARK(meshHiddenAndPlain)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
