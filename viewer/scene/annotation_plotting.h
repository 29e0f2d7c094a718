// The plotting kernel set up for drawing into the scene, and handed back to the annotation
// device after another device (the well displays') has used it.
//
// The axis labels, the well displays and the annotation all draw through the kernel; each
// begins its plot with initAnnotationPlotting, so that kernel coordinates minus the
// annotation origin (gAxisOrigin) are scene coordinates. Main thread only.
#pragma once

#include <string>

#include "krtdev/krtdev.h"

// Begins a plot that writes no plot file (report level 1), with the null value 1e20 and its
// tolerance 1e16, and sets the annotation origin to the current model centre. The first call
// of the program also gives the kernel its symbols (the -symbolFile file, else the etc
// directory's symbols.def when there is one) and its stroke-font directory (the etc
// directory when it holds font files, else the built-in sets).
void initAnnotationPlotting();
// After the well display drew through its own device: GL line width 1, the plot ended, the
// annotation device installed again.
void restoreAnnotationDevice();
// The kernel's page and window for the axis captions, from the model's proportions: with
// k = 10 x Y range / X range, a page of 12 by k + 2 and a window of 10 by k at (1, 1); slab
// setting (1, 0).
void setCaptionPlotWindow();

// Says what a plot of the file at path left out as beyond the kernel's limits, one warning
// line for each kind, in the status box (standing through the frames after) and on standard
// error; nothing when nothing was left out.
void sayPlotLeftOut(const std::string& path, const PlotLeftOut& left);
