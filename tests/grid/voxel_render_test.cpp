// The cut box, the colour-index cache and its slab windows, and the voxel-face walker with
// what drawing, measuring and picking take from it (no display needed).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "grid/cut_box.h"
#include "grid/lut.h"
#include "grid/voxel_faces.h"
#include "grid/voxel_uint8.h"
#include "render_test_support.h"

using gridtest::cacheOf;
using gridtest::entryColour;
using gridtest::makeBlockLut;
using gridtest::makeIndexLut;
using gridtest::valueOfEntry;

namespace {

// Builds small colour caches in memory and checks, in node units, the cut box, the cache's layouts
// and windows, and the faces, volumes and picks taken from them. Values pass through a table to
// become entry indices, and the walker compares neighbouring voxels within a box to emit faces.
// Each node's voxel reaches half a cell to either side and is clipped at the box, so a box of
// nodes 0..4 has volume 64 and its border voxels are halved, quartered or cut to an eighth.
// Expected numbers are worked out by hand or by a plain loop. No state passes between tests but
// the global change counter behind the stamps.
CutBox boxOf(int i0, int i1, int j0, int j1, int k0, int k1) {
    CutBox box;
    box.setRanges(i0, i1, j0, j1, k0, k1);
    return box;
}

// Every face of the walk.
std::vector<VoxelFace> facesOf(const VoxelUint8& cache, const Lut& lut, const CutBox& box) {
    std::vector<VoxelFace> faces;
    // Each face is copied into the list, so the result does not depend on how long the walker
    // keeps its own object.
    visitVoxelFaces(cache, lut, box, [&](const VoxelFace& face) { faces.push_back(face); });
    return faces;
}

// The area of an axis-aligned face.
double areaOf(const VoxelFace& face) {
    // The two other axes in cyclic order: for axis 1, u is 2 and v is 0.
    int u = (face.axis + 1) % 3, v = (face.axis + 2) % 3;
    float uLow = face.corners[0][u], uHigh = uLow, vLow = face.corners[0][v], vHigh = vLow;
    // Taking the extremes over all corners makes the result independent of the corner order and
    // the winding. It is the true area only for a rectangle along the axes, so not for the bent z
    // faces of a conformal grid.
    for (const auto& c : face.corners) {
        uLow = std::min(uLow, c[u]), uHigh = std::max(uHigh, c[u]);
        vLow = std::min(vLow, c[v]), vHigh = std::max(vHigh, c[v]);
    }
    return static_cast<double>(uHigh - uLow) * (vHigh - vLow);
}

// Faces by (axis, direction) with their total area.
std::map<std::pair<int, int>, double> areasBySide(const std::vector<VoxelFace>& faces) {
    std::map<std::pair<int, int>, double> areas;
    // A missing key starts at 0.0, so a side without faces has no entry at all, and comparing two
    // maps also compares which sides exist.
    for (const VoxelFace& face : faces) areas[{face.axis, face.direction}] += areaOf(face);
    return areas;
}

// With makeBlockLut's lower bound at 5, 8 is shown and 2 is not. Without that bound both lie
// inside the table's range of 0..10.
const float kShown = 8.0f, kHidden = 2.0f;

}  // namespace

// ---- CutBox -------------------------------------------------------------------------------

TEST(CutBox, CellStateAndTheCutPlaneOnTheHighSide) {
    // The ranges name nodes and a cell is named by its low node, so nodes 0..10 on i make cells
    // 0..9.
    CutBox box = boxOf(0, 10, 0, 8, 0, 6);
    EXPECT_EQ(box.cellState(3, 3, 3), kCellVisible);
    EXPECT_EQ(box.cellState(10, 0, 0), kCellOutside) << "i1 is outside as a cell";
    EXPECT_EQ(box.cellState(-1, 0, 0), kCellOutside);
    box.ci = 5, box.cj = 4, box.ck = 3;
    // Bit 0 of the corner code picks the high side of i, and the other two bits do the same for j
    // and k; 7 sets all three.
    box.corner = 7;  // the octant on the high side of every axis
    EXPECT_EQ(box.cellState(5, 4, 3), kCellCutAway) << "i = ci belongs to the high side";
    // One index below the cut on a single axis is enough to leave the octant.
    EXPECT_EQ(box.cellState(4, 4, 3), kCellVisible);
    box.corner = 0;  // low side everywhere
    EXPECT_EQ(box.cellState(4, 3, 2), kCellCutAway);
    EXPECT_EQ(box.cellState(5, 3, 2), kCellVisible);
    box.corner = 8;
    EXPECT_EQ(box.cellState(4, 3, 2), kCellVisible) << "a corner code above 7 cuts nothing";
}

