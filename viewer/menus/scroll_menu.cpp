// The scroll list.
#include "viewer/menus/scroll_menu.h"

#include <GL/gl.h>

#include <algorithm>

#include "platform/events.h"
#include "platform/gl_buffers.h"
#include "platform/keys.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/windows.h"

namespace {

// The arrow buttons' height, the scroll bar's width and the inset of its parts.
constexpr int kArrowHeight = 19;
constexpr int kScrollBarWidth = 17;
// Besides insetting the arrows and thumb, this gap bounds the part of the bar that answers presses
// and trims the right side of the clip area for the scrolling rows.
constexpr int kScrollBarInset = 3;
// The width directory labels are cut to.
constexpr int kDirectoryLabelWidth = 170;
// An arrow held down steps the list this often.
constexpr int kArrowRepeatMs = 200;
// Lies far from the other highlight values: 0 and up are scrolling rows counted from the first
// shown, -1, -2 and so on are fixed rows. scrollMenuHitTest returns it too, for a point on no
// part.
constexpr int kNoHighlight = -999;

const int kTrough[3] = {110, 110, 110};
const int kBarFace[3] = {150, 150, 150};
const int kBarDark[3] = {50, 50, 50};
const int kTroughDark[3] = {30, 30, 30};
const int kWhite[3] = {255, 255, 255};
const int kBlack[3] = {0, 0, 0};

// ---- geometry -------------------------------------------------------------------------------

std::string shownLabel(const ScrollMenu& menu, const ScrollItem& item) {
    // The same offset cuts the front of each scrolling label, so a short name can vanish
    // altogether. The size test is needed because substr throws when the start lies past the end.
    const size_t offset = static_cast<size_t>(std::max(0, menu.labelOffset));
    return offset < item.label.size() ? item.label.substr(offset) : std::string();
}

// The pointer relative to the window's lower-left corner.
void pointerInWindow(const ScrollMenu& menu, int& x, int& y) {
    x = getCursorPosition(0) - menu.windowX;
    y = getCursorPosition(1) - menu.windowY;
}

// The far edges are exclusive: a window 200 wide takes x from 0 to 199.
bool isInsideWindow(const ScrollMenu& menu, int x, int y) {
    return x >= 0 && y >= 0 && x < menu.windowWidth && y < menu.windowHeight;
}

// Whether an event's screen position lies in the list's open window.
bool containsPress(const ScrollMenu& menu, const InputEvent& event) {
    // The null test matters because windowX and windowY keep their values after closing, so a
    // closed list would otherwise still claim presses at its old place.
    return menu.window != nullptr && isInsideWindow(menu, event.x - menu.windowX, event.y - menu.windowY);
}

// The highlight for a point of the window: a scrolling row from the first shown, -(k + 1)
// for fixed row k, or none.
int highlightAt(ScrollMenu& menu, int x, int y) {
    if (x <= 0 || x >= menu.listWidth) return kNoHighlight;
    const int rowHeight = listRowHeight();
    if (y > menu.fixedHeight && y <= menu.scrollTop) {
        // Rows are counted down from the top, so y is turned round first. With 10 visible rows of
        // 20 pixels (scrollHeight 200), y one pixel above the fixed rows gives (0 + 199) / 20 =
        // row 9; with pixelRemainder 5 it gives 204 / 20 = row 10, the partly shown one at the
        // bottom.
        const int row = (menu.pixelRemainder + menu.scrollHeight - (y - menu.fixedHeight)) / rowHeight;
        // A list with fewer rows than visibleRows leaves blank space below its last row, and that
        // space must not light up.
        return scrollMenuFirstRow(&menu) + row < menu.rowCount ? row : kNoHighlight;
    }
    if (y >= 0 && y <= menu.fixedHeight && menu.fixedCount > 0) {
        // At y = 0 the division gives fixedCount itself (two rows of 20 pixels: 40 / 20 = 2), one
        // past the last row, hence the limit.
        const int k = std::min((menu.fixedHeight - y) / rowHeight, menu.fixedCount - 1);
        return -(k + 1);
    }
    return kNoHighlight;
}

// ---- drawing --------------------------------------------------------------------------------

// A raised (or sunken) bevelled face of the scroll bar: two lines of edge on each side.
void drawBevelFace(int x0, int y0, int x1, int y1, bool sunken) {
    setListColor(kBarFace);
    // The corners passed in are inclusive, as the edge lines below use them, so the fill gets one
    // more pixel on each far side.
    fillRect(x0, y0, x1 + 1, y1 + 1);
    // Light falls from the upper left; swapping the two edge colours is all that makes a face look
    // pressed in.
    const int* light = sunken ? kBarDark : kWhite;
    const int* dark = sunken ? kWhite : kBarDark;
    for (int i = 0; i < 2; ++i) {
        setListColor(light);
        drawLine2d(x0 + i, y0 + i, x0 + i, y1 - i);
        drawLine2d(x0 + i, y1 - i, x1 - i, y1 - i);
        setListColor(dark);
        drawLine2d(x1 - i, y0 + i, x1 - i, y1 - i);
        drawLine2d(x0 + i, y0 + i, x1 - i, y0 + i);
    }
}

void drawArrowButton(int x0, int y0, int x1, int y1, bool up, bool pressed) {
    drawBevelFace(x0, y0, x1, y1, pressed);
    const int middle = (x0 + x1) / 2;
    // Half the arrow's base, also used as its height. For the bar's parts x1 - x0 is 13, so half
    // is 13 / 2 - 3 = 3, and the lower bound of 2 keeps a narrower button from losing its arrow.
    const int half = std::max(2, (x1 - x0) / 2 - 3);
    const int low = y0 + (y1 - y0) / 2 - half / 2;
    const int high = low + half;
    int xs[3] = {middle - half, middle + half, middle};
    // The first two corners are the base and the third is the tip, so up or down is decided just
    // by which of them gets the higher y.
    int ys[3] = {up ? low : high, up ? low : high, up ? high : low};
    setListColor(kBarDark);
    fillPolygon2d(xs, ys, 3);
}

// Needed before any drawing here, since another window's context may be current. The projection is
// set to the window's size, so coordinates are pixels with y counted up from the lower edge.
void makeCurrent(const ScrollMenu& menu) {
    makeContextCurrent(menu.window, menu.context);
    setListProjection(menu.windowWidth, menu.windowHeight);
}

// The whole list, drawn in the back buffer and copied to the front, so that the window is
// always whole on renderers that keep the front image apart from the window.
void drawMenu(ScrollMenu& menu, bool upperPressed, bool lowerPressed) {
    if (menu.window == nullptr) return;
    makeCurrent(menu);
    glDrawBuffer(GL_BACK);
    const int width = menu.windowWidth;
    const int height = menu.windowHeight;
    const int rowHeight = listRowHeight();
    const int lineHeight = listLineHeight();
    selectFont(1);

    setListColor(kListBackground);
    fillRect(0, 0, width, height);
    // Scroll bar: trough, thumb, arrows.
    const int barLeft = menu.listWidth;
    setListColor(kTrough);
    fillRect(barLeft, menu.fixedHeight, width, menu.scrollTop);
    setListColor(kWhite);
    drawLine2d(barLeft, menu.fixedHeight, width - 1, menu.fixedHeight);
    drawLine2d(width - 1, menu.fixedHeight, width - 1, menu.scrollTop - 1);
    setListColor(kTroughDark);
    drawLine2d(barLeft, menu.fixedHeight, barLeft, menu.scrollTop - 1);
    drawLine2d(barLeft, menu.scrollTop - 1, width - 1, menu.scrollTop - 1);
    const int partLeft = barLeft + kScrollBarInset;
    const int partRight = width - kScrollBarInset;
    // A scroll area no taller than the two arrows leaves no track, which makes thumbLength 0; the
    // thumb is then left out.
    if (menu.thumbLength > 0) {
        drawBevelFace(partLeft, menu.fixedHeight + menu.thumbOffset, partRight,
                      menu.fixedHeight + menu.thumbOffset + menu.thumbLength, false);
    }
    drawArrowButton(partLeft, menu.fixedHeight + 2, partRight, menu.fixedHeight + 18, false, lowerPressed);
    drawArrowButton(partLeft, menu.scrollTop - 18, partRight, menu.scrollTop - 1, true, upperPressed);

    // Title bar and the rules across the window.
    setListColor(kListTitleBar);
    // What lies above scrollTop is the title bar, one row high, because scrollMenuLayout adds
    // exactly rowHeight there.
    fillRect(0, menu.scrollTop, width, height);
    setListColor(kBlack);
    drawLine2d(0, menu.fixedHeight, width - 1, menu.fixedHeight);
    drawLine2d(0, menu.scrollTop, width - 1, menu.scrollTop);
    if (!menu.title.empty()) drawListText(menu.title, 9, menu.scrollTop + 5, kListText);

    // Fixed rows, from the top of the block down.
    for (int k = 0; k < menu.fixedCount; ++k) {
        const ScrollItem& item = menu.fixedRows[static_cast<size_t>(k)];
        // Row k's lower edge is fixedHeight - (k + 1) * rowHeight, and the text baseline sits 4
        // pixels above it. The scrolling rows below use the same 4 pixels.
        const int baseline = menu.fixedHeight - rowHeight + 4 - k * rowHeight;
        const bool lit = menu.highlight == -(k + 1);
        if (lit) {
            const int top = menu.fixedHeight - k * rowHeight - 1;
            setListColor(kListText);
            fillRect(1, top - rowHeight + 1, width - 1, top + 1);
            setListColor(kWhite);
            drawLine2d(1, top - rowHeight + 1, 1, top);
            drawLine2d(width - 2, top - rowHeight + 1, width - 2, top);
        }
        const int* ink = lit ? kWhite : kListText;
        if (isSeparatorRow(item)) {
            setListColor(kListText);
            const int y = baseline + lineHeight / 2 - 2;
            drawLine2d(4, y, width - 2, y);
            continue;
        }
        drawListText(item.label, 9, baseline, ink);
        if (menu.multiSelect && item.state == 1) drawListCheckMark(5, baseline - 3, ink);
    }

    // Scrolling rows, clipped to the list's area.
    glEnable(GL_SCISSOR_TEST);
    // Scrolling goes by pixels, so the first and last rows may stick out into the title bar or the
    // fixed rows; the scissor box cuts them off. The lower bounds of 0 are there because glScissor
    // rejects negative sizes.
    glScissor(0, menu.fixedHeight + 1, std::max(0, menu.listWidth - kScrollBarInset),
              std::max(0, menu.scrollHeight - 1));
    // Must come before the rows are placed: the call also refreshes pixelRemainder, which rowTop
    // uses.
    const int first = scrollMenuFirstRow(&menu);
    const int x = menu.textInset + 2;
    // The loop runs to visibleRows inclusive, one row more than fits, because a top row partly
    // scrolled away uncovers part of another at the bottom.
    for (int i = 0; i <= menu.visibleRows && first + i < menu.rowCount; ++i) {
        const ScrollItem& item = menu.rows[static_cast<size_t>(first + i)];
        // With rows of 20 pixels and a remainder of 5, row 0 starts 5 pixels above scrollTop and
        // loses them to the clipping, and every later row moves up by the same 5.
        const int rowTop = menu.scrollTop + menu.pixelRemainder - i * rowHeight;
        const int baseline = rowTop - rowHeight + 4;
        const bool lit = menu.highlight == i;
        if (lit) {
            setListColor(kListText);
            fillRect(1, rowTop - rowHeight, menu.listWidth - 1, rowTop);
            setListColor(kWhite);
            drawLine2d(1, rowTop - rowHeight, 1, rowTop - 1);
            drawLine2d(menu.listWidth - 2, rowTop - rowHeight, menu.listWidth - 2, rowTop - 1);
        }
        const int* ink = lit ? kWhite : kListText;
        if (isSeparatorRow(item)) {
            setListColor(kListText);
            const int y = baseline + lineHeight / 2 - 2;
            drawLine2d(4, y, menu.listWidth - 2, y);
            continue;
        }
        if (item.hasSwatch) {
            drawListSwatch(item, x + 5, baseline, x + 15);
            drawListText(shownLabel(menu, item), x + 53, baseline, ink);
        } else {
            drawListText(shownLabel(menu, item), x, baseline, ink);
        }
        if (menu.multiSelect && item.state == 1) {
            // The check mark and the file-cycle place share the space left of the label, so a
            // checked row shows its mark instead of its place.
            drawListCheckMark(x - 4, baseline - 3, ink);
        } else if (first + i < static_cast<int>(menu.cycleNames.size())) {
            // cycleNames is indexed by the row's place in the whole list, not on the screen, so
            // the places scroll along with their rows.
            drawCyclePosition(menu.cycleNames[static_cast<size_t>(first + i)], std::max(1, x - 4), baseline, ink);
        }
    }
    glDisable(GL_SCISSOR_TEST);
    platformCopyBackToFront(menu.window);
    glDrawBuffer(GL_BACK);
}

// Moves the highlight to the row under the pointer; redraws only on a change.
void trackPointer(ScrollMenu& menu) {
    if (menu.window == nullptr) return;
    int x = 0, y = 0;
    pointerInWindow(menu, x, y);
    const int highlight = highlightAt(menu, x, y);
    // Called after every event of the modal loops, so this test spares a full redraw for each
    // small pointer movement.
    if (highlight == menu.highlight) return;
    menu.highlight = highlight;
    drawMenu(menu, false, false);
}

// ---- window ---------------------------------------------------------------------------------

// Keeps the window on the screen, with 20 pixels free at the top.
void clampToScreen(ScrollMenu& menu) {
    menu.windowX = std::max(1, menu.windowX);
    menu.windowY = std::max(1, menu.windowY);
    // The upper limit is applied after the lower one and so wins when both cannot hold. With a
    // work area 1000 high, a window 300 high at y 900 moves down to 1000 - 300 - 20 = 680.
    if (menu.windowY + menu.windowHeight + 20 > gWorkAreaHeight) {
        menu.windowY = gWorkAreaHeight - menu.windowHeight - 20;
    }
    if (menu.windowX + menu.windowWidth > gWorkAreaWidth) menu.windowX = gWorkAreaWidth - menu.windowWidth;
}

// The owner (the colour editor when the last event came from it, else the main model window)
// and the rectangle of it to save.
void planOwner(ScrollMenu& menu) {
    const int event = getEventWindow();
    // A list opened from a menu window therefore still has the model window as its owner; the
    // menu's part in it is remembered separately in redrawMenuOnClose.
    const ListOwner owner = listOwnerOf(event == kColorEditorWindowId ? kColorEditorWindowId : gMainWindowId);
    menu.ownerId = owner.id;
    menu.ownerX = owner.x;
    menu.ownerY = owner.y;
    menu.ownerWidth = owner.width;
    menu.ownerHeight = owner.height;
    menu.redrawMenuOnClose = event == kMenuWindowId || event == kMenuTwinWindowId ? 1 : 0;
    menu.savePlanned = 0;
    // Strict comparisons: windows that merely touch along an edge share no pixels, and nothing
    // needs saving.
    const bool overlaps = menu.windowX < owner.x + owner.width && menu.windowX + menu.windowWidth > owner.x &&
                          menu.windowY < owner.y + owner.height && menu.windowY + menu.windowHeight > owner.y;
    if (!isSaveUnderWanted() || !overlaps) return;
    // The saved rectangle is the overlap in the owner's own coordinates. A list at x 80, 200 wide,
    // over an owner at x 100, 500 wide, saves from max(0, -20) = 0 to min(180, 500) = 180.
    menu.saveX0 = std::max(0, menu.windowX - owner.x);
    menu.saveY0 = std::max(0, menu.windowY - owner.y);
    menu.saveX1 = std::min(menu.windowX + menu.windowWidth - owner.x, owner.width);
    menu.saveY1 = std::min(menu.windowY + menu.windowHeight - owner.y, owner.height);
    menu.savePlanned = 1;
}

void openWindow(ScrollMenu& menu, bool saveUnder) {
    // Drops a copy left from an earlier opening, so that the pointer can be reused without losing
    // the memory behind it.
    platformFreeWindowPixels(menu.saved);
    menu.saved = nullptr;
    if (saveUnder && menu.savePlanned) {
        // The copy has to be taken before the list's window is opened, while the owner's pixels
        // are not yet covered by it. planOwner must have run first, as it sets the rectangle and
        // savePlanned.
        menu.saved = saveScreenArea(menu.ownerId, menu.saveX0, menu.saveY0, menu.saveX1, menu.saveY1);
    }
    // windowY counts up from the bottom of the work area, while the window call takes the distance
    // from the top: in an area 1000 high, a window 300 high at windowY 600 has its top at 100.
    const int top = gWorkAreaHeight - menu.windowY - menu.windowHeight;
    menu.window = openListWindow(kScrollWindowId, "Quarry:Scroll", menu.windowX, top, menu.windowWidth,
                                 menu.windowHeight, "Unable to create scroll window", &menu.context);
    // From now on a run reuses this window and skips the layout, so a sticky list keeps its place
    // and scroll position between runs.
    menu.needsOpen = 0;
    selectFont(1);
}

// Closes the window: the owner's pixels back (or the owner left to repaint), and with
// redrawMenu the current menu drawn again when the list was opened from the menus.
void closeWindow(ScrollMenu& menu, bool redrawMenu) {
    // Makes closing an already closed list harmless; scrollMenuFree and scrollMenuClose rely on
    // it.
    if (menu.window == nullptr) return;
    const int owner = menu.ownerId;
    // In stereo the list window is closed first and a model window is then redrawn whole, but not
    // when the caller asked for no redrawing. Outside stereo the owner, if it still exists, is
    // made current before the list window goes.
    if (gStereo.mode != 0) {
        closeListWindow(menu.window);
        if (isModelWindow(owner) && gFileCycle != nullptr && redrawMenu) redrawModelWindows(owner);
    } else {
        if (getWindowHandle(owner) != nullptr) makeWindowCurrent(owner);
        closeListWindow(menu.window);
    }
    restoreListOwner(owner, menu.saved);
    menu.window = nullptr;
    menu.context = nullptr;
    menu.highlight = kNoHighlight;
    if (redrawMenu && menu.redrawMenuOnClose) {
        showMenu(gCurrentMenu, 1);
        // showMenu draws in another window, so the owner is made current again for the caller's
        // later drawing.
        if (getWindowHandle(owner) != nullptr) makeWindowCurrent(owner);
    }
}

// ---- the modal step -------------------------------------------------------------------------

bool hasMoreRowsThanShown(const ScrollMenu& menu) { return menu.rowCount > menu.visibleRows; }

// The offset runs from the bottom of the scroll area to the lower edge of the thumb, so larger
// means nearer the first row. With scrollHeight 200 and a thumb of 32 it stays between 19 and 149,
// clear of both arrows.
void setThumb(ScrollMenu& menu, int offset) {
    const int highest = menu.scrollHeight - kArrowHeight - menu.thumbLength;
    menu.thumbOffset = std::max(kArrowHeight, std::min(offset, highest));
}

// Drags the thumb while the left button is held; grip is the pointer's place on the thumb.
void dragThumb(ScrollMenu& menu, int grip) {
    InputEvent event;
    for (;;) {
        int x = 0, y = 0;
        pointerInWindow(menu, x, y);
        const int before = menu.thumbOffset;
        // Subtracting the grip keeps the thumb under the pointer at the point where it was seized,
        // instead of making its lower edge jump there.
        setThumb(menu, y - menu.fixedHeight - grip);
        if (menu.thumbOffset != before) drawMenu(menu, false, false);
        waitListEvent(event);
        // Code -1 is the left button; any other event just leads to another look at the pointer.
        if (event.code == -1 && !event.pressed) break;
    }
    // The pointer may have moved between the last look and the release, so the final place is read
    // once more. Drawing it is left to modalStep.
    int x = 0, y = 0;
    pointerInWindow(menu, x, y);
    setThumb(menu, y - menu.fixedHeight - grip);
}

// Steps the list while an arrow is held: one step at once, then one every 200 ms until the
// left button is let go.
void holdArrow(ScrollMenu& menu, bool upper) {
    // About one row's share of the track, with 1 added so that long lists still move. With
    // scrollHeight 200 the track is 162: 50 rows give 162 / 50 + 1 = 4 pixels, 1000 rows give 0 +
    // 1 = 1.
    const int step = (menu.scrollHeight - 2 * kArrowHeight) / std::max(1, menu.rowCount) + 1;
    for (;;) {
        setThumb(menu, menu.thumbOffset + (upper ? step : -step));
        drawMenu(menu, upper, !upper);
        const unsigned long long deadline = platformMilliseconds() + kArrowRepeatMs;
        bool released = false;
        for (unsigned long long now = platformMilliseconds(); !released && now < deadline;
             now = platformMilliseconds()) {
            // Waiting events are taken out at once, so a release ends the pause early instead of
            // after the full repeat time. Other events read here are dropped.
            if (pollInputEvent() != 0) {
                InputEvent event;
                waitListEvent(event);
                released = event.code == -1 && !event.pressed;
                continue;
            }
            // Sleeps in slices of at most 20 ms to keep the release responsive. The loop condition
            // guarantees now < deadline, so the unsigned subtraction cannot wrap.
            platformWaitMessage(static_cast<int>(std::min<unsigned long long>(20, deadline - now)));
        }
        if (released) break;
    }
    drawMenu(menu, false, false);
}

// Waits for the release of the button that chose a row.
void waitForRelease(int code) {
    // Taking the release here keeps it out of the queue, where whatever reads events after the
    // list would find it. Releases of other buttons are passed over.
    InputEvent event;
    do {
        waitListEvent(event);
    } while (!(event.code == code && !event.pressed));
}

// A press in the list's window: scrolling, or a row chosen (true, with its key and state).
bool modalStep(ScrollMenu& menu, const InputEvent& press, int& key, int& state) {
    const int x = press.x - menu.windowX;
    const int y = press.y - menu.windowY;
    // The part codes are 0 thumb, 1 trough, 2 upper arrow, 3 lower arrow, 4 + k for fixed row k
    // and 14 + i for row i of the whole list. The gap between 4 and 14 leaves room for ten fixed
    // rows.
    const int part = scrollMenuHitTest(&menu, x, y);
    if (part >= 0 && part <= 3) {
        // Scrolling takes the left button and a list longer than its page. Other presses on the
        // bar change nothing but the highlight, and do not end the list.
        if (hasMoreRowsThanShown(menu) && press.code == -1) {
            if (part == 0) {
                dragThumb(menu, y - menu.fixedHeight - menu.thumbOffset);
            } else if (part == 1) {
                // A press in the trough brings the middle of the thumb to the pointer and carries
                // on as a drag until the button is released.
                dragThumb(menu, menu.thumbLength / 2);
            } else {
                holdArrow(menu, part == 2);
            }
        }
        menu.highlight = kNoHighlight;
        drawMenu(menu, false, false);
        return false;
    }
    // Catches kNoHighlight, the answer for the title bar and for blank space; the row lookups
    // below need a part of 4 or more.
    if (part < 4) return false;
    // Held by reference, so that flipping the state below changes the stored row and is still
    // there for scrollMenuFindKey after the run.
    ScrollItem& chosen = part >= 14 ? menu.rows[static_cast<size_t>(part - 14)]
                                    : menu.fixedRows[static_cast<size_t>(part - 4)];
    key = chosen.key;
    if (menu.multiSelect) {
        if (key == kListKeyAllOn || key == kListKeyAllOff) {
            // Acts on the scrolling rows, though the chosen row itself is usually a fixed one;
            // check rows in the fixed block are not passed on.
            applyCheckChoice(menu.rows, chosen);
        } else if (chosen.state >= 0) {
            // Rows with state -1 are plain and keep it, so they never gain a check mark by being
            // chosen.
            chosen.state = chosen.state == 0 ? 1 : 0;
        }
    }
    // Read after the flip, so the caller gets the new state, not the one the user clicked on.
    state = chosen.state;
    waitForRelease(press.code);
    return true;
}

// Keys that close even a sticky list in scrollMenuRun: the range from the directory change to the
// last type switch, -102 and the done row. scrollMenuRunPair has closing rules of its own.
bool alwaysCloses(int key) {
    return (key >= kListKeyChangeDirectory && key <= kListKeyLastTypeSwitch) || key == -102 || key == kListKeyDone;
}

}  // namespace

