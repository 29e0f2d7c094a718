// Surface topology: node creation, fan sorting with vertex splits, normals, flipping.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/topology.h"

namespace {

// A surface built in memory from points and polygons (vertex numbers), in the given order.
struct MemorySurface {
    // Freed by the destructor, so the struct is used as a local and never copied. Vertex data can
    // move when vertices are added; reach records through vertex() and do not keep their
    // addresses.
    Surf surf;
    // Polygon records differ in length with their corner count, so a polygon's address can't be
    // computed from its number; it is noted here while the block is filled.
    std::vector<char*> polygonStarts;

    // The default flags give every layout field the accessors below read. codes holds one inner
    // vector per polygon, with one edge code per corner, and may be shorter than polygons.
    MemorySurface(const std::vector<std::array<float, 3>>& points, const std::vector<std::vector<int>>& polygons,
                  uint16_t flags = kSurfVertexNormal | kSurfPolyNormal | kSurfPolyPair,
                  const std::vector<std::vector<uint16_t>>& codes = {}) {
        SurfInit(&surf, flags);
        // All vertices are added before any node is made. NodeCreate is given record addresses,
        // and a later addition could move the records.
        VrtxAdd(&surf, static_cast<uint32_t>(points.size()));
        for (size_t v = 0; v < points.size(); ++v) {
            float* p = VrtxPoint(VrtxRecord(&surf.vertices, static_cast<uint32_t>(v)));
            p[0] = points[v][0];
            p[1] = points[v][1];
            p[2] = points[v][2];
        }
        const SurfLayout* layout = &surf.vertices.layout;
        // The polygon block is allocated once at its exact size, so the lengths are summed first:
        // two triangles need twice PolyBytes(layout, 3).
        size_t bytes = 0;
        for (const auto& polygon : polygons) bytes += PolyBytes(layout, static_cast<int>(polygon.size()));
        surf.polygons = static_cast<char*>(MemAllocZero(bytes));
        surf.polygonCount = static_cast<int32_t>(polygons.size());
        surf.state |= kSurfStateInline;
        char* poly = surf.polygons;
        for (size_t p = 0; p < polygons.size(); ++p) {
            // The count has to be in the record before PolyNext runs below. PolyNext gets no count
            // as an argument, yet a record's length depends on it.
            PolySetCornerCount(poly, static_cast<uint16_t>(polygons[p].size()));
            // Offset 0 means the layout has no pair field. Where there is one, its halves 5 and 3
            // differ, so an exchange shows as 0x00030005.
            if (layout->polyPairOffset) {
                uint32_t pair = 0x00050003u;
                std::memcpy(poly + layout->polyPairOffset, &pair, sizeof pair);
            }
            std::vector<char*> vertices;
            // Polygons without an entry in codes get kEdgeNone at each corner. A given entry
            // replaces the whole vector and needs a code per corner, because NodeCreate sees just
            // a pointer and the corner count.
            std::vector<uint16_t> edge(polygons[p].size(), kEdgeNone);
            if (p < codes.size()) edge = codes[p];
            for (int v : polygons[p]) vertices.push_back(VrtxRecord(&surf.vertices, static_cast<uint32_t>(v)));
            NodeCreate(PolyNodes(poly, layout), static_cast<int>(polygons[p].size()), vertices.data(), edge.data());
            polygonStarts.push_back(poly);
            poly = PolyNext(poly, layout);
        }
    }
    ~MemorySurface() { SurfFree(&surf, 1); }

    // Corners count from 0 in the order the polygon was given, so node(1, 2) is the third corner
    // of the second polygon.
    Node* node(int polygon, int corner) { return PolyNodes(polygonStarts[polygon], &surf.vertices.layout) + corner; }
    // Computed from the current data pointer at each call, so it stays right after VrtxAdd has
    // moved the records.
    char* vertex(int v) { return VrtxRecord(&surf.vertices, static_cast<uint32_t>(v)); }
    // The inverse of vertex(): the byte distance from the start of the data divided by the record
    // length. With records of 40 bytes, one that starts at byte 200 is vertex 5.
    int vertexNumber(const char* record) {
        return static_cast<int>((record - surf.vertices.data) / surf.vertices.layout.vertexLength);
    }
    // Meaningful only with kSurfVertexNormal in the flags; polyNormal and polyPair depend on their
    // own flags in the same way.
    float* vertexNormal(int v) {
        return reinterpret_cast<float*>(vertex(v) + surf.vertices.layout.vertexNormalOffset);
    }
    float* polyNormal(int p) {
        return reinterpret_cast<float*>(polygonStarts[p] + surf.vertices.layout.polyNormalOffset);
    }
    uint32_t polyPair(int p) {
        uint32_t pair;
        std::memcpy(&pair, polygonStarts[p] + surf.vertices.layout.polyPairOffset, sizeof pair);
        return pair;
    }
};

// Four triangles around the centre vertex 0 of a square (corners 1..4 counter-clockwise).
const std::vector<std::array<float, 3>> kSquare = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};

}  // namespace

