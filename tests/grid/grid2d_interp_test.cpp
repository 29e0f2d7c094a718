// Fault-aware surface interpolation: node values, the tenth of a cell beyond the lattice,
// nodes without value (and the cache), step faults without blending, two structures and the
// one cache, constant grids, data in one corner, block entries beside a one-segment trace,
// the relaxation's round counts, a trace carried into a fault polygon, and bad input failing
// without ending the program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/sv_error.h"
#include "grid/grid2d_interp.h"
#include "support/scratch_dir.h"
#include "tools/lib/conformal_writer.h"

namespace {

using tools::SurfaceGridPlan;
using tools::SurfaceKind;

// A surface written to the directory, read back, defined and prepared.
class Surface {
public:
    // Writes the plan, reads it back, then defines and prepares the structure, each of the last
    // two steps running only if the one before it worked. EXPECT does not stop a constructor, so a
    // failure is left in defined_, and a test must assert defined() before it evaluates anything.
    Surface(const testsupport::ScratchDir& dir, const std::string& name, const SurfaceGridPlan& plan) {
        path_ = dir.file(name);
        EXPECT_TRUE(tools::writeSurfaceGrid(path_, plan));
        header_ = readGridPath(path_.c_str(), &values_, true);
        EXPECT_TRUE(header_) << getErrorText();
        structure_ = Grid2dInterpCreate(nullptr);
        // Grid2dInterpDefine returns null on failure. The structure itself still exists then, so
        // the destructor frees it whether or not the definition worked.
        if (header_) defined_ = Grid2dInterpDefine(structure_, *header_, values_.data()) != nullptr;
        if (defined_) Grid2dInterpPrepare(structure_);
    }
    // The destructor body runs before the members are destroyed, so header_ and values_ are still
    // there while the structure is freed. Copying is deleted because two owners would free the
    // same structure.
    ~Surface() { Grid2dInterpFree(structure_); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool defined() const { return defined_; }
    Grid2dInterp* get() { return structure_; }
    // The surface at a world point: its z, or 1e20 without value.
    double at(double x, double y, int* result = nullptr) {
        // The evaluation writes its answer into the third element, so the 0 passed in is a
        // placeholder. Passing null for the normal asks for the height alone.
        double point[3] = {x, y, 0};
        int r = Grid2dInterpValue(structure_, point, nullptr);
        if (result != nullptr) *result = r;
        return point[2];
    }

private:
    std::string path_;
    DataHeaderPtr header_;
    std::vector<float> values_;
    Grid2dInterp* structure_ = nullptr;
    bool defined_ = false;
};

// Builds an n x n grid whose nodes lie extent / (n - 1) apart. For example plane(21, 200, ...)
// puts 20 cells over 200 units, so a node stands every 10 units and column 10 is at x = 100.
SurfaceGridPlan plane(int n, double extent, double z0, double gx, double gy) {
    SurfaceGridPlan plan;
    plan.nx = plan.ny = n;
    plan.xmax = plan.ymax = extent;
    plan.surface.kind = SurfaceKind::TiltedPlane;
    plan.surface.z0 = z0;
    plan.surface.gx = gx;
    plan.surface.gy = gy;
    return plan;
}

// A plane on a 21 x 21 grid over 0..200 stepped by 50 beyond x = 105, with a vertical
// fault trace (one segment) along x = 105 when the path is given.
SurfaceGridPlan steppedPlane(const std::string& faultPath) {
    // The nodes are 10 apart, so the step at 105 falls halfway between columns 10 and 11. No node
    // lies on the fault, and each node belongs clearly to one side.
    SurfaceGridPlan plan = plane(21, 200, 100, 0.5, 0.2);
    plan.surface.kind = SurfaceKind::SteppedPlane;
    plan.surface.stepX = 105;
    plan.surface.step = 50;
    // An empty path leaves the step in the values with no fault to describe it, which several
    // tests use as the blended counterpart.
    plan.verticalFaultPath = faultPath;
    return plan;
}

// Collects the index of each further entry chained to node (i, j), leaving out the primary entry
// itself. The chain may end with -1 or lead back to the primary, and both stop the walk. The limit
// of 1000 steps keeps a badly linked chain from hanging the test.
std::vector<int32_t> blockEntriesAt(Grid2dInterp* s, int i, int j) {
    std::vector<int32_t> halves;
    const int32_t primary = Grid2dPrimary(*s, i, j);
    int32_t k = s->entries[static_cast<size_t>(primary)].next;
    for (int steps = 0; k != -1 && k != primary && steps < 1000; ++steps) {
        const Grid2dEntry& e = s->entries[static_cast<size_t>(k)];
        // An entry holding minus infinity is passed over. This is a different mark from the plus
        // infinity that a node without value carries in its primary entry.
        if (e.value != -HUGE_VALF) halves.push_back(e.index);
        k = e.next;
    }
    return halves;
}

}  // namespace

TEST(Grid2dInterp, NodesComeBackAndTheLatticeReachesATenthOfACellBeyond) {
    testsupport::ScratchDir dir;
    SurfaceGridPlan plan = plane(9, 80, 0, 0, 0);
    // ymax and ny change together so the cells stay square: 60 over 6 cells is 10 units, the same
    // as 80 over 8 cells in x.
    plan.ymax = 60;
    plan.ny = 7;
    plan.surface.kind = SurfaceKind::ExactCubic;
    const double cubic[10] = {500, 3, -2, 0.5, 0.25, -0.3, 0.02, -0.01, 0.015, 0.01};
    std::copy(cubic, cubic + 10, plan.surface.cubic);
    Surface surface(dir, "cubic.2grd", plan);
    ASSERT_TRUE(surface.defined()) << getErrorText();
    EXPECT_EQ(surface.get()->flags, 0u) << "no fault files";
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 9; ++i) {
            int result = -1;
            double z = surface.at(10.0 * i, 10.0 * j, &result);
            EXPECT_EQ(result, 0);
            // The cubic is evaluated at node indices while the surface is asked at world
            // coordinates ten times as large. Node (3, 2) is therefore looked up at (30, 20) but
            // compared with the cubic at (3, 2).
            EXPECT_NEAR(z, tools::surfaceZ(plan.surface, i, j), 1e-3) << i << ", " << j;
        }
    struct Case {
        double x, y;
        int result;
    };
    // A tenth of a 10-unit cell is 1 unit, so the surface answers for x from -1 to 81 and y from
    // -1 to 61, limits included. The pairs sit on a limit and 0.1 past it, and (-1, 61) tests both
    // limits at once.
    const Case cases[] = {{81.0, 30, 0}, {81.1, 30, kGrid2dNoValue}, {40, -1.0, 0}, {40, -1.1, kGrid2dNoValue},
                          {-1.0, 61.0, 0}, {-1.1, 61.0, kGrid2dNoValue}, {40, 61.1, kGrid2dNoValue}};
    for (const Case& c : cases) {
        int result = -1;
        double z = surface.at(c.x, c.y, &result);
        EXPECT_EQ(result, c.result) << c.x << ", " << c.y;
        if (c.result != 0) {
            EXPECT_EQ(z, 1e20);
        }
    }
    double normal[3];
    // A point far outside, this time with a normal requested. The normal is filled in as well,
    // with 1e20 first and -1 last, so a caller does not find its array untouched.
    double point[3] = {200, 30, 0};
    EXPECT_EQ(Grid2dInterpValue(surface.get(), point, normal), kGrid2dNoValue);
    EXPECT_EQ(normal[0], 1e20);
    EXPECT_EQ(normal[2], -1);
}

