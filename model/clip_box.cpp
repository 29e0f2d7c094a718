// Clip-box capping by stencil parity.
#include "model/clip_box.h"

#include <GL/gl.h>

void ClipBoxEnable(const double box[6]) {
    // Each plane keeps a*x + b*y + c*z + d >= 0.
    const GLdouble planes[6][4] = {{-1, 0, 0, box[3]}, {1, 0, 0, -box[0]}, {0, -1, 0, box[4]},
                                   {0, 1, 0, -box[1]}, {0, 0, -1, box[5]}, {0, 0, 1, -box[2]}};
    for (int i = 0; i < 6; ++i) {
        // glClipPlane transforms the equation by the inverse of the modelview matrix current at
        // the call, so the matrix of the box's coordinates must be loaded first. A maximum x of 5
        // gives -x + 5 >= 0.
        glClipPlane(GL_CLIP_PLANE0 + i, planes[i]);
        glEnable(GL_CLIP_PLANE0 + i);
    }
}

void ClipBoxDisable() {
    for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
}

void CapStencilBegin() {
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    // Fragments that fail the depth test flip the bits too, so hidden surfaces count. A line of
    // sight that enters and leaves a closed object flips twice and ends at 0; with one crossing
    // clipped away it ends at 1.
    glStencilOp(GL_KEEP, GL_INVERT, GL_INVERT);
}

void CapDraw(const double box[6], const double halfRange[3]) {
    const double hx = halfRange[0], hy = halfRange[1], hz = halfRange[2];
    const double X0 = box[0], Y0 = box[1], Z0 = box[2], X1 = box[3], Y1 = box[4], Z1 = box[5];
    // Corners counter-clockwise seen from outside the box, and the outward normal.
    const double quads[6][4][3] = {
        {{X1, -hy, hz}, {X1, -hy, -hz}, {X1, hy, -hz}, {X1, hy, hz}},
        {{X0, hy, hz}, {X0, hy, -hz}, {X0, -hy, -hz}, {X0, -hy, hz}},
        {{hx, Y1, hz}, {hx, Y1, -hz}, {-hx, Y1, -hz}, {-hx, Y1, hz}},
        {{-hx, Y0, hz}, {-hx, Y0, -hz}, {hx, Y0, -hz}, {hx, Y0, hz}},
        {{-hx, hy, Z1}, {-hx, -hy, Z1}, {hx, -hy, Z1}, {hx, hy, Z1}},
        {{hx, hy, Z0}, {hx, -hy, Z0}, {-hx, -hy, Z0}, {-hx, hy, Z0}},
    };
    const double normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Only the lowest bit is compared, and the caps leave it unchanged, so each one tests the same
    // mask.
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    for (int plane = 0; plane < 6; ++plane) {
        // The quad lies exactly on this plane, where rounding could clip it; quads and planes must
        // therefore keep the same order.
        glDisable(GL_CLIP_PLANE0 + plane);
        glBegin(GL_QUADS);
        glNormal3dv(normals[plane]);
        for (int corner = 0; corner < 4; ++corner) glVertex3dv(quads[plane][corner]);
        glEnd();
        glEnable(GL_CLIP_PLANE0 + plane);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
}
