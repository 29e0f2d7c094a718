// The annotation command language (module readAnno): lines, coordinate lists, the commands
// and the tree they build.
#include "annotation/annotation_commands.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "annotation/reading_support.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"

using annotation_detail::formatText;

// ---- The tree ---------------------------------------------------------------------------

void freeStringTree(AnnotationNode* tree) {
    // An explicit stack replaces recursion, so a long sibling chain or deep nesting costs heap
    // memory and not call stack. Both links are read before the delete. Siblings after the given
    // node go too, so pass the head of a list; a null tree does nothing. The attribute records
    // that nodes point to are not deleted here.
    std::vector<AnnotationNode*> stack;
    if (tree != nullptr) stack.push_back(tree);
    while (!stack.empty()) {
        AnnotationNode* node = stack.back();
        stack.pop_back();
        if (node->next != nullptr) stack.push_back(node->next);
        if (node->children != nullptr) stack.push_back(node->children);
        delete node;
    }
}

// ---- Command table ----------------------------------------------------------------------

namespace {

// In lookup order.
const struct {
    // Matched without regard to case and as a whole word. A word added here also ends any
    // coordinate list it follows, because readCoordinateList asks the same lookup.
    const char* word;
    int code;
} kAnnotationCommands[] = {
    {"GROUP", kAnnGroup},           {"ENDGRP", kAnnEndGroup},        {"LABEL", kAnnLabel},
    {"LGDBOX", 28},                 {"LGDCFC", 29},                  {"LGDFRM", 30},
    {"LGDHDL", 31},                 {"LGDLNE", 32},                  {"LGDMRG", 33},
    {"LGDNOR", 34},                 {"LGDPAT", 35},                  {"LGDSCB", 36},
    {"LGDSYM", 37},                 {"LGDTXT", 38},                  {"LGDZFL", 39},
    {"PAGLNE", kAnnPagLine},        {"PAGTXT", kAnnPagText},         {"REMARK", kAnnRemark},
    {"SETAHD", kAnnSetArrowHead},   {"SETANG", kAnnSetAngle},        {"SETCHR", kAnnSetCharHeight},
    {"SETPBD", kAnnSetBoundary},    {"SETPEN", kAnnSetPen},          {"SETTXT", kAnnSetText},
    {"SETWID", kAnnSetWidth},       {"SETZER", kAnnSetZero},         {"SRFGEL", kAnnLegendGel},
    {"SRFLLG", kAnnLegendLlg},      {"SRFLLL", kAnnLegendLll},       {"SRFLNE", kAnnSurfaceLine},
    {"SRFPLY", kAnnSurfacePolygon}, {"SRFPST", kAnnSurfacePost},     {"SRFSYM", kAnnSurfaceSymbol},
    {"SRFTXT", kAnnSurfaceText},    {"SYMKEY", kAnnSymbolKey},       {"VUELNE", kAnnViewLine},
    {"SETATR", kAnnSetAttributes},  {"VERSION", kAnnVersion},        {"SYMBOLLINE", kAnnSymbolLine},
};

}  // namespace

// Returns the command's code, or -1 for a blank or unknown word. Callers test for a negative
// result, so codes in the table must not be negative.
int lookupAnnotationCommand(const char* word) {
    if (isBlank(word)) return -1;
    for (const auto& command : kAnnotationCommands) {
        if (strcasecmp(word, command.word) == 0) return command.code;
    }
    return -1;
}

// Turns a line code into a pattern number, ignoring its sign. Codes 2 to 6 give 1 to 5, 7 gives 5,
// 8 and 9 give 6, and 10 to 12 give 7 to 9; 0, 1 and anything above 12 come back unchanged. Codes
// 1 and 2 therefore share pattern 1, and oldLineCodeIsBold tells them apart.
int oldLineCodePattern(int code) {
    int n = code < 0 ? -code : code;
    if (n >= 2 && n <= 6) return n - 1;
    if (n == 7) return 5;
    if (n == 8 || n == 9) return 6;
    if (n >= 10 && n <= 12) return n - 3;
    return n;
}

// Bold codes are the partners of plain ones with the same pattern: 2 pairs with 1, 7 with 6, and 9
// with 8. The sign is ignored here as well, so -7 is pattern 5 in bold.
bool oldLineCodeIsBold(int code) {
    int n = code < 0 ? -code : code;
    return n == 2 || n == 7 || n == 9;
}

// ---- Reader state -----------------------------------------------------------------------

namespace {

// Problems reported once per body.
enum ReportOnce { kOnceEndOfFileInGroup, kOnceLegendFile, kOnceViewLine, kOnceSymbolKey, kOnceLegend, kOncePage, kOnceCount };

// The sets the commands currently draw with.
struct CurrentSets {
    // Each pointer is null until a command, a default record or SETATR fills it. The records
    // belong to the object's attribute list, so replacing a pointer here frees nothing.
    AnnotationAttributes* line = nullptr;
    AnnotationAttributes* polygon = nullptr;
    AnnotationAttributes* outline = nullptr;
    AnnotationAttributes* symbol = nullptr;
    AnnotationAttributes* freeText = nullptr;
    AnnotationAttributes* lineLabel = nullptr;
    AnnotationAttributes* polygonLabel = nullptr;
    AnnotationAttributes* symbolLabel = nullptr;
    // Filled once by loadAnnotation before any command is read, and used for the inner rings of
    // polygons. SETATR does not change it.
    AnnotationAttributes* defaultPolygon = nullptr;
};

// One reader is passed by reference through all group levels. Settings and current sets changed
// inside a GROUP therefore stay in force after its ENDGRP; nothing saves or restores them.
struct AnnotationReader {
    FILE* stream = nullptr;
    const char* path = nullptr;
    // Lines taken from the stream so far, so it is the number of the line in the buffer. A line
    // that is pushed back and read again is counted once.
    int lineCounter = 0;
    int fixedFormat = 0;
    const FieldDef* xField = nullptr;
    const FieldDef* yField = nullptr;
    AnnotationSettings settings;
    double* commandVersion = nullptr;
    AnnotationAttributes** attributes = nullptr;
    // A positive value is a character the caller has already taken from the stream; nextLine uses
    // it once and sets it to 0. Zero or a negative value means there is none.
    int firstChar = 0;
    std::string line;         // the current line, kept so that it can be pushed back
    bool pushedBack = false;  // the current line is to be used again
    // Past the file's leading '#' lines (its header and attribute block), whose own readers
    // read them first and said what they passed over.
    bool pastLeadingLines = false;
    CurrentSets current;
    float lineDefaultPriority = 0;
    float polygonDefaultPriority = 0;
    annotation_detail::ProblemList problems;
    bool reported[kOnceCount] = {};
    // Number of group bodies being read at the moment; the GROUP command checks it against
    // kMaxGroupDepth to bound the recursion.
    int groupDepth = 0;

    const char* file() const { return annotation_detail::fileNameForMessages(path); }

