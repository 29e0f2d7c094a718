// Each setting keeps one range for its controls, the vue writer and the reader. Driven to the
// far ends its controls reach (keys and a typed value through the real X server while the main
// loop takes the events, the other values as their fields hand them to their commands), the
// view the program writes reads back with no refusal and to the same values; one step or one
// value further, the control stops and says so, and the setting keeps the end it reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <fstream>
#include <cmath>
#include <functional>
#include <string>

#include "loaded_viewer.h"
#include "scatter/model_data.h"
#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/cursor_commands.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/flow_vectors.h"
#include "viewer/commands/view_commands.h"
#include "viewer/commands/well_commands.h"
#include "viewer/menus/menu_entry.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

using testsupport::XTestDriver;

namespace {

constexpr int kViewMenu = 2;

class SettingRangesXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_FALSE(scratch_.path().empty());
        ASSERT_TRUE(testsupport::openViewerWindows("640x500+0+0", "310x1024+970+0"));
        savedSceneHooks_ = gSceneHooks;
        testsupport::openMenuSystem();
        savedModelSettings_ = gModelSettings;
        savedDisplaySettings_ = gDisplaySettings;
        savedAnimation_ = gAnimation;
        savedTicks_ = gTickSettings;
        savedClip_ = gDataClipSettings;
        savedStereo_ = gStereo;
        savedFlowVectors_ = gFlowVectorsEnabled;
        gModelSettings.autoRemoveInfoBoxes = 0;
        // 1000 x 1000 across, 100 deep: the finest X or Y interval is 0.001, the finest Z 0.0001.
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        initMenu(0, 0);
        ASSERT_TRUE(testsupport::showMenuAfresh(kViewMenu));
    }
    void TearDown() override {
        gModelSettings = savedModelSettings_;
        gDisplaySettings = savedDisplaySettings_;
        gAnimation = savedAnimation_;
        gTickSettings = savedTicks_;
        gDataClipSettings = savedClip_;
        gStereo = savedStereo_;
        gFlowVectorsEnabled = savedFlowVectors_;
        testsupport::closeMenusAndViewerWindows();
        gSceneHooks = savedSceneHooks_;
    }

    WindowRecord& main() { return *getWindowRecord(kMainWindowId); }

    XTestDriver user;
    testsupport::ScratchDir scratch_;

private:
    ModelDependentSettings savedModelSettings_;
    DisplaySettings savedDisplaySettings_;
    GridAnimation savedAnimation_;
    TickSettings savedTicks_;
    DataClipSettings savedClip_;
    StereoParams savedStereo_;
    bool savedFlowVectors_ = false;
    SceneHooks savedSceneHooks_;
};

// What the user was told last: a posted message or the prompt line.
std::string told() { return postedMessageText(1) + "|" + shownMessageText(); }

struct Row {
    const char* what;
    const char* keyword;
    std::function<void()> reachEnd;  // the control driven to the end of its range
    std::function<void()> beyond;    // one step or value further: refused (none: null)
    std::function<double()> setting;
    std::function<void()> disturb;   // the setting moved elsewhere before the read
    double tolerance;                // relative; 0 for the same double
};

// Each row's control driven to its end (and one step beyond, refused), the view written at
// path by the program's writer, the setting disturbed, the view read back: no refusal, and
// the setting the control reached.
template <size_t N>
void expectViewsReadBack(const Row (&rows)[N], const std::string& path) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        clearMessages();
        row.reachEnd();
        const double held = row.setting();
        if (row.beyond) {
            clearMessages();
            row.beyond();
            EXPECT_NE(std::string::npos, told().find("must be")) << "the control says it stops: " << told();
            EXPECT_EQ(held, row.setting()) << "the control stops at the end it reached";
        }

        ASSERT_EQ(1, writeVueFile(path.c_str(), 0));
        const std::map<std::string, std::string> written = testsupport::vueEntries(testsupport::readAll(path));
        ASSERT_EQ(1u, written.count(row.keyword)) << row.keyword << " is written";
        const std::string text = written.at(row.keyword);

        row.disturb();
        ASSERT_NE(held, row.setting()) << "the read must bring the setting back";
        clearMessages();
        int status = 1;
        readVueFile(path.c_str(), 0, 0, &status);
        EXPECT_EQ("", postedMessageText(2)) << "the program's own view is read without a refusal";
        if (row.tolerance == 0) {
            EXPECT_EQ(held, row.setting()) << row.keyword << " written as " << text;
        } else {
            EXPECT_NEAR(held, row.setting(), row.tolerance * std::fabs(held)) << row.keyword << " written as " << text;
        }
    }
}