TEST(CutBox, SplitCoversTheBoxWithoutTheOctantOnceForEveryCorner) {
    for (int corner = 0; corner < 8; ++corner) {
        // The extents and the cut positions differ by axis, so exchanged axes would show. The box
        // has 6 * 5 * 4 = 120 cells; corner 7 takes 3 * 3 * 3 = 27 of them and corner 0 takes 3 *
        // 2 * 1 = 6.
        CutBox box = boxOf(1, 7, 0, 5, 2, 6);
        box.ci = 4, box.cj = 2, box.ck = 3;
        box.corner = corner;
        box.mode = 1;
        CutBox p, q, r, s;
        // Read before the split, so that stamps at or above it must have been given during the
        // call.
        uint32_t before = gChangeCounter;
        ASSERT_EQ(box.split(p, q, r, s), 0) << "corner " << corner;
        EXPECT_TRUE(p.stamp >= before && p.stamp < q.stamp && q.stamp < r.stamp) << "new stamps, P Q R in order";
        // A piece that kept the corner would have a part cut away from it a second time.
        EXPECT_EQ(p.corner, kNoCutCorner);
        // The loops run past the box on both sides, so a piece that sticks out of it is caught as
        // well.
        for (int i = -1; i <= 8; ++i)
            for (int j = -1; j <= 6; ++j)
                for (int k = 1; k <= 7; ++k) {
                    int state = box.cellState(i, j, k);
                    // Counts how many of the three pieces hold the cell: 0 for a visible cell
                    // would be a gap, and 2 an overlap whose contents would count twice.
                    int covering = (p.cellState(i, j, k) != kCellOutside) + (q.cellState(i, j, k) != kCellOutside) +
                                   (r.cellState(i, j, k) != kCellOutside);
                    EXPECT_EQ(covering, state == kCellVisible ? 1 : 0)
                        << "corner " << corner << " cell " << i << "," << j << "," << k;
                    // The fourth piece is the octant itself, so the four together make up the
                    // whole box.
                    EXPECT_EQ(s.cellState(i, j, k) != kCellOutside, state == kCellCutAway)
                        << "corner " << corner << " cell " << i << "," << j << "," << k;
                }
    }
}

TEST(CutBox, AnEmptyOctantRefusesTheSplit) {
    CutBox box = boxOf(0, 10, 0, 8, 0, 6);
    // The low side of i would run from 0 to 0 and hold no cell, whatever the j and k sides hold.
    box.ci = 0, box.cj = 4, box.ck = 3;
    box.corner = 0;  // low side of i, but the cut lies on the low face
    // The 9s match nothing that a split of this box could give, so any write to p would show.
    CutBox p = boxOf(9, 9, 9, 9, 9, 9), q, r, s;
    EXPECT_FALSE(box.hasCutCorner());
    EXPECT_EQ(box.split(p, q, r, s), 3);
    EXPECT_EQ(p.i0, 9) << "outputs untouched";
    // The same cut position now gives i 0..10, j 0..4 and k 0..3; whether an octant is empty
    // depends on the corner as well as on the cut.
    box.corner = 1;  // the high side of i holds cells
    EXPECT_TRUE(box.hasCutCorner());
    box.corner = kNoCutCorner;
    EXPECT_FALSE(box.hasCutCorner());
}

