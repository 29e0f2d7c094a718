// The axis ticks, labels and captions in the plotting kernel's perspective view, recorded at
// the axes' pen (no display): tick positions on plain and reflected Z, tick styles, label
// thinning, the X axis's end label at the Y axis, caption offsets, the Z axis code, the
// captions' strokes and the local origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "krtdev/krt_state.h"
#include "krtdev/krtdev.h"
#include "viewer/scene/annotation_plotting.h"
#include "viewer/scene/axis_labels.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

struct PenCall {
    double x, y, z;
    int op;
};
std::vector<PenCall> gPen;
void recordPen(double x, double y, double z, int op) { gPen.push_back({x, y, z, op}); }

// The positions (along one coordinate) where ticks start: every move followed by a draw,
// after the move to the clipped axis start.
std::vector<double> tickStarts(int coordinate) {
    std::vector<double> starts;
    for (size_t i = 1; i + 1 < gPen.size(); ++i) {
        if (gPen[i].op == 2 && gPen[i + 1].op == 1) {
            const double v[3] = {gPen[i].x, gPen[i].y, gPen[i].z};
            starts.push_back(std::round(v[coordinate] * 1000.0) / 1000.0);
        }
    }
    return starts;
}

}  // namespace

class AxisLabels : public testing::Test {
protected:
    void SetUp() override {
        allocWindowRecords();
        gDisplaySettings = DisplaySettings();
        gModelSettings = ModelDependentSettings();
        gPen.clear();
        setAxisPenSink(recordPen);
    }
    void TearDown() override {
        setAxisPenSink(nullptr);
        endplt();
    }
    // The kernel's view over the box, seen from the azimuth and inclination, with the pen's
    // origin at 0 so that recorded points are data points.
    void view(double x0, double y0, double z0, double x1, double y1, double z1, float azimuth, float inclination,
              float zoom = 3.0f) {
        setModelExtents(x0, y0, z0, x1, y1, z1);
        WindowRecord& record = *getWindowRecord(kMainWindowId);
        record.azimuth = azimuth;
        record.inclination = inclination;
        record.zoom = zoom;
        initAnnotationPlotting();
        setCaptionPlotWindow();
        setUpAxesView(record);
        for (double& origin : gAxisOrigin) origin = 0.0;
    }
};

TEST_F(AxisLabels, TicksOnTheGridThroughTheReference) {
    view(3, 0, 0, 47, 50, 10, 200.0f, 30.0f);
    ASSERT_EQ(gKrtViewState.xScaleFlag, 1) << "seen from +y the X scale is offered";
    qlvscl(1, 0.0f, 0.0f, 10.0f, 1, 0.1f);
    EXPECT_EQ(tickStarts(0), (std::vector<double>{10, 20, 30, 40}));
    gPen.clear();
    qlvscl(1, 0.0f, 5.0f, -10.0f, 1, 0.1f);
    EXPECT_EQ(tickStarts(0), (std::vector<double>{5, 15, 25, 35, 45})) << "reference 5, the interval's sign ignored";
}

TEST_F(AxisLabels, ReflectedZTicksAndShownValues) {
    view(0, 0, 0, 100, 100, 100, 200.0f, 30.0f);
    const int code = zAxisCode(200.0f, true);
    ASSERT_EQ(code, 5);
    qlvscl(code, 0.0f, 0.0f, 30.0f, 1, 0.1f);
    EXPECT_EQ(tickStarts(2), (std::vector<double>{10, 40, 70, 100}));
    const AxisLabelPlan plan = planAxisLabels(code, 0.05f, 0.0f, 30.0f, 2, -2);
    ASSERT_TRUE(plan.drawn && plan.reflected);
    ASSERT_FALSE(plan.labels.empty());
    for (const AxisLabel& label : plan.labels) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%g", 100.0 - label.value);
        EXPECT_EQ(label.text, expected) << "the label at z " << label.value;
    }
}