    // The message goes both to the warning state and to the list that loadAnnotation finishes at
    // the end. Passing it through "%s" keeps a percent sign in a file name or argument from being
    // taken as a format.
    void problem(const std::string& message) {
        setWarning(kErrGridLength, "%s", message.c_str());
        problems.add(message);
    }
    // The flags live in the reader, so a message appears once per load however many groups or
    // lines repeat the cause.
    void reportOnce(ReportOnce which, const char* message) {
        if (reported[which]) return;
        reported[which] = true;
        problem(message);
    }
    // "Invalid %sargument to %s command.  Command ignored. (file %s, line %d)."
    void badArgument(const char* ordinal, const std::string& command) {
        // The ordinal brings its own trailing blank, or is empty when the command has a single
        // message for its arguments. Call this before reading a coordinate list, since lineCounter
        // would then have moved past the command's line.
        problem(formatText("Invalid %sargument to %s command.  Command ignored. (file %s, line %d).", ordinal,
                           command.c_str(), file(), lineCounter));
    }
};

// ---- Lines ------------------------------------------------------------------------------

// The next line into the reader's buffer: the pushed-back line again, or a new one (the
// handed-over first character begins the first). False at end of file.
bool nextLine(AnnotationReader& r) {
    // The text is still in r.line, so returning true is enough, and the counter stays as it is.
    if (r.pushedBack) {
        r.pushedBack = false;
        return true;
    }
    std::string rest;
    bool tooLong = false;
    char firstByte = '\0';
    if (r.firstChar > 0) {
        const char first = static_cast<char>(r.firstChar);
        firstByte = first;
        // Cleared at once so that the next call reads a whole line from the stream.
        r.firstChar = 0;
        r.line.clear();
        // When the handed-over character is the newline itself, the line is empty and already
        // complete. Reading on would swallow the following line.
        if (first != '\n') {
            r.line += first;
            // The result is not needed here: even at the end of the file the handed-over character
            // makes a line of its own.
            annotation_detail::readRestOfLine(r.stream, rest, &tooLong);
            r.line += rest;
            // An overlong line becomes an empty one. It still counts as a line, and both the
            // command loop and the coordinate reader pass over it.
            if (tooLong) r.line.clear();
            // Covers the case where the handed-over character is itself the carriage return of an
            // otherwise empty line.
            if (!r.line.empty() && r.line.back() == '\r') r.line.pop_back();
        }
    } else if (!annotation_detail::readRestOfLine(r.stream, r.line, &tooLong, &firstByte)) {
        return false;
    }
    ++r.lineCounter;
    // The first line that does not begin with '#', even an empty one, sets this for good. Overlong
    // '#' lines after it are reported like any others.
    if (firstByte != '#') r.pastLeadingLines = true;
    if (tooLong && r.pastLeadingLines) annotation_detail::reportOverlongLine(r.file(), r.lineCounter);
    return true;
}

// Holds one line, the one nextLine returned last. Its text is not copied, so r.line must not be
// changed before it is read again.
void pushBack(AnnotationReader& r) { r.pushedBack = true; }

// The first word of a line, delimited by blanks and tabs (and the line's end).
std::string firstWord(const std::string& line, size_t* end = nullptr) {
    // The end position is the index just after the word: "  SRFLNE 2" gives SRFLNE and 8. A line
    // of blanks gives an empty word and the line's length, which the lookup then answers with -1.
    size_t start = line.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) {
        if (end != nullptr) *end = line.size();
        return std::string();
    }
    size_t stop = line.find_first_of(" \t\r\n", start);
    if (stop == std::string::npos) stop = line.size();
    if (end != nullptr) *end = stop;
    return line.substr(start, stop - start);
}

// The first token of a text as the data-file tokenizer splits it (quotes honoured).
std::optional<std::string> firstToken(const char* text) {
    // The tokenizer is given a writable copy that includes the closing null character. The token
    // points into that copy, so it is turned into a string before the buffer goes away.
    std::vector<char> buffer(text, text + std::strlen(text) + 1);
    Tokenizer tokenizer;
    tokenizer.start(buffer.data());
    char* token = tokenizer.next();
    if (token == nullptr) return std::nullopt;
    return std::string(token);
}

// The label of a coordinate line: the third token (free format), or the token after the
// coordinate columns (fixed format).
std::optional<std::string> coordinateLineLabel(const AnnotationReader& r, const std::string& line) {
    // In free format the whole line is split and x and y are taken to be the first two tokens. A
    // line with two tokens has no label, which is different from an empty one.
    if (!r.fixedFormat) {
        std::vector<std::string> tokens = splitTokens(line);
        if (tokens.size() < 3) return std::nullopt;
        return tokens[2];
    }
    // The larger of first and last is taken for both fields, so the label starts after whichever
    // column ends furthest right. With x ending at 10 and y at 20, the search begins at index 20.
    size_t end = static_cast<size_t>(std::max(std::max(r.xField->last, r.xField->first),
                                              std::max(r.yField->last, r.yField->first)));
    // A line that stops with its coordinates has no label. The test also keeps the pointer below
    // within the string.
    if (end >= line.size()) return std::nullopt;
    const char* p = line.c_str() + end;
    while (*p == ' ' || *p == '\t') ++p;
    // One comma may separate the coordinates from the label; without this step it would reach the
    // tokenizer as the start of the label.
    if (*p == ',') ++p;
    if (*p == '\0') return std::nullopt;
    return firstToken(p);
}

// ---- Coordinate lists -------------------------------------------------------------------

// Reads one coordinate list. With label non-null the lines' labels are read: the first
// point's label becomes the list's, and a later line with a different label ends the list
// (pushed back, result 1). In text mode a line that is no coordinate line before the first
// point gives the list's label (its first token) and ends the list without points. A line
// that begins with a command word, a line that is no coordinate line, or the end of the file
// ends the list (result 0); -1 when no point was read and no list can be made (end of file,
// or a line that is no coordinate line outside text mode).
template <class Values>
int readCoordinateList(AnnotationReader& r, bool textMode, Values& x, Values& y,
                       std::optional<std::string>* label) {
    // The output is emptied first, so nothing is left from an earlier list when the result is
    // negative. x and y are filled together below and keep equal lengths, which splitPolygonRings
    // relies on.
    x.clear();
    y.clear();
    // Room for eight points saves the first few reallocations; callers shrink the vectors once the
    // list is complete.
    x.reserve(8);
    y.reserve(8);
    if (label != nullptr) label->reset();
    for (;;) {
        // The end of the file closes a list that has points in the normal way. With no points it
        // gives -1, and the callers that loop over lists then make no node.
        if (!nextLine(r)) return x.empty() ? -1 : 0;
        const std::string& line = r.line;
        // Empty lines and '#' lines may stand between points without ending the list.
        if (line.empty() || line[0] == '#' || line[0] == '\r' || line[0] == '\n') continue;
        // Tested before the coordinates, so a command word wins over any reading of the line as
        // data. The result is 0 even without points, so a command directly followed by another one
        // still gets a node, with empty coordinates.
        if (lookupAnnotationCommand(firstWord(line).c_str()) >= 0) {
            pushBack(r);
            return 0;
        }
        double px = kNullValue, py = kNullValue;
        if (!readFieldsAsDoubles(line.c_str(), r.fixedFormat, {{r.xField, &px}, {r.yField, &py}})) {
            // The line is consumed here and not pushed back, as it has served as the text. Only
            // its first token is kept, so a text with blanks in it needs quotes.
            if (x.empty() && textMode) {
                if (label != nullptr) *label = firstToken(line.c_str());
                return 0;
            }
            // Handed back to the command loop, which skips it if it does not begin with a command
            // word.
            pushBack(r);
            return x.empty() ? -1 : 0;
        }
        if (label != nullptr) {
            // A line without a label continues the list whatever the first label was, while a
            // labelled line after an unlabelled first point ends it. With labels A, none, A, B the
            // first three lines form one list; the B line is pushed back and opens the next.
            std::optional<std::string> lineLabel = coordinateLineLabel(r, line);
            if (x.empty()) {
                *label = lineLabel;
            } else if (lineLabel && lineLabel != *label) {
                pushBack(r);
                return 1;
            }
        }
        x.push_back(px);
        y.push_back(py);
    }
}

