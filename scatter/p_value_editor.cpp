// The P value list editor.
#include "scatter/p_value_editor.h"

#include <cmath>
#include <string>

#include "data/strings.h"
#include "scatter/scatter_hooks.h"

namespace {

// A typed answer counts as a number only when all of it is one finite number.
bool readFiniteNumber(const std::string& text, double* value) {
    double read = 0.0;
    if (!parseDouble(text.c_str(), &read) || !std::isfinite(read)) return false;
    *value = read;
    return true;
}

// The marks of the value rows as the user left them.
std::vector<int> valueMarks(const ChoiceList& menu, size_t count) {
    std::vector<int> marks(count, 0);
    for (const ChoiceRow& row : menu.rows) {
        if (!row.fixed && row.key >= 0 && static_cast<size_t>(row.key) < count) marks[row.key] = row.state == 1;
    }
    return marks;
}

bool anyMarked(const std::vector<int>& marks) {
    for (int mark : marks) {
        if (mark) return true;
    }
    return false;
}

}  // namespace

ChoiceList buildPValueMenu(const std::vector<double>& values, const ChoiceList* previous) {
    ChoiceList menu;
    if (previous != nullptr) menu.firstShownRow = previous->firstShownRow;
    menu.title = "Edit P values";
    menu.scrolling = true;
    menu.visibleRows = 12;
    menu.multiSelect = true;
    menu.checkOnClick = true;
    for (size_t i = 0; i < values.size(); ++i) {
        menu.add("   " + formatReal(values[i], 6), 0, static_cast<int>(i));
    }
    menu.add("Select all P values", -1, kChoiceAllOn, true);
    menu.add("Deselect all P values", -1, kChoiceAllOff, true);
    menu.add("Remove selected P values", -1, kPValueRemoveMarked, true);
    menu.add("---", -1, kChoiceSeparator, true);
    menu.add("Add P values", -1, kPValueAdd, true);
    menu.add("Reset P values", -1, kPValueReset, true);
    menu.add("---", -1, kChoiceSeparator, true);
    menu.add("Cancel", -1, kPValueCancel, true);
    menu.add("Done", -1, kChoiceDone, true);
    return menu;
}

void insertPValue(std::vector<double>& values, double x) {
    size_t at = 0;
    for (; at < values.size(); ++at) {
        if (isNearlyEqual(values[at], x)) return;
        if (values[at] > x) break;
    }
    values.insert(values.begin() + static_cast<long>(at), x);
}

void removeMarkedPValues(std::vector<double>& values, const std::vector<int>& marks) {
    std::vector<double> kept;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i >= marks.size() || !marks[i]) kept.push_back(values[i]);
    }
    values.swap(kept);
}

int editPValueList(std::vector<double>& values, const std::vector<double>& defaults, int* resetFlag) {
    // Every showing of the list opens where the first one did and scrolled as the last one
    // was left, so the list is redrawn in place after each change.
    const int position[2] = {scatterCursorPosition(0), scatterCursorPosition(1)};
    int changed = 0;
    bool cancelled = false;
    ChoiceList menu = buildPValueMenu(values);
    for (;;) {
        const int key = scatterRunChoiceListAt(menu, position);
        if (key == kPValueRemoveMarked) {
            removeMarkedPValues(values, valueMarks(menu, values.size()));
            menu = buildPValueMenu(values, &menu);
            changed = 1;
        } else if (key == kPValueAdd) {
            // The list stays on the screen, "Add P values" lit, and shows each value typed.
            scatterShowChoiceListAt(menu, position, kPValueAdd);
            for (;;) {
                std::optional<std::string> answer = scatterPromptText("Enter P value (press~<return> when done):", 1);
                if (!answer) break;
                double x = 0.0;
                if (!readFiniteNumber(*answer, &x)) continue;
                insertPValue(values, x);
                menu = buildPValueMenu(values, &menu);
                scatterShowChoiceListAt(menu, position, kPValueAdd);
                changed = 1;
            }
            scatterCloseChoiceList();
        } else if (key == kPValueReset) {
            values = defaults;
            menu = buildPValueMenu(values, &menu);
            changed = 2;
        } else if (key == kPValueCancel) {
            scatterShowPrompt(1, "P list editing cancelled.");
            cancelled = true;
            break;
        } else if (key == kChoiceDone) {
            const std::vector<int> marks = valueMarks(menu, values.size());
            if (anyMarked(marks)) {
                removeMarkedPValues(values, marks);
                changed = 1;
            }
            scatterShowPrompt(1, "");
            break;
        }
        // Any other answer (all on, all off, a separator) shows the list again as it is.
    }
    if (resetFlag != nullptr) *resetFlag = changed == 2 ? 1 : 0;
    return !values.empty() && changed != 0 && !cancelled ? 1 : 0;
}
