// Index range, cut octant, change stamps and the clip classes of SurfUpdateClip.
#include <gtest/gtest.h>

#include <type_traits>

#include "model/index_range.h"
#include "face_draw_fixture.h"

namespace {

using fixture::SurfaceDescription;
using fixture::VolumeDescription;

// A general surface of one row of cells along i with the given cell list and polygons.
SurfaceDescription cellRow(int cells, int polygons, std::vector<int32_t> list) {
    SurfaceDescription s;
    s.flags = 2;
    s.pair = fixture::pairOf(3, 1);
    for (int p = 0; p < polygons; ++p) {
        float x = static_cast<float>(p);
        uint32_t v = static_cast<uint32_t>(s.points.size());
        s.points.push_back({x, 0, 0});
        s.points.push_back({x + 1, 0, 0});
        s.points.push_back({x + 1, 1, 0});
        s.polygons.push_back({v, v + 1, v + 2});
    }
    int16_t box[6] = {0, 0, 0, static_cast<int16_t>(cells - 1), 0, 0};
    std::memcpy(s.indexBox, box, sizeof box);
    s.cells = std::move(list);
    return s;
}

std::vector<int> clipClasses(Surf* surface) {
    std::vector<int> classes;
    char* poly = surface->polygons;
    for (int p = 0; p < surface->polygonCount; ++p, poly = PolyNext(poly, &surface->vertices.layout))
        classes.push_back(static_cast<uint8_t>(poly[0]) & kClipMask);
    return classes;
}

}  // namespace

TEST(IndexRange, ResetGivesTheLatticeRangeAndAnInvalidCut) {
    fixture::Model m({VolumeDescription{}}, {}, 4, 3, 2);
    const FaceIndexBox& box = m.face()->indexBox;
    EXPECT_EQ(box.rangeMin[0], 0);
    EXPECT_EQ(box.rangeMax[0], 3);
    EXPECT_EQ(box.rangeMax[1], 2);
    EXPECT_EQ(box.rangeMax[2], 1);
    EXPECT_EQ(m.face()->flags & kFaceClipReset, 0u);
    EXPECT_EQ(FaceIndexBoxTest(&box, 3, 2, 1), 2) << "a cell in range and outside the cut";
    EXPECT_EQ(FaceIndexBoxTest(&box, 4, 0, 0), 0) << "a cell past the range";
}

TEST(IndexRange, StampsChangeOnlyWhenAValueChanges) {
    fixture::Model m({VolumeDescription{}}, {}, 4, 4, 4);
    Face* face = m.face();
    const uint32_t start = face->indexBox.stamp;

    FaceSetClipMin(face, 0, 0, 0);
    EXPECT_EQ(face->indexBox.stamp, start) << "the same minimum must not change the stamp";
    FaceSetClipMax(face, 3, 3, 3);
    EXPECT_EQ(face->indexBox.stamp, start) << "the same maximum must not change the stamp";
    FaceSetClipMin(face, 1, 0, 0);
    EXPECT_EQ(face->indexBox.stamp, start + 1);
    FaceSetClipMax(face, 3, 2, 3);
    EXPECT_EQ(face->indexBox.stamp, start + 2);
    FaceSetClipMode(face, 2, 2, 2, 7);
    EXPECT_EQ(face->indexBox.stamp, start + 3);
    FaceSetClipMode(face, 2, 2, 2, 7);
    EXPECT_EQ(face->indexBox.stamp, start + 3) << "the same cut must not change the stamp";
    FaceResetClip(face);
    EXPECT_EQ(face->indexBox.stamp, start + 3) << "a reset of the cut keeps the stamp";
    EXPECT_NE(face->flags & kFaceClipReset, 0u);
    EXPECT_FALSE(FaceCutBoxValid(&face->indexBox));

    // Stamps of new models and of resets come from counters that step by 0x10000.
    fixture::Model other({VolumeDescription{}}, {}, 2, 2, 2);
    EXPECT_EQ((other.face()->indexBox.stamp - start) % 0x10000, 0u);
    EXPECT_NE(other.face()->indexBox.stamp, start);
}