// ---- Arguments --------------------------------------------------------------------------

// Splits the argument text with the data-file tokenizer into at most `maximum` arguments
// and returns their number, or -1 (reported) when bit n of the mask is not set for n
// arguments.
int checkArgumentCount(AnnotationReader& r, const std::string& argumentText, int maximum,
                       std::vector<std::string>& arguments, unsigned mask, const std::string& command) {
    // The vector is shared by all commands of a loop level, so the previous command's arguments
    // must go first.
    arguments.clear();
    // The tokenizer works on a writable, null-terminated copy; each token is copied out before
    // that buffer is released.
    std::vector<char> buffer(argumentText.begin(), argumentText.end());
    buffer.push_back('\0');
    Tokenizer tokenizer;
    tokenizer.start(buffer.data());
    // Stopping at the maximum still exposes surplus arguments: callers pass 10 and allow at most
    // 8, so twelve tokens count as 10 and are refused.
    while (static_cast<int>(arguments.size()) < maximum) {
        char* token = tokenizer.next();
        if (token == nullptr) break;
        arguments.emplace_back(token);
    }
    const int count = static_cast<int>(arguments.size());
    // For counts({0, 3}) the mask is 1 + 8 = 9. Three arguments test bit 8 and pass; two test bit
    // 4 and are refused. The maximum must stay below the number of bits in an unsigned.
    if ((mask & (1u << count)) == 0) {
        r.problem(formatText("Annotation command `%s' with wrong no. of args: file %s, line %d", command.c_str(),
                             r.file(), r.lineCounter));
        return -1;
    }
    return count;
}

// Builds the mask for checkArgumentCount, one bit per allowed number: counts({1, 2, 3}) is 2 + 4 +
// 8 = 14.
constexpr unsigned counts(std::initializer_list<int> allowed) {
    unsigned mask = 0;
    for (int n : allowed) mask |= 1u << n;
    return mask;
}

// The trailing blank belongs to the message, whose format has none between the ordinal and the
// word "argument".
const char* const kOrdinals[] = {"1st ", "2nd ", "3rd ", "4th "};

// These two turn the parsers' nonzero success code into a bool. Range checks are left to the
// caller.
bool readInteger(const std::string& text, int* value) { return parseInt(text.c_str(), value) != 0; }
bool readReal(const std::string& text, float* value) { return parseFloat(text.c_str(), value) != 0; }

// ---- Nodes ------------------------------------------------------------------------------

struct NodeList {
    AnnotationNode* head = nullptr;
    AnnotationNode* tail = nullptr;
    // Takes a single node with no next link. The tail moves to that node alone, so the rest of a
    // chain would be cut off by the following append.
    void append(AnnotationNode* node) {
        if (tail != nullptr) tail->next = node;
        else head = node;
        tail = node;
    }
};

// Sets the parent pointer but does not link the node anywhere. The caller must put it in a
// NodeList or among the parent's children, or freeStringTree will not reach it. The attribute
// record is shared between nodes, not owned.
AnnotationNode* newNode(AnnotationNode* parent, AnnotationAttributes* attributes) {
    auto* node = new AnnotationNode;
    node->parent = parent;
    node->attributes = attributes;
    return node;
}

// The walk to the end keeps children in the order they were added. The child may head a chain,
// which is attached whole; polygonCommand uses this for a group's body. The parent pointer is left
// to the caller.
void appendChild(AnnotationNode* parent, AnnotationNode* child) {
    AnnotationNode** place = &parent->children;
    while (*place != nullptr) place = &(*place)->next;
    *place = child;
}

// A default record of a type, prepended to the object's list. A record made for a label set
// or for polygon outlines carries the kind of the sets it stands for (a text's kind says what
// it labels, a line's kind 3 marks an outline), so that it keeps its meaning when a group
// moves line labels to an outline or SETATR chooses sets by kind.
AnnotationAttributes* defaultRecord(AnnotationReader& r, int type, int kind = 0) {
    AnnotationAttributes* record = createAttributeRecord(type, r.attributes, nullptr);
    record->kind = kind;
    return record;
}

// A node inside a group inherits the priority of the node that holds it. The fallback serves
// top-level nodes and parents without a set.
float parentPriority(const AnnotationNode* parent, float fallback) {
    return parent != nullptr && parent->attributes != nullptr ? parent->attributes->priority : fallback;
}

// Copies the text settings as they are at this moment, so a later SETTXT or SETPEN affects sets
// looked up after it and not labels already made. Kind, anchor, position, visibility and priority
// depend on the command and come from the caller.
AttributeValues textValues(const AnnotationReader& r, int kind, int anchor, int position, int visibility,
                           float priority) {
    AttributeValues v;
    v.kind = kind;
    v.anchor = anchor;
    v.position = position;
    v.color = r.settings.integer(kSetTextPen);
    v.font = r.settings.integer(kSetFont);
    v.weight = r.settings.integer(kSetTextWeight);
    v.size = r.settings.currentTextHeight();
    v.spacing = r.settings.value[kSetTextSpacing];
    v.followLine = 0;
    v.visibility = visibility;
    v.priority = priority;
    return v;
}

// Commands can put an arrow at the end of a line but not at its beginning, so the begin type is
// fixed at 0. The visibility is fixed at 1 too: a visibility argument in a command applies to the
// label.
AttributeValues lineValues(int kind, int pen, int pattern, float width, int endArrowType, float priority) {
    AttributeValues v;
    v.kind = kind;
    v.color = pen;
    v.pattern = pattern;
    v.size = width;
    v.beginArrowType = 0;
    v.beginArrowSize = 0.1f;
    v.endArrowType = endArrowType;
    v.endArrowSize = 0.1f;
    v.visibility = 1;
    v.priority = priority;
    return v;
}

