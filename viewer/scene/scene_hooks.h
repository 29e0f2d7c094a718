// Calls from the scene's model lists and property set into parts of the viewer that are
// built elsewhere: the data-file models, the 3D grid's view set-up, menus, prompts and the
// colour key. Each owner installs its functions at start-up (installProgramHooks in
// viewer/shell/startup.h sets every one of them before the first window opens); the answer
// of a null hook said beside it is what the scene's own tests get without those owners.
#pragma once

#include <string>

class Model;
struct Space;

struct SceneHooks {
    // ---- data-file models ------------------------------------------------------------------

    // A new list holder of data models (the data model's default constructor). Null: a
    // plain Model heads the list.
    Model* (*makeDataFileHolder)() = nullptr;
    // Constructs a data model of path for the list of holder; status receives 7 on
    // success, message the failure text. fieldSelection 1 takes the fields of
    // gDataFieldSelection (viewer/scene/model_lists.h), 0 lets the model ask for them.
    // Null: nothing can load (status 2).
    Model* (*loadDataFile)(Model* holder, const char* path, int fieldSelection, int primaryFlag,
                           int loadOptions, std::string& message, int& status) = nullptr;
    // Links a new data model into the list in its sorted place. Null: appended.
    void (*insertDataFileSorted)(Model* holder, Model* file) = nullptr;
    // After a file is added: its Z scale takes the scene's Z exaggeration and its display
    // picks its colour mode.
    void (*prepareAddedDataFile)(Model* file) = nullptr;
    // 1 when the file is a property data file (kind 71 with a property role).
    int (*isPropertyDataFile)(const Model* file) = nullptr;
    // 1 when some data file of the list carries focal mechanisms.
    int (*anyHasFocalMechanisms)(Model* holder) = nullptr;
    // Lets large data sets switch to point display on the first refresh after a new list.
    void (*setAutoSymbolSizes)(Model* holder, int firstRefresh) = nullptr;
    // Makes file the list's current file and returns it. Null: file itself.
    Model* (*makeCurrentDataFile)(Model* holder, Model* file) = nullptr;
    // 1 when the data file has time columns.
    int (*hasTimeColumns)(const Model* file) = nullptr;
    // Marks a data model for its next draw (change bits 1 positions, 2 colours, 4 range,
    // 8 filters, 0x10 tubes).
    void (*markDataFile)(Model* file, int bits) = nullptr;

    // ---- view set-up and furniture ------------------------------------------------------------

    // The Space of a data file's header; 1 when it has one.
    int (*dataFileSpace)(const Model* file, Space& out) = nullptr;
    // After a data file became the frame of the scene: zone count = the file's, one fault
    // block, and the zone and property name tables of a faces model emptied.
    void (*adoptDataFileZones)(const Model* file) = nullptr;
    // Model bounds a vue file read for the next extents; 1 and the six values when there
    // are any (the flag is then cleared).
    int (*takeVueModelBounds)(double extents[6]) = nullptr;
    // Recounts the colour-key entries of a key type (0 property, 3 feature, 5 data files).
    void (*countColorKeyEntries)(int keyType) = nullptr;
    // Starts time animation for the current file and resets the time levels.
    void (*startTimeAnimation)() = nullptr;
    // Sets all change flags of the redraw.
    void (*setAllChangeFlags)() = nullptr;
    // Resets the well-positioning settings.
    void (*resetWellPositioning)() = nullptr;
    // Rebuilds a menu once the menus exist.
    void (*initMenu)(int menu, int flag) = nullptr;
    // Marks the faces display list of the main model window for rebuilding.
    void (*rebuildFacesDisplay)() = nullptr;

    // ---- data files in the colour key and the overlay boxes --------------------------------

    // The data file's colour mode: 0 feature, 1 property, 2 symbol/line colours, 3 time,
    // 4 uniform, 5 Z, 6 zone. Null: none known (-1), taken as Z.
    int (*dataFileColorMode)(const Model* file) = nullptr;
    // Gives the data file colour mode m. Null: nothing changes.
    void (*setDataFileColorMode)(Model* file, int mode) = nullptr;
    // 1 when the data file can be coloured in mode m. Null: modes 4 and 5 only.
    int (*dataFileSupportsColorMode)(const Model* file, int mode) = nullptr;
    // The data file's colour columns: bit 1 symbol colours, bit 2 line colours. Null: none.
    int (*dataFileColorColumns)(const Model* file) = nullptr;
    // 1 when the 3D grid model carries zones. Null: none does.
    int (*grid3dHasZones)() = nullptr;
    // Tells the 3D grid model that the zone colours changed (it rebuilds its colours).
    void (*grid3dZoneColorsChanged)() = nullptr;
    // The uniform colour table index of the data file. Null: 0.
    int (*dataFileUniformColorIndex)(const Model* file) = nullptr;
    // The data file's point count per feature code 0..63 into counts; false when the file
    // has no feature counts. Null: none has.
    bool (*dataFileFeatureCounts)(const Model* file, int counts[64]) = nullptr;
    // The time animation mode of the data file's time role, -1 without one. Null: -1.
    int (*dataFileTimeAnimationMode)(const Model* file) = nullptr;
    // Picking a data point (between beginPick and endPick): the shown data file draws its
    // points with consecutive names from firstName on and returns the next free name; the
    // point of a hit name (-1 when not the file's); the picked point made current, given
    // the press position and drawn highlighted into the front buffer of the window.
    unsigned (*drawDataPickNames)(Model* file, unsigned firstName) = nullptr;
    int (*findPickedDataPoint)(Model* file, unsigned name) = nullptr;
    void (*highlightPickedDataPoint)(Model* file, int point, int x, int y, int windowId) = nullptr;

    // ---- prompts and text ----------------------------------------------------------------------

    // Beeps.
    void (*beep)() = nullptr;
    // Asks a question on the prompt line; returns 1 and the answer, 0 for no answer.
    int (*promptText)(const char* question, std::string& answer) = nullptr;
    // The same for an answer of words: blanks allowed.
    int (*promptWords)(const char* question, std::string& answer) = nullptr;
    // The same for a file name, taken whole (blanks belong to it; blanks alone are no answer).
    int (*promptFileName)(const char* question, std::string& answer) = nullptr;
    // Pixel width of a text in bitmap font 1. Null: 8 pixels a character.
    int (*textWidthFont1)(const char* text) = nullptr;
    // The text fitted to the width of the message box ("..." and its tail when too long).
    std::string (*fitMessageText)(const std::string& text) = nullptr;
    // Shows a text on the prompt line.
    void (*showPromptLine)(const char* text) = nullptr;
    // 1 while a vue file is being read.
    int (*isReadingVueFile)() = nullptr;
};

extern SceneHooks gSceneHooks;

// Connects the colour tables to the viewer: the installation's etc directory for the maker
// default colour files and the program version for written colour files; then loads the
// default zone, Z, feature, time and uniform tables and gives the faces model's property the
// default property colours. Called once at start-up, after the log file is opened and the
// program's hooks are installed (colour-file opens are logged through them).
void initSceneColorTables();
// The scene's calls into the shell and the colour key: the log of colour-file opens, the
// background colours reaching the windows, the colour key's mapping and counting, the faces
// display list, the beep, font 1's widths, the fitted message names, the prompt line and the
// change flags. Part of installProgramHooks (viewer/shell/startup.h).
void installSceneHooks();
