// Annotation drawn through the plotting kernel: `drawAnnotation` walks an annotation tree and
// turns every visible node into kernel calls (pens, widths, arrowheads, patterns, fonts,
// anchors, angles, texts along lines, multi-line texts and symbols), whose output reaches the
// installed device. Filled polygons get their holes and the boxes of their labels cut out
// through polygon sets (PSpolyNot). With "poly" in DERADERU a failed cut writes its two
// polygon sets to numbered files for inspection. Main thread only.
#pragma once

#include <cstdio>
#include <string>

#include "krtdev/krtdev.h"

struct AnnotationNode;
struct PolygonRecord;

// The surface the kernel's surface calls need: a 2 x 2 elevation grid (null, z min, z max,
// null) and a one-word work array, set up by the viewer before a plot.
struct AnnotationPlotGrid {
    float elevations[4] = {1e20f, 0.0f, 0.0f, 1e20f};
    int work[1] = {0};
};
extern AnnotationPlotGrid gAnnotationPlotGrid;

// Where a polygon's label (a text child without points) was placed.
struct PolygonLabelPlacement {
    const AnnotationNode* label = nullptr;
    bool placed = false;
    double x = 0, y = 0;
    PolygonLabelPlacement* next = nullptr;
};
void freePolygonLabelPlacements(PolygonLabelPlacement* list);

// Draws a sibling list and, below each node, its children: in order of priority (smallest
// first; equal priorities in list order; an unset priority is never drawn, nor its
// children). Scales are model units per plotting unit. The top-level call passes no
// placement list and resolves the text style heights first.
void drawAnnotation(AnnotationNode* first, double xScale, double yScale, PolygonLabelPlacement* placements);
// What the last top-level drawAnnotation left out because the kernel refuses it (a
// multi-line text is counted whole).
const PlotLeftOut& annotationLeftOut();

// Text and symbol sets of negative size (minus a text style) get the style's height times
// the measure factor: styles 1..6 are 0.07, 0.10, 0.14, 0.21, 0.28, 0.35.
void resolveStyleHeights(AnnotationNode* tree, double measure);

// The polygon set to fill for a polygon node: its points minus its child rings and the boxes
// of its labels; the placements of its labels are prepended to *placements. -1 on failure
// (the sets dumped, see above).
int cutLabelsFromPolygon(const AnnotationNode* polygon, double xScale, double yScale,
                         PolygonLabelPlacement** placements);
// The polygon set minus the label boxes of the children (see cutLabelsFromPolygon); the set
// itself when there is no box, -1 on failure.
int cutLabelBoxes(const AnnotationNode* children, double xScale, double yScale, int polygonSet,
                  PolygonLabelPlacement** placements);
// The four corners (model units) of a text's box at (x, y): text width w and height h in
// plotting units, the anchor 1..9, margins in plotting units, the angle in degrees.
void labelBoxCorners(double x, double y, double w, double h, int anchor, double marginX, double marginY,
                     double angle, double xScale, double yScale, double cornersX[4], double cornersY[4]);

// The point, anchor and angle of a label at an end of its line (parent with 2 points or more);
// 0, or -1 when the line is too short.
int placeLineEndLabel(const AnnotationNode* label, double xScale, double yScale, double* x, double* y, int* anchor,
                      double* angle);
// Stacking counts of the labels around one symbol point, by position 1..9.
struct SymbolLabelStack {
    int count[10] = {};
};
// The position and kernel anchor of a label around the symbol point (px, py).
void placeSymbolLabel(const AnnotationNode* label, const AnnotationNode* symbol, double px, double py,
                      double xScale, double yScale, SymbolLabelStack& stack, double* x, double* y, int* anchor);
// Draws a text of up to five lines (split at newlines) at (x, y), line number 1..5; with the
// kernel's overlap protection on, nothing when any line would overlap.
void drawMultilineSymbolText(const std::string& text, double x, double y);
// Draws the label character by character along its line, from the label point (lx, ly).
void drawTextAlongLine(const AnnotationNode* label, double lx, double ly, double xScale, double yScale);

// ---- the polygon dump ----------------------------------------------------------------------

// Reports a failed cut on standard error and, with "poly" in DERADERU, writes both sets to
// new numbered files; a dump that cannot be written is reported and the program goes on.
void dumpPolygonSetsOnError(int status, const char* firstName, int firstSet, const char* secondName, int secondSet);
// One polygon record: the header (or "POLYGON" with its names and value), then one line per
// vertex in format (two doubles, x then y; default " %g %g\n").
int writePolygonSet(std::FILE* stream, const PolygonRecord* record, const char* format, const char* header);
// Every record of the set.
int writePolygonList(std::FILE* stream, int set, const char* format, const char* header);
// The set written to a new file; 0, or -1 with "Cannot write to file '%s': %s" (code -8).
int writePolygonSetFile(const char* path, int set, const char* format);
// prefix + n + the polygon files' extension, for the first n from the counter not yet taken.
std::string makeDumpFileName(const char* prefix, int fileType);
void resetDumpCounter();