TEST(CutBox, ClampCornerCentresAFirstCutAndClampsLaterOnes) {
    // The new box has no valid corner yet, which makes the next call the first cut.
    CutBox box = boxOf(2, 11, 0, 8, 1, 6);
    uint32_t before = box.stamp;
    // 13 is beyond the corner codes; its low three bits, 13 & 7 = 5, are what remains.
    box.clampCorner(13);
    EXPECT_EQ(box.corner, 5);
    // The middles are rounded down: (2 + 11) / 2 = 6, (0 + 8) / 2 = 4 and (1 + 6) / 2 = 3.
    EXPECT_EQ(std::make_tuple(box.ci, box.cj, box.ck), std::make_tuple(6, 4, 3));
    EXPECT_GT(box.stamp, before);
    // The box now has a valid corner, so the position is kept where it can be: 40 comes back to
    // the high end 11, -3 to the low end 0, and k stays at 3.
    box.ci = 40, box.cj = -3;
    box.clampCorner(2);
    EXPECT_EQ(std::make_tuple(box.ci, box.cj, box.ck, box.corner), std::make_tuple(11, 0, 3, 2));
}

// ---- The colour cache ---------------------------------------------------------------------

TEST(VoxelCache, ThreeOrdersHoldTheSameIndicesNullsZeroAndTheTopEntry) {
    Lut lut;
    makeIndexLut(lut);
    // 7 * 5 * 4 = 140 nodes fit below entry 255, so each node can have an entry of its own and a
    // misplaced one is noticed. The three unequal sizes reveal a wrong stride.
    const int nx = 7, ny = 5, nz = 4;
    auto value = [](int x, int y, int z) {
        if (x == 3 && y == 2 && z == 1) return HUGE_VALF;
        if (x == 6 && y == 4 && z == 3) return 1000.0f;  // beyond the last breakpoint
        return valueOfEntry(static_cast<uint32_t>(1 + x + nx * y + nx * ny * z));
    };
    auto cache = cacheOf(nx, ny, nz, value, lut);
    ASSERT_TRUE(cache->valid());
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                unsigned expected = 1 + x + nx * y + nx * ny * z;
                if (x == 3 && y == 2 && z == 1) expected = 0;
                if (x == 6 && y == 4 && z == 3) expected = 255;
                // The last letter of each name changes slowest. Node (1, 2, 3) with entry 121
                // stands at (2 + 3 * 5) * 7 + 1 = 120 here, at (1 + 2 * 7) * 4 + 3 = 63 in byZXY
                // and at (3 + 1 * 4) * 5 + 2 = 37 in byYZX.
                EXPECT_EQ(cache->byXYZ[(y + z * ny) * nx + x], expected) << x << "," << y << "," << z;
                EXPECT_EQ(cache->byZXY[(x + y * nx) * nz + z], expected) << x << "," << y << "," << z;
                EXPECT_EQ(cache->byYZX[(z + x * nz) * ny + y], expected) << x << "," << y << "," << z;
            }
}

TEST(VoxelCache, IndicesAreTheTablesOwnTruncatedIndexOnALargeGrid) {
    // Large enough to be shared among threads; a bent continuous table of several pieces.
    Lut lut;
    // The pieces have unequal widths, so a single scale and offset could not reproduce the table.
    const float values[5] = {-3.0f, 0.0f, 0.5f, 7.0f, 40.0f};
    const int rgb[15] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    ASSERT_EQ(lut.setContinuous(values, rgb, 5), 0);
    const int nx = 131, ny = 67, nz = 45;
    auto value = [](int x, int y, int z) {
        // Scatters nulls all over the grid, so they also turn up between ordinary values in each
        // of the three orders.
        if ((x * 7 + y * 3 + z) % 97 == 0) return HUGE_VALF;
        // Runs from about -33 to 80, well past the table's ends at -3 and 40, so both clamped ends
        // are tested too.
        return std::sin(0.37f * x) * 20.0f + 0.91f * y - 0.3f * z + 0.001f * (x * y % 13);
    };
    auto cache = cacheOf(nx, ny, nz, value, lut);
    ASSERT_TRUE(cache->valid());
    int mismatches = 0;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                float v = value(x, y, z);
                // Index 0 is kept for nulls. For other values the cast drops the fraction and does
                // not round, and the cache must do the same.
                unsigned expected = v == HUGE_VALF ? 0u : static_cast<unsigned>(lut.indexOf(v));
                uint32_t at = static_cast<uint32_t>((y + z * ny) * nx + x);
                bool same = cache->byXYZ[at] == expected &&
                            cache->byZXY[static_cast<uint32_t>((x + y * nx) * nz + z)] == expected &&
                            cache->byYZX[static_cast<uint32_t>((z + x * nz) * ny + y)] == expected;
                // Counts each mismatch but reports only the first five, as a systematic error
                // could otherwise print hundreds of thousands of lines.
                if (!same && ++mismatches <= 5) ADD_FAILURE() << "node " << x << "," << y << "," << z << " value " << v;
            }
    EXPECT_EQ(mismatches, 0);
}

