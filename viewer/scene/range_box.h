// The active range box of the scene: the box against which data points, well displays
// and polygon overlays are clipped. It follows the cut box, widened by the clipping
// distances (except for a data-file primary model, where it is the cut box itself), and
// is also kept in the unit coordinates of the primary model for spaces that are not an
// axis-aligned box.
#pragma once

struct Space;

// What the range box is computed from: the view parameters and slicing state of the
// scene. All positions but the centre are relative to the model centre.
struct RangeBoxInputs {
    double centre[3] = {0, 0, 0};        // model centre per axis
    double lowerCut[3] = {0, 0, 0};      // cut box ("xmincutdata" ...)
    double upperCut[3] = {0, 0, 0};
    double sliceLower[3] = {0, 0, 0};    // slicing limits
    double sliceUpper[3] = {0, 0, 0};
    double sliceRange[3] = {1, 1, 1};    // slicing range per axis
    double modelRange[3] = {1, 1, 1};    // model range per axis
    double modelMaxZ = 0;                // the model's maximum z (world)
    double clipDistanceXY = 0;           // "xyclipdist"
    double clipDistanceZ = 0;            // "zclipdist"
    int dataPointClip = 0;               // "datapointclip"
    int entryPrimaryType = 0;            // type of the current file-cycle entry (25 data)
};

struct RangeBox {
    double lower[3] = {0, 0, 0};  // world coordinates
    double upper[3] = {0, 0, 0};
    double unitLower[3] = {0, 0, 0};  // unit coordinates of the primary model
    double unitUpper[3] = {1, 1, 1};
    double unitExtent[3] = {1, 1, 1};  // the lengths the unit coordinates were divided by
};

extern RangeBox gRangeBox;

// Clipping of data points around the cut box ("xyclipdist", "zclipdist"), changed by the
// POST DATA menu and vue files. Whether the drawing clips at the box itself ("datapointclip")
// is the display setting gDisplaySettings.datapointclip.
struct DataClipSettings {
    double xyDistance = 0;
    double zDistance = 0;
};
extern DataClipSettings gDataClipSettings;
// The model set-up's clipping distances: the larger of the X and Y ranges, and the Z range;
// the range box follows.
void resetDataClipDistances();

// Replaces where the inputs come from (tests); null restores the scene's own state
// (gModelBounds, gGridCut, gDataCutRanges, gDataClipSettings, the file cycle's entry).
void setRangeBoxInputProvider(void (*provider)(RangeBoxInputs& inputs));
// The inputs from the scene's own state.
void gatherRangeBoxInputs(RangeBoxInputs& inputs);

// Recomputes the range box. Returns the primary model's space, or null.
const Space* updateRangeBox();
// The same from given inputs and a given primary space (may be null).
void computeRangeBox(const RangeBoxInputs& inputs, const Space* primary);

// 1 when the world point lies in the range box: for a primary space that is not an
// axis-aligned box, in the unit box (widened by 1e-8); otherwise, unless "datapointclip"
// lets every point in, within the world box widened by 1e-8 times each axis's range.
int isPointInRangeBox(double x, double y, double z);
// The same test on x and y only (z taken as the model's maximum z for the mapping);
// "datapointclip" is not consulted.
int isPointInRangeBoxXY(const float point[2]);
// 1 when the scene's model transform maps the point into the unit cube.
int isPointInModelBox(double x, double y, double z);
