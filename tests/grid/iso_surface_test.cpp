// Isosurfaces without a display: thresholds from the colour table, caps on the box and on
// the present cells, bands cut into the caps, the cell walk, volumes and picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grid/cut_box.h"
#include "grid/iso_bound.h"
#include "grid/iso_surface.h"
#include "grid/lut.h"
#include "grid/ren3grd.h"
#include "grid_test_support.h"
#include "render_test_support.h"

using gridtest::fillValues;
using gridtest::MessageCapture;

namespace {

using Edge = PolyhedralSurface::Edge;

// Shown rings of a surface as lists of vertex indices (edges visited without marks).
std::vector<std::vector<int32_t>> shownRings(const PolyhedralSurface& surface) {
    std::vector<std::vector<int32_t>> rings;
    std::vector<bool> seen(surface.edges.count(), false);
    for (uint32_t e = 0; e < surface.edges.count(); ++e) {
        if (seen[e] || (surface.edges[e].flags & PolyhedralSurface::kEdgeHidden)) continue;
        std::vector<int32_t> ring;
        uint32_t at = e;
        for (uint32_t steps = 0; steps <= surface.edges.count() && !seen[at]; ++steps) {
            seen[at] = true;
            ring.push_back(surface.edges[at].vertex);
            at = static_cast<uint32_t>(surface.edges[at].next);
        }
        rings.push_back(ring);
    }
    return rings;
}

// Every edge's partner runs back along it and has it as its own partner.
testing::AssertionResult edgesPairUp(const IsoBound& cap) {
    for (uint32_t e = 0; e < cap.edges.count(); ++e) {
        int32_t p = cap.edges[e].partner;
        if (p < 0 || static_cast<uint32_t>(p) >= cap.edges.count() || p == static_cast<int32_t>(e)) {
            return testing::AssertionFailure() << "edge " << e << " has no partner";
        }
        if (cap.edges[static_cast<uint32_t>(p)].partner != static_cast<int32_t>(e)) {
            return testing::AssertionFailure() << "edge " << e << ": partner's partner differs";
        }
        if (cap.edges[static_cast<uint32_t>(p)].vertex != cap.endVertex(static_cast<int32_t>(e)) ||
            cap.endVertex(p) != cap.edges[e].vertex) {
            return testing::AssertionFailure() << "edge " << e << ": partner does not run back";
        }
    }
    return testing::AssertionSuccess();
}

// A renderer whose node values come from value(x, y, z).
void fill(Ren3grd& renderer, const std::function<float(int, int, int)>& value) {
    fillValues(renderer, value);
    renderer.values->flags |= kGridNullsStale;
}

// A continuous table over [0, 30] from blue to red, bounded as asked.
void rampLut(Lut& lut, float lower, float upper, bool invert = false) {
    const float values[2] = {0.0f, 30.0f};
    const int rgb[6] = {0, 0, 255, 255, 0, 0};
    lut.setContinuous(values, rgb, 2);
    lut.invert = invert;
    lut.setLower(lower);
    lut.setUpper(upper);
}

}  // namespace

// ---- Thresholds ---------------------------------------------------------------------------

TEST(IsoThresholds, BoundsAgainstTheValueRangeGiveThresholdsAndParities) {
    struct Case {
        const char* name;
        float lower, upper;
        bool invert;
        int count;
        std::vector<float> thresholds;
        std::vector<int> parity;
    };
    const float H = HUGE_VALF;
    const Case cases[] = {
        {"enclosing", -5, 50, false, 0, {-H, H}, {1}},
        {"enclosing, inverted", -5, 50, true, 0, {-H, H}, {0}},
        {"lower inside", 4, 50, false, 1, {-H, 4, H}, {0, 1}},
        {"upper inside", -5, 7, false, 1, {-H, 7, H}, {1, 0}},
        {"both inside", 4, 7, false, 2, {-H, 4, 7, H}, {0, 1, 0}},
        {"both inside, inverted", 4, 7, true, 2, {-H, 4, 7, H}, {1, 0, 1}},
        {"bounds at the range's ends", 0, 10, false, 0, {-H, H}, {1}},
        // Crossed or equal bounds show nothing, as the table's alpha does.
        {"crossed bounds", 7, 4, false, 0, {-H, H}, {0}},
        {"crossed bounds, inverted", 7, 4, true, 0, {-H, H}, {0}},
        {"equal bounds", 5, 5, false, 0, {-H, H}, {0}},
    };
    for (const Case& c : cases) {
        Lut lut;
        rampLut(lut, c.lower, c.upper, c.invert);
        float t[4];
        uint8_t parity[3];
        ASSERT_EQ(IsoSurfaceSet::thresholdList(lut, 0.0f, 10.0f, t, parity), c.count) << c.name;
        for (int k = 0; k < c.count + 2; ++k) EXPECT_EQ(t[k], c.thresholds[k]) << c.name << " t" << k;
        for (int k = 0; k < c.count + 1; ++k) EXPECT_EQ(parity[k], c.parity[k]) << c.name << " parity" << k;
    }
}

// ---- Caps ---------------------------------------------------------------------------------

TEST(IsoCaps, BoxFacesMeshEveryCellFaceAndACutCornerTurnsItsOctantInward) {
    Ren3grd renderer(6, 6, 6);
    fill(renderer, [](int x, int y, int z) { return static_cast<float>(x + y + z); });
    CutBox box;
    box.setRanges(1, 3, 0, 3, 1, 5);  // 2 x 3 x 4 cells
    IsoBound cap;
    ASSERT_EQ(cap.build(renderer, box), 0);
    EXPECT_EQ(shownRings(cap).size(), 12u + 12 + 8 + 8 + 6 + 6);
    EXPECT_TRUE(edgesPairUp(cap));
    EXPECT_NEAR(cap.enclosedVolume(), 24.0, 1e-9) << "outward normals";
    // Vertices carry their node values.
    for (uint32_t v = 0; v < cap.vertexCount(); ++v) {
        const PolyhedralSurface::Vertex& p = cap.vertices[v];
        ASSERT_EQ(p.value, p.x + p.y + p.z);
    }
    // The high corner octant (1 x 2 x 2 cells) cut away: its three outer faces (4 + 2 + 2
    // quads) go, its three inner faces (4 + 2 + 2) come, 4 cells less inside.
    box.ci = 2, box.cj = 1, box.ck = 3, box.corner = 7;
    ASSERT_EQ(cap.build(renderer, box), 0);
    auto rings = shownRings(cap);
    EXPECT_EQ(rings.size(), 52u);
    EXPECT_NEAR(cap.enclosedVolume(), 20.0, 1e-9);
    int inner = 0;
    for (const auto& ring : rings) {
        bool onCut = true;
        for (int32_t v : ring) {
            const PolyhedralSurface::Vertex& p = cap.vertices[static_cast<uint32_t>(v)];
            onCut &= (p.x == 2 && p.y >= 1 && p.z >= 3) || (p.y == 1 && p.x >= 2 && p.z >= 3) ||
                     (p.z == 3 && p.x >= 2 && p.y >= 1);
        }
        inner += onCut;
    }
    EXPECT_EQ(inner, 8);
    // An empty box has no cap.
    box.setRanges(1, 1, 0, 3, 1, 5);
    ASSERT_EQ(cap.build(renderer, box), 0);
    EXPECT_EQ(cap.edgeCount(), 0u);
}

TEST(IsoCaps, OneNullAnywhereSwitchesToThePresentCellBoundary) {
    struct Case {
        const char* name;
        int nullX, nullY, nullZ;  // -1: no null
        size_t quads;
        double volume;
    };
    const Case cases[] = {
        {"no null: box faces", -1, -1, -1, 24, 8.0},
        {"a null outside the box", 4, 4, 4, 24, 8.0},
        {"a null at the box's corner node", 0, 0, 0, 24, 7.0},
        {"a null in the middle", 1, 1, 1, 0, 0.0},
    };
    for (const Case& c : cases) {
        Ren3grd renderer(5, 5, 5);
        fill(renderer, [&](int x, int y, int z) {
            return x == c.nullX && y == c.nullY && z == c.nullZ ? HUGE_VALF : static_cast<float>(x);
        });
        CutBox box;
        box.setRanges(0, 2, 0, 2, 0, 2);
        IsoBound cap;
        ASSERT_EQ(cap.build(renderer, box), 0) << c.name;
        EXPECT_EQ(shownRings(cap).size(), c.quads) << c.name;
        EXPECT_NEAR(cap.enclosedVolume(), c.volume, 1e-9) << c.name;
        EXPECT_TRUE(edgesPairUp(cap)) << c.name;
        if (c.nullX >= 0) {
            // The present-cell boundary closes: no hidden boundary ring is needed.
            for (uint32_t e = 0; e < cap.edgeCount(); ++e) {
                ASSERT_FALSE(cap.edges[e].flags & PolyhedralSurface::kEdgeHidden) << c.name;
            }
        }
    }
}

