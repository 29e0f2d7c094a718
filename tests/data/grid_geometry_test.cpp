// Grid geometry queries: a plain box, a quarter-turned grid, grids without a defined step,
// containment between two grids (itself, a shifted copy, a corner just beyond the far edge),
// the 3D queries and headers of other types.
#include <gtest/gtest.h>

#include <cmath>

#include "data/data_header.h"
#include "data/grid_geometry.h"
#include "data/space.h"

namespace {

// Fills in only the type and the node counts; the caller must still set header->space before
// asking for any geometry. Type 6 gets three layers, every other type one.
DataHeaderPtr gridHeader(int type, int64_t nx, int64_t ny) {
    DataHeaderPtr header = newDataHeader();
    header->type = type;
    header->grid = std::make_unique<GridInfo>();
    header->grid->type = type;
    header->grid->nx = nx;
    header->grid->ny = ny;
    header->grid->nz = type == 6 ? 3 : 1;
    return header;
}

// The default 11 by 6 nodes give round steps over 0..100 by 0..50: 100 / (11 - 1) = 10 and 50 / (6
// - 1) = 10.
DataHeaderPtr box(double xmin, double xmax, double ymin, double ymax, int64_t nx = 11, int64_t ny = 6) {
    DataHeaderPtr header = gridHeader(1, nx, ny);
    SpaceSetXY(&header->space, xmin, xmax, ymin, ymax, false);
    return header;
}

}  // namespace