TEST(Grid2dInterp, DataInOneCornerLeavesFarNodesWithoutValueAndTheCacheKeepsIt) {
    testsupport::ScratchDir dir;
    SurfaceGridPlan plan = plane(12, 110, 40, 0.1, 0.2);
    plan.cornerData = 3;  // data at columns and rows 0..2
    Surface surface(dir, "corner.2grd", plan);
    ASSERT_TRUE(surface.defined());
    Grid2dInterp* s = surface.get();
    // Data ends at column and row 2, so node (6, 6) is four nodes away and stays at infinity,
    // while (5, 5) is three away and receives an estimate.
    EXPECT_EQ(s->entries[static_cast<size_t>(Grid2dPrimary(*s, 6, 6))].value, HUGE_VALF) << "4 nodes from data";
    EXPECT_TRUE(std::isfinite(s->entries[static_cast<size_t>(Grid2dPrimary(*s, 5, 5))].value)) << "3 nodes from data";
    EXPECT_NE(s->entries[static_cast<size_t>(Grid2dPrimary(*s, 5, 5))].value, 0.0f) << "estimated";
    int result = -1;
    // The point is in the middle of cell (1, 1), close to the data. The plane gives 40 + 0.1 * 15
    // + 0.2 * 15 = 44.5, so missing values farther out must not spoil cells near the corner.
    EXPECT_NEAR(surface.at(15, 15, &result), 40 + 1.5 + 3, 1e-3);
    EXPECT_EQ(result, 0);
    // Cell (4, 4) reaches node (6, 6): no value, twice (the second from the cache).
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(surface.at(45, 45, &result), 1e20);
        EXPECT_EQ(result, kGrid2dNoValue) << "pass " << pass;
        // This is another point of the same cell (4, 4), so the refusal has to hold for the whole
        // cell and not just for the point asked first.
        surface.at(42, 47, &result);
        EXPECT_EQ(result, kGrid2dNoValue) << "pass " << pass;
    }
    surface.at(100, 100, &result);
    EXPECT_EQ(result, kGrid2dNoValue);
}

