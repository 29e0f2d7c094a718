// The scene furniture drawn under Xvfb: the axes box's margins and colours, the rotation axes
// and markers of a turned frame, the slice markers
// and chair markers, the tick lattice on the front side, the 3D cursor with its scale bars,
// ruler disks and marks, the orientation triad's letters, and a well display's curve and fill
// on its ribbon (also after a rotation made with the real pointer).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "data/space.h"
#include "loaded_viewer.h"
#include "platform/events.h"
#include "support/gl_window_fixture.h"
#include "support/scratch_dir.h"
#include "support/one_press.h"
#include "support/xtest_driver.h"
#include "tools/lib/bwd_writer.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/axis_labels.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/cursor_drawing.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/orientation_triad.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/scene_furniture.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

// The size of the viewport, the read-back and the bounds in at(). It matches the 800x600 geometry
// SetUp() opens the main window with, so a change to one needs the same change to the other.
constexpr int kWidth = 800, kHeight = 600;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// One line or polygon vertex as GL feedback reports it: window x, y, depth and colour.
struct FeedbackVertex {
    float x, y, z;
    float color[4];
};
// A line segment holds exactly two vertices. A polygon holds as many as feedback reported after
// clipping, so its count may differ from what was sent to GL.
struct FeedbackPrimitive {
    bool polygon = false;
    std::vector<FeedbackVertex> vertices;
};

// Runs draw in feedback mode and returns its lines and polygons.
std::vector<FeedbackPrimitive> captureFeedback(const std::function<void()>& draw) {
    // A line takes 15 floats (a token and two vertices of 7), so the 4,194,304 entries hold about
    // 279,000 segments.
    std::vector<GLfloat> buffer(4 * 1024 * 1024);
    // GL requires the buffer to be named before feedback mode is entered. GL_3D_COLOR in RGBA mode
    // yields 7 floats a vertex, which is the stride vertexAt steps by.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number on
    // overflow. In that case the loop below does not run and the caller gets an empty list along
    // with the failure.
    const GLint count = glRenderMode(GL_RENDER);
    EXPECT_GE(count, 0) << "feedback buffer overflow";
    std::vector<FeedbackPrimitive> out;
    // Reads one vertex at i and moves i past it. The caller's index is taken by reference, so
    // successive calls walk through the buffer.
    auto vertexAt = [&](GLint& i) {
        FeedbackVertex v{buffer[i], buffer[i + 1], buffer[i + 2], {buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]}};
        i += 7;
        return v;
    };
    for (GLint i = 0; i < count;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        FeedbackPrimitive primitive;
        // A strip or loop arrives as one token per segment. The reset variant marks a segment
        // where the stipple pattern starts again and has the same layout, so both count as plain
        // lines.
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            primitive.vertices.push_back(vertexAt(i));
            primitive.vertices.push_back(vertexAt(i));
        } else if (token == GL_POLYGON_TOKEN) {
            const GLint n = static_cast<GLint>(buffer[i++]);
            primitive.polygon = true;
            for (GLint k = 0; k < n; ++k) primitive.vertices.push_back(vertexAt(i));
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            // These records carry a single vertex. It is read and dropped so that i lands on the
            // next token.
            vertexAt(i);
            continue;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            // A pass-through marker is followed by one user value and no vertex.
            ++i;
            continue;
        } else {
            ADD_FAILURE() << "unknown feedback token " << token;
            // The length of an unknown record cannot be told, so parsing stops here; the
            // primitives collected so far are still returned.
            break;
        }
        out.push_back(primitive);
    }
    return out;
}

// Compares with a tolerance of 0.01, about 2.5 steps of 255, because feedback colours are floats.
// Alpha is ignored. The pixel tests, in contrast, compare bytes exactly through Rgb.
bool sameColor(const FeedbackVertex& v, int r, int g, int b) {
    return std::fabs(v.color[0] - r / 255.0f) < 0.01f && std::fabs(v.color[1] - g / 255.0f) < 0.01f &&
           std::fabs(v.color[2] - b / 255.0f) < 0.01f;
}

}  // namespace

// ---- a scene of furniture alone -----------------------------------------------------------------

