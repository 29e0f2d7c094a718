// Data models drawn off screen and read back: points in every colour mode, lines broken by
// hidden points and missing Z values, segments clipped to the range box with their dashed
// outer parts, Z sticks, symbols and their sizes, and picking by selection names.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "color/color_tables.h"
#include "data_drawing_support.h"
#include "scatter/point_records.h"
#include "scatter/time_animation.h"
#include "support/offscreen_target.h"

using namespace drawtest;

namespace {

constexpr int kSize = 200;

// An off-screen target showing world x -10..10 across and, seen from the side, z -10..10
// up (or y up when looking down).
class DrawingGl : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ASSERT_TRUE(testsupport::openOffscreenTarget(target, kSize, kSize));
        glViewport(0, 0, kSize, kSize);
        gDataDraw.lineAntialias = 0;
        gDataDraw.lineClipDashed = 0;
    }
    void frame(bool side) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (side) glRotated(-90.0, 1, 0, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_DITHER);
    }
    void draw(ModelData& model, bool side = false) {
        frame(side);
        model.display->draw();
        glFinish();
        pixels.assign(kSize * kSize * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    // The pixel at the world place (a, b) of the view (x and y, or x and z from the side).
    std::vector<int> at(double a, double b) const {
        int px = static_cast<int>((a + 10.0) / 20.0 * kSize), py = static_cast<int>((b + 10.0) / 20.0 * kSize);
        const unsigned char* p = &pixels[(static_cast<size_t>(py) * kSize + px) * 3];
        return {p[0], p[1], p[2]};
    }
    // Any pixel of the 3 x 3 around the place is not black.
    bool lit(double a, double b) const {
        const double step = 20.0 / kSize;
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                std::vector<int> p = at(a + i * step, b + j * step);
                if (p[0] + p[1] + p[2] > 0) return true;
            }
        }
        return false;
    }
    // Lit pixels along the view's row at b from a0 to a1.
    int litAlong(double a0, double a1, double b) const {
        int count = 0;
        for (double a = a0; a <= a1; a += 20.0 / kSize) count += lit(a, b) ? 1 : 0;
        return count;
    }
    testsupport::OffscreenTargetPtr target;
    std::vector<unsigned char> pixels;
};

std::vector<int> rgb(const RgbColor& c) { return {c.red, c.green, c.blue}; }

}  // namespace

TEST_F(DrawingGl, APointPerModeInItsTableColour) {
    // Two points so that the data box has extent; the point at (0, 0) is read back.
    auto model = load("m.pdat", header({"x", "y", "z meters", "p", "featurecol integer", "symcolor integer",
                                        "zonecol integer", "time"}) +
                                    "-5 -5 -5 1 3 2 4 1\n5 5 5 1 3 2 4 1\n");
    ASSERT_TRUE(model);
    model->display->pointDisplay = 1;
    model->display->pointSizeFactor = 3.0f;
    gDataDraw.zLevels = {-1.0};
    unsigned char palette[3];
    getPaletteColor(2, palette);
    struct Case {
        int mode;
        std::vector<int> colour;
    } cases[] = {
        {kColorByFeature, rgb(gFeatureColorTable[2])},
        {kColorByProperty, rgb(model->property->valueColor(1.0))},
        {kColorBySymbol, {palette[0], palette[1], palette[2]}},
        {kColorByTime, rgb(gTimeColorTable[0])},
        {kColorUniform, rgb(gUniformColorTable[model->display->orderingKeys[0]])},
        {kColorByZ, rgb(gZColorTable[1])},
        {kColorByZone, rgb(gZoneColorTable[3])},
    };
    for (const Case& c : cases) {
        model->display->colorMode = c.mode;
        model->changeRequests |= 2;
        draw(*model);
        EXPECT_EQ(at(5, 5), c.colour) << "mode " << c.mode;
        EXPECT_TRUE(lit(5, 5)) << "mode " << c.mode << " draws a colour";
        EXPECT_FALSE(lit(0, 0)) << "nothing between the points";
    }
    // A frame without change draws the kept arrays: the same picture.
    draw(*model);
    EXPECT_EQ(at(5, 5), rgb(gZoneColorTable[3]));
}

