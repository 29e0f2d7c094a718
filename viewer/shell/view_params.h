// View parameters, the model box, slice ranges and cut positions.
//
// The model box (gModelBounds) is what the primary model spans; the grid cut state
// (gGridCut) its node lattice and the cut and chair positions; the slice ranges
// (gDataCutRanges) the limits the slicers move within. Each model window keeps its own
// view (azimuth, inclination, zoom, look point) in its WindowRecord; the setters here
// change one window (and its side-by-side stereo partner) or every model window (id -1).
//
// The view globals (gView) hold the view of the window being drawn, or of the main model
// window between frames; clone windows never write them. Scene geometry is drawn relative to
// the model centre: subtract the centre in double precision before anything becomes float,
// so that coordinates far from the origin (UTM eastings and northings) do not jitter.
#pragma once

struct WindowRecord;

// ---- records -----------------------------------------------------------------------------------

// The view of the window being drawn (or of the main model window), and the view defaults.
struct ViewGlobals {
    float defaultZoom = 3.0f;            // restored by resetZoom (perspective on)
    float dialAzimuth = 65.0f;           // VIEW menu dials, applied by applyAzimuth ...
    float dialInclination = 35.0f;       // ... and applyInclination
    float azimuth = 65.0f;
    float inclination = 35.0f;
    double eyePoint[3] = {0.0, 0.0, 0.0};  // relative to the model centre, z exaggerated
    double lookPoint[3] = {0.0, 0.0, 0.0}; // z in the displayed sense
    float zoom = 3.0f;
    float parallelZoomFactor = 0.85f;    // used by the zoom reset without perspective
    float fieldOfViewPerspective = 40.0f;
    float fieldOfViewParallel = 0.1f;
    double viewDistance = 0.0;           // of the eye from the model centre
};
extern ViewGlobals gView;

struct ModelBounds {
    float zExaggeration = 1.0f;
    double minimum[3] = {0.0, 0.0, 0.0};
    double maximum[3] = {1.0, 1.0, 1.0};
    double minusHalfRange[3] = {-0.5, -0.5, -0.5};
    double plusHalfRange[3] = {0.5, 0.5, 0.5};
    double center[3] = {0.5, 0.5, 0.5};
    double range[3] = {1.0, 1.0, 1.0};
    double viewRadius = 0.0;
};
extern ModelBounds gModelBounds;

// Node counts, slice steps, cut indices (1-based) and cut positions relative to the model
// centre, per axis.
struct GridCutState {
    int nodeCount[3] = {2, 2, 2};
    double step[3] = {1.0, 1.0, 1.0};
    int lowerIndex[3] = {1, 1, 1};
    int upperIndex[3] = {2, 2, 2};
    int chairIndex[3] = {1, 1, 1};
    double lower[3] = {0.0, 0.0, 0.0};
    double upper[3] = {0.0, 0.0, 0.0};
    double chair[3] = {0.0, 0.0, 0.0};
    // The cut positions as fractions of the axis extent above the slicing minimum.
    double lowerFraction[3] = {0.0, 0.0, 0.0};
    double upperFraction[3] = {1.0, 1.0, 1.0};
    double chairFraction[3] = {0.5, 0.5, 0.5};
    int sliceChanged[3] = {0, 0, 0};
};
extern GridCutState gGridCut;

// The limits of slicing per axis, with centre, range and centred limits.
struct DataCutRanges {
    double lower[3] = {0.0, 0.0, 0.0};
    double upper[3] = {1.0, 1.0, 1.0};
    double center[3] = {0.5, 0.5, 0.5};
    double range[3] = {1.0, 1.0, 1.0};
    double minusHalf[3] = {-0.5, -0.5, -0.5};
    double plusHalf[3] = {0.5, 0.5, 0.5};
};
extern DataCutRanges gDataCutRanges;

// Absolute positions saved before an extents change (updateCutBounds) and put back, clamped
// into the new box, by clampCutPositions. A lower cut at the first node is -1e20, an upper
// cut at the last node 1e20.
struct SavedCutBounds {
    double cursor[3] = {0.0, 0.0, 0.0};
    double lower[3] = {-1e20, -1e20, -1e20};
    double upper[3] = {1e20, 1e20, 1e20};
    double chair[3] = {0.0, 0.0, 0.0};
    double eyeDistance = 0.0;  // zoom x view radius
};
extern SavedCutBounds gSavedCutBounds;

// The 3D cursor position relative to the model centre, owned by viewer/commands/cursor3d.h:
// move it through its setters there, which keep the mark values and the query in step.
extern double gCursor3dPosition[3];

// Local coordinates (vue keyword local lives in gDisplaySettings): the XY origin, the model's
// minimum x and y when local mode was entered.
extern double gLocalOrigin[2];
// The model centre in world coordinates: gModelBounds.center with a local origin's shift
// undone (what the drawings of grids and frames subtract from world points).
void modelCentreInWorld(double out[3]);

