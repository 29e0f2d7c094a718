// Typed entry: slider, dial and field values, and arrow steps.
#include "viewer/menus/menu_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "data/integer_text.h"
#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_slider_view.h"
#include "viewer/menus/menu_values.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"

using namespace menu_internal;

namespace {

// The prompt's place in the message box for values and arrow steps.
constexpr int kSliderPromptY = 985;
constexpr int kArrowPromptY = 970;

// ---------------------------------------------------------------- scanning

// An integer by the one rule of integer settings: its leading digits ("25ab" gives 25); a real
// ("2.5", "9e39") or a number beyond an int is none, not its leading digits.
bool scanInteger(const std::string& text, int* value) {
    // Only an outcome of Taken counts, so a word, a real and a number beyond an int all come back
    // as the same false. typeFieldValue calls scanIntegerText itself because it words its refusal
    // by the outcome.
    return scanIntegerText(text.c_str(), value) == IntegerText::Taken;
}

// Reads the leading number and ignores what follows, so "2.5 mm" gives 2.5. sscanf also accepts
// "inf" and "nan", and the finite test turns those away before they reach a range check. After a
// false result *value may already have been written, so callers must not use it.
bool scanReal(const std::string& text, double* value) {
    return std::sscanf(text.c_str(), "%lf", value) == 1 && std::isfinite(*value);
}

// The single precision twin of scanReal, for dial angles and dial steps. The finite test matters
// to typeDialValue, where fmod of an infinity would give NaN.
bool scanFloat(const std::string& text, float* value) {
    return std::sscanf(text.c_str(), "%f", value) == 1 && std::isfinite(*value);
}

// A refusal of a slider or dial: the beep, then the message on the prompt line.
void refuse(const char* message) {
    beep();
    showPrompt(1, message);
}

// ---------------------------------------------------------------- sliders

bool isPropertyLevelsSlider(const SliderView& view) {
    return view.kind == kMenuKindRangeSlider &&
           ((view.menu == 1 && view.element == gMenuRoles.propertyLevels) ||
            (view.menu == 16 && view.element == gMenuRoles.allanPropertyLevels));
}

// What a typed answer sets: the index (stepped sliders) or the value.
struct SliderAnswer {
    // Position counted from 0, whatever base the slider shows its numbers in. In value display it
    // is worked out from the typed value.
    int index = 0;
    // Of intValue and realValue only the one matching the range's integer flag is filled; the
    // other stays 0 and is passed along unused.
    int intValue = 0;
    double realValue = 0.0;
};

// Checks a typed value of one handle by the slider's mode and the order of its handles.
// Null when it is taken (into *answer), else the refusal's message.
const char* checkSliderAnswer(const SliderView& view, int handle, const std::string& text, SliderAnswer* answer) {
    const MenuSliderRange& range = *view.range;
    const bool stepped = isStepped(view);
    const bool single = view.handles == 1;
    const int last = maximumHandle(view);
    // A value of the slider's range, integer or real by its integer flag.
    auto scanValue = [&]() -> const char* {
        // On success the number is left in *answer, which both the order checks and the index
        // calculation below read. Both ends of the range are accepted.
        if (range.integerFlag) {
            if (!scanInteger(text, &answer->intValue)) return kInvalidInputMessage;
            const int v = answer->intValue;
            if (!(v >= range.intMinimum && v <= range.intMaximum)) return kInvalidIntegerMessage;
            return nullptr;
        }
        if (!scanReal(text, &answer->realValue)) return kInvalidInputMessage;
        double low = range.realMinimum, high = range.realMaximum;
        // A slider with one handle may have its real range given from high to low: with 10 to 2, a
        // typed 5 is tested against 2..10. The swap touches local copies only, so the index
        // calculation below still sees the range's own direction.
        if (single && low > high) std::swap(low, high);
        const double v = answer->realValue;
        if (!(v >= low && v <= high)) return kInvalidRealMessage;
        return nullptr;
    };
    if (!stepped) {
        if (const char* refusal = scanValue()) return refusal;
        // The middle handle, 1, skips this order check. An end handle may be set equal to the
        // opposite end, since only a strict crossing is refused.
        if (view.handles == 3 && handle != 1) {
            // The minimum may not pass the maximum, nor the maximum the minimum.
            const bool wrong = range.integerFlag
                                   ? (handle == 0 ? answer->intValue > *view.intValues[2]
                                                  : answer->intValue < *view.intValues[0])
                                   : (handle == 0 ? answer->realValue > *view.realValues[2]
                                                  : answer->realValue < *view.realValues[0]);
            if (wrong) return range.integerFlag ? kInvalidIntegerMessage : kInvalidRealMessage;
        }
        return nullptr;
    }
    // The last valid index is one below the step count; the floor of 0 keeps the bounds given to
    // clamp in order when the count is 0 or negative.
    const int lastIndex = std::max(range.stepCount - 1, 0);
    // An order refusal speaks in the terms the user typed: an increment number here, replaced by
    // the integer or real message when the slider displays values.
    const char* orderMessage = kInvalidIncrementMessage;
    if (range.valueDisplay) {
        if (const char* refusal = scanValue()) return refusal;
        orderMessage = range.integerFlag ? kInvalidIntegerMessage : kInvalidRealMessage;
        double fraction = 0.0;
        if (range.integerFlag) {
            // Equal ends would divide by zero, so the fraction then stays 0 and the handle goes to
            // index 0.
            if (range.intMaximum != range.intMinimum) {
                fraction = static_cast<double>(answer->intValue - range.intMinimum) / (range.intMaximum - range.intMinimum);
            }
            // Adding 0.5 before the cast rounds to the nearest position. With a range of 0..100
            // and 11 steps, a typed 47 gives 0.47 * 10 + 0.5 = 5.2, so index 5, and 45 gives 5.0,
            // also index 5.
            answer->index = static_cast<int>(fraction * lastIndex + 0.5);
        } else if (isPropertyLevelsSlider(view)) {
            // The property set picks the level nearest to the typed value, in place of the even
            // spacing that the other stepped sliders assume.
            answer->index = gPropertySet.nearestLevel(gPropertySet.activeName(), answer->realValue);
        } else {
            // Numerator and denominator change sign together, so a reversed range works too: with
            // 10 to 2 and 9 steps, a typed 8 gives -2 / -8 = 0.25, then 0.25 * 8 + 0.5 = 2.5, so
            // index 2.
            if (range.realMaximum != range.realMinimum) {
                fraction = (answer->realValue - range.realMinimum) / (range.realMaximum - range.realMinimum);
            }
            answer->index = static_cast<int>(fraction * lastIndex + 0.5);
        }
        // The evenly spaced results are within bounds already; the clamp holds the index from
        // nearestLevel to the slider's positions as well.
        answer->index = std::clamp(answer->index, 0, lastIndex);
    } else {
        // In index display the user types a position number counted from indexBase. With base 1
        // and 10 steps, 1 becomes index 0, 10 becomes index 9, and 11 is refused.
        int number = 0;
        if (!scanInteger(text, &number)) return kInvalidInputMessage;
        answer->index = number - range.indexBase;
        if (answer->index < 0 || answer->index > lastIndex) return kInvalidIncrementMessage;
    }
    // The order is compared on indices, after rounding, so a typed value that lands on the same
    // position as the opposite handle is taken. A middle handle is not compared here.
    if (view.handles > 1) {
        if (handle == 0 && answer->index > *view.indices[last]) return orderMessage;
        if (handle == last && answer->index < *view.indices[0]) return orderMessage;
    }
    return nullptr;
}

// Stores a taken answer in the handle with its position.
void storeSliderAnswer(const SliderView& view, int handle, const SliderAnswer& answer) {
    // For a stepped slider the index alone is handed on; a typed value has already been rounded to
    // its position and is not stored as typed.
    if (isStepped(view)) {
        setSteppedHandle(view, handle, answer.index);
        return;
    }
    // The value is written through the view's pointers, and the handle's position is then computed
    // from the same answer so that the two agree.
    if (view.range->integerFlag) {
        *view.intValues[handle] = answer.intValue;
    } else {
        *view.realValues[handle] = answer.realValue;
    }
    *view.positions[handle] = sliderHandlePosition(*view.range, answer.intValue, answer.realValue, 0);
}


// The dialogue of a slider value box: handle of the slider of kind in gMenuHit.
void typeSliderBox(int kind, int handle) {
    // The view is taken from gMenuHit before the prompt, and the rest of the dialogue works
    // through it. A null range or a disabled slider ends the dialogue before anything is drawn or
    // asked.
    SliderView view = sliderView(gCurrentMenu, kind, gMenuHit.element);
    if (view.range == nullptr || !view.enabled) return;
    // The edit frame has its own numbering: 1 for one handle, 2 for two and 3 for three.
    const int frameKind = kind == kMenuKindSlider ? 1 : kind == kMenuKindRangeSlider ? 2 : 3;
    menuMarkValueEdit(frameKind, view.element, handle);
    // The click that opened the box must be finished before the prompt starts reading input.
    waitForButtonRelease(-1);
    std::string text;
    const int answered = promptText(kEnterValuePrompt, 0, kSliderPromptY, kMenuWindowId, nullptr, 0, &text);
    showPrompt(0, " ");
    // On a cancelled prompt the redraw takes the edit frame off again; the stored value has not
    // been touched.
    if (!answered) {
        menuRedrawSliderWithValues(view.element, view.kind, 1);
        return;
    }
    SliderAnswer answer;
    // The check writes only into the local answer, so a refused value never reaches the slider.
    if (const char* refusal = checkSliderAnswer(view, handle, text, &answer)) {
        refuse(refusal);
        menuRedrawSliderWithValues(view.element, view.kind, 1);
        return;
    }
    // Stored before the callback runs, so a command that looks at the slider's value finds the new
    // one.
    storeSliderAnswer(view, handle, answer);
    showPrompt(0, kPleaseWaitMessage);
    makeWindowCurrent(gMainWindowId);
    const MenuSliderCallback callback = view.callbacks[handle];
    // Both functions capture local variables by reference, so they have to run before this
    // function returns. The redraw and the clearing of the wait message belong to the second one,
    // which is told through said how to clear.
    runElementCommand([&] { if (callback != nullptr) callback(callbackValue(view, handle)); },
                      [&](bool said) {
                          menuRedrawSliderWithValues(view.element, view.kind, 1);
                          clearPleaseWait(said);
                      });
}

// ---------------------------------------------------------------- dials

// How the stored angle follows from a typed one (t in 0..360): the VIEW azimuth as a compass
// bearing, LIGHTING's light azimuths offset by 270, the inclination-type dials as they are
// but only within -90..90. False when t is out of the dial's range.
bool dialAngleOfTyped(int menu, int element, float t, float* angle) {
    // A bearing runs the opposite way to the stored angle and starts a quarter turn away: a typed
    // 30 is stored as 60, and 270 as -180.
    if (menu == 2 && element == 0) {
        *angle = 90.0f - t;
        return true;
    }
    // In 0..360 the allowed -90..90 appears as 0..90 together with 270..360, so the gap between is
    // refused, while 90 and 270 themselves pass. A typed 30 is then stored as 300 on a light
    // azimuth and as 30 on the other dials.
    if (t > 90.0f && t < 270.0f) return false;
    *angle = menu == 11 && (element == 0 || element == 2) ? t + 270.0f : t;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- value boxes

void typeSliderValue() { typeSliderBox(kMenuKindSlider, 0); }

// Part 16 is the box of the second handle; every other state is treated as the first.
void typeRangeSliderValue() { typeSliderBox(kMenuKindRangeSlider, gMenuHit.partState == 16 ? 1 : 0); }

// Parts 30, 31 and 32 map to handles 0, 1 and 2; the clamp keeps the handle a valid index for any
// other state.
void typeTripleSliderValue() { typeSliderBox(kMenuKindTripleSlider, std::clamp(gMenuHit.partState - 30, 0, 2)); }

void typeDialValue() {
    const int menu = gCurrentMenu;
    const int element = gMenuHit.element;
    if (element < 0 || element >= gMenuCounts[menu].dials) return;
    if (!gMenuPanels[menu].dials[element].enabled) return;
    // Look 4 marks the box while the value is asked. Each way out below must redraw it in look 2,
    // or the mark would stay.
    menuRedrawDialValue(element, 4, 1);
    waitForButtonRelease(-1);
    std::string text;
    if (!promptText(kEnterValuePrompt, 0, kSliderPromptY, kMenuWindowId, nullptr, 0, &text)) {
        menuRedrawDial(element, 2, 0, 1);
        menuRedrawDialValue(element, 2, 1);
        return;
    }
    float value = 0.0f;
    if (!scanFloat(text, &value)) {
        refuse(kInvalidInputMessage);
        menuRedrawDialValue(element, 2, 1);
        return;
    }
    // Into 0..360 first, so that -100 is refused on an inclination dial just as 100 is.
    float t = std::fmod(value, 360.0f);
    // fmod keeps the sign of its first argument: -100 stays -100 and becomes 260 here, while 450
    // has already become 90.
    if (t < 0.0f) t += 360.0f;
    float angle = 0.0f;
    if (!dialAngleOfTyped(menu, element, t, &angle)) {
        refuse(kDialRangeMessage);
        menuRedrawDialValue(element, 2, 1);
        return;
    }
    // This has to come before displayAngle is read below, since the callback is given the angle as
    // the dial shows it and not the stored one.
    menuSetDialAngle(menu, element, angle);
    showPrompt(0, kPleaseWaitMessage);
    const MenuDial& dial = gMenuPanels[menu].dials[element];
    MenuDialCallback callback = dial.callback;
    const float display = dial.displayAngle;
    makeWindowCurrent(gMainWindowId);
    runElementCommand([&] { if (callback != nullptr) callback(display); },
                      [&](bool said) {
                          menuRedrawDial(element, 2, 0, 1);
                          menuRedrawDialValue(element, 2, 1);
                          clearPleaseWait(said);
                      });
}

int promptValueField(int menu, int element, const char* prompt, std::string* text) {
    showPrompt(0, "");
    // A key can reach a field of a menu that is not on show; such a field is asked for in the same
    // way, but nothing of it is drawn.
    const bool shown = menu == gCurrentMenu;
    if (shown) menuMarkFieldEdit(element);
    // The indices are tested here as well because this function can be called directly; an element
    // outside the menu is asked for as ordinary one-word text.
    const bool fileName = menu >= 0 && menu < kMenuCount && element >= 0 && element < gMenuCounts[menu].fields &&
                          gMenuPanels[menu].fields[element].takesFileName;
    const int answered = fileName ? promptFileName(prompt, nullptr, text)
                                  : promptText(prompt, 0, promptLineY(prompt), kMenuWindowId, nullptr, kPromptOneWord, text);
    showPrompt(0, " ");
    if (shown) menuRedrawField(element, 2, 1);
    return answered;
}

void typeFieldValue(int menu, int element, int waitRelease) {
    // A click passes a nonzero waitRelease so that its button is let go first; a key press has no
    // button to wait for.
    if (waitRelease) waitForButtonRelease(-1);
    if (menu < 0 || menu >= kMenuCount || element < 0 || element >= gMenuCounts[menu].fields) return;
    const MenuValueField& field = gMenuPanels[menu].fields[element];
    if (!field.enabled || !field.editable) return;
    if (!field.typedEntry) {
        MenuFieldCallback callback = field.callback;
        makeWindowCurrent(gMainWindowId);
        runElementCommand([&] { if (callback != nullptr) callback(0, 0.0, nullptr); }, nullptr);
        return;
    }
    // Copied because the field can be rebuilt while the prompt is open, and the prompt text must
    // outlast that.
    const std::string prompt = field.prompt;
    std::string text;
    if (!promptValueField(menu, element, prompt.c_str(), &text)) {
        makeWindowCurrent(gMainWindowId);
        return;
    }
    // The field may have been rebuilt meanwhile: read it again.
    const int kind = gMenuPanels[menu].fields[element].valueKind;
    int intValue = 0;
    double realValue = 0.0;
    // Kinds other than integer are marked as Taken to pass the refusal below. Both numbers stay 0
    // for a text field, whose callback then relies on the text alone.
    const IntegerText integerRead = kind == kFieldInteger ? scanIntegerText(text.c_str(), &intValue) : IntegerText::Taken;
    if (integerRead != IntegerText::Taken) {
        // A number no int holds is named with the bound it passes, as every reader of
        // integers names it; a real or a word is the field's own error.
        const bool beyond = integerRead == IntegerText::AboveRange || integerRead == IntegerText::BelowRange;
        showPrompt(1, beyond ? (std::string("Error: value ") + integerTextRefusal(integerRead) + "!").c_str()
                             : kFieldIntegerMessage);
        beep();
        if (menu == gCurrentMenu) menuRedrawField(element, 2, 1);
        return;
    }
    if ((kind == kFieldFloat || kind == kFieldDouble) && !scanReal(text, &realValue)) {
        showPrompt(1, kFieldNumberMessage);
        beep();
        if (menu == gCurrentMenu) menuRedrawField(element, 2, 1);
        return;
    }
    // The field is given its new value first and the callback is fetched from the panel
    // afterwards, so no reference from before the prompt is used.
    setMenuFieldValue(menu, element, intValue, realValue, text.c_str());
    MenuFieldCallback callback = gMenuPanels[menu].fields[element].callback;
    makeWindowCurrent(gMainWindowId);
    // A value the command refuses is put back in the field and said: whatever the command
    // and the field's redraw draw, the refusal is what the status box shows at the end.
    runElementCommand([&] { if (callback != nullptr) callback(intValue, realValue, text.c_str()); },
                      [&](bool) {
                          // The command may have switched menus or left this one with fewer
                          // fields, so both are tested again before the redraw.
                          if (menu == gCurrentMenu && element < gMenuCounts[menu].fields)
                              menuRedrawField(element, 2, 1);
                      });
}

// ---------------------------------------------------------------- arrow steps

int acceptSliderArrowValue(const std::string& answer, int stepCount, int integerFlag, int intMinimum, int intMaximum,
                           double realMinimum, double realMaximum, int valueDisplay, int* intStep, double* realStep,
                           int* indexStep) {
    int number = 0;
    double real = 0.0;
    // The answer is read both ways before the mode is known: "2.5" gives number 0 and real 2.5,
    // "25" gives 25 in both.
    if (!scanInteger(answer, &number)) number = 0;
    if (!scanReal(answer, &real)) real = 0.0;
    const bool stepped = stepCount != -1;
    if (!stepped && integerFlag) {
        // The sign is dropped, so -5 is stored as a step of 5. The step must be smaller than the
        // whole range: on 0..100, 99 is taken and 100 refused.
        const int n = std::abs(number);
        if (!(n < std::abs(intMaximum - intMinimum))) return 0;
        *intStep = n;
        return 1;
    }
    if (!stepped) {
        const double v = std::fabs(real);
        if (!(v < std::fabs(realMaximum - realMinimum))) return 0;
        *realStep = v;
        return 1;
    }
    if (!valueDisplay) {
        if (!(number < stepCount)) return 0;
        *indexStep = number;
        return 1;
    }
    // A single position has no distance to a next one, and the divisions by stepCount - 1 below
    // need at least two.
    if (stepCount < 2) return 0;
    if (integerFlag) {
        // An integer range narrower than the positions has no whole value per step.
        const int perStep = std::abs(intMaximum - intMinimum) / (stepCount - 1);
        if (perStep == 0) return 0;
        // The amount is cut down to whole positions: on 0..100 with 11 positions each is worth 10,
        // so 25 gives 2. An amount of 100 gives 10, which is not below 10 and is refused.
        const int k = std::abs(number) / perStep;
        if (!(k < stepCount - 1)) return 0;
        *indexStep = k;
        return 1;
    }
    // Real amounts round to the nearest position instead: on 0..1 with 11 positions each is worth
    // 0.1, and 0.26 gives 2.6 + 0.5 = 3.1, so 3.
    const double perStep = std::fabs(realMaximum - realMinimum) / (stepCount - 1);
    if (!(perStep > 0.0)) return 0;
    // trunc(steps) < count - 1 exactly when steps < count - 1 (steps is not negative).
    const double steps = std::fabs(real) / perStep + 0.5;
    // Compared as a double before the cast, since an amount such as 1e30 would not fit an int.
    if (!(steps < stepCount - 1)) return 0;
    *indexStep = static_cast<int>(steps);
    return 1;
}

int promptArrowValue(int stepCount, int integerFlag, int intMinimum, int intMaximum, double realMinimum,
                     double realMaximum, int valueDisplay, int* intStep, double* realStep, int* indexStep) {
    waitForButtonRelease(-3);
    std::string text;
    if (!promptText(kSliderArrowPrompt, 0, kArrowPromptY, kMenuWindowId, nullptr, 0, &text)) {
        showPrompt(1, kArrowCancelledMessage);
        return 0;
    }
    showPrompt(0, " ");
    // The out values are written only when the answer is accepted, so a cancelled or refused entry
    // keeps the previous step.
    if (!acceptSliderArrowValue(text, stepCount, integerFlag, intMinimum, intMaximum, realMinimum, realMaximum,
                                valueDisplay, intStep, realStep, indexStep)) {
        refuse(kArrowTooLargeMessage);
        return 0;
    }
    return 1;
}

void editSliderArrowStep() {
    const int state = gMenuHit.partState;
    int kind = kMenuKindSlider;
    int first = 5, last = 6;
    // Each kind of slider has its own run of arrow parts; states outside the two runs here keep
    // the one-handle defaults, 5 and 6.
    if (state >= 11 && state <= 14) kind = kMenuKindRangeSlider, first = 11, last = 14;
    if (state >= 24 && state <= 29) kind = kMenuKindTripleSlider, first = 24, last = 29;
    SliderView view = sliderView(gCurrentMenu, kind, gMenuHit.element);
    if (view.range == nullptr || !view.enabled) return;
    for (int arrow = first; arrow <= last; ++arrow) menuRedrawSliderArrow(arrow, view.element, 4, 1);
    MenuSliderRange& range = *view.range;
    // The step goes straight into the slider's own range record. The result is not needed, because
    // the messages have been shown and the arrows are redrawn the same way in every case.
    promptArrowValue(range.stepCount, range.integerFlag, range.intMinimum, range.intMaximum, range.realMinimum,
                     range.realMaximum, range.valueDisplay, &range.intArrowStep, &range.realArrowStep,
                     &range.indexArrowStep);
    for (int arrow = first; arrow <= last; ++arrow) menuRedrawSliderArrow(arrow, view.element, 1, 1);
}

void editDialArrowStep() {
    const int menu = gCurrentMenu;
    const int element = gMenuHit.element;
    if (element < 0 || element >= gMenuCounts[menu].dials) return;
    if (!gMenuPanels[menu].dials[element].enabled) return;
    for (int arrow : {35, 36}) menuRedrawDialArrow(arrow, element, 4, 1);
    waitForButtonRelease(-3);
    std::string text;
    if (!promptText(kDialArrowPrompt, 0, kArrowPromptY, kMenuWindowId, nullptr, 0, &text)) {
        showPrompt(1, kArrowCancelledMessage);
    } else {
        showPrompt(0, " ");
        float value = 0.0f;
        // An answer that does not scan becomes 0, which the test below refuses along with a typed
        // 0. The sign is dropped, so -15 gives a step of 15.
        if (!scanFloat(text, &value)) value = 0.0f;
        const float v = std::fabs(value);
        if (v > 0.0f && v < 360.0f) {
            gMenuPanels[menu].dials[element].arrowStep = v;
        } else {
            refuse(kArrowTooLargeMessage);
        }
    }
    // Reached after a stored, refused or cancelled step alike, so the arrows never keep the entry
    // look.
    for (int arrow : {35, 36}) menuRedrawDialArrow(arrow, element, 1, 1);
}
