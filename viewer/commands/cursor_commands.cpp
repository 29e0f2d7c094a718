// The 3D CURSOR and 3D CURSOR OPTIONS commands.
#include "viewer/commands/cursor_commands.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "scatter/edit_state.h"
#include "scatter/model_data.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/menu_widgets.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_value_bounds.h"

// Carries out the commands of the 3D cursor's two menus. Where a value or state can be refused,
// the check comes before the change, and the field or toggle is put back to the setting in force;
// otherwise the command writes gDisplaySettings and redraws. Cursor moves go through the setters
// of cursor3d.h, so the mark values follow, and then bring the sliders into step. Menu elements
// are looked up by label when needed, except the scale-bar colours, which are found by their place
// at the end of the options fields.
const int kScalebarColorReset[4][3] = {{210, 0, 0}, {0, 100, 20}, {0, 0, 220}, {255, 255, 255}};

namespace {

constexpr int kCursorMenu = 19;
constexpr int kOptionsMenu = 20;

bool cursorShown() { return gModelSettings.cursor3d != 0; }

void redraw() {
    gFrameDrawn = 0;
    redrawModelWindows(-1);
}

void redrawWhenShown() {
    if (cursorShown()) redraw();
}

void refuse(const char* message) {
    beep();
    postMessage(1, message, 1);
}

template <typename Elements>
int findByLabel(const Elements& elements, int count, const char* label) {
    // The search stops at the smaller of the menu's count and the container's size, so a count
    // that is too large cannot index past the end. The whole label must match, leading spaces
    // included; -1 means no such element.
    for (int i = 0; i < count && i < static_cast<int>(elements.size()); ++i) {
        if (elements[i].label == label) return i;
    }
    return -1;
}

// A value field of a menu shows a value again (the one in force after a refusal).
void showField(int menu, const char* label, int intValue, double realValue) {
    const int element = findByLabel(gMenuPanels[menu].fields, gMenuCounts[menu].fields, label);
    if (element >= 0) setMenuFieldValue(menu, element, intValue, realValue, nullptr);
}

// A toggle of a menu shows a state (redrawn when its menu is on show).
void showToggle(int menu, const char* label, int state) {
    const int element = findByLabel(gMenuPanels[menu].toggles, gMenuCounts[menu].toggles, label);
    if (element < 0) return;
    gMenuPanels[menu].toggles[element].state = state;
    if (gCurrentMenu == menu) drawMenuSwitch(2, element);
}

void showMenuAgain(int menu) {
    if (gCurrentMenu == menu && isMenuBuilt(menu)) showMenu(menu, 0);
}

void moveCursorAxis(int axis, double value) {
    // Inverse of cursorShownCoordinate, so the two must change together. With X centre 2000 and
    // half range 500, a value of 2100 gives local 100; in local mode 600 gives the same 100. Z
    // uses the centre in both modes.
    double local = value - gModelBounds.center[axis];
    if (axis < 2 && gDisplaySettings.local) local = value - gModelBounds.plusHalfRange[axis];
    if (axis == 0) setCursor3dX(local);
    if (axis == 1) setCursor3dY(local);
    if (axis == 2) setCursor3dZ(local);
    syncCursorSliders();
    redrawWhenShown();
}

void onMark(int which, int state) {
    DisplaySettings& d = gDisplaySettings;
    int& flag = which == 1 ? d.curs3dmark1 : d.curs3dmark2;
    double* position = which == 1 ? d.curs3dmark1pos : d.curs3dmark2pos;
    if (!cursorShown()) {
        refuse("Turn on 3D cursor~before marking");
        showToggle(kCursorMenu, which == 1 ? " Mark1" : " Mark2", flag);
        return;
    }
    // Flag and position are written before the setter below, because its after-move step reads
    // both to choose and compute the mark values. Clearing a mark keeps its old position in the
    // settings.
    flag = state ? 1 : 0;
    if (flag) std::copy(gCursor3dPosition, gCursor3dPosition + 3, position);
    // The cursor stays where it is; the call is there to recompute the mark values. It gets a
    // local copy because std::copy does not allow the destination to start inside its source
    // range, as it would if gCursor3dPosition itself were passed.
    const double here[3] = {gCursor3dPosition[0], gCursor3dPosition[1], gCursor3dPosition[2]};
    setCursor3dPosition(here);
    redraw();
    if (isMenuBuilt(kCursorMenu)) initMenu(kCursorMenu, 0);
    showMenuAgain(kCursorMenu);
}

void onInterval(bool xy, double value) {
    DisplaySettings& d = gDisplaySettings;
    // XY is limited by the longer of the two sides: with X range 1000 and Y range 400, the range
    // test lets 700 through and refuses 1200. A value equal to the range gets through.
    const double range = xy ? std::max(gModelBounds.range[0], gModelBounds.range[1]) : gModelBounds.range[2];
    const char* label = xy ? " XY" : " Z";
    const double inForce = xy ? d.curs3dxytickint : d.curs3dztickint;
    if (value <= 0.0) {
        refuse(xy ? "XY interval must be > 0" : "Z interval must be > 0");
        showField(kCursorMenu, label, 0, inForce);
        return;
    }
    if (value > range) {
        refuse(xy ? "XY interval must be~< XY range" : "Z interval must be~< Z range");
        showField(kCursorMenu, label, 0, inForce);
        return;
    }
    // An interval so fine that the scale bar would carry more ticks than the view draws.
    const char* key = xy ? "curs3dxytickint" : "curs3dztickint";
    if (!settingRangeRule(key, value).empty()) {
        showField(kCursorMenu, label, 0, inForce);
        command_support::refuseOutsideRange(key, value, xy ? "XY interval" : "Z interval");
        return;
    }
    if (xy) {
        d.curs3dxytickint = value;
    } else {
        d.curs3dztickint = value;
    }
    // One flag covers both intervals, so typing either one ends automatic mode for the other as
    // well.
    if (d.curs3dautoints) {
        d.curs3dautoints = 0;
        showToggle(kCursorMenu, " Automatic intervals", 0);
    }
    redrawWhenShown();
}

// The colour field of a scale bar (X, Y, Z, gap) and component (red, green, blue): the twelve
// colour fields end the options menu's fields in that order.
int scalebarColorField(int bar, int component) {
    // Counted back from the end, so a field added after the twelve colours would shift every
    // result. With 20 fields, first is 8: Y green is 8 + 3 + 1 = 12 and gap blue is 8 + 9 + 2 =
    // 19, the last. With fewer than 12 fields the result is -1.
    const int first = gMenuCounts[kOptionsMenu].fields - 12;
    return first >= 0 ? first + 3 * bar + component : -1;
}

void setScalebarColor(int bar, int component, int value) {
    DisplaySettings& d = gDisplaySettings;
    int* colors[4] = {d.curs3dxaxesrgb, d.curs3dyaxesrgb, d.curs3dzaxesrgb, d.curs3dgaprgb};
    colors[bar][component] = std::max(0, std::min(255, value));
    // A value beyond 0..255 is kept at its end: the field shows the component in force.
    if (colors[bar][component] != value) {
        const int field = scalebarColorField(bar, component);
        if (field >= 0) setMenuFieldValue(kOptionsMenu, field, colors[bar][component], 0.0, nullptr);
    }
    if (cursorShown() && d.curs3daxes) redraw();
}

}  // namespace

