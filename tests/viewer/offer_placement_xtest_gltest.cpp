// Black-box: where the save offers open. quarry started on two 300-record data files, one
// point deleted the way a user does it, then an offer asked for with the pointer near a
// window's bottom-right corner, where the offer cannot open at the pointer and must move to
// stay inside the window: the window manager's close request over the menu window, Esc over
// the model window, and " Add file" (Ctrl+B) unticking the edited data set. However it moves,
// the pointer rests on its cancelling row or beside it, never on "Exit without save" or "Drop
// without saving": a click where the pointer rests keeps the program and the edit. And a
// close request with the pointer between the two windows opens the offer at the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/screen_places.h"
#include "support/screen_test.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;
using testsupport::ListWindow;

namespace {

// The model window fills 900 pixels across at the top-left corner of the screen, less where
// the screen leaves fewer than 70 columns between it and the menu window, and 800 down where
// the screen leaves 224 rows under it (less on a lower screen), so that offers asked for
// below it open whole; the menu window, 310 x 1024, stands at the screen's bottom-right
// corner. The model window's middle shows the middle of the data's straight line.
// Every offer here has five rows: "Save to", "Save as...", "---", then the cancelling row
// ("Cancel exit", "Keep the file") and the destructive one ("Exit without save", "Drop
// without saving").
constexpr int kOfferRows = 5;
constexpr int kSaveToRow = 0;
constexpr int kCancelRow = 3;
constexpr int kDestructiveRow = 4;
// A hand on the mouse moves it a pixel or two before it clicks.
constexpr int kSlack = 2;

enum class Asked { CloseMenuWindowAtItsCorner, EscapeAtModelWindowCorner, AddFileUntickAtMenuCorner };

struct OfferCase {
    Asked asked;
    const char* name;
    // The edited set is the secondary one, e.dat, in each case: the data set a click on the
    // destructive row would lose.
    bool exitOffer;
};

void PrintTo(const OfferCase& offerCase, std::ostream* out) { *out << offerCase.name; }

class OfferPlacement : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        tools::ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = 300;
        for (const char* name : {"d.dat", "e.dat"}) ASSERT_TRUE(tools::writeScatterFile((dir_ / name).string(), plan));
    }

    // d.dat and e.dat loaded, e.dat the active edit file, its middle point deleted.
    void startWithADeletion() {
        ASSERT_TRUE(quarry_.start(dir_,
                                  menu_.geometry() + " SV_MODELWIN_GEOM=" + std::to_string(modelWidth_) + "x" +
                                      std::to_string(modelHeight_) + "+0+0",
                                  "-n edits 'd.dat e.dat' -v 'dataeditfile e.dat'"));
        ASSERT_TRUE(quarry_.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry_.errors();
        ASSERT_TRUE(testsupport::deletePointAt(user_, quarry_, centreX(), centreY()));
        ASSERT_TRUE(quarry_.waitForLog("Point has been deleted.")) << logTail();
    }

    int records(const std::string& name) const {
        std::ifstream in(dir_ / name);
        int count = 0;
        for (std::string line; std::getline(in, line);) count += !line.empty() && line[0] != '#' ? 1 : 0;
        return count;
    }
    std::string logTail() const { return quarry_.logTail(); }

    ListWindow waitForOffer() {
        ListWindow offer = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
        EXPECT_NE(offer.id, 0UL) << "no save options came; log:\n" << logTail();
        return offer;
    }
    unsigned long menuWindow() { return user_.findWindow("Viewer (edits) menu"); }

    // The row of the offer at the screen point (top-down), -1 off the rows.
    static int rowAt(const ListWindow& offer, int x, int y) {
        const int rowHeight = (offer.height - 31) / kOfferRows;
        if (x <= offer.x || x >= offer.x + offer.width || y < offer.y + 31 || y >= offer.y + offer.height) return -1;
        return (y - offer.y - 31) / rowHeight;
    }

    // " Save" (Ctrl+W) of the active edit file: the deletion was kept.
    void expectTheDeletionKept() {
        user_.moveTo(centreX(), centreY());
        testsupport::tapWithModifier(user_, "Control_L", "w");
        ASSERT_TRUE(quarry_.waitForLog("File saved to\ne.dat.")) << logTail();
        EXPECT_EQ(records("e.dat"), 299) << "the deletion was lost";
    }

    // The screen row (top-down) so many rows under the model window's bottom edge.
    int below(int rows) const { return modelHeight_ + rows; }
    int centreX() const { return modelWidth_ / 2; }
    int centreY() const { return modelHeight_ / 2; }

    testsupport::QuarryProcess quarry_;
    testsupport::MenuWindowPlace menu_{user_};
    const int modelWidth_ = std::min(900, menu_.left - 70);
    const int modelHeight_ = std::min(800, menu_.screenHeight - 224);
};