TEST(VoxelCache, SlabWindowsDuplicateTheirBorderAndLeaveInnerWindowsAlone) {
    Lut lut;
    makeIndexLut(lut);
    const int nx = 5, ny = 4, nz = 3;
    // 5 * 4 * 3 = 60 nodes get entries 1..60, each with a colour of its own, so a texel tells
    // which node it came from.
    auto entryAt = [](int x, int y, int z) { return static_cast<uint32_t>(1 + x + nx * y + nx * ny * z); };
    auto cache = cacheOf(nx, ny, nz, [&](int x, int y, int z) { return valueOfEntry(entryAt(x, y, z)); }, lut);
    // Plane x = 2, window from (y, z) = (-1, -1) of ny + 2 by nz + 2: the border repeats the
    // nearest node, corners their diagonal neighbour.
    TexelBlock x = cache->xSlab(2, -1, -1, ny + 2, nz + 2, lut);
    for (int r = 0; r < nz + 2; ++r)
        for (int q = 0; q < ny + 2; ++q) {
            // The window starts at -1, so texel q stands for y = q - 1. Texels (0, 0) and (1, 1)
            // both show node (2, 0, 0), entry 3.
            int y = std::clamp(q - 1, 0, ny - 1), z = std::clamp(r - 1, 0, nz - 1);
            EXPECT_EQ(x[r * (ny + 2) + q], entryColour(entryAt(2, y, z))) << "x slab texel " << q << "," << r;
        }
    // Plane y = 1 (texels along z, rows along x), the window reaching beyond x and z ends.
    TexelBlock y = cache->ySlab(3, 1, 1, nx - 2, nz, lut);  // rows x 3..5, texels z 1..3
    for (int r = 0; r < nx - 2; ++r)
        for (int q = 0; q < nz; ++q) {
            // The last row would be x = 5 and the last texel z = 3; both repeat the final nodes, x
            // = 4 and z = 2.
            int xx = std::min(3 + r, nx - 1), z = std::min(1 + q, nz - 1);
            EXPECT_EQ(y[r * nz + q], entryColour(entryAt(xx, 1, z))) << "y slab texel " << q << "," << r;
        }
    // An inner window of plane z = 1 comes back as it is.
    TexelBlock z = cache->zSlab(1, 1, 1, 3, 2, lut);
    // The first texel is node (1, 1, 1), entry 1 + 1 + 5 + 20 = 27. No clamping is needed, so a
    // border copied here would overwrite real texels.
    for (int r = 0; r < 2; ++r)
        for (int q = 0; q < 3; ++q) EXPECT_EQ(z[r * 3 + q], entryColour(entryAt(1 + q, 1 + r, 1)));
}

TEST(VoxelCache, ConformalSurfacesInterpolateBilinearlyAndExactlyAtTheLastNode) {
    Lut lut;
    makeIndexLut(lut);
    const int nx = 4, ny = 3;
    std::vector<float> base(nx * ny), spacing(nx * ny, 2.0f);
    // The x * y term twists the surface, so it is not a plane and all four corner weights matter.
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) base[x + y * nx] = 10.0f * x + 100.0f * y + 0.37f * x * y;
    auto cache = cacheOf(nx, ny, 2, [](int, int, int) { return 1.5f; }, lut, base, spacing);
    ASSERT_TRUE(cache->isConformal());
    // There is no column after the last one to blend with, so the exact comparison checks that the
    // edge node is returned unchanged.
    EXPECT_EQ(cache->conformBase(nx - 1, 1), base[(nx - 1) + nx]) << "the last column exactly";
    EXPECT_EQ(cache->conformBase(2, ny - 1), base[2 + (ny - 1) * nx]);
    EXPECT_EQ(cache->conformBase(-0.5f, 1), base[nx]) << "before the first column: the first column";
    // In the middle of a cell the four nodes weigh a quarter each: (10 + 20 + 110.37 + 120.74) / 4
    // = 65.2775.
    EXPECT_NEAR(cache->conformBase(1.5f, 0.5f), (base[1] + base[2] + base[1 + nx] + base[2 + nx]) / 4, 1e-4);
    // Weights that add up to 1 must leave a constant spacing unchanged.
    EXPECT_EQ(cache->conformSpacing(2.3f, 1.7f), 2.0f);
}