// ---- building -------------------------------------------------------------------------------

ScrollMenu* scrollMenuCreate(const char* title) {
    auto* menu = new ScrollMenu;
    menu->title = title != nullptr ? title : "";
    listRowHeight();
    return menu;
}

// The returned pointer leads into the rows vector and may dangle as soon as another row is added,
// so use it at once. The same holds for scrollMenuAddColorItem.
ScrollItem* scrollMenuAddItem(ScrollMenu* menu, const char* label, int state, int key) {
    if (menu == nullptr) return nullptr;
    menu->rows.push_back(makeListItem(label, state, key, nullptr, 0, false));
    return &menu->rows.back();
}

ScrollItem* scrollMenuAddColorItem(ScrollMenu* menu, const char* label, int state, int key,
                                   const unsigned char* rgb, int number) {
    if (menu == nullptr) return nullptr;
    menu->rows.push_back(makeListItem(label, state, key, rgb, number, true));
    return &menu->rows.back();
}

void scrollMenuAddFixedItem(ScrollMenu* menu, const char* label, int state, int key) {
    if (menu == nullptr) return;
    menu->fixedRows.push_back(makeListItem(label, state, key, nullptr, 0, false));
    menu->fixedCount = static_cast<int>(menu->fixedRows.size());
}

void scrollMenuRemoveItem(ScrollMenu* menu, const char* label) {
    if (menu == nullptr || label == nullptr) return;
    // Starts at 1, so the first fixed row cannot be removed even when its label matches. Of
    // several equal labels the first one found goes.
    for (size_t i = 1; i < menu->fixedRows.size(); ++i) {
        if (menu->fixedRows[i].label != label) continue;
        menu->fixedRows.erase(menu->fixedRows.begin() + static_cast<long>(i));
        break;
    }
    menu->fixedCount = static_cast<int>(menu->fixedRows.size());
}

