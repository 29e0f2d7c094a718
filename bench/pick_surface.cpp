// The surface snap on a faces model of about a million shown triangles, in the viewer's own
// main model window: one warm snap pass (the pick tree already built), the first pass of a
// snap after the model changed (the tree built again from the shown polygons), and, in the
// same run and window, one full redraw of the model. The counter "ratio" of the warm pass is
// its time over the redraw's.
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" bench_pick_surface.
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_windows.h"
#include "tools/lib/faces_writer.h"
#include "viewer/commands/face_pick_tree.h"
#include "viewer/shell/command_line.h"
#include "viewer/commands/picking.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"

namespace {

namespace fs = std::filesystem;

struct Scene {
    fs::path directory;
    bool ready = false;
    FacePickTree tree;
    double redrawSeconds = 0.0;

    Scene() {
        if (!openBenchWindows("bench_pick_surface", "1024x768+0+0", "300x900+1000+0")) return;
        directory = fs::temp_directory_path() / ("quarry_bench_pick_" + std::to_string(std::rand()));
        fs::create_directories(directory);
        fs::current_path(directory);
        gCurrentDir = directory.string();
        std::string reason;
        if (!writeFacesFile((directory / "big.faces").string(), demoFacesDescription(490, 490, true), nullptr, &reason)) {
            std::fprintf(stderr, "bench_pick_surface: %s\n", reason.c_str());
            return;
        }
        gFileCycleList = new FileCycle();
        gFileCycleList->makeList();
        gFileCycleList->append(new FileCycle("big.faces", gCurrentDir.c_str()));
        gFileCycle = gFileCycleList->entryAt(0);
        int error = 0;
        if (loadModelFile("big.faces", 1, &error) != 1) {
            std::fprintf(stderr, "bench_pick_surface: the model did not load\n");
            return;
        }
        setupModelRanges(1, 0);
        redrawModelWindows(kMainWindowId);
        makeWindowCurrent(kMainWindowId);
        ready = true;
    }
    ~Scene() {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        if (!directory.empty()) fs::remove_all(directory, ignored);
    }

    // One snap pass at a window point: the ray, then the faces through the tree.
    int pass(int x, int y) {
        PickPass p;
        makePickRay(kMainWindowId, x, y, p.ray);
        pickFacesWithTree(p, gFacesModel, tree);
        return static_cast<int>(p.hits.size());
    }
    double redraw() {
        const auto start = std::chrono::steady_clock::now();
        gFrameDrawn = 0;
        setDisplayListRebuild(kMainWindowId, 1);
        redrawModelWindows(kMainWindowId);
        makeWindowCurrent(kMainWindowId);
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_FullRedraw(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no display or no model");
        return;
    }
    for (auto _ : state) {
        const double seconds = s.redraw();
        state.SetIterationTime(seconds);
        s.redrawSeconds = seconds;
    }
}

void BM_WarmSnapPass(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no display or no model");
        return;
    }
    s.pass(512, 384);  // the tree for this model is built once
    int x = 400, hits = 0;
    long passes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        hits += s.pass(x, 384);
        x = x < 620 ? x + 7 : 400;
        ++passes;
    }
    const double perPass =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / std::max(1L, passes);
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
    if (s.redrawSeconds <= 0.0) s.redrawSeconds = s.redraw();
    state.counters["redraw_ms"] = s.redrawSeconds * 1e3;
    state.counters["ratio"] = perPass / s.redrawSeconds;
}

void BM_FirstSnapPass(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no display or no model");
        return;
    }
    for (auto _ : state) {
        s.tree.clear();  // as after a change of the model, its cut or its shown volumes
        benchmark::DoNotOptimize(s.pass(512, 384));
    }
    state.counters["triangles"] = static_cast<double>(s.tree.size());
}

}  // namespace

BENCHMARK(BM_FullRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WarmSnapPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstSnapPass)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
