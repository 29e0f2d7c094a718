// Lines and arrowheads given in 3-D (map x and y, z in elevation units) drawn in the
// perspective view: projected point by point, clipped to the window on the page, in the
// kernel's line types. They are not tested against the surface.
#include <algorithm>
#include <cmath>

#include "krtdev/surface/krt_surface.h"

void qlvlnf(const float* x, const float* y, const float* z, int n, int type) {
    int iflnul = 0;
    float nullValue = 0, tolerance = 0;
    qlgnul(iflnul, nullValue, tolerance);
    auto isNull = [&](int k) {
        if (iflnul == 0) return false;
        for (float v : {x[k], y[k], z[k]})
            if (std::fabs(v - nullValue) <= tolerance) return true;
        return false;
    };
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    const KrtFrameState& frame = gKrtFrameState;
    const float window[4] = {frame.xwnoff, frame.xwnoff + frame.xwnlen, frame.ywnoff,
                             frame.ywnoff + frame.ywnlen};
    for (int k = 0; k + 1 < n; ++k) {
        if (isNull(k)) continue;
        // A null end shrinks the segment to its start.
        const int e = isNull(k + 1) ? k : k + 1;
        float from[2], to[2];
        qlcpvu(x[k] - originX, y[k] - originY, z[k], from[0], from[1]);
        qlcpvu(x[e] - originX, y[e] - originY, z[e], to[0], to[1]);
        float a[2], b[2];
        int code = 0;
        qlclip(from, to, window, a, b, code);
        if (code == 1) continue;
        if (type == 2) {
            const float px[2] = {a[0], b[0]}, py[2] = {a[1], b[1]};
            krtBoldPolyline(px, py, 2);
        } else if (type > 2) {
            qldash(a[0], a[1], type, 2);
            qldash(b[0], b[1], type, 1);
        } else {
            qliplt(a[0], a[1], 2);
            qliplt(b[0], b[1], 1);
        }
    }
}

void qlpahv(int type, int atEnd, float size, const float* x, const float* y, const float* z,
            int n) {
    const float scale = type == 1 ? krtArrowScale() : 1.0f;
    int tip = 0, tail = 0;
    float headX[3], headY[3], baseX = 0, baseY = 0;
    if (!krtArrowHead(type, atEnd, size, scale, 2.0f, x, y, n, tip, tail, headX, headY, baseX,
                      baseY))
        return;
    // The barbs stand at the height of the line where the head's base meets it.
    const float tipZ = z[tip], tailZ = z[tail];
    const float fromTail = std::hypot(baseX - x[tail], baseY - y[tail]);
    float barbZ = tailZ;
    if (fromTail > 0.01f * scale * gKrtFrameState.pmufac) {
        const float whole = std::hypot(x[tip] - x[tail], y[tip] - y[tail]);
        barbZ = tailZ + (tipZ - tailZ) * fromTail / whole;
    }
    const float headZ[3] = {barbZ, tipZ, barbZ};
    qlvlnf(headX, headY, headZ, 3, 1);
}
