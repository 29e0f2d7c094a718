// The annotation device of the plotting kernel.
#include "annotation/annotation_device.h"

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
    return 1;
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