// ---- The voxel-face walker ----------------------------------------------------------------

TEST(VoxelFaces, OneVisibleNodeGivesAUnitCubeOrAHalfCubeOnTheSurface) {
    Lut lut;
    makeBlockLut(lut, 5.0f);
    struct Case {
        int x, y, z;
        double volume;
        std::map<std::pair<int, int>, double> areas;
    };
    const Case cases[] = {
        {2, 2, 2, 1.0, {{{0, -1}, 1}, {{0, 1}, 1}, {{1, -1}, 1}, {{1, 1}, 1}, {{2, -1}, 1}, {{2, 1}, 1}}},
        // On the x = 0 face: half as deep in x.
        {0, 2, 2, 0.5, {{{0, -1}, 1}, {{0, 1}, 1}, {{1, -1}, .5}, {{1, 1}, .5}, {{2, -1}, .5}, {{2, 1}, .5}}},
        // In the corner (4, 4, 4): an eighth of the cube.
        {4, 4, 4, 0.125, {{{0, -1}, .25}, {{0, 1}, .25}, {{1, -1}, .25}, {{1, 1}, .25}, {{2, -1}, .25}, {{2, 1}, .25}}},
    };
    // Node 2 fills 1.5..2.5 on its axis, node 0 only 0..0.5 and node 4 only 3.5..4. The corner
    // node thus has 0.5 * 0.5 * 0.5 = 0.125 as its volume and 0.25 as the area of each side.
    for (const Case& c : cases) {
        auto cache = cacheOf(5, 5, 5, [&](int x, int y, int z) { return x == c.x && y == c.y && z == c.z ? kShown : kHidden; },
                             lut);
        CutBox box = boxOf(0, 4, 0, 4, 0, 4);
        std::vector<VoxelFace> faces = facesOf(*cache, lut, box);
        EXPECT_EQ(faces.size(), 6u) << "node " << c.x << "," << c.y << "," << c.z;
        // Halves and quarters are exact in binary, so the area maps can be compared without a
        // tolerance.
        EXPECT_EQ(areasBySide(faces), c.areas) << "node " << c.x << "," << c.y << "," << c.z;
        EXPECT_DOUBLE_EQ(measureVoxelVolume(*cache, lut, box), c.volume);
        for (const VoxelFace& face : faces) {
            EXPECT_EQ(face.colour, lut[static_cast<uint32_t>(lut.indexOf(kShown))]);
            // Each face's normal points away from the node (outward on the box's own faces).
            int node = face.axis == 0 ? c.x : face.axis == 1 ? c.y : c.z;
            float towards = face.corners[0][face.axis] - node;
            // A voxel on the box's surface has its outer face in the node's own plane, where the
            // difference is 0 and gives no side. Node 0 must then face down the axis and node 4 up
            // it.
            if (towards == 0.0f) towards = node == 0 ? -1.0f : 1.0f;
            EXPECT_GT(towards * face.direction, 0.0f);
        }
    }
}

