// LIGHTING, WELL POSITIONING and STEREO answering a real pointer and keyboard: the real builders fill the real
// menu window, a user thread drives the X server through XTest, and the main loop's own
// dispatch takes the events. A click on " 2nd light source" adds the light and rebuilds the
// menu with the two-handle intensity slider and live light-2 dials (and a second click takes
// them back). In WELL POSITIONING a click on " Interpolate existing well" and the output name
// typed at the prompt run the well-path interpolator (a stand-in script on PATH) and load the
// interpolated twin of the control data, and a click on " Extend well to 3D cursor" while a line
// is built asks at the keyboard to end the line first. The keypad keys of STEREO's entries do nothing but
// beep while stereo is off; in side-by-side stereo Pad 1 shows the stereo box over both eyes' pictures,
// and " Stereo3D mode" switched off greys the entries that need stereo.
// In 3D CURSOR OPTIONS a click on " 3D cursor pixel width" (a field that acts as a button) offers
// the widths, and a scale-bar colour typed beyond 255 shows the component kept. In WELL
// POSITIONING a click on " Vector extend distance" asks for the new distance, extending to the
// cursor shows the cursor with its box, and a measured depth of unknown units refuses the
// interpolation. FLOW VECTOR's file choice keeps the access message of a file it cannot read.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "support/gl_window_fixture.h"
#include "support/list_windows.h"
#include "support/menu_windows.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/wellpath_stand_in.h"
#include "support/xtest_driver.h"
#include "scatter/edit_state.h"
#include "scatter/model_data.h"
#include "tools/lib/scatter_writer.h"
#include "viewer/commands/cursor_commands.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/well_commands.h"
#include "viewer/commands/well_extension.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

constexpr int kLightingMenu = 11, kStereoMenu = 23, kWellMenu = 17;

class ToolMenusXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        savedLighting_ = gLighting;
        savedStereo_ = gStereo;
        testsupport::openMenuSystem();
        gTwoButtonMouse = 0;
        setEventWindow(kMainWindowId);
        initMenu(0, 0);
        testsupport::drainMessages();
    }
    void TearDown() override {
        gLighting = savedLighting_;
        gStereo = savedStereo_;
        testsupport::closeMenusAndViewerWindows();
    }

    // Shows the menu built afresh.
    void show(int menu) { ASSERT_TRUE(testsupport::showMenuAfresh(menu)); }
    // Runs the main loop while the script acts as the user.
    void runWithUser(const std::function<void()>& script) { testsupport::runMainLoopWithUser(script); }
    // The menu window stands at (970, 0) top-down, 310 x 1024 pixels: design point (x, y) of
    // the menu is hit at screen (x, 1024 - y); a toggle's box lies 9 left of and 10 below the
    // place its builder gives (measured from the menu's left edge at 970).
    void clickToggle(int builderX, int builderY) {
        user.moveTo(970 + builderX - 9, 1024 - (builderY - 10));
        user.click(1);
    }
    // A click on the value box of a field its builder places at (x, y).
    void clickField(int builderX, int builderY) {
        user.moveTo(970 + builderX + 6, 1024 - builderY - 7);
        user.click(1);
    }

    // Gives the keyboard to the model window by way of the menu window, as clicks would. The
    // program takes the focus a moment later and then reads the keyboard's locks afresh:
    // wait for that before a lock key is pressed.
    void takeKeyboardToModelWindow() {
        user.moveTo(1100, 500);
        user.focusWindowAt(1100, 500);
        user.moveTo(300, 250);
        user.focusWindowAt(300, 250);
        testsupport::XTestDriver::pause(1000);
    }
    // Taps the keys with Num Lock on (off, the keypad gives the arrow keys), then leaves the
    // lock as it was.
    void tapWithNumLock(std::initializer_list<const char*> keys) {
        takeKeyboardToModelWindow();
        const int tapped = user.setNumLock(true);
        EXPECT_GE(tapped, 0);
        for (const char* key : keys) user.tapKey(key);
        if (tapped == 1) user.tapKey("Num_Lock");
    }

    // The LIGHTING menu as built now: its intensity slider's help topic and kind, and whether
    // the light-2 dials answer.
    static int intensityHelp() {
        const MenuElementCounts& counts = gMenuCounts[kLightingMenu];
        const MenuPanel& panel = gMenuPanels[kLightingMenu];
        for (int i = 0; i < counts.rangeSliders; ++i)
            if (panel.rangeSliders[i].label == "Light intensities") return panel.rangeSliders[i].helpTopic;
        for (int i = 0; i < counts.sliders; ++i)
            if (panel.sliders[i].label == "Light intensities") return panel.sliders[i].helpTopic;
        return -1;
    }
    static int lightTwoDialsEnabled() {
        const MenuElementCounts& counts = gMenuCounts[kLightingMenu];
        const MenuPanel& panel = gMenuPanels[kLightingMenu];
        int enabled = 0;
        for (int i = 0; i < counts.dials; ++i)
            if (panel.dials[i].label.rfind("Light 2", 0) == 0) enabled += panel.dials[i].enabled;
        return enabled;
    }
    static int secondLightToggle() {
        for (int i = 0; i < gMenuCounts[kLightingMenu].toggles; ++i)
            if (gMenuPanels[kLightingMenu].toggles[i].label == " 2nd light source")
                return gMenuPanels[kLightingMenu].toggles[i].state;
        return -1;
    }

    testsupport::XTestDriver user;

