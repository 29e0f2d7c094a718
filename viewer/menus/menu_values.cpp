// Slider positions, dial angles, field and value-box texts, and the slider tracks.
#include "viewer/menus/menu_values.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/strings.h"
#include "platform/text_encoding.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_widgets.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"

namespace {

// Round as the menus do: add 0.5 and truncate.
int roundPosition(double value) { return static_cast<int>(value + 0.5); }

// A step count of -1 marks a continuous range. A count of 0 or 1 still counts as stepped, so code
// that divides by stepCount - 1 tests for fewer than 2 steps first.
bool isStepped(const MenuSliderRange& range) { return range.stepCount != -1; }

// Guards the indexing of gMenuPanels and gMenuCounts for menu numbers that come from callers. The
// drawing functions below index with gCurrentMenu without this test, so they need a valid menu on
// show.
bool isMenu(int menu) { return menu >= 0 && menu < kMenuCount; }

// Draws into the front buffer of a double-buffered menu window while it lives, when asked.
class FrontBufferDrawing {
public:
    // Remembers the draw buffer in force and switches to the front one. When front is 0 or the
    // window is single-buffered, active_ stays false and the destructor leaves GL alone.
    explicit FrontBufferDrawing(int front) {
        if (!front || !gMenuDoubleBuffered) return;
        glGetIntegerv(GL_DRAW_BUFFER, &previous_);
        glDrawBuffer(GL_FRONT);
        active_ = true;
    }
    ~FrontBufferDrawing() {
        if (!active_) return;
        // Front-buffer drawing has no buffer swap after it to push it out, so the commands are
        // flushed before the former buffer comes back.
        glFlush();
        glDrawBuffer(static_cast<GLenum>(previous_));
    }
    // A copy would restore the buffer when it died, while the original was still drawing, so
    // copying is ruled out.
    FrontBufferDrawing(const FrontBufferDrawing&) = delete;
    FrontBufferDrawing& operator=(const FrontBufferDrawing&) = delete;

private:
    bool active_ = false;
    // A placeholder that the constructor overwrites before active_ is set, so it is not what gets
    // restored.
    GLint previous_ = GL_BACK;
};

}  // namespace

// ---------------------------------------------------------------- number texts

std::string formatMenuInteger(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// Prints with the six decimals of %f and leaves the cut to two to fixDecimals. A number too long
// for the buffer is truncated by snprintf rather than written past its end.
std::string formatTwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return fixDecimals(text, 2);
}

// ---------------------------------------------------------------- slider positions

int sliderHandlePosition(const MenuSliderRange& range, int intValue, double realValue, int index) {
    // A stepped slider is placed by index alone and the two values are ignored: with 5 steps,
    // index 2 gives 2 / 4, half of kSliderTrackLength. Fewer than 2 steps puts the handle at 0 and
    // avoids a division by zero.
    if (isStepped(range)) {
        if (range.stepCount < 2) return 0;
        return roundPosition(static_cast<double>(index) / (range.stepCount - 1) * kSliderTrackLength);
    }
    // A reversed range works too, since both differences change sign: from 10 down to 0, the value
    // 4 gives -6 / -10 = 0.6 of the track. The value is not clamped, so one outside the range
    // gives a position off the track.
    if (range.integerFlag) {
        if (range.intMaximum == range.intMinimum) return 0;
        return roundPosition(static_cast<double>(intValue - range.intMinimum) /
                             (range.intMaximum - range.intMinimum) * kSliderTrackLength);
    }
    if (range.realMaximum == range.realMinimum) return 0;
    return roundPosition((realValue - range.realMinimum) / (range.realMaximum - range.realMinimum) *
                         kSliderTrackLength);
}

// Works out where a handle would stand for the caller's value or index. From the slider it reads
// just the range, and it changes nothing. The element is checked against the kMax limits, not
// against the number of sliders the menu has, and a bad menu, element or kind gives 0.
int sliderPixelOfValue(int intValue, double realValue, int index, int menu, int element, int kind) {
    if (!isMenu(menu) || element < 0) return 0;
    const MenuPanel& panel = gMenuPanels[menu];
    switch (kind) {
    case kMenuKindSlider:
        if (element >= kMaxMenuSliders) return 0;
        return sliderHandlePosition(panel.sliders[element].range, intValue, realValue, index);
    case kMenuKindRangeSlider:
        if (element >= kMaxMenuRangeSliders) return 0;
        return sliderHandlePosition(panel.rangeSliders[element].range, intValue, realValue, index);
    case kMenuKindTripleSlider:
        if (element >= kMaxMenuTripleSliders) return 0;
        return sliderHandlePosition(panel.tripleSliders[element].range, intValue, realValue, index);
    default: return 0;
    }
}

