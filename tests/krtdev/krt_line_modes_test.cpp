// The plain, block-side and fence-panel line modes of pattern strokes: plain lines with their
// line types and arrowheads, block-side lines placed by the block-side transform and handed on
// in batches, fence-panel lines sampled along each segment, and the fence visibility test's
// crossing of one horizon edge.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "krt_surface_test_support.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

// Device parameter set 2 of a device that cannot draw bold itself: flag 1 and three offsets.
void boldByCopies(int set, int& found, float* values, int& count) {
    if (set != 2) return;
    const float answer[7] = {1, 0.02f, 0, 0, 0.02f, -0.02f, 0};
    std::copy(answer, answer + 7, values);
    found = 1;
    count = 7;
}

class PlainLineTest : public KernelTest {
protected:
    void TearDown() override {
        krtSetDeviceParameterHook(nullptr);
        KernelTest::TearDown();
    }
    const std::vector<float> x_ = {1, 2, 3, 3.5f}, y_ = {1, 1.5f, 1, 2};
};

TEST_F(PlainLineTest, TypesZeroAndOneDrawTheLineAsGiven) {
    startMap();
    for (int type : {0, 1}) {
        RecordingDevice device;
        qlplne(x_.data(), y_.data(), 4, type);
        qliplt(0, 0, 3);
        const auto lines = device.ofOps({1, 2});
        ASSERT_EQ(lines.size(), 1u) << type;
        EXPECT_EQ(lines[0].op, 1);
        ASSERT_EQ(lines[0].count, 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(lines[0].x[size_t(k)], x_[size_t(k)]);
            EXPECT_FLOAT_EQ(lines[0].y[size_t(k)], y_[size_t(k)]);
        }
    }
}

TEST_F(PlainLineTest, BoldLinesUseTheBoldPenOrThreeCopiesInOneStroke) {
    auto drawBold = [this] {
        RecordingDevice device;
        qlplne(x_.data(), y_.data(), 4, 2);
        qliplt(0, 0, 3);
        return device.ofOps({1, 2});
    };
    // The default device draws bold itself: once, in the bold pen.
    startMap();
    const auto once = drawBold();
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].op, 2);
    EXPECT_EQ(once[0].count, 4);
    // A device that cannot: forwards, backwards and forwards again, each copy shifted by its
    // offset, without lifting the pen.
    krtResetRunState();
    krtSetDeviceParameterHook(boldByCopies);
    startMap();
    const auto lines = drawBold();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].count, 12);
    const float offsets[3][2] = {{0.02f, 0}, {0, 0.02f}, {-0.02f, 0}};
    for (int copy = 0; copy < 3; ++copy)
        for (int k = 0; k < 4; ++k) {
            const size_t point = size_t(copy == 1 ? 3 - k : k);
            const size_t at = size_t(copy * 4 + k);
            EXPECT_NEAR(lines[0].x[at], x_[point] + offsets[copy][0], 1e-6) << copy << " " << k;
            EXPECT_NEAR(lines[0].y[at], y_[point] + offsets[copy][1], 1e-6) << copy << " " << k;
        }
}

TEST_F(PlainLineTest, ANegativeTypeAddsAnArrowheadToTheDashes) {
    startMap();
    const std::vector<float> x = {1, 6}, y = {2, 2};
    auto draw = [&](int type) {
        RecordingDevice device;
        qlplne(x.data(), y.data(), 2, type);
        qliplt(0, 0, 3);
        return device.ofOps({1, 2});
    };
    const auto dashes = draw(4), arrowed = draw(-4);
    ASSERT_GT(dashes.size(), 3u) << "type 4 is dashed";
    for (const DeviceCall& dash : dashes)
        for (float v : dash.y) EXPECT_NEAR(v, 2, 1e-6);
    ASSERT_GT(arrowed.size(), dashes.size());
    // The same dashes, then the head's strokes, which leave the line near its end.
    for (size_t k = 0; k < dashes.size(); ++k) EXPECT_EQ(arrowed[k].x, dashes[k].x);
    bool offLine = false;
    for (size_t k = dashes.size(); k < arrowed.size(); ++k)
        for (size_t p = 0; p < arrowed[k].x.size(); ++p) {
            EXPECT_GT(arrowed[k].x[p], 5.0f);
            EXPECT_LE(arrowed[k].x[p], 6.0f + 1e-5f);
            if (std::fabs(arrowed[k].y[p] - 2) > 0.01f) offLine = true;
        }
    EXPECT_TRUE(offLine);
}

