// Black-box runs of quarry with scripts and vue options: a saved view restores whole (a
// script applies a vue file, -vo writes the state, and the state written read back and
// written again is the same), and "quit 1" among the -v options ends a start with status 0
// before any later keyword applies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/scatter_writer.h"
#include "grid3d_support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quoted;
using testsupport::readAll;

// The words of a value, numbers in one form ("100" and "100.000000" alike).
std::string normalised(const std::string& value) {
    std::istringstream in(value);
    std::string word, out;
    while (in >> word) {
        char* end = nullptr;
        const double number = std::strtod(word.c_str(), &end);
        if (end != word.c_str() && *end == '\0') {
            std::ostringstream form;
            form << number;
            word = form.str();
        }
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

// Keyword to normalised value of every line that holds one (the first of each keyword).
std::map<std::string, std::string> entries(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word, value;
        if (!(fields >> word) || word[0] == '#') continue;
        std::getline(fields >> std::ws, value);
        out.emplace(word, normalised(value));
    }
    return out;
}

// The text without the lines that name the model or the window's geometry.
std::string withoutPlaceLines(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("#modelload", 0) == 0 || line.rfind("#win", 0) == 0) continue;
        out += line + "\n";
    }
    return out;
}

class CliScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        fs::create_directories(dir_ / "etc");
        std::string error;
        FacesFileDescription model;
        model.zones = 3;
        ASSERT_TRUE(writeFacesFile((dir_ / "model.faces").string(), model, nullptr, &error)) << error;
    }
    void TearDown() override { stop(); }

    // Starts quarry in the test folder with the arguments (shell words) and extra
    // environment words (NAME=value ...).
    void start(const std::string& arguments, const std::string& environment = "") {
        std::string command = "cd " + quoted(dir_.string()) +
                              " && exec env -u QLIHOME QUARRY_NONINTERACTIVE=1 SVHOME=" + quoted(dir_.string()) + " " +
                              environment + " " + quoted(QUARRY_BINARY) + " " + arguments + " >out.txt 2>err.txt </dev/null";
        pid_ = platformStartProcess("/bin/sh", {"sh", "-c", command});
        ASSERT_GT(pid_, 0) << platformLastProcessError();
    }
    void stop() {
        if (pid_ > 0 && platformPollProcess(pid_) == -2) platformTerminateProcess(pid_);
        pid_ = -1;
    }
    // Waits (up to a start's wait) until path holds text; "" when the program ended or time
    // ran out.
    std::string waitForFile(const fs::path& path, const std::string& text) {
        for (int round = 0; round < testsupport::kStartWaitMs / 50; ++round) {
            std::string content = readAll(path);
            if (content.find(text) != std::string::npos) return content;
            if (platformPollProcess(pid_) != -2) return std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string();
    }
    // Waits (up to a start's wait: the end comes during the start) for the program's end:
    // its status, -2 when it still runs.
    int waitForEnd() {
        int status = -2;
        for (int round = 0; round < testsupport::kStartWaitMs / 50 && (status = platformPollProcess(pid_)) == -2;
             ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return status;
    }

    // Runs a script of the model line and a vue file of view, and returns what -vo wrote to
    // out once the view's azimuth shows (the first frames may be written before it).
    std::string writtenView(const std::string& modelLine, const std::string& view, const std::string& azimuth,
                            const std::string& out) {
        std::ofstream(dir_ / (out + ".in.vue")) << view;
        std::ofstream(dir_ / (out + ".script")) << modelLine << "\nvuefile " << (dir_ / (out + ".in.vue")).string()
                                               << "\nscriptcycle 0\n";
        start(out + ".script -vo " + out);
        std::string written = waitForFile(dir_ / out, "#winysize");
        for (int round = 0; round < testsupport::kStepWaitMs / 50 && entries(written)["azimuth"] != azimuth; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            written = readAll(dir_ / out);
        }
        EXPECT_FALSE(written.empty()) << "err: " << readAll(dir_ / "err.txt");
        stop();
        return written;
    }
    // A saved view restores whole: the state written holds every keyword of view with an equal
    // value, and that state read back and written again is the same.
    void expectRestoredWhole(const std::string& modelLine, const std::string& view, const std::string& azimuth) {
        const std::string written = writtenView(modelLine, view, azimuth, "out.vue");
        ASSERT_FALSE(written.empty());
        const std::map<std::string, std::string> input = entries(view), output = entries(written);
        for (const auto& [keyword, value] : input) {
            auto found = output.find(keyword);
            ASSERT_NE(output.end(), found) << keyword << " is not written";
            EXPECT_EQ(value, found->second) << keyword;
        }
        const std::string second = writtenView(modelLine, written, azimuth, "second.vue");
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(withoutPlaceLines(written), withoutPlaceLines(second));
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
    int pid_ = -1;
};

// Every setting here differs from the viewer's start value and applies to a faces model.
const char* const kView =
    "# Version: 8.0\n\n"
    "azimuth\t\t\t40.0\ninclination\t\t30.0\nzoom\t\t\t1.5\n"
    "axes\t\t\t1\naxesrot\t\t\t0\naxespixwid\t\t3\naxeslabsize\t\t4\nlattice\t\t\t1\nlatticepixwid\t\t3\n"
    "xtickrefval\t\t5.0\nxcaptiondpy\t\t1\nycaptiondpy\t\t1\n"
    "xaxescaption\t\t\"East\"\nyaxescaption\t\t\"North ward\"\nzaxescaption\t\t\"Depth\"\n"
    "axescappixwid\t\t2\naxescapsize\t\t5\n"
    "zctstart\t\t12\nzctstep\t\t\t3\ntranslevel\t\t3\n"
    "fltoutlines\t\t0\nzoneoutlnpixwid\t\t2\nzoneoutlnrgb\t\t10 20 30\nnonproprgb\t\t1 2 3\n"
    "lightazim\t\t45.0\nlightinclin\t\t30.0\nambience\t\t0.30\nspecularity\t\t0.40\ngouraudshading\t\t0\n"
    "grd3animslice\t\t1\ngrd3animframetime\t0.5\nanimouton\t\t1\nanimoutbase\t\tframes\nanimoutindex\t\t7\n"
    "outputformat\t\t4\noutputquality\t\t50\n"
    "axesoriginrgb\t\t1 2 3\ncurs3dpixwid\t\t3\ncurswinpos\t\t10 20\nvolumefactor\t\t2.0\ninterpdist\t\t5.0\n"
    "bckgrndrgb\t\t10 10 10\nforgrndrgb\t\t200 200 200\naxesrgb\t\t\t100 100 100\n";

// A view of a 3D grid: its rendering, indicator selection, planes and cuts, the 3D cursor and
// a mark, the titles' places and the query programs. ZONES stands for the indicator file.
const char* const kGridView =
    "# Version: 8.0\n\n"
    "xmincutgrid\t\t2\nxmaxcutgrid\t\t5\nymincutgrid\t\t2\nzmaxcutgrid\t\t3\n"
    "azimuth\t\t\t50.0\n"
    "grd3render\t\t3\ngrd3trans\t\t0.25\ngrd3indicatorfile\tZONES\n"
    "grd3zone1_50\t\t010\ngrd3block1_50\t\t10\n"
    "grd3xplane\t\t1\ngrd3zplane\t\t1\ngrd3planepick\t\t1\n"
    "grd3xplanepos\t\t3\ngrd3yplanepos\t\t2\ngrd3zplanepos\t\t4\n"
    "cursor3d\t\t1\nxcursor3d\t\t40.0\nycursor3d\t\t20.0\nzcursor3d\t\t5.0\n"
    "curs3dautoints\t\t0\ncurs3dmark1\t\t1\ncurs3dmark1pos\t\t10.0 10.0 2.0\ncurs3dxytickint\t\t20.0\ncurs3dztickint\t\t2.0\n"
    "maintitle\t\t\"Grid view\"\nmaintitlepos\t\t100 900\nsubtitle\t\t\"Second line\"\n"
    "queryproglist\t\t\"Prog one\" /bin/true \\\n\t\t\t\"Two\" /bin/false\nqueryprog\t\t\"Two\"\n";

// A view of two data files: the primary one (its second Z field chosen by the script's
// "zfield" line) and a property data file to edit, each with its own display.
const char* const kDataView =
    "# Version: 8.0\n\n"
    "zfield\t\t\t\"z2\"\nshowdata\t\t1\nascdatalineids\t\t\"L1\" \\\n\t\t\t\"L3\"\nascdatalines\t\t0\n"
    "scatdatcolors\t\tZ\ndatalinetubes\t\t\"L1\"   4.5\nsymscale\t\t2.5\npointrender\t\t1\n"
    "azimuth\t\t\t60.0\n"
    "pfield\t\t\t\"poro\"\ndataeditfile\t\tSAMPLES\n"
    "wellextendcursor\t1\nwellextendid\t\t\"L2\"\n";

}  // namespace

TEST_F(CliScriptTest, ASavedDataViewRestoresWhole) {
    tools::ScatterFilePlan wells;
    wells.lines = 3;
    wells.pointsPerLine = 6;
    wells.zColumns = 2;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "wells.dat").string(), wells));
    tools::ScatterFilePlan samples;
    samples.kind = "pdat";
    samples.lines = 2;
    samples.propertyName = "poro";
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "samples.pdat").string(), samples));
    // A written view names the data file by its full path.
    std::string view = kDataView;
    view.replace(view.find("SAMPLES"), 7, (dir_ / "samples.pdat").string());
    expectRestoredWhole("scatfile " + (dir_ / "wells.dat").string() + "\nzfield \"z2\"", view, "60");
}

