// The builders of the 24 menus, one per menu number: each fills its menu's panel through
// the element adders (viewer/menus/menu_records.h) and returns the result of its last adder.
// A builder never draws. initMenu runs them through gMenuBuilders.
//
// MAIN gives its title, the "Menus" heading, the separator and the exit entries (the
// " Exit" button on Esc and its keyboard-only twin on Ctrl+Q); its list of menus and the
// other 23 menus are not built yet: they set their titles only.
#pragma once

int buildMainMenu();
int buildManipulateMenu();
int buildViewMenu();
int buildZoneMenu();
int buildFileMenu();
int buildPostDataMenu();
int buildCaptureMenu();
int buildScreenMenu();
int buildColorMenu();
int buildOutputMenu();
int buildEditDataMenu();
int buildLightingMenu();
int buildTransparencyMenu();
int buildAnimationMenu();
int buildAxesMenu();
int buildImageMenu();
int buildAllanMenu();
int buildWellPositioningMenu();
int buildGrid3dMenu();
int buildCursor3dMenu();
int buildCursorOptionsMenu();
int buildEarthquakeMenu();
int buildFlowVectorMenu();
int buildStereoMenu();
