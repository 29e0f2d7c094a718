// Fault-aware interpolation of 2D grids: the structure, the lattice, the fault files and
// their mesh, evaluation at world points, and the helpers the other parts share.
#include "grid/grid2d_interp.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "data/data_header.h"
#include "data/data_object.h"
#include "data/field_def.h"
#include "data/header_problems.h"
#include "data/polygon_file.h"
#include "data/runtime.h"
#include "data/space.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "grid/grid2d_interp_internal.h"

using grid2d::kInfinity;

// ---- Shared helpers -----------------------------------------------------------------------

namespace grid2d {

// Formats into a fixed buffer, so a message longer than 2047 characters is cut. The text goes both
// to the log and to the last-error store. structure may be null, as in FltIntersection, which has
// only a mesh; the caller then has to set failure itself.
void fail(Grid2dInterp* structure, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogWrite(kLogWarning, "%s", text);
    setError(kErrGeneral, "%s", text);
    if (structure != nullptr) structure->failure = 1;
}

// Adds an entry right behind the primary one and returns its index. A node with one entry has next
// -1; with more, the chain is a ring through the primary. Primary 5 alone, then 40 and 41 added: 5
// -> 40 -> 5, then 5 -> 41 -> 40 -> 5.
int32_t insertChainEntry(Grid2dInterp* s, int32_t primary, float value, int32_t index) {
    const int32_t k = static_cast<int32_t>(s->entries.size());
    Grid2dEntry e;
    e.value = value;
    e.index = index;
    e.next = entry(s, primary).next == -1 ? primary : entry(s, primary).next;
    s->entries.push_back(e);
    // The entry is looked up again here because push_back may have moved the array; a reference
    // taken before it would dangle.
    entry(s, primary).next = k;
    return k;
}

// Marks, with kEdgeRemove on both halves, the mesh edges that markers in this node rectangle refer
// to, and appends each newly marked pair to pairs. The marks live in the shared mesh, so the
// caller has to hand pairs to clearMarks when finished.
void markFaultsInNodes(Grid2dInterp* s, int i0, int i1, int j0, int j1, std::vector<int32_t>& pairs) {
    // The lattice has a border one node wide, so valid indices run from -1 to nx and from -1 to
    // ny.
    i0 = std::max(i0, -1);
    j0 = std::max(j0, -1);
    i1 = std::min(i1, s->nx);
    j1 = std::min(j1, s->ny);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            forEachChainEntry(s, Grid2dPrimary(*s, i, j), [&](int32_t k) {
                const Grid2dEntry& e = entry(s, k);
                if (!isMarker(e) || e.index < 0 || static_cast<size_t>(e.index) >= s->mesh.edges.size()) return;
                // Half-edges are stored in twos, the even one first: 6 and 7 both give 6, so a
                // pair is named the same way from either side.
                const int32_t first = e.index & ~1;
                Edge3d& a = s->mesh.edges[static_cast<size_t>(first)];
                // An edge can have markers at several nodes; the mark doubles as a seen flag and
                // keeps the pair from being listed twice.
                if (a.flags & kEdgeRemove) return;
                a.flags |= kEdgeRemove;
                s->mesh.edges[static_cast<size_t>(first + 1)].flags |= kEdgeRemove;
                pairs.push_back(first);
            });
}

// Undoes markFaultsInNodes for the pairs it listed, so that the next query starts without marks
// left over from this one.
void clearMarks(Mesh3d& mesh, const std::vector<int32_t>& pairs) {
    for (int32_t first : pairs) {
        mesh.edges[static_cast<size_t>(first)].flags &= ~kEdgeRemove;
        mesh.edges[static_cast<size_t>(first + 1)].flags &= ~kEdgeRemove;
    }
}

// Finds the listed edge that the segment from the point to the node crosses closest to the point.
// Returns the half-edge that has the point on its right or on its line, or -1 when nothing is
// crossed. Touching an edge's end counts as a crossing, since only strictly one-sided cases are
// rejected.
int32_t nearestCrossing(const Mesh3d& mesh, const std::vector<int32_t>& pairs, double px, double py, double nodeX,
                        double nodeY) {
    double best = HUGE_VAL;
    int32_t crossing = -1;
    const double dx = nodeX - px, dy = nodeY - py;
    for (int32_t first : pairs) {
        const Vrtx3d& a = mesh.vertices[static_cast<size_t>(mesh.edges[static_cast<size_t>(first)].origin)];
        const Vrtx3d& b = mesh.vertices[static_cast<size_t>(Edge3dEnd(mesh, first))];
        // a and b not strictly on one side of the line through the point and the node.
        const double sa = dx * (a.y - py) - dy * (a.x - px);
        // sa and sb are cross products whose signs tell on which side of the line a and b lie. If
        // the point equals the node both are 0 and this test passes, but then sp equals sn below
        // and the edge is skipped.
        const double sb = dx * (b.y - py) - dy * (b.x - px);
        if ((sa > 0 && sb > 0) || (sa < 0 && sb < 0)) continue;
        // The point and the node not strictly on one side of the edge's line.
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double length = std::sqrt(ex * ex + ey * ey);
        // Written as a negation so that a NaN length is skipped along with a zero one.
        if (!(length > 0)) continue;
        const double sp = (ex * (py - a.y) - ey * (px - a.x)) / length;
        const double sn = (ex * (nodeY - a.y) - ey * (nodeX - a.x)) / length;
        if ((sp > 0 && sn > 0) || (sp < 0 && sn < 0)) continue;
        if (sn == sp) continue;  // along the edge's line: no crossing point
        // Fraction of the way from the point to the node at which the edge's line is met: sp = -1
        // and sn = 3 give t = 1 / 4.
        const double t = -sp / (sn - sp);
        if (t > 1 || t > best) continue;
        best = t;
        // sp < sn means that the point is to the right of the even half-edge; otherwise it is to
        // the right of the twin, which runs the other way.
        crossing = sp < sn ? first : first + 1;
    }
    return crossing;
}

// True when x can be reached from b by following the boundary ring in either direction over marked
// edges without passing a corner. x is compared before its own mark is tested, so x itself may be
// unmarked.
bool reachesAlongMarkedBoundary(const Mesh3d& mesh, int32_t b, int32_t x) {
    if (b == x) return true;
    if (b < 0 || static_cast<size_t>(b) >= mesh.edges.size()) return false;
    // Bounds both walks, so a ring that does not lead back to b cannot loop forever.
    const size_t limit = mesh.edges.size() + 2;
    auto flags = [&](int32_t k) { return mesh.edges[static_cast<size_t>(k)].flags; };
    int32_t k = b;
    for (size_t steps = 0; steps < limit; ++steps) {
        // kEdgeVisited on a half-edge means a corner at its end, so it is tested before stepping
        // forward from that edge. The backward walk tests it on the edge just stepped to, whose
        // end is that same corner.
        if (flags(k) & kEdgeVisited) break;  // a corner ends the walk
        k = mesh.edges[static_cast<size_t>(k)].next;
        if (k < 0 || k == b) break;
        if (k == x) return true;
        if (!(flags(k) & kEdgeRemove)) break;
    }
    k = b;
    for (size_t steps = 0; steps < limit; ++steps) {
        k = Edge3dPrev(mesh.edges, k);
        if (k < 0 || k == b || (flags(k) & kEdgeVisited)) break;
        if (k == x) return true;
        if (!(flags(k) & kEdgeRemove)) break;
    }
    return false;
}

// Returns the first value entry of the node whose half-edge connects to x along the marked
// boundary, or -1. The marks must be in place, so it belongs between markFaultsInNodes and
// clearMarks.
int32_t blockEntryFor(const Grid2dInterp* s, int32_t primary, int32_t x) {
    int32_t found = -1;
    forEachChainEntry(s, primary, [&](int32_t k) {
        // The visitor cannot stop the iteration, so later entries are passed over once one is
        // found.
        if (found != -1) return;
        const Grid2dEntry& e = entry(s, k);
        if (isMarker(e)) return;
        if (reachesAlongMarkedBoundary(s->mesh, e.index, x)) found = k;
    });
    return found;
}

}  // namespace grid2d

