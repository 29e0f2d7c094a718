// File cycling between faces models: with a reset every next model loads; without one a
// model of another kind, other bounds or other slice counts is refused with its message and
// the previous model comes back; a single file cannot cycle; a broken next file leaves the
// cycle.
#include "loading_support.h"
#include "model/faces.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

using namespace loading_test;

namespace {

// Gives files that differ only in what a test cares about: another xmax changes the bounds,
// another column count changes the slices. The default of 4 columns gives 5 nodes along x.
FacesFileDescription boxOf(double xmax, int columns = 4) {
    FacesFileDescription description;
    description.xmax = xmax;
    description.columns = columns;
    return description;
}

}  // namespace

// Each test writes its files, makes the cycle from their names, loads the first entry and then
// runs the same commands a user would.
class CyclingTest : public LoadingTest {
protected:
    // Loads the current entry as start-up does.
    void loadFirst() {
        int error = -1;
        // A failed ASSERT in a helper returns from the helper alone, so the calling test carries
        // on; the tests check current() or the model afterwards.
        ASSERT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
        setupModelRanges(1, 0);
    }
    // The fallback text makes a lost cycle fail as a readable comparison instead of a null access.
    std::string current() const { return gFileCycle != nullptr ? gFileCycle->modelFile() : std::string("(none)"); }
};

TEST_F(CyclingTest, WithResetEveryNextModelLoadsAndTheViewIsReset) {
    writeFaces("a.faces", boxOf(1000));
    writeFaces("b.faces", boxOf(3000, 6));
    makeCycle({"a.faces", "b.faces"});
    loadFirst();
    // Moves the view away from its starting azimuth, so the 65 degrees found after the load show
    // that it was reset.
    setAzimuth(10.0f, -1);

    showNextFileReset();
    EXPECT_EQ(current(), "b.faces");
    ASSERT_NE(gFacesModel, nullptr);
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[0], 3000.0);
    // Six columns have seven nodes, against five for the first file, so the slice tables follow
    // the new model as well.
    EXPECT_EQ(gGridCut.nodeCount[0], 7);
    EXPECT_FLOAT_EQ(getWindowRecord(gMainWindowId)->azimuth, 65.0f) << "the view was reset";

    showNextFileReset();
    EXPECT_EQ(current(), "a.faces") << "past the last entry the first follows";
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[0], 1000.0);
    showPreviousFileReset();
    EXPECT_EQ(current(), "b.faces") << "before the first entry the last follows";
}

TEST_F(CyclingTest, WithoutResetLikeModelsKeepTheView) {
    FacesFileDescription second = boxOf(1000);
    // Only the property values differ. Box and slice counts are the same, which is what the
    // command without a reset asks for.
    second.zoneProperties = {0.5, 0.6};
    writeFaces("a.faces", boxOf(1000));
    writeFaces("b.faces", second);
    makeCycle({"a.faces", "b.faces"});
    loadFirst();
    setAzimuth(10.0f, -1);
    setZExaggeration(4.0f);
    clearMessages();

    showNextFileNoReset();
    EXPECT_EQ(current(), "b.faces");
    ASSERT_NE(gFacesModel, nullptr);
    EXPECT_FLOAT_EQ(getWindowRecord(gMainWindowId)->azimuth, 10.0f) << "the view stays";
    EXPECT_FLOAT_EQ(gModelBounds.zExaggeration, 4.0f) << "the exaggeration stays";
    EXPECT_EQ(logText().find("Next file has differing"), std::string::npos);
}

TEST_F(CyclingTest, WithoutResetZoneChoicesStayAndANewBlockCountShowsEveryBlock) {
    FacesFileDescription faulted = boxOf(1000);
    // The fault changes the number of blocks while box, slices and zones stay equal, so the file
    // is still accepted without a reset.
    faulted.fault = true;
    writeFaces("a.faces", boxOf(1000));
    writeFaces("b.faces", faulted);
    makeCycle({"a.faces", "b.faces"});
    loadFirst();
    // Copied before the command because the tables are filled again by the next model.
    const int zonesBefore = gModelTables.zoneCount;
    const int blocksBefore = gModelTables.blockCount;
    // One choice of each kind is moved from its default: a hidden zone, a hidden block and a zone
    // coloured by property.
    gZoneSwitches.zoneShown[1] = 0;
    gZoneSwitches.blockShown[0] = 0;
    gZoneSwitches.zonePropColors[0] = 0;

    showNextFileNoReset();
    ASSERT_EQ(current(), "b.faces") << logText();
    ASSERT_EQ(gModelTables.zoneCount, zonesBefore) << "the fixtures differ only in their blocks";
    ASSERT_NE(gModelTables.blockCount, blocksBefore);
    EXPECT_EQ(gZoneSwitches.zoneShown[1], 0) << "a hidden zone stays hidden";
    // Block switches are kept by position, and with another number of blocks a position no longer
    // means the same block, so the hidden one is shown again.
    EXPECT_EQ(gZoneSwitches.blockShown[0], 1) << "a changed block count shows every block";
    EXPECT_EQ(gZoneSwitches.blockCount, gModelTables.blockCount);
    // The zone's colour choice is kept only for a model that has property entries, so this
    // condition is checked before the choice itself.
    ASSERT_GT(FaceSetVolTypeCount(gFacesModel, kVolSlotProperties), 0u);
    EXPECT_EQ(gZoneSwitches.zonePropColors[0], 0) << "with property entries a zone's colour choice stays";
}

