// Polygons with holes cut into triangles by GLU's polygon tessellator. No GL context is
// needed. A do-nothing edge-flag callback makes the tessellator deliver independent
// triangles only; each goes to qlmply as it arrives. The winding rule stays the default
// (odd), so holes are the regions covered an even number of times. This is the kernel's only
// unit that includes GLU.
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "krtdev/krt_internal.h"

namespace {
using VertexRecord = std::array<GLdouble, 3>;

// The triangle being gathered from the vertex callbacks.
struct TriangleBuffer {
    float x[3] = {0, 0, 0};
    float y[3] = {0, 0, 0};
    int count = 0;
};
TriangleBuffer gTriangle;

// Crossing points made by the combine callback during one tessellation; the tessellator
// holds on to them until the polygon ends, and they are released then.
std::deque<VertexRecord>* gCombined = nullptr;

bool isNullMark(float x, float y) {
    return std::fabs(x - 1.0e20f) < 1.0e15f || std::fabs(y - 1.0e20f) < 1.0e15f;
}

void GLAPIENTRY tessBeginCallback(GLenum /*type*/) { gTriangle.count = 0; }

void GLAPIENTRY tessVertexCallback(void* data) {
    const GLdouble* vertex = static_cast<const GLdouble*>(data);
    gTriangle.x[gTriangle.count] = float(vertex[0]);
    gTriangle.y[gTriangle.count] = float(vertex[1]);
    gTriangle.count += 1;
    if (gTriangle.count == 3) {
        qlmply(gTriangle.x, gTriangle.y, 3);
        gTriangle.count = 0;
    }
}

void GLAPIENTRY tessCombineCallback(GLdouble coords[3], void* /*neighbours*/[4],
                                    GLfloat /*weights*/[4], void** out) {
    gCombined->push_back({coords[0], coords[1], coords[2]});
    *out = gCombined->back().data();
}

void GLAPIENTRY tessErrorCallback(GLenum error) {
    std::fprintf(stderr, "Tessellation Error: %s\n",
                 reinterpret_cast<const char*>(gluErrorString(error)));
}

void GLAPIENTRY tessEdgeFlagCallback(GLboolean /*flag*/) {}

template <typename Callback>
void registerCallback(GLUtesselator* tess, GLenum which, Callback callback) {
    gluTessCallback(tess, which, reinterpret_cast<_GLUfuncptr>(callback));
}
}  // namespace

void tessPolygonWithHoles(float* x, float* y, int& n, float* hx, float* hy, int& holeCount) {
    const int outline = std::max(n, 0), holes = std::max(holeCount, 0);
    if (outline + holes == 0) return;
    GLUtesselator* tess = gluNewTess();
    if (!tess) return;
    registerCallback(tess, GLU_TESS_BEGIN, tessBeginCallback);
    registerCallback(tess, GLU_TESS_VERTEX, tessVertexCallback);
    registerCallback(tess, GLU_TESS_ERROR, tessErrorCallback);
    registerCallback(tess, GLU_TESS_EDGE_FLAG, tessEdgeFlagCallback);
    registerCallback(tess, GLU_TESS_COMBINE, tessCombineCallback);

    // One record per point, outline first; null marks keep a record too but are not passed.
    // The holes always begin a contour of their own, whether or not a mark separates them.
    std::vector<VertexRecord> records(size_t(outline + holes));
    std::vector<bool> marks(records.size());
    for (int i = 0; i < outline + holes; ++i) {
        const float px = i < outline ? x[i] : hx[i - outline];
        const float py = i < outline ? y[i] : hy[i - outline];
        records[size_t(i)] = {GLdouble(px), GLdouble(py), 0.0};
        marks[size_t(i)] = isNullMark(px, py);
    }
    std::deque<VertexRecord> combined;
    gCombined = &combined;
    gTriangle.count = 0;

    gluTessBeginPolygon(tess, nullptr);
    gluTessBeginContour(tess);
    for (size_t i = 0; i < records.size(); ++i) {
        if (marks[i] || (i == size_t(outline) && i > 0)) {
            gluTessEndContour(tess);
            gluTessBeginContour(tess);
        }
        if (marks[i]) continue;
        gluTessVertex(tess, records[i].data(), records[i].data());
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);

    gluDeleteTess(tess);
    gCombined = nullptr;
}
