// Black-box: a view the program writes reads back as the window it was written from. The
// program runs as a user runs it (boxes dragged with the middle button through the real X
// server, keys typed); once its windows have settled they are captured, the program is
// started again on the view it wrote (as the model's own view) and the new windows must show
// the very same pixels. On any screen: the suite runs again on a screen of another size.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/screen_test.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quoted;
using testsupport::readAll;

// Every run is named so: its model windows are titled "3D Ivevuz (trip):  ...".
constexpr const char* kWindowTitle = "3D Ivevuz (trip)";

// A model window as the screen shows it: its place (screen pixels, top-down) and its pixels.
struct WindowShot {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned> pixels;
};

// Window pixels (y counted up from the window's bottom, as the program counts them) to the
// screen's.
int screenX(const WindowShot& window, int x) { return window.x + x; }
int screenY(const WindowShot& window, int y) { return window.y + window.height - 1 - y; }

// How many pixels of two shots of a window differ (all of them when the sizes differ).
int differingPixels(const WindowShot& before, const WindowShot& after) {
    if (before.pixels.size() != after.pixels.size()) return static_cast<int>(std::max(before.pixels.size(), after.pixels.size()));
    int count = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i) count += before.pixels[i] != after.pixels[i] ? 1 : 0;
    return count;
}