// Searches the scrolling rows before the fixed ones, so with duplicate keys a scrolling row wins.
// When nothing matches, the state is -1 but the label string keeps what the caller had in it.
ScrollItem* scrollMenuFindKey(ScrollMenu* menu, int key, int* state, std::string* label) {
    if (state != nullptr) *state = -1;
    if (menu == nullptr) return nullptr;
    for (std::vector<ScrollItem>* list : {&menu->rows, &menu->fixedRows}) {
        for (ScrollItem& item : *list) {
            if (item.key != key) continue;
            if (state != nullptr) *state = item.state;
            if (label != nullptr) *label = item.label;
            return &item;
        }
    }
    return nullptr;
}

// Changes the stored row without redrawing; an open list shows the new state at its next draw.
void scrollMenuSetState(ScrollMenu* menu, int key, int state) {
    if (ScrollItem* item = scrollMenuFindKey(menu, key, nullptr, nullptr)) item->state = state;
}

void scrollMenuFree(ScrollMenu* menu) {
    if (menu == nullptr) return;
    // Closing comes first because it still needs the owner and the saved pixels held in the list.
    // The menus are not redrawn on this path.
    closeWindow(*menu, false);
    platformFreeWindowPixels(menu->saved);
    delete menu;
}

ScrollMenu* scrollMenuDirectories(int visibleRows, std::vector<std::string>* names) {
    std::vector<std::string> directories = listSubdirectories();
    ScrollMenu* menu = scrollMenuCreate("Directories");
    menu->visibleRows = visibleRows;
    for (size_t i = 0; i < directories.size(); ++i) {
        // Keys start at 1, so key k stands for element k - 1 of the names handed back.
        scrollMenuAddItem(menu, directories[i].c_str(), 0, static_cast<int>(i) + 1);
    }
    scrollMenuFitLabels(menu, directories, kDirectoryLabelWidth);
    // Moved out last, since the fitting above still reads the names.
    if (names != nullptr) *names = std::move(directories);
    return menu;
}

