// The redraw frame under Xvfb: the layer order of a full frame and of drag steps, the
// windows drawn, the state a frame leaves, and geometry far from the origin drawn where the
// view puts it.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/window.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "support/gl_window_fixture.h"

namespace {

// Draws real frames into test windows and checks what was drawn, where and in which state the
// viewer is left. A recorder set through setSceneLayerRecorder is called for the layers a frame
// draws and fills these vectors, while entries in gSceneLayers.draw replace the drawing of single
// layers. The fixture opens the windows, resets the view globals and installs the recorder; a test
// then switches layers on, calls redrawModelWindows or drawScene, and reads the vectors, the
// globals or the pixels. Tests that draw several frames clear the vectors in between.
std::vector<SceneLayer> gDrawn;
std::vector<int> gDrawnWindows;
// Both vectors grow together, so equal positions belong to the same layer.
void recordLayer(SceneLayer layer, int windowId) {
    gDrawn.push_back(layer);
    gDrawnWindows.push_back(windowId);
}
void drawNothing(int) {}

// Order is compared as text, so a failure prints layer names instead of numbers.
std::string names(const std::vector<SceneLayer>& layers) {
    std::string text;
    for (SceneLayer layer : layers) text += std::string(sceneLayerName(layer)) + " ";
    return text;
}

bool has(SceneLayer layer) { return std::find(gDrawn.begin(), gDrawn.end(), layer) != gDrawn.end(); }

// A red point at the look point, drawn as scene geometry relative to the model centre.
void drawLookPointMarker(int id) {
    const WindowRecord& record = *getWindowRecord(id);
    // Subtracting the centre in double precision leaves small numbers. OpenGL commonly works in
    // single precision, where values near 7000000 are 0.5 apart and an offset of 0.7 would be
    // lost.
    double x = record.lookX - gModelBounds.center[0];
    double y = record.lookY - gModelBounds.center[1];
    double z = record.lookZ - gModelBounds.center[2];
    glDisable(GL_LIGHTING);
    // Without lighting and depth testing the point keeps its pure red and nothing drawn earlier
    // can hide it.
    glDisable(GL_DEPTH_TEST);
    glPointSize(3.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_POINTS);
    glVertex3d(x, y, z);
    glEnd();
}

}  // namespace

class RedrawGl : public testing::Test {
protected:
    // The windows come first, because the later steps need their records, and pending messages are
    // handled before the state is set. The model spans 0 to 100, 100 and 50 with the look point in
    // its middle; a zoom of 3 is high enough for captions. The recorder goes in last, so the
    // vectors hold just the frames of the test.
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("400x300+10+20", "300x900+900+0"));
        ASSERT_NE(getWindowHandle(kMainWindowId), nullptr);
        drain();
        gDisplaySettings = DisplaySettings();
        gSceneSwitches = SceneSwitches();
        gSceneLayers = SceneLayers();
        gView = ViewGlobals();
        setModelExtents(0, 0, 0, 100, 100, 50);
        setLookPoint(50, 50, 25, 0, -1);
        setZoom(3.0f, -1);
        gRedrawSuppressed = 0;
        gManipulationFrame = 0;
        gMouseMode = 2;
        gDrawn.clear();
        gDrawnWindows.clear();
        setSceneLayerRecorder(recordLayer);
    }

    // The recorder and the model pointers are cleared before the windows close, so a redraw on
    // closing cannot reach false models. The data models are real objects and are freed through
    // their list.
    void TearDown() override {
        setSceneLayerRecorder(nullptr);
        gSceneLayers = SceneLayers();
        gSceneSwitches = SceneSwitches();
        gFacesModel = nullptr;
        gGrid3dModel = nullptr;
        gBwdFile = nullptr;
        gModelSettings.cursor3d = 0;
        if (gDataFileList != nullptr) Model::destroyList(gDataFileList);
        gDataFileList = nullptr;
        testsupport::closeViewerWindows();
    }

    static void drain() { testsupport::drainMessages(); }

    // Every layer switched on, a data file, a faces model and a (plain) 3D grid that draw
    // nothing.
    void switchEverythingOn() {
        gDataFileList = new Model();
        gDataFileList->initList();
        gDataFileList->append(new Model("wells.dat"));
        // Stand-ins: the entries installed below draw instead of the models.
        gFacesModel = reinterpret_cast<Face*>(&faceStandIn);
        gGrid3dModel = reinterpret_cast<ModelGrid3d*>(&gridStandIn);
        gSceneLayers.draw[static_cast<int>(SceneLayer::FacesModel)] = drawNothing;
        gBwdFile = reinterpret_cast<BwdFile*>(&wellStandIn);
        gDisplaySettings.bwdon = 1;
        gSceneSwitches.annotation = 1;
        gSceneSwitches.screenann = 1;
        gModelSettings.cursor3d = 1;
        gDisplaySettings.cursorcue3d = 1;
        gSceneSwitches.verticalFaultFileSet = 1;
        gSceneSwitches.polygonFileSet = 1;
        for (int& shown : gSceneSwitches.planarImageShown) shown = 1;
        gDisplaySettings.lattice = 1;
        gDisplaySettings.vfaults = 1;
        gDisplaySettings.flowvectors = 1;
        gDisplaySettings.plydata = 1;
    }

    // Just the addresses of these members are used. As part of the fixture they outlive the frames
    // of the test.
    int faceStandIn = 0;
    int gridStandIn = 0;
    int wellStandIn = 0;
};

