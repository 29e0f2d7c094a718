// The property set: the properties that the loaded models offer and the display state of
// the active one.
//
// Three kinds of model can carry a property coloured by levels: the faces model (kind 38,
// its property volumes), the 3D grid (kind 6) and property data files (kind 71). Each keeps
// its own PropertyDisplayState (levels, shown range, isosurface side, continuous colouring,
// colour start and step, colour file, 64-entry table). gPropertySet lists the offered
// properties by name (compared without case) and group (0 property, 1 seismic), with the
// faces model's generic "Face" property first; it mirrors the active property's state for
// menus, info box and state files, and forwards each change to every model that shows a
// property of the same name, so that those models stay alike.
//
// The 3D grid and the data files take part through PropertyDisplay objects they register
// (setGridPropertyDisplay, the data-file source); the faces model's state is
// gPropertySetState.
#pragma once

#include <string>
#include <vector>

#include "color/color_tables.h"

// ---------------------------------------------------------------------------------------
// One model's display state of its property
// ---------------------------------------------------------------------------------------

struct PropertyDisplayState {
    std::vector<double> levels;          // level values, ascending
    std::vector<std::string> labels;     // one per level (6 significant digits)
    std::vector<double> levelCopy;       // the owner's copy of its levels (3D grid)
    std::vector<double> savedLevels;     // initial levels (3D grid)
    std::vector<double> ownLevels;       // the levels the model made for itself on loading
                                         //   (what "Reset P values" goes back to)
    int initialContinuous = 0;           // continuous flag the levels were made with
    int isoSurfaceSide = 1;              // 1 inside, 0 outside
    int continuous = 0;                  // continuous colouring
    int explicitLevels = 0;              // levels come from an explicit list
    int lowerIndex = 0;                  // shown range as level indices: 0 below the first
    int upperIndex = 1;                  //   level, count + 1 above the last
    double lowerValue = 0.0;             // shown range as values
    double upperValue = 0.0;
    double belowValue = 0.0;             // value of index 0 (the grid minimum)
    double aboveValue = 0.0;             // value of index count + 1 (the grid maximum)
    int colorStart = 1;                  // first colour-table index (1-based)
    int colorStep = 1;                   // step between levels
    std::string colorFile;               // colour-file name ("" none)
    RgbColor colorTable[kColorTableSize] = {};

    int levelCount() const { return static_cast<int>(levels.size()); }
};

// What changed, told to the owner of a display state.
enum PropertyChange : int {
    kPropertyRangeChanged = 1,       // indices, values or side
    kPropertyLevelsChanged = 2,      // level values
    kPropertyColorsChanged = 4,      // table, start, step or file
    kPropertyContinuousChanged = 8,  // continuous flag
};

class PropertyDisplay {
public:
    virtual ~PropertyDisplay() = default;
    // 38 faces, 6 3D grid, 71 property data file.
    virtual int kind() const = 0;
    virtual std::string propertyName() const = 0;
    // The property's group: the grid's seismic flag; 0 for faces and data files.
    virtual int group() const { return 0; }
    virtual PropertyDisplayState& display() = 0;
    // The model is the primary model of the current file-cycle entry.
    virtual bool isPrimary() const { return false; }
    // The file shown in the property menu (base name).
    virtual std::string fileLabel() const { return std::string(); }
    // The unit of the property for display.
    virtual std::string unitLabel() const { return std::string(); }
    // A data set made in the program and never saved (it is not written to state files).
    virtual bool isNewDataSet() const { return false; }
    // The owner reacts to a change of its state (rebuild, recolour).
    virtual void changed(int /*what*/) {}
    // Resets the shown range to all levels (side 1, lower 0, upper count + 1).
    virtual void resetLevelRange();
    // Reads a colour file (kind 0, or 7 for a seismic grid) into the table.
    virtual void loadColorTable(const std::string& name);
    // Puts the built-in default colours back.
    virtual void resetColorTable();
    // The colour of a value (3D grid); black by default.
    virtual RgbColor colorOfValue(double value) const;
};

// ---------------------------------------------------------------------------------------
// The faces model's property state
// ---------------------------------------------------------------------------------------

extern PropertyDisplayState gPropertySetState;
extern std::string gFacesPropertyUnit;
extern std::string gFacesPropertyName;  // "Face" when the volumes carry no named property

// Where the set finds the models: the faces model (offers its property only when it has
// property volumes, as gFacesModel's volume types tell; the file cycle's current entry names
// its file), the 3D grid (null when none) and the property data files in list order.
// Installed by the owners of the faces model (installFacesPropertySource), the grid and the
// data files; the faces answers of a null source are the installed ones, so that the set's
// own tests may replace them.
struct PropertySources {
    bool (*facesHasPropertyVolumes)() = nullptr;
    std::string (*facesFileLabel)() = nullptr;
    PropertyDisplay* (*grid)() = nullptr;
    void (*dataFiles)(std::vector<PropertyDisplay*>& out) = nullptr;
};
void setPropertySources(const PropertySources& sources);
void installFacesPropertySource();
const PropertySources& getPropertySources();
// The faces model's display (kind 38, state gPropertySetState).
PropertyDisplay* facesPropertyDisplay();

// ---------------------------------------------------------------------------------------
// The set
// ---------------------------------------------------------------------------------------

constexpr int kMaxProperties = 1024;

