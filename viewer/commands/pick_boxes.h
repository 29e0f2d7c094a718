// The contents of the information overlay boxes: the 3D cursor and surface query, the data
// query, the stereo settings, the time animation, the enclosed volume and the well
// extension (boxes 0, 1, 3, 4, 5, 6 of viewer/scene/overlay_boxes.h).
//
// Each drawer draws its box only into the main model window or its stereo partner (other
// window ids return at once), clamped into the window, in the window's pixel projection:
// a background fill, a double one-pixel frame and the text in the foreground colour, font 1.
// With toFront set the box goes straight into the window's front buffer and the drawing
// buffer is put back afterwards. Only the stereo box is built so far; the others draw
// nothing until the 3D cursor, picking, data files, animation, volumes and wells exist.
// Main thread only.
#pragma once

// "Stereo eye offset: %f" and "Stereo eye focus: %f" with the stereo eye separation and
// focus offset of the window's view; the box's contents are then no longer stale.
void drawStereoInfoBox(int toFront, int windowId);

// Not built yet (draw nothing): the 3D cursor box, the picked data point's values, the time
// animation box, the volume box and the well extension box.
void drawSurfaceQueryBox(int windowId);
void drawDataQueryBox(int toFront, int windowId);
void drawAnimationInfoBox(int toFront, int windowId);
void drawVolumeBox(int toFront, int windowId);
void drawWellExtensionBox(int windowId);