// Z-contour range and interval (zcfcmin, zcfcmax, cfcinterval).
struct ZContourSettings {
    double minimum = -0.5;
    double maximum = 0.5;
    double interval = 0.1;
};
extern ZContourSettings gZContours;

// Whether the user typed each axis's tick interval (cleared when the slice steps change).
extern int gTickIntervalTyped[3];

// The slice target (vue keyword manipmenuprimary): 1 the primary model, 0 the 3D grid; and
// whether slicing acts on the 3D grid.
extern int gSliceTargetPrimary;
extern int gSliceTargetGrid;

// Tick intervals and reference values per axis (xtickinterval ..., xtickrefval ...).
struct TickSettings {
    double interval[3] = {1.0, 1.0, 1.0};
    double reference[3] = {0.0, 0.0, 0.0};
};
extern TickSettings gTickSettings;

// ---- model box ---------------------------------------------------------------------------------

// Zero-range axes (one node of a grid, a flat model) keep their range of 0 in the model box;
// every division by a range or by a node count goes through these guards.
// The range of an axis for dividing by: the range, or 1 where it is 0.
double definedRange(double range);
// The slice step of an axis: range / (node count - 1), or 0 for fewer than two nodes.
double sliceStepOf(double range, int nodeCount);
// Whether the primary model's Z unit is a positive code carrying the depth flag.
bool isDepthZUnit();

// Stores the box (min x, min y, min z, max x, max y, max z) with its ranges, half ranges,
// centre and view radius; raises every model window's view-changed flag. A box beyond the
// coordinates' range (the model's own, or the margin around its data) is held within it, so
// that every bound, cut and position derived from it is written and read back; a model that
// reaches beyond it is said so.
void setModelExtents(double minX, double minY, double minZ, double maxX, double maxY, double maxZ);
// Z exaggeration = x; the view radius follows; every model window's view-changed flag raised.
// An exaggeration above 0 is held within its range as a vue file states it (x times the unit
// ratio): one that a flat, thin or tall model would make is kept at the range's end.
void setZExaggeration(float x);
// The Z exaggeration nearest to x (as held, before the unit ratio) within its range; 0 and
// below are left as they are. *limited (when given) tells whether x was beyond the range.
float limitZExaggeration(float x, bool* limited);
// Stores the three node counts.
void setGridDimensions(int nx, int ny, int nz);
// Copies the model box into the slice ranges; a rotated or 3D frame of the model
// transform's Space gives x and y from 0 to the frame's lengths.
void setSliceRangesToExtents();
// Sets the slice target and the 3D-grid switch (the primary being a 3D grid sets both).
void setSliceTarget(int target, int reinitMenus);

// ---- cuts --------------------------------------------------------------------------------------

// Lower, upper and chair cut positions of an axis (world position; kept relative to the
// model centre) with their fractions of the axis extent.
void setSliceMin(int axis, double position);
void setSliceMax(int axis, double position);
void setChairSlice(int axis, double position);
// Marks the cuts changed: the six slice-changed flags, with primary the faces model's display
// list, with grid the 3D grid's slices; the range box follows the cuts and every data file
// is asked to recompute its positions.
void markSlicesChanged(int primary, int grid);
// Moves every cut position onto its slice step (the nearest node, halfway going up) with
// the cut indices; then as markSlicesChanged(1, 1).
void snapSlicesToSteps();
// The 1-based node index nearest a position of an axis with that minimum, extent and node
// count: trunc((p - min) / extent x (n - 1) + 0.5) + 1 in single precision; 1 for n < 2.
int snapToSliceIndex(double position, double minimum, double extent, int nodeCount);
// Saves the absolute cursor, cut and chair positions and the eye distance.
void updateCutBounds();
// Puts the saved positions back, clamped into the new box and slice ranges; the range box
// follows, and the main window's zoom keeps the eye at its saved absolute distance.
void clampCutPositions();
// After the model box or the node counts changed outside a primary load: steps, cut
// indices and positions, slice ranges, tick intervals and Z contours recomputed.
void updateSliceSteps();

// ---- local coordinates -------------------------------------------------------------------------

