// Axis ticks, labels and captions in the kernel's perspective view, and the axes reset.
#include "viewer/scene/axis_labels.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "color/color_tables.h"
#include "data/strings.h"
#include "krtdev/krt_internal.h"
#include "krtdev/krt_state.h"
#include "krtdev/krtdev.h"
#include "viewer/scene/annotation_plotting.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

double gAxisOrigin[3] = {0.0, 0.0, 0.0};

namespace {

constexpr int kAxesMenu = 14;
constexpr float kPenUpMarker = -98765.0f;
constexpr int kGlyphCapacity = 200;
constexpr int kNumberCapacity = 20;
// The factor 6/7 of the label spacing, as the single-precision value the labels use.
constexpr float kSixSevenths = 0.8571429f;
constexpr int kViewWorkSize = 2000;
// More ticks than an axis can show apart at any window size: a step finer than this leaves
// the axis bare rather than walking it for ever.
constexpr double kMostAxisValues = 1e6;

AxisPenSink gPenSink = nullptr;

// ---- the view's frame in data units --------------------------------------------------------------

// What the routines read of the kernel's view, with x and y in data units (working units
// plus the grid origin).
struct ViewFrame {
    bool viewDrawable = false, xDrawable = false, yDrawable = false;
    float originX = 0, originY = 0;      // the grid origin (qlgxym)
    float xAxisY = 0, yAxisX = 0;        // where the X and the Y axis run
    float level = 0;                     // the Z level of both
    float edge[2][2] = {{0, 0}, {0, 0}};  // the two vertical edges (x, y)
    int direction[2][2] = {{0, 0}, {0, 0}};
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    float unit[3] = {0, 0, 0};  // data units per page unit along x, y, z
};

// Data units per page unit along x, y and z at the view's centre, for the ticks and labels:
// each measured as the kernel measures its own (the page length of a step from the centre),
// but over a step of a tenth of the view box's radius instead of one data unit. One data unit
// across a box far smaller than that in some direction (a needle across, a flat model's
// exaggerated height, a box of a micron) lands beyond the eye's reach of the box, and its
// length on the page would send the ticks and the letters across the window; a step of the
// box's own size keeps them their page size beside every axis. The kernel's unit stays where
// a step cannot be measured (a box of no size, a direction seen end on).
void measurePageUnits(float unit[3]) {
    const KrtViewState& v = gKrtViewState;
    const KrtGridState& g = gKrtGridState;
    const float scale[3] = {v.sx, v.sy, v.sz};
    const float half[3] = {scale[0] * (g.workXmax - g.workXmin) / 2, scale[1] * (g.workYmax - g.workYmin) / 2,
                           scale[2] * (v.zmax - v.baseZ) / 2};
    const float radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    float centre[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = scale[k] != 0.0f ? v.centre[k] / scale[k] : 0.0f;
    }
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    float p0x = 0, p0y = 0;
    qlcpvu(centre[0], centre[1], centre[2], p0x, p0y);
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(scale[k]) > 0.0f)) continue;
        const float step = 0.1f * radius / std::fabs(scale[k]);
        float point[3] = {centre[0], centre[1], centre[2]};
        point[k] += step;
        float px = 0, py = 0;
        qlcpvu(point[0], point[1], point[2], px, py);
        const float length = std::hypot(px - p0x, py - p0y);
        if (length > 0.0f && std::isfinite(step / length)) unit[k] = step / length;
    }
}

ViewFrame readViewFrame() {
    const KrtViewState& v = gKrtViewState;
    const KrtGridState& g = gKrtGridState;
    ViewFrame f;
    qlgxym(f.originX, f.originY);
    f.viewDrawable = v.eyeOutside != 0;
    f.xDrawable = v.xScaleFlag != 0;
    f.yDrawable = v.yScaleFlag != 0;
    f.xAxisY = v.nearCorner[1] + f.originY;
    f.yAxisX = v.nearCorner[0] + f.originX;
    f.level = v.baseZ;
    f.edge[0][0] = v.frontLine[0] + f.originX;
    f.edge[0][1] = v.frontLine[1] + f.originY;
    f.edge[1][0] = v.frontLine[2] + f.originX;
    f.edge[1][1] = v.frontLine[3] + f.originY;
    for (int k = 0; k < 2; ++k) {
        f.direction[0][k] = v.direction1[k];
        f.direction[1][k] = v.direction2[k];
    }
    f.xmin = g.workXmin + f.originX;
    f.xmax = g.workXmax + f.originX;
    f.ymin = g.workYmin + f.originY;
    f.ymax = g.workYmax + f.originY;
    f.zmin = v.zmin;
    f.zmax = v.zmax;
    for (int k = 0; k < 3; ++k) f.unit[k] = v.unitsPerPage[k];
    measurePageUnits(f.unit);
    return f;
}