TEST_F(AxisLabels, TickStylesByTable) {
    view(3, 0, 0, 47, 50, 10, 200.0f, 30.0f);
    struct Case {
        int style;
        bool up, down;
    } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        gPen.clear();
        qlvscl(1, 0.0f, 0.0f, 10.0f, c.style, 0.1f);
        bool up = false, down = false;
        for (size_t i = 1; i < gPen.size(); ++i) {
            if (gPen[i].op != 1) continue;
            up = up || gPen[i].z > gPen[i - 1].z + 1e-9;
            down = down || gPen[i].z < gPen[i - 1].z - 1e-9;
        }
        EXPECT_EQ(up, c.up) << "style " << c.style;
        EXPECT_EQ(down, c.down) << "style " << c.style;
    }
}

TEST_F(AxisLabels, WideLabelsAreThinnedToOneTwoOrFiveTimesAPowerOfTen) {
    view(10000, 0, 0, 20000, 50, 10, 200.0f, 30.0f);
    const AxisLabelPlan plan = planAxisLabels(1, 0.05f, 0.0f, 100.0f, 2, -2);
    ASSERT_TRUE(plan.drawn);
    const double ratio = plan.step / 100.0;
    const double decade = std::pow(10.0, std::floor(std::log10(ratio) + 1e-9));
    const double mantissa = ratio / decade;
    EXPECT_GT(ratio, 1.0) << "the 5-character labels do not fit every 100";
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-4 || std::fabs(mantissa - 2) < 1e-4 || std::fabs(mantissa - 5) < 1e-4)
        << "thinned " << ratio << " times";
    for (size_t i = 1; i < plan.labels.size(); ++i) {
        EXPECT_GT(plan.labels[i].low, plan.labels[i - 1].high) << "labels do not overlap";
    }
}

TEST_F(AxisLabels, XEndLabelGivesWayToTheYAxis) {
    // Seen from beyond the minimum corner: the Y axis stands at the X axis's low end.
    view(0, 0, 0, 100, 100, 10, 315.0f, 30.0f);
    ASSERT_FLOAT_EQ(gKrtViewState.nearCorner[0], 0.0f);
    ASSERT_FLOAT_EQ(gKrtViewState.nearCorner[1], 0.0f);
    const AxisLabelPlan x = planAxisLabels(1, 0.05f, 0.0f, 20.0f, 2, -2);
    const AxisLabelPlan y = planAxisLabels(2, 0.05f, 0.0f, 20.0f, 2, -2);
    ASSERT_TRUE(x.drawn && y.drawn);
    ASSERT_FALSE(x.labels.empty());
    EXPECT_GT(x.labels.front().value, 0.0f) << "the X label at 0 is skipped";
    ASSERT_FALSE(y.labels.empty());
    EXPECT_FLOAT_EQ(y.labels.front().value, 0.0f) << "the Y axis keeps its own";
}

TEST_F(AxisLabels, CaptionOffsetGrowsAtTheSecondEdgeWhenZCrossesZero) {
    view(0, 0, -50, 100, 100, 50, 200.0f, 30.0f);
    const AxisLabelPlan crossing3 = planAxisLabels(3, 0.05f, 0.0f, 20.0f, 2, -2);
    const AxisLabelPlan crossing4 = planAxisLabels(4, 0.05f, 0.0f, 20.0f, 2, -2);
    endplt();
    view(0, 0, 0, 100, 100, 100, 200.0f, 30.0f);
    const AxisLabelPlan plain3 = planAxisLabels(3, 0.05f, 0.0f, 20.0f, 2, -2);
    const AxisLabelPlan plain4 = planAxisLabels(4, 0.05f, 0.0f, 20.0f, 2, -2);
    ASSERT_TRUE(crossing3.drawn && crossing4.drawn && plain3.drawn && plain4.drawn);
    EXPECT_FLOAT_EQ(crossing4.captionOffset - crossing3.captionOffset, crossing4.height);
    EXPECT_FLOAT_EQ(plain4.captionOffset, plain3.captionOffset);
}

