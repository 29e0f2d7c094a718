// Black-box: the outputs the program finishes beside their target and then puts in its
// place (the -vo view written at each redraw, a script's screen dump and its VRML scene,
// the last after the user types "y" to the overwrite question) written over a file that has
// a second name (a hard link). Both names stay one file and both show the new output;
// nothing else is left beside them. The same outputs, and an animation's frames, named
// after a file the run holds (by its own name, a hard link, a hard link with an image
// file's extension) are refused, and that file is left as it was; a file's own writer (a
// view over a vue file read, a screen annotation into its file) still writes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/annotation_writer.h"
#include "tools/lib/bwd_writer.h"
#include "tools/lib/sgi_writer.h"
#include "grid3d_support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::onPath;
using testsupport::readAll;

const char kOldContent[] = "the old content, which both names show before the program writes\n";

bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

struct OutputCase {
    const char* what;
    std::string script;  // the script file's text ("" for none)
    std::string arguments;
    std::string target;  // the output's name, relative to the run's directory
    std::function<bool(const std::string&)> complete;  // the written output, whole
    bool asksToOverwrite;  // the program asks before it writes over the file
};

class HardLinkOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }

    // Runs the case in a directory of its own and says what the two names hold afterwards.
    void run(const OutputCase& c) {
        SCOPED_TRACE(c.what);
        const fs::path dir = dir_ / ("run-" + c.target);
        fs::create_directories(dir);
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
        if (!c.script.empty()) std::ofstream(dir / "run.script") << c.script;
        const fs::path target = dir / c.target;
        const fs::path second = dir / "second-name";
        std::ofstream(target, std::ios::binary) << kOldContent;
        fs::create_hard_link(target, second);

        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=300x200+0+0", c.arguments));
        if (c.asksToOverwrite) {
            // The user answers the question "y", over the model window. The question names the
            // file's other name too.
            ASSERT_TRUE(quarry.waitForLog("\"" + c.target + "\"\n(" + second.string() +
                                          ")\nexists in directory. Do you\nwish to overwrite? (y/n) >"))
                << quarry.logTail();
            user_.moveTo(150, 100);
            ASSERT_TRUE(user_.tapKey("y"));
            ASSERT_TRUE(user_.tapKey("Return"));
        }
        // The second name shows the output once the program has written it whole.
        const bool written = testsupport::waitUntil([&] { return c.complete(readAll(second)); }, testsupport::kStepWaitMs);
        // Later frames may write the view again: the program is ended between writes.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        quarry.stop();
        EXPECT_TRUE(written) << "the second name never showed the output; it holds \"" << readAll(second).substr(0, 80)
                             << "\"\n" << quarry.logTail() << quarry.errors();

        std::error_code error;
        EXPECT_TRUE(fs::equivalent(target, second, error)) << c.target << " and its second name are no longer one file";
        EXPECT_EQ(fs::hard_link_count(target, error), 2u);
        const std::string text = readAll(target);
        EXPECT_TRUE(c.complete(text)) << c.target << " holds \"" << text.substr(0, 80) << "\"";
        const std::string shown = readAll(second);
        EXPECT_TRUE(shown == text) << "the two names show different content: " << shown.size() << " and " << text.size()
                                   << " bytes, the second name starting \"" << shown.substr(0, 40) << "\"";
        std::string others;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != c.target && name != "second-name" && name != "model.faces" && name != "run.script" &&
                name != "out.txt" && name != "err.txt" && name != "log.txt") {
                others += name + " ";
            }
        }
        EXPECT_EQ(others, "") << "left beside the output";
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

}  // namespace

