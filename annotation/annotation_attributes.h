// Annotation attributes: the styling records of an annotation file.
//
// An annotation file (.ann, file type 14) has a "#"-line data header, an attribute block of
// "#" lines that defines named attribute sets, and a body of commands. Both the block and the
// commands produce `AnnotationAttributes` records, kept in one singly linked list per
// annotation object, newest first. Values the file leaves unset come from four process-wide
// kind default records (text, line, polygon, symbol) that the viewer may change before it
// reads a file.
//
// Problems in a block never stop the read: each is counted and listed, and the whole list,
// "Attribute problem(s):" followed by one line per problem, is left as the last warning of
// the data-file library's error store when the block ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// ---- Records ------------------------------------------------------------------------------

// Attribute types (and text kinds: what a text labels).
enum : int {
    kAttrUnset = 0,
    kAttrText = 1,
    kAttrLine = 2,
    kAttrPolygon = 3,
    kAttrSymbol = 4,
    kAttrMiscellaneous = 5
};

// The value that marks a float field as unset.
constexpr float kAttrUnsetValue = 1e20f;
// The value that marks the pattern as unset.
constexpr int16_t kAttrUnsetPattern = -999;

struct AnnotationAttributes {
    std::optional<std::string> name;  // set name, generated name, or none
    int32_t type = 0;                 // kAttr*
    int32_t kind = 0;                 // text: what it labels; line: 3 marks a polygon outline
    float size = 0;                   // text height, line width, pattern size or symbol size
    float spacing = 0;                // text spacing
    int16_t anchor = 0;               // 1..9
    int16_t color = 0;                // pen; -8..-1 accepted
    int16_t font = 0;                 // plotting-kernel font number
    int16_t pattern = 0;              // line pattern, fill pattern or symbol number
    int16_t position = 0;             // label position 1..9 relative to its parent
    int16_t weight = 0;               // 1..5
    int16_t visibility = 0;           // 1 shown, 0 hidden
    int16_t followLine = 0;           // 1: a text along a line follows its bends
    int16_t beginArrowType = 0;       // 0 none, 1 or 2
    int16_t endArrowType = 0;
    float beginArrowSize = 0;
    float endArrowSize = 0;
    float priority = 0;               // drawing priority; unset: never drawn
    int16_t surroundWithType = 0;
    int16_t immovable = 0;
    AnnotationAttributes* next = nullptr;  // next (older) record
};

// True when the value is unset (within 1e15 of 1e20).
bool isUnsetAttributeValue(double value);

// ---- Kind defaults ------------------------------------------------------------------------

// One record per kind (index 1 text .. 4 symbol; index 0 unused), process-wide.
extern AnnotationAttributes gAnnotationKindDefaults[5];

// The pen and width of bold lines.
struct BoldLineDefault {
    int pen = 2;
    float width = 0.03f;
};
extern BoldLineDefault gBoldLineDefault;

// Puts the kind defaults and the bold-line default back to their values at start-up.
void resetAnnotationKindDefaults();
// Writes a kind's default record. A size not above 0 becomes 0, a negative colour 1; the
// fourth value is the font (text: outside 1..99 becomes 1) or the pattern (line: outside 1..8
// becomes 1; polygon: negative becomes 1; symbol: below 1 becomes 1). Kinds outside 1..4 do
// nothing.
void setAnnotationKindDefaults(int kind, double size, int color, int fontOrPattern, double priority);
// Reads a kind's default record; null outputs are skipped, kinds outside 1..4 do nothing.
void getAnnotationKindDefaults(int kind, double* size, int* color, int* fontOrPattern, double* priority);
// A pen below 1 becomes 2; a width not above 0 becomes 0.03.
void setBoldLineDefault(int pen, double width);
void getBoldLineDefault(int* pen, double* width);
// Fills only unset kind-default values: line width 0.01 (metric 0.0254); line arrow sizes,
// symbol size and text size 0.1 (metric 0.254).
void applyPlottingUnitDefaults(int metric);

