// The commands of the data menus (POST DATA's symbol and clipping rows, EDIT DATA): adding,
// creating, choosing, showing and hiding data files, their display options and pick fields,
// the edit modes, tubes and tie lines.
//
// Each command makes its own checks (the menus may be built with every entry enabled): a
// refusal beeps, says why and changes nothing (a refused toggle is put back). They talk to
// the user through the scattered-data hooks (scatter/scatter_hooks.h): typed answers and
// selection lists. Still waiting for the editing of data: saving, undo and redo, and the
// " Cap tubes" switch only stores its setting. Main thread only.
#pragma once

#include <string>
#include <vector>

class DataLine;
class ModelData;

// ---------------------------------------------------------------- POST DATA

// " Active edit": with two files the other one, with more a list of them.
void setActiveEditFileMenu(int, double, const char*);
// The active edit file's symbol scale (above 0), point rendering and elliptical dips.
void setSymbolScaleFactor(int, double value, const char*);
void setPointRendering(int state);
void setEllipticalDipSymbols(int state);
// The clipping distances around the range box: at most the larger of the X and Y ranges
// (the Z range); a larger value is stored as the limit and not applied.
void setXyClipDistance(int, double value, const char*);
void setZClipDistance(int, double value, const char*);
void resetClipDistances();
void setDataPointClip(int state);
void setDataPointCap(int state);
// The distances these change are the range box's (gDataClipSettings, viewer/scene/range_box.h).

// ---------------------------------------------------------------- EDIT DATA

void addDataFilesMenu();
void createNewDataFile();
void saveEditedData();
void saveEditedDataAs();
void showHideDataFiles();
void selectPointDisplayFilter();
void toggleDataLines(int state);
void chooseFieldsForPicking();
void resizeAxesForData();
void startBuildLine();
void startDigitize();
void startDeleteEdit();
void startMoveEdit();
void startPickFeatureEdit();
void endDataEdit();
void startChangeFieldsEdit();
void startInsertEdit();
void startAddPointEdit();
void toggleEditEntireLine(int state);
void setDefaultFieldValues();
void undoLastEdit();
void redoLastEdit();
void undoRedoHistory();
// The data set whose edit history " Undo" (undo set) or " Redo" steps through for file: the
// file itself, except that the interpolated member of a well's twin pair, whose control
// points are edited in its control data, steps through the control data's history when its
// own has no step that way.
ModelData* editHistoryOwner(ModelData& file, bool undo);
void computeFunnel();
void tubeMenu();
void setTubeCaps(int state);

// ---------------------------------------------------------------- the routines behind them

// The absolute paths of the loaded data files, in list order.
std::vector<std::string> listLoadedDataFiles();
// The two-list chooser of .pdat, .dat and .path files beside a "Directories" list, started
// with the loaded paths checked: the selected absolute paths (sorted) and, when the row is
// offered, the final state of "   Expand XYZ" in *expand (0 otherwise). The current
// directory is the same before and after.
std::vector<std::string> chooseDataFiles(const std::vector<std::string>& loaded, bool expandOffered, int* expand);
// Makes the loaded data files the given paths (the primary data file always stays; an
// edited file is offered the save options before it goes and stays while unsaved). With
// expand the model extents widen to take in each added file; without, clipped points are
// reported. 1 when files were added or removed and the list is not empty, else 0; the
// first message (a failed add, a clipping warning) through *message, later ones to the log.
int mdListUpdate(const std::vector<std::string>& paths, int expand, std::string* message);
// Puts the active edit file into an edit mode (0 none, 1 build line, 2 digitize, 3 insert,
// 4 delete, 5 move, 6 pick feature, 7 change) with its radio in EDIT DATA. Nothing without
// an active edit file.
void setDataEditMode(int mode);
// 1 when the mode may be entered; else 0, and with report a beep, the reason and mode 0.
int checkEditModeAllowed(int mode, int report);
// Starts a line for building (kind 1) or digitizing (2), asking its lineid or wellid: 0
// when a build was cancelled, else 1 (a digitize without a name digitizes single points).
int startNewDataLine(int kind);
// Asks whether the line in progress is ended: 1 ended, 0 kept.
int askEndCurrentLine();
// The tubes of the active edit file's lines.
void createEditTubes();
void toggleTubeDisplay();
void deleteTubes();
// The radius shown for a line's tube: its radius, or with radii from the points' radius
// column the first point's radius when every point has it, else "varies".
std::string tubeRadiusText(const DataLine& line);

// ---------------------------------------------------------------- what the menus ask

// What the data menus show of the active edit file: its symbol scale (1.0), point
// rendering, ellipse switch, dip information, lines shown, line or well ids, points,
// feature ids, fields with settable defaults, the edit mode (0 none .. 7 change), undo and
// redo steps, a well-extension line, a line being built or digitized, the number of
// selected Z fields, whether it came from the well-design program.
struct ActiveEditFileState {
    double symbolScale = 1.0;
    int pointRendering = 0;
    int ellipses = 0;
    int hasDipInformation = 0;
    int linesShown = 0;
    int hasLineIds = 0;
    int hasPoints = 0;
    int hasFeatureIds = 0;
    int hasDefaultableFields = 0;
    int editMode = 0;
    int canUndo = 0;
    int canRedo = 0;
    int hasWellExtensionLine = 0;
    int buildingLine = 0;
    int selectedZFields = 0;
    int fromWellDesign = 0;
    std::string name;  // without directory
};
// The state of gActiveEditFile (defaults without one, or when it is no data model).
ActiveEditFileState activeEditFileState();
