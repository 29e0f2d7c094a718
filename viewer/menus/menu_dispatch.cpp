// The menu window's mouse dispatch: part redraws, the prompt line's messages, the hit test,
// the press actions, drags, arrow steps and the three button handlers.
#include "viewer/menus/menu_dispatch.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/events.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_entry.h"
#include "viewer/menus/menu_help.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_slider_view.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/menu_widgets.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

// Raised by dragHandle for the length of a drag and lowered when the closing command ends. While
// it is nonzero, menuPromptMessage picks the busy text of the slider's handle, and otherwise the
// done text.
int gMenuSliderDragging = 0;

using namespace menu_internal;

namespace {

// The geometry of the menu window the last hit was found in, as it was then (it converts the
// pointer during the drag that follows).
WindowGeometry gHitGeometry;
// The menu on show when the current action began.
int gActionStartMenu = -1;

// Auto-repeat of the arrows: the first repeat after up to 1 s, the next ones every 200 ms;
// sliders wait 250 ms after the release before their callback.
constexpr int kFirstRepeatMs = 1000;
constexpr int kRepeatMs = 200;
constexpr int kSliderReleaseWaitMs = 250;
// Longest wait between two looks at the pointer during a drag.
constexpr int kDragPollMs = 10;
constexpr double kPi = 3.14159265358979323846;

bool isMenu(int menu) { return menu >= 0 && menu < kMenuCount; }

// ---------------------------------------------------------------- event helpers

// True when a key or button event waits within milliseconds (it stays queued).
bool waitForPendingInput(int milliseconds) {
    // The deadline is fixed once, so wakeups that bring no key or button event do not lengthen the
    // wait.
    const unsigned long long end = platformMilliseconds() + static_cast<unsigned long long>(milliseconds);
    for (;;) {
        if (pollInputEvent() != 0) return true;
        unsigned long long now = platformMilliseconds();
        if (now >= end) return false;
        // Asks for at most 40 ms at a time and for less near the deadline (with 15 ms left it asks
        // for 15), then polls again.
        platformWaitMessage(static_cast<int>(std::min<unsigned long long>(end - now, 40)));
    }
}

// The pointer in design units of the menu window of the last hit (floating point, rounded),
// wherever it is on the screen.
int pointerDesignX() {
    // The window's width maps to 310 design units starting at 970. 100 pixels into a 400 pixel
    // wide window is 77.5 units, plus 0.5 is 78, so the result is 1048. floor instead of a plain
    // cast keeps the rounding even for a pointer left of the window, where the value is negative.
    // Without a width the left edge, 970, is returned.
    const WindowGeometry& g = gHitGeometry;
    if (g.width <= 0) return 970;
    float x = static_cast<float>(getCursorPosition(0) - g.x) / static_cast<float>(g.width) * 310.0f + 0.5f;
    return static_cast<int>(std::floor(x)) + 970;
}

// The height maps to 1024 design units in the same way: 300 pixels up a 600 pixel high window
// gives 512. Pointers outside the window give values below 0 or above 1024, so the callers must
// limit the result themselves.
int pointerDesignY() {
    const WindowGeometry& g = gHitGeometry;
    if (g.height <= 0) return 0;
    float y = static_cast<float>(getCursorPosition(1) - g.y) / static_cast<float>(g.height) * 1024.0f + 0.5f;
    return static_cast<int>(std::floor(y));
}

// ---------------------------------------------------------------- drawing into the menu windows

bool drawsTwin() { return gWindowLayout.sideBySideStereo && getWindowHandle(kMenuTwinWindowId) != nullptr; }

// Runs draw in the menu window and, in side-by-side stereo, its twin: each made current with
// its projection, into the front buffer when asked on a double-buffered window, flushed. The
// window current before is current again afterwards.
template <typename Draw>
void drawIntoMenuWindows(int front, Draw draw) {
    // With the menu hidden or drawing suspended nothing is drawn, so the redraw functions below
    // can be called at any time and need not test this themselves.
    if (!gWindowLayout.menuShown || gMenuDrawSuspended) return;
    if (getWindowHandle(kMenuWindowId) == nullptr) return;
    const int previous = getCurrentWindow();
    for (int window : {kMenuWindowId, kMenuTwinWindowId}) {
        if (window == kMenuTwinWindowId && !drawsTwin()) continue;
        setupMenuProjection(window, window == kMenuWindowId ? gMenuWindowGeometry : gMenuTwinGeometry);
        // The draw buffer is state of the current GL context, so it is read after
        // setupMenuProjection has switched to this window, and put back before the loop moves on
        // to the twin.
        GLint previousBuffer = GL_BACK;
        glGetIntegerv(GL_DRAW_BUFFER, &previousBuffer);
        const bool toFront = front && gMenuDoubleBuffered;
        if (toFront) glDrawBuffer(GL_FRONT);
        setHalftoneStipple(0);
        draw();
        // No buffer swap follows here, so the flush is what sends the drawing on its way.
        glFlush();
        if (toFront) glDrawBuffer(static_cast<GLenum>(previousBuffer));
    }
    // The previous window may be gone by now, so its handle is checked before switching back to
    // it.
    if (previous >= 0 && previous != getCurrentWindow() && getWindowHandle(previous) != nullptr) {
        makeWindowCurrent(previous);
    }
}

// gCurrentMenu must be a valid menu number here, as it indexes the table directly. Each call looks
// it up again, so the result follows a change of menu.
const MenuPanel& currentPanel() { return gMenuPanels[gCurrentMenu]; }
const MenuElementCounts& currentCounts() { return gMenuCounts[gCurrentMenu]; }

// Whether element index of kind 1, 2, 3 is in the current menu and drawn (not keyboard-only).
bool isShownSwitch(int kind, int index) {
    const MenuPanel& panel = currentPanel();
    const MenuElementCounts& counts = currentCounts();
    switch (kind) {
    case kMenuKindButton: return index >= 0 && index < counts.buttons && panel.buttons[index].keyKind != kMenuKeyboardOnly;
    case kMenuKindToggle: return index >= 0 && index < counts.toggles && panel.toggles[index].keyKind != kMenuKeyboardOnly;
    case kMenuKindRadio: return index >= 0 && index < counts.radios && panel.radios[index].keyKind != kMenuKeyboardOnly;
    // An unknown kind counts as not shown, which makes menuRedrawButton leave the drawing out and
    // refresh just the prompt line.
    default: return false;
    }
}

// Clears the area of a switch's mark and draws the mark in a state.
void drawSwitchMarkCleared(int kind, int index, int state) {
    const MenuPanel& panel = currentPanel();
    int x = 0, y = 0;
    if (kind == kMenuKindButton) {
        x = panel.buttons[index].x, y = panel.buttons[index].y;
        setMenuColor(gMenuColors.panel);
        // (x, y) is the top right corner of the mark. The cleared area reaches 4 units past the
        // press area that findPartAt uses (x - 34 to x, y - 21 to y) on each side, so the remains
        // of a look with a wider border are wiped too.
        fillRect(x - 38, y - 25, x + 4, y + 4);
    } else {
        if (kind == kMenuKindToggle) {
            x = panel.toggles[index].x, y = panel.toggles[index].y;
        } else {
            x = panel.radios[index].x, y = panel.radios[index].y;
        }
        setMenuColor(gMenuColors.panel);
        fillRect(x - 21, y - 21, x + 2, y + 2);
    }
    drawMenuSwitchMark(kind, index, state);
}

// The centre and direction of slider arrow part state on slider index of the current menu;
// false for another part or a missing slider.
bool sliderArrowPlace(int partState, int index, int* x, int* y, int* left, int* enabled) {
    const MenuPanel& panel = currentPanel();
    const MenuElementCounts& counts = currentCounts();
    // Parts 5 and 6 are the left and right arrow of a single slider. Their centre height, y - 15,
    // is the middle of the press row y - 22 to y - 8 in findPartAt, so the two places have to be
    // changed together.
    if ((partState == 5 || partState == 6) && index >= 0 && index < counts.sliders) {
        const MenuSlider& slider = panel.sliders[index];
        *x = slider.x + (partState == 5 ? 48 : 79);
        *y = slider.y - 15;
        *left = partState == 5;
        *enabled = slider.enabled;
        return true;
    }
    // Parts 11 to 14 are the left and right arrow of the minimum, then of the maximum, so an even
    // distance from 11 means a left arrow. Part 13 gives offset 177 and left.
    if (partState >= 11 && partState <= 14 && index >= 0 && index < counts.rangeSliders) {
        static const int kOffsets[4] = {12, 43, 177, 208};
        const MenuRangeSlider& slider = panel.rangeSliders[index];
        *x = slider.x + kOffsets[partState - 11];
        *y = slider.y - 34;
        *left = (partState - 11) % 2 == 0;
        *enabled = slider.enabled;
        return true;
    }
    // Parts 24 to 29 are three left and right pairs, for minimum, chair and maximum. Part 27 has
    // index 3, which gives offset 126 and a right arrow.
    if (partState >= 24 && partState <= 29 && index >= 0 && index < counts.tripleSliders) {
        static const int kOffsets[6] = {12, 43, 95, 126, 177, 208};
        const MenuTripleSlider& slider = panel.tripleSliders[index];
        *x = slider.x + kOffsets[partState - 24];
        *y = slider.y - 34;
        *left = (partState - 24) % 2 == 0;
        *enabled = slider.enabled;
        return true;
    }
    // The output values are untouched in this case, so callers may use them only after a true
    // result.
    return false;
}

// The common guard of the slider redraws. It refuses kinds other than the three slider kinds,
// which is why the functions below can take their last else branch to mean a three-handle slider.
bool isSliderIndex(int kind, int index) {
    const MenuElementCounts& counts = currentCounts();
    if (index < 0) return false;
    switch (kind) {
    case kMenuKindSlider: return index < counts.sliders;
    case kMenuKindRangeSlider: return index < counts.rangeSliders;
    case kMenuKindTripleSlider: return index < counts.tripleSliders;
    default: return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- part redraws

void menuRedrawButton(int index, int state, int kind) {
    // Only the drawing depends on the switch being shown. The prompt line is refreshed in either
    // case.
    if (isShownSwitch(kind, index)) {
        drawIntoMenuWindows(1, [&] { drawSwitchMarkCleared(kind, index, state); });
    }
    showPrompt(0, "");
}

// Choosing one radio button releases another, so the marks of the whole group are drawn again.
// index may be any member, as it serves only to find the group number.
void menuRedrawRadioGroup(int index) {
    const MenuElementCounts& counts = currentCounts();
    if (index < 0 || index >= counts.radios) return;
    const int group = currentPanel().radios[index].group;
    drawIntoMenuWindows(1, [&] {
        for (int i = 0; i < counts.radios; ++i) {
            const MenuRadio& radio = currentPanel().radios[i];
            if (radio.group == group && radio.keyKind != kMenuKeyboardOnly) drawSwitchMarkCleared(kMenuKindRadio, i, 2);
        }
    });
}

// The record is changed even when the menu is not on show. The redraw has to be left out then,
// because menuRedrawRadioGroup looks index up in the current menu, where it would mean a different
// button.
void menuShowRadioChoice(int menu, int group, int index) {
    if (!isMenuBuilt(menu)) return;
    menuSelectRadio(menu, group, index);
    if (menu == gCurrentMenu) menuRedrawRadioGroup(index);
}

// prompt has an effect only together with state 2. The other states leave the prompt line as it
// is.
void menuRedrawSlider(int index, int kind, int state, int prompt, int front) {
    if (!isSliderIndex(kind, index)) return;
    drawIntoMenuWindows(front, [&] { drawSliderPart(index, kind, state, 0, 0); });
    if (state == 2 && prompt) showPrompt(0, "");
}

void menuRedrawSliderArrow(int partState, int index, int state, int front) {
    int x = 0, y = 0, left = 0, enabled = 1;
    if (!sliderArrowPlace(partState, index, &x, &y, &left, &enabled)) return;
    drawIntoMenuWindows(front, [&] { drawSliderArrowButton(x, y, left, state, enabled); });
}

void menuRedrawSliderValue(int index, int state, int front) {
    if (!isSliderIndex(kMenuKindSlider, index)) return;
    drawIntoMenuWindows(front, [&] { drawSliderValue(index, state, 0); });
}

void menuRedrawRangeValues(int index, int state, int front) {
    if (!isSliderIndex(kMenuKindRangeSlider, index)) return;
    drawIntoMenuWindows(front, [&] { drawRangeSliderValues(index, state, 0); });
}

void menuRedrawTripleValues(int index, int state, int front) {
    if (!isSliderIndex(kMenuKindTripleSlider, index)) return;
    drawIntoMenuWindows(front, [&] { drawTripleSliderValues(index, state, 0); });
}

void menuRedrawValues(int index, int kind, int state, int front) {
    if (!isSliderIndex(kind, index)) return;
    drawIntoMenuWindows(front, [&] {
        if (kind == kMenuKindSlider) {
            drawSliderValue(index, state, 0);
        } else if (kind == kMenuKindRangeSlider) {
            drawRangeSliderValues(index, state, 0);
        } else {
            drawTripleSliderValues(index, state, 0);
        }
    });
}

// The track and the value boxes are drawn in one pass, so each window is made current and flushed
// once per handle movement instead of twice.
void menuRedrawSliderWithValues(int index, int kind, int front) {
    if (!isSliderIndex(kind, index)) return;
    drawIntoMenuWindows(front, [&] {
        drawSliderPart(index, kind, 2, 0, 0);
        if (kind == kMenuKindSlider) {
            drawSliderValue(index, 2, 0);
        } else if (kind == kMenuKindRangeSlider) {
            drawRangeSliderValues(index, 2, 0);
        } else {
            drawTripleSliderValues(index, 2, 0);
        }
    });
}

void menuMarkValueEdit(int kind, int index, int which) {
    drawIntoMenuWindows(1, [&] { drawValueEditFrame(kind, index, which); });
}

void menuRedrawField(int index, int state, int front) {
    if (index < 0 || index >= currentCounts().fields) return;
    if (currentPanel().fields[index].keyKind == kMenuKeyboardOnly) return;
    drawIntoMenuWindows(front, [&] { drawValueField(index, state); });
}

void menuMarkFieldEdit(int index) {
    if (index < 0 || index >= currentCounts().fields) return;
    const MenuValueField& field = currentPanel().fields[index];
    drawIntoMenuWindows(1, [&] {
        setColorRgb(250, 0, 0);
        setLineWidth(2);
        drawRectOutline(field.x, field.y, field.x + field.boxWidth, field.y + 16);
        // Back to width 1, so that later outlines do not inherit the thick line.
        setLineWidth(1);
    });
}

void menuRedrawDial(int index, int state, int ring, int front) {
    if (index < 0 || index >= currentCounts().dials) return;
    drawIntoMenuWindows(front, [&] { drawDialFace(index, state, ring); });
}

void menuRedrawDialValue(int index, int state, int front) {
    if (index < 0 || index >= currentCounts().dials) return;
    drawIntoMenuWindows(front, [&] { drawDialValue(index, state, 0); });
}

void menuRedrawDialArrow(int partState, int index, int state, int front) {
    // Part 35 is the left arrow, centred 38 units left of the dial's centre, and part 36 the right
    // one, 14 units left of it. Both sit 69 units below, in the middle of the press row y - 78 to
    // y - 60 of findPartAt.
    if ((partState != 35 && partState != 36) || index < 0 || index >= currentCounts().dials) return;
    const MenuDial& dial = currentPanel().dials[index];
    const int which = partState == 36 ? 1 : 0;
    drawIntoMenuWindows(front, [&] {
        drawDialArrowButton(dial.x + (which ? -14 : -38), dial.y - 69, which, state, dial.enabled);
    });
}

// ---------------------------------------------------------------- prompt line

int menuPromptMessage(std::string* prompt) {
    // The message is looked up from gMenuHit, so the hit must be set before the prompt line is
    // refreshed. Returns -1 when the part has no message, 0 when its text is empty and 1 when
    // there is text to show. The element is checked against the counts again in each case, since a
    // callback may have rebuilt the menu after the hit.
    const int element = gMenuHit.element;
    const int menu = gMenuHit.menu >= 0 ? gMenuHit.menu : gCurrentMenu;
    if (element < 0 || !isMenu(menu)) return -1;
    const MenuPanel& panel = gMenuPanels[menu];
    const MenuElementCounts& counts = gMenuCounts[menu];
    // The press functions set the phase to 0 before the command and to 1 after it, which switches
    // a button, toggle or radio button from its busy text to its done text.
    const bool busy = gMenuPressPhase == 0;
    const int state = gMenuHit.partState;
    switch (state) {
    case 1:
        if (element >= counts.buttons) return -1;
        *prompt = busy ? panel.buttons[element].busyMessage : panel.buttons[element].doneMessage;
        break;
    case 2: {
        if (element >= counts.toggles) return -1;
        // flipMenuToggle changes the state before it refreshes the prompt line, so the text chosen
        // here is that of the new state: switching on shows the busy text for on.
        const MenuToggle& toggle = panel.toggles[element];
        if (busy) {
            *prompt = toggle.state ? toggle.busyOnMessage : toggle.busyOffMessage;
        } else {
            *prompt = toggle.state ? toggle.doneOnMessage : toggle.doneOffMessage;
        }
        break;
    }
    case 3:
        if (element >= counts.radios) return -1;
        *prompt = busy ? panel.radios[element].busyMessage : panel.radios[element].doneMessage;
        break;
    case 4:
        if (element >= counts.sliders) return -1;
        *prompt = gMenuSliderDragging ? panel.sliders[element].busyMessage : panel.sliders[element].doneMessage;
        break;
    case 9:
    case 10: {
        if (element >= counts.rangeSliders) return -1;
        const MenuRangeSlider& slider = panel.rangeSliders[element];
        // Part 9 is handle 0 and part 10 handle 1.
        const int handle = state - 9;
        *prompt = gMenuSliderDragging ? slider.busyMessages[handle] : slider.doneMessages[handle];
        break;
    }
    case 18: case 19: case 20: case 21: case 22: case 23: {
        if (element >= counts.tripleSliders) return -1;
        const MenuTripleSlider& slider = panel.tripleSliders[element];
        // Each handle owns two parts, for the lower and the upper half of the track, so the halved
        // distance from 18 gives the handle: part 21 gives 3 / 2 = 1, the chair.
        const int handle = (state - 18) / 2;
        *prompt = gMenuSliderDragging ? slider.busyMessages[handle] : slider.doneMessages[handle];
        break;
    }
    case 34:
        if (element >= counts.dials) return -1;
        *prompt = panel.dials[element].busyMessage;
        break;
    // Arrows, value boxes and fields end here: they have no message of their own.
    default: return -1;
    }
    return prompt->empty() ? 0 : 1;
}

void flushMenuMessages() { postMessage(0, nullptr, 0); }

// Completion step of the arrow commands. When said is true the prompt line and gMenuActionState
// are left alone, so a message from the command stays readable. Otherwise the wait message is
// replaced and the state goes back to -1.
void clearPleaseWait(bool said) {
    if (said) return;
    gMenuActionState = -1;
    showPrompt(0, " ");
}

// Blocks until the release of code arrives and drops the other events read on the way. The release
// must still be queued or yet to come, else this waits for the next one. waitForPendingInput
// leaves its event in the queue, so a release that ended an auto-repeat is still found here.
void waitForButtonRelease(int code) {
    int x = 0, y = 0, eventCode = 0, pressed = 0;
    do {
        getInputEvent(&x, &y, &eventCode, &pressed);
    } while (!(eventCode == code && !pressed));
}

// ---------------------------------------------------------------- hit test

namespace {

// Both ends belong to the range, so low to low + 27 covers 28 units.
bool inside(int value, int low, int high) { return value >= low && value <= high; }

// The handle of a two-handle track hit at X: the track splits at the middle between the
// handles, the left part (the middle included) giving the handle lying left; coinciding
// handles give the minimum on the left part.
int rangeHandleAt(const MenuRangeSlider& slider, int X) {
    // With slider.x 1000 and handles at 40 and 101 the middle is 1000 + 40 + 61 / 2 = 1070: X 1070
    // takes handle 0 and X 1071 handle 1. With the two positions exchanged, the same points give
    // handle 1 and handle 0.
    const int p1 = slider.handlePositions[0], p2 = slider.handlePositions[1];
    const int middle = slider.x + std::min(p1, p2) + std::abs(p2 - p1) / 2;
    const int leftHandle = p1 <= p2 ? 0 : 1;
    return X <= middle ? leftHandle : 1 - leftHandle;
}

// The nearest handle of a three-handle track at X (handles in their order along the track,
// split at the midpoints between neighbours, ties in the order minimum, chair, maximum).
int tripleHandleAt(const MenuTripleSlider& slider, int X) {
    // Sorts handle numbers, not positions, so the result still names the handle when they stand
    // out of order. With slider.x 1000 and positions 20, 60 and 61 the splits lie at 1040 and
    // 1060: X 1060 takes handle 1 and X 1061 handle 2.
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3,
                     [&](int a, int b) { return slider.handlePositions[a] < slider.handlePositions[b]; });
    for (int i = 0; i < 2; ++i) {
        const int here = slider.handlePositions[order[i]], next = slider.handlePositions[order[i + 1]];
        if (X <= slider.x + here + (next - here) / 2) return order[i];
    }
    return order[2];
}

// The part state of a three-handle track hit at (X, Y): even on the lower half, odd on the
// upper; on coinciding handles the lower half takes the chair.
int tripleTrackState(const MenuTripleSlider& slider, int X, int Y) {
    const int handle = tripleHandleAt(slider, X);
    // Each handle has a pair of states: 18 and 19 minimum, 20 and 21 chair, 22 and 23 maximum.
    // Both states of a pair drag the same handle. The halves matter only where handles coincide,
    // as handled below.
    int state = 18 + 2 * handle + (Y > slider.y + 9 ? 1 : 0);
    const int* p = slider.handlePositions;
    // Minimum and chair share one place, so the side of X cannot tell which is meant. The half
    // decides instead: the lower one gives 20, the chair, and the upper one 19, the minimum.
    // Without this, one of the two could be out of reach where the handles meet.
    if (p[0] == p[1]) {
        if (state == 18) state = 20;
        else if (state == 21) state = 19;
    }
    // The same for chair and maximum: the lower half gives the chair, 20, and the upper half the
    // maximum, 23.
    if (p[1] == p[2]) {
        if (state == 22) state = 20;
        else if (state == 21) state = 23;
    }
    return state;
}

bool isIndexOf(int element, const int (&indices)[3]) {
    return element >= 0 && (indices[0] == element || indices[1] == element || indices[2] == element);
}

// The part of the current menu under design point (X, Y): *state and *element, false when
// none. The parts are tried in their fixed order.
bool findPartAt(int X, int Y, int* state, int* element) {
    // The first match wins, so where areas overlap the order of the loops decides. Tracks come
    // before the arrows of the same kind, and arrows before the value boxes.
    const int menu = gCurrentMenu;
    const MenuPanel& panel = gMenuPanels[menu];
    const MenuElementCounts& counts = gMenuCounts[menu];
    auto hit = [&](int partState, int index) {
        *state = partState;
        *element = index;
        return true;
    };
    // MANIPULATE shows its slicing sliders in one of their two forms, by chair mode.
    const bool chair = isSliceTargetChairMode() != 0;
    // A slider of the form that is not in use is skipped in each of its three loops (track,
    // arrows, value boxes), so it cannot take a press meant for the form on show. Other menus are
    // not affected.
    auto rangeSkipped = [&](int i) { return menu == 1 && chair && isIndexOf(i, gMenuRoles.manipulateSlice); };
    auto tripleSkipped = [&](int i) { return menu == 1 && !chair && isIndexOf(i, gMenuRoles.manipulateChairSlice); };

    for (int i = 0; i < counts.buttons; ++i) {
        const MenuButton& e = panel.buttons[i];
        // Keyboard-only elements are not drawn, so they must not answer to the mouse either. (x,
        // y) is the top right corner of the mark, and the press area extends left and down from
        // it.
        if (e.keyKind != kMenuKeyboardOnly && inside(X, e.x - 34, e.x) && inside(Y, e.y - 21, e.y)) return hit(1, i);
    }
    for (int i = 0; i < counts.toggles; ++i) {
        const MenuToggle& e = panel.toggles[i];
        if (e.keyKind != kMenuKeyboardOnly && inside(X, e.x - 19, e.x) && inside(Y, e.y - 21, e.y)) return hit(2, i);
    }
    for (int i = 0; i < counts.radios; ++i) {
        const MenuRadio& e = panel.radios[i];
        if (e.keyKind != kMenuKeyboardOnly && inside(X, e.x - 19, e.x) && inside(Y, e.y - 21, e.y)) return hit(3, i);
    }
    for (int i = 0; i < counts.sliders; ++i) {
        const MenuSlider& e = panel.sliders[i];
        if (inside(X, e.x, e.x + 220) && inside(Y, e.y, e.y + 18)) return hit(4, i);
    }
    for (int i = 0; i < counts.rangeSliders; ++i) {
        const MenuRangeSlider& e = panel.rangeSliders[i];
        if (rangeSkipped(i)) continue;
        // Two units wider than a single slider's track on either side. The part number carries the
        // handle: 9 for handle 0 and 10 for handle 1.
        if (inside(X, e.x - 2, e.x + 222) && inside(Y, e.y, e.y + 18)) return hit(9 + rangeHandleAt(e, X), i);
    }
    for (int i = 0; i < counts.sliders; ++i) {
        const MenuSlider& e = panel.sliders[i];
        if (!inside(Y, e.y - 22, e.y - 8)) continue;
        if (inside(X, e.x + 36, e.x + 63)) return hit(5, i);
        if (inside(X, e.x + 67, e.x + 94)) return hit(6, i);
    }
    for (int i = 0; i < counts.rangeSliders; ++i) {
        const MenuRangeSlider& e = panel.rangeSliders[i];
        if (rangeSkipped(i) || !inside(Y, e.y - 41, e.y - 27)) continue;
        // Left edges of the four arrows, in the order of parts 11 to 14. sliderArrowPlace holds
        // the matching centres, so a change of layout has to be made in both tables.
        static const int kLeft[4] = {0, 31, 165, 196};
        for (int a = 0; a < 4; ++a) {
            if (inside(X, e.x + kLeft[a], e.x + kLeft[a] + 27)) return hit(11 + a, i);
        }
    }
    for (int i = 0; i < counts.sliders; ++i) {
        const MenuSlider& e = panel.sliders[i];
        // The box widens to both sides with its text. A valueBoxWidth of 40 gives half 20, so
        // presses count from x + 130 to x + 183.
        const int half = e.valueBoxWidth / 2;
        if (inside(X, e.x + 150 - half, e.x + 163 + half) && inside(Y, e.y - 22, e.y - 6)) return hit(7, i);
    }
    for (int i = 0; i < counts.rangeSliders; ++i) {
        const MenuRangeSlider& e = panel.rangeSliders[i];
        const int half = e.valueBoxWidth / 2;
        if (rangeSkipped(i) || !inside(Y, e.y - 22, e.y - 6)) continue;
        // Part 16 belongs to the right box and part 15 to the left one. Should very wide boxes
        // overlap, the right one takes the press, as it is tried first.
        if (inside(X, e.x + 187 - half, e.x + 200 + half)) return hit(16, i);
        if (inside(X, e.x + 22 - half, e.x + 35 + half)) return hit(15, i);
    }
    for (int i = 0; i < counts.tripleSliders; ++i) {
        const MenuTripleSlider& e = panel.tripleSliders[i];
        if (tripleSkipped(i)) continue;
        if (inside(X, e.x - 2, e.x + 222) && inside(Y, e.y, e.y + 18)) return hit(tripleTrackState(e, X, Y), i);
    }
    for (int i = 0; i < counts.tripleSliders; ++i) {
        const MenuTripleSlider& e = panel.tripleSliders[i];
        // The arrow row reaches down to y - 20 and thus overlaps the top of the value boxes, which
        // begin at y - 22. In that strip the arrows win, because their loop runs first.
        if (tripleSkipped(i) || !inside(Y, e.y - 39, e.y - 20)) continue;
        static const int kLeft[6] = {0, 31, 83, 114, 165, 196};
        for (int a = 0; a < 6; ++a) {
            if (inside(X, e.x + kLeft[a], e.x + kLeft[a] + 27)) return hit(24 + a, i);
        }
    }
    for (int i = 0; i < counts.tripleSliders; ++i) {
        const MenuTripleSlider& e = panel.tripleSliders[i];
        const int half = e.valueBoxWidth / 2;
        if (tripleSkipped(i) || !inside(Y, e.y - 22, e.y - 6)) continue;
        // Offsets for the minimum, chair and maximum boxes, in the order of parts 30 to 32. Each
        // box spans from its offset minus half to its offset plus 13 plus half.
        static const int kMiddle[3] = {22, 105, 187};
        for (int b = 0; b < 3; ++b) {
            if (inside(X, e.x + kMiddle[b] - half, e.x + kMiddle[b] + 13 + half)) return hit(30 + b, i);
        }
    }
    for (int i = 0; i < counts.dials; ++i) {
        const MenuDial& e = panel.dials[i];
        const double distance = std::hypot(static_cast<double>(X - e.x), static_cast<double>(Y - e.y));
        // The distance is rounded to whole units and 5 units beyond the rim still count. With
        // radius 50 a distance of 55.4 hits and one of 55.5, rounded to 56, misses.
        if (static_cast<int>(distance + 0.5) <= e.radius + 5) return hit(34, i);
    }
    for (int i = 0; i < counts.dials; ++i) {
        const MenuDial& e = panel.dials[i];
        // The value text is centred 35 units right of the dial's centre, in the same row as the
        // arrows. As this loop comes first, a very wide text takes presses from the arrows beside
        // it.
        const int half = e.valueTextWidth / 2;
        if (inside(X, e.x + 35 - half, e.x + 35 + half) && inside(Y, e.y - 78, e.y - 60)) return hit(37, i);
    }
    for (int i = 0; i < counts.dials; ++i) {
        const MenuDial& e = panel.dials[i];
        if (!inside(Y, e.y - 78, e.y - 60)) continue;
        if (inside(X, e.x - 25, e.x - 5)) return hit(36, i);
        if (inside(X, e.x - 49, e.x - 29)) return hit(35, i);
    }
    for (int i = 0; i < counts.fields; ++i) {
        const MenuValueField& e = panel.fields[i];
        if (e.keyKind != kMenuKeyboardOnly && inside(X, e.x, e.x + e.boxWidth) && inside(Y, e.y, e.y + 15)) {
            return hit(33, i);
        }
    }
    return false;
}

}  // namespace

int hitTestMenu(const WindowGeometry& geometry, int* x, int* y) {
    // Cleared before anything else, so a miss cannot leave the element of an earlier press behind.
    gMenuHit = MenuHit();
    if (geometry.width <= 0 || geometry.height <= 0) return 0;
    // Floating point: an integer division would put every press at the column's left edge.
    const float fx = static_cast<float>(*x - geometry.x) / static_cast<float>(geometry.width) * 310.0f + 0.5f;
    const float fy = static_cast<float>(*y - geometry.y) / static_cast<float>(geometry.height) * 1024.0f + 0.5f;
    const int X = static_cast<int>(fx) + 970;
    const int Y = static_cast<int>(fy);
    int state = -1, element = -1;
    // On a miss *x and *y keep their incoming window coordinates. locateMenuElement relies on this
    // when it tries the twin window with the same point.
    if (!findPartAt(X, Y, &state, &element)) return 0;
    gMenuHit.element = element;
    gMenuHit.partState = state;
    gMenuHit.menu = gCurrentMenu;
    // Kept on a hit only: the drags convert the pointer with the geometry of the window that was
    // pressed, be it the menu window or its twin.
    gHitGeometry = geometry;
    *x = X;
    *y = Y;
    return 1;
}

void locateMenuElement(int* x, int* y) {
    gMenuHit = MenuHit();
    // In full-screen mode the menu is out of sight: nothing can be hit on it.
    if (gFullScreen && !gDeferredMode) return;
    if (hitTestMenu(gMenuWindowGeometry, x, y)) return;
    // Reached only after a miss in the menu window, with x and y still unconverted. The twin is
    // tried just for a stereo layout over two monitors and only while its window exists.
    if (gWindowLayout.sideBySideStereo && gWindowLayout.stereoMonitors == 2 &&
        getWindowHandle(kMenuTwinWindowId) != nullptr) {
        hitTestMenu(gMenuTwinGeometry, x, y);
    }
}

// ---------------------------------------------------------------- press actions

namespace {

// Whether element of that kind is drawn in the menu on show, so that its presses are drawn.
bool pressIsDrawn(int menu, int keyKind) { return menu == gCurrentMenu && keyKind != kMenuKeyboardOnly; }

// Draws the switch in a state when it is drawn, else only refreshes the prompt line (the
// messages of an element pressed from another menu still show).
void showPress(int menu, int kind, int index, int keyKind, int state) {
    if (pressIsDrawn(menu, keyKind) && isShownSwitch(kind, index)) {
        menuRedrawButton(index, state, kind);
    } else {
        showPrompt(0, "");
    }
}

}  // namespace

// A press runs in a fixed order: phase 0 and the pressed look, the wait for the release when
// asked, the callback with the main window current, then phase 1 and the released look. The phase
// has to change before each showPress, because the prompt text is chosen from it.
void pressMenuButton(int menu, int index, int waitRelease) {
    if (!isMenu(menu) || index < 0 || index >= gMenuCounts[menu].buttons) return;
    if (!gMenuPanels[menu].buttons[index].enabled) return;
    gMenuActionState = -1;
    gMenuPressPhase = 0;
    // Copied now, since the record may have been replaced by the time the completion step needs
    // it.
    const int keyKind = gMenuPanels[menu].buttons[index].keyKind;
    showPress(menu, kMenuKindButton, index, keyKind, 0);
    if (waitRelease) waitForButtonRelease(-1);
    // The callback may rebuild the menu: take it from the record only now.
    MenuButtonCallback callback = gMenuPanels[menu].buttons[index].callback;
    makeWindowCurrent(gMainWindowId);
    // Both functions hold references to this call's local variables, so they may run only until
    // this call returns. A runner that kept them for later would need copies.
    runElementCommand([&] { if (callback != nullptr) callback(); },
                      [&](bool) {
                          gMenuPressPhase = 1;
                          // The callback may have left the menu with fewer buttons, so the index
                          // is checked again before the released look is drawn.
                          if (index < gMenuCounts[menu].buttons) showPress(menu, kMenuKindButton, index, keyKind, 1);
                      });
}

void flipMenuToggle(int menu, int index, int waitRelease) {
    if (!isMenu(menu) || index < 0 || index >= gMenuCounts[menu].toggles) return;
    MenuToggle& toggle = gMenuPanels[menu].toggles[index];
    if (!toggle.enabled) return;
    // Relies on the state being 0 or 1. It is flipped before the first redraw, so the mark, the
    // prompt text and the callback all use the new value.
    toggle.state = 1 - toggle.state;
    const int state = toggle.state;
    const int keyKind = toggle.keyKind;
    gMenuActionState = -1;
    gMenuPressPhase = 0;
    showPress(menu, kMenuKindToggle, index, keyKind, 0);
    if (waitRelease) waitForButtonRelease(-1);
    // Read from the table again instead of through the reference above, as the wait for the
    // release lies between them.
    MenuToggleCallback callback = gMenuPanels[menu].toggles[index].callback;
    makeWindowCurrent(gMainWindowId);
    runElementCommand([&] { if (callback != nullptr) callback(state); },
                      [&](bool) {
                          gMenuPressPhase = 1;
                          if (index < gMenuCounts[menu].toggles) showPress(menu, kMenuKindToggle, index, keyKind, 1);
                      });
}

void selectMenuRadioButton(int menu, int index, int waitRelease) {
    if (!isMenu(menu) || index < 0 || index >= gMenuCounts[menu].radios) return;
    const MenuRadio& radio = gMenuPanels[menu].radios[index];
    // Pressing the button that is already selected does nothing: no redraw, no wait for the
    // release and no callback.
    if (!radio.enabled || radio.selected) return;
    const bool drawn = pressIsDrawn(menu, radio.keyKind);
    gMenuActionState = -1;
    gMenuPressPhase = 0;
    // The choice is recorded before the redraw, which draws the whole group from the records.
    menuSelectRadio(menu, radio.group, index);
    if (drawn) menuRedrawRadioGroup(index);
    showPrompt(0, "");
    if (waitRelease) waitForButtonRelease(-1);
    MenuRadioCallback callback = gMenuPanels[menu].radios[index].callback;
    makeWindowCurrent(gMainWindowId);
    runElementCommand([&] { if (callback != nullptr) callback(); },
                      [&](bool) {
                          gMenuPressPhase = 1;
                          // The callback may have switched to another menu, where index would
                          // belong to a different group, so the current menu is compared once
                          // more.
                          if (drawn && menu == gCurrentMenu) menuRedrawRadioGroup(index);
                          showPrompt(0, "");
                      });
}

// ---------------------------------------------------------------- moving handles

namespace {

// Moves a handle to drag offset 0..218 with the limits of its slider.
void moveHandleTo(const SliderView& view, int handle, int offset) {
    const MenuSliderRange& range = *view.range;
    const int last = maximumHandle(view);
    const bool manipulate = view.menu == 1;
    // A stepped slider turns the pixel into an index first, so its limits are applied to indices
    // and the handle goes to the place of a step. The travel starts 2 units inside the track,
    // hence view.x + 2.
    if (isStepped(view)) {
        int index = 0;
        sliderIndexAtPixel(view.x + 2 + offset, view.x + 2, range.stepCount, &index);
        if (view.handles > 1) {
            // The minimum and the maximum cannot pass each other; the chair moves freely.
            if (handle == 0) index = std::min(index, *view.indices[last]);
            if (handle == last) index = std::max(index, *view.indices[0]);
        }
        setSteppedHandle(view, handle, index);
        return;
    }
    // On menu 1 continuous handles keep at least one unit between them. With the maximum at 100, a
    // minimum dragged to 120 stops at 99.
    if (manipulate && view.handles == 2) {
        if (handle == 0) offset = std::min(offset, *view.positions[1] - 1);
        if (handle == 1) offset = std::max(offset, *view.positions[0] + 1);
    } else if (manipulate && view.handles == 3) {
        // The outer handles are limited by the chair, not by each other, and the chair stays
        // between the two.
        if (handle == 0) offset = std::min(offset, *view.positions[1] - 1);
        if (handle == 2) offset = std::max(offset, *view.positions[1] + 1);
        // std::clamp needs a lower bound that is not above the upper one. With the minimum at 50
        // and the maximum at 51 the bounds would be 51 and 50, so the upper one is raised to 51.
        if (handle == 1) offset = std::clamp(offset, *view.positions[0] + 1, std::max(*view.positions[0] + 1,
                                                                                      *view.positions[2] - 1));
    }
    *view.positions[handle] = offset;
    sliderValueAtPixel(view.menu, view.element, offset, view.kind, handle);
}

// One arrow step of a handle (direction -1 left, +1 right). False when MANIPULATE refuses it
// because the minimum and maximum already meet.
bool stepHandle(const SliderView& view, int handle, int direction) {
    const MenuSliderRange& range = *view.range;
    const int last = maximumHandle(view);
    const bool manipulate = view.menu == 1;
    // Only steps that bring minimum and maximum closer can be refused. Steps that move them apart
    // pass on to stepSliderValue.
    const bool closing = (handle == 0 && direction > 0) || (handle == last && direction < 0);
    if (manipulate && view.handles > 1 && closing) {
        if (isStepped(view)) {
            if (*view.indices[0] == *view.indices[last]) return false;
        } else if (view.handles == 2) {
            // A step may land exactly on the other handle but not beyond it. With values 10 and 12
            // a step of 2 is taken and a step of 3 is refused whole, not shortened.
            if (range.integerFlag) {
                const int step = range.intArrowStep;
                if (handle == 0 && *view.intValues[0] + step > *view.intValues[1]) return false;
                if (handle == 1 && *view.intValues[1] - step < *view.intValues[0]) return false;
            } else {
                const double step = range.realArrowStep;
                if (handle == 0 && *view.realValues[0] + step > *view.realValues[1]) return false;
                if (handle == 1 && *view.realValues[1] - step < *view.realValues[0]) return false;
            }
        }
    }
    *view.positions[handle] = stepSliderValue(view.intValues[handle], direction * range.intArrowStep,
                                              view.realValues[handle], direction * range.realArrowStep,
                                              view.indices[handle], direction * range.indexArrowStep, view.kind,
                                              view.menu, view.element);
    // Needed when a step jumps over the other handle: with indices 4 and 6 and a step of 3 the
    // minimum reaches 7, passes 6 and is set back onto the maximum.
    if (isStepped(view) && view.handles > 1) {
        // A minimum stepped past the maximum takes the maximum's place, and the other way.
        if (handle == 0 && *view.indices[0] > *view.indices[last]) takeHandle(view, 0, last);
        if (handle == last && *view.indices[last] < *view.indices[0]) takeHandle(view, last, 0);
    }
    return true;
}


// A handle's callback during a drag or a step of MANIPULATE's two- and three-handle sliders:
// the model is not redrawn and the slicer does not run meanwhile; then the main window's eye
// point and the front marks follow.
void callLive(const SliderView& view, int handle) {
    MenuSliderCallback callback = view.callbacks[handle];
    if (callback == nullptr) return;
    // The earlier values are saved and put back instead of being cleared, so a suppression that
    // was already in force survives the callback.
    const int savedRedraw = gRedrawSuppressed;
    const int savedSlicing = gSlicingSuppressed;
    gRedrawSuppressed = 1;
    gSlicingSuppressed = 1;
    makeWindowCurrent(gMainWindowId);
    callback(callbackValue(view, handle));
    gRedrawSuppressed = savedRedraw;
    gSlicingSuppressed = savedSlicing;
    computeEyePoint(gMainWindowId);
    // The front marks are drawn directly here, not through drawIntoMenuWindows, so its conditions
    // for drawing are repeated.
    if (gWindowLayout.menuShown && !gMenuDrawSuspended && getWindowHandle(kMenuWindowId) != nullptr) {
        menuRedrawFrontMarks(kMenuWindowId, 1);
    }
}

bool isLive(const SliderView& view) { return view.menu == 1 && view.handles > 1; }

// The drag of one handle from design x until a key or button event waits.
void dragHandle(const SliderView& view, int handle, int startX) {
    // A null range means there is no slider to move, so the view must not be used further.
    if (view.range == nullptr || !view.enabled) return;
    // Set before the prompt line is refreshed, so that the busy text of the handle is chosen.
    gMenuSliderDragging = 1;
    const int savedDragRedraw = gMenuDragRedraw;
    gMenuDragRedraw = 1;
    showPrompt(0, "");
    // A value that no pointer can have after the limits below, so the first round counts as a
    // movement and the handle jumps to the pressed point even if the mouse stays still.
    int last = INT_MIN;
    bool first = true;
    for (;;) {
        // Polled before the pointer is read, but acted on only at the end of the round, so the
        // position at the moment of the release is still applied.
        const int pending = pollInputEvent();
        int pointer = first ? startX : pointerDesignX();
        // Keeps the handle on its travel when the pointer leaves the track. With view.x 1000 a
        // pointer at 1300 becomes 1220, which is offset 218, the far end.
        pointer = std::clamp(pointer, view.x + 2, view.x + 220);
        if (pointer != last) {
            last = pointer;
            moveHandleTo(view, handle, pointer - (view.x + 2));
            menuRedrawSliderWithValues(view.element, view.kind, 1);
            if (first) {
                // The whole twin window is drawn once, on the first round. The later rounds draw
                // just the slider, in both windows.
                if (drawsTwin()) drawMenu(kMenuTwinWindowId, 0);
                showPrompt(0, "");
            }
            if (isLive(view)) callLive(view, handle);
        }
        first = false;
        if (pending != 0) break;
        platformWaitMessage(kDragPollMs);
    }
    gMenuDragRedraw = savedDragRedraw;
    showPrompt(0, kPleaseWaitMessage);
    MenuSliderCallback callback = view.callbacks[handle];
    makeWindowCurrent(gMainWindowId);
    // The closing callback runs without the suppression of callLive, so this is the call that may
    // redraw the model and run the slicer after a live drag.
    runElementCommand([&] { if (callback != nullptr) callback(callbackValue(view, handle)); },
                      [](bool) {
                          // The flag must fall before the prompt line is refreshed, else the busy
                          // text would be chosen again.
                          gMenuSliderDragging = 0;
                          showPrompt(0, "");
                      });
}

// The arrow steps of one handle, with auto-repeat while the button is held.
void stepHandleRepeating(const SliderView& view, int handle, int arrowState, int direction) {
    if (view.range == nullptr || !view.enabled) return;
    auto step = [&] {
        // A refused step leaves the slider unchanged, so it beeps and skips both the redraw and
        // the live callback.
        if (!stepHandle(view, handle, direction)) {
            beep();
            return;
        }
        menuRedrawSliderWithValues(view.element, view.kind, 1);
        if (isLive(view)) callLive(view, handle);
    };
    menuRedrawSliderArrow(arrowState, view.element, 0, 1);
    // The first step comes at once and the repeats follow. Apart from the time the steps take, a
    // button held for 1.5 s steps at 0, 1.0, 1.2 and 1.4 s, four times in all.
    step();
    int wait = kFirstRepeatMs;
    while (!waitForPendingInput(wait)) {
        step();
        wait = kRepeatMs;
    }
    // Any key or button event ends the repeat, so the button may still be down here. The closing
    // command waits for its release.
    waitForButtonRelease(-1);
    platformSleepMilliseconds(kSliderReleaseWaitMs);
    menuRedrawSliderArrow(arrowState, view.element, 1, 1);
    showPrompt(0, kPleaseWaitMessage);
    gMenuActionState = -999;
    MenuSliderCallback callback = view.callbacks[handle];
    makeWindowCurrent(gMainWindowId);
    runElementCommand([&] { if (callback != nullptr) callback(callbackValue(view, handle)); },
                      clearPleaseWait);
}

}  // namespace

// ---------------------------------------------------------------- drags and steps

void dragSlider(int x) { dragHandle(sliderView(gCurrentMenu, kMenuKindSlider, gMenuHit.element), 0, x); }

void dragRangeSlider(int x) {
    // Part 10 is the maximum's half of the track. hitTestMenu has already chosen the handle, so it
    // does not change when the pointer crosses the other one during the drag.
    const int handle = gMenuHit.partState == 10 ? 1 : 0;
    dragHandle(sliderView(gCurrentMenu, kMenuKindRangeSlider, gMenuHit.element), handle, x);
}

void dragTripleSlider(int x) {
    // Parts 18 to 23 give handles 0 to 2 in pairs. The limits keep the handle number valid for any
    // other part.
    const int handle = std::clamp((gMenuHit.partState - 18) / 2, 0, 2);
    dragHandle(sliderView(gCurrentMenu, kMenuKindTripleSlider, gMenuHit.element), handle, x);
}

void stepSlider() {
    const int state = gMenuHit.partState;
    // A single slider has just handle 0, so the part decides only the direction: 5 steps left and
    // 6 right.
    stepHandleRepeating(sliderView(gCurrentMenu, kMenuKindSlider, gMenuHit.element), 0, state, state == 5 ? -1 : 1);
}

void stepRangeSlider() {
    const int state = gMenuHit.partState;
    const int arrow = state - 11;  // 0, 1 minimum left, right; 2, 3 maximum left, right
    // Part 13 gives arrow 2, which is handle 1, the maximum, stepped left.
    stepHandleRepeating(sliderView(gCurrentMenu, kMenuKindRangeSlider, gMenuHit.element), arrow / 2, state,
                        arrow % 2 == 0 ? -1 : 1);
}

void stepTripleSlider() {
    const int state = gMenuHit.partState;
    const int arrow = state - 24;  // minimum, chair, maximum: left then right
    // Part 27 gives arrow 3, which is handle 1, the chair, stepped right.
    stepHandleRepeating(sliderView(gCurrentMenu, kMenuKindTripleSlider, gMenuHit.element), arrow / 2, state,
                        arrow % 2 == 0 ? -1 : 1);
}

// x and y are the design coordinates of the press from hitTestMenu. They serve the first round
// only, after which the pointer is read and converted anew. The dial is turned to the direction of
// the pointer as seen from its centre, whatever the distance.
void dragDial(int x, int y) {
    const int menu = gCurrentMenu;
    const int element = gMenuHit.element;
    if (element < 0 || element >= gMenuCounts[menu].dials) return;
    MenuDial& dial = gMenuPanels[menu].dials[element];
    if (!dial.enabled) return;
    showPrompt(0, "");
    const int savedDragRedraw = gMenuDragRedraw;
    gMenuDragRedraw = 1;
    float angle = dial.angle;
    bool first = true;
    for (;;) {
        bool done = false;
        if (pollInputEvent() != 0) {
            // Other events are read and dropped; a left-button event ends the drag.
            int ex = 0, ey = 0, code = 0, pressed = 0;
            getInputEvent(&ex, &ey, &code, &pressed);
            // Unlike the slider drag, this loop takes the events out of the queue, so no wait for
            // the release follows. The round in which the drag ends still applies the pointer's
            // last position.
            done = code == -1;
        }
        const int px = first ? x : pointerDesignX();
        const int py = first ? y : pointerDesignY();
        first = false;
        const double dx = px - dial.x, dy = py - dial.y;
        const double distance = std::hypot(dx, dy);
        // At the exact centre there is no direction and the division below would fail, so the
        // angle stays as it was.
        if (distance > 0.0) {
            // acos covers only 0 to 180 degrees, so points below the centre are mirrored. For dx 0
            // and dy -10 it gives 90, which becomes 270.
            float pointed = static_cast<float>(std::acos(dx / distance) * 180.0 / kPi);
            if (dy < 0.0) pointed = 360.0f - pointed;
            // A point barely below the zero direction can round to exactly 360, which is brought
            // back to 0 before the arc limits are applied.
            if (pointed >= 360.0f) pointed -= 360.0f;
            clampDialAngle(dial.arcStart, dial.arcEnd, &pointed);
            // Redraws only on a change, so resting the mouse or pulling it past the end of the arc
            // costs no drawing.
            if (pointed != angle) {
                angle = pointed;
                menuSetDialAngle(menu, element, angle);
                menuRedrawDial(element, 2, 0, 1);
                menuRedrawDialValue(element, 2, 1);
            }
        }
        if (done) break;
        platformWaitMessage(kDragPollMs);
    }
    gMenuDragRedraw = savedDragRedraw;
    menuSetDialAngle(menu, element, angle);
    showPrompt(0, kPleaseWaitMessage);
    MenuDialCallback callback = dial.callback;
    // The callback receives the display angle, not the geometric one used above, so it is read
    // after menuSetDialAngle has stored the final angle.
    const float display = dial.displayAngle;
    makeWindowCurrent(gMainWindowId);
    // A dial's done message is never shown; what the command said stays.
    runElementCommand([&] { if (callback != nullptr) callback(display); }, nullptr);
}

void stepDial() {
    const int menu = gCurrentMenu;
    const int element = gMenuHit.element;
    const int state = gMenuHit.partState;
    if (element < 0 || element >= gMenuCounts[menu].dials) return;
    if (!gMenuPanels[menu].dials[element].enabled) return;
    const float direction = state == 35 ? -1.0f : 1.0f;
    auto step = [&] {
        MenuDial& dial = gMenuPanels[menu].dials[element];
        // Brings the sum back into one turn: 350 plus 20 gives 10. fmod keeps the sign, so 5 minus
        // 10 gives -5 and the next line makes it 355. Only then is the angle held within the
        // dial's arc.
        float angle = std::fmod(dial.angle + direction * dial.arrowStep, 360.0f);
        if (angle < 0.0f) angle += 360.0f;
        clampDialAngle(dial.arcStart, dial.arcEnd, &angle);
        menuSetDialAngle(menu, element, angle);
        menuRedrawDial(element, 2, 0, 1);
        menuRedrawDialValue(element, 2, 1);
    };
    menuRedrawDialArrow(state, element, 0, 1);
    step();
    int wait = kFirstRepeatMs;
    while (!waitForPendingInput(wait)) {
        step();
        wait = kRepeatMs;
    }
    waitForButtonRelease(-1);
    menuRedrawDialArrow(state, element, 1, 1);
    showPrompt(0, kPleaseWaitMessage);
    gMenuActionState = -999;
    // Looked up after the steps, so the display angle passed to the callback is that of the last
    // one.
    const MenuDial& dial = gMenuPanels[menu].dials[element];
    MenuDialCallback callback = dial.callback;
    const float display = dial.displayAngle;
    makeWindowCurrent(gMainWindowId);
    runElementCommand([&] { if (callback != nullptr) callback(display); }, clearPleaseWait);
}

// ---------------------------------------------------------------- highlights

namespace {

// Draws the part of a state of element in the current menu in a look: the arrows of a slider
// or dial all together, a multi-handle slider's handles as its whole track.
void drawPartLook(int partState, int element, int look) {
    // Arrows are put back to look 1, the same one the step functions leave them in after the
    // release, so look 2 is translated for them.
    const int arrowLook = look == 2 ? 1 : look;
    switch (partState) {
    case 1: case 2: case 3: {
        const int kind = partState;
        // A radio button's normal look depends on which member of the group is selected, so the
        // whole group is drawn from the records. A push button goes back to look 1, as after a
        // finished press.
        if (kind == kMenuKindRadio && look == 2) {
            menuRedrawRadioGroup(element);
        } else {
            menuRedrawButton(element, kind == kMenuKindButton && look == 2 ? 1 : look, kind);
        }
        break;
    }
    case 4: menuRedrawSlider(element, kMenuKindSlider, look, 0, 1); break;
    case 5: case 6:
        for (int arrow : {5, 6}) menuRedrawSliderArrow(arrow, element, arrowLook, 1);
        break;
    case 7: menuRedrawSliderValue(element, look, 1); break;
    case 9: case 10: menuRedrawSlider(element, kMenuKindRangeSlider, look, 0, 1); break;
    case 11: case 12: case 13: case 14:
        for (int arrow = 11; arrow <= 14; ++arrow) menuRedrawSliderArrow(arrow, element, arrowLook, 1);
        break;
    case 15: case 16: menuRedrawRangeValues(element, look, 1); break;
    case 18: case 19: case 20: case 21: case 22: case 23:
        menuRedrawSlider(element, kMenuKindTripleSlider, look, 0, 1);
        break;
    case 24: case 25: case 26: case 27: case 28: case 29:
        for (int arrow = 24; arrow <= 29; ++arrow) menuRedrawSliderArrow(arrow, element, arrowLook, 1);
        break;
    case 30: case 31: case 32: menuRedrawTripleValues(element, look, 1); break;
    case 33: menuRedrawField(element, look, 1); break;
    case 34: menuRedrawDial(element, look, 1, 1); break;
    case 35: case 36:
        for (int arrow : {35, 36}) menuRedrawDialArrow(arrow, element, arrowLook, 1);
        break;
    case 37: menuRedrawDialValue(element, look, 1); break;
    default: break;
    }
}

}  // namespace

// Notes the menu at the start of an action. recordMenuAction compares it at the end, so the two
// calls have to frame each action.
void beginMenuAction() {
    gActionStartMenu = gCurrentMenu;
    gMenuChanged = 0;
}

// Puts the part of the previous action back to its normal look, such as the look 3 that a middle
// click leaves. It must run before recordMenuAction overwrites gLastMenuAction. Nothing is drawn
// when that part belongs to a menu no longer on show, as its index would point at another element.
void menuClearHighlight() {
    const MenuAction last = gLastMenuAction;
    if (last.element < 0 || last.menu != gCurrentMenu) return;
    if (gLastEventCode == -1) return;
    if (gFullScreen && gFrameHooks.isOffscreenActive != nullptr && gFrameHooks.isOffscreenActive()) {
        clearMenuMessageArea(1);
    }
    drawPartLook(last.partState, last.element, 2);
}

void recordMenuAction() {
    // When the action itself led to another menu, the earlier record is kept: the pressed element
    // is no longer on show, so there is no highlight to take back.
    const bool changed = gMenuChanged && gActionStartMenu >= 0 && gCurrentMenu != gActionStartMenu;
    gMenuChanged = 0;
    if (changed) return;
    gLastMenuAction.menu = gMenuHit.menu >= 0 ? gMenuHit.menu : gCurrentMenu;
    gLastMenuAction.partState = gMenuHit.partState;
    gLastMenuAction.element = gMenuHit.element;
}

// ---------------------------------------------------------------- the buttons

int handleMenuLeftClick(int x, int y) {
    if (!gWindowLayout.menuShown) return -1;
    // The order matters: the old highlight is removed while the last action is still on record,
    // then the new action begins. The hit itself must have been set by locateMenuElement before
    // this call.
    menuClearHighlight();
    beginMenuAction();
    const int state = gMenuHit.partState;
    const int element = gMenuHit.element;
    const int menu = gCurrentMenu;
    int result = state;
    switch (state) {
    // The last argument makes the switch wait for the mouse release before its command runs.
    case 1: pressMenuButton(menu, element, 1); break;
    case 2: flipMenuToggle(menu, element, 1); break;
    case 3: selectMenuRadioButton(menu, element, 1); break;
    case 4: dragSlider(x); break;
    case 5: case 6: stepSlider(); break;
    case 7: typeSliderValue(); break;
    case 9: case 10: dragRangeSlider(x); break;
    case 11: case 12: case 13: case 14: stepRangeSlider(); break;
    case 15: case 16: typeRangeSliderValue(); break;
    case 18: case 19: case 20: case 21: case 22: case 23: dragTripleSlider(x); break;
    case 24: case 25: case 26: case 27: case 28: case 29: stepTripleSlider(); break;
    case 30: case 31: case 32: typeTripleSliderValue(); break;
    case 33: typeFieldValue(menu, element, 1); break;
    case 34: dragDial(x, y); break;
    case 35: case 36: stepDial(); break;
    case 37: typeDialValue(); break;
    // With no part hit, the result is -1, but the action is still recorded, so the next
    // menuClearHighlight finds no element to restore.
    default: result = -1; break;
    }
    recordMenuAction();
    flushMenuMessages();
    return result;
}

int handleMenuMiddleClick(int, int) {
    menuClearHighlight();
    const int state = gMenuHit.partState;
    const int element = gMenuHit.element;
    if (state < 0 || element < 0) return -1;
    beginMenuAction();
    // The look stays after this function returns. The next click takes it back through
    // menuClearHighlight.
    drawPartLook(state, element, 3);
    int topicState = state;
    // Help is per slider, not per handle, so the track parts of a slider are folded into its kind
    // number. Part 21 of a three-handle track, for example, asks for kMenuKindTripleSlider. Other
    // parts are passed on as they are.
    if (state == 9 || state == 10) topicState = kMenuKindRangeSlider;
    if (state >= 18 && state <= 23) topicState = kMenuKindTripleSlider;
    showElementHelp(topicState);
    recordMenuAction();
    return state;
}

namespace {

// Flips a stepped slider's value box between the value and the index (the continuous ones
// always show their value). False when the slider is continuous.
bool flipValueDisplay(int kind, int element) {
    SliderView view = sliderView(gCurrentMenu, kind, element);
    if (view.range == nullptr || !isStepped(view)) return false;
    // A disabled stepped slider keeps its display, yet the press counts as handled, so the caller
    // returns the part and not -1.
    if (!view.enabled) return true;
    // Written through the view into the slider's own range, so the choice outlasts this call and
    // later redraws follow it.
    view.range->valueDisplay = view.range->valueDisplay ? 0 : 1;
    menuRedrawValues(element, kind, 2, 1);
    return true;
}

}  // namespace

int handleMenuRightClick(int, int) {
    menuClearHighlight();
    const int state = gMenuHit.partState;
    const int element = gMenuHit.element;
    if (state < 0 || element < 0) return -1;
    beginMenuAction();
    int result = state;
    switch (state) {
    case 5: case 6: case 11: case 12: case 13: case 14:
    case 24: case 25: case 26: case 27: case 28: case 29:
        editSliderArrowStep();
        break;
    case 35: case 36: editDialArrowStep(); break;
    // A continuous slider has no index to show, so the click is reported as not handled.
    case 7: result = flipValueDisplay(kMenuKindSlider, element) ? state : -1; break;
    case 15: case 16: result = flipValueDisplay(kMenuKindRangeSlider, element) ? state : -1; break;
    case 30: case 31: case 32: result = flipValueDisplay(kMenuKindTripleSlider, element) ? state : -1; break;
    // Switches, tracks, dial faces, dial values and fields have no right-button action. The click
    // is still recorded as the last action.
    default: result = -1; break;
    }
    recordMenuAction();
    return result;
}
