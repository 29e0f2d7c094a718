// The help pages of the menu elements (the pages themselves are still to come).
#include "viewer/menus/menu_help.h"

void showElementHelp(int) {}
