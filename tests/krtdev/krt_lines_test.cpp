// Line styles measured on what the device receives: dashes and gaps, the tick line, bold
// dashes and bold lines, arrowheads, the measure; and the geometry routines beside them.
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

class LinesTest : public KernelTest {
protected:
    // A 10-inch page, window and grid over 0..10: map units are inches.
    void SetUp() override {
        KernelTest::SetUp();
        startMap();
    }
    static void line(std::vector<float> x, std::vector<float> y, int type) {
        int count = int(x.size());
        maplne(x.data(), y.data(), count, type);
    }
};

std::string lengths(const std::vector<DeviceCall>& calls) {
    std::string text;
    for (const DeviceCall& call : calls) text += std::to_string(call.length()) + " ";
    return text;
}

TEST_F(LinesTest, TypeThreeDrawsDashGapAndTheRest) {
    RecordingDevice device;
    line({1, 1.16f}, {1, 1}, 3);
    const auto dashes = device.ofOps({1});
    ASSERT_EQ(dashes.size(), 2u) << lengths(dashes);
    EXPECT_NEAR(dashes[0].length(), 0.1, 1e-5);
    EXPECT_NEAR(dashes[0].x.front(), 1.0, 1e-5);
    EXPECT_NEAR(dashes[1].x.front() - dashes[0].x.back(), 0.05, 1e-5) << "the gap";
    EXPECT_NEAR(dashes[1].length(), 0.01, 1e-5);
    EXPECT_NEAR(dashes[1].x.back(), 1.16, 1e-5);
}

TEST_F(LinesTest, ADashEndingOnAVertexStartsTheGapThere) {
    RecordingDevice device;
    line({1, 1.1f, 1.1f}, {1, 1, 1.2f}, 3);
    const auto dashes = device.ofOps({1});
    ASSERT_EQ(dashes.size(), 2u) << lengths(dashes);
    ASSERT_EQ(dashes[0].count, 2) << "the first dash does not turn the corner";
    EXPECT_NEAR(dashes[0].x.back(), 1.1, 1e-5);
    EXPECT_NEAR(dashes[0].y.back(), 1.0, 1e-5);
    // The gap starts at the vertex with nothing carried over: 0.05 up the second leg.
    ASSERT_EQ(dashes[1].count, 2);
    EXPECT_NEAR(dashes[1].x.front(), 1.1, 1e-5);
    EXPECT_NEAR(dashes[1].y.front(), 1.05, 1e-5);
    EXPECT_NEAR(dashes[1].y.back(), 1.15, 1e-5);
}

TEST_F(LinesTest, TypeTenIsAContinuousLineWithTicks) {
    RecordingDevice device;
    krtSetlwd(0.02f);
    line({1, 1.9f}, {1, 1}, 10);
    const auto lines = device.ofOps({1, 2});
    ASSERT_EQ(lines.size(), 1u) << "one continuous polyline";
    const DeviceCall& path = lines[0];
    EXPECT_NEAR(path.x.front(), 1.0, 1e-5);
    EXPECT_NEAR(path.x.back(), 1.9, 1e-5);
    // Points off the line are the tick ends: pairs at each dash and gap end, 0.2 apart,
    // reaching 3 x 0.02 to either side.
    std::vector<float> tickX;
    for (size_t i = 0; i < path.x.size(); ++i) {
        if (std::fabs(path.y[i] - 1.0f) < 1e-5f) continue;
        EXPECT_NEAR(std::fabs(path.y[i] - 1.0f), 0.06, 1e-5) << "point " << i;
        tickX.push_back(path.x[i]);
    }
    const std::vector<float> expectedX = {1.2f, 1.2f, 1.4f, 1.4f, 1.6f, 1.6f, 1.8f, 1.8f};
    ASSERT_EQ(tickX.size(), expectedX.size());
    for (size_t i = 0; i < tickX.size(); ++i) EXPECT_NEAR(tickX[i], expectedX[i], 1e-5);
    EXPECT_NEAR(path.length(), 0.9 + 4 * 0.24, 1e-4) << "the line and four ticks";
}

TEST_F(LinesTest, TypeSevenAlternatesLongAndShortBoldDashes) {
    RecordingDevice device;
    line({1, 3}, {2, 2}, 7);
    EXPECT_TRUE(device.ofOps({1}).empty()) << "every dash is bold";
    const auto dashes = device.ofOps({2});
    const std::vector<double> expected = {0.44, 0.1, 0.44, 0.1, 0.44, 0.1, 0.08};
    ASSERT_EQ(dashes.size(), expected.size()) << lengths(dashes);
    for (size_t i = 0; i < dashes.size(); ++i) {
        EXPECT_NEAR(dashes[i].length(), expected[i], 1e-4) << "dash " << i;
        if (i > 0) {
            EXPECT_NEAR(dashes[i].x.front() - dashes[i - 1].x.back(), 0.05, 1e-4);
        }
    }
}