TEST(Grid2dInterp, ConstantGridScalesToATenthOfItsPaddedRange) {
    testsupport::ScratchDir dir;
    Surface surface(dir, "flat.2grd", plane(6, 50, 7.25, 0, 0));
    ASSERT_TRUE(surface.defined());
    Grid2dInterp* s = surface.get();
    // The nodes are 50 / 5 = 10 units apart, so 5.0 / 50 is one over the spacing and scale comes
    // to about 0.1414. The stored entry is then about 0.000141: the structure keeps scaled values,
    // not the 7.25 of the file.
    const double scale = std::sqrt((5.0 / 50) * (5.0 / 50));
    EXPECT_FLOAT_EQ(s->entries[static_cast<size_t>(Grid2dPrimary(*s, 2, 3))].value, float(10 * 0.0001 * scale));
    // The evaluation must undo the scaling. A constant grid has no range of its own to divide by,
    // so this also shows that the way back to 7.25 still works, on nodes and between them.
    for (double x : {0.0, 12.5, 33.3, 50.0}) EXPECT_NEAR(surface.at(x, 21.7), 7.25, 1e-4) << x;
}

TEST(Grid2dInterp, TwoStructuresNeverShareThePatchCache) {
    testsupport::ScratchDir dir;
    Surface a(dir, "a.2grd", plane(6, 50, 0, 1, 0));
    Surface b(dir, "b.2grd", plane(6, 50, 10, 2, 0));
    ASSERT_TRUE(a.defined() && b.defined());
    // Both points fall in cell (2, 2) of their own grid, so a cache that compared the cell alone
    // would hand one structure the other's patch. The right answers differ widely: 23 for a, and
    // 10 + 2 * 24 = 58 for b. Alternating the calls makes each one follow a call on the other
    // structure.
    for (int round = 0; round < 3; ++round) {
        EXPECT_NEAR(a.at(23, 24), 23, 1e-3);
        EXPECT_NEAR(b.at(24, 23), 58, 1e-3);
    }
}

