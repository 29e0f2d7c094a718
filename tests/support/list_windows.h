// The program's pop-up and scroll lists seen from the X server, for tests that answer them
// with a real pointer: the list window found by its title once it is drawn, the screen place
// of its rows computed from the layout (a pop-up's 31-pixel title bar over rows of equal
// height; a scroll list's title row, visible rows and fixed rows of one height), the check
// marks read from the screen, and a fixture with the viewer's windows open under the lists.
#pragma once

#include <functional>
#include <vector>

#include "support/gl_window_fixture.h"
#include "support/screen_test.h"
#include "support/xtest_driver.h"
#include "viewer/shell/events.h"

namespace testsupport {

struct ListWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // top-down screen pixels
};

// The pop-up lists' window title.
inline constexpr const char* kPopupTitle = "Quarry:Pop";

// Whether the window's top rows show the lists' cyan title bar: the window is mapped and
// drawn (a window is listed by title before it is shown, and a press then reaches the window
// under it).
inline bool isListDrawn(XTestDriver& user, const ListWindow& box) {
    int cyan = 0;
    for (unsigned pixel : user.readScreen(box.x, box.y + 2, box.width, 4)) cyan += (pixel & 0xFFFFFF) == 0x00FFFF ? 1 : 0;
    return cyan > box.width;
}

// The list window with the title once it is on the screen and drawn; a window whose id is in
// stale (a list closed since, whose id the server may still list) does not count. id 0 when
// none came within a step's wait.
inline ListWindow waitForListWindow(XTestDriver& user, const char* title, const std::vector<unsigned long>& stale = {}) {
    ListWindow box;
    const bool seen = waitUntil(
        [&] {
            box.id = 0;
            for (unsigned long id : user.findWindowsTitled(title)) {
                bool old = false;
                for (unsigned long s : stale) old = old || s == id;
                if (!old) box.id = id;
            }
            return box.id != 0 && user.windowGeometry(box.id, box.x, box.y, box.width, box.height) &&
                   isListDrawn(user, box);
        },
        kStepWaitMs);
    if (!seen) box.id = 0;
    return box;
}

// The centre of row i (from 0) of a pop-up of `rows` rows, top-down screen pixels.
inline void popupRowCentre(const ListWindow& box, int rows, int i, int& x, int& y) {
    const int rowHeight = (box.height - 31) / rows;
    x = box.x + box.width / 2;
    y = box.y + 31 + i * rowHeight + rowHeight / 2;
}

// Dark pixels in the check-mark column (the first 9 pixels) of pop-up row i: more than a
// few where a check row in state 1 shows its mark, none on a row without one (the row under
// the pointer is lit dark: rest the pointer on a separator row first, restOnUnlitRow).
inline int popupCheckInk(XTestDriver& user, const ListWindow& box, int rows, int i) {
    int x = 0, y = 0;
    popupRowCentre(box, rows, i, x, y);
    int ink = 0;
    for (unsigned pixel : user.readScreen(box.x + 2, y - 5, 8, 10)) {
        const unsigned sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
        ink += sum < 300 ? 1 : 0;
    }
    return ink;
}

// Glides to row i of the pop-up (a separator row lights nothing).
inline void hoverPopupRow(XTestDriver& user, const ListWindow& box, int rows, int i) {
    int x = 0, y = 0;
    popupRowCentre(box, rows, i, x, y);
    user.glideTo(x, y);
}

// Whether row i of the pop-up is lit: dark across its band, the look of the row under the
// pointer (read at three heights near its right end, which no text or separator line fills).
inline bool isPopupRowLit(XTestDriver& user, const ListWindow& box, int rows, int i) {
    int x = 0, y = 0;
    popupRowCentre(box, rows, i, x, y);
    int dark = 0;
    for (int dy : {-3, 0, 3}) {
        for (unsigned pixel : user.readScreen(box.x + box.width - 8, y + dy, 4, 1)) {
            const unsigned sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
            dark += sum < 300 ? 1 : 0;
        }
    }
    return dark == 12;
}

// Glides to row i, a row that lights nothing (a separator), and waits until no row of the
// pop-up is lit: the list has caught up with the pointer, so the check marks read next are
// the rows' own and not a row lit on the way there. False when a row stayed lit for a step's wait.
inline bool restOnUnlitRow(XTestDriver& user, const ListWindow& box, int rows, int i) {
    hoverPopupRow(user, box, rows, i);
    return waitUntil(
        [&] {
            for (int row = 0; row < rows; ++row) {
                if (isPopupRowLit(user, box, rows, row)) return false;
            }
            return true;
        },
        kStepWaitMs);
}

