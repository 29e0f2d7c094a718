// The loading road: a file-cycle entry's primary model by its kind, its secondary files,
// the load errors, unsliced faces files without the slicer, and the set-up after a load.
#include <cstdlib>

#include "loading_support.h"
#include "data/strings.h"
#include "grid/grid2d_im.h"
#include "model/faces.h"
#include "tools/lib/grid_writer.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

using namespace loading_test;

// The tests write small input files into the scratch directory, or set extents and grid dimensions
// by hand, then call the loaders or setupModelRanges and compare the globals these leave behind.
// Bare file names work because the base fixture makes the scratch directory the current one. A
// load comes first and setupModelRanges after it, since the set-up derives cuts, view and menu
// texts from the extents and model the load left. All of that state is shared by the whole
// process, so each test relies on TearDown to unload the models and undo its changes to the
// environment.
class LoadingRoadTest : public LoadingTest {
protected:
    void TearDown() override {
        // The base TearDown puts back PATH but not this variable, which would otherwise stay set
        // for later tests in the same process. Doing it here also covers a test that stops early
        // at a failed ASSERT.
        unsetenv("SV_DISABLE_SLICE");
        LoadingTest::TearDown();
    }
};

// The six extents all differ, so a mix-up of axes or of minimum and maximum shows up in the values
// checked. The y centre is (50 + 450) / 2 = 250.
TEST_F(LoadingRoadTest, AFacesEntryLoadsWithItsBoxAndTitles) {
    FacesFileDescription description;
    description.xmin = 100;
    description.xmax = 900;
    description.ymin = 50;
    description.ymax = 450;
    description.zmin = 10;
    description.zmax = 90;
    description.info = "*Title1|Main title*Title2|Sub title";
    writeFaces("model.faces", description);
    makeCycle({"model.faces"});
    // Starts at a value that is neither success nor failure, so the check for 0 proves that the
    // load wrote it.
    int error = -1;
    EXPECT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
    EXPECT_EQ(error, 0);
    ASSERT_NE(gFacesModel, nullptr);
    EXPECT_EQ(gModelTitle, "Main title");
    EXPECT_EQ(gModelSubTitle, "Sub title");
    EXPECT_DOUBLE_EQ(gModelBounds.minimum[0], 100.0);
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[2], 90.0);
    EXPECT_DOUBLE_EQ(gModelBounds.center[1], 250.0);
    EXPECT_DOUBLE_EQ(gDataCutRanges.lower[0], 100.0) << "slice ranges follow the extents";
    EXPECT_DOUBLE_EQ(gDataCutRanges.upper[1], 450.0);
    double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    // setupModelRanges has not run in this test, so the saved extents must come from the load
    // itself.
    restoreInitialExtents(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
    EXPECT_DOUBLE_EQ(minX, 100.0);
    EXPECT_DOUBLE_EQ(maxZ, 90.0);
    EXPECT_FLOAT_EQ(initialZExaggeration(), gModelBounds.zExaggeration);
    EXPECT_EQ(gSliceState.unslicedSource, "") << "a sliced file without a source records none";
}

