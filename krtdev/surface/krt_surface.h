// The plotting kernel on surfaces: the perspective view of an elevation grid with its hidden
// lines removed (MSHVUE), the horizon against which the view decides what the surface hides,
// lines draped over the map or the perspective surface, and captions on the block under the
// surface (VUECAC).
//
// The routines that the rest of the kernel calls are declared in krtdev/krt_internal.h (and
// the few the viewer's axes call in krtdev/krtdev.h); this header holds what only this folder
// uses. All coordinates are working coordinates (map x and y less the grid origin, z in
// elevation units) unless said otherwise. Grids are column-major: node (i, j), 1-based, is
// element (i - 1) + (j - 1) IDMXCL of the elevation array.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- grid access
// The displayed grid: its node counts, working limits, cell sizes and null setting, with the
// caller's elevation array.
struct SurfaceGrid {
    const float* z = nullptr;
    int stride = 0;  // IDMXCL
    int nx = 0, ny = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, dx = 1, dy = 1;
    bool nulls = false;
    float nullValue = 0, tolerance = 0;

    float at(int i, int j) const { return z[size_t(i - 1) + size_t(j - 1) * size_t(stride)]; }
    float nodeX(int i) const { return xmin + float(i - 1) * dx; }
    float nodeY(int j) const { return ymin + float(j - 1) * dy; }
    bool isNull(float value) const { return nulls && std::fabs(value - nullValue) <= tolerance; }
};
// The current grid of SETXYG (working limits) and SETNUL over `surface`'s elevation array.
SurfaceGrid surfaceGrid(const KrtSurfaceArgs& surface);

// ---------------------------------------------------------------------------- mesh (MSHVUE)
// Lays out the work array for the current grid: node codes (15 to a word, all "not yet
// known"), list heads and the free space; sets the overflow flag when IDMWRK is below the
// fixed part.
void qlsint(int* work, int workSize);
// Builds the horizon: border edges (and the cell under an eye above the grid), then the
// edges around null areas, then the silhouette edges.
void qlrdge(const KrtSurfaceArgs& surface);
// The edge passes of qlrdge: the bearing range and the border; the edges of the cells under
// the eye; the four sides of the grid; the interior x-edges and y-edges.
void qledge(const KrtSurfaceArgs& surface);
void qlover(const KrtSurfaceArgs& surface, float ex, float ey);
void qlrxmn(const KrtSurfaceArgs& surface);
void qlrxmx(const KrtSurfaceArgs& surface);
void qlrymn(const KrtSurfaceArgs& surface);
void qlrymx(const KrtSurfaceArgs& surface);
void qlshle(const KrtSurfaceArgs& surface);
void qlxrxx(const KrtSurfaceArgs& surface);
void qlyrxx(const KrtSurfaceArgs& surface);
// The lines of constant x (rows in bands of 100, columns alternately up and down; node codes
// computed and stored) and of constant y (codes read back).
void qlxsrf(const KrtSurfaceArgs& surface);
void qlysrf(const KrtSurfaceArgs& surface);
// Draws the visible parts of the mesh segment in the mesh-pass state. `known1`: the first
// node's code when the caller already has it (-1 when not).
void qlshlr(const KrtSurfaceArgs& surface, int known1, int& code2);
// The visibility code of node (i, j) in the work array: read and write.
void qlgetv(int i, int j, int& code, const int* work);
void qlputv(int i, int j, int code, int* work);
// Block sides under the surface down to `baseZ`, each drawn when the eye sees its outside.
void qlblkv(float baseZ, const KrtSurfaceArgs& surface);

// ---------------------------------------------------------------------------- horizon
// Bearing range of the grid seen from the eye, from the two corners p and q that bound it.
void qlsetr(float px, float py, float qx, float qy);
// Bin position of a point: a float in 1..H + 1 (H + 1 outside the range of bearings).
void qlrsct(float x, float y, float& position);
// Horizontal distance of (x, y) from the eye (ex, ey), plus 0.001.
void qldist(float x, float y, float ex, float ey, float& d);
// Depth code of a horizontal distance (from qldist): 0..15.
int horizonDepthCode(float d);
// Adds the edge of the mesh-pass state to the horizon (or counts it after an overflow).
void qladdr(const KrtSurfaceArgs& surface);
// Inserts the entry at `entry` into the list of `bin`, sorted by depth code and then by the
// nearer end's distance.
void qlsadd(int bin, float distance, int depthCode, int entry, const KrtSurfaceArgs& surface);
// Null-boundary and silhouette tests of the current edge with its six nodes (P1, P2 the ends;
// P3..P6 beside it): each adds the edge when it belongs in the horizon.
void qlhtst(const KrtSurfaceArgs& surface, const float p[6][3]);
void qlrtst(const KrtSurfaceArgs& surface, const float p[6][3], int& add);
// Plane through f, s, t: (a, b, c) = (f - s) x (s - t), d = -(a f_x + b f_y + c f_z); in
// double precision, so that the side of a nearly flat cell the eye is on comes out right.
void qlcpln(const float f[3], const float s[3], const float t[3], double& a, double& b,
            double& c, double& d);