double zoomFactor() { return getWindowRecord(kMainWindowId)->zoom / gView.defaultZoom; }
double zExaggeration() { return gModelBounds.zExaggeration * getXyToZUnitRatio(); }

}  // namespace

TEST_F(SettingRangesXTest, ViewsWrittenAtTheEndsTheControlsReachReadBackWhole) {
    const std::string sixty(60, 'q');
    const Row rows[] = {
        {"zoom out, key o through the X server to the largest zoom", "zoom",
         [&] {
             setZoom(gView.defaultZoom, -1);
             testsupport::runMainLoopWithUser([&] {
                 user.moveTo(300, 250);
                 ASSERT_TRUE(user.focusWindowAt(300, 250));
                 // 85 presses reach a factor of 1e6 (1 / 0.85 each).
                 for (int i = 0; i < 86; ++i) user.tapKey("o");
             });
         },
         [&] { testsupport::runMainLoopWithUser([&] { user.tapKey("o"); }); }, zoomFactor,
         [] { setZoom(gView.defaultZoom, -1); }, 1e-6},
        {"zoom drag with the middle button through the X server, up to the largest zoom", "zoom",
         [&] {
             setZoom(gView.defaultZoom * 9.9e5f, -1);
             testsupport::runMainLoopWithUser([&] {
                 user.moveTo(300, 400);
                 ASSERT_TRUE(user.focusWindowAt(300, 400));
                 user.press(2);
                 user.glideTo(300, 100, 30, 10);
                 user.release(2);
             });
             EXPECT_NE(std::string::npos, told().find("Zoom must be")) << "the drag says it stops: " << told() << " at " << zoomFactor();
         },
         [&] {
             testsupport::runMainLoopWithUser([&] {
                 user.moveTo(300, 400);
                 user.press(2);
                 user.glideTo(300, 100, 30, 10);
                 user.release(2);
             });
         },
         zoomFactor, [] { setZoom(gView.defaultZoom, -1); }, 1e-6},
        {"zoom in, key i to the smallest zoom", "zoom",
         [] {
             setZoom(gView.defaultZoom, -1);
             for (int i = 0; i < 86; ++i) onZoomIn();
         },
         [] { onZoomIn(); }, zoomFactor, [] { setZoom(gView.defaultZoom, -1); }, 1e-6},
        {"Z exaggeration, key s to the largest", "zexag",
         [] {
             setZExaggeration(1.0f);
             for (int i = 0; i < 62; ++i) onStretch();
         },
         [] { onStretch(); }, zExaggeration, [] { setZExaggeration(1.0f); }, 1e-6},
        {"Z exaggeration, key d to the smallest", "zexag",
         [] {
             setZExaggeration(1.0f);
             for (int i = 0; i < 62; ++i) onFlatten();
         },
         [] { onFlatten(); }, zExaggeration, [] { setZExaggeration(1.0f); }, 1e-6},
        {"Z exaggeration typed into its field through the X server", "zexag",
         [&] {
             testsupport::runMainLoopWithUser([&] {
                 // The field's value box: builder place (22, 454) in the menu window at x 970.
                 user.moveTo(970 + 22 + 10, 1024 - (454 + 8));
                 user.click(1);
                 ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText() == kDefaultFieldPrompt; },
                                                    testsupport::kStepWaitMs));
                 testsupport::typeText(user, "1000000\r");
             });
         },
         [] { onZExaggeration(0, 1000001.0, "1000001"); }, zExaggeration, [] { setZExaggeration(1.0f); }, 1e-6},
        {"X tick interval typed, the finest", "xtickinterval", [] { onTickIntervalX(0, 0.001, "0.001"); },
         [] { onTickIntervalX(0, 0.0009, "0.0009"); }, [] { return gTickSettings.interval[0]; },
         [] { gTickSettings.interval[0] = 100.0; }, 0},
        {"3D cursor XY interval typed, the finest", "curs3dxytickint", [] { onCursorIntervalXY(0, 0.001, "0.001"); },
         [] { onCursorIntervalXY(0, 0.0005, "0.0005"); }, [] { return gDisplaySettings.curs3dxytickint; },
         [] { gDisplaySettings.curs3dxytickint = 100.0; }, 0},
        {"3D cursor Z interval typed, the finest", "curs3dztickint", [] { onCursorIntervalZ(0, 0.0001, "0.0001"); },
         [] { onCursorIntervalZ(0, 0.00005, "0.00005"); }, [] { return gDisplaySettings.curs3dztickint; },
         [] { gDisplaySettings.curs3dztickint = 10.0; }, 0},
        {"scale bar marker size 0", "curs3daxtickscale", [] { onScalebarMarkerSize(0, 0.0, "0"); },
         [] { onScalebarMarkerSize(0, -1.0, "-1"); }, [] { return gDisplaySettings.curs3daxtickscale; },
         [] { gDisplaySettings.curs3daxtickscale = 2.0; }, 0},
        {"scale bar marker size, the largest", "curs3daxtickscale", [] { onScalebarMarkerSize(0, 1e6, "1e6"); },
         [] { onScalebarMarkerSize(0, 2e6, "2e6"); }, [] { return gDisplaySettings.curs3daxtickscale; },
         [] { gDisplaySettings.curs3daxtickscale = 2.0; }, 0},
        // Its field refuses more than the Z range through the data library's prompt.
        {"Z clipping distance reset to the Z range", "zclipdist", [] { resetClipDistances(); }, nullptr,
         [] { return gDataClipSettings.zDistance; },
         [] { gDataClipSettings.zDistance = 1.0; }, 0},
        {"X look point typed, the farthest", "xlookpoint", [] { onLookPointX(0, 1e15, "1e15"); },
         [] { onLookPointX(0, 2e15, "2e15"); }, [] { return getLookCoordinate(*getWindowRecord(kMainWindowId), 0); },
         [] { onLookPointX(0, 500.0, "500"); }, 0},
        {"Z tick reference typed, the farthest", "ztickrefval", [] { onTickReferenceZ(0, -1e15, "-1e15"); },
         [] { onTickReferenceZ(0, -2e15, "-2e15"); }, [] { return gTickSettings.reference[2]; },
         [] { gTickSettings.reference[2] = 0.0; }, 0},
        {"well interpolation distance typed, the farthest", "interpdist", [] { onIntervalDistance(0, 1e15, "1e15"); },
         [] { onIntervalDistance(0, 1.5e15, "1.5e15"); }, [] { return gDisplaySettings.interpdist; },
         [] { gDisplaySettings.interpdist = 10.0; }, 0},
        // Its prompt takes the typed text itself: "inf" is no number there.
        {"vector extension distance typed, the farthest", "vecextenddist",
         [] {
             gDisplaySettings.wellExtendMode = 2;
             gDisplaySettings.vecextenddist = 1.0;
             onVectorExtendDistance(0, 0.0, "-1e15");
         },
         [] { onVectorExtendDistance(0, 0.0, "inf"); }, [] { return gDisplaySettings.vecextenddist; },
         [] { gDisplaySettings.vecextenddist = 5.0; }, 0},
        {"vector extension distance typed beyond the farthest", "vecextenddist",
         [] { onVectorExtendDistance(0, 0.0, "1e15"); }, [] { onVectorExtendDistance(0, 0.0, "1.1e15"); },
         [] { return gDisplaySettings.vecextenddist; }, [] { gDisplaySettings.vecextenddist = 5.0; }, 0},
        {"volume factor typed, cubic metres to cubic kilometres", "volumefactor",
         [] { onVolumeConversionFactor(0, 1e-9, "1e-9"); }, [] { onVolumeConversionFactor(0, 0.0, "0"); },
         [] { return gModelSettings.volumefactor; }, [] { gModelSettings.volumefactor = 1.0f; }, 0},
        {"volume factor typed, the largest", "volumefactor", [] { onVolumeConversionFactor(0, FLT_MAX, "3.4028235e38"); },
         [] { onVolumeConversionFactor(0, 1e39, "1e39"); }, [] { return gModelSettings.volumefactor; },
         [] { gModelSettings.volumefactor = 1.0f; }, 0},
        {"3D grid frame time, the longest", "grd3animframetime", [] { setGridFrameTime(FLT_MAX); },
         [] { setGridFrameTime(1e39); }, [] { return gAnimation.frameTime; }, [] { gAnimation.frameTime = 0.5f; }, 0},
        {"DLS minimum cutoff typed, the lowest", "dlmincutoff", [] { onDlsMinimumCutoff(0, -3e38, "-3e38"); },
         [] { onDlsMinimumCutoff(0, -1e39, "-1e39"); }, [] { return gDisplaySettings.dlmincutoff; },
         [] { gDisplaySettings.dlmincutoff = 5.0; }, 0},
        {"flow-vector scale typed, the largest", "flowvecscale",
         [] {
             gFlowVectorsEnabled = true;
             onFlowScaleFactor(0, FLT_MAX, "3.4028235e38");
         },
         [] { onFlowScaleFactor(0, 1e39, "1e39"); }, [] { return gModelSettings.flowvecscale; },
         [] { gModelSettings.flowvecscale = 1.0f; }, 0},
        // Stereo on (the factors are written only then), each "Inc" a hundred steps of 0.95.
        {"stereo eye offset, Inc to the largest its steps reach", "stereoeyeoffsetfac",
         [] {
             gStereo.mode = 1;
             gStereo.eyeOffsetFactor = 1.0f;
             ASSERT_EQ(1, setEyeOffsetStep(100));
             for (int i = 0; i < 2; ++i) increaseEyeOffset();
         },
         [] { increaseEyeOffset(); }, [] { return gStereo.eyeOffsetFactor; },
         [] { gStereo.eyeOffsetFactor = 1.0f; }, 0},
        {"stereo focus step typed, the smallest", "stereofocusstep",
         [] {
             gStereo.mode = 1;
             ASSERT_EQ(1, setFocusPointStep(1));
         },
         [] { EXPECT_EQ(0, setFocusPointStep(0)); }, [] { return gStereo.focusStep; },
         [] { gStereo.focusStep = 3; }, 0},
        // From north, Ctrl+Left turns the line of sight west of the eye: the look point moves
        // east, a ten-thousandth of the zoomed view's distance short of the end first.
        {"look point shifted east with Ctrl+Left through the X server, to the farthest", "xlookpoint",
         [&] {
             setAzimuth(0.0f, -1);
             setInclination(0.0f, -1);
             setZoom(gView.defaultZoom * 1e5f, -1);
             const double distance = main().zoom * gModelBounds.viewRadius;
             onLookPointX(0, 1e15 - 1e-4 * distance, "");
             ASSERT_LT(getLookCoordinate(main(), 0), 1e15);
             testsupport::runMainLoopWithUser([&] {
                 user.moveTo(300, 250);
                 ASSERT_TRUE(user.focusWindowAt(300, 250));
                 user.keyDown("Control_L");
                 user.tapKey("Left");
                 XTestDriver::pause(200);
                 user.keyUp("Control_L");
             });
             EXPECT_EQ(1e15, getLookCoordinate(main(), 0)) << "the shift stops at the end: " << told();
         },
         [&] {
             testsupport::runMainLoopWithUser([&] {
                 user.keyDown("Control_L");
                 user.tapKey("Left");
                 XTestDriver::pause(200);
                 user.keyUp("Control_L");
             });
         },
         [] { return getLookCoordinate(*getWindowRecord(kMainWindowId), 0); }, [] { onLookPointX(0, 500.0, "500"); },
         0},
        {"X axis caption of 60 characters, as AXES keeps it", "xaxescaption",
         [&] { gDisplaySettings.axescaption[0] = sixty; }, nullptr,
         [&] { return gDisplaySettings.axescaption[0] == sixty ? 1.0 : 0.0; },
         [] { gDisplaySettings.axescaption[0] = "other"; }, 0},
    };
    expectViewsReadBack(rows, scratch_.path() + "/view.vue");
}