void scrollMenuFitLabels(ScrollMenu* menu, const std::vector<std::string>& names, int width) {
    // Without names the offsets and the inset stay as they were.
    if (menu == nullptr || names.empty()) return;
    // The name whose last component is widest decides for every row.
    size_t widest = 0;
    int widestWidth = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t slash = names[i].find_last_of('/');
        const int w = listTextWidth(slash == std::string::npos ? names[i] : names[i].substr(slash + 1));
        // The strict comparison lets the first of several equally wide names decide, and the
        // starting width of -1 makes sure one is picked even if all have width 0.
        if (w > widestWidth) {
            widestWidth = w;
            widest = i;
        }
    }
    const std::string& name = names[widest];
    const size_t slash = name.find_last_of('/');
    const size_t lastStart = slash == std::string::npos ? 0 : slash + 1;
    if (widestWidth > width) {
        // Not even the last component fits, so the label starts at its slash as a sign of the cut:
        // "a/b/long" is shown from index 3 as "/long".
        menu->labelOffset = menu->maxLabelOffset = slash == std::string::npos ? 0 : static_cast<int>(slash);
        menu->textInset = 0;
        return;
    }
    // The longest ending that still fits, grown leftward from the last component.
    size_t start = lastStart;
    while (start > 0 && listTextWidth(name.substr(start - 1)) <= width) --start;
    // For "data/maps/old", if "maps/old" fits but "/maps/old" does not, the offset is 5. It is
    // also the furthest the right arrow key can shift the labels in scrollMenuRunPair.
    menu->labelOffset = menu->maxLabelOffset = static_cast<int>(start);
    // Labels cut at the front start close to the edge; whole names get a margin. scrollMenuLayout
    // reads this too, giving the inset form 16 more pixels of width.
    menu->textInset = start > 0 ? 0 : 7;
}

