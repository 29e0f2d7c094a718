// The 3D cursor's commands and the capture file in a loaded viewer, with the answers typed
// and the pop-ups clicked by a real keyboard and pointer through XTest.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "loaded_viewer.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/face_pick_tree.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/cursor_commands.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"
#include "viewer/shell/messages.h"
#include "support/quarry_process.h"

using namespace loading_test;

namespace {

class CursorCommandsXTest : public LoadedViewerTest {
protected:
    // Two zones whose boundary is a property isosurface (surface class 2).
    FacesFileDescription model() override {
        FacesFileDescription d;
        d.zones = 2;
        d.horizonClass = 2;
        return d;
    }
    void SetUp() override {
        LoadedViewerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(user.isOpen()) << user.error();
    }
    void TearDown() override {
        closeCaptureFile();
        LoadedViewerTest::TearDown();
    }

    // Runs a command while the user types text (then Return) over the model window.
    void withTyping(const std::string& text, const std::function<void()>& command) {
        testsupport::runWhileTyping(user, kMainLeft + 300, kMainTop + 250, text, command);
    }

    std::string captureText() const {
        std::ifstream in(dir_ / "cap.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::XTestDriver user;
};

}  // namespace

TEST_F(CursorCommandsXTest, AfterALoadEveryOptionHoldsItsResetValue) {
    const DisplaySettings& d = gDisplaySettings;
    EXPECT_EQ(4, d.curs3dpixwid);
    EXPECT_EQ(1, d.curs3dshade);
    EXPECT_EQ(1, d.curs3daxes);
    EXPECT_EQ(1, d.curs3daxtickwhite);
    EXPECT_DOUBLE_EQ(1.0, d.curs3daxtickscale);
    EXPECT_EQ(0, d.cursorcue3d);
    EXPECT_EQ(0, d.curs3dsubdivide);
    EXPECT_EQ(0, d.curs3dmark1);
    EXPECT_EQ(0, d.curs3dmark2);
    EXPECT_EQ(1, d.curs3dautoints);
    EXPECT_EQ(210, d.curs3dxaxesrgb[0]);
    EXPECT_EQ(100, d.curs3dyaxesrgb[1]);
    EXPECT_EQ(220, d.curs3dzaxesrgb[2]);
    EXPECT_EQ(255, d.curs3dgaprgb[1]);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(0.0, gCursor3dPosition[axis], 1e-9) << "at the box's centre";
    EXPECT_GT(d.curs3dxytickint, 0.0);
    EXPECT_LE(d.curs3dxytickint, std::max(gModelBounds.range[0], gModelBounds.range[1]));
}

TEST_F(CursorCommandsXTest, IntervalEqualToTheRangeIsTakenALargerOneRefused) {
    const double range = std::max(gModelBounds.range[0], gModelBounds.range[1]);
    onCursorIntervalXY(0, range, nullptr);
    EXPECT_DOUBLE_EQ(range, gDisplaySettings.curs3dxytickint);
    EXPECT_EQ(0, gDisplaySettings.curs3dautoints) << "a typed interval ends the automatic ones";
    onCursorIntervalXY(0, range * 1.001, nullptr);
    EXPECT_DOUBLE_EQ(range, gDisplaySettings.curs3dxytickint);
    EXPECT_EQ("XY interval must be~< XY range", slot(1));
    clearMessages();
    onCursorIntervalZ(0, 0.0, nullptr);
    EXPECT_EQ("Z interval must be > 0", slot(1));
}

TEST_F(CursorCommandsXTest, DistanceUnitsTwiceRestoresTheLengths) {
    Space space = *gModelTransform.space();
    space.xyUnits = 8;
    space.zUnits = 2;
    ASSERT_TRUE(gModelTransform.setup(&space));
    gDisplaySettings.vecextenddist = 120.0;
    gDisplaySettings.interpdist = 33.0;
    const int units = gDisplaySettings.volumeunits;
    onDistanceUnits(0, 0.0, nullptr);
    EXPECT_NE(units, gDisplaySettings.volumeunits);
    EXPECT_GT(std::fabs(gDisplaySettings.vecextenddist - 120.0), 1.0) << "converted to the other unit";
    onDistanceUnits(0, 0.0, nullptr);
    EXPECT_EQ(units, gDisplaySettings.volumeunits);
    EXPECT_NEAR(120.0, gDisplaySettings.vecextenddist, 1e-9);
    EXPECT_NEAR(33.0, gDisplaySettings.interpdist, 1e-9);
}

// Lengths at the ends of their range, converted into the larger unit, stop at the ends and
// say so; converted into the smaller one, they shrink. Either way the view written then
// reads back to the same lengths without a refusal.
TEST_F(CursorCommandsXTest, DistanceUnitsKeepTheLengthsWithinTheirRange) {
    Space space = *gModelTransform.space();
    space.xyUnits = 8;
    space.zUnits = 2;
    ASSERT_TRUE(gModelTransform.setup(&space));
    const double end = 1e15;
    const std::string path = (dir_ / "units.vue").string();
    int stopped = 0;
    for (int toggle = 0; toggle < 2; ++toggle) {
        SCOPED_TRACE(toggle == 0 ? "the first switch of units" : "the switch back");
        gDisplaySettings.vecextenddist = -end;
        gDisplaySettings.interpdist = end;
        clearMessages();
        onDistanceUnits(0, 0.0, nullptr);
        const double vector = gDisplaySettings.vecextenddist, interval = gDisplaySettings.interpdist;
        EXPECT_GE(vector, -end);
        EXPECT_LE(interval, end);
        EXPECT_LT(vector, -1.0) << "the sign kept";
        const std::string told = slot(1) + "|" + shownMessageText();
        if (vector == -end) {
            ++stopped;
            EXPECT_EQ(end, interval) << "both grew, both stop";
            EXPECT_NE(std::string::npos, told.find("Interval distance~must be")) << told;
        } else {
            EXPECT_LT(interval, end) << "both shrank";
            EXPECT_EQ(std::string::npos, told.find("must be")) << told;
        }

        ASSERT_EQ(1, writeVueFile(path.c_str(), 0));
        gDisplaySettings.vecextenddist = 5.0;
        gDisplaySettings.interpdist = 10.0;
        clearMessages();
        int status = 1;
        readVueFile(path.c_str(), 0, 0, &status);
        EXPECT_EQ("", slot(2)) << "the view read without a refusal";
        EXPECT_EQ(vector, gDisplaySettings.vecextenddist);
        EXPECT_EQ(interval, gDisplaySettings.interpdist);
    }
    EXPECT_EQ(1, stopped) << "one of the two switches grows the lengths";
}

TEST_F(CursorCommandsXTest, ResetOptionsLeftByAClickOutsideResetsNothing) {
    gDisplaySettings.curs3dpixwid = 2;
    gDisplaySettings.curs3dshade = 0;
    gDisplaySettings.curs3dxaxesrgb[0] = 7;
    testsupport::UserThread script([&] {
        ASSERT_NE(0u, user.waitForWindow("Quarry:Pop", 5000)) << "the check list opened";
        user.moveTo(kMainLeft + 5, kMainTop + kMainHeight - 5);
        user.click(1);
    });
    onResetCursorOptions();
    script.join();
    EXPECT_EQ(2, gDisplaySettings.curs3dpixwid);
    EXPECT_EQ(0, gDisplaySettings.curs3dshade);
    EXPECT_EQ(7, gDisplaySettings.curs3dxaxesrgb[0]);
}

TEST_F(CursorCommandsXTest, CaptureFileCollectsTheRecordsAndRefusalsLeaveItAlone) {
    onSaveCursorPosition();
    EXPECT_EQ("Capture file name must~first be specified.", slot(1)) << "no file yet";
    clearMessages();
    withTyping("   ", [] { onSpecifyCaptureFile(); });
    EXPECT_EQ(0, isCaptureFileOpen()) << "blanks alone are no name";

    withTyping("cap.txt", [] { onSpecifyCaptureFile(); });
    ASSERT_EQ(1, isCaptureFileOpen());
    setCursor3dOn(1, 0, 0);
    const double position[3] = {10.5, -20.25, 30.0};
    setCursor3dPosition(position);
    withTyping("first point", [] { onSaveCursorPosition(); });
    withTyping("", [] { onSaveCursorPosition(); });
    // The upper zone hidden: the isosurface between the zones is shown.
    gZoneSwitches.zoneShown[1] = 0;
    setDisplayListRebuild(kMainWindowId, 1);
    redrawModelWindows(-1);
    withTyping("polygons", [] { onSaveIsosurfacePolygons(); });
    // What the model shows in its local frame, as the pointer's picking sees it.
    const std::vector<FacePickTriangle> shown = gatherShownTriangles(gFacesModel, gModelBounds.center);
    gZoneSwitches.zoneShown[1] = 1;
    const std::string before = captureText();
    withTyping("other.txt", [] { onSpecifyCaptureFile(); });
    EXPECT_EQ("Capture file name is~already specified.", slot(1));
    EXPECT_EQ(before, captureText()) << "a refusal leaves the file as it was";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "other.txt"));

