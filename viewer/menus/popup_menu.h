// The short selection list of the whole program: a titled column of rows that opens at the
// pointer in a window of its own (slot 11, "Quarry:Pop"), follows the pointer with a
// highlight and answers the key of the row the user clicks.
//
// Calling order: popupCreate, rows (popupAddItem, popupAddColorItem), the flags (sticky,
// multiSelect, doneKey, the file-cycle names), popupRun once, or again and again for sticky
// and multi-select lists (reading states with popupFindItem between runs), then popupFree.
// Lists too long for one page (popupFitsPage) go to the scroll list (scroll_menu.h), which
// has the same calling convention and keys (list_rows.h): -100 a separator row and the
// answer of a click outside, -101 the closing row, -104 and -105 every check row on or off
// (not "   Immediate update", -113). Main thread only; one pop-up window at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"
#include "viewer/menus/list_rows.h"

using PopupItem = ListItem;

struct PopupMenu {
    std::vector<PopupItem> items;  // in the order added
    std::string title;
    // A sticky list stays open after a choice until its done key (or -100; with file-cycle
    // names only the file-choice keys -112 .. -106 close it besides the done key).
    int sticky = 0;
    // Choosing a check row flips it; check rows in state 1 show "*".
    int multiSelect = 0;
    int doneKey = kListKeyDone;
    // File names, one per leading row: those rows show their file's place in the file
    // cycle. hasCycleNames with no names only asks for the file-choice closing rule.
    bool hasCycleNames = false;
    std::vector<std::string> cycleNames;

    // The window (open between the first run and the closing one).
    PlatformWindow window = nullptr;
    PlatformGlContext context = nullptr;
    int needsOpen = 1;
    // The rows' rectangle relative to the owner's lower-left corner (y up); the title bar of
    // 31 pixels stands above top.
    int left = 0, right = 0, top = 0, bottom = 0;
    int ownerId = -1;
    int ownerX = 0, ownerY = 0, ownerWidth = 0, ownerHeight = 0;
    // Whether the point the list opens at lies in the owner; a list opened between the
    // program's windows stays at that point, kept on the screen alone.
    bool ownerHoldsPoint = true;
    int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    // The owner's pixels under the window, put back when it closes.
    int saveX0 = 0, saveY0 = 0, saveX1 = 0, saveY1 = 0;
    PlatformSavedPixels* saved = nullptr;
    // The highlighted row (-1 none) while the window is open.
    int highlighted = -1;
};

// ---- building -------------------------------------------------------------------------------

// A new list with no rows: not sticky, not multi-select, done key -101, no cycle names.
PopupMenu* popupCreate(const char* title);
// Appends a row: state -1 plain, 0 or 1 a check row; a null label is stored as " ". A label
// starting with "---" is drawn as a separator line.
void popupAddItem(PopupMenu* menu, const char* label, int state, int key);
// Appends a row with a colour swatch (rgb three bytes, or null for none) showing number.
void popupAddColorItem(PopupMenu* menu, const char* label, int state, int key, const unsigned char* rgb,
                       int number);
// Replaces one row's label (" " for null).
void popupSetItemLabel(PopupItem* item, const char* label);
// The first row with the key; its state and label through the pointers. Null (state -1)
// when no row has the key.
PopupItem* popupFindItem(PopupMenu* menu, int key, int* state, std::string* label);
// Sets the state of the first row with the key; nothing when there is none.
void popupSetItemState(PopupMenu* menu, int key, int state);
// The rows' leading file names for their file-cycle places; with none, only the file-choice
// closing rule.
void popupSetCycleNames(PopupMenu* menu, const std::vector<std::string>& names);
// Frees the list; a window still open is closed first (its owner's pixels put back). Null is
// ignored.
void popupFree(PopupMenu* menu);

// 1 when count rows fit one pop-up page (20 rows, 10 while stereo is on), else 0; *pageSize
// (when given) receives the page size.
int popupFitsPage(int count, int* pageSize);

// ---- running ----------------------------------------------------------------------------------

// Shows the list at the screen point (pixels, y counted up from the bottom of the work area;
// callers pass the pointer), lets the user point and click, and returns the chosen row's
// key, or -100 for a press released outside the rows (or on no row, or when the model
// window does not exist). The list opens over the window of the last input event (or the
// program's window under the point) and stays inside it and the screen; a list moved so is
// placed with the pointer on its cancelling row or beside it, never on a destructive row
// (PopupItem::cancels, destructive). A sticky list that a choice does not close keeps its
// window for the next run.
int popupRun(PopupMenu* menu, int x, int y);
// popupRun at the pointer, then popupFree; the chosen key.
int popupRunAtPointer(PopupMenu* menu);

// The placement of a list of rowCount rows w pixels wide whose rows start at left, top
// (relative to the owner, y up) over the owner, kept at least 3 pixels inside the bottom and
// left edges and 5 inside the right edge of the owner (when it holds the point the list opens
// at, menu->ownerHoldsPoint) and of the work area, with room for the title bar above. Sets
// menu->left, right, top and bottom.
void popupPlace(PopupMenu* menu, int textWidth, int rowCount, int rowHeight, int workWidth, int workHeight);
