// Drawing a data model of 1,000,000 points in point display through ModelData::drawAll with
// no change pending, beside glDrawArrays(GL_POINTS) of the same points and colours from
// client arrays in the same context and run; also a frame that recolours every point and a
// frame of 100,000 cube symbols. Every frame ends with glFinish before the clock stops.
// The counter "ratio" is the median of drawAll's frame time over its neighbouring
// vertex-array frame.
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24" bench_scatter_draw.
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "platform/offscreen.h"
#include "scatter/data_drawing.h"
#include "scatter/model_data.h"
#include "tools/lib/scatter_writer.h"

namespace {

namespace fs = std::filesystem;

// Both frames are drawn into a target and viewport of this size, so they fill the same number of
// pixels.
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's order alone. Of 21 values it returns index
// 10, the true middle; of an even count the upper of the two middle ones, index 2 of 4. The vector
// must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The setup is done once in the constructor and shared by the benchmarks, so each of them has to
// put back what it changes in the display settings or the view.
struct Scene {
    std::string directory;
    // These pointers stay null until the constructor reaches them; the destructor tests each one,
    // so a setup that stopped early is still cleaned up.
    OffscreenTarget* target = nullptr;
    ModelData* list = nullptr;
    ModelData* model = nullptr;
    // Three floats here and three bytes in colours for each point, in the same order; the
    // vertex-array frame pairs them by index.
    std::vector<float> positions;
    std::vector<unsigned char> colours;
    // Set as the last step of the constructor. While it is false, failure holds the reason that
    // the benchmarks report instead of running.
    bool ready = false;
    std::string failure;

    // A model of lines x points, in point display or as cubes.
    ModelData* loadModel(const std::string& name, int lines, int points) {
        tools::ScatterFilePlan plan;
        plan.lines = lines;
        plan.pointsPerLine = points;
        plan.step = 1.0;
        const std::string path = directory + "/" + name;
        if (!tools::writeScatterFile(path, plan)) return nullptr;
        std::string message;
        int status = 0;
        auto* loaded = new ModelData(nullptr, path.c_str(), nullptr, 1, nullptr, &message, &status);
        // Only status 7 counts as loaded. Anything else deletes the model and gives null, the same
        // answer as a file that could not be written.
        if (status != 7) {
            delete loaded;
            return nullptr;
        }
        return loaded;
    }

    Scene() {
        directory = (fs::temp_directory_path() / ("quarry_bench_scatter_" + std::to_string(std::rand()))).string();
        fs::create_directories(directory);
        loadDefaultColorTables();
        std::string reason;
        target = createOffscreenTarget(kWidth, kHeight, false, &reason);
        // The context has to be current before the first GL call, which comes in setView below.
        if (!target || !makeOffscreenCurrent(target)) {
            failure = "no off-screen target: " + reason;
            return;
        }
        model = loadModel("million.dat", 1000, 1000);
        if (model == nullptr) {
            failure = "the data file could not be written or read";
            return;
        }
        list = new ModelData();
        list->initList();
        list->append(model);
        // Points only: the frame measured is the points pass.
        model->display->pointDisplay = 1;
        model->display->linesShown = 0;
        for (int axis = 0; axis < 3; ++axis) gDataDraw.sceneCentre[axis] = model->origin[axis];
        setView(*model);
        drawAllFrame();  // prepares the marks and the arrays
        // Has to follow the first frame, since it reads the drawn marks which that frame prepares.
        collectPoints();
        ready = true;
    }
    // The list goes while the target still exists and its context is current; the target itself
    // goes afterwards. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    ~Scene() {
        if (target) makeOffscreenCurrent(target);
        if (list) Model::destroyList(list);
        if (target) destroyOffscreenTarget(target);
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

    void setView(const ModelData& m) {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // r is the longest side of the data box: sides of 100, 40 and 10 give r = 100 and a view
        // from -100 to 100 both ways. The depth range is ten times as wide, which leaves room for
        // the tilted box.
        double r = 0.0;
        for (int axis = 0; axis < 3; ++axis) r = std::max(r, m.maximum[axis] - m.minimum[axis]);
        glOrtho(-r, r, -r, r, -10 * r, 10 * r);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // GL applies the rotation given last first: points turn 30 degrees about z, then tilt -60
        // about x. The matrix mode stays at GL_MODELVIEW, which the glPushMatrix in
        // vertexArrayFrame relies on.
        glRotated(-60.0, 1, 0, 0);
        glRotated(30.0, 0, 0, 1);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }

