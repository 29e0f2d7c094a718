// The AXES menu's commands.
#include "viewer/commands/axes_commands.h"

#include <string>

#include "data/strings.h"
#include "platform/dialogs.h"
#include "platform/text_encoding.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/display_switches.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_value_bounds.h"

namespace {

// One width and one size serve the captions of all three axes, so a single visible caption is
// reason enough to redraw after either changes.
int anyCaptionShown() {
    const DisplaySettings& d = gDisplaySettings;
    return d.xcaptiondpy || d.ycaptiondpy || d.zcaptiondpy;
}

// The pattern of the width and size fields: a choice stored, shown, and drawn when visible.
void chooseSetting(const char* title, int last, int& setting, MenuFieldCallback field, int visible) {
    // A result of 0 means that no choice was made: the setting, its field and the windows then
    // stay as they are. The current setting is passed along with the bounds 1 to last.
    const int value = chooseNumberFromList(title, 1, last, setting);
    if (value == 0) return;
    // Stored through the reference before the refresh, so a setting passed directly from
    // gModelSettings already has its new value when the windows are drawn.
    setting = value;
    showMenuField(kMenuAxes, field, value);
    if (visible) refreshAllWindows();
}

// These tables are indexed by axis, 0 to 2 for X, Y and Z. The callback doubles as the key by
// which showMenuField and showMenuToggle are told which entry of the AXES menu to update, so the
// order must match kAxisNames.
const MenuFieldCallback kIntervalFields[3] = {onTickIntervalX, onTickIntervalY, onTickIntervalZ};
const MenuFieldCallback kReferenceFields[3] = {onTickReferenceX, onTickReferenceY, onTickReferenceZ};
const MenuToggleCallback kCaptionToggles[3] = {onCaptionX, onCaptionY, onCaptionZ};
// Returns a pointer so that callers can set the switch of an axis known only by its number. Any
// axis other than 0 or 1 gives the Z switch, so callers must pass 0 to 2.
int* captionSwitch(int axis) {
    DisplaySettings& d = gDisplaySettings;
    return axis == 0 ? &d.xcaptiondpy : axis == 1 ? &d.ycaptiondpy : &d.zcaptiondpy;
}
const char kAxisNames[3] = {'X', 'Y', 'Z'};

// Asks for the caption of an axis; 1 with the caption stored (60 characters at most), 0
// with "<axis> axes caption cancelled." posted.
int askCaption(int axis) {
    const std::string question = std::string("Please enter ") + kAxisNames[axis] + " axes caption~then press <return>";
    std::string answer;
    // A caption is words: "Depth below sea level".
    if (!askWords(question.c_str(), answer)) {
        // A cancelled question leaves the caption stored before untouched.
        postMessage(0, (std::string(1, kAxisNames[axis]) + " axes caption cancelled.").c_str(), 1);
        return 0;
    }
    // Only the text is stored, cut to kMaxAxisCaption. Turning the display switch on, updating the
    // menu and redrawing are left to the caller.
    gDisplaySettings.axescaption[axis] = textPrefix(answer, kMaxAxisCaption);
    return 1;
}

// The question comes up only when a caption is switched on while its text is empty; switching off,
// or switching on with a text present, goes straight to the switch and the redraw.
void onCaption(int axis, int state) {
    if (gDisplaySettings.axescaption[axis].empty() && state) {
        // Without an answer the menu toggle is put back to off, and the display switch is not
        // written, so no redraw is needed.
        if (!askCaption(axis)) {
            showMenuToggle(kMenuAxes, kCaptionToggles[axis], 0);
            return;
        }
    }
    *captionSwitch(axis) = state ? 1 : 0;
    refreshAllWindows();
}

// Two kinds of refusal are kept apart. A value inside (0, range] that breaks the setting's own
// rule leaves the old interval in force; a value outside (0, range] replaces it with a computed
// one. With a range of 100, 150 passes over the first test and ends in the second, while 25 is
// stored if the rule accepts it.
void onTickInterval(int axis, double value) {
    const double range = gModelBounds.range[axis];
    static const char* const keys[3] = {"xtickinterval", "ytickinterval", "ztickinterval"};
    // An interval so fine that the axis would carry more ticks than the view draws.
    if (value > 0.0 && value <= range && !settingRangeRule(keys[axis], value).empty()) {
        // The field still holds the refused entry, so the interval in force is shown again.
        showMenuField(kMenuAxes, kIntervalFields[axis], gTickSettings.interval[axis]);
        command_support::refuseOutsideRange(keys[axis], value, (std::string(1, kAxisNames[axis]) + " interval").c_str());
        return;
    }
    // Written as a negated comparison so that a NaN is refused too, since it fails value > 0.0. On
    // an axis of range 0 no value can pass.
    if (!(value > 0.0) || value > range) {
        platformBeep();
        const std::string text = std::string(1, kAxisNames[axis]) + " interval must be > 0~and less than " +
                                 kAxisNames[axis] + " range!";
        postMessage(0, text.c_str(), 1);
        gTickSettings.interval[axis] = getNiceInterval(range, 5);
        gTickIntervalTyped[axis] = 0;
        showMenuField(kMenuAxes, kIntervalFields[axis], gTickSettings.interval[axis]);
        return;
    }
    gTickSettings.interval[axis] = value;
    // Marks the interval as entered by the user; the refusal above and the reset rows clear this
    // mark whenever they put a computed interval in its place.
    gTickIntervalTyped[axis] = 1;
    refreshAllWindows();
}

// Unlike an interval, a reference is not compared with the model's range; only the setting's own
// rule limits it. A refused value leaves the stored reference in force and nothing is redrawn.
void onTickReference(int axis, double value) {
    static const char* const keys[3] = {"xtickrefval", "ytickrefval", "ztickrefval"};
    if (!settingRangeRule(keys[axis], value).empty()) {
        showMenuField(kMenuAxes, kReferenceFields[axis], gTickSettings.reference[axis]);
        command_support::refuseOutsideRange(keys[axis], value, (std::string(1, kAxisNames[axis]) + " reference").c_str());
        return;
    }
    gTickSettings.reference[axis] = value;
    refreshAllWindows();
}

// Row id n has its text at index n - 1, and the order must match the cases of resetAxesRow: index
// 8, the X tickmark interval, is id 9. Adding a row means changing this table, the switch and the
// loops up to 19 together.
const char* const kResetAxesRows[19] = {
    "   Axes display",          "   Axes pixel width",      "   Labels display",       "   Labels pixel width",
    "   Labels size",           "   Lattice",               "   Lattice pixel width",  "   Local mode",
    "   X tickmark interval",   "   Y tickmark interval",   "   Z tickmark interval",  "   X tickmark reference",
    "   Y tickmark reference",  "   Z tickmark reference",  "   X axes caption",       "   Y axes caption",
    "   Z axes caption",        "   Caption pixel width",   "   Caption size"};

}  // namespace

