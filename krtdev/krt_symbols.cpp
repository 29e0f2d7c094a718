// Symbols: small marks drawn centred on a point (crosses, stars, circles, discs, sectors,
// flags, well marks). Symbols 1..72 are built in, as lists of stroke components and computed
// shapes; a user symbol file may define symbols 1..1000, its definitions replacing the
// built-in ones. Also the filled polygon, the filled circle or sector and the circle outline
// that the symbols and the kernel's other drawing share.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "data/strings.h"
#include "data/held_files.h"
#include "data/input_file.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- built-in tables
namespace {

struct SymbolPoint {
    float u, v;  // in units of the symbol size S, centred on the point
};
constexpr SymbolPoint kUp = {-999.0f, 0.0f};  // lifts the pen before the next point
constexpr float kPenUpU = -999.0f;

constexpr int kStrokeComponents = 56;
constexpr int kComponentPoints = 60;

struct StrokeComponent {
    int count;
    SymbolPoint points[kComponentPoints];
};

// Stroke components 1..56. Components 1, 2, 13 and 31 are the classic plus, x, open-centre
// cross and diamond; the others are this library's designs, shaped for the symbols that use
// them (the circle of a well mark has radius 0.25, the big circle 0.5). Components 25, 27,
// 29 and 51..56 belong to no built-in symbol and serve user symbol files.
const StrokeComponent kStrokeComponentTable[kStrokeComponents] = {
    // 1: plus
    {5, {{0.0f, 0.3f}, {0.0f, -0.3f}, kUp, {-0.3f, 0.0f}, {0.3f, 0.0f}}},
    // 2: x
    {5, {{-0.3f, 0.3f}, {0.3f, -0.3f}, kUp, {-0.3f, -0.3f}, {0.3f, 0.3f}}},
    // 3: asterisk
    {11, {{0.0f, 0.3f}, {0.0f, -0.3f}, kUp, {-0.3f, 0.0f}, {0.3f, 0.0f}, kUp, {-0.21f, 0.21f},
          {0.21f, -0.21f}, kUp, {-0.21f, -0.21f}, {0.21f, 0.21f}}},
    // 4: square
    {5, {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}, {-0.25f, -0.25f}}},
    // 5: arrow pointing up
    {6, {{0.0f, -0.35f}, {0.0f, 0.35f}, kUp, {-0.2f, 0.15f}, {0.0f, 0.35f}, {0.2f, 0.15f}}},
    // 6: hexagon
    {7, {{0.0f, 0.3f}, {-0.2598f, 0.15f}, {-0.2598f, -0.15f}, {0.0f, -0.3f}, {0.2598f, -0.15f},
          {0.2598f, 0.15f}, {0.0f, 0.3f}}},
    // 7: Y
    {6, {{-0.3f, 0.3f}, {0.0f, 0.0f}, {0.3f, 0.3f}, kUp, {0.0f, 0.0f}, {0.0f, -0.35f}}},
    // 8: square with both diagonals
    {11, {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}, {-0.25f, -0.25f},
          kUp, {-0.25f, -0.25f}, {0.25f, 0.25f}, kUp, {0.25f, -0.25f}, {-0.25f, 0.25f}}},
    // 9: horizontal bar through a small circle
    {2, {{-0.5f, 0.0f}, {0.5f, 0.0f}}},
    // 10: triangle with its median
    {7, {{-0.3f, -0.2f}, {0.3f, -0.2f}, {0.0f, 0.32f}, {-0.3f, -0.2f}, kUp, {0.0f, -0.2f},
          {0.0f, 0.32f}}},
    // 11: hourglass
    {5, {{-0.25f, 0.3f}, {0.25f, 0.3f}, {-0.25f, -0.3f}, {0.25f, -0.3f}, {-0.25f, 0.3f}}},
    // 12: eight-pointed star
    {17, {{0.0f, 0.35f}, {-0.0574f, 0.1386f}, {-0.2475f, 0.2475f}, {-0.1386f, 0.0574f},
          {-0.35f, 0.0f}, {-0.1386f, -0.0574f}, {-0.2475f, -0.2475f}, {-0.0574f, -0.1386f},
          {0.0f, -0.35f}, {0.0574f, -0.1386f}, {0.2475f, -0.2475f}, {0.1386f, -0.0574f},
          {0.35f, 0.0f}, {0.1386f, 0.0574f}, {0.2475f, 0.2475f}, {0.0574f, 0.1386f},
          {0.0f, 0.35f}}},
    // 13: rays of a cross with an open centre
    {11, {{-0.5f, 0.0f}, {-0.25f, 0.0f}, kUp, {0.25f, 0.0f}, {0.5f, 0.0f}, kUp, {0.0f, 0.5f},
          {0.0f, 0.25f}, kUp, {0.0f, -0.25f}, {0.0f, -0.5f}}},
    // 14: diagonal cross through the centre
    {5, {{-0.4f, 0.4f}, {0.4f, -0.4f}, kUp, {-0.4f, -0.4f}, {0.4f, 0.4f}}},
    // 15: slash through the centre
    {2, {{-0.45f, -0.45f}, {0.45f, 0.45f}}},
    // 16: two short bars above
    {5, {{-0.2f, 0.42f}, {0.2f, 0.42f}, kUp, {-0.2f, 0.52f}, {0.2f, 0.52f}}},
    // 17: tail to the lower left
    {2, {{-0.18f, -0.18f}, {-0.55f, -0.55f}}},
    // 18: two ticks across the tail
    {5, {{-0.42f, -0.28f}, {-0.28f, -0.42f}, kUp, {-0.52f, -0.38f}, {-0.38f, -0.52f}}},
    // 19: arrowhead at the end of the tail
    {4, {{-0.65f, -0.65f}, {-0.47f, -0.6f}, {-0.6f, -0.47f}, {-0.65f, -0.65f}}},
    // 20: small square
    {5, {{-0.18f, -0.18f}, {0.18f, -0.18f}, {0.18f, 0.18f}, {-0.18f, 0.18f}, {-0.18f, -0.18f}}},
    // 21: arrow out to the upper right
    {5, {{0.4f, 0.6f}, {0.6f, 0.6f}, {0.6f, 0.4f}, {0.6f, 0.6f}, {0.18f, 0.18f}}},
    // 22: arrow out to the upper left
    {5, {{-0.4f, 0.6f}, {-0.6f, 0.6f}, {-0.6f, 0.4f}, {-0.6f, 0.6f}, {-0.18f, 0.18f}}},
    // 23: four short bars below
    {11, {{-0.2f, -0.4f}, {0.2f, -0.4f}, kUp, {-0.2f, -0.5f}, {0.2f, -0.5f}, kUp, {-0.2f, -0.6f},
          {0.2f, -0.6f}, kUp, {-0.2f, -0.7f}, {0.2f, -0.7f}}},
    // 24: half circle arching over the top
    {14, {{0.4f, 0.0f}, {0.3884f, 0.0957f}, {0.3542f, 0.1859f}, {0.2994f, 0.2652f},
          {0.2272f, 0.3292f}, {0.1418f, 0.374f}, {0.0482f, 0.3971f}, {-0.0482f, 0.3971f},
          {-0.1418f, 0.374f}, {-0.2272f, 0.3292f}, {-0.2994f, 0.2652f}, {-0.3542f, 0.1859f},
          {-0.3884f, 0.0957f}, {-0.4f, 0.0f}}},
    // 25: circle of radius 0.4
    {14, {{0.0f, 0.4f}, {-0.1859f, 0.3542f}, {-0.3292f, 0.2272f}, {-0.3971f, 0.0482f},
          {-0.374f, -0.1418f}, {-0.2652f, -0.2994f}, {-0.0957f, -0.3884f}, {0.0957f, -0.3884f},
          {0.2652f, -0.2994f}, {0.374f, -0.1418f}, {0.3971f, 0.0482f}, {0.3292f, 0.2272f},
          {0.1859f, 0.3542f}, {0.0f, 0.4f}}},
    // 26: vertical bar through the centre
    {2, {{0.0f, -0.5f}, {0.0f, 0.5f}}},
    // 27: backslash through the centre
    {2, {{-0.5f, 0.5f}, {0.5f, -0.5f}}},
    // 28: large plus
    {5, {{0.0f, 0.5f}, {0.0f, -0.5f}, kUp, {-0.5f, 0.0f}, {0.5f, 0.0f}}},
    // 29: wide rectangle
    {5, {{-0.4f, -0.15f}, {0.4f, -0.15f}, {0.4f, 0.15f}, {-0.4f, 0.15f}, {-0.4f, -0.15f}}},
    // 30: flag pole on top of the circle
    {2, {{0.0f, 0.25f}, {0.0f, 0.75f}}},
    // 31: diamond
    {5, {{0.0f, 0.5f}, {-0.3f, 0.0f}, {0.0f, -0.5f}, {0.3f, 0.0f}, {0.0f, 0.5f}}},
    // 32: flag
    {5, {{0.0f, 0.75f}, {0.35f, 0.75f}, {0.35f, 0.55f}, {0.0f, 0.55f}, {0.0f, 0.75f}}},
    // 33: triangle
    {4, {{-0.3f, -0.25f}, {0.3f, -0.25f}, {0.0f, 0.3f}, {-0.3f, -0.25f}}},
    // 34: pentagon
    {6, {{0.0f, 0.3f}, {-0.2853f, 0.0927f}, {-0.1763f, -0.2427f}, {0.1763f, -0.2427f},
          {0.2853f, 0.0927f}, {0.0f, 0.3f}}},
    // 35: bar across the pentagon
    {2, {{-0.45f, 0.0f}, {0.45f, 0.0f}}},
    // 36: small triangle inside the pentagon
    {4, {{-0.15f, -0.1f}, {0.15f, -0.1f}, {0.0f, 0.15f}, {-0.15f, -0.1f}}},
    // 37: two rungs on the flag pole
    {5, {{-0.1f, 0.35f}, {0.1f, 0.35f}, kUp, {-0.1f, 0.45f}, {0.1f, 0.45f}}},
    // 38: ring of radius 0.45 round the flag
    {20, {{0.0f, 0.45f}, {-0.1461f, 0.4256f}, {-0.2764f, 0.3551f}, {-0.3767f, 0.2461f},
          {-0.4362f, 0.1105f}, {-0.4485f, -0.0372f}, {-0.4121f, -0.1808f}, {-0.3311f, -0.3048f},
          {-0.2142f, -0.3958f}, {-0.0741f, -0.4439f}, {0.0741f, -0.4439f}, {0.2142f, -0.3958f},
          {0.3311f, -0.3048f}, {0.4121f, -0.1808f}, {0.4485f, -0.0372f}, {0.4362f, 0.1105f},
          {0.3767f, 0.2461f}, {0.2764f, 0.3551f}, {0.1461f, 0.4256f}, {0.0f, 0.45f}}},
    // 39: straight sides of a long rounded bar (its ends are components -8, -9)
    {6, {{-0.9f, 0.3f}, {0.9f, 0.3f}, kUp, {-0.9f, -0.3f}, {0.0f, -0.3f}, {0.9f, -0.3f}}},
    // 40: triangle
    {4, {{-0.35f, -0.3f}, {0.35f, -0.3f}, {0.0f, 0.35f}, {-0.35f, -0.3f}}},
    // 41: square
    {5, {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}, {-0.3f, -0.3f}}},
    // 42: octagon
    {9, {{-0.1225f, 0.2956f}, {-0.2956f, 0.1225f}, {-0.2956f, -0.1225f}, {-0.1225f, -0.2956f},
          {0.1225f, -0.2956f}, {0.2956f, -0.1225f}, {0.2956f, 0.1225f}, {0.1225f, 0.2956f},
          {-0.1225f, 0.2956f}}},
    // 43: five-pointed star
    {11, {{0.0f, 0.38f}, {-0.0882f, 0.1214f}, {-0.3614f, 0.1174f}, {-0.1427f, -0.0464f},
          {-0.2234f, -0.3074f}, {0.0f, -0.15f}, {0.2234f, -0.3074f}, {0.1427f, -0.0464f},
          {0.3614f, 0.1174f}, {0.0882f, 0.1214f}, {0.0f, 0.38f}}},
    // 44: trapezium
    {5, {{-0.35f, -0.25f}, {0.35f, -0.25f}, {0.2f, 0.25f}, {-0.2f, 0.25f}, {-0.35f, -0.25f}}},
    // 45: decagon round the hourglass
    {11, {{0.0f, 0.45f}, {-0.2645f, 0.3641f}, {-0.428f, 0.1391f}, {-0.428f, -0.1391f},
          {-0.2645f, -0.3641f}, {0.0f, -0.45f}, {0.2645f, -0.3641f}, {0.428f, -0.1391f},
          {0.428f, 0.1391f}, {0.2645f, 0.3641f}, {0.0f, 0.45f}}},
    // 46: pinwheel blade, second quarter
    {3, {{-0.45f, 0.45f}, {-0.15f, 0.6f}, {0.0f, 0.5f}}},
    // 47: pinwheel blade, third quarter
    {3, {{-0.45f, -0.45f}, {-0.6f, -0.15f}, {-0.5f, 0.0f}}},
    // 48: pinwheel blade, fourth quarter
    {3, {{0.45f, -0.45f}, {0.15f, -0.6f}, {0.0f, -0.5f}}},
    // 49: pinwheel blade from 45 degrees (component -14, first quarter)
    {3, {{0.45f, 0.45f}, {0.6f, 0.15f}, {0.5f, 0.0f}}},
    // 50: wave across the circle
    {12, {{-0.5f, 0.0f}, {-0.4091f, 0.0811f}, {-0.3182f, 0.1364f}, {-0.2273f, 0.1485f},
          {-0.1364f, 0.1134f}, {-0.0455f, 0.0423f}, {0.0455f, -0.0423f}, {0.1364f, -0.1134f},
          {0.2273f, -0.1485f}, {0.3182f, -0.1364f}, {0.4091f, -0.0811f}, {0.5f, 0.0f}}},
    // 51: bow tie
    {5, {{-0.3f, 0.25f}, {-0.3f, -0.25f}, {0.3f, 0.25f}, {0.3f, -0.25f}, {-0.3f, 0.25f}}},
    // 52: tick above
    {2, {{0.0f, 0.25f}, {0.0f, 0.5f}}},
    // 53: tick below
    {2, {{0.0f, -0.25f}, {0.0f, -0.5f}}},
    // 54: tick to the left
    {2, {{-0.25f, 0.0f}, {-0.5f, 0.0f}}},
    // 55: tick to the right
    {2, {{0.25f, 0.0f}, {0.5f, 0.0f}}},
    // 56: underline
    {2, {{-0.3f, -0.4f}, {0.3f, -0.4f}}},
};

