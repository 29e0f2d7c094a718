// The menu system: the 24 menus of the menu window, their key and click dispatch, and the
// file-choice lists.
//
// The records, builders and drawing are in menu_records.h, menu_builders.h, menu_drawing.h,
// menu_widgets.h and menu_values.h; this header gathers them for the rest of the viewer.
// The dispatch is still the least of it: the only key bound is Esc, which presses every
// menu's Exit element (closeCurrentWindow), no element answers a click, and the file
// choice offers nothing.
#pragma once

#include <string>

#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"

// Presses the element bound to the key in any menu; 1 when one was pressed.
int handleMenuKey(int key, int element, int unused1, int unused2);
// Converts a screen point over the menu window into virtual units of the menu strip and
// records the element under it.
void locateMenuElement(int* x, int* y);
void handleMenuLeftClick(int x, int y);
void handleMenuMiddleClick(int x, int y);
// -1 when the element part under the point has no right-button action.
int handleMenuRightClick(int x, int y);
// Takes back the highlight of the previous action.
void menuClearHighlight();
// Redraws one element of the current menu (kind 1 push button, 2 toggle, 3 radio).
void menuRedrawButton(int element, int highlight, int kind);
// Whether the MANIPULATE menu's slice selection is active.
int isSliceSelectionActive();

// The file-type and directory lists of the file choice; non-zero when the user ended it.
int chooseModelFiles(int firstCall, int flag);
// Adds the file to the file cycle, or removes it when it is there.
void toggleFileInCycle(const char* directory, const char* modelFile);

// ---- typed answers and pop-up lists ----------------------------------------------------------

// The modal one-line prompt: the question ('~' breaks lines) in the message box of window (8
// the menu window, 10 the colour editor), the tail (an extension, or null) shown after the
// typed text; an answer with a blank counts as none unless allowBlanks. 1 with the answer;
// 0 for none (Escape, an empty answer). Until the menus' typed entry exists it asks through
// the answer prompt installed in viewer/shell/messages.h, and without one gives none.
int promptText(const char* question, int xOffset, int y, int window, const char* tail, int allowBlanks,
               std::string* answer);

// The short selection list: popupCreate (title) makes an empty list, popupAddItem appends a
// row (state -1 plain, 0 or 1 a check row; "---" a separator), popupRun shows it at the
// screen point and returns the chosen row's key (-100 nothing chosen, -101 the closing row),
// popupFree frees it. Until the lists exist popupRun chooses nothing (-100).
struct PopupMenu;
PopupMenu* popupCreate(const char* title);
void popupAddItem(PopupMenu* menu, const char* label, int state, int key);
int popupRun(PopupMenu* menu, int x, int y);
void popupFree(PopupMenu* menu);
// popupRun at the pointer's place, then popupFree; the chosen key.
int popupRunAtPointer(PopupMenu* menu);

// The file choice of a directory: a list of the current directory's files of the file type
// with the extra choices and directory changes. The chosen path, or "" with *answer -100 or
// -101 when cancelled (an extra choice's key in *answer). Until the lists exist nothing is
// chosen.
std::string chooseFileFromDirectory(const char* directory, int extraCount, const char* const* extraTexts, int* answer,
                                    int flag, int fileType);
