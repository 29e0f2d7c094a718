// VUECAC's captions on the block under the perspective surface: where each side's caption
// stands, its justification, the mirroring that keeps it readable from behind, and when
// nothing is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "krt_surface_test_support.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

// Captions are drawn on a plane scene, the strokes are captured by a recording device, and their
// page points are carried back into the vertical plane they stand in. Positions can then be
// checked in grid coordinates instead of page coordinates, which shift with the view. The scene
// has to be shown before a caption is drawn, because the near corner, base and page scales are
// taken from the view state it leaves behind. Loops that change the view or justification reset
// the run state before showing the scene again.
class CaptionTest : public KernelTest {
protected:
    // The plane scene from the azimuth, captions of style 1 at 0.3 page units.
    SurfaceScene show(float azimuth, float inclination = 30) {
        SurfaceScene s = planeScene();
        s.azimuth = azimuth;
        s.inclination = inclination;
        showScene(s);
        // The height 0.3 appears again as a literal in the expected extents below, so a change
        // here has to be made there too.
        krtSettxt(1, 0.3f);
        return s;
    }
    static void caption(int side, float offset, int justification, const char* text) {
        int count = int(std::strlen(text));
        // Style 1 is the style that krtSettxt gave its height, so the helper relies on that call
        // having been made first.
        int style = 1;
        vuecac(side, offset, justification, style, text, count, count);
    }
};

// The point of the vertical plane (x = c when `axis` is 0, y = c when 1) whose image is
// (px, py): its horizontal coordinate along the plane and its z, found by Newton's method.
void unproject(int axis, float c, float px, float py, float& along, float& z) {
    // Holds one horizontal coordinate at c and projects the other two with qlcpvu, so the search
    // below has two unknowns and two page equations.
    auto image = [&](float a, float h, float& x, float& y) {
        if (axis == 0)
            qlcpvu(c, a, h, x, y);
        else
            qlcpvu(a, c, h, x, y);
    };
    // The search starts in the middle of the 0 to 100 side at z 0. It takes a fixed 30 steps with
    // no test for convergence.
    along = 50;
    z = 0;
    for (int k = 0; k < 30; ++k) {
        float x = 0, y = 0, xa = 0, ya = 0, xz = 0, yz = 0;
        image(along, z, x, y);
        image(along + 0.01f, z, xa, ya);
        image(along, z + 0.01f, xz, yz);
        // Forward differences over 0.01 grid units give the Jacobian: the first column is the page
        // movement per unit along the plane, the second per unit of z.
        const float j11 = (xa - x) / 0.01f, j21 = (ya - y) / 0.01f;
        const float j12 = (xz - x) / 0.01f, j22 = (yz - y) / 0.01f;
        // The plane must not be seen edge-on: its image would shrink to a line, the determinant
        // would be 0 and the step could not be solved.
        const float det = j11 * j22 - j12 * j21;
        const float rx = px - x, ry = py - y;
        // Cramer's rule for the 2 by 2 system. The residuals rx and ry were taken before either
        // unknown moves, so both updates belong to the same step.
        along += (j22 * rx - j12 * ry) / det;
        z += (j11 * ry - j21 * rx) / det;
    }
}

struct Extent {
    // The limits start inverted so that the first point replaces all four. With no strokes they
    // stay inverted, low above high.
    float lowAlong = 1e30f, highAlong = -1e30f, lowZ = 1e30f, highZ = -1e30f;
};

Extent extentOnPlane(const std::vector<DeviceCall>& lines, int axis, float c) {
    Extent e;
    for (const DeviceCall& line : lines) {
        for (int k = 0; k < line.count; ++k) {
            float along = 0, z = 0;
            unproject(axis, c, line.x[size_t(k)], line.y[size_t(k)], along, z);
            e.lowAlong = std::min(e.lowAlong, along);
            e.highAlong = std::max(e.highAlong, along);
            e.lowZ = std::min(e.lowZ, z);
            e.highZ = std::max(e.highZ, z);
        }
    }
    return e;
}