TEST_F(LoadingRoadTest, FailedPrimaryLoadsPostTheirMessagesAndLeaveNoModel) {
    // A single byte is too short for the first word the 2D reader asks for, which gives the reason
    // text expected for grid.2grd.
    std::ofstream(dir_ / "grid.2grd") << "x";
    std::ofstream(dir_ / "grid.3grd") << "x";
    std::ofstream(dir_ / "broken.faces") << "not a faces file";
    tools::GridFilePlan lake;
    // One null value for each of the plan's 3 x 2 nodes. The file itself is well formed, so this
    // case reaches the "entirely null" message and not a read error.
    lake.values.assign(6, 1e20f);
    ASSERT_TRUE(tools::writeGridFile((dir_ / "lake.2grd").string(), lake));
    FacesFileDescription v3;
    v3.defect = FacesDefect::Version3;
    writeFaces("v3.faces", v3);
    struct Case {
        const char* file;
        const char* message;
    };
    // absent.faces is never written, yet it is expected to give the read error text, not the "does
    // not exist" text that reportLoadError has for code 2.
    const Case cases[] = {
        {"absent.faces", "Error: Read error occurred~in absent.faces.~Deselecting file from list."},
        {"broken.faces", "Error: Read error occurred~in broken.faces.~Deselecting file from list."},
        {"v3.faces", "Error: Read error occurred~in v3.faces.~Deselecting file from list."},
        // A 2D grid is said with the reader's reason after it.
        {"grid.2grd", "Error: Read error occurred~in grid.2grd.~Deselecting file from list.~"
                      "Could not read 1 word from `grid.2grd'"},
        {"lake.2grd", "Error: lake.2grd~is entirely null."},
        {"grid.3grd", "Error: Read error occurred~in grid.3grd.~Deselecting file from list."},
    };
    for (const Case& c : cases) {
        // Each pass loads a good model first. Without it gFacesModel would be null already after
        // the first case, and the last check of the loop would prove nothing about unloading.
        writeFaces("good.faces", FacesFileDescription());
        int error = 0;
        ASSERT_EQ(loadModelFile("good.faces", 1, &error), 1);
        // Empties the slots so that the text found in slot 3 can only come from the failing load
        // below.
        clearMessages();
        EXPECT_EQ(loadPrimaryModel(c.file, dir_.string().c_str(), nullptr, 1, 1, &error), 0) << c.file;
        EXPECT_EQ(error, 1) << c.file;
        EXPECT_EQ(slot(3), c.message) << c.file;
        // Index 2 is the slot that slot(3) reads, as slot() counts from 1.
        EXPECT_EQ(gMessageSlots[2].kind, 1) << c.file;
        EXPECT_EQ(gFacesModel, nullptr) << c.file << ": the previous model was unloaded";
    }
}

TEST_F(LoadingRoadTest, A2dGridEntryLoadsAsItsMeshFace) {
    tools::GridFilePlan plan;  // 3 x 2 nodes over 0..100 x 0..50
    // The heights span 10 to 20, a range of 10. Five percent of that is 0.5 on either side, hence
    // the z bounds of 9.5 and 20.5 below.
    plan.values = {10, 12, 14, 16, 18, 20};
    ASSERT_TRUE(tools::writeGridFile((dir_ / "terrain.2grd").string(), plan));
    makeCycle({"terrain.2grd"});
    int error = -1;
    EXPECT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
    EXPECT_EQ(error, 0);
    ASSERT_NE(gGrid2d, nullptr);
    // Both globals refer to one object, so replacing or unloading the model has to clear or reset
    // the two together. The cast compares them as Face pointers.
    EXPECT_EQ(gFacesModel, static_cast<Face*>(gGrid2d));
    EXPECT_TRUE(gPrimaryIsGrid2d);
    EXPECT_EQ(gSliceState.hasPlainVolumes, 1);
    EXPECT_EQ(gModelTables.zoneCount, 1);
    EXPECT_DOUBLE_EQ(gModelBounds.minimum[0], 0.0);
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[0], 100.0);
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[1], 50.0);
    EXPECT_DOUBLE_EQ(gModelBounds.minimum[2], 9.5) << "the heights' range with a margin of 5 percent";
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[2], 20.5);
    EXPECT_NE(logText().find("terrain.2grd"), std::string::npos) << "the open is logged";

    // Another primary model replaces the grid.
    writeFaces("model.faces", FacesFileDescription());
    ASSERT_EQ(loadModelFile("model.faces", 1, &error), 1);
    EXPECT_EQ(gGrid2d, nullptr);
    EXPECT_FALSE(gPrimaryIsGrid2d);
    ASSERT_NE(gFacesModel, nullptr);
    // The grid is loaded again so that the explicit unload is tested on a grid too, after its
    // replacement by another model was tested above.
    EXPECT_EQ(loadModelFile("terrain.2grd", 1, &error), 1);
    unloadPrimaryModel(1);
    EXPECT_EQ(gGrid2d, nullptr);
    EXPECT_EQ(gFacesModel, nullptr);
}

