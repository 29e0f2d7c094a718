// The menus whose entries follow the loaded data files and the active edit file.
#pragma once

#include <vector>

// MAIN (its " Earthquake Foci" button), MANIPULATE, ZONE, POST DATA, CAPTURE DATA, COLOR,
// EDIT DATA, ANIMATION, WELL POSITIONING, 3D CURSOR and EARTHQUAKE FOCI, in menu order: what
// they enable, show or offer depends on the data files, so every change of the list or of the
// active edit file rebuilds them all, the menu on show included.
const std::vector<int>& dataFileMenus();
