// What the menu commands share: running the selection lists they build, asking the user for
// a text, and showing a changed setting in the menu element that carries it.
//
// Elements are found by the callback they are bound to, so that a command can show its own
// toggle or field whatever place the menu builder gave it. A menu not built yet takes no
// change (the builder reads the setting when it builds it). Main thread only.
#pragma once

#include <string>

#include "viewer/menus/menu_records.h"

struct PopupMenu;
struct ScrollMenu;

// Runs a list once at the pointer and returns the chosen key (-100 for a click outside, the
// separator, or no window to open it over). The list is not freed, so a sticky list can be
// run again. Tests install a runner that answers as a user would.
using CommandListRunner = int (*)(PopupMenu* list);
extern CommandListRunner gCommandListRunner;
int runCommandList(PopupMenu* list);
// The same for the scroll list (scrollMenuRun at the pointer).
using CommandScrollRunner = int (*)(ScrollMenu* list);
extern CommandScrollRunner gCommandScrollRunner;
int runCommandScrollList(ScrollMenu* list);
// Whether a list can be shown at all (a runner other than the pointer's, or the main model
// window to open it over): the lists that run until a closing row stop without it.
int commandListsCanRun();
// runCommandList, then the list is freed; the chosen key.
int runCommandListOnce(PopupMenu* list);
// A pop-up of values first..last shown "*   %d" for the current value and "    %d" for the
// others (keys = the values), then "---" (-100) and "No selection" (-101). The chosen value,
// or 0 when none was chosen.
int chooseNumberFromList(const char* title, int first, int last, int current);
// Asks a question on the prompt line; 1 with the answer, 0 when there is none (no prompt,
// nothing typed).
int askText(const char* question, std::string& answer);
// The same for an answer of words (blanks allowed).
int askWords(const char* question, std::string& answer);
// The same for a file name, taken whole (blanks belong to it).
int askFileName(const char* question, std::string& answer);

// A list of check rows of either kind: the pop-up when all its rows fit one page, else the
// scroll list, whose rows scroll above the fixed rows added by addFixed ("---" shows in the
// pop-up only). Built, run (through the runners above) and read through the same calls;
// the list is freed with the object.
class CheckList {
public:
    // rowCount counts every row the pop-up would show, "---" and the fixed rows included;
    // the scroll list takes scrollTitle when one is given.
    CheckList(const char* title, int rowCount, int multiSelect, int sticky, const char* scrollTitle = nullptr);
    ~CheckList();
    CheckList(const CheckList&) = delete;
    CheckList& operator=(const CheckList&) = delete;

    void addRow(const char* label, int state, int key);
    void addFixed(const char* label, int state, int key);
    // The state of the row with the key, -1 without one.
    int state(int key) const;
    // One run: the key chosen (-100 for a click outside).
    int run();
    bool isPopup() const { return popup_ != nullptr; }

private:
    PopupMenu* popup_ = nullptr;
    ScrollMenu* scroll_ = nullptr;
};

// The menu's toggle bound to callback shown in state (the setting itself is the caller's);
// the menu is drawn again when on show. The state shown, -1 without such a toggle.
void showMenuToggle(int menu, MenuToggleCallback callback, int state);
int shownMenuToggle(int menu, MenuToggleCallback callback);
// The index of the menu's field bound to callback, -1 without one (or an unbuilt menu).
int findMenuField(int menu, MenuFieldCallback callback);
// The menu's field bound to callback shows value (integer fields its integer part); when the
// menu is on show the field is drawn again, alone, so that the status box keeps its message.
void showMenuField(int menu, MenuFieldCallback callback, double value, const char* text = nullptr);
// The menu built again (keep as initMenu takes it) when it has been built, and shown again
// when on show.
void rebuildMenu(int menu, int keep);
// Draws the menu again when it is the one on show.
void redrawMenuIfShown(int menu);
// Clears gFrameDrawn and redraws every model window.
void refreshAllWindows();

// The menus by number.
constexpr int kMenuManipulate = 1;
constexpr int kMenuView = 2;
constexpr int kMenuPostData = 5;
constexpr int kMenuScreen = 7;
constexpr int kMenuEditData = 10;
constexpr int kMenuLighting = 11;
constexpr int kMenuTransparency = 12;
constexpr int kMenuAnimation = 13;
constexpr int kMenuAxes = 14;
constexpr int kMenuImage = 15;
constexpr int kMenuWellPositioning = 17;
constexpr int kMenuStereo = 23;
