// 2D grids as mesh faces: reading, heights in the normalised space, the lazy mesh with its
// holes and cell map, and files that must be refused.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "data/space.h"
#include "data/sv_error.h"
#include "grid/grid2d_im.h"
#include "grid_test_support.h"
#include "model/faces_reader.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/terrain_grid.h"

namespace {

using tools::GridFilePlan;

// A 2D grid of nx x ny real values over the box 0..100 x 0..50, no z range.
GridFilePlan plan2d(int nx, int ny, std::vector<float> values) {
    // nx and ny count nodes, and values must hold nx x ny of them; a node touching no null gets
    // its cells on the mesh. The box stays at the plan's default, which tests change through
    // plan.box.
    GridFilePlan plan;
    plan.is3d = false;
    plan.nx = nx;
    plan.ny = ny;
    plan.values = std::move(values);
    return plan;
}

class Grid2dImTest : public testing::Test {
protected:
    // grid_ is the grid the test owns. A test that frees it earlier must set it to null, or it
    // would be freed a second time here.
    void TearDown() override {
        if (grid_ != nullptr) Grid2dImFree(grid_, 1);
    }

    // Writes the bytes and reads them as a 2D grid (into record when given).
    Grid2dIm* readBytes(const std::vector<uint8_t>& bytes, Grid2dIm* record = nullptr) {
        // The file has the same name on each call, so a later read replaces the earlier file, and
        // error texts can be compared with that path.
        const std::string path = gridtest::writeBytesTo(scratch_.file("grid.2grd"), bytes);
        FILE* stream = std::fopen(path.c_str(), "rb");
        EXPECT_NE(stream, nullptr);
        // With a null record the reader makes a new grid; with a record it fills that one and
        // returns it. The result is not put into grid_, so the caller has to take care of it.
        Grid2dIm* read = Grid2dImRead(record, stream, path.c_str());
        if (stream != nullptr) std::fclose(stream);
        return read;
    }
    Grid2dIm* read(const GridFilePlan& plan) {
        // Replaces grid_ without freeing what it held, so a test reading several grids frees the
        // previous one first.
        grid_ = readBytes(tools::buildGridFile(plan));
        return grid_;
    }
    // Builds the mesh as the faces library does on first use.
    static Surf* loadMesh(Grid2dIm* grid) {
        Surf* mesh = grid->mesh;
        // The ASSERT macros return without a value and do not compile in a function that returns
        // one, hence the EXPECT and the explicit return.
        EXPECT_NE(mesh, nullptr);
        if (mesh == nullptr) return nullptr;
        // load is a function pointer kept in the mesh itself. It gets the owning grid, the mesh
        // and the grid's tree, and returns 0 on success.
        EXPECT_EQ(mesh->load(grid, mesh, grid->tree), 0);
        return mesh;
    }
    static std::vector<int32_t> cellMap(const Surf* mesh) {
        // Copies the words up to cellWordCount; the end mark stored right behind them is checked
        // separately.
        return std::vector<int32_t>(mesh->cells, mesh->cells + mesh->cellWordCount);
    }
    static const float* vertex(const Surf* mesh, uint32_t i) { return VrtxPoint(VrtxRecord(&mesh->vertices, i)); }

