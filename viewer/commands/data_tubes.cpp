// The tubes of EDIT DATA's "Data Line Tubes": " Select tubes" offers to create or edit,
// delete, or show and hide the tubes around the active edit file's lines.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "data/strings.h"
#include "scatter/line_tube.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/data_menu_support.h"
#include "viewer/shell/log_file.h"

namespace {

// Runs the tube dialogs: tubeMenu checks the active edit file and hands over to creating, deleting
// or toggling. Each of these collects the eligible lines, shows them in a multi-select list and
// applies the answer by row index, so the vector of lines must keep its order until the states are
// read back. The tube hangs off its DataLine, and a null pointer there means the line has none.
// The radius 1e20 is a marker, not a size: it stands for radii taken from the points' radius
// column.
constexpr double kRadiusFromColumn = 1e20;

// Lines that can carry a tube: named, with at least two points.
std::vector<DataLine*> tubeLines(const ModelData& file) {
    std::vector<DataLine*> lines;
    if (file.lines == nullptr) return lines;
    for (DataLine* line = file.lines->next; line != nullptr && line != file.lines && !line->isSentinel(); line = line->next) {
        if (!line->name.has()) continue;
        const DataPoint* first = line->firstPoint();
        // The end point is a marker behind the last real point, so a line with a single point has
        // it as first->next and is left out.
        if (first != nullptr && first->next != nullptr && first->next != line->endPoint()) lines.push_back(line);
    }
    return lines;
}

// Lines that carry a tube, named or not.
std::vector<DataLine*> linesWithTubes(const ModelData& file) {
    std::vector<DataLine*> lines;
    if (file.lines == nullptr) return lines;
    for (DataLine* line = file.lines->next; line != nullptr && line != file.lines && !line->isSentinel(); line = line->next) {
        // No test of the name here, so that a tube on an unnamed line can still be hidden or
        // deleted; its row just has a blank label.
        if (line->tube != nullptr) lines.push_back(line);
    }
    return lines;
}

std::string lineName(const DataLine& line) { return line.name.has() ? line.name.get() : ""; }

// A multi-select list of lines: a pop-up titled popupTitle when the rows fit one page, else a
// scrolling list titled scrollTitle; run until "No more selections".
ChoiceList runLineList(const char* popupTitle, const char* scrollTitle, const std::vector<std::string>& labels,
                       const std::vector<int>& states) {
    // Each row's key is its index in labels, which lets callers pair stateOf(i) with their own
    // lines[i]. The states vector must be at least as long as labels, since it is read at the same
    // indexes.
    ChoiceList menu;
    const int count = static_cast<int>(labels.size());
    menu.title = scatterChooseListForm(menu, count + 4) ? popupTitle : scrollTitle;
    menu.multiSelect = true;
    menu.checkOnClick = true;
    for (int i = 0; i < count; ++i) menu.add(labels[i], states[i], i);
    menu.addMultiSelectEnd();
    scatterRunMultiSelect(menu);
    return menu;
}

// The radius of the new tubes: 1e20 for the file's radius column; none when cancelled.
std::optional<double> askTubeRadius(const ModelData& file) {
    const bool column = hasRadiusColumn(file);
    if (column) {
        const std::optional<std::string> use = scatterPromptText("Use radius field in file? (y/n) >", 0);
        // Only the first letter counts, so "yes" and "Y" both choose the column. An empty,
        // cancelled or other answer falls through to the typed radius.
        if (use && !use->empty() && ((*use)[0] == 'y' || (*use)[0] == 'Y')) return kRadiusFromColumn;
    }
    const std::optional<std::string> typed = scatterPromptText("Please enter radius of~tube(s), then press <return>:", 0);
    double radius = 0.0;
    const bool read = typed && readWholeNumber(*typed, &radius);
    // With a radius column, an unreadable or cancelled entry is reported as a cancellation;
    // without one it is reported as an invalid radius below. A number that reads but is 0 or
    // negative ends up there in both cases.
    if (column && !read) {
        scatterPostMessage(1, "Add tube cancelled.", 1);
        return std::nullopt;
    }
    // A tube of no radius is never made, whether or not the file offered its column.
    if (!read || !(radius > 0.0)) {
        scatterPostMessage(1, "Invalid radius. Add tube~cancelled.", 1);
        return std::nullopt;
    }
    return radius;
}

}  // namespace

