// The annotation device of the plotting kernel.
#include "annotation/annotation_device.h"

#include <algorithm>
#include <cmath>

#include "annotation/ear_clipping.h"
#include "krtdev/krtdev.h"

AnnotationDeviceState gAnnotationDevice;
AnnotationColors gAnnotationColors;

int lineWidthToPixels(float width) {
    if (width <= 0.01f) return 1;
    if (width <= 0.02f) return 2;
    if (width <= 0.03f) return 3;
    if (width > 0.03f) return 4;
    return 1;
}

namespace {

void startDevice(AnnotationDeviceState& d) {
    d.started = true;
    d.width = 0;
    d.color = 1;
    d.pixelWidth = 1;
}

void followKernelWidth(AnnotationDeviceState& d, float kernelWidth) {
    if (kernelWidth != d.width) {
        d.width = kernelWidth;
        d.pixelWidth = lineWidthToPixels(kernelWidth);
    }
}

void selectPen(AnnotationDeviceState& d, int pen) {
    d.color = pen;
    if (krtGetDevicePen() != pen) krtSetDevicePen(pen);
}

}  // namespace

void annotationDeviceCallback(int& op, int&, int& count, int&, float* x, float* y) {
    AnnotationDeviceState& d = gAnnotationDevice;
    const float kernelWidth = krtGetLineWidth();
    switch (op) {
    case 3:
    case 4:
        d.started = false;
        d.color = 1;
        krtSetLineWidth(0);
        d.width = 0;
        d.pixelWidth = lineWidthToPixels(0);
        return;
    case 6:
        d.pageMin[0] = x[0];
        d.pageMax[0] = x[1];
        d.pageMin[1] = y[0];
        d.pageMax[1] = y[1];
        for (int axis = 0; axis < 2; ++axis) {
            const double span = d.pageMax[axis] - d.pageMin[axis];
            d.scale[axis] = span != 0.0 ? 2.0 * d.frame.halfRange[axis] / span : 1.0;
        }
        return;
    case 0:
    case 1:
    case 2:
    case 7:
    case 9:
        if (!d.started) startDevice(d);
        break;
    default:
        return;
    }
    if (op == 1) {
        selectPen(d, krtGetRegularPen());
        followKernelWidth(d, kernelWidth);
        addAnnotationPrimitive(count, 1, x, y);
    } else if (op == 2) {
        selectPen(d, krtGetBoldPen());
        if (kernelWidth == 0.0f) {
            d.width = 0.03f;
            d.pixelWidth = 3;
        } else {
            followKernelWidth(d, kernelWidth);
        }
        addAnnotationPrimitive(count, 1, x, y);
    } else if (op == 7) {
        selectPen(d, krtGetRegularPen());
        addAnnotationPrimitive(count, 9, x, y);
    }
}

void addAnnotationPrimitive(int count, int kind, const float* x, const float* y) {
    AnnotationDeviceState& d = gAnnotationDevice;
    if (!d.recording || count <= 0) return;
    if (count > 1000) count = 1000;
    std::vector<double> mx(count), my(count);
    for (int i = 0; i < count; ++i) {
        mx[i] = d.frame.minimum[0] + d.scale[0] * (x[i] - d.pageMin[0]);
        my[i] = d.frame.minimum[1] + d.scale[1] * (y[i] - d.pageMin[1]);
    }
    if (kind == 1 || kind == 7) {
        AnnotationPrimitive line;
        line.color = d.color;
        line.pixelWidth = d.pixelWidth;
        line.x.assign(mx.begin(), mx.end());
        line.y.assign(my.begin(), my.end());
        d.lines.push_back(std::move(line));
        return;
    }
    if (kind != 9) return;
    // Room for every ear (n - 2 triangles), so that no concave rest is left for lack of room.
    std::vector<int> ends, vertices;
    const int pieces = dvdconvx_wvt(mx.data(), my.data(), count, count > 2 ? count - 2 : 1, ends, vertices);
    for (int k = 1; k <= pieces && k < static_cast<int>(ends.size()); ++k) {
        AnnotationPrimitive piece;
        piece.color = d.color;
        for (int i = ends[k - 1]; i < ends[k]; ++i) {
            piece.x.push_back(static_cast<float>(mx[vertices[i] - 1]));
            piece.y.push_back(static_cast<float>(my[vertices[i] - 1]));
        }
        piece.convex = isConvexPolygon(piece.x.data(), piece.y.data(), piece.count());
        d.polygons.push_back(std::move(piece));
    }
}

int resetAnnotationPrimitives() {
    gAnnotationDevice.lines.clear();
    gAnnotationDevice.lines.shrink_to_fit();
    gAnnotationDevice.polygons.clear();
    gAnnotationDevice.polygons.shrink_to_fit();
    gAnnotationDevice.repeats.clear();
    gAnnotationDevice.repeats.shrink_to_fit();
    gAnnotationDevice.placing = false;
    gAnnotationDevice.repeat = -1;
    return 1;
}

// ---- places of one text ----------------------------------------------------------------

