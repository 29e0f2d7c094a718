// The WELL POSITIONING geometry and the well-path program run through a stand-in script;
// the SCREEN commands' switches; POST DATA's overlay toggles and the data query programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "grid3d_support.h"
#include "support/scripted_prompts.h"
#include "support/scratch_dir.h"
#include "support/run_program.h"
#include "support/scripted_lists.h"
#include "support/view_state.h"
#include "support/wellpath_stand_in.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/scatter_writer.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "scatter/edit_state.h"
#include "scatter/model_data.h"
#include "scatter/data_point.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/log_file.h"
#include "viewer/commands/view_commands.h"
#include "viewer/commands/well_commands.h"
#include "viewer/commands/well_extension.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace fs = std::filesystem;

namespace {

// The scripted user's answer and counters, under the names the tests use.
std::string& gAnswer = testsupport::promptScript().answer;
// This is bound to the script's own field and is no copy, so a test's assignment is what the next
// prompt sees. QueryProgramChoices sets it to 0 for a prompt left without an answer.
int& gAnswerGiven = testsupport::promptScript().given;
// Most tests compare this count before and after a command, which tells whether the command drew
// anything.
int& gFrames = testsupport::promptScript().frames;

// The commands work on global state and report through posted messages, beeps, menu toggles and
// frames. The fixture puts this state back around each test and replaces prompts with a script, so
// handlers can be called directly and their effects read.
class CommandsTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::resetWindowRecords();
        gDisplaySettings = DisplaySettings();
        gModelSettings = ModelDependentSettings();
        // Several commands act on the window the event came from; full screen, for one, is refused
        // from a clone. The main window is therefore the starting point.
        setEventWindow(kMainWindowId);
        clearMessages();
        testsupport::clearMenuRecords();
        testsupport::installPromptScript();
        // With either of these left set by an earlier test, redraws would be held back and the
        // frame counts would come out too low.
        gRedrawSuppressed = 0;
        gDeferredMode = 0;
    }
    void TearDown() override {
        testsupport::removePromptScript();
        testsupport::clearMenuRecords();
        gWindowRecords.clear();
        // The clone count is kept apart from the records, so it must be reset when the records are
        // cleared, or the two would disagree in the next test.
        gCloneWindowCount = 0;
        gRedrawSuppressed = 0;
        gDeferredMode = 0;
        gFullScreen = 0;
        gDisplaySettings = DisplaySettings();
        // The active program's name is held in a global of its own, outside gDisplaySettings, so
        // resetting the display settings does not cover it.
        clearQueryPrograms();
    }
};

void expectPoint(const double got[3], const WellPoint& want) {
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(want[axis], got[axis], 1e-9) << "axis " << axis;
}

}  // namespace

// ---------------------------------------------------------------- extension geometry