TEST_F(CliScriptTest, ASavedGridViewRestoresWhole) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "poro.3grd").string(), grid3d_test::gridPlan(false)));
    const std::string zones = grid3d_test::writeZones(dir_, {"Upper", "Middle", "Lower"});
    std::string view = kGridView;
    view.replace(view.find("ZONES"), 5, zones);
    expectRestoredWhole("grid3dfile " + (dir_ / "poro.3grd").string(), view, "50");
}

TEST_F(CliScriptTest, ASavedViewRestoresWhole) {
    expectRestoredWhole("facesfile " + (dir_ / "model.faces").string(), kView, "40");
}

TEST_F(CliScriptTest, QuitAmongTheOptionsEndsTheStartBeforeLaterKeywords) {
    start("model.faces -v " + quoted("quit 1") + " -v " + quoted("azimuth 40") + " -vo out.vue");
    EXPECT_EQ(0, waitForEnd());
    EXPECT_FALSE(fs::exists(dir_ / "out.vue")) << "no frame was drawn";
}

// SV_LOGGING_FILE naming a file the run reads (the model given on the command line, the data
// set a script loads, the running script itself) is never emptied for a log: each is left
// whole, standard error says once that nothing is logged, and the run loads and ends by its
// own quit.
TEST_F(CliScriptTest, ALogNamingAFileTheRunReadsLeavesItWhole) {
    tools::ScatterFilePlan wells;
    wells.lines = 2;
    wells.pointsPerLine = 4;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "wells.dat").string(), wells));
    std::ofstream(dir_ / "run.script") << "scatfile " << (dir_ / "wells.dat").string() << "\nquit\n";
    struct Case {
        const char* log;
        std::string arguments;
    };
    const Case cases[] = {
        {"model.faces", "model.faces -v " + quoted("quit 1")},
        {"wells.dat", "run.script"},
        {"run.script", "run.script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const std::string before = readAll(dir_ / c.log);
        ASSERT_FALSE(before.empty());
        start(c.arguments, "SV_LOGGING_FILE=" + quoted((dir_ / c.log).string()));
        EXPECT_EQ(0, waitForEnd()) << "the run loads and ends by its quit: " << readAll(dir_ / "err.txt");
        stop();
        EXPECT_EQ(readAll(dir_ / c.log), before) << "the file was taken for the log";
        const std::string err = readAll(dir_ / "err.txt");
        const std::string said = "quarry: the log file \"" + (dir_ / c.log).string() +
                                 "\" (SV_LOGGING_FILE) is not a log of this program; nothing is logged\n";
        size_t count = 0;
        for (size_t at = err.find(said); at != std::string::npos; at = err.find(said, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << err;
    }
}

// A script's first vue file is read right after its model's load: the zone and fault-block
// flags it gives are not lost to counts the model's first draw would set.
TEST_F(CliScriptTest, ZoneAndBlockFlagsOfAScriptsFirstVueFileHold) {
    ASSERT_TRUE(testsupport::writeZonedModel(dir_ / "faulted.faces", 4, true));
    const std::string written = writtenView("facesfile " + (dir_ / "faulted.faces").string(),
                                            "# Version: 8.0\n\nzoneremoval\t0100\nblocks1_10\t01\n"
                                            "zonepropclrs\t0110\ntranszone\t0010\nazimuth\t\t33\n",
                                            "33", "out.vue");
    testsupport::expectVueValues(written, {{"zoneremoval", "0100"},
                                           {"blocks1_10", "01"},
                                           {"zonepropclrs", "0110"},
                                           {"transzone", "0010"}});
}

// Bounds read by a script (read after the data file's load) become the data model's frame:
// the model box, the cuts at its ends, the ticks and the Z contours of the new extents.
TEST_F(CliScriptTest, BoundsOfAScriptsVueFileBecomeTheDataModelsFrame) {
    tools::ScatterFilePlan wells;
    wells.lines = 3;
    wells.pointsPerLine = 6;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "wells.dat").string(), wells));
    const std::string written = writtenView("scatfile " + (dir_ / "wells.dat").string(),
                                            "# Version: 8.0\n\nxminbound\t-1000\nxmaxbound\t5000\n"
                                            "yminbound\t-2000\nymaxbound\t6000\nzminbound\t-300\n"
                                            "zmaxbound\t900\nazimuth\t\t44\n",
                                            "44", "out.vue");
    testsupport::expectVueValues(written, {{"xminbound", "-1000.000000"},
                                           {"xmaxbound", "5000.000000"},
                                           {"yminbound", "-2000.000000"},
                                           {"ymaxbound", "6000.000000"},
                                           {"zminbound", "-300.000000"},
                                           {"zmaxbound", "900.000000"},
                                           {"xmincutdata", "-1000.000000"},
                                           {"ymaxcutdata", "6000.000000"},
                                           {"zmaxcutdata", "900.000000"},
                                           {"xtickinterval", "1000.000000"},
                                           {"ztickinterval", "200.000000"},
                                           {"zcfcmin", "-300.000000"},
                                           {"zcfcmax", "900.000000"},
                                           {"cfcinterval", "100.000000"}});
}