TEST(GridGeometry, PlainBoxAndQuarterTurn) {
    DataHeaderPtr plain = box(0, 100, 0, 50);
    double x, y, lx, ly, dx, dy, first[2], second[2];
    ASSERT_EQ(getGridOrigin(plain.get(), &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_EQ(getGridLengths(plain.get(), &lx, &ly), 0);
    EXPECT_EQ(lx, 100);
    EXPECT_EQ(ly, 50);
    ASSERT_EQ(getGridSpacing(plain.get(), &dx, &dy), 0);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, 10);
    // Axes have length 1 and carry direction only, while the step vectors below are scaled by the
    // spacing, hence 1 here and 10 there.
    ASSERT_EQ(getGridAxes(plain.get(), first, second), 0);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(second[0], 0);
    EXPECT_EQ(second[1], 1);
    ASSERT_EQ(getGridStepVectors(plain.get(), first, second), 0);
    EXPECT_EQ(first[0], 10);
    EXPECT_EQ(second[1], 10);

    // A quarter turn takes the first axis to (cos 90, sin 90) = (0, 1) and the second to (-1, 0).
    // The cosine of M_PI / 2 is not exactly zero in floating point, so the axes need a tolerance;
    // the origin is the given point and compares exactly.
    DataHeaderPtr turned = gridHeader(1, 11, 6);
    SpaceSetRotated(&turned->space, 5, 7, 100, 50, M_PI / 2, false);
    ASSERT_EQ(getGridAxes(turned.get(), first, second), 0);
    EXPECT_NEAR(first[0], 0, 1e-12);
    EXPECT_NEAR(first[1], 1, 1e-12);
    EXPECT_NEAR(second[0], -1, 1e-12);
    EXPECT_NEAR(second[1], 0, 1e-12);
    ASSERT_EQ(getGridOrigin(turned.get(), &x, &y), 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
}

TEST(GridGeometry, GridsWithoutADefinedStep) {
    double dx = -1, dy = -1, first[2], second[2];
    // One node in x leaves no interval to divide the length by, so the call returns 1 and the -1
    // markers show that the outputs are untouched.
    DataHeaderPtr single = box(0, 100, 0, 50, 1, 6);
    EXPECT_EQ(getGridSpacing(single.get(), &dx, &dy), 1);
    EXPECT_EQ(dx, -1) << "nothing written";

    // Step vectors still succeed here: both fall back to unit vectors, even the second, although y
    // alone would give a step of 10.
    DataHeaderPtr flat = box(0, 100, 0, 50);
    flat->space.xmax = flat->space.xmin;  // a zero x length
    EXPECT_EQ(getGridStepVectors(flat.get(), first, second), 0);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(second[1], 1);
    double lx = -1, ly = -1;
    EXPECT_EQ(getGridLengths(flat.get(), &lx, &ly), 1);
    EXPECT_EQ(ly, -1) << "the y length is not written after a bad x length";
}

TEST(GridGeometry, Containment) {
    // The result is 1 when the second grid lies within the first, so swapping the arguments
    // changes the answer, as the inner box shows.
    DataHeaderPtr a = box(0, 100, 0, 50);
    EXPECT_EQ(intersectGrids(a.get(), a.get()), 1);
    DataHeaderPtr shifted = box(50, 150, 0, 50);
    EXPECT_EQ(intersectGrids(a.get(), shifted.get()), 0);
    DataHeaderPtr inner = box(10, 90, 5, 45);
    EXPECT_EQ(intersectGrids(a.get(), inner.get()), 1);
    EXPECT_EQ(intersectGrids(inner.get(), a.get()), 0);
    // The tolerance at the edge lies between the two overruns tried: 1e-9 still counts as inside,
    // 0.01 does not.
    DataHeaderPtr justBeyond = box(0, 100 + 1e-9, 0, 50);
    EXPECT_EQ(intersectGrids(a.get(), justBeyond.get()), 1);
    DataHeaderPtr beyond = box(0, 100.01, 0, 50);
    EXPECT_EQ(intersectGrids(a.get(), beyond.get()), 0);
    // A copy turned about its origin by a quarter lies beside, not within.
    DataHeaderPtr turned = gridHeader(1, 11, 6);
    // After the turn the 100 side runs up y and the 50 side towards negative x, so the copy covers
    // -50..0 by 0..100.
    SpaceSetRotated(&turned->space, 0, 0, 100, 50, M_PI / 2, false);
    EXPECT_EQ(intersectGrids(a.get(), turned.get()), 0);
}

TEST(GridGeometry, ThreeDQueriesAndOtherHeaders) {
    DataHeaderPtr cube = gridHeader(6, 5, 4);
    // Bounds come in min, max pairs, so the lengths are 9 - 1 = 8, 8 - 2 = 6 and -10 - (-30) = 20.
    SpaceSetBox(&cube->space, 1, 9, 2, 8, -30, -10, false);
    double x, y, z, lx, ly, lz, first[2], second[2];
    ASSERT_EQ(getGridOrigin3d(cube.get(), &x, &y, &z), 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, -30);
    ASSERT_EQ(getGridLengths3d(cube.get(), &lx, &ly, &lz), 0);
    EXPECT_EQ(lx, 8);
    EXPECT_EQ(ly, 6);
    EXPECT_EQ(lz, 20);
    DataHeaderPtr plane = box(0, 100, 0, 50);
    EXPECT_EQ(getGridOrigin3d(plane.get(), &x, &y, &z), 1);

    // This header has a valid space but is of a type that is no grid, so each query returns 1. For
    // intersectGrids that is also the value for containment, so it says nothing about position
    // here.
    DataHeaderPtr data = newDataHeader();
    data->type = 25;
    SpaceSetXY(&data->space, 0, 1, 0, 1, false);
    EXPECT_EQ(getGridAxes(data.get(), first, second), 1);
    EXPECT_EQ(getGridOrigin(data.get(), &x, &y), 1);
    EXPECT_EQ(getGridLengths(data.get(), &lx, &ly), 1);
    EXPECT_EQ(getGridStepVectors(data.get(), first, second), 1);
    EXPECT_EQ(intersectGrids(data.get(), plane.get()), 1);
    EXPECT_EQ(getGridLengths3d(data.get(), &lx, &ly, &lz), 1);
}