// ---- layout arithmetic ------------------------------------------------------------------------

void scrollMenuLayout(ScrollMenu* menu, int x, int y) {
    ScrollMenu& m = *menu;
    const int rowHeight = listRowHeight();
    // Counted here and not when a scrolling row is added, so rows added after the layout do not
    // show until the list is laid out again.
    m.rowCount = static_cast<int>(m.rows.size());
    m.fixedCount = static_cast<int>(m.fixedRows.size());
    int w = m.title.empty() ? 0 : listTextWidth(m.title);
    for (const ScrollItem& item : m.rows) {
        // Measures the labels as shown, after the cut, so labelOffset must be set before the
        // layout. A swatch pushes its text to the right, hence the extra 48.
        w = std::max(w, listTextWidth(shownLabel(m, item)) + (item.hasSwatch ? 48 : 0));
    }
    for (const ScrollItem& item : m.fixedRows) w = std::max(w, listTextWidth(item.label));
    m.listWidth = m.textInset == 0 ? w + 4 : w + 20;
    m.scrollHeight = m.visibleRows * rowHeight;
    m.fixedHeight = m.fixedCount * rowHeight;
    m.scrollTop = m.scrollHeight + m.fixedHeight;
    const int track = std::max(0, m.scrollHeight - 2 * kArrowHeight);
    // The thumb covers the visible share of the track. 10 of 50 rows of 20 pixels: the track is
    // 200 - 38 = 162, the thumb 162 * 10 / 50 = 32. A list that fits gets a thumb filling the
    // track.
    m.thumbLength = m.visibleRows < m.rowCount ? track * m.visibleRows / m.rowCount : track;
    // The thumb's highest place, which shows the first row: 200 - 19 - 32 = 149 in the same
    // example.
    m.thumbOffset = m.scrollHeight - kArrowHeight - m.thumbLength;
    m.pixelRemainder = 0;
    m.windowWidth = m.listWidth + kScrollBarWidth + 2;
    m.windowHeight = rowHeight + m.scrollHeight + m.fixedHeight;
    m.windowX = x - 5;
    // Puts the window's top edge 30 pixels above the given point and its left edge 5 pixels to the
    // left, so the point falls near the upper left corner until the clamping moves it.
    m.windowY = y + 30 - m.windowHeight;
    m.highlight = 0;
}