TEST_F(AxisLabels, ZCodeByAzimuthAndDepth) {
    struct Case {
        float azimuth;
        bool depth;
        int code;
    } cases[] = {{0, false, 3},  {44.9f, false, 3}, {45, false, 4}, {100, false, 3},
                 {140, false, 4}, {30, true, 5},     {60, true, 6},  {359, true, 6}};
    for (const Case& c : cases) EXPECT_EQ(zAxisCode(c.azimuth, c.depth), c.code) << c.azimuth;
}

TEST_F(AxisLabels, NothingWhenTheEyeIsAboveTheGrid) {
    view(0, 0, 0, 100, 100, 10, 200.0f, 89.0f, 1.2f);
    ASSERT_EQ(gKrtViewState.eyeOutside, 0);
    float offset = -1.0f;
    qlvlab(1, 0.05f, 0.0f, 20.0f, 2, -2, offset);
    qlvscl(3, 0.0f, 0.0f, 20.0f, 1, 0.1f);
    EXPECT_TRUE(gPen.empty()) << "no corner frame to stand the axes in";
    EXPECT_FLOAT_EQ(offset, -1.0f);
}

TEST_F(AxisLabels, CaptionsComeThroughTheViewPenBelowTheBase) {
    view(0, 0, 0, 100, 100, 10, 200.0f, 30.0f);
    gDisplaySettings.xcaptiondpy = 1;
    gDisplaySettings.axescaption[0] = "Easting";
    gDisplaySettings.ycaptiondpy = 1;  // empty: passed with length 0 and refused by the kernel
    const float offsets[3] = {0.2f, 0.2f, 0.2f};
    drawCaptionsBeyondLabels(offsets);
    ASSERT_GT(gPen.size(), 20u) << "the strokes of \"Easting\"";
    double xmin = 1e9, xmax = -1e9;
    for (const PenCall& p : gPen) {
        EXPECT_LT(p.z, gKrtViewState.baseZ) << "hung below the block's base";
        EXPECT_NEAR(p.y, gKrtViewState.nearCorner[1], 1e-3) << "in the plane of the X side";
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    EXPECT_NEAR((xmin + xmax) / 2.0, 50.0, 10.0) << "centred on the side";
    EXPECT_EQ(gKrtRunState.viewPen, nullptr) << "the kernel projects again afterwards";
}

TEST_F(AxisLabels, LocalCoordinatesCountFromTheMinimumCorner) {
    setModelExtents(452000, 6781000, 0, 452100, 6781100, 50);
    enterLocalCoordinates();
    WindowRecord& record = *getWindowRecord(kMainWindowId);
    record.azimuth = 135.0f;  // beyond the maximum corner: the Y axis at the X axis's high end
    record.inclination = 30.0f;
    record.zoom = 3.0f;
    initAnnotationPlotting();
    setCaptionPlotWindow();
    setUpAxesView(record);
    const AxisLabelPlan plan = planAxisLabels(1, 0.05f, 0.0f, 20.0f, 2, -2);
    leaveLocalCoordinates();
    ASSERT_TRUE(plan.drawn);
    ASSERT_FALSE(plan.labels.empty());
    EXPECT_EQ(plan.labels.front().text, "0") << "the first X label at the model's X minimum";
    EXPECT_DOUBLE_EQ(gAxisOrigin[0], 50.0) << "the origin is the local centre";
}

// An axis over extents that hold an infinity, or with a step too fine to walk in any time, is
// left bare at once: no tick and no label, where walking it would never end.
TEST_F(AxisLabels, AnAxisWhoseValuesCannotBeWalkedIsLeftBare) {
    view(0, 0, -INFINITY, 100, 100, 10, 200.0f, 30.0f);
    const int code = zAxisCode(200.0f, false);
    EXPECT_FALSE(planAxisLabels(code, 0.05f, 0.0f, 1.12e-44f, 2, -2).drawn);
    EXPECT_FALSE(planAxisLabels(code, 0.05f, 0.0f, 10.0f, 2, -2).drawn);
    gPen.clear();
    qlvscl(code, 0.0f, 0.0f, 10.0f, 1, 0.1f);
    EXPECT_TRUE(tickStarts(2).empty());

    view(3, 0, 0, 47, 50, 10, 200.0f, 30.0f);
    EXPECT_FALSE(planAxisLabels(1, 0.05f, 0.0f, 1e-30f, 2, -2).drawn);
    gPen.clear();
    qlvscl(1, 0.0f, 0.0f, 1e-30f, 1, 0.1f);
    EXPECT_TRUE(tickStarts(0).empty());
    // The same axis with an ordinary step is drawn.
    EXPECT_TRUE(planAxisLabels(1, 0.05f, 0.0f, 10.0f, 2, -2).drawn);
}

// Every tick stands beside its axis as long on the page as the tick length asks, on a model
// thin in one direction as on an ordinary one: a needle (its Z ticks along X and Y), a flat
// model (its X and Y ticks up along an exaggerated Z), a box of a micron, and a box of
// ordinary size; each at the Z exaggeration its load gives it. No tick end leaves the part of
// the page the axes stand in by more than a tick's length.
TEST_F(AxisLabels, TicksStayTheTickLengthOnThePageBesideTheirAxisOnAThinModel) {
    const struct {
        const char* name;
        double x1, y1, z1;
    } boxes[] = {{"needle", 0.001, 0.001, 5000.0}, {"flat", 1000.0, 1000.0, 1e-6}, {"micron", 1e-6, 1e-6, 1e-6},
                 {"ordinary", 1000.0, 1000.0, 100.0}};
    constexpr float kTick = 0.1f;
    for (const auto& box : boxes) {
        view(0, 0, 0, box.x1, box.y1, box.z1, 200.0f, 30.0f);
        gModelBounds.zExaggeration = static_cast<float>(computeAutoZExaggeration(box.x1, box.y1, box.z1));
        initAnnotationPlotting();
        setCaptionPlotWindow();
        setUpAxesView(*getWindowRecord(kMainWindowId));
        float originX = 0, originY = 0;
        qlgxym(originX, originY);
        auto onPage = [&](const PenCall& p, float& px, float& py) {
            qlcpvu(static_cast<float>(p.x) - originX, static_cast<float>(p.y) - originY, static_cast<float>(p.z), px, py);
        };
        const double range[3] = {box.x1, box.y1, box.z1};
        // Each tick on the page: its start on the axis and its end.
        struct Segment {
            float x0, y0, x1, y1;
        };
        std::vector<Segment> ticks;
        for (int code : {1, 2, zAxisCode(200.0f, false)}) {
            const int axis = code >= 3 ? 2 : code - 1;
            gPen.clear();
            qlvscl(code, 0.0f, 0.0f, static_cast<float>(range[axis] / 4.0), 1, kTick);
            int count = 0;
            for (size_t i = 1; i + 1 < gPen.size(); ++i) {
                if (gPen[i].op != 2 || gPen[i + 1].op != 1) continue;
                Segment tick;
                onPage(gPen[i], tick.x0, tick.y0);
                onPage(gPen[i + 1], tick.x1, tick.y1);
                ticks.push_back(tick);
                ++count;
                const float length = std::hypot(tick.x1 - tick.x0, tick.y1 - tick.y0);
                EXPECT_TRUE(length > kTick / 2 && length < kTick * 1.5f)
                    << box.name << " axis " << code << " tick " << count << ": " << length << " long on the page";
            }
            EXPECT_GE(count, 3) << box.name << " axis " << code;
        }
        float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
        for (const Segment& tick : ticks) {
            low[0] = std::min(low[0], tick.x0);
            low[1] = std::min(low[1], tick.y0);
            high[0] = std::max(high[0], tick.x0);
            high[1] = std::max(high[1], tick.y0);
        }
        for (const Segment& tick : ticks) {
            EXPECT_TRUE(tick.x1 >= low[0] - kTick && tick.x1 <= high[0] + kTick && tick.y1 >= low[1] - kTick &&
                        tick.y1 <= high[1] + kTick)
                << box.name << ": a tick ends at " << tick.x1 << ", " << tick.y1 << " beyond the axes' " << low[0]
                << ".." << high[0] << " x " << low[1] << ".." << high[1];
        }
    }
}
