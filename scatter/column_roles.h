// Column roles of a data file: which column is x, y, z, the line id, the Z columns, the
// symbol attributes, the feature, the time and the property, and which columns no role
// took.
//
// When a data model is built, every column of its header is offered to the role groups in
// a fixed order (coordinates, property, symbol attributes, time, feature, disk, focal
// mechanism, well deviation, four-corner, vector); the first group whose names match the
// column's (data/field_def.h fieldNameMatches: whole names, case ignored, the text inside
// parentheses when there are any) takes it and may rewrite its units code, and a column
// that none takes is unclaimed. A group refers to its columns by their place in the
// header's field list, which stays valid when columns are appended. The glyph groups (disk,
// focal mechanism, well deviation, four-corner, vector) are in scatter/glyph_roles.h; the
// per-point records of every group in scatter/point_records.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "color/color_tables.h"

struct FieldDef;
class ModelData;
class DataPoint;

// A column reference: the column's index in the header's field list, or none.
constexpr int kNoColumn = -1;

// How a claim treats a column's units code.
enum class ClaimUnits {
    Text,        // -2 whatever the header said
    Integer,     // -3
    Real,        // kept, except that -2 and -3 become -1
    Coordinate,  // kept, except that -2 becomes -1
    AsDeclared,  // kept
};
void applyClaimUnits(FieldDef& column, ClaimUnits units);

// The role group kinds, as ModelData::addColumn numbers them and as claims report them.
enum RoleKind : int {
    kRoleNone = 0,
    kRoleCoordinate = 1,
    kRoleFeature = 2,
    kRoleProperty = 4,
    kRoleSymbol = 8,
    kRoleTime = 16,
    kRoleDisk = 32,
    kRoleFocalMechanism = 64,
    kRoleWellDeviation = 128,
    kRoleFourCorner = 256,
    kRoleVector = 512,
    kRoleUnclaimed = 1024,
};

// ---------------------------------------------------------------------------------------
// Coordinates and Z columns
// ---------------------------------------------------------------------------------------

// Slots of the coordinate group.
enum : int { kCoordinateX = 0, kCoordinateY = 1, kCoordinateZ = 2, kCoordinateLineid = 3 };

struct CoordinateRole {
    explicit CoordinateRole(ModelData* model) : owner(model) {}

    ModelData* owner;
    int x = kNoColumn;
    int y = kNoColumn;
    int z = kNoColumn;
    int lineid = kNoColumn;
    std::vector<int> zColumns;  // the columns whose values are the points' Z values
    int zCount = 0;
    int pickX = 0;
    int pickY = 0;
    int pickZ = 0;
    int pickLineid = 0;
    std::vector<int> zPicks;    // one pick switch per Z column
    int xFromFile = 0;          // 1 claimed from the file, 0 added by the program
    int yFromFile = 0;
    int zFromFile = 0;

    // Takes the column when it is "x", "y", "z" ("tvdss" too in a .path file, type 69), each
    // as a coordinate, or "lineid" as text; 1 when taken.
    int claim(int fileType, int column);
    // The column of slot 0..3, or none.
    int slotColumn(int slot) const;
    // Adds a column named name to the header for slot 0..2 (units -1, fromFile as given) or
    // slot 3 (text; the model's line-id list is made when missing). A negative slot does
    // nothing.
    void setField(int slot, const char* name, int fromFile);
    // Pick switches of x, y, lineid and every Z column on, z off.
    void selectAll();
    // 1 when value equals the null value of the slot's column (isNearlyEqual).
    int isNullValue(int slot, double value) const;