// Where two shots of a window differ: how many pixels, and the rectangle that holds them.
std::string differences(const WindowShot& before, const WindowShot& after) {
    if (before.width != after.width || before.height != after.height) {
        return "the window was " + std::to_string(before.width) + "x" + std::to_string(before.height) + " and is " +
               std::to_string(after.width) + "x" + std::to_string(after.height);
    }
    int count = 0, left = before.width, right = -1, top = before.height, bottom = -1;
    for (int row = 0; row < before.height; ++row) {
        for (int column = 0; column < before.width; ++column) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(before.width) + static_cast<size_t>(column);
            if (before.pixels[at] == after.pixels[at]) continue;
            ++count;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (count == 0) return std::string();
    // Rows of the rectangle as the program counts them (y up), to compare with the view's places.
    return std::to_string(count) + " pixels differ, within x " + std::to_string(left) + ".." + std::to_string(right) +
           ", y " + std::to_string(before.height - 1 - bottom) + ".." + std::to_string(before.height - 1 - top) +
           " (from the window's lower left)";
}

class ViewRoundTrip : public testsupport::ScreenTest {
protected:
    // One run of the program in a folder of its own.
    struct Run {
        testsupport::QuarryProcess program;
        fs::path dir;
        std::vector<WindowShot> windows;  // the model windows, from the left
        fs::path view() const { return dir / "out.vue"; }
    };

    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        user_.screenSize(screenWidth_, screenHeight_);
        FacesFileDescription model;
        model.zones = 2;
        model.fault = true;
        std::string error;
        ASSERT_TRUE(writeFacesFile((dir_ / "model.faces").string(), model, nullptr, &error)) << error;
    }

    // A new folder for a run, with the files named copied from the scratch folder.
    fs::path runFolder(const std::string& name, const std::vector<std::string>& files) {
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        for (const std::string& file : files) fs::copy_file(dir_ / file, folder / file, fs::copy_options::overwrite_existing);
        return folder;
    }

    // Starts "quarry -n trip <arguments> -vo out.vue" in the run's folder and waits for its
    // first view and its model windows (windowCount of them).
    testing::AssertionResult start(Run& run, const std::string& arguments, size_t windowCount = 1,
                                   const std::string& environment = "") {
        // No window of an earlier run is left to be taken for this one's.
        testsupport::waitUntil([&] { return user_.findWindowsTitled(kWindowTitle).empty(); }, testsupport::kStepWaitMs);
        if (!user_.findWindowsTitled(kWindowTitle).empty()) return testing::AssertionFailure() << "an earlier run's window stays";
        testing::AssertionResult started = run.program.start(run.dir, environment, "-n trip " + arguments + " -vo out.vue");
        if (!started) return started;
        if (!testsupport::waitUntil([&] { return readAll(run.view()).find("#winysize") != std::string::npos; },
                                    testsupport::kStartWaitMs)) {
            return testing::AssertionFailure() << "no view written\n" << run.program.logTail() << run.program.errors();
        }
        std::vector<unsigned long> found;
        testsupport::waitUntil([&] { return (found = user_.findWindowsTitled(kWindowTitle)).size() == windowCount; },
                               testsupport::kStepWaitMs);
        if (found.size() != windowCount) {
            return testing::AssertionFailure() << found.size() << " model windows where " << windowCount << " are expected";
        }
        run.windows.clear();
        for (unsigned long window : found) {
            WindowShot shot;
            if (!user_.windowGeometry(window, shot.x, shot.y, shot.width, shot.height))
                return testing::AssertionFailure() << "a model window went";
            run.windows.push_back(shot);
        }
        std::sort(run.windows.begin(), run.windows.end(), [](const WindowShot& a, const WindowShot& b) { return a.x < b.x; });
        return testing::AssertionSuccess();
    }

    // The model windows' places again (after a switch of full screen), then their pixels
    // once the program has settled: two captures alike, with the view not written again
    // between them.
    testing::AssertionResult settle(Run& run) {
        std::vector<unsigned long> found = user_.findWindowsTitled(kWindowTitle);
        if (found.size() != run.windows.size()) return testing::AssertionFailure() << "the model windows changed";
        for (size_t i = 0; i < found.size(); ++i) {
            WindowShot& shot = run.windows[i];
            user_.windowGeometry(found[i], shot.x, shot.y, shot.width, shot.height);
        }
        std::sort(run.windows.begin(), run.windows.end(), [](const WindowShot& a, const WindowShot& b) { return a.x < b.x; });
        auto capture = [&] {
            std::vector<std::vector<unsigned>> all;
            for (const WindowShot& shot : run.windows) all.push_back(user_.readScreen(shot.x, shot.y, shot.width, shot.height));
            return all;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kStepWaitMs);
        std::vector<std::vector<unsigned>> last = capture();
        std::string lastView = readAll(run.view());
        while (std::chrono::steady_clock::now() < deadline) {
            testsupport::XTestDriver::pause(700);
            std::vector<std::vector<unsigned>> now = capture();
            const std::string view = readAll(run.view());
            if (now == last && view == lastView && view.find("#winysize") != std::string::npos) {
                for (size_t i = 0; i < run.windows.size(); ++i) run.windows[i].pixels = now[i];
                return testing::AssertionSuccess();
            }
            last = now;
            lastView = view;
        }
        return testing::AssertionFailure() << "the windows did not settle\n" << run.program.logTail();
    }

    // Ends a run and waits for its windows to go.
    void end(Run& run) {
        run.program.stop();
        testsupport::waitUntil([&] { return user_.findWindowsTitled(kWindowTitle).empty(); }, testsupport::kStepWaitMs);
    }

    // The round trip: the view the settled run wrote becomes the model's own view
    // (viewName) of a new run with arguments, the files named beside it; the first run is
    // ended first. Each model window of the new run must show what the first run's showed.
    void expectReadBack(Run& first, const std::vector<std::string>& files, const std::string& viewName,
                        const std::string& arguments, const std::string& environment = "") {
        const std::string written = readAll(first.view());
        end(first);
        Run again;
        again.dir = runFolder("again", files);
        std::ofstream(again.dir / viewName) << written;
        ASSERT_TRUE(start(again, arguments, first.windows.size(), environment));
        ASSERT_TRUE(settle(again));
        for (size_t i = 0; i < first.windows.size(); ++i) {
            const std::string differ = differences(first.windows[i], again.windows[i]);
            EXPECT_EQ("", differ) << "model window " << i << " read back from the view it wrote:\n" << written;
        }
        EXPECT_EQ(again.program.errors().find("quarry:"), std::string::npos) << again.program.errors();
        end(again);
    }

    // Picking mode (Shift+`), where the middle button moves the boxes over the window.
    testing::AssertionResult pickingMode(Run& run) {
        const WindowShot& main = run.windows[0];
        user_.moveTo(main.x + main.width / 2, main.y + main.height / 2);
        if (!user_.focusWindowAt(main.x + main.width / 2, main.y + main.height / 2))
            return testing::AssertionFailure() << "no focus";
        if (!user_.tapKey("asciitilde")) return testing::AssertionFailure() << "Shift+` could not be typed";
        if (!run.program.waitForLog("Full model moved with\nkey press and mouse."))
            return testing::AssertionFailure() << "picking mode did not come on\n" << run.program.logTail();
        return testing::AssertionSuccess();
    }

    // A middle drag from a window point (y up) of model window `window` to a screen point,
    // as a hand moves; then the program's redraw and view.
    void middleDrag(Run& run, size_t window, int fromX, int fromY, int toScreenX, int toScreenY) {
        const WindowShot& shot = run.windows[window];
        user_.moveTo(screenX(shot, fromX), screenY(shot, fromY));
        testsupport::XTestDriver::pause(100);
        user_.press(2);
        user_.glideTo(toScreenX, toScreenY, 30, 10);
        testsupport::XTestDriver::pause(100);
        user_.release(2);
        testsupport::XTestDriver::pause(300);
    }

    int screenWidth_ = 0, screenHeight_ = 0;
};