constexpr int kBuiltinSymbols = 72;
struct BuiltinSymbol {
    int count;
    int components[6];
};

// Symbols 1..72 as lists of components, drawn in order: 1..56 stroke components, -1..-16
// computed shapes (circles, discs, sectors, half circles; -6 fills the stroke component
// before it).
const BuiltinSymbol kBuiltinSymbolTable[kBuiltinSymbols] = {
    {1, {1}}, {1, {2}}, {1, {3}}, {1, {4}}, {1, {5}}, {1, {6}}, {1, {7}}, {1, {8}},  // 1..8
    {2, {9, -1}},                                                                     // 9
    {1, {10}}, {1, {11}}, {1, {12}},                                                  // 10..12
    {1, {-1}}, {2, {-1, 14}}, {2, {-1, 15}}, {2, {-1, 16}},                           // 13..16
    {2, {-1, 13}}, {3, {-1, 13, 14}}, {3, {-1, 13, 16}}, {4, {-1, 13, 14, 16}},       // 17..20
    {4, {-1, 13, 15, 16}},                                                            // 21
    {1, {-2}}, {2, {-2, 14}}, {2, {-2, 15}}, {2, {-2, 16}}, {2, {-2, 13}},            // 22..26
    {3, {-2, 13, 14}}, {3, {-2, 13, 16}}, {4, {-2, 13, 14, 16}},                      // 27..29
    {4, {-2, 13, 15, 16}},                                                            // 30
    {3, {20, 17, 19}}, {3, {-2, 17, 19}},                                             // 31, 32
    {6, {-1, 13, 14, 16, 18, 19}},                                                    // 33
    {4, {-1, 13, 21, 22}}, {4, {-3, 21, 22, 23}}, {4, {-3, 13, 21, 22}},              // 34..36
    {2, {-4, -2}}, {5, {-4, -2, 13, 14, 16}},                                         // 37, 38
    {5, {-1, 30, 32, -6, 37}}, {5, {-2, 30, 32, -6, 37}},                             // 39, 40
    {5, {-1, 30, 32, -6, 38}}, {5, {-2, 30, 32, -6, 38}},                             // 41, 42
    {2, {-1, 28}}, {2, {-1, -5}}, {2, {-1, 24}}, {3, {-1, -5, 24}}, {2, {-1, 26}},    // 43..47
    {2, {-1, -7}},                                                                    // 48
    {1, {31}}, {2, {31, -6}}, {2, {33, -6}},                                          // 49..51
    {2, {39, -9}}, {2, {39, -8}}, {2, {34, -6}},                                      // 52..54
    {2, {34, 35}}, {2, {2, 34}}, {3, {34, 36, -6}}, {2, {1, 2}},                      // 55..58
    {3, {-1, -10, 28}}, {3, {-1, -11, 28}}, {3, {-1, -12, 28}}, {3, {-1, -13, 28}},   // 59..62
    {4, {-1, 17, 19, -6}},                                                            // 63
    {2, {40, -6}}, {2, {41, -6}}, {2, {42, -6}}, {2, {43, -6}}, {2, {44, -6}},        // 64..68
    {3, {45, 11, -6}}, {3, {-1, 16, 14}},                                             // 69, 70
    {6, {-14, 49, 46, 47, 48, -1}},                                                   // 71
    {2, {-1, 50}},                                                                    // 72
};

}  // namespace