TEST_F(CaptionTest, NothingIsDrawnFromAboveTheGridOrForASideWithoutItsScale) {
    show(0, 89.5f);
    for (int side = 1; side <= 4; ++side) {
        SCOPED_TRACE(side);
        RecordingDevice device;
        caption(side, 0.2f, 1, "DEPTH");
        EXPECT_TRUE(device.ofOps({1, 2}).empty());
        EXPECT_FLOAT_EQ(gKrtTextState.penUpMarker, -98765.0f);
    }
    // From the +x side the eye is within the grid's y range: no x scale, so no x caption.
    krtResetRunState();
    show(90);
    // Guards the premise: if side 1 had a scale in this view, the empty result below would prove
    // nothing.
    ASSERT_EQ(gKrtViewState.xScaleFlag, 0);
    RecordingDevice device;
    caption(1, 0.2f, 1, "EAST");
    EXPECT_TRUE(device.ofOps({1, 2}).empty());
    // The same recorder serves both sides, so side 1 has to be found empty before side 2 adds its
    // strokes.
    caption(2, 0.2f, 1, "NORTH");
    EXPECT_FALSE(device.ofOps({1, 2}).empty());
}

TEST_F(CaptionTest, JustificationPlacesTheXCaptionAlongTheSideBelowTheBase) {
    const char* text = "EASTING";
    float length = 0;
    for (int justification = 1; justification <= 3; ++justification) {
        SCOPED_TRACE(justification);
        krtResetRunState();
        show(0);
        const KrtViewState& v = gKrtViewState;
        qltxsz(text, 7, 0.3f, length);
        // qltxsz measures in page units; multiplying by unitsPerPage[0] turns the text length and
        // letter height into grid units along x.
        const float span = length * v.unitsPerPage[0], h = 0.3f * v.unitsPerPage[0];
        RecordingDevice device;
        caption(1, 0.2f, justification, text);
        const Extent e = extentOnPlane(device.ofOps({1}), 1, v.nearCorner[1]);
        const float expected[3] = {0, 50, 100};
        // Justification 1 is judged by the low end at x 0, 2 by the middle at 50 and 3 by the high
        // end at 100, with half a letter height of tolerance.
        const float found[3] = {e.lowAlong, (e.lowAlong + e.highAlong) / 2, e.highAlong};
        EXPECT_NEAR(found[justification - 1], expected[justification - 1], h / 2);
        EXPECT_NEAR(e.highAlong - e.lowAlong, span, h);
        // It hangs below the base at the offset.
        EXPECT_LT(e.highZ, v.baseZ - 0.2f * v.unitsPerPage[2] + 0.05f * v.unitsPerPage[2]);
        // Offset 0.2 plus height 0.3 puts the lower edge about 0.5 page units under the base;
        // another 0.2 is allowed as slack.
        EXPECT_GT(e.lowZ, v.baseZ - (0.2f + 0.3f + 0.2f) * v.unitsPerPage[2]);
    }
}

TEST_F(CaptionTest, VerticalCaptionsStandOutsideTheGridAndReadUpwards) {
    for (int side : {3, 4}) {
        SCOPED_TRACE(side);
        krtResetRunState();
        show(0);
        const KrtViewState& v = gKrtViewState;
        // The strokes are unprojected on the plane y = nearCorner[1], so the extents mean
        // something only if the caption really stands in that plane.
        ASSERT_NE(v.direction1[0], 0) << "the caption stands in the plane y = the corner's y";
        RecordingDevice device;
        caption(side, 0.2f, 1, "ELEVATION");
        const auto lines = device.ofOps({1});
        ASSERT_FALSE(lines.empty());
        const Extent e = extentOnPlane(lines, 1, v.nearCorner[1]);
        const float fx = v.unitsPerPage[0];
        if (side == 3) {
            EXPECT_LT(e.highAlong, 0 - 0.15f * fx) << "left of x min by the offset";
        } else {
            EXPECT_GT(e.lowAlong, 100 + 0.15f * fx) << "right of x max by the offset";
        }
        EXPECT_NEAR(e.lowZ, v.baseZ, 0.1f * v.unitsPerPage[2]) << "starts at the base";
        float length = 0;
        qltxsz("ELEVATION", 9, 0.3f, length);
        // The text runs upwards, so its length shows up as a range of z and is scaled by
        // unitsPerPage[2], not by the x scale.
        EXPECT_NEAR(e.highZ - e.lowZ, length * v.unitsPerPage[2], 0.3f * v.unitsPerPage[2]);
    }
}

