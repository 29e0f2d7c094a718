// The TRANSPARENCY and ZONE menus' zone lists answered the way a user does it, through the
// real X server (XTest): the menu's button pressed in the menu window, the list's rows clicked
// while the main loop takes the events. A zone made solid again is drawn again, and the
// warnings about transparency stay in the status box after the action ends.
#include <gtest/gtest.h>

#include <vector>

#include "loading_support.h"
#include "support/gl_window_fixture.h"
#include "support/list_windows.h"
#include "support/menu_windows.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/commands/lighting_commands.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/events.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"

using namespace loading_test;
using testsupport::XTestDriver;

namespace {

constexpr int kZoneMenu = 3;
constexpr int kTransparencyMenu = 12;
// Rows of the three-zone list: zones 3, 2, 1, "---", "   Immediate update", "All transparent",
// "All solid", "No more selections".
constexpr int kRows = 8;
constexpr int kDoneRow = 7;
const char* const kWarning = "Warning: isosurfaces need~to be removed to~activate transparency";

int gFrames = 0;
int countFrames() { return 1; }
void addFrame() { ++gFrames; }

class TransparencyListsXTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        FacesFileDescription description;
        description.zones = 3;
        description.zoneProperties = {1.0, 2.0, 3.0};
        writeFaces("model.faces", description);
        makeCycle({"model.faces"});
        int error = -1;
        ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error));
        setupModelRanges(1, 0);
        savedProperty_ = gPropertySetState;
        testsupport::openMenuSystem();
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        ASSERT_EQ(3, gZoneSwitches.zoneCount) << "counted at the first frame";
        ASSERT_TRUE(testsupport::showMenuAfresh(kTransparencyMenu));
        gFrameHooks.isSyncOutputActive = countFrames;
        gFrameHooks.writeSyncOutput = addFrame;
        gFrames = 0;
    }
    void TearDown() override {
        gFrameHooks.isSyncOutputActive = nullptr;
        gFrameHooks.writeSyncOutput = nullptr;
        gPropertySetState = savedProperty_;
        testsupport::closeMenusAndViewerWindows();
        LoadingTest::TearDown();
    }

    // Presses " Zone transparency display" (its builder's place 55, 602 in the menu window at
    // (970, 0)) and clicks the rows of the list it opens, then "No more selections".
    void chooseZones(const std::vector<int>& rows) { pressAndChoose(602, rows); }
    // The same for the button the shown menu's builder places at (55, builderY).
    void pressAndChoose(int builderY, const std::vector<int>& rows) {
        testsupport::runMainLoopWithUser([&] {
            user.moveTo(970 + 55 - 17, 1024 - (builderY - 11));
            user.click(1);
            const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
            if (box.id == 0) {
                ADD_FAILURE() << "no zone list";
                return;
            }
            for (int row : rows) testsupport::clickPopupRow(user, box, kRows, row);
            testsupport::clickPopupRow(user, box, kRows, kDoneRow);
        });
    }

    XTestDriver user;
    PropertyDisplayState savedProperty_;
};

}  // namespace

TEST_F(TransparencyListsXTest, AZoneMadeSolidAgainIsDrawnSolid) {
    gPropertySetState.isoSurfaceSide = 0;  // the property levels hidden: transparency shows
    chooseZones({1});
    EXPECT_EQ(1, gFacesDisplaySettings.zoneTransparent[1]);
    EXPECT_EQ(1, gFrames) << "the zone made transparent is drawn";
    gFrames = 0;
    chooseZones({1});
    EXPECT_EQ(0, gFacesDisplaySettings.zoneTransparent[1]);
    EXPECT_EQ(1, gFrames) << "the zone made solid again is drawn";
    EXPECT_EQ(0, needsDisplayListRebuild(kMainWindowId)) << "drawn from its new flags";
}

TEST_F(TransparencyListsXTest, TheIsosurfaceWarningStaysInTheStatusBox) {
    ASSERT_EQ(1, isFullInsidePropertyRange());
    clearMessages();
    chooseZones({0});
    EXPECT_EQ(1, gFacesDisplaySettings.zoneTransparent[2]);
    EXPECT_EQ(kWarning, shownMessageText()) << "why nothing turned transparent must stay readable";
}

TEST_F(TransparencyListsXTest, ThePropertyColourWarningOfATransparentZoneOutlivesTheRedraw) {
    gFacesDisplaySettings.zoneTransparent[2] = 1;
    ASSERT_TRUE(testsupport::showMenuAfresh(kZoneMenu));
    clearMessages();
    // " Property / zone colors": zone 2 to its zone colour, the transparent zone 3 stays in
    // property colours (checked).
    pressAndChoose(706, {1});
    EXPECT_EQ(1, gZoneSwitches.zonePropColors[1]);
    EXPECT_EQ(1, gFrames) << "the change is drawn";
    EXPECT_EQ("Warning: use property~colors in zones to~display transparency", shownMessageText());
    gFacesDisplaySettings.zoneTransparent[2] = 0;
}
