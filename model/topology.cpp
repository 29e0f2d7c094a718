// Surface topology: node rings, vertex arrays, fan sorting, normals and orientation.
#include "model/topology.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float kMinNormalLength = 9e-14f;
constexpr int kMaxRingNodes = 1023;
constexpr int kNormalSearchSteps = 10;
constexpr uint32_t kVertexBlock = 4096;
constexpr uint32_t kSortSpare = 1024;

// Calls visit(poly) for every polygon of the surface (in-memory form).
template <typename Visit>
void forEachPolygon(Surf* surface, Visit visit) {
    // Polygons vary in size, so they can only be reached in order. The step to the next one reads
    // the corner count after the visit, so a visitor must not change that count or move the block.
    const SurfLayout* layout = &surface->vertices.layout;
    char* poly = surface->polygons;
    if (!poly) return;
    for (int32_t p = 0; p < surface->polygonCount; ++p) {
        visit(poly);
        poly = PolyNext(poly, layout);
    }
}

void sub3(float* r, const float* a, const float* b) {
    r[0] = a[0] - b[0];
    r[1] = a[1] - b[1];
    r[2] = a[2] - b[2];
}

void cross3(float* r, const float* a, const float* b) {
    // The products go into locals first, so r may be the same array as a or b.
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    r[0] = x;
    r[1] = y;
    r[2] = z;
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float distance3(const float* a, const float* b) {
    float d[3];
    sub3(d, a, b);
    return std::sqrt(dot3(d, d));
}

// (v(next(n)) - v(n)) x (v(prev(n)) - v(n))
void cornerCross(Node* node, float* result) {
    // The length of the result is twice the area of the corner's triangle, so larger corners weigh
    // more when sums are formed. With the corner at the origin, the next one at (1,0,0) and the
    // previous one at (0,1,0), the result is (0,0,1).
    const float* at = VrtxPoint(node->vertex);
    float toNext[3], toPrev[3];
    sub3(toNext, VrtxPoint(NodeNextCorner(node)->vertex), at);
    sub3(toPrev, VrtxPoint(NodePrevCorner(node)->vertex), at);
    cross3(result, toNext, toPrev);
}

// The fan normal at a node: the corner cross products of it and every node after it in its
// ring, normalised. False when the sum is shorter than the minimum length.
bool fanNormal(Node* node, float* normal) {
    normal[0] = normal[1] = normal[2] = 0.0f;
    // An open fan ends at a null link and a closed one on returning to the start. The guard ends
    // the walk in a ring that closes on some other node. In an open fan, nodes before the starting
    // one are not counted, so the head must be passed to cover the whole fan.
    Node* at = node;
    int guard = 0;
    do {
        float c[3];
        cornerCross(at, c);
        normal[0] += c[0];
        normal[1] += c[1];
        normal[2] += c[2];
        at = at->next;
    } while (at && at != node && ++guard <= kMaxRingNodes);
    return Vec3Normalize(normal) >= kMinNormalLength;
}

// 0x00020001 becomes 0x00010002, and a second swap restores it. The unset pair 0xFFFFFFFF is
// unchanged.
void swapHalves(uint32_t* pair) { *pair = (*pair >> 16) | (*pair << 16); }

void negate3(char* at) {
    float v[3];
    std::memcpy(v, at, sizeof v);
    v[0] = -v[0];
    v[1] = -v[1];
    v[2] = -v[2];
    std::memcpy(at, v, sizeof v);
}

void reserveVertices(Surf* surface, uint32_t spare) {
    // VrtxAdd raises both capacity and count; putting the count back keeps only the room. The
    // array may move, so record addresses taken before the call can no longer be used.
    uint32_t count = surface->vertices.count;
    VrtxAdd(surface, spare);
    surface->vertices.count = count;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Nodes and vertex arrays
// ---------------------------------------------------------------------------------------

size_t NodeCreate(Node* nodes, int count, char* const* vertices, const uint16_t* codes) {
    if (count < 3) LogWrite(kLogError, "NodeCreate: Not enough nodes [%d] in a polygon", count);
    if (count > 255) LogWrite(kLogError, "NodeCreate: Too many nodes [%d] in a polygon", count);
    // For four corners, corner runs 0, 1, 2, 3 and cornersAfter runs 3, 2, 1, 0. NodeNextCorner
    // and NodePrevCorner rely on these values to wrap around, so the nodes of a polygon must stay
    // adjacent in memory.
    for (int i = 0; i < count; ++i) {
        Node* node = &nodes[i];
        node->vertex = vertices[i];
        node->edge = codes[i];
        node->corner = static_cast<uint8_t>(i);
        node->cornersAfter = static_cast<uint8_t>(count - i - 1);
        // New nodes go in right after the first node, so the ring stays closed without walking it.
        // Nodes A, B and C added in turn give A, C, B and back to A. The record's first-node
        // pointer must be null or valid beforehand, which VrtxAdd ensures.
        Node* first = VrtxFirstNode(vertices[i]);
        if (first) {
            node->next = first->next;
            first->next = node;
        } else {
            node->next = node;
            VrtxSetFirstNode(vertices[i], node);
        }
    }
    return static_cast<size_t>(count) * sizeof(Node);
}

Vrtx* VrtxCreate(Vrtx* arrays, int n) {
    if (n <= 0) LogWrite(kLogError, "VrtxCreate: Invalid number %d", n);
    if (!arrays) arrays = static_cast<Vrtx*>(MemAllocZero(sizeof(Vrtx) * static_cast<size_t>(n)));
    arrays[0].count = 0;
    arrays[0].capacity = 0;
    arrays[0].data = nullptr;
    // The whole struct is copied, so the arrays all take over the layout of the first one.
    for (int i = 1; i < n; ++i) arrays[i] = arrays[0];
    return arrays;
}

void VrtxClear(Vrtx* arrays, int n) {
    for (int i = 0; i < n; ++i) {
        // Freed whenever there is data, also for a reserved but empty array.
        if (arrays[i].data) MemFree(arrays[i].data);
        // The layout is kept, so the array can be filled again with records of the same form.
        arrays[i].data = nullptr;
        arrays[i].count = 0;
        arrays[i].capacity = 0;
    }
}

uint32_t VrtxAdd(Surf* surface, uint32_t n) {
    Vrtx* array = &surface->vertices;
    uint32_t first = array->count;
    // The sum is formed in 64 bits, so a large n cannot wrap round and pass the capacity test.
    uint64_t wanted = static_cast<uint64_t>(array->count) + n;
    if (wanted > array->capacity) {
        // Capacity goes to the next multiple of 4096 above the wanted count, so at least one
        // record stays spare: 5000 gives 8192, and so does exactly 4096.
        uint64_t capacity = (wanted / kVertexBlock + 1) * kVertexBlock;
        if (capacity > UINT32_MAX) LogWrite(kLogError, "VrtxAdd: Too many vertices %llu", (unsigned long long)wanted);
        char* old = array->data;
        size_t length = array->layout.vertexLength;
        // A new block (not realloc) so that the old one can still be compared with.
        char* fresh = static_cast<char*>(MemAlloc(static_cast<size_t>(capacity) * length));
        if (old) {
            std::memcpy(fresh, old, static_cast<size_t>(array->count) * length);
            // Node pointers are rebased while the old block still exists, and this also makes the
            // new block the array's data. Freeing the old block first would leave the nodes
            // pointing into released memory.
            VrtxMove(fresh, surface);
            MemFree(old);
        } else {
            array->data = fresh;
        }
        array->capacity = static_cast<uint32_t>(capacity);
    }
    // Records beyond the count may have been reserved earlier, so they are cleared when they are
    // really handed out.
    for (uint32_t i = 0; i < n; ++i) {
        char* record = VrtxRecord(array, first + i);
        std::memset(record, 0, array->layout.vertexLength);
        VrtxSetFirstNode(record, nullptr);
    }
    array->count = first + n;
    return first;
}

void VrtxMove(char* newData, Surf* surface) {
    if (!newData) LogWrite(kLogError, "VrtxMove, Dst == NULL");
    // Nothing is copied or freed here: the caller has already filled the new block and still owns
    // the old one.
    char* old = surface->vertices.data;
    surface->vertices.data = newData;
    if (!old || old == newData) return;
    const uintptr_t oldBase = reinterpret_cast<uintptr_t>(old);
    const uintptr_t newBase = reinterpret_cast<uintptr_t>(newData);
    const SurfLayout* layout = &surface->vertices.layout;
    // Only nodes inside the surface's polygon block are rebased; a vertex pointer kept elsewhere
    // goes stale. First-node pointers inside the records need no change, because the nodes
    // themselves do not move.
    forEachPolygon(surface, [&](char* poly) {
        Node* nodes = PolyNodes(poly, layout);
        int count = PolyCornerCount(poly);
        for (int c = 0; c < count; ++c) {
            if (!nodes[c].vertex) continue;
            // The byte offset in the array is kept: with an old base of 0x1000 and a new one of
            // 0x5000, a vertex at 0x1030 becomes 0x5030.
            uintptr_t offset = reinterpret_cast<uintptr_t>(nodes[c].vertex) - oldBase;
            nodes[c].vertex = reinterpret_cast<char*>(newBase + offset);
        }
    });
}

void VrtxNegateNormals(Vrtx* array) {
    if (!array->data || !(array->layout.flags & kSurfVertexNormal) || !array->layout.vertexNormalOffset) return;
    for (uint32_t i = 0; i < array->count; ++i) negate3(VrtxRecord(array, i) + array->layout.vertexNormalOffset);
}

// ---------------------------------------------------------------------------------------
// Fan sorting
// ---------------------------------------------------------------------------------------

int NodeSharedEdgeSort(Surf* surface, Node* firstNode) {
    // 1. Collect the ring.
    std::vector<Node*> ring;
    // The walk accepts both a closed ring, as NodeCreate builds it, and an open fan that was
    // sorted before, provided it starts at the head.
    char* vertex = firstNode->vertex;
    Node* at = firstNode;
    do {
        if (at->vertex != vertex) LogWrite(kLogError, "NodeSharedEdgeSort: Nodes shared incorrectly");
        if (static_cast<int>(ring.size()) >= kMaxRingNodes) LogWrite(kLogError, "NodeSharedEdgeSort: Max Nodes exceeded");
        ring.push_back(at);
        at = at->next;
    } while (at && at != firstNode);
    if (ring.size() == 1) {
        // A lone polygon at a vertex is an open fan of one, so the link to itself that NodeCreate
        // made is replaced by null.
        firstNode->next = nullptr;
        return 0;
    }

    // 2. Every node a chain of its own; join chains whose ends share an edge.
    struct Chain {
        // Between joins, the nodes from head to tail are linked through next and the tail's link
        // is null. Each step along the chain crosses an edge shared by two polygons.
        Node* head;
        Node* tail;
    };
    std::vector<Chain> chains;
    chains.reserve(ring.size());
    // The links can be cut now because the vector holds the whole ring. Neighbouring corners are
    // found by position in the polygon, not through these links.
    for (Node* node : ring) {
        node->next = nullptr;
        chains.push_back({node, node});
    }
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t j = 0; j < chains.size() && !joined; ++j) {
            // Two polygons wound the same way run along a shared edge in opposite directions, so
            // the corner before V in one is the corner after V in the other. Polygons V,P,Q and
            // V,Q,R share V-Q: the previous corner of the first and the next corner of the second
            // are both Q, so the second follows the first.
            const char* wanted = NodePrevCorner(chains[j].tail)->vertex;
            for (size_t m = 0; m < chains.size(); ++m) {
                if (m == j || NodeNextCorner(chains[m].head)->vertex != wanted) continue;
                chains[j].tail->next = chains[m].head;
                chains[j].tail = chains[m].tail;
                // The last chain fills the gap, and it may be chain j itself. Indices and the
                // wanted vertex are then out of date, so both loops are left and the search starts
                // again. Each join removes one chain, so the search ends.
                chains[m] = chains.back();
                chains.pop_back();
                joined = true;
                break;
            }
        }
    }

    // 3. Close or end each chain.
    for (Chain& chain : chains) {
        // The fan is closed when the outer edge of the last polygon is that of the first. With
        // V,P,Q then V,Q,R then V,R,P, both outer corners are P, so the tail links back to the
        // head.
        bool closed = NodePrevCorner(chain.tail)->vertex == NodeNextCorner(chain.head)->vertex;
        chain.tail->next = closed ? chain.head : nullptr;
    }

    // 4. The vertex's first node.
    VrtxSetFirstNode(vertex, chains[0].head);

    // 5. Split the vertex: one record per further chain.
    if (chains.size() > 1) {
        const size_t length = surface->vertices.layout.vertexLength;
        // The index is taken before VrtxAdd, because growing the array changes addresses but not
        // indices. The vertex must therefore lie in this surface's own array.
        uint32_t index = static_cast<uint32_t>((vertex - surface->vertices.data) / length);
        uint32_t added = VrtxAdd(surface, static_cast<uint32_t>(chains.size() - 1));
        vertex = VrtxRecord(&surface->vertices, index);  // the data may have moved
        for (size_t c = 1; c < chains.size(); ++c) {
            char* copy = VrtxRecord(&surface->vertices, added + static_cast<uint32_t>(c - 1));
            // The copy takes over position, normal and any further fields; only its first node
            // differs. The first chain keeps the original record.
            std::memcpy(copy, vertex, length);
            VrtxSetFirstNode(copy, chains[c].head);
            Node* node = chains[c].head;
            while (true) {
                node->vertex = copy;
                // The tail ends the loop, since a closed chain has no null link to stop at.
                if (node == chains[c].tail) break;
                node = node->next;
            }
        }
    }
    return 0;
}