namespace {

constexpr int kZoneMenu = 3, kPostDataMenu = 5, kAnimationMenu = 13;

// The settings that need a model and data: a generated faces model (the Z contours) and a
// data file of lines with a time field, loaded as the program loads a secondary data file
// and made the active one (symbol scale, time increment, data frame time).
class SettingRangesOfDataXTest : public loading_test::LoadedViewerTest {
protected:
    void SetUp() override {
        LoadedViewerTest::SetUp();
        if (HasFatalFailure()) return;
        installProgramHooks();
        testsupport::openMenuSystem();
        gModelSettings.autoRemoveInfoBoxes = 0;
        std::ofstream out("timed.dat");
        out << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n"
               "# Field: 4 lineid non-numeric\n# Field: 5 time\n# End:\n";
        for (int i = 0; i < 3; ++i) {
            const double f = 0.25 + 0.25 * i;
            out << at(0, f) << " " << at(1, 0.5) << " " << at(2, 0.5) << " A " << 20 * i << "\n";
        }
        out.close();
        // Loaded as a view naming it with its Z field loads it (a time field is a Z field
        // too: without the names the loader asks which to show).
        gDataFieldSelection.zFields = "\"z\"";
        int status = kDataFileNotAdded;
        std::string message;
        Model* loaded = addDataFile("timed.dat", 1, 0, status, message);
        gDataFieldSelection = DataFieldSelection();
        ASSERT_NE(nullptr, loaded) << message;
        setCurrentDataFile(loaded, 1);
        refreshDataFileKeys();
        ASSERT_NE(nullptr, file()) << "the data file is the active one";
        ASSERT_TRUE(file()->time && file()->time->hasColumn());
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        testsupport::drainMessages();
    }
    void TearDown() override {
        destroyDataFileList(gDataFileList);
        testsupport::closeMenusAndViewerWindows();
        LoadedViewerTest::TearDown();
    }
    static std::string at(int axis, double f) {
        return std::to_string(gModelBounds.minimum[axis] + f * (gModelBounds.maximum[axis] - gModelBounds.minimum[axis]));
    }
    static ModelData* file() { return dynamic_cast<ModelData*>(gActiveEditFile); }
};

// The value field labelled label (the first so labelled) of a menu built afresh, given value
// as its entry hands a typed number to its command.
void typeIntoField(int menu, const char* label, double value) {
    initMenu(menu, 0);
    for (int i = 0; i < gMenuCounts[menu].fields; ++i) {
        const MenuValueField& field = gMenuPanels[menu].fields[i];
        if (field.label != label) continue;
        ASSERT_NE(nullptr, field.callback) << label;
        ASSERT_TRUE(field.enabled) << label << " can be typed into";
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        field.callback(0, value, text);
        return;
    }
    FAIL() << "no field" << label << " in menu " << menu;
}

// The Z contours as the ZONE menu shows them: bounds as Z values, and the interval.
double contourBottom() { return gFacesDisplaySettings.contourMin + gModelBounds.center[2]; }
double contourTop() { return gFacesDisplaySettings.contourMax + gModelBounds.center[2]; }
double contourInterval() { return gFacesDisplaySettings.contourInterval; }

// The contour range widened through the ZONE fields until its top (up) or bottom reaches end:
// each step the interval typed as the whole range, then the bound typed at most 50 of those
// intervals further (the fields keep at most 63 contours).
void widenContoursTo(double end, bool up) {
    for (int i = 0; i < 60 && (up ? contourTop() < end : contourBottom() > end); ++i) {
        const double range = contourTop() - contourBottom();
        typeIntoField(kZoneMenu, " Z contour interval", range);
        ASSERT_EQ(range, contourInterval()) << "the interval taken: " << told();
        if (up) {
            typeIntoField(kZoneMenu, " Maximum Z-value", std::min(end, contourBottom() + 50 * range));
        } else {
            typeIntoField(kZoneMenu, " Minimum Z-value", std::max(end, contourTop() - 50 * range));
        }
        ASSERT_GT(contourTop() - contourBottom(), range) << "the bound taken: " << told();
    }
}

}  // namespace

