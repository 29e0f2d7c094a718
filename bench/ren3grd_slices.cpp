// The grid renderer on a 512^3 grid: setting and drawing an X, a Y and a Z slice (slab read
// from the colour cache, tile fill, draw, glFinish) beside a raw glTexImage2D of the same
// 512 x 512 RGBA bytes drawn as one textured quad in the same context, frame for frame; and
// the colour-cache build of the grid beside a plain pass that writes one byte per node
// from the same floats.
//
// Counters: "ratio" is the median of the ratios of neighbouring slice and raw frames;
// "Mnodes_per_s" the cache build's rate, "plain_ratio" its time over the plain pass's;
// "peak_MB" the process's peak resident memory.
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24" bench_ren3grd_slices.
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "grid/ren3grd.h"
#include "platform/offscreen.h"

namespace {

constexpr int kNodes = 512;
constexpr int kSize = 1024;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Scene {
    OffscreenTarget* target = nullptr;
    std::unique_ptr<Ren3grd> renderer;
    std::vector<uint8_t> plainBytes;
    GLuint rawTexture = 0;
    std::vector<uint32_t> rawTexels;
    bool ready = false;
    std::string failure;

    Scene() {
        std::string reason;
        target = createOffscreenTarget(kSize, kSize, false, &reason);
        if (!target || !makeOffscreenCurrent(target)) {
            failure = "no off-screen target: " + reason;
            return;
        }
        renderer = std::make_unique<Ren3grd>(kNodes, kNodes, kNodes);
        auto* floats = dynamic_cast<Grid32*>(renderer->values.get());
        if (floats == nullptr || floats->values.size() != static_cast<size_t>(kNodes) * kNodes * kNodes) {
            failure = "no memory for the grid";
            return;
        }
        // Smooth layers with a few null pockets.
        float* v = floats->values.data();
        for (int z = 0; z < kNodes; ++z)
            for (int y = 0; y < kNodes; ++y)
                for (int x = 0; x < kNodes; ++x, ++v) {
                    int dx = x - 300, dy = y - 200, dz = z - 100;
                    *v = dx * dx + dy * dy + dz * dz < 900 ? HUGE_VALF
                                                            : 0.1f * z + 8.0f * std::fabs(static_cast<float>((x + 2 * y) % 64) - 32.0f) / 32.0f;
                }
        floats->flags |= kGridNullsStale;
        const float values[5] = {0.0f, 12.0f, 25.0f, 40.0f, 60.0f};
        const int rgb[15] = {30, 30, 160, 40, 160, 200, 60, 200, 60, 230, 200, 40, 200, 40, 30};
        renderer->colorLut.setContinuous(values, rgb, 5);
        plainBytes.resize(floats->values.size());
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
        glGenTextures(1, &rawTexture);
        glBindTexture(GL_TEXTURE_2D, rawTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        ready = true;
    }
    ~Scene() {
        if (target) makeOffscreenCurrent(target);
        renderer.reset();
        if (rawTexture != 0) glDeleteTextures(1, &rawTexture);
        if (target) destroyOffscreenTarget(target);
    }

    // An orthographic view along axis of the plane of the two following axes (cyclic), the
    // plane filling the target.
    static void viewAlong(int axis) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.5, kNodes - 0.5, -0.5, kNodes - 0.5, 1, 2000);
        glMatrixMode(GL_MODELVIEW);
        GLdouble m[16] = {0};
        m[((axis + 1) % 3) * 4 + 0] = 1;
        m[((axis + 2) % 3) * 4 + 1] = 1;
        m[axis * 4 + 2] = 1;
        m[14] = -1000;
        m[15] = 1;
        glLoadMatrixd(m);
    }