TEST_F(DrawingGl, HiddenPointsAndMissingZBreakLines) {
    // Seen from the side: line A along x at z = -5 (z) and z = 5 (z2); its middle point is
    // hidden by the feature filter, and the point at x = 6 has no z2.
    auto model = load("l.dat", header({"x", "y", "z meters", "z2 meters", "lineid non-numeric",
                                       "featureid non-numeric"}) +
                                   "-8 0 -5 5 A a\n-2 0 -5 5 A a\n0 0 -5 5 A b\n2 0 -5 5 A a\n6 0 -5 \"\" A a\n"
                                   "8 0 -5 5 A a\n",
                       "\"z\" \"z2\"");
    ASSERT_TRUE(model);
    model->display->pointDisplay = 1;
    model->featureIds->find("b")->shown = 0;
    model->changeRequests |= 8;
    draw(*model, true);
    EXPECT_TRUE(lit(-5, -5)) << "segment -8 .. -2 of z";
    EXPECT_FALSE(lit(-1, -5)) << "no segment reaches the hidden point";
    EXPECT_FALSE(lit(1, -5));
    EXPECT_TRUE(lit(4, -5)) << "z keeps its segment 2 .. 6";
    EXPECT_TRUE(lit(7, -5));
    EXPECT_TRUE(lit(-5, 5)) << "segment -8 .. -2 of z2";
    EXPECT_FALSE(lit(4, 5)) << "the missing z2 breaks only its own column";
    EXPECT_FALSE(lit(7, 5));
}

TEST_F(DrawingGl, SegmentsStopAtTheRangeBoxOrDashBeyondIt) {
    auto model = load("c.dat", header({"x", "y", "z meters", "lineid non-numeric"}) + "-8 0 0 A\n8 0 0 A\n");
    ASSERT_TRUE(model);
    model->display->pointDisplay = 1;
    // The box ends at x = 2 (and at z = +-1): the segment leaves through its side face.
    const double box[6] = {-9, -1, -1, 2, 1, 1};
    std::copy(box, box + 6, gDataDraw.rangeBox);
    draw(*model);
    EXPECT_GT(litAlong(-7, 1.5, 0), 80) << "solid inside the box";
    EXPECT_EQ(litAlong(2.5, 7.5, 0), 0) << "nothing beyond the box";
    // With "lineclipdashed" and a data primary, the outer part is dashed.
    gDataDraw.lineClipDashed = 1;
    gDataDraw.dataPrimary = 1;
    draw(*model);
    int outer = litAlong(2.5, 7.5, 0);
    EXPECT_GT(outer, 10);
    EXPECT_LT(outer, 45) << "dashed, not solid";
    EXPECT_GT(litAlong(-7, 1.5, 0), 80);
}

TEST_F(DrawingGl, SticksJoinTheZValuesOfAWell) {
    auto model = load("s.dat", header({"x", "y", "z meters", "z2 meters", "wellid non-numeric"}) +
                                   "-5 0 -6 4 W1\n5 0 -2 6 W2\n",
                       "\"z\" \"z2\"");
    ASSERT_TRUE(model);
    model->display->pointDisplay = 1;
    draw(*model, true);
    EXPECT_TRUE(lit(-5, 0)) << "the stick of W1 from -6 to 4";
    EXPECT_TRUE(lit(5, 3));
    EXPECT_FALSE(lit(5, -4)) << "W2's stick starts at -2";
    EXPECT_FALSE(lit(0, 0)) << "no line joins the two wells";
}

