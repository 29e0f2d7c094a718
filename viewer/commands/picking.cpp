// Picking: the surface snap and the selection picks of the 3D cursor.
#include "viewer/commands/picking.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "data/runtime.h"
#include "data/space.h"
#include "data/strings.h"
#include "model/faces.h"
#include "model/surf.h"
#include "model/triangle_visitor.h"
#include "model/vol.h"
#include "platform/events.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/face_pick_tree.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/cursor_drawing.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/vectors.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

// Distance that stands for no hit. chooseNearestHit starts its search from it and takes a cut box
// distance within 1e15 of it as unset, so real distances must stay far below.
constexpr double kNoHit = 1e20;
// Degrees in one radian: the dip is divided by it before std::tan and multiplied by it after
// std::atan.
constexpr double kDegrees = 57.29577951308232;

// The state a snap keeps from pass to pass.
struct SnapState {
    // Set by a hit from the pass's list and cleared by a cut box hit, which brings no normal;
    // while false, pickCursorPlanes ignores planeLock.
    bool hasNormal = false;
    float normal[3] = {0.0f, 0.0f, 0.0f};
    int planeLock = -1;  // -1 all three cursor planes, else the one axis tested
};
// takeNearestHit writes the normal at the end of one pass and pickCursorPlanes reads it in the
// next. A new drag must start with resetSnapState, or the last drag's lock would still confine the
// cursor.
SnapState gSnap;

// Outlives a single snap, so a later drag on an unchanged model reuses it; pickFacesWithTree
// rebuilds it when its key no longer fits.
FacePickTree gFacePickTree;

// The first Y and Z pick names of the last cursor-cell draw.
unsigned gYBase = 1002, gZBase = 2003;

// Serves both as the normal of hits on axis-aligned slices and cursor planes and as the direction
// the plane lock compares with.
const float kPlaneNormals[3][3] = {{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};

// The faces model's centre as its drawing subtracts it, so that a hit lies where the
// polygon was drawn.
void facesCentre(Face* model, double centre[3]) {
    // A nonzero return means the model's space gave no centre, and the centre of the model bounds
    // is used instead.
    if (SpaceGetCenter(&model->space, &centre[0], &centre[1], &centre[2]) != 0) {
        std::copy(gModelBounds.center, gModelBounds.center + 3, centre);
    }
}

// A rectangle through two corners along two axes, with its fixed axis at a place.
void rectangleAt(int axis, double place, double rectangle[12]) {
    // The other two axes in cyclic order: axis 1 gives u = 2 and v = 0.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double lowU = gModelBounds.minusHalfRange[u], highU = gModelBounds.plusHalfRange[u];
    const double lowV = gModelBounds.minusHalfRange[v], highV = gModelBounds.plusHalfRange[v];
    // The corners run round the outline; in a crossed order the point-in-polygon test would see a
    // bow tie instead of a rectangle.
    const double corners[4][2] = {{lowU, lowV}, {highU, lowV}, {highU, highV}, {lowU, highV}};
    for (int k = 0; k < 4; ++k) {
        // Corners are packed as x, y, z triples. For axis 2 and k = 1 the place goes to
        // rectangle[5], highU to rectangle[3] and lowV to rectangle[4].
        rectangle[3 * k + axis] = place;
        rectangle[3 * k + u] = corners[k][0];
        rectangle[3 * k + v] = corners[k][1];
    }
}

// The planar slice of the grid on an axis as a rectangle in drawing coordinates: the corner
// nodes of its plane through the grid's own map (for grids in rotated or 3-D frames).
void gridSliceRectangle(const ModelGrid3d& grid, int axis, double rectangle[12]) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // Index of the last node, counted from 0. An axis with 0 or 1 nodes gives 0 rather than a
    // negative index.
    const double highU = std::max(grid.n[u], 1) - 1, highV = std::max(grid.n[v], 1) - 1;
    const double corners[4][2] = {{0.0, 0.0}, {highU, 0.0}, {highU, highV}, {0.0, highV}};
    double centre[3], m[16];
    modelCentreInWorld(centre);
    grid.indexToScene(centre, m);
    for (int k = 0; k < 4; ++k) {
        double index[3];
        // planarPosition counts nodes from 1 and the index map from 0, so position 1 becomes index
        // 0.
        index[axis] = grid.planarPosition[axis] - 1;
        index[u] = corners[k][0];
        index[v] = corners[k][1];
        // m is stored column by column: m[0], m[4] and m[8] scale the three indices for row 0, and
        // m[12] is that row's offset.
        for (int row = 0; row < 3; ++row)
            rectangle[3 * k + row] = m[row] * index[0] + m[4 + row] * index[1] + m[8 + row] * index[2] + m[12 + row];
    }
}

