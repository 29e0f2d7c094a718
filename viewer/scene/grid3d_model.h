// The 3D grid model: a loaded 3D grid file (.3grd) as the scene shows it.
//
// ModelGrid3d owns the grid library's renderer (Ren3grd) and the display state the viewer
// keeps for it: cut and chair indices, the three planar slices, the property levels with
// their 64-entry colour table and shown range, the rendering mode (cubes, volumetric,
// isosurfaces or slices only) with its per-mode colouring, and the volumetric opacity.
// Changes set dirty marks or a requested mode; draw, once per window and frame, builds
// what they ask for (renderer objects, colour tables, slices) before the renderer draws.
//
// The grid takes part in the shared property set as the display of kind 6: the levels,
// shown range, continuous flag and colours live in its PropertyDisplayState, and the set's
// changes reach it through changed().
//
// The current grid is gGrid3dModel (viewer/scene/model_lists.h); across file cycling a
// copy with the same display state is kept in gGrid3dModelClone and handed to the next
// grid by initView(0). Main thread only; the drawing calls need the window's GL context.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/space.h"
#include "model/model.h"
#include "viewer/scene/property_set.h"

class Ren3grd;

// "<level>: <base name>~has a projection not~consistent with others.": a 3D grid or an
// indicator grid whose projection disagrees with the grids read before it.
std::string projectionDisagreementText(const char* level, const std::string& path);

// Rendering modes.
enum : int {
    kGrid3dCubes = 0,
    kGrid3dVolumetric = 1,
    kGrid3dIsoSurfaces = 2,
    kGrid3dSlicesOnly = 3,
    kGrid3dNoMode = 4  // requested: nothing pending; built: nothing built
};

// Most levels a grid keeps: the colour buffers hold 64 values with the open top.
constexpr int kGrid3dMaxLevels = 63;

// Whether a shown bound stands at a grid value (its minimum or maximum): the grid's values
// and the bounds its renderer compares them with are floats, so a bound that rounds to the
// value's float (or lies within a double's tolerance of it) draws the same picture as the
// value itself. Infinities match only themselves.
bool isAtGridValue(double bound, double gridValue);

// A row of the zone or fault-block pop-up: its label, key (the 1-based number) and check.
struct Grid3dSelectionRow {
    std::string label;
    int key = 0;
    int state = 0;
};

class ModelGrid3d : public Model, public PropertyDisplay {
public:
    // ---- construction and life --------------------------------------------------------------

    // Loads the grid at path (primary: the file cycle's primary model, which sets the
    // scene's model transform; secondary: checked against the primary model's units and
    // projection). status 0 on success; 1 on failure with the message posted (read error,
    // unit mismatch, "Error: %s~entirely null."), the object then only fit for deletion.
    ModelGrid3d(const char* path, int primary, int& status);
    ~ModelGrid3d() override;

    // Sets up the display of a newly loaded grid: box, counts, spacing, cut and chair
    // indices (chair n / 2 + 1), planar slices by the seismic flag, the scene's extents for
    // a primary grid. fresh 0: the display state is then taken from gGrid3dModelClone.
    void initView(int fresh);
    // Replaces gGrid3dModelClone with a copy of this grid's file and display state.
    void cloneCurrent();
    // Moves the x and y of the grid's box and slice positions (local coordinates).
    void shiftXY(double dx, double dy);
    // Takes the display state of gGrid3dModelClone (slice indices per axis, planar slices,
    // chair, levels, range, colours, opacity, indicator path); volumetric is not requested
    // while this grid has an indicator grid.
    void copyDisplayFromClone();
    // Back to the defaults of a fresh load (modes, chair, cuts, colours, range, zones).
    void resetDisplay();
    // Seismic grids slices only with the three planar slices on, others cubes with them
    // off; opacity 0.5; planar positions to the middle.
    void resetRenderMode(int rebuildMenu);
    // Lower indices 1, upper n, chair n / 2; the cuts marked changed.
    void resetSliceIndices();

    // ---- levels, range and colours --------------------------------------------------------