TEST(WellGeometry, ExtensionTowardsAPointByTable) {
    // One row is a well line, a target and the expected result. kWellUnset in an angle column
    // means that the angle is undefined for that geometry, not that it goes unchecked.
    struct Case {
        const char* what;
        std::vector<WellPoint> line;
        WellPoint target;
        WellDistanceUnits units;
        double distance, azimuthChange, inclinationChange;
    };
    const WellDistanceUnits plain;
    // XY is in km and Z in m, so 1000 Z units make one XY unit; the last flag chooses Z units for
    // distances. A horizontal step of 2 is then 2000, while a drop of 1000 is 1 with the flag off.
    const WellDistanceUnits kmOverMetresInZ{true, 1000.0, true};
    const WellDistanceUnits kmOverMetresInXy{true, 1000.0, false};
    // Azimuth is clockwise from +y: the line heads along +y at 0, so a target due +x is a change
    // of 90 and one due -x is -90. A vertical step has no heading, so its azimuth change is unset
    // while inclination goes from 0 to -90.
    const Case cases[] = {
        {"a one-point well has a distance but no angles", {{0, 0, 0}}, {3, 4, 0}, plain, 5, kWellUnset, kWellUnset},
        {"a turn to the right, level", {{0, 0, 0}, {0, 10, 0}}, {10, 10, 0}, plain, 10, 90, 0},
        {"a turn to the left", {{0, 0, 0}, {0, 10, 0}}, {-10, 10, 0}, plain, 10, -90, 0},
        {"straight down from a level segment", {{0, 0, 0}, {0, 10, 0}}, {0, 10, -10}, plain, 10, kWellUnset, -90},
        {"distance in Z units", {{0, 0, 0}, {0, 1, 0}}, {0, 1, -1000}, kmOverMetresInZ, 1000, kWellUnset, -90},
        {"distance in XY units", {{0, 0, 0}, {0, 1, 0}}, {0, 1, -1000}, kmOverMetresInXy, 1, kWellUnset, -90},
        {"a horizontal step in Z units", {{0, 0, 0}}, {0, 2, 0}, kmOverMetresInZ, 2000, kWellUnset, kWellUnset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WellExtensionGeometry g = computeWellExtensionToPoint(c.line, c.target, c.units);
        expectPoint(g.start, c.line.back());
        expectPoint(g.end, c.target);
        EXPECT_NEAR(c.distance, g.distance, 1e-9);
        EXPECT_NEAR(c.azimuthChange, g.azimuthChange, 1e-9);
        EXPECT_NEAR(c.inclinationChange, g.inclinationChange, 1e-9);
    }
    // An empty line has no point to start from, so even the end stays unset although a target was
    // given.
    const WellExtensionGeometry none = computeWellExtensionToPoint({}, {1, 1, 1}, plain);
    EXPECT_EQ(kWellUnset, none.distance);
    EXPECT_EQ(kWellUnset, none.end[0]);
}

TEST(WellGeometry, ExtensionAlongTheLastSegment) {
    const WellDistanceUnits plain;
    // The last segment (3, 4, 0) is 5 long, so a distance of 10 adds it twice: x is 3 + 6 and y is
    // 4 + 8, giving (9, 12, 0).
    WellExtensionGeometry g = computeWellExtensionAlongLine({{0, 0, 0}, {3, 4, 0}}, 10, plain);
    expectPoint(g.end, {9, 12, 0});
    // The extension runs straight on, so its change of azimuth is exactly zero and needs no
    // tolerance.
    EXPECT_EQ(0.0, g.azimuthChange);
    EXPECT_EQ(10.0, g.distance);
    // Vertical segment, XY km and Z m: 1000 m further down in Z units is 1000 down.
    g = computeWellExtensionAlongLine({{0, 0, 0}, {0, 0, -10}}, 1000, {true, 1000.0, true});
    expectPoint(g.end, {0, 0, -1010});
    // A single point, or two equal last points, give no extension.
    EXPECT_EQ(kWellUnset, computeWellExtensionAlongLine({{1, 1, 1}}, 5, plain).distance);
    // Two equal points make a segment of length zero, which has no direction to extend along; the
    // result is the same as for a single point.
    EXPECT_EQ(kWellUnset, computeWellExtensionAlongLine({{1, 1, 1}, {1, 1, 1}}, 5, plain).distance);
}

// ---------------------------------------------------------------- the well-path program

namespace {

// A stand-in sv_wellpath on PATH: writes its arguments one per line to $WELLPATH_ARGS,
// writes a small data file to the path after -o unless $WELLPATH_NO_OUTPUT is set, and exits
// with $WELLPATH_EXIT.
class WellPathStandIn : public CommandsTest {
protected:
    // The base SetUp runs first and resets the viewer's state; this part then changes the process
    // environment, which TearDown must put back for the other tests in the same process.
    void SetUp() override {
        CommandsTest::SetUp();
        bin_ = fs::path(scratch_.path()) / "bin";
        ASSERT_TRUE(testsupport::writeWellPathStandIn(bin_));
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
        setenv("WELLPATH_ARGS", (fs::path(scratch_.path()) / "args.txt").c_str(), 1);
        unsetenv("WELLPATH_NO_OUTPUT");
        unsetenv("WELLPATH_EXIT");
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("WELLPATH_ARGS");
        unsetenv("WELLPATH_EXIT");
        unsetenv("WELLPATH_NO_OUTPUT");
        CommandsTest::TearDown();
    }
    // An argument with a line break would come out as two entries. If the program has not run
    // there is no file, and the result is empty.
    std::vector<std::string> arguments() {
        std::ifstream in(fs::path(scratch_.path()) / "args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    testsupport::ScratchDir scratch_;
    fs::path bin_;
    std::string oldPath_;
};

}  // namespace

// The values hold blanks, quotes, a semicolon, a variable and back quotes. Passed through a shell
// they would be split or expanded, so the exact match shows that each reaches the program
// untouched.
TEST_F(WellPathStandIn, EachValueIsOneArgumentWhateverItHolds) {
    const fs::path dir = fs::path(scratch_.path()) / "dir with blanks";
    fs::create_directories(dir);
    const std::string input = (dir / "in put.dat").string();
    const std::string output = (dir / "out \"quoted\"; rm -rf x.dat").string();
    // The interpolation distance comes from the display settings and is written in six decimals,
    // hence "25.000000" after -d.
    gDisplaySettings.interpdist = 25.0;
    ASSERT_EQ(0, runWellPathProgram("Well A-1 $HOME `x`", input, output, "tvdss (z)"));
    const std::vector<std::string> want = {"-l", "-q", "-k", "-e", "-n", "Well A-1 $HOME `x`", "-w", input, "-o",
                                           output, "-s", "-d", "25.000000", "-z", "tvdss (z)"};
    EXPECT_EQ(want, arguments());
    EXPECT_TRUE(fs::exists(output)) << "the output went where it was asked, under its own name";
}

TEST_F(WellPathStandIn, ExitCodesGiveThePartsMessages) {
    // The file lies in the scratch folder, but the expected message names only "o.dat": the text
    // quotes the file name without its folder.
    const std::string output = (fs::path(scratch_.path()) / "o.dat").string();
    const std::string failed = "Quarry: system call to~sv_wellpath failed.";
    struct Case {
        int code;
        bool writesOutput;
        std::string message;
    };
    // Exit code 0 is not enough by itself: the second row has it with no output file and must
    // still give a message. Code 9 stands for a code without a text of its own, which leaves the
    // general sentence and a line break.
    const Case cases[] = {
        {0, true, ""},
        {0, false, "\"o.dat\"~cannot be read."},
        {1, false, failed + " File missing~a required X,Y,Z field."},
        {2, false, failed + " File missing~wellid or lineid fields."},
        {3, false, failed + " Error~opening output file."},
        {4, false, failed + " Mixture of~known and unknown units."},
        {5, false, failed + " Error~opening input file."},
        {6, false, failed + " Invalid~azimuth or inclination value."},
        {9, false, failed + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The first row leaves an output file behind. Without this removal the second row would
        // find it and report success.
        fs::remove(output);
        setenv("WELLPATH_EXIT", std::to_string(c.code).c_str(), 1);
        if (c.writesOutput)
            unsetenv("WELLPATH_NO_OUTPUT");
        else
            setenv("WELLPATH_NO_OUTPUT", "1", 1);
        const int code = runWellPathProgram("W", "in.dat", output, "z");
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.message, wellPathExitMessage(output, code));
    }
    setenv("PATH", "/nonexistent", 1);
    const int missing = runWellPathProgram("W", "in.dat", output, "z");
    EXPECT_EQ(kWellPathProgramMissing, missing);
    EXPECT_EQ("Error: sv_wellpath not found~in the program's directory~or on PATH.",
              wellPathExitMessage(output, missing))
        << "a missing program is said as missing, not as a failed run";
    // -1 gives the same general text as the unlisted code 9, so a failed start stays apart from a
    // program that was not found.
    EXPECT_EQ(failed + "\n", wellPathExitMessage(output, -1)) << "a program that could not be started";
}

namespace {

// The stand-in with a loaded control data file of one well ("L1") as the active edit file.
class WellInterpolationRun : public WellPathStandIn {
protected:
    // A file with one line makes the choice of a well automatic, so the commands go on without a
    // list. The interpolation toggle is the first one bound to panel 17, which is why tests read
    // toggles[0] there.
    void SetUp() override {
        WellPathStandIn::SetUp();
        installScatterHooks();
        installDataFileHooks();
        tools::ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = 5;
        control_ = (fs::path(scratch_.path()) / "control.dat").string();
        ASSERT_TRUE(tools::writeScatterFile(control_, plan));
        int status = -1;
        std::string message;
        Model* control = addDataFile(control_.c_str(), 0, 0, status, message);
        ASSERT_NE(nullptr, control) << message;
        gActiveEditFile = control;
        testsupport::bindMenuToggle(17, onInterpolateWell, 1);
    }
    // The log and its variable are used by one test only. Closing them here covers the case where
    // that test stops at a failed assertion before its own closeLog().
    void TearDown() override {
        destroyDataFileList(gDataFileList);
        closeLog();
        unsetenv("SV_LOGGING_FILE");
        WellPathStandIn::TearDown();
    }
    std::string control_;
};

}  // namespace

TEST_F(WellInterpolationRun, ExitZeroLoadsTheTwinAndTheRadiosSwapIt) {
    Model* control = gActiveEditFile;
    // The answer has no extension. The viewer adds ".dat" itself, as other tests show by looking
    // for "twin.dat".
    gAnswer = (fs::path(scratch_.path()) / "twin").string();
    onInterpolateWell(1);
    ASSERT_EQ(1, isActiveWellInterpolated()) << testsupport::postedMessage();
    EXPECT_EQ("Well \"L1\"~successfully interpolated.", testsupport::postedMessage());
    // The control model leaves the list but is not destroyed: its pointer is still compared below,
    // and onControlSet() brings the same object back.
    EXPECT_EQ(1, gDataFileList->count()) << "the twin takes the control set's place";
    EXPECT_NE(control, gActiveEditFile);
    EXPECT_EQ(1, shownMenuToggle(17, onInterpolateWell));
    onControlSet();
    EXPECT_EQ(control, gActiveEditFile);
    EXPECT_EQ("Control data set~loaded.", testsupport::postedMessage());
    onInterpolatedSet();
    EXPECT_EQ(1, isActiveWellInterpolated());
    // Switching off puts the control set back in the list in place of the twin, so the count stays
    // at one through the whole sequence.
    onInterpolateWell(0);
    EXPECT_EQ(control, gActiveEditFile) << "switching off brings the control set back";
    EXPECT_EQ(0, isActiveWellInterpolated());
    EXPECT_EQ(1, gDataFileList->count());
}

// A primary data file: the file cycle names the set on show (the interpolated one, or the
// control one again), as the info box's "Primary:" line and a reload take it from there.
TEST_F(WellInterpolationRun, ThePrimaryEntryFollowsTheTwinOnShow) {
    // The primary flag is a member of ModelData, while the active edit file is held as its base
    // class, hence the checked cast.
    ModelData* control = dynamic_cast<ModelData*>(gActiveEditFile);
    ASSERT_NE(nullptr, control);
    control->primaryFlag = 1;
    gPrimaryDataFile = control;
    // A cycle with a single entry is put in place of the global one. The entry's name is expected
    // to change in place as the sets are swapped.
    FileCycle* cycle = new FileCycle();
    cycle->makeList();
    cycle->append(new FileCycle("control.dat", scratch_.path().c_str()));
    FileCycle* savedList = gFileCycleList;
    FileCycle* savedEntry = gFileCycle;
    gFileCycleList = cycle;
    gFileCycle = cycle->entryAt(0);
    gAnswer = (fs::path(scratch_.path()) / "twin").string();
    onInterpolateWell(1);
    ASSERT_EQ(1, isActiveWellInterpolated()) << testsupport::postedMessage();
    EXPECT_EQ(gActiveEditFile, gPrimaryDataFile);
    EXPECT_EQ("twin.dat", gFileCycle->modelFile());
    onControlSet();
    EXPECT_EQ("control.dat", gFileCycle->modelFile());
    onInterpolatedSet();
    EXPECT_EQ("twin.dat", gFileCycle->modelFile());
    onInterpolateWell(0);
    EXPECT_EQ(control, gPrimaryDataFile);
    EXPECT_EQ("control.dat", gFileCycle->modelFile()) << "switched off, the control set is the primary again";
    // The fixture's TearDown destroys the data files, so the primary pointer is cleared first. The
    // saved cycle is put back before the local one is deleted, so the globals never point at freed
    // entries.
    gPrimaryDataFile = nullptr;
    gFileCycleList = savedList;
    gFileCycle = savedEntry;
    delete cycle;
}

// Another well file's interpolation may not name a data set that is loaded: the shown
// interpolated set of the first pair, nor its control data off the list. Each is refused
// before the program runs, with the file as it was and the toggle off.
TEST_F(WellInterpolationRun, AnOutputNamingALoadedSetOrAHiddenTwinIsRefused) {
    const fs::path dir = scratch_.path();
    gAnswer = (dir / "twin").string();
    onInterpolateWell(1);
    ASSERT_EQ(1, isActiveWellInterpolated()) << testsupport::postedMessage();
    tools::ScatterFilePlan plan;
    plan.lines = 1;
    // Seven points instead of five make this file differ from the control data, so an overwrite
    // would change the content compared below.
    plan.pointsPerLine = 7;
    const std::string other = (dir / "other.dat").string();
    ASSERT_TRUE(tools::writeScatterFile(other, plan));
    int status = -1;
    std::string message;
    Model* otherFile = addDataFile(other.c_str(), 0, 0, status, message);
    ASSERT_NE(nullptr, otherFile) << message;
    gActiveEditFile = otherFile;
    // The two names cover both places a loaded set can be: "twin" is on the data file list, while
    // "control" was taken off it when the twin took its place.
    for (const char* name : {"twin", "control"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / (std::string(name) + ".dat")).string();
        const std::string before = testsupport::readAll(path);
        // The first, successful interpolation left this file. It is removed so that finding it
        // afterwards can only mean that the program ran again.
        fs::remove(dir / "args.txt");
        gAnswer = (dir / name).string();
        onInterpolateWell(1);
        EXPECT_EQ("Error: Cannot overwrite loaded~data \"" + std::string(name) + ".dat\"~with interpolated data.",
                  testsupport::postedMessage());
        EXPECT_FALSE(fs::exists(dir / "args.txt")) << "the interpolator ran";
        EXPECT_EQ(before, testsupport::readAll(path));
        EXPECT_EQ(0, shownMenuToggle(17, onInterpolateWell));
        EXPECT_EQ(0, isActiveWellInterpolated());
    }
}

TEST_F(WellInterpolationRun, ExtensionsFollowTheChosenWellAndTheSavedPointJoinsIt) {
    // In wellExtendMode 1 is the extension to the cursor, 2 the one along the last segment and 3
    // none, as the steps of this test show.
    onExtendWellToCursor(1);
    EXPECT_EQ(1, gDisplaySettings.wellExtendMode);
    EXPECT_EQ("L1", gDisplaySettings.wellextendid) << "the file's one well, chosen without a list";
    EXPECT_NE(kWellUnset, gWellExtension.bit[0]);
    EXPECT_NE(kWellUnset, gWellExtension.distance);
    // The same well goes over to the vector extension; only the distance is asked.
    gAnswer = "100";
    onExtendWellAlongVector(1);
    EXPECT_EQ(2, gDisplaySettings.wellExtendMode);
    EXPECT_EQ("L1", gDisplaySettings.wellextendid);
    EXPECT_DOUBLE_EQ(100.0, gWellExtension.distance);
    // The vector extension goes straight on from the last segment, so it has no turn relative to
    // it.
    EXPECT_DOUBLE_EQ(0.0, gWellExtension.relativeAzimuth);
    // The target is copied because saving the point recomputes the extension, after which
    // gWellExtension.target no longer holds the position that was saved.
    const double target[3] = {gWellExtension.target[0], gWellExtension.target[1], gWellExtension.target[2]};
    onSaveExtendedDataPoint();
    EXPECT_EQ("Data point position saved.~Reselect extension distance~to continue well extension.",
              testsupport::postedMessage());
    // The new last point is the old target: the next extension starts there.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(target[axis], gWellExtension.bit[axis], 1e-6);
    // Switching off also drops the computed values, so a distance left from the earlier extension
    // cannot be taken for a current one.
    onExtendWellAlongVector(0);
    EXPECT_EQ(3, gDisplaySettings.wellExtendMode);
    EXPECT_EQ(kWellUnset, gWellExtension.distance);
}

// The extension is the file's: its edit state keeps the mode and the well, a move of the 3D
// cursor recomputes the extension, and the settings come back from the file after a reset.
TEST_F(WellInterpolationRun, TheExtensionIsKeptInTheFileAndFollowsTheCursor) {
    ModelData* file = dynamic_cast<ModelData*>(gActiveEditFile);
    ASSERT_NE(nullptr, file);
    ASSERT_TRUE(file->editState);
    onExtendWellToCursor(1);
    // lineState holds the same codes as wellExtendMode, and currentLine names the well. Together
    // they are what the later reset reads back.
    EXPECT_EQ(1, file->editState->lineState);
    ASSERT_NE(nullptr, file->editState->currentLine);
    EXPECT_STREQ("L1", file->editState->currentLine->name.get());
    const double before = gWellExtension.distance;
    // The 3D cursor is kept relative to the model's centre while the extension's target is
    // absolute, so the centre is added in the check below. A move of 50 along x is enough to
    // change the distance.
    const double moved[3] = {gCursor3dPosition[0] + 50.0, gCursor3dPosition[1], gCursor3dPosition[2]};
    setCursor3dPosition(moved);
    EXPECT_NE(before, gWellExtension.distance) << "the cursor's move recomputes the extension";
    EXPECT_NEAR(moved[0] + gModelBounds.center[0], gWellExtension.target[0], 1e-6);
    // A reset reads the file's extension back.
    gDisplaySettings.wellExtendMode = 3;
    gDisplaySettings.wellextendid.clear();
    // Mode and well id were just wiped in the display settings alone, so getting them back shows
    // that the file's edit state is where they are read from.
    resetWellPositioning(0);
    EXPECT_EQ(1, gDisplaySettings.wellExtendMode);
    EXPECT_EQ("L1", gDisplaySettings.wellextendid);
    onExtendWellToCursor(0);
    EXPECT_EQ(3, file->editState->lineState);
    EXPECT_EQ(nullptr, file->editState->currentLine);
    // The second reset shows that "off" was stored in the file as well: with the old line still
    // kept there, the extension would come back on.
    resetWellPositioning(0);
    EXPECT_EQ(3, gDisplaySettings.wellExtendMode);
}

TEST_F(WellInterpolationRun, ExitFourResetsTheToggleAndTheOutputIsNeverOpened) {
    const std::string log = (fs::path(scratch_.path()) / "log.txt").string();
    setenv("SV_LOGGING_FILE", log.c_str(), 1);
    openLogFromEnvironment();
    setenv("WELLPATH_EXIT", "4", 1);
    gAnswer = (fs::path(scratch_.path()) / "twin").string();
    onInterpolateWell(1);
    EXPECT_EQ(0, gMenuPanels[17].toggles[0].state);
    EXPECT_EQ("Quarry: system call to~sv_wellpath failed. Mixture of~known and unknown units.",
              testsupport::postedMessage());
    EXPECT_EQ(0, isActiveWellInterpolated());
    // The log is closed before it is read, so that everything written to it is on disk.
    closeLog();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("sv_wellpath")) << "the command line is logged";
    // Opening a data file would leave its fopen call in the log. Its absence shows that the output
    // of a failed run is not read, although the program was logged as called.
    EXPECT_EQ(std::string::npos, text.str().find("fopen(\"" + gAnswer + ".dat\"")) << text.str();
}

// With ".dat" added, the answer "control" becomes the control file's own path. The scratch folder
// is new, so args.txt can only exist if the program ran.
TEST_F(WellInterpolationRun, AnOutputNamedLikeTheControlFileIsRefusedBeforeTheRun) {
    gAnswer = (fs::path(scratch_.path()) / "control").string();
    onInterpolateWell(1);
    EXPECT_EQ("Error: Cannot overwrite control~data with interpolated data.", testsupport::postedMessage());
    EXPECT_EQ(0, gMenuPanels[17].toggles[0].state);
    EXPECT_FALSE(fs::exists(fs::path(scratch_.path()) / "args.txt")) << "the program was not run";
}

// The paths need not exist for the comparison: a "." step is resolved, so "/data/./wells.dat"
// counts as the same file, while a different folder or a different case does not.
TEST(WellInterpolation, AnOutputNamedLikeTheControlFileIsRefused) {
    EXPECT_TRUE(isControlFileName("/data/wells.dat", "/data/wells.dat"));
    EXPECT_TRUE(isControlFileName("/data/wells.dat", "/data/./wells.dat"));
    EXPECT_FALSE(isControlFileName("/data/wells.dat", "/data/Wells.dat")) << "names compare as the file system does";
    EXPECT_FALSE(isControlFileName("/data/wells.dat", "/other/wells.dat"));
}

// Two folders are made by one process, so the process id in the name is not enough to tell them
// apart; the part after the prefix has to differ.
TEST(WellInterpolation, TheEditedCopysFolderIsNewAndTheUsersAlone) {
    testsupport::ScratchDir dir;
    const std::string savedTempDir = gTempDir;
    gTempDir = dir.path();
    PlatformPrivateDirectory first, second;
    ASSERT_TRUE(makeInterpolationFolder(first));
    ASSERT_TRUE(makeInterpolationFolder(second));
    EXPECT_NE(first.path(), second.path());
    const std::string prefix = "inputTmp_" + std::to_string(platformProcessId()) + "_";
    // rfind with position 0 can match only at the start, so a result of 0 means that the name
    // begins with the prefix.
    EXPECT_EQ(0u, fs::path(first.path()).filename().string().rfind(prefix, 0)) << first.path();
    // Six characters follow the process id and the underscore, and they are what keeps two folders
    // of one process distinct.
    EXPECT_EQ(prefix.size() + 6, fs::path(first.path()).filename().string().size()) << first.path();
    // In the temporary directory, for the user alone.
    EXPECT_EQ(fs::path(dir.path()), fs::path(first.path()).parent_path());
    // The mask leaves just the permission bits. Equality with owner_all means read, write and
    // search for the owner and nothing for the group or others.
    EXPECT_EQ(fs::perms::owner_all, fs::status(first.path()).permissions() & fs::perms::all);
    // The copy's own name is fixed for the process and has no random part, since each copy lies in
    // a folder that is new.
    EXPECT_EQ("inputTmp_" + std::to_string(platformProcessId()) + ".dat", interpolationInputName(".dat"));
    EXPECT_TRUE(first.removeAll());
    EXPECT_TRUE(second.removeAll());
    EXPECT_TRUE(fs::is_empty(dir.path()));
    gTempDir = savedTempDir;
}

// Edited control data are saved into the private folder and the program reads them there by
// their name. Another user who may write the temporary directory renames the folder away while
// the program runs and puts a link to a folder of someone else's at its name, holding a file
// of the copy's name: the program still reads the user's own copy, and that folder's files stay
// whole. Without the other user, the folder is gone afterwards.
TEST_F(WellInterpolationRun, EditedDataAreReadAndRemovedThroughTheFolderHeld) {
    // The viewer's temporary directory is moved into the scratch folder, so whatever a run leaves
    // there can be listed in full.
    const std::string savedTempDir = gTempDir;
    const fs::path temporary = fs::path(scratch_.path()) / "tmp";
    const fs::path victim = fs::path(scratch_.path()) / "victim";
    fs::create_directories(temporary);
    fs::create_directories(victim);
    gTempDir = temporary.string();
    const std::string copyName = "inputTmp_" + std::to_string(platformProcessId()) + ".dat";
    // The ordinary run comes first and must leave nothing. The second repeats it with the folder
    // exchanged, and it depends on the first having switched back to the control set at its end.
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "folder swapped for a link" : "ordinary run");
        std::ofstream(victim / "keep.txt") << "keep\n";
        if (swapped)
            setenv("WELLPATH_SWAP", victim.c_str(), 1);
        else
            unsetenv("WELLPATH_SWAP");
        ModelData* control = dynamic_cast<ModelData*>(gActiveEditFile);
        ASSERT_NE(nullptr, control);
        // Marking the control data as edited makes the viewer save a copy for the program instead
        // of passing the original file. It is set again in each round.
        control->editStatus = 1;
        const std::string output = (fs::path(scratch_.path()) / (swapped ? "twin2" : "twin1")).string();
        gAnswer = output;
        onInterpolateWell(1);
        // The variable is dropped before the assertion, because a failure there leaves the test at
        // once and would otherwise pass the setting on to later tests.
        unsetenv("WELLPATH_SWAP");
        ASSERT_EQ(1, isActiveWellInterpolated()) << testsupport::postedMessage();
        const std::vector<std::string> args = arguments();
        // The arguments have the fixed layout checked in EachValueIsOneArgumentWhateverItHolds:
        // index 7 follows -w and is the input, index 9 follows -o and is the output.
        ASSERT_EQ(15u, args.size());
        // The input is a bare name with no folder, so it is looked up in the program's working
        // directory and not through a path that could meanwhile lead elsewhere.
        EXPECT_EQ(copyName, args[7]) << "the copy's name inside the folder the program runs in";
        EXPECT_EQ(output + ".dat", args[9]);
        std::ifstream written(output + ".dat");
        std::stringstream text;
        text << written.rdbuf();
        // "not yours" is what the planted file holds. Finding it in the output would mean that the
        // program had followed the link; the check for a non-empty output rules out passing on
        // nothing.
        EXPECT_EQ(std::string::npos, text.str().find("not yours")) << "the program read the user's own copy";
        EXPECT_FALSE(text.str().empty());
        // The other folder keeps its files.
        std::ifstream keep(victim / "keep.txt");
        std::string line;
        EXPECT_TRUE(std::getline(keep, line) && line == "keep");
        if (swapped) {
            std::ifstream planted(victim / copyName);
            EXPECT_TRUE(std::getline(planted, line) && line == "not yours") << "the planted file is whole";
        }
        // Nothing of the viewer's is left: without the other user the temporary directory is
        // empty; with him, only his link and the folder he moved away, emptied.
        for (const fs::directory_entry& entry : fs::directory_iterator(temporary)) {
            const std::string name = entry.path().filename().string();
            // In the ordinary run any entry at all is a failure, so the loop body must not be
            // reached.
            EXPECT_TRUE(swapped) << name;
            // The link is skipped before the emptiness check, since is_empty() would follow it
            // into the other folder, which is meant to hold files.
            if (entry.is_symlink()) continue;
            EXPECT_NE(std::string::npos, name.find(".moved")) << name;
            EXPECT_TRUE(fs::is_empty(entry.path())) << name;
        }
        // Switching off makes the control set the active file again, which the cast at the start
        // of the next round needs.
        onInterpolateWell(0);
        ASSERT_EQ(0, isActiveWellInterpolated());
        // For a link remove_all deletes the link and not the folder it leads to, so the other
        // folder survives until the scratch directory goes.
        for (const fs::directory_entry& entry : fs::directory_iterator(temporary)) fs::remove_all(entry.path());
    }
    gTempDir = savedTempDir;
}

