// The pen primitive and the device interface: qliplt gathers what the kernel draws into
// polylines and fill polygons of at most 1000 points, clips lines to the page, converts them
// to inches and hands them to the installed device callback. Beside it: the page clipper, the
// accessors through which devices read pens and line width, and the pen colour table.
#include <algorithm>
#include <cmath>

#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- device callback
void krtSetDeviceCallback(KrtDeviceCallback callback) { gKrtRunState.device = callback; }

KrtDeviceCallback krtGetDeviceCallback() { return gKrtRunState.device; }

// With no device installed the call is dropped, and the plot state develops just as it would with
// one.
void callPlotDevice(int& op, int& unit, int& count, int& dimension, float* x, float* y) {
    if (gKrtRunState.device) gKrtRunState.device(op, unit, count, dimension, x, y);
}

// Stores the width for devices to read and sends nothing; the width that reaches the device as an
// operation goes through op 14 of qliplt.
void krtSetLineWidth(float width) { gKrtPens.lineWidth = width; }
float krtGetLineWidth() { return gKrtPens.lineWidth; }
int krtGetDevicePen() { return gKrtPens.devicePen; }
void krtSetDevicePen(int pen) { gKrtPens.devicePen = pen; }
int krtGetRegularPen() { return gKrtPens.ipnreg; }
int krtGetBoldPen() { return gKrtPens.ipnbld; }

// ---------------------------------------------------------------------------- pen colours
namespace {
constexpr int kDefaultPens = 73;
constexpr int kPenTableStep = 100;

// R, G, B and colour index of pens 0..72.
constexpr int kDefaultPenColors[kDefaultPens][4] = {
    {0, 0, 0, 0},         {255, 255, 255, 1},   {0, 255, 0, 2},       {0, 0, 255, 3},
    {255, 0, 0, 4},       {135, 85, 60, 5},     {255, 0, 255, 6},     {255, 255, 0, 7},
    {255, 135, 0, 8},     {53, 3, 77, 256},     {81, 3, 117, 244},    {107, 3, 157, 250},
    {127, 3, 185, 243},   {151, 5, 221, 255},   {163, 7, 238, 249},   {173, 7, 253, 254},
    {162, 9, 253, 242},   {151, 9, 253, 248},   {136, 9, 253, 239},   {117, 11, 253, 143},
    {97, 13, 253, 144},   {62, 11, 255, 138},   {27, 8, 255, 137},    {25, 29, 255, 236},
    {23, 50, 255, 233},   {20, 70, 255, 131},   {18, 91, 255, 227},   {16, 111, 255, 125},
    {14, 132, 255, 228},  {11, 152, 254, 229},  {9, 173, 254, 222},   {7, 193, 254, 107},
    {5, 214, 254, 108},   {2, 234, 254, 102},   {0, 254, 254, 96},    {1, 241, 218, 217},
    {1, 229, 182, 95},    {1, 216, 146, 210},   {1, 203, 109, 212},   {1, 191, 73, 213},
    {1, 178, 37, 89},     {38, 171, 1, 90},     {57, 182, 1, 83},     {74, 193, 1, 84},
    {92, 203, 1, 205},    {110, 214, 1, 204},   {128, 224, 1, 203},   {145, 234, 1, 77},
    {163, 245, 1, 78},    {180, 255, 1, 79},    {218, 255, 1, 71},    {255, 255, 1, 72},
    {252, 245, 1, 73},    {249, 235, 1, 66},    {245, 225, 1, 197},   {242, 215, 1, 61},
    {243, 204, 1, 59},    {244, 193, 1, 60},    {244, 181, 1, 55},    {245, 170, 1, 54},
    {246, 159, 1, 191},   {246, 147, 1, 53},    {246, 136, 1, 192},   {247, 120, 1, 193},
    {248, 104, 1, 48},    {249, 88, 1, 47},     {249, 72, 1, 42},     {249, 47, 1, 185},
    {253, 1, 1, 186},     {233, 1, 1, 187},     {213, 1, 1, 188},     {193, 1, 1, 189},
    {173, 1, 1, 190}};

// Values outside the byte range are held at its ends, so 300 is stored as 255 and -5 as 0.
unsigned char colourByte(int value) { return (unsigned char)std::clamp(value, 0, 255); }

// Stores an entry, growing the table by 100 entries at a time until it holds the pen.
void storePenColor(int pen, int r, int g, int b, int index) {
    // The pen must not be negative: converted to size_t it would be huge and the growth would not
    // end sensibly. Pen 250 on an empty table grows it to 300 entries.
    std::vector<KrtPenColor>& table = gKrtRunState.penColors;
    while (size_t(pen) >= table.size()) table.resize(table.size() + kPenTableStep);
    KrtPenColor& entry = table[size_t(pen)];
    entry.r = colourByte(r);
    entry.g = colourByte(g);
    entry.b = colourByte(b);
    entry.index = index;
    entry.defined = true;
    // The highest pen rises but does not fall, and it bounds what penColorLookup accepts.
    gKrtRunState.highestPen = std::max(gKrtRunState.highestPen, pen);
}

void fillDefaultsOnFirstUse() {
    // Both conditions hold just while nothing has been stored, so defaults do not overwrite
    // colours already set.
    if (gKrtRunState.highestPen < 0 && gKrtRunState.penColors.empty()) fillDefaultPenColors();
}
}  // namespace

