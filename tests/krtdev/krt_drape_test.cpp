// Lines draped over the surface: the elevation at a point, the cuts at grid lines on a map
// frame, breaks outside the grid, bold lines, a line passing behind a hill in the perspective
// view, and the pen's blank box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "krt_surface_test_support.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

// A map frame whose page units are map units: 11 x 11 nodes over 0..10, z = x + 2 y.
class DrapeTest : public KernelTest {
protected:
    // With a 10 x 10 page and window, no offsets and axes running 0 to 10, a drawn point has the
    // same coordinates on the page as on the map. The tests rely on this to compare device
    // coordinates directly with map positions.
    void SetUp() override {
        KernelTest::SetUp();
        z_.resize(121);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i) z_[size_t(i + 11 * j)] = float(i) + 2 * float(j);
        startQuietPlot();
        krtSetpag(10, 10, 0, 0);
        krtSetwin(10, 10, 0, 0);
        krtSetxyg(11, 0, 10, 11, 0, 10);
        nulmap();
    }
    // Built from z_ at the time of the call, so a test that plants a null node in z_ first gets it
    // draped.
    KrtSurfaceArgs surface() { return KrtSurfaceArgs{z_.data(), 11, 11, work_, 10}; }
    // The point count comes from x, so y must hold at least as many values. Type 1 is the regular
    // pen and type 2 the bold one.
    void drape(std::vector<float> x, std::vector<float> y, int type = 1) {
        qlslne(x.data(), y.data(), int(x.size()), type, surface());
    }
    // Lists a polyline's points for failure messages.
    static std::string points(const DeviceCall& line) {
        std::string text;
        for (int k = 0; k < line.count; ++k)
            text += "(" + std::to_string(line.x[size_t(k)]) + ", " + std::to_string(line.y[size_t(k)]) + ") ";
        return text;
    }

    // Node heights with the x index running fastest: the node at x = i, y = j is element i + 11 *
    // j. SetUp refills them for each test, so a null written by one test does not reach the next.
    std::vector<float> z_;
    int work_[10] = {};
};

TEST_F(DrapeTest, HeightIsBilinearAndExtrapolatedOnlyJustBeyondTheGrid) {
    struct Case {
        const char* what;
        float x, y;
        int status;
    };
    // The outside cases bracket the tolerance: on an extent of 10, an overshoot of 0.0005 is
    // accepted and one of 0.002 refused. The last case lies on y = 3, which counts with rows 3 to
    // 4 and so touches the null corner at (4, 4); the cell below would have given a height.
    const Case cases[] = {
        {"inside a cell", 1.25f, 6.5f, 0},
        {"on the far corner", 10, 10, 0},
        {"0.00005 of the extent beyond x max", 10.0005f, 5, 0},
        {"0.0002 of the extent beyond x max", 10.002f, 5, 1},
        {"0.00005 of the extent below x min", -0.0005f, 5, 0},
        {"0.0002 of the extent below y min", 5, -0.002f, 1},
        {"0.0002 of the extent beyond y max", 5, 10.002f, 1},
        {"in a cell with a null corner", 3.5f, 3.5f, 1},
        {"in the cell beside it", 1.5f, 3.5f, 0},
        {"on the null cell's far edge, counted in the cell above", 4.5f, 3, 1},
    };
    z_[size_t(4 + 11 * 4)] = -999;  // node (5, 5) at (4, 4)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float z = -1;
        // No case expects -1, so a call that leaves the status unset fails.
        int status = -1;
        qldhgt(c.x, c.y, z_.data(), 11, 11, 11, 0, 10, 11, 0, 10, 0, nullptr, nullptr, z, 1, -999,
               0.5f, status);
        EXPECT_EQ(status, c.status);
        // Bilinear interpolation reproduces a plane exactly, so one formula serves inside and just
        // outside. At (10.0005, 5) it gives 20.0005; a height clamped to the edge would be 20 and
        // miss the 1e-4 tolerance.
        if (c.status == 0) {
            EXPECT_NEAR(z, c.x + 2 * c.y, 1e-4f) << "z = x + 2y, extrapolated too";
        }
    }
    // Without the null setting the null node is a value like any other.
    float z = 0;
    int status = -1;
    qldhgt(3.5f, 3.5f, z_.data(), 11, 11, 11, 0, 10, 11, 0, 10, 0, nullptr, nullptr, z, 0, -999,
           0.5f, status);
    // The height itself is left unchecked: with corners 9, 10, 11 and -999, the middle of the cell
    // would come to -242.25.
    EXPECT_EQ(status, 0);
}

