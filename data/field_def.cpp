// Field definitions: parsing, checks and the default fields per file type.
#include "data/field_def.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "data/data_header.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "data/units.h"

// ---- Adding definitions ---------------------------------------------------------------

void addFieldDefWithDefault(DataHeader& header, const std::string& name, int position, int units,
                            double nullDefault) {
    FieldDef field;
    field.name = name;
    field.units = units;
    field.nullDefault = nullDefault;
    // Fixed format gives each field a column block 12 wide: position 1 covers columns 1 to 12 and
    // position 3 covers 25 to 36. The header's fixedFormat must therefore be settled before fields
    // are added.
    if (header.fixedFormat) {
        field.first = 12 * position - 11;
        field.last = 12 * position;
    } else {
        // In free format first is the token's position in the record, and last has no meaning.
        field.first = position;
        field.last = 0;
    }
    // Appended without the duplicate and overlap tests of checkFieldDef, so callers must supply
    // distinct names and positions.
    header.fields.push_back(field);
}

void addFieldDef(DataHeader& header, const std::string& name, int position, int units) {
    addFieldDefWithDefault(header, name, position, units, 1e20);
}

// ---- Parsing --------------------------------------------------------------------------

namespace {

std::string trimmed(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone has no start to cut from; substr would throw on npos.
    if (start == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

}  // namespace

// Fixed format reads name, first column, last column; free format reads position, then name. Both
// may go on with units and a null value, so "tvd 13 24 feet -999" gives columns 13 to 24, the
// units text "feet" and null value -999. False means the definition is unusable and a warning is
// set; field may then be partly filled.
bool parseFieldDef(const char* value, int fixedFormat, const char* path, int line, FieldDef* field) {
    const char* name = headerFileName(path);
    std::string copy = value != nullptr ? value : "";
    // The tokenizer works on a local, terminated copy, so the caller's text stays unchanged. The
    // buffer must outlive the use of the remainder below.
    std::vector<char> buffer(copy.begin(), copy.end());
    buffer.push_back('\0');
    Tokenizer tokenizer;
    tokenizer.start(buffer.data());
    *field = FieldDef();
    if (fixedFormat) {
        char* token = tokenizer.next();
        // A missing name is stored as empty text and not refused here; checkFieldDef rejects blank
        // names.
        field->name = token != nullptr ? token : "";
        token = tokenizer.next();
        if (token == nullptr || !parseInt(token, &field->first)) {
            setWarning(kErrGridCorrupt, "Bad column 1 found in field definition (file %s, line %d)", name, line);
            return false;
        }
        token = tokenizer.next();
        if (token == nullptr || !parseInt(token, &field->last)) {
            setWarning(kErrGridCorrupt, "Bad column 2 found in field definition (file %s, line %d)", name, line);
            return false;
        }
    } else {
        char* token = tokenizer.next();
        if (token == nullptr || !parseInt(token, &field->first)) {
            setWarning(kErrGridCorrupt, "Bad position found in field definition (file %s, line %d)", name, line);
            return false;
        }
        token = tokenizer.next();
        field->name = token != nullptr ? token : "";
    }
    // A definition beyond the room of a record would make writing a record back grow the line
    // to that size.
    if (!fixedFormat && field->first > kMaxRecordTokens) {
        setWarning(kErrGridCorrupt, "Field position %d is beyond the %d tokens of a record (file %s, line %d)",
                   field->first, kMaxRecordTokens, name, line);
        return false;
    }
    // Only the upper limit is tested here. Columns below 1 and reversed ranges pass and are left
    // to checkFieldDef.
    if (fixedFormat && (field->first > kMaxRecordColumns || field->last > kMaxRecordColumns)) {
        setWarning(kErrGridCorrupt, "Field column %d is beyond the %d characters of a record (file %s, line %d)",
                   std::max(field->first, field->last), kMaxRecordColumns, name, line);
        return false;
    }
    char* remainder = tokenizer.remainder();
    std::string rest = trimmed(remainder != nullptr ? remainder : "");
    // With nothing more on the line, units and null value keep the defaults of a fresh FieldDef.
    if (rest.empty()) return true;
    std::vector<std::string> tokens = splitTokens(rest);
    std::string unitsText = rest;
    double number = 0;
    // A number at the end is the null value, and what stands before it is the units text. If the
    // last token is no number, the whole rest is taken as units.
    if (!tokens.empty() && parseDouble(tokens.back().c_str(), &number)) {
        field->nullDefault = number;
        if (tokens.size() == 1) return true;
        // Cuts off the number at the last separator. For "feet, -999" that leaves "feet,", and the
        // loop below strips the comma so that the unit lookup sees "feet".
        size_t cut = rest.find_last_of(" \t,");
        unitsText = trimmed(rest.substr(0, cut == std::string::npos ? 0 : cut));
        while (!unitsText.empty() && unitsText.back() == ',') unitsText = trimmed(unitsText.substr(0, unitsText.size() - 1));
    }
    int units = getUnitCode(unitsText.c_str());
    // Unknown units do not reject the definition: it keeps units -1, a warning is set and the
    // result is still true.
    if (units == 0) {
        field->units = -1;
        setWarning(kErrGridCorrupt, "Unrecognized units in field definition (file %s, line %d)", name, line);
    } else {
        field->units = units;
    }
    return true;
}

// ---- Checks ---------------------------------------------------------------------------

int checkFieldDef(int line, FieldDef& field, const DataHeader& header, const char* path) {
    const char* name = headerFileName(path);
    char text[512];
    // Records the problem and returns 0, so each test can report and leave in one statement. A
    // call thus reports at most one problem, the first found.
    auto problem = [&](const char* what) {
        std::snprintf(text, sizeof text, "%s (file %s, line %d)", what, name, line);
        addHeaderProblem(text);
        return 0;
    };
    if (isBlank(field.name.c_str())) return problem("Illegal field name (blank)");
    if (header.fixedFormat) {
        if (field.first < 1) return problem("Illegal column definitions");
        if (field.last < field.first) {
            field.first = field.last;
            return problem("Illegal column definitions");
        }
    } else if (field.first < 1) {
        return problem("Illegal field position");
    }
    // The field must not be in header.fields yet, or it would match its own name. Case is ignored,
    // so "MD" collides with "md". All names are compared before any position, so a duplicate name
    // is reported ahead of an overlap.
    for (const FieldDef& earlier : header.fields) {
        if (strcasecmp(earlier.name.c_str(), field.name.c_str()) == 0) return problem("Duplicate field name");
    }
    for (const FieldDef& earlier : header.fields) {
        if (header.fixedFormat) {
            bool firstInside = field.first >= earlier.first && field.first <= earlier.last;
            bool lastInside = field.last >= earlier.first && field.last <= earlier.last;
            // Needed because a range that encloses the earlier one may have neither end inside it.
            // Against columns 13 to 24, 20 to 30 fails by its first column, 5 to 13 by its last
            // and 10 to 30 by this test, while 25 to 36 passes.
            bool contains = field.first <= earlier.first && field.last >= earlier.last;
            if (firstInside || lastInside || contains) return problem("Overlapping column definitions");
        } else if (field.first == earlier.first) {
            return problem("Double definition for position");
        }
    }
    return 1;
}

// ---- Default fields -------------------------------------------------------------------

void addDefaultFields(DataHeader& header) {
    struct Default {
        const char* name;
        int units;
    };
    // Positions follow the order of the list, starting at 1. For type 25 in free format x, y and z
    // become tokens 1, 2 and 3; in fixed format they take columns 1 to 12, 13 to 24 and 25 to 36.
    auto add = [&header](std::initializer_list<Default> fields) {
        int position = 1;
        for (const Default& field : fields) addFieldDef(header, field.name, position++, field.units);
    };
    // Units code for fields that hold text such as ids and labels; the other fields below get -1.
    const int text = -2;
    // The order within each list sets where a value is looked for in a record, so reordering names
    // changes how files without their own definitions are read. Fields are appended to those the
    // header already has.
    switch (header.type) {
    // Type 0, the unknown type, shares the plain x and y pair.
    case 0: case 14: case 68: case 73: case 103: add({{"x", -1}, {"y", -1}}); break;
    case 17: add({{"shotpt", text}, {"x", -1}, {"y", -1}, {"lineid", text}, {"symbol", text}}); break;
    case 25: add({{"x", -1}, {"y", -1}, {"z", -1}}); break;
    case 27: add({{"wellid", text}, {"md", -1}, {"dip", -1}, {"dipazm", -1}}); break;
    case 42: add({{"wellid", text}, {"fault name", text}, {"md", -1}}); break;
    case 58: add({{"wellid", text}, {"borelabel", text}, {"md", -1}}); break;
    case 60: add({{"x", -1}, {"y", -1}, {"label", text}}); break;
    case 63: add({{"x", -1}, {"y", -1}, {"linnum", -1}, {"z", -1}}); break;
    case 64: add({{"wellid", text}, {"lithology", text}, {"top md", -1}, {"base md", -1}}); break;
    case 69: add({{"wellid", text}, {"x", -1}, {"y", -1}, {"z", -1}}); break;
    case 71: add({{"x", -1}, {"y", -1}, {"z", -1}, {"p", -1}}); break;
    case 81:
        add({{"lineid", text}, {"horizon", text}, {"shotpt", text}, {"time", -1}, {"break", text}, {"faultid", text}});
        break;
    case 91:
        add({{"x1", -1}, {"y1", -1}, {"x2", -1}, {"y2", -1}, {"pref", -1}, {"throw", -1}, {"type", -1},
             {"dipazm", -1}, {"lineid", -1}});
        break;
    case 94: add({{"wellid", text}, {"horizon", text}, {"md", -1}}); break;
    case 96: add({{"x", -1}, {"y", -1}, {"traverse", -1}}); break;
    case 101: add({{"x", -1}, {"y", -1}, {"fltnum", -1}}); break;
    case 107: add({{"wellid", text}, {"bore annotation", text}, {"top md", -1}, {"base md", -1}}); break;
    case 110: add({{"wellid", text}, {"md", -1}}); break;
    // Other types get no default fields, and the header's list stays as it was.
    default: break;
    }
}