// A direct call rewrites pens 0 to 72 and leaves higher pens as they are.
void fillDefaultPenColors() {
    for (int pen = 0; pen < kDefaultPens; ++pen) {
        const int* c = kDefaultPenColors[pen];
        storePenColor(pen, c[0], c[1], c[2], c[3]);
    }
}

void setPenColor(int pen, int r, int g, int b, int index) {
    if (pen < 0) return;
    // The defaults must go in before the new entry. Once any pen is stored the table no longer
    // counts as unused, and the defaults would not be filled in later.
    fillDefaultsOnFirstUse();
    storePenColor(pen, r, g, b, index);
}

int penColorCount() {
    fillDefaultsOnFirstUse();
    // This is the highest pen number, not a number of entries: with the defaults alone it is 72,
    // although 73 pens are defined.
    return gKrtRunState.highestPen;
}

// Returns 1 and the colour, or 0 with the four outputs untouched. Pens inside the table that
// nobody stored are told from real ones by their defined mark.
int penColorLookup(int pen, int& r, int& g, int& b, int& index) {
    fillDefaultsOnFirstUse();
    const std::vector<KrtPenColor>& table = gKrtRunState.penColors;
    if (pen < 0 || pen > gKrtRunState.highestPen || size_t(pen) >= table.size()) return 0;
    const KrtPenColor& entry = table[size_t(pen)];
    if (!entry.defined) return 0;
    r = entry.r;
    g = entry.g;
    b = entry.b;
    index = entry.index;
    return 1;
}

