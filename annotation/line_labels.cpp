// Labels along annotation lines.
#include "annotation/line_labels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotation/annotation_commands.h"
#include "krtdev/krtdev.h"
#include "platform/text_encoding.h"

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// Length in plotting units: the scales are data units per plotting unit and must not be 0. With
// both scales 10, a step of (30, 40) measures 5.
double scaledLength(double dx, double dy, double xScale, double yScale) { return std::hypot(dx / xScale, dy / yScale); }

}  // namespace

// Font 0 leaves the current font in force, so such a caller depends on the font having been set
// before. Weight 1 adds nothing; weight 3 at height 0.2 adds 2 x min(0.02, 0.008) = 0.016 per
// character.
double measureText(const std::string& text, int font, double height, int weight) {
    if (font != 0) krtSetfnt(font);
    float width = 0;
    krtQltxsz(text.c_str(), static_cast<int>(text.size()), static_cast<float>(height), width);
    // Bold widens each letter, however many bytes its reading takes.
    return width + static_cast<double>(textCharacterCount(text)) * (weight - 1) * std::min(0.1 * height, 0.008);
}

// Measures from the first point to the vertex lastIndex: 0 gives 0, and count - 1 gives the whole
// line.
double lineArcLength(const double* x, const double* y, int lastIndex, double xScale, double yScale) {
    double length = 0;
    for (int i = 0; i < lastIndex; ++i) length += scaledLength(x[i + 1] - x[i], y[i + 1] - y[i], xScale, yScale);
    return length;
}

int pointAtArcLength(const double* x, const double* y, int count, int startIndex, double startX, double startY,
                     double distance, double xScale, double yScale, int* segment, double* outX, double* outY) {
    // The walk begins at (startX, startY), which may lie inside the segment startIndex, and goes
    // forward for a positive distance, backward for a negative one. On (0,0), (3,0), (3,4) with
    // unit scales, distance 5 from the first point uses up 3 on the first leg and lands halfway
    // along the second, at (3, 2) with segment 1. On -1 the outputs are left untouched.
    if (count < 2 || startIndex < 0 || startIndex > count - 1) return -1;
    double cx = startX, cy = startY;
    auto land = [&](int index, double tx, double ty, double remaining, double length) {
        // A leg of length 0, from repeated points, lands on its beginning instead of dividing 0 by
        // 0.
        const double t = length > 0.0 ? remaining / length : 0.0;
        *outX = cx + t * (tx - cx);
        *outY = cy + t * (ty - cy);
        *segment = index;
        return 0;
    };
    if (distance >= 0.0) {
        double remaining = distance;
        // A start at the last vertex is moved to the last segment, so that distance 0 still has a
        // leg to land on.
        for (int i = std::min(startIndex, count - 2); i < count - 1; ++i) {
            const double length = scaledLength(x[i + 1] - cx, y[i + 1] - cy, xScale, yScale);
            if (remaining <= length) return land(i, x[i + 1], y[i + 1], remaining, length);
            remaining -= length;
            cx = x[i + 1];
            cy = y[i + 1];
        }
        // Within rounding of the end: the end itself.
        if (remaining <= 1e-9 * (1.0 + distance)) {
            *outX = x[count - 1];
            *outY = y[count - 1];
            *segment = count - 2;
            return 0;
        }
        return -1;
    }
    double remaining = -distance;
    // The first backward leg runs from the start point to the vertex startIndex itself. Landing on
    // a leg towards x[i] means segment i, capped because the last vertex begins no segment.
    for (int i = std::min(startIndex, count - 1); i >= 0; --i) {
        const double length = scaledLength(x[i] - cx, y[i] - cy, xScale, yScale);
        if (remaining <= length) return land(std::min(i, count - 2), x[i], y[i], remaining, length);
        remaining -= length;
        cx = x[i];
        cy = y[i];
    }
    return -1;
}