TEST_F(CommandsTest, WellTogglesWithoutADataFileAreRefused) {
    // The order of binding sets the index: the extension toggle becomes toggles[0] of panel 17 and
    // the interpolation toggle toggles[1].
    testsupport::bindMenuToggle(17, onExtendWellToCursor, 1);
    testsupport::bindMenuToggle(17, onInterpolateWell, 1);
    gActiveEditFile = nullptr;
    // The platform's beep count runs on for the whole process, so tests keep a starting value and
    // compare the difference.
    const int beeps = platformBeepCount();
    onExtendWellToCursor(1);
    EXPECT_EQ(3, gDisplaySettings.wellExtendMode);
    EXPECT_EQ(0, gMenuPanels[17].toggles[0].state);
    EXPECT_EQ("Error: A data file is not~currently selected.", testsupport::postedMessage());
    // Messages are cleared between the steps so that each check sees the text of its own command
    // and not one left from the step before.
    clearMessages();
    onInterpolateWell(1);
    EXPECT_EQ(0, gMenuPanels[17].toggles[1].state);
    EXPECT_EQ("Error: a data file is~not currently selected.", testsupport::postedMessage());
    clearMessages();
    onInterpolatedSet();
    EXPECT_EQ("Error: data set has not had~a well interpolated yet.", testsupport::postedMessage());
    EXPECT_EQ(3, platformBeepCount() - beeps);
}