void sliderValueOfIndex(const MenuSliderRange& range, int index, int* intValue, double* realValue) {
    // The index as a fraction of the range: with 5 steps, index 1 is 0.25, which on 0 to 10 gives
    // the integer 3 (2.5 rounded up) and the real 2.5. Fewer than 2 steps yields the minimum. Both
    // results are written whatever the range's kind, so callers choose by integerFlag, and the
    // index is not clamped here.
    double f = range.stepCount >= 2 ? static_cast<double>(index) / (range.stepCount - 1) : 0.0;
    *intValue = roundPosition(f * (range.intMaximum - range.intMinimum) + range.intMinimum);
    *realValue = range.realMinimum + f * (range.realMaximum - range.realMinimum);
}

// ---------------------------------------------------------------- drags and steps

namespace {

// The range and the value fields of handle 0..2 of a slider, whatever its kind; null range
// when the element or handle is not there.
struct HandleFields {
    // These point into the menu's own records, so writing through them changes the slider
    // directly. They are filled in together, which is why callers test range alone before using
    // the others.
    MenuSliderRange* range = nullptr;
    int* intValue = nullptr;
    double* realValue = nullptr;
    int* index = nullptr;
    int* position = nullptr;
};

// The two- and three-handle sliders share this code, with the handle count deduced from the
// slider's type. A handle outside that count gives back empty fields instead of a pointer past the
// arrays.
template <int Handles>
HandleFields handleFieldsOf(MenuHandleSlider<Handles>& slider, int handle) {
    HandleFields fields;
    if (handle < 0 || handle >= Handles) return fields;
    fields.range = &slider.range;
    fields.intValue = &slider.intValues[handle];
    fields.realValue = &slider.realValues[handle];
    fields.index = &slider.indices[handle];
    fields.position = &slider.handlePositions[handle];
    return fields;
}

// The single way from a menu, element, kind and handle to a slider's storage for the setters and
// steppers below. A single slider answers to handle 0 alone. Whatever is out of range falls
// through to a null range, which callers treat as nothing to do.
HandleFields handleFields(int menu, int element, int kind, int handle) {
    HandleFields fields;
    if (!isMenu(menu) || element < 0) return fields;
    MenuPanel& panel = gMenuPanels[menu];
    if (kind == kMenuKindSlider && element < kMaxMenuSliders && handle == 0) {
        MenuSlider& slider = panel.sliders[element];
        fields.range = &slider.range;
        fields.intValue = &slider.intValue;
        fields.realValue = &slider.realValue;
        fields.index = &slider.index;
        fields.position = &slider.handlePosition;
    } else if (kind == kMenuKindRangeSlider && element < kMaxMenuRangeSliders) {
        fields = handleFieldsOf(panel.rangeSliders[element], handle);
    } else if (kind == kMenuKindTripleSlider && element < kMaxMenuTripleSliders) {
        fields = handleFieldsOf(panel.tripleSliders[element], handle);
    }
    return fields;
}

// Positions of values on a continuous range, 0 where the range is empty.
int positionOfInteger(const MenuSliderRange& range, int value) {
    // Unlike sliderHandlePosition, this and positionOfReal take no notice of stepCount, so
    // setHandle can place a stepped handle by its value as well.
    if (range.intMaximum == range.intMinimum) return 0;
    return roundPosition(static_cast<double>(value - range.intMinimum) / (range.intMaximum - range.intMinimum) *
                         kSliderTrackLength);
}

int positionOfReal(const MenuSliderRange& range, double value) {
    if (range.realMaximum == range.realMinimum) return 0;
    return roundPosition((value - range.realMinimum) / (range.realMaximum - range.realMinimum) * kSliderTrackLength);
}

// The index nearest to a handle position on a stepped range.
int indexOfPosition(const MenuSliderRange& range, int position) {
    // Without this test a count of 0 would scale the position by -1 and give a negative index.
    if (range.stepCount < 2) return 0;
    return roundPosition(static_cast<double>(position) / kSliderDragLength * (range.stepCount - 1));
}

// Sets one handle by index or by value, as menuSetSlider describes.
void setHandle(const HandleFields& fields, int integerFlag, int intValue, int realFlag, double realValue, int index,
               int byIndex) {
    const MenuSliderRange& range = *fields.range;
    // By index, the position and the value both follow from the index, and the range's own
    // integerFlag decides which value is stored. The index is taken as given, so callers must keep
    // it within 0 to stepCount - 1.
    if (byIndex) {
        *fields.index = index;
        *fields.position = sliderHandlePosition(range, 0, 0.0, index);
        // sliderValueOfIndex writes both kinds of value. Locals take them so that the field the
        // range does not use keeps its content.
        int intOfIndex = 0;
        double realOfIndex = 0.0;
        sliderValueOfIndex(range, index, &intOfIndex, &realOfIndex);
        if (range.integerFlag) {
            *fields.intValue = intOfIndex;
        } else {
            *fields.realValue = realOfIndex;
        }
        return;
    }
    // By value, the caller's flags choose the field, not the range's integerFlag, and the integer
    // wins when both flags are set.
    if (integerFlag) {
        *fields.intValue = intValue;
        *fields.position = positionOfInteger(range, intValue);
    } else if (realFlag) {
        *fields.realValue = realValue;
        *fields.position = positionOfReal(range, realValue);
    } else {
        // With neither flag set the handle keeps its value, position and index.
        return;
    }
    // The index is worked out from the position just stored, so this has to come last. The
    // position itself stays where the value put it and is not moved onto the step.
    if (isStepped(range)) *fields.index = indexOfPosition(range, *fields.position);
}

// Handles must be spelled out by the caller, because the array parameters are really pointers and
// carry no length. The three arrays are read for each handle whether byIndex is set or not, so
// none may be null, even the ones whose contents will be ignored.
template <int Handles>
void setHandles(int menu, int element, int kind, int integerFlag, int realFlag, const int intValues[Handles],
                const double realValues[Handles], int byIndex, const int indices[Handles]) {
    for (int handle = 0; handle < Handles; ++handle) {
        HandleFields fields = handleFields(menu, element, kind, handle);
        // Whether a handle is found depends here on the menu and element, so a bad slider stops at
        // handle 0, before anything has been changed.
        if (fields.range == nullptr) return;
        setHandle(fields, integerFlag, intValues[handle], realFlag, realValues[handle], indices[handle], byIndex);
    }
}

}  // namespace

