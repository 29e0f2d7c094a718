// Writers of scattered-data files (.dat, .pdat, .path) for tests, benchmarks and the demo:
// a "#"-line header and one record per point, free or fixed format, columns by role, lines
// times points, a share of nulls, and the odd and broken variants the loading tests need.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

// The odd and broken forms of a scattered-data file.
enum class ScatterVariant {
    Plain,
    NoHeader,        // records x, y, z only, no "#" header
    NoX,             // no x column
    NoY,             // no y column
    NothingForZ,     // x, y and lineid only: nothing can serve as Z
    AllInvalid,      // every record's x is not a number
    BlankAndComment, // a blank line and a "#" line after the first record
    RejectedRow,     // the second record has no number for x
};

// What a generated file holds. Columns come in this order: x, y, then the Z columns, then
// the roles asked for, then the unclaimed real columns.
struct ScatterFilePlan {
    std::string kind = "dat";        // "dat", "pdat" or "path"
    bool fixed = false;              // fixed-column format (12 characters a column)
    int lines = 1;                   // line ids L1, L2, ... (0: no lineid column)
    int pointsPerLine = 10;
    int zColumns = 1;                // "z" ("tvdss" in a .path file), then z2, z3, ...
    std::string zUnits = "meters";   // units word of the Z columns ("" none)
    bool zDownward = false;          // the Z columns measure depth
    std::string xyUnits = "meters";  // "# Units:" ("" none)
    bool featureIds = false;         // "featureid" (non-numeric)
    bool symbolColumns = false;      // "symcolor" and "symsize"
    bool time = false;               // "time"
    bool property = false;           // "p" (always in a .pdat file)
    std::string propertyName = "p";
    bool radius = false;             // "radius"
    bool measuredDepth = false;      // "md": the distance along the line from its first point
    std::string mdUnits = "meters";  // units word of "md" ("" none: its unit is unknown)
    int unclaimedReals = 0;          // "a1", "a2", ...
    bool unclaimedText = false;      // "remark" (non-numeric)
    double nullShare = 0.0;          // share of the property and unclaimed values written null
    unsigned seed = 1;
    double x0 = 500000.0, y0 = 4100000.0, z0 = -1000.0;  // UTM-sized metres
    double step = 10.0;              // distance between consecutive points of a line
    double xyShare = 0.2;            // how far a point moves across per unit along its line
    double zShare = 1.0;             // and how far down (0: a flat line)
    double timeStart = 2000.0;       // "time" of a line's first point
    double timeStep = 1.0;           // and its growth per point
    int digits = 10;                 // significant digits of the reals written
    bool crlf = false;               // "\r\n" line ends on the records
    bool crlfHeader = false;         // "\r\n" line ends on the header lines
    bool finalLineEnd = true;        // the last record ends with a line end
    ScatterVariant variant = ScatterVariant::Plain;
};

// The header lines of the plan (without line ends).
std::vector<std::string> scatterHeaderLines(const ScatterFilePlan& plan);
// Writes the file; false (with errno) when it cannot be written.
bool writeScatterFile(const std::string& path, const ScatterFilePlan& plan);
// The file's whole text (small plans only).
std::string buildScatterFile(const ScatterFilePlan& plan);

// The demo wells (.pdat): a dozen deviated wells through the box (xmin, ymin, zmin)..(xmax,
// ymax, zmax), a point every 10 m, with lineid, measured depth "md", property "p" and
// radius.
bool writeDemoWells(const std::string& path, double xmin, double ymin, double zmin, double xmax, double ymax,
                    double zmax);

}  // namespace tools
