// Start-up under Xvfb: the steps in their order up to the file choice or the load, Esc
// ending the program with status 0, and the 8-bit refusal of the real executable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/sv_alloc.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/window.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

namespace {

struct ExitCalled {
    int status;
};

void throwOnExit(int status) { throw ExitCalled{status}; }

std::vector<std::string> gSteps;
std::string gEscAtStep;
bool gWindowsOpenAtEsc = false;

// Records each step; at the chosen one presses Esc in the main model window, which the
// next event getter takes.
void recordStep(const char* step) {
    gSteps.push_back(step);
    if (gEscAtStep == step) {
        gWindowsOpenAtEsc = getWindowHandle(kMainWindowId) != nullptr && getWindowHandle(kMenuWindowId) != nullptr;
        platformInjectKey(getWindowHandle(kMainWindowId), kVkEscape, true);
    }
}

// Runs the start-up in this process until the Esc ends it; returns the exit status.
int runUntilEsc(std::vector<std::string> arguments, const std::string& escAt) {
    gSteps.clear();
    gEscAtStep = escAt;
    gWindowsOpenAtEsc = false;
    resetExitStateForTests();
    setExitEndHook(throwOnExit);
    setStartupStepHook(recordStep);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int status = -1;
    try {
        runQuarry(static_cast<int>(arguments.size()), argv.data());
    } catch (const ExitCalled& exit) {
        status = exit.status;
    }
    setStartupStepHook(nullptr);
    setExitEndHook(nullptr);
    destroyAllWindows();
    PlatformMessage message;
    while (platformPeekMessage(message, true)) {
    }
    resetExitStateForTests();
    return status;
}

const std::vector<std::string> kExitSteps = {"freeFacesModel", "removeGeneratedWellDisplay", "stopLinks",
                                             "closeWindows", "end"};

std::string joined(const std::vector<std::string>& steps) {
    std::string text;
    for (const std::string& step : steps) text += step + " ";
    return text;
}

}  // namespace

TEST(StartupSequence, WithoutFilesOpensTheWindowsAndWaitsInTheFileChoice) {
    setenv("SV_MODELWIN_GEOM", "800x600+10+20", 1);
    int status = runUntilEsc({"quarry"}, "chooseModelFiles");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(gWindowsOpenAtEsc) << "the main model window and the menu window are open";
    std::vector<std::string> expected = {"console", "setIdentityStrings", "parseCommandLine", "initWindows",
                                         "resetViewState", "resetMenus", "showMenu", "buildFileCycle",
                                         "chooseModelFiles"};
    expected.insert(expected.end(), kExitSteps.begin(), kExitSteps.end());
    EXPECT_EQ(gSteps, expected) << "got: " << joined(gSteps);
    unsetenv("SV_MODELWIN_GEOM");
}

TEST(StartupSequence, AFileOnTheCommandLineIsLoadedAndAFailedLoadReturnsToTheFileChoice) {
    char pattern[] = "/tmp/quarry_startup_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string model = std::string(pattern) + "/empty.faces";
    std::ofstream(model) << "not a faces file";
    testing::internal::CaptureStderr();
    int status = runUntilEsc({"quarry", model}, "loadCycleEntry");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    std::vector<std::string> expected = {"console", "setIdentityStrings", "parseCommandLine", "initWindows",
                                         "resetViewState", "resetMenus", "showMenu", "buildFileCycle",
                                         "loadCycleEntry"};
    expected.insert(expected.end(), kExitSteps.begin(), kExitSteps.end());
    EXPECT_EQ(gSteps, expected) << "got: " << joined(gSteps);
    EXPECT_EQ(gFileCycle, nullptr) << "the failed entry left the file cycle";
    std::remove(model.c_str());
    rmdir(pattern);
}

TEST(StartupSequence, EightBitDisplayIsRefusedWithStatusZero) {
    std::string xvfb = locateProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    int display = 150 + static_cast<int>(getpid() % 100);
    while (access(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), F_OK) == 0) ++display;
    std::string name = ":" + std::to_string(display);
    int server = platformStartProcess(xvfb, {"Xvfb", name, "-screen", "0", "1280x1024x8", "-nolisten", "tcp"});
    ASSERT_GT(server, 0);
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i) platformSleepMilliseconds(50);
    ASSERT_EQ(access(socket.c_str(), F_OK), 0) << "Xvfb did not start";

    char pattern[] = "/tmp/quarry_depth_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string errors = std::string(pattern) + "/stderr.txt";
    std::string command = "DISPLAY=" + name + " QUARRY_NONINTERACTIVE=1 '" + QUARRY_BINARY + "' 2>'" + errors + "'";
    int result = std::system(command.c_str());
    platformTerminateProcess(server);
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), 0);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "Quarry: Quarry does not function in 256 color mode.\nPlease change your monitor settings to True "
              "Color (recommended) or 16-bit color and restart Quarry\n");
    std::remove(errors.c_str());
    rmdir(pattern);
}
