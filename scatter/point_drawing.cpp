// A data point's colours by colour mode, its symbol scale and the drawing of one Z value
// as a GL point or a symbol. The six solid symbol shapes are tessellated once into vertex
// arrays of the process (not of a GL context), so every model window and every new context
// draws them without compiling anything again.
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "color/color_tables.h"
#include "model/clip_box.h"
#include "scatter/data_drawing.h"
#include "scatter/glyph_drawing.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"

namespace {

// The colour computeColor starts from and leaves in place when the active mode has no value for
// the point.
constexpr unsigned char kGrey[3] = {170, 170, 170};

// The wide tolerance catches a null that has passed through a float: 1e20 as a float is about 2e12
// off, far inside 1e15. NaN fails the comparison and so does not count as null.
bool isNull(double value) { return std::fabs(value - 1e20) < 1e15; }

void setRgb(unsigned char out[3], const RgbColor& colour) {
    out[0] = static_cast<unsigned char>(colour.red);
    out[1] = static_cast<unsigned char>(colour.green);
    out[2] = static_cast<unsigned char>(colour.blue);
}

// Asks about the model's role, not the point. A point may still lack a symbol record when this
// gives 1, which is why symbolReal and symbolInteger test the record themselves.
int hasSymbolColumn(const ModelData& model, int slot) {
    return model.symbol && model.symbol->columns[slot] != kNoColumn ? 1 : 0;
}

// The value of a float or double slot of the point, null without a symbol record.
double symbolReal(const DataPoint& point, int slot) {
    if (point.symbol == nullptr) return kNullReal;
    const SymbolSlotInfo& info = kSymbolSlots[slot];
    if (info.value == SlotValue::Float) return point.symbol->floatValue(slot);
    if (info.value == SlotValue::Double) return point.symbol->doubleValue(slot);
    return kNullReal;
}

int symbolInteger(const DataPoint& point, int slot) {
    return point.symbol == nullptr ? kNullInteger : point.symbol->integer(slot);
}

// A real slot's value when the model has the column and the value is not null.
bool symbolValue(const ModelData& model, const DataPoint& point, int slot, double& value) {
    if (!hasSymbolColumn(model, slot)) return false;
    value = symbolReal(point, slot);
    return !isNull(value);
}

// A zero or negative scale gives 1.0, because applySymbolScale divides by the result.
double zExaggeration(const ModelData& model) {
    return model.scale[2] > 0.0f ? static_cast<double>(model.scale[2]) : 1.0;
}

void uniformColour(int key, unsigned char rgb[3]) {
    setRgb(rgb, gUniformColorTable[dataKeyEntryColorIndex(8, key, kColorTableSize)]);
}

// ---------------------------------------------------------------------------------------
// Shape meshes
// ---------------------------------------------------------------------------------------

// Triangles with a normal per vertex, built once.
struct ShapeMesh {
    // Three floats per vertex, parallel to normals. draw takes its vertex count from positions
    // alone, so both arrays must grow together, as they do through vertex().
    std::vector<float> positions;
    std::vector<float> normals;

    void vertex(double x, double y, double z, double nx, double ny, double nz) {
        positions.insert(positions.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        normals.insert(normals.end(), {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)});
    }
    // A quad as two triangles with one normal.
    void quad(const double (&p)[4][3], const double n[3]) {
        // The triangles 0-1-2 and 0-2-3 share the diagonal from corner 0 to corner 2. The corners
        // must therefore run round the edge of the quad, counterclockwise seen from the side the
        // normal points to; both triangles then keep that winding.
        for (int i : {0, 1, 2, 0, 2, 3}) vertex(p[i][0], p[i][1], p[i][2], n[0], n[1], n[2]);
    }
    // Passes client memory to GL, so no buffer may be bound to GL_ARRAY_BUFFER, or the pointers
    // would be taken as offsets into it. Both client arrays are left disabled afterwards, whatever
    // their state was before.
    void draw() const {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size() / 3));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
};

// An axis-aligned box with outward face normals.
void addBox(ShapeMesh& mesh, const double lo[3], const double hi[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            // Taking u and v cyclically after axis makes u cross v point along +axis: for axis 1,
            // u is z and v is x. The corner order below is thus counterclockwise seen from the
            // positive side, and only the low side needs it reversed.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            double n[3] = {0, 0, 0};
            n[axis] = side ? 1.0 : -1.0;
            double c = side ? hi[axis] : lo[axis];
            double corners[4][3];
            const double us[4] = {lo[u], hi[u], hi[u], lo[u]};
            const double vs[4] = {lo[v], lo[v], hi[v], hi[v]};
            for (int k = 0; k < 4; ++k) {
                int i = side ? k : 3 - k;  // counterclockwise seen from outside
                corners[k][axis] = c;
                corners[k][u] = us[i];
                corners[k][v] = vs[i];
            }
            mesh.quad(corners, n);
        }
    }
}