TEST(VoxelFaces, FacesWindCounterClockwiseSeenFromOutside) {
    Lut lut;
    makeBlockLut(lut, 5.0f);
    // Mixes shown and hidden neighbours on all three axes, so faces inside the box are tested
    // along with those on its surface.
    auto cache = cacheOf(4, 4, 4, [](int x, int y, int z) { return (x + y + z) % 3 == 0 ? kShown : kHidden; }, lut);
    std::vector<VoxelFace> faces = facesOf(*cache, lut, boxOf(0, 3, 0, 3, 0, 3));
    ASSERT_FALSE(faces.empty());
    for (const VoxelFace& face : faces) {
        // The Newell normal of the corners as given points where the face's normal does.
        double n[3] = {0, 0, 0};
        // Each edge adds its part, the last one closing the loop to corner 0. The unit square
        // (0,0), (1,0), (1,1), (0,1) at z = 0 sums to n[2] = 2, twice its area, and is positive
        // because it runs counter-clockwise seen from above.
        for (int a = 0; a < 4; ++a) {
            const float* p = face.corners[a];
            const float* q = face.corners[(a + 1) % 4];
            n[0] += (p[1] - q[1]) * (p[2] + q[2]);
            n[1] += (p[2] - q[2]) * (p[0] + q[0]);
            n[2] += (p[0] - q[0]) * (p[1] + q[1]);
        }
        EXPECT_GT(n[face.axis] * face.direction, 0.0) << "axis " << face.axis << " direction " << face.direction;
        EXPECT_EQ(face.normal[face.axis], static_cast<float>(face.direction));
    }
}

TEST(VoxelFaces, AFullBoxShowsOnlyItsOuterFacesAndMeasuresItsVolume) {
    Lut lut;
    makeBlockLut(lut);
    auto cache = cacheOf(3, 3, 3, [](int, int, int) { return kShown; }, lut);
    CutBox box = boxOf(0, 2, 0, 2, 0, 2);
    std::vector<VoxelFace> faces = facesOf(*cache, lut, box);
    // Each node on a side gives one quad, 9 per side. Faces between two shown voxels are left out,
    // so nothing comes from the inside.
    EXPECT_EQ(faces.size(), 54u) << "6 sides of 3 x 3 quads";
    for (const VoxelFace& face : faces) {
        float p = face.corners[0][face.axis];
        EXPECT_EQ(p, face.direction > 0 ? 2.0f : 0.0f) << "only on the box's surface";
    }
    // Three nodes span two cells per axis, 2 * 2 * 2 = 8; the 27 voxels are clipped at the box and
    // do not count as 27.
    EXPECT_DOUBLE_EQ(measureVoxelVolume(*cache, lut, box), 8.0);
    // One node plane on any axis draws, measures and picks nothing.
    const float origin[3] = {1, 1, 10}, down[3] = {0, 0, -1};
    // Each box has equal ends on one axis, a different one each time, so it holds nodes but no
    // cell.
    for (CutBox flat : {boxOf(1, 1, 0, 2, 0, 2), boxOf(0, 2, 2, 2, 0, 2), boxOf(0, 2, 0, 2, 0, 0)}) {
        EXPECT_TRUE(facesOf(*cache, lut, flat).empty());
        EXPECT_EQ(measureVoxelVolume(*cache, lut, flat), 0.0);
        EXPECT_EQ(pickVoxelFaces(*cache, lut, flat, origin, down), HUGE_VAL);
    }
}

