// The pop-up and scroll lists answering a real pointer and keyboard: the list runs in its own
// modal loop on the test thread while a user thread finds its window by title through the X
// server, computes rows from the layout (title bar, row height, scroll bar) and clicks with
// XTest. The screen is read back from the X server.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "support/gl_window_fixture.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "viewer/menus/menu_system.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/windows.h"

namespace {

namespace fs = std::filesystem;
using testsupport::UserThread;
using testsupport::XTestDriver;

// The model window's picture under the lists: one plain colour, easy to tell from a list.
constexpr unsigned kModelColour = 0x2050A0;

struct WindowBox {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // top-down screen pixels
};

// Whether the window's top rows show the lists' cyan title bar: the window is mapped and
// drawn (a window is listed by title before it is shown, and a press then reaches the
// window under it).
bool isDrawn(XTestDriver& user, int x, int y, int width) {
    int cyan = 0;
    for (unsigned pixel : user.readScreen(x, y + 2, width, 4)) cyan += (pixel & 0xFFFFFF) == 0x00FFFF ? 1 : 0;
    return cyan > width;
}

// The list window with the title, once it is on the screen and drawn.
WindowBox waitForList(XTestDriver& user, const char* title) {
    WindowBox box;
    box.id = user.waitForWindow(title, 10000);
    if (box.id == 0) return box;
    testsupport::waitUntil(
        [&] {
            if (!user.windowGeometry(box.id, box.x, box.y, box.width, box.height)) return false;
            if (box.y >= 0) return isDrawn(user, box.x, box.y, box.width);
            // A list taller than the screen: its white rows at the bottom.
            int white = 0;
            for (unsigned pixel : user.readScreen(box.x, box.y + box.height - 8, box.width, 4)) {
                white += (pixel & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
            }
            return white > box.width;
        },
        10000);
    return box;
}

// Waits until no window has the title any more.
bool waitForListGone(XTestDriver& user, const char* title) {
    return testsupport::waitUntil([&] { return user.findWindow(title) == 0; }, 10000);
}

// The pop-up's row height from its window: rows x height + the 31-pixel title bar.
int popupRowHeight(const WindowBox& box, int rows) { return (box.height - 31) / rows; }

// The centre of pop-up row i on the screen (top-down).
void popupRowCentre(const WindowBox& box, int rows, int i, int& x, int& y) {
    const int rowHeight = popupRowHeight(box, rows);
    x = box.x + box.width / 2;
    y = box.y + 31 + i * rowHeight + rowHeight / 2;
}

class ListMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        // Places up from the screen's bottom (the program's) are screen rows down from the
        // top of the screen the server has, whatever its size.
        screen.screenSize(screenWidth, screenHeight);
        ASSERT_EQ(gWorkAreaHeight, screenHeight) << "the work area is the whole screen";
        resetFonts(1);
        paintModelWindow();
        setEventWindow(gMainWindowId);
        unsetenv("SV_DISABLE_SAVEUNDER");
        gStereo.mode = 0;
    }
    void TearDown() override { testsupport::closeViewerWindows(); }