TEST(IsoCaps, OpenBoundariesGetHiddenRingsAndNonManifoldEdgesAreReported) {
    // Two quads side by side: the shared edge pairs, the six outer edges get a hidden ring.
    IsoBound cap;
    for (int i = 0; i < 6; ++i) cap.vertices.append({static_cast<float>(i % 3), static_cast<float>(i / 3), 0, 0});
    cap.addQuad(0, 1, 4, 3);
    cap.addQuad(1, 2, 5, 4);
    ASSERT_EQ(cap.pairSharedEdges(), 0);
    EXPECT_TRUE(edgesPairUp(cap));
    int hidden = 0;
    for (uint32_t e = 0; e < cap.edgeCount(); ++e) {
        if (cap.edges[e].flags & PolyhedralSurface::kEdgeHidden) {
            ++hidden;
            // Hidden edges form rings among themselves.
            EXPECT_TRUE(cap.edges[static_cast<uint32_t>(cap.edges[e].next)].flags & PolyhedralSurface::kEdgeHidden);
            EXPECT_EQ(cap.edges[static_cast<uint32_t>(cap.edges[e].next)].vertex, cap.endVertex(static_cast<int32_t>(e)));
        }
    }
    EXPECT_EQ(hidden, 6);
    // Three quads on one edge: an odd number of sharers, reported; they stay unpaired.
    IsoBound fan;
    for (int i = 0; i < 8; ++i) fan.vertices.append({static_cast<float>(i), 0, 0, 0});
    fan.addQuad(0, 1, 2, 3);
    fan.addQuad(1, 0, 4, 5);
    fan.addQuad(0, 1, 6, 7);
    testing::internal::CaptureStdout();
    fan.pairSharedEdges();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "odd number of shared edges\n");
    for (uint32_t e : {0u, 4u, 8u}) EXPECT_EQ(fan.edges[e].partner, static_cast<int32_t>(e)) << "edge " << e;
}

// ---- Bands --------------------------------------------------------------------------------

namespace {

// One quad over (0,0), (1,0), (1,1), (0,1) with the given corner values.
void unitQuad(IsoBound& cap, float a, float b, float c, float d) {
    const float origin[3] = {0, 0, 0}, rowStep[3] = {0, 1, 0}, columnStep[3] = {1, 0, 0};
    const float values[4] = {a, b, d, c};  // row 0: a, b; row 1: d, c
    cap.meshFace(origin, rowStep, 1, columnStep, 1, values, 2, 1);
}

}  // namespace

TEST(IsoBands, EdgesSplitAtTheirThresholdsNearestFirst) {
    IsoBound cap;
    unitQuad(cap, 5, 1, 1, 5);
    const float H = HUGE_VALF;
    const float t[4] = {-H, 2, 4, H};
    const uint8_t shown[3] = {1, 1, 1};
    ASSERT_EQ(cap.splitBands(t, shown, 2), 0);
    // The edge from 5 to 1 along y = 0 is split at x = 0.25 (value 4) and 0.75 (value 2).
    std::vector<std::pair<float, int>> pieces;  // start x and band of the y = 0 pieces
    for (uint32_t e = 0; e < cap.edgeCount(); ++e) {
        const Edge& edge = cap.edges[e];
        if (edge.flags & PolyhedralSurface::kEdgeHidden) continue;
        const auto& start = cap.vertices[static_cast<uint32_t>(edge.vertex)];
        const auto& end = cap.vertices[static_cast<uint32_t>(cap.endVertex(static_cast<int32_t>(e)))];
        if (start.y == 0 && end.y == 0 && end.x > start.x) pieces.push_back({start.x, edge.band});
    }
    std::sort(pieces.begin(), pieces.end());
    std::vector<std::pair<float, int>> expected = {{0.0f, 2}, {0.25f, 1}, {0.75f, 0}};
    EXPECT_EQ(pieces, expected);
    EXPECT_EQ(shownRings(cap).size(), 3u) << "one chord per threshold";
    EXPECT_TRUE(edgesPairUp(cap));
    // Hiding the middle band leaves two rings.
    IsoBound hidden;
    unitQuad(hidden, 5, 1, 1, 5);
    const uint8_t outer[3] = {1, 0, 1};
    hidden.splitBands(t, outer, 2);
    EXPECT_EQ(shownRings(hidden).size(), 2u);
}

TEST(IsoBands, SaddlesAtOrAboveTheThresholdJoinTheUpperBand) {
    // A quad split along a diagonal by the threshold: one band runs across it as one ring
    // through both its corners, the other's corners are cut off apart. The upper band runs
    // across when the face's saddle lies above the threshold or exactly at it, as the
    // isosurfaces decide it (9 and 5 against 1 at 3: 6 x 2 > 2 x 2; 3.5 against 1: 0.5 x
    // 0.5 < 2 x 2). On the square face those are also the shorter chords.
    struct Case {
        float a, b, c, d;  // at (0,0), (1,0), (1,1), (0,1)
        float threshold;
        bool acJoined;  // the ring through (0,0) and (1,1), else through (1,0) and (0,1)
    };
    const Case cases[] = {
        {9, 1, 5, 1, 3, true},         {1, 9, 1, 5, 3, false},        {3.5f, 1, 3.5f, 1, 3, false},
        {1, 3.5f, 1, 3.5f, 3, true},   {1, -1, 1, -1, 0, true},       {-1, 1, -1, 1, 0, false},
        {0.5f, -0.5f, 0.5f, -0.5f, 0, true},
    };
    for (const Case& c : cases) {
        const float H = HUGE_VALF;
        const float t[3] = {-H, c.threshold, H};
        const uint8_t shown[2] = {1, 1};
        IsoBound cap;
        unitQuad(cap, c.a, c.b, c.c, c.d);
        ASSERT_EQ(cap.splitBands(t, shown, 1), 0);
        auto rings = shownRings(cap);
        int acRings = 0, bdRings = 0;
        for (const auto& ring : rings) {
            bool corner[4] = {false, false, false, false};
            for (int32_t v : ring) {
                const auto& p = cap.vertices[static_cast<uint32_t>(v)];
                for (int k = 0; k < 4; ++k) corner[k] |= p.x == (k == 1 || k == 2) && p.y == (k >= 2);
            }
            acRings += corner[0] && corner[2];
            bdRings += corner[1] && corner[3];
        }
        EXPECT_TRUE(rings.size() == 3u && acRings == (c.acJoined ? 1 : 0) && bdRings == (c.acJoined ? 0 : 1))
            << c.a << " " << c.b << " " << c.c << " " << c.d << " at " << c.threshold << ": " << rings.size()
            << " rings, " << acRings << " through (0,0) and (1,1), " << bdRings << " through (1,0) and (0,1)";
    }
    const float H = HUGE_VALF;
    const float t[3] = {-H, 3, H};
    const uint8_t shown[2] = {1, 1};
    // A plain crossing gets one chord into two rings; a vertex at a threshold lies above.
    IsoBound plain;
    unitQuad(plain, 5, 5, 1, 1);
    plain.splitBands(t, shown, 1);
    EXPECT_EQ(shownRings(plain).size(), 2u);
    IsoBound touching;
    unitQuad(touching, 3, 1, 1, 1);
    const uint8_t lowOnly[2] = {1, 0};
    touching.splitBands(t, lowOnly, 1);
    EXPECT_EQ(touching.edges[0].band, 1) << "the edge leaving the corner at 3";
    EXPECT_TRUE(touching.edges[0].flags & PolyhedralSurface::kEdgeHidden);
}

