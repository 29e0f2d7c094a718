// Transform grids of conformal 3D grids: the construction as one table of headers (versions,
// stored arrays, missing surfaces, units, collapse, relative extensions, derived spacing),
// cell dividers and the divided surface, extrapolation beyond a surface's area, and the
// end-to-end read of a conformal grid between two planes, one of them faulted.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/space.h"
#include "data/sv_error.h"
#include "grid/grid3d.h"
#include "grid/lattice_frame.h"
#include "grid/surface_extrapolation.h"
#include "grid/xform_grids.h"
#include "grid_test_support.h"
#include "support/scratch_dir.h"
#include "tools/lib/conformal_writer.h"

namespace {

using tools::ConformalGridSpec;
using tools::SurfaceGridPlan;
using tools::SurfaceKind;

// Unit codes as they are stored in zUnits. A surface with depth values has kDepthUnitFlag OR-ed
// onto its code, so a grid and its surface can share the unit and still differ in that flag.
constexpr int kMetres = 8, kFeet = 2;

// Reads headers without the reader's conformal hook, so that each test calls the
// construction itself; the hook is installed again afterwards.
class HookOff {
public:
    HookOff() { setConformalPrepareHook(nullptr); }
    // Being in the destructor, this also runs when prepare returns early. The later tests depend
    // on it, because they read conformal grids through Grid3d and expect the header read to build
    // the geometry.
    ~HookOff() { installGridFileHooks(); }
};

// The heights are z0 + gx * x + gy * y in world coordinates, with the slopes per unit of x and y.
// Callers that need another lattice change nx, ny, xmax and ymax on the returned plan.
SurfaceGridPlan planeSurface(double z0, double gx, double gy, int units = kMetres) {
    SurfaceGridPlan plan;  // 11 x 11 nodes over 0..100 in x and y
    plan.surface.kind = SurfaceKind::TiltedPlane;
    plan.surface.z0 = z0;
    plan.surface.gx = gx;
    plan.surface.gy = gy;
    plan.zUnits = units;
    return plan;
}

double planeAt(const SurfaceGridPlan& plan, double x, double y) { return tools::surfaceZ(plan.surface, x, y); }

// The code starts at -99, which none of the cases expects, so a header that could not be read is
// never mistaken for a result of the construction.
struct Prepared {
    int code = -99;
    std::string error;
    DataHeaderPtr header;
};

// Writes the conformal grid, reads its header with the hook off and prepares it.
Prepared prepare(const testsupport::ScratchDir& dir, const std::string& name, const ConformalGridSpec& grid) {
    Prepared out;
    const std::string path = dir.file(name);
    EXPECT_TRUE(tools::writeConformalGrid(path, grid)) << name;
    // Must stand before the read: with the hook installed the header would come back already
    // prepared, and the explicit call below would no longer be the one under test.
    HookOff off;
    std::vector<float> values;
    out.header = readGridPath(path.c_str(), &values, true);
    EXPECT_TRUE(out.header) << name << ": " << getErrorText();
    if (!out.header) return out;
    // Drops whatever the read left behind, so that the text stored in error comes from the
    // construction alone.
    clearErrors();
    // Keeps the messages of the expected failures out of the test output. googletest allows one
    // stderr capture at a time, so it has to be closed right after the call; the captured text is
    // not used.
    testing::internal::CaptureStderr();
    out.code = XformGridsPrepare(out.header.get());
    testing::internal::GetCapturedStderr();
    out.error = getErrorText();
    return out;
}

}  // namespace

// ---- The construction ---------------------------------------------------------------------