// Glides to row i of the pop-up and clicks it with the left button.
inline void clickPopupRow(XTestDriver& user, const ListWindow& box, int rows, int i) {
    int x = 0, y = 0;
    popupRowCentre(box, rows, i, x, y);
    user.glideTo(x, y);
    user.click(1);
}

// ---- scroll lists ("Quarry:Scroll": a title row, the visible rows, then the fixed rows, all
// of one height) ----

inline constexpr const char* kScrollTitle = "Quarry:Scroll";

// The two windows of a pair, side (the "Directories" list) on the left, once both are
// drawn; windows in stale (a pair closed since) do not count. False when none came in a
// step's wait.
inline bool waitForScrollPair(XTestDriver& user, ListWindow& side, ListWindow& list,
                              const std::vector<unsigned long>& stale = {}) {
    std::vector<unsigned long> ids;
    const bool seen = waitUntil(
        [&] {
            ids = user.findWindowsTitled(kScrollTitle);
            if (ids.size() != 2) return false;
            for (unsigned long id : ids) {
                for (unsigned long old : stale) {
                    if (id == old) return false;
                }
            }
            return true;
        },
        kStepWaitMs);
    if (!seen) return false;
    ListWindow a, b;
    a.id = ids[0];
    b.id = ids[1];
    const bool drawn = waitUntil(
        [&] {
            return user.windowGeometry(a.id, a.x, a.y, a.width, a.height) &&
                   user.windowGeometry(b.id, b.x, b.y, b.width, b.height) && isListDrawn(user, a) &&
                   isListDrawn(user, b);
        },
        kStepWaitMs);
    if (!drawn) return false;
    side = a.x < b.x ? a : b;
    list = a.x < b.x ? b : a;
    return true;
}

// The one scroll list on the screen once it is drawn; id 0 when none (or a pair) came within a
// step's wait.
inline ListWindow waitForScrollList(XTestDriver& user) {
    ListWindow box;
    const bool seen = waitUntil(
        [&] {
            const std::vector<unsigned long> ids = user.findWindowsTitled(kScrollTitle);
            if (ids.size() != 1) return false;
            box.id = ids[0];
            return user.windowGeometry(box.id, box.x, box.y, box.width, box.height) && isListDrawn(user, box);
        },
        kStepWaitMs);
    if (!seen) box.id = 0;
    return box;
}

// Screen centre (top-down) of scrolling row i, or of fixed row i when fixed, of a list with
// `visible` scrolling rows and `fixedCount` fixed rows.
inline void scrollRowCentre(const ListWindow& box, int visible, int fixedCount, int i, bool fixed, int& x, int& y) {
    const int rowHeight = box.height / (1 + visible + fixedCount);
    x = box.x + 30;
    y = box.y + rowHeight * (1 + (fixed ? visible : 0) + i) + rowHeight / 2;
}

// Glides to that row and clicks it with the left button.
inline void clickScrollRow(XTestDriver& user, const ListWindow& box, int visible, int fixedCount, int i, bool fixed) {
    int x = 0, y = 0;
    scrollRowCentre(box, visible, fixedCount, i, fixed, x, y);
    user.glideTo(x, y);
    user.click(1);
}

// Clicks the scroll bar's track just above its lower arrow: the thumb goes down to it and the
// list shows its last rows.
inline void scrollListToEnd(XTestDriver& user, const ListWindow& box, int visible, int fixedCount) {
    const int rowHeight = box.height / (1 + visible + fixedCount);
    user.glideTo(box.x + box.width - 10, box.y + rowHeight * (1 + visible) - 19 - 4);
    user.click(1);
}

// ---- the fixture ----

// A test whose lists open over the viewer's main model window (600 x 500 at the screen's
// top-left corner, the menu window at the right edge), which is the window of the last
// input; the pointer rests over the model window.
class ListsOverViewerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(openViewerWindows("600x500+0+0", "310x1024+970+0"));
        setEventWindow(gMainWindowId);
        user_.moveTo(300, 250);
    }
    void TearDown() override { closeViewerWindows(); }
};

}  // namespace testsupport