class FurnitureGl : public testing::Test {
protected:
    // The viewer keeps its state in globals, so they are put back to their defaults here before
    // each test sets what it needs. The windows come first because the window record is fetched
    // and changed further down.
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
        testsupport::drainMessages();
        gDisplaySettings = DisplaySettings();
        // Smoothed lines would blend with the background, and the exact colour matches in count()
        // and near() would miss them.
        gDisplaySettings.lineantialias = 0;
        gDisplaySettings.axeslabels = 0;
        gModelSettings = ModelDependentSettings();
        gSceneSwitches = SceneSwitches();
        gSceneLayers = SceneLayers();
        installSceneFurniture();
        gBackgroundColors = BackgroundColors();
        // A colour chosen for these tests; those that look for axes edges or labels compare with
        // the same 0, 200, 255.
        gBackgroundColors.axes = RgbColor{0, 200, 255};
        record = getWindowRecord(kMainWindowId);
        record->infoBox.visible = 0;
        // The default model: scene coordinates are taken from its centre (50, 50, 25), so they run
        // from -50 to 50 in X and Y and from -25 to 25 in Z.
        setExtents(0, 0, 0, 100, 100, 50);
        setAzimuth(65.0f, -1);
        setInclination(35.0f, -1);
        setZoom(2.0f, -1);
        gRedrawSuppressed = 0;
        gManipulationFrame = 0;
        // With 0 a cursor mark selected before the first draw() stays selected in it.
        // RedCursorAndAWhiteSelectedMark sets 1 to see the selection dropped.
        gFrameDrawn = 0;
    }
    // Runs for tests without a well display too. The windows are closed last, after the state that
    // scenes are drawn from has been put back.
    void TearDown() override {
        unloadWellDisplay();
        gSceneLayers = SceneLayers();
        gModelSettings = ModelDependentSettings();
        gDisplaySettings = DisplaySettings();
        gSelectedCursorMark = 0;
        testsupport::closeViewerWindows();
    }

    // The model box with its cuts at the extents and the range box around it.
    void setExtents(double x0, double y0, double z0, double x1, double y1, double z1) {
        // The steps below read gModelBounds, so the extents must be set first. For 0..100, 0..100,
        // 0..50 the cuts go to those limits, and the chair slices and the look point to 50, 50,
        // 25.
        setModelExtents(x0, y0, z0, x1, y1, z1);
        setSliceRangesToExtents();
        for (int axis = 0; axis < 3; ++axis) {
            setSliceMin(axis, gModelBounds.minimum[axis]);
            setSliceMax(axis, gModelBounds.maximum[axis]);
            setChairSlice(axis, gModelBounds.center[axis]);
        }
        setLookPoint(gModelBounds.center[0], gModelBounds.center[1], gModelBounds.center[2], 0, -1);
        updateRangeBox();
    }

    // The scene drawn into the back buffer and read back.
    void draw() {
        makeWindowCurrent(kMainWindowId);
        // The frame is drawn to and read from the back buffer with no swap in this method, since a
        // swap would leave the back buffer's contents undefined.
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, kWidth, kHeight);
        drawScene();
        glFinish();
        glReadBuffer(GL_BACK);
        // Rows are packed without padding, as the index arithmetic in at() expects.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Sizes the buffer as well as clearing it. LatticeLiesOnTheFrontSide later reads pixels
        // into it directly and depends on that size.
        pixels.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Rows count up from the bottom, as glReadPixels stores them and gluProject reports them.
    // Outside the window the result is -1, -1, -1, which equals no real pixel, so searches near an
    // edge need no clipping.
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return {-1, -1, -1};
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Both ends are inclusive. A reversed range counts nothing, so callers whose corners may come
    // in either order sort them first.
    int count(const Rgb& c, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += at(x, y) == c;
        return n;
    }
    int countAll(const Rgb& c) const { return count(c, 0, 0, kWidth - 1, kHeight - 1); }
    // Searches a square of 2 * radius + 1 pixels a side: 5 x 5 by default, the single pixel for a
    // radius of 0.
    bool near(const Rgb& c, int x, int y, int radius = 2) const { return count(c, x - radius, y - radius, x + radius, y + radius) > 0; }

    // Window pixel of a scene point in the projection the furniture is drawn in.
    void project(const double p[3], int& x, int& y) {
        // Replaces the current GL matrices with those for the view as set at this moment, so a
        // point projected before a change of zoom or angle no longer fits a picture drawn after
        // it.
        setupModelProjection(kMainWindowId, 0, 1);
        double model[16], proj[16], wx, wy, wz;
        GLint viewport[4] = {0, 0, kWidth, kHeight};
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        gluProject(p[0], p[1], p[2], model, proj, viewport, &wx, &wy, &wz);
        x = static_cast<int>(std::lround(wx));
        y = static_cast<int>(std::lround(wy));
    }

    // Pixels of colour c met along a short run across the segment a-b at its middle.
    int widthAcross(const double a[3], const double b[3], const Rgb& c) {
        int ax, ay, bx, by;
        project(a, ax, ay);
        project(b, bx, by);
        const int mx = (ax + bx) / 2, my = (ay + by) / 2;
        // The run goes up and down for a flat segment and sideways for a steep one. It spans 11
        // pixels, so another line of the same colour within 5 pixels of the middle would be
        // counted too.
        const bool mostlyHorizontal = std::abs(bx - ax) > std::abs(by - ay);
        int n = 0;
        for (int k = -5; k <= 5; ++k) n += mostlyHorizontal ? at(mx, my + k) == c : at(mx + k, my) == c;
        return n;
    }

    WindowRecord* record = nullptr;
    std::vector<unsigned char> pixels;
};

TEST_F(FurnitureGl, AxesBoxMarginsAndItsOriginEdges) {
    // A box of 600 x 1200 x 60 lies 1, 2 and 0.1 units outside the model on each side.
    setExtents(0, 0, 0, 600, 1200, 60);
    gDisplaySettings.axesoriginrgb[0] = 255;
    gDisplaySettings.axesoriginrgb[1] = 255;
    gDisplaySettings.axesoriginrgb[2] = 0;
    makeWindowCurrent(kMainWindowId);
    // Feedback coordinates are not limited by the window's size, so a round 1000 keeps the way
    // back simple. The scaling below puts the box well inside the clip volume, where no edge is
    // cut.
    glViewport(0, 0, 1000, 1000);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(1.0 / 1000.0, 1.0 / 1000.0, 1.0 / 100.0);
    const auto primitives = captureFeedback([] { drawAxesBox(-300, 300, -600, 600, -30, 30); });
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    int originEdges = 0, boxEdges = 0;
    for (const FeedbackPrimitive& p : primitives) {
        for (const FeedbackVertex& v : p.vertices) {
            // Undoes viewport and scaling. For x = -301 the scaled value is -0.301 and the window
            // x 349.5; 349.5 / 500 - 1 = -0.301, times 1000 gives -301 again. Depth runs from 0 to
            // 1, hence the factor of 2.
            const double scene[3] = {(v.x / 500.0 - 1.0) * 1000.0, (v.y / 500.0 - 1.0) * 1000.0, (v.z * 2.0 - 1.0) * 100.0};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], scene[k]);
                hi[k] = std::max(hi[k], scene[k]);
            }
        }
        if (sameColor(p.vertices[0], 255, 255, 0)) ++originEdges;
        if (sameColor(p.vertices[0], 0, 200, 255)) ++boxEdges;
    }
    EXPECT_NEAR(lo[0], -301.0, 0.01);
    EXPECT_NEAR(hi[0], 301.0, 0.01);
    EXPECT_NEAR(lo[1], -602.0, 0.01);
    EXPECT_NEAR(hi[1], 602.0, 0.01);
    EXPECT_NEAR(lo[2], -30.1, 0.001);
    EXPECT_NEAR(hi[2], 30.1, 0.001);
    // The twelve edges of a box split into three that meet at the origin corner and nine others.
    // The counts also require one segment per edge, so a wider edge cannot be made of several
    // parallel lines.
    EXPECT_EQ(originEdges, 3);
    EXPECT_EQ(boxEdges, 9);
}