TEST(IndexRange, OctantTableOnAFourCubedModel) {
    struct Case {
        int octant;
        int low[3], high[3];
    };
    const Case cases[] = {
        {0, {-1, -1, -1}, {1, 1, 1}}, {1, {2, -1, -1}, {4, 1, 1}}, {2, {-1, 2, -1}, {1, 3, 1}},
        {3, {2, 2, -1}, {4, 4, 1}},   {4, {-1, -1, 2}, {1, 1, 3}}, {5, {2, -1, 2}, {4, 1, 4}},
        {6, {-1, 2, 2}, {1, 3, 3}},   {7, {2, 2, 2}, {4, 4, 4}},
    };
    for (const Case& c : cases) {
        fixture::Model m({VolumeDescription{}}, {}, 4, 4, 4);
        FaceSetClipMode(m.face(), 2, 2, 2, c.octant);
        const FaceIndexBox& box = m.face()->indexBox;
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(box.cutMin[a], c.low[a]) << "octant " << c.octant << " axis " << a;
            EXPECT_EQ(box.cutMax[a], c.high[a]) << "octant " << c.octant << " axis " << a;
        }
        // After FaceResetClip the octant is read back from a valid cut box.
        FaceResetClip(m.face());
        FaceSetClipMode(m.face(), 2, 2, 2, c.octant);
        EXPECT_EQ(FaceGetCutOctant(m.face()), c.octant);
    }
}

TEST(IndexRange, CellListHandsPolygonsToTheirCells) {
    // 2, -3, 1, 1 over six cells: cell 0 two polygons, cells 1-3 skipped, cell 4 one
    // polygon, cell 5 (read from the next entry) one polygon.
    VolumeDescription zone;
    zone.first = {0};
    fixture::Model m({zone}, {cellRow(6, 4, {2, -3, 1, 1})}, 6, 1, 1);
    Face* face = m.face();
    Surf* surface = m.surface(0);
    ASSERT_EQ(surface->load(face, surface, face->tree), 0);
    FaceSetClipMax(face, 4, 0, 0);  // cell 5 out of range
    FaceResetClip(face);
    face->indexBox.cutMin[0] = 4, face->indexBox.cutMax[0] = 4;
    face->indexBox.cutMin[1] = face->indexBox.cutMin[2] = 0;
    face->indexBox.cutMax[1] = face->indexBox.cutMax[2] = 0;
    face->indexBox.stamp += 1;

    EXPECT_EQ(SurfUpdateClip(surface, &face->indexBox), 1);
    EXPECT_EQ(clipClasses(surface), (std::vector<int>{0x10, 0x10, 0x20, 0x00}));
    EXPECT_EQ(SurfUpdateClip(surface, &face->indexBox), 0) << "same stamp: nothing to do";

    // After a reset of the cut the classes stay until a stamped change.
    FaceResetClip(face);
    EXPECT_EQ(SurfUpdateClip(surface, &face->indexBox), 0);
    EXPECT_EQ(clipClasses(surface)[2], 0x20);
    FaceSetClipMax(face, 5, 0, 0);
    EXPECT_EQ(SurfUpdateClip(surface, &face->indexBox), 1);
    EXPECT_EQ(clipClasses(surface), (std::vector<int>{0x10, 0x10, 0x10, 0x10}));
}

TEST(IndexRange, CellListWalksStayInsideTheListTheBoxAndThePolygons) {
    struct Case {
        const char* what;
        int cells, polygons;
        std::vector<int32_t> list;
        std::vector<int> classes;
    };
    const Case cases[] = {
        {"list shorter than the polygons", 3, 3, {1}, {0x10, 0x00, 0x00}},
        {"list longer than the box", 2, 3, {1, 1, 1, 1, 1}, {0x10, 0x10, 0x00}},
        {"a skip past the box", 2, 2, {-100, 2}, {0x00, 0x00}},
        {"a count past the polygons", 2, 2, {5, 1}, {0x10, 0x10}},
    };
    for (const Case& c : cases) {
        VolumeDescription zone;
        zone.first = {0};
        fixture::Model m({zone}, {cellRow(c.cells, c.polygons, c.list)}, c.cells, 1, 1);
        Surf* surface = m.surface(0);
        ASSERT_EQ(surface->load(m.face(), surface, m.face()->tree), 0);
        EXPECT_EQ(SurfUpdateClip(surface, &m.face()->indexBox), 1) << c.what;
        EXPECT_EQ(clipClasses(surface), c.classes) << c.what;
    }
}