TEST(XformGrids, ConstructionTable) {
    testsupport::ScratchDir dir;
    // The top runs from 80 to 95 and the bottom from 0 to 30. Their distance is 70 - 0.1 x + 0.15
    // y, at least 60 (at x 100, y 0), so the planes do not meet and the collapse case needs its
    // own pair of paths.
    const SurfaceGridPlan top = planeSurface(80, 0.1, 0.05), bottom = planeSurface(10, 0.2, -0.1);
    ASSERT_TRUE(tools::writeSurfaceGrid(dir.file("top.2grd"), top));
    ASSERT_TRUE(tools::writeSurfaceGrid(dir.file("bottom.2grd"), bottom));
    ASSERT_TRUE(tools::writeSurfaceGrid(dir.file("feet.2grd"), planeSurface(80, 0.1, 0.05, kFeet)));
    // A depth surface whose negation is the top plane.
    ASSERT_TRUE(tools::writeSurfaceGrid(dir.file("depth.2grd"), planeSurface(-80, -0.1, -0.05, kMetres | kDepthUnitFlag)));

    // The 3D grid: 6 x 5 nodes over 0..100 (steps 20 and 25), 4 layers, z 0..100.
    const int nx = 6, ny = 5, layers = 3;
    // Nodes are numbered with x running fastest: n = 8 is column 2 of row 1, at x 40, y 25. The 6
    // is nx and has to change with it, as do the steps.
    auto nodeXY = [](int n, double* x, double* y) {
        *x = (n % 6) * 20.0;
        *y = (n / 6) * 25.0;
    };
    using Check = std::function<void(int n, double H, double L, float base, float spacing)>;
    // One row of the table. The error text is compared only when code is not 0, and check is
    // called only when it is 0, which is why failing rows pass nullptr for it.
    struct Case {
        const char* name;
        ConformalGridSpec grid;
        int code;
        std::string error;
        int version;       // after the call
        double spacing;    // the record's spacing afterwards (NAN: not checked)
        Check check;       // every node column, with the top and bottom planes there
    };
    // An empty name has to stay an empty path instead of going through dir.file, because the rows
    // about missing surfaces rely on the path being empty. The other fields keep the defaults of
    // ConformalGridSpec until a row changes them.
    auto grid = [&](int type, const std::string& topName, const std::string& bottomName) {
        ConformalGridSpec g;
        g.type = type;
        g.nx = nx;
        g.ny = ny;
        // nz counts node layers, so the three cells between them need four. This is where the
        // divisions by 3 in the expected spacings come from.
        g.nz = layers + 1;
        g.topPath = topName.empty() ? "" : dir.file(topName);
        g.bottomPath = bottomName.empty() ? "" : dir.file(bottomName);
        return g;
    };
    const std::string noFile = dir.file("absent.2grd");
    // With no extensions the column starts on the bottom plane and its three cells fill the
    // distance to the top. At the origin that is base 10 and spacing (80 - 10) / 3 = 23.33.
    auto between = [](int, double H, double L, float base, float spacing) {
        EXPECT_NEAR(base, L, 1e-3);
        EXPECT_NEAR(spacing, (H - L) / 3, 1e-3);
    };
    std::vector<Case> cases;
    cases.push_back({"version 3 builds and ends at 4", grid(1, "top.2grd", "bottom.2grd"), 0, "", 4, NAN, between});
    {
        ConformalGridSpec g = grid(1, "", "");
        g.topPath = g.bottomPath = noFile;  // a rebuild would fail
        g.version = 4;
        // One value for each of the 6 x 5 nodes, and below one divider for each of the 5 x 4
        // cells. The constants 7 and 3 do not follow from the planes, so finding them afterwards
        // shows that nothing was recomputed.
        g.base.assign(30, 7.0f);
        g.spacingSurface.assign(30, 3.0f);
        g.dividers.assign(20, 0);
        cases.push_back({"version 4 with all arrays untouched", g, 0, "", 4, NAN,
                         [](int, double, double, float base, float spacing) {
                             // Exact comparison on purpose: stored arrays are to be kept bit for
                             // bit, not rebuilt to something close.
                             EXPECT_EQ(base, 7.0f);
                             EXPECT_EQ(spacing, 3.0f);
                         }});
        g = grid(1, "top.2grd", "bottom.2grd");
        // The version alone does not protect stored arrays. With the dividers absent the set is
        // incomplete, so the 7s and 3s must give way to values computed from the two planes.
        g.version = 4;
        g.base.assign(30, 7.0f);
        g.spacingSurface.assign(30, 3.0f);
        cases.push_back({"version 4 without dividers rebuilt", g, 0, "", 4, NAN, between});
    }
    // In the failing rows code 1 reports the top surface and 2 the bottom one. The version has to
    // remain 3, since only a completed construction raises it to 4.
    cases.push_back({"type 3 without a top path", grid(3, "", "bottom.2grd"), 1,
                     "missing top internal conformal information", 3, NAN, nullptr});
    cases.push_back({"type 2 without a bottom path", grid(2, "top.2grd", ""), 2,
                     "missing bottom internal conformal information", 3, NAN, nullptr});
    {
        ConformalGridSpec g = grid(3, "", "bottom.2grd");
        // With depth values the top surface is the low end of the column, so the two surfaces
        // change roles. The absent top path is therefore reported as the bottom, with code 2,
        // unlike the same grid in elevation units above.
        g.zUnits = kMetres | kDepthUnitFlag;
        cases.push_back({"type 3 in depth units without a top path", g, 2,
                         "missing bottom internal conformal information", 3, NAN, nullptr});
    }
    cases.push_back({"feet against metres", grid(1, "feet.2grd", "bottom.2grd"), 1,
                     "Z units for transform grid " + dir.file("feet.2grd") + " does not match 3d units", 3, NAN,
                     nullptr});
    cases.push_back({"a surface that cannot be opened", grid(1, "top.2grd", "absent.2grd"), 2,
                     "Error on open of file " + noFile + ": No such file or directory", 3, NAN, nullptr});
    {
        // The file holds -80 - 0.1 x - 0.05 y, which negated gives the top plane H. Type 3 hangs
        // its layers from the top, so the base lies three cells of 10 below it: 80 - 30 = 50 at
        // the origin.
        ConformalGridSpec g = grid(3, "depth.2grd", "");
        g.spacing = 10;
        cases.push_back({"a depth surface under an elevation grid is negated", g, 0, "", 4, 10,
                         [](int, double H, double, float base, float spacing) {
                             EXPECT_NEAR(base, H - 30, 1e-3);
                             EXPECT_EQ(spacing, 10.0f);
                         }});
    }
    {
        // Only the surface's unit is known: its depth flag alone decides the negation.
        ConformalGridSpec g = grid(3, "depth.2grd", "");
        g.spacing = 10;
        // Here -1 marks the grid's unit as unknown, so there is no grid unit to compare with. The
        // expected values are the same as in the row before.
        g.zUnits = -1;
        cases.push_back({"a depth surface under a grid of unknown units is negated", g, 0, "", 4, 10,
                         [](int, double H, double, float base, float spacing) {
                             EXPECT_NEAR(base, H - 30, 1e-3);
                             EXPECT_EQ(spacing, 10.0f);
                         }});
    }
    // Both paths name one surface, so the thickness is zero everywhere. The columns get a total
    // thickness s of 100 / 3 instead, centred on the surface and shared by three cells: at the
    // origin the base is 80 - 16.67 = 63.33 and the cell spacing 11.11. The record keeps s, not
    // the cell spacing.
    cases.push_back({"type 1 collapse", grid(1, "top.2grd", "top.2grd"), 0, "", 4, 100.0 / 3,
                     [](int, double H, double, float base, float spacing) {
                         const double s = 100.0 / 3;
                         EXPECT_NEAR(base, H - s / 2, 1e-3);
                         EXPECT_NEAR(spacing, s / 3, 1e-4);
                     }});
    {
        ConformalGridSpec g = grid(1, "top.2grd", "bottom.2grd");
        // Relative extensions are fractions of the local thickness d, so half of d is added at
        // each end and three cells share 2d. At the origin d is 70: the base drops from 10 to -25
        // and the spacing is 140 / 3 = 46.67.
        g.topExtension = g.bottomExtension = 0.5;
        g.topRelative = g.bottomRelative = 1;
        cases.push_back({"type 1 relative extensions 0.5", g, 0, "", 4, NAN,
                         [](int, double H, double L, float base, float spacing) {
                             const double d = H - L;
                             EXPECT_NEAR(base, L - d / 2, 1e-3);
                             EXPECT_NEAR(spacing, 2 * d / 3, 1e-3);
                         }});
    }
    {
        // Bottom 10 + 0.2 x - 0.1 y is lowest (0) at (0, 100): the thickness up to z 100 is 100.
        ConformalGridSpec g = grid(2, "", "bottom.2grd");
        // These extensions are plain z distances, not fractions. They add to the thickness of 100,
        // giving (100 + 2 + 1) / 3 for every column, while the base moves down by the bottom
        // extension only.
        g.topExtension = 2;
        g.bottomExtension = 1;
        cases.push_back({"type 2 derives its spacing", g, 0, "", 4, 103.0 / 3,
                         [](int, double, double L, float base, float spacing) {
                             EXPECT_NEAR(base, L - 1, 1e-3);
                             EXPECT_NEAR(spacing, 103.0 / 3, 1e-3);
                         }});
    }
    {
        // In depth units the top surface is the low end and type 3 follows it: the depth
        // surface (the top plane negated) is the base of every column.
        ConformalGridSpec g = grid(3, "depth.2grd", "");
        g.zUnits = kMetres | kDepthUnitFlag;
        g.spacing = 5;
        // The extension belongs to the top surface, which is the low end here, so it pushes the
        // base down by 1. Grid and surface are both in depth, hence no negation: at the origin the
        // base is -80 - 1 = -81.
        g.topExtension = 1;
        cases.push_back({"type 3 in depth units follows its top from the low end", g, 0, "", 4, 5,
                         [](int, double H, double, float base, float spacing) {
                             EXPECT_NEAR(base, -H - 1, 1e-3);
                             EXPECT_EQ(spacing, 5.0f);
                         }});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row overwrites the same grid file. That is harmless because each header is read
        // and checked before the next row is written, and the surface files stay as they are
        // throughout.
        Prepared p = prepare(dir, "grid.3grd", c.grid);
        ASSERT_TRUE(p.header);
        EXPECT_EQ(p.code, c.code);
        if (c.code != 0) {
            EXPECT_EQ(p.error, c.error);
        }
        EXPECT_EQ(p.header->version, c.version);
        const ConformalRecord& record = *p.header->grid->conformal;
        // NAN compares unequal to everything, itself included, so the "not checked" marker has to
        // be tested with isnan.
        if (!std::isnan(c.spacing)) {
            EXPECT_NEAR(record.realParameter, c.spacing, 1e-3);
        }
        if (c.code != 0) {
            // A failed construction must not leave some of the arrays filled, or a later reader
            // could take them for finished geometry.
            EXPECT_TRUE(record.transform64.empty() && record.transform65.empty() && record.transform66.empty());
            continue;
        }
        // Base and spacing hold one value for each of the 6 x 5 nodes, the dividers one for each
        // of the 5 x 4 cells.
        ASSERT_EQ(record.transform64.size(), 30u);
        ASSERT_EQ(record.transform65.size(), 30u);
        ASSERT_EQ(record.transform66.size(), 20u);
        for (int n = 0; n < nx * ny; ++n) {
            double x, y;
            nodeXY(n, &x, &y);
            SCOPED_TRACE(n);
            // The rows at y 25 and 75 fall midway between surface nodes, which are 10 apart.
            // Linear interpolation reproduces a plane there whichever way the cell is divided, so
            // the tolerances only have to absorb float rounding.
            c.check(n, planeAt(top, x, y), planeAt(bottom, x, y), record.transform64[n], record.transform65[n]);
        }
    }

    // Headers the construction has nothing to do with.
    EXPECT_EQ(XformGridsPrepare(nullptr), 0);
    std::vector<float> values;
    DataHeaderPtr surface = readGridPath(dir.file("top.2grd").c_str(), &values, true);
    ASSERT_TRUE(surface);
    // A 2D surface carries no conformal record: the call has to succeed and leave the version
    // alone, where a built grid would have been set to 4.
    const int version = surface->version;
    EXPECT_EQ(XformGridsPrepare(surface.get()), 0);
    EXPECT_EQ(surface->version, version);
}