// Each output written over a file with a second name leaves both names on the new output.
TEST_F(HardLinkOutputs, EveryNameOfTheTargetShowsTheNewOutput) {
    // VRML goes through gzip where the program finds it, to the name with ".gz" added.
    const bool zipped = onPath("gzip");
    const OutputCase cases[] = {
        {"the view written at each redraw (-vo)", "", "model.faces -vo out.vue", "out.vue",
         [](const std::string& text) { return text.find("#winysize") != std::string::npos; }, false},
        {"a script's screen dump", "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\nscreendumpfile shot.rgb\n",
         "-v 'outputformat 78' run.script", "shot.rgb",
         [](const std::string& text) { return text.size() > 512 && startsWith(text, "\x01\xda"); }, false},
        {"a script's VRML scene", "scriptcycle 0\nfacesfile model.faces\nautovrml 1\nvrmlfile scene.wrl\n",
         "run.script", zipped ? "scene.wrl.gz" : "scene.wrl",
         [zipped](const std::string& text) { return startsWith(text, zipped ? "\x1f\x8b" : "#VRML V1.0"); }, true},
    };
    for (const OutputCase& c : cases) run(c);
}

namespace {

// The files a run reads, by the model it starts from.
enum class Reads {
    Faces,   // model.faces with its view model.vue naming the overlays, the colour file and the
             // draped image, and the vertical fault and polygon files beside it on the command line
    Grid3d,  // grid.3grd with its view grid.3gvue naming the indicator grid
    Grid2d,  // terrain.2grd
};

// A file the run reads and an output named after it.
struct HeldCase {
    Reads setup;
    const char* loaded;  // the file read, relative to the run's directory
    const char* target;  // the output's name: the file's own, or a hard link made to it
};

class HeldFilesRefused : public HardLinkOutputs {
protected:
    // Writes the files of the setup into dir (and a script that loads them, run.script,
    // ending in scriptTail).
    void writeSetup(const fs::path& dir, Reads setup, const std::string& scriptTail) {
        const std::string d = dir.string() + "/";
        switch (setup) {
        case Reads::Faces:
            ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
            ASSERT_TRUE(tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).write(d + "a.ann"));
            std::ofstream(dir / "s.sann") << "txtpos 0 500\ntxtstr \"A heading\"\n";
            ASSERT_TRUE(tools::sampleWellDisplay(8.0f, true).write(d + "w.bwd"));
            std::ofstream(dir / "f.vflt") << "# Type: vertical fault\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                                             "# Field: 3 fltnum\n# End:\n100 100 1\n900 900 1\n";
            std::ofstream(dir / "p.ply") << "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\n"
                                            "polygon p\n100 100\n900 100\n500 900\n";
            {
                std::ofstream colours(dir / "z.znclr");
                for (int i = 0; i < 256; ++i) colours << i << ' ' << 255 - i << ' ' << (i * 7) % 256 << '\n';
            }
            ASSERT_TRUE(tools::writeDrapeImage(dir.string(), "d", 8, 8, 0.0, 0.0, 1000.0, 1000.0));
            std::ofstream(dir / "model.vue") << "annotationfile " << d << "a.ann\nscreenannfile " << d
                                             << "s.sann\nbwdfile " << d << "w.bwd\nzonecolorfile " << d
                                             << "z.znclr\nimregfile " << d << "d.imreg\nimagedrapezone 1000\n";
            std::ofstream(dir / "run.script") << "scriptcycle 0\nfacesfile " << d << "model.faces\nvuefile " << d
                                              << "model.vue\n" << scriptTail;
            break;
        case Reads::Grid3d:
            ASSERT_TRUE(tools::writeGridFile(d + "grid.3grd", grid3d_test::gridPlan(false)));
            grid3d_test::writeZones(dir, {"Upper", "Lower"});
            std::ofstream(dir / "grid.3gvue") << "grd3indicatorfile " << d << "zones.3igrd\n";
            std::ofstream(dir / "run.script") << "scriptcycle 0\ngrid3dfile " << d << "grid.3grd\nvuefile " << d
                                              << "grid.3gvue\n" << scriptTail;
            break;
        case Reads::Grid2d: {
            tools::GridFilePlan plan;
            plan.nx = 3, plan.ny = 2, plan.nz = 1;
            plan.values = {1, 2, 3, 4, 5, 6};
            ASSERT_TRUE(tools::writeGridFile(d + "terrain.2grd", plan));
            std::ofstream(dir / "run.script") << "scriptcycle 0\ngrid2dfile " << d << "terrain.2grd\n" << scriptTail;
            break;
        }
        }
    }