// ---- the 3D CURSOR menu ------------------------------------------------------------------------------

void setCursorX(double value) { moveCursorAxis(0, value); }
void setCursorY(double value) { moveCursorAxis(1, value); }
void setCursorZ(double value) { moveCursorAxis(2, value); }

void onCursorPlanes(int state) {
    gDisplaySettings.cursorcue3d = state ? 1 : 0;
    // Turning the planes on shows the cursor too. Its own redraw is left out because the one below
    // draws both changes in a single pass.
    if (state && !cursorShown()) setCursor3dOn(1, 1, 0);
    redraw();
}

void onSubdivideCursor3d(int state) {
    gDisplaySettings.curs3dsubdivide = state ? 1 : 0;
    redrawWhenShown();
}

void onSurfaceSnap(int state) {
    gDisplaySettings.snaptosurf = state ? 1 : 0;
    gSurfaceQuery.valid = 0;
    if (!cursorShown()) setCursor3dOn(1, 1, 1);
}

void onPickedPointSnap() {
    const DisplaySettings& d = gDisplaySettings;
    const char* message = nullptr;
    if (gCursorMarks.activeMark == 1 || gCursorMarks.activeMark == 2) {
        const bool first = gCursorMarks.activeMark == 1;
        // A picked mark comes before the data point and is used up here, so the next call goes on
        // to the data point unless a mark is picked again. This path needs no active edit file.
        gCursorMarks.activeMark = 0;
        setCursor3dPosition(first ? d.curs3dmark1pos : d.curs3dmark2pos);
        message = first ? "3D cursor moved to~1st mark position." : "3D cursor moved to~2nd mark position.";
    } else if (gActiveEditFile == nullptr) {
        refuse("Error: data file not~currently selected.");
        return;
    } else if (gDataEditPick.point == nullptr) {
        refuse("Error: a data point~must be picked before~3D cursor can be snapped.");
        return;
    } else {
        const DataPoint* point = gDataEditPick.point;
        const ModelData* model = point->line != nullptr ? point->line->owner : nullptr;
        const ZValue* z = point->coordinates != nullptr ? point->coordinates->currentZ() : nullptr;
        // The links from the point to its line, model and current Z can each be null, and a
        // missing Z gives no height to move to. The test comes before the cursor is switched on,
        // so a refusal changes nothing.
        if (model == nullptr || z == nullptr || z->missing) {
            refuse("Error: a data point~must be picked before~3D cursor can be snapped.");
            return;
        }
        if (!cursorShown()) setCursor3dOn(1, 1, 0);
        // Adding the model's origin gives world coordinates, and taking off the box centre makes
        // them model-local. With x = 120, origin 2000 and centre 2100 the result is 20.
        const double local[3] = {point->coordinates->x + model->origin[0] - gModelBounds.center[0],
                                 point->coordinates->y + model->origin[1] - gModelBounds.center[1],
                                 z->value + model->origin[2] - gModelBounds.center[2]};
        setCursor3dPosition(local);
        message = "3D cursor moved to~picked data point.";
    }
    syncCursorSliders();
    redraw();
    showMenuAgain(kCursorMenu);
    postMessage(0, message, 1);
}

