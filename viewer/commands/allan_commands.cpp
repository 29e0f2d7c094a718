// The ALLAN FAULT menu's commands.
#include "viewer/commands/allan_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "model/faces.h"
#include "model/surf.h"
#include "viewer/commands/command_lists.h"
#include "viewer/menus/list_rows.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/menus/scroll_menu.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/dir_listing.h"

namespace {

// Menu numbers as the menu calls take them. The code asks isMenuBuilt before it sets a slider or
// radio in either menu.
constexpr int kAllanMenu = 16;
constexpr int kColorMenu = 8;

// ---------------------------------------------------------------- the switch lists

// One check row of a switch list.
struct SwitchRow {
    std::string label;
    // Identifies the row when its state is read back and tells the apply function what the row
    // stands for: a zone number or a position in the eligible faults. It must be unique within a
    // list and differ from the kListKey codes of the fixed rows.
    int key;
    int state;
};

// A multi-select list of switch rows (a pop-up or, beyond a page, the scroll list). The
// rows' states are read back into rows after each choice.
class SwitchList {
public:
    // The row count passed to the list includes the five fixed rows added below; adding another
    // fixed row means raising the 5.
    SwitchList(const std::string& title, const std::vector<SwitchRow>& rows, const char* allOn, const char* allOff)
        : list_(title.c_str(), static_cast<int>(rows.size()) + 5, 1, 1, (title + ":").c_str()), rows_(rows) {
        for (const SwitchRow& row : rows) list_.addRow(row.label.c_str(), row.state, row.key);
        list_.addFixed("---", -1, kListKeySeparator);
        list_.addFixed("   Immediate update", 0, kListKeyImmediateUpdate);
        list_.addFixed(allOn, -1, kListKeyAllOn);
        list_.addFixed(allOff, -1, kListKeyAllOff);
        list_.addFixed("No more selections", -1, kListKeyDone);
    }

    int run() { return list_.run(); }
    int state(int key) const { return list_.state(key); }
    std::vector<SwitchRow>& rows() {
        // States are fetched by key, not by position, and anything other than 1 becomes 0, so
        // apply functions can compare them directly with switches holding 0 or 1.
        for (SwitchRow& row : rows_) row.state = state(row.key) == 1 ? 1 : 0;
        return rows_;
    }

private:
    CheckList list_;
    std::vector<SwitchRow> rows_;
};

// Runs a switch list: apply takes the rows over after "No more selections", or after every
// choice while immediate update is on. A click outside ends the list without taking over.
void runSwitchList(const std::string& title, const std::vector<SwitchRow>& rows, const char* allOn,
                   const char* allOff, const std::function<void(const std::vector<SwitchRow>&)>& apply) {
    // One list object serves the whole loop, so the checks made in one run are still there in the
    // next.
    SwitchList list(title, rows, allOn, allOff);
    for (;;) {
        const int key = list.run();
        // The separator's key is also the answer to a click outside. Choices already applied by
        // immediate update stay in force.
        if (key == kListKeySeparator) break;
        const bool immediate = list.state(kListKeyImmediateUpdate) == 1;
        // Switching immediate update itself applies nothing, but "all on" and "all off" do while
        // it is on. "No more selections" applies once more even if nothing changed since, so apply
        // must tolerate receiving the same rows twice.
        if (key == kListKeyDone || (immediate && key != kListKeyImmediateUpdate)) apply(list.rows());
        if (key == kListKeyDone) break;
    }
}

void redrawAll() {
    gFrameDrawn = 0;
    redrawModelWindows(-1);
}

// The zone rows of the colour and zone lists, from the highest zone down. Zone n is keyed n
// and its switch stands at n - 1, the zone's index, as the zone switches and the drawing
// read them.
std::vector<SwitchRow> zoneRows(const int* switches) {
    std::vector<SwitchRow> rows;
    // The clamp bounds the reads of switches[zone - 1] below. With 3 zones the rows are 3, 2, 1
    // and read switches 2, 1, 0.
    const int count = std::clamp(gZoneSwitches.zoneCount, 0, kMaxZoneSwitches);
    for (int zone = count; zone >= 1; --zone) {
        const char* name = nullptr;
        // Without a faces model or a zone name the row shows the number alone. The name is cut to
        // 256 characters so that it fits the label buffer together with the number.
        if (gFacesModel != nullptr) name = FaceGetVolTypeName(gFacesModel, kVolSlotZones, zone - 1);
        char label[320];
        if (name != nullptr && name[0] != '\0')
            std::snprintf(label, sizeof label, "   %d)     %.256s", zone, name);
        else
            std::snprintf(label, sizeof label, "   %d)", zone);
        rows.push_back({label, zone, switches[zone - 1] != 0 ? 1 : 0});
    }
    return rows;
}

// The Allan property-levels slider and radios of a built menu put to the current range.
void showAllanRangeInMenu() {
    const int slider = gMenuRoles.allanPropertyLevels;
    // The vue keywords and the reset can arrive before the menu is built or without a slider in
    // it; the settings then hold the range by themselves.
    if (!isMenuBuilt(kAllanMenu) || slider < 0) return;
    const int values[2] = {0, 0};
    const double reals[2] = {0.0, 0.0};
    // The range travels as level indices; the value and real arrays passed along are just zeros.
    const int indices[2] = {gFacesDisplaySettings.allanLowerIndex, gFacesDisplaySettings.allanUpperIndex};
    menuSetRangeSlider(kAllanMenu, slider, 0, 0, values, reals, 1, indices);
    // Radio 0 is inside and radio 1 outside, the reverse of allanSide, where 1 means inside.
    menuSelectRadio(kAllanMenu, 0, gFacesDisplaySettings.allanSide ? 0 : 1);
}

}  // namespace

