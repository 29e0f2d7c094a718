// The menus of the menu window as records: 24 menu panels, each a fixed-capacity set of
// element lists (push buttons, toggles, radio buttons, single, two-handle and three-handle
// sliders, dials, value fields, headings, separator rules) and a title, filled by one
// builder function per menu through the element adders below.
//
// Positions are design units of the menu window: x 970..1280, y 0..1024 counted upward.
// Builders give x as an offset 0..310 inside the menu column and the adders add 970 (to
// the label x as well). Elements are addressed as (menu number, kind, index), the index
// counting in the order of adding. A full list stores nothing and the adder returns -1, so
// that no later command changes an element it did not mean. Texts kept in the records are
// cut at their limits (labels 39, key labels 19, messages 99, dial labels 37 characters).
//
// The records live for the whole run; commands read and write their fields directly (a
// toggle's state, a slider's value) and then redraw or rebuild the menu. Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

// ---------------------------------------------------------------- sizes and limits

constexpr int kMenuCount = 24;        // menus 0..23 are built
constexpr int kMenuRecordCount = 25;  // record 24 is only cleared at start-up

constexpr int kMaxMenuButtons = 35;
constexpr int kMaxMenuToggles = 15;
constexpr int kMaxMenuRadios = 15;
constexpr int kMaxMenuSliders = 4;
constexpr int kMaxMenuRangeSliders = 4;
constexpr int kMaxMenuTripleSliders = 4;
constexpr int kMaxMenuDials = 4;
constexpr int kMaxMenuFields = 15;
constexpr int kMaxMenuHeadings = 15;
constexpr int kMaxMenuSeparators = 8;

constexpr size_t kMenuLabelLength = 39;
constexpr size_t kMenuKeyLabelLength = 19;
constexpr size_t kMenuMessageLength = 99;
constexpr size_t kMenuDialLabelLength = 37;

// The length of a slider track: handle positions run 0..216 design units from its left end.
constexpr int kSliderTrackLength = 216;
// A drag covers handle offsets 0..218, and positions convert back to values over 218.
constexpr int kSliderDragLength = 218;
// The prompt of a value field unless a builder sets another.
inline constexpr const char* kDefaultFieldPrompt = "Enter value, then press <return>";
// Entry width of a value field in characters unless a builder sets another.
constexpr int kDefaultFieldEntryWidth = 20;

// Element kinds as the menu system numbers them (the part states of their main parts).
enum MenuElementKind : int {
    kMenuKindButton = 1,
    kMenuKindToggle = 2,
    kMenuKindRadio = 3,
    kMenuKindSlider = 4,
    kMenuKindRangeSlider = 8,
    kMenuKindTripleSlider = 17,
    kMenuKindField = 33,
    kMenuKindDial = 34,
};

// Key kinds of the bindable elements.
enum MenuKeyKind : int {
    kMenuKeyNone = 0,      // no key binding
    kMenuKeyShown = 1,     // bound to a key and drawn
    kMenuKeyboardOnly = 2  // bound to a key, never drawn, skipped by the hit test
};

// Modifiers of a binding.
enum MenuModifier : int { kMenuModNone = 0, kMenuModCtrl = 1, kMenuModShift = 2, kMenuModAlt = 3 };

// ---------------------------------------------------------------- callbacks

using MenuButtonCallback = void (*)();
using MenuToggleCallback = void (*)(int state);
using MenuRadioCallback = void (*)();
using MenuSliderCallback = void (*)(double value);
using MenuDialCallback = void (*)(float displayAngle);
using MenuFieldCallback = void (*)(int intValue, double realValue, const char* text);

// ---------------------------------------------------------------- element records

// A push button: a 34 x 21 key box whose right edge is x and top edge y.
struct MenuButton {
    int x = 0, y = 0;
    std::string label;
    int labelX = 0;
    std::string keyLabel;  // '~' splits it into two parts drawn side by side
    int keyKind = 0;       // MenuKeyKind
    int modifier = 0;      // MenuModifier
    int keyCode = 0;       // virtual-key code, or -1, -2, -3 for a mouse button
    MenuButtonCallback callback = nullptr;
    std::string busyMessage;
    std::string doneMessage;
    int helpTopic = 0;
    int enabled = 1;
};

