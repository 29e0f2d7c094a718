// Polygon mesh: records, lines, cleaning, the overlay with its snapping, crossings,
// reconnection and winding, and the half-edge operations.
#include "grid/mesh3d.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "data/runtime.h"

namespace {

using Edges = std::vector<Edge3d>;

// Half-edges are stored in pairs, so h ^ 1 is the twin running the other way: 6 and 7 belong
// together. The index is not checked, so callers test for kMeshNone first, and the reference
// dangles once mesh.edges grows, as it does in Edge3dSplit.
Edge3d& edge(Mesh3d& mesh, int32_t h) { return mesh.edges[static_cast<size_t>(h)]; }
const Edge3d& edge(const Mesh3d& mesh, int32_t h) { return mesh.edges[static_cast<size_t>(h)]; }
Vrtx3d& vertex(Mesh3d& mesh, int32_t v) { return mesh.vertices[static_cast<size_t>(v)]; }
const Vrtx3d& vertex(const Mesh3d& mesh, int32_t v) { return mesh.vertices[static_cast<size_t>(v)]; }

// Reads the face index and not the kEdgeNoFace flag. The two are set separately, and Mesh3dWinding
// tests both before it starts from a half-edge.
bool hasFace(const Edge3d& e) { return e.face != kMeshNone; }

// A next of kMeshNone is what marks a half-edge as gone for the loops below. The slot stays in the
// array, so the numbers of all other half-edges hold until compactPairs runs.
void release(Edge3d& e) {
    e.next = kMeshNone;
    e.origin = kMeshNone;
    e.face = kMeshNone;
    e.flags = kEdgeNoFace;
}

// A walk that can only go on for as long as there are half-edges: a broken ring ends it.
size_t walkLimit(const Mesh3d& mesh) { return mesh.edges.size() + 2; }

// The half-edges leaving v, walking its ring from its head.
std::vector<int32_t> leavingHalfEdges(const Mesh3d& mesh, int32_t v) {
    // The result is a copy, so callers may relink or remove half-edges while they go through it.
    // They then have to test each entry for being live.
    std::vector<int32_t> ring;
    int32_t head = vertex(mesh, v).head;
    if (head == kMeshNone) return ring;
    int32_t h = head;
    size_t limit = walkLimit(mesh);
    do {
        ring.push_back(h);
        // The twin h ^ 1 arrives at v, so whatever follows it on its face cycle leaves v again.
        // This is the step by which every ring walk here turns around a vertex.
        h = edge(mesh, h ^ 1).next;
    } while (h != head && h != kMeshNone && ring.size() < limit);
    return ring;
}

float pseudoAngle(float fromX, float fromY, float toX, float toY) {
    const float from[2] = {fromX, fromY}, to[2] = {toX, toY};
    return Vec2PseudoAngle(from, to);
}

}  // namespace

// ---- Records ------------------------------------------------------------------------------

Mesh3d* Mesh3dCreate(Mesh3d* meshes, int n) {
    // With a null array the records are allocated with new[] and belong to the caller. At least
    // one is allocated, so n = 0 still yields a usable pointer.
    if (meshes == nullptr) meshes = new Mesh3d[static_cast<size_t>(std::max(n, 1))];
    for (int i = 0; i < n; ++i) meshes[i] = Mesh3d();
    return meshes;
}

// Assigning a fresh record drops the vertices, half-edges and attributes held so far. The array
// itself stays where it is.
int Mesh3dReset(Mesh3d* meshes, int n) {
    for (int i = 0; i < n; ++i) meshes[i] = Mesh3d();
    return 0;
}

// Returns the index of the first new vertex: with 5 vertices and n = 3 it returns 5 and the mesh
// then has 8. A negative n adds nothing. References into the vector may dangle afterwards.
int32_t Vrtx3dAdd(std::vector<Vrtx3d>& vertices, int n) {
    int32_t first = static_cast<int32_t>(vertices.size());
    vertices.resize(vertices.size() + static_cast<size_t>(std::max(n, 0)));
    return first;
}

// Rebuilds the ring heads from the half-edges alone, so it can follow any step that left heads
// empty or stale. The origins must be real vertex indices by then, not the list links used while
// lines are being added.
void Vrtx3dRelink(Mesh3d& mesh) {
    for (Vrtx3d& v : mesh.vertices) v.head = kMeshNone;
    // Going downwards lets the lowest-numbered live half-edge write last, which makes the head
    // independent of earlier edits.
    for (int32_t h = static_cast<int32_t>(mesh.edges.size()) - 1; h >= 0; --h) {
        const Edge3d& e = edge(mesh, h);
        if (e.next != kMeshNone && e.origin >= 0 && static_cast<size_t>(e.origin) < mesh.vertices.size())
            vertex(mesh, e.origin).head = h;
    }
}

// A null record is accepted and ignored.
int Poly3dAttrInit(Poly3dAttr* record) {
    if (record != nullptr) *record = Poly3dAttr();
    return 0;
}

namespace {

// The order of the sorted index: key (unsigned), second id, first id, link (unsigned), extra.
bool attrLess(const Poly3dAttr& a, const Poly3dAttr& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.secondId != b.secondId) return a.secondId < b.secondId;
    if (a.firstId != b.firstId) return a.firstId < b.firstId;
    // Compared as unsigned, a link of -1 sorts after all non-negative ones. The search and the
    // sort share this function, so any change here applies to both.
    if (a.link != b.link) return static_cast<uint32_t>(a.link) < static_cast<uint32_t>(b.link);
    return a.extra < b.extra;
}

// Must compare the same fields as attrLess. A field missing from either one would let lower_bound
// stop at a record that then fails the equality test, and a duplicate would be added.
bool attrEqual(const Poly3dAttr& a, const Poly3dAttr& b) {
    return a.key == b.key && a.secondId == b.secondId && a.firstId == b.firstId && a.link == b.link &&
           a.extra == b.extra;
}

}  // namespace

// Returns the index of an equal record or appends a new one, so equal attributes share one face
// number. Indices handed out earlier stay valid because records are appended at the end and only
// the sorted index is shuffled.
int32_t Poly3dSetFind(Poly3dSet& set, const Poly3dAttr& record) {
    // The index is rebuilt when its length differs from the record count. Editing a record in
    // place keeps the lengths equal and would leave the order stale, so such a change must also
    // clear sorted.
    if (set.sorted.size() != set.records.size()) {
        set.sorted.resize(set.records.size());
        std::iota(set.sorted.begin(), set.sorted.end(), 0);
        // The stable sort leaves equal records in index order, so the search below finds the one
        // with the lowest index.
        std::stable_sort(set.sorted.begin(), set.sorted.end(), [&](int32_t a, int32_t b) {
            return attrLess(set.records[static_cast<size_t>(a)], set.records[static_cast<size_t>(b)]);
        });
    }
    auto place = std::lower_bound(set.sorted.begin(), set.sorted.end(), record, [&](int32_t i, const Poly3dAttr& r) {
        return attrLess(set.records[static_cast<size_t>(i)], r);
    });
    if (place != set.sorted.end() && attrEqual(set.records[static_cast<size_t>(*place)], record)) return *place;
    int32_t index = static_cast<int32_t>(set.records.size());
    set.records.push_back(record);
    // Inserting at the lower bound keeps the index sorted without another sort. The iterator is
    // still valid here because push_back touched records, not sorted.
    set.sorted.insert(place, index);
    return index;
}

// ---- Half-edges and vertices --------------------------------------------------------------

int32_t Edge3dPrev(const std::vector<Edge3d>& edges, int32_t h) {
    if (h < 0 || static_cast<size_t>(h) >= edges.size()) return kMeshNone;
    // The twin of h arrives at h's origin. If its successor is not h, the twin of that successor
    // is the next arriving half-edge to try.
    int32_t k = h ^ 1;
    size_t limit = edges.size() + 2;
    for (size_t steps = 0; steps < limit; ++steps) {
        int32_t next = edges[static_cast<size_t>(k)].next;
        if (next == h) return k;
        if (next == kMeshNone) return kMeshNone;
        k = next ^ 1;
    }
    return kMeshNone;
}

