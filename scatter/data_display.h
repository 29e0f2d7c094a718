// The display record of a data model: how its points and lines are drawn.
//
// Every data model owns one DataDisplay, made by its constructors. It holds whether lines
// join the points, point or symbol display, the point-size factor and default symbol size,
// the colour mode, one colour key per Z column (the first also orders the list of data
// models) and a pending highlight of one line. draw is the model's drawing entry: it runs
// the preparation steps the model's change requests ask for, then draws the points (GL
// points or symbols), the lines or Z sticks clipped to the range box, the rubber bands of
// a line being built and the tubes. The scene's state of the frame is in gDataDraw
// (scatter/data_drawing.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scatter/record_pool.h"

class ModelData;
class DataLine;
class DataPoint;
struct FieldDef;
struct Space;

// Colour modes of a data model.
enum DataColorMode : int {
    kColorByFeature = 0,
    kColorByProperty = 1,
    kColorBySymbol = 2,
    kColorByTime = 3,
    kColorUniform = 4,
    kColorByZ = 5,
    kColorByZone = 6,
};

class DataDisplay {
public:
    // The record of model, about to join the list headed by list (null: no list). Z column
    // i takes ordering key i when the list holds no data model yet, else every Z column
    // takes the list's next free key. Ends as reset does.
    DataDisplay(ModelData* model, ModelData* list);

    // Point-size factor 1, lines shown, tube caps off, symbol display, dip display off, the
    // colour mode chosen again, no highlight (segment -1, colour white).
    void reset();
    // Sets the colour mode from the model's columns: time 3, featurecol 0, symcolor or
    // linecol 2, zonecol 6, a .pdat property 1, a lone .dat primary with one Z column 5,
    // else 4.
    void chooseColorMode();
    // 1 when the model has the columns mode needs (4 and 5 always).
    int supportsColorMode(int mode) const;
    // Keeps a copy of the name of the line to highlight at the next draw (null clears it).
    void setHighlightLineId(const char* name);
    // Lines of the model that carry a tube.
    int countTubes() const;

    // ---- preparation steps, each run by draw when its change request is set ----
    // Colours the named line (segment index, -1 the whole line) in colour, or recomputes
    // its colours when colour is null.
    void highlight(const char* name, int segment, const unsigned char* colour);
    // Sets the range-box flag of every Z value.
    void markRangeBox();
    // Every Z value's colour and every point's line colour from the colour mode.
    void recolor();
    // Point flag 4 from the property range (property data files).
    void markPropertyRange();
    // Line shown flags and point flag 8 from the id lists.
    void applyDisplayFilters();
    // Rebuilds the tube of every named line that has one; stops at the first failure.
    void rebuildTubes();
    // The XY unit length over the first Z column's unit length (1 when either has no unit);
    // message receives the unitless-space warning of dip files (else left alone).
    static double zUnitRatio(const Space& space, const FieldDef* firstZ, int hasDip, int hasDipAzimuth,
                             std::string* message);

    // ---- drawing ----
    // Draws the model into the current GL context (the preparation steps first); clears
    // the change requests.
    void draw();
    // Draws one line at once in white (immediate feedback while editing).
    void drawLineHighlighted(DataLine* line, int z);
    // The points pass, the lines, one line for Z column z, the Z sticks, the tubes.
    void drawPoints();
    void drawLines();
    void drawLine(DataLine* line, int z);
    void drawSticks();
    void drawTubes();
    // Forgets the arrays of drawn values: the next draw rebuilds them.
    void invalidate() {
        pointCacheValid = false;
        lineCacheValid = false;
    }

    ModelData* owner;
    int linesShown = 1;
    int tubeCaps = 0;
    double defaultSymbolSize = 1.0;
    float pointSizeFactor = 1.0f;
    int pointDisplay = 0;
    int dipDisplay = 0;
    double unitRatio = 1.0;
    int colorMode = kColorUniform;
    std::vector<int> orderingKeys;  // one per Z column
    int pickNameFirst = 0;
    int pickNameLast = 0;
    OwnedText highlightLineId;
    int highlightSegment = -1;
    unsigned char highlightColor[3] = {255, 255, 255};

    // The values the points pass drew in point display: positions (model-local) and
    // colours, rebuilt when the model is marked.
    std::vector<float> pointVertices;
    std::vector<unsigned char> pointColors;
    bool pointCacheValid = false;
    double cachedRangeBox[6] = {0, 0, 0, 0, 0, 0};
    // The line (or stick) pieces of the last pass, solid [0] and dashed [1], kept the same
    // way, with the pass kind and dashing settings they were made for.
    std::vector<float> lineVertices[2];
    std::vector<unsigned char> lineColors[2];
    bool lineCacheValid = false;
    int lineCacheSettings = -1;

private:
    void drawPointsBatched();
    void drawExtensionTarget();
    void drawRubberBands();
    void drawPointSticks(DataPoint* point);
    // Draws the kept pieces when they fit the pass (1 lines, 2 sticks); false when the
    // pass must be walked again.
    bool drawKeptLines(int kind);
    // Keeps the pieces the walk gathered and draws them.
    void keepAndDrawLines();
};