int nearestPointOnLine(const double* x, const double* y, int count, double px, double py, double xScale,
                       double yScale, double* footX, double* footY) {
    // Each segment onto which the point projects is measured in plotting units and the nearest
    // wins. The strict comparison keeps the earliest of equals.
    double best = std::numeric_limits<double>::infinity();
    int bestIndex = -1;
    for (int i = 0; i + 1 < count; ++i) {
        const double x0 = x[i], y0 = y[i], x1 = x[i + 1], y1 = y[i + 1];
        double fx = 0, fy = 0, distance = 0;
        if (x0 == x1 && y0 == y1) continue;
        // Vertical and horizontal segments keep the shared coordinate exactly in the foot, without
        // a round trip through the scales.
        if (x0 == x1) {
            if (py < std::min(y0, y1) || py > std::max(y0, y1)) continue;
            fx = x0;
            fy = py;
            distance = std::fabs(px - x0) / xScale;
        } else if (y0 == y1) {
            if (px < std::min(x0, x1) || px > std::max(x0, x1)) continue;
            fx = px;
            fy = y0;
            distance = std::fabs(py - y0) / yScale;
        } else {
            // In plotting units, where the perpendicular is a true perpendicular.
            const double ax = x0 / xScale, ay = y0 / yScale, bx = x1 / xScale, by = y1 / yScale;
            const double qx = px / xScale, qy = py / yScale;
            const double dx = bx - ax, dy = by - ay;
            // The fraction of the segment at which the foot lies; outside 0 to 1 it has no foot
            // there. For (0,0) to (4,4) and the point (4, 0) with unit scales, t = 16 / 32 = 0.5
            // and the foot is (2, 2).
            const double t = ((qx - ax) * dx + (qy - ay) * dy) / (dx * dx + dy * dy);
            if (t < 0.0 || t > 1.0) continue;
            fx = (ax + t * dx) * xScale;
            fy = (ay + t * dy) * yScale;
            distance = std::hypot(qx - (ax + t * dx), qy - (ay + t * dy));
        }
        if (distance < best) {
            best = distance;
            bestIndex = i;
            *footX = fx;
            *footY = fy;
        }
    }
    if (bestIndex >= 0) return bestIndex;
    // No perpendicular foot inside a segment (the point lies beyond a bend or an end).
    int vertex = 0;
    for (int i = 1; i < count; ++i) {
        if (scaledLength(x[i] - px, y[i] - py, xScale, yScale) <
            scaledLength(x[vertex] - px, y[vertex] - py, xScale, yScale)) {
            vertex = i;
        }
    }
    *footX = count > 0 ? x[vertex] : px;
    *footY = count > 0 ? y[vertex] : py;
    // The last vertex begins no segment, so it is reported as the segment that ends there. An
    // empty or one-point line gives 0.
    return std::max(0, std::min(vertex, count - 2));
}

int lineRunsRightward(const double* x, const double* y, int count, int index) {
    if (count < 2) return 1;
    index = std::max(0, std::min(index, count - 1));
    // Looks ahead to the next point at a different place, since repeated points have no direction;
    // the last vertex looks back instead. A vertical stretch counts as rightward, and so does a
    // line too short to have a direction.
    if (index < count - 1) {
        int next = index + 1;
        while (next < count - 1 && x[next] == x[index] && y[next] == y[index]) ++next;
        return x[next] >= x[index] ? 1 : 0;
    }
    int previous = index - 1;
    while (previous > 0 && x[previous] == x[index] && y[previous] == y[index]) --previous;
    return x[index] >= x[previous] ? 1 : 0;
}