// Takes both halves of an edge out of their cycles and vertex rings. The new links and heads are
// worked out before the first write, because follow and ringNext read the next fields of the pair
// being removed. An edge that is out of range or already gone is left alone, so repeated calls do
// no harm.
void Edge3dRemove(Mesh3d& mesh, int32_t h) {
    if (h < 0 || static_cast<size_t>(h) >= mesh.edges.size() || !Edge3dLive(mesh, h)) return;
    const int32_t p = h, t = h ^ 1;
    auto removed = [&](int32_t k) { return k == p || k == t; };
    // What follows a removed half-edge once both are gone.
    auto follow = [&](int32_t k) {
        // At a dangling end one removed half leads to the other. If p is followed by t, whatever
        // came before p goes p, t, then t's successor. For an edge with no neighbours the steps
        // run out among the two halves and the answer is kMeshNone.
        for (int steps = 0; steps < 4 && removed(k); ++steps) k = edge(mesh, k).next;
        return removed(k) ? kMeshNone : k;
    };
    // The ring successor of a removed leaving half-edge, skipping the removed ones.
    auto ringNext = [&](int32_t k) {
        int32_t n = edge(mesh, k ^ 1).next;
        for (int steps = 0; steps < 4 && n != kMeshNone && removed(n); ++steps) n = edge(mesh, n ^ 1).next;
        return n == kMeshNone || removed(n) ? kMeshNone : n;
    };
    const int32_t prevP = Edge3dPrev(mesh.edges, p), prevT = Edge3dPrev(mesh.edges, t);
    const int32_t x = edge(mesh, p).origin, y = edge(mesh, t).origin;
    int32_t headX = x >= 0 ? vertex(mesh, x).head : kMeshNone;
    int32_t headY = y >= 0 ? vertex(mesh, y).head : kMeshNone;
    // A head moves on only if it pointed at the removed pair. When the vertex has no other edge,
    // ringNext gives kMeshNone and the vertex counts as unused.
    int32_t newHeadX = removed(headX) ? ringNext(p) : headX;
    int32_t newHeadY = removed(headY) ? ringNext(t) : headY;
    // If the predecessor is itself one of the removed halves, the edge dangles there and nothing
    // outside needs mending.
    if (prevP != kMeshNone && !removed(prevP)) edge(mesh, prevP).next = follow(edge(mesh, prevP).next);
    if (prevT != kMeshNone && !removed(prevT)) edge(mesh, prevT).next = follow(edge(mesh, prevT).next);
    if (x >= 0) vertex(mesh, x).head = newHeadX;
    if (y >= 0) vertex(mesh, y).head = newHeadY;
    release(edge(mesh, p));
    release(edge(mesh, t));
}

// Puts vertex v into the edge and adds one pair at the end of the array. With h = 0 from x to y
// and 10 half-edges before, 0 then runs x to v, 10 runs v to y, 11 runs y to v and 1 runs v to x.
// Faces and flags are copied, so both parts keep their sides and operand marks. v should be a
// fresh vertex, because its head is overwritten.
void Edge3dSplit(Mesh3d& mesh, int32_t h, int32_t v) {
    const int32_t p = h, t = h ^ 1;
    const bool dangling = edge(mesh, p).next == t;
    // The predecessor of t has to be looked up before any link changes. When p leads straight into
    // t the predecessor is p itself, which the dangling branch relinks.
    const int32_t beforeT = dangling ? kMeshNone : Edge3dPrev(mesh.edges, t);
    const int32_t q = static_cast<int32_t>(mesh.edges.size()), r = q + 1;
    mesh.edges.push_back(edge(mesh, p));
    mesh.edges.push_back(edge(mesh, t));
    const int32_t oldEnd = edge(mesh, t).origin;
    if (dangling) {
        edge(mesh, p).next = q;
        edge(mesh, q).next = r;
        edge(mesh, r).next = t;
    } else {
        // q keeps p's old next (copied); whatever led to t now leads to r.
        edge(mesh, p).next = q;
        if (beforeT != kMeshNone) edge(mesh, beforeT).next = r;
        edge(mesh, r).next = t;
    }
    edge(mesh, q).origin = v;
    edge(mesh, t).origin = v;
    edge(mesh, r).origin = oldEnd;
    // t leaves v now and no longer leaves the old end, so both vertices get a head that really
    // starts there.
    vertex(mesh, v).head = t;
    if (oldEnd >= 0) vertex(mesh, oldEnd).head = r;
}

// The direction is measured from b to a, the reverse of the argument order. Edge3dFindPlace uses
// it for every angle it compares, so the reversal cancels out there.
float Vrtx3dPseudoAngle(const Mesh3d& mesh, int32_t a, int32_t b) {
    const Vrtx3d& va = vertex(mesh, a);
    const Vrtx3d& vb = vertex(mesh, b);
    return pseudoAngle(vb.x, vb.y, va.x, va.y);
}

// Finds the half-edge arriving at h's origin behind which h belongs in angular order. The caller
// splices h in after the returned one. The result is h itself if h is already in the ring, and
// kMeshNone if the vertex has no head or no gap fits.
int32_t Edge3dFindPlace(const Mesh3d& mesh, int32_t h) {
    const int32_t a = edge(mesh, h).origin, b = Edge3dEnd(mesh, h);
    if (a < 0) return kMeshNone;
    const int32_t q = vertex(mesh, a).head;
    if (q == kMeshNone) return kMeshNone;
    // h heads the ring, so it is in place and there is nothing to search.
    if (q == h) return h;
    if (edge(mesh, q ^ 1).next == q) return q ^ 1;  // a's only half-edge
    // Angles in double: the tie offset of 1e-10 would vanish in a float.
    const double ca = Vrtx3dPseudoAngle(mesh, a, b);
    const size_t limit = walkLimit(mesh);
    // The angle of a leaving half-edge, from the first vertex along its face cycle other
    // than a; a half-edge that leads to b itself is taken just after it.
    auto angleOf = [&](int32_t k) -> double {
        int32_t walk = k;
        int32_t e = Edge3dEnd(mesh, walk);
        for (size_t steps = 0; e == a && steps < limit; ++steps) {
            walk = edge(mesh, walk).next;
            if (walk == kMeshNone) break;
            e = Edge3dEnd(mesh, walk);
        }
        // The small offset makes a parallel edge to b count as slightly above h's own angle. The
        // test for the gap behind it then succeeds, and h lands next to it.
        if (e == b) return ca + 1e-10;
        if (e == a || e < 0) return ca;
        return Vrtx3dPseudoAngle(mesh, a, e);
    };
    int32_t k = q;
    double o = angleOf(k);
    for (size_t steps = 0; steps < limit; ++steps) {
        int32_t j = edge(mesh, k ^ 1).next;
        // Half-edges without kEdgeLine are passed over and take no part in the ordering. The
        // ring's head and h itself stop the skipping, because they decide how the search ends.
        for (size_t skip = 0; skip < limit && j != kMeshNone && j != q && j != h && !(edge(mesh, j).flags & kEdgeLine);
             ++skip)
            j = edge(mesh, j ^ 1).next;
        if (j == kMeshNone) return kMeshNone;
        if (j == h) return h;
        double l = angleOf(j);
        // Angles fall along the ring, so a normal gap satisfies l < ca < o. Where l is not below o
        // the ring wraps round. With ring angles 3 and 1, ca = 2 fits the gap from 3 to 1, while
        // ca = 0.5 fits the wrapping gap from 1 back to 3.
        bool inside = l < o ? (l < ca && ca < o) : (ca > l || ca < o);
        if (inside) return k ^ 1;
        // Back at the head, every gap has been tried. Mesh3dReconnectVrtx answers this result by
        // removing the edge.
        if (j == q) return kMeshNone;
        k = j;
        o = l;
    }
    return kMeshNone;
}

// ---- Lines ------------------------------------------------------------------------------