void SurfSortNodes(Surf* surface) {
    Vrtx* array = &surface->vertices;
    // The count is fixed before sorting starts. Records appended by splits hold fans that are
    // already sorted, so they need no visit.
    uint32_t count = array->count;
    // Room made in advance lets most splits append without moving the array.
    reserveVertices(surface, kSortSpare);
    for (uint32_t i = 0; i < count; ++i) {
        // The record is looked up afresh each time, because a split or a reservation may have
        // moved the data.
        Node* first = VrtxFirstNode(VrtxRecord(array, i));
        if (!first) continue;
        uint32_t before = array->count;
        NodeSharedEdgeSort(surface, first);
        if (array->count != before) reserveVertices(surface, kSortSpare);
    }
}

// ---------------------------------------------------------------------------------------
// Normals
// ---------------------------------------------------------------------------------------

int NodeCalNormal(Node* node, float* normal) {
    // The fan's own normal is enough in the usual case. What follows serves a vertex whose corners
    // are degenerate, such as one with coinciding or collinear neighbours.
    if (fanNormal(node, normal)) return 0;

    float forward[3], backward[3];
    Node* forwardNode = NodeNextCorner(node);
    int steps = 0;
    // The search goes round this polygon, corner by corner, until one has a usable fan normal, and
    // gives up after ten failures. On a small polygon it may pass the same corner more than once.
    while (!fanNormal(forwardNode, forward)) {
        if (++steps >= kNormalSearchSteps) break;
        forwardNode = NodeNextCorner(forwardNode);
    }
    bool failed = steps >= kNormalSearchSteps;
    Node* backwardNode = NodePrevCorner(node);
    steps = 0;
    // The backward search runs only when the forward one succeeded, since the blend below needs
    // both normals.
    while (!failed && !fanNormal(backwardNode, backward)) {
        if (++steps >= kNormalSearchSteps) break;
        backwardNode = NodePrevCorner(backwardNode);
    }
    failed = failed || steps >= kNormalSearchSteps;
    if (!failed) {
        const float* at = VrtxPoint(node->vertex);
        float toBackward = distance3(at, VrtxPoint(backwardNode->vertex));
        float toForward = distance3(at, VrtxPoint(forwardNode->vertex));
        // If both neighbours coincide with the vertex, both weights would be 0 and the sum would
        // vanish, so they count equally.
        if (toBackward == 0.0f && toForward == 0.0f) toBackward = toForward = 1.0f;
        // Each normal is weighted by the distance to the other neighbour, so the nearer one counts
        // more. With the forward corner at distance 1 and the backward one at 3, the weights are 3
        // and 1.
        for (int i = 0; i < 3; ++i) normal[i] = forward[i] * toBackward + backward[i] * toForward;
        if (Vec3Normalize(normal) >= kMinNormalLength) return 0;
    }
    LogWrite(kLogWarning, "NodeCalNormal: zero mag normal");
    return kStatusWarning;
}