// Fixes the whole sequence, since later layers paint over earlier ones: captions and models come
// first, overlay boxes and screen annotation last. A layer added to the frame has to be entered
// here at its place.
TEST_F(RedrawGl, FullFrameDrawsEveryLayerInItsOrder) {
    switchEverythingOn();
    EXPECT_EQ(1, redrawModelWindows(-1));
    using L = SceneLayer;
    const std::vector<SceneLayer> expected = {
        L::AxisCaptions, L::DataModels,   L::WellDisplay,   L::TickLattice,  L::VerticalFaults,
        L::FlowVectors,  L::PolygonOverlay, L::PlanarImageX, L::PlanarImageY, L::PlanarImageZ,
        L::FacesModel,   L::Grid3d,       L::PlanarAnnotation, L::CursorPlanes, L::AxesBox,
        L::SliceMarkers, L::Cursor3d,     L::InfoBox,      L::OverlayBoxes,  L::ScreenAnnotation};
    EXPECT_EQ(names(expected), names(gDrawn)) << "a box frame has no rotation axes";
}

// The mouse mode sets how much a drag step draws: 0 leaves out the models and images, 1 leaves out
// just the faces model and the 3D grid among the layers checked, and 2 draws those two as well.
TEST_F(RedrawGl, DragStepOfMouseMode0LeavesOutTheModels) {
    switchEverythingOn();
    gManipulationFrame = 1;
    gMouseMode = 0;
    redrawModelWindows(kMainWindowId);
    using L = SceneLayer;
    for (SceneLayer left : {L::DataModels, L::WellDisplay, L::PlanarImageX, L::PlanarImageZ, L::FacesModel, L::Grid3d,
                            L::ScreenAnnotation, L::TickLattice, L::PolygonOverlay}) {
        EXPECT_FALSE(has(left)) << sceneLayerName(left) << " drawn in a wireframe drag step: " << names(gDrawn);
    }
    for (SceneLayer kept : {L::AxisCaptions, L::CursorPlanes, L::AxesBox, L::Cursor3d, L::InfoBox, L::OverlayBoxes}) {
        EXPECT_TRUE(has(kept)) << sceneLayerName(kept) << " missing: " << names(gDrawn);
    }
    EXPECT_EQ(0, gManipulationFrame) << "cleared after the frame";

    gDrawn.clear();
    // Set again for each step, because a frame clears it; otherwise the next redraw would be a
    // full frame.
    gManipulationFrame = 1;
    gMouseMode = 1;
    redrawModelWindows(kMainWindowId);
    EXPECT_TRUE(has(L::DataModels) && has(L::PlanarImageZ) && has(L::ScreenAnnotation)) << names(gDrawn);
    EXPECT_FALSE(has(L::FacesModel) || has(L::Grid3d)) << names(gDrawn);

    gDrawn.clear();
    gManipulationFrame = 1;
    gMouseMode = 2;
    redrawModelWindows(kMainWindowId);
    EXPECT_TRUE(has(L::FacesModel) && has(L::Grid3d)) << names(gDrawn);
}

