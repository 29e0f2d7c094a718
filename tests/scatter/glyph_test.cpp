// Glyph records: validity rules, normals, the values kept and dropped, local coordinates,
// bounds, vector length and direction, and the four-corner and vector writers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scatter/glyph_roles.h"
#include "scatter/model_data.h"
#include "scatter_test_support.h"

namespace {

using scattertest::Column;
using scattertest::makeModel;
using scattertest::parseLine;

// Fourteen columns: x and y, then x, y and z of corner 1, of corner 2 and so on. A record must
// list its numbers in this order. There is no z column, so the point gets its z from a corner.
std::vector<Column> cornerColumns() {
    std::vector<Column> columns = {{"x"}, {"y"}};
    for (int corner = 1; corner <= 4; ++corner) {
        for (const char* axis : {"x", "y", "z"}) columns.push_back({std::string("fourc_") + axis + std::to_string(corner)});
    }
    return columns;
}

// Each row is p, then a, then b, and that order sets the sign. In the first row b - a is (1, 0, 0)
// and p - a is (0, 1, 0), so the cross product is (0, 0, 1); the second row swaps p and b and
// gives -1 in z.
TEST(TriangleNormal, UnitOrZero) {
    struct Case {
        double p[3], a[3], b[3];
        float normal[3];
    } cases[] = {
        {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},                  // (b - a) x (p - a)
        {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{500001, 6000000, 10}, {500000, 6000000, 10}, {500000, 6000001, 10}, {0, 0, -1}},  // world-sized places
        {{2, 2, 2}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},                   // collinear
        {{1e-4, 0, 0}, {0, 0, 0}, {0, 1e-4, 0}, {0, 0, 0}},             // length 1e-8, below 1e-6
    };
    for (const Case& c : cases) {
        // Filled with 9 so that the two zero rows pass only if the function writes the zeros
        // itself.
        float normal[3] = {9, 9, 9};
        triangleNormal(c.p, c.a, c.b, normal);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(normal[i], c.normal[i]) << "component " << i;
    }
}

TEST(FourCorner, MissingCornerDropsThePointAValidCellPlacesIt) {
    auto model = makeModel("cells.dat", cornerColumns());
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    DataPoint* kept = parseLine(*model, "1 2  10 20 5  11 20 5  10 21 5  11 21 5");
    ASSERT_NE(kept, nullptr) << "a valid cell keeps its point without a z value (z was added)";
    EXPECT_EQ(kept->coordinates->x, 1);
    EXPECT_EQ(parseLine(*model, "1 2  10 20 5  11 20 5  10 21 5  11 21 1e20"), nullptr) << "a missing corner";
    // Corner 4 repeats corner 1, which folds the second triangle over: from corner 2 the edges to
    // 4 and 3 are (-1, 0, 0) and (-1, 1, 0), whose cross product has z = -1. The opposite signs
    // show that each normal comes from its own triangle.
    DataPoint* point = parseLine(*model, "1e20 1e20  110 220 5  111 220 5  110 221 5  110 220 5");
    ASSERT_NE(point, nullptr);
    PointFourCorner& cell = *point->fourCorner;
    EXPECT_TRUE(cell.valid);
    EXPECT_FLOAT_EQ(cell.normals[0][2], 1.0f) << "triangle 1, 2, 3";
    EXPECT_FLOAT_EQ(cell.normals[1][2], -1.0f) << "triangle 2, 4, 3";

    // The origin is set after parsing, so the cell holds world values until toLocal subtracts it:
    // 110 - 100 = 10, 220 - 200 = 20 and 5 - 1 = 4.
    model->origin[0] = 100;
    model->origin[1] = 200;
    model->origin[2] = 1;
    cell.toLocal(*model, *point);
    EXPECT_EQ(point->coordinates->x, 10) << "x and y from corner 1";
    EXPECT_EQ(point->coordinates->y, 20);
    EXPECT_EQ(point->coordinates->zValues[0].value, 4) << "z from corner 1 when the point has none";
    EXPECT_EQ(point->coordinates->zValues[0].missing, 0);
    // Three minimums, then three maximums, started inside out so that the first corner replaces
    // both limits. The results are local, such as 111 - 100 = 11, so toLocal has to run first.
    double box[6] = {1e31, 1e31, 1e31, -1e31, -1e31, -1e31};
    cell.extendBounds(box);
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[3], 11);
    EXPECT_EQ(box[4], 21);
    EXPECT_EQ(box[5], 4);

