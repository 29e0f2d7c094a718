// The main loop's dispatch table driven by a scripted event source, and the program end
// running its steps once.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/scratch_dir.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/events.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

namespace {

struct ExitCalled {
    int status;
};

void throwOnExit(int status) { throw ExitCalled{status}; }

std::vector<std::string> gSteps;

void recordStep(const char* step) { gSteps.push_back(step); }

PlatformWindow fakeHandle(int n) { return reinterpret_cast<PlatformWindow>(static_cast<uintptr_t>(0x2000 + 16 * n)); }

// Only the main model window's slot holds a (stand-in) handle: nothing draws.
void resetTables() {
    gWindowLayout = WindowLayout();
    setWorkArea(1280, 1024);
    allocWindowRecords();
    gWindowSlots[kMainWindowId].window = fakeHandle(2);
    gEventWindow = kMainWindowId;
}

// A scripted event source: hands out the events, then ends the loop.
std::vector<InputEvent> gScript;
size_t gNext = 0;

bool scriptedSource(InputEvent& event) {
    if (gNext >= gScript.size()) return false;
    event = gScript[gNext++];
    return true;
}

InputEvent eventOf(PlatformWindow window, int code, int pressed) {
    InputEvent event;
    event.window = window;
    event.x = 100;
    event.y = 200;
    event.code = code;
    event.pressed = pressed;
    return event;
}

}  // namespace

TEST(MainLoop, DispatchTableAndLastEventCode) {
    resetTables();
    PlatformWindow model = fakeHandle(2);
    PlatformWindow other = fakeHandle(40);  // a window that is no model window
    struct Case {
        InputEvent event;
        MainLoopAction action;
        int lastCodeAfter;
    };
    gLastEventCode = 77;
    const Case cases[] = {
        {eventOf(model, -1, 0), MainLoopAction::None, 77},  // a release leaves the code alone
        {eventOf(model, -1, 1), MainLoopAction::ModelWindowButton, -1},
        {eventOf(model, -3, 1), MainLoopAction::ModelWindowButton, -3},
        {eventOf(model, -2, 1), MainLoopAction::ModelWindowButton, -2},
        {eventOf(other, -3, 1), MainLoopAction::MenuRightClick, -3},
        {eventOf(other, -2, 1), MainLoopAction::MenuMiddleClick, -2},
        {eventOf(other, -1, 1), MainLoopAction::MenuLeftClick, -1},
        {eventOf(other, -2, 0), MainLoopAction::None, -1},
        {eventOf(other, 'A', 1), MainLoopAction::MenuKey, 'A'},
        {eventOf(model, kVkF1, 1), MainLoopAction::MenuKey, kVkF1},
        {eventOf(other, 'B', 0), MainLoopAction::None, 'B'},  // a key release is no button release
        {eventOf(model, -4, 1), MainLoopAction::None, -4},
        {eventOf(model, 0, 0), MainLoopAction::None, -4},
    };
    // Presses in a model window go to its button dispatch; in picking mode a right press
    // without an active edit file picks nothing and returns at once (a view drag would wait
    // for the button's release).
    gMoveMode = 3;
    gTwoButtonMouse = 0;
    for (const Case& c : cases) {
        bool inModel = getWindowIdOfHandle(c.event.window) == kMainWindowId;
        EXPECT_EQ(static_cast<int>(classifyMainLoopEvent(c.event, inModel)), static_cast<int>(c.action))
            << "code " << c.event.code << " pressed " << c.event.pressed;
        if (c.action == MainLoopAction::ModelWindowButton && c.event.code != -3) {
            gLastEventCode = c.lastCodeAfter;  // the dispatch itself is the view drag's business
            continue;
        }
        MainLoopAction action = handleMainLoopEvent(c.event);
        EXPECT_EQ(static_cast<int>(action), static_cast<int>(c.action))
            << "code " << c.event.code << " pressed " << c.event.pressed;
        EXPECT_EQ(gLastEventCode, c.lastCodeAfter) << "code " << c.event.code << " pressed " << c.event.pressed;
    }
}