// Checks record lengths for the file form and the memory form of the same flags. In these cases a
// memory polygon is the file length rounded up to a multiple of 8 (20 gives 24, 16 stays), and a
// memory vertex is the file length plus 8, rounded likewise (28 gives 36, then 40).
TEST(SurfLayout, LengthsFollowTheFlags) {
    struct Case {
        uint16_t flags;
        int filePoly, fileVertex, memoryPoly, memoryVertex;
    } cases[] = {
        {0x0000, 4, 16, 8, 24},
        {0x0102, 8, 16, 8, 24},
        {0x0180, 20, 16, 24, 24},
        {0x0080, 16, 16, 16, 24},
        {0x0070, 4, 40, 8, 48},
        {0x0010, 4, 28, 8, 40},
    };
    for (const Case& c : cases) {
        SurfLayout file, memory;
        SurfLayoutCreate(&file, c.flags, 1, false);
        SurfLayoutCreate(&memory, c.flags, 1, true);
        EXPECT_EQ(file.polyLength, c.filePoly) << "file polygon record, flags " << std::hex << c.flags;
        EXPECT_EQ(file.vertexLength, c.fileVertex) << "file vertex record, flags " << std::hex << c.flags;
        EXPECT_EQ(memory.polyLength, c.memoryPoly) << "memory polygon record, flags " << std::hex << c.flags;
        EXPECT_EQ(memory.vertexLength, c.memoryVertex) << "memory vertex record, flags " << std::hex << c.flags;
    }
    // Offsets follow from the fields in front: the pair starts at byte 4 of the polygon and takes
    // 4 bytes, so the normal starts at 8. In the vertex record the normal comes after the first 16
    // bytes.
    SurfLayout layout;
    SurfLayoutCreate(&layout, 0x0190, 1, false);
    EXPECT_EQ(layout.polyPairOffset, 4);
    EXPECT_EQ(layout.polyNormalOffset, 8);
    EXPECT_EQ(layout.vertexNormalOffset, 16);
    EXPECT_EQ(SurfLayoutSet(&layout, 0x0190), 0) << "same flags: no change";
    EXPECT_EQ(SurfLayoutSet(&layout, 0xFFFF), 0) << "0xFFFF: no change";
    // Shows that 0xFFFF was taken as a request to keep the flags and was not stored.
    EXPECT_EQ(layout.flags, 0x0190);
}

// The same four triangles go in using three orders. Whatever the order, sorting has to link the
// centre's nodes into one ring and leave the vertex count alone.
TEST(Topology, ClosedFanSortsIntoOneRingInAnyOrder) {
    // Triangles (centre, a, b) counter-clockwise; inserted in a scrambled order.
    const std::vector<std::vector<int>> orders[] = {
        {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}},
        {{0, 3, 4}, {0, 1, 2}, {0, 4, 1}, {0, 2, 3}},
        {{0, 4, 1}, {0, 2, 3}, {0, 1, 2}, {0, 3, 4}},
    };
    for (const auto& polygons : orders) {
        MemorySurface s(kSquare, polygons);
        SurfSortNodes(&s.surf);
        EXPECT_EQ(s.surf.vertices.count, 5u) << "an interior vertex is not split";
        Node* first = VrtxFirstNode(s.vertex(0));
        ASSERT_NE(first, nullptr);
        // Counts moves, not nodes: the fourth move returns to first and ends the loop before the
        // increment, so four nodes give 3. The limit of 10 stops a ring that never comes back to
        // its start.
        int steps = 0;
        Node* at = first;
        do {
            ASSERT_NE(at->next, nullptr) << "a closed fan has no end";
            // The next node lies in the polygon across the edge to this node's previous corner.
            EXPECT_EQ(NodeNextCorner(at->next)->vertex, NodePrevCorner(at)->vertex);
            EXPECT_EQ(at->vertex, s.vertex(0));
            at = at->next;
        } while (at != first && ++steps < 10);
        EXPECT_EQ(steps, 3) << "four nodes in the ring";
    }
}