TEST_F(LinesTest, TypeTwoIsOnePolylineInTheBoldPen) {
    RecordingDevice device;
    line({1, 2, 2}, {1, 1, 3}, 2);
    line({4, 5}, {4, 4}, 1);
    const auto lines = device.ofOps({1, 2});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].op, 2);
    EXPECT_EQ(lines[0].count, 3);
    EXPECT_EQ(lines[1].op, 1) << "the regular pen is back after a bold line";
}

TEST_F(LinesTest, BoldByOffsetCopiesAndByMitredOutlines) {
    // A device that cannot draw bold lines itself gets three offset copies, each a pass of
    // its own, the second running backwards. (The installation hook never asks for this.)
    gKrtLineStyles.boldFlag = 1;
    RecordingDevice device;
    line({1, 2}, {1, 1}, 2);
    auto copies = device.ofOps({1, 2});
    ASSERT_EQ(copies.size(), 3u);
    const float d = 0.003f;
    const std::vector<std::vector<float>> expected = {{1 - d, 1 - d, 2 - d, 1 - d},
                                                      {2 + d, 1 - d, 1 + d, 1 - d},
                                                      {1, 1 + d, 2, 1 + d}};
    for (size_t k = 0; k < copies.size(); ++k) {
        EXPECT_EQ(copies[k].op, 1) << "copy " << k;
        ASSERT_EQ(copies[k].count, 2) << "copy " << k;
        const std::vector<float> got = {copies[k].x[0], copies[k].y[0], copies[k].x[1], copies[k].y[1]};
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[k][i], 1e-6) << "copy " << k;
    }
    // A bold dash piece is drawn as its copies in one run of the pen.
    device.clear();
    line({1, 1.3f}, {3, 3}, 7);
    copies = device.ofOps({1, 2});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].count, 7) << "the start and six copy ends";
    // Three times the piece, and the joins from the pen to the first copy and between copies.
    EXPECT_NEAR(copies[0].length(), 3 * 0.3 + d * (std::sqrt(2.0) + 2 + std::sqrt(5.0)), 1e-5);

    // Bold-join mode: the line, then offset outlines 0.004 to its left walking back and forth,
    // mitred at the corner.
    gKrtLineStyles.boldFlag = 0;
    gKrtLineStyles.boldJoins = 1;
    device.clear();
    line({1, 3, 3}, {1, 1, 3}, 2);
    const auto outline = device.ofOps({1, 2});
    ASSERT_EQ(outline.size(), 3u);
    const float e = 0.004f;
    const std::vector<std::vector<std::pair<float, float>>> corners = {
        {{1, 1}, {3, 1}, {3, 3}},
        {{3 + e, 3}, {3 + e, 1 - e}, {1, 1 - e}},
        {{1, 1 + e}, {3 - e, 1 + e}, {3 - e, 3}}};
    for (size_t k = 0; k < outline.size(); ++k) {
        ASSERT_EQ(outline[k].count, 3) << "polyline " << k;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(outline[k].x[i], corners[k][i].first, 1e-5) << k << " " << i;
            EXPECT_NEAR(outline[k].y[i], corners[k][i].second, 1e-5) << k << " " << i;
        }
    }
}

TEST_F(LinesTest, ANegativeTypeEndsWithAnArrowFromTheLastDistinctPoint) {
    RecordingDevice device;
    line({1, 2, 2}, {1, 1, 1}, -1);
    const auto lines = device.ofOps({1});
    ASSERT_EQ(lines.size(), 2u);
    const DeviceCall& head = lines[1];
    ASSERT_EQ(head.count, 3);
    // Tip at (2, 1); base 0.1 inch back along the line; barbs 0.1 / 4 to either side.
    EXPECT_NEAR(head.x[0], 1.9, 1e-5);
    EXPECT_NEAR(head.y[0], 1.025, 1e-5);
    EXPECT_NEAR(head.x[1], 2.0, 1e-5);
    EXPECT_NEAR(head.y[1], 1.0, 1e-5);
    EXPECT_NEAR(head.x[2], 1.9, 1e-5);
    EXPECT_NEAR(head.y[2], 0.975, 1e-5);

    // The surface routines' length tolerance that a perspective mesh leaves behind (0.0005 of
    // a grid extent of 12000: 6 map units) does not flatten the head of a segment 1 long.
    gKrtFrameState.lengthFuzz = 6;
    device.clear();
    line({1, 2, 2}, {1, 1, 1}, -1);
    const auto afterMesh = device.ofOps({1});
    gKrtFrameState.lengthFuzz = 0;
    ASSERT_EQ(afterMesh.size(), 2u);
    ASSERT_EQ(afterMesh[1].count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(afterMesh[1].x[i], head.x[i], 1e-5) << "point " << i;
        EXPECT_NEAR(afterMesh[1].y[i], head.y[i], 1e-5) << "point " << i;
    }

    // setarw: a start arrow of a tenth of the first segment, no end arrow.
    device.clear();
    krtSetarw(2, 0.1f, 0, 0.1f);
    line({5, 5}, {5, 7}, 1);
    const auto withStart = device.ofOps({1});
    ASSERT_EQ(withStart.size(), 2u);
    EXPECT_NEAR(withStart[1].x[1], 5.0, 1e-5);
    EXPECT_NEAR(withStart[1].y[1], 5.0, 1e-5);
    EXPECT_NEAR(withStart[1].y[0], 5.2, 1e-5);
    EXPECT_NEAR(std::fabs(withStart[1].x[0] - 5), 0.2 / 3, 1e-5);
}

