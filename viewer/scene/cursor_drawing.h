// The 3D cursor in the scene: its symbol (a cross of lines or of shaded cylinders), the
// shaded planes through it, the red markers on the model box's edges, the dashed scale bars
// from the cursor to the box faces with their ruler disks, the two marks and the yellow
// triangle between the cursor and the marks.
//
// Everything is drawn in scene coordinates (relative to the model centre, the box from minus
// to plus the half ranges); the scene's transform applies the Z exaggeration, so lengths
// along Z that must look like lengths along X and Y are divided by it. The settings are the
// cursor's vue keywords in gDisplaySettings (curs3d...), the cursor position
// gCursor3dPosition and the scales updateCursorScales measures. Main thread only; the model
// window's context must be current.
#pragma once

// The selected cursor mark (0 none, 1 or 2), drawn white; set by the mark pick and reset by
// the scene before the cursor is drawn while gFrameDrawn is set.
extern int gSelectedCursorMark;

// The three shaded yellow planes through the cursor across the whole model box.
void drawShadedCursor();
// The whole cursor; the box-edge markers only when edgeMarkers is not 0 (the scene passes
// axespixwid).
void drawCursor3d(int edgeMarkers);
// One mark each, in its colour (white when selected) and the mark's radius.
void drawCursorMark1();
void drawCursorMark2();

// ---- counts of the scale bars (for the drawing and its tests) ------------------------------------

// The most dashes or disks on one side of an axis.
constexpr int kCursorRulerLimit = 1000;

// Dashes in the axis colour on a side of length distance (cursor to box face) at interval:
// q = trunc((distance / interval - 1) / 2), at most 1,000 (negative: none). closingLine is set
// when q exceeded 1,000: a solid line then runs from 2,002 intervals out to the face.
int cursorDashCount(double distance, double interval, bool* closingLine);
// Dashes in the gap colour: min(ceil(trunc(distance / interval - 1) / 2), 1,000).
int cursorGapCount(double distance, double interval);
// Ruler disks: min(trunc(distance / (10 x interval)), limit).
int cursorRulerDiskCount(double distance, double interval, int limit);
// The ruler disks are drawn only when their scale exceeds 0.01.
bool areCursorRulerDisksShown(double scale);

// Installs the cursor planes and the cursor as layers of the scene.
void installCursorDrawing();
