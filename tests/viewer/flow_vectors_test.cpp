// Flow-vector grids read into the scene's field: which grids fit the faces grid, the
// statuses and their texts, which cells are drawn, the dip and azimuth of a vector with and
// without Z exaggeration, the skip factors' limits and the length scale.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "data/space.h"
#include "support/scratch_dir.h"
#include "tools/lib/flow_vector_writer.h"
#include "tools/lib/grid_writer.h"
#include "viewer/commands/flow_vectors.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"

namespace {

// Follows a flow-vector grid from its file into gFlowVectorField. A test writes a small grid into
// the scratch directory, reads it with readFlowVectorGrid, and checks the returned status, the
// nodes, the posted messages and gModelSettings; the last test takes the same path through a vue
// file. The reader compares a grid with the global model state, so the fixture first sets up the
// transform, the bounds of this box and the node counts of a matching faces grid. TearDown
// releases the vectors and puts those bounds, counts and settings back for the next test.
constexpr double kBox[6] = {0, 100, 0, 80, 0, 50};

class FlowVectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        space_ = tools::boxSpace(kBox[0], kBox[1], kBox[2], kBox[3], kBox[4], kBox[5]);
        ASSERT_TRUE(gModelTransform.setup(&space_));
        savedBounds_ = gModelBounds;
        savedCut_ = gGridCut;
        // kBox holds a minimum and a maximum for each axis in turn: axis 1 reads kBox[2] = 0 and
        // kBox[3] = 80, which gives the centre 40. The centres 50, 40 and 25 are what the expected
        // model-local positions subtract.
        for (int axis = 0; axis < 3; ++axis) {
            gModelBounds.minimum[axis] = kBox[2 * axis];
            gModelBounds.maximum[axis] = kBox[2 * axis + 1];
            gModelBounds.center[axis] = (kBox[2 * axis] + kBox[2 * axis + 1]) / 2;
        }
        gModelBounds.zExaggeration = 1.0f;
        gModelBounds.viewRadius = 100.0;
        // The faces grid: 11 x 9 x 6 nodes, 10 x 8 x 5 cells.
        gGridCut.nodeCount[0] = 11;
        gGridCut.nodeCount[1] = 9;
        gGridCut.nodeCount[2] = 6;
        gModelSettings.flowvecscale = 1.0f;
        for (int& skip : gModelSettings.flowvecskip) skip = 1;
    }
    // Bounds and cut go back to their saved copies, while the model settings go back to freshly
    // constructed defaults. Messages are cleared so that a text posted by one test cannot satisfy
    // the next.
    void TearDown() override {
        releaseFlowVectors();
        gModelBounds = savedBounds_;
        gGridCut = savedCut_;
        gModelSettings = ModelDependentSettings();
        clearMessages();
    }

    // A grid of cx x cy x cz cells with the given cells; its path.
    std::string write(const char* name, int cx, int cy, int cz, const tools::FlowVectorCell& cell,
                      bool tagged = true) {
        const std::string path = scratch_.file(name);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a string. If writing fails, the test goes on and the read that follows
        // reports it as well.
        EXPECT_TRUE(tools::writeFlowVectorGrid(path, cx, cy, cz, kBox, cell, tagged));
        return path;
    }
    // Every cell starting at its centre with the vector (1, 2, 3).
    static std::array<float, 6> centred(int i, int j, int k) {
        // The cells are 10 units wide on each axis (100 / 10, 80 / 8, 50 / 5), so the centre of
        // cell i lies at 5 + 10 i. The first three values are the start, the last three the
        // vector.
        return {static_cast<float>(5 + 10 * i), static_cast<float>(5 + 10 * j), static_cast<float>(5 + 10 * k), 1,
                2, 3};
    }

    testsupport::ScratchDir scratch_;
    Space space_{};
    ModelBounds savedBounds_;
    GridCutState savedCut_;
};