// Follows a message through three stages: the secondary file fails during the load, its message is
// held outside the slots, and releaseLoadMessages posts it once the drawing is over.
TEST_F(LoadingRoadTest, SecondaryFilesLoadAfterThePrimaryAndKeepTheirMessage) {
    writeFaces("model.faces", FacesFileDescription());
    std::ofstream(dir_ / "notes.ann") << "x";
    makeCycle({"model.faces"});
    // The secondary file is given by its full path, while the message expected below names only
    // its last part.
    gFileCycle->setSecondaryFiles({(dir_ / "notes.ann").string()});
    int error = -1;
    EXPECT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
    EXPECT_EQ(error, 0) << "a failed secondary file does not fail the entry";
    EXPECT_NE(gFacesModel, nullptr);
    EXPECT_TRUE(hasHeldLoadMessages());
    EXPECT_FALSE(hasPendingMessage()) << "held back from the slots while the new model is drawn";
    // Plays the part of the redraw, which uses the message slots itself. The held message has to
    // reach slot 3 after this pair of calls.
    postMessage(0, "Rendering...", 1);
    postMessage(0, nullptr, -1);
    releaseLoadMessages();
    EXPECT_FALSE(hasHeldLoadMessages());
    EXPECT_EQ(slot(3), "Error opening \"notes.ann\"") << "the message is back in its slot after the redraw";
    EXPECT_EQ(gMessageSlots[2].kind, 1);
}

// No file named here is created, so each kind of secondary file must report a refusal when its
// file is absent. A null path, an empty path and a path starting with an unset environment
// variable must end the same way.
TEST_F(LoadingRoadTest, SecondaryLoaderResultsByKind) {
    struct Case {
        const char* path;
        int type;
        int expected;
    };
    const Case cases[] = {
        {nullptr, 14, kSecondaryRefused},   {"", 14, kSecondaryRefused},
        {"x.3grd", 6, kSecondaryRefused},   {"x.ann", 14, kSecondaryRefused},
        {"x.bwd", 19, kSecondaryRefused},   {"x.dat", 25, kSecondaryRefused},
        {"x.ply", 68, kSecondaryRefused},   {"x.sann", 79, kSecondaryRefused},
        {"x.trv", 96, kSecondaryRefused},   {"x.faces", 38, kSecondaryRefused},
        {"$QUARRY_SURELY_UNSET_VARIABLE/x.dat", 25, kSecondaryRefused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadSecondaryFile(c.path, c.type, 1), c.expected) << (c.path ? c.path : "(null)");
    }
}

TEST_F(LoadingRoadTest, LoadErrorTextsByCode) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {1, "Error: Read error occurred~in f.dat.~Deselecting file from list."},
        {2, "Error: f.dat~does not exist.~Deselecting file from list."},
        {3, "Error: Can't allocate~memory for f.dat.~Deselecting file from list."},
        {4, "Error opening fault file~for f.dat.~Deselecting file from list."},
        {6, "Error opening conformal~2D grid file for~f.dat.~Deselecting file from list."},
        {5, ""},
        {0, ""},
    };
    for (const Case& c : cases) {
        // Needed for codes 5 and 0, which post nothing: without it slot 3 would still hold the
        // text of code 6 from the pass before.
        clearMessages();
        // The file need not exist, since only the text is built. The directory is dropped, so
        // "/some/dir/f.dat" appears as "f.dat".
        reportLoadError("/some/dir/f.dat", c.code);
        EXPECT_EQ(slot(3), c.text) << "code " << c.code;
    }
}

TEST_F(LoadingRoadTest, UnslicedFileWithSlicingDisabledLoadsAsItIs) {
    setenv("SV_DISABLE_SLICE", "1", 1);
    // With no usable directory in PATH, a slicer program could not be found there even if the
    // variable above were ignored. The base TearDown restores PATH.
    setenv("PATH", "/nonexistent", 1);
    FacesFileDescription description;
    description.sliced = false;
    std::string path = writeFaces("raw.faces", description);
    int error = -1;
    EXPECT_EQ(loadModelFile("raw.faces", 1, &error), 1);
    ASSERT_NE(gFacesModel, nullptr);
    EXPECT_NE(gFacesModel->flags & kFaceHeaderBit1, 0u) << "the model is the unsliced file itself";
    // The file counts as its own source here, and the state is settled at once. The sliced file in
    // the next test names another source and leaves settled at 0.
    EXPECT_EQ(gSliceState.unslicedSource, "raw.faces");
    EXPECT_EQ(gSliceState.settled, 1);
    EXPECT_EQ(slicerOutputPath(), "") << "the slicer did not run";
}