// The demo made in a folder whose name holds a blank runs its turntable: its script, named by
// one argument as the shell quotes it, loads the model its first line names and applies its
// frames in turn.
TEST_F(CliScriptTest, ADemoMadeInAFolderWithABlankRunsItsScript) {
    const fs::path demo = dir_ / "demo 2";
    const int generator = platformStartProcess(QUARRY_BUILD_DIR "/bin/quarry-gen", {"quarry-gen", "demo", demo.string()});
    ASSERT_GT(generator, 0) << platformLastProcessError();
    ASSERT_EQ(0, platformWaitProcess(generator)) << "quarry-gen demo failed";
    start(quoted((demo / "demo.script").string()) + " -vo out.vue");
    // The frames turn the model by 30 degrees a second: the second frame's azimuth shows that
    // the model loaded and the frames are read.
    std::string written;
    const bool turned = testsupport::waitUntil(
        [&] {
            written = readAll(dir_ / "out.vue");
            return entries(written)["azimuth"] == "30";
        },
        testsupport::kStartWaitMs);
    EXPECT_TRUE(turned) << "written:\n" << written << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_NE(std::string::npos, written.find("#modelload\t\t\"" + (demo / "demo.faces").string() + "\""))
        << written;
    EXPECT_EQ(std::string::npos, readAll(dir_ / "err.txt").find("cannot be found")) << readAll(dir_ / "err.txt");
    stop();
}