TEST(XformGrids, DividersAndTheDividedSurface) {
    const float N = 1e20f;
    // Cells of a 3 x 2 lattice: a tie, the first diagonal nearer, and one null corner.
    const float nodes[] = {0, 0, 4, 2, 2, N};
    const float cells[] = {1, 1.5f};
    // Starts at -1, a value that is neither of the two results, so a cell that was not written
    // would be noticed.
    int32_t dividers[2] = {-1, -1};
    computeCellDividers(3, 2, nodes, cells, dividers);
    // The corners are q00 0, q10 0, q01 2 and q11 2, so both diagonals have the midpoint 1, which
    // equals the cell value.
    EXPECT_EQ(dividers[0], 0) << "a tie gives 0";
    EXPECT_EQ(dividers[1], 0) << "the null corner q11 stays in one triangle";
    const float second[] = {0, 0, 0, 4};
    const float nearFirst[] = {1.9f};
    // The diagonal q00-q11 has the midpoint (0 + 4) / 2 = 2 and the other one 0. The cell value
    // 1.9 is 0.1 away from the first and 1.9 from the second, so the divider is 1.
    computeCellDividers(2, 2, second, nearFirst, dividers);
    EXPECT_EQ(dividers[0], 1);
    const float nullCentre[] = {N};
    computeCellDividers(2, 2, second, nullCentre, dividers);
    EXPECT_EQ(dividers[0], 1);

    LatticeFrame frame;
    frame.nx = 3;
    frame.ny = 2;
    frame.sx = frame.sy = 10;
    frame.xLength = 20;
    frame.yLength = 10;
    // One divider for each cell: 1 divides along q00-q11, 0 along q10-q01.
    const int32_t split[2] = {1, 0};
    // q00 0, q10 10, q01 0, q11 20 in the first cell, divided along q00-q11.
    const float lattice[] = {0, 10, 4, 0, 20, N};
    // The fractions are u 0.5 and v 0.2. As u is larger, the point is in the triangle q00, q10,
    // q11, and the value is q00 + u (q10 - q00) + v (q11 - q10) = 7.
    EXPECT_FLOAT_EQ(dividedSurfaceValue(lattice, split, 5, 2, frame), 0 + 0.5f * 10 + 0.2f * 10);
    // Now v is larger and the triangle is q00, q01, q11: q00 + v (q01 - q00) + u (q11 - q01) = 4.
    // Dividing along the other diagonal would give a different value.
    EXPECT_FLOAT_EQ(dividedSurfaceValue(lattice, split, 2, 5, frame), 0 + 0.2f * 20 + 0.5f * 0);
    EXPECT_FLOAT_EQ(dividedSurfaceValue(lattice, split, 0, 5, frame), 0);
    // On node (2, 0) beside the null node (2, 1): the node's own value; inside the cell: null.
    EXPECT_FLOAT_EQ(dividedSurfaceValue(lattice, split, 20 + 1e-6, 0, frame), 4);
    // The point is exactly on the dividing diagonal q10-q01, whose ends 4 and 20 both have values.
    // The null corner q11 still makes the result null.
    EXPECT_EQ(dividedSurfaceValue(lattice, split, 15, 5, frame), N);
    // Beyond the lattice the border cell extrapolates.
    EXPECT_FLOAT_EQ(dividedSurfaceValue(lattice, split, -10, 0, frame), -10);
}