TEST_F(LoadingRoadTest, SlicedFileNamingItsSourceRecordsIt) {
    FacesFileDescription description;
    // The source is only recorded: this path is not created by the test, and the load must succeed
    // all the same.
    description.info = "*Unsliced|/data/raw.faces";
    writeFaces("sliced.faces", description);
    int error = -1;
    EXPECT_EQ(loadModelFile("sliced.faces", 1, &error), 1);
    EXPECT_EQ(gSliceState.unslicedSource, "/data/raw.faces");
    EXPECT_EQ(gSliceState.modelPath, "sliced.faces");
    EXPECT_EQ(gSliceState.settled, 0);
}

// No model is loaded, as the set-up works from the extents and node counts alone. The chair index
// is half the node count, counted from 1: 100 nodes give index 50, which lies 49 steps from the
// minimum, at 49 * 10 = 490.
TEST_F(LoadingRoadTest, SetupPlacesChairSlicesAtTheMiddleNodes) {
    // An axis of n nodes has n - 1 steps: 990 / 99, 490 / 49 and 90 / 9 all give 10. The arguments
    // are the three minima and then the three maxima, while saveInitialExtents below takes a
    // minimum and maximum pair for each axis.
    setModelExtents(0, 0, 0, 990, 490, 90);  // increments of 10 on each axis
    setGridDimensions(100, 50, 10);
    saveInitialExtents(2.0f, 0, 990, 0, 490, 0, 90);
    setupModelRanges(1, 0);
    const int chair[3] = {50, 25, 5};
    const double chairSteps[3] = {49, 24, 4};
    const double upper[3] = {990, 490, 90};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(gGridCut.chairIndex[axis], chair[axis]) << "axis " << axis;
        // Cuts are stored relative to the centre of the model, so the centre is added to get back
        // to model coordinates. On x the centre is 495, and the chair cut at 490 is stored as -5.
        EXPECT_DOUBLE_EQ(gGridCut.chair[axis] + gModelBounds.center[axis], chairSteps[axis] * 10.0) << "axis " << axis;
        EXPECT_DOUBLE_EQ(gGridCut.lower[axis] + gModelBounds.center[axis], 0.0) << "axis " << axis;
        EXPECT_DOUBLE_EQ(gGridCut.upper[axis] + gModelBounds.center[axis], upper[axis]) << "axis " << axis;
        EXPECT_DOUBLE_EQ(gridIncrement(axis), 10.0) << "axis " << axis;
    }
    EXPECT_FLOAT_EQ(gModelBounds.zExaggeration, 2.0f) << "a reset takes the exaggeration of the load";
    WindowRecord* main = getWindowRecord(gMainWindowId);
    EXPECT_FLOAT_EQ(main->azimuth, 65.0f);
    EXPECT_FLOAT_EQ(main->inclination, 35.0f);
    // The view looks at the middle of the box: 990 / 2 = 495 and 490 / 2 = 245.
    EXPECT_DOUBLE_EQ(main->lookX, 495.0);
    EXPECT_DOUBLE_EQ(main->lookY, 245.0);
    EXPECT_DOUBLE_EQ(gTickSettings.interval[0], getNiceInterval(990.0, 5));
}

// One node leaves zero steps on z, so dividing the extent by the step count is not possible. The
// increment must be 0, and both the chair and the upper cut fall on the lower bound 0 although the
// box reaches up to 10.
TEST_F(LoadingRoadTest, SingleNodeAxisGetsDefinedCuts) {
    setModelExtents(0, 0, 0, 100, 100, 10);
    setGridDimensions(11, 11, 1);
    saveInitialExtents(1.0f, 0, 100, 0, 100, 0, 10);
    setupModelRanges(1, 0);
    EXPECT_DOUBLE_EQ(gridIncrement(2), 0.0);
    EXPECT_DOUBLE_EQ(gGridCut.chair[2] + gModelBounds.center[2], 0.0);
    EXPECT_DOUBLE_EQ(gGridCut.upper[2] + gModelBounds.center[2], 0.0);
}

