// Clip-box capping off screen: a closed cube cut by the top face of the box shows a solid cap
// where that face crosses it, and nothing where the face lies in empty space.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <vector>

#include "model/clip_box.h"
#include "support/offscreen_target.h"

namespace {

constexpr int kSize = 200;

// The six faces of the cube -0.5..0.5, counter-clockwise from outside.
void drawCube() {
    const float v[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                           {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    glBegin(GL_QUADS);
    for (const auto& face : faces)
        for (int corner : face) glVertex3fv(v[corner]);
    glEnd();
}

TEST(ClipBoxCapping, ACutCubeIsCappedOnlyWhereTheBoxFaceCrossesIt) {
    testsupport::OffscreenTargetPtr target;
    ASSERT_TRUE(testsupport::openOffscreenTarget(target, kSize, kSize));
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (stencilBits == 0) GTEST_SKIP() << "no stencil buffer";
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);

    // The box cuts the cube's top off at z = 0.2; looking down, the inside would show.
    const double box[6] = {-1.5, -1.5, -1.5, 1.5, 1.5, 0.2};
    const double half[3] = {2.0, 2.0, 2.0};
    ClipBoxEnable(box);
    CapStencilBegin();
    glColor3ub(0, 200, 0);
    drawCube();
    glColor3ub(200, 0, 0);
    CapDraw(box, half);
    ClipBoxDisable();
    glFinish();

    std::vector<unsigned char> pixels(kSize * kSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    auto at = [&](double x, double y) {
        const int px = static_cast<int>((x + 2.0) / 4.0 * kSize), py = static_cast<int>((y + 2.0) / 4.0 * kSize);
        return &pixels[(static_cast<size_t>(py) * kSize + px) * 3];
    };
    struct Case {
        double x, y;
        int red, green;
        const char* what;
    };
    const Case cases[] = {
        {0.0, 0.0, 200, 0, "the cap over the cut cube"},
        {0.3, -0.3, 200, 0, "the cap near the cube's side"},
        {1.0, 0.0, 0, 0, "no cap where the box face lies in empty space"},
        {1.8, 1.8, 0, 0, "nothing outside the box"},
    };
    for (const Case& c : cases) {
        const unsigned char* p = at(c.x, c.y);
        EXPECT_EQ(p[0], c.red) << c.what;
        EXPECT_EQ(p[1], c.green) << c.what;
    }
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
}

}  // namespace