TEST(IsoBands, WithoutThresholdsTheCapIsWholeOrEmptyAndStraightRampsAddNoCut) {
    const float H = HUGE_VALF;
    const float none[2] = {-H, H};
    const uint8_t hidden[1] = {0}, shown[1] = {1};
    IsoBound empty;
    unitQuad(empty, 1, 2, 3, 4);
    empty.splitBands(none, hidden, 0);
    EXPECT_EQ(empty.edgeCount(), 0u);
    IsoBound whole;
    unitQuad(whole, 1, 2, 3, 4);
    whole.splitBands(none, shown, 0);
    EXPECT_EQ(shownRings(whole).size(), 1u);
    EXPECT_GT(whole.polygons[0].nz, 0.0f) << "normals computed";
    // Colours: a straight ramp adds nothing; a bent one adds cuts; vertices end coloured.
    Lut straight;
    rampLut(straight, -H, H);
    IsoBound ramp;
    unitQuad(ramp, 0, 30, 30, 0);
    ramp.applyBands(straight, none, shown, 0);
    EXPECT_EQ(ramp.vertexCount(), 4u);
    EXPECT_EQ(ramp.vertices[0].color(), straight[static_cast<uint32_t>(straight.indexOf(0.0f))]);
    Lut bent;
    const float values[3] = {0.0f, 15.0f, 30.0f};
    const int rgb[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    bent.setContinuous(values, rgb, 3);
    IsoBound bands;
    unitQuad(bands, 0, 30, 30, 0);
    bands.applyBands(bent, none, shown, 0);
    EXPECT_GT(bands.vertexCount(), 4u);
    EXPECT_GT(shownRings(bands).size(), 1u);
}

// ---- Extraction ---------------------------------------------------------------------------

namespace {

// Triangles of one surface extracted from a 2 x 2 x 2 grid with corner values f(corner),
// corner = dx + 2 dy + 4 dz, at threshold 0.
uint32_t cellTriangles(const float f[8]) {
    Ren3grd renderer(2, 2, 2);
    fill(renderer, [&](int x, int y, int z) { return f[x + 2 * y + 4 * z]; });
    IsoSurface surface;
    surface.extract(renderer, 0.0f);
    return surface.polygons.count();
}

// Each undirected edge of the triangles with the number of triangles that use it.
std::map<std::pair<int32_t, int32_t>, int> edgeUses(const IsoSurface& surface) {
    std::map<std::pair<int32_t, int32_t>, int> uses;
    for (uint32_t i = 0; i < surface.polygons.count(); ++i) {
        const int32_t* v = surface.polygons[i].vertex;
        for (int k = 0; k < 3; ++k) ++uses[{std::min(v[k], v[(k + 1) % 3]), std::max(v[k], v[(k + 1) % 3])}];
    }
    return uses;
}

void sphere(Ren3grd& renderer, float cx, float cy, float cz) {
    fill(renderer, [=](int x, int y, int z) {
        return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz));
    });
}

}  // namespace

TEST(IsoExtraction, SignTestNullsAndSaddles) {
    const float below[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    float f[8];
    std::copy(below, below + 8, f);
    f[5] = 0.0f;
    EXPECT_EQ(cellTriangles(f), 1u) << "a corner at the threshold counts as above: one triangle, shrunk to it";
    f[5] = -0.0f;
    EXPECT_EQ(cellTriangles(f), 1u) << "so does a corner at minus zero";
    f[5] = 0.5f;
    EXPECT_EQ(cellTriangles(f), 1u) << "one corner above: one triangle";
    f[3] = HUGE_VALF;
    EXPECT_EQ(cellTriangles(f), 0u) << "a null corner: nothing";
    // Two high corners on a diagonal of the bottom face: cut off apart while the face's
    // saddle lies below the threshold (0.1 x 0.1 < 9 x 9 for the low diagonal), joined
    // into one ring of six crossings (four triangles) when it lies above (9 x 9 > 1 x 1).
    const float apart[8] = {0.1f, -9, -9, 0.1f, -9, -9, -9, -9};
    const float together[8] = {9, -1, -1, 9, -1, -1, -1, -1};
    EXPECT_EQ(cellTriangles(apart), 2u);
    EXPECT_EQ(cellTriangles(together), 4u);
}

TEST(IsoExtraction, ASphereIsClosedCountedAndTheSameEveryRun) {
    Ren3grd renderer(12, 11, 10);
    sphere(renderer, 5.3f, 5.1f, 4.6f);
    IsoSurface surface;
    ASSERT_EQ(surface.extract(renderer, 3.7f), 0);
    ASSERT_GT(surface.polygons.count(), 100u);
    for (const auto& use : edgeUses(surface)) ASSERT_EQ(use.second, 2) << "every edge shared by two triangles";
    // Run-length counts: the cells add up, the triangles too, INT_MIN at the end.
    int64_t cells = 0, triangles = 0;
    for (uint32_t i = 0; i + 1 < surface.cellCounts.count(); ++i) {
        int32_t n = surface.cellCounts[i];
        ASSERT_NE(n, 0);
        cells += n < 0 ? -n : 1;
        triangles += n > 0 ? n : 0;
    }
    EXPECT_EQ(surface.cellCounts[surface.cellCounts.count() - 1], INT_MIN);
    EXPECT_EQ(triangles, surface.polygons.count());
    EXPECT_LE(cells, int64_t{11} * 10 * 9);
    // Normals point from the side above (outside) to the side below: inward.
    const IsoSurface::Vertex& v = surface.vertices[0];
    EXPECT_LT((v.x - 5.3f) * v.nx + (v.y - 5.1f) * v.ny + (v.z - 4.6f) * v.nz, 0.0f);
    IsoSurface again;
    again.extract(renderer, 3.7f);
    ASSERT_EQ(again.vertices.count(), surface.vertices.count());
    ASSERT_EQ(again.polygons.count(), surface.polygons.count());
    EXPECT_EQ(std::memcmp(again.vertices.items(), surface.vertices.items(), surface.vertices.count() * sizeof(IsoSurface::Vertex)), 0);
    EXPECT_EQ(std::memcmp(again.polygons.items(), surface.polygons.items(), surface.polygons.count() * sizeof(IsoSurface::Triangle)), 0);
}

TEST(IsoExtraction, BoxMovesHideTrianglesAndOnlyAChangedThresholdIsExtractedAgain) {
    Ren3grd renderer(12, 12, 12);
    sphere(renderer, 5.5f, 5.5f, 5.5f);
    rampLut(renderer.colorLut, 2.0f, 4.0f);
    ASSERT_EQ(renderer.buildIsoSurfaces(), 0);
    IsoSurfaceSet& set = *renderer.isoSurfaces;
    ASSERT_EQ(set.surfaceCount, 2);
    IsoSurface& inner = set.surfaces[0];
    IsoSurface& outer = set.surfaces[1];
    EXPECT_EQ(inner.threshold, 2.0f);
    EXPECT_EQ(outer.threshold, 4.0f);
    EXPECT_EQ(inner.flags & IsoSurface::kAboveShown, IsoSurface::kAboveShown);
    EXPECT_EQ(outer.flags & IsoSurface::kAboveShown, 0u);
    const uint32_t vertices = outer.vertices.count(), triangles = outer.polygons.count();
    auto hiddenCount = [](const IsoSurface& s) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < s.polygons.count(); ++i) n += s.polygons[i].flags & IsoSurface::kTriangleHidden;
        return n;
    };
    EXPECT_EQ(hiddenCount(outer), 0u);
    // Half the box: the same triangles, those of the other half hidden.
    renderer.cutBox.setRanges(0, 5, 0, 11, 0, 11);
    ASSERT_EQ(set.build(renderer, renderer.colorLut, renderer.cutBox), 0);
    EXPECT_EQ(outer.vertices.count(), vertices);
    EXPECT_EQ(outer.polygons.count(), triangles);
    EXPECT_GT(hiddenCount(outer), triangles / 3);
    EXPECT_LT(hiddenCount(outer), triangles * 2 / 3);
    // A new upper bound: the inner surface keeps its triangles (a marked vertex stays).
    inner.vertices[0].x = -100.0f;
    outer.vertices[0].x = -100.0f;
    renderer.colorLut.setUpper(4.5f);
    ASSERT_EQ(set.build(renderer, renderer.colorLut, renderer.cutBox), 0);
    EXPECT_EQ(inner.vertices[0].x, -100.0f);
    EXPECT_NE(outer.vertices[0].x, -100.0f);
    EXPECT_EQ(outer.threshold, 4.5f);
}