// ---- the boxes at every edge and corner ----------------------------------------------------------

// The eight places a box is dragged to: past an edge or a corner of the main window, the
// release beyond it (over the menu window on the right, the screen's edge elsewhere).
enum Place { kLeft, kRight, kTop, kBottom, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kPlaceCount };
const char* const kPlaceNames[kPlaceCount] = {"left edge",      "right edge",     "top edge",         "bottom edge",
                                              "top left corner", "top right corner", "bottom left corner",
                                              "bottom right corner"};

// A box the user drags: where a -v option puts it first (window fractions, y up), how far
// inside that place it is pressed, the options, and the keywords of its place in a view (one
// for "x y", or one for x and one for y).
struct DraggedBox {
    const char* name;
    double fractionX, fractionY;
    int pressX, pressY;
    std::function<std::string(int x, int y)> options;
    const char* placeKeyword;
    const char* yKeyword;
    bool title;
};

// A box's place as a view gives it; -1 -1 when it is not there.
std::pair<int, int> writtenPlace(const std::map<std::string, std::string>& view, const DraggedBox& box) {
    int x = -1, y = -1;
    auto value = [&](const char* keyword) { return view.count(keyword) ? view.at(keyword) : std::string(); };
    std::istringstream words(value(box.placeKeyword) + " " + (box.yKeyword != nullptr ? value(box.yKeyword) : ""));
    words >> x >> y;
    return {x, y};
}

const DraggedBox kDraggedBoxes[] = {
    {"colour key", 0.30, 0.12, 15, 25,
     [](int x, int y) {
         return " -v " + quoted("colorkeyxpos " + std::to_string(x)) + " -v " + quoted("colorkeyypos " + std::to_string(y));
     },
     "colorkeyxpos", "colorkeyypos", false},
    {"3D cursor box", 0.58, 0.12, 15, 25,
     [](int x, int y) {
         return " -v " + quoted("cursor3d 1") + " -v " + quoted("curswinpos " + std::to_string(x) + " " + std::to_string(y));
     },
     "curswinpos", nullptr, false},
    {"volume box", 0.58, 0.40, 15, 25,
     [](int x, int y) {
         return " -v " + quoted("volumetrics 1") + " -v " +
                quoted("volumewinpos " + std::to_string(x) + " " + std::to_string(y));
     },
     "volumewinpos", nullptr, false},
    {"logo", 0.30, 0.55, 15, 25,
     [](int x, int y) {
         return " -v " + quoted("logo 1") + " -v " + quoted("qlilogoxpos " + std::to_string(x)) + " -v " +
                quoted("qlilogoypos " + std::to_string(y));
     },
     "qlilogoxpos", "qlilogoypos", false},
    {"main title", 0.30, 0.80, 5, 5,
     [](int x, int y) {
         return " -v " + quoted("maintitle \"Main\"") + " -v " +
                quoted("maintitlepos " + std::to_string(x) + " " + std::to_string(y));
     },
     "maintitlepos", nullptr, true},
    {"sub title", 0.58, 0.80, 5, 5,
     [](int x, int y) {
         return " -v " + quoted("subtitle \"Sub\"") + " -v " +
                quoted("subtitlepos " + std::to_string(x) + " " + std::to_string(y));
     },
     "subtitlepos", nullptr, true},
};
constexpr int kDraggedBoxCount = static_cast<int>(std::size(kDraggedBoxes));

class BoxesAtTheEdges : public ViewRoundTrip, public testing::WithParamInterface<int> {};