// A script given on the command line refuses a real where it reads an integer, says so with
// the script as it was named and the line, and goes on to its frame.
TEST_F(CliScriptTest, AScriptsRealIntegerValueIsRefusedWithItsLineAndTheFrameFollows) {
    std::ofstream(dir_ / "in.vue") << "# Version: 8.0\n\nazimuth 33\n";
    const std::string script = (dir_ / "run.script").string();
    std::ofstream(script) << "facesfile " << (dir_ / "model.faces").string()
                          << "\nminframetime 2.5\nvuefile " << (dir_ / "in.vue").string() << "\nscriptcycle 0\n";
    start("run.script -vo out.vue", "SV_LOGGING_FILE=" + quoted((dir_ / "log.txt").string()));
    const std::string log = waitForFile(dir_ / "log.txt", "Script value refused");
    EXPECT_NE(std::string::npos,
              log.find("Script value refused: minframetime 2.5 not a whole number (file run.script, line 2)"))
        << log << "err: " << readAll(dir_ / "err.txt");
    std::string written = waitForFile(dir_ / "out.vue", "#winysize");
    for (int round = 0; round < testsupport::kStepWaitMs / 50 && entries(written)["azimuth"] != "33"; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        written = readAll(dir_ / "out.vue");
    }
    EXPECT_EQ("33", entries(written)["azimuth"]) << "the frame after the refused line was shown";
    stop();
}

// A line whose keyword the script format does not hold ends the script, said with the script
// and the line on standard error and in the status box, after the frame before it was shown.
TEST_F(CliScriptTest, AnUnknownScriptKeywordIsSaidWithItsScriptAndLine) {
    std::ofstream(dir_ / "in.vue") << "# Version: 8.0\n\nazimuth 33\n";
    std::ofstream(dir_ / "run.script") << "facesfile " << (dir_ / "model.faces").string() << "\nvuefile "
                                       << (dir_ / "in.vue").string() << "\nScriptCycle 0\nvuefile in.vue\n";
    start("run.script -vo out.vue", "SV_LOGGING_FILE=" + quoted((dir_ / "log.txt").string()));
    const std::string said = "Error: \"ScriptCycle\" not a valid script keyword! (file run.script, line 3)";
    const std::string err = waitForFile(dir_ / "err.txt", "valid script keyword");
    EXPECT_NE(std::string::npos, err.find("quarry: " + said)) << err;
    std::string log = waitForFile(dir_ / "log.txt", "(file run.script, line 3)");
    for (char& c : log)
        if (c == '\n' || c == '~') c = ' ';
    EXPECT_NE(std::string::npos, log.find(said)) << "the status box said it: " << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_EQ("33", entries(readAll(dir_ / "out.vue"))["azimuth"]) << "the frame before the line was shown";
    stop();
}