// Redraws every model window, as after a visible change.
void redrawAll() {
    gFrameDrawn = 0;
    redrawModelWindows(-1);
}

// Brings the sliders into line with the new cursor position, and redraws menu 19 if it is the
// current menu and already built.
void afterCursorMoved() {
    syncCursorSliders();
    if (gCurrentMenu == 19 && isMenuBuilt(19)) showMenu(19, 0);
}

// Waits between passes: false when the pressed button's release (or another press of it)
// or the end of the program is waiting; other keys and buttons are taken and dropped.
bool continueDrag(int button) {
    PlatformMessage message;
    // Messages are first looked at without being removed, so those that end the drag can stay in
    // the queue for whoever reads it next.
    while (platformPeekMessage(message, false)) {
        switch (message.type) {
        case kMsgButtonDown:
        case kMsgButtonUp:
            // The dragging button's message is left queued; one from another button is removed and
            // dropped.
            if (buttonCodeOfButton(message.button) == button) return false;
            platformPeekMessage(message, true);
            break;
        // Left in the queue too, so the request to quit is still there after the drag has ended.
        case kMsgQuit:
            return false;
        // Paint messages are removed and dispatched at once, so windows uncovered during the drag
        // are still repainted.
        case kMsgPaint:
            platformPeekMessage(message, true);
            platformDispatchMessage(message);
            break;
        default:
            // Keys, typed characters and pointer motion are swallowed by the drag.
            platformPeekMessage(message, true);
            // Whatever is not keyboard input or pointer motion still reaches its window. Motion
            // can be dropped because pickSurfacePoint asks for the pointer's position itself.
            if (message.type != kMsgKeyDown && message.type != kMsgKeyUp && message.type != kMsgSysKeyDown &&
                message.type != kMsgSysKeyUp && message.type != kMsgChar && message.type != kMsgMouseMove) {
                platformDispatchMessage(message);
            }
            break;
        }
    }
    // The queue is empty and nothing in it ended the drag.
    return true;
}

// One pass of the snap at a window point: 1 when anything was hit, with moved set when the
// cursor moved; -1 when the ray could not be made.
int runSnapPass(int windowId, int x, int y, bool& moved) {
    // A fresh pass for each call, so old hits cannot compete with new ones; what carries over
    // between passes sits in gSnap.
    PickPass pass;
    if (!makePickRay(windowId, x, y, pass.ray)) return -1;
    if (gGrid3dModel != nullptr) {
        const ModelGrid3d& grid = *gGrid3dModel;
        // Slices and cut box are tested independently and may both be hit in one pass;
        // takeNearestHit decides between them by distance.
        if (grid.planar[0] || grid.planar[1] || grid.planar[2]) pickGridSlices(pass);
        const int mode = gGrid3dModel->modeInEffect();
        if (mode == 0 || mode == 2) pickGridCutBox(pass);
    }
    if (gDisplaySettings.cursorcue3d) pickCursorPlanes(pass);
    if (gFacesModel != nullptr) pickFacesWithTree(pass, gFacesModel, gFacePickTree);
    moved = takeNearestHit(pass) != 0;
    return pass.hits.empty() ? 0 : 1;
}

}  // namespace

// ---- the ray --------------------------------------------------------------------------------------

