// Solid fill pieces: a piece of at most 1000 map points is mapped to the page, clipped to the
// window rectangle by the Sutherland-Hodgman method (one window side at a time, only the
// sides its extent crosses) and sent to the device as one filled polygon.
#include <algorithm>
#include <cstring>

#include "krtdev/krt_internal.h"

namespace {
// Clips one polygon piece through fixed file-level buffers and passes it to the pen primitive.
// qlmply drives the rest: each window side's pass reads the piece buffers, writes the clip buffers
// and copies the result back, so the next side works on what the last one left. The buffers are
// shared by all calls, so a piece must be finished before another starts.
constexpr int kPieceVertices = kKrtDeviceDimension;

// The piece on the page and the output of one clip.
float gPieceX[kPieceVertices];
float gPieceY[kPieceVertices];
// Separate output is required: one step of qlclwn can write two vertices, which in place would
// overwrite input not yet read.
float gClipX[kPieceVertices];
float gClipY[kPieceVertices];
}  // namespace

// ---------------------------------------------------------------------------- clipping
void qlmvra(const float* source, int n, float* destination) {
    // A negative n converted to size_t would become a huge length.
    if (n > 0) std::memmove(destination, source, sizeof(float) * size_t(n));
}

void qlcwpi(float x, float y, int axis, int side, float bound, int& code) {
    const float value = axis == 1 ? x : y;
    // The bound itself counts as inside for both sides, so vertices lying on it are kept.
    code = (side == 1 ? value <= bound : value >= bound) ? 1 : 0;
}

void qlcwin(float x1, float y1, float x2, float y2, int axis, float bound, float& x, float& y) {
    if (axis == 1) {
        x = bound;
        // For (0, 0)-(10, 20) and bound 4, y = 0 + 4 * 20 / 10 = 8.
        y = x2 != x1 ? y1 + (bound - x1) * (y2 - y1) / (x2 - x1) : y1;
    } else {
        x = y2 != y1 ? x1 + (bound - y1) * (x2 - x1) / (y2 - y1) : x1;
        y = bound;
    }
}

void qlcwpt(float x, float y, int max, int& count, float* outX, float* outY, int& full) {
    if (count < max) {
        outX[count] = x;
        outY[count] = y;
        count += 1;
        full = 0;
    } else {
        // Raised by the first vertex that finds no room, not by the one that takes the last slot.
        full = 1;
    }
}

void qlclwn(int n, const float* x, const float* y, int axis, int side, float bound, int max,
            int& outCount, float* outX, float* outY) {
    outCount = 0;
    if (n <= 0) return;
    // Starting from the last vertex makes the closing edge the first one tested.
    float previousX = x[n - 1], previousY = y[n - 1];
    int previousInside = 0;
    qlcwpi(previousX, previousY, axis, side, bound, previousInside);
    int full = 0;
    for (int i = 0; i < n && !full; ++i) {
        int inside = 0;
        qlcwpi(x[i], y[i], axis, side, bound, inside);
        // The crossing goes out before the vertex to keep the outline's order: (0, 0), (10, 0),
        // (0, 10) cut at x <= 5 gives (0, 0), (5, 0), (5, 5), (0, 10).
        if (inside != previousInside) {
            float cx = 0, cy = 0;
            qlcwin(previousX, previousY, x[i], y[i], axis, bound, cx, cy);
            qlcwpt(cx, cy, max, outCount, outX, outY, full);
        }
        if (inside && !full) qlcwpt(x[i], y[i], max, outCount, outX, outY, full);
        previousX = x[i];
        previousY = y[i];
        previousInside = inside;
    }
}

// ---------------------------------------------------------------------------- one piece
void qlmply(const float* x, const float* y, int n) {
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    float length[2] = {0, 0}, offset[2] = {0, 0};
    qlgwin(length[0], length[1], offset[0], offset[1]);
    const float left = offset[0], right = offset[0] + length[0];
    const float bottom = offset[1], top = offset[1] + length[1];

    // Points beyond the buffer size are dropped, and a negative n counts as 0.
    int count = std::clamp(n, 0, kPieceVertices);
    float xmin = right, xmax = left, ymin = top, ymax = bottom;
    for (int i = 0; i < count; ++i) {
        float u = 0, v = 0;
        usrgrd(x[i], y[i], u, v);
        qlcpwn(u - originX, v - originY, gPieceX[i], gPieceY[i]);
        xmin = std::min(xmin, gPieceX[i]);
        xmax = std::max(xmax, gPieceX[i]);
        ymin = std::min(ymin, gPieceY[i]);
        ymax = std::max(ymax, gPieceY[i]);
    }
    if (xmin > right || xmax < left || ymin > top || ymax < bottom) return;

    struct Side {
        bool crossed;
        int axis, side;
        float bound;
    };
    // Flags taken before clipping stay valid, since cutting never enlarges the extent.
    const Side sides[4] = {{xmin < left, 1, -1, left},
                           {xmax > right, 1, 1, right},
                           {ymin < bottom, 2, -1, bottom},
                           {ymax > top, 2, 1, top}};
    for (const Side& side : sides) {
        if (!side.crossed) continue;
        int clipped = 0;
        qlclwn(count, gPieceX, gPieceY, side.axis, side.side, side.bound, kPieceVertices, clipped,
               gClipX, gClipY);
        qlmvra(gClipX, clipped, gPieceX);
        qlmvra(gClipY, clipped, gPieceY);
        count = clipped;
    }
    // A piece wholly beyond one side is emptied by that side's clip; no fill is sent then.
    if (count == 0) return;
    for (int i = 0; i < count; ++i) qliplt(gPieceX[i], gPieceY[i], 11);
    qliplt(0, 0, 12);
}