TEST_F(FlowVectorTest, AGridOfSixTimesTheCellsFitsTheFacesGrid) {
    // The counts given here are cells. In the file each cell takes six values along X, and the
    // field is expected to hold cells again: 10 x 8 x 5 = 400 nodes.
    const std::string path = write("fits.3grd", 10, 8, 5, centred);
    ASSERT_EQ(readFlowVectorGrid(path), kFlowVectorsLoaded);
    ASSERT_NE(gFlowVectorField, nullptr);
    EXPECT_EQ(gFlowVectorField->nx, 10);
    EXPECT_EQ(gFlowVectorField->ny, 8);
    EXPECT_EQ(gFlowVectorField->nz, 5);
    ASSERT_EQ(gFlowVectorField->nodes.size(), 400u);
    // Cell (1, 2, 3) is record 1 + 10 (2 + 8 x 3): its start is model-local, its end one
    // vector on.
    const FlowVectorNode& node = gFlowVectorField->nodes[1 + 10 * (2 + 8 * 3)];
    EXPECT_EQ(node.validity, 0);
    EXPECT_FLOAT_EQ(node.tail[0], 15 - 50.0f);
    EXPECT_FLOAT_EQ(node.tail[1], 25 - 40.0f);
    EXPECT_FLOAT_EQ(node.tail[2], 35 - 25.0f);
    EXPECT_FLOAT_EQ(node.head[2], node.tail[2] + 3.0f);
    EXPECT_FLOAT_EQ(gFlowVectorField->coneSize, 2.5f) << "the view radius x 0.025";
}

TEST_F(FlowVectorTest, OtherGridsAreRefusedWithTheirTextsAndTheVectorsKept) {
    ASSERT_EQ(readFlowVectorGrid(write("fits.3grd", 10, 8, 5, centred)), kFlowVectorsLoaded);
    // The address is kept only for comparison. A refused grid must leave this very object in
    // place, so the checks have to be over before the loaded field is replaced.
    const FlowVectorField* loaded = gFlowVectorField.get();
    struct Case {
        std::string path;
        int status;
        std::string text;
    };
    const std::string untagged = write("untagged.3grd", 10, 8, 5, centred, false);
    // One grid has a cell too many along X and one a cell too few along Z, so a difference in
    // either direction is refused. The missing file is named but never written.
    const Case cases[] = {
        {write("wide.3grd", 11, 8, 5, centred), kFlowVectorCountsDiffer, "Grid cell counts do not~match faces file!"},
        {write("deep.3grd", 10, 8, 4, centred), kFlowVectorCountsDiffer, "Grid cell counts do not~match faces file!"},
        {untagged, kFlowVectorNotAGrid, "Invalid header in~" + untagged + "!"},
        {scratch_.file("missing.3grd"), kFlowVectorCannotOpen, "Can't open~" + scratch_.file("missing.3grd") + "!"},
    };
    for (const Case& c : cases) {
        const int status = readFlowVectorGrid(c.path);
        EXPECT_EQ(status, c.status) << c.path;
        EXPECT_EQ(flowVectorErrorText(status, c.path), c.text);
        EXPECT_EQ(gFlowVectorField.get(), loaded) << "a refused grid keeps the vectors";
    }
    // Six times the X node count is not a multiple of six: not a grid of the faces grid.
    tools::GridFilePlan odd;
    odd.is3d = true;
    odd.nx = 61;
    odd.ny = 8;
    odd.nz = 5;
    odd.values.assign(61 * 8 * 5, 1.0f);
    // The grid carries the flow-vector tag, so it is refused for its counts and not for its
    // header.
    odd.history.push_back("(FLOW_VECTOR_GRID)");
    ASSERT_TRUE(tools::writeGridFile(scratch_.file("odd.3grd"), odd));
    EXPECT_EQ(readFlowVectorGrid(scratch_.file("odd.3grd")), kFlowVectorCountsDiffer);
    EXPECT_EQ(flowVectorErrorText(kFlowVectorsLoaded, "x"), "");
}

