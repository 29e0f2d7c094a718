/*
 * Writes the descriptive header of a data file to an open stream and edits single data records as
 * text. The header functions wrap the caller's stream in a Writer, let shared helpers put out the
 * field and projection lines, and end in finish, which flushes and turns the remembered failure
 * state into 0 or -1. The stream stays open and belongs to the caller. Record formatting touches
 * no stream: formatRecord turns values into text, by token in free format or by column range in
 * fixed format, and changes the line it was given in place. Both halves rely on the same field
 * definitions, whose positions count from 1.
 */
#include "data/header_writer.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <strings.h>

#include "data/file_types.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "data/units.h"

// ---- Small writers --------------------------------------------------------------------

namespace {

// Counts write failures of one header. Each "\n" of the text ends a line with lineEnd.
struct Writer {
    // Borrowed from the caller, never closed here.
    FILE* stream;
    // Sticky: once set it stays set, so the result can be checked once at the end by finish
    // instead of after each put.
    bool failed = false;
    const char* lineEnd = "\n";
    // With the default line end the text goes straight to the stream. With another one it is
    // formatted into memory first, so that each newline can be replaced, including newlines that
    // come in through the arguments. The attribute counts from 2 because the hidden object pointer
    // is argument 1.
    void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        if (std::strcmp(lineEnd, "\n") == 0) {
            if (std::vfprintf(stream, format, args) < 0) failed = true;
            va_end(args);
            return;
        }
        va_list again;
        // The measuring call uses up args, so the second formatting pass needs its own copy, taken
        // before that call.
        va_copy(again, args);
        const int length = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        // One extra byte holds the terminator that vsnprintf writes; the resize further down drops
        // it again.
        std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
        if (length < 0 || std::vsnprintf(&text[0], text.size(), format, again) != length) failed = true;
        va_end(again);
        if (failed) return;
        text.resize(static_cast<size_t>(length));
        const size_t endLength = std::strlen(lineEnd);
        // Writes the stretch up to each newline, then lineEnd in its place. For "ab\n" it writes
        // two bytes and one lineEnd, and start becomes 3, the size, so no second line end follows.
        // Text without a newline gets none, which lets a line be built from several puts.
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            const size_t stop = end == std::string::npos ? text.size() : end;
            if (std::fwrite(text.data() + start, 1, stop - start, stream) != stop - start) failed = true;
            if (end != std::string::npos && std::fwrite(lineEnd, 1, endLength, stream) != endLength) failed = true;
            start = stop + 1;
        }
    }
};

// These names override whatever units the field itself carries, and writeFieldLines looks here
// before the integer list.
const char* const kNonNumericNames[] = {"commonid", "contourid", "date", "datpt", "fault", "faultblock", "feature",
                                        "featureid", "lineid", "shotpt", "wellid", "zoneid"};
const char* const kIntegerNames[] = {"eqfltplane1", "eqfltplane2", "eqpsymcolor", "eqtsymcolor", "featurecol",
                                     "linecol", "orig_pt", "straight", "symbol", "symcolor", "symtrans", "traverse",
                                     "zonecol"};
// Fields with these names get no unit text, even when their units code is set.
const char* const kNoUnitNames[] = {"x", "y", "radius", "symsize"};

// The array size N is deduced from the table, so names can be added without keeping a count.
// Matching is left to fieldNameMatches.
template <size_t N>
bool nameIn(const std::string& name, const char* const (&names)[N]) {
    for (const char* candidate : names) {
        if (fieldNameMatches(name.c_str(), candidate)) return true;
    }
    return false;
}

// Used by putHeader only to decide whether to print a warning; a type outside the list is still
// written.
bool isDataHeaderType(int type) {
    static const int kTypes[] = {14, 17, 25, 27, 42, 58, 59, 60, 63, 64, 68, 69, 71, 73, 81, 82, 89, 91, 94, 96, 101,
                                 103, 107, 110};
    for (int code : kTypes) {
        if (code == type) return true;
    }
    return false;
}

