// Polygon surfaces: rings of edges that survive growth, normals with parity marks, vertex
// colouring, conformal mapping and blending; the isosurface set's ownership.
#include <gtest/gtest.h>

#include <vector>

#include "grid/ascii.h"
#include "grid/geo_space.h"
#include "grid/iso_surface.h"
#include "grid/lut.h"
#include "grid/polyhedral_surface.h"

namespace {

using Vertex = PolyhedralSurface::Vertex;
using Edge = PolyhedralSurface::Edge;

// A ring over the given new vertices with one new polygon record (normal set to a marker).
uint32_t addRing(PolyhedralSurface& surface, const std::vector<Vertex>& corners) {
    // The record comes first because its index tags the ring's edges. The -7 marker shows later
    // whether computeNormals wrote to the record.
    int32_t polygon = static_cast<int32_t>(surface.polygons.append({-7, -7, -7}));
    uint32_t first = surface.edges.appendCycle(static_cast<uint32_t>(corners.size()), polygon);
    for (size_t i = 0; i < corners.size(); ++i) {
        // Corner i goes to edge first + i. Each call appends fresh vertices, so two rings never
        // share one, even where their coordinates match.
        surface.edges[first + static_cast<uint32_t>(i)].vertex = static_cast<int32_t>(surface.vertices.append(corners[i]));
    }
    return first;
}

// The ring is built before any growth and walked afterwards. Its links are indices, not pointers,
// so they must still hold after the blocks have moved.
TEST(PolyhedralSurface, GrowthKeepsEveryReference) {
    PolyhedralSurface surface;
    uint32_t ring = addRing(surface, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    int vertexMoves = 0, edgeMoves = 0;
    for (int i = 0; i < 2000; ++i) {
        const void* block = surface.vertices.items();
        surface.vertices.append({float(i), 0, 0, 0});
        // Counts one move whenever the append has changed the block's address.
        vertexMoves += surface.vertices.items() != block;
    }
    for (int i = 0; i < 700; ++i) {
        const void* block = surface.edges.items();
        surface.edges.appendCycle(3, 0);
        edgeMoves += surface.edges.items() != block;
    }
    for (int i = 0; i < 700; ++i) surface.polygons.append({0, 0, 0});
    ASSERT_GE(vertexMoves, 2) << "the vertex block must have moved for this test to mean anything";
    ASSERT_GE(edgeMoves, 2);
    // The ring's 3 vertices plus 2000 make 2003; its 3 edges plus 700 cycles of 3 make 2103.
    EXPECT_EQ(surface.vertexCount(), 2003u);
    EXPECT_EQ(surface.edgeCount(), 2103u);
    const float expected[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    uint32_t edge = ring;
    for (int i = 0; i < 3; ++i) {
        const Vertex& v = surface.vertices[static_cast<uint32_t>(surface.edges[edge].vertex)];
        EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.value}),
                  (std::vector<float>(expected[i], expected[i] + 4)))
            << "corner " << i;
        EXPECT_EQ(surface.edges[edge].polygon, 0);
        edge = static_cast<uint32_t>(surface.edges[edge].next);
    }
    EXPECT_EQ(edge, ring) << "the ring closes after three edges";
}