// Visibility and clipping take points relative to the grid origin.
bool isVisible(const ViewFrame& f, float x, float y, float z) {
    int visible = 0;
    qlevis(x - f.originX, y - f.originY, z, visible);
    return visible != 0;
}

// Clips the axis line; false when nothing of it is visible, else start holds the clipped
// start in data units.
bool clipAxisLine(const ViewFrame& f, const float from[3], const float to[3], float start[3], float end[3]) {
    int code = 0;
    qleclp(from[0] - f.originX, from[1] - f.originY, from[2], to[0] - f.originX, to[1] - f.originY, to[2], start[0],
           start[1], start[2], end[0], end[1], end[2], code);
    if (code == 0) return false;
    start[0] += f.originX;
    start[1] += f.originY;
    end[0] += f.originX;
    end[1] += f.originY;
    return true;
}

float characterHeight(int textStyle) {
    float height = 0;
    qlchgt(textStyle, height);
    return height;
}

std::string formatNumber(float value, int decimals) {
    char text[kNumberCapacity + 1] = {};
    int length = 0;
    qldgts(value, decimals, text, kNumberCapacity, length);
    return std::string(text, static_cast<size_t>(std::max(length, 0)));
}

float textWidth(const std::string& text, float height) {
    float width = 0;
    qltxsz(text.c_str(), static_cast<int>(text.size()), height, width);
    return width;
}

// The axis code without its reflection (5, 6 become 3, 4) and whether it was reflected.
// Whether the values of an axis from lo to hi, step apart from reference, can be walked:
// every one of them finite and not more than kMostAxisValues of them. A bound or step that
// is not finite (a model whose extents hold an infinity) or a step so small against the
// range that adding it would not move the value leaves the axis without ticks or labels.
bool axisValuesCountable(float lo, float hi, float reference, float step) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(reference) || !std::isfinite(step)) return false;
    if (!(step > 0.0f)) return false;
    const double span = std::fabs(static_cast<double>(hi) - static_cast<double>(lo));
    return span / static_cast<double>(step) <= kMostAxisValues;
}

int plainCode(int code, bool* reflected) {
    *reflected = code == 5 || code == 6;
    return *reflected ? code - 2 : code;
}

// A label's strokes in a vertical plane: along the text axis from the span's low end (or,
// mirrored, from its high end), at the other horizontal coordinate, upwards from the baseline.
void drawLabel(const ViewFrame& f, const AxisLabelPlan& plan, const AxisLabel& label, float u) {
    const int n = static_cast<int>(label.text.size());
    float xs[kGlyphCapacity], ys[kGlyphCapacity];
    float advance = 0;
    const float zUnit = f.unit[2];
    auto place = [&](float along, float up, float point[3]) {
        point[plan.textAxis] = along;
        point[1 - plan.textAxis] = plan.other;
        point[2] = plan.baseline + up * zUnit;
    };
    for (int k = 1; k <= n; ++k) {
        int points = 0;
        float width = 0;
        qlgchr(label.text[static_cast<size_t>(k - 1)], n, k, plan.height, 0.0f, kGlyphCapacity, xs, ys, points, width);
        const float anchorAlong = plan.mirrored ? label.high - advance * u : label.low + advance * u;
        float anchor[3];
        place(anchorAlong, 0.0f, anchor);
        if (isVisible(f, anchor[0], anchor[1], anchor[2])) {
            bool move = true;
            for (int p = 0; p < std::min(points, kGlyphCapacity); ++p) {
                if (xs[p] == kPenUpMarker) {
                    move = true;
                    continue;
                }
                const float along = plan.mirrored ? label.high - (advance + xs[p]) * u : label.low + (advance + xs[p]) * u;
                float point[3];
                place(along, ys[p], point);
                drawln(point[0], point[1], point[2], move ? 2 : 1);
                move = false;
            }
        }
        advance += width;
    }
}

// ---- the layer ----------------------------------------------------------------------------------