// ---------------------------------------------------------------- the faults

std::vector<int> allanEligibleFaults() {
    std::vector<int> faults;
    if (gFacesModel == nullptr) return faults;
    for (int i = 0; i < gFacesModel->surfaceCount; ++i) {
        const Surf& surface = gFacesModel->surfaces[i];
        // Only the low four bits of surfaceClass are compared, so other bits do not exclude a
        // fault. Unnamed surfaces are left out, which lets the callers below use the name without
        // a null check.
        if ((surface.surfaceClass & 0xF) != 0 || surface.name == nullptr || surface.name[0] == '\0') continue;
        faults.push_back(i);
    }
    return faults;
}

int allanFaultCount() { return static_cast<int>(allanEligibleFaults().size()); }

const std::vector<double>& allanPropertyLevels() { return gPropertySetState.levels; }

int setAllanShownFaults(const std::vector<int>& shownSurfaces) {
    // Filtering goes through the eligible faults, so the result is in model order and free of
    // repeats and of surfaces that are not eligible. With 2, 5, 7 eligible, a request for 7, 2, 9
    // stores 2, 7 and returns -1.
    const std::vector<int> eligible = allanEligibleFaults();
    std::vector<int> shown;
    for (int surface : eligible)
        if (std::find(shownSurfaces.begin(), shownSurfaces.end(), surface) != shownSurfaces.end())
            shown.push_back(surface);
    FacesDisplaySettings& d = gFacesDisplaySettings;
    d.allanSurfaces = shown;
    // Hiding every plane leaves fault colouring as it is; only showing one clears it. Without
    // eligible faults this branch is always taken, so the state cannot become 1 by comparing two
    // empty lists.
    if (shown.empty()) {
        d.allanFaults = 0;
    } else {
        d.allanFaults = shown.size() == eligible.size() ? 1 : -1;
        // Allan planes and fault colouring exclude each other.
        d.faultColor = 0;
    }
    return d.allanFaults;
}

void onAllanFaultDisplay() {
    // Row keys are positions in this vector, and the apply function refers to it, so it has to
    // stay unchanged until the list ends.
    const std::vector<int> eligible = allanEligibleFaults();
    if (eligible.empty()) {
        beep();
        postMessage(0, "Error: no eligible faults~for Allan fault planes!", 1);
        return;
    }
    std::vector<std::string> names;
    for (int surface : eligible) names.push_back(gFacesModel->surfaces[surface].name);
    const FacesDisplaySettings& d = gFacesDisplaySettings;
    std::vector<SwitchRow> rows;
    // The rows appear in the order sortNameIndices gives, but each keeps its unsorted position as
    // key, so eligible[row.key] finds the right surface whatever the display order.
    for (int position : sortNameIndices(names)) {
        const int surface = eligible[position];
        // State 1 means all faults and does not consult the surface list; the list decides only
        // for a partial display.
        const int shown = d.allanFaults == 1 ||
                          (d.allanFaults != 0 &&
                           std::find(d.allanSurfaces.begin(), d.allanSurfaces.end(), surface) != d.allanSurfaces.end());
        rows.push_back({"     " + names[position], position, shown ? 1 : 0});
    }
    runSwitchList("Display Allan faults", rows, "Select all above", "Unselect all above",
                  [&](const std::vector<SwitchRow>& chosen) {
                      // The complete set is rebuilt from the checked rows on each apply, so
                      // unchecked faults disappear without separate handling.
                      std::vector<int> shown;
                      for (const SwitchRow& row : chosen)
                          if (row.state) shown.push_back(eligible[row.key]);
                      // Shown planes switch fault colouring off: COLOR shows property / zone
                      // colouring again.
                      if (setAllanShownFaults(shown) != 0 && isMenuBuilt(kColorMenu))
                          menuSelectRadio(kColorMenu, 0, 1);
                      // The rebuild has to be requested before the redraw, which would otherwise
                      // draw from the old display list.
                      setDisplayListRebuild(kMainWindowId, 1);
                      redrawAll();
                  });
}