// Gives false for an empty string, so formatRecord handles empty tokens itself. A quote character
// alone does not ask for quoting either; there it is escaped instead.
bool needsQuotes(const std::string& text) { return text.find_first_of(" \t,") != std::string::npos; }

// Closing step of each header function. It returns 0 only if no put failed, the flush worked and
// the stream's own error flag is clear; that flag may also stem from writes made before this
// header. Otherwise it records the error and returns -1. A null path is shown as "(stream)".
int finish(Writer& writer, const char* path) {
    // Flushed here so that a full disk shows now, not at some later write of the caller.
    if (std::fflush(writer.stream) != 0) writer.failed = true;
    if (!writer.failed && std::ferror(writer.stream) == 0) return 0;
    setError(kErrWriteFailed, "Error writing to `%s': %s", path != nullptr ? path : "(stream)", getErrnoText());
    return -1;
}

}  // namespace

// ---- Field lines ----------------------------------------------------------------------

namespace {

// Writes one line per field with a nonblank name. Free format gives the token number before the
// name; fixed format gives the name, then the first and last column. With the unit text "feet", a
// fixed field "depth" in columns 11 to 20 becomes "# Field: depth 11 20 feet", followed by the
// null value if there is one.
void writeFieldLines(Writer& w, const DataHeader& header) {
    for (const FieldDef& field : header.fields) {
        if (isBlank(field.name.c_str())) continue;
        std::string units;
        // The name decides first, and the units code counts only if neither name list matches. A
        // code of -1 leaves the unit text out.
        if (nameIn(field.name, kNonNumericNames)) {
            units = "non-numeric";
        } else if (nameIn(field.name, kIntegerNames)) {
            units = "integer";
        } else if (field.units != -1 && !nameIn(field.name, kNoUnitNames)) {
            units = getUnitName(field.units);
            // Negative codes are special values with many high bits set, so the flag test makes
            // sense only for positive ones.
            if (field.units > 0 && (field.units & kDepthUnitFlag)) units += " downward";
        }
        std::string nullText;
        // The test is on the text, so a unit name from getUnitName that reads "non-numeric"
        // suppresses the null value as well.
        if (units != "non-numeric" && !isNullValue(field.nullDefault)) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.12g", field.nullDefault);
            nullText = buffer;
        }
        // The gaps are separate arguments so that a missing unit or null value leaves no stray
        // blank in the line.
        const char* unitsGap = units.empty() ? "" : " ";
        const char* nullGap = nullText.empty() ? "" : " ";
        bool quoted = field.name.find(' ') != std::string::npos;
        if (!header.fixedFormat) {
            // Both format strings take the same arguments in the same order; they differ only in
            // the quotes around the name. Keep them in step when changing either.
            w.put(quoted ? "# Field: %d \"%s\"%s%s%s%s\n" : "# Field: %d %s%s%s%s%s\n", field.first,
                  field.name.c_str(), unitsGap, units.c_str(), nullGap, nullText.c_str());
        } else {
            w.put(quoted ? "# Field: \"%s\" %d %d%s%s%s%s\n" : "# Field: %s %d %d%s%s%s%s\n", field.name.c_str(),
                  field.first, field.last, unitsGap, units.c_str(), nullGap, nullText.c_str());
        }
    }
}

}  // namespace

// Writes the lines of all named fields, not just one, with plain newlines and nothing before or
// after them.
int putFieldLine(FILE* stream, const DataHeader& header) {
    Writer w{stream};
    writeFieldLines(w, header);
    return finish(w, nullptr);
}

// ---- Projection block -----------------------------------------------------------------

std::string formatPackedAngle(double angle, bool latitude) {
    // The angle is packed as degrees times 1000000 plus minutes times 1000 plus seconds. For a
    // longitude of -96030015.5 the magnitude gives 96 degrees, the remaining 30015.5 gives 30
    // minutes, and 15.5 seconds are left: "96 30 15.500000 W".
    double magnitude = std::fabs(angle);
    int degrees = static_cast<int>(magnitude / 1000000.0);
    int minutes = static_cast<int>((magnitude - degrees * 1000000.0) / 1000.0);
    double seconds = magnitude - degrees * 1000000.0 - minutes * 1000.0;
    // The sign survives only as this letter. Zero is not above 0, so it comes out as S or W.
    const char* hemisphere = angle > 0 ? (latitude ? "N" : "E") : (latitude ? "S" : "W");
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%d %.2d %f %s", degrees, minutes, seconds, hemisphere);
    return buffer;
}