    static std::string commandLine(Reads setup) {
        switch (setup) {
        case Reads::Faces: return "'model.faces f.vflt p.ply'";
        case Reads::Grid3d: return "grid.3grd";
        case Reads::Grid2d: return "terrain.2grd";
        }
        return "";
    }

    // Runs one case in a directory of its own: the output is given as -vo (viewByVo) or as
    // a script's screen dump. The refusal must be said and the file read left as it was.
    void run(const HeldCase& c, bool viewByVo) {
        const std::string what = std::string(viewByVo ? "-vo " : "screendumpfile ") + c.target + " over " + c.loaded;
        SCOPED_TRACE(what);
        const fs::path dir = dir_ / ("held-" + std::to_string(++runs_));
        fs::create_directories(dir);
        writeSetup(dir, c.setup, std::string("autoscreendump 1\nscreendumpfile ") + c.target + "\n");
        if (HasFatalFailure()) return;
        if (std::string(c.target) != c.loaded) fs::create_hard_link(dir / c.loaded, dir / c.target);
        const std::string before = readAll(dir / c.loaded);
        ASSERT_FALSE(before.empty());

        const bool script = !viewByVo || std::string(c.loaded) == "run.script";
        std::string arguments = script ? std::string("-v 'outputformat 78' run.script") : commandLine(c.setup);
        if (viewByVo) arguments += std::string(" -vo ") + c.target;
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=300x200+0+0", arguments));
        // A hard link is said with the name of the file it reaches, as that file was read.
        const std::string reached = std::string(c.target) == c.loaded ? "" : (dir / c.loaded).string();
        const std::string refusal =
            viewByVo ? "-vo: Error: \"" + std::string(c.target) + "\"" + (reached.empty() ? "" : " (" + reached + ")") +
                           " is a loaded file: choose another name."
                     : "Error: \"" + std::string(c.target) + "\"" + (reached.empty() ? "" : "\n(" + reached + ")") +
                           " is\na loaded file:\nchoose another name.";
        // Said before the first write, which comes after every file named has been read.
        EXPECT_TRUE(quarry.waitForLog(refusal, testsupport::kStartWaitMs)) << quarry.logTail() << quarry.errors();
        quarry.stop();
        EXPECT_TRUE(readAll(dir / c.loaded) == before) << c.loaded << " was written over";
        EXPECT_EQ(quarry.logCount("Image saved to"), 0) << quarry.logTail();
    }

    int runs_ = 0;
};

}  // namespace

// -vo naming a file the run holds (a model of each kind, an overlay, the colour file, the
// draped image and its registration file, the running script) by its own name or by a hard
// link: the view is never written there, and that is said. A vue file read is the view
// writer's own (HeldFilesWritten).
TEST_F(HeldFilesRefused, TheViewWrittenAtEachRedrawTakesNoFileAFacesRunRead) {
    const HeldCase cases[] = {
        {Reads::Faces, "model.faces", "model.faces"}, {Reads::Faces, "model.faces", "hl.vue"},
        {Reads::Faces, "a.ann", "a.ann"},             {Reads::Faces, "a.ann", "hl.vue"},
        {Reads::Faces, "s.sann", "s.sann"},           {Reads::Faces, "s.sann", "hl.vue"},
        {Reads::Faces, "w.bwd", "w.bwd"},             {Reads::Faces, "w.bwd", "hl.vue"},
        {Reads::Faces, "f.vflt", "f.vflt"},           {Reads::Faces, "f.vflt", "hl.vue"},
        {Reads::Faces, "p.ply", "p.ply"},             {Reads::Faces, "p.ply", "hl.vue"},
        {Reads::Faces, "z.znclr", "z.znclr"},         {Reads::Faces, "z.znclr", "hl.vue"},
        {Reads::Faces, "d.imreg", "d.imreg"},         {Reads::Faces, "d.imreg", "hl.vue"},
        {Reads::Faces, "d.rgb", "d.rgb"},             {Reads::Faces, "d.rgb", "hl.vue"},
        {Reads::Faces, "run.script", "run.script"},   {Reads::Faces, "run.script", "hl.vue"},
    };
    for (const HeldCase& c : cases) run(c, true);
}

