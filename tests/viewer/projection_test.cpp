// Near and far planes, the eye point and the octants of the eye against the cut box.
#include <gtest/gtest.h>

#include <cmath>

#include "data/space.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "support/view_state.h"

namespace {

void useZUnits(int zUnits) { testsupport::useZUnits(zUnits, 0, 1); }

}  // namespace

class Projection : public testing::Test {
protected:
    // The code under test works on global state, so each test starts from default values. The
    // window record is fetched after the reset, which is what makes the pointer valid.
    void SetUp() override {
        testsupport::resetWindowRecords();
        gView = ViewGlobals();
        gDisplaySettings = DisplaySettings();
        gModelBounds = ModelBounds();
        gGridCut = GridCutState();
        useZUnits(8);
        main = getWindowRecord(kMainWindowId);
        // 800 by 400 gives the aspect ratio of 2 that the first test expects.
        main->width = 800;
        main->height = 400;
    }
    void TearDown() override {
        gWindowRecords.clear();
        // Some tests set the depth flag, which swaps below and above in Z, so the plain unit is
        // put back for whatever runs next.
        useZUnits(8);
    }
    // A box whose view radius is 40: 80 units tall, no width.
    void useRadius40Box() {
        // The view radius is half the box diagonal, here 80 / 2 = 40, and the look point below is
        // the centre of the box.
        setModelExtents(0, 0, 0, 0, 0, 80);
        ASSERT_DOUBLE_EQ(40.0, gModelBounds.viewRadius);
        setLookPoint(0, 0, 40, 0, -1);
    }
    WindowRecord* main = nullptr;
};

TEST_F(Projection, LookAtTheCentreFitsThePlanesToTheViewRadius) {
    useRadius40Box();
    // The zoom is a multiple of the view radius: 2.5 x 40 puts the eye 100 away. The model then
    // lies between 100 - 40 = 60 and 100 + 40 = 140, the distances the two planes are built from.
    setZoom(2.5f, -1);
    ProjectionState p;
    computeClipPlanes(&p.eyeDistance, &p.fieldOfView, &p.aspect, &p.nearPlane, &p.farPlane, kMainWindowId);
    EXPECT_DOUBLE_EQ(100.0, p.eyeDistance);
    EXPECT_NEAR(100.0, main->viewDistance, 1e-9) << "the eye point's distance from the centre";
    // 0.99 x 60 is 59.4 and 0.2 x 100 is 20, so the eye distance decides here.
    EXPECT_NEAR(20.0, p.nearPlane, 1e-9) << "min(0.99 x 60, 0.2 x 100)";
    EXPECT_NEAR(141.4, p.farPlane, 1e-9) << "1.01 x 140";
    EXPECT_DOUBLE_EQ(2.0, p.aspect);
    EXPECT_DOUBLE_EQ(40.0, p.fieldOfView);
    gDisplaySettings.perspective = 0;
    computeClipPlanes(&p.eyeDistance, &p.fieldOfView, &p.aspect, &p.nearPlane, &p.farPlane, kMainWindowId);
    EXPECT_NEAR(0.1, p.fieldOfView, 1e-6) << "an almost parallel view without perspective";
}

TEST_F(Projection, EyeInsideTheBoxNeverGetsANegativeNearPlane) {
    setModelExtents(0, 0, 0, 100, 100, 100);
    // Look at a corner from close by: the eye sits inside the box.
    setLookPoint(10, 10, 10, 0, -1);
    setZoom(0.1f, -1);
    // About 8.66, a tenth of the radius 86.6. The look point is 10 from the nearest faces, so the
    // eye is inside the box whatever its direction.
    const double d = 0.1 * gModelBounds.viewRadius;
    double nearPlane = -1, farPlane = -1;
    // The three 40s are the box centre minus the look point, 50 - 10 on each axis.
    computeEyeDepthRange(d, 40, 40, 40, *main, &nearPlane, &farPlane);
    // Checked first and fatally, because the expected near plane is calculated from the far one.
    ASSERT_GT(farPlane, 0.0);
    EXPECT_GT(nearPlane, 0.0);
    EXPECT_NEAR(std::min(0.01 * farPlane, 0.2 * d), nearPlane, 1e-9) << "0.01 x far, or 0.2 x eye distance";
}