TEST(Grid2dInterp, StepFaultKeepsEachSideOnItsOwnPlane) {
    testsupport::ScratchDir dir;
    const std::string fault = dir.file("step.vflt");
    // The trace runs from y = -20 to 220, past both edges of the 0..200 grid, so no gap is left at
    // its ends through which the two sides could blend.
    ASSERT_TRUE(tools::writeTextFile(fault, tools::verticalFaultText({{{105, -20}, {105, 220}}})));
    Surface faulted(dir, "faulted.2grd", steppedPlane(fault));
    ASSERT_TRUE(faulted.defined()) << getErrorText();
    // Compare the first test, where a grid without fault files has flags 0.
    EXPECT_EQ(faulted.get()->flags, 3u);
    Surface blended(dir, "blended.2grd", steppedPlane(""));
    ASSERT_TRUE(blended.defined());
    // The height expected on each side. At y = 100 it is 172.475 at x = 104.95 and 222.525 at x =
    // 105.05, so the tolerance of 0.05 leaves no room for blending even that close to the trace.
    auto planeAt = [](double x, double y) { return 100 + 0.5 * x + 0.2 * y + (x > 105 ? 50 : 0); };
    for (double y : {35.0, 100.0, 163.0})
        for (double x : {96.0, 101.0, 104.5, 104.95, 105.05, 105.5, 109.0, 114.0}) {
            EXPECT_NEAR(faulted.at(x, y), planeAt(x, y), 0.05) << x << ", " << y;
        }
    // Without the fault file the step is smeared over the cells beside it.
    EXPECT_GT(std::fabs(blended.at(104.5, 100) - planeAt(104.5, 100)), 5.0);
    // x = 96 lies in the cell from 90 to 100, which the step does not cross. The error there shows
    // that the smearing reaches into the neighbouring cell too.
    EXPECT_GT(std::fabs(blended.at(96, 100) - planeAt(96, 100)), 0.5);
}

TEST(Grid2dInterp, FaultTracesCarriedInTheGridFileKeepTheStepAndStandBeforeTheNamedFile) {
    testsupport::ScratchDir dir;
    const std::vector<std::pair<double, double>> step = {{105, -20}, {105, 220}};
    SurfaceGridPlan inside = steppedPlane("");
    // The trace goes into the grid file itself and no vertical fault path is named, so the flags
    // and heights checked below can come from nowhere else.
    inside.faultTraces = {step};
    Surface carried(dir, "carried.2grd", inside);
    ASSERT_TRUE(carried.defined()) << getErrorText();
    EXPECT_EQ(carried.get()->flags, 3u);
    // Token 14 names a file whose trace lies far from the step: the grid's own traces win.
    const std::string far = dir.file("far.vflt");
    ASSERT_TRUE(tools::writeTextFile(far, tools::verticalFaultText({{{40, -20}, {40, 220}}})));
    SurfaceGridPlan both = steppedPlane(far);
    // This plan has both sources, and they disagree: x = 105 in the grid and x = 40 in the named
    // file. If the named file were used, nothing would separate the two planes at 105 and the
    // points beside the step would miss their heights.
    both.faultTraces = {step};
    Surface preferred(dir, "preferred.2grd", both);
    ASSERT_TRUE(preferred.defined()) << getErrorText();
    auto planeAt = [](double x, double y) { return 100 + 0.5 * x + 0.2 * y + (x > 105 ? 50 : 0); };
    for (double y : {35.0, 100.0, 163.0})
        for (double x : {96.0, 104.5, 105.5, 114.0}) {
            EXPECT_NEAR(carried.at(x, y), planeAt(x, y), 0.05) << x << ", " << y;
            EXPECT_NEAR(preferred.at(x, y), planeAt(x, y), 0.05) << x << ", " << y;
        }
}

