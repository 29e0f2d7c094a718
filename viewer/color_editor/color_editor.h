// The colour editor: a window of its own (window 10) in which the user edits one colour
// table at a time, by picking colours from three colour bars, inserting the current colour
// into the table, copying single colours and blocks, building colour ramps, undoing each of
// these once, and reading, saving and deleting colour files from its own two menus.
//
// A run copies the table into the editor's colour slots (color/color_space.h), takes the
// input events in a modal loop of its own and, when it ends, writes a backup colour file
// ("cfbak" plus the table's extension, in the current directory) and copies the edited
// colours back into the table. The exit runs once per run, whether it comes from the
// editor's exit button, Esc or the window's close box. This header holds the editor's
// state, the run and its table operations; color_editor_draw.h the window's picture,
// color_editor_menus.h its menus and colour files, color_commands.h the COLOR menu
// callbacks that start it. Main thread only.
#pragma once

#include <string>

#include "color/color_space.h"

// ---------------------------------------------------------------------------------------
// Kinds, hits and the state
// ---------------------------------------------------------------------------------------

// The table a run edits.
enum ColorEditorKind : int {
    kEditorProperty = 0,  // the active property's 64 colours
    kEditorZone = 1,      // the 256 zone colours, four pages of 64
    kEditorZ = 2,         // the 64 Z colours (with their levels)
    kEditorFeature = 3,
    kEditorTime = 4,
    kEditorUniform = 5    // one colour per loaded data file
};
constexpr int kColorEditorKindCount = 6;

// What the hit test found: its class, and the element, bar level or table row in index.
enum ColorEditorHitClass : int {
    kHitNothing = -1,
    kHitButton = 1,
    kHitToggle = 2,
    kHitRadio = 3,
    kHitBar1 = 67,
    kHitBar2 = 68,
    kHitBar3 = 69,
    kHitTableRow = 70,
    kHitMouseLeft = 71,    // the buttons of the mouse icon
    kHitMouseMiddle = 72,
    kHitMouseRight = 73,
    kHitCurrentColor = 74
};
struct ColorEditorHit {
    int hitClass = kHitNothing;
    int index = -1;
};

// An element of the editor's menus: its menu (0 main, 1 options), kind (1 button, 2
// toggle, 3 radio), index, and the look it was last drawn in (0 pressed, 1 normal, 3 help).
struct EditorElementRef {
    int menu = -1;
    int kind = 0;
    int index = -1;
    int look = 1;
};

constexpr int kRowsPerPage = 64;
constexpr int kMaxEditorTable = 256;

struct ColorEditorState {
    int kind = kEditorZone;
    int tableSize = 64;          // 256 for zones
    int entriesPerPage = kRowsPerPage;
    int page = 0;                // 0..3, zones only
    CurrentColor color;          // system, previous system, convert flag, floats, levels

    // Display switches.
    int indicesShown = 1;
    int valuesShown = 0;
    int labelsShown = 1;
    int whiteBoundaries = 0;
    int blackBoundaries = 0;
    int currentMenu = 0;         // 0 main, 1 options

    int boxBottom = 370;         // the current colour box (444..577 under the middle
    int boxTop = 503;            //   button's help page)
    ColorEditorHit hit;          // the last hit test
    EditorElementRef lastElement;
    int lastEventCode = 0;
    int messageMode = 1;         // the next message shows as a blank line
    int mouseHelpPage = 0;       // 0 none, else 71, 72, 73
    int detailedHelpShown = 0;
    int highlightPending = 0;
    int clearingLeftStrip = 0;   // a column of the left strip is being switched off

    // One undo memory per table operation: the row on which the next click of the same
    // button undoes it (-1 none).
    int insertMemory = -1;       // left button
    int copyMemory = -1;         // middle button
    int rampMemory = -1;         // right button
    RgbColor undoBuffer[kMaxEditorTable] = {};  // by row of the page shown
    int undoExtent = 0;          // signed count of rows the last copy or ramp changed
    RgbColor savedInsertColor{0, 0, 0};

    int modified = 0;
    int open = 0;                // a run has opened the editor
    int exit = 0;                // the run ends (the exit action has run)
    std::string backupName;      // "cfbak" + extension, set by the exit
};
extern ColorEditorState gColorEditor;

// ---------------------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------------------

