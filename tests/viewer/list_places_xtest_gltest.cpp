// Black-box: where quarry's lists open and what its menus show, seen from the X server. The
// save offer that Esc brings up over the model window opens at the pointer, wherever the
// keyboard's window is; a scroll list, and a pair of them, asked for near the screen's
// bottom-right corner stays wholly on the screen, scroll bar and fixed rows included. The
// EDIT DATA menu on show follows " Read vue" that changes the active edit file: quarry runs
// on pts.dat and pts2.pdat with pts.dat active and one of its points deleted (the Delete mode
// on, Undo open); a vue file naming pts2.pdat as "dataeditfile" leaves the menu showing
// pts2.pdat with nothing to undo, as the menu built anew by hand shows it, and a second one
// naming pts.dat brings back pts.dat's deletion to undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/screen_places.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;
using testsupport::ListWindow;

namespace {

// The model window (900 x 800) at the screen's top-left corner and the menu window (310 x
// 1024) at its bottom-right one, whatever the screen's size.
constexpr int kCentreX = 450, kCentreY = 400;

class ListPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        // Straight lines of 300 points through the middle of the same box.
        tools::ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = 300;
        for (const char* name : {"pts.dat", "e.dat"}) ASSERT_TRUE(tools::writeScatterFile((dir_ / name).string(), plan));
        plan.kind = "pdat";
        plan.property = true;
        ASSERT_TRUE(tools::writeScatterFile((dir_ / "pts2.pdat").string(), plan));
    }

    void start(const std::string& arguments) {
        ASSERT_TRUE(quarry_.start(dir_, menu_.geometry() + " SV_MODELWIN_GEOM=900x800+0+0", arguments));
        ASSERT_TRUE(quarry_.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry_.errors();
    }
    std::string logTail() const { return quarry_.logTail(); }
    void withModifier(const char* modifier, const char* key) { testsupport::tapWithModifier(user_, modifier, key); }
    // The active edit file loses the point drawn in the middle of the model window: picking
    // mode (Shift+`), delete mode (Alt+D), a right click on it.
    void deleteMiddlePoint() {
        ASSERT_TRUE(testsupport::deletePointAt(user_, quarry_, kCentreX, kCentreY));
        ASSERT_TRUE(quarry_.waitForLog("Point has been deleted.")) << logTail();
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
    testsupport::MenuWindowPlace menu_{user_};
};

// Esc with the pointer resting over the model window, after a deletion: "Data file
// edited:" opens with its rows' left edge 8 pixels left of the pointer and its top 41
// pixels above it (the 31-pixel title bar and 10 pixels more), not beside the menu window.
TEST_F(ListPlaces, TheSaveOfferOpensAtThePointerOverTheModelWindow) {
    start("pts.dat");
    deleteMiddlePoint();
    constexpr int kPointerX = 420, kPointerY = 330;
    user_.moveTo(kPointerX, kPointerY);
    user_.tapKey("Escape");
    const ListWindow offer = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
    ASSERT_NE(offer.id, 0UL) << "no save options came; log:\n" << logTail();
    EXPECT_EQ(offer.x, kPointerX - 8) << "the offer opened at x " << offer.x;
    EXPECT_EQ(offer.y, kPointerY - 41) << "the offer opened at y " << offer.y;
    EXPECT_LT(offer.x + offer.width, menu_.left) << "the offer stays over the model window";
    // Its rows answer there: "Cancel exit" (the fourth of five) keeps the program.
    testsupport::clickPopupRow(user_, offer, 5, 3);
    ASSERT_TRUE(quarry_.waitForLog("Exit 3D Ivevuz\ncancelled.")) << logTail();
}

void expectOnScreen(const ListWindow& box, const testsupport::MenuWindowPlace& screen) {
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.width, screen.screenWidth) << "x " << box.x << " width " << box.width;
    EXPECT_LE(box.y + box.height, screen.screenHeight) << "y " << box.y << " height " << box.height;
}

// g with the pointer a few pixels from the screen's bottom-right corner: "Select a file to
// display" (twelve scrolling rows, the fixed "No selection" under them) opens wholly on the
// screen, and its last row is chosen where the screen shows it.
TEST_F(ListPlaces, AScrollListAtTheBottomRightCornerStaysOnTheScreen) {
    start("pts.dat e.dat");
    user_.moveTo(menu_.screenWidth - 6, menu_.screenHeight - 6);
    user_.tapKey("g");
    const ListWindow list = testsupport::waitForScrollList(user_);
    ASSERT_NE(list.id, 0UL) << "no list of the files; log:\n" << logTail();
    expectOnScreen(list, menu_);
    testsupport::clickScrollRow(user_, list, 12, 1, 0, true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return user_.findWindowsTitled(testsupport::kScrollTitle).empty(); },
                                       testsupport::kStepWaitMs))
        << "the last row could not be chosen";
}

// e (" Read vue") there: the "Directories" list and the file list beside it open side by
// side, both wholly on the screen, the file list's right edge at the screen's.
TEST_F(ListPlaces, AScrollListPairAtTheBottomRightCornerStaysOnTheScreen) {
    start("pts.dat");
    user_.moveTo(menu_.screenWidth - 6, menu_.screenHeight - 6);
    user_.tapKey("e");
    ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << logTail();
    expectOnScreen(side, menu_);
    expectOnScreen(list, menu_);
    EXPECT_EQ(side.x + side.width, list.x) << "the lists stand side by side";
    EXPECT_EQ(list.x + list.width, menu_.screenWidth);
    // "No selection" (the file list's one fixed row under fourteen) closes both.
    testsupport::clickScrollRow(user_, list, 14, 1, 0, true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return user_.findWindowsTitled(testsupport::kScrollTitle).empty(); },
                                       testsupport::kStepWaitMs))
        << "the last row could not be chosen";
}