// With local coordinates the model centre's X and Y stand at the half ranges while the axes
// draw, so that positions count from the model's minimum corner.
class LocalCentre {
public:
    LocalCentre() {
        if (!gDisplaySettings.local) return;
        active_ = true;
        for (int axis = 0; axis < 2; ++axis) {
            saved_[axis] = gModelBounds.center[axis];
            gModelBounds.center[axis] = gModelBounds.plusHalfRange[axis];
        }
    }
    ~LocalCentre() {
        if (!active_) return;
        for (int axis = 0; axis < 2; ++axis) gModelBounds.center[axis] = saved_[axis];
    }
    LocalCentre(const LocalCentre&) = delete;
    LocalCentre& operator=(const LocalCentre&) = delete;

private:
    bool active_ = false;
    double saved_[2] = {0, 0};
};

// The captions' strokes come back from VUECAC in working coordinates.
void captionPen(float x, float y, float z, int op) {
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    drawln(x + originX, y + originY, z, op);
}

void drawAxisLabelsLayer(int) { drawAxesCaptions(); }

}  // namespace

// ---- rules ------------------------------------------------------------------------------------------

int zAxisCode(float azimuth, bool depth) { return (std::fmod(azimuth, 90.0f) < 45.0f ? 3 : 4) + (depth ? 2 : 0); }

float firstValueAtOrAbove(float reference, float step, float bound) {
    float v = reference;
    if (!(step > 0.0f)) return v;
    if (v > bound) {
        v = v - std::trunc((v - bound) / step) * step;
        if (v > bound) v -= step;
    }
    if (v < bound) {
        v = v + std::trunc((bound - v) / step) * step;
        if (v < bound) v += step;
    }
    return v;
}

float reflectedReference(float zmin, float zmax, float reference, float interval) {
    if (zmax > reference) return zmin - (interval - std::fmod(zmax - reference, interval));
    return zmin - std::fmod(reference - zmax, interval);
}