    const std::string cursor = "3dcursor  510.500000  479.750000  80.000000\n\n";
    const std::string head = "# first point\n" + cursor + cursor + "# polygons\n";
    ASSERT_EQ(head, before.substr(0, head.size()));
    // The polygons: each head record with its level and true count, then every vertex in the
    // model's local frame (after its matrix, relative to the model centre) written with %g.
    ASSERT_FALSE(shown.empty());
    auto isShownCorner = [&](const double p[3]) {
        for (const FacePickTriangle& t : shown) {
            for (const auto& corner : t.corner) {
                if (std::fabs(corner[0] - p[0]) <= 1e-3 * 500 && std::fabs(corner[1] - p[1]) <= 1e-3 * 500 &&
                    std::fabs(corner[2] - p[2]) <= 1e-3 * 500)
                    return true;
            }
        }
        return false;
    };
    std::istringstream rest(before.substr(head.size()));
    std::string line;
    // The head names the isosurface's property level: the model's zones hold the properties
    // 0.1 and 0.2 (the writer's default of one tenth per zone), and the surface between them
    // stands at the first of them.
    const std::regex polygonHead("polygon  \"([^\"]*)\"  \"([0-9]+)\"");
    const std::string number = "(-?[0-9.]+(?:e[-+][0-9]+)?)";
    const std::regex vertex("   " + number + "  " + number + "  " + number);
    int polygons = 0, quads = 0;
    double lowestX = 0.0;
    while (std::getline(rest, line)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, polygonHead)) << line;
        EXPECT_EQ("0.1", match[1].str()) << "the level of the isosurface: " << line;
        const int count = std::stoi(match[2]);
        for (int k = 0; k < count; ++k) {
            ASSERT_TRUE(std::getline(rest, line));
            std::smatch corner;
            ASSERT_TRUE(std::regex_match(line, corner, vertex)) << line;
            double p[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = std::stod(corner[c + 1]);
                char shortest[64];
                std::snprintf(shortest, sizeof shortest, "%g", p[c]);
                EXPECT_EQ(std::string(shortest), corner[c + 1].str()) << "written with %g: " << line;
                EXPECT_LE(std::fabs(p[c]), gModelBounds.range[c] / 2 + 1e-3) << "relative to the centre: " << line;
            }
            EXPECT_TRUE(isShownCorner(p)) << "a corner of the model's shown polygons: " << line;
            lowestX = std::min(lowestX, p[0]);
        }
        ASSERT_TRUE(std::getline(rest, line));
        EXPECT_EQ("", line);
        ++polygons;
        quads += count == 4 ? 1 : 0;
    }
    EXPECT_GT(polygons, 0);
    EXPECT_GT(quads, 0) << "quadrilaterals are written whole";
    EXPECT_LT(lowestX, -0.25 * gModelBounds.range[0]) << "the model's west half lies below the centre";

    onCloseCaptureFile();
    EXPECT_EQ(0, isCaptureFileOpen());
    onCloseCaptureFile();
    EXPECT_EQ("No capture file currently~open.", slot(1));
}

