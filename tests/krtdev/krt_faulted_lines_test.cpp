// Lines draped over a faulted surface (line mode 6), read back from the plot file: nothing for
// line type 0, the bold pen for type 2 and the regular one after it, the same line as the
// unfaulted draping when there are no faults, the split at a fault with a vertical step in
// the perspective view, and short pieces between close crossings dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "krt_surface_test_support.h"
#include "support/plot_file_reader.h"
#include "support/scratch_dir.h"

namespace {

using krttest::KernelTest;
using testsupport::PlotFile;

constexpr float kUndefined = -99999;

class FaultedLineTest : public KernelTest {
protected:
    void TearDown() override {
        if (stream_) std::fclose(stream_);
        KernelTest::TearDown();
    }
    void openPlot() {
        path_ = scratch_.file("plot.bin");
        stream_ = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(stream_, nullptr);
        krtSetPlotFile(stream_);
    }
    PlotFile closePlot() {
        qliplt(0, 0, 3);
        std::fflush(stream_);
        std::fclose(stream_);
        stream_ = nullptr;
        krtSetPlotFile(nullptr);
        return testsupport::readPlotFile(path_);
    }
    // A map frame whose page units are map units over 0..10 with 11 x 11 nodes, z = x + 2 y,
    // and the faulted-grid settings for it.
    void startMapSurface() {
        z_.resize(121);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i) z_[size_t(i + 11 * j)] = float(i) + 2 * float(j);
        openPlot();
        krttest::startQuietPlot();
        krtSetpag(10, 10, 0, 0);
        krtSetwin(10, 10, 0, 0);
        krtSetxyg(11, 0, 10, 11, 0, 10);
        nulmap();
        settings(11, 1.2f);
    }
    static void settings(int nodes, float radius) {
        KrtFaultedGrid& g = gKrtFaultedGrid;
        g.columns = g.rows = nodes;
        g.evaluationRadius = g.fitRadius = radius;
        g.radiusStep = radius / 2;
        g.wantedNodes = 6;
        g.extraRounds = 3;
        g.undefinedValue = kUndefined;
        g.undefinedTolerance = 1;
        g.nullValue = -99990;
        g.nullTolerance = 0.5f;
    }
    KrtSurfaceArgs surface() { return KrtSurfaceArgs{z_.data(), 11, 11, work_, 10}; }
    static std::vector<std::pair<float, float>> pointsOf(const PlotFile& plot, int opcode) {
        std::vector<std::pair<float, float>> points;
        for (const auto& item : plot.items) {
            if (item.opcode != opcode) continue;
            const auto xs = item.xs(), ys = item.ys();
            for (size_t k = 0; k < xs.size(); ++k) points.emplace_back(xs[k], ys[k]);
        }
        return points;
    }

    std::vector<float> z_;
    int work_[10] = {};
    testsupport::ScratchDir scratch_;
    std::string path_;
    std::FILE* stream_ = nullptr;
};

TEST_F(FaultedLineTest, TypeZeroDrawsNothingAndTypeTwoLeavesTheRegularPen) {
    startMapSurface();
    const float x[] = {0.5f, 9.5f}, y[] = {0.5f, 3.5f};
    qlslnf(x, y, 2, 0, surface());
    EXPECT_EQ(gKrtFaults.drapingFlag, 0);
    qlslnf(x, y, 2, 2, surface());
    EXPECT_EQ(gKrtFaults.drapingFlag, 1);
    const float x2[] = {0.5f, 9.5f}, y2[] = {6.5f, 6.5f};
    qlslne(x2, y2, 2, 1, surface());
    const PlotFile plot = closePlot();
    ASSERT_TRUE(plot.ok()) << plot.error;
    const auto bold = pointsOf(plot, 7), regular = pointsOf(plot, 1);
    ASSERT_FALSE(bold.empty());
    EXPECT_NEAR(bold.front().first, 0.5f, 1e-4);
    EXPECT_NEAR(bold.back().first, 9.5f, 1e-4);
    EXPECT_NEAR(bold.back().second, 3.5f, 1e-4);
    // The plain line after it is drawn with the regular pen, nothing of type 0 anywhere.
    ASSERT_FALSE(regular.empty());
    for (const auto& p : regular) EXPECT_NEAR(p.second, 6.5f, 1e-4);
}