// A toggle: a 19 x 19 box whose right edge is x and top edge y.
struct MenuToggle {
    int x = 0, y = 0;
    std::string label;
    int labelX = 0;
    std::string keyLabel;
    int keyKind = 0;
    int modifier = 0;
    int keyCode = 0;
    MenuToggleCallback callback = nullptr;
    int state = 0;  // 0 off, 1 on
    std::string busyOnMessage;
    std::string busyOffMessage;
    std::string doneOnMessage;
    std::string doneOffMessage;
    int helpTopic = 0;
    int enabled = 1;
};

// A radio button: a 19-unit diamond whose right edge is x and top edge y; the radios of a
// menu with equal group form one choice.
struct MenuRadio {
    int group = 0;
    int x = 0, y = 0;
    std::string label;
    int labelX = 0;
    std::string keyLabel;
    int keyKind = 0;
    int modifier = 0;
    int keyCode = 0;
    MenuRadioCallback callback = nullptr;
    int selected = 0;
    std::string busyMessage;
    std::string doneMessage;
    int helpTopic = 0;
    int enabled = 1;
};

// The value range of a slider, shared by the three slider kinds. A slider is stepped (step
// count at least 2: the handles snap to count positions, indices 0..count - 1), continuous
// integer (step count -1, integer flag set) or continuous real (step count -1, integer
// flag clear). The two- and three-handle sliders choose their callback value by the real
// flag.
struct MenuSliderRange {
    int integerFlag = 0;
    int intMinimum = 0, intMaximum = 0, intArrowStep = 0;
    int realFlag = 0;
    double realMinimum = 0.0, realMaximum = 0.0, realArrowStep = 0.0;
    std::vector<std::string> valueLabels;  // one per position, or none
    int stepCount = -1;                    // -1 continuous
    int indexBase = 0;                     // shown for index 0 in index display; -1 continuous
    int indexArrowStep = 0;
    int valueDisplay = 1;                  // 1 the box shows the value, 0 index + base
};

// A single slider: track x..x + 220, y..y + 18 (y its bottom edge).
struct MenuSlider {
    int x = 0, y = 0;
    std::string label;
    MenuSliderRange range;
    int intValue = 0;
    double realValue = 0.0;
    int index = 0;
    int handlePosition = 0;  // 0..216
    MenuSliderCallback callback = nullptr;
    std::string busyMessage;
    std::string doneMessage;
    int helpTopic = 0;
    int valueBoxWidth = 0;  // design units; only grows, 0 after adding
    int enabled = 1;
};

// A two- or three-handle slider, its fields per handle: a two-handle slider's handle 0 is
// the minimum and 1 the maximum; a three-handle slider's 0 the minimum, 1 the chair (the
// middle cut of chair mode) and 2 the maximum.
template <int Handles>
struct MenuHandleSlider {
    int x = 0, y = 0;
    std::string label;
    MenuSliderRange range;
    int intValues[Handles] = {};
    double realValues[Handles] = {};
    int indices[Handles] = {};
    int handlePositions[Handles] = {};
    MenuSliderCallback callbacks[Handles] = {};
    std::string busyMessages[Handles];
    std::string doneMessages[Handles];
    int helpTopic = 0;
    int valueBoxWidth = 0;
    int enabled = 1;
};
using MenuRangeSlider = MenuHandleSlider<2>;
using MenuTripleSlider = MenuHandleSlider<3>;

// A dial centred on (x, y). Angles are degrees in [0, 360), 0 pointing right,
// counter-clockwise; the pointer moves only on the arc from arcStart to arcEnd
// (counter-clockwise, wrapping at 360). The display angle is the angle in the units of the
// setting: what the callback receives and the value box shows.
struct MenuDial {
    int x = 0, y = 0;
    int radius = 36;
    std::string label;
    std::string compassLabels[4];  // right, top, left, bottom
    int arcStart = 0, arcEnd = 360;
    float angle = 0.0f;
    float displayAngle = 0.0f;
    float arrowStep = 0.0f;
    MenuDialCallback callback = nullptr;
    std::string busyMessage;
    std::string doneMessage;  // kept, never shown
    int helpTopic = 0;
    int valueTextWidth = 0;  // width of "222.2" in font 1, design units (0: not measured)
    int enabled = 1;
};

// Value kinds of a value field.
enum MenuValueKind : int { kFieldInteger = 0, kFieldFloat = 1, kFieldDouble = 2, kFieldText = 3 };

