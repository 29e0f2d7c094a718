// The perspective view's projection: eye, proportions, picture plane and page, the near-corner
// frame for the eye in each of the nine regions around the grid, the page scale factors, and
// polylines and arrowheads drawn in the view.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "krt_surface_test_support.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

// Shows small test surfaces from chosen eye positions and checks the resulting view against plain
// geometry. A test builds a scene, changes its fields and shows it, then reads the global view
// state, points projected by qlcpvu, or calls caught by a recording device. Showing the scene sets
// up the view, so it has to come before these reads. The view state outlives a scene: the
// projection test resets the run between cases, while the near-corner test relies on values left
// by the row before.
class ViewTest : public KernelTest {};

float pageDistance(float ax, float ay, float bx, float by) { return std::hypot(bx - ax, by - ay); }

TEST_F(ViewTest, ProjectionFollowsTheEyeAndTheProportions) {
    struct Case {
        const char* what;
        std::function<void(SurfaceScene&)> set;
        std::function<void(const SurfaceScene&)> check;
    };
    const std::vector<Case> cases = {
        {"DATSPH 1 is taken as 1.05",
         [](SurfaceScene& s) { s.distance = 1; },
         [](const SurfaceScene&) {
             const KrtViewState& v = gKrtViewState;
             EXPECT_NEAR(v.datsph, 1.05f, 1e-4f);
             EXPECT_NEAR(v.eyeDistance, 1.05f * v.sphereRadius, 1e-3f);
             // The half width just takes in the sphere: from 1.05 radii away, the tangent of the
             // angle to its edge is 1 / sqrt(1.05 * 1.05 - 1) = 1 / 0.320 = 3.12. At a distance of
             // 1 the root would be zero.
             EXPECT_NEAR(v.halfWidth / v.eyeDistance, 3.12f, 0.01f);
         }},
        {"THDINC 90 is 89.9 and looks straight down with y up the picture",
         [](SurfaceScene& s) { s.inclination = 90; },
         [](const SurfaceScene&) {
             const KrtViewState& v = gKrtViewState;
             EXPECT_FLOAT_EQ(v.thdinc, 89.9f);
             EXPECT_EQ(v.tilt, 0.0f) << "vertical view";
             // The three points share the height 20, so only the directions of x and y on the page
             // are compared.
             float cx = 0, cy = 0, ux = 0, uy = 0, rx = 0, ry = 0;
             qlcpvu(50, 50, 20, cx, cy);
             qlcpvu(50, 60, 20, ux, uy);
             qlcpvu(60, 50, 20, rx, ry);
             EXPECT_NEAR(ux, cx, 1e-3f);
             EXPECT_GT(uy, cy + 0.1f) << "+y is up";
             EXPECT_GT(rx, cx + 0.1f) << "+x is to the right";
             EXPECT_NEAR(ry, cy, 1e-3f);
         }},
        {"THDINC 89 is not yet a vertical view",
         [](SurfaceScene& s) { s.inclination = 89; },
         [](const SurfaceScene&) { EXPECT_GT(gKrtViewState.tilt, 0.0f); }},
        {"PHIDXY 0 puts the eye on the -y side, the z axis up the picture",
         [](SurfaceScene& s) { s.azimuth = 0; },
         [](const SurfaceScene&) {
             const KrtViewState& v = gKrtViewState;
             // The grid runs from 0 to 100, so this eye stands in front of the middle of the y = 0
             // edge.
             EXPECT_NEAR(v.eyeWork[0], 50, 1e-3f);
             EXPECT_LT(v.eyeWork[1], 0);
             float ax = 0, ay = 0, bx = 0, by = 0;
             qlcpvu(50, 50, 0, ax, ay);
             qlcpvu(50, 50, 10, bx, by);
             EXPECT_NEAR(bx, ax, 1e-4f);
             EXPECT_GT(by, ay);
         }},
        {"PHIDXY 360 is PHIDXY 0",
         [](SurfaceScene& s) { s.azimuth = 360; },
         [](const SurfaceScene&) {
             EXPECT_NEAR(gKrtViewState.eyeWork[0], 50, 1e-3f);
             EXPECT_LT(gKrtViewState.eyeWork[1], 0);
         }},
        {"PHIDXY 90 puts the eye on the +x side", [](SurfaceScene& s) { s.azimuth = 90; },
         [](const SurfaceScene&) {
             EXPECT_GT(gKrtViewState.eyeWork[0], 100);
             EXPECT_NEAR(gKrtViewState.eyeWork[1], 50, 1e-3f);
         }},
        {"the view centre projects to the middle of the window", [](SurfaceScene&) {},
         [](const SurfaceScene&) {
             const KrtViewState& v = gKrtViewState;
             float px = 0, py = 0;
             // centre is kept in scaled units while qlcpvu takes working units, hence the division
             // by the scale factors.
             qlcpvu(v.centre[0] / v.sx, v.centre[1] / v.sy, v.centre[2] / v.sz, px, py);
             // The window starts at 1 on the page and is 8 wide, so its middle is 1 + 4 = 5.
             EXPECT_NEAR(px, 1 + 8 / 2.0f, 1e-4f);
             EXPECT_NEAR(py, 1 + 8 / 2.0f, 1e-4f);
         }},
        {"IFLPRP 2 with 1, 1, 1 makes the box a cube",
         [](SurfaceScene& s) { s.proportions = 2; },
         [](const SurfaceScene&) {
             const KrtViewState& v = gKrtViewState;
             const float zside = v.sz * (v.zmax - v.zmin);
             EXPECT_NEAR(v.sx * 100, zside, 1e-3f * zside);
             EXPECT_NEAR(v.sy * 100, zside, 1e-3f * zside);
         }},
        {"IFLPRP 1 with 1, 1, 10 exaggerates z tenfold",
         [](SurfaceScene& s) {
             s.proportions = 1;
             s.factors[2] = 10;
         },
         [](const SurfaceScene&) {
             EXPECT_FLOAT_EQ(gKrtViewState.sz, 10);
             // The middle of the scaled range is 10 * zmax / 2 only for heights that start at 0.
             EXPECT_NEAR(gKrtViewState.centre[2], 10 * gKrtViewState.zmax / 2, 1e-3f);
         }},
        {"IFLPRP 2 over a flat slab takes the range as 0.01",
         [](SurfaceScene& s) {
             s.proportions = 2;
             s.slab = 3;
             s.slabHeight = 40;  // the hill's top
         },
         [](const SurfaceScene&) {
             const KrtViewState& v = gKrtViewState;
             // The cube's side of 0.01 is spread over 100 units of x, a factor of 0.0001. The true
             // range of a flat slab is zero and would give factors of zero, hence the check for
             // finite positions.
             EXPECT_FLOAT_EQ(v.sx, 0.01f / 100);
             float px = 0, py = 0;
             qlcpvu(20, 30, 10, px, py);
             EXPECT_TRUE(std::isfinite(px) && std::isfinite(py));
         }},
        {"a point in the plane of the eye lands far off the page", [](SurfaceScene&) {},
         [](const SurfaceScene&) {
             const KrtViewState& v = gKrtViewState;
             // From the eye, across the line of sight.
             const float* n = v.sight;
             // (n[1], -n[0]) is at right angles to (n[0], n[1]) and the height is unchanged, so
             // the step has no part along the line of sight. The depth is zero, and a plain
             // division by it would not stay finite.
             const float ex = v.eyeWork[0], ey = v.eyeWork[1], ez = v.eyeWork[2];
             float px = 0, py = 0;
             qlcpvu(ex + 10 * n[1], ey - 10 * n[0], ez, px, py);
             EXPECT_TRUE(std::isfinite(px) && std::isfinite(py));
             EXPECT_GT(std::hypot(px - 5, py - 5), 1000.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings of the case before must not reach this one; set then has to run before the
        // scene is shown.
        krtResetRunState();
        SurfaceScene s = hillScene();
        c.set(s);
        showScene(s);
        c.check(s);
        int visible = 0;
        qlevis(-1000, 5000, -20, visible);
        EXPECT_EQ(visible, 1) << "no field-of-view limit";
    }
}

TEST_F(ViewTest, TheNearCornerFrameFollowsTheEyeRegion) {
    struct Case {
        float azimuth, inclination;
        // line holds the front line's start and end. In a corner view the directions follow the
        // two near edges: at azimuth 45 the walk goes from (0, 0) by 100 * (1, 0) to the corner
        // (100, 0), then by 100 * (0, 1) to (100, 100).
        float line[4], corner[2];
        int d1[2], d2[2], xScale, yScale, outside;
    };
    // In the side views both directions are equal and the corner is one end of the near edge: its
    // start at 0 and 90 degrees, its finish at 180 and 270. Only the axis along that edge has its
    // scale flag set.
    const Case cases[] = {
        {0, 30, {0, 0, 100, 0}, {0, 0}, {1, 0}, {1, 0}, 1, 0, 1},
        {45, 30, {0, 0, 100, 100}, {100, 0}, {1, 0}, {0, 1}, 1, 1, 1},
        {90, 30, {100, 0, 100, 100}, {100, 0}, {0, 1}, {0, 1}, 0, 1, 1},
        {135, 30, {100, 0, 0, 100}, {100, 100}, {0, 1}, {-1, 0}, 1, 1, 1},
        {180, 30, {100, 100, 0, 100}, {0, 100}, {-1, 0}, {-1, 0}, 1, 0, 1},
        {225, 30, {100, 100, 0, 0}, {0, 100}, {-1, 0}, {0, -1}, 1, 1, 1},
        {270, 30, {0, 100, 0, 0}, {0, 0}, {0, -1}, {0, -1}, 0, 1, 1},
        {315, 30, {0, 100, 100, 0}, {0, 0}, {0, -1}, {1, 0}, 1, 1, 1},
        // Above the grid the corner and the directions stay those of the view before.
        {0, 89.5f, {0, 0, 100, 0}, {0, 0}, {0, -1}, {1, 0}, 1, 1, 0},
    };
    // The run is not reset between rows. The last row expects the corner and directions of azimuth
    // 315, so it has to stay directly behind that row.
    SurfaceScene s = planeScene();
    for (const Case& c : cases) {
        SCOPED_TRACE("azimuth " + std::to_string(c.azimuth) + " inclination " +
                     std::to_string(c.inclination));
        s.azimuth = c.azimuth;
        s.inclination = c.inclination;
        if (c.outside != 0) {
            showScene(s);
        } else {
            // A second view of the same plot, from above.
            krtSetvue(s.distance, s.inclination, s.azimuth);
            krtMshvue(s.z.data(), s.nx, s.ny, s.work.data(), s.workSize);
        }
        const KrtViewState& v = gKrtViewState;
        // The front line is worked out anew even from above: the last row expects (0, 0) to (100,
        // 0), not the line of azimuth 315.
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v.frontLine[k], c.line[k]) << k;
        EXPECT_FLOAT_EQ(v.nearCorner[0], c.corner[0]);
        EXPECT_FLOAT_EQ(v.nearCorner[1], c.corner[1]);
        EXPECT_EQ(v.direction1[0], c.d1[0]);
        EXPECT_EQ(v.direction1[1], c.d1[1]);
        EXPECT_EQ(v.direction2[0], c.d2[0]);
        EXPECT_EQ(v.direction2[1], c.d2[1]);
        EXPECT_EQ(v.xScaleFlag, c.xScale);
        EXPECT_EQ(v.yScaleFlag, c.yScale);
        EXPECT_EQ(v.eyeOutside, c.outside);
    }
}

TEST_F(ViewTest, PageScaleFactorsMeasureTheAxesAtTheCentre) {
    SurfaceScene s = hillScene();
    showScene(s);
    const KrtViewState& v = gKrtViewState;
    const float r[3] = {v.centre[0] / v.sx, v.centre[1] / v.sy, v.centre[2] / v.sz};
    float ax = 0, ay = 0;
    qlcpvu(r[0], r[1], r[2], ax, ay);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_GT(v.unitsPerPage[k], 0);
        // One working unit along the axis from the centre is 1 / factor page units long.
        float p[3] = {r[0], r[1], r[2]};
        p[k] += 1;
        float bx = 0, by = 0;
        qlcpvu(p[0], p[1], p[2], bx, by);
        // A factor of 20, for example, means that the step is 0.05 page units long, and 0.05 * 20
        // = 1.
        EXPECT_NEAR(pageDistance(ax, ay, bx, by) * v.unitsPerPage[k], 1.0f, 1e-4f);
    }
}

// ---------------------------------------------------------------------------- lines in the view
TEST_F(ViewTest, ViewPolylinesAreClippedToTheWindowAndStopAtNulls) {
    SurfaceScene s = planeScene();
    showScene(s);
    // From here on a coordinate of -999 marks a null point, in all the blocks below.
    krtSetnul(1, -999, 0.5f);
    float a[2], b[2], c[2], far[2];
    qlcpvu(10, 10, 5, a[0], a[1]);
    qlcpvu(90, 10, 5, b[0], b[1]);
    qlcpvu(90, 90, 5, c[0], c[1]);
    {
        RecordingDevice device;
        const float x[3] = {10, 90, 90}, y[3] = {10, 10, 90}, z[3] = {5, 5, 5};
        qlvlnf(x, y, z, 3, 1);
        qliplt(0, 0, 3);
        const auto lines = device.ofOps({1});
        // Both segments arrive as one call with three points, so thin lines that meet are joined.
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].count, 3);
        EXPECT_NEAR(lines[0].x[0], a[0], 1e-5f);
        EXPECT_NEAR(lines[0].x[1], b[0], 1e-5f);
        EXPECT_NEAR(lines[0].y[2], c[1], 1e-5f);
    }
    {
        // A null point drops the segment it starts; the one it ends shrinks to its start.
        RecordingDevice device;
        const float x[4] = {10, 90, -999, 90}, y[4] = {10, 10, 50, 90}, z[4] = {5, 5, 5, 5};
        qlvlnf(x, y, z, 4, 1);
        qliplt(0, 0, 3);
        const auto lines = device.ofOps({1});
        ASSERT_EQ(lines.size(), 1u);
        // Point 0 is the line's start and is passed over. The rest must lie on b: the segment to
        // the null point has no length, and the one from it to (90, 90) is missing.
        for (int k = 1; k < lines[0].count; ++k) {
            EXPECT_NEAR(lines[0].x[size_t(k)], b[0], 1e-5f) << "nothing beyond (90, 10)";
            EXPECT_NEAR(lines[0].y[size_t(k)], b[1], 1e-5f);
        }
    }
    {
        // A line leaving the window to the right stops at its edge (x = 9 on the page).
        RecordingDevice device;
        const float* n = gKrtViewState.sight;
        // Scales the horizontal normal of the line of sight to 1000 units. For a sight of (0, 1),
        // along +y, the step is (1000, 0), to the right of the picture.
        const float across = 1000 / std::hypot(n[0], n[1]);
        const float x[2] = {50, 50 + across * n[1]}, y[2] = {50, 50 - across * n[0]};
        const float z[2] = {5, 5};
        qlcpvu(x[1], y[1], z[1], far[0], far[1]);
        // If the unclipped end were inside the window, the check of the edge below would prove
        // nothing.
        ASSERT_GT(far[0], 9.0f);
        qlvlnf(x, y, z, 2, 1);
        qliplt(0, 0, 3);
        const auto lines = device.ofOps({1});
        ASSERT_EQ(lines.size(), 1u);
        // Taking the larger x keeps the check independent of the direction in which the line is
        // sent.
        EXPECT_NEAR(std::max(lines[0].x[0], lines[0].x[1]), 9.0f, 1e-4f);
    }
    {
        // Bold through the device's bold pen; dashed from the start of each segment.
        RecordingDevice device;
        const float x[3] = {10, 90, 90}, y[3] = {10, 10, 90}, z[3] = {5, 5, 5};
        qlvlnf(x, y, z, 3, 2);
        EXPECT_EQ(device.ofOps({2}).size(), 2u);
        device.clear();
        qlvlnf(x, y, z, 3, 3);
        qliplt(0, 0, 3);
        const auto dashes = device.ofOps({1});
        ASSERT_GE(dashes.size(), 2u);
        EXPECT_NEAR(dashes[0].length(), 0.1, 1e-4) << "a whole first dash";
        bool restarted = false;
        // A dash counts only if it starts at b and is whole, that is longer than 0.0999. A pattern
        // carried on around the corner would usually have a gap or the rest of a dash there.
        for (const DeviceCall& d : dashes)
            restarted = restarted || (std::fabs(d.x[0] - b[0]) < 1e-4f &&
                                      std::fabs(d.y[0] - b[1]) < 1e-4f && d.length() > 0.0999);
        EXPECT_TRUE(restarted) << "the second segment starts with a whole dash";
    }
}

