// Line overlays without a display: polygon rings split at null points, segments clipped to
// the range box, the flow-vector nodes the skip factors keep, and the overlay file read
// again only when it changes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "viewer/scene/overlay_lines.h"

namespace {

const double kRect[4] = {0.0, 0.0, 10.0, 10.0};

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
    overlaySegments(x, y, 3, 0.0, 0.0, false, kRect, segments);
    EXPECT_EQ(segments.size(), 2u);
}

TEST(OverlaySegments, AFaultCrossingTheRangeBoxIsDrawnOnlyInside) {
    // In, out across the right edge, wholly outside, back in across the top.
    const float x[] = {5, 15, 20, 5};
    const float y[] = {5, 5, 15, 8};
    std::vector<OverlaySegment> segments;
    overlaySegments(x, y, 4, 0.0, 0.0, false, kRect, segments);
    ASSERT_EQ(segments.size(), 2u) << "the segment outside is left out, the polyline goes on";
    EXPECT_DOUBLE_EQ(segments[0].x1, 10.0);
    EXPECT_DOUBLE_EQ(segments[0].y1, 5.0);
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
    const Case cases[] = {
        {-5, 5, 15, 5, 0, 0, 5, 10, 5},     // through both sides
        {2, 2, 8, 8, 0, 2, 2, 8, 8},        // inside
        {-5, -5, -1, 20, 1, 0, 0, 0, 0},    // left of the box
        {11, 5, 11, 6, 1, 0, 0, 0, 0},      // vertical, right of the box
        {-5, 5, 5, 15, 0, 0, 10, 0, 10},    // touching the corner only
    };
    for (const Case& c : cases) {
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

TEST(FlowVectors, SkipFactorsKeepEveryOtherNodeAndTheUpperCutIsLeftOut) {
    FlowVectorField field;
    field.nx = 4, field.ny = 4, field.nz = 2;
    field.nodes.resize(32);
    field.nodes[(2 - 1) + (2 - 1) * 4 + 16].validity = 1;  // (2, 2, 2) is not drawn
    const int lower[3] = {1, 1, 1}, upper[3] = {5, 5, 3}, skip[3] = {2, 2, 1};
    const std::vector<int> nodes = flowVectorNodesToDraw(field, lower, upper, skip);
    // x and y in {2, 4}, z in {1, 2}, less the invalid one.
    const std::vector<int> expected = {5, 7, 13, 15, 23, 29, 31};
    EXPECT_EQ(nodes, expected);
    const int cutUpper[3] = {4, 4, 3};
    EXPECT_EQ(flowVectorNodesToDraw(field, lower, cutUpper, skip), (std::vector<int>{5})) << "the upper cut node goes";
}

TEST(OverlayFiles, TheFileIsReadAgainOnlyWhenItChanges) {
    testsupport::ScratchDir dir;
    const std::string path = dir.file("lakes.ply");
    const std::string head = "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\n";
    std::ofstream(path) << head << "polygon a\n1 1\n5 1\n5 5\n";
    OverlayFile file;
    ASSERT_TRUE(file.refresh(path));
    ASSERT_EQ(file.polylines().size(), 1u);
    EXPECT_EQ(file.polylines()[0].code, -4);
    EXPECT_EQ(file.polylines()[0].x.size(), 3u);
    EXPECT_TRUE(file.refresh(path));
    EXPECT_EQ(file.reads(), 1) << "an unchanged file is not read again";
    std::ofstream(path, std::ios::app) << "polygon b\n7 7\n8 8\n9 7\n";
    EXPECT_TRUE(file.refresh(path));
    EXPECT_EQ(file.reads(), 2);
    EXPECT_EQ(file.polylines().size(), 2u);
    std::ofstream(path) << head << "polygon c\n1 x\n";
    EXPECT_FALSE(file.refresh(path)) << "a broken file is refused";
    EXPECT_TRUE(file.polylines().empty());
    EXPECT_EQ(loadPolygonOverlay(dir.file("absent.ply").c_str()), 0);
}

}  // namespace