TEST(VoxelFaces, CutCornersRemoveTheOctantOrShowOnlyTheSelectionInIt) {
    Lut lut;
    makeBlockLut(lut, 5.0f);
    // Shown values in the x < 2 half, hidden ones beyond, one null node outside the corner.
    auto value = [](int x, int y, int z) {
        // The value 2 of its neighbours would hide this node under the table anyway; the null
        // matters in mode 0, where hidden values become solid.
        if (x == 3 && y == 0 && z == 0) return HUGE_VALF;
        return x < 2 ? kShown : kHidden;
    };
    auto cache = cacheOf(5, 5, 5, value, lut);
    CutBox box = boxOf(0, 4, 0, 4, 0, 4);
    // The cut runs through x = 2 while the shown part ends at 1.5, so no shown voxel is divided in
    // x.
    box.ci = 2, box.cj = 2, box.ck = 2;
    box.corner = 7;  // the octant x, y, z >= 2
    box.mode = 1;
    // Shown: the cells of nodes 0 and 1, x in [0, 1.5]. The octant x, y, z >= 2 lies where
    // nothing is shown; the octant x < 2, y, z >= 2 takes a 1.5 x 2 x 2 part of the shown.
    const double shown = 1.5 * 4 * 4, shownInLowOctant = 1.5 * 2 * 2;
    EXPECT_DOUBLE_EQ(measureVoxelVolume(*cache, lut, box), shown);
    box.corner = 6;
    // Code 6 is the low side of x with the high sides of y and z, so 24 - 6 = 18 remains.
    EXPECT_DOUBLE_EQ(measureVoxelVolume(*cache, lut, box), shown - shownInLowOctant);
    // Mode 0: outside the octant everything but the null node is solid; inside it only
    // the shown values.
    box.mode = 0;
    const double nullCell = 1.0 * 0.5 * 0.5;  // node (3, 0, 0) on two faces of the box
    // 64 - 8 - 0.25 + 6 = 61.75: the box without its octant and without the null's cell, plus the
    // shown values inside the octant.
    EXPECT_DOUBLE_EQ(measureVoxelVolume(*cache, lut, box), 64.0 - 8.0 - nullCell + shownInLowOctant);
    box.corner = 7;
    // This octant holds no shown value, so nothing is added back and 55.75 remains.
    EXPECT_DOUBLE_EQ(measureVoxelVolume(*cache, lut, box), 64.0 - 8.0 - nullCell);
    // Without a valid corner the whole box goes through the table.
    box.corner = kNoCutCorner;
    // The mode is still 0 but has no effect without a corner: hidden values are not solid, and the
    // volume is 24 again.
    EXPECT_DOUBLE_EQ(measureVoxelVolume(*cache, lut, box), shown);
}

TEST(VoxelFaces, ConformalSpacingOfTwoDoublesTheVolumeAndBendsZFaces) {
    Lut lut;
    makeBlockLut(lut, 5.0f);
    auto shape = [](int x, int y, int z) { return (x + 2 * y + z) % 4 != 0 ? kShown : kHidden; };
    const int n = 5;
    auto plain = cacheOf(n, n, n, shape, lut);
    // A layer lies at base + spacing * z, so a spacing of 2 stretches the grid in z and leaves x
    // and y as they are.
    auto conformal = cacheOf(n, n, n, shape, lut, std::vector<float>(n * n, 0.0f), std::vector<float>(n * n, 2.0f));
    CutBox box = boxOf(0, 4, 0, 4, 0, 4);
    double v = measureVoxelVolume(*plain, lut, box);
    // Guards the next comparison, which would also hold if both volumes were 0.
    EXPECT_GT(v, 10.0);
    EXPECT_NEAR(measureVoxelVolume(*conformal, lut, box), 2.0 * v, 1e-9);
    // A tilted base gives z faces the normal of their bent quad.
    std::vector<float> tilted(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) tilted[x + y * n] = 3.0f * x;
    auto bent = cacheOf(n, n, n, [](int, int, int) { return kShown; }, lut, tilted, std::vector<float>(n * n, 1.0f));
    for (const VoxelFace& face : facesOf(*bent, lut, box)) {
        // The tilt changes the direction of the z faces alone; the x and y faces still stand
        // upright.
        if (face.axis != 2) continue;
        // Upward normal ((z00 + z01 - z10 - z11) / dx, ..., 2) = (-6, 0, 2) on a slope of 3.
        EXPECT_NEAR(face.normal[0], -6.0f * face.direction, 1e-4);
        EXPECT_NEAR(face.normal[1], 0.0f, 1e-4);
        // The normal is not scaled to length 1: its z part is 2 in size, and the direction turns
        // the whole vector over for faces that look down.
        EXPECT_EQ(face.normal[2], 2.0f * face.direction);
    }
}

TEST(VoxelFaces, NullsStayInvisibleWhateverTheBounds) {
    Lut lut;
    makeBlockLut(lut);
    // Without bounds no value is hidden by the table, so only the null itself can keep the centre
    // node invisible.
    lut.resetBounds();
    auto cache = cacheOf(3, 3, 3, [](int x, int y, int z) { return x == 1 && y == 1 && z == 1 ? HUGE_VALF : kShown; }, lut);
    CutBox box = boxOf(0, 2, 0, 2, 0, 2);
    // The centre voxel touches no side of the box, so it takes a whole unit from the volume of 8.
    EXPECT_DOUBLE_EQ(measureVoxelVolume(*cache, lut, box), 7.0);
    EXPECT_EQ(facesOf(*cache, lut, box).size(), 54u + 6u) << "the hole shows six inner faces";
}