// ---------------------------------------------------------------- widths and sizes

void onAxesPixelWidth(int, double, const char*) {
    // The choice lands in a local copy and is handed on through setAxesLineWidth. With no choice
    // made, the copy still holds the current width, and that is what is passed.
    int width = gModelSettings.axespixwid;
    chooseSetting("Select axes pixel width", 4, width, onAxesPixelWidth, gDisplaySettings.axes);
    // The rotation axes and the box's origin edges keep a width of at least 2.
    setAxesLineWidth(width);
}

void onLabelsPixelWidth(int, double, const char*) {
    chooseSetting("Select labels pixel width", 4, gModelSettings.axeslabpixwid, onLabelsPixelWidth,
                  gDisplaySettings.axeslabels);
}

void onLatticePixelWidth(int, double, const char*) {
    chooseSetting("Select lattice pixel width", 4, gModelSettings.latticepixwid, onLatticePixelWidth,
                  gDisplaySettings.lattice);
}

void onLabelsSize(int, double, const char*) {
    // chooseSetting does not tell whether a choice was made, so the size is compared with its
    // earlier value; choosing the same size again counts as no change.
    const int before = gModelSettings.axeslabsize;
    chooseSetting("Select axes labels size", 6, gModelSettings.axeslabsize, onLabelsSize, gDisplaySettings.axeslabels);
    if (gModelSettings.axeslabsize == before) return;
    // This follows the change of size, not the redraw, so the interval fields are shown again even
    // while the labels are hidden.
    for (int axis = 0; axis < 3; ++axis) showMenuField(kMenuAxes, kIntervalFields[axis], gTickSettings.interval[axis]);
}