int findStraightestLabelSpot(const double* x, const double* y, int count, int startIndex, double startX,
                             double startY, double tolerance, double width, double xScale, double yScale,
                             int* segment, double* spotX, double* spotY) {
    if (count < 2) return -1;
    struct Pass {
        bool fromStart;
        double steepness;  // < 0: no limit
        bool turning;
        bool reversal;
    };
    // Tried in order until one finds a spot. The first keeps off segments within 15 degrees of
    // vertical and off bends over 10 degrees. The second accepts bends and bars only reversals and
    // nearly straight downward segments. The last has no such limits and searches from the line's
    // first point instead of the given start.
    const Pass passes[3] = {{true, 75.0, true, true}, {true, 89.9, false, true}, {false, -1.0, false, false}};
    for (const Pass& pass : passes) {
        const int from = pass.fromStart ? startIndex : 0;
        const double sx = pass.fromStart ? startX : x[0], sy = pass.fromStart ? startY : y[0];
        int j = 0;
        double jx = 0, jy = 0;
        // The search begins one tolerance along the line from the start. A line that ends before
        // that fails this pass, and the next one is tried.
        if (pointAtArcLength(x, y, count, from, sx, sy, tolerance, xScale, yScale, &j, &jx, &jy) != 0) continue;
        int found = -1;
        double bestCost = 0, bestMiddle[2] = {0, 0};
        int windowStart = j;
        double windowCost = 0, windowLength = 0, previousAngle = 0;
        bool havePrevious = false;
        for (int i = j; i + 1 < count; ++i) {
            const double dx = x[i + 1] - x[i], dy = y[i + 1] - y[i];
            const double length = scaledLength(dx, dy, xScale, yScale);
            if (length == 0.0) continue;
            // The arguments are dx then dy, so the angle is measured from the upward direction: 90
            // is rightward, -90 leftward, 0 up and 180 down. The sign therefore tells which way x
            // runs, which the reversal test relies on.
            const double a = std::atan2(dx / xScale, dy / yScale) * kDegrees;
            // The cost of a segment is its turn from the one before: headings of 90 and then 84
            // cost 6. The first segment has nothing to turn from and costs 0.
            double cost = havePrevious ? std::fabs(a - previousAngle) : 0.0;
            if (pass.steepness >= 0.0) {
                if ((pass.turning && std::fabs(a) < 90.0 - pass.steepness) || std::fabs(a) > 90.0 + pass.steepness) {
                    cost = 1000;
                }
            }
            if (pass.reversal && havePrevious && (a > 0.0) != (previousAngle > 0.0) && a != 0.0 && previousAngle != 0.0) {
                cost = 1000;
            }
            previousAngle = a;
            havePrevious = true;
            // A bend or a barred segment ends the stretch, and the next one begins after it.
            // Without the turning limit the cost of 1000 stays in windowCost instead, and spoils
            // the stretch until it is long enough to be discarded.
            if (pass.turning && cost > 10.0) {
                windowStart = i + 1;
                windowCost = 0;
                windowLength = 0;
                continue;
            }
            // A stretch is as bad as its sharpest turn, not the sum of its turns, so many gentle
            // bends do not count against it.
            windowCost = std::max(windowCost, cost);
            windowLength += length;
            const double away = scaledLength(x[i + 1] - sx, y[i + 1] - sy, xScale, yScale);
            // A stretch long enough for the text but still near the start is not closed; it goes
            // on growing until its end is far enough away.
            if (windowLength > width && away >= tolerance) {
                // A later stretch must be better by more than 0.005 degrees, so among equally
                // straight ones the first is kept and rounding does not decide.
                if (windowCost < 1000 && (found < 0 || windowCost + 0.005 < bestCost)) {
                    // The index reported is the vertex where the stretch begins; the spot itself
                    // is its middle and may lie on a later segment.
                    found = windowStart;
                    bestCost = windowCost;
                    // The middle of the stretch, where a centred label sits.
                    int s = 0;
                    double mx = 0, my = 0;
                    const double startArc = lineArcLength(x, y, windowStart, xScale, yScale);
                    const double endArc = startArc + windowLength;
                    if (pointAtArcLength(x, y, count, 0, x[0], y[0], 0.5 * (startArc + endArc), xScale, yScale, &s, &mx,
                                         &my) == 0) {
                        bestMiddle[0] = mx;
                        bestMiddle[1] = my;
                    } else {
                        bestMiddle[0] = x[windowStart];
                        bestMiddle[1] = y[windowStart];
                    }
                }
                // Stretches do not overlap: each closed one, chosen or not, is followed by a fresh
                // one at the next vertex.
                windowStart = i + 1;
                windowCost = 0;
                windowLength = 0;
            }
        }
        if (found >= 0) {
            *segment = found;
            *spotX = bestMiddle[0];
            *spotY = bestMiddle[1];
            return 1;
        }
    }
    return 0;
}

const AnnotationNode* labelLine(const AnnotationNode* label) {
    // A label may hang directly under its line or one level deeper, so the parent and then the
    // grandparent are tried. Fewer than two points make no line to follow.
    const AnnotationNode* parent = label != nullptr ? label->parent : nullptr;
    if (parent == nullptr) return nullptr;
    if (parent->count() >= 2) return parent;
    if (parent->parent != nullptr && parent->parent->count() >= 2) return parent->parent;
    return nullptr;
}

