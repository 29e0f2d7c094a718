// The commands of the data menus (POST DATA's symbol and clipping rows, EDIT DATA): adding,
// creating, choosing, showing and saving data files, and editing them.
//
// Not built yet: each command changes nothing and says so on the prompt line, except the
// clipping distances and the point clip and cap switches, which are kept. The queries
// below answer what the data models cannot tell yet as "no".
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------- POST DATA

void setActiveEditFileMenu(int, double, const char*);
void setSymbolScaleFactor(int, double value, const char*);
void onPointRendering(int state);
void onEllipticalDipSymbols(int state);
void onXyClippingDistance(int, double value, const char*);
void onZClippingDistance(int, double value, const char*);
void onResetClippingDistance();
void onPointClip(int state);
void onPointCap(int state);
// The clipping distances of the POST DATA fields.
extern double gXyClipDistance;
extern double gZClipDistance;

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
void computeFunnel();
void tubeMenu();
void setTubeCaps(int state);

// ---------------------------------------------------------------- what the menus ask

// What the data menus show of the active edit file (all 0 or off until the data models
// answer): its symbol scale (1.0), point rendering, ellipse switch, dip information, lines
// shown, line or well ids, points, feature ids, fields with settable defaults, the edit mode
// (0 none .. 7 change), undo and redo steps, a well-extension line, the number of selected
// Z fields, whether it came from the well-design program.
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
    int selectedZFields = 0;
    int fromWellDesign = 0;
    std::string name;  // without directory
};
// The state of gActiveEditFile (defaults without one).
ActiveEditFileState activeEditFileState();
// Whether the vue setting vazizera is on (never yet).
int isVaZizeraMode();
// The P-value list editor: values holds the list to edit and, when the user confirms, the
// edited list. Returns nonzero when confirmed. Not built yet: says so and returns 0.
int editPValueList(std::vector<double>& values);