TEST_F(CyclingTest, WithoutResetOtherBoundsBringThePreviousModelBack) {
    writeFaces("a.faces", boxOf(1000));
    writeFaces("b.faces", boxOf(2000));
    makeCycle({"a.faces", "b.faces"});
    loadFirst();

    showNextFileNoReset();
    EXPECT_EQ(current(), "a.faces") << "the previous entry is current again";
    ASSERT_NE(gFacesModel, nullptr);
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[0], 1000.0);
    // The log holds real line breaks, while the message slots keep a ~ in their place; compare the
    // texts read through slot().
    EXPECT_NE(logText().find("Next file has differing\nXYZ range! Please select\na reset function."),
              std::string::npos)
        << logText();
}

TEST_F(CyclingTest, WithoutResetOtherSliceCountsBringThePreviousModelBack) {
    writeFaces("a.faces", boxOf(1000, 4));
    writeFaces("b.faces", boxOf(1000, 5));
    makeCycle({"a.faces", "b.faces"});
    loadFirst();

    showNextFileNoReset();
    EXPECT_EQ(current(), "a.faces");
    // Five nodes belong to the 4 columns of the first file; the refused one would have left six.
    EXPECT_EQ(gGridCut.nodeCount[0], 5);
    EXPECT_NE(logText().find("Next file has differing number\nof slices! Please select a\nreset function."),
              std::string::npos)
        << logText();
}

TEST_F(CyclingTest, WithoutResetAnotherKindIsRefusedByItsKind) {
    writeFaces("a.faces", boxOf(1000));
    // One character is no valid grid or data file, so the refusal cannot depend on reading the
    // contents. Each stream is a temporary that closes at the end of its statement, before the
    // cycle is made.
    std::ofstream(dir_ / "g.3grd") << "x";
    std::ofstream(dir_ / "g.2grd") << "x";
    std::ofstream(dir_ / "d.dat") << "x";
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"g.3grd", "Error: next file in sequence is~a 3D grid. Choose \"No reset\"~file cycling."},
        {"g.2grd", "Error: next file in sequence is~a 2D grid. Choose \"No reset\"~file cycling."},
        {"d.dat", "Error: next file in sequence is~a data file. Choose \"No reset\"~file cycling."},
    };
    for (const Case& c : cases) {
        // A new cycle for every case makes a.faces current again and the file of the other kind
        // its next entry.
        makeCycle({"a.faces", c.file});
        loadFirst();
        clearMessages();
        showNextFileNoReset();
        EXPECT_EQ(current(), "a.faces") << c.file;
        EXPECT_NE(gFacesModel, nullptr) << c.file << ": the faces model stays";
        EXPECT_EQ(slot(1), c.message) << c.file;
        // slot() counts from 1 and gMessageSlots from 0, so this looks at the same message as the
        // line above; kind 1 marks an error.
        EXPECT_EQ(gMessageSlots[0].kind, 1) << c.file;
    }
}

TEST_F(CyclingTest, OneFileCannotCycle) {
    writeFaces("a.faces", boxOf(1000));
    makeCycle({"a.faces"});
    loadFirst();
    // The four commands have the same signature and must act alike here: post the message and
    // leave the loaded model in place.
    for (void (*command)() : {showNextFileReset, showPreviousFileReset, showNextFileNoReset, showPreviousFileNoReset}) {
        clearMessages();
        command();
        EXPECT_EQ(slot(1), "Only one file currently selected!");
        EXPECT_EQ(current(), "a.faces");
        EXPECT_NE(gFacesModel, nullptr);
    }
}

TEST_F(CyclingTest, ABrokenNextFileLeavesTheCycleAndThePreviousComesBack) {
    FacesFileDescription broken;
    broken.defect = FacesDefect::Version3;
    writeFaces("a.faces", boxOf(1000));
    writeFaces("v3.faces", broken);
    writeFaces("c.faces", boxOf(1000));
    // The broken file stands between two good ones. After the failure the cycle goes back to
    // a.faces, not on to c.faces, and the list shrinks from 3 entries to 2.
    makeCycle({"a.faces", "v3.faces", "c.faces"});
    loadFirst();

    showNextFileReset();
    EXPECT_EQ(current(), "a.faces");
    EXPECT_NE(gFacesModel, nullptr);
    EXPECT_EQ(gFileCycleList->count(), 2);
    EXPECT_EQ(gFileCycleList->find("v3.faces", dir_.string().c_str()), nullptr) << "deselected from the list";
    EXPECT_NE(logText().find("Error: Read error occurred\nin v3.faces.\nDeselecting file from list."),
              std::string::npos)
        << logText();
}