// ---- Closed surfaces ----------------------------------------------------------------------

namespace {

// Polygons as rings of vertex ids, with a position per id.
struct Mesh {
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<int32_t>> rings;

    int32_t addPoint(float x, float y, float z) {
        points.push_back({x, y, z});
        return static_cast<int32_t>(points.size() - 1);
    }
};

// The shown triangles of a surface, each facing out of the displayed band as it is drawn.
// With byIndex the surface's own vertex indices are the ids, otherwise every corner gets a
// point of its own (for merging by position).
void addTriangles(const IsoSurface& surface, bool byIndex, Mesh& mesh) {
    const int32_t base = static_cast<int32_t>(mesh.points.size());
    if (byIndex) {
        for (uint32_t i = 0; i < surface.vertices.count(); ++i) {
            mesh.addPoint(surface.vertices[i].x, surface.vertices[i].y, surface.vertices[i].z);
        }
    }
    const bool reversed = !(surface.flags & IsoSurface::kAboveShown);
    for (uint32_t t = 0; t < surface.polygons.count(); ++t) {
        if (surface.polygons[t].flags & IsoSurface::kTriangleHidden) continue;
        std::vector<int32_t> ring;
        for (int k : {0, reversed ? 2 : 1, reversed ? 1 : 2}) {
            const int32_t v = surface.polygons[t].vertex[k];
            const IsoSurface::Vertex& p = surface.vertices[static_cast<uint32_t>(v)];
            ring.push_back(byIndex ? base + v : mesh.addPoint(p.x, p.y, p.z));
        }
        mesh.rings.push_back(ring);
    }
}

void addCapRings(const IsoBound& cap, Mesh& mesh) {
    for (const std::vector<int32_t>& shown : shownRings(cap)) {
        std::vector<int32_t> ring;
        for (int32_t v : shown) {
            const PolyhedralSurface::Vertex& p = cap.vertices[static_cast<uint32_t>(v)];
            ring.push_back(mesh.addPoint(p.x, p.y, p.z));
        }
        mesh.rings.push_back(ring);
    }
}

// The ids of the points with every point within tolerance (on each axis) of an earlier one
// given that one's id.
std::vector<int32_t> mergedIds(const std::vector<std::array<float, 3>>& points, float tolerance) {
    const float cell = 1.0f / 256.0f;  // more than any tolerance used here
    std::map<std::array<int, 3>, std::vector<int32_t>> cells;
    std::vector<int32_t> ids(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const std::array<float, 3>& p = points[i];
        std::array<int, 3> at;
        for (int k = 0; k < 3; ++k) at[k] = static_cast<int>(std::floor(p[k] / cell));
        ids[i] = static_cast<int32_t>(i);
        for (int n = 0; n < 27 && ids[i] == static_cast<int32_t>(i); ++n) {
            auto found = cells.find({at[0] + n % 3 - 1, at[1] + n / 3 % 3 - 1, at[2] + n / 9 - 1});
            if (found == cells.end()) continue;
            for (int32_t j : found->second) {
                const std::array<float, 3>& q = points[static_cast<size_t>(j)];
                if (std::fabs(p[0] - q[0]) <= tolerance && std::fabs(p[1] - q[1]) <= tolerance &&
                    std::fabs(p[2] - q[2]) <= tolerance) {
                    ids[i] = j;
                    break;
                }
            }
        }
        if (ids[i] == static_cast<int32_t>(i)) cells[at].push_back(ids[i]);
    }
    return ids;
}

// How a mesh fails to be a closed, consistently oriented surface: each edge should be used
// by two rings, once in each direction. Points within tolerance are one vertex (a negative
// tolerance keeps the ids as they are). Edges in a face of the box from node 0 to node
// box[k] - 1 on each axis are left out, since a surface may end there (no box: none).
struct ClosureFaults {
    size_t edges = 0, open = 0, overShared = 0, oneWay = 0, collapsed = 0;
    bool none() const { return open == 0 && overShared == 0 && oneWay == 0 && collapsed == 0; }
};

std::ostream& operator<<(std::ostream& out, const ClosureFaults& faults) {
    return out << faults.edges << " edges: " << faults.open << " open, " << faults.overShared << " over-shared, "
               << faults.oneWay << " used twice the same way, " << faults.collapsed << " of zero length";
}

ClosureFaults closureFaults(const Mesh& mesh, float tolerance, const int* box) {
    std::vector<int32_t> ids(mesh.points.size());
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int32_t>(i);
    if (tolerance >= 0.0f) ids = mergedIds(mesh.points, tolerance);
    auto inOuterFace = [&](int32_t a, int32_t b) {
        if (box == nullptr) return false;
        const std::array<float, 3>&p = mesh.points[static_cast<size_t>(a)], &q = mesh.points[static_cast<size_t>(b)];
        for (int k = 0; k < 3; ++k) {
            const float last = static_cast<float>(box[k] - 1);
            if ((p[k] == 0.0f && q[k] == 0.0f) || (p[k] == last && q[k] == last)) return true;
        }
        return false;
    };
    ClosureFaults faults;
    std::map<std::pair<int32_t, int32_t>, std::array<int, 2>> uses;  // each way
    for (const std::vector<int32_t>& ring : mesh.rings) {
        for (size_t k = 0; k < ring.size(); ++k) {
            const int32_t a = ids[static_cast<size_t>(ring[k])];
            const int32_t b = ids[static_cast<size_t>(ring[(k + 1) % ring.size()])];
            if (a == b) {
                ++faults.collapsed;
            } else if (!inOuterFace(a, b)) {
                ++uses[{std::min(a, b), std::max(a, b)}][a < b ? 0 : 1];
            }
        }
    }
    faults.edges = uses.size();
    for (const auto& use : uses) {
        const int total = use.second[0] + use.second[1];
        faults.open += total == 1;
        faults.overShared += total > 2;
        faults.oneWay += total == 2 && use.second[0] != 1;
    }
    return faults;
}

// Pieces of a surface: sets of triangles linked through shared vertices.
int pieceCount(const IsoSurface& surface) {
    std::vector<int32_t> parent(surface.vertices.count());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int32_t>(i);
    std::function<int32_t(int32_t)> root = [&](int32_t v) {
        int32_t& up = parent[static_cast<size_t>(v)];
        return up == v ? v : up = root(up);
    };
    std::set<int32_t> used;
    for (uint32_t t = 0; t < surface.polygons.count(); ++t) {
        const int32_t* v = surface.polygons[t].vertex;
        parent[static_cast<size_t>(root(v[1]))] = root(v[0]);
        parent[static_cast<size_t>(root(v[2]))] = root(v[0]);
        used.insert(v, v + 3);
    }
    std::set<int32_t> roots;
    for (int32_t v : used) roots.insert(root(v));
    return static_cast<int>(roots.size());
}

// Node values of a small seeded generator, uniform in [low, high).
struct Noise {
    uint32_t state;
    float next(float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// A sum of six plane waves of seeded directions, lengths and phases.
std::function<float(int, int, int)> randomWaves(uint32_t seed) {
    Noise noise{seed};
    std::vector<std::array<float, 4>> waves(6);
    for (auto& wave : waves) {
        for (int k = 0; k < 3; ++k) wave[static_cast<size_t>(k)] = noise.next(-0.8f, 0.8f);
        wave[3] = noise.next(0.0f, 6.2831853f);
    }
    return [waves](int x, int y, int z) {
        float sum = 0.0f;
        for (const auto& w : waves) sum += std::sin(w[0] * x + w[1] * y + w[2] * z + w[3]);
        return sum;
    };
}

}  // namespace

TEST(IsoClosure, TwoCellsDecideTheirSharedSplitFaceAlike) {
    // Two cells side by side along an axis; the face between them has its high corners on
    // one diagonal (one of them strong, 9, one weak), its low corners (-1) on the other,
    // and every other node is low; or all of that negated. The strong and the weak corner
    // are joined across the face exactly when their product exceeds the other diagonal's,
    // 9 x weak > 1, so the surface is one tube around both or two caps, one on each, the
    // same seen from either cell.
    for (int axis = 0; axis < 3; ++axis)
        for (int diagonal = 0; diagonal < 2; ++diagonal)
            for (float sign : {1.0f, -1.0f})
                for (float weak : {0.1f, 0.2f}) {
                    int counts[3] = {2, 2, 2};
                    counts[axis] = 3;
                    Ren3grd renderer(counts[0], counts[1], counts[2]);
                    fill(renderer, [&](int x, int y, int z) {
                        const int node[3] = {x, y, z};
                        const int u = node[(axis + 1) % 3], v = node[(axis + 2) % 3];
                        if (node[axis] != 1) return -sign;
                        if (((u + v + diagonal) & 1) != 0) return -sign;
                        return sign * (u == 0 ? 9.0f : weak);
                    });
                    rampLut(renderer.colorLut, 0.0f, HUGE_VALF);
                    ASSERT_EQ(renderer.buildIsoSurfaces(), 0);
                    ASSERT_EQ(renderer.isoSurfaces->surfaceCount, 1);
                    const IsoSurface& surface = renderer.isoSurfaces->surfaces[0];
                    Mesh mesh;
                    addTriangles(surface, true, mesh);
                    const ClosureFaults faults = closureFaults(mesh, -1.0f, counts);
                    const int pieces = pieceCount(surface);
                    const bool wrong = !faults.none() || faults.edges == 0 || pieces != (9.0f * weak > 1.0f ? 1 : 2);
                    EXPECT_FALSE(wrong) << "axis " << axis << ", diagonal " << diagonal << ", sign " << sign << ", weak "
                                        << weak << ": " << faults << "; " << pieces << " piece(s)";
                }
}

TEST(IsoClosure, RingsThatCrossAFaceTwiceAreNotFannedAlongIt) {
    // Four cells of 2 x 3 x 3 nodes whose rings cross split faces twice, turned and
    // mirrored every way: a fan along such a face would give the edge between its two
    // pieces to the cells on both sides, four triangles in all.
    const float values[18] = {0.97f, 0.60f,  -0.39f, 0.69f, -0.80f, 0.30f,  -0.92f, -0.86f, -0.62f,
                              0.49f, -0.39f, 0.33f,  0.68f, -0.16f, 0.66f,  -0.20f, 0.24f,  -0.88f};
    const int size[3] = {2, 3, 3};
    int axes[3] = {0, 1, 2};  // axis k of the grid is axis axes[k] of the values
    do {
        for (int mirror = 0; mirror < 8; ++mirror) {
            int counts[3];
            for (int k = 0; k < 3; ++k) counts[k] = size[axes[k]];
            Ren3grd renderer(counts[0], counts[1], counts[2]);
            fill(renderer, [&](int x, int y, int z) {
                const int node[3] = {x, y, z};
                int source[3];
                for (int k = 0; k < 3; ++k) source[axes[k]] = (mirror >> k) & 1 ? counts[k] - 1 - node[k] : node[k];
                return values[(source[2] * 3 + source[1]) * 2 + source[0]];
            });
            rampLut(renderer.colorLut, 0.0f, HUGE_VALF);
            ASSERT_EQ(renderer.buildIsoSurfaces(), 0);
            Mesh mesh;
            addTriangles(renderer.isoSurfaces->surfaces[0], true, mesh);
            const ClosureFaults faults = closureFaults(mesh, -1.0f, counts);
            EXPECT_GT(faults.edges, 10u);
            EXPECT_TRUE(faults.none()) << "axes " << axes[0] << axes[1] << axes[2] << ", mirrored " << mirror << ": "
                                       << faults;
        }
    } while (std::next_permutation(axes, axes + 3));
}

TEST(IsoClosure, RandomFieldsCloseEdgeByEdge) {
    struct Case {
        const char* name;
        int nodes;
        std::function<float(int, int, int)> value;
        float threshold;
    };
    Noise noise{20240611u};
    const Case cases[] = {
        {"uniform noise 24^3", 24, [&noise](int, int, int) { return noise.next(-1.0f, 1.0f); }, 0.0f},
        {"random waves 48^3", 48, randomWaves(7u), 0.3f},
    };
    for (const Case& c : cases) {
        Ren3grd renderer(c.nodes, c.nodes, c.nodes);
        fill(renderer, c.value);
        rampLut(renderer.colorLut, c.threshold, HUGE_VALF);
        ASSERT_EQ(renderer.buildIsoSurfaces(), 0) << c.name;
        ASSERT_EQ(renderer.isoSurfaces->surfaceCount, 1) << c.name;
        const int box[3] = {c.nodes, c.nodes, c.nodes};
        for (bool byIndex : {true, false}) {
            Mesh mesh;
            addTriangles(renderer.isoSurfaces->surfaces[0], byIndex, mesh);
            const ClosureFaults faults = closureFaults(mesh, byIndex ? -1.0f : 0.0f, box);
            EXPECT_GT(faults.edges, 50000u) << c.name;
            EXPECT_TRUE(faults.none()) << c.name << (byIndex ? ", by vertex index: " : ", by position: ") << faults;
        }
    }
}

TEST(IsoClosure, CapsAndSurfacesCloseTheDisplayedRangeInsideTheCutBox) {
    // Noise over a cut box that ends inside the grid, so that the caps cross split cell
    // faces too: with one bound, both, or both inverted, the caps and the surfaces meet.
    struct Case {
        const char* name;
        float lower, upper;
        bool invert;
        int surfaces;
    };
    const Case cases[] = {
        {"above a lower bound", 12.0f, HUGE_VALF, false, 1},
        {"below an upper bound", -HUGE_VALF, 17.0f, false, 1},
        {"between two bounds", 11.0f, 19.0f, false, 2},
        {"outside two bounds", 11.0f, 19.0f, true, 2},
    };
    for (const Case& c : cases) {
        Ren3grd renderer(21, 21, 21);
        Noise noise{99u};
        fill(renderer, [&](int, int, int) { return noise.next(0.0f, 30.0f); });
        renderer.cutBox.setRanges(3, 17, 4, 16, 2, 18);
        rampLut(renderer.colorLut, c.lower, c.upper, c.invert);
        ASSERT_EQ(renderer.buildIsoSurfaces(), 0) << c.name;
        IsoSurfaceSet& set = *renderer.isoSurfaces;
        ASSERT_EQ(set.surfaceCount, c.surfaces) << c.name;
        Mesh mesh;
        addCapRings(set.boxCap, mesh);
        const size_t capRings = mesh.rings.size();
        for (int i = 0; i < set.surfaceCount; ++i) addTriangles(set.surfaces[i], false, mesh);
        EXPECT_GT(capRings, 500u) << c.name;
        EXPECT_GT(mesh.rings.size(), capRings + 2000u) << c.name;
        // The caps place their crossings as the surfaces do: the points match exactly.
        const ClosureFaults faults = closureFaults(mesh, 0.0f, nullptr);
        EXPECT_TRUE(faults.none()) << c.name << ": " << faults;
    }
}

namespace {

// Where ties leave a closed surface: its edges used by one ring only (open), or more than
// once but not as often each way (unbalanced). Points are merged only where they are equal.
// Ties shrink pieces of surface and cap onto a node or a cell edge, so repeated points in a
// ring are dropped and rings that enclose no area are left out.
struct TieFaults {
    size_t edges = 0, open = 0, unbalanced = 0;
    bool none() const { return open == 0 && unbalanced == 0; }
};

std::ostream& operator<<(std::ostream& out, const TieFaults& faults) {
    return out << faults.edges << " edges: " << faults.open << " open, " << faults.unbalanced << " unbalanced";
}

TieFaults tieFaults(const Mesh& mesh) {
    const std::vector<int32_t> ids = mergedIds(mesh.points, 0.0f);
    std::map<std::pair<int32_t, int32_t>, std::array<int, 2>> uses;  // each way
    for (const std::vector<int32_t>& ring : mesh.rings) {
        std::vector<int32_t> corners;
        for (int32_t v : ring) {
            const int32_t id = ids[static_cast<size_t>(v)];
            if (corners.empty() || corners.back() != id) corners.push_back(id);
        }
        while (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
        if (corners.size() < 3) continue;
        double normal[3] = {0.0, 0.0, 0.0};
        for (size_t k = 0; k < corners.size(); ++k) {
            const std::array<float, 3>& p = mesh.points[static_cast<size_t>(corners[k])];
            const std::array<float, 3>& q = mesh.points[static_cast<size_t>(corners[(k + 1) % corners.size()])];
            for (int axis = 0; axis < 3; ++axis) {
                const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                normal[axis] += (static_cast<double>(p[u]) - q[u]) * (static_cast<double>(p[w]) + q[w]);
            }
        }
        if (normal[0] == 0.0 && normal[1] == 0.0 && normal[2] == 0.0) continue;
        for (size_t k = 0; k < corners.size(); ++k) {
            const int32_t a = corners[k], b = corners[(k + 1) % corners.size()];
            ++uses[{std::min(a, b), std::max(a, b)}][a < b ? 0 : 1];
        }
    }
    TieFaults faults;
    faults.edges = uses.size();
    for (const auto& use : uses) {
        const int total = use.second[0] + use.second[1];
        faults.open += total == 1;
        faults.unbalanced += total > 1 && use.second[0] != use.second[1];
    }
    return faults;
}

// The caps and the shown triangles of a renderer's isosurfaces, built for its table.
TieFaults builtTieFaults(Ren3grd& renderer) {
    if (renderer.buildIsoSurfaces() != 0) return TieFaults{0, 1, 1};
    const IsoSurfaceSet& set = *renderer.isoSurfaces;
    Mesh mesh;
    addCapRings(set.boxCap, mesh);
    addCapRings(set.cornerCap, mesh);
    for (int i = 0; i < set.surfaceCount; ++i) {
        if (set.surfaces[i].flags & IsoSurface::kShown) addTriangles(set.surfaces[i], false, mesh);
    }
    return tieFaults(mesh);
}

}  // namespace

TEST(IsoClosure, CapsAndSurfacesMeetWhereValuesTie) {
    // Values that meet a threshold exactly: face saddles at it (corners of +-0.5 at 0, and
    // 0/1 indicator grids at 0.5) and nodes at it (integers at 1, quarters at 0.5), the
    // displayed band on either side, over the whole grid or a cut box. Caps and surfaces
    // must put every tie on the same side and every crossing at the same point.
    struct Bounds {
        const char* name;
        float lower, upper;
        bool invert;
    };
    const float H = HUGE_VALF;
    const Bounds atZero[] = {{"above 0", 0.0f, H, false}, {"below 0", -H, 0.0f, false}};
    struct Total {
        std::string name;
        size_t grids = 0, faulty = 0;
        TieFaults faults;
        std::string first;  // the first grid with faults
    };
    std::vector<Total> totals;
    auto group = [&totals](const std::string& name) {
        totals.emplace_back();
        totals.back().name = name;
    };
    auto add = [](Total& total, const TieFaults& faults, const std::string& grid) {
        ++total.grids;
        total.faults.edges += faults.edges;
        total.faults.open += faults.open;
        total.faults.unbalanced += faults.unbalanced;
        if (!faults.none() && total.faulty++ == 0) total.first = grid;
    };
    // Every pattern of +-0.5 on 2 x 2 x 2 nodes, and on 3 x 2 x 2 along each axis.
    for (int axis = -1; axis < 3; ++axis) {
        int counts[3] = {2, 2, 2};
        if (axis >= 0) counts[axis] = 3;
        const int nodes = counts[0] * counts[1] * counts[2];
        for (const Bounds& bounds : atZero) {
            group(std::string(axis < 0 ? "2x2x2" : "3x2x2 along axis " + std::to_string(axis)) + " of +-0.5, " +
                  bounds.name);
            for (int pattern = 0; pattern < (1 << nodes); ++pattern) {
                Ren3grd renderer(counts[0], counts[1], counts[2]);
                fill(renderer, [&](int x, int y, int z) {
                    return (pattern >> (x + counts[0] * (y + counts[1] * z))) & 1 ? 0.5f : -0.5f;
                });
                rampLut(renderer.colorLut, bounds.lower, bounds.upper, bounds.invert);
                add(totals.back(), builtTieFaults(renderer), "pattern " + std::to_string(pattern));
            }
        }
    }
    // Seeded 16^3 grids, whole and inside a cut box.
    struct Field {
        const char* name;
        std::function<float(Noise&)> value;
        std::vector<Bounds> bounds;
    };
    const Field fields[] = {
        {"0/1 indicator", [](Noise& noise) { return noise.next(0.0f, 1.0f) < 0.5f ? 0.0f : 1.0f; },
         {{"above 0.5", 0.5f, H, false}, {"below 0.5", -H, 0.5f, false}}},
        {"integers 0..2", [](Noise& noise) { return std::floor(noise.next(0.0f, 3.0f)); },
         {{"above 1", 1.0f, H, false}, {"below 1", -H, 1.0f, false}}},
        {"integers 0..3", [](Noise& noise) { return std::floor(noise.next(0.0f, 4.0f)); },
         {{"in [1, 2]", 1.0f, 2.0f, false}, {"outside [1, 2]", 1.0f, 2.0f, true}}},
        {"quarters 0..1", [](Noise& noise) { return std::floor(noise.next(0.0f, 5.0f)) * 0.25f; },
         {{"above 0.5", 0.5f, H, false}, {"below 0.5", -H, 0.5f, false}, {"in [0.25, 0.75]", 0.25f, 0.75f, false}}},
    };
    for (const Field& field : fields) {
        for (const Bounds& bounds : field.bounds) {
            for (bool cut : {false, true}) {
                group(std::string(field.name) + ", " + bounds.name + (cut ? ", in a cut box" : ", whole"));
                for (uint32_t seed = 1; seed <= 4; ++seed) {
                    Ren3grd renderer(16, 16, 16);
                    Noise noise{seed * 7919u};
                    fill(renderer, [&](int, int, int) { return field.value(noise); });
                    if (cut) renderer.cutBox.setRanges(3, 12, 2, 14, 4, 11);
                    rampLut(renderer.colorLut, bounds.lower, bounds.upper, bounds.invert);
                    add(totals.back(), builtTieFaults(renderer), "seed " + std::to_string(seed));
                }
            }
        }
    }
    for (const Total& total : totals) {
        EXPECT_GT(total.faults.edges, total.grids) << total.name << ": caps and surfaces expected on every grid";
        EXPECT_EQ(total.faulty, 0u) << total.name << ": " << total.faulty << " of " << total.grids
                                    << " grids fail, the first " << total.first << "; in all, of "
                                    << total.faults;
    }
}

TEST(IsoClosure, ANoisySampledBallMeasuresItsVolumeAtAnyHeight) {
    // A ball of radius 16 whose distance field carries noise of up to 1.2 cells, enough to
    // split many cell faces near its surface; the same ball low and high in a tall grid.
    // A closed surface encloses the same volume wherever it lies, within 1 % of the ball's;
    // a surface with gaps measures by the divergence theorem a volume that moves with it.
    const float radius = 16.0f;
    auto jitter = [](int x, int y, int z) {
        uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                     static_cast<uint32_t>(z) * 83492791u;
        h = (h ^ (h >> 13)) * 0x5bd1e995u;
        h ^= h >> 15;
        return 1.2f * (static_cast<float>(h & 0xFFFFFF) / 8388608.0f - 1.0f);
    };
    const double ball = 4.0 / 3.0 * M_PI * radius * radius * radius;
    std::vector<double> volumes;
    for (int height : {19, 133}) {
        Ren3grd renderer(38, 38, 153);
        fill(renderer, [&](int x, int y, int z) {
            const float dx = x - 18.7f, dy = y - 19.2f, dz = static_cast<float>(z - height) - 0.2f;
            return std::sqrt(dx * dx + dy * dy + dz * dz) + jitter(x, y, z - height);
        });
        renderer.setBox(0, 37, 0, 37, 0, 152);
        rampLut(renderer.colorLut, -HUGE_VALF, radius);
        ASSERT_EQ(renderer.buildIsoSurfaces(), 0);
        volumes.push_back(renderer.enclosedVolume());
        EXPECT_NEAR(volumes.back(), ball, 0.01 * ball) << "centre at height " << height;
    }
    EXPECT_NEAR(volumes[0], volumes[1], 1e-5 * ball) << "the same ball lower and higher";
}

// ---- Volumes and picks --------------------------------------------------------------------

TEST(IsoVolume, AWholeBoxMeasuresItsCellsAndASphereItsBall) {
    Ren3grd box(4, 5, 6);
    fill(box, [](int x, int, int) { return static_cast<float>(x); });
    box.setBox(0, 3, 0, 4, 0, 5);
    rampLut(box.colorLut, -HUGE_VALF, HUGE_VALF);
    ASSERT_EQ(box.buildIsoSurfaces(), 0);
    EXPECT_EQ(box.isoSurfaces->surfaceCount, 0);
    EXPECT_NEAR(box.enclosedVolume(), 3.0 * 4 * 5, 1e-9);

    // A ball of radius 9 nodes, nodes 0.5 apart: (4/3) pi 4.5^3 in model units.
    for (bool downward : {false, true}) {
        Ren3grd ball(25, 25, 25);
        sphere(ball, 12.2f, 11.9f, 12.1f);
        ball.setBox(0, 12, 0, 12, 0, 12);
        if (downward) ball.zUnit = GridUnit(514 | kGridUnitDownward);
        rampLut(ball.colorLut, -HUGE_VALF, 9.0f);
        ASSERT_EQ(ball.buildIsoSurfaces(), 0);
        double expected = 4.0 / 3.0 * M_PI * std::pow(4.5, 3);
        EXPECT_NEAR(ball.enclosedVolume(), expected, 0.01 * expected) << (downward ? "downward" : "upward");
        // The complement: everything beyond the ball, closed by the box cap.
        rampLut(ball.colorLut, 9.0f, HUGE_VALF);
        ASSERT_EQ(ball.buildIsoSurfaces(), 0);
        EXPECT_NEAR(ball.enclosedVolume(), 12.0 * 12 * 12 - expected, 0.01 * expected);
    }
}

TEST(IsoPick, TheNearestHitInFrontOfTheOrigin) {
    Ren3grd ball(21, 21, 21);
    sphere(ball, 10, 10, 10);
    ball.setBox(0, 20, 0, 20, 0, 20);
    rampLut(ball.colorLut, -HUGE_VALF, 6.0f);
    ASSERT_EQ(ball.buildIsoSurfaces(), 0);
    IsoSurfaceSet& set = *ball.isoSurfaces;
    struct Case {
        const char* name;
        float origin[3], direction[3];
        double t;  // HUGE_VAL: no hit
        double tolerance;
    };
    const Case cases[] = {
        {"straight down from above: the top", {10, 10, 30}, {0, 0, -1}, 14.0, 0.1},
        {"along x: the nearer of two hits", {-5, 10, 10}, {1, 0, 0}, 9.0, 0.1},
        {"obliquely", {10 - 20, 10, 10 + 20}, {1, 0, -1}, 20 - 6 / std::sqrt(2.0), 0.15},
        {"the ball behind the origin", {10, 10, 30}, {0, 0, 1}, HUGE_VAL, 0},
        {"a miss", {0, 0, 30}, {0, 0, -1}, HUGE_VAL, 0},
    };
    for (const Case& c : cases) {
        double t = set.pick(c.origin, c.direction);
        if (c.t == HUGE_VAL) {
            EXPECT_EQ(t, HUGE_VAL) << c.name;
        } else {
            EXPECT_NEAR(t, c.t, c.tolerance) << c.name;
        }
    }
    // Through the renderer, in model space with the index-space parameter.
    const double point[3] = {10, 10, 30}, down[3] = {0, 0, -2};
    EXPECT_NEAR(ball.pick(point, down), 7.0, 0.05);
}

// ---- The walk against a plain one ---------------------------------------------------------

namespace {

// The cell walk written plainly from its tables: crossings kept in a map by edge, every
// face of every cell linked by its case (a face split in two by its saddle), rings found
// from the fixed start edges and fanned from their first crossing that lies on no face the
// ring crosses twice.
struct PlainWalk {
    std::vector<IsoSurface::Vertex> vertices;
    std::vector<std::array<int32_t, 3>> triangles;
    std::vector<int32_t> counts{0};