// ---------------------------------------------------------------------------- the symbol store
namespace {

constexpr int kUserSymbols = 1000;
constexpr int kMaxSymbolPoints = 10000;  // a point count beyond this is an error of the file

struct UserSymbol {
    bool defined = false;
    bool warnOnce = false;  // report "not defined" once; set for numbers above 72
    std::vector<int> components;
    int pointCount = 0;  // negative: the points form filled polygons
    std::vector<float> x, y;
    float width = 0;     // line width while the symbol is drawn
};

struct SymbolStore {
    std::vector<UserSymbol> symbols = std::vector<UserSymbol>(kUserSymbols + 1);
    std::optional<std::string> path;
    int report = 1;          // report a file that cannot be opened
    bool read = false;       // the file was read (or tried) in this run
    bool rangeReported = false;
    // readSymbolLine's state: the file, its current line and the split of that line.
    std::FILE* file = nullptr;
    std::vector<char> line;
    int lineNumber = 0;        // lines read so far
    bool lineTooLong = false;  // a line beyond kLongestSymbolLine ended the reading
    Tokenizer tokenizer;
};

SymbolStore gSymbols;
SymbolFileErrorHook gSymbolErrorHook = nullptr;

// A fatal error of the symbol file (one it cannot open, or one that ends its reading), said
// once: told to the program's hook with the file's name and the reason, which says it where
// its user looks; without a hook (the kernel used alone) the kernel's own line stands on
// standard error.
void tellSymbolFileError(const std::string& line, const std::string& reason) {
    if (gSymbolErrorHook != nullptr && gSymbols.path) {
        gSymbolErrorHook(gSymbols.path->c_str(), reason.c_str());
        return;
    }
    std::fputs(line.c_str(), stderr);
}

// The leading number of a field (integer or real); 0 when it has none.
double leadingNumber(const char* field) {
    if (field == nullptr) return 0;
    char* end = nullptr;
    const double value = std::strtod(field, &end);
    return end == field || !std::isfinite(value) ? 0.0 : value;
}

int leadingInt(const char* field) {
    const double value = std::trunc(leadingNumber(field));
    return int(std::clamp(value, -2147483648.0, 2147483647.0));
}

// A "width=" field (any letter case) sets the symbol's line width.
bool isWidthField(const char* field) {
    if (field == nullptr) return false;
    static const char kPrefix[] = "width=";
    for (int k = 0; k < 6; ++k)
        if (std::tolower(static_cast<unsigned char>(field[k])) != kPrefix[k]) return false;
    return true;
}

// The longest line kept: a line holds a few fields, and even a whole symbol of the most
// points on one line stays far below this. A longer line ends the reading as a fatal error.
constexpr size_t kLongestSymbolLine = 1u << 20;

// Reads one line into the store's buffer; false at the end of the file, or (with *tooLong
// set) when the line is longer than kLongestSymbolLine.
bool readWholeLine(std::FILE* file, std::vector<char>& line, bool* tooLong) {
    line.clear();
    std::string text;
    const InputLine read = readBoundedLine(file, text, kLongestSymbolLine);
    *tooLong = read == InputLine::TooLong;
    if (read != InputLine::Line) return false;
    // A NUL byte (a file zeroed in part) separates fields as a blank does: the fields after
    // it on its line are read, not cut off with it.
    std::replace(text.begin(), text.end(), '\0', ' ');
    line.assign(text.begin(), text.end());
    line.push_back('\0');
    return true;
}

}  // namespace

