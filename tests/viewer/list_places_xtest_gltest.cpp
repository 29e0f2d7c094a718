// Black-box: where quarry's lists open, seen from the X server. The save offer that Esc
// brings up over the model window opens at the pointer, wherever the keyboard's window is;
// a scroll list asked for near the screen's bottom-right corner stays wholly on the screen,
// its scroll bar and its fixed rows included.
#include <gtest/gtest.h>

#include <filesystem>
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

// The test server's screen, the model window at its top-left corner and the menu window at
// its right edge.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr int kMenuLeft = 970;
constexpr int kCentreX = 450, kCentreY = 400;

class ListPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        // One straight line of 300 points through the middle of its box.
        tools::ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = 300;
        for (const char* name : {"d.dat", "e.dat"}) ASSERT_TRUE(tools::writeScatterFile((dir_ / name).string(), plan));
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

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

// Esc with the pointer resting over the model window, after a deletion: "Data file
// edited:" opens with its rows' left edge 8 pixels left of the pointer and its top 41
// pixels above it (the 31-pixel title bar and 10 pixels more), not beside the menu window.
TEST_F(ListPlaces, TheSaveOfferOpensAtThePointerOverTheModelWindow) {
    start("d.dat");
    user_.moveTo(kCentreX, kCentreY);
    ASSERT_TRUE(user_.tapKey("asciitilde"));
    ASSERT_TRUE(quarry_.waitForLog("Full model moved with\nkey press and mouse.")) << logTail();
    withModifier("Alt_L", "d");
    ASSERT_TRUE(quarry_.waitForLog("Delete mode:")) << logTail();
    user_.click(3);
    ASSERT_TRUE(quarry_.waitForLog("Point has been deleted.")) << logTail();

    constexpr int kPointerX = 420, kPointerY = 330;
    user_.moveTo(kPointerX, kPointerY);
    user_.tapKey("Escape");
    const ListWindow offer = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
    ASSERT_NE(offer.id, 0UL) << "no save options came; log:\n" << logTail();
    EXPECT_EQ(offer.x, kPointerX - 8) << "the offer opened at x " << offer.x;
    EXPECT_EQ(offer.y, kPointerY - 41) << "the offer opened at y " << offer.y;
    EXPECT_LT(offer.x + offer.width, kMenuLeft) << "the offer stays over the model window";
    // Its rows answer there: "Cancel exit" (the fourth of five) keeps the program.
    testsupport::clickPopupRow(user_, offer, 5, 3);
    ASSERT_TRUE(quarry_.waitForLog("Exit 3D Ivevuz\ncancelled.")) << logTail();
}

// g with the pointer a few pixels from the screen's bottom-right corner: "Select a file to
// display" (twelve scrolling rows, the fixed "No selection" under them) opens wholly on the
// screen, and its last row and scroll bar are drawn there.
TEST_F(ListPlaces, AScrollListAtTheBottomRightCornerStaysOnTheScreen) {
    start("d.dat e.dat");
    user_.moveTo(kScreenWidth - 6, kScreenHeight - 6);
    user_.tapKey("g");
    ListWindow list;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const std::vector<unsigned long> ids = user_.findWindowsTitled(testsupport::kScrollTitle);
            if (ids.size() != 1) return false;
            list.id = ids[0];
            return user_.windowGeometry(list.id, list.x, list.y, list.width, list.height) &&
                   testsupport::isListDrawn(user_, list);
        },
        testsupport::kStepWaitMs))
        << "no list of the files; log:\n" << logTail();
    EXPECT_GE(list.x, 0);
    EXPECT_GE(list.y, 0);
    EXPECT_LE(list.x + list.width, kScreenWidth) << "x " << list.x << " width " << list.width;
    EXPECT_LE(list.y + list.height, kScreenHeight) << "y " << list.y << " height " << list.height;
    // "No selection" chosen from where the screen shows it: the list closes.
    testsupport::clickScrollRow(user_, list, 12, 1, 0, true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return user_.findWindowsTitled(testsupport::kScrollTitle).empty(); },
                                       testsupport::kStepWaitMs))
        << "the last row could not be chosen";
}

// e (" Read vue") there: the "Directories" list and the file list beside it open side by
// side, both wholly on the screen, the file list's right edge at the screen's.
TEST_F(ListPlaces, AScrollListPairAtTheBottomRightCornerStaysOnTheScreen) {
    start("d.dat");
    user_.moveTo(kScreenWidth - 6, kScreenHeight - 6);
    user_.tapKey("e");
    ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << logTail();
    for (const ListWindow* box : {&side, &list}) {
        EXPECT_GE(box->x, 0);
        EXPECT_GE(box->y, 0);
        EXPECT_LE(box->x + box->width, kScreenWidth) << "x " << box->x << " width " << box->width;
        EXPECT_LE(box->y + box->height, kScreenHeight) << "y " << box->y << " height " << box->height;
    }
    EXPECT_EQ(side.x + side.width, list.x) << "the lists stand side by side";
    EXPECT_EQ(list.x + list.width, kScreenWidth);
    // "No selection" (the file list's one fixed row under fourteen) closes both.
    testsupport::clickScrollRow(user_, list, 14, 1, 0, true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return user_.findWindowsTitled(testsupport::kScrollTitle).empty(); },
                                       testsupport::kStepWaitMs))
        << "the last row could not be chosen";
}

}  // namespace
