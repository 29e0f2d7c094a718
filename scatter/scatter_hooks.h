// The one way the scattered-data library reaches the viewer.
//
// Scattered data is a library below the viewer: it asks the user questions, shows texts on
// the prompt line, offers selection lists and reads the pointer, but it may not include a
// viewer header. The viewer installs its functions in gScatterHooks at start-up; a function
// left null answers as said beside it, so that the library runs, and is tested, without a
// viewer (tests install their own scripted answers). Later parts of the library add what
// they need of the viewer here.
//
// Selection lists are described as data (ChoiceList) and run by the viewer as its short
// pop-up list or its scrolling list; running one updates the rows' check states and gives
// the chosen row's key. Keys with a meaning in every list: -100 a separator or a click
// outside, -101 "No more selections" (ends a multi-select run), -104 and -105 every check
// row on or off. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <initializer_list>

#include "color/color_tables.h"

// ---------------------------------------------------------------------------------------
// Selection lists
// ---------------------------------------------------------------------------------------

enum : int {
    kChoiceSeparator = -100,  // "---", or a click outside the list
    kChoiceDone = -101,       // "No more selections", "No selection", "Blank value"
    kChoiceUserEntered = -2,
    kChoiceAllOn = -104,
    kChoiceAllOff = -105,
};

struct ChoiceRow {
    std::string label;
    int state = -1;      // -1 a plain row; 0 or 1 a check row, unchecked or checked
    int key = 0;
    bool fixed = false;  // scrolling list: a row below the scrolling area that never scrolls
    bool swatch = false; // a colour row: the swatch and the number text beside the label
    unsigned char rgb[3] = {0, 0, 0};
    std::string numberText;
    // A list that must move to stay on the screen never opens with the pointer on a row that
    // drops edits or ends the program (`destructive`); it puts the pointer on the row that
    // leaves everything as it was (`cancels`) where it can, else beside the list.
    bool cancels = false;
    bool destructive = false;
};

struct ChoiceList {
    std::string title;
    bool scrolling = false;     // the scrolling list, else the short pop-up list
    int visibleRows = 0;        // scrolling list: rows shown at once
    bool multiSelect = false;   // stays open until -101 or a click outside
    bool checkOnClick = false;  // a click flips the row's check state
    // Scrolling list: the first scrolling row shown. A run starts there and leaves it where
    // the user scrolled, so that a list shown again (or rebuilt and shown) keeps its place.
    int firstShownRow = 0;
    std::vector<ChoiceRow> rows;

    // Appends a row and returns it.
    ChoiceRow& add(const std::string& label, int state, int key, bool fixedRow = false);
    // The state of the row with the key; -1 when there is none (or it is a plain row).
    int stateOf(int key) const;
    // The row with the key, or null.
    const ChoiceRow* find(int key) const;
    // The closing rows, after a separator in the short list and fixed below the scrolling
    // area in the scrolling list (so set `scrolling` first): "Select all above",
    // "Unselect all above" and "No more selections" of a multi-select list ...
    void addMultiSelectEnd();
    // ... or "No selection" of a list that takes one row.
    void addNoSelectionEnd();
};

// ---------------------------------------------------------------------------------------
// The viewer's functions
// ---------------------------------------------------------------------------------------

class ModelData;
struct Space;

struct ScatterHooks {
    // ---- the data models ----
    // The active edit file: the data model the data menus, editing and saving work on.
    // Null: none.
    ModelData* (*activeEditFile)() = nullptr;
    // The head of the list of loaded data models, or null while none is loaded. Null: none.
    ModelData* (*dataFileList)() = nullptr;
    // The data model that is the primary model of the file cycle's entry. Null: none.
    ModelData* (*primaryDataFile)() = nullptr;
    // After a save of model to target succeeded: a primary data file renames its file-cycle
    // entry, and the next frame is told that data changed. Null: nothing.
    void (*dataFileSaved)(ModelData* model, const char* target) = nullptr;

    // ---- the scene ----
    // The reference space of the primary model, or null when there is none. Null: none.
    const Space* (*referenceSpace)() = nullptr;
    // 1 when the file's space agrees with the reference space in units, projection and Z
    // direction; else 0 with kind 1 XY units, 2 Z units, 3 projection, 4 Z reversed.
    // Null: every space agrees.
    int (*checkCompatibility)(const Space& file, const Space& reference, int* kind) = nullptr;
    // The mismatch message of kind for the file at path. Null: a message of the library's.
    std::string (*unitMismatchMessage)(const char* path, int kind) = nullptr;
    // The scene's box (world minimum and maximum x, y, z); 0 when no scene is set up yet.
    // Null: none.
    int (*sceneBox)(double minimum[3], double maximum[3]) = nullptr;
    // Half the diagonal of the scene box. Null: 1.
    double (*viewRadius)() = nullptr;
    // The Z exaggeration that suits the three extents. Null: 1.
    double (*autoZExaggeration)(double dx, double dy, double dz) = nullptr;
    // 1 when the world point lies in the primary model's box. Null: every point does.
    int (*isPointInModelBox)(double x, double y, double z) = nullptr;

