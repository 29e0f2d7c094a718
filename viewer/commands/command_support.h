// Small helpers the menu commands share: the menus' existence, rebuilding menus and showing
// the current one, a toggle set back after a refusal, and the refusal itself.
#pragma once

#include <initializer_list>

namespace command_support {

// Whether the menus have been built (the MAIN menu exists).
bool menusExist();
// Rebuilds the menus given (keep: the arrow steps set on a built menu carry over) and
// shows the current menu again; nothing before the menus exist.
void rebuildMenus(std::initializer_list<int> menus, int keep);
// Sets the toggle of that label in the menu to state and redraws it when the menu is on
// show; nothing when the menu has no such toggle.
void setToggleByLabel(int menu, const char* label, int state);
// A refusal: a beep and the error message in the slot.
void refuse(const char* text, int slot);
// Whether value lies outside the range of the setting that vue keyword key carries (the
// range its writer and reader keep too). When it does: a beep and "<what>~must be <rule>"
// on the prompt line ("Zoom~must be <= 1e+06"), and true; the caller leaves the setting.
bool refuseOutsideRange(const char* key, double value, const char* what);

}  // namespace command_support