// A capture file named as a loaded data set's file, however spelled (a link, a hard link),
// would be emptied by its opening: refused before the overwrite question,
// with the file and the data set as they were and no capture file open.
TEST_F(CursorCommandsXTest, ACaptureFileNamingALoadedDataSetsFileIsRefused) {
    tools::ScatterFilePlan plan;
    plan.lines = 1;
    plan.pointsPerLine = 5;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "d.dat").string(), plan));
    std::filesystem::create_symlink("d.dat", dir_ / "lnk.dat");
    std::filesystem::create_hard_link(dir_ / "d.dat", dir_ / "hard.dat");
    // d.dat stands in the data-file list as a data set of that file, the list wired as the
    // program wires it.
    const SceneHooks savedScene = gSceneHooks;
    const ScatterHooks savedScatter = gScatterHooks;
    installDataFileHooks();
    gDataFileList = createDataFileList();
    ModelData* head = dynamic_cast<ModelData*>(gDataFileList);
    ASSERT_NE(nullptr, head);
    std::string message;
    ModelData* loaded = new ModelData(head, "d.dat", nullptr, nullptr, &message);
    head->insertSorted(loaded);
    loaded->editStatus = 0;
    std::ifstream in(dir_ / "d.dat");
    std::stringstream original;
    original << in.rdbuf();
    // Another name of the file is said with the file it reaches, as it was read.
    const std::string reached = "~(" + (std::filesystem::canonical(dir_) / "d.dat").string() + ")";
    const struct {
        const char* typed;
        std::string refusal;
    } cases[] = {
        {"d.dat", "Error: \"d.dat\" is~loaded as a data set:~choose another name."},
        {"lnk.dat", "Error: \"lnk.dat\"" + reached + " is~loaded as a data set:~choose another name."},
        {"hard.dat", "Error: \"hard.dat\"" + reached + " is~loaded as a data set:~choose another name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clearMessages();
        withTyping(c.typed, [] { onSpecifyCaptureFile(); });
        EXPECT_EQ(0, isCaptureFileOpen());
        EXPECT_EQ(c.refusal, slot(1));
        std::ifstream now(dir_ / "d.dat");
        std::stringstream text;
        text << now.rdbuf();
        EXPECT_EQ(original.str(), text.str()) << "the data set's file was written";
    }
    // Another name opens as before.
    withTyping("cap.txt", [] { onSpecifyCaptureFile(); });
    EXPECT_EQ(1, isCaptureFileOpen());
    destroyDataFileList(gDataFileList);
    gSceneHooks = savedScene;
    gScatterHooks = savedScatter;
}

