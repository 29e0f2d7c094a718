// Shapes shared by the data symbols and the 3D cursor.
#include "scatter/point_symbols.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// The mantle (smooth normals, filled) and the two disk orientations, made once.
struct CylinderQuadrics {
    GLUquadric* mantle = nullptr;
    GLUquadric* outsideDisk = nullptr;
    GLUquadric* insideDisk = nullptr;
};

CylinderQuadrics& cylinderQuadrics() {
    static CylinderQuadrics quadrics;
    if (quadrics.mantle == nullptr) {
        quadrics.mantle = gluNewQuadric();
        gluQuadricNormals(quadrics.mantle, GLU_SMOOTH);
        gluQuadricDrawStyle(quadrics.mantle, GLU_FILL);
        quadrics.outsideDisk = gluNewQuadric();
        gluQuadricDrawStyle(quadrics.outsideDisk, GLU_FILL);
        gluQuadricOrientation(quadrics.outsideDisk, GLU_OUTSIDE);
        quadrics.insideDisk = gluNewQuadric();
        gluQuadricDrawStyle(quadrics.insideDisk, GLU_FILL);
        gluQuadricOrientation(quadrics.insideDisk, GLU_INSIDE);
    }
    return quadrics;
}

}  // namespace

void drawCylinder(double offset, double baseRadius, double topRadius, double height, int slices, int stacks,
                  int closed) {
    if (slices < 1) slices = 1;
    if (stacks < 1) stacks = 1;
    CylinderQuadrics& q = cylinderQuadrics();
    if (q.mantle == nullptr) return;
    glPushMatrix();
    glTranslated(0.0, 0.0, offset);
    gluCylinder(q.mantle, baseRadius, topRadius, height, slices, stacks);
    if (closed) {
        // The start faces -Z (an inside disk), the end +Z.
        gluDisk(q.insideDisk, 0.0, baseRadius, slices, 1);
        glTranslated(0.0, 0.0, height);
        gluDisk(q.outsideDisk, 0.0, topRadius, slices, 1);
    }
    glPopMatrix();
}
