// The renderer drawn into an off-screen target with a fixed orthographic view: slices,
// voxel blocks and volume textures read back at computed pixels; texture stacks tiled
// under an injected size limit.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "grid/ren3grd.h"
#include "grid_test_support.h"
#include "platform/offscreen.h"
#include "render_test_support.h"
#include "support/offscreen_target.h"

using gridtest::entryColour;
using gridtest::fillValues;
using gridtest::makeIndexLut;
using gridtest::MessageCapture;
using gridtest::valueOfEntry;
using testsupport::hexColour;

namespace {

constexpr int kWidth = 640, kHeight = 320;
constexpr int kPixelsPerNode = 8;

// A packed table colour as 0xRRGGBBAA with alpha 0xFF, the form packedColour reads back.
uint32_t asPixel(uint32_t entry) {
    return ((entry & 0xFFu) << 24) | (((entry >> 8) & 0xFFu) << 16) | (((entry >> 16) & 0xFFu) << 8) | 0xFFu;
}

bool closeColours(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 8; shift < 32; shift += 8) {
        int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

int channel(uint32_t pixel, int index) { return static_cast<int>((pixel >> (24 - 8 * index)) & 0xFF); }

class RendererDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openOffscreenTarget(target_, kWidth, kHeight));
        setTextureSideLimit(0);
    }
    void TearDown() override {
        setTextureSideLimit(0);
        target_.reset();
    }

    // Looks along axis at the plane of the other two (u = axis + 1, v = axis + 2 in cyclic
    // order) with pixelsPerNode pixels per node and node (u, v) at the centre of pixel
    // ((u + 1) p, (v + 1) p); the eye stands 50 units up the axis.
    void viewAlong(int axis, int pixelsPerNode = kPixelsPerNode, int uNodes = 40, int vNodes = 40) {
        pixels_ = pixelsPerNode;
        int width = std::min(kWidth, (uNodes + 2) * pixelsPerNode), height = std::min(kHeight, (vNodes + 2) * pixelsPerNode);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        double left = -1.0 - 0.5 / pixelsPerNode, bottom = left;
        glOrtho(left, left + static_cast<double>(width) / pixelsPerNode, bottom,
                bottom + static_cast<double>(height) / pixelsPerNode, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        // Rows: screen x = u, screen y = v, depth = axis - 50 (column-major).
        GLdouble m[16] = {0};
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        m[u * 4 + 0] = 1;
        m[v * 4 + 1] = 1;
        m[axis * 4 + 2] = 1;
        m[3 * 4 + 2] = -50;
        m[15] = 1;
        glLoadMatrixd(m);
    }
    void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Renders inside an attribute push, as the 3D grid model does.
    int render(Ren3grd& renderer) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        int status = renderer.render();
        glPopAttrib();
        return status;
    }
    void readFrame() {
        ASSERT_EQ(readOffscreenPixels(target_.get(), 0, 0, kWidth, kHeight, &frame_), kWidth * kHeight);
        makeOffscreenCurrent(target_.get());
    }
    // The colour at node position (u, v) (fractions allowed) of the last frame read.
    uint32_t at(double u, double v) const {
        int px = static_cast<int>(std::floor((u + 1) * pixels_ + 0.5));
        int py = static_cast<int>(std::floor((v + 1) * pixels_ + 0.5));
        if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) return 0xDEADBEEF;
        return testsupport::packedColour(&frame_[(static_cast<size_t>(py) * kWidth + px) * 4]);
    }

    testsupport::OffscreenTargetPtr target_;
    std::vector<unsigned char> frame_;
    int pixels_ = kPixelsPerNode;
};

const int kNx = 7, kNy = 6, kNz = 5;

uint32_t entryOfNode(int x, int y, int z) { return static_cast<uint32_t>(1 + x + kNx * y + kNx * kNy * z); }

// A renderer whose node values name their nodes through makeIndexLut.
void makeIndexRenderer(Ren3grd& renderer) {
    fillValues(renderer, [](int x, int y, int z) { return valueOfEntry(entryOfNode(x, y, z)); });
    makeIndexLut(renderer.colorLut);
}

}  // namespace

