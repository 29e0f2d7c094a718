// Vertical-fault, polygon and flow-vector overlays.
#include "viewer/scene/overlay_lines.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/model.h"
#include "data/header_problems.h"
#include "data/held_files.h"
#include "data/data_object.h"
#include "data/polygon_file.h"
#include "data/sv_error.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/view_commands.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "data/input_file.h"

std::unique_ptr<FlowVectorField> gFlowVectorField;

// ---- polylines kept from a file ---------------------------------------------------------------

namespace {

bool stampOf(const std::string& path, PlatformFileStamp& stamp) {
    FILE* file = openInputFile(path, "rb");
    if (file == nullptr) return false;
    const bool known = platformFileStamp(file, &stamp);
    std::fclose(file);
    return known;
}

void keepPolyline(int code, const float* x, const float* y, int count, void* context) {
    auto* out = static_cast<std::vector<OverlayPolyline>*>(context);
    OverlayPolyline line;
    line.code = code;
    line.x.assign(x, x + count);
    line.y.assign(y, y + count);
    out->push_back(std::move(line));
}

}  // namespace

bool OverlayFile::refresh(const std::string& path) {
    PlatformFileStamp stamp;
    const bool known = stampOf(path, stamp);
    if (loaded_ && known && path == path_ && stamp == stamp_) return true;
    clear();
    std::vector<OverlayPolyline> lines;
    ++reads_;
    if (forEachPolygonInFile(path.c_str(), 0.0, 0.0, keepPolyline, &lines) != 0) return false;
    polylines_ = std::move(lines);
    path_ = path;
    stamp_ = stamp;
    loaded_ = known;
    // Held from every writer while its lines are kept.
    holdReadFile(path, HeldFile::Read, this, Holding::Reads);
    return true;
}

void OverlayFile::clear() {
    releaseHeldFileOwner(this);
    polylines_.clear();
    lineVertices.clear();
    lineKey[7] = -1;
    path_.clear();
    loaded_ = false;
}

// ---- segments and clipping --------------------------------------------------------------------

namespace {

// Liang and Barsky: the parameter range t0..t1 of the segment inside each pair of the
// rectangle's edges; 1 when nothing is left.
int clipParameters(double x0, double y0, double x1, double y1, const double rect[4], double& t0, double& t1) {
    const double dx = x1 - x0, dy = y1 - y0;
    t0 = 0.0;
    t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - rect[0], rect[2] - x0, y0 - rect[1], rect[3] - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return 1;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return 1;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return 1;
            if (t < t1) t1 = t;
        }
    }
    return 0;
}

bool inside(double x, double y, const double rect[4]) {
    return x >= rect[0] && x <= rect[2] && y >= rect[1] && y <= rect[3];
}

// The part t0..t1 of the segment, in place.
void keepPart(double& x0, double& y0, double& x1, double& y1, double t0, double t1) {
    const double sx = x0, sy = y0, dx = x1 - x0, dy = y1 - y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
}

}  // namespace

int clipSegmentToRect(double& x0, double& y0, double& x1, double& y1, const double rect[4]) {
    double t0 = 0.0, t1 = 1.0;
    if (clipParameters(x0, y0, x1, y1, rect, t0, t1) != 0) return 1;
    keepPart(x0, y0, x1, y1, t0, t1);
    return 0;
}

int clipSegmentInFrame(double& x0, double& y0, double& x1, double& y1, double z, const double unitRect[4]) {
    double ux[2] = {x0, x1}, uy[2] = {y0, y1}, uz[2] = {z, z};
    gModelTransform.transformPoints(ux, uy, uz, 2);
    if (inside(ux[0], uy[0], unitRect) && inside(ux[1], uy[1], unitRect)) return 0;
    double t0 = 0.0, t1 = 1.0;
    if (clipParameters(ux[0], uy[0], ux[1], uy[1], unitRect, t0, t1) != 0) return 1;
    // An affine map keeps a segment's parameter: the world segment is cut where its image is.
    keepPart(x0, y0, x1, y1, t0, t1);
    return 0;
}

namespace {

bool isNullCoordinate(float v) { return std::fabs(static_cast<double>(v) - 1e20) < 1e15 || !std::isfinite(v); }

// Calls segment(i, j) for each segment of a polyline of n points from point i to point j:
// an open polyline, or (rings) closed rings split at null points, each closed from its last
// point back to its first.
template <typename Segment>
void forEachOverlaySegment(const float* x, const float* y, int n, bool rings, Segment segment) {
    int first = -1, previous = -1;
    auto closeRing = [&] {
        if (rings && first >= 0 && previous != first) segment(previous, first);
        first = previous = -1;
    };
    for (int i = 0; i < n; ++i) {
        if (rings && (isNullCoordinate(x[i]) || isNullCoordinate(y[i]))) {
            closeRing();
            continue;
        }
        if (previous >= 0) segment(previous, i);
        if (first < 0) first = i;
        previous = i;
    }
    closeRing();
}

}  // namespace