struct PropertyMenuRows {
    std::vector<std::string> labels;
    std::vector<int> kinds;
    std::vector<int> groups;
    std::vector<int> setIndices;
};

class PropertySet {
public:
    PropertySet() = default;

    // ---- listing ------------------------------------------------------------------------------

    // Rebuilds the list from the loaded models (faces "Face" first, the others sorted).
    void gatherProperties();
    // gatherProperties; with a listed property also loadActiveDisplay and a key recount.
    // Returns 0 when nothing is listed, else 1.
    int refresh();
    void countModelProperties();
    // Makes the first property of that name (without case) and group active with that kind
    // when a model offers it; loads its display. 1, or 0 with nothing changed.
    int selectActive(const std::string& name, int group, int kind);
    // Copies the active property's display state from its model.
    void loadActiveDisplay();
    // A label of the active property for menus ("name (.kind)", at most 20 characters);
    // "" when the active property's model is gone.
    std::string activeLabel() const;
    // The rows of the active-property menu; returns their count.
    int buildMenuEntries(PropertyMenuRows& rows) const;

    // ---- changes forwarded to the models --------------------------------------------------

    void setLowerLevelIndex(const std::string& name, int kind, int index);
    void setUpperLevelIndex(const std::string& name, int kind, int index);
    void setLowerLevelValue(const std::string& name, int kind, double value);
    void setUpperLevelValue(const std::string& name, int kind, double value);
    void setIsoSurfaceSide(const std::string& name, int kind, int side);
    void setExplicitLevels(int flag);
    void setContinuous(const std::string& name, int group, int flag);
    void setInitialContinuous(const std::string& name, int group, int flag);
    void setColorStart(int start);
    void setColorStep(int step);
    void setColorFileName(const std::string& file);
    // Loads a colour file (or "defaults") for the active property and the models that show
    // it. Returns the status of loadColorFile: 0 read, 1 defaults, 2 the file cannot be
    // read, 3 a line does not parse; on 2 and 3 nothing changes (colours, file name, reversal).
    int loadColorTable(const std::string& file);
    void applyColorTable();
    void resetColorTable(int propertyIndex);
    // Replaces the levels of the named property everywhere; with spread the key colours are
    // spread over count + 1 colours.
    void setLevels(const std::string& name, const std::vector<double>& values, int spread, int explicitFlag);
    // Resets the shown range of the models of that name and kind (empty name: all models).
    void resetRange(const std::string& name, int kind);

    void setActiveLowerLevelIndex(int index);
    void setActiveUpperLevelIndex(int index);
    void setActiveLowerValue(double value);
    void setActiveUpperValue(double value);

    // ---- queries ----------------------------------------------------------------------------

    // Colour-table index 0..63 of level i of the named property (step and start of the
    // model that shows it: faces, then grid, then the first data file); 0 when none.
    int colorIndex(const std::string& name, int i) const;
    RgbColor gridColorAt(double value) const;
    int hasLevels(const std::vector<double>& values) const;
    double levelValueAt(int index) const;
    int levelIndexOf(double value) const;
    int nearestLevel(const std::string& name, double value) const;
    void setReversedColors(int flag);
    // The colour files every model's property display names (faces, grid, data files), "" and
    // the defaults left out: the property tables in use.
    std::vector<std::string> shownColorFiles() const;
    // The property tables' files stay held while a display names them: every other file a
    // property table was read from or saved to is let go.
    void releaseUnshownColorFiles() const;
    // Levels, table, file, start and step another model of that property name offers, for
    // a new grid or data file at path. Returns the count (0 when nothing is shared).
    int takeSharedLevels(const std::string& path, const std::string& propertyName, std::vector<double>& values,
                         RgbColor table[kColorTableSize], std::string& colorFile, int& start, int& step);
    void syncContinuousLevels(const std::string& name, int group, int toContinuous);
    void toDiscreteLevels();
    void toContinuousLevels();
    // Asks for a property range; 1 with minimum < maximum, 0 when the user gave no answer.
    int promptPropertyRange(double& minimum, double& maximum);

    // ---- the fields --------------------------------------------------------------------------

    int count() const { return static_cast<int>(names.size()); }
    const std::string& activeName() const;
    int activeGroup() const;

    std::vector<std::string> names;
    std::vector<int> groups;
    std::vector<int> reversed;
    int activeIndex = 0;
    int activeKind = 0;
    std::string unitLabel;
    int modelPropertyCount = 0;
    PropertyDisplayState mirror;  // the active property's display state

private:
    PropertyDisplay* activeDisplay() const;
    // Every model display that shows the named property (faces, grid, data files in order).
    std::vector<PropertyDisplay*> displaysOf(const std::string& name) const;
    void setLevelsInto(PropertyDisplayState& state, const std::vector<double>& values) const;
    void replaceActiveLevels(const std::vector<double>& values);
    bool listedBefore_ = false;
};

extern PropertySet gPropertySet;

// 1 when a model of that kind offers the named property in that group.
int isPropertyOffered(const std::string& name, int kind, int group);
// 1 when a property of that kind belongs in state files (faces and grid always; data
// files unless all are new data sets).
int isPropertyKindSaved(const std::string& name, int group, int kind);
// The property of the primary model: its name (empty for none), group and kind.
std::string getCurrentProperty(int& group, int& kind);
// Labels of levels: each value with 6 significant digits.
std::vector<std::string> makeLevelLabels(const std::vector<double>& levels);