    RecordValues values;
    cell.write(*model, values);
    ASSERT_EQ(values.size(), 12u);
    EXPECT_EQ(values[0].number, 110) << "written with the origin added";
    EXPECT_EQ(values[2].number, 5);
}

TEST(Vector, LengthPercentValidityAndPlace) {
    auto model = makeModel("arrows.dat", {{"x"}, {"y"}, {"z"}, {"vec_x1"}, {"vec_y1"}, {"vec_z1"}, {"vec_x2"}, {"vec_y2"},
                                          {"vec_z2"}, {"vec_lenpct"}});
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    // The six end coordinates alone decide valid: a bad percentage becomes the null value 1e20 and
    // the vector stays valid, while a missing end clears valid and keeps the 0.5.
    struct Case {
        const char* record;
        int valid;
        float lengthPercent;
    } cases[] = {
        {"1 2 3  0 0 0  30 40 0  0.1", 1, 0.1f},
        {"1 2 3  0 0 0  30 40 0  1.5", 1, 1e20f},   // outside 0..1: dropped
        {"1 2 3  0 0 0  30 40 0  -0.5", 1, 1e20f},
        {"1 2 3  0 0 0  30 40 0  1", 1, 1.0f},
        {"1 2 3  0 0 1e20  30 40 0  0.5", 0, 0.5f},
        {"1 2 3  0 0 0  30 40 0  \"\"", 1, 1e20f},
    };
    for (const Case& c : cases) {
        DataPoint* point = parseLine(*model, c.record);
        ASSERT_NE(point, nullptr) << c.record;
        EXPECT_EQ(point->vector->valid, c.valid) << c.record;
        EXPECT_EQ(point->vector->validate(), c.valid) << c.record;
        EXPECT_EQ(point->vector->lengthPercent, c.lengthPercent) << c.record;
    }
    PointVector vector;
    // Start point, then end point: the square root of 900 + 1600 is 50, and 30 / 50 and 40 / 50
    // give the direction.
    double ends[6] = {0, 0, 0, 30, 40, 0};
    std::copy(ends, ends + 6, vector.ends);
    EXPECT_EQ(vector.length(), 50);
    float direction[3];
    vector.direction(direction);
    EXPECT_FLOAT_EQ(direction[0], 0.6f);
    EXPECT_FLOAT_EQ(direction[1], 0.8f);
    PointVector still;
    // Both ends lie at (7, 7, 7). The direction array still holds 0.6 from the call above, so the
    // zero has to be written.
    for (double& value : still.ends) value = 7;
    still.direction(direction);
    EXPECT_EQ(direction[0], 0.0f) << "no length, no direction";

    // This point has its own x, y and z, so toLocal moves them along with the ends: 1000 - 1000 =
    // 0 for the point, 1010 - 1000 = 10 for the first end.
    DataPoint* point = parseLine(*model, "1000 2000 300  1010 2020 330  1030 2040 330  \"\"");
    model->origin[0] = 1000;
    model->origin[1] = 2000;
    model->origin[2] = 300;
    point->vector->toLocal(*model, *point);
    EXPECT_EQ(point->coordinates->x, 0) << "a real x is moved by the origin";
    EXPECT_EQ(point->coordinates->zValues[0].value, 0);
    EXPECT_EQ(point->vector->ends[0], 10);
    RecordValues values;
    point->vector->write(*model, values);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[0].number, 1010);
    EXPECT_EQ(values[5].number, 330);
    EXPECT_TRUE(values[6].blank || values[6].number >= 1e19) << "a null length percentage is empty";
}