// The GLU cylinder (a cone when the radii differ) along +Z from z0, smooth normals.
void addCone(ShapeMesh& mesh, double z0, double baseRadius, double topRadius, double height, int slices, int stacks) {
    // The Z part of the side normal before scaling to unit length. A cylinder gives 0; radii 1 and
    // 0 over height 1.2 give 0.833, which after division by l (1.302) is 0.640. The height must
    // not be zero.
    const double nz = (baseRadius - topRadius) / height;
    for (int j = 0; j < stacks; ++j) {
        // The top of one stack and the bottom of the next come from the same expression, so
        // neighbouring rings meet exactly and leave no cracks.
        double za = z0 + height * j / stacks, zb = z0 + height * (j + 1) / stacks;
        double ra = baseRadius + (topRadius - baseRadius) * j / stacks;
        double rb = baseRadius + (topRadius - baseRadius) * (j + 1) / stacks;
        for (int i = 0; i < slices; ++i) {
            double a0 = 2.0 * M_PI * i / slices, a1 = 2.0 * M_PI * (i + 1) / slices;
            double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            double l = std::sqrt(1.0 + nz * nz);
            // The normal depends on the angle and not on r, so it stays defined at a cone's tip.
            // Where r is 0, two corners of one triangle per slice coincide, and that triangle
            // covers no area.
            auto v = [&](double c, double s, double r, double z) { mesh.vertex(c * r, s * r, z, c / l, s / l, nz / l); };
            v(c0, s0, ra, za), v(c1, s1, ra, za), v(c1, s1, rb, zb);
            v(c0, s0, ra, za), v(c1, s1, rb, zb), v(c0, s0, rb, zb);
        }
    }
}

// A disk at height z facing +Z (up) or -Z.
void addDisk(ShapeMesh& mesh, double z, double radius, int slices, bool up) {
    double n = up ? 1.0 : -1.0;
    for (int i = 0; i < slices; ++i) {
        double a0 = 2.0 * M_PI * i / slices, a1 = 2.0 * M_PI * (i + 1) / slices;
        // Running the angles backwards keeps the triangles counterclockwise seen from below, in
        // line with the downward normal.
        if (!up) std::swap(a0, a1);
        mesh.vertex(0, 0, z, 0, 0, n);
        mesh.vertex(radius * std::cos(a0), radius * std::sin(a0), z, 0, 0, n);
        mesh.vertex(radius * std::cos(a1), radius * std::sin(a1), z, 0, 0, n);
    }
}

// The point on the unit sphere doubles as its normal; only the position is multiplied by the
// radius. t is the angle from +Z, and at each pole one triangle per slice shrinks to nothing. With
// 16 slices and 16 stacks this gives 512 triangles.
void addSphere(ShapeMesh& mesh, double radius, int slices, int stacks) {
    for (int j = 0; j < stacks; ++j) {
        double t0 = M_PI * j / stacks, t1 = M_PI * (j + 1) / stacks;
        for (int i = 0; i < slices; ++i) {
            double a0 = 2.0 * M_PI * i / slices, a1 = 2.0 * M_PI * (i + 1) / slices;
            auto v = [&](double t, double a) {
                double x = std::sin(t) * std::cos(a), y = std::sin(t) * std::sin(a), z = std::cos(t);
                mesh.vertex(radius * x, radius * y, radius * z, x, y, z);
            };
            v(t0, a0), v(t1, a0), v(t1, a1);
            v(t0, a0), v(t1, a1), v(t0, a1);
        }
    }
}

