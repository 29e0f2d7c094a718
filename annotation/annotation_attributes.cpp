// Annotation attributes: kind defaults, records, find-or-create, and the attribute block.
#include "annotation/annotation_attributes.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "annotation/reading_support.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "data/units.h"
#include "platform/program_lines.h"

using annotation_detail::formatText;

// ---- Kind defaults ----------------------------------------------------------------------

namespace {

// The values of a record made without a type.
AnnotationAttributes builtInRecord() {
    // Size and priority start at the unset marker so that a later step can tell "never given" from
    // a real value. The type and kind stay 0 and the name stays empty.
    AnnotationAttributes record;
    record.size = kAttrUnsetValue;
    record.spacing = 0.5f;
    record.anchor = 5;
    record.color = 1;
    record.font = 1;
    record.pattern = kAttrUnsetPattern;
    record.position = 2;
    record.weight = 1;
    record.visibility = 1;
    record.followLine = 0;
    record.beginArrowType = 0;
    record.endArrowType = 0;
    record.beginArrowSize = 0.1f;
    record.endArrowSize = 0.1f;
    record.priority = kAttrUnsetValue;
    record.surroundWithType = 0;
    record.immovable = 0;
    return record;
}

// Starts from the built-in record and overrides only what differs by kind. Sizes left at the unset
// marker here are filled later by applyPlottingUnitDefaults, because their value depends on the
// plotting units.
AnnotationAttributes initialKindDefault(int kind) {
    AnnotationAttributes record = builtInRecord();
    record.type = kind;
    switch (kind) {
    case kAttrText:
        record.pattern = kAttrUnsetPattern;
        record.priority = 70;
        break;
    case kAttrLine:
        // Replaces the built-in 0.1 with the unset marker, so that a metric file can still get
        // 0.254 here. A plain 0.1 would look like a chosen value and be kept.
        record.beginArrowSize = kAttrUnsetValue;
        record.endArrowSize = kAttrUnsetValue;
        record.pattern = 1;
        record.priority = 50;
        break;
    case kAttrPolygon:
        // A polygon's size is a fixed 1.0 from the start, which is why applyPlottingUnitDefaults
        // has no line for polygons.
        record.size = 1.0f;
        record.pattern = 0;
        record.priority = 30;
        break;
    case kAttrSymbol:
        record.pattern = 1;
        record.priority = 60;
        break;
    default:
        break;
    }
    return record;
}

// Accepts 1 to 4, the indexes of gAnnotationKindDefaults that stand for a kind. Miscellaneous (5)
// is refused, since it has no row in that table.
bool isKind(int kind) { return kind >= kAttrText && kind <= kAttrSymbol; }

// A double stored in a float field, kept inside the float range.
float toFloat(double value) {
    // Converting a double outside the float range is undefined behaviour in C++, so the limits are
    // tested before the cast. The unset value 1e20 is far below FLT_MAX and passes through still
    // recognisable.
    if (std::isnan(value)) return 0.0f;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

}  // namespace

// The index is the kind number, so the order of the initialisers must follow the kAttr constants.
// There is no entry 5: code holding a miscellaneous type must pick another row before indexing.
AnnotationAttributes gAnnotationKindDefaults[5] = {initialKindDefault(0), initialKindDefault(kAttrText),
                                                   initialKindDefault(kAttrLine), initialKindDefault(kAttrPolygon),
                                                   initialKindDefault(kAttrSymbol)};
BoldLineDefault gBoldLineDefault;

// The test needs a tolerance because 1e20 has no exact float form: 1e20f widened to double differs
// from the double 1e20 by about 2e12, so a plain comparison with the double would fail.
bool isUnsetAttributeValue(double value) { return isNullValue(value); }

// Also brings the unset markers back, so the next applyPlottingUnitDefaults can fill sizes again
// for other units.
void resetAnnotationKindDefaults() {
    for (int kind = 0; kind <= kAttrSymbol; ++kind) gAnnotationKindDefaults[kind] = initialKindDefault(kind);
    gBoldLineDefault = BoldLineDefault();
}

void setAnnotationKindDefaults(int kind, double size, int color, int fontOrPattern, double priority) {
    if (!isKind(kind)) return;
    AnnotationAttributes& record = gAnnotationKindDefaults[kind];
    // A size of 0 is a real value, not the unset marker, so applyPlottingUnitDefaults leaves it
    // alone. Passing 1e20 keeps the size unset and open to that fill.
    record.size = size > 0 ? toFloat(size) : 0.0f;
    record.color = static_cast<int16_t>(color < 0 ? 1 : color);
    record.priority = toFloat(priority);
    switch (kind) {
    case kAttrText:
        // The range is tested on the int before it is narrowed to 16 bits, so an oversized number
        // becomes 1 and cannot wrap into a valid-looking font.
        record.font = static_cast<int16_t>(fontOrPattern < 1 || fontOrPattern > 99 ? 1 : fontOrPattern);
        break;
    case kAttrLine:
        record.pattern = static_cast<int16_t>(fontOrPattern < 1 || fontOrPattern > 8 ? 1 : fontOrPattern);
        break;
    case kAttrPolygon:
        record.pattern = static_cast<int16_t>(fontOrPattern < 0 ? 1 : fontOrPattern);
        break;
    default:
        record.pattern = static_cast<int16_t>(fontOrPattern < 1 ? 1 : fontOrPattern);
        break;
    }
}

void getAnnotationKindDefaults(int kind, double* size, int* color, int* fontOrPattern, double* priority) {
    if (!isKind(kind)) return;
    const AnnotationAttributes& record = gAnnotationKindDefaults[kind];
    // Size may come back as the unset marker if no unit defaults have been applied yet; test it
    // with isUnsetAttributeValue before using it as a length.
    if (size != nullptr) *size = record.size;
    if (color != nullptr) *color = record.color;
    if (fontOrPattern != nullptr) *fontOrPattern = kind == kAttrText ? record.font : record.pattern;
    if (priority != nullptr) *priority = record.priority;
}

void setBoldLineDefault(int pen, double width) {
    gBoldLineDefault.pen = pen < 1 ? 2 : pen;
    gBoldLineDefault.width = width > 0 ? toFloat(width) : 0.03f;
}

void getBoldLineDefault(int* pen, double* width) {
    if (pen != nullptr) *pen = gBoldLineDefault.pen;
    if (width != nullptr) *width = gBoldLineDefault.width;
}

// Since only unset values are filled, the first call decides: after a call with metric 1 the line
// width is 0.0254, and a later call with 0 leaves it so. The records are process-wide, so filled
// values carry over to the next file until resetAnnotationKindDefaults runs.
void applyPlottingUnitDefaults(int metric) {
    // The metric values are the inch values times 2.54, so both give the same length on paper.
    const float lineWidth = metric ? 0.0254f : 0.01f;
    const float size = metric ? 0.254f : 0.1f;
    auto fill = [](float& value, float wanted) {
        if (isUnsetAttributeValue(value)) value = wanted;
    };
    fill(gAnnotationKindDefaults[kAttrLine].size, lineWidth);
    fill(gAnnotationKindDefaults[kAttrLine].beginArrowSize, size);
    fill(gAnnotationKindDefaults[kAttrLine].endArrowSize, size);
    fill(gAnnotationKindDefaults[kAttrSymbol].size, size);
    fill(gAnnotationKindDefaults[kAttrText].size, size);
}

// ---- Records and lists ------------------------------------------------------------------

AnnotationAttributes* createAttributeRecord(int type, AnnotationAttributes** list, const char* name) {
    // The member initialisers zero the new record, so fields that the switch below does not copy
    // stay 0. The list owns the record and freeAttributeList deletes it.
    auto* record = new AnnotationAttributes;
    if (isKind(type)) {
        const AnnotationAttributes& defaults = gAnnotationKindDefaults[type];
        record->size = defaults.size;
        record->color = defaults.color;
        record->visibility = defaults.visibility;
        record->priority = defaults.priority;
        switch (type) {
        case kAttrText:
            record->spacing = defaults.spacing;
            record->anchor = defaults.anchor;
            record->font = defaults.font;
            record->position = defaults.position;
            record->weight = defaults.weight;
            record->followLine = defaults.followLine;
            record->surroundWithType = defaults.surroundWithType;
            break;
        case kAttrLine:
            record->pattern = defaults.pattern;
            record->beginArrowType = defaults.beginArrowType;
            record->endArrowType = defaults.endArrowType;
            record->beginArrowSize = defaults.beginArrowSize;
            record->endArrowSize = defaults.endArrowSize;
            break;
        default:
            record->pattern = defaults.pattern;
            break;
        }
    } else {
        *record = builtInRecord();
    }
    // Set after the branches because assigning the built-in record above overwrites the whole
    // struct, including type, name and next.
    record->type = type;
    if (name != nullptr) record->name = name;
    record->next = *list;
    *list = record;
    return record;
}

void freeAttributeList(AnnotationAttributes* list) {
    while (list != nullptr) {
        // The link is read before the record is deleted, as it lives inside that record.
        AnnotationAttributes* next = list->next;
        delete list;
        list = next;
    }
}

bool sizesAgree(float a, float b) {
    // Two zeros would give 0/0, a NaN that compares false, so they are handled first. Otherwise
    // the difference is relative: 0.1 and 0.1000001 agree (ratio about 5e-7), 0.1 and 0.101 do not
    // (about 0.005).
    if (a == 0.0f && b == 0.0f) return true;
    return std::fabs(a - b) / std::fabs(a + b) < 0.00001f;
}

namespace {

// Counts every generated name of the process.
int gGeneratedNameCounter = 0;

// All prefixes share one counter, so three new records in a row may be called _t0, _l1 and _s2.
// The number is unique in the process, not consecutive within a type.
std::string makeAttributeName(const char* prefix) { return formatText("%s%d", prefix, gGeneratedNameCounter++); }

// Compares only the fields that matter for the type. The record's 16-bit fields are widened to int
// for the comparison, so a value that does not fit in 16 bits matches no record.
bool matches(const AnnotationAttributes& record, int type, const AttributeValues& v) {
    if (record.type != type || record.color != v.color || record.visibility != v.visibility) return false;
    // Size and priority must be exactly equal, while the arrow sizes below get the tolerance of
    // sizesAgree.
    if (record.size != v.size || record.priority != v.priority) return false;
    switch (type) {
    case kAttrText:
        return record.kind == v.kind && record.anchor == v.anchor && record.followLine == v.followLine &&
               record.font == v.font && record.position == v.position && record.weight == v.weight &&
               record.spacing == v.spacing;
    case kAttrLine:
        return record.kind == v.kind && record.beginArrowType == v.beginArrowType &&
               record.endArrowType == v.endArrowType && record.pattern == v.pattern &&
               sizesAgree(record.beginArrowSize, v.beginArrowSize) && sizesAgree(record.endArrowSize, v.endArrowSize);
    default:
        return record.pattern == v.pattern;
    }
}

}  // namespace

// Keeps commands with the same styling on one shared record. The match is returned itself and not
// a copy, so changing it changes the styling of whatever else points to it.
AnnotationAttributes* findAttribute(int type, AnnotationAttributes** list, const AttributeValues& values) {
    if (!isKind(type)) panic("findAttribute: unexpected attribute");
    // New records go to the front of the list, so when several match, the newest is returned.
    for (AnnotationAttributes* record = *list; record != nullptr; record = record->next) {
        if (matches(*record, type, values)) return record;
    }
    auto* record = new AnnotationAttributes;
    record->type = type;
    // Stored for all types, although matches compares it only for text and line.
    record->kind = values.kind;
    record->color = static_cast<int16_t>(values.color);
    record->visibility = static_cast<int16_t>(values.visibility);
    record->size = values.size;
    record->priority = values.priority;
    switch (type) {
    case kAttrText:
        record->anchor = static_cast<int16_t>(values.anchor);
        record->position = static_cast<int16_t>(values.position);
        record->font = static_cast<int16_t>(values.font);
        record->weight = static_cast<int16_t>(values.weight);
        record->spacing = values.spacing;
        record->followLine = static_cast<int16_t>(values.followLine);
        // Text has no pattern to compare, so 0 is stored whatever the caller passed.
        record->pattern = 0;
        record->name = makeAttributeName("_t");
        break;
    case kAttrLine:
        record->pattern = static_cast<int16_t>(values.pattern);
        record->beginArrowType = static_cast<int16_t>(values.beginArrowType);
        record->beginArrowSize = values.beginArrowSize;
        record->endArrowType = static_cast<int16_t>(values.endArrowType);
        record->endArrowSize = values.endArrowSize;
        record->name = makeAttributeName("_l");
        break;
    default:
        record->pattern = static_cast<int16_t>(values.pattern);
        record->name = makeAttributeName(type == kAttrPolygon ? "_p" : "_s");
        break;
    }
    record->next = *list;
    *list = record;
    return record;
}

// ---- Names of fonts and kinds -----------------------------------------------------------

namespace {

std::string trimmedEnd(const char* text) {
    // A null pointer counts as empty text. The cast to unsigned char below is needed because
    // isspace is undefined for negative char values, which bytes above 127 can be.
    std::string value = text != nullptr ? text : "";
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    return value;
}

}  // namespace

int getFontNumber(const char* name) {
    static const struct {
        const char* name;
        int number;
    } kFonts[] = {
        {"simplex roman", 1},       {"duplex roman", 2},
        {"complex roman", 3},       {"triplex roman", 4},
        {"complex italic", 5},      {"triplex italic", 6},
        {"helvetica outline", 21},  {"helvetica oblique outline", 22},
        {"helvetica outline oblique", 22}, {"helvetica", 26},
        {"helvetica oblique", 27},  {"map symbols", 32},
        {"weather symbols", 33},
    };
    if (name == nullptr) return -1;
    // The whole name must match, so "helvetica" gives 26 and is not taken for the start of
    // "helvetica outline" (21). The order of the rows therefore does not matter.
    for (const auto& font : kFonts) {
        if (strcasecmp(name, font.name) == 0) return font.number;
    }
    // Not a known name, so it may be a number: "26" gives 26, while "0" and "100" are out of range
    // and give -1.
    int number = 0;
    if (parseInt(name, &number) && number >= 1 && number <= 99) return number;
    return -1;
}

int parseAttributeKind(const char* value, const char* path, int line) {
    static const struct {
        const char* name;
        int kind;
    } kKinds[] = {
        {"text", kAttrText},   {"label", kAttrText},       {"line", kAttrLine},
        {"symbol_line", kAttrLine}, {"symbolline", kAttrLine}, {"seismic line", kAttrLine},
        {"polygon", kAttrPolygon}, {"symbol", kAttrSymbol}, {"miscellaneous", kAttrMiscellaneous},
    };
    // Serves both `type' and `kind' lines, which share one vocabulary: "Label " is trimmed and
    // matches "label", giving kAttrText.
    std::string word = trimmedEnd(value);
    for (const auto& kind : kKinds) {
        if (strcasecmp(word.c_str(), kind.name) == 0) return kind.kind;
    }
    // The caller in applySetKeyword picks this text up with getMessageText and adds it to the
    // block's problem list, so it has to be the last message set before returning 0.
    setWarningText("Unrecognized `type' or `kind' value `%s', file %s, line %d\n", word.c_str(),
                   annotation_detail::fileNameForMessages(path), line);
    return 0;
}

// ---- Keyword table ----------------------------------------------------------------------

namespace {

enum : int {
    // These codes are independent of the row order in kAttributeKeywords, which links each word to
    // its code explicitly. Code 0 is a valid keyword, so "not found" has to be -1.
    kKeyVersion = 0,
    kKeyPlottingUnits = 1,
    kKeyScale = 2,
    kKeyAttributes = 3,
    kKeyType = 4,
    kKeyKind = 5,
    kKeyAnchor = 6,
    kKeyColor = 7,
    kKeyFactor = 8,
    kKeyFont = 9,
    kKeyPattern = 10,
    kKeyPosition = 11,
    kKeySize = 12,
    kKeySpacing = 13,
    kKeyVisibility = 14,
    kKeyWidth = 15,
    kKeyIntensity = 16,
    kKeyOnMenu = 17,
    kKeyStroke = 18,
    kKeyNumDecimal = 19,
    kKeyWeight = 20,
    kKeyBeginArrowType = 21,
    kKeyBeginArrowSize = 22,
    kKeyEndArrowType = 23,
    kKeyEndArrowSize = 24,
    kKeyFollowLine = 25,
    kKeyPriority = 26,
    kKeyExaggeration = 27,
    kKeyReverseX = 28,
    kKeyReverseY = 29,
    kKeyColorTable = 30,
    kKeyColorDef = 31,
    kKeySurroundWithType = 32,
    kKeyImmovable = 33,
    kKeyEndAttributes = 999
};

// In search order; the first nine rows are the file-level keywords.
const struct {
    // A new file-level keyword belongs among the first rows, with kFileLevelKeywordCount raised to
    // match and a case of its own in readAttributeBlock. A set keyword goes after them and is
    // handled in applySetKeyword.
    const char* word;
    int code;
} kAttributeKeywords[] = {
    {"version_of_attributes", kKeyVersion},
    {"color_def", kKeyColorDef},
    {"colortable", kKeyColorTable},
    {"plotting_units", kKeyPlottingUnits},
    {"scale", kKeyScale},
    {"exaggeration", kKeyExaggeration},
    {"reverse_X", kKeyReverseX},
    {"reverse_Y", kKeyReverseY},
    {"attributes", kKeyAttributes},
    {"type", kKeyType},
    {"kind", kKeyKind},
    {"anchor", kKeyAnchor},
    {"color", kKeyColor},
    {"factor", kKeyFactor},
    {"font", kKeyFont},
    {"pattern", kKeyPattern},
    {"position", kKeyPosition},
    {"size", kKeySize},
    {"spacing", kKeySpacing},
    {"visibility", kKeyVisibility},
    {"width", kKeyWidth},
    {"intensity", kKeyIntensity},
    {"onMenu", kKeyOnMenu},
    {"stroke", kKeyStroke},
    {"numdecimal", kKeyNumDecimal},
    {"weight", kKeyWeight},
    {"follow_line", kKeyFollowLine},
    {"begin_arrow_type", kKeyBeginArrowType},
    {"begin_arrow_size", kKeyBeginArrowSize},
    {"end_arrow_type", kKeyEndArrowType},
    {"end_arrow_size", kKeyEndArrowSize},
    {"priority", kKeyPriority},
    {"surroundWithType", kKeySurroundWithType},
    {"immovable", kKeyImmovable},
    {"end_attributes", kKeyEndAttributes},
};
// Must equal the number of leading rows up to and including "attributes". If it were larger, a set
// keyword could match while the list is still empty, and readAttributeBlock would dereference a
// null list.
constexpr size_t kFileLevelKeywordCount = 9;

}  // namespace

int lookupAttributeKeyword(const char* word, bool setExists) {
    if (isBlank(word)) return -1;
    // The file-level rows stay in the search once a set exists, so a line such as `scale' is also
    // accepted between sets.
    size_t rows = setExists ? sizeof kAttributeKeywords / sizeof kAttributeKeywords[0] : kFileLevelKeywordCount;
    for (size_t i = 0; i < rows; ++i) {
        if (strcasecmp(word, kAttributeKeywords[i].word) == 0) return kAttributeKeywords[i].code;
    }
    return -1;
}

// ---- Colour definitions -----------------------------------------------------------------

bool storeColorDefinition(ColorDefinitions& colors, int index, int red, int green, int blue) {
    if (index < 0 || index > kMaxColorDefinitionIndex) return false;
    // A highestIndex of -1 means no colour has been stored for this block. The tables are then
    // rebuilt, which also wipes entries left over from an earlier read into the same object.
    if (colors.highestIndex == -1 || colors.red.empty()) {
        colors.red.assign(73, 255);
        colors.green.assign(73, 255);
        colors.blue.assign(73, 255);
    }
    // The three tables keep the same length, so testing red is enough. Index 100 grows 73 entries
    // to 103 in one step; index 73 also needs that step, as 73 entries end at index 72.
    while (colors.red.size() <= static_cast<size_t>(index)) {
        colors.red.resize(colors.red.size() + 30, 255);
        colors.green.resize(colors.green.size() + 30, 255);
        colors.blue.resize(colors.blue.size() + 30, 255);
    }
    colors.red[static_cast<size_t>(index)] = red;
    colors.green[static_cast<size_t>(index)] = green;
    colors.blue[static_cast<size_t>(index)] = blue;
    if (index > colors.highestIndex) colors.highestIndex = index;
    return true;
}

// ---- The attribute block ----------------------------------------------------------------

namespace {

// A decimal integer as the block reads it: leading blanks skipped, an optional sign, digits
// up to the first character that is no digit (none: 0); kept within the int range.
long readBlockInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Stops adding digits once the value has passed INT_MAX, which keeps the sum well inside
        // long long. "99999999999" stops at 9999999999 and is then cut to 2147483647.
        if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<long>(value);
}

// The same kept in a 16-bit field (its low 16 bits).
int16_t readBlockShort(const std::string& text) {
    // Wraps where readBlockInteger clamps: "70000" is stored as 4464 and "65535" as -1. The range
    // checks in applySetKeyword therefore see the wrapped value, and their messages print it.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(readBlockInteger(text)) & 0xFFFFu));
}

// A decimal number: the longest leading number (none: 0). Infinities and NaN read as 0, as
// the suite's original runtime did.
double readBlockDecimal(const std::string& text) {
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    // Turns away words such as "inf" and "nan", which strtod would accept.
    if (!(std::isdigit(static_cast<unsigned char>(*start)) || *start == '.' || *start == '+' || *start == '-')) return 0;
    double value = std::strtod(start, nullptr);
    // Still needed after the test above, since "+inf" gets past it and "1e999" overflows to
    // infinity. Both become 0.
    return std::isfinite(value) ? value : 0;
}

// 1 "yes", 0 "no" (case ignored), -1 anything else.
int readYesNo(const std::string& value) {
    if (strcasecmp(value.c_str(), "yes") == 0) return 1;
    if (strcasecmp(value.c_str(), "no") == 0) return 0;
    return -1;
}

// One integer in C notation (decimal, hexadecimal after 0x, octal after a leading 0), white
// space skipped before it; false when there is none or it leaves the int range.
bool readCInteger(const char*& p, long* value) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    long long parsed = std::strtoll(p, &end, 0);
    // An unmoved end pointer means no digits were found, which a result of 0 alone could not show.
    // The int limits are checked here so that the caller can cast the long values to int without
    // loss.
    if (end == p || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    *value = static_cast<long>(parsed);
    p = end;
    return true;
}

// "index: red/green/blue"; false when the text is not of that form.
bool parseColorDefinition(const std::string& value, long* index, long* red, long* green, long* blue) {
    // For "3: 255/0/0x80" the results are 3, 255, 0 and 128. White space is allowed before a
    // number but not before ':' or '/', and text after the blue value is ignored. On failure some
    // outputs may already be written, so the caller uses them only after true.
    const char* p = value.c_str();
    if (!readCInteger(p, index) || *p++ != ':') return false;
    if (!readCInteger(p, red) || *p++ != '/') return false;
    if (!readCInteger(p, green) || *p++ != '/') return false;
    return readCInteger(p, blue);
}

// The state of one block read, handed to the helpers so that their messages can name the file and
// line.
struct BlockReader {
    const char* path = nullptr;
    // Counts the lines of the block from 1; it is raised as soon as a line's '#' has been read.
    int line = 0;
    annotation_detail::ProblemList problems;

