// Annotation drawn through the plotting kernel.
#include "annotation/annotation_drawing.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_set>
#include <sys/stat.h>
#include <vector>

#include "annotation/annotation_commands.h"
#include "annotation/annotation_device.h"
#include "annotation/line_labels.h"
#include "data/file_types.h"
#include "data/sv_error.h"
#include "krtdev/krtdev.h"
#include "platform/text_encoding.h"
#include "pol/pol.h"
#include "pol/polygon_set.h"
#include "platform/program_lines.h"
#include "platform/temp_files.h"

// Draws an annotation tree through the plotting kernel, siblings in ascending order of priority
// and a node's children straight after the node itself. Polygons and lines are opened up around
// their labels first; for a polygon this also yields a list of label placements, which is handed
// down to the child texts and freed once they are drawn. Pen, font, anchor and angle are kernel
// state that outlasts a call, so the drawing functions set what they need before plotting. What
// goes beyond the kernel's limits is counted rather than drawn, and the counts start afresh with
// each top-level drawAnnotation.
AnnotationPlotGrid gAnnotationPlotGrid;

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;

// What the plot being made left out as beyond the kernel's limits.
PlotLeftOut gLeftOut;

// Texts and symbols both end here: a symbol is an empty text plotted after krtSetsym has chosen
// its number. lineNumber is the row of a multi-line text and 1 for a single line. The length is
// counted in bytes, and a text of exactly kKrtMaxTextCount bytes still goes through.
void srftxc(float* x, float* y, int count, int lineNumber, const std::string& text) {
    AnnotationPlotGrid& g = gAnnotationPlotGrid;
    // The kernel refuses the whole call for a longer text and says nothing at the viewer's
    // report level: the text is counted here, so that the plot's maker can say it.
    if (text.size() > static_cast<size_t>(kKrtMaxTextCount)) {
        ++gLeftOut.texts;
        return;
    }
    krtSrftxc(x, y, count, lineNumber, 1, text.c_str(), static_cast<int>(text.size()), g.elevations, 2, 2, g.work, 1);
}

void srftxcAt(double x, double y, int lineNumber, const std::string& text) {
    float px = static_cast<float>(x), py = static_cast<float>(y);
    srftxc(&px, &py, 1, lineNumber, text);
}

std::vector<float> toFloats(const std::vector<double>& values) { return std::vector<float>(values.begin(), values.end()); }

// The places of a text list, each once, in their order, as the kernel takes them (floats).
// The text of one list drawn again where it already stands would only lay its strokes over
// themselves, and every drawn text costs dozens of stroke primitives: a list of a million
// lines at one point is one text, not a million copies of its strokes.
void distinctPlaces(const AnnotationCoordinates& xs, const AnnotationCoordinates& ys, std::vector<float>* x,
                    std::vector<float>* y) {
    // Places are compared after rounding to float, by bit pattern: 100.0 and 100.000001 become the
    // same float and count as one place, while 0.0 and -0.0 stay two.
    std::unordered_set<uint64_t> seen;
    const size_t count = std::min(xs.size(), ys.size());
    for (size_t i = 0; i < count; ++i) {
        const float px = static_cast<float>(xs[i]), py = static_cast<float>(ys[i]);
        uint32_t bitsX = 0, bitsY = 0;
        std::memcpy(&bitsX, &px, sizeof bitsX);
        std::memcpy(&bitsY, &py, sizeof bitsY);
        // x fills the upper 32 bits of the key and y the lower, so (1, 2) and (2, 1) do not
        // collide. insert reports false for a key already seen, which keeps the first occurrence
        // and the order.
        if (!seen.insert((uint64_t{bitsX} << 32) | bitsY).second) continue;
        x->push_back(px);
        y->push_back(py);
    }
}

// Accepts a null node or one without attributes and gives 0, so a parent can be tested without
// checking for null first.
int typeOf(const AnnotationNode* node) { return node != nullptr && node->attributes != nullptr ? node->attributes->type : 0; }

// An angle of 1e19 or more counts as not set and is drawn level. The node itself must not be null.
float angleOf(const AnnotationNode* node) { return node->angle >= 1e19f ? 0.0f : node->angle; }

const std::string* ownText(const AnnotationNode* node) {
    return node != nullptr && node->text && !node->text->empty() ? &*node->text : nullptr;
}

bool isVisibleText(const AnnotationNode* node) { return typeOf(node) == kAttrText && node->attributes->visibility != 0; }

// Labels are matched by node address, not by wording, so two labels with the same text keep
// separate places.
const PolygonLabelPlacement* findPolygonLabelPlacement(const PolygonLabelPlacement* list, const AnnotationNode* label) {
    for (; list != nullptr; list = list->next) {
        if (list->label == label) return list;
    }
    return nullptr;
}