int makePickRay(int windowId, double x, double y, PickRay& ray) {
    // Must come first: the matrices and the viewport are read back from the GL state this call
    // sets up.
    setupModelProjection(windowId, 1, 1);
    glGetDoublev(GL_MODELVIEW_MATRIX, ray.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, ray.projection);
    glGetIntegerv(GL_VIEWPORT, ray.viewport);
    ray.x = x;
    ray.y = y;
    double* n = ray.nearPoint;
    double* f = ray.farPoint;
    // Window depth 0 is the near plane and depth 1, below, the far plane. gluUnProject fails when
    // the matrices cannot be inverted, and then there is no ray.
    if (gluUnProject(x, y, 0.0, ray.modelview, ray.projection, ray.viewport, &n[0], &n[1], &n[2]) != GL_TRUE) return 0;
    if (gluUnProject(x, y, 1.0, ray.modelview, ray.projection, ray.viewport, &f[0], &f[1], &f[2]) != GL_TRUE) return 0;
    return 1;
}

// The plane is a, b, c, d with ax + by + cz + d = 0. The result is not limited to the stretch
// between the two points; 0 means the ray runs parallel to the plane.
int intersectRayPlane(const double plane[4], const double nearPoint[3], const double farPoint[3], double point[3]) {
    const double denominator = plane[0] * (farPoint[0] - nearPoint[0]) + plane[1] * (farPoint[1] - nearPoint[1]) +
                               plane[2] * (farPoint[2] - nearPoint[2]);
    if (denominator == 0.0) return 0;
    // t is 0 at the near point and 1 at the far point. For the plane z = 2 (0, 0, 1, -2) with near
    // z = 10 and far z = -10, t = -8 / -20 = 0.4, which gives z = 10 - 8 = 2.
    const double t =
        -(plane[0] * nearPoint[0] + plane[1] * nearPoint[1] + plane[2] * nearPoint[2] + plane[3]) / denominator;
    for (int c = 0; c < 3; ++c) point[c] = nearPoint[c] + t * (farPoint[c] - nearPoint[c]);
    return 1;
}

// Decides in window pixels whether the point lies in the projected polygon, then finds the hit in
// space by cutting the ray with the polygon's plane. The vertices are x, y, z triples and must lie
// in one plane. The result is that of the polygon test, even if no hit could be added.
int testPolygonHit(PickPass& pass, const double* vertices, int count, const float normal[3]) {
    const PickRay& ray = pass.ray;
    double plane[4] = {-normal[0], -normal[1], -normal[2], 0.0};
    // Puts the first vertex on the plane. The negated normal describes the same plane, because
    // numerator and denominator of t both change sign.
    plane[3] = -(plane[0] * vertices[0] + plane[1] * vertices[1] + plane[2] * vertices[2]);
    std::vector<double> xs(count), ys(count);
    for (int k = 0; k < count; ++k) {
        double wx, wy, wz;
        const double* v = vertices + 3 * k;
        if (gluProject(v[0], v[1], v[2], ray.modelview, ray.projection, ray.viewport, &wx, &wy, &wz) != GL_TRUE) {
            return 0;
        }
        // Depth above 1 lies beyond the far plane or, in perspective, behind the eye, where
        // projected pixels are meaningless. One such vertex drops the whole polygon.
        if (wz > 1.0) return 0;
        xs[k] = wx;
        ys[k] = wy;
    }
    const int inside = testPointInPolygon(ray.x, ray.y, xs.data(), ys.data(), count);
    if (inside == 0) return 0;
    PickHit hit;
    if (intersectRayPlane(plane, ray.nearPoint, ray.farPoint, hit.point)) {
        double wx, wy, wz;
        if (gluProject(hit.point[0], hit.point[1], hit.point[2], ray.modelview, ray.projection, ray.viewport, &wx, &wy,
                       &wz) == GL_TRUE) {
            std::copy(normal, normal + 3, hit.normal);
            const double dx = hit.point[0] - ray.nearPoint[0], dy = hit.point[1] - ray.nearPoint[1],
                         dz = hit.point[2] - ray.nearPoint[2];
            // Measured from the near point, the common origin that lets chooseNearestHit compare
            // hits from different targets.
            hit.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            hit.volume = pass.volume;
            hit.surface = pass.surface;
            pass.hits.push_back(hit);
        }
    }
    return inside;
}

// ---- ray targets ------------------------------------------------------------------------------------