// Fields of a horizon entry's first word (see krt_horizon.cpp).
constexpr int kHorizonDirectionBit = 1 << 12;
constexpr int kHorizonNullBit = 1 << 13;
constexpr int kHorizonBorderBit = 1 << 14;
constexpr int kHorizonDepthShift = 27;

// The walk of the visibility test along one bin, from the nearest edge outwards.
struct HorizonWalk {
    const int* work = nullptr;
    int workSize = 0;
    int nodeWords = 1, entryWords = 1;
    SurfaceGrid grid;
    float eye[3] = {0, 0, 0};
    float xFuzz = 0, yFuzz = 0;
    bool restricted = false;  // only border and null-boundary edges
    int node = 0;             // the next node of the list
    int depth = 0;            // depth code of the point being tested
    // The edge delivered last: its first node, whether it runs in x, and its marks. Its
    // coordinates and heights are read from the grid when it is tested.
    int i = 0, j = 0;
    bool inX = false, nullEdge = false, border = false;
};
// Begins a walk for the point (x, y): its depth code and the head of its bin.
void qlrbgn(float x, float y, const KrtSurfaceArgs& surface, HorizonWalk& walk);
// The next entry of the walk's bin nearer than the point's depth (false at the end of the
// walk): its column and row fields and direction, with the null and border marks set in the
// walk, and `node` the list node it hangs from. Entries the walk is restricted from are
// passed over.
inline bool horizonNextEntry(HorizonWalk& walk, int& node, int& i, int& j, bool& inX) {
    const int* work = walk.work;
    const int size = walk.workSize;
    for (;;) {
        // A position outside the array ends the walk: the caller's array may have been
        // changed since the horizon was built.
        node = walk.node;
        if (node < 1 || node + walk.nodeWords - 1 > size) return false;
        int entry = 0, next = 0;
        if (walk.nodeWords == 1) {
            const int w = work[node - 1];
            entry = w & 0xFFFF;
            next = (w >> 16) & 0x7FFF;
        } else {
            next = work[node - 1];
            entry = work[node];
        }
        if (entry < 1 || entry + walk.entryWords - 1 > size) return false;
        const int first = work[entry - 1];
        if (((first >> kHorizonDepthShift) & 0xF) > walk.depth) return false;
        walk.node = next;
        const bool null = (first & kHorizonNullBit) != 0;
        const bool border = (first & kHorizonBorderBit) != 0;
        if (walk.restricted && !null && !border) continue;
        if (walk.entryWords == 1) {
            i = first & 0xFFF;
            j = (first >> 15) & 0xFFF;
        } else {
            const int second = work[entry];
            i = second & 0x3FFF;
            j = second >> 14;
        }
        inX = (first & kHorizonDirectionBit) != 0;
        walk.nullEdge = null;
        walk.border = border;
        return true;
    }
}
// Whether grid edge (i, j) in x or in y lies within the walk's grid.
inline bool horizonEdgeInGrid(const HorizonWalk& walk, int i, int j, bool inX) {
    return i >= 1 && j >= 1 && (inX ? i + 1 : i) <= walk.grid.nx && (inX ? j : j + 1) <= walk.grid.ny;
}
// Delivers the next edge nearer than the point's depth (false at the end of the walk).
inline bool qlnxtr(HorizonWalk& walk) {
    int node = 0, i = 0, j = 0;
    bool inX = false;
    if (!horizonNextEntry(walk, node, i, j, inX) || !horizonEdgeInGrid(walk, i, j, inX))
        return false;
    walk.i = i;
    walk.j = j;
    walk.inX = inX;
    return true;
}