// ---------------------------------------------------------------------------- page clipping
void qldclp(float x1, float y1, float x2, float y2, const float rect[4], float& ox1, float& oy1,
            float& ox2, float& oy2, int& code) {
    // The rectangle is given as xmin, xmax, ymin, ymax. The code returned is 0 for a segment kept
    // whole, -1 for one that was cut and 1 for one outside; in the last case the outputs hold the
    // original ends.
    const float xmin = rect[0], xmax = rect[1], ymin = rect[2], ymax = rect[3];
    ox1 = x1;
    oy1 = y1;
    ox2 = x2;
    oy2 = y2;
    // A segment beyond either side in x by the tolerance is out; so is a point outside in y.
    const float tolerance = std::fabs(xmax) / 100000.0f;
    if (std::min(x1, x2) - xmax >= tolerance || xmin - std::max(x1, x2) >= tolerance) {
        code = 1;
        return;
    }
    if (x1 == x2 && y1 == y2) {
        code = y1 >= ymin && y1 <= ymax ? 0 : 1;
        return;
    }
    // a is the end with the smaller x; the ends are put back in their order at the end.
    float ax = x1, ay = y1, bx = x2, by = y2;
    const bool swappedX = x1 > x2;
    if (swappedX) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    bool cut = false;
    if (ax < xmin) {
        // Moves the end along the line to the page edge. The test for equal x avoids a division by
        // zero for a vertical line that lies just off the page but within the tolerance. On a page
        // from 0 to 10, the segment (-5, 0) to (5, 10) gets its start moved to (0, 5).
        if (bx != ax) ay += (xmin - ax) * (by - ay) / (bx - ax);
        ax = xmin;
        cut = true;
    }
    if (bx > xmax) {
        if (bx != ax) by = ay + (xmax - ax) * (by - ay) / (bx - ax);
        bx = xmax;
        cut = true;
    }
    // Now by y: c is the end with the smaller y.
    float cx = ax, cy = ay, dx = bx, dy = by;
    const bool swappedY = ay > by;
    if (swappedY) {
        std::swap(cx, dx);
        std::swap(cy, dy);
    }
    // Decided after the cut in x, because a slanted line can reach the page's height only beside
    // the page. With limits 0 to 10, (-5, 8) to (5, 18) is at y = 13 where it meets x = 0, so it
    // is out.
    if (cy > ymax || dy < ymin) {
        code = 1;
        return;
    }
    if (cy < ymin) {
        if (dy != cy) cx += (ymin - cy) * (dx - cx) / (dy - cy);
        cy = ymin;
        cut = true;
    }
    if (dy > ymax) {
        if (dy != cy) dx = cx + (ymax - cy) * (dx - cx) / (dy - cy);
        dy = ymax;
        cut = true;
    }
    // The swaps are undone so that the ends return in the caller's direction. draw relies on this
    // when it compares the start with the last pen position.
    if (swappedY) {
        std::swap(cx, dx);
        std::swap(cy, dy);
    }
    if (swappedX) {
        std::swap(cx, dx);
        std::swap(cy, dy);
    }
    ox1 = cx;
    oy1 = cy;
    ox2 = dx;
    oy2 = dy;
    code = cut ? -1 : 0;
}

void qlclip(const float from[2], const float to[2], const float rect[4], float fromOut[2],
            float toOut[2], int& code) {
    // With clipping off the ends are copied exactly and code 0 is given, so draw treats the line
    // as fully visible.
    if (!gKrtPlotState.clipping) {
        fromOut[0] = from[0];
        fromOut[1] = from[1];
        toOut[0] = to[0];
        toOut[1] = to[1];
        code = 0;
        return;
    }
    qldclp(from[0], from[1], to[0], to[1], rect, fromOut[0], fromOut[1], toOut[0], toOut[1],
           code);
}

// ---------------------------------------------------------------------------- pen primitive
namespace {
// The page offset is added before scaling, so with offset 0.5 and scale 2 a page position of 1
// becomes 3.
struct DeviceTransform {
    float offsetX, offsetY, scale;
    float x(float pageX) const { return (pageX + offsetX) * scale; }
    float y(float pageY) const { return (pageY + offsetY) * scale; }
};

DeviceTransform deviceTransform() {
    const KrtFrameState& frame = gKrtFrameState;
    // In unscaled mode the offset still applies and just the factor becomes 1. The transform is
    // built anew at each use, so a change of mode affects later points while those already
    // gathered keep their converted values.
    return {frame.xpgoff, frame.ypgoff, gKrtPlotState.unscaled ? 1.0f : frame.pageScale};
}

void sendToDevice(int op, int count, float* x, float* y) {
    // Unit and dimension are passed by reference to the device; local copies keep a device that
    // changes them from altering the plot state.
    int unit = gKrtPlotState.deviceUnit;
    int dimension = kKrtDeviceDimension;
    callPlotDevice(op, unit, count, dimension, x, y);
}

}  // namespace

void krtSetPageClipping(bool on) { gKrtPlotState.clipping = on; }

void krtPageClipOnDevice(float rect[4]) {
    const DeviceTransform device = deviceTransform();
    const float* clip = gKrtFrameState.pageClip;
    rect[0] = device.x(clip[0]);
    rect[1] = device.x(clip[1]);
    rect[2] = device.y(clip[2]);
    rect[3] = device.y(clip[3]);
}

