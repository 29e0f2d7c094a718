// The menu window's answers to the mouse and the keys: which element part lies under the
// pointer, what each button does to it (press, flip, select, drag, step with auto-repeat,
// typed entry, help, arrow steps), the key bindings of every menu, the redraws of single
// element parts, and the busy and done messages the prompt line shows meanwhile.
//
// Part states name the parts an action can hit: 1 button key box, 2 toggle box, 3 radio
// diamond, 4 single slider track, 5 and 6 its left and right arrow, 7 its value box; 9 and 10
// the two-handle slider's minimum and maximum handle, 11 to 14 its arrows (minimum left,
// right, maximum left, right), 15 and 16 its value boxes; 18 to 23 the three-handle slider's
// minimum, chair and maximum handle (lower and upper half of the track each), 24 to 29 its
// arrows, 30 to 32 its value boxes; 33 value field; 34 dial face, 35 and 36 its left and
// right arrow, 37 its value box. 8 and 17 stand for a whole two- or three-handle slider.
//
// Highlight states of the part redraws: 0 pressed (the action runs), 1 raised (buttons and
// arrows at rest), 2 normal (sliders, value boxes, fields, dials), 3 help-marked, 4 arrow-value
// entry. The dispatch is modal: drags and repeats read the event queue themselves and return
// when the button is let go. Main thread only.
#pragma once

#include <functional>
#include <string>

struct WindowGeometry;

// ---------------------------------------------------------------- hit test

// For a press over the menu window (8) or its twin (9) at screen position (x, y), y counted
// up from the bottom of the work area: records the element part under it in gMenuHit and
// converts x and y to design units. Nothing is hit (-1, -1) in full-screen mode unless
// deferred drawing is on, the menu then being out of sight.
void locateMenuElement(int* x, int* y);
// The hit test over one menu window: x and y converted to design units, X = trunc((x - ox) /
// w x 310 + 0.5) + 970, Y = trunc((y - oy) / h x 1024 + 0.5) in floating point, and the parts
// of the current menu tested in their fixed order, the first hit winning. Sets gMenuHit;
// when nothing is hit, x and y keep their screen values and gMenuHit is -1, -1. Returns 1 on
// a hit.
int hitTestMenu(const WindowGeometry& geometry, int* x, int* y);

// ---------------------------------------------------------------- mouse buttons

// The left button on the part in gMenuHit (x, y in design units): press, flip or select,
// drag, step or typed entry. Returns the part state, or -1 when the menu panel is hidden or
// no part with a left action was hit. Afterwards the action is recorded (unless the menu on
// show changed meanwhile) and the message slots are shown.
int handleMenuLeftClick(int x, int y);
// The middle button: the part drawn help-marked and its help page shown. Part state or -1.
int handleMenuMiddleClick(int x, int y);
// The right button: arrow-value entry on slider and dial arrows, the value box of a stepped
// slider flipped between value and index. Part state, or -1 when the part has no right
// action (the main loop then lets the middle button have it in two-button mouse mode).
int handleMenuRightClick(int x, int y);
// Redraws the part of the last action in its normal look, unless that menu is no longer on
// show or the previous event was the left button (whose actions restore their own look).
void menuClearHighlight();
// The start of an element action: the menu on show is noted and the change flag cleared.
void beginMenuAction();
// Records the action of gMenuHit in the current menu as the last one, unless the menu on show
// changed during it (the change flag is cleared either way).
void recordMenuAction();

// ---------------------------------------------------------------- press actions

// The press of button, toggle or radio index of menu, as a click (waitRelease: the left
// button's release is awaited before the callback) or a key (no wait) makes it. Disabled
// elements do nothing; a radio already selected does nothing. The part is drawn pressed while
// its callback runs when its menu is on show and it is not keyboard-only; the busy and done
// messages reach the prompt line either way.
void pressMenuButton(int menu, int index, int waitRelease);
void flipMenuToggle(int menu, int index, int waitRelease);
void selectMenuRadioButton(int menu, int index, int waitRelease);

// Reads events until the release of the button of that code (-1, -2, -3).
void waitForButtonRelease(int code);

// ---------------------------------------------------------------- drags and steps

// Set while a slider handle is dragged: the prompt line shows the handle's busy message, and
// its done message once the drag is over.
extern int gMenuSliderDragging;

// Drags of the handle or pointer in gMenuHit of the current menu, from the press at design
// x (and y for dials) until the button is let go; the callback is called once afterwards
// (also at every move for MANIPULATE's two- and three-handle sliders).
void dragSlider(int x);
void dragRangeSlider(int x);
void dragTripleSlider(int x);
void dragDial(int x, int y);
// Arrow steps of the arrow in gMenuHit: one step at the press, repeated after up to 1 s and
// then every 200 ms while the button is held; the callback once the button is let go.
void stepSlider();
void stepRangeSlider();
void stepTripleSlider();
void stepDial();