// ---------------------------------------------------------------- SCREEN

TEST_F(CommandsTest, OneColourKindTogglesTheKeyWithoutAList) {
    // Nothing loaded: no kind applies, so the key only switches on and off.
    testsupport::ScriptedListUser user;
    // Automatic removal is off, so the window's size plays no part and visible follows the command
    // alone.
    gModelSettings.autoRemoveInfoBoxes = 0;
    WindowRecord& main = *getWindowRecord(kMainWindowId);
    main.infoBox.visible = 0;
    onColorKeyDisplay();
    EXPECT_EQ(1, main.infoBox.visible);
    onColorKeyDisplay();
    EXPECT_EQ(0, main.infoBox.visible);
    EXPECT_EQ(0, user.seen().runs) << "no list was shown";
}

TEST_F(CommandsTest, EditTitlesOffersBothTitlesAndAWayOut) {
    // The scripted user leaves the list at once, so the rows are recorded without a title being
    // edited.
    testsupport::ScriptedListUser user({kListKeyDone});
    onEditTitles();
    ASSERT_EQ(1u, user.seen().titles.size());
    EXPECT_EQ("Edit Titles", user.seen().titles[0]);
    EXPECT_EQ((std::vector<std::string>{"Main title", "Sub title", "---", "No selection"}), user.seen().rows[0]);
}

