// Clip-box capping: closed objects cut by an axis-aligned box show solid caps on the box's
// faces instead of their hollow insides.
//
// The box is given in the scene's centred coordinates (minimum x, y, z, maximum x, y, z);
// the caps span the model's half ranges (hx, hy, hz) and are trimmed to the box by the
// other clip planes. The caller's order: ClipBoxEnable, CapStencilBegin, draw the closed
// geometry (front and back faces) with the planes on, CapDraw, ClipBoxDisable. The caps
// are drawn in the current colour where the geometry covered a pixel an odd number of
// times (stencil parity). Needs a GL context with a stencil buffer; main thread.
#pragma once

// Sets GL clip planes 0 to 5 to the half-spaces of the box (0 x <= max x, 1 x >= min x,
// 2 y <= max y, 3 y >= min y, 4 z <= max z, 5 z >= min z) and enables them.
void ClipBoxEnable(const double box[6]);
// Disables clip planes 0 to 5.
void ClipBoxDisable();
// Clears the stencil to 0 and lets every covering fragment invert its bit.
void CapStencilBegin();
// Draws the six caps where the stencil bit is 1, each with its own plane off and facing
// out of the box, then turns the stencil test and culling off.
void CapDraw(const double box[6], const double halfRange[3]);
