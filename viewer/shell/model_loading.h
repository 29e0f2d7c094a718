// Loading of the primary model of a file-cycle entry and its secondary files.
//
// The primary model (a faces file, a 2D grid, a 3D grid or a scattered-data file) sets the
// viewer's XYZ space; secondary files (further 3D grids, data files, annotation, overlays,
// well displays) are drawn inside it. loadCycleEntry loads an entry's primary model by its
// primary type and then each of its secondary files by its file type. Every failure posts
// its message (slot 3, as an error) and beeps; the program always runs on.
//
// A secondary file that is shown already is not read again (result 1); a kind whose reader
// is missing from the build (data files without their loader) is refused with a message
// that says so.
#pragma once

#include <string>
#include <vector>

#include "viewer/shell/model_setup.h"

class FileCycle;

// ---- per-model tables --------------------------------------------------------------------------

constexpr int kMaxZoneNames = 256;
constexpr int kMaxPropertyNames = 1024;
constexpr int kMaxLabels = 64;
constexpr int kMaxBlockLabels = 1024;

// The names and labels of the current primary model (cleared by resetModelTables).
struct ModelNameTables {
    std::vector<std::string> zoneNames;         // 256 entries
    std::vector<std::string> propertyNames;     // 1024 entries
    std::vector<std::string> propertyLabels;    // 64 entries: colour-key labels of levels
    std::vector<std::string> blockLabels;       // 1024 entries: fault-block labels
    std::vector<std::string> featureLabels;     // 64 entries
    int propertyLabelsFromFile = 0;             // a property label came from the model
    int zoneCount = 1;
    int blockCount = 0;
};
extern ModelNameTables gModelTables;

// The main and sub title texts of the loaded primary model.
extern std::string gModelTitle;
extern std::string gModelSubTitle;

// The secondary overlay files shown with the primary model ("" none).
struct SecondaryOverlays {
    std::string annotationFile;
    std::string screenAnnotationFile;
    std::string verticalFaultFile;
    std::string polygonFile;
    std::string wellDisplayFile;
};
extern SecondaryOverlays gSecondaryOverlays;

// Results of the secondary loaders.
enum : int { kSecondaryLoaded = 0, kSecondaryAlreadyLoaded = 1, kSecondaryRefused = 2 };

// ---- loading -----------------------------------------------------------------------------------

// Loads the entry's primary model (flags go to the slicer; withSecondaries also decides
// whether a failed load unloads every model) and, with withSecondaries, each of the entry's
// secondary files in order whatever the primary load gave. *error is set to 1 when the
// primary model failed (its message is posted). Returns 1 when the primary model loaded.
// When the primary model loaded, the messages of secondary files that failed are held back
// from the message slots (the redraw's own prompt lines would replace them unseen): the
// caller puts them back with releaseLoadMessages after the new model's first redraw and
// shows them.
int loadCycleEntry(FileCycle* entry, const char* vuePath, int flags, int withSecondaries, int* error);
// Puts the held messages back into their slots (nothing when none are held).
void releaseLoadMessages();
// Whether messages are held.
bool hasHeldLoadMessages();
// Loads a file as the primary model without a directory, vue file or secondaries.
int loadModelFile(const char* path, int flags, int* error);
// The primary load: path = directory/file when the directory is given and is not the start
// directory. Returns 1 on success; on failure *error = 1, the message posted, a beep.
int loadPrimaryModel(const char* file, const char* directory, const char* vuePath, int flags, int unloadAll,
                     int* error);
// Loads a secondary file by its file type (0 loaded, 1 already loaded, 2 refused or failed);
// show switches the loaded overlay's display on.
int loadSecondaryFile(const char* path, int fileType, int show);

// ---- unloading and tables ----------------------------------------------------------------------

// Frees the primary model (and with unloadAll every data file).
void unloadPrimaryModel(int unloadAll);
// Frees the secondary models and overlays.
void unloadAllModels();
// Clears the per-model tables, the Z exaggeration (1) and the property set; the three texts
// (when given) are emptied.
void resetModelTables(std::string* mainTitle, std::string* subTitle, std::string* third);
// Posts the load error of code for path (base name): 1 read error, 2 missing, 3 memory,
// 4 fault file, 6 conformal 2D grid file; other codes post nothing.
void reportLoadError(const char* path, int code);
// The read error of code 1 for path, with the reader's reason (the last error, when one is
// stored) as its last line: in the status box and on standard error.
void reportReadErrorWithReason(const char* path);
// The text with the reader's own words after it ("~" and the last error's text), when the
// read left any: what is wrong with the file, not only that it failed.
std::string withReadersReason(std::string text);
// The text reportLoadError posts ("" for other codes).
std::string loadErrorText(const char* path, int code);
// Forgets the run's reference projection (a new primary file sets it).
void resetFileState();