TEST_F(FaultedLineTest, WithoutFaultsTheLineIsDrapedLikeAnUnfaultedOne) {
    startMapSurface();
    const float x[] = {0.5f, 2.5f, 7.25f}, y[] = {0.5f, 1.5f, 9.5f};
    qlslne(x, y, 3, 1, surface());
    const PlotFile plain = closePlot();
    openPlot();
    qlslnf(x, y, 3, 1, surface());
    const PlotFile faulted = closePlot();
    ASSERT_TRUE(plain.ok() && faulted.ok());
    const auto a = pointsOf(plain, 1), b = pointsOf(faulted, 1);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 10u);
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_NEAR(a[k].first, b[k].first, 1e-4) << k;
        EXPECT_NEAR(a[k].second, b[k].second, 1e-4) << k;
    }
}

TEST_F(FaultedLineTest, AFaultSplitsTheLineAndShortPiecesAreDropped) {
    startMapSurface();
    // A fault across the line at x = 5.25.
    const float fx1[] = {5.25f}, fy1[] = {0}, fx2[] = {5.25f}, fy2[] = {10};
    ASSERT_TRUE(krtSetFaultSegments(fx1, fy1, fx2, fy2, 1, 10, 10, 0));
    const float x[] = {2.5f, 8.5f}, y[] = {3, 3};
    qlfssg(x[0], y[0], x[1], y[1], 1, surface());
    const KrtFaultedDrape& d = gKrtFaultedDrape;
    // Two pieces: 2.5, 3, 4, 5, 5.25 | 5.25, 6, 7, 8, 8.5; the second starts at the crossing.
    ASSERT_EQ(d.x.size(), 10u);
    EXPECT_EQ(d.pieceStart, 5);
    EXPECT_NEAR(d.x[4], 5.25f, 1e-5);
    EXPECT_NEAR(d.x[5], 5.25f, 1e-5);
    // Each point's z (z = x + 6 on this row), taken 5 length tolerances (0.025) inside its
    // piece, the ends at the fault from their own side's nodes.
    EXPECT_NEAR(d.z[0], 8.5f, 0.03f);
    EXPECT_NEAR(d.z[2], 10, 0.03f);
    EXPECT_NEAR(d.z[4], 11.25f, 0.05f);
    EXPECT_NEAR(d.z[5], 11.25f, 0.05f);
    EXPECT_NEAR(d.z[9], 14.5f, 0.03f);

    // Two faults 0.0004 apart (under 3 x tolerances of 0.0002): the piece between is dropped.
    const float gx1[] = {5.25f, 5.2504f}, gy1[] = {0, 0}, gx2[] = {5.25f, 5.2504f}, gy2[] = {10, 10};
    ASSERT_TRUE(krtSetFaultSegments(gx1, gy1, gx2, gy2, 2, 10, 10, 0));
    qlfssg(x[0], y[0], x[1], y[1], 1, surface());
    std::string all;
    for (float v : d.x) all += std::to_string(v) + " ";
    ASSERT_EQ(d.x.size(), 10u) << all;
    EXPECT_NEAR(d.x[4], 5.25f, 1e-5);
    EXPECT_NEAR(d.x[5], 5.2504f, 1e-5);

    // On the map the whole line is drawn through the crossing.
    qlslnf(x, y, 2, 1, surface());
    const PlotFile plot = closePlot();
    ASSERT_TRUE(plot.ok());
    const auto points = pointsOf(plot, 1);
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points.front().first, 2.5f, 1e-4);
    EXPECT_NEAR(points.back().first, 8.5f, 1e-4);
}

TEST_F(FaultedLineTest, TheZBandKeepsOnlyThePartWithinIt) {
    startMapSurface();
    KrtGridState& grid = gKrtGridState;
    grid.iflzbd = 1;
    grid.zbdmin = 9;
    grid.zbdmax = 12;
    const float x[] = {1.5f, 8.5f}, y[] = {3, 3};  // z = x + 6 along it
    qlslnf(x, y, 2, 1, surface());
    const PlotFile plot = closePlot();
    ASSERT_TRUE(plot.ok());
    const auto points = pointsOf(plot, 1);
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points.front().first, 3, 0.05f);
    EXPECT_NEAR(points.back().first, 6, 0.05f);
}