TEST_F(CommandsTest, FullScreenFromACloneSpringsBackAndDeferredModeWaitsForRedraw) {
    testsupport::bindMenuToggle(7, setFullScreen, 0);
    WindowRecord* clone = addCloneRecord();
    setEventWindow(clone->id);
    const int beeps = platformBeepCount();
    gMenuPanels[7].toggles[0].state = 1;  // the click flipped it
    // The command comes from a clone and is refused: one beep, the flag stays 0 and the toggle
    // that the click had set is put back.
    setFullScreen(1);
    EXPECT_EQ(1, platformBeepCount() - beeps);
    EXPECT_EQ(0, gFullScreen);
    EXPECT_EQ(0, gMenuPanels[7].toggles[0].state) << "the toggle springs back";

    setEventWindow(kMainWindowId);
    onDeferredMode(1);
    EXPECT_EQ(0, redrawModelWindows(-1)) << "deferred: frames wait";
    gMenuPanels[7].toggles[0].state = 1;
    // In deferred mode the flag is taken at once but the change of the window waits. That pending
    // change uses up the first onRedraw() below, so it draws no frame and the second one does.
    setFullScreen(1);
    EXPECT_EQ(1, gFullScreen);
    const int frames = gFrames;
    onRedraw();
    EXPECT_EQ(frames, gFrames) << "the pending full screen is what \" Redraw\" does";
    onRedraw();
    EXPECT_EQ(frames + 1, gFrames) << "then it draws the event window";
    EXPECT_EQ(1, gRedrawSuppressed) << "deferred mode stays on";
    // Leaving deferred mode draws one frame by itself, which makes two since the count was taken.
    onDeferredMode(0);
    EXPECT_EQ(frames + 2, gFrames);
}

