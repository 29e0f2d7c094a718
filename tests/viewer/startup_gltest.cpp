// Start-up under Xvfb: the steps in their order up to the file choice or the load, Esc
// ending the program with status 0, and the 8-bit refusal of the real executable.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "data/sv_alloc.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/window.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/windows.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

std::string getBuildDateForTest() { return getBuildDate(); }

struct ExitCalled {
    int status;
};

void throwOnExit(int status) { throw ExitCalled{status}; }

std::vector<std::string> gSteps;
std::string gEscAtStep;
bool gWindowsOpenAtEsc = false;
// A test's look at the program at each step (the step's name), before the step runs.
std::function<void(const std::string&)> gAtStep;

// Records each step; at the chosen one presses Esc in the main model window, which the
// next event getter takes.
void recordStep(const char* step) {
    gSteps.push_back(step);
    if (gAtStep) gAtStep(step);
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

// What the black-box test needs of Xlib, loaded at run time (the tests do not link it):
// find a top-level window by its title, read its position, ask it to close as a window
// manager's close box does.
class XClient {
public:
    XClient() {
        library_ = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library_ == nullptr) return;
        load(openDisplay_, "XOpenDisplay");
        load(closeDisplay_, "XCloseDisplay");
        load(queryTree_, "XQueryTree");
        load(fetchName_, "XFetchName");
        load(free_, "XFree");
        load(internAtom_, "XInternAtom");
        load(sendEvent_, "XSendEvent");
        load(flush_, "XFlush");
        load(translate_, "XTranslateCoordinates");
        load(getGeometry_, "XGetGeometry");
        // Windows of other tests on the same server come and go while the tree is walked:
        // their errors are expected and must not end this test.
        int (*(*setErrorHandler)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*) = nullptr;
        load(setErrorHandler, "XSetErrorHandler");
        if (setErrorHandler != nullptr) setErrorHandler(ignoreError);
        if (openDisplay_ != nullptr) display_ = openDisplay_(nullptr);
    }
    ~XClient() {
        if (display_ != nullptr) closeDisplay_(display_);
        if (library_ != nullptr) dlclose(library_);
    }
    bool ready() const { return display_ != nullptr && getGeometry_ != nullptr; }

    // The window whose title is exactly title, 0 when none.
    Window find(const std::string& title) { return findUnder(DefaultRootWindow(display_), title); }

    // Top-left corner of the window's inside on the screen and its size.
    void geometry(Window window, int& x, int& y, unsigned& width, unsigned& height) {
        Window root = 0, child = 0;
        int relativeX = 0, relativeY = 0;
        unsigned border = 0, depth = 0;
        getGeometry_(display_, window, &root, &relativeX, &relativeY, &width, &height, &border, &depth);
        translate_(display_, window, root, 0, 0, &x, &y, &child);
    }

    void askToClose(Window window) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = internAtom_(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(internAtom_(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sendEvent_(display_, window, False, NoEventMask, &event);
        flush_(display_);
    }

private:
    static int ignoreError(Display*, XErrorEvent*) { return 0; }

    template <typename Function>
    void load(Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(library_, name));
    }

    Window findUnder(Window parent, const std::string& title) {
        Window root = 0, parentOut = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!queryTree_(display_, parent, &root, &parentOut, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (fetchName_(display_, children[i], &name) && name != nullptr) {
                if (title == name) found = children[i];
                free_(name);
            }
            if (found == 0) found = findUnder(children[i], title);
        }
        if (children != nullptr) free_(children);
        return found;
    }

    void* library_ = nullptr;
    Display* display_ = nullptr;
    Display* (*openDisplay_)(const char*) = nullptr;
    int (*closeDisplay_)(Display*) = nullptr;
    Status (*queryTree_)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    Status (*fetchName_)(Display*, Window, char**) = nullptr;
    int (*free_)(void*) = nullptr;
    Atom (*internAtom_)(Display*, const char*, Bool) = nullptr;
    Status (*sendEvent_)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*flush_)(Display*) = nullptr;
    Bool (*translate_)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    Status (*getGeometry_)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*) = nullptr;
};

// Ends a child that is still running when the test leaves early.
struct ChildGuard {
    int child;
    ~ChildGuard() {
        if (child > 0 && platformPollProcess(child) == -2) platformTerminateProcess(child);
    }
};

// Waits up to ms for the child to end: its status, or -2 when it still runs.
int waitForExit(int child, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        int status = platformPollProcess(child);
        if (status != -2) return status;
        platformSleepMilliseconds(50);
    }
    return -2;
}

}  // namespace