TEST_F(LinesTest, SetmsrTwoDoublesTheDashesInPageUnits) {
    krtResetRunState();
    startQuietPlot();
    krtSetmsr(2.0f);
    krtSetpag(20, 20, 0, 0);
    krtSetwin(20, 20, 0, 0);
    krtSetxyg(2, 0, 20, 2, 0, 20);
    nulmap();
    RecordingDevice device;
    line({2, 2.32f}, {2, 2}, 3);
    const auto dashes = device.ofOps({1});
    ASSERT_EQ(dashes.size(), 2u) << lengths(dashes);
    // Page units are half inches: the device gets inches, twice the page units.
    EXPECT_NEAR(2 * dashes[0].length(), 0.2, 1e-5);
    EXPECT_NEAR(2 * (dashes[1].x.front() - dashes[0].x.back()), 0.1, 1e-5);
    EXPECT_NEAR(2 * dashes[1].length(), 0.02, 1e-5);
}

TEST_F(LinesTest, DashEngineOpsAndTheLineWindow) {
    RecordingDevice device;
    // Op 7 follows the pattern with the pen up; op 4 advances it without any output.
    qldash(1, 5, 3, 2);
    qldash(1.12f, 5, 3, 7);  // dash to 1.1, gap from there
    qldash(1.2f, 5, 3, 4);   // gap ends at 1.15, the next dash runs
    krtQliplt(1.2f, 5, 2);
    qldash(1.32f, 5, 3, 1);  // the dash ends at 1.25, the gap at 1.3
    krtQliplt(0, 0, 3);
    const auto dashes = device.ofOps({1});
    ASSERT_EQ(dashes.size(), 2u) << lengths(dashes);
    EXPECT_NEAR(dashes[0].x.front(), 1.2, 1e-5);
    EXPECT_NEAR(dashes[0].x.back(), 1.25, 1e-5);
    EXPECT_NEAR(dashes[1].x.front(), 1.3, 1e-5);
    EXPECT_NEAR(dashes[1].x.back(), 1.32, 1e-5);
    EXPECT_FALSE(gKrtDashState.inGap);
    EXPECT_NEAR(gKrtDashState.dashCovered, 0.02, 1e-5);

    // MAPLNE clips to the window, not the page.
    krtResetRunState();
    MapFrame frame;
    frame.windowX = frame.windowY = 4;
    frame.windowOffsetX = frame.windowOffsetY = 2;
    startMap(frame);
    RecordingDevice windowDevice;  // the reset put the plot-file device back
    line({-5, 15}, {5, 5}, 1);
    const auto clipped = windowDevice.ofOps({1});
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].x, (std::vector<float>{2, 6}));
    EXPECT_EQ(gKrtFrameState.pageClip[1], 10.0f) << "the page clip is restored";
}

TEST_F(LinesTest, GeometryRoutines) {
    float nx = 0, ny = 0;
    qlnvec(0, 0, 3, 4, 10, nx, ny);
    EXPECT_FLOAT_EQ(nx, -8);
    EXPECT_FLOAT_EQ(ny, 6);
    qlnvec(1, 1, 1, 1, 10, nx, ny);
    EXPECT_EQ(nx, 0.0f);
    EXPECT_EQ(ny, 0.0f);
    qlnorm(0, 0, 2, 0, -1, nx, ny);
    EXPECT_FLOAT_EQ(ny, -1);
    qlnorm(0, 0, 2, 0, 0, nx, ny);
    EXPECT_EQ(ny, 0.0f);

    struct AngleCase {
        float ax, ay, bx, by, angle;
    };
    for (const AngleCase& c : std::vector<AngleCase>{{1, 0, 0, 1, 3.141592f / 2},
                                                     {1, 0, 1, 0.01f, 0},
                                                     {1, 0, -1, 0, 3.141592f},
                                                     {1, 0, 1, 1, 3.14159265f / 4},
                                                     {0, 0, 1, 1, 0}}) {
        float angle = -1;
        qlacos(c.ax, c.ay, c.bx, c.by, angle);
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.bx << " " << c.by;
    }

    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    qllinx(0, 0, 3, 4, 5, x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(x1, -3);
    EXPECT_FLOAT_EQ(y1, -4);
    EXPECT_FLOAT_EQ(x2, 6);
    EXPECT_FLOAT_EQ(y2, 8);
    // The length fuzz is a length: a segment of length 5 stays as it is with a fuzz of 5 and
    // is lengthened with a fuzz just below.
    gKrtFrameState.lengthFuzz = 5;
    qllinx(0, 0, 3, 4, 5, x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(x2, 3);
    gKrtFrameState.lengthFuzz = 4.9f;
    qllinx(0, 0, 3, 4, 5, x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(x2, 6);
    gKrtFrameState.lengthFuzz = 0;
}

}  // namespace