void pickGridSlices(PickPass& pass) {
    if (gGrid3dModel == nullptr) return;
    const ModelGrid3d& grid = *gGrid3dModel;
    // Hits copy these two pointers. Null marks a hit that is not on the faces model, so
    // takeNearestHit leaves the surface query alone.
    pass.volume = nullptr;
    pass.surface = nullptr;
    for (int axis = 0; axis < 3; ++axis) {
        if (!grid.planar[axis]) continue;
        double rectangle[12];
        if (grid.hasRotatedFrame()) {
            // The slice lies across the frame's axes: its corners are nodes of the grid, taken
            // where the grid draws them.
            gridSliceRectangle(grid, axis, rectangle);
            float normal[3] = {0.0f, 0.0f, 1.0f};
            computePolygonNormal(rectangle, 4, normal);
            testPolygonHit(pass, rectangle, 4, normal);
            continue;
        }
        // locationOf gives a world coordinate; subtracting the bounds' centre turns it into the
        // drawing coordinates that the ray uses.
        const double place = grid.locationOf(axis, grid.planarPosition[axis]) - gModelBounds.center[axis];
        rectangleAt(axis, place, rectangle);
        testPolygonHit(pass, rectangle, 4, kPlaneNormals[axis]);
    }
}

void pickGridCutBox(PickPass& pass) {
    if (gGrid3dModel == nullptr) return;
    double nearWorld[3], farWorld[3], hit[3], distance = 0.0;
    for (int c = 0; c < 3; ++c) {
        // The grid is intersected in world coordinates, so the centre is added here and taken off
        // the hit again below. Shifting both ends alike leaves lengths unchanged.
        nearWorld[c] = pass.ray.nearPoint[c] + gModelBounds.center[c];
        farWorld[c] = pass.ray.farPoint[c] + gModelBounds.center[c];
    }
    if (!gGrid3dModel->intersectRay(nearWorld, farWorld, hit, distance)) return;
    // Kept apart from pass.hits because this target brings no normal; chooseNearestHit weighs it
    // against the list.
    pass.cutBoxDistance = distance;
    for (int c = 0; c < 3; ++c) pass.cutBoxPoint[c] = hit[c] - gModelBounds.center[c];
}