namespace {

// The open line, shared by every mesh: its first and last forward half-edges.
int32_t gLineFirst = kMeshNone;
// Both are indices into the mesh in which the line was begun, so it must be closed on that same
// mesh before a line in another mesh is started. closeLine clears them.
int32_t gLineLast = kMeshNone;

// Closes the open line's cycles and hands every forward half and its back half their
// faces and flags. Returns the first forward half, or -1 without an open line.
int32_t closeLine(Mesh3d& mesh, int32_t face, uint32_t flags, bool trace) {
    const int32_t first = gLineFirst, last = gLineLast;
    gLineFirst = gLineLast = kMeshNone;
    if (first == kMeshNone) return kMeshNone;
    // The forward halves were chained in order and the back halves in reverse, so each chain needs
    // one more link to become a cycle.
    edge(mesh, last).next = first;
    edge(mesh, first ^ 1).next = last ^ 1;
    // The vertex each forward half starts at is still held by its back half.
    const int32_t firstVertex = edge(mesh, first ^ 1).origin;
    int32_t h = first;
    size_t limit = walkLimit(mesh);
    for (size_t steps = 0; steps < limit; ++steps) {
        const int32_t following = edge(mesh, h).next;
        // Back halves hold start vertices until they are rewritten here. For vertices 0, 1, 2 the
        // backs hold 0, 1, 2 and end up with 1, 2, 0. The walk goes forward, so the following back
        // is still unchanged when it is read; the first one is not, hence firstVertex.
        const int32_t start = edge(mesh, h ^ 1).origin;
        const int32_t end = following == first ? firstVertex : edge(mesh, following ^ 1).origin;
        Edge3d& forward = edge(mesh, h);
        Edge3d& back = edge(mesh, h ^ 1);
        forward.face = face;
        forward.flags |= flags;
        if (trace) {
            // The forward half leaves its vertex's construction list and starts there.
            int32_t* link = &vertex(mesh, start).head;
            for (size_t k = 0; *link != kMeshNone && k < limit; ++k) {
                if (*link == h) {
                    *link = forward.origin;
                    break;
                }
                link = &edge(mesh, *link).origin;
            }
            // Without trace this assignment is left out: origin remains a link of the construction
            // list until Mesh3dClean replaces it by the vertex.
            forward.origin = start;
            back.face = face;
            forward.flags = ((forward.flags | flags) & ~kEdgeNoFace) | kEdgeTrace;
            back.flags = ((back.flags | flags) & ~kEdgeNoFace) | kEdgeTrace;
        }
        back.origin = end;
        h = following;
        if (h == first) break;
    }
    return first;
}

}  // namespace

bool Mesh3dLineIsOpen() { return gLineFirst != kMeshNone; }

// Adds the pair that starts at a. Its far end is unknown until the next vertex comes or the line
// closes, so the back half stores a for the time being. Vertices must be added in drawing order,
// and the first call opens the line.
void Mesh3dLineAddVrtx(Mesh3d& mesh, int32_t a, uint32_t flags) {
    const int32_t forward = static_cast<int32_t>(mesh.edges.size()), back = forward + 1;
    Edge3d f;
    f.next = kMeshNone;
    f.face = kMeshNone;
    f.flags = flags | kEdgeLine;
    // Until Mesh3dClean the origin of a forward half is not a vertex but the next entry in its
    // start vertex's list. Functions that read origins as vertices must wait until then.
    f.origin = vertex(mesh, a).head;  // pushed on a's construction list
    vertex(mesh, a).head = forward;
    Edge3d b;
    b.next = kMeshNone;
    b.face = kMeshNone;
    b.flags = kEdgeLine | kEdgeNoFace;
    b.origin = a;
    mesh.edges.push_back(f);
    mesh.edges.push_back(b);
    if (gLineLast != kMeshNone) {
        edge(mesh, gLineLast).next = forward;
        // The back halves run against the drawing direction, so the new one leads to the previous
        // one.
        edge(mesh, back).next = gLineLast ^ 1;
    }
    gLineLast = forward;
    if (gLineFirst == kMeshNone) gLineFirst = forward;
}

// Closes the line into a ring whose forward halves carry the face, while the back halves stay
// faceless. Without an open line it returns kMeshNone and adds no record. The result needs
// Mesh3dClean before it can be walked by vertex.
int32_t Mesh3dLineClosePoly(Mesh3d& mesh, const Poly3dAttr& record, uint32_t flags) {
    if (gLineFirst == kMeshNone) return kMeshNone;
    int32_t face = Poly3dSetFind(mesh.attributes, record);
    return closeLine(mesh, face, flags, false);
}

// Unlike a polygon, a trace gets its face on both sides and real origins at once, so Mesh3dClean
// does not see it in the construction lists. Vertex heads are not pointed at it here; Vrtx3dRelink
// can do that later.
int32_t Mesh3dLineCloseTrace(Mesh3d& mesh, const Poly3dAttr& record, uint32_t flags, bool open) {
    if (gLineFirst == kMeshNone) return kMeshNone;
    // Read before closeLine, which clears the open line.
    const int32_t last = gLineLast;
    int32_t face = Poly3dSetFind(mesh.attributes, record);
    int32_t first = closeLine(mesh, face, flags, true);
    // For an open trace A, B, C the pairs are A-B, B-C and C-A, and C-A goes. A line of one vertex
    // has the same first and last pair, so it is kept.
    if (open && first != kMeshNone && last != first) {
        // The closing pair, from the last vertex back to the first, goes: both ends dangle.
        const int32_t beforeLast = Edge3dPrev(mesh.edges, last);
        // The half arriving at the last vertex turns back into its own twin, and the twin arriving
        // at the first vertex turns into the first half. The chain becomes one cycle around both
        // sides.
        if (beforeLast != kMeshNone) edge(mesh, beforeLast).next = beforeLast ^ 1;
        edge(mesh, first ^ 1).next = first;
        release(edge(mesh, last));
        release(edge(mesh, last ^ 1));
    }
    return first;
}

// ---- Cleaning -----------------------------------------------------------------------------

namespace {

// The construction list of a vertex, in order.
std::vector<int32_t> constructionList(const Mesh3d& mesh, int32_t v) {
    std::vector<int32_t> list;
    size_t limit = walkLimit(mesh);
    for (int32_t h = vertex(mesh, v).head; h != kMeshNone && list.size() < limit; h = edge(mesh, h).origin)
        list.push_back(h);
    return list;
}

// Takes h out of v's construction list.
void leaveList(Mesh3d& mesh, int32_t v, int32_t h) {
    // h's own origin still holds its old link afterwards. The callers overwrite it with the
    // vertex, since nothing else would do so once h is off the list.
    int32_t* link = &vertex(mesh, v).head;
    size_t limit = walkLimit(mesh);
    for (size_t k = 0; *link != kMeshNone && k < limit; ++k) {
        if (*link == h) {
            *link = edge(mesh, h).origin;
            return;
        }
        link = &edge(mesh, *link).origin;
    }
}

// An edge added in both directions: h (i to d) keeps its place, h2 (d to i) becomes its twin,
// and the two faceless halves go.
void fuseOpposite(Mesh3d& mesh, int32_t h, int32_t h2, int32_t d) {
    const int32_t b = h ^ 1, b2 = h2 ^ 1;
    // All three predecessors are looked up first, because Edge3dPrev depends on links that are
    // about to change.
    const int32_t beforeH2 = Edge3dPrev(mesh.edges, h2);
    const int32_t beforeB = Edge3dPrev(mesh.edges, b);
    const int32_t beforeB2 = Edge3dPrev(mesh.edges, b2);
    // Where a reference to one of the three vanishing halves leads now: h2 lives on in b's
    // slot; what arrived before one faceless half continues with the other's successor.
    const int32_t afterB = edge(mesh, b).next, afterB2 = edge(mesh, b2).next;
    // b leaves d and b2 arrives at d, so b2's successor is another way out of d, and the same
    // holds with the roles exchanged at i. A successor may itself be a vanishing half, hence the
    // loop; when the steps run out the result is kMeshNone.
    auto target = [&](int32_t k) {
        for (int steps = 0; steps < 6; ++steps) {
            if (k == h2) return b;
            if (k == b)
                k = afterB2;
            else if (k == b2)
                k = afterB;
            else
                return k;
        }
        return kMeshNone;
    };
    // The copy is completed before slot b is overwritten, so that b's old link is still there for
    // the predecessors being redirected.
    Edge3d twin = edge(mesh, h2);
    twin.next = target(twin.next);
    twin.origin = d;
    for (int32_t before : {beforeH2, beforeB, beforeB2}) {
        // The vanishing halves need no redirecting. Writing to b here would be lost anyway when
        // the twin is stored.
        if (before == kMeshNone || before == b || before == b2 || before == h2) continue;
        edge(mesh, before).next = target(edge(mesh, before).next);
    }
    edge(mesh, b) = twin;
    release(edge(mesh, h2));
    release(edge(mesh, b2));
}

// Drops released pairs, filling each gap with the last live pair, and rewrites the
// references to the moved pairs.
void compactPairs(Mesh3d& mesh) {
    // With pairs live, gone, live, live, pair 3 fills slot 1 and three pairs remain. A next of 7
    // becomes 2 * 1 + 1 = 3, so the side within the pair is kept. Vertex heads are not rewritten,
    // which is why Mesh3dClean empties them first.
    const int32_t pairs = static_cast<int32_t>(mesh.edges.size() / 2);
    auto live = [&](int32_t k) { return edge(mesh, 2 * k).next != kMeshNone || edge(mesh, 2 * k + 1).next != kMeshNone; };
    std::vector<int32_t> moved(static_cast<size_t>(pairs));
    std::iota(moved.begin(), moved.end(), 0);
    int32_t lo = 0, hi = pairs - 1;
    for (;;) {
        while (lo < hi && live(lo)) ++lo;
        while (hi > lo && !live(hi)) --hi;
        if (lo >= hi) break;
        moved[static_cast<size_t>(hi)] = lo;
        edge(mesh, 2 * lo) = edge(mesh, 2 * hi);
        edge(mesh, 2 * lo + 1) = edge(mesh, 2 * hi + 1);
        release(edge(mesh, 2 * hi));
        release(edge(mesh, 2 * hi + 1));
        ++lo;
        --hi;
    }
    // After the exchange the live pairs stand at the front, so the first gap marks the new size.
    int32_t count = 0;
    while (count < pairs && live(count)) ++count;
    mesh.edges.resize(static_cast<size_t>(2 * count));
    for (Edge3d& e : mesh.edges)
        if (e.next != kMeshNone) e.next = 2 * moved[static_cast<size_t>(e.next / 2)] + (e.next & 1);
}

}  // namespace