TEST_F(FaultedLineTest, InTheViewAFaultWithAThrowBecomesAVerticalStep) {
    // A plane with a throw of 20 across x = 52.5, seen in perspective.
    krttest::SurfaceScene scene;
    scene.fill([](float x, float) { return x < 52.5f ? 0.1f * x : 0.1f * x + 20; });
    krttest::showScene(scene);
    gKrtViewState.iflhid = 3;  // pieces drawn whole: the test is about their z
    settings(21, 12);
    const float fx1[] = {52.5f}, fy1[] = {0}, fx2[] = {52.5f}, fy2[] = {100};
    ASSERT_TRUE(krtSetFaultSegments(fx1, fy1, fx2, fy2, 1, 10, 10, 0));
    ASSERT_TRUE(krtMarkFaultBitmaps());
    const KrtSurfaceArgs args{scene.z.data(), scene.nx, scene.ny, scene.work.data(), scene.workSize};
    openPlot();
    const float x[] = {20, 80}, y[] = {30, 30};
    qlslnf(x, y, 2, 1, args);
    const PlotFile plot = closePlot();
    ASSERT_TRUE(plot.ok());
    const auto points = pointsOf(plot, 1);
    ASSERT_GE(points.size(), 4u);
    auto page = [](float px, float pz) {
        float u = 0, v = 0;
        qlcpvu(px, 30, pz, u, v);
        return std::make_pair(u, v);
    };
    auto near = [](std::pair<float, float> a, std::pair<float, float> b, float tolerance) {
        return std::hypot(a.first - b.first, a.second - b.second) <= tolerance;
    };
    // Starts and ends on the surface; somewhere a drawn step runs up the fault from the low
    // side's z to the high side's.
    EXPECT_TRUE(near(points.front(), page(20, 2), 0.01f));
    EXPECT_TRUE(near(points.back(), page(80, 28), 0.01f));
    const auto low = page(52.5f, 5.25f), high = page(52.5f, 25.25f);
    bool step = false;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        step = step || (near(points[k], low, 0.01f) && near(points[k + 1], high, 0.01f));
    std::string all;
    for (const auto& p : points) all += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ") ";
    EXPECT_TRUE(step) << all << " low " << low.first << "," << low.second << " high " << high.first << "," << high.second;
}

}  // namespace

namespace {

// The crossing of a sight line with an explicit horizon edge, in plan: the eye at (0, 0, 100)
// looking at (10, 0, 0).
TEST_F(FaultedLineTest, ExplicitEdgesAreCutInPlanAndHideAPointOnThem) {
    gKrtFrameState.lengthFuzz = 0.01f;
    struct Case {
        const char* what;
        float edge[6];
        int kind;
        bool crosses, hiddenAtPoint;
        float sightZ, edgeZ;
    };
    const Case cases[] = {
        {"across the sight line halfway", {5, -1, 60, 5, 1, 70}, 2, true, false, 50, 65},
        {"beyond the point", {15, -1, 60, 15, 1, 60}, 2, false, false, 0, 0},
        {"beside the sight line", {5, 1, 60, 5, 3, 60}, 2, false, false, 0, 0},
        {"through the point, kind 2", {10, -1, 0, 10, 1, 0}, 2, false, true, 0, 0},
        {"through the point, kind 1", {10, -1, 0, 10, 1, 0}, 1, false, false, 0, 0},
        {"along the sight line: the middle of the extent both cover", {2, 0, 90, 6, 0, 50}, 2, true, false, 50, 60},
        {"shorter than the tolerance", {5, -0.001f, 40, 5, 0.001f, 90}, 2, true, false, 50, 40},
    };
    gKrtFaults.drapingFlag = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultedWalk walk;
        walk.eye[2] = 100;
        walk.xFuzz = walk.yFuzz = 0.0002f;
        std::copy(c.edge, c.edge + 6, walk.edge);
        walk.kind = c.kind;
        walk.explicitEdge = true;
        float sightZ = 0, edgeZ = 0;
        EXPECT_EQ(qlnsct(walk, 10, 0, 0, sightZ, edgeZ), c.crosses);
        EXPECT_EQ(walk.hiddenAtPoint, c.hiddenAtPoint);
        if (c.crosses) {
            EXPECT_NEAR(sightZ, c.sightZ, 1e-3);
            EXPECT_NEAR(edgeZ, c.edgeZ, 1e-3);
        }
    }
}

}  // namespace