void pickCursorPlanes(PickPass& pass) {
    pass.volume = nullptr;
    pass.surface = nullptr;
    if (gSnap.hasNormal && gSnap.planeLock < 0) {
        // A cursor grabbed on one of its planes slides on that plane from now on.
        for (int axis = 0; axis < 3 && gSnap.planeLock < 0; ++axis) {
            float angle = 0.0f;
            computeAngle3f(kPlaneNormals[axis], gSnap.normal, angle);
            // Either direction of the normal counts, hence 0 and 180 degrees. The lock then holds
            // until resetSnapState.
            if (angle == 0.0f || angle == 180.0f) gSnap.planeLock = axis;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Under a lock the other two planes are skipped. After a cut box hit, which clears
        // hasNormal, the three planes are tested again.
        if (gSnap.hasNormal && gSnap.planeLock >= 0 && axis != gSnap.planeLock) continue;
        double rectangle[12];
        // The planes pass through the cursor's current position and so follow it from pass to
        // pass. A hit on the locked plane keeps that axis's coordinate and changes the other two.
        rectangleAt(axis, gCursor3dPosition[axis], rectangle);
        testPolygonHit(pass, rectangle, 4, kPlaneNormals[axis]);
    }
}

// Tests the shown triangles one by one and may add several hits, whereas pickFacesWithTree adds at
// most the one its tree finds.
void pickFacesDirect(PickPass& pass, Face* model) {
    double centre[3];
    facesCentre(model, centre);
    for (const FacePickTriangle& triangle : gatherShownTriangles(model, centre)) {
        double points[9];
        for (int k = 0; k < 3; ++k) std::copy(triangle.corner[k], triangle.corner[k] + 3, points + 3 * k);
        float normal[3] = {0.0f, 0.0f, 1.0f};
        computePolygonNormal(points, 3, normal);
        // Must be set before testPolygonHit, which copies both pointers into the hit.
        pass.volume = triangle.volume;
        pass.surface = triangle.surface;
        testPolygonHit(pass, points, 3, normal);
    }
    // Cleared so that targets tested later in the same pass do not inherit the last triangle's
    // volume and surface.
    pass.volume = nullptr;
    pass.surface = nullptr;
}

void pickFacesWithTree(PickPass& pass, Face* model, FacePickTree& tree) {
    double centre[3];
    facesCentre(model, centre);
    const int previousShape = getCursorShape();
    const FacePickKey key = currentFacePickKey(model, centre);
    // The key is made from the model and its centre; a tree built for another key would return
    // triangles that are no longer drawn there.
    if (!tree.isBuiltFor(key)) {
        setCursorShape(20);
        tree.build(model, centre);
        setCursorShape(previousShape);
    }
    FacePickHit found;
    if (!tree.intersect(pass.ray.nearPoint, pass.ray.farPoint, found)) return;
    const FacePickTriangle& triangle = tree.triangle(found.triangle);
    double points[9];
    for (int k = 0; k < 3; ++k) std::copy(triangle.corner[k], triangle.corner[k] + 3, points + 3 * k);
    PickHit hit;
    // The normal is computed from the triangle's corners, while point and distance come straight
    // from the tree, so testPolygonHit is not needed here.
    computePolygonNormal(points, 3, hit.normal);
    std::copy(found.point, found.point + 3, hit.point);
    hit.distance = found.distance;
    hit.volume = triangle.volume;
    hit.surface = triangle.surface;
    pass.hits.push_back(hit);
}

// ---- the nearest hit -----------------------------------------------------------------------------------

int chooseNearestHit(const std::vector<PickHit>& hits, double cutBoxDistance, bool gridLoaded) {
    int best = -1;
    double nearest = kNoHit;
    for (size_t i = 0; i < hits.size(); ++i) {
        // Strictly less, so of two equal distances the earlier hit wins, and the order of the pick
        // calls settles ties.
        if (hits[i].distance < nearest) {
            nearest = hits[i].distance;
            best = static_cast<int>(i);
        }
    }
    const bool cutBoxHit = std::fabs(cutBoxDistance - kNoHit) > 1e15;
    // The cut box must be strictly nearer; at an equal distance the listed hit is kept, with its
    // normal.
    if (gridLoaded && cutBoxHit && cutBoxDistance < nearest) return -2;
    return best;
}

int takeNearestHit(PickPass& pass) {
    const int chosen = chooseNearestHit(pass.hits, pass.cutBoxDistance, gGrid3dModel != nullptr);
    if (chosen == -2) {
        // The cut box has no normal to remember, so the next pass tests the cursor planes without
        // a lock. The surface query keeps its earlier contents.
        gSnap.hasNormal = false;
        setCursor3dPosition(pass.cutBoxPoint);
        return 1;
    }
    if (chosen < 0) return 0;
    const PickHit& hit = pass.hits[chosen];
    gSnap.hasNormal = true;
    std::copy(hit.normal, hit.normal + 3, gSnap.normal);
    setCursor3dPosition(hit.point);
    // Hits on slices and cursor planes carry no volume and move the cursor without touching the
    // surface query.
    if (hit.volume != nullptr && gFacesModel != nullptr) {
        setQueryFromHit(hit.volume, gFacesModel, hit.surface);
        gSurfaceQuery.valid = 1;
        float dip = 0.0f, dipAzimuth = 0.0f;
        vectorToCursorAngles(hit.normal, dip, dipAzimuth);
        if (areModelUnitsKnown()) {
            const double r = getXyToZUnitRatio();
            // Corrects the dip for differing Z and XY units by dividing its tangent by the ratio:
            // 45 degrees with r = 2 gives atan(0.5), about 26.57 degrees. The azimuth stays, since
            // vertical scaling does not turn a horizontal direction.
            if (r != 1.0 && r > 0.0) dip = static_cast<float>(std::atan(std::tan(dip / kDegrees) / r) * kDegrees);
        }
        gSurfaceQuery.dip = dip;
        gSurfaceQuery.dipAzimuth = dipAzimuth;
    }
    return 1;
}

void setQueryFromHit(Vol* volume, Face* model, Surf* surface) {
    SurfaceQuery& query = gSurfaceQuery;
    // -1 marks a level that the walk below does not find. volumeName keeps its old text there, so
    // check the index before using a name.
    for (int type = 0; type < 3; ++type) query.volumeIndex[type] = -1;
    query.surfaceName.clear();
    const bool primaryFaces = gFacesModel == model && gGrid2d == nullptr;
    if (primaryFaces && surface != nullptr && surface->name != nullptr) query.surfaceName = surface->name;
    // Climbs from the hit volume through its parents. If two ancestors share a type, the outer one
    // overwrites the inner.
    for (Vol* node = volume; node != nullptr; node = node->parent) {
        const uint32_t type = VolType(node);
        // These types end the climb, while other types above 2 are merely passed over.
        if (type == 13 || type == 14 || type == 15) break;
        if (type > 2) continue;
        char* name = FaceGetVolTypeName(model, static_cast<int>(type), node->id);
        query.volumeName[type] = name != nullptr ? name : "";
        // The name is heap memory handed to the caller, so it is freed once copied; std::free
        // accepts null.
        std::free(name);
        query.volumeIndex[type] = node->id;
    }
}

void resetSnapState() { gSnap = SnapState(); }

// ---- the snap ------------------------------------------------------------------------------------------

int pickSurfacePoint(int x, int y, int button, int redrawEachHit) {
    const int windowId = getCurrentModelWindowId();
    const WindowRecord& record = *getWindowRecord(windowId);
    resetSnapState();
    int lastHit = 0;
    int previousX = x, previousY = y;
    for (bool first = true;; first = false) {
        // Messages dispatched between passes may have made another window current, and the pick
        // reads its matrices from the current context.
        makeWindowCurrent(windowId);
        bool moved = false;
        const int result = runSnapPass(windowId, previousX, previousY, moved);
        if (result < 0) return 0;
        // The first pass redraws only when the caller asked for it; later passes redraw whenever
        // the cursor moved.
        if (moved && (redrawEachHit || !first)) redrawAll();
        lastHit = result;
        // Only the first pass can end the call with a 0; later misses let the drag go on.
        if (first && result == 0) return 0;
        // The next pass waits for the pointer to move; the release ends the drag.
        bool ended = false;
        for (;;) {
            if (!continueDrag(button)) {
                ended = true;
                break;
            }
            // The pointer position minus the window's origin: pointer 540 in a window at 100 gives
            // 440. The x and y passed in must use the same window coordinates.
            const int px = getCursorPosition(0) - record.x, py = getCursorPosition(1) - record.y;
            if (px != previousX || py != previousY) {
                previousX = px;
                previousY = py;
                break;
            }
            // Yields between polls, so waiting with a still pointer does not keep a processor
            // busy.
            platformSleepMilliseconds(2);
        }
        if (ended) break;
    }
    // Sliders and menu are brought up to date once, after the drag, not in each pass.
    if (gModelSettings.cursor3d) afterCursorMoved();
    return lastHit;
}

// ---- selection picks of the cursor ------------------------------------------------------------------------

void drawCursorPickCells(float nx, float ny, float nz, double dx, double dy, double dz) {
    const double* p = gCursor3dPosition;
    const double* h = gModelBounds.plusHalfRange;
    const float counts[3] = {nx, ny, nz};
    const double sizes[3] = {dx, dy, dz};
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    unsigned name = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // Records where each axis's names begin. cursorCellCoordinate depends on these values, so
        // names must be decoded before cells are drawn with other counts.
        if (axis == 1) gYBase = name;
        if (axis == 2) gZBase = name;
        for (int cell = 1; static_cast<float>(cell) <= counts[axis] + 1.0f; ++cell, ++name) {
            double from[3] = {p[0], p[1], p[2]}, to[3] = {p[0], p[1], p[2]};
            // Cell 1 reaches from half a cell below the minimum to half a cell above it, so the
            // ends of the box can be picked too; this is why there is one cell more than the
            // count.
            from[axis] = -h[axis] + (cell - 1.5) * sizes[axis];
            to[axis] = -h[axis] + (cell - 0.5) * sizes[axis];
            // Has to stand outside glBegin and glEnd, where GL does not accept a name change.
            glLoadName(name);
            glBegin(GL_LINES);
            glVertex3dv(from);
            glVertex3dv(to);
            glEnd();
        }
    }
    glPopAttrib();
}

