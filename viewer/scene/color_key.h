// The colour keys: what each key type counts, which colour each entry takes and which
// label it shows.
//
// A model window shows one colour key at a time in its info box (viewer/scene/info_box.h):
// the property levels, the zones (or fault blocks), the Z contour levels, the feature codes
// in use, the time levels or the loaded data files. This header keeps the entry count of
// every key type, the label tables the vue files fill (named by their vue keywords), the
// feature codes in use, the Z contour levels, and the mapping of a key entry onto its
// colour table. Callers recount a key whenever its levels, colours, data files or Z
// contour limits change. Main thread only.
#pragma once

#include <string>
#include <vector>

struct WindowRecord;

enum : int {
    kKeyProperty = 0,
    kKeyZone = 1,
    kKeyZ = 2,
    kKeyFeature = 3,
    kKeyTime = 4,
    kKeyUniformData = 5
};
constexpr int kColorKeyTypeCount = 6;

// Entry count of each key type (the time key's is kept by the time animation).
extern int gColorKey[kColorKeyTypeCount];

constexpr int kMaxKeyZoneLabels = 256;
constexpr int kMaxKeyFeatures = 64;
constexpr int kMaxKeyLevels = 64;

// The key's own label texts (an empty text is an unset label). The names the model and the
// vue files give (keyzone<n>, blocklbl<n>, keyfeature<n>, keyprop<n>) are the model's tables
// (gModelTables, viewer/shell/model_loading.h) and keypropstrs a display setting.
struct ColorKeyLabels {
    std::string propertyName;           // the property the keyprop texts were given for
    std::vector<std::string> zLevel;    // computed by buildColorKeyLabels, 64
    std::vector<std::string> timeLevel; // computed by buildColorKeyLabels, 64

    ColorKeyLabels();
};
extern ColorKeyLabels gColorKeyLabels;

// The feature codes in use, ascending (their count is gColorKey[kKeyFeature]), and a flag
// per code 0..63.
struct FeatureCodesInUse {
    int codes[kMaxKeyFeatures] = {};
    int inUse[kMaxKeyFeatures] = {};
};
extern FeatureCodesInUse gFeatureCodes;

// The Z contour levels relative to the model's centre Z, ascending, at most 64.
extern std::vector<double> gZContourLevels;
// The time levels the time key shows (kept by the time animation), single precision.
extern std::vector<float> gTimeLevelValues;

// ---- counting and choosing ---------------------------------------------------------------

// Recounts one key type into gColorKey: 0 property levels + 1 (0 without levels), 1 the
// zones, 2 the Z contour levels + 1 (the Z table reordered around the count while its
// colours are reversed), 3 the feature codes in use, 4 nothing (the time levels + 1, kept by
// the time animation), 5 the loaded data files.
void countColorKeyEntries(int keyType);
// The key type that suits the current file-cycle entry: a data file by its active edit
// file's colour mode (feature 3, property 0, time 4, uniform 5, else Z 2); a faces model
// made by fencing, flying or sequencing, or without property volumes, 1; a 2D grid 1;
// anything else 0.
int getDefaultColorKeyType();
// Entries of the key a window of that type shows: the continuous property key 64, the zone
// key with zone colours on fault blocks the block count (at most 256), else gColorKey.
int keyEntryCount(int keyType);

// ---- colours -------------------------------------------------------------------------------

// Spreads n entries evenly over a table of tableSize colours: the step between them and
// the 1-based first index, centred. One entry or none takes the middle with step 1.
void spreadColors(int n, int tableSize, int* step, int* first);
// Colour-table index 0..63 of key entry i of a table kind: kinds 1, 4, 7, 8 the entry
// itself; kind 2 the Z table by start and step (counted from the deep end for a depth Z
// unit); kind 3 the entry clamped into 0..63; any other kind 0.
int getKeyEntryColorIndex(int tableKind, int entry);
// The i-th feature code in use; 0 outside 0..count-1.
int getFeatureCodeAt(int i);

// ---- Z contours and labels ---------------------------------------------------------------------

// The multiples of interval strictly between the Z contour limits become the levels.
// status: 0 done; 3 interval not positive, 2 larger than the range, 1 more than 63
// intervals; the levels stay as they were on 1 to 3.
void setZContourInterval(double interval, int* status);
// Rebuilds the Z (2) or time (4) label texts; other types do nothing.
void buildColorKeyLabels(int keyType);
// The Z contours over the model's whole Z extent (zcfcmin, zcfcmax) at a nice interval of
// twelve steps (cfcinterval): levels, Z key count, its colours (zctstart, zctstep) and
// labels, and the ZONE menu's copy of the range.
void resetZContours();

// ---- info-box switches and size ----------------------------------------------------------------

constexpr int kInfoBoxSwitchCount = 17;
enum : int {
    kInfoKeyTitle = 0,
    kInfoFileNames = 1,
    kInfoActiveProperty = 2,
    kInfoColorTable = 3,
    kInfoZExaggeration = 4,
    kInfoAzimuth = 5,
    kInfoInclination = 6,
    kInfoFrontCutX = 7,
    kInfoChairCutX = 10,
    kInfoTriad = 13,
    kInfoBorders = 14,
    kInfoXyUnits = 15,
    kInfoZUnits = 16
};

// The 17 switches of the window to their defaults: key title, file names, active property,
// colour table and triad on; the view and cut lines and the borders off; the unit lines and
// the Z exaggeration on only when the primary model has two known, different units.
void resetInfoLineFlags(WindowRecord& record);
// Width of the info box in panel units: 204 on a work area narrower than 1280 pixels,
// else 191 (set by setInfoBoxSize).
extern int gInfoBoxWidth;
// Height of one key row in panel units for n entries of key type keyType at the vertical
// panel scale.
int keyRowHeight(int n, int keyType, float scaleY);
// Height of the box in panel units for n entries and rows rowHeight, by the window's
// switches and what is loaded.
int infoBoxPanelHeight(int n, int rowHeight, const WindowRecord& record);
// Sets the window's info-box pixel width and, unless n is -1, its pixel height for n entries
// of its key type.
void setInfoBoxSize(int n, WindowRecord& record);
// 1 when info boxes are removed automatically and window id (the current model window for
// -1) is the main model window, narrower than 600 pixels.
int isSmallMainWindow(int windowId);

// Installs the key's entry count and entry mapping for the colour tables' reversal, and the
// recount for the model lists.
void installColorKey();
