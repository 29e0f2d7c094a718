// The projection of a model window, its near and far planes and the eye geometry, and the
// orthographic overlay projections of 2D drawing.
//
// Before a window's scene is drawn its projection and modelview come from its view: a
// perspective of 40 degrees (or an almost parallel 0.1 degree, or a stereo eye's frustum),
// near and far planes fitted to the model box as the eye sees it, the rotation by azimuth and
// inclination about the look point, and a Z scale by the Z exaggeration that mirrors
// depth-positive models. Scene coordinates are relative to the model centre. The same pass
// finds the eye point and on which side of the cut box the eye is (octants).
//
// Every 2D overlay draws between pushOverlayProjection and popOverlayProjection. All of this
// acts on the current GL context; main thread only.
#pragma once

struct WindowRecord;

// ---- projection state ----------------------------------------------------------------------------

// Written by computeClipPlanes, read by setupModelProjection.
struct ProjectionState {
    double eyeDistance = 0.0;
    double fieldOfView = 40.0;  // degrees
    double aspect = 1.0;
    double nearPlane = 0.1;
    double farPlane = 10.0;
};
extern ProjectionState gProjection;

// ---- model projection ----------------------------------------------------------------------------

// Makes window id current and loads its projection and modelview: with recomputeClip the
// clip planes are computed first; with mirrorDepth a depth Z unit turns Z upside down.
void setupModelProjection(int id, int recomputeClip, int mirrorDepth);
// While a pick region is set (active 1), every model projection is narrowed to the square of
// size pixels about the window point (x, y; y up), as selection-mode picking needs.
void setProjectionPickRegion(int active, double x, double y, double size);
// Eye distance (zoom x view radius), field of view, aspect (width / height) and the near and
// far planes of window id; also computes its eye point. Never a near plane of 0 or less nor
// a far plane at or before the near one.
void computeClipPlanes(double* eyeDistance, double* fieldOfView, double* aspect, double* nearPlane,
                       double* farPlane, int id);
// Near and far planes for eye distance d and the look point's offset (dx, dy, dz) = centre -
// look point. The look point at the centre fits them to the view radius; otherwise to the
// corners of the model box in front of the eye.
void computeEyeDepthRange(double d, double dx, double dy, double dz, const WindowRecord& record, double* nearPlane,
                          double* farPlane);
// Depth of each of the eight box corners (shifted by the offset, z exaggerated) in front of
// the eye at e (relative to the look point), along the view direction.
void computeNearFarFromBox(const double e[3], double d, double dx, double dy, double dz, double depth[8]);
// Angle in degrees between the view direction -e and the way from the eye to each corner.
void transformBoxCorners(const double e[3], double dx, double dy, double dz, double angle[8]);
// Translate by (0, 0, -distance), rotate by -roll about z, -tilt about x, -azimuth about z.
void applyViewRotation(double distance, float azimuth, float tilt, float roll);

// ---- eye geometry --------------------------------------------------------------------------------

// Eye point (gView, relative to the model centre, z exaggerated), view distance, cut octant
// and cut side of window id.
void computeEyePoint(int id);
// Per axis 0 below the box, 1 above, 2 within; z compares with the exaggerated limits and is
// read in the displayed sense (swapped for a depth Z unit).
void classifyPointInBox(int flags[3], const double p[3], const double low[3], const double high[3]);
// x, y: 1 when p is below ref; z: exaggerated p z below ref z, swapped for a depth Z unit.
void classifyPointBelow(int flags[3], const double p[3], const double ref[3]);
// The eye point (optionally moved, plus the centre, through the model transform) against a
// box.
void transformCursorPoint(int flags[3], const double low[3], const double high[3], int throughTransform);
// The eye against the 3D grid's cut box, the data cut box and its centre.
void classifyGridCursor(int flags[3], int rotatedFrame);
void classifyChairCut(int flags[3]);
void classifyAxesCorner(int flags[3]);

// ---- overlays ------------------------------------------------------------------------------------

// Push: with nearRange the depth range becomes 0..0.01; the depth function GL_ALWAYS (always)
// or GL_LEQUAL. Pop (push 0) puts back what its push changed, whatever the depth-test switch is
// by then. A push while depth testing is off changes nothing (its pop neither).
void pushDepthState(int push, int nearRange, int always);
// Orthographic projection and identity modelview pushed (and depth state with depth on).
void pushOrthoProjection(float x0, float x1, float y0, float y1, float nearPlane, float farPlane);
// The same saving both matrices into the caller's arrays instead of the stacks.
void pushOrthoSaving(float x0, float x1, float y0, float y1, float nearPlane, float farPlane, double projection[16],
                     double modelview[16]);
void popOrthoProjection();
void restoreSavedMatrices(const double projection[16], const double modelview[16]);
// The overlay projection of 2D drawing (-1..1 in depth) with lighting off meanwhile.
void pushOverlayProjection(float x0, float x1, float y0, float y1);
void popOverlayProjection();
// Nesting levels now open (tests).
int depthStateLevel();
int overlayLevel();