TEST(PolyhedralSurface, AppendedCyclesAndTheEdgeBefore) {
    PolyhedralSurface surface;
    uint32_t single = surface.edges.appendCycle(1, 4);
    // This reference is read only before the next appendCycle, since growth may move the edge
    // block.
    const Edge& lone = surface.edges[single];
    EXPECT_EQ(lone.next, static_cast<int32_t>(single));
    EXPECT_EQ(lone.partner, static_cast<int32_t>(single));
    EXPECT_EQ(lone.vertex, PolyhedralSurface::kNone);
    EXPECT_EQ(lone.polygon, 4);
    EXPECT_EQ(lone.flags, 0);
    EXPECT_EQ(surface.edgePrev(static_cast<int32_t>(single)), static_cast<int32_t>(single));

    uint32_t first = surface.edges.appendCycle(4, 9);
    for (uint32_t i = 0; i < 4; ++i) {
        const Edge& edge = surface.edges[first + i];
        // The modulo closes the ring: for i = 3, (3 + 1) % 4 is 0, so the last edge leads to the
        // first.
        EXPECT_EQ(edge.next, static_cast<int32_t>(first + (i + 1) % 4)) << i;
        EXPECT_EQ(edge.partner, static_cast<int32_t>(first + i)) << i;
        EXPECT_EQ(edge.polygon, 9);
        // Adding 3 modulo 4 steps back by one without going negative: i = 0 gives 3, the edge
        // whose next is the first.
        EXPECT_EQ(surface.edgePrev(static_cast<int32_t>(first + i)), static_cast<int32_t>(first + (i + 3) % 4)) << i;
    }
    // A broken ring never comes back: no edge is found, and the walk ends.
    surface.edges[first + 3].next = static_cast<int32_t>(first + 1);
    // The links now run 0, 1, 2, 3, 1 and so on, never reaching edge 0 again, so edgePrev cannot
    // rely on a return to its start to end the walk.
    EXPECT_EQ(surface.edgePrev(static_cast<int32_t>(first)), PolyhedralSurface::kNone);
    EXPECT_EQ(surface.edgePrev(-1), PolyhedralSurface::kNone);
}

TEST(PolyhedralSurface, NewellNormalsWithParityMarks) {
    PolyhedralSurface surface;
    addRing(surface, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}});
    // The edge vectors from the first corner are (0, 0, 2) and (0, 3, 0); their cross product is
    // (-6, 0, 0), whose length is twice the triangle's area.
    addRing(surface, {{0, 0, 0, 0}, {0, 0, 2, 0}, {0, 3, 0, 0}});                // in the x = 0 plane
    uint32_t hidden = addRing(surface, {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}});  // a hidden ring
    for (uint32_t i = 0; i < 3; ++i) surface.edges[hidden + i].flags = PolyhedralSurface::kEdgeHidden;

    // Two passes are needed because each computeNormals call flips the parity mark: the edges
    // carry 1 after the first and 0 after the second.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Clearing both visible records keeps the second pass from succeeding on the first pass's
        // results. Record 2 keeps its marker, to show that it is skipped.
        surface.polygons[0] = surface.polygons[1] = {0, 0, 0};
        ASSERT_EQ(surface.computeNormals(), 0);
        const auto& triangle = surface.polygons[0];
        EXPECT_EQ((std::vector<float>{triangle.nx, triangle.ny, triangle.nz}), (std::vector<float>{0, 0, 1}));
        const auto& side = surface.polygons[1];
        EXPECT_EQ((std::vector<float>{side.nx, side.ny, side.nz}), (std::vector<float>{-6, 0, 0}))
            << "twice the area 3, facing -x";
        const auto& skipped = surface.polygons[2];
        EXPECT_EQ(skipped.nx, -7) << "a hidden ring keeps its record";
        uint16_t mark = pass == 0 ? 1 : 0;
        // The loop covers all nine edges, so the hidden ring's marks must flip too, although its
        // normal is not computed.
        for (uint32_t e = 0; e < surface.edgeCount(); ++e) {
            EXPECT_EQ(surface.edges[e].flags & PolyhedralSurface::kEdgeParity, mark) << "edge " << e;
        }
    }
}