// Each box dragged past an edge or a corner of the window (released over the menu window or
// at the screen's edge) stands inside the window, and the view written gives that window
// back. Run k moves box i to place (i + k) mod 8, so that the eight runs put every box at
// every place.
TEST_P(BoxesAtTheEdges, AndTheViewReadsBackAsTheWindowWas) {
    const int rotation = GetParam();
    // The window's size decides the first places; a run without options finds it.
    Run probe;
    probe.dir = runFolder("probe", {"model.faces"});
    ASSERT_TRUE(start(probe, "model.faces"));
    const WindowShot window = probe.windows[0];
    end(probe);

    std::string options;
    std::vector<std::pair<int, int>> firstPlaces;
    for (const DraggedBox& box : kDraggedBoxes) {
        const int x = static_cast<int>(box.fractionX * window.width), y = static_cast<int>(box.fractionY * window.height);
        firstPlaces.push_back({x, y});
        options += box.options(x, y);
    }
    Run run;
    run.dir = runFolder("first", {"model.faces"});
    ASSERT_TRUE(start(run, "model.faces" + options));
    ASSERT_TRUE(settle(run));
    const std::map<std::string, std::string> read = testsupport::vueEntries(readAll(run.view()));
    for (int i = 0; i < kDraggedBoxCount; ++i) {
        EXPECT_EQ(firstPlaces[static_cast<size_t>(i)], writtenPlace(read, kDraggedBoxes[i]))
            << kDraggedBoxes[i].name << " stands where the option put it";
    }
    ASSERT_TRUE(pickingMode(run));
    const WindowShot& main = run.windows[0];
    std::vector<Place> places;
    for (int i = 0; i < kDraggedBoxCount; ++i) {
        const Place place = static_cast<Place>((i + rotation) % kPlaceCount);
        places.push_back(place);
        const bool left = place == kLeft || place == kTopLeft || place == kBottomLeft;
        const bool right = place == kRight || place == kTopRight || place == kBottomRight;
        const bool top = place == kTop || place == kTopLeft || place == kTopRight;
        const bool bottom = place == kBottom || place == kBottomLeft || place == kBottomRight;
        const int toX = left ? 0 : right ? std::min(screenWidth_ - 1, main.x + main.width + 60) : main.x + main.width / 2;
        const int toY = top ? 0 : bottom ? screenHeight_ - 1 : main.y + main.height / 2;
        middleDrag(run, 0, firstPlaces[static_cast<size_t>(i)].first + kDraggedBoxes[i].pressX,
                   firstPlaces[static_cast<size_t>(i)].second + kDraggedBoxes[i].pressY, toX, toY);
    }
    ASSERT_TRUE(settle(run));
    // Every box stands inside the window, a box 2 pixels inside the edges it was dragged
    // past on the left and at the bottom; the view says so.
    const std::map<std::string, std::string> written = testsupport::vueEntries(readAll(run.view()));
    for (int i = 0; i < kDraggedBoxCount; ++i) {
        const DraggedBox& box = kDraggedBoxes[i];
        const Place place = places[static_cast<size_t>(i)];
        SCOPED_TRACE(std::string(box.name) + " dragged past the " + kPlaceNames[place]);
        const std::pair<int, int> at = writtenPlace(written, box);
        EXPECT_NE(firstPlaces[static_cast<size_t>(i)], at) << "the drag moved it";
        EXPECT_TRUE(at.first >= 0 && at.first < main.width && at.second >= 0 && at.second < main.height)
            << at.first << " " << at.second << ": off the " << main.width << "x" << main.height << " window";
        if (box.title) continue;
        if (place == kLeft || place == kTopLeft || place == kBottomLeft) {
            EXPECT_EQ(2, at.first);
        }
        if (place == kBottom || place == kBottomLeft || place == kBottomRight) {
            EXPECT_EQ(2, at.second);
        }
    }
    expectReadBack(run, {"model.faces"}, "model.vue", "model.faces");
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, BoxesAtTheEdges, testing::Range(0, static_cast<int>(kPlaceCount)));

// ---- titles ----------------------------------------------------------------------------------------

// The topmost row (y up) of the main title in a shot: the highest pixel of the foreground
// colour (white) in the middle of the window's top eighth, -1 when there is none.
int titleTopRow(const WindowShot& shot) {
    for (int row = 0; row < shot.height / 8; ++row) {
        for (int column = shot.width / 2 - 20; column <= shot.width / 2 + 20; ++column) {
            if (shot.pixels[static_cast<size_t>(row) * static_cast<size_t>(shot.width) + static_cast<size_t>(column)] ==
                0xFFFFFFu)
                return shot.height - 1 - row;
        }
    }
    return -1;
}