    const char* file() const { return annotation_detail::fileNameForMessages(path); }
    // Sets the text as the current warning and also collects it, so the full list can be left as
    // one warning when the block ends.
    void problem(const std::string& message) {
        // The message goes through "%s" because it can contain text from the file, where a percent
        // sign would otherwise be read as a format directive.
        setWarningText("%s", message.c_str());
        problems.add(message);
    }
};

// The pattern line of a set, checked and mapped by the set's type and the block's version.
void applyPattern(BlockReader& r, AnnotationAttributes& set, const std::string& value, double version) {
    // Depends on lines read earlier: the set's type picks the rule and the block's version picks
    // the numbering. If no type has been given yet, the raw number is stored unchecked.
    int16_t stored = readBlockShort(value);
    set.pattern = stored;
    switch (set.type) {
    case kAttrLine: {
        int pattern = stored;
        // A negative line pattern is shorthand for the positive one with an arrow at its end: -3
        // means pattern 3 and endArrowType 1. A later end_arrow_type line overrides that arrow
        // type.
        if (pattern < 0) {
            pattern = -pattern;
            set.endArrowType = 1;
        }
        const int highest = version >= 2.1 ? 9 : 10;
        if (pattern < 1 || pattern > highest) {
            r.problem(formatText("Invalid `pattern' value `%d' for line, file %s, line %d", pattern, r.file(), r.line));
            // The rejected number is reported but still stored, without its sign. Returning here
            // also keeps it from being used as an index into kOldPatterns.
            set.pattern = static_cast<int16_t>(pattern);
            return;
        }
        if (version < 2.1) {
            // The old numbering: 1, then 2..6 as 1..5, 7 as 5, 8 and 9 as 6, 10 as 7.
            static const int kOldPatterns[11] = {0, 1, 1, 2, 3, 4, 5, 5, 6, 6, 7};
            // In a version 2.0 block, -3 has become 3 by now and maps to 2. The check above limits
            // the index to 1..10, so entry 0 is not reached.
            pattern = kOldPatterns[pattern];
        }
        set.pattern = static_cast<int16_t>(pattern);
        break;
    }
    case kAttrPolygon:
        // -1 is accepted for a polygon; lower values are reported yet stay stored.
        if (stored < -1)
            r.problem(formatText("Invalid `pattern' value `%d' for polygon, file %s, line %d", stored, r.file(), r.line));
        break;
    case kAttrSymbol:
        if (stored < 0)
            r.problem(formatText("Invalid `pattern' value `%d' for symbol, file %s, line %d", stored, r.file(), r.line));
        break;
    default:
        break;
    }
}

// One keyword line of a set (codes 4 to 33).
void applySetKeyword(BlockReader& r, AnnotationAttributes& set, int code, const std::string& value, double version) {
    // Lines are applied in file order and write straight into the set, so when two of them touch
    // the same field the later one wins. Most invalid numbers are reported and still stored,
    // whereas an invalid yes/no word leaves the field as it was.
    const char* file = r.file();
    const int line = r.line;
    switch (code) {
    case kKeyType: {
        int type = parseAttributeKind(value.c_str(), r.path, line);
        set.type = type;
        if (type == 0) {
            // The message was left by parseAttributeKind just before, so it must be fetched before
            // another warning replaces it.
            r.problem(getMessageText());
            break;
        }
        // Miscellaneous sets borrow the text defaults, since 5 would index past the end of the
        // five-element table.
        const AnnotationAttributes& defaults = gAnnotationKindDefaults[type == kAttrMiscellaneous ? kAttrText : type];
        // Only values still unset are filled, so a `size' or `priority' line placed before the
        // `type' line is kept. Colour, font and the other fields stay at the built-in values and
        // are not taken from the kind defaults.
        if (isUnsetAttributeValue(set.size)) set.size = defaults.size;
        // A text or miscellaneous set skips this and keeps the unset pattern.
        if (type >= kAttrLine && type <= kAttrSymbol && set.pattern == kAttrUnsetPattern) set.pattern = defaults.pattern;
        if (isUnsetAttributeValue(set.priority)) set.priority = defaults.priority;
        break;
    }
    case kKeyKind: {
        int kind = parseAttributeKind(value.c_str(), r.path, line);
        set.kind = kind;
        if (kind == 0) {
            r.problem(getMessageText());
            break;
        }
        // Text that labels a line gets special placement, which needs the `type' line to come
        // before the `kind' line. The values overwrite earlier `position' and `spacing' lines,
        // while later ones still override them.
        if (set.type == kAttrText && kind == kAttrLine) {
            if (version >= 2.1) {
                set.followLine = 1;
                set.spacing = 0.2f;
                set.position = 8;
            } else {
                set.position = 6;
            }
        }
        break;
    }
    case kKeyAnchor:
        set.anchor = readBlockShort(value);
        if (set.anchor < 1 || set.anchor > 9)
            r.problem(formatText("Invalid `anchor' value `%d', file %s, line %d", set.anchor, file, line));
        break;
    case kKeyColor:
        set.color = readBlockShort(value);
        if (set.color < -8) r.problem(formatText("Invalid `color' value `%d', file %s, line %d", set.color, file, line));
        break;
    case kKeyFactor: {
        double factor = readBlockDecimal(value);
        // `factor', `size' and `width' all write the one size field, so the last of them decides.
        set.size = toFloat(factor);
        if (factor < 0) r.problem(formatText("Invalid `factor' value `%g', file %s, line %d", factor, file, line));
        break;
    }
    case kKeyFont: {
        int font = getFontNumber(value.c_str());
        // An unknown font is reported and replaced by font 1, so the set still ends up with a
        // valid font number.
        if (font < 0) {
            r.problem(formatText("Unrecognized `font' type `%s', file %s, line %d\n", value.c_str(), file, line));
            font = 1;
        }
        set.font = static_cast<int16_t>(font);
        break;
    }
    case kKeyPattern:
        applyPattern(r, set, value, version);
        break;
    case kKeyPosition: {
        // Only the last digit counts: 12 gives 2, while 10 and 20 give 0, which becomes 5. The
        // remainder keeps the sign, so -3 stays -3 and is reported below.
        int position = readBlockShort(value) % 10;
        if (position == 0) position = 5;
        set.position = static_cast<int16_t>(position);
        if (position < 1 || position > 9)
            r.problem(formatText("Invalid `position' value %d, file %s, line %d", position, file, line));
        break;
    }
    case kKeySize: {
        double size = readBlockDecimal(value);
        // Unlike `factor' and `width', a value that is not above 0 is not stored, so the earlier
        // or default size remains. Text without a number reads as 0 and is reported too.
        if (size > 0) set.size = toFloat(size);
        else r.problem(formatText("Invalid `size' value `%g', file %s, line %d", size, file, line));
        break;
    }
    case kKeySpacing: {
        double spacing = readBlockDecimal(value);
        set.spacing = toFloat(spacing);
        if (spacing < 0) r.problem(formatText("Invalid `spacing' value `%g', file %s, line %d", spacing, file, line));
        break;
    }
    case kKeyVisibility: {
        int yes = readYesNo(value);
        if (yes < 0) r.problem(formatText("Invalid `visibility' value `%s', file %s, line %d", value.c_str(), file, line));
        else set.visibility = static_cast<int16_t>(yes);
        break;
    }
    case kKeyWidth: {
        double width = readBlockDecimal(value);
        set.size = toFloat(width);
        if (width < 0) r.problem(formatText("Invalid `width' value `%g', file %s, line %d", width, file, line));
        break;
    }
    // Known keywords whose values are not used. Listing them in the table keeps them from being
    // reported as unrecognized entries.
    case kKeyIntensity:
    case kKeyOnMenu:
    case kKeyStroke:
    case kKeyNumDecimal:
        break;
    case kKeyWeight:
        set.weight = readBlockShort(value);
        if (set.weight < 1 || set.weight > 5)
            r.problem(formatText("Invalid `weight' value %d, file %s, line %d", set.weight, file, line));
        break;
    case kKeyFollowLine: {
        int yes = readYesNo(value);
        if (yes < 0)
            r.problem(formatText("Invalid `follow_line' value `%s', file %s, line %d", value.c_str(), file, line));
        else set.followLine = static_cast<int16_t>(yes);
        break;
    }
    case kKeyBeginArrowType:
        set.beginArrowType = readBlockShort(value);
        if (set.beginArrowType < 0 || set.beginArrowType > 2)
            r.problem(formatText("Invalid `begin_arrow_type' value %d, file %s, line %d", set.beginArrowType, file, line));
        break;
    case kKeyBeginArrowSize: {
        double size = readBlockDecimal(value);
        set.beginArrowSize = toFloat(size);
        if (size < 0) r.problem(formatText("Invalid `begin_arrow_size' value `%g', file %s, line %d", size, file, line));
        break;
    }
    case kKeyEndArrowType:
        set.endArrowType = readBlockShort(value);
        if (set.endArrowType < 0 || set.endArrowType > 2)
            r.problem(formatText("Invalid `end_arrow_type' value %d, file %s, line %d", set.endArrowType, file, line));
        break;
    case kKeyEndArrowSize: {
        double size = readBlockDecimal(value);
        set.endArrowSize = toFloat(size);
        if (size < 0) r.problem(formatText("Invalid `end_arrow_size' value `%g', file %s, line %d", size, file, line));
        break;
    }
    case kKeyPriority:
        // There is no range check, and text without a number gives 0.
        set.priority = toFloat(readBlockDecimal(value));
        break;
    case kKeySurroundWithType:
        set.surroundWithType = readBlockShort(value);
        break;
    case kKeyImmovable: {
        int yes = readYesNo(value);
        if (yes < 0) r.problem(formatText("Invalid `immovable' value `%s', file %s, line %d", value.c_str(), file, line));
        else set.immovable = static_cast<int16_t>(yes);
        break;
    }
    default:
        break;
    }
}

// Splits a block line (after its '#') into keyword and value: the keyword is the first
// word, delimited by blanks, tabs or colons (leading ones skipped); the value is the rest
// after the keyword's delimiter with leading blanks and tabs removed and trailing white
// space trimmed.
void splitBlockLine(const std::string& line, std::string& keyword, std::string& value) {
    // " scale: 2.5 " splits into "scale" and "2.5". A keyword with nothing behind it gives an
    // empty value, and a line of delimiters alone gives two empty strings, which the caller skips.
    const char* delimiters = " \t:";
    size_t start = line.find_first_not_of(delimiters);
    keyword.clear();
    value.clear();
    if (start == std::string::npos) return;
    size_t end = line.find_first_of(delimiters, start);
    keyword = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) return;
    // Colons are not skipped here, so they survive inside a value: "color_def: 3: 255/0/0" keeps
    // "3: 255/0/0", the form that parseColorDefinition expects.
    size_t valueStart = line.find_first_not_of(" \t", end + 1);
    if (valueStart == std::string::npos) return;
    value = trimmedEnd(line.c_str() + valueStart);
}

}  // namespace