TEST(QuarryProgram, OpensItsWindowsAtTheirGeometryAndEndsWithZeroWhenAWindowCloses) {
    XClient x;
    if (!x.ready()) GTEST_SKIP() << "no X display or no Xlib";
    char pattern[] = "/tmp/quarry_program_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string log = std::string(pattern) + "/quarry.log";
    for (bool closeMenu : {true, false}) {
        // The second run's label is longer than any fixed title buffer: the main window's title
        // still ends with the version and the build date.
        std::string label = "spine" + std::to_string(getpid()) + (closeMenu ? "m" : "w" + std::string(600, 'L'));
        setenv("SV_MODELWIN_GEOM", "800x600+10+20", 1);
        setenv("SV_MENUWIN_GEOM", "300x900+900+40", 1);
        setenv("SV_LOGGING_FILE", log.c_str(), 1);
        int child = platformStartProcess(QUARRY_BINARY, {"quarry", "-n", label});
        unsetenv("SV_MODELWIN_GEOM");
        unsetenv("SV_MENUWIN_GEOM");
        unsetenv("SV_LOGGING_FILE");
        ASSERT_GT(child, 0) << platformLastProcessError();
        ChildGuard guard{child};
        std::string menuTitle = "Viewer (" + label + ") menu";
        Window menu = 0, model = 0;
        for (int waited = 0; waited < 10000 && (menu == 0 || model == 0); waited += 100) {
            platformSleepMilliseconds(100);
            menu = x.find(menuTitle);
            model = x.find("3D Ivevuz (" + label + "):  8.0, " + getBuildDateForTest());
        }
        ASSERT_NE(menu, 0u) << "no window titled " << menuTitle;
        ASSERT_NE(model, 0u) << "no main model window";
        int left = 0, top = 0;
        unsigned width = 0, height = 0;
        x.geometry(model, left, top, width, height);
        EXPECT_EQ(left, 10);
        EXPECT_EQ(top, 20);
        EXPECT_EQ(width, 800u);
        EXPECT_EQ(height, 600u);
        x.geometry(menu, left, top, width, height);
        EXPECT_EQ(left, 900);
        EXPECT_EQ(top, 40);
        EXPECT_EQ(width, 300u);
        EXPECT_EQ(height, 900u);

        x.askToClose(closeMenu ? menu : model);
        int status = waitForExit(child, 10000);
        EXPECT_EQ(status, 0) << "closing the " << (closeMenu ? "menu" : "main model") << " window ends with 0";

        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("GL_VENDOR = "), std::string::npos) << "the GL strings are logged";
        EXPECT_NE(text.str().find("GL_RENDERER = "), std::string::npos);
    }
    std::remove(log.c_str());
    rmdir(pattern);
}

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

// Starts with a two-zone model named on the command line, the main window at 800 x 600 at
// 10, 20 of the screen, which a test reads.
class StartupWithAModel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.isOpen()) << screen.error();
        ASSERT_FALSE(scratch.path().empty());
        model = scratch.path() + "/two.faces";
        FacesFileDescription description;
        description.zones = 2;
        std::string error;
        ASSERT_TRUE(writeFacesFile(model, description, nullptr, &error)) << error;
        setenv("SV_MODELWIN_GEOM", "800x600+10+20", 1);
    }
    void TearDown() override {
        gAtStep = nullptr;
        unsetenv("SV_MODELWIN_GEOM");
    }
    // Pixels of the main window on the screen equal to colour (0xRRGGBB), once drawn.
    int pixelsOf(unsigned colour) {
        glFinish();
        int count = 0;
        for (unsigned pixel : screen.readScreen(10, 20, 800, 600)) count += pixel == colour ? 1 : 0;
        return count;
    }
    testsupport::XTestDriver screen;
    testsupport::ScratchDir scratch;
    std::string model;
};

// A model named on the command line loads under the banner: once it has loaded, and before
// its first frame, the main window shows the banner's grey title box; the first frame
// covers it.
TEST_F(StartupWithAModel, LoadsUnderTheBanner) {
    // Pixels of the title box's grey (180, 180, 180) in the main window.
    int loaded = -1, drawn = -1;
    gAtStep = [&](const std::string& step) {
        if (step == "setupModelRanges") loaded = pixelsOf(0xB4B4B4);
        if (step == "mainLoop") drawn = pixelsOf(0xB4B4B4);
    };
    const int status = runUntilEsc({"quarry", model}, "mainLoop");
    EXPECT_EQ(status, 0);
    EXPECT_GT(loaded, 500) << "the banner's title box while the model loaded";
    EXPECT_LT(drawn, 100) << "the model's first frame replaced the banner";
}

// The main window's first picture, its clear, is shown while the menu panel draws: before
// the banner the whole window is black on the screen (not what lay under the new window).
TEST_F(StartupWithAModel, TheMainWindowShowsItsClearBeforeTheBanner) {
    // A white root window: a window whose picture is not shown keeps what lay under it.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, WhitePixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
    XSync(display, False);
    int black = -1;
    gAtStep = [&](const std::string& step) {
        if (step != "loadCycleEntry") return;
        // Making the window's context current waits for its first picture to be shown.
        makeWindowCurrent(gMainWindowId);
        black = pixelsOf(0x000000);
    };
    const int status = runUntilEsc({"quarry", model}, "mainLoop");
    XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
    XCloseDisplay(display);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(black, 800 * 600);
}

TEST(StartupSequence, EightBitDisplayIsRefusedWithStatusZero) {
    std::string xvfb = locateProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    // The server takes a free display number itself and writes it to descriptor 3 once it
    // listens: a number chosen here could be taken meanwhile by another test run's server.
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string numberFile = scratch.file("display");
    int server = platformStartProcess("/bin/sh", {"sh", "-c", "exec '" + xvfb +
                                                                  "' -displayfd 3 -screen 0 1280x1024x8 -nolisten tcp 3>'" +
                                                                  numberFile + "'"});
    ASSERT_GT(server, 0);
    ChildGuard serverGuard{server};
    std::string number;
    for (int i = 0; i < 400 && number.empty(); ++i) {
        std::ifstream in(numberFile);
        std::string line;
        if (std::getline(in, line) && !in.eof() && !line.empty()) number = line;
        else platformSleepMilliseconds(50);
    }
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string name = ":" + number;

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