TEST_F(SettingRangesOfDataXTest, ViewsWrittenAtTheEndsTheControlsReachReadBackWhole) {
    // The finest contour interval the Z range admits (a million steps over it).
    const double finest = gModelBounds.range[2] / 1e6;
    const Row rows[] = {
        {"symbol scale typed, the largest", "symscale", [] { typeIntoField(kPostDataMenu, " Symbol scale factor", 100); },
         [] { typeIntoField(kPostDataMenu, " Symbol scale factor", 100.5); },
         [] { return static_cast<double>(file()->display->pointSizeFactor); },
         [] { file()->display->pointSizeFactor = 1.0f; }, 0},
        {"time increment typed, the largest", "timeincr", [] { typeIntoField(kAnimationMenu, " Time increment", FLT_MAX); },
         [] { typeIntoField(kAnimationMenu, " Time increment", 1e39); },
         [] { return static_cast<double>(file()->time->timeStep); }, [] { file()->time->timeStep = 4.0f; }, 0},
        {"data frame time typed, the longest", "frametime",
         [] { typeIntoField(kAnimationMenu, " Frame time (seconds)", 60); },
         [] { typeIntoField(kAnimationMenu, " Frame time (seconds)", 60.5); },
         [] { return static_cast<double>(gDataAnimation.frameTime); }, [] { gDataAnimation.frameTime = 0.5f; }, 0},
        {"contour interval typed, the finest the Z range admits", "cfcinterval",
         [&] {
             // The contour range narrowed to 50 of the finest intervals: each step the
             // interval typed as half the next range, then the top brought down to it.
             for (int i = 0; i < 60 && contourTop() - contourBottom() > 50 * finest; ++i) {
                 const double next = std::max(50 * finest, (contourTop() - contourBottom()) / 25);
                 typeIntoField(kZoneMenu, " Z contour interval", next / 2);
                 typeIntoField(kZoneMenu, " Maximum Z-value", contourBottom() + next);
             }
             typeIntoField(kZoneMenu, " Z contour interval", finest);
             ASSERT_EQ(finest, contourInterval()) << told();
         },
         [&] { typeIntoField(kZoneMenu, " Z contour interval", finest * 0.9); }, contourInterval,
         [] { resetZContours(); }, 0},
        {"contour maximum typed, the highest", "zcfcmax",
         [] {
             widenContoursTo(1e15, true);
             ASSERT_EQ(1e15, contourTop());
         },
         [] { typeIntoField(kZoneMenu, " Maximum Z-value", 1.1e15); }, contourTop, [] { resetZContours(); }, 0},
        {"contour minimum typed, the lowest", "zcfcmin",
         [] {
             widenContoursTo(-1e15, false);
             ASSERT_EQ(-1e15, contourBottom());
         },
         [] { typeIntoField(kZoneMenu, " Minimum Z-value", -1.1e15); }, contourBottom, [] { resetZContours(); }, 0},
    };
    expectViewsReadBack(rows, (dir_ / "view.vue").string());
}

