// Stroke characters beyond ASCII. The stroke fonts hold ASCII alone, so a letter of the
// European alphabets is drawn as its base letter with its mark drawn over, under or through
// it (é as e with an acute, ç as c with a cedilla, ø as o with a slash), a ligature as its
// letters side by side (æ as ae, ß as ss), a superscript or subscript digit as the digit
// smaller and raised or lowered, and a few signs of measurement (°, ±, µ, ·, the dashes and
// quotation marks) from the nearest ASCII strokes. Marks are designed in the glyphs' own
// units (21 to the capital height), placed by the strokes of the letter they go with, so that
// they follow every font, the loaded stroke fonts included. A character none of this covers
// is a blank, as an ASCII character the fonts lack is.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "krtdev/krt_internal.h"
#include "platform/text_encoding.h"

namespace {

enum class Mark {
    None,
    // Over the letter's strokes.
    Acute,
    Grave,
    Circumflex,
    Caron,
    Tilde,
    Diaeresis,
    Ring,
    Macron,
    Breve,
    DotAbove,
    DoubleAcute,
    // Under the baseline.
    Cedilla,
    Ogonek,
    // Through the letter, placed by its box and its first stroke (the stem).
    Slash,
    StemBarLow,
    StemBarMiddle,
    StemBarHigh,
    WideBar,
    StemSlant,
    Descender,
    // Signs.
    Degree,
    MiddleDot,
    BarBelow,
    DotsAboveAndBelow,
};

enum class Form { Normal, Dotless, Superscript, Subscript };

struct Composition {
    unsigned int code;
    const char* base;  // ASCII letters drawn side by side; "" for a sign drawn by its mark alone
    Mark mark;
    Form form;
};

constexpr Form N = Form::Normal;
constexpr Form D = Form::Dotless;

// Sorted by code point.
const Composition kCompositions[] = {
    {0x00A0, " ", Mark::None, N},
    {0x00AB, "<<", Mark::None, N},
    {0x00AD, "-", Mark::None, N},
    {0x00B0, "", Mark::Degree, N},
    {0x00B1, "+", Mark::BarBelow, N},
    {0x00B2, "2", Mark::None, Form::Superscript},
    {0x00B3, "3", Mark::None, Form::Superscript},
    {0x00B4, "", Mark::Acute, N},
    {0x00B5, "u", Mark::Descender, N},
    {0x00B7, "", Mark::MiddleDot, N},
    {0x00B9, "1", Mark::None, Form::Superscript},
    {0x00BB, ">>", Mark::None, N},
    {0x00C0, "A", Mark::Grave, N},
    {0x00C1, "A", Mark::Acute, N},
    {0x00C2, "A", Mark::Circumflex, N},
    {0x00C3, "A", Mark::Tilde, N},
    {0x00C4, "A", Mark::Diaeresis, N},
    {0x00C5, "A", Mark::Ring, N},
    {0x00C6, "AE", Mark::None, N},
    {0x00C7, "C", Mark::Cedilla, N},
    {0x00C8, "E", Mark::Grave, N},
    {0x00C9, "E", Mark::Acute, N},
    {0x00CA, "E", Mark::Circumflex, N},
    {0x00CB, "E", Mark::Diaeresis, N},
    {0x00CC, "I", Mark::Grave, N},
    {0x00CD, "I", Mark::Acute, N},
    {0x00CE, "I", Mark::Circumflex, N},
    {0x00CF, "I", Mark::Diaeresis, N},
    {0x00D0, "D", Mark::StemBarLow, N},
    {0x00D1, "N", Mark::Tilde, N},
    {0x00D2, "O", Mark::Grave, N},
    {0x00D3, "O", Mark::Acute, N},
    {0x00D4, "O", Mark::Circumflex, N},
    {0x00D5, "O", Mark::Tilde, N},
    {0x00D6, "O", Mark::Diaeresis, N},
    {0x00D7, "x", Mark::None, N},
    {0x00D8, "O", Mark::Slash, N},
    {0x00D9, "U", Mark::Grave, N},
    {0x00DA, "U", Mark::Acute, N},
    {0x00DB, "U", Mark::Circumflex, N},
    {0x00DC, "U", Mark::Diaeresis, N},
    {0x00DD, "Y", Mark::Acute, N},
    {0x00DE, "Th", Mark::None, N},
    {0x00DF, "ss", Mark::None, N},
    {0x00E0, "a", Mark::Grave, N},
    {0x00E1, "a", Mark::Acute, N},
    {0x00E2, "a", Mark::Circumflex, N},
    {0x00E3, "a", Mark::Tilde, N},
    {0x00E4, "a", Mark::Diaeresis, N},
    {0x00E5, "a", Mark::Ring, N},
    {0x00E6, "ae", Mark::None, N},
    {0x00E7, "c", Mark::Cedilla, N},
    {0x00E8, "e", Mark::Grave, N},
    {0x00E9, "e", Mark::Acute, N},
    {0x00EA, "e", Mark::Circumflex, N},
    {0x00EB, "e", Mark::Diaeresis, N},
    {0x00EC, "i", Mark::Grave, D},
    {0x00ED, "i", Mark::Acute, D},
    {0x00EE, "i", Mark::Circumflex, D},
    {0x00EF, "i", Mark::Diaeresis, D},
    {0x00F0, "d", Mark::StemBarHigh, N},
    {0x00F1, "n", Mark::Tilde, N},
    {0x00F2, "o", Mark::Grave, N},
    {0x00F3, "o", Mark::Acute, N},
    {0x00F4, "o", Mark::Circumflex, N},
    {0x00F5, "o", Mark::Tilde, N},
    {0x00F6, "o", Mark::Diaeresis, N},
    {0x00F7, "-", Mark::DotsAboveAndBelow, N},
    {0x00F8, "o", Mark::Slash, N},
    {0x00F9, "u", Mark::Grave, N},
    {0x00FA, "u", Mark::Acute, N},
    {0x00FB, "u", Mark::Circumflex, N},
    {0x00FC, "u", Mark::Diaeresis, N},
    {0x00FD, "y", Mark::Acute, N},
    {0x00FE, "th", Mark::None, N},
    {0x00FF, "y", Mark::Diaeresis, N},
    {0x0100, "A", Mark::Macron, N},
    {0x0101, "a", Mark::Macron, N},
    {0x0102, "A", Mark::Breve, N},
    {0x0103, "a", Mark::Breve, N},
    {0x0104, "A", Mark::Ogonek, N},
    {0x0105, "a", Mark::Ogonek, N},
    {0x0106, "C", Mark::Acute, N},
    {0x0107, "c", Mark::Acute, N},
    {0x0108, "C", Mark::Circumflex, N},
    {0x0109, "c", Mark::Circumflex, N},
    {0x010A, "C", Mark::DotAbove, N},
    {0x010B, "c", Mark::DotAbove, N},
    {0x010C, "C", Mark::Caron, N},
    {0x010D, "c", Mark::Caron, N},
    {0x010E, "D", Mark::Caron, N},
    {0x010F, "d", Mark::Caron, N},
    {0x0110, "D", Mark::StemBarLow, N},
    {0x0111, "d", Mark::StemBarHigh, N},
    {0x0112, "E", Mark::Macron, N},
    {0x0113, "e", Mark::Macron, N},
    {0x0114, "E", Mark::Breve, N},
    {0x0115, "e", Mark::Breve, N},
    {0x0116, "E", Mark::DotAbove, N},
    {0x0117, "e", Mark::DotAbove, N},
    {0x0118, "E", Mark::Ogonek, N},
    {0x0119, "e", Mark::Ogonek, N},
    {0x011A, "E", Mark::Caron, N},
    {0x011B, "e", Mark::Caron, N},
    {0x011C, "G", Mark::Circumflex, N},
    {0x011D, "g", Mark::Circumflex, N},
    {0x011E, "G", Mark::Breve, N},
    {0x011F, "g", Mark::Breve, N},
    {0x0120, "G", Mark::DotAbove, N},
    {0x0121, "g", Mark::DotAbove, N},
    {0x0122, "G", Mark::Cedilla, N},
    {0x0123, "g", Mark::Acute, N},
    {0x0124, "H", Mark::Circumflex, N},
    {0x0125, "h", Mark::Circumflex, N},
    {0x0126, "H", Mark::WideBar, N},
    {0x0127, "h", Mark::StemBarHigh, N},
    {0x0128, "I", Mark::Tilde, N},
    {0x0129, "i", Mark::Tilde, D},
    {0x012A, "I", Mark::Macron, N},
    {0x012B, "i", Mark::Macron, D},
    {0x012C, "I", Mark::Breve, N},
    {0x012D, "i", Mark::Breve, D},
    {0x012E, "I", Mark::Ogonek, N},
    {0x012F, "i", Mark::Ogonek, N},
    {0x0130, "I", Mark::DotAbove, N},
    {0x0131, "i", Mark::None, D},
    {0x0132, "IJ", Mark::None, N},
    {0x0133, "ij", Mark::None, N},
    {0x0134, "J", Mark::Circumflex, N},
    {0x0135, "j", Mark::Circumflex, D},
    {0x0136, "K", Mark::Cedilla, N},
    {0x0137, "k", Mark::Cedilla, N},
    {0x0138, "k", Mark::None, N},
    {0x0139, "L", Mark::Acute, N},
    {0x013A, "l", Mark::Acute, N},
    {0x013B, "L", Mark::Cedilla, N},
    {0x013C, "l", Mark::Cedilla, N},
    {0x013D, "L", Mark::Caron, N},
    {0x013E, "l", Mark::Caron, N},
    {0x013F, "L", Mark::None, N},
    {0x0140, "l", Mark::None, N},
    {0x0141, "L", Mark::StemSlant, N},
    {0x0142, "l", Mark::StemSlant, N},
    {0x0143, "N", Mark::Acute, N},
    {0x0144, "n", Mark::Acute, N},
    {0x0145, "N", Mark::Cedilla, N},
    {0x0146, "n", Mark::Cedilla, N},
    {0x0147, "N", Mark::Caron, N},
    {0x0148, "n", Mark::Caron, N},
    {0x0149, "'n", Mark::None, N},
    {0x014A, "N", Mark::None, N},
    {0x014B, "n", Mark::None, N},
    {0x014C, "O", Mark::Macron, N},
    {0x014D, "o", Mark::Macron, N},
    {0x014E, "O", Mark::Breve, N},
    {0x014F, "o", Mark::Breve, N},
    {0x0150, "O", Mark::DoubleAcute, N},
    {0x0151, "o", Mark::DoubleAcute, N},
    {0x0152, "OE", Mark::None, N},
    {0x0153, "oe", Mark::None, N},
    {0x0154, "R", Mark::Acute, N},
    {0x0155, "r", Mark::Acute, N},
    {0x0156, "R", Mark::Cedilla, N},
    {0x0157, "r", Mark::Cedilla, N},
    {0x0158, "R", Mark::Caron, N},
    {0x0159, "r", Mark::Caron, N},
    {0x015A, "S", Mark::Acute, N},
    {0x015B, "s", Mark::Acute, N},
    {0x015C, "S", Mark::Circumflex, N},
    {0x015D, "s", Mark::Circumflex, N},
    {0x015E, "S", Mark::Cedilla, N},
    {0x015F, "s", Mark::Cedilla, N},
    {0x0160, "S", Mark::Caron, N},
    {0x0161, "s", Mark::Caron, N},
    {0x0162, "T", Mark::Cedilla, N},
    {0x0163, "t", Mark::Cedilla, N},
    {0x0164, "T", Mark::Caron, N},
    {0x0165, "t", Mark::Caron, N},
    {0x0166, "T", Mark::StemBarMiddle, N},
    {0x0167, "t", Mark::StemBarMiddle, N},
    {0x0168, "U", Mark::Tilde, N},
    {0x0169, "u", Mark::Tilde, N},
    {0x016A, "U", Mark::Macron, N},
    {0x016B, "u", Mark::Macron, N},
    {0x016C, "U", Mark::Breve, N},
    {0x016D, "u", Mark::Breve, N},
    {0x016E, "U", Mark::Ring, N},
    {0x016F, "u", Mark::Ring, N},
    {0x0170, "U", Mark::DoubleAcute, N},
    {0x0171, "u", Mark::DoubleAcute, N},
    {0x0172, "U", Mark::Ogonek, N},
    {0x0173, "u", Mark::Ogonek, N},
    {0x0174, "W", Mark::Circumflex, N},
    {0x0175, "w", Mark::Circumflex, N},
    {0x0176, "Y", Mark::Circumflex, N},
    {0x0177, "y", Mark::Circumflex, N},
    {0x0178, "Y", Mark::Diaeresis, N},
    {0x0179, "Z", Mark::Acute, N},
    {0x017A, "z", Mark::Acute, N},
    {0x017B, "Z", Mark::DotAbove, N},
    {0x017C, "z", Mark::DotAbove, N},
    {0x017D, "Z", Mark::Caron, N},
    {0x017E, "z", Mark::Caron, N},
    {0x017F, "s", Mark::None, N},
    {0x0192, "f", Mark::None, N},
    {0x02C6, "", Mark::Circumflex, N},
    {0x02DC, "", Mark::Tilde, N},
    {0x2010, "-", Mark::None, N},
    {0x2011, "-", Mark::None, N},
    {0x2012, "-", Mark::None, N},
    {0x2013, "-", Mark::None, N},
    {0x2014, "--", Mark::None, N},
    {0x2018, "'", Mark::None, N},
    {0x2019, "'", Mark::None, N},
    {0x201A, ",", Mark::None, N},
    {0x201C, "\"", Mark::None, N},
    {0x201D, "\"", Mark::None, N},
    {0x201E, ",,", Mark::None, N},
    {0x2022, "", Mark::MiddleDot, N},
    {0x2026, "...", Mark::None, N},
    {0x2030, "%", Mark::None, N},
    {0x2039, "<", Mark::None, N},
    {0x203A, ">", Mark::None, N},
    {0x2070, "0", Mark::None, Form::Superscript},
    {0x2074, "4", Mark::None, Form::Superscript},
    {0x2075, "5", Mark::None, Form::Superscript},
    {0x2076, "6", Mark::None, Form::Superscript},
    {0x2077, "7", Mark::None, Form::Superscript},
    {0x2078, "8", Mark::None, Form::Superscript},
    {0x2079, "9", Mark::None, Form::Superscript},
    {0x207A, "+", Mark::None, Form::Superscript},
    {0x207B, "-", Mark::None, Form::Superscript},
    {0x2080, "0", Mark::None, Form::Subscript},
    {0x2081, "1", Mark::None, Form::Subscript},
    {0x2082, "2", Mark::None, Form::Subscript},
    {0x2083, "3", Mark::None, Form::Subscript},
    {0x2084, "4", Mark::None, Form::Subscript},
    {0x2085, "5", Mark::None, Form::Subscript},
    {0x2086, "6", Mark::None, Form::Subscript},
    {0x2087, "7", Mark::None, Form::Subscript},
    {0x2088, "8", Mark::None, Form::Subscript},
    {0x2089, "9", Mark::None, Form::Subscript},
    {0x20AC, "EUR", Mark::None, N},
    {0x2122, "TM", Mark::None, Form::Superscript},
    {0x2212, "-", Mark::None, N},
};

const Composition* findComposition(unsigned int code) {
    const Composition* end = std::end(kCompositions);
    const Composition* found = std::lower_bound(std::begin(kCompositions), end, code,
                                                [](const Composition& c, unsigned int value) { return c.code < value; });
    return found != end && found->code == code ? found : nullptr;
}

// A polyline of a mark in glyph units, y upwards.
struct MarkLine {
    std::vector<float> points;  // x, y pairs
};

// The small dot of the fonts ("i", "."): a diamond of one unit around (cx, cy).
MarkLine dotAt(float cx, float cy) { return {{cx, cy + 1, cx - 1, cy, cx, cy - 1, cx + 1, cy, cx, cy + 1}}; }

MarkLine ringAt(float cx, float cy, float r) {
    MarkLine ring;
    for (int k = 0; k <= 8; ++k) {
        const float t = float(k) * 0.7853982f;
        ring.points.push_back(cx + r * std::sin(t));
        ring.points.push_back(cy + r * std::cos(t));
    }
    return ring;
}

// The lines of a mark drawn above a letter, about its middle, from the height just over it.
std::vector<MarkLine> marksAbove(Mark mark) {
    switch (mark) {
    case Mark::Acute: return {{{-1, 0, 2, 4}}};
    case Mark::Grave: return {{{1, 0, -2, 4}}};
    case Mark::Circumflex: return {{{-3, 0, 0, 3, 3, 0}}};
    case Mark::Caron: return {{{-3, 3, 0, 0, 3, 3}}};
    case Mark::Tilde: return {{{-4, 0, -3, 2, -1, 2, 1, 0, 3, 0, 4, 2}}};
    case Mark::Diaeresis: return {dotAt(-3, 1), dotAt(3, 1)};
    case Mark::Ring: return {ringAt(0, 2, 2)};
    case Mark::Macron: return {{{-4, 1, 4, 1}}};
    case Mark::Breve: return {{{-3, 3, -2, 1, 0, 0, 2, 1, 3, 3}}};
    case Mark::DotAbove: return {dotAt(0, 1)};
    case Mark::DoubleAcute: return {{{-3, 0, -1, 4}}, {{1, 0, 3, 4}}};
    default: return {};
    }
}

bool isAbove(Mark mark) { return mark >= Mark::Acute && mark <= Mark::DoubleAcute; }

// The box of a letter's strokes, in output units, y upwards from the baseline.
struct LetterBox {
    bool any = false;
    float minX = 0, maxX = 0, top = 0;
    float stemX = 0;  // x of the first point: the stem of the letters that take a bar
};

// The strokes of one character, built at angle 0 in output units (y upwards from the
// baseline, x from the left bearing).
struct Strokes {
    std::vector<float> x, y;
    float width = 0;
    bool filled = false;
};

constexpr int kBaseCapacity = 250;

// Appends base character c at (shiftX, shiftY), scaled to height h; its advance is added to
// the width. Runs lying wholly above `dropAbove` are left out (the dot of a dotless i).
void appendBase(Strokes& s, char c, int n, int i, float h, float shiftX, float shiftY, float dropAbove) {
    const float marker = gKrtTextState.penUpMarker;
    float xs[kBaseCapacity], ys[kBaseCapacity];
    int np = 0;
    float w = 0;
    qlgchr(c, n, i, h, 0, kBaseCapacity, xs, ys, np, w);
    np = std::min(np, kBaseCapacity);
    if (np >= 2 && xs[0] == marker) s.filled = true;
    // Runs between markers; a run is kept unless every point of it is above dropAbove.
    int k = 0;
    while (k < np) {
        if (xs[k] == marker) {
            ++k;
            continue;
        }
        int end = k;
        bool keep = false;
        while (end < np && xs[end] != marker) {
            if (ys[end] <= dropAbove) keep = true;
            ++end;
        }
        if (keep) {
            s.x.push_back(marker);
            s.y.push_back(0);
            for (int p = k; p < end; ++p) {
                s.x.push_back(xs[p] + shiftX);
                s.y.push_back(ys[p] + shiftY);
            }
        }
        k = end;
    }
    s.width += w;
}

LetterBox boxOf(const Strokes& s) {
    const float marker = gKrtTextState.penUpMarker;
    LetterBox box;
    for (size_t k = 0; k < s.x.size(); ++k) {
        if (s.x[k] == marker) continue;
        if (!box.any) {
            box.any = true;
            box.minX = box.maxX = box.stemX = s.x[k];
            box.top = s.y[k];
            continue;
        }
        box.minX = std::min(box.minX, s.x[k]);
        box.maxX = std::max(box.maxX, s.x[k]);
        box.top = std::max(box.top, s.y[k]);
    }
    return box;
}

// Adds a mark line: a stroke, or for a filled font a thin outline around each of its segments.
void appendLine(Strokes& s, const std::vector<float>& points, float unit) {
    const float marker = gKrtTextState.penUpMarker;
    if (points.size() < 4) return;
    if (!s.filled) {
        s.x.push_back(marker);
        s.y.push_back(0);
        for (size_t k = 0; k + 1 < points.size(); k += 2) {
            s.x.push_back(points[k]);
            s.y.push_back(points[k + 1]);
        }
        return;
    }
    const float half = 0.6f * unit;
    for (size_t k = 0; k + 3 < points.size(); k += 2) {
        const float x0 = points[k], y0 = points[k + 1], x1 = points[k + 2], y1 = points[k + 3];
        const float length = std::hypot(x1 - x0, y1 - y0);
        if (length <= 0) continue;
        const float nx = -(y1 - y0) / length * half, ny = (x1 - x0) / length * half;
        const float outline[8] = {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny};
        s.x.push_back(marker);
        s.y.push_back(0);
        for (int p = 0; p < 8; p += 2) {
            s.x.push_back(outline[p]);
            s.y.push_back(outline[p + 1]);
        }
    }
}

// A mark line given in glyph units about (ox, oy) in output units.
void appendMarkLine(Strokes& s, const MarkLine& line, float ox, float oy, float unit) {
    std::vector<float> points(line.points.size());
    for (size_t k = 0; k + 1 < points.size(); k += 2) {
        points[k] = ox + line.points[k] * unit;
        points[k + 1] = oy + line.points[k + 1] * unit;
    }
    appendLine(s, points, unit);
}

void appendMark(Strokes& s, Mark mark, float unit, const LetterBox& letter) {
    const LetterBox box = letter.any ? letter : LetterBox{true, 0, s.width, 0, s.width / 2};
    const float middle = (box.minX + box.maxX) / 2;
    if (isAbove(mark)) {
        // A sign alone (a spacing accent) stands where a capital's accent would.
        const float over = letter.any ? box.top + 2 * unit : 14 * unit;
        for (const MarkLine& line : marksAbove(mark)) appendMarkLine(s, line, middle, over, unit);
        return;
    }
    const float u = unit, top = box.top;
    switch (mark) {
    case Mark::Cedilla:
        appendMarkLine(s, {{0, 0, 0, -2, 2, -3, 2, -4, 1, -5, -1, -5}}, middle, 0, u);
        break;
    case Mark::Ogonek:
        appendMarkLine(s, {{1, 0, -1, -2, -1, -4, 0, -5, 2, -5}}, box.maxX - 2 * u, 0, u);
        break;
    case Mark::Slash:
        appendLine(s, {box.minX - u, -u, box.maxX + u, top + u}, u);
        break;
    case Mark::StemBarLow:
        appendLine(s, {box.stemX - 3 * u, 0.45f * top, box.stemX + 4 * u, 0.45f * top}, u);
        break;
    case Mark::StemBarMiddle:
        appendLine(s, {box.stemX - 4 * u, 0.5f * top, box.stemX + 4 * u, 0.5f * top}, u);
        break;
    case Mark::StemBarHigh:
        appendLine(s, {box.stemX - 3 * u, 0.82f * top, box.stemX + 3 * u, 0.82f * top}, u);
        break;
    case Mark::WideBar:
        appendLine(s, {box.minX - u, 0.62f * top, box.maxX + u, 0.62f * top}, u);
        break;
    case Mark::StemSlant:
        appendLine(s, {box.stemX - 3 * u, 0.3f * top, box.stemX + 4 * u, 0.6f * top}, u);
        break;
    case Mark::Descender:
        appendLine(s, {box.minX, top, box.minX, -7 * u}, u);
        break;
    case Mark::Degree:
        appendMarkLine(s, ringAt(0, 17, 3), s.width / 2, 0, u);
        break;
    case Mark::MiddleDot:
        appendMarkLine(s, dotAt(0, 7), s.width / 2, 0, u);
        break;
    case Mark::BarBelow:
        appendLine(s, {box.minX, -2 * u, box.maxX, -2 * u}, u);
        break;
    case Mark::DotsAboveAndBelow:
        appendMarkLine(s, dotAt(0, 14), middle, 0, u);
        appendMarkLine(s, dotAt(0, 4), middle, 0, u);
        break;
    default:
        break;
    }
}

// The advance of a sign drawn by its mark alone, in glyph units.
float signWidth(Mark mark) { return mark == Mark::Degree ? 12.0f : 8.0f; }

// The height of the top of "x" in the current font: the dot of a dotless i is what lies
// above it.
float xHeight(int n, int i, float h) {
    Strokes x;
    appendBase(x, 'x', n, i, h, 0, 0, 1e30f);
    const LetterBox box = boxOf(x);
    return box.any ? box.top : 0.5f * h;
}

}  // namespace