TEST_F(FurnitureGl, OriginEdgesAreAtLeastTwoPixelsWideInTheirColour) {
    // Asks for one pixel, below the minimum of two that the origin edges are expected to keep.
    setAxesLineWidth(1);
    gDisplaySettings.slicemarkers = 0;
    draw();
    const Rgb origin{255, 255, 0}, box{0, 200, 255};
    const double* lo = gModelBounds.minusHalfRange;
    const double* hi = gModelBounds.plusHalfRange;
    // The margin is a 600th of the range on each side, as in the test above: 0.167 in X and Y and
    // 0.083 in Z here. Without it the projected edges would be those of the model box and not of
    // the axes box.
    const double m[3] = {100.0 / 600.0, 100.0 / 600.0, 50.0 / 600.0};
    const double corner[3] = {lo[0] - m[0], lo[1] - m[1], lo[2] - m[2]};
    const double alongX[3] = {hi[0] + m[0], lo[1] - m[1], lo[2] - m[2]};
    EXPECT_GE(widthAcross(corner, alongX, origin), 2) << "the X origin edge";
    // This edge runs along X at the far Y and the top, so it does not touch the origin corner and
    // must keep the plain axes colour and width.
    const double top0[3] = {lo[0] - m[0], hi[1] + m[1], hi[2] + m[2]};
    const double top1[3] = {hi[0] + m[0], hi[1] + m[1], hi[2] + m[2]};
    EXPECT_EQ(widthAcross(top0, top1, box), 1) << "a box edge at axespixwid 1";
}

TEST_F(FurnitureGl, GoldChairMarkersOnlyInChairMode) {
    const Rgb gold{203, 180, 50}, marker{15, 150, 210};
    // Places the chair slices at 30, 30 and 15, away from the cuts at the extents that the
    // ordinary markers belong to.
    for (int axis = 0; axis < 3; ++axis) setChairSlice(axis, gModelBounds.minimum[axis] + 0.3 * gModelBounds.range[axis]);
    gDisplaySettings.chairmode = 0;
    draw();
    EXPECT_EQ(countAll(gold), 0);
    EXPECT_GT(countAll(marker), 20) << "the cut markers";
    gDisplaySettings.chairmode = 1;
    draw();
    EXPECT_GT(countAll(gold), 20);
}

