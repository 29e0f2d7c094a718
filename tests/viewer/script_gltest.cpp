// Script files in the viewer's windows: dumps written under a preset name, cycling and its
// end, unknown keywords, sleeps, the pre-scan's refusal, "interrupt" and its resume, Escape
// from the real keyboard (XTest), and vue files applied frame by frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/events.h"
#include "support/gl_window_fixture.h"
#include "support/integer_readings.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "tools/lib/scatter_writer.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"
#include "viewer/state/script.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_data_files.h"
#include "viewer/state/vue_reader.h"

namespace {

namespace fs = std::filesystem;

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("300x200+100+100", "310x900+900+0"));
        installOffscreenRendering();
        // The program has set up its first model before any script runs: that first set-up
        // starts the run without a script, and must not end the one a test starts.
        setupModelRanges(0, 0);
        gScriptState = ScriptState();
        gDisplaySettings = DisplaySettings();
        gVueApplyHooks = VueApplyHooks();
        gVueApplyHooks.menusExist = []() { return 0; };
        gVueOptionList.clear();
        clearMessages();
    }
    void TearDown() override {
        gScriptState = ScriptState();
        gScriptName.clear();
        gOutputSettings.presetName.clear();
        gVueApplyHooks = VueApplyHooks();
        removeOutputTempDirectory();
        testsupport::closeViewerWindows();
    }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir_.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Chooses the script and runs it from its start.
    void run(const std::string& text) {
        gScriptState.path = write("run.script", text);
        runScript(1);
    }
    static float azimuth() { return getWindowRecord(gMainWindowId)->azimuth; }
    // The keys of the real keyboard go to the main model window.
    static void focusMainWindow() {
        platformShowWindow(getWindowHandle(gMainWindowId));
        platformFocusWindow(getWindowHandle(gMainWindowId));
        testsupport::drainMessages();
    }

    testsupport::ScratchDir dir_;
};

TEST_F(ScriptTest, DumpsAreWrittenUnderThePresetNameAndTheScriptEndsWithoutCycling) {
    gDisplaySettings.outputformat = kFormatSgi;
    const std::string shot = dir_.file("shot.rgb");
    const std::string later = dir_.file("later.rgb");
    run("scriptcycle 0\nautoscreendump 1\nscreendumpfile " + shot + "\nautoscreendump 0\nscreendumpfile " + later + "\n");
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::file_size(shot), 512u) << "an SGI header and pixels";
    unsigned char magic[2] = {0, 0};
    std::ifstream(shot, std::ios::binary).read(reinterpret_cast<char*>(magic), 2);
    EXPECT_EQ(0x01, magic[0]);
    EXPECT_EQ(0xDA, magic[1]);
    // With dumps off the name is only kept for the next output.
    EXPECT_FALSE(fs::exists(later));
    EXPECT_EQ(later, gOutputSettings.presetName);
    // The script ended: nothing to run or resume, the switches back to their start.
    EXPECT_TRUE(gScriptState.path.empty());
    EXPECT_EQ(0, gScriptState.running);
    EXPECT_EQ(1, gScriptState.cycle);
    EXPECT_EQ(0, gScriptState.autoScreenDump);
}

TEST_F(ScriptTest, VueFramesApplyInOrderAndInterruptResumesAtTheNextLine) {
    const std::string a = write("a.vue", "# Version: 8.0\n\nazimuth 10\n");
    const std::string b = write("b.vue", "# Version: 8.0\n\nazimuth 20\n");
    run("vuefile " + a + "\ninterrupt\nvuefile " + b + "\ninterrupt\n");
    EXPECT_FLOAT_EQ(10.0f, azimuth());
    EXPECT_EQ(1, gScriptState.interrupted);
    EXPECT_EQ(2, gScriptLine);
    runScript(0);
    EXPECT_FLOAT_EQ(20.0f, azimuth());
    EXPECT_EQ(4, gScriptLine);
    // A resume that meets the end before reading any line ends the script.
    runScript(0);
    EXPECT_TRUE(gScriptState.path.empty());
    // Without "scriptcycle" the script starts again from its first line...
    run("interrupt\nvuefile " + a + "\n");
    EXPECT_EQ(1, gScriptLine);
    runScript(0);
    EXPECT_FLOAT_EQ(10.0f, azimuth());
    EXPECT_EQ(1, gScriptLine) << "wrapped round to the interrupt";
    EXPECT_EQ(1, gScriptState.interrupted);
    // ...and with "scriptcycle 0" it ends after its last line.
    run("scriptcycle 0\ninterrupt\nvuefile " + b + "\n");
    EXPECT_EQ(1, gScriptState.interrupted);
    runScript(0);
    EXPECT_FLOAT_EQ(20.0f, azimuth());
    EXPECT_TRUE(gScriptState.path.empty());
    // An unreadable vue file is reported and the script goes on.
    run("scriptcycle 0\nvuefile " + dir_.file("missing.vue") + "\nvuefile " + b + "\n");
    EXPECT_FLOAT_EQ(20.0f, azimuth());
    // Its frame is drawn all the same: a script whose only frame cannot be read leaves the
    // model on the screen, not the start-up picture.
    gFrameDrawn = 0;
    run("scriptcycle 0\nvuefile " + dir_.file("missing.vue") + "\n");
    EXPECT_EQ(1, gFrameDrawn);
}