const std::string* labelText(const AnnotationNode* label) {
    if (label == nullptr) return nullptr;
    // The label's own text goes before its parent's, and an empty text counts as none. The pointer
    // refers into the node and lasts no longer than the text there.
    if (label->text && !label->text->empty()) return &*label->text;
    if (label->parent != nullptr && label->parent->text && !label->parent->text->empty()) return &*label->parent->text;
    return nullptr;
}

int findLabelPositionOnLine(const AnnotationNode* label, double xScale, double yScale, double* outX, double* outY,
                            int* index, double* width) {
    const AnnotationNode* line = labelLine(label);
    const std::string* text = labelText(label);
    // The index is both input, the vertex to search from, and output, the start of the stretch
    // found. It changes only on success.
    if (line == nullptr || text == nullptr || label->attributes == nullptr) return -1;
    const AnnotationAttributes& set = *label->attributes;
    *width = measureText(*text, set.font, set.size, set.weight);
    float wx = 0, wy = 0, ox = 0, oy = 0;
    getwin(wx, wy, ox, oy);
    // The label keeps 4 percent of the diagonal of the getwin extents away from the start: 3 by 4
    // gives 0.04 x 5 = 0.2.
    const double tolerance = 0.04 * std::hypot(wx, wy);
    const int start = std::max(0, std::min(*index, line->count() - 1));
    int segment = 0;
    if (findStraightestLabelSpot(line->x.data(), line->y.data(), line->count(), start, line->x[start], line->y[start],
                                 tolerance, *width, xScale, yScale, &segment, outX, outY) != 1) {
        return -1;
    }
    *index = segment;
    return 0;
}

void offsetFromSegment(double x0, double y0, double x1, double y1, double px, double py, double offset,
                       double xScale, double yScale, double* outX, double* outY, double* angle) {
    // The offset is applied at a right angle in plotting units and scaled back to data units, so
    // it looks perpendicular even when the scales differ. Positive goes to the left of the
    // direction of travel: from (0, 0) to (4, 0) with yScale 10, an offset of 0.5 raises y by 5.
    double dx = (x1 - x0) / xScale, dy = (y1 - y0) / yScale;
    double length = std::hypot(dx, dy);
    // A segment without length is treated as running rightward, giving angle 0 and a division by
    // 1.
    if (length == 0.0) {
        dx = 1;
        dy = 0;
        length = 1;
    }
    *outX = px + offset * (-dy) * xScale / length;
    *outY = py + offset * dx * yScale / length;
    *angle = std::atan2(dy, dx) * kDegrees;
}