// ---- Life cycle ---------------------------------------------------------------------------

Grid2dInterp* Grid2dInterpCreate(Grid2dInterp* structure) {
    Grid2dZCalReset();
    bool owned = structure == nullptr;
    if (owned) structure = new Grid2dInterp();
    Grid2dInterpReset(structure);
    // Set after the reset, which carries over whatever ownership flag the structure had before.
    structure->ownedByCreate = owned;
    return structure;
}

// Returns all fields to their defaults except the ownership flag, which Grid2dInterpFree needs to
// choose between deleting and resetting.
void Grid2dInterpReset(Grid2dInterp* structure) {
    if (structure == nullptr) return;
    bool owned = structure->ownedByCreate;
    *structure = Grid2dInterp();
    structure->ownedByCreate = owned;
}

int Grid2dInterpFree(Grid2dInterp* structure) {
    if (structure == nullptr) return 0;
    // A later structure at the same address must not meet this one's cached patch.
    Grid2dZCalReset();
    if (structure->ownedByCreate) {
        delete structure;
    } else {
        Grid2dInterpReset(structure);
    }
    return 0;
}

// ---- The lattice --------------------------------------------------------------------------

namespace {

// The limit is one-sided: everything from kNullValue - kNullTolerance upward is a null, as are NaN
// and the infinities, while large negative numbers are data.
bool isData(float v) { return std::isfinite(v) && v < kNullValue - kNullTolerance; }

}  // namespace

