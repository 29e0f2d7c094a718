// Dip symbols, disks, ellipsoids, focal spheres, four-corner cells and vector arrows.
#include "scatter/glyph_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "color/color_space.h"
#include "color/color_tables.h"
#include "scatter/data_drawing.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"

namespace {

constexpr double kDegrees = 180.0 / M_PI;

// Null is 1e20. The margin of 1e15 also catches a null that passed through a float, which holds
// 1e20 with an error of about 2e12.
bool isNull(double value) { return std::fabs(value - 1e20) < 1e15; }

// Reads a symbol attribute in the type its slot is stored in. False when the model has no such
// column, the point has no symbol record or the value is null. In the null case value has already
// been overwritten, so use it only after true.
bool symbolValue(const ModelData& model, const DataPoint& point, int slot, double& value) {
    if (!model.symbol || model.symbol->columns[slot] == kNoColumn || point.symbol == nullptr) return false;
    const SymbolSlotInfo& info = kSymbolSlots[slot];
    value = info.value == SlotValue::Float ? point.symbol->floatValue(slot) : point.symbol->doubleValue(slot);
    return !isNull(value);
}

// Looks at the model alone. A point may still lack its symbol record, so applyDipTransform tests
// point.symbol as well.
bool hasColumn(const ModelData& model, int slot) { return model.symbol && model.symbol->columns[slot] != kNoColumn; }

// A scale that is zero or negative counts as 1, so callers can divide by the result.
double exaggeration(const ModelData& model) { return model.scale[2] > 0.0f ? model.scale[2] : 1.0; }

// A GLU-like cylinder from z0 to z1 of radius r (mantle only, smooth normals).
void drawMantle(double r, double z0, double z1, int slices) {
    // The loop includes i = slices so that the last pair of vertices repeats the first and closes
    // the strip. Upper before lower vertex makes the outer side counterclockwise while z1 is above
    // z0.
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= slices; ++i) {
        double a = 2.0 * M_PI * i / slices;
        glNormal3d(std::cos(a), std::sin(a), 0.0);
        glVertex3d(r * std::cos(a), r * std::sin(a), z1);
        glVertex3d(r * std::cos(a), r * std::sin(a), z0);
    }
    glEnd();
}

// The downward disk runs its rim backwards, so the fan is counterclockwise when seen from the side
// its normal points to.
void drawFlatDisk(double r, double z, bool up, int slices) {
    glNormal3d(0, 0, up ? 1.0 : -1.0);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(0, 0, z);
    for (int i = 0; i <= slices; ++i) {
        double a = 2.0 * M_PI * (up ? i : slices - i) / slices;
        glVertex3d(r * std::cos(a), r * std::sin(a), z);
    }
    glEnd();
}

// A unit sphere about the origin, built from the +z pole (t = 0) down to the -z pole, so a vertex
// is its own normal. drawEllipsoid sizes it through the matrix.
void drawSphereMesh(int slices, int stacks) {
    for (int j = 0; j < stacks; ++j) {
        double t0 = M_PI * j / stacks, t1 = M_PI * (j + 1) / stacks;
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= slices; ++i) {
            double a = 2.0 * M_PI * i / slices;
            for (double t : {t0, t1}) {
                double x = std::sin(t) * std::cos(a), y = std::sin(t) * std::sin(a), z = std::cos(t);
                glNormal3d(x, y, z);
                glVertex3d(x, y, z);
            }
        }
        glEnd();
    }
}

// White on dark colours (HLS lightness at most 0.4), else black.
void setTickColour(const unsigned char colour[3]) {
    // Pure red (255, 0, 0) has lightness 0.5 and gets a black tick; dark red (128, 0, 0) has about
    // 0.25 and gets a white one.
    float h = 0, l = 0, s = 0;
    rgbToHls(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, &h, &l, &s);
    if (l <= 0.4) {
        glColor3ub(255, 255, 255);
    } else {
        glColor3ub(0, 0, 0);
    }
}