// Turns a handle's offset along the track into its value: halfway along kSliderDragLength on a
// range of 0 to 10 stores 5. Just the value field of the range's kind is written. The stored
// position and index are left to the caller, and an offset beyond the track gives a value beyond
// the range.
void sliderValueAtPixel(int menu, int element, int position, int kind, int handle) {
    HandleFields fields = handleFields(menu, element, kind, handle);
    if (fields.range == nullptr) return;
    const MenuSliderRange& range = *fields.range;
    double f = static_cast<double>(position) / kSliderDragLength;
    if (range.integerFlag) {
        *fields.intValue = roundPosition(range.intMinimum + f * (range.intMaximum - range.intMinimum));
    } else {
        *fields.realValue = range.realMinimum + f * (range.realMaximum - range.realMinimum);
    }
}

// Finds the step under the pointer and returns the position snapped to it. With 5 steps and the
// pointer at 0.3 of the drag length, 0.3 * 4 = 1.2 gives index 1, and the result is a quarter of
// the track. Pointer offsets are measured against kSliderDragLength but positions against
// kSliderTrackLength, so the two are not interchangeable. The index is not clamped.
int sliderIndexAtPixel(int pointer, int trackStart, int count, int* index) {
    // Takes in the -1 of a continuous range as well as counts of 0 and 1, and keeps count - 1 from
    // being a zero divisor below.
    if (count < 2) {
        *index = 0;
        return 0;
    }
    *index = roundPosition(static_cast<double>(pointer - trackStart) / kSliderDragLength * (count - 1));
    return roundPosition(static_cast<double>(*index) / (count - 1) * kSliderTrackLength);
}

// Moves the caller's value or index by one step and returns the handle position that goes with it.
// The slider is looked up just for its range, so handle 0 serves for the other handles too. The
// result goes through the pointers, and storing the returned position is up to the caller.
int stepSliderValue(int* intValue, int intStep, double* realValue, double realStep, int* index, int indexStep,
                    int kind, int menu, int element) {
    HandleFields fields = handleFields(menu, element, kind, 0);
    if (fields.range == nullptr) return 0;
    const MenuSliderRange& range = *fields.range;
    if (isStepped(range)) {
        // The floor of 0 keeps the limits in order when stepCount is 0, since std::clamp is
        // undefined when its upper limit lies below its lower one.
        int last = std::max(range.stepCount - 1, 0);
        *index = std::clamp(*index + indexStep, 0, last);
        int intOfIndex = 0;
        double realOfIndex = 0.0;
        sliderValueOfIndex(range, *index, &intOfIndex, &realOfIndex);
        if (range.integerFlag) {
            *intValue = intOfIndex;
        } else {
            *realValue = realOfIndex;
        }
        return sliderHandlePosition(range, 0, 0.0, *index);
    }
    if (range.integerFlag) {
        // On a reversed range the step is subtracted, so a positive step still moves the handle
        // towards the maximum end: from 10 down to 0, a step of 1 takes 4 to 3, and the handle
        // from 0.6 to 0.7 of the track. The limits are swapped because std::clamp needs the lower
        // one first. Equal ends pin the value to that one number.
        if (range.intMinimum < range.intMaximum) {
            *intValue = std::clamp(*intValue + intStep, range.intMinimum, range.intMaximum);
        } else {
            *intValue = std::clamp(*intValue - intStep, range.intMaximum, range.intMinimum);
        }
        return positionOfInteger(range, *intValue);
    }
    // The same rule for real values, with the step and the limits turned round on a reversed
    // range.
    if (range.realMinimum < range.realMaximum) {
        *realValue = std::clamp(*realValue + realStep, range.realMinimum, range.realMaximum);
    } else {
        *realValue = std::clamp(*realValue - realStep, range.realMaximum, range.realMinimum);
    }
    return positionOfReal(range, *realValue);
}

// ---------------------------------------------------------------- setting sliders and radios