    PlainWalk(const std::vector<float>& v, int nx, int ny, int nz, float level) {
        std::map<std::array<int, 4>, int32_t> made;
        auto at = [&](int x, int y, int z) { return v[(static_cast<size_t>(z) * ny + y) * nx + x]; };
        // Corner c = dx + 2 dy + 4 dz; edges by their two corners as the walk numbers them.
        const int edgeCorners[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        auto edgeOf = [&](int a, int b) {
            for (int e = 0; e < 12; ++e) {
                if ((edgeCorners[e][0] == a && edgeCorners[e][1] == b) || (edgeCorners[e][0] == b && edgeCorners[e][1] == a)) return e;
            }
            return -1;
        };
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        const int starts[8][2] = {{0, 1}, {1, 5}, {5, 7}, {3, 7}, {2, 3}, {2, 6}, {4, 6}, {0, 4}};
        for (int z = 0; z + 1 < nz; ++z)
            for (int y = 0; y + 1 < ny; ++y)
                for (int x = 0; x + 1 < nx; ++x) {
                    float f[8];
                    bool null = false, up[8];
                    int ups = 0;
                    for (int c = 0; c < 8; ++c) {
                        float value = at(x + (c & 1), y + ((c >> 1) & 1), z + (c >> 2));
                        null |= value == HUGE_VALF;
                        f[c] = value - level;
                        up[c] = f[c] >= 0.0f;  // at the threshold is above
                        ups += up[c];
                    }
                    if (null || ups == 0 || ups == 8) {
                        --counts.back();
                        continue;
                    }
                    int32_t vertex[12];
                    int next[12];
                    for (int e = 0; e < 12; ++e) {
                        vertex[e] = -1, next[e] = -1;
                        int a = edgeCorners[e][0], b = edgeCorners[e][1];
                        if (up[a] == up[b]) continue;
                        int ax = x + (a & 1), ay = y + ((a >> 1) & 1), az = z + (a >> 2);
                        int axis = e / 4;
                        std::array<int, 4> key{axis, ax, ay, az};
                        auto found = made.find(key);
                        if (found != made.end()) {
                            vertex[e] = found->second;
                            continue;
                        }
                        float t = f[a] / (f[a] - f[b]);
                        IsoSurface::Vertex p{static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az), 0, 0, 0};
                        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) += t;
                        vertex[e] = made[key] = static_cast<int32_t>(vertices.size());
                        vertices.push_back(p);
                    }
                    // The face's saddle lies above the threshold or at it: the diagonal above
                    // (corners a, b) has the larger product or an equal one.
                    auto saddleAbove = [&](int a, int b, int c, int d) {
                        return static_cast<double>(f[a]) * f[b] >= static_cast<double>(f[c]) * f[d];
                    };
                    for (const auto& face : faces) {
                        int e0 = edgeOf(face[0], face[1]), e1 = edgeOf(face[1], face[2]);
                        int e2 = edgeOf(face[2], face[3]), e3 = edgeOf(face[3], face[0]);
                        int k = up[face[0]] | up[face[1]] << 1 | up[face[2]] << 2 | up[face[3]] << 3;
                        auto link = [&](int a, int b) { next[a] = b; };
                        switch (k) {
                            case 1: link(e0, e3); break;
                            case 2: link(e1, e0); break;
                            case 3: link(e1, e3); break;
                            case 4: link(e2, e1); break;
                            case 5:
                                if (saddleAbove(face[0], face[2], face[1], face[3])) link(e0, e1), link(e2, e3);
                                else link(e0, e3), link(e2, e1);
                                break;
                            case 6: link(e2, e0); break;
                            case 7: link(e2, e3); break;
                            case 8: link(e3, e2); break;
                            case 9: link(e0, e2); break;
                            case 10:
                                if (saddleAbove(face[1], face[3], face[0], face[2])) link(e3, e0), link(e1, e2);
                                else link(e3, e2), link(e1, e0);
                                break;
                            case 11: link(e1, e2); break;
                            case 12: link(e3, e1); break;
                            case 13: link(e0, e1); break;
                            case 14: link(e3, e0); break;
                            default: break;
                        }
                    }
                    if (counts.back() < 0) counts.push_back(0);
                    auto onFace = [&](int e, const int* face) {
                        for (int k = 0; k < 4; ++k) {
                            if (edgeOf(face[k], face[(k + 1) % 4]) == e) return true;
                        }
                        return false;
                    };
                    for (const auto& s : starts) {
                        int start = edgeOf(s[0], s[1]);
                        if (next[start] < 0) continue;
                        std::vector<int> ring;
                        for (int e = start;;) {
                            ring.push_back(e);
                            int following = next[e];
                            next[e] = -1;
                            if (following == start || following < 0) break;
                            e = following;
                        }
                        const size_t n = ring.size();
                        // Faces the ring crosses twice; fanned from its first crossing off them,
                        // else from a vertex at the mean of its crossings.
                        auto onTwiceCrossedFace = [&](int e) {
                            for (const auto& face : faces) {
                                int pieces = 0;
                                for (size_t k = 0; k < n; ++k) {
                                    pieces += onFace(ring[k], face) && onFace(ring[(k + 1) % n], face);
                                }
                                if (pieces == 2 && onFace(e, face)) return true;
                            }
                            return false;
                        };
                        size_t first = 0;
                        while (first < n && onTwiceCrossedFace(ring[first])) ++first;
                        if (first < n) {
                            for (size_t j = 1; j + 1 < n; ++j) {
                                triangles.push_back({vertex[ring[first]], vertex[ring[(first + j) % n]],
                                                     vertex[ring[(first + j + 1) % n]]});
                            }
                            counts.back() += static_cast<int32_t>(n) - 2;
                            continue;
                        }
                        IsoSurface::Vertex centre{0, 0, 0, 0, 0, 0};
                        for (int e : ring) {
                            centre.x += vertices[static_cast<size_t>(vertex[e])].x;
                            centre.y += vertices[static_cast<size_t>(vertex[e])].y;
                            centre.z += vertices[static_cast<size_t>(vertex[e])].z;
                        }
                        const float scale = 1.0f / static_cast<float>(n);
                        centre.x *= scale, centre.y *= scale, centre.z *= scale;
                        const int32_t apex = static_cast<int32_t>(vertices.size());
                        vertices.push_back(centre);
                        for (size_t k = 0; k < n; ++k) {
                            triangles.push_back({apex, vertex[ring[k]], vertex[ring[(k + 1) % n]]});
                        }
                        counts.back() += static_cast<int32_t>(n);
                    }
                    counts.push_back(0);
                }
        counts.back() = INT_MIN;
    }
};

}  // namespace

TEST(IsoExtraction, TheWalkGivesExactlyThePlainWalksTriangles) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const int nx = 7 + static_cast<int>(seed % 3), ny = 6, nz = 5 + static_cast<int>(seed % 2);
        std::vector<float> v(static_cast<size_t>(nx) * ny * nz);
        unsigned state = seed * 2654435761u;
        for (float& value : v) {
            state = state * 1664525u + 1013904223u;
            value = static_cast<float>((state >> 8) % 2001) / 1000.0f - 1.0f;
            // A few nulls, and a few values exactly at the threshold.
            if ((state >> 4) % 53 == 0) value = HUGE_VALF;
            if ((state >> 4) % 41 == 0) value = 0.25f;
        }
        // Smooth rows too: whole rows on one side, as a real field has.
        if (seed % 2 == 0) {
            for (int i = 0; i < 2 * nx * ny; ++i) v[static_cast<size_t>(i)] = -2.0f;
        }
        Ren3grd renderer(nx, ny, nz);
        dynamic_cast<Grid32&>(*renderer.values).values = v;
        IsoSurface surface;
        surface.extract(renderer, 0.25f);
        PlainWalk plain(v, nx, ny, nz, 0.25f);
        ASSERT_EQ(surface.vertices.count(), plain.vertices.size()) << "seed " << seed;
        for (uint32_t i = 0; i < surface.vertices.count(); ++i) {
            const auto& a = surface.vertices[i];
            const auto& b = plain.vertices[i];
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "seed " << seed << " vertex " << i;
        }
        ASSERT_EQ(surface.polygons.count(), plain.triangles.size()) << "seed " << seed;
        for (uint32_t i = 0; i < surface.polygons.count(); ++i) {
            const int32_t* t = surface.polygons[i].vertex;
            ASSERT_TRUE(t[0] == plain.triangles[i][0] && t[1] == plain.triangles[i][1] && t[2] == plain.triangles[i][2])
                << "seed " << seed << " triangle " << i;
        }
        std::vector<int32_t> counts(surface.cellCounts.begin(), surface.cellCounts.end());
        EXPECT_EQ(counts, plain.counts) << "seed " << seed;
    }
}