void overlaySegments(const float* x, const float* y, int n, double dx, double dy, bool rings, const double rect[4],
                     std::vector<OverlaySegment>& out) {
    forEachOverlaySegment(x, y, n, rings, [&](int i, int j) {
        double x0 = x[i] - dx, y0 = y[i] - dy, x1 = x[j] - dx, y1 = y[j] - dy;
        if (!(inside(x0, y0, rect) && inside(x1, y1, rect)) && clipSegmentToRect(x0, y0, x1, y1, rect) == 1) return;
        out.push_back({x0, y0, x1, y1});
    });
}

void overlaySegmentsInFrame(const float* x, const float* y, int n, const double centre[3], bool rings,
                            const double unitRect[4], std::vector<OverlaySegment>& out) {
    forEachOverlaySegment(x, y, n, rings, [&](int i, int j) {
        double x0 = x[i], y0 = y[i], x1 = x[j], y1 = y[j];
        if (clipSegmentInFrame(x0, y0, x1, y1, centre[2], unitRect) == 1) return;
        out.push_back({x0 - centre[0], y0 - centre[1], x1 - centre[0], y1 - centre[1]});
    });
}

// ---- the two files ----------------------------------------------------------------------------

namespace {

OverlayFile gVerticalFaults, gPolygons;

// A file the polygon reader refused, said in the reader's own words (an empty file, a missing
// column, a record that cannot be read, with its line), or as a read error when it left none.
void sayReaderFailure(const char* path) {
    beep();
    const char* text = getErrorText();
    const std::string reason = getErrorCode() != 0 && text != nullptr && text[0] != '\0' ? text : loadErrorText(path, 1);
    reportFailedLoad(reason, 3);
}

// Selection shared by the two files.
int selectOverlay(const char* path, OverlayFile& file, std::string& kept, int& setFlag) {
    kept.clear();
    setFlag = 0;
    if (path == nullptr) return 0;
    const int access = checkFileAccess(path, "rf");
    if ((access & (kAccessExists | kAccessRead)) != (kAccessExists | kAccessRead)) {
        reportAccessError(path, "rf", 1);
        return 0;
    }
    DataObject* object = openPolygonObject(path);
    if (object == nullptr) {
        sayReaderFailure(path);
        return 0;
    }
    int code = 0;
    const Space* primary = gModelTransform.space();
    const bool compatible =
        primary == nullptr || object->header == nullptr || checkModelCompatibility(object->header->space, *primary, code);
    if (compatible) sayHeaderProblems(object);
    destroyDataObject(object);
    if (!compatible) {
        beep();
        reportFailedLoad(makeUnitMismatchMessage(path, code), 3);
        return 0;
    }
    // Read now, so that a file the reader refuses is said with the other load messages (said
    // in the middle of a frame, the frame's end would wipe it unseen); the lines stay for
    // the frames.
    if (!file.refresh(path)) {
        sayReaderFailure(path);
        return 0;
    }
    // Named by its full path: a later change of directory must not make the name reach
    // another file.
    kept = makeModelFullPath(path);
    setFlag = 1;
    return 1;
}

void drawLineArray(const std::vector<float>& vertices) {
    if (vertices.empty()) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size() / 3));
    glPopClientAttrib();
}

// The clipping rectangle: the range box's X and Y limits about the scene centre; in a
// rotated or 3-D frame its limits in the frame's unit coordinates.
void clipRectangle(double rect[4], bool framed) {
    if (framed) {
        rect[0] = gRangeBox.unitLower[0];
        rect[1] = gRangeBox.unitLower[1];
        rect[2] = gRangeBox.unitUpper[0];
        rect[3] = gRangeBox.unitUpper[1];
        return;
    }
    rect[0] = gRangeBox.lower[0] - gModelBounds.center[0];
    rect[1] = gRangeBox.lower[1] - gModelBounds.center[1];
    rect[2] = gRangeBox.upper[0] - gModelBounds.center[0];
    rect[3] = gRangeBox.upper[1] - gModelBounds.center[1];
}