// ---------------------------------------------------------------------------- block sides
using BlockLineTest = KernelTest;

TEST_F(BlockLineTest, BlockSideLinesGoInBatchesOfAHundredThroughTheTransform) {
    MapFrame frame;
    frame.xmin = 100;
    frame.ymin = 200;
    frame.xmax = 110;
    frame.ymax = 210;
    startMap(frame);
    const float transform[4] = {103, 205, 0.6f, -0.8f};
    std::copy(transform, transform + 4, gKrtViewState.blockSide);
    std::vector<float> u(250), w(250);
    for (int k = 0; k < 250; ++k) {
        u[size_t(k)] = 0.01f * float(k);
        w[size_t(k)] = float(k % 7);
    }
    struct Batch {
        std::vector<float> x, y, z;
        int type;
    };
    std::vector<Batch> batches;
    blockLine(u.data(), w.data(), 250, 5, [&](const float* x, const float* y, const float* z, int n, int type) {
        batches.push_back({{x, x + n}, {y, y + n}, {z, z + n}, type});
    });
    ASSERT_EQ(batches.size(), 3u);
    const int firsts[3] = {0, 99, 198}, counts[3] = {100, 100, 52};
    for (int b = 0; b < 3; ++b) {
        const Batch& batch = batches[size_t(b)];
        ASSERT_EQ(int(batch.x.size()), counts[b]);
        EXPECT_EQ(batch.type, 5);
        for (int k = 0; k < counts[b]; k += 17) {
            const size_t p = size_t(firsts[b] + k);
            // Working coordinates: the grid origin (100, 200) taken off.
            EXPECT_NEAR(batch.x[size_t(k)], 103 + 0.6f * u[p] - 100, 1e-4);
            EXPECT_NEAR(batch.y[size_t(k)], 205 - 0.8f * u[p] - 200, 1e-4);
            EXPECT_EQ(batch.z[size_t(k)], w[p]);
        }
    }
}

// ---------------------------------------------------------------------------- fence panels
class FenceTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        scene_ = planeScene();
        showScene(scene_);
        // Panel coordinates (u, w) become (20 + u, 30, w).
        const float transform[4] = {20, 30, 1, 0};
        std::copy(transform, transform + 4, gKrtViewState.blockSide);
    }
    // Page length of the panel segment from u to u + du at height w.
    static float pageLength(float u, float du, float w) {
        float ax = 0, ay = 0, bx = 0, by = 0;
        qlcpvu(20 + u, 30, w, ax, ay);
        qlcpvu(20 + u + du, 30, w, bx, by);
        return std::hypot(bx - ax, by - ay);
    }
    SurfaceScene scene_;
};

TEST_F(FenceTest, SegmentsAreSampledAboutEveryThreeHundredthsOfAPageUnit) {
    const float perUnit = pageLength(10, 1, 20);
    struct Case {
        float pageLength;
        int samples;
    };
    for (const Case& k : {Case{0.02f, 2}, Case{0.1f, 4}, Case{0.25f, 9}}) {
        const float du = k.pageLength / perUnit;
        ASSERT_NEAR(pageLength(10, du, 20), k.pageLength, 0.005f);
        const float u[2] = {10, 10 + du}, w[2] = {20, 20};
        std::vector<std::array<float, 3>> seen;
        RecordingDevice device;
        fenceLine(u, w, 2, 1, [&](const float* p) {
            seen.push_back({p[0], p[1], p[2]});
            return 1;
        });
        ASSERT_EQ(int(seen.size()), k.samples) << k.pageLength;
        for (size_t s = 0; s < seen.size(); ++s) {
            const float t = float(s) / float(k.samples - 1);
            EXPECT_NEAR(seen[s][0], 30 + t * du, 1e-4) << k.pageLength;
            EXPECT_NEAR(seen[s][1], 30, 1e-6);
            EXPECT_NEAR(seen[s][2], 20, 1e-6);
        }
        // Seen throughout: one run from end to end.
        qliplt(0, 0, 3);
        const auto lines = device.ofOps({1, 2});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].count, 2);
    }
}

