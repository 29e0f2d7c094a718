// The vue writer: the current view state as a vue file.
//
// The full state is written when the user saves the view, after every redraw for the -vo
// option and for the synchronisation outputs; a reduced state for the well toolbox's
// "toolbox.vue". The text is built in memory and written through a temporary file beside
// the target that is then renamed over it, so a reader in another process never sees half
// a file and a failed write leaves the target as it was. The writer changes nothing but,
// for the time of the write, the active property (each property is made active while its
// settings are written) and local coordinates (left, so that absolute coordinates are
// written); both are put back before it returns. Main thread only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class Model;

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// Writes the full state (reduced 0) or the reduced state (reduced 1) to path. Returns 1
// when the file was written, 0 when it could not be (the target is then untouched; no
// message is posted, the caller reports).
int writeVueFile(const char* path, int reduced);
// Writes the state into an open file (name: what the log calls it). 1 when every byte was
// handed to the file, else 0; the caller flushes and closes it.
int writeVueStream(FILE* file, const char* name, int reduced);
// How the texts shown in the window (titles, axis captions, key labels) are written: as they
// are held, or, for the TCP link, whose wire ends a file with the byte 0xFF, a text holding
// that byte in UTF-8 (a text that is not UTF-8 is read as Windows-1252, so its UTF-8 form
// reads as the same letters). Names (of files, fields, programs) are always written as held.
enum class VueShownTexts { AsHeld, WithoutEndByte };
// The full (reduced 0) or reduced (reduced 1) state as the text of a vue file.
std::string vueFileText(int reduced, VueShownTexts texts = VueShownTexts::AsHeld);
// Writes a vue file's text into an open file as writeVueStream does.
int writeVueText(FILE* file, const char* name, const std::string& text);
// Appends the full state, its 31 sections in order, to text.
void writeVueState(std::string& text);
// Appends the reduced state of the well toolbox to text.
void writeVueStateReduced(std::string& text);

// ---------------------------------------------------------------------------------------
// Line forms (also used by other writers of vue text)
// ---------------------------------------------------------------------------------------

// "0"/"1" characters for bits 0 (X), 1 (Y) and 2 (Z) of mask.
std::string formatBitTriple(int mask);
// One "0"/"1" character per flag of flags[0..count).
std::string formatFlagWord(const int* flags, int count);
// Switch flags in groups: each group one entry of "<keyword><first>_<last>" and the
// group's word, groups of groupSize from 1, the last one shorter but still naming
// first + groupSize - 1. With wide the keyword is left-justified in 24 columns.
void writeVueFlagGroups(std::string& text, const char* keyword, const int* flags, int count, int groupSize, bool wide);
// The "initmenu" word of menu 0..23 ("main" ... "stereo"); "" outside.
const char* vueMenuWord(int menu);

// ---------------------------------------------------------------------------------------
// Models whose state lives elsewhere
// ---------------------------------------------------------------------------------------

// What the writer needs of one data file; filled by the data files' owner.
struct VueDataFileState {
    std::string path;
    int propertyFile = 0;                 // a property data file: "pfield", else "zfield"
    std::string pField;
    std::vector<std::string> zFields;
    int shown = 1;                        // "showdata"
    int hasLines = 0;
    std::vector<std::string> lineIds;     // with their shown flags
    std::vector<int> lineShown;
    int linesDrawn = 1;                   // "ascdatalines"
    int hasFeatures = 0;
    std::vector<std::string> featureIds;
    std::vector<int> featureShown;
    int hasBlocks = 0;
    std::vector<std::string> blockIds;
    std::vector<int> blockShown;
    int colorMode = 0;                    // 0 feature ... 6 zone
    struct Tube {
        std::string lineId;
        double radius = 0.0;
        int fromFile = 0;
    };
    std::vector<Tube> tubes;
    std::vector<std::string> pickFields;
    int hasTime = 0;
    double timeIncrement = 0.0;
    double symbolScale = 1.0;
    int pointRender = 0;
    int ellipseRender = 0;
    int interpolatedTwin = 0;             // the interpolated twin of a well file
    std::string twinOwnerPath;            // the file it belongs to ("" none)
};

// What the writer needs of the 3D grid; filled by its owner.
struct VueGrid3dState {
    std::string path;
    int render = 1;                       // 0 none, 1 cubes, 2 volumetric, 3 isosurfaces
    double transparency = 0.0;
    int lowerIndex[3] = {1, 1, 1};
    int upperIndex[3] = {1, 1, 1};
    int chairMode = 0, chairShells = 0, chairFreeze = 0, chairCorner = 0;
    int chairIndex[3] = {1, 1, 1};
    std::string indicatorPath;            // "" without an indicator grid
    std::vector<int> zoneShown;
    std::vector<int> blockShown;
    int plane[3] = {0, 0, 0};
    int planePick = 0;
    int planePosition[3] = {1, 1, 1};
};

// Installed by the owners of the data files and of the 3D grid. Null: a data file is
// written from what the list record knows (its path), and no 3D grid is written.
struct VueModelSources {
    int (*describeDataFile)(const Model* file, VueDataFileState& out) = nullptr;
    int (*describeGrid3d)(VueGrid3dState& out) = nullptr;
};
extern VueModelSources gVueModelSources;