    // ---- messages and prompts ----
    // The system beep before an error or a refusal. Null: silence.
    void (*beep)() = nullptr;
    // Writes the prompt line of the message box ('~' breaks lines); while a message waits
    // it does nothing unless force is set. Null: nothing is shown.
    void (*showPrompt)(int force, const char* text) = nullptr;
    // The prompt line keeps its text past the end of the current action.
    void (*keepPrompt)() = nullptr;
    // Asks the question in the message box and waits for a typed line: 1 with the answer,
    // 0 for none (Return on an empty line, Escape, or a blank in the answer when blanks are
    // not allowed; blanks alone for a file name). blanksAllowed: 0 one word, 1 words,
    // kScatterAnswerFileName a file name taken whole. Null: never an answer.
    int (*promptText)(const char* question, int blanksAllowed, std::string& answer) = nullptr;
    // The same with a text shown after the typed answer (an extension the program will
    // append). Null: promptText without it.
    int (*promptTextTrailing)(const char* question, const char* trailing, int blanksAllowed,
                              std::string& answer) = nullptr;
    // 1 when somebody is there to answer a question now; 0 while a script runs or a vue
    // file of a script, the exchange directories or a peer is read. Null: 1.
    int (*canAskUser)() = nullptr;

    // ---- selection lists and the pointer ----
    // Whether rows rows fit one page of the short list; otherwise 0 and the page size.
    // Null: 20 rows a page.
    int (*popupFitsPage)(int rows, int* pageSize) = nullptr;
    // Shows the list at the screen position (y counted up from the bottom of the work area)
    // and runs it; the chosen key, with the rows' states as the user left them. Null: -101.
    int (*runChoiceList)(ChoiceList& list, int x, int y) = nullptr;
    // Shows the scrolling list at the screen position without waiting for a choice, the
    // fixed row of markedKey lit, while the program asks something else; a list shown this
    // way before is closed first. It stays until closeChoiceList or the next run of a list. Null: nothing
    // is shown.
    void (*showChoiceList)(ChoiceList& list, int x, int y, int markedKey) = nullptr;
    // Closes the list that showChoiceList shows; nothing when none is. Null: nothing.
    void (*closeChoiceList)() = nullptr;
    // The pointer's screen position as it is now (asked of the windowing system, since a
    // list about to open there must not follow a stale one): x for axis 0, else y counted
    // up. Null: 0.
    int (*cursorPosition)(int axis) = nullptr;
    // Width in pixels of the text in bitmap font 1..13. Null: 8 pixels a character.
    int (*textWidth)(int font, const char* text) = nullptr;
    // Sets the cursor shape (0 the arrow, 20 and 21 the wait cursors) and returns the one it
    // replaces. Null: nothing changes (0).
    int (*setCursorShape)(int shape) = nullptr;

    // ---- messages and the log ----
    // The text shortened to fit the message box ("..." in front). Null: the text itself.
    std::string (*fitMessageText)(const std::string& text) = nullptr;
    // Stores a message (kind 0 plain, 1 error or warning) in slot 1..3. Null: dropped.
    void (*postMessage)(int kind, const char* text, int slot) = nullptr;
    // Stores a message as postMessage does, to stand once shown through the frames that
    // follow, until something else is said (a file saved). Null: as postMessage.
    void (*postStandingMessage)(int kind, const char* text, int slot) = nullptr;
    // Shows the stored messages and empties the slots. Null: nothing.
    void (*showMessages)() = nullptr;
    // Records the opening of a file in the log file, when there is one. Null: nothing.
    void (*logFileOpen)(const char* path, const char* mode) = nullptr;
    // 1 when path does not exist or the user agrees to overwrite it. Null: 1.
    int (*confirmOverwrite)(const char* path) = nullptr;