// A value field: a value box with its lower-left corner at (x, y), a label and a binding.
struct MenuValueField {
    int x = 0, y = 0;
    std::string label;
    int labelX = 0;
    std::string keyLabel;
    int keyKind = 0;
    int modifier = 0;
    int keyCode = 0;
    int valueKind = kFieldInteger;
    bool hasShownText = false;
    std::string shownText;
    int boxWidth = 30;       // design units: 30 with no value shown, else text width + 10
    int clearedExtent = 0;   // design units; only grows
    std::string prompt = kDefaultFieldPrompt;
    MenuFieldCallback callback = nullptr;
    int helpTopic = 0;
    int valueShown = 1;
    int editable = 1;
    int enabled = 1;
    int typedEntry = 1;      // 0: the field acts as a button (callback with 0, 0.0, none)
    int cutText = 0;         // texts longer than the entry width are cut
    int entryWidth = kDefaultFieldEntryWidth;
    int takesFileName = 0;   // the typed text is a file name, taken whole (blanks belong to it)
};

// A heading: framed headings are drawn centred in font 3 between engraved rules inside a
// frame whatever x says (builders pass -1, stored 969); plain ones in font 1 at x.
struct MenuHeading {
    std::string text;
    int x = 0, y = 0;
    int solid = 1;   // 1 in the label colour, 0 engraved
    int framed = 1;
};

// ---------------------------------------------------------------- panels

struct MenuPanel {
    std::array<MenuButton, kMaxMenuButtons> buttons;
    std::array<MenuToggle, kMaxMenuToggles> toggles;
    std::array<MenuRadio, kMaxMenuRadios> radios;
    std::array<MenuSlider, kMaxMenuSliders> sliders;
    std::array<MenuRangeSlider, kMaxMenuRangeSliders> rangeSliders;
    std::array<MenuTripleSlider, kMaxMenuTripleSliders> tripleSliders;
    std::array<MenuDial, kMaxMenuDials> dials;
    std::array<MenuValueField, kMaxMenuFields> fields;
    std::array<MenuHeading, kMaxMenuHeadings> headings;
    std::array<int, kMaxMenuSeparators> separators{};
    std::string title;
    int built = 0;  // 1 once the builder has run
    int keep = 0;   // the caller's keep flag while the builder runs, else 0
};

// The number of elements of each kind in use in one menu, reset by initMenu.
struct MenuElementCounts {
    int buttons = 0;
    int toggles = 0;
    int radios = 0;
    int sliders = 0;
    int rangeSliders = 0;
    int tripleSliders = 0;
    int dials = 0;
    int fields = 0;
    int headings = 0;
    int separators = 0;
};

// The panels by menu number, and beside them the counters of menus 0..23.
extern MenuPanel gMenuPanels[kMenuRecordCount];
extern MenuElementCounts gMenuCounts[kMenuCount];
// The menu on show (0..23).
extern int gCurrentMenu;

// ---------------------------------------------------------------- roles of elements

// A slider named by kind (4, 8 or 17) and index; index -1 names none.
struct MenuSliderRef {
    int kind = 0;
    int index = -1;
};

// Elements that the drawing treats apart, named by the builders that add them (each -1 or
// none until its builder runs).
struct MenuElementRoles {
    // MANIPULATE: the X, Y and Z slicing sliders in their two-handle and three-handle forms
    // (same index and place; the form on show follows chair mode).
    int manipulateSlice[3] = {-1, -1, -1};
    int manipulateChairSlice[3] = {-1, -1, -1};
    // MANIPULATE's and ALLAN FAULT's property-levels sliders (two-handle) and the count of
    // the property names behind them (-1 none): with names, the end values read "< v" and
    // "> v" and index display shows "min" and "max" at the ends.
    int propertyLevels = -1;
    int propertyLevelNames = -1;
    int allanPropertyLevels = -1;
    int allanPropertyLevelNames = -1;
    // The LIGHTING two-handle slider shown with two decimals.
    int lightingTwoDecimals = -1;
    // The sliders beside which the "F" front marks stand: 3D GRID's slice sliders and
    // 3D CURSOR's position sliders, X, Y, Z.
    MenuSliderRef grid3dSlice[3];
    MenuSliderRef cursorPosition[3];
    // SCREEN's " Full screen mode" toggle.
    int fullScreenToggle = -1;
};
extern MenuElementRoles gMenuRoles;