// ---- Records and lists --------------------------------------------------------------------

// A new record prepended to the list and returned. Types 0 and 5 get the built-in values;
// types 1..4 copy their kind default's fields of that kind and leave the others zero. The
// name (may be null) is copied.
AnnotationAttributes* createAttributeRecord(int type, AnnotationAttributes** list, const char* name);
// Frees every record of the list.
void freeAttributeList(AnnotationAttributes* list);

// The values findAttribute compares and stores; which fields count depends on the type:
// text: kind, anchor, position, color, font, weight, size, spacing, followLine, visibility,
// priority; line: kind, color, pattern, size (width), both arrow types and sizes,
// visibility, priority; polygon and symbol: color, pattern, size, visibility, priority.
struct AttributeValues {
    int kind = 0;
    int anchor = 0;
    int position = 0;
    int color = 0;
    int font = 0;
    int weight = 0;
    int pattern = 0;
    float size = 0;
    float spacing = 0;
    int followLine = 0;
    int beginArrowType = 0;
    float beginArrowSize = 0;
    int endArrowType = 0;
    float endArrowSize = 0;
    int visibility = 1;
    float priority = 0;
};

// The first record of the list whose type and compared values equal these; otherwise a new
// record with the values, named "_t", "_l", "_p" or "_s" (by type) and a process-wide
// counter, prepended to the list. A type outside 1..4 is a programming error (panic).
AnnotationAttributes* findAttribute(int type, AnnotationAttributes** list, const AttributeValues& values);
// Both zero, or |a - b| / |a + b| below 0.00001.
bool sizesAgree(float a, float b);

// ---- Names of fonts and kinds -------------------------------------------------------------

// The font number of a name (case ignored) or of a whole number 1..99; -1 otherwise.
int getFontNumber(const char* name);
// 1 "text"/"label", 2 "line"/"symbol_line"/"symbolline"/"seismic line", 3 "polygon",
// 4 "symbol", 5 "miscellaneous" (case ignored, trailing white space trimmed). 0 otherwise,
// with "Unrecognized `type' or `kind' value `%s', file %s, line %d\n" left as the last
// warning.
int parseAttributeKind(const char* value, const char* path, int line);
// The keyword's code (case ignored), -1 for a blank word or no match; while no set exists
// only the nine file-level keywords are searched.
int lookupAttributeKeyword(const char* word, bool setExists);

// ---- The attribute block ------------------------------------------------------------------

// What the block says about the whole file.
struct AnnotationFileSettings {
    int metric = -1;               // 1 plotting units in centimetres, 0 other, -1 not given
    double scale = 1e20;           // model units per plotting unit; 1e20 not given
    double exaggeration = 1;
    int reverseX = 0;
    int reverseY = 0;
    std::optional<std::string> colorTableName;
};

// Colour definitions of the block, indexed by colour number; entries never defined are 255.
struct ColorDefinitions {
    int highestIndex = -1;
    std::vector<int32_t> red, green, blue;
};

// The largest colour index a block may define.
constexpr int kMaxColorDefinitionIndex = 65535;

// Stores one definition: the tables start with 73 entries of 255 and grow by 30 entries of
// 255 until the index fits. False (nothing stored) for an index outside 0..65,535.
bool storeColorDefinition(ColorDefinitions& colors, int index, int red, int green, int blue);

// Reads the attribute block from the stream. firstChar is the character the header reader
// handed over (0 for none: reading starts at the stream's position). settings and colors may
// be null (colour definitions are stored only when colors is given); attributeVersion (8.0
// when the block has none) and firstBodyChar (the character that ended the block, 0 at end
// of file or after end_attributes) are required. Returns the new list head, null when the
// block has no `attributes` line. Problems are left as one warning (see above).
AnnotationAttributes* readAttributeBlock(FILE* stream, const char* path, int firstChar,
                                         AnnotationFileSettings* settings, double* attributeVersion,
                                         ColorDefinitions* colors, int* firstBodyChar);