// Builds the bordered node lattice and both transforms from the header and nx x ny row-ordered
// values. Returns 0, or -1 after fail. Expects a freshly reset structure, because the tolerance is
// scaled in place and a second load would scale it again.
int Grid2d(Grid2dInterp* s, const DataHeader& header, const float* values) {
    if (!header.grid || values == nullptr) {
        grid2d::fail(s, "Grid2d: Loading a grid without node values");
        return -1;
    }
    const int64_t nx = header.grid->nx, ny = header.grid->ny;
    // The size limit keeps the index of every lattice entry, border included, within int32_t.
    if (nx < 2 || ny < 2 || nx > 1000000 || ny > 1000000 || (nx + 3) * (ny + 3) > (int64_t(1) << 31)) {
        grid2d::fail(s, "Grid2d: Loading a grid of %lld x %lld nodes, which cannot be interpolated",
                     static_cast<long long>(nx), static_cast<long long>(ny));
        return -1;
    }
    const size_t count = static_cast<size_t>(nx * ny);
    double zmin = HUGE_VAL, zmax = -HUGE_VAL;
    for (size_t n = 0; n < count; ++n)
        if (isData(values[n])) {
            zmin = std::min(zmin, double(values[n]));
            zmax = std::max(zmax, double(values[n]));
        }
    // True only if no value was data, as both limits then still hold their starting infinities.
    if (zmin > zmax) {
        grid2d::fail(s, "Grid2d: Loading grid which is all 'Null'");
        return -1;
    }
    const double xLength = SpaceGetXLength(&header.space), yLength = SpaceGetYLength(&header.space);
    double unit[12];
    if (!(xLength > 0) || !(yLength > 0) || SpaceGetMatrix(&header.space, unit) != 0) {
        grid2d::fail(s, "Grid2d: Loading a grid without area");
        return -1;
    }
    // The floor keeps a flat grid from having a zero range, which would put its base at the data
    // level.
    const double range = std::max(zmax - zmin, 0.0001);
    // With the base ten ranges below the minimum, data heights stay above 0, the height given to
    // empty nodes near data. Values 100 to 200 give a base of -900 and heights of 1000 to 1100
    // before scaling.
    const double zbase = zmin - 10 * range;
    // Geometric mean of the node steps per world unit on the two axes, used to bring z to the size
    // of grid units. 101 nodes over 1000 and 51 over 500 give sqrt(0.1 x 0.1) = 0.1.
    const double scale = std::sqrt((double(nx - 1) / xLength) * (double(ny - 1) / yLength));
    s->tolerance = static_cast<float>(s->tolerance * 0.0002 * scale);
    s->nx = static_cast<int32_t>(nx);
    s->ny = static_cast<int32_t>(ny);

    Grid2dEntry empty;
    empty.value = kInfinity;
    s->entries.assign(static_cast<size_t>((nx + 3) * (ny + 3)), empty);
    // Which bordered nodes have a data node within 3 nodes: sums over the data mask.
    const int64_t bx = nx + 2, by = ny + 2;
    std::vector<int32_t> sums(static_cast<size_t>((bx + 1) * (by + 1)), 0);
    auto sumAt = [&](int64_t i, int64_t j) -> int32_t& { return sums[static_cast<size_t>(j * (bx + 1) + i)]; };
    // Data heights go in first: the last pass recognises empty nodes by their still being
    // infinite.
    for (int64_t j = 0; j < ny; ++j)
        for (int64_t i = 0; i < nx; ++i) {
            const float v = values[j * nx + i];
            if (!isData(v)) continue;
            grid2d::entry(s, Grid2dPrimary(*s, int(i), int(j))).value = static_cast<float>((v - zbase) * scale);
        }
    for (int64_t j = 0; j < by; ++j)
        for (int64_t i = 0; i < bx; ++i) {
            const int64_t gi = i - 1, gj = j - 1;
            const bool data = gi >= 0 && gj >= 0 && gi < nx && gj < ny && isData(values[gj * nx + gi]);
            // sumAt(i, j) counts the data nodes in the first i columns and j rows, so row 0 and
            // column 0 stay zero. This lets the next pass count any rectangle with four lookups.
            sumAt(i + 1, j + 1) = sumAt(i, j + 1) + sumAt(i + 1, j) - sumAt(i, j) + (data ? 1 : 0);
        }
    for (int64_t j = 0; j < by; ++j)
        for (int64_t i = 0; i < bx; ++i) {
            // Bordered node (i, j) is grid node (i - 1, j - 1). This direct index has to agree
            // with Grid2dPrimary, through which the data heights were stored.
            Grid2dEntry& e = grid2d::entry(s, static_cast<int32_t>(j * bx + i));
            if (e.value != kInfinity) continue;
            const int64_t i0 = std::max<int64_t>(i - 3, 0), i1 = std::min<int64_t>(i + 3, bx - 1);
            const int64_t j0 = std::max<int64_t>(j - 3, 0), j1 = std::min<int64_t>(j + 3, by - 1);
            // Data nodes in the 7 x 7 block around the node, cut at the lattice edge. A lone data
            // node at bordered (6, 6) gives height 0 to its empty neighbours from 3 to 9 on both
            // axes; the rest stay infinite.
            const int32_t near = sumAt(i1 + 1, j1 + 1) - sumAt(i0, j1 + 1) - sumAt(i1 + 1, j0) + sumAt(i0, j0);
            if (near > 0) e.value = 0;
        }

    // Grid to world: the unit map with its columns scaled to node steps and scaled z, z being
    // the value (a 2D grid's own z range, when it has one, plays no part).
    unit[8] = 0, unit[9] = 0, unit[10] = 1, unit[11] = 0;
    double* g = s->gridToWorld;
    for (int r = 0; r < 3; ++r) {
        g[4 * r + 0] = unit[4 * r + 0] / double(nx - 1);
        g[4 * r + 1] = unit[4 * r + 1] / double(ny - 1);
        g[4 * r + 2] = unit[4 * r + 2] / scale;
        // Together with the scaled third column this undoes (v - zbase) * scale. With zbase -900
        // and scale 0.1, the value 100 is stored as 100 and comes back as 100 / 0.1 - 900 = 100.
        g[4 * r + 3] = unit[4 * r + 3] + zbase * unit[4 * r + 2];
    }
    g[12] = 0, g[13] = 0, g[14] = 0, g[15] = 1;
    double inverse[16];
    if (MatrixD4Invert(inverse, g) == nullptr) {
        grid2d::fail(s, "Grid2d: Loading a grid whose frame cannot be inverted");
        return -1;
    }
    // The last row of the inverse is 0, 0, 0, 1, so only the first three rows are kept.
    std::copy(inverse, inverse + 12, s->worldToGrid);
    return 0;
}