// Whether the sight line from the eye to (x, y, z) crosses the delivered edge; the heights of
// the sight line and of the edge there.
inline bool qlchkr(const HorizonWalk& walk, float x, float y, float z, float& sightZ,
                   float& edgeZ) {
    const SurfaceGrid& grid = walk.grid;
    const float* eye = walk.eye;
    // u runs across the edge, s along it; the heights are read only for a crossing.
    const bool inX = walk.inX;
    const float edgeU = inX ? grid.nodeY(walk.j) : grid.nodeX(walk.i);
    const float eyeU = inX ? eye[1] : eye[0], pointU = inX ? y : x;
    const float tu = inX ? walk.yFuzz : walk.xFuzz;
    if (edgeU == eyeU || std::fabs(edgeU - pointU) <= tu) return false;
    if (pointU > eyeU ? !(edgeU > eyeU && edgeU < pointU) : !(edgeU < eyeU && edgeU > pointU))
        return false;
    const float eyeS = inX ? eye[0] : eye[1], pointS = inX ? x : y;
    const float s1 = inX ? grid.nodeX(walk.i) : grid.nodeY(walk.j);
    const float s2 = inX ? grid.nodeX(walk.i + 1) : grid.nodeY(walk.j + 1);
    const float ts = inX ? walk.xFuzz : walk.yFuzz;
    const float f = (edgeU - eyeU) / (pointU - eyeU);
    const float s = eyeS + f * (pointS - eyeS);
    if (s < s1 - ts || s > s2 + ts) return false;
    const float z1 = grid.at(walk.i, walk.j);
    const float z2 = inX ? grid.at(walk.i + 1, walk.j) : grid.at(walk.i, walk.j + 1);
    sightZ = eye[2] + f * (z - eye[2]);
    edgeZ = z1 + (s - s1) / (s2 - s1) * (z2 - z1);
    return true;
}

// Whether a horizon can be walked in `surface`'s work array: it is being built or was built
// whole, and the array is the one it was built in (or larger).
bool horizonWalkable(const KrtSurfaceArgs& surface);

// The visibility code of the walk's point: each edge `next` delivers that `crossing` finds
// the sight line to cross (giving the sight line's and the edge's heights there) may hide the
// point, once the first crossing has set which side of the surface the sight line runs; an
// even number of null boundaries crossed puts it over the surface again. 1 visible, 0 hidden,
// 2 undecided.
template <typename Next, typename Crossing>
inline int horizonVisibility(HorizonWalk& walk, Next next, Crossing crossing) {
    int r = 0, k = 0;
    bool crossed = false;
    while (next(walk)) {
        float sightZ = 0, edgeZ = 0;
        if (!crossing(walk, sightZ, edgeZ)) continue;
        if (walk.nullEdge) k += 1;
        if (k == 1 && !crossed) k = 0;
        if (walk.nullEdge && k >= 2 && k % 2 == 0) r = 0;
        if (r < 0) {
            if (edgeZ < sightZ) return 0;
        } else if (r > 0) {
            if (sightZ < edgeZ) return 0;
        } else if (sightZ < edgeZ) {
            r = -1;
        } else if (edgeZ < sightZ) {
            r = 1;
        }
        crossed = true;
    }
    if (!crossed) return 1;
    if (r == 0) return 2;
    return r < 0 ? 0 : 1;
}

// Words of node position `node` in the current layout: its entry position and next node.
int horizonEntryOf(const int* work, int node);
int horizonNextOf(const int* work, int node);

// ---------------------------------------------------------------------------- draped lines
// The segments of a polyline (working coordinates after the origin is taken off) draped one
// by one, and one segment: `continues` is 1 when the previous segment was draped and ended
// where this one starts; it comes back 0 when this one did not end on a defined z.
void qldlne(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface);
void qldlna(int& continues, float x1, float y1, float x2, float y2, int type,
            const KrtSurfaceArgs& surface);
// The grid lines the segment crosses: columns first..last by step, rows likewise.
void qldrng(float x1, float y1, float x2, float y2, const SurfaceGrid& grid, int& firstColumn,
            int& lastColumn, int& firstRow, int& lastRow, int& columnStep, int& rowStep);
// z where the segment crosses column line `column` (or row line `row` when column is 0) at
// (x, y); defined false when a node of the crossed cell edge is null.
void qldint(int column, int row, float x, float y, const SurfaceGrid& grid, float& z,
            bool& defined);