class OfferNearACorner : public OfferPlacement, public ::testing::WithParamInterface<OfferCase> {
protected:
    // Asks for the offer the case's way, the pointer near the corner when it opens.
    void askForTheOffer() {
        switch (GetParam().asked) {
        case Asked::CloseMenuWindowAtItsCorner: {
            const unsigned long menu = menuWindow();
            ASSERT_NE(menu, 0UL);
            user_.moveTo(menu_.x(300), menu_.y(9));
            ASSERT_TRUE(user_.requestClose(menu));
            break;
        }
        case Asked::EscapeAtModelWindowCorner:
            user_.moveTo(modelWidth_ - 5, modelHeight_ - 5);
            user_.tapKey("Escape");
            break;
        case Asked::AddFileUntickAtMenuCorner: {
            // The file lists open at the corner and stay on the screen: "No more selections",
            // the last of the six fixed rows, lies along the screen's bottom, over the menu
            // window. e.dat is the second of fifteen scrolling rows.
            user_.moveTo(menu_.x(300), menu_.y(9));
            testsupport::tapWithModifier(user_, "Control_L", "b");
            ListWindow side, list;
            ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << logTail();
            testsupport::clickScrollRow(user_, list, 15, 6, 1, false);
            int x = 0, y = 0;
            testsupport::scrollRowCentre(list, 15, 6, 5, true, x, y);
            ASSERT_GT(x, menu_.left) << "the file list does not stand over the menu window";
            ASSERT_GT(y, menu_.screenHeight - 24) << "the file list does not reach the screen's bottom";
            testsupport::clickScrollRow(user_, list, 15, 6, 5, true);
            break;
        }
        }
    }
};

// The offer lies where the pointer rests on its cancelling row or off its rows, with a
// pixel or two to spare from the destructive row; a click there, as a stray one would be,
// keeps the program and the deletion.
TEST_P(OfferNearACorner, ThePointerNeverRestsOnTheDestructiveRow) {
    startWithADeletion();
    askForTheOffer();
    if (HasFatalFailure()) return;
    const ListWindow offer = waitForOffer();
    ASSERT_NE(offer.id, 0UL);
    int x = 0, y = 0;
    user_.pointer(x, y);
    const int rested = rowAt(offer, x, y);
    EXPECT_TRUE(rested == kCancelRow || rested == -1)
        << "the pointer rests on row " << rested << " of the offer at " << offer.x << ", " << offer.y << " ("
        << offer.width << " x " << offer.height << "), pointer " << x << ", " << y;
    int nudgesOnto = 0;
    for (int dx = -kSlack; dx <= kSlack; ++dx) {
        for (int dy = -kSlack; dy <= kSlack; ++dy) nudgesOnto += rowAt(offer, x + dx, y + dy) == kDestructiveRow ? 1 : 0;
    }
    EXPECT_EQ(nudgesOnto, 0) << "nudges of the pointer by up to " << kSlack << " pixels that land on the destructive row";

    user_.click(1);
    if (GetParam().exitOffer) {
        ASSERT_TRUE(quarry_.waitForLog("Exit 3D Ivevuz\ncancelled.")) << logTail();
    } else {
        ASSERT_TRUE(quarry_.waitForLog("Data file \"e.dat\" has\nunsaved edits and stays\nloaded.")) << logTail();
    }
    expectTheDeletionKept();
}

