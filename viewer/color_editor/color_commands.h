// The COLOR menu's callbacks: the colour editors, the reversal of colour tables, the
// property colours' start and step, colour files of each kind, the colour mode of the data
// files, fault colouring, zone colours on fault blocks and the black/white reversal.
//
// Each callback checks its own preconditions and refuses with a beep and a message (the
// menus may show every element enabled). To refresh below means: the frame marked for a
// full rebuild and every model window redrawn. Messages are posted into message slot 1,
// which the menu system shows after the action. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------
// Colour editors and reversal
// ---------------------------------------------------------------------------------------

// " Color editors": the "Color Editors:" pop-up, then runColorEditorOfKind.
void chooseColorEditor();
// Runs the editor of kind 0..5, passes changed colours on to the models that show them,
// closes the editor window and redraws. Returns whether the table was changed.
int runColorEditorOfKind(int kind);

// " Reverse color table": the kinds that apply (property, zone, Z) are offered in the
// "Color Table Reversal:" pop-up when there are two or more; one is taken without asking,
// none gives the zone table.
void reverseColorTable();
// The reversal of key 0 property, 1 zone, 2 Z; any other key cancels.
void applyColorTableReversal(int key);

// ---------------------------------------------------------------------------------------
// Property colours
// ---------------------------------------------------------------------------------------

// The value fields " Color start" (1..64; another value is refused and the field shows the
// current start again) and " Color step" (any value).
void onColorStart(int value, double realValue = 0.0, const char* text = nullptr);
void onColorStep(int value, double realValue = 0.0, const char* text = nullptr);
// Posts "Warning: property colorkey~is not currently displayed." when the main model
// window shows another colour key while property colours apply.
void warnPropertyColorKeyHidden();

// ---------------------------------------------------------------------------------------
// Colour files
// ---------------------------------------------------------------------------------------

// A file of the type (70, 120, 119, 40, 90) chosen from the directory, "defaults" for the
// extra row, or none.
std::optional<std::string> chooseColorFile(int fileType);
void onPropertyColorFile();
// Loads the named property colour file (or "defaults") for the active property. A file
// that cannot be read or has a bad line is said with a beep and changes nothing.
void loadPropertyColorFile(const std::string& name);
void onZoneColorFile();
void onZColorFile();
void onFeatureColorFile();
void onTimeColorFile();
void onUniformColorFile();
// The zone (kind 1) or Z (kind 2) colour file: 1 when no file was chosen, else 0.
int loadColorTableFromMenu(int kind);
// Loads a chosen name into the table of editor kind 1 zone, 2 Z, 3 feature, 4 time or 5
// uniform data, with its messages and the data files of its colour mode marked. Returns
// loadColorFile's status.
int loadColorFileForKind(int editorKind, const std::string& name);

// ---------------------------------------------------------------------------------------
// Data colours, faults and the background
// ---------------------------------------------------------------------------------------

// One row of the "Active edit colors:" pop-up.
struct PopupRow {
    std::string label;
    int state = -1;  // -1 a plain row, 0 or 1 a check row
    int key = 0;
};
// " Scattered data colors": the colour mode of the active edit file, or of all data sets.
void chooseDataColorMode();
// The pop-up's rows for the active edit file: its supported modes (check rows, the
// current one checked), with more than one data file the rows for all data sets (keys 1000
// + mode), then "No selection".
std::vector<PopupRow> dataColorModeRows();
// The choice: mode m for the active file, 1000 + m for every data file.
void applyDataColorMode(int key);

void onUseFaultColor();
void onUseZoneColor();
void onZoneColorsToFaultBlocks(int state);
void onReverseBlackWhite(int state);

// A colour file that did not read, said on standard error with its file, line and reason
// ("quarry: Colour file a.pclr, line 2: red 300 outside 0 to 255") beside the words the
// prompt line shows; nothing when no reason was recorded.
void sayColorFileFault();
// A colour file chosen in the COLOR menu that did not load (status 2 or 3 of loadColorFile),
// said with a beep: status 2 as "\"name\" cannot be read!" with the reader's reason under
// it, in the status box and on standard error; status 3 as "RGB value out of~range in
// \"name\"!" with the file's line and reason on standard error.
void refuseColorFileLoad(int status, const std::string& name);
