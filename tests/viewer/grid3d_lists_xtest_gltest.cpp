// The 3D grid's selection lists answered at the real X server: "Display zones:" as a sticky
// multi-select pop-up whose clicked rows flip their checks and reach the grid's switches at
// "No more selections" (or at once with immediate update), and the "3-D grid rendering:"
// choice showing the mode in effect; " Select indicator grid" with an unreadable file chosen
// in its list. The command runs its loop on the test thread while a user thread clicks the
// rows through XTest.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "grid3d_support.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "support/list_windows.h"
#include "support/run_program.h"
#include "viewer/commands/grid3d_commands.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"

namespace {

using testsupport::ListWindow;
using testsupport::UserThread;

class Grid3dListsXTest : public testsupport::ListsOverViewerTest {
protected:
    void SetUp() override {
        ListsOverViewerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(tools::writeGridFile((dir_ / "poro.3grd").string(), grid3d_test::gridPlan(false)));
        int status = -1;
        grid_ = std::make_unique<ModelGrid3d>((dir_ / "poro.3grd").c_str(), 0, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        grid_.reset();
        ListsOverViewerTest::TearDown();
    }

    std::unique_ptr<ModelGrid3d> grid_;
};

// Rows of "Display zones:" for three zones: "3) Lower", "2) (empty)", "1) Upper", "---",
// "   Immediate update", "Display all zones", "Remove all zones", "No more selections".
constexpr int kZoneRows = 8;
constexpr int kImmediateRow = 4;
constexpr int kNoMoreRow = 7;

}  // namespace

TEST_F(Grid3dListsXTest, ClickedZoneRowsFlipTheirChecksAndApplyAtNoMoreSelections) {
    ASSERT_EQ(grid_->loadIndicatorGrid(grid3d_test::writeZones(dir_, {"Upper", "", "Lower"}).c_str()), 0);
    int inkBefore = -1, inkAfter = -1, untouched = -1;
    std::vector<int> switchesWhileOpen;
    unsigned long firstId = 0;
    bool sameWindow = false;
    UserThread clicks([&] {
        const ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
        ASSERT_NE(0UL, box.id);
        firstId = box.id;
        inkBefore = testsupport::popupCheckInk(user_, box, kZoneRows, 0);
        testsupport::clickPopupRow(user_, box, kZoneRows, 0);  // zone 3 off
        // The sticky list keeps its window; the row loses its check.
        EXPECT_TRUE(testsupport::restOnUnlitRow(user_, box, kZoneRows, 3)) << "a row stayed lit";
        testsupport::waitUntil([&] { return testsupport::popupCheckInk(user_, box, kZoneRows, 0) == 0; }, 5000);
        inkAfter = testsupport::popupCheckInk(user_, box, kZoneRows, 0);
        untouched = testsupport::popupCheckInk(user_, box, kZoneRows, 1);
        testsupport::clickPopupRow(user_, box, kZoneRows, 2);  // zone 1 off
        // Once the click has taken the row's check, nothing may have applied yet.
        EXPECT_TRUE(testsupport::restOnUnlitRow(user_, box, kZoneRows, 3)) << "a row stayed lit";
        EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::popupCheckInk(user_, box, kZoneRows, 2) == 0; },
                                           10000))
            << "zone 1's row kept its check";
        switchesWhileOpen = grid_->zoneSwitches;
        sameWindow = user_.findWindow(testsupport::kPopupTitle) == firstId;
        testsupport::clickPopupRow(user_, box, kZoneRows, kNoMoreRow);
    });
    EXPECT_EQ(grid_->chooseZones(), 0) << "applied at the end, not immediately";
    clicks.join();
    EXPECT_GT(inkBefore, 3) << "every zone starts checked";
    EXPECT_EQ(inkAfter, 0);
    EXPECT_GT(untouched, 3);
    EXPECT_TRUE(sameWindow) << "a sticky list stays one window";
    EXPECT_EQ(switchesWhileOpen, (std::vector<int>{1, 1, 1})) << "nothing applies before No more selections";
    EXPECT_EQ(grid_->zoneSwitches, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(grid_->selectionRows(true)[0].state, 0);
    EXPECT_EQ(user_.findWindow(testsupport::kPopupTitle), 0UL);
}

TEST_F(Grid3dListsXTest, ImmediateUpdateAppliesEachClickAndAClickOutsideEndsTheList) {
    ASSERT_EQ(grid_->loadIndicatorGrid(grid3d_test::writeZones(dir_, {"Upper", "", "Lower"}).c_str()), 0);
    bool appliedAtOnce = false;
    UserThread clicks([&] {
        const ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
        ASSERT_NE(0UL, box.id);
        testsupport::clickPopupRow(user_, box, kZoneRows, kImmediateRow);
        EXPECT_TRUE(testsupport::restOnUnlitRow(user_, box, kZoneRows, 3)) << "a row stayed lit";
        testsupport::waitUntil([&] { return testsupport::popupCheckInk(user_, box, kZoneRows, kImmediateRow) > 3; },
                               5000);
        testsupport::clickPopupRow(user_, box, kZoneRows, 1);  // zone 2 off
        appliedAtOnce = testsupport::waitUntil([&] { return grid_->zoneSwitches[1] == 0; }, 5000);
        // "Remove all zones" spares "   Immediate update".
        testsupport::clickPopupRow(user_, box, kZoneRows, 6);
        testsupport::waitUntil([&] { return grid_->zoneSwitches[0] == 0 && grid_->zoneSwitches[2] == 0; }, 5000);
        user_.glideTo(box.x + box.width + 60, box.y + box.height / 2);
        user_.click(1);
    });
    EXPECT_EQ(grid_->chooseZones(), 1);
    clicks.join();
    EXPECT_TRUE(appliedAtOnce) << "with immediate update a click applies while the list is open";
    EXPECT_EQ(grid_->zoneSwitches, (std::vector<int>{0, 0, 0}));
}