// Plots place after place, each through plot(i), so that the device keeps the strokes drawn
// alike at every place once and each further place as a move of them.
template <typename Plot>
void plotPlaces(size_t count, Plot&& plot) {
    // endAnnotationPlace must follow each plot(i), even one that drew nothing, because the device
    // takes whatever arrived since the last close as one place. plot may change the anchor or
    // other kernel state from place to place.
    beginAnnotationPlaces();
    for (size_t i = 0; i < count; ++i) {
        plot(i);
        endAnnotationPlace();
    }
    endAnnotationPlaces();
}

// ---- nodes ---------------------------------------------------------------------------------

void drawTextNode(const AnnotationNode* node, double xs, double ys, const PolygonLabelPlacement* placements,
                  bool topLevel, bool parentHidden) {
    // A text with points of its own is drawn at them. One without points takes its place from its
    // parent: the gap cut in a polygon, a spot beside each point of a symbol, or a spot along or
    // at the end of a line.
    const AnnotationAttributes& set = *node->attributes;
    const AnnotationNode* parent = node->parent;
    const std::string* text = labelText(node);
    if (text == nullptr) return;
    krtSetpen(set.color, set.color);
    // Just a top-level node sets this from its priority; a child leaves the setting as it finds
    // it.
    if (topLevel) krtQlipltWidth(set.priority);
    // drawSymbolNode leaves its symbol number set in the kernel and draws through the same call as
    // text, so the number is put back before any text is plotted.
    krtSetsym(0);
    krtSettxt(1, set.size);
    krtSetfnt(set.font);
    krtSetwgt(set.weight);
    if (node->count() > 0) {
        // Under a line, a label that follows it uses its first point merely as the spot on the
        // line to start from; further points are ignored.
        if (typeOf(parent) == kAttrLine && set.followLine) {
            drawTextAlongLine(node, node->x[0], node->y[0], xs, ys);
        } else if (ownText(node) != nullptr) {
            // The node's anchor names the part of the text that sits on the point, while the
            // kernel's number names the side of the point the text lies on, and the two are
            // opposite on the 1 to 9 keypad. Anchor 4 (middle left) becomes 6, text to the right;
            // 5 stays 5.
            krtSetanc(10 - set.anchor);
            krtSetang(angleOf(node));
            std::vector<float> x, y;
            distinctPlaces(node->x, node->y, &x, &y);
            plotPlaces(x.size(), [&](size_t i) { srftxcAt(x[i], y[i], 1, *ownText(node)); });
        }
        return;
    }
    switch (typeOf(parent)) {
    case kAttrPolygon: {
        // The labels of a hidden polygon were never placed: they are left out silently.
        if (parentHidden) return;
        const PolygonLabelPlacement* placement = findPolygonLabelPlacement(placements, node);
        // A visible label can be missing when its polygon has no points, or when cutting out the
        // holes failed before the labels were placed.
        if (placement == nullptr) {
            platformWriteProgramLinef("Error: annotation label `%s' not found on list.", text->c_str());
            return;
        }
        // The label is on the list but no room was found for it inside the polygon.
        if (!placement->placed) return;
        // The placement is the centre of the text, and cutLabelBoxes built its gap around the same
        // centre, so anchor and angle here must match the ones used there.
        krtSetanc(5);
        krtSetang(angleOf(node));
        srftxcAt(placement->x, placement->y, 1, *text);
        return;
    }
    case kAttrSymbol: {
        if (parent->count() == 0) return;
        if (text->find('\n') != std::string::npos) {
            krtSetsym(-1);
            krtSetanc(2);
            krtSetang(angleOf(node));
            krtSetspc(set.spacing);
            drawMultilineSymbolText(*text, parent->x[0], parent->y[0]);
            // The other texts drawn here set no spacing, so the value is put back rather than left
            // to affect them.
            krtSetspc(0.5f);
            return;
        }
        krtSetang(angleOf(node));
        SymbolLabelStack stack;
        plotPlaces(static_cast<size_t>(parent->count()), [&](size_t i) {
            double x = 0, y = 0;
            int anchor = 5;
            placeSymbolLabel(node, parent, parent->x[i], parent->y[i], xs, ys, stack, &x, &y, &anchor);
            // placeSymbolLabel returns the node's kind of anchor, so it is turned into the
            // kernel's: position 6 comes back as 4 and is set as 6, text to the right of the
            // symbol.
            krtSetanc(10 - anchor);
            srftxcAt(x, y, 1, *text);
            // Each point of a list is a symbol of its own. Without a fresh stack the label of the
            // second point would count the first as an earlier neighbour and be pushed away from
            // its symbol.
            if (parent->count() >= 2) stack = SymbolLabelStack();
        });
        return;
    }
    case kAttrLine: {
        // A parent line without points has no ends to measure from, so its label is placed along
        // the line even when it is not set to follow it.
        if (set.followLine || parent->count() == 0) {
            double x = 0, y = 0, width = 0;
            int index = 0;
            if (findLabelPositionOnLine(node, xs, ys, &x, &y, &index, &width) == 0) drawTextAlongLine(node, x, y, xs, ys);
            return;
        }
        double x = 0, y = 0, angle = 0;
        int anchor = 1;
        if (placeLineEndLabel(node, xs, ys, &x, &y, &anchor, &angle) != 0) return;
        // Unlike in the other cases the anchor is not subtracted from 10: placeLineEndLabel
        // already answers in the kernel's numbering.
        krtSetanc(anchor);
        krtSetang(static_cast<float>(angle));
        srftxcAt(x, y, 1, *text);
        return;
    }
    default:
        return;
    }
}

