/*
 * Turns a LAS log or a horizon table into a data header. Both readers take their lines from one
 * bounded reader, and both stop with the same refusal at an overlong line. The LAS reader makes a
 * single pass, carrying the version, null value and curve-section flag forward, so a line affects
 * only the lines after it, and it returns at the marked line that opens the data. The horizon
 * reader offers the third word of each line to the grid reader until one yields a header. A null
 * result comes with the error text set.
 */
#include "data/las_file.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

#include "data/grid_file.h"
#include "data/input_file.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "data/units.h"

namespace {

// The next line without its end: LF, CR LF and a lone CR each end a line, as files written
// on any system have them. End at the end of the file; TooLong for a line longer than any
// record (what was kept of it is no line to take apart).
InputLine readLine(FILE* stream, std::string& line) {
    return readBoundedLine(stream, line, kLongestRecordLine, LineBreaks::AnyBreak);
}

std::string trimmed(const std::string& text) {
    // A text of blanks only must leave here: substr throws when its start is npos.
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

const char* nameOf(const char* path) { return path != nullptr ? path : "(stdin)"; }

// A line longer than any record: said with its file and line, and nothing is read.
DataHeaderPtr refuseLongLine(int lineNumber, const char* path) {
    setErrorText("Line %d of %s is longer than %zu characters, more than a record holds", lineNumber, nameOf(path),
                 kLongestRecordLine);
    return nullptr;
}

// One curve line: the field it defines, or false when it has no mnemonic.
bool parseCurve(const std::string& line, double lasNull, bool* depthTaken, FieldDef* field) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    // The mnemonic ends at the first blank, dot, colon or CR, so "GR.GAPI : Gamma" gives "GR"; a
    // line that begins with a dot gives an empty one and is refused.
    size_t end = line.find_first_of(" \t.:\r", start);
    std::string mnemonic = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (mnemonic.empty()) return false;
    int units = -1;
    // A format in braces decides whether a unit is looked up at all: "{F10.4}" gives 'F' and goes
    // on to the unit, 'S' becomes -2 and any other letter -3. Without a brace the curve counts as
    // 'F'.
    size_t brace = line.find('{');
    char format = 'F';
    if (brace != std::string::npos && brace + 1 < line.size()) format = line[brace + 1];
    if (format == 'S' || format == 's') {
        units = -2;
    } else if (format != 'E' && format != 'e' && format != 'F' && format != 'f') {
        units = -3;
    } else {
        // The unit is the second word (after the '.' in "DEPT.M").
        std::string rest = end == std::string::npos ? std::string() : line.substr(end);
        size_t unitStart = rest.find_first_not_of(" \t.:");
        // A dot right after the mnemonic fixes where the unit starts, even if a blank follows. In
        // "GR.  : Gamma" the unit is then empty; skipping on to the next word would take "Gamma"
        // for it.
        if (!rest.empty() && rest[0] == '.') unitStart = 1;
        std::string unit;
        if (unitStart != std::string::npos && unitStart < rest.size()) {
            size_t unitEnd = rest.find_first_of(" \t:\r", unitStart);
            unit = rest.substr(unitStart, unitEnd == std::string::npos ? std::string::npos : unitEnd - unitStart);
        }
        // Lower case comes first, so that "OHMM" also meets the comparison below.
        toLowerInPlace(unit);
        if (unit == "ohmm") unit = "ohm-meters";
        units = unit.empty() ? -1 : getUnitCode(unit.c_str());
        // A lookup result of 0 is stored as -1, the same as a curve without a unit.
        if (units == 0) units = -1;
    }
    bool isDepth = strcasecmp(mnemonic.c_str(), "DEPT") == 0 || strcasecmp(mnemonic.c_str(), "DEPTH") == 0 ||
                   strcasecmp(mnemonic.c_str(), "MD") == 0;
    field->units = units;
    // Only the first depth curve is renamed and given the fixed null 1e20; a later one keeps its
    // own mnemonic and the file's null value.
    if (isDepth && !*depthTaken) {
        *depthTaken = true;
        field->name = "MD";
        field->nullDefault = 1e20;
    } else {
        field->name = mnemonic;
        field->nullDefault = lasNull;
    }
    return true;
}

}  // namespace