// A script's screen dump named without an image extension is refused and said once on
// standard error, with its name, and nothing is written for it; the dump that follows, named
// with one, is written, and the script ends by its quit with status 0.
TEST_F(CliScriptTest, AScriptsDumpWithoutAnImageExtensionIsSaidOnceAndTheNextIsWritten) {
    const fs::path refused = dir_ / "tour 000";
    const fs::path written = dir_ / "tour 001.rgb";
    std::ofstream(dir_ / "run.script") << "facesfile model.faces\nautoscreendump 1\nscreendumpfile \"" << refused.string()
                                       << "\"\nscreendumpfile \"" << written.string() << "\"\nquit\n";
    start("run.script");
    EXPECT_EQ(0, waitForEnd()) << readAll(dir_ / "err.txt");
    stop();
    int lines = 0, naming = 0;
    std::istringstream errors(readAll(dir_ / "err.txt"));
    for (std::string line; std::getline(errors, line);) {
        if (line.rfind("quarry: ", 0) != 0) continue;
        ++lines;
        if (line.find("\"tour 000\"") != std::string::npos && line.find("image extensions") != std::string::npos)
            ++naming;
    }
    EXPECT_EQ(lines, 1) << readAll(dir_ / "err.txt");
    EXPECT_EQ(naming, 1) << readAll(dir_ / "err.txt");
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().rfind("tour 000", 0), std::string::npos) << entry.path();
    const std::string image = readAll(written);
    ASSERT_GT(image.size(), 512u) << "the dump named with its extension was not written";
    EXPECT_EQ(image.compare(0, 2, "\x01\xda"), 0) << "not an SGI image";
}

// The -v options apply the same way whatever the first argument is, a model or a script
// that loads it: the value is applied (and written by -vo), a value out of range is refused
// on standard error, and a file an option names is read (a missing one said).
TEST_F(CliScriptTest, VueOptionsApplyAlikeWithAModelOrAScript) {
    std::ofstream(dir_ / "run.script") << "facesfile " << (dir_ / "model.faces").string() << "\nscriptcycle 0\n";
    const std::string options = " -v " + quoted("bckgrndrgb 255 0 0") + " -v " + quoted("zoom 1e9") + " -v " +
                                quoted("screenannfile bad.sann") + " -vo out.vue";
    for (const char* first : {"model.faces", "run.script"}) {
        SCOPED_TRACE(first);
        fs::remove(dir_ / "out.vue");
        start(std::string(first) + options);
        const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
        ASSERT_FALSE(written.empty()) << "err: " << readAll(dir_ / "err.txt");
        stop();
        EXPECT_EQ("255 0 0", entries(written)["bckgrndrgb"]) << "the -v value is applied";
        const std::string err = readAll(dir_ / "err.txt");
        EXPECT_NE(std::string::npos, err.find("quarry: Vue value refused: zoom")) << "the refusal is said: " << err;
        EXPECT_NE(std::string::npos, err.find("bad.sann")) << "the screen annotation file is read: " << err;
    }
}