void drawLineNode(const AnnotationNode* node, double xs, double ys, bool topLevel) {
    const AnnotationAttributes& set = *node->attributes;
    if (set.pattern < 1) return;
    krtSetpen(set.color, set.color);
    if (topLevel) krtQlipltWidth(set.priority);
    const std::vector<LinePart> parts = splitLineAroundLabels(node, xs, ys);
    for (size_t i = 0; i < parts.size(); ++i) {
        std::vector<float> x = toFloats(parts[i].x), y = toFloats(parts[i].y);
        krtSetlwd(set.size);
        // Arrowheads belong to the outer ends of the whole line. Of three parts the first gets the
        // begin arrow, the last the end arrow and the middle one neither; a single part gets both.
        krtSetarw(i == 0 ? set.beginArrowType : 0, set.beginArrowSize, i + 1 == parts.size() ? set.endArrowType : 0,
                  set.endArrowSize);
        krtMaplne(x.data(), y.data(), static_cast<int>(x.size()), set.pattern);
    }
    // An outline drawn whole from its polygon's points is closed when the ring is open.
    const AnnotationNode* owner = node->parent;
    // For an owner with the points (0,0), (4,0), (4,3) this adds the stroke from (4,3) back to
    // (0,0), without arrowheads. A ring whose last point equals its first needs none.
    if (parts.size() == 1 && node->count() == 0 && owner != nullptr && owner->count() >= 2) {
        const size_t last = owner->x.size() - 1;
        if (owner->x[0] != owner->x[last] || owner->y[0] != owner->y[last]) {
            float x[2] = {static_cast<float>(owner->x[last]), static_cast<float>(owner->x[0])};
            float y[2] = {static_cast<float>(owner->y[last]), static_cast<float>(owner->y[0])};
            krtSetlwd(set.size);
            krtSetarw(0, set.beginArrowSize, 0, set.endArrowSize);
            krtMaplne(x, y, 2, set.pattern);
        }
    }
}

void fillPolygon(const double* px, const double* py, int n, int pattern) {
    // The points are copied because the kernel takes floats and because null markers are rewritten
    // below; the node's or the set's own points stay as they are.
    std::vector<float> x(px, px + n), y(py, py + n);
    for (int i = 0; i < n; ++i) {
        // The sets mark a hole's start with a null point; the kernel wants x = 1e20.
        if (std::fabs(px[i]) >= 1e19) x[i] = 1e20f;
    }
    // The kernel refuses a higher pattern number silently at the viewer's report level.
    if (pattern > kKrtMaxPatternNumber) {
        ++gLeftOut.fills;
        return;
    }
    AnnotationPlotGrid& g = gAnnotationPlotGrid;
    krtSrfpac(x.data(), y.data(), n, pattern, "", 0, 1, g.elevations, 2, 2, g.work, 1);
}

// Fills the polygon, leaving gaps for child polygons and labels. The placements returned belong to
// the caller, who needs them for the child texts and must free them; they may be null, and after a
// failed cut they may still hold entries.
PolygonLabelPlacement* drawPolygonNode(const AnnotationNode* node, double xs, double ys, bool topLevel) {
    const AnnotationAttributes& set = *node->attributes;
    if (node->count() == 0) return nullptr;
    krtSetpen(set.color, set.color);
    if (topLevel) krtQlipltWidth(set.priority);
    krtSetpat(set.size / 10.0f, 0);
    bool cut = false;
    for (const AnnotationNode* child = node->children; child != nullptr; child = child->next) {
        if (typeOf(child) == kAttrPolygon || typeOf(child) == kAttrText) cut = true;
    }
    PolygonLabelPlacement* placements = nullptr;
    if (cut) {
        // The cut is made even when the pattern is 0 and nothing will be filled, since it is also
        // what finds the places of the labels.
        const int handle = cutLabelsFromPolygon(node, xs, ys, &placements);
        if (handle < 0) {
            platformWriteProgramLinef("Error: %s", getErrorText() != nullptr ? getErrorText() : "");
            return placements;
        }
        if (set.pattern != 0) {
            std::vector<double> x, y;
            int n = 0;
            // nextPolygon takes no handle: PolygonSet itself remembers where the iteration stands.
            // Nothing called inside the loop may start another one, and it is ended before the set
            // is freed.
            PolygonSet::beginIteration(handle);
            while (PolygonSet::nextPolygon(x, y, n)) fillPolygon(x.data(), y.data(), n, set.pattern);
            PolygonSet::endIteration();
        }
        PolygonSet::free(handle);
        return placements;
    }
    if (set.pattern != 0) fillPolygon(node->x.data(), node->y.data(), node->count(), set.pattern);
    return nullptr;
}

