// The 3D grid's selection lists answered at the real X server: "Display zones:" as a sticky
// multi-select pop-up whose clicked rows flip their checks and reach the grid's switches at
// "No more selections" (or at once with immediate update), and the "3-D grid rendering:"
// choice showing the mode in effect; " Select indicator grid" with an unreadable file chosen
// in its list. The command runs its loop on the test thread while a user thread clicks the
// rows through XTest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "grid3d_support.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "support/list_windows.h"
#include "viewer/commands/grid3d_commands.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/messages.h"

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

// An indicator grid chosen through " Select indicator grid" that cannot be read is said with a
// beep in the box and on standard error, as the same file named by a view is; a readable one
// chosen the same way loads. The user picks each file in the file choice with the pointer.
TEST_F(Grid3dListsXTest, AnIndicatorGridChosenThatCannotBeReadIsSaidOnStandardError) {
    namespace fs = std::filesystem;
    const fs::path folder = dir_ / "choice";
    fs::create_directory(folder);
    std::ofstream(folder / "bad.3igrd") << "not an indicator grid";
    const std::string zones = grid3d_test::writeZones(folder, {"Upper", "", "Lower"});
    ASSERT_EQ(fs::path(zones).filename(), "zones.3igrd");
    const fs::path savedPath = fs::current_path();
    const std::string savedDirectory = gCurrentDir;
    ModelGrid3d* const savedGrid = gGrid3dModel;
    fs::current_path(folder);
    gCurrentDir = folder.string();
    gGrid3dModel = grid_.get();
    // The file list (files in byte order) has 14 visible rows and the one fixed row.
    auto choose = [&](int row) {
        UserThread pick([&] {
            ListWindow side, list;
            ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list));
            testsupport::clickScrollRow(user_, list, 14, 1, row, false);
        });
        const int result = chooseIndicatorGrid();
        pick.join();
        return result;
    };
    clearMessages();
    testing::internal::CaptureStderr();
    const int refused = choose(0);
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string boxText = postedMessageText(1);
    const int loaded = choose(1);
    gGrid3dModel = savedGrid;
    gCurrentDir = savedDirectory;
    fs::current_path(savedPath);
    clearMessages();

    EXPECT_NE(refused, 0);
    EXPECT_EQ(boxText, "Error loading 3D~indicator grid~bad.3igrd~Bad magic number in file \"" +
                           (folder / "bad.3igrd").string() + "\"");
    EXPECT_NE(errors.find("quarry: Error loading 3D indicator grid bad.3igrd"), std::string::npos)
        << "standard error said:\n" << errors;
    EXPECT_EQ(loaded, 0) << "a readable indicator grid chosen the same way";
    EXPECT_EQ(grid_->indicatorLoaded, 1);
    EXPECT_EQ(grid_->zoneCount, 3);
}

// " Select indicator grid" answered at the real pointer: a grid of other node counts is
// refused in the status box and, as on every road that attaches one, with a line naming the
// file on standard error; a grid that fits is attached without a word on standard error.
TEST_F(Grid3dListsXTest, AnIndicatorGridChosenFromTheMenuThatDoesNotFitIsSaidOnStandardError) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(tools::writeIndicatorGrid((dir_ / "wrong.3igrd").string(), tools::zonesAndBlocksPlan(3, 3, 3, 2, 2)));
    grid3d_test::writeZones(dir_, {"Upper", "Lower"});  // zones.3igrd, listed after wrong.3igrd
    const fs::path saved = fs::current_path();
    const std::string savedDir = gCurrentDir;
    fs::current_path(dir_);
    gCurrentDir = dir_.string();
    gGrid3dModel = grid_.get();
    auto choose = [&](int row, std::string& errors) {
        testsupport::UserThread pick([&] {
            testsupport::ListWindow side, list;
            ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list));
            testsupport::clickScrollRow(user_, list, 14, 1, row, false);
        });
        testing::internal::CaptureStderr();
        const int result = chooseIndicatorGrid();
        errors = testing::internal::GetCapturedStderr();
        pick.join();
        return result;
    };
    std::string errors;
    EXPECT_EQ(choose(0, errors), 2);
    EXPECT_NE(errors.find("Error loading 3D indicator grid wrong.3igrd"), std::string::npos) << errors;
    EXPECT_EQ(choose(1, errors), 0);
    EXPECT_EQ(errors.find("Error"), std::string::npos) << errors;
    EXPECT_EQ(grid_->zoneCount, 2) << "the fitting grid gives its zones";
    gGrid3dModel = nullptr;
    fs::current_path(saved);
    gCurrentDir = savedDir;
}