// ---------------------------------------------------------------- part redraws

// Each draws one part of the current menu into the menu window and, in side-by-side stereo,
// its twin; with front set (on a double-buffered menu window) into the front buffer, flushed.
// Nothing while the menu panel is hidden or menu drawing is suspended.

// A button's key box, a toggle's box or a radio's diamond (kind 1, 2, 3) in a state (0
// pressed, 1 raised, 3 help-marked; toggles and radios otherwise by their own state), then
// the prompt line refreshed.
void menuRedrawButton(int index, int state, int kind);
// Every radio of the group of radio index, each in its own look.
void menuRedrawRadioGroup(int index);
// A command's choice of radio index of a built menu among its group (menuSelectRadio), drawn at
// once when that menu is on show: the diamonds never show a choice no longer in effect, also
// while a question that follows is asked. Nothing for a menu not built yet.
void menuShowRadioChoice(int menu, int group, int index);
// A slider's track of kind 4, 8 or 17 with its handles; with state 2 and prompt set the
// prompt line is refreshed afterwards.
void menuRedrawSlider(int index, int kind, int state, int prompt, int front);
// The arrow button of part state 5, 6, 11..14 or 24..29 of slider index.
void menuRedrawSliderArrow(int partState, int index, int state, int front);
// Value boxes of a single, two-handle or three-handle slider.
void menuRedrawSliderValue(int index, int state, int front);
void menuRedrawRangeValues(int index, int state, int front);
void menuRedrawTripleValues(int index, int state, int front);
// The value boxes of a slider of kind 4, 8 or 17.
void menuRedrawValues(int index, int kind, int state, int front);
// A slider's track and its value boxes together in their normal look (a drag or arrow step).
void menuRedrawSliderWithValues(int index, int kind, int front);
// The red frame around value box which (0..2) of a slider of kind 1, 2 or 3 (single,
// two-handle, three-handle) under typed entry.
void menuMarkValueEdit(int kind, int index, int which);
// A value field.
void menuRedrawField(int index, int state, int front);
// The red frame (line width 2) around a value field under typed entry.
void menuMarkFieldEdit(int index);
// A dial's face, with ring set also its ring.
void menuRedrawDial(int index, int state, int ring, int front);
// A dial's value box (state 4 with the red frame of typed entry).
void menuRedrawDialValue(int index, int state, int front);
// The dial arrow button of part state 35 or 36.
void menuRedrawDialArrow(int partState, int index, int state, int front);

// ---------------------------------------------------------------- prompt line

// The message of the element part in gMenuHit for the prompt line: a button's, toggle's (by
// its state) or radio's busy message while its action runs and its done message afterwards;
// a slider handle's busy message during its drag and its done message after; a dial's busy
// message. 1 with *prompt set, 0 for an empty message, -1 for a part without messages.
int menuPromptMessage(std::string* prompt);
// Shows the message slots (the most important message a callback posted).
void flushMenuMessages();
// Ends an action whose callback ran with "Please  wait..." on the prompt line (the finish
// of runElementCommand): the line is cleared, unless the command said a message of its own,
// which is shown in its place.
void clearPleaseWait(bool said);

// ---------------------------------------------------------------- keys

// A key (a virtual-key code, or -1, -2, -3 for a button held with a modifier) pressed
// anywhere: with element -1 the element bound to it in menus 0..23 is pressed as a click
// would press it; otherwise element of kind (1 button, 2 toggle, 3 radio, 33 value field) of
// menu is pressed without a search. A greyed binding beeps once and does nothing else.
// Returns 1 when an element was pressed, else 0.
int handleMenuKey(int key, int element, int kind, int menu);
// For a key-down of Shift (16), Ctrl (17) or Alt (18): reads events while it is held,
// skipping its own auto-repeat, and returns 1 with the first other key or button pressed as
// *key and the modifier (2 Shift, 1 Ctrl, 3 Alt); 0 when the modifier is let go first or the
// event is its release. Any other key: 1 with *key unchanged and modifier 0.
int readKeyModifier(int pressed, int* key, int* modifier);
// Reads the modifier, then finds the first element of menus 0..23 (in each its buttons,
// toggles, radios, then value fields) bound (key kind 1 or 2) to the key with that modifier.
// 1 with the element, its kind (1, 2, 3, 33) and menu; 0 when none.
int findMenuElementByKey(int key, int pressed, int* element, int* kind, int* menu);
// Presses a bound element as a key does: 1 when pressed, 0 (after a beep) when it is greyed
// (a value field also when it is not editable).
int pressMenuButtonByKey(int element, int menu, int kind);
int flipMenuToggleByKey(int element, int menu, int kind);
int selectMenuRadioByKey(int element, int menu, int kind);
int enterMenuFieldByKey(int element, int menu, int kind);