// mirroredFrame: the overlay is drawn in the frame in which depths are mirrored (the scene's
// data frame), else in the one that shows them as they are drawn.
// A file the reader refuses at draw time (changed or removed since it was chosen) is
// forgotten and its display toggle switched off, display (the toggle's setting) with it.
void drawOverlay(OverlayFile& file, std::string& path, int& setFlag, bool rings, const int rgb[3], bool curtains,
                 bool mirroredFrame, int& display, MenuToggleCallback toggle) {
    if (path.empty()) return;
    if (!file.refresh(path)) {
        path.clear();
        setFlag = 0;
        display = 0;
        showMenuToggle(kMenuPostData, toggle, 0);
        const char* text = getErrorText();
        if (text != nullptr && text[0] != '\0') showPrompt(0, text);
        return;
    }
    double rect[4];
    const bool framed = isRotatedFrame();
    clipRectangle(rect, framed);
    const double zRange = gModelBounds.range[2];
    double top = gGridCut.upper[2] + 0.004 * zRange;
    double bottom = gGridCut.lower[2] - 0.004 * zRange;
    if (isDepthZUnit()) {
        // The cut positions are depths and the screen shows the shallow one on top: the lines
        // lie over the shallow cut, whichever frame draws them.
        top = mirroredFrame ? gGridCut.lower[2] - 0.004 * zRange : -gGridCut.lower[2] + 0.004 * zRange;
        bottom = mirroredFrame ? gGridCut.upper[2] + 0.004 * zRange : -gGridCut.upper[2] - 0.004 * zRange;
    }
    setColorRgb(rgb[0], rgb[1], rgb[2]);
    const double key[8] = {rect[0], rect[1], rect[2], rect[3], gModelBounds.center[0], gModelBounds.center[1],
                           top, static_cast<double>(file.reads())};
    if (!curtains && std::equal(key, key + 8, file.lineKey)) {
        // Nothing that the lines depend on changed since the last frame.
        drawLineArray(file.lineVertices);
        return;
    }
    std::vector<OverlaySegment> segments;
    size_t points = 0;
    for (const OverlayPolyline& line : file.polylines()) points += line.x.size();
    segments.reserve(points + file.polylines().size());
    for (const OverlayPolyline& line : file.polylines()) {
        const int n = static_cast<int>(line.x.size());
        if (framed) overlaySegmentsInFrame(line.x.data(), line.y.data(), n, gModelBounds.center, rings, rect, segments);
        else overlaySegments(line.x.data(), line.y.data(), n, gModelBounds.center[0], gModelBounds.center[1], rings,
                             rect, segments);
    }
    if (!curtains) {
        // Lines at the top of the Z cuts, all in one vertex array kept for the next frames.
        std::vector<float>& vertices = file.lineVertices;
        vertices.resize(segments.size() * 6);
        float* v = vertices.data();
        const float z = static_cast<float>(top);
        for (const OverlaySegment& s : segments) {
            v[0] = static_cast<float>(s.x0);
            v[1] = static_cast<float>(s.y0);
            v[2] = z;
            v[3] = static_cast<float>(s.x1);
            v[4] = static_cast<float>(s.y1);
            v[5] = z;
            v += 6;
        }
        std::copy(key, key + 8, file.lineKey);
        drawLineArray(vertices);
        return;
    }
    // Curtains: a stippled quad per segment between the Z cuts, outlined in white.
    for (const OverlaySegment& s : segments) {
        setColorRgb(rgb[0], rgb[1], rgb[2]);
        setPolygonStipple(1);
        glBegin(GL_QUADS);
        glVertex3d(s.x0, s.y0, top);
        glVertex3d(s.x1, s.y1, top);
        glVertex3d(s.x1, s.y1, bottom);
        glVertex3d(s.x0, s.y0, bottom);
        glEnd();
        setPolygonStipple(0);
        setColorRgb(255, 255, 255);
        glBegin(GL_LINE_LOOP);
        glVertex3d(s.x0, s.y0, top);
        glVertex3d(s.x1, s.y1, top);
        glVertex3d(s.x1, s.y1, bottom);
        glVertex3d(s.x0, s.y0, bottom);
        glEnd();
    }
}

}  // namespace

int loadVerticalFaultOverlay(const char* path) {
    return selectOverlay(path, gVerticalFaults, gSecondaryOverlays.verticalFaultFile, gSceneSwitches.verticalFaultFileSet);
}

int loadPolygonOverlay(const char* path) {
    return selectOverlay(path, gPolygons, gSecondaryOverlays.polygonFile, gSceneSwitches.polygonFileSet);
}

void freeVerticalFaultOverlay() {
    gSecondaryOverlays.verticalFaultFile.clear();
    gSceneSwitches.verticalFaultFileSet = 0;
    gVerticalFaults.clear();
}