namespace {

// File type 83 takes a tab-indented keyword and value without "#" or colon, and there a value with
// separators must be quoted to stay one token. Other types get an ordinary "# keyword: value"
// line.
void projectionText(Writer& w, int fileType, const char* keyword, const std::string& value) {
    if (fileType != 83) {
        w.put("# %s: %s\n", keyword, value.c_str());
        return;
    }
    // The size check keeps a lone quote character, which is both front and back, from passing as a
    // quoted value.
    bool alreadyQuoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (needsQuotes(value) && !alreadyQuoted) w.put("\t%s \"%s\"\n", keyword, value.c_str());
    else w.put("\t%s %s\n", keyword, value.c_str());
}

void projectionNumber(Writer& w, int fileType, const char* keyword, double value) {
    if (fileType != 83) w.put("# %s: %f\n", keyword, value);
    else w.put("\t%s %f\n", keyword, value);
}

// Writes the name, the zone where there is one, the units, the ellipsoid or sphere, and then the
// parameters that belong to the projection. The order of the calls is the order of the lines in
// the output.
void writeProjection(Writer& w, const Space& space, int fileType) {
    const double* p = space.projParams;
    projectionText(w, fileType, "Projection", getProjectionName(space.projection));
    if (space.projection == 1) {
        projectionText(w, fileType, "Zone", std::to_string(space.zone));
    } else if (space.projection == 2) {
        // A zone missing from the table has an empty name, so the line then ends after the dashes.
        projectionText(w, fileType, "Zone", std::to_string(space.zone) + "  -- " + getStatePlaneZoneName(space.zone));
    }
    projectionText(w, fileType, "Units", getUnitName(space.xyUnits));
    // For projection -1 the block ends after its name and units; the parameters are not read.
    if (space.projection == -1) return;
    // A positive second parameter selects the ellipsoid form, anything else the sphere form.
    // Ellipsoid code 10 also writes the dimensions from the parameters themselves.
    if (p[1] > 0) {
        projectionText(w, fileType, "Ellipsoid", getEllipsoidName(space.ellipsoid));
        if (space.ellipsoid == 10) {
            projectionNumber(w, fileType, "Semi_major_axis", p[0]);
            projectionNumber(w, fileType, "Semi_minor_axis", p[1]);
        }
    } else {
        projectionText(w, fileType, "Equivalent_sphere", getEllipsoidName(space.ellipsoid));
        if (space.ellipsoid == 10) projectionNumber(w, fileType, "Radius", p[0]);
    }
    auto latitude = [&](const char* keyword, int index) {
        projectionText(w, fileType, keyword, formatPackedAngle(p[index], true));
    };
    auto longitude = [&](const char* keyword, int index) {
        projectionText(w, fileType, keyword, formatPackedAngle(p[index], false));
    };
    bool eastingNorthing = true;
    // In each listed case slot 4 holds a longitude and slot 5 a latitude; the use of slots 2, 3
    // and 8 depends on the projection. A new case must pick its slots to match how projParams is
    // filled.
    switch (space.projection) {
    case 3: case 4:
        latitude("1st_Standard_Parallel", 2);
        latitude("2nd_Standard_Parallel", 3);
        longitude("Central_Meridian", 4);
        latitude("Latitude_of_Origin", 5);
        break;
    case 5:
        longitude("Central_Meridian", 4);
        latitude("Latitude_of_True_Scale", 5);
        break;
    case 6:
        longitude("Longitude_Directed_Straight_Down", 4);
        latitude("Latitude_of_True_Scale", 5);
        break;
    case 9: case 27:
        projectionNumber(w, fileType, "Scale_Factor_at_Central_Meridian", p[2]);
        longitude("Central_Meridian", 4);
        latitude("Latitude_of_Origin", 5);
        break;
    case 20: case 25:
        projectionNumber(w, fileType, "Scale_Factor_at_Central_Meridian", p[2]);
        latitude("Azimuth_of_Initial_Line", 3);
        longitude("Central_Meridian", 4);
        latitude("Latitude_of_Origin", 5);
        latitude("Angle_from_Rectified_to_Skew", 8);
        break;
    case 24:
        projectionNumber(w, fileType, "Scale_Factor_at_Central_Meridian", p[2]);
        longitude("Central_Meridian", 4);
        latitude("Latitude_of_Origin", 5);
        break;
    case 7: case 23: case 26:
        longitude("Central_Meridian", 4);
        latitude("Latitude_of_Origin", 5);
        break;
    default:
        // Projections not listed above, among them 1 and 2 with their zones, get neither parameter
        // lines nor false easting and northing.
        eastingNorthing = false;
        break;
    }
    if (eastingNorthing) {
        projectionNumber(w, fileType, "False_Easting", p[6]);
        projectionNumber(w, fileType, "False_Northing", p[7]);
    }
}

}  // namespace

