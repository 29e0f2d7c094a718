// The menu system: the 24 menus of the menu window, their key and click dispatch, typed
// entry and the text prompt, and the file-choice lists.
//
// The records, builders and drawing are in menu_records.h, menu_builders.h, menu_drawing.h,
// menu_widgets.h and menu_values.h; the dispatch in menu_dispatch.h, typed entry in
// menu_entry.h, the prompt in menu_prompt.h. This header gathers them for the rest of the
// viewer. The pop-up lists and the file choice offer nothing yet.
#pragma once

#include <string>

#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_entry.h"
#include "viewer/menus/menu_help.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"

// Whether the MANIPULATE menu's slice selection is active.
int isSliceSelectionActive();

// The file-type and directory lists of the file choice; non-zero when the user ended it.
int chooseModelFiles(int firstCall, int flag);
// Adds the file to the file cycle, or removes it when it is there.
void toggleFileInCycle(const char* directory, const char* modelFile);

// ---- pop-up lists ---------------------------------------------------------------------------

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

// " Change directory" of the FILE menu: the directory choice. Not built yet: it changes
// nothing and says so.
void changeWorkingDirectory();