void onCaptionPixelWidth(int, double, const char*) {
    chooseSetting("Select captions pixel width", 4, gModelSettings.axescappixwid, onCaptionPixelWidth,
                  anyCaptionShown());
}

void onCaptionSize(int, double, const char*) {
    chooseSetting("Select axes captions size", 6, gModelSettings.axescapsize, onCaptionSize, anyCaptionShown());
}

// ---------------------------------------------------------------- toggles

void onLattice(int state) {
    gDisplaySettings.lattice = state ? 1 : 0;
    refreshAllWindows();
    // The warning does not undo anything: the lattice stays on in a rotated frame.
    if (state && isRotatedFrame())
        postMessage(1, "Warning: tickmark lattice~will not follow the slices~of a rotated model.", 1);
}

void onLocalMode(int state) {
    // The switch is set with the coordinates: setting it first would tell them that they
    // are already so.
    if (state)
        enterLocalCoordinates();
    else
        leaveLocalCoordinates();
    refreshAllWindows();
    // The menus that show coordinates show them in the new frame.
    static const int kCoordinateMenus[] = {1, kMenuView, 6, kMenuEditData, 19};
    for (int menu : kCoordinateMenus) redrawMenuIfShown(menu);
}

void onAxesLabels(int state) {
    gDisplaySettings.axeslabels = state ? 1 : 0;
    // The setting is already stored at this point, so only the menu toggle goes back to off. At a
    // zoom of 0.5 axeslabels is 1, the toggle shows 0 and nothing is redrawn; at 1.0 the normal
    // refresh follows. Without a main window record the refresh is made as well.
    const WindowRecord* main = getWindowRecord(kMainWindowId);
    if (state && main != nullptr && main->zoom < 1.0f) {
        // The labels come back once the eye leaves the model (the zoom commands show it).
        showMenuToggle(kMenuAxes, onAxesLabels, 0);
        platformBeep();
        postMessage(1, "Axes labels only displayed~if eyepoint outside model.", 1);
        return;
    }
    refreshAllWindows();
}

// A toggle callback receives only the new state, so each axis needs its own function to supply its
// number, and its own address to be found by in kCaptionToggles.
void onCaptionX(int state) { onCaption(0, state); }
void onCaptionY(int state) { onCaption(1, state); }
void onCaptionZ(int state) { onCaption(2, state); }

void onEditAxesCaption() {
    PopupMenu* list = popupCreate("Edit XYZ caption");
    popupAddItem(list, "X", -1, 1);
    popupAddItem(list, "Y", -1, 2);
    popupAddItem(list, "Z", -1, 3);
    popupAddItem(list, "---", -1, kListKeySeparator);
    popupAddItem(list, "No selection", -1, kListKeyDone);
    const int choice = runCommandListOnce(list);
    // Whatever is not one of the three axis rows, "No selection" included, ends the command with
    // nothing changed.
    if (choice < 1 || choice > 3) return;
    const int axis = choice - 1;
    // The question is asked even when the axis already has a caption, which is how an existing
    // text gets replaced. Cancelling keeps both the old text and its switch.
    if (!askCaption(axis)) return;
    *captionSwitch(axis) = 1;
    // The change did not come through the toggle itself, so the AXES menu has to be told that the
    // caption is now on.
    showMenuToggle(kMenuAxes, kCaptionToggles[axis], 1);
    refreshAllWindows();
}

// ---------------------------------------------------------------- intervals and references

void onTickIntervalX(int, double value, const char*) { onTickInterval(0, value); }
void onTickIntervalY(int, double value, const char*) { onTickInterval(1, value); }
void onTickIntervalZ(int, double value, const char*) { onTickInterval(2, value); }
void onTickReferenceX(int, double value, const char*) { onTickReference(0, value); }
void onTickReferenceY(int, double value, const char*) { onTickReference(1, value); }
void onTickReferenceZ(int, double value, const char*) { onTickReference(2, value); }

// ---------------------------------------------------------------- reset

