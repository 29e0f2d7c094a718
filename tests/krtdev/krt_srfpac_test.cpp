// Labels placed inside polygons and SRFPAC on a map frame: the search's refusals and the
// clearance a label keeps from the edges, the solid fill's hole around its label, the
// boundary line and the pattern strokes kept clear of the label's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "support/recording_device.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

constexpr float kNull = 1.0e20f;

// ---------------------------------------------------------------------------- label placement
TEST(LabelPlacementTest, ALabelWiderThanThePolygonIsRefusedWithoutASearch) {
    const float xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, 1, 1};
    struct Case {
        const char* what;
        float w, h;
    };
    const Case cases[] = {{"wider", 4.5f, 0.2f}, {"as wide", 4, 0.2f}, {"as high", 1, 1}};
    for (const Case& k : cases) {
        float x = -7, y = -7;
        int status = 0;
        qlsllc(xs, ys, 4, k.w, k.h, x, y, status);
        EXPECT_EQ(status, 1) << k.what;
        EXPECT_EQ(x, -7) << k.what << ": no corner is searched for";
        EXPECT_EQ(y, -7) << k.what;
    }
}

TEST(LabelPlacementTest, ALabelInAnLShapeLiesInsideWithClearance) {
    // An L: a foot 6 wide and 1.5 high, a leg 1.5 wide and 6 high, one hole in the foot.
    const float xs[] = {0, 6, 6, 1.5f, 1.5f, 0, kNull, 4.5f, 5.5f, 5.5f, 4.5f};
    const float ys[] = {0, 0, 1.5f, 1.5f, 6, 6, kNull, 0.3f, 0.3f, 1.2f, 1.2f};
    const int n = int(sizeof xs / sizeof xs[0]);
    struct Case {
        float w, h;
    };
    for (const Case& k : {Case{2.0f, 0.6f}, Case{0.8f, 3.0f}, Case{1.0f, 0.3f}}) {
        float x = 0, y = 0;
        int status = 1;
        qlsllc(xs, ys, n, k.w, k.h, x, y, status);
        ASSERT_EQ(status, 0) << k.w << " x " << k.h;
        // The label grown by 0.04 lies in the foot or in the leg, and clear of the hole.
        const float m = 0.04f - 1e-5f;
        const float x0 = x - m, x1 = x + k.w + m, y0 = y - m, y1 = y + k.h + m;
        const bool inFoot = x0 >= 0 && x1 <= 6 && y0 >= 0 && y1 <= 1.5f;
        const bool inLeg = x0 >= 0 && x1 <= 1.5f && y0 >= 0 && y1 <= 6;
        EXPECT_TRUE(inFoot || inLeg) << "label at " << x << ", " << y;
        const bool clearOfHole = x1 <= 4.5f || x0 >= 5.5f || y1 <= 0.3f || y0 >= 1.2f;
        EXPECT_TRUE(clearOfHole) << "label at " << x << ", " << y;
    }
}

TEST(LabelPlacementTest, ALabelThatFitsOnlyTooCloseReturnsItsCornerWithStatusOne) {
    // 1 x 0.5 around a label 0.95 x 0.3: it fits, 0.025 from the sides.
    const float xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 0.5f, 0.5f};
    float x = -7, y = -7;
    int status = 0;
    qlsllc(xs, ys, 4, 0.95f, 0.3f, x, y, status);
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(x, 0.025f, 0.007f);
    EXPECT_GT(y, 0.0f);
    EXPECT_LT(y + 0.3f, 0.5f);
}

// ---------------------------------------------------------------------------- SRFPAC on a map
class SrfpacMapTest : public KernelTest {
protected:
    // A map of 10 x 10 units on a 10 x 10 window, `pmufac` page units per inch; style 1 is
    // half a page unit high.
    void start(float pmufac = 1) {
        startQuietPlot();
        if (pmufac != 1) krtSetmsr(pmufac);
        krtSetpag(10, 10, 0, 0);
        krtSetwin(10, 10, 0, 0);
        krtSetxyg(2, 0, 10, 2, 0, 10);
        nulmap();
        krtSettxt(1, 0.5f);
    }