int placeCharactersAlongLine(const double* x, const double* y, int count, double labelX, double labelY,
                             const std::string& text, double size, double spacing, int weight, int position,
                             double lineWidth, double xScale, double yScale, std::vector<double>& outX,
                             std::vector<double>& outY, std::vector<double>& angles) {
    // Cleared before any check, so a caller that gets -1 finds the lists empty.
    outX.clear();
    outY.clear();
    angles.clear();
    if (count < 2 || text.empty()) return -1;
    double footX = 0, footY = 0;
    int b = nearestPointOnLine(x, y, count, labelX, labelY, xScale, yScale, &footX, &footY);
    const double total = lineArcLength(x, y, count - 1, xScale, yScale);
    // Font 0 here and in the loop means the current font: the caller must have selected the
    // label's font already.
    const double textWidth = measureText(text, 0, size, weight);
    if (textWidth > total) return -1;
    std::vector<double> lx(x, x + count), ly(y, y + count);
    // The copy is turned round when the line runs leftward, so the text still reads from left to
    // right. Segment b then becomes count - b - 2: with 5 points, segment 1 becomes segment 2.
    if (!lineRunsRightward(x, y, count, b)) {
        std::reverse(lx.begin(), lx.end());
        std::reverse(ly.begin(), ly.end());
        b = count - b - 2;
    }
    // Positions 4 to 6 ride on the line itself and ignore its width; the others also clear half of
    // it. Positions 1 to 3 change the sign and go to the other side.
    double offset = size * spacing;
    if (position < 4 || position > 6) offset += 0.5 * lineWidth;
    if (position >= 1 && position <= 3) offset = -offset;
    double start = lineArcLength(lx.data(), ly.data(), b, xScale, yScale) +
                   scaledLength(footX - lx[b], footY - ly[b], xScale, yScale);
    // The column decides which part of the text sits at the foot: its end for 1, 4 and 7, its
    // middle for 2, 5 and 8, its beginning for 3, 6 and 9.
    const int column = (position - 1) % 3;
    if (column == 0) start -= textWidth;
    if (column == 1) start -= 0.5 * textWidth;
    // Slides text that overhangs an end back onto the line. There is room, because text longer
    // than the line was turned away above.
    start = std::max(start, 0.0);
    if (start + textWidth > total) start = total - textWidth;
    double previousWidth = 0;
    const size_t characters = textCharacterCount(text);
    for (size_t i = 0; i < characters; ++i) {
        // Measuring whole prefixes keeps the spacing of the text as one string. The centre of a
        // character is the mean of the widths before and through it: with start 1 and widths 0.3
        // and 0.5 it lies at 1.4.
        const double through = measureText(textPrefix(text, i + 1), 0, size, weight);
        const double centre = start + 0.5 * (previousWidth + through);
        previousWidth = through;
        int segment = 0;
        double px = 0, py = 0;
        if (pointAtArcLength(lx.data(), ly.data(), count, 0, lx[0], ly[0], centre, xScale, yScale, &segment, &px,
                             &py) != 0) {
            px = lx[count - 1];
            py = ly[count - 1];
            segment = count - 2;
        }
        double cx = 0, cy = 0, angle = 0;
        offsetFromSegment(lx[segment], ly[segment], lx[segment + 1], ly[segment + 1], px, py, offset, xScale, yScale,
                          &cx, &cy, &angle);
        outX.push_back(cx);
        outY.push_back(cy);
        angles.push_back(angle);
    }
    return 0;
}

// ---- splitting a line around its labels -------------------------------------------------------

LinePart extractLinePart(double from, double to, double xScale, double yScale, const double* x, const double* y,
                         int count) {
    LinePart part;
    // Distances are arc lengths from the first point, and a negative to means the end of the line.
    // A from beyond the end gives an empty part, which splitLineAroundLabels removes.
    int first = 0, last = count - 2;
    double fx = x[0], fy = y[0], tx = x[count - 1], ty = y[count - 1];
    if (pointAtArcLength(x, y, count, 0, x[0], y[0], std::max(from, 0.0), xScale, yScale, &first, &fx, &fy) != 0) {
        return part;
    }
    if (to >= 0.0 && pointAtArcLength(x, y, count, 0, x[0], y[0], to, xScale, yScale, &last, &tx, &ty) != 0) {
        last = count - 2;
        tx = x[count - 1];
        ty = y[count - 1];
    }
    part.x.push_back(fx);
    part.y.push_back(fy);
    // Only vertices strictly between the two cuts are copied, as first and last are segment
    // numbers. On (0,0), (10,0), (10,10) from 5 to 15 they are 0 and 1, giving (5,0), (10,0),
    // (10,5).
    for (int i = first + 1; i <= last; ++i) {
        part.x.push_back(x[i]);
        part.y.push_back(y[i]);
    }
    part.x.push_back(tx);
    part.y.push_back(ty);
    return part;
}

namespace {

// One end of a gap, as an arc length along the line. Sorted, these events let overlapping gaps be
// merged in a single sweep.
struct LabelEvent {
    double position;
    int start;  // 1 begins a gap, 0 ends one
};

bool compareLabelEvents(const LabelEvent& a, const LabelEvent& b) {
    if (a.position != b.position) return a.position < b.position;
    // Otherwise the count of open gaps would touch 0 between two adjoining gaps, and the sweep
    // would see a break there.
    return a.start > b.start;  // a gap that begins where another ends joins it
}

bool cutsGap(const AnnotationNode* child) {
    const AnnotationAttributes* set = child->attributes;
    // Only text that follows the line at its own height needs the line interrupted; the other
    // positions stand off to one side.
    return set != nullptr && set->type == kAttrText && set->visibility != 0 && set->followLine != 0 &&
           set->position >= 4 && set->position <= 6;
}

}  // namespace

