// The pop-up selection list.
#include "viewer/menus/popup_menu.h"

#include <GL/gl.h>

#include <algorithm>

#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/windows.h"

namespace {

// The title bar above the rows, and the dark band between the two.
constexpr int kTitleBarHeight = 31;

// ---- geometry -------------------------------------------------------------------------------

// The top of the rows in the window (the window's height less the title bar).
int rowsTop(const PopupMenu& menu) { return menu.windowHeight - kTitleBarHeight; }

// The row under a point of the window (x, y from its lower-left corner), -1 for none.
int rowAt(const PopupMenu& menu, int x, int y) {
    const int top = rowsTop(menu);
    if (x <= 0 || x >= menu.windowWidth || y <= 0 || y >= top) return -1;
    const int row = (top - y) / listRowHeight();
    return row < static_cast<int>(menu.items.size()) ? row : -1;
}

// The row under the pointer, -1 for none.
int rowUnderPointer(const PopupMenu& menu) {
    const int x = getCursorPosition(0) - (menu.ownerX + menu.windowX);
    const int y = getCursorPosition(1) - (menu.ownerY + menu.windowY);
    return rowAt(menu, x, y);
}

// ---- drawing --------------------------------------------------------------------------------

void makeCurrent(const PopupMenu& menu) {
    makeContextCurrent(menu.window, menu.context);
    glDrawBuffer(GL_FRONT);
    setListProjection(menu.windowWidth, menu.windowHeight);
}

// Row i in its normal look, or highlighted.
void drawRow(const PopupMenu& menu, int i, bool highlighted) {
    const PopupItem& item = menu.items[static_cast<size_t>(i)];
    const int top = rowsTop(menu);
    const int rowHeight = listRowHeight();
    const int width = menu.windowWidth;
    const int baseline = top - (i + 1) * rowHeight + 3;
    const int rowBottom = top - (i + 1) * rowHeight;
    // The row's own band: the rows area is white, a highlighted row dark with white edges.
    setListColor(highlighted ? kListText : kListBackground);
    fillRect(1, rowBottom, width - 1, top - i * rowHeight);
    static const int kWhite[3] = {255, 255, 255};
    if (highlighted) {
        setListColor(kWhite);
        drawLine2d(1, rowBottom, 1, top - i * rowHeight - 1);
        drawLine2d(width - 1, rowBottom, width - 1, top - i * rowHeight - 1);
    }
    const int* ink = highlighted ? kWhite : kListText;
    if (isSeparatorRow(item)) {
        setListColor(kListText);
        const int y = baseline + listLineHeight() / 2 - 2;
        drawLine2d(4, y, width - 2, y);
        return;
    }
    if (item.hasSwatch) {
        drawListSwatch(item, 14, baseline, 24);
        drawListText(item.label, 62, baseline, ink);
    } else {
        drawListText(item.label, 9, baseline, ink);
    }
    if (menu.multiSelect && item.state == 1) {
        drawListCheckMark(5, baseline - 3, ink);
    } else if (menu.hasCycleNames && i < static_cast<int>(menu.cycleNames.size())) {
        drawCyclePosition(menu.cycleNames[static_cast<size_t>(i)], 5, baseline, ink);
    }
}

// The whole list: rows area, title bar, the dark band between them, every row.
void drawAll(const PopupMenu& menu) {
    makeCurrent(menu);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const int top = rowsTop(menu);
    const int width = menu.windowWidth;
    setListColor(kListBackground);
    fillRect(0, 0, width, top + 2);
    setListColor(kListTitleBar);
    fillRect(0, top + 8, width, menu.windowHeight);
    setListColor(kListText);
    drawRectOutline(0, top + 8, width - 1, menu.windowHeight - 1);
    if (!menu.title.empty()) drawListText(menu.title, 9, top + 14, kListText);
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) drawRow(menu, i, i == menu.highlighted);
    glFlush();
}

// Moves the highlight to row (-1 none): the previous row is drawn plain first.
void highlightRow(PopupMenu& menu, int row) {
    if (row >= 0 && isSeparatorRow(menu.items[static_cast<size_t>(row)])) row = -1;
    if (row == menu.highlighted) return;
    makeCurrent(menu);
    if (menu.highlighted >= 0) drawRow(menu, menu.highlighted, false);
    menu.highlighted = row;
    if (row >= 0) drawRow(menu, row, true);
    glFlush();
}