TEST_F(Grid3dListsXTest, RenderModePopUpShowsTheModeInEffectAndAnswersTheClickedOne) {
    // "    Cubes", "    Isosurfaces", "    Volumetric", "---", "    No volume rendering".
    constexpr int kRows = 5;
    ASSERT_EQ(grid_->modeInEffect(), kGrid3dCubes);
    int cubesInk = -1, isoInk = -1;
    UserThread clicks([&] {
        const ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
        ASSERT_NE(0UL, box.id);
        cubesInk = testsupport::popupCheckInk(user_, box, kRows, 0);
        isoInk = testsupport::popupCheckInk(user_, box, kRows, 1);
        testsupport::clickPopupRow(user_, box, kRows, 1);
    });
    int mode = -1;
    EXPECT_EQ(grid_->chooseRenderMode(mode), 1);
    clicks.join();
    EXPECT_EQ(mode, kGrid3dIsoSurfaces);
    EXPECT_GT(cubesInk, 3) << "the mode in effect is checked";
    EXPECT_EQ(isoInk, 0);

    UserThread none([&] {
        const ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
        ASSERT_NE(0UL, box.id);
        testsupport::clickPopupRow(user_, box, kRows, 4);
    });
    EXPECT_EQ(grid_->chooseRenderMode(mode), 1);
    none.join();
    EXPECT_EQ(mode, kGrid3dSlicesOnly);
}

TEST_F(Grid3dListsXTest, ManyZonesRunAsAScrollListWithTheCommandRowsFixed) {
    // Thirty zones do not fit one page: 20 scrolling rows shown, then "   Immediate update",
    // "Display all zones", "Remove all zones", "No more selections" fixed under them.
    std::vector<std::string> names;
    for (int z = 1; z <= 30; ++z) names.push_back("Zone" + std::to_string(z));
    ASSERT_EQ(grid_->loadIndicatorGrid(grid3d_test::writeZones(dir_, names).c_str()), 0);
    ASSERT_EQ(grid_->zoneCount, 30);
    UserThread clicks([&] {
        testsupport::ListWindow box = testsupport::waitForListWindow(user_, testsupport::kScrollTitle);
        ASSERT_NE(0UL, box.id);
        testsupport::clickScrollRow(user_, box, 20, 4, 0, false);  // zone 30, the first row
        testsupport::XTestDriver::pause(300);
        testsupport::clickScrollRow(user_, box, 20, 4, 3, true);  // No more selections
    });
    EXPECT_EQ(grid_->chooseZones(), 0);
    clicks.join();
    std::vector<int> expected(30, 1);
    expected[29] = 0;
    EXPECT_EQ(grid_->zoneSwitches, expected);
}

// " Select indicator grid" with a file chosen in its list that cannot be read: the command
// says the file and the reader's reason, and the grid keeps no indicator grid.
TEST_F(Grid3dListsXTest, AnIndicatorGridChosenThatCannotBeReadIsSaidWithWhy) {
    const std::string zones = grid3d_test::writeZones(dir_, {"Upper", "Lower"});
    const std::string bytes = testsupport::readAll(zones);
    std::filesystem::remove(zones);
    std::ofstream(dir_ / "cut.3igrd", std::ios::binary) << bytes.substr(0, bytes.size() - 7);
    // The list opens in the current folder, which holds the file.
    const std::filesystem::path savedFolder = std::filesystem::current_path();
    const std::string savedCurrentDir = gCurrentDir;
    std::filesystem::current_path(dir_);
    gCurrentDir = dir_.string();
    ModelGrid3d* const shown = gGrid3dModel;
    gGrid3dModel = grid_.get();
    clearMessages();
    std::atomic<bool> ended{false};
    bool clicked = false;
    UserThread hand([&] {
        ListWindow side, list;
        if (testsupport::waitForScrollPair(user_, side, list)) {
            testsupport::clickScrollRow(user_, list, 14, 1, 0, false);
            clicked = true;
        }
        // A list left waiting is ended by Esc, so that a miss fails rather than hangs.
        if (!testsupport::waitUntil([&] { return ended.load(); }, testsupport::kStepWaitMs)) {
            clicked = false;
            platformInjectKey(getWindowHandle(gMainWindowId), kVkEscape, true);
        }
    });
    const int result = chooseIndicatorGrid();
    ended = true;
    hand.join();
    gGrid3dModel = shown;
    std::filesystem::current_path(savedFolder);
    gCurrentDir = savedCurrentDir;
    ASSERT_TRUE(clicked) << "the file was not chosen in the list: " << postedMessageText(1);
    EXPECT_NE(result, 0);
    EXPECT_EQ(postedMessageText(1), "Error loading 3D~indicator grid~cut.3igrd~File \"" +
                                        (dir_ / "cut.3igrd").string() + "\" had a read error");
    EXPECT_EQ(grid_->indicatorLoaded, 0);
}