TEST_F(HeldFilesRefused, TheViewWrittenAtEachRedrawTakesNoFileAGridRunRead) {
    const HeldCase cases[] = {
        {Reads::Grid3d, "grid.3grd", "grid.3grd"},    {Reads::Grid3d, "grid.3grd", "hl.vue"},
        {Reads::Grid3d, "zones.3igrd", "zones.3igrd"}, {Reads::Grid3d, "zones.3igrd", "hl.vue"},
        {Reads::Grid2d, "terrain.2grd", "terrain.2grd"}, {Reads::Grid2d, "terrain.2grd", "hl.vue"},
    };
    for (const HeldCase& c : cases) run(c, true);
}

// A script's screen dump named after a file the run read: the draped image by its own name,
// every other file by a hard link whose name is an image's. No picture is written there.
TEST_F(HeldFilesRefused, AScriptsScreenDumpTakesNoFileTheRunRead) {
    const HeldCase cases[] = {
        {Reads::Faces, "d.rgb", "d.rgb"},          {Reads::Faces, "model.faces", "hl.rgb"},
        {Reads::Faces, "model.vue", "hl.rgb"},     {Reads::Faces, "a.ann", "hl.rgb"},
        {Reads::Faces, "s.sann", "hl.rgb"},        {Reads::Faces, "w.bwd", "hl.rgb"},
        {Reads::Faces, "z.znclr", "hl.rgb"},       {Reads::Faces, "d.imreg", "hl.rgb"},
        {Reads::Faces, "run.script", "hl.rgb"},    {Reads::Grid3d, "grid.3grd", "hl.rgb"},
        {Reads::Grid3d, "zones.3igrd", "hl.rgb"},  {Reads::Grid2d, "terrain.2grd", "hl.rgb"},
    };
    for (const HeldCase& c : cases) run(c, false);
}

// A data animation writing its frames (fr_1.rgb, fr_2.rgb...) where fr_1.rgb is a hard link
// to the annotation the run read: the first frame is refused, the animation stops there with
// the refusal on show, and the annotation is left as it was.
TEST_F(HeldFilesRefused, AnAnimationFrameNamedAfterAFileTheRunReadStopsTheAnimation) {
    const fs::path dir = dir_ / "frames";
    fs::create_directories(dir);
    {
        std::ofstream data(dir / "t.dat");
        data << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                "# Field: 3 z meters\n# Field: 4 lineid non-numeric\n# Field: 5 time\n# Units: meters\n# End:\n";
        for (int i = 0; i < 11; ++i) data << 1000 + i * 60 << ' ' << 5000 + i * 30 << ' ' << -1000 - i * 40 << " A " << i * 4 << '\n';
    }
    ASSERT_TRUE(tools::sampleAnnotationFile(false, 1000, 5000, 1600, 5300).write((dir / "a.ann").string()));
    std::ofstream(dir / "t.dvue") << "zfield z\nannotationfile " << (dir / "a.ann").string()
                                  << "\nautosequence 1\nanimouton 1\nanimoutbase fr\nanimoutindex 1\noutputformat 1\n";
    fs::create_hard_link(dir / "a.ann", dir / "fr_1.rgb");
    const std::string before = readAll(dir / "a.ann");

    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, "SV_MODELWIN_GEOM=600x600+0+0 SV_MENUWIN_GEOM=310x1024+970+0", "t.dat t.dvue"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
    testsupport::XTestDriver::pause(500);
    ASSERT_TRUE(user_.focusWindowAt(300, 300));
    user_.keyDown("Control_L");
    user_.tapKey("t");
    user_.keyUp("Control_L");
    const std::string refusal =
        "Error: \"fr_1.rgb\"\n(" + (dir / "a.ann").string() + ") is\na loaded file:\nchoose another name.";
    EXPECT_TRUE(quarry.waitForLog(refusal)) << quarry.logTail();
    // Time for the frames that would follow.
    testsupport::XTestDriver::pause(3000);
    const std::string log = quarry.log();
    quarry.stop();
    EXPECT_FALSE(fs::exists(dir / "fr_2.rgb")) << "the animation went on after its refused frame";
    EXPECT_TRUE(readAll(dir / "a.ann") == before) << "the annotation was written over";
    // The refusal is the last thing the message box showed.
    const size_t said = log.rfind(refusal);
    ASSERT_NE(said, std::string::npos);
    EXPECT_EQ(log.find("saved)", said), std::string::npos) << log.substr(said);
}

