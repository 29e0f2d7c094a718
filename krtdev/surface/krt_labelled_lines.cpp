// Labelled lines: while the labelled-line flag is set, the pen of draped lines collects its
// page points instead of drawing them; each collected piece is resampled into short steps, the
// label positions are chosen on stretches long and straight enough that do not run too
// steeply up or down the page, the line is drawn up to each label, the characters are laid
// one by one along the curve, and the line goes on from the end of the label.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "krtdev/krt_text.h"
#include "krtdev/surface/krt_surface.h"
#include "platform/text_encoding.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegrees = 57.29578f;
constexpr int kPenPoints = 100;
constexpr int kLinePoints = 250;
constexpr float kMergeDistance = 0.001f;
constexpr float kResampleStep = 0.25f;
constexpr float kTickHalf = 0.015f;

float labelHeight(int style) {
    float height = 0;
    qlchgt(style, height);
    return height;
}

}  // namespace

// ---------------------------------------------------------------------------- collecting
void qldpnt(int op, float x, float y, int type) {
    KrtLineStyles& s = gKrtLineStyles;
    if (s.labelFlag == 0) {
        qlepnt(op, x, y, type);
        return;
    }
    auto handOn = [&] {
        qllne1(s.labelPenX, s.labelPenY, s.labelPenCount, s.labelPenType, s.labelCount,
               s.labelText, s.labelStyle, s.labelTick);
    };
    if (op <= 0) {
        // A piece goes out when the next one starts or the buffer fills, so the last piece of a
        // drawing waits in the buffer until another call with op <= 0. A piece of one point has no
        // length and is dropped.
        if (s.labelPenCount > 1) handOn();
        s.labelPenX[0] = x;
        s.labelPenY[0] = y;
        s.labelPenCount = 1;
        return;
    }
    // Stored by drawing calls alone, so a piece flushed by a new start above still goes out with
    // its own type. If the type changes within a piece, the latest one applies to the whole piece.
    s.labelPenType = type;
    if (s.labelPenCount == kPenPoints) {
        handOn();
        // The last point is repeated as the first of the next piece so that the line has no break.
        // Label distances are counted afresh from there, because qllinw handles each piece by
        // itself.
        s.labelPenX[0] = s.labelPenX[kPenPoints - 1];
        s.labelPenY[0] = s.labelPenY[kPenPoints - 1];
        s.labelPenCount = 1;
    }
    const int n = s.labelPenCount;
    // The comparison is with the last point kept, so a run of tiny moves still adds a point once
    // their sum reaches 0.001 in x or y.
    if (n > 0 && std::fabs(x - s.labelPenX[n - 1]) < kMergeDistance &&
        std::fabs(y - s.labelPenY[n - 1]) < kMergeDistance)
        return;
    s.labelPenX[n] = x;
    s.labelPenY[n] = y;
    s.labelPenCount = n + 1;
}

// ---------------------------------------------------------------------------- resampling
void qllne1(const float* x, const float* y, int n, int type, int count, const char* text,
            int style, int tick) {
    if (n < 2) return;
    qllinv(0, x[0], y[0], type, count, text, style, tick);
    for (int k = 0; k + 1 < n; ++k) {
        const float dx = x[k + 1] - x[k], dy = y[k + 1] - y[k];
        // Adding 1 before truncation gives at least one step and keeps the steps within 0.25 in
        // |dx| + |dy|. For dx = 0.6 and dy = 0.3, 0.9 / 0.25 + 1 = 4.6, so there are 4 steps of
        // 0.225.
        const int steps = int((std::fabs(dx) + std::fabs(dy)) / kResampleStep + 1);
        for (int s = 1; s <= steps; ++s)
            qllinv(1, x[k] + dx * float(s) / float(steps), y[k] + dy * float(s) / float(steps),
                   type, count, text, style, tick);
    }
    qllinv(2, 0, 0, type, count, text, style, tick);
}

