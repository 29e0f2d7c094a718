// The plotting kernel's device for annotation: what the kernel plots of an annotation file
// arrives here as polylines and filled polygons, and is kept as primitives in model
// coordinates (relative to the model centre recorded when the file was loaded), so that the
// viewer can draw them with GL on every redraw while the kernel runs once per loaded file.
// Filled polygons are split into convex pieces on the way in. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A plot line width as a GL pixel width: 1 up to 0.01, 2 up to 0.02, 3 up to 0.03, 4 above
// (1 for a value that compares with none of these, such as not-a-number).
int lineWidthToPixels(float width);

// One stored polyline or convex polygon piece.
struct AnnotationPrimitive {
    int color = 1;           // colour index (the kernel's pen)
    int pixelWidth = 0;      // GL line width of a line; 0 for a polygon
    bool convex = true;      // a polygon piece the ear clipping left concave is false
    std::vector<float> x, y; // model coordinates relative to the recorded centre
    int count() const { return static_cast<int>(x.size()); }
};

// The model's frame when the annotation was loaded: minimum relative to the centre, half
// ranges and the centre, per axis.
struct AnnotationFrame {
    double minimum[3] = {0, 0, 0};
    double halfRange[3] = {0.5, 0.5, 0.5};
    double center[3] = {0, 0, 0};
};

// The places after the first of one text drawn alike at each: its strokes are kept once, as
// the primitives [firstLine, firstLine + lineCount) and [firstPolygon, firstPolygon +
// polygonCount) of the lists, and each further place is their translation (a pair in
// offsets), drawn right after them in list order. A text list of a million places is then
// one text's strokes and a million pairs, where each place used to keep dozens of primitives.
struct AnnotationRepeat {
    size_t firstLine = 0, lineCount = 0;
    size_t firstPolygon = 0, polygonCount = 0;
    std::vector<float> offsets;  // x, y pairs, in the primitives' coordinates
};

// The device's state and its lists.
struct AnnotationDeviceState {
    // Stores only while an annotation tree is plotted: the axis captions and the well
    // displays plot through the same kernel, and their strokes are not annotation.
    bool recording = false;
    bool started = false;
    int color = 1;
    float width = 0;         // line width last converted (plotting units)
    int pixelWidth = 1;
    double pageMin[2] = {0, 0}, pageMax[2] = {1, 1};  // inches
    double scale[2] = {1, 1};                          // model units per inch
    AnnotationFrame frame;
    std::vector<AnnotationPrimitive> lines;
    std::vector<AnnotationPrimitive> polygons;
    std::vector<AnnotationRepeat> repeats;  // in list order
    // The places of one text being plotted (see beginAnnotationPlaces).
    bool placing = false;
    size_t placeLine = 0, placePolygon = 0;  // where the current place's primitives begin
    int repeat = -1;                         // the repeat the places go on, -1 for none
};
extern AnnotationDeviceState gAnnotationDevice;

// The annotation device (the kernel's KrtDeviceCallback): frame ops reset the pen and width,
// the page op sets the mapping to model coordinates, polylines (ops 1 and 2) and filled
// polygons (op 7) are stored.
void annotationDeviceCallback(int& op, int& unit, int& count, int& dimension, float* x, float* y);

// Stores count device points: kind 1 or 7 a line, 9 a polygon (split into convex pieces, one
// primitive each; a piece of fewer than 3 points is kept but never drawn).
void addAnnotationPrimitive(int count, int kind, const float* x, const float* y);
// Empties the lists; 1.
int resetAnnotationPrimitives();

// The places of one text: what is plotted between beginAnnotationPlaces and
// endAnnotationPlaces is one place after another, each closed by endAnnotationPlace. A place
// whose primitives are those of the place that opened the current repeat moved by one offset
// is kept as that offset; any other place is kept whole and the next place may open a repeat.
void beginAnnotationPlaces();
void endAnnotationPlace();
void endAnnotationPlaces();


// ---- colours ---------------------------------------------------------------------------

// What the colours depend on: the palette of the loaded file (RGB bytes per index), the
// foreground grey (0..255), the reverse black/white setting, and whether the annotation is
// being draped (index 1 then keeps its palette colour).
struct AnnotationColors {
    std::vector<uint8_t> palette;  // 3 bytes per index
    int foregroundGrey = 255;
    int reverseBlackWhite = 0;
    int draping = 0;
};
extern AnnotationColors gAnnotationColors;

// The palette of a file: with colour definitions (highest index 0 or more), one entry per
// index 0..highest from the low bytes of the tables (255 where a table is short); without,
// 65 entries: entry 0 black and entries 1..64 the given viewer palette (64 RGB triples).
void buildAnnotationPalette(const int32_t* red, int highestIndex, const int32_t* green, const int32_t* blue,
                            const uint8_t viewerPalette[64][3]);
// The colour of an index: index 1 outside a drape with reverse black/white on gives the
// foreground grey; indices inside the palette their entry; others the foreground grey.
void annotationColorOfIndex(int& red, int& green, int& blue, int index);