namespace {

// The ordinary work beside those refusals: a vue file read is the view writer's own, and a
// view is written over it by " Save vue" (after the overwrite question, as the user types
// it) and by -vo at each redraw; a screen annotation saves back into its own file, again and
// again, and stays held from the capture file after each save.
class HeldFilesWritten : public HardLinkOutputs {
protected:
    static constexpr int kModelX = 300, kModelY = 250, kMenuLeft = 970;
    static constexpr const char* kGeometry = "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=600x500+0+0";

    // A directory of its own with the two-zone model in it.
    fs::path caseDir(const std::string& name) {
        const fs::path dir = dir_ / name;
        fs::create_directories(dir);
        EXPECT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
        return dir;
    }
    std::vector<unsigned> menuPixels() { return user_.readScreen(kMenuLeft, 0, 310, 1024); }
    // The menu window once it changed from before and is done drawing.
    bool waitForMenuChange(const std::vector<unsigned>& before) {
        return testsupport::waitUntil(
            [&] {
                const std::vector<unsigned> now = menuPixels();
                return now != before && now == menuPixels();
            },
            testsupport::kStepWaitMs);
    }
    void keyOverModel(const char* key) {
        user_.moveTo(kModelX, kModelY);
        user_.tapKey(key);
    }
    // The menu of that key (over the model window) on show.
    void showMenu(const char* key, const char* what) {
        const std::vector<unsigned> before = menuPixels();
        keyOverModel(key);
        EXPECT_TRUE(waitForMenuChange(before)) << what << " is not shown";
    }
    // " Save vue" (VIEW, w) named name, "y" to the overwrite question: the view saved.
    void saveVue(testsupport::QuarryProcess& quarry, const std::string& name) {
        showMenu("3", "VIEW");
        keyOverModel("w");
        ASSERT_TRUE(quarry.waitForLog("Please enter .vue file name to\nsave, then press <return>:")) << quarry.logTail();
        testsupport::typeText(user_, name + "\r");
        ASSERT_TRUE(quarry.waitForLog("\"" + name + ".vue\"\nexists in directory. Do you\nwish to overwrite? (y/n) >"))
            << quarry.logTail();
        testsupport::typeText(user_, "y\r");
        ASSERT_TRUE(quarry.waitForLog("Current view saved to\n\"" + name + ".vue\"")) << quarry.logTail();
    }
    // CAPTURE DATA (7), " Specify capture file" named name.
    void specifyCaptureFile(testsupport::QuarryProcess& quarry, const std::string& name) {
        showMenu("7", "CAPTURE DATA");
        const int asked = quarry.logCount("Enter capture file name,\nthen press <return>:");
        user_.moveTo(kMenuLeft + 39 - 9, 1024 - (722 - 10));
        user_.click(1);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return quarry.logCount("Enter capture file name,\nthen press <return>:") > asked; },
            testsupport::kStepWaitMs))
            << quarry.logTail();
        testsupport::typeText(user_, name + "\r");
    }
};

}  // namespace