// Serves polygons and symbols alike. For a symbol the pattern is the symbol number and the size is
// its height.
AttributeValues areaValues(int color, int pattern, float size, float priority) {
    AttributeValues v;
    v.color = color;
    v.pattern = pattern;
    v.size = size;
    v.visibility = 1;
    v.priority = priority;
    return v;
}

// The label set of a text kind (1 free text, 2 line, 3 polygon, 4 symbol).
AnnotationAttributes*& labelSetOfKind(CurrentSets& current, int kind) {
    // Returns the slot itself and not its value, so that newLabelNode, textCommand and SETATR can
    // assign through it. A kind other than line, polygon or symbol lands on free text.
    switch (kind) {
    case kAttrLine: return current.lineLabel;
    case kAttrPolygon: return current.polygonLabel;
    case kAttrSymbol: return current.symbolLabel;
    default: return current.freeText;
    }
}

// A text node labelling `parent`; its set becomes the current label set of its kind. The
// caller links it among the parent's children.
AnnotationNode* newLabelNode(AnnotationReader& r, AnnotationNode* parent, int kind, int anchor, int position,
                             float angle, int visibility, const std::string& label) {
    // The label takes its parent's priority, or 0 when the parent has no set, so the two stay at
    // the same level.
    AttributeValues values = textValues(r, kind, anchor, position, visibility, parentPriority(parent, 0));
    AnnotationAttributes* set = findAttribute(kAttrText, r.attributes, values);
    labelSetOfKind(r.current, kind) = set;
    AnnotationNode* node = newNode(parent, set);
    node->angle = angle;
    node->text = label;
    return node;
}

// Every run of points after the first null x becomes a ring child (default polygon set)
// with its outline; the polygon keeps its first ring.
void splitPolygonRings(AnnotationReader& r, AnnotationNode* polygon) {
    // With x = 1 2 3 null 7 8 9, first is 3, the run from index 4 to 7 becomes a ring of three
    // points, and the polygon is cut back to 1 2 3. Only x is tested for null; y is cut at the
    // same indexes.
    size_t first = 0;
    while (first < polygon->x.size() && !isNullValue(polygon->x[first])) ++first;
    // Without a null there is one ring, and the polygon is left as it was read.
    if (first == polygon->x.size()) return;
    size_t start = first + 1;
    while (start <= polygon->x.size()) {
        size_t end = start;
        while (end < polygon->x.size() && !isNullValue(polygon->x[end])) ++end;
        // Two nulls in a row, or one at the end of the list, give an empty run, which makes no
        // ring.
        if (end > start) {
            // The fill comes from the default polygon set, not from the one the command chose,
            // while the outline below is the current one.
            AnnotationNode* ring = newNode(polygon, r.current.defaultPolygon);
            ring->x.assign(polygon->x.begin() + static_cast<long>(start), polygon->x.begin() + static_cast<long>(end));
            ring->y.assign(polygon->y.begin() + static_cast<long>(start), polygon->y.begin() + static_cast<long>(end));
            ring->children = newNode(ring, r.current.outline);
            appendChild(polygon, ring);
        }
        start = end + 1;
    }
    // Cut only after the loop, because the rings are copied out of these same vectors. If the very
    // first x is null, the polygon is left with no points of its own.
    polygon->x.resize(first);
    polygon->y.resize(first);
    polygon->x.shrink_to_fit();
    polygon->y.shrink_to_fit();
}

// Declared ahead because the calls are mutual: the loop runs a command, the command reads a
// group's body, and the body is read by the loop again.
AnnotationNode* readAnnotationCommands(AnnotationNode* parent, AnnotationReader& r);

// Reads a group's body for its parent node and returns the children it made.
AnnotationNode* readGroup(AnnotationReader& r, AnnotationNode* parent) {
    // The nested loop returns at the matching ENDGRP or at the end of the file. The parent passed
    // in supplies the priority and the label kind for the nodes in the body.
    ++r.groupDepth;
    AnnotationNode* children = readAnnotationCommands(parent, r);
    --r.groupDepth;
    return children;
}

// ---- Line, polygon, symbol and text commands --------------------------------------------

// SRFLNE and SYMBOLLINE.
void lineCommand(AnnotationReader& r, AnnotationNode* parent, NodeList& list, const std::vector<std::string>& args,
                 const std::string& command, bool& groupPending) {
    // The form with no argument or one draws with the current line set and makes a single node;
    // one argument becomes the node's text. checkArgumentCount has already limited the number to
    // 0, 1 or 3.
    if (args.size() != 3) {
        // The default record becomes the current set, so later short commands share it instead of
        // each adding another to the list.
        if (r.current.line == nullptr) r.current.line = defaultRecord(r, kAttrLine);
        AnnotationNode* node = newNode(parent, r.current.line);
        list.append(node);
        if (args.size() == 1) node->text = args[0];
        // No label is asked for, so a third token on a coordinate line is ignored and cannot split
        // the line. The result is not used: the node is already in the list and stays there even
        // without points.
        readCoordinateList(r, false, node->x, node->y, nullptr);
        node->x.shrink_to_fit();
        node->y.shrink_to_fit();
        // The group's body follows the coordinates in the file, so it can be read only after them.
        // The flag belongs to the calling loop level; the nested level has its own.
        if (groupPending) {
            groupPending = false;
            node->children = readGroup(r, node);
        }
        return;
    }
    int code = 0, visibility = 0;
    // All arguments are checked before a set is chosen, so a refused command leaves the current
    // line set as it was.
    if (!readInteger(args[0], &code) || code < -12 || code > 12 || code == 0) return r.badArgument(kOrdinals[0], command);
    if (!readInteger(args[2], &visibility) || visibility < 0 || visibility > 1)
        return r.badArgument(kOrdinals[2], command);
    const AnnotationSettings& s = r.settings;
    const bool bold = oldLineCodeIsBold(code);
    // A negative code asks for an arrow at the end of the line. SETAHD stores 0 or 1, and adding 1
    // gives arrow type 1 or 2, leaving 0 for no arrow.
    const int endArrowType = code < 0 ? s.integer(kSetArrowKind) + 1 : 0;
    // The SETWID width wins when it is 0 or more; its starting value of -1 falls through to the
    // bold or regular width. Code -7 with the starting settings thus gives pattern 5, the bold pen
    // and width, and arrow type 1.
    const float width = s.value[kSetLineWidth] >= 0 ? s.value[kSetLineWidth]
                                                     : s.value[bold ? kSetBoldWidth : kSetRegularWidth];
    const int pen = s.integer(bold ? kSetBoldPen : kSetRegularPen);
    const float priority = parentPriority(parent, r.lineDefaultPriority);
    r.current.line = findAttribute(kAttrLine, r.attributes,
                                   lineValues(0, pen, oldLineCodePattern(code), width, endArrowType, priority));
    // One command can yield several lines with the same set: result 1 means that a new label has
    // begun the next list, and its first line is waiting in the reader.
    for (;;) {
        AnnotationCoordinates x, y;
        std::optional<std::string> label;
        int result = readCoordinateList(r, false, x, y, &label);
        if (result < 0) break;
        AnnotationNode* node = newNode(parent, r.current.line);
        x.shrink_to_fit();
        y.shrink_to_fit();
        node->x = std::move(x);
        node->y = std::move(y);
        list.append(node);
        // The label's angle is the null value and not a number, unlike the labels of polygons and
        // symbols. The command's visibility argument takes effect here, in the label's set.
        if (label) node->children = newLabelNode(r, node, kAttrLine, 5, 6, kNullValue, visibility, *label);
        if (result != 1) break;
    }
}

