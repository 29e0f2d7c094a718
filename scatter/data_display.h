// The display record of a data model: how its points and lines are drawn.
//
// Every data model owns one DataDisplay, made by its constructors. It holds whether lines
// join the points, point or symbol display, the point-size factor and default symbol size,
// the colour mode, one colour key per Z column (the first also orders the list of data
// models) and a pending highlight of one line. The drawing itself, the choice of the colour
// mode from the model's columns and the unit ratio of true dips come with the data drawing;
// until then the record keeps its settings and the mode is the uniform data colour.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scatter/record_pool.h"

class ModelData;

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
    // Sets the colour mode from the model's columns.
    void chooseColorMode();
    // Keeps a copy of the name of the line to highlight at the next draw (null clears it).
    void setHighlightLineId(const char* name);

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
};
