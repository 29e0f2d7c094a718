// The columns of a data model offered for picking and editing: which are listed in the
// data-query box of a picked point and offered to the edit prompts, in the order the
// "Select fields for display" list gathers them, with their defaults.
#pragma once

#include <vector>

#include "scatter/scatter_hooks.h"

class ModelData;

// The list offers at most this many columns.
constexpr int kMaxPickFieldEntries = 1024;

// One offered column: its header index, the pick switch it owns (in its role group) and the
// switch's default.
struct PickFieldEntry {
    int column = -1;
    int* pick = nullptr;
    int defaultPick = 0;
};

// The model's columns with pick switches in the gathering order: coordinates (x, y and z
// only as real columns of the file, lineid, then the Z columns unless a four-corner or
// vector file has no real z), disk, focal mechanism (only when some loaded data model has
// all six axes), four-corner, feature colour and id, property, the 27 symbol attributes,
// time (unless it is the property column), vector, well deviation, unclaimed. At most
// kMaxPickFieldEntries; the number of set switches through *selected.
std::vector<PickFieldEntry> gatherPickFields(ModelData& model, int* selected);
// The list "Select fields for display": rows sorted by column name ignoring case, each
// checked by its switch and keyed by its place in entries; a pop-up when they fit one page,
// else a scrolling list of one page.
ChoiceList buildPickFieldMenu(const ModelData& model, const std::vector<PickFieldEntry>& entries);
// Checks every entry's row by its default switch (the list stays open).
void resetPickFieldDefaults(ChoiceList& menu, const std::vector<PickFieldEntry>& entries);
// Runs the list until "No more selections" ("Reset to defaults" shows the defaults) and
// writes the rows' states back into exactly the entries offered. The number of set switches
// afterwards.
int choosePickFields(ModelData& model, int* before);