// Turns freshly added lines into a mesh with real origins. It expects heads and forward origins to
// form the construction lists; heads set by Vrtx3dRelink would be misread as such lists.
// Afterwards all heads are empty, so Vrtx3dRelink or Mesh3dBinop has to set them before a ring is
// walked.
int Mesh3dClean(Mesh3d& mesh) {
    const int32_t vertexCount = static_cast<int32_t>(mesh.vertices.size());
    // 1. Zero-length edges and repeated edges leave the lists.
    for (int32_t i = 0; i < vertexCount; ++i) {
        bool again = true;
        while (again) {
            again = false;
            std::vector<int32_t> list = constructionList(mesh, i);
            std::vector<int32_t> ends;
            for (size_t n = 0; n < list.size(); ++n) {
                const int32_t h = list[n];
                const int32_t end = Edge3dEnd(mesh, h);
                if (end == i) {
                    LogWrite(kLogWarning, "Edge from and to the same vrtx[%d]", i);
                } else if (std::find(ends.begin(), ends.end(), end) != ends.end() && n + 1 < list.size()) {
                    LogWrite(kLogWarning, "Multiple edges between point[%d] and point[%d]", i, end);
                } else {
                    ends.push_back(end);
                    continue;
                }
                // The edge leaves the list but its pair stays in the mesh with a proper origin.
                // The search then starts afresh, because the copied list is out of date.
                leaveList(mesh, i, h);
                edge(mesh, h).origin = i;
                again = true;
                break;
            }
        }
    }
    // 2. An edge added in both directions becomes one pair.
    for (int32_t i = 0; i < vertexCount; ++i) {
        bool again = true;
        while (again) {
            again = false;
            for (int32_t h : constructionList(mesh, i)) {
                const int32_t d = Edge3dEnd(mesh, h);
                // Zero-length edges have no opposite to fuse with and are passed over.
                if (d < 0 || d == i) continue;
                int32_t opposite = kMeshNone;
                for (int32_t h2 : constructionList(mesh, d))
                    if (Edge3dEnd(mesh, h2) == i) {
                        opposite = h2;
                        break;
                    }
                if (opposite == kMeshNone) continue;
                // Both halves must be off their lists before fusing: h's origin becomes a vertex,
                // and h2's slot is released, so a list still passing through either would break.
                leaveList(mesh, i, h);
                leaveList(mesh, d, opposite);
                edge(mesh, h).origin = i;
                fuseOpposite(mesh, h, opposite, d);
                again = true;
                break;
            }
        }
    }
    // 3. Number the vertices; two lines through one vertex continue through it.
    for (int32_t n = 0; n < vertexCount; ++n) {
        std::vector<int32_t> list = constructionList(mesh, n);
        // This destroys the list links, so it has to come after the steps that read them. The list
        // was copied beforehand.
        for (int32_t h : list) edge(mesh, h).origin = n;
        if (list.size() == 2) {
            // Each of the two back halves arrives at n. Exchanging their successors makes each
            // line's outer side continue along the other, which joins two separate rings at n into
            // one.
            std::swap(edge(mesh, list[0] ^ 1).next, edge(mesh, list[1] ^ 1).next);
        } else if (list.size() > 2) {
            LogWrite(kLogWarning, "Multiple tears at Vrtx[%d]", n);
        }
        vertex(mesh, n).head = kMeshNone;
    }
    // 4. Compact.
    compactPairs(mesh);
    return 0;
}

// ---- Append and label ---------------------------------------------------------------------

int Mesh3dAppend(Mesh3d& destination, const Mesh3d& source) {
    // Indices are shifted by the old sizes. With 10 vertices and 12 half-edges present, source
    // half-edge 3 becomes 15 and an origin of 4 becomes 14. Half-edges come in pairs, so the shift
    // is even and h ^ 1 still finds the twin.
    const int32_t vertexBase = static_cast<int32_t>(destination.vertices.size());
    const int32_t edgeBase = static_cast<int32_t>(destination.edges.size());
    std::vector<int32_t> faces(source.attributes.records.size());
    // Face numbers go through the attribute set, so records equal to ones already present are
    // shared instead of repeated.
    for (size_t i = 0; i < faces.size(); ++i) faces[i] = Poly3dSetFind(destination.attributes, source.attributes.records[i]);
    // Copies first: the source may be the destination.
    std::vector<Vrtx3d> vertices = source.vertices;
    std::vector<Edge3d> edges = source.edges;
    for (Vrtx3d& v : vertices)
        if (v.head != kMeshNone) v.head += edgeBase;
    for (Edge3d& e : edges) {
        if (e.next != kMeshNone) e.next += edgeBase;
        // Origins are shifted as vertex indices, so the source has to be past Mesh3dClean, or
        // consist of traces.
        if (e.origin >= 0) e.origin += vertexBase;
        if (e.face >= 0 && static_cast<size_t>(e.face) < faces.size()) e.face = faces[static_cast<size_t>(e.face)];
    }
    destination.vertices.insert(destination.vertices.end(), vertices.begin(), vertices.end());
    destination.edges.insert(destination.edges.end(), edges.begin(), edges.end());
    return 0;
}

// Traces take the record as their own face. For other edges the record goes to the faceless side,
// so a polygon's surroundings receive it while its inside keeps its face.
void Mesh3dLabel(Mesh3d& mesh, const Poly3dAttr& record, uint32_t flags) {
    const int32_t r = Poly3dSetFind(mesh.attributes, record);
    for (int32_t h = 0; h < static_cast<int32_t>(mesh.edges.size()); ++h) {
        Edge3d& e = edge(mesh, h);
        if (e.next == kMeshNone || !hasFace(e)) continue;
        if (e.flags & kEdgeTrace) {
            e.face = r;
            // Exchanging the flag means a second call no longer treats the edge as a trace.
            e.flags = (e.flags & ~kEdgeTrace) | kEdgeTraceLabelled;
            continue;
        }
        Edge3d& twin = edge(mesh, h ^ 1);
        if (!hasFace(twin)) {
            twin.face = r;
            // The flags are replaced, not added to, which drops kEdgeNoFace unless the caller
            // passes it. Both sides have a face now, so the later visit to the twin changes
            // nothing.
            twin.flags = flags | kEdgeLine;
        }
    }
}

// ---- The overlay: buckets and merge rings -------------------------------------------------

namespace {

// A uniform grid of buckets over the mesh's extent: items (vertices or edge pairs) are
// registered in every cell their box touches, so that the overlay's snapping and crossing
// tests meet only nearby items.
class BucketGrid {
public:
    BucketGrid(float xmin, float ymin, float xmax, float ymax, size_t items) {
        x0_ = xmin;
        y0_ = ymin;
        double w = std::max(1e-6, double(xmax) - xmin), h = std::max(1e-6, double(ymax) - ymin);
        // Aims at four cells per item within fixed bounds. For 25 items on 100 by 100 that is 100
        // cells with sides of 10, and 11 columns and rows because the far border needs a cell too.
        double cells = std::max(1.0, std::min(4.0 * double(items), 4.0e6));
        cell_ = std::max(std::sqrt(w * h / cells), 1e-3);
        nx_ = static_cast<int>(std::min(4096.0, std::floor(w / cell_) + 1));
        ny_ = static_cast<int>(std::min(4096.0, std::floor(h / cell_) + 1));
        // If the limit of 4096 cut a count short, the cells grow until the grid spans the whole
        // extent again.
        cell_ = std::max(cell_, std::max(w / nx_, h / ny_));
        buckets_.resize(static_cast<size_t>(nx_) * static_cast<size_t>(ny_));
    }

