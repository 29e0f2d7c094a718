// The orientation triad: short X, Y and Z arrows with their letters in the lower part of a
// model window's info box, turned with the window's azimuth and inclination. An axis that
// points away from the viewer is drawn dashed; with a depth Z unit the Z arrow points down.
//
// Drawn by the info box after its own overlay projection was popped; the matrices are saved
// and put back. Main thread only; the window's context must be current.
#pragma once

struct WindowRecord;

// Draws the triad for the window record's view with the box's lower-left corner at (x, y) in
// the info box's panel units, in the colour axesoriginrgb.
void drawOrientationTriad(int x, int y, const WindowRecord& record);

// Which axes are drawn dashed (X, Y, Z) for a view: X unless 0 <= azimuth <= 180, Y unless
// 90 <= azimuth <= 270, Z when the inclination is below 0.
void triadDashFlags(float azimuth, float inclination, bool dashed[3]);
// How far above the box corner the triad's origin stands (panel units): 65, or 75 from an
// inclination of 45 on; with a depth Z unit 70, 50 or 60 by the view.
int triadRaise(float azimuth, float inclination, bool depth);