// ---- window ---------------------------------------------------------------------------------

void openWindow(PopupMenu& menu) {
    menu.windowX = menu.left;
    menu.windowY = menu.bottom;
    menu.windowWidth = menu.right - menu.left;
    menu.windowHeight = menu.top - menu.bottom + kTitleBarHeight;
    platformFreeWindowPixels(menu.saved);
    menu.saved = nullptr;
    if (isSaveUnderWanted()) {
        menu.saveX0 = std::max(1, menu.left - 1);
        menu.saveY0 = std::max(1, menu.bottom - 1);
        // Counted from the list's own edge: of a list that hangs over the owner's edge (opened
        // between the windows) only the part over the owner is saved.
        menu.saveX1 = std::min(menu.left - 1 + menu.windowWidth + 10, menu.ownerWidth);
        menu.saveY1 = std::min(menu.bottom - 1 + menu.windowHeight + 10, menu.ownerHeight);
        menu.saved = saveScreenArea(menu.ownerId, menu.saveX0, menu.saveY0, menu.saveX1, menu.saveY1);
    }
    const int screenTop = gWorkAreaHeight - menu.ownerY - menu.top - kTitleBarHeight;
    menu.window = openListWindow(kPopupWindowId, "Quarry:Pop", menu.ownerX + menu.left, screenTop,
                                 menu.windowWidth, menu.windowHeight, "Unable to create pop window", &menu.context);
    menu.highlighted = -1;
    makeCurrent(menu);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void closeWindow(PopupMenu& menu) {
    if (menu.window == nullptr) return;
    const int owner = menu.ownerId;
    if (getWindowHandle(owner) != nullptr) makeWindowCurrent(owner);
    closeListWindow(menu.window);
    menu.window = nullptr;
    menu.context = nullptr;
    menu.highlighted = -1;
    restoreListOwner(owner, menu.saved);
}

// ---- placement ------------------------------------------------------------------------------

// Keeps the list on the screen (3 pixels inside its bottom and left edges, 5 inside its right
// edge, the title bar below its top), after the owner's edges: the screen wins over the owner,
// and a list taller than the screen keeps its bottom rows.
void placeOnScreen(PopupMenu& m, int w, int rows, int workWidth, int workHeight) {
    if (m.ownerY + m.top + kTitleBarHeight > workHeight) {
        m.top = workHeight - m.ownerY - kTitleBarHeight;
        m.bottom = m.top - rows;
    }
    if (m.ownerY + m.bottom < 3) {
        m.bottom = 3 - m.ownerY;
        m.top = m.bottom + rows;
    }
    if (m.ownerX + m.left < 3) {
        m.left = 3 - m.ownerX;
        m.right = m.left + w + 18;
    }
    if (m.ownerX + m.right > workWidth) {
        m.right = workWidth - m.ownerX - 5;
        m.left = m.right - w - 18;
    }
}

// How near a destructive row a moved list may leave the pointer: a hand resting on the mouse
// moves it a few pixels before it clicks.
constexpr int kPointerReach = 4;
// The room between the pointer and a list opened beside it.
constexpr int kBesideGap = 12;

// The row of the laid-out list under the point (px, py relative to the owner), -1 for none;
// the same test as the run's highlight.
int rowAtOwnerPoint(const PopupMenu& menu, int px, int py) {
    if (px <= menu.left || px >= menu.right || py <= menu.bottom || py >= menu.top) return -1;
    const int row = (menu.top - py) / listRowHeight();
    return row < static_cast<int>(menu.items.size()) ? row : -1;
}

// Whether the point lies on a row that drops edits or ends the program, or within the
// pointer's reach of one.
bool nearDestructiveRow(const PopupMenu& menu, int px, int py) {
    if (px < menu.left - kPointerReach || px > menu.right + kPointerReach) return false;
    const int rowHeight = listRowHeight();
    for (size_t i = 0; i < menu.items.size(); ++i) {
        if (!menu.items[i].destructive) continue;
        const int rowTop = menu.top - static_cast<int>(i) * rowHeight;
        if (py >= rowTop - rowHeight - kPointerReach && py <= rowTop + kPointerReach) return true;
    }
    return false;
}

// A list moved to stay inside its window or the screen can land with the pointer on its last
// rows, where an offer keeps "Exit without save" or "Drop without saving": one stray click
// would lose the edits. The list moves on so that the pointer rests on the middle of the
// cancelling row, or, where the edge leaves no room for that, beside the list: to its left,
// its right, above or below it, the first of these that the window and the screen take.
void keepPointerOffDestructiveRows(PopupMenu& menu, int textWidth, int px, int py) {
    if (!nearDestructiveRow(menu, px, py)) return;
    const int rowHeight = listRowHeight();
    const int rows = static_cast<int>(menu.items.size());
    const int placedLeft = menu.left;
    const int placedTop = menu.top;
    auto placeAt = [&](int left, int top) {
        menu.left = left;
        menu.top = top;
        popupPlace(&menu, textWidth, rows, rowHeight, gWorkAreaWidth, gWorkAreaHeight);
        return !nearDestructiveRow(menu, px, py);
    };
    for (int i = 0; i < rows; ++i) {
        if (!menu.items[static_cast<size_t>(i)].cancels) continue;
        if (placeAt(placedLeft, py + i * rowHeight + rowHeight / 2) && rowAtOwnerPoint(menu, px, py) == i) return;
        break;
    }
    const int listWidth = textWidth + 16;
    const int beside[4][2] = {
        {px - kBesideGap - listWidth, placedTop},                 // left of the pointer
        {px + kBesideGap, placedTop},                             // right of it
        {placedLeft, py + kBesideGap + rows * rowHeight},         // above it
        {placedLeft, py - kBesideGap - kTitleBarHeight},          // below it, title bar and all
    };
    for (const auto& place : beside) {
        if (placeAt(place[0], place[1]) && rowAtOwnerPoint(menu, px, py) < 0) return;
    }
    // No room anywhere (a screen hardly larger than the list): where the edges alone put it.
    placeAt(placedLeft, placedTop);
}

// Lays the list out at the screen point, over the window of the last input event or, when
// the point lies outside it, over the window under the point: Esc pressed with the pointer
// over the model window while the menu window holds the keyboard opens the list at the
// pointer, not pressed into the menu window. A point between the windows keeps the list at
// the pointer, on the screen.
void layOut(PopupMenu& menu, int x, int y) {
    const ListOwner owner = listOwnerAt(getEventWindow(), x, y);
    menu.ownerId = owner.id;
    menu.ownerX = owner.x;
    menu.ownerY = owner.y;
    menu.ownerWidth = owner.width;
    menu.ownerHeight = owner.height;
    menu.ownerHoldsPoint = owner.holdsPoint;
    int width = menu.title.empty() ? 0 : listTextWidth(menu.title);
    for (const PopupItem& item : menu.items) {
        if (isSeparatorRow(item)) continue;
        width = std::max(width, listTextWidth(item.label) + (item.hasSwatch ? 53 : 0));
    }
    for (PopupItem& item : menu.items) {
        if (!isSeparatorRow(item)) continue;
        const int dash = std::max(1, listTextWidth("-"));
        item.label.assign(static_cast<size_t>(std::max(5, width / dash)), '-');
        break;
    }
    menu.left = x - owner.x - 8;
    menu.top = y - owner.y + 10;
    popupPlace(&menu, width, static_cast<int>(menu.items.size()), listRowHeight(), gWorkAreaWidth, gWorkAreaHeight);
    keepPointerOffDestructiveRows(menu, width, x - owner.x, y - owner.y);
}

}  // namespace