// The unit shapes all fit the cube from -1 to 1, so the scale set by applySymbolScale is a
// half-width: a scale of 5 draws a symbol 10 units across. A new shape should keep to the same
// bounds or it will not match the others in size.
struct SymbolMeshes {
    ShapeMesh cube, cross, bipyramid, hourglass, cylinder, sphere;
    SymbolMeshes() {
        const double lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        addBox(cube, lo, hi);
        // Six arms reach from 0.333 out to 1 along each axis. No centre box is needed, since the
        // inner end faces of the arms already enclose the middle.
        const double a = 0.333;
        for (int axis = 0; axis < 3; ++axis) {
            for (int sign : {1, -1}) {
                double l[3] = {-a, -a, -a}, h[3] = {a, a, a};
                if (sign > 0) {
                    l[axis] = a;
                    h[axis] = 1.0;
                } else {
                    l[axis] = -1.0;
                    h[axis] = -a;
                }
                addBox(cross, l, h);
            }
        }
        // The base corners run counterclockwise seen from above. Each face normal leans from the
        // middle of its base edge toward the apex: the first edge has its middle at (0, -1),
        // giving (0, -0.7071, 0.7071) for the upper face. The lower half swaps the edge's ends so
        // that its faces also wind outward.
        const double eq[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int apex : {1, -1}) {
            for (int k = 0; k < 4; ++k) {
                const double* p = eq[k];
                const double* q = eq[(k + 1) % 4];
                double mx = (p[0] + q[0]) / 2.0, my = (p[1] + q[1]) / 2.0;
                double n[3] = {mx * 0.7071, my * 0.7071, apex * 0.7071};
                if (apex > 0) {
                    bipyramid.vertex(p[0], p[1], 0, n[0], n[1], n[2]);
                    bipyramid.vertex(q[0], q[1], 0, n[0], n[1], n[2]);
                } else {
                    bipyramid.vertex(q[0], q[1], 0, n[0], n[1], n[2]);
                    bipyramid.vertex(p[0], p[1], 0, n[0], n[1], n[2]);
                }
                bipyramid.vertex(0, 0, apex, n[0], n[1], n[2]);
            }
        }
        // The cones overlap instead of meeting at their tips: the lower one runs from -1 to 0.2,
        // the upper one from -0.2 to 1. At height 0 both have radius 1/6, which gives the
        // hourglass a waist of some thickness.
        addCone(hourglass, -1.0, 1.0, 0.0, 1.2, 16, 16);
        addCone(hourglass, -0.2, 0.0, 1.0, 1.2, 16, 16);
        addDisk(hourglass, 1.0, 1.0, 16, true);
        addDisk(hourglass, -1.0, 1.0, 16, false);
        addCone(cylinder, -1.0, 1.0, 1.0, 2.0, 16, 16);
        addDisk(cylinder, 1.0, 1.0, 16, true);
        addDisk(cylinder, -1.0, 1.0, 16, false);
        addSphere(sphere, 1.0, 16, 16);
    }
};

// Built on the first call. The constructor makes no GL call, so no context has to be current for
// it.
const SymbolMeshes& symbolMeshes() {
    static const SymbolMeshes meshes;
    return meshes;
}

}  // namespace

// Radius 1, from -1 to 1 along Z. Colour, shade model and scale are the caller's to set
// beforehand.
void drawUnitCylinderMesh() { symbolMeshes().cylinder.draw(); }

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------