// Reads polygon lists for SRFPLY; returns the last polygon node made (or null) and its
// outline node.
AnnotationNode* readPolygons(AnnotationReader& r, AnnotationNode* parent, NodeList& list, int labelVisibility,
                             AnnotationNode** lastOutline) {
    // The caller must have set the current polygon and outline sets first. The last outline
    // pointer is written only when a polygon is made, so it stays null together with the result.
    AnnotationNode* last = nullptr;
    for (;;) {
        AnnotationCoordinates x, y;
        std::optional<std::string> label;
        int result = readCoordinateList(r, false, x, y, &label);
        if (result < 0) break;
        AnnotationNode* polygon = newNode(parent, r.current.polygon);
        x.shrink_to_fit();
        y.shrink_to_fit();
        polygon->x = std::move(x);
        polygon->y = std::move(y);
        list.append(polygon);
        // Done before the outline and the label are appended, so the children stand in the order
        // inner rings, outline, label.
        splitPolygonRings(r, polygon);
        AnnotationNode* outline = newNode(polygon, r.current.outline);
        appendChild(polygon, outline);
        if (label) appendChild(polygon, newLabelNode(r, polygon, kAttrPolygon, 1, 9, 0, labelVisibility, *label));
        last = polygon;
        *lastOutline = outline;
        if (result != 1) break;
    }
    return last;
}

// SRFPLY.
void polygonCommand(AnnotationReader& r, AnnotationNode* parent, NodeList& list, const std::vector<std::string>& args,
                    const std::string& command, bool& groupPending) {
    AnnotationNode* outline = nullptr;
    // The short form draws with the current sets, but unlike short SRFLNE and SRFSYM it still
    // reads labels and can make several polygons.
    if (args.empty()) {
        if (r.current.polygon == nullptr) r.current.polygon = defaultRecord(r, kAttrPolygon);
        // The outline record carries the polygon kind, which is how SETATR tells an outline set
        // from a plain line set.
        if (r.current.outline == nullptr) r.current.outline = defaultRecord(r, kAttrLine, kAttrPolygon);
        AnnotationNode* last = readPolygons(r, parent, list, 1, &outline);
        // The body of a group goes to the last polygon of the command. If no polygon was read, the
        // GROUP stays pending.
        if (last == nullptr || !groupPending) return;
        groupPending = false;
        AnnotationNode* children = readGroup(r, last);
        // Appended and not assigned, because the polygon already has its rings, outline and label
        // as children.
        if (children != nullptr) appendChild(last, children);
        // Labels of lines made in the group belong to the polygon's outline.
        AnnotationNode** place = &last->children;
        // Walking by the address of the link lets a child be taken out without tracking its
        // predecessor. After a removal the same link already points at the next child, so the walk
        // moves on only when a child stays. These are the labels that textCommand gives the line
        // kind, such as LABEL with a second argument of 1.
        while (*place != nullptr) {
            AnnotationNode* child = *place;
            const AnnotationAttributes* set = child->attributes;
            if (child != outline && set != nullptr && set->type == kAttrText && set->kind == kAttrLine) {
                *place = child->next;
                // The child must be detached from its siblings first, or appendChild would carry
                // the rest of the chain to the outline with it.
                child->next = nullptr;
                child->parent = outline;
                appendChild(outline, child);
            } else {
                place = &child->next;
            }
        }
        return;
    }
    const AnnotationSettings& s = r.settings;
    int pattern = 0, visibility = 0;
    float size = 0;
    if (!readInteger(args[0], &pattern) || pattern < -1) return r.badArgument(kOrdinals[0], command);
    // Written as a negated comparison so that a NaN is refused along with zero and negative sizes.
    if (!readReal(args[1], &size) || !(size > 0)) return r.badArgument(kOrdinals[1], command);
    if (!readInteger(args[2], &visibility) || visibility < 0 || visibility > 1)
        return r.badArgument(kOrdinals[2], command);
    const bool bold = s.integer(kSetBoundaryBold) != 0;
    r.current.polygon = findAttribute(kAttrPolygon, r.attributes,
                                      areaValues(s.integer(kSetRegularPen), pattern, size,
                                                 parentPriority(parent, r.polygonDefaultPriority)));
    // The SETPBD pen and width count only when above 0. Otherwise the bold flag, which SETPBD
    // takes from its line code, chooses between the bold and regular values.
    const int pen = s.integer(kSetBoundaryPen) > 0 ? s.integer(kSetBoundaryPen)
                                                   : s.integer(bold ? kSetBoldPen : kSetRegularPen);
    const float width = s.value[kSetBoundaryWidth] > 0 ? s.value[kSetBoundaryWidth]
                                                        : s.value[bold ? kSetBoldWidth : kSetRegularWidth];
    // Comes after the polygon set because it borrows its priority, which keeps fill and outline at
    // the same level.
    r.current.outline = findAttribute(
        kAttrLine, r.attributes,
        lineValues(kAttrPolygon, pen, s.integer(kSetBoundaryPattern), width, 0, r.current.polygon->priority));
    readPolygons(r, parent, list, visibility, &outline);
}

// SRFSYM.
void symbolCommand(AnnotationReader& r, AnnotationNode* parent, NodeList& list, const std::vector<std::string>& args,
                   const std::string& command, bool& groupPending) {
    // Without arguments one node holds all the points and is drawn with the current symbol set. A
    // third token on a coordinate line is not read as a label.
    if (args.empty()) {
        if (r.current.symbol == nullptr) r.current.symbol = defaultRecord(r, kAttrSymbol);
        AnnotationNode* node = newNode(parent, r.current.symbol);
        list.append(node);
        readCoordinateList(r, false, node->x, node->y, nullptr);
        node->x.shrink_to_fit();
        node->y.shrink_to_fit();
        if (groupPending) {
            groupPending = false;
            node->children = readGroup(r, node);
        }
        return;
    }
    int number = 0, style = 0, position = 0;
    float angle = 0;
    if (!readInteger(args[0], &number) || number < 0) return r.badArgument(kOrdinals[0], command);
    // The style is used below as an index into the settings, where slots 1 to 6 hold the character
    // heights, so this range check must stay ahead of that use.
    if (!readInteger(args[1], &style) || style < 1 || style > 6) return r.badArgument(kOrdinals[1], command);
    if (!readInteger(args[2], &position) || position < 1 || position > 9) return r.badArgument(kOrdinals[2], command);
    if (!readReal(args[3], &angle)) return r.badArgument(kOrdinals[3], command);
    const float priority = parentPriority(parent, gAnnotationKindDefaults[kAttrSymbol].priority);
    // The symbol number goes in as the pattern and the height of the chosen style as the size.
    // Style 3 before any SETCHR passes the starting value, -3.
    r.current.symbol = findAttribute(
        kAttrSymbol, r.attributes, areaValues(r.settings.integer(kSetRegularPen), number, r.settings.value[style], priority));
    for (;;) {
        AnnotationCoordinates x, y;
        std::optional<std::string> label;
        int result = readCoordinateList(r, false, x, y, &label);
        if (result < 0) break;
        AnnotationNode* node = newNode(parent, r.current.symbol);
        x.shrink_to_fit();
        y.shrink_to_fit();
        node->x = std::move(x);
        node->y = std::move(y);
        list.append(node);
        // The position and angle from the command apply to the label and not to the symbol itself.
        if (label) node->children = newLabelNode(r, node, kAttrSymbol, 5, position, angle, 1, *label);
        if (result != 1) break;
    }
}