    // Levels given (count > 0, a secondary non-seismic grid sharing another model's property)
    // are taken with the colour table, file, start and step; otherwise computed (63 even
    // levels without the maximum when continuous, nice levels when discrete) with the key
    // colours spread. Then the level copy, the initial levels and the full range.
    void setLevels(const std::vector<double>& values, const RgbColor* table, const std::string& colorFile, int start,
                   int step);
    void setLevelValues(const std::vector<double>& values);
    void saveInitialLevels();
    // "seisdefaults" / "propdefaults": the built-in tables of kind 7 / 0; "" the defaults of
    // the grid's own kind; any other name a colour file of the grid's own kind.
    void loadColorTable(const std::string& name) override;
    void setColorTable(const RgbColor table[kColorTableSize]);
    void setColorFileName(const std::string& name);
    // The default table of the grid's kind with the key colours spread over the levels.
    void resetColorTable() override;
    // The colours of levels 0..count (count + 1 of them).
    std::vector<RgbColor> levelColors() const;
    void setLowerLevelIndex(int index);
    void setUpperLevelIndex(int index);
    // -HUGE_VAL (+HUGE_VAL) for a value nearly equal to the grid minimum (maximum).
    void setLowerValue(double value);
    void setUpperValue(double value);
    // The shown range with the infinities read as the grid's minimum and maximum.
    double displayMin() const;
    double displayMax() const;
    void resetLevelRange() override;
    void setIsoSurfaceSide(int side);
    void setContinuousColors(int flag);
    // The shown range to the renderer's colour table.
    void applyLevelRange();
    // The levels and their colours to the renderer's colour table.
    void applyColors();
    RgbColor colorOfValue(double value) const override;

    // ---- rendering ------------------------------------------------------------------------

    // Refused (nothing changes, returns 0) for volumetric while an indicator grid is
    // attached; otherwise the request for the next draw (1).
    int setRenderMode(int mode);
    // The "3-D grid rendering:" pop-up at the pointer: 1 and the mode when a row was chosen.
    int chooseRenderMode(int& mode);
    void buildRenderer(int mode);
    void dropRenderer(int mode);
    void applySlices();
    // Draws the grid into the current window (id), catching up with every pending change.
    void draw(int windowId);
    void requestRebuild();
    bool hasIndicatorGrid() const;
    // The mode in effect: the requested one, or the built one when nothing is pending.
    int modeInEffect() const { return requestedMode != kGrid3dNoMode ? requestedMode : builtMode; }
    // The nearest hit of the ray from point towards a second point: 1 with the hit point and
    // its distance; 0 on a miss.
    int intersectRay(const double point[3], const double towards[3], double hit[3], double& distance);
    // Whether the grid's own frame is rotated or three-dimensional (its box then runs along
    // the frame's axes, not the world's).
    bool hasRotatedFrame() const { return space.frameKind != kFrameBox; }
    // The map from 0-based node indices (i, j, k) to the scene's drawing coordinates, the
    // world less centre (the model centre in world coordinates), as the grid is drawn: out
    // is a column-major 4 x 4 matrix for glMultMatrixd. Identity without a renderer.
    void indexToScene(const double centre[3], double out[16]) const;

    // ---- slices -----------------------------------------------------------------------------

    // axis 0 X, 1 Y, 2 Z; index 1-based; the location follows ((index - 1) x spacing + min).
    void setSliceMinIndex(int axis, int index);
    void setSliceMaxIndex(int axis, int index);
    void setChairSliceIndex(int axis, int index);
    // Model coordinate of a 1-based index on an axis.
    double locationOf(int axis, int index) const;

    // ---- indicator zones and fault blocks --------------------------------------------------

