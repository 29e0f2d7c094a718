/*
 * Checks how grid frames become a pair of matrices, one from node indices to model coordinates and
 * one back, and how surfaces, spaces and comparisons build on them. A grid gets its node counts
 * first, then optionally its conformal surfaces, then a frame; the setter derives both matrices
 * from these and returns 0, or 3 when the frame cannot be used. Surfaces set before a box turn it
 * into a frame that leaves z in index units, and surfaceValue then supplies the height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "data/space.h"
#include "grid/geo_space.h"
#include "grid_test_support.h"

using gridtest::MessageCapture;

namespace {

constexpr double kPi = 3.14159265358979323846;

// indexToModel applied to a point.
void toModel(const GeoCube3d& g, double i, double j, double k, double out[3]) {
    // A row holds three factors and then the shift in column 3. The fourth matrix row is not used,
    // so this suits affine maps only.
    for (int r = 0; r < 3; ++r) out[r] = g.indexToModel[r][0] * i + g.indexToModel[r][1] * j + g.indexToModel[r][2] * k + g.indexToModel[r][3];
}

void toIndex(const GeoCube3d& g, const double p[3], double out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = g.modelToIndex[r][0] * p[0] + g.modelToIndex[r][1] * p[1] + g.modelToIndex[r][2] * p[2] + g.modelToIndex[r][3];
}

// Sets the node counts and no frame, which is the state the setters expect: a step is an extent
// divided by the count less one.
GeoConform3d grid(int nx, int ny, int nz) {
    GeoConform3d g;
    g.nx = nx;
    g.ny = ny;
    g.nz = nz;
    return g;
}

}  // namespace

TEST(GridGeometry, FramesMapNodesToModelAndBack) {
    struct Case {
        // The name picks the setter for the two box cases and labels failures. The kind cannot do
        // it alone, because the box with one layer has the same kind but other arguments.
        const char* name;
        int nz;
        uint32_t kind;
        double node[3];
        // For the box, 11 nodes over 100 give a step of 10, 6 over 50 also 10, and 5 layers over
        // 20 give 5, so node (10, 5, 4) lies at z = -10 + 4 x 5 = 10.
        double model[3];
    };
    // Every frame on an 11 x 6 x nz grid.
    const Case cases[] = {
        {"box", 5, kFrameBox3d, {10, 5, 4}, {100, 50, 10}},
        {"box origin", 5, kFrameBox3d, {0, 0, 0}, {0, 0, -10}},
        {"rotated box", 5, kFrameRotatedBox, {10, 0, 4}, {0, -100, 10}},
        {"rotated box j", 5, kFrameRotatedBox, {0, 5, 0}, {50, 0, -10}},
        {"3-D frame", 5, kFrameAxes, {10, 5, 4}, {1 + 100 + 0 + 0, 2 + 0 + 50 + 0, 3 + 0 + 0 + 20}},
        {"x-y box", 5, kFrameBox2d, {10, 5, 4}, {100, 50, 1}},  // z passed through (k / (nz - 1))
        {"one layer", 1, kFrameBox3d, {10, 5, 0}, {100, 50, 7}},
    };
    for (const Case& c : cases) {
        GeoConform3d g = grid(11, 6, c.nz);
        int status = 0;
        if (std::strcmp(c.name, "box") == 0 || std::strcmp(c.name, "box origin") == 0) {
            status = g.setBox(0, 100, 0, 50, -10, 10);
        } else if (c.kind == kFrameRotatedBox) {
            // At a quarter turn clockwise the i axis runs towards -y and the j axis towards +x, so
            // node i = 10 lands at y = -100.
            status = g.setRotatedBox(0, 0, -10, 100, 50, 20, kPi / 2);
        } else if (c.kind == kFrameAxes) {
            const double origin[3] = {1, 2, 3}, u[3] = {100, 0, 0}, v[3] = {0, 50, 0}, w[3] = {0, 0, 20};
            status = g.setFrame3d(origin, u, v, w);
        } else if (c.kind == kFrameBox2d) {
            status = g.setBox2d(0, 100, 0, 50);
        } else {
            status = g.setBox(0, 100, 0, 50, 7, 7);  // a single layer: no extent, a unit step
        }
        ASSERT_EQ(status, 0) << c.name;
        EXPECT_EQ(g.frameKind, c.kind) << c.name;
        double model[3], back[3];
        toModel(g, c.node[0], c.node[1], c.node[2], model);
        // Feeds the result back through the inverse, so the two matrices are tested against each
        // other as well as against the table.
        toIndex(g, model, back);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(model[a], c.model[a], 1e-9) << c.name << " axis " << a;
            EXPECT_NEAR(back[a], c.node[a], 1e-9) << c.name << " axis " << a << " back";
        }
    }
}

TEST(GridGeometry, RotatedRectangleTurnsClockwise) {
    GeoCube3d cube;
    // A bare cube has no node counts, so index 1 is the far end of an axis: (1, 0, 0) maps to (0,
    // -10) with a width of 10.
    ASSERT_EQ(cube.setRotatedRect(0, 0, 10, 10, kPi / 2), 0);
    EXPECT_EQ(cube.frameKind, kFrameRotatedRect);
    double p[3];
    toModel(cube, 1, 0, 0, p);
    EXPECT_NEAR(p[0], 0, 1e-12);
    EXPECT_NEAR(p[1], -10, 1e-12);
    toModel(cube, 0, 1, 0, p);
    EXPECT_NEAR(p[0], 10, 1e-12);
    EXPECT_NEAR(p[1], 0, 1e-12);
    // The range is the box around the turned corners (0, 0), (0, -10), (10, 0) and (10, -10),
    // stored as x from and to, then y from and to. Without a z range the next entry is minus
    // infinity.
    EXPECT_NEAR(cube.range[0], 0, 1e-12);
    EXPECT_NEAR(cube.range[1], 10, 1e-12);
    EXPECT_NEAR(cube.range[2], -10, 1e-12);
    EXPECT_NEAR(cube.range[3], 0, 1e-12);
    EXPECT_EQ(cube.range[4], -HUGE_VAL);
    EXPECT_FALSE(cube.spacing(cube.indexToModel)) << "a bare cube maps the unit cube";
}

TEST(GridGeometry, FrameThatCannotInvertKeepsTheMatrices) {
    MessageCapture capture;
    GeoConform3d g = grid(11, 6, 5);
    // A valid frame comes first, so that there are matrices a later failure could damage.
    ASSERT_EQ(g.setBox(0, 100, 0, 50, -10, 10), 0);
    double before[4][4];
    std::memcpy(before, g.indexToModel, sizeof before);
    // Five layers in no height: not a volume.
    EXPECT_EQ(g.setBox(0, 100, 0, 50, 3, 3), 3);
    // Compared byte for byte: a failed setter must leave the old matrix in place, not one close to
    // it.
    EXPECT_EQ(std::memcmp(before, g.indexToModel, sizeof before), 0);
    EXPECT_NE(MessageCapture::all().find("MatrixInvert: Unable to invert matrix"), std::string::npos);
    // A box without z range on a plain grid: an infinite extent.
    EXPECT_EQ(g.setBox(0, 100, 0, 50, -HUGE_VAL, HUGE_VAL), 3);
    // Frame kinds the builder does not know, among them a 3-D frame with conformal z.
    g.frameKind = kFrameAxes | kFrameZPassed;
    // frameKind was set directly, without a setter, to reach the builder with a combination it
    // refuses.
    EXPECT_EQ(g.updateMatrix(), 3);
    EXPECT_EQ(std::memcmp(before, g.indexToModel, sizeof before), 0);
}

TEST(GridGeometry, ConformalSurfacesGiveZ) {
    GeoConform3d g = grid(3, 2, 5);
    std::vector<float> base(6, 100.0f), spacing(6, 2.0f);
    // Surface nodes run along x first, so in 3 x 2 nodes the index 5 is column 2, row 1, the far
    // corner.
    base[5] = 110.0f;
    ASSERT_EQ(g.setConformSurfaces(base.data(), spacing.data()), 0);
    // The z range 0 to 1 is given but does not enter the frame, because the grid already has
    // surfaces.
    ASSERT_EQ(g.setBox(0, 20, 0, 10, 0, 1), 0);
    EXPECT_EQ(g.frameKind, kFrameBox2d) << "surfaces pass z through";
    const double node[3] = {1, 1, 3};
    // Base plus layer times spacing: 100 + 3 x 2 = 106.
    EXPECT_FLOAT_EQ(g.surfaceValue(node), 106.0f);
    double p[3];
    toModel(g, 2, 1, 3, p);
    EXPECT_NEAR(p[0], 20, 1e-12);
    EXPECT_NEAR(p[2], 3, 1e-12) << "the matrix leaves z in index units";

    // The ends: the last cell with its fraction 1, the first with 0, beyond clamped.
    struct Case {
        double x, y;
        float expected;
    };
    // All points are on layer 0, so the results are base values. (1.5, 1) is halfway between 100
    // and 110, (7, 9) is pulled back to (2, 1), and a NaN coordinate is treated as 0.
    const Case cases[] = {{2, 1, 110}, {1.5, 1, 105}, {-0.5, 0, 100}, {7, 9, 110}, {2, 0.5, 105}, {NAN, 0, 100}};
    for (const Case& c : cases) {
        const double point[3] = {c.x, c.y, 0};
        EXPECT_FLOAT_EQ(g.surfaceValue(point), c.expected) << c.x << ", " << c.y;
    }
    // Without a spacing surface layers are one unit apart.
    GeoConform3d plain = grid(2, 2, 3);
    std::vector<float> flat(4, 50.0f);
    plain.setConformSurfaces(flat.data(), nullptr);
    const double top[3] = {0.5, 0.5, 2};
    // 50 + 2 layers x 1 = 52. No frame is needed for this, since the point is given in index
    // units.
    EXPECT_FLOAT_EQ(plain.surfaceValue(top), 52.0f);
    // A row of one node: nothing beyond it is read.
    GeoConform3d row = grid(1, 2, 3);
    std::vector<float> two{1.0f, 3.0f};
    row.setConformSurfaces(two.data(), nullptr);
    const double mid[3] = {0.7, 0.5, 0};
    // The x of 0.7 has no second column to blend with and is ignored; y = 0.5 gives the mean of 1
    // and 3.
    EXPECT_FLOAT_EQ(row.surfaceValue(mid), 2.0f);
    // Changing a count drops the surfaces.
    g.setNx(4);
    EXPECT_FALSE(g.isConformal());
}

TEST(GridGeometry, SurfaceArraysMustFitTheGrid) {
    GeoConform3d g = grid(3, 2, 5);
    // The grid needs 3 x 2 = 6 values a surface. The array overload knows its counts and can
    // refuse the 5, which the overload taking plain pointers could not notice.
    ArrayQ<float> base(6), spacing(5);
    for (uint32_t i = 0; i < 6; ++i) base[i] = 1.0f;
    EXPECT_EQ(g.setConformSurfaces(base, spacing), 3);
    EXPECT_FALSE(g.isConformal());
    ArrayQ<float> out;
    // With no surface stored, the copy fails with 3 and does not pass off an empty array as a
    // result.
    EXPECT_EQ(g.copyBaseSurface(out), 3);
    ArrayQ<float> spacing6(6);
    for (uint32_t i = 0; i < 6; ++i) spacing6[i] = 2.0f;
    EXPECT_EQ(g.setConformSurfaces(base, spacing6), 0);
    EXPECT_TRUE(g.isConformal());
    ASSERT_EQ(g.copySpacingSurface(out), 0);
    EXPECT_EQ(out.count(), 6u);
    EXPECT_EQ(out[5], 2.0f);
}

TEST(GridGeometry, MatrixInversion) {
    MessageCapture capture;
    double identity[4][4];
    identityMatrix(identity);
    double m[4][4];
    std::memcpy(m, identity, sizeof m);
    // Mind the return value: nonzero means success here, whereas the frame setters return 0 for
    // it.
    EXPECT_NE(MatrixInvert(m), 0);
    EXPECT_EQ(std::memcmp(m, identity, sizeof m), 0);

    // A matrix that needs pivoting: its inverse times itself is the identity.
    double a[4][4] = {{0, 2, 1, 4}, {1, 0, 3, -2}, {2, 1, 0, 5}, {0, 0, 0, 1}};
    double inverse[4][4];
    std::memcpy(inverse, a, sizeof a);
    ASSERT_NE(MatrixInvert(inverse), 0);
    double product[4][4];
    multiplyMatrix(product, a, inverse);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(product[i][k], i == k ? 1.0 : 0.0, 1e-12) << i << "," << k;

    float f[4][4] = {{4, 0, 0, 1}, {0, 2, 0, 2}, {0, 0, 0.5f, 3}, {0, 0, 0, 1}};
    ASSERT_NE(MatrixInvert(f), 0);
    EXPECT_FLOAT_EQ(f[0][0], 0.25f);
    // Row 2 maps z to 0.5 z + 3, so its inverse is 2 z - 6, with the shift in column 3.
    EXPECT_FLOAT_EQ(f[2][3], -6.0f);
    EXPECT_EQ(MessageCapture::all(), "");

    // A row of zeros makes the matrix singular. The capture was still empty just above, so the
    // whole text found now comes from this call.
    double zeroRow[4][4] = {{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {0, 0, 0, 1}};
    EXPECT_EQ(MatrixInvert(zeroRow), 0);
    EXPECT_EQ(MessageCapture::all(), "Error: MatrixInvert: Unable to invert matrix\n");
}

TEST(GridGeometry, DeterminantIsTheCellVolume) {
    GeoConform3d g = grid(11, 6, 5);
    g.setBox(0, 100, 0, 50, -10, 10);
    // The steps are 100 / 10, 50 / 5 and 20 / 4, so a cell has the volume 10 x 10 x 5 = 500.
    // Turning the box leaves it unchanged.
    EXPECT_NEAR(g.determinant(), 10.0 * 10.0 * 5.0, 1e-9);
    g.setRotatedBox(0, 0, 0, 100, 50, 20, 0.3);
    EXPECT_NEAR(g.determinant(), 10.0 * 10.0 * 5.0, 1e-9);
}

TEST(GridGeometry, FramesToSpace) {
    GeoConform3d g = grid(3, 3, 3);
    Space space{};
    // Without a frame there is nothing to write. The same Space is then reused for four frame
    // kinds, so a conversion has to replace what the one before it left.
    EXPECT_EQ(g.toSpace(&space), 3) << "no frame";
    g.setBox(1, 2, 3, 4, 5, 6);
    ASSERT_EQ(g.toSpace(&space), 0);
    double xmin, xmax, ymin, ymax, zmin, zmax;
    ASSERT_EQ(SpaceGetBox3d(&space, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax), 0);
    EXPECT_EQ(xmin, 1);
    EXPECT_EQ(zmax, 6);
    g.setRotatedBox(10, 20, 30, 40, 50, 60, 0.25);
    ASSERT_EQ(g.toSpace(&space), 0);
    double x0, y0, z0, width, height, zExtent, angle;
    ASSERT_EQ(SpaceGetRotated3d(&space, &x0, &y0, &z0, &width, &height, &zExtent, &angle), 0);
    EXPECT_EQ(space.frameKind, kFrameRotated);
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(z0, 30);
    EXPECT_EQ(zExtent, 60);
    EXPECT_EQ(angle, 0.25);
    const double origin[3] = {1, 2, 3}, u[3] = {1, 1, 0}, v[3] = {-1, 1, 0}, w[3] = {0, 0, 2};
    g.setFrame3d(origin, u, v, w);
    ASSERT_EQ(g.toSpace(&space), 0);
    EXPECT_EQ(space.frameKind, kFrame3d);
    // The origin takes the first three places of frame and the axes follow: index 3 is the x of u,
    // index 11 the z of w.
    EXPECT_EQ(space.frame[3], 1);
    EXPECT_EQ(space.frame[11], 2);
    g.setBox2d(0, 1, 0, 2);
    ASSERT_EQ(g.toSpace(&space), 0);
    // The two frames before this one had a z part, which the x-y box must remove from the reused
    // Space.
    EXPECT_FALSE(SpaceHasZ(&space));
}

TEST(GridGeometry, SameSpaceComparesTheNodeMaps) {
    GeoConform3d a = grid(11, 6, 5);
    a.setBox(0, 1000, 0, 500, -10, 10);
    struct Case {
        const char* name;
        // The tolerance follows the extent: 1000 x 1e-6 = 0.001, so a shift of 0.0005 is the same
        // space and 0.01 is not.
        double shiftX;
        double zmax;
        bool conformal;
        bool same;
    };
    const Case cases[] = {
        {"same", 0, 10, false, true},
        {"within 1e-6 of the extent", 0.0005, 10, false, true},
        {"shifted", 0.01, 10, false, false},
        {"other z range", 0, 12, false, false},
        {"conformal: z not compared", 0, 12, true, true},
    };
    for (const Case& c : cases) {
        GeoConform3d b = grid(11, 6, 5);
        // The surfaces have to be there before setBox, since that is when the frame decides
        // whether z is passed through. 66 values are 11 x 6 nodes.
        if (c.conformal) {
            std::vector<float> base(66, 0.0f);
            b.setConformSurfaces(base.data(), nullptr);
        }
        b.setBox(c.shiftX, 1000 + c.shiftX, 0, 500, -10, c.zmax);
        EXPECT_EQ(a.sameSpace(b), c.same) << c.name;
    }
    GeoConform3d noFrame = grid(11, 6, 5);
    // Having no frame counts as compatible, so a true result does not mean that both grids have a
    // usable frame.
    EXPECT_TRUE(a.sameSpace(noFrame)) << "an indicator grid without a frame passes";
}