// SRFPST: one posted symbol with up to five text lines.
void postCommand(AnnotationReader& r, AnnotationNode* parent, NodeList& list, const std::vector<std::string>& args,
                 const std::string& command) {
    // The point is given on the command line, so no coordinate list is read. The set goes to this
    // node alone and does not become the current symbol set, although a label does change the
    // current symbol label set.
    double x = 0, y = 0;
    int number = 0;
    if (!parseDouble(args[0].c_str(), &x)) return r.badArgument(kOrdinals[0], command);
    if (!parseDouble(args[1].c_str(), &y)) return r.badArgument(kOrdinals[1], command);
    if (!readInteger(args[2], &number) || number < 0) return r.badArgument(kOrdinals[2], command);
    const float priority = parentPriority(parent, gAnnotationKindDefaults[kAttrSymbol].priority);
    AnnotationAttributes* set = findAttribute(
        kAttrSymbol, r.attributes,
        areaValues(r.settings.integer(kSetRegularPen), number, r.settings.currentTextHeight(), priority));
    AnnotationNode* node = newNode(parent, set);
    node->x.push_back(x);
    node->y.push_back(y);
    list.append(node);
    // Arguments four to eight are the lines of one label, joined by newlines. A blank one becomes
    // a single space so that its line is kept: A, blank, C gives "A\n \nC".
    if (args.size() > 3) {
        std::string text;
        for (size_t i = 3; i < args.size(); ++i) {
            if (i > 3) text += '\n';
            text += isBlank(args[i].c_str()) ? std::string(" ") : args[i];
        }
        node->children = newLabelNode(r, node, kAttrSymbol, 5, 2, r.settings.value[kSetTextAngle], 1, text);
    }
}

// Reads text lists (text mode); each gives a text node with the set and angle.
void readTexts(AnnotationReader& r, AnnotationNode* parent, NodeList& list, AnnotationAttributes* set, float angle) {
    // A list may be points with a label or, where the first data line holds no coordinates, a bare
    // text. The second kind gives a node without points whose text labels the parent. Without a
    // label the node's text stays unset.
    for (;;) {
        AnnotationCoordinates x, y;
        std::optional<std::string> label;
        int result = readCoordinateList(r, true, x, y, &label);
        if (result < 0) break;
        AnnotationNode* node = newNode(parent, set);
        x.shrink_to_fit();
        y.shrink_to_fit();
        node->x = std::move(x);
        node->y = std::move(y);
        node->angle = angle;
        node->text = std::move(label);
        list.append(node);
        if (result != 1) break;
    }
}

// SRFTXT and LABEL.
void textCommand(AnnotationReader& r, AnnotationNode* parent, NodeList& list, const std::vector<std::string>& args,
                 const std::string& command, bool isLabel) {
    // SRFTXT with two arguments reads them as anchor and angle and chooses a new free text set.
    // With fewer arguments it behaves like LABEL, whose first argument is the angle and whose
    // second is a flag.
    if (!isLabel && args.size() == 2) {
        int anchor = 0;
        float angle = 0;
        if (!readInteger(args[0], &anchor) || anchor < 1 || anchor > 9) return r.badArgument(kOrdinals[0], command);
        if (!readReal(args[1], &angle)) return r.badArgument(kOrdinals[1], command);
        const float priority = parentPriority(parent, gAnnotationKindDefaults[kAttrText].priority);
        r.current.freeText = findAttribute(kAttrText, r.attributes, textValues(r, kAttrText, anchor, 2, 1, priority));
        readTexts(r, parent, list, r.current.freeText, angle);
        return;
    }
    // The SETANG angle applies unless the first argument replaces it.
    float angle = r.settings.value[kSetTextAngle];
    int flag = 0;
    if (!args.empty() && !readReal(args[0], &angle)) return r.badArgument(kOrdinals[0], command);
    if (args.size() == 2 && (!readInteger(args[1], &flag) || flag < 0 || flag > 1))
        return r.badArgument(kOrdinals[1], command);
    // The parent's type decides what the text labels; at top level it is free text. Under a
    // polygon a flag of 1 makes it a line label, which polygonCommand moves to the outline once
    // the group has been read.
    int kind = kAttrText;
    const int parentType = parent != nullptr && parent->attributes != nullptr ? parent->attributes->type : 0;
    if (parentType == kAttrLine) kind = kAttrLine;
    else if (parentType == kAttrPolygon) kind = flag == 1 ? kAttrLine : kAttrPolygon;
    else if (parentType == kAttrSymbol) kind = kAttrSymbol;
    // A reference to the slot, so the default record made on the next line becomes the current
    // label set as well.
    AnnotationAttributes*& set = labelSetOfKind(r.current, kind);
    if (set == nullptr) set = defaultRecord(r, kAttrText, kind);
    readTexts(r, parent, list, set, angle);
}

// ---- Settings commands ------------------------------------------------------------------

void setCharHeight(AnnotationReader& r, const std::vector<std::string>& args, const std::string& command) {
    int style = 0;
    float height = 0;
    // The style must be checked before it is used as an index: slots 1 to 6 are heights, and other
    // slots hold unrelated settings.
    if (!readInteger(args[0], &style) || style < 1 || style > 6 || !readReal(args[1], &height))
        return r.badArgument("", command);
    if (!(height > 0)) return r.badArgument(kOrdinals[1], command);
    r.settings.value[style] = height;
}

void setBoundary(AnnotationReader& r, const std::vector<std::string>& args, const std::string& command) {
    AnnotationSettings& s = r.settings;
    if (args.size() >= 3) {
        float width = 0;
        if (!readReal(args[2], &width) || !(width >= 0)) return r.badArgument(kOrdinals[2], command);
        s.value[kSetBoundaryWidth] = width;
    }
    if (args.size() >= 2) {
        int pen = 0;
        if (!readInteger(args[1], &pen) || pen < -1) return r.badArgument(kOrdinals[1], command);
        // A pen of -1 or 0 is accepted and keeps the present boundary pen.
        if (pen > 0) s.value[kSetBoundaryPen] = static_cast<float>(pen);
    }
    int code = 0;
    if (!readInteger(args[0], &code) || code < 0 || code > 12) return r.badArgument(kOrdinals[0], command);
    // One code fills two settings: 7 stores pattern 5 and the bold flag. Negative codes are
    // refused here, and polygonCommand gives outlines no arrows.
    s.value[kSetBoundaryPattern] = static_cast<float>(oldLineCodePattern(code));
    s.value[kSetBoundaryBold] = oldLineCodeIsBold(code) ? 1.0f : 0.0f;
}

