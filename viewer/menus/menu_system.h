// The menu system: the 24 menus of the menu window, their key and click dispatch, and the
// file-choice lists.
//
// Only the least of it exists so far: no menu is drawn (the menu window shows its empty
// panel), the only key bound is Esc, which presses every menu's Exit element
// (closeCurrentWindow), no element answers a click, and the file choice offers nothing.
#pragma once

// The menu on show (0 = the main menu).
extern int gCurrentMenu;
// While set, menus are not drawn.
extern int gMenuDrawSuspended;

// The menu window's colour scheme: three greys of 155, three of 120, the triple (0, 0, 40)
// and the message-text colour (110, 0, 0).
struct MenuColors {
    int light[3] = {155, 155, 155};
    int dark[3] = {120, 120, 120};
    int text[3] = {0, 0, 40};
    int message[3] = {110, 0, 0};
};
extern MenuColors gMenuColors;
// Sets gMenuColors to the scheme above.
void setMenuColors();

// Clears the menu system's selection words.
void clearMenuSelection();
// Zeroes every menu's element counters and per-element highlight words.
void resetMenuPanelCounters();

// Rebuilds menu 0..23 (-1 all) through its builder.
void initMenu(int menu, int flag);
// 1 once menu 0..23 has been built (initMenu) since the counters were last reset.
int isMenuBuilt(int menu);
// Makes the menu the one on show and draws it (menu window and twin).
void showMenu(int menu, int flag);
// Repaint of the menu window or its twin after a paint message.
void paintMenuWindow(int flag);
void paintMenuTwinWindow(int flag);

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