// A capture record that cannot be written (the file may grow no further) is said with the
// file and the reason, in the box and on standard error, never as saved; once the file may
// grow again the next record is saved as ever.
TEST_F(CursorCommandsXTest, ACaptureRecordThatCannotBeWrittenIsSaidNotSaved) {
    withTyping("cap.txt", [] { onSpecifyCaptureFile(); });
    ASSERT_EQ(1, isCaptureFileOpen());
    setCursor3dOn(1, 0, 0);
    clearMessages();
    struct rlimit saved {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = saved;
    tight.rlim_cur = 4;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &tight));
    // Standard error into a pipe: a file would be held to the same limit.
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    std::fflush(stderr);
    const int savedError = dup(2);
    dup2(pipeEnds[1], 2);
    withTyping("", [] { onSaveCursorPosition(); });
    dup2(savedError, 2);
    close(savedError);
    close(pipeEnds[1]);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    std::string errors;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    EXPECT_EQ("Error writing capture file~\"cap.txt\":~File too large", slot(1))
        << "the record that could not be written";
    EXPECT_NE(std::string::npos, errors.find("quarry: Error writing capture file \"cap.txt\": File too large"))
        << errors;

    clearMessages();
    withTyping("", [] { onSaveCursorPosition(); });
    EXPECT_EQ("", slot(1)) << "the file may grow again: the record is saved";
    const std::string text = captureText();
    EXPECT_NE(std::string::npos, text.find("3dcursor  ")) << text;
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ("\n\n", text.substr(text.size() - 2)) << "the last record ends the file whole:\n" << text;
}

// The next model with a reset starts without the capture file of the previous one: the file
// is closed with what it holds, and a position saved afterwards asks for a file first.
TEST_F(CursorCommandsXTest, ACycleWithResetClosesTheCaptureFile) {
    writeFaces("second.faces", model());
    makeCycle({"model.faces", "second.faces"});
    withTyping("cap.txt", [] { onSpecifyCaptureFile(); });
    ASSERT_EQ(1, isCaptureFileOpen());
    setCursor3dOn(1, 0, 0);
    withTyping("before", [] { onSaveCursorPosition(); });

    showNextFileReset();
    ASSERT_EQ("second.faces", gFileCycle->modelFile());
    EXPECT_EQ(0, isCaptureFileOpen());
    EXPECT_EQ("", captureFileName()) << "the name is forgotten";
    EXPECT_EQ(0u, captureText().find("# before\n")) << "what was saved is in the file";
    clearMessages();
    onSaveCursorPosition();
    EXPECT_EQ("Capture file name must~first be specified.", slot(1));
}