// ---------------------------------------------------------------------------- block and fence lines
// Halvings that place a change of visibility within about 0.01 inch on a segment whose image
// is `inches` long: the first k in 1..10 whose limit (0.01 to 5 inches, doubling) holds it,
// else 11.
int changeHalvings(float inches);
// Halves the segment a-b `halvings` times, keeping the half where the visibility (code(p) of
// the middle) changes from a's code `codeA`; x is the middle of what is left.
template <typename Code>
inline void halveToChange(const float a[3], const float b[3], int codeA, int halvings, float x[3],
                          Code code) {
    float lo[3] = {a[0], a[1], a[2]}, hi[3] = {b[0], b[1], b[2]};
    for (int n = 0; n < halvings; ++n) {
        float mid[3];
        for (int k = 0; k < 3; ++k) mid[k] = (lo[k] + hi[k]) / 2;
        float* moved = code(mid) == codeA ? lo : hi;
        std::copy(mid, mid + 3, moved);
    }
    for (int k = 0; k < 3; ++k) x[k] = (lo[k] + hi[k]) / 2;
}
// The next horizon edge of a fence walk: the walk of the visibility test, each caller with its
// own walk state.
inline bool qlnxrf(HorizonWalk& walk) { return qlnxtr(walk); }
// Whether the sight line from `eye` to `point` crosses the horizon edge {x1, y1, z1, x2, y2,
// z2} before the point, with the x and y fuzz tx, ty and the length fuzz td; the heights of
// the sight line and of the edge there. Edges along y and along x are cut exactly; any other
// edge where the sight line meets its line within the fuzz, a point on the edge (within td)
// not being hidden by it.
bool fenceCrossing(const float edge[6], const float point[3], const float eye[3], float tx,
                   float ty, float td, float& sightZ, float& edgeZ);
// Visibility code of the working point (x, y, z) for fence lines: the walk of qlsvis with the
// crossing test of fenceCrossing.
void qlsvsf(float x, float y, float z, const KrtSurfaceArgs& surface, int& code);
// The visibility code of a working point, as fence lines ask for it.
using FenceVisibility = std::function<int(const float point[3])>;
// The point x between a (code `codeA`) and b where the visibility changes, by halving.
void fenceChangePoint(const float a[3], const float b[3], int codeA,
                      const FenceVisibility& visibility, float x[3]);
void qlfchg(const KrtSurfaceArgs& surface, const float a[3], const float b[3], int codeA,
            float x[3]);
// A batch of a block-side line in working coordinates (x, y, z, count, line type).
using BlockBatch = std::function<void(const float* x, const float* y, const float* z, int n, int type)>;
// qlblkl's work with the drawing of each batch given: the stroke points through the
// block-side transform, less the grid origin, in batches of at most 100 that share their ends.
void blockLine(const float* x, const float* y, int n, int type, const BlockBatch& draw);
// qlfncl's work with the visibility test given: each segment sampled about every 0.03 page
// units, the visible runs drawn from change point to change point.
void fenceLine(const float* x, const float* y, int n, int type, const FenceVisibility& visibility);

// ---------------------------------------------------------------------------- captions
// VUECAC's work: the caption of side `side` in the view.
void qlvcap(int side, float offset, int justification, int textStyle, const char* text,
            int charCount);

// ---------------------------------------------------------------------------- least squares
// The weighted least-squares fit behind the nodal functions of faulted surfaces: at most a few
// hundred rows and a handful of unknowns, single-precision data, double-precision work.
//
// Relative tolerance of the rank decision and of the norm recomputation (2^-20).
constexpr double kLeastSquaresTolerance = 1.0 / 1048576.0;
// Words the work array of qlbll2 needs for n rows and m unknowns: m^2 + 2mn + 4n + 4m + 1.
long leastSquaresWorkSize(int n, int m);
// Solves min sum_i (w_i (A x - b)_i)^2 for the n x m design A (column j at design[j * lda]),
// the right-hand side `rhs` and the row weights `weights` (a row weight w weights the squared
// residual by w^2). `work` holds `workSize` doubles. Status 0 solved; 1 the work array is too
// small (solution untouched); 2 no solution (bad sizes, largest element or right-hand side
// not above 1e-20 or 20 decades or more apart, no rank, refinement not converging), with a
// zero solution.
void qlbll2(int n, int m, const float* design, int lda, int maxCols, const float* rhs,
            const float* weights, double* work, long workSize, float* solution, int& status);
// The fit on the laid-out work array: `a` (n x m, column-major, the weighted design, kept for
// the refinement), `q` (n x m, its copy that the decomposition orthogonalises), `b` (n, the
// right-hand side), `scratch` (3n), `r` (m x m), `norms`, `x`, `dx` (m each), `pivot` (m).
void qlblla(int n, int m, const float* weights, double* a, double* q, double* b,
            double* scratch, double* r, double* norms, double* x, double* dx, int* pivot,
            float* solution, int& status);
