// The menu system: the 24 menus of the menu window, their key and click dispatch, typed
// entry and the text prompt, and the file-choice lists.
//
// The records, builders and drawing are in menu_records.h, menu_builders.h, menu_drawing.h,
// menu_widgets.h and menu_values.h; the dispatch in menu_dispatch.h, typed entry in
// menu_entry.h, the prompt in menu_prompt.h. This header gathers them for the rest of the
// viewer, with the selection lists (popup_menu.h, scroll_menu.h).
#pragma once

#include <string>
#include <vector>

#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_entry.h"
#include "viewer/menus/menu_help.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/menus/scroll_menu.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"

// Whether the MANIPULATE menu's slice selection is active: MANIPULATE is built and on show.
int isSliceSelectionActive();

// ---- file choice -----------------------------------------------------------------------------

// The model-file choice: six lists of the current directory's primary model files by type
// (.faces, .3grd, .2grd, .pdat, .dat, .path) beside a "Directories" list; a file row adds
// the file to the file cycle or takes it out, "Change directory..." asks for a directory,
// the done row ends the choice ("No more files", or the exit row while the cycle is empty,
// which ends the program). firstCall non-zero starts on the first list that has files, else
// on the faces list; placePointer non-zero first moves the pointer to its start-up place
// beside the menu panel. The current directory is entered again at the end unless it was
// changed with "Change directory...". Returns 1.
int chooseModelFiles(int firstCall, int placePointer);
// Adds the file to the file cycle, or removes it when it is there.
void toggleFileInCycle(const char* directory, const char* modelFile);
// The chooser of " Get selected file" (faces_loading.h's CycleEntryChooser): the rows in a
// scroll list titled title with visibleRows rows at the pointer, "No selection" as its fixed
// row; the chosen key (-101 for "No selection" and Esc). Installed by connectMenuSystem.
int runCycleEntryList(const char* title, const std::vector<CycleEntryRow>& rows, int visibleRows);

// One file of the given types for a command: a list of the current directory's files of
// those types (titled title, or "<extension> files" of the first type) with extraCount
// extra rows under it (keys 4, 5, ...) and "No selection" (-101), beside a "Directories"
// list to move about. With currentFile its row is marked. Returns the chosen file's name
// (relative to the current directory, or its full path once another directory was entered)
// with its key (14 and up) in *answer; "" with the extra row's key (4 ..) or -101 when no
// file was chosen. The current directory is entered again at the end.
std::string chooseFileFromDirectory(const char* title, int extraCount, const char* const* extraTexts, int* answer,
                                    const char* currentFile, const std::vector<int>& types);
std::string chooseFileFromDirectory(const char* title, int extraCount, const char* const* extraTexts, int* answer,
                                    const char* currentFile, int fileType);

// The "Directories" pop-up of "Change directory...": rows (a scroll list when they do not fit
// a page) at the screen point x, y (y up); the chosen key.
int runDirectoryRows(const std::vector<DirectoryRow>& rows, int x, int y);
// Moves about the directories with that pop-up until "Done"; the directory last changed
// into, "" for none (a directory that cannot be entered beeps and says so).
std::string chooseDirectoryByList(int x, int y);

// " Change directory" of the FILE menu: the "Directories" pop-up at the pointer, moving
// about until "Done"; when a directory was entered it stays the current and start
// directory and "Directory change completed." is posted.
void changeWorkingDirectory();
