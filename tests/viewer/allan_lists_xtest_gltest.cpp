// The Allan zone lists (" Allan zone display", " Allan property / zone colors") answered at
// the real X server: a click on a zone's row and "No more selections" change that zone's
// switch, at its zone index (zone n at n - 1), as the zone switches, the vue file and the
// drawing read them. The list runs its loop on the test thread while a user thread clicks
// through XTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/list_windows.h"
#include "viewer/commands/allan_commands.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/shell/redraw.h"

namespace {

using testsupport::ListWindow;
using testsupport::UserThread;

// Rows for three zones: "3)", "2)", "1)", "---", "   Immediate update", the all-on and the
// all-off rows, "No more selections".
constexpr int kRows = 8;
constexpr int kNoMoreRow = 7;

class AllanListsXTest : public testsupport::ListsOverViewerTest {
protected:
    void SetUp() override {
        ListsOverViewerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        savedZones_ = gZoneSwitches;
        gZoneSwitches.zoneCount = 3;
        std::fill(std::begin(gZoneSwitches.allanZoneShown), std::end(gZoneSwitches.allanZoneShown), 1);
        std::fill(std::begin(gZoneSwitches.allanZoneColors), std::end(gZoneSwitches.allanZoneColors), 1);
        gRedrawSuppressed = 1;
    }
    void TearDown() override {
        gRedrawSuppressed = 0;
        gZoneSwitches = savedZones_;
        ListsOverViewerTest::TearDown();
    }

    // Runs the list command while the user clicks the row, then "No more selections".
    void chooseRow(const std::function<void()>& command, int row) {
        UserThread clicks([&] {
            const ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
            ASSERT_NE(0UL, box.id);
            // A check row keeps the list open with the row checked.
            testsupport::clickPopupRow(user_, box, kRows, row);
            testsupport::XTestDriver::pause(300);
            testsupport::clickPopupRow(user_, box, kRows, kNoMoreRow);
        });
        command();
        clicks.join();
    }

    ZoneSwitches savedZones_;
};

}  // namespace

TEST_F(AllanListsXTest, TheZoneRowClickedRemovesThatZoneFromTheAllanPlanes) {
    chooseRow(onAllanZoneDisplay, 2);  // "1)", the lowest row of zones
    EXPECT_EQ(gZoneSwitches.allanZoneShown[0], 0) << "zone 1";
    EXPECT_EQ(gZoneSwitches.allanZoneShown[1], 1) << "zone 2";
    EXPECT_EQ(gZoneSwitches.allanZoneShown[2], 1) << "zone 3";
    EXPECT_EQ(user_.findWindow(testsupport::kPopupTitle), 0UL);
}

TEST_F(AllanListsXTest, TheZoneRowClickedColoursThatZoneByProperty) {
    chooseRow(onAllanPropertyColors, 0);  // "3)", the top row
    EXPECT_EQ(gZoneSwitches.allanZoneColors[2], 0) << "zone 3 in property colours";
    EXPECT_EQ(gZoneSwitches.allanZoneColors[0], 1);
    EXPECT_EQ(gZoneSwitches.allanZoneColors[1], 1);
    EXPECT_EQ(gZoneSwitches.allanZoneColors[3], 1) << "no fourth zone";
}
