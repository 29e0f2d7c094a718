// Mouse view navigation of the model windows: left drags rotate, middle drags zoom and
// right drags pan the view of the window the button was pressed in.
//
// A drag is a modal loop: it follows the pointer, changes the window's view and redraws it
// at every step at the detail of the mouse mode (gMouseMode: 0 wireframe, 1 without the
// faces model and 3D grid, 2 everything), until its button (or the modifier key of move
// mode 3) is released. No message is dispatched meanwhile. Main thread only.
#pragma once

// The whole interaction of a button press (-1 left rotate, -2 middle zoom, -3 right pan).
void manipulateViewWithMouse(int button);
// One drag loop each on the event window; each returns the code of the message that ended
// it: a button release -1..-3, a button press 1..3 (left, middle, right), or 0x100 + key of
// a released modifier.
int rotateViewWithMouse();
int zoomViewWithMouse();
int panViewWithMouse();

// ---- steps ---------------------------------------------------------------------------------------

// Azimuth less dx / width x 360 (kept in (0, 360)), inclination less dy / height x 180
// (clamped to -90..90). dy counts downward.
void rotateViewStep(float& azimuth, float& inclination, int dx, int dy, int width, int height);
// The zoom after a motion: zoom x 0.85 ^ (d / 40), d the larger of dxPrevious and
// dyPrevious (previous minus current, y upward; ties take y); never 0 or less.
float zoomViewStep(float zoom, int dxPrevious, int dyPrevious);
// The look point moved by a pan of dx, dy pixels (y upward) for a view.
void panViewStep(double look[3], float azimuth, float inclination, float zoom, int dx, int dy);

// Called at the top of every drag-loop step with the step number (tests drive the pointer
// and the buttons from it); null for none.
void setDragStepHook(void (*hook)(int step));