// The polygons are given in the reverse of fan order. Node (0,1,2) has previous corner 2, which is
// the next corner of (0,2,3), so the fan must start at the second polygon's node and end at the
// first's.
TEST(Topology, OpenFanEndsAndBoundaryVertexKeepsItsFirstNode) {
    MemorySurface s(kSquare, {{0, 2, 3}, {0, 1, 2}});
    SurfSortNodes(&s.surf);
    Node* first = VrtxFirstNode(s.vertex(0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->next, nullptr) << "an open fan ends with none";
    EXPECT_EQ(NodeNextCorner(first->next)->vertex, NodePrevCorner(first)->vertex);
    // A vertex of one polygon has a ring of one node ending in none.
    EXPECT_EQ(VrtxFirstNode(s.vertex(1))->next, nullptr);
}

TEST(Topology, BowTieSplitsTheSharedVertex) {
    // Two triangles touching only at vertex 0.
    std::vector<std::array<float, 3>> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}};
    MemorySurface s(points, {{0, 1, 2}, {0, 3, 4}});
    SurfSortNodes(&s.surf);
    // An assertion, because the lines below look for the added record, number 5.
    ASSERT_EQ(s.surf.vertices.count, 6u) << "the shared vertex is split into two records";
    Node* a = s.node(0, 0);
    Node* b = s.node(1, 0);
    EXPECT_NE(a->vertex, b->vertex) << "each fan keeps its own vertex";
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(b->next, nullptr);
    // Which of the two fans moves to the new record is left open. The test finds the one that did,
    // then checks that both records lead back to their own fan's node.
    char* copy = s.vertexNumber(a->vertex) == 5 ? a->vertex : b->vertex;
    EXPECT_EQ(s.vertexNumber(copy), 5);
    EXPECT_EQ(VrtxPoint(copy)[0], 0.0f);
    EXPECT_EQ(VrtxFirstNode(copy), copy == a->vertex ? a : b);
    EXPECT_EQ(VrtxFirstNode(s.vertex(0)), copy == a->vertex ? b : a);
}

// The largest polygon allowed, built on a unit circle. It checks that the first node counts the
// 254 corners behind it and that stepping wraps both ways between corner 0 and corner 254.
TEST(Topology, NodeCreateAcceptsUpTo255Corners) {
    std::vector<std::array<float, 3>> points;
    std::vector<int> corners;
    for (int i = 0; i < 255; ++i) {
        double angle = 2 * M_PI * i / 255;
        points.push_back({static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), 0});
        corners.push_back(i);
    }
    MemorySurface s(points, {corners});
    Node* first = s.node(0, 0);
    EXPECT_EQ(first->cornersAfter, 254);
    EXPECT_EQ(NodePrevCorner(first), s.node(0, 254));
    EXPECT_EQ(NodeNextCorner(s.node(0, 254)), first);
}

// Checks both limits on the corner count, one past the top and one below the bottom. Each call
// ends its process, so it runs in a child process and the buffers here can serve both.
TEST(TopologyDeathTest, NodeCreateRefuses256Corners) {
    // 24 bytes is the length of a memory vertex record without normals, so the 256 addresses are
    // spaced like real records.
    std::vector<char> vertexData(256 * 24, 0);
    std::vector<char*> vertices(256);
    for (int i = 0; i < 256; ++i) vertices[i] = vertexData.data() + i * 24;
    std::vector<uint16_t> codes(256, kEdgeNone);
    std::vector<Node> nodes(256);
    EXPECT_EXIT(NodeCreate(nodes.data(), 256, vertices.data(), codes.data()), ::testing::ExitedWithCode(255),
                "Error:NodeCreate: Too many nodes \\[256\\] in a polygon");
    EXPECT_EXIT(NodeCreate(nodes.data(), 2, vertices.data(), codes.data()), ::testing::ExitedWithCode(255),
                "Error:NodeCreate: Not enough nodes \\[2\\] in a polygon");
}