AxisLabelPlan planAxisLabels(int axisCode, float offset, float reference, float interval, int textStyle,
                             int decimals) {
    AxisLabelPlan plan;
    const ViewFrame f = readViewFrame();
    const int code = plainCode(axisCode, &plan.reflected);
    if (code < 1 || code > 4) return plan;
    if (!f.viewDrawable || (code == 1 && !f.xDrawable) || (code == 2 && !f.yDrawable)) return plan;
    const float d = std::fabs(interval);
    if (!(d > 0.0f)) return plan;
    float r = reference;
    if (plan.reflected) r = reflectedReference(f.zmin, f.zmax, reference, d);

    const bool isZ = code >= 3;
    const float lo = code == 1 ? f.xmin : code == 2 ? f.ymin : f.zmin;
    const float hi = code == 1 ? f.xmax : code == 2 ? f.ymax : f.zmax;
    if (!axisValuesCountable(lo, hi, r, d) || !std::isfinite(offset)) return plan;
    const float h = characterHeight(textStyle);
    plan.height = h;
    const int* direction = isZ ? f.direction[code - 3] : nullptr;
    // The unit along the text and the text's axis.
    float u = 0;
    if (code == 1) {
        plan.textAxis = 0;
        u = f.unit[0];
    } else if (code == 2) {
        plan.textAxis = 1;
        u = f.unit[1];
    } else {
        plan.textAxis = direction[0] != 0 ? 0 : 1;
        u = f.unit[plan.textAxis];
    }

    const std::string loText = formatNumber(lo, decimals), hiText = formatNumber(hi, decimals);
    const float loWidth = textWidth(loText, h), hiWidth = textWidth(hiText, h);
    const float w = std::max(loWidth, hiWidth);
    plan.captionOffset = isZ ? 0.01f + offset + w : h + offset;
    if (code == 4 && lo * hi < 0.0f) plan.captionOffset += h;

    const float spacing = isZ ? 2.0f * h * f.unit[2] : (w + kSixSevenths * h) * u;
    qlthin(spacing, d, plan.step);
    if (!(plan.step > 0.0f)) plan.step = d;
    if (!axisValuesCountable(lo, hi, r, plan.step)) return plan;
    const float e = 1e-6f * std::min(std::max(std::fabs(lo), std::fabs(hi)), hi - lo);
    float first = firstValueAtOrAbove(r, plan.step, lo - e);
    if (isZ && first - f.level <= 0.5f * h * f.unit[2]) first += plan.step;

    // The last value of the sequence not above hi + e, and the X axis's end labels kept clear
    // of the Y axis at either end.
    const float end = hi + e;
    int count = first <= end ? static_cast<int>(std::floor((end - first) / plan.step)) + 1 : 0;
    int skipFirst = 0;
    if (code == 1 && count > 0) {
        if (std::fabs(f.yAxisX - lo) <= e && first - (loWidth / 2.0f + kSixSevenths * h) * u <= lo) skipFirst = 1;
        const float last = first + static_cast<float>(count - 1) * plan.step;
        if (std::fabs(f.yAxisX - hi) <= e && last + (hiWidth / 2.0f + kSixSevenths * h) * u >= hi) --count;
    }

    // Where the labels stand and which way they read.
    float a = 0, b = 0;
    if (code == 1 || code == 2) {
        plan.baseline = f.level - (offset + h) * f.unit[2];
        plan.other = code == 1 ? f.xAxisY : f.yAxisX;
        float from[3] = {0, 0, f.level}, to[3] = {0, 0, f.level}, start[3], stop[3];
        from[plan.textAxis] = lo;
        to[plan.textAxis] = hi;
        from[1 - plan.textAxis] = to[1 - plan.textAxis] = plan.other;
        if (clipAxisLine(f, from, to, start, stop)) {
            float p0x = 0, p0y = 0, p1x = 0, p1y = 0;
            qlcpvu(start[0] - f.originX, start[1] - f.originY, start[2], p0x, p0y);
            qlcpvu(stop[0] - f.originX, stop[1] - f.originY, stop[2], p1x, p1y);
            plan.mirrored = p1x < p0x;
        }
    } else {
        plan.other = plan.textAxis == 0 ? f.xAxisY : f.yAxisX;
        a = plan.textAxis == 0 ? f.xmin : f.ymin;
        b = plan.textAxis == 0 ? f.xmax : f.ymax;
        plan.mirrored = direction[plan.textAxis] < 0;
    }

    plan.drawn = true;
    for (int k = skipFirst; k < count; ++k) {
        const float value = first + static_cast<float>(k) * plan.step;
        AxisLabel label;
        label.value = value;
        label.text = formatNumber(plan.reflected ? f.zmin + f.zmax - value : value, decimals);
        const float span = textWidth(label.text, h) * u;
        if (!isZ) {
            label.low = value - span / 2.0f;
            label.high = value + span / 2.0f;
        } else {
            const float E = offset * u;
            const bool before = (code == 3) == (direction[plan.textAxis] >= 0);
            label.low = before ? a - E - span : b + E;
            label.high = before ? a - E : b + E + span;
        }
        plan.labels.push_back(label);
    }
    return plan;
}

// ---- the routines in the view -------------------------------------------------------------------------

void qlvscl(int axisCode, float offset, float reference, float interval, int tickStyle, float tickLength) {
    bool reflected = false;
    const int code = plainCode(axisCode, &reflected);
    if (code < 1 || code > 4) return;
    const ViewFrame f = readViewFrame();
    // An eye above the grid leaves no corner frame to stand the axes in.
    if (!f.viewDrawable || (code == 1 && !f.xDrawable) || (code == 2 && !f.yDrawable)) return;
    const float s = std::fabs(interval);
    if (!(s > 0.0f)) return;
    const float r = reflected ? reflectedReference(f.zmin, f.zmax, reference, s) : reference;
    if (!std::isfinite(offset) || !std::isfinite(tickLength)) return;
    const float t = tickStyle == 2 ? -tickLength : tickLength;
    const float* unit = f.unit;

    float from[3], to[3], tick[3] = {0, 0, 0};
    int along = 0;
    float lo = 0, hi = 0;
    if (code == 1 || code == 2) {
        along = code == 1 ? 0 : 1;
        const float z = f.level - offset * unit[2];
        lo = code == 1 ? f.xmin : f.ymin;
        hi = code == 1 ? f.xmax : f.ymax;
        from[along] = lo;
        to[along] = hi;
        from[1 - along] = to[1 - along] = code == 1 ? f.xAxisY : f.yAxisX;
        from[2] = to[2] = z;
        tick[2] = t * unit[2];
    } else {
        along = 2;
        const int edge = code - 3;
        // The second edge takes the offset and the ticks along minus its direction.
        const float sign = code == 3 ? 1.0f : -1.0f;
        const float ux = sign * static_cast<float>(f.direction[edge][0]) * unit[0];
        const float uy = sign * static_cast<float>(f.direction[edge][1]) * unit[1];
        from[0] = to[0] = f.edge[edge][0] - offset * ux;
        from[1] = to[1] = f.edge[edge][1] - offset * uy;
        lo = f.zmin;
        hi = f.zmax;
        from[2] = lo;
        to[2] = hi;
        tick[0] = t * ux;
        tick[1] = t * uy;
    }
    if (!axisValuesCountable(lo, hi, r, s)) return;
    float start[3], stop[3];
    if (!clipAxisLine(f, from, to, start, stop)) return;
    drawln(start[0], start[1], start[2], 2);
    const float first = firstValueAtOrAbove(r, s, lo);
    for (int k = 0;; ++k) {
        const float v = first + static_cast<float>(k) * s;
        if (v > hi) break;
        float p[3] = {from[0], from[1], from[2]};
        p[along] = v;
        if (!isVisible(f, p[0], p[1], p[2])) continue;
        drawln(p[0], p[1], p[2], 2);
        drawln(p[0] + tick[0], p[1] + tick[1], p[2] + tick[2], 1);
        if (tickStyle >= 3) drawln(p[0] - tick[0], p[1] - tick[1], p[2] - tick[2], 1);
    }
}

