// The orientation triad of the info box.
#include "viewer/scene/orientation_triad.h"

#include <GL/gl.h>

#include "viewer/shell/gl_draw.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

// Draws three 60-unit arrows with dashed or solid shafts, heads and letters, turned to the
// window's view. drawOrientationTriad saves the matrices, sets a projection in panel units and
// adds the triad's shift and rotation; the shafts, heads and labels are then drawn under it. The
// labels come last and must run before the matrices are restored, since they find the tips through
// that same projection. A depth Z unit moves the origin to z = 60 and turns the Z arrow down,
// which the shafts, heads and labels each work out for themselves.
constexpr float kAxisLength = 60.0f;
constexpr double kViewDistance = 350.0;

// Translation to the triad's place and the view rotation, in the projection matrix.
void setTriadTransform(int x, int y, float azimuth, float inclination) {
    // This multiplies onto the projection already set, so the ortho projection must be in place
    // first. Vertices are rotated about the triad's origin and then shifted. With the box at (10,
    // 20), no depth unit and an inclination of 30, the origin lands at (100, 85).
    glMatrixMode(GL_PROJECTION);
    glTranslatef(static_cast<float>(x + 90), static_cast<float>(y + triadRaise(azimuth, inclination, isDepthZUnit())),
                 0.0f);
    applyViewRotation(kViewDistance, azimuth, 90.0f - inclination, 0.0f);
    glMatrixMode(GL_MODELVIEW);
}

void line(float x0, float y0, float z0, float x1, float y1, float z1) {
    glBegin(GL_LINES);
    glVertex3f(x0, y0, z0);
    glVertex3f(x1, y1, z1);
    glEnd();
}

void drawTriadAxes(const WindowRecord& record) {
    bool dashed[3];
    triadDashFlags(record.azimuth, record.inclination, dashed);
    const bool depth = isDepthZUnit();
    // With a depth unit the X and Y shafts lie at z = 60 and the Z shaft runs from 60 down to 0;
    // otherwise they start at 0 and Z runs up to 60.
    const float zb = depth ? kAxisLength : 0.0f;
    const float zt = depth ? 0.0f : kAxisLength;
    setLineStipple(dashed[0]);
    line(0, 0, zb, kAxisLength, 0, zb);
    setLineStipple(dashed[1]);
    line(0, 0, zb, 0, kAxisLength, zb);
    setLineStipple(dashed[2]);
    line(0, 0, zb, 0, 0, zt);
    // Turned off again so that the arrowheads are drawn solid.
    setLineStipple(0);
}

void strip(const float a[3], const float tip[3], const float b[3]) {
    glBegin(GL_LINE_STRIP);
    glVertex3fv(a);
    glVertex3fv(tip);
    glVertex3fv(b);
    glEnd();
}

// Each arrowhead is two strips through its tip, in two perpendicular planes.
void drawTriadArrowHeads() {
    if (!isDepthZUnit()) {
        // The tips repeat kAxisLength as the literal 60, and the barbs lie 8 behind the tip and 4
        // to each side. A change of the axis length has to be made in both sets of tables too.
        const float x[3] = {60, 0, 0}, y[3] = {0, 60, 0}, z[3] = {0, 0, 60};
        const float xa[3] = {52, 4, 0}, xb[3] = {52, -4, 0}, xc[3] = {52, 0, 4}, xd[3] = {52, 0, -4};
        const float ya[3] = {-4, 52, 0}, yb[3] = {4, 52, 0}, yc[3] = {0, 52, -4}, yd[3] = {0, 52, 4};
        const float za[3] = {-4, 0, 52}, zb[3] = {4, 0, 52}, zc[3] = {0, 4, 52}, zd[3] = {0, -4, 52};
        strip(xa, x, xb);
        strip(xc, x, xd);
        strip(ya, y, yb);
        strip(yc, y, yd);
        strip(za, z, zb);
        strip(zc, z, zd);
        return;
    }
    // The depth set: the X and Y heads are lifted to z = 60, and the Z tip is at 0 with its barbs
    // above it at 8.
    const float x[3] = {60, 0, 60}, y[3] = {0, 60, 60}, z[3] = {0, 0, 0};
    const float xa[3] = {52, 4, 60}, xb[3] = {52, -4, 60}, xc[3] = {52, 0, 64}, xd[3] = {52, 0, 56};
    const float ya[3] = {-4, 52, 60}, yb[3] = {4, 52, 60}, yc[3] = {0, 52, 56}, yd[3] = {0, 52, 64};
    const float za[3] = {-4, 0, 8}, zb[3] = {4, 0, 8}, zc[3] = {0, 4, 8}, zd[3] = {0, -4, 8};
    strip(xa, x, xb);
    strip(xc, x, xd);
    strip(ya, y, yb);
    strip(yc, y, yd);
    strip(za, z, zb);
    strip(zc, z, zd);
}

