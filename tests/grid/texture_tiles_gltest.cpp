// Texture tiles of slices, checked through GL itself: upload errors and their texts, the
// conformal shading gradients, what the tile drawers send (counted in feedback mode), the
// renderer's model matrix and front faces, stepping slices and releasing their textures.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <string>
#include <vector>

#include "grid/ren3grd.h"
#include "grid_test_support.h"
#include "render_test_support.h"
#include "support/offscreen_target.h"

using gridtest::cacheOf;
using gridtest::fillValues;
using gridtest::makeIndexLut;
using gridtest::MessageCapture;
using gridtest::valueOfEntry;

namespace {

class TextureTiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openOffscreenTarget(target_, 64, 64));
        setTextureSideLimit(0);
        makeIndexLut(lut_);
    }
    void TearDown() override { target_.reset(); }

    // The number of feedback values that draw sends through a view holding every point of
    // [-1, 40]^2 x [-100, 100].
    template <class Draw>
    int feedbackValues(const Draw& draw) {
        std::vector<GLfloat> buffer(4096);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 40, -1, 40, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        return glRenderMode(GL_RENDER);
    }

    testsupport::OffscreenTargetPtr target_;
    Lut lut_;
};

// A 6 x 6 Z plane of a 6 x 6 x 2 cache, its stack laid out as one 8 x 8 tile (index 1).
void layOutOneTile(TextureStack& stack) {
    stack.flags = kStackLinear | 2;
    stack.index = 1;
    stack.uStart = 0, stack.uEnd = 5, stack.vStart = 0, stack.vEnd = 5;
    stack.tilesU = stack.tilesV = 0;
    stack.tileWidth = stack.lastTextureWidth = 8, stack.lastWidth = 6;
    stack.tileHeight = stack.lastTextureHeight = 8, stack.lastHeight = 6;
}

}  // namespace

TEST_F(TextureTiles, UploadsReportTheirOwnGlErrorsOnly) {
    auto cache = cacheOf(6, 6, 2, [](int x, int y, int) { return valueOfEntry(static_cast<uint32_t>(1 + x + 6 * y)); },
                         lut_);
    GLuint small = 0, tile = 0;
    glGenTextures(1, &small);
    glBindTexture(GL_TEXTURE_2D, small);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenTextures(1, &tile);
    glBindTexture(GL_TEXTURE_2D, tile);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint undefined = 0;
    glGenTextures(1, &undefined);

    struct Case {
        const char* name;
        GLuint texture;
        bool pendingError;  // an error of an earlier call waits to be read
        uint32_t axis;
        int32_t column;
        int status;
        const char* messages;
    };
    const Case cases[] = {
        {"a window larger than the texture", small, false, 2, 0, 3, "Error: GL had an invalid value\n"},
        {"a texture without an image", undefined, false, 2, 0, 3,
         "Error: GL error number 1282 occured on creating textures\n"},
        {"an earlier call's error is not the upload's", tile, true, 2, 0, 0, ""},
        {"a tile beyond the range is skipped", small, false, 2, 1, 0, ""},
        {"an unknown axis", tile, false, 3, 0, 3, ""},
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        TextureStack stack;
        layOutOneTile(stack);
        stack.flags = kStackLinear | c.axis;
        glBindTexture(GL_TEXTURE_2D, c.texture);
        if (c.pendingError) glEnable(0x7FFF);
        EXPECT_EQ(stack.fillTile(*cache, lut_, c.column, 0, 6, 6, 8, 8, false, false, false, false), c.status)
            << c.name;
        EXPECT_EQ(MessageCapture::all(), c.messages) << c.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name << ": nothing left pending";
    }
    // The successful upload holds the plane's texels, rows along y.
    std::vector<uint32_t> texels(64);
    glBindTexture(GL_TEXTURE_2D, tile);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], gridtest::entryColour(1));
    EXPECT_EQ(texels[5 * 8 + 4], gridtest::entryColour(1 + 4 + 30));
    GLuint names[3] = {small, tile, undefined};
    glDeleteTextures(3, names);
}

TEST_F(TextureTiles, ConformalZStacksShadeWithTheirLayersGradients) {
    const int nx = 5, ny = 4;
    std::vector<float> base(nx * ny), spacing(nx * ny);
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            base[x + y * nx] = static_cast<float>(x * x + 2 * y);
            spacing[x + y * nx] = 1.0f + 0.5f * static_cast<float>(x);
        }
    auto cache = cacheOf(nx, ny, 3, [](int, int, int) { return 5.0f; }, lut_, base, spacing);
    ASSERT_TRUE(cache->isConformal());
    // Layer 2 lies at h = x^2 + x + 2y + 2: the negated slopes are -(2x + 1) inside, the
    // one-sided differences at the ends, and -2 along y everywhere.
    TextureStack stack;
    stack.flags = 2;
    stack.index = 2;
    ASSERT_EQ(stack.computeConformGradients(*cache), 0);
    ASSERT_EQ(stack.gradientX.count(), static_cast<uint32_t>(nx * ny));
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            float expectedX = x == 0 ? -2.0f : x == nx - 1 ? -8.0f : -(2.0f * x + 1.0f);
            EXPECT_EQ(stack.gradientX[x + y * nx], expectedX) << x << "," << y;
            EXPECT_EQ(stack.gradientY[x + y * nx], -2.0f) << x << "," << y;
        }
    EXPECT_EQ(stack.rowLength, static_cast<uint32_t>(nx));
    // X and Y stacks keep the surfaces but no gradients.
    stack.flags = 0;
    ASSERT_EQ(stack.computeConformGradients(*cache), 0);
    EXPECT_EQ(stack.gradientX.count(), 0u);
    EXPECT_EQ(stack.gradientY.count(), 0u);
    EXPECT_NE(stack.bases, nullptr);
}

