// The faces-file slicer with a stand-in sv_slice on PATH: the argument vector, the unique
// output file, success only from exit status 0 with a readable output, the load-time
// question, unsliced files loaded through the slicer, and a peer's cuts over the link that
// would run it.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "loading_support.h"
#include "model/faces.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "platform/events.h"
#include "platform/net.h"
#include "support/sync_link_ports.h"
#include "viewer/state/socket_sync.h"
#include "viewer/state/sync.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"
#include "viewer/commands/slicing_commands.h"

using namespace loading_test;

namespace {

// The stand-in: records its arguments one a line, then by SLICER_MODE copies the prepared
// sliced file to its -o path ("copy"), does so and fails ("fail"), or writes nothing.
const char* const kStandIn =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$SLICER_ARGS\"\n"
    "out=\n"
    "while [ $# -gt 0 ]; do\n"
    "  if [ \"$1\" = -o ]; then out=\"$2\"; shift; fi\n"
    "  shift\n"
    "done\n"
    "case \"$SLICER_MODE\" in\n"
    "  copy) cp \"$SLICED_SOURCE\" \"$out\" ;;\n"
    "  fail) cp \"$SLICED_SOURCE\" \"$out\"; exit 3 ;;\n"
    "esac\n"
    "exit 0\n";

// These three globals script the question asked after a failed slice. A test sets gAnswer and
// gAnswerGiven before the call and reads gQuestion after it, clearing gQuestion first where an old
// text could pass for a new one.
std::string gAnswer;
int gAnswerGiven = 1;
std::string gQuestion;

// Stands in for the person at the prompt. It records the question and writes the answer even when
// gAnswerGiven is 0, so the return value alone tells "no answer" from an empty one.
int scriptedAnswer(const std::string& question, std::string* answer) {
    gQuestion = question;
    *answer = gAnswer;
    return gAnswerGiven;
}

}  // namespace