TEST_F(CaptionTest, AnXCaptionSeenFromBehindStillReadsLeftToRight) {
    for (float azimuth : {0.0f, 180.0f}) {
        SCOPED_TRACE(azimuth);
        krtResetRunState();
        show(azimuth);
        RecordingDevice device;
        caption(1, 0.2f, 2, "LI");
        const auto lines = device.ofOps({1});
        ASSERT_EQ(lines.size(), 2u) << "L's stroke and I's";
        // L: down its upright, then along its foot, to the right on the page.
        const DeviceCall& l = lines[0];
        ASSERT_EQ(l.count, 3);
        // Page coordinates are compared here, since they are what a reader sees. A mirrored L
        // would have its foot running left from the upright and fail the third check.
        EXPECT_NEAR(l.x[0], l.x[1], 0.02f) << "upright";
        EXPECT_GT(l.y[0], l.y[1] + 0.1f) << "upright";
        EXPECT_GT(l.x[2], l.x[1] + 0.05f) << "foot to the right";
        // I comes after L.
        EXPECT_GT(lines[1].x.front(), l.x[2]);
        const DeviceCall& upright = l;
        // From behind, the text runs towards -x on the grid.
        float firstAlong = 0, lastAlong = 0, z = 0;
        const float yc = gKrtViewState.nearCorner[1];
        unproject(1, yc, upright.x.front(), upright.y.front(), firstAlong, z);
        unproject(1, yc, lines.back().x.front(), lines.back().y.front(), lastAlong, z);
        EXPECT_EQ(lastAlong < firstAlong, azimuth == 180.0f);
    }
}

TEST_F(CaptionTest, ATooLongCaptionIsRefused) {
    show(0);
    std::string text(257, 'A');
    RecordingDevice device;
    const auto lines = stdoutLines([&] {
        krtSetrpl(2, 6);
        // The length is the sixth argument of vuecac, which is why 257 characters are reported as
        // parameter 6.
        caption(1, 0.2f, 1, text.c_str());
    });
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        " ERROR** 201 PARAMETER  6 IS NOT WITHIN THE VALID RANGE OF"),
              lines.end())
        << joined(lines);
    EXPECT_TRUE(device.ofOps({1, 2}).empty());
}

TEST_F(CaptionTest, AfterAFailedDisplayACaptionIsReportedAndStillDrawn) {
    static float grid[4] = {0, 10, 20, 30};
    static int work[1];
    const auto lines = stdoutLines([&] {
        startQuietPlot();
        krtSetpag(10, 10, 0, 0);
        krtSetwin(10, 10, 0, 0);
        krtSetxyg(2, 0, 100, 2, 0, 100);
        krtSetvue(3, 30, 0);
        krtMshvue(grid, 2, 2, work, 1);
        krtSettxt(1, 0.3f);
    });
    // Confirms that the display, given a single word of work space, did not complete. Without that
    // the test would cover an ordinary caption.
    ASSERT_EQ(gKrtCallStats.completedCalls[kRoutineMshvue], 0);
    RecordingDevice device;
    const auto report = stdoutLines([&] {
        krtSetrpl(2, 6);
        caption(1, 0.2f, 2, "X");
    });
    // Call-order finding 120 has no text and no severity: the trace and the frame lines.
    ASSERT_GE(report.size(), 4u) << joined(report);
    EXPECT_EQ(report[0].substr(0, 14), " C   9 VUECAC ");
    EXPECT_EQ(report[3], " +           (CALL OCCURS IN FRAME   1)");
    for (const std::string& line : report) EXPECT_EQ(line.find("ERROR**"), std::string::npos);
    EXPECT_FALSE(device.ofOps({1}).empty());
    // The call-order finding does not stop the routine: the caption still counts as a completed
    // call.
    EXPECT_EQ(gKrtCallStats.completedCalls[kRoutineVuecac], 1);
}

}  // namespace