void menuSetSlider(int menu, int element, int integerFlag, int intValue, int realFlag, double realValue, int index,
                   int byIndex) {
    // Updates the record without drawing. To show the change, the caller has to redraw the slider
    // and its value box.
    HandleFields fields = handleFields(menu, element, kMenuKindSlider, 0);
    if (fields.range == nullptr) return;
    setHandle(fields, integerFlag, intValue, realFlag, realValue, index, byIndex);
}

void menuSetRangeSlider(int menu, int element, int integerFlag, int realFlag, const int intValues[2],
                        const double realValues[2], int byIndex, const int indices[2]) {
    setHandles<2>(menu, element, kMenuKindRangeSlider, integerFlag, realFlag, intValues, realValues, byIndex, indices);
}

void menuSetTripleSlider(int menu, int element, int integerFlag, int realFlag, const int intValues[3],
                         const double realValues[3], int byIndex, const int indices[3]) {
    setHandles<3>(menu, element, kMenuKindTripleSlider, integerFlag, realFlag, intValues, realValues, byIndex,
                  indices);
}

// The index counts through the radios of the whole menu, not within the group. An index that lies
// outside the group therefore clears the group and selects nothing. Radios of other groups are
// left alone. The result is the menu's radio count, 0 for a bad menu.
int menuSelectRadio(int menu, int group, int index) {
    if (!isMenu(menu)) return 0;
    const int count = gMenuCounts[menu].radios;
    for (int i = 0; i < count; ++i) {
        MenuRadio& radio = gMenuPanels[menu].radios[i];
        if (radio.group == group) radio.selected = i == index ? 1 : 0;
    }
    return count;
}

// ---------------------------------------------------------------- dials

float dialDisplayAngle(int menu, int element, float angle) {
    const float a = angle;
    // Converts an angle that grows one way from one axis into one that grows the other way from an
    // axis 90 degrees off: 0 shows as 90, 90 as 0 and 180 as 270. 810 is 90 plus two full turns,
    // which keeps the operand positive for a stored angle, as fmod would otherwise return a
    // negative result.
    if (menu == 2 && element == 0) return std::fmod(810.0f - a, 360.0f);
    if ((menu == 2 && element == 1) || (menu == 11 && (element == 1 || element == 3))) {
        // Angles past 90 are shown as negative ones: 350 becomes -10 and 270 becomes -90, while 45
        // stays 45.
        return a <= 90.0f ? a : a - 360.0f;
    }
    if (menu == 11 && (element == 0 || element == 2)) {
        // Turns the angle by 90 degrees (450 is 90 plus a full turn), then shows what exceeds 90
        // as negative: stored 270 shows as 0, 0 as 90 and 180 as -90.
        float d = std::fmod(a + 450.0f, 360.0f);
        return d >= 0.0f && d <= 90.0f ? d : d - 360.0f;
    }
    return a;
}

void menuSetDialAngle(int menu, int element, float angle) {
    if (!isMenu(menu) || element < 0 || element >= kMaxMenuDials) return;
    // Adding a turn before fmod brings small negative angles round: -30 becomes 330. With -400 the
    // sum is still -40, which the step below lifts to 320.
    float stored = std::fmod(angle + 360.0f, 360.0f);
    // Angles below -360 wrap as well.
    if (stored < 0.0f) stored += 360.0f;
    MenuDial& dial = gMenuPanels[menu].dials[element];
    dial.angle = stored;
    // The value box prints displayAngle, so it has to be renewed together with the angle. Setting
    // dial.angle alone would leave the old number on show.
    dial.displayAngle = dialDisplayAngle(menu, element, stored);
}

void clampDialAngle(int arcStart, int arcEnd, float* angle) {
    const float s = static_cast<float>(arcStart), e = static_cast<float>(arcEnd);
    const float a = *angle;
    if (s < e) {
        // Both ends belong to the arc, so an angle exactly on a limit is left as it is.
        if (a >= s && a <= e) return;
        float turn = std::fmod((s + e) / 2.0f + 180.0f, 360.0f);
        *angle = a <= turn ? e : s;
        return;
    }
    // Here the arc runs through 0, so the barred angles lie between the end and the start. For an
    // arc from 270 to 90 their middle is 180: 150 goes to 90 and 200 goes to 270. When start and
    // end are equal the test cannot hold, and the angle is left free.
    if (a > e && a < s) *angle = a <= (s + e) / 2.0f ? e : s;
}

// ---------------------------------------------------------------- value fields