namespace {

// Sends the gathered polyline when it has more than one point; no polyline stays open.
void flush() {
    KrtPlotState& plot = gKrtPlotState;
    // The pen state, 1 or 2, doubles as the device operation. It must therefore still be the one
    // under which the points were gathered.
    if (plot.pointCount > 1) sendToDevice(plot.penState, plot.pointCount, plot.pointX, plot.pointY);
    plot.pointCount = 0;
}

void draw(float x, float y) {
    KrtPlotState& plot = gKrtPlotState;
    const float from[2] = {plot.lastX, plot.lastY};
    const float to[2] = {x, y};
    float start[2], end[2];
    int code = 0;
    qlclip(from, to, gKrtFrameState.pageClip, start, end, code);
    // The unclipped target becomes the pen position, even when the segment is rejected. The next
    // segment then starts at its true point and enters the page at the right place.
    plot.lastX = x;
    plot.lastY = y;
    if (code == 1) return;
    const DeviceTransform device = deviceTransform();
    // Exact comparison works because the clipper passes an uncut start through unchanged. A start
    // that was moved means the line re-enters the page, and joining it to the open polyline would
    // draw a false stroke along the edge.
    const bool startKept = start[0] == from[0] && start[1] == from[1];
    if (!startKept || plot.pointCount == 0) {
        flush();
        plot.pointX[0] = device.x(start[0]);
        plot.pointY[0] = device.y(start[1]);
        plot.pointCount = 1;
    } else if (plot.pointCount >= kKrtDeviceDimension) {
        // The polyline goes on in a new one that starts with its last point.
        const float joinX = plot.pointX[plot.pointCount - 1];
        // The join point is saved before flush resets the count. It is already in device units and
        // must not be transformed again.
        const float joinY = plot.pointY[plot.pointCount - 1];
        flush();
        plot.pointX[0] = joinX;
        plot.pointY[0] = joinY;
        plot.pointCount = 1;
    }
    plot.pointX[plot.pointCount] = device.x(end[0]);
    plot.pointY[plot.pointCount] = device.y(end[1]);
    plot.pointCount += 1;

    // The extent is kept in page units and from the clipped ends, so parts off the page do not
    // enlarge it.
    plot.drawnMaxX = std::max({plot.drawnMaxX, start[0], end[0]});
    plot.drawnMaxY = std::max({plot.drawnMaxY, start[1], end[1]});
    if (plot.extentOn) {
        plot.extentMinX = std::min({plot.extentMinX, start[0], end[0]});
        plot.extentMinY = std::min({plot.extentMinY, start[1], end[1]});
        plot.extentMaxX = plot.drawnMaxX;
        plot.extentMaxY = plot.drawnMaxY;
    }
}

// Ends a frame (device op 4) or the plot (5) at the drawn extent plus the frame margin.
void endFrame(int deviceOp) {
    KrtPlotState& plot = gKrtPlotState;
    // The last polyline has to reach the device before the operation that closes its frame.
    flush();
    float margin = 0;
    int count = 0;
    qlipdv(4, 1, &margin, count);
    const DeviceTransform device = deviceTransform();
    // The margin is added after the conversion, so it is not scaled with the page.
    plot.callX[0] = device.x(plot.drawnMaxX) + margin;
    plot.callY[0] = device.y(plot.drawnMaxY) + margin;
    sendToDevice(deviceOp, 1, plot.callX, plot.callY);
    plot.lastX = plot.lastY = 0;
    plot.drawnMaxX = plot.drawnMaxY = 0;
}

void beginFrame() {
    KrtPlotState& plot = gKrtPlotState;
    plot.lastX = plot.lastY = 0;
    // Points still gathered here are discarded, not sent; ending the previous frame is what
    // flushes them.
    plot.pointCount = 0;
    plot.drawnMaxX = plot.drawnMaxY = 0;
    plot.fillCount = 0;
    plot.penState = 1;
    qlilun(2, plot.deviceUnit);
    float bold[7] = {0, 0, 0, 0, 0, 0, 0};
    int count = 0;
    qlipdv(2, 7, bold, count);
    for (int k = 0; k < 3; ++k) {
        // Elements 1 to 6 are sent as three x, y pairs; element 0 is left out.
        plot.callX[k] = bold[1 + 2 * k];
        plot.callY[k] = bold[2 + 2 * k];
    }
    sendToDevice(3, 3, plot.callX, plot.callY);
}
}  // namespace

