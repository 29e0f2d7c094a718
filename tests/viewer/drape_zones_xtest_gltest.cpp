// The drape zones chooser ("Image drape zones: ", "Annotation drape zones: ") answered at the
// real X server: its zone rows are check rows that show which zones are draped, "Drape on
// all zones" checks them all in the list shown next, and the flags hold the choice when
// "No more selections" ends it, each zone's flag at its zone index (zone n at n - 1, as the
// zone switches and the drawing read them). The chooser runs its loop on the test thread
// while a user thread reads the rows' checks and clicks through XTest; a single zone flips
// its own flag without a list, more zones than a page holds run as a scroll list, and
// without immediate update the windows are redrawn when the choosing ends.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/list_windows.h"
#include "viewer/scene/drape_images.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/windows.h"

namespace {

using testsupport::ListWindow;
using testsupport::UserThread;

// Rows for three zones: "3)     Lower", "2)", "1)     Upper", "---", "   Immediate update",
// "Drape on all zones", "Remove all draping", "No more selections".
constexpr int kRows = 8;
constexpr int kSeparatorRow = 3;
constexpr int kAllOnRow = 5;
constexpr int kNoMoreRow = 7;

class DrapeZonesXTest : public testsupport::ListsOverViewerTest {
protected:
    void SetUp() override {
        ListsOverViewerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        savedZones_ = gZoneSwitches;
        savedNames_ = gModelTables.zoneNames;
        gZoneSwitches.zoneCount = 3;
        gModelTables.zoneNames = {"Upper", "", "Lower"};
    }
    void TearDown() override {
        gZoneSwitches = savedZones_;
        gModelTables.zoneNames = savedNames_;
        ListsOverViewerTest::TearDown();
    }

    ZoneSwitches savedZones_;
    std::vector<std::string> savedNames_;
};

}  // namespace

TEST_F(DrapeZonesXTest, TheZoneRowsShowWhichZonesAreDrapedAndDrapeOnAllChecksThemAll) {
    int flags[kMaxZoneSwitches + 1] = {};
    flags[1] = 1;  // zone 2 is draped already (the flags go by zone index, as the switches)
    std::vector<int> before, after;
    UserThread clicks([&] {
        const ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
        ASSERT_NE(0UL, box.id);
        EXPECT_TRUE(testsupport::restOnUnlitRow(user_, box, kRows, kSeparatorRow)) << "a row stayed lit";
        for (int row = 0; row < 3; ++row) before.push_back(testsupport::popupCheckInk(user_, box, kRows, row));
        testsupport::clickPopupRow(user_, box, kRows, kAllOnRow);
        // The chooser shows its list again, every zone now checked.
        const ListWindow again = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, {box.id});
        ASSERT_NE(0UL, again.id);
        EXPECT_TRUE(testsupport::restOnUnlitRow(user_, again, kRows, kSeparatorRow)) << "a row stayed lit";
        for (int row = 0; row < 3; ++row) after.push_back(testsupport::popupCheckInk(user_, again, kRows, row));
        testsupport::clickPopupRow(user_, again, kRows, kNoMoreRow);
    });
    EXPECT_EQ(chooseDrapeZones("Annotation drape zones: ", flags, nullptr), 0) << "no immediate update";
    clicks.join();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0], 0) << "zone 3 is not draped";
    EXPECT_GT(before[1], 3) << "zone 2's row shows its drape";
    EXPECT_EQ(before[2], 0) << "zone 1 is not draped";
    ASSERT_EQ(after.size(), 3u);
    for (int row = 0; row < 3; ++row) EXPECT_GT(after[static_cast<size_t>(row)], 3) << "row " << row;
    EXPECT_EQ(flags[0] + flags[1] + flags[2], 3);
    EXPECT_EQ(flags[3], 0) << "no fourth zone";
    EXPECT_EQ(user_.findWindow(testsupport::kPopupTitle), 0UL);
}