// Runs the slicer as a real child process, so the tests steer it through the environment:
// SLICER_MODE picks the outcome, SLICED_SOURCE names what gets copied, and SLICER_ARGS names the
// file that records the call. That record serves as proof of whether the program ran.
class SlicerTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        fs::create_directories(dir_ / "bin");
        // The temporary stream is destroyed at the end of the statement, so the script is complete
        // and closed before it is made executable and run.
        std::ofstream(dir_ / "bin" / "sv_slice") << kStandIn;
        chmod((dir_ / "bin" / "sv_slice").c_str(), 0755);
        setenv("PATH", ((dir_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        setenv("SLICER_ARGS", (dir_ / "args.txt").c_str(), 1);
        setenv("SLICER_MODE", "copy", 1);
        setenv("SLICED_SOURCE", writeFaces("prepared.faces", FacesFileDescription()).c_str(), 1);
        // A value inherited from the developer's shell would keep the slicer from running and fail
        // most of these tests.
        unsetenv("SV_DISABLE_SLICE");
        FacesFileDescription unsliced;
        unsliced.sliced = false;
        // The blanks and double quotes in the name are deliberate: a path that was split or
        // unquoted on its way to the slicer would no longer match rawPath_ in the recorded
        // arguments.
        rawPath_ = writeFaces("raw model \"one\".faces", unsliced);
        // The chair mode is global and decides whether an axis is passed as two values or three,
        // so it is set to 0 here and again in TearDown.
        gDisplaySettings.chairmode = 0;
    }
    void TearDown() override {
        unsetenv("SLICER_ARGS");
        unsetenv("SLICER_MODE");
        unsetenv("SLICED_SOURCE");
        gDisplaySettings.chairmode = 0;
        LoadingTest::TearDown();
    }

    std::vector<std::string> arguments() const {
        std::vector<std::string> lines;
        std::istringstream in(readText(dir_ / "args.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string rawPath_;
};

TEST_F(SlicerTest, FullRangeRunGivesEachPathAsOneArgumentAndAUniqueOutput) {
    int status = -1;
    ASSERT_EQ(runFacesSlicer(rawPath_.c_str(), 1, &status), 1);
    EXPECT_EQ(status, kSliceDone);
    std::string output = slicerOutputPath();
    // The vector has eleven entries: -i and -o with their paths, three axis options with their
    // ranges, and the closing blank. The ranges therefore sit at indices 5, 7 and 9 and the blank
    // at 10, which the later tests rely on. With 1 as second argument the ranges are the fixed
    // text -1.0,1.0 and not the planes printed with six decimals.
    std::vector<std::string> expected = {"-i", rawPath_, "-o", output, "-x", "-1.0,1.0",
                                         "-y", "-1.0,1.0", "-z", "-1.0,1.0", " "};
    EXPECT_EQ(arguments(), expected) << "the vector ends in a single blank";
    EXPECT_EQ(fs::path(output).parent_path(), dir_ / "tmp") << "the output lies in the temporary directory";
    EXPECT_EQ(fs::path(output).filename().string(), "tmp_slice_" + std::to_string(platformProcessId()) + ".faces");
    struct stat info {};
    // lstat looks at the directory entry itself, so a link in place of the output would not pass
    // with the mode of its target.
    ASSERT_EQ(lstat(output.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable and writable by the owner only";
    EXPECT_EQ(readText(output), readText(dir_ / "prepared.faces"));
    EXPECT_NE(logText().find("sv_slice -i " + rawPath_), std::string::npos) << "the command is logged";
    removeSlicerOutput();
    EXPECT_FALSE(fs::exists(output));
}

// Two ways to fail: "fail" writes a complete file but exits with 3, and "empty" matches no branch
// of the script, so it exits 0 and writes nothing. Neither the exit status nor the presence of
// output is enough by itself.
TEST_F(SlicerTest, FailedRunsRemoveTheirOutput) {
    struct Case {
        const char* mode;
        const char* messageStart;
    };
    const Case cases[] = {
        {"fail", "Error: sv_slice failed~with exit status 3."},
        {"empty", "\""},
    };
    for (const Case& c : cases) {
        setenv("SLICER_MODE", c.mode, 1);
        clearMessages();
        int status = -1;
        EXPECT_EQ(runFacesSlicer(rawPath_.c_str(), 1, &status), 0) << c.mode;
        EXPECT_EQ(status, kSliceFailed) << c.mode;
        // rfind with position 0 can match only at the start, so this is a prefix test. For "empty"
        // only the opening quote of the message is compared.
        EXPECT_EQ(slot(3).rfind(c.messageStart, 0), 0u) << c.mode << ": got " << slot(3);
        EXPECT_EQ(slicerOutputPath(), "") << c.mode;
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << c.mode << ": the partial output is removed";
    }
}

// A slicer that cannot be found has a status of its own, apart from kSliceFailed, and puts no text
// in slot 3. confirmSliceFailure relies on that difference to decide whether to ask.
TEST_F(SlicerTest, MissingProgramIsReportedSilently) {
    setenv("PATH", "/nonexistent", 1);
    clearMessages();
    int status = -1;
    EXPECT_EQ(runFacesSlicer(rawPath_.c_str(), 1, &status), 0);
    EXPECT_EQ(status, kSlicerNotFound);
    EXPECT_EQ(slot(3), "");
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// Planes are held relative to the model's centre and passed as fractions of half the axis range.
// For x, 50 / 50 gives 1; for y, 50 / 100 gives 0.5; for z, 80 / 25 gives 3.2, which is clamped to
// 1.
TEST_F(SlicerTest, PlanesAreNormalisedAndClamped) {
    setModelExtents(0, 0, 0, 100, 200, 50);
    // x at the bounds, y inside, z beyond both bounds.
    gGridCut.lower[0] = -50;
    gGridCut.upper[0] = 50;
    gGridCut.lower[1] = -50;
    gGridCut.upper[1] = 50;
    gGridCut.lower[2] = -80;
    gGridCut.upper[2] = 80;
    int status = -1;
    ASSERT_EQ(runFacesSlicer(rawPath_.c_str(), 0, &status), 1);
    std::vector<std::string> args = arguments();
    ASSERT_EQ(args.size(), 11u);
    EXPECT_EQ(args[5], "-1.000000,1.000000");
    EXPECT_EQ(args[7], "-0.500000,0.500000");
    EXPECT_EQ(args[9], "-1.000000,1.000000");
    // After slicing at the planes, an axis has just two nodes, its lower and its upper plane, so
    // the upper index is 2 whatever the plane's position.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(gGridCut.nodeCount[axis], 2);
        EXPECT_EQ(gGridCut.upperIndex[axis], 2);
    }
}

// In chair mode each range reads lower, chair, upper. The half range is 50 here, so chair planes
// at -50 and 0 are passed as -1 and 0 between the outer values.
TEST_F(SlicerTest, ChairPlanesGiveThreeValuesAndChairIndices) {
    gDisplaySettings.chairmode = 1;
    setModelExtents(0, 0, 0, 100, 100, 100);
    for (int axis = 0; axis < 3; ++axis) {
        gGridCut.lower[axis] = -50;
        gGridCut.upper[axis] = 50;
    }
    gGridCut.chair[0] = -50;  // at the minimum
    gGridCut.chair[1] = 0;
    gGridCut.chair[2] = 50;  // at the maximum
    int status = -1;
    ASSERT_EQ(runFacesSlicer(rawPath_.c_str(), 0, &status), 1);
    std::vector<std::string> args = arguments();
    ASSERT_EQ(args.size(), 11u);
    EXPECT_EQ(args[5], "-1.000000,-1.000000,1.000000");
    EXPECT_EQ(args[7], "-1.000000,0.000000,1.000000");
    // The chair index tells where the chair plane stands among the three: 1 when it falls on the
    // lower plane, 2 when it lies between, 3 when it falls on the upper one.
    EXPECT_EQ(gGridCut.chairIndex[0], 1);
    EXPECT_EQ(gGridCut.chairIndex[1], 2);
    EXPECT_EQ(gGridCut.chairIndex[2], 3);
    EXPECT_EQ(gGridCut.upperIndex[0], 3);
}

// "y", "yes" and "ok" proceed, while "n", "no" and no answer at all drop the model. The status
// selects only the opening of the question.
TEST_F(SlicerTest, FailureQuestionKeepsOrDropsTheModel) {
    struct Case {
        int status;
        const char* answer;
        int given;
        int loadFailed;
        const char* questionStart;
    };
    const Case cases[] = {
        {kSliceFailed, "y", 1, 0, "Error: Unsliced faces file~failed to slice."},
        {kSliceFailed, "yes", 1, 0, "Error: Unsliced faces file~failed to slice."},
        {kSliceFailed, "", 0, 1, "Error: Unsliced faces file~failed to slice."},
        {kSliceFailed, "no", 1, 1, "Error: Unsliced faces file~failed to slice."},
        {kSliceOutputNotWritable, "ok", 1, 0, "Error: Directory has no~write permission."},
        {kSliceOutputNotWritable, "n", 1, 1, "Error: Directory has no~write permission."},
    };
    setSliceAnswerSource(scriptedAnswer);
    for (const Case& c : cases) {
        int status = -1;
        // The file is read again for each case because a refusal leaves both the model and its
        // container null.
        readFacesFile(rawPath_.c_str(), &gFacesModel, &gFacesContainer, &status);
        ASSERT_EQ(status, 0);
        gSliceState = FacesSliceState();
        gSliceState.unslicedSource = rawPath_;
        gAnswer = c.answer;
        gAnswerGiven = c.given;
        gQuestion.clear();
        // Starting from -1 makes a result that was never written differ from both expected values.
        int loadFailed = -1;
        confirmSliceFailure(c.status, &loadFailed);
        std::string what = std::string("answer \"") + c.answer + "\"";
        EXPECT_EQ(loadFailed, c.loadFailed) << what;
        EXPECT_EQ(gQuestion.rfind(c.questionStart, 0), 0u) << what << ": asked " << gQuestion;
        EXPECT_NE(gQuestion.find("Proceed anyway? (y/n) >"), std::string::npos) << what;
        if (c.loadFailed) {
            EXPECT_EQ(gFacesModel, nullptr) << what;
            EXPECT_EQ(gFacesContainer, nullptr) << what;
            EXPECT_EQ(gSliceState.unslicedSource, "") << what;
        } else {
            EXPECT_NE(gFacesModel, nullptr) << what;
            EXPECT_EQ(gSliceState.settled, 1) << what << ": arbitrary slicing on";
        }
    }
    // The scripted source is still installed, so a question asked for the missing slicer would
    // show up in gQuestion. The load has to fail without one.
    gQuestion.clear();
    clearMessages();
    int loadFailed = -1;
    confirmSliceFailure(kSlicerNotFound, &loadFailed);
    EXPECT_EQ(loadFailed, 1);
    EXPECT_EQ(gQuestion, "") << "a missing slicer asks nothing";
}

TEST_F(SlicerTest, TheFailureQuestionIsAskedOnThePromptLine) {
    // As the program runs: no test answer source, the menu system's typed prompt installed.
    setSliceAnswerSource(nullptr);
    // The hook table is shared by the whole process. It is copied first and put back before the
    // checks, so that the fake prompt does not answer for other tests.
    const SceneHooks saved = gSceneHooks;
    gSceneHooks.promptText = [](const char* question, std::string& answer) {
        gQuestion = question;
        answer = "y";
        return 1;
    };
    int status = -1;
    readFacesFile(rawPath_.c_str(), &gFacesModel, &gFacesContainer, &status);
    ASSERT_EQ(status, 0);
    gSliceState = FacesSliceState();
    gSliceState.unslicedSource = rawPath_;
    gQuestion.clear();
    int loadFailed = -1;
    confirmSliceFailure(kSliceFailed, &loadFailed);
    gSceneHooks = saved;
    EXPECT_EQ(gQuestion.rfind("Error: Unsliced faces file~failed to slice.", 0), 0u) << gQuestion;
    EXPECT_EQ(loadFailed, 0) << "a typed \"y\" proceeds";
    EXPECT_NE(gFacesModel, nullptr);
}

// Loading by name sees the unsliced flag, runs the slicer and reads its output as the model. The
// header bit is therefore clear on the loaded model, while unslicedSource still holds the name
// that was asked for.
TEST_F(SlicerTest, UnslicedFileLoadsThroughTheSlicer) {
    int error = -1;
    std::string name = fs::path(rawPath_).filename().string();
    ASSERT_EQ(loadModelFile(name.c_str(), 1, &error), 1);
    ASSERT_NE(gFacesModel, nullptr);
    EXPECT_EQ(gFacesModel->flags & kFaceHeaderBit1, 0u) << "the sliced copy is the model";
    EXPECT_EQ(gSliceState.unslicedSource, name);
    EXPECT_EQ(gSliceState.settled, 1);
    std::string output = slicerOutputPath();
    ASSERT_TRUE(fs::exists(output));
    EXPECT_NE(logText().find("Reading " + fs::path(output).filename().string() + "..."), std::string::npos);
    // The sliced copy lives as long as the model read from it. Its path was taken beforehand so
    // that its absence can be checked afterwards.
    freeFacesModel();
    EXPECT_EQ(gFacesModel, nullptr);
    EXPECT_FALSE(fs::exists(output)) << "freeing the model removes the sliced copy";
}

// The same failing slicer is met with both answers. Without an answer the load returns 0 with
// error 1 and no model; with "y" it returns 1 with error 0, and the model still carries the
// unsliced header bit.
TEST_F(SlicerTest, FailedSliceAtLoadAsksAndFollowsTheAnswer) {
    setenv("SLICER_MODE", "fail", 1);
    setSliceAnswerSource(scriptedAnswer);
    std::string name = fs::path(rawPath_).filename().string();

    gAnswer = "";
    gAnswerGiven = 0;
    int error = -1;
    EXPECT_EQ(loadModelFile(name.c_str(), 1, &error), 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(gFacesModel, nullptr);

    removeUnslicedCopies();
    gAnswer = "y";
    gAnswerGiven = 1;
    error = -1;
    EXPECT_EQ(loadModelFile(name.c_str(), 1, &error), 1);
    EXPECT_EQ(error, 0);
    ASSERT_NE(gFacesModel, nullptr);
    EXPECT_NE(gFacesModel->flags & kFaceHeaderBit1, 0u) << "the unsliced model is kept";
    EXPECT_EQ(gSliceState.settled, 1);
}

TEST_F(SlicerTest, ATakenNameGivesAUniqueNameBeside) {
    // Another's file (here a link) under the name: never opened, a unique name is used.
    const fs::path taken = dir_ / "tmp" / ("tmp_slice_" + std::to_string(platformProcessId()) + ".faces");
    // The link's target does not exist. Opening the taken name for writing would create
    // victim.txt, so its absence at the end shows that the link was not followed.
    fs::create_symlink(dir_ / "victim.txt", taken);
    int status = -1;
    ASSERT_EQ(runFacesSlicer(rawPath_.c_str(), 1, &status), 1);
    const std::string output = slicerOutputPath();
    EXPECT_NE(output, taken.string());
    const std::string prefix = "tmp_slice_" + std::to_string(platformProcessId()) + "_";
    EXPECT_EQ(fs::path(output).filename().string().rfind(prefix, 0), 0u) << output;
    EXPECT_FALSE(fs::exists(dir_ / "victim.txt")) << "the link was not followed";
    removeSlicerOutput();
    // The link is not the slicer's own output, so the test removes it itself.
    fs::remove(taken);
}

// The first run leaves a good output in place. If the second run kept that file, an exit status of
// 0 would make the old slice look like a fresh result; the empty directory shows that it is gone
// too.
TEST_F(SlicerTest, AStaleSliceIsNeverReadAsNew) {
    int status = -1;
    ASSERT_EQ(runFacesSlicer(rawPath_.c_str(), 1, &status), 1);
    ASSERT_FALSE(readText(slicerOutputPath()).empty());
    // The slicer now exits 0 without writing: the run fails and leaves nothing behind.
    setenv("SLICER_MODE", "empty", 1);
    EXPECT_EQ(runFacesSlicer(rawPath_.c_str(), 1, &status), 0);
    EXPECT_EQ(status, kSliceFailed);
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// ---------------------------------------------------------------- slicing at the planes

TEST_F(SlicerTest, AFailedReSliceKeepsThePlanesAndTheModel) {
    FacesFileDescription sliced;
    // The info line of a sliced file names its unsliced source after the bar. The loader takes
    // unslicedSource from it, which is what lets arbitrary slicing be switched on later although
    // the loaded file is already sliced.
    sliced.info = "*Unsliced|" + rawPath_;
    writeFaces("sliced.faces", sliced);
    makeCycle({"sliced.faces"});
    int error = -1;
    ASSERT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
    ASSERT_EQ(gSliceState.unslicedSource, rawPath_);
    ASSERT_EQ(isArbitrarySlicingOn(), 0);

    // On: the slicer runs and its output becomes the model.
    onArbitrarySlicing(1);
    ASSERT_EQ(isArbitrarySlicingOn(), 1) << slot(1);
    ASSERT_TRUE(fs::exists(slicerOutputPath()));
    // The pointer and a full copy of the cuts are kept so that a failed re-slice can be shown to
    // leave the same model object and the earlier planes, not merely equal replacements.
    const Face* model = gFacesModel;
    const GridCutState before = gGridCut;

    // A stand-in that exits 0 without writing: the re-slice fails; planes and model stay.
    setenv("SLICER_MODE", "empty", 1);
    // The setter takes a model coordinate, whereas gGridCut holds offsets from the centre. A cut
    // at the centre is thus offset 0 and reaches the slicer as 0.000000.
    setFacesSliceMinX(gModelBounds.center[0]);
    EXPECT_EQ(gFacesModel, model);
    EXPECT_DOUBLE_EQ(gGridCut.lower[0], before.lower[0]);
    EXPECT_EQ(gGridCut.lowerIndex[0], before.lowerIndex[0]);

    // A good re-slice passes the plane, normalised, and reads the new model.
    setenv("SLICER_MODE", "copy", 1);
    setFacesSliceMinX(gModelBounds.center[0]);
    // Only non-null is checked, since a newly read model may be given the address of the old one.
    EXPECT_NE(gFacesModel, nullptr);
    std::vector<std::string> args = arguments();
    ASSERT_EQ(args.size(), 11u);
    EXPECT_EQ(args[5].rfind("0.000000,", 0), 0u) << args[5];
    EXPECT_EQ(args[10], " ");

    // Off: the sliced file again.
    onArbitrarySlicing(0);
    EXPECT_EQ(isArbitrarySlicingOn(), 0);
    EXPECT_NE(gFacesModel, nullptr);
}

// A peer never starts a program here: its cuts and its chair switch on an unsliced model,
// which would run the slicer, are refused and said; the stand-in is not called and the
// planes stay. The same file read as the user's own slices again.
TEST_F(SlicerTest, APeersCutOnAnUnslicedModelRunsNoProgram) {
    const std::string name = fs::path(rawPath_).filename().string();
    makeCycle({name.c_str()});
    int error = -1;
    ASSERT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
    ASSERT_EQ(isArbitrarySlicingOn(), 1) << slot(1);
    ASSERT_TRUE(fs::exists(dir_ / "args.txt")) << "the load ran the stand-in";
    // The load has already written the record. With it deleted, the file's mere existence later on
    // means that the slicer was run again.
    fs::remove(dir_ / "args.txt");

    const GridCutState before = gGridCut;
    // Cuts at 30 and 70 percent of the range are well away from the full-range planes, so applying
    // either by mistake would show.
    const double low = gModelBounds.minimum[0] + 0.3 * gModelBounds.range[0];
    const double high = gModelBounds.minimum[0] + 0.7 * gModelBounds.range[0];
    const fs::path vue = dir_ / "peer.vue";
    // The axes line is a setting that needs no slicer and proves that the rest of the view still
    // gets through. The stream prints six significant digits, so the cut values must be short
    // enough to survive the 1e-6 comparison at the end.
    std::ofstream(vue) << "xmincutdata " << low << "\nxmaxcutdata " << high << "\nchairmode 1\naxes 0\n";
    gDisplaySettings.axes = 1;
    clearMessages();
    // The file comes from a peer over the link, as a connected viewer applies it.
    testsupport::SyncLinkPorts ports;
    ASSERT_TRUE(ports.choose());
    gSyncState = 2;
    initSyncSocket();
    int failure = 0;
    // The peer is played by plain sockets: one listens on ports.peer before connectSync is called,
    // and a second connects to ports.listen and sends the encoded blocks.
    const int peerListen = platformTcpListen(ports.peer, &failure);
    ASSERT_GE(peerListen, 0);
    connectSync();
    ASSERT_EQ(gSyncState, 1);
    std::string connectError;
    const int peer = platformTcpConnect("127.0.0.1", ports.listen, nullptr, &connectError, "127.0.0.1");
    ASSERT_GE(peer, 0) << connectError;
    std::vector<std::string> blocks;
    ASSERT_TRUE(encodeSyncFile(readText(vue), &blocks));
    for (const std::string& block : blocks) ASSERT_TRUE(platformSocketSend(peer, block.data(), block.size()));
    int found = 0;
    bool applied = false;
    // Delivery over the socket takes an unknown time, so the input is polled every 10 ms for up to
    // about 5 seconds, and the loop ends as soon as a file has been applied.
    for (int waited = 0; waited < 5000 && !applied; waited += 10) {
        applied = pollSocketSyncInput(&found) == 1;
        if (!applied) platformSleepMilliseconds(10);
    }
    // The link, sockets and port settings are released before the checks, because a failed ASSERT
    // leaves the test at once.
    disconnectSocketSync();
    platformSocketClose(peer);
    platformSocketClose(peerListen);
    testsupport::SyncLinkPorts::clearEnvironment();
    ASSERT_TRUE(applied) << "the peer's file was applied";
    EXPECT_FALSE(fs::exists(dir_ / "args.txt")) << "the slicer ran for the peer";
    EXPECT_DOUBLE_EQ(gGridCut.lower[0], before.lower[0]);
    EXPECT_DOUBLE_EQ(gGridCut.upper[0], before.upper[0]);
    EXPECT_EQ(gDisplaySettings.chairmode, 0);
    EXPECT_EQ(gDisplaySettings.axes, 0) << "the rest of the view passes";
    const VueReadContext* read = getVueReadContext();
    ASSERT_NE(read, nullptr);
    // The two cut lines and the chair line are refused together, and the reader gathers them into
    // a single message.
    ASSERT_EQ(read->refusals.size(), 1u) << "said once for the three";
    EXPECT_EQ(read->refusals[0].rfind("The peer's cuts are not applied", 0), 0u) << read->refusals[0];

    int status = 1;
    // The very same file is read again, now on the user's command. The result differs only through
    // who asked, so this also proves that the file's cuts were valid.
    readVueFile(vue.string().c_str(), 0, 0, &status, VueRequester::Command);
    EXPECT_TRUE(fs::exists(dir_ / "args.txt")) << "the user's own cuts slice the model";
    EXPECT_NEAR(gGridCut.lower[0] + gModelBounds.center[0], low, 1e-6);
}

TEST_F(SlicerTest, ArbitrarySlicingRefusalsSetTheToggleBack) {
    // A plain sliced faces file names no unsliced source.
    writeFaces("plain.faces", FacesFileDescription());
    makeCycle({"plain.faces"});
    int error = -1;
    ASSERT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
    onArbitrarySlicing(1);
    EXPECT_EQ(slot(1), "Error: Unsliced faces file~name not found in header.");
    EXPECT_EQ(isArbitrarySlicingOn(), 0);

    // The unsliced file itself (slicing disabled): it cannot be switched off.
    setenv("SV_DISABLE_SLICE", "1", 1);
    std::ofstream(dir_ / "args.txt") << "";
    makeCycle({fs::path(rawPath_).filename().c_str()});
    ASSERT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
    EXPECT_EQ(readText(dir_ / "args.txt"), "") << "SV_DISABLE_SLICE never runs the slicer";
    // An unsliced model counts as arbitrarily sliced even when no slicer ran, so the toggle is on
    // after the load and has to return to on when switching it off is refused.
    EXPECT_EQ(isArbitrarySlicingOn(), 1);
    clearMessages();
    onArbitrarySlicing(0);
    EXPECT_EQ(slot(1), "Error: Cannot disable~arbitrary slicing on~unsliced faces files.");
    EXPECT_EQ(isArbitrarySlicingOn(), 1);
    // TearDown does not clear this variable, so it is removed here to keep slicing enabled for
    // whatever runs next in the process.
    unsetenv("SV_DISABLE_SLICE");
}

TEST_F(SlicerTest, FrontSlicesOfAnUnslicedFileMovePlanesByTheRealStep) {
    FacesFileDescription sliced;
    sliced.info = "*Unsliced|" + rawPath_;
    writeFaces("sliced.faces", sliced);
    makeCycle({"sliced.faces"});
    int error = -1;
    ASSERT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
    setupModelRanges(1, 0);
    // No window is opened in this test, so the records are created by hand. The front-slice
    // command needs one, as its cutSide tells which plane faces the viewer: with 0 on x the lower
    // plane is moved.
    allocWindowRecords();
    gMainWindowId = kMainWindowId;
    onArbitrarySlicing(1);
    ASSERT_EQ(isArbitrarySlicingOn(), 1) << slot(1);
    getWindowRecord(kMainWindowId)->cutSide[0] = 0;
    // One front slice is a twentieth of the data's range along the axis, so a range of 1000 gives
    // steps of 50.
    const double step = (gDataCutRanges.upper[0] - gDataCutRanges.lower[0]) / 20.0;
    const double lower = gGridCut.lower[0];
    std::ofstream(dir_ / "args.txt") << "";
    removeFrontSliceX();
    EXPECT_NEAR(gGridCut.lower[0], lower + step, 1e-9);
    EXPECT_EQ(arguments().size(), 11u) << "the file is sliced again";
    EXPECT_EQ(slot(1), "X front slice removed");

    // A move past the upper plane beeps and changes nothing.
    setSliceMin(0, gGridCut.upper[0] + gModelBounds.center[0] - step / 2);
    // The lower plane now stands half a step below the upper one. A whole step would carry it half
    // a step beyond, so the command must beep and leave it alone.
    const double before = gGridCut.lower[0];
    const int beeps = platformBeepCount();
    removeFrontSliceX();
    EXPECT_EQ(platformBeepCount(), beeps + 1);
    EXPECT_DOUBLE_EQ(gGridCut.lower[0], before);
    // The hand-made window records are global and would otherwise outlive this test.
    gWindowRecords.clear();
}

// Without reset from a model sliced from its unsliced source to a plain model of the same box
// with more cells along x: the cut that stood on the old lattice moves onto the new one.
TEST_F(SlicerTest, WithoutResetFromASlicedModelToAPlainOneTheCutsMoveOntoTheNewSteps) {
    // Six columns give seven nodes along x, against five nodes in the model that the slicer
    // delivers.
    FacesFileDescription plain;
    plain.columns = 6;
    writeFaces("plain.faces", plain);
    const std::string raw = fs::path(rawPath_).filename().string();
    makeCycle({raw.c_str(), "plain.faces"});
    int error = -1;
    ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error));
    setupModelRanges(1, 0);
    ASSERT_EQ(1, gSliceState.settled) << "the first model is the slicer's copy";
    ASSERT_EQ(5, gGridCut.nodeCount[0]);
    // The lower x cut on the second node of five: x = 250.
    gGridCut.lowerIndex[0] = 2;
    // The index and the place are set separately and have to agree: node 2 of five over 0 to 1000
    // lies at (2 - 1) x 250.
    setSliceMin(0, 250.0);

    showNextFileNoReset();
    ASSERT_EQ("plain.faces", gFileCycle->modelFile()) << logText();
    // The slicing state must not carry over: the plain file was never sliced here, so its cuts
    // belong on its own nodes.
    ASSERT_EQ(0, gSliceState.settled);
    ASSERT_EQ(7, gGridCut.nodeCount[0]);
    // 250 lies halfway between the second and third of seven nodes: it goes up to the third.
    EXPECT_EQ(3, gGridCut.lowerIndex[0]);
    // The new spacing is 1000 / 6, about 166.7, and 250 is 1.5 of these from the start. Rounding
    // up gives two steps, which is node 3 at 333.3. The centre is added back because the cut is
    // stored relative to it.
    EXPECT_NEAR(1000.0 / 3.0, gGridCut.lower[0] + gModelBounds.center[0], 1e-6);
    EXPECT_NEAR(1000.0 / 6.0, gGridCut.step[0], 1e-9);
}
