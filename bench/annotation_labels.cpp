// What a million labels cost: an annotation file of a surface text list where every place has
// a label of its own ("T1", "T2", ...; 1,000,000 places in a 10 km model), loaded, plotted
// through the plotting kernel and drawn in its first picture. The counters: the file's size,
// how much the program grew from before the load to the peak of the first picture (counted
// from the kernel's peak resident size, reset before the load), that growth in files (aim: at
// most 16), the seconds to the first picture, and the glyphs and character places kept.
// QUARRY_BENCH_LABELS sets another count of labels.
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24" bench_annotation_labels.
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "annotation/annotation_device.h"
#include "bench/bench_frames.h"
#include "platform/offscreen.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/shell/view_params.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

int labelCount() {
    const char* value = std::getenv("QUARRY_BENCH_LABELS");
    const int count = value != nullptr ? std::atoi(value) : 0;
    return count > 0 ? count : 1000000;
}

// A field of /proc/self/status in bytes (VmRSS, VmHWM); 0 when it cannot be read.
size_t statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == field) {
            size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// The kernel's peak resident size starts again from the present one.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

bool writeLabels(const std::string& path) {
    std::ofstream file(path);
    file << "# Type: annotation data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
            "# Units: unknown\n# End:\nSRFTXT 5 0\n";
    const int count = labelCount();
    for (int i = 0; i < count; ++i) {
        // A thousand by a thousand places 9.8 apart inside the box, each with its own label.
        file << 100 + (i % 1000) * 9.8 << ' ' << 100 + (i / 1000) * 9.8 << " \"T" << i + 1 << "\"\n";
    }
    return static_cast<bool>(file);
}

void setModelBox() {
    for (int axis = 0; axis < 3; ++axis) {
        gModelBounds.minimum[axis] = axis < 2 ? 0.0 : -100.0;
        gModelBounds.maximum[axis] = axis < 2 ? 10000.0 : 0.0;
        gModelBounds.range[axis] = gModelBounds.maximum[axis] - gModelBounds.minimum[axis];
        gModelBounds.center[axis] = (gModelBounds.maximum[axis] + gModelBounds.minimum[axis]) / 2;
        gModelBounds.plusHalfRange[axis] = gModelBounds.range[axis] / 2;
        gModelBounds.minusHalfRange[axis] = -gModelBounds.range[axis] / 2;
    }
}

void BM_DistinctLabelsFirstPicture(benchmark::State& state) {
    BenchScene scene;
    const std::string path = scene.open("quarry_bench_labels_", "labels.ann", writeLabels,
                                        "the annotation file could not be written", kWidth, kHeight);
    if (path.empty()) {
        state.SkipWithError(scene.failure.c_str());
        return;
    }
    setModelBox();
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5200, 5200, -5200, 5200, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    double growth = 0, seconds = 0;
    for (auto _ : state) {
        const size_t before = statusBytes("VmRSS:");
        if (before == 0 || !resetPeak()) {
            state.SkipWithError("the resident size cannot be read or its peak reset");
            return;
        }
        const double start = benchSeconds();
        if (loadSecondaryAnnotation(path, 1) != 0) {
            state.SkipWithError("the annotation file was not loaded");
            return;
        }
        timedGlFrame([] { drawPlanarAnnotation(); });  // the first frame plots the file
        seconds = benchSeconds() - start;
        growth = static_cast<double>(statusBytes("VmHWM:")) - static_cast<double>(before);
        state.counters["glyphs"] = static_cast<double>(gAnnotationDevice.glyphs.size());
        size_t places = 0;
        for (const AnnotationGlyphRun& run : gAnnotationDevice.glyphRuns) places += run.places.size();
        state.counters["places"] = static_cast<double>(places);
        state.counters["lines"] = static_cast<double>(gAnnotationDevice.lines.size());
        FrameComparison frames;
        for (int i = 0; i < 5; ++i) frames.add(timedGlFrame([] { drawAnnotationPrimitives(0.0, 1, 1); }), 1.0);
        state.counters["frame_ms"] = medianOf(frames.frames) * 1e3;
        clearPlanarAnnotation();
    }
    state.counters["file_MB"] = fileBytes / (1 << 20);
    state.counters["growth_MB"] = growth / (1 << 20);
    state.counters["times_file"] = growth / fileBytes;
    state.counters["first_picture_s"] = seconds;
}
BENCHMARK(BM_DistinctLabelsFirstPicture)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