void DataPoint::computeColor(const ModelData& model, int z, unsigned char rgb[3]) const {
    // Written first so that every early return below leaves a defined colour: a missing role,
    // record or value shows as grey.
    std::memcpy(rgb, kGrey, 3);
    const int mode = model.display ? model.display->colorMode : kColorUniform;
    switch (mode) {
        case kColorByProperty:
            if (model.fileKind == 71 && model.property && property != nullptr && !isNull(property->value))
                setRgb(rgb, model.property->valueColor(property->value));
            return;
        case kColorByTime: {
            if (!model.time || !model.time->hasColumn() || time == nullptr || isNull(time->value)) return;
            const std::vector<float>& levels = gDataDraw.timeLevels;
            // Finds the first level above the value, counted from 1. With levels 10, 20 and 30, a
            // time of 5 gives 1, 10 gives 2 because a value on a level belongs to the next class,
            // and 35 gives 3, the same as 25.
            int count = static_cast<int>(levels.size());
            int k = count;
            for (int i = 1; i <= count; ++i) {
                if (time->value < levels[i - 1]) {
                    k = i;
                    break;
                }
            }
            setRgb(rgb, gTimeColorTable[dataKeyEntryColorIndex(4, k, kColorTableSize)]);
            return;
        }
        case kColorByZ: {
            if (coordinates == nullptr || z < 0 || z >= coordinates->zCount) return;
            const ZValue& value = coordinates->zValues[z];
            if (value.missing) return;
            // Moves the height into the frame of the scene centre, which the levels it is compared
            // with must share.
            double height = value.value + model.origin[2] - gDataDraw.sceneCentre[2];
            const std::vector<double>& levels = gDataDraw.zLevels;
            int n = static_cast<int>(levels.size());
            // Counted from 0, unlike the time classes, and with an entry of its own above the last
            // level: for levels 10, 20 and 30, a height of 5 gives 0, 10 gives 1 and 35 gives 3.
            int entry = n;
            for (int e = 0; e < n; ++e) {
                if (height < levels[e]) {
                    entry = e;
                    break;
                }
            }
            setRgb(rgb, gZColorTable[dataKeyEntryColorIndex(2, entry, kColorTableSize)]);
            return;
        }
        case kColorByZone: {
            if (!hasSymbolColumn(model, kSlotZonecol)) return;
            // Zones are numbered from 1 and the table index from 0. A zone outside the table, or a
            // null one, stays grey.
            int zone = symbolInteger(*this, kSlotZonecol);
            if (zone >= 1 && zone <= kZoneColorTableSize)
                setRgb(rgb, gZoneColorTable[dataKeyEntryColorIndex(1, zone - 1, kZoneColorTableSize)]);
            return;
        }
        default:
            break;
    }
    // Modes 0, 2, 4 and any other: the dogleg highlight first.
    if (gDataDraw.dlHighlight && model.wellDeviation && model.wellDeviation->columns[5] != kNoColumn &&
        !isNull(gDataDraw.dlMinCutoff) && wellDeviation != nullptr) {
        // The null test has to come before the comparison, because a null of 1e20 would exceed any
        // ordinary cutoff. The test for 0 matters with a negative cutoff, which a severity of 0
        // would otherwise pass.
        double severity = wellDeviation->values[5];
        if (!isNull(severity) && severity > gDataDraw.dlMinCutoff && severity != 0.0) {
            getPaletteColor(4, rgb);
            return;
        }
    }
    if (mode == kColorByFeature) {
        if (model.feature && model.feature->colorColumn != kNoColumn && feature != nullptr &&
            feature->color != kNullInteger)
            setRgb(rgb, gFeatureColorTable[dataKeyEntryColorIndex(3, feature->color - 1, kColorTableSize)]);
        return;
    }
    if (mode == kColorBySymbol) {
        // The symbol colour goes first and the line colour is the fallback, both when the first
        // column is absent and when this point's value in it is null. With neither, the grey
        // remains.
        for (int slot : {static_cast<int>(kSlotSymcolor), static_cast<int>(kSlotLinecol)}) {
            if (!hasSymbolColumn(model, slot)) continue;
            int index = symbolInteger(*this, slot);
            if (index == kNullInteger) continue;
            getPaletteColor(index, rgb);
            return;
        }
        return;
    }
    if (!model.display) {
        uniformColour(0, rgb);
        return;
    }
    const std::vector<int>& keys = model.display->orderingKeys;
    // A Z value beyond the list of keys takes the first key, and an empty list gives key 0. With
    // keys {3, 5}, z = 1 uses 5 and z = 2 uses 3.
    int key = z >= 0 && z < static_cast<int>(keys.size()) ? keys[z] : (keys.empty() ? 0 : keys[0]);
    uniformColour(key, rgb);
}

// Stores the colour in the Z value, where draw picks it up without computing it again. It
// therefore has to run again after a change of colour mode, levels or point values. It also drops
// any highlight on that Z value.
void DataPoint::setColor(const ModelData& model, int z) {
    if (coordinates == nullptr || z < 0 || z >= coordinates->zCount) return;
    ZValue& value = coordinates->zValues[z];
    computeColor(model, z, value.color);
    value.highlighted = 0;
}

void DataPoint::setLineColor(const ModelData& model) {
    const int mode = model.display ? model.display->colorMode : kColorUniform;
    if (mode != kColorUniform && hasSymbolColumn(model, kSlotLinecol)) {
        getPaletteColor(symbolInteger(*this, kSlotLinecol), lineColor);
        return;
    }
    // No Z index is passed in, so the first ordering key stands for the whole point.
    int key = model.display && !model.display->orderingKeys.empty() ? model.display->orderingKeys[0] : 0;
    uniformColour(key, lineColor);
}

// ---------------------------------------------------------------------------------------
// Symbol scale and drawing
// ---------------------------------------------------------------------------------------