// Turns a pick name back into an axis and a coordinate. With the Y names starting at 1002, name
// 1005 is cell 4 of axis 1. Name 0 gives axis -1, which callers must check.
double cursorCellCoordinate(unsigned name, int& axis) {
    axis = -1;
    if (name < 1) return 0.0;
    unsigned cell = name;
    if (name < gYBase) {
        axis = 0;
    } else if (name < gZBase) {
        axis = 1;
        cell = name - gYBase + 1;
    } else {
        axis = 2;
        cell = name - gZBase + 1;
    }
    // Computed through float like the cell sizes in pickCursorAxis. The divisor 1000 must match
    // the counts passed there, or names would decode to the wrong places.
    const double size = static_cast<double>(static_cast<float>(gModelBounds.range[axis] / 1000.0));
    // The last cell's centre lies half a cell past the maximum: the cursor stays in the box.
    return clampToModelBox(axis, -gModelBounds.plusHalfRange[axis] + (cell - 0.5) * size);
}

int pickCursorAxis(int x, int y) {
    const float dx = static_cast<float>(gModelBounds.range[0] / 1000.0);
    const float dy = static_cast<float>(gModelBounds.range[1] / 1000.0);
    const float dz = static_cast<float>(gModelBounds.range[2] / 1000.0);
    // Names are collected between beginPick and endPick, so the cells must be drawn between the
    // two calls.
    beginPick(x, y, 8, 0);
    drawCursorPickCells(1000.0f, 1000.0f, 1000.0f, dx, dy, dz);
    const std::vector<unsigned> names = endPick();
    if (names.empty()) return 0;
    int axis = -1;
    // If several cells lie under the pointer, the first name alone decides, so one axis moves and
    // the other two coordinates stay.
    const double value = cursorCellCoordinate(names.front(), axis);
    if (axis < 0) return 0;
    if (axis == 0) setCursor3dX(value);
    if (axis == 1) setCursor3dY(value);
    if (axis == 2) setCursor3dZ(value);
    // The position is set in any case; sliders, windows and menu follow only while the 3D cursor
    // is switched on.
    if (gModelSettings.cursor3d) {
        syncCursorSliders();
        redrawAll();
        if (gCurrentMenu == 19 && isMenuBuilt(19)) showMenu(19, 0);
    }
    return 1;
}

