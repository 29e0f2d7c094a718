// Drawing data models into the model window: what the scene tells the drawing each frame,
// the list's drawing entries, picking by GL selection names and the segment clipper.
//
// The scattered-data library draws with OpenGL into the current context but may not reach
// into the viewer. Before the data models are drawn the viewer fills gDataDraw with the
// scene's state of the frame (centre, range box, colour-key levels, display settings) and
// the few viewer functions the drawing calls (polygon stipple, VRML capture, key-entry
// colours); tests fill it themselves. Everything that is left at its default draws as a
// scene without range box limits, without dashing and without capture would.
//
// The drawing keeps, per model, arrays of the values it drew in point display; they are
// rebuilt when a change request (ModelData::changeRequests) or an edit marks the model, so
// a frame without change draws one vertex array. Main thread only.
#pragma once

#include <vector>

class ModelData;
class DataPoint;

// ---------------------------------------------------------------------------------------
// The scene's state of one frame
// ---------------------------------------------------------------------------------------

struct DataDrawEnvironment {
    // ---- the scene ----
    double sceneCentre[3] = {0.0, 0.0, 0.0};  // world; the scene is drawn centred on it
    // The active range box (world minimum x, y, z then maximum x, y, z).
    double rangeBox[6] = {-1e30, -1e30, -1e30, 1e30, 1e30, 1e30};
    // 1 when the world point lies in the range box. Null: the box above (widened by 1e-8
    // of each axis's range).
    int (*isPointInRangeBox)(double x, double y, double z) = nullptr;
    // 1 when the world point lies in the primary model's box. Null: every point does.
    int (*isPointInModelBox)(double x, double y, double z) = nullptr;
    int dataPrimary = 0;       // the current file-cycle entry is a data file
    int zIsDepth = 0;          // the primary model's Z unit carries the depth flag
    double viewRadius = 1.0;   // half the scene's diagonal
    // The clip box of "datapointclip" and its capping, in scene-centred coordinates, and
    // the model's half ranges the caps span.
    double clipBox[6] = {-1e30, -1e30, -1e30, 1e30, 1e30, 1e30};
    double halfRange[3] = {1.0, 1.0, 1.0};
    // The primary model's frame when it is rotated or three-dimensional (hasUnitFrame 1):
    // world to unit coordinates and back (row-major 3 x 4), the range box's image in unit
    // coordinates (minimum x, y, z then maximum x, y, z) and the per-axis lengths of the
    // frame. Tubes are built and clipped there, so they follow the frame's box as points
    // do. 0: tubes are built in model-local coordinates against rangeBox.
    int hasUnitFrame = 0;
    double worldToUnit[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    double unitToWorld[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    double unitRangeBox[6] = {0.0, 0.0, 0.0, 1.0, 1.0, 1.0};
    double unitExtents[3] = {1.0, 1.0, 1.0};

    // ---- display settings (vue keywords) ----
    int dataPointClip = 0;     // "datapointclip"
    int dataPointCap = 0;      // "datapointcap"
    int lineClipDashed = 1;    // "lineclipdashed"
    int lineAntialias = 1;     // "lineantialias"
    int lineWidth = 1;         // data line width (one more while printing)
    int dlHighlight = 0;       // "dlhighlight"
    double dlMinCutoff = 1e20; // "dlmincutoff", null when unset
    int pointSmoothing = 0;    // the renderer needs GL_POINT_SMOOTH for round points
    float eqTColor[3] = {1.0f, 0.0f, 0.0f};    // earthquake T axis and quadrants (0..1)
    float eqPColor[3] = {0.0f, 0.0f, 1.0f};
    float eqPlaneColor[3] = {1.0f, 1.0f, 1.0f};
    int eqFaultPlanes = 1;     // "Earthquake fault planes"
    int eqAxes = 0;            // "TNP axes"

    // ---- colour key ----
    // The Z contour levels relative to the scene centre's Z, ascending.
    std::vector<double> zLevels;
    // The time levels, ascending.
    std::vector<float> timeLevels;
    // Colour-table index of key entry of a table kind (1 zone, 2 Z, 3 feature, 4 time, 8
    // uniform data). Null: the entry itself, clamped into the table.
    int (*keyEntryColorIndex)(int tableKind, int entry) = nullptr;

    // ---- the 3D cursor and the well extension ----
    int cursorShown = 0;
    double cursorRelative[3] = {0.0, 0.0, 0.0};  // the 3D cursor relative to the scene centre
    int hasExtensionTarget = 0;
    double extensionTarget[3] = {0.0, 0.0, 0.0}; // world

    // ---- the viewer's services (installed once) ----
    // 1 and the length unit's factor to feet, else 0. Null: no unit has a factor.
    int (*unitFactorToFeet)(int unit, double& factor) = nullptr;
    // The file type of the current file-cycle entry (25 a .dat file). Null: 0.
    int (*currentEntryFileType)() = nullptr;
    // Polygon stipple of the current transparency level on or off. Null: none.
    void (*setPolygonStipple)(int on) = nullptr;
    // 1 while a VRML capture runs; its writers take scene-centred positions.
    int vrmlCapture = 0;
    void (*vrmlWriteCube)(double x, double y, double z, double size, const int colour[3]) = nullptr;
    void (*vrmlWriteLineSegment)(double x1, double y1, double z1, double x2, double y2, double z2,
                                 const int colour[3]) = nullptr;
};

extern DataDrawEnvironment gDataDraw;

// 1 when the world point lies in the range box of gDataDraw.
int dataPointInRangeBox(double x, double y, double z);
// 1 when the world point lies in the primary model's box.
int dataPointInModelBox(double x, double y, double z);
// The colour-table index of key entry of a table kind through gDataDraw.
int dataKeyEntryColorIndex(int tableKind, int entry, int tableSize);

// ---------------------------------------------------------------------------------------
// Segment clipping
// ---------------------------------------------------------------------------------------

// Where the segment from p1 (inside the box) to p2 leaves the box given by its minimum and
// maximum corners: 1 with the crossing in out, 0 when p2 is inside too (or p1 is not
// inside). The crossing is the nearest box face along the segment (Liang-Barsky), so it
// lies on the box within every axis's bounds.
int SegClipX(const double p1[3], const double p2[3], double out[3], const double boxMin[3], const double boxMax[3]);

// ---------------------------------------------------------------------------------------
// Picking
// ---------------------------------------------------------------------------------------

// What a pick name found: the point, its line's position among the model's lines (from 0),
// the running count of drawn Z values within that line up to the found one, and the Z
// column.
struct DataPickRecord {
    DataPoint* point = nullptr;
    int lineIndex = 0;
    int count = 0;
    int zIndex = 0;
};