    // Nothing is ever taken out, so an entry can outlive its edge or vertex. Users of query must
    // check that what they get is still live.
    void insert(int32_t item, double xmin, double ymin, double xmax, double ymax) {
        int i0, j0, i1, j1;
        range(xmin, ymin, xmax, ymax, &i0, &j0, &i1, &j1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) buckets_[static_cast<size_t>(j) * nx_ + i].push_back(item);
    }

    // The items registered in the cells the box touches, each once, in increasing order.
    void query(double xmin, double ymin, double xmax, double ymax, std::vector<int32_t>& out) {
        // The result replaces the previous contents of out. Sorting removes repeats from items in
        // several cells, and it makes the first match the one with the lowest index, on which
        // snapToEdges relies.
        out.clear();
        int i0, j0, i1, j1;
        range(xmin, ymin, xmax, ymax, &i0, &j0, &i1, &j1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const auto& bucket = buckets_[static_cast<size_t>(j) * nx_ + i];
                out.insert(out.end(), bucket.begin(), bucket.end());
            }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    int clampIndex(double value, double origin, int n) const {
        double c = std::floor((value - origin) / cell_);
        // Written as a negated test so that NaN also lands in cell 0. Positions outside go to the
        // border cells for insert and query alike, so they can still be found.
        if (!(c >= 0)) return 0;
        if (c >= n - 1) return n - 1;
        return static_cast<int>(c);
    }
    void range(double xmin, double ymin, double xmax, double ymax, int* i0, int* j0, int* i1, int* j1) const {
        *i0 = clampIndex(xmin, x0_, nx_);
        *i1 = clampIndex(xmax, x0_, nx_);
        *j0 = clampIndex(ymin, y0_, ny_);
        *j1 = clampIndex(ymax, y0_, ny_);
    }

    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 1, ny_ = 1;
    std::vector<std::vector<int32_t>> buckets_;
};

// Rings of vertices to be merged: circular lists (next vertex, -1 for a vertex alone),
// with a union-find beside them that answers "same ring" at once.
class MergeRings {
public:
    // Added vertices start alone, each as its own root. Must be called whenever the mesh gains
    // vertices, as appendVertex does, or find would read past the end.
    void resize(size_t n) {
        size_t old = next_.size();
        next_.resize(n, kMeshNone);
        root_.resize(n);
        for (size_t i = old; i < n; ++i) root_[i] = static_cast<int32_t>(i);
    }
    int32_t find(int32_t v) {
        while (root_[static_cast<size_t>(v)] != v) {
            // Pointing each visited entry at its grandparent shortens the path for later searches.
            root_[static_cast<size_t>(v)] = root_[static_cast<size_t>(root_[static_cast<size_t>(v)])];
            v = root_[static_cast<size_t>(v)];
        }
        return v;
    }
    bool same(int32_t a, int32_t b) { return a == b || find(a) == find(b); }
    void join(int32_t a, int32_t b) {
        // Exchanging successors joins two separate circles, but within one circle it would cut it
        // in two, so members of one ring must be turned away here.
        if (same(a, b)) return;
        // A lone vertex counts as a circle of itself. Joining 1 of the ring 1, 2 with a lone 5
        // sets 5 after 1 and 2 after 5, giving 1, 5, 2.
        int32_t na = next_[static_cast<size_t>(a)] == kMeshNone ? a : next_[static_cast<size_t>(a)];
        int32_t nb = next_[static_cast<size_t>(b)] == kMeshNone ? b : next_[static_cast<size_t>(b)];
        next_[static_cast<size_t>(a)] = nb;
        next_[static_cast<size_t>(b)] = na;
        root_[static_cast<size_t>(find(a))] = find(b);
    }
    // The members of v's ring, v first.
    std::vector<int32_t> members(int32_t v) const {
        std::vector<int32_t> out{v};
        for (int32_t w = next_[static_cast<size_t>(v)]; w != kMeshNone && w != v; w = next_[static_cast<size_t>(w)])
            out.push_back(w);
        return out;
    }
    bool alone(int32_t v) const { return next_[static_cast<size_t>(v)] == kMeshNone; }

private:
    std::vector<int32_t> next_;
    std::vector<int32_t> root_;
};

// Two half-edges of one operand are never compared (a self-overlay marks none).
bool sameOperand(const Mesh3d& mesh, int32_t a, int32_t b) {
    // The marks are set by Mesh3dBinop and copied along by Edge3dSplit, so parts of a split edge
    // still belong to their operand.
    uint32_t both = edge(mesh, a).flags & edge(mesh, b).flags;
    return (both & kEdgeFirstOperand) || (both & kEdgeSecondOperand);
}

// The overlay's working state.
struct Overlay {
    Mesh3d& mesh;
    MergeRings rings;
    BucketGrid vertexBuckets;
    BucketGrid edgeBuckets;
    std::vector<int32_t> found;

    // The grids are sized for the counts at the start; later items share the cells. The rings are
    // not sized here, so the caller resizes them before snapping.
    Overlay(Mesh3d& m, float xmin, float ymin, float xmax, float ymax)
        : mesh(m),
          vertexBuckets(xmin, ymin, xmax, ymax, m.vertices.size()),
          edgeBuckets(xmin, ymin, xmax, ymax, m.edges.size() / 2) {}

    int32_t pairCount() const { return static_cast<int32_t>(mesh.edges.size() / 2); }
    const Vrtx3d& v(int32_t i) const { return mesh.vertices[static_cast<size_t>(i)]; }