std::vector<LinePart> splitLineAroundLabels(const AnnotationNode* line, double xScale, double yScale) {
    std::vector<LinePart> parts;
    // A node without points of its own borrows its parent's line, while the labels are still taken
    // from the node's own children.
    const AnnotationNode* owner = line->count() > 0 ? line : line->parent;
    if (owner == nullptr || owner->count() == 0) return parts;
    const double* x = owner->x.data();
    const double* y = owner->y.data();
    const int count = owner->count();
    LinePart whole;
    whole.x.assign(owner->x.begin(), owner->x.end());
    whole.y.assign(owner->y.begin(), owner->y.end());
    if (count < 2) {
        parts.push_back(whole);
        return parts;
    }
    const double total = lineArcLength(x, y, count - 1, xScale, yScale);
    std::vector<LabelEvent> events;
    for (const AnnotationNode* child = line->children; child != nullptr; child = child->next) {
        if (!cutsGap(child)) continue;
        const AnnotationAttributes& set = *child->attributes;
        const double margin = 0.5 * set.size;
        double d = 0, g = 0;
        int k = 0;
        // A label with a point is projected onto the line, and one without gets the straightest
        // spot. Either way d becomes its arc length along the line and g the width of its text.
        if (child->count() > 0) {
            double fx = 0, fy = 0;
            k = nearestPointOnLine(x, y, count, child->x[0], child->y[0], xScale, yScale, &fx, &fy);
            d = lineArcLength(x, y, k, xScale, yScale) + scaledLength(fx - x[k], fy - y[k], xScale, yScale);
            const std::string* text = child->text && !child->text->empty() ? &*child->text
                                      : line->text && !line->text->empty() ? &*line->text
                                                                           : nullptr;
            if (text == nullptr) continue;
            g = measureText(*text, set.font, set.size, set.weight);
        } else {
            double px = 0, py = 0;
            if (findLabelPositionOnLine(child, xScale, yScale, &px, &py, &k, &g) != 0) continue;
            d = lineArcLength(x, y, k, xScale, yScale) + scaledLength(px - x[k], py - y[k], xScale, yScale);
        }
        // A label as wide as the line would leave nothing to draw, so it cuts no gap.
        if (!(g < total)) continue;
        // Arc length grows leftward on a line that runs leftward, so the sides swap: 4 becomes 6,
        // 6 becomes 4, and 5 stays.
        const int position = lineRunsRightward(x, y, count, k) ? set.position : 10 - set.position;
        double start = d;
        if (position == 4) start = std::max(d - g, 0.0);
        if (position == 5) start = std::max(d - 0.5 * g, 0.0);
        double end = start + g;
        // The gap is moved back whole, not shortened; g < total keeps its start above 0.
        if (end > total) {
            start = total - g;
            end = total;
        }
        // Half the text size is left free on each side. With total 10, d = 5, g = 2, size 0.4 and
        // position 5, the gap 4 to 6 is widened to 3.8 to 6.2.
        events.push_back({std::max(start - margin, 0.0), 1});
        events.push_back({std::min(end + margin, total), 0});
    }
    // No gap could be placed: the line is drawn whole rather than left out.
    if (events.empty()) {
        parts.push_back(whole);
        return parts;
    }
    std::sort(events.begin(), events.end(), compareLabelEvents);
    if (events.front().position > 0.0) parts.push_back(extractLinePart(0.0, events.front().position, xScale, yScale, x, y, count));
    // Counts the gaps covering the current place; line is drawn only where it is 0. Gaps 2 to 4
    // and 3 to 6 give the counts 1, 2, 1, 0, so they act as one gap from 2 to 6.
    int open = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        open += events[i].start ? 1 : -1;
        if (open != 0) continue;
        const double from = events[i].position;
        // With no gap open, the next event must begin one, so the visible piece runs up to it.
        // After the last event the piece runs to the end of the line, unless the gap already
        // reaches it.
        if (i + 1 < events.size()) {
            if (events[i + 1].position > from) {
                parts.push_back(extractLinePart(from, events[i + 1].position, xScale, yScale, x, y, count));
            }
        } else if (from < total) {
            parts.push_back(extractLinePart(from, -1.0, xScale, yScale, x, y, count));
        }
    }
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const LinePart& p) { return p.x.size() < 2; }),
                parts.end());
    return parts;
}