    // ---- menus ----
    // 1 once the menus of the menu window are built. Null: 0.
    int (*menusBuilt)() = nullptr;
    // Rebuilds one menu. Null: nothing.
    void (*initMenu)(int menu, int flag) = nullptr;
    // The number of the menu on show (-1 none); showMenu shows a menu again. Null: -1 and
    // nothing.
    int (*menuOnShow)() = nullptr;
    void (*showMenu)(int menu, int flag) = nullptr;

    // ---- editing ----
    // 1 while "Edit entire line" is on. Null: 0.
    int (*editEntireLine)() = nullptr;
    // Recounts the feature colour key after an edit changed feature colours. Null: nothing.
    void (*countFeatureKey)() = nullptr;
    // After an edit of the control data of the active edit file's twin pair: the well is
    // interpolated again, the new set replaces the old one, and the edit mode becomes mode.
    // Null: nothing (the old interpolated set stays).
    void (*reinterpolateActiveWell)(int mode) = nullptr;
    // Keeps the view and the 3D cursor for the re-interpolation that follows. Null: nothing.
    void (*saveViewForReinterpolation)() = nullptr;

    // ---- the property set and property levels ----
    // Number of properties the set lists. Null: 0.
    int (*propertyCount)() = nullptr;
    // Levels, colour table, colour-file name, start and step that another model of the
    // property name offers to share with the file at path, after asking the user; the level
    // count (0 when declined or nothing shares). Null: 0.
    int (*takeSharedLevels)(const char* path, const char* name, std::vector<double>& levels,
                            RgbColor table[kColorTableSize], std::string& colorFile, int& start, int& step) = nullptr;
    // Asks for a property range; 1 with minimum < maximum, 0 without an answer. Null: 0.
    int (*promptPropertyRange)(double& minimum, double& maximum) = nullptr;
    // At most n nice levels between lower and upper; their count. Null: lower and upper.
    int (*niceLevels)(double lower, double upper, int n, std::vector<double>& levels) = nullptr;
    // The step and 1-based start that spread n key colours over size table entries.
    // Null: step 1, start 1.
    void (*spreadColors)(int n, int size, int* step, int* start) = nullptr;
    // The colour of a value in the 3D grid's colour table (black without a grid). Null:
    // black.
    RgbColor (*gridColorAt)(double value) = nullptr;
};

extern ScatterHooks gScatterHooks;

// ---------------------------------------------------------------------------------------
// Calls through the hooks, with their answers when a hook is missing
// ---------------------------------------------------------------------------------------

ModelData* scatterActiveEditFile();
ModelData* scatterDataFileList();
ModelData* scatterPrimaryDataFile();
void scatterBeep();
void scatterShowPrompt(int force, const std::string& text);
void scatterKeepPrompt();
// blanksAllowed of a question whose answer is a file name: taken whole, blanks and all; blanks
// alone are no answer.
constexpr int kScatterAnswerFileName = 2;
// The answer, or none.
std::optional<std::string> scatterPromptText(const std::string& question, int blanksAllowed);
// The same with the trailing text shown after the answer.
std::optional<std::string> scatterPromptText(const std::string& question, const std::string& trailing,
                                             int blanksAllowed);
// Whether somebody is there to answer a question now.
bool scatterCanAskUser();
int scatterPopupFitsPage(int rows, int* pageSize);
int scatterRunChoiceList(ChoiceList& list, int x, int y);
// Runs the list at position (x, y), or at the pointer when position is null.
int scatterRunChoiceListAt(ChoiceList& list, const int* position);
// Shows the list at position (x, y) without waiting, the row of markedKey lit; and closes it.
void scatterShowChoiceListAt(ChoiceList& list, const int* position, int markedKey);
void scatterCloseChoiceList();
// Makes the list the short list when rows rows fit one page, else the scrolling list showing
// a page at once; whether they fit.
bool scatterChooseListForm(ChoiceList& list, int rows);
// Runs a multi-select list at the pointer until "No more selections", or a click outside
// the short list.
void scatterRunMultiSelect(ChoiceList& list);
int scatterCursorPosition(int axis);
int scatterTextWidth(int font, const std::string& text);
int scatterSetCursorShape(int shape);
std::string scatterFitMessageText(const std::string& text);
void scatterPostMessage(int kind, const std::string& text, int slot);
void scatterPostStandingMessage(int kind, const std::string& text, int slot);
void scatterShowMessages();
void scatterLogFileOpen(const char* path, const char* mode);
int scatterConfirmOverwrite(const char* path);
// Rebuilds the menus in order (once the menus are built) and shows the menu on show again
// when it is one of show.
void scatterRebuildMenus(std::initializer_list<int> menus, std::initializer_list<int> show);
