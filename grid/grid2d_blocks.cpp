// Fault block entries and neighbourhoods: the markers and block entries in the chains of
// the nodes near every fault edge, and for every entry to be computed its 25 neighbours on
// its own side of the faults.
#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/grid2d_interp.h"
#include "grid/grid2d_interp_internal.h"

using grid2d::kInfinity;

namespace {

// Flag bits of a primary entry's index while the block entries are made.
constexpr int32_t kCandidate = 1, kInBand = 2, kWantsMarker = 4;

// Coordinates in grid units: node (i, j) lies at (i, j), so mesh vertices and lattice nodes
// compare directly.
struct Point2 {
    double x, y;
};

Point2 position(const Mesh3d& mesh, int32_t v) {
    const Vrtx3d& p = mesh.vertices[static_cast<size_t>(v)];
    return {p.x, p.y};
}

// The half-edge's left normal, 4 grid units long (zero for a degenerate edge).
Point2 leftNormal4(const Mesh3d& mesh, int32_t h) {
    const Point2 a = position(mesh, mesh.edges[static_cast<size_t>(h)].origin), b = position(mesh, Edge3dEnd(mesh, h));
    double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    // The negated test also catches a NaN length. An edge from (0, 0) to (2, 0) gives (0, 4): four
    // units to its left.
    if (!(length > 0)) return {0, 0};
    return {-dy / length * 4, dx / length * 4};
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, 0 on it.
double cross(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Inside a convex polygon or on its boundary, whichever way it turns.
bool insideConvex(const Point2* corners, int count, Point2 p) {
    // Only a mix of signs rejects the point; zeros do not count. A polygon collapsed to one point
    // gives nothing but zeros and accepts everything, so it is the bounding box in markBand that
    // limits it.
    bool positive = false, negative = false;
    for (int k = 0; k < count; ++k) {
        double c = cross(corners[k], corners[(k + 1) % count], p);
        if (c > 0) positive = true;
        if (c < 0) negative = true;
    }
    return !(positive && negative);
}

// Works through the half-edges one at a time, using the index of the primary entries as scratch
// flag words. The box holds the nodes whose words the current half-edge may have touched, so that
// run can turn them into chain entries and zero them before the next half-edge.
class BlockBuilder {
public:
    explicit BlockBuilder(Grid2dInterp* s) : s_(s), mesh_(s->mesh) {}

    int32_t& word(int i, int j) { return grid2d::entry(s_, Grid2dPrimary(*s_, i, j)).index; }

    // Cells crossed by the half-edge's segment: bit 1 on their 4 x 4 nodes, and with
    // markers bit 4 on the cell's first node.
    void markCandidates(int32_t h, bool markers) {
        const Point2 a = position(mesh_, mesh_.edges[static_cast<size_t>(h)].origin), b = position(mesh_, Edge3dEnd(mesh_, h));
        // Every cell of the bordered lattice, so that the border nodes (whose values the
        // outermost patches use) are kept apart by the faults too.
        const int i0 = std::max(-1, static_cast<int>(std::floor(std::min(a.x, b.x))));
        // Cells are named by their first node, so the last one is nx - 1: with nx = 10 they run
        // from -1 to 9, and cell 9 uses nodes 9 and 10.
        const int i1 = std::min(s_->nx - 1, static_cast<int>(std::floor(std::max(a.x, b.x))));
        const int j0 = std::max(-1, static_cast<int>(std::floor(std::min(a.y, b.y))));
        const int j1 = std::min(s_->ny - 1, static_cast<int>(std::floor(std::max(a.y, b.y))));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                // The four corners all strictly on one side: not crossed.
                int above = 0, below = 0;
                // Bit 0 of c steps in i and bit 1 in j, which visits (i, j), (i + 1, j), (i, j +
                // 1), (i + 1, j + 1).
                for (int c = 0; c < 4; ++c) {
                    double side = cross(a, b, {double(i + (c & 1)), double(j + (c >> 1))});
                    above += side > 0;
                    below += side < 0;
                }
                // The sides are taken against the endless line; the loop ranges confine it to the
                // segment. Corners on the line count for neither side, so a segment from (1, 1) to
                // (3, 1) keeps cell (1, 1): two corners on it, two above.
                if (above == 4 || below == 4) continue;
                for (int nj = std::max(j - 1, -1); nj <= std::min(j + 2, s_->ny); ++nj)
                    for (int ni = std::max(i - 1, -1); ni <= std::min(i + 2, s_->nx); ++ni) word(ni, nj) |= kCandidate;
                if (markers) word(i, j) |= kWantsMarker;
                // The two opposite corners of the 4 x 4 block are enough to make the box cover
                // every word set here; a word outside the box would leak into the next half-edge.
                grow(i - 1, j - 1);
                grow(i + 2, j + 2);
            }
    }

    // Candidate nodes inside the region get bit 2.
    void markBand(const Point2* corners, int count) {
        double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
        for (int k = 0; k < count; ++k) {
            xmin = std::min(xmin, corners[k].x);
            xmax = std::max(xmax, corners[k].x);
            ymin = std::min(ymin, corners[k].y);
            ymax = std::max(ymax, corners[k].y);
        }
        // Only nodes in both the polygon's bounding box and the touched box are visited, so the
        // flag is set on no node that run would fail to clear.
        const int i0 = std::max(boxI0_, static_cast<int>(std::ceil(xmin)));
        const int i1 = std::min(boxI1_, static_cast<int>(std::floor(xmax)));
        const int j0 = std::max(boxJ0_, static_cast<int>(std::ceil(ymin)));
        const int j1 = std::min(boxJ1_, static_cast<int>(std::floor(ymax)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                int32_t& w = word(i, j);
                if ((w & kCandidate) && insideConvex(corners, count, {double(i), double(j)})) w |= kInBand;
            }
    }

    // The steps depend on their order: the corner flags must be complete before the half-edges are
    // handled, since each one looks at its predecessor's flag, and the index words get their final
    // meaning only after the last use as flags.
    void run() {
        Mesh3d& mesh = mesh_;
        const int32_t count = static_cast<int32_t>(mesh.edges.size());
        // 1. Corner flags: dangling ends and sharp left turns.
        for (int32_t h = 0; h < count; ++h) {
            Edge3d& e = mesh.edges[static_cast<size_t>(h)];
            if (e.flags & kEdgeNoFace) continue;
            // Here the flag means that the path along the fault has a corner at this half-edge's
            // end. It is left set afterwards, because buildNeighbourhood stops its walks at it.
            e.flags &= ~kEdgeVisited;
            if (e.next == kMeshNone) continue;
            // The path turns back along its own twin: the tip of a fault that ends inside the
            // grid.
            if (e.next == (h ^ 1)) {
                e.flags |= kEdgeVisited;
                continue;
            }
            const Point2 a = position(mesh, e.origin), b = position(mesh, Edge3dEnd(mesh, h)),
                         c = position(mesh, Edge3dEnd(mesh, e.next));
            const double ux = b.x - a.x, uy = b.y - a.y, wx = c.x - b.x, wy = c.y - b.y;
            // A left turn (positive cross product) of 90 degrees or more (dot product not
            // positive). After (1, 0), the direction (0, 1) gives 1 and 0 and is a corner; (1, 1)
            // gives 1 and 1 and is not.
            if (ux * wy - uy * wx > 0 && ux * wx + uy * wy <= 0) e.flags |= kEdgeVisited;
        }
        // 2. Clear the flag words.
        for (int j = -1; j <= s_->ny; ++j)
            for (int i = -1; i <= s_->nx; ++i) word(i, j) = 0;
        // 3. Per half-edge: candidates, the band on its left, then the entries.
        for (int32_t h = 0; h < count; ++h) {
            const Edge3d& e = mesh.edges[static_cast<size_t>(h)];
            if (e.next == kMeshNone) continue;
            resetBox();
            const int32_t before = Edge3dPrev(mesh.edges, h);
            // A corner is flagged on the half-edge that ends there, so the one at this start is
            // found on the predecessor, and a missing predecessor counts as a corner.
            const bool beforeCorner = before == kMeshNone || (mesh.edges[static_cast<size_t>(before)].flags & kEdgeVisited);
            const bool ownCorner = (e.flags & kEdgeVisited) != 0;
            markCandidates(h, true);
            // The neighbours only add candidate nodes around the shared vertex, for the wedges
            // below; their markers are set when their own turn comes.
            if (!beforeCorner) markCandidates(before, false);
            if (!ownCorner) markCandidates(e.next, false);
            // No cell was crossed, so there are no words to read or clear.
            if (boxI0_ > boxI1_) continue;
            const Point2 a = position(mesh, e.origin), b = position(mesh, Edge3dEnd(mesh, h));
            const Point2 n = leftNormal4(mesh, h);
            const Point2 band[4] = {{a.x + n.x, a.y + n.y}, a, b, {b.x + n.x, b.y + n.y}};
            markBand(band, 4);
            if (!beforeCorner) {
                const Point2 m = leftNormal4(mesh, before);
                // At a right turn the bands of the two half-edges leave a gap, which this triangle
                // between their normals fills. Arriving at (0, 0) along +y and leaving along +x,
                // the normals are (-4, 0) and (0, 4), and the wedge is the triangle between them.
                const Point2 wedge[3] = {{a.x + n.x, a.y + n.y}, a, {a.x + m.x, a.y + m.y}};
                markBand(wedge, 3);
            }
            if (!ownCorner) {
                const Point2 m = leftNormal4(mesh, e.next);
                const Point2 wedge[3] = {{b.x + n.x, b.y + n.y}, b, {b.x + m.x, b.y + m.y}};
                markBand(wedge, 3);
            }
            for (int j = boxJ0_; j <= boxJ1_; ++j)
                for (int i = boxI0_; i <= boxI1_; ++i) {
                    // The word is copied before the insertions and looked up afresh to be cleared,
                    // so no reference is held across insertChainEntry.
                    const int32_t w = word(i, j);
                    if (w == 0) continue;
                    const int32_t primary = Grid2dPrimary(*s_, i, j);
                    // A marker carries the even number shared by both half-edges of a pair, a
                    // block entry the half-edge itself, which tells the side: for h = 7 the marker
                    // stores 6 and the entry 7.
                    if (w & kWantsMarker) grid2d::insertChainEntry(s_, primary, -kInfinity, h & ~1);
                    if (w & kInBand) grid2d::insertChainEntry(s_, primary, 0, h);
                    word(i, j) = 0;
                }
        }
        // 4. Index of a primary entry: -1 with a value, -2 to be computed.
        for (int j = -1; j <= s_->ny; ++j)
            for (int i = -1; i <= s_->nx; ++i)
                word(i, j) = grid2d::entry(s_, Grid2dPrimary(*s_, i, j)).value != 0 ? -1 : -2;
    }

private:
    void resetBox() {
        // An inverted range stands for an empty box, and the first grow replaces both ends.
        boxI0_ = boxJ0_ = 1 << 30;
        boxI1_ = boxJ1_ = -(1 << 30);
    }
    void grow(int i, int j) {
        boxI0_ = std::max(-1, std::min(boxI0_, i));
        boxJ0_ = std::max(-1, std::min(boxJ0_, j));
        boxI1_ = std::min(s_->nx, std::max(boxI1_, i));
        boxJ1_ = std::min(s_->ny, std::max(boxJ1_, j));
    }

    Grid2dInterp* s_;
    Mesh3d& mesh_;
    int boxI0_ = 0, boxI1_ = -1, boxJ0_ = 0, boxJ1_ = -1;
};

bool contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

void buildBlockEntries(Grid2dInterp* s) {
    // A grid of fewer than 2 x 2 nodes has no cell and is left untouched.
    if (s == nullptr || s->nx < 2 || s->ny < 2) return;
    BlockBuilder(s).run();
}

void buildNeighbourhood(Grid2dInterp* s, int32_t list[25], int32_t entryIndex, int row, int column) {
    // Needs the chains and corner flags of buildBlockEntries. Position (dy + 2) * 5 + dx + 2 of
    // the list takes an entry number, -1 for a neighbour behind a fault with no entry for this
    // side, or -2 for one outside the lattice or not resolved. For dx = 1, dy = -1 that is
    // position 8.
    const int32_t primary = Grid2dPrimary(*s, column, row);
    const bool block = entryIndex != primary;
    const int32_t h = block ? grid2d::entry(s, entryIndex).index : -1;
    Mesh3d& mesh = s->mesh;
    bool resolve[25];
    Point2 reference{double(column), double(row)};
    std::vector<int32_t> boundary;
    std::vector<int32_t> marked;
    // A primary entry, or one whose half-edge number is out of range, has no boundary: all
    // positions are resolved and seen from the node itself.
    if (!block || h < 0 || static_cast<size_t>(h) >= mesh.edges.size()) {
        for (int k = 0; k < 25; ++k) {
            resolve[k] = true;
            list[k] = -2;
        }
    } else {
        for (int k = 0; k < 25; ++k) {
            resolve[k] = false;
            list[k] = -2;
        }
        // The block's boundary near the node: h and the marked non-corner half-edges beside it.
        grid2d::markFaultsInNodes(s, column - 4, column + 3, row - 4, row + 3, marked);
        auto flags = [&](int32_t k) -> uint32_t& { return mesh.edges[static_cast<size_t>(k)].flags; };
        boundary.push_back(h);
        // Clearing the mark on each half-edge taken keeps it from being taken twice, so a closed
        // fault loop ends the walk when it comes back to h.
        flags(h) &= ~kEdgeRemove;
        const size_t limit = mesh.edges.size() + 2;
        int32_t k = h;
        for (size_t steps = 0; steps < limit; ++steps) {
            // The corner is at the end of k, so k itself belongs to the boundary but its successor
            // does not.
            if (flags(k) & kEdgeVisited) break;
            k = mesh.edges[static_cast<size_t>(k)].next;
            if (k < 0 || !(flags(k) & kEdgeRemove)) break;
            flags(k) &= ~kEdgeRemove;
            boundary.push_back(k);
        }
        k = h;
        for (size_t steps = 0; steps < limit; ++steps) {
            k = Edge3dPrev(mesh.edges, k);
            // Walking backwards, a flagged predecessor ends in the corner at the start of the
            // current half-edge, so it is left out.
            if (k < 0 || !(flags(k) & kEdgeRemove) || (flags(k) & kEdgeVisited)) break;
            flags(k) &= ~kEdgeRemove;
            boundary.push_back(k);
        }
        grid2d::clearMarks(mesh, marked);
        std::vector<int32_t> boundaryPairs;
        for (int32_t b : boundary) boundaryPairs.push_back(b & ~1);
        // Positions near the nodes that carry a marker of the boundary.
        for (int j = std::max(row - 4, -1); j <= std::min(row + 3, s->ny); ++j)
            for (int i = std::max(column - 4, -1); i <= std::min(column + 3, s->nx); ++i) {
                bool carries = false;
                grid2d::forEachChainEntry(s, Grid2dPrimary(*s, i, j), [&](int32_t m) {
                    const Grid2dEntry& e = grid2d::entry(s, m);
                    if (grid2d::isMarker(e) && contains(boundaryPairs, e.index)) carries = true;
                });
                if (!carries) continue;
                // The same 4 x 4 nodes that markCandidates reaches from the marked cell. Positions
                // that no boundary marker reaches keep -2.
                for (int nj = j - 1; nj <= j + 2; ++nj)
                    for (int ni = i - 1; ni <= i + 2; ++ni) {
                        const int dx = ni - column, dy = nj - row;
                        if (dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2) resolve[(dy + 2) * 5 + dx + 2] = true;
                    }
            }
        // The reference point: the node's foot on h's segment.
        const Point2 a = position(mesh, mesh.edges[static_cast<size_t>(h)].origin), b = position(mesh, Edge3dEnd(mesh, h));
        const double ex = b.x - a.x, ey = b.y - a.y, squared = ex * ex + ey * ey;
        double t = squared > 0 ? ((column - a.x) * ex + (row - a.y) * ey) / squared : 0;
        // Clamped to the segment: for one from (0, 0) to (4, 0) and node (5, 2), t = 1.25 becomes
        // 1 and the foot is (4, 0). A segment of no length gives its start.
        t = std::min(1.0, std::max(0.0, t));
        reference = {a.x + t * ex, a.y + t * ey};
    }
    std::vector<int32_t> rectangle;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int position = (dy + 2) * 5 + dx + 2;
            const int i = column + dx, j = row + dy;
            if (!resolve[position] || !grid2d::inLattice(s, i, j)) continue;
            const int32_t neighbour = Grid2dPrimary(*s, i, j);
            if (block) {
                int32_t same = -1;
                grid2d::forEachChainEntry(s, neighbour, [&](int32_t m) {
                    const Grid2dEntry& e = grid2d::entry(s, m);
                    // Markers are skipped because their even number could match a boundary
                    // half-edge too. The first match in the chain wins.
                    if (same == -1 && !grid2d::isMarker(e) && contains(boundary, e.index)) same = m;
                });
                if (same != -1) {
                    list[position] = same;
                    continue;
                }
            }
            list[position] = neighbour;
            if (!grid2d::hasChain(s, neighbour)) continue;
            // A fault between the reference point and the neighbour, not of the boundary. A
            // marker sits on its cell's first node: the cells along the rectangle's low
            // edges have theirs one node below or to the left.
            rectangle.clear();
            grid2d::markFaultsInNodes(s, static_cast<int>(std::floor(std::min(reference.x, double(i)))) - 1,
                                      static_cast<int>(std::ceil(std::max(reference.x, double(i)))),
                                      static_cast<int>(std::floor(std::min(reference.y, double(j)))) - 1,
                                      static_cast<int>(std::ceil(std::max(reference.y, double(j)))), rectangle);
            std::vector<int32_t> candidates;
            // Either half-edge of a pair on the boundary excludes the pair: the reference point
            // lies on the boundary itself, which would otherwise count as crossed.
            for (int32_t pair : rectangle)
                if (!contains(boundary, pair) && !contains(boundary, pair + 1)) candidates.push_back(pair);
            const int32_t crossing = grid2d::nearestCrossing(mesh, candidates, reference.x, reference.y, i, j);
            if (crossing != -1) {
                // The neighbour's own value lies beyond the nearest fault crossed, so its entry
                // for that half-edge replaces it.
                const int32_t side = grid2d::blockEntryFor(s, neighbour, crossing);
                list[position] = side != -1 ? side : -1;
            }
            grid2d::clearMarks(mesh, rectangle);
        }
    // Set last, since the loop may have put another entry or a negative code at the centre.
    list[12] = entryIndex;
}

void gatherWindow(const Grid2dInterp* s, float window[25], const int32_t list[25]) {
    // Both negative codes become kInfinity, so callers cannot tell them apart in the window; a
    // stored 0 is passed on as it is.
    for (int k = 0; k < 25; ++k) window[k] = list[k] >= 0 ? grid2d::entry(s, list[k]).value : kInfinity;
}
