// The menu system: the 24 menus of the menu window, their key and click dispatch, typed
// entry and the text prompt, and the file-choice lists.
//
// The records, builders and drawing are in menu_records.h, menu_builders.h, menu_drawing.h,
// menu_widgets.h and menu_values.h; the dispatch in menu_dispatch.h, typed entry in
// menu_entry.h, the prompt in menu_prompt.h. This header gathers them for the rest of the
// viewer, with the selection lists (popup_menu.h, scroll_menu.h).
#pragma once

#include <string>

#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_entry.h"
#include "viewer/menus/menu_help.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/menus/scroll_menu.h"

// Whether the MANIPULATE menu's slice selection is active.
int isSliceSelectionActive();

// The file-type and directory lists of the file choice; non-zero when the user ended it.
int chooseModelFiles(int firstCall, int flag);
// Adds the file to the file cycle, or removes it when it is there.
void toggleFileInCycle(const char* directory, const char* modelFile);

// The file choice of a directory: a list of the current directory's files of the file type
// with the extra choices and directory changes. The chosen path, or "" with *answer -100 or
// -101 when cancelled (an extra choice's key in *answer). Until the lists exist nothing is
// chosen.
std::string chooseFileFromDirectory(const char* directory, int extraCount, const char* const* extraTexts, int* answer,
                                    int flag, int fileType);

// " Change directory" of the FILE menu: the directory choice. Not built yet: it changes
// nothing and says so.
void changeWorkingDirectory();