TEST_F(FlowVectorTest, OnlyVectorsInsideTheModelAndNotZeroAreDrawn) {
    // Cell 0 starts outside the box, cell 1 has a zero vector, the rest are fine.
    auto cells = [](int i, int j, int k) {
        std::array<float, 6> group = centred(i, j, k);
        // The box starts at X = 0, so -50 lies outside it. The vector itself stays intact, which
        // leaves the position as the one reason to hide the cell.
        if (i == 0 && j == 0 && k == 0) group[0] = -50.0f;
        if (i == 1 && j == 0 && k == 0) group[3] = group[4] = group[5] = 0.0f;
        return group;
    };
    ASSERT_EQ(readFlowVectorGrid(write("mixed.3grd", 10, 8, 5, cells)), kFlowVectorsLoaded);
    // A validity of 0 marks a vector that is drawn and 1 one that is not. Hidden cells keep their
    // place among the nodes, so the index of a cell does not shift.
    EXPECT_EQ(gFlowVectorField->nodes[0].validity, 1);
    EXPECT_EQ(gFlowVectorField->nodes[1].validity, 1);
    EXPECT_EQ(gFlowVectorField->nodes[2].validity, 0);
    // With the earlier field gone, the null pointer checked at the end shows that the refused grid
    // put nothing in its place.
    releaseFlowVectors();
    // A grid of nothing but such cells has no vector to show.
    auto none = [](int i, int j, int k) {
        std::array<float, 6> group = centred(i, j, k);
        // Cells with an even index sum start at Z = 500, far above the top at 50, and the others
        // have a zero vector. Both reasons for hiding a cell are mixed, and no cell is left over.
        if ((i + j + k) % 2 == 0)
            group[2] = 500.0f;
        else
            group[3] = group[4] = group[5] = 0.0f;
        return group;
    };
    const int status = readFlowVectorGrid(write("none.3grd", 10, 8, 5, none));
    EXPECT_EQ(status, kFlowVectorNoneInside);
    EXPECT_EQ(flowVectorErrorText(status, ""), "No flow vectors inside~XYZ range of faces file!");
    EXPECT_EQ(gFlowVectorField, nullptr);
}

