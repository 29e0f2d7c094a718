// A frame of a polygon overlay of 1,000,000 points (1000 rings of 1000 points) drawn the way
// the scene draws it (kept polylines, range-box clipping, lines at the top of the Z cuts),
// beside the same segments drawn from a ready vertex array, in the same run and GL context.
// Both frames end with glFinish. The counter "ratio" is the median of the ratios of
// neighbouring frames: for frames that reuse the clipped lines, and for frames after a move
// of the Z cut, which clip and lay them out again.
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24" bench_overlay_draw.
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_frames.h"
#include "platform/offscreen.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/scene/range_box.h"
#include "viewer/shell/view_params.h"

namespace {


constexpr int kWidth = 1024, kHeight = 768;
constexpr int kRings = 1000, kPoints = 1000;

struct Scene : BenchScene {
    std::vector<float> vertices;  // the same segments, x y z per end

    Scene() {
        const std::string path = open("quarry_bench_overlay_", "rings.ply", writeRings,
                                      "the polygon file could not be written", kWidth, kHeight);
        if (path.empty()) return;
        // A 10 km square scene whose range box holds every ring.
        for (int axis = 0; axis < 3; ++axis) {
            gModelBounds.center[axis] = axis < 2 ? 5000.0 : 0.0;
            gModelBounds.range[axis] = axis < 2 ? 10000.0 : 100.0;
            gRangeBox.lower[axis] = axis < 2 ? 0.0 : -50.0;
            gRangeBox.upper[axis] = axis < 2 ? 10000.0 : 50.0;
        }
        if (!loadPolygonOverlay(path.c_str())) {
            failure = "the polygon file was not selected";
            return;
        }
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-5200, 5200, -5200, 5200, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        drawPolygonOverlay();  // the first frame reads the file
        buildVertices();
        ready = true;
    }
    ~Scene() {
        freePolygonOverlay();
    }

    static bool writeRings(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr) return false;
        std::fprintf(file, "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\n");
        for (int r = 0; r < kRings; ++r) {
            const double cx = 250.0 + (r % 32) * 300.0, cy = 250.0 + (r / 32) * 300.0;
            std::fprintf(file, "polygon ring%d\n", r);
            for (int p = 0; p < kPoints; ++p) {
                const double a = 2.0 * M_PI * p / kPoints;
                std::fprintf(file, "%.3f %.3f\n", cx + 120.0 * std::cos(a), cy + 120.0 * std::sin(a));
            }
        }
        return std::fclose(file) == 0;
    }

    void buildVertices() {
        for (int r = 0; r < kRings; ++r) {
            const double cx = 250.0 + (r % 32) * 300.0 - 5000.0, cy = 250.0 + (r / 32) * 300.0 - 5000.0;
            for (int p = 0; p < kPoints; ++p) {
                const double a0 = 2.0 * M_PI * p / kPoints, a1 = 2.0 * M_PI * (p + 1) / kPoints;
                const float v[6] = {static_cast<float>(cx + 120.0 * std::cos(a0)),
                                    static_cast<float>(cy + 120.0 * std::sin(a0)), 0.0f,
                                    static_cast<float>(cx + 120.0 * std::cos(a1)),
                                    static_cast<float>(cy + 120.0 * std::sin(a1)), 0.0f};
                vertices.insert(vertices.end(), v, v + 6);
            }
        }
    }

    double overlayFrame() {
        return timedGlFrame([] { drawPolygonOverlay(); });
    }
    double vertexArrayFrame() { return rawLinesFrame(vertices, 3); }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_PolygonOverlayFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    for (auto _ : state) s.overlayFrame();
    FrameComparison comparison;
    for (int i = 0; i < 11; ++i) {
        comparison.add(s.overlayFrame(), s.vertexArrayFrame());
    }
    state.counters["points"] = static_cast<double>(kRings) * kPoints;
    comparison.report(state);
}
BENCHMARK(BM_PolygonOverlayFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every frame after a move of the upper Z cut: the lines are clipped and laid out again.
void BM_PolygonOverlayFrameAfterCutMove(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    FrameComparison comparison;
    for (int i = 0; i < 11; ++i) {
        gGridCut.upper[2] = (i % 2) ? 10.0 : 0.0;
        comparison.add(s.overlayFrame(), s.vertexArrayFrame());
    }
    for (auto _ : state) {
        gGridCut.upper[2] = gGridCut.upper[2] == 0.0 ? 10.0 : 0.0;
        s.overlayFrame();
    }
    comparison.report(state);
}
BENCHMARK(BM_PolygonOverlayFrameAfterCutMove)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