void SurfCalNormals(Surf* surface) {
    Vrtx* array = &surface->vertices;
    int offset = array->layout.vertexNormalOffset;
    if (!array->data || !offset) return;
    // The normal belongs to the record, so after SurfSortNodes has split a vertex each of its fans
    // gets a normal of its own. Records without nodes keep what they hold.
    for (uint32_t i = 0; i < array->count; ++i) {
        char* record = VrtxRecord(array, i);
        Node* first = VrtxFirstNode(record);
        if (!first) continue;
        float normal[3];
        NodeCalNormal(first, normal);
        std::memcpy(record + offset, normal, sizeof normal);
    }
}

int SurfCalPolyNormals(Surf* surface) {
    const SurfLayout* layout = &surface->vertices.layout;
    int offset = layout->polyNormalOffset;
    if (!offset) return 0;
    int result = 0;
    forEachPolygon(surface, [&](char* poly) {
        Node* nodes = PolyNodes(poly, layout);
        int count = PolyCornerCount(poly);
        float sum[3];
        // The sum starts at corner 1 and the loop goes on from corner 2 round to corner 0, so each
        // corner counts once: 1, 2, 3, 0 for a quadrilateral.
        cornerCross(&nodes[1 % count], sum);
        for (int step = 2; step <= count; ++step) {
            float term[3];
            cornerCross(&nodes[step % count], term);
            // A negative product means that this corner turns against the sum so far, as at a
            // concave corner. It is reported as a warning, but the term is still added.
            if (dot3(term, sum) < 0.0f) result = kStatusWarning;
            sum[0] += term[0];
            sum[1] += term[1];
            sum[2] += term[2];
        }
        if (Vec3Normalize(sum) == 0.0f) result = kStatusError;
        std::memcpy(poly + offset, sum, sizeof sum);
    });
    return result;
}