// " Save vue" over each vue file a faces run read: the model's own view, the start folder's
// defaults.vue, a view read with " Read vue", a script's frame view. The question is asked,
// "y" writes the view there.
TEST_F(HeldFilesWritten, SaveVueWritesOverTheVueFilesTheRunRead) {
    ASSERT_TRUE(user_.isOpen()) << user_.error();
    struct Case {
        const char* what;
        const char* name;       // the vue file's name without ".vue"
        const char* arguments;  // run.script, where there is one, reads frame.vue
        bool readByMenu;        // read with " Read vue" once the model is shown
    };
    const Case cases[] = {
        {"the model's own view", "model", "model.faces", false},
        {"the start folder's defaults.vue", "defaults", "model.faces", false},
        {"a view read with Read vue", "seen", "model.faces", true},
        {"a script's frame view", "frame", "run.script", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = caseDir(std::string("save-") + c.name);
        const fs::path vue = dir / (std::string(c.name) + ".vue");
        std::ofstream(vue) << "azimuth 60\n";
        std::ofstream(dir / "run.script") << "scriptcycle 0\nfacesfile " << (dir / "model.faces").string()
                                          << "\nvuefile " << vue.string() << "\n";
        const std::string before = readAll(vue);
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, kGeometry, c.arguments));
        if (c.readByMenu) {
            ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.logTail();
            // " Read vue" (e): seen.vue is the one row of the file list.
            keyOverModel("e");
            testsupport::ListWindow side, list;
            ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << quarry.logTail();
            testsupport::clickScrollRow(user_, list, 14, 1, 0, false);
        }
        // The open of the vue file, by whatever name the run reads it.
        ASSERT_TRUE(quarry.waitForLog(vue.filename().string() + "\", \"r\")", testsupport::kStartWaitMs))
            << quarry.logTail();
        // The frame drawn after the read.
        testsupport::XTestDriver::pause(1500);
        saveVue(quarry, c.name);
        quarry.stop();
        const std::string after = readAll(vue);
        EXPECT_NE(after, before) << c.name << ".vue was not written";
        EXPECT_NE(testsupport::vueFileWord(vue, "inclination"), "") << "the whole view is written: " << after.substr(0, 80);
        EXPECT_EQ(quarry.logCount("is\na loaded file"), 0) << quarry.logTail();
    }
}

// -vo over the model's own view, and over a view a script reads back: written at every
// redraw, before and after the read, so that the file follows the view as it turns.
TEST_F(HeldFilesWritten, TheViewWrittenAtEachRedrawGoesOverVueFilesTheRunRead) {
    {
        SCOPED_TRACE("-vo model.vue");
        const fs::path dir = caseDir("vo-own");
        std::ofstream(dir / "model.vue") << "azimuth 60\n";
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, kGeometry, "model.faces -vo model.vue"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(dir / "model.vue", "inclination") != ""; },
                                           testsupport::kStartWaitMs))
            << quarry.logTail() << quarry.errors();
        quarry.stop();
        EXPECT_EQ(testsupport::vueFileWord(dir / "model.vue", "azimuth").substr(0, 2), "60") << "the view read is the one written";
        EXPECT_EQ(quarry.errors().find("-vo:"), std::string::npos) << quarry.errors();
    }
    {
        SCOPED_TRACE("-vo out.vue read back by the script, then the view turned");
        const fs::path dir = caseDir("vo-read-back");
        std::ofstream(dir / "out.vue") << "azimuth 90\n";
        std::ofstream(dir / "turn.vue") << "azimuth 30\n";
        std::ofstream(dir / "run.script") << "scriptcycle 0\nfacesfile " << (dir / "model.faces").string()
                                          << "\nvuefile " << (dir / "out.vue").string() << "\nvuefile "
                                          << (dir / "turn.vue").string() << "\n";
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, kGeometry, "run.script -vo out.vue"));
        EXPECT_TRUE(quarry.waitForLog("fopen(\"" + (dir / "turn.vue").string() + "\", \"r\")", testsupport::kStartWaitMs))
            << quarry.logTail();
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return testsupport::vueFileWord(dir / "out.vue", "azimuth").substr(0, 2) == "30"; },
            testsupport::kStartWaitMs))
            << "out.vue holds azimuth " << testsupport::vueFileWord(dir / "out.vue", "azimuth") << "\n"
            << quarry.logTail() << quarry.errors();
        quarry.stop();
        EXPECT_EQ(quarry.errors().find("-vo:"), std::string::npos) << quarry.errors();
    }
}