    void srfpac(std::vector<float> x, std::vector<float> y, int pattern, const std::string& text) {
        float elevations[4] = {0, 0, 0, 0};
        int work = 0;
        krtSrfpac(x.data(), y.data(), int(x.size()), pattern, text.data(), int(text.size()), 1,
                  elevations, 2, 2, &work, 1);
    }
};

// The straight pieces of the device's polylines, in page units.
struct Piece {
    float x1, y1, x2, y2;
    float length() const { return std::hypot(x2 - x1, y2 - y1); }
};

std::vector<Piece> pieces(const std::vector<DeviceCall>& lines, float pmufac = 1) {
    std::vector<Piece> out;
    for (const DeviceCall& line : lines)
        for (int k = 0; k + 1 < line.count; ++k)
            out.push_back({line.x[size_t(k)] * pmufac, line.y[size_t(k)] * pmufac,
                           line.x[size_t(k + 1)] * pmufac, line.y[size_t(k + 1)] * pmufac});
    return out;
}

bool onSquareBoundary(const Piece& p, float lo, float hi) {
    auto on = [&](float v, float a) { return std::fabs(v - a) < 1e-4f; };
    return (on(p.x1, lo) && on(p.x2, lo)) || (on(p.x1, hi) && on(p.x2, hi)) ||
           (on(p.y1, lo) && on(p.y2, lo)) || (on(p.y1, hi) && on(p.y2, hi));
}

TEST_F(SrfpacMapTest, NoLabelMeansNoLabelWork) {
    start();
    RecordingDevice device;
    gKrtSectionState.blankBoxRect[0] = -5;
    srfpac({1, 7, 7, 1}, {1, 1, 7, 7}, -1, "");
    double area = 0;
    for (const DeviceCall& fill : device.ofOps({7})) area += std::fabs(fill.signedArea());
    EXPECT_NEAR(area, 36, 1e-3);
    EXPECT_TRUE(device.ofOps({1, 2}).empty());
    // Pattern 0 with its boundary: no box was set up.
    srfpac({1, 7, 7, 1}, {1, 1, 7, 7}, 0, "");
    EXPECT_EQ(gKrtSectionState.blankBoxRect[0], -5);
    EXPECT_EQ(gKrtSectionState.blankBox, 0);
}

TEST_F(SrfpacMapTest, ASolidFillLeavesAHoleAroundItsLabel) {
    for (float pmufac : {1.0f, 2.0f}) {
        SCOPED_TRACE(pmufac);
        krtResetRunState();
        start(pmufac);
        RecordingDevice device;
        srfpac({1, 7, 7, 1}, {1, 1, 7, 7}, -1, "AB");
        float h = 0, w = 0;
        int style = 1;
        qlchgt(style, h);
        qltxsz("AB", 2, h, w);
        const float m = 0.04f * pmufac;
        // Areas in page units: the square less the label's box grown by m on every side.
        double area = 0;
        std::vector<float> inner;  // fill vertices away from the outline: the hole's corners
        float hx0 = 1e9f, hx1 = -1e9f, hy0 = 1e9f, hy1 = -1e9f;
        for (const DeviceCall& fill : device.ofOps({7})) {
            area += std::fabs(fill.signedArea()) * pmufac * pmufac;
            for (int k = 0; k < fill.count; ++k) {
                const float x = fill.x[size_t(k)] * pmufac, y = fill.y[size_t(k)] * pmufac;
                if (x > 1.001f && x < 6.999f && y > 1.001f && y < 6.999f) {
                    hx0 = std::min(hx0, x);
                    hx1 = std::max(hx1, x);
                    hy0 = std::min(hy0, y);
                    hy1 = std::max(hy1, y);
                }
            }
        }
        EXPECT_NEAR(area, 36 - (w + 2 * m) * (h + 2 * m), 2e-3);
        EXPECT_NEAR(hx1 - hx0, w + 2 * m, 1e-3);
        EXPECT_NEAR(hy1 - hy0, h + 2 * m, 1e-3);
        // The label's strokes lie in the hole, m inside its sides.
        const auto strokes = pieces(device.ofOps({1, 2}), pmufac);
        ASSERT_FALSE(strokes.empty());
        for (const Piece& p : strokes)
            for (float x : {p.x1, p.x2}) {
                EXPECT_GE(x, hx0 + m - 1e-3f);
                EXPECT_LE(x, hx1 - m + 1e-3f);
            }
        for (const Piece& p : strokes)
            for (float y : {p.y1, p.y2}) {
                EXPECT_GE(y, hy0 + m - 1e-3f);
                EXPECT_LE(y, hy1 - m + 1e-3f);
            }
    }
}