void drawSymbolNode(const AnnotationNode* node, bool topLevel) {
    const AnnotationAttributes& set = *node->attributes;
    if (node->count() == 0 || set.pattern < 1) return;
    // The kernel would refuse the number and draw the symbol set before in its place.
    if (set.pattern > kKrtMaxSymbolNumber) {
        // Counts the points of the node as they stand, before duplicates are dropped.
        gLeftOut.symbols += static_cast<int>(node->count());
        return;
    }
    krtSetpen(set.color, set.color);
    if (topLevel) krtQlipltWidth(set.priority);
    krtSetsym(set.pattern);
    krtSettxt(1, set.size);
    std::vector<float> x, y;
    distinctPlaces(node->x, node->y, &x, &y);
    plotPlaces(x.size(), [&](size_t i) { srftxc(&x[i], &y[i], 1, 1, ""); });
}

// Makes one pass over the siblings per distinct priority, lowest first, so higher ones are laid
// over them. With priorities 2, 1, 2 the second node is drawn first, then the first and third in
// list order. A node without attributes or with an unset priority matches no pass, so neither it
// nor its children are drawn.
void drawSiblings(AnnotationNode* first, double xs, double ys, PolygonLabelPlacement* placements, bool topLevel,
                  bool parentHidden) {
    std::set<float> priorities;
    for (AnnotationNode* node = first; node != nullptr; node = node->next) {
        if (node->attributes != nullptr && !isUnsetAttributeValue(node->attributes->priority)) {
            priorities.insert(node->attributes->priority);
        }
    }
    for (float priority : priorities) {
        for (AnnotationNode* node = first; node != nullptr; node = node->next) {
            if (node->attributes == nullptr || node->attributes->priority != priority) continue;
            const bool visible = node->attributes->visibility != 0;
            PolygonLabelPlacement* made = nullptr;
            if (visible) {
                switch (node->attributes->type) {
                case kAttrText: drawTextNode(node, xs, ys, placements, topLevel, parentHidden); break;
                case kAttrLine: drawLineNode(node, xs, ys, topLevel); break;
                case kAttrPolygon: made = drawPolygonNode(node, xs, ys, topLevel); break;
                case kAttrSymbol: drawSymbolNode(node, topLevel); break;
                default: break;
                }
            }
            if (node->children != nullptr) {
                // A hidden polygon makes no placements, so its labels are told of it; otherwise
                // each would be reported as missing from the list.
                const bool hiddenPolygon = !visible && node->attributes->type == kAttrPolygon;
                // Hiding a node does not hide its children: they are visited either way. They are
                // drawn before the next sibling, so their priorities order them among themselves
                // only.
                drawSiblings(node->children, xs, ys, made, false, hiddenPolygon);
            }
            // The children have read the placements by now, and nothing else holds the list.
            freePolygonLabelPlacements(made);
        }
    }
}

}  // namespace

void freePolygonLabelPlacements(PolygonLabelPlacement* list) {
    while (list != nullptr) {
        PolygonLabelPlacement* next = list->next;
        delete list;
        list = next;
    }
}

// A negative size is a style number: -3 becomes 0.14 * measure. Styles outside 1 to 6 are left as
// they are. The tree is changed in place, so a converted size is positive for a positive measure
// and a repeated call leaves it alone.
void resolveStyleHeights(AnnotationNode* tree, double measure) {
    static const double kStyleHeights[7] = {0, 0.07, 0.10, 0.14, 0.21, 0.28, 0.35};
    forEachAnnotationNode(tree, [&](AnnotationNode* node) {
        AnnotationAttributes* set = node->attributes;
        if (set == nullptr || (set->type != kAttrText && set->type != kAttrSymbol) || !(set->size < 0)) return;
        const int style = static_cast<int>(std::lround(-set->size));
        if (style >= 1 && style <= 6) set->size = static_cast<float>(kStyleHeights[style] * measure);
    });
}

// A null placements marks the start of a plot: the left-out counts are cleared and style heights
// resolved, which must precede drawing because label widths and gaps are measured from the sizes.
void drawAnnotation(AnnotationNode* first, double xScale, double yScale, PolygonLabelPlacement* placements) {
    const bool topLevel = placements == nullptr;
    if (topLevel) {
        gLeftOut = PlotLeftOut();
        float measure = 1;
        getmsr(measure);
        resolveStyleHeights(first, measure);
    }
    drawSiblings(first, xScale, yScale, placements, topLevel, false);
}

// The reference is to the live counts, which the next top-level drawAnnotation clears; a caller
// that wants to keep them must copy them.
const PlotLeftOut& annotationLeftOut() { return gLeftOut; }

// ---- polygons and their labels ----------------------------------------------------------------