// The capacity stays above the count: 1 vertex gives 4096, but exactly 4096 already gives 8192.
// VrtxAdd returns the number of the first vertex it added, which is the old count.
TEST(Topology, VrtxAddGrowsInBlocksOf4096) {
    Surf surf;
    SurfInit(&surf, 0);
    EXPECT_EQ(VrtxAdd(&surf, 1), 0u);
    EXPECT_EQ(surf.vertices.capacity, 4096u);
    SurfFree(&surf, 1);
    SurfInit(&surf, 0);
    VrtxAdd(&surf, 4096);
    EXPECT_EQ(surf.vertices.capacity, 8192u);
    EXPECT_EQ(VrtxAdd(&surf, 10), 4096u);
    EXPECT_EQ(surf.vertices.count, 4106u);
    // A vertex that no polygon uses has no first node.
    EXPECT_EQ(VrtxFirstNode(VrtxRecord(&surf.vertices, 4100)), nullptr);
    SurfFree(&surf, 1);
}

// Nodes hold addresses of vertex records, so a move of the data has to correct them. Here this
// works on nodes that SurfSortNodes has not sorted.
TEST(Topology, VrtxAddRelinksNodesWhenTheDataMoves) {
    MemorySurface s(kSquare, {{0, 1, 2}, {0, 2, 3}});
    char* before = s.surf.vertices.data;
    // The five vertices sit in a block of 4096, and 5005 do not fit.
    VrtxAdd(&s.surf, 5000);  // beyond the capacity: the data moves
    ASSERT_NE(s.surf.vertices.data, before);
    EXPECT_EQ(s.node(0, 1)->vertex, s.vertex(1));
    EXPECT_EQ(s.node(1, 2)->vertex, s.vertex(3));
    // The x of vertex 3 is -1, which shows that the contents were moved along with the addresses.
    EXPECT_EQ(VrtxPoint(s.node(1, 2)->vertex)[0], -1.0f);
}

// The square lies in the xy plane with its corners counter-clockwise, so vertex and polygon
// normals must both be +z. The nodes are sorted before the vertex normals are calculated.
TEST(Topology, NormalsOfAFlatFanPointUp) {
    MemorySurface s(kSquare, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
    SurfSortNodes(&s.surf);
    SurfCalNormals(&s.surf);
    EXPECT_EQ(SurfCalPolyNormals(&s.surf), 0);
    for (int v = 0; v < 5; ++v) {
        const float* n = s.vertexNormal(v);
        EXPECT_NEAR(n[2], 1.0f, 1e-6) << "vertex " << v;
    }
    for (int p = 0; p < 4; ++p) EXPECT_NEAR(s.polyNormal(p)[2], 1.0f, 1e-6) << "polygon " << p;
}

TEST(Topology, DegenerateFanTakesItsNormalFromItsNeighbours) {
    // Vertex 0 lies on the edge between 1 and 2, so its only corner has no area; its
    // neighbours along the polygon carry the normal.
    std::vector<std::array<float, 3>> points = {{0.5f, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}};
    MemorySurface s(points, {{1, 0, 2, 3}});
    SurfSortNodes(&s.surf);
    float normal[3];
    // Corner 1 of the polygon is vertex 0, where the edges run along one line and their cross
    // product is zero. At its neighbour (0,0) the edges (0.5,0) and (0.5,1) give +0.5, hence +z,
    // and the call still reports success.
    EXPECT_EQ(NodeCalNormal(s.node(0, 1), normal), 0);
    EXPECT_NEAR(normal[2], 1.0f, 1e-6);
}

TEST(Topology, NonConvexPolygonIsReported) {
    // The dent at vertex 2 turns the other way.
    MemorySurface dented({{0, 0, 0}, {2, 0, 0}, {1, 1.5f, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3, 4}});
    // At vertex 2 the edges (-1,1.5) and (1,0.5) have cross product -2, while at vertex 1 it is
    // +3. The mixed signs give a warning and not an error.
    EXPECT_EQ(SurfCalPolyNormals(&dented.surf), kStatusWarning);
    MemorySurface convex({{0, 0, 0}, {2, 0, 0}, {2.5f, 1, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3, 4}});
    EXPECT_EQ(SurfCalPolyNormals(&convex.surf), 0);
    // Three points on one line leave no direction for a normal, which is an error and so ranks
    // above the warning for a dent.
    MemorySurface flat({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}});
    EXPECT_EQ(SurfCalPolyNormals(&flat.surf), kStatusError) << "a polygon without area";
}

