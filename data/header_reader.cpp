// Opening a data file and reading its header by kind; the "#"-line text header reader with
// its keywords, checks and problem report.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

#include "data/data_header.h"
#include "data/file_types.h"
#include "data/grid_file.h"
#include "data/las_file.h"
#include "data/legacy_grid.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "data/units.h"
#include "data/input_file.h"

// ---- Problem report -------------------------------------------------------------------

namespace {

// Upper limit for the length of the whole report text, heading included.
constexpr size_t kReportCapacity = 8191;

// count goes on rising after the text is full, so it tells whether there were problems, not how
// many lines the text holds.
struct ProblemReport {
    std::string text;
    int count = 0;
};

// One report shared by every parse. parseDataHeader resets it at its start and turns it into a
// warning at its end, so problems must be added between those two points and two parses must not
// overlap.
ProblemReport gReport;

void startReport() {
    gReport.text = "Header problem(s):";
    gReport.count = 0;
}

}  // namespace

// The problem is counted even when it no longer fits; a shorter one that comes later may still be
// added. The error store is cleared last because callers pass in text taken from that store, and
// because a problem in one line must not look like a failure of the next.
void addHeaderProblem(const std::string& problem) {
    ++gReport.count;
    // The extra 1 is the line break. With 8000 characters held, a problem of 189 still fits (8190
    // < 8191) and one of 190 does not.
    if (gReport.text.size() + 1 + problem.size() < kReportCapacity) {
        gReport.text += "\n";
        gReport.text += problem;
    }
    clearErrors();
}

const char* headerFileName(const char* path) { return path != nullptr ? path : "(stdin)"; }

// ---- Type keyword ---------------------------------------------------------------------