// ---- Fault files --------------------------------------------------------------------------

namespace {

// A polygon object of the file, checked for its type and loaded; null after failing.
struct FaultFile {
    DataObject* object = nullptr;
    bool owned = true;  // false for the polygon object the grid file carries
    int count = 0;
    // Point count of each polyline; xs and ys hold the matching coordinates, one vector per
    // polyline.
    const std::vector<int>* pointCounts = nullptr;
    const std::vector<std::vector<double>>* xs = nullptr;
    const std::vector<std::vector<double>>* ys = nullptr;
    // Closes an object opened here on every way out of the readers, failures included.
    ~FaultFile() {
        if (owned) destroyDataObject(object);
    }
};

// Checks the polygon object's type and loads its polylines.
bool loadFaultObject(Grid2dInterp* s, const std::string& path, bool vertical, FaultFile& file) {
    const int kind = file.object->kind;
    const bool right = vertical ? kind == 101 : (kind == 68 || kind == 73);
    if (!right) {
        grid2d::fail(s, "file %s is of the wrong type", path.c_str());
        return false;
    }
    file.count = file.object->vectorValuesD(file.object, &file.pointCounts, &file.xs, &file.ys);
    if (file.count < 0 || file.pointCounts == nullptr || file.xs == nullptr || file.ys == nullptr) {
        grid2d::fail(s, "Corrupt file %s", path.c_str());
        return false;
    }
    return true;
}

bool openFaultFile(Grid2dInterp* s, const std::string& path, bool vertical, FaultFile& file) {
    file.object = openPolygonObject(path.c_str());
    if (file.object == nullptr) {
        grid2d::fail(s, "Unable to open file %s", path.c_str());
        return false;
    }
    sayHeaderProblems(file.object);
    return loadFaultObject(s, path, vertical, file);
}

struct GridPoint {
    float x, y;
};

// The parts of polyline n (split where x is null), mapped to grid coordinates, a point
// equal to the previous kept one dropped.
std::vector<std::vector<GridPoint>> gridParts(const Grid2dInterp* s, const FaultFile& file, size_t n) {
    std::vector<std::vector<GridPoint>> parts(1);
    const std::vector<double>& x = (*file.xs)[n];
    const std::vector<double>& y = (*file.ys)[n];
    // Takes the shortest of the three lengths and treats a negative count as 0, so that no
    // coordinate is read past its vector.
    const size_t points = std::min({x.size(), y.size(), static_cast<size_t>(std::max((*file.pointCounts)[n], 0))});
    const double* w = s->worldToGrid;
    for (size_t k = 0; k < points; ++k) {
        if (isNullValue(x[k])) {
            // Leading or repeated nulls open no extra part: null, A, B, null, null, C gives {A, B}
            // and {C}. The first run of points therefore stays at index 0, which readFaultPolygons
            // takes as the outline.
            if (!parts.back().empty()) parts.emplace_back();
            continue;
        }
        GridPoint p{static_cast<float>(w[0] * x[k] + w[1] * y[k] + w[3]),
                    static_cast<float>(w[4] * x[k] + w[5] * y[k] + w[7])};
        // Such a point is left out without splitting the part, so its neighbours become joined
        // directly.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        std::vector<GridPoint>& part = parts.back();
        // The comparison is made after rounding to float, so points that differ only in double
        // precision also count as equal.
        if (!part.empty() && part.back().x == p.x && part.back().y == p.y) continue;
        part.push_back(p);
    }
    return parts;
}

// Adds the points as new mesh vertices and the line through them.
void addLine(Mesh3d& mesh, const std::vector<GridPoint>& points) {
    const int32_t first = Vrtx3dAdd(mesh.vertices, static_cast<int>(points.size()));
    for (size_t k = 0; k < points.size(); ++k) {
        Vrtx3d& v = mesh.vertices[static_cast<size_t>(first) + k];
        v.x = points[k].x;
        v.y = points[k].y;
        v.z = kMeshVertexZ;
    }
    for (size_t k = 0; k < points.size(); ++k) Mesh3dLineAddVrtx(mesh, first + static_cast<int32_t>(k), 0);
}

Poly3dAttr newRecord() {
    Poly3dAttr record;
    Poly3dAttrInit(&record);
    return record;
}

}  // namespace