    testsupport::ScratchDir scratch_;
    Grid2dIm* grid_ = nullptr;
};

TEST_F(Grid2dImTest, NullNodeLeavesAHoleInTheLazyMesh) {
    // The first of the nine nodes is null. It touches one cell, so one of the four cells should go
    // and three should stay.
    const float n = 1e20f;
    Grid2dIm* grid = read(plan2d(3, 3, {n, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->gridFlags, kGrid2dHasValues);
    // The counts in the grid are cells, one less than the nodes in the file, with a single layer.
    EXPECT_EQ(grid->ni, 2);
    EXPECT_EQ(grid->nj, 2);
    EXPECT_EQ(grid->nk, 1);
    Surf* mesh = grid->mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(SurfIsLoaded(mesh)) << "the mesh waits for its first use";
    EXPECT_EQ(mesh->state, 4);
    EXPECT_EQ(mesh->volumePair, 0x10003u);
    EXPECT_EQ(mesh->vertices.layout.flags, kSurfTwoSided);
    EXPECT_EQ(std::vector<int16_t>(mesh->indexBox, mesh->indexBox + 6), (std::vector<int16_t>{0, 0, 0, 1, 1, 0}));
    // The mesh hangs in the tree as the one entry of this zone's first list, besides being
    // reachable as grid->mesh.
    Vol* zone = &grid->tree[3];
    EXPECT_EQ(VolType(zone), kVolZone);
    ASSERT_EQ(zone->firstCount, 1);
    EXPECT_EQ(zone->firstList[0], mesh);

    // Loads twice with an unload between, because building must start from the grid's kept values
    // and give the same mesh again.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first load" : "loaded again after an unload");
        ASSERT_NE(loadMesh(grid), nullptr);
        // 9 nodes less the null one are 8 vertices, 4 cells less the one touching it are 3
        // polygons, and 3 x 4 corners are 12 nodes.
        EXPECT_EQ(mesh->vertices.count, 8u);
        EXPECT_EQ(mesh->polygonCount, 3);
        EXPECT_EQ(mesh->nodeCount, 12);
        // One word a cell: -1 marks the hole and 1 a cell that has its polygon.
        EXPECT_EQ(cellMap(mesh), (std::vector<int32_t>{-1, 1, 1, 1}));
        EXPECT_EQ(mesh->cells[mesh->cellWordCount], INT_MIN);
        // The first polygon is cell (column 0, row 1): corners (0,1), (0,2), (1,2), (1,1).
        const float expected[4][2] = {{-1, 0}, {-1, 1}, {0, 1}, {0, 0}};
        Node* nodes = PolyNodes(mesh->polygons, &mesh->vertices.layout);
        EXPECT_EQ(static_cast<uint8_t>(mesh->polygons[1]), 0xFF);
        EXPECT_EQ(PolyCornerCount(mesh->polygons), 4);
        for (int c = 0; c < 4; ++c) {
            const float* p = VrtxPoint(nodes[c].vertex);
            EXPECT_EQ(p[0], expected[c][0]) << "corner " << c;
            EXPECT_EQ(p[1], expected[c][1]) << "corner " << c;
        }
        SurfUnload(mesh);
        EXPECT_FALSE(SurfIsLoaded(mesh));
    }
}

TEST_F(Grid2dImTest, WhichValuesAreNulls) {
    // A null is recognised within a band around 1e20, not by equality. Floats near 1e20 are about
    // 8.8e12 apart, so adding 1e14 gives a different number that still counts as null, while 2e15
    // below is outside the band.
    struct Case {
        const char* what;
        float value;
        uint32_t vertices;
    };
    const Case cases[] = {
        {"exactly 1e20", 1e20f, 5},
        {"1e20 + 1e14", 1e20f + 1e14f, 5},
        {"NaN", std::nanf(""), 5},
        {"infinite", HUGE_VALF, 5},
        {"1e20 - 2e15 is a value", 1e20f - 2e15f, 6},
        {"an ordinary value", 3.0f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The varied value is node (1, 1) of 3 x 2, a corner of both cells. If it is null, no
        // polygon is left, yet the other five nodes still become vertices.
        Grid2dIm* grid = read(plan2d(3, 2, {1, 2, 3, 4, c.value, 6}));
        ASSERT_NE(grid, nullptr);
        Surf* mesh = loadMesh(grid);
        EXPECT_EQ(mesh->vertices.count, c.vertices);
        EXPECT_EQ(mesh->polygonCount, c.vertices == 6 ? 2 : 0);
        // Freed inside the loop because the next pass overwrites grid_.
        Grid2dImFree(grid_, 1);
        grid_ = nullptr;
    }
}

TEST_F(Grid2dImTest, HeightsFillTheNormalisedSpaceWithAMargin) {
    {
        SCOPED_TRACE("values 0..10: range -0.5..10.5");
        Grid2dIm* grid = read(plan2d(2, 2, {0, 10, 5, 2.5f}));
        ASSERT_NE(grid, nullptr);
        // With no z range in the file, the range is that of the values widened by a twentieth at
        // both ends: 10 / 20 = 0.5.
        EXPECT_DOUBLE_EQ(grid->space.zmin, -0.5);
        EXPECT_DOUBLE_EQ(grid->space.zmax, 10.5);
        EXPECT_EQ(grid->space.flags & kSpaceNoZ, 0u);
        const float* heights = static_cast<const float*>(grid->values.data);
        const float values[4] = {0, 10, 5, 2.5f};
        // The reader has replaced the values by heights in -1 to 1. For the value 10 this is 2 x
        // 10.5 / 11 - 1, about 0.909, so the margin keeps the surface off the limits.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(heights[i], 2.0 * (values[i] + 0.5) / 11.0 - 1.0, 1e-6) << i;
        // Set before loading, since the vertices are computed when the mesh is built. The stored
        // heights themselves stay without the offset.
        grid->heightOffset = 0.125f;
        Surf* mesh = loadMesh(grid);
        EXPECT_NEAR(vertex(mesh, 1)[2], heights[1] + 0.125f, 1e-6) << "the height offset lifts every vertex";
        // The face transform takes the normalised heights back to the values.
        double world = grid->transform[8] * 0 + grid->transform[9] * 0 + grid->transform[10] * heights[1] +
                       grid->transform[11];
        EXPECT_NEAR(world, 10.0, 1e-5);
        Grid2dImFree(grid_, 1);
        grid_ = nullptr;
    }
    {
        SCOPED_TRACE("a constant grid: a fiftieth of the diagonal");
        Grid2dIm* grid = read(plan2d(2, 3, std::vector<float>(6, 7.0f)));
        ASSERT_NE(grid, nullptr);
        // Equal values span no range to divide by, so the margin comes from the box: the diagonal
        // of 100 x 50 is about 111.8, a fiftieth about 2.24.
        const double margin = std::sqrt(100.0 * 100.0 + 50.0 * 50.0) / 50.0;
        EXPECT_NEAR(grid->space.zmin, 7.0 - margin, 1e-9);
        EXPECT_NEAR(grid->space.zmax, 7.0 + margin, 1e-9);
        const float* heights = static_cast<const float*>(grid->values.data);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(heights[i], 0.0f, 1e-6) << i;
    }
}

TEST_F(Grid2dImTest, AStoredZRangeHoldsFractionsOrWidensForHeights) {
    GridFilePlan plan = plan2d(2, 2, {0, 1, 0.25f, 0.5f});
    // Stores the space in the file, with z from 100 to 200. The reader must then decide whether
    // the values are fractions of that range or heights.
    plan.writeSpaceToken = true;
    plan.space = tools::boxSpace(0, 100, 0, 50, 100, 200);
    {
        SCOPED_TRACE("fractions 0..1 run from the bottom to the top");
        Grid2dIm* grid = read(plan);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->space.zmin, 100.0);
        EXPECT_EQ(grid->space.zmax, 200.0);
        const float* heights = static_cast<const float*>(grid->values.data);
        // Values all within 0 to 1 are fractions f and become 2 f - 1, so 0.25 gives -0.5. The
        // stored range is left alone and gets no margin.
        EXPECT_EQ((std::vector<float>(heights, heights + 4)), (std::vector<float>{-1, 1, -0.5f, 0}));
        Grid2dImFree(grid_, 1);
        grid_ = nullptr;
    }
    {
        SCOPED_TRACE("heights beyond 0..1 are z values; the range grows to hold them");
        // 250 lies above the stored top of 200, so the top moves to 250. The bottom stays at 100
        // although the least value is 150, and that value becomes 2 x 50 / 150 - 1, about -0.33.
        plan.values = {150, 250, 175, 200};
        Grid2dIm* grid = read(plan);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->space.zmin, 100.0);
        EXPECT_EQ(grid->space.zmax, 250.0);
        const float* heights = static_cast<const float*>(grid->values.data);
        EXPECT_NEAR(heights[0], 2.0 * 50 / 150 - 1, 1e-6);
        EXPECT_NEAR(heights[1], 1.0, 1e-6);
    }
}

TEST_F(Grid2dImTest, WithoutValuesTheMeshLiesFlatAtTheHeightOffset) {
    // Builds the grid by hand with no values, so this path must not depend on anything the file
    // reader sets up.
    grid_ = Grid2dImCreate(nullptr, "flat", 1);
    EXPECT_STREQ(grid_->name, "flat");
    grid_->ni = 2;
    grid_->nj = 2;
    grid_->heightOffset = 0.25f;
    grid_->mesh = Grid2dImMeshCreate(grid_);
    Surf* mesh = loadMesh(grid_);
    // 2 x 2 cells have 3 x 3 nodes, and with no values none can be null, so all nine vertices and
    // four polygons exist.
    ASSERT_EQ(mesh->vertices.count, 9u);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(vertex(mesh, i)[2], 0.25f) << i;
    EXPECT_EQ(vertex(mesh, 8)[0], 1.0f);
    EXPECT_EQ(vertex(mesh, 8)[1], 1.0f);
    EXPECT_EQ(mesh->polygonCount, 4);
    EXPECT_EQ(cellMap(mesh), (std::vector<int32_t>{1, 1, 1, 1}));
}

TEST_F(Grid2dImTest, EverythingNullIsReportedNotRead) {
    Grid2dIm* grid = read(plan2d(3, 2, std::vector<float>(6, 1e20f)));
    ASSERT_NE(grid, nullptr);
    // The read succeeds, but the flags hold this one bit and there is no mesh, so a caller must
    // look at the flag or the mesh and not just at the returned pointer.
    EXPECT_EQ(grid->gridFlags, kGrid2dEntirelyNull);
    EXPECT_EQ(grid->mesh, nullptr);
}

// A grid of 4 x 3 nodes whose box ends at x.
std::vector<uint8_t> boxWithFarX(double x) {
    GridFilePlan plan = plan2d(4, 3, std::vector<float>(12, 2.0f));
    // The plan's box is x from, x to, y from, y to, so index 1 is the far x and index 2 the first
    // y.
    plan.box[1] = x;
    return tools::buildGridFile(plan);
}

TEST_F(Grid2dImTest, FilesThatAreNotReadable2dGridsAreRefused) {
    // Catches the messages of the refused reads, so they do not reach the default handler.
    gridtest::MessageCapture quiet;
    GridFilePlan threeD = plan2d(2, 2, std::vector<float>(8, 1.0f));
    threeD.is3d = true;
    threeD.nz = 2;
    // Serves twice: cut by 10 bytes as a damaged file, and whole for reading into an existing
    // record at the end.
    std::vector<uint8_t> good = tools::buildGridFile(plan2d(4, 3, std::vector<float>(12, 2.0f)));
    std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
    std::vector<uint8_t> garbage(300);
    // A fixed formula, taken modulo 256, gives the same bytes on each run, so a failure can be
    // repeated.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a 3D grid", tools::buildGridFile(threeD)},
        {"a truncated body", truncated},
        {"an empty file", {}},
        {"no grid at all", garbage},
        {"one node wide", tools::buildGridFile(plan2d(1, 4, {1, 2, 3, 4}))},
        {"a body of the wrong length", [] {
             GridFilePlan plan = plan2d(4, 3, std::vector<float>(12, 2.0f));
             plan.bodyLengthDelta = -4;
             return tools::buildGridFile(plan);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readBytes(c.bytes), nullptr);
    }
    // A frame that is no number places no node: the file is corrupt, and said so.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } frames[] = {
        {"a box whose far x is not a number", boxWithFarX(std::nan(""))},
        {"a box whose far x is infinite", boxWithFarX(INFINITY)},
        {"a box whose first y is minus infinity", [] {
             GridFilePlan plan = plan2d(4, 3, std::vector<float>(12, 2.0f));
             plan.box[2] = -INFINITY;
             return tools::buildGridFile(plan);
         }()},
    };
    for (const auto& c : frames) {
        SCOPED_TRACE(c.what);
        // Empties the error text first, so that what is compared below was set by this read and
        // not by an earlier one.
        clearErrors();
        EXPECT_EQ(readBytes(c.bytes), nullptr);
        EXPECT_EQ(std::string(getErrorText()), "Grid " + scratch_.file("grid.2grd") + " is corrupted");
    }
    // Far-flung but finite extents are a grid still.
    Grid2dIm* far = readBytes(boxWithFarX(1e300));
    EXPECT_NE(far, nullptr);
    if (far != nullptr) Grid2dImFree(far, 1);