std::string tubeRadiusText(const DataLine& line) {
    if (line.tube == nullptr) return std::string();
    double radius = line.tube->radius;
    // An exact comparison is meant here, as the marker is a fixed constant and not a computed
    // value.
    if (radius == kRadiusFromColumn) {
        const DataPoint* first = line.firstPoint();
        if (first == nullptr || first->symbol == nullptr) return "varies";
        radius = first->symbol->doubleValue(kSlotRadius);
        // Every point must have a symbol record and exactly the first point's radius: 2, 2, 2
        // shows the number, while 2, 2, 3 or a point without the record shows "varies".
        for (const DataPoint* point = first; point != nullptr && point != line.endPoint(); point = point->next) {
            if (point->symbol == nullptr || point->symbol->doubleValue(kSlotRadius) != radius) return "varies";
        }
    }
    char text[64];
    // %f rounds to six decimals, so 2.5 is written as 2.500000 before its trailing zeros are
    // trimmed.
    std::snprintf(text, sizeof text, "%f", radius);
    std::string shown = text;
    trimTrailingZeros(shown);
    return shown;
}

void tubeMenu() {
    ModelData* file = activeDataModel();
    const char* refusal = nullptr;
    if (file == nullptr) {
        refusal = "Error: A data file is~not currently selected.";
    } else {
        if (!hasLineOrWellId(*file)) refusal = "Error: data file missing~wellid or lineid fields.";
        // This test runs even when the one above has already refused, and its text replaces the
        // earlier one when both apply.
        if (selectedZColumns(*file) > 1) refusal = "Error: Tube display not allowed~when multiple Z fields~selected.";
    }
    if (refusal != nullptr) {
        refuseWith(refusal);
        return;
    }
    ChoiceList menu;
    menu.title = "Tube Operations:";
    menu.add("Create / Edit tubes", 0, 1);
    menu.add("Delete tubes", 0, 2);
    menu.add("Toggle tube display", 0, 3);
    menu.addNoSelectionEnd();
    scatterShowPrompt(0, "Select entry from popup menu:");
    // The keys compared below are the third arguments given to menu.add; the two special keys
    // stand for leaving without a choice.
    const int key = scatterRunChoiceListAt(menu, nullptr);
    if (key == 1) createEditTubes();
    if (key == 2) deleteTubes();
    if (key == 3) toggleTubeDisplay();
    if (key == kChoiceDone || key == kChoiceSeparator) scatterPostMessage(1, "No selection", 1);
}

