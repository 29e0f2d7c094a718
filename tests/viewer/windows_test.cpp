// Window ids, slots, records and geometry, without a display: the tables only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "viewer/shell/windows.h"

namespace {

// Stand-in handles: the tables compare handles, they never use them here.
PlatformWindow fakeHandle(int n) { return reinterpret_cast<PlatformWindow>(static_cast<uintptr_t>(0x1000 + 16 * n)); }

// Puts the shared tables back to a known start. It also clears both geometry variables, so a test
// must set them after this call, and values from the caller's environment have no effect.
void resetLayout(int width, int height) {
    gWindowLayout = WindowLayout();
    setWorkArea(width, height);
    allocWindowRecords();
    unsetenv("SV_MODELWIN_GEOM");
    unsetenv("SV_MENUWIN_GEOM");
}

}  // namespace

TEST(WindowGeometry, ReadsGeometryTexts) {
    // In the mask, 3 stands for a position that was read and 12 for a size, so 15 means both. A
    // lone x offset, as in 800x600+10, is dropped and leaves 12.
    struct Case {
        const char* text;
        int mask, x, y, width, height;
    };
    const Case cases[] = {
        {"800x600+10+20", 15, 10, 20, 800, 600}, {"=800x600+10+20", 15, 10, 20, 800, 600},
        {"+10+20", 3, 10, 20, -1, -1},           {"640x480", 12, -1, -1, 640, 480},
        {"640X480", 12, -1, -1, 640, 480},       {"800x600-10-20", 15, -10, -20, 800, 600},
        {"800x600-10+20", 15, -10, 20, 800, 600}, {"+0+0", 3, 0, 0, -1, -1},
        {"", 0, -1, -1, -1, -1},                  {"800x600+10", 12, -1, -1, 800, 600},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows which outputs the reader leaves alone: for +10+20 the width and
        // height are still -1 afterwards.
        int x = -1, y = -1, width = -1, height = -1;
        int mask = readGeometrySpec(c.text, &x, &y, &width, &height);
        EXPECT_EQ(mask, c.mask) << c.text;
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
    int x = 0, y = 0, width = 0, height = 0;
    // A null text reads like an empty one and gives mask 0.
    EXPECT_EQ(readGeometrySpec(nullptr, &x, &y, &width, &height), 0);
}

TEST(WindowGeometry, MenuPanelWidthFollowsTheWorkArea) {
    // The panel is 310 wide at 1280 by 1024 and does not grow beyond that. At 1024 by 768 it
    // follows the width, 0.8 * 310 = 248. At 1920 by 900 the width suffices and the height
    // decides: 900 / 1024 * 310 = 272.5, cut to 272. In stereo the width of one monitor counts:
    // 1920 / 2 = 960 gives 232.
    struct Case {
        int width, height;
        bool stereo;
        int monitors;
        int expected;
    };
    const Case cases[] = {
        {1280, 1024, false, 2, 310}, {1024, 768, false, 2, 248}, {1920, 1200, false, 2, 310},
        {1920, 900, false, 2, 272},  {2560, 1024, true, 2, 310}, {1920, 1080, true, 2, 232},
        {3840, 1024, true, 3, 310},  {2880, 1024, true, 3, 232},
    };
    for (const Case& c : cases) {
        resetLayout(c.width, c.height);
        gWindowLayout.sideBySideStereo = c.stereo;
        gWindowLayout.stereoMonitors = c.monitors;
        EXPECT_EQ(getMenuPanelWidth(), c.expected)
            << c.width << "x" << c.height << (c.stereo ? " stereo on " : " ") << c.monitors;
    }
}

TEST(WindowGeometry, ModelWindowDefaultsAndEnvironmentOverride) {
    resetLayout(1280, 1024);
    WindowRecord record;
    setModelWindowGeometry(record);
    EXPECT_EQ(record.x, 0);
    EXPECT_EQ(record.y, 0);
    EXPECT_EQ(record.width, 970) << "the work area less the menu panel";
    EXPECT_EQ(record.height, 1024);
    EXPECT_FLOAT_EQ(record.verticalScale, 1.0f);

    gWindowLayout.menuOnLeft = true;
    setModelWindowGeometry(record);
    // With the menu on the left, the model window starts where the 310 wide panel ends.
    EXPECT_EQ(record.x, 310);

    resetLayout(1280, 1024);
    setenv("SV_MODELWIN_GEOM", "800x600+10+20", 1);
    setModelWindowGeometry(record);
    EXPECT_EQ(record.x, 10);
    EXPECT_EQ(record.y, 1024 - 600 - 20) << "y is kept counted up from the bottom";
    EXPECT_EQ(record.width, 800);
    EXPECT_EQ(record.height, 600);
    // The vertical scale is the window's height against the 1024 of the work area, about 0.586
    // here.
    EXPECT_FLOAT_EQ(record.verticalScale, 600.0f / 1024.0f);

    setenv("SV_MODELWIN_GEOM", "640x480", 1);
    setModelWindowGeometry(record);
    EXPECT_EQ(record.x, 0);
    // The y must follow the new height, 1024 - 480 = 544, because y marks the lower edge and the
    // top is what stays in place.
    EXPECT_EQ(1024 - record.y - record.height, 0) << "a size alone keeps the top-left corner";
    EXPECT_EQ(record.width, 640);

    setenv("SV_MODELWIN_GEOM", "+0+0", 1);
    setModelWindowGeometry(record);
    EXPECT_EQ(record.x, 0);
    EXPECT_EQ(record.y + record.height, 1024) << "+0+0 puts the top-left corner at the screen's";
    unsetenv("SV_MODELWIN_GEOM");
}

TEST(WindowGeometry, ASizeNoWindowCanHaveIsNotUsedAndThePositionIs) {
    // Under a pixel the window would not be seen; over the largest side the start would end.
    for (const char* text : {"0x0+10+20", "axb+10+20", "x+10+20", "0x600+10+20", "800x100000+10+20"}) {
        resetLayout(1280, 1024);
        setenv("SV_MODELWIN_GEOM", text, 1);
        WindowRecord record;
        setModelWindowGeometry(record);
        EXPECT_EQ(record.width, 970) << text << ": the default width";
        EXPECT_EQ(record.height, 1024) << text << ": the default height";
        EXPECT_EQ(record.x, 10) << text;
        // The rejected size is replaced before y is worked out, so the default height of 1024
        // enters the sum, not the 600 of the text. The result of -20 puts the lower edge below the
        // work area.
        EXPECT_EQ(record.y, 1024 - 1024 - 20) << text;
        EXPECT_FLOAT_EQ(record.verticalScale, 1.0f) << text;
        setenv("SV_MENUWIN_GEOM", text, 1);
        setMenuWindowGeometry();
        EXPECT_EQ(gMenuWindowGeometry.width, 310) << text;
        EXPECT_EQ(gMenuWindowGeometry.height, 1024) << text;
    }
    unsetenv("SV_MODELWIN_GEOM");
    unsetenv("SV_MENUWIN_GEOM");
}

TEST(WindowGeometry, MenuStereoEditorAndDefaultRectangles) {
    resetLayout(1024, 768);
    setMenuWindowGeometry();
    EXPECT_EQ(gMenuWindowGeometry.width, 248);
    // The menu sits against the right edge, at 776.
    EXPECT_EQ(gMenuWindowGeometry.x, 1024 - 248);
    EXPECT_EQ(gMenuWindowGeometry.height, 768);
    EXPECT_FLOAT_EQ(gMenuWindowGeometry.scaleX, 248.0f / 310.0f);
    setenv("SV_MENUWIN_GEOM", "300x700+5+10", 1);
    setMenuWindowGeometry();
    EXPECT_EQ(gMenuWindowGeometry.x, 5);
    // The offset of 10 is measured from the top, so the lower edge is at 768 - 700 - 10 = 58.
    EXPECT_EQ(gMenuWindowGeometry.y, 768 - 700 - 10);
    unsetenv("SV_MENUWIN_GEOM");

    // Two monitors, each 1280 wide, side by side.
    resetLayout(2560, 1024);
    gWindowLayout.sideBySideStereo = true;
    // The left eye first, as the start lays the windows out: the right eye is its size.
    setModelWindowGeometry(gWindowRecords[0]);
    EXPECT_EQ(gWindowRecords[0].width, 1280 - 310 + 2);
    WindowRecord& partner = gWindowRecords[1];
    setStereoWindowGeometry(partner);
    EXPECT_EQ(partner.x, 1281);
    EXPECT_EQ(partner.width, 1280 - 310 + 2);
    setMenuWindowGeometry();
    // The left monitor's menu begins at 972, right where the left eye's window ends.
    EXPECT_EQ(gMenuWindowGeometry.x, 1280 - 310 + 2);
    setMenuTwinGeometry();
    // The twin menu on the right monitor begins at 2254; the partner window covers 1281 up to
    // 2253.
    EXPECT_EQ(gMenuTwinGeometry.x, 2560 - 310 + 4);

    resetLayout(1600, 1200);
    setColorEditorGeometry();
    // The work area is larger than 1280 by 1024, yet the colour editor stays at that size.
    EXPECT_EQ(gColorEditorGeometry.width, 1280);
    EXPECT_EQ(gColorEditorGeometry.height, 1024);
    WindowRecord square;
    setDefaultWindowGeometry(square);
    EXPECT_EQ(square.width, 480);
    EXPECT_EQ(square.height, 480);
    EXPECT_EQ(square.y, 1200 - 480) << "the top-left corner of the work area";
}

TEST(WindowRecords, IdsMapToRecordsAndHandlesToIds) {
    resetLayout(1280, 1024);
    addCloneRecord();
    addCloneRecord();
    // The record calls do not size the slot table for this test, so room for two clones of four
    // slots each is made by hand. A distinct handle per slot then lets a lookup show which slot it
    // found.
    gWindowSlots.resize(kFixedSlotCount + 8);
    for (int slot = 0; slot < static_cast<int>(gWindowSlots.size()); ++slot) gWindowSlots[slot].window = fakeHandle(slot);
    struct Case {
        int id, record;
    };
    // Ids without a record of their own, such as 0, 3, 8 and 12, give the main window's record.
    // Any id within a clone's four slots gives that clone's record.
    for (Case c : {Case{2, 0}, Case{0, 0}, Case{3, 0}, Case{6, 1}, Case{4, 1}, Case{8, 0}, Case{12, 0},
                   Case{15, 2}, Case{13, 2}, Case{16, 2}, Case{19, 3}}) {
        EXPECT_EQ(getWindowRecord(c.id), &gWindowRecords[c.record]) << "id " << c.id;
    }
    struct HandleCase {
        int slot, id;
    };
    // Several slots can share one id: slots 0 and 2 both give 2, and 13 and 15 both give 15. The
    // overlay slot 16 keeps its own number, and slots 11 and 12 give -1 although they hold
    // handles.
    for (HandleCase c : {HandleCase{0, 2}, HandleCase{2, 2}, HandleCase{3, 3}, HandleCase{5, 6}, HandleCase{7, 7},
                         HandleCase{8, 8}, HandleCase{10, 10}, HandleCase{11, -1}, HandleCase{12, -1},
                         HandleCase{13, 15}, HandleCase{15, 15}, HandleCase{16, 16}, HandleCase{19, 19},
                         HandleCase{20, 20}}) {
        EXPECT_EQ(getWindowIdOfHandle(fakeHandle(c.slot)), c.id) << "slot " << c.slot;
    }
    EXPECT_EQ(getWindowIdOfHandle(fakeHandle(99)), -1);
    EXPECT_EQ(getWindowIdOfHandle(nullptr), -1);

    // Here the second field holds the expected event window id, not a record index. Ids inside a
    // model window or clone are turned into its main id, 3 into 2 and 16 into 15, while -1, 8 and
    // 12 stay as they are.
    for (Case c : {Case{-1, -1}, Case{8, 8}, Case{12, 12}, Case{0, 2}, Case{3, 2}, Case{5, 6}, Case{16, 15}}) {
        setEventWindow(c.id);
        EXPECT_EQ(getEventWindow(), c.record) << "event window " << c.id;
    }
    EXPECT_TRUE(isModelWindow(2));
    EXPECT_TRUE(isModelWindow(7));
    EXPECT_FALSE(isModelWindow(8));
    EXPECT_FALSE(isModelWindow(12));
    EXPECT_TRUE(isModelWindow(15));
    EXPECT_FALSE(isModelWindow(-1));
    EXPECT_TRUE(isCloneWindow(15));
    EXPECT_FALSE(isCloneWindow(6));
}

TEST(WindowRecords, IterationVisitsPartnerAndClonesInOrder) {
    resetLayout(1280, 1024);
    EXPECT_EQ(getNextModelWindow(2), -1) << "no stereo, no clones";
    addCloneRecord();
    addCloneRecord();
    EXPECT_EQ(getNextModelWindow(2), 15);
    EXPECT_EQ(getNextModelWindow(15), 19);
    EXPECT_EQ(getNextModelWindow(19), -1);
    // Side-by-side stereo puts the partner, id 6, between the main window and the clones.
    gWindowLayout.sideBySideStereo = true;
    EXPECT_EQ(getNextModelWindow(2), 6);
    EXPECT_EQ(getNextModelWindow(6), 15);
    // The clone iteration passes over the partner even while stereo is on.
    EXPECT_EQ(getNextCloneWindow(2), 15);
    EXPECT_EQ(getNextCloneWindow(15), 19);
    EXPECT_EQ(getNextCloneWindow(19), -1);
}

TEST(WindowRecords, RemovingTheFirstCloneMovesTheSecondDown) {
    resetLayout(1280, 1024);
    WindowRecord* first = addCloneRecord();
    EXPECT_EQ(first->id, 15);
    EXPECT_EQ(first->infoBox.visible, 0) << "a clone's info box starts hidden";
    EXPECT_EQ(first->width, 100);
    // The azimuth marks the second clone's record so that its move can be seen.
    addCloneRecord()->azimuth = 123.0f;
    gWindowSlots.resize(kFixedSlotCount + 8);
    gWindowSlots[15].window = fakeHandle(1);
    gWindowSlots[19].window = fakeHandle(2);
    gCurrentWindow = 19;
    // The argument is the clone's base slot, 13, not its id, 15.
    removeWindowRecord(13);
    ASSERT_EQ(gCloneWindowCount, 1);
    ASSERT_EQ(gWindowRecords.size(), 3u);
    EXPECT_EQ(gWindowRecords[2].id, 15);
    EXPECT_EQ(gWindowRecords[2].baseSlot, 13);
    EXPECT_EQ(gWindowRecords[2].overlaySlot, 16);
    EXPECT_FLOAT_EQ(gWindowRecords[2].azimuth, 123.0f) << "the second clone's own record moved";
    EXPECT_EQ(gWindowSlots.size(), static_cast<size_t>(kFixedSlotCount + 4));
    EXPECT_EQ(gWindowSlots[15].window, fakeHandle(2)) << "its handle moved to slot 15";
    EXPECT_EQ(getWindowIdOfHandle(fakeHandle(2)), 15);
    // Id 19 no longer exists after the move, so the current window has to be renumbered along with
    // the slots.
    EXPECT_EQ(gCurrentWindow, 15) << "the current window follows its clone";
}

TEST(WindowRecords, FlagsReachEveryModelWindow) {
    resetLayout(1280, 1024);
    addCloneRecord();
    // An id of -1 sets the flag on the model windows taking part, the main window and the clone
    // here; a real id reaches one window only.
    setDisplayListRebuild(-1, 1);
    EXPECT_EQ(needsDisplayListRebuild(2), 1);
    EXPECT_EQ(needsDisplayListRebuild(15), 1);
    EXPECT_EQ(needsDisplayListRebuild(6), 0) << "the partner takes part only in side-by-side stereo";
    setImageReloadFlag(15, 1);
    EXPECT_EQ(getWindowRecord(15)->reloadImages, 1);
    EXPECT_EQ(getWindowRecord(2)->reloadImages, 0);
    setWindowNeedsSetup(2, 1);
    EXPECT_EQ(gWindowRecords[0].needsSetup, 1);
}

TEST(WindowGeometry, PanelScaleIsOneOnLargeScreensAndRestored) {
    resetLayout(1920, 900);
    pushPanelScale();
    // The width scale would be 1920 / 1280 = 1.5 and is held at 1 for the panel, while the height
    // scale of about 0.879 is already below 1 and stays. The pop brings the 1.5 back.
    EXPECT_FLOAT_EQ(gScreenScaleX, 1.0f);
    EXPECT_FLOAT_EQ(gScreenScaleY, 900.0f / 1024.0f);
    popPanelScale();
    EXPECT_FLOAT_EQ(gScreenScaleX, 1.5f);
}