// ---------------------------------------------------------------------------------------
// Orientation and sides
// ---------------------------------------------------------------------------------------

void SurfFlip(Surf* surface) {
    // The bit is toggled, not set, so a second call undoes the first. The surface's own volume
    // pair and plane are left to SurfSwapSides.
    surface->state ^= kSurfStateFlipped;
    VrtxNegateNormals(&surface->vertices);
    const SurfLayout* layout = &surface->vertices.layout;
    forEachPolygon(surface, [&](char* poly) {
        if (layout->polyNormalOffset) negate3(poly + layout->polyNormalOffset);
        if (layout->polyPairOffset) {
            uint32_t pair;
            std::memcpy(&pair, poly + layout->polyPairOffset, sizeof pair);
            swapHalves(&pair);
            std::memcpy(poly + layout->polyPairOffset, &pair, sizeof pair);
        }
        Node* nodes = PolyNodes(poly, layout);
        int count = PolyCornerCount(poly);
        for (int c = 0; c < count; ++c) {
            // Only a code with exactly one side bit changes: 0x48 becomes 0x28. Codes with neither
            // or both stay, which also keeps kEdgeNone (255) intact.
            uint16_t sides = nodes[c].edge & (kEdgeFirstSide | kEdgeSecondSide);
            if (sides == kEdgeFirstSide || sides == kEdgeSecondSide)
                nodes[c].edge ^= (kEdgeFirstSide | kEdgeSecondSide);
        }
    });
}