TEST_F(DrapeZonesXTest, ASingleZoneFlipsItsOwnFlagWithoutAList) {
    // A 2D grid shown as a mesh has one zone, index 0: its drape is flag 0.
    gZoneSwitches.zoneCount = 1;
    int flags[kMaxZoneSwitches + 1] = {};
    int calls = 0;
    static int* counter = nullptr;
    counter = &calls;
    EXPECT_EQ(chooseDrapeZones("Annotation drape zones: ", flags, [](int) { ++*counter; }), 0);
    EXPECT_EQ(flags[0], 1) << "the zone the drawing reads as zone 1";
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(calls, 1) << "the drape is made for the main window";
    EXPECT_EQ(user_.findWindow(testsupport::kPopupTitle), 0UL) << "no list for one zone";
    chooseDrapeZones("Annotation drape zones: ", flags, nullptr);
    EXPECT_EQ(flags[0], 0) << "a second choice takes the drape off";
}

TEST_F(DrapeZonesXTest, ManyZonesRunAsAScrollListWithTheCommandRowsFixed) {
    // Thirty zones do not fit one page: a scroll list of the zones with "   Immediate update",
    // "Drape on all zones", "Remove all draping" and "No more selections" fixed under them.
    gZoneSwitches.zoneCount = 30;
    gModelTables.zoneNames.clear();
    int flags[kMaxZoneSwitches + 1] = {};
    int visible = 0;
    UserThread clicks([&] {
        const ListWindow box = testsupport::waitForListWindow(user_, testsupport::kScrollTitle);
        ASSERT_NE(0UL, box.id);
        testsupport::clickScrollRow(user_, box, 20, 4, 0, false);  // zone 30, the first row
        const ListWindow again = testsupport::waitForListWindow(user_, testsupport::kScrollTitle, {box.id});
        ASSERT_NE(0UL, again.id);
        visible = 1;
        testsupport::clickScrollRow(user_, again, 20, 4, 3, true);  // No more selections
    });
    EXPECT_EQ(chooseDrapeZones("Image drape zones: ", flags, nullptr), 0);
    clicks.join();
    EXPECT_EQ(visible, 1) << "the list came back after the click";
    EXPECT_EQ(flags[29], 1) << "zone 30 draped";
    int draped = 0;
    for (int i = 0; i < 30; ++i) draped += flags[i];
    EXPECT_EQ(draped, 1);
}

namespace {
std::atomic<int> gDrapeRedraws{0};
void countDrapeRedraw(int) { ++gDrapeRedraws; }
}  // namespace

// Without immediate update the choices take effect at "No more selections": the drape is
// made and the windows redrawn then, once. A change to a hidden zone's drape shows nothing,
// so it redraws nothing.
TEST_F(DrapeZonesXTest, WithoutImmediateUpdateTheWindowsAreRedrawnAtTheEnd) {
    for (int zone = 0; zone < 3; ++zone) gZoneSwitches.zoneShown[zone] = 1;
    int flags[kMaxZoneSwitches + 1] = {};
    auto choose = [&](int row, int* redrawsBeforeTheEnd) {
        gDrapeRedraws = 0;
        setDisplayListRebuild(-1, 0);
        UserThread clicks([&] {
            const ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
            ASSERT_NE(0UL, box.id);
            testsupport::clickPopupRow(user_, box, kRows, row);
            const ListWindow again = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, {box.id});
            ASSERT_NE(0UL, again.id);
            *redrawsBeforeTheEnd = gDrapeRedraws;
            testsupport::clickPopupRow(user_, again, kRows, kNoMoreRow);
        });
        const int result = chooseDrapeZones("Annotation drape zones: ", flags, countDrapeRedraw);
        clicks.join();
        return result;
    };
    int before = -1;
    EXPECT_EQ(choose(kAllOnRow, &before), 0) << "no immediate update";
    EXPECT_EQ(before, 0) << "nothing redrawn while choosing";
    EXPECT_EQ(gDrapeRedraws, 1) << "the drape made and the windows redrawn at the end";
    EXPECT_EQ(flags[0] + flags[1] + flags[2], 3);

    gZoneSwitches.zoneShown[2] = 0;
    EXPECT_EQ(choose(0, &before), 0);  // the row of zone 3, hidden
    EXPECT_EQ(flags[2], 0) << "zone 3's drape taken off";
    EXPECT_EQ(gDrapeRedraws, 0) << "a hidden zone's drape needs no redraw";
}