    // Attaches the indicator grid at path (null: the indicator path kept) with every zone
    // and fault block shown; a primary grid gives the scene its counts. 0; 1 when it cannot
    // be read or does not fit the grid (the grid library's message), the path then cleared.
    // An indicator grid whose projection disagrees with the grids read before it is
    // attached all the same, and that is said in the status box and on standard error.
    int loadIndicatorGrid(const char* path);
    // Whether the attached indicator grid's projection disagreed when it was read.
    bool indicatorProjectionDiffers() const;
    void dropIndicatorGrid();
    // The switches to the renderer (and, for a primary grid, to the scene's first 256 zones
    // and 1024 fault blocks); the renderer objects are made again at the next draw.
    void applyZoneSelection();
    void applyFaultBlockSelection();
    // The rows of the "Display zones:" pop-up (zones from the highest number down) or of the
    // "Display fault blocks:" pop-up (blocks from 1 up).
    std::vector<Grid3dSelectionRow> selectionRows(bool zones);
    // The pop-ups: rows chosen apply at "No more selections", or at once with "   Immediate
    // update" on; a single zone (block) is toggled without a pop-up. 1 when a selection was
    // applied that way, else 0.
    int chooseZones();
    int chooseFaultBlocks();
    // With an indicator grid: every zone and block shown and applied.
    void showAllZonesAndBlocks();
    // The clone's switches when its counts agree (0); 1 when the zone counts differ, 2 when
    // the fault-block counts do (nothing changes).
    int copySelectionFromClone();
    // The same from a given copy (nothing and 0 for null).
    int copySelectionFrom(const ModelGrid3d* kept);

    // ---- the property set's view ------------------------------------------------------------

    int kind() const override { return 6; }
    std::string propertyName() const override { return propertyName_; }
    int group() const override { return seismic; }
    PropertyDisplayState& display() override { return display_; }
    bool isPrimary() const override { return primaryFlag != 0; }
    std::string fileLabel() const override;
    std::string unitLabel() const override { return propertyUnit; }
    void changed(int what) override;

    // ---- fields -------------------------------------------------------------------------------

    std::string indicatorPath;
    std::string propertyUnit;
    std::string propertyName_;
    int seismic = 0;
    int conformal = 0;  // a conformal grid (volumetric rendering is not offered)
    int indicatorLoaded = 0;
    int n[3] = {1, 1, 1};
    double spacing[3] = {0, 0, 0};
    double box[6] = {0, 1, 0, 1, 0, 1};      // model box: x min, x max, y min, y max, z min, z max
    double trueBox[6] = {0, 1, 0, 1, 0, 1};  // the grid's own box when its frame is rotated
    int chairMode = 0, chairShells = 0, chairFreeze = 1, chairCorner = -1;
    // 1-based: lower X Y Z, upper X Y Z, chair X Y Z; and their model coordinates.
    int sliceIndex[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    double sliceLocation[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int planar[3] = {0, 0, 0};
    int planarPosition[3] = {1, 1, 1};
    float gridMinimum = 0.0f, gridMaximum = 0.0f;
    int continuousPerMode[3] = {0, 1, 1};  // cubes, volumetric, isosurfaces
    int faultBlockCount = 1, zoneCount = 1;
    std::vector<int> zoneSwitches, faultBlockSwitches;
    int builtMode = kGrid3dNoMode;
    int requestedMode = kGrid3dNoMode;
    int drawn = 0;
    float opacity = 0.5f;
    int slicesDirty = 0, rangeDirty = 0, opacityDirty = 0, colorsDirty = 0;
    double enclosedVolume = -1.0;  // the last draw's, when the volume display is on
    std::unique_ptr<Ren3grd> renderer;
    Space space{};  // the grid's own Space

private:
    void storeSlice(int slot, int axis, int index);
    void applySelection(bool zones);
    int chooseSelection(bool zones);
    // A level index (clamped to 0..count + 1) and its value: the open ends as infinities.
    void storeLevelIndex(int index, int& storedIndex, int& seenIndex, double& value);
    void spreadLevelColors();
    void computeLevels();
    // The index the property set last left, to tell an index change from a value change.
    int seenLowerIndex_ = 0, seenUpperIndex_ = 0;
    PropertyDisplayState display_;
};

// Connects the 3D grid model to the scene (its two draw layers, the property set, the
// slice markers, the grid sweep, the zone hooks). Called once at start-up.
void installGrid3dModel();
// Deletes gGrid3dModel (null does nothing) and clears it.
void releaseGrid3dModel();
