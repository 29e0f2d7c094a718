// Stroke text: measuring and drawing one string at a page point, and SRFTXC's multi-line text
// at map points on the current surface (a symbol at each point, lines stacked by the line
// spacing, numeric lines lined up on their decimal point, hidden or null points skipped,
// overlap protection).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/field_def.h"
#include "krtdev/krt_internal.h"

namespace {
// The loops in qlptxt compare coordinates with this by exact equality, which works because
// state.penUpMarker is given the same float constant and no arithmetic is done on the marker.
constexpr float kTextPenUp = -98765.0f;  // the pen-up marker while text is laid out
constexpr int kGlyphCapacity = 250;       // points asked for per character
const float kTextDegreesToRadians = 0.01745329f;
// Null means no notifications; qlptxt reads this anew for every character.
KrtCharacterHook gCharacterHook = nullptr;
}  // namespace

void krtSetCharacterHook(KrtCharacterHook hook) { gCharacterHook = hook; }

// ---------------------------------------------------------------------------- measuring and drawing
namespace {
// The width of the widest line of the characters at `height`.
float charactersWidth(const TextCharacters& characters, float height) {
    // `line` collects advances since the last newline and `result` keeps the largest finished
    // line. Text without characters yields 0.
    float result = 0, line = 0;
    float xs[kGlyphCapacity], ys[kGlyphCapacity];
    const int n = characters.size();
    for (int i = 1; i <= n; ++i) {
        const unsigned int c = characters[i - 1];
        if (c == '\n') {
            result = std::max(result, line);
            line = 0;
            continue;
        }
        // Width only: each source that defines the character replaces the width.
        float w = 0;
        int np = 0;
        qlgcod(c, n, i, -height, 0, kGlyphCapacity, xs, ys, np, w);
        line += w;
    }
    // The last line has no newline to close it, so it is compared here. With "AB\nCDE" the loop
    // only records AB; CDE is still in `line`.
    return std::max(result, line);
}
}  // namespace

void qltxsz(const char* text, int count, float height, float& width) {
    width = charactersWidth(TextCharacters(text, count), height);
}

// Places the string by turning the anchor into a starting point on the baseline, then walks along
// that baseline one character at a time. The pen is never moved down for a newline, so callers
// should pass a single line, as drawMultilineText does.
void qlptxt(float x, float y, int anchor, int style, const char* text, int count, float angle) {
    KrtTextState& state = gKrtTextState;
    // Set before the glyphs are fetched, because the drawing loop looks for exactly this value in
    // xs. It stays set in the shared state afterwards.
    state.penUpMarker = kTextPenUp;
    float height = 0;
    qlchgt(style, height);
    const float radians = angle * kTextDegreesToRadians;
    const float s = std::sin(radians), c = std::cos(radians);
    const TextCharacters characters(text, count);
    float width = charactersWidth(characters, height);
    const int n = characters.size();
    const int weight = state.itxwgt;
    // Sideways step between the passes of a heavier stroke: a tenth of the text height, capped at
    // 0.008 times pmufac so that large text does not spread its strokes too far apart.
    const float d = std::min(0.1f * height, 0.008f * gKrtFrameState.pmufac);
    // Must match the extra advance added per character below, or centred and right-hand anchors
    // drift. With weight 3, five characters and d = 0.01 the width grows by 2 * 5 * 0.01 = 0.1.
    width += float(weight - 1) * float(n) * d;

    // The anchor's point of the text box (width x height) lies at (x, y).
    float dx = -width, dy = -height;  // 9 and any other value: upper right
    // Anchors run left, centre, right from the bottom row (1 to 3) through the middle (4 to 6) to
    // the top (7 to 9). For anchor 5 and a 2 by 1 box the offset to the lower left corner is (-1,
    // -0.5).
    switch (anchor) {
    case 1: dx = 0; dy = 0; break;
    case 2: dx = -width / 2; dy = 0; break;
    case 3: dx = -width; dy = 0; break;
    case 4: dx = 0; dy = -height / 2; break;
    case 5: dx = -width / 2; dy = -height / 2; break;
    case 6: dx = -width; dy = -height / 2; break;
    case 7: dx = 0; dy = -height; break;
    case 8: dx = -width / 2; dy = -height; break;
    default: break;
    }
    // The offset is rotated with the text, so the anchor holds at any angle. At 90 degrees, dx =
    // -2 and dy = 0 start the text 2 below y instead of 2 left of x.
    float px = x + c * dx - s * dy;
    float py = y + s * dx + c * dy;

    float xs[kGlyphCapacity], ys[kGlyphCapacity];
    for (int j = 1; j <= n; ++j) {
        int np = 0;
        float w = 0;
        const unsigned int code = characters[j - 1];
        // Copied so that the opening and closing calls for this character reach the same function,
        // even if the hook is replaced in between.
        const KrtCharacterHook hook = gCharacterHook;
        if (hook != nullptr) hook(true, static_cast<int>(code));
        qlgcod(code, n, j, height, angle, kGlyphCapacity, xs, ys, np, w);
        // Keeps the loops inside the local arrays should the reported count exceed their capacity.
        np = std::min(np, kGlyphCapacity);
        if (np >= 2 && xs[0] == kTextPenUp) {
            // A filled font: the markers separate closed outlines; the weight does not apply.
            for (int k = 1; k < np; ++k) {
                if (xs[k] == kTextPenUp)
                    qliplt(0, 0, 12);
                else
                    qliplt(px + xs[k], py + ys[k], 11);
            }
            // Closes the last outline, which has no marker after it. The points marker, A, B, C,
            // marker, D, E, F give three 11s, a 12, three 11s and this final 12.
            qliplt(0, 0, 12);
        } else if (np >= 2) {
            // Redraws the whole glyph once per unit of weight, each pass shifted by d along the
            // baseline. A weight below 1 draws no strokes.
            for (int pass = 0; pass < weight; ++pass) {
                const float shiftX = c * float(pass) * d, shiftY = s * float(pass) * d;
                bool move = true;
                for (int k = 0; k < np; ++k) {
                    if (xs[k] == kTextPenUp) {
                        move = true;
                        continue;
                    }
                    // Code 2 moves to the point and 1 draws to it. Each pass starts with a move,
                    // so no line joins it to the previous pass or glyph.
                    qliplt(px + xs[k] + shiftX, py + ys[k] + shiftY, move ? 2 : 1);
                    move = false;
                }
            }
        }
        // Outside the drawing branches, so a character without points, such as a gap, still gets
        // its closing call.
        if (hook != nullptr) {
            qlpbnd();
            hook(false, static_cast<int>(code));
        }
        const float advance = w + float(weight - 1) * d;
        px += advance * c;
        py += advance * s;
    }
}