TEST_F(ScriptTest, UnknownKeywordsEndTheScriptWithTheirMessage) {
    run("sleep 0\nScriptCycle 0\nsleep 0\n");
    EXPECT_TRUE(gScriptState.path.empty());
    EXPECT_EQ(0, gScriptState.running);
    EXPECT_EQ(0, gScriptState.interrupted);
    EXPECT_EQ(2, gScriptLine);
    // A line longer than the format's 259 characters ends it too, instead of being split.
    run("scriptcycle 0\nvuefile " + std::string(300, 'x') + "\ninterrupt\n");
    EXPECT_TRUE(gScriptState.path.empty());
    EXPECT_EQ(0, gScriptState.interrupted);
}

TEST_F(ScriptTest, SleepWaitsItsSeconds) {
    const auto start = std::chrono::steady_clock::now();
    run("scriptcycle 0\nsleep 2\n");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 2.0);
    EXPECT_EQ(2, gScriptState.sleepSeconds);
}

// An integer value is read by the one rule of integer settings: letters after its digits
// are passed over, a real, a number beyond an int, a word, inf, nan or no value is refused
// with the script and the line, and the line is without effect.
TEST_F(ScriptTest, IntegerValuesPassOverLettersAndRefuseRealsWithTheScriptAndLine) {
    struct Case {
        const char* value;
        int kept;          // the minimum frame time the script leaves
        const char* why;   // the refusal's reason; null when nothing is refused
    };
    const Case cases[] = {
        {"3", 3, nullptr},
        {"3x", 3, nullptr},
        {"3.9", 2, "not a whole number"},
        {"3e2", 2, "not a whole number"},
        {"99999999999", 2, "above 2147483647"},
        {"fast", 2, "not a number"},
        {"inf", 2, "not a finite number"},
        {"nan", 2, "not a finite number"},
        {"", 2, "no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        clearMessages();
        showMessageBox(" ", 0);
        run(std::string("minframetime 2\nminframetime ") + c.value + "\ninterrupt\n");
        EXPECT_EQ(1, gScriptState.interrupted);
        EXPECT_EQ(c.kept, gScriptState.savedMinFrameTime);
        const std::string refusal = c.why == nullptr ? std::string(" ")
                                                     : std::string("Script value refused: minframetime") +
                                                           (*c.value != '\0' ? " " : "") + c.value + "~" + c.why +
                                                           "~(file " + gScriptState.path + ", line 2)";
        EXPECT_EQ(refusal, shownMessageText());
    }
}

// An integer reads alike in a script and in a -v option: outer blanks and letters after the
// digits are passed over, and a real or a number beyond an int is refused in the same words,
// naming the bound it passes as written.
TEST_F(ScriptTest, AnIntegerReadsAlikeInAScriptAndInAVueOption) {
    const std::string vuePath = write("model.vue", "# Version: 8.0\n");
    for (const testsupport::IntegerReading& c : testsupport::kIntegerReadings) {
        SCOPED_TRACE(std::string("'") + c.typed + "'");
        const int kept = c.why == nullptr ? c.value : 2;

        clearMessages();
        showMessageBox(" ", 0);
        run(std::string("minframetime 2\nminframetime ") + c.typed + "\ninterrupt\n");
        EXPECT_EQ(kept, gScriptState.savedMinFrameTime) << "script";
        const std::string script = shownMessageText();
        if (c.why == nullptr) {
            EXPECT_EQ(" ", script);
        } else {
            EXPECT_EQ(std::string("Script value refused: minframetime ") + c.typed + "~" + c.why + "~(file " +
                          gScriptState.path + ", line 2)",
                      script);
        }

        gAnimImageOutput.start = 2;
        clearMessages();
        gVueOptionList = {{"animoutindex", c.typed}};
        readVueFile(vuePath.c_str(), 0, 1, nullptr);
        gVueOptionList.clear();
        EXPECT_EQ(kept, gAnimImageOutput.start) << "-v option";
        const std::string option = postedMessageText(2);
        if (c.why == nullptr) {
            EXPECT_EQ(std::string::npos, option.find("refused")) << option;
        } else {
            EXPECT_NE(std::string::npos, option.find(std::string("~") + c.why + "~(-v option)")) << option;
        }
    }
}

// A refused value does not stop the script: its frame still comes, and says the refusal in
// place of its name; a refused switch stays as it was, a word switches it off.
TEST_F(ScriptTest, ARefusedValueIsSaidByTheNextFrameAndTheScriptGoesOn) {
    const std::string a = write("a.vue", "# Version: 8.0\n\nazimuth 10\n");
    clearMessages();
    const auto start = std::chrono::steady_clock::now();
    run("scriptcycle 0\nsleep 1.5\nvuefile " + a + "\nautoscreendump 1\nautoscreendump 0.5\ninterrupt\n");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0)
        << "the refused sleep waits nothing";
    EXPECT_EQ(0, gScriptState.sleepSeconds);
    EXPECT_FLOAT_EQ(10.0f, azimuth());
    EXPECT_EQ(1, gScriptState.autoScreenDump);
    EXPECT_EQ(1, gScriptState.interrupted);
    EXPECT_EQ("Script value refused: autoscreendump 0.5~not a whole number~(file " + gScriptState.path + ", line 5)",
              shownMessageText());
    // The frame said the first refusal: the log has it, not the frame's name.
    gLog = new LogFile(dir_.file("log.txt").c_str());
    run("scriptcycle 0\nsleep 1.5\nvuefile " + a + "\n");
    delete gLog;
    gLog = nullptr;
    std::ifstream logFile(dir_.file("log.txt"));
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, log.find("Script value refused: sleep 1.5\nnot a whole number\n(file " +
                                          dir_.file("run.script") + ", line 2)"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("vue file: a.vue")) << log;
    run("autoscreendump 1\nautoscreendump off\ninterrupt\n");
    EXPECT_EQ(0, gScriptState.autoScreenDump);
    // A frame whose vue file refuses a value of its own says both, a line each, each keeping
    // its start (what was refused) and its end (the file and line); the log keeps the script's
    // refusal whole.
    const std::string bad = write("bad.vue", "# Version: 8.0\n\nazimuth 400\n");
    clearMessages();
    gLog = new LogFile(dir_.file("both.txt").c_str());
    run("scriptcycle 0\nsleep 1.5\nvuefile " + bad + "\n");
    delete gLog;
    gLog = nullptr;
    const std::string both = shownMessageText();
    EXPECT_EQ(0u, both.find("Script value refuse")) << both;
    EXPECT_NE(std::string::npos, both.find("run.script, line 2)~Vue value refuse")) << both;
    const std::string end = "bad.vue, line 3)";
    ASSERT_GE(both.size(), end.size()) << both;
    EXPECT_EQ(both.size() - end.size(), both.rfind(end)) << both;
    std::ifstream bothFile(dir_.file("both.txt"));
    const std::string bothLog((std::istreambuf_iterator<char>(bothFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, bothLog.find("Script value refused: sleep 1.5 not a whole number (file " +
                                              dir_.file("run.script") + ", line 2)"))
        << bothLog;
}

TEST_F(ScriptTest, ThePreScanNeedsAValueOnEveryLineBeforeTheFirstModel) {
    const std::string model = write("model.faces", "not read by the pre-scan\n");
    gScriptName = write("bad.script", "interrupt\nfacesfile " + model + "\n");
    // What the prompt line says goes to the log too.
    gLog = new LogFile(dir_.file("log.txt").c_str());
    EXPECT_EQ(0, openScript());
    EXPECT_TRUE(gScriptName.empty());
    EXPECT_TRUE(gScriptState.path.empty());
    gScriptName = write("nomodel.script", "sleep 1\nvuefile a.vue\n");
    EXPECT_EQ(0, openScript());
    gScriptName = dir_.file("none.script");
    EXPECT_EQ(0, openScript());
    delete gLog;
    gLog = nullptr;
    std::ifstream logFile(dir_.file("log.txt"));
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, log.find("Error: no value on line 1\nof \"bad.script\".")) << log;
    EXPECT_NE(std::string::npos, log.find("Error: no model file named\nin \"nomodel.script\".")) << log;

    FileCycle* savedList = gFileCycleList;
    FileCycle* savedEntry = gFileCycle;
    gFileCycleList = nullptr;
    gFileCycle = nullptr;
    gScriptName = write("good.script", "sleep 0\nfacesfile " + model + "\nvuefile x.vue\n");
    EXPECT_EQ(1, openScript());
    ASSERT_NE(nullptr, gFileCycle);
    EXPECT_EQ("model.faces", gFileCycle->modelFile());
    EXPECT_EQ(1, gScriptState.running);
    EXPECT_EQ(gScriptName, gScriptState.path);
    delete gFileCycleList;
    gFileCycleList = savedList;
    gFileCycle = savedEntry;
}

// A line past the format's limit is said at the first scan, with the script and the line,
// not cut and its cut name looked for; a quoted name with a blank, and a bare one, are the
// model's whole name.
TEST_F(ScriptTest, ThePreScanSaysALineTooLongAndTakesQuotedNamesWhole) {
    const std::string model = write("my model.faces", "not read by the pre-scan\n");
    const std::string longName = dir_.file(std::string(300, 'x') + ".faces");
    gLog = new LogFile(dir_.file("log.txt").c_str());
    gScriptName = write("long.script", "sleep 0\nfacesfile " + longName + "\nvuefile x.vue\n");
    EXPECT_EQ(0, openScript());
    EXPECT_TRUE(gScriptName.empty());
    delete gLog;
    gLog = nullptr;
    std::ifstream logFile(dir_.file("log.txt"));
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, log.find("Script line too long:\n" + dir_.file("long.script") + " line 2")) << log;
    EXPECT_EQ(std::string::npos, log.find("cannot be found")) << log;

    FileCycle* savedList = gFileCycleList;
    FileCycle* savedEntry = gFileCycle;
    for (const std::string& line : {"facesfile \"" + model + "\"", "facesfile " + model + "  "}) {
        SCOPED_TRACE(line);
        gFileCycleList = nullptr;
        gFileCycle = nullptr;
        gScriptName = write("blank.script", line + "\nvuefile x.vue\n");
        EXPECT_EQ(1, openScript());
        ASSERT_NE(nullptr, gFileCycle);
        EXPECT_EQ("my model.faces", gFileCycle->modelFile());
        delete gFileCycleList;
    }
    gFileCycleList = savedList;
    gFileCycle = savedEntry;
}