void onMark1(int state) { onMark(1, state); }
void onMark2(int state) { onMark(2, state); }

void onCursorIntervalXY(int, double value, const char*) { onInterval(true, value); }
void onCursorIntervalZ(int, double value, const char*) { onInterval(false, value); }

void refreshCursorTickFields() {
    const DisplaySettings& d = gDisplaySettings;
    if (!d.curs3dautoints || !isMenuBuilt(kCursorMenu)) return;
    const int xy = findByLabel(gMenuPanels[kCursorMenu].fields, gMenuCounts[kCursorMenu].fields, " XY");
    const int z = findByLabel(gMenuPanels[kCursorMenu].fields, gMenuCounts[kCursorMenu].fields, " Z");
    if (xy < 0 || z < 0) return;
    // Called after every frame: the menu is drawn again only when a shown interval changed.
    const std::string before = gMenuPanels[kCursorMenu].fields[xy].shownText + "|" + gMenuPanels[kCursorMenu].fields[z].shownText;
    setMenuFieldValue(kCursorMenu, xy, 0, d.curs3dxytickint, nullptr);
    setMenuFieldValue(kCursorMenu, z, 0, d.curs3dztickint, nullptr);
    const std::string after = gMenuPanels[kCursorMenu].fields[xy].shownText + "|" + gMenuPanels[kCursorMenu].fields[z].shownText;
    // The comparison uses the text as shown, so a change too small to alter the displayed digits
    // does not draw the menu again.
    if (after != before) showMenuAgain(kCursorMenu);
}

