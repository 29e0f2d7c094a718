// The plotting kernel's device for annotation: what the kernel plots of an annotation file
// arrives here as polylines and filled polygons, and is kept as primitives in model
// coordinates (relative to the model centre recorded when the file was loaded), so that the
// viewer can draw them with GL on every redraw while the kernel runs once per loaded file.
// Filled polygons are split into convex pieces on the way in. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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

// The rectangle the kernel clips lines to (its page), in the primitives' coordinates.
struct AnnotationClip {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// A box of the primitives' coordinates: x min, x max, y min, y max (empty: min above max).
struct AnnotationBox {
    float minX = 1, maxX = -1, minY = 1, maxY = -1;
    void add(float x, float y);
    // Moved by (dx, dy), the box lies within the rectangle.
    bool within(const AnnotationClip& clip, float dx = 0, float dy = 0) const;
    // Some of it lies on or inside the rectangle (not for an empty box, nor one of NaN).
    bool meets(const AnnotationClip& clip) const;
};

// Clips the segment (x1, y1)-(x2, y2) to the rectangle as the kernel clips a line at its page
// edge, by x and then by y; false when nothing of it is inside. The ends keep their order.
bool clipAnnotationSegment(float& x1, float& y1, float& x2, float& y2, const AnnotationClip& clip);
// The pieces of a polyline inside the rectangle, cut where it leaves and starts again where it
// comes back, as the kernel hands a clipped line to its device: each piece of two points or
// more is given to `piece` as its x and y arrays.
template <typename Piece>
void clipAnnotationPolyline(const float* x, const float* y, int count, const AnnotationClip& clip, Piece&& piece) {
    std::vector<float> px, py;
    auto flush = [&] {
        if (px.size() > 1) piece(px, py);
        px.clear();
        py.clear();
    };
    for (int i = 1; i < count; ++i) {
        float x1 = x[i - 1], y1 = y[i - 1], x2 = x[i], y2 = y[i];
        if (!clipAnnotationSegment(x1, y1, x2, y2, clip)) continue;
        if (px.empty() || x1 != x[i - 1] || y1 != y[i - 1]) {
            flush();
            px.push_back(x1);
            py.push_back(y1);
        }
        px.push_back(x2);
        py.push_back(y2);
    }
    flush();
}

// The places of one text drawn alike at each: its strokes are kept once, as the primitives
// [firstLine, firstLine + lineCount) and [firstPolygon, firstPolygon + polygonCount) of the
// lists, and each place is their translation (a pair in offsets, the first (0, 0) for the
// place that gave them), drawn in the place of the strokes in list order. A text list of a
// million places is then one text's strokes and a million pairs, where each place used to
// keep dozens of primitives. The kernel hands the places' lines over unclipped: a place whose
// lines (lineBox moved by its offset) reach past the clip rectangle is clipped to it where it
// is drawn or written. Its fills need no clipping: the kernel clips fills itself, and a place
// whose fills it cut is a move of the first place's only where the first place's were cut
// alike.
struct AnnotationRepeat {
    size_t firstLine = 0, lineCount = 0;
    size_t firstPolygon = 0, polygonCount = 0;
    std::vector<float> offsets;  // x, y pairs, in the primitives' coordinates
    AnnotationBox lineBox;       // of the lines at offset (0, 0)
    AnnotationClip clip;
};

// One character's strokes kept once (see AnnotationGlyphRun), as the place that gave them
// drew them: its lines of one colour and width and its convex fills of one colour.
struct AnnotationGlyph {
    int character = 0;
    std::vector<AnnotationPrimitive> lines, polygons;
};

// A character drawn at a place: its glyph moved by (dx, dy).
struct AnnotationGlyphPlace {
    uint32_t glyph = 0;
    float dx = 0, dy = 0;
};

// Texts of one place each, none like the one before (a million labels "T1", "T2", ...), kept
// as their characters: the strokes of each character once, as a glyph, and a place per
// character drawn. The places stand in the lists where the texts' strokes stood, before
// lines[atLine] and polygons[atPolygon], in the order the characters were drawn, so that the
// picture and the scene written are those of the texts' own strokes. A text is kept so only
// when nothing of it reaches past the clip rectangle and its strokes are alike.
struct AnnotationGlyphRun {
    size_t atLine = 0, atPolygon = 0;
    // In blocks: a million labels' places grow without ever being copied whole, so that no
    // second copy of them is held while they grow.
    std::deque<AnnotationGlyphPlace> places;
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
    std::vector<AnnotationGlyph> glyphs;
    std::vector<AnnotationGlyphRun> glyphRuns;  // in list order
    // Whether a text of one place is kept as its characters' glyphs (off only to compare with
    // the texts' own strokes).
    bool shareGlyphs = true;
    // The places of one text being plotted (see beginAnnotationPlaces).
    bool placing = false;
    AnnotationClip placeClip;                // the kernel's page while the places are plotted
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
// endAnnotationPlaces is one place after another, each closed by endAnnotationPlace. The
// kernel's lines come unclipped meanwhile. A place whose primitives are those of the place
// that opened the current repeat moved by one offset is kept as that offset, cut by the page
// edge or not; a place wholly off the page is dropped; any other place opens a repeat when
// its strokes are alike (one colour and width, convex), and is kept whole otherwise, its
// lines clipped. A repeat that no further place joins is let go, its place kept whole, or as
// the glyphs of its characters and their places where it lies within the page.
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