int cutLabelsFromPolygon(const AnnotationNode* polygon, double xScale, double yScale,
                         PolygonLabelPlacement** placements) {
    // Gives the handle of a new set holding the polygon less its child polygons and label boxes,
    // which the caller must free, or -1. The children's holes go first, so that labels are then
    // placed in the area that is left.
    setpnl(1e20, 1e15);
    int parent = PolygonSet::create();
    const int hole = PolygonSet::create();
    PolygonSet::addPolygon(polygon->x.data(), polygon->y.data(), polygon->count(), parent, 0);
    bool holes = false;
    for (const AnnotationNode* child = polygon->children; child != nullptr; child = child->next) {
        if (typeOf(child) == kAttrPolygon && child->count() > 0) {
            PolygonSet::addPolygon(child->x.data(), child->y.data(), child->count(), hole, holes ? 1 : 0);
            holes = true;
        }
    }
    if (holes) {
        const int result = PolygonSet::create();
        const int status = PSpolyNot(parent, hole, result, 0.0);
        if (status != 0) {
            // The dump reads both sets, so it has to come before they are freed.
            dumpPolygonSetsOnError(status, "parent", parent, "hole", hole);
            PolygonSet::free(parent);
            PolygonSet::free(hole);
            PolygonSet::free(result);
            return -1;
        }
        PolygonSet::free(parent);
        parent = result;
    }
    PolygonSet::free(hole);
    const int cut = cutLabelBoxes(polygon->children, xScale, yScale, parent, placements);
    // cutLabelBoxes either returns parent itself, frees it and returns a new set, or fails and
    // leaves it alone. Only in the last case is it still to be freed here.
    if (cut != parent && cut < 0) PolygonSet::free(parent);
    return cut;
}

// The box is built around the anchor point in text units, turned, and only then scaled to model
// units, so that it stays a rectangle on the plot when the two scales differ. Corners run from
// lower left to lower right, upper right and upper left, before turning.
void labelBoxCorners(double x, double y, double w, double h, int anchor, double marginX, double marginY,
                     double angle, double xScale, double yScale, double cornersX[4], double cornersY[4]) {
    // The anchor must be 1 to 9, counted from the lower left. Anchor 6 gives column 2 and row 1,
    // so a text 4 wide and 1 high spans -4 to 0 across and -0.5 to 0.5 up: it ends at the point.
    const int column = (anchor - 1) % 3, row = (anchor - 1) / 3;
    const double shiftX = column == 0 ? 0.0 : column == 1 ? -w / 2 : -w;
    const double shiftY = row == 0 ? 0.0 : row == 1 ? -h / 2 : -h;
    const double left = shiftX - marginX, right = shiftX + w + marginX;
    const double bottom = shiftY - marginY, top = shiftY + h + marginY;
    const double px[4] = {left, right, right, left}, py[4] = {bottom, bottom, top, top};
    const double c = std::cos(angle * kRadians), s = std::sin(angle * kRadians);
    for (int i = 0; i < 4; ++i) {
        cornersX[i] = x + (px[i] * c - py[i] * s) * xScale;
        cornersY[i] = y + (px[i] * s + py[i] * c) * yScale;
    }
}

