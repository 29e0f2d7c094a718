// Black-box: drags of the model window made by a real pointer (XTest) over the quarry
// program, each let go over no window of the program after the pointer left the window and
// came back (through empty screen or over the menu window). The drag ends at the release:
// the view stays still while the pointer moves on with no button held, and the keys work.
// A drag let go over no window is followed by a middle drag that counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// The model window at the screen's top left, the menu window beside it, and screen below the
// model window that no window of the program covers, on any screen of 1024 rows or more.
constexpr int kWindowSide = 700;
constexpr const char* kGeometry = "SV_MODELWIN_GEOM=700x700+0+0 SV_MENUWIN_GEOM=310x1024+970+0";

class DragReleaseXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_FALSE(scratch.path().empty());
        dir = fs::canonical(scratch.path());
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
        ASSERT_TRUE(quarry.start(dir, kGeometry, "-vo v.vue model.faces"));
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.logTail() << quarry.errors();
        ASSERT_FALSE(settledView().empty()) << quarry.logTail();
        user.moveTo(kWindowSide / 2, kWindowSide / 2);
        ASSERT_TRUE(user.focusWindowAt(kWindowSide / 2, kWindowSide / 2));
    }
    void TearDown() override {
        // The next test's pointer starts with no button held, over no window of this run.
        user.moveTo(1200, 1000);
    }

    // The view -vo wrote once it has stopped changing (written after every redraw).
    std::string settledView() {
        std::string last;
        int stable = 0;
        for (int round = 0; round < 120 && stable < 4; ++round) {
            testsupport::XTestDriver::pause(250);
            const std::string now = testsupport::readAll(dir / "v.vue");
            stable = !now.empty() && now == last ? stable + 1 : 0;
            last = now;
        }
        return last;
    }
    // The entries in which two views differ ("keyword: a -> b; ..."), "" for none.
    static std::string differingEntries(const std::string& a, const std::string& b) {
        const std::map<std::string, std::string> first = testsupport::vueEntries(a), second = testsupport::vueEntries(b);
        std::string said;
        for (const auto& [keyword, value] : first) {
            const auto found = second.find(keyword);
            const std::string other = found == second.end() ? "(none)" : found->second;
            if (other != value) said += keyword + ": " + value + " -> " + other + "; ";
        }
        for (const auto& [keyword, value] : second) {
            if (first.count(keyword) == 0) said += keyword + ": (none) -> " + value + "; ";
        }
        return said;
    }
    // A vue entry's value in a view text.
    static std::string entry(const std::string& view, const std::string& keyword) {
        const std::map<std::string, std::string> entries = testsupport::vueEntries(view);
        const auto found = entries.find(keyword);
        return found == entries.end() ? std::string() : found->second;
    }
    // Presses button at from, moves through steps (screen pixels) as a hand does, a step at
    // a time, and lets go at the last one.
    void drag(int button, std::pair<int, int> from, const std::vector<std::pair<int, int>>& steps) {
        user.moveTo(from.first, from.second);
        testsupport::XTestDriver::pause(150);
        user.press(button);
        for (const auto& [x, y] : steps) {
            testsupport::XTestDriver::pause(150);
            user.moveTo(x, y);
        }
        testsupport::XTestDriver::pause(150);
        user.release(button);
    }

    testsupport::XTestDriver user;
    testsupport::ScratchDir scratch;
    fs::path dir;
    testsupport::QuarryProcess quarry;
};

}  // namespace

// Rotate and pan drags let go over no window after the pointer left the window and came back
// (down through empty screen, through the menu window, and with the right button): the view is where
// the release left it, moving the pointer with no button held turns nothing, and a key (k,
// the 3D cursor) is taken.
TEST_F(DragReleaseXTest, ADragThatLeftAndCameBackEndsAtItsReleaseOverNoWindow) {
    struct Case {
        const char* path;
        int button;
        std::vector<std::pair<int, int>> steps;  // the last one over no window, where it is let go
    };
    const Case cases[] = {
        {"out below, back, out below", 1, {{650, 680}, {650, 900}, {600, 500}, {650, 850}, {650, 950}}},
        {"over the menu window, back, over it again, out below", 1, {{1000, 500}, {600, 500}, {1000, 600}, {650, 950}}},
        {"a pan: out below, back, out below", 3, {{650, 900}, {500, 500}, {650, 950}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = settledView();
        drag(c.button, {300, 300}, c.steps);
        const std::string released = settledView();
        ASSERT_FALSE(differingEntries(before, released).empty()) << "the drag moved the view";
        // With no button held the pointer crosses the window.
        user.moveTo(200, 200);
        user.glideTo(550, 450, 20, 10);
        user.glideTo(250, 600, 20, 10);
        EXPECT_EQ("", differingEntries(released, settledView())) << "the view turned with no button held";
        const std::string cursor = entry(released, "cursor3d");
        ASSERT_TRUE(user.tapKey("k"));
        bool toggled = testsupport::waitUntil([&] { return entry(settledView(), "cursor3d") != cursor; }, 10000);
        EXPECT_TRUE(toggled) << "k is taken once the drag is over (cursor3d stays " << cursor << ")";
        if (toggled) {
            ASSERT_TRUE(user.tapKey("k"));
            testsupport::waitUntil([&] { return entry(settledView(), "cursor3d") == cursor; }, 10000);
        }
    }
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}

// In picking mode a middle drag moves the colour key. One let go over no window (below the
// model window) ends there with the key kept inside; the next middle drag moves the key
// again, by the pointer's way.
TEST_F(DragReleaseXTest, TheFirstMiddleDragAfterADragLetGoOverNoWindowCounts) {
    ASSERT_TRUE(user.tapKey("asciitilde"));
    ASSERT_TRUE(quarry.waitForLog("Full model moved with")) << quarry.logTail();
    const std::string start = settledView();
    const int x0 = std::stoi(entry(start, "colorkeyxpos")), y0 = std::stoi(entry(start, "colorkeyypos"));
    // Pressed 20 pixels inside the key's lower-left corner (y counted up from the window's
    // bottom), let go below the window.
    drag(2, {x0 + 20, kWindowSide - (y0 + 20)}, {{400, kWindowSide - 40}, {650, 950}});
    const std::string first = settledView();
    const int x1 = std::stoi(entry(first, "colorkeyxpos")), y1 = std::stoi(entry(first, "colorkeyypos"));
    ASSERT_NE(x0, x1) << "the first drag moved the key";
    drag(2, {x1 + 20, kWindowSide - (y1 + 20)}, {{x1 + 20 - 100, kWindowSide - (y1 + 20) - 80},
                                                 {x1 + 20 - 200, kWindowSide - (y1 + 20) - 150}});
    const std::string second = settledView();
    EXPECT_EQ(std::to_string(x1 - 200), entry(second, "colorkeyxpos")) << "the second drag moved the key";
    EXPECT_EQ(std::to_string(y1 + 150), entry(second, "colorkeyypos"));
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}