double DataPoint::applySymbolScale(const ModelData& model, int code) const {
    // base scales x and y, zBase scales z. Dividing by e lets a view that stretches Z by e show
    // the symbol undistorted. With e = 5, a data size of 10 scales by (10, 10, 2), while a symbol
    // radius of 10 scales by (10, 10, 10) and stretches along with the data.
    const double e = zExaggeration(model);
    double base = 0.0, zBase = 0.0, value = 0.0;
    if (symbolValue(model, *this, kSlotSymradius, value)) {
        base = zBase = value;
    } else if (symbolValue(model, *this, kSlotSymdatasize, value)) {
        base = value;
        zBase = value / e;
    } else {
        // The default size is enlarged for every shape but the cube: a default of 2 gives 2 for
        // code 1 and 3.6 for the others.
        base = (model.display ? model.display->defaultSymbolSize : 1.0) * (code == 1 ? 1.0 : 1.8);
        zBase = base / e;
    }
    // These factors multiply whichever base was chosen, a radius included. A point size factor of
    // 2, a symbol size of 1.5 and a well record with origPt 0 give 2 * 1.5 * 0.75 = 2.25.
    double d = model.display ? model.display->pointSizeFactor : 1.0;
    if (symbolValue(model, *this, kSlotSymsize, value)) d *= value;
    if (wellDeviation != nullptr && wellDeviation->origPt == 0) d *= 0.75;
    // Changes the current matrix and does not restore it, so the caller must have pushed one.
    glScaled(base * d, base * d, zBase * d);
    return base * d;
}

void DataPoint::draw(const ModelData& model, int z, int translate, int single) {
    if (coordinates == nullptr || z < 0 || z >= coordinates->zCount || !model.display) return;
    const DataDisplay& display = *model.display;
    ZValue& value = coordinates->zValues[z];
    glColor3ubv(value.color);
    // A present Z value becomes the current one. A missing value leaves the current one alone and
    // is drawn at that height, though in its own colour; it takes over only when current is out of
    // range, which keeps the index on the next statement valid. The choice lasts after the call,
    // and PointSnapshot::set reads it.
    if (!value.missing || coordinates->current < 0 || coordinates->current >= coordinates->zCount)
        coordinates->current = z;
    const double cz = coordinates->zValues[coordinates->current].value;
    // Without translate, the caller must already have moved the matrix from the scene centre to
    // the model's origin.
    if (translate) {
        glPushMatrix();
        glTranslated(model.origin[0] - gDataDraw.sceneCentre[0], model.origin[1] - gDataDraw.sceneCentre[1],
                     model.origin[2] - gDataDraw.sceneCentre[2]);
    }
    // A valid four-corner cell comes before a vector, and either one is drawn in full even when
    // the model is set to show points.
    const bool cell = fourCorner != nullptr && fourCorner->valid;
    const bool arrow = !cell && vector != nullptr && vector->valid;
    if (display.pointDisplay && !cell && !arrow) {
        if (single) {
            GLboolean lit = glIsEnabled(GL_LIGHTING);
            glDisable(GL_LIGHTING);
            glPointSize(2.0f * display.pointSizeFactor);
            glBegin(GL_POINTS);
            glVertex3d(coordinates->x, coordinates->y, cz);
            glEnd();
            if (lit) glEnable(GL_LIGHTING);
        } else if (!model.hasFourCornerOrVector()) {
            // Emits a bare vertex, so the caller must have glBegin(GL_POINTS) open. Inside such a
            // block matrix calls are not allowed, which means translate has to be 0 there. Models
            // with four corners or vectors add nothing to the batch.
            glVertex3d(coordinates->x, coordinates->y, cz);
        }
        if (translate) glPopMatrix();
        return;
    }
    // CapStencilBegin and the CapDraw at the end form a pair around the drawing, so both hang on
    // this one flag.
    const bool capped = !cell && !arrow && gDataDraw.dataPointClip && gDataDraw.dataPointCap;
    if (capped) CapStencilBegin();
    int transparency = hasSymbolColumn(model, kSlotSymtrans) ? symbolInteger(*this, kSlotSymtrans) : kNullInteger;
    if (transparency == 1 && gDataDraw.setPolygonStipple != nullptr) gDataDraw.setPolygonStipple(1);

    glPushMatrix();
    double size = 1.0;
    if (cell) {
        drawFourCornerCell(*fourCorner);
    } else if (arrow) {
        drawVectorArrow(*vector);
    } else {
        // A point without a symbol record is a cube. With a record but a null code, a dip and an
        // azimuth together select code 10, and lacking either one gives the cube again.
        int code = 1;
        if (symbol != nullptr) {
            code = symbol->integer(kSlotSymbol);
            if (code == kNullInteger) {
                double dip = symbolReal(*this, kSlotDip), azimuth = symbolReal(*this, kSlotDipazm);
                code = isNull(dip) || isNull(azimuth) ? 1 : 10;
            }
        }
        // Must come before the scaling inside drawSymbolShape, so that the symbol grows about the
        // point and the point's position is not scaled.
        glTranslated(coordinates->x, coordinates->y, cz);
        size = drawSymbolShape(model, code, value);
    }
    // The capture gets a cube whatever shape was drawn, with the position worked out here relative
    // to the scene centre. Cells and arrows pass the initial size of 1.
    if (gDataDraw.vrmlCapture && gDataDraw.vrmlWriteCube != nullptr) {
        const int colour[3] = {value.color[0], value.color[1], value.color[2]};
        gDataDraw.vrmlWriteCube(coordinates->x + model.origin[0] - gDataDraw.sceneCentre[0],
                                coordinates->y + model.origin[1] - gDataDraw.sceneCentre[1],
                                cz + model.origin[2] - gDataDraw.sceneCentre[2], size, colour);
    }
    glPopMatrix();

    if (transparency != 0 && transparency != kNullInteger && gDataDraw.setPolygonStipple != nullptr)
        gDataDraw.setPolygonStipple(0);
    // Runs after the symbol's own matrix is popped but before the model's translation is, so the
    // cap is not scaled with the symbol.
    if (capped) CapDraw(gDataDraw.clipBox, gDataDraw.halfRange);
    if (translate) glPopMatrix();
}

