// Labels along annotation lines: text widths, arc lengths, the nearest point of a line, the
// straightest stretch of a line, the layout of a text character by character along a line,
// and the parts of a line left between the gaps its labels cut.
//
// Lines are x and y arrays of doubles in model units; distances along them are in plotting
// units: a model distance divided by the x scale or y scale (model units per plotting unit).
// Text widths come from the plotting kernel. Main thread only (the kernel is global).
#pragma once

#include <string>
#include <vector>

struct AnnotationNode;

// Width in plotting units of the text at the height in the font (0: the current one) with
// the weight: the kernel's extent plus characters x (weight - 1) x min(0.1 height, 0.008).
double measureText(const std::string& text, int font, double height, int weight);

// Length in plotting units from point 0 to the point at lastIndex.
double lineArcLength(const double* x, const double* y, int lastIndex, double xScale, double yScale);

// The point at a distance (plotting units; negative walks backward) from (startX, startY) on
// the segment that begins at startIndex: 0 with its segment index and the point, -1 when the
// walk passes the line's end or start.
int pointAtArcLength(const double* x, const double* y, int count, int startIndex, double startX, double startY,
                     double distance, double xScale, double yScale, int* segment, double* outX, double* outY);

// The segment nearest the point (its perpendicular foot inside the segment, distance in
// plotting units; the first on ties) and that foot. When no segment has its foot inside, the
// nearest vertex and its segment.
int nearestPointOnLine(const double* x, const double* y, int count, double px, double py, double xScale,
                       double yScale, double* footX, double* footY);

// 1 when the line runs towards larger (or equal) x at the index (repeated points skipped).
int lineRunsRightward(const double* x, const double* y, int count, int index);

// The straightest stretch at least `width` long, searched in three passes (from the start
// point, steep and turning segments refused; from the start point, only near-vertical ones
// refused; from point 0 without limits). 1 with the stretch's first segment and its middle
// point; 0 when nothing fits; -1 for fewer than 2 points.
int findStraightestLabelSpot(const double* x, const double* y, int count, int startIndex, double startX,
                             double startY, double tolerance, double width, double xScale, double yScale,
                             int* segment, double* spotX, double* spotY);

// The line a label node sits on: its parent's points, or its grandparent's when the parent
// has none (null when neither has points); and the text it shows (its own or its parent's).
const AnnotationNode* labelLine(const AnnotationNode* label);
const std::string* labelText(const AnnotationNode* label);

// A spot for a label without points on its line: 0 with the point, its segment (in: where
// to start searching) and the text width; -1 when the label has no text or line, or no spot.
int findLabelPositionOnLine(const AnnotationNode* label, double xScale, double yScale, double* outX, double* outY,
                            int* index, double* width);

// Per character of text: its centre (model units), moved off the line by the label's
// position, and the angle of its segment (degrees). 0, or -1 when the text is longer than the
// line. A line running leftward is read backward so that the text reads left to right.
int placeCharactersAlongLine(const double* x, const double* y, int count, double labelX, double labelY,
                             const std::string& text, double size, double spacing, int weight, int position,
                             double lineWidth, double xScale, double yScale, std::vector<double>& outX,
                             std::vector<double>& outY, std::vector<double>& angles);

// The point moved perpendicular to the segment by offset plotting units, and the segment's
// angle in degrees.
void offsetFromSegment(double x0, double y0, double x1, double y1, double px, double py, double offset,
                       double xScale, double yScale, double* outX, double* outY, double* angle);

// One part of a line.
struct LinePart {
    std::vector<double> x, y;
};

// The parts of a line node left after the gaps of its along-line labels (visible texts that
// follow the line at positions 4..6). Without such labels, or when none of them could be
// placed, the whole line (its own points or its parent's) is one part; no part without points.
std::vector<LinePart> splitLineAroundLabels(const AnnotationNode* line, double xScale, double yScale);

// The part of the line from arc position `from` to `to` (plotting units; to < 0: the end).
LinePart extractLinePart(double from, double to, double xScale, double yScale, const double* x, const double* y,
                         int count);
