// View parameters, the model box, slice ranges and cut positions.
//
// The model box (gModelBounds) is what the primary model spans; the grid cut state
// (gGridCut) its node lattice and the cut and chair positions; the slice ranges
// (gDataCutRanges) the limits the slicers move within. Each model window keeps its own
// view (azimuth, inclination, zoom, look point) in its WindowRecord; the setters here
// change one window (and its side-by-side stereo partner) or every model window (id -1).
//
// Only the part the loaders and the set-up after a load need exists so far: the records,
// the extents, the Z exaggeration, the slice-range copy, the cut setters and the view
// setters. The local-coordinate mode, the saved cut bounds and the menu side of the view
// commands come with the view and navigation work.
#pragma once

// ---- records -----------------------------------------------------------------------------------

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

// Stores the box (min x, min y, min z, max x, max y, max z) with its ranges, half ranges,
// centre and view radius; raises every model window's view-changed flag.
void setModelExtents(double minX, double minY, double minZ, double maxX, double maxY, double maxZ);
// Z exaggeration = x; the view radius follows; every model window's view-changed flag raised.
void setZExaggeration(float x);
// Stores the three node counts.
void setGridDimensions(int nx, int ny, int nz);
// Copies the model box into the slice ranges; a rotated or 3D frame of the model
// transform's Space gives x and y from 0 to the frame's lengths.
void setSliceRangesToExtents();
// Sets the slice target and the 3D-grid switch (the primary being a 3D grid sets both).
void setSliceTarget(int target, int reinitMenus);

// ---- cuts --------------------------------------------------------------------------------------

// Lower, upper and chair cut positions of an axis (world position; kept relative to the
// model centre).
void setSliceMin(int axis, double position);
void setSliceMax(int axis, double position);
void setChairSlice(int axis, double position);
// Marks the cuts of the primary model and/or the 3D grid changed.
void markSlicesChanged(int primary, int grid);

// ---- views of the model windows ----------------------------------------------------------------

// Window rule: id -1 sets every model window; one id sets that window and, in side-by-side
// stereo, its partner. Each raises the view-changed flag of the windows it sets.
void setAzimuth(float angle, int id);
void setInclination(float angle, int id);
void setZoom(float zoom, int id);
// With mirror set and a depth Z unit of the primary model, z becomes zmin + zmax - z.
void setLookPoint(double x, double y, double z, int mirror, int id);
// The zoom a reset gives: 3 with perspective, else 3 x 40 / (0.85 x 0.1).
float defaultResetZoom();