void krtSetSymbolFile(const char* path, int report) {
    SymbolStore& store = gSymbols;
    store.path.reset();
    if (path != nullptr) store.path = expandEnvPath(path);
    // The symbol file named is held from every writer; one named before is let go.
    releaseHeldFileOwner(&gSymbols);
    if (store.path) holdReadFile(*store.path, HeldFile::Read, &gSymbols, Holding::Reads);
    store.report = report;
    // A file named after symbols were first asked for is read at the next symbol.
    store.read = false;
}

const char* readSymbolLine(std::FILE* file) {
    SymbolStore& store = gSymbols;
    if (file != nullptr) {
        store.file = file;
        store.lineNumber = 0;
        store.lineTooLong = false;
        store.tokenizer.start(nullptr);
    }
    if (store.file == nullptr) return nullptr;
    for (;;) {
        if (const char* field = store.tokenizer.next()) return field;
        do {
            bool tooLong = false;
            const bool more = readWholeLine(store.file, store.line, &tooLong);
            ++store.lineNumber;
            // Said when the reading ends on it.
            if (tooLong) store.lineTooLong = true;
            if (!more) {
                store.file = nullptr;
                return nullptr;
            }
        } while (store.line[0] == '#');
        store.tokenizer.start(store.line.data());
    }
}