// Turns the thumb's place into a row, and stores the pixels scrolled past that row's top in
// pixelRemainder, so callers depend on this side effect. With 50 rows of 20 pixels, 10 visible,
// and a thumb of 32, travel is 130 and 800 pixels are hidden: offset 149 gives row 0, offset 84
// half of them, 400 pixels, so row 20, and offset 19 row 40.
int scrollMenuFirstRow(ScrollMenu* menu) {
    ScrollMenu& m = *menu;
    const int travel = m.scrollHeight - 2 * kArrowHeight - m.thumbLength;
    // No travel would mean dividing by zero below, and a list that fits has nothing to scroll.
    if (travel <= 0 || m.rowCount <= m.visibleRows) {
        m.pixelRemainder = 0;
        return 0;
    }
    const int rowHeight = listRowHeight();
    const float fraction = static_cast<float>(kArrowHeight + travel - m.thumbOffset) / static_cast<float>(travel);
    const int pixels = static_cast<int>(fraction * static_cast<float>(rowHeight * (m.rowCount - m.visibleRows)));
    m.pixelRemainder = pixels % rowHeight;
    return pixels / rowHeight;
}

void scrollMenuScrollTo(ScrollMenu* menu, int row) {
    ScrollMenu& m = *menu;
    // Needs scrollMenuLayout first, for the counts and the thumb. Leaving early keeps the thumb at
    // the top, where the layout put it.
    if (row <= 0 || m.rowCount <= m.visibleRows) return;
    // The thumb's highest place shows the first row; lower places show later rows. The
    // highest place that shows the row (or the last page) is taken.
    const int lowest = kArrowHeight;
    // The first row never decreases as the thumb goes down, so the first offset that reaches the
    // wanted row is the highest one. In the 50-row example row 20 is reached at 84, as 85 still
    // gives row 19.
    for (int offset = m.scrollHeight - kArrowHeight - m.thumbLength; offset >= lowest; --offset) {
        m.thumbOffset = offset;
        if (scrollMenuFirstRow(&m) >= row) return;
    }
    // Rows of the last page can never come first, such as row 45 when 40 is the last possible
    // first row; the list then stays at its end.
    m.thumbOffset = lowest;
}