// ---- building -------------------------------------------------------------------------------

PopupMenu* popupCreate(const char* title) {
    auto* menu = new PopupMenu;
    menu->title = title != nullptr ? title : "";
    listRowHeight();
    return menu;
}

void popupAddItem(PopupMenu* menu, const char* label, int state, int key) {
    if (menu != nullptr) menu->items.push_back(makeListItem(label, state, key, nullptr, 0, false));
}

void popupAddColorItem(PopupMenu* menu, const char* label, int state, int key, const unsigned char* rgb,
                       int number) {
    if (menu != nullptr) menu->items.push_back(makeListItem(label, state, key, rgb, number, true));
}

void popupSetItemLabel(PopupItem* item, const char* label) {
    if (item != nullptr) item->label = label != nullptr ? label : " ";
}

PopupItem* popupFindItem(PopupMenu* menu, int key, int* state, std::string* label) {
    if (state != nullptr) *state = -1;
    if (menu == nullptr) return nullptr;
    for (PopupItem& item : menu->items) {
        if (item.key != key) continue;
        if (state != nullptr) *state = item.state;
        if (label != nullptr) *label = item.label;
        return &item;
    }
    return nullptr;
}

void popupSetItemState(PopupMenu* menu, int key, int state) {
    if (PopupItem* item = popupFindItem(menu, key, nullptr, nullptr)) item->state = state;
}