private:
    LightingSettings savedLighting_;
    StereoParams savedStereo_;
};

}  // namespace

TEST_F(ToolMenusXTest, ClickingTheSecondLightRebuildsLightingWithTwoIntensities) {
    gLighting.light2On = 0;
    show(kLightingMenu);
    ASSERT_EQ(intensityHelp(), 166) << "one light: the single intensity slider";
    ASSERT_EQ(lightTwoDialsEnabled(), 0);
    runWithUser([&] { clickToggle(39, 407); });
    EXPECT_EQ(gLighting.light2On, 1);
    EXPECT_EQ(secondLightToggle(), 1);
    EXPECT_EQ(intensityHelp(), 155) << "the two-handle slider of both lights";
    EXPECT_GE(gMenuRoles.lightingTwoDecimals, 0);
    EXPECT_EQ(lightTwoDialsEnabled(), 2) << "light 2's azimuth and inclination answer";
    EXPECT_EQ(gCurrentMenu, kLightingMenu) << "the menu stays on show";
    // A second click takes the light away and the single slider back.
    runWithUser([&] { clickToggle(39, 407); });
    EXPECT_EQ(gLighting.light2On, 0);
    EXPECT_EQ(secondLightToggle(), 0);
    EXPECT_EQ(intensityHelp(), 166);
    EXPECT_EQ(gMenuRoles.lightingTwoDecimals, -1);
    EXPECT_EQ(lightTwoDialsEnabled(), 0);
}

TEST_F(ToolMenusXTest, KeypadKeysOfTheStereoEntriesOnlyBeepWhileStereoIsOff) {
    gStereo.mode = 0;
    show(kStereoMenu);
    const StereoParams before = gStereo;
    const int beeps = platformBeepCount();
    // Keypad 6, 4, 8, 2 and 7, named by their unshifted keysyms so that no Shift goes with them.
    runWithUser([&] { tapWithNumLock({"KP_Right", "KP_Left", "KP_Up", "KP_Down", "KP_Home"}); });
    EXPECT_EQ(gStereo.mode, 0);
    EXPECT_EQ(gStereo.eyeOffsetFactor, before.eyeOffsetFactor);
    EXPECT_EQ(gStereo.focusFactor, before.focusFactor);
    EXPECT_EQ(platformBeepCount() - beeps, 5) << "each key meets a greyed entry";
    // With side-by-side stereo on, the same key reaches its entry.
    gStereo.mode = 2;
    show(kStereoMenu);
    const float offset = gStereo.eyeOffsetFactor;
    runWithUser([&] { tapWithNumLock({"KP_Right"}); });
    EXPECT_GT(gStereo.eyeOffsetFactor, offset) << "Pad 6 widens the eye offset";
}

