// Window, page and grid transforms: NULMAP fits the grid into the window of the page and
// stores the window-to-page transform that every map drawing uses; the transforms both ways,
// CLCPWN, the user grid hook, and the z range of a grid.
#include <cmath>
#include <utility>

#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- map frame
void nulmapWork() {
    qlpbnd();
    KrtPlotState& plot = gKrtPlotState;
    plot.extentOn = true;
    // The extent starts inverted, minimum 100 above maximum -100, so it is empty until drawing
    // widens it.
    plot.extentMaxX = plot.extentMaxY = -100;
    plot.extentMinX = plot.extentMinY = 100;
    gKrtSectionState.surfaceKind = 1;
    gKrtFrameState.mapDisplayDone = kKrtMarker;

    qlxyof();
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    krtWorkingExtent(xmin, xmax, ymin, ymax);
    const KrtGridState& grid = gKrtGridState;

    const KrtFrameState& frame = gKrtFrameState;
    const KrtViewState& view = gKrtViewState;
    float windowRatio = frame.xwnlen / frame.ywnlen;
    float dataRatio = (xmax - xmin) / (ymax - ymin);
    // Mode 1 scales the axes against each other: a 10 x 5 window with factors 2 and 1 gets ratio
    // (10/2)/(5/1) = 1, so a square grid fills it and x units come out twice as long as y units.
    // Mode 2 ignores the grid's own shape and uses the factor ratio instead.
    if (view.iflprp == 1)
        windowRatio = (frame.xwnlen / view.xprfac) / (frame.ywnlen / view.yprfac);
    else if (view.iflprp == 2)
        dataRatio = view.xprfac / view.yprfac;

    KrtTransform& t = gKrtTransform;
    // The tighter direction fills the window and the other is centred. A 4 x 4 grid in a 10 x 5
    // window has ratio 1 against 2, so pxl = 1 * 10 / 2 = 5 and the left margin is (10 - 5) / 2 =
    // 2.5.
    if (dataRatio < windowRatio) {
        t.pxl = dataRatio * frame.xwnlen / windowRatio;
        t.px0 = frame.xwnoff + (frame.xwnlen - t.pxl) / 2;
        t.pyl = frame.ywnlen;
        t.py0 = frame.ywnoff;
    } else {
        t.pyl = windowRatio * frame.ywnlen / dataRatio;
        t.py0 = frame.ywnoff + (frame.ywnlen - t.pyl) / 2;
        t.pxl = frame.xwnlen;
        t.px0 = frame.xwnoff;
    }

    t.w1 = xmin;
    t.w2 = xmax;
    t.v1 = ymin;
    t.v2 = ymax;
    // Axis 2 flips y, 4 flips x and 3 flips both. Swapping the limits is enough, because the
    // transforms use only signed differences from w1 and v1.
    const int axis = grid.iflorn != 0 ? grid.iaxorn : 1;
    if (axis == 2 || axis == 3) std::swap(t.v1, t.v2);
    if (axis == 3 || axis == 4) std::swap(t.w1, t.w2);
}

// ---------------------------------------------------------------------------- transforms
void qlcpwn(float x, float y, float& pageX, float& pageY) {
    const KrtTransform& t = gKrtTransform;
    pageX = t.px0 + t.pxl * (t.w1 - x) / (t.w1 - t.w2);
    pageY = t.py0 + t.pyl * (t.v1 - y) / (t.v1 - t.v2);
}

// Inverse of qlcpwn, giving working coordinates without the grid origin; pxl and pyl must be
// nonzero, so the map frame has to be set up first.
void qlcppg(float pageX, float pageY, float& x, float& y) {
    const KrtTransform& t = gKrtTransform;
    x = t.w1 - (t.w1 - t.w2) * (pageX - t.px0) / t.pxl;
    y = t.v1 - (t.v1 - t.v2) * (pageY - t.py0) / t.pyl;
}

void qlppds(float pageX, float pageY, float& x, float& y) {
    qlcppg(pageX, pageY, x, y);
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    x += originX;
    y += originY;
}

// Identity mapping applied only on the way to the page. qlppds does not undo it, so any other
// mapping here needs a matching inverse there.
void usrgrd(float x, float y, float& u, float& v) {
    u = x;
    v = y;
}

void krtMapToPage(float x, float y, float& pageX, float& pageY) {
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    float u = 0, v = 0;
    usrgrd(x - originX, y - originY, u, v);
    qlcpwn(u, v, pageX, pageY);
}

void clcpwnWork(float x, float y, float& pageX, float& pageY) {
    krtMapToPage(x, y, pageX, pageY);
    qllogv(3, pageX);
    qllogv(4, pageY);
}

// ---------------------------------------------------------------------------- z range
void usrsdp(int /*op*/, int& count, float* /*values*/, int /*capacity*/) { count = 0; }

void qlzrge(const float* z, int rowDimension, int columnCount, int rowCount, float& zmin,
            float& zmax) {
    // The scattered-data source answers operation 5 with the range when it is active.
    float range[2] = {0, 0};
    int found = 0;
    usrsdp(5, found, range, 2);
    if (found > 0) {
        zmin = range[0];
        zmax = range[1];
    } else {
        // Rows start rowDimension values apart, which may exceed columnCount: with 100, row 2
        // column 3 is z[203].
        const size_t stride = size_t(rowDimension > 0 ? rowDimension : 0);
        const KrtGridState& grid = gKrtGridState;
        auto isNull = [&](float value) {
            return grid.iflnul == 1 && std::fabs(value - grid.zgdnul) <= grid.epsnul;
        };
        bool started = false;
        // These limits remain when no value is accepted: z[0] if every node is null, 0 for an
        // empty grid.
        zmin = zmax = columnCount > 0 && rowCount > 0 ? z[0] : 0.0f;
        for (int row = 0; row < rowCount; ++row) {
            for (int column = 0; column < columnCount; ++column) {
                const float value = z[size_t(row) * stride + size_t(column)];
                if (isNull(value)) continue;
                if (!started) {
                    zmin = zmax = value;
                    started = true;
                } else if (value < zmin) {
                    zmin = value;
                } else if (value > zmax) {
                    zmax = value;
                }
            }
        }
    }
    // A flat range is widened, whichever branch supplied it: 5 to 5 becomes 5 to 5.01.
    if (zmin == zmax) zmax = zmin + 0.01f;
}