// One pass places the labels, a second turns them into boxes and subtracts these from the set.
// Returns polygonSet unchanged when there is no box, a new set after freeing polygonSet, or -1
// with polygonSet left to the caller. The placements made remain on the list even on failure.
int cutLabelBoxes(const AnnotationNode* children, double xScale, double yScale, int polygonSet,
                  PolygonLabelPlacement** placements) {
    // Place the labels without points: the first inside the first polygon, the others under it.
    std::vector<double> fx, fy;
    int n = 0;
    PolygonSet::beginIteration(polygonSet);
    PolygonSet::nextPolygon(fx, fy, n);
    PolygonSet::endIteration();
    std::vector<float> xs(fx.begin(), fx.end()), ys(fy.begin(), fy.end());
    bool first = true;
    double lastX = 0, lastY = 0;
    bool lastPlaced = false;
    double margin = 0;
    for (const AnnotationNode* child = children; child != nullptr; child = child->next) {
        if (!isVisibleText(child) || child->count() > 0) continue;
        const AnnotationAttributes& set = *child->attributes;
        const std::string* text = labelText(child);
        const double width = text != nullptr ? measureText(*text, set.font, set.size, set.weight) : 0.0;
        auto* placement = new PolygonLabelPlacement;
        placement->label = child;
        if (first) {
            // The kernel searches in model units; the text is centred in the box it finds.
            double cx = 0, cy = 0;
            // Starts as failed, so a polygon of fewer than 3 points leaves its labels unplaced
            // without a search.
            int failed = 1;
            if (n > 2) {
                krtQlsllc(xs.data(), ys.data(), n, static_cast<float>(width * xScale),
                          static_cast<float>(set.size * yScale), cx, cy, failed);
            }
            // The search gives the lower left corner. A text 3 wide with an xScale of 2 needs 6
            // model units, so a corner at 10 puts the centre at 13.
            lastX = cx + 0.5 * width * xScale;
            lastY = cy + 0.5 * set.size * yScale;
            lastPlaced = failed == 0;
            first = false;
        } else {
            // Later labels are not searched for: they share the outcome of the first and step down
            // from it. With size 2, spacing 0.5 and yScale 1 each sits 3 lower than the one
            // before.
            lastY -= yScale * (set.spacing + 1) * set.size;
        }
        placement->placed = lastPlaced;
        placement->x = lastX;
        placement->y = lastY;
        placement->next = *placements;
        *placements = placement;
        // The widest half spacing becomes the side margin of all the stacked boxes, which is why
        // no box can be built until this loop has ended.
        margin = std::max(margin, 0.5 * set.spacing * set.size);
    }
    const int boxes = PolygonSet::create();
    bool anyBox = false;
    bool stacked = false;
    for (const AnnotationNode* child = children; child != nullptr; child = child->next) {
        if (!isVisibleText(child) || labelText(child) == nullptr) continue;
        const AnnotationAttributes& set = *child->attributes;
        const double width = measureText(*labelText(child), set.font, set.size, set.weight);
        double cx[4], cy[4];
        if (child->count() == 0) {
            const PolygonLabelPlacement* placement = findPolygonLabelPlacement(*placements, child);
            if (placement == nullptr || !placement->placed) continue;
            labelBoxCorners(placement->x, placement->y, width, set.size, 5, margin, set.spacing * set.size,
                            angleOf(child), xScale, yScale, cx, cy);
            // Lowers the top edge of each box after the first so that it meets the one above
            // instead of overlapping it. With size 2 and spacing 0.5, the first box at height 0
            // reaches down to -2; the next, centred at -3, would reach up to -1 and is lowered to
            // -2.
            if (stacked) {
                cy[2] -= set.spacing * set.size * yScale;
                cy[3] -= set.spacing * set.size * yScale;
            }
            stacked = true;
        } else {
            labelBoxCorners(child->x[0], child->y[0], width, set.size, set.anchor, 0.5 * set.spacing * set.size,
                            set.spacing * set.size, angleOf(child), xScale, yScale, cx, cy);
        }
        PolygonSet::addPolygon(cx, cy, 4, boxes, anyBox ? 1 : 0);
        anyBox = true;
    }
    if (!anyBox) {
        PolygonSet::free(boxes);
        return polygonSet;
    }
    const int result = PolygonSet::create();
    const int status = PSpolyNot(polygonSet, boxes, result, 0.0);
    if (status != 0) {
        dumpPolygonSetsOnError(status, "parent", polygonSet, "hole", boxes);
        PolygonSet::free(boxes);
        PolygonSet::free(result);
        return -1;
    }
    PolygonSet::free(boxes);
    PolygonSet::free(polygonSet);
    return result;
}

// ---- labels at line ends and around symbols -------------------------------------------------

