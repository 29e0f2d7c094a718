// The model's axis ticks, numeric labels and captions, drawn with the plotting kernel's
// stroke text in a perspective view that matches the scene, so that they sit in 3D on the
// model box; and the reset of every axis setting.
//
// The kernel works in the model's data units; every point it hands back for the scene goes
// through drawln, which subtracts the annotation origin (gAxisOrigin, the model centre set by
// initAnnotationPlotting) so that it lands in scene coordinates. Main thread only.
#pragma once

// The annotation origin: subtracted from every point drawln receives.
extern double gAxisOrigin[3];

// Every axis setting back to its default: tick intervals the nice interval of each axis's
// range over 5 (and no longer typed), reference values 0, box, lattice, labels and captions
// with their widths and sizes, empty caption texts, rotation-axes width 2; then the AXES menu
// is rebuilt (menu 14).
void resetAxes();

// The axes' pen in the scene: op 2 moves the pen to (x, y, z) minus the annotation origin,
// op 1 draws a GL line from the pen to it. Any other op is a programming error that ends the
// program with "Invalid draw operation value.".
void drawln(float x, float y, float z, int op);