// The names of vue frames and screen dumps are taken whole, quoted or bare, blanks and all.
TEST_F(ScriptTest, FramesAndDumpsNamedWithABlankAreTakenWhole) {
    gDisplaySettings.outputformat = kFormatSgi;
    const std::string a = write("my view.vue", "# Version: 8.0\n\nazimuth 10\n");
    const std::string b = write("other view.vue", "# Version: 8.0\n\nazimuth 20\n");
    const std::string shot = dir_.file("my shot.rgb");
    run("scriptcycle 0\nvuefile \"" + a + "\"\ninterrupt\nvuefile " + b + "\nautoscreendump 1\nscreendumpfile \"" +
        shot + "\"\n");
    EXPECT_FLOAT_EQ(10.0f, azimuth()) << "the quoted name";
    runScript(0);
    EXPECT_FLOAT_EQ(20.0f, azimuth()) << "the bare name";
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_FALSE(fs::exists(dir_.file("my"))) << "no part of a name is taken for the whole";
}

TEST_F(ScriptTest, EscapeFromTheKeyboardInterruptsAndKeepsThePosition) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    focusMainWindow();
    const std::string a = write("a.vue", "# Version: 8.0\n\nazimuth 30\n");
    {
        testsupport::UserThread keys([&] {
            testsupport::waitUntil([&] { return gScriptLine >= 3; }, 5000);
            user.tapKey("Escape");
        });
        run("vuefile " + a + "\nsleep 0\nsleep 0\n");
        keys.join();
    }
    EXPECT_EQ(1, gScriptState.interrupted);
    EXPECT_EQ(0, gScriptState.running);
    EXPECT_FALSE(gScriptState.path.empty()) << "kept for a resume";
    EXPECT_FLOAT_EQ(30.0f, azimuth());
}