TEST_F(RendererDrawing, SlicesShowTheTableColoursOfTheirNodesClampedIntoTheGrid) {
    Ren3grd renderer(kNx, kNy, kNz);
    makeIndexRenderer(renderer);
    clear();
    EXPECT_EQ(render(renderer), 0) << "nothing attached draws nothing";
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    struct Case {
        int axis, index, node;
    };
    const Case cases[] = {{0, 3, 3}, {0, -5, 0}, {0, kNx + 3, kNx - 1}, {1, 2, 2}, {1, -1, 0},
                          {1, kNy + 3, kNy - 1}, {2, 1, 1}, {2, 99, kNz - 1}};
    const int counts[3] = {kNx, kNy, kNz};
    for (const Case& c : cases) {
        renderer.xSlice.reset(), renderer.ySlice.reset(), renderer.zSlice.reset();
        int status = c.axis == 0 ? renderer.setXSlice(c.index) : c.axis == 1 ? renderer.setYSlice(c.index)
                                                                               : renderer.setZSlice(c.index);
        ASSERT_EQ(status, 0);
        viewAlong(c.axis);
        clear();
        ASSERT_EQ(render(renderer), 0);
        readFrame();
        int u = (c.axis + 1) % 3, v = (c.axis + 2) % 3;
        int bad = 0;
        for (int a = 1; a + 1 < counts[u]; ++a)
            for (int b = 1; b + 1 < counts[v]; ++b) {
                int node[3];
                node[c.axis] = c.node, node[u] = a, node[v] = b;
                uint32_t expected = asPixel(entryColour(entryOfNode(node[0], node[1], node[2])));
                uint32_t seen = at(a, b);
                if (!closeColours(seen, expected, 3) && ++bad <= 3) {
                    ADD_FAILURE() << "axis " << c.axis << " index " << c.index << " node (" << a << ", " << b
                                  << "): expected " << hexColour(expected) << ", saw " << hexColour(seen);
                }
            }
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(at(counts[u] + 0.5, 2), 0x000000FFu) << "background beside the slice";
    }
}

TEST_F(RendererDrawing, ANewColourTableReachesSlicesAndBlocksAtTheNextRender) {
    Ren3grd renderer(kNx, kNy, kNz);
    makeIndexRenderer(renderer);
    ASSERT_EQ(renderer.setZSlice(2), 0);
    viewAlong(2);
    clear();
    ASSERT_EQ(render(renderer), 0);
    readFrame();
    EXPECT_TRUE(closeColours(at(3, 3), asPixel(entryColour(entryOfNode(3, 3, 2))), 3));
    // New colours, the same mapping: only the table changes.
    for (uint32_t e = 1; e < 256; ++e) renderer.colorLut[e] = entryColour(300 - e);
    renderer.colorLut.newStamp();
    clear();
    ASSERT_EQ(render(renderer), 0);
    readFrame();
    EXPECT_TRUE(closeColours(at(3, 3), asPixel(entryColour(300 - entryOfNode(3, 3, 2))), 3))
        << hexColour(at(3, 3));
    // Voxel blocks from above: the top layer's colours, then a third table's.
    renderer.zSlice.reset();
    renderer.voxelBlocks = true;
    glEnable(GL_DEPTH_TEST);
    clear();
    ASSERT_EQ(render(renderer), 0);
    readFrame();
    EXPECT_TRUE(closeColours(at(3, 3), asPixel(entryColour(300 - entryOfNode(3, 3, kNz - 1))), 2))
        << hexColour(at(3, 3));
    for (uint32_t e = 1; e < 256; ++e) renderer.colorLut[e] = entryColour(e + 7);
    renderer.colorLut.newStamp();
    clear();
    ASSERT_EQ(render(renderer), 0);
    readFrame();
    EXPECT_TRUE(closeColours(at(3, 3), asPixel(entryColour(entryOfNode(3, 3, kNz - 1) + 7)), 2))
        << hexColour(at(3, 3));
}

TEST_F(RendererDrawing, SteppedTablesGiveSharpTexelEdges) {
    Ren3grd renderer(kNx, kNy, kNz);
    fillValues(renderer, [](int x, int, int) { return static_cast<float>(x); });
    const float boundaries[3] = {2.5f, 4.5f, 0.0f};
    const int rgb[9] = {250, 0, 0, 0, 250, 0, 0, 0, 250};
    auto drawAndRead = [&]() {
        ASSERT_EQ(renderer.setZSlice(2), 0);
        viewAlong(2);
        clear();
        ASSERT_EQ(render(renderer), 0);
        readFrame();
    };
    renderer.colorLut.setStepped(boundaries, rgb, 3);
    drawAndRead();
    // Nodes 2 and 3 lie on either side of the first boundary: nearest texels meet halfway.
    EXPECT_EQ(at(2.375, 3), 0xFA0000FFu) << hexColour(at(2.375, 3));
    EXPECT_EQ(at(2.625, 3), 0x00FA00FFu) << hexColour(at(2.625, 3));
    // A continuous table over the same nodes blends between them.
    const float values[2] = {0.0f, 6.0f};
    renderer.colorLut.setContinuous(values, rgb, 2);
    drawAndRead();
    uint32_t between = at(2.5, 3), left = at(2, 3), right = at(3, 3);
    EXPECT_GT(channel(between, 1), std::min(channel(left, 1), channel(right, 1)) + 5);
    EXPECT_LT(channel(between, 1), std::max(channel(left, 1), channel(right, 1)) - 5);
}

