// VUECAC's work: an axis caption written with the stroke characters in a vertical plane of the
// block under the perspective surface, so that it stands on the block foreshortened with the
// view: along the x or the y side below the base, or upright beside a vertical edge. A
// caption seen from behind its side is mirrored so that it still reads left to right.
#include <algorithm>

#include "krtdev/surface/krt_surface.h"

namespace {
constexpr float kCaptionPenUp = -98765.0f;
constexpr int kGlyphCapacity = 200;

// Where the strokes of a caption go: a point (along, across) of the text, in working units
// from the text's origin, lands at x, y, z by the caption's plane.
struct CaptionPlane {
    int alongAxis = 0;    // 0 x, 1 y, 2 z: the axis the text runs along
    int acrossAxis = 2;   // the axis across the text
    float acrossSign = 1;  // +1 when the text's up is the axis's positive direction
    float fixed[3] = {0, 0, 0};  // the plane's coordinates on the third axis
    float alongScale = 1, acrossScale = 1;  // working units per page unit
    float start = 0;   // where the text starts along its axis
    float origin = 0;  // the text's baseline on the across axis
    int mirrorAxis = -1;  // the axis reflected about the grid's middle, -1 none
    float mirrorSum = 0;  // min + max of that axis
};
}  // namespace

void qlvcap(int side, float offset, int justification, int textStyle, const char* text,
            int charCount) {
    qlpbnd();
    gKrtTextState.penUpMarker = kCaptionPenUp;
    const KrtViewState& view = gKrtViewState;
    if (view.eyeOutside == 0) return;
    if ((side == 1 && view.xScaleFlag == 0) || (side == 2 && view.yScaleFlag == 0)) return;

    float height = 0, length = 0;
    qlchgt(textStyle, height);
    qltxsz(text, charCount, height, length);
    const KrtGridState& g = gKrtGridState;
    const float xmin = g.workXmin, xmax = g.workXmax, ymin = g.workYmin, ymax = g.workYmax;
    const float fx = view.unitsPerPage[0], fy = view.unitsPerPage[1], fz = view.unitsPerPage[2];
    const float scale[3] = {fx, fy, fz};
    const float low[3] = {xmin, ymin, view.baseZ}, high[3] = {xmax, ymax, view.zmax};
    const int* d1 = view.direction1;
    const int* d2 = view.direction2;

    CaptionPlane plane;
    if (side == 1 || side == 2) {
        // Under the block's base, along its x or y side.
        const int axis = side == 1 ? 0 : 1;
        plane.alongAxis = axis;
        plane.acrossAxis = 2;
        plane.acrossSign = 1;
        plane.origin = view.baseZ - offset * fz - height * fz;
        plane.fixed[1 - axis] = view.nearCorner[1 - axis];
        if (d1[axis] + d2[axis] < 0) plane.mirrorAxis = axis;
    } else {
        // Upright beside a vertical edge, outside the grid's x or y range.
        const int* d = side == 3 ? d1 : d2;
        const int axis = d[0] != 0 ? 0 : 1;
        plane.alongAxis = 2;
        plane.acrossAxis = axis;
        plane.acrossSign = -1;
        plane.origin = side == 3 ? low[axis] - offset * scale[axis]
                                 : high[axis] + (offset + height) * scale[axis];
        plane.fixed[1 - axis] = view.nearCorner[1 - axis];
        if (d[axis] < 0) plane.mirrorAxis = axis;
    }
    const int along = plane.alongAxis;
    plane.alongScale = scale[along];
    plane.acrossScale = scale[plane.acrossAxis];
    const float span = length * plane.alongScale;
    plane.start = justification == 1   ? low[along]
                  : justification == 2 ? (low[along] + high[along] - span) / 2
                                       : high[along] - span;
    if (plane.mirrorAxis >= 0) plane.mirrorSum = low[plane.mirrorAxis] + high[plane.mirrorAxis];

    float start = plane.start;
    float xs[kGlyphCapacity], ys[kGlyphCapacity];
    const TextCharacters characters(text, charCount);
    const int n = characters.size();
    for (int k = 1; k <= n; ++k) {
        int points = 0;
        float width = 0;
        qlgcod(characters[k - 1], n, k, height, 0, kGlyphCapacity, xs, ys, points, width);
        bool move = true;
        for (int p = 0; p < std::min(points, kGlyphCapacity); ++p) {
            if (xs[p] == kCaptionPenUp) {
                move = true;
                continue;
            }
            float point[3] = {plane.fixed[0], plane.fixed[1], plane.fixed[2]};
            point[along] = start + xs[p] * plane.alongScale;
            point[plane.acrossAxis] = plane.origin + plane.acrossSign * ys[p] * plane.acrossScale;
            if (plane.mirrorAxis >= 0)
                point[plane.mirrorAxis] = plane.mirrorSum - point[plane.mirrorAxis];
            if (gKrtRunState.viewPen != nullptr) {
                gKrtRunState.viewPen(point[0], point[1], point[2], move ? 2 : 1);
            } else {
                float px = 0, py = 0;
                qlcpvu(point[0], point[1], point[2], px, py);
                qliplt(px, py, move ? 2 : 1);
            }
            move = false;
        }
        start += width * plane.alongScale;
    }
    qliplt(0, 0, 3);
}

void vuecacWork(int side, float offset, int justification, int textStyle, const char* text,
                int charCount) {
    qlpsta(31);
    qlpsta(105);
    qlvcap(side, offset, justification, textStyle, text, charCount);
}
