/*
 * Builds stroke-font, symbol and polygon-style definition files as text and returns them as
 * strings; nothing here touches the disk. The polygon, id-grouped and segment builders share one
 * comment header, whose field list must match the columns of the rows that follow. Font and symbol
 * files have their own layouts and can declare a count that differs from the data, which makes
 * malformed input possible.
 */
#include "tools/lib/kernel_file_writer.h"

#include <cstdio>

namespace tools {

namespace {
// Nine significant digits bring a float back exactly, but not every double: 0.1f is written as
// 0.100000001.
std::string number(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Only a blank brings quotes. Quotes inside the text are not escaped, and empty text comes back
// empty, which is why the caller skips empty names.
std::string quotedIfNeeded(const std::string& text) {
    return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
}

std::string header(const std::string& type, const std::vector<std::string>& fields) {
    std::string text = "# Type: " + type + "\n# Version: 8\n# Description: written by quarry-gen\n# Format: free\n";
    // Field numbers start at 1, in the order of the columns.
    for (size_t k = 0; k < fields.size(); ++k) text += "# Field: " + std::to_string(k + 1) + " " + fields[k] + "\n";
    return text + "# End:\n";
}
}  // namespace

// ---------------------------------------------------------------------------- stroke fonts
std::string buildStrokeFontFile(const std::string& title, int height, int baseline,
                                const std::vector<StrokeFontGlyph>& glyphs, int pointsPerLine) {
    std::string text = title + "\n" + std::to_string(height) + " " + std::to_string(baseline) + "\n";
    for (const StrokeFontGlyph& glyph : glyphs) {
        // Only -1 means the real count. Zero, positive numbers and those below -1 are written as
        // they stand, and the points that follow do not change.
        const int declared = glyph.declaredPoints >= 0 || glyph.declaredPoints < -1 ? glyph.declaredPoints
                                                                                     : int(glyph.points.size());
        text += std::to_string(glyph.code) + " " + std::to_string(glyph.left) + " " + std::to_string(glyph.right) +
                " " + std::to_string(declared) + "  glyph record\n";
        for (size_t k = 0; k < glyph.points.size(); ++k) {
            text += std::to_string(glyph.points[k].first) + " " + std::to_string(glyph.points[k].second);
            // With 4 per line, 6 points give a line of 4 and a line of 2. Zero or less puts the
            // whole glyph on one line, and a glyph without points adds no line.
            const bool lineEnd = pointsPerLine > 0 && (k + 1) % size_t(pointsPerLine) == 0;
            text += lineEnd || k + 1 == glyph.points.size() ? "\n" : "  ";
        }
    }
    return text;
}

// ---------------------------------------------------------------------------- symbols
std::string buildSymbolFile(const std::vector<SymbolDefinition>& symbols) {
    std::string text = "# user symbols written by quarry-gen\n";
    for (const SymbolDefinition& symbol : symbols) {
        // Same rule as for glyph points: -1 takes the real size, other values are written
        // unchanged.
        const int components =
            symbol.declaredComponents >= 0 || symbol.declaredComponents < -1 ? symbol.declaredComponents
                                                                            : int(symbol.components.size());
        // The sign carries the fill, so 3 points of a filled symbol are written as -3; with no
        // points the count is 0 either way.
        const int points = int(symbol.points.size()) * (symbol.filled ? -1 : 1);
        text += std::to_string(symbol.number) + " " + std::to_string(components) + " " + std::to_string(points) + "\n";
        if (!symbol.widthField.empty()) text += symbol.widthField + "\n";
        for (int component : symbol.components) text += std::to_string(component) + " ";
        if (!symbol.components.empty()) text += "\n";
        for (const auto& point : symbol.points) text += number(point.first) + " " + number(point.second) + "\n";
    }
    // The end mark stands where the next symbol's number would be, so it must come last.
    return text + "-999\n";
}

// ---------------------------------------------------------------------------- polygon files
std::string buildPolygonFile(const std::string& type, const std::vector<PolygonRecord>& polygons,
                             const std::string& keyword) {
    std::string text = header(type, {"x", "y"});
    for (const PolygonRecord& polygon : polygons) {
        text += keyword;
        // An empty name leaves no placeholder: with just a second name set, that name is the first
        // word after the keyword.
        if (!polygon.firstName.empty()) text += " " + quotedIfNeeded(polygon.firstName);
        if (!polygon.secondName.empty()) text += " " + quotedIfNeeded(polygon.secondName);
        if (!polygon.value.empty()) text += " " + polygon.value;
        text += "\n";
        for (const auto& point : polygon.points) text += number(point.first) + " " + number(point.second) + "\n";
    }
    return text;
}

std::string buildIdGroupedFile(const std::string& type, const std::string& idField,
                               const std::vector<IdPoint>& points) {
    std::string text = header(type, {"x", "y", idField});
    // Rows keep the caller's order and the id is written unquoted, so points of one group should
    // be passed together and ids should hold no blanks.
    for (const IdPoint& point : points) text += number(point.x) + " " + number(point.y) + " " + point.id + "\n";
    return text;
}

std::string buildSegmentFile(const std::vector<Segment>& segments) {
    // The type is fixed as "traverse"; the four field names are what set a segment file apart.
    std::string text = header("traverse", {"x1", "y1", "x2", "y2"});
    for (const Segment& s : segments)
        text += number(s.x1) + " " + number(s.y1) + " " + number(s.x2) + " " + number(s.y2) + "\n";
    return text;
}

}  // namespace tools
