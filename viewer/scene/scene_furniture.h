// The scene's furniture as layers of the scene draw: the axis labels and captions, the tick
// lattice, the axes box, the rotation axes, the slice markers, the 3D cursor and its planes,
// and the well display.
#pragma once

// Installs their entries in gSceneLayers. Called once at start-up.
void installSceneFurniture();
