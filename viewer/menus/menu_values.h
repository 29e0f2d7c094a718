// Element values as the menus show them: slider handle positions, dial angles in the units
// of their settings, the texts of value fields and value boxes, and the drawing of slider
// tracks and value boxes.
//
// A handle position is 0..216 design units from the track's left end; values convert to
// positions with the factor 216, and round means add 0.5 and truncate. A stepped slider
// with fewer than two positions and a slider with an empty range have no defined position:
// their handle stands at the track's start. Main thread only.
#pragma once

#include <string>

#include "viewer/menus/menu_records.h"

// ---------------------------------------------------------------- number texts

// "%d" of the value.
std::string formatMenuInteger(int value);
// "%f" of the value cut to two decimals (not rounded).
std::string formatTwoDecimals(double value);

// ---------------------------------------------------------------- slider positions

// The handle position of a value of a slider with that range: stepped sliders by the index,
// round(index / (count - 1) x 216); continuous integer sliders round((v - min) / (max - min)
// x 216); continuous real sliders the same with the real range. 0 where it is undefined.
int sliderHandlePosition(const MenuSliderRange& range, int intValue, double realValue, int index);
// The same for element of kind 4, 8 or 17 of the menu (0 for an element that is not there).
int sliderPixelOfValue(int intValue, double realValue, int index, int menu, int element, int kind);
// The value that index stands for on a stepped slider: the integer value (rounded) and the
// real value (not rounded); the minimum where the index has no defined value.
void sliderValueOfIndex(const MenuSliderRange& range, int index, int* intValue, double* realValue);
// Sets the value of handle 0..2 of element of kind 4, 8 or 17 from a handle position (a drag
// offset 0..218): with f = position / 218, integer sliders round(min + f x (max - min)),
// the others min + f x (max - min) of the real range. Handle 0 is the single slider's or the
// minimum, 1 the two-handle maximum or the chair, 2 the three-handle maximum.
void sliderValueAtPixel(int menu, int element, int position, int kind, int handle);
// The index of a stepped track of count positions under the pointer, round((pointer -
// trackStart) / 218 x (count - 1)), into *index; returns its handle position round(index /
// (count - 1) x 216). Index 0 and position 0 with fewer than two positions.
int sliderIndexAtPixel(int pointer, int trackStart, int count, int* index);
// One arrow step of a slider of kind 4, 8 or 17 (steps negative for left arrows): stepped
// sliders move the index by indexStep, held to 0..count - 1, and take its value; continuous
// ones add the step to the value and hold it to the range (a reversed range, minimum above
// maximum, steps the other way). The values are updated in place; returns the new handle
// position.
int stepSliderValue(int* intValue, int intStep, double* realValue, double realStep, int* index, int indexStep,
                    int kind, int menu, int element);

// ---------------------------------------------------------------- setting sliders and radios

// Sets a single slider: by index (byIndex set) the index, its position and its value (the
// integer value on integer sliders, else the real value); else by the integer value
// (integerFlag) or the real value (realFlag), its position, and on stepped sliders the index
// round(position / 218 x (count - 1)). Does not draw. Nothing for an element that is not
// there.
void menuSetSlider(int menu, int element, int integerFlag, int intValue, int realFlag, double realValue, int index,
                   int byIndex);
// The same for the two handles (minimum, maximum) of a two-handle slider and the three
// (minimum, chair, maximum) of a three-handle slider.
void menuSetRangeSlider(int menu, int element, int integerFlag, int realFlag, const int intValues[2],
                        const double realValues[2], int byIndex, const int indices[2]);
void menuSetTripleSlider(int menu, int element, int integerFlag, int realFlag, const int intValues[3],
                         const double realValues[3], int byIndex, const int indices[3]);
// Selects radio index of the menu among its group: every radio of that group becomes
// selected exactly when it is index. Returns the menu's radio count (0 for a bad menu).
int menuSelectRadio(int menu, int group, int index);

// ---------------------------------------------------------------- dials

// Stores the dial's angle wrapped into [0, 360) and its display angle: VIEW (menu 2) dial 0,
// the azimuth, as a compass bearing (90 - angle wrapped into [0, 360)); VIEW dial 1 and
// LIGHTING (menu 11) dials 1 and 3, inclinations, the angle up to 90 and angle - 360 above;
// LIGHTING dials 0 and 2 d = (angle + 450) wrapped, d up to 90 and d - 360 above. Dials of
// other menus show the stored angle.
void menuSetDialAngle(int menu, int element, float angle);
// The display angle of a stored angle for that menu's dial, as menuSetDialAngle computes it.
float dialDisplayAngle(int menu, int element, float angle);
// Holds an angle in [0, 360) to the arc from arcStart to arcEnd (counter-clockwise). For
// start < end an angle outside moves to the end when it is at or below (start + end) / 2 +
// 180 (mod 360), else to the start; for start >= end (an arc through 0) an angle strictly
// between end and start moves to the end when it is at or below (start + end) / 2, else to
// the start.
void clampDialAngle(int arcStart, int arcEnd, float* angle);

// ---------------------------------------------------------------- value fields

// The field's shown text and box width from a value (nothing while the menu panel is
// hidden). With the value shown: kind 0 "%d", 1 the short float form, 2 ten significant
// digits, 3 the text itself (with cut text set, at most the entry width, less 4 with a key
// label, followed by "..."); no text leaves the field without text and its width as it is.
// Box width: the text's width in font 1 + 10 (design units). Value not shown: no text and
// width 30.
void setMenuFieldValue(int menu, int element, int intValue, double realValue, const char* text);
// Whether the field's value is shown; set it (the text follows with the next
// setMenuFieldValue).
void menuShowFieldValue(int menu, int element, int shown);
int menuFieldValueShown(int menu, int element);

// ---------------------------------------------------------------- value box texts

// The text a slider value box shows for handle 0..2 of element of kind 4, 8 or 17 in menu
// ("" for an element that is not there).
std::string menuSliderValueText(int menu, int kind, int element, int handle);
// The text of a dial's value box: the display angle with two decimals.
std::string menuDialValueText(int menu, int element);

// ---------------------------------------------------------------- drawing (current menu)

// The value boxes of a slider, two-handle slider, three-handle slider or dial of the current
// menu in a highlight state (2 normal); with front set on a double-buffered menu window
// they are drawn into the front buffer and flushed. Each box only grows: its width is the
// largest of the stored width and the texts now shown, stored back.
void drawSliderValue(int element, int state, int front);
void drawRangeSliderValues(int element, int state, int front);
void drawTripleSliderValues(int element, int state, int front);
void drawDialValue(int element, int state, int front);
// A slider's track of kind 4, 8 or 17 with its handles: cleared, the trough in the state's
// colour set, the ticks of a stepped slider, then the handles by the menu's handle rules.
// With state 2 and prompt set the prompt line is refreshed afterwards.
void drawSliderPart(int element, int kind, int state, int prompt, int front);
// The red double frame around the value box of handle which (0..2) of the current menu's
// slider of kind 1 (single), 2 (two-handle) or 3 (three-handle) under typed entry, in the
// current context.
void drawValueEditFrame(int kind, int element, int which);