TEST_F(ScriptTest, SpaceRightAndLeftFromTheKeyboardPauseAndStepOverSettingLinesToFrames) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    focusMainWindow();
    std::string lines;
    for (int frame = 1; frame <= 4; ++frame) {
        const std::string vue = write("f" + std::to_string(frame) + ".vue",
                                      "# Version: 8.0\n\nazimuth " + std::to_string(frame * 10) + "\n");
        // The first frame waits a second: the pause arrives while it shows.
        lines += "vuefile " + vue + (frame == 1 ? "\nsleep 1\n" : "\nsleep 0\nminframetime 0\n");
    }
    // The azimuth each key press left, read on the user's side once it settled.
    std::vector<float> seen;
    bool settled = true;
    {
        testsupport::UserThread keys([&] {
            auto settle = [&](float expected) {
                settled = testsupport::waitUntil([&] { return azimuth() == expected; }, 5000) && settled;
                testsupport::XTestDriver::pause(300);
                seen.push_back(azimuth());
            };
            settle(10.0f);
            user.tapKey("space");   // paused before the second frame, once the sleep is over
            testsupport::XTestDriver::pause(1500);
            seen.push_back(azimuth());
            user.tapKey("Right");   // the second frame
            settle(20.0f);
            user.tapKey("Right");   // over "sleep 0" and "minframetime 0" to the third
            settle(30.0f);
            user.tapKey("Left");    // back to the second
            settle(20.0f);
            user.tapKey("Escape");
        });
        run(lines);
        keys.join();
    }
    EXPECT_TRUE(settled);
    EXPECT_EQ((std::vector<float>{10.0f, 10.0f, 20.0f, 30.0f, 20.0f}), seen)
        << "paused, each arrow shows one frame and stays there";
    EXPECT_EQ(1, gScriptState.interrupted);
}

}  // namespace