// The whole run over editor kind kind (0..5): opens the window, loops on the input events
// until the exit, clears the window. Returns the modified flag; backupName receives the
// backup file's name ("" when none was written). The caller closes the window.
int colorEditorRun(int kind, std::string* backupName);
// Creates the window, resets the state, loads the table into the slots and builds the two
// editor menus.
void openColorEditor(int kind);
// The prompts of the menu system ask in the editor's status window while it is open. Part of
// installProgramHooks (viewer/shell/startup.h).
void installColorEditor();
// The state at opening for kind (the current colour an HLS red, shown as 252,0,0).
void resetColorEditorState(int kind);
// Copies the kind's table into slots 388..; with loadDefaults (or, for the property kind,
// when no property exists) the kind's built-in defaults instead. status receives
// loadColorFile's status for defaults, else 0.
void setupColorEditor(int* status, int loadDefaults);
// Handles one input event of the run (the loop's body): keys go to the menus, buttons to
// the hit test and the button's handling. Releases and code 0 do nothing.
void handleColorEditorEvent(int x, int y, int code, int pressed);

// The screen position (x, y counted up from the bottom of the work area) in design units of
// the editor window: x' = (x - window x) / width x 1280, y' likewise of 1024, truncated.
void colorEditorDesignPoint(int x, int y, int* designX, int* designY);
// Hit test of a screen position; also stored as gColorEditor.hit.
ColorEditorHit hitTestColorEditor(int x, int y);
// The same for a point already in design units.
ColorEditorHit hitTestDesignPoint(int designX, int designY);

// The exit (the " Exit color editor" buttons, Esc, the window's destruction): once per
// run, writes the backup (kinds 0 to 4; the uniform kind asks every data file to rebuild its
// colours instead) and copies the slots back into the kind's table.
void backupColorTable(int key = 0);
// Copies slots 388.. into the kind's table (64 entries, 256 for zones).
void applyEditedColors(int kind);
// The kind's table size and its colour-table kind.
int editorTableSize(int kind);
int editorColorTableKind(int kind);
// The owner (data/held_files.h) of the files read as tables of the editor kind: the editor
// may save that kind's table back into them.
const void* editorTableOwner(int kind);
// The colour-file type code (70, 120, 119, 40, 90, 40) of an editor kind.
int editorFileType(int kind);
// The table an editor kind edits: the global table of its kind, for the property kind the
// active property's colours (null without a property).
RgbColor* editorKindTable(int kind);
// The name of the colour file the kind's table was last loaded from (gColorTableFiles);
// null for the property kind, whose file name the property set keeps.
std::string* editorKindFileName(int kind);
// Names the kind's table by the full path of the file it was read from (loadColorFile's
// status 0), so that a later change of directory leaves the name reaching that file; the
// built-in "defaults" and a name whose read failed stay as they are.
void keepColorFileFullPath(int kind, int status);
// The zone, Z, feature, time and uniform tables reset to their defaults (loadDefaultColorTables):
// a start file ("cf0" + extension) of the current directory read in their place is named by
// its full path.
void loadDefaultColorTablesByFullPath();

// ---------------------------------------------------------------------------------------
// Table and bar operations (rows are rows of the page shown, 0..63)
// ---------------------------------------------------------------------------------------

// Gives the last element its normal look when it belongs to the menu shown and the last
// event was a middle click.
void restoreLastEditorElement();
// Bar 1..3 takes level 0..127.
void adjustColorBar(int bar, int level);
// The left click on a row: insert the current colour, or undo the insert on the row just
// inserted.
void insertColorValue(int row);
// The middle click on a row: a copy (waits for the further clicks), or its undo.
void copyColor(int row);
// Undoes the last copy (a middle click on its row).
void undoColorCopy();
// The block copy of rows a..e (in the order clicked) onto row d of the page shown.
void copyColorBlock(int a, int e, int d);
// The row's colour becomes the current colour.
void copyRowToCurrentColor(int row);
// The right click on a row: a ramp (waits for the second click), or its undo.
void makeColorRamp(int row);
// Ramp between rows a and b (both endpoints kept), with its undo memory.
void createColorRamp(int a, int b);
void undoColorRamp();
// Interpolates rows lo + 1 .. hi - 1 between rows lo and hi in the active colour system.
void interpolateColorRamp(int hi, int lo);
// Shows the detailed page of a mouse-icon button (71, 72, 73).
void showMouseHelp(int page);
// Puts the summary back when a detailed page is shown, the current colour box at 370..503.
void clearDetailedMouseHelp();
// Forgets the three undo memories.
void forgetEditorMemories();
// The slot of row i of the page shown.
int tableSlotOfRow(int row);