// A value refused is said once on standard error whatever road it came by: -v options, the
// model's own vue file, and a vue file and the lines of a script, each with its place. The
// same lines on every road; a colour component beyond 0..255 is clamped and said alike.
TEST_F(CliScriptTest, EveryRefusedValueIsSaidOnceOnEveryRoad) {
    struct Case {
        const char* line;
        const char* said;  // on standard error after "quarry: Vue value "
    };
    const Case cases[] = {
        {"lattice inf", "refused: lattice inf not a finite number"},
        {"bckgrndrgb nan 0 0", "refused: bckgrndrgb nan 0 0 not a finite number"},
        {"axes 7", "refused: axes 7 not 0 or 1"},
        {"perspective -1", "refused: perspective -1 not 0 or 1"},
        {"curswinpos 99999 99999", "refused: curswinpos 99999 99999 x and y off the screen"},
        {"initmenu 1e300", "refused: initmenu 1e300 not the name of a menu"},
        {"colorkeytype 2147483648", "refused: colorkeytype 2147483648 not off, property"},
        {"colorkeyxpos -51", "refused: colorkeyxpos -51 outside 0 to "},
        {"lattice", "refused: lattice no value"},
        {"axesrgb 999 -5 0", "clamped: axesrgb 999 -5 0 taken as 255 0 0 (each 0 to 255)"},
    };
    std::string view = "# Version: 8.0\n\n";
    std::string options;
    for (const Case& c : cases) {
        view += std::string(c.line) + "\n";
        options += " -v " + quoted(c.line);
    }
    const auto countOf = [](const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    };
    // Each road, and the place its lines are said with (the first line's number; "" for the
    // -v options, which are said with "(-v option)").
    struct Road {
        const char* what;
        std::string arguments;
        int firstLine;
    };
    std::ofstream(dir_ / "in.vue") << view;
    std::ofstream(dir_ / "run.script") << "facesfile " << (dir_ / "model.faces").string() << "\nsleep inf\nminframetime nan"
                                       << "\nbenchmark\nautoscreendump inf\nautovrml\nscriptcycle nan\nvuefile "
                                       << (dir_ / "in.vue").string() << "\nscriptcycle 0\n";
    const Road roads[] = {
        {"-v options", "model.faces" + options, 0},
        {"the model's vue file", "model.faces", 3},
        {"a script's vue file", "run.script", 3},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        fs::remove(dir_ / "model.vue");
        if (road.firstLine != 0 && road.arguments == "model.faces") std::ofstream(dir_ / "model.vue") << view;
        start(road.arguments);
        const std::string last = std::string("quarry: Vue value ") + cases[std::size(cases) - 1].said;
        const std::string err = waitForFile(dir_ / "err.txt", last);
        ASSERT_FALSE(err.empty()) << "err: " << readAll(dir_ / "err.txt");
        // Time for anything said twice to be said.
        std::this_thread::sleep_for(std::chrono::milliseconds(testsupport::kStepWaitMs / 4));
        const std::string all = readAll(dir_ / "err.txt");
        stop();
        const std::string vuePath = road.arguments == "run.script" ? (dir_ / "in.vue").string() : (dir_ / "model.vue").string();
        size_t refusals = 0;
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (road.firstLine == 0 && std::string(cases[i].line).find(' ') == std::string::npos) {
                // A -v text of one word is no keyword and value: the start says so once.
                const std::string notice = std::string("quarry: No keyword and value, ignored: -v \"") + cases[i].line + "\"";
                EXPECT_EQ(1u, countOf(all, notice)) << all;
                continue;
            }
            ++refusals;
            const std::string place = road.firstLine == 0 ? std::string("(-v option)")
                                                          : "(file " + vuePath + ", line " +
                                                                std::to_string(road.firstLine + static_cast<int>(i)) + ")";
            const std::string line = std::string("quarry: Vue value ") + cases[i].said;
            EXPECT_EQ(1u, countOf(all, line)) << cases[i].line << ": " << all;
            const size_t at = all.find(line);
            const size_t end = all.find('\n', at);
            ASSERT_NE(std::string::npos, end);
            EXPECT_NE(std::string::npos, all.substr(at, end - at).find(place)) << cases[i].line << ": " << all;
        }
        // Nothing else is said of them.
        EXPECT_EQ(refusals, countOf(all, "quarry: Vue value ")) << all;
        if (road.arguments != "run.script") continue;
        // The script's own lines: a value without a number is said with the script's line.
        const char* const scriptSaid[] = {
            "quarry: Script value refused: sleep inf not a finite number (file run.script, line 2)",
            "quarry: Script value refused: minframetime nan not a finite number (file run.script, line 3)",
            "quarry: Script value refused: benchmark no value (file run.script, line 4)",
            "quarry: Script value refused: autoscreendump inf not a finite number, switched off (file run.script, line 5)",
            "quarry: Script value refused: autovrml no value, switched off (file run.script, line 6)",
            "quarry: Script value refused: scriptcycle nan not a finite number (file run.script, line 7)",
        };
        for (const char* line : scriptSaid) EXPECT_EQ(1u, countOf(all, line)) << line << "\n" << all;
        EXPECT_EQ(std::size(scriptSaid), countOf(all, "quarry: Script value ")) << all;
    }
}