TEST_F(DrawingGl, SymbolsAndTheirSizes) {
    // From the side: a cube (dip missing), a dip symbol (flat disc, dip 0) and an
    // interpolated well point drawn at 0.75 of its neighbour's size.
    auto model = load("y.dat", header({"x", "y", "z meters", "dip", "dipazm", "orig_pt integer"}) +
                                   "-6 0 0 \"\" 0 1\n0 0 0 0 0 1\n6 0 0 \"\" 0 0\n");
    ASSERT_TRUE(model);
    model->display->defaultSymbolSize = 1.0;
    gDataDraw.viewRadius = 100.0;
    draw(*model, true);
    auto columnHeight = [&](double a) {
        int count = 0;
        for (double b = -9.9; b < 9.9; b += 0.1) count += lit(a, b) ? 1 : 0;
        return count;
    };
    auto rowWidth = [&](double a0, double a1) { return litAlong(a0, a1, 0.0); };
    EXPECT_NEAR(columnHeight(-6), 20, 2) << "a cube of half size 1";
    EXPECT_GT(rowWidth(-3, 3), 20) << "the dip symbol is wide";
    EXPECT_LT(columnHeight(0), 8) << "and flat";
    EXPECT_NEAR(static_cast<double>(rowWidth(4, 8)) / rowWidth(-8, -4), 0.75, 0.1);
}