void onAllanPropertyColors() {
    // The rows are checked for property colours (the switch 0).
    int inverted[kMaxZoneSwitches + 1];
    // A stored 1 means zone colours while a checked row means property colours, so the rows get an
    // inverted copy and the apply function inverts the answer again.
    for (int zone = 0; zone <= kMaxZoneSwitches; ++zone) inverted[zone] = gZoneSwitches.allanZoneColors[zone] ? 0 : 1;
    runSwitchList("Display Allan property colors", zoneRows(inverted), "All Allan property colors",
                  "All Allan zone colors", [](const std::vector<SwitchRow>& chosen) {
                      bool changed = false;
                      for (const SwitchRow& row : chosen) {
                          // Keys are zone numbers from 1 and the switches start at 0, so zone 3 is
                          // stored at index 2.
                          const int zone = row.key - 1;
                          const int zoneColor = row.state ? 0 : 1;
                          if (gZoneSwitches.allanZoneColors[zone] == zoneColor) continue;
                          gZoneSwitches.allanZoneColors[zone] = zoneColor;
                          // A new colour choice for a zone that is not drawn is stored but needs
                          // no rebuild, since the display list holds nothing of that zone.
                          if (gZoneSwitches.allanZoneShown[zone]) changed = true;
                      }
                      if (changed) setDisplayListRebuild(kMainWindowId, 1);
                      if (gFacesDisplaySettings.allanFaults != 0) redrawAll();
                  });
}

void onAllanZoneDisplay() {
    runSwitchList("Display Allan zones", zoneRows(gZoneSwitches.allanZoneShown), "Select all above",
                  "Unselect all above", [](const std::vector<SwitchRow>& chosen) {
                      bool changed = false;
                      for (const SwitchRow& row : chosen) {
                          const int zone = row.key - 1;
                          // Skipping equal states is what lets the closing "No more selections"
                          // after immediate updates end without another rebuild and redraw.
                          if (gZoneSwitches.allanZoneShown[zone] == row.state) continue;
                          gZoneSwitches.allanZoneShown[zone] = row.state;
                          changed = true;
                      }
                      if (!changed) return;
                      // The rebuild is requested even with no Allan fault shown, so the new zones
                      // are right once planes are switched on; only the redraw is saved.
                      setDisplayListRebuild(kMainWindowId, 1);
                      if (gFacesDisplaySettings.allanFaults != 0) redrawAll();
                  });
}

void applyAllanFaultsSwitch(int on) {
    const std::vector<int> eligible = allanEligibleFaults();
    // A model without eligible faults keeps its present state, even when the switch is off.
    if (eligible.empty()) return;
    setAllanShownFaults(on ? eligible : std::vector<int>());
    // This only marks the display list; unlike the menu callbacks it leaves the redraw to the
    // caller.
    setDisplayListRebuild(kMainWindowId, 1);
}

void applyAllanLabels(const std::vector<std::string>& names) {
    // Starting from an empty set makes the names replace the earlier choice; if none matches, all
    // planes are hidden.
    std::vector<int> shown;
    for (int surface : allanEligibleFaults()) {
        const std::string name = gFacesModel->surfaces[surface].name;
        for (const std::string& wanted : names) {
            // Comparing lengths first rules out partial matches and keeps wanted[i] in range in
            // the loop below.
            if (wanted.size() != name.size()) continue;
            bool same = true;
            for (size_t i = 0; i < name.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(name[i])) ==
                       std::tolower(static_cast<unsigned char>(wanted[i]));
            // Faults with the same name are all taken. A name given twice adds its surface twice,
            // which setAllanShownFaults reduces to one.
            if (same) shown.push_back(surface);
        }
    }
    setAllanShownFaults(shown);
    setDisplayListRebuild(kMainWindowId, 1);
}

int allanLevelIndexOfValue(double value) {
    const std::vector<double>& levels = allanPropertyLevels();
    const int count = static_cast<int>(levels.size());
    // The search expects ascending levels. With levels 10, 20, 30 the value 5 gives 0, 10 gives 1,
    // 15 gives 2, 30 gives 3 and 31 gives 4.
    if (count == 0 || value < levels.front()) return 0;
    if (value > levels.back()) return count + 1;
    for (int i = 0; i < count; ++i)
        if (value <= levels[i]) return i + 1;
    // Ordinary values have returned by now; a NaN fails every comparison and ends here.
    return count + 1;
}

