// Isosurfaces drawn into an off-screen target, looked at from above with an orthographic
// view: culling keeps the sides that face out of the displayed band (read back as the depth
// of what is seen) in smooth and flat shading, and the caps carry the table's colours.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "grid/ren3grd.h"
#include "grid_test_support.h"
#include "render_test_support.h"
#include "support/offscreen_target.h"

using testsupport::hexColour;

namespace {

constexpr int kSize = 220;  // 10 pixels per node over nodes -1 .. 21

class IsoDrawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::openOffscreenTarget(target_, kSize, kSize)); }
    void TearDown() override { target_.reset(); }

    // A 21^3 grid of the distance from node (10, 10, 10), coloured over [0, 30].
    static void makeBall(Ren3grd& renderer) {
        gridtest::fillValues(renderer, [](int x, int y, int z) {
            return std::sqrt(static_cast<float>((x - 10) * (x - 10) + (y - 10) * (y - 10) + (z - 10) * (z - 10)));
        });
        renderer.values->flags |= kGridNullsStale;
        renderer.setBox(0, 20, 0, 20, 0, 20);
        const float values[2] = {0.0f, 30.0f};
        const int rgb[6] = {0, 0, 255, 255, 200, 0};
        renderer.colorLut.setContinuous(values, rgb, 2);
    }

    // Draws from above (eye at z = 50 looking down) and reads the colour and the depth of
    // what is seen at node (x, y); depth is the model z seen.
    void drawAndRead(Ren3grd& renderer, double x, double y, uint32_t* colour, double* z) {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 21, -1, 21, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(0, 0, -50);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        ASSERT_EQ(renderer.render(), 0);
        glPopAttrib();
        glFinish();
        int px = static_cast<int>(std::lround((x + 1) * 10)), py = static_cast<int>(std::lround((y + 1) * 10));
        unsigned char rgba[4];
        glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        *colour = testsupport::packedColour(rgba);
        float depth = 1.0f;
        glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        // Orthographic depth runs linearly from the near plane (eye z - 1) to the far one.
        *z = depth >= 1.0f ? -HUGE_VAL : 50.0 - (1.0 + 99.0 * depth);
    }

    testsupport::OffscreenTargetPtr target_;
};

uint32_t asPixel(uint32_t entry) {
    return ((entry & 0xFFu) << 24) | (((entry >> 8) & 0xFFu) << 16) | (((entry >> 16) & 0xFFu) << 8) | 0xFFu;
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 8; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

}  // namespace

TEST_F(IsoDrawing, CullingKeepsTheOuterSideInBothShadings) {
    for (bool smooth : {true, false}) {
        // The inside of a ball of radius 6 shown: the surface faces out of the ball (its
        // element has the band above it hidden), so from above its top is seen.
        Ren3grd ball(21, 21, 21);
        makeBall(ball);
        ball.colorLut.setUpper(6.0f);
        ball.smoothIsoSurfaces = smooth;
        ASSERT_EQ(ball.buildIsoSurfaces(), 0);
        ASSERT_EQ(ball.isoSurfaces->surfaceCount, 1);
        EXPECT_EQ(ball.isoSurfaces->surfaces[0].flags & IsoSurface::kAboveShown, 0u);
        uint32_t colour;
        double z;
        drawAndRead(ball, 10, 10, &colour, &z);
        EXPECT_NEAR(z, 16.0, 0.2) << (smooth ? "smooth" : "flat") << ": the top of the ball";
        uint32_t surfaceColour = asPixel(ball.colorLut[static_cast<uint32_t>(ball.colorLut.indexOf(6.0f))]);
        EXPECT_TRUE(near(colour, surfaceColour, 2)) << hexColour(colour) << " against " << hexColour(surfaceColour);
        drawAndRead(ball, 2, 2, &colour, &z);
        EXPECT_EQ(colour, 0x000000FFu) << "nothing beside the ball";

        // The outside shown, the box cut at z = 10: the cap covers the top with a hole over
        // the ball, through which the ball's lower half is seen from inside it.
        Ren3grd hollow(21, 21, 21);
        makeBall(hollow);
        hollow.colorLut.setLower(6.0f);
        hollow.smoothIsoSurfaces = smooth;
        hollow.cutBox.setRanges(0, 20, 0, 20, 0, 10);
        ASSERT_EQ(hollow.buildIsoSurfaces(), 0);
        EXPECT_EQ(hollow.isoSurfaces->surfaces[0].flags & IsoSurface::kAboveShown, IsoSurface::kAboveShown);
        drawAndRead(hollow, 10, 10, &colour, &z);
        EXPECT_NEAR(z, 4.0, 0.2) << (smooth ? "smooth" : "flat") << ": the bottom of the hollow";
        drawAndRead(hollow, 2, 3, &colour, &z);
        EXPECT_NEAR(z, 10.0, 0.05) << "the cap on the cut";
        // The cap's colour there is the table's colour of the node's value.
        float value = std::sqrt(8.0f * 8.0f + 7.0f * 7.0f);
        uint32_t expected = asPixel(hollow.colorLut[static_cast<uint32_t>(hollow.colorLut.indexOf(value))]);
        EXPECT_TRUE(near(colour, expected, 6)) << hexColour(colour) << " against " << hexColour(expected);
    }
}