DataHeaderPtr readLasFile(FILE* stream, const char* path) {
    DataHeaderPtr header = newDataHeader();
    header->type = 59;
    header->description = "Created from LAS file '" + std::string(nameOf(path)) + "'.\n";
    // Version 2 and null 1e20 hold until a VERS or NULL line says otherwise. Each curve copies the
    // null value current when its line is parsed.
    int lasVersion = 2;
    double lasNull = 1e20;
    bool inCurves = false;
    bool depthTaken = false;
    int position = 0;
    int lineNumber = 0;
    std::string line;
    for (InputLine read; (read = readLine(stream, line)) != InputLine::End;) {
        ++lineNumber;
        if (read == InputLine::TooLong) return refuseLongLine(lineNumber, path);
        // Past this test the line has at least one character, which the uses of line[0] below rely
        // on.
        if (trimmed(line).empty()) continue;
        bool marked = line[0] == '~' || line[0] == '#';
        // The line joins the description before it is interpreted, so the line that ends the
        // header is part of it too, without its marker.
        header->description += (marked ? line.substr(1) : line) + "\n";
        if (marked && line.size() > 1 && line[1] == 'A') return header;
        if (line[0] == '~') {
            // Whatever its letter, a section line closes an open curve section; with none open, a
            // C opens one. "~Curve" followed by "~Parameter" thus sets the flag and clears it.
            if (inCurves) inCurves = false;
            else inCurves = line.size() > 1 && (line[1] == 'C' || line[1] == 'c');
            continue;
        }
        if (line[0] == '#') continue;
        if (inCurves) {
            FieldDef field;
            if (!parseCurve(line, lasNull, &depthTaken, &field)) {
                setErrorText("Error in file '%s' at line %i.", nameOf(path), lineNumber);
                return nullptr;
            }
            // Fields are numbered from 1 in the order of the curve lines.
            field.first = ++position;
            header->fields.push_back(field);
            continue;
        }
        // The first dot, colon or tab ends the mnemonic, and only a colon or tab ends the value,
        // so "NULL. -999.25 : x" keeps its decimal point and gives "-999.25".
        size_t split = line.find_first_of(".:\t");
        if (split == std::string::npos) continue;
        std::string mnemonic = trimmed(line.substr(0, split));
        size_t valueEnd = line.find_first_of(":\t", split + 1);
        std::string value = trimmed(line.substr(split + 1, valueEnd == std::string::npos ? std::string::npos : valueEnd - split - 1));
        if (mnemonic.empty() || value.empty()) continue;
        const char* m = mnemonic.c_str();
        if (strcasecmp(m, "WRAP") == 0) {
            if (strncasecmp(value.c_str(), "YES", 3) == 0) header->wrap = 1;
        } else if (strcasecmp(m, "NULL") == 0) {
            double number;
            // Only the first word of the value is parsed; if it is no number, the earlier null
            // value stays.
            if (parseDouble(splitTokens(value).empty() ? "" : splitTokens(value)[0].c_str(), &number)) lasNull = number;
        } else if (strcasecmp(m, "UWI") == 0) {
            // The identifier is appended and the well name put in front, so either order of lines
            // gives the same result: WELL "A-1" and UWI "123" make "A-1~123".
            header->wellId += "~" + value;
        } else if (strcasecmp(m, "WELL") == 0 || strcasecmp(m, "WN") == 0) {
            // Before version 2 the name may stand after the colon: "WELL. WELL : A-1" gives "A-1".
            // This needs the VERS line to have come first; "1.20" is read as 1.
            if (lasVersion < 2 && value == "WELL" && valueEnd != std::string::npos) {
                value = trimmed(line.substr(valueEnd + 1));
            }
            header->wellId = value + header->wellId;
        } else if (strcasecmp(m, "VERS") == 0) {
            lasVersion = std::atoi(value.c_str());
        }
    }
    setErrorText("Header is missing terminator in LAS file '%s'.", nameOf(path));
    return nullptr;
}

DataHeaderPtr readHorizonTable(FILE* stream, const char* path) {
    std::string tablePath = path != nullptr ? path : "";
    size_t slash = tablePath.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : tablePath.substr(0, slash);
    std::string line;
    int lineNumber = 0;
    for (InputLine read; (read = readLine(stream, line)) != InputLine::End;) {
        ++lineNumber;
        if (read == InputLine::TooLong) return refuseLongLine(lineNumber, path);
        if (!line.empty() && line[0] == '#') continue;
        // The tokenizer works on a writable, null-terminated buffer, hence the copy of the line.
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        Tokenizer tokenizer;
        tokenizer.start(buffer.data());
        if (tokenizer.next() == nullptr || tokenizer.next() == nullptr) continue;
        char* third = tokenizer.nextRaw();
        if (third == nullptr) continue;
        std::string grid = third;
        std::error_code error;
        // A name that exists as written is used unchanged. Otherwise the table's directory is put
        // in front unless the name's directory already begins with it: for a table in "maps",
        // "top.grd" becomes "maps/top.grd" while "maps/top.grd" stays.
        if (!directory.empty() && !isBlank(grid.c_str()) && !std::filesystem::exists(grid, error)) {
            size_t gridSlash = grid.rfind('/');
            std::string gridDirectory = gridSlash == std::string::npos ? std::string() : grid.substr(0, gridSlash);
            if (gridDirectory.compare(0, directory.size(), directory) != 0) grid = directory + "/" + grid;
        }
        // Paths are kept with '/': that is this platform's separator.
        DataHeaderPtr header = readGridPath(grid.c_str(), nullptr, true);
        if (header) {
            // Grids tried on earlier lines may have left errors behind, which no longer matter
            // once one has opened.
            clearErrors();
            header->type = 50;
            return header;
        }
    }
    setErrorText("Horizon table %s contains no grids.  It is essentially empty.", nameOf(path));
    return nullptr;
}
