// The global model handles of the scene and the list of loaded data files.
//
// The data files form one ring list (see viewer/scene/model.h) headed by gDataFileList;
// gPrimaryDataFile is the member that is the file cycle's primary model and
// gActiveEditFile the one editing, saving, animation and capture work on. The data-model
// specific steps (construction, sorted insertion, colour modes) are called through
// gSceneHooks (viewer/scene/scene_hooks.h).
#pragma once

#include <string>

#include "model/model.h"
#include "viewer/scene/scene_hooks.h"

struct Face;
struct Grid2dIm;
class ModelGrid3d;

extern Face* gFacesModel;              // the faces model of the current entry, or null
extern Grid2dIm* gGrid2d;              // the 2D grid primary model (gFacesModel is its mesh face), or null
extern ModelGrid3d* gGrid3dModel;      // the 3D grid model, or null
extern ModelGrid3d* gGrid3dModelClone; // the 3D grid model of clone windows, or null
// The copy of a grid's state a loaded grid took its display from, kept for the file cycle to
// take the indicator grid's selection from (and to hand back to a refused step), or null.
extern ModelGrid3d* gGrid3dModelHandedOver;

extern Model* gDataFileList;     // holder of the data-file list; null while none is loaded
extern Model* gPrimaryDataFile;  // the data file that is the primary model, or null
extern Model* gActiveEditFile;   // the current data file ("Active Edit"), or null
extern int gDataListIsNew;       // 1 from the list's creation until the first key refresh
extern int gHasFocalMechanisms;  // 1 when a loaded data file carries focal mechanisms

// The fields a data file is to be loaded with, chosen before the load (a script's "pfield"
// and "zfield" lines, a vue file's): the property column of a .pdat file, and the Z columns
// of the others as quoted names each followed by a blank. "" leaves the choice to the user.
// Taken by the loads that ask for a field selection (addDataFile's fieldSelection 1).
struct DataFieldSelection {
    std::string pField;
    std::string zFields;
};
extern DataFieldSelection gDataFieldSelection;

// Status of addDataFile.
enum : int { kDataFileAdded = 0, kDataFileUnchanged = 1, kDataFileNotAdded = 2 };
// Load options of addDataFile: the file is read as the primary data file is (it is to take
// that file's place, as a well interpolated from the primary data does); the file is the
// primary data file's own, whose data set has left the list to be replaced by what the
// file holds now (a primary interpolated well interpolated again).
enum : int { kDataLoadAsPrimary = 1, kDataLoadReplacesPrimary = 2 };

// Makes an empty data-file list (holder and sentinel), sets gDataListIsNew and returns the
// holder for the caller to store.
Model* createDataFileList();
// Destroys the list of holder (null does nothing) and clears holder, gPrimaryDataFile and
// gActiveEditFile. Returns 0.
int destroyDataFileList(Model*& holder);
// Adds the data file at path; with fieldSelection 1 it is loaded with the fields of
// gDataFieldSelection; loadOptions holds kDataLoadAsPrimary, kDataLoadReplacesPrimary or 0.
// Returns the new model or null; status: 0 added, 1 already loaded and unchanged, 2 not
// added (the primary model's own file without kDataLoadReplacesPrimary, or the load failed
// and message holds the data model's failure text, or the open capture file or the log,
// with heldFileRefusal's text in message). A
// changed file of the same name is replaced, unless its unsaved edits keep it
// (mayDropDataSet, status 1); a failed load that leaves the list empty destroys it.
Model* addDataFile(const char* path, int fieldSelection, int loadOptions, int& status, std::string& message);
// Makes a data file the frame of the scene: the extents a vue file gave, else the file's
// box widened by 5% of its range on each side.
void setExtentsFromDataFile(Model* file);
// The extents setExtentsFromDataFile uses without a vue file: x min, x max, y min, y max,
// z min, z max of the box widened by 5% of each axis's range.
void widenedDataExtents(const Model* file, double extents[6]);
// After any change of the list: recounts the keys, the focal-mechanism flag, the automatic
// symbol sizes and the clipping range box. Nothing without a list.
void refreshDataFileKeys();
// Makes file the current data file; with rebuildMenus the data menus are rebuilt. Returns
// 1 when the menus are not rebuilt, else 0.
int setCurrentDataFile(Model* file, int rebuildMenus);

// 1 when the data file can be coloured in colour mode m (0 feature, 1 property, 2 symbol/
// line colours, 3 time, 4 uniform, 5 Z, 6 zone): the data model says; modes 4 and 5 always.
int dataFileSupportsColorMode(const Model* file, int mode);
// 1 when any loaded data file supports colour mode m.
int anyDataFileSupportsColorMode(int mode);
// Every loaded data file in colour mode m is asked to rebuild its colours (change bits 0x02
// and 0x10). Nothing without data files.
void markDataFilesOfColorMode(int mode);