void setMenuFieldValue(int menu, int element, int intValue, double realValue, const char* text) {
    // Nothing is stored while the menu window is not shown. A value set then leaves the field with
    // its earlier text and has to be set again.
    if (!gWindowLayout.menuShown || !isMenu(menu) || element < 0 || element >= kMaxMenuFields) return;
    MenuValueField& field = gMenuPanels[menu].fields[element];
    // The old text is dropped first, so a hidden value or a null text leaves the field without one
    // instead of with a stale one.
    field.hasShownText = false;
    field.shownText.clear();
    if (!field.valueShown) {
        field.boxWidth = 30;
        return;
    }
    std::string shown;
    switch (field.valueKind) {
    case kFieldInteger: shown = formatMenuInteger(intValue); break;
    case kFieldFloat: shown = formatFloat(static_cast<float>(realValue)); break;
    case kFieldDouble: shown = formatReal(realValue, 10); break;
    default: {
        if (text == nullptr) return;
        shown = text;
        // A key label takes 4 off the limit. With an entry width of 20 and a label the limit is
        // 16, so a text of 18 characters becomes its first 16 plus "...", which comes on top of
        // the limit. A negative limit means no cut, which also keeps it from turning into a huge
        // size_t.
        int limit = field.entryWidth - (field.keyLabel.empty() ? 0 : 4);
        if (field.cutText && limit >= 0 && textCharacterCount(shown) > static_cast<size_t>(limit)) {
            shown = textPrefix(shown, static_cast<size_t>(limit)) + "...";
        }
        break;
    }
    }
    field.hasShownText = true;
    field.shownText = shown;
    // Measured after the cut, so the box fits the text as it is drawn.
    field.boxWidth = menuTextWidth(1, shown) + 10;
}

void menuShowFieldValue(int menu, int element, int shown) {
    if (!isMenu(menu) || element < 0 || element >= kMaxMenuFields) return;
    // Just the flag changes. The stored text and box width follow at the next setMenuFieldValue.
    gMenuPanels[menu].fields[element].valueShown = shown;
}

int menuFieldValueShown(int menu, int element) {
    if (!isMenu(menu) || element < 0 || element >= kMaxMenuFields) return 0;
    return gMenuPanels[menu].fields[element].valueShown;
}

// ---------------------------------------------------------------- value box texts

namespace {

bool isPropertyLevelSlider(int menu, int element) {
    return (menu == 1 && element == gMenuRoles.propertyLevels) ||
           (menu == 16 && element == gMenuRoles.allanPropertyLevels);
}

bool isManipulateChairSlice(int menu, int element) {
    if (menu != 1) return false;
    const int* slices = gMenuRoles.manipulateChairSlice;
    // Requiring a non-negative element keeps a role that holds a negative number from matching.
    return element >= 0 && (element == slices[0] || element == slices[1] || element == slices[2]);
}

// The box text of one handle of a two- or three-handle slider.
std::string multiHandleText(const MenuSliderRange& range, int intValue, double realValue, int index, int menu,
                            int element, bool triple) {
    // The special cases below are skipped for three-handle sliders, since elements are numbered
    // separately for each kind: a triple slider can share its number with the range slider that a
    // role names.
    if (!isStepped(range)) {
        if (range.integerFlag) return formatMenuInteger(intValue);
        if (!triple && menu == 11 && element == gMenuRoles.lightingTwoDecimals) return formatTwoDecimals(realValue);
        if (!triple && isPropertyLevelSlider(menu, element) && gPropertySet.activeKind == 6 && gGrid3dModel) {
            // A continuous grid property shows the ends of the grid's values as words.
            if (isNearlyEqual(realValue, gGrid3dModel->gridMinimum)) return "min";
            // Compared with a tolerance, as a value worked out from a handle's place on the track
            // need not equal the grid's limit exactly.
            if (isNearlyEqual(realValue, gGrid3dModel->gridMaximum)) return "max";
        }
        return formatSliderReal(realValue);
    }
    if (range.valueDisplay) {
        if (range.integerFlag) return formatMenuInteger(intValue);
        // A label replaces the number when the list reaches this index. With a shorter list, the
        // handles beyond it fall back to the value worked out below.
        if (!range.valueLabels.empty() && index >= 0 && index < static_cast<int>(range.valueLabels.size())) {
            return range.valueLabels[static_cast<size_t>(index)];
        }
        int ignored = 0;
        double value = 0.0;
        sliderValueOfIndex(range, index, &ignored, &value);
        return formatSliderReal(value);
    }
    // With valueDisplay off the box shows the step's number, but the first and last steps of a
    // property level slider read as words.
    if (!triple && isPropertyLevelSlider(menu, element)) {
        if (index == 0) return "min";
        if (index == range.stepCount - 1) return "max";
    }
    // indexBase shifts the number shown: with a base of 1, index 0 reads "1".
    return formatMenuInteger(index + range.indexBase);
}

}  // namespace

