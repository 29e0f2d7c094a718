// Timing of drawn frames for the drawing benchmarks: one frame of the code under test against
// the same lines sent as one plain vertex array, medians of both and of their ratio.
#pragma once

#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/offscreen.h"

inline double benchSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Clears, draws and waits for the drawing to finish; the seconds it took.
template <class Draw>
double timedGlFrame(Draw draw) {
    const double start = benchSeconds();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glFinish();
    return benchSeconds() - start;
}

// The baseline: the vertices (components 2 or 3 per vertex) as red GL_LINES in one array.
inline double rawLinesFrame(const std::vector<float>& vertices, int components) {
    return timedGlFrame([&] {
        glColor3ub(255, 0, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(components, GL_FLOAT, 0, vertices.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size() / static_cast<size_t>(components)));
        glDisableClientState(GL_VERTEX_ARRAY);
    });
}

// Frames of the code under test beside baseline frames; reported as medians.
struct FrameComparison {
    std::vector<double> frames, raw, ratios;
    void add(double frame, double baseline) {
        frames.push_back(frame);
        raw.push_back(baseline);
        ratios.push_back(frame / baseline);
    }
    void report(benchmark::State& state) const {
        state.counters["frame_ms"] = medianOf(frames) * 1e3;
        state.counters["raw_ms"] = medianOf(raw) * 1e3;
        state.counters["ratio"] = medianOf(ratios);
    }
};

// What a drawing benchmark's scene stands on: a scratch directory, the input file written
// into it, and an off-screen target of the given size made current. failure says what is
// missing; ready is the scene's own to set once it is complete.
struct BenchScene {
    std::string directory;
    OffscreenTarget* target = nullptr;
    bool ready = false;
    std::string failure;

    // Writes fileName in a new scratch directory named after tag and opens the target; the
    // file's path, or "" with failure set.
    std::string open(const std::string& tag, const std::string& fileName,
                     const std::function<bool(const std::string&)>& write, const char* writeFailure, int width,
                     int height) {
        directory = (std::filesystem::temp_directory_path() / (tag + std::to_string(std::rand()))).string();
        std::filesystem::create_directories(directory);
        const std::string path = directory + "/" + fileName;
        if (!write(path)) {
            failure = writeFailure;
            return std::string();
        }
        std::string reason;
        target = createOffscreenTarget(width, height, false, &reason);
        if (!target || !makeOffscreenCurrent(target)) {
            failure = "no off-screen target: " + reason;
            return std::string();
        }
        return path;
    }
    ~BenchScene() {
        if (target) destroyOffscreenTarget(target);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
};
