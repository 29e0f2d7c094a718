// bench_first_picture_floor: the least a program on this machine's platform layer and GL can
// take to its first picture of a model, for bench/startup_first_picture.sh to set beside
// quarry's and the other viewer's times.
//
//   bench_first_picture_floor PLY X Y WIDTH HEIGHT DONE_FILE
//
// It does only what any viewer must: opens the display, makes one window at X,Y of
// WIDTH x HEIGHT with its GL context, reads the triangles of a binary PLY file (the one
// quarry-gen writes beside a faces model: float x, y, z vertices, uchar-int index lists),
// draws them once, lit, filling the window, and swaps. No menu window, no banner, no text,
// no fonts. Then it writes DONE_FILE and waits to be ended. The screen poller gives the
// moment its picture shows, as for the viewers.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/window.h"

namespace {

struct Triangles {
    std::vector<float> points;   // x, y, z of every vertex
    std::vector<uint32_t> indices;
};

bool fail(const std::string& text) {
    std::fprintf(stderr, "bench_first_picture_floor: %s\n", text.c_str());
    return false;
}

// Reads the PLY layout quarry-gen writes, in one read; anything else is refused with the
// file's name.
bool readPly(const std::string& path, Triangles* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path);
    std::string line;
    long vertices = -1, faces = -1;
    while (std::getline(in, line)) {
        if (line.rfind("element vertex ", 0) == 0) vertices = std::atol(line.c_str() + 15);
        if (line.rfind("element face ", 0) == 0) faces = std::atol(line.c_str() + 13);
        if (line == "end_header") break;
    }
    if (!in || vertices < 0 || faces < 0) return fail(path + " is not a PLY file of vertices and faces");
    out->points.resize(static_cast<size_t>(vertices) * 3);
    in.read(reinterpret_cast<char*>(out->points.data()), static_cast<std::streamsize>(out->points.size() * sizeof(float)));
    const size_t faceBytes = 13;  // a count of 3, three 32-bit indices
    std::vector<unsigned char> body(static_cast<size_t>(faces) * faceBytes);
    in.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(body.size()));
    if (!in) return fail(path + " ends early");
    out->indices.resize(static_cast<size_t>(faces) * 3);
    for (size_t f = 0; f < static_cast<size_t>(faces); ++f) {
        const unsigned char* face = &body[f * faceBytes];
        if (face[0] != 3) return fail(path + ": face " + std::to_string(f) + " is not a triangle");
        for (int k = 0; k < 3; ++k) {
            int32_t index;
            std::memcpy(&index, face + 1 + 4 * k, sizeof index);
            if (index < 0 || index >= vertices) return fail(path + ": face " + std::to_string(f) + " names no vertex");
            out->indices[f * 3 + k] = static_cast<uint32_t>(index);
        }
    }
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
    if (argc != 7) {
        std::fprintf(stderr, "usage: bench_first_picture_floor PLY X Y WIDTH HEIGHT DONE_FILE\n");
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
    // In pieces of 16,384 triangles, each from arrays of its own vertices only (normal and
    // position interleaved, indices counted from the piece's first vertex), as a viewer
    // streams a large model: the GL copies in only what each draw uses.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    const size_t piece = 3 * 16384;
    std::vector<int32_t> local(model.points.size() / 3, -1);
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    for (size_t first = 0; first < model.indices.size(); first += piece) {
        const size_t end = std::min(first + piece, model.indices.size());
        vertices.clear();
        indices.clear();
        for (size_t i = first; i < end; ++i) {
            const uint32_t global = model.indices[i];
            if (local[global] < 0) {
                local[global] = static_cast<int32_t>(vertices.size() / 6);
                vertices.insert(vertices.end(), &normals[global * 3], &normals[global * 3] + 3);
                vertices.insert(vertices.end(), &model.points[global * 3], &model.points[global * 3] + 3);
            }
            indices.push_back(static_cast<uint32_t>(local[global]));
        }
        glNormalPointer(GL_FLOAT, 6 * sizeof(float), vertices.data());
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), vertices.data() + 3);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
        for (size_t i = first; i < end; ++i) local[model.indices[i]] = -1;
    }
    platformSwapWindow(window);
    glFinish();

    if (FILE* done = std::fopen(argv[6], "w")) {
        std::fprintf(done, "%zu triangles\n", model.indices.size() / 3);
        std::fclose(done);
    }
    // Stays on the screen (the poller wants the picture held) until the script ends it.
    for (;;) {
        PlatformMessage message;
        while (platformPeekMessage(message, true)) platformDispatchMessage(message);
        platformWaitMessage(100);
    }
}