    // ---- the Z columns ----
    // Chooses the Z columns: with four-corner or vector columns the z column alone; else by
    // the candidates (the z column, the time column, the unclaimed columns that can serve),
    // the requested names (a text of double-quoted names) or the user's choice in the
    // "Z fields" list at position (screen x and y; null: at the pointer), asked again while
    // the chosen columns' units disagree. 7 with the Z columns set, 8 for a .pdat file
    // without z, 0 when none was chosen (or nothing can serve).
    int applyZFields(const char* requestedNames, const int* position);
    // 7 when a z column exists; else 8 for a .pdat file; else 7 when a time column or an
    // unclaimed Z candidate exists; else 0.
    int checkZ() const;
    // The candidates, numbered: 0 the z column (when there is one), then the time column
    // (when there is one), then every unclaimed column in list order (kNoColumn for one that
    // cannot serve). Each entry is a header column.
    std::vector<int> zCandidates() const;
    // Marks (flags[n] = 1) every candidate whose name equals a double-quoted name of text,
    // ignoring case; an opening quote without its closing one ends the list. The number
    // marked.
    int parseZFieldNames(const char* text, std::vector<int>& flags) const;
    // The "Z fields" list: one check row per candidate, run until "No more selections";
    // flags[n] = 1 for every chosen candidate. The number chosen.
    int chooseZFields(const int* position, std::vector<int>& flags) const;

    // ---- pick texts (a new text; " " for a null value; none for an index out of range) ----
    // 0 x, 1 y, 2 the z column's value (origin added, 10 significant digits), 3 the name of
    // the point's line.
    std::optional<std::string> formatValue(const DataPoint& point, int i) const;
    // Z value i with the origin's z added.
    std::optional<std::string> formatZValue(const DataPoint& point, int i) const;
};

// ---------------------------------------------------------------------------------------
// Symbol attributes
// ---------------------------------------------------------------------------------------

// The 27 slots of the symbol-attribute group, in slot order.
enum SymbolSlot : int {
    kSlotBorelabel = 0, kSlotComment, kSlotCommonid, kSlotContourid, kSlotDatpt, kSlotDip,
    kSlotDipazm, kSlotFault, kSlotFaultblock, kSlotIntersectAngle, kSlotIntersectSurface,
    kSlotLinecol, kSlotMd, kSlotRadius, kSlotRelativeDip, kSlotShotpt, kSlotStraight,
    kSlotSymbol, kSlotSymcolor, kSlotSymdatasize, kSlotSymradius, kSlotSymsize, kSlotSymtrans,
    kSlotTraverse, kSlotWellid, kSlotZonecol, kSlotZoneid,
};
constexpr int kSymbolSlotCount = 27;

// How a slot's value is kept in a point and read from a record.
enum class SlotValue : unsigned char { Text, Float, Double, Integer };
struct SymbolSlotInfo {
    const char* name;
    SlotValue value;    // kept as
    bool readAsFloat;   // a double slot read as a float (symdatasize, symradius)
    ClaimUnits units;   // claimed as
    int index;          // the slot's place among the record's values of its kind
};
extern const SymbolSlotInfo kSymbolSlots[kSymbolSlotCount];

struct SymbolRole {
    // No columns; the default pick switches (all on but linecol, symbol, symcolor, symtrans).
    explicit SymbolRole(ModelData* model);

    ModelData* owner;
    int columns[kSymbolSlotCount];
    int picks[kSymbolSlotCount];

    // Takes a column named by a slot ("commonid" tested before "comment"); 1 when taken.
    int claim(int column);
    int hasAny() const;
    // Adds a column the file lacks for slot 0..26: real slots units -1, integer slots -3,
    // text slots -2 (20 characters wide in a fixed-column file). Faultblock makes the
    // fault-block list and then, like wellid, the line-id list when they are missing.
    void addColumn(int slot, const char* name);
    void setDefaultPickFlags();
    // The slot's value of the point: texts as they are, floats by formatFloat, doubles with
    // 10 significant digits, integers "%d"; wellid is the line name when the model has no
    // lineid column. " " for a null value; none above slot 26.
    std::optional<std::string> formatValue(const DataPoint& point, int slot) const;
};

// ---------------------------------------------------------------------------------------
// Features
// ---------------------------------------------------------------------------------------

constexpr int kFeatureColorCount = 64;

struct FeatureRole {
    explicit FeatureRole(ModelData* model) : owner(model) {}

    ModelData* owner;
    int colorColumn = kNoColumn;  // "featurecol", integer
    int nameColumn = kNoColumn;   // "featureid" or "feature", text
    int pickColor = 1;
    int pickName = 1;
    int useCounts[kFeatureColorCount + 1] = {};  // [n]: points of colour n (1..64)