TEST(PolyhedralSurface, VertexColoursAndConformalMapping) {
    PolyhedralSurface surface;
    addRing(surface, {{0, 0, 1, 0}, {1, 0, 1, 50}, {1, 1, 0.5f, 100}});

    Lut lut;
    const float values[] = {0, 100};
    const int rgb[] = {0, 0, 0, 254, 0, 254};
    ASSERT_EQ(lut.setContinuous(values, rgb, 2), 0);
    PolyhedralSurface coloured;
    addRing(coloured, {{0, 0, 0, 0}, {0, 0, 0, 50}, {0, 0, 0, 100}});
    coloured.colorVertices(lut);
    // The range 0 to 100 spreads over entries 1 to 255: value 50 lands at 1 + 0.5 * 254 = 128.
    EXPECT_EQ(coloured.vertices[0].color(), lut[1]);
    EXPECT_EQ(coloured.vertices[1].color(), lut[128]);
    EXPECT_EQ(coloured.vertices[2].color(), lut[255]);

    // A 2 x 2 x 3 grid whose base surface lies at 100 + 10 i and whose layers are 2 apart.
    GeoConform3d geometry;
    geometry.setNx(2);
    geometry.setNy(2);
    geometry.setNz(3);
    // Without conformal surfaces the call succeeds and changes nothing, so the conformal call
    // below still starts from the original z values.
    ASSERT_EQ(surface.conformVertices(geometry), 0);
    EXPECT_EQ(surface.vertices[1].z, 1.0f) << "a plain grid keeps z";
    const float base[] = {100, 110, 100, 110};
    const float spacing[] = {2, 2, 2, 2};
    geometry.setConformSurfaces(base, spacing);
    geometry.setNz(4);
    ASSERT_TRUE(geometry.isConformal()) << "setNz keeps the conformal surfaces";
    ASSERT_EQ(surface.conformVertices(geometry), 0);
    // The new z is base + z * spacing at the vertex's column: 100 + 1 * 2 = 102, 110 + 1 * 2 = 112
    // and, for z = 0.5, 110 + 0.5 * 2 = 111.
    EXPECT_FLOAT_EQ(surface.vertices[0].z, 102.0f);
    EXPECT_FLOAT_EQ(surface.vertices[1].z, 112.0f);
    EXPECT_FLOAT_EQ(surface.vertices[2].z, 111.0f);
    EXPECT_EQ(surface.vertices[2].x, 1.0f);
}

TEST(IsoSurfaceSet, ClearingDropsTheSurfacesAndKeepsTheCaps) {
    IsoSurfaceSet set;
    set.surfaceCount = 2;
    // The set owns this array, and surfaceCount must match its length, so both are set together
    // here and both are checked after clearing.
    set.surfaces.reset(new IsoSurface[2]);
    EXPECT_EQ(set.surfaces[1].threshold, HUGE_VALF);
    EXPECT_EQ(set.surfaces[1].flags, 0u);
    for (int i = 0; i < 300; ++i) set.surfaces[1].vertices.append({1, 2, 3, 0, 0, 1});
    set.surfaces[1].polygons.append({0, {0, 1, 2}});
    set.surfaces[0].cellCounts.append(-8);
    addRing(set.boxCap, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}});
    // Saved to show that clearSurfaces leaves the stamp alone.
    uint32_t stamp = set.stamp;

    set.clearSurfaces();
    EXPECT_EQ(set.surfaceCount, 0);
    EXPECT_FALSE(set.surfaces);
    EXPECT_EQ(set.boxCap.edgeCount(), 3u);
    EXPECT_EQ(set.stamp, stamp);
    // A second call finds no array and a count of zero, and must leave the set empty.
    set.clearSurfaces();
    EXPECT_EQ(set.surfaceCount, 0);

    // The cap outlives clearSurfaces, so it has to be emptied by its own clear, which drops
    // vertices, edges and polygons together.
    set.boxCap.clear();
    EXPECT_EQ(set.boxCap.vertexCount(), 0u);
    EXPECT_EQ(set.boxCap.edgeCount(), 0u);
    EXPECT_EQ(set.boxCap.polygonCount(), 0u);
    EXPECT_EQ(FileName(nullptr).text(), nullptr);
}

}  // namespace