// The drawing functions below take their box texts from here. Bad arguments give an empty string.
// For a single slider the handle is not looked at.
std::string menuSliderValueText(int menu, int kind, int element, int handle) {
    if (!isMenu(menu) || element < 0) return std::string();
    const MenuPanel& panel = gMenuPanels[menu];
    if (kind == kMenuKindSlider) {
        if (element >= kMaxMenuSliders) return std::string();
        const MenuSlider& slider = panel.sliders[element];
        const MenuSliderRange& range = slider.range;
        if (!isStepped(range)) {
            if (range.integerFlag) return formatMenuInteger(slider.intValue);
            if (menu == 11) return fixDecimals(formatReal(slider.realValue, 6).c_str(), 2);
            return formatSliderReal(slider.realValue);
        }
        if (!range.valueDisplay) return formatMenuInteger(slider.index + range.indexBase);
        int intValue = 0;
        double realValue = 0.0;
        // Worked out afresh from the index, so the text agrees with the handle's step even if the
        // stored value has not been updated.
        sliderValueOfIndex(range, slider.index, &intValue, &realValue);
        if (range.integerFlag) return formatMenuInteger(intValue);
        return formatSliderReal(static_cast<float>(realValue));
    }
    if (kind == kMenuKindRangeSlider) {
        if (element >= kMaxMenuRangeSliders || handle < 0 || handle > 1) return std::string();
        const MenuRangeSlider& slider = panel.rangeSliders[element];
        return multiHandleText(slider.range, slider.intValues[handle], slider.realValues[handle],
                               slider.indices[handle], menu, element, false);
    }
    if (kind == kMenuKindTripleSlider) {
        if (element >= kMaxMenuTripleSliders || handle < 0 || handle > 2) return std::string();
        const MenuTripleSlider& slider = panel.tripleSliders[element];
        // The chair of a slicing slider is off unless it lies strictly inside the range.
        if (handle == 1 && isStepped(slider.range) && isManipulateChairSlice(menu, element) &&
            !(slider.indices[0] < slider.indices[1] && slider.indices[1] < slider.indices[2])) {
            // Indices 2, 5, 8 show the chair's text, while 2, 2, 8 or 2, 8, 8 end here because the
            // chair has met an end.
            return "off";
        }
        return multiHandleText(slider.range, slider.intValues[handle], slider.realValues[handle],
                               slider.indices[handle], menu, element, true);
    }
    return std::string();
}

std::string menuDialValueText(int menu, int element) {
    if (!isMenu(menu) || element < 0 || element >= kMaxMenuDials) return std::string();
    std::string shortForm = formatFloat(gMenuPanels[menu].dials[element].displayAngle);
    return fixDecimals(shortForm.c_str(), 2);
}

// ---------------------------------------------------------------- value boxes

namespace {

// The common width of a slider's boxes: the stored width and the texts now shown, whichever
// is widest; stored back so boxes only grow.
int growBoxWidth(int& stored, const std::string* texts, int count) {
    // With 40 stored and texts of 35 and 52, the width becomes 52 and stays so when shorter texts
    // follow. A redrawn box therefore covers the place of the one before it.
    for (int i = 0; i < count; ++i) stored = std::max(stored, menuTextWidth(5, texts[i]));
    return stored;
}

}  // namespace

void drawSliderValue(int element, int state, int front) {
    if (element < 0 || element >= kMaxMenuSliders) return;
    const int menu = gCurrentMenu;
    MenuSlider& slider = gMenuPanels[menu].sliders[element];
    // Must stand before the drawing calls and live to the end of the function, since its
    // destructor puts the draw buffer back.
    FrontBufferDrawing drawing(front);
    std::string text = menuSliderValueText(menu, kMenuKindSlider, element, 0);
    int w = growBoxWidth(slider.valueBoxWidth, &text, 1);
    drawValueBox(slider.x + 150 - w / 2, slider.y - 22, w + 11, text, 0, menuTextWidth(5, text), state,
                 slider.enabled);
}

namespace {

// The value boxes of a two- or three-handle slider, one per handle at its offset, all as
// wide as the widest text shown so far.
template <int Handles, typename Slider>
void drawHandleValueBoxes(int kind, int element, Slider& slider, const int (&offsets)[Handles], int state,
                          int front) {
    FrontBufferDrawing drawing(front);
    std::string texts[Handles];
    // The texts are gathered in a pass of their own because the common width has to be known
    // before the first box is drawn.
    for (int handle = 0; handle < Handles; ++handle) {
        texts[handle] = menuSliderValueText(gCurrentMenu, kind, element, handle);
    }
    int w = growBoxWidth(slider.valueBoxWidth, texts, Handles);
    for (int handle = 0; handle < Handles; ++handle) {
        drawValueBox(slider.x + offsets[handle] - w / 2, slider.y - 22, w + 11, texts[handle], 0,
                     menuTextWidth(5, texts[handle]), state, slider.enabled);
    }
}

}  // namespace

void drawRangeSliderValues(int element, int state, int front) {
    if (element < 0 || element >= kMaxMenuRangeSliders) return;
    // The boxes keep fixed places under the track and do not follow the handles.
    // drawValueEditFrame uses these same offsets plus 8, so a change here has to be made there as
    // well.
    static const int kOffsets[2] = {22, 187};
    drawHandleValueBoxes<2>(kMenuKindRangeSlider, element, gMenuPanels[gCurrentMenu].rangeSliders[element],
                            kOffsets, state, front);
}

void drawTripleSliderValues(int element, int state, int front) {
    if (element < 0 || element >= kMaxMenuTripleSliders) return;
    static const int kOffsets[3] = {22, 105, 187};
    drawHandleValueBoxes<3>(kMenuKindTripleSlider, element, gMenuPanels[gCurrentMenu].tripleSliders[element],
                            kOffsets, state, front);
}

