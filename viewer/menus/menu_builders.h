// The builders of the 24 menus, one per menu number: each fills its menu's panel through
// the element adders (viewer/menus/menu_records.h) and returns the result of its last adder.
// A builder never draws. initMenu runs them through gMenuBuilders.
//
// Every builder except MAIN's reads SV_DISABLE_SENSITIVITY when it runs and enables every
// element while it is set (STEREO's entries that need stereo excepted); SCREEN and OUTPUT read SV_PADKEY_REMAP when they run; POST DATA reads
// SV_DATAPOINT_CLIP once, at its first build.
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
// The ANIMATION menu's " Run 3D grid animation" (0) and " Pause animation" (1) toggles: their
// indices among the menu's toggles, -1 before the menu is built.
extern int gAnimationToggles[2];
int buildAxesMenu();
int buildImageMenu();
// The images the IMAGE menu was last built with (loadedMenuImages), -1 before its first build.
extern int gImageMenuImages;
int buildAllanMenu();
int buildWellPositioningMenu();
int buildGrid3dMenu();
int buildCursor3dMenu();
int buildCursorOptionsMenu();
int buildEarthquakeMenu();
int buildFlowVectorMenu();
int buildStereoMenu();

// Forgets POST DATA's reading of SV_DATAPOINT_CLIP, so that the next build reads it again
// (for tests: the program reads it once per run).
void forgetDataPointClipSetting();
// Installs what the view and well-display commands show in the menus (the VIEW fields and
// dials, POST DATA's well-display toggle).
void installMenuCommandHooks();
// Sets MANIPULATE's X, Y and Z cut sliders (two- and three-handle) to the cuts the menu
// slices: the 3D grid's own cut indices when slicing acts on the grid, else the scene's
// cuts (by index on stepped sliders). MANIPULATE is drawn again when it is on show; nothing
// while it is not built. Called after a cut was dragged in a model window.
void setManipulateCutSliders();
// Sets the 3D GRID menu's slider of the planar slice on axis (0 X, 1 Y, 2 Z) to the loaded
// grid's planar position and, when that menu is on show, draws the slider and its value box
// again. Nothing without a grid or while the menu is not built. Called when a planar slice
// moved without the slider (a plane drag in a model window, a sweep of the ANIMATION menu).
void setGrid3dPlaneSlider(int axis);