TEST_F(DrapeTest, SegmentsAreCutAtTheGridLinesTheyCross) {
    struct Case {
        const char* what;
        std::vector<float> x, y;
        std::vector<std::pair<float, float>> expected;
    };
    // In the second case y rises half as fast as x, so the line meets x = 1 at y = 0.75, then y =
    // 1 at x = 1.5, then x = 2 at y = 1.25.
    const std::vector<Case> cases = {
        {"along a column line: cut only at row lines",
         {3, 3},
         {0.5f, 4.5f},
         {{3, 0.5f}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 4.5f}}},
        {"across both: the nearer crossing first",
         {0.5f, 2.5f},
         {0.5f, 1.5f},
         {{0.5f, 0.5f}, {1, 0.75f}, {1.5f, 1}, {2, 1.25f}, {2.5f, 1.5f}}},
        {"backwards",
         {2.5f, 0.5f},
         {1.5f, 0.5f},
         {{2.5f, 1.5f}, {2, 1.25f}, {1.5f, 1}, {1, 0.75f}, {0.5f, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDevice device;
        drape(c.x, c.y);
        const auto lines = device.ofOps({1});
        ASSERT_EQ(lines.size(), 1u);
        const DeviceCall& line = lines[0];
        // Must stop the test on a mismatch, because the loop below indexes the drawn points by the
        // expected count.
        ASSERT_EQ(line.count, int(c.expected.size())) << points(line);
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_NEAR(line.x[k], c.expected[k].first, 1e-5f) << points(line);
            EXPECT_NEAR(line.y[k], c.expected[k].second, 1e-5f) << points(line);
        }
    }
}

TEST_F(DrapeTest, ASegmentEndingOnAGridLineIsDrawnToItsEnd) {
    RecordingDevice device;
    drape({0.5f, 2}, {0.5f, 0.5f});
    const auto lines = device.ofOps({1});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].x.back(), 2, 1e-6f);
    // The length from 0.5 to 2 also shows that no part is missing or drawn twice, which the end
    // point alone would not.
    EXPECT_NEAR(lines[0].length(), 1.5, 1e-5);
}

TEST_F(DrapeTest, ASegmentOutsideTheGridBreaksTheLine) {
    RecordingDevice device;
    // The line leaves at x = 10, runs from (12, 0.5) to (12, 5) wholly outside, and comes back in
    // at (10, 5).
    drape({0.5f, 1.5f, 12, 12, 9, 8}, {0.5f, 0.5f, 0.5f, 5, 5, 5});
    const auto lines = device.ofOps({1});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].x.front(), 0.5f, 1e-6f);
    EXPECT_NEAR(lines[0].x.back(), 10, 1e-5f) << "cut at the grid's edge";
    EXPECT_NEAR(lines[1].x.front(), 10, 1e-5f) << "the next piece starts with a move";
    EXPECT_NEAR(lines[1].y.front(), 5, 1e-5f);
    EXPECT_NEAR(lines[1].x.back(), 8, 1e-5f);
    // 9.5 is the run from 0.5 to 10 and 2 the run from 10 back to 8; nothing is drawn for the
    // stretch outside.
    EXPECT_NEAR(lines[0].length() + lines[1].length(), 9.5 + 2, 1e-4);
}

TEST_F(DrapeTest, NullNodesAndNullBreaksInterruptTheLine) {
    z_[size_t(4 + 11 * 4)] = -999;  // node (5, 5) at (4, 4)
    // The draping call takes no null arguments, so the null value has to be set in the kernel
    // beforehand.
    krtSetnul(1, -999, 0.5f);
    {
        // Along row line y = 4: the pieces on the two edges at the null node are lost.
        RecordingDevice device;
        drape({0.5f, 9.5f}, {4, 4});
        const auto lines = device.ofOps({1});
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0].x.back(), 3, 1e-5f);
        EXPECT_NEAR(lines[1].x.front(), 5, 1e-5f);
    }
    {
        // A point whose x is the null value breaks the polyline.
        RecordingDevice device;
        // Row y = 0.5 is well away from the null node at (4, 4), so the gap can come only from the
        // null point.
        drape({0.5f, 1.5f, -999, 2.5f, 3.5f}, {0.5f, 0.5f, 0, 0.5f, 0.5f});
        const auto lines = device.ofOps({1});
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0].x.back(), 1.5f, 1e-5f);
        EXPECT_NEAR(lines[1].x.front(), 2.5f, 1e-5f);
    }
}

TEST_F(DrapeTest, ABoldLineUsesTheBoldPenAndTheRegularOneAfterIt) {
    RecordingDevice device;
    // Bold goes first, so the second line would show a bold pen left in force.
    drape({0.5f, 2.5f}, {0.5f, 0.5f}, 2);
    drape({0.5f, 2.5f}, {1.5f, 1.5f}, 1);
    ASSERT_EQ(device.ofOps({1, 2}).size(), 2u);
    EXPECT_EQ(device.ofOps({1, 2})[0].op, 2);
    EXPECT_EQ(device.ofOps({1, 2})[1].op, 1);
}