    // Takes "feature" or "featureid" (text), then "featurecol" (integer); 1 when taken.
    int claim(int column);
    int hasAny() const;
    // Kind 0 adds the colour column, kind 1 the name column (12 wide in a fixed-column
    // file); the name column also makes the feature list and gives every point without a
    // feature record one (no name, no colour), counted in the list. Other kinds: nothing.
    void addColumn(int kind, const char* name);
    // The smallest colour 1..64 no point uses, or 0 when all are used.
    int firstUnusedColor() const;
    // 0 the colour number, 1 the feature name; " " when null; none for other i.
    std::optional<std::string> formatValue(const DataPoint& point, int i) const;
};

// ---------------------------------------------------------------------------------------
// Time and property (their animation and colouring live with the drawing)
// ---------------------------------------------------------------------------------------

struct TimeRole {
    explicit TimeRole(ModelData* model) : owner(model) {}

    ModelData* owner;
    int column = kNoColumn;  // "time"
    int pick = 1;
    int timeOrder = 1;       // 1 increasing along every line, 2 some equal, 3 decreasing
    float timeMin = 0.0f;
    float timeMax = 0.0f;
    int running = 0;
    int firstFrame = 1;
    float currentTime = 0.0f;
    float timeStep = 0.0f;
    int stepNumber = 0;

    // Takes "time" (a text or integer column is read as real); 1 when taken.
    int claim(int column);
    int hasColumn() const { return column != kNoColumn; }
    // Slot 0: the point's time by formatFloat, " " when null; none for another slot.
    std::optional<std::string> formatValue(const DataPoint& point, int slot) const;

    // ---- the time animation (scatter/time_animation.cpp; hooks there) ----
    // The time order, range and step from the lines' times (a new data set without values
    // asks for the range); every line's cursor back at its first point.
    void analyzeTimes();
    // Asks for time min and time max on the prompt line.
    void promptTimeRange();
    // The step a time range starts with: a tenth of it, held as a float above 0 (a range
    // whose tenth is below the smallest float steps by the whole range; no range by 1).
    float defaultTimeStep() const;
    // Current time min, running, first frame, step 0, the frame clock restarted.
    void startAnimation();
    // Growing lines: drawing into the main window's front buffer, one step per frame,
    // the redraw after a step back, and the cursors reset at the end.
    void beginPointSequence();
    // 1 when the step drew its frame (the last one too), 0 when it ended without drawing
    // (Escape).
    int stepPointSequence();
    void redrawToCurrentTime();
    void endPointSequence();
    // Front points: one frame inside the scene draw, and the points of that frame.
    void drawAnimationFrame();
    void drawFrontPoints();
    // Every line's cursor at its first point with a Z value, with the used flag.
    void resetCursors(int used);
};

// The property column of a .pdat file with its levels, shown range and colours. The
// property set of the scene forwards the user's changes to these setters; change bits go
// to the owning model (4 the range filter, 2 the colours, 0x10 the tubes).
//
// Level indices: 0 stands for -HUGE_VAL, levelCount() + 1 for +HUGE_VAL and i in 1..count
// for levels[i - 1]. A value's class is the number of levels that do not exceed it (at
// most 63 while some level is greater, levelCount() when none is).
struct PropertyRole {
    explicit PropertyRole(ModelData* model) : owner(model) {}
    ~PropertyRole();
    PropertyRole(const PropertyRole&) = delete;
    PropertyRole& operator=(const PropertyRole&) = delete;

    ModelData* owner;
    int column = kNoColumn;  // the property column
    int pickShown = 1;
    std::vector<double> levels;
    std::vector<double> initialLevels;
    int explicitLevels = 0;
    float valueMin = 0.0f;
    float valueMax = 0.0f;
    double lowerValue = 0.0;
    double upperValue = 0.0;
    int lowerIndex = 1;
    int upperIndex = 1;
    int side = 1;            // 1 values inside the range are shown, 0 those outside
    int colorStart = 1;
    int colorStep = 1;
    std::string colorFile;
    RgbColor colorTable[kColorTableSize] = {};
    int continuous = 0;

    int levelCount() const { return static_cast<int>(levels.size()); }