int resetAxesRow(int id) {
    // Settings and menu entries are changed here, but the windows are not redrawn: onResetAxes
    // does that once after all its rows, and any other caller must do it too.
    DisplaySettings& d = gDisplaySettings;
    ModelDependentSettings& m = gModelSettings;
    switch (id) {
        case 1:
            d.axes = 1;
            showMenuToggle(kMenuAxes, onAxes, 1);
            break;
        case 2:
            setAxesLineWidth(1);
            showMenuField(kMenuAxes, onAxesPixelWidth, 1);
            break;
        case 3:
            d.axeslabels = 1;
            showMenuToggle(kMenuAxes, onAxesLabels, 1);
            break;
        case 4:
            m.axeslabpixwid = 1;
            showMenuField(kMenuAxes, onLabelsPixelWidth, 1);
            break;
        case 5:
            m.axeslabsize = 2;
            showMenuField(kMenuAxes, onLabelsSize, 2);
            break;
        case 6:
            d.lattice = 0;
            showMenuToggle(kMenuAxes, onLattice, 0);
            break;
        case 7:
            m.latticepixwid = 2;
            showMenuField(kMenuAxes, onLatticePixelWidth, 2);
            break;
        case 8:
            // The coordinates are converted back only when local mode is on. The row returns 1
            // either way, so it counts as a reset.
            if (d.local) {
                leaveLocalCoordinates();
                showMenuToggle(kMenuAxes, onLocalMode, 0);
            }
            break;
        case 9:
        case 10:
        case 11: {
            const int axis = id - 9;
            // Leaves the axis as a refused entry does: a computed interval, not marked as typed.
            // Id 10 gives axis 1, so the Y range is used.
            gTickIntervalTyped[axis] = 0;
            gTickSettings.interval[axis] = getNiceInterval(gModelBounds.range[axis], 5);
            showMenuField(kMenuAxes, kIntervalFields[axis], gTickSettings.interval[axis]);
            break;
        }
        case 12:
        case 13:
        case 14:
            gTickSettings.reference[id - 12] = 0.0;
            showMenuField(kMenuAxes, kReferenceFields[id - 12], 0.0);
            break;
        case 15:
        case 16:
        case 17:
            // The display switch is left as it is; without a text nothing shows.
            d.axescaption[id - 15].clear();
            // With the text gone, switching this toggle on again makes onCaption ask for a new
            // one.
            showMenuToggle(kMenuAxes, kCaptionToggles[id - 15], 0);
            break;
        case 18:
            m.axescappixwid = 1;
            showMenuField(kMenuAxes, onCaptionPixelWidth, 1);
            break;
        case 19:
            m.axescapsize = 3;
            showMenuField(kMenuAxes, onCaptionSize, 3);
            break;
        default:
            // An unknown id changes nothing and does not count towards the redraw in onResetAxes.
            return 0;
    }
    return 1;
}

void onResetAxes() {
    PopupMenu* list = popupCreate("Reset axes");
    list->sticky = 1;
    list->multiSelect = 1;
    // Each row starts with state 0, unchecked; a checked row reads back as 1 below. Nothing is
    // reset while the list is up, so checks can still be changed.
    for (int id = 1; id <= 19; ++id) popupAddItem(list, kResetAxesRows[id - 1], 0, id);
    popupAddItem(list, "---", -1, kListKeySeparator);
    popupAddItem(list, "Reset all above", -1, kListKeyAllOn);
    popupAddItem(list, "Retain all above", -1, kListKeyAllOff);
    popupAddItem(list, "No more resets", -1, kListKeyDone);
    // Only "No more resets" ends the list; a click outside runs it again.
    while (runCommandList(list) != kListKeyDone) {
        // When lists cannot run, "No more resets" could not be chosen and the loop would not end.
        // The list is freed and the checked rows are dropped without a reset.
        if (!commandListsCanRun()) {
            popupFree(list);
            return;
        }
    }
    int reset = 0;
    for (int id = 1; id <= 19; ++id) {
        // Starts at 0 so that a row whose state is not filled in counts as unchecked.
        int state = 0;
        popupFindItem(list, id, &state, nullptr);
        // The bitwise form calls resetAxesRow for every checked row; a logical or would stop
        // calling it after the first one that returned 1.
        if (state == 1) reset |= resetAxesRow(id);
    }
    // Freed only now, because the loop above reads the check states from the list.
    popupFree(list);
    if (!reset) return;
    refreshAllWindows();
    redrawMenuIfShown(kMenuAxes);
}
