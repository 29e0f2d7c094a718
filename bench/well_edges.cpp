// The edges of a well display's track, rebuilt at every drag step: rebuildTrackEdges (normals
// facing the eye, both offset curves, untangling and spike removal) on a deviated path of
// 10,000 and 100,000 points, beside a plain pass that offsets every point of the same path
// by a fixed vector into the same two edges, in the same run. The edges should grow linearly
// and stay within 20 times the plain pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "viewer/scene/bwd_file.h"
#include "viewer/shell/view_params.h"

namespace {

// A deviated well as the path interpolator writes it, sampled evenly in measured depth over
// 3,000 metres: vertical to the kick-off at 800 metres, a build of 3 degrees per 30 metres to
// 60 degrees while the azimuth turns from 40 to 70 degrees, then a tangent. Z is down.
BwdPath deviatedPath(int n) {
    constexpr double kDegrees = 3.14159265358979323846 / 180.0;
    BwdPath path;
    const double step = 3000.0 / (n - 1);
    double x = 0.0, y = 0.0, z = 0.0;
    for (int i = 0; i < n; ++i) {
        const double md = i * step;
        const double built = std::min(std::max(md - 800.0, 0.0) / 30.0 * 3.0, 60.0);
        const double inclination = built * kDegrees;
        const double azimuth = (40.0 + built / 2.0) * kDegrees;
        if (i > 0) {
            x += step * std::sin(inclination) * std::sin(azimuth);
            y += step * std::sin(inclination) * std::cos(azimuth);
            z -= step * std::cos(inclination);
        }
        path.x.push_back(x);
        path.y.push_back(y);
        path.z.push_back(z);
        path.depth.push_back(md);
    }
    return path;
}

void prepareView() {
    setModelExtents(-1000, -1000, -3000, 2000, 2000, 0);
    setZExaggeration(2.0f);
    gView.eyePoint[0] = 4000.0;
    gView.eyePoint[1] = -3000.0;
    gView.eyePoint[2] = 2500.0;
}

void BM_RebuildTrackEdges(benchmark::State& state) {
    prepareView();
    BwdPath path = deviatedPath(static_cast<int>(state.range(0)));
    BwdTrack track;
    track.path = &path;
    track.left = 0.0f;
    track.right = 100.0f;
    for (auto _ : state) {
        rebuildTrackEdges(track);
        benchmark::DoNotOptimize(track.rightX.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainOffsetPass(benchmark::State& state) {
    BwdPath path = deviatedPath(static_cast<int>(state.range(0)));
    BwdTrack track;
    const int m = path.count();
    const double offset[3] = {0.6, -0.8, 0.0};
    for (auto _ : state) {
        track.leftX.assign(m, 0.0);
        track.leftY.assign(m, 0.0);
        track.leftZ.assign(m, 0.0);
        track.rightX.assign(m, 0.0);
        track.rightY.assign(m, 0.0);
        track.rightZ.assign(m, 0.0);
        for (int i = 0; i < m; ++i) {
            track.leftX[i] = path.x[i];
            track.leftY[i] = path.y[i];
            track.leftZ[i] = path.z[i];
            track.rightX[i] = path.x[i] + 100.0 * offset[0];
            track.rightY[i] = path.y[i] + 100.0 * offset[1];
            track.rightZ[i] = path.z[i] + 100.0 * offset[2];
        }
        benchmark::DoNotOptimize(track.rightX.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_RebuildTrackEdges)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainOffsetPass)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