// ---- Extrapolation ------------------------------------------------------------------------

namespace {

// z = 3 + 0.5 i - 0.25 j + 0.1 i^2 + 0.05 i j - 0.02 j^2 + 0.01 i^3 - 0.004 i^2 j + 0.003 i j^2 + 0.002 j^3
SurfaceGridPlan cubicSurface() {
    // The variables i and j of the polynomial are node numbers, not world coordinates. Callers
    // have to divide x and y by the node spacing of 10 before they ask surfaceZ for the expected
    // height.
    SurfaceGridPlan plan;
    plan.surface.kind = SurfaceKind::ExactCubic;
    const double a[10] = {3, 0.5, -0.25, 0.1, 0.05, -0.02, 0.01, -0.004, 0.003, 0.002};
    for (int k = 0; k < 10; ++k) plan.surface.cubic[k] = a[k];
    return plan;
}

// A 3D grid without conformal surfaces, needed only for the position of its nodes; the constant
// values are dropped on return. Each call rewrites plain.3grd, but headers returned earlier are
// already in memory.
DataHeaderPtr plainGrid3d(const testsupport::ScratchDir& dir, int nx, int ny, double xmax, double ymax) {
    tools::GridFilePlan plan;
    plan.is3d = true;
    plan.nx = nx;
    plan.ny = ny;
    plan.nz = 2;
    plan.values.assign(static_cast<size_t>(nx) * ny * 2, 1.0f);
    plan.writeSpaceToken = true;
    plan.space = tools::boxSpace(0, xmax, 0, ymax, 0, 10);
    plan.space.zUnits = kMetres;
    const std::string path = dir.file("plain.3grd");
    EXPECT_TRUE(tools::writeGridFile(path, plan));
    std::vector<float> values;
    return readGridPath(path.c_str(), &values, true);
}

}  // namespace

