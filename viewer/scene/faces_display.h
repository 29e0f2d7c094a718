// The faces model's display in a model window (display settings and draw).
//
// Only the least of it exists so far: the draw entry, which draws nothing until the faces
// model display is built.
#pragma once

// Draws the loaded faces model into the current window with its display settings.
void drawFacesModel();