// The main title moved to the middle of the window while the sub title stays at its own
// row: the view written says so ("subtitlepos default") and reads back with the sub title
// on its own row, not under the main title's new place.
TEST_F(ViewRoundTrip, TheMainTitleMovedLeavesTheSubTitleOnItsOwnRow) {
    Run run;
    run.dir = runFolder("first", {"model.faces"});
    ASSERT_TRUE(start(run, "model.faces -v " + quoted("maintitle \"Main Title\"") + " -v " + quoted("subtitle \"Sub Title\"")));
    ASSERT_TRUE(settle(run));
    const WindowShot& main = run.windows[0];
    const int top = titleTopRow(main);
    ASSERT_GT(top, 0) << "the main title is drawn at the top";
    ASSERT_TRUE(pickingMode(run));
    middleDrag(run, 0, main.width / 2, top - 4, main.x + main.width / 2, main.y + main.height / 2);
    ASSERT_TRUE(settle(run));
    const std::string view = readAll(run.view());
    EXPECT_NE(testsupport::vueFileWord(run.view(), "maintitlepos"), "default") << "the main title moved\n" << view;
    EXPECT_EQ(testsupport::vueFileWord(run.view(), "subtitlepos"), "default") << view;
    EXPECT_LT(titleTopRow(run.windows[0]), top) << "the main title left the top";
    expectReadBack(run, {"model.faces"}, "model.vue", "model.faces");
}

// A title's place is read by the rule of every box's place: a coordinate off the screen is
// refused and said, the other one taken; the title stays inside the window.
TEST_F(ViewRoundTrip, TitlePlacesOffTheScreenAreRefusedAndSaid) {
    Run run;
    run.dir = runFolder("first", {"model.faces"});
    ASSERT_TRUE(start(run, "model.faces -v " + quoted("maintitle \"Main\"") + " -v " + quoted("maintitlepos 99999 5") +
                               " -v " + quoted("subtitle \"Sub\"") + " -v " + quoted("subtitlepos -500 99999")));
    ASSERT_TRUE(settle(run));
    const std::string errors = run.program.errors();
    EXPECT_NE(errors.find("quarry: Vue value refused: maintitlepos 99999 5 x off the screen"), std::string::npos) << errors;
    EXPECT_NE(errors.find("quarry: Vue value refused: subtitlepos -500 99999 x and y off the screen"), std::string::npos)
        << errors;
    EXPECT_EQ(testsupport::vueFileWord(run.view(), "subtitlepos"), "default") << "nothing of the place is taken";
    std::istringstream words(testsupport::vueEntries(readAll(run.view()))["maintitlepos"]);
    int x = -1, y = -1;
    words >> x >> y;
    const WindowShot& main = run.windows[0];
    EXPECT_TRUE(x > 0 && x < main.width / 2) << "x is the title's own, left of the middle: " << x;
    EXPECT_TRUE(y >= 5 && y < 40) << "y is taken, the title whole inside the window: " << y;
    end(run);
}

// ---- the time box and the next model -------------------------------------------------------------

// The time box dragged, then the next file of the cycle (u, no reset): the box stays where it
// was dragged (two copies of one data file, so that the window is the same), and the view
// written reads back.
TEST_F(ViewRoundTrip, TheTimeBoxDraggedStaysAtTheNextModel) {
    tools::ScatterFilePlan plan;
    plan.kind = "pdat";
    plan.lines = 3;
    plan.pointsPerLine = 12;
    plan.time = true;
    plan.property = true;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "t.pdat").string(), plan));
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "t2.pdat").string(), plan));
    Run run;
    run.dir = runFolder("first", {"t.pdat", "t2.pdat"});
    ASSERT_TRUE(start(run, "t.pdat t2.pdat -v " + quoted("timewinpos 333 444") + " -v " + quoted("colorkeytype off")));
    ASSERT_TRUE(settle(run));
    ASSERT_EQ(testsupport::vueFileWord(run.view(), "timewinpos"), "333") << readAll(run.view());
    ASSERT_TRUE(pickingMode(run));
    const WindowShot& main = run.windows[0];
    middleDrag(run, 0, 333 + 15, 444 + 25, screenX(main, 433 + 15), screenY(main, 544 + 25));
    ASSERT_TRUE(settle(run));
    EXPECT_EQ(testsupport::vueEntries(readAll(run.view()))["timewinpos"], "433 544");
    const WindowShot dragged = run.windows[0];
    ASSERT_TRUE(user_.tapKey("u"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return readAll(run.view()).find("t2.pdat") != std::string::npos; },
                                       testsupport::kStepWaitMs))
        << "the next file\n" << run.program.logTail();
    ASSERT_TRUE(settle(run));
    EXPECT_EQ(testsupport::vueEntries(readAll(run.view()))["timewinpos"], "433 544") << "the box stays";
    EXPECT_EQ("", differences(dragged, run.windows[0])) << "the same data file shown again, the box where it was";
    expectReadBack(run, {"t.pdat", "t2.pdat"}, "t2.dvue", "t2.pdat t.pdat");
}