void qlvlab(int axisCode, float offset, float reference, float interval, int textStyle, int decimals,
            float& captionOffset) {
    gKrtTextState.penUpMarker = kPenUpMarker;
    const AxisLabelPlan plan = planAxisLabels(axisCode, offset, reference, interval, textStyle, decimals);
    if (!plan.drawn) return;
    captionOffset = plan.captionOffset;
    const ViewFrame f = readViewFrame();
    const float u = f.unit[plan.textAxis];
    const bool isZ = axisCode >= 3;
    for (const AxisLabel& label : plan.labels) {
        AxisLabelPlan placed = plan;
        if (isZ) placed.baseline = label.value - plan.height / 2.0f * f.unit[2];
        drawLabel(f, placed, label, u);
    }
}

void vuescl(int axisCode, float offset, float reference, float interval, int tickStyle, float tickLength) {
    if (gKrtFrameState.disabled) return;
    krtTraceInt(1, axisCode);
    krtTraceReal(2, offset);
    krtTraceReal(3, reference);
    krtTraceReal(4, interval);
    krtTraceInt(5, tickStyle);
    krtTraceReal(6, tickLength);
    qlpsta(29);
    qlvscl(axisCode, offset, reference, interval, tickStyle, tickLength);
}

void vuelab(int axisCode, float offset, float reference, float interval, int textStyle, float& captionOffset) {
    const int decimals = -2;
    if (gKrtFrameState.disabled) return;
    krtTraceInt(1, axisCode);
    krtTraceReal(2, offset);
    krtTraceReal(3, reference);
    krtTraceReal(4, interval);
    krtTraceInt(5, textStyle);
    krtTraceReal(6, captionOffset);
    qlpsta(30);
    qlvlab(axisCode, offset, reference, interval, textStyle, decimals, captionOffset);
}

// ---- the layer -----------------------------------------------------------------------------------------

void setUpAxesView(const WindowRecord& record) {
    const ModelBounds& m = gModelBounds;
    krtSetprp(1, 1.0f, 1.0f, m.zExaggeration);
    krtSetxyg(4, static_cast<float>(m.minimum[0]), static_cast<float>(m.maximum[0]), 4,
              static_cast<float>(m.minimum[1]), static_cast<float>(m.maximum[1]));
    krtSetvue(record.zoom, record.inclination, record.azimuth);
    // A mesh of nothing but the box's Z range: it sets the view and draws no cell.
    float mesh[16];
    std::fill(mesh, mesh + 16, 1e20f);
    mesh[2] = static_cast<float>(m.minimum[2]);
    mesh[5] = static_cast<float>(m.maximum[2]);
    static int work[kViewWorkSize];
    krtMshvue(mesh, 4, 4, work, kViewWorkSize);
    krtSetfnt(1);
}