void drawDialValue(int element, int state, int front) {
    if (element < 0 || element >= kMaxMenuDials) return;
    const int menu = gCurrentMenu;
    MenuDial& dial = gMenuPanels[menu].dials[element];
    FrontBufferDrawing drawing(front);
    // Unlike the slider boxes, which grow with their text, this one is sized once from a sample
    // text and keeps its width as the angle changes.
    if (dial.valueTextWidth == 0) dial.valueTextWidth = menuTextWidth(1, "222.2");
    int w = dial.valueTextWidth;
    std::string text = menuDialValueText(menu, element);
    int x = dial.x + 35 - w / 2 - 8;
    int y = dial.y - 77;
    drawValueBox(x, y, w + 13, text, 0, menuTextWidth(5, text), state, dial.enabled);
    if (state == 4) {
        // Typed entry: a red double frame around the box.
        setColorRgb(250, 0, 0);
        // The box is w + 13 wide, so x + w + 16 leaves the same margin of 3 on the right as on the
        // left. The second outline lies one pixel further out and makes the frame two pixels
        // thick.
        drawRectOutline(x - 3, y - 3, x + w + 16, y + 20);
        drawRectOutline(x - 4, y - 4, x + w + 17, y + 21);
    }
}

// Frames one handle's value box in red. The width is the one stored when the boxes were last
// drawn, so they have to be drawn first for the frame to fit. It draws into whichever buffer is
// current, without switching to the front one.
void drawValueEditFrame(int kind, int element, int which) {
    const MenuPanel& panel = gMenuPanels[gCurrentMenu];
    int x = 0, y = 0, w = 0;
    int middle = 0;
    if (kind == 1 && element >= 0 && element < kMaxMenuSliders) {
        const MenuSlider& slider = panel.sliders[element];
        x = slider.x, y = slider.y, w = slider.valueBoxWidth;
        middle = x + 158;
    } else if (kind == 2 && element >= 0 && element < kMaxMenuRangeSliders) {
        const MenuRangeSlider& slider = panel.rangeSliders[element];
        x = slider.x, y = slider.y, w = slider.valueBoxWidth;
        // For a range slider, 1 means the maximum handle and other numbers the minimum.
        middle = x + (which == 1 ? 195 : 30);
    } else if (kind == 3 && element >= 0 && element < kMaxMenuTripleSliders) {
        const MenuTripleSlider& slider = panel.tripleSliders[element];
        x = slider.x, y = slider.y, w = slider.valueBoxWidth;
        static const int kMiddles[3] = {30, 113, 195};
        middle = x + kMiddles[std::clamp(which, 0, 2)];
    } else {
        return;
    }
    setColorRgb(250, 0, 0);
    // Taking 8 off the middle brings the left edge back to that of the box. For a single slider
    // with w = 40 the middle is x + 158 and the frame starts at x + 130, the same as x + 150 - w /
    // 2 in drawSliderValue.
    drawRectOutline(middle - w / 2 - 8, y - 22, middle + w / 2 + 4, y - 6);
    drawRectOutline(middle - w / 2 - 9, y - 23, middle + w / 2 + 5, y - 5);
}

// ---------------------------------------------------------------- slider tracks