TEST_F(CommandsTest, ChairMarkersNeedChairModeAndDoubleBufferFlips) {
    testsupport::bindMenuToggle(7, onChairMarkersActive, 1);
    gDisplaySettings.chairmode = 0;
    onChairMarkersActive(1);
    EXPECT_EQ(0, gDisplaySettings.chairaxmarkers);
    EXPECT_EQ(0, gMenuPanels[7].toggles[0].state);
    EXPECT_EQ("Chair mode must be~turned on first!", testsupport::postedMessage());
    gDisplaySettings.chairmode = 1;
    onChairMarkersActive(1);
    EXPECT_EQ(1, gDisplaySettings.chairaxmarkers);

    WindowRecord& main = *getWindowRecord(kMainWindowId);
    main.doubleBuffered = 1;
    // The key flips the buffering of the window, so from double it goes to single. It also sets
    // needsSetup, marking the window to be set up again.
    onSingleBufferKey();
    EXPECT_EQ(0, main.doubleBuffered);
    EXPECT_EQ(1, main.needsSetup);
    EXPECT_EQ("Single buffer mode enabled.", testsupport::postedMessage());
    onDoubleBufferMode(1);
    EXPECT_EQ(1, main.doubleBuffered);
}

TEST_F(CommandsTest, ChairMarkersAcceptA3dGridInChairMode) {
    testsupport::bindMenuToggle(7, onChairMarkersActive, 1);
    testsupport::ScratchDir dir;
    const std::string path = (fs::path(dir.path()) / "volume.3grd").string();
    ASSERT_TRUE(tools::writeGridFile(path, grid3d_test::gridPlan(false)));
    // The grid is read back from a real file, so the test runs on a model loaded in the ordinary
    // way and not on a hand-filled object.
    int status = -1;
    ModelGrid3d grid(path.c_str(), 0, status);
    ASSERT_EQ(0, status);
    // The global points at a local object, so it must be cleared before the test returns. The
    // assertions that could leave early all stand before this line.
    gGrid3dModel = &grid;
    // The display's own chair mode is off throughout, so the grid's flag alone decides between the
    // accepted and the refused call.
    gDisplaySettings.chairmode = 0;
    grid.chairMode = 1;
    onChairMarkersActive(1);
    EXPECT_EQ(1, gDisplaySettings.chairaxmarkers) << "the grid's own chair mode is chair mode";
    grid.chairMode = 0;
    const int beeps = platformBeepCount();
    onChairMarkersActive(1);
    EXPECT_EQ(0, gDisplaySettings.chairaxmarkers);
    EXPECT_EQ(1, platformBeepCount() - beeps);
    EXPECT_EQ("Chair mode must be~turned on first!", testsupport::postedMessage());
    gGrid3dModel = nullptr;
}