// Modified Gram-Schmidt with column pivoting of the n x m matrix `q` (orthonormal columns on
// return, in pivot order), the upper triangular factor `r` (m x m, column-major), the rank,
// the squared column norms as they were down-dated, and `pivot` (original column of each
// position, 0-based).
void qldcmp(int n, int m, double tolerance, double* q, int& rank, double* norms, double* r,
            int* pivot);
// The solve of the decomposed system for `b` by back substitution with iterative refinement
// of solution and residual against the original matrix `a`; x in original column order.
// Returns false when the refinement does not converge.
bool qlslve(int n, int m, int rank, const double* a, const double* q, const double* r,
            const int* pivot, const double* b, double* residual, double* correction,
            double* x, double* dx);

// ---------------------------------------------------------------------------- labelled lines
// Draped lines that carry a label written into gaps along them, character by character along
// the curve. All coordinates are page coordinates. The label settings are those of
// gKrtLineStyles (text, count, text style, tick flag, lengths).
//
// One collected piece of a line (n points): resampled into steps of about 0.25 of path length
// |dx| + |dy| and labelled.
void qllne1(const float* x, const float* y, int n, int type, int count, const char* text,
            int style, int tick);
// The resampled line: op 0 starts it with (x, y), op 1 adds (x, y) (drawing the 250 held
// points first when the buffer is full), op 2 or more draws what is held.
void qllinv(int op, float x, float y, int type, int count, const char* text, int style,
            int tick);
// Draws one resampled line (n points, at most 250) with its labels.
void qllinw(const float* x, const float* y, int n, int type, int count, const char* text,
            int style, int tick);
// The next label position on the points x, y (m): `start` is the 0-based index of the label's
// first point; `none` is 1 when no stretch beyond `distance` of path length has a straight
// run longer than `labelLength` within the steepness and turn limits (degrees).
void qlstlb(const float* x, const float* y, int m, float distance, float stretch,
            float steepness, float turn, float labelLength, int& start, int& none);
// A polyline through qlepnt: a move to the first point and draws to the others; fewer than 2
// points draw nothing.
void qllinf(const float* x, const float* y, int n, int type);
// One character of a label: its lower-left corner, its angle (degrees) and its place in the
// label text (0-based).
struct LabelCharacter {
    float x = 0, y = 0, angle = 0;
    int index = 0;
};
// The placement of the label from point `start` along the line (the characters and E, the
// end of the trailing gap, with `next` the 0-based index of the line point before E). False,
// with nothing placed, when the line's points end before the label and its gap do.
bool labelPlacement(const float* x, const float* y, int n, int start, int count,
                    const char* text, int style, std::vector<LabelCharacter>& characters,
                    float& endX, float& endY, int& next);
// Writes the label's characters from point `start` along the line; E and `next` as above.
// False, writing nothing, when the label does not fit before the points end.
bool qllabp(const float* x, const float* y, int n, int start, float& endX, float& endY,
            int& next);
// Advances from the current position (cx, cy), whose line point at or before it is `index`,
// by `step` of straight distance along the line (n points): the new position and index, or
// `ended` 1 (index n, position unchanged) when the points end first.
void qlcspc(const float* x, const float* y, int n, float step, float& cx, float& cy,
            int& index, int& ended);
// Lower-left corner and angle (degrees) of a character of height h written from (x1, y1)
// towards (x2, y2), centred on the line.
void qlangl(float x1, float y1, float x2, float y2, float h, float& x, float& y, float& angle);

// ---------------------------------------------------------------------------- faults
// The fault state of gKrtFaults (krt_state.h). No routine of this system fills it; these
// three build it for a surface on the current SETXYG grid (working coordinates).
//
// Loads n fault-trace segments (at most 20,000) with a bucket index of columns x rows buckets
// (at most 50 x 50) over the grid and the given parallel tolerance. False, with the state
// emptied, for a table or an index (40,000 links) the segments do not fit, or an empty grid.
bool krtSetFaultSegments(const float* x1, const float* y1, const float* x2, const float* y2,
                         int n, int bucketColumns, int bucketRows, float parallelTolerance);
// Loads the turning points of connecting paths into their own bucket index (the segments'
// geometry). False when there is no segment index or more than 40,000 points.
bool krtSetTurningPoints(const float* x, const float* y, int n);
// Marks in both fault bitmaps every grid edge that a loaded segment crosses. False for a grid
// of fewer than 2 x 2 nodes.
bool krtMarkFaultBitmaps();