// The letters at the tips' window positions; a tip outside the view gets none.
void drawTriadLabels(const WindowRecord& record) {
    const bool depth = isDepthZUnit();
    const float z0 = depth ? kAxisLength : 0.0f;
    const float tips[3][3] = {{kAxisLength, 0, z0}, {0, kAxisLength, z0}, {0, 0, kAxisLength - z0}};
    float position[3][4];
    bool valid[3];
    for (int axis = 0; axis < 3; ++axis) {
        // OpenGL carries the tip through the current matrices to a window position and marks it
        // invalid when it is clipped. All three are read before the projection is replaced below.
        glRasterPos3fv(tips[axis]);
        GLboolean ok = GL_FALSE;
        glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &ok);
        valid[axis] = ok == GL_TRUE;
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position[axis]);
    }
    int width = record.width, height = record.height;
    // While drawing offscreen the target's size is that of the viewport, not of the window record.
    if (gFrameHooks.isOffscreenActive != nullptr && gFrameHooks.isOffscreenActive()) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
    }
    double projection[16], modelview[16];
    // Raster positions are in window pixels, so the letters need a projection in pixels instead of
    // the panel units used for the arrows. These local arrays hold the triad's matrices until the
    // end of the method.
    pushOrthoSaving(-0.5f, static_cast<float>(width) + 0.5f, -0.5f, static_cast<float>(height) + 0.5f, -1.0f, 1.0f,
                    projection, modelview);
    selectFont(1);
    const float azimuth = record.azimuth;
    static const char* const kLetters[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        if (!valid[axis]) continue;
        int x = static_cast<int>(position[axis][0]);
        int y = static_cast<int>(position[axis][1]);
        // The letter goes on the side its arrow points to: 4 pixels right of the tip, or 12 left
        // of it when the arrow points left, which leaves room for the letter. At an azimuth of 180
        // the X goes left and the Y right.
        if (axis == 0) x += (azimuth > 90.0f && azimuth < 270.0f) ? -12 : 4;
        if (axis == 1) x += (azimuth >= 0.0f && azimuth <= 180.0f) ? 4 : -12;
        if (axis == 2) y += depth ? -15 : 5;
        drawGlText(kLetters[axis], static_cast<float>(x), static_cast<float>(y));
    }
    restoreSavedMatrices(projection, modelview);
}

}  // namespace

// The ranges expect azimuths from 0 to 360. At 45, X is solid and Y dashed; at 200, X is dashed
// and Y solid; between 90 and 180 both are solid.
void triadDashFlags(float azimuth, float inclination, bool dashed[3]) {
    dashed[0] = !(azimuth >= 0.0f && azimuth <= 180.0f);
    dashed[1] = !(azimuth >= 90.0f && azimuth <= 270.0f);
    dashed[2] = inclination < 0.0f;
}

int triadRaise(float azimuth, float inclination, bool depth) {
    if (!depth) return inclination < 45.0f ? 65 : 75;
    // Exactly 45 and 225 belong to neither half, and inclinations of exactly 0, 80 and -80 match
    // neither test below, so all of these give 60. At azimuth 90 an inclination of 85 gives 70,
    // -30 gives 50 and 30 gives 60.
    const bool eastward = azimuth > 45.0f && azimuth < 225.0f;
    const bool westward = azimuth < 45.0f || azimuth > 225.0f;
    if ((inclination > 80.0f && eastward) || (inclination < -80.0f && westward)) return 70;
    if ((inclination > -80.0f && inclination < 0.0f && eastward) || (inclination > 0.0f && inclination < 80.0f && westward)) {
        return 50;
    }
    return 60;
}

void drawOrientationTriad(int x, int y, const WindowRecord& record) {
    // Window pixels become panel units: 1280 pixels at a scale of 2 are 640 units. A scale of 0 or
    // less counts as 1, which avoids dividing by zero.
    const float width = static_cast<float>(record.width) / (gScreenScaleX > 0.0f ? gScreenScaleX : 1.0f);
    const float height = static_cast<float>(record.height) / (gScreenScaleY > 0.0f ? gScreenScaleY : 1.0f);
    double projection[16], modelview[16];
    pushOrthoSaving(-0.5f, width + 0.5f, -0.5f, height + 0.5f, -2000.0f, 2000.0f, projection, modelview);
    setTriadTransform(x, y, record.azimuth, record.inclination);
    const int* rgb = gDisplaySettings.axesoriginrgb;
    setColorRgb(rgb[0], rgb[1], rgb[2]);
    drawTriadAxes(record);
    drawTriadArrowHeads();
    drawTriadLabels(record);
    restoreSavedMatrices(projection, modelview);
}