TEST_F(CommandsTest, AutoRemoveInfoBoxesRedrawsWhenItHidesOrShowsSomething) {
    // A row gives the window's size, what is shown, and the setting before and after. redrawn is
    // expected only if the change really hides or shows something.
    struct Case {
        const char* what;
        int width, height;
        int infoBox;     // the main window's info box shown
        int overlayBox;  // the overlay box shown (-1 none)
        int from, to;
        bool redrawn;
    };
    // Width decides for the info box and height for the overlay boxes: 500 is too small in both,
    // 800 wide and 700 high are enough. The logo is exempt, so a low window showing just the logo
    // needs no frame.
    const Case cases[] = {
        {"on: a narrow window's info box goes", 500, 700, 1, -1, 0, 1, true},
        {"off: a narrow window's info box comes back", 500, 700, 1, -1, 1, 0, true},
        {"a wide window keeps its info box", 800, 700, 1, -1, 0, 1, false},
        {"a low window's surface query box goes", 800, 500, 0, kBoxSurfaceQuery, 0, 1, true},
        {"off: a low window's surface query box comes back", 800, 500, 0, kBoxSurfaceQuery, 1, 0, true},
        {"a low window keeps its logo", 800, 500, 0, kBoxLogo, 0, 1, false},
    };
    WindowRecord& main = *getWindowRecord(kMainWindowId);
    for (int kind = 0; kind < kOverlayBoxCount; ++kind) gOverlayBoxes[kind].kind = kind;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.width = c.width;
        main.height = c.height;
        main.infoBox.visible = c.infoBox;
        // The box shown with its thing switched on (the cursor, the logo).
        for (OverlayBox& box : gOverlayBoxes) box.visible = 0;
        // A visible box counts only while the thing it belongs to is on, so the 3D cursor or the
        // logo is switched on together with its box.
        gModelSettings.cursor3d = c.overlayBox == kBoxSurfaceQuery ? 1 : 0;
        gDisplaySettings.logo = c.overlayBox == kBoxLogo ? 1 : 0;
        if (c.overlayBox >= 0) gOverlayBoxes[c.overlayBox].visible = 1;
        gModelSettings.autoRemoveInfoBoxes = c.from;
        const int frames = gFrames;
        onAutoRemoveInfoBoxes(c.to);
        EXPECT_EQ(c.to, gModelSettings.autoRemoveInfoBoxes);
        EXPECT_EQ(c.redrawn ? frames + 1 : frames, gFrames);
    }
    // The fixture does not reset the overlay boxes, so they are hidden here before other tests use
    // them.
    for (OverlayBox& box : gOverlayBoxes) box.visible = 0;
    gModelSettings.cursor3d = 0;
    gDisplaySettings.logo = 0;
}

TEST_F(CommandsTest, ScreenAnnotationCommandsWithoutAnAnnotationBeepAndSaySo) {
    testsupport::bindMenuToggle(7, onScreenAnnotationDisplay, 1);
    freeScreenAnnotation();
    // The setting claims that an annotation is shown although none exists. The display command is
    // expected to correct it to 0 and not just to refuse.
    gDisplaySettings.screenann = 1;
    const int beeps = platformBeepCount();
    const int frames = gFrames;
    gMenuPanels[7].toggles[0].state = 1;  // the click flipped it
    onScreenAnnotationDisplay(1);
    EXPECT_EQ(0, gDisplaySettings.screenann);
    EXPECT_EQ(0, gMenuPanels[7].toggles[0].state) << "the toggle springs back";
    EXPECT_EQ("Screen annotation not selected~for this display file.", testsupport::postedMessage());
    clearMessages();
    onSaveScreenAnnotation();
    EXPECT_EQ("No screen annotation~displayed!", testsupport::postedMessage());
    EXPECT_EQ(2, platformBeepCount() - beeps);
    EXPECT_EQ(frames, gFrames) << "nothing to draw";
}

TEST_F(CommandsTest, ChoosingALogoLeavesTheBoxesTheUserMovedWhereTheyAre) {
    OverlayBox& stereo = gOverlayBoxes[kBoxStereo];
    // The box is set up at 10, 10 and then placed at 300, 200 as a user would drag it. Setting all
    // boxes up anew when a logo is chosen would bring back the first position and fail the test.
    stereo.init(kBoxStereo, 10, 10, 100, 50, 1);
    stereo.x = 300;
    stereo.y = 200;
    // The answer is the row chosen and the logo setting is one less: row 3 gives logo 2, and row 1
    // gives 0, which also hides the logo's box.
    testsupport::ScriptedListUser user({3});  // "Software label"
    onChooseLogo();
    EXPECT_EQ(2, gDisplaySettings.logo);
    EXPECT_EQ(1, gOverlayBoxes[kBoxLogo].visible);
    EXPECT_EQ(300, stereo.x);
    EXPECT_EQ(200, stereo.y);
    testsupport::ScriptedListUser off({1});  // "Logo off"
    onChooseLogo();
    EXPECT_EQ(0, gDisplaySettings.logo);
    EXPECT_EQ(0, gOverlayBoxes[kBoxLogo].visible);
    // The stereo box is a global that the fixture leaves alone, so it is hidden again for the
    // tests that follow.
    stereo.visible = 0;
}

TEST_F(CommandsTest, EditColorKeyResetKeptAfterAClickOutside) {
    WindowRecord& main = *getWindowRecord(kMainWindowId);
    // All lines are switched on first, so the reset has something to undo where the defaults are
    // off.
    for (int& line : main.infoLines) line = 1;
    // The first answer resets the lines and the second is the click outside the list. The reset
    // must hold, so leaving that way does not take back what was already done.
    testsupport::ScriptedListUser user({1000, -100});
    onEditColorKey();
    // The expected flags are worked out on a copy of the record by the same reset function, so the
    // test does not repeat the default list and follows it if it changes.
    WindowRecord defaults = main;
    resetInfoLineFlags(defaults);
    for (int line = 0; line < kInfoLineCount; ++line) EXPECT_EQ(defaults.infoLines[line], main.infoLines[line]);
    testsupport::ScriptedListUser none({-105, -101});
    onEditColorKey();
    for (int line = 0; line < kInfoLineCount; ++line) EXPECT_EQ(0, main.infoLines[line]);
}