int scrollMenuHitTest(ScrollMenu* menu, int x, int y) {
    ScrollMenu& m = *menu;
    const int rowHeight = listRowHeight();
    const bool inScrollArea = y >= m.fixedHeight && y <= m.scrollTop;
    if (inScrollArea && x >= m.listWidth + kScrollBarInset && x <= m.windowWidth - kScrollBarInset) {
        const int along = y - m.fixedHeight;
        // The thumb is tested before the trough, and setThumb keeps it between the arrows. Heights
        // are measured from the bottom of the scroll area, so the small ones belong to the lower
        // arrow.
        if (along >= m.thumbOffset && along <= m.thumbOffset + m.thumbLength) return 0;
        if (along < kArrowHeight) return 3;
        if (along > m.scrollHeight - kArrowHeight) return 2;
        return 1;
    }
    if (inScrollArea && y > m.fixedHeight && x > 0 && x < m.listWidth) {
        // Called before the row is worked out, because it brings pixelRemainder up to date with
        // the thumb.
        const int first = scrollMenuFirstRow(&m);
        const int row = (m.pixelRemainder + m.scrollHeight - (y - m.fixedHeight)) / rowHeight;
        // Unlike highlightAt, this gives the place in the whole list: with row 20 first, the
        // fourth row shown is 14 + 20 + 3 = 37.
        return first + row < m.rowCount ? 14 + first + row : kNoHighlight;
    }
    // Fixed rows take presses over the full window width, including the part below the scroll bar.
    if (x > 0 && x < m.windowWidth && y >= 0 && y <= m.fixedHeight && m.fixedCount > 0) {
        return 4 + std::min((m.fixedHeight - y) / rowHeight, m.fixedCount - 1);
    }
    return kNoHighlight;
}

// ---- running ----------------------------------------------------------------------------------

int scrollMenuRun(ScrollMenu* menu, int x, int y) {
    if (menu == nullptr) return kListKeySeparator;
    // Without the model window there is nothing to open the list over: it ends at once.
    if (getWindowHandle(gMainWindowId) == nullptr) return kListKeyDone;
    ListRunMark mark;
    selectFont(1);
    if (menu->needsOpen) {
        // The order matters: scrolling needs the layout's counts, the clamping its window size,
        // planOwner the final position for the overlap, and openWindow the planned rectangle.
        scrollMenuLayout(menu, x, y);
        scrollMenuScrollTo(menu, menu->startRow);
        clampToScreen(*menu);
        planOwner(*menu);
        openWindow(*menu, true);
    }
    menu->highlight = kNoHighlight;
    drawMenu(*menu, false, false);
    const int savedCursor = getCursorShape();
    setCursorShape(0);
    int key = kListKeySeparator, state = -1;
    InputEvent event;
    for (;;) {
        // Runs before the first wait as well, so a row already under the pointer lights up without
        // a movement.
        trackPointer(*menu);
        waitListEvent(event);
        if (event.code == kVkEscape && event.pressed) {
            // Esc leaves the list as its done row would.
            key = kListKeyDone;
            break;
        }
        // A press counts by where it is on the screen: one that reaches the program as
        // another window's (the list was being mapped) still belongs to the list.
        if (!isButtonEvent(event) || !event.pressed || !containsPress(*menu, event)) continue;
        if (modalStep(*menu, event, key, state)) break;
    }
    // A sticky list left open here is used again by the next run, so the caller has to end with a
    // closing key or scrollMenuFree.
    if (alwaysCloses(key) || !menu->sticky) closeWindow(*menu, true);
    setCursorShape(savedCursor);
    return key;
}

