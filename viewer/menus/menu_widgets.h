// The primitives from which the menu elements are drawn, and the drawing of each element
// kind: bevelled boxes raised and pressed, diamonds, slider troughs, ticks, handles and
// arrows, value boxes, the dial ring, face and pointer, dial arrows.
//
// All coordinates are integer design units of the menu window (y upward) in the current
// GL context. The last argument of a primitive is the enabled flag: a disabled part is
// drawn through the 50 % halftone stipple (none on the three-handle shapes). Colour sets:
// 2 the normal look, 3 the highlighted one, 5 and 6 for the colour editor. Main thread only.
#pragma once

#include <string>

// The colours of a bevelled shape (0..255 RGB).
struct BevelColors {
    int face[3];
    int dark[3];
    int light[3];
    int pressedOuter[3];  // pressed look: outer light
    int pressedInner[3];  // pressed look: inner shade
};
// The colours of set 2, 3, 5 or 6 (any other number gives set 2's).
const BevelColors& menuColorSet(int set);

// ---------------------------------------------------------------- boxes and diamonds

// A raised box width x height centred on (cx, cy) (integer halves), depth bevel lines, with
// an outline one unit outside in (5, 5, 5) when framed.
void drawBevelBox(int cx, int cy, int width, int height, int depth, int framed, int set, int enabled);
// The same rectangle in colours of one's own (slider handles).
void drawBevelRect(int x0, int y0, int x1, int y1, int depth, int framed, const BevelColors& colors,
                   int enabled);
// A sunken box of depth 2, 3 or 4.
void drawBevelBoxPressed(int cx, int cy, int width, int height, int depth, int set, int enabled);
// A raised and a pressed diamond of size (its diagonal) centred on (cx, cy), set 2 or 3.
void drawRadioMark(int cx, int cy, int size, int depth, int set, int enabled);
void drawRadioMarkPressed(int cx, int cy, int size, int depth, int set, int enabled);

// ---------------------------------------------------------------- sliders

// The trough x..x + 220, y..y + 18 with its groove and edge line.
void drawSliderTrough(int x, int y, int set, int enabled);
// count tick marks along a trough at x + i x 215 / (count - 1), rounded; one position gives
// one tick at x, none gives none.
void drawSliderTrack(int count, int x, int y, int set, int enabled);
// Handles centred on (x, y + 9) for the track at y: the single slider's blue one, the
// two-handle red minimum and gold maximum.
void drawSliderHandle(int x, int y, int enabled);
void drawRangeHandleMin(int x, int y, int enabled);
void drawRangeHandleMax(int x, int y, int enabled);
// The narrow two-coloured shapes of coinciding handles (never stippled).
void drawTripleHandleMin(int x, int y);
void drawTripleHandleChair(int x, int y);
void drawTripleHandleMax(int x, int y);
void drawTripleHandleGroup(int x, int y);
// An arrow pointing left or right centred on (x, y) in the arrow colour of the set.
void drawSliderArrowShape(int x, int y, int left, int set, int enabled);
// A slider arrow button: a 28 x 14 box of depth 2 centred on (x, y) with its arrow, in
// highlight state 1 raised (set 2), 0 pressed (set 2), 3 pressed in set 3, 4 pressed in set
// 2 with the arrow in set 3.
void drawSliderArrowButton(int x, int y, int left, int state, int enabled);

// ---------------------------------------------------------------- value boxes

// A value box: x - 2..x + width + 2, y - 2..y + 19 cleared in the panel colour, x..x +
// width, y..y + 17 filled in the state's face (2 normal, else the highlighted red) with a
// two-line sunken frame, and the text (font 5) right-aligned 3 units inside the right edge
// at y + textYOffset + 3, through drawMenuLabel.
void drawValueBox(int x, int y, int width, const std::string& text, int textYOffset, int textWidth, int state,
                  int enabled);
// The text of a real slider value (a handle's value box or an end of the track): formatReal
// with eight significant digits, whether the slider has one, two or three handles, so that a
// value reads the same in every form of its slider and a coordinate reads whole (six digits
// show 6788500 as 6.79e+06).
std::string formatSliderReal(double value);

// ---------------------------------------------------------------- dials

// The ring of radius r + 5 around (x, y): 24 sectors in 13 shades, brightest to the upper
// left, with an outline; state 3 uses the red shades.
void drawDialRing(int x, int y, int radius, int state, int enabled);
// The three edge shades of the pointer at an angle: 1 lit, 0 dark for the back, upper and
// lower edge.
void projectDialIcon(float angle, int lit[3]);
// The face of radius r with ticks every 10 degrees inside the arc, and the pointer at angle.
void drawDialIcon(int x, int y, int radius, float angle, int rangeStart, int rangeEnd, int state, int enabled);
// A hooked arrow centred on (x, y): which 0 left, 1 right; state 2, 3 or 4 colours.
void drawDialArrowShape(int x, int y, int which, int state, int enabled);
// A dial arrow button: an 18 x 18 box of depth 2 centred on (x, y) with its arrow, in the
// highlight states of the slider arrows.
void drawDialArrowButton(int x, int y, int which, int state, int enabled);

// ---------------------------------------------------------------- elements of the current menu

// The mark of a button (kind 1), toggle (2) or radio (3) with its label and key text.
// Keyboard-only elements are not drawn.
void drawMenuSwitch(int kind, int element);
// The mark alone in a highlight state: a button's key box raised (1), pressed (0) or pressed
// in set 3 (3); a toggle's box and a radio's diamond by their state (3: in set 3).
void drawMenuSwitchMark(int kind, int element, int state);
void drawSlider(int element);
void drawRangeSlider(int element);
void drawTripleSlider(int element);
void drawDial(int element);
// The face (and with ring set the ring) of a dial in a state.
void drawDialFace(int element, int state, int ring);
// A value field in a state (2 normal); nothing while the menu panel is hidden or drawing is
// suspended.
void drawValueField(int element, int state);