namespace {

// The primitives [first, end) of a list are alike: one colour and width, convex. Only such
// strokes open a repeat, so that a repeat draws as one batch wherever its places fall.
bool alike(const std::vector<AnnotationPrimitive>& list, size_t first) {
    for (size_t i = first; i < list.size(); ++i) {
        const AnnotationPrimitive& p = list[i];
        if (p.color != list[first].color || p.pixelWidth != list[first].pixelWidth || !p.convex) return false;
    }
    return true;
}

// Whether the primitives from `first` on are those from `model` on moved by one offset (the
// first point's move, set in dx and dy when none is given yet), to within tolerance: the
// kernel places each stroke point from the text's place in floats, so the same text at
// another place moves every point by the same amount but for the last bits.
bool movedCopy(const std::vector<AnnotationPrimitive>& list, size_t model, size_t count, size_t first,
               float tolerance, bool* haveOffset, float* dx, float* dy) {
    if (list.size() - first != count) return false;
    for (size_t k = 0; k < count; ++k) {
        const AnnotationPrimitive& a = list[model + k];
        const AnnotationPrimitive& b = list[first + k];
        if (a.color != b.color || a.pixelWidth != b.pixelWidth || a.convex != b.convex || a.count() != b.count()) {
            return false;
        }
        for (int i = 0; i < a.count(); ++i) {
            if (!*haveOffset) {
                *dx = b.x[i] - a.x[i];
                *dy = b.y[i] - a.y[i];
                *haveOffset = true;
            }
            if (!(std::fabs(b.x[i] - a.x[i] - *dx) <= tolerance) || !(std::fabs(b.y[i] - a.y[i] - *dy) <= tolerance)) {
                return false;
            }
        }
    }
    return true;
}

void closeRepeat(AnnotationDeviceState& d) {
    if (d.repeat >= 0 && d.repeats[d.repeat].offsets.empty()) d.repeats.pop_back();
    d.repeat = -1;
}

}  // namespace

void beginAnnotationPlaces() {
    AnnotationDeviceState& d = gAnnotationDevice;
    d.placing = d.recording;
    d.repeat = -1;
    d.placeLine = d.lines.size();
    d.placePolygon = d.polygons.size();
}

void endAnnotationPlace() {
    AnnotationDeviceState& d = gAnnotationDevice;
    if (!d.placing) return;
    // The place's last stroke waits in the kernel until something flushes it.
    krtQlpbnd();
    const size_t line = d.placeLine, polygon = d.placePolygon;
    if (line == d.lines.size() && polygon == d.polygons.size()) return;  // nothing drawn here
    if (d.repeat >= 0) {
        AnnotationRepeat& r = d.repeats[d.repeat];
        // A hundredth of a pixel of a picture of the whole frame a thousand pixels across.
        const float tolerance = static_cast<float>(1e-5 * std::max(d.frame.halfRange[0], d.frame.halfRange[1]));
        bool haveOffset = false;
        float dx = 0, dy = 0;
        if (movedCopy(d.lines, r.firstLine, r.lineCount, line, tolerance, &haveOffset, &dx, &dy) &&
            movedCopy(d.polygons, r.firstPolygon, r.polygonCount, polygon, tolerance, &haveOffset, &dx, &dy)) {
            d.lines.resize(line);
            d.polygons.resize(polygon);
            r.offsets.push_back(dx);
            r.offsets.push_back(dy);
            return;
        }
        closeRepeat(d);
    }
    if (alike(d.lines, line) && alike(d.polygons, polygon)) {
        AnnotationRepeat r;
        r.firstLine = line;
        r.lineCount = d.lines.size() - line;
        r.firstPolygon = polygon;
        r.polygonCount = d.polygons.size() - polygon;
        d.repeats.push_back(std::move(r));
        d.repeat = static_cast<int>(d.repeats.size()) - 1;
    }
    d.placeLine = d.lines.size();
    d.placePolygon = d.polygons.size();
}

void endAnnotationPlaces() {
    AnnotationDeviceState& d = gAnnotationDevice;
    closeRepeat(d);
    d.placing = false;
}

// ---- colours ---------------------------------------------------------------------------

void buildAnnotationPalette(const int32_t* red, int highestIndex, const int32_t* green, const int32_t* blue,
                            const uint8_t viewerPalette[64][3]) {
    std::vector<uint8_t>& palette = gAnnotationColors.palette;
    palette.clear();
    if (highestIndex >= 0 && red != nullptr && green != nullptr && blue != nullptr) {
        palette.resize(3 * static_cast<size_t>(highestIndex + 1));
        for (int i = 0; i <= highestIndex; ++i) {
            palette[3 * i] = static_cast<uint8_t>(red[i] & 0xFF);
            palette[3 * i + 1] = static_cast<uint8_t>(green[i] & 0xFF);
            palette[3 * i + 2] = static_cast<uint8_t>(blue[i] & 0xFF);
        }
        return;
    }
    palette.assign(3 * 65, 0);
    for (int i = 1; i <= 64; ++i) {
        for (int c = 0; c < 3; ++c) palette[3 * i + c] = viewerPalette != nullptr ? viewerPalette[i - 1][c] : 255;
    }
}

void annotationColorOfIndex(int& red, int& green, int& blue, int index) {
    const AnnotationColors& c = gAnnotationColors;
    const int entries = static_cast<int>(c.palette.size() / 3);
    const bool grey = index < 0 || index >= entries || (index == 1 && !c.draping && c.reverseBlackWhite);
    if (grey) {
        red = green = blue = c.foregroundGrey;
        return;
    }
    red = c.palette[3 * index];
    green = c.palette[3 * index + 1];
    blue = c.palette[3 * index + 2];
}
