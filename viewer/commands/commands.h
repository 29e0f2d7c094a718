// The commands behind the menus: picking, the 3D cursor, resets, slicing, edited data.
//
// Picking and the 3D cursor live in picking.h and cursor3d.h; the data edits are not built
// yet.
#pragma once

#include <vector>

// Frees the faces model and removes the temporary sliced copy of an unsliced faces file.
void freeFacesModel();
// Full-screen mode (the " Full screen mode" toggle).
extern int gFullScreen;
// " Full screen mode": the main model window maximised (1) or restored (0). Refused with a
// beep from a clone window (the toggle springs back); in deferred mode switching on waits
// for " Redraw" (screen_commands.cpp).
void setFullScreen(int on);
// gFullScreen takes on and the main model window follows, whichever window the last event
// came from; while drawing is held (deferred mode, a vue read) switching on waits until it
// is back. The vue reader's " Full screen mode".
void switchFullScreen(int on);
// A switch to full screen held back while drawing was held: done once drawing is back (a
// vue read's end); in deferred mode it still waits for " Redraw".
void applyPendingFullScreen();
// The main model window maximised or restored as gFullScreen says (at the end of deferred
// drawing, which held a switch back, and when stereo takes the full screen).
void applyFullScreen();
// The viewer's commands behind the hooks of the shell, the scene and the vue reader: full
// screen, the 3D CURSOR interval fields, the AXES " Labels" toggle, the " Stereo3D mode"
// toggle and the WELL POSITIONING reset. Part of installProgramHooks
// (viewer/shell/startup.h).
void installCommandHooks();
// The projection factors of perspective (1) or orthographic (0) viewing: the faces drawing's
// depth step becomes 0.996 or 0.9999 and the zoom of every model window is multiplied by
// 0.85 x 0.1 / 40 or by its inverse (through setZoom). The perspective switch is left alone.
void setPerspectiveZoom(int state);
// A zoom of the other projection's for the same picture: zoom in the orthographic projection
// taken to perspective (state 1) or the reverse (state 0), kept within the zoom's range.
float projectionZoom(float zoom, int state);

// Picks (viewer/commands/picking.h): the nearest surface under the window point (y up)
// moves the 3D cursor while the button is held; the cursor's axes; the cursor's marks.
// Non-zero on a hit.
int pickSurfacePoint(int x, int y, int button, int flag);
int pickCursorAxis(int x, int y);
int pickCursorMark(int x, int y);
// Whether surface snapping or the cursor-axis pick is on for middle-button presses.
int isSurfaceSnapOn();
int isCursorAxisPickOn();
// Whether the 3D cursor's marks are shown.
int areCursorMarksShown();

// The data file chosen in the data menus (gActiveEditFile): whether there is one and its
// edit mode (0 none, 2 digitize, 1 and 3 to 7 edits of a picked point or line).
int hasActiveEditFile();
int activeEditMode();
// The data-edit pick at a window point (above 0 when a point was edited); the digitising
// of a point at a picked surface position.
int handleDataEditPick(int x, int y);
void digitizeAtCursor();
// Selection-mode picking in the current model window: beginPick enters selection mode with
// a pick box of boxSize pixels around the window point (y up) and the window's model
// projection (a rotated frame's rotation is part of it); the caller then draws under GL
// names (glLoadName). endPick leaves selection mode and gives the name of every hit,
// nearest first; a full buffer of 5000 words is read as 1250 hits.
void beginPick(int x, int y, int boxSize, int useFrameRotation);
std::vector<unsigned> endPick();

// 1 when the kind tag of a faces model (null: none) is one of the kinds chosen by the bits:
// 0 "fenc", 1 "2grd", 2 "3grd", 3 "merg", 4 "extr", 5 "fly", 6 "flyf", 7 "seq"; else 0.
int hasFileKindTag(const char* tag, int bits);

// Resets after a load or a reset command (flag as the callers pass it): colour keys,
// palettes and each model's colour mode; the 3D cursor; the draped and planar images; the
// well-positioning settings; the colour-key type chosen by the kind of the current file.
// With flag 1 the menu that shows the settings is rebuilt. setDefaultColorKey does nothing yet.
void resetColors(int flag);
void resetCursor3d(int flag);
void resetDrapedImages(int flag);
void resetWellPositioning(int flag);
// The display defaults of the current primary model: every zone shown with no Z contours,
// chair cut on, in zone colours or property colours by the model's kind (a faces file by
// its kind tag and property volumes; flag decides for kinds without a rule); Z contours
// over the model's Z extent at a nice interval of twelve steps, their colours spread; every
// fault block shown; the outlines, their widths and colours at their start; the zone names
// refreshed. With flag the ZONE menu is rebuilt.
void setDefaultColorKey(int flag);
// The zone and fault-block names taken again from the faces model (nothing without one).
void refreshZoneNames();
// "Reset attributes": the state of the load (Z exaggeration, extents of a data-file
// primary, colour tables, model ranges, slices under arbitrary slicing, double buffering,
// the menus), with full-screen mode kept as it is.
void restoreLoadedState();
// The faces model's property colours back to the table named "defaults", spread over its
// levels; the faces display list is rebuilt.
void resetPropertyColors();
// Whether colour kind 0 property, 1 zone, 2 Z, 3 feature, 4 time or 5 uniform data applies to
// the loaded models: the faces model by its volume types (property volumes; zones or fault
// blocks, which also take Z colours), the 3D grid (property; zones when it has them), a 2D
// grid's mesh (Z) and the data files by the colour modes they support (any data file takes
// Z and uniform colours). 1 or 0; 0 for another kind.
int isColorKindAvailable(int kind);

// For a menu command whose work is not built yet: posts "<what>:~not available yet" on the
// prompt line and changes nothing else.
void postNotAvailableYet(const char* what);