void krtSetSymbolErrorHook(SymbolFileErrorHook hook) { gSymbolErrorHook = hook; }

SymbolFileErrorHook krtSymbolErrorHook() { return gSymbolErrorHook; }

int readSymbols() {
    SymbolStore& store = gSymbols;
    for (int n = 1; n <= kUserSymbols; ++n) {
        store.symbols[size_t(n)] = UserSymbol{};
        store.symbols[size_t(n)].warnOnce = n > kBuiltinSymbols;
    }
    if (!store.path) return -1;
    errno = 0;
    // A folder, pipe or device is said once, with the other failures to open it.
    std::FILE* file = openInputFileQuietly(store.path->c_str(), "r");
    if (file != nullptr) holdReadStream(file, *store.path, HeldFile::Read, &gSymbols, Holding::Reads);
    if (file == nullptr) {
        if (store.report) {
            const std::string reason = describeInputOpenFailure(store.path->c_str(), errno);
            tellSymbolFileError(printfString("readSymbols: Unable to open symbol file %s: %s.\n", store.path->c_str(),
                                          reason.c_str()),
                                reason);
        }
        return -1;
    }
    const auto fatal = [&]() {
        if (store.lineTooLong)
            tellSymbolFileError(printfString("readSymbols: Line %d of the symbol file %s is longer than %zu characters.\n",
                                          store.lineNumber, store.path->c_str(), kLongestSymbolLine),
                                printfString("line %d is longer than %zu characters", store.lineNumber,
                                          kLongestSymbolLine));
        store.file = nullptr;
        std::fclose(file);
        return -1;
    };
    for (const char* field = readSymbolLine(file); field != nullptr; field = readSymbolLine(nullptr)) {
        if (store.lineTooLong) return fatal();
        const int number = leadingInt(field);
        if (number == -999) break;
        if (number < 1 || number > kUserSymbols) {
            tellSymbolFileError(
                printfString("readSymbols: Illegal symbol number %d.  Must be %d to %d\n", number, 1, kUserSymbols),
                printfString("illegal symbol number %d (must be %d to %d)", number, 1, kUserSymbols));
            return fatal();
        }
        const char* countField = readSymbolLine(nullptr);
        const char* pointField = countField ? readSymbolLine(nullptr) : nullptr;
        const int componentCount = leadingInt(countField);
        const int pointCount = leadingInt(pointField);
        if (store.lineTooLong) return fatal();
        if (pointField == nullptr) {
            tellSymbolFileError(printfString("readSymbols: Symbol %d is cut short by the end of the file.\n", number),
                                printfString("symbol %d is cut short by the end of the file", number));
            return fatal();
        }
        if (componentCount < 0) {
            tellSymbolFileError(printfString("readSymbols: Illegal component count %d for symbol %d.\n"
                                          "             Count must be non-negative.\n",
                                          componentCount, number),
                                printfString("illegal component count %d for symbol %d", componentCount, number));
            return fatal();
        }
        if (pointCount < -kMaxSymbolPoints || pointCount > kMaxSymbolPoints) {
            tellSymbolFileError(printfString("readSymbols: Illegal point count %d for symbol %d.\n", pointCount, number),
                                printfString("illegal point count %d for symbol %d", pointCount, number));
            return fatal();
        }
        UserSymbol symbol;
        bool complete = true;
        // The next field, after any "width=" fields in front of it.
        const auto valueField = [&]() {
            const char* value = readSymbolLine(nullptr);
            while (isWidthField(value)) {
                symbol.width = float(leadingNumber(value + 6));
                value = readSymbolLine(nullptr);
            }
            if (value == nullptr) complete = false;
            return value;
        };
        for (int k = 0; k < componentCount && complete; ++k) {
            const char* value = valueField();
            if (!complete) break;
            const int component = leadingInt(value);
            if (!((component >= 1 && component <= kStrokeComponents) || (component >= -16 && component <= -1)))
                std::fprintf(stderr,
                             "readSymbols: Illegal component `%d'. Valid componets are 1-%d and -16 to -1.\n",
                             component, kStrokeComponents);
            symbol.components.push_back(component);
        }
        for (int k = 0; k < std::abs(pointCount) && complete; ++k) {
            const char* xField = valueField();
            const char* yField = complete ? readSymbolLine(nullptr) : nullptr;
            if (yField == nullptr) {
                complete = false;
                break;
            }
            symbol.x.push_back(float(leadingNumber(xField)));
            symbol.y.push_back(float(leadingNumber(yField)));
        }
        if (store.lineTooLong) return fatal();
        if (!complete) {
            tellSymbolFileError(printfString("readSymbols: Symbol %d is cut short by the end of the file.\n", number),
                                printfString("symbol %d is cut short by the end of the file", number));
            return fatal();
        }
        symbol.defined = true;
        symbol.pointCount = pointCount;
        // A redefinition replaces the earlier one but keeps its report state.
        symbol.warnOnce = store.symbols[size_t(number)].warnOnce;
        store.symbols[size_t(number)] = std::move(symbol);
    }
    if (store.lineTooLong) return fatal();
    store.file = nullptr;
    std::fclose(file);
    return 0;
}

