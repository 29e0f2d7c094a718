// The orientation triad: three short axes in the corner of a model window's info box that
// turn with the view.
//
// Not built yet: nothing is drawn. Main thread only.
#pragma once

// Draws the triad with its lower-left corner at (x, y) in the info box's panel units.
void drawOrientationTriad(int x, int y);