// Returns the number of polylines read, 0 when the grid names no traces, or -1 after fail. The
// count includes polylines that were too short to add anything.
int readVerticalFaults(Grid2dInterp* s, const GridInfo& grid) {
    FaultFile file;
    if (grid.firstPolygonObject) {
        // The fault traces the grid file carries stand before a file named beside them.
        file.object = grid.firstPolygonObject.get();
        // The grid keeps ownership of its polygon object, so this is cleared before anything can
        // return and run the destructor.
        file.owned = false;
        if (!loadFaultObject(s, "(the grid's fault traces)", true, file)) return -1;
    } else {
        if (isBlank(grid.faultPath.c_str())) return 0;
        if (!openFaultFile(s, grid.faultPath, true, file)) return -1;
    }
    for (size_t n = 0; n < static_cast<size_t>(file.count); ++n) {
        for (const std::vector<GridPoint>& part : gridParts(s, file, n)) {
            if (part.size() < 2) continue;  // a trace needs two distinct points
            addLine(s->mesh, part);
            Mesh3dLineCloseTrace(s->mesh, newRecord(), 0x2001, true);
        }
    }
    return file.count;
}

int readFaultPolygons(Grid2dInterp* s, const std::string& path) {
    if (isBlank(path.c_str())) return 0;
    FaultFile file;
    if (!openFaultFile(s, path, false, file)) return -1;
    for (size_t n = 0; n < static_cast<size_t>(file.count); ++n) {
        std::vector<std::vector<GridPoint>> parts = gridParts(s, file, n);
        for (size_t p = 0; p < parts.size(); ++p) {
            std::vector<GridPoint>& part = parts[p];
            if (part.size() < 3) continue;
            // S > 0: clockwise. The outline runs clockwise, a later part (a hole) the other way.
            double sum = 0;
            for (size_t k = 0; k < part.size(); ++k) {
                const GridPoint& a = part[k];
                const GridPoint& b = part[(k + part.size() - 1) % part.size()];
                // Adds up to twice the signed area. The square (0, 0), (0, 1), (1, 1), (1, 0) is
                // clockwise and gives 2.
                sum += (double(b.y) - a.y) * (double(a.x) + b.x);
            }
            // A part without net area, such as points on one line, has no direction to correct and
            // is dropped.
            if (sum == 0) continue;
            const bool keep = p == 0 ? sum > 0 : sum < 0;
            if (!keep) std::reverse(part.begin(), part.end());
            addLine(s->mesh, part);
            Mesh3dLineClosePoly(s->mesh, newRecord(), 0x2002);
        }
    }
    return file.count;
}