ScrollPairResult scrollMenuRunPair(ScrollMenu* list, ScrollMenu* side, int x, int y) {
    ScrollPairResult result;
    if (list == nullptr || side == nullptr) return result;
    if (getWindowHandle(gMainWindowId) == nullptr) {
        result.key = kListKeyDone;
        return result;
    }
    ListRunMark mark;
    selectFont(1);
    // Noted before openWindow clears needsOpen; either list may still be open from an earlier run
    // while the other is new.
    const bool openList = list->needsOpen != 0;
    const bool openSide = side->needsOpen != 0;
    if (openList) scrollMenuLayout(list, x, y);
    if (openSide) {
        scrollMenuLayout(side, x, y);
        // The layout puts the left edge at x - 5; taking off the width makes that the side list's
        // right edge, where the file list then begins.
        side->windowX -= side->windowWidth;
        side->windowX = std::max(1, side->windowX);
        side->windowY = std::max(1, side->windowY);
        if (side->windowY + side->windowHeight + 20 > gWorkAreaHeight) {
            side->windowY = gWorkAreaHeight - side->windowHeight - 20;
        }
    }
    if (openList) {
        // The file list is docked to the side list's final place, also when the side list has
        // stayed open and just the file list is new.
        list->windowX = side->windowX + side->windowWidth;
        list->windowY = side->windowY;
        if (list->windowX + list->windowWidth > gWorkAreaWidth) {
            // With a work area 1000 wide, a side list at 500, 200 wide, and a file list 400 wide,
            // the file list moves from 700 to 600 and the side list to 400. A side list already
            // open is not moved.
            list->windowX = gWorkAreaWidth - list->windowWidth;
            if (openSide) side->windowX = list->windowX - side->windowWidth;
        }
    }
    if (openSide) {
        planOwner(*side);
        openWindow(*side, true);
    }
    if (openList) {
        planOwner(*list);
        openWindow(*list, true);
    }
    list->highlight = side->highlight = kNoHighlight;
    drawMenu(*side, false, false);
    drawMenu(*list, false, false);
    const int savedCursor = getCursorShape();
    setCursorShape(0);

    InputEvent event;
    int key = kListKeySeparator, state = -1;
    bool chosen = false;
    while (!chosen) {
        trackPointer(*side);
        trackPointer(*list);
        waitListEvent(event);
        if (!event.pressed) continue;
        if (event.code == kVkEscape) {
            // Esc leaves both lists as the file list's done row would.
            key = kListKeyDone;
            // Marks the answer as the file list's, so that the closing rule below shuts both
            // windows.
            result.list = 0;
            break;
        }
        if (event.code == kVkLeft || event.code == kVkRight) {
            int px = 0, py = 0;
            pointerInWindow(*side, px, py);
            // The arrow keys shift the directory labels while the pointer is over the side list,
            // and are ignored elsewhere.
            if (!isInsideWindow(*side, px, py)) continue;
            const int offset = side->labelOffset + (event.code == kVkLeft ? -1 : 1);
            // Shifting goes one character at a time between the full name at 0 and the fitted
            // start at maxLabelOffset. The window keeps its width, as the layout is not repeated.
            if (offset < 0 || offset > side->maxLabelOffset) {
                beep();
                continue;
            }
            side->labelOffset = offset;
            drawMenu(*side, false, false);
            continue;
        }
        if (!isButtonEvent(event)) continue;
        if (containsPress(*side, event)) {
            chosen = modalStep(*side, event, key, state);
            // Set even when the press merely scrolled; the loop then goes on and the next press in
            // either list sets it again.
            result.list = 1;
        } else if (containsPress(*list, event)) {
            chosen = modalStep(*list, event, key, state);
            result.list = 0;
        }
    }
    result.key = key;
    result.state = state;
    const bool inList = result.list == 0;
    // Both lists close unless the file list is sticky and the choice was an ordinary file row, a
    // type switch or the side list's done row. Any other side row, such as a directory, closes
    // both.
    if (!list->sticky || key == kListKeyChangeDirectory || (inList && key == kListKeyDone) ||
        (!inList && key != kListKeyDone)) {
        // The side list closes without redrawing the menu and the file list with it, so the menu
        // is drawn once, after both windows are gone.
        closeWindow(*side, false);
        closeWindow(*list, true);
    } else if (key >= kListKeyFirstTypeSwitch && key <= kListKeyLastTypeSwitch) {
        // Changing the file type makes just the file list out of date; the directories stay open
        // for the next run.
        closeWindow(*list, true);
    }
    setCursorShape(savedCursor);
    return result;
}

// Shows the list without a modal loop and returns at once; scrollMenuHighlight and scrollMenuClose
// do the rest. It opens a window whatever needsOpen says, and saves no pixels of the owner.
void scrollMenuShow(ScrollMenu* menu, int x, int y) {
    if (menu == nullptr) return;
    selectFont(1);
    scrollMenuLayout(menu, x, y);
    scrollMenuScrollTo(menu, menu->startRow);
    clampToScreen(*menu);
    planOwner(*menu);
    openWindow(*menu, false);
    menu->highlight = kNoHighlight;
    drawMenu(*menu, false, false);
}

void scrollMenuHighlight(ScrollMenu* menu, int fixedRow) {
    if (menu == nullptr || menu->window == nullptr) return;
    // Any number outside the fixed rows, such as -1, clears the highlight. Fixed row 0 is stored
    // as -1, row 1 as -2.
    menu->highlight = fixedRow >= 0 && fixedRow < menu->fixedCount ? -(fixedRow + 1) : kNoHighlight;
    drawMenu(*menu, false, false);
}

void scrollMenuClose(ScrollMenu* menu) {
    if (menu != nullptr) closeWindow(*menu, true);
}