// A flip reverses normals, volume pairs and edge sides. The codes cover one side bit, both,
// neither and kEdgeNone, so that a second flip is tested on each kind.
TEST(Topology, SurfFlipTwiceRestores) {
    std::vector<std::vector<uint16_t>> codes = {
        {0x20, 0x40, 0x60}, {0x28, kEdgeNone, 0x41}, {0x00, 0x10, 0x20}, {0x40, 0x40, 0x20}};
    MemorySurface s(kSquare, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}},
                    kSurfVertexNormal | kSurfPolyNormal | kSurfPolyPair, codes);
    SurfSortNodes(&s.surf);
    SurfCalNormals(&s.surf);
    SurfCalPolyNormals(&s.surf);

    SurfFlip(&s.surf);
    EXPECT_TRUE(s.surf.state & kSurfStateFlipped);
    EXPECT_NEAR(s.vertexNormal(0)[2], -1.0f, 1e-6);
    EXPECT_NEAR(s.polyNormal(1)[2], -1.0f, 1e-6);
    EXPECT_EQ(s.polyPair(0), 0x00030005u) << "volume pair halves exchanged";
    // A code with just one of the bits 0x20 and 0x40 changes to the other one and keeps its
    // remaining bits: 0x20 becomes 0x40, and 0x28 becomes 0x48. The code stays at its own corner.
    EXPECT_EQ(s.node(0, 0)->edge, 0x40);
    EXPECT_EQ(s.node(0, 1)->edge, 0x20);
    EXPECT_EQ(s.node(0, 2)->edge, 0x60) << "both side bits set: unchanged";
    EXPECT_EQ(s.node(1, 0)->edge, 0x48);
    EXPECT_EQ(s.node(1, 1)->edge, kEdgeNone) << "255 has both side bits: unchanged";

    SurfFlip(&s.surf);
    EXPECT_FALSE(s.surf.state & kSurfStateFlipped);
    EXPECT_NEAR(s.vertexNormal(0)[2], 1.0f, 1e-6);
    EXPECT_NEAR(s.polyNormal(1)[2], 1.0f, 1e-6);
    EXPECT_EQ(s.polyPair(0), 0x00050003u);
    // All twelve codes are compared with the input, including those not checked after the first
    // flip.
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(s.node(p, c)->edge, codes[p][c]) << "polygon " << p << " corner " << c;
}

// Setting the flipped state swaps the sides too, so both state bits appear together and clearing
// removes both. The plane (0,0,1,2) becomes (0,0,-1,-2) and the pair exchanges its halves.
TEST(Topology, SwapSidesNegatesThePlaneAndSwapsTheVolumePair) {
    Surf surf;
    SurfInit(&surf, 0x0002);
    surf.plane = PlaneCreate(nullptr, 1);
    *surf.plane = Plane{0, 0, 1, 2};
    surf.volumePair = 0x00070004u;
    SurfSetFlipped(&surf);
    EXPECT_EQ(surf.state & (kSurfStateSwapped | kSurfStateFlipped), kSurfStateSwapped | kSurfStateFlipped);
    EXPECT_EQ(surf.plane->c, -1.0f);
    EXPECT_EQ(surf.plane->d, -2.0f);
    EXPECT_EQ(surf.volumePair, 0x00040007u);
    // The swapped bit guards against a second negation, which would bring c back to 1.
    SurfSwapSides(&surf);  // already swapped: nothing
    EXPECT_EQ(surf.plane->c, -1.0f);
    SurfClearFlipped(&surf);
    EXPECT_EQ(surf.state & (kSurfStateSwapped | kSurfStateFlipped), 0);
    EXPECT_EQ(surf.plane->d, 2.0f);
    EXPECT_EQ(surf.volumePair, 0x00070004u);
    // A lattice plane keeps its volume pair.
    SurfLayoutSet(&surf.vertices.layout, 0x000E);
    // The swapped bit was cleared above, so this call does go through; the pair stays because of
    // the new flags and not because the swap was skipped.
    SurfSwapSides(&surf);
    EXPECT_EQ(surf.volumePair, 0x00070004u);
    SurfFree(&surf, 1);
}