TEST_F(DrapeTest, TheBlankBoxKeepsStrokesOutOfALabel) {
    struct Case {
        const char* what;
        float from[2], to[2];
        std::vector<std::vector<float>> drawn;  // x values of each polyline (y = from's y)
    };
    const std::vector<Case> cases = {
        {"missing the box: drawn whole", {1, 1}, {9, 1}, {{1, 9}}},
        {"across the box: the part inside left out", {1, 5}, {9, 5}, {{1, 4}, {6, 9}}},
        {"from inside the box: drawn from its edge", {5, 5}, {9, 5}, {{6, 9}}},
        {"inside the box: nothing", {4.5f, 5}, {5.5f, 5}, {}},
        {"into the box up to its edge", {1, 5}, {6, 5}, {{1, 4}}},
    };
    // The box is kernel state, not an argument of the pen calls, so it applies to all the cases in
    // the loop.
    gKrtSectionState.blankBox = 1;
    const float box[4] = {4, 6, 4, 6};
    std::copy(box, box + 4, gKrtSectionState.blankBoxRect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDevice device;
        qlepnt(0, c.from[0], c.from[1], 1);
        qlepnt(1, c.to[0], c.to[1], 1);
        // The pen-up move ends the polyline before the device's calls are read.
        qliplt(0, 0, 3);
        const auto lines = device.ofOps({1});
        ASSERT_EQ(lines.size(), c.drawn.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_NEAR(lines[k].x.front(), c.drawn[k].front(), 1e-5f) << points(lines[k]);
            EXPECT_NEAR(lines[k].x.back(), c.drawn[k].back(), 1e-5f) << points(lines[k]);
        }
    }
    gKrtSectionState.blankBox = 0;
}

// ---------------------------------------------------------------------------- perspective
TEST_F(DrapeTest, ALineBehindAHillStopsAndResumesWhereTheOracleSaysItShould) {
    // Drops the map frame that SetUp started, since this test needs a perspective scene instead.
    krtResetRunState();
    SurfaceScene hill = hillScene();
    hill.azimuth = 0;
    hill.inclination = 15;
    showScene(hill);
    const KrtSurfaceArgs surface{hill.z.data(), hill.nx, hill.ny, hill.work.data(), hill.workSize};
    RecordingDevice device;
    const float x[2] = {2, 98}, y[2] = {72, 72};
    qlslne(x, y, 2, 1, surface);
    const auto lines = device.ofOps({1});
    ASSERT_EQ(lines.size(), 2u) << "drawn up to the hill and again after it";

    // Where the oracle sees the line change between visible and hidden.
    std::vector<float> changes;
    // Starting from true means that a hidden first sample would add a change and upset the count
    // of two below.
    bool wasSeen = true;
    // Samples are 96 / 4800 = 0.02 map units apart, so a recorded change lies at most one step
    // past the real one.
    for (int k = 0; k <= 4800; ++k) {
        const float px = 2 + 96 * float(k) / 4800;
        float h = 0;
        hill.height(px, 72, h);
        const float p[3] = {px, 72, h};
        const bool seen = sightMargin(hill, p, 0.02f) > 0;
        if (seen != wasSeen) changes.push_back(px);
        wasSeen = seen;
    }
    ASSERT_EQ(changes.size(), 2u);
    // Projects the surface point at (px, 72) to the page, using the view that showScene set up, so
    // that map positions can be compared with drawn ones.
    auto pageOf = [&](float px) {
        float h = 0;
        hill.height(px, 72, h);
        float pageX = 0, pageY = 0;
        qlcpvu(px, 72, h, pageX, pageY);
        return std::make_pair(pageX, pageY);
    };
    const auto stop = pageOf(changes[0]), resume = pageOf(changes[1]);
    // The stop and resume points are known only as closely as the sampling finds them, hence 0.02
    // here against 1e-4 for the line's own ends.
    EXPECT_NEAR(lines[0].x.back(), stop.first, 0.02f);
    EXPECT_NEAR(lines[0].y.back(), stop.second, 0.02f);
    EXPECT_NEAR(lines[1].x.front(), resume.first, 0.02f);
    EXPECT_NEAR(lines[1].y.front(), resume.second, 0.02f);
    const auto start = pageOf(2), end = pageOf(98);
    EXPECT_NEAR(lines[0].x.front(), start.first, 1e-4f);
    EXPECT_NEAR(lines[1].x.back(), end.first, 1e-4f);
}

}  // namespace