// ---------------------------------------------------------------- dispatch state

// The element part last hit by a click or a key: element index and part state, or -1, -1.
struct MenuHit {
    int element = -1;
    int partState = -1;
    // The element's menu: the current one for a click, the binding's for a key (so that
    // the prompt line shows the element's own messages). -1 with no element.
    int menu = -1;
};
extern MenuHit gMenuHit;
// The last element action: menu, part state and element (-1 none).
struct MenuAction {
    int menu = -1;
    int partState = -1;
    int element = -1;
};
extern MenuAction gLastMenuAction;
// 0 while an element's action runs, 1 otherwise (busy or done message on the prompt line).
extern int gMenuPressPhase;
// Set when a menu other than the one of the last action is shown during an action; the
// action then leaves gLastMenuAction as it was.
extern int gMenuChanged;

// ---------------------------------------------------------------- clearing

// Forgets the element hit and the last action; press phase 1, no menu change.
void clearMenuSelection();
// Clears every record (0..24): elements, owned texts, title, counters, built and keep
// flags, and the element roles.
void resetMenuPanelCounters();

// ---------------------------------------------------------------- element adders

// Each adder takes the menu number (0..23) first and returns the new element's index, or -1
// when the menu number is out of range or the kind's list is full (nothing is stored then).
// x and label x are offsets in the menu column; 970 is added to both. Texts may be null
// (empty).

// Up to 35 push buttons.
int menuAddButton(int menu, int x, int y, int labelX, const char* label, const char* keyLabel,
                  int keyKind, int modifier, int keyCode, const char* busyMessage,
                  const char* doneMessage, MenuButtonCallback callback, int helpTopic,
                  int enabled);
// Up to 15 toggles.
int menuAddToggle(int menu, int x, int y, int labelX, const char* label, const char* keyLabel,
                  int keyKind, int modifier, int keyCode, int state, const char* busyOn,
                  const char* busyOff, const char* doneOn, const char* doneOff,
                  MenuToggleCallback callback, int helpTopic, int enabled);
// Up to 15 radio buttons.
int menuAddRadio(int menu, int group, int x, int y, int labelX, const char* label,
                 const char* keyLabel, int keyKind, int modifier, int keyCode, int selected,
                 const char* busyMessage, const char* doneMessage, MenuRadioCallback callback,
                 int helpTopic, int enabled);
// Up to 4 single sliders. The value labels (one per position, or none) replace the slot's;
// the handle position is computed from the index (stepped) or the value, and the value box
// width starts at 0.
int menuAddSlider(int menu, int x, int y, const char* label, int integerFlag, int intMinimum,
                  int intMaximum, int intArrowStep, int intValue, int realFlag,
                  double realMinimum, double realMaximum, double realArrowStep,
                  double realValue, const std::vector<std::string>& valueLabels, int stepCount,
                  int indexBase, int indexArrowStep, int index, int valueDisplay,
                  MenuSliderCallback callback, const char* busyMessage,
                  const char* doneMessage, int helpTopic, int enabled);
// Two-handle sliders: position -1 appends (up to 4; 970 added to x); position 0..3
// redefines that slot in place with x and y stored as given (the caller passes the stored
// coordinates) and the counter unchanged; any other position stores nothing and gives -1.
// The value labels replace the slot's; the handle positions are computed and the value box
// width reset to 0. Returns the position used.
int menuAddRangeSlider(int menu, int position, int x, int y, const char* label,
                       int integerFlag, int intMinimum, int intMaximum, int intArrowStep,
                       int intMinValue, int intMaxValue, int realFlag, double realMinimum,
                       double realMaximum, double realArrowStep, double realMinValue,
                       double realMaxValue, const std::vector<std::string>& valueLabels,
                       int stepCount, int indexBase, int indexArrowStep, int minIndex,
                       int maxIndex, int valueDisplay, MenuSliderCallback minCallback,
                       MenuSliderCallback maxCallback, const char* busyMin,
                       const char* busyMax, const char* doneMin, const char* doneMax,
                       int helpTopic, int enabled);