// -vo through the user's own link to the view the run read writes the file the link names
// (the link stays a link to it) and that file stays held: a script's screen dump named by a
// hard link of it is refused, as with -vo naming another file, which leaves the view read as
// it was.
TEST_F(HeldFilesWritten, TheViewWrittenThroughALinkKeepsTheViewItReachesHeld) {
    for (const char* output : {"lnk.vue", "other.vue"}) {
        SCOPED_TRACE(std::string("-vo ") + output);
        const fs::path dir = caseDir(std::string("vo-link-") + output);
        std::ofstream(dir / "model.vue") << "azimuth 60\n";
        fs::create_symlink("model.vue", dir / "lnk.vue");
        fs::create_hard_link(dir / "model.vue", dir / "hmv.rgb");
        // Each line a frame: the view is written after the frames before the screen dump.
        std::ofstream(dir / "run.script") << "scriptcycle 0\nfacesfile model.faces\nvuefile model.vue\nvuefile model.vue\n"
                                             "autoscreendump 1\nscreendumpfile hmv.rgb\n";
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, kGeometry, std::string("-v 'outputformat 78' run.script -vo ") + output));
        const std::string refusal =
            "Error: \"hmv.rgb\"\n(" + (dir / "model.vue").string() + ") is\na loaded file:\nchoose another name.";
        EXPECT_TRUE(quarry.waitForLog(refusal, testsupport::kStartWaitMs)) << quarry.logTail() << quarry.errors();
        EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(dir / output, "inclination") != ""; },
                                           testsupport::kStartWaitMs))
            << output << " holds no view\n" << quarry.logTail() << quarry.errors();
        quarry.stop();
        EXPECT_TRUE(fs::is_symlink(dir / "lnk.vue")) << "the link was replaced";
        std::error_code error;
        EXPECT_TRUE(fs::equivalent(dir / "model.vue", dir / "hmv.rgb", error)) << "model.vue and hmv.rgb are two files";
        EXPECT_EQ(quarry.logCount("Image saved to"), 0) << quarry.logTail();
        const std::string view = readAll(dir / "model.vue");
        EXPECT_EQ(view.rfind("\x01\xda", 0), std::string::npos) << "model.vue holds the picture";
        EXPECT_EQ(testsupport::vueFileWord(dir / "model.vue", "azimuth").substr(0, 2), "60");
        // Through the link the view the run shows is written; else the view read stays.
        EXPECT_EQ(testsupport::vueFileWord(dir / "model.vue", "inclination") != "", std::string(output) == "lnk.vue")
            << view.substr(0, 80);
        EXPECT_EQ(quarry.errors().find("-vo:"), std::string::npos) << quarry.errors();
    }
}