void SurfSwapSides(Surf* surface) {
    // The state bit makes repeated calls harmless; a second negation and swap would otherwise undo
    // the first.
    if (surface->state & kSurfStateSwapped) return;
    surface->state |= kSurfStateSwapped;
    if (surface->plane) PlaneNegate(surface->plane);
    // Only surfaces of the general kind swap their pair. Lattice planes keep theirs, and
    // SurfUnswapSides tests the same bits so that the two calls cancel out.
    if ((surface->vertices.layout.flags & kSurfLatticeMask) == 0) swapHalves(&surface->volumePair);
}

void SurfUnswapSides(Surf* surface) {
    if (!(surface->state & kSurfStateSwapped)) return;
    surface->state &= ~kSurfStateSwapped;
    // Negation and swapping are each their own inverse, so the steps that swapped the sides also
    // restore them.
    if (surface->plane) PlaneNegate(surface->plane);
    if ((surface->vertices.layout.flags & kSurfLatticeMask) == 0) swapHalves(&surface->volumePair);
}

void SurfSetFlipped(Surf* surface) {
    SurfSwapSides(surface);
    // SurfSwapSides checks its own bit, but SurfFlip toggles, so the state must be tested here.
    // Calling this on a flipped surface then changes nothing.
    if (!(surface->state & kSurfStateFlipped)) SurfFlip(surface);
}