TEST_F(DrawingGl, PickNamesFindLineCountAndZColumn) {
    auto model = load("k.dat", header({"x", "y", "z meters", "z2 meters", "lineid non-numeric"}) +
                                   "-6 0 -5 5 A\n-2 0 -5 5 A\n2 0 -5 5 B\n6 0 -5 5 B\n",
                       "\"z\" \"z2\"");
    ASSERT_TRUE(model);
    model->display->pointDisplay = 1;
    model->display->pointSizeFactor = 2.0f;
    draw(*model, true);
    // Select around the point of line B at x = 6, z = 5 (its second Z column).
    GLuint buffer[256];
    glSelectBuffer(256, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    GLint viewport[4] = {0, 0, kSize, kSize};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double px = (6.0 + 10.0) / 20.0 * kSize, py = (5.0 + 10.0) / 20.0 * kSize;
    // gluPickMatrix without GLU: a 4-pixel window around (px, py).
    glTranslated((viewport[2] - 2.0 * (px - viewport[0])) / 4.0, (viewport[3] - 2.0 * (py - viewport[1])) / 4.0, 0);
    glScaled(viewport[2] / 4.0, viewport[3] / 4.0, 1.0);
    glOrtho(-10, 10, -10, 10, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-90.0, 1, 0, 0);
    unsigned next = model->drawPickNames(100);
    GLint hits = glRenderMode(GL_RENDER);
    EXPECT_EQ(next, 108u) << "a name per drawn Z value";
    ASSERT_EQ(hits, 1);
    DataPickRecord record;
    ASSERT_EQ(model->findPickedPoint(buffer[3], &record), 1);
    EXPECT_EQ(record.lineIndex, 1);
    EXPECT_EQ(record.count, 4) << "the fourth drawn Z value of line B";
    EXPECT_EQ(record.zIndex, 1);
    EXPECT_DOUBLE_EQ(record.point->coordinates->x + model->origin[0], 6.0);
    EXPECT_EQ(model->findPickedPoint(99, &record), 0);
    EXPECT_EQ(model->findPickedPoint(108, &record), 0);
}

TEST_F(DrawingGl, GrowingLinesEndExactlyAtTimeMax) {
    auto model = load("g.dat", header({"x", "y", "z meters", "lineid non-numeric", "time"}) +
                                   "-8 0 0 A 0\n0 0 0 A 5\n8 0 0 A 10\n",
                       "\"z\"");
    ASSERT_TRUE(model);
    TimeRole& role = *model->time;
    ASSERT_EQ(role.timeOrder, 1);
    EXPECT_FLOAT_EQ(role.timeStep, 1.0f);
    model->display->pointDisplay = 1;
    draw(*model);  // the first picture gives the points their colours
    for (float step : {1.0f, 3.0f}) {
        frame(false);
        role.timeStep = step;
        role.startAnimation();
        role.beginPointSequence();
        std::vector<float> times;
        while (role.running) {
            times.push_back(role.currentTime);
            role.stepPointSequence();
        }
        role.endPointSequence();
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(times.back(), 10.0f) << "the last frame is at time max exactly";
        EXPECT_EQ(times.size(), step == 1.0f ? 11u : 5u);
    }
    // The whole line has grown: the segment between the first two points shows.
    glFinish();
    pixels.assign(kSize * kSize * 3, 0);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_TRUE(lit(-4, 0));
    EXPECT_TRUE(lit(4, 0));
}

TEST_F(DrawingGl, AStepBackGrowsEachLineToTheTimeAndNoFurther) {
    // A is grown whole by time 8 and bends through (0, -8); B runs from 6 to 10; C begins at 9.
    auto model = load("b.dat", header({"x", "y", "z meters", "lineid non-numeric", "time"}) +
                                   "-8 -5 0 A 0\n0 -8 0 A 4\n8 -5 0 A 8\n"
                                   "-8 5 0 B 6\n0 5 0 B 8\n8 5 0 B 10\n"
                                   "-8 0 0 C 9\n8 0 0 C 10\n",
                       "\"z\"");
    ASSERT_TRUE(model);
    TimeRole& role = *model->time;
    ASSERT_EQ(role.timeOrder, 1);
    model->display->pointDisplay = 1;
    draw(*model);  // colours
    const TimeAnimationHooks saved = gTimeAnimation;
    frame(false);
    role.startAnimation();
    role.beginPointSequence();
    while (role.running && role.currentTime < 9.5f) role.stepPointSequence();
    ASSERT_TRUE(role.running);
    // Left, as the user steps back from time 10: the frame is drawn afresh (here: cleared)
    // and the lines grow again to time 8.
    gTimeAnimation.autoSequence = 0;
    gTimeAnimation.nextKeyEvent = [](int, int* code, int* pressed) {
        *code = 37;
        *pressed = 0;
        return 1;
    };
    frame(false);
    role.stepPointSequence();
    gTimeAnimation = saved;
    EXPECT_FLOAT_EQ(role.currentTime, 9.0f) << "drawn at 8, the next step due";
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_TRUE(lit(0, -8)) << "A grown whole";
    EXPECT_FALSE(lit(0, -5)) << "no chord from A's first point to its last";
    EXPECT_TRUE(lit(-4, 5)) << "B grown from 6 to 8";
    EXPECT_FALSE(lit(4, 5)) << "B not beyond 8";
    EXPECT_FALSE(lit(-8, 0)) << "C not begun";
    EXPECT_FALSE(lit(-9, 0)) << "nothing drawn back from where C stood at 9";
    role.running = 0;
    role.endPointSequence();
}

TEST_F(DrawingGl, FrontPointsShowEachLineAtTheCurrentTime) {
    auto model = load("f.dat", header({"x", "y", "z meters", "lineid non-numeric", "time"}) +
                                   "-8 0 0 A 0\n0 0 0 A 5\n8 0 0 A 10\n",
                       "\"z\"");
    ASSERT_TRUE(model);
    model->display->pointDisplay = 1;
    model->display->pointSizeFactor = 2.0f;
    draw(*model);  // colours
    TimeRole& role = *model->time;
    role.resetCursors(0);
    role.currentTime = 2.5f;
    frame(false);
    role.drawFrontPoints();
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_TRUE(lit(-4, 0)) << "halfway between the points of times 0 and 5";
    EXPECT_FALSE(lit(-8, 0));
    EXPECT_FALSE(lit(0, 0));
    EXPECT_EQ(model->lines->next->snapshot->point->coordinates->x + model->origin[0], -8.0)
        << "the cursor stays on the last point reached";
    // At time 5 exactly the point itself is drawn.
    role.currentTime = 5.0f;
    frame(false);
    role.drawFrontPoints();
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_TRUE(lit(0, 0));
    EXPECT_FALSE(lit(-4, 0));
}