namespace {

// The reason a check's reading ended on, kept by the hook the check installs.
std::string gCheckedReason;
void keepCheckedReason(const char*, const char* reason) { gCheckedReason = reason; }

}  // namespace

int krtCheckSymbolFile(const char* path, std::string* reason) {
    if (reason != nullptr) reason->clear();
    if (path == nullptr || path[0] == '\0') return -1;
    // The run's store and hook stand aside while the file is read into a store of its own.
    SymbolStore check;
    check.path = expandEnvPath(path);
    if (!check.path) return -1;
    std::swap(gSymbols, check);
    const SymbolFileErrorHook hook = gSymbolErrorHook;
    gSymbolErrorHook = keepCheckedReason;
    gCheckedReason.clear();
    int defined = readSymbols();
    if (defined == 0) {
        for (const UserSymbol& symbol : gSymbols.symbols) defined += symbol.defined ? 1 : 0;
    }
    gSymbolErrorHook = hook;
    std::swap(gSymbols, check);
    if (reason != nullptr) *reason = gCheckedReason;
    return defined;
}

void getUserSymbol(int n, int& componentCount, int componentCapacity, int* components,
                   int& pointCount, int pointCapacity, float* x, float* y, float& width,
                   int& status) {
    SymbolStore& store = gSymbols;
    status = -1;
    if (!store.read) {
        store.read = true;
        readSymbols();
    }
    if (n < 1 || n > kUserSymbols) {
        if (!store.rangeReported) {
            store.rangeReported = true;
            std::fprintf(stderr, "Legal user-defined symbol range is %d to %d.\n", 1, kUserSymbols);
        }
        return;
    }
    UserSymbol& symbol = store.symbols[size_t(n)];
    if (!symbol.defined) {
        if (symbol.warnOnce) {
            symbol.warnOnce = false;
            std::fprintf(stderr, "Symbol %d is not defined.\n", n);
        }
        return;
    }
    componentCount = std::min(int(symbol.components.size()), std::max(componentCapacity, 0));
    std::copy(symbol.components.begin(), symbol.components.begin() + componentCount, components);
    const int points = std::min(std::abs(symbol.pointCount), std::max(pointCapacity, 0));
    std::copy(symbol.x.begin(), symbol.x.begin() + points, x);
    std::copy(symbol.y.begin(), symbol.y.begin() + points, y);
    pointCount = symbol.pointCount < 0 ? -points : points;
    width = symbol.width;
    status = 0;
}