void setAllanLevelRange(int lower, int upper) {
    // Position 0 is "min" and count + 1 is "max", so 3 levels allow 0 to 4, and a request for -2
    // to 9 becomes 0 to 4. Each end is clamped by itself, without comparing the two.
    const int top = static_cast<int>(allanPropertyLevels().size()) + 1;
    gFacesDisplaySettings.allanLowerIndex = std::clamp(lower, 0, top);
    gFacesDisplaySettings.allanUpperIndex = std::clamp(upper, 0, top);
    showAllanRangeInMenu();
    setDisplayListRebuild(kMainWindowId, 1);
}

// ---------------------------------------------------------------- the level range

namespace {

void afterRangeChange() {
    // The rebuild is requested even while no plane is shown, so planes switched on later use the
    // new range and side.
    setDisplayListRebuild(kMainWindowId, 1);
    // With no Allan fault shown nothing on screen changes.
    if (gFacesDisplaySettings.allanFaults != 0) redrawAll();
}

}  // namespace

void setAllanLevelMin(double value) {
    // The slider hands over a position among the levels as a double, not a property value, so it
    // is cast and not looked up with allanLevelIndexOfValue.
    gFacesDisplaySettings.allanLowerIndex = static_cast<int>(value);
    afterRangeChange();
}

void setAllanLevelMax(double value) {
    gFacesDisplaySettings.allanUpperIndex = static_cast<int>(value);
    afterRangeChange();
}

void onAllanInside() {
    // Only the setting changes here; the radios are set from code in showAllanRangeInMenu, for
    // changes that do not come from the menu.
    gFacesDisplaySettings.allanSide = 1;
    afterRangeChange();
}

void onAllanOutside() {
    gFacesDisplaySettings.allanSide = 0;
    afterRangeChange();
}

// ---------------------------------------------------------------- reset

void resetAllanGroup(int group) {
    FacesDisplaySettings& d = gFacesDisplaySettings;
    switch (group) {
    case 1:
        // The surface list and the state are cleared together, as they must agree. Fault colouring
        // is not touched.
        d.allanSurfaces.clear();
        d.allanFaults = 0;
        break;
    case 2:
        // 1 gives zone colours, and the whole array is filled, so zones beyond the current count
        // are reset too.
        std::fill(std::begin(gZoneSwitches.allanZoneColors), std::end(gZoneSwitches.allanZoneColors), 1);
        break;
    case 3:
        std::fill(std::begin(gZoneSwitches.allanZoneShown), std::end(gZoneSwitches.allanZoneShown), 1);
        break;
    case 4:
        d.allanLowerIndex = 0;
        // The full span from "min" to "max", taken from the levels as they are now: 0 to 4 with 3
        // levels. The menu is updated afterwards so that it shows the new values.
        d.allanUpperIndex = static_cast<int>(allanPropertyLevels().size()) + 1;
        d.allanSide = 1;
        showAllanRangeInMenu();
        break;
    // An unknown group returns before the rebuild request, so it has no effect at all.
    default: return;
    }
    setDisplayListRebuild(kMainWindowId, 1);
}

void onResetAllanFaults() {
    PopupMenu* menu = popupCreate("Reset Allan Faults");
    menu->multiSelect = 1;
    menu->sticky = 1;
    // The order of the rows is the order of the groups in resetAllanGroup, since row i gets key i
    // + 1; change both together.
    static const char* const kRows[4] = {"   Allan Fault Display", "   Allan Property / Zone Colors",
                                         "   Allan Zone Display", "   Allan Property Display"};
    for (int i = 0; i < 4; ++i) popupAddItem(menu, kRows[i], 0, i + 1);
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "Reset all above", -1, kListKeyAllOn);
    popupAddItem(menu, "Retain all above", -1, kListKeyAllOff);
    popupAddItem(menu, "No more resets", -1, kListKeyDone);
    // The cursor is read once, before the loop, so the pop-up comes back at the same place after
    // each choice.
    const int x = getCursorPositionNow(0), y = getCursorPositionNow(1);
    int key;
    do key = popupRun(menu, x, y);
    while (key != kListKeyDone && key != kListKeySeparator);
    bool reset = false;
    // Nothing is reset while the list is open. The checks are read only after "No more resets",
    // and they must be read before popupFree releases the menu.
    if (key == kListKeyDone) {
        for (int group = 1; group <= 4; ++group) {
            int state = 0;
            popupFindItem(menu, group, &state, nullptr);
            if (state != 1) continue;
            resetAllanGroup(group);
            reset = true;
        }
    }
    popupFree(menu);
    // Leaving without a checked row costs no redraw. Otherwise one redraw serves all groups,
    // because resetAllanGroup itself only requests the rebuild.
    if (!reset) return;
    redrawAll();
    // The menu is shown anew only if it is the current one, so a reset does not bring it up over
    // another menu.
    if (gCurrentMenu == kAllanMenu) showMenu(kAllanMenu, 0);
}
