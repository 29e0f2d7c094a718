// Axes box, rotation axes, slice markers and tick lattice.
#include "viewer/scene/axes_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "color/color_tables.h"
#include "data/space.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

// resetAxes in axis_labels.cpp writes this directly, while setAxesLineWidth derives it from the
// axes width, so the floor of 2 holds only as long as writers keep to it.
int gRotationAxesLineWidth = 2;
// Stays null until a provider is installed, so gridMarkerSource tests the pointer before calling
// through it.
int (*gGridSliceMarkerProvider)(GridSliceMarkerSource& out) = nullptr;

namespace {

constexpr int kSliceMarkerColor[3] = {15, 150, 210};
constexpr int kChairMarkerColor[3] = {203, 180, 50};
constexpr int kRotationBoxColor[3] = {190, 190, 20};
// Indexed by the axis a face is perpendicular to: X faces are grey, Y faces blue and Z faces
// green.
constexpr int kLatticeColor[3][3] = {{128, 128, 128}, {0, 0, 255}, {0, 128, 0}};

void setColor(const int rgb[3]) { setColorRgb(rgb[0], rgb[1], rgb[2]); }

// An exaggeration of zero counts as 1, because the marker arms are divided by this value.
double zExaggeration() { return gModelBounds.zExaggeration != 0.0f ? gModelBounds.zExaggeration : 1.0; }

// The slice-marker arm: a fiftieth of the largest range as it looks in the scene.
double markerArmLength() {
    // With ranges 1000, 500 and 20 and an exaggeration of 10, Z counts as 200, the largest is 1000
    // and the arm is 20. Callers divide the arm by the exaggeration for Z, giving 2 data units
    // that look as long as 20 once Z is stretched.
    const double* r = gModelBounds.range;
    return std::max({r[0], r[1], r[2] * zExaggeration()}) / 50.0;
}

const Space* primarySpace() { return gModelTransform.space(); }

// A null space counts as having a Z range, so the rotated frame then keeps unit coordinates on Z.
bool hasNoZRange(const Space* space) {
    return space != nullptr && ((space->flags & kSpaceNoZ) != 0 || space->zmin == -HUGE_VAL);
}

// Nine of the box's twelve edges, as two line strips (lo and hi per axis).
void drawNineBoxEdges(const double lo[3], const double hi[3]) {
    // The first strip draws six edges and the second the other three. The three edges left out
    // meet at the lo corner; drawAxesBox and drawRotationAxes draw those themselves in their own
    // colours.
    glBegin(GL_LINE_STRIP);
    glVertex3d(hi[0], hi[1], lo[2]);
    glVertex3d(hi[0], lo[1], lo[2]);
    glVertex3d(hi[0], lo[1], hi[2]);
    glVertex3d(lo[0], lo[1], hi[2]);
    glVertex3d(lo[0], hi[1], hi[2]);
    glVertex3d(hi[0], hi[1], hi[2]);
    glVertex3d(hi[0], lo[1], hi[2]);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3d(lo[0], hi[1], hi[2]);
    glVertex3d(lo[0], hi[1], lo[2]);
    glVertex3d(hi[0], hi[1], lo[2]);
    glVertex3d(hi[0], hi[1], hi[2]);
    glEnd();
}

// Draws one L per axis in the plane where that axis equals p. Its corner sits on the box edge
// where the other two axes equal e, and its arms run from there to t along each of those two axes.
void drawMarkerStrips(const double p[3], const double e[3], const double t[3]) {
    glBegin(GL_LINE_STRIP);
    glVertex3d(p[0], t[1], e[2]);
    glVertex3d(p[0], e[1], e[2]);
    glVertex3d(p[0], e[1], t[2]);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3d(t[0], p[1], e[2]);
    glVertex3d(e[0], p[1], e[2]);
    glVertex3d(e[0], p[1], t[2]);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3d(e[0], t[1], p[2]);
    glVertex3d(e[0], e[1], p[2]);
    glVertex3d(t[0], e[1], p[2]);
    glEnd();
}

// The chair marks reuse the edge and inner points of the cut marks, so both sets lie on the same
// box edges and differ only in position along them. The caller chooses the frame: the points must
// match the matrix in force.
void drawMarkers(const SliceMarkerPoints& points) {
    setLineWidth(2);
    setColor(kSliceMarkerColor);
    drawMarkerStrips(points.cut, points.edge, points.inner);
    if (gDisplaySettings.chairmode) {
        setColor(kChairMarkerColor);
        drawMarkerStrips(points.chair, points.edge, points.inner);
    }
    setLineWidth(1);
}

// Whether the markers show the 3D grid's cuts: slicing acts on the grid and it has some.
bool gridMarkerSource(GridSliceMarkerSource& grid) {
    // The target and null tests come first so that the provider is called only when it can be. The
    // contents of grid count only when this returns true.
    if (!gSliceTargetGrid || gGrid3dModel == nullptr || gGridSliceMarkerProvider == nullptr) return false;
    return gGridSliceMarkerProvider(grid) != 0;
}

// A cut position (relative to the model centre) as a fraction of the axis's slicing extent.
double cutFraction(int axis, double cut) {
    return (cut + gModelBounds.center[axis] - gDataCutRanges.lower[axis]) / definedRange(gDataCutRanges.range[axis]);
}

// The arm of markerArmLength expressed as a fraction of each axis. Where definedRange passes the
// ranges through, 1000, 500 and 20 with exaggeration 10 give 20/1000 = 0.02, 20/500 = 0.04 and
// 20/20/10 = 0.1, which look equally long in the scene.
void markerArmFractions(double f[3]) {
    const double* r = gModelBounds.range;
    const double ze = zExaggeration();
    const double largest = std::max({r[0], r[1], r[2] * ze});
    f[0] = 0.02 * largest / definedRange(r[0]);
    f[1] = 0.02 * largest / definedRange(r[1]);
    f[2] = 0.02 * largest / definedRange(r[2]) / ze;
}

// E and T of a rotated marker on one axis from the window's chair-cut side.
void rotatedEdge(int axis, int side, const double f[3], SliceMarkerPoints& out) {
    out.edge[axis] = side == 1 ? 1.0 : 0.0;
    out.inner[axis] = side == 1 ? 1.0 - f[axis] : f[axis];
}

// Without a Z range the rotated frame's Z is drawn in data values.
void zFractionsToData(SliceMarkerPoints& out) {
    const double zMin = gModelBounds.minimum[2], zRange = gModelBounds.range[2];
    for (double* v : {out.cut, out.edge, out.inner, out.chair}) v[2] = v[2] * zRange + zMin;
}

// ---- lattice ------------------------------------------------------------------------------------

// The ticks of an axis from the first one above the lower bound to below the upper bound, in
// scene units; nothing for an interval that does not advance.
template <typename Visit>
void forEachTick(int axis, double lower, double upper, Visit visit) {
    // Written as a negated comparison so that a NaN interval is turned away along with zero and
    // negative ones.
    const double interval = gTickSettings.interval[axis];
    if (!(interval > 0.0)) return;
    const double centre = gModelBounds.center[axis];
    // The tick reference is a world position, so the search runs in world units and the centre is
    // taken off again for drawing.
    double world = firstLatticeTick(lower + centre, gTickSettings.reference[axis], interval);
    for (double tick = world - centre; tick < upper;) {
        visit(tick);
        const double next = world + interval;
        // An interval too small to change a large coordinate in double precision, such as 1 added
        // to 1e17, would otherwise loop for ever.
        if (!(next > world)) break;
        world = next;
        tick = world - centre;
    }
}

// Fills sides with 0 for the lower face and 1 for the upper face of each axis; drawTickLattice
// skips an axis holding another value. The unrotated case reads the current window record, so
// there must be one.
void frontSides(int sides[3], bool rotated) {
    if (rotated) {
        transformCursorPoint(sides, gModelBounds.minusHalfRange, gModelBounds.plusHalfRange, 0);
    } else {
        const WindowRecord& record = *getCurrentWindowRecord();
        std::copy(record.cutOctant, record.cutOctant + 3, sides);
    }
}

// ---- scene layers ---------------------------------------------------------------------------------

void drawLatticeLayer(int) { drawTickLattice(); }

void drawAxesBoxLayer(int) {
    const double* lo = gModelBounds.minusHalfRange;
    const double* hi = gModelBounds.plusHalfRange;
    drawAxesBox(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
}

void drawRotationAxesLayer(int) { drawRotationAxes(); }

void drawSliceMarkersLayer(int) {
    if (isRotatedFrame()) drawSliceMarkersRotated();
    else drawSliceMarkers();
}

}  // namespace

// ---- settings --------------------------------------------------------------------------------------

void setAxesLineWidth(int width) {
    // A width of 1 gives 1 for the box and 2 for the rotation axes; a width of 5 gives 5 for both.
    gModelSettings.axespixwid = width;
    gRotationAxesLineWidth = std::max(width, 2);
}

// ---- pieces ----------------------------------------------------------------------------------------

double firstLatticeTick(double lowerBound, double reference, double interval) {
    const double w = lowerBound;
    // fmod takes the sign of its first operand, so a negative bound is rounded up towards zero,
    // not down, and adding the reference's remainder can then overshoot by a whole interval.
    double f = w - std::fmod(w, interval) + std::fmod(reference, interval);
    // For bound -4, reference 4 and interval 5, f starts at 0 + 4 = 4 and steps back to -1, the
    // first tick above -4. Without this step the tick at -1 would be lost.
    if (w < 0.0 && w < f) f -= interval;
    // A tick equal to the bound is passed over too: bound 10, reference 0 and interval 5 give 10,
    // then 15.
    if (f <= w) f += interval;
    return f;
}

// The window's cutSide picks, axis by axis, the upper cut and upper face when it is 1, else the
// lower ones. The arm always points from that face into the box, hence the opposite signs.
void computeSliceMarkers(SliceMarkerPoints& out) {
    const WindowRecord& record = *getCurrentWindowRecord();
    const double s = markerArmLength();
    const double ze = zExaggeration();
    for (int axis = 0; axis < 3; ++axis) {
        const double arm = axis == 2 ? s / ze : s;
        if (record.cutSide[axis] == 1) {
            out.cut[axis] = gGridCut.upper[axis];
            out.edge[axis] = gModelBounds.plusHalfRange[axis];
            out.inner[axis] = out.edge[axis] - arm;
        } else {
            out.cut[axis] = gGridCut.lower[axis];
            out.edge[axis] = gModelBounds.minusHalfRange[axis];
            out.inner[axis] = out.edge[axis] + arm;
        }
        out.chair[axis] = gGridCut.chair[axis];
    }
}

// The provider's positions are in world units, so the centre is subtracted from each. The edges
// come from the grid's own extent, which need not coincide with the model box.
void computeGridSliceMarkers(const GridSliceMarkerSource& grid, SliceMarkerPoints& out) {
    const WindowRecord& record = *getCurrentWindowRecord();
    const double s = markerArmLength();
    const double ze = zExaggeration();
    for (int axis = 0; axis < 3; ++axis) {
        const double centre = gModelBounds.center[axis];
        const double arm = axis == 2 ? s / ze : s;
        if (record.cutSide[axis] == 1) {
            out.cut[axis] = grid.upper[axis] - centre;
            out.edge[axis] = grid.extentMax[axis] - centre;
            out.inner[axis] = out.edge[axis] - arm;
        } else {
            out.cut[axis] = grid.lower[axis] - centre;
            out.edge[axis] = grid.extentMin[axis] - centre;
            out.inner[axis] = out.edge[axis] + arm;
        }
        out.chair[axis] = grid.chair[axis] - centre;
    }
}

void computeSliceFractions(SliceMarkerPoints& out) {
    const WindowRecord& record = *getCurrentWindowRecord();
    double f[3];
    markerArmFractions(f);
    for (int axis = 0; axis < 3; ++axis) {
        const int side = record.cutSide[axis] == 1 ? 1 : 0;
        out.cut[axis] = cutFraction(axis, side == 1 ? gGridCut.upper[axis] : gGridCut.lower[axis]);
        rotatedEdge(axis, side, f, out);
        out.chair[axis] = cutFraction(axis, gGridCut.chair[axis]);
    }
    // Must follow the loop, since it rescales the finished Z fractions of all four points
    // together.
    if (hasNoZRange(primarySpace())) zFractionsToData(out);
}

void computeGridSliceFractions(const GridSliceMarkerSource& grid, SliceMarkerPoints& out) {
    const WindowRecord& record = *getCurrentWindowRecord();
    double f[3];
    markerArmFractions(f);
    for (int axis = 0; axis < 3; ++axis) {
        const int side = record.cutSide[axis] == 1 ? 1 : 0;
        const int index = side == 1 ? grid.upperIndex[axis] : grid.lowerIndex[axis];
        const int count = grid.nodeCount[axis];
        // Indices start at 1, so node 1 maps to 0 and the last node to 1; index 6 of 11 nodes
        // gives 5/10 = 0.5. An axis with a single node gives 0 instead of dividing by zero.
        out.cut[axis] = count > 1 ? static_cast<double>(index - 1) / (count - 1) : 0.0;
        rotatedEdge(axis, side, f, out);
        // The chair slice is known by world position, not by index, so its fraction is measured
        // along the model box.
        out.chair[axis] = (grid.chair[axis] - gModelBounds.minimum[axis]) / definedRange(gModelBounds.range[axis]);
    }
}

// ---- drawing ---------------------------------------------------------------------------------------

void drawAxesBox(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax) {
    const double* r = gModelBounds.range;
    const double lo[3] = {xMin - r[0] / 600.0, yMin - r[1] / 600.0, zMin - r[2] / 600.0};
    const double hi[3] = {xMax + r[0] / 600.0, yMax + r[1] / 600.0, zMax + r[2] / 600.0};
    const RgbColor& axes = gBackgroundColors.axes;
    setLineWidth(gModelSettings.axespixwid);
    setColorRgb(axes.red, axes.green, axes.blue);
    drawNineBoxEdges(lo, hi);
    setLineWidth(gRotationAxesLineWidth);
    setColor(gDisplaySettings.axesoriginrgb);
    // These are the three edges drawNineBoxEdges leaves out, all starting at the minimum corner.
    glBegin(GL_LINES);
    glVertex3d(lo[0], lo[1], lo[2]);
    glVertex3d(hi[0], lo[1], lo[2]);
    glVertex3d(lo[0], lo[1], lo[2]);
    glVertex3d(lo[0], hi[1], lo[2]);
    glVertex3d(lo[0], lo[1], lo[2]);
    glVertex3d(lo[0], lo[1], hi[2]);
    glEnd();
    setLineWidth(1);
}

void drawRotationAxes() {
    const double lo = -1.0 / 800.0, hi = 1.0 + 1.0 / 800.0;
    double zlo = lo, zhi = hi;
    if (hasNoZRange(primarySpace())) {
        const double zRange = gModelBounds.range[2];
        // Without a Z range the frame's Z is in data values, so both the ends and the 1/800 margin
        // are scaled by the model's Z range.
        zlo = gModelBounds.minimum[2] - zRange / 800.0;
        zhi = gModelBounds.maximum[2] + zRange / 800.0;
    }
    glPushMatrix();
    glMultMatrixf(gModelTransform.pointMatrix());
    // The width has to be set before glBegin, as OpenGL does not allow it to change between
    // glBegin and glEnd; the colour may change there, which lets one block draw all three axes.
    setLineWidth(gRotationAxesLineWidth);
    glBegin(GL_LINES);
    setColorRgb(255, 0, 0);
    glVertex3d(lo, lo, zlo);
    glVertex3d(hi, lo, zlo);
    setColorRgb(0, 255, 0);
    glVertex3d(lo, lo, zlo);
    glVertex3d(lo, hi, zlo);
    setColorRgb(0, 0, 255);
    glVertex3d(lo, lo, zlo);
    glVertex3d(lo, lo, zhi);
    glEnd();
    setLineWidth(gModelSettings.axespixwid);
    setColor(kRotationBoxColor);
    const double boxLo[3] = {lo, lo, zlo}, boxHi[3] = {hi, hi, zhi};
    drawNineBoxEdges(boxLo, boxHi);
    glPopMatrix();
    setLineWidth(1);
}

void drawSliceMarkers() {
    SliceMarkerPoints points;
    GridSliceMarkerSource grid;
    if (gridMarkerSource(grid)) computeGridSliceMarkers(grid, points);
    else computeSliceMarkers(points);
    drawMarkers(points);
}

// The points are fractions of the box, so they only land on the model under the transform's
// matrix; the push and pop keep that matrix from reaching later layers.
void drawSliceMarkersRotated() {
    SliceMarkerPoints points;
    GridSliceMarkerSource grid;
    if (gridMarkerSource(grid)) computeGridSliceFractions(grid, points);
    else computeSliceFractions(points);
    glPushMatrix();
    glMultMatrixf(gModelTransform.pointMatrix());
    drawMarkers(points);
    glPopMatrix();
}

void drawTickLattice() {
    const bool rotated = isRotatedFrame();
    const double m = gModelBounds.viewRadius / 1000.0;
    double lower[3], upper[3], L[3], U[3];
    for (int axis = 0; axis < 3; ++axis) {
        // In the unrotated frame the lattice follows the cuts, so its faces move inwards as the
        // model is sliced; the rotated frame uses the full box.
        lower[axis] = rotated ? gModelBounds.minusHalfRange[axis] : gGridCut.lower[axis];
        upper[axis] = rotated ? gModelBounds.plusHalfRange[axis] : gGridCut.upper[axis];
        // L and U push the planes and line ends out by a thousandth of the view radius. Ticks are
        // still chosen between the unwidened lower and upper bounds.
        L[axis] = lower[axis] - m;
        U[axis] = upper[axis] + m;
    }
    int sides[3];
    frontSides(sides, rotated);
    setLineWidth(gModelSettings.latticepixwid);
    for (int axis = 0; axis < 3; ++axis) {
        if (sides[axis] != 0 && sides[axis] != 1) continue;
        const double plane = sides[axis] == 0 ? L[axis] : U[axis];
        // The two other axes, in the order the plane's lines are listed.
        const int a = axis == 0 ? 1 : 0;
        const int b = axis == 2 ? 1 : 2;
        auto point = [&](double alongA, double alongB) {
            double p[3];
            p[axis] = plane;
            p[a] = alongA;
            p[b] = alongB;
            glVertex3dv(p);
        };
        setColor(kLatticeColor[axis]);
        glBegin(GL_LINE_STRIP);
        point(L[a], L[b]);
        point(L[a], U[b]);
        point(U[a], U[b]);
        point(U[a], L[b]);
        point(L[a], L[b]);
        glEnd();
        glBegin(GL_LINES);
        // Each tick adds two vertices, one GL_LINES segment across the whole face at constant a;
        // the second pass does the same for b.
        forEachTick(a, lower[a], upper[a], [&](double tick) {
            point(tick, L[b]);
            point(tick, U[b]);
        });
        forEachTick(b, lower[b], upper[b], [&](double tick) {
            point(L[a], tick);
            point(U[a], tick);
        });
        glEnd();
    }
    setLineWidth(1);
}

// The scene reaches these drawings only through the layer table, whose entries take an int that
// the wrappers here ignore. The axis captions fill their own slot in installAxisLabels.
void installAxesDrawing() {
    gSceneLayers.draw[static_cast<int>(SceneLayer::TickLattice)] = drawLatticeLayer;
    gSceneLayers.draw[static_cast<int>(SceneLayer::AxesBox)] = drawAxesBoxLayer;
    gSceneLayers.draw[static_cast<int>(SceneLayer::RotationAxes)] = drawRotationAxesLayer;
    gSceneLayers.draw[static_cast<int>(SceneLayer::SliceMarkers)] = drawSliceMarkersLayer;
}