    // The main model window shows kModelColour.
    void paintModelWindow() {
        makeWindowCurrent(gMainWindowId);
        glViewport(0, 0, 600, 500);
        glClearColor(0x20 / 255.0f, 0x50 / 255.0f, 0xA0 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        swapBuffers();
        glFinish();
        testsupport::drainMessages();
    }

    // Pixels of the colour (within tolerance) in the screen rectangle.
    int countColour(int x, int y, int width, int height, unsigned colour, int tolerance = 8) {
        int count = 0;
        for (unsigned pixel : screen.readScreen(x, y, width, height)) {
            bool near = true;
            for (int shift : {16, 8, 0}) {
                const int a = static_cast<int>((pixel >> shift) & 0xFF);
                const int b = static_cast<int>((colour >> shift) & 0xFF);
                if (std::abs(a - b) > tolerance) near = false;
            }
            count += near ? 1 : 0;
        }
        return count;
    }

    // The height up from the screen's bottom where a list is opened in the screen's upper
    // part: 224 rows under the screen's top, whatever the screen's height.
    int openingHeight() const { return screenHeight - 224; }

    XTestDriver user;
    XTestDriver screen;
    int screenWidth = 0, screenHeight = 0;
};

// ---------------------------------------------------------------- pop-up

PopupMenu* makeThreeRows(const char* title) {
    PopupMenu* menu = popupCreate(title);
    popupAddItem(menu, "First", -1, 1);
    popupAddItem(menu, "Second", -1, 2);
    popupAddItem(menu, "Third", -1, 3);
    popupAddItem(menu, "---", -1, -100);
    popupAddItem(menu, "No selection", -1, -101);
    return menu;
}

TEST_F(ListMenuTest, PopupRowClickAnswersItsKeyAndPressReleasedOutsideAnswersNothing) {
    // A click on the second row gives its key; the window goes and the owner shows again.
    PopupMenu* menu = makeThreeRows("Pick one");
    const int up = openingHeight();
    WindowBox seen;
    UserThread clicks([&] {
        seen = waitForList(user, "Quarry:Pop");
        int x = 0, y = 0;
        popupRowCentre(seen, 5, 1, x, y);
        user.glideTo(x, y);
        user.click(1);
    });
    const int key = popupRun(menu, 300, up);
    clicks.join();
    EXPECT_EQ(2, key);
    EXPECT_EQ(1, menu->needsOpen);
    EXPECT_EQ(nullptr, menu->window);
    ASSERT_NE(0UL, seen.id);
    // Opened at the pointer: left edge 8 pixels left of it, rows' top 10 pixels above it.
    EXPECT_EQ(300 - 8, seen.x);
    EXPECT_EQ(screenHeight - up - 10 - 31, seen.y);
    popupFree(menu);

    // Pressed on a row but let go beside the list: nothing is chosen.
    menu = makeThreeRows("Pick one");
    UserThread drag([&] {
        WindowBox box = waitForList(user, "Quarry:Pop");
        int x = 0, y = 0;
        popupRowCentre(box, 5, 0, x, y);
        user.glideTo(x, y);
        user.press(1);
        user.glideTo(box.x + box.width + 40, y);
        user.release(1);
    });
    EXPECT_EQ(-100, popupRun(menu, 300, up));
    drag.join();
    popupFree(menu);
}

TEST_F(ListMenuTest, StickyPopupStaysOpenUntilAClickOutsideAndAllOnSparesImmediateUpdate) {
    PopupMenu* menu = popupCreate("Zones");
    menu->sticky = 1;
    menu->multiSelect = 1;
    popupAddItem(menu, "    Zone 1", 0, 1);
    popupAddItem(menu, "    Zone 2", 1, 2);
    popupAddItem(menu, "    Zone 3", 0, 3);
    popupAddItem(menu, "---", -1, -100);
    popupAddItem(menu, "   Immediate update", 0, -113);
    popupAddItem(menu, "Display all zones", -1, -104);
    popupAddItem(menu, "No more selections", -1, -101);
    std::atomic<int> step{0};
    unsigned long firstWindow = 0, secondWindow = 0;
    UserThread user1([&] {
        WindowBox box = waitForList(user, "Quarry:Pop");
        firstWindow = box.id;
        int x = 0, y = 0;
        popupRowCentre(box, 7, 5, x, y);  // "Display all zones"
        user.glideTo(x, y);
        user.click(1);
        testsupport::waitUntil([&] { return step.load() == 1; }, 10000);
        // Still the same window: a click outside the list closes even a sticky one.
        secondWindow = user.findWindow("Quarry:Pop");
        user.glideTo(100, 900);
        user.click(1);
    });
    const int first = popupRun(menu, 300, 800);
    EXPECT_EQ(-104, first);
    EXPECT_EQ(0, menu->needsOpen) << "a sticky list keeps its window after a row";
    int state = -1;
    for (int key : {1, 2, 3}) {
        popupFindItem(menu, key, &state, nullptr);
        EXPECT_EQ(1, state) << "zone " << key;
    }
    popupFindItem(menu, -113, &state, nullptr);
    EXPECT_EQ(0, state) << "\"   Immediate update\" keeps its state";
    step = 1;
    const int second = popupRun(menu, 300, 800);
    user1.join();
    EXPECT_EQ(-100, second);
    EXPECT_EQ(firstWindow, secondWindow);
    EXPECT_EQ(1, menu->needsOpen);
    EXPECT_TRUE(waitForListGone(user, "Quarry:Pop"));
    popupFree(menu);
}

// A list whose first row drops something would open with the pointer on it: it opens moved
// down by a row and a half instead, the pointer on the middle of its cancelling row, where a
// click without a move answers that row.
TEST_F(ListMenuTest, PopupNeverOpensWithTheDestructiveRowUnderThePointer) {
    PopupMenu* menu = popupCreate("Unsaved");
    popupAddItem(menu, "Drop it", -1, 1);
    popupAddItem(menu, "Keep it", -1, 2);
    popupAddItem(menu, "Save it", -1, 3);
    menu->items[0].destructive = true;
    menu->items[1].cancels = true;
    const int up = openingHeight();
    user.moveTo(300, screenHeight - up);
    WindowBox box;
    UserThread clicks([&] {
        box = waitForList(user, "Quarry:Pop");
        user.click(1);
    });
    const int key = popupRun(menu, 300, up);
    clicks.join();
    EXPECT_EQ(2, key);
    ASSERT_NE(0UL, box.id);
    const int rowHeight = popupRowHeight(box, 3);
    EXPECT_EQ(300 - 8, box.x);
    EXPECT_EQ(screenHeight - up - rowHeight - rowHeight / 2 - 31, box.y);
    popupFree(menu);
}

TEST_F(ListMenuTest, PopupTallerThanTheScreenKeepsItsBottomThreePixelsUp) {
    PopupMenu* menu = popupCreate("Many");
    for (int i = 0; i < 80; ++i) popupAddItem(menu, ("Row " + std::to_string(i)).c_str(), -1, i + 1);
    WindowBox box;
    UserThread clicks([&] {
        box = waitForList(user, "Quarry:Pop");
        // The last row is on the screen: choose it.
        const int rowHeight = popupRowHeight(box, 80);
        user.glideTo(box.x + box.width / 2, box.y + box.height - rowHeight / 2);
        user.click(1);
    });
    const int key = popupRun(menu, 300, 800);
    clicks.join();
    EXPECT_EQ(80, key);
    EXPECT_EQ(screenHeight - 3, box.y + box.height) << "the list's bottom edge";
    popupFree(menu);
}

TEST_F(ListMenuTest, ClosedPopupPutsTheOwnersPixelsBackWithoutARepaint) {
    // The list opens over the model window, which has nothing but its colour.
    const int before = countColour(250, 150, 200, 200, kModelColour);
    ASSERT_EQ(200 * 200, before);
    PopupMenu* menu = makeThreeRows("Over the model");
    int during = -1;
    UserThread clicks([&] {
        WindowBox box = waitForList(user, "Quarry:Pop");
        // Drawn once its cyan title bar shows.
        testsupport::waitUntil([&] { return countColour(box.x, box.y, box.width, 31, 0x00FFFF) > box.width * 10; },
                               5000);
        during = countColour(box.x, box.y, box.width, box.height, kModelColour);
        int x = 0, y = 0;
        popupRowCentre(box, 5, 2, x, y);
        user.glideTo(x, y);
        user.click(1);
    });
    EXPECT_EQ(3, popupRun(menu, 300, 800));
    clicks.join();
    popupFree(menu);
    EXPECT_EQ(0, during) << "the list covers the model window while open";
    EXPECT_EQ(before, countColour(250, 150, 200, 200, kModelColour)) << "no trace of the list";
    // The pixels came back without a paint of the owner.
    PlatformMessage message;
    bool painted = false;
    while (platformPeekMessage(message, true)) {
        if (message.type == kMsgPaint && message.window == getWindowHandle(gMainWindowId)) painted = true;
    }
    EXPECT_FALSE(painted);

    // Without save-under the owner is asked to paint itself.
    setenv("SV_DISABLE_SAVEUNDER", "1", 1);
    menu = makeThreeRows("Over the model");
    UserThread again([&] {
        WindowBox box = waitForList(user, "Quarry:Pop");
        int x = 0, y = 0;
        popupRowCentre(box, 5, 0, x, y);
        user.glideTo(x, y);
        user.click(1);
    });
    EXPECT_EQ(1, popupRun(menu, 300, 800));
    again.join();
    popupFree(menu);
    painted = testsupport::waitUntil(
        [&] {
            while (platformPeekMessage(message, true)) {
                if (message.type == kMsgPaint && message.window == getWindowHandle(gMainWindowId)) return true;
            }
            return false;
        },
        5000);
    EXPECT_TRUE(painted);
    unsetenv("SV_DISABLE_SAVEUNDER");
}

TEST_F(ListMenuTest, PressOnAnotherProgramsWindowReachesTheOpenList) {
    // Another program's window beside the viewer's windows.
    const unsigned long cover = screen.mapCoverWindow(700, 700, 150, 150, 0x00FF00);
    ASSERT_NE(0UL, cover);
    PopupMenu* menu = makeThreeRows("Grabbing");
    std::atomic<bool> fallback{false};
    UserThread clicks([&] {
        waitForList(user, "Quarry:Pop");
        user.glideTo(775, 775);
        user.click(1);
        // Without the press reaching the list it would wait for ever: end it another way.
        if (!waitForListGone(user, "Quarry:Pop")) {
            fallback = true;
            user.glideTo(100, 900);
            user.click(1);
        }
    });
    EXPECT_EQ(-100, popupRun(menu, 300, 800));
    clicks.join();
    EXPECT_FALSE(fallback.load()) << "the press on the other window did not reach the list";
    popupFree(menu);
    screen.destroyWindow(cover);
}

TEST(PopupPageTest, TwentyRowsFitAPageAndTenInStereo) {
    int page = 0;
    gStereo.mode = 0;
    EXPECT_EQ(1, popupFitsPage(20, &page));
    EXPECT_EQ(20, page);
    EXPECT_EQ(0, popupFitsPage(21, &page));
    gStereo.mode = 1;
    EXPECT_EQ(1, popupFitsPage(10, &page));
    EXPECT_EQ(10, page);
    EXPECT_EQ(0, popupFitsPage(11, nullptr));
    gStereo.mode = 0;
    PopupMenu* menu = popupCreate(nullptr);
    popupAddItem(menu, nullptr, -1, 7);
    std::string label;
    int state = 0;
    ASSERT_NE(nullptr, popupFindItem(menu, 7, &state, &label));
    EXPECT_EQ(" ", label);
    EXPECT_EQ(-1, state);
    EXPECT_EQ(nullptr, popupFindItem(menu, 8, &state, &label));
    EXPECT_EQ(-1, state);
    popupFree(menu);
}

// ---------------------------------------------------------------- scroll list

// A scroll list of count rows "Row n" (keys 1..count) with visible rows and one fixed row.
ScrollMenu* makeScrollRows(int count, int visible) {
    ScrollMenu* menu = scrollMenuCreate("Long list");
    menu->visibleRows = visible;
    for (int i = 1; i <= count; ++i) scrollMenuAddItem(menu, ("Row " + std::to_string(i)).c_str(), -1, i);
    scrollMenuAddFixedItem(menu, "No selection", -1, -101);
    return menu;
}

// The scroll list's row height from its window: title row, visible rows and fixed rows.
int scrollRowHeight(const WindowBox& box, int visible, int fixed) { return box.height / (1 + visible + fixed); }

TEST_F(ListMenuTest, ScrollThumbDraggedToTheBottomShowsTheLastRows) {
    ScrollMenu* menu = makeScrollRows(40, 10);
    UserThread drag([&] {
        WindowBox box = waitForList(user, "Quarry:Scroll");
        const int rowHeight = scrollRowHeight(box, 10, 1);
        // The thumb stands at the top of the track, under the upper arrow (19 pixels).
        const int barX = box.x + box.width - 10;
        const int thumbTop = box.y + rowHeight + 19;
        user.glideTo(barX, thumbTop + 3);
        user.press(1);
        user.glideTo(barX, box.y + box.height - rowHeight - 2, 10, 10);
        user.release(1);
        // The bottom visible row is now the last row.
        user.glideTo(box.x + 30, box.y + rowHeight + 9 * rowHeight + rowHeight / 2);
        user.click(1);
    });
    EXPECT_EQ(40, scrollMenuRun(menu, 400, 600));
    drag.join();
    EXPECT_EQ(nullptr, menu->window);
    scrollMenuFree(menu);
}

TEST_F(ListMenuTest, HeldScrollArrowStepsAboutARowEveryTwoHundredMilliseconds) {
    ScrollMenu* menu = makeScrollRows(60, 10);
    // A click outside the list neither chooses nor closes it.
    UserThread hold([&] {
        WindowBox box = waitForList(user, "Quarry:Scroll");
        user.glideTo(100, 900);
        user.click(1);
        const int rowHeight = scrollRowHeight(box, 10, 1);
        const int scrollBottom = box.y + rowHeight + 10 * rowHeight;
        user.glideTo(box.x + box.width - 10, scrollBottom - 9);
        user.press(1);
        XTestDriver::pause(1000);
        user.release(1);
        // The top visible row tells how far the list went.
        user.glideTo(box.x + 30, box.y + rowHeight + rowHeight / 2 + 4);
        user.click(1);
    });
    const int key = scrollMenuRun(menu, 400, 600);
    hold.join();
    // One step at the press, then one per 200 ms: 5 or 6 steps of about 1.2 rows in a second.
    EXPECT_GE(key, 4) << "the list hardly moved";
    EXPECT_LE(key, 11) << "the list moved faster than a row per 200 ms";
    scrollMenuFree(menu);
}

TEST_F(ListMenuTest, PairLeftArrowAtTheFirstLabelCharacterBeepsAndADirectoryRowClosesBoth) {
    testsupport::ScratchDir dir;
    const fs::path root(dir.path());
    fs::create_directory(root / "alpha");
    fs::create_directory(root / "beta");
    const fs::path saved = fs::current_path();
    fs::current_path(root);
    std::vector<std::string> names;
    ScrollMenu* side = scrollMenuDirectories(6, &names);
    ASSERT_EQ(3u, names.size());  // "..", alpha, beta
    // Long paths are shown from the first character that lets "alpha" fit.
    const int offset = side->labelOffset;
    EXPECT_EQ(offset, side->maxLabelOffset);
    ScrollMenu* list = makeScrollRows(5, 8);
    list->sticky = 1;
    platformFocusWindow(getWindowHandle(gMainWindowId));
    const int beeps = platformBeepCount();
    int beepsAfterLeft = -1, beepsAtFirst = -1;
    UserThread keys([&] {
        WindowBox sideBox = waitForList(user, "Quarry:Scroll");
        // Two windows of that title: the side list stands left of the file list.
        testsupport::waitUntil([&] { return user.findWindowsTitled("Quarry:Scroll").size() == 2; }, 10000);
        std::vector<unsigned long> windows = user.findWindowsTitled("Quarry:Scroll");
        WindowBox a, b;
        a.id = windows[0];
        b.id = windows[1];
        testsupport::waitUntil(
            [&] {
                return user.windowGeometry(a.id, a.x, a.y, a.width, a.height) &&
                       user.windowGeometry(b.id, b.x, b.y, b.width, b.height) && isDrawn(user, a.x, a.y, a.width) &&
                       isDrawn(user, b.x, b.y, b.width);
            },
            10000);
        sideBox = a.x < b.x ? a : b;
        const WindowBox listBox = a.x < b.x ? b : a;
        EXPECT_EQ(sideBox.x + sideBox.width, listBox.x) << "the side list stands left of the list";
        const int rowHeight = scrollRowHeight(sideBox, 6, 0);
        user.glideTo(sideBox.x + 20, sideBox.y + rowHeight + rowHeight / 2);
        // Each Left shows one more leading character, silently, down to the first one.
        for (int i = 0; i < offset; ++i) user.tapKey("Left");
        testsupport::waitUntil([&] { return side->labelOffset == 0; }, 5000);
        beepsAtFirst = platformBeepCount();
        user.tapKey("Left");
        testsupport::waitUntil([&] { return platformBeepCount() > beeps; }, 5000);
        beepsAfterLeft = platformBeepCount();
        // "alpha" (the second directory row) closes both lists.
        user.glideTo(sideBox.x + 20, sideBox.y + rowHeight + rowHeight + rowHeight / 2);
        user.click(1);
    });
    ScrollPairResult result = scrollMenuRunPair(list, side, 500, 600);
    keys.join();
    fs::current_path(saved);
    EXPECT_EQ(beeps, beepsAtFirst);
    EXPECT_EQ(0, side->labelOffset);
    EXPECT_EQ(beeps + 1, beepsAfterLeft);
    EXPECT_EQ(1, result.list);
    EXPECT_EQ(2, result.key);
    EXPECT_EQ(nullptr, side->window);
    EXPECT_EQ(nullptr, list->window);
    EXPECT_TRUE(waitForListGone(user, "Quarry:Scroll"));
    scrollMenuFree(side);
    scrollMenuFree(list);
}

}  // namespace
