// Solid shapes that the scattered-data symbols and the scene's 3D cursor share.
//
// Each shape is drawn with GLU quadrics into the current GL context, in the current
// modelview, with the current colour and material; the quadrics are made on first use and
// kept for the life of the program. Main thread only.
#pragma once

// A GLU cylinder along +Z from z = offset to z = offset + height, of baseRadius at its start
// and topRadius at its end, with the given slices and stacks. When closed, a disk closes each
// end, facing outward: the base radius at z = offset (normal -Z) and the top radius at
// z = offset + height (normal +Z). The data symbols call it with (-1, 1, 1, 2, 16, 16, closed),
// a capped cylinder from z = -1 to 1. Counts below 1 are taken as 1.
void drawCylinder(double offset, double baseRadius, double topRadius, double height, int slices, int stacks,
                  int closed);