// Subtracts the local origin from the x and y limits of a box (min x, max x, min y, max y,
// min z, max z).
void shiftByLocalOrigin(double box[6]);
// Moves the model box (and unless the frame is rotated the slice ranges) so that the model's
// minimum corner is the XY origin; shiftExtentsFromLocal moves them back.
void shiftExtentsToLocal();
void shiftExtentsFromLocal();
// Switches local mode on or off: the switch set, extents shifted, the main window's look
// point moved with them, menus 1, 2 and 19 rebuilt, change flags 7, 8, 9 raised. Only the
// switch when the coordinates are already so.
void enterLocalCoordinates();
void leaveLocalCoordinates();
// Whether the extents and the look point are held relative to the local origin now.
bool localExtentsShifted();
// The coordinates alone moved to the local origin (a new origin at the model's minimum) or
// back to world, without the switch, the menus or the change flags; nothing when already so.
void enterLocalFrame();
void leaveLocalFrame();
// After local mode changed: menus 1, 2 and 19 rebuilt, change flags 7, 8, 9 raised.
void showLocalModeChange();
// World coordinates while it lives, local ones again after when they were; local mode itself
// stays on: for writing a vue file, drawing a 3D grid or plotting annotation in world
// coordinates without the user's menus being rebuilt.
class WorldCoordinatesScope {
public:
    WorldCoordinatesScope();
    ~WorldCoordinatesScope();
    WorldCoordinatesScope(const WorldCoordinatesScope&) = delete;
    WorldCoordinatesScope& operator=(const WorldCoordinatesScope&) = delete;

private:
    bool shifted_;
};

// ---- views of the model windows ----------------------------------------------------------------

// Window rule: id -1 sets every model window; one id sets that window and, in side-by-side
// stereo, its partner. Each raises the view-changed flag of the windows it sets.
void setAzimuth(float angle, int id);
void setInclination(float angle, int id);
void setZoom(float zoom, int id);
// The zoom nearest to zoom that the view keeps: as a vue file states it (zoom / the default
// zoom) between the inverse of the largest factor and the largest factor, so that every
// zoom the keys, drags and switches reach is written and read back. *limited (when given)
// tells whether zoom was beyond that range.
float limitZoom(float zoom, bool* limited);
// The look point nearest to look (x, y, z as a window record holds them, z not mirrored)
// whose coordinates, as a vue file states them, lie within the look point's range, so that
// every look point a drag reaches is written and read back. *limited (when given) tells
// whether look was beyond that range.
void limitLookPoint(double look[3], bool* limited);
// With mirror set and a depth Z unit of the primary model, z becomes zmin + zmax - z.
void setLookPoint(double x, double y, double z, int mirror, int id);
// The view distance; updates the globals (main window and partner, or -1).
void setViewDistance(double distance, int id);
// The view-changed flag only.
void setViewChanged(int value, int id);
// Whether window id's view changed since its last frame (0 for an id without record).
int isViewChanged(int id);
// The colour-key shown flag (visible flag of the window's info box) and the key type.
void setInfoLineFlag(int value, int id);
void setInfoBoxFlag(int value, int id);
// The cut octant and the cut side of the eye (set with every frame's eye geometry).
void setWindowCutOctant(int x, int y, int z, int id);
void setWindowAxesOctant(int x, int y, int z, int id);
// Copies the window's azimuth, inclination, zoom, look point and view distance into gView;
// nothing for an id without a record.
void copyViewToGlobals(int id);
// Look x, y, or the displayed look z (zmin + zmax - z for a depth Z unit); 0 for other axes.
double getLookCoordinate(const WindowRecord& record, int axis);

// The zoom a reset gives: 3 with perspective, else 3 x 40 / (0.85 x 0.1).
float defaultResetZoom();

// ---- menu side ---------------------------------------------------------------------------------

// What the view commands show in the menus. The menu system installs these; a null entry
// does nothing, so the view works before the menus are built.
struct ViewMenuHooks {
    // The VIEW menu's azimuth (0) or inclination (1) dial set to angle; with redraw, the
    // dial and its value text redrawn when the VIEW menu is on show.
    void (*setDialAngle)(int dial, float angle, int redraw) = nullptr;
    // The VIEW menu's look-point field of an axis set to value (and redrawn when on show).
    void (*setLookField)(int axis, double value) = nullptr;
    // The VIEW menu's Z exaggeration field.
    void (*setZExaggerationField)(double value) = nullptr;
    // The AXES menu's axis-label entry available or greyed (redrawn when on show).
    void (*setAxisLabelEntryAvailable)(int available) = nullptr;
    // The front-side marks of the slice sliders redrawn.
    void (*refreshSliceSliders)() = nullptr;
};
extern ViewMenuHooks gViewMenuHooks;

// ---- VIEW menu and reset callbacks ---------------------------------------------------------------

// setAzimuth / setInclination of the dial value on the event window; change flags raised.
void applyAzimuth();
void applyInclination();
// Zoom of every model window back to defaultResetZoom(); returns 1.
int resetZoom();
// The Z exaggeration of the primary model's load back; returns 1.
int applyZExaggeration();
// Look point of window id to the model centre: 0 when it is there already, else 1.
int centerLookPoint(int id);
// Puts a new clone's view (default zoom, look point at the model centre) into its record;
// installed as gCloneViewSetup by installViewParameters.
void setupCloneView(WindowRecord& record);
void installViewParameters();