// An integer setting typed as a real, through the X server into the STEREO menu's step
// fields, is refused with the rule, not cut to its leading digits; a whole number is taken.
TEST_F(SettingRangesXTest, AnIntegerFieldRefusesATypedRealWithItsRule) {
    constexpr int kStereoMenu = 23;
    gStereo.mode = 1;
    gStereo.eyeOffsetStep = 3;
    gStereo.focusStep = 3;
    initMenu(kStereoMenu, 0);
    ASSERT_TRUE(testsupport::showMenuAfresh(kStereoMenu));
    struct Field {
        const char* what;
        int builderY;  // the field's place as the menu builder gives it (x 22)
        int* setting;
    };
    const Field fields[] = {{"eye offset step", 567, &gStereo.eyeOffsetStep}, {"focus point step", 466, &gStereo.focusStep}};
    for (const Field& field : fields) {
        const struct {
            const char* typed;
            const char* said;
        } refused[] = {{"2.5", "Error: value must be an integer!"},
                       {"9e39", "Error: value must be an integer!"},
                       {"99999999999", "Error: value above 2147483647!"}};
        for (const auto& [typed, said] : refused) {
            SCOPED_TRACE(std::string(field.what) + " typed as " + typed);
            clearMessages();
            testsupport::runMainLoopWithUser([&] {
                user.moveTo(970 + 22 + 10, 1024 - (field.builderY + 8));
                user.click(1);
                ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText() == kDefaultFieldPrompt; },
                                                   testsupport::kStepWaitMs));
                testsupport::typeText(user, std::string(typed) + "\r");
            });
            EXPECT_EQ(said, shownMessageText());
            EXPECT_EQ(3, *field.setting) << "the setting keeps what it had";
        }
        clearMessages();
        testsupport::runMainLoopWithUser([&] {
            user.moveTo(970 + 22 + 10, 1024 - (field.builderY + 8));
            user.click(1);
            ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText() == kDefaultFieldPrompt; },
                                               testsupport::kStepWaitMs));
            testsupport::typeText(user, "4\r");
        });
        EXPECT_EQ(4, *field.setting) << field.what << ": a whole number is taken";
    }
}