// Returns the size draw passes to the capture and may leave the matrix changed, which draw's push
// and pop contain. Codes 7 to 10 fall back to code 1 when the data they need is missing; code 1
// has no fallback, so the recursion goes one level deep. An unknown code draws nothing and returns
// 1.
double DataPoint::drawSymbolShape(const ModelData& model, int code, const ZValue& value) const {
    const SymbolMeshes& meshes = symbolMeshes();
    switch (code) {
        case 1: {
            double size = applySymbolScale(model, 1);
            glShadeModel(GL_FLAT);
            meshes.cube.draw();
            glShadeModel(GL_SMOOTH);
            return size;
        }
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: {
            double size = applySymbolScale(model, code);
            // The order has to follow the codes from 2 up: code 4 picks index 2, the hourglass.
            const ShapeMesh* shapes[] = {&meshes.cross, &meshes.bipyramid, &meshes.hourglass, &meshes.cylinder,
                                         &meshes.sphere};
            glShadeModel(GL_SMOOTH);
            shapes[code - 2]->draw();
            return size;
        }
        case 7:
            if (model.anyHasFocalMechanisms() && focalMechanism != nullptr && focalMechanism->valid) {
                double factor = 1.0, symsize = 0.0;
                // The symbol size serves only as the return value here; drawFocalSphere receives
                // the point itself.
                if (symbolValue(model, *this, kSlotSymsize, symsize)) factor = symsize;
                drawFocalSphere(model, *this, zExaggeration(model), 1);
                return factor;
            }
            return drawSymbolShape(model, 1, value);
        case 8:
            if (disk != nullptr && disk->diskValid) {
                double zScale = applyDiskTransform(model, *disk);
                drawDiskGlyph(model, *disk, value);
                return zScale;
            }
            return drawSymbolShape(model, 1, value);
        case 9:
            if (disk != nullptr && disk->ellipsoidValid) {
                drawEllipsoid(*disk);
                return 1.0;
            }
            return drawSymbolShape(model, 1, value);
        case 10: {
            const bool both = hasSymbolColumn(model, kSlotDip) && hasSymbolColumn(model, kSlotDipazm);
            if (both && (isNull(symbolReal(*this, kSlotDip)) || isNull(symbolReal(*this, kSlotDipazm))))
                return drawSymbolShape(model, 1, value);
            double size = applyDipTransform(model, *this);
            if (model.display->dipDisplay) {
                // The disc takes the colour of this Z value, while the cylinder is given the whole
                // point.
                drawDipDisc(value.color);
            } else {
                drawDipCylinder(model, *this);
            }
            return size;
        }
        default:
            return 1.0;
    }
}