void onAutomaticIntervals(int state) {
    gDisplaySettings.curs3dautoints = state ? 1 : 0;
    // Turning automatic mode off keeps both intervals at their present values, so no redraw is
    // asked for.
    if (state) redrawWhenShown();
}

// ---- the 3D CURSOR OPTIONS menu --------------------------------------------------------------------------

void onScalebarMarkersWhite(int state) {
    gDisplaySettings.curs3daxtickwhite = state ? 1 : 0;
    redrawWhenShown();
}

void onCursor3dPixelWidth(int, double, const char*) {
    DisplaySettings& d = gDisplaySettings;
    PopupMenu* menu = popupCreate("Select cursor pixel width:");
    char row[16];
    for (int width = 1; width <= 6; ++width) {
        // The star marks the width in force. Each row's id is the width itself, so the answer can
        // be stored directly.
        std::snprintf(row, sizeof row, width == d.curs3dpixwid ? "*   %d" : "    %d", width);
        popupAddItem(menu, row, -1, width);
    }
    popupAddItem(menu, "---", -1, -100);
    popupAddItem(menu, "No selection", -1, -101);
    const int choice = popupRunAtPointer(menu);
    // The separator and "No selection" have negative ids, so this one range test turns them away
    // along with any other answer that is not a width.
    if (choice < 1 || choice > 6) return;
    d.curs3dpixwid = choice;
    showField(kOptionsMenu, " 3D cursor pixel width", choice, 0.0);
    // The width is already stored at this point and stays stored; with shading on, the command
    // only warns and skips the redraw.
    if (d.curs3dshade) {
        refuse("Warning: Disable 3D cursor~shading to effect pixel~width change");
        return;
    }
    redrawWhenShown();
}

void onScalebarMarkerSize(int, double value, const char*) {
    DisplaySettings& d = gDisplaySettings;
    if (value < 0.0) {
        beep();
        showPrompt(1, "Tick scale factor~must be >= 0.0!");
        showField(kOptionsMenu, " Scalebar marker size factor", 0, d.curs3daxtickscale);
        return;
    }
    if (!settingRangeRule("curs3daxtickscale", value).empty()) {
        showField(kOptionsMenu, " Scalebar marker size factor", 0, d.curs3daxtickscale);
        command_support::refuseOutsideRange("curs3daxtickscale", value, "Tick scale factor");
        return;
    }
    d.curs3daxtickscale = value;
    redrawWhenShown();
}

void setScalebarRedX(int value, double, const char*) { setScalebarColor(0, 0, value); }
void setScalebarGreenX(int value, double, const char*) { setScalebarColor(0, 1, value); }
void setScalebarBlueX(int value, double, const char*) { setScalebarColor(0, 2, value); }
void setScalebarRedY(int value, double, const char*) { setScalebarColor(1, 0, value); }
void setScalebarGreenY(int value, double, const char*) { setScalebarColor(1, 1, value); }
void setScalebarBlueY(int value, double, const char*) { setScalebarColor(1, 2, value); }
void setScalebarRedZ(int value, double, const char*) { setScalebarColor(2, 0, value); }
void setScalebarGreenZ(int value, double, const char*) { setScalebarColor(2, 1, value); }
void setScalebarBlueZ(int value, double, const char*) { setScalebarColor(2, 2, value); }
void setScalebarRedGap(int value, double, const char*) { setScalebarColor(3, 0, value); }
void setScalebarGreenGap(int value, double, const char*) { setScalebarColor(3, 1, value); }
void setScalebarBlueGap(int value, double, const char*) { setScalebarColor(3, 2, value); }