// ---- stereo ----------------------------------------------------------------------------------------

// Side by side (-ss 2): the colour key dragged in the left eye's window stands at its new
// place in both eyes, and so it does when the view is read back.
TEST_F(ViewRoundTrip, TheColourKeyStandsAtItsPlaceInBothEyes) {
    Run run;
    run.dir = runFolder("first", {"model.faces"});
    ASSERT_TRUE(start(run, "-ss 2 model.faces", 2));
    ASSERT_TRUE(settle(run));
    ASSERT_TRUE(pickingMode(run));
    const int keyX = std::stoi(testsupport::vueFileWord(run.view(), "colorkeyxpos"));
    const int keyY = std::stoi(testsupport::vueFileWord(run.view(), "colorkeyypos"));
    const WindowShot& left = run.windows[0];
    middleDrag(run, 0, keyX + 15, keyY + 25, screenX(left, left.width / 3 + 15), screenY(left, left.height / 3 + 25));
    ASSERT_TRUE(settle(run));
    EXPECT_EQ(testsupport::vueFileWord(run.view(), "colorkeyxpos"), std::to_string(left.width / 3));
    // Both eyes show the key at one place: the two windows differ only by the eyes' shift of
    // the model.
    expectReadBack(run, {"model.faces"}, "model.vue", "-ss 2 model.faces");
}

// A view of the orthographic projection (zoom before "perspective 0"), read in stereo, which
// keeps perspective: the zoom is taken for the same picture in perspective, so the stereo
// windows show what the view written before the switch shows.
TEST_F(ViewRoundTrip, AnOrthographicViewReadInStereoKeepsItsPicture) {
    Run run;
    run.dir = runFolder("first", {"model.faces"});
    ASSERT_TRUE(start(run, "model.faces"));
    ASSERT_TRUE(settle(run));
    const std::string perspectiveView = readAll(run.view());
    const WindowShot& main = run.windows[0];
    ASSERT_TRUE(user_.focusWindowAt(main.x + main.width / 2, main.y + main.height / 2));
    testsupport::tapWithModifier(user_, "Control_L", "p");
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(run.view(), "perspective") == "0"; },
                                       testsupport::kStepWaitMs));
    ASSERT_TRUE(settle(run));
    const std::string orthographicView = readAll(run.view());
    end(run);
    ASSERT_GT(std::stod(testsupport::vueFileWord(run.view(), "zoom")), 100.0) << orthographicView;

    // In stereo: the view written before the switch, then the orthographic one.
    std::vector<WindowShot> shown[2];
    const std::string* views[2] = {&perspectiveView, &orthographicView};
    for (int i = 0; i < 2; ++i) {
        Run stereo;
        stereo.dir = runFolder(i == 0 ? "perspective" : "orthographic", {"model.faces"});
        std::ofstream(stereo.dir / "model.vue") << *views[i];
        ASSERT_TRUE(start(stereo, "-ss 2 model.faces", 2));
        ASSERT_TRUE(settle(stereo));
        shown[i] = stereo.windows;
        if (i == 1) {
            EXPECT_NEAR(std::stod(testsupport::vueFileWord(stereo.view(), "zoom")), 1.0, 1e-5)
                << "the perspective zoom of the same picture";
            EXPECT_NE(stereo.program.errors().find("quarry: Vue value refused: perspective 0"), std::string::npos)
                << stereo.program.errors();
        }
        end(stereo);
    }
    // The zoom comes back through the two projections' factors in single precision, which
    // may leave it a unit of the last place apart: an edge pixel here and there (taken as
    // orthographic, the model would be a dot and every pixel of it would differ).
    for (size_t i = 0; i < 2; ++i) {
        const WindowShot& perspective = shown[0][i];
        EXPECT_LT(differingPixels(perspective, shown[1][i]), perspective.width * perspective.height / 2000)
            << "eye " << i << ": " << differences(perspective, shown[1][i]);
    }
}