void drawAxesCaptions() {
    const WindowRecord& record = *getCurrentWindowRecord();
    LocalCentre local;
    for (int axis = 0; axis < 3; ++axis) {
        if (!gTickIntervalTyped[axis]) gTickSettings.interval[axis] = getNiceInterval(gModelBounds.range[axis], 5);
    }
    initAnnotationPlotting();
    setCaptionPlotWindow();
    setUpAxesView(record);

    const int zCode = zAxisCode(record.azimuth, isDepthZUnit());
    const RgbColor& axes = gBackgroundColors.axes;
    setColorRgb(axes.red, axes.green, axes.blue);
    setLineWidth(gModelSettings.axeslabpixwid);

    const int codes[3] = {1, 2, zCode};
    float captionOffsets[3] = {0, 0, 0};
    const TickSettings& ticks = gTickSettings;
    for (int axis = 0; axis < 3; ++axis) {
        vuelab(codes[axis], 0.05f, static_cast<float>(ticks.reference[axis]), static_cast<float>(ticks.interval[axis]),
               gModelSettings.axeslabsize, captionOffsets[axis]);
    }
    for (int axis = 0; axis < 3; ++axis) {
        vuescl(codes[axis], 0.0f, static_cast<float>(ticks.reference[axis]), static_cast<float>(ticks.interval[axis]),
               1, 0.1f);
    }
    const DisplaySettings& d = gDisplaySettings;
    if (d.xcaptiondpy || d.ycaptiondpy || d.zcaptiondpy) drawCaptionsBeyondLabels(captionOffsets);
    setLineWidth(1);
    endplt();
}

void drawCaptionsBeyondLabels(const float captionOffsets[3]) {
    const WindowRecord& record = *getCurrentWindowRecord();
    const int edgeCode = zAxisCode(record.azimuth, false);
    const DisplaySettings& d = gDisplaySettings;
    const int shown[3] = {d.xcaptiondpy, d.ycaptiondpy, d.zcaptiondpy};
    setLineWidth(gModelSettings.axescappixwid);
    krtSetViewPen(captionPen);
    for (int axis = 0; axis < 3; ++axis) {
        if (!shown[axis]) continue;
        int side = axis == 0 ? 1 : axis == 1 ? 2 : edgeCode;
        float offset = captionOffsets[axis] + (axis == 2 ? 0.09f : 0.08f);
        int justification = 2;
        int style = gModelSettings.axescapsize;
        const std::string& caption = d.axescaption[axis];
        int count = static_cast<int>(caption.size());
        vuecac(side, offset, justification, style, caption.c_str(), count, count);
    }
    krtSetViewPen(nullptr);
    setLineWidth(1);
}

void installAxisLabels() { gSceneLayers.draw[static_cast<int>(SceneLayer::AxisCaptions)] = drawAxisLabelsLayer; }

// ---- reset ------------------------------------------------------------------------------------

void resetAxes() {
    for (int axis = 0; axis < 3; ++axis) {
        gTickSettings.interval[axis] = getNiceInterval(gModelBounds.range[axis], 5);
        gTickSettings.reference[axis] = 0.0;
        gTickIntervalTyped[axis] = 0;
        gDisplaySettings.axescaption[axis].clear();
    }
    DisplaySettings& d = gDisplaySettings;
    ModelDependentSettings& m = gModelSettings;
    d.axes = 1;
    m.axespixwid = 1;
    d.lattice = 0;
    m.latticepixwid = 2;
    d.axeslabels = 1;
    m.axeslabpixwid = 1;
    m.axeslabsize = 2;
    m.axescappixwid = 1;
    m.axescapsize = 3;
    gRotationAxesLineWidth = 2;
    if (gSceneHooks.initMenu != nullptr) gSceneHooks.initMenu(kAxesMenu, 0);
}

// ---- the pen ----------------------------------------------------------------------------------

void setAxisPenSink(AxisPenSink sink) { gPenSink = sink; }

void drawln(float x, float y, float z, int op) {
    // Double precision for the difference, then single, as the scene's vertices are.
    const double px = static_cast<float>(x - gAxisOrigin[0]);
    const double py = static_cast<float>(y - gAxisOrigin[1]);
    const double pz = static_cast<float>(z - gAxisOrigin[2]);
    if (op != 1 && op != 2) fatalError("Invalid draw operation value.");
    if (gPenSink != nullptr) {
        gPenSink(px, py, pz, op);
    } else if (op == 2) {
        moveTo3d(px, py, pz);
    } else {
        lineTo3d(px, py, pz);
    }
}