TEST(SurfaceExtrapolation, AnExactCubicComesBackExactly) {
    const SurfaceGridPlan plan = cubicSurface();
    std::vector<float> values = tools::surfaceGridValues(plan);  // 11 x 11, node spacing 10
    // The step in world units from the node to the point where the cell value is wanted. At
    // spacing 10 it is half a node number in each direction, which is the 0.5 in the expected cell
    // value.
    const double offset[2] = {5, 5};
    // One point beyond the right, left and upper sides each, and one off a corner where both
    // coordinates are outside.
    for (const auto& at : std::vector<std::pair<double, double>>{{125, 37}, {-22, 64}, {48, 131}, {-15, -15}}) {
        float node = 1e20f, cell = 1e20f;
        extrapolateAtPoint(values.data(), 11, 11, 10, 10, at.first, at.second, offset, &node, &cell);
        const double fc = at.first / 10, fr = at.second / 10;
        // The surface is itself a cubic, so a cubic fitted to nearby nodes continues it without
        // model error and only rounding is left. For x 125 the node value is taken at i = 12.5 and
        // the cell value at 13.
        EXPECT_NEAR(node, tools::surfaceZ(plan.surface, fc, fr), 2e-3) << at.first << ", " << at.second;
        EXPECT_NEAR(cell, tools::surfaceZ(plan.surface, fc + 0.5 + 1e-6, fr + 0.5 + 1e-6), 2e-3);
    }
}