AnnotationAttributes* readAttributeBlock(FILE* stream, const char* path, int firstChar,
                                         AnnotationFileSettings* settings, double* attributeVersion,
                                         ColorDefinitions* colors, int* firstBodyChar) {
    // Stands in when the caller passes no settings, so the code below can write to `file' without
    // testing for null each time.
    AnnotationFileSettings ignoredSettings;
    AnnotationFileSettings& file = settings != nullptr ? *settings : ignoredSettings;
    file = AnnotationFileSettings();
    *attributeVersion = 8.0;
    *firstBodyChar = 0;
    // Marks the tables as empty; storeColorDefinition rebuilds them at the first definition.
    // Without one, old entries stay in the vectors, so highestIndex tells whether they count.
    if (colors != nullptr) colors->highestIndex = -1;

    BlockReader r;
    r.path = path;
    r.problems.start("Attribute problem(s):");
    AnnotationAttributes* list = nullptr;
    std::string line, keyword, value;
    // The header reader may already have taken the block's first character from the stream. It is
    // used once in place of getc; with 0 or EOF the first character comes from the stream.
    bool handedOver = firstChar > 0;
    for (;;) {
        int c = handedOver ? firstChar : std::getc(stream);
        handedOver = false;
        if (c == EOF) break;
        // A line that does not start with '#' ends the block. Its first character has been
        // consumed and is not pushed back, so the caller must treat firstBodyChar as the start of
        // the body.
        if (c != '#') {
            *firstBodyChar = c;
            break;
        }
        ++r.line;
        bool tooLong = false;
        annotation_detail::readRestOfLine(stream, line, &tooLong);
        if (tooLong) annotation_detail::reportOverlongLine(r.file(), r.line);
        splitBlockLine(line, keyword, value);
        // A non-null list is the sign that a set exists. Until the first `attributes' line only
        // the file-level keywords are searched, so set keywords before it count as unknown.
        const int code = lookupAttributeKeyword(keyword.c_str(), list != nullptr);
        if (code == kKeyEndAttributes) break;
        if (code < 0) {
            // Unknown words ahead of the first set are skipped silently. After it they are written
            // out as program lines and do not join the problem list.
            if (list != nullptr && !keyword.empty())
                platformWriteProgramLinef("Unrecognized annotation entry: %s (file %s, line %d)", keyword.c_str(),
                                          r.file(), r.line);
            continue;
        }
        switch (code) {
        // Takes effect from here on: `pattern' and `kind' lines are read by the version known when
        // they are reached, 8.0 if none was given.
        case kKeyVersion:
            *attributeVersion = readBlockDecimal(value);
            break;
        case kKeyColorDef: {
            long index = 0, red = 0, green = 0, blue = 0;
            // Form and index range are checked even when the caller wants no colours, so problems
            // are reported either way.
            if (!parseColorDefinition(value, &index, &red, &green, &blue)) {
                r.problem(formatText("Invalid `color_def' value `%s', file %s, line %d", value.c_str(), r.file(), r.line));
            } else if (index < 0 || index > kMaxColorDefinitionIndex) {
                r.problem(formatText("Invalid `color_def' index `%ld', file %s, line %d", index, r.file(), r.line));
            } else if (colors != nullptr) {
                storeColorDefinition(*colors, static_cast<int>(index), static_cast<int>(red), static_cast<int>(green),
                                     static_cast<int>(blue));
            }
            break;
        }
        case kKeyColorTable:
            file.colorTableName = value;
            break;
        case kKeyPlottingUnits: {
            const int centimetres = getUnitCode(value.c_str()) == 6 ? 1 : 0;
            // Now 0 or 1, which a caller can tell from the -1 that means the block has no
            // plotting_units line.
            file.metric = centimetres;
            // Has to run before the first set's `type' line copies the kind defaults. After the
            // first `attributes' line the sizes are already filled, and this call changes nothing.
            applyPlottingUnitDefaults(centimetres);
            break;
        }
        case kKeyScale:
            file.scale = readBlockDecimal(value);
            break;
        case kKeyExaggeration: {
            double exaggeration = readBlockDecimal(value);
            if (exaggeration <= 0) {
                r.problem(formatText("Invalid `exaggeration' value `%s' ignored, file %s, line %d", value.c_str(),
                                     r.file(), r.line));
                // Keeps the factor positive, so 0, a negative number or text without a number all
                // end up as 1.
                exaggeration = 1;
            }
            file.exaggeration = exaggeration;
            break;
        }
        case kKeyReverseX:
            file.reverseX = 1;
            break;
        case kKeyReverseY:
            file.reverseY = 1;
            break;
        case kKeyAttributes: {
            // Before the file's first set, unset kind defaults take the inch defaults.
            if (list == nullptr) applyPlottingUnitDefaults(0);
            std::vector<std::string> tokens = splitTokens(value);
            // The set starts with type 0 and unset markers, which its `type' line later replaces
            // from the kind defaults. Only the first word of the value becomes the name.
            createAttributeRecord(kAttrUnset, &list, tokens.empty() ? nullptr : tokens[0].c_str());
            break;
        }
        default:
            // The list cannot be null here: with no set, lookupAttributeKeyword returns only
            // file-level codes, and the cases above handle all nine. The head is the newest
            // record, so each line applies to the set opened last.
            applySetKeyword(r, *list, code, value, *attributeVersion);
            break;
        }
    }
    // Each way out of the loop is a break, so the collected problems are handed over whether the
    // block ended at a body line, at end_attributes or at the end of the file.
    r.problems.finish(kErrGeneral);
    return list;
}