// The buckets a segment passes through (count of them in the two lists, at most `capacity`;
// more give warning 4 and the list ends there).
void qlfplu(float x1, float y1, float x2, float y2, float gridXmin, float gridYmin,
            int bucketColumns, int bucketRows, int capacity, int* columnList, int* rowList,
            int& count);
// The segments near a segment, each once, in gKrtFaults.candidates.
void qlflbx(float x1, float y1, float x2, float y2);
// Whether two segments overlap along the first one's dominant axis (flag 1), and the whole
// extent they cover together. qlovlp is the same test.
void qlovli(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
            int& flag, float& ox1, float& oy1, float& ox2, float& oy2);
void qlovlp(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
            int& flag, float& ox1, float& oy1, float& ox2, float& oy2);
// Which of two points lie in box {x min, x max, y min, y max}: 0 none, 1 the first, 2 the
// second, 3 both (bounds inclusive).
void qlndsg(const float box[4], float x1, float y1, float x2, float y2, int& code);
// 1 when the bit is set in the vertical or the horizontal fault bitmap; 0 for a bit outside
// the bitmap or without one.
int testVerticalFaultBitmap(long bit);
int testHorizontalFaultBitmap(long bit);
// 1 when a fault cuts the grid edge between two nodes of one row or one column; 0 without
// segments.
void qlgflt(int i1, int j1, int i2, int j2, int& result);
// The connection flags of the neighbours (i + 1, j), (i, j + 1), (i - 1, j), (i, j - 1) of
// node (i, j): 0 outside the grid or across a fault; `count` the connected ones.
void qlcxcl(int i, int j, int& count, int flags[4]);
// Flag 1 when a segment passes through box {x min, x max, y min, y max}; the passing segments
// are left in gKrtFaults.candidates.
void qlfrcx(const float box[4], int& flag);
// Flag 1, with z the undefined value, when (x, y) lies on a fault trace (within 2.5 length
// tolerances of its line).
void qlfrcp(float x, float y, int mode, float& z, int& flag);
// Flag 1 when the segment crosses a fault trace, ends on one or runs along one.
void qllxfl(float x1, float y1, float x2, float y2, int& flag);
// The segment split at its fault crossings: the start, the crossings in order with the
// crossed segment's number, the end (ids 0 at the ends). A segment along a fault comes back
// as its two ends, both with that fault's number. Crossings beyond `capacity` are left out.
void qllxpr(float x1, float y1, float x2, float y2, int excluded, int capacity, int& count,
            int* ids, float* xs, float* ys);
// The offset (dx, dy), 5 length tolerances long, that moves the end (x, y) of a drawn piece
// whose other end is (x2, y2) off the faults around it; `segment` the fault it lies on (0
// unknown), `side` the side of the piece to move to. The flag is always 0.
void qlrmov(int side, float x, float y, float x2, float y2, int segment, float& dx, float& dy,
            int& flag);
// The unit bisector, scaled to `length`, of two angularly neighbouring directions of the
// `count` (x, y) pairs: mode 1 the first and the next counter-clockwise, other modes the last
// and the first; the opposite of a single direction. found 0 when no direction is long enough.
void qlvctf(const float* directions, int capacity, int count, int mode, float length,
            int& found, float& dx, float& dy);

// ---------------------------------------------------------------------------- node search
// The nodes a search around a point returns: up to 250 (x, y, z, column, row, distance); a
// scattered data point has i = minus its number and j = 0.
constexpr int kNodeListLimit = 250;
constexpr int kSearchCandidateLimit = 500;
struct NodeList {
    int count = 0;
    float x[kNodeListLimit + 2] = {}, y[kNodeListLimit + 2] = {}, z[kNodeListLimit + 2] = {};
    int i[kNodeListLimit + 2] = {}, j[kNodeListLimit + 2] = {};
    float d[kNodeListLimit + 2] = {};
};
// The state of the search in progress: its centre (the evaluation point), radius and round,
// the ring's half-width and node box, whether a fault lies in a box, the candidates gathered
// so far and the null nodes seen; and the connecting paths of the connectivity filter.
struct KrtNodeSearch {
    float x = 0, y = 0;
    int mode = 0;
    float radius = 0;
    int round = 0, halfWidth = 0;
    int box[4] = {1, 1, 1, 1};  // first column, last column, first row, last row
    bool faultsInBox = false;
    int previousCandidates = 0;
    struct Candidate {
        float x = 0, y = 0, z = 0;
        int i = 0, j = 0;
        float d2 = 0;
        int state = -1;   // -1 new, 0 classified directly, 1 dropped at a fault, 2 reached
        int listed = -1;  // its place in the node list once reached around a fault
    };
    std::vector<Candidate> candidates;
    int nullCount = 0;
    float nullDistance[kNodeListLimit] = {};
    // Connecting paths: reached points (0 the centre) with the point each was reached from,
    // the first point of each level, and the turning points not reached yet.
    std::vector<float> reachedX, reachedY;
    std::vector<int> reachedFrom, levelStart, turning;
};
extern KrtNodeSearch gKrtNodeSearch;

