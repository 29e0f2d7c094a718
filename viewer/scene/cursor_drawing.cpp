// The 3D cursor: symbol, shaded planes, box-edge markers, scale bars, ruler disks and marks.
#include "viewer/scene/cursor_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scatter/point_symbols.h"
#include "viewer/commands/cursor_scales.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

// Draws the 3D cursor with immediate-mode OpenGL in model-centred coordinates, as two scene
// layers: the shaded planes, and the cursor proper with its marks, box-edge markers and scale
// bars. drawCursor3d leads the second layer: it refreshes gCursorScales first, because symbol
// radii and disk sizes are read from there, then runs the parts the display settings turn on. The
// count functions are plain arithmetic that decides how many dashes and disks fit between the
// cursor and a box face, and the drawing loops rely on them. Parts leave line width 1, lighting
// and stipple off and the matrices restored; the current colour is not restored.
int gSelectedCursorMark = 0;

namespace {

const int kRed[3] = {255, 0, 0};
const int kYellow[3] = {255, 255, 0};
const int kGreen[3] = {0, 255, 0};
const int kWhite[3] = {255, 255, 255};

void setColor(const int rgb[3]) { setColorRgb(rgb[0], rgb[1], rgb[2]); }

// An exaggeration of 0 counts as 1, since callers divide by the result.
double zExaggeration() { return gModelBounds.zExaggeration != 0.0f ? gModelBounds.zExaggeration : 1.0; }

// Whether a scene point projects inside the view (its raster position is valid).
bool isOnScreen(const double p[3]) {
    // OpenGL marks the raster position invalid when the point is clipped, so this tests against
    // the current matrices without drawing. It must run outside glBegin/glEnd, with the scene's
    // own transform current.
    glRasterPos3d(p[0], p[1], p[2]);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    return valid == GL_TRUE;
}

void vertex(const double p[3]) { glVertex3d(p[0], p[1], p[2]); }

const int* axisColor(int axis) {
    const DisplaySettings& d = gDisplaySettings;
    return axis == 0 ? d.curs3dxaxesrgb : axis == 1 ? d.curs3dyaxesrgb : d.curs3dzaxesrgb;
}

// X and Y share one interval and Z has its own. The same value is the half length of the symbol's
// arm and the dash length of the scale bars.
double axisInterval(int axis) {
    return axis == 2 ? gDisplaySettings.curs3dztickint : gDisplaySettings.curs3dxytickint;
}

// The point at distance along an axis from the cursor (sign -1 or +1).
void pointAlong(const double origin[3], int axis, int sign, double distance, double out[3]) {
    std::copy(origin, origin + 3, out);
    out[axis] += sign * distance;
}

// Distance from the cursor to the box face on one side of an axis.
double distanceToFace(const double p[3], int axis, int sign) {
    // The box is taken as symmetric, from -h to +h. With h = 100 and the cursor at 30 the upper
    // side gives 70 and the lower 130. A cursor beyond a face gives a negative distance, which the
    // count functions turn into 0.
    const double h = gModelBounds.plusHalfRange[axis];
    return sign > 0 ? h - p[axis] : p[axis] + h;
}

// ---- symbols ----------------------------------------------------------------------------------

void drawLineCross(const int color[3], const double p[3]) {
    const double ixy = gDisplaySettings.curs3dxytickint, iz = gDisplaySettings.curs3dztickint;
    setColor(color);
    setLineWidth(gDisplaySettings.curs3dpixwid);
    glBegin(GL_LINES);
    glVertex3d(p[0] - ixy, p[1], p[2]);
    glVertex3d(p[0] + ixy, p[1], p[2]);
    glVertex3d(p[0], p[1] - ixy, p[2]);
    glVertex3d(p[0], p[1] + ixy, p[2]);
    glVertex3d(p[0], p[1], p[2] - iz);
    glVertex3d(p[0], p[1], p[2] + iz);
    glEnd();
    setLineWidth(1);
}

// The cursor's arms in tenths of their interval, alternating the axis and the gap colour.
void drawSubdividedLineCross(const double p[3]) {
    setLineWidth(gDisplaySettings.curs3dpixwid);
    for (int axis = 0; axis < 3; ++axis) {
        const double tenth = 0.1 * axisInterval(axis);
        for (int k = 0; k < 10; ++k) {
            // Even tenths take the axis colour and odd ones the gap colour, so each arm starts
            // coloured at the cursor and ends in the gap colour one interval out.
            setColor(k % 2 == 0 ? axisColor(axis) : gDisplaySettings.curs3dgaprgb);
            glBegin(GL_LINES);
            for (int sign : {1, -1}) {
                double a[3], b[3];
                pointAlong(p, axis, sign, k * tenth, a);
                pointAlong(p, axis, sign, (k + 1) * tenth, b);
                vertex(a);
                vertex(b);
            }
            glEnd();
        }
    }
    setLineWidth(1);
}

// Turns the cylinder's +Z onto the axis; X and Y arms are scaled by 1 / Z exaggeration
// along Z first, so that they look round in the exaggerated scene.
void orientArm(int axis) {
    // The Z arm's round section lies in X and Y, which the exaggeration does not stretch, so it
    // needs neither turn nor scale.
    if (axis == 2) return;
    // OpenGL applies the last call first: the cylinder is turned, then squeezed along Z. For Y the
    // turn takes +Z to -Y, which makes no difference as long as callers draw the same on both
    // sides of the cursor.
    glScaled(1.0, 1.0, 1.0 / zExaggeration());
    if (axis == 0) glRotated(90.0, 0.0, 1.0, 0.0);
    else glRotated(90.0, 1.0, 0.0, 0.0);
}

void drawShadedCross(double radius, const int color[3], const double p[3]) {
    setColor(color);
    setLightingEnabled(1, -1);
    glPushMatrix();
    glTranslated(p[0], p[1], p[2]);
    for (int axis = 0; axis < 3; ++axis) {
        const double interval = axisInterval(axis);
        glPushMatrix();
        orientArm(axis);
        // One cylinder from -interval to +interval makes both arms of the axis, centred on the
        // cursor by the translation above.
        drawCylinder(-interval, radius, radius, 2.0 * interval, 16, 1, 1);
        glPopMatrix();
    }
    glPopMatrix();
    setLightingEnabled(0, -1);
}

void drawSubdividedShadedCross(const double p[3], double radius) {
    setLightingEnabled(1, -1);
    glPushMatrix();
    glTranslated(p[0], p[1], p[2]);
    for (int axis = 0; axis < 3; ++axis) {
        const double tenth = 0.1 * axisInterval(axis);
        glPushMatrix();
        orientArm(axis);
        for (int k = 0; k < 10; ++k) {
            const bool gap = k % 2 == 1;
            // Only the outermost tenth is closed; the ends of the inner ones meet a neighbour of
            // the same radius.
            const int closed = k == 9 ? 1 : 0;
            setColor(gap ? gDisplaySettings.curs3dgaprgb : axisColor(axis));
            drawCylinder(k * tenth, radius, radius, tenth, 16, 1, closed);
            // The mirrored piece starts at its far end, because a cylinder extends towards +Z from
            // its start: for k = 2 it covers -0.3 to -0.2 of the interval.
            drawCylinder(-(k + 1) * tenth, radius, radius, tenth, 16, 1, closed);
        }
        glPopMatrix();
    }
    glPopMatrix();
    setLightingEnabled(0, -1);
}

// mark must be 1 or 2, as it also indexes the radii, where 0 is the cursor's own. Marks ignore the
// subdivide setting, so that their single colour can show which mark is selected.
void drawMark(int mark) {
    const DisplaySettings& d = gDisplaySettings;
    const double* position = mark == 1 ? d.curs3dmark1pos : d.curs3dmark2pos;
    const int* color = gSelectedCursorMark == mark ? kWhite : (mark == 1 ? kYellow : kGreen);
    if (d.curs3dshade) drawShadedCross(gCursorScales.radius[mark], color, position);
    else drawLineCross(color, position);
}

void drawCursorSymbol() {
    const DisplaySettings& d = gDisplaySettings;
    if (d.curs3dshade) {
        if (d.curs3dsubdivide) drawSubdividedShadedCross(gCursor3dPosition, gCursorScales.radius[0]);
        else drawShadedCross(gCursorScales.radius[0], kRed, gCursor3dPosition);
    } else {
        if (d.curs3dsubdivide) drawSubdividedLineCross(gCursor3dPosition);
        else drawLineCross(kRed, gCursor3dPosition);
    }
}

// ---- box-edge markers ---------------------------------------------------------------------------

void drawCursorEdgeMarkers() {
    const WindowRecord& record = *getCurrentWindowRecord();
    const double* p = gCursor3dPosition;
    const double ze = zExaggeration();
    double b[3], dir[3];
    for (int axis = 0; axis < 3; ++axis) {
        // The window's cut side picks one face per axis, and the three markers lie on the box
        // edges where two of these faces meet. dir points from the chosen face back into the box.
        const bool upper = record.cutSide[axis] == 1;
        b[axis] = upper ? gModelBounds.plusHalfRange[axis] : gModelBounds.minusHalfRange[axis];
        dir[axis] = upper ? -1.0 : 1.0;
    }
    const double* r = gModelBounds.range;
    // Strokes are a fiftieth of the longest side as displayed. Ranges 1000, 800 and 100 at
    // exaggeration 5 give max(1000, 800, 500) / 50 = 20; a Z stroke is then 20 / 5 = 4 model
    // units, which looks as long as the others.
    const double s = std::max({r[0], r[1], r[2] * ze}) / 50.0;
    setColor(kRed);
    glBegin(GL_LINE_STRIP);
    glVertex3d(p[0], b[1] + dir[1] * s, b[2]);
    glVertex3d(p[0], b[1], b[2]);
    glVertex3d(p[0], b[1], b[2] + dir[2] * s / ze);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3d(b[0] + dir[0] * s, p[1], b[2]);
    glVertex3d(b[0], p[1], b[2]);
    glVertex3d(b[0], p[1], b[2] + dir[2] * s / ze);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3d(b[0], b[1] + dir[1] * s, p[2]);
    glVertex3d(b[0], b[1], p[2]);
    glVertex3d(b[0] + dir[0] * s, b[1], p[2]);
    glEnd();
}

// ---- scale bars and ruler disks ------------------------------------------------------------------

// Draws dashes k = 1..n covering [(2k + startOffset) I, (2k + startOffset + 1) I] from the
// cursor; after every 50th dash the far end is tested while the cursor is on screen, and the
// side ends once it is off screen. Returns false when the side ended early.
bool drawDashes(const double p[3], int axis, int sign, double interval, int n, int startOffset, bool cursorOnScreen) {
    for (int k = 1; k <= n; ++k) {
        double a[3], b[3];
        pointAlong(p, axis, sign, (2 * k + startOffset) * interval, a);
        pointAlong(p, axis, sign, (2 * k + startOffset + 1) * interval, b);
        // Each dash has its own glBegin/glEnd pair because the visibility test below is not
        // allowed inside one.
        glBegin(GL_LINES);
        vertex(a);
        vertex(b);
        glEnd();
        // The view volume is convex: once a side that starts on screen has left it, it cannot come
        // back. With the cursor off screen a later dash may still enter the view, so no side is
        // cut short then.
        if (cursorOnScreen && k % 50 == 0 && !isOnScreen(b)) return false;
    }
    return true;
}

void drawCursorRulerDisks(int limit, bool visibilityTest) {
    const DisplaySettings& d = gDisplaySettings;
    const double* p = gCursor3dPosition;
    const double ze = zExaggeration();
    const double* eye = gCursorScales.eyePoint;
    const bool depth = isDepthZUnit();
    setLightingEnabled(1, -1);
    glPushMatrix();
    for (int axis = 0; axis < 3; ++axis) {
        const double interval = axisInterval(axis);
        if (!(interval > 0.0)) continue;
        setColor(d.curs3daxtickwhite ? kWhite : axisColor(axis));
        for (int sign : {-1, 1}) {
            // A disk stands at every tenth interval, so interval 2 and distance 95 give 4 disks,
            // at 20, 40, 60 and 80.
            const int n = cursorRulerDiskCount(distanceToFace(p, axis, sign), interval, limit);
            for (int k = 1; k <= n; ++k) {
                double q[3];
                pointAlong(p, axis, sign, 10.0 * k * interval, q);
                glPushMatrix();
                glTranslated(q[0], q[1], q[2]);
                // The eye point is compared in displayed coordinates, so the disk's Z is
                // exaggerated first, and its sign is turned for a depth Z unit.
                const double sceneZ = depth ? -(ze * q[2]) : ze * q[2];
                const double dist =
                    std::sqrt((eye[0] - q[0]) * (eye[0] - q[0]) + (eye[1] - q[1]) * (eye[1] - q[1]) +
                              (eye[2] - sceneZ) * (eye[2] - sceneZ));
                // Size grows with the distance from the eye, which keeps near and far disks about
                // equally large in a perspective view. At distance 2000 u is 5: the disk is 5
                // thick and its radius is 5 times the tick scale.
                const double u = 0.0025 * dist;
                glPushMatrix();
                // Unlike orientArm, this squeezes the Z axis's disks too, as their thickness lies
                // along Z and would otherwise be stretched.
                glScaled(1.0, 1.0, 1.0 / ze);
                if (axis == 0) glRotated(90.0, 0.0, 1.0, 0.0);
                else if (axis == 1) glRotated(90.0, 1.0, 0.0, 0.0);
                drawCylinder(-u / 2.0, u * d.curs3daxtickscale, u * d.curs3daxtickscale, u, 16, 1, 1);
                glPopMatrix();
                glPopMatrix();
                // The test comes after both pops, because q is in scene coordinates and would be
                // shifted twice under the disk's matrix. The break ends this side only.
                if (k % 5 == 0 && visibilityTest && !isOnScreen(q)) break;
            }
        }
    }
    glPopMatrix();
    setLightingEnabled(0, -1);
}

void drawCursorScaleBars() {
    const DisplaySettings& d = gDisplaySettings;
    const double* p = gCursor3dPosition;
    const bool cursorOnScreen = isOnScreen(p);
    setLineWidth(1);
    for (int axis = 0; axis < 3; ++axis) {
        const double interval = axisInterval(axis);
        if (!(interval > 0.0)) continue;
        setColor(axisColor(axis));
        for (int sign : {-1, 1}) {
            const double distance = distanceToFace(p, axis, sign);
            bool closing = false;
            const int n = cursorDashCount(distance, interval, &closing);
            // Axis-coloured dashes start at 2, 4, 6... intervals. The closing line is skipped when
            // the side was cut off on the way, since the rest is out of view as well.
            if (drawDashes(p, axis, sign, interval, n, 0, cursorOnScreen) && closing) {
                double a[3], b[3];
                // 2002 intervals is where dash 1001 would start. Closing needs at least 1001
                // fitting dashes, so the face is at least 2003 intervals away and the line never
                // runs backwards.
                pointAlong(p, axis, sign, 2002.0 * interval, a);
                pointAlong(p, axis, sign, distance, b);
                glBegin(GL_LINES);
                vertex(a);
                vertex(b);
                glEnd();
            }
        }
    }
    setColor(d.curs3dgaprgb);
    for (int axis = 0; axis < 3; ++axis) {
        const double interval = axisInterval(axis);
        if (!(interval > 0.0)) continue;
        for (int sign : {-1, 1}) {
            const int n = cursorGapCount(distanceToFace(p, axis, sign), interval);
            // Offset -1 puts these dashes at 1 to 2, 3 to 4... intervals, exactly between the
            // axis-coloured ones; the first interval is left to the cursor symbol's arm.
            drawDashes(p, axis, sign, interval, n, -1, cursorOnScreen);
        }
    }
    if (areCursorRulerDisksShown(d.curs3daxtickscale)) drawCursorRulerDisks(kCursorRulerLimit, cursorOnScreen);
}

void drawMarkTriangle() {
    const DisplaySettings& d = gDisplaySettings;
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    setPolygonStipple(1);
    setColor(kYellow);
    glBegin(GL_TRIANGLE_STRIP);
    vertex(gCursor3dPosition);
    vertex(d.curs3dmark1pos);
    vertex(d.curs3dmark2pos);
    glEnd();
    setPolygonStipple(0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

// ---- scene layers -------------------------------------------------------------------------------

void drawCursorPlanesLayer(int) { drawShadedCursor(); }

void drawCursorLayer(int) {
    // Must precede the drawing, because drawMark reads the selection to choose white.
    if (gFrameDrawn) gSelectedCursorMark = 0;
    drawCursor3d(gModelSettings.axespixwid);
}

}  // namespace

// ---- counts ---------------------------------------------------------------------------------------

int cursorDashCount(double distance, double interval, bool* closingLine) {
    if (closingLine != nullptr) *closingLine = false;
    if (!(interval > 0.0)) return 0;
    // Dash k ends at 2k + 1 intervals, so this is the largest k that stays inside the face.
    // Distance 10 at interval 1 gives trunc(4.5) = 4, the last dash covering 8 to 9.
    const double q = std::trunc((distance / interval - 1.0) * 0.5);
    // The limit is checked while q is still a double, so a tiny interval cannot overflow the
    // conversion to int.
    if (q > kCursorRulerLimit) {
        if (closingLine != nullptr) *closingLine = true;
        return kCursorRulerLimit;
    }
    return q > 0.0 ? static_cast<int>(q) : 0;
}

int cursorGapCount(double distance, double interval) {
    if (!(interval > 0.0)) return 0;
    // Gap dash k ends at 2k intervals. Distance 10 at interval 1 gives ceil(9 x 0.5) = 5, the last
    // covering 9 to 10; distance 9.5 gives 4, leaving the final part interval undrawn.
    const double n = std::ceil(std::trunc(distance / interval - 1.0) * 0.5);
    if (n > kCursorRulerLimit) return kCursorRulerLimit;
    return n > 0.0 ? static_cast<int>(n) : 0;
}

int cursorRulerDiskCount(double distance, double interval, int limit) {
    if (!(interval > 0.0)) return 0;
    const double n = std::trunc(distance / (10.0 * interval));
    if (n > limit) return limit;
    return n > 0.0 ? static_cast<int>(n) : 0;
}

bool areCursorRulerDisksShown(double scale) { return scale > 0.01; }

// ---- drawing --------------------------------------------------------------------------------------

void drawShadedCursor() {
    const double* p = gCursor3dPosition;
    const double* h = gModelBounds.plusHalfRange;
    setColor(kYellow);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Placed on the projection matrix, the factor acts after the whole modelview transform. It
    // shifts the planes' depth slightly against geometry drawn in the same place without it.
    glScaled(1.001, 1.001, 1.001);
    glMatrixMode(GL_MODELVIEW);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    setPolygonStipple(1);
    glBegin(GL_QUADS);
    glNormal3d(-1.0, 0.0, 0.0);
    glVertex3d(p[0], -h[1], -h[2]);
    glVertex3d(p[0], -h[1], h[2]);
    glVertex3d(p[0], h[1], h[2]);
    glVertex3d(p[0], h[1], -h[2]);
    glNormal3d(0.0, 1.0, 0.0);
    glVertex3d(-h[0], p[1], -h[2]);
    glVertex3d(-h[0], p[1], h[2]);
    glVertex3d(h[0], p[1], h[2]);
    glVertex3d(h[0], p[1], -h[2]);
    glNormal3d(0.0, 0.0, -1.0);
    glVertex3d(-h[0], -h[1], p[2]);
    glVertex3d(-h[0], h[1], p[2]);
    glVertex3d(h[0], h[1], p[2]);
    glVertex3d(h[0], -h[1], p[2]);
    glEnd();
    setPolygonStipple(0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // The pop must happen in projection mode, where the push was made; otherwise the scene's
    // modelview matrix would be popped instead. Modelview mode is then left current for what
    // follows.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void drawCursor3d(int edgeMarkers) {
    const DisplaySettings& d = gDisplaySettings;
    // Has to come first: the shaded symbols read their radii, and the ruler disks the eye point,
    // from the scales measured here.
    updateCursorScales(nullptr);
    if (edgeMarkers != 0) drawCursorEdgeMarkers();
    drawCursorSymbol();
    if (d.curs3daxes) drawCursorScaleBars();
    if (d.curs3dmark1) drawCursorMark1();
    if (d.curs3dmark2) drawCursorMark2();
    // The triangle needs both marks as corners, so it appears only while both are shown.
    if (d.curs3dmark1 && d.curs3dmark2) drawMarkTriangle();
}

void drawCursorMark1() { drawMark(1); }

void drawCursorMark2() { drawMark(2); }

void installCursorDrawing() {
    gSceneLayers.draw[static_cast<int>(SceneLayer::CursorPlanes)] = drawCursorPlanesLayer;
    gSceneLayers.draw[static_cast<int>(SceneLayer::Cursor3d)] = drawCursorLayer;
}