TEST(IndexRange, PlaneSurfaceBesideTheCutIsACutFace) {
    // An i-plane at i = 2 over the cells j = 1 and j = 2 of a 4 x 4 x 1 model cut in
    // octant 3 at (2, 2, 1): the cut box is i 2..4, j 2..4, k -1..0.
    SurfaceDescription plane = cellRow(2, 2, {1, 1});
    plane.flags = 2 | 4;
    int16_t box[6] = {2, 1, 0, 2, 2, 0};
    std::memcpy(plane.indexBox, box, sizeof box);
    VolumeDescription zone;
    zone.first = {0};
    fixture::Model m({zone}, {plane}, 4, 4, 1);
    Face* face = m.face();
    Surf* surface = m.surface(0);
    ASSERT_EQ(surface->load(face, surface, face->tree), 0);
    FaceSetClipMode(face, 2, 2, 1, 3);

    SurfSwapSides(surface);  // presented from the cells below the plane
    EXPECT_TRUE(SurfInRange(surface, &face->indexBox)) << "the plane at the cut's minimum faces the shown cells";
    EXPECT_EQ(SurfUpdateClip(surface, &face->indexBox), 1);
    EXPECT_EQ(clipClasses(surface), (std::vector<int>{0x00, 0x30}))
        << "between two shown cells: not drawn; beside the cut: a face of the cut";

    SurfUnswapSides(surface);
    face->indexBox.stamp += 1;
    EXPECT_FALSE(SurfInRange(surface, &face->indexBox));
    SurfUpdateClip(surface, &face->indexBox);
    EXPECT_EQ(clipClasses(surface), (std::vector<int>{0x00, 0x00}));

    // At the range's low end an unswapped plane is the boundary of the shown cells.
    FaceSetClipMin(face, 2, 0, 0);
    EXPECT_TRUE(SurfInRange(surface, &face->indexBox));
    SurfUpdateClip(surface, &face->indexBox);
    EXPECT_EQ(clipClasses(surface), (std::vector<int>{0x10, 0x20}));
}

TEST(IndexRange, GeneralSurfaceInRangeWhenItsBoxOverlaps) {
    VolumeDescription zone;
    zone.first = {0};
    SurfaceDescription s = cellRow(2, 1, {1});
    int16_t box[6] = {2, 0, 0, 3, 0, 0};
    std::memcpy(s.indexBox, box, sizeof box);
    fixture::Model m({zone}, {s}, 6, 1, 1);
    EXPECT_TRUE(SurfInRange(m.surface(0), &m.face()->indexBox));
    FaceSetClipMax(m.face(), 1, 0, 0);
    EXPECT_FALSE(SurfInRange(m.surface(0), &m.face()->indexBox));
    FaceSetClipMax(m.face(), 2, 0, 0);
    EXPECT_TRUE(SurfInRange(m.surface(0), &m.face()->indexBox));
}

TEST(IndexRange, StampCountersWrapInsteadOfOverflowing) {
    // Each new index box takes the next create stamp, 0x10000 further on: 70,000 boxes pass
    // the point where a signed counter would overflow (32,768 models), and every step stays
    // 0x10000 modulo 2^32.
    static_assert(std::is_unsigned<decltype(FaceIndexBox::stamp)>::value, "stamps must wrap, not overflow");
    constexpr int kBoxes = 70000;
    FaceIndexBox* boxes = FaceIndexBoxInit(nullptr, kBoxes);
    int wrongSteps = 0;
    for (int i = 1; i < kBoxes; ++i)
        if (boxes[i].stamp - boxes[i - 1].stamp != 0x10000u) ++wrongSteps;
    MemFree(boxes);
    EXPECT_EQ(wrongSteps, 0);
}