void qliplt(float x, float y, int op) {
    KrtPlotState& plot = gKrtPlotState;
    switch (op) {
    case 1: draw(x, y); break;
    case 2: {
        // A move this small counts as no move: the polyline stays open and the next line continues
        // from the old position. A real move sends the polyline first.
        const float tolerance = gKrtFrameState.pmufac * 0.0001f;
        if (std::fabs(x - plot.lastX) > tolerance || std::fabs(y - plot.lastY) > tolerance) {
            flush();
            plot.lastX = x;
            plot.lastY = y;
        }
        break;
    }
    case 3:
        flush();
        gKrtPens.lineWidth = 0;
        break;
    case 4:
    case 5:
        // Op 4 selects pen state 2 and op 5 selects 1. The flush comes before the change, or lines
        // already gathered would be drawn in the new state. Asking for the current state does not
        // break the polyline.
        if (plot.penState != (op == 4 ? 2 : 1)) {
            flush();
            plot.penState = op == 4 ? 2 : 1;
        }
        break;
    case 6: beginFrame(); break;
    case 7: endFrame(4); break;
    case 8: endFrame(5); break;
    case 9:
        // Ops 9 and 10 give two opposite corners, stored without clipping or transform, so the
        // caller converts them first. Op 10 sends them as device op 6 if the first corner is still
        // the lone gathered point.
        flush();
        plot.pointX[0] = x;
        plot.pointY[0] = y;
        plot.pointCount = 1;
        break;
    case 10:
        if (plot.pointCount == 1) {
            plot.pointX[1] = x;
            plot.pointY[1] = y;
            sendToDevice(6, 2, plot.pointX, plot.pointY);
            plot.pointCount = 0;
        }
        break;
    case 11:
        // Fill points have arrays of their own, so an open line is not disturbed. Points beyond
        // the array size are dropped.
        if (plot.fillCount < kKrtDeviceDimension) {
            const DeviceTransform device = deviceTransform();
            plot.fillX[plot.fillCount] = device.x(x);
            plot.fillY[plot.fillCount] = device.y(y);
            plot.fillCount += 1;
        }
        break;
    case 12:
        sendToDevice(7, plot.fillCount, plot.fillX, plot.fillY);
        plot.fillCount = 0;
        break;
    case 13: sendToDevice(8, plot.pointCount, plot.pointX, plot.pointY); break;
    case 14:
        // Here x is the line width. An unchanged width sends nothing and leaves the polyline
        // whole; a new one flushes first, so that earlier lines keep the old width.
        if (x != gKrtRunState.lastLineWidth) {
            flush();
            gKrtRunState.lastLineWidth = x;
            plot.callX[0] = x;
            plot.callY[0] = y;
            sendToDevice(9, 1, plot.callX, plot.callY);
        }
        break;
    case 15: plot.unscaled = true; break;
    case 16: plot.unscaled = false; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------- page bounds and plot state
void qlpbnd() {
    const KrtFrameState& frame = gKrtFrameState;
    // The corners are scaled here because ops 9 and 10 take them as they come; pmufac must not be
    // zero. With pltfac 1, pmufac 2, offset 1 and length 8, x runs from 0.5 to 4.5.
    const float f = frame.pltfac / frame.pmufac;
    qliplt(frame.xpgoff * f, frame.ypgoff * f, 9);
    qliplt((frame.xpglen + frame.xpgoff) * f, (frame.ypglen + frame.ypgoff) * f, 10);
}

void qlpsta(int code) {
    // Code 300 sends the open polyline and sets the line width to 0; other codes do nothing.
    if (code == 300) qliplt(0, 0, 3);
}
