// What the two selection lists share: the rows with their states, keys and swatches, the row
// height, the reserved keys, the choice applied to check rows, the owner window under a list
// and its save-under, the wait for input while a list is open, and the drawing of one row's
// text, swatch and marks in a list window's pixels (x right, y up, origin at the lower-left
// corner). Used by popup_menu.cpp and scroll_menu.cpp. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "viewer/shell/events.h"

struct PlatformSavedPixels;

// ---- reserved keys -----------------------------------------------------------------------

// A separator row ("---"), and the answer of a list left without a choice.
constexpr int kListKeySeparator = -100;
// "No more selections", "Done", "No selection": ends multi-select runs, closes sticky lists.
constexpr int kListKeyDone = -101;
// Every check row on ("Display all zones", "Select all above") and off.
constexpr int kListKeyAllOn = -104;
constexpr int kListKeyAllOff = -105;
// The file-choice keys: a switch to another file-type list (-111 .. -106) and
// "Change directory..." (-112).
constexpr int kListKeyFirstTypeSwitch = -111;
constexpr int kListKeyLastTypeSwitch = -106;
constexpr int kListKeyChangeDirectory = -112;
// "   Immediate update": a check row that the all-on and all-off rows leave as it is.
constexpr int kListKeyImmediateUpdate = -113;

// ---- rows ----------------------------------------------------------------------------------

// One row of a list: its label, its state (-1 plain, 0 or 1 a check row), the key it answers
// with, and a colour swatch (three bytes) with a number text and whether the swatch is light
// (HLS lightness at least 0.45, so the number is drawn in black).
struct ListItem {
    std::string label;
    int state = -1;
    int key = 0;
    bool hasSwatch = false;
    unsigned char swatch[3] = {0, 0, 0};
    std::string numberText;
    int light = 0;
    // The row that leaves everything as it was ("Cancel exit", "Keep the file"), and a row
    // that drops edits or ends the program ("Exit without save"): where a list must move to
    // stay inside its window, the pointer rests on the first or beside the list, never on the
    // second.
    bool cancels = false;
    bool destructive = false;
};

// A row with its label (" " for none) and state; with colour bytes a swatch showing number.
ListItem makeListItem(const char* label, int state, int key, const unsigned char* rgb, int number, bool swatch);
// Whether the row is drawn as a separator line (its label starts with "---").
bool isSeparatorRow(const ListItem& item);
// The choice of the row with key in a multi-select list: the all-off key sets every check
// row of rows but "   Immediate update" to 0, the all-on key to 1; another check row flips.
// Returns the chosen row's new state (-1 for a plain row).
int applyCheckChoice(std::vector<ListItem>& rows, const ListItem& chosen);

// The row height of both lists: font 1's line height (measured once) + 4 pixels.
int listRowHeight();
// Font 1's line height, measured once.
int listLineHeight();
// Width of a text in font 1 in pixels (font 1 is left selected).
int listTextWidth(const std::string& text);

// ---- owners and save-under -----------------------------------------------------------------

// The window a list lies over: its id and rectangle on the screen (x, y of the lower-left
// corner counted up from the bottom of the work area).
struct ListOwner {
    int id = 2;
    int x = 0, y = 0, width = 0, height = 0;
    // Whether the point the list opens at lies in the owner (listOwnerAt): a point between
    // the program's windows lies in none of them.
    bool holdsPoint = true;
};
// The menu window, its twin or the colour editor as themselves; any other id as the model
// window of its record.
ListOwner listOwnerOf(int windowId);
// The owner of a list opened at the screen point (x, y upward): the window of the last input
// event when the point lies in it, else the program's open window that holds the point (a
// model window, the menu window or its twin, the colour editor), else the event's window with
// holdsPoint false. A key goes to the window that has the keyboard, which need not be the one
// under the pointer.
ListOwner listOwnerAt(int eventWindowId, int x, int y);
// Whether the pixels under a list are saved and put back: not with SV_DISABLE_SAVEUNDER set
// nor while stereo is on (the owner draws itself again then).
bool isSaveUnderWanted();
// Puts saved pixels back into the owner and drops the paint the closing caused; without
// saved pixels the owner is left to paint itself. The owner's context is current afterwards.
void restoreListOwner(int ownerId, PlatformSavedPixels*& saved);

// ---- input ---------------------------------------------------------------------------------

// The next input event of an open list (the pop-up getter), with deferred drawing forced on
// while it waits, so that nothing redraws the model windows meanwhile.
void waitListEvent(InputEvent& event);
// Whether an event is a press or release of a mouse button.
inline bool isButtonEvent(const InputEvent& event) { return event.code <= -1 && event.code >= -4; }
// Marks a list open for its run (idle synchronisation polls wait meanwhile); the mark in
// force before is put back when the run ends.
class ListRunMark {
public:
    ListRunMark();
    ~ListRunMark();
    ListRunMark(const ListRunMark&) = delete;
    ListRunMark& operator=(const ListRunMark&) = delete;

private:
    int saved_;
};

// ---- drawing ---------------------------------------------------------------------------------

// The lists' colours.
extern const int kListBackground[3];  // row background, white
extern const int kListText[3];        // text and highlight fill
extern const int kListTitleBar[3];    // cyan

// Sets up the current list window's 2D projection: pixel (x, y) from the lower-left corner is
// drawn by integer coordinates x, y.
void setListProjection(int width, int height);
void setListColor(const int rgb[3]);
// The text in font 1 at (x, y) in the colour.
void drawListText(const std::string& text, int x, int y, const int rgb[3]);
// The multi-select mark "*" in font 10 at (x, y).
void drawListCheckMark(int x, int y, const int rgb[3]);
// "%d)" in font 5 at (x, y) with the 1-based position of the file name in the file cycle
// (looked up with the start directory); nothing when the file is not in it.
void drawCyclePosition(const std::string& fileName, int x, int y, const int rgb[3]);
// A row's swatch: filled x0..x0 + 40 by baseline - 3 .. baseline + rowHeight - 9, outlined in
// black, with its number text at numberX in black (light) or white.
void drawListSwatch(const ListItem& item, int x0, int baseline, int numberX);
