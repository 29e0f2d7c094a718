// Plain display switches behind menu toggles: the earthquake foci (fault planes, T, N and
// P axes of the active data file's focal mechanisms), the 3D cursor's shading and scale
// bar, the axes and the rotation axes, and the time information box.
#pragma once

// " Earthquake fault planes" and " TNP axes": with an active data file whose focal-
// mechanism columns hold every azimuth and plunge the switch takes state and the windows
// are redrawn; otherwise a beep, the refusal posted and the toggle put back to off.
void onEarthquakeFaultPlanes(int state);
void onTnpAxes(int state);
// Whether the active edit file has all six focal-mechanism axis columns.
int activeFileHasFocalAxes();
// Whether the active edit file has well-deviation columns.
int activeFileHasWellDeviation();

// " Shade 3D cursor" (the 3D CURSOR OPTIONS menu rebuilt) and " 3D cursor scalebar":
// the switch takes state; the windows are redrawn while the cursor is shown.
void onShadeCursor3d(int state);
void onCursor3dScalebar(int state);
// " Axes" takes state; " Rotation axes" is on exactly when state is 1. Both redraw.
void onAxes(int state);
void onRotationAxes(int state);
// " Time information box" takes state and redraws.
void setTimeInfoBox(int state);
