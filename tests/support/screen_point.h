// Where a point of the scene shows on the screen, for tests that aim a real pointer at it.
// Header only; the window's GL context is made current.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "viewer/shell/projection.h"

namespace testsupport {

// The screen pixel (x right, y down) of a point in the drawing coordinates of a model window
// (world less the model centre) as the window now views it; left, top and height place the
// window on the screen. False when the point cannot be projected.
inline bool screenPixelOf(int windowId, const double point[3], int left, int top, int height, int& sx, int& sy) {
    setupModelProjection(windowId, 1, 1);
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    if (gluProject(point[0], point[1], point[2], modelview, projection, viewport, &wx, &wy, &wz) != GL_TRUE) return false;
    sx = left + static_cast<int>(std::lround(wx));
    sy = top + height - static_cast<int>(std::lround(wy));
    return true;
}

}  // namespace testsupport
