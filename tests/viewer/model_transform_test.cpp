// The model transform: world <-> unit cube of the primary model's Space, and its GL matrix.
#include <gtest/gtest.h>

#include "data/space.h"
#include "viewer/shell/model_transform.h"

namespace {

// The reset comes first so that the box and zUnits set after it survive. zUnits may carry
// kDepthUnitFlag as well as the unit number.
Space makeBox(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax, int zUnits) {
    Space space;
    SpaceReset(&space);
    SpaceSetBox(&space, xmin, xmax, ymin, ymax, zmin, zmax, false);
    space.zUnits = zUnits;
    return space;
}

}  // namespace

TEST(ModelTransform, MapsWorldToUnitAndBack) {
    // mapDepth depends on this global, so it has to be off for the round trip below.
    gPrimaryIsGrid2d = false;
    Space space = makeBox(100, 300, 1000, 1400, -50, 50, 1);
    ModelTransform transform;
    EXPECT_EQ(transform.space(), nullptr);
    ASSERT_TRUE(transform.setup(&space));
    ASSERT_NE(transform.space(), nullptr);

    // Point 1 gives (200 - 100) / 200 = 0.5, (1300 - 1000) / 400 = 0.75 and (0 + 50) / 100 = 0.5.
    // In point 2 only x holds 1e20, yet y and z must stay too.
    double x[3] = {100, 200, 1e20}, y[3] = {1000, 1300, 5}, z[3] = {-50, 0, 7};
    transform.transformPoints(x, y, z, 3);
    EXPECT_DOUBLE_EQ(x[0], 0.0);
    EXPECT_DOUBLE_EQ(y[0], 0.0);
    EXPECT_DOUBLE_EQ(z[0], 0.0);
    EXPECT_DOUBLE_EQ(x[1], 0.5);
    EXPECT_DOUBLE_EQ(y[1], 0.75);
    EXPECT_DOUBLE_EQ(z[1], 0.5);
    EXPECT_EQ(x[2], 1e20) << "a null point is left";
    EXPECT_EQ(y[2], 5.0);
    EXPECT_EQ(z[2], 7.0);

    // The arrays now hold unit values, and a count of 2 leaves the null point out: x returns as
    // 100 + 200 x 0.5 = 200.
    transform.mapDepth(x, y, z, 2);
    EXPECT_NEAR(x[1], 200, 1e-9);
    EXPECT_NEAR(y[1], 1300, 1e-9);
    EXPECT_NEAR(z[1], 0, 1e-9);

    // The arguments are world coordinates: x = 99 falls at -0.005 and z = 51 at 1.01 of the unit
    // range.
    EXPECT_EQ(transform.isOutsideUnitCube(200, 1200, 0), 0);
    EXPECT_EQ(transform.isOutsideUnitCube(99, 1200, 0), 1);
    EXPECT_EQ(transform.isOutsideUnitCube(200, 1200, 51), 1);
}

TEST(ModelTransform, TwoDimensionalFormAndGridDepth) {
    // Three rows of four, each ending in its translation: x = 2 x 1 + 10, y = 3 x 1 + 20. A null z
    // array is accepted.
    double m[12] = {2, 0, 0, 10, 0, 3, 0, 20, 0, 0, 4, 30};
    double x[1] = {1}, y[1] = {1};
    transformPointArrays(m, x, y, nullptr, 1);
    EXPECT_EQ(x[0], 12.0);
    EXPECT_EQ(y[0], 23.0);

    // With a 2D grid as primary model, unit z 0..1 runs over the Space's z range first.
    Space space = makeBox(0, 1, 0, 1, 100, 200, 1);
    ModelTransform transform;
    ASSERT_TRUE(transform.setup(&space));
    // Raised just around mapDepth, since a global left on would carry over into later tests.
    gPrimaryIsGrid2d = true;
    double px[1] = {0.5}, py[1] = {0.5}, pz[1] = {0.5};
    transform.mapDepth(px, py, pz, 1);
    gPrimaryIsGrid2d = false;
    // z = 100 + 100 x 0.5 = 150, then the unit-to-world map: 100 + 100 x 150.
    EXPECT_NEAR(pz[0], 100 + 100 * 150.0, 1e-9);
}

TEST(ModelTransform, PointMatrixCentresAndMirrorsDepth) {
    gPrimaryIsGrid2d = false;
    Space elevation = makeBox(0, 10, 0, 20, 0, 4, 1);
    float gl[16];
    ASSERT_TRUE(ModelTransform::buildPointTransform(&elevation, gl));
    // GL order is column by column, so the translation is in elements 12 to 14. Unit 0..1 in x
    // becomes -5..5, centred on the origin.
    const float expected[16] = {10, 0, 0, 0, 0, 20, 0, 0, 0, 0, 4, 0, -5, -10, -2, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(gl[i], expected[i]) << "element " << i;

    Space depth = makeBox(0, 10, 0, 20, 0, 4, 1 | kDepthUnitFlag);
    ASSERT_TRUE(ModelTransform::buildPointTransform(&depth, gl));
    // The depth flag leaves the z scale positive; mirroring concerns the translation, here with
    // range 4, minimum 0 and centre 2.
    EXPECT_FLOAT_EQ(gl[10], 4);
    EXPECT_FLOAT_EQ(gl[12], -5);
    EXPECT_FLOAT_EQ(gl[13], -10);
    EXPECT_FLOAT_EQ(gl[14], -(4 + 0 - 2)) << "translation -(m22 + m23 - cz)";

    gPrimaryIsGrid2d = true;
    ASSERT_TRUE(ModelTransform::buildPointTransform(&depth, gl));
    EXPECT_FLOAT_EQ(gl[14], -2) << "a 2D grid is never mirrored";
    gPrimaryIsGrid2d = false;
}

TEST(ModelTransform, IdentityTransformAndExtentOrder) {
    Space space = makeBox(1, 3, 2, 6, 0, 10, 1);
    double out[16];
    setupIdentityTransform(&space, out);
    // Row order, unlike the GL matrix: extents on the diagonal, minimums in the fourth column, so
    // unit x 0..1 gives 1..3.
    const double expected[16] = {2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 10, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(out[i], expected[i]) << "element " << i;

    const double in[6] = {1, 2, 3, 4, 5, 6};
    double reordered[6];
    reorderExtents(reordered, in);
    const double order[6] = {1, 4, 2, 5, 3, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(reordered[i], order[i]) << "element " << i;
    // Element 1 receives the old element 3, while its own old value 4 is still needed for element
    // 2.
    reorderExtents(reordered, reordered);  // in place: (1, 4, 2, 5, 3, 6) -> (1, 5, 4, 3, 2, 6)
    EXPECT_EQ(reordered[1], 5.0) << "in place works too";
    EXPECT_EQ(reordered[4], 2.0) << "in place works too";
}

TEST(ModelTransform, DegenerateSpaceKeepsIdentityForward) {
    // One axis without extent is enough for setup to fail, and then y and z pass through unscaled
    // as well.
    Space flat = makeBox(5, 5, 0, 1, 0, 1, 1);
    ModelTransform transform;
    EXPECT_FALSE(transform.setup(&flat));
    double x[1] = {7}, y[1] = {8}, z[1] = {9};
    transform.transformPoints(x, y, z, 1);
    EXPECT_EQ(x[0], 7.0);
    EXPECT_EQ(y[0], 8.0);
    EXPECT_EQ(z[0], 9.0);
}