// Map position (working coordinates) of node (i, j): the SETNSP coordinates when set, else
// the regular grid; through usrgrd.
void qlcgrc(int i, int j, float& x, float& y);
// The node of the right end of the SETNSP interval holding x (and y): 2 below the first
// coordinate, the count beyond the last.
void qlnspi(float x, float y, int& i, int& j);
// Flag 1 when a fault crosses the box of nodes (i1, j1)..(i2, j2) (clamped to the grid).
void qlfrci(int i1, int j1, int i2, int j2, int& flag);
// The growing search around (x, y) over `grid` (stride `columns`): mode 2 for an evaluation,
// 1 for a fit. status 0 found (`list`, with the radius the weights use), 1 nothing found,
// -1 a null area.
void qlzsch(int mode, float x, float y, float initialRadius, float step, const float* grid,
            int columns, int rows, NodeList& list, float& radius, int& status);
// One ring of the search: status 1 from the tenth round on, -1 for an all-null first ring.
void qlvsch(int& status, const float* grid, int columns, int rows, NodeList& list);
// The null-proximity test: flag 1 when the point is nearer a null node than any valid one.
void qlnsch(int mode, int count, const float* distances, int nullCount,
            const float* nullDistances, int& flag);
// The connectivity filter: lets the nodes the ring dropped at a fault back into `list` when a
// path through visible turning points reaches them within the radius (its length their
// distance). qlcona gathers the turning points within the radius, qlconn grows the paths
// level by level, qlconb reaches the turning points visible from reached point `point`,
// qlcong lists the candidates reached through points first..last, qlcont is the length of
// the path from (x, y) through reached point `point` back to the centre.
void qlcsch(NodeList& list);
void qlcona();
void qlconn(NodeList& list);
void qlconb(int point, int& added);
void qlcong(int firstPoint, int lastPoint, NodeList& list);
float qlcont(float x, float y, int point);

// ---------------------------------------------------------------------------- z on faulted grids
// The evaluation's own state: the last z and the ring of the 20 most recent nodal functions
// (x, y, z and the five coefficients; ringLast the entry written last, 1-based, 0 none).
struct KrtFaultedZ {
    static constexpr int kRingSize = 20;
    float z = 0;
    struct Fit {
        float x = 0, y = 0, z = 0;
        float c[5] = {0, 0, 0, 0, 0};
    };
    Fit ring[kRingSize];
    int ringLast = 0;
    // The z range of the surface that results beyond a quarter of its span are null against:
    // the perspective view's, or the grid's own on the map.
    bool rangeKnown = false;
    float zmin = 0, zmax = 0;
};
extern KrtFaultedZ gKrtFaultedZ;

// The weight of a node at distance d for radius R: (1/r)^2 for r = d / R up to 1/3, (6.75
// (r - 1)^2)^2 beyond; 0 at and beyond the radius, for R = 0 and at r = 0.
void qlwght(float d, float radius, float& w);
// The nodal function of node (x, y, z) at column i, row j: c[0..4] of z + c0 dx + c1 dy +
// c2 dx dy + c3 dx^2 + c4 dy^2. status 0, or 1 when no function could be fitted.
void qlwqls(float x, float y, float z, int i, int j, const float* grid, int columns, int rows,
            int* work, int workLength, float c[5], int& status);
// The z at the evaluation point (gKrtNodeSearch.x, y), left in gKrtFaultedZ.z.
void qlzval(const float* grid, int columns, int rows, int* work, int workLength);
// The z of the faulted surface at (x, y), or at (x2, y2) for mode 1 with the extent tested at
// (x, y). flag 0 valid, 1 no value (outside the grid, undefined), 2 null area.
void qldhgf(float x, float y, int mode, float x2, float y2, const float* grid, int columns,
            int rows, int* work, int workLength, float& z, int& flag);