void popupSetCycleNames(PopupMenu* menu, const std::vector<std::string>& names) {
    if (menu == nullptr) return;
    menu->hasCycleNames = true;
    menu->cycleNames = names;
}

void popupFree(PopupMenu* menu) {
    if (menu == nullptr) return;
    closeWindow(*menu);
    platformFreeWindowPixels(menu->saved);
    delete menu;
}

int popupFitsPage(int count, int* pageSize) {
    const int page = gStereo.mode != 0 ? 10 : 20;
    if (pageSize != nullptr) *pageSize = page;
    return count <= page ? 1 : 0;
}

void popupPlace(PopupMenu* menu, int textWidth, int rowCount, int rowHeight, int workWidth, int workHeight) {
    PopupMenu& m = *menu;
    const int rows = rowCount * rowHeight;
    const int w = textWidth;
    m.bottom = m.top - rows;
    m.right = m.left + w + 16;
    // Between the program's windows there is no window to keep the list in: it stays at the
    // point, not carried into the window of the last input.
    if (!m.ownerHoldsPoint) {
        placeOnScreen(m, w, rows, workWidth, workHeight);
        return;
    }
    if (m.top + kTitleBarHeight > m.ownerHeight) {
        m.top = m.ownerHeight - kTitleBarHeight;
        m.bottom = m.top - rows;
    }
    if (m.bottom < 3) {
        m.bottom = 3;
        m.top = rows + 3;
    }
    if (m.left < 3) {
        m.left = 3;
        m.right = w + 21;
    }
    if (m.right > m.ownerWidth) {
        m.right = m.ownerWidth - 5;
        m.left = m.right - w - 18;
    }
    placeOnScreen(m, w, rows, workWidth, workHeight);
}

// ---- running ----------------------------------------------------------------------------------

int popupRun(PopupMenu* menu, int x, int y) {
    // Without the model window there is nothing to open the list over: nothing is chosen.
    if (menu == nullptr || getWindowHandle(gMainWindowId) == nullptr) return kListKeySeparator;
    ListRunMark mark;
    selectFont(1);
    if (menu->needsOpen) {
        // A new window: the highlight starts with the first event.
        layOut(*menu, x, y);
        openWindow(*menu);
        menu->needsOpen = 0;
        menu->highlighted = -1;
    } else {
        // A sticky list run again keeps its window; the row under the pointer stays lit.
        menu->highlighted = rowUnderPointer(*menu);
        if (menu->highlighted >= 0 && isSeparatorRow(menu->items[static_cast<size_t>(menu->highlighted)])) {
            menu->highlighted = -1;
        }
    }
    const int savedCursor = getCursorShape();
    setCursorShape(0);
    drawAll(*menu);

    // Follow the pointer up to a press, then to the next button event (the release).
    InputEvent event;
    for (;;) {
        waitListEvent(event);
        highlightRow(*menu, rowUnderPointer(*menu));
        if (isButtonEvent(event) && event.pressed) break;
    }
    do {
        waitListEvent(event);
        highlightRow(*menu, rowUnderPointer(*menu));
    } while (!isButtonEvent(event));

    int result = kListKeySeparator;
    const int x0 = event.x - menu->ownerX;
    const int y0 = event.y - menu->ownerY;
    const bool inside = x0 > menu->left && x0 < menu->right && y0 > menu->bottom && y0 < menu->top;
    if (inside && menu->highlighted >= 0) {
        PopupItem& chosen = menu->items[static_cast<size_t>(menu->highlighted)];
        result = chosen.key;
        if (menu->multiSelect) applyCheckChoice(menu->items, chosen);
    }

    bool close = !menu->sticky || result == menu->doneKey;
    if (!close) {
        close = menu->hasCycleNames ? result >= kListKeyChangeDirectory && result <= kListKeyLastTypeSwitch
                                    : result == kListKeySeparator;
    }
    if (close) closeWindow(*menu);
    menu->needsOpen = close ? 1 : 0;
    setCursorShape(savedCursor);
    return result;
}

int popupRunAtPointer(PopupMenu* menu) {
    const int choice = popupRun(menu, getCursorPositionNow(0), getCursorPositionNow(1));
    popupFree(menu);
    return choice;
}
