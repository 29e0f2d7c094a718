// Timing of drawn frames for the drawing benchmarks: one frame of the code under test against
// the same lines sent as one plain vertex array, medians of both and of their ratio.
#pragma once

#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <vector>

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