TEST_F(TextureTiles, TileDrawersSendNothingForDegenerateTiles) {
    const int n = 4;
    std::vector<float> base(n * n, 0.0f), spacing(n * n, 2.0f);
    auto cache = cacheOf(n, n, n, [](int, int, int) { return 5.0f; }, lut_, base, spacing);
    TextureStack stack;
    stack.flags = 2;
    stack.index = 1;
    stack.uStart = 0, stack.uEnd = n - 1, stack.vStart = 0, stack.vEnd = n - 1;
    ASSERT_EQ(stack.computeConformGradients(*cache), 0);
    // A conformal Z tile of one row has no strip; two rows give one strip of three quads.
    EXPECT_EQ(feedbackValues([&] { stack.drawConformTileZ(0, n, 4, 2, 1, 4); }), 0);
    int oneStrip = feedbackValues([&] { stack.drawConformTileZ(0, n, 4, 1, 2, 4); });
    EXPECT_GT(oneStrip, 0);
    EXPECT_EQ(feedbackValues([&] { stack.drawConformTileZ(0, n, 4, 0, 3, 4); }), 2 * oneStrip);
    // A flat tile that starts on the range's last node would be a line: nothing is sent.
    EXPECT_EQ(feedbackValues([&] { stack.drawFlatTile(n - 1, n + 4, 8, 0, n - 1, 4, 0); }), 0);
    EXPECT_EQ(feedbackValues([&] { stack.drawFlatTile(0, n - 1, 4, n - 1, n + 4, 8, 0); }), 0);
    EXPECT_GT(feedbackValues([&] { stack.drawFlatTile(0, n + 4, 8, 0, n - 1, 4, 0); }), 0);
}

TEST_F(TextureTiles, TheModelMatrixMirrorsADownwardZAndTurnsTheFrontFaces) {
    for (bool downward : {false, true}) {
        Ren3grd renderer(3, 4, 5);
        renderer.setBox(100, 120, 50, 80, -10, 30);
        if (downward) renderer.zUnit = GridUnit(514 | kGridUnitDownward);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        renderer.applyModelMatrix();
        GLdouble m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        GLint front = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        EXPECT_EQ(front, downward ? GL_CW : GL_CCW);
        // Node (2, 3, 4), the box's far corner, goes to (120, 80, 30), or z -30 mirrored.
        const double node[4] = {2, 3, 4, 1};
        double out[3] = {0, 0, 0};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) out[row] += m[column * 4 + row] * node[column];
        EXPECT_NEAR(out[0], 120.0, 1e-9);
        EXPECT_NEAR(out[1], 80.0, 1e-9);
        EXPECT_NEAR(out[2], downward ? -30.0 : 30.0, 1e-9);
        glFrontFace(GL_CCW);
    }
}

TEST_F(TextureTiles, SlicesStepFromTheirPlaceAndReleaseTheirTextures) {
    Ren3grd renderer(6, 5, 4);
    fillValues(renderer, [](int x, int y, int z) { return valueOfEntry(static_cast<uint32_t>(1 + x + y + z)); });
    makeIndexLut(renderer.colorLut);
    ASSERT_EQ(renderer.setXSlice(2), 0);
    ASSERT_EQ(renderer.stepXSlice(1), 0);
    EXPECT_EQ(renderer.xSlice->index, 3);
    ASSERT_EQ(renderer.stepXSlice(10), 0);
    EXPECT_EQ(renderer.xSlice->index, 5) << "clamped to the last node";
    ASSERT_EQ(renderer.stepYSlice(2), 0) << "no Y slice yet: the step is the index";
    EXPECT_EQ(renderer.ySlice->index, 2);
    ASSERT_EQ(renderer.stepZSlice(-3), 0);
    EXPECT_EQ(renderer.zSlice->index, 0);
    std::vector<uint32_t> names = renderer.xSlice->textures;
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(glIsTexture(names[0]));
    renderer.releaseTextures();
    EXPECT_FALSE(glIsTexture(names[0]));
    EXPECT_TRUE(renderer.xSlice->textures.empty());
    EXPECT_TRUE(renderer.ySlice->textures.empty());
}