// ---------------------------------------------------------------------------- lines of a text
char* nextTextLine(char* text) {
    // The position survives between calls: pass the text once, then null until null comes back.
    // Starting a second text abandons the first, and the buffer must stay alive and writable
    // meanwhile. Not usable from several threads at once.
    static char* rest = nullptr;
    static bool first = false;
    if (text != nullptr) {
        rest = text;
        first = true;
    }
    if (rest == nullptr) return nullptr;
    // A blank remainder ends the sequence, but a blank first line is still returned, so any
    // non-null text yields at least one line. Blank lines between filled ones are kept.
    if (!first && isBlank(rest)) {
        rest = nullptr;
        return nullptr;
    }
    first = false;
    char* line = rest;
    char* newline = std::strchr(rest, '\n');
    if (newline != nullptr) {
        *newline = '\0';
        // The newline has become a terminator, so the returned line is a string of its own inside
        // the caller's buffer.
        rest = newline + 1;
    } else {
        rest = nullptr;
    }
    return line;
}

namespace {
// An empty range counts as blank. The cast is needed because isspace is undefined for negative
// char values.
bool blankRange(const char* begin, const char* end) {
    return std::all_of(begin, end, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}
}  // namespace

// Returns at least 1, even for an empty text. For "A\nB\n" the first newline has B after it and
// counts, the second has nothing after it and stops the loop, giving 2.
int countTextLines(int count, const char* text) {
    int lines = 1;
    for (int i = 0; i < count; ++i) {
        if (text[i] != '\n') continue;
        if (blankRange(text + i + 1, text + count)) break;
        lines += 1;
    }
    return lines;
}

// Tests characters, not syntax: "1-2" or a lone "-" passes, while a space or an exponent fails.
// Empty text gives 0, unlike in alignNumericLines.
int isNumericText(int count, const char* text) {
    if (count < 1) return 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+') return 0;
    }
    return 1;
}