TEST_F(ToolMenusXTest, TheStereoBoxSwitchedOnByItsKeyLeavesThePictureInBothWindows) {
    // Side-by-side stereo as the viewer starts it: a partner window for the right eye, each
    // eye drawn into its own window's back buffer.
    gWindowLayout.sideBySideStereo = true;
    createStereoModelWindow();
    ASSERT_NE(getWindowHandle(kStereoWindowId), nullptr);
    gStereo.mode = 1;
    gStereo.oneBuffer = 1;
    gStereo.layoutPath = 0;
    gStereo.infoBoxShown = 0;
    for (int id : {kMainWindowId, kStereoWindowId}) setBackgroundColor(id, 0, 0, 200);
    redrawModelWindows(-1);
    show(kStereoMenu);
    // Pad 1 (the keypad's 1, named by its unshifted keysym) switches the box on; the box is
    // drawn straight into the front buffer of both windows.
    runWithUser([&] { tapWithNumLock({"KP_End"}); });
    EXPECT_EQ(gStereo.infoBoxShown, 1);
    const WindowRecord& partner = *getWindowRecord(kStereoWindowId);
    const struct {
        const char* window;
        int x, y;
    } centres[2] = {{"main", 300, 250},
                    {"partner", partner.x + partner.width / 2, gWorkAreaHeight - (partner.y + partner.height / 2)}};
    for (const auto& centre : centres) {
        const std::vector<unsigned> pixel = user.readScreen(centre.x, centre.y, 1, 1);
        ASSERT_EQ(pixel.size(), 1u);
        EXPECT_EQ(pixel[0], 0x0000C8u) << "the " << centre.window << " window keeps its picture around the box";
    }
}

TEST_F(ToolMenusXTest, SideBySideStereoSwitchedOffGreysTheEntriesThatNeedIt) {
    gWindowLayout.sideBySideStereo = true;
    createStereoModelWindow();
    gStereo.mode = 1;
    gStereo.oneBuffer = 1;
    show(kStereoMenu);
    auto incEnabled = [] {
        for (int i = 0; i < gMenuCounts[kStereoMenu].buttons; ++i)
            if (gMenuPanels[kStereoMenu].buttons[i].callback == increaseEyeOffset)
                return gMenuPanels[kStereoMenu].buttons[i].enabled;
        return -1;
    };
    ASSERT_EQ(incEnabled(), 1);
    // The partner window covers the menu's column here: " Stereo3D mode" by its key, Alt+S.
    auto altS = [&] {
        takeKeyboardToModelWindow();
        user.keyDown("Alt_L");
        user.tapKey("s");
        user.keyUp("Alt_L");
    };
    runWithUser(altS);  // off
    EXPECT_EQ(gStereo.mode, 0);
    EXPECT_EQ(incEnabled(), 0) << "the eye offset needs stereo";
    runWithUser(altS);  // and on again
    EXPECT_EQ(gStereo.mode, 1);
    EXPECT_EQ(incEnabled(), 1);
}

// FLOW VECTOR's " Select flow vector file" given a file that cannot be read (a link to
// nothing): the access message stays on the prompt line once the button's action is over,
// where the button's own blank done message would otherwise wipe it, and no file is kept.
TEST_F(ToolMenusXTest, AnUnreadableFlowVectorFileKeepsTheAccessMessage) {
    constexpr int kFlowMenu = 22;
    testsupport::ScratchDir scratch;
    const std::filesystem::path dir = std::filesystem::canonical(scratch.path());
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::create_symlink(dir / "nowhere.3grd", dir / "gone.3grd");
    const std::string savedFile = gDisplaySettings.flowvectorfile;
    gDisplaySettings.flowvectorfile.clear();
    show(kFlowMenu);
    const int beeps = platformBeepCount();
    runWithUser([&] {
        // The button's key box at (55, 630) of the menu window at (970, 0).
        user.moveTo(970 + 55 - 17, 1024 - 1 - (630 - 10));
        user.click(1);
        testsupport::ListWindow side, list;
        ASSERT_TRUE(testsupport::waitForScrollPair(user, side, list)) << "the file list";
        // 14 scrolling rows (the one file first) and "No selection".
        testsupport::clickScrollRow(user, list, 14, 1, 0, false);
    });
    EXPECT_EQ(accessErrorText("gone.3grd", "rf"), shownMessageText());
    std::filesystem::current_path(start);
    EXPECT_GE(platformBeepCount() - beeps, 1);
    EXPECT_EQ("", gDisplaySettings.flowvectorfile);
    gDisplaySettings.flowvectorfile = savedFile;
}

