// The eye view: the camera frame and projection, the clip of 3-D segments to the visible
// pyramid with its codes, the crossing helpers, and the z-band clip.
#include <gtest/gtest.h>

#include <cmath>

#include "krt_test_support.h"
#include "krtdev/surface/krt_surface.h"

namespace {

using krttest::KernelTest;

class EyeViewTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        KrtGridState& grid = gKrtGridState;
        grid.inmxcl = grid.inmyrw = 11;
        grid.xgdmax = grid.ygdmax = 100;
        grid.workXmax = grid.workYmax = 100;
        grid.xCell = grid.yCell = 10;
    }
    // The eye at the origin looking along +x: depth x, across y, up z; 45 degrees across
    // (th = 1) and tv = 0.75.
    static void lookAlongX() {
        gKrtRunState.viewMode = 2;
        gKrtSectionState.surfaceKind = 4;
        KrtViewState& view = gKrtViewState;
        view.sx = view.sy = view.sz = 1;
        KrtEyeView& v = view.eyeView;
        v.ca = 1;
        v.sa = 0;
        v.cb = 1;
        v.sb = 0;
        v.th = 1;
        v.tv = 0.75f;
        v.nearDepth = 0;
    }
};

TEST_F(EyeViewTest, SegmentsAreClippedToThePyramid) {
    lookAlongX();
    struct Case {
        const char* what;
        float s[6];
        int code;
        float c[6];
    };
    const Case cases[] = {
        {"wholly behind the eye", {-5, 0, 0, -1, 1, 0}, 0, {}},
        {"inside", {5, 1, 1, 8, -2, 2}, 4, {5, 1, 1, 8, -2, 2}},
        {"start inside, end beyond the right side", {5, 0, 0, 5, -10, 0}, 2, {5, 0, 0, 5, -5, 0}},
        {"start beyond the left side, end inside", {5, 10, 0, 5, 0, 0}, 3, {5, 5, 0, 5, 0, 0}},
        {"through, both ends outside on opposite sides", {5, 10, 0, 5, -10, 0}, 1,
         {5, 5, 0, 5, -5, 0}},
        {"the other way", {5, -10, 0, 5, 10, 0}, 1, {5, -5, 0, 5, 5, 0}},
        {"both above the top", {5, 0, 10, 6, 1, 10}, 0, {}},
        {"past the pyramid's corner", {5, 10, 10, 6, 20, 3}, 0, {}},
        // The end cut at the eye's plane has no side: it is outside, and no crossing counts.
        {"from a visible start through the eye's plane", {5, 0, 0, -5, 0, 0}, 0, {}},
        {"from behind the eye into view", {-5, 0, 0, 5, 0, 0}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float o[6] = {9, 9, 9, 9, 9, 9};
        int code = -1;
        qleclp(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], o[0], o[1], o[2], o[3], o[4], o[5],
               code);
        EXPECT_EQ(code, c.code);
        if (c.code != 0) {
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(o[k], c.c[k], 1e-4) << k;
        }
    }
    // A near depth of 1 cuts the segment's end back to depth 1 and keeps the start's code.
    gKrtViewState.eyeView.nearDepth = 1;
    float o[6];
    int code = -1;
    qleclp(5, 0, 0, -3, 0, 0, o[0], o[1], o[2], o[3], o[4], o[5], code);
    EXPECT_EQ(code, 4);
    EXPECT_NEAR(o[3], 1, 1e-5);
    qleclp(5, 0, 0, 5, 0, -1, o[0], o[1], o[2], o[3], o[4], o[5], code);
    EXPECT_EQ(code, 4);

    // Outside the eye view and on the map every segment comes back whole.
    gKrtSectionState.surfaceKind = 1;
    qleclp(-5, 0, 0, -1, 1, 0, o[0], o[1], o[2], o[3], o[4], o[5], code);
    EXPECT_EQ(code, 4);
    gKrtSectionState.surfaceKind = 4;
    gKrtRunState.viewMode = 1;
    qleclp(-5, 0, 0, -1, 1, 0, o[0], o[1], o[2], o[3], o[4], o[5], code);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(o[0], -5);
}

TEST_F(EyeViewTest, PointsInTheFieldOfView) {
    int visible = -1;
    qlevis(-5, 0, 0, visible);
    EXPECT_EQ(visible, 1) << "outside the eye view every point is seen";
    lookAlongX();
    const struct {
        float p[3];
        int visible;
    } cases[] = {{{5, 0, 0}, 1}, {{5, 5, 3.75f}, 1}, {{5, 5.1f, 0}, 0}, {{5, 0, -3.8f}, 0},
                 {{0, 0, 0}, 0},  {{-5, 0, 0}, 0}};
    for (const auto& c : cases) {
        qlevis(c.p[0], c.p[1], c.p[2], visible);
        EXPECT_EQ(visible, c.visible) << c.p[0] << "," << c.p[1] << "," << c.p[2];
    }
}

