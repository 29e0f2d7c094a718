// Widget primitives and the drawing of each element kind of the menu window.
#include "viewer/menus/menu_widgets.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/strings.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/windows.h"

// ---------------------------------------------------------------- colours

namespace {

// Rows are found by position, not by set number: menuColorSet maps set 3 to row 1, set 5 to row 2,
// set 6 to row 3 and the rest to row 0, so a change in the row order has to be matched there.
const BevelColors kColorSets[4] = {
    // set 2: the normal look
    {{15, 140, 225}, {10, 65, 100}, {170, 220, 250}, {210, 210, 210}, {70, 70, 70}},
    // set 3: highlighted (pressed, active, help-marked)
    {{150, 0, 20}, {60, 0, 5}, {255, 135, 150}, {210, 210, 210}, {70, 70, 70}},
    // sets 5 and 6: the colour editor's
    {{15, 140, 225}, {10, 65, 100}, {170, 220, 250}, {170, 220, 250}, {10, 65, 100}},
    {{45, 20, 110}, {15, 10, 40}, {125, 95, 225}, {170, 220, 250}, {15, 10, 40}},
};

// Slider handles: the single slider's blue, the two-handle minimum's red and maximum's gold.
const BevelColors kHandleBlue = {{40, 40, 170}, {20, 20, 70}, {165, 165, 225}, {0, 0, 0}, {0, 0, 0}};
// The handle sets reach the screen through drawBevelRect, which reads face, dark and light; their
// pressed colours are not read and stay zero. Red, blue and gold also make up the two- and
// three-part handles of the three-handle slider.
const BevelColors kHandleRed = {{155, 25, 25}, {70, 10, 10}, {235, 125, 125}, {0, 0, 0}, {0, 0, 0}};
const BevelColors kHandleGold = {{185, 155, 25}, {80, 70, 10}, {225, 210, 135}, {0, 0, 0}, {0, 0, 0}};

// Same near-black as kBlack, kept apart by use: kOutline frames a finished shape, kBlack is one of
// the edge shades of the pressed looks.
const int kOutline[3] = {5, 5, 5};
const int kBlack[3] = {5, 5, 5};

// The dial ring's 13 shades, normal and highlighted (state 3).
const int kDialRing[13][3] = {{200, 240, 255}, {160, 220, 255}, {130, 215, 245}, {90, 200, 240}, {65, 185, 235},
                              {40, 180, 235},  {20, 165, 225},  {18, 145, 200},  {15, 130, 170}, {12, 110, 140},
                              {10, 90, 120},   {8, 70, 100},    {5, 50, 80}};
// Ordered from lightest to darkest like the normal table. drawDialRing picks one table by state
// and reads indices 0 to 12 of it, so both need 13 entries.
const int kDialRingHighlighted[13][3] = {{255, 195, 200}, {245, 160, 165}, {235, 130, 130}, {215, 105, 105},
                                         {195, 85, 85},   {175, 70, 70},   {155, 55, 55},   {135, 40, 40},
                                         {115, 25, 25},   {95, 15, 20},    {85, 10, 15},    {75, 5, 10},
                                         {60, 0, 0}};

void setColor(const int rgb[3]) { setColorRgb(rgb[0], rgb[1], rgb[2]); }

// The halftone stipple of a disabled part, on while the guard lives.
class GreyedPart {
public:
    // The stipple is drawing state that outlasts a call, so it is tied to a scope. The guards in
    // these functions follow one another and do not nest: an inner guard would switch the stipple
    // off while the outer part is still being drawn.
    explicit GreyedPart(int enabled) : on_(enabled == 0) {
        if (on_) setHalftoneStipple(1);
    }
    // Runs on each way out of the scope, early returns included, so that a disabled part does not
    // leave the elements drawn after it stippled.
    ~GreyedPart() {
        if (on_) setHalftoneStipple(0);
    }
    // A copy would switch the stipple off a second time, and the first time while the other guard
    // is still alive.
    GreyedPart(const GreyedPart&) = delete;
    GreyedPart& operator=(const GreyedPart&) = delete;

private:
    // Remembers that this guard switched the stipple on; the guard of an enabled part leaves the
    // state untouched at both ends.
    bool on_;
};

// A line between two points with both end points drawn (GL leaves the last one out).
void drawRule(int x0, int y0, int x1, int y1) {
    glBegin(GL_LINES);
    glVertex2i(x0, y0);
    glVertex2i(x1, y1);
    glEnd();
    glBegin(GL_POINTS);
    glVertex2i(x1, y1);
    glEnd();
}

// A filled triangle.
void fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2) {
    // Callers pass the corners in either winding: the left slider arrow runs counter-clockwise,
    // the right one clockwise.
    const int xs[3] = {x0, x1, x2};
    const int ys[3] = {y0, y1, y2};
    fillPolygon2d(xs, ys, 3);
}

// The lower (left, bottom, right) and upper (left, top, right) edges of a diamond of
// half-diagonal d around (cx, cy).
void drawDiamondLower(int cx, int cy, int d) {
    // Both halves include the left and right corner points. Callers draw the lower half first and
    // the upper one second, so these two corners end in the upper half's colour.
    drawRule(cx - d, cy, cx, cy - d);
    drawRule(cx, cy - d, cx + d, cy);
}
void drawDiamondUpper(int cx, int cy, int d) {
    drawRule(cx - d, cy, cx, cy + d);
    drawRule(cx, cy + d, cx + d, cy);
}

}  // namespace

