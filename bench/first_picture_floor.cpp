// bench_first_picture_floor: the least a program on this machine's platform layer and GL can
// take to its first picture of a model, for bench/startup_first_picture.sh to set beside
// quarry's and the other viewer's times.
//
//   bench_first_picture_floor PLY X Y WIDTH HEIGHT
//
// It does only what any viewer must: opens the display, makes one window at X,Y of
// WIDTH x HEIGHT with its GL context, reads the triangles of a binary PLY file (the one
// quarry-gen writes beside a faces model), draws them once, lit, filling the window, in one
// draw from client arrays, and swaps. No menu window, no banner, no text, no fonts. Then it
// waits to be ended. The screen poller gives the moment its picture shows, as for the
// viewers. The script runs it on the small model: a large one would need a viewer's own
// care with fresh memory and streaming, which is no longer a floor.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/window.h"
#include "tools/lib/ply_reader.h"

namespace {

struct Triangles {
    std::vector<float> points;   // x, y, z of every vertex
    std::vector<uint32_t> indices;
};

bool fail(const std::string& text) {
    std::fprintf(stderr, "bench_first_picture_floor: %s\n", text.c_str());
    return false;
}

// The file's triangles; anything else is refused with the file's name.
bool readPly(const std::string& path, Triangles* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    tools::PlyFile ply = tools::parsePly(bytes);
    if (!ply.failure.empty()) return fail(path + ": " + ply.failure);
    const size_t vertices = ply.points.size() / 3;
    out->indices.reserve(ply.faces.size() * 3);
    for (size_t f = 0; f < ply.faces.size(); ++f) {
        if (ply.faces[f].size() != 3) return fail(path + ": face " + std::to_string(f) + " is not a triangle");
        for (int32_t index : ply.faces[f]) {
            if (index < 0 || static_cast<size_t>(index) >= vertices) {
                return fail(path + ": face " + std::to_string(f) + " names no vertex");
            }
            out->indices.push_back(static_cast<uint32_t>(index));
        }
    }
    out->points = std::move(ply.points);
    return true;
}

// One normal per vertex, the sum of its triangles' normals, for lighting as a viewer lights.
std::vector<float> vertexNormals(const Triangles& model) {
    std::vector<float> normals(model.points.size(), 0.0f);
    for (size_t t = 0; t + 2 < model.indices.size(); t += 3) {
        const float* a = &model.points[model.indices[t] * 3];
        const float* b = &model.points[model.indices[t + 1] * 3];
        const float* c = &model.points[model.indices[t + 2] * 3];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 3; ++k) {
            float* target = &normals[model.indices[t + k] * 3];
            target[0] += n[0];
            target[1] += n[1];
            target[2] += n[2];
        }
    }
    return normals;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench_first_picture_floor PLY X Y WIDTH HEIGHT\n");
        return 2;
    }
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    if (width < 1 || height < 1) return fail("the window's size must be positive"), 2;
    if (!platformInitialize()) return fail("no display: " + platformLastError()), 1;
    PlatformWindowSpec windowRequest;
    windowRequest.title = "first picture floor";
    windowRequest.x = x;
    windowRequest.y = y;
    windowRequest.width = width;
    windowRequest.height = height;
    PlatformWindow window = platformCreateWindow(windowRequest);
    if (window == nullptr) return fail("no window: " + platformLastError()), 1;
    PlatformGlContext context = platformCreateGlContext(window, nullptr);
    if (context == nullptr || !platformMakeCurrent(window, context)) return fail("no GL context: " + platformLastError()), 1;
    platformShowWindow(window);

    Triangles model;
    if (!readPly(argv[1], &model)) return 1;
    const std::vector<float> normals = vertexNormals(model);
    float low[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, high[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (size_t i = 0; i < model.points.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], model.points[i]);
        high[i % 3] = std::max(high[i % 3], model.points[i]);
    }
    float radius = 0.0f;
    for (int k = 0; k < 3; ++k) radius = std::max(radius, (high[k] - low[k]) / 2.0f);
    if (!(radius > 0.0f)) radius = 1.0f;

    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.8f, 0.6f, 0.3f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = static_cast<double>(width) / height;
    glOrtho(-radius * aspect, radius * aspect, -radius, radius, -4.0 * radius, 4.0 * radius);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(-(low[0] + high[0]) / 2.0f, -(low[1] + high[1]) / 2.0f, -(low[2] + high[2]) / 2.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, model.points.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(model.indices.size()), GL_UNSIGNED_INT, model.indices.data());
    platformSwapWindow(window);
    glFinish();

    // Stays on the screen (the poller wants the picture held) until the script ends it.
    for (;;) {
        PlatformMessage message;
        while (platformPeekMessage(message, true)) platformDispatchMessage(message);
        platformWaitMessage(100);
    }
}