TEST_F(FenceTest, HiddenSamplesCutTheRunAtTheirChangePoints) {
    // Hidden between u 2 and 6 (working x 22..26) of a panel from u 0 to 10.
    const float u[2] = {0, 10}, w[2] = {20, 20};
    std::vector<std::pair<float, float>> runs;
    RecordingDevice device;
    fenceLine(u, w, 2, 1, [](const float* p) { return p[0] > 22 && p[0] < 26 ? 0 : 1; });
    qliplt(0, 0, 3);
    // Two runs, each ending within a sample's halving of the change.
    const auto lines = device.ofOps({1, 2});
    ASSERT_EQ(lines.size(), 2u);
    float ax = 0, ay = 0, bx = 0, by = 0;
    qlcpvu(22, 30, 20, ax, ay);
    qlcpvu(26, 30, 20, bx, by);
    EXPECT_NEAR(lines[0].x.back(), ax, 0.01f);
    EXPECT_NEAR(lines[0].y.back(), ay, 0.01f);
    EXPECT_NEAR(lines[1].x.front(), bx, 0.01f);
    EXPECT_NEAR(lines[1].y.front(), by, 0.01f);
}

TEST_F(FenceTest, TheZBandKeepsOnlyThePartOfASegmentWithinIt) {
    // A panel segment rising from w 0 to 10 over u 0..10; the band 2..5 keeps u 2..5, the band
    // 20..30 keeps nothing.
    const float u[2] = {0, 10}, w[2] = {0, 10};
    KrtGridState& grid = gKrtGridState;
    grid.iflzbd = 1;
    grid.zbdmin = 2;
    grid.zbdmax = 5;
    {
        RecordingDevice device;
        fenceLine(u, w, 2, 1, [](const float*) { return 1; });
        qliplt(0, 0, 3);
        const auto lines = device.ofOps({1, 2});
        ASSERT_EQ(lines.size(), 1u);
        float ax = 0, ay = 0, bx = 0, by = 0;
        qlcpvu(22, 30, 2, ax, ay);
        qlcpvu(25, 30, 5, bx, by);
        EXPECT_NEAR(lines[0].x.front(), ax, 1e-3f);
        EXPECT_NEAR(lines[0].y.front(), ay, 1e-3f);
        EXPECT_NEAR(lines[0].x.back(), bx, 1e-3f);
        EXPECT_NEAR(lines[0].y.back(), by, 1e-3f);
    }
    grid.zbdmin = 20;
    grid.zbdmax = 30;
    {
        RecordingDevice device;
        fenceLine(u, w, 2, 1, [](const float*) { return 1; });
        qliplt(0, 0, 3);
        EXPECT_TRUE(device.ofOps({1, 2}).empty());
    }
    grid.iflzbd = 0;
}

TEST(FenceCrossingTest, APointOnAnEdgeIsNotHiddenByIt) {
    const float eye[3] = {0, 0, 100};
    float sightZ = 0, edgeZ = 0;
    struct Case {
        const char* what;
        float edge[6];
        float point[3];
        bool crossing;
    };
    const Case cases[] = {
        {"beyond an edge along y", {10, -5, 50, 10, 5, 50}, {20, 0, -10}, true},
        {"before an edge along y", {10, -5, 50, 10, 5, 50}, {5, 0, 0}, false},
        {"beyond an edge along x", {-5, 10, 50, 5, 10, 50}, {0, 20, -10}, true},
        {"beyond a slanting edge", {10, 0, 50, 0, 10, 50}, {10, 10, -10}, true},
        {"on the slanting edge", {10, 0, 50, 0, 10, 50}, {5, 5, 0}, false},
        {"beside the slanting edge", {10, 0, 50, 0, 10, 50}, {-10, 1, 0}, false},
    };
    for (const Case& k : cases) {
        const bool crossed = fenceCrossing(k.edge, k.point, eye, 0.001f, 0.001f, 0.001f, sightZ, edgeZ);
        EXPECT_EQ(crossed, k.crossing) << k.what;
        if (crossed) {
            // The sight line passes under the edge there: the point is hidden.
            EXPECT_LT(sightZ, edgeZ) << k.what;
            EXPECT_NEAR(edgeZ, 50, 1e-4) << k.what;
        }
    }
}

}  // namespace