// Values a view passes over are said as every refused value is, once on standard error, on
// every road a view comes by (-v options, the model's own vue file, a vue file given after
// the model, a script's vue file, another instance's view), each with its place: a quoted
// text without its two double quotes (the text before it is kept, not dropped), an integer
// beyond what a double holds (said as inf is), a NUL byte inside a value (which would end the
// value where it stands), a value longer than any line a view is read with (written back, it
// would be refused at the next read), a carriage return inside a value (a line break to
// other readers). A -v value holding a line feed (which a view's line cannot hold) is said
// whole, its line break written as "\n". A -v keyword the table does not
// hold is said too, the user typed it; a view file's unknown keyword is passed over without a
// word. The ordinary values beside them are taken without a word, and written back.
TEST_F(CliScriptTest, EveryPassedOverValueIsSaidOnceOnEveryRoad) {
    enum Roads { Every, FileOnly, OptionOnly };
    struct Case {
        std::string line;
        std::string said;  // on standard error after "quarry: " ("" when taken silently)
        Roads roads;       // a NUL byte no -v option can hold; a line break no view's line
    };
    const std::string longTitle(70000, 'x');
    const Case cases[] = {
        {"maintitle\t\"Coupe ouest\"", "", Every},
        {"maintitle\tCoupe est", "Vue value refused: maintitle Coupe est not in double quotes", Every},
        {"subtitle\t\"Sous titre", "Vue value refused: subtitle \"Sous titre not in double quotes", Every},
        {"xaxescaption\t\"Est\"", "", Every},
        {"xaxescaption\tOuest", "Vue value refused: xaxescaption Ouest not in double quotes", Every},
        {"latticepixwid\t3", "", Every},
        {"latticepixwid\t1e999", "Vue value refused: latticepixwid 1e999 not a finite number", Every},
        {"azimuht\t40", "", Every},
        {"zoom\t2", "", Every},
        {std::string("zoom\t7\0x", 8), "Vue value refused: zoom 7\\0x holds a NUL byte", FileOnly},
        {"subtitle\t\"" + longTitle + "\"", "\"subtitle\": a line of more than 65536 characters, not read", Every},
        {"maintitle \"line1\nline2\"", "\"maintitle\": \"line1\\nline2\" holds a line break, not read", OptionOnly},
        {"maintitle\t\"a\rb\"", "\"maintitle\": \"a\\rb\" holds a line break, not read", Every},
    };
    std::string view = "# Version: 8.0\n\n";
    std::string options;
    std::vector<int> lineOf;  // each case's line in the view file (0 for none)
    int lines = 2;
    for (const Case& c : cases) {
        lineOf.push_back(c.roads != OptionOnly ? ++lines : 0);
        if (c.roads != OptionOnly) view += c.line + "\n";
        if (c.roads != FileOnly) options += " -v " + quoted(c.line);
    }
    const auto countOf = [](const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    };
    std::ofstream(dir_ / "in.vue", std::ios::binary) << view;
    std::ofstream(dir_ / "run.script") << "facesfile " << (dir_ / "model.faces").string() << "\nvuefile "
                                       << (dir_ / "in.vue").string() << "\nscriptcycle 0\n";
    struct Road {
        const char* what;
        std::string arguments;
        std::string vuePath;  // "" for the -v options
    };
    fs::create_directories(dir_ / "sync");
    const fs::path dropped = dir_ / "sync" / "sv7777777_1.vue";
    const Road roads[] = {
        {"-v options", "model.faces" + options, ""},
        {"the model's vue file", "model.faces", (dir_ / "model.vue").string()},
        {"a vue file given after the model", "model.faces in.vue", (dir_ / "in.vue").string()},
        {"a script's vue file", "run.script", (dir_ / "in.vue").string()},
        {"another instance's view", "model.faces -si sync", dropped.string()},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        fs::remove(dir_ / "model.vue");
        fs::remove(dir_ / "out.vue");
        if (road.vuePath == (dir_ / "model.vue").string()) std::ofstream(dir_ / "model.vue", std::ios::binary) << view;
        start(road.arguments + " -vo out.vue");
        std::string written = waitForFile(dir_ / "out.vue", "#winysize");
        if (road.vuePath == dropped.string()) {
            // Put in place whole, as another instance does.
            std::ofstream(dir_ / "sync" / "partial.tmp", std::ios::binary) << view;
            fs::rename(dir_ / "sync" / "partial.tmp", dropped);
        }
        // The view is applied whole once the good values are written back.
        for (int round = 0; round < testsupport::kStepWaitMs / 50 && entries(written)["latticepixwid"] != "3"; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            written = readAll(dir_ / "out.vue");
        }
        // Time for anything said twice to be said.
        std::this_thread::sleep_for(std::chrono::milliseconds(testsupport::kStepWaitMs / 4));
        const std::string all = readAll(dir_ / "err.txt");
        written = readAll(dir_ / "out.vue");
        stop();
        size_t refusals = 0;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            if (c.said.empty() || (c.roads == FileOnly && road.vuePath.empty()) ||
                (c.roads == OptionOnly && !road.vuePath.empty()))
                continue;
            ++refusals;
            const std::string place = road.vuePath.empty()
                                          ? std::string("(-v option)")
                                          : "(file " + road.vuePath + ", line " + std::to_string(lineOf[i]) + ")";
            const std::string line = "quarry: " + c.said + " " + place + "\n";
            EXPECT_EQ(1u, countOf(all, line)) << "expected once: " << line << all.substr(0, 4000);
        }
        const std::string anyPlace = road.vuePath.empty() ? std::string(" (-v option)\n") : " (file " + road.vuePath + ", line ";
        EXPECT_EQ(refusals, countOf(all, anyPlace)) << "nothing else is said of them:\n" << all.substr(0, 4000);
        EXPECT_EQ(0u, countOf(all, "xxxxxxxxxx")) << "the long value is not said: " << all.substr(0, 4000);
        EXPECT_EQ(std::string::npos, written.find("xxxxxxxxxx")) << "nor written back";
        // The misspelt keyword: said when typed, passed over in a file.
        EXPECT_EQ(road.vuePath.empty() ? 1u : 0u, countOf(all, "azimuht"))
            << all << "\nexpected when typed: quarry: No such vue keyword, ignored: -v \"azimuht\t40\"";
        if (road.vuePath.empty()) {
            EXPECT_EQ(1u, countOf(all, "quarry: No such vue keyword, ignored: -v \"azimuht\t40\"\n")) << all;
        }
        // What was taken stays; what was refused left the setting as it was.
        const auto values = entries(written);
        EXPECT_EQ("\"Coupe ouest\"", values.at("maintitle")) << written;
        EXPECT_EQ("\"\"", values.at("subtitle")) << written;
        EXPECT_EQ("\"Est\"", values.at("xaxescaption")) << written;
        EXPECT_EQ("3", values.at("latticepixwid")) << written;
        EXPECT_EQ("2", values.at("zoom")) << written;
        EXPECT_NE("40", values.at("azimuth")) << written;
    }
}

