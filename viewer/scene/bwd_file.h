// Binary well display files (.bwd, file type 19): a complete drawing of wells made by the
// suite's well display generator. Each well path is a 3D polyline with measured depths; tracks
// are bands along a path; curves, sampled curves, filled areas, depth marks, vertical lines,
// path intervals, symbols and texts are drawn in the tracks with line, fill, symbol and text
// styles and colours of the file's own table.
//
// The file is big-endian: the magic "blin", a float32 version that selects optional header
// fields, the size scale, origin and depth offset, a colour table, then records, each an
// int32 opcode and its payload, until the end of the file. Styles, paths and tracks are
// "current" from the moment they are read; each drawable record binds the current path, track
// and style of its kind when it is read.
//
// The reader checks every count, length and index against the file and its tables: a short
// record, a negative count or length, data past the end, a path of fewer than two points or a
// colour index outside the table refuses the file (status 3). A record that needs a current
// path, track or style that does not exist yet is skipped and logged.
//
// Only one well display is loaded at a time (gBwdFile). It is drawn by BwdFile::draw through
// the plotting kernel and GL (viewer/scene/bwd_drawing.cpp). Main thread only.
#pragma once

#include "krtdev/krtdev.h"

#include <memory>
#include <string>
#include <vector>

#include "viewer/scene/model.h"

// ---- records ------------------------------------------------------------------------------------

struct BwdColor {
    int red = 0, green = 0, blue = 0;
};

struct BwdLineStyle {
    int colorIndex = 0;
    int pixelWidth = 1;  // the file's plot width mapped to pixels
    int lineCode = 1;    // 1 plain GL lines; other codes through the kernel's MAPLNE
    int reserved = 0;
};

// Fill styles (pattern -1 solid) and symbol styles (symbol number) share one layout.
struct BwdFillStyle {
    int colorIndex = 0;
    int pattern = -1;
    float scale = 1.0f;
    int reserved = 0;
};
struct BwdSymbolStyle {
    int colorIndex = 0;
    int symbol = 1;
    float size = 0.1f;
    int reserved = 0;
};

struct BwdTextStyle {
    int colorIndex = 0;
    int font = 1;
    float height = 0.1f;
    int weight = 1;
    int anchor = 1;
    int reserved = 0;
};

struct BwdOutlineStyle {
    int colorIndex = 0;
    int lineCode = 1;
    float lineWidth = 0.0f;
    int outlineFlag = 0;
    int reserved = 0;
};

// A well path of the file's n points plus two extension points (index 0 above, n + 1 below),
// relative to the model centre at load time.
struct BwdPath {
    std::vector<double> x, y, z;
    std::vector<double> depth;  // measured depths, depth offset added
    int count() const { return static_cast<int>(depth.size()); }
};

// A band along a path between two lateral values; its edge curves follow the path and face
// the viewer (rebuilt by rebuildTrackEdges; empty until then).
struct BwdTrack {
    float left = 0.0f, right = 0.0f;
    const BwdPath* path = nullptr;
    std::vector<double> leftX, leftY, leftZ;
    std::vector<double> rightX, rightY, rightZ;
};

// What every drawable record binds when it is read.
template <typename Style>
struct BwdBinding {
    const Style* style = nullptr;
    const BwdPath* path = nullptr;
    BwdTrack* track = nullptr;
};

// Curves (6) and filled areas (11, 15): values across the track at depths along the path.
struct BwdCurve : BwdBinding<BwdLineStyle> {
    std::vector<float> values;
    std::vector<double> depths;
    std::vector<int> intervals;  // path interval of each depth (-1 outside the path)
};
struct BwdFilledArea : BwdBinding<BwdFillStyle> {
    std::vector<float> values;
    std::vector<double> depths;
    std::vector<int> intervals;
};

struct BwdSampledCurve : BwdBinding<BwdLineStyle> {
    float step = 0.0f;
    double first = 0.0;  // depth offset added
    std::vector<float> values;
    std::vector<int> intervals;  // of each sample's depth
    // first + i x step, never accumulated.
    double sampleDepth(int i) const { return first + static_cast<double>(i) * step; }
};

// A piece of the path between two depths: the point at the top depth, the path points
// between, the point at the bottom depth, each with its depth.
struct BwdPathInterval : BwdBinding<BwdLineStyle> {
    std::vector<double> x, y, z, depths;
    int topIndex = 0, bottomIndex = 0;
    double top = 0.0, bottom = 0.0;
};

struct BwdTrackLine : BwdBinding<BwdLineStyle> {
    int topInterval = -1, bottomInterval = -1;
    float value = 0.0f;
    double top = 0.0, bottom = 0.0;
};

struct BwdDepthMark : BwdBinding<BwdLineStyle> {
    int interval = -1;
    double depth = 0.0;
};