// Render mode 1 replaces the Grid3d layer with VolumetricGrid3d, so the grid is not drawn twice in
// one frame.
TEST_F(RedrawGl, VolumetricGridIsDrawnLast) {
    switchEverythingOn();
    gSceneSwitches.grid3dRenderMode = 1;
    redrawModelWindows(-1);
    EXPECT_FALSE(has(SceneLayer::Grid3d));
    ASSERT_TRUE(has(SceneLayer::VolumetricGrid3d));
    // Looks for the first drawn layer whose enumerator is greater than Cursor3d. This ties the
    // check to the order of the enum as well as to the order of drawing.
    EXPECT_EQ(SceneLayer::VolumetricGrid3d,
              *std::find_if(gDrawn.begin(), gDrawn.end(), [](SceneLayer l) { return l > SceneLayer::Cursor3d; }))
        << "the volumetric grid comes after every other scene item: " << names(gDrawn);
}

// The limit itself is included: 1.0 draws captions and 0.99 does not.
TEST_F(RedrawGl, CaptionsNeedAZoomOfAtLeastOne) {
    setZoom(1.0f, -1);
    redrawModelWindows(-1);
    EXPECT_TRUE(has(SceneLayer::AxisCaptions)) << "zoom exactly 1.0";
    gDrawn.clear();
    setZoom(0.99f, -1);
    redrawModelWindows(-1);
    EXPECT_FALSE(has(SceneLayer::AxisCaptions));
}

// The menu ids have no scene of their own and stand for the main model window. The state is first
// set to the opposite of what a finished frame leaves, so each check shows that the frame changed
// it.
TEST_F(RedrawGl, MenuWindowIdsDrawTheMainModelWindowAndTheFrameResetsItsState) {
    for (int& flag : gChangeFlags) flag = 1;
    gFrameDrawn = 0;
    gShowPreviousFrame = 1;
    getWindowRecord(kMainWindowId)->viewChanged = 1;
    EXPECT_EQ(1, redrawModelWindows(kMenuWindowId));
    ASSERT_FALSE(gDrawnWindows.empty());
    for (int id : gDrawnWindows) EXPECT_EQ(kMainWindowId, id);
    EXPECT_EQ(1, gFrameDrawn);
    EXPECT_EQ(0, gShowPreviousFrame);
    for (int flag = 0; flag < kChangeFlagCount; ++flag) EXPECT_EQ(0, gChangeFlags[flag]) << "flag " << flag;
    EXPECT_EQ(0, isViewChanged(kMainWindowId));
    gDrawn.clear();
    redrawModelWindows(kMenuTwinWindowId);
    EXPECT_FALSE(gDrawn.empty());
}

namespace {
std::vector<std::pair<int, int>> gEyes;  // window id and eye of every axes box drawn
void recordEye(SceneLayer layer, int windowId) {
    // The eye is read while the layer is drawn, since it changes between the two passes. One layer
    // is enough to count a pass.
    if (layer == SceneLayer::AxesBox) gEyes.emplace_back(windowId, gStereo.eye);
}
}  // namespace

