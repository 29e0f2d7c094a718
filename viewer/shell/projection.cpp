// Model projection, near and far planes, eye geometry and overlay projections.
#include "viewer/shell/projection.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/vectors.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "data/space.h"

// Builds the OpenGL matrices a model window is drawn with, and the temporary flat ones for
// overlays. setupModelProjection turns a window's azimuth, inclination, zoom and look point into a
// projection and a modelview matrix. When told to recompute, it goes through computeClipPlanes,
// which first places the eye (computeEyePoint) and then measures how deep the model's box reaches.
// The results stay in gProjection, a single set for all windows, so a call without recompute uses
// whatever was last stored there. Placing the eye also sorts it against the cut boxes. Overlay
// pushes and pops must pair up, since depth and lighting are kept on small stacks.
ProjectionState gProjection;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Degrees in one radian: angles in degrees are divided by it, angles in radians multiplied.
constexpr double kDegrees = 180.0 / kPi;

// SV_ZBUF_PRIORITY, read the first time it is needed.
int gZBufferPriority = 0;
bool gZBufferPriorityUnread = true;

// Deeper nesting stays inside the arrays because the index is clamped to the last slot while the
// counters go on counting; an exact restore holds for up to eight levels.
constexpr int kStackDepth = 8;
// What one push found and has to put back. The pop reads these fields instead of asking OpenGL,
// whose state may have changed in between.
struct DepthLevel {
    float nearRange[2] = {0.0f, 1.0f};
    int function = GL_LESS;
    int nearRangeSaved = 0;
    int applied = 0;  // depth testing was on at the push, so the push changed the state
};
DepthLevel gDepthStack[kStackDepth];
int gDepthLevel = 0;
int gOverlayLighting[kStackDepth] = {};
int gOverlayLevel = 0;