    // Read into a record that holds a grid: it is emptied, and can be read into again.
    Grid2dIm* record = readBytes(good);
    ASSERT_NE(record, nullptr);
    // From here TearDown frees the record, also when one of the checks below stops the test.
    grid_ = record;
    // A failed read returns null but does not free the caller's record. It is left empty, with no
    // mesh, flags or tree.
    EXPECT_EQ(readBytes(truncated, record), nullptr);
    EXPECT_EQ(record->mesh, nullptr);
    EXPECT_EQ(record->gridFlags, 0u);
    EXPECT_EQ(record->tree, nullptr);
    EXPECT_EQ(readBytes(good, record), record);
    EXPECT_EQ(record->ni, 3);
    ASSERT_NE(loadMesh(record), nullptr);
    // 4 x 3 nodes without nulls give 3 x 2 = 6 cells, so nothing of the failed read has stayed
    // behind.
    EXPECT_EQ(record->mesh->polygonCount, 6);
}

TEST_F(Grid2dImTest, TheDemoTerrainHasAHoleForItsLake) {
    tools::TerrainSpec shape;
    shape.nx = 80;
    shape.ny = 60;
    shape.spacing = 125.0;
    Grid2dIm* grid = read(tools::terrainGridPlan(shape));
    ASSERT_NE(grid, nullptr);
    Surf* mesh = loadMesh(grid);
    int nulls = 0;
    for (float v : tools::terrainHeights(shape)) nulls += v == 1e20f;
    // Makes sure that the terrain has a lake at all; without nulls the comparisons below would
    // prove little.
    EXPECT_GT(nulls, 20);
    EXPECT_GE(mesh->vertices.count, static_cast<uint32_t>(80 * 60 - nulls)) << "a vertex whose cells touch only at it is split";
    // 80 x 60 nodes have 79 x 59 = 4661 cells. A lake loses the cells inside it and also those
    // along its shore, so more cells go than there are null nodes.
    EXPECT_LT(mesh->polygonCount, 79 * 59 - nulls) << "every null node takes the cells around it";
    EXPECT_EQ(grid->space.projection, 1);
    EXPECT_TRUE(std::isfinite(grid->space.zmin));
}

}  // namespace