// The layout flag is set before the geometry is computed and the partner window is created. The
// main window is drawn first with eye 1, then the partner with eye -1.
TEST_F(RedrawGl, SideBySideStereoDrawsTheMainWindowLeftAndThePartnerRight) {
    gWindowLayout.sideBySideStereo = true;
    setStereoWindowGeometry(gWindowRecords[1]);
    createStereoModelWindow();
    ASSERT_NE(getWindowHandle(kStereoWindowId), nullptr);
    drain();
    setSceneLayerRecorder(recordEye);
    gEyes.clear();
    redrawModelWindows(-1);
    ASSERT_EQ(2u, gEyes.size());
    EXPECT_EQ(kMainWindowId, gEyes[0].first);
    EXPECT_EQ(1, gEyes[0].second) << "left eye";
    EXPECT_EQ(kStereoWindowId, gEyes[1].first);
    EXPECT_EQ(-1, gEyes[1].second) << "right eye";
    gEyes.clear();
    // Asking for the partner alone must still give two passes, otherwise the eyes could show
    // different views.
    redrawModelWindows(kStereoWindowId);
    EXPECT_EQ(2u, gEyes.size()) << "side-by-side stereo always draws both";
    // The layout is a global that SetUp does not set back itself.
    gWindowLayout.sideBySideStereo = false;
}