TEST_F(LoadingRoadTest, InitialExtentsSurviveAChangeOfExaggeration) {
    // The extents 1 to 6 go in as minimum and maximum pairs for x, y and z and come back in the
    // same order, so entry i must hold i + 1. The exaggeration of 3 is kept apart from the current
    // one, which changes to 7.
    saveInitialExtents(3.0f, 1, 2, 3, 4, 5, 6);
    setZExaggeration(7.0f);
    double v[6];
    restoreInitialExtents(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(v[i], i + 1.0);
    EXPECT_FLOAT_EQ(initialZExaggeration(), 3.0f);
    EXPECT_FLOAT_EQ(gModelBounds.zExaggeration, 7.0f);
}

// The second argument of setupModelRanges decides the fate of the overlays: 0 keeps them, 1 clears
// their file names and switches off their display.
TEST_F(LoadingRoadTest, FullResetDropsTheOverlaysAndZoneColoursFollowTheLegends) {
    writeFaces("model.faces", FacesFileDescription());
    int error = -1;
    ASSERT_EQ(loadModelFile("model.faces", 1, &error), 1);
    gSecondaryOverlays.polygonFile = "outline.ply";
    gDisplaySettings.plydata = 1;
    setupModelRanges(1, 0);
    EXPECT_EQ(gSecondaryOverlays.polygonFile, "outline.ply") << "a plain reset keeps the overlays";
    EXPECT_EQ(gDisplaySettings.plydata, 1);
    EXPECT_EQ(gFacesDisplaySettings.applyZoneColors, 0) << "the model has zone and property legends";
    // The polygon file is still set from the first part, so the one full reset below is checked
    // against three overlays at once.
    gSecondaryOverlays.wellDisplayFile = "wells.bwd";
    gSecondaryOverlays.verticalFaultFile = "faults.vflt";
    gDisplaySettings.bwdon = 1;
    gDisplaySettings.vfaults = 1;
    setupModelRanges(1, 1);
    EXPECT_EQ(gSecondaryOverlays.polygonFile, "");
    EXPECT_EQ(gSecondaryOverlays.verticalFaultFile, "");
    EXPECT_EQ(gSecondaryOverlays.wellDisplayFile, "") << "bwdfile none";
    EXPECT_EQ(gDisplaySettings.plydata, 0);
    EXPECT_EQ(gDisplaySettings.vfaults, 0);
    EXPECT_EQ(gDisplaySettings.bwdon, 0) << "the well display goes with its file";

    // A count of 0 with null tables takes the zone and property legends off the loaded model, so
    // the next reset must decide on zone colours afresh without a new load.
    FaceSetVolTypes(gFacesModel, kVolSlotZones, 0, nullptr, nullptr, 4);
    FaceSetVolTypes(gFacesModel, kVolSlotProperties, 0, nullptr, nullptr, 8);
    setupModelRanges(1, 0);
    EXPECT_EQ(gFacesDisplaySettings.applyZoneColors, 1) << "without zone and property legends zone colours apply";
}

// A model of another size gives well interpolation another interval: WELL POSITIONING, built
// for the first model, shows the interval of the second after its load without being built
// again, as the menu built afresh would.
TEST_F(LoadingRoadTest, ALoadShowsTheNewWellIntervalInTheBuiltMenu) {
    FacesFileDescription large;
    // Far from the default size of small.faces, so that the two models cannot share an interval.
    large.xmax = large.ymax = 40000;
    large.zmax = 4000;
    writeFaces("small.faces", FacesFileDescription());
    writeFaces("large.faces", large);
    constexpr int kWellMenu = 17;
    auto intervalText = [] {
        for (int i = 0; i < gMenuCounts[kWellMenu].fields; ++i)
            if (gMenuPanels[kWellMenu].fields[i].label == " Interval distance") return gMenuPanels[kWellMenu].fields[i].shownText;
        // If the label were not found, every reading would be "?", and the comparison of small
        // with shown would fail instead of passing unnoticed.
        return std::string("?");
    };
    int error = -1;
    ASSERT_EQ(loadModelFile("small.faces", 1, &error), 1);
    setupModelRanges(1, 0);
    initMenu(kWellMenu, 0);
    const std::string small = intervalText();
    ASSERT_EQ(loadModelFile("large.faces", 1, &error), 1);
    setupModelRanges(1, 0);
    // Read before the second initMenu, so this is the text that the load and set-up put into the
    // menu already built. The rebuild after it only supplies the text to compare with.
    const std::string shown = intervalText();
    initMenu(kWellMenu, 0);
    EXPECT_NE(small, shown) << "the interval of the large model";
    EXPECT_EQ(intervalText(), shown) << "as a new build shows it";
    // The menu panels are global and the fixture's TearDown does not touch them, so the test
    // resets their counters itself.
    resetMenuPanelCounters();
}
