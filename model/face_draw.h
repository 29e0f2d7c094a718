// Drawing a faces model with fixed-function OpenGL (immediate mode).
//
// Every surface that separates a shown volume from a less shown one is filled (smooth,
// faceted or planar, optionally with the Z-contour or a 2-D texture) and outlined with the
// boundary lines of fault blocks, zones and properties, in two passes: FaceDraw draws the
// opaque volumes, FaceDrawSecondPass the volumes flagged 0x20000 (the caller has switched
// blending or stippling on), and SurfDrawOver draws a selected surface over the model.
// Adjacent polygons of one colour go out as one triangle strip that follows the sorted node
// rings across shared edges. Surfaces load on first use and are released at the end of
// every pass. A current GL context is needed.
#pragma once

#include <cstdint>

#include "model/colour_ramp.h"
#include "model/faces.h"
#include "model/texture.h"

// Per model drawing style, owned by the caller.
struct FaceDrawStyle {
    ColourRamp ramp;     // the ramp of the default Z contour
    Texture* zContour;   // 1-D Z-contour texture, or null (FaceDraw then builds the default)
    Texture* texture2d;  // 2-D drape texture set by the scene, or null
};

// An empty style (no textures, no ramp colours).
void FaceDrawStyleInit(FaceDrawStyle* style);
// Deletes the style's textures and ramp colours (GL objects need their context current).
void FaceDrawStyleFree(FaceDrawStyle* style);

// Admit and exclude masks of the passes.
enum : uint32_t {
    kFirstPassAdmit = 0x1FC00,
    kFirstPassExclude = 0x30000,
    kSecondPassAdmit = 0x3FC00,
    kSecondPassExclude = 0x10000,
    kOverlayExclude = 0x20000
};

// ---------------------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------------------

// The first pass: opaque volumes (not flagged 0x10000 or 0x20000).
void FaceDraw(Face* model, FaceDrawStyle* style);
// The second pass: volumes flagged 0x20000.
void FaceDrawSecondPass(Face* model, FaceDrawStyle* style);
// Draws one surface over the model (both sides, polygons of class 1); no GL attributes are
// pushed.
void SurfDrawOver(Face* model, FaceDrawStyle* style, Surf* surface);

// ---------------------------------------------------------------------------------------
// Transform, eye point and depth steps
// ---------------------------------------------------------------------------------------

// Multiplies the modelview matrix by the model transform, centred on the centre of the
// model's Space; for depth z units the z axis is mirrored and the front face becomes GL_CW
// (else GL_CCW).
void FaceApplyTransform(Face* model);
// The eye point in the current model coordinates (the translation of the inverse of the
// current modelview matrix).
void FaceEyePoint(float* eye);
// Stores the depth-step factor (default 0.996).
void FaceSetDepthStep(float factor);
// Ends an active step, then scales the projection matrix by factor^n on all three axes
// (moving what follows towards the eye).
void DepthStepBegin(int n);
// Depth function GL_LESS, the projection matrix popped, no step active.
void DepthStepEnd();

// ---------------------------------------------------------------------------------------
// The pieces of a pass (also used by the triangle visitor)
// ---------------------------------------------------------------------------------------

// Refresh before a pass: texture variant selection, colours from the keys, and the levels
// and side bits of the tree for the admit mask and the exclude mask.
void FaceRefreshMarks(Face* model, uint32_t admit, uint32_t exclude);
// Colours from the keys (step 2 of the refresh) over the whole tree.
void FaceRefreshColours(Face* model);
// The tree walk of a pass with the mode mask.
void FaceDrawTree(Vol* volume, Face* model, FaceDrawStyle* style, uint32_t modeMask);
// Everything one surface contributes for one side (0 front, 1 back) in a pass.
void SurfDrawModes(int side, Face* model, Surf* surface, FaceDrawStyle* style, uint32_t modes);
// One fill of one surface for one side with the mode and the polygon class filter (negative:
// every class).
void SurfDrawFill(Face* model, Surf* surface, const FaceIndexBox* box, Vol* volumes, int side, uint32_t mode,
                  int classFilter);
// The three kinds of boundary lines of one surface for one side.
void SurfDrawLines(Face* model, Surf* surface, int side);
// Ends a pass: releases every surface of every volume list and clears the pass marks.
void FaceReleaseSurfaces(Face* model);
// Loads the surface for a fill or a visit in the layout that the mode needs (vertex normals
// for smooth, polygon normals for faceted). 0, or the load's failure status.
int SurfLoadForMode(Face* model, Surf* surface, uint32_t mode);
// The volume of a half of a volume pair (null for none or an index past the table).
Vol* FaceVolumeAt(const Face* model, uint32_t index);