TEST(MainLoop, ScriptedSourceRunsToItsEndAndEscEndsTheProgram) {
    resetTables();
    resetExitStateForTests();
    setExitEndHook(throwOnExit);
    gScript = {eventOf(fakeHandle(2), 'X', 1), eventOf(fakeHandle(2), 'X', 0), eventOf(fakeHandle(2), -1, 0)};
    gNext = 0;
    runMainLoop(scriptedSource);
    EXPECT_EQ(gNext, gScript.size());
    EXPECT_EQ(gLastEventCode, 'X');

    // Esc is MAIN's binding of its Exit entry.
    resetMenuPanelCounters();
    initMenu(0, 0);
    gScript = {eventOf(fakeHandle(2), 'X', 1), eventOf(fakeHandle(2), kVkEscape, 1), eventOf(fakeHandle(2), 'Y', 1)};
    gNext = 0;
    int status = -1;
    try {
        runMainLoop(scriptedSource);
    } catch (const ExitCalled& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0) << "Esc presses the Exit element: the program ends with status 0";
    EXPECT_EQ(gNext, 2u) << "nothing after Esc is handled";
    resetMenuPanelCounters();
    setExitEndHook(nullptr);
    resetExitStateForTests();
}

TEST(ProgramEnd, RunsItsStepsOnceInOrder) {
    resetTables();
    resetExitStateForTests();
    setExitEndHook(throwOnExit);
    setStartupStepHook(recordStep);
    gSteps.clear();
    int status = -1;
    try {
        exitProgram(3);
    } catch (const ExitCalled& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 3);
    const std::vector<std::string> expected = {"freeFacesModel", "removeGeneratedWellDisplay", "stopLinks",
                                               "closeWindows", "end"};
    EXPECT_EQ(gSteps, expected);
    EXPECT_TRUE(isExitingProgram());

    // A second call while the program ends (a window destroyed meanwhile, a fatal error)
    // ends at once without running the steps again.
    gSteps.clear();
    status = -1;
    try {
        exitProgram(1);
    } catch (const ExitCalled& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(gSteps.empty()) << "steps ran again: " << (gSteps.empty() ? "" : gSteps.front());
    setStartupStepHook(nullptr);
    setExitEndHook(nullptr);
    resetExitStateForTests();
}

TEST(Startup, RefusesOnlyAnEightBitScreen) {
    EXPECT_TRUE(isScreenDepthRefused(8));
    for (int depth : {0, 15, 16, 24, 32}) EXPECT_FALSE(isScreenDepthRefused(depth)) << depth;
    EXPECT_STREQ(kColorDepthRefusal,
                 "Quarry does not function in 256 color mode.\nPlease change your monitor settings to True "
                 "Color (recommended) or 16-bit color and restart Quarry");
}

TEST(Startup, IdentityStrings) {
    setIdentityStrings();
    EXPECT_EQ(gIdentity.programTitle, "3D Ivevuz");
    EXPECT_EQ(gIdentity.bannerTitle, "3D Ivevuz");
    EXPECT_EQ(gIdentity.version, "8.0");
    EXPECT_EQ(gIdentity.vueVersion, "8.0");
    EXPECT_FALSE(gIdentity.buildDate.empty());
}

// The heap is warmed at the start for the largest model file the command line names:
// options, -v values, a directory, a missing name and files of other kinds (a list, an
// overlay) count for nothing; a group in quotes counts each of its files.
TEST(Startup, LargestFileNamedOnTheCommandLine) {
  testsupport::ScratchDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  auto write = [&](const std::string& name, size_t bytes) {
    std::ofstream(scratch.file(name), std::ios::binary) << std::string(bytes, 'x');
    return scratch.file(name);
  };
  const std::string small = write("small.faces", 100), large = write("large.faces", 5000),
                    vue = write("view.vue", 300), grouped = write("grid.3grd", 7000),
                    list = write("models.dlist", 9000), colours = write("zones.znclr", 9000);
  struct Case {
    std::vector<std::string> arguments;
    uintmax_t largest;
  };
  const Case cases[] = {
      {{}, 0},
      {{small}, 100},
      {{small, vue, large}, 5000},
      {{"-vo", scratch.file("after.vue"), small}, 100},
      {{"-t", large}, 5000},  // an option's value that names a file is looked at too
      {{small + " " + grouped}, 7000},
      {{scratch.path(), scratch.file("missing.faces")}, 0},
      {{small, list}, 100},
      {{small, "-v", "zonecolorfile " + colours, "-v", grouped}, 100},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"quarry"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    EXPECT_EQ(largestFileNamed(static_cast<int>(argv.size()), argv.data()), c.largest)
        << words.size() - 1 << " arguments, the last " << words.back();
  }
}
