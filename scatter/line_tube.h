// Tubes along data lines.
//
// A line (typically a well path) may carry a tube: a 16-sided mantle around the polyline
// of its points with a constant radius or the points' "radius" values. The mesh is a list
// of triangle strips, one band per segment in the colour of the segment's first point,
// clipped to the active range box. It is built from the current points, colours, Z
// exaggeration and range box whenever the model is marked for it (change request 0x10)
// and drawn after the lines; it is never updated in place.
//
// Rings are built in a space where Z is multiplied by the exaggeration E, so that the
// tube is round on screen; the bands store model-local positions again (z divided by E)
// with normals that are right after the scene's Z scaling. A ring at a bend is mitred (an
// ellipse in the bisecting plane); past a 90 degree turn the winding of the later rings
// flips, so that the vertex correspondence between rings is kept. A closed polyline (last
// point equal to the first) gets no seam.
#pragma once

#include <vector>

class DataDisplay;
class DataLine;

// Outcode bits of a vertex against the clip box (strictly below a minimum or above a
// maximum); also the look codes of the six clipping planes.
enum : int {
    kBelowXMin = 1,
    kAboveXMax = 2,
    kBelowYMin = 4,
    kAboveYMax = 8,
    kBelowZMin = 0x10,
    kAboveZMax = 0x20,
};

struct TubeVertex {
    double x = 0.0, y = 0.0, z = 0.0;
    float normal[3] = {0.0f, 0.0f, 0.0f};
    int outcode = 0;
};

// One band of the mesh (or what clipping left of it), a triangle strip.
struct TubeStrip {
    std::vector<TubeVertex> vertices;
    unsigned char color[3] = {255, 255, 0};
    float direction[3] = {0.0f, 0.0f, 0.0f};  // unit direction of its segment (cap normals)
};

// The clip box: x min, x max, y min, y max, z min, z max.
struct TubeClipBox {
    double bounds[6] = {-1e30, 1e30, -1e30, 1e30, -1e30, 1e30};
};

class LineTube {
public:
    // A tube of radius (1e20: each point's "radius" value), shown, without mesh.
    explicit LineTube(double tubeRadius = 1e20) : radius(tubeRadius) {}
    LineTube(const LineTube&) = delete;
    LineTube& operator=(const LineTube&) = delete;

    // Builds the mesh of the arrays (count points, model-local; radii null for a constant
    // radius; colours null for the default colour) with Z exaggeration and clip box;
    // status 5 built, 2 built but empty, 0 the mesh could not be made.
    int build(DataLine* forLine, int count, const double* x, const double* y, const double* z, const double* radii,
              double constantRadius, const unsigned char (*colours)[3], const unsigned char defaultColour[3],
              double zExaggeration, const TubeClipBox& box);
    // Frees the strips.
    void clear() { strips.clear(); }
    // Draws the strips, with caps on uncut bands when the display caps tubes.
    void draw(const DataDisplay& display) const;

    double radius = 1e20;
    int shown = 1;
    int sides = 0;
    std::vector<TubeStrip> strips;
    DataLine* line = nullptr;
};

// The mesh of a polyline: bands of 2 x sides + 2 vertices, clipped to the box. error is
// set when no point has a radius. Fewer than two distinct points give no strips.
std::vector<TubeStrip> makeTubeMesh(int count, const double* x, const double* y, const double* z, const double* radii,
                                    double radius, const unsigned char (*colours)[3],
                                    const unsigned char defaultColour[3], double zExaggeration, const TubeClipBox& box,
                                    int sides, int* error);
// The outcode of a position against the box.
int boxOutcode(double x, double y, double z, const TubeClipBox& box);
// The crossing of the edge a-b with the plane of look code (a and b on opposite sides,
// beyondA and beyondB telling which is beyond it): 1 with the vertex in out, 0 when
// there is none (both on one side, or the crossing lies on the inner vertex). An illegal
// look code writes "illegal lookCode in insertPoint()" to standard error.
int insertPoint(int lookCode, int beyondA, const TubeVertex& a, const TubeVertex& b, int beyondB,
                const TubeClipBox& box, TubeVertex* out);
// The strips clipped against every plane of the box; a strip all of whose vertices lie
// beyond one plane is dropped.
std::vector<TubeStrip> clipTube(std::vector<TubeStrip> strips, const TubeClipBox& box);
// The ring radius factor for n sides: the n-gon of circumradius f x r has the area of the
// circle of radius r (about 1.0130 for 16 sides).
double tubeRadiusFactor(int sides);
