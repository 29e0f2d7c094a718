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
};

struct ChoiceList {
    std::string title;
    bool scrolling = false;     // the scrolling list, else the short pop-up list
    int visibleRows = 0;        // scrolling list: rows shown at once
    bool multiSelect = false;   // stays open until -101 or a click outside
    bool checkOnClick = false;  // a click flips the row's check state
    std::vector<ChoiceRow> rows;

    // Appends a row and returns it.
    ChoiceRow& add(const std::string& label, int state, int key, bool fixedRow = false);
    // The state of the row with the key; -1 when there is none (or it is a plain row).
    int stateOf(int key) const;
    // The row with the key, or null.
    const ChoiceRow* find(int key) const;
};

// ---------------------------------------------------------------------------------------
// The viewer's functions
// ---------------------------------------------------------------------------------------

class ModelData;

struct ScatterHooks {
    // ---- the data models ----
    // The active edit file: the data model the data menus, editing and saving work on.
    // Null: none.
    ModelData* (*activeEditFile)() = nullptr;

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
    // not allowed). Null: never an answer.
    int (*promptText)(const char* question, int blanksAllowed, std::string& answer) = nullptr;

    // ---- selection lists and the pointer ----
    // Whether rows rows fit one page of the short list; otherwise 0 and the page size.
    // Null: 20 rows a page.
    int (*popupFitsPage)(int rows, int* pageSize) = nullptr;
    // Shows the list at the screen position (y counted up from the bottom of the work area)
    // and runs it; the chosen key, with the rows' states as the user left them. Null: -101.
    int (*runChoiceList)(ChoiceList& list, int x, int y) = nullptr;
    // The pointer's screen position: x for axis 0, else y counted up. Null: 0.
    int (*cursorPosition)(int axis) = nullptr;
    // Width in pixels of the text in bitmap font 1..13. Null: 8 pixels a character.
    int (*textWidth)(int font, const char* text) = nullptr;
};

extern ScatterHooks gScatterHooks;

// ---------------------------------------------------------------------------------------
// Calls through the hooks, with their answers when a hook is missing
// ---------------------------------------------------------------------------------------

ModelData* scatterActiveEditFile();
void scatterBeep();
void scatterShowPrompt(int force, const std::string& text);
void scatterKeepPrompt();
// The answer, or none.
std::optional<std::string> scatterPromptText(const std::string& question, int blanksAllowed);
int scatterPopupFitsPage(int rows, int* pageSize);
int scatterRunChoiceList(ChoiceList& list, int x, int y);
// Runs the list at position (x, y), or at the pointer when position is null.
int scatterRunChoiceListAt(ChoiceList& list, const int* position);
int scatterCursorPosition(int axis);
int scatterTextWidth(int font, const std::string& text);
