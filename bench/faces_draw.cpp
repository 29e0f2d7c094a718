// Drawing a faces model of about one million triangles (all zones shown) through FaceDraw,
// beside the raw throughput of the same GL context drawing the same triangles as one
// vertex array, in the same run. Both frames end with glFinish before the clock stops.
// The counter "ratio" is the median FaceDraw frame time over the neighbouring vertex-array
// frame time.
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24" bench_faces_draw.
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/face_draw.h"
#include "model/faces_reader.h"
#include "model/triangle_visitor.h"
#include "platform/offscreen.h"
#include "tools/lib/faces_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Scene {
    std::string directory;
    OffscreenTarget* target = nullptr;
    Container* container = nullptr;
    Face* model = nullptr;
    FaceDrawStyle style;
    FacesFileSummary summary;
    std::vector<float> vertices;  // x, y, z per corner of the triangles FaceDraw draws
    std::vector<float> normals;
    bool ready = false;
    std::string failure;

    Scene() {
        FaceDrawStyleInit(&style);
        directory = (fs::temp_directory_path() / ("quarry_bench_draw_" + std::to_string(std::rand()))).string();
        fs::create_directories(directory);
        const std::string path = directory + "/million.faces";
        // Four zones in two fault blocks: 5 x 316 x 316 horizon quadrilaterals and the walls,
        // about one million triangles. Unsliced, so that every outer face is drawn.
        FacesFileDescription description = demoFacesDescription(316, 316);
        description.sliced = false;
        std::string reason;
        if (!writeFacesFile(path, description, &summary, &reason)) {
            failure = "the faces file could not be written: " + reason;
            return;
        }
        target = createOffscreenTarget(kWidth, kHeight, false, &reason);
        if (!target || !makeOffscreenCurrent(target)) {
            failure = "no off-screen target: " + reason;
            return;
        }
        model = FaceRdFile(path.c_str(), &container);
        if (!model) {
            failure = "the faces file could not be read";
            return;
        }
        setView();
        collectTriangles();
        ready = true;
    }
    ~Scene() {
        if (target) makeOffscreenCurrent(target);
        FaceDrawStyleFree(&style);
        if (model) FaceDelete(model, 1);
        if (container) ContainerClose(container);
        if (target) destroyOffscreenTarget(target);
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

    // An oblique perspective view of the whole model with one light.
    void setView() {
        const Space& space = model->space;
        const double rx = 0.5 * (space.xmax - space.xmin), ry = 0.5 * (space.ymax - space.ymin);
        const double rz = 0.5 * (space.zmax - space.zmin);
        const double radius = std::sqrt(rx * rx + ry * ry + rz * rz);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(35.0, static_cast<double>(kWidth) / kHeight, radius * 0.5, radius * 6.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(radius * 1.6, -radius * 2.0, radius * 1.4, 0, 0, 0, 0, 0, 1);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
        glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
        for (int32_t v = 0; v < model->volumeCount; ++v) VolTreeSetKey(&model->tree[v], 0x6080C0FFu + 0x1000000u * v);
    }

    // The triangles that FaceDraw draws, by the visitor's identical visibility rules.
    static int collect(Face*, Surf* surface, Vol*, char*, const uint32_t* corners, const uint16_t*, void* user) {
        Scene* scene = static_cast<Scene*>(user);
        const float* p[3];
        for (int c = 0; c < 3; ++c) p[c] = VrtxPoint(VrtxRecord(&surface->vertices, corners[c]));
        float u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        float w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        for (int c = 0; c < 3; ++c) {
            scene->vertices.insert(scene->vertices.end(), p[c], p[c] + 3);
            scene->normals.insert(scene->normals.end(), n, n + 3);
        }
        return 0;
    }
    void collectTriangles() {
        vertices.clear();
        normals.clear();
        FaceVisitVolumes(model, nullptr, collect, this);
    }
    size_t triangles() const { return vertices.size() / 9; }

    double faceDrawFrame() {
        auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        FaceDraw(model, &style);
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double vertexArrayFrame() {
        auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        FaceApplyTransform(model);
        glEnable(GL_CULL_FACE);
        glColor4ub(0x60, 0x80, 0xC0, 0xFF);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 3));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_CULL_FACE);
        glPopMatrix();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_FaceDrawFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    s.faceDrawFrame();  // first frame loads the surfaces
    for (auto _ : state) s.faceDrawFrame();
    // The ratio from alternating frames, so that a busy machine slows both alike: the median
    // of the ratios of neighbouring frames, which a burst of load on a shared machine moves
    // less than the ratio of the two medians.
    std::vector<double> frames, raw, ratios;
    for (int i = 0; i < 21; ++i) {
        frames.push_back(s.faceDrawFrame());
        raw.push_back(s.vertexArrayFrame());
        ratios.push_back(frames.back() / raw.back());
    }
    const double frame = median(frames), rawFrame = median(raw);
    state.counters["model_triangles"] = static_cast<double>(2 * s.summary.polygons);
    state.counters["drawn_triangles"] = static_cast<double>(s.triangles());
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["raw_ms"] = rawFrame * 1e3;
    state.counters["raw_Mtri_per_s"] = static_cast<double>(s.triangles()) / rawFrame * 1e-6;
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_FaceDrawFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VertexArrayFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    makeOffscreenCurrent(s.target);
    for (auto _ : state) s.vertexArrayFrame();
    state.counters["drawn_triangles"] = static_cast<double>(s.triangles());
}
BENCHMARK(BM_VertexArrayFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