// ---------------------------------------------------------------- POST DATA

TEST_F(CommandsTest, OverlayTogglesWithoutAFileBeepAndStayOff) {
    // Three toggles of the same panel are tried without a file. Each must leave its setting at 0,
    // post its own message and beep once, which gives the total of 3.
    testsupport::bindMenuToggle(5, onFaults, 1);
    testsupport::bindMenuToggle(5, onPolygonCurtain, 1);
    testsupport::bindMenuToggle(5, onWellDisplay, 1);
    gSecondaryOverlays = SecondaryOverlays();
    const int beeps = platformBeepCount();
    onFaults(1);
    EXPECT_EQ(0, gDisplaySettings.vfaults);
    EXPECT_EQ(0, gMenuPanels[5].toggles[0].state);
    EXPECT_EQ("Vertical fault file~not currently selected!", testsupport::postedMessage());
    clearMessages();
    onPolygonCurtain(1);
    EXPECT_EQ(0, gDisplaySettings.plycurtain);
    EXPECT_EQ("Polygon file not~currently selected!", testsupport::postedMessage());
    clearMessages();
    onWellDisplay(1);
    EXPECT_EQ(0, gDisplaySettings.bwdon);
    EXPECT_EQ("Well display not selected!", testsupport::postedMessage());
    EXPECT_EQ(3, platformBeepCount() - beeps);
    EXPECT_EQ(0, gFrames) << "nothing is drawn";

    // The name alone is enough for the toggle to be accepted; the test makes no such file. This
    // shows that the refusals above came from the missing choice, and that an accepted toggle
    // draws one frame.
    gSecondaryOverlays.verticalFaultFile = "f.vflt";
    onFaults(1);
    EXPECT_EQ(1, gDisplaySettings.vfaults);
    EXPECT_EQ(1, gFrames);
    gSecondaryOverlays = SecondaryOverlays();
}

TEST_F(CommandsTest, QueryProgramChoicesEndInTheRightSelectedAndActiveProgram) {
    // One step is one call of the command. The keys answer the list and typed answers the prompt
    // that may follow, so a step can end in either of them.
    struct Step {
        std::vector<int> keys;  // the list's answers (none: the list is not shown)
        const char* typed;      // the prompt's answer, null for none
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::pair<std::string, int>> list;  // name, selected
        std::string active;
        std::string message;
    };
    // The row for a new name comes after the listed ones: it is row 2 with one program listed and
    // row 3 with two. Choosing the selected row unselects it, and choosing another moves the
    // selection there, so at most one stays selected.
    const Case cases[] = {
        {"an empty list asks at once", {{{}, "qa"}}, {{"qa", 1}}, "qa", ""},
        {"choosing the second of two while the first is selected",
         {{{}, "qa"}, {{2}, "qb"}, {{1}, nullptr}, {{2}, nullptr}},
         {{"qa", 0}, {"qb", 1}},
         "qb",
         ""},
        {"a new name while another is selected becomes the only selected and active",
         {{{}, "qa"}, {{2}, "qb"}},
         {{"qa", 0}, {"qb", 1}},
         "qb",
         ""},
        {"a listed name not selected is selected, not added",
         {{{}, "qa"}, {{2}, "qb"}, {{3}, "qa"}},
         {{"qa", 1}, {"qb", 0}},
         "qa",
         ""},
        {"the active name typed again", {{{}, "qa"}, {{2}, "qa"}}, {{"qa", 1}}, "qa", "Data query program~already active!"},
        {"unchecking the selected one leaves none active", {{{}, "qa"}, {{1}, nullptr}}, {{"qa", 0}}, "", ""},
        {"a click outside changes nothing", {{{}, "qa"}, {{-100}, nullptr}}, {{"qa", 1}}, "qa", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts from an empty list; its first step therefore has no keys and goes
        // straight to the prompt.
        clearQueryPrograms();
        clearMessages();
        for (const Step& step : c.steps) {
            testsupport::ScriptedListUser user(step.keys);
            // Without a typed answer the prompt counts as not answered. That keeps a step that
            // should end in the list from adding a program by way of the last answer.
            gAnswerGiven = step.typed != nullptr ? 1 : 0;
            gAnswer = step.typed != nullptr ? step.typed : "";
            onSelectQueryProgram();
        }
        std::vector<std::pair<std::string, int>> list;
        for (const QueryProgram& p : gDisplaySettings.queryproglist) list.emplace_back(p.name, p.selected);
        // Names, their order and the selected flags are compared together, so a name added twice
        // or a second program left selected fails here.
        EXPECT_EQ(c.list, list);
        EXPECT_EQ(c.active, gActiveQueryProgram);
        EXPECT_EQ(c.message, testsupport::postedMessage());
    }
}

TEST_F(CommandsTest, TheLoadedOverlayFileChosenAgainIsTakenAway) {
    testsupport::ScratchDir dir;
    const std::string path = dir.file("lakes.ply");
    // The stream is a temporary, closed at the end of the statement, so the polygon file is
    // complete before the viewer reads it.
    std::ofstream(path) << "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\npolygon a\n1 1\n5 1\n5 5\n";
    gSecondaryOverlays = SecondaryOverlays();
    // The first argument picks the kind of overlay, and 1 is the polygon file. The file has to
    // load for the choice to hold, so the assertion prints the posted message if it does not.
    takeOverlayFileChoice(1, path);
    ASSERT_EQ(1, isPolygonFileChosen()) << testsupport::postedMessage();
    EXPECT_EQ(1, gDisplaySettings.plydata);
    EXPECT_EQ(0, gDisplaySettings.plycurtain) << "the polygon curtain is left as it is";
    // The same call with the same path now acts as a switch: the file is dropped and its display
    // goes off with it.
    takeOverlayFileChoice(1, path);
    EXPECT_EQ(0, isPolygonFileChosen());
    EXPECT_EQ(0, gDisplaySettings.plydata);
    gSecondaryOverlays = SecondaryOverlays();
}