namespace {

// The slicing axis (0..2) of a MANIPULATE slider of that kind, or -1.
int manipulateSliceAxis(int element, int kind) {
    // The kind chooses the list, because a range slider and a triple slider may have the same
    // element number.
    const int* slices = kind == kMenuKindTripleSlider ? gMenuRoles.manipulateChairSlice : gMenuRoles.manipulateSlice;
    for (int axis = 0; axis < 3; ++axis) {
        if (element >= 0 && slices[axis] == element) return axis;
    }
    return -1;
}

// The main model window's eye side on an axis (0 minimum, 1 maximum), or -1 when neither
// side counts.
int frontSide(int axis) {
    // A slider that is not a slicing one arrives with axis -1, which must not index cutSide.
    if (axis < 0) return -1;
    const WindowRecord* record = getWindowRecord(gMainWindowId);
    return record != nullptr ? record->cutSide[axis] : -1;
}

// A minimum or maximum handle of MANIPULATE: red on the front side, blue otherwise.
void drawSideHandle(int x, int y, bool front, int enabled) {
    if (front) {
        drawRangeHandleMin(x, y, enabled);
    } else {
        drawSliderHandle(x, y, enabled);
    }
}

void drawRangeHandles(int menu, int element, const MenuRangeSlider& slider) {
    const int x = slider.x, y = slider.y, enabled = slider.enabled;
    const int p0 = slider.handlePositions[0], p1 = slider.handlePositions[1];
    if (menu == 11) {
        // Two handles at one spot would hide each other, so a single combined handle stands for
        // both.
        if (p0 == p1) {
            drawTripleHandleMin(x + p0, y);
        } else {
            drawSliderHandle(x + p0, y, enabled);
            drawRangeHandleMin(x + p1, y, enabled);
        }
        return;
    }
    if (menu == 1) {
        int axis = manipulateSliceAxis(element, kMenuKindRangeSlider);
        int side = frontSide(axis);
        // The combined handle is kept for slicing sliders. On others, handles that meet are drawn
        // one over the other.
        if (p0 == p1 && axis >= 0) {
            drawTripleHandleMin(x + p0, y);
            return;
        }
        // With side 1 the minimum handle is blue and the maximum red. With side -1 neither test
        // holds and both are blue.
        drawSideHandle(x + p0, y, side == 0, enabled);
        drawSideHandle(x + p1, y, side == 1, enabled);
        return;
    }
    drawSliderHandle(x + p0, y, enabled);
    drawSliderHandle(x + p1, y, enabled);
}

void drawTripleHandles(int menu, int element, const MenuTripleSlider& slider) {
    const int x = slider.x, y = slider.y, enabled = slider.enabled;
    const int low = slider.handlePositions[0], chair = slider.handlePositions[1], high = slider.handlePositions[2];
    if (menu != 1) {
        for (int position : {low, chair, high}) drawSliderHandle(x + position, y, enabled);
        return;
    }
    int axis = manipulateSliceAxis(element, kMenuKindTripleSlider);
    int side = frontSide(axis);
    // The order of the tests matters: once the case of three equal positions is out of the way,
    // the tests after it can take a match of two handles to mean that the third stands apart.
    if (low == chair && chair == high) {
        drawTripleHandleGroup(x + low, y);
    } else if (low == high) {
        // Minimum and maximum have met with the chair elsewhere, so they share one handle on a
        // slicing slider and the chair is drawn on its own.
        if (axis >= 0) {
            drawTripleHandleMin(x + low, y);
        } else {
            drawSliderHandle(x + low, y, enabled);
        }
        drawRangeHandleMax(x + chair, y, enabled);
    } else if (chair == high) {
        drawSideHandle(x + low, y, side == 0, enabled);
        // The chair has met the maximum, and the shared handle depends on whether the maximum is
        // the front side. With positions 10, 60, 60 and side 1, a blue handle stands at 10 and the
        // chair variant at 60.
        if (side == 1) {
            drawTripleHandleChair(x + chair, y);
        } else {
            drawTripleHandleMax(x + chair, y);
        }
    } else if (chair == low) {
        drawSideHandle(x + high, y, side == 1, enabled);
        // The mirror case: the chair has met the minimum, so side 0 decides.
        if (side == 0) {
            drawTripleHandleChair(x + chair, y);
        } else {
            drawTripleHandleMax(x + chair, y);
        }
    } else {
        drawSideHandle(x + low, y, side == 0, enabled);
        drawSideHandle(x + high, y, side == 1, enabled);
        // The chair comes last, so it stays on top where handles that are close together overlap.
        drawRangeHandleMax(x + chair, y, enabled);
    }
}

}  // namespace

// Redraws a slider of the menu on show from its stored positions: trough, step marks and handles.
// The value boxes are separate and need drawSliderValue, drawRangeSliderValues or
// drawTripleSliderValues.
void drawSliderPart(int element, int kind, int state, int prompt, int front) {
    const int menu = gCurrentMenu;
    const MenuPanel& panel = gMenuPanels[menu];
    const MenuSliderRange* range = nullptr;
    int x = 0, y = 0, enabled = 1;
    if (kind == kMenuKindSlider && element >= 0 && element < kMaxMenuSliders) {
        const MenuSlider& slider = panel.sliders[element];
        range = &slider.range;
        x = slider.x, y = slider.y, enabled = slider.enabled;
    } else if (kind == kMenuKindRangeSlider && element >= 0 && element < kMaxMenuRangeSliders) {
        const MenuRangeSlider& slider = panel.rangeSliders[element];
        range = &slider.range;
        x = slider.x, y = slider.y, enabled = slider.enabled;
    } else if (kind == kMenuKindTripleSlider && element >= 0 && element < kMaxMenuTripleSliders) {
        const MenuTripleSlider& slider = panel.tripleSliders[element];
        range = &slider.range;
        x = slider.x, y = slider.y, enabled = slider.enabled;
    } else {
        return;
    }
    // Created after the early return, so an element that is not there causes no buffer switch.
    FrontBufferDrawing drawing(front);
    int set = state == 3 ? 3 : 2;
    setMenuColor(gMenuColors.panel);
    // Wipes the handles of the last drawing, including what reaches past the ends of the track, so
    // it must come before the rest. The strip starts at y and so leaves the value boxes, which
    // begin at y - 22, alone.
    fillRect(x - 5, y, x + 225, y + 18);
    drawSliderTrough(x, y, set, enabled);
    if (isStepped(*range)) drawSliderTrack(range->stepCount, x, y, set, enabled);
    // Handles go on last, over the trough and the step marks.
    if (kind == kMenuKindSlider) {
        drawSliderHandle(x + panel.sliders[element].handlePosition, y, enabled);
    } else if (kind == kMenuKindRangeSlider) {
        drawRangeHandles(menu, element, panel.rangeSliders[element]);
    } else {
        drawTripleHandles(menu, element, panel.tripleSliders[element]);
    }
    if (state == 2 && prompt) showPrompt(0, "");
}
