// Faces-file reading and file cycling.
//
// readFacesFile reads a faces file into the current faces model (gFacesModel, with its
// container kept open for the surfaces that load on demand); describeFacesModel derives the
// viewer's model box, node counts, property levels and labels, zone and fault-block names,
// surface list and model transform from it. The cycling operations move through the file
// cycle: with a reset of the view (reloadModel) or without one (cycleModelFile), which keeps
// the view, exaggeration and slices for a series of like models and refuses a model of
// another kind, other bounds or other slice counts with a message.
#pragma once

#include <string>
#include <vector>

struct Container;
struct Face;
class FileCycle;

// ---- state -------------------------------------------------------------------------------------

// The open container of gFacesModel (null without a model).
extern Container* gFacesContainer;
// The "FacesFromType" value of the model's information ("" when none).
extern std::string gFacesFromType;

// The named surfaces of the model whose flag bits 0 to 3 are clear.
struct SurfaceListEntry {
    std::string name;
    int index = 0;
    int selected = 0;
};
extern std::vector<SurfaceListEntry> gSurfaceList;

// Longest title text taken from a model's information.
constexpr size_t kMaxTitleLength = 60;

// ---- reading -----------------------------------------------------------------------------------

// Reads the faces file at path into *model and *container, freeing what they held first.
// Logs the open, shows "Reading <name>..." while the file is read. *status 0 on success;
// 1 on a read error, with "Error: Read error occurred~in <name>.~Deselecting file from
// list." posted in slot 3 (and the reader's reason in the log). Returns *status.
int readFacesFile(const char* path, Face** model, Container** container, int* status);
// Frees gFacesModel (a 2D grid's mesh face: the grid gGrid2d, whole) and closes
// gFacesContainer (nothing when none is loaded).
void releaseFacesModel();
// After a successful read of gFacesModel: the two title texts (at most 60 characters each;
// left as they are when the information has none), the property unit and name, the model
// box and automatic Z exaggeration, node counts, property levels and labels, zone and
// fault-block names, the surface list and the model transform.
void describeFacesModel(std::string* title1, std::string* title2);

// ---- file-name lists ---------------------------------------------------------------------------

// 0 when the quoted names of text are exactly the model's property files (any order, case
// ignored, same count); else 1.
int matchPropertyFileList(const char* text, const std::vector<std::string>& propertyFiles);
// The names of text as quoted items each followed by one blank: quoted names as they stand,
// otherwise the words split at blanks and tabs. "" when the text holds none; at most 1024
// items.
std::string splitFileNameList(const char* text);

// ---- cycling -----------------------------------------------------------------------------------

// Forgets the unsliced source, removes the sliced copy and resets the per-file state.
void removeUnslicedCopies();
// *status of the two below when data sets with unsaved edits kept everything as it was: the
// user cancelled the save options, or nobody could be asked (mayDropAllDataSets).
constexpr int kReloadKeptEdits = 3;
// Cycling with reset: loads the current entry with its secondary files and resets the view.
// Unsaved edits are offered first; when they keep the models, fallback (when given) is the
// current entry again and nothing else changes. On failure the entry leaves the cycle and
// fallback (when given) is loaded instead. *status 0 on success, 1 on failure, or
// kReloadKeptEdits.
void reloadModel(FileCycle* fallback, int readVue, int* status);
// Cycling without reset: the current entry replaces fallback keeping the view; a model of
// another primary type, other bounds or other slice counts is refused (fallback is loaded
// again and a message says why). Unsaved edits are offered as by reloadModel. *status 0
// when the new model stays, kReloadKeptEdits, else 1.
void cycleModelFile(FileCycle* fallback, int readVue, int* status);

// The FILE menu's cycling commands (keys y, shifted y, u, shifted u, g, b).
void showNextFileReset();
void showPreviousFileReset();
void showNextFileNoReset();
void showPreviousFileNoReset();
void showSelectedFileReset();
// The chosen entry replaces the current model keeping the view (as cycling without reset).
void readSelectedFileNoReset();
void editFileSelection();
// The file-selection menus until they end with a choice; when another entry is then current,
// it is loaded with a reset (reloadModel). The reload's status (0 loaded), or -1 when the
// current entry stayed (and nothing was loaded).
int chooseFilesAndReload();

// One row of the file chooser: its label and key.
struct CycleEntryRow {
    std::string label;
    int key = 0;
};
constexpr int kNoSelectionKey = -101;
constexpr int kChooserOutsideKey = -100;
constexpr int kChooserVisibleRows = 12;
// The rows of "Select a file to display": every entry of the cycle keyed 1, 2, ... in cycle
// order, by name, or as directory/name when any entry's directory is not the start
// directory; then "No selection" (key -101).
std::vector<CycleEntryRow> buildCycleEntryRows();
// Runs the scroll list (title, rows, at most 12 visible, at the pointer) and returns the key
// of the chosen row; installed by the menu system. Without one nothing can be chosen.
using CycleEntryChooser = int (*)(const char* title, const std::vector<CycleEntryRow>& rows, int visibleRows);
void setCycleEntryChooser(CycleEntryChooser chooser);
// Asks for an entry: 0 with *entryNumber (1-based), or 1 when the choice was cancelled.
int chooseCycleEntry(int* entryNumber);