TEST_F(FurnitureGl, LatticeLiesOnTheFrontSide) {
    gDisplaySettings.lattice = 1;
    gDisplaySettings.axes = 0;
    gModelSettings.latticepixwid = 1;
    // With ticks at multiples of 20 from a reference of 0, the Y tick at 20 gives the line that is
    // looked for below.
    gTickSettings.interval[0] = gTickSettings.interval[1] = 20.0;
    gTickSettings.interval[2] = 10.0;
    gTickSettings.reference[0] = gTickSettings.reference[1] = gTickSettings.reference[2] = 0.0;
    draw();
    ASSERT_EQ(record->cutOctant[2], 1) << "the eye is above the box";
    const Rgb green{0, 128, 0};
    // The first Y tick above 0 is 20: scene y -30 on the plane z = U (top), not on z = L.
    const double m = gModelBounds.viewRadius / 1000.0;
    const double top[3] = {0.0, -30.0, 25.0 + m}, bottom[3] = {0.0, -30.0, -25.0 - m};
    int tx, ty, bx, by;
    project(top, tx, ty);
    project(bottom, bx, by);
    EXPECT_TRUE(near(green, tx, ty)) << "a Z-plane line on the top at " << tx << "," << ty;
    EXPECT_FALSE(near(green, bx, by)) << "no Z-plane line at the bottom";
    record->cutOctant[2] = 2;  // the next frame classifies the eye again; drawn directly
    // drawScene() is bypassed because it would overwrite the value just set, so the window, the
    // projection and the clearing are done by hand. The count that follows covers the whole
    // window, so lines from planes across X or Y would fail it too.
    makeWindowCurrent(kMainWindowId);
    setupModelProjection(kMainWindowId, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawTickLattice();
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(countAll(green), 0) << "a front side of 2 draws no plane across Z";
}

TEST_F(FurnitureGl, RedCursorAndAWhiteSelectedMark) {
    gModelSettings.cursor3d = 1;
    gDisplaySettings.axes = 0;
    gDisplaySettings.curs3daxes = 0;
    gDisplaySettings.curs3dautoints = 0;
    gDisplaySettings.curs3dxytickint = 5.0;
    gDisplaySettings.curs3dztickint = 5.0;
    gCursor3dPosition[0] = gCursor3dPosition[1] = gCursor3dPosition[2] = 0.0;
    gDisplaySettings.curs3dmark1 = 1;
    // Away from the cursor on all three axes, so the mark and the cross at the centre are told
    // apart.
    const double mark[3] = {25.0, -20.0, 10.0};
    std::copy(mark, mark + 3, gDisplaySettings.curs3dmark1pos);
    gSelectedCursorMark = 1;
    draw();
    int cx, cy, mx, my;
    project(gCursor3dPosition, cx, cy);
    project(mark, mx, my);
    EXPECT_TRUE(near({255, 0, 0}, cx, cy)) << "the cursor's cross";
    EXPECT_TRUE(near({255, 255, 255}, mx, my)) << "the selected mark";
    EXPECT_FALSE(near({255, 255, 0}, mx, my));

    gFrameDrawn = 1;  // a frame after a finished one forgets the selection
    // The view has not changed since mx and my were projected, so they still point at the mark.
    draw();
    EXPECT_EQ(gSelectedCursorMark, 0);
    EXPECT_TRUE(near({255, 255, 0}, mx, my)) << "mark 1 in yellow again";

    gDisplaySettings.curs3dmark2 = 1;  // both marks: the yellow triangle, stippled
    gDisplaySettings.curs3dmark2pos[0] = -25.0;
    gDisplaySettings.curs3dmark2pos[1] = 20.0;
    gDisplaySettings.curs3dmark2pos[2] = 10.0;
    draw();
    // The marks are yellow as well; the threshold of 200 pixels is there so that they do not pass
    // for the triangle.
    EXPECT_GT(countAll({255, 255, 0}), 200) << "the triangle between cursor and marks";
}

TEST_F(FurnitureGl, ScaleBarsAndRulerDisks) {
    // A side of 5,000 intervals: 1,000 dashes and the closing line, 1,000 gaps.
    setExtents(-5000, -5000, -5000, 5000, 5000, 5000);
    DisplaySettings& d = gDisplaySettings;
    d.curs3dautoints = 0;
    d.curs3dxytickint = d.curs3dztickint = 1.0;
    d.curs3daxtickscale = 0.01;
    gCursor3dPosition[0] = gCursor3dPosition[1] = gCursor3dPosition[2] = 0.0;
    makeWindowCurrent(kMainWindowId);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The scene's 5,000 units stay inside the clip volume and the cursor at 0 lands on the
    // window's middle, (400, 300).
    glScaled(1.0 / 6000.0, 1.0 / 6000.0, 1.0 / 6000.0);
    // Counts segments of one colour on the +X half of the X axis. The Y axis fails the test for a
    // constant height, the Z axis is seen end on and collapses into the middle, and the -X half
    // lies left of it.
    auto linesAlongPlusX = [](const std::vector<FeedbackPrimitive>& primitives, int r, int g, int b) {
        int n = 0;
        for (const FeedbackPrimitive& p : primitives) {
            if (p.polygon || !sameColor(p.vertices[0], r, g, b)) continue;
            const bool alongX = std::fabs(p.vertices[0].y - p.vertices[1].y) < 1e-3f &&
                                std::fabs(p.vertices[0].y - kHeight / 2.0f) < 1e-3f;
            // One interval is 400 / 6000 = 0.067 pixel here, so a margin of 0.01 sets the middle
            // itself apart from a dash that starts one interval out. Feedback positions are not
            // rounded to pixels.
            if (alongX && p.vertices[0].x > kWidth / 2.0f + 0.01f) ++n;
        }
        return n;
    };
    auto primitives = captureFeedback([] { drawCursor3d(0); });
    // The 5,000 intervals of a side must not give 5,000 dashes: the total is held at 1,000 red and
    // 1,000 white, plus one red line that closes the axis.
    EXPECT_EQ(linesAlongPlusX(primitives, 255, 0, 0), 1000 + 1) << "x-axis dashes and the closing line";
    EXPECT_EQ(linesAlongPlusX(primitives, 255, 255, 255), 1000) << "gap dashes";
    EXPECT_EQ(std::count_if(primitives.begin(), primitives.end(), [](const auto& p) { return p.polygon; }), 0)
        << "no disks at a scale of 0.01";
    // Disks every ten intervals: 5 a side in a box of 100.
    setExtents(-50, -50, -50, 50, 50, 50);
    glLoadIdentity();
    glScaled(1.0 / 60.0, 1.0 / 60.0, 1.0 / 60.0);
    // Just above the 0.01 at which no disk was drawn, so the two checks enclose the switch-over.
    d.curs3daxtickscale = 0.011;
    primitives = captureFeedback([] { drawCursor3d(0); });
    // Six half axes with five disks each make 30, and 16 side faces each make 480 polygons. The
    // end caps add more, hence the strict comparison.
    EXPECT_GT(std::count_if(primitives.begin(), primitives.end(), [](const auto& p) { return p.polygon; }), 30 * 16)
        << "disks at 0.011: 30 closed cylinders of 16 slices";
    glLoadIdentity();
    glScaled(1.0 / 6000.0, 1.0 / 6000.0, 1.0 / 6000.0);
    setExtents(-5000, -5000, -5000, 5000, 5000, 5000);

    // A cursor within one interval of the +X face draws nothing on that side.
    gCursor3dPosition[0] = 4999.5;
    d.curs3daxtickscale = 0.0;
    primitives = captureFeedback([] { drawCursor3d(0); });
    int beyond = 0;
    for (const FeedbackPrimitive& p : primitives) {
        // The window x of that first tick: 5000.5 / 6000 * 400 + 400 = 733.37. Any vertex more
        // than half a pixel to the right of it is counted, of lines and polygons alike.
        const float x = (4999.5f + 1.0f) / 6000.0f * kWidth / 2.0f + kWidth / 2.0f;
        for (const FeedbackVertex& v : p.vertices) beyond += v.x > x + 0.5f;
    }
    EXPECT_EQ(beyond, 0);
}

TEST_F(FurnitureGl, TriadLettersAtTheTips) {
    const Rgb magenta{255, 0, 255};
    gDisplaySettings.axesoriginrgb[0] = 255;
    gDisplaySettings.axesoriginrgb[1] = 0;
    gDisplaySettings.axesoriginrgb[2] = 255;
    gDisplaySettings.axes = 0;
    record->infoBox.visible = 1;
    // With all other lines of the info box off, the triad is the one entry switched on in it.
    for (int& line : record->infoLines) line = 0;
    record->infoLines[kInfoTriad] = 1;
    draw();
    // The tips' window positions, as the triad's transform places them: in the info box's
    // units, those of the panel scale (one pixel a unit on a screen larger than the layout's).
    pushPanelScale();
    // The scales are read between the push and the pop, while the panel scale is in force. Box
    // positions in window pixels are divided by them to get panel units.
    const float scaleX = gScreenScaleX, scaleY = gScreenScaleY;
    popPanelScale();
    const int X = static_cast<int>(record->infoBox.x / scaleX);
    const int Y = static_cast<int>(record->infoBox.y / scaleY);
    makeWindowCurrent(kMainWindowId);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Projection, shift and rotation are all multiplied onto the projection matrix in this order,
    // and the modelview matrix stays the identity. Another order would turn the shift along with
    // the triad and move the tips.
    glOrtho(-0.5, kWidth / scaleX + 0.5, -0.5, kHeight / scaleY + 0.5, -2000, 2000);
    glTranslatef(static_cast<float>(X + 90), static_cast<float>(Y + triadRaise(record->azimuth, record->inclination, false)), 0);
    applyViewRotation(350.0, record->azimuth, 90.0f - record->inclination, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    double model[16], proj[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    GLint viewport[4] = {0, 0, kWidth, kHeight};
    const double tips[3][3] = {{60, 0, 0}, {0, 60, 0}, {0, 0, 60}};
    const int dx[3] = {4, 4, 0}, dy[3] = {0, 0, 5};  // azimuth 65: X and Y to the right, Z raised
    for (int axis = 0; axis < 3; ++axis) {
        double wx, wy, wz;
        gluProject(tips[axis][0], tips[axis][1], tips[axis][2], model, proj, viewport, &wx, &wy, &wz);
        const int lx = static_cast<int>(wx) + dx[axis], ly = static_cast<int>(wy) + dy[axis];
        // The letter is sought in a block 11 pixels wide and 15 high from its expected start. More
        // than 4 pixels must match, so a stray end of an axis line is less likely to pass for it.
        EXPECT_GT(count(magenta, lx, ly - 2, lx + 10, ly + 12), 4) << "letter " << "XYZ"[axis] << " at " << lx << "," << ly;
    }
    record->infoLines[kInfoTriad] = 0;
    draw();
    EXPECT_EQ(countAll(magenta), 0) << "the triad switch off";
}

namespace {
std::vector<std::array<double, 3>> gLabelPoints;
// The fourth argument is dropped, so a point is kept whatever it says. The list is a namespace
// variable because a plain function has no captures to store it in.
void recordLabelPoint(double x, double y, double z, int) { gLabelPoints.push_back({x, y, z}); }
}  // namespace

TEST_F(FurnitureGl, AxisLabelsLieWhereTheirStrokesGoAndNotBelowZoomOne) {
    gDisplaySettings.axes = 0;
    gDisplaySettings.slicemarkers = 0;
    gDisplaySettings.axeslabels = 1;
    gModelSettings.axeslabsize = 4;
    setZoom(3.5f, -1);
    setAzimuth(200.0f, -1);
    setInclination(30.0f, -1);
    const Rgb axes{0, 200, 255};
    // The strokes as the pen receives them (scene coordinates), then the picture.
    gLabelPoints.clear();
    setAxisPenSink(recordLabelPoint);
    draw();
    // The sink is global, so it is taken out before the picture is made; otherwise the second
    // draw() would add its points to the list as well.
    setAxisPenSink(nullptr);
    ASSERT_GT(gLabelPoints.size(), 100u);
    draw();
    int hits = 0, tried = 0;
    // Every seventh point is enough of a sample and keeps the number of projections down.
    for (size_t i = 0; i < gLabelPoints.size(); i += 7) {
        int x, y;
        // project() cannot be used here, as it sets up the projection with 1 for the last argument
        // while the labels are drawn with 0.
        setupModelProjection(kMainWindowId, 0, 0);  // the labels are drawn unmirrored
        double model[16], proj[16], wx, wy, wz;
        GLint viewport[4] = {0, 0, kWidth, kHeight};
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        gluProject(gLabelPoints[i][0], gLabelPoints[i][1], gLabelPoints[i][2], model, proj, viewport, &wx, &wy, &wz);
        x = static_cast<int>(std::lround(wx));
        y = static_cast<int>(std::lround(wy));
        // Points off the window or within 3 pixels of its edge are left out, so the 5 x 5 search
        // around the others fits inside it.
        if (x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3) continue;
        ++tried;
        hits += near(axes, x, y, 2);
    }
    ASSERT_GT(tried, 20) << "the labels are on screen";
    // Four in five are enough, since a stroke may be covered or rounded away. For 50 points tried
    // the limit is 40, so at least 41 must be hit.
    EXPECT_GT(hits, tried * 8 / 10) << hits << " of " << tried << " stroke points drawn in the axes colour";
    EXPECT_GT(countAll(axes), 200);

    setZoom(0.9f, -1);
    draw();
    EXPECT_EQ(countAll(axes), 0) << "zoomed out below 1: no labels";
}

TEST_F(FurnitureGl, TypedIntervalsSurviveRangeChangesUntilTheReset) {
    gDisplaySettings.axeslabels = 1;
    setZoom(3.0f, -1);
    setAzimuth(200.0f, -1);
    setInclination(30.0f, -1);
    // Marks X as typed. Y is left unmarked, so its 3.0 is a value that the next draw() must
    // replace.
    gTickIntervalTyped[0] = 1;
    gTickSettings.interval[0] = 7.0;
    gTickSettings.interval[1] = 3.0;
    draw();
    EXPECT_DOUBLE_EQ(gTickSettings.interval[0], 7.0) << "typed";
    EXPECT_DOUBLE_EQ(gTickSettings.interval[1], 20.0) << "follows the range of 100";
    setExtents(0, 0, 0, 1000, 1000, 50);
    draw();
    EXPECT_DOUBLE_EQ(gTickSettings.interval[0], 7.0) << "still typed";
    // In both cases the interval is a fifth of the range: 100 gives 20 and 1,000 gives 200.
    EXPECT_DOUBLE_EQ(gTickSettings.interval[1], 200.0) << "the range of 1,000";
    resetAxes();
    draw();
    EXPECT_DOUBLE_EQ(gTickSettings.interval[0], 200.0) << "the reset hands it back to the range";
}

TEST_F(FurnitureGl, RotationAxesAndMarkersFollowTheRotatedFrame) {
    gDisplaySettings.axes = 0;
    gDisplaySettings.slicemarkers = 0;
    gDisplaySettings.axesrot = 1;
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, box{190, 190, 20}, marker{15, 150, 210};
    draw();
    EXPECT_EQ(countAll(box) + countAll(red), 0) << "a plain box frame has no rotation axes";

    // The model's frame turned by 30 degrees inside the same box.
    Space space;
    SpaceReset(&space);
    SpaceSetRotated3d(&space, 40.0, 10.0, 0.0, 50.0, 50.0, 50.0, 30.0, false);
    ASSERT_TRUE(gModelTransform.setup(&space));
    ASSERT_TRUE(isRotatedFrame());
    draw();
    // Each axis from the frame's origin corner: its far end in scene units, and the pixel
    // a little before it.
    const float* m = gModelTransform.pointMatrix();
    auto scenePoint = [&](double u, double v, double w, double out[3]) {
        for (int k = 0; k < 3; ++k) out[k] = m[k] * u + m[4 + k] * v + m[8 + k] * w + m[12 + k];
    };
    struct Axis {
        double u, v, w;
        Rgb color;
        const char* name;
    } axes[] = {{0.9, 0, 0, red, "X"}, {0, 0.9, 0, green, "Y"}, {0, 0, 0.9, blue, "Z"}};
    for (const Axis& a : axes) {
        double p[3];
        scenePoint(a.u, a.v, a.w, p);
        int x, y;
        project(p, x, y);
        EXPECT_TRUE(near(a.color, x, y, 2)) << "the " << a.name << " axis of the turned frame at " << x << "," << y;
    }
    double far[3];
    // Halfway up the vertical edge opposite the origin corner, where none of the three coloured
    // axes runs.
    scenePoint(1.0, 1.0, 0.5, far);
    int fx, fy;
    project(far, fx, fy);
    EXPECT_TRUE(near(box, fx, fy, 2)) << "the far vertical edge of the unit box";
    EXPECT_EQ(countAll(marker), 0);

    gDisplaySettings.slicemarkers = 1;
    draw();
    EXPECT_GT(countAll(marker), 20) << "the markers drawn in the turned frame";

    // gModelTransform outlives the test and TearDown() does not touch it, so the plain box frame
    // is put back here for the tests that follow.
    SpaceReset(&space);
    SpaceSetBox(&space, 0, 100, 0, 100, 0, 50, false);
    gModelTransform.setup(&space);
}

// ---- well displays --------------------------------------------------------------------------------

class WellDisplayGl : public FurnitureGl {
protected:
    void SetUp() override {
        // The base fixture must run first: it resets the settings and would undo the extents, zoom
        // and switches set below.
        FurnitureGl::SetUp();
        // The sample well runs from z 0 down to -100; the box is 100 on each side.
        setExtents(-50, -50, -100, 50, 50, 0);
        setZoom(1.5f, -1);
        gDisplaySettings.axes = 0;
        gDisplaySettings.slicemarkers = 0;
    }
    // Writes to the same file name on each call. A failure is reported with EXPECT, since ASSERT
    // cannot be used in a function that returns a value.
    std::string write(const tools::BwdWriter& writer) {
        const std::string path = scratch.file("well.bwd");
        EXPECT_TRUE(writer.write(path));
        return path;
    }
    // The window pixel of (value, depth) on the first track's ribbon.
    bool ribbonPixel(double value, double depth, int& x, int& y) {
        const BwdTrack& track = *gBwdFile->tracks[0];
        double p[3];
        if (!mapOntoTrack(track, *track.path, value, depth, p)) return false;
        project(p, x, y);
        return true;
    }
    testsupport::ScratchDir scratch;
};

TEST_F(WellDisplayGl, CurveAndFillOnTheRibbon) {
    ASSERT_EQ(loadBwdFile(write(tools::sampleWellDisplay(8.0f, true)).c_str()), 0);
    draw();
    int x, y;
    ASSERT_TRUE(ribbonPixel(5.0, 45.0, x, y));
    EXPECT_TRUE(near({0, 0, 255}, x, y, 0)) << "the solid fill (blue) inside its rectangle";
    // Halfway between the two curve points: depth 70 lies midway from 50 to 90, and the value
    // there is (8 + 5) / 2 = 6.5.
    ASSERT_TRUE(ribbonPixel(6.5, 70.0, x, y));
    EXPECT_TRUE(near({255, 0, 0}, x, y, 1)) << "the curve (red, line code 1) between (8, 50) and (5, 90)";
    ASSERT_TRUE(ribbonPixel(5.0, 75.0, x, y));
    EXPECT_TRUE(near({0, 255, 0}, x, y, 1)) << "the track line of line code 2, drawn through the kernel";
    ASSERT_TRUE(ribbonPixel(9.0, 88.5, x, y));
    EXPECT_TRUE(near({255, 255, 0}, x, y, 1)) << "the outline of the opcode 15 area in the outline's colour";
    // The drawing changes the write masks between its passes. A mask left off would also stop
    // glClear from clearing that buffer in the next frame.
    GLboolean colorMask[4], depthMask;
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3] && depthMask) << "both passes undone";

    gDisplaySettings.bwdon = 0;
    draw();
    EXPECT_EQ(countAll({0, 0, 255}), 0) << "bwdon off hides the display";
}

TEST_F(WellDisplayGl, KernelLinesLandOnTheRibbonWhateverTheSizeScale) {
    const double origin[3] = {0.0, 0.0, 0.0};
    tools::BwdWriter w(8.0f, 2.0, origin, 0.0, {{0, 255, 0}});
    w.lineStyle(0, 2, 0.01f)
        .path({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, -100.0f}, {0.0f, 50.0f, 100.0f})
        .track(0.0f, 10.0f)
        .trackLine(8.0f, 20.0f, 80.0f);
    ASSERT_EQ(loadBwdFile(write(w).c_str()), 0);
    draw();
    int x, y;
    ASSERT_TRUE(ribbonPixel(8.0, 50.0, x, y));
    EXPECT_TRUE(near({0, 255, 0}, x, y, 1)) << "value 8 of 0..10, drawn by MAPLNE at size scale 2";
    // Where the line would land if the size scale of 2 were divided out once too often: 8 / 2 = 4.
    ASSERT_TRUE(ribbonPixel(4.0, 50.0, x, y));
    EXPECT_FALSE(near({0, 255, 0}, x, y, 1)) << "not at half the value";
}

TEST_F(WellDisplayGl, ACurveLeavingTheRangeBoxBreaksAndResumes) {
    // A curve on a track 10 wide whose values 200 stand far beyond the box at depths 40 and 50.
    const double origin[3] = {0.0, 0.0, 0.0};
    tools::BwdWriter w(8.0f, 1.0, origin, 0.0, {{255, 0, 0}});
    w.lineStyle(0, 1, 0.01f)
        .path({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, -100.0f}, {0.0f, 50.0f, 100.0f})
        .track(0.0f, 10.0f)
        .curve({2.0f, 2.0f, 2.0f, 200.0f, 200.0f, 2.0f, 2.0f, 2.0f}, {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f});
    ASSERT_EQ(loadBwdFile(write(w).c_str()), 0);
    draw();
    const Rgb red{255, 0, 0};
    int x, y;
    ASSERT_TRUE(ribbonPixel(2.0, 20.0, x, y));
    EXPECT_TRUE(near(red, x, y, 1)) << "inside the box before the break";
    ASSERT_TRUE(ribbonPixel(2.0, 75.0, x, y));
    EXPECT_TRUE(near(red, x, y, 1)) << "resumed where the curve comes back";
    // On the way out (30 to 40) and back in (50 to 60), a tenth of the way: still inside the
    // box, but the vertices beyond it are not sent, so nothing joins them.
    ASSERT_TRUE(ribbonPixel(2.0 + 19.8, 31.0, x, y));
    EXPECT_FALSE(near(red, x, y, 1)) << "no line towards the first point outside";
    ASSERT_TRUE(ribbonPixel(2.0 + 19.8, 59.0, x, y));
    EXPECT_FALSE(near(red, x, y, 1)) << "no line from the last point outside";
}

TEST_F(WellDisplayGl, TextsAndSymbolsComeThroughTheKernelOntoTheRibbon) {
    const double origin[3] = {0.0, 0.0, 0.0};
    tools::BwdWriter w(8.0f, 1.0, origin, 0.0, {{255, 0, 0}, {0, 255, 0}});
    w.textStyle(0, 1, 3.0f, 1, 5)
        .symbolStyle(1, 1, 2.0f)
        .path({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, -100.0f}, {0.0f, 50.0f, 100.0f})
        .track(0.0f, 10.0f)
        .text(5.0f, 60.0f, "HH")
        .symbol(5.0f, 25.0f);
    ASSERT_EQ(loadBwdFile(write(w).c_str()), 0);
    draw();
    int x0, y0, x1, y1;
    ASSERT_TRUE(ribbonPixel(0.0, 55.0, x0, y0));
    ASSERT_TRUE(ribbonPixel(10.0, 65.0, x1, y1));
    // The corners (0, 55) and (10, 65) can come in either order on screen, depending on the view,
    // so they are sorted for count().
    const int red = count({255, 0, 0}, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    EXPECT_GT(red, 20) << "the strokes of \"HH\" around (5, 60) on the ribbon";
    EXPECT_EQ(countAll({255, 0, 0}), red) << "and nowhere else";
    int sx, sy;
    ASSERT_TRUE(ribbonPixel(5.0, 25.0, sx, sy));
    EXPECT_GT(count({0, 255, 0}, sx - 8, sy - 8, sx + 8, sy + 8), 5) << "symbol 1 around (5, 25)";
}

TEST_F(WellDisplayGl, APatternFillDrawsItsStrokesInsideItsAreaOnTheRibbon) {
    // A hatched area (pattern 1) over values 2..8 and depths 30..70 of a track 10 wide.
    const double origin[3] = {0.0, 0.0, 0.0};
    tools::BwdWriter w(8.0f, 1.0, origin, 0.0, {{0, 255, 255}});
    w.fillStyle(0, 1, 5.0f)
        .path({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, -100.0f}, {0.0f, 50.0f, 100.0f})
        .track(0.0f, 10.0f)
        .filledArea({2.0f, 8.0f, 8.0f, 2.0f, 2.0f}, {30.0f, 30.0f, 70.0f, 70.0f, 30.0f});
    ASSERT_EQ(loadBwdFile(write(w).c_str()), 0);
    draw();
    const Rgb cyan{0, 255, 255};
    int x0, y0, x1, y1;
    ASSERT_TRUE(ribbonPixel(2.0, 30.0, x0, y0));
    ASSERT_TRUE(ribbonPixel(8.0, 70.0, x1, y1));
    // Rows count upwards, so top holds the smaller y. What matters is that count() gets its range
    // from low to high.
    const int left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1), bottom = std::max(y0, y1);
    const int inside = count(cyan, left, top, right, bottom);
    const int area = (right - left + 1) * (bottom - top + 1);
    EXPECT_GT(inside, area / 20) << "the pattern's strokes inside the area";
    EXPECT_LT(inside, area * 9 / 10) << "strokes, not a solid fill";
    // Strokes may spill over the rectangle's rim by about a pixel. For an area 100 by 200 pixels
    // up to 600 stray ones are allowed, while 1,016 or so must lie inside it.
    EXPECT_LE(countAll(cyan) - inside, (right - left + bottom - top) * 2) << "nothing beyond the area's edges";
}

// ---- a real pointer -------------------------------------------------------------------------------

namespace {

// Stands in for a scene layer that should leave no pixels.
void drawNothing(int) {}

}  // namespace

class WellRibbonXTest : public loading_test::LoadedViewerTest {
protected:
    void SetUp() override {
        loading_test::LoadedViewerTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        installSceneFurniture();
        // Set after installSceneFurniture() so that the install cannot replace it. Without the
        // model's faces nothing of the model hides the ribbon or adds to its colour.
        gSceneLayers.draw[static_cast<int>(SceneLayer::FacesModel)] = drawNothing;
        gDisplaySettings.lineantialias = 0;
        // A vertical well through the model's centre with a ribbon a tenth of the box wide,
        // filled over its whole length.
        const double* c = gModelBounds.center;
        // Heights are relative to the centre because the centre is also passed to the writer as
        // the origin. For a Z range of 0 to 50 the path runs from 25 down to -25 and the depths
        // from 0 to 50.
        const float top = static_cast<float>(gModelBounds.maximum[2] - c[2]);
        const float bottom = static_cast<float>(gModelBounds.minimum[2] - c[2]);
        const float width = static_cast<float>(gModelBounds.range[0] / 10.0);
        tools::BwdWriter w(8.0f, 1.0, c, 0.0, {{0, 0, 255}});
        w.fillStyle(0, -1, 1.0f)
            .path({0.0f, 0.0f}, {0.0f, 0.0f}, {top, bottom}, {0.0f, top - bottom})
            .track(0.0f, width)
            .filledArea({0.0f, 0.0f, width, width}, {0.0f, top - bottom, top - bottom, 0.0f});
        const std::string path = (dir_ / "ribbon.bwd").string();
        ASSERT_TRUE(w.write(path));
        ASSERT_EQ(loadBwdFile(path.c_str()), 0);
        updateRangeBox();
    }
    void TearDown() override {
        unloadWellDisplay();
        gSceneLayers = SceneLayers();
        loading_test::LoadedViewerTest::TearDown();
    }
    // Draws the scene afresh with the view as it is now and counts the pixels of pure blue, the
    // ribbon's fill colour, so two calls can be compared before and after the drag.
    int ribbonPixels() {
        makeWindowCurrent(kMainWindowId);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, loading_test::kMainWidth, loading_test::kMainHeight);
        drawScene();
        glFinish();
        glReadBuffer(GL_BACK);
        std::vector<unsigned char> pixels(static_cast<size_t>(loading_test::kMainWidth) * loading_test::kMainHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, loading_test::kMainWidth, loading_test::kMainHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 3) n += pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 255;
        return n;
    }
    testsupport::XTestDriver user;
};