void krtResetSymbolStore() { gSymbols = SymbolStore{}; }

// ---------------------------------------------------------------------------- circles and fills
namespace {
const float kRadiansPerDegree = 1.0f / 57.29578f;
}  // namespace

void qlpply(const float* x, const float* y, int count) {
    for (int k = 0; k < count; ++k) qliplt(x[k], y[k], 11);
    qliplt(0, 0, 12);
}

void qlfcir(float x, float y, float r, int nseg, float a0, float a1, std::vector<float>& xs,
            std::vector<float>& ys, int& mode) {
    xs.clear();
    ys.clear();
    nseg = std::max(nseg, 1);
    const bool verticesOnly = mode == 71 || mode == 72;
    const bool whole = a0 == 0.0f && a1 == 360.0f;
    if (!whole && !verticesOnly) {
        xs.push_back(x);
        ys.push_back(y);
    }
    const float step = 360.0f / float(nseg) * kRadiansPerDegree;
    const float end = a1 * kRadiansPerDegree;
    float angle = a0 * kRadiansPerDegree;
    const auto add = [&]() {
        xs.push_back(x + r * std::cos(angle));
        ys.push_back(y + r * std::sin(angle));
    };
    add();
    // The walk runs toward a1, up for a positive end angle and down for a negative one, and
    // its last step stops on the end.
    for (int vertices = 1; vertices < nseg + 1; ++vertices) {
        if (a1 >= 0) {
            if (end - angle <= 0.0005f) break;
            angle = std::min(angle + step, end);
        } else {
            if (angle - end <= 0.0005f) break;
            angle = std::max(angle - step, end);
        }
        add();
    }
    if (verticesOnly) {
        mode = int(xs.size());
        return;
    }
    xs.push_back(xs.front());
    ys.push_back(ys.front());
    qlpply(xs.data(), ys.data(), int(xs.size()));
}

void qlpcir(float x, float y, float r, int nseg) {
    nseg = std::max(nseg, 1);
    const float step = 360.0f / float(nseg) / 57.2958f;
    for (int k = 0; k <= nseg; ++k) {
        const float angle = float(k) * step;
        qliplt(x + r * std::cos(angle), y + r * std::sin(angle), k == 0 ? 2 : 1);
    }
}