TEST(Grid2dInterp, OneSegmentTraceGetsBlockEntriesOnBothSidesWithinFourUnits) {
    testsupport::ScratchDir dir;
    const std::string fault = dir.file("short.vflt");
    // Unlike the traces of the other step tests, this one ends inside the grid, at y = 40 and y =
    // 160, so rows near the edges have no fault across them.
    ASSERT_TRUE(tools::writeTextFile(fault, tools::verticalFaultText({{{105, 40}, {105, 160}}})));
    Surface surface(dir, "short.2grd", steppedPlane(fault));
    ASSERT_TRUE(surface.defined());
    Grid2dInterp* s = surface.get();
    // One segment, cut in two at its middle.
    int traceEdges = 0;
    // Half-edges are stored in pairs, so stepping by two counts each edge once. Edges that are no
    // longer live are left out.
    for (size_t h = 0; h < s->mesh.edges.size(); h += 2)
        if (Edge3dLive(s->mesh, static_cast<int32_t>(h))) ++traceEdges;
    EXPECT_EQ(traceEdges, 2);
    // Row 10 (y = 100): the trace at column 10.5.
    auto directionOf = [&](int32_t h) {
        // Follows a half-edge from its origin to its end and gives 1 when it runs north and -1
        // otherwise. The twin half-edge of the same piece of trace gives the opposite sign, which
        // is how the test tells the two sides apart.
        const Vrtx3d& a = s->mesh.vertices[static_cast<size_t>(s->mesh.edges[static_cast<size_t>(h)].origin)];
        const Vrtx3d& b = s->mesh.vertices[static_cast<size_t>(Edge3dEnd(s->mesh, h))];
        return b.y > a.y ? 1 : -1;
    };
    // Rows 6 and 14 (y = 60, 140): the trace at column 10.5. Nodes beside the crossed cells
    // within 4 units take one entry each, for the block across the trace.
    for (int row : {6, 14}) {
        int west = 0, east = 0;
        for (int i = 0; i <= 20; ++i) {
            std::vector<int32_t> halves = blockEntriesAt(s, i, row);
            if (halves.empty()) continue;
            // The trace is at column 10.5, so a distance of at most 4 admits columns 7 to 14.
            // Column 6 would be 4.5 away.
            EXPECT_LE(std::fabs(i - 10.5), 4.0) << "column " << i;
            ASSERT_EQ(halves.size(), 1u) << "column " << i;
            // West of the trace it is the half-edge running north (the node on its left).
            EXPECT_EQ(directionOf(halves[0]), i <= 10 ? 1 : -1) << "column " << i;
            (i <= 10 ? west : east) += 1;
        }
        // Columns without entries are skipped above, so a row with no entries at all would pass
        // the loop. These counts make sure that both sides did receive some.
        EXPECT_GE(west, 2) << row;
        EXPECT_GE(east, 2) << row;
    }
}

TEST(Grid2dInterp, RelaxationRunsOneSweepWithoutFaultsAndFullRoundsWithThem) {
    testsupport::ScratchDir dir;
    Surface plain(dir, "plain.2grd", steppedPlane(""));
    ASSERT_TRUE(plain.defined());
    EXPECT_EQ(plain.get()->smoothSweeps, 2) << "one forward sweep, then an empty backward one";
    EXPECT_EQ(plain.get()->linearSweeps, 0);

    const std::string trace = dir.file("t.vflt");
    ASSERT_TRUE(tools::writeTextFile(trace, tools::verticalFaultText({{{105, -20}, {105, 220}}})));
    Surface traced(dir, "traced.2grd", steppedPlane(trace));
    ASSERT_TRUE(traced.defined());
    EXPECT_EQ(traced.get()->smoothSweeps, 30);

    // A fault polygon over the step: its inside is filled from samples along its edges.
    const std::string gap = dir.file("gap.nvflt");
    // The polygon spans x from 101 to 109, between the node columns at 100 and 110, so no node
    // lies inside it and its interior must be filled from elsewhere.
    ASSERT_TRUE(tools::writeTextFile(gap, tools::faultPolygonText({{{101, 20}, {109, 20}, {109, 180}, {101, 180}}})));
    SurfaceGridPlan plan = steppedPlane("");
    plan.faultPolygonPath = gap;
    Surface polygon(dir, "polygon.2grd", plan);
    ASSERT_TRUE(polygon.defined()) << getErrorText();
    EXPECT_EQ(polygon.get()->smoothSweeps, 30);
    // The linear sweeps appear with the polygon; the plain grid above ran none.
    EXPECT_EQ(polygon.get()->linearSweeps, 14);
    auto planeAt = [](double x, double y) { return 100 + 0.5 * x + 0.2 * y + (x > 105 ? 50 : 0); };
    for (double x : {95.0, 99.0, 111.0, 116.0}) EXPECT_NEAR(polygon.at(x, 100), planeAt(x, 100), 0.05) << x;
    int result = -1;
    // The two sides of the gap are at 170.5 (x = 101) and 224.5 (x = 109) for y = 100. The filled
    // surface must have a value here and stay within one unit of that span.
    double inside = polygon.at(105, 100, &result);
    EXPECT_EQ(result, 0);
    EXPECT_GT(inside, planeAt(101, 100) - 1) << "inside the gap the surface stays between its sides";
    EXPECT_LT(inside, planeAt(109, 100) + 1);
}