struct BwdSymbol : BwdBinding<BwdSymbolStyle> {
    float value = 0.0f;
    double depth = 0.0;
};

struct BwdText : BwdBinding<BwdTextStyle> {
    float value = 0.0f;
    double depth = 0.0;
    std::string text;
};

// ---- the file -----------------------------------------------------------------------------------

// Load statuses of BwdFile and loadBwdFile.
enum : int { kBwdLoaded = 0, kBwdCannotOpen = 1, kBwdOutOfMemory = 2, kBwdReadError = 3, kBwdBadMagic = 4 };

constexpr int kBwdMagic = 0x626C696E;  // "blin"

class BwdFile : public Model {
public:
    // Reads the file at path (the Model part is built from it); status receives the read's
    // status. The object exists whatever the status; the caller deletes it on a non-zero one.
    BwdFile(const char* path, int& status);
    ~BwdFile() override;

    // Reads the model's file: 0, 1 when it cannot be opened, 3 for a broken file, 4 for a
    // wrong magic word. Logs the open when the log file is active.
    int read();
    // The largest last measured depth over all paths (the lower extension point's), 0
    // without paths.
    double maxMeasuredDepth() const;

    // Draws the display into the scene (bwd_drawing.cpp).
    void draw();

    // ---- contents -----------------------------------------------------------------------
    std::vector<BwdColor> colors;
    double sizeScale = 1.0;
    double origin[3] = {0.0, 0.0, 0.0};
    double depthOffset = 0.0;
    double plotHalfExtent = 0.0;  // L: 2 x (maxMeasuredDepth + 20000)
    int magic = 0;
    float version = 1.0f;
    // The model bounds when the file was loaded: minus and plus half ranges and centre.
    double loadMinusHalf[3] = {0, 0, 0};
    double loadPlusHalf[3] = {0, 0, 0};
    double loadCenter[3] = {0, 0, 0};

    std::vector<std::unique_ptr<BwdLineStyle>> lineStyles;
    std::vector<std::unique_ptr<BwdFillStyle>> fillStyles;
    std::vector<std::unique_ptr<BwdSymbolStyle>> symbolStyles;
    std::vector<std::unique_ptr<BwdTextStyle>> textStyles;
    std::unique_ptr<BwdOutlineStyle> outlineStyle;  // only the latest is kept
    std::vector<std::unique_ptr<BwdPath>> paths;
    std::vector<std::unique_ptr<BwdTrack>> tracks;
    std::vector<std::unique_ptr<BwdCurve>> curves;
    std::vector<std::unique_ptr<BwdPathInterval>> pathIntervals;
    std::vector<std::unique_ptr<BwdTrackLine>> trackLines;
    std::vector<std::unique_ptr<BwdDepthMark>> depthMarks;
    std::vector<std::unique_ptr<BwdSampledCurve>> sampledCurves;
    std::vector<std::unique_ptr<BwdFilledArea>> filledAreas;
    std::vector<std::unique_ptr<BwdSymbol>> symbols;
    std::vector<std::unique_ptr<BwdText>> texts;

    // Records skipped for want of a current path, track or style, as logged.
    std::vector<std::string> skippedRecords;

    // ---- drawing (bwd_drawing.cpp) -----------------------------------------------------------
    void drawTrackLines();
    void drawDepthMarks();
    void drawFilledAreas();
    void drawPathIntervals();
    void drawCurves();
    void drawSampledCurves();
    void drawSymbols();
    // The symbols, fills and texts the kernel would refuse, which the drawing leaves out.
    PlotLeftOut leftOut() const;
    void drawTexts();
    // GL colour of colour index k of the table (components / 255); nothing outside it.
    void setColour(int colorIndex) const;
    // Line width 1, colour, text style 1 at height x size scale, font, weight, symbol 0 and
    // anchor 10 - anchor in the kernel.
    void applyTextStyle(const BwdTextStyle& style) const;
    // Emits a GL vertex of the point (relative to the load-time centre) when the point lies in
    // the active range box; the first point outside ends the primitive and begins a new one of
    // the same kind (broken set), so that a line leaving the box resumes where it re-enters.
    void emitClippedVertex(const double point[3], unsigned primitive, bool& broken) const;
};

// The path and the track of the record being drawn through the plotting kernel, read by
// wellDeviceCallback.
extern const BwdPath* gWellPlotPath;
extern BwdTrack* gWellPlotTrack;

