// Solid fills: polygons with holes through the tessellator, measured by the area of what the
// device receives, and the window clip of single pieces.
#include <gtest/gtest.h>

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

class FillTest : public KernelTest {
protected:
    // Window (1, 1) 8 x 8 inches on a 10-inch page; the grid 0..8 fills it, so a map point
    // lands one inch up and right of itself.
    void SetUp() override {
        KernelTest::SetUp();
        MapFrame frame;
        frame.windowX = frame.windowY = 8;
        frame.windowOffsetX = frame.windowOffsetY = 1;
        frame.xmax = frame.ymax = 8;
        startMap(frame);
    }

    // Fills outline and holes; the total area of the device's fills, each checked to lie in
    // the window and within the device's 1000 vertices.
    static double filledArea(std::vector<float> x, std::vector<float> y, std::vector<float> hx = {},
                             std::vector<float> hy = {}) {
        RecordingDevice device;
        int n = int(x.size()), holes = int(hx.size());
        tessPolygonWithHoles(x.data(), y.data(), n, hx.data(), hy.data(), holes);
        double area = 0;
        for (const DeviceCall& fill : device.ofOps({7})) {
            EXPECT_GE(fill.count, 3);
            EXPECT_LE(fill.count, 1000);
            for (size_t i = 0; i < fill.x.size(); ++i) {
                EXPECT_GE(fill.x[i], 1 - 1e-5);
                EXPECT_LE(fill.x[i], 9 + 1e-5);
                EXPECT_GE(fill.y[i], 1 - 1e-5);
                EXPECT_LE(fill.y[i], 9 + 1e-5);
            }
            area += std::fabs(fill.signedArea());
        }
        EXPECT_TRUE(device.ofOps({1, 2}).empty()) << "a fill draws no lines";
        return area;
    }
};

TEST_F(FillTest, ConcaveOutlineWithTwoHolesPartlyOutsideTheWindow) {
    // An L reaching beyond the window on three sides; inside the window [0, 8] it covers
    // [0, 6] x [0, 3] and [0, 2] x [3, 8]: 18 + 10.
    const std::vector<float> x = {-2, 6, 6, 2, 2, -2};
    const std::vector<float> y = {-2, -2, 3, 3, 10, 10};
    // A square hole of 4 inside, and one of 4 whose upper quarter lies beyond the window top
    // (3 inside).
    const std::vector<float> hx = {kNull, 3, 5, 5, 3, kNull, 0.5f, 1.5f, 1.5f, 0.5f};
    const std::vector<float> hy = {kNull, 0.5f, 0.5f, 2.5f, 2.5f, kNull, 5, 5, 9, 9};
    EXPECT_NEAR(filledArea(x, y, hx, hy), 28 - 4 - 3, 1e-3);
}

TEST_F(FillTest, NullMarksAndTheOddRule) {
    struct Case {
        const char* name;
        std::vector<float> x, y, hx, hy;
        double area;
    };
    const std::vector<Case> cases = {
        {"an outline ended by a null mark", {1, 3, 3, 1, kNull}, {1, 1, 3, 3, kNull}, {}, {}, 4},
        {"two null marks in a row, then a hole",
         {1, 5, 5, 1, kNull, kNull, 2, 3, 3, 2},
         {1, 1, 5, 5, kNull, kNull, 2, 2, 3, 3},
         {},
         {},
         15},
        {"a mark in y alone ends the contour", {1, 5, 5, 1, 0, 2, 3, 3, 2},
         {1, 1, 5, 5, 0.999995e20f, 2, 2, 3, 3}, {}, {}, 15},
        {"holes without a leading mark still form their own contour", {1, 5, 5, 1}, {1, 1, 5, 5},
         {2, 3, 3, 2}, {2, 2, 3, 3}, 15},
        {"a hole partly outside the outline fills its outside part", {1, 5, 5, 1}, {1, 1, 5, 5},
         {kNull, 4, 6, 6, 4}, {kNull, 4, 4, 6, 6}, 16 - 1 + 3},
        {"a self-crossing outline: the crossing point is made by the tessellator",
         {1, 5, 5, 1}, {1, 5, 1, 5}, {}, {}, 8},
        {"nothing but marks", {kNull, kNull}, {kNull, kNull}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(filledArea(c.x, c.y, c.hx, c.hy), c.area, 1e-3);
    }
}

TEST_F(FillTest, PiecesAreClippedToTheWindow) {
    struct Case {
        const char* name;
        std::vector<float> x, y;
        std::vector<std::pair<float, float>> expected;  // page vertices, in order
    };
    const std::vector<Case> cases = {
        {"inside: as it came", {1, 3, 2}, {1, 1, 3}, {{2, 2}, {4, 2}, {3, 4}}},
        {"a triangle over the lower-left corner is cut by two sides into five vertices",
         {-1, 4, 1},
         {-1, 1, 4},
         {{1, 2.5f}, {1, 1}, {2.5f, 1}, {5, 2}, {2, 5}}},
        {"wholly right of the window", {9, 12, 10}, {1, 1, 3}, {}},
        {"wholly below", {1, 3, 2}, {-3, -3, -1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDevice device;
        qlmply(c.x.data(), c.y.data(), int(c.x.size()));
        const auto fills = device.ofOps({7});
        if (c.expected.empty()) {
            EXPECT_TRUE(fills.empty());
            continue;
        }
        ASSERT_EQ(fills.size(), 1u);
        ASSERT_EQ(fills[0].count, int(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(fills[0].x[i], c.expected[i].first, 1e-5) << "vertex " << i;
            EXPECT_NEAR(fills[0].y[i], c.expected[i].second, 1e-5) << "vertex " << i;
        }
    }
}

TEST_F(FillTest, SutherlandHodgmanStopsAtTheOutputLimit) {
    const float x[4] = {0, 4, 4, 0}, y[4] = {-1, -1, 1, 1};
    float outX[8], outY[8];
    int count = 0;
    qlclwn(4, x, y, 2, -1, 0, 8, count, outX, outY);  // keep y >= 0
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<float>(outY, outY + 4), (std::vector<float>{0, 0, 1, 1}));
    qlclwn(4, x, y, 2, -1, 0, 3, count, outX, outY);
    EXPECT_EQ(count, 3) << "a full output stops the clip with what it has";
}

}  // namespace