    // The drawn points and their colours, walked from the model, not taken from its arrays.
    void collectPoints() {
        // The lines form a ring whose head carries no points to collect, so the walk starts after
        // it and stops on coming back to it or at a sentinel.
        for (DataLine* line = model->lines->next; line != model->lines && !line->isSentinel(); line = line->next) {
            for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) {
                const ZValue& z = p->coordinates->zValues[0];
                // A point that is not drawn adds neither position nor colour, so the two arrays
                // stay in step and both frames show the same points.
                if (!z.drawn) continue;
                positions.insert(positions.end(), {static_cast<float>(p->coordinates->x),
                                                   static_cast<float>(p->coordinates->y),
                                                   static_cast<float>(z.value)});
                colours.insert(colours.end(), {z.color[0], z.color[1], z.color[2]});
            }
        }
    }

    double drawAllFrame() {
        auto start = std::chrono::steady_clock::now();
        // The clear lies inside the timed span here and in vertexArrayFrame, so its cost enters
        // both sides of the ratio.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        list->drawAll();
        glFinish();
        return seconds(start);
    }
    double vertexArrayFrame() {
        auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        // The collected positions are relative to the model's origin, and this moves them into the
        // scene. With the centre the constructor sets, which is that same origin, the shift is
        // zero.
        glTranslated(model->origin[0] - gDataDraw.sceneCentre[0], model->origin[1] - gDataDraw.sceneCentre[1],
                     model->origin[2] - gDataDraw.sceneCentre[2]);
        glDisable(GL_LIGHTING);
        glPointSize(2.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        // A stride of 0 means tightly packed values. GL reads the vectors' own memory during the
        // draw call, so they must not change size between here and glDrawArrays.
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, colours.data());
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(positions.size() / 3));
        // Client arrays are switched off again so that the next drawAll does not start with these
        // pointers enabled. Lighting stays off and the point size stays 2.
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopMatrix();
        glFinish();
        return seconds(start);
    }
};

// Built on the first call, so the context and the million points are made once, when a benchmark
// first needs them, and released at program exit.
Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_DrawAllPointFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    for (auto _ : state) s.drawAllFrame();
    // Alternating frames, so that a busy machine slows both alike.
    std::vector<double> frames, raw, ratios;
    // These pairs run after the benchmark's own loop has ended, so they do not count in its
    // reported time.
    for (int i = 0; i < 21; ++i) {
        frames.push_back(s.drawAllFrame());
        raw.push_back(s.vertexArrayFrame());
        // The median of these ratios can differ from the ratio of the medians: frames 10, 12, 30
        // over 5, 4, 10 give ratios 2, 3, 3 and a median of 3, while the medians give 12 / 5 =
        // 2.4.
        ratios.push_back(frames.back() / raw.back());
    }
    state.counters["points"] = static_cast<double>(s.positions.size() / 3);
    state.counters["frame_ms"] = median(frames) * 1e3;
    state.counters["raw_ms"] = median(raw) * 1e3;
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_DrawAllPointFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same model with its 1,000 lines shown as well: the kept line pieces are drawn too.
void BM_DrawAllLinesFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    s.model->display->linesShown = 1;
    s.drawAllFrame();  // gathers the line pieces once
    for (auto _ : state) s.drawAllFrame();
    // The model is shared, and the other benchmarks of it measure points only.
    s.model->display->linesShown = 0;
}
BENCHMARK(BM_DrawAllLinesFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RecolourFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    for (auto _ : state) {
        // Asked for again before every frame; the OR keeps any other request that is pending.
        s.model->changeRequests |= 2;
        s.drawAllFrame();
    }
}
BENCHMARK(BM_RecolourFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HundredThousandCubes(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    ModelData* cubes = s.loadModel("cubes.dat", 100, 1000);
    if (cubes == nullptr) {
        state.SkipWithError("the cube file could not be written or read");
        return;
    }
    // A list of its own, so that drawAll meets the cubes and not the million points.
    auto list = new ModelData();
    list->initList();
    list->append(cubes);
    cubes->display->defaultSymbolSize = 0.3;
    s.setView(*cubes);
    glEnable(GL_LIGHTING);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        list->drawAll();
        glFinish();
        // With UseManualTime this value is what gets reported for the iteration.
        state.SetIterationTime(seconds(start));
    }
    // Lighting and view go back to what the point benchmarks expect of the shared context.
    glDisable(GL_LIGHTING);
    s.setView(*s.model);
    state.counters["cubes"] = 100000;
    Model::destroyList(list);
}
BENCHMARK(BM_HundredThousandCubes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