// The centred box's corner k shifted by the offset, z exaggerated.
void boxCorner(int k, double dx, double dy, double dz, double c[3]) {
    // Bits 0, 1 and 2 of k pick the high end of x, y and z, so k = 5 is high x, low y, high z. dz
    // is added before the scaling, so callers pass it unexaggerated.
    const double* lo = gModelBounds.minusHalfRange;
    const double* hi = gModelBounds.plusHalfRange;
    c[0] = ((k & 1) ? hi[0] : lo[0]) + dx;
    c[1] = ((k & 2) ? hi[1] : lo[1]) + dy;
    c[2] = (((k & 4) ? hi[2] : lo[2]) + dz) * gModelBounds.zExaggeration;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The eye, plus the centre, moved through the model transform (z taken back out of the
// exaggeration first).
void eyeThroughTransform(double p[3]) {
    // The eye point is relative to the model centre with z exaggerated, while the transform is
    // given plain model coordinates. With exaggeration 10, eye z 500 and centre z 20, the z handed
    // over is 70, and the result is multiplied by 10 again because the box tests scale their own z
    // bounds. An exaggeration of 0 counts as 1 to avoid the division.
    double x = gView.eyePoint[0] + gModelBounds.center[0];
    double y = gView.eyePoint[1] + gModelBounds.center[1];
    double ze = gModelBounds.zExaggeration != 0.0f ? gModelBounds.zExaggeration : 1.0f;
    double z = gView.eyePoint[2] / ze + gModelBounds.center[2];
    gModelTransform.transformPoints(&x, &y, &z, 1);
    p[0] = x;
    p[1] = y;
    p[2] = z * ze;
}

void cutBox(double low[3], double high[3], double centre[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = gGridCut.lower[axis];
        high[axis] = gGridCut.upper[axis];
        centre[axis] = (low[axis] + high[axis]) * 0.5;
    }
}

}  // namespace

// ---- model projection ----------------------------------------------------------------------------

void applyViewRotation(double distance, float azimuth, float tilt, float roll) {
    // OpenGL applies the last call to a point first: azimuth, then tilt, then roll, and only then
    // the move away from the eye. Another order would turn the model about the eye instead of the
    // look point.
    glTranslated(0.0, 0.0, -distance);
    glRotatef(-roll, 0.0f, 0.0f, 1.0f);
    glRotatef(-tilt, 1.0f, 0.0f, 0.0f);
    glRotatef(-azimuth, 0.0f, 0.0f, 1.0f);
}

namespace {

struct PickRegion {
    int active = 0;
    double x = 0.0, y = 0.0, size = 1.0;
};
PickRegion gPickRegion;

}  // namespace

// The region stays in force for every later setupModelProjection until this is called again with
// active 0.
void setProjectionPickRegion(int active, double x, double y, double size) {
    gPickRegion.active = active;
    gPickRegion.x = x;
    gPickRegion.y = y;
    gPickRegion.size = size;
}

void setupModelProjection(int id, int recomputeClip, int mirrorDepth) {
    makeWindowCurrent(id);
    const WindowRecord& record = *getWindowRecord(id);
    if (recomputeClip) {
        computeClipPlanes(&gProjection.eyeDistance, &gProjection.fieldOfView, &gProjection.aspect,
                          &gProjection.nearPlane, &gProjection.farPlane, id);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The pick matrix has to be multiplied in before the perspective, and it reads the current
    // viewport, so the window must already be current with its viewport set.
    if (gPickRegion.active) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluPickMatrix(gPickRegion.x, gPickRegion.y, gPickRegion.size, gPickRegion.size, viewport);
    }
    // Stereo uses a fixed 35 degree field of view. This branch does not select or reset the
    // modelview matrix itself, so the rotation below lands on whatever setStereoPerspective leaves
    // current.
    if (gStereo.mode != 0) {
        setStereoPerspective(35.0f, static_cast<float>(gProjection.aspect), gProjection.nearPlane,
                             gProjection.farPlane, gStereo.getEyeSeparation(), gStereo.getFocusOffset());
    } else {
        // The parallel display comes through here too: computeClipPlanes merely hands over another
        // field of view, so the model does not get an orthographic matrix.
        gluPerspective(gProjection.fieldOfView, gProjection.aspect, gProjection.nearPlane, gProjection.farPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    applyViewRotation(gProjection.eyeDistance, record.azimuth, 90.0f - record.inclination, 0.0f);
    // The look point onto the view axis; the offset is taken in double precision so that a
    // model far from the origin keeps its detail.
    double dx = gModelBounds.center[0] - record.lookX;
    double dy = gModelBounds.center[1] - record.lookY;
    double dz = gModelBounds.center[2] - record.lookZ;
    // Negating both the scale and dz mirrors the model's z but keeps the offset's direction. With
    // exaggeration 10, z 5 and dz 2, the plain branch gives 10 x (5 + 2) = 70, the mirrored one
    // -10 x (5 - 2) = -30, which is -50 + 20.
    if (mirrorDepth && isDepthZUnit()) {
        glScaled(1.0, 1.0, -static_cast<double>(gModelBounds.zExaggeration));
        dz = -dz;
    } else {
        glScaled(1.0, 1.0, static_cast<double>(gModelBounds.zExaggeration));
    }
    glTranslated(dx, dy, dz);
}

void computeClipPlanes(double* eyeDistance, double* fieldOfView, double* aspect, double* nearPlane,
                       double* farPlane, int id) {
    const WindowRecord& record = *getWindowRecord(id);
    double d = record.zoom * gModelBounds.viewRadius;
    // Must come before the depth range, which reads the record's viewDistance; computeEyePoint
    // works that distance out and passes it to setViewDistance.
    computeEyePoint(id);
    double nearValue = 0.0, farValue = 0.0;
    computeEyeDepthRange(d, gModelBounds.center[0] - record.lookX, gModelBounds.center[1] - record.lookY,
                         gModelBounds.center[2] - record.lookZ, *getWindowRecord(id), &nearValue, &farValue);
    // A flat or empty model (view radius 0) or a box wholly behind the eye leaves planes a
    // projection cannot use.
    if (!(farValue > 0.0)) farValue = std::max(1.0, d * 2.0);
    // Relies on far having been repaired just above: when both come back 0 and d is 0, far becomes
    // 1 and near 0.01. The negated comparisons also catch NaN.
    if (!(nearValue > 0.0)) nearValue = farValue * 0.01;
    if (farValue <= nearValue) farValue = nearValue * 100.0;
    *eyeDistance = d;
    *aspect = record.height > 0 ? static_cast<double>(record.width) / record.height : 1.0;
    *fieldOfView = gDisplaySettings.perspective ? gView.fieldOfViewPerspective : gView.fieldOfViewParallel;
    *nearPlane = nearValue;
    *farPlane = farValue;
}

// Depth of each corner along the line from the eye to the look point, taken as the origin: (e.e -
// e.c) / d, with d the length of e. For e = (0, 0, 10) and a corner at (0, 0, 4) this is (100 -
// 40) / 10 = 6.
void computeNearFarFromBox(const double e[3], double d, double dx, double dy, double dz, double depth[8]) {
    double ee = dot(e, e);
    double dd = d != 0.0 ? d : 1.0;
    for (int k = 0; k < 8; ++k) {
        double c[3];
        boxCorner(k, dx, dy, dz, c);
        depth[k] = (-dot(e, c) + ee) / dd;
        if (depth[k] < 0.0) depth[k] = (e[0] * c[0] - e[1] * c[1] - e[2] * c[2] + ee) / dd;
    }
}

// Angle in degrees between the view direction and the direction to each corner; 90 or more means
// the corner is not in front of the eye. A corner exactly at the eye gets 0. The cosine is clamped
// because rounding can push it just past 1, where acos gives NaN.
void transformBoxCorners(const double e[3], double dx, double dy, double dz, double angle[8]) {
    double view[3] = {-e[0], -e[1], -e[2]};
    double viewLength = std::sqrt(dot(view, view));
    for (int k = 0; k < 8; ++k) {
        double c[3];
        boxCorner(k, dx, dy, dz, c);
        double toCorner[3] = {c[0] - e[0], c[1] - e[1], c[2] - e[2]};
        double length = std::sqrt(dot(toCorner, toCorner)) * viewLength;
        double cosine = length > 0.0 ? dot(view, toCorner) / length : 1.0;
        angle[k] = std::acos(std::max(-1.0, std::min(1.0, cosine))) * kDegrees;
    }
}

void computeEyeDepthRange(double d, double dx, double dy, double dz, const WindowRecord& record, double* nearPlane,
                          double* farPlane) {
    const double radius = gModelBounds.viewRadius;
    // Looking straight at the centre, the bounding sphere is enough. With radius 100 and both
    // distances 300, far is 1.01 x 400 = 404, and near is 0.99 x 200 = 198, lowered to 0.2 x 300 =
    // 60.
    if (dx == 0.0 && dy == 0.0 && dz == 0.0) {
        double nearValue = 0.99 * (record.viewDistance - radius);
        double farValue = 1.01 * (record.viewDistance + radius);
        if (nearValue < 0.0) nearValue = 0.01 * farValue;
        *nearPlane = std::min(nearValue, 0.2 * d);
        *farPlane = farValue;
        return;
    }
    double e[3];
    sphericalToCartesian(record.azimuth, record.inclination, d, e[0], e[1], e[2]);
    double depth[8], angle[8];
    computeNearFarFromBox(e, d, dx, dy, dz, depth);
    transformBoxCorners(e, dx, dy, dz, angle);
    bool any = false, behind = false;
    double nearValue = 0.0, farValue = 0.0;
    for (int k = 0; k < 8; ++k) {
        // Corners beside or behind the eye have no usable depth, so they are left out of the
        // range, but remembered: the box then reaches past the eye and near cannot come from the
        // corners alone.
        if (angle[k] >= 90.0) {
            behind = true;
            continue;
        }
        if (!any || depth[k] < nearValue) nearValue = depth[k];
        if (!any || depth[k] > farValue) farValue = depth[k];
        any = true;
    }
    // Nothing lies in front. The zeros tell computeClipPlanes to choose planes itself; with d =
    // 300 it takes far 600 and near 6.
    if (!any) {
        *nearPlane = *farPlane = 0.0;
        return;
    }
    farValue *= 1.1;
    nearValue *= 0.9;
    // The whole box is in front. Depths 100 to 300 with d = 200 give far 330 and near 90, then 81,
    // and finally 40, since near never exceeds a fifth of d.
    if (nearValue > 0.0 && !behind) {
        nearValue = std::min(nearValue * 0.9, 0.2 * d);
    } else {
        // The eye is in or beside the box, so near is a hundredth of far, or 0.2 x d if that is
        // smaller, to keep the look point from being clipped in a close view.
        nearValue = 0.01 * farValue;
        if (0.2 * d < nearValue) {
            nearValue = 0.2 * d;
            if (gZBufferPriorityUnread) {
                // Only the variable's presence counts, so an empty value switches it on too. It is
                // read once; later changes to the environment have no effect.
                gZBufferPriority = std::getenv("SV_ZBUF_PRIORITY") != nullptr;
                gZBufferPriorityUnread = false;
            }
            // Very close views can give up distant parts for depth precision. With radius 1000, d
            // = 5 and far 1100, near is 1 and far is pulled in to 100, keeping their ratio at 100.
            if (gZBufferPriority && radius > 0.0 && d / radius < 0.01) farValue = nearValue / 0.01;
        }
    }
    *nearPlane = nearValue;
    *farPlane = farValue;
}

// ---- eye geometry --------------------------------------------------------------------------------

void computeEyePoint(int id) {
    const WindowRecord& record = *getWindowRecord(id);
    double d = record.zoom * gModelBounds.viewRadius;
    // Azimuth 0 puts the eye on the negative y side and azimuth 90 on the positive x side,
    // matching the rotations of applyViewRotation.
    double a = (record.azimuth - 90.0) / kDegrees;
    double i = record.inclination / kDegrees;
    // Subtracting the offset moves the origin from the look point to the model centre, the frame
    // in which the cut boxes are compared with the eye.
    gView.eyePoint[0] = std::cos(a) * std::cos(i) * d - (gModelBounds.center[0] - record.lookX);
    gView.eyePoint[1] = std::sin(a) * std::cos(i) * d - (gModelBounds.center[1] - record.lookY);
    gView.eyePoint[2] =
        std::sin(i) * d - (gModelBounds.center[2] - record.lookZ) * gModelBounds.zExaggeration;
    const double* eye = gView.eyePoint;
    setViewDistance(std::sqrt(dot(eye, eye)), id);

    int octant[3], side[3];
    // The octants follow the box being sliced: the 3D grid's own cut box when it is the slice
    // target and exists, otherwise the primary one.
    if (gSliceTargetGrid && gGrid3dModel != nullptr) {
        classifyGridCursor(octant, isRotatedFrame());
        classifyAxesCorner(side);
    } else {
        double low[3], high[3], centre[3];
        cutBox(low, high, centre);
        transformCursorPoint(octant, low, high, isRotatedFrame());
        classifyChairCut(side);
    }
    setWindowCutOctant(octant[0], octant[1], octant[2], id);
    setWindowAxesOctant(side[0], side[1], side[2], id);
}

// Per axis 0 is below the box, 1 above and 2 within, ends included. p has its z already
// exaggerated, the bounds do not. With exaggeration 10 and z bounds 2 to 5, a p z of 60 exceeds 50
// and gives 1, or 0 in a depth unit, where up and down swap.
void classifyPointInBox(int flags[3], const double p[3], const double low[3], const double high[3]) {
    for (int axis = 0; axis < 2; ++axis) flags[axis] = low[axis] > p[axis] ? 0 : (p[axis] > high[axis] ? 1 : 2);
    bool depth = isDepthZUnit();
    double ze = gModelBounds.zExaggeration;
    if (ze * low[2] > p[2]) {
        flags[2] = depth ? 1 : 0;
    } else if (p[2] > ze * high[2]) {
        flags[2] = depth ? 0 : 1;
    } else {
        flags[2] = 2;
    }
}

// Here the scaling is the other way round from classifyPointInBox: p is plain and ref has its z
// exaggerated already. With exaggeration 10, p z 3 and ref z 40, 30 < 40 gives 1, or 0 in a depth
// unit.
void classifyPointBelow(int flags[3], const double p[3], const double ref[3]) {
    for (int axis = 0; axis < 2; ++axis) flags[axis] = p[axis] < ref[axis] ? 1 : 0;
    int below = gModelBounds.zExaggeration * p[2] < ref[2] ? 1 : 0;
    flags[2] = isDepthZUnit() ? 1 - below : below;
}

void transformCursorPoint(int flags[3], const double low[3], const double high[3], int throughTransform) {
    // Works on a copy, so the shared eye point stays as computeEyePoint left it.
    double p[3] = {gView.eyePoint[0], gView.eyePoint[1], gView.eyePoint[2]};
    if (throughTransform) eyeThroughTransform(p);
    classifyPointInBox(flags, p, low, high);
}

namespace {

// The 3D grid's own cut box: in a rotated frame its lower and upper cut indices as fractions
// of its node range (where the eye moved through the model transform lands), else its cut
// positions about the model centre. False without a grid.
bool gridCutBox(double low[3], double high[3], int rotatedFrame) {
    const ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) return false;
    for (int axis = 0; axis < 3; ++axis) {
        if (rotatedFrame) {
            // Cut indices count from 1: with 11 nodes, index 1 is 0.0, index 4 is 0.3 and index 11
            // is 1.0. An axis with a single node has no length to divide by and gives 0.
            const int steps = grid->n[axis] - 1;
            low[axis] = steps > 0 ? static_cast<double>(grid->sliceIndex[axis] - 1) / steps : 0.0;
            high[axis] = steps > 0 ? static_cast<double>(grid->sliceIndex[axis + 3] - 1) / steps : 0.0;
        } else {
            low[axis] = grid->sliceLocation[axis] - gModelBounds.center[axis];
            high[axis] = grid->sliceLocation[axis + 3] - gModelBounds.center[axis];
        }
    }
    return true;
}

}  // namespace

void classifyGridCursor(int flags[3], int rotatedFrame) {
    double low[3], high[3], centre[3];
    if (!gridCutBox(low, high, rotatedFrame)) cutBox(low, high, centre);
    transformCursorPoint(flags, low, high, rotatedFrame);
}

void classifyChairCut(int flags[3]) {
    double low[3], high[3], centre[3];
    cutBox(low, high, centre);
    const double* p = gView.eyePoint;
    // An eye exactly at the centre counts as the low side, except for z in a depth unit, where the
    // flag is turned round.
    for (int axis = 0; axis < 2; ++axis) flags[axis] = p[axis] > centre[axis] ? 1 : 0;
    int above = p[2] > gModelBounds.zExaggeration * centre[2] ? 1 : 0;
    flags[2] = isDepthZUnit() ? 1 - above : above;
}

void classifyAxesCorner(int flags[3]) {
    // The eye against the centre of the 3D grid's cut box (its positions; a rotated frame's
    // grid positions are frame lengths, and the primary model's cut box stands for it).
    double low[3], high[3];
    if (isRotatedFrame() || !gridCutBox(low, high, 0)) {
        classifyChairCut(flags);
        return;
    }
    const double* p = gView.eyePoint;
    for (int axis = 0; axis < 2; ++axis) flags[axis] = p[axis] > (low[axis] + high[axis]) * 0.5 ? 1 : 0;
    const int above = p[2] > gModelBounds.zExaggeration * (low[2] + high[2]) * 0.5 ? 1 : 0;
    flags[2] = isDepthZUnit() ? 1 - above : above;
}

// ---- overlays ------------------------------------------------------------------------------------

void pushDepthState(int push, int nearRange, int always) {
    // Every push takes a level, even with depth testing off, and its pop undoes exactly what
    // that push changed. Overlays (banner, logo, message area) switch depth testing off between
    // the two; a pop that went by the switch at that moment left GL_ALWAYS in the window, and
    // every later frame of the model was drawn without hidden surfaces.
    if (push) {
        DepthLevel& level = gDepthStack[std::min(gDepthLevel, kStackDepth - 1)];
        level.applied = glIsEnabled(GL_DEPTH_TEST) ? 1 : 0;
        level.nearRangeSaved = 0;
        ++gDepthLevel;
        if (!level.applied) return;
        level.nearRangeSaved = nearRange;
        if (nearRange) {
            glGetFloatv(GL_DEPTH_RANGE, level.nearRange);
            // Squeezes what follows into the nearest hundredth of the depth buffer, in front of
            // nearly all of a model drawn over the full range.
            glDepthRange(0.0, 0.01);
        }
        glGetIntegerv(GL_DEPTH_FUNC, &level.function);
        glDepthFunc(always ? GL_ALWAYS : GL_LEQUAL);
        return;
    }
    // A pop without a push is ignored. On a pop, nearRange and always play no part; what the level
    // recorded decides.
    if (gDepthLevel <= 0) return;
    --gDepthLevel;
    const DepthLevel& level = gDepthStack[std::min(gDepthLevel, kStackDepth - 1)];
    if (!level.applied) return;
    if (level.nearRangeSaved) glDepthRange(level.nearRange[0], level.nearRange[1]);
    glDepthFunc(static_cast<GLenum>(level.function));
}

void pushOrthoProjection(float x0, float x1, float y0, float y1, float nearPlane, float farPlane) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    pushDepthState(1, 1, 1);
}

// Unlike pushOrthoProjection, this takes no entry of OpenGL's matrix stacks, whose projection
// stack is only guaranteed to be two deep. The caller keeps both arrays and hands them to
// restoreSavedMatrices.
void pushOrthoSaving(float x0, float x1, float y0, float y1, float nearPlane, float farPlane, double projection[16],
                     double modelview[16]) {
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    pushDepthState(1, 1, 1);
}

void popOrthoProjection() {
    pushDepthState(0, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The matrix mode before the push is not remembered; modelview is left current in every case.
    glMatrixMode(GL_MODELVIEW);
}

void restoreSavedMatrices(const double projection[16], const double modelview[16]) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelview);
    pushDepthState(0, 1, 1);
}

void pushOverlayProjection(float x0, float x1, float y0, float y1) {
    pushOrthoProjection(x0, x1, y0, y1, -1.0f, 1.0f);
    // The lighting state is recorded even when it is off, so that popOverlayProjection turns it
    // back on only where this push turned it off, and nested overlays stay unlit.
    int lit = isLightingEnabled();
    gOverlayLighting[std::min(gOverlayLevel, kStackDepth - 1)] = lit;
    ++gOverlayLevel;
    if (lit) setLightingEnabled(0, -1);
}

void popOverlayProjection() {
    if (gOverlayLevel > 0) {
        --gOverlayLevel;
        if (gOverlayLighting[std::min(gOverlayLevel, kStackDepth - 1)]) setLightingEnabled(1, -1);
    }
    popOrthoProjection();
}

// Both levels are back at 0 once every push has had its pop, which makes a missing pop easy to
// detect.
int depthStateLevel() { return gDepthLevel; }
int overlayLevel() { return gOverlayLevel; }