namespace {

// The key that the scripted chooser returns; a test sets it before it runs the command.
int gChosenKey = 0;
std::vector<CycleEntryRow> gOfferedRows;
std::string gChooserTitle;

// Takes the place of the dialog: it records what was offered and answers at once. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
int scriptedChooser(const char* title, const std::vector<CycleEntryRow>& rows, int visibleRows) {
    gChooserTitle = title;
    gOfferedRows = rows;
    EXPECT_EQ(visibleRows, 12);
    return gChosenKey;
}

}  // namespace

TEST_F(CyclingTest, ChooserRowsNameEntriesWithTheirDirectoryOnlyWhenOneDiffers) {
    writeFaces("a.faces", boxOf(1000));
    writeFaces("b.faces", boxOf(1000));
    makeCycle({"a.faces", "b.faces"});
    std::vector<CycleEntryRow> rows = buildCycleEntryRows();
    // Two files and the closing "No selection" row. A file's key is its position counted from 1,
    // and the negative key of the last row cannot collide with one.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "a.faces");
    EXPECT_EQ(rows[0].key, 1);
    EXPECT_EQ(rows[1].label, "b.faces");
    EXPECT_EQ(rows[1].key, 2);
    EXPECT_EQ(rows[2].label, "No selection");
    EXPECT_EQ(rows[2].key, -101);

    fs::create_directories(dir_ / "other");
    // The file itself is never written, since the rows are built from names and directories alone.
    gFileCycleList->append(new FileCycle("c.faces", (dir_ / "other").string().c_str()));
    rows = buildCycleEntryRows();
    ASSERT_EQ(rows.size(), 4u);
    // One entry from elsewhere is enough to put the directory before every file's name, including
    // those whose own directory did not change.
    EXPECT_EQ(rows[0].label, dir_.string() + "/a.faces");
    EXPECT_EQ(rows[2].label, (dir_ / "other").string() + "/c.faces");
}

TEST_F(CyclingTest, SelectedFileLoadsWithResetAndCancelKeepsTheModel) {
    writeFaces("a.faces", boxOf(1000));
    writeFaces("b.faces", boxOf(2000));
    makeCycle({"a.faces", "b.faces"});
    loadFirst();
    setCycleEntryChooser(scriptedChooser);

    // Besides the "No selection" row, -100 must also count as a cancel, although no row carries
    // it.
    for (int cancel : {-101, -100}) {
        gChosenKey = cancel;
        showSelectedFileReset();
        EXPECT_EQ(current(), "a.faces") << "key " << cancel;
        EXPECT_DOUBLE_EQ(gModelBounds.maximum[0], 1000.0) << "key " << cancel;
    }
    EXPECT_EQ(gChooserTitle, "Select a file to display");

    gChosenKey = 2;
    showSelectedFileReset();
    EXPECT_EQ(current(), "b.faces");
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[0], 2000.0);
    // Removes the scripted chooser so that later tests do not get it, and sets up the last check,
    // where a return of 1 means that nothing was chosen.
    setCycleEntryChooser(nullptr);
    int number = 0;
    EXPECT_EQ(chooseCycleEntry(&number), 1) << "without a chooser nothing can be chosen";
}

TEST_F(CyclingTest, EveryLoadedModelStartsWithItsWholeAllanLevelRangeShownInside) {
    FacesFileDescription description = boxOf(1000);
    description.zones = 3;
    description.fault = true;
    description.zoneProperties = {0.1, 0.2, 0.3};
    writeFaces("a.faces", description);
    // Both files come from one description, so the top index worked out for the first model is
    // also right for the second.
    writeFaces("b.faces", description);
    makeCycle({"a.faces", "b.faces"});
    loadFirst();
    const int top = gPropertySetState.levelCount() + 1;
    // The top has to be above 2, because 2 is set below as the user's upper index and must differ
    // from the full range.
    ASSERT_GT(top, 2) << "the model has property levels";
    EXPECT_EQ(gFacesDisplaySettings.allanLowerIndex, 0);
    EXPECT_EQ(gFacesDisplaySettings.allanUpperIndex, top) << "the Allan range reaches \"max\"";
    EXPECT_EQ(gFacesDisplaySettings.allanSide, 1);

    // What the user chose for one model does not carry over to the next.
    gFacesDisplaySettings.allanLowerIndex = 1;
    gFacesDisplaySettings.allanUpperIndex = 2;
    gFacesDisplaySettings.allanSide = 0;
    gFacesDisplaySettings.allanFaults = -1;
    gFacesDisplaySettings.allanSurfaces = {3};
    showNextFileReset();
    ASSERT_EQ(current(), "b.faces");
    EXPECT_EQ(gFacesDisplaySettings.allanLowerIndex, 0);
    EXPECT_EQ(gFacesDisplaySettings.allanUpperIndex, top);
    EXPECT_EQ(gFacesDisplaySettings.allanSide, 1) << "alnpropinout";
    EXPECT_EQ(gFacesDisplaySettings.allanFaults, 0);
    EXPECT_TRUE(gFacesDisplaySettings.allanSurfaces.empty());
}