// A data model line loads the file with the fields its frame names ("zfield" before the next
// frame line); the same file already shown with those fields is not loaded again, and shown
// with others it is. The pre-scan takes the first model's fields for the start-up's load.
TEST_F(ScriptTest, DataModelLinesLoadTheFieldsTheirFrameNames) {
    const SceneHooks savedScene = gSceneHooks;
    const ScatterHooks savedScatter = gScatterHooks;
    installScatterHooks();
    tools::ScatterFilePlan plan;
    plan.lines = 2;
    plan.pointsPerLine = 5;
    plan.zColumns = 2;
    const std::string wells = dir_.file("wells.dat");
    ASSERT_TRUE(tools::writeScatterFile(wells, plan));
    const std::string a = write("a.vue", "# Version: 8.0\n\nazimuth 10\n");
    const std::string frame = "scatfile " + wells + "\nzfield \"z2\"\nsleep 0\nvuefile " + a + "\ninterrupt\n";
    const std::string text = frame + frame + "scatfile " + wells + "\nzfield z\nvuefile " + a + "\nscriptcycle 0\n";

    FileCycle* savedList = gFileCycleList;
    FileCycle* savedEntry = gFileCycle;
    gFileCycleList = nullptr;
    gFileCycle = nullptr;
    gScriptName = write("data.script", text);
    ASSERT_EQ(1, openScript());
    EXPECT_EQ("\"z2\" ", gDataFieldSelection.zFields) << "the first model's fields, for the start-up's load";
    gDataFieldSelection = DataFieldSelection();

    run(text);
    ASSERT_NE(nullptr, gPrimaryDataFile);
    EXPECT_EQ(std::vector<std::string>{"z2"}, dataFileZFieldNames(gPrimaryDataFile));
    EXPECT_FLOAT_EQ(10.0f, azimuth());
    // A mark a load would not keep.
    gPrimaryDataFile->shownFlag = 0;
    runScript(0);
    ASSERT_NE(nullptr, gPrimaryDataFile);
    EXPECT_EQ(0, gPrimaryDataFile->shownFlag) << "the file shown with the fields asked for stays";
    runScript(0);
    ASSERT_NE(nullptr, gPrimaryDataFile);
    EXPECT_EQ(std::vector<std::string>{"z"}, dataFileZFieldNames(gPrimaryDataFile)) << "loaded again with z";
    EXPECT_TRUE(gDataFieldSelection.zFields.empty()) << "the choice is used up by the load";

    unloadPrimaryModel(1);
    delete gFileCycleList;
    gFileCycleList = savedList;
    gFileCycle = savedEntry;
    gSceneHooks = savedScene;
    gScatterHooks = savedScatter;
}