// Writes the setting and its menu element but does not redraw; onResetCursorOptions does that once
// after the last row. A row outside 0 to 7 does nothing.
void resetCursorOption(int row) {
    DisplaySettings& d = gDisplaySettings;
    switch (row) {
    case 0:
        d.curs3dshade = 1;
        showToggle(kOptionsMenu, " Shade 3D cursor", 1);
        break;
    case 1:
        d.curs3dpixwid = kCursorPixelWidthReset;
        showField(kOptionsMenu, " 3D cursor pixel width", kCursorPixelWidthReset, 0.0);
        break;
    case 2:
        d.curs3daxes = 1;
        showToggle(kOptionsMenu, " 3D cursor scalebar", 1);
        break;
    case 3:
        d.curs3daxtickscale = kScalebarMarkerSizeReset;
        showField(kOptionsMenu, " Scalebar marker size factor", 0, kScalebarMarkerSizeReset);
        break;
    case 4:
    case 5:
    case 6:
    case 7: {
        // Row less 4 indexes both this table and kScalebarColorReset, so their orders must agree:
        // row 6 gives 2, the Z bar, with reset colour {0, 0, 220}.
        int* colors[4] = {d.curs3dxaxesrgb, d.curs3dyaxesrgb, d.curs3dzaxesrgb, d.curs3dgaprgb};
        std::copy(kScalebarColorReset[row - 4], kScalebarColorReset[row - 4] + 3, colors[row - 4]);
        for (int c = 0; c < 3; ++c) {
            const int field = scalebarColorField(row - 4, c);
            if (field >= 0) setMenuFieldValue(kOptionsMenu, field, kScalebarColorReset[row - 4][c], 0.0, nullptr);
        }
        break;
    }
    default:
        break;
    }
}

void onResetCursorOptions() {
    static const char* const kRows[8] = {"   Cursor shading",   "   Cursor pixel width",        "   Cursor scalebar",
                                         "   Scalebar disk size factor", "   X scalebar color", "   Y scalebar color",
                                         "   Z scalebar color", "   Scalebar gap color"};
    PopupMenu* menu = popupCreate("Reset cursor options");
    menu->multiSelect = 1;
    menu->sticky = 1;
    // Ids are row + 1, so the rows take 1 to 8 and stay clear of the negative ids below. The texts
    // in kRows must keep the order of the cases in resetCursorOption.
    for (int row = 0; row < 8; ++row) popupAddItem(menu, kRows[row], 0, row + 1);
    popupAddItem(menu, "---", -1, -100);
    popupAddItem(menu, "Reset all above", -1, -104);
    popupAddItem(menu, "Retain all above", -1, -105);
    popupAddItem(menu, "No more resets", -1, -101);
    // The list stays open while rows are checked; "No more resets" applies them, the
    // separator or a press outside leaves everything as it was.
    int choice = 0;
    do {
        // Any other answer runs the list again at the pointer's present position, including the
        // ids of the two "all above" entries.
        choice = popupRun(menu, getCursorPositionNow(0), getCursorPositionNow(1));
    } while (choice != -101 && choice != -100);
    bool any = false;
    if (choice == -101) {
        for (int row = 0; row < 8; ++row) {
            int state = 0;
            // The check states are read from the popup, so this has to happen before popupFree. A
            // checked item with id 5 is row 4, the X scale bar colour.
            if (popupFindItem(menu, row + 1, &state, nullptr) != nullptr && state == 1) {
                resetCursorOption(row);
                any = true;
            }
        }
    }
    popupFree(menu);
    if (any && cursorShown()) {
        redraw();
        showMenuAgain(kOptionsMenu);
    }
}