int alignNumericLines(const char* text, int count, int mode, float height, float& offset,
                      float& gap) {
    // The reference line is the first numeric line; an empty line counts as numeric, the
    // empty rest after a final newline is no line.
    int numeric = 0, referenceStart = -1, referenceLength = 0;
    // Stops at the second numeric line, since alignment needs just two and the first one alone
    // sets the reference.
    for (int start = 0; start < count && numeric < 2;) {
        int end = start;
        while (end < count && text[end] != '\n') ++end;
        const int length = end - start;
        const bool isNumeric = length == 0 || isNumericText(length, text + start) != 0;
        if (isNumeric) {
            if (numeric == 0) {
                referenceStart = start;
                referenceLength = length;
            }
            numeric += 1;
        }
        start = end + 1;
    }
    // Nothing to line up; offset and gap are left as the caller set them.
    if (numeric < 2) return 0;

    float dot = 0;
    qltxsz(".", 1, height, dot);
    gap = 2 * dot;
    const char* reference = text + referenceStart;
    // The search is bounded by the line's length, so a point in a later line is not found and the
    // text needs no terminator.
    const char* point = static_cast<const char*>(std::memchr(reference, '.', size_t(referenceLength)));
    float whole = 0, referenceWidth = 0;
    qltxsz(text, count, height, whole);
    qltxsz(reference, referenceLength, height, referenceWidth);
    if (point != nullptr) {
        // Counts the characters up to and including the point: 3 for "12.5", so `before` measures
        // "12." and `after` measures "5".
        const int q = int(point - reference) + 1;
        float before = 0, after = 0;
        qltxsz(reference, q, height, before);
        qltxsz(point + 1, referenceLength - q, height, after);
        // The offset is where the part ending in the point stops, measured along the baseline.
        // With whole = 10, referenceWidth = 4, before = 3 and after = 1, mode 1 gives 9, mode 2
        // gives 1 and mode 3 gives -1 - gap, so that the decimals, starting at offset + gap, end
        // at 0.
        offset = mode == 1 ? whole - referenceWidth + before : mode == 2 ? before - referenceWidth / 2 : -after - gap;
    } else {
        offset = mode == 1 ? whole : mode == 2 ? -referenceWidth / 2 : 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------- SRFTXC
void srftxcWork(float* x, float* y, int count, int lineNumber, int textStyle, const char* text,
                int charCount, float* elevations, int columns, int rows, int* work, int workSize) {
    qlpbnd();
    drawMultilineText(x, y, count, lineNumber, textStyle, text, charCount, elevations, columns,
                      rows, work, workSize);
}

namespace {
// One piece of a line: its text, the anchor of qlptxt and the offset along the baseline.
struct TextPiece {
    std::string text;
    // Only the bottom anchors 1 to 3 are used, so dy below is the height of a line's lower edge.
    int anchor;
    float dx;
};
}  // namespace

// The anchor here tells where the text lies as seen from the point, the reverse of qlptxt: 1 to 3
// put it below, 7 to 9 above, 1, 4, 7 to the left and 3, 6, 9 to the right.
void drawMultilineText(const float* x, const float* y, int count, int lineNumber, int textStyle,
                       const char* text, int charCount, const float* elevations, int columns,
                       int rows, int* work, int workSize) {
    const KrtTextState& state = gKrtTextState;
    const int lines = countTextLines(charCount, text);
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    int ncol = 0, nrow = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    qlgxyg(ncol, xmin, xmax, nrow, ymin, ymax);
    const int lineMode = gKrtSectionState.surfaceKind;
    int iflnul = 0;
    float nullValue = 0, tolerance = 0;
    if (lineMode > 2) qlgnul(iflnul, nullValue, tolerance);
    float height = 0;
    qlchgt(textStyle, height);
    const float spacing = state.spcln;
    const float lineStep = (spacing + 1) * height;
    // With height 0.2 and spacing 0.5 the step is 0.3, so three lines take 0.2 + 2 * 0.3 = 0.8.
    const float blockHeight = lines == 1 ? height : height + float(lines - 1) * lineStep;
    const int anchor = state.itanch;
    const bool withSymbol = state.itpsym != 0;
    // Any nonzero symbol reserves this room, though drawing one needs a positive number; a
    // negative value leaves the gap alone.
    const float clearance = withSymbol ? spacing * height : 0.0f;
    const float t = state.txtang * kTextDegreesToRadians;
    const float sine = std::sin(t), cosine = std::cos(t);

    // The lines, and the decimal alignment of their numeric ones; the caller's text stays
    // untouched.
    std::vector<std::string> textLines;
    int aligned = 0;
    float offset = 0, gap = 0;
    if (lines >= 2) {
        const int mode = anchor % 3 == 0 ? 1 : anchor % 3 == 2 ? 2 : 3;
        aligned = alignNumericLines(text, charCount, mode, height, offset, gap);
        // nextTextLine writes terminators into its buffer, hence a terminated copy.
        std::vector<char> copy(text, text + charCount);
        copy.push_back('\0');
        for (char* line = nextTextLine(copy.data()); line != nullptr; line = nextTextLine(nullptr))
            textLines.emplace_back(line);
    } else {
        textLines.emplace_back(text, size_t(std::max(charCount, 0)));
    }

    for (int k = 0; k < count; ++k) {
        float wx = x[k] - originX, wy = y[k] - originY;
        for (size_t l = 0; l < textLines.size(); ++l) {
            const std::string& line = textLines[l];
            float z = 0;
            if (lineMode > 2) {
                int status = 1;
                qldhgt(wx, wy, elevations, columns, rows, ncol, xmin, xmax, nrow, ymin, ymax, 0, nullptr,
                       nullptr, z, iflnul, nullValue, tolerance, status);
                // Status starts at 1, so a point is skipped unless qldhgt reports success with 0.
                if (status != 0) continue;
            }
            float px = 0, py = 0;
            int visibility = 0;
            qlsloc(&wx, &wy, &z, 1, &px, &py, &visibility, elevations, columns, rows, work, workSize);
            // Hidden points pass only for surface kind 1 with hiddenText set to 1.
            if (visibility != 1 && !(lineMode == 1 && state.hiddenText == 1)) continue;

            if (l == 0) {
                // Drawn with the first line of text and for lineNumber 1 alone, so calls adding
                // further lines at the same points do not repeat the symbol.
                if (lineNumber == 1 && state.itpsym > 0) qlpsym(px, py, state.itpsym, textStyle);
                if (charCount < 1) break;
            }
            // Vertical offset of this line from the point.
            float dy = 0;
            if (anchor >= 7) {
                // Raises the first line so that the last one ends up just `clearance` above the
                // point.
                dy = clearance + (lines >= 2 ? blockHeight - height : 0.0f);
            } else if (anchor >= 4) {
                // Centres the block: with height 0.2, step 0.3 and three lines, dy is 0.2, -0.1
                // and -0.4, covering -0.4 to 0.4.
                dy = -height / 2 + (lines >= 2 ? blockHeight / 2 - height / 2 : 0.0f);
            } else {
                dy = -clearance - height;
            }
            if (lineNumber > 1) dy -= float(lineNumber - 1) * lineStep;
            dy -= float(l) * lineStep;

            // The pieces: a numeric line with a decimal point is split after the point.
            std::vector<TextPiece> pieces;
            const bool numeric = aligned && isNumericText(int(line.size()), line.c_str());
            const size_t point = numeric ? line.find('.') : std::string::npos;
            if (!numeric) {
                if (anchor % 3 == 0)
                    pieces.push_back({line, 1, clearance});
                else if (anchor % 3 == 1)
                    pieces.push_back({line, 3, -clearance});
                else
                    pieces.push_back({line, 2, 0.0f});
            } else if (point == std::string::npos) {
                // Ends where the whole-number parts of the other numeric lines end, so units stay
                // under units.
                pieces.push_back({line, 3, offset - clearance});
            } else {
                pieces.push_back({line.substr(0, point + 1), 3, offset - clearance});
                pieces.push_back({line.substr(point + 1), 1, offset + gap});
            }

            for (const TextPiece& piece : pieces) {
                const float tx = px + cosine * piece.dx - sine * dy;
                const float ty = py + sine * piece.dx + cosine * dy;
                const int length = int(piece.text.size());
                if (state.iflovp != 0) {
                    float width = 0;
                    qltxsz(piece.text.c_str(), length, height, width);
                    // Moves from the piece's anchor to its middle, because the overlap calls are
                    // given a centre.
                    const float ox = piece.anchor == 1 ? width / 2 : piece.anchor == 2 ? 0.0f : -width / 2;
                    const float cx = tx + cosine * ox - sine * height / 2;
                    const float cy = ty + sine * ox + cosine * height / 2;
                    if (state.iflovp == 1) {
                        int result = 0;
                        qlochk(cx, cy, blockHeight, width, sine, cosine, result);
                        // Drops just this piece; the other half of a split number is checked
                        // separately.
                        if (result != 0) continue;
                    }
                    // Reached for any nonzero iflovp, so values other than 1 record the box
                    // without testing it.
                    qloset(cx, cy, blockHeight, width, sine, cosine);
                }
                qlptxt(tx, ty, piece.anchor, textStyle, piece.text.c_str(), length, state.txtang);
            }
        }
    }
}