void freePolygonOverlay() {
    gSecondaryOverlays.polygonFile.clear();
    gSceneSwitches.polygonFileSet = 0;
    gPolygons.clear();
}

void drawVerticalFaultOverlay() {
    drawOverlay(gVerticalFaults, gSecondaryOverlays.verticalFaultFile, gSceneSwitches.verticalFaultFileSet, false,
                gModelSettings.vfltfilergb, gDisplaySettings.vfltcurtain != 0, true, gDisplaySettings.vfaults,
                onFaults);
}

void drawPolygonOverlay() {
    drawOverlay(gPolygons, gSecondaryOverlays.polygonFile, gSceneSwitches.polygonFileSet, true,
                gModelSettings.plyfilergb, gDisplaySettings.plycurtain != 0, false, gDisplaySettings.plydata,
                onPolygons);
}

// ---- flow vectors -----------------------------------------------------------------------------

std::vector<int> flowVectorNodesToDraw(const FlowVectorField& field, const int lower[3], const int upper[3],
                                       const int skip[3]) {
    std::vector<int> nodes;
    auto kept = [&](int index, int axis) { return skip[axis] <= 1 || index % skip[axis] == 0; };
    for (int z = lower[2]; z < upper[2]; ++z) {
        if (!kept(z, 2) || z < 1 || z > field.nz) continue;
        for (int y = lower[1]; y < upper[1]; ++y) {
            if (!kept(y, 1) || y < 1 || y > field.ny) continue;
            for (int x = lower[0]; x < upper[0]; ++x) {
                if (!kept(x, 0) || x < 1 || x > field.nx) continue;
                const int record = (x - 1) + (y - 1) * field.nx + (z - 1) * field.nx * field.ny;
                if (record < static_cast<int>(field.nodes.size()) && field.nodes[record].validity == 0) {
                    nodes.push_back(record);
                }
            }
        }
    }
    return nodes;
}

void drawFlowVectorCone() {
    static GLuint list = 0;
    if (list == 0) {
        list = glGenLists(1);
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricNormals(quadric, GLU_SMOOTH);
        glNewList(list, GL_COMPILE);
        glPushMatrix();
        glTranslated(0.0, 0.0, -1.0);
        gluCylinder(quadric, 0.25, 0.0, 1.0, 20, 20);
        glRotated(180.0, 1.0, 0.0, 0.0);
        gluDisk(quadric, 0.0, 0.25, 20, 20);
        glPopMatrix();
        glEndList();
        gluDeleteQuadric(quadric);
    }
    glCallList(list);
}

void drawFlowVectors() {
    glLineWidth(1.0f);
    const int* rgb = gModelSettings.flowvecrgb;
    setColorRgb(rgb[0], rgb[1], rgb[2]);
    const FlowVectorField* field = gFlowVectorField.get();
    if (field == nullptr) return;
    const std::vector<int> nodes =
        flowVectorNodesToDraw(*field, gGridCut.lowerIndex, gGridCut.upperIndex, gModelSettings.flowvecskip);
    glBegin(GL_LINES);
    for (int n : nodes) {
        glVertex3fv(field->nodes[n].tail);
        glVertex3fv(field->nodes[n].head);
    }
    glEnd();
    const int window = getCurrentModelWindowId();
    setLightingEnabled(1, window);
    const double ze = gModelBounds.zExaggeration != 0.0f ? gModelBounds.zExaggeration : 1.0f;
    for (int n : nodes) {
        const FlowVectorNode& node = field->nodes[n];
        const double s = field->coneSize;
        const double length = std::sqrt(node.vector[0] * node.vector[0] + node.vector[1] * node.vector[1] +
                                         node.vector[2] * node.vector[2]);
        glPushMatrix();
        glTranslatef(node.head[0], node.head[1], node.head[2]);
        glScaled(s, s, s / ze);
        glRotated(node.azimuth + 180.0, 0.0, 0.0, -1.0);
        glRotated(node.tilt, 1.0, 0.0, 0.0);
        const double u = length * ze * gModelSettings.flowvecscale * 0.25;
        glScaled(u, u, u);
        drawFlowVectorCone();
        glPopMatrix();
    }
    setLightingEnabled(0, window);
}

// ---- layers -----------------------------------------------------------------------------------

void installOverlayLines() {
    gSceneLayers.draw[static_cast<int>(SceneLayer::VerticalFaults)] = [](int) { drawVerticalFaultOverlay(); };
    gSceneLayers.draw[static_cast<int>(SceneLayer::PolygonOverlay)] = [](int) { drawPolygonOverlay(); };
    gSceneLayers.draw[static_cast<int>(SceneLayer::FlowVectors)] = [](int) { drawFlowVectors(); };
}