// Lighting off and smooth lines for a tick; undone by the returned state.
struct TickState {
    // These initialisers run before the constructor body, so they hold the state from before the
    // switches are changed.
    GLboolean lit = glIsEnabled(GL_LIGHTING);
    GLboolean smooth = glIsEnabled(GL_LINE_SMOOTH);
    TickState() {
        glDisable(GL_LIGHTING);
        glEnable(GL_LINE_SMOOTH);
    }
    ~TickState() {
        if (lit) glEnable(GL_LIGHTING);
        if (!smooth) glDisable(GL_LINE_SMOOTH);
    }
};

// ---------------------------------------------------------------------------------------
// The dip disc's outline
// ---------------------------------------------------------------------------------------

struct DipDisc {
    // An ellipse with half axes 0.5 in x and 1 in y, counterclockwise from (0.5, 0). The first
    // quadrant has 14 points and the other three add 13 each, 53 in total. The last point repeats
    // the first and closes the outline.
    double points[53][2];
    // One normal per edge: normals[i] belongs to the edge from points[i] to points[i + 1].
    double normals[52][2];
    DipDisc() {
        // Heights y of the first quadrant. The steps shrink towards 1 because x changes fastest
        // there.
        const double t[14] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.94, 0.98, 0.99, 1.0};
        for (int i = 0; i < 14; ++i) {
            points[i][0] = 0.5 * std::sqrt(std::max(0.0, 1.0 - t[i] * t[i]));
            points[i][1] = t[i];
        }
        // Mirrors the first quadrant into the others, reading it backwards where needed to keep
        // the direction of travel. For t = 0.6, point 6 is (0.4, 0.6); it returns as point 20
        // (-0.4, 0.6), point 32 (-0.4, -0.6) and point 46 (0.4, -0.6).
        for (int k = 0; k < 13; ++k) {
            points[14 + k][0] = -points[12 - k][0];
            points[14 + k][1] = points[12 - k][1];
            points[27 + k][0] = -points[1 + k][0];
            points[27 + k][1] = -points[1 + k][1];
            points[40 + k][0] = points[12 - k][0];
            points[40 + k][1] = -points[12 - k][1];
        }
        for (int i = 0; i < 13; ++i) {
            // The vector (1, s) with s = -dx/dy is perpendicular to the edge (dx, dy). The heights
            // rise strictly, so dy is not zero.
            double s = -(points[i + 1][0] - points[i][0]) / (points[i + 1][1] - points[i][1]);
            double l = std::sqrt(1.0 + s * s);
            normals[i][0] = 1.0 / l;
            normals[i][1] = s / l;
        }
        // Edges mirror like the points: edge 13 is edge 12 reflected in the y axis, edge 26 is
        // edge 0 after a half turn, and edge 39 is edge 12 reflected in the x axis.
        for (int k = 0; k < 13; ++k) {
            normals[13 + k][0] = -normals[12 - k][0];
            normals[13 + k][1] = normals[12 - k][1];
            normals[26 + k][0] = -normals[k][0];
            normals[26 + k][1] = -normals[k][1];
            normals[39 + k][0] = normals[12 - k][0];
            normals[39 + k][1] = -normals[12 - k][1];
        }
    }
};

const DipDisc& dipDisc() {
    // Built at the first call and kept until the program ends, so the pointer from dipDiscOutline
    // stays valid.
    static const DipDisc disc;
    return disc;
}

void drawDipFace(double h, const unsigned char colour[3]) {
    const DipDisc& disc = dipDisc();
    glColor3ubv(colour);
    glNormal3d(0, 0, h > 0 ? 1.0 : -1.0);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(0, 0, h);
    for (int i = 0; i < 53; ++i) {
        // The lower face walks the outline backwards to be counterclockwise from below, matching
        // its normal.
        int k = h > 0 ? i : 52 - i;
        glVertex3d(disc.points[k][0], disc.points[k][1], h);
    }
    glEnd();
}