TEST(IsoVolume, ACutCornerRemovesItsOctantOrShowsTheSelectionInIt) {
    // A ball of radius 6 in the middle of a 20^3 box; the high octant cut at the centre,
    // which splits the ball into eight equal parts.
    auto measure = [](int corner, int mode) {
        Ren3grd renderer(21, 21, 21);
        sphere(renderer, 10, 10, 10);
        renderer.setBox(0, 20, 0, 20, 0, 20);
        rampLut(renderer.colorLut, -HUGE_VALF, 6.0f);
        renderer.cutBox.ci = renderer.cutBox.cj = renderer.cutBox.ck = 10;
        renderer.cutBox.corner = corner;
        renderer.cutBox.mode = mode;
        renderer.cutBox.newStamp();
        EXPECT_EQ(renderer.buildIsoSurfaces(), 0);
        EXPECT_EQ(renderer.isoSurfaces->cornerCap.edgeCount() != 0, corner >= 0 && mode == 0);
        return renderer.enclosedVolume();
    };
    const double ball = measure(kNoCutCorner, 1);
    EXPECT_NEAR(ball, 4.0 / 3.0 * M_PI * 216.0, 0.03 * ball) << "the ball, a little inside its sphere";
    struct Case {
        const char* name;
        int mode;
        double volume;
    };
    const Case cases[] = {
        {"octant removed: seven eighths of the ball", 1, ball * 7 / 8},
        {"octant showing the selection: the box without it, and the ball's eighth", 0, 7000.0 + ball / 8},
    };
    for (const Case& c : cases) EXPECT_NEAR(measure(7, c.mode), c.volume, 1e-4 * ball) << c.name;
}

