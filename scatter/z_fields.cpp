// The choice of the Z columns of a data model.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "data/field_def.h"
#include "data/paths.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"

namespace {

// Shown by applyZFields when the chosen columns disagree in unit, just before the choice form is
// run again.
const char kUnitMismatch[] = "Error: Z field units~do not match! Please~reselect Z fields";

// A units code with the depth flag taken off a unit.
int unitWithoutDepth(int units) { return units > 0 ? (units & ~0x1000) : units; }

}  // namespace

// The order matters: a file of kind 71 without z answers 8 even when it has a time column, because
// that test comes before the time and unclaimed ones. 0 means there is nothing to choose from.
int CoordinateRole::checkZ() const {
    if (z != kNoColumn) return 7;
    if (owner->fileKind == 71) return 8;
    if (owner->time && owner->time->hasColumn()) return 7;
    if (owner->unclaimed && owner->unclaimed->hasZColumnCandidate()) return 7;
    return 0;
}

// The order is z, then time, then one entry per unclaimed field. The flags of parseZFieldNames and
// chooseZFields are parallel to this list, so the order must stay the same between calls.
std::vector<int> CoordinateRole::zCandidates() const {
    std::vector<int> candidates;
    if (z != kNoColumn) candidates.push_back(z);
    if (owner->time && owner->time->hasColumn()) candidates.push_back(owner->time->column);
    if (const UnclaimedFields* fields = owner->unclaimed.get()) {
        // A field that is no candidate still takes a place, as kNoColumn, so readers of the list
        // must skip such entries.
        for (int i = 0; i < fields->count(); ++i)
            candidates.push_back(fields->isZColumnCandidate(i) ? fields->columns[static_cast<size_t>(i)] : kNoColumn);
    }
    return candidates;
}

int CoordinateRole::parseZFieldNames(const char* text, std::vector<int>& flags) const {
    std::vector<int> candidates = zCandidates();
    flags.assign(candidates.size(), 0);
    if (text == nullptr) return 0;
    int marked = 0;
    const char* p = text;
    while ((p = std::strchr(p, '"')) != nullptr) {
        const char* close = std::strchr(p + 1, '"');
        if (close == nullptr) break;  // an unclosed quote ends the list
        std::string name(p + 1, close);
        for (size_t n = 0; n < candidates.size(); ++n) {
            const FieldDef* field = owner->column(candidates[n]);
            // A flag already set is skipped, so a name given twice counts once: with one field
            // "depth", the text "depth" "DEPTH" returns 1.
            if (field == nullptr || flags[n]) continue;
            if (strcasecmp(field->name.c_str(), name.c_str()) == 0) {
                flags[n] = 1;
                ++marked;
            }
        }
        p = close + 1;
    }
    return marked;
}

int CoordinateRole::chooseZFields(const int* position, std::vector<int>& flags) const {
    std::vector<int> candidates = zCandidates();
    flags.assign(candidates.size(), 0);
    ChoiceList list;
    list.title = std::string("Z fields for \"") + getBaseName(owner->path.c_str()) + "\":";
    list.multiSelect = true;
    list.checkOnClick = true;
    int rows = 0;
    for (size_t n = 0; n < candidates.size(); ++n) {
        const FieldDef* field = owner->column(candidates[n]);
        if (field == nullptr) continue;
        // The row's key is the index in the candidate list, not the row number, because candidates
        // without a field get no row.
        list.add("   " + field->name, 0, static_cast<int>(n));
        ++rows;
    }
    scatterChooseListForm(list, rows);
    list.addMultiSelectEnd();
    int key = 0;
    do {
        key = scatterRunChoiceListAt(list, position);
        // All flags are rewritten after each run of the list, so a row that was picked and then
        // cleared ends as 0.
        for (const ChoiceRow& row : list.rows) {
            if (row.key >= 0 && static_cast<size_t>(row.key) < flags.size()) flags[static_cast<size_t>(row.key)] = row.state == 1;
        }
    } while (key != kChoiceDone);
    int chosen = 0;
    for (int flag : flags) chosen += flag;
    return chosen;
}

// Returns 7 with zColumns, zPicks and zCount filled, 0 when nothing was chosen, or another status
// of checkZ. The three are emptied first, so a cancelled choice leaves no old columns behind.
int CoordinateRole::applyZFields(const char* requestedNames, const int* position) {
    zColumns.clear();
    zPicks.clear();
    zCount = 0;
    auto useOnly = [&](int column) {
        zColumns.assign(1, column);
        zPicks.assign(1, 1);
        zCount = 1;
        return 7;
    };
    if (owner->hasFourCornerOrVector()) return useOnly(z);
    int status = checkZ();
    if (status != 7) return status;
    const bool hasTime = owner->time && owner->time->hasColumn();
    const bool hasCandidate = owner->unclaimed && owner->unclaimed->hasZColumnCandidate();
    // A .path or .pdat file takes its z column; a file whose only choice is z takes it too.
    // (A .path file without z chooses among the others, as any file does.)
    if (z != kNoColumn && (owner->fileKind == 71 || owner->fileKind == 69 || (!hasTime && !hasCandidate)))
        return useOnly(z);
    std::vector<int> candidates = zCandidates();
    if (z == kNoColumn) {
        int count = 0;
        int only = kNoColumn;
        for (int candidate : candidates) {
            if (candidate == kNoColumn) continue;
            ++count;
            only = candidate;
        }
        if (count == 1) return useOnly(only);
    }
    bool useRequested = requestedNames != nullptr;
    for (;;) {
        std::vector<int> flags;
        int chosen = useRequested ? parseZFieldNames(requestedNames, flags) : 0;
        // Requested names that match no candidate lead to the form, not to a failure.
        if (chosen == 0) chosen = chooseZFields(position, flags);
        if (chosen == 0) return 0;
        for (size_t n = 0; n < candidates.size(); ++n) {
            if (flags[n] && candidates[n] != kNoColumn) zColumns.push_back(candidates[n]);
        }
        // Every Z column with a unit must have the first one's unit (depth or not).
        int unit = -1;
        bool agree = true;
        for (int column : zColumns) {
            int code = unitWithoutDepth(owner->column(column)->units);
            if (code == -1) continue;
            if (unit == -1) unit = code;
            else if (code != unit) agree = false;
        }
        if (agree) break;
        zColumns.clear();
        scatterBeep();
        scatterShowPrompt(1, kUnitMismatch);
        // Without this the same names would be parsed again and fail on their units forever.
        useRequested = false;
    }
    zCount = static_cast<int>(zColumns.size());
    zPicks.assign(zColumns.size(), 1);
    // A chosen z column is only a Z column from now on.
    if (z != kNoColumn && std::find(zColumns.begin(), zColumns.end(), z) != zColumns.end()) z = kNoColumn;
    return 7;
}
