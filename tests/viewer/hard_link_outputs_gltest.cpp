// Black-box: the outputs the program finishes beside their target and then puts in its
// place (the -vo view written at each redraw, a script's screen dump and its VRML scene,
// the last after the user types "y" to the overwrite question) written over a file that has
// a second name (a hard link). Both names stay one file and both show the new output;
// nothing else is left beside them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readAll;

const char kOldContent[] = "the old content, which both names show before the program writes\n";

// True when a directory of PATH holds the program (the program looks there for gzip).
bool onPath(const char* program) {
    const char* list = std::getenv("PATH");
    std::string entries = list != nullptr ? list : "";
    for (size_t start = 0; start <= entries.size();) {
        size_t end = entries.find(':', start);
        if (end == std::string::npos) end = entries.size();
        const std::string directory = entries.substr(start, end - start);
        std::error_code error;
        if (!directory.empty() && directory != "." && fs::is_regular_file(fs::path(directory) / program, error)) return true;
        start = end + 1;
    }
    return false;
}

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
            // The user answers the question "y", over the model window.
            ASSERT_TRUE(quarry.waitForLog("\"" + c.target + "\"\nexists in directory. Do you\nwish to overwrite? (y/n) >"))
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
