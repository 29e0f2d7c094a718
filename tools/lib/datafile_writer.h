// Writers of text data files for tests and demo data: "#"-line headers with records, LAS
// well-log files and horizon tables, each with broken variants.
#pragma once

#include <string>
#include <vector>

namespace tools {

// A text data file: header lines (written as given, each ending with a line feed) and
// record lines.
struct TextDataFilePlan {
    std::vector<std::string> headerLines;
    std::vector<std::string> records;
};
std::string buildTextDataFile(const TextDataFilePlan& plan);
// Writes a text to a file; false on any failure.
bool writeTextFile(const std::string& path, const std::string& text);

// A scattered-data file (type 25) with x, y, z in feet and a UTM zone 31 projection, and
// `points` records on a small grid.
TextDataFilePlan scatteredDataPlan(int points);

// Broken headers: each gives one problem line that the reader reports.
enum class TextHeaderDamage {
    UnknownType,         // "# Type: gizmo"
    MissingFormat,       // "# Format:"
    UnknownFormat,       // "# Format: binary"
    BadFieldPosition,    // "# Field: x x"
    BlankFieldName,      // "# Field: 4"
    DuplicateField,      // "# Field: 4 X"
    SamePosition,        // "# Field: 3 w"
    BadZone,             // "# Zone: north"
    UtmWithoutZone,      // UTM and no zone line
    BadZdatum,           // "# Zdatum_above_MSL: abc"
    BadDecimation,       // "# Line_decimate_factor: 0"
    UnknownProjection    // "# Projection: stereo"
};
std::vector<TextHeaderDamage> allTextHeaderDamages();
const char* textHeaderDamageName(TextHeaderDamage damage);
// The broken file and the problem text it must give (without the "(file %s, line %d)"
// part, which follows it in the report).
TextDataFilePlan damagedTextDataFile(TextHeaderDamage damage);
const char* expectedProblem(TextHeaderDamage damage);

// A LAS file: version section, well section (WELL, UWI, NULL), curve section with the
// given lines ("DEPT.M : depth"), and a data section with the records unless withoutData.
struct LasFilePlan {
    std::string wellName = "W-1";
    std::string uwi = "100/01-02-003-04W5/00";
    std::string nullValue = "-999.25";
    std::vector<std::string> curves = {"DEPT.M  : depth", "GR.GAPI : gamma ray", "RT.OHMM : resistivity"};
    std::vector<std::string> records = {"1000.0 45.0 12.5", "1000.5 47.0 -999.25"};
    bool withoutData = false;
    bool wrap = false;
    // A second block after the data section, as LAS 3.0 files carry: core data of two
    // columns under a definition section of its own, with this many records (0: none).
    int coreRecords = 0;
    // The line ends, taken in turn from the first line on: "\n", "\r\n" or a lone "\r".
    std::vector<std::string> lineEnds = {"\n"};
};
std::string buildLasFile(const LasFilePlan& plan);

// A horizon table listing grid files (third token of each line), with a comment line.
std::string buildHorizonTable(const std::vector<std::string>& gridPaths);

}  // namespace tools