// The symbol file of -symbolFile is held: -vo naming it is refused, and it stays as it was.
// The view still goes to another name.
TEST_F(HeldFilesWritten, TheSymbolFileIsRefusedAsTheViewsTarget) {
    for (const char* target : {"sym.def", "out.vue"}) {
        SCOPED_TRACE(target);
        const fs::path dir = caseDir(std::string("symbols-") + target);
        ASSERT_TRUE(tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).write((dir / "a.ann").string()));
        std::ofstream(dir / "sym.def") << "# the run's symbols\n";
        const std::string before = readAll(dir / "sym.def");
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, kGeometry, std::string("'model.faces a.ann' -symbolFile sym.def -vo ") + target));
        if (std::string(target) == "sym.def") {
            EXPECT_TRUE(quarry.waitForLog("-vo: Error: \"sym.def\" is a loaded file: choose another name.",
                                          testsupport::kStartWaitMs))
                << quarry.logTail() << quarry.errors();
        } else {
            EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(dir / target, "inclination") != ""; },
                                               testsupport::kStartWaitMs))
                << quarry.logTail() << quarry.errors();
        }
        quarry.stop();
        EXPECT_EQ(readAll(dir / "sym.def"), before) << "the symbol file was written over";
    }
}

// The screen annotation saved back into the file it was read from (SCREEN, Ctrl+F8), twice,
// "y" to each overwrite question: each save writes the file, and after each the file is still
// held: " Specify capture file" naming it is refused and it keeps the annotation.
TEST_F(HeldFilesWritten, TheScreenAnnotationSavesBackAndStaysHeldFromTheCaptureFile) {
    ASSERT_TRUE(user_.isOpen()) << user_.error();
    const fs::path dir = caseDir("screen-annotation");
    std::ofstream(dir / "s.sann") << "txtpos 0 500\ntxtstr \"A heading\"\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, kGeometry, "model.faces -v 'screenannfile s.sann'"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.logTail();
    testsupport::XTestDriver::pause(500);
    const std::string refusal = "Error: \"s.sann\" is\na loaded file:\nchoose another name.";
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        std::ofstream(dir / "s.sann", std::ios::app) << "\n";  // the save must put back what it holds
        const std::string changed = readAll(dir / "s.sann");
        showMenu("8", "SCREEN");
        const int asked = quarry.logCount("Please enter .sann file name\nto save, then press <return>:");
        user_.moveTo(kModelX, kModelY);
        testsupport::tapWithModifier(user_, "Control_L", "F8");
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return quarry.logCount("Please enter .sann file name\nto save, then press <return>:") > asked; },
            testsupport::kStepWaitMs))
            << quarry.logTail();
        const int questions = quarry.logCount("\"s.sann\"\nexists in directory. Do you\nwish to overwrite? (y/n) >");
        testsupport::typeText(user_, "s\r");
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return quarry.logCount("\"s.sann\"\nexists in directory. Do you\nwish to overwrite? (y/n) >") > questions;
            },
            testsupport::kStepWaitMs))
            << quarry.logTail();
        const int saved = quarry.logCount("Saved\n\"s.sann\"");
        testsupport::typeText(user_, "y\r");
        ASSERT_TRUE(testsupport::waitUntil([&] { return quarry.logCount("Saved\n\"s.sann\"") > saved; },
                                           testsupport::kStepWaitMs))
            << quarry.logTail();
        const std::string written = readAll(dir / "s.sann");
        EXPECT_NE(written, changed) << "the save did not write the file";
        EXPECT_NE(written.find("A heading"), std::string::npos) << written;

        const int refused = quarry.logCount(refusal);
        specifyCaptureFile(quarry, "s.sann");
        if (HasFatalFailure()) return;
        EXPECT_TRUE(testsupport::waitUntil([&] { return quarry.logCount(refusal) > refused; }, testsupport::kStepWaitMs))
            << quarry.logTail();
        EXPECT_EQ(readAll(dir / "s.sann"), written) << "the capture file took the annotation's file";
    }
    quarry.stop();
}