// Writes the projection block alone. The file type is not checked here; it only selects the line
// style.
int putProjection(const Space& space, int fileType, FILE* stream) {
    Writer w{stream};
    writeProjection(w, space, fileType);
    return finish(w, nullptr);
}

// ---- The header -----------------------------------------------------------------------

int putHeader(FILE* stream, const DataHeader& header, const char* pathForMessages, const char* lineEnd) {
    // An unexpected type is reported on stderr but does not stop the header from being written.
    if (!isDataHeaderType(header.type)) {
        std::fprintf(stderr, "putHeader: bad type: %d (%s)\n", header.type, getFileTypeDescription(header.type));
    }
    Writer w{stream};
    // A null or empty lineEnd keeps the plain newline.
    if (lineEnd != nullptr && *lineEnd != '\0') w.lineEnd = lineEnd;
    w.put("# Type: %s\n", getFileTypeDescription(header.type));
    // Versions from 76 up are stored as tenths: 76 is written as 7.6 and 80 as 8, while 75 stays
    // 75.
    if (header.version < 76) w.put("# Version: %d\n", header.version);
    else w.put("# Version: %g\n", header.version / 10.0);
    size_t start = 0;
    // Splits the description at newlines and gives each nonempty piece its own line, so "a\n\nb"
    // yields two. After a trailing newline start equals the size, which substr still accepts; it
    // returns an empty piece and the loop ends.
    while (start <= header.description.size() && !header.description.empty()) {
        size_t end = header.description.find('\n', start);
        std::string line = header.description.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) w.put("# Description: %s\n", line.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    w.put("# Format: %s\n", header.fixedFormat ? "fixed" : "free");
    writeFieldLines(w, header);
    if (header.type != 81) writeProjection(w, header.space, header.type);
    bool hasDatum = std::isfinite(header.space.zDatum) && !isNullValue(header.space.zDatum);
    // The datum line is limited to these four types and needs a finite, non-null value.
    if ((header.type == 25 || header.type == 63 || header.type == 69 || header.type == 71) && hasDatum) {
        w.put("# Zdatum_above_MSL: %f\n", header.space.zDatum);
    }
    if (!header.date.empty()) w.put("# Date: %s\n", header.date.c_str());
    // Any given format other than kDateDdmm is written as "mmdd".
    if (header.dateFormat != kDateNotGiven) w.put("# Dateformat: %s\n", header.dateFormat == kDateDdmm ? "ddmm" : "mmdd");
    // These lines go out as stored, with no "# " added, so the entries must bring their own
    // prefix. Passing them as an argument keeps a percent sign from being read as a conversion.
    for (const std::string& line : header.otherData) w.put("%s\n", line.c_str());
    if (!header.dittoNames.empty()) {
        // The list is built from several puts and the newline comes last. Names x and "well id"
        // give: # Ditto: x, "well id".
        w.put("# Ditto: ");
        for (size_t i = 0; i < header.dittoNames.size(); ++i) {
            const std::string& name = header.dittoNames[i];
            w.put(name.find(' ') != std::string::npos ? "%s\"%s\"" : "%s%s", i == 0 ? "" : ", ", name.c_str());
        }
        w.put("\n");
    }
    if (header.lineDecimation > 1) w.put("# Line_decimate_factor: %d\n", header.lineDecimation);
    w.put("# End:\n");
    return finish(w, pathForMessages);
}

// ---- Records --------------------------------------------------------------------------

int isWholeNumber(double value, int width) {
    // The limit of ten million keeps the later casts to int in range, and the finite check turns
    // away NaN and infinity before them.
    if (!std::isfinite(value) || std::fabs(value) >= 10000000.0 || value != std::floor(value)) return 0;
    if (width <= 0) return 1;
    char buffer[32];
    // The minus sign takes up width too: 250 fits in 3 characters, -250 does not. A width of 0 or
    // less has already skipped this check.
    int length = std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return length <= width ? 1 : 0;
}

namespace {

// Gives the bare token without quotes or escapes, which formatRecord adds. Blank and null values
// become an empty string. Units -3 and -2 select the integer and text members and must be tested
// before number is looked at.
std::string freeToken(const RecordValue& value) {
    if (value.blank) return std::string();
    int units = value.field->units;
    if (units == -3) return printfString("%d", value.integer);
    if (units == -2) return value.text.value_or(std::string());
    if (isNullValue(value.number)) return std::string();
    // Whole values print as integers, which also turns -0.0 into 0. Others keep up to ten
    // significant digits.
    if (isWholeNumber(value.number, 0)) return printfString("%d", static_cast<int>(value.number));
    return printfString("%.10g", value.number);
}

// Builds the text for a column range of the given width. Numbers are right-aligned behind one
// leading blank that parts them from the column before; text starts at the first column. The
// result may be longer than width, since formatRecord cuts it.
std::string fixedText(const RecordValue& value, int width) {
    if (value.blank) return std::string();
    int units = value.field->units;
    if (units == -2) return value.text.value_or(std::string());
    if (units == -3) return printfString(" %*d", width - 1, value.integer);
    double v = value.number;
    if (isNullValue(v)) return std::string();
    // Leaves room for the leading blank, the decimal point, a four-character exponent and a minus
    // sign. At width 12, -0.000012345678 gets precision 5 and prints as -1.2346e-05, 11 characters
    // plus the blank.
    int precision = width - 6 - (v < 0 ? 1 : 0);
    // A negative precision would count as not given and bring back the default of six digits.
    if (precision < 1) precision = 1;
    if (isWholeNumber(v, width - 1)) return printfString(" %*d", width - 1, static_cast<int>(v));
    double magnitude = std::fabs(v);
    if (magnitude > 1.0 && magnitude < 1e10) {
        std::string plain = printfString("%f", v);
        size_t point = plain.find('.');
        int digitsBefore = static_cast<int>(point == std::string::npos ? plain.size() : point);
        // digitsBefore includes the minus sign. Below width, the whole integer part still fits
        // behind the leading blank, so a cut can only affect the point and the decimals.
        if (digitsBefore < width) {
            std::string text = printfString(" %*f", width - 1, v);
            bool losesDigit = false;
            for (size_t i = static_cast<size_t>(width); i < text.size(); ++i) {
                if (text[i] != '0') losesDigit = true;
            }
            // Plain notation is kept if the cut drops nothing but zeros. At width 8, 12.5 gives "
            // 12.500000", which loses two zeros and ends as " 12.5000". With 12.345678 the digits
            // 7 and 8 would go, so the %g form below is used instead.
            if (!(text.size() > static_cast<size_t>(width) && losesDigit)) return text;
        }
    }
    return printfString(" %*.*g", width - 1, precision, v);
}

}  // namespace

// Replaces the given values in one record and leaves the other tokens or columns with their
// content. If two values name the same place, the later one wins. In free format the separators of
// the old line become single tabs; in fixed format trailing line ends are removed first, so that
// padding does not land behind them.
void formatRecord(std::string& line, int fixedFormat, const std::vector<RecordValue>& values) {
    if (!fixedFormat) {
        // Tokens are taken unescaped and escaped again on the way out, so that a value keeps
        // its meaning however often the record is rewritten.
        std::vector<std::string> tokens = splitTokens(line, true);
        for (const RecordValue& value : values) {
            if (value.field == nullptr || value.field->first < 1) continue;
            size_t index = static_cast<size_t>(value.field->first) - 1;
            // A short record is extended with empty tokens, so a value for token 5 in a record of
            // three also creates an empty fourth.
            if (tokens.size() <= index) tokens.resize(index + 1);
            tokens[index] = freeToken(value);
        }
        std::string rebuilt;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (i > 0) rebuilt += '\t';
            const std::string& token = tokens[i];
            if (token.empty()) {
                // An empty token is written as a pair of quotes, so that it keeps its place and
                // later tokens do not move up.
                rebuilt += "\"\"";
                continue;
            }
            std::string escaped;
            for (char c : token) {
                // Quotes and backslashes are escaped whether or not the token ends up quoted: a"b
                // becomes a\"b, and a "b" becomes "a \"b\"".
                if (c == '"' || c == '\\') escaped += '\\';
                escaped += c;
            }
            rebuilt += needsQuotes(token) ? "\"" + escaped + "\"" : escaped;
        }
        line = rebuilt;
        return;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    for (const RecordValue& value : values) {
        // Values without a field or with an invalid column range are skipped without an error.
        if (value.field == nullptr || value.field->first < 1 || value.field->last < value.field->first) continue;
        // Columns are 1-based and inclusive, the indexes 0-based with an exclusive end: columns 3
        // to 6 become indexes 2 to 5, width 4.
        size_t first = static_cast<size_t>(value.field->first) - 1;
        size_t last = static_cast<size_t>(value.field->last);
        int width = value.field->last - value.field->first + 1;
        if (line.size() < last) line.resize(last, ' ');
        // The whole range is blanked first, so that a shorter new text leaves no remains of the
        // old one, and a blank value clears the field.
        for (size_t i = first; i < last; ++i) line[i] = ' ';
        std::string text = fixedText(value, width);
        // Without this cut the replace below would overwrite the neighbouring columns or lengthen
        // the line.
        if (text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
        line.replace(first, text.size(), text);
    }
}

// ---- State Plane zone names -----------------------------------------------------------

const char* getStatePlaneZoneName(int zone) {
    // The names are string literals in static storage, so callers may keep the returned pointer
    // and must not free it.
    static const struct {
        int zone;
        const char* name;
    } kZoneNames[] = {
    {101, "Alabama (East)"},
    {102, "Alabama (West)"},
    {201, "Arizona (East)"},
    {202, "Arizona (Central)"},
    {203, "Arizona (West)"},
    {301, "Arkansas (North)"},
    {302, "Arkansas (South)"},
    {401, "California (I)"},
    {402, "California (II)"},
    {403, "California (III)"},
    {404, "California (IV)"},
    {405, "California (V)"},
    {406, "California (VI)"},
    {407, "California (VII)"},
    {501, "Colorado (North)"},
    {502, "Colorado (Central)"},
    {503, "Colorado (South)"},
    {600, "Connecticut"},
    {700, "Delaware"},
    {901, "Florida (East)"},
    {902, "Florida (West)"},
    {903, "Florida (North)"},
    {1001, "Georgia (East)"},
    {1002, "Georgia (West)"},
    {1101, "Idaho (East)"},
    {1102, "Idaho (Central)"},
    {1103, "Idaho (West)"},
    {1201, "Illinois (East)"},
    {1202, "Illinois (West)"},
    {1301, "Indiana (East)"},
    {1302, "Indiana (West)"},
    {1401, "Iowa (North)"},
    {1402, "Iowa (South)"},
    {1501, "Kansas (North)"},
    {1502, "Kansas (South)"},
    {1601, "Kentucky (North)"},
    {1602, "Kentucky (South)"},
    {1701, "Louisiana (North)"},
    {1702, "Louisiana (South)"},
    {1703, "Louisiana (Offshore)"},
    {1801, "Maine (East)"},
    {1802, "Maine (West)"},
    {1900, "Maryland"},
    {2001, "Massachusetts (Mainland)"},
    {2002, "Massachusetts (Island)"},
    {2111, "Michigan (North)"},
    {2112, "Michigan (Central/Lower)"},
    {2113, "Michigan (South)"},
    {2201, "Minnesota (North)"},
    {2202, "Minnesota (Central)"},
    {2203, "Minnesota (South)"},
    {2301, "Mississippi (East)"},
    {2302, "Mississippi (West)"},
    {2401, "Missouri (East)"},
    {2402, "Missouri (Central)"},
    {2403, "Missouri (West)"},
    {2500, "Montana"},
    {2501, "Montana (North)"},
    {2502, "Montana (Central)"},
    {2503, "Montana (South)"},
    {2600, "Nebraska"},
    {2601, "Nebraska (North)"},
    {2602, "Nebraska (South)"},
    {2701, "Nevada (East)"},
    {2702, "Nevada (Central)"},
    {2703, "Nevada (West)"},
    {2800, "New Hampshire"},
    {2900, "New Jersey"},
    {3001, "New Mexico (East)"},
    {3002, "New Mexico (Central)"},
    {3003, "New Mexico (West)"},
    {3101, "New York (East)"},
    {3102, "New York (Central)"},
    {3103, "New York (West)"},
    {3104, "New York (Long Island)"},
    {3200, "North Carolina"},
    {3301, "North Dakota (North)"},
    {3302, "North Dakota (South)"},
    {3401, "Ohio (North)"},
    {3402, "Ohio (South)"},
    {3501, "Oklahoma (North)"},
    {3502, "Oklahoma (South)"},
    {3601, "Oregon (North)"},
    {3602, "Oregon (South)"},
    {3701, "Pennsylvania (North)"},
    {3702, "Pennsylvania (South)"},
    {3800, "Rhode Island"},
    {3900, "South Carolina"},
    {3901, "South Carolina (North)"},
    {3902, "South Carolina (South)"},
    {4001, "South Dakota (North)"},
    {4002, "South Dakota (South)"},
    {4100, "Tennessee"},
    {4201, "Texas (North)"},
    {4202, "Texas (North Central)"},
    {4203, "Texas (Central)"},
    {4204, "Texas (South Central)"},
    {4205, "Texas (South)"},
    {4301, "Utah (North)"},
    {4302, "Utah (Central)"},
    {4303, "Utah (South)"},
    {4400, "Vermont"},
    {4501, "Virginia (North)"},
    {4502, "Virginia (South)"},
    {4601, "Washington (North)"},
    {4602, "Washington (South)"},
    {4701, "West Virginia (North)"},
    {4702, "West Virginia (South)"},
    {4801, "Wisconsin (North)"},
    {4802, "Wisconsin (Central)"},
    {4803, "Wisconsin (South)"},
    {4901, "Wyoming (East)"},
    {4902, "Wyoming (East Central)"},
    {4903, "Wyoming (West Central)"},
    {4904, "Wyoming (West)"},
    {5001, "Alaska (zone no. 1)"},
    {5002, "Alaska (zone no. 2)"},
    {5003, "Alaska (zone no. 3)"},
    {5004, "Alaska (zone no. 4)"},
    {5005, "Alaska (zone no. 5)"},
    {5006, "Alaska (zone no. 6)"},
    {5007, "Alaska (zone no. 7)"},
    {5008, "Alaska (zone no. 8)"},
    {5009, "Alaska (zone no. 9)"},
    {5010, "Alaska (zone no. 10)"},
    {5101, "Hawaii (1)"},
    {5102, "Hawaii (2)"},
    {5103, "Hawaii (3)"},
    {5104, "Hawaii (4)"},
    {5105, "Hawaii (5)"}
    };
    // The first match wins and the order of the table does not matter, so an entry can be added
    // anywhere if its code is new.
    for (const auto& entry : kZoneNames) {
        if (entry.zone == zone) return entry.name;
    }
    // An unknown zone gives an empty string rather than null, which lets writeProjection append
    // the result directly.
    return "";
}