TEST_F(Projection, OffCentreLookFitsTheCornersInFrontOfTheEye) {
    setModelExtents(0, 0, 0, 10, 10, 10);
    main->azimuth = 90;  // eye on +x
    main->inclination = 0;
    const double d = 100;
    double e[3] = {d, 0, 0};
    double depth[8], angle[8];
    computeNearFarFromBox(e, d, 1, 0, 0, depth);
    transformBoxCorners(e, 1, 0, 0, angle);
    for (int k = 0; k < 8; ++k) {
        // Bit 0 of the corner number selects the side in x, and the offset of 1 moves both sides.
        // x is therefore 6 or -4, giving depths of 94 and 104.
        double x = ((k & 1) ? 5.0 : -5.0) + 1.0;
        EXPECT_NEAR(100 - x, depth[k], 1e-9) << "corner " << k;
        // An angle under 90 degrees means the corner is in front of the eye.
        EXPECT_LT(angle[k], 90.0) << "corner " << k;
    }
    double nearPlane = 0, farPlane = 0;
    computeEyeDepthRange(d, 1, 0, 0, *main, &nearPlane, &farPlane);
    EXPECT_NEAR(1.1 * 104, farPlane, 1e-9);
    // 0.9 x 0.9 x 94 is 76.14, so the smaller 0.2 x 100 = 20 is the near plane.
    EXPECT_NEAR(std::min(0.9 * 0.9 * 94, 0.2 * d), nearPlane, 1e-9);
}

TEST_F(Projection, FlatModelStillGetsUsablePlanes) {
    // A single point has no diagonal, so planes taken straight from its size would coincide. A
    // perspective projection divides by far minus near, hence the strict order and the finite
    // value checked below.
    setModelExtents(5, 5, 5, 5, 5, 5);
    setLookPoint(5, 5, 5, 0, -1);
    ProjectionState p;
    computeClipPlanes(&p.eyeDistance, &p.fieldOfView, &p.aspect, &p.nearPlane, &p.farPlane, kMainWindowId);
    EXPECT_GT(p.nearPlane, 0.0);
    EXPECT_GT(p.farPlane, p.nearPlane);
    EXPECT_TRUE(std::isfinite(p.farPlane));
}

TEST_F(Projection, EyePointFromAzimuthInclinationAndLookOffset) {
    setModelExtents(0, 0, 0, 20, 20, 20);  // centre (10, 10, 10), radius 10 sqrt 3
    setZExaggeration(2.0f);
    const double radius = gModelBounds.viewRadius;
    setZoom(1.0f, -1);
    setLookPoint(12, 10, 11, 0, -1);
    struct Case {
        float azimuth, inclination;
        double x, y, z;  // unit offset of the eye from the look point
    } cases[] = {{90, 0, 1, 0, 0}, {180, 0, 0, 1, 0}, {0, 0, 0, -1, 0}, {90, 90, 0, 0, 1}, {270, -30, -std::cos(M_PI / 6), 0, -0.5}};
    for (const Case& c : cases) {
        setAzimuth(c.azimuth, -1);
        setInclination(c.inclination, -1);
        computeEyePoint(kMainWindowId);
        // The eye point is relative to the model centre, so the look point's offset of 2 in x is
        // added. At azimuth 90 and inclination 0 it is (17.32 + 2, 0, 2).
        EXPECT_NEAR(c.x * radius + 2, gView.eyePoint[0], 1e-6) << "azimuth " << c.azimuth;
        EXPECT_NEAR(c.y * radius, gView.eyePoint[1], 1e-6) << "azimuth " << c.azimuth;
        EXPECT_NEAR(c.z * radius + 2, gView.eyePoint[2], 1e-6) << "z offset 1 exaggerated by 2";
        double length = std::sqrt(gView.eyePoint[0] * gView.eyePoint[0] + gView.eyePoint[1] * gView.eyePoint[1] +
                                  gView.eyePoint[2] * gView.eyePoint[2]);
        // Measured from the centre and not from the look point, so it generally differs from the
        // zoom distance.
        EXPECT_NEAR(length, main->viewDistance, 1e-9);
    }
}