TEST_F(SrfpacMapTest, PatternZeroDrawsTheBoundaryAndTheLabelOrNothing) {
    start();
    krtSetpat(0.5f, 1);
    RecordingDevice device;
    srfpac({1, 7, 7, 1}, {1, 1, 7, 7}, 0, "AB");
    EXPECT_TRUE(device.ofOps({7}).empty());
    double boundary = 0;
    int label = 0;
    for (const Piece& p : pieces(device.ofOps({1, 2}))) {
        if (onSquareBoundary(p, 1, 7))
            boundary += p.length();
        else
            label += 1;
    }
    EXPECT_NEAR(boundary, 24, 1e-3);
    EXPECT_GT(label, 4);

    // Without a boundary line and without a label nothing at all is drawn.
    krtSetpat(0.5f, 0);
    device.clear();
    srfpac({1, 7, 7, 1}, {1, 1, 7, 7}, 0, "");
    EXPECT_TRUE(device.ofOps({1, 2, 7}).empty());
}

TEST_F(SrfpacMapTest, PatternStrokesStopAtTheLabelBox) {
    start();
    krtSetpat(0.1f, 0);
    RecordingDevice device;
    srfpac({1, 7, 7, 1}, {1, 1, 7, 7}, 1, "AB");
    float h = 0, w = 0;
    int style = 1;
    qlchgt(style, h);
    qltxsz("AB", 2, h, w);
    const float* box = gKrtSectionState.blankBoxRect;  // x0, x1, y0, y1
    EXPECT_EQ(gKrtSectionState.blankBox, 0) << "the box is cleared after the fill";
    EXPECT_NEAR(box[1] - box[0], w + 0.08f, 1e-4);
    EXPECT_NEAR(box[3] - box[2], h + 0.08f, 1e-4);
    int interrupted = 0;
    for (const Piece& p : pieces(device.ofOps({1, 2}))) {
        if (std::fabs(p.y1 - p.y2) > 1e-5f) continue;  // a stroke of the label
        const float y = p.y1;
        if (y <= box[2] + 1e-4f || y >= box[3] - 1e-4f) continue;
        const float lo = std::min(p.x1, p.x2), hi = std::max(p.x1, p.x2);
        if (lo < box[0] - 1e-3f && hi > box[1] + 1e-3f) {
            ADD_FAILURE() << "a stroke at y " << y << " runs through the label";
            continue;
        }
        // A piece beside the box ends at its side, or is a piece of the label.
        if (std::fabs(hi - box[0]) < 1e-3f || std::fabs(lo - box[1]) < 1e-3f) interrupted += 1;
        EXPECT_TRUE(hi <= box[0] + 1e-3f || lo >= box[1] - 1e-3f ||
                    (lo >= box[0] + 0.04f - 1e-3f && hi <= box[1] - 0.04f + 1e-3f))
            << "piece " << lo << ".." << hi << " at y " << y;
    }
    // About (h + 0.08) / 0.1 lines pass the box, each cut on both sides.
    EXPECT_GE(interrupted, 2 * int((h + 0.08f) / 0.1f) - 2);
}

}  // namespace