// A running script has nobody to ask: a model line that would replace the edited primary
// data file, a vue file that drops an edited secondary one ("dataeditfile null") and "quit"
// each leave the data set with its edit, end the script and say why.
TEST_F(ScriptTest, EditedDataSetsOutliveTheScriptLinesThatWouldDropThem) {
    const SceneHooks savedScene = gSceneHooks;
    const ScatterHooks savedScatter = gScatterHooks;
    installScatterHooks();
    setExitEndHook([](int) { throw std::runtime_error("the program ended"); });
    tools::ScatterFilePlan plan;
    plan.lines = 2;
    plan.pointsPerLine = 5;
    for (const char* name : {"wells.dat", "other.dat", "extra.dat"}) ASSERT_TRUE(tools::writeScatterFile(dir_.file(name), plan));
    const std::string dropping = write("null.vue", "# Version: 8.0\n\ndataeditfile null\n");
    struct Case {
        const char* what;
        std::string line;
        bool secondary;  // the edited data set is a secondary one (else the primary)
        std::string message;
    };
    const Case cases[] = {
        {"a model line", "scatfile " + dir_.file("other.dat"), false,
         "Data file \"wells.dat\" has~unsaved edits: the models~stay loaded."},
        {"a vue file", "vuefile " + dropping, true, "Data file \"extra.dat\" has~unsaved edits and stays~loaded."},
        {"quit", "quit", false, "Data file \"wells.dat\" has~unsaved edits: the models~stay loaded."},
    };
    FileCycle* savedList = gFileCycleList;
    FileCycle* savedEntry = gFileCycle;
    for (const Case& c : cases) {
        gFileCycleList = nullptr;
        gFileCycle = nullptr;
        clearMessages();
        // The first frame shows wells.dat; the line of the case comes after the interrupt.
        run("scatfile " + dir_.file("wells.dat") + "\ninterrupt\n" + c.line + "\n");
        ASSERT_NE(nullptr, gPrimaryDataFile) << c.what;
        Model* edited = gPrimaryDataFile;
        if (c.secondary) {
            int status = 0;
            std::string failure;
            edited = addDataFile(dir_.file("extra.dat").c_str(), 0, 0, status, failure);
            ASSERT_NE(nullptr, edited) << c.what << ": " << failure;
        }
        auto* data = dynamic_cast<ModelData*>(edited);
        const double lift[3] = {0.0, 0.0, 25.0};
        data->movePoint(ModelData::pointAt(data->lineAt(0), 0), lift, 1, nullptr);
        ASSERT_EQ(1, data->editStatus) << c.what;

        EXPECT_NO_THROW(runScript(0)) << c.what;
        EXPECT_EQ(0, gScriptState.running) << c.what << ": the script ends";
        EXPECT_EQ(1, data->editStatus) << c.what;
        EXPECT_NE(nullptr, gDataFileList != nullptr ? gDataFileList->findByFileName(data->fullPath.c_str()) : nullptr)
            << c.what << ": the data set was dropped";
        EXPECT_EQ(edited == gPrimaryDataFile, !c.secondary) << c.what;
        ASSERT_NE(nullptr, gFileCycle);
        EXPECT_EQ("wells.dat", gFileCycle->modelFile()) << c.what << ": the cycle shows the model loaded";
        EXPECT_EQ(c.message, shownMessageText()) << c.what;

        unloadAllModels();
        unloadPrimaryModel(1);
        delete gFileCycleList;
    }
    gFileCycleList = savedList;
    gFileCycle = savedEntry;
    setExitEndHook(nullptr);
    gSceneHooks = savedScene;
    gScatterHooks = savedScatter;
}