// ---------------------------------------------------------------------------- lines on faulted surfaces
// Line mode 6: qlslnf (krt_internal.h) drapes a polyline; qldlnf clips its segments to the
// grid (working coordinates); qlfssg drapes one segment, split at the faults it crosses;
// qlfint adds the grid-line points of one piece between two crossings, with their z taken off
// the fault (qlflnz: mode 1 the first end, 2 the second, 3 both; undefined when five trial
// positions all lie on faults); qldrnf and qldinf are the piece's grid-line range and its
// crossing with column line `column` (or row line `row` when column is 0).
//
// The draped points (working coordinates) of the segment in progress, at most 2,500, with the
// start of the current piece; and the pen's memory for dashed pieces.
struct KrtFaultedDrape {
    std::vector<float> x, y, z;
    int pieceStart = 0;
    bool full = false;
    bool lineStarted = false;  // a piece of this line was drawn
    float lastX = 0, lastY = 0;
};
extern KrtFaultedDrape gKrtFaultedDrape;
void qldlnf(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface);
void qlfssg(float x1, float y1, float x2, float y2, int type, const KrtSurfaceArgs& surface);
void qlfint(float x1, float y1, float x2, float y2, const KrtSurfaceArgs& surface);
void qlflnz(int mode, float x1, float y1, float x2, float y2, float& z1, float& z2,
            const KrtSurfaceArgs& surface);
void qldrnf(float x1, float y1, float x2, float y2, const SurfaceGrid& grid, int& firstColumn,
            int& lastColumn, int& firstRow, int& lastRow, int& columnStep, int& rowStep);
void qldinf(int column, int row, float x1, float y1, float x2, float y2, const SurfaceGrid& grid,
            float& x, float& y, bool& found);
// One draped piece in 3-D: on the map flat, in the view with what the surface hides left out.
void qlshlg(const KrtSurfaceArgs& surface, const float x[2], const float y[2], const float z[2],
            int type);
// A piece drawn in the view (through qlcpvu) or on the map (through usrgrd and qlcpwn) in
// line type `type`; a dashed piece continues the pattern from where the last one ended.
void qlvspl(const float x[2], const float y[2], const float z[2], int type);
void qlmspl(const float x[2], const float y[2], int type);

// The walk of the faulted visibility test: besides grid edges it delivers explicit edges,
// horizon entries whose column field is 0, with their edge {x1, y1, z1, x2, y2, z2} in the six
// words (reals) after the entry's list node and their kind in the row field.
struct FaultedWalk : HorizonWalk {
    bool explicitEdge = false;
    float edge[6] = {0, 0, 0, 0, 0, 0};
    int kind = 0;
    bool hiddenAtPoint = false;  // an edge of the faulted surface passes through the point
};
void qlrbgf(float x, float y, const KrtSurfaceArgs& surface, FaultedWalk& walk);
bool qlnxfr(FaultedWalk& walk);
// The crossing of the sight line to (x, y, z) with the walk's explicit edge, in plan; the
// heights of the sight line and of the edge there.
bool qlnsct(FaultedWalk& walk, float x, float y, float z, float& sightZ, float& edgeZ);
// Visibility code of a point on a faulted surface: 1 visible, 0 hidden, 2 undecided.
void qlsvif(float x, float y, float z, const KrtSurfaceArgs& surface, int& code);
// The point x between a (code `codeA`) and b where the faulted visibility changes.
void qlchnf(const KrtSurfaceArgs& surface, const float a[3], const float b[3], int codeA,
            float x[3]);

// ---------------------------------------------------------------------------- eye view and z band
// The eye view's coordinates of the working point (x, y, z): depth d in front of the eye,
// across u (positive to the left of the line of sight) and up w.
void eyeCoordinates(float x, float y, float z, float& d, float& u, float& w);
// The parameter t (0 at the first point, 1 at the second) where the segment (a1, b1)-(a2, b2)
// meets the line through (0, 0) and (s, k); -1e20 for a segment of no length or parallel to
// the line.
void qlpint(float a1, float b1, float a2, float b2, float s, float k, float& t);
// The crossing (xi, yi) in plan of the segment with the ray from (rx1, ry1) through (rx2,
// ry2): hit 1 when there is one (within the frame's tolerances, not behind the ray's start);
// a segment along the ray gives its end farther along it.
void qlsghl(float x1, float y1, float x2, float y2, float rx1, float ry1, float rx2, float ry2,
            float& xi, float& yi, int& hit);
// Clips the 3-D segment to the elevations low..high: code 0 inside (unchanged), 1 outside,
// -1 cut to the band.
void qlzint(const float x[2], const float y[2], const float z[2], float low, float high,
            float cx[2], float cy[2], float cz[2], int& code);