// An op of 0 or less starts a line, 1 adds a point, and a larger op lays out what is collected,
// ignoring x and y. Without that closing call the points since the last full buffer would not be
// drawn.
void qllinv(int op, float x, float y, int type, int count, const char* text, int style,
            int tick) {
    KrtLineStyles& s = gKrtLineStyles;
    if (op <= 0) {
        s.labelLineX[0] = x;
        s.labelLineY[0] = y;
        s.labelLineCount = 1;
    } else if (op == 1) {
        if (s.labelLineCount == kLinePoints) {
            qllinw(s.labelLineX, s.labelLineY, kLinePoints, type, count, text, style, tick);
            s.labelLineX[0] = s.labelLineX[kLinePoints - 1];
            s.labelLineY[0] = s.labelLineY[kLinePoints - 1];
            s.labelLineCount = 1;
        }
        s.labelLineX[s.labelLineCount] = x;
        s.labelLineY[s.labelLineCount] = y;
        ++s.labelLineCount;
    } else {
        qllinw(s.labelLineX, s.labelLineY, s.labelLineCount, type, count, text, style, tick);
    }
}

// ---------------------------------------------------------------------------- one line
void qllinf(const float* x, const float* y, int n, int type) {
    if (n < 2) return;
    qlepnt(0, x[0], y[0], type);
    for (int k = 1; k < n; ++k) qlepnt(1, x[k], y[k], type);
}

// Works in rounds: find a place, check that the label fits, draw the line up to it, lay the label,
// go on from its end. Both breaks come before the round draws anything, so the final qllinf still
// has the whole rest of the line to draw from `start`.
void qllinw(const float* xs, const float* ys, int n, int type, int count, const char* text,
            int style, int tick) {
    if (n < 1) return;
    const float* lengths = gKrtLineStyles.labelledLineLengths;
    KrtLineStyles& s = gKrtLineStyles;
    // The label keeps at most 256 bytes, of whole characters in the label's own reading, and
    // is measured and placed as kept.
    const std::string whole = count > 0 ? std::string(text, static_cast<size_t>(count)) : std::string();
    const std::string kept = textPrefixWithinBytes(whole, 256);
    // The pen passes labelText itself as `text`, so the bytes go through the strings above before
    // they overwrite their source. With the closing zero, labelText needs room for 257 bytes.
    std::copy(kept.begin(), kept.end(), s.labelText);
    s.labelText[kept.size()] = 0;
    s.labelCount = static_cast<int>(kept.size());
    s.labelStyle = style;
    text = s.labelText;
    count = s.labelCount;
    const float h = labelHeight(style);
    float width = 0;
    if (count > 0) qltxsz(text, count, h, width);
    const float labelLength = width + 1.25f * h;
    // The label lays its characters over a copy of the line whose points it moves.
    std::vector<float> x(xs, xs + n), y(ys, ys + n);
    int start = 0;
    float distance = lengths[kLabelFirstDistance];
    while (count > 0) {
        int found = 0, none = 0;
        qlstlb(x.data() + start, y.data() + start, n - start, distance, lengths[kLabelStretch],
               lengths[kLabelSteepness], lengths[kLabelTurn], labelLength, found, none);
        if (none) break;
        const int first = start + found;
        std::vector<LabelCharacter> characters;
        float endX = 0, endY = 0;
        int next = 0;
        if (!labelPlacement(x.data(), y.data(), n, first, count, text, style, characters, endX,
                            endY, next))
            break;  // a label that does not fit is left out; the line runs on to its end
        qllinf(x.data() + start, y.data() + start, first - start + 1, type);
        if (tick) {
            qlepnt(0, x[size_t(first)], y[size_t(first)] - kTickHalf, 1);
            qlepnt(1, x[size_t(first)], y[size_t(first)] + kTickHalf, 1);
        }
        qllabp(x.data(), y.data(), n, first, endX, endY, next);
        // The label has already run past the point `next`. Moving that point to the label's end
        // makes the rest of the line, and the next spacing, begin exactly where the label stops.
        x[size_t(next)] = endX;
        y[size_t(next)] = endY;
        start = next;
        distance = lengths[kLabelSpacing];
    }
    qllinf(x.data() + start, y.data() + start, n - start, type);
    krtSetcnl(0, 0, 0);
}