namespace {

constexpr int kCursorOptionsMenu = 20;

// The 3D cursor shown and unshaded, 3D CURSOR OPTIONS on show; put back afterwards.
class CursorOptionsXTest : public ToolMenusXTest {
protected:
    void SetUp() override {
        ToolMenusXTest::SetUp();
        if (HasFatalFailure()) return;
        savedDisplay_ = gDisplaySettings;
        savedCursor_ = gModelSettings.cursor3d;
        gModelSettings.cursor3d = 1;
        gDisplaySettings.curs3dshade = 0;
        gDisplaySettings.curs3dpixwid = 4;
        gRedrawSuppressed = 1;
        show(kCursorOptionsMenu);
    }
    void TearDown() override {
        gRedrawSuppressed = 0;
        gDisplaySettings = savedDisplay_;
        gModelSettings.cursor3d = savedCursor_;
        ToolMenusXTest::TearDown();
    }
    // The field of the menu whose callback is given; -1 when there is none.
    static int fieldOf(MenuFieldCallback callback) {
        for (int i = 0; i < gMenuCounts[kCursorOptionsMenu].fields; ++i)
            if (gMenuPanels[kCursorOptionsMenu].fields[i].callback == callback) return i;
        return -1;
    }
private:
    DisplaySettings savedDisplay_;
    int savedCursor_ = 0;
};

}  // namespace

TEST_F(CursorOptionsXTest, ClickingThePixelWidthFieldOffersTheWidths) {
    runWithUser([&] {
        clickField(22, 638);
        const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
        ASSERT_NE(0UL, box.id) << "the pop-up of widths";
        // Rows "    1" .. "    6", "---", "No selection".
        testsupport::clickPopupRow(user, box, 8, 1);
    });
    EXPECT_EQ(gDisplaySettings.curs3dpixwid, 2);
    const int field = fieldOf(onCursor3dPixelWidth);
    ASSERT_GE(field, 0);
    EXPECT_EQ(gMenuPanels[kCursorOptionsMenu].fields[field].shownText, "2");
}

TEST_F(CursorOptionsXTest, AColourTypedBeyondItsRangeShowsTheComponentKept) {
    runWithUser([&] {
        clickField(63, 423);  // red of the X scale bar
        testsupport::XTestDriver::pause(300);
        testsupport::typeText(user, "300\r");
    });
    EXPECT_EQ(gDisplaySettings.curs3dxaxesrgb[0], 255);
    const int field = fieldOf(setScalebarRedX);
    ASSERT_GE(field, 0);
    EXPECT_EQ(gMenuPanels[kCursorOptionsMenu].fields[field].shownText, "255") << "not the 300 typed";
}

namespace {

// WELL POSITIONING over a control data file of one well ("L1") as the active edit file, in
// a scratch directory that is the current one, with the stand-in interpolator on PATH.
class WellMenuXTest : public ToolMenusXTest {
protected:
    void SetUp() override {
        ToolMenusXTest::SetUp();
        if (HasFatalFailure()) return;
        dir_ = std::filesystem::canonical(scratch_.path());
        startDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        ASSERT_TRUE(testsupport::writeWellPathStandIn(dir_ / "bin"));
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath_).c_str(), 1);
        setenv("WELLPATH_ARGS", (dir_ / "args.txt").c_str(), 1);
        installScatterHooks();
        installDataFileHooks();
        tools::ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = 5;
        ASSERT_TRUE(tools::writeScatterFile((dir_ / "control.dat").string(), plan));
        int status = -1;
        std::string message;
        control_ = addDataFile((dir_ / "control.dat").c_str(), 0, 0, status, message);
        ASSERT_NE(nullptr, control_) << message;
        gActiveEditFile = control_;
    }
    void TearDown() override {
        gActiveEditFile = nullptr;
        destroyDataFileList(gDataFileList);
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("WELLPATH_ARGS");
        std::filesystem::current_path(startDir_);
        ToolMenusXTest::TearDown();
    }
    static int interpolateToggle() {
        for (int i = 0; i < gMenuCounts[kWellMenu].toggles; ++i)
            if (gMenuPanels[kWellMenu].toggles[i].callback == onInterpolateWell) return gMenuPanels[kWellMenu].toggles[i].state;
        return -1;
    }
    // The text WELL POSITIONING's " Vector extend distance" shows, "?" without the field.
    static std::string distanceField() {
        for (int i = 0; i < gMenuCounts[kWellMenu].fields; ++i)
            if (gMenuPanels[kWellMenu].fields[i].callback == onVectorExtendDistance)
                return gMenuPanels[kWellMenu].fields[i].shownText;
        return "?";
    }
    // Clicks (a toggle or a field) and answers the question asked then with the text typed;
    // whether the question was asked.
    bool clickAndAnswer(const std::function<void()>& click, const std::string& question, const std::string& typed) {
        bool asked = false;
        runWithUser([&] {
            click();
            asked = testsupport::waitUntil([&] { return shownMessageText() == question; }, 5000);
            testsupport::typeText(user, typed);
        });
        return asked;
    }

    testsupport::ScratchDir scratch_;
    std::filesystem::path dir_, startDir_;
    std::string oldPath_;
    Model* control_ = nullptr;
};

}  // namespace

