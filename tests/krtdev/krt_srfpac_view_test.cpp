// Labels and texts on the perspective surface: SRFPAC's label inside the polygon as the
// surface shows it, boundary points behind a ridge lifted until they show, null marks that
// only count while the null setting is on, and SRFTXC leaving out what the surface hides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "krt_surface_test_support.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

constexpr float kNull = 1.0e20f;

// Whether (px, py) lies inside the closed page polygon xs, ys (even-odd).
bool insidePolygon(const std::vector<float>& xs, const std::vector<float>& ys, float px, float py) {
    bool in = false;
    for (size_t k = 0, j = xs.size() - 1; k < xs.size(); j = k++)
        if ((ys[k] > py) != (ys[j] > py) && px < xs[k] + (py - ys[k]) / (ys[j] - ys[k]) * (xs[j] - xs[k]))
            in = !in;
    return in;
}

class SurfaceLabelTest : public KernelTest {
protected:
    void show(SurfaceScene scene) {
        scene_ = std::move(scene);
        showScene(scene_);
        krtSettxt(1, 0.3f);
        krtSetsym(0);
    }
    void srfpac(std::vector<float> x, std::vector<float> y, int pattern, const std::string& text) {
        krtSrfpac(x.data(), y.data(), int(x.size()), pattern, text.data(), int(text.size()), 1,
                  scene_.z.data(), scene_.nx, scene_.ny, scene_.work.data(), scene_.workSize);
    }
    KrtSurfaceArgs surface() {
        return KrtSurfaceArgs{scene_.z.data(), scene_.nx, scene_.ny, scene_.work.data(), scene_.workSize};
    }
    // The page outline of the map polygon xs, ys drawn on the surface, 20 points an edge.
    std::vector<std::vector<float>> pageOutline(const std::vector<float>& xs, const std::vector<float>& ys) {
        std::vector<float> px, py;
        for (size_t k = 0; k < xs.size(); ++k) {
            const size_t next = (k + 1) % xs.size();
            for (int s = 0; s < 20; ++s) {
                const float t = float(s) / 20;
                const float x = xs[k] + t * (xs[next] - xs[k]), y = ys[k] + t * (ys[next] - ys[k]);
                float h = 0, pageX = 0, pageY = 0;
                scene_.height(x, y, h);
                qlcpvu(x, y, h, pageX, pageY);
                px.push_back(pageX);
                py.push_back(pageY);
            }
        }
        return {px, py};
    }
    // Whether the surface point at map (x, y) is hidden by the oracle.
    bool hidden(float x, float y) {
        float h = 0;
        scene_.height(x, y, h);
        const float p[3] = {x, y, h};
        return sightMargin(scene_, p, 0.5f) < -0.5f;
    }
    SurfaceScene scene_;
};

// A ridge along x at y = 50 seen from the -y side, low: its far slope is hidden.
SurfaceScene ridgeFromFront() {
    SurfaceScene s = ridgeScene();
    s.azimuth = 0;
    s.inclination = 15;
    return s;
}

TEST_F(SurfaceLabelTest, TheLabelLiesInsideThePolygonAsTheSurfaceShowsIt) {
    show(planeScene());
    RecordingDevice device;
    const std::vector<float> x = {30, 70, 70, 30}, y = {30, 30, 70, 70};
    srfpac(x, y, -1, "AB");
    EXPECT_FALSE(device.ofOps({7}).empty()) << "the solid fill";
    const auto strokes = device.ofOps({1, 2});
    ASSERT_FALSE(strokes.empty()) << "the label";
    const auto outline = pageOutline(x, y);
    for (const DeviceCall& line : strokes)
        for (int k = 0; k < line.count; ++k)
            EXPECT_TRUE(insidePolygon(outline[0], outline[1], line.x[size_t(k)], line.y[size_t(k)]))
                << line.x[size_t(k)] << ", " << line.y[size_t(k)];
}