int getFileTypeFromKeyword(const char* value) {
    // Searched from the top with each keyword as a prefix, and the first match wins, so order
    // matters: "labels" (58) has to stand ahead of "label" (60), or a value of "labels" would come
    // out as 60.
    static const struct {
        const char* keyword;
        int type;
    } kKeywords[] = {
        {"dat", 25},     {"sca", 25},       {"pdat", 71},  {"propert", 71}, {"vflt", 101},    {"vert", 101},
        {"nvflt", 68},   {"non", 68},       {"nvf", 68},   {"vply", 103},   {"vol", 103},     {"vset", 104},
        {"ply", 73},     {"poly", 73},      {"thr", 91},   {"fault", 91},   {"trv", 96},      {"trav", 96},
        {"x-sec", 96},   {"ann", 14},       {"sec", 81},   {"base", 17},    {"labels", 58},   {"las", 59},
        {"line", 63},    {"lbl", 60},       {"label", 60}, {"path", 69},    {"tops", 94},     {"flts", 42},
        {"wlg", 110},    {"lith", 64},      {"wba", 107},  {"dip", 27},     {"paths", 69},    {"horizon", 94},
        {"tops", 94},    {"fault", 42},     {"logs", 110}, {"lithology", 64}, {"bore", 107},  {"dip/dip", 27},
        {"exp", 37},
    };
    if (value == nullptr) return 0;
    std::vector<std::string> words;
    std::string word;
    // The loop also visits the closing zero byte, so the last word is stored by the same branch
    // that handles blanks. Runs of blanks add no empty words.
    for (const char* p = value;; ++p) {
        if (*p == '\0' || *p == ' ' || *p == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    if (words.empty()) return 0;
    std::string chosen = words[0];
    // A leading "well" is only a qualifier and the next word decides: "well tops" gives 94, while
    // "well" alone gives 0.
    if (strcasecmp(chosen.c_str(), "well") == 0) {
        if (words.size() < 2) return 0;
        chosen = words[1];
    }
    for (const auto& entry : kKeywords) {
        // Only the table entry's length is compared, ignoring case, so longer spellings match as
        // well: "Polygons" is found through "poly" and gives 73.
        if (strncasecmp(chosen.c_str(), entry.keyword, std::strlen(entry.keyword)) == 0) return entry.type;
    }
    return 0;
}

// ---- Text header ----------------------------------------------------------------------

namespace {

// Data types: the kinds whose files carry a data header (so that their extension decides
// the type), as opposed to general kinds such as ".txt".
bool isDataFileType(int type) {
    // Types 1 and 6 are listed too, so a grid type that was passed in or found from the extension
    // wins in parseDataHeader and is then refused there.
    static const int kDataTypes[] = {1,  6,  14, 17, 25, 27, 42, 50, 58, 59, 60, 63, 64, 68,  69,  71,
                                     73, 81, 82, 89, 91, 94, 96, 101, 103, 107, 108, 110};
    for (int code : kDataTypes) {
        if (code == type) return true;
    }
    return false;
}

// Reads the rest of a line (after its first character) without its line end; false (the
// line passed over, not kept) when it is longer than any header line holds.
bool readLineRest(FILE* stream, std::string& line) {
    // Only an overlong line counts as failure. Every other result is handled as a line.
    return readBoundedLine(stream, line, kLongestRecordLine) != InputLine::TooLong;
}

std::string firstWord(const std::string& value) {
    size_t start = value.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    size_t end = value.find_first_of(" \t", start);
    return value.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool projectionIn(int projection, std::initializer_list<int> allowed) {
    for (int code : allowed) {
        if (code == projection) return true;
    }
    return false;
}

// State of one header parse, passed to each keyword helper. It refers to the header without owning
// it, so it must not outlive the DataHeaderPtr in parseDataHeader. That function fills it by
// position, so the order of the members matters.
struct HeaderReading {
    const char* path;
    int line = 0;
    DataHeader& header;
    std::string unitsWarning;  // the last "Unrecognized units in field definition" warning

    void problem(const char* what) {
        // snprintf cuts a message longer than the buffer, and then the file name and line number
        // at its end are what is lost.
        char buffer[1024];
        std::snprintf(buffer, sizeof buffer, "%s (file %s, line %d)", what, headerFileName(path), line);
        addHeaderProblem(buffer);
    }
    // A warning left by a routine of the unit tables becomes a problem line.
    void warningProblem() {
        if (getMessageCode() != 0) problem(getMessageText());
        else clearErrors();
    }
};

// Stores an angle in the given parameter slot and reports a problem if it can't be parsed or
// doesn't suit the projection. The check uses the projection read so far, so the projection line
// has to come before its parameters. An unsuitable value is reported but stays stored.
void readAngle(HeaderReading& r, const std::string& value, int index, int kind, std::initializer_list<int> allowed,
               const char* inappropriate) {
    Space& space = r.header.space;
    // Cleared first so that a message found after the parse can only come from this value.
    clearErrors();
    space.projParams[index] = parseGeographicCoordinate(value.c_str(), kind);
    if (getMessageCode() != 0) {
        r.warningProblem();
        return;
    }
    if (!projectionIn(space.projection, allowed)) r.problem(inappropriate);
}

void readAxis(HeaderReading& r, const std::string& value, int index) {
    Space& space = r.header.space;
    double number = 0;
    if (!parseDouble(value.c_str(), &number)) r.problem("Illegal ellipsoid axis dimension");
    else space.projParams[index] = number;
    // Giving an axis turns an unknown ellipsoid (-1) into the user-defined code 10, so a second
    // axis line finds 10 and passes. After a named ellipsoid the line is reported, though the axis
    // value has already been stored.
    if (space.ellipsoid == -1) {
        space.ellipsoid = 10;
    } else if (space.ellipsoid != 10) {
        r.problem("Ellipsoid axis dimension is inappropriate\nunless ellipsoid is user-defined");
    }
}

void readNumberParameter(HeaderReading& r, const std::string& value, int index, const char* illegal,
                         std::initializer_list<int> allowed, const char* inappropriate, bool positive) {
    Space& space = r.header.space;
    double number = 0;
    // positive adds the demand for a value above 0, used for the scale factor. False eastings and
    // northings may be zero or negative.
    bool ok = parseDouble(value.c_str(), &number) && (!positive || number > 0);
    space.projParams[index] = number;
    if (!ok) {
        r.problem(illegal);
        return;
    }
    if (!projectionIn(space.projection, allowed)) r.problem(inappropriate);
}

// Handles one keyword line; returns false when the header ends here.
bool handleKeyword(HeaderReading& r, const std::string& keyword, const std::string& value, int* keywordType,
                   bool* otherData) {
    DataHeader& h = r.header;
    Space& space = h.space;
    const char* k = keyword.c_str();
    // Keywords must match in full, ignoring case, unlike the prefixes accepted for file types.
    auto is = [k](const char* name) { return strcasecmp(k, name) == 0; };
    if (is("type")) {
        *keywordType = getFileTypeFromKeyword(value.c_str());
        if (*keywordType == 0) r.problem("Unrecognized file type");
    } else if (is("version")) {
        // Versions are small numbers; anything outside int's range after the scaling is
        // held at its edge rather than overflowing.
        long whole = std::strtol(value.c_str(), nullptr, 10);
        // The upper bound is INT_MAX / 10 because the value may still be multiplied by ten:
        // 214748364 becomes 2147483640, which fits a 32-bit int.
        whole = std::clamp<long>(whole, INT_MIN, INT_MAX / 10);
        // Whole numbers above 7 are scaled by ten and smaller ones are kept: 7 stays 7, 8 becomes
        // 80.
        h.version = static_cast<int>(whole > 7 ? whole * 10 : whole);
    } else if (is("description")) {
        if (!value.empty()) {
            // Repeated description lines add up to one text, a line each; empty ones are dropped.
            if (!h.description.empty()) h.description += "\n";
            h.description += value;
        }
    } else if (is("format")) {
        std::string word = firstWord(value);
        if (word.empty()) r.problem("Missing format type");
        else if (strcasecmp(word.c_str(), "fixed") == 0) h.fixedFormat = 1;
        else if (strcasecmp(word.c_str(), "free") == 0) h.fixedFormat = 0;
        else r.problem("Unrecognized format");
    } else if (is("field")) {
        FieldDef field;
        // Fields are parsed with the format known at this point, so a format line only affects the
        // field lines after it. A definition that fails to parse is reported and left out.
        if (!parseFieldDef(value.c_str(), h.fixedFormat, r.path, r.line, &field)) {
            addHeaderProblem(getMessageText());
        } else {
            // An unrecognized unit leaves its warning; it reaches the caller unless a problem
            // report replaces it.
            if (getMessageCode() != 0) r.unitsWarning = getMessageText();
            // The units warning is copied before this check because reporting any problem clears
            // the message store. Whatever the check reports, the field is kept.
            checkFieldDef(r.line, field, h, r.path);
            h.fields.push_back(field);
        }
    } else if (is("projection")) {
        clearErrors();
        space.projection = getProjectionCode(value.c_str());
        r.warningProblem();
    } else if (is("zone")) {
        int zone = 0;
        std::string word = firstWord(value);
        // The zone is judged against the projection read so far, so it must follow the projection
        // line. Under any other projection it is reported and not stored.
        if (space.projection != 1 && space.projection != 2) {
            r.problem("Zone inappropriate");
        } else if (!parseInt(word.c_str(), &zone)) {
            r.problem("Bad zone code");
        } else {
            // Stored before the check, since checkProjectionZone looks at the Space itself. A zone
            // that fails is reported but not taken back.
            space.zone = zone;
            clearErrors();
            if (!checkProjectionZone(&space, 0)) r.warningProblem();
        }
    } else if (is("units")) {
        int units = getUnitCode(value.c_str());
        space.xyUnits = units;
        if (units == 0) {
            r.problem("Unrecognized units");
        } else {
            clearErrors();
            if (!checkProjectionUnits(&space)) r.warningProblem();
        }
    } else if (is("zdatum_above_msl") || is("elev_above_msl")) {
        double number = 0;
        // The word "unknown" anywhere in the value, in lower case, marks the datum as unknown with
        // HUGE_VAL, so it is looked for before the value is tried as a number.
        if (value.find("unknown") != std::string::npos) space.zDatum = HUGE_VAL;
        else if (parseDouble(value.c_str(), &number)) space.zDatum = number;
        else r.problem("Illegal Z datum above MSL");
    } else if (is("date")) {
        h.date = value;
    } else if (is("ellipsoid") || is("equivalent_sphere")) {
        clearErrors();
        int code = getEllipsoidCode(value.c_str());
        space.ellipsoid = code;  // an unrecognized name leaves the ellipsoid unknown (-1)
        if (getMessageCode() != 0) {
            r.warningProblem();
        } else {
            // The axes are looked up only for a recognized name and after the code is stored,
            // because the lookup gets nothing but the Space and the sphere flag.
            getEllipsoidAxes(&space, is("equivalent_sphere") ? 1 : 0);
            if (!checkProjectionEllipsoid(&space)) r.warningProblem();
        }
    } else if (is("semi_major_axis") || is("radius")) {
        readAxis(r, value, kProjSemiMajor);
    } else if (is("semi_minor_axis")) {
        readAxis(r, value, kProjSemiMinor);
    } else if (is("1st_standard_parallel") || is("2nd_standard_parallel")) {
        // Parameter slots are shared between projections: slot 2 holds the first parallel for
        // projections 3 and 4 but the scale factor for 9, 24 and 27, and slot 3 also takes the
        // azimuth of the initial line. The list of allowed projections is what tells a reader of
        // the slot which meaning applies.
        readAngle(r, value, is("1st_standard_parallel") ? 2 : 3, 1, {3, 4},
                  "Standard parallels inappropriate for this projection");
    } else if (is("central_meridian")) {
        readAngle(r, value, 4, 0, {3, 4, 5, 7, 9, 23, 24, 27}, "Central meridian inappropriate for this projection");
    } else if (is("longitude_directed_straight_down")) {
        readAngle(r, value, 4, 0, {6}, "Longitude directed straight down inappropriate\n for this projection");
    } else if (is("scale_factor_at_central_meridian")) {
        readNumberParameter(r, value, 2, "Illegal scale factor at central meridian", {9, 24, 27},
                            "Scale factor at central meridian inappropriate\nfor this projection", true);
    } else if (is("latitude_of_origin")) {
        readAngle(r, value, 5, 1, {3, 4, 7, 9, 23, 24, 27}, "Latitude of origin inappropriate for this projection");
    } else if (is("latitude_of_true_scale")) {
        // Same slot as the latitude of origin. Projection 24 accepts both keywords, so there the
        // later line wins.
        readAngle(r, value, 5, 1, {5, 6, 24}, "Latitude of true scale inappropriate for this projection");
    } else if (is("angle_from_rectified_to_skew")) {
        readAngle(r, value, 8, 1, {25}, "Angle from Rectified to Skew inappropriate for this projection");
    } else if (is("azimuth_of_initial_line")) {
        readAngle(r, value, 3, 1, {20, 25}, "Azimuth of initial line inappropriate for this projection");
    } else if (is("false_easting") || is("false_northing")) {
        readNumberParameter(r, value, is("false_easting") ? 6 : 7, "Illegal false easting/northing",
                            {3, 4, 5, 6, 7, 9, 23, 24, 27}, "False easting & northing inappropriate for this projection",
                            false);
    } else if (is("other_data")) {
        *otherData = true;
    } else if (is("end") || is("version_of_attributes")) {
        // Ends the header even if more "#" lines follow; the stream is left just after this line.
        return false;
    } else if (is("ditto")) {
        for (std::string name : splitTokens(value)) {
            toLowerInPlace(name);
            h.dittoNames.push_back(name);
        }
    } else if (is("line_decimate_factor")) {
        int factor = 0;
        // The factor must be a whole number of at least 1. A bad one is reported and the header's
        // earlier value stays.
        if (!parseInt(firstWord(value).c_str(), &factor) || factor < 1) r.problem("Bad line decimation");
        else h.lineDecimation = factor;
    } else if (is("dateformat")) {
        std::string word = firstWord(value);
        if (word.empty()) r.problem("Missing dateformat type");
        else if (strcasecmp(word.c_str(), "mmdd") == 0) h.dateFormat = kDateMmdd;
        else if (strcasecmp(word.c_str(), "ddmm") == 0) h.dateFormat = kDateDdmm;
        else h.dateFormat = kDateNotGiven;
    } else if (hasDebugWord("header")) {
        // Unknown keywords are normally passed over in silence, so ordinary "#" comments are
        // allowed in a header. They are reported only when the debug word "header" is set.
        r.problem("Unrecognized comment");
    }
    return true;
}

}  // namespace

// Reads lines for as long as they start with "#", hands each to handleKeyword, then settles the
// type, default fields and projection defaults. Problems don't stop it: the header is returned
// with the collected report set as a warning, so callers should look at the message store even
// after success. Null comes back only for a grid type.
DataHeaderPtr parseDataHeader(FILE* stream, const char* path, int fileType, int* firstDataChar) {
    startReport();
    DataHeaderPtr header = newDataHeader();
    // Stays 0 when the stream ends, or the header is closed by an end keyword, before a data
    // character is met.
    if (firstDataChar != nullptr) *firstDataChar = 0;
    HeaderReading r{path, 0, *header, {}};
    int keywordType = 0;
    bool otherData = false;
    std::string line;
    for (;;) {
        int c = std::getc(stream);
        if (c == EOF) break;
        if (c != '#') {
            // This character is already taken from the stream. A caller that passes firstDataChar
            // must put it in front of the first data line itself; otherwise it is pushed back.
            if (firstDataChar != nullptr) *firstDataChar = c;
            else std::ungetc(c, stream);
            break;
        }
        ++r.line;
        if (!readLineRest(stream, line)) {
            r.problem("A header line longer than any header line holds is passed over");
            // Keeps the number of the first overlong line while counting them all. The line is
            // skipped and the header goes on.
            if (header->overlongLines++ == 0) header->firstOverlongLine = r.line;
            continue;
        }
        // Splits the line into keyword and value; the "#" is already gone. For " Type: vset" the
        // keyword spans positions 1 to 4, the colon at 5 is skipped, and " vset" loses one blank
        // to give "vset". A bare "#" gives an empty keyword.
        size_t p = line.find_first_not_of(": \t");
        size_t keywordEnd = p == std::string::npos ? line.size() : line.find_first_of(": \t", p);
        if (keywordEnd == std::string::npos) keywordEnd = line.size();
        std::string keyword = p == std::string::npos ? std::string() : line.substr(p, keywordEnd - p);
        size_t valueStart = keywordEnd;
        while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t')) ++valueStart;
        // Blanks may stand before the colon, as in "Type : vset". Without a colon the value starts
        // just after the one separator behind the keyword, so further blanks still belong to it.
        if (valueStart < line.size() && line[valueStart] == ':') ++valueStart;
        else if (keywordEnd < line.size() && line[keywordEnd] != ':') valueStart = keywordEnd + 1;
        std::string value = valueStart < line.size() ? line.substr(valueStart) : std::string();
        // Removes a single space only; any deeper indentation stays part of the value.
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        // Worked out before the other_data test so that an end keyword still closes the header
        // inside that section, where all other lines are stored unread.
        bool ends = strcasecmp(keyword.c_str(), "end") == 0 || strcasecmp(keyword.c_str(), "version_of_attributes") == 0;
        if (otherData && !ends) {
            // Puts back the "#" that getc took, so the stored line is as it stood in the file.
            header->otherData.push_back("#" + line);
            continue;
        }
        if (!handleKeyword(r, keyword, value, &keywordType, &otherData)) break;
    }

    // A data type passed in wins, then one from the extension, then the type keyword; general
    // kinds come last. A ".txt" file with "type: vset" therefore becomes 104, while a data
    // extension overrides the keyword.
    int extensionType = getFileTypeFromExtension(path);
    if (isDataFileType(fileType)) header->type = fileType;
    else if (isDataFileType(extensionType)) header->type = extensionType;
    else if (keywordType != 0) header->type = keywordType;
    else header->type = fileType != 0 ? fileType : extensionType;
    // Grid headers are binary and are read by readGrid, so a text header that ends up with a grid
    // type is dropped with an error.
    if (header->type == 1 || header->type == 6) {
        setErrorText("File `%s' is apparently a grid file", headerFileName(path));
        return nullptr;
    }
    if (header->fields.empty()) addDefaultFields(*header);
    applyProjectionDefaults(&header->space);
    // Checked only after all lines are read, since the zone comes on a line of its own after the
    // projection.
    if ((header->space.projection == 1 || header->space.projection == 2) && header->space.zone == 0) {
        r.problem("Zone code must be given for UTM & State Plane projections");
    }
    // Leaves exactly one message, or none, for the caller. The problem report takes precedence,
    // and the units warning is given only when there is no report.
    clearErrors();
    if (gReport.count > 0) setWarning(kErrGridCorrupt, "%s", gReport.text.c_str());
    else if (!r.unitsWarning.empty()) setWarning(kErrGridCorrupt, "%s", r.unitsWarning.c_str());
    return header;
}

// ---- Opening a data file --------------------------------------------------------------

namespace {

// The header of a file that is not a grid, by its type: horizon tables, the empty header of
// type 108, LAS files, else the "#"-line header (named in its messages by textPath).
DataHeaderPtr readTextKindHeader(FILE* stream, const char* path, const char* textPath, int fileType,
                                 int* firstDataChar) {
    // Only the last branch can set firstDataChar; horizon tables, type 108 and LAS files leave the
    // caller's variable untouched. For type 108 nothing is read from the stream.
    if (fileType == 50) return readHorizonTable(stream, path);
    if (fileType == 108) {
        DataHeaderPtr header = newDataHeader();
        header->type = 108;
        return header;
    }
    if (fileType == 59) return readLasFile(stream, path);
    return parseDataHeader(stream, textPath, fileType, firstDataChar);
}

}  // namespace

// For a path, tests that the file exists, opens it, looks at its first four bytes and picks the
// grid or the text reader. For standard input there is no such look, so a grid is not recognized
// there and the fileType argument decides. Null is returned with the error set.
DataHeaderPtr readDataHeader(bool fromStdin, const char* path, int fileType, int* firstDataChar) {
    clearErrors();
    FILE* stream = stdin;
    bool haveWord = false;
    uint32_t word = 0;
    if (!fromStdin) {
        if (path == nullptr) {
            setErrorText("File `%s' does not exist", "(null)");
            return nullptr;
        }
        std::error_code error;
        std::filesystem::file_status status = std::filesystem::status(path, error);
        // A missing file may also set the error code, so it is excluded here and gets its own
        // message below.
        if (error && status.type() != std::filesystem::file_type::not_found) {
            setErrorText("Error testing file `%s': %s", path, error.message().c_str());
            return nullptr;
        }
        if (status.type() == std::filesystem::file_type::not_found) {
            setErrorText("File `%s' does not exist", path);
            return nullptr;
        }
        // The open itself refuses a folder, pipe or device (said with its name), whatever the
        // name has become since the look above.
        stream = openInputFile(path, "rb");
        if (stream == nullptr) {
            // Copied at once, because later library calls may overwrite errno.
            const int refusal = errno;
            if (refusal == EISDIR) {
                setErrorText("`%s' is a directory.", path);
            } else if (refusal == EINVAL) {
                setErrorText("`%s' is not a regular file.", path);
            } else {
                setError(kErrCannotOpen, "No read access to %s", path);
            }
            return nullptr;
        }
        unsigned char bytes[4];
        // A file of fewer than four bytes leaves haveWord false and is reported below as empty,
        // even if it holds one to three characters.
        if (std::fread(bytes, 1, 4, stream) == 4) {
            haveWord = true;
            // Built byte by byte in big-endian order, so the result is the same on any machine:
            // "----" gives 0x2D2D2D2D, and the bytes 0, 0, 1, 64 give 320. The casts keep the top
            // byte from being shifted into the sign bit of an int.
            word = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
        }
        // Both kinds of reader need the stream at its start: the grid reader expects the magic
        // there, the text reader the first "#".
        std::rewind(stream);
        // For a path the extension replaces the caller's fileType, which therefore matters only
        // for standard input.
        fileType = getFileTypeFromExtension(path);
    }
    clearErrors();
    DataHeaderPtr header;
    if (!fromStdin && !haveWord) {
        setErrorText("File %s is apparently empty", path);
    } else if (haveWord && (word == kGridMagicLegacy || word == kGridMagicLegacySwapped || isGridMagic(word))) {
        // The magic word decides, whatever the extension says. With null for the values only the
        // header is read, and the border flag is kept.
        header = readGrid(stream, nullptr, path);
    } else {
        // Standard input passes no path for the text header, so its problem lines name "(stdin)".
        header = readTextKindHeader(stream, path, fromStdin ? nullptr : path, fileType, firstDataChar);
    }
    // Standard input stays open so that the caller can go on to the data. A file is closed, and
    // the caller has to open it again to read past the header.
    if (!fromStdin) std::fclose(stream);
    return header;
}

// For a stream the caller has already opened: it is not tested for a grid magic, rewound or closed
// here, and the type is taken as given.
DataHeaderPtr readDataHeaderFromStream(FILE* stream, const char* path, int fileType, int* firstDataChar) {
    clearErrors();
    return readTextKindHeader(stream, path, path, fileType, firstDataChar);
}

// A null path means standard input, with no type given; the type then has to come from the
// header's own type keyword.
DataHeaderPtr openDataHeader(const char* path) { return readDataHeader(path == nullptr, path, 0, nullptr); }