    double cacheBuild() {
        renderer->colors.reset();
        auto start = Clock::now();
        renderer->voxelColors();
        return seconds(start);
    }
    // One byte per node from the same floats: a linear scale of the value, nulls 0.
    double plainPass() {
        const std::vector<float>& values = dynamic_cast<Grid32&>(*renderer->values).values;
        auto start = Clock::now();
        const float* in = values.data();
        uint8_t* out = plainBytes.data();
        for (size_t i = 0, n = values.size(); i < n; ++i) {
            float v = in[i];
            out[i] = v == HUGE_VALF ? 0 : static_cast<uint8_t>(std::min(254.0f, std::max(0.0f, v * 4.0f)) + 1.0f);
        }
        benchmark::DoNotOptimize(plainBytes.data());
        return seconds(start);
    }

    double sliceFrame(int axis, int index) {
        auto start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        if (axis == 0) renderer->setXSlice(index);
        if (axis == 1) renderer->setYSlice(index);
        if (axis == 2) renderer->setZSlice(index);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        renderer->render();
        glPopAttrib();
        glFinish();
        return seconds(start);
    }
    double rawFrame() {
        auto start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, rawTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kNodes, kNodes, 0, GL_RGBA, GL_UNSIGNED_BYTE, rawTexels.data());
        glEnable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);
        const float s0 = 0.5f / kNodes, s1 = (kNodes - 0.5f) / kNodes, e = kNodes - 1.0f;
        glBegin(GL_QUADS);
        glTexCoord2f(s0, s0);
        glVertex3f(0, 0, 0);
        glTexCoord2f(s1, s0);
        glVertex3f(0, e, 0);
        glTexCoord2f(s1, s1);
        glVertex3f(0, e, e);
        glTexCoord2f(s0, s1);
        glVertex3f(0, 0, e);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glFinish();
        return seconds(start);
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_ColourCacheBuild(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    for (auto _ : state) s.cacheBuild();
    std::vector<double> builds, plains, ratios;
    for (int i = 0; i < 5; ++i) {
        builds.push_back(s.cacheBuild());
        plains.push_back(s.plainPass());
        ratios.push_back(builds.back() / plains.back());
    }
    double nodes = static_cast<double>(kNodes) * kNodes * kNodes;
    state.counters["build_ms"] = median(builds) * 1e3;
    state.counters["plain_ms"] = median(plains) * 1e3;
    state.counters["Mnodes_per_s"] = nodes / median(builds) * 1e-6;
    state.counters["plain_Mnodes_per_s"] = nodes / median(plains) * 1e-6;
    state.counters["plain_ratio"] = median(ratios);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ColourCacheBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

// Slices of one axis (0 X, 1 Y, 2 Z) set at moving indices and drawn, against the raw path.
void BM_SliceFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    int axis = static_cast<int>(state.range(0));
    Ren3grd& r = *s.renderer;
    r.xSlice.reset(), r.ySlice.reset(), r.zSlice.reset();
    if (r.voxelColors() != 0) {
        state.SkipWithError("no colour cache");
        return;
    }
    Scene::viewAlong(axis);
    // The raw path uploads the bytes of one such plane.
    TexelBlock plane = axis == 0   ? r.colors->xSlab(256, 0, 0, kNodes, kNodes, r.colorLut)
                       : axis == 1 ? r.colors->ySlab(0, 256, 0, kNodes, kNodes, r.colorLut)
                                   : r.colors->zSlab(0, 0, 256, kNodes, kNodes, r.colorLut);
    s.rawTexels.assign(plane.get(), plane.get() + static_cast<size_t>(kNodes) * kNodes);
    s.sliceFrame(axis, 100);
    int index = 100;
    for (auto _ : state) s.sliceFrame(axis, index++ % kNodes);
    std::vector<double> slices, raws, ratios;
    for (int i = 0; i < 31; ++i) {
        slices.push_back(s.sliceFrame(axis, index++ % kNodes));
        Scene::viewAlong(0);
        raws.push_back(s.rawFrame());
        Scene::viewAlong(axis);
        ratios.push_back(slices.back() / raws.back());
    }
    state.counters["slice_ms"] = median(slices) * 1e3;
    state.counters["raw_ms"] = median(raws) * 1e3;
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_SliceFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