// ---------------------------------------------------------------------------- drawing a symbol
namespace {

// Half circle outline of nseg/2 + 1 points from 90 degrees, upward (the left half) or
// downward (the right half).
void halfCircle(float x, float y, float r, int nseg, bool left) {
    const float step = (left ? 1.0f : -1.0f) * 360.0f / float(nseg) * kRadiansPerDegree;
    const float start = 90.0f * kRadiansPerDegree;
    for (int k = 0; k <= nseg / 2; ++k) {
        const float angle = start + float(k) * step;
        qliplt(x + r * std::cos(angle), y + r * std::sin(angle), k == 0 ? 2 : 1);
    }
}

void fillSector(float x, float y, float r, int nseg, float a0, float a1) {
    std::vector<float> xs, ys;
    int mode = 0;
    qlfcir(x, y, r, nseg, a0, a1, xs, ys, mode);
}

void strokeComponent(float x, float y, float size, int component) {
    const StrokeComponent& table = kStrokeComponentTable[component - 1];
    bool move = true;
    for (int k = 0; k < table.count; ++k) {
        const SymbolPoint& p = table.points[k];
        if (p.u == kPenUpU) {
            move = true;
            continue;
        }
        qliplt(x + p.u * size, y + p.v * size, move ? 2 : 1);
        move = false;
    }
}

// Fills the polygon of a stroke component (its pen-ups skipped).
void fillComponent(float x, float y, float size, int component) {
    const StrokeComponent& table = kStrokeComponentTable[component - 1];
    for (int k = 0; k < table.count; ++k) {
        const SymbolPoint& p = table.points[k];
        if (p.u != kPenUpU) qliplt(x + p.u * size, y + p.v * size, 11);
    }
    qliplt(0, 0, 12);
}

// Component -14: four filled pinwheel blades, each an eighth of the small circle followed by
// the points of one blade component.
void pinwheel(float x, float y, float size, int nseg) {
    static const int kBlades[4] = {49, 46, 47, 48};
    for (int k = 0; k < 4; ++k) {
        std::vector<float> xs, ys;
        int mode = 71;
        const float from = 90.0f * float(k);
        qlfcir(x, y, size / 4, nseg, from, from + 45.0f, xs, ys, mode);
        const StrokeComponent& blade = kStrokeComponentTable[kBlades[k] - 1];
        for (int p = 0; p < blade.count; ++p) {
            xs.push_back(x + blade.points[p].u * size);
            ys.push_back(y + blade.points[p].v * size);
        }
        xs.push_back(xs.front());
        ys.push_back(ys.front());
        qlpply(xs.data(), ys.data(), int(xs.size()));
    }
}

void shapeComponent(float x, float y, float size, int nseg, int shape) {
    const float quarter = size / 4;
    switch (shape) {
    case -1: qlpcir(x, y, quarter, 20); break;
    case -2: fillSector(x, y, quarter, nseg, 0, 360); break;
    case -3:
        qlpcir(x, y, quarter, 20);
        fillSector(x, y, quarter, nseg, 90, 270);
        break;
    case -4: qlpcir(x, y, size / 2, 20); break;
    case -5:
        qlpcir(x, y, quarter, 20);
        fillSector(x, y, quarter, nseg, 0, 180);
        break;
    case -7:
        fillSector(x, y, quarter, nseg, 135, 225);
        fillSector(x, y, quarter, nseg, 45, -45);
        break;
    case -8:
        fillSector(x - 0.9f * size, y, 0.3f * size, nseg, 90, 270);
        fillSector(x + 0.9f * size, y, 0.3f * size, nseg, 90, -90);
        break;
    case -9:
        halfCircle(x - 0.9f * size, y, 0.3f * size, nseg, true);
        halfCircle(x + 0.9f * size, y, 0.3f * size, nseg, false);
        break;
    case -10: fillSector(x, y, quarter, nseg, 0, 90); break;
    case -11: fillSector(x, y, quarter, nseg, 270, 360); break;
    case -12: fillSector(x, y, quarter, nseg, 180, 270); break;
    case -13: fillSector(x, y, quarter, nseg, 90, 180); break;
    case -14: pinwheel(x, y, size, nseg); break;
    case -15: halfCircle(x, y, quarter, nseg, true); break;
    case -16: halfCircle(x, y, quarter, nseg, false); break;
    default: break;
    }
}

}  // namespace

void qlpsym(float x, float y, int n, int style) {
    constexpr int kCapacity = 100;
    int components[kCapacity];
    float px[kCapacity], py[kCapacity];
    int componentCount = 0, pointCount = 0, status = -1;
    float width = 0;
    getUserSymbol(n, componentCount, kCapacity, components, pointCount, kCapacity, px, py, width, status);
    if (status != 0) {
        if (n < 1 || n > kBuiltinSymbols) return;
        const BuiltinSymbol& symbol = kBuiltinSymbolTable[n - 1];
        componentCount = symbol.count;
        std::copy(symbol.components, symbol.components + symbol.count, components);
        pointCount = 0;
        width = 0;
    }
    // Whatever was drawn before goes out in its own width; the symbol's strokes in the
    // symbol's width.
    qliplt(0, 0, 3);
    setlwd(width);
    float height = 0;
    qlchgt(style, height);
    const float size = 1.2f * height;
    const int nseg = std::max(4 * style + 16, 4);

    int previousStroke = 0;  // the stroke component a following -6 fills, 0 none
    for (int k = 0; k < componentCount; ++k) {
        const int component = components[k];
        if (component >= 1 && component <= kStrokeComponents) {
            strokeComponent(x, y, size, component);
            previousStroke = kStrokeComponentTable[component - 1].count >= 3 ? component : 0;
            continue;
        }
        if (component == -6) {
            if (previousStroke != 0) fillComponent(x, y, size, previousStroke);
        } else {
            shapeComponent(x, y, size, nseg, component);
        }
        previousStroke = 0;
    }

    // The symbol's own points: a polyline, or filled polygons for a negative count.
    const int points = std::abs(pointCount);
    if (pointCount > 0) {
        bool move = true;
        for (int k = 0; k < points; ++k) {
            if (px[k] == kPenUpU) {
                move = true;
                continue;
            }
            qliplt(x + px[k] * size, y + py[k] * size, move ? 2 : 1);
            move = false;
        }
    } else if (pointCount < 0) {
        int vertices = 0;
        for (int k = 0; k < points; ++k) {
            if (px[k] == kPenUpU) {
                if (vertices > 0) qliplt(0, 0, 12);
                vertices = 0;
                continue;
            }
            qliplt(x + px[k] * size, y + py[k] * size, 11);
            vertices += 1;
        }
        if (vertices > 0) qliplt(0, 0, 12);
    }
    qliplt(0, 0, 3);
}
