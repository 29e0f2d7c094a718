// The menu records, their adders, the builders' table, initMenu and the switching of menus.
#include "viewer/menus/menu_records.h"

#include <cstdlib>

#include "viewer/commands/commands.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_values.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"

// ---------------------------------------------------------------- state

MenuPanel gMenuPanels[kMenuRecordCount];
// Per menu, how many slots of each element array are filled. The append path of an adder writes at
// this index and then raises it, so a count of 3 means slots 0 to 2 came from appends and 3 is
// next. Records past the count may still hold data from an earlier build.
MenuElementCounts gMenuCounts[kMenuCount];
int gCurrentMenu = 0;
// Element indices that code outside the builders needs to find again. switchMenu reads
// fullScreenToggle as an index into the toggles of menu 7 and checks its range before use.
// buildMenu does not reset these, while resetMenuPanelCounters does.
MenuElementRoles gMenuRoles;
MenuHit gMenuHit;
MenuAction gLastMenuAction;
// The resting value is 1, not 0; clearMenuSelection puts the same value back.
int gMenuPressPhase = 1;
int gMenuChanged = 0;

// The position in this table is the menu number, so the order must agree with the numbers the
// open...Menu functions pass to switchMenu: buildScreenMenu stands at index 7 and openScreenMenu
// asks for 7. Inserting an entry in the middle shifts every later menu. A null entry is allowed
// and gives a menu without elements.
MenuBuilder gMenuBuilders[kMenuCount] = {
    buildMainMenu,          buildManipulateMenu,      buildViewMenu,
    buildZoneMenu,          buildFileMenu,            buildPostDataMenu,
    buildCaptureMenu,       buildScreenMenu,          buildColorMenu,
    buildOutputMenu,        buildEditDataMenu,        buildLightingMenu,
    buildTransparencyMenu,  buildAnimationMenu,       buildAxesMenu,
    buildImageMenu,         buildAllanMenu,           buildWellPositioningMenu,
    buildGrid3dMenu,        buildCursor3dMenu,        buildCursorOptionsMenu,
    buildEarthquakeMenu,    buildFlowVectorMenu,      buildStereoMenu,
};

// ---------------------------------------------------------------- clearing

void clearMenuSelection() {
    // Hit, last action, press phase and changed flag are reset together, so that no half of an
    // earlier press is left to combine with the next one. The panels and the current menu are not
    // touched.
    gMenuHit = MenuHit();
    gLastMenuAction = MenuAction();
    gMenuPressPhase = 1;
    gMenuChanged = 0;
}

// Despite the name, this replaces the whole panel records as well: titles, elements, callbacks and
// the keep and built flags go back to their defaults along with the counts and roles. The menus
// need initMenu again before they have any elements. The panel loop covers all kMenuRecordCount
// records, not just the built menus.
void resetMenuPanelCounters() {
    for (MenuPanel& panel : gMenuPanels) panel = MenuPanel();
    for (MenuElementCounts& counts : gMenuCounts) counts = MenuElementCounts();
    gMenuRoles = MenuElementRoles();
}

// ---------------------------------------------------------------- adders

