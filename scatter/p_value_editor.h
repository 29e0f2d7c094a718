// The editor of a property's level list (the P values that colour a property by level): a
// scrolling list of the values in which the user marks values to remove, types new ones or
// goes back to the default levels.
//
// The list runs through the scattered-data hooks (scatter/scatter_hooks.h), so it needs no
// viewer; every change shows the list again at the place where it was first opened,
// scrolled as the user left it, and it stays on the screen while values are typed. The
// caller's list is changed in place while the user works, also when the editor is then
// cancelled: callers pass a copy.
#pragma once

#include <vector>

struct ChoiceList;

// Keys of the editor's own rows.
enum : int {
    kPValueRemoveMarked = 1000,
    kPValueAdd = 1001,
    kPValueReset = 1002,
    kPValueCancel = -102,
};

// Runs the editor on values (ascending). Returns 1 when the edited list is to be applied:
// it is not empty, something was changed and the editor was not cancelled; else 0.
// *resetFlag (when given) is set when the last change was "Reset P values".
int editPValueList(std::vector<double>& values, const std::vector<double>& defaults, int* resetFlag);
// The list "Edit P values": one unchecked row per value (6 significant digits) keyed by its
// index, then the editor's fixed rows. Built in place of previous (when given), it keeps
// previous's scroll place.
ChoiceList buildPValueMenu(const std::vector<double>& values, const ChoiceList* previous = nullptr);
// Inserts x before the first greater value (or at the end) unless a nearly equal value is
// already there.
void insertPValue(std::vector<double>& values, double x);
// Keeps the values whose mark is not set, in their order (a missing mark counts as unset).
void removeMarkedPValues(std::vector<double>& values, const std::vector<int>& marks);