// ---------------------------------------------------------------------------- label position
void qlstlb(const float* x, const float* y, int m, float distance, float stretch,
            float steepness, float turn, float labelLength, int& start, int& none) {
    none = 1;
    start = 0;
    // The first point beyond `distance` of path length starts the search.
    int j0 = -1;
    float path = 0;
    for (int i = 1; i < m; ++i) {
        // This distance is summed as |dx| + |dy|, whereas the stretch and the label use straight
        // lengths: a step of (0.1, 0.1) counts 0.2 here and about 0.141 below.
        path += std::fabs(x[i] - x[i - 1]) + std::fabs(y[i] - y[i - 1]);
        if (path > distance) {
            j0 = i;
            break;
        }
    }
    if (j0 < 0) return;
    const float steep = steepness / kDegrees, turnLimit = turn / kDegrees;
    std::vector<float> lengths(size_t(std::max(m, 1)), 0.0f), turns(lengths);
    while (true) {
        if (j0 > m - 2) return;
        // The stretch: segment j joins point j and j + 1.
        float bearing = 0, summed = 0;
        int je = m - 2;
        for (int j = j0; j <= m - 2; ++j) {
            const float dx = x[j + 1] - x[j], dy = y[j + 1] - y[j];
            lengths[size_t(j)] = std::hypot(dx, dy);
            const float a = (dx == 0 && dy == 0) ? bearing : std::atan2(dx, dy);
            float t = std::fabs(a - bearing);
            bearing = a;
            // Bearings are taken from the y axis, so a level segment has 90 or -90 degrees. With a
            // steepness of 30, |a| must lie between 60 and about 120.2 degrees. Otherwise the turn
            // becomes 1000, far above the 2 pi by which two bearings can differ.
            if (std::fabs(a) < kPi / 2 - steep || std::fabs(a) - (kPi / 2 + steep) > 0.003141593f)
                t = 1000;
            // labelPlacement picks one reading direction for the whole label, so characters beyond
            // a reversal in x would stand upside down. A steepness of 90 or more admits all
            // slopes, and reversals with them.
            if (steepness < 90 && j > 0) {
                const float previousDx = x[j] - x[j - 1];
                if ((dx > 0 && previousDx < 0) || (dx < 0 && previousDx > 0)) t = 1000;
            }
            turns[size_t(j)] = t;
            summed += lengths[size_t(j)];
            if (summed > stretch) {
                je = j;
                break;
            }
        }
        // The runs: the valid one with the smallest largest turn; among equals the earliest,
        // so that a label comes as soon as the line allows (on a straight line every run
        // ties, and the first-label distance and the spacing decide).
        int best = -1;
        float bestTurn = 0;
        int from = j0;
        bool lastValid = false;
        while (from < je || (lastValid && from <= je)) {
            float largest = 0, length = 0;
            bool valid = false, failed = false;
            int j = from;
            for (; j <= je; ++j) {
                if (turns[size_t(j)] > turnLimit) {
                    failed = true;
                    break;
                }
                largest = std::max(largest, turns[size_t(j)]);
                length += lengths[size_t(j)];
                if (length > labelLength) {
                    valid = true;
                    break;
                }
            }
            if (valid) {
                if (best < 0 || largest < bestTurn) {
                    best = from;
                    bestTurn = largest;
                }
                ++from;
                lastValid = true;
            } else if (failed) {
                // The run from `from` met segment j before it was long enough. Runs starting
                // between the two would be shorter still when they met it, so the search jumps
                // past j.
                from = j + 1;
                lastValid = false;
            } else {
                break;  // the run reached the stretch's end without becoming long enough
            }
        }
        if (best >= 0) {
            start = best;
            none = 0;
            return;
        }
        if (m - (je + 1) < 3) return;
        // Moves on by at least three segments, so the loop ends, but starts near je so that runs
        // crossing the stretch's end get their turn. With je = 20, from = 12 gives 17 and from =
        // 19 gives 22.
        j0 = std::max(from + 3, je - 3);
    }
}