// ---- the zoom --------------------------------------------------------------------------------------

// A zoom read is written so that it reads back as the very zoom: 1.3 as 1.300000 (not as the
// quotient of two floats, 1.3000001, which reads back as another zoom), and the window read
// back is the window.
TEST_F(ViewRoundTrip, AZoomIsWrittenAsTheZoomItReadsBackAs) {
    Run run;
    run.dir = runFolder("first", {"model.faces"});
    ASSERT_TRUE(start(run, "model.faces -v " + quoted("zoom 1.3")));
    ASSERT_TRUE(settle(run));
    EXPECT_EQ(testsupport::vueFileWord(run.view(), "zoom"), "1.300000");
    expectReadBack(run, {"model.faces"}, "model.vue", "model.faces");
}

// ---- keywords applied --------------------------------------------------------------------------------

// "fullscreen 1" and "volumetrics 1" from -v options: the main window fills the screen and
// the volume box shows; the view written says so and, read back, shows the same window; a
// script's vue file does the same.
TEST_F(ViewRoundTrip, FullScreenAndVolumeCalculationAreAppliedWhenRead) {
    Run run;
    run.dir = runFolder("first", {"model.faces"});
    ASSERT_TRUE(start(run, "model.faces -v " + quoted("fullscreen 1") + " -v " + quoted("volumetrics 1")));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            std::vector<unsigned long> found = user_.findWindowsTitled(kWindowTitle);
            int x = 0, y = 0, width = 0, height = 0;
            return found.size() == 1 && user_.windowGeometry(found[0], x, y, width, height) && width == screenWidth_ &&
                   height == screenHeight_;
        },
        testsupport::kStepWaitMs))
        << "the main window fills the screen";
    ASSERT_TRUE(settle(run));
    const WindowShot& main = run.windows[0];
    EXPECT_EQ(screenWidth_, main.width);
    EXPECT_EQ(screenHeight_, main.height);
    const std::map<std::string, std::string> view = testsupport::vueEntries(readAll(run.view()));
    EXPECT_EQ(view.at("fullscreen"), "1");
    EXPECT_EQ(view.at("volumetrics"), "1");
    // The volume box's frame (the foreground colour) at its place.
    std::istringstream words(view.at("volumewinpos"));
    int boxX = 0, boxY = 0;
    words >> boxX >> boxY;
    auto pixel = [&](int x, int y) {
        return main.pixels[static_cast<size_t>(main.height - 1 - y) * static_cast<size_t>(main.width) + static_cast<size_t>(x)];
    };
    EXPECT_EQ(0xFFFFFFu, pixel(boxX, boxY + 10)) << "the volume box's left side";
    EXPECT_EQ(0xFFFFFFu, pixel(boxX + 10, boxY)) << "the volume box's bottom";
    expectReadBack(run, {"model.faces"}, "model.vue", "model.faces");

    // A script's vue file: the same.
    Run scripted;
    scripted.dir = runFolder("scripted", {"model.faces"});
    std::ofstream(scripted.dir / "full.vue") << "# Version: 8.0\n\nfullscreen\t\t1\nvolumetrics\t\t1\n";
    std::ofstream(scripted.dir / "run.script") << "facesfile model.faces\nvuefile full.vue\nscriptcycle 0\n";
    ASSERT_TRUE(start(scripted, "run.script"));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            std::vector<unsigned long> found = user_.findWindowsTitled(kWindowTitle);
            int x = 0, y = 0, width = 0, height = 0;
            return found.size() == 1 && user_.windowGeometry(found[0], x, y, width, height) && width == screenWidth_ &&
                   height == screenHeight_;
        },
        testsupport::kStepWaitMs))
        << "the main window fills the screen\n" << scripted.program.logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(scripted.view(), "volumetrics") == "1"; },
                                       testsupport::kStepWaitMs));
    ASSERT_TRUE(settle(scripted));
    const WindowShot& shown = scripted.windows[0];
    EXPECT_EQ(0xFFFFFFu, shown.pixels[static_cast<size_t>(shown.height - 1 - boxY) * static_cast<size_t>(shown.width) +
                                      static_cast<size_t>(boxX + 10)])
        << "the volume box's bottom";
    end(scripted);
}