void qlgcod(unsigned int code, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w) {
    if (code < 128) {
        qlgchr(static_cast<char>(code), n, i, h, a, m, x, y, np, w);
        return;
    }
    const Composition* composition = findComposition(code);
    if (composition == nullptr) {
        // As the fonts do for a character they lack.
        qlgchr(' ', n, i, h, a, m, x, y, np, w);
        return;
    }
    const bool small = composition->form == Form::Superscript || composition->form == Form::Subscript;
    const float height = small ? 0.62f * std::fabs(h) : std::fabs(h);
    const float lift = composition->form == Form::Superscript ? 0.45f * std::fabs(h)
                       : composition->form == Form::Subscript ? -0.22f * std::fabs(h)
                                                              : 0.0f;
    const float unit = height / 21.0f;
    const size_t letters = std::strlen(composition->base);
    // The letters of a ligature are one character: only its first letter's left bearing and
    // its last letter's right one are trimmed, as the character's would be.
    auto place = [&](size_t k, int& count, int& position) {
        const bool first = k == 0, last = k + 1 == letters;
        count = first && last ? n : first ? i + 1 : last && i == n ? 2 : 3;
        position = first ? i : 2;
    };
    if (h < 0) {
        // The width only.
        float width = 0;
        for (size_t k = 0; k < letters; ++k) {
            float part = 0;
            int points = 0, count = 0, position = 0;
            place(k, count, position);
            qlgchr(composition->base[k], count, position, -height, 0, m, x, y, points, part);
            width += part;
        }
        if (letters == 0) width = signWidth(composition->mark) * unit;
        np = 1;
        w = width;
        return;
    }

    Strokes s;
    const float dropAbove = composition->form == Form::Dotless ? xHeight(n, i, height) + 0.5f * unit : 1e30f;
    for (size_t k = 0; k < letters; ++k) {
        int count = 0, position = 0;
        place(k, count, position);
        appendBase(s, composition->base[k], count, position, height, s.width, lift, dropAbove);
    }
    if (letters == 0) s.width = signWidth(composition->mark) * unit;
    const LetterBox box = boxOf(s);
    if (composition->mark != Mark::None) {
        // The mark is placed by the letter as drawn at its baseline, then lifted with it.
        Strokes marks;
        marks.filled = s.filled;
        marks.width = s.width;
        LetterBox atBaseline = box;
        atBaseline.top -= lift;
        appendMark(marks, composition->mark, unit, atBaseline);
        for (size_t k = 0; k < marks.x.size(); ++k) {
            const bool pen = marks.x[k] == gKrtTextState.penUpMarker;
            s.x.push_back(marks.x[k]);
            s.y.push_back(pen ? 0.0f : marks.y[k] + lift);
        }
    }

    const float marker = gKrtTextState.penUpMarker;
    // A stroked glyph starts at its first point; a filled one with the marker of its first
    // outline, as the fonts give them.
    size_t first = 0;
    if (!s.filled) {
        while (first < s.x.size() && s.x[first] == marker) ++first;
    }
    const float radians = a * 0.017453292f;
    const float sine = std::sin(radians), cosine = std::cos(radians);
    const bool turn = a != 0;
    np = 0;
    for (size_t k = first; k < s.x.size() && np < m; ++k, ++np) {
        if (s.x[k] == marker) {
            x[np] = marker;
            y[np] = 0;
            continue;
        }
        x[np] = turn ? s.x[k] * cosine - s.y[k] * sine : s.x[k];
        y[np] = turn ? s.x[k] * sine + s.y[k] * cosine : s.y[k];
    }
    if (np == 0 && m >= 1) {
        // Nothing to draw: the blank's one marker point.
        x[0] = marker;
        y[0] = 0;
        np = 1;
    }
    w = s.width;
}

TextCharacters::TextCharacters(const char* text, int count) : bytes_(text), count_(std::max(count, 0)) {
    for (int k = 0; k < count_; ++k) {
        if (static_cast<unsigned char>(text[k]) >= 128) {
            TextReading reading = readText(text, static_cast<size_t>(count_));
            codes_ = std::move(reading.codePoints);
            ascii_ = false;
            if (static_cast<int>(codes_.size()) != count_) {
                for (size_t start : reading.starts) starts_.push_back(static_cast<int>(start));
            }
            break;
        }
    }
}