void SurfClearFlipped(Surf* surface) {
    SurfUnswapSides(surface);
    if (surface->state & kSurfStateFlipped) SurfFlip(surface);
}

void SurfSwapPolyPairs(Surf* surface) {
    const SurfLayout* layout = &surface->vertices.layout;
    // No state bit records this swap, so a caller must keep count: a second call restores the
    // pairs, and SurfFlip swaps the same ones.
    if (!layout->polyPairOffset) return;
    forEachPolygon(surface, [&](char* poly) {
        uint32_t pair;
        std::memcpy(&pair, poly + layout->polyPairOffset, sizeof pair);
        swapHalves(&pair);
        std::memcpy(poly + layout->polyPairOffset, &pair, sizeof pair);
    });
}

// ---------------------------------------------------------------------------------------
// Freeing
// ---------------------------------------------------------------------------------------

void SurfFree(Surf* surfaces, int n) {
    for (int i = 0; i < n; ++i) {
        Surf* surface = &surfaces[i];
        // The flags are saved because SurfInit clears the record. With them the surface comes back
        // empty but with the same layouts, ready to be filled again.
        uint16_t flags = surface->vertices.layout.flags;
        VrtxClear(&surface->vertices, 1);
        if (surface->plane) PlaneFree(surface->plane);
        MemFreeIf(surface->cells);
        MemFreeIf(surface->polygons);
        MemFreeIf(surface->name);
        SurfInit(surface, flags);
    }
}

void PolyFree(Surf* table, int n) {
    if (!table) return;
    SurfFree(table, n);
    // The table itself is released too, so it must be a block of its own from the allocator; for
    // surfaces embedded in another record, SurfFree alone applies.
    MemFree(table);
}