TEST_F(EyeViewTest, TheLookAtPointProjectsToThePageCentre) {
    gKrtRunState.viewMode = 2;
    KrtViewState& view = gKrtViewState;
    view.sx = view.sy = view.sz = 1;
    KrtFrameState& frame = gKrtFrameState;
    frame.xwnlen = 8;
    frame.ywnlen = 6;
    frame.xwnoff = frame.ywnoff = 1;
    KrtEyeView& v = view.eyeView;
    const float eye[3] = {10, 20, 50}, look[3] = {60, 70, 5};
    std::copy(eye, eye + 3, v.eyePoint);
    std::copy(look, look + 3, v.lookAt);
    v.angle = 0.5f;
    float e[6] = {0, 0, 0, 0, 0, 0};
    usrvue(e[0], e[1], e[2], e[3], e[4], e[5]);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(e[k], eye[k]);
        EXPECT_FLOAT_EQ(e[k + 3], look[k]);
    }
    EXPECT_NEAR(v.th, std::tan(0.5f), 1e-6);
    EXPECT_NEAR(v.tv, std::tan(0.5f) * 0.75f, 1e-6);
    EXPECT_NEAR(v.focal, 4 / std::tan(0.5f), 1e-4);
    std::copy(eye, eye + 3, view.eye);
    float px = 0, py = 0;
    qlcpvu(look[0], look[1], look[2], px, py);
    EXPECT_NEAR(px, 5, 1e-4);
    EXPECT_NEAR(py, 4, 1e-4);
    // Up the picture is up in the world; a point to the left of the line of sight lands left.
    qlcpvu(look[0], look[1], look[2] + 10, px, py);
    EXPECT_GT(py, 4);
    qlcpvu(look[0] - 10, look[1] + 10, look[2], px, py);
    EXPECT_LT(px, 5);
}

TEST_F(EyeViewTest, CrossingsOfSegmentsWithLinesAndRays) {
    float t = 0;
    qlpint(1, -1, 1, 1, 1, 0, t);  // the segment x = 1 across the x axis
    EXPECT_NEAR(t, 0.5f, 1e-6);
    qlpint(1, 1, 3, 3, 2, 2, t);  // along the line through the origin
    EXPECT_EQ(t, -1.0e20f);
    qlpint(1, 1, 1, 1, 2, 0, t);  // no length
    EXPECT_EQ(t, -1.0e20f);
    qlpint(4, 0, 2, 2, 1, 1, t);  // meets y = x at (2, 2)
    EXPECT_NEAR(t, 1, 1e-6);

    float x = 0, y = 0;
    int hit = -1;
    qlsghl(2, 0, 5, 0, 0, 0, 1, 0, x, y, hit);  // along the ray: its farther end
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(x, 5);
    qlsghl(5, 0, 2, 0, 0, 0, 1, 0, x, y, hit);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(x, 5);
    qlsghl(-5, 0, -2, 0, 0, 0, 1, 0, x, y, hit);  // along the line behind the ray's start
    EXPECT_EQ(hit, 0);
    qlsghl(3, -1, 3, 1, 0, 0, 1, 0, x, y, hit);
    EXPECT_EQ(hit, 1);
    EXPECT_NEAR(x, 3, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    qlsghl(3, -1, 3, 1, 0, 0, -1, 0, x, y, hit);  // behind the ray's start
    EXPECT_EQ(hit, 0);
    qlsghl(3, 1, 3, 2, 0, 0, 1, 0, x, y, hit);  // the lines meet beyond the segment
    EXPECT_EQ(hit, 0);
}

TEST_F(EyeViewTest, SegmentsAreClippedToTheZBand) {
    const float x[2] = {0, 10}, y[2] = {0, 20}, z[2] = {0, 10};
    float cx[2], cy[2], cz[2];
    int code = -2;
    qlzint(x, y, z, 2, 5, cx, cy, cz, code);
    EXPECT_EQ(code, -1);
    EXPECT_FLOAT_EQ(cz[0], 2);
    EXPECT_FLOAT_EQ(cz[1], 5);
    EXPECT_NEAR(cx[0], 2, 1e-5);
    EXPECT_NEAR(cy[0], 4, 1e-5);
    EXPECT_NEAR(cx[1], 5, 1e-5);
    EXPECT_NEAR(cy[1], 10, 1e-5);
    qlzint(x, y, z, 20, 30, cx, cy, cz, code);
    EXPECT_EQ(code, 1);
    qlzint(x, y, z, -5, 50, cx, cy, cz, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(cx[1], 10);
    // Downhill: the start is cut at the band's top.
    const float down[2] = {10, 0};
    qlzint(x, y, down, 2, 5, cx, cy, cz, code);
    EXPECT_EQ(code, -1);
    EXPECT_FLOAT_EQ(cz[0], 5);
    EXPECT_NEAR(cx[0], 5, 1e-5);
    EXPECT_FLOAT_EQ(cz[1], 2);
    EXPECT_NEAR(cx[1], 8, 1e-5);
}

}  // namespace