// ---------------------------------------------------------------------------- characters
void qlcspc(const float* x, const float* y, int n, float step, float& cx, float& cy,
            int& index, int& ended) {
    // On entry the point must lie between points index and index + 1, and on success it does so
    // again. With points at x = 0, 1, 2, a step of 1 from 0.5 (index 0) ends at 1.5 with index 1.
    // If the line runs out, cx and cy keep their values.
    ended = 0;
    float sum = 0, px = cx, py = cy;
    for (int j = index + 1; j < n; ++j) {
        const float d = std::hypot(x[j] - px, y[j] - py);
        if (sum + d >= step) {
            const float t = d > 0 ? (step - sum) / d : 0;
            cx = px + t * (x[j] - px);
            cy = py + t * (y[j] - py);
            index = j - 1;
            return;
        }
        sum += d;
        px = x[j];
        py = y[j];
    }
    ended = 1;
    index = n;
}

void qlangl(float x1, float y1, float x2, float y2, float h, float& x, float& y, float& angle) {
    float dx = x2 - x1;
    const float dy = y2 - y1;
    if (std::fabs(dx) + std::fabs(dy) == 0) dx = 1;
    // `a` is the slope angle negated: a rise of (1, 1) gives a = -45 degrees and an angle of 45.
    // The position moves half a height at right angles to the line, here by (0.354 h, -0.354 h).
    const float a = std::atan2(dx, dy) - kPi / 2;
    angle = -a * kDegrees;
    x = x1 - 0.5f * h * std::sin(a);
    y = y1 - 0.5f * h * std::cos(a);
}

// All or nothing: a gap, the characters and a second gap must fit before the line ends, and endX,
// endY and next are set only then. It draws nothing, so qllinw can test a label first.
bool labelPlacement(const float* x, const float* y, int n, int start, int count,
                    const char* text, int style, std::vector<LabelCharacter>& characters,
                    float& endX, float& endY, int& next) {
    characters.clear();
    if (start < 0 || start >= n || count <= 0) return false;
    bool forward = false;
    for (int k = start + 1; k <= start + 3 && k < n; ++k) {
        if (x[k] != x[start]) {
            forward = x[k] > x[start];
            break;
        }
    }
    const float h = labelHeight(style);
    const float gap = gKrtLineStyles.labelledLineLengths[kLabelGap];
    float px = x[start], py = y[start];
    int index = start, ended = 0;
    qlcspc(x, y, n, gap, px, py, index, ended);
    // Character by character, each by its own bytes.
    const TextCharacters letters(text, count);
    const int letterCount = letters.size();
    for (int k = 0; k < letterCount && !ended; ++k) {
        // On a line running towards smaller x the characters are placed last first, "ABC" as C, B,
        // A, and qlangl gets its two ends swapped, so the text still reads towards growing x.
        const int c = forward ? k : letterCount - 1 - k;
        krtSetcnl(1, letterCount, c + 1);
        float w = 0;
        qltxsz(text + letters.start(c), letters.length(c), h, w);
        float qx = px, qy = py;
        qlcspc(x, y, n, w, qx, qy, index, ended);
        if (ended) break;
        LabelCharacter character;
        character.index = c;
        if (forward)
            qlangl(px, py, qx, qy, h, character.x, character.y, character.angle);
        else
            qlangl(qx, qy, px, py, h, character.x, character.y, character.angle);
        characters.push_back(character);
        px = qx;
        py = qy;
    }
    if (!ended) qlcspc(x, y, n, gap, px, py, index, ended);
    krtSetcnl(0, 0, 0);
    if (ended) {
        characters.clear();
        return false;
    }
    endX = px;
    endY = py;
    next = index;
    return true;
}

// Repeats the placement qllinw has just tested, now with the text, count and style in
// gKrtLineStyles. Those and the line points must not change in between, or the drawn label would
// differ from the tested one.
bool qllabp(const float* x, const float* y, int n, int start, float& endX, float& endY,
            int& next) {
    const KrtLineStyles& s = gKrtLineStyles;
    std::vector<LabelCharacter> characters;
    if (!labelPlacement(x, y, n, start, s.labelCount, s.labelText, s.labelStyle, characters,
                        endX, endY, next))
        return false;
    const TextCharacters letters(s.labelText, s.labelCount);
    for (const LabelCharacter& c : characters) {
        krtSetcnl(1, letters.size(), c.index + 1);
        qlptxt(c.x, c.y, 1, s.labelStyle, s.labelText + letters.start(c.index), letters.length(c.index), c.angle);
    }
    krtSetcnl(0, 0, 0);
    return true;
}