void setPens(AnnotationReader& r, const std::vector<std::string>& args, const std::string& command) {
    // In argument order: regular, bold and text pen. A value of -1 or 0 keeps the pen in that
    // place, so SETPEN 4 -1 2 changes the first to 4 and the third to 2.
    static const int kPlaces[3] = {kSetRegularPen, kSetBoldPen, kSetTextPen};
    for (size_t i = 0; i < 3; ++i) {
        int pen = 0;
        if (!readInteger(args[i], &pen) || pen < -1) return r.badArgument(kOrdinals[i], command);
        if (pen > 0) r.settings.value[kPlaces[i]] = static_cast<float>(pen);
    }
}

void setText(AnnotationReader& r, const std::vector<std::string>& args, const std::string& command) {
    AnnotationSettings& s = r.settings;
    // In each of the four places -1 is accepted and keeps the present value. For the spacing 0 is
    // a real value, so it is stored on >= 0, where the others need more than 0.
    int font = 0, style = 0, weight = 0;
    float spacing = 0;
    if (!readInteger(args[0], &font) || !((font >= 1 && font <= 99) || font == -1))
        return r.badArgument(kOrdinals[0], command);
    if (font > 0) s.value[kSetFont] = static_cast<float>(font);
    if (!readInteger(args[1], &style) || !((style >= 1 && style <= 6) || style == -1))
        return r.badArgument(kOrdinals[1], command);
    if (style > 0) s.value[kSetTextStyle] = static_cast<float>(style);
    if (!readReal(args[2], &spacing) || !(spacing >= 0 || spacing == -1)) return r.badArgument(kOrdinals[2], command);
    if (spacing >= 0) s.value[kSetTextSpacing] = spacing;
    if (!readInteger(args[3], &weight) || !((weight >= 1 && weight <= 3) || weight == -1))
        return r.badArgument(kOrdinals[3], command);
    if (weight > 0) s.value[kSetTextWeight] = static_cast<float>(weight);
}

// SETATR: the newest set of that name becomes current by its type and kind.
void setAttributes(AnnotationReader& r, const std::string& argumentText) {
    std::optional<std::string> name = firstToken(argumentText.c_str());
    if (!name) {
        r.problem(formatText("Error: `setatr' found without an attribute set name, file %s, line %d", r.file(),
                             r.lineCounter));
        return;
    }
    // New records are put at the head of the list, so the first match is the newest. Names are
    // compared exactly, unlike command words, where case does not matter.
    AnnotationAttributes* set = *r.attributes;
    while (set != nullptr && !(set->name && *set->name == *name)) set = set->next;
    if (set == nullptr) {
        r.problem(formatText("Error: `setatr' found with an unrecognized attribute set name `%s', file %s, line %d",
                             name->c_str(), r.file(), r.lineCounter));
        return;
    }
    switch (set->type) {
    case kAttrLine:
        // A line set of the polygon kind belongs to outlines; choosing it leaves the current line
        // set alone.
        if (set->kind == kAttrPolygon) r.current.outline = set;
        else r.current.line = set;
        break;
    case kAttrPolygon: r.current.polygon = set; break;
    case kAttrSymbol: r.current.symbol = set; break;
    case kAttrText:
        // The range test relies on line, polygon and symbol being consecutive numbers. A text set
        // of another kind is taken as free text.
        if (set->kind >= kAttrLine && set->kind <= kAttrSymbol) labelSetOfKind(r.current, set->kind) = set;
        else r.current.freeText = set;
        break;
    default: break;
    }
}

void versionCommand(AnnotationReader& r, const std::string& argumentText, const std::string& command) {
    std::optional<std::string> number = firstToken(argumentText.c_str());
    // A VERSION without a number is passed over silently and leaves the version as it stands.
    if (!number) return;
    double version = 0;
    if (!parseDouble(number->c_str(), &version)) return r.badArgument("", command);
    // A newer version is reported but still stored, and reading goes on.
    if (version > 8)
        r.problem(formatText("Warning: annotation version %s is newer than this program (%g).", number->c_str(), 8.0));
    *r.commandVersion = version;
}

// ---- The command loop -------------------------------------------------------------------

