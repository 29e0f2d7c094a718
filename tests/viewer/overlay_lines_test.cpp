// Line overlays without a display: polygon rings split at null points, segments clipped to
// the range box, the flow-vector nodes the skip factors keep, and the overlay file read
// again only when it changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "data/space.h"
#include "support/scratch_dir.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/scene/range_box.h"
#include "viewer/shell/model_transform.h"

namespace {

// The order is lower x, lower y, upper x, upper y, the same as rect_ is filled in the fixture
// below.
const double kRect[4] = {0.0, 0.0, 10.0, 10.0};

// The 1e20 pair is the null point that parts the six points into a ring of three and a ring of
// two. A ring yields as many segments as it has points, because the last point is joined to the
// first, so 3 + 2 = 5. The two-point ring goes to (8, 8) and back again, and no segment may bridge
// the gap from (5, 5) to (7, 7).
TEST(OverlaySegments, APolygonSplitAtANullPointDrawsTwoClosedRings) {
    const float x[] = {1, 5, 5, 1e20f, 7, 8};
    const float y[] = {1, 1, 5, 1e20f, 7, 8};
    std::vector<OverlaySegment> segments;
    overlaySegments(x, y, 6, 0.0, 0.0, true, kRect, segments);
    ASSERT_EQ(segments.size(), 5u);
    const double expected[5][4] = {{1, 1, 5, 1}, {5, 1, 5, 5}, {5, 5, 1, 1}, {7, 7, 8, 8}, {8, 8, 7, 7}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(segments[i].x0, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(segments[i].y0, expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(segments[i].x1, expected[i][2]) << i;
        EXPECT_DOUBLE_EQ(segments[i].y1, expected[i][3]) << i;
    }
    // An open polyline (a vertical fault) is not closed.
    segments.clear();
    // Only the first three points are passed, so the null point is not reached. Without the
    // closing side, three points give two segments.
    overlaySegments(x, y, 3, 0.0, 0.0, false, kRect, segments);
    EXPECT_EQ(segments.size(), 2u);
}

TEST(OverlaySegments, AFaultCrossingTheRangeBoxIsDrawnOnlyInside) {
    // In, out across the right edge, wholly outside, back in across the top.
    const float x[] = {5, 15, 20, 5};
    const float y[] = {5, 5, 15, 8};
    std::vector<OverlaySegment> segments;
    overlaySegments(x, y, 4, 0.0, 0.0, false, kRect, segments);
    // Four points make three candidate segments. The middle one, from (15, 5) to (20, 15), has x
    // above 10 throughout and yields nothing, which must not end the walk along the polyline.
    ASSERT_EQ(segments.size(), 2u) << "the segment outside is left out, the polyline goes on";
    EXPECT_DOUBLE_EQ(segments[0].x1, 10.0);
    EXPECT_DOUBLE_EQ(segments[0].y1, 5.0);
    // From (20, 15) to (5, 8) the line falls 7 while x falls 15. It reaches y = 10 after 5/7 of
    // its length, at x = 9.286. It passes x = 10 earlier, at y = 10.33, still above the box, so
    // the top edge decides the cut and not the right one.
    EXPECT_NEAR(segments[1].x0, 20.0 - 15.0 * 5.0 / 7.0, 1e-9) << "in across the top edge";
    EXPECT_NEAR(segments[1].y0, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(segments[1].x1, 5.0);
    EXPECT_DOUBLE_EQ(segments[1].y1, 8.0);
}

TEST(OverlaySegments, ClippingGivesCodeOneWhenNothingIsLeft) {
    struct Case {
        double x0, y0, x1, y1;
        int code;
        double cx0, cy0, cx1, cy1;
    };
    // Each row holds the end points, the expected code and the clipped end points. The last four
    // numbers count only when the code is 0. The corner row runs along y = x + 10 and meets the
    // box at (0, 10) alone, which still gives code 0, with both ends on that one point.
    const Case cases[] = {
        {-5, 5, 15, 5, 0, 0, 5, 10, 5},     // through both sides
        {2, 2, 8, 8, 0, 2, 2, 8, 8},        // inside
        {-5, -5, -1, 20, 1, 0, 0, 0, 0},    // left of the box
        {11, 5, 11, 6, 1, 0, 0, 0, 0},      // vertical, right of the box
        {-5, 5, 5, 15, 0, 0, 10, 0, 10},    // touching the corner only
    };
    for (const Case& c : cases) {
        // clipSegmentToRect writes the clipped ends back through its arguments, so each case works
        // on copies and c keeps the input for the failure text.
        double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        EXPECT_EQ(clipSegmentToRect(x0, y0, x1, y1, kRect), c.code) << c.x0 << "," << c.y0;
        if (c.code == 0) {
            EXPECT_NEAR(x0, c.cx0, 1e-12);
            EXPECT_NEAR(y0, c.cy0, 1e-12);
            EXPECT_NEAR(x1, c.cx1, 1e-12);
            EXPECT_NEAR(y1, c.cy1, 1e-12);
        }
    }
}

// A frame 1000 x 600 from (5000, 8000), turned 30 degrees clockwise, as the primary model's;
// the range box cut to the middle half of each of its axes.
class OverlayInRotatedFrame : public ::testing::Test {
protected:
    // Builds the turned frame, installs it as the global model transform and computes the range
    // box from cuts measured from the middle of each axis. A cut at -length/4 lies a quarter of
    // the way along the axis, so rect_ comes out as 0.25 to 0.75 in units of the frame, not in
    // world units.
    void SetUp() override {
        Space space;
        SpaceReset(&space);
        SpaceSetRotated3d(&space, 5000, 8000, 0, 1000, 600, 100, kAngle, false);
        ASSERT_TRUE(gModelTransform.setup(&space));
        RangeBoxInputs in;
        const double length[3] = {1000, 600, 100};
        for (int axis = 0; axis < 3; ++axis) {
            in.centre[axis] = length[axis] / 2;
            in.sliceLower[axis] = -length[axis] / 2;
            in.sliceUpper[axis] = length[axis] / 2;
            in.sliceRange[axis] = in.modelRange[axis] = length[axis];
            in.lowerCut[axis] = -length[axis] / 4;
            in.upperCut[axis] = length[axis] / 4;
        }
        computeRangeBox(in, &space);
        rect_[0] = gRangeBox.unitLower[0];
        rect_[1] = gRangeBox.unitLower[1];
        rect_[2] = gRangeBox.unitUpper[0];
        rect_[3] = gRangeBox.unitUpper[1];
        SpaceGetCenter(&space, &centre_[0], &centre_[1], &centre_[2]);
    }
    // The model transform is global, so it is set back to a plain unit box. Otherwise later tests
    // in the same program would start with the turned frame.
    void TearDown() override {
        Space box;
        SpaceReset(&box);
        SpaceSetBox(&box, 0, 1, 0, 1, 0, 1, false);
        gModelTransform.setup(&box);
    }
    // The world point at (u, v) of the frame's unit square.
    static void world(double u, double v, double& x, double& y) {
        // The u axis points along (cos, -sin) and the v axis along (sin, cos), which is a
        // clockwise turn. For example, (1, 0) lands at about (5866, 7500) and (0, 1) at about
        // (5300, 8520). Expected values in the tests come from here, independently of
        // gModelTransform.
        x = 5000 + u * 1000 * std::cos(kAngle) + v * 600 * std::sin(kAngle);
        y = 8000 - u * 1000 * std::sin(kAngle) + v * 600 * std::cos(kAngle);
    }
    // 30 degrees in radians, as std::cos and std::sin need it.
    static constexpr double kAngle = 0.5235987755982988;
    double rect_[4] = {0, 0, 1, 1};
    double centre_[3] = {0, 0, 0};
};

TEST_F(OverlayInRotatedFrame, ALineAlongTheFramesAxisIsCutAtTheTurnedBoxsSides) {
    ASSERT_NEAR(rect_[0], 0.25, 1e-12);
    ASSERT_NEAR(rect_[3], 0.75, 1e-12);
    double x0, y0, x1, y1;
    // The line starts and ends 0.2 beyond the frame itself, so both ends have to be cut, at u =
    // 0.25 and u = 0.75.
    world(-0.2, 0.5, x0, y0);
    world(1.2, 0.5, x1, y1);
    const float x[] = {static_cast<float>(x0), static_cast<float>(x1)};
    const float y[] = {static_cast<float>(y0), static_cast<float>(y1)};
    std::vector<OverlaySegment> segments;
    overlaySegmentsInFrame(x, y, 2, centre_, false, rect_, segments);
    ASSERT_EQ(segments.size(), 1u);
    double ex0, ey0, ex1, ey1;
    world(0.25, 0.5, ex0, ey0);
    world(0.75, 0.5, ex1, ey1);
    // Segments come back relative to the centre passed in, so it is added again before comparing
    // with world points. The tolerance leaves room for the input having been rounded to float.
    EXPECT_NEAR(segments[0].x0 + centre_[0], ex0, 0.01);
    EXPECT_NEAR(segments[0].y0 + centre_[1], ey0, 0.01);
    EXPECT_NEAR(segments[0].x1 + centre_[0], ex1, 0.01);
    EXPECT_NEAR(segments[0].y1 + centre_[1], ey1, 0.01);
}

TEST_F(OverlayInRotatedFrame, ALineOutsideTheTurnedBoxButInsideItsWorldBoundsIsLeftOut) {
    // Just beyond the box's lower Y side, along it: within the world box around the turned
    // box, outside the turned box itself.
    double x0, y0, x1, y1;
    world(0.4, 0.2, x0, y0);
    world(0.6, 0.2, x1, y1);
    // Collects the axis-parallel world bounds of the turned box from its four corners: x from
    // about 5291 to 5875 and y from about 7755 to 8265. The line starts near (5406, 7904), inside
    // these bounds, yet its v of 0.2 is below 0.25. A clip against world bounds alone would
    // wrongly keep it.
    double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
    for (double u : {0.25, 0.75})
        for (double v : {0.25, 0.75}) {
            double cx, cy;
            world(u, v, cx, cy);
            lo[0] = std::min(lo[0], cx), lo[1] = std::min(lo[1], cy);
            hi[0] = std::max(hi[0], cx), hi[1] = std::max(hi[1], cy);
        }
    ASSERT_TRUE(x0 > lo[0] && x0 < hi[0] && y0 > lo[1] && y0 < hi[1]) << "inside the world bounds";
    const float x[] = {static_cast<float>(x0), static_cast<float>(x1)};
    const float y[] = {static_cast<float>(y0), static_cast<float>(y1)};
    std::vector<OverlaySegment> segments;
    overlaySegmentsInFrame(x, y, 2, centre_, false, rect_, segments);
    EXPECT_TRUE(segments.empty());
    // A ring around the box's centre, wholly inside it, is kept whole and closed.
    float ringX[3], ringY[3];
    const double corners[3][2] = {{0.4, 0.4}, {0.6, 0.4}, {0.5, 0.6}};
    for (int i = 0; i < 3; ++i) {
        double cx, cy;
        world(corners[i][0], corners[i][1], cx, cy);
        ringX[i] = static_cast<float>(cx);
        ringY[i] = static_cast<float>(cy);
    }
    overlaySegmentsInFrame(ringX, ringY, 3, centre_, true, rect_, segments);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_NEAR(segments[2].x1 + centre_[0], ringX[0], 1e-3) << "closed back to its first point";
}

TEST_F(OverlayInRotatedFrame, ClippingInTheFrameGivesCodeOneWhenNothingIsLeft) {
    double x0, y0, x1, y1;
    // Both ends have u above 0.75, so nothing is left although v runs right across the box.
    world(0.8, 0.1, x0, y0);
    world(0.9, 0.9, x1, y1);
    EXPECT_EQ(clipSegmentInFrame(x0, y0, x1, y1, 50.0, rect_), 1);
    world(0.5, 0.1, x0, y0);
    world(0.5, 0.9, x1, y1);
    double sx = x0, sy = y0;
    // Along u = 0.5 only v is cut, from 0.1 to 0.25 at the start. The arguments are world
    // coordinates here, with no centre taken off, and are overwritten with the clipped ends.
    EXPECT_EQ(clipSegmentInFrame(x0, y0, x1, y1, 50.0, rect_), 0);
    double ex, ey;
    world(0.5, 0.25, ex, ey);
    EXPECT_NEAR(x0, ex, 1e-6);
    EXPECT_NEAR(y0, ey, 1e-6);
    // In a turned frame a cut along v alone moves both world coordinates, here by about 45 in x
    // and 78 in y.
    EXPECT_NE(x0, sx);
    EXPECT_NE(y0, sy);
}

TEST(FlowVectors, SkipFactorsKeepEveryOtherNodeAndTheUpperCutIsLeftOut) {
    FlowVectorField field;
    field.nx = 4, field.ny = 4, field.nz = 2;
    field.nodes.resize(32);
    // Nodes count from 1 in each direction and are stored with x fastest, then y, then z, so (2,
    // 2, 2) has index 1 + 4 + 16 = 21. A nonzero validity leaves it out.
    field.nodes[(2 - 1) + (2 - 1) * 4 + 16].validity = 1;  // (2, 2, 2) is not drawn
    // The upper bounds are exclusive: 5, 5 and 3 are one past the last node of the 4 x 4 x 2 grid,
    // so nothing is cut off yet.
    const int lower[3] = {1, 1, 1}, upper[3] = {5, 5, 3}, skip[3] = {2, 2, 1};
    const std::vector<int> nodes = flowVectorNodesToDraw(field, lower, upper, skip);
    // x and y in {2, 4}, z in {1, 2}, less the invalid one.
    const std::vector<int> expected = {5, 7, 13, 15, 23, 29, 31};
    EXPECT_EQ(nodes, expected);
    // With the upper cut at 4, x and y keep only node 2. That leaves indices 5 and 21, and 21 is
    // the invalid one.
    const int cutUpper[3] = {4, 4, 3};
    EXPECT_EQ(flowVectorNodesToDraw(field, lower, cutUpper, skip), (std::vector<int>{5})) << "the upper cut node goes";
}

TEST(OverlayFiles, TheFileIsReadAgainOnlyWhenItChanges) {
    testsupport::ScratchDir dir;
    const std::string path = dir.file("lakes.ply");
    const std::string head = "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\n";
    // The stream is a temporary, closed and flushed at the end of the statement, so refresh sees
    // the complete file.
    std::ofstream(path) << head << "polygon a\n1 1\n5 1\n5 5\n";
    OverlayFile file;
    ASSERT_TRUE(file.refresh(path));
    ASSERT_EQ(file.polylines().size(), 1u);
    EXPECT_EQ(file.polylines()[0].code, -4);
    EXPECT_EQ(file.polylines()[0].x.size(), 3u);
    // An unchanged file still counts as success. Only reads() tells whether the file was actually
    // read again.
    EXPECT_TRUE(file.refresh(path));
    EXPECT_EQ(file.reads(), 1) << "an unchanged file is not read again";
    std::ofstream(path, std::ios::app) << "polygon b\n7 7\n8 8\n9 7\n";
    EXPECT_TRUE(file.refresh(path));
    EXPECT_EQ(file.reads(), 2);
    EXPECT_EQ(file.polylines().size(), 2u);
    // Opening without the append flag replaces the whole content. The second field of the point is
    // no number, so refresh fails, and the two rings read before must go as well rather than stay
    // on show.
    std::ofstream(path) << head << "polygon c\n1 x\n";
    EXPECT_FALSE(file.refresh(path)) << "a broken file is refused";
    EXPECT_TRUE(file.polylines().empty());
    EXPECT_EQ(loadPolygonOverlay(dir.file("absent.ply").c_str()), 0);
}

}  // namespace