    void registerVertex(int32_t i) {
        const Vrtx3d& p = v(i);
        vertexBuckets.insert(i, p.x, p.y, p.x, p.y);
    }
    void registerPair(int32_t k) {
        const Edge3d& a = edge(mesh, 2 * k);
        const Edge3d& b = edge(mesh, 2 * k + 1);
        // A released pair has no ends and gets no entry.
        if (a.origin < 0 || b.origin < 0) return;
        const Vrtx3d& p = v(a.origin);
        const Vrtx3d& q = v(b.origin);
        edgeBuckets.insert(k, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
    }

    // Growing the vertex array can move it, so references obtained through v() must not be used
    // after this call.
    int32_t appendVertex(double x, double y, float z) {
        int32_t i = Vrtx3dAdd(mesh.vertices, 1);
        Vrtx3d& nv = mesh.vertices[static_cast<size_t>(i)];
        nv.x = static_cast<float>(x);
        nv.y = static_cast<float>(y);
        nv.z = z;
        rings.resize(mesh.vertices.size());
        return i;
    }

    // Splits pair k at vertex nv, registering the new pair.
    void split(int32_t k, int32_t nv) {
        // The new pair is the last one. Pair k keeps its old entry, made for the longer edge, so
        // queries near either part still meet it.
        Edge3dSplit(mesh, 2 * k, nv);
        registerPair(pairCount() - 1);
    }

    void snapVertices();
    void snapToEdges();
    void splitCrossings();
    void mergeRings();
};

void Overlay::snapVertices() {
    const int32_t n = static_cast<int32_t>(mesh.vertices.size());
    for (int32_t i = 0; i < n; ++i)
        if (v(i).head != kMeshNone) registerVertex(i);
    for (int32_t i = 0; i < n; ++i) {
        if (v(i).head == kMeshNone) continue;
        const Vrtx3d& a = v(i);
        // Positions are not changed here; close vertices are only put in one ring, which
        // mergeRings later collapses. Closeness therefore chains: A near B and B near C puts all
        // three together even if A and C are further apart.
        vertexBuckets.query(a.x - 1e-4, a.y - 1e-4, a.x + 1e-4, a.y + 1e-4, found);
        for (int32_t j : found) {
            // Skipping j <= i tests each pair once and leaves out the vertex itself. A vertex
            // without a head has no edges, and its operand could not be read.
            if (j <= i || v(j).head == kMeshNone) continue;
            double dx = double(v(j).x) - a.x, dy = double(v(j).y) - a.y;
            // Squared distance, so 1e-8 stands for 1e-4, the half width of the box queried above.
            if (dx * dx + dy * dy >= 1e-8) continue;
            if (sameOperand(mesh, a.head, v(j).head)) continue;
            rings.join(i, j);
        }
    }
}

void Overlay::snapToEdges() {
    // The count is read anew each round, so pairs created by splitting get their turn as well.
    for (int32_t k = 0; k < pairCount(); ++k) {
        for (;;) {
            const int32_t p = 2 * k;
            const Edge3d& e = edge(mesh, p);
            const Edge3d& t = edge(mesh, p + 1);
            // Skips released pairs, whose flags are set this way by release, along with edges that
            // have no face on either side.
            if ((e.flags & kEdgeNoFace) && (t.flags & kEdgeNoFace)) break;
            const int32_t x = e.origin, y = t.origin;
            if (x < 0 || y < 0 || x == y || rings.same(x, y)) break;
            const double x0 = v(x).x, y0 = v(x).y, dx = double(v(y).x) - x0, dy = double(v(y).y) - y0;
            const double length = std::sqrt(dx * dx + dy * dy);
            if (!(length > 0)) break;
            const double lineValue = x0 * dy - y0 * dx;
            vertexBuckets.query(std::min(x0, x0 + dx) - 1e-4, std::min(y0, y0 + dy) - 1e-4,
                                std::max(x0, x0 + dx) + 1e-4, std::max(y0, y0 + dy) + 1e-4, found);
            int32_t hit = kMeshNone;
            double hitT = 0;
            for (int32_t s : found) {
                const Vrtx3d& sv = v(s);
                if (sv.head == kMeshNone) continue;
                // The left side is the distance from the line times the length. For an edge from
                // (0, 0) to (10, 0) and a vertex at (4, 0.00005) it is 0.0005, below 0.001, so the
                // vertex counts as being on the edge, with along = 0.4.
                if (std::fabs(double(sv.x) * dy - double(sv.y) * dx - lineValue) >= 1e-4 * length) continue;
                double along = ((sv.x - x0) * dx + (sv.y - y0) * dy) / (length * length);
                if (!(along > 0 && along < 1)) continue;
                if (sameOperand(mesh, sv.head, p)) continue;
                // Also what ends the inner loop: after a split the vertex shares a ring with the
                // new end, so it cannot be hit again by either part.
                if (rings.same(s, x) || rings.same(s, y)) continue;
                hit = s;
                hitT = along;
                break;  // the lowest-index vertex that qualifies
            }
            if (hit == kMeshNone) break;
            // The new vertex sits on the edge itself, not at the vertex found. Joining the two
            // leaves it to mergeRings to settle one position and combine their edges.
            int32_t nv = appendVertex(x0 + hitT * dx, y0 + hitT * dy, kMeshVertexZ);
            split(k, nv);
            // Has to follow the split, which gives the vertex its head, because other edges ignore
            // vertices without one.
            registerVertex(nv);
            rings.join(nv, hit);
        }
    }
}

void Overlay::splitCrossings() {
    auto degenerate = [&](int32_t k) {
        const Edge3d& a = edge(mesh, 2 * k);
        const Edge3d& b = edge(mesh, 2 * k + 1);
        if ((a.flags & kEdgeNoFace) && (b.flags & kEdgeNoFace)) return true;
        if (a.origin < 0 || b.origin < 0 || a.origin == b.origin) return true;
        // Ends at equal coordinates give no line to test against, even where the vertices differ.
        return v(a.origin).x == v(b.origin).x && v(a.origin).y == v(b.origin).y;
    };
    for (int32_t k = 0; k < pairCount(); ++k) {
        if (degenerate(k)) continue;
        // Each pair is tested against higher-numbered ones. After a split pair k is shorter, and
        // the far part is a new pair with its own later turn.
        int32_t from = k + 1;
        bool again = true;
        while (again) {
            again = false;
            const int32_t pa = edge(mesh, 2 * k).origin, pb = edge(mesh, 2 * k + 1).origin;
            const double ax = v(pa).x, ay = v(pa).y, bx = v(pb).x, by = v(pb).y;
            edgeBuckets.query(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), found);
            std::vector<int32_t> candidates = found;
            for (int32_t q : candidates) {
                if (q < from || q == k || degenerate(q)) continue;
                if (sameOperand(mesh, 2 * k, 2 * q)) continue;
                const int32_t qa = edge(mesh, 2 * q).origin, qb = edge(mesh, 2 * q + 1).origin;
                // Edges that share an end, or will share one after merging, meet there already.
                // This also keeps the pair just split from being tested against k again.
                if (rings.same(qa, qb) || rings.same(pa, qa) || rings.same(pa, qb) || rings.same(pb, qa) ||
                    rings.same(pb, qb))
                    continue;
                const double cx = v(qa).x, cy = v(qa).y, ex = v(qb).x, ey = v(qb).y;
                // Each edge's ends strictly on opposite sides of the other's line.
                const double d1 = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
                const double d2 = (bx - ax) * (ey - ay) - (by - ay) * (ex - ax);
                const double d3 = (ex - cx) * (ay - cy) - (ey - cy) * (ax - cx);
                const double d4 = (ex - cx) * (by - cy) - (ey - cy) * (bx - cx);
                if (!((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0))) continue;
                if (!((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) continue;
                // The mean of the two line-intersection formulas.
                const double s = d3 / (d3 - d4), u = d1 / (d1 - d2);
                const double ix = 0.5 * ((ax + s * (bx - ax)) + (cx + u * (ex - cx)));
                const double iy = 0.5 * ((ay + s * (by - ay)) + (cy + u * (ey - cy)));
                // The product is negative between the two ends and positive outside, so the small
                // bound allows for rounding at the ends.
                auto within = [](double t, double e1, double e2) { return (t - e1) * (t - e2) <= 1e-12; };
                if (!within(ix, ax, bx) || !within(iy, ay, by) || !within(ix, cx, ex) || !within(iy, cy, ey)) continue;
                const int32_t nv = appendVertex(ix, iy, kMeshVertexZ);
                split(k, nv);
                split(q, nv);
                // The two halves arriving at the new vertex swap their continuations; the
                // reconnection puts the ring in order.
                std::swap(edge(mesh, 2 * k).next, edge(mesh, 2 * q).next);
                // Lower pairs were already tested against the longer k, so the search resumes at q
                // and not at the start.
                from = q;
                again = true;
                break;
            }
        }
    }
}

void Overlay::mergeRings() {
    // Edges whose two ends are to become one vertex go first.
    for (int32_t k = 0; k < pairCount(); ++k) {
        const Edge3d& a = edge(mesh, 2 * k);
        if (a.next == kMeshNone && edge(mesh, 2 * k + 1).next == kMeshNone) continue;
        const int32_t x = a.origin, y = edge(mesh, 2 * k + 1).origin;
        if (x < 0 || y < 0) continue;
        // Left in place, such an edge would become a loop at the merged vertex. Removing it first
        // also mends the heads that the ring joining below depends on.
        if (rings.same(x, y)) Edge3dRemove(mesh, 2 * k);
    }
    const int32_t n = static_cast<int32_t>(mesh.vertices.size());
    std::vector<char> done(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        // A vertex alone keeps its position and its edges. The done marks let each ring be handled
        // once, whichever member comes first.
        if (done[static_cast<size_t>(i)] || rings.alone(i)) continue;
        std::vector<int32_t> members = rings.members(i);
        for (int32_t m : members) done[static_cast<size_t>(m)] = 1;
        // One rotation ring out of all the members' rings.
        int32_t base = kMeshNone;
        for (int32_t m : members) {
            int32_t head = v(m).head;
            if (head == kMeshNone) continue;
            if (base == kMeshNone) {
                base = head;
                continue;
            }
            // Each member's edges form a separate ring, and exchanging the successors of one
            // arriving half from each makes one ring of two. The angular order is lost by this, so
            // Mesh3dReconnectVrtx has to follow.
            std::swap(edge(mesh, base ^ 1).next, edge(mesh, head ^ 1).next);
        }
        double sx = 0, sy = 0, sz = 0;
        for (int32_t m : members) {
            sx += v(m).x;
            sy += v(m).y;
            sz += v(m).z;
        }
        const double count = static_cast<double>(members.size());
        int32_t largest = *std::max_element(members.begin(), members.end());
        int32_t merged;
        // Either an overlay vertex among the members is reused or a new one is appended. Both
        // positions are the mean of all members.
        if (largest > mesh.firstOverlayVertex) {
            merged = largest;
            Vrtx3d& mv = mesh.vertices[static_cast<size_t>(merged)];
            mv.x = static_cast<float>(sx / count);
            mv.y = static_cast<float>(sy / count);
            mv.z = static_cast<float>(sz / count);
        } else {
            merged = appendVertex(sx / count, sy / count, static_cast<float>(sz / count));
            done.push_back(1);
        }
        // Members lose their edges before the merged vertex receives its head, because that vertex
        // may itself be a member.
        for (int32_t m : members) mesh.vertices[static_cast<size_t>(m)].head = kMeshNone;
        if (base == kMeshNone) continue;
        // Goes once around the joined ring, so every leaving half-edge starts at the merged
        // vertex.
        int32_t h = base;
        size_t limit = walkLimit(mesh);
        for (size_t steps = 0; steps < limit; ++steps) {
            edge(mesh, h).origin = merged;
            h = edge(mesh, h ^ 1).next;
            if (h == base || h == kMeshNone) break;
        }
        mesh.vertices[static_cast<size_t>(merged)].head = base;
    }
}

// Releases duplicated edges at the overlay's vertices: zero-length ones, and of two edges to
// one neighbour the one that does not separate faces (both separating: one pair takes the
// faces of both).
void removeDuplicates(Mesh3d& mesh) {
    const int32_t n = static_cast<int32_t>(mesh.vertices.size());
    for (int32_t v = mesh.firstOverlayVertex; v < n; ++v) {
        // The ring is a snapshot, and removals in the loop can release entries still to come,
        // hence the test for live ones below.
        std::vector<int32_t> ring = leavingHalfEdges(mesh, v);
        std::vector<int32_t> kept;
        for (int32_t h : ring) {
            if (!Edge3dLive(mesh, h)) continue;
            const int32_t end = Edge3dEnd(mesh, h);
            if (end == v) {
                Edge3dRemove(mesh, h);
                continue;
            }
            auto earlier = std::find_if(kept.begin(), kept.end(), [&](int32_t k) {
                return Edge3dLive(mesh, k) && Edge3dEnd(mesh, k) == end;
            });
            if (earlier == kept.end()) {
                kept.push_back(h);
                continue;
            }
            const int32_t first = *earlier;
            // With equal faces on both sides the edge lies inside one area and bounds nothing, so
            // it is the one that can go.
            const bool separatesFirst = edge(mesh, first).face != edge(mesh, first ^ 1).face;
            const bool separatesLater = edge(mesh, h).face != edge(mesh, h ^ 1).face;
            if (separatesLater && !separatesFirst) {
                Edge3dRemove(mesh, first);
                *earlier = h;
            } else if (separatesLater && separatesFirst) {
                for (int side = 0; side < 2; ++side) {
                    // Both halves run from v to the same neighbour, so matching sides have
                    // matching numbers: first goes with h and first ^ 1 with h ^ 1. A face already
                    // present is kept, and the other edge fills gaps only.
                    Edge3d& keep = edge(mesh, first ^ side);
                    const Edge3d& other = edge(mesh, h ^ side);
                    if (keep.face == kMeshNone && other.face != kMeshNone) keep.face = other.face;
                    if (keep.face != kMeshNone)
                        keep.flags &= ~kEdgeNoFace;
                    else
                        keep.flags |= kEdgeNoFace;
                }
                Edge3dRemove(mesh, h);
            } else {
                Edge3dRemove(mesh, h);
            }
        }
    }
}

}  // namespace

// ---- Reconnection and winding -------------------------------------------------------------

void Mesh3dReconnectVrtx(Mesh3d& mesh, int32_t v) {
    std::vector<int32_t> table = leavingHalfEdges(mesh, v);
    if (table.empty()) return;
    // 1. Every half-edge stands alone.
    for (int32_t h : table) {
        // Leading each arriving half straight back to its own leaving half gives rings of one.
        // Edge3dFindPlace and the splices below start from this state.
        edge(mesh, h).flags &= ~kEdgeSetAside;
        edge(mesh, h ^ 1).next = h;
    }
    // 2. Zero-length half-edges go; duplicates of an earlier half-edge are set aside.
    std::vector<std::pair<int32_t, int32_t>> duplicates;  // (set aside, its first)
    for (size_t i = 0; i < table.size(); ++i) {
        const int32_t h = table[i];
        if (!Edge3dLive(mesh, h) || (edge(mesh, h).flags & kEdgeSetAside)) continue;
        const int32_t u = Edge3dEnd(mesh, h);
        if (u == v) {
            // Both halves stand alone at this point, so no other link leads to them and they can
            // be released without mending neighbours.
            release(edge(mesh, h));
            release(edge(mesh, h ^ 1));
            continue;
        }
        for (size_t j = i + 1; j < table.size(); ++j) {
            const int32_t h2 = table[j];
            if (!Edge3dLive(mesh, h2) || (edge(mesh, h2).flags & kEdgeSetAside)) continue;
            if (!(edge(mesh, h2).flags & kEdgeLine) || Edge3dEnd(mesh, h2) != u) continue;
            edge(mesh, h2).flags |= kEdgeSetAside;
            // This link is provisional. Step 4 sets it once the first edge has its final place.
            edge(mesh, h2 ^ 1).next = h;
            duplicates.push_back({h2, h});
        }
    }
    // 3. The first half-edge heads the ring; the others find their places.
    vertex(mesh, v).head = kMeshNone;
    for (int32_t h : table) {
        if (!Edge3dLive(mesh, h) || (edge(mesh, h).flags & kEdgeSetAside)) continue;
        if (vertex(mesh, v).head == kMeshNone) {
            vertex(mesh, v).head = h;
            continue;
        }
        const int32_t place = Edge3dFindPlace(mesh, h);
        if (place == kMeshNone) {
            LogWrite(kLogWarning, "Mesh3dReconnectVrtx failed[%d]", v);
            Edge3dRemove(mesh, h);
        } else if (place != h) {
            // Splices h in behind the arriving half: if place led to j, it now leads to h, and h's
            // twin leads to j.
            edge(mesh, h ^ 1).next = edge(mesh, place).next;
            edge(mesh, place).next = h;
        }
    }
    // 4. Duplicates beside their first.
    for (const auto& [d2, h] : duplicates) {
        if (!Edge3dLive(mesh, d2)) continue;
        edge(mesh, d2).flags &= ~kEdgeSetAside;
        if (!Edge3dLive(mesh, h) || vertex(mesh, v).head == kMeshNone) {
            // Its first went: it takes a place of its own.
            edge(mesh, d2 ^ 1).next = d2;
            if (vertex(mesh, v).head == kMeshNone) {
                vertex(mesh, v).head = d2;
                continue;
            }
            const int32_t place = Edge3dFindPlace(mesh, d2);
            if (place == kMeshNone) {
                LogWrite(kLogWarning, "Mesh3dReconnectVrtx failed[%d]", v);
                Edge3dRemove(mesh, d2);
            } else if (place != d2) {
                edge(mesh, d2 ^ 1).next = edge(mesh, place).next;
                edge(mesh, place).next = d2;
            }
            continue;
        }
        // Placed after h, d2 directly follows h's twin, so these two halves border the thin strip
        // between the edges and should carry the same face. If neither side matches, d2 still goes
        // after h, unless h already leads into d2's twin.
        const bool after = edge(mesh, h ^ 1).face == edge(mesh, d2).face ||
                           (edge(mesh, h).face != edge(mesh, d2 ^ 1).face && edge(mesh, h).next != (d2 ^ 1));
        if (after) {
            const int32_t following = edge(mesh, h ^ 1).next;
            edge(mesh, h ^ 1).next = d2;
            edge(mesh, d2 ^ 1).next = following;
        } else {
            // Putting d2 before h lets d2's twin run into h. If h is alone its predecessor is its
            // own twin, and the two assignments still close the ring.
            const int32_t before = Edge3dPrev(mesh.edges, h);
            if (before != kMeshNone) edge(mesh, before).next = d2;
            edge(mesh, d2 ^ 1).next = h;
        }
    }
}

// Keeps the regions whose winding count fits w and removes the rest. Counts are doubled so that an
// edge ending exactly on the test ray can count as half: for w = 1 the target is -2, and traces
// are kept at 0. One count, taken at the end of a region's first half-edge, decides for the whole
// region.
void Mesh3dWinding(Mesh3d& mesh, int w) {
    const int target = -2 * w;
    for (Edge3d& e : mesh.edges) e.flags &= ~(kEdgeVisited | kEdgeRemove);
    const int32_t count = static_cast<int32_t>(mesh.edges.size());
    const size_t limit = walkLimit(mesh);
    std::vector<int32_t> stack, region;
    for (int32_t h = 0; h < count; ++h) {
        const Edge3d& he = edge(mesh, h);
        // Visited half-edges belong to a region that has been decided, so each region is counted
        // once.
        if (he.next == kMeshNone || !hasFace(he) || (he.flags & (kEdgeVisited | kEdgeNoFace))) continue;
        const int32_t e = Edge3dEnd(mesh, h), start = he.origin;
        if (e < 0 || start < 0) continue;
        const Vrtx3d& ev = vertex(mesh, e);
        const float f = pseudoAngle(ev.x, ev.y, vertex(mesh, start).x, vertex(mesh, start).y);
        int s = 0;
        // Around e: every leaving line half-edge with a face on one side only.
        int32_t x = h;
        for (size_t steps = 0; steps < limit; ++steps) {
            const int32_t q = edge(mesh, x).next;
            if (q == kMeshNone) break;
            const Edge3d& qe = edge(mesh, q);
            if (qe.flags & kEdgeLine) {
                const bool own = hasFace(qe), other = hasFace(edge(mesh, q ^ 1));
                const int32_t end = Edge3dEnd(mesh, q);
                if (own != other && end >= 0) {
                    float m = pseudoAngle(ev.x, ev.y, vertex(mesh, end).x, vertex(mesh, end).y);
                    if (m != 8.0f) {
                        const int t = own ? 1 : -1;
                        // Directions that differ by rounding alone are made equal, so the
                        // comparison below treats them as not greater.
                        if (std::fabs(m - f) < 1e-8f) m = f;
                        s += f > m ? -t : t;
                    }
                }
            }
            x = q ^ 1;
            if (x == h) break;
        }
        // The upward ray from e through the faceless half-edges.
        for (int32_t k = 0; k < count; ++k) {
            const Edge3d& ke = edge(mesh, k);
            // A one-sided boundary is counted through its faceless half, once per edge. Edges
            // touching e are left out because the walk around e has covered them.
            if (ke.next == kMeshNone || hasFace(ke)) continue;
            const int32_t g = ke.origin, kv = Edge3dEnd(mesh, k);
            if (g < 0 || kv < 0 || g == e || kv == e) continue;
            const Vrtx3d& gp = vertex(mesh, g);
            const Vrtx3d& kp = vertex(mesh, kv);
            const int gs = gp.x < ev.x ? -1 : gp.x > ev.x ? 1 : 0;
            const int ks = kp.x < ev.x ? -1 : kp.x > ev.x ? 1 : 0;
            if (gs == ks) continue;  // one side, or both on the ray
            double y;
            if (gs == 0)
                y = gp.y;
            else if (ks == 0)
                y = kp.y;
            else
                y = gp.y + (double(kp.y) - gp.y) * (double(ev.x) - gp.x) / (double(kp.x) - gp.x);
            // Crossings at or below e do not count. A faceless half-edge from (0, 5) to (10, 5)
            // over e at (4, 0) crosses at y = 5 and adds 2.
            if (!(ev.y < y)) continue;
            if (gs < 0 && ks > 0) s += 2;
            else if (gs > 0 && ks < 0) s -= 2;
            else if (gs == 0) s += ks > 0 ? 1 : -1;
            else s += gs < 0 ? 1 : -1;
        }
        // The connected faced region of h.
        region.clear();
        stack.assign(1, h);
        // Marked when pushed, not when popped, so no half-edge enters the stack twice.
        edge(mesh, h).flags |= kEdgeVisited;
        while (!stack.empty()) {
            const int32_t a = stack.back();
            stack.pop_back();
            region.push_back(a);
            // Spreads along the face cycle and across to the twin, but stops at faceless halves.
            // Neighbouring faces joined by shared edges therefore form one region.
            for (int32_t b : {edge(mesh, a).next, a ^ 1}) {
                if (b == kMeshNone) continue;
                Edge3d& be = edge(mesh, b);
                if (be.next == kMeshNone || !hasFace(be) || (be.flags & kEdgeVisited)) continue;
                be.flags |= kEdgeVisited;
                stack.push_back(b);
            }
        }
        for (int32_t a : region) {
            Edge3d& ae = edge(mesh, a);
            const bool keep = (ae.flags & kEdgeTrace) ? s == target + 2 : s == target;
            // Edges are only marked here. Removing them at once would change the rings and rays
            // from which later regions take their counts.
            if (!keep) ae.flags |= kEdgeRemove;
        }
    }
    for (int32_t k = 0; k < count / 2; ++k) {
        const Edge3d& a = edge(mesh, 2 * k);
        const Edge3d& b = edge(mesh, 2 * k + 1);
        if (a.next == kMeshNone && b.next == kMeshNone) continue;
        // One marked half is enough for the whole edge to go.
        if ((a.flags | b.flags) & kEdgeRemove) Edge3dRemove(mesh, 2 * k);
    }
    for (int32_t k = 0; k < count / 2; ++k) {
        const Edge3d& a = edge(mesh, 2 * k);
        const Edge3d& b = edge(mesh, 2 * k + 1);
        if (a.next == kMeshNone && b.next == kMeshNone) continue;
        // An edge whose halves lead into each other has no neighbour left at either end. Such
        // remnants are dropped, except for traces, which may consist of a single edge.
        if (!((a.flags | b.flags) & kEdgeTrace) && a.next == 2 * k + 1 && b.next == 2 * k) Edge3dRemove(mesh, 2 * k);
    }
    Vrtx3dRelink(mesh);
}

// ---- The overlay ----------------------------------------------------------------------------

int Mesh3dBinop(Mesh3d* result, Mesh3d* first, Mesh3d* second, int winding) {
    Mesh3d& r = *result;
    // 1. Operands: the edges below firstEnd are the first operand's.
    int32_t firstEnd = -1;
    if (result == first && first == second) {
        // A mesh overlaid on itself has no second operand. Without marks, sameOperand turns no
        // pair away and all its edges are tested against each other.
        firstEnd = -1;
    } else if (result == first) {
        // The size has to be taken before appending, as it is what tells the operands apart. With
        // result == second the marks are exchanged, which does not matter because they are only
        // compared for equality.
        firstEnd = static_cast<int32_t>(r.edges.size());
        Mesh3dAppend(r, *second);
    } else if (result == second) {
        firstEnd = static_cast<int32_t>(r.edges.size());
        Mesh3dAppend(r, *first);
    } else {
        r.attributes = Poly3dSet();
        r.edges.clear();
        r.vertices.clear();
        Mesh3dAppend(r, *first);
        firstEnd = static_cast<int32_t>(r.edges.size());
        Mesh3dAppend(r, *second);
    }
    // 2. Vertices made from here on belong to the overlay.
    r.firstOverlayVertex = static_cast<int32_t>(r.vertices.size());
    // 3. Operand marks and heads.
    for (int32_t h = 0; h < static_cast<int32_t>(r.edges.size()); ++h) {
        Edge3d& e = edge(r, h);
        if (e.next == kMeshNone) continue;
        // Old marks from an earlier overlay would make edges of different operands look alike.
        e.flags &= ~(kEdgeFirstOperand | kEdgeSecondOperand);
        if (firstEnd >= 0) e.flags |= h < firstEnd ? kEdgeFirstOperand : kEdgeSecondOperand;
    }
    // Heads are rebuilt because those brought along may be empty after Mesh3dClean, and snapping
    // ignores vertices without one.
    for (Vrtx3d& v : r.vertices) v.head = kMeshNone;
    for (int32_t h = 0; h < static_cast<int32_t>(r.edges.size()); ++h) {
        const Edge3d& e = edge(r, h);
        if (e.next != kMeshNone && e.origin >= 0) vertex(r, e.origin).head = h;
    }
    float xmin = HUGE_VALF, ymin = HUGE_VALF, xmax = -HUGE_VALF, ymax = -HUGE_VALF;
    for (const Vrtx3d& v : r.vertices) {
        // Coordinates that are not finite would spoil the grid's extent, so they are left out. If
        // none remain, the extent becomes a single point at zero.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        xmin = std::min(xmin, v.x);
        ymin = std::min(ymin, v.y);
        xmax = std::max(xmax, v.x);
        ymax = std::max(ymax, v.y);
    }
    if (xmin > xmax) xmin = ymin = xmax = ymax = 0;
    // The margin of 1 gives the grid a positive size even for a single point.
    Overlay overlay(r, xmin - 1, ymin - 1, xmax + 1, ymax + 1);
    overlay.rings.resize(r.vertices.size());
    for (int32_t k = 0; k < overlay.pairCount(); ++k) overlay.registerPair(k);
    // 4 to 6. Snap, split at vertices near edges, split at crossings.
    overlay.snapVertices();
    overlay.snapToEdges();
    overlay.splitCrossings();
    // 7. Merge the rings.
    overlay.mergeRings();
    // 8. Angular order at the overlay's vertices.
    for (int32_t v = r.firstOverlayVertex; v < static_cast<int32_t>(r.vertices.size()); ++v)
        if (vertex(r, v).head != kMeshNone) Mesh3dReconnectVrtx(r, v);
    // Removals during reconnection can shift heads, and the winding step may be skipped, so the
    // heads are set here for removeDuplicates.
    Vrtx3dRelink(r);
    // 9 and 10.
    if (winding != 0) Mesh3dWinding(r, winding);
    // Comes last because the winding step can remove edges and relinks the heads. With winding 0
    // no region is discarded and duplicates are the only edges still dropped.
    removeDuplicates(r);
    return 0;
}