void splitSingleSegmentFaults(Mesh3d& mesh) {
    // Taken before the loop, so that the edges Edge3dSplit appends are not visited.
    const int32_t pairs = static_cast<int32_t>(mesh.edges.size() / 2);
    for (int32_t k = 0; k < pairs; ++k) {
        const Edge3d& a = mesh.edges[static_cast<size_t>(2 * k)];
        const Edge3d& b = mesh.edges[static_cast<size_t>(2 * k + 1)];
        if (a.next == kMeshNone || !(a.flags & kEdgeTrace)) continue;
        // Each half leading straight to its twin means that both ends are free, so the trace is a
        // single segment. It gets a middle vertex: (0, 0) to (4, 2) is split at (2, 1).
        if (a.next != 2 * k + 1 || b.next != 2 * k) continue;
        // Copied by value, as Vrtx3dAdd may move the vertex array.
        const Vrtx3d p = mesh.vertices[static_cast<size_t>(a.origin)];
        const Vrtx3d q = mesh.vertices[static_cast<size_t>(b.origin)];
        const int32_t v = Vrtx3dAdd(mesh.vertices, 1);
        const float pp[3] = {p.x, p.y, p.z}, qq[3] = {q.x, q.y, q.z};
        float mid[3];
        Vec3WeightedMid(mid, pp, 1, qq, 1);
        Vrtx3d& m = mesh.vertices[static_cast<size_t>(v)];
        m.x = mid[0], m.y = mid[1], m.z = mid[2];
        Edge3dSplit(mesh, 2 * k, v);
    }
}