TEST_F(WellMenuXTest, AClickAndATypedNameInterpolateTheWell) {
    show(kWellMenu);
    ASSERT_EQ(interpolateToggle(), 0);
    runWithUser([&] {
        clickToggle(39, 544);
        // The command asks for the output's name on the prompt line.
        ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText().find("interpolation output") != std::string::npos; },
                                           5000))
            << shownMessageText();
        testsupport::typeText(user, "twin\r");
    });
    EXPECT_EQ(isActiveWellInterpolated(), 1) << shownMessageText();
    EXPECT_EQ(interpolateToggle(), 1);
    EXPECT_NE(gActiveEditFile, control_) << "the interpolated twin is the active file";
    EXPECT_TRUE(std::filesystem::exists(dir_ / "twin.dat")) << "the interpolator wrote the typed name";
    std::ifstream args(dir_ / "args.txt");
    std::string line, previous, output;
    while (std::getline(args, line)) {
        if (previous == "-o") output = line;
        previous = line;
    }
    EXPECT_EQ(std::filesystem::path(output).filename(), "twin.dat");
}

// While " Build line" runs, a real click on " Extend well to 3D cursor" beeps and asks on the
// prompt line to end the line first. "n" typed at the keyboard keeps the line and sets the
// toggle back; after a second click "y" ends the line and its edit, and the extension takes
// the file's one well.
TEST_F(WellMenuXTest, AnExtensionClickedWhileALineIsBuiltAsksToEndTheLineAtTheKeyboard) {
    ModelData* file = dynamic_cast<ModelData*>(control_);
    ASSERT_NE(nullptr, file);
    user.moveTo(300, 250);
    user.focusWindowAt(300, 250);
    testsupport::UserThread lineid([&] {
        ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText() == "Enter a lineid,~then press <return>:"; },
                                           5000))
            << shownMessageText();
        testsupport::typeText(user, "L1\r");
    });
    startBuildLine();
    lineid.join();
    ASSERT_EQ(1, file->editMode);
    ASSERT_NE(nullptr, file->editState->currentLine);
    show(kWellMenu);
    const char* const question = "First end \"Build line\" function.~End line now ? (y/n) >";
    auto extensionToggle = [] {
        for (int i = 0; i < gMenuCounts[kWellMenu].toggles; ++i)
            if (gMenuPanels[kWellMenu].toggles[i].callback == onExtendWellToCursor)
                return gMenuPanels[kWellMenu].toggles[i].state;
        return -1;
    };
    const int beeps = platformBeepCount();
    bool asked = false;
    runWithUser([&] {
        clickToggle(39, 729);
        asked = testsupport::waitUntil([&] { return shownMessageText() == question; }, 5000);
        testsupport::typeText(user, "n\r");
    });
    EXPECT_TRUE(asked) << shownMessageText();
    EXPECT_GE(platformBeepCount() - beeps, 1);
    EXPECT_EQ(0, extensionToggle()) << "set back";
    EXPECT_EQ(1, file->editMode) << "the line is still being built";
    EXPECT_EQ(0, file->editState->lineState);
    EXPECT_EQ(3, gDisplaySettings.wellExtendMode);

    asked = false;
    runWithUser([&] {
        clickToggle(39, 729);
        asked = testsupport::waitUntil([&] { return shownMessageText() == question; }, 5000);
        testsupport::typeText(user, "y\r");
    });
    EXPECT_TRUE(asked) << shownMessageText();
    EXPECT_EQ(0, file->editMode) << "the edit ended";
    EXPECT_EQ(1, extensionToggle());
    EXPECT_EQ(1, gDisplaySettings.wellExtendMode);
    EXPECT_EQ("L1", gDisplaySettings.wellextendid);
    EXPECT_EQ(1, file->editState->lineState) << "the file keeps the extension";
    onExtendWellToCursor(0);
    gModelSettings.cursor3d = 0;
}