TEST(Grid2dInterp, BadInputFailsTheDefinitionWithItsMessage) {
    testsupport::ScratchDir dir;
    ASSERT_TRUE(tools::writeTextFile(dir.file("poly.nvflt"), tools::faultPolygonText({{{1, 1}, {2, 1}, {2, 2}}})));
    // This file has the vertical fault type but just two fields and a single point. The cases use
    // it twice: named as a polygon file it has the wrong type, and named as a vertical fault file
    // its type is accepted and its content is refused as corrupt.
    ASSERT_TRUE(tools::writeTextFile(dir.file("nofield.vflt"), "# Type: vertical fault\n# Field: 1 x\n# Field: 2 y\n# End:\n1 2\n"));
    struct Case {
        const char* name;
        bool allNull;
        std::string vertical, polygons, message;
    };
    const Case cases[] = {
        {"all null", true, "", "", "Grid2d: Loading grid which is all 'Null'"},
        {"missing", false, dir.file("absent.vflt"), "", "Unable to open file " + dir.file("absent.vflt")},
        {"wrong type", false, dir.file("poly.nvflt"), "", "file " + dir.file("poly.nvflt") + " is of the wrong type"},
        {"wrong type 2", false, "", dir.file("nofield.vflt"), "file " + dir.file("nofield.vflt") + " is of the wrong type"},
        {"corrupt", false, dir.file("nofield.vflt"), "", "Corrupt file " + dir.file("nofield.vflt")},
    };
    for (const Case& c : cases) {
        SurfaceGridPlan plan = plane(6, 50, 1, 0, 0);
        plan.allNull = c.allNull;
        plan.verticalFaultPath = c.vertical;
        plan.faultPolygonPath = c.polygons;
        std::string path = dir.file("bad.2grd");
        ASSERT_TRUE(tools::writeSurfaceGrid(path, plan));
        std::vector<float> values;
        DataHeaderPtr header = readGridPath(path.c_str(), &values, true);
        // The grid must read without trouble in each case, even when it is all null. The failure
        // that follows then belongs to the definition and not to the reader.
        ASSERT_TRUE(header) << c.name;
        // Created after the last ASSERT of the loop body, so no early return can skip the
        // Grid2dInterpFree at the end.
        Grid2dInterp* s = Grid2dInterpCreate(nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Grid2dInterpDefine(s, *header, values.data()), nullptr) << c.name;
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s->failure, 1) << c.name;
        EXPECT_EQ(std::string(getErrorText()), c.message) << c.name;
        // The whole captured text is compared, so a second warning, or a missing one, fails the
        // case as well.
        EXPECT_EQ(log, "Warning:" + c.message + "\n") << c.name;
        Grid2dInterpFree(s);
    }
}

