// The 3D cursor's state: its position, the two marks and the values measured from them, the
// surface query of the last snap, the distance-units choice, and the switch that shows it.
//
// Positions are model-local: world coordinates minus the model centre (gModelBounds.center),
// in double precision. The cursor's vue settings (shown flag, mark flags and positions,
// intervals) are kept where the vue reader and writer find them (gModelSettings.cursor3d,
// gDisplaySettings.curs3d...); this header is the one way the commands change them. Every
// position setter clears the surface query, recomputes the mark values and extends the
// active well to the cursor when that is asked for. Main thread only.
#pragma once

#include <string>

// The cursor position, model-local (the scene draws it; vue files store it plus the centre).
extern double gCursor3dPosition[3];

// What the last surface snap found under the pointer (the 3D cursor box shows it).
struct SurfaceQuery {
    int valid = 0;
    // By volume type 0 fault block, 1 zone, 2 property volume: the index (-1 none) and name.
    int volumeIndex[3] = {-1, -1, -1};
    std::string volumeName[3];
    std::string surfaceName;  // only when the primary model is a faces file
    float dip = 0.0f;         // degrees
    float dipAzimuth = 0.0f;
};
extern SurfaceQuery gSurfaceQuery;

// The values measured from the marks. With one mark set: the distance (in the chosen units)
// and the mark vector's plunge and bearing; with both: the marked plane's dip and dip
// azimuth in angle[0], angle[1] (the distance keeps its last value).
struct CursorMarkValues {
    double distance = 0.0;
    float angle[2] = {0.0f, 0.0f};
    // The mark a right press picked last (0 none, 1, 2); " Picked point snap" consumes it.
    int activeMark = 0;
};
extern CursorMarkValues gCursorMarks;

// ---- position ---------------------------------------------------------------------------------

// Set one model-local coordinate, or all three, then run the after-move steps.
void setCursor3dX(double x);
void setCursor3dY(double y);
void setCursor3dZ(double z);
void setCursor3dPosition(const double point[3]);
// The cursor clamped into the model box (model-local), as an axis pick or a vue file puts it.
double clampToModelBox(int axis, double value);

// ---- marks ------------------------------------------------------------------------------------

// The distance from the mark (mark 1 when set, else mark 2) to the cursor; with both model
// units known, in the chosen distance units (gDisplaySettings.volumeunits: 0 XY, 1 Z).
void updateMarkDistance();
// One mark: the plunge and compass bearing of the direction from the mark to the cursor,
// the plunge corrected for unlike XY and Z units.
void updateMarkVector();
// Both marks: dip and dip azimuth of the plane through mark 1, mark 2 and the cursor.
void updateMarkedPlane();
// Whether both model units are known (XY and Z codes, depth flag aside, not -1).
bool areModelUnitsKnown();

// ---- showing and scales --------------------------------------------------------------------------

// Shows (1) or hides the cursor and its box; redraw clears the frame-drawn mark and redraws
// every model window; rebuildMenus rebuilds VIEW, 3D CURSOR, 3D CURSOR OPTIONS and CAPTURE
// DATA once the menus are built, showing the current one again when it is among them.
void setCursor3dOn(int on, int rebuildMenus, int redraw);

// ---- the 3D CURSOR menu -----------------------------------------------------------------------------

// The X, Y and Z sliders from the position: X and Y as position + half range in local mode,
// else position + centre; Z as position + centre. Nothing until the menu is built.
void syncCursorSliders();
// One slider (0 X, 1 Y, 2 Z) to value; other axes do nothing.
void setCursorAxisSlider(int axis, double value);
// The world (X, Y local in local mode) coordinate the box and the sliders show for a
// model-local coordinate.
double cursorShownCoordinate(int axis, double local);