TEST_F(FlowVectorTest, DipAndAzimuthByTable) {
    // The dip counts from straight up (0) through level (90) to straight down (180); the
    // azimuth as the drawing turns its arrow heads.
    struct Case {
        float v[3];
        double exaggeration;
        float dip, azimuth;
    };
    const double d45 = 45.0;
    // Exaggeration stretches only the Z part. A vector rising at 45 degrees with a factor of 2
    // rises at atan(2) = 63.43 degrees, so its dip from straight up is 26.57, and its mirror image
    // pointing down has 153.43.
    const double exaggerated = 90.0 - std::atan(std::tan(d45 * M_PI / 180) * 2) * 180 / M_PI;
    // Azimuth 0 points along +Y and 90 along +X. A vertical vector has no direction in plan, and
    // 180 is the value fixed for it. The (0, 3, 3) row shows that length does not count, and the
    // last row that a level vector is not changed by exaggeration.
    const Case cases[] = {
        {{0, 0, 1}, 1, 0, 180},
        {{0, 0, -1}, 1, 180, 180},
        {{0, 1, 0}, 1, 90, 0},
        {{1, 0, 0}, 1, 90, 90},
        {{0, -1, 0}, 1, 90, 180},
        {{-1, 0, 0}, 1, 90, 270},
        {{0, 1, 1}, 1, 45, 0},
        {{0, 3, 3}, 1, 45, 0},
        {{0, 1, 1}, 2, static_cast<float>(exaggerated), 0},
        {{0, 1, -1}, 2, static_cast<float>(180 - exaggerated), 0},
        {{0, 1, 0}, 2, 90, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output that is never written fails the comparison.
        float dip = -1, azimuth = -1;
        flowVectorAngles(c.v, c.exaggeration, &dip, &azimuth);
        EXPECT_NEAR(dip, c.dip, 1e-3) << c.v[0] << " " << c.v[1] << " " << c.v[2] << " e " << c.exaggeration;
        EXPECT_NEAR(azimuth, c.azimuth, 1e-3) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    }
}

TEST_F(FlowVectorTest, SkipFactorsAreLimitedByTheNodeCounts) {
    ASSERT_EQ(readFlowVectorGrid(write("fits.3grd", 10, 8, 5, centred)), kFlowVectorsLoaded);
    onFlowSkipX(11, 0, nullptr);
    EXPECT_EQ(gModelSettings.flowvecskip[0], 11) << "the node count itself is accepted";
    // A refused factor leaves the one before it in force, here the 11 just accepted.
    onFlowSkipX(0, 0, nullptr);
    EXPECT_EQ(gModelSettings.flowvecskip[0], 11);
    EXPECT_EQ(postedMessageText(1), "X skip factor must be > 0~and less than number of~X slices.");
    // The model has 6 Z nodes, so 7 is the first factor past the limit, and the 1 from SetUp
    // stays.
    onFlowSkipZ(7, 0, nullptr);
    EXPECT_EQ(gModelSettings.flowvecskip[2], 1);
    EXPECT_EQ(postedMessageText(1), "Z skip factor must be > 0~and less than number of~Z slices.");
    onFlowSkipY(-3, 0, nullptr);
    EXPECT_EQ(gModelSettings.flowvecskip[1], 1);
}

TEST_F(FlowVectorTest, TheScaleMovesEveryEndAndResetPutsItBack) {
    ASSERT_EQ(readFlowVectorGrid(write("fits.3grd", 10, 8, 5, centred)), kFlowVectorsLoaded);
    // The vector (1, 2, 3) times 4 is (4, 8, 12), measured from a tail that belongs to the same
    // node.
    onFlowScaleFactor(0, 4.0, nullptr);
    // This reference is used again after the reset, so the scaling has to change the nodes in
    // place; a reset that rebuilt the vector of nodes would leave it dangling.
    const FlowVectorNode& node = gFlowVectorField->nodes[5];
    EXPECT_FLOAT_EQ(node.head[0] - node.tail[0], 4.0f);
    EXPECT_FLOAT_EQ(node.head[2] - node.tail[2], 12.0f);
    gModelSettings.flowvecrgb[0] = 7;
    gModelSettings.flowvecskip[1] = 3;
    onResetFlowVectors();
    // The reset gives the file's own length of 3 again, which holds only if the scale is not
    // multiplied onto ends that are already scaled.
    EXPECT_FLOAT_EQ(node.head[2] - node.tail[2], 3.0f);
    EXPECT_EQ(gModelSettings.flowvecrgb[0], ModelDependentSettings().flowvecrgb[0]);
    EXPECT_EQ(gModelSettings.flowvecskip[1], 1);
    EXPECT_EQ(gDisplaySettings.flowvectors, 1);
}

TEST_F(FlowVectorTest, TheSwitchNeedsAFile) {
    // The switch is set by hand first, so the 0 expected below shows that the handler turned it
    // off itself when asked to turn it on.
    gDisplaySettings.flowvectors = 1;
    onFlowVectors(1);
    EXPECT_EQ(gDisplaySettings.flowvectors, 0);
    EXPECT_EQ(postedMessageText(1), "Flow vector file not~currently selected.");
}

}  // namespace

namespace {

// The flow-vector keywords of a vue file: the file is read, the scale rescales, the skip
// factors keep to the node counts.
TEST_F(FlowVectorTest, VueKeywordsReadTheFileAndSetScaleAndSkips) {
    const std::string grid = write("fits.3grd", 10, 8, 5, centred);
    const std::string vue = scratch_.file("flow.vue");
    // The grid is named before the scale and the skips, so those keywords act on a loaded field.
    // The Z part of 3 times the scale 2.0 gives the 6 expected below.
    std::ofstream(vue) << "flowvectorfile " << grid << "\nflowvecscale 2.0\nflowvecskipx 3\nflowvecskipz 9\n";
    int status = 1;
    readVueFile(vue.c_str(), 0, 0, &status);
    ASSERT_NE(gFlowVectorField, nullptr);
    EXPECT_EQ(gDisplaySettings.flowvectorfile, grid);
    const FlowVectorNode& node = gFlowVectorField->nodes[7];
    EXPECT_FLOAT_EQ(node.head[2] - node.tail[2], 6.0f);
    EXPECT_EQ(gModelSettings.flowvecskip[0], 3);
    EXPECT_EQ(gModelSettings.flowvecskip[2], 1) << "9 is more than the 6 Z nodes";
}

}  // namespace