namespace {

// Left edge of the menu column in design units. Builders give x relative to it, so an x of 10 is
// stored as 980. Calls that redefine a slider or a field in place pass the stored, absolute x
// instead.
constexpr int kMenuColumnLeft = 970;

// Range check that guards each use of a caller's menu number as an index. It tells whether the
// number belongs to a menu with a builder, not whether that menu has been built yet; isMenuBuilt
// answers that.
bool isBuiltMenu(int menu) { return menu >= 0 && menu < kMenuCount; }

// The text (null: empty) cut to limit characters.
std::string cutText(const char* text, size_t limit) {
    // Null has to be caught first, because constructing a std::string from a null pointer is
    // undefined. Callers can therefore pass null for a label or message they do not need.
    if (text == nullptr) return std::string();
    std::string result = text;
    if (result.size() > limit) result.resize(limit);
    return result;
}

// The uncut counterpart of cutText, for headings and titles, which have no length limit. The text
// is copied, so the caller's buffer may go away afterwards.
std::string ownedText(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The binding fields shared by buttons, toggles, radios and value fields.
template <typename Element>
void storeBinding(Element& element, int x, int y, int labelX, const char* label, const char* keyLabel,
                  int keyKind, int modifier, int keyCode) {
    // Both x and labelX are moved into the menu column here, unconditionally. menuAddValueField
    // has to overwrite the two when it redefines a field whose positions are already absolute.
    element.x = x + kMenuColumnLeft;
    element.y = y;
    element.label = cutText(label, kMenuLabelLength);
    element.labelX = labelX + kMenuColumnLeft;
    element.keyLabel = cutText(keyLabel, kMenuKeyLabelLength);
    element.keyKind = keyKind;
    element.modifier = modifier;
    element.keyCode = keyCode;
}

// The shared range fields of the three slider kinds; labels are kept only with a position
// count to go with them.
void storeRange(MenuSliderRange& range, int integerFlag, int intMinimum, int intMaximum, int intArrowStep,
                int realFlag, double realMinimum, double realMaximum, double realArrowStep,
                const std::vector<std::string>& valueLabels, int stepCount, int indexBase, int indexArrowStep,
                int valueDisplay) {
    // All three sets of limits (integer, real, and labelled positions) are stored whichever flag
    // is set. The range must be complete before sliderHandlePosition is called, since the handle's
    // place is worked out from it.
    range.integerFlag = integerFlag;
    range.intMinimum = intMinimum;
    range.intMaximum = intMaximum;
    range.intArrowStep = intArrowStep;
    range.realFlag = realFlag;
    range.realMinimum = realMinimum;
    range.realMaximum = realMaximum;
    range.realArrowStep = realArrowStep;
    // With a stepCount of 0 the labels are dropped even if the caller passed some, which also
    // clears those a reused slot held before.
    range.valueLabels = stepCount != 0 ? valueLabels : std::vector<std::string>();
    range.stepCount = stepCount;
    range.indexBase = indexBase;
    range.indexArrowStep = indexArrowStep;
    range.valueDisplay = valueDisplay;
}

// The slot a two- or three-handle adder writes: -1 appends at the counter, 0..capacity - 1
// redefines in place; anything else names none (-1 back).
int multiHandleSlot(int position, int& count, int capacity) {
    // The counter is only read here; the caller raises it once the record is filled. A full array
    // gives -1 rather than overwriting the last slot.
    if (position == -1) return count < capacity ? count : -1;
    // A redefinition is checked against the capacity, not the counter, and leaves the counter as
    // it was.
    if (position >= 0 && position < capacity) return position;
    return -1;
}

}  // namespace

// Appends a button and returns its index in the menu's button array, or -1 when the menu number is
// out of range or the array is full. The other adders follow the same pattern: check, fill the
// slot at the counter, raise the counter last.
int menuAddButton(int menu, int x, int y, int labelX, const char* label, const char* keyLabel, int keyKind,
                  int modifier, int keyCode, const char* busyMessage, const char* doneMessage,
                  MenuButtonCallback callback, int helpTopic, int enabled) {
    if (!isBuiltMenu(menu)) return -1;
    int& count = gMenuCounts[menu].buttons;
    if (count >= kMaxMenuButtons) return -1;
    // buildMenu zeroes the counts but leaves the records, so this slot may still hold a button
    // from the previous build. A setting added to the record later must be assigned here too, or
    // the old value shows through after a rebuild.
    MenuButton& button = gMenuPanels[menu].buttons[count];
    storeBinding(button, x, y, labelX, label, keyLabel, keyKind, modifier, keyCode);
    button.callback = callback;
    button.busyMessage = cutText(busyMessage, kMenuMessageLength);
    button.doneMessage = cutText(doneMessage, kMenuMessageLength);
    button.helpTopic = helpTopic;
    button.enabled = enabled;
    // The post-increment returns the index just filled while moving the counter through the
    // reference into gMenuCounts.
    return count++;
}

// A toggle carries two pairs of messages, busy and done for switching on and the same for
// switching off. The starting state is stored as given; adding a toggle does not run its callback.
int menuAddToggle(int menu, int x, int y, int labelX, const char* label, const char* keyLabel, int keyKind,
                  int modifier, int keyCode, int state, const char* busyOn, const char* busyOff, const char* doneOn,
                  const char* doneOff, MenuToggleCallback callback, int helpTopic, int enabled) {
    if (!isBuiltMenu(menu)) return -1;
    int& count = gMenuCounts[menu].toggles;
    if (count >= kMaxMenuToggles) return -1;
    MenuToggle& toggle = gMenuPanels[menu].toggles[count];
    storeBinding(toggle, x, y, labelX, label, keyLabel, keyKind, modifier, keyCode);
    toggle.callback = callback;
    toggle.state = state;
    toggle.busyOnMessage = cutText(busyOn, kMenuMessageLength);
    toggle.busyOffMessage = cutText(busyOff, kMenuMessageLength);
    toggle.doneOnMessage = cutText(doneOn, kMenuMessageLength);
    toggle.doneOffMessage = cutText(doneOff, kMenuMessageLength);
    toggle.helpTopic = helpTopic;
    toggle.enabled = enabled;
    return count++;
}

int menuAddRadio(int menu, int group, int x, int y, int labelX, const char* label, const char* keyLabel,
                 int keyKind, int modifier, int keyCode, int selected, const char* busyMessage,
                 const char* doneMessage, MenuRadioCallback callback, int helpTopic, int enabled) {
    if (!isBuiltMenu(menu)) return -1;
    int& count = gMenuCounts[menu].radios;
    if (count >= kMaxMenuRadios) return -1;
    MenuRadio& radio = gMenuPanels[menu].radios[count];
    radio.group = group;
    storeBinding(radio, x, y, labelX, label, keyLabel, keyKind, modifier, keyCode);
    radio.callback = callback;
    // Stored as given: adding a selected radio does not clear the others of its group, so the
    // builder has to pass a consistent choice for the whole group.
    radio.selected = selected;
    radio.busyMessage = cutText(busyMessage, kMenuMessageLength);
    radio.doneMessage = cutText(doneMessage, kMenuMessageLength);
    radio.helpTopic = helpTopic;
    radio.enabled = enabled;
    return count++;
}

// Adds a slider with one handle. The value is kept in three forms, integer, real and label index,
// and the range's flags and step count go with them to sliderHandlePosition to place the handle.
int menuAddSlider(int menu, int x, int y, const char* label, int integerFlag, int intMinimum, int intMaximum,
                  int intArrowStep, int intValue, int realFlag, double realMinimum, double realMaximum,
                  double realArrowStep, double realValue, const std::vector<std::string>& valueLabels,
                  int stepCount, int indexBase, int indexArrowStep, int index, int valueDisplay,
                  MenuSliderCallback callback, const char* busyMessage, const char* doneMessage, int helpTopic,
                  int enabled) {
    if (!isBuiltMenu(menu)) return -1;
    int& count = gMenuCounts[menu].sliders;
    if (count >= kMaxMenuSliders) return -1;
    MenuSlider& slider = gMenuPanels[menu].sliders[count];
    slider.x = x + kMenuColumnLeft;
    slider.y = y;
    slider.label = cutText(label, kMenuLabelLength);
    storeRange(slider.range, integerFlag, intMinimum, intMaximum, intArrowStep, realFlag, realMinimum,
               realMaximum, realArrowStep, valueLabels, stepCount, indexBase, indexArrowStep, valueDisplay);
    slider.intValue = intValue;
    slider.realValue = realValue;
    slider.index = index;
    // This must come after storeRange: it reads slider.range, which in a reused slot would
    // otherwise still be the limits of the previous build's slider.
    slider.handlePosition = sliderHandlePosition(slider.range, intValue, realValue, index);
    slider.callback = callback;
    slider.busyMessage = cutText(busyMessage, kMenuMessageLength);
    slider.doneMessage = cutText(doneMessage, kMenuMessageLength);
    slider.helpTopic = helpTopic;
    slider.valueBoxWidth = 0;
    slider.enabled = enabled;
    return count++;
}

namespace {

// Stores a two- or three-handle slider (Handles of them) at position: -1 appends at the
// counter with 970 added to x, 0..3 redefines that slot with x as given. Arrays that are
// null give zeros, no callbacks and empty messages. The slot used, or -1.
template <int Handles, typename Slider, size_t Capacity>
int storeMultiHandleSlider(std::array<Slider, Capacity>& slots, int& count, int position, int x, int y,
                           const char* label, const MenuSliderRange& range, const int* intValues,
                           const double* realValues, const int* indices, const MenuSliderCallback* callbacks,
                           const char* const* busyMessages, const char* const* doneMessages, int helpTopic,
                           int enabled) {
    int slot = multiHandleSlot(position, count, static_cast<int>(Capacity));
    if (slot < 0) return -1;
    Slider& slider = slots[static_cast<size_t>(slot)];
    bool append = position == -1;
    // An appended x is relative to the column and a redefined one absolute. Appending with x 10
    // stores 980; redefining that slot with its stored 980 keeps 980, where adding 970 again would
    // give 1950.
    slider.x = append ? x + kMenuColumnLeft : x;
    slider.y = y;
    slider.label = cutText(label, kMenuLabelLength);
    // The range is copied before the loop because each pass computes a handle position from it.
    // All handles of one slider share this single range.
    slider.range = range;
    for (int handle = 0; handle < Handles; ++handle) {
        // Each array is tested by itself, so a caller may leave out just the ones its kind of
        // slider does not use, for example passing only real values.
        int intValue = intValues != nullptr ? intValues[handle] : 0;
        double realValue = realValues != nullptr ? realValues[handle] : 0.0;
        int index = indices != nullptr ? indices[handle] : 0;
        slider.intValues[handle] = intValue;
        slider.realValues[handle] = realValue;
        slider.indices[handle] = index;
        slider.handlePositions[handle] = sliderHandlePosition(slider.range, intValue, realValue, index);
        slider.callbacks[handle] = callbacks != nullptr ? callbacks[handle] : nullptr;
        slider.busyMessages[handle] = cutText(busyMessages != nullptr ? busyMessages[handle] : nullptr,
                                              kMenuMessageLength);
        slider.doneMessages[handle] = cutText(doneMessages != nullptr ? doneMessages[handle] : nullptr,
                                              kMenuMessageLength);
    }
    slider.helpTopic = helpTopic;
    slider.valueBoxWidth = 0;
    slider.enabled = enabled;
    // Only an append raises the counter. A redefinition reuses its slot, and counting it would
    // make the next append skip one.
    if (append) ++count;
    return slot;
}

}  // namespace

int menuAddRangeSlider(int menu, int position, int x, int y, const char* label, int integerFlag, int intMinimum,
                       int intMaximum, int intArrowStep, int intMinValue, int intMaxValue, int realFlag,
                       double realMinimum, double realMaximum, double realArrowStep, double realMinValue,
                       double realMaxValue, const std::vector<std::string>& valueLabels, int stepCount,
                       int indexBase, int indexArrowStep, int minIndex, int maxIndex, int valueDisplay,
                       MenuSliderCallback minCallback, MenuSliderCallback maxCallback, const char* busyMin,
                       const char* busyMax, const char* doneMin, const char* doneMax, int helpTopic,
                       int enabled) {
    if (!isBuiltMenu(menu)) return -1;
    MenuSliderRange range;
    storeRange(range, integerFlag, intMinimum, intMaximum, intArrowStep, realFlag, realMinimum, realMaximum,
               realArrowStep, valueLabels, stepCount, indexBase, indexArrowStep, valueDisplay);
    // In these pairs index 0 is the minimum handle and index 1 the maximum, and all six arrays
    // must keep that order. They may live on the stack because storeMultiHandleSlider copies the
    // elements and turns the messages into strings of its own. Nothing here checks that the
    // minimum value is below the maximum.
    const int intValues[2] = {intMinValue, intMaxValue};
    const double realValues[2] = {realMinValue, realMaxValue};
    const int indices[2] = {minIndex, maxIndex};
    const MenuSliderCallback callbacks[2] = {minCallback, maxCallback};
    const char* const busy[2] = {busyMin, busyMax};
    const char* const done[2] = {doneMin, doneMax};
    return storeMultiHandleSlider<2>(gMenuPanels[menu].rangeSliders, gMenuCounts[menu].rangeSliders, position, x, y,
                                     label, range, intValues, realValues, indices, callbacks, busy, done, helpTopic,
                                     enabled);
}

// Adds or redefines a slider with three handles. The [3] parameters are plain pointers to the
// compiler: each array must hold at least three elements or be null, which storeMultiHandleSlider
// turns into zeros, no callbacks and empty messages.
int menuAddTripleSlider(int menu, int position, int x, int y, const char* label, int integerFlag,
                        int intMinimum, int intMaximum, int intArrowStep, const int intValues[3], int realFlag,
                        double realMinimum, double realMaximum, double realArrowStep, const double realValues[3],
                        const std::vector<std::string>& valueLabels, int stepCount, int indexBase,
                        int indexArrowStep, const int indices[3], int valueDisplay,
                        const MenuSliderCallback callbacks[3], const char* const busyMessages[3],
                        const char* const doneMessages[3], int helpTopic, int enabled) {
    if (!isBuiltMenu(menu)) return -1;
    MenuSliderRange range;
    storeRange(range, integerFlag, intMinimum, intMaximum, intArrowStep, realFlag, realMinimum, realMaximum,
               realArrowStep, valueLabels, stepCount, indexBase, indexArrowStep, valueDisplay);
    return storeMultiHandleSlider<3>(gMenuPanels[menu].tripleSliders, gMenuCounts[menu].tripleSliders, position, x,
                                     y, label, range, intValues, realValues, indices, callbacks, busyMessages,
                                     doneMessages, helpTopic, enabled);
}

int menuAddDial(int menu, int x, int y, int radius, const char* label, const char* const compassLabels[4],
                int arcStart, int arcEnd, float arrowStep, float angle, MenuDialCallback callback,
                const char* busyMessage, const char* doneMessage, int helpTopic, int enabled) {
    if (!isBuiltMenu(menu)) return -1;
    int& count = gMenuCounts[menu].dials;
    if (count >= kMaxMenuDials) return -1;
    // Copied out of the counter because the counter is raised before the angle is set, and the
    // index is still needed for that call and for the result.
    int index = count;
    MenuDial& dial = gMenuPanels[menu].dials[index];
    dial.x = x + kMenuColumnLeft;
    dial.y = y;
    dial.radius = radius;
    dial.label = cutText(label, kMenuDialLabelLength);
    for (int i = 0; i < 4; ++i) {
        // A null array, or a null entry in it, gives an empty compass label, and so also clears
        // what an earlier build left in the slot.
        dial.compassLabels[i] = cutText(compassLabels != nullptr ? compassLabels[i] : nullptr, kMenuDialLabelLength);
    }
    dial.arcStart = arcStart;
    dial.arcEnd = arcEnd;
    dial.arrowStep = arrowStep;
    dial.callback = callback;
    dial.busyMessage = cutText(busyMessage, kMenuMessageLength);
    dial.doneMessage = cutText(doneMessage, kMenuMessageLength);
    dial.helpTopic = helpTopic;
    dial.enabled = enabled;
    // Room for the value is measured once on a sample of the same form as an angle such as 359.9.
    // It is measured only while the menu is shown and is 0 otherwise.
    dial.valueTextWidth = gWindowLayout.menuShown ? menuTextWidth(1, "222.2") : 0;
    ++count;
    // The angle is not stored with the other settings but goes through menuSetDialAngle, which
    // addresses the dial by menu and index. It runs last, when the arc and step are in place and
    // the dial is counted.
    menuSetDialAngle(menu, index, angle);
    return index;
}

// With append set, adds a field at the counter and ignores position; otherwise rewrites the
// existing field at position. Returns the field's index either way, or -1 when the menu, the
// position or the capacity does not allow it.
int menuAddValueField(int menu, int x, int y, int labelX, const char* label, const char* keyLabel, int keyKind,
                      int modifier, int keyCode, int valueKind, int intValue, double realValue,
                      const char* textValue, MenuFieldCallback callback, int helpTopic, int append, int position,
                      int valueShown, int editable, int enabled, int typedEntry, int cutTextFlag) {
    if (!isBuiltMenu(menu)) return -1;
    int& count = gMenuCounts[menu].fields;
    int index = -1;
    if (append) {
        if (count >= kMaxMenuFields) return -1;
        index = count;
    } else {
        // Unlike the sliders with several handles, a field can only be redefined if it was added
        // before: with three fields, positions 0 to 2 are accepted and 3 is refused.
        if (position < 0 || position >= count) return -1;
        index = position;
    }
    MenuValueField& field = gMenuPanels[menu].fields[index];
    int offset = append ? kMenuColumnLeft : 0;
    storeBinding(field, x, y, labelX, label, keyLabel, keyKind, modifier, keyCode);
    // Replaces the x and labelX that storeBinding has just moved by 970. When redefining with a
    // stored x of 980, storeBinding leaves 1950 and this line puts 980 back; when appending, both
    // give the same result.
    field.x = x + offset;
    field.labelX = labelX + offset;
    field.valueKind = valueKind;
    // The shown text, box width and cleared extent describe the previous drawing of whatever was
    // in the slot, so they start afresh even when a field is redefined.
    field.hasShownText = false;
    field.shownText.clear();
    field.boxWidth = 30;
    field.clearedExtent = 0;
    // Prompt, entry width and the file name flag return to their defaults on every call.
    // menuSetFieldPrompt, menuSetFieldWidth and menuSetFieldTakesFileName must therefore be called
    // after the field is added, and again after it is redefined.
    field.prompt = kDefaultFieldPrompt;
    field.callback = callback;
    field.helpTopic = helpTopic;
    field.valueShown = valueShown;
    field.editable = editable;
    field.enabled = enabled;
    field.typedEntry = typedEntry;
    field.cutText = cutTextFlag;
    field.entryWidth = kDefaultFieldEntryWidth;
    field.takesFileName = 0;
    if (append) ++count;
    // The value is set last, by index, once the value kind and the display settings it belongs to
    // are stored and an appended field is counted.
    setMenuFieldValue(menu, index, intValue, realValue, textValue);
    return index;
}

void menuSetFieldPrompt(int menu, int field, const char* prompt) {
    // The index check also lets a builder pass on an adder's result directly: the -1 of a field
    // that did not fit is ignored here. The same holds for the two setters below.
    if (!isBuiltMenu(menu) || field < 0 || field >= kMaxMenuFields) return;
    gMenuPanels[menu].fields[field].prompt = prompt != nullptr ? prompt : kDefaultFieldPrompt;
}

void menuSetFieldWidth(int menu, int field, int width) {
    if (!isBuiltMenu(menu) || field < 0 || field >= kMaxMenuFields) return;
    // A width of zero or less asks for the default, so a caller can undo an earlier width without
    // knowing the constant.
    gMenuPanels[menu].fields[field].entryWidth = width > 0 ? width : kDefaultFieldEntryWidth;
}

void menuSetFieldTakesFileName(int menu, int field) {
    if (!isBuiltMenu(menu) || field < 0 || field >= kMaxMenuFields) return;
    // There is no argument to switch this off; redefining the field with menuAddValueField sets it
    // back to 0.
    gMenuPanels[menu].fields[field].takesFileName = 1;
}

int menuAddHeading(int menu, int x, int y, const char* text, int solid, int framed) {
    if (!isBuiltMenu(menu)) return -1;
    int& count = gMenuCounts[menu].headings;
    if (count >= kMaxMenuHeadings) return -1;
    MenuHeading& heading = gMenuPanels[menu].headings[count];
    heading.text = ownedText(text);
    heading.x = x + kMenuColumnLeft;
    heading.y = y;
    heading.solid = solid;
    heading.framed = framed;
    return count++;
}

void menuSetTitle(int menu, const char* text) {
    if (!isBuiltMenu(menu)) return;
    // The title is a single text outside the counts, so buildMenu does not clear it: a builder
    // that sets none leaves the previous title standing.
    gMenuPanels[menu].title = ownedText(text);
}

int menuAddSeparator(int menu, int y) {
    if (!isBuiltMenu(menu)) return -1;
    int& count = gMenuCounts[menu].separators;
    if (count >= kMaxMenuSeparators) return -1;
    // A separator is nothing but its height, so the array holds plain y values and no column
    // offset is involved.
    gMenuPanels[menu].separators[count] = y;
    return count++;
}

// ---------------------------------------------------------------- building

int isSensitivityDisabled() { return std::getenv("SV_DISABLE_SENSITIVITY") != nullptr ? 1 : 0; }

namespace {

// Runs a menu's builder over an emptied menu. The caller sets the keep flag beforehand so that the
// builder can ask for it through menuKeepFlag.
void buildMenu(int menu) {
    MenuPanel& panel = gMenuPanels[menu];
    // Without this a second build would append its elements behind those of the first. The records
    // themselves stay and are overwritten from slot 0 on.
    gMenuCounts[menu] = MenuElementCounts();
    MenuBuilder builder = gMenuBuilders[menu];
    if (builder != nullptr) builder();
    // Cleared as soon as the builder returns, so the request holds for this one build. The menu
    // counts as built even when the table has no builder for it.
    panel.keep = 0;
    panel.built = 1;
}

}  // namespace

// Builds one menu, or all of them for -1; any other number outside the table is ignored. Building
// does not show the menu, which is the task of switchMenu.
void initMenu(int menu, int keep) {
    if (menu == -1) {
        for (int each = 0; each < kMenuCount; ++each) {
            gMenuPanels[each].keep = keep;
            buildMenu(each);
        }
        return;
    }
    if (!isBuiltMenu(menu)) return;
    gMenuPanels[menu].keep = keep;
    buildMenu(menu);
}

int menuKeepFlag(int menu) { return isBuiltMenu(menu) ? gMenuPanels[menu].keep : 0; }

int isMenuBuilt(int menu) { return isBuiltMenu(menu) ? gMenuPanels[menu].built : 0; }

// ---------------------------------------------------------------- switching

void switchMenu(int menu) {
    if (!isBuiltMenu(menu)) return;
    // In full-screen mode the menu is reached by leaving that mode, so the full-screen toggle in
    // menu 7 is switched off first to match. The role index is checked because that toggle may not
    // have been registered.
    if (gFullScreen) {
        int toggle = gMenuRoles.fullScreenToggle;
        if (toggle >= 0 && toggle < kMaxMenuToggles) gMenuPanels[7].toggles[toggle].state = 0;
        // This has to precede setFullScreen(0), because the repaint that follows draws whichever
        // menu is current; set afterwards, the old menu would appear.
        gCurrentMenu = menu;
        // The menu window repaints the new menu when the main model window is restored.
        setFullScreen(0);
    } else {
        showMenu(menu, 0);
    }
    // Reached on both paths, after the new menu is current, so the hooks already see the new menu.
    // A menu number out of range returns earlier and leaves the action state and the hooks alone.
    gMenuActionState = -998;
    runAfterRedrawHooks();
}

void openMainMenu() {
    // The main menu is rebuilt with keep off before it is shown. The openers below go straight to
    // switchMenu without asking for a rebuild.
    initMenu(0, 0);
    switchMenu(0);
}
// From here on, each number is the menu's index in gMenuBuilders and must change together with
// that table.
void openManipulateMenu() { switchMenu(1); }
void openViewMenu() { switchMenu(2); }
void openZoneMenu() { switchMenu(3); }
void openFileMenu() { switchMenu(4); }
void openPostDataMenu() { switchMenu(5); }
void openCaptureMenu() { switchMenu(6); }
void openScreenMenu() { switchMenu(7); }
void openColorMenu() { switchMenu(8); }
void openOutputMenu() { switchMenu(9); }
void openEditDataMenu() { switchMenu(10); }
void openLightingMenu() { switchMenu(11); }
void openTransparencyMenu() { switchMenu(12); }
void openAnimationMenu() { switchMenu(13); }
void openAxesMenu() { switchMenu(14); }
void openImageMenu() { switchMenu(15); }
void openAllanMenu() { switchMenu(16); }
void openWellPositioningMenu() { switchMenu(17); }
void openGrid3dMenu() { switchMenu(18); }
void openCursor3dMenu() { switchMenu(19); }
void openCursorOptionsMenu() { switchMenu(20); }
void openEarthquakeMenu() { switchMenu(21); }
void openFlowVectorMenu() { switchMenu(22); }
void openStereoMenu() { switchMenu(23); }