TEST_F(SurfaceLabelTest, AHiddenBoundaryPointIsLiftedUntilItShows) {
    show(ridgeFromFront());
    ASSERT_TRUE(hidden(50, 75));
    float h = 0;
    scene_.height(50, 75, h);
    // The top of the grid, where the lift may reach: the crest.
    const float top = 30;
    float px = 0, py = 0;
    int failed = 1;
    // The lift starts from the grid's top that the boundary's page location records.
    const float bx[4] = {40, 60, 60, 40}, by[4] = {60, 60, 80, 80};
    std::vector<float> pageX(2000), pageY(2000);
    int count = 0;
    qlsppb(bx, by, 4, surface(), 2000, pageX.data(), pageY.data(), count, failed);
    EXPECT_EQ(failed, 0);
    EXPECT_NEAR(gKrtFillState.surfaceTop, top, 0.01f);
    qlshvs(50, 75, surface(), px, py, failed);
    ASSERT_EQ(failed, 0);
    // The page point lies on the image of the vertical through the point, above the surface.
    float best = 1e9f, lifted = h;
    for (float z = h; z <= top; z += 0.01f) {
        float qx = 0, qy = 0;
        qlcpvu(50, 75, z, qx, qy);
        const float d = std::hypot(qx - px, qy - py);
        if (d < best) {
            best = d;
            lifted = z;
        }
    }
    EXPECT_LT(best, 1e-3f);
    EXPECT_GT(lifted, h + 1) << "lifted off the surface";
    // Within the bisection's reach of the lowest height the oracle sees.
    float seenFrom = top;
    for (float z = h; z <= top; z += 0.05f) {
        const float p[3] = {50, 75, z};
        if (sightMargin(scene_, p, 0) > 0) {
            seenFrom = z;
            break;
        }
    }
    EXPECT_NEAR(lifted, seenFrom, 1.0f);

    // Off the grid there is nothing to lift.
    qlshvs(150, 50, surface(), px, py, failed);
    EXPECT_EQ(failed, 1);
}

TEST_F(SurfaceLabelTest, APolygonReachingBehindTheRidgeStillGetsItsLabel) {
    show(ridgeFromFront());
    ASSERT_TRUE(hidden(30, 85));
    ASSERT_TRUE(hidden(70, 85));
    RecordingDevice device;
    srfpac({30, 70, 70, 30}, {20, 20, 85, 85}, -1, "AB");
    EXPECT_FALSE(device.ofOps({7}).empty());
    EXPECT_FALSE(device.ofOps({1, 2}).empty()) << "the label was placed";
}

TEST_F(SurfaceLabelTest, NullMarksCountOnlyWithTheNullSettingOn) {
    show(planeScene());
    const std::vector<float> x = {20, 80, 80, 20, kNull, 60, 70, 70, 60};
    const std::vector<float> y = {20, 20, 80, 80, kNull, 60, 60, 70, 70};
    RecordingDevice device;
    // Off: the mark is a point off the grid; the label is dropped and the fill made.
    srfpac(x, y, -1, "AB");
    EXPECT_FALSE(device.ofOps({7}).empty());
    EXPECT_TRUE(device.ofOps({1, 2}).empty());
    // On, with the marks' value: the hole is a hole and the label is placed.
    krtSetnul(1, kNull, 1.0e15f);
    device.clear();
    srfpac(x, y, -1, "AB");
    EXPECT_FALSE(device.ofOps({7}).empty());
    EXPECT_FALSE(device.ofOps({1, 2}).empty());
}

TEST_F(SurfaceLabelTest, TextsLeaveOutPointsTheSurfaceHides) {
    show(ridgeFromFront());
    ASSERT_TRUE(hidden(50, 75));
    ASSERT_FALSE(hidden(50, 20));
    auto drawn = [&](float x, float y) {
        RecordingDevice device;
        krtSrftxc(&x, &y, 1, 1, 1, "AB", 2, scene_.z.data(), scene_.nx, scene_.ny,
                  scene_.work.data(), scene_.workSize);
        return device.ofOps({1, 2});
    };
    const auto front = drawn(50, 20);
    ASSERT_FALSE(front.empty());
    // Anchor 2 centres the text under its point on the page.
    float h = 0, px = 0, py = 0;
    scene_.height(50, 20, h);
    qlcpvu(50, 20, h, px, py);
    float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const DeviceCall& line : front)
        for (int k = 0; k < line.count; ++k) {
            minX = std::min(minX, line.x[size_t(k)]);
            maxX = std::max(maxX, line.x[size_t(k)]);
            maxY = std::max(maxY, line.y[size_t(k)]);
        }
    EXPECT_NEAR((minX + maxX) / 2, px, 0.05f);
    EXPECT_LE(maxY, py + 1e-3f);
    EXPECT_TRUE(drawn(50, 75).empty());
}

}  // namespace