TEST_F(WellRibbonXTest, RibbonsStillFaceTheViewerAfterARotateDrag) {
    // A low eye sees the vertical ribbon almost from the side, at nearly its full height.
    setInclination(10.0f, -1);
    const int before = ribbonPixels();
    ASSERT_GT(before, 500) << "the ribbon is on show";
    // 200 pixels to the left turn the view by 90 degrees of azimuth.
    testsupport::gOnePressTaken = false;
    // The pointer is driven from a second thread because runMainLoop() occupies this one while it
    // handles the events.
    testsupport::UserThread script([&] {
        user.moveTo(loading_test::kMainLeft + 500, loading_test::kMainTop + 300);
        user.press(1);
        user.moveTo(loading_test::kMainLeft + 300, loading_test::kMainTop + 300);
        user.release(1);
    });
    runMainLoop(testsupport::takeOnePress);
    // The script uses user through a reference and may still be finishing, so it is joined before
    // the results are looked at.
    script.join();
    const float azimuth = getWindowRecord(kMainWindowId)->azimuth;
    // The view starts at 65 degrees and 200 pixels make 90, so the azimuth must end near -25 or
    // near 155; either direction passes.
    EXPECT_NEAR(std::fabs(azimuth - 65.0f), 90.0f, 1.0f) << "the drag turned the view";
    const int after = ribbonPixels();
    // A ribbon fixed in space would be seen edge on after a quarter turn and nearly vanish. One
    // that turns with the view keeps its size: from 1,000 pixels before, between 801 and 1,249 are
    // accepted.
    EXPECT_GT(after, before * 0.8) << "the ribbon turned with the view: " << before << " pixels before, " << after
                                   << " after";
    EXPECT_LT(after, before * 1.25);
}