void drawDipTick(double h, const unsigned char colour[3]) {
    // Must be created before glBegin and destroyed after glEnd, since OpenGL allows no glEnable or
    // glDisable between them.
    TickState state;
    setTickColour(colour);
    glBegin(GL_LINES);
    // The long stroke runs along -y, the side that the tilt about x in applyDipTransform lowers,
    // so it points down the dip. The short stroke marks the strike. Both stay inside the outline
    // (0.8 of 1 and 0.3 of 0.5).
    glVertex3d(0, 0, h);
    glVertex3d(0, -0.8, h);
    glVertex3d(-0.3, 0, h);
    glVertex3d(0.3, 0, h);
    glEnd();
}

// ---------------------------------------------------------------------------------------
// The focal sphere's lunes
// ---------------------------------------------------------------------------------------

struct LuneSet {
    std::vector<float> quads;  // per quad four vertices of x, y, z (the normals equal them)
    int bands = 0;
};

// Builds one slice of the unit sphere, 360 / lunesPerTurn degrees wide and starting at the xz
// plane, cut into bands from the +z pole to the -z pole. drawSector turns copies of it about z.
LuneSet buildLunes(int lunesPerTurn, int bands) {
    LuneSet set;
    set.bands = bands;
    const float f = static_cast<float>(M_PI) / bands;
    const float g = 2.0f * static_cast<float>(M_PI) / lunesPerTurn;
    for (int i = 0; i < bands; ++i) {
        float t1 = i * f, t2 = (i + 1) * f;
        // Corners run counterclockwise as seen from outside. In the first and last band two
        // corners meet at the pole, so the quad shrinks to a triangle.
        const float v[4][3] = {{std::sin(t1), 0.0f, std::cos(t1)},
                               {std::sin(t2), 0.0f, std::cos(t2)},
                               {std::cos(g) * std::sin(t2), std::sin(g) * std::sin(t2), std::cos(t2)},
                               {std::cos(g) * std::sin(t1), std::sin(g) * std::sin(t1), std::cos(t1)}};
        for (const auto& p : v) set.quads.insert(set.quads.end(), {p[0], p[1], p[2]});
    }
    return set;
}

void drawLunes(const LuneSet& set) {
    for (int q = 0; q < set.bands; ++q) {
        glBegin(GL_POLYGON);
        for (int k = 0; k < 4; ++k) {
            const float* p = &set.quads[(q * 4 + k) * 3];
            glNormal3fv(p);
            glVertex3fv(p);
        }
        glEnd();
    }
}

const LuneSet* luneSets() {
    // Slices 10, 1 and 0.1 degrees wide, the three step sizes of drawSector.
    static const LuneSet sets[3] = {buildLunes(36, 12), buildLunes(360, 12), buildLunes(3600, 12)};
    return sets;
}

// Fills the sphere between two angles in degrees about z, using the widest slices first. A width
// of 123.4 takes 12 slices of 10 degrees, 3 of 1 degree and 4 of 0.1 degree. Equal angles draw
// nothing.
void drawSector(double from, double to) {
    const LuneSet* sets = luneSets();
    glPushMatrix();
    // A sector that passes 360 starts one turn earlier: from 350 to 20 becomes -10 to 20, a width
    // of 30.
    double start = to < from ? from - 360.0 : from;
    glRotated(start, 0, 0, 1);
    double w = to - start;
    int k = static_cast<int>(std::floor(w / 10.0));
    glPushMatrix();
    for (int i = 0; i < k; ++i) {
        drawLunes(sets[0]);
        glRotated(10.0, 0, 0, 1);
    }
    glPopMatrix();
    double r = w - 10.0 * k;
    int m = static_cast<int>(std::floor(r));
    // Rounded, not cut off, because 3.4 - 3 can come out slightly below 0.4. If this gives 10, the
    // tenths simply fill a whole degree.
    int q = static_cast<int>(std::floor((r - m) * 10.0 + 0.5));
    glPushMatrix();
    glRotated(10.0 * k, 0, 0, 1);
    for (int i = 0; i < m; ++i) {
        drawLunes(sets[1]);
        glRotated(1.0, 0, 0, 1);
    }
    glPopMatrix();
    glPushMatrix();
    // The offset is set directly from the sector's start, so the rounding of the many small turns
    // before it does not add up.
    glRotated(10.0 * k + m, 0, 0, 1);
    for (int i = 0; i < q; ++i) {
        drawLunes(sets[2]);
        glRotated(0.1, 0, 0, 1);
    }
    glPopMatrix();
    glPopMatrix();
}

