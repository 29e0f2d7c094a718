// Typed entry into menu elements: a value typed for a slider handle, a dial or a value
// field, and the amount one arrow step adds, each asked through the text prompt and checked
// against the element's range and kind before it is stored and the callback is called.
//
// A refusal leaves the element's value as it was, beeps, shows its message on the prompt
// line and draws the touched boxes in their normal look; an empty answer cancels. No
// callback follows a refusal or an empty answer. Main thread only.
#pragma once

#include <string>

// ---------------------------------------------------------------- messages

inline constexpr const char* kEnterValuePrompt = "Enter value, then press <return>";
inline constexpr const char* kInvalidInputMessage = "Error: Invalid input string";
inline constexpr const char* kInvalidIntegerMessage = "Error: Invalid integer value";
inline constexpr const char* kInvalidRealMessage = "Error: Invalid real value";
inline constexpr const char* kInvalidIncrementMessage = "Error: Invalid increment number";
inline constexpr const char* kFieldIntegerMessage = "Error: value must be an integer!";
inline constexpr const char* kFieldNumberMessage = "Error: value must be numerical!";
inline constexpr const char* kDialRangeMessage = "Error: Range is~between -90 and +90!";
inline constexpr const char* kSliderArrowPrompt = "Enter arrow value, thenpress <return>";
inline constexpr const char* kDialArrowPrompt = "Enter arrow value, then~press <return>";
inline constexpr const char* kArrowCancelledMessage = "Arrow entry cancelled";
inline constexpr const char* kArrowTooLargeMessage = "Arrow value exceeds~slider range!";
inline constexpr const char* kPleaseWaitMessage = "Please  wait...";

// ---------------------------------------------------------------- value boxes and fields

// A left click on a value box of the slider in gMenuHit of the current menu (part 7, 15..16,
// 30..32): the box framed in red, a value asked and checked by the slider's mode and the
// order of its handles, stored, and the handle's callback called with the index (stepped),
// the integer or the real value.
void typeSliderValue();
void typeRangeSliderValue();
void typeTripleSliderValue();
// A left click on the value box of the dial in gMenuHit (part 37): an angle in the units of
// the dial's setting, stored and passed to the callback.
void typeDialValue();
// A click on value field element of menu (part 33), or its key (waitRelease 0): a value asked
// with the field's prompt, checked by its kind, shown and passed to the callback. A field
// without typed entry calls its callback with 0, 0.0 and no text at once.
void typeFieldValue(int menu, int element, int waitRelease);
// The prompt of a value field: the field framed in red while its menu is on show, the
// question asked at the y its line count calls for; a field that takes a file name takes the
// text whole, blanks and all. 1 with the typed text, 0 for none.
int promptValueField(int menu, int element, const char* prompt, std::string* text);

// ---------------------------------------------------------------- arrow steps

// A right click on an arrow of the slider in gMenuHit (parts 5..6, 11..14, 24..29): the
// arrows drawn in the arrow-entry look while the step is asked.
void editSliderArrowStep();
// A right click on a dial arrow (parts 35..36): the step in degrees, taken when 0 < step < 360.
void editDialArrowStep();

// The arrow-step result of a slider's answer, checked by its mode: a continuous integer
// slider takes |n| < |max - min| as its integer step, a continuous real one |v| < |max - min|
// as its real step; a stepped slider in index display takes n (sign kept) below the step
// count, in value display the number of positions the amount spans (below count - 1) as its
// index step. An answer that does not scan counts as 0. Returns 1 when taken (the matching
// out value set), 0 when refused.
int acceptSliderArrowValue(const std::string& answer, int stepCount, int integerFlag, int intMinimum, int intMaximum,
                           double realMinimum, double realMaximum, int valueDisplay, int* intStep, double* realStep,
                           int* indexStep);
// The slider dialogue: waits for the right button's release, asks the step, and stores it
// through acceptSliderArrowValue ("Arrow entry cancelled" for an empty answer, a beep and
// "Arrow value exceeds~slider range!" for a refused one). 1 when a step was stored.
int promptArrowValue(int stepCount, int integerFlag, int intMinimum, int intMaximum, double realMinimum,
                     double realMaximum, int valueDisplay, int* intStep, double* realStep, int* indexStep);