// A full-screen view whose boxes stand right of where the window ends when it is not full
// screen: read at start (from -v options, and from a script's vue file) the boxes keep those
// places, the view written says them, and read back it shows the same window.
TEST_F(ViewRoundTrip, AFullScreenViewKeepsThePlacesRightOfTheNormalWindow) {
    Run probe;
    probe.dir = runFolder("probe", {"model.faces"});
    ASSERT_TRUE(start(probe, "model.faces"));
    const int normalWidth = probe.windows[0].width;
    end(probe);
    ASSERT_LT(normalWidth, screenWidth_ - 200) << "the menu panel leaves room right of the normal window";
    // Each box's right edge lies past the normal window's width (every box is wider than 100
    // pixels), and inside the full screen.
    const int x = normalWidth - 100;
    auto at = [&](double fraction) { return std::to_string(static_cast<int>(fraction * screenHeight_)); };
    const std::vector<std::pair<std::string, std::string>> places = {
        {"colorkeyxpos", std::to_string(x)},
        {"colorkeyypos", "20"},
        {"qlilogoxpos", std::to_string(x)},
        {"qlilogoypos", at(0.25)},
        {"volumewinpos", std::to_string(x) + " " + at(0.40)},
        {"maintitlepos", std::to_string(x) + " " + at(0.58)},
        {"curswinpos", std::to_string(x) + " " + at(0.72)},
    };
    const std::vector<std::string> switches = {"fullscreen 1", "logo 1", "volumetrics 1", "cursor3d 1",
                                               "maintitle \"Main title of the view\""};
    const auto expectPlaces = [&](const Run& run) {
        const std::map<std::string, std::string> view = testsupport::vueEntries(readAll(run.view()));
        for (const auto& [keyword, value] : places) {
            EXPECT_EQ(value, view.count(keyword) != 0 ? view.at(keyword) : std::string("(none)")) << keyword;
        }
    };
    const auto fillsTheScreen = [&](const Run& run) {
        return testsupport::waitUntil(
            [&] {
                std::vector<unsigned long> found = user_.findWindowsTitled(kWindowTitle);
                int wx = 0, wy = 0, width = 0, height = 0;
                return found.size() == 1 && user_.windowGeometry(found[0], wx, wy, width, height) &&
                       width == screenWidth_ && height == screenHeight_ &&
                       testsupport::vueFileWord(run.view(), "#winxsize") == std::to_string(screenWidth_);
            },
            testsupport::kStepWaitMs);
    };

    std::string options;
    for (const std::string& setting : switches) options += " -v " + quoted(setting);
    for (const auto& [keyword, value] : places) options += " -v " + quoted(keyword + " " + value);
    Run run;
    run.dir = runFolder("first", {"model.faces"});
    ASSERT_TRUE(start(run, "model.faces" + options));
    ASSERT_TRUE(fillsTheScreen(run)) << "the main window fills the screen";
    ASSERT_TRUE(settle(run));
    expectPlaces(run);
    expectReadBack(run, {"model.faces"}, "model.vue", "model.faces");

    // A script's vue file: the same places.
    Run scripted;
    scripted.dir = runFolder("scripted", {"model.faces"});
    {
        std::ofstream view(scripted.dir / "full.vue");
        view << "# Version: 8.0\n\n";
        for (const std::string& setting : switches) view << setting << "\n";
        for (const auto& [keyword, value] : places) view << keyword << "\t\t" << value << "\n";
    }
    std::ofstream(scripted.dir / "run.script") << "facesfile model.faces\nvuefile full.vue\nscriptcycle 0\n";
    ASSERT_TRUE(start(scripted, "run.script"));
    ASSERT_TRUE(fillsTheScreen(scripted)) << "the main window fills the screen\n" << scripted.program.logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(scripted.view(), "cursor3d") == "1"; },
                                       testsupport::kStepWaitMs));
    ASSERT_TRUE(settle(scripted));
    expectPlaces(scripted);
    end(scripted);
}

}  // namespace
