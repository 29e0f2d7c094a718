// Black-box: the EDIT DATA menu on show while " Read vue" changes the active edit file. quarry
// runs on pts.dat and pts2.pdat with pts.dat active and one of its points deleted (the Delete
// mode on, Undo open); a vue file naming pts2.pdat as "dataeditfile" leaves the menu showing
// pts2.pdat with nothing to undo, as the menu built anew by hand shows it, and a second one
// naming pts.dat brings back pts.dat's deletion to undo. The menu is read from the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;
using testsupport::ListWindow;

namespace {

constexpr int kCentreX = 450, kCentreY = 400;
// The part of the menu window (310 x 1024 at x 970) from the "Display Data" heading to the
// Undo buttons: the active edit file's name, the edit modes, Undo and Redo. The status box
// with the messages lies above it.
constexpr int kPartX = 972, kPartY = 270, kPartWidth = 306, kPartHeight = 470;
// The row of the Undo and Redo buttons (screen rows), within that part.
constexpr int kUndoY = 684, kUndoHeight = 24;

class EditMenuAfterVueRead : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        // Two straight lines of 300 points through the middle of the same box.
        tools::ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = 300;
        ASSERT_TRUE(tools::writeScatterFile((dir_ / "pts.dat").string(), plan));
        plan.kind = "pdat";
        plan.property = true;
        ASSERT_TRUE(tools::writeScatterFile((dir_ / "pts2.pdat").string(), plan));
        std::ofstream(dir_ / "a.dvue") << "dataeditfile " << (dir_ / "pts2.pdat").string() << "\n";
        std::ofstream(dir_ / "b.dvue") << "dataeditfile " << (dir_ / "pts.dat").string() << "\n";
    }

    void start(const std::string& arguments) {
        ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0", arguments));
        ASSERT_TRUE(quarry_.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry_.errors();
    }
    std::string logTail() const {
        const std::string log = quarry_.log();
        return log.size() > 1500 ? log.substr(log.size() - 1500) : log;
    }
    void withModifier(const char* modifier, const char* key) {
        user_.keyDown(modifier);
        user_.tapKey(key);
        user_.keyUp(modifier);
    }

    std::vector<unsigned> editPart() { return user_.readScreen(kPartX, kPartY, kPartWidth, kPartHeight); }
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

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
    std::vector<unsigned long> stale_;
};

TEST_F(EditMenuAfterVueRead, TheMenuFollowsTheActiveEditFileReadAndBack) {
    start("'pts.dat pts2.pdat' -v 'dataeditfile pts.dat'");
    user_.moveTo(kCentreX, kCentreY);
    const std::vector<unsigned> before = editPart();
    withModifier("Control_L", "2");
    const std::vector<unsigned> fresh = settledPartOtherThan(before);
    ASSERT_FALSE(fresh.empty()) << "EDIT DATA did not come";

    // pts.dat loses its middle point: picking mode, Delete mode, a right click on it.
    ASSERT_TRUE(user_.tapKey("asciitilde"));
    ASSERT_TRUE(quarry_.waitForLog("Full model moved with\nkey press and mouse.")) << logTail();
    withModifier("Alt_L", "d");
    ASSERT_TRUE(quarry_.waitForLog("Delete mode:")) << logTail();
    user_.click(3);
    ASSERT_TRUE(quarry_.waitForLog("Point has been deleted.")) << logTail();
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