void axisVector(double azimuth, double plunge, double out[3]) {
    // Azimuth is taken negated: the scene's azimuths turn the other way.
    double a = -azimuth / kDegrees, i = plunge / kDegrees;
    // A unit vector. Azimuth 0 with plunge 0 gives (0, -1, 0), azimuth 90 gives (-1, 0, 0), and
    // plunge 90 gives (0, 0, 1).
    out[0] = std::cos(i) * std::sin(a);
    out[1] = -std::cos(i) * std::cos(a);
    out[2] = std::sin(i);
}

double angleBetween(const double a[3], const double b[3]) {
    double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la == 0.0 || lb == 0.0) return 0.0;
    double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN;
    // hence the clamp.
    return std::acos(std::clamp(c, -1.0, 1.0)) * kDegrees;
}

// The rotation of the null-axis frame applied to a matrix (column-major), without GL.
void nullAxisFrame(double nazim, double nplunge, double out[3]) {
    // Uses the GL matrix stack as a calculator, so a current context is needed. The old matrix is
    // put back, but the matrix mode is left at GL_MODELVIEW.
    GLdouble matrix[16];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotated(90.0, -1, 0, 0);
    glRotated(180.0, 0, 1, 0);
    glRotated(nazim, 0, 1, 0);
    glRotated(nplunge, 1, 0, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
    glPopMatrix();
    double w = matrix[3] + matrix[15];
    if (w == 0.0) w = 1.0;
    // Column 0 plus the translation column is the image of the point (1, 0, 0), so out is the
    // direction of the frame's x axis.
    for (int r = 0; r < 3; ++r) out[r] = (matrix[r] + matrix[12 + r]) / w;
}

void paletteFloat(int index, float out[3]) {
    unsigned char rgb[3];
    getPaletteColor(index, rgb);
    for (int i = 0; i < 3; ++i) out[i] = rgb[i] / 255.0f;
}

struct ArrowHead {
    std::vector<float> positions, normals;
    ArrowHead() {
        // A cone of base radius 0.25 and height 1 whose tip is at the origin, closed by its base.
        const int slices = 8;
        // Base radius over height. The slanted side faces outwards and a little towards the tip,
        // so its normal is (cos a, sin a, 0.25) brought to unit length.
        const double nz = 0.25;
        for (int i = 0; i < slices; ++i) {
            double a0 = 2.0 * M_PI * i / slices, a1 = 2.0 * M_PI * (i + 1) / slices;
            double l = std::sqrt(1.0 + nz * nz);
            auto v = [&](double a, double r, double z) {
                positions.insert(positions.end(), {float(r * std::cos(a)), float(r * std::sin(a)), float(z)});
                normals.insert(normals.end(), {float(std::cos(a) / l), float(std::sin(a) / l), float(nz / l)});
            };
            v(a0, 0.25, -1.0), v(a1, 0.25, -1.0), v(a0, 0.0, 0.0);
            auto b = [&](double a, double r) {
                positions.insert(positions.end(), {float(r * std::cos(a)), float(r * std::sin(a)), -1.0f});
                normals.insert(normals.end(), {0.0f, 0.0f, -1.0f});
            };
            // The base takes a1 before a0, the reverse of the side, because it is seen from below.
            b(0, 0), b(a1, 0.25), b(a0, 0.25);
        }
    }
};

}  // namespace

const double (*dipDiscOutline())[2] { return dipDisc().points; }

// ---------------------------------------------------------------------------------------
// Dip symbols
// ---------------------------------------------------------------------------------------

