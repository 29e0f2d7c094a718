// Writers of the plotting kernel's definition files and of polygon files, for tests and fuzz
// seeds: stroke-font files ("fontNN.def"), user symbol files ("symbols.def") and polygon,
// traverse and segment files (the format of user pattern files "patternNNN.def").
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

// ---- Stroke fonts ----------------------------------------------------------------------

struct StrokeFontGlyph {
    int code = 0;
    int left = 0, right = 0;
    std::vector<std::pair<int, int>> points;  // x = -64 lifts the pen before the next point
    int declaredPoints = -1;                  // the count written; -1: points.size()
};

// A font file: the title line, the height (negative for a filled font) and baseline offset,
// then per glyph its record line "code left right count" and its points, `pointsPerLine`
// pairs to a line (so that points run over several lines).
std::string buildStrokeFontFile(const std::string& title, int height, int baseline,
                                const std::vector<StrokeFontGlyph>& glyphs, int pointsPerLine = 4);

// ---- User symbols ----------------------------------------------------------------------

struct SymbolDefinition {
    int number = 0;
    std::vector<int> components;
    std::vector<std::pair<float, float>> points;
    bool filled = false;       // the point count is written negative
    std::string widthField;    // written before the first component (or point), e.g. "WIDTH=0.02"
    int declaredComponents = -1;  // the component count written; -1: components.size()
};

// A symbol file: a comment line, then each definition on its own lines, then "-999".
std::string buildSymbolFile(const std::vector<SymbolDefinition>& symbols);

// ---- Polygon files ---------------------------------------------------------------------

struct PolygonRecord {
    std::string firstName, secondName;  // written quoted when they hold blanks
    std::string value;                  // "" writes none
    std::vector<std::pair<double, double>> points;
};

// A polygon-record file with the given "# Type:" value (e.g. "polygon") and free-format
// fields x and y; `keyword` is the word that opens each polygon ("polygon", "POLYGON").
std::string buildPolygonFile(const std::string& type, const std::vector<PolygonRecord>& polygons,
                             const std::string& keyword = "polygon");

// A traverse file: x, y and the id field `idField` per point.
struct IdPoint {
    double x = 0, y = 0;
    std::string id;
};
std::string buildIdGroupedFile(const std::string& type, const std::string& idField,
                               const std::vector<IdPoint>& points);

// A segment file: fields x1, y1, x2, y2.
struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
std::string buildSegmentFile(const std::vector<Segment>& segments);

}  // namespace tools
