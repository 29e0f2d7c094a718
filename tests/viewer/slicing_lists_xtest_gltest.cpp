// The ZONE and MANIPULATE lists answering a real pointer: the zone display list with and
// without immediate update (frames counted) and as a scroll list beyond a page, the
// front-slice pop-up moving a cut to the 3D cursor, and the active property's pop-up and
// scroll list. The list runs in the command's own loop on the test thread while a user
// thread finds the list window through the X server and clicks its rows with XTest.
#include <chrono>
#include <fstream>
#include <thread>

#include "loaded_viewer.h"
#include "support/list_windows.h"
#include "support/xtest_driver.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"

using namespace loading_test;
using testsupport::UserThread;
using testsupport::XTestDriver;

namespace {

int gFrames = 0;
int countFrame() { return 1; }
void addFrame() { ++gFrames; }

struct WindowBox {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// The pop-up on the screen once it is drawn (its cyan title bar).
WindowBox waitForPopup(XTestDriver& user) {
    WindowBox box;
    box.id = user.waitForWindow("Quarry:Pop", 10000);
    if (box.id == 0) return box;
    testsupport::waitUntil(
        [&] {
            if (!user.windowGeometry(box.id, box.x, box.y, box.width, box.height)) return false;
            int cyan = 0;
            for (unsigned pixel : user.readScreen(box.x, box.y + 2, box.width, 4)) {
                cyan += (pixel & 0xFFFFFF) == 0x00FFFF ? 1 : 0;
            }
            return cyan > box.width;
        },
        10000);
    return box;
}

// Clicks row i of a pop-up of that many rows (rows under the 31-pixel title bar).
void clickRow(XTestDriver& user, const WindowBox& box, int rows, int i) {
    const int rowHeight = (box.height - 31) / rows;
    user.moveTo(box.x + box.width / 2, box.y + 31 + i * rowHeight + rowHeight / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    user.click(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

class SlicingListsXTest : public LoadedViewerTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        LoadedViewerTest::SetUp();
        gFrameHooks.isSyncOutputActive = countFrame;
        gFrameHooks.writeSyncOutput = addFrame;
        gFrames = 0;
    }
    void TearDown() override {
        gFrameHooks.isSyncOutputActive = nullptr;
        gFrameHooks.writeSyncOutput = nullptr;
        LoadedViewerTest::TearDown();
    }
    FacesFileDescription model() override {
        FacesFileDescription description;
        description.zones = 3;
        description.zoneProperties = {1.0, 2.0, 3.0};
        return description;
    }
    XTestDriver user;
};

}  // namespace

// Rows: zones 3, 2, 1, "---", "   Immediate update", all on, all off, "No more selections".
constexpr int kZoneRows = 8;

TEST_F(SlicingListsXTest, ZoneChoicesApplyAtTheEndOrAtOnceWithImmediateUpdate) {
    ASSERT_EQ(gZoneSwitches.zoneCount, 3);
    // Immediate update off: zones 3 and 1 removed, one frame at "No more selections".
    {
        UserThread script([&] {
            WindowBox box = waitForPopup(user);
            if (box.id == 0) return;
            clickRow(user, box, kZoneRows, 0);
            clickRow(user, box, kZoneRows, 2);
            clickRow(user, box, kZoneRows, 7);
        });
        onZoneDisplay();
        script.join();
    }
    EXPECT_EQ(gZoneSwitches.zoneShown[2], 0);
    EXPECT_EQ(gZoneSwitches.zoneShown[1], 1);
    EXPECT_EQ(gZoneSwitches.zoneShown[0], 0);
    EXPECT_EQ(gFrames, 1);

    // Immediate update on: one frame for each zone chosen.
    gFrames = 0;
    {
        UserThread script([&] {
            WindowBox box = waitForPopup(user);
            if (box.id == 0) return;
            clickRow(user, box, kZoneRows, 4);
            clickRow(user, box, kZoneRows, 0);
            clickRow(user, box, kZoneRows, 1);
            clickRow(user, box, kZoneRows, 7);
        });
        onZoneDisplay();
        script.join();
    }
    EXPECT_EQ(gZoneSwitches.zoneShown[2], 1);
    EXPECT_EQ(gZoneSwitches.zoneShown[1], 0);
    EXPECT_EQ(gFrames, 2);
}

TEST_F(SlicingListsXTest, TheFrontSlicePopUpMovesTheChosenAxisToTheCursor) {
    gModelSettings.cursor3d = 1;
    // The cursor at the X node of index 4 (0-based 3) of five; the eye on the lower X side.
    gCursor3dPosition[0] = gDataCutRanges.lower[0] + 3 * gGridCut.step[0] - gModelBounds.center[0];
    getWindowRecord(kMainWindowId)->cutSide[0] = 0;
    ASSERT_EQ(gGridCut.nodeCount[0], 5);
    {
        UserThread script([&] {
            WindowBox box = waitForPopup(user);
            if (box.id == 0) return;
            clickRow(user, box, 5, 0);
        });
        onSetFrontSliceToCursor();
        script.join();
    }
    EXPECT_EQ(gGridCut.lowerIndex[0], 4);
    EXPECT_EQ(gGridCut.upperIndex[0], 5);
    gModelSettings.cursor3d = 0;
}

// Single-choice lists that mark the setting in effect: the current outline colour and the
// colour key on show are seen checked (the pointer away from the rows, so none is lit), and
// the row clicked is taken.
TEST_F(SlicingListsXTest, OutlineColourAndColourKeyListsShowTheCurrentRowChecked) {
    const RgbColor savedColour = gFacesDisplaySettings.outlineColor[kOutlineZones];
    gFacesDisplaySettings.outlineColor[kOutlineZones] = {255, 255, 255};
    user.moveTo(400, 300);
    // "Outline Colors:": Fault blocks, Zones, Property, "---", "No selection"; then Black,
    // White, ..., "   User-entered", "---", "No selection".
    int whiteInk = -1, blackInk = -1;
    {
        UserThread script([&] {
            const testsupport::ListWindow targets = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
            if (targets.id == 0) return;
            testsupport::clickPopupRow(user, targets, 5, 1);
            const testsupport::ListWindow colours =
                testsupport::waitForListWindow(user, testsupport::kPopupTitle, {targets.id});
            if (colours.id == 0) return;
            if (!testsupport::restOnUnlitRow(user, colours, 12, 10)) return;
            whiteInk = testsupport::popupCheckInk(user, colours, 12, 1);
            blackInk = testsupport::popupCheckInk(user, colours, 12, 0);
            testsupport::clickPopupRow(user, colours, 12, 2);  // Green
        });
        onOutlineColors();
        script.join();
    }
    EXPECT_GT(whiteInk, 3) << "the current colour shows its check";
    EXPECT_EQ(blackInk, 0);
    EXPECT_EQ(gFacesDisplaySettings.outlineColor[kOutlineZones], (RgbColor{0, 255, 0}));
    gFacesDisplaySettings.outlineColor[kOutlineZones] = savedColour;

    // "Color Key display" with the zone key on show: "    Turn off", "---", Property, Zone,
    // Z, "---", "No selection".
    WindowRecord& record = *getWindowRecord(kMainWindowId);
    record.infoBox.visible = 1;
    record.colorKeyType = 1;
    user.moveTo(400, 300);
    int zoneInk = -1, propertyInk = -1;
    {
        UserThread script([&] {
            const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
            if (box.id == 0) return;
            if (!testsupport::restOnUnlitRow(user, box, 7, 1)) return;
            zoneInk = testsupport::popupCheckInk(user, box, 7, 3);
            propertyInk = testsupport::popupCheckInk(user, box, 7, 2);
            testsupport::clickPopupRow(user, box, 7, 4);  // Z
        });
        onColorKeyDisplay();
        script.join();
    }
    EXPECT_GT(zoneInk, 3) << "the key on show shows its check";
    EXPECT_EQ(propertyInk, 0);
    EXPECT_EQ(record.colorKeyType, 2);
}

// Ten properties (the faces model's and nine data files'): the pop-up; eleven: the scroll
// list. A click on a row makes its property the active one.
TEST_F(SlicingListsXTest, AClickOnARowOfTheActivePropertyListMakesItActive) {
    const SceneHooks savedScene = gSceneHooks;
    const PropertySources savedSources = getPropertySources();
    installDataFileHooks();
    gSceneHooks.promptText = [](const char*, std::string& answer) {
        answer = "n";  // no data file shares the faces model's levels
        return 1;
    };
    auto addDataFiles = [&](int first, int last) {
        for (int i = first; i <= last; ++i) {
            const std::string name = "d" + std::to_string(i) + ".pdat";
            std::ofstream(dir_ / name) << "# Type: property scattered data\n# Version: 8\n# Format: free\n"
                                       << "# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n# Field: 4 q" << i << "\n# End:\n"
                                       << "100 100 10 " << i << "\n200 300 40 " << 2 * i << "\n";
            int status = -1;
            std::string message;
            ASSERT_NE(nullptr, addDataFile((dir_ / name).string().c_str(), 0, 0, status, message)) << message;
        }
        gPropertySet.refresh();
    };
    struct Case {
        int lastFile;
        int row;       // the row clicked (from 0)
        bool scroll;
    };
    for (const Case& c : {Case{9, 6, false}, Case{10, 8, true}}) {
        SCOPED_TRACE(c.lastFile + 1);
        addDataFiles(c.scroll ? 10 : 1, c.lastFile);
        PropertyMenuRows rows;
        const int count = gPropertySet.buildMenuEntries(rows);
        ASSERT_EQ(count, c.lastFile + 1);
        const std::string wanted = gPropertySet.names[rows.setIndices[c.row]];
        ASSERT_NE(wanted, gPropertySet.activeName());
        int activeRow = -1;
        for (int i = 0; i < count; ++i) {
            if (gPropertySet.names[rows.setIndices[i]] == gPropertySet.activeName()) activeRow = i;
        }
        ASSERT_GE(activeRow, 0);
        int activeInk = -1, otherInk = -1;
        user.moveTo(400, 300);
        {
            UserThread script([&] {
                if (!c.scroll) {
                    const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
                    if (box.id == 0) return;
                    if (!testsupport::restOnUnlitRow(user, box, count + 2, count)) return;
                    activeInk = testsupport::popupCheckInk(user, box, count + 2, activeRow);
                    otherInk = testsupport::popupCheckInk(user, box, count + 2, c.row);
                    testsupport::clickPopupRow(user, box, count + 2, c.row);
                    return;
                }
                // The scroll list: a page of scrolling rows, "No selection" fixed under them.
                const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kScrollTitle);
                if (box.id == 0) return;
                testsupport::clickScrollRow(user, box, 20, 1, c.row, false);
            });
            onActiveProperty(0, 0.0, nullptr);
            script.join();
        }
        if (!c.scroll) {
            EXPECT_GT(activeInk, 3) << "the active property's row shows its mark";
            EXPECT_EQ(otherInk, 0);
        }
        EXPECT_EQ(gPropertySet.activeName(), wanted);
        EXPECT_EQ(gPropertySet.activeKind, rows.kinds[c.row]);
        EXPECT_NE(slot(1).find("~now active for property~settings."), std::string::npos) << slot(1);
    }
    unloadAllModels();
    gSceneHooks = savedScene;
    setPropertySources(savedSources);
}

// Sixteen zones and the five rows under them do not fit the pop-up's page: the scroll list,
// with "   Immediate update", "Display all zones", "Remove all zones" and "No more selections"
// fixed under the zones and no "---" row (a click on the fourth fixed row ends the list).
class ManyZonesListXTest : public SlicingListsXTest {
protected:
    FacesFileDescription model() override {
        FacesFileDescription description;
        description.zones = 16;
        return description;
    }
};

TEST_F(ManyZonesListXTest, ZonesBeyondAPageRunAsAScrollListWithoutTheSeparator) {
    redrawModelWindows(-1);  // the frame counts the zones
    ASSERT_EQ(gZoneSwitches.zoneCount, 16);
    gFrames = 0;
    {
        UserThread script([&] {
            const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kScrollTitle);
            if (box.id == 0) return;
            testsupport::clickScrollRow(user, box, 20, 4, 0, false);  // zone 16, the first row
            XTestDriver::pause(300);
            testsupport::clickScrollRow(user, box, 20, 4, 3, true);  // No more selections
        });
        onZoneDisplay();
        script.join();
    }
    EXPECT_EQ(gZoneSwitches.zoneShown[15], 0);
    EXPECT_EQ(gZoneSwitches.zoneShown[14], 1);
    EXPECT_EQ(gFrames, 1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return user.findWindow(testsupport::kScrollTitle) == 0; }, 5000))
        << "the list is closed";
}