TEST_F(ViewTest, ArrowheadsInTheViewPointAlongTheLineAtItsHeight) {
    SurfaceScene s = planeScene();
    showScene(s);
    RecordingDevice device;
    const float x[2] = {20, 80}, y[2] = {50, 50}, z[2] = {0, 30};
    int start = 0, end = 1;
    float startSize = 0.1f, endSize = 0.1f;
    setarw(start, startSize, end, endSize);
    qlahdp(5, 1, x, y, z, 2, KrtSurfaceArgs{});
    qliplt(0, 0, 3);
    const auto heads = device.ofOps({1});
    ASSERT_EQ(heads.size(), 1u);
    ASSERT_EQ(heads[0].count, 3);
    float tipX = 0, tipY = 0;
    qlcpvu(80, 50, 30, tipX, tipY);
    // The head is sent as barb, tip, barb, so its middle point must fall on the projected end of
    // the line.
    EXPECT_NEAR(heads[0].x[1], tipX, 1e-4f);
    EXPECT_NEAR(heads[0].y[1], tipY, 1e-4f);
    // The barbs meet the line where the head's base is, at the line's height there: their
    // middle lies on the line's image.
    float tailX = 0, tailY = 0;
    qlcpvu(20, 50, 0, tailX, tailY);
    const float mx = (heads[0].x[0] + heads[0].x[2]) / 2, my = (heads[0].y[0] + heads[0].y[2]) / 2;
    // The cross product divided by the length of the line's image is the distance of the barbs'
    // middle from it. The line rises from 0 to 30, so barbs placed at the tip's height would shift
    // off it. The limit 0.01 is a tenth of the head size.
    const float cross = (tipX - tailX) * (my - tailY) - (tipY - tailY) * (mx - tailX);
    EXPECT_NEAR(cross / pageDistance(tailX, tailY, tipX, tipY), 0.0f, 0.01f);
}

}  // namespace
