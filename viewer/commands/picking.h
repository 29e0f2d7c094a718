// Picking in a model window: the surface snap (a ray from the pointer through the scene
// moves the 3D cursor to the nearest grid slice, grid cut box, cursor plane or faces polygon
// and fills the surface query), and the selection picks of the cursor's axis cells and
// marks. pickSurfacePoint, pickCursorAxis and pickCursorMark (viewer/commands/commands.h)
// are the entry points the model window's buttons call; the pieces below are theirs, open
// for tests.
//
// Window points are pixels of the current model window with y counted UP from its bottom
// edge, as the shell hands them (it turned the system's top-down pixels once, when it took
// the event). Positions are model-local (world minus the model centre). Main thread only;
// the model window's GL context must be current.
#pragma once

#include <vector>

struct Face;
struct Surf;
struct Vol;
class FacePickTree;

// The ray of one snap pass: the window point, the matrices and viewport it was unprojected
// with, and its points at window depth 0 (near) and 1 (far), model-local.
struct PickRay {
    double x = 0.0, y = 0.0;
    int viewport[4] = {0, 0, 1, 1};
    double modelview[16] = {};
    double projection[16] = {};
    double nearPoint[3] = {0.0, 0.0, 0.0};
    double farPoint[3] = {0.0, 0.0, 1.0};
};

// One intersection: point, the surface normal there, its distance from the near point, and
// the faces volume and surface it lies on (null for grid slices and cursor planes).
struct PickHit {
    double point[3] = {0.0, 0.0, 0.0};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    double distance = 0.0;
    Vol* volume = nullptr;
    Surf* surface = nullptr;
};

// What one pass collects: the hits in the order they were found, and the grid cut box's hit
// kept apart (distance 1e20 for none).
struct PickPass {
    PickRay ray;
    std::vector<PickHit> hits;
    double cutBoxDistance = 1e20;
    double cutBoxPoint[3] = {0.0, 0.0, 0.0};
    // The faces volume and surface of the polygon under test.
    Vol* volume = nullptr;
    Surf* surface = nullptr;
};

// Sets up the window's model projection and unprojects the window point; 0 when either
// unprojection fails.
int makePickRay(int windowId, double x, double y, PickRay& ray);
// The point where the line from nearPoint to farPoint meets the plane a x + b y + c z + d = 0;
// 0 when the line is parallel to it.
int intersectRayPlane(const double plane[4], const double nearPoint[3], const double farPoint[3], double point[3]);
// The projection test of one polygon (vertices model-local, count corners, its normal): the
// corners are projected; a failed projection or one beyond the far plane is a miss; the
// window point is tested against the projected polygon; inside or on its border the ray
// meets the polygon's plane and that point becomes a hit (with pass.volume and
// pass.surface). Returns the point-in-polygon result: 0 outside, 1 inside, 2 on the border
// (also when the ray runs parallel to the plane and adds no hit).
int testPolygonHit(PickPass& pass, const double* vertices, int count, const float normal[3]);

// The ray targets.
void pickGridSlices(PickPass& pass);
void pickGridCutBox(PickPass& pass);
void pickCursorPlanes(PickPass& pass);
// Every shown triangle of the faces model through testPolygonHit, in traversal order (what
// the tree must agree with).
void pickFacesDirect(PickPass& pass, Face* model);
// The same answer through the pick tree (built or renewed when stale): the nearest
// triangle only, added as a hit.
void pickFacesWithTree(PickPass& pass, Face* model, FacePickTree& tree);

// The hit that wins: the first of the smallest list distance; -2 when a 3D grid is loaded
// and its cut box is strictly nearer; -1 when there is no hit at all.
int chooseNearestHit(const std::vector<PickHit>& hits, double cutBoxDistance, bool gridLoaded);
// Moves the cursor to the winning hit and, for a faces hit, fills the surface query (its
// dip from the hit's normal, corrected for unlike units). 1 when the cursor moved.
int takeNearestHit(PickPass& pass);
// The surface query from a faces volume and surface: the names and indices of the volume
// and its parents by volume type, the surface's name when the primary model is a faces file.
void setQueryFromHit(Vol* volume, Face* model, Surf* surface);

// Starts the cursor-plane lock and the nearest-hit normal afresh, as each snap does.
void resetSnapState();

// The cells along the cursor's axes under pick names: X cells 1..nx + 1, then the Y and Z
// cells; cell sizes dx, dy, dz. The first Y and Z names are kept for the axis pick.
void drawCursorPickCells(float nx, float ny, float nz, double dx, double dy, double dz);
// The model coordinate (model-local) of an axis pick name, clamped into the model box;
// axis -1 for a name below 1.
double cursorCellCoordinate(unsigned name, int& axis);