    // ---- the column ----
    // In a .pdat file (type 71) only: takes the column "p"; a text or integer column is
    // read and written as a real. 1 when taken.
    int claim(int column);
    // Unless skip is set: appends a real column named name to the header and makes it the
    // property column (12 characters wide after the last used column in a fixed-column
    // file).
    void addColumn(int skip, const char* name);
    // Chooses the property column: a requested name (case ignored) among the claimed "p"
    // and the candidates; else the claimed "p" alone, the only candidate, the time column,
    // or the user's choice in the "P fields" list at position (null: the pointer). Warnings
    // (16 no field to select, 17 none matching the requested name) go to message. 7.
    int selectColumn(const char* requestedName, const int* position, std::string* message);
    // The "P fields" list: the current column, the time column and every candidate; the
    // chosen column, or kNoColumn for "No selection".
    int buildColumnMenu(const int* position);
    // Column index 0: " " for a null value, else 6 significant digits; none otherwise.
    std::optional<std::string> formatValue(const DataPoint& point, int i) const;

    // ---- levels and range ----
    // Replaces the levels; the shown range is not touched.
    void setLevels(const std::vector<double>& values);
    // Replaces the levels and their initial copy, shows every value (indices 0 and
    // count + 1, side 1); change bit 4 when an index changed.
    void setLevelsAndResetRange(const std::vector<double>& values);
    // First set-up after loading: shared levels and colours of a property of the same name
    // (asked for models added as data files), else nice levels over the value range and
    // the default colours spread over them.
    void initLevels();
    // valueMin and valueMax over every non-null property value (0 and 0 without any).
    void computeValueRange();
    void setLowerLevelIndex(int index);
    void setUpperLevelIndex(int index);
    double lowerLevelValue() const { return levelValue(lowerIndex); }
    double upperLevelValue() const { return levelValue(upperIndex); }
    // The value of a level index by the convention above.
    double levelValue(int index) const;
    // Shows every value: indices 0 and count + 1, side 1; change bit 4.
    void resetRange();
    // side 1 shows the values inside the range, 0 those outside; change bit 4 when it
    // changes.
    void setColorMode(int newSide);
    void setColorStart(int start);
    void setColorStep(int step);

    // ---- colours ----
    // Loads the colour file (null: "defaults"); a file that cannot be read leaves the
    // table as it was. The name becomes colorFile.
    void loadColorTable(const char* name);
    void setColorTable(const RgbColor table[kColorTableSize]);
    // The default table, its colours spread over the level classes.
    void resetColorTable();
    // The table entry of class k: (k x step + start - 1) modulo 64, taken into 0..63.
    int colorIndex(int k) const;
    // The class of a value.
    int levelClass(double value) const;
    // 1 when the value is shown by the range: a null always; side 1 inside [lower, upper],
    // side 0 at or beyond a bound.
    int isShown(double value) const;
    // The colour of a value: the grid's table when continuous, else the table entry of its
    // class; a null value is grey (170).
    RgbColor valueColor(double value) const;

private:
    // Change bits 2 and 0x10 when the model is coloured by property.
    void markColorsIfShown();
};

// ---------------------------------------------------------------------------------------
// Unclaimed columns
// ---------------------------------------------------------------------------------------

struct UnclaimedFields {
    explicit UnclaimedFields(ModelData* model) : owner(model) {}

    ModelData* owner;
    std::vector<int> columns;  // in header order
    std::vector<int> flags;    // pick flag per column, 0 when added

    int count() const { return static_cast<int>(columns.size()); }
    // Appends the column with flag 0; 1.
    int add(int column);
    // Takes the column out, keeping the order; nothing when it is not in the list.
    void remove(int column);
    // The position of the column in the list, or -1.
    int indexOf(int column) const;
    // Column i is numeric and its whole name (case ignored) is none of "row", "column" and
    // "dogleg".
    int isZColumnCandidate(int i) const;
    int hasZColumnCandidate() const;
    // The same, and not "kb".
    int isPropertyColumnCandidate(int i) const;
    // Column i's value of the point by its type: "%d", the text, or 10 significant digits;
    // " " for a null value; none out of range.
    std::optional<std::string> formatValue(const DataPoint& point, int i) const;
};