TEST(DiskAndFocal, ValidityFromTheColumnsPresent) {
    auto disks = makeModel("disks.dat", {{"x"}, {"y"}, {"z"}, {"axislenmin"}, {"axislenmax"}, {"dipmin"}, {"dipmax"},
                                         {"dipazmmin"}, {"dipazmmax"}, {"diskthickness"}});
    ASSERT_EQ(disks->claimColumns(nullptr, nullptr, nullptr), 7);
    DataPoint* disk = parseLine(*disks, "0 0 0  1 3 10 20 80 350 0.5");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->disk->diskValid, 1) << "axislenmid is not needed for a disk";
    EXPECT_EQ(disk->disk->ellipsoidValid, 0) << "but for an ellipsoid";
    // A null thickness is enough to make the disk invalid.
    DataPoint* thin = parseLine(*disks, "0 0 0  1 3 10 20 80 350 1e20");
    EXPECT_EQ(thin->disk->diskValid, 0);

    auto quakes = makeModel("quakes.dat", {{"x"}, {"y"}, {"z"}, {"tplunge"}, {"tazim"}, {"pplunge"}, {"pazim"},
                                           {"nplunge"}, {"nazim"}, {"eqfltplane2"}, {"eqpsymcolor"}});
    ASSERT_EQ(quakes->claimColumns(nullptr, nullptr, nullptr), 7);
    EXPECT_TRUE(quakes->focalMechanism->hasAllAxes());
    // The last two values are cut to whole numbers, so 3.7 becomes colour 3. Without a column a
    // fault plane defaults to on, but a colour to -999999.
    DataPoint* quake = parseLine(*quakes, "0 0 0  10 20 30 40 50 60  0.9 3.7");
    ASSERT_NE(quake, nullptr);
    EXPECT_EQ(quake->focalMechanism->valid, 1);
    EXPECT_EQ(quake->focalMechanism->faultPlane1, 1) << "no column: switched on";
    EXPECT_EQ(quake->focalMechanism->faultPlane2, 0) << "0.9 truncated";
    EXPECT_EQ(quake->focalMechanism->pColor, 3);
    EXPECT_EQ(quake->focalMechanism->tColor, -999999);
    // Of the six axis values only nazim is missing, and that invalidates the mechanism.
    DataPoint* partial = parseLine(*quakes, "0 0 0  10 20 30 40 50 1e20  1 1");
    EXPECT_EQ(partial->focalMechanism->valid, 0);
}

TEST(WellDeviation, RealsAndTheTruncatedPointOfOrigin) {
    auto model = makeModel("well.path", {{"x"}, {"y"}, {"tvdss"}, {"azimuth"}, {"dogleg"}, {"orig_pt"}, {"radius_of_curv"}});
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    DataPoint* point = parseLine(*model, "0 0 -100 45.5 2.25 3.9 1200");
    ASSERT_NE(point, nullptr);
    // Slots do not follow the column order: azimuth fills slot 0 and dogleg, the very next column,
    // slot 6. Slot 1 has no column here and holds the null value.
    EXPECT_EQ(point->wellDeviation->values[0], 45.5);
    EXPECT_EQ(point->wellDeviation->values[6], 2.25);
    EXPECT_EQ(point->wellDeviation->values[1], 1e20);
    EXPECT_EQ(point->wellDeviation->origPt, 3);
    EXPECT_EQ(point->wellDeviation->radiusOfCurvature, 1200);
    EXPECT_EQ(model->column(model->wellDeviation->columns[10])->units, -3);
    EXPECT_EQ(model->wellDeviation->picks[4], 0) << "dl_angle is not picked by default";
    EXPECT_EQ(model->wellDeviation->picks[6], 1);
}

}  // namespace
