// Black-box: the texts the help options print, with a display at hand. Started from a
// terminal, `quarry -h`, `-V` and `-he` print their texts there and end at once, with no box
// waiting for an answer. Started without a terminal, the usage is a box again, and every
// page of it fits the screen: the user reads it page after page, Return closing each, and
// the program ends. Without a display the texts are written out as before.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quoted;
using testsupport::readAll;

struct TerminalRun {
    int status = -1;
    std::string out;
};

// Runs quarry with the option on a terminal of its own (script(1) gives it one), with the
// tests' display and with boxes that wait for their answer. Bounded: a box that waits makes
// the run end by the timeout (status 124), not the tests hang.
// unset: further variables left out ("-u DISPLAY" for a run without a display).
TerminalRun runOnTerminal(const fs::path& dir, const std::string& option, const std::string& unset = "") {
    const std::string inner = "exec env -u QUARRY_NONINTERACTIVE -u SVHOME -u QLIHOME " + unset + " " +
                              quoted(QUARRY_BINARY) + " " + option;
    const std::string command = "cd " + quoted(dir.string()) + " && timeout -k 5 20 script -qec " + quoted(inner) +
                                " /dev/null >out.txt 2>err.txt </dev/null";
    TerminalRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readAll(dir / "out.txt");
    return run;
}

}  // namespace

TEST(HelpTexts, FromATerminalTheyArePrintedThereAndTheProgramEnds) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "a display, where a box could be shown";
    const std::string environmentHelp = readAll(fs::path(QUARRY_BUILD_DIR) / "share/quarry/help/quarry.env-win32.txt");
    ASSERT_FALSE(environmentHelp.empty());
    struct Case {
        const char* option;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"-h", {"Usage:", "quarry <file1> <file2> <file3> etc.  -options", "Use large arrow cursor", "-vo <file>",
                "(.script)."}},
        {"-V", {std::string(QUARRY_BINARY) + ": Version 8.0 Linux"}},
        {"-he", {environmentHelp.substr(0, environmentHelp.find('\n'))}},
    };
    for (const Case& c : cases) {
        const TerminalRun run = runOnTerminal(scratch.path(), c.option);
        EXPECT_EQ(run.status, 0) << "quarry " << c.option << " ends by itself (124: it waited)\n" << run.out;
        for (const std::string& text : c.printed) {
            EXPECT_NE(run.out.find(text), std::string::npos) << "quarry " << c.option << " prints \"" << text
                                                             << "\" on the terminal; it printed:\n" << run.out;
        }
    }
}

// Without a display the texts are written out as before: on the terminal they were asked
// from, and without a terminal too (on standard error, where a box that cannot be shown
// leaves its text), the program ending at once either way.
TEST(HelpTexts, WithoutADisplayTheyAreWrittenOutAsBefore) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = scratch.path();
    const TerminalRun onTerminal = runOnTerminal(dir, "-h", "-u DISPLAY");
    EXPECT_EQ(onTerminal.status, 0) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("Use large arrow cursor"), std::string::npos) << onTerminal.out;

    const std::string command = "cd " + quoted(dir.string()) +
                                " && timeout -k 5 20 env -u DISPLAY -u QUARRY_NONINTERACTIVE -u SVHOME -u QLIHOME " +
                                quoted(QUARRY_BINARY) + " -h >out.txt 2>err.txt </dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
    const std::string err = readAll(dir / "err.txt");
    EXPECT_NE(err.find("Usage:\n\tquarry <file1> <file2> <file3> etc.  -options\n"), std::string::npos) << err;
    EXPECT_EQ(readAll(dir / "out.txt"), "") << "the usage goes where a box's text goes";
}

// Without a terminal the usage is shown as a box (pages of it, each with its title): every
// page lies within the screen, whatever its size, and Return on each brings the next, then ends the
// program.
TEST(HelpTexts, TheUsageBoxFitsTheScreenPageByPage) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    int screenWidth = 0, screenHeight = 0;
    user.screenSize(screenWidth, screenHeight);
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    testsupport::QuarryProcess quarry;
    // Boxes that wait for the answer, as a user's run has them.
    ASSERT_TRUE(quarry.start(dir, "QUARRY_NONINTERACTIVE=0", "-h"));
    std::vector<std::string> failures;
    int pages = 0;
    int status = -2;
    for (int step = 0; step < 10 && status == -2; ++step) {
        std::vector<unsigned long> boxes;
        testsupport::waitUntil(
            [&] {
                boxes = user.findWindowsTitled("Usage");
                return !boxes.empty() || (status = quarry.waitForEnd(0)) != -2;
            },
            15000);
        if (boxes.empty()) break;
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(user.windowGeometry(boxes.back(), x, y, width, height));
        ++pages;
        if (x < 0 || y < 0 || x + width > screenWidth || y + height > screenHeight || width <= 0 || height <= 0) {
            failures.push_back("page " + std::to_string(pages) + " at " + std::to_string(x) + "," + std::to_string(y) +
                               " is " + std::to_string(width) + " x " + std::to_string(height));
            // Its button lies off the screen: Return still answers it.
        }
        user.moveTo(std::max(0, x) + 10, std::max(0, y) + 10);
        user.tapKey("Return");
        testsupport::waitUntil(
            [&] {
                const std::vector<unsigned long> now = user.findWindowsTitled("Usage");
                return now.empty() || now.back() != boxes.back();
            },
            10000);
        status = quarry.waitForEnd(500);
    }
    if (status == -2) status = quarry.waitForEnd(10000);
    EXPECT_EQ(status, 0) << "the program ends once the usage is read";
    EXPECT_GE(pages, 1) << "a usage box was shown\n" << quarry.errors();
    EXPECT_TRUE(failures.empty()) << "boxes beyond the " << screenWidth << " x " << screenHeight << " screen: " << failures.front();
}
