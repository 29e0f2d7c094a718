// The colour editor's own two menus, "COLOR MAIN MENU" (colour files, colour systems, zone
// pages) and "COLOR OPTIONS MENU" (display switches, clearing, boundaries), drawn in the
// right-hand panel of the editor window: their records and adders, the press handling by
// mouse and key, the callbacks, and the three colour-file commands (read a colour file into
// the editor, save the edited table, delete a colour file).
//
// The records hold at most 35 buttons, 15 toggles, 15 radios and 15 headings per menu; an
// adder finding its array full adds nothing and returns 0. Texts longer than their field
// are cut. A key works whichever of the two menus is shown. Main thread only.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------

constexpr int kEditorMaxButtons = 35;
constexpr int kEditorMaxToggles = 15;
constexpr int kEditorMaxRadios = 15;
constexpr int kEditorMaxHeadings = 15;

// Key kinds: 0 no key, 1 a key shown, 2 keyboard-only (not drawn, not hit by the mouse).
enum : int { kEditorNoKey = 0, kEditorKeyShown = 1, kEditorKeyOnly = 2 };

// Button callbacks get 0 when pressed by the mouse and the key code when pressed by key.
using EditorButtonCallback = void (*)(int key);
using EditorToggleCallback = void (*)(int state);
using EditorRadioCallback = void (*)();

struct EditorButton {
    int x = 0, y = 0;            // the box spans x - 34..x, y - 20..y
    std::string label;           // at most 38 characters
    std::string keyLabel;        // at most 22
    int labelX = 0;
    int keyKind = kEditorNoKey;
    int virtualKey = 0;
    EditorButtonCallback callback = nullptr;
    std::string busyMessage;     // at most 100, shown while pressed
    std::string doneMessage;     // shown after
    int helpTopic = -1;
};

struct EditorToggle {
    int x = 0, y = 0;
    std::string label;           // at most 40
    int labelX = 0;
    std::string keyLabel;        // at most 20
    int keyKind = kEditorNoKey;
    int virtualKey = 0;
    EditorToggleCallback callback = nullptr;
    int state = 0;
    std::string busyOnMessage, busyOffMessage, onMessage, offMessage;  // at most 100 each
    int helpTopic = -1;
};

struct EditorRadio {
    int group = 0;
    int x = 0, y = 0;
    std::string label;           // at most 40
    int labelX = 0;
    std::string keyLabel;        // at most 20
    int keyKind = kEditorNoKey;
    int virtualKey = 0;
    EditorRadioCallback callback = nullptr;
    int selected = 0;
    std::string busyMessage, doneMessage;  // at most 100 each
    int helpTopic = -1;
};

struct EditorHeading {
    int y = 0;
    std::string text;
};

struct EditorMenu {
    std::string title;
    std::vector<EditorHeading> headings;
    std::vector<EditorButton> buttons;
    std::vector<EditorToggle> toggles;
    std::vector<EditorRadio> radios;
};
// 0 main, 1 options.
extern EditorMenu gEditorMenus[2];

// ---------------------------------------------------------------------------------------
// Adders
// ---------------------------------------------------------------------------------------

// Each appends an element and returns its index; a full array adds nothing and returns 0.
int editorAddButton(int menu, int x, int y, int labelX, const char* label, const char* keyLabel, int keyKind,
                    int virtualKey, const char* busyMessage, const char* doneMessage,
                    EditorButtonCallback callback, int helpTopic);
int editorAddToggle(int menu, int x, int y, int labelX, const char* label, const char* keyLabel, int keyKind,
                    int virtualKey, int state, const char* busyOn, const char* busyOff, const char* on,
                    const char* off, EditorToggleCallback callback, int helpTopic);
int editorAddRadio(int menu, int group, int x, int y, int labelX, const char* label, const char* keyLabel,
                   int keyKind, int virtualKey, int selected, const char* busyMessage, const char* doneMessage,
                   EditorRadioCallback callback, int helpTopic);
// A heading (at most 15) with a copy of the text; 0 when full, else its index.
int editorAddHeading(int menu, int y, const char* text);
void editorSetMenuTitle(int menu, const char* text);
// Empties both menus and builds them for the editor's kind.
void buildColorEditorMenus();
void buildColorMainMenu();
void buildColorOptionsMenu();

// ---------------------------------------------------------------------------------------
// Pressing
// ---------------------------------------------------------------------------------------

// The element of the last hit test pressed by the left button.
void pressEditorButton();
void pressEditorToggle();
void pressEditorRadio();
// A key: the first element of menu 0, then menu 1 (buttons, toggles, radios) bound to it.
// Returns 1 when an element took the key.
int dispatchEditorKey(int code);
// The message of an element in a phase: pressed (busy) or after (done / on / off).
std::string editorElementMessage(int menu, int kind, int index, int pressed);

// ---------------------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------------------

void selectRgbModel();
void selectHsvModel();
void selectCmyModel();
void selectHlsModel();
// Makes the colour system current (converting the current colour) and redraws what shows it.
void selectColorSystem(int system);
// The zone kind's page 0..3.
void selectColorEditorPage(int page);
void showColorMainMenu(int key);
void showColorOptionsMenu(int key);
void toggleColorIndices(int state);
void toggleColorValues(int state);
void toggleTableValues(int state);
void clearColorTable(int key);
void toggleWhiteBoundaries(int state);
void toggleBlackBoundaries(int state);

// ---------------------------------------------------------------------------------------
// Colour files
// ---------------------------------------------------------------------------------------

// " Read color file": a file of the kind's type (or "defaults") chosen from the directory
// is loaded into the kind's table and shown.
void loadColorFileIntoEditor(int key);
// Loads the named file (or "defaults") into the kind's table and the slots, with the
// messages of the read; the chosen name is kept as the table's file name.
void loadColorFileByName(const std::string& name);
// " Save color file": asks for a name, then saveEditedColorsAs.
void saveColorFile(int key);
// Saves the edited table as the typed name plus the kind's extension ($NAME expanded),
// asking before an existing file is replaced. Returns 1 when written.
int saveEditedColorsAs(const std::string& typedName);
// " Delete color file": a file of the kind's type chosen from the directory is removed.
void deleteColorFile(int key);
// Removes the named colour file with the messages of the command. Returns 1 when removed.
int deleteColorFileByName(const std::string& path);