TEST(IsoVolume, CrossedBoundsEncloseNothingAndLeaveNoSurface) {
    // Typed the wrong way round (lower 8 above upper 4) the range is empty: no surface
    // and no cap, inside or outside.
    for (bool invert : {false, true}) {
        Ren3grd renderer(13, 13, 13);
        sphere(renderer, 6, 6, 6);
        renderer.setBox(0, 12, 0, 12, 0, 12);
        rampLut(renderer.colorLut, 8.0f, 4.0f, invert);
        ASSERT_EQ(renderer.buildIsoSurfaces(), 0);
        EXPECT_EQ(renderer.isoSurfaces->surfaceCount, 0) << (invert ? "outside" : "inside");
        EXPECT_EQ(renderer.enclosedVolume(), 0.0) << (invert ? "outside" : "inside");
        const float origin[3] = {6.0f, 6.0f, 20.0f}, down[3] = {0.1f, 0.1f, -1.0f};
        EXPECT_EQ(renderer.isoSurfaces->pick(origin, down), HUGE_VAL) << "nothing to pick";
    }
}

TEST(IsoVolume, ConformalLayersTwoApartDoubleTheBall) {
    auto indexVolume = [](bool conformal) {
        Ren3grd renderer(17, 17, 17);
        sphere(renderer, 8, 8, 8);
        if (conformal) {
            std::vector<float> base(17 * 17, 0.0f), spacing(17 * 17, 2.0f);
            renderer.setConformSurfaces(base.data(), spacing.data());
        }
        rampLut(renderer.colorLut, -HUGE_VALF, 5.0f);
        EXPECT_EQ(renderer.buildIsoSurfaces(), 0);
        return renderer.isoSurfaces->enclosedVolume();
    };
    double plain = indexVolume(false);
    EXPECT_NEAR(plain, 4.0 / 3.0 * M_PI * 125.0, 0.03 * plain);
    EXPECT_NEAR(indexVolume(true), 2 * plain, 1e-3 * plain);
}