TEST_F(Projection, EyePointIsPreciseFarFromTheOrigin) {
    setModelExtents(500000, 7000000, 0, 501000, 7001000, 100);
    setLookPoint(500500.125, 7000500.0625, 50, 0, -1);
    setAzimuth(90, -1);
    setInclination(0, -1);
    setZoom(1e-6f, -1);
    computeEyePoint(kMainWindowId);
    // Written as a float like the value passed to setZoom, so both sides carry the same rounding.
    const double d = 1e-6f * gModelBounds.viewRadius;
    // In single precision, neighbouring values near 500500 are 0.03125 apart and near 7000500 they
    // are 0.5 apart. The offsets survive only if the centre is subtracted in double precision.
    EXPECT_NEAR(d + 0.125, gView.eyePoint[0], 1e-9) << "the offset from the centre survives";
    EXPECT_NEAR(0.0625, gView.eyePoint[1], 1e-9);
}

TEST_F(Projection, OctantsOfThePointAgainstTheBox) {
    setModelExtents(0, 0, 0, 10, 10, 10);
    setZExaggeration(2.0f);
    const double low[3] = {-5, -5, -5};
    const double high[3] = {5, 5, 5};
    struct Case {
        double p[3];
        int depthUnit;
        int expected[3];
    } cases[] = {
        {{-6, 6, 0}, 0, {0, 1, 2}},
        {{0, 0, -11}, 0, {2, 2, 0}},   // below the exaggerated lower bound -10
        {{0, 0, -9}, 0, {2, 2, 2}},    // within the exaggerated box
        {{0, 0, 11}, 0, {2, 2, 1}},
        {{0, 0, -11}, 1, {2, 2, 1}},   // a depth unit swaps below and above
        {{0, 0, 11}, 1, {2, 2, 0}},
    };
    for (const Case& c : cases) {
        useZUnits(c.depthUnit ? (8 | kDepthUnitFlag) : 8);
        // Starts at -1, which is not a valid answer, so an axis left unwritten is noticed. The
        // answers are 0 below the lower bound, 1 above the upper one and 2 between them.
        int flags[3] = {-1, -1, -1};
        classifyPointInBox(flags, c.p, low, high);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(c.expected[axis], flags[axis])
                << "point (" << c.p[0] << ", " << c.p[1] << ", " << c.p[2] << ") depth " << c.depthUnit << " axis " << axis;
        }
    }
    useZUnits(8);
    const double ref[3] = {0, 0, 4};
    const double below[3] = {-1, 1, 1};  // z 1 x 2 < 4
    int flags[3];
    classifyPointBelow(flags, below, ref);
    // Only two answers here: 1 where the point is below the reference and 0 where it is not.
    EXPECT_EQ(1, flags[0]);
    EXPECT_EQ(0, flags[1]);
    EXPECT_EQ(1, flags[2]);
}

TEST_F(Projection, WindowOctantsFollowTheEye) {
    useZUnits(8 | kDepthUnitFlag);
    setModelExtents(0, 0, 0, 10, 10, 10);
    for (int axis = 0; axis < 3; ++axis) {
        // Cut limits are relative to the model centre, so -5 to 5 covers the whole box of 10.
        gGridCut.lower[axis] = -5;
        gGridCut.upper[axis] = 5;
    }
    setLookPoint(5, 5, 5, 0, -1);
    setAzimuth(90, -1);
    setInclination(-60, -1);  // the eye below the box and beyond it on +x
    // The distance is 3 x 8.66 = 25.98. At -60 degrees the eye is 12.99 out in x, beyond 5, and
    // 22.5 down in Z, below -5.
    setZoom(3.0f, -1);
    computeEyePoint(kMainWindowId);
    EXPECT_EQ(1, main->cutOctant[2]) << "a depth Z unit reads below the box as 1";
    EXPECT_EQ(1, main->cutOctant[0]) << "eye on +x beyond the box";
    EXPECT_EQ(1, main->cutSide[0]);
}