// Single precision would round 7000050.7 to 7000050.5, so the test fails if the look point reaches
// the matrices or vertices without the centre being subtracted first. The black background lets
// the red channel alone tell where the marker is.
TEST_F(RedrawGl, LookPointFarFromTheOriginLandsOnTheViewAxis) {
    // UTM-sized coordinates: the look point a third of a metre off the centre.
    setModelExtents(500000, 7000000, 0, 500100, 7000100, 50);
    setLookPoint(500050.3, 7000050.7, 25.1, 0, -1);
    setZoom(0.2f, -1);
    setBackgroundColor(kMainWindowId, 0, 0, 0);
    // The marker takes the place of the axes box, so it is drawn with the matrices of a normal
    // frame.
    gSceneLayers.draw[static_cast<int>(SceneLayer::AxesBox)] = drawLookPointMarker;
    // The scene as a frame draws it, read back before the buffers are swapped.
    makeWindowCurrent(kMainWindowId);
    const WindowRecord& record = *getWindowRecord(kMainWindowId);
    // drawScene is called directly, so the test itself selects the back buffer and the viewport.
    // No swap follows, because the back buffer is undefined after one.
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, record.width, record.height);
    drawScene();
    EXPECT_GT(gProjection.nearPlane, 0.0);
    // The look point lies at the eye distance, so it must fall between the near and far planes or
    // it would be clipped.
    EXPECT_LT(gProjection.nearPlane, gProjection.eyeDistance);
    EXPECT_GT(gProjection.farPlane, gProjection.eyeDistance);
    glReadBuffer(GL_BACK);
    unsigned char pixel[4] = {0, 0, 0, 0};
    // The marker is 3 pixels wide, which covers a rounding of one pixel at the centre.
    glReadPixels(record.width / 2, record.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_GT(pixel[0], 200) << "the look point is drawn at the window's centre";

    EXPECT_LT(pixel[1], 50);
    glReadPixels(record.width / 4, record.height / 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_LT(pixel[0], 50) << "and nowhere else";
}

// Covers drawing on top of a finished frame: the front buffer must still hold the picture, so a
// small mark changes just its own pixels.
TEST_F(RedrawGl, AMarkDrawnIntoTheFrontAfterAFrameLeavesThePictureAroundIt) {
    // The menu panel is shown: a pick draws its marks into the model window's front buffer.
    ASSERT_TRUE(gWindowLayout.menuShown);
    setBackgroundColor(kMainWindowId, 0, 0, 0);
    gSceneLayers.draw[static_cast<int>(SceneLayer::AxesBox)] = drawLookPointMarker;
    EXPECT_EQ(1, redrawModelWindows(kMainWindowId));
    makeWindowCurrent(kMainWindowId);
    const WindowRecord& record = *getWindowRecord(kMainWindowId);
    const int previous = switchToFrontBuffer(kMainWindowId, 1);
    // Window pixels serve as coordinates for the mark. Both matrices are pushed and popped, so the
    // view of the scene is the same afterwards.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, record.width, 0, record.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(0.0f, 1.0f, 0.0f);
    glRecti(2, 2, 12, 12);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // No swap follows drawing into the front buffer, so the commands have to be flushed to become
    // visible.
    glFlush();
    restoreDrawBuffer(kMainWindowId, previous);

    glReadBuffer(GL_FRONT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    // Pixel 6, 6 lies inside the green square from 2 to 12.
    glReadPixels(6, 6, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_GT(pixel[1], 200) << "the mark is drawn";
    glReadPixels(record.width / 2, record.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_GT(pixel[0], 200) << "the frame's picture stays around the mark";
    // Back to the usual read buffer of a double-buffered window.
    glReadBuffer(GL_BACK);
}

namespace {
std::vector<std::string> gShownDuringFrame;  // the message box's text at each frame's first layer
int gFrameSleepMs = 0;                        // how long each frame's first layer takes
std::string gShowDuringFrame;                 // a message the first layer shows, when not empty
// The recorder runs once for each layer, but a filled vector shows that this frame has been
// sampled. The text is read before the sleep and before any new message, so it is what the frame
// itself put in the box.
void recordShownMessage(SceneLayer, int) {
    if (!gShownDuringFrame.empty()) return;  // once per frame
    gShownDuringFrame.push_back(shownMessageText());
    if (gFrameSleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gFrameSleepMs));
    if (!gShowDuringFrame.empty()) showMessageBox(gShowDuringFrame, 0);
}
}  // namespace

// "Rendering..." is posted and logged by every frame, but drawn only where the frame before
// lasted long enough for it to be seen; the frame still ends with a blank box, whatever was
// shown during it.
TEST_F(RedrawGl, RenderingIsDrawnWhenFramesLastLongEnoughToSeeIt) {
    struct Case {
        const char* name;
        // A display refresh lasts about 16.7 ms, so 40 ms is clearly long enough and 0 leaves the
        // frame at its own speed.
        int sleepMs;               // each frame's length, at least
        const char* shownInFrame;  // shown by the frame itself ("" none)
        bool renderingSeen;        // the box shows "Rendering..." during the next frame
    } cases[] = {{"quick frames", 0, "", false},
                 {"frames of a display refresh or more", 40, "", true},
                 {"a quick frame that shows a warning", 0, "Warning: something", false}};
    setSceneLayerRecorder(recordShownMessage);
    int quickChecked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gFrameSleepMs = c.sleepMs;
        gShowDuringFrame = c.shownInFrame;
        // Negative means that no frame of this case has been measured. The first frame is judged
        // by neither rule, because the frame before it belongs to another case.
        double previousSeconds = -1.0;  // the frame before, as measured here (a little longer than inside)
        for (int frame = 0; frame < 4; ++frame) {
            gShownDuringFrame.clear();
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(1, redrawModelWindows(kMainWindowId));
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ASSERT_EQ(gShownDuringFrame.size(), 1u);
            const bool seen = gShownDuringFrame[0] == "Rendering...";
            if (c.renderingSeen && frame > 0) {
                // The decision depends on the frame before, so the text shows from the second slow
                // frame on.
                EXPECT_TRUE(seen) << gShownDuringFrame[0];
            } else if (!c.renderingSeen && previousSeconds >= 0.0 && previousSeconds < 1.0 / 60.0) {
                // A frame that took longer here (a loaded machine) may rightly show it.
                EXPECT_FALSE(seen) << "after a frame of " << previousSeconds << " s";
                ++quickChecked;
            }
            // A single space is the blank box; a warning shown during the frame must be gone as
            // well.
            EXPECT_EQ(shownMessageText(), " ") << "the frame ends with a blank box";
            EXPECT_FALSE(hasPendingMessage());
            previousSeconds = seconds;
        }
    }
    // On a slow machine the quick checks may all be skipped, and the test would then pass without
    // having checked anything.
    EXPECT_GT(quickChecked, 0) << "no frame was quick enough to check";
    gFrameSleepMs = 0;
    gShowDuringFrame.clear();
}