void createEditTubes() {
    ModelData* file = activeDataModel();
    if (file == nullptr) return;
    const std::vector<DataLine*> lines = tubeLines(*file);
    std::vector<std::string> labels;
    for (DataLine* line : lines) {
        // Lines that already have a tube show its present radius, but no row starts checked:
        // picking such a line builds its tube again with the new radius.
        labels.push_back("     " + lineName(*line) + (line->tube != nullptr ? "   (" + tubeRadiusText(*line) + ")" : ""));
    }
    const ChoiceList menu = runLineList("Create / Edit tubes:", "Add / Edit tube:", labels, std::vector<int>(lines.size(), 0));
    std::vector<DataLine*> chosen;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (menu.stateOf(static_cast<int>(i)) == 1) chosen.push_back(lines[i]);
    }
    // An empty selection ends the command before any radius is asked for.
    if (chosen.empty()) return;
    const std::optional<double> radius = askTubeRadius(*file);
    if (!radius) return;

    const int cursor = scatterSetCursorShape(20);
    scatterShowPrompt(1, "Generating tubes...");
    bool built = false, clipped = false, lacking = false;
    int withoutRadius = 0;
    std::string firstWithoutRadius;
    // One radius serves all chosen lines, and a line that fails does not stop the rest unless its
    // status is 0. Status 5 is a built tube; 2, 3 and 4 are kinds of failure gathered for a single
    // report at the end.
    for (DataLine* line : chosen) {
        const int status = line->buildTube(*radius);
        const std::string name = lineName(*line);
        if (status == 0) {
            // Status 0 gives up the lines still waiting. Tubes built before it stay, so they are
            // drawn now, and the cursor is put back here because the return skips the later
            // restore.
            if (built) redrawAllModelWindows();
            scatterSetCursorShape(cursor);
            return;
        }
        if (status == 2) {
            if (isLogging()) logLinef("Lineid %s: tube failed. Clipped during creation.", name.c_str());
            clipped = true;
        } else if (status == 3) {
            // Only the first name is kept, since the report quotes a name only when exactly one
            // line failed this way.
            if (withoutRadius++ == 0) firstWithoutRadius = name;
        } else if (status == 4) {
            if (isLogging()) logLinef("Lineid %s: tube failed. Two adjacent points require valid radius.", name.c_str());
            lacking = true;
        } else if (status == 5) {
            built = true;
        }
    }
    if (built) {
        // The next draw rebuilds every tube against the scene's current range box.
        file->changeRequests |= 16;
        redrawAllModelWindows();
    }
    scatterSetCursorShape(cursor);

    std::string report;
    // Only one message is shown, picked in the order lacking, clipped, without radius. With one
    // clipped line and two without a radius, only the clipping is reported. For the first two
    // kinds the wording also depends on whether any tube was built.
    if (lacking) {
        report = built ? "Warning: One or more tubes~had no valid point radii~and are omitted." : "Error: No valid point~radii found in line.";
    } else if (clipped) {
        report = built ? "Warning: One or more tubes~radii exceed data range~and are not visible."
                       : "Error: Specified radii for~tubes exceed data range~and are not visible.";
    } else if (withoutRadius == 1) {
        report = "Error: Tube with lineid~\"" + firstWithoutRadius + "\"~omitted due to missing radius.";
    } else if (withoutRadius > 1) {
        report = "Error: tubes omitted where~radii not specified.";
    }
    if (report.empty()) {
        scatterShowPrompt(1, "");
    } else {
        scatterBeep();
        scatterShowPrompt(1, report);
    }
}

void toggleTubeDisplay() {
    ModelData* file = activeDataModel();
    if (file == nullptr) return;
    const std::vector<DataLine*> lines = linesWithTubes(*file);
    std::vector<std::string> labels;
    std::vector<int> states;
    for (DataLine* line : lines) {
        labels.push_back("     " + lineName(*line));
        // The rows start with the present display state, so leaving a row alone keeps its tube as
        // it is.
        states.push_back(line->tube->shown ? 1 : 0);
    }
    const ChoiceList menu = runLineList("Display tubes:", "Display tubes:", labels, states);
    bool changed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int state = menu.stateOf(static_cast<int>(i));
        // A negative state gives no answer for the row, and an equal one changes nothing. Skipping
        // both means the message and the redraw come only after a real change.
        if (state < 0 || state == lines[i]->tube->shown) continue;
        lines[i]->tube->shown = state;
        changed = true;
    }
    if (!changed) return;
    scatterPostMessage(0, "Tubes toggled", 1);
    redrawAllModelWindows();
}

void deleteTubes() {
    ModelData* file = activeDataModel();
    if (file == nullptr) return;
    const std::vector<DataLine*> lines = linesWithTubes(*file);
    std::vector<std::string> labels;
    for (DataLine* line : lines) labels.push_back("     " + lineName(*line));
    const ChoiceList menu = runLineList("Delete tubes:", "Delete tubes:", labels, std::vector<int>(lines.size(), 0));
    bool deleted = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (menu.stateOf(static_cast<int>(i)) != 1) continue;
        delete lines[i]->tube;
        // Must follow the delete: the other routines here take a non-null pointer as a live tube
        // and would read freed memory.
        lines[i]->tube = nullptr;
        deleted = true;
    }
    if (!deleted) return;
    scatterPostMessage(0, "Tubes deleted and memory~freed.", 1);
    redrawAllModelWindows();
}