int placeLineEndLabel(const AnnotationNode* label, double xScale, double yScale, double* x, double* y, int* anchor,
                      double* angle) {
    const AnnotationNode* line = label->parent;
    if (line == nullptr || line->count() < 2) return -1;
    const AnnotationAttributes& set = *label->attributes;
    const int n = line->count();
    const int position = set.position >= 1 && set.position <= 9 ? set.position : 6;
    // The right column of positions means the line's last point; the left and middle columns mean
    // its first.
    const bool atEnd = position == 3 || position == 6 || position == 9;
    const double px = atEnd ? line->x[n - 1] : line->x[0], py = atEnd ? line->y[n - 1] : line->y[0];
    // The direction points outward, away from the line, at whichever end was chosen.
    const double dx = atEnd ? line->x[n - 1] - line->x[n - 2] : line->x[0] - line->x[1];
    const double dy = atEnd ? line->y[n - 1] - line->y[n - 2] : line->y[0] - line->y[1];
    // A dx of 0 counts as rightward at the end but not at the start, which makes the label of a
    // vertical line run away from it at either end.
    const bool rightward = atEnd ? dx >= 0.0 : dx < 0.0;
    int a = position;
    if (!rightward) {
        // For a line running from (5,0) to (0,0), position 6 becomes 4, so that the label lies to
        // the left of the last point, beyond the line rather than on it.
        static const int kMirror[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
        a = kMirror[position];
    }
    double degrees = 0;
    if (dx != 0.0 || dy != 0.0) {
        // The slope is taken in plot units, hence the division by the scales, and folded into -90
        // to 90 so that the text is not upside down: 170 becomes -10. An end segment of no length
        // gives 0.
        degrees = std::atan2(dy / yScale, dx / xScale) / kRadians;
        if (degrees > 90.0) degrees -= 180.0;
        if (degrees < -90.0) degrees += 180.0;
    }
    double ox = px, oy = py;
    const double length = std::hypot(dx / xScale, dy / yScale);
    if (set.spacing > 0 && length > 0.0) {
        const double step = set.spacing * set.size;
        // Moves the label outward along the line by a distance on the plot, then converts to model
        // units. Spacing 0.5 and size 2 give a step of 1, which is 10 model units along x for a
        // level line with an xScale of 10.
        ox += step * (dx / xScale) / length * xScale;
        oy += step * (dy / yScale) / length * yScale;
    }
    *x = ox;
    *y = oy;
    *anchor = a;
    *angle = degrees;
    return 0;
}

void placeSymbolLabel(const AnnotationNode* label, const AnnotationNode* symbol, double px, double py,
                      double xScale, double yScale, SymbolLabelStack& stack, double* x, double* y, int* anchor) {
    const AnnotationAttributes& set = *label->attributes;
    const int position = set.position >= 1 && set.position <= 9 ? set.position : 6;
    const double symbolSize = symbol->attributes != nullptr ? symbol->attributes->size : 0.0;
    const int column = (position - 1) % 3;  // 0 left, 1 middle, 2 right
    const int row = (position - 1) / 3;     // 0 below, 1 level, 2 above
    // Half the symbol widened by the spacing: size 4 and spacing 0.5 give 3, so position 6 starts
    // 3 to the right of the centre.
    const double reach = (set.spacing + 1) * 0.5 * symbolSize;
    double ox = column == 0 ? -reach : column == 2 ? reach : 0.0;
    double oy = row == 0 ? -reach : row == 2 ? reach : 0.0;
    int a = position;
    // The stack counts labels per position and belongs to the caller, who decides how long labels
    // go on being counted as neighbours.
    const int earlier = stack.count[position]++;
    if (earlier > 0) {
        const double step = (set.spacing + 1) * set.size;
        if (row == 0) {
            oy -= earlier * step;
        } else if (row == 2) {
            oy += earlier * step;
        } else {
            // Level labels stack alternately below and above.
            const int level = (earlier + 1) / 2;
            // The first extra label goes one step below, the second one step above, the third two
            // below. The anchor row moves along: position 6 becomes 3 below and 9 above.
            const bool below = earlier % 2 == 1;
            oy += below ? -level * step : level * step;
            a = below ? position - 3 : position + 3;
        }
    }
    // The offset turns with the label's angle before scaling, so "right of the symbol" means right
    // along the slanted text.
    const double c = std::cos(angleOf(label) * kRadians), s = std::sin(angleOf(label) * kRadians);
    *x = px + (ox * c - oy * s) * xScale;
    *y = py + (ox * s + oy * c) * yScale;
    *anchor = 10 - a;
}

void drawMultilineSymbolText(const std::string& text, double x, double y) {
    std::vector<std::string> lines;
    size_t start = 0;
    // At most five lines are taken and the rest of the text is dropped. Two line breaks in a row
    // give an empty line, which still takes up its row.
    while (lines.size() < 5) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    int protection = 0;
    getovp(protection);
    AnnotationPlotGrid& g = gAnnotationPlotGrid;
    if (protection != 0) {
        // All lines are tested before any is drawn: if one would overlap, the whole text is left
        // out rather than shown in part.
        for (size_t i = 0; i < lines.size(); ++i) {
            int overlap = 0;
            krtClcovp(static_cast<float>(x), static_cast<float>(y), static_cast<int>(i) + 1, 1, lines[i].c_str(),
                      static_cast<int>(lines[i].size()), g.elevations, 2, 2, g.work, 1, overlap);
            if (overlap != 0) return;
        }
        krtSetovp(3);
    }
    // All lines are plotted at the same point; the line number alone tells the kernel which row
    // each belongs to.
    for (size_t i = 0; i < lines.size(); ++i) srftxcAt(x, y, static_cast<int>(i) + 1, lines[i]);
    if (protection != 0) krtSetovp(1);
}

void drawTextAlongLine(const AnnotationNode* label, double lx, double ly, double xScale, double yScale) {
    const AnnotationNode* line = labelLine(label);
    const std::string* text = labelText(label);
    if (line == nullptr || text == nullptr) return;
    const AnnotationAttributes& set = *label->attributes;
    const double lineWidth = typeOf(label->parent) == kAttrLine ? label->parent->attributes->size : 0.0;
    std::vector<double> cx, cy, angles;
    if (placeCharactersAlongLine(line->x.data(), line->y.data(), line->count(), lx, ly, *text, set.size, set.spacing,
                                 set.weight, set.position, lineWidth, xScale, yScale, cx, cy, angles) != 0) {
        return;
    }
    const int position = set.position;
    // Positions 1 to 3 put the characters below the line, 4 to 6 on it and 7 to 9 above it.
    krtSetanc(position <= 3 ? 2 : position <= 6 ? 5 : 8);
    // Character by character, each read as in the whole label.
    const int length = static_cast<int>(angles.size());
    for (int i = 0; i < length; ++i) {
        const std::string character = textSlice(*text, static_cast<size_t>(i), 1);
        // A space draws nothing, but its index still counts, so the characters after it keep their
        // own places and angles.
        if (character == " ") continue;
        krtSetang(static_cast<float>(angles[i]));
        krtSetcnl(1, length, i + 1);
        srftxcAt(cx[i], cy[i], 1, character);
    }
    // Ends the character-by-character mode; otherwise the next text would be read as part of this
    // label.
    krtSetcnl(0, length, length);
}

// ---- the polygon dump ----------------------------------------------------------------------

namespace {
int gDumpCounter = 0;
}

void resetDumpCounter() { gDumpCounter = 0; }

// Tries numbers upward from the counter: with parent0 taken it gives parent1, and the next search
// starts at 2. lstat does not follow links, so a dangling link also counts as taken. Any failure
// of lstat ends the search, leaving the real error to show when the file is created.
std::string makeDumpFileName(const char* prefix, int fileType) {
    const char* extension = getFileTypeExtension(fileType);
    for (int n = gDumpCounter;; ++n) {
        char name[512];
        std::snprintf(name, sizeof name, "%s%d%s", prefix, n, extension != nullptr ? extension : "");
        struct stat info;
        if (lstat(name, &info) != 0) {
            gDumpCounter = n + 1;
            return name;
        }
    }
}

int writePolygonSet(std::FILE* stream, const PolygonRecord* record, const char* format, const char* header) {
    if (header != nullptr) {
        std::fprintf(stream, "%s\n", header);
    } else {
        std::fprintf(stream, "POLYGON ");
        std::fprintf(stream, "\"%s\" ", record->firstName.c_str());
        std::fprintf(stream, "\"%s\" ", record->secondName.c_str());
        std::fprintf(stream, "%g\n", record->value);
    }
    for (int i = 0; i < record->count; ++i) std::fprintf(stream, format != nullptr ? format : " %g %g\n", record->x[i], record->y[i]);
    // The stream remembers an earlier write error, so one test at the end covers all the writes
    // above.
    return std::ferror(stream) ? -1 : 0;
}

int writePolygonList(std::FILE* stream, int set, const char* format, const char* header) {
    for (const PolygonRecord* record = PolygonSet::get(set); record != nullptr; record = record->next) {
        if (record->count == 0) continue;
        if (writePolygonSet(stream, record, format, header) != 0) return -1;
    }
    return 0;
}

int writePolygonSetFile(const char* path, int set, const char* format) {
    std::FILE* stream = std::fopen(path, "w");
    if (stream == nullptr) {
        setError(-8, "Cannot write to file '%s': %s", path, std::strerror(errno));
        return -1;
    }
    int status = writePolygonList(stream, set, format, nullptr);
    // Buffered data may not reach the disk until the file is closed, so a failed close counts as a
    // failed write.
    if (std::fclose(stream) != 0) status = -1;
    if (status != 0) setError(-8, "Cannot write to file '%s': %s", path, std::strerror(errno));
    return status;
}

namespace {

// Writes a set to the first dump name that is free, made exclusively: a name already taken
// (a file, or a link another user left, pointing anywhere) is passed over, never written
// through. The name made goes to *path; 0, or -1 with the last error set.
int writeDumpFile(const char* prefix, int set, std::string* path) {
    for (;;) {
        *path = makeDumpFileName(prefix, 73);
        std::FILE* stream = platformCreateNewFile(*path, 0666);
        // The name was taken between the search and the creation. makeDumpFileName has already
        // moved the counter past it, so the next round tries a higher number.
        if (stream == nullptr && errno == EEXIST) continue;
        if (stream == nullptr) {
            setError(-8, "Cannot write to file '%s': %s", path->c_str(), std::strerror(errno));
            return -1;
        }
        int status = writePolygonList(stream, set, nullptr, nullptr);
        if (std::fclose(stream) != 0) status = -1;
        if (status != 0) setError(-8, "Cannot write to file '%s': %s", path->c_str(), std::strerror(errno));
        return status;
    }
}

}  // namespace

// The message is always written; the sets are dumped only when the environment variable DERADERU
// contains "poly".
void dumpPolygonSetsOnError(int, const char* firstName, int firstSet, const char* secondName, int secondSet) {
    platformWriteProgramLinef("PSpolyNot error with %s and %s", firstName, secondName);
    const char* debug = std::getenv("DERADERU");
    if (debug == nullptr || std::strstr(debug, "poly") == nullptr) return;
    // Numbers start again at 0 for each dump, and the second file goes on from the first: with no
    // earlier files, parent0 and hole1. If the first cannot be written, the second is not tried.
    resetDumpCounter();
    std::string first, second;
    // A dump that cannot be written is reported; the viewer goes on.
    if (writeDumpFile(firstName, firstSet, &first) != 0 || writeDumpFile(secondName, secondSet, &second) != 0) {
        platformWriteProgramLinef("Error: %s", getErrorText() != nullptr ? getErrorText() : "");
        return;
    }
    platformWriteProgramLinef("Polygons dumped to %s and %s.", first.c_str(), second.c_str());
}
