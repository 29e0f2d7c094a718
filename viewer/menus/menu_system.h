// The menu system: the 24 menus of the menu window, their key and click dispatch, and the
// file-choice lists.
//
// The records, builders and drawing are in menu_records.h, menu_builders.h, menu_drawing.h,
// menu_widgets.h and menu_values.h; this header gathers them for the rest of the viewer.
// The dispatch is still the least of it: the only key bound is Esc, which presses every
// menu's Exit element (closeCurrentWindow), no element answers a click, and the file
// choice offers nothing.
#pragma once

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
