/*
 * Formats, parses and compares text and numbers, and tests points against polygons; its only
 * lasting state is two epsilons, each computed once on first use. The number formatters build on
 * printfString and then adjust its text, while the strict parsers refuse blank input first,
 * convert, and then check what follows the number. The tolerant comparisons scale a difference by
 * the larger operand and one of the epsilons. Picking runs from testPointInPolygon through
 * ringWinding to classifyEdge, which passes quarter-free integer counts back up. The fixed-width
 * readers first cut out their columns so that neighbouring fields cannot leak in.
 */
#include "data/strings.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// ---- Texts ----------------------------------------------------------------------------

int isEqualNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return 0;
    return strcasecmp(a, b) == 0 ? 1 : 0;
}

int compareNoCase(const char* a, const char* b) {
    if (a == nullptr && b == nullptr) return 0;
    // The answer is 1 whichever side is null, so it reports a difference here and not an order.
    if (a == nullptr || b == nullptr) return 1;
    // strcasecmp promises only the sign of its result, so the value is folded to -1, 0 or 1 before
    // callers see it.
    int result = strcasecmp(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int stringsEqual(const char* a, const char* b) {
    if (a == nullptr && b == nullptr) return 1;
    if (a == nullptr || b == nullptr) return 0;
    return std::strcmp(a, b) == 0 ? 1 : 0;
}

size_t getTrimmedLength(const char* text) {
    if (text == nullptr) return 0;
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
}

std::string concatStrings(std::initializer_list<const char*> texts) {
    std::string result;
    for (const char* text : texts) {
        if (text != nullptr) result += text;
    }
    return result;
}

void toLowerInPlace(char* text) {
    if (text == nullptr) return;
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a signed char above 127 would give.
    for (; *text != '\0'; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

void toLowerInPlace(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// ---- Numbers as texts -----------------------------------------------------------------

std::string printfString(const char* format, ...) {
    char small[128];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy. Every path below has to end that copy.
    va_copy(copy, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string result;
    // A negative length means the formatting itself failed; the caller gets an empty string.
    if (length < 0) {
        va_end(copy);
        return result;
    }
    // vsnprintf returns the full length even when it cut the text, so up to 127 characters fit
    // beside the terminator and anything longer is formatted again.
    if (static_cast<size_t>(length) < sizeof small) {
        result.assign(small, static_cast<size_t>(length));
    } else {
        // One extra character makes room for the terminator vsnprintf writes; the last resize
        // drops it again.
        result.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&result[0], result.size(), format, copy);
        result.resize(static_cast<size_t>(length));
    }
    va_end(copy);
    return result;
}

void trimTrailingZeros(std::string& text) {
    size_t point = text.find('.');
    if (point == std::string::npos) return;
    // With an exponent the final zeros belong to the power: trimming 1.5e10 would turn it into
    // 1.5e1.
    if (text.find_first_of("eE") != std::string::npos) return;
    // Zeros and blanks go from the end; a zero right after the point stays, so that 5.000
    // becomes 5.0 (and a text that ends in its point keeps it).
    size_t end = text.size();
    // For 12.50 the point is at 2 and end starts at 5; the zero goes, then the 5 stops the loop at
    // 12.5. The bound point + 2 protects only a zero, so blanks go right up to the point.
    while (end > point + 1) {
        char c = text[end - 1];
        if (c == ' ' || (c == '0' && end > point + 2)) --end;
        else break;
    }
    text.resize(end);
}

std::string formatFloat(float value) {
    std::string text = printfString("%g", static_cast<double>(value));
    // "%g" switches to an exponent from a million on, so 100000 becomes 100000.0 but 1000000 stays
    // 1e+06.
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".0";
    return text;
}

std::string formatReal(double value, int precision) {
    if (precision <= 0) {
        std::string text = printfString("%f", value);
        trimTrailingZeros(text);
        // Infinities and NaN print as words and must not get a decimal part.
        if (text.find('.') == std::string::npos && std::isfinite(value)) text += ".0";
        return text;
    }
    std::string text = printfString("%.*g", precision, value);
    bool hasExponent = text.find('e') != std::string::npos;
    // The exponent takes up width, so digits are given back for it: 1234567 with precision 6 first
    // gives 1.23457e+06 and is returned as 1.23e+06.
    if (hasExponent && precision > 3) return printfString("%.*g", precision - 3, value);
    if (!hasExponent && text.find('.') == std::string::npos && std::isfinite(value)) text += ".0";
    return text;
}

std::string fixDecimals(const char* number, int mode) {
    if (number == nullptr) return std::string();
    std::string text = number;
    if ((mode != 1 && mode != 2) || text.find('e') != std::string::npos) return text;
    size_t point = text.find('.');
    if (point == std::string::npos) {
        text += '.';
        point = text.size() - 1;
    }
    // The length wanted is the point, plus one, plus the decimals. With mode 2, 3.14159 has its
    // point at 1 and is cut to 4 characters, 3.14; 7 first becomes "7." and is filled to 7.00.
    size_t wanted = point + 1 + static_cast<size_t>(mode);
    if (text.size() > wanted) {
        text.resize(wanted);
    } else {
        text.append(wanted - text.size(), '0');
    }
    return text;
}

// ---- Numbers from texts ---------------------------------------------------------------

namespace {

bool isBlankText(const char* text) {
    // Null counts as blank, which keeps the parsers from handing a null pointer to strtod or
    // strtol.
    if (text == nullptr) return true;
    for (; *text != '\0'; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text))) return false;
    }
    return true;
}

bool onlySpaceFollows(const char* end) {
    for (; *end != '\0'; ++end) {
        if (!std::isspace(static_cast<unsigned char>(*end))) return false;
    }
    return true;
}

}  // namespace

int parseDouble(const char* text, double* value) {
    if (isBlankText(text)) {
        *value = 0.0;
        return 0;
    }
    char* end = nullptr;
    double result = std::strtod(text, &end);
    *value = result;
    // An unmoved end pointer means no number was found. The value has been stored by then, so a
    // caller that wants to keep its old value on failure must pass a temporary; "12 abc" stores 12
    // and returns 0.
    if (end == text) return 0;
    return onlySpaceFollows(end) ? 1 : 0;
}

int parseFloat(const char* text, float* value) {
    if (isBlankText(text)) return 0;
    char* end = nullptr;
    double result = std::strtod(text, &end);
    *value = static_cast<float>(result);
    if (end == text) return 0;
    return onlySpaceFollows(end) ? 1 : 0;
}

int parseInt(const char* text, int* value) {
    if (isBlankText(text)) return 0;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a leftover ERANGE would
    // make a good number fail.
    errno = 0;
    long result = std::strtol(text, &end, 10);
    // A 64-bit long holds 3000000000 without ERANGE, hence the separate test against the int
    // range. That input stores 2147483647 and returns 0.
    bool outOfRange = errno == ERANGE || result > 2147483647L || result < -2147483647L - 1;
    // The range error is not left behind for the caller, but neither is any errno value from
    // before the call.
    errno = 0;
    if (result > 2147483647L) result = 2147483647L;
    if (result < -2147483647L - 1) result = -2147483647L - 1;
    *value = static_cast<int>(result);
    if (end == text || outOfRange) return 0;
    return onlySpaceFollows(end) ? 1 : 0;
}

// ---- Numbers --------------------------------------------------------------------------

double roundHalfAway(double value) { return std::round(value); }

double getDoubleEpsilon() {
    static const double epsilon = [] {
        // volatile forces each value to be stored as a double, so extra register precision cannot
        // prolong the halving. It stops at 2^-52, because 1 + 2^-53 rounds back to 1; the result
        // is 2^-49, about 1.8e-15.
        volatile double e = 1.0;
        for (int i = 0; i < 128; ++i) {
            volatile double sum = 1.0 + e / 2.0;
            if (!(sum > 1.0)) break;
            e = e / 2.0;
        }
        return e * 8.0;
    }();
    return epsilon;
}

float qli_macheps() {
    static const float epsilon = [] {
        // The same halving in float stops at 2^-23 and gives 2^-20, about 9.5e-7.
        volatile float e = 1.0f;
        for (int i = 0; i < 128; ++i) {
            volatile float sum = 1.0f + e / 2.0f;
            if (!(sum > 1.0f)) break;
            e = e / 2.0f;
        }
        return e * 8.0f;
    }();
    return epsilon;
}

int isNearlyEqual(double a, double b) {
    bool aHuge = std::isinf(a);
    bool bHuge = std::isinf(b);
    // Infinities are settled first: an infinite scale would make the tolerance infinite, and any
    // finite number would then match.
    if (aHuge || bHuge) return (aHuge && bHuge && a == b) ? 1 : 0;
    // The floor of 1 makes the tolerance absolute for small numbers, so 0 and 1e-16 count as
    // equal.
    double scale = std::fmax(std::fmax(std::fabs(a), std::fabs(b)), 1.0);
    return std::fabs(a - b) <= scale * getDoubleEpsilon() ? 1 : 0;
}

int isNearlyEqualFloat(double a, double b, double factor) {
    double scale = std::fmax(std::fmax(std::fabs(a), std::fabs(b)), 1.0);
    return std::fabs(a - b) <= scale * static_cast<double>(qli_macheps()) * factor ? 1 : 0;
}

int qli_fpcomp(float a, float b) {
    bool aNull = isNullValue(a);
    bool bNull = isNullValue(b);
    // The null test comes before the tolerance so that a null can only match another null.
    // Rounding 1e20 to float moves it far less than the null distance of 1e15.
    if (aNull || bNull) return (aNull && bNull) ? 1 : 0;
    // Without a floor of 1 the tolerance shrinks with the operands, so zero matches only zero.
    float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= scale * qli_macheps() ? 1 : 0;
}

int qli_dpcomp(double a, double b) {
    double e = static_cast<double>(qli_macheps());
    double scale = std::fmax(std::fabs(a), std::fabs(b));
    // e squared is 2^-40, about 9e-13, which is looser than the double epsilon but far tighter
    // than the float one.
    return std::fabs(a - b) <= scale * e * e ? 1 : 0;
}

double getNiceInterval(double range, int count) {
    double step = range / static_cast<double>(count);
    // The negated test also catches NaN, and a count of 0 ends here as an infinite or NaN step.
    if (!(step > 0.0) || !std::isfinite(step)) return 1.0;
    // The start is chosen high enough that the descending search cannot miss the largest
    // candidate. For range 10 and count 3 the step is 3.33 and power starts at 1; 50 to 10 are too
    // big, then 5 and 4 are, and 2 is returned.
    int power = static_cast<int>(std::log10(step) + 0.5);
    if (power < -20) return 1.0;
    static const double kMantissas[] = {5.0, 4.0, 2.0, 1.0};
    for (; power >= -20; --power) {
        double unit = std::pow(10.0, power);
        for (double mantissa : kMantissas) {
            if (!(mantissa * unit > step)) return mantissa * unit;
        }
    }
    return 1.0;
}

namespace {

// One edge's contribution, twice the crossing count, or 99 for "on the boundary".
int classifyEdge(double x0, double y0, double x1, double y1) {
    // The tested point is the origin here. An edge wholly above or below it cannot meet the
    // horizontal line through it.
    if ((y0 > 0.0 && y1 > 0.0) || (y0 < 0.0 && y1 < 0.0)) return 0;
    double cross = x0 * y1 - x1 * y0;
    bool sameStrictSign = (x0 > 0.0 && x1 > 0.0) || (x0 < 0.0 && x1 < 0.0);
    // A zero cross product puts the origin on the edge's line; it lies on the edge itself unless
    // both ends are strictly on the same side in x.
    if (cross == 0.0 && !sameStrictSign) return 99;
    if ((y0 < 0.0 && y1 > 0.0) || (y0 > 0.0 && y1 < 0.0)) {
        // Crossing of the horizontal line at x = cross / (y1 - y0) ... sign decides the side.
        double crossingX = (x0 * y1 - x1 * y0) / (y1 - y0);
        // Only crossings to the left count. Upward edges give 2 and downward edges -2.
        if (crossingX > 0.0) return 0;
        return y1 < y0 ? -2 : 2;
    }
    // One end (or both) on the horizontal line.
    if (y0 == 0.0 && y1 == 0.0) return 0;
    // An end on the left half-line counts half. Two edges passing through such a vertex add up to
    // a full 2 or -2, while two that merely touch the line there cancel to 0.
    if (y0 == 0.0) {
        if (x0 > 0.0) return 0;
        return y1 > 0.0 ? 1 : -1;
    }
    if (x1 > 0.0) return 0;
    return y0 > 0.0 ? -1 : 1;
}

// Winding number of one ring about the origin, or 99 on its boundary.
int ringWinding(double x, double y, const double* xs, const double* ys, int first, int count) {
    if (count <= 0) return 0;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        int a = first + i;
        // The modulo closes the ring, so the first point need not be repeated; a repeated one only
        // adds an edge that contributes 0.
        int b = first + (i + 1) % count;
        int value = classifyEdge(xs[a] - x, ys[a] - y, xs[b] - x, ys[b] - y);
        if (value == 99) return 99;
        sum += value;
    }
    // For the square (1,1), (-1,1), (-1,-1), (1,-1) about the origin only the left edge counts,
    // with -2, so the winding is -1.
    return sum / 2;
}

}  // namespace

int testPointInPolygon(double x, double y, const double* xs, const double* ys, int count) {
    if (xs == nullptr || ys == nullptr || count <= 0) return 0;
    int partStart = 0;
    int partIndex = 0;
    bool multiPart = false;
    for (int i = 0; i < count; ++i) {
        if (isNullValue(xs[i])) {
            multiPart = true;
            break;
        }
    }
    if (!multiPart) {
        int winding = ringWinding(x, y, xs, ys, 0, count);
        return winding == 99 ? 2 : winding;
    }
    // The extra round at i == count acts as a final separator and closes the last part. With four
    // points, a separator and four more, the parts start at 0 and 5.
    for (int i = 0; i <= count; ++i) {
        if (i < count && !isNullValue(xs[i])) continue;
        int length = i - partStart;
        // Empty parts, as from two separators in a row, are skipped without using up an index, so
        // the first part with points is the outer ring.
        if (length > 0) {
            int winding = ringWinding(x, y, xs, ys, partStart, length);
            if (winding == 99) return 2;
            // Being outside the outer ring decides at once, before the holes are looked at; a
            // hole's own edge still counts as boundary.
            if (partIndex == 0 && winding == 0) return 0;
            if (partIndex > 0 && winding != 0) return 0;
            ++partIndex;
        }
        partStart = i + 1;
    }
    return partIndex > 0 ? 1 : 0;
}

// ---- Legacy grid header fields --------------------------------------------------------

namespace {

std::string takeColumns(const char* text, int width) {
    if (text == nullptr || width <= 0) return std::string();
    // strnlen reads no further than width, so the field needs no terminator of its own. The copy
    // ends the number at its column: "  12345" with width 4 reads as 12.
    size_t length = strnlen(text, static_cast<size_t>(width));
    return std::string(text, length);
}

}  // namespace

int readFixedInt(const char* text, int width) {
    // A field without digits gives 0, the same as a real zero.
    return std::atoi(takeColumns(text, width).c_str());
}

double readFixedReal(const char* text, int width) {
    return std::atof(takeColumns(text, width).c_str());
}

std::string readFixedText(const char* text, int width) {
    std::string result = takeColumns(text, width);
    while (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

int getOldUnitCode(const char* text) {
    static const struct {
        const char* abbreviation;
        int code;
    } kOldUnits[] = {
        {"N", -2}, {"Y", -1}, {"IN", 1}, {"FT", 2}, {"YD", 3}, {"MI", 4}, {"MM", 5},
        {"CM", 6}, {"DM", 7}, {"M", 8}, {"KM", 9}, {"MS", 12}, {"S", 13}, {"PT", 14},
        {"PM", 15}, {"PB", 16}, {"C", 17}, {"F", 18}, {"K", 19}, {"FS", 20}, {"MV", 21},
        {"KS", 22}, {"%", 26}, {"FA", 23}, {"DB", 24}, {"MD", 25},
    };
    if (text == nullptr) return -1;
    std::string word = text;
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back()))) word.pop_back();
    size_t start = word.find_first_not_of(" \t");
    if (start == std::string::npos) return -1;
    word.erase(0, start);
    // Whole words are compared, so M cannot match MI or MM and the table's order has no effect.
    for (const auto& unit : kOldUnits) {
        if (strcasecmp(word.c_str(), unit.abbreviation) == 0) return unit.code;
    }
    return -1;
}