double applyDipTransform(const ModelData& model, const DataPoint& point) {
    // Multiplies the current matrix without saving it, so the caller must push and pop. Vertices
    // meet the calls in reverse order: tilt by the dip, turn to the azimuth, then scale.
    const double e = exaggeration(model);
    const DataDisplay& display = *model.display;
    double value = 0.0, s = 0.0;
    if (symbolValue(model, point, kSlotSymradius, value) ||
        (symbolValue(model, point, kSlotSymdatasize, value) && !display.dipDisplay)) {
        // The size comes from the data, and drawDipCylinder builds it into its radius, so no
        // view-dependent scale is added here.
        s = 1.0;
    } else {
        s = gDataDraw.viewRadius * 0.016;
    }
    s *= display.pointSizeFactor;
    if (symbolValue(model, point, kSlotSymsize, value)) s *= value;
    glScaled(s, s, (gDataDraw.zIsDepth ? -s : s) / e);
    if (hasColumn(model, kSlotDip) && hasColumn(model, kSlotDipazm) && point.symbol != nullptr) {
        double dip = point.symbol->floatValue(kSlotDip), azimuth = point.symbol->floatValue(kSlotDipazm);
        // Turns clockwise seen from +z, with 180 added because the down-dip side is -y. With
        // azimuth 90 that side ends up along +x.
        glRotated(azimuth + 180.0, 0, 0, -1);
        // Steepens the dip to match the exaggerated scene: a dip of 45 with e = 2 and unitRatio 1
        // becomes atan(2), about 63.4 degrees.
        glRotated(std::atan(std::tan(dip / kDegrees) * e * display.unitRatio) * kDegrees, 1, 0, 0);
    }
    return s;
}

void drawDipCylinder(const ModelData& model, const DataPoint& point) {
    // Without a data radius this is a unit cylinder that applyDipTransform sizes. With one, the
    // thickness is computed here to match the default look: for viewRadius 1000, both 0.2 * 16 and
    // the formula below give 3.2.
    double a = 1.0, t = 0.2, value = 0.0;
    if (symbolValue(model, point, kSlotSymradius, value) || symbolValue(model, point, kSlotSymdatasize, value)) {
        a = value;
        t = gDataDraw.viewRadius * 0.016 * 0.2;
    }
    drawMantle(a, -t / 2.0, t / 2.0, 16);
    drawFlatDisk(a, t / 2.0, true, 16);
    drawFlatDisk(a, -t / 2.0, false, 16);
}