TEST(SurfaceExtrapolation, UnderTenNodesNothingIsFitted) {
    SurfaceGridPlan plan = cubicSurface();
    plan.cornerData = 3;  // 9 nodes with values
    std::vector<float> values = tools::surfaceGridValues(plan);
    double a[10];
    // A cubic in two variables has ten coefficients, which the nine nodes of the 3 x 3 corner
    // cannot determine. A return of 1 means that no fit was made, 0 that the coefficients are set.
    EXPECT_EQ(fitLocalCubic(values.data(), 11, 11, 12, 3, a), 1);
    float node = 1e20f;
    const double offset[2] = {0, 0};
    // With no fit available the output must keep the null it came in with. The cell output is
    // optional, and a null pointer leaves it out.
    extrapolateAtPoint(values.data(), 11, 11, 10, 10, 120, 30, offset, &node, nullptr);
    EXPECT_EQ(node, 1e20f);
    // The 4 x 4 corner gives 16 nodes, enough for the ten coefficients.
    plan.cornerData = 4;  // 16
    values = tools::surfaceGridValues(plan);
    EXPECT_EQ(fitLocalCubic(values.data(), 11, 11, 3, 3, a), 0);
}

TEST(SurfaceExtrapolation, OnlyNullNodesOutsideTheSurfaceAreFilled) {
    testsupport::ScratchDir dir;
    const SurfaceGridPlan plan = cubicSurface();  // over 0..100, spacing 10
    ASSERT_TRUE(tools::writeSurfaceGrid(dir.file("cubic.2grd"), plan));
    std::vector<float> surfaceValues;
    DataHeaderPtr surface = readGridPath(dir.file("cubic.2grd").c_str(), &surfaceValues, true);
    ASSERT_TRUE(surface);

    // 7 x 6 nodes over 0..120 x 0..100: the last column (x 120) lies beyond the surface.
    DataHeaderPtr wide = plainGrid3d(dir, 7, 6, 120, 100);
    ASSERT_TRUE(wide);
    std::vector<float> nodes(42, 1e20f), cells(30, 1e20f);
    // Row 2, column 6, which is at x 120, y 40. Extrapolation fills gaps only, so this value has
    // to survive.
    nodes[2 * 7 + 6] = 5;  // an outside node that already has a value
    extrapolateSurface(*wide, nodes.data(), cells.data(), *surface, surfaceValues.data());
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 7; ++i) {
            const float z = nodes[static_cast<size_t>(j) * 7 + i];
            if (i < 6) {
                EXPECT_EQ(z, 1e20f) << i << ", " << j << ": inside stays as it was";
            } else if (j == 2) {
                EXPECT_EQ(z, 5.0f);
            } else {
                // x 120 is surface node number 12, and rows 20 apart are two surface nodes apart,
                // hence 2 * j.
                EXPECT_NEAR(z, tools::surfaceZ(plan.surface, 12, 2 * j), 2e-3) << j;
            }
        }
    // The first nodes of the cells are in columns 0 to 5, so none is beyond x 100. This holds for
    // the last cells too, although they reach to x 120.
    for (float cell : cells) EXPECT_EQ(cell, 1e20f) << "cells whose first node is inside stay null";

    // A last column beyond the surface by less than 1e-6 of its length counts as on it.
    DataHeaderPtr edge = plainGrid3d(dir, 6, 6, 100 + 5e-5, 100);
    ASSERT_TRUE(edge);
    std::vector<float> edgeNodes(36, 1e20f), edgeCells(25, 1e20f);
    extrapolateSurface(*edge, edgeNodes.data(), edgeCells.data(), *surface, surfaceValues.data());
    for (float z : edgeNodes) EXPECT_EQ(z, 1e20f);
}

