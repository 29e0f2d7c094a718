// The long selection list: a titled window of its own (slot 12, "Quarry:Scroll") with a
// scrolling area of rows, a scroll bar (two arrow buttons and a thumb) and a block of fixed
// rows under the scrolling area that never scroll ("   Immediate update", "No more
// selections", "Change directory...", "No selection").
//
// Callers use it instead of the pop-up list (popup_menu.h) when popupFitsPage says the rows
// do not fit one page, with the same row states and reserved keys (list_rows.h). It runs
// modally (scrollMenuRun), as a pair beside a second list (scrollMenuRunPair: a file list
// beside a "Directories" list), or shown without a loop for a list another loop drives
// (scrollMenuShow). Clicks outside the rows are ignored: a scroll list is left by choosing a
// row. The thumb and arrows scroll by pixels. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"
#include "viewer/menus/list_rows.h"

using ScrollItem = ListItem;

struct ScrollMenu {
    std::vector<ScrollItem> rows;        // the scrolling rows, in the order added
    std::vector<ScrollItem> fixedRows;   // the fixed rows under them, top first
    std::string title;
    int visibleRows = 0;                 // scrolling rows shown at once
    int sticky = 0;                      // stays open after a choice (see scrollMenuRun)
    int multiSelect = 0;                 // choosing a check row flips it; state 1 shows "*"
    int startRow = 0;                    // the first scrolling row shown when the window opens
    // One file name per scrolling row: rows then show their file's place in the file cycle.
    std::vector<std::string> cycleNames;

    PlatformWindow window = nullptr;
    PlatformGlContext context = nullptr;
    int needsOpen = 1;                   // cleared once the window opened (never set again)
    // Counted at layout.
    int rowCount = 0;
    int fixedCount = 0;
    // The highlighted row: 0 and up a scrolling row counted from the first shown, -(k + 1)
    // fixed row k, -999 none.
    int highlight = -999;
    // Layout in window pixels (y up from the window's bottom): the list's width left of the
    // scroll bar, the scrolling area's height, the thumb's length and its offset from the
    // area's bottom, the fixed block's height (the area's bottom), the area's top and the
    // pixels the first shown row is scrolled past its top.
    int listWidth = 0, scrollHeight = 0, thumbLength = 0, thumbOffset = 0;
    int fixedHeight = 0, scrollTop = 0, pixelRemainder = 0;
    // Label text starts textInset pixels in (0 once directory labels were cut to fit), and
    // labelOffset leading characters of every label are not shown (directory lists).
    int textInset = 7;
    int labelOffset = 0, maxLabelOffset = 0;
    // The owner under the window and the window itself (screen pixels, y up from the bottom
    // of the work area).
    int ownerId = -1;
    int ownerX = 0, ownerY = 0, ownerWidth = 0, ownerHeight = 0;
    int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    // The save-under rectangle relative to the owner, whether it is to be saved, whether the
    // current menu is drawn again at the closing (opened from the menu window), and the
    // saved pixels.
    int saveX0 = 0, saveY0 = 0, saveX1 = 0, saveY1 = 0;
    int savePlanned = 0;
    int redrawMenuOnClose = 0;
    PlatformSavedPixels* saved = nullptr;
};

// The answer of a pair: the chosen key, the chosen row's state and the list it came from
// (0 the file list, 1 the side list).
struct ScrollPairResult {
    int key = kListKeySeparator;
    int state = -1;
    int list = 0;
};

// ---- building -------------------------------------------------------------------------------

// An empty list: no visible rows, not sticky, not multi-select, no cycle names.
ScrollMenu* scrollMenuCreate(const char* title);
// Appends a scrolling row (a null label is " ") and returns it (valid until the next add).
ScrollItem* scrollMenuAddItem(ScrollMenu* menu, const char* label, int state, int key);
// Appends a scrolling row with a colour swatch (rgb three bytes or null) showing number.
ScrollItem* scrollMenuAddColorItem(ScrollMenu* menu, const char* label, int state, int key,
                                   const unsigned char* rgb, int number);
// Appends a fixed row.
void scrollMenuAddFixedItem(ScrollMenu* menu, const char* label, int state, int key);
// Removes the first fixed row after the first one whose label equals label; nothing when
// there is none (the first fixed row is never removed).
void scrollMenuRemoveItem(ScrollMenu* menu, const char* label);
// The first row with the key among the scrolling rows, else among the fixed rows; its state
// and label through the pointers (state -1 and null when absent).
ScrollItem* scrollMenuFindKey(ScrollMenu* menu, int key, int* state, std::string* label);
// Sets the state of the row scrollMenuFindKey finds.
void scrollMenuSetState(ScrollMenu* menu, int key, int state);
// Frees the list; a window still open is closed first. Null is ignored.
void scrollMenuFree(ScrollMenu* menu);

// A new list titled "Directories" of the current directory's subdirectories (full paths,
// sorted; their names through *names), rows of state 0 with keys 1, 2, ..., visibleRows
// shown, labels cut to 170 pixels (scrollMenuFitLabels).
ScrollMenu* scrollMenuDirectories(int visibleRows, std::vector<std::string>* names);
// Cuts directory labels to fit width pixels: the label offset becomes the start of the
// longest ending (growing leftward from the last '/') of the name whose last component is
// widest that still fits, or that component's separator when even it does not fit; the
// text inset is 0 once labels are cut.
void scrollMenuFitLabels(ScrollMenu* menu, const std::vector<std::string>& names, int width);

// ---- running ----------------------------------------------------------------------------------

// Shows the list with its window's top 30 pixels above the screen point (pixels, y up; the
// pointer) and runs until a row is chosen; the chosen row's key. Keys -112 .. -106, -102 and
// -101 always close the window; any other key closes it only when the list is not sticky.
// Esc answers -101, and so does a run without the model window.
int scrollMenuRun(ScrollMenu* menu, int x, int y);
// Shows list beside side (side to its left) and runs one loop for both until a row of either
// is chosen. The left and right arrow keys shift the side list's labels a character (a beep
// at the ends); Esc answers -101 from list. Both close when list is not sticky, on -112, on list's -101 or on any side
// row but -101; -111 .. -106 close list alone; otherwise both stay open.
ScrollPairResult scrollMenuRunPair(ScrollMenu* list, ScrollMenu* side, int x, int y);
// Lays the list out at the point, opens its window (no save-under) and draws it, without a
// loop; scrollMenuHighlight lights fixed row k (negative: none); scrollMenuClose closes it.
void scrollMenuShow(ScrollMenu* menu, int x, int y);
void scrollMenuHighlight(ScrollMenu* menu, int fixedRow);
void scrollMenuClose(ScrollMenu* menu);

// ---- layout arithmetic (for the tests' sake) ---------------------------------------------------

// Lays the list out at the screen point: widths, heights, thumb and window place (before
// the screen keeps it). Uses the row height of listRowHeight.
void scrollMenuLayout(ScrollMenu* menu, int x, int y);
// The first shown scrolling row for the thumb's offset; sets pixelRemainder.
int scrollMenuFirstRow(ScrollMenu* menu);
// Puts the thumb where row (kept within the rows there are) is the first shown, after a
// layout.
void scrollMenuScrollTo(ScrollMenu* menu, int row);
// The part under a point of the window (x, y from its lower-left corner): 0 the thumb,
// 1 the track, 2 the upper arrow, 3 the lower arrow, 14 + n scrolling row n, 4 + k fixed
// row k, -999 nothing.
int scrollMenuHitTest(ScrollMenu* menu, int x, int y);