// A script's vue file that cannot be opened (a folder, a pipe, a link loop, a missing file)
// is said once, with its one true reason, and the script goes on to the next frame: a good
// vue file after them is applied without a word. quit then ends the run with status 0.
TEST_F(CliScriptTest, AScriptsVueFileThatCannotBeOpenedIsSaidOnceWithWhy) {
    fs::create_directories(dir_ / "folder.vue");
    ASSERT_EQ(0, mkfifo((dir_ / "pipe.vue").c_str(), 0600));
    fs::create_symlink("loop.vue", dir_ / "loop.vue");
    std::ofstream(dir_ / "good.vue") << "# Version: 8.0\n\nazimuth 33\n";
    std::ofstream(dir_ / "run.script") << "facesfile " << (dir_ / "model.faces").string()
                                       << "\nvuefile folder.vue\nvuefile pipe.vue\nvuefile loop.vue\nvuefile missing.vue"
                                          "\nvuefile good.vue\nsleep 1\nquit\n";
    start("run.script -vo out.vue");
    EXPECT_EQ(0, waitForEnd()) << readAll(dir_ / "err.txt");
    stop();
    const std::string all = readAll(dir_ / "err.txt");
    const std::pair<const char*, const char*> said[] = {
        {"folder.vue", "quarry: \"folder.vue\" is a folder, not a regular file; it is not read.\n"},
        {"pipe.vue", "quarry: \"pipe.vue\" is a pipe, not a regular file; it is not read.\n"},
        {"loop.vue", "quarry: Error: cannot read \"loop.vue\": Too many levels of symbolic links.\n"},
        {"missing.vue", "quarry: Error: \"missing.vue\" cannot be found in specified directory. "
                        "(missing.vue: No such file or directory)\n"},
    };
    std::istringstream lines(all);
    std::vector<std::string> errorLines;
    for (std::string line; std::getline(lines, line);) errorLines.push_back(line + "\n");
    for (const auto& [name, line] : said) {
        EXPECT_NE(std::string::npos, all.find(line)) << "expected: " << line << all;
        int naming = 0;
        for (const std::string& each : errorLines) naming += each.find(name) != std::string::npos ? 1 : 0;
        EXPECT_EQ(1, naming) << name << " is said once:\n" << all;
    }
    EXPECT_EQ(std::string::npos, all.find("good.vue")) << all;
    EXPECT_EQ("33", entries(readAll(dir_ / "out.vue"))["azimuth"]) << "the good view after them was applied";
}

// The symbol file given with -symbolFile that cannot be read is said at the start whatever
// the first argument is: a model, or a script that ends the program with quit before the
// start's notices reach the status box. Said once either way.
TEST_F(CliScriptTest, AnUnreadableSymbolFileIsSaidOnTheScriptsRoadToo) {
    std::mt19937 random(5);
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>(random());
    std::ofstream(dir_ / "rnd.sym", std::ios::binary) << noise;
    std::ofstream(dir_ / "s0.script") << "facesfile " << (dir_ / "model.faces").string() << "\nquit\n";
    std::ofstream(dir_ / "s1.script") << "facesfile " << (dir_ / "model.faces").string() << "\nscriptcycle 0\n";
    for (const char* first : {"s0.script", "s1.script", "model.faces"}) {
        SCOPED_TRACE(first);
        fs::remove(dir_ / "out.vue");
        start(std::string("-symbolFile rnd.sym ") + first + " -vo out.vue");
        if (std::string(first) == "s0.script") {
            EXPECT_EQ(0, waitForEnd()) << readAll(dir_ / "err.txt");
        } else {
            waitForFile(dir_ / "err.txt", "rnd.sym");
            std::this_thread::sleep_for(std::chrono::milliseconds(testsupport::kStepWaitMs / 4));
        }
        const std::string all = readAll(dir_ / "err.txt");
        stop();
        const std::string line = "quarry: Error: the symbol file \"rnd.sym\": illegal symbol number";
        EXPECT_NE(std::string::npos, all.find(line)) << all;
        EXPECT_EQ(all.find("rnd.sym"), all.rfind("rnd.sym")) << "said once:\n" << all;
    }
}