const BevelColors& menuColorSet(int set) {
    // Unknown set numbers fall back to the normal look, so a bad number cannot index outside the
    // table. The reference is to a constant that lives as long as the program.
    switch (set) {
    case 3: return kColorSets[1];
    case 5: return kColorSets[2];
    case 6: return kColorSets[3];
    default: return kColorSets[0];
    }
}

// ---------------------------------------------------------------- boxes and diamonds

void drawBevelRect(int x0, int y0, int x1, int y1, int depth, int framed, const BevelColors& colors, int enabled) {
    GreyedPart greyed(enabled);
    setColor(colors.face);
    fillRect(x0, y0, x1, y1);
    // Each pass draws a ring one unit further in, dark along the bottom and right, light along the
    // left and top. Light comes second and so owns the shared corners at bottom left and top
    // right. Depth 0 leaves a flat face.
    for (int i = 0; i < depth; ++i) {
        setColor(colors.dark);
        drawRule(x0 + i, y0 + i, x1 - i, y0 + i);
        drawRule(x1 - i, y0 + i, x1 - i, y1 - i);
        setColor(colors.light);
        drawRule(x0 + i, y0 + i, x0 + i, y1 - i);
        drawRule(x0 + i, y1 - i, x1 - i, y1 - i);
    }
    // The frame lies one unit outside the given rectangle, so a framed box covers one more unit on
    // each side than its size says.
    if (framed) {
        setColor(kOutline);
        drawRectOutline(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    }
}

// The size is halved in integers and both edges are drawn, so an even width and the next odd one
// give the same box: 18 and 19 both run from cx - 9 to cx + 9.
void drawBevelBox(int cx, int cy, int width, int height, int depth, int framed, int set, int enabled) {
    drawBevelRect(cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2, depth, framed,
                  menuColorSet(set), enabled);
}

// Draws the sunk look as one-unit rings taken from two tables by depth. The ring at inset -1 lies
// where drawBevelBox puts its frame, so the pressed and the framed raised look of one size cover
// the same area and can replace each other without a clear.
void drawBevelBoxPressed(int cx, int cy, int width, int height, int depth, int set, int enabled) {
    // Edge colours by inset -1 (one outside), 0 (the edge), 1..3 (inward).
    enum Edge { kOuterLight, kEdgeBlack, kInnerShade, kLightEdge, kDarkEdge };
    // Rows stand for depths 2, 3 and 4, columns for insets -1 to 3, and -1 means no ring there.
    // The enum counts from 0, which keeps -1 free as that mark.
    static const int kBottomRight[3][5] = {{kOuterLight, kOuterLight, kEdgeBlack, -1, -1},
                                           {kOuterLight, kOuterLight, kOuterLight, kEdgeBlack, -1},
                                           {kOuterLight, kOuterLight, kOuterLight, kEdgeBlack, kDarkEdge}};
    // At depth 4, going inward, the left and top edges read black, three inner shades, light,
    // while the bottom and right edges read three outer lights, black, dark.
    static const int kLeftTop[3][5] = {{kEdgeBlack, kInnerShade, kLightEdge, -1, -1},
                                       {kEdgeBlack, kInnerShade, kInnerShade, kLightEdge, -1},
                                       {kEdgeBlack, kInnerShade, kInnerShade, kInnerShade, kLightEdge}};
    const BevelColors& colors = menuColorSet(set);
    // The default stands for kDarkEdge. The loop below tests for -1 before it calls this, since -1
    // would otherwise come out as the dark colour too.
    auto edgeColor = [&](int edge) -> const int* {
        switch (edge) {
        case kOuterLight: return colors.pressedOuter;
        case kEdgeBlack: return kBlack;
        case kInnerShade: return colors.pressedInner;
        case kLightEdge: return colors.light;
        default: return colors.dark;
        }
    };
    // Holds the table row to 0..2: depth 1 is drawn as depth 2, and depth 7 as depth 4.
    int row = std::clamp(depth, 2, 4) - 2;
    int x0 = cx - width / 2, x1 = cx + width / 2, y0 = cy - height / 2, y1 = cy + height / 2;
    GreyedPart greyed(enabled);
    setColor(colors.face);
    fillRect(x0, y0, x1, y1);
    // Column 0 gives inset -1, which widens the rectangle by one unit. Within a ring the left and
    // top edges are drawn second and take over the two corners they share with the bottom and
    // right edges.
    for (int column = 0; column < 5; ++column) {
        int inset = column - 1;
        if (kBottomRight[row][column] >= 0) {
            setColor(edgeColor(kBottomRight[row][column]));
            drawRule(x0 + inset, y0 + inset, x1 - inset, y0 + inset);
            drawRule(x1 - inset, y0 + inset, x1 - inset, y1 - inset);
        }
        if (kLeftTop[row][column] >= 0) {
            setColor(edgeColor(kLeftTop[row][column]));
            drawRule(x0 + inset, y0 + inset, x0 + inset, y1 - inset);
            drawRule(x0 + inset, y1 - inset, x1 - inset, y1 - inset);
        }
    }
}

namespace {

// The tips lie h - 2 from the centre, which is where the first bevel ring of the radio marks
// starts. For a mark of size 19, h is 9 and the tips are 7 units out.
void fillDiamond(int cx, int cy, int h) {
    const int xs[4] = {cx, cx + h - 2, cx, cx - h + 2};
    const int ys[4] = {cy + h - 2, cy, cy - h + 2, cy};
    fillPolygon2d(xs, ys, 4);
}

}  // namespace

void drawRadioMark(int cx, int cy, int size, int depth, int set, int enabled) {
    const BevelColors& colors = menuColorSet(set);
    int h = size / 2;
    GreyedPart greyed(enabled);
    setColor(colors.face);
    fillDiamond(cx, cy, h);
    // Unlike the boxes, the bevel grows outward from the edge of the face. With size 19 and depth
    // 4 the rings lie at half-diagonals 7, 8, 9 and 10.
    for (int i = 0; i < depth; ++i) {
        setColor(colors.dark);
        drawDiamondLower(cx, cy, h - 2 + i);
        setColor(colors.light);
        drawDiamondUpper(cx, cy, h - 2 + i);
    }
    setColor(kOutline);
    // The outline's distance does not depend on depth. For size 19 it lies at 11 and 12, directly
    // outside the last bevel ring of depth 4; a change of depth needs a matching change here.
    for (int d = h + 2; d <= h + 3; ++d) {
        drawDiamondLower(cx, cy, d);
        drawDiamondUpper(cx, cy, d);
    }
}

void drawRadioMarkPressed(int cx, int cy, int size, int depth, int set, int enabled) {
    static const int kPressedLower[3] = {210, 210, 210};
    static const int kPressedUpper[3] = {70, 70, 70};
    const BevelColors& colors = menuColorSet(set);
    int h = size / 2;
    GreyedPart greyed(enabled);
    setColor(colors.face);
    fillDiamond(cx, cy, h);
    // These outer rings have fixed greys, light below and dark above, in every colour set; the set
    // shows in the face and in the inner rings.
    for (int i = 0; i < depth; ++i) {
        setColor(kPressedLower);
        drawDiamondLower(cx, cy, h - 2 + i);
        setColor(kPressedUpper);
        drawDiamondUpper(cx, cy, h - 2 + i);
    }
    // Two inner rings: black then the set's dark below (dark for both when disabled), the
    // set's light above.
    for (int ring = 0; ring < 2; ++ring) {
        // The inner rings go inward over the filled face: for size 19 they lie at 6 and 5, next to
        // the first outer ring at 7.
        int d = h - 3 - ring;
        setColor(ring == 0 && enabled ? kBlack : colors.dark);
        drawDiamondLower(cx, cy, d);
        setColor(colors.light);
        drawDiamondUpper(cx, cy, d);
    }
    // Same two distances as the outline of drawRadioMark, so the pressed and the raised mark
    // overwrite each other completely when a radio changes.
    for (int d = h + 2; d <= h + 3; ++d) {
        setColor(kPressedLower);
        drawDiamondLower(cx, cy, d);
        setColor(kBlack);
        drawDiamondUpper(cx, cy, d);
    }
}

// ---------------------------------------------------------------- sliders

void drawSliderTrough(int x, int y, int set, int enabled) {
    static const int kEdgeHighlighted[3] = {210, 130, 130};
    static const int kEdgeNormal[3] = {130, 210, 245};
    static const int kGroove[3] = {0, 0, 0};
    // Turns the corner (x, y) into a centre: the box spans x to x + 220 and y to y + 18, with the
    // frame one unit outside. It has its own stipple guard, which ends before the one below
    // begins.
    drawBevelBox(x + 110, y + 9, 220, 18, 2, 1, set, enabled);
    GreyedPart greyed(enabled);
    setColor(kGroove);
    // The groove is two units high and runs from x + 2 to x + 218, a length of 216 that matches
    // the handle positions 0..216. The light line under it at y + 8 gives it depth.
    drawRule(x + 2, y + 9, x + 218, y + 9);
    drawRule(x + 2, y + 10, x + 218, y + 10);
    setColor(set == 3 ? kEdgeHighlighted : kEdgeNormal);
    drawRule(x + 2, y + 8, x + 218, y + 8);
}

void drawSliderTrack(int count, int x, int y, int set, int enabled) {
    static const int kTickNormal[3] = {130, 210, 245};
    static const int kTickOther[3] = {255, 135, 150};
    static const int kTickDisabled[3] = {125, 150, 165};
    static const int kCentre[3] = {0, 0, 0};
    static const int kCentreDisabled[3] = {80, 80, 80};
    if (count <= 0) return;
    GreyedPart greyed(enabled);
    int m = y + 9;
    // Ticks are spread over 215 units: five positions give 0, 54, 108, 161 and 215. Each tick
    // draws at h + 2 and h + 3, so the last one ends at x + 218, level with the end of the groove.
    for (int i = 0; i < count; ++i) {
        // One position has no spacing to divide by: its tick stands at the start.
        int h = count > 1 ? x + static_cast<int>(static_cast<double>(i) * 215.0 / (count - 1) + 0.5) : x;
        setColor(!enabled ? kTickDisabled : set == 2 ? kTickNormal : kTickOther);
        // The light column leaves out y + 9 and y + 10, the rows of the groove, while the dark
        // column beside it crosses them.
        drawRule(h + 3, m - 3, h + 3, m - 1);
        drawRule(h + 3, m + 2, h + 3, m + 3);
        setColor(enabled ? kCentre : kCentreDisabled);
        drawRule(h + 2, m - 3, h + 2, m + 3);
    }
}

// The handle reaches from 2 units left of x to 6 right of it. With x as the track's left end plus
// the position, position 0 sticks out to -2 and position 216 to 222, past the 220 of the trough,
// so clearing a track has to take in both overhangs.
void drawSliderHandle(int x, int y, int enabled) { drawBevelRect(x - 2, y + 2, x + 6, y + 16, 2, 0, kHandleBlue, enabled); }

// The minimum and maximum handles have the same outline, so at equal positions the one drawn later
// hides the other.
void drawRangeHandleMin(int x, int y, int enabled) {
    drawBevelRect(x - 2, y + 2, x + 6, y + 16, 2, 0, kHandleRed, enabled);
}

void drawRangeHandleMax(int x, int y, int enabled) {
    drawBevelRect(x - 2, y + 2, x + 6, y + 16, 2, 0, kHandleGold, enabled);
}

namespace {

// A narrow handle of two halves, the upper over the lower.
void drawSplitHandle(int x, int y, const BevelColors& upper, const BevelColors& lower) {
    // The halves share the row at the centre, which goes to the lower one because it is drawn
    // second. Together they are as high as a single handle, y + 2 to y + 16, but narrower, and
    // they are not greyed.
    int centre = y + 9;
    drawBevelRect(x - 1, centre, x + 4, centre + 7, 2, 0, upper, 1);
    drawBevelRect(x - 1, centre - 7, x + 4, centre, 2, 0, lower, 1);
}

}  // namespace

// The colour pair is what tells the three handles apart, as their shape is the same: minimum and
// chair share red, minimum and maximum blue, chair and maximum gold.
void drawTripleHandleMin(int x, int y) { drawSplitHandle(x, y, kHandleRed, kHandleBlue); }
void drawTripleHandleChair(int x, int y) { drawSplitHandle(x, y, kHandleRed, kHandleGold); }
void drawTripleHandleMax(int x, int y) { drawSplitHandle(x, y, kHandleBlue, kHandleGold); }

void drawTripleHandleGroup(int x, int y) {
    // One handle of three bands in the same rectangle as a split handle. The middle band is 4
    // units from edge to edge, so its two bevel rings leave a single row of face; a deeper bevel
    // would cover it.
    int centre = y + 9;
    drawBevelRect(x - 1, centre + 2, x + 4, centre + 7, 2, 0, kHandleRed, 1);
    drawBevelRect(x - 1, centre - 2, x + 4, centre + 2, 2, 0, kHandleBlue, 1);
    drawBevelRect(x - 1, centre - 7, x + 4, centre - 2, 2, 0, kHandleGold, 1);
}

void drawSliderArrowShape(int x, int y, int left, int set, int enabled) {
    static const int kArrowNormal[3] = {25, 25, 160};
    static const int kArrowOther[3] = {50, 0, 10};
    GreyedPart greyed(enabled);
    setColor(set == 2 ? kArrowNormal : kArrowOther);
    if (left) {
        // Head and shaft are placed around the button's centre and reach at most 11 units sideways
        // and 5 up or down, which keeps them inside the edges of the 28 by 14 box.
        fillTriangle(x - 1, y - 5, x - 1, y + 4, x - 11, y);
        fillRect(x - 1, y - 2, x + 9, y + 1);
    } else {
        fillTriangle(x + 1, y - 5, x + 1, y + 4, x + 11, y);
        fillRect(x - 10, y - 2, x + 1, y + 1);
    }
}

namespace {

// The box of an arrow button in a highlight state: 1 raised and framed in set 2, 0 pressed
// in set 2, 3 pressed in set 3, 4 pressed in set 2. The arrow's set follows.
int drawArrowButtonBox(int x, int y, int width, int height, int state, int enabled) {
    // A resting button is state 1. State 2, the normal state of other parts, has no case of its
    // own and is drawn pressed by the default. State 4 returns set 3 although its box is in set 2:
    // a highlighted arrow on a normal pressed box.
    switch (state) {
    case 1:
        drawBevelBox(x, y, width, height, 2, 1, 2, enabled);
        return 2;
    case 3:
        drawBevelBoxPressed(x, y, width, height, 2, 3, enabled);
        return 3;
    case 4:
        drawBevelBoxPressed(x, y, width, height, 2, 2, enabled);
        return 3;
    default:
        drawBevelBoxPressed(x, y, width, height, 2, 2, enabled);
        return 2;
    }
}

}  // namespace

void drawSliderArrowButton(int x, int y, int left, int state, int enabled) {
    // The box comes first because its face would cover the arrow, and because its state decides
    // the arrow's colour set.
    int arrowSet = drawArrowButtonBox(x, y, 28, 14, state, enabled);
    drawSliderArrowShape(x, y, left, arrowSet, enabled);
}

// ---------------------------------------------------------------- value boxes

void drawValueBox(int x, int y, int width, const std::string& text, int textYOffset, int textWidth, int state,
                  int enabled) {
    static const int kNormalLight[3] = {230, 230, 230};
    static const int kNormalDark[3] = {30, 30, 30};
    static const int kActiveFace[3] = {150, 0, 20};
    static const int kActiveLight[3] = {255, 135, 150};
    static const int kActiveDark[3] = {60, 0, 5};
    // State 2 alone gives the normal look; any other state gives the active red one.
    bool normal = state == 2;
    setMenuColor(gMenuColors.panel);
    // Clears two units beyond the box on each side. This happens before the guard is made, so a
    // disabled box is still cleared solidly and no old text shows through the stipple.
    fillRect(x - 2, y - 2, x + width + 2, y + 19);
    {
        GreyedPart greyed(enabled);
        setColor(normal ? gMenuColors.valueBox : kActiveFace);
        fillRect(x, y, x + width, y + 17);
        setColor(normal ? kNormalDark : kActiveDark);
        // Dark goes on the left and top, light on the bottom and right, the reverse of
        // drawBevelRect, so the box looks sunk. The guard ends after these edges; the text is told
        // about the disabled state by its own argument.
        for (int i = 0; i < 2; ++i) {
            drawRule(x + i, y + i, x + i, y + 17 - i);
            drawRule(x + i, y + 17 - i, x + width - i, y + 17 - i);
        }
        setColor(normal ? kNormalLight : kActiveLight);
        for (int i = 0; i < 2; ++i) {
            drawRule(x + i, y + i, x + width - i, y + i);
            drawRule(x + width - i, y + i, x + width - i, y + 17 - i);
        }
    }
    // Without text the cleared box stands alone, and the current font is not changed.
    if (text.empty()) return;
    selectFont(5);
    // The text is aligned to the right, 3 units from the edge: in a box of width 60 a text of
    // width 40 starts at x + 17. textWidth must therefore be measured in font 5, the font selected
    // here.
    drawMenuLabel(text, x + width - textWidth - 3, y + textYOffset + 3, enabled);
}

// ---------------------------------------------------------------- dials

void drawDialRing(int x, int y, int radius, int state, int enabled) {
    // Only state 3 takes the highlighted shades; every other state uses the normal ones.
    const int(*shades)[3] = state == 3 ? kDialRingHighlighted : kDialRing;
    int outer = radius + 5;
    GreyedPart greyed(enabled);
    // Sectors of 15 degrees counted clockwise from +y, as the GLU partial disk counts them.
    setColor(shades[0]);
    // The lightest sector runs from 308 to 323 degrees clockwise from the top, which is the upper
    // left.
    fillSector(x, y, outer, 308.0f, 15.0f);
    // Each shade fills two sectors, one on either side of the lightest: band 1 starts at 293 and
    // -37, band 11 at 143 and 113. With the single sectors at 308 and 128 that makes 24 sectors of
    // 15 degrees, a full turn that darkens towards the lower right.
    for (int band = 1; band <= 11; ++band) {
        setColor(shades[band]);
        fillSector(x, y, outer, static_cast<float>(308 - 15 * band), 15.0f);
        fillSector(x, y, outer, static_cast<float>(15 * (band - 1) - 37), 15.0f);
    }
    setColor(shades[12]);
    fillSector(x, y, outer, 128.0f, 15.0f);
    setColor(kOutline);
    drawCircle(x, y, outer);
}

void projectDialIcon(float angle, int lit[3]) {
    // fmod keeps the sign of its argument, so -30 stays -30 and needs the added 360 to become 330
    // before the range tests.
    float a = std::fmod(angle, 360.0f);
    if (a < 0.0f) a += 360.0f;
    // Each edge keeps facing the fixed light to the upper left while it is lit.
    lit[0] = (a < 45.0f || a >= 225.0f) ? 1 : 0;   // back edge
    lit[1] = (a < 150.0f || a >= 330.0f) ? 1 : 0;  // upper edge
    lit[2] = (a >= 75.0f && a < 285.0f) ? 1 : 0;   // lower edge
}

void drawDialIcon(int x, int y, int radius, float angle, int rangeStart, int rangeEnd, int state, int enabled) {
    static const int kFaceNormal[3] = {15, 140, 225};
    static const int kFaceOther[3] = {150, 0, 20};
    static const int kPointer[3] = {50, 50, 200};
    static const int kPointerLight[3] = {165, 165, 225};
    static const int kPointerDark[3] = {20, 20, 70};
    static const int kTip[3] = {170, 100, 0};
    static const int kTipDark[3] = {70, 40, 0};
    static const int kTipLight[3] = {255, 200, 125};
    constexpr double kDegrees = 3.14159265358979323846 / 180.0;
    GreyedPart greyed(enabled);
    setColor(state == 2 ? kFaceNormal : kFaceOther);
    fillDisk(x, y, radius);

    setColor(gMenuColors.label);
    for (int a = 0; a < 360; a += 10) {
        // A start at or above the end means an arc through 0: 270 to 90 marks 270..350 and 0..90.
        // Equal start and end mark the whole circle.
        bool inside = rangeStart < rangeEnd ? (a >= rangeStart && a <= rangeEnd) : (a >= rangeStart || a <= rangeEnd);
        if (!inside) continue;
        bool major = a % 30 == 0;
        // Ticks end 2 units inside the rim. Those at multiples of 30 degrees are 5 units long and
        // drawn at double width, the others 2 units long.
        double inner = radius - (major ? 7 : 4);
        double outer = radius - 2;
        double c = std::cos(a * kDegrees), s = std::sin(a * kDegrees);
        // The width is set before glBegin because OpenGL does not accept the call between glBegin
        // and glEnd.
        glLineWidth(major ? 2.0f : 1.0f);
        glBegin(GL_LINES);
        glVertex2d(x + c * inner, y + s * inner);
        glVertex2d(x + c * outer, y + s * outer);
        glEnd();
    }

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The last transform applies first: the pointer is turned about its own origin,
    // counter-clockwise, and then moved to the dial's centre. Its points are thus given relative
    // to the centre for a pointer along +x, in a fixed size that does not follow the radius.
    glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    setColor(kPointer);
    fillTriangle(-13, -13, -13, 14, 28, 0);
    int lit[3];
    projectDialIcon(angle, lit);
    // The edges stand in the order of lit: back, upper, lower. Both have to change together.
    static const int kEdges[3][4] = {{-13, -13, -13, 14}, {-13, 14, 28, 0}, {28, 0, -13, -13}};
    glLineWidth(2.0f);
    for (int edge = 0; edge < 3; ++edge) {
        setColor(lit[edge] ? kPointerLight : kPointerDark);
        glBegin(GL_LINES);
        glVertex2i(kEdges[edge][0], kEdges[edge][1]);
        glVertex2i(kEdges[edge][2], kEdges[edge][3]);
        glEnd();
    }
    // The line width is global state; without this reset the bevels and rules drawn afterwards
    // would come out two units wide.
    glLineWidth(1.0f);
    setColor(kTip);
    // The tip reaches 30, two units beyond the pointer's own point at 28. Its dark and light edges
    // turn with the pointer and are not chosen by projectDialIcon.
    fillTriangle(17, -3, 17, 3, 30, 0);
    setColor(kTipDark);
    drawLine2d(17, -3, 30, 0);
    setColor(kTipLight);
    drawLine2d(17, 3, 30, 0);
    glPopMatrix();
}

void drawDialArrowShape(int x, int y, int which, int state, int enabled) {
    static const int kNormal[3] = {25, 25, 160};
    static const int kHighlighted[3] = {60, 0, 5};
    static const int kEntry[3] = {200, 0, 0};
    GreyedPart greyed(enabled);
    setColor(state == 3 ? kHighlighted : state == 4 ? kEntry : kNormal);
    bool right = which != 0;
    // Moves the arrow head over the upright stem: the left arrow's stem spans x - 5 to x - 2 with
    // the point at x - 4, the right one's x + 2 to x + 5 with the point at x + 3.
    int d = right ? 4 : -3;
    if (right) {
        fillRect(x - 6, y - 7, x + 5, y - 4);
        fillRect(x + 2, y - 5, x + 5, y + 1);
    } else {
        fillRect(x - 5, y - 7, x + 6, y - 4);
        fillRect(x - 5, y - 5, x - 2, y + 1);
    }
    fillTriangle(x + d - 5, y, x + d - 1, y + 6, x + d + 4, y);
}

void drawDialArrowButton(int x, int y, int which, int state, int enabled) {
    int arrowSet = drawArrowButtonBox(x, y, 18, 18, state, enabled);
    // State 4 is passed on as it is, because the set returned for it is 3 and would give the
    // highlighted colour in place of the entry red. States 0 and 1 arrive as 2, state 3 as 3.
    int arrowState = state == 4 ? 4 : arrowSet;
    drawDialArrowShape(x, y, which, arrowState, enabled);
}

// ---------------------------------------------------------------- elements: switches

void drawMenuSwitchMark(int kind, int element, int state) {
    // The element number is used as an index without a check, so callers must pass an element that
    // the current menu has.
    const MenuPanel& panel = gMenuPanels[gCurrentMenu];
    int set = state == 3 ? 3 : 2;
    switch (kind) {
    case kMenuKindButton: {
        const MenuButton& button = panel.buttons[element];
        if (state == 1) {
            // The centre is set off by half the size, so the mark ends at button.x on the right
            // and at button.y on top. The raised look is state 1 alone; a button stores no on or
            // off state that could change this.
            drawBevelBox(button.x - 17, button.y - 10, 34, 21, 4, 1, 2, button.enabled);
        } else {
            drawBevelBoxPressed(button.x - 17, button.y - 10, 34, 21, 4, set, button.enabled);
        }
        break;
    }
    case kMenuKindToggle: {
        const MenuToggle& toggle = panel.toggles[element];
        // State 0 forces the pressed look whatever the toggle holds, so it can be shown pressed
        // before its value changes. A toggle that is on stays pressed in the other states too.
        bool pressed = toggle.state != 0 || state == 0;
        if (pressed) {
            drawBevelBoxPressed(toggle.x - 9, toggle.y - 9, 19, 19, 4, set, toggle.enabled);
        } else {
            drawBevelBox(toggle.x - 9, toggle.y - 9, 19, 19, 4, 1, set, toggle.enabled);
        }
        break;
    }
    case kMenuKindRadio: {
        const MenuRadio& radio = panel.radios[element];
        // Same rule as for toggles: a selected radio looks pressed in any state, and state 0
        // presses one that is not selected.
        if (radio.selected != 0 || state == 0) {
            drawRadioMarkPressed(radio.x - 9, radio.y - 9, 19, 4, set, radio.enabled);
        } else {
            drawRadioMark(radio.x - 9, radio.y - 9, 19, 4, set, radio.enabled);
        }
        break;
    }
    default: break;
    }
}

namespace {

// A button's, toggle's or radio's mark in its resting look with its label and key text;
// keyboard-only entries are not drawn.
template <typename Element>
void drawSwitchElement(int kind, int index, const Element& element, int markState) {
    if (element.keyKind == kMenuKeyboardOnly) return;
    drawMenuSwitchMark(kind, index, markState);
    drawElementLabel(element.label, element.labelX, element.keyLabel, element.modifier, element.y, element.enabled,
                     false);
}

}  // namespace

void drawMenuSwitch(int kind, int element) {
    const MenuPanel& panel = gMenuPanels[gCurrentMenu];
    // A button rests in state 1, its raised look. Toggles and radios rest in state 2, which leaves
    // the choice between raised and pressed to their stored value; state 0 would press them all.
    switch (kind) {
    case kMenuKindButton: drawSwitchElement(kind, element, panel.buttons[element], 1); break;
    case kMenuKindToggle: drawSwitchElement(kind, element, panel.toggles[element], 2); break;
    case kMenuKindRadio: drawSwitchElement(kind, element, panel.radios[element], 2); break;
    default: break;
    }
}

// ---------------------------------------------------------------- elements: sliders

std::string formatSliderReal(double value) { return formatReal(value, 8); }

namespace {

// An end value of a slider, centred on x at y in font 5.
void drawEndValue(const std::string& text, int x, int y, int enabled) {
    // The selected font and the one used for measuring must be the same, or the text is no longer
    // centred on x.
    selectFont(5);
    drawMenuLabel(text, x - menuTextWidth(5, text) / 2, y, enabled);
}

// A slider's label in font 1, centred 2 units left of the menu's centre, at y.
void drawSliderLabel(const std::string& label, int y, int enabled) {
    selectFont(1);
    drawMenuLabel(label, centredMenuX(1, label) - 2, y, enabled);
}

// Whether element is one of the property-levels sliders with names (end values "< v" and
// "> v").
bool hasPropertyLevelNames(int menu, int element) {
    // Element numbers count within one menu and kind, so the menu is compared along with the
    // role's element.
    return (menu == 1 && element == gMenuRoles.propertyLevels && gMenuRoles.propertyLevelNames != -1) ||
           (menu == 16 && element == gMenuRoles.allanPropertyLevels && gMenuRoles.allanPropertyLevelNames != -1);
}

// Whether element is one of the property-levels sliders over a continuous range: its ends are
// a 3D grid's values, which are floats.
bool isContinuousPropertyLevels(int menu, int element) {
    return (menu == 1 && element == gMenuRoles.propertyLevels && gMenuRoles.propertyLevelNames == -1) ||
           (menu == 16 && element == gMenuRoles.allanPropertyLevels && gMenuRoles.allanPropertyLevelNames == -1);
}

// The end value texts (minimum, maximum) of a two- or three-handle slider.
void multiHandleEndValues(const MenuSliderRange& range, int menu, int element, bool triple, std::string out[2]) {
    const double reals[2] = {range.realMinimum, range.realMaximum};
    const int ints[2] = {range.intMinimum, range.intMaximum};
    // The tests by element number apply to two-handle sliders alone. Three-handle sliders are
    // numbered in an array of their own, where the same number is another slider.
    bool named = !triple && hasPropertyLevelNames(menu, element);
    for (int end = 0; end < 2; ++end) {
        // The order of the cases matters: an integer range is shown as integers whatever the
        // slider's role, and the eight-digit form is left for sliders that no earlier case claims.
        if (range.integerFlag) {
            out[end] = formatMenuInteger(ints[end]);
        } else if (!triple && isContinuousPropertyLevels(menu, element)) {
            // A float shown with a double's eight digits reads 0.040000003 for 0.04: the
            // float's own digits.
            out[end] = formatFloat(static_cast<float>(reals[end]));
        } else if (named) {
            out[end] = (end == 0 ? "< " : "> ") + formatReal(reals[end], 6);
        } else if (!triple && menu == 11 && element == gMenuRoles.lightingTwoDecimals) {
            out[end] = formatTwoDecimals(reals[end]);
        } else {
            out[end] = formatSliderReal(reals[end]);
        }
    }
}

}  // namespace

void drawSlider(int element) {
    const int menu = gCurrentMenu;
    const MenuSlider& slider = gMenuPanels[menu].sliders[element];
    drawSliderPart(element, kMenuKindSlider, 2, 0, 0);
    drawSliderLabel(slider.label, slider.y + 25, slider.enabled);
    std::string ends[2];
    const MenuSliderRange& range = slider.range;
    if (range.integerFlag) {
        ends[0] = formatMenuInteger(range.intMinimum);
        ends[1] = formatMenuInteger(range.intMaximum);
    } else if (menu == 11) {
        ends[0] = formatTwoDecimals(range.realMinimum);
        ends[1] = formatTwoDecimals(range.realMaximum);
    } else {
        ends[0] = formatSliderReal(range.realMinimum);
        ends[1] = formatSliderReal(range.realMaximum);
    }
    setMenuColor(gMenuColors.panel);
    // Clears the band under the track, at fixed menu positions, before the value box, end values
    // and arrow buttons are drawn into it; done later it would wipe them out.
    fillRect(975, slider.y - 24, 1275, slider.y - 3);
    drawSliderValue(element, 2, 0);
    drawEndValue(ends[0], slider.x, slider.y - 14, slider.enabled);
    drawEndValue(ends[1], slider.x + 226, slider.y - 14, slider.enabled);
    // The button centres are 31 units apart. Each framed button takes up 15 units on either side
    // of its centre, so the pair stands side by side without overlap.
    drawSliderArrowButton(slider.x + 48, slider.y - 15, 1, 1, slider.enabled);
    drawSliderArrowButton(slider.x + 79, slider.y - 15, 0, 1, slider.enabled);
}

namespace {

// The parts a two- or three-handle slider draws alike: track, label, end values above the
// track, the value boxes and the arrow buttons at the given offsets.
template <typename Slider, size_t Arrows>
void drawMultiHandleSlider(int kind, int element, const Slider& slider, const int (&arrowX)[Arrows],
                           void (*drawValues)(int, int, int)) {
    const int menu = gCurrentMenu;
    drawSliderPart(element, kind, 2, 0, 0);
    drawSliderLabel(slider.label, slider.y + 25, slider.enabled);
    std::string ends[2];
    multiHandleEndValues(slider.range, menu, element, kind == kMenuKindTripleSlider, ends);
    drawEndValue(ends[0], slider.x, slider.y + 23, slider.enabled);
    drawEndValue(ends[1], slider.x + 223, slider.y + 23, slider.enabled);
    setMenuColor(gMenuColors.panel);
    // Here the band holds the value boxes alone, so it is cleared just before them. The end values
    // above the track and the arrow buttons, centred at y - 34, lie outside it.
    fillRect(975, slider.y - 24, 1275, slider.y - 3);
    drawValues(element, 2, 0);
    // The offsets come in pairs, left arrow at even and right arrow at odd indices. The array's
    // length sets the number of buttons, so a table must hold whole pairs.
    for (size_t i = 0; i < Arrows; ++i) {
        drawSliderArrowButton(slider.x + arrowX[i], slider.y - 34, i % 2 == 0, 1, slider.enabled);
    }
}

}  // namespace

void drawRangeSlider(int element) {
    static const int kArrowX[4] = {12, 43, 177, 208};
    drawMultiHandleSlider(kMenuKindRangeSlider, element, gMenuPanels[gCurrentMenu].rangeSliders[element], kArrowX,
                          drawRangeSliderValues);
}

void drawTripleSlider(int element) {
    static const int kArrowX[6] = {12, 43, 95, 126, 177, 208};
    drawMultiHandleSlider(kMenuKindTripleSlider, element, gMenuPanels[gCurrentMenu].tripleSliders[element], kArrowX,
                          drawTripleSliderValues);
}

// ---------------------------------------------------------------- elements: dials and fields

void drawDialFace(int element, int state, int ring) {
    const MenuDial& dial = gMenuPanels[gCurrentMenu].dials[element];
    // The ring's sectors are filled right to the centre, so the ring has to come before the icon,
    // whose disk covers their inner part. Without the ring the disk still paints over the old
    // pointer, as long as the radius is larger than the pointer's reach of 30.
    if (ring) drawDialRing(dial.x, dial.y, dial.radius, state, dial.enabled);
    drawDialIcon(dial.x, dial.y, dial.radius, dial.angle, dial.arcStart, dial.arcEnd, state, dial.enabled);
}

void drawDial(int element) {
    const MenuDial& dial = gMenuPanels[gCurrentMenu].dials[element];
    const int x = dial.x, y = dial.y, r = dial.radius;
    drawDialFace(element, 2, 1);
    selectFont(1);
    drawMenuLabel(dial.label, x - menuTextWidth(1, dial.label) / 2, y + r + 22, dial.enabled);
    selectFont(5);
    // The labels go counter-clockwise from the right, as the dial's angles do: 0 right, 1 top, 2
    // left, 3 bottom.
    const std::string* compass = dial.compassLabels;
    drawMenuLabel(compass[0], x + r + 10, y - 3, dial.enabled);
    drawMenuLabel(compass[1], x - menuTextWidth(5, compass[1]) / 2, y + r + 8, dial.enabled);
    drawMenuLabel(compass[2], x - r - 8 - menuTextWidth(5, compass[2]), y - 3, dial.enabled);
    drawMenuLabel(compass[3], x - menuTextWidth(5, compass[3]) / 2, y - r - 16, dial.enabled);
    drawDialValue(element, 2, 0);
    drawDialArrowButton(x - 38, y - 69, 0, 1, dial.enabled);
    drawDialArrowButton(x - 14, y - 69, 1, 1, dial.enabled);
}

void drawValueField(int element, int state) {
    // Returns before clearedExtent is touched, so the extent goes on describing what was last
    // drawn.
    if (!gWindowLayout.menuShown || gMenuDrawSuspended) return;
    MenuValueField& field = gMenuPanels[gCurrentMenu].fields[element];
    // The label keeps its own place until the box comes within 10 units of it. With the field at
    // 100 and the label at 150, a box 30 wide leaves it at 150 and one 60 wide moves it to 170.
    int labelX = std::max(field.labelX, field.x + field.boxWidth + 10);
    int labelWidth = menuTextWidth(1, field.label);
    int reach = labelX + labelWidth - field.x;
    if (!field.keyLabel.empty()) {
        // The key text's frame right of the label moves with it: clear its old place too.
        KeyLabelParts parts = formatKeyLabel(field.keyLabel, field.modifier);
        reach += 6 + parts.width[0] + parts.width[1] + 8;
    }
    // The extent only grows. When a shorter value lets the label move back left, the clear below
    // still covers the place where the longer one had pushed it.
    field.clearedExtent = std::max({field.clearedExtent, field.boxWidth, reach});
    setMenuColor(gMenuColors.panel);
    fillRect(field.x - 2, field.y - 2, field.x + field.clearedExtent + 2, field.y + 19);
    // A field without shown text passes an empty string, for which drawValueBox draws the box
    // alone.
    const std::string text = field.hasShownText ? field.shownText : std::string();
    drawValueBox(field.x, field.y, field.boxWidth, text, field.valueKind == kFieldText ? 2 : 0,
                 menuTextWidth(5, text), state, field.enabled);
    // Drawn after the clear, which covers the label's area, and at the moved labelX rather than
    // the stored one.
    drawElementLabel(field.label, labelX, field.keyLabel, field.modifier, field.y, field.enabled, true);
}