// ---- End to end ---------------------------------------------------------------------------

namespace {

// The stepped bottom: 100 + 0.5 x + 0.2 y, 50 higher beyond x = 105, on 21 x 21 nodes over
// 0..200, with a vertical fault trace along x = 105 when the path is given.
SurfaceGridPlan steppedBottom(const std::string& faultPath) {
    SurfaceGridPlan plan;
    plan.nx = plan.ny = 21;
    plan.xmax = plan.ymax = 200;
    plan.surface.kind = SurfaceKind::SteppedPlane;
    plan.surface.z0 = 100;
    plan.surface.gx = 0.5;
    plan.surface.gy = 0.2;
    // The step lies between the surface nodes at x 100 and 110, so no node is on the fault and
    // each one clearly belongs to one side.
    plan.surface.stepX = 105;
    plan.surface.step = 50;
    plan.verticalFaultPath = faultPath;
    return plan;
}

}  // namespace

TEST(XformGrids, AConformalGridBetweenTwoPlanesReadsWithItsLayersInPlace) {
    testsupport::ScratchDir dir;
    gridtest::MessageCapture capture;
    const std::string fault = dir.file("step.vflt");
    // The trace runs past both ends of the surface's y range of 0 to 200, so it separates the two
    // sides completely.
    ASSERT_TRUE(tools::writeTextFile(fault, tools::verticalFaultText({{{105, -20}, {105, 220}}})));
    const SurfaceGridPlan bottom = steppedBottom(fault);
    SurfaceGridPlan top = planeSurface(400, 0.1, 0.1);
    top.nx = top.ny = 21;
    top.xmax = top.ymax = 200;
    ASSERT_TRUE(tools::writeSurfaceGrid(dir.file("bottom.2grd"), bottom));
    ASSERT_TRUE(tools::writeSurfaceGrid(dir.file("top.2grd"), top));

    ConformalGridSpec g;
    g.type = 1;
    g.nx = 12;  // x 0, 18, ..., 198: nodes between the surface's, 3 units beside the fault
    g.ny = 6;
    g.nz = 5;
    g.box[1] = 198;
    g.box[3] = 200;
    g.box[5] = 500;
    g.topPath = dir.file("top.2grd");
    g.bottomPath = dir.file("bottom.2grd");
    ASSERT_TRUE(tools::writeConformalGrid(dir.file("conformal.3grd"), g));
    // The hook is installed here, so the constructor's header read also reads both surfaces and
    // builds the geometry.
    Grid3d grid(Ascii(dir.file("conformal.3grd").c_str()), true);
    ASSERT_EQ(grid.values->status, kStatusFine) << getErrorText() << gridtest::MessageCapture::all();
    ASSERT_TRUE(grid.isConformal());
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
            const double x = i * 18.0, y = j * 40.0;
            // The column at x 108 shows whether the fault is respected. On row 0 the bottom there
            // is 100 + 54 + 50 = 204, but interpolating across the step between 150 at x 100 and
            // 205 at x 110 would give 194, far outside the tolerance.
            const double H = planeAt(top, x, y), L = tools::surfaceZ(bottom.surface, x, y);
            for (int k = 0; k < g.nz; ++k) {
                const double node[3] = {double(i), double(j), double(k)};
                const float z = grid.surfaceValue(node);
                // Five node layers divide the column into four equal cells. At the origin, between
                // 100 and 400, they are at 100, 175, 250, 325 and 400.
                EXPECT_NEAR(z, L + k * (H - L) / 4, 0.02) << i << ", " << j << ", " << k;
                EXPECT_GE(z, L - 0.02);
                EXPECT_LE(z, H + 0.02);
            }
        }

    // A fault file that cannot be opened fails the read with its message; the program runs on.
    ASSERT_TRUE(tools::writeSurfaceGrid(dir.file("bottom.2grd"), steppedBottom(dir.file("absent.vflt"))));
    // The conformal file has not changed. It refers to bottom.2grd by path, so reading it again
    // picks up the rewritten surface with the absent fault file.
    testing::internal::CaptureStderr();
    Grid3d broken(Ascii(dir.file("conformal.3grd").c_str()), true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(broken.values->status, kStatusFine);
    const std::string message = "Unable to open file " + dir.file("absent.vflt");
    // The message may arrive as error text, as a captured message or on stderr, so all three are
    // searched together.
    EXPECT_NE((std::string(getErrorText()) + gridtest::MessageCapture::all() + log).find(message), std::string::npos)
        << getErrorText() << gridtest::MessageCapture::all() << log;
}