// ---- the EDIT DATA menu after " Read vue" ----

// The part of the menu window (at 2, 270 of its top-left corner) from the "Display Data" heading to the
// Undo buttons: the active edit file's name, the edit modes, Undo and Redo. The status box
// with the messages lies above it.
constexpr int kPartX = 2, kPartY = 270, kPartWidth = 306, kPartHeight = 470;
// The row of the Undo and Redo buttons (rows of the menu window), within that part.
constexpr int kUndoY = 684, kUndoHeight = 24;

class EditMenuAfterVueRead : public ListPlaces {
protected:
    void SetUp() override {
        ListPlaces::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(dir_ / "a.dvue") << "dataeditfile " << (dir_ / "pts2.pdat").string() << "\n";
        std::ofstream(dir_ / "b.dvue") << "dataeditfile " << (dir_ / "pts.dat").string() << "\n";
    }

    std::vector<unsigned> editPart() { return user_.readScreen(menu_.left + kPartX, menu_.top + kPartY, kPartWidth, kPartHeight); }
    std::vector<unsigned> undoRow(const std::vector<unsigned>& part) const {
        return std::vector<unsigned>(part.begin() + static_cast<long>(kUndoY - kPartY) * kPartWidth,
                                     part.begin() + static_cast<long>(kUndoY - kPartY + kUndoHeight) * kPartWidth);
    }
    // The part once it has stopped changing for a moment and differs from other: the menu
    // drawn anew; empty when it did not change within a step's wait.
    std::vector<unsigned> settledPartOtherThan(const std::vector<unsigned>& other) {
        std::vector<unsigned> seen;
        const bool settled = testsupport::waitUntil(
            [&] {
                const std::vector<unsigned> first = editPart();
                if (first == other) return false;
                testsupport::XTestDriver::pause(150);
                seen = editPart();
                return seen == first;
            },
            testsupport::kStepWaitMs);
        return settled ? seen : std::vector<unsigned>();
    }
    // " Read vue" (e) over the model window, the vue file chosen from scrolling row `row` of
    // the file list (fourteen scrolling rows, then "No selection").
    void readVue(int row, const std::string& name) {
        user_.moveTo(kCentreX, kCentreY);
        user_.tapKey("e");
        ListWindow side, list;
        ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list, stale_)) << logTail();
        stale_.push_back(side.id);
        stale_.push_back(list.id);
        testsupport::clickScrollRow(user_, list, 14, 1, row, false);
        ASSERT_TRUE(quarry_.waitForLog(name + " read.")) << logTail();
        user_.moveTo(kCentreX, kCentreY);
    }
    // MAIN (1) and EDIT DATA (Ctrl+2) again: the menu built anew from the program's state,
    // as it then stands on the screen.
    std::vector<unsigned> rebuiltByHand(const std::vector<unsigned>& shown) {
        user_.moveTo(kCentreX, kCentreY);
        user_.tapKey("1");
        EXPECT_FALSE(settledPartOtherThan(shown).empty()) << "MAIN did not come";
        withModifier("Control_L", "2");
        std::vector<unsigned> rebuilt;
        testsupport::waitUntil([&] { return (rebuilt = editPart()) == shown; }, testsupport::kStepWaitMs);
        return rebuilt;
    }

    std::vector<unsigned long> stale_;
};

TEST_F(EditMenuAfterVueRead, TheMenuFollowsTheActiveEditFileReadAndBack) {
    start("'pts.dat pts2.pdat' -v 'dataeditfile pts.dat'");
    user_.moveTo(kCentreX, kCentreY);
    const std::vector<unsigned> before = editPart();
    withModifier("Control_L", "2");
    const std::vector<unsigned> fresh = settledPartOtherThan(before);
    ASSERT_FALSE(fresh.empty()) << "EDIT DATA did not come";

    // pts.dat loses its middle point.
    deleteMiddlePoint();
    const std::vector<unsigned> edited = settledPartOtherThan(fresh);
    ASSERT_FALSE(edited.empty()) << "the menu did not show the deletion";

    // pts2.pdat becomes the active edit file: the menu shows it at once.
    readVue(0, "a.dvue");
    const std::vector<unsigned> other = settledPartOtherThan(edited);
    ASSERT_FALSE(other.empty()) << "the menu still shows pts.dat, its Delete mode and its Undo";
    EXPECT_NE(undoRow(other), undoRow(edited)) << "Undo looks as it did for pts.dat";
    EXPECT_EQ(rebuiltByHand(other), other) << "the menu differs from EDIT DATA built anew for pts2.pdat";

    // And back: pts.dat with its deletion to undo.
    readVue(1, "b.dvue");
    const std::vector<unsigned> back = settledPartOtherThan(other);
    ASSERT_FALSE(back.empty()) << "the menu still shows pts2.pdat";
    EXPECT_NE(undoRow(back), undoRow(other)) << "Undo looks as it did for pts2.pdat";
    EXPECT_EQ(rebuiltByHand(back), back) << "the menu differs from EDIT DATA built anew for pts.dat";
}

}  // namespace
