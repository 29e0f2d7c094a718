// What the data menu commands share: the active edit file and the list as data models, the
// questions their checks ask of a model's columns, refusals, redraws and menu rebuilds, and
// putting a menu element back after a refused change. Used by the data_*.cpp commands only.
#pragma once

#include <initializer_list>
#include <string>

class ModelData;

// Menus the data commands rebuild.
enum : int {
    kMenuManipulate = 1,
    kMenuPostData = 5,
    kMenuCaptureData = 6,
    kMenuColor = 8,
    kMenuEditData = 10,
    kMenuAnimation = 13,
    kMenuWellPositioning = 17,
    kMenu3dCursor = 19,
};

// The active edit file and the list's head as data models (null when none, or when the
// model is no data model).
ModelData* activeDataModel();
ModelData* dataListHead();

// The model's columns: a lineid column, a wellid column, either of them, a featureid column,
// a faultblock column, a radius column; the number of selected Z columns.
bool hasLineidColumn(const ModelData& model);
bool hasWellidColumn(const ModelData& model);
bool hasLineOrWellId(const ModelData& model);
bool hasFeatureIdColumn(const ModelData& model);
bool hasFaultBlockColumn(const ModelData& model);
bool hasRadiusColumn(const ModelData& model);
int selectedZColumns(const ModelData& model);

// Beeps and posts the text (kind, slot).
void refuseWith(const char* text, int kind = 1, int slot = 1);
// Redraws every model window.
void redrawAllModelWindows();
// Rebuilds the menus that exist, then shows the menu on show again.
void rebuildDataMenus(std::initializer_list<int> menus);
// The menus a change of the data-file list or of the active edit file touches (every menu
// of dataFileMenus, viewer/scene/data_file_menus.h), so that each is right when shown.
void rebuildMenusAfterListChange();
// Sets a toggle (found by its label) of a built menu and draws the menu again when it is
// on show; nothing when the menu has no such toggle.
void setMenuToggleByLabel(int menu, const char* label, int state);
// Sets a value field (found by its label) of a built menu to a number, drawn again when on
// show.
void setMenuFieldByLabel(int menu, const char* label, double value);
// Whether the typed text is one finite number and nothing else.
bool readWholeNumber(const std::string& text, double* value);
// Switches the 3D cursor on (with a redraw) when it is off.
void ensure3dCursorOn();
// Makes the box (x min, x max, y min, y max, z min, z max) the model extents: the primary
// data file's extents record and the model transform follow, the slice steps are renewed
// and the cut positions clamped (call updateCutBounds before changing the box).
void applyModelExtents(const double box[6]);