TEST(Grid2dInterp, MoreThan127FaultsAroundAPatchFailTheEvaluation) {
    testsupport::ScratchDir dir;
    // Unit cells; short parallel traces over cells 4..6 (each cut in two, two pairs each),
    // plus traces whose second segment lies far away (one pair near the cell each).
    for (int extra : {1, 2}) {
        std::vector<tools::Polyline> traces;
        // These 63 traces run from x = 4.05 to 6.84, and at two pairs each they supply 126 of the
        // faults near the cell.
        for (int k = 0; k < 63; ++k) traces.push_back({{4.05 + 0.045 * k, 4.1}, {4.05 + 0.045 * k, 6.9}});
        // Each extra trace adds one more, giving 127 for extra = 1 and 128 for extra = 2, which is
        // the step from accepted to refused. Its second segment runs off towards (10.5, 10.5),
        // away from the cell under test.
        for (int k = 0; k < extra; ++k) traces.push_back({{6.96 + 0.015 * k, 4.1}, {6.96 + 0.015 * k, 7.5}, {10.5 + 0.3 * k, 10.5}});
        const std::string fault = dir.file("many.vflt");
        ASSERT_TRUE(tools::writeTextFile(fault, tools::verticalFaultText(traces)));
        SurfaceGridPlan plan = plane(12, 11, 5, 0.1, 0);
        plan.verticalFaultPath = fault;
        Surface surface(dir, "many.2grd", plan);
        // The definition succeeds with either count. The limit is met later, when a patch is
        // evaluated, so it has to be tested through at().
        ASSERT_TRUE(surface.defined()) << getErrorText();
        testing::internal::CaptureStderr();
        int result = -1;
        // The point is in the middle of cell (5, 5), with the crowded cells 4 to 6 around it.
        surface.at(5.5, 5.5, &result);
        std::string log = testing::internal::GetCapturedStderr();
        if (extra == 1) {
            EXPECT_EQ(result, 0) << "127 faults are accepted";
            EXPECT_EQ(surface.get()->failure, 0);
            EXPECT_EQ(log, "");
        } else {
            EXPECT_EQ(result, kGrid2dNoValue);
            EXPECT_EQ(surface.get()->failure, 1);
            EXPECT_EQ(log, "Warning:Grid2dZCalCore: Too many local faults in a patch\n");
            EXPECT_STREQ(getErrorText(), "Grid2dZCalCore: Too many local faults in a patch");
        }
    }
}

TEST(Grid2dInterp, TraceEndingOnAFaultPolygonIsCarriedIntoIt) {
    testsupport::ScratchDir dir;
    // The trace along x = 105 ends on the bottom edge of the block 100..112 x 60..140.
    const std::string trace = dir.file("end.vflt"), block = dir.file("block.nvflt");
    ASSERT_TRUE(tools::writeTextFile(trace, tools::verticalFaultText({{{105, -20}, {105, 60}}})));
    ASSERT_TRUE(tools::writeTextFile(block, tools::faultPolygonText({{{100, 60}, {100, 140}, {112, 140}, {112, 60}}})));
    SurfaceGridPlan plan = steppedPlane(trace);
    plan.faultPolygonPath = block;
    // The capture surrounds the constructor because the fault files are taken in during the
    // definition. It ends before the first ASSERT, so stderr is restored even if the test stops
    // there.
    testing::internal::CaptureStderr();
    Surface surface(dir, "both.2grd", plan);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(surface.defined()) << getErrorText();
    EXPECT_EQ(surface.get()->failure, 0) << log;
    // The trace goes on inside the block (grid-index coordinates 10..11.2 x 6..14).
    bool inside = false;
    // The margin of 0.01 leaves out vertices on the block's own outline, such as those at x = 10
    // or y = 6. A vertex that passes must have come from the trace being continued.
    for (const Vrtx3d& v : surface.get()->mesh.vertices)
        if (v.x > 10.01 && v.x < 11.19 && v.y > 6.01 && v.y < 13.99) inside = true;
    EXPECT_TRUE(inside);
    // Below the block each side of the trace keeps its own plane.
    auto planeAt = [](double x, double y) { return 100 + 0.5 * x + 0.2 * y + (x > 105 ? 50 : 0); };
    // Both rows lie below the block, which starts at y = 60. At y = 10 the sides are at 152.5 (x =
    // 101) and 206.5 (x = 109), so a tolerance of 0.5 still tells them apart with ease.
    for (double y : {10.0, 30.0})
        for (double x : {101.0, 109.0}) EXPECT_NEAR(surface.at(x, y), planeAt(x, y), 0.5) << x << ", " << y;
}