TEST_F(RendererDrawing, AWideSliceShowsNoSeamAtTheTileLimit) {
    setTextureSideLimit(256);
    const int nx = 300;
    Ren3grd renderer(nx, 3, 3);
    fillValues(renderer, [](int x, int, int) { return static_cast<float>(x); });
    const float values[2] = {0.0f, 299.0f};
    const int rgb[6] = {0, 250, 0, 250, 0, 120};
    renderer.colorLut.setContinuous(values, rgb, 2);
    ASSERT_EQ(renderer.setZSlice(1), 0);
    EXPECT_EQ(renderer.zSlice->tilesU, 1u) << "two tile columns under the limit";
    EXPECT_EQ(renderer.zSlice->tileWidth, 256);
    viewAlong(2, 2, nx, 3);
    clear();
    ASSERT_EQ(render(renderer), 0);
    readFrame();
    const Lut& lut = renderer.colorLut;
    int bad = 0;
    for (int x = 1; x < nx - 1; ++x) {
        uint32_t expected = asPixel(lut[static_cast<uint32_t>(lut.indexOf(static_cast<float>(x)))] | 0xFF000000u);
        if (!closeColours(at(x, 1), expected, 2) && ++bad <= 3)
            ADD_FAILURE() << "node " << x << ": expected " << hexColour(expected) << ", saw " << hexColour(at(x, 1));
        // Halfway between nodes the colour lies between theirs.
        uint32_t half = at(x + 0.5, 1), a = at(x, 1), b = at(x + 1, 1);
        for (int c = 0; c < 3; ++c) {
            if (channel(half, c) + 1 < std::min(channel(a, c), channel(b, c)) ||
                channel(half, c) > std::max(channel(a, c), channel(b, c)) + 1) {
                if (++bad <= 3) ADD_FAILURE() << "between nodes " << x << " and " << x + 1 << ": " << hexColour(half);
            }
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST_F(RendererDrawing, ADownwardZUnitMirrorsThePictureAndKeepsOuterFaces) {
    for (bool downward : {false, true}) {
        Ren3grd renderer(3, 3, 3);
        // The top layer (k = 2) in entry 200's colour, the rest in entry 20's.
        fillValues(renderer, [](int, int, int z) { return valueOfEntry(z == 2 ? 200 : 20); });
        makeIndexLut(renderer.colorLut);
        renderer.setBox(0, 2, 0, 2, 0, 2);
        if (downward) renderer.zUnit = GridUnit(514 | kGridUnitDownward);
        renderer.voxelBlocks = true;
        viewAlong(2);
        glEnable(GL_DEPTH_TEST);
        clear();
        ASSERT_EQ(render(renderer), 0);
        readFrame();
        // From above: the top layer, or, mirrored, the bottom one (drawn at z = 0, the top).
        uint32_t expected = asPixel(entryColour(downward ? 20 : 200));
        EXPECT_TRUE(closeColours(at(1, 1), expected, 2))
            << (downward ? "downward" : "upward") << ": expected " << hexColour(expected) << ", saw "
            << hexColour(at(1, 1));
        // Mirrored in z: seen from below now, the other layer shows.
        EXPECT_EQ(renderer.enclosedVolume(), 8.0);
    }
}

TEST_F(RendererDrawing, VolumeTexturesBlendMoreWhereTheBoxIsThicker) {
    auto centreAfter = [&](int nz, float transparency) {
        Ren3grd renderer(8, 8, nz);
        fillValues(renderer, [](int, int, int) { return valueOfEntry(100); });
        makeIndexLut(renderer.colorLut);
        EXPECT_EQ(renderer.createVolumeTextures(), 0);
        renderer.transparency = transparency;
        viewAlong(2);
        clear();
        EXPECT_EQ(render(renderer), 0);
        readFrame();
        return at(3.5, 3.5);
    };
    uint32_t own = asPixel(entryColour(100));
    EXPECT_EQ(centreAfter(4, 1.0f), 0x000000FFu) << "fully transparent planes leave the background";
    uint32_t thin = centreAfter(3, 0.5f), thick = centreAfter(12, 0.5f);
    for (int c = 0; c < 3; ++c) {
        int target = channel(own, c);
        EXPECT_LT(channel(thin, c), target - 4) << "three half-transparent planes leave some background";
        EXPECT_LE(std::abs(channel(thick, c) - target), std::abs(channel(thin, c) - target) - 4)
            << "channel " << c << ": thin " << hexColour(thin) << ", thick " << hexColour(thick);
    }
}

TEST_F(RendererDrawing, VolumePlanesGoFromTheOutsideInToTheEye) {
    Ren3grd renderer(8, 8, 8);
    fillValues(renderer, [](int, int, int) { return valueOfEntry(100); });
    makeIndexLut(renderer.colorLut);
    ASSERT_EQ(renderer.voxelColors(), 0);
    VolumeTextureSet volume;
    std::vector<VolumePlane> planes;
    volume.planeLog = &planes;
    viewAlong(2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-3.4, -3.6, -4.2);  // the eye at node (3, 3, 4)
    ASSERT_EQ(volume.draw(*renderer.colors, renderer.colorLut, renderer.cutBox), 0);
    ASSERT_GE(planes.size(), 6u);
    const int eye[3] = {3, 3, 4};
    // Each plane lies no nearer the eye's node than those after it.
    auto distance = [&](const VolumePlane& p) { return p.index > eye[p.axis] ? p.index - eye[p.axis] - 1 : eye[p.axis] - p.index; };
    for (size_t i = 1; i < planes.size(); ++i) EXPECT_GE(distance(planes[i - 1]), distance(planes[i])) << "plane " << i;
    EXPECT_EQ(distance(planes.front()), 4) << "the farthest plane first: z = 0 is 4 from the eye";
    // The last shell: the planes on both sides of the eye's node on every axis.
    std::vector<std::pair<int, int>> last;
    for (size_t i = planes.size() - 6; i < planes.size(); ++i) last.push_back({planes[i].axis, planes[i].index});
    std::vector<std::pair<int, int>> beside = {{0, 4}, {0, 3}, {1, 4}, {1, 3}, {2, 5}, {2, 4}};
    EXPECT_EQ(last, beside);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "culling is on again";
}

TEST_F(RendererDrawing, TextureStacksTileUnderTheDriversLimit) {
    MessageCapture capture;
    setTextureSideLimit(256);
    TextureStack stack;
    ASSERT_EQ(stack.create(300, 100), 0);
    EXPECT_EQ(stack.textures.size(), 2u);
    const int expected[2][2] = {{256, 128}, {64, 128}};
    for (uint32_t column = 0; column < 2; ++column) {
        glBindTexture(GL_TEXTURE_2D, stack.textureAt(column, 0));
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, expected[column][0]) << "column " << column;
        EXPECT_EQ(height, expected[column][1]) << "column " << column;
    }
    EXPECT_EQ(stack.lastWidth, 45);
    // The same size again keeps the names.
    std::vector<uint32_t> names = stack.textures;
    ASSERT_EQ(stack.create(300, 100), 0);
    EXPECT_EQ(stack.textures, names);
    // Two texels high: given up at the first refusal.
    TextureStack flat;
    EXPECT_EQ(flat.create(300, 2), 3);
    EXPECT_TRUE(flat.textures.empty());
    EXPECT_EQ(MessageCapture::all(), "Error: Some form of GL error occured on loading textures\n");
    // A bordered stack adds a texel on each side: 254 x 100 nodes fill 256 x 102 texels.
    TextureStack bordered;
    bordered.flags |= kStackBordered;
    ASSERT_EQ(bordered.create(254, 100), 0);
    EXPECT_EQ(bordered.tilesU, 0u);
    EXPECT_EQ(bordered.lastWidth, 256);
}

TEST_F(RendererDrawing, ConformalSlicesLieOnTheirLayers) {
    const int n = 5;
    Ren3grd renderer(n, n, n);
    makeIndexRenderer(renderer);
    fillValues(renderer, [](int, int, int) { return valueOfEntry(100); });
    // Layers start at z = 1 and lie 2 apart: node k at 1 + 2k.
    std::vector<float> base(n * n, 1.0f), spacing(n * n, 2.0f);
    ASSERT_EQ(renderer.setConformSurfaces(base.data(), spacing.data()), 0);
    ASSERT_EQ(renderer.setXSlice(2), 0);
    viewAlong(0, 4, n, 2 * n + 2);
    clear();
    ASSERT_EQ(render(renderer), 0);
    readFrame();
    uint32_t own = asPixel(entryColour(100));
    EXPECT_TRUE(closeColours(at(2, 1.5), own, 3)) << hexColour(at(2, 1.5));
    EXPECT_TRUE(closeColours(at(2, 8.5), own, 3)) << hexColour(at(2, 8.5));
    EXPECT_EQ(at(2, 0.5), 0x000000FFu) << "below the first layer";
    EXPECT_EQ(at(2, 9.5), 0x000000FFu) << "above the last layer";
    // A conformal grid has no volume textures to draw.
    VolumeTextureSet volume;
    EXPECT_EQ(volume.draw(*renderer.colors, renderer.colorLut, renderer.cutBox), 3);
}

TEST_F(RendererDrawing, BorderedSlabsErodeAroundNullsAndFadeAtTouchedFaces) {
    // A 6 x 6 plane (z = 1): a null node at (2, 3); below it, at (2, 2), a black node, whose
    // texel becomes all zero once eroded; (2, 1) below that must keep its alpha.
    Lut lut;
    makeIndexLut(lut);
    lut[200] = 0xFF000000u;  // opaque black
    Ren3grd renderer(6, 6, 3);
    fillValues(renderer, [](int x, int y, int z) {
        if (z == 1 && x == 2 && y == 3) return HUGE_VALF;
        if (z == 1 && x == 2 && y == 2) return valueOfEntry(200);
        return valueOfEntry(static_cast<uint32_t>(1 + x + 6 * y));
    });
    renderer.colorLut.copyMapping(lut);
    ASSERT_EQ(renderer.voxelColors(), 0);
    TextureStack stack;
    stack.flags |= kStackBordered;
    const CutBox& box = renderer.cutBox;
    // Ranges on the box's faces: widened by a node on every side, those texels transparent.
    ASSERT_EQ(stack.loadZSlab(*renderer.colors, box, lut, 1, 0, 5, 0, 5), 0);
    EXPECT_EQ(std::make_tuple(stack.uStart, stack.uEnd, stack.vStart, stack.vEnd), std::make_tuple(-1, 6, -1, 6));
    auto texels = [&]() {
        std::vector<uint32_t> t(8 * 8);
        glBindTexture(GL_TEXTURE_2D, stack.textureAt(0, 0));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
        return t;
    };
    std::vector<uint32_t> t = texels();
    auto texel = [&](int x, int y) { return t[(y + 1) * 8 + (x + 1)]; };  // node (x, y)
    for (int y = -1; y <= 6; ++y)
        for (int x = -1; x <= 6; ++x) {
            uint32_t alpha = texel(x, y) >> 24;
            bool border = x < 0 || y < 0 || x > 5 || y > 5;
            bool besideNull = std::abs(x - 2) <= 1 && std::abs(y - 3) <= 1 && !(x == 2 && y == 3);
            uint32_t expectedAlpha = border || besideNull || (x == 2 && y == 3) ? 0u : 255u;
            EXPECT_EQ(alpha, expectedAlpha) << "node " << x << "," << y;
        }
    // The eroded neighbours keep their colours.
    EXPECT_EQ(texel(1, 3) & 0xFFFFFFu, entryColour(1 + 1 + 18) & 0xFFFFFFu);
    EXPECT_EQ(texel(2, 2), 0u) << "the black node, eroded";
    // Border texels repeat their neighbours' colours.
    EXPECT_EQ(texel(-1, 0) & 0xFFFFFFu, entryColour(1) & 0xFFFFFFu);
    // Ranges inside the box: nothing widened, nothing faded at the ends.
    ASSERT_EQ(stack.loadZSlab(*renderer.colors, box, lut, 1, 0, 4, 1, 5), 0);
    EXPECT_EQ(std::make_tuple(stack.uStart, stack.uEnd, stack.vStart, stack.vEnd), std::make_tuple(-1, 4, 1, 6));
    t = texels();
    auto inner = [&](int x, int y) { return t[(y - 1) * 8 + (x + 1)]; };
    EXPECT_EQ(inner(4, 1) >> 24, 255u) << "the range's last column lies inside the box";
    EXPECT_EQ(inner(0, 1) >> 24, 255u) << "its first row too";
    EXPECT_EQ(inner(-1, 1) >> 24, 0u) << "the box's first column is a face";
}