void drawDipDisc(const unsigned char colour[3]) {
    const DipDisc& disc = dipDisc();
    glBegin(GL_QUAD_STRIP);
    glNormal3d(disc.normals[0][0], disc.normals[0][1], 0.0);
    for (int i = 0; i < 53; ++i) {
        // Vertex i takes the normal of the edge that ends there; vertex 0 has no such edge and
        // shares normals[0].
        if (i >= 1) glNormal3d(disc.normals[i - 1][0], disc.normals[i - 1][1], 0.0);
        glVertex3d(disc.points[i][0], disc.points[i][1], -0.005);
        glVertex3d(disc.points[i][0], disc.points[i][1], 0.005);
    }
    glEnd();
    glShadeModel(GL_FLAT);
    for (double h : {0.005, -0.005}) {
        // Face and tick lie in the same plane and would fight over depth. The face is first drawn
        // without writing depth, the tick goes on top, and then the face is drawn again into the
        // depth buffer alone.
        glDepthMask(GL_FALSE);
        drawDipFace(h, colour);
        drawDipTick(h, colour);
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        drawDipFace(h, colour);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glColor3ubv(colour);
    glShadeModel(GL_SMOOTH);
}

// ---------------------------------------------------------------------------------------
// Disks and ellipsoids
// ---------------------------------------------------------------------------------------

namespace {

// The half-turn rule shared by the disk and the ellipsoid: +dipmin when dipazmmin lies on
// the half turn clockwise from dipazmmax.
bool turnsForward(double maxAzimuth, double minAzimuth) {
    // Brings an angle into 0 up to but not including 360; -30 becomes 330.
    auto reduce = [](double a) {
        if (a < 0.0) a = 360.0 - std::fmod(-a, 360.0);
        return std::fmod(a, 360.0);
    };
    double m = reduce(maxAzimuth), n = reduce(minAzimuth);
    // For a maximum azimuth of 30 the half turn is 30 to 210. For 300 it wraps past 360, so it is
    // the range above 300 or up to 120.
    if (m <= 180.0) return m <= n && n <= m + 180.0;
    return n > m || n <= std::fmod(m + 180.0, 360.0);
}

}  // namespace

double applyDiskTransform(const ModelData& model, const PointDisk& disk) {
    const double* v = disk.values;  // min, mid, max, dipmin, dipmax, dipazmmin, dipazmmax, thickness
    // Vertices are scaled first, then rolled about y by dipmin, tilted about x by dipmax and
    // turned to dipazmmax. The maximum axis is local y, and its +y end goes down for a positive
    // dipmax. The matrix is not saved here.
    glRotated(-v[6], 0, 0, 1);
    glRotated(-v[4], 1, 0, 0);
    glRotated(turnsForward(v[6], v[5]) ? v[3] : -v[3], 0, 1, 0);
    double zScale = 1.0 / exaggeration(model);
    if (gDataDraw.zIsDepth) zScale = -zScale;
    // Local z gets zScale, not the mid axis; the thickness is in the geometry of drawDiskGlyph.
    glScaled(v[0], v[2], zScale);
    return zScale;
}

void drawDiskGlyph(const ModelData& model, const PointDisk& disk, const ZValue& value) {
    // The disk has unit radius and relies on applyDiskTransform for its axes. A thickness of 0 is
    // replaced by a thin one, 0.2 for viewRadius 1000.
    double t = disk.values[7] != 0.0 ? disk.values[7] : gDataDraw.viewRadius * 0.0002;
    drawMantle(1.0, -t / 2.0, t / 2.0, 16);
    for (int side = 0; side < 2; ++side) {
        double h = side == 0 ? t / 2.0 : -t / 2.0;
        if (!model.display->dipDisplay) {
            drawFlatDisk(1.0, h, side == 0, 16);
            continue;
        }
        // The tick lies at z = 0, behind the face. It shows because the face has not written its
        // depth yet; the colourless pass below does that afterwards.
        glDepthMask(GL_FALSE);
        drawFlatDisk(1.0, h, side == 0, 16);
        glDepthMask(GL_TRUE);
        {
            TickState state;
            setTickColour(value.color);
            // Points to the lower end of the maximum axis: +y for a dip from 0 to 180, such as 30,
            // and -y for -30, which raises +y.
            double tick = disk.values[4] >= 0.0 && disk.values[4] <= 180.0 ? 0.75 : -0.75;
            glBegin(GL_LINES);
            glVertex3d(-0.75, 0, 0);
            glVertex3d(0.75, 0, 0);
            glVertex3d(0, 0, 0);
            glVertex3d(0, tick, 0);
            glEnd();
        }
        // setTickColour changed the current colour; without this the second face would be drawn in
        // the tick's colour.
        glColor3ubv(value.color);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        drawFlatDisk(1.0, h, side == 0, 16);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
}

void drawEllipsoid(const PointDisk& disk) {
    const double* v = disk.values;
    glPushMatrix();
    // Issued first, so it acts last and mirrors the finished, rotated ellipsoid in the scene's z.
    if (gDataDraw.zIsDepth) glScaled(1, 1, -1);
    glRotated(-v[6], 0, 0, 1);
    glRotated(-v[4], 1, 0, 0);
    glRotated(turnsForward(v[6], v[5]) ? v[3] : -v[3], 0, 1, 0);
    // Unlike the disk, the mid axis is used here, along local z.
    glScaled(v[0], v[2], v[1]);
    drawSphereMesh(20, 20);
    glPopMatrix();
}

// ---------------------------------------------------------------------------------------
// Focal spheres
// ---------------------------------------------------------------------------------------

void drawFocalSphere(const ModelData& model, const DataPoint& point, double zExaggeration, int useColours) {
    // The point must have a focal mechanism record; it is used without a test.
    const PointFocalMechanism& record = *point.focalMechanism;
    const ZValue* current = point.coordinates != nullptr ? point.coordinates->currentZ() : nullptr;
    if (current != nullptr && current->highlighted && current->highlightRecord) {
        glColor3ub(255, 255, 255);
        // A highlighted sphere stays white: the sectors and planes below then set no colour of
        // their own.
        useColours = 0;
    }
    const double* a = record.angles;  // tplunge, tazim, pplunge, pazim, nplunge, nazim
    // The angles are stored plunge first, while axisVector takes the azimuth first, hence the
    // swapped indices.
    double t[3], p[3], n[3];
    axisVector(a[1], a[0], t);
    axisVector(a[3], a[2], p);
    axisVector(a[5], a[4], n);
    double s = gDataDraw.viewRadius * 0.02, value = 0.0;
    if (symbolValue(model, point, kSlotSymdatasize, value)) s = value;
    s *= model.display->pointSizeFactor;
    if (symbolValue(model, point, kSlotSymsize, value)) s *= value;
    // This comes before the push, so the scale remains in the caller's matrix after the return.
    // The axes drawn at the end depend on it.
    glScaled(s, s, s / (zExaggeration > 0.0 ? zExaggeration : 1.0));

    glPushMatrix();
    double v[3];
    nullAxisFrame(a[5], a[4], v);
    // The cross product of v and P lies along the null axis or against it, which tells the side of
    // v that P is on.
    double w[3] = {v[1] * p[2] - v[2] * p[1], v[2] * p[0] - v[0] * p[2], v[0] * p[1] - v[1] * p[0]};
    double l = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (l > 0.0) {
        for (double& c : w) c /= l;
    }
    double angleA = angleBetween(v, p), angleB = angleBetween(w, n);
    // Puts P in the middle of the sector 0 to 90. With P at 70 degrees counterclockwise from v,
    // spin is 25 and the sector covers 25 to 115; with P on the other side, spin is 245 and the
    // middle is 290.
    double spin = angleB < 30.0 ? angleA - 45.0 : (360.0 - angleA) - 45.0;
    // These four turns must stay the same as in nullAxisFrame, because spin was measured from its
    // x axis. They bring local z onto the null axis.
    glRotated(90.0, -1, 0, 0);
    glRotated(180.0, 0, 1, 0);
    glRotated(a[5], 0, 1, 0);
    glRotated(a[4], 1, 0, 0);
    glRotated(spin, 0, 0, 1);

    float pColour[3], tColour[3];
    std::memcpy(pColour, gDataDraw.eqPColor, sizeof pColour);
    std::memcpy(tColour, gDataDraw.eqTColor, sizeof tColour);
    // The point's own colours replace the general ones when the model has the column and the value
    // is not null.
    const FocalMechanismRole* role = model.focalMechanism.get();
    if (role != nullptr && role->columns[9] != kNoColumn && record.pColor != kNullInteger)
        paletteFloat(record.pColor, pColour);
    if (role != nullptr && role->columns[8] != kNoColumn && record.tColor != kNullInteger)
        paletteFloat(record.tColor, tColour);
    // Opposite quadrants share a colour: the first two hold the P axis, the last two the T axis.
    const double sectors[4][2] = {{0, 90}, {180, 270}, {90, 180}, {270, 360}};
    for (int i = 0; i < 4; ++i) {
        if (useColours) glColor3fv(i < 2 ? pColour : tColour);
        drawSector(sectors[i][0], sectors[i][1]);
    }
    if (gDataDraw.eqFaultPlanes) {
        // Decides which of the two planes, at 0 or 90 degrees about the null axis, belongs to
        // faultPlane1; the other goes to faultPlane2.
        bool first = t[0] * p[0] <= 0.0;
        const double angles[2] = {first ? 0.0 : 90.0, first ? 90.0 : 0.0};
        const int switches[2] = {record.faultPlane1, record.faultPlane2};
        for (int k = 0; k < 2; ++k) {
            if (switches[k] == 0) continue;
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
            glPushMatrix();
            glRotated(angles[k], 0, 0, 1);
            if (useColours) {
                glColor3fv(gDataDraw.eqPlaneColor);
                glNormal3d(-1, 0, 0);
            }
            glBegin(GL_POLYGON);
            // A square in the local x = 0 plane, on a border between sectors. Its half width of
            // 1.2 makes it stand out from the unit sphere.
            glVertex3d(0, -1.2, -1.2);
            glVertex3d(0, -1.2, 1.2);
            glVertex3d(0, 1.2, 1.2);
            glVertex3d(0, 1.2, -1.2);
            glEnd();
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
            glPopMatrix();
        }
    }
    glPopMatrix();
    if (gDataDraw.eqAxes) {
        GLboolean lit = glIsEnabled(GL_LIGHTING);
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glLineWidth(3.0f);
        const float white[3] = {1.0f, 1.0f, 1.0f};
        // These are directions in the frame outside the rotations, so the lines are drawn after
        // the pop. At length 1.6 they reach 0.6 beyond the sphere.
        const double* axes[3] = {t, p, n};
        const float* colours[3] = {gDataDraw.eqTColor, gDataDraw.eqPColor, white};
        glBegin(GL_LINES);
        for (int k = 0; k < 3; ++k) {
            glColor3fv(colours[k]);
            glVertex3d(0, 0, 0);
            glVertex3d(1.6 * axes[k][0], 1.6 * axes[k][1], 1.6 * axes[k][2]);
        }
        glEnd();
        glLineWidth(1.0f);
        if (lit) {
            glEnable(GL_LIGHTING);
            glEnable(GL_COLOR_MATERIAL);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Cells and arrows
// ---------------------------------------------------------------------------------------

void drawFourCornerCell(const PointFourCorner& cell) {
    const double* c = cell.corners;
    glBegin(GL_TRIANGLES);
    // The corners are stored row by row, not around the rim, so the triangles are 0, 1, 2 and 1,
    // 3, 2, with the edge 1-2 in common. Both turn the same way, and each has its own normal.
    glNormal3fv(cell.normals[0]);
    glVertex3dv(c);
    glVertex3dv(c + 3);
    glVertex3dv(c + 6);
    glNormal3fv(cell.normals[1]);
    glVertex3dv(c + 3);
    glVertex3dv(c + 9);
    glVertex3dv(c + 6);
    glEnd();
}

void drawVectorArrow(const PointVector& vector) {
    const double* e = vector.ends;
    GLboolean lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glVertex3dv(e);
    glVertex3dv(e + 3);
    glEnd();
    double d[3] = {e[3] - e[0], e[4] - e[1], e[5] - e[2]};
    double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    double azimuth = 0.0, inclination = 0.0;
    if (length > 0.0) {
        for (double& c : d) c /= length;
        double h = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        // Angle of the arrow in the xy plane, counterclockwise from +x. A vertical arrow has none,
        // and -90 makes its azimuth 0.
        double m = h != 0.0 ? std::acos(std::clamp(d[0] / h, -1.0, 1.0)) * kDegrees : -90.0;
        if (h != 0.0 && d[1] < 0) m = 360.0 - m;
        azimuth = std::fmod(m + 90.0, 360.0);
        inclination = 90.0 - std::acos(std::clamp(d[2], -1.0, 1.0)) * kDegrees;
    }
    glPushMatrix();
    glTranslated(e[3], e[4], e[5]);
    glRotated(azimuth, 0, 0, 1);
    // Tilts the head's +z axis towards -y, which the azimuth turn then brings to the arrow's
    // direction. For (0, 1, 0) the tilt is 90 and the azimuth 180, so the tip points along +y.
    glRotated(90.0 - inclination, 1, 0, 0);
    if (lit) glEnable(GL_LIGHTING);
    // lengthPercent is used as a plain factor: 0.2 of a length of 50 gives a head 10 high with a
    // base radius of 2.5. A null takes a size from the view instead.
    double s = !isNull(vector.lengthPercent) ? vector.lengthPercent * length : gDataDraw.viewRadius * 0.025;
    glScaled(s, s, s);
    // Built once and kept, so the array pointers set below stay valid while the 48 vertices (8
    // slices of 6) are drawn.
    static const ArrowHead head;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, head.positions.data());
    glNormalPointer(GL_FLOAT, 0, head.normals.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(head.positions.size() / 3));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}
