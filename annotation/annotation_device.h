// The plotting kernel's device for annotation: what the kernel plots of an annotation file
// arrives here as polylines and filled polygons, to be kept as primitives in model
// coordinates and drawn with GL on every redraw.
//
// So far only the width mapping and the device's entry exist: the device takes every call and
// keeps nothing, so the kernel can hand the device back to it after the axis labels and the
// well displays have used their own. Main thread only.
#pragma once

// A plot line width as a GL pixel width: 1 up to 0.01, 2 up to 0.02, 3 up to 0.03, 4 above
// (1 for a value that compares with none of these, such as not-a-number).
int lineWidthToPixels(float width);

// The annotation device (the kernel's KrtDeviceCallback): takes every operation and keeps
// nothing yet.
void annotationDeviceCallback(int& op, int& unit, int& count, int& dimension, float* x, float* y);
