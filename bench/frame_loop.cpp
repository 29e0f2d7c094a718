// The redraw frame of the main model window on an empty scene (no model loaded, every
// default layer switch), beside a bare clear and swap of the same window in the same run:
// the difference is what the frame itself costs before any layer draws. Needs a display
// (run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_frame_loop).
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_frames.h"
#include "bench/bench_windows.h"
#include "platform/events.h"
#include "platform/window.h"
#include "viewer/shell/events.h"
#include "viewer/shell/mouse_view.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

namespace {

void drain() {
    PlatformMessage message;
    while (platformPeekMessage(message, true)) {
    }
}

// The main model and menu windows, made once for the run.
bool setUpWindows() {
    static bool ready = false;
    if (ready) return true;
    if (!openBenchWindows("bench_frame_loop", "800x600+10+20", "300x900+900+0")) return false;
    drain();
    setModelExtents(0, 0, 0, 1000, 1000, 200);
    setLookPoint(500, 500, 100, 0, -1);
    ready = true;
    return true;
}

void BM_BareSwap(benchmark::State& state) {
    if (!setUpWindows()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        makeWindowCurrent(kMainWindowId);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        swapBuffers();
        drain();
    }
}
BENCHMARK(BM_BareSwap)->Unit(benchmark::kMicrosecond);

void BM_FrameLoopEmptyScene(benchmark::State& state) {
    if (!setUpWindows()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        redrawModelWindows(kMainWindowId);
        drain();
    }
}
BENCHMARK(BM_FrameLoopEmptyScene)->Unit(benchmark::kMicrosecond);

// The two above interleaved, frame by frame, so that both meet the same load of the machine:
// the medians of each and of their ratio (empty scene / bare swap; target 1.5 or less).
void BM_EmptySceneAgainstBareSwap(benchmark::State& state) {
    if (!setUpWindows()) {
        state.SkipWithError("no display");
        return;
    }
    FrameComparison comparison;
    for (auto _ : state) {
        double start = benchSeconds();
        makeWindowCurrent(kMainWindowId);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        swapBuffers();
        drain();
        const double bare = benchSeconds() - start;
        start = benchSeconds();
        redrawModelWindows(kMainWindowId);
        drain();
        comparison.add(benchSeconds() - start, bare);
    }
    comparison.report(state);
}
BENCHMARK(BM_EmptySceneAgainstBareSwap)->Unit(benchmark::kMicrosecond);

// A drag step: the same frame as a manipulation frame in wireframe mode.
void BM_DragStepWireframe(benchmark::State& state) {
    if (!setUpWindows()) {
        state.SkipWithError("no display");
        return;
    }
    gMouseMode = 0;
    for (auto _ : state) {
        gManipulationFrame = 1;
        redrawModelWindows(kMainWindowId);
        drain();
    }
    gMouseMode = 2;
}
BENCHMARK(BM_DragStepWireframe)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