// Three-handle sliders, as two-handle ones with three of each (minimum, chair, maximum).
int menuAddTripleSlider(int menu, int position, int x, int y, const char* label,
                        int integerFlag, int intMinimum, int intMaximum, int intArrowStep,
                        const int intValues[3], int realFlag, double realMinimum,
                        double realMaximum, double realArrowStep, const double realValues[3],
                        const std::vector<std::string>& valueLabels, int stepCount,
                        int indexBase, int indexArrowStep, const int indices[3],
                        int valueDisplay, const MenuSliderCallback callbacks[3],
                        const char* const busyMessages[3], const char* const doneMessages[3],
                        int helpTopic, int enabled);
// Up to 4 dials; compass labels right, top, left, bottom (null entries are empty). The
// angle is stored through menuSetDialAngle; the value text width is measured while the menu
// panel is shown.
int menuAddDial(int menu, int x, int y, int radius, const char* label,
                const char* const compassLabels[4], int arcStart, int arcEnd, float arrowStep,
                float angle, MenuDialCallback callback, const char* busyMessage,
                const char* doneMessage, int helpTopic, int enabled);
// Value fields: with append set adds one (up to 15; 970 added to x and label x); with
// append clear redefines the field at position in place, coordinates stored as given
// (-1 when position names no field). Either way the prompt becomes the default, the entry
// width 20, the cleared extent 0, and while the menu panel is shown the shown text and box
// width are set from the value kind's value (setMenuFieldValue).
int menuAddValueField(int menu, int x, int y, int labelX, const char* label,
                      const char* keyLabel, int keyKind, int modifier, int keyCode,
                      int valueKind, int intValue, double realValue, const char* textValue,
                      MenuFieldCallback callback, int helpTopic, int append, int position,
                      int valueShown, int editable, int enabled, int typedEntry, int cutText);
// The field's prompt; null gives the default prompt. Nothing for a field that is not there.
void menuSetFieldPrompt(int menu, int field, const char* prompt);
// The field's entry width in characters; 20 when width is not positive.
void menuSetFieldWidth(int menu, int field, int width);
// The field's typed text is a file name, taken whole, blanks and all. Nothing for a field
// that is not there.
void menuSetFieldTakesFileName(int menu, int field);
// Up to 15 headings (x -1 with framed set for the usual centred heading); -1 when full.
int menuAddHeading(int menu, int x, int y, const char* text, int solid, int framed);
// The menu's title, shown centred at the top.
void menuSetTitle(int menu, const char* text);
// Up to 8 separator rules at height y; -1 when full.
int menuAddSeparator(int menu, int y);

// ---------------------------------------------------------------- building and switching

// A builder fills its menu through the adders and returns the result of its last adder.
using MenuBuilder = int (*)();
// The builders by menu number (0 MAIN .. 23 STEREO). Tests may put their own in a slot.
extern MenuBuilder gMenuBuilders[kMenuCount];
// Whether SV_DISABLE_SENSITIVITY is defined (any value, even empty); read at every call, so
// every build sees the environment of its moment.
int isSensitivityDisabled();
// Rebuilds menu 0..23, or with -1 all 24 in order: for each the keep flag is stored in the
// panel, the counters set to 0, the builder run, then the keep flag cleared and the built
// flag set. Does not draw (callers follow with showMenu when the menu is on show). Other
// menu numbers are ignored.
void initMenu(int menu, int keep);
// The keep flag of a menu while its builder runs (0 otherwise or for a bad number).
int menuKeepFlag(int menu);
// 1 once menu 0..23 has been built (initMenu) since the records were last cleared.
int isMenuBuilt(int menu);
// Shows menu 0..23: leaves full-screen mode first when it is on (the SCREEN toggle set
// off), else draws the menu; the next prompt clears the prompt line and the after-redraw
// hooks run, so that synchronised instances learn of the change.
void switchMenu(int menu);

// The callbacks of the menu buttons: each switches to its menu (MAIN is rebuilt first).
void openMainMenu();
void openManipulateMenu();
void openViewMenu();
void openZoneMenu();
void openFileMenu();
void openPostDataMenu();
void openCaptureMenu();
void openScreenMenu();
void openColorMenu();
void openOutputMenu();
void openEditDataMenu();
void openLightingMenu();
void openTransparencyMenu();
void openAnimationMenu();
void openAxesMenu();
void openImageMenu();
void openAllanMenu();
void openWellPositioningMenu();
void openGrid3dMenu();
void openCursor3dMenu();
void openCursorOptionsMenu();
void openEarthquakeMenu();
void openFlowVectorMenu();
void openStereoMenu();
