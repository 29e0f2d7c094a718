// A frame of annotation primitives: a generated annotation file of 100,000 polylines (5
// points each) plotted once through the plotting kernel into the annotation device, then
// drawn the way the planar sheet draws it, beside the same lines drawn from a ready vertex
// array in the same run and GL context. Both frames end with glFinish. The counter "ratio"
// is the median of the ratios of neighbouring frames (aim: at most 2).
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24" bench_annotation_draw.
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "annotation/annotation_device.h"
#include "bench/bench_frames.h"
#include "platform/offscreen.h"
#include "tools/lib/annotation_writer.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/shell/view_params.h"

namespace {


constexpr int kWidth = 1024, kHeight = 768;
constexpr int kLines = 100000, kPoints = 5;

struct Scene : BenchScene {
    std::vector<float> vertices;  // the same segments, x y per end

    Scene() {
        const std::string path = open("quarry_bench_annotation_", "lines.ann", writeLines,
                                      "the annotation file could not be written", kWidth, kHeight);
        if (path.empty()) return;
        // A 10 km square model, 100 deep.
        for (int axis = 0; axis < 3; ++axis) {
            gModelBounds.minimum[axis] = axis < 2 ? 0.0 : -100.0;
            gModelBounds.maximum[axis] = axis < 2 ? 10000.0 : 0.0;
            gModelBounds.range[axis] = gModelBounds.maximum[axis] - gModelBounds.minimum[axis];
            gModelBounds.center[axis] = (gModelBounds.maximum[axis] + gModelBounds.minimum[axis]) / 2;
            gModelBounds.plusHalfRange[axis] = gModelBounds.range[axis] / 2;
            gModelBounds.minusHalfRange[axis] = -gModelBounds.range[axis] / 2;
        }
        if (loadSecondaryAnnotation(path, 1) != 0) {
            failure = "the annotation file was not loaded";
            return;
        }
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-5200, 5200, -5200, 5200, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        drawPlanarAnnotation();  // the first frame plots the file
        if (gAnnotationDevice.lines.size() < static_cast<size_t>(kLines)) {
            failure = "the plot kept " + std::to_string(gAnnotationDevice.lines.size()) + " lines";
            return;
        }
        for (const AnnotationPrimitive& line : gAnnotationDevice.lines) {
            for (int i = 0; i + 1 < line.count(); ++i) {
                vertices.insert(vertices.end(), {line.x[i], line.y[i], line.x[i + 1], line.y[i + 1]});
            }
        }
        ready = true;
    }
    ~Scene() {
        clearPlanarAnnotation();
    }

    static bool writeLines(const std::string& path) {
        tools::AnnotationFileBuilder file;
        file.attribute("version_of_attributes", "8.0");
        for (int l = 0; l < kLines; ++l) {
            const double x = 100.0 + (l % 316) * 31.0, y = 100.0 + (l / 316) * 31.0;
            file.line("SRFLNE");
            for (int p = 0; p < kPoints; ++p) file.point(x + 6.0 * p, y + (p % 2) * 8.0);
        }
        return file.write(path);
    }

    double annotationFrame() {
        return timedGlFrame([] { drawAnnotationPrimitives(0.0, 1, 1); });
    }
    double vertexArrayFrame() { return rawLinesFrame(vertices, 2); }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_AnnotationPrimitivesFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    for (auto _ : state) s.annotationFrame();
    FrameComparison comparison;
    for (int i = 0; i < 11; ++i) {
        comparison.add(s.annotationFrame(), s.vertexArrayFrame());
    }
    state.counters["lines"] = static_cast<double>(gAnnotationDevice.lines.size());
    comparison.report(state);
}
BENCHMARK(BM_AnnotationPrimitivesFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