// Where a trace and a fault polygon share a vertex, adds a short dangling trace edge from there
// into the polygon. Returns 0, or -1 when an edge cannot be placed; the mesh is then partly
// changed and not to be used.
int FltIntersection(Mesh3d& mesh) {
    const int32_t before = static_cast<int32_t>(mesh.vertices.size());
    std::vector<int32_t> added;
    auto vx = [&](int32_t v) -> const Vrtx3d& { return mesh.vertices[static_cast<size_t>(v)]; };
    for (int32_t v = 0; v < before; ++v) {
        const int32_t head = vx(v).head;
        if (head == kMeshNone) continue;
        // The half-edges arriving at v: the twins of those leaving it.
        int32_t trace = -1, polygon = -1;
        int32_t h = head;
        size_t limit = mesh.edges.size() + 2;
        for (size_t steps = 0; steps < limit; ++steps) {
            const int32_t arriving = h ^ 1;
            const uint32_t kind = grid2d::kindOf(mesh, arriving);
            if (kind == 1 && trace == -1) trace = arriving;
            if (kind == 2 && polygon == -1) polygon = arriving;
            // The half-edge following an arriving one leaves v, so alternating twin and next goes
            // once around the vertex.
            h = mesh.edges[static_cast<size_t>(arriving)].next;
            if (h == head || h == kMeshNone) break;
        }
        if (trace == -1 || polygon == -1) continue;
        const int32_t r = polygon;
        const int32_t p = mesh.edges[static_cast<size_t>(r)].origin;
        const int32_t following = mesh.edges[static_cast<size_t>(r)].next;
        const int32_t q = Edge3dEnd(mesh, following);
        // Into the polygon (to the right of its edges), 4 grid units.
        auto rightNormal = [](double dx, double dy, double* nx, double* ny) {
            double length = std::sqrt(dx * dx + dy * dy);
            *nx = length > 0 ? dy / length : 0;
            *ny = length > 0 ? -dx / length : 0;
        };
        double n1x, n1y, n2x, n2y;
        rightNormal(double(vx(v).x) - vx(p).x, double(vx(v).y) - vx(p).y, &n1x, &n1y);
        rightNormal(double(vx(q).x) - vx(v).x, double(vx(q).y) - vx(v).y, &n2x, &n2y);
        // The sum of the two normals points along the corner's bisector. For p (0, 0), v (0, 10),
        // q (10, 10) the normals are (1, 0) and (0, -1), and the end lands near (2.83, 7.17).
        double sx = n1x + n2x, sy = n1y + n2y, length = std::sqrt(sx * sx + sy * sy);
        // The normals cancel when the boundary doubles back on itself; the first one alone,
        // already of unit length, then gives the direction.
        if (!(length > 1e-12)) sx = n1x, sy = n1y, length = 1;
        const double ox = vx(v).x, oy = vx(v).y;
        double wx = ox + 4 * sx / length, wy = oy + 4 * sy / length;
        // The other edges of r's face shorten the segment.
        int32_t k = r;
        for (size_t steps = 0; steps < limit; ++steps) {
            k = mesh.edges[static_cast<size_t>(k)].next;
            if (k == r || k == kMeshNone) break;
            const int32_t a = mesh.edges[static_cast<size_t>(k)].origin, b = Edge3dEnd(mesh, k);
            if (a == v || b == v) continue;
            const double ax = vx(a).x, ay = vx(a).y, bx = vx(b).x, by = vx(b).y;
            const double ex = bx - ax, ey = by - ay;
            const double dv = ex * (oy - ay) - ey * (ox - ax), dw = ex * (wy - ay) - ey * (wx - ax);
            if (!((dv > 0 && dw < 0) || (dv < 0 && dw > 0))) continue;
            const double sa = (wx - ox) * (ay - oy) - (wy - oy) * (ax - ox);
            const double sb = (wx - ox) * (by - oy) - (wy - oy) * (bx - ox);
            if ((sa > 0 && sb > 0) || (sa < 0 && sb < 0)) continue;
            // dv = 3 and dw = -1 cut the segment at 3/4 of its length. Later edges are tested
            // against the shortened segment, so the end settles at the nearest crossing.
            const double t = dv / (dv - dw);
            wx = ox + t * (wx - ox);
            wy = oy + t * (wy - oy);
            // An edge whose next is its own twin ends freely at b; that end is pulled back to the
            // crossing so the two do not cross.
            if (mesh.edges[static_cast<size_t>(k)].next == (k ^ 1)) {
                Vrtx3d& end = mesh.vertices[static_cast<size_t>(b)];
                end.x = static_cast<float>(wx);
                end.y = static_cast<float>(wy);
            }
        }
        const int32_t w = Vrtx3dAdd(mesh.vertices, 1);
        Vrtx3d& nw = mesh.vertices[static_cast<size_t>(w)];
        nw.x = static_cast<float>(wx);
        nw.y = static_cast<float>(wy);
        nw.z = kMeshVertexZ;
        const int32_t out = static_cast<int32_t>(mesh.edges.size()), back = out + 1;
        mesh.edges.emplace_back();
        mesh.edges.emplace_back();
        mesh.edges[static_cast<size_t>(out)].origin = v;
        mesh.edges[static_cast<size_t>(back)].origin = w;
        mesh.edges[static_cast<size_t>(out)].next = back;
        mesh.edges[static_cast<size_t>(back)].next = out;
        // Finds the half-edge arriving at v after which the new edge belongs in the ring around
        // the vertex.
        const int32_t place = Edge3dFindPlace(mesh, out);
        if (place == kMeshNone || place == out) {
            grid2d::fail(nullptr, "FltIntersection: unable to extend");
            return -1;
        }
        Edge3d& pe = mesh.edges[static_cast<size_t>(place)];
        for (int32_t half : {out, back}) {
            Edge3d& e = mesh.edges[static_cast<size_t>(half)];
            e.face = pe.face;
            e.flags = 0x202801;
        }
        // Links the pair into the face's ring: place -> N becomes place -> out -> back -> N.
        // Extensions made later walk this ring and so are cut by this edge too.
        mesh.edges[static_cast<size_t>(back)].next = pe.next;
        pe.next = out;
        mesh.vertices[static_cast<size_t>(w)].head = back;
        added.push_back(w);
    }
    // Each new end moves halfway back toward the vertex it leaves from.
    for (int32_t w : added) {
        const int32_t other = Edge3dEnd(mesh, mesh.vertices[static_cast<size_t>(w)].head);
        Vrtx3d& nw = mesh.vertices[static_cast<size_t>(w)];
        nw.x = 0.5f * (nw.x + vx(other).x);
        nw.y = 0.5f * (nw.y + vx(other).y);
    }
    return 0;
}