int pickCursorMark(int x, int y) {
    const DisplaySettings& d = gDisplaySettings;
    beginPick(x, y, 8, 0);
    if (d.curs3dmark1) {
        // The names are the mark numbers less one; the active mark is found by adding 1 to the
        // picked name.
        glLoadName(0);
        drawCursorMark1();
    }
    if (d.curs3dmark2) {
        glLoadName(1);
        drawCursorMark2();
    }
    const std::vector<unsigned> names = endPick();
    if (names.empty()) return 0;
    gCursorMarks.activeMark = static_cast<int>(names.front()) + 1;
    gSelectedCursorMark = gCursorMarks.activeMark;
    // The chosen mark is drawn again in white, over the frame as it stands.
    const int windowId = getCurrentModelWindowId();
    setupModelProjection(windowId, 1, 1);
    const int previous = switchToFrontBuffer(windowId, 1);
    // Clears depth alone: the picture stays, and nothing already drawn can hide the highlighted
    // mark.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    if (gCursorMarks.activeMark == 1) drawCursorMark1();
    if (gCursorMarks.activeMark == 2) drawCursorMark2();
    glEnable(GL_LIGHTING);
    // The earlier draw buffer must be put back, or later frames would go straight to the front
    // buffer.
    restoreDrawBuffer(windowId, previous);
    // Front buffer drawing has no buffer swap to push it out, so it is flushed explicitly.
    glFlush();
    return static_cast<int>(names.size());
}

int isSurfaceSnapOn() { return gDisplaySettings.snaptosurf; }

int isCursorAxisPickOn() { return gModelSettings.cursor3d; }

// Tests the same two flags that pickCursorMark draws by; with both off, that pick draws no marks
// to find.
int areCursorMarksShown() { return gDisplaySettings.curs3dmark1 || gDisplaySettings.curs3dmark2; }