// The distance of a vector extension is changed where it is shown: a click on the
// " Vector extend distance" field asks for it on the prompt line, and the typed distance
// extends the well that far. A text that is no number is refused and the old distance kept.
TEST_F(WellMenuXTest, AClickOnTheExtendDistanceAsksForTheNewDistance) {
    show(kWellMenu);
    const std::string units = wellDistanceUnitsText();
    const std::string first = "Enter vector extension~distance (" + units + "),~then press <return>:";
    EXPECT_TRUE(clickAndAnswer([&] { clickToggle(39, 701); }, first, "100\r")) << shownMessageText();
    ASSERT_EQ(2, gDisplaySettings.wellExtendMode);
    ASSERT_DOUBLE_EQ(100.0, gWellExtension.distance);
    const std::string again =
        "Enter new vector extension~distance (" + units + ") then,~<return>, or just press <return>~for same distance:";
    for (const char* typed : {"250\r", "far\r", "\r"}) {
        EXPECT_TRUE(clickAndAnswer([&] { clickField(22, 655); }, again, typed)) << typed << ": " << shownMessageText();
        EXPECT_DOUBLE_EQ(250.0, gDisplaySettings.vecextenddist) << typed;
        EXPECT_DOUBLE_EQ(250.0, gWellExtension.distance) << typed << ": the extension follows the distance";
        EXPECT_EQ("250.0", distanceField()) << typed;
        if (std::string(typed) == "far\r") {
            EXPECT_EQ("Error: value must be numerical!", shownMessageText());
        }
    }
    onExtendWellAlongVector(0);
}

// Extending to the 3D cursor while the cursor is off shows it as the cursor's own switch
// does: the cursor's box comes on and the cursor menus are built afresh.
TEST_F(WellMenuXTest, ExtendingToTheCursorShowsTheCursorAndItsBox) {
    gModelSettings.cursor3d = 0;
    gOverlayBoxes[kBoxSurfaceQuery].visible = 0;
    constexpr int kCursorMenu = 19;
    initMenu(kCursorMenu, 0);
    show(kWellMenu);
    runWithUser([&] { clickToggle(39, 729); });
    EXPECT_EQ(1, gDisplaySettings.wellExtendMode) << shownMessageText();
    EXPECT_EQ(1, gModelSettings.cursor3d);
    EXPECT_EQ(1, gOverlayBoxes[kBoxSurfaceQuery].visible) << "the cursor's box is shown";
    int cursorToggle = -1;
    for (int i = 0; i < gMenuCounts[kCursorMenu].toggles; ++i)
        if (gMenuPanels[kCursorMenu].toggles[i].label == " 3D cursor") cursorToggle = gMenuPanels[kCursorMenu].toggles[i].state;
    EXPECT_EQ(1, cursorToggle) << "3D CURSOR shows the cursor on";
    onExtendWellToCursor(0);
    gModelSettings.cursor3d = 0;
    gOverlayBoxes[kBoxSurfaceQuery].visible = 0;
}

// Well interpolation needs every unit of the well: a measured depth without one is refused
// when the user clicks " Interpolate existing well", before any name is asked.
TEST_F(WellMenuXTest, AMeasuredDepthOfUnknownUnitsIsRefusedAtTheClick) {
    tools::ScatterFilePlan plan;
    plan.lines = 1;
    plan.pointsPerLine = 5;
    plan.measuredDepth = true;
    plan.mdUnits = "";
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "md.dat").string(), plan));
    int status = -1;
    std::string message;
    Model* file = addDataFile((dir_ / "md.dat").c_str(), 0, 0, status, message);
    ASSERT_NE(nullptr, file) << message;
    gActiveEditFile = file;
    show(kWellMenu);
    const int beeps = platformBeepCount();
    runWithUser([&] { clickToggle(39, 544); });
    EXPECT_EQ("Error: \"md.dat\"~has unknown MD units.", shownMessageText());
    EXPECT_GE(platformBeepCount() - beeps, 1);
    EXPECT_EQ(0, interpolateToggle());
    EXPECT_EQ(0, isActiveWellInterpolated());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "args.txt")) << "the interpolator was not run";
}
