// The 3D cursor's on-screen scales: the sizes of its shaded symbols and its automatic
// scale-bar intervals, both measured from the eye as it would be in perspective.
//
// The cursor drawing (viewer/scene/cursor_drawing.h) calls updateCursorScales before every
// draw; the cursor commands read the same eye distance. Main thread only; the current model
// window's context must be current.
#pragma once

// What the last cursor draw measured.
struct CursorScales {
    // Radii of the shaded symbols: the cursor, mark 1 and mark 2 (0.002425 x the eye's
    // distance to each; left as they were while shading is off or the mark is unset).
    double radius[3] = {0.0, 0.0, 0.0};
    // The eye point of the last cursor draw, scene units (relative to the model centre,
    // z exaggerated); the ruler disks measure their size from it.
    double eyePoint[3] = {0.0, 0.0, 0.0};
};
extern CursorScales gCursorScales;

// Distance from the eye (gView.eyePoint) to a point relative to the model centre, whose z is
// taken as Z exaggeration x z, negated for a depth Z unit. When the view radius is still 0
// the eye points of the model windows are computed first.
double eyeDistanceTo(const double point[3]);

// The number of steps of the automatic scale-bar intervals for an eye at eyeDistance from
// the cursor: trunc(60 / min(eyeDistance / viewRadius, 2.5)); 24 at 2.5 view radii or more.
// The distance counts as at least 0.1 view radius (at most 600 steps), so that an eye on the
// cursor or a view radius of 0 never divides by zero.
int autoCursorIntervalCount(double eyeDistance, double viewRadius);

// Called before each cursor draw: in an orthographic view the zooms are switched to their
// perspective values for the measurement (setPerspectiveZoom) and put back exactly
// afterwards; radii (curs3dshade) and intervals (curs3dautoints) are recomputed; the eye
// point is kept in gCursorScales. radii may be null. A call made while one is under way
// only copies the radii.
void updateCursorScales(double radii[3]);

// The automatic scale-bar intervals (curs3dxytickint, curs3dztickint) from the eye's distance
// to the cursor: nice steps of the larger XY range and of the Z range for
// autoCursorIntervalCount steps. With forcePerspective set an orthographic view is measured
// as in perspective and put back exactly afterwards.
void autoCursorIntervals(int forcePerspective);