INSTANTIATE_TEST_SUITE_P(EachOffer, OfferNearACorner,
                         ::testing::Values(OfferCase{Asked::CloseMenuWindowAtItsCorner, "CloseRequestOverMenu", true},
                                           OfferCase{Asked::EscapeAtModelWindowCorner, "EscapeOverModel", true},
                                           OfferCase{Asked::AddFileUntickAtMenuCorner, "AddFileUntick", false}),
                         [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

// A close request with the pointer on the screen between the two windows: the offer opens at
// the pointer as anywhere in a window (8 pixels left of it, its rows 10 pixels above it under
// the 31-pixel title bar), not carried into the menu window, and the pointer rests on "Save
// to", where "Cancel exit" then keeps the program.
// The last input came from the model window (the click that deleted the point) or from the
// menu window (a key over it).
class OfferBetweenTheWindows : public OfferPlacement, public ::testing::WithParamInterface<bool> {};

TEST_P(OfferBetweenTheWindows, ACloseRequestOpensTheOfferAtThePointer) {
    startWithADeletion();
    const unsigned long menu = menuWindow();
    ASSERT_NE(menu, 0UL);
    if (GetParam()) {
        user_.moveTo(menu_.x(230), menu_.y(24));
        user_.tapKey("Shift_L");
    }
    const int x = modelWidth_ + 15, y = below(10);
    user_.moveTo(x, y);
    ASSERT_TRUE(user_.requestClose(menu));
    const ListWindow offer = waitForOffer();
    ASSERT_NE(offer.id, 0UL);
    EXPECT_EQ(offer.x, x - 8);
    EXPECT_EQ(offer.y, y - 10 - 31);
    EXPECT_EQ(rowAt(offer, x, y), kSaveToRow);
    testsupport::clickPopupRow(user_, offer, kOfferRows, kCancelRow);
    ASSERT_TRUE(quarry_.waitForLog("Exit 3D Ivevuz\ncancelled.")) << logTail();
    expectTheDeletionKept();
}

INSTANTIATE_TEST_SUITE_P(LastInput, OfferBetweenTheWindows, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FromMenuWindow" : "FromModelWindow");
                         });


// An offer answered, then the pointer moved off both windows and the offer asked again: the
// second one opens at the pointer as it is then, not where the click on the first left it
// (the windowing system reports no leave for a pop-up destroyed under the pointer). Each
// offer opens with the pointer on "Save to", clear of "Exit without save".
TEST_F(OfferPlacement, EachCloseRequestOpensTheOfferWhereThePointerIsNow) {
    startWithADeletion();
    const unsigned long menu = menuWindow();
    ASSERT_NE(menu, 0UL);
    // Below the model window and left of the menu window, then between the two windows.
    const int places[3][2] = {{600, below(80)}, {modelWidth_ + 35, below(20)}, {modelWidth_ + 15, below(60)}};
    std::vector<unsigned long> answered;
    for (const auto& place : places) {
        SCOPED_TRACE("pointer at " + std::to_string(place[0]) + ", " + std::to_string(place[1]));
        const int cancelled = quarry_.logCount("Exit 3D Ivevuz\ncancelled.");
        user_.moveTo(place[0], place[1]);
        ASSERT_TRUE(user_.requestClose(menu));
        const ListWindow offer = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, answered);
        ASSERT_NE(offer.id, 0UL) << "no save options came; log:\n" << logTail();
        answered.push_back(offer.id);
        EXPECT_EQ(offer.x, place[0] - 8) << "the offer's left edge";
        EXPECT_EQ(offer.y, place[1] - 10 - 31) << "the offer's top edge";
        EXPECT_EQ(rowAt(offer, place[0], place[1]), kSaveToRow) << "the row under the pointer";
        testsupport::clickPopupRow(user_, offer, kOfferRows, kCancelRow);
        ASSERT_TRUE(testsupport::waitUntil([&] { return quarry_.logCount("Exit 3D Ivevuz\ncancelled.") > cancelled; },
                                           testsupport::kStepWaitMs))
            << logTail();
    }
    EXPECT_EQ(quarry_.waitForEnd(500), -2) << "the program still runs";
}

// An exit with both data sets edited offers the save options once for each. "Exit without
// save" clicked on the first leaves the pointer where that row was; the second offer opens
// from the pointer as it is then, so the row under it is not the second's "Exit without save"
// (one more click there would end the program), and "Cancel exit" on it keeps the program.
TEST_F(OfferPlacement, TheSecondOfferOfAnExitOpensFromWhereTheFirstWasAnswered) {
    startWithADeletion();
    // The other set edited too: made the active edit file (Alt+V), a point deleted at the
    // same place, where its own point is now the only one.
    const int deleteModes = quarry_.logCount("Delete mode:");
    user_.moveTo(centreX(), centreY());
    testsupport::tapWithModifier(user_, "Alt_L", "v");
    testsupport::tapWithModifier(user_, "Alt_L", "d");
    ASSERT_TRUE(testsupport::waitUntil([&] { return quarry_.logCount("Delete mode:") > deleteModes; },
                                       testsupport::kStepWaitMs))
        << logTail();
    user_.click(3);
    ASSERT_TRUE(testsupport::waitUntil([&] { return quarry_.logCount("Point has been deleted.") >= 2; },
                                       testsupport::kStepWaitMs))
        << logTail();
    const unsigned long menu = menuWindow();
    ASSERT_NE(menu, 0UL);
    // Below the model window, high enough that the second offer, opened a few rows lower,
    // fits on the screen at the pointer.
    user_.moveTo(600, below(20));
    ASSERT_TRUE(user_.requestClose(menu));
    const ListWindow first = waitForOffer();
    ASSERT_NE(first.id, 0UL);
    testsupport::clickPopupRow(user_, first, kOfferRows, kDestructiveRow);
    const ListWindow second = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, {first.id});
    ASSERT_NE(second.id, 0UL) << "no second offer came; log:\n" << logTail();
    int x = 0, y = 0;
    user_.pointer(x, y);
    EXPECT_EQ(rowAt(second, x, y), kSaveToRow) << "the second offer at " << second.x << ", " << second.y
                                               << ", pointer " << x << ", " << y;
    EXPECT_NE(second.y, first.y) << "the second offer opened where the first did";
    testsupport::clickPopupRow(user_, second, kOfferRows, kCancelRow);
    ASSERT_TRUE(quarry_.waitForLog("Exit 3D Ivevuz\ncancelled.")) << logTail();
    EXPECT_EQ(quarry_.waitForEnd(500), -2) << "the program still runs";
}
}  // namespace