// ---- Picks --------------------------------------------------------------------------------

TEST(VoxelPick, TheNearestFaceInFrontFromEveryDirection) {
    Lut lut;
    makeBlockLut(lut, 5.0f);
    // A full 3 x 3 x 3 block with one shown node standing apart at (5, 1, 1).
    auto cache = cacheOf(7, 3, 3, [](int x, int, int) { return x <= 2 || x == 5 ? kShown : kHidden; }, lut);
    // The block reaches to x = 2.5 and the single node fills 4.5..5.5, which leaves a gap that a
    // ray can pass through.
    CutBox box = boxOf(0, 6, 0, 2, 0, 2);
    struct Case {
        const char* name;
        // The result counts in lengths of the direction vector, which need not be 1: 8 units down
        // with (0, 0, -4) gives 2.
        float origin[3], direction[3];
        double t;
    };
    const Case cases[] = {
        {"straight down onto the top", {1, 1, 10}, {0, 0, -1}, 8.0},
        {"straight down, a longer ray", {1, 1, 10}, {0, 0, -4}, 2.0},
        {"from the side onto the far node first", {10, 1, 1}, {-1, 0, 0}, 4.5},
        {"from the other side", {-10, 1, 1}, {1, 0, 0}, 10.0},
        {"obliquely onto the top", {6, 1, 7}, {-1, 0, -1}, 5.0},
        {"from below", {0.5f, 0.5f, -3}, {0, 0, 1}, 3.0},
        {"from inside: only what lies ahead", {1, 1, 1}, {0, 0, 1}, 1.0},
        {"the block behind the eye", {1, 1, 10}, {0, 0, 1}, HUGE_VAL},
        {"beside the box", {10, 10, 10}, {1, 0, 0}, HUGE_VAL},
        {"between the block and the node", {3.5f, 1, 10}, {0, 0, -1}, HUGE_VAL},
    };
    // A miss is HUGE_VAL, which equals itself in this comparison, so hits and misses can share one
    // check.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(pickVoxelFaces(*cache, lut, box, c.origin, c.direction), c.t) << c.name;
}

TEST(VoxelPick, RayQuadHitTestsThePlaneAndTheInside) {
    // A quad of 2 by 1 in the plane z = 0, so the expected t can be read off the z values alone.
    const float quad[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    struct Case {
        float origin[3], direction[3];
        double t;
    };
    const Case cases[] = {
        {{1, 0.5f, 3}, {0, 0, -1}, 3.0},     // straight down
        {{1, 0.5f, -3}, {0, 0, 2}, 1.5},     // from the back side
        {{2, 1, 1}, {0, 0, -1}, 1.0},        // onto a corner
        {{2.01f, 0.5f, 1}, {0, 0, -1}, HUGE_VAL},
        {{1, 0.5f, 1}, {1, 0, 0}, HUGE_VAL},  // parallel
        {{1, 0.5f, 1}, {0, 0, 1}, HUGE_VAL},  // the plane lies behind
        {{-1, 0.5f, 1}, {1, 0, -0.5f}, 2.0},
    };
    for (const Case& c : cases) {
        // Hits count from both sides and on the border: the corner (2, 1) is hit while x = 2.01
        // misses. The slanted ray from (-1, 0.5, 1) comes down 0.5 per step and reaches the plane
        // at (1, 0.5, 0) after 2.
        EXPECT_DOUBLE_EQ(rayQuadHit(quad, c.origin, c.direction), c.t)
            << "from " << c.origin[0] << "," << c.origin[1] << "," << c.origin[2];
    }
    // Three equal corners enclose no area and define no plane, so the answer must be a plain miss
    // and not a quotient of zeros.
    const float point[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    const float o[3] = {0, 0, 1}, d[3] = {0, 0, -1};
    EXPECT_EQ(rayPolygonHit(point, 3, o, d), HUGE_VAL) << "a degenerate polygon";
}