// ---- Definition and evaluation ------------------------------------------------------------

Grid2dInterp* Grid2dInterpDefine(Grid2dInterp* s, const DataHeader& header, const float* values) {
    if (s == nullptr) return nullptr;
    if (Grid2d(s, header, values) != 0) return nullptr;
    const int polygons = readFaultPolygons(s, header.grid->secondPolygonPath);
    if (polygons < 0) return nullptr;
    const int traces = readVerticalFaults(s, *header.grid);
    if (traces < 0) return nullptr;
    if (polygons > 0 || traces > 0) {
        s->flags |= 3;
        Mesh3dClean(s->mesh);
        Mesh3dBinop(&s->mesh, &s->mesh, &s->mesh, 1);
        if (traces > 0) splitSingleSegmentFaults(s->mesh);
        // Runs after the mesh has been combined with itself, since it looks only at vertices that
        // a trace and a polygon share.
        if (polygons > 0 && traces > 0 && FltIntersection(s->mesh) != 0) {
            // FltIntersection reports its error without a structure, so the failure is recorded
            // here.
            s->failure = 1;
            return nullptr;
        }
        // Labelled last, so that the labels cover the split and added edges.
        Mesh3dLabel(s->mesh, newRecord(), 0x2003);
    }
    return s;
}

// Takes x and y from point and writes the height at that place into point[2]. normal may be null.
// Where there is no value, point[2] becomes the null value and any nonzero result is returned as
// kGrid2dNoValue.
int Grid2dInterpValue(Grid2dInterp* s, double point[3], double normal[3]) {
    const double* w = s->worldToGrid;
    const double gx = w[0] * point[0] + w[1] * point[1] + w[3];
    const double gy = w[4] * point[0] + w[5] * point[1] + w[7];
    float grid[3] = {static_cast<float>(gx), static_cast<float>(gy), 0};
    float gradient[3] = {0, 0, -1};
    const int result = std::isfinite(gx) && std::isfinite(gy)
                           ? Grid2dZCalCore(s, grid, normal != nullptr ? gradient : nullptr)
                           : kGrid2dNoValue;
    if (result != 0) {
        point[2] = kNullValue;
        if (normal != nullptr) normal[0] = kNullValue, normal[1] = kNullValue, normal[2] = -1;
        return kGrid2dNoValue;
    }
    const double* g = s->gridToWorld;
    // Grid2d made the third row depend on z alone, so this comes to grid z / scale + zbase.
    point[2] = g[8] * grid[0] + g[9] * grid[1] + g[10] * grid[2] + g[11];
    if (normal != nullptr) {
        // The transpose of worldToGrid's linear part carries grid normals to world normals.
        const double n[3] = {gradient[0], gradient[1], -1};
        // Uses the columns of worldToGrid as rows. The result points to the underside of the
        // surface, from the -1 in z, and is not brought to unit length.
        for (int c = 0; c < 3; ++c) normal[c] = w[c] * n[0] + w[4 + c] * n[1] + w[8 + c] * n[2];
    }
    return 0;
}