// Reads commands until ENDGRP or the end of the file and returns the list built; a GROUP
// reads its body for the node that follows it.
AnnotationNode* readAnnotationCommands(AnnotationNode* parent, AnnotationReader& r) {
    NodeList list;
    // Belongs to this level alone. The forms of SRFLNE, SRFPLY and SRFSYM that use the current set
    // take it and clear it; the other commands leave it standing.
    bool groupPending = false;
    std::vector<std::string> args;
    for (;;) {
        if (!nextLine(r)) {
            // At top level the end of the file is the normal end. Inside nested groups every open
            // level meets it in turn, hence the message that is given once.
            if (parent != nullptr)
                r.reportOnce(kOnceEndOfFileInGroup,
                             formatText("End of file found while inside GROUP (file %s)", r.file()).c_str());
            return list.head;
        }
        if (!r.line.empty() && r.line[0] == '#') continue;
        size_t wordEnd = 0;
        // A copy, because reading coordinates replaces r.line while the command's name may still
        // be needed for messages.
        const std::string command = firstWord(r.line, &wordEnd);
        const int code = lookupAnnotationCommand(command.c_str());
        // Lines that begin with no known word are skipped without a message. These include the
        // coordinate lines left behind by a command that was refused.
        if (code < 0) continue;
        // Drops the one delimiter after the word. The length test keeps the start of substr within
        // the string when the word ends the line.
        std::string argumentText = wordEnd < r.line.size() ? r.line.substr(wordEnd + 1) : std::string();
        const int lineNumber = r.lineCounter;
        switch (code) {
        case kAnnGroup:
            // Each level is a nested call of this function, so the limit bounds the use of the
            // call stack.
            if (r.groupDepth >= kMaxGroupDepth) {
                r.problem(formatText("GROUP nested too deeply (file %s, line %d)", r.file(), lineNumber));
                break;
            }
            groupPending = true;
            break;
        case kAnnEndGroup:
            // Closes the present level. The list goes back to the command that read the group,
            // which hangs it under its node.
            return list.head;
        case kAnnPagLine:
        case kAnnPagText:
        case kAnnSetZero:
            r.reportOnce(kOncePage, "PAGLNE, PAGTXT, and SETZER commands are unsupported in Terravox.");
            break;
        case kAnnRemark:
            break;
        case kAnnSetArrowHead: {
            if (checkArgumentCount(r, argumentText, 10, args, counts({1}), command) < 0) break;
            int kind = 0;
            // Only 0 and 1 are valid, and lineCommand adds 1 to get the arrow type.
            if (!readInteger(args[0], &kind) || kind < 0 || kind > 1) r.badArgument("", command);
            else r.settings.value[kSetArrowKind] = static_cast<float>(kind);
            break;
        }
        case kAnnSetAngle: {
            if (checkArgumentCount(r, argumentText, 10, args, counts({1}), command) < 0) break;
            float angle = 0;
            if (!readReal(args[0], &angle)) r.badArgument("", command);
            else r.settings.value[kSetTextAngle] = angle;
            break;
        }
        case kAnnSetCharHeight:
            if (checkArgumentCount(r, argumentText, 10, args, counts({2}), command) >= 0) setCharHeight(r, args, command);
            break;
        case kAnnSetBoundary:
            if (checkArgumentCount(r, argumentText, 10, args, counts({1, 2, 3}), command) >= 0)
                setBoundary(r, args, command);
            break;
        case kAnnSetPen:
            if (checkArgumentCount(r, argumentText, 10, args, counts({3}), command) >= 0) setPens(r, args, command);
            break;
        case kAnnSetText:
            if (checkArgumentCount(r, argumentText, 10, args, counts({4}), command) >= 0) setText(r, args, command);
            break;
        case kAnnSetWidth: {
            if (checkArgumentCount(r, argumentText, 10, args, counts({1}), command) < 0) break;
            float width = 0;
            // A width of 0 is valid and counts as set; lineCommand looks for 0 or more.
            if (!readReal(args[0], &width) || !(width >= 0)) r.badArgument("", command);
            else r.settings.value[kSetLineWidth] = width;
            break;
        }
        case kAnnLegendGel:
        case kAnnLegendLlg:
        case kAnnLegendLll:
            r.reportOnce(kOnceLegend, "SRFLLL, SRFGEL, and SRFLLG are legend commands in Terravox.");
            break;
        case kAnnSurfaceLine:
        case kAnnSymbolLine:
            if (checkArgumentCount(r, argumentText, 10, args, counts({0, 1, 3}), command) >= 0)
                lineCommand(r, parent, list, args, command, groupPending);
            break;
        case kAnnSurfacePolygon:
            if (checkArgumentCount(r, argumentText, 10, args, counts({0, 3}), command) >= 0)
                polygonCommand(r, parent, list, args, command, groupPending);
            break;
        case kAnnSurfacePost:
            // Three arguments for the point and the symbol, plus up to five lines of text.
            if (checkArgumentCount(r, argumentText, 10, args, counts({3, 4, 5, 6, 7, 8}), command) >= 0)
                postCommand(r, parent, list, args, command);
            break;
        case kAnnSurfaceSymbol:
            if (checkArgumentCount(r, argumentText, 10, args, counts({0, 4}), command) >= 0)
                symbolCommand(r, parent, list, args, command, groupPending);
            break;
        case kAnnSurfaceText:
            if (checkArgumentCount(r, argumentText, 10, args, counts({0, 1, 2}), command) >= 0)
                textCommand(r, parent, list, args, command, false);
            break;
        case kAnnLabel:
            if (checkArgumentCount(r, argumentText, 10, args, counts({0, 1, 2}), command) >= 0)
                textCommand(r, parent, list, args, command, true);
            break;
        case kAnnSymbolKey:
            r.reportOnce(kOnceSymbolKey, "SYMKEY commands are not supported in Terravox.");
            break;
        case kAnnViewLine:
            r.reportOnce(kOnceViewLine, "VUELNE commands are not supported in Terravox.");
            break;
        case kAnnSetAttributes:
            setAttributes(r, argumentText);
            break;
        case kAnnVersion:
            versionCommand(r, argumentText, command);
            break;
        default:
            // The LGD words have no case of their own. They are known to the table so that they
            // are reported and also end a coordinate list.
            if (code >= kAnnLegendFirst && code <= kAnnLegendLast)
                r.reportOnce(kOnceLegendFile, "LGDxxx commands belong in legend files, not annotation.");
            break;
        }
    }
}

}  // namespace

// ---- Loading ----------------------------------------------------------------------------

AnnotationNode* loadAnnotation(FILE* stream, int fixedFormat, const FieldDef* xField, const FieldDef* yField,
                               AnnotationAttributes** attributes, double* commandVersion, const char* path,
                               int firstChar) {
    // Clears what earlier work left behind before this load can set warnings of its own.
    clearErrors();
    AnnotationReader r;
    r.stream = stream;
    r.path = path;
    r.fixedFormat = fixedFormat;
    r.xField = xField;
    r.yField = yField;
    r.commandVersion = commandVersion;
    r.attributes = attributes;
    r.firstChar = firstChar;
    r.problems.start("Annotation problem(s):");

    const AnnotationAttributes& line = gAnnotationKindDefaults[kAttrLine];
    const AnnotationAttributes& polygon = gAnnotationKindDefaults[kAttrPolygon];
    float* s = r.settings.value;
    s[kSetTextAngle] = 0;
    // Each height starts as minus its style number, from -1 to -6. SETCHR takes only positive
    // heights, so a negative slot is one that has not been set.
    for (int style = 1; style <= 6; ++style) s[style] = static_cast<float>(-style);
    s[kSetBoundaryWidth] = -1;
    s[kSetTextSpacing] = 0.5f;
    // Any negative value means not set. It cannot be 0, which SETWID accepts as a width.
    s[kSetLineWidth] = -1;
    s[kSetRegularWidth] = line.size;
    s[kSetBoldWidth] = gBoldLineDefault.width;
    s[kSetArrowKind] = 0;
    s[kSetBoundaryPattern] = line.pattern;
    s[kSetBoundaryBold] = 0;
    // Below the pens that SETPBD stores, so outlines use the regular or bold pen until one is
    // given.
    s[kSetBoundaryPen] = -1;
    s[kSetRegularPen] = line.color;
    s[kSetBoldPen] = static_cast<float>(gBoldLineDefault.pen);
    s[kSetTextPen] = 1;
    s[kSetFont] = 1;
    s[kSetTextStyle] = 2;
    s[kSetTextWeight] = 1;
    r.lineDefaultPriority = line.priority;
    r.polygonDefaultPriority = polygon.priority;

    // Needed before the first command, since splitPolygonRings takes this set without checking for
    // null.
    r.current.defaultPolygon =
        findAttribute(kAttrPolygon, attributes, areaValues(polygon.color, polygon.pattern, polygon.size, polygon.priority));
    *commandVersion = 8.0;
    // The null parent marks the top level. The version was given its default just before, so a
    // VERSION command in the file can replace it.
    AnnotationNode* tree = readAnnotationCommands(nullptr, r);
    // Runs after all reading, when the list of problems is complete. The tree is returned even if
    // there were problems, and it is null when no command made a node; freeStringTree releases it.
    r.problems.finish(kErrGridLength);
    return tree;
}