// Prepares the plotting kernel for well drawing (device wellDeviceCallback, page units on
// the device, a map of -L..L on a page of 2L, the file's size scale as measure);
// restoreAnnotationDevice undoes it.
void initWellPlotDevice(const BwdFile& file);
// The kernel's device during well drawing: lines (ops 1, 2) and filled polygons (op 7) of
// page points (value + L, L - depth) mapped onto gWellPlotTrack along gWellPlotPath.
void wellDeviceCallback(int& op, int& unit, int& count, int& dimension, float* x, float* y);
// The point of (value, depth) on the track's ribbon; false when the depth lies outside the
// path or the track belongs to another path. Equal left and right values map every value to
// the left edge.
bool mapOntoTrack(const BwdTrack& track, const BwdPath& path, double value, double depth, double out[3]);
// Installs the well display as a layer of the scene.
void installWellDisplayDrawing();

// The loaded well display, or null.
extern BwdFile* gBwdFile;

// ---- geometry (bwd_geometry.cpp) ------------------------------------------------------------------

// The path interval holding depth d: -1 above the first depth (beyond 0.00001), 0 at or near
// the first, else i - 1 for the first depth i at or below d (within 0.00001); -1 below the
// last.
int findDepthInterval(int count, const double* depths, double d);
// The point at depth d on nodes i and i + 1 of a curve (node i itself within 0.00001).
void interpolateAtDepth(const double* x, const double* y, const double* z, const double* depths, int i, double d,
                        double out[3]);
// The point fraction of the way from curve A to curve B at depth d in interval i.
void interpolateBetweenCurves(const double* const curveA[3], const double* const curveB[3], const double* depths, int i,
                              double d, double fraction, double out[3]);
// The point of the path at depth d, scanning from the running index r: between the first
// depth above d and the one before it (exactly that one when d equals it: returns 1). r
// becomes the index before; past the last depth r = count - 2 and the last point (returns 0).
int interpolateCurveAtDepth(double d, const BwdPath& path, int& r, double out[3]);

// The edge curves of a track, offset from its path across the line of sight (the eye gView
// and the Z exaggeration); the previous curves are replaced.
void rebuildTrackEdges(BwdTrack& track);
// Per-point normals of a path seen from eye (smoothed, not renormalised); see the drawing.
void computePathNormals(const BwdPath& path, const double eye[3], double exaggeration, bool depthUnit,
                        std::vector<double>& nx, std::vector<double>& ny, std::vector<double>& nz);
// The unit normal of the segment p1-p2 facing the eye (0 vector for a degenerate one).
void viewFacingNormal(const double p1[3], const double p2[3], const double eye[3], double exaggeration, bool depthUnit,
                      double out[3]);
// Swaps offset points that came out of order along the path; at most one pass per point.
void untangleOffsetCurve(const BwdPath& path, std::vector<double>& ox, std::vector<double>& oy,
                         std::vector<double>& oz, double exaggeration);
bool isOffsetPointOutOfOrder(const BwdPath& path, const std::vector<double>& ox, const std::vector<double>& oy,
                             const std::vector<double>& oz, int i, double exaggeration);
// Replaces sharp spikes (angle below 1.22 radians, both legs shorter than threshold unless it
// is 0) by the midpoint of their neighbours.
void removeOffsetSpikes(std::vector<double>& ox, std::vector<double>& oy, std::vector<double>& oz, double threshold,
                        double exaggeration);

// The order in which the mapped points of a solid fill enter the triangle strip: fewer than 4
// in order; otherwise the pairs (0, n-1), (1, n-2), ... for n / 2 pairs.
std::vector<int> solidFillStripOrder(int n);

// ---- loading and generation (bwd_loading.cpp) -------------------------------------------------------

// Replaces the loaded well display by the file at path: the old one is deleted first, even
// when the new one fails. On success the display is switched on (bwdon), every window's view
// marked changed and the POST DATA menu's toggle set; otherwise the status's message is posted
// (slot 1): "Can't open %s!", "Out of virtual memory!~%s not read!", "Error reading %s!",
// "Error: Incorrect magic number~in %s!". Returns 0 or the status (1 for a blank path).
int loadBwdFile(const char* path);
// Deletes the loaded well display, if any.
void unloadWellDisplay();
// " Calculate well display": runs the suite's generator daridevuzo3d (from the program's
// directory or PATH) into a new temporary file and loads it. Messages: "Failed to
// execute~daridevuzo3d!" when it is missing, "daridevuzo3d failed to~generate bwd file!" when
// it cannot start or ends with a non-zero status.
void onCalculateWellDisplay();
// The generated file of this run ("" for none).
const std::string& generatedWellDisplayPath();
// Removes the generated file (at the next generation and at exit) and forgets it.
void removeGeneratedWellDisplay();

// What the menus show of the well display; installed by the menu system, null does nothing.
struct WellDisplayMenuHooks {
    // The POST DATA menu's well-display toggle set (and redrawn when the menu is on show).
    void (*setWellDisplayToggle)(int on) = nullptr;
};
extern WellDisplayMenuHooks gWellDisplayMenuHooks;