TEST(XformGrids, TheSampleSetLoadsWithItsLayersBetweenItsSurfaces) {
    testsupport::ScratchDir dir;
    gridtest::MessageCapture capture;
    std::vector<std::string> names;
    std::string reason;
    ASSERT_TRUE(tools::writeConformalSet(dir.path(), &names, &reason)) << reason;
    ASSERT_EQ(names.size(), 7u);
    // The capture spans the whole loop because the coverage warning checked at the end is written
    // while one of the grids is being read.
    testing::internal::CaptureStderr();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Grid3d grid(Ascii(dir.file(name).c_str()), true);
        ASSERT_EQ(grid.values->status, kStatusFine) << getErrorText() << gridtest::MessageCapture::all();
        ASSERT_TRUE(grid.isConformal());
        for (int j = 0; j < grid.ny; ++j)
            for (int i = 0; i < grid.nx; ++i) {
                // Both positions are node numbers. Layers 0 and 4 are the ends of columns with
                // five node layers.
                const double first[3] = {double(i), double(j), 0}, last[3] = {double(i), double(j), 4};
                const float low = grid.surfaceValue(first), high = grid.surfaceValue(last);
                // Null is 1e20, so a magnitude below 1e6 means the node has a real height. This
                // must also hold outside small.2grd, where the heights come from extrapolation.
                EXPECT_LT(std::fabs(low), 1e6f) << i << ", " << j << ": every column has geometry";
                EXPECT_GT(high, low) << i << ", " << j;
            }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(dir.file("small.2grd") + " does not cover the 3d grid area. Extrapolating outside values."),
              std::string::npos)
        << log;
}

TEST(XformGrids, ValuesLoadWithoutBuildingTheTransformGridsAgain) {
    testsupport::ScratchDir dir;
    gridtest::MessageCapture capture;
    std::vector<std::string> names;
    std::string reason;
    ASSERT_TRUE(tools::writeConformalSet(dir.path(), &names, &reason)) << reason;
    Grid3d grid(Ascii(dir.file("type1.3grd").c_str()), true);
    ASSERT_EQ(grid.values->status, kStatusFine) << getErrorText();
    // The surfaces are gone once the header is read: the values still load, and the geometry
    // stays the one built with the header.
    const double node[3] = {3, 2, 2};
    const float before = grid.surfaceValue(node);
    // Has to be an ASSERT: if the surface were still there, a second construction could succeed
    // and the checks below would show nothing.
    ASSERT_EQ(std::remove(dir.file("top.2grd").c_str()), 0);
    EXPECT_EQ(grid.readBody(0), 0) << getErrorText() << gridtest::MessageCapture::all();
    EXPECT_EQ(grid.values->status, kStatusFine);
    // Exact equality, since the stored geometry is to be used as it is and not computed a second
    // time.
    EXPECT_EQ(grid.surfaceValue(node), before);
}
