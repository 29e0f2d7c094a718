// Black-box: quarry started as a user starts it, its menus clicked and typed into at the real X
// server (XTest), and what it shows read back from the screen, the log and the -vo vue file.
// POST DATA's " Calculate well display" runs the well display generator, and without it says
// the program could not be run. WELL POSITIONING's " Interpolate existing well" loads the
// interpolated well with the control data's fields, flags and display. A next model that cannot be read
// puts back the first model with its reset, and WELL POSITIONING shows the interval distance
// of that reset. " Extend well to 3D cursor" shows the well extension box where the view puts it;
// its values follow a cursor moved by a typed value, a middle drag moves it, the view written
// gives it back, and the box goes when the extension goes off. FLOW VECTOR's choice of a file that cannot be read leaves its message shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/quarry_process.h"
#include "support/list_windows.h"
#include "support/scratch_dir.h"
#include "support/wellpath_stand_in.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"
#include "viewer/shell/messages.h"

namespace fs = std::filesystem;

namespace {

// The menu window stands at (970, 0), 310 x 1024: a menu's design point (x, y) is screen
// (x, 1023 - y), top-down.
constexpr int kMenuLeft = 970;
constexpr const char* kWindows = "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0";

// Pixels of the screen rectangle (top-down) that stand out from its most common colour (the
// background): the ink of text drawn there.
int inkIn(testsupport::XTestDriver& user, int x, int y, int width, int height) {
    const std::vector<unsigned> pixels = user.readScreen(x, y, width, height);
    std::map<unsigned, int> counts;
    for (unsigned pixel : pixels) ++counts[pixel & 0xFFFFFF];
    unsigned background = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            background = colour;
        }
    }
    int ink = 0;
    for (unsigned pixel : pixels) {
        int difference = 0;
        for (int shift : {16, 8, 0}) {
            const int channel = static_cast<int>((pixel >> shift) & 0xFF);
            difference += std::abs(channel - static_cast<int>((background >> shift) & 0xFF));
        }
        ink += difference > 90 ? 1 : 0;
    }
    return ink;
}

class WellToolsOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }

    // Starts quarry in the scratch directory with its view written to out.vue after every
    // redraw, and waits until the view shows the menu (named as "initmenu" names it).
    void start(const std::string& environment, const std::string& arguments, const std::string& menu) {
        fs::remove(out());
        fs::remove(dir_ / "log.txt");
        ASSERT_TRUE(quarry_.start(dir_, std::string(kWindows) + " " + environment, arguments + " -vo out.vue"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out(), "initmenu") == menu; },
                                           testsupport::kStartWaitMs))
            << menu << " is not shown\n" << quarry_.log();
    }
    fs::path out() const { return dir_ / "out.vue"; }
    // Clicks of the menu on show at the places their builders give: a button's key box, a
    // toggle's box, a value field's box.
    void clickButton(int x, int y) { clickAt(kMenuLeft + x - 17, 1023 - (y - 10)); }
    void clickToggle(int x, int y) { clickAt(kMenuLeft + x - 9, 1024 - (y - 10)); }
    void clickField(int x, int y) { clickAt(kMenuLeft + x + 6, 1024 - y - 7); }
    void clickAt(int x, int y) {
        user_.moveTo(x, y);
        user_.click(1);
    }
    // A menu's key (with the modifier held) over the model window, which takes the keyboard:
    // true once the menu window's title row shows another menu (a menu switch writes no view).
    bool showMenuByKey(const char* modifier, const char* key) {
        const auto title = [&] { return user_.readScreen(kMenuLeft, 0, 310, 40); };
        const std::vector<unsigned> before = title();
        user_.moveTo(450, 400);
        if (!user_.focusWindowAt(450, 400)) return false;
        testsupport::tapWithModifier(user_, modifier, key);
        if (!testsupport::waitUntil([&] { return title() != before; }, testsupport::kStepWaitMs)) return false;
        testsupport::XTestDriver::pause(500);
        return true;
    }
    // The log's line breaks for the '~' of a message.
    static std::string logged(std::string message) {
        std::replace(message.begin(), message.end(), '~', '\n');
        return message;
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

}  // namespace

// POST DATA's " Calculate well display" with the generator on PATH logs the command it runs,
// the file name quoted; without it (nor in the program's own directory) it says the program
// could not be run.
TEST_F(WellToolsOnScreen, ACalculatedWellDisplayRunsTheGeneratorOrSaysItCannot) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
    fs::create_directories(dir_ / "bin");
    std::ofstream(dir_ / "bin" / "daridevuzo3d") << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir_ / "bin" / "daridevuzo3d", fs::perms::owner_all);
    struct Case {
        std::string path;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {(dir_ / "bin").string() + ":/usr/bin:/bin", {"daridevuzo3d -outputFile \"", ".bwd\" -diagonalLength "}},
        {"/usr/bin:/bin", {"Failed to execute\ndaridevuzo3d!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("PATH=" + c.path);
        start("PATH=" + c.path, "model.faces -v 'initmenu data'", "data");
        clickButton(55, 264);  // " Calculate well display"
        for (const std::string& text : c.logged)
            EXPECT_TRUE(quarry_.waitForLog(text, testsupport::kStepWaitMs)) << text << "\n" << quarry_.log();
        quarry_.stop();
    }
}

// The control data: one well of two Z columns shown by "z2 (depth)", hidden, without lines, with symbols
// 2.5 times their size drawn as points with dip ellipses, in uniform colours (its symbol
// colours would be chosen by default), at Z exaggeration 3. The interpolated well (the
// stand-in interpolator gives a longer well of the same columns) takes the control data's
// place as the primary data with all of that, no field list is shown for it, and the slices
// span its box. The interpolator is given the field by its base name, "z2".
TEST_F(WellToolsOnScreen, AnInterpolatedWellTakesTheControlDataPlaceWithItsFieldsFlagsDisplayAndSlices) {
    tools::ScatterFilePlan plan;
    plan.lines = 1;
    plan.pointsPerLine = 6;
    plan.zColumns = 2;
    plan.symbolColumns = true;
    // The second Z column's name has a tail, as the program's own new well files have.
    std::string text = tools::buildScatterFile(plan);
    const std::string field = "# Field: 4 z2 ";
    ASSERT_NE(text.find(field), std::string::npos) << text;
    text.replace(text.find(field), field.size(), "# Field: 4 \"z2 (depth)\" ");
    std::ofstream(dir_ / "control.dat") << text;
    std::ofstream(dir_ / "control.dvue") << "# Version: 8.0\n\nzfield\t\"z2 (depth)\"\nshowdata\t0\nascdatalines\t0\n"
                                            "symscale\t2.5\npointrender\t1\nelliprender\t1\nscatdatcolors\tuniform\n"
                                            "zexag\t3\ninitmenu\twellpos\n";
    // The interpolated well: the control well sampled twice as long.
    plan.pointsPerLine = 12;
    text = tools::buildScatterFile(plan);
    text.replace(text.find(field), field.size(), "# Field: 4 \"z2 (depth)\" ");
    std::ofstream(dir_ / "longer.dat") << text;
    ASSERT_TRUE(testsupport::writeWellPathStandIn(dir_ / "bin"));
    start("PATH=" + (dir_ / "bin").string() + ":/usr/bin:/bin WELLPATH_ARGS=" + (dir_ / "args.txt").string() +
              " WELLPATH_SOURCE=" + (dir_ / "longer.dat").string(),
          "control.dat", "wellpos");
    const fs::path out = this->out();
    const auto shownAsControl = [&](const char* model) {
        SCOPED_TRACE(model);
        EXPECT_EQ(testsupport::vueFileWord(out, "#modelload"), model);
        testsupport::expectVueValues(testsupport::readAll(out), {{"zfield", "\"z2 (depth)\""},
                                                                 {"showdata", "0"},
                                                                 {"ascdatalines", "0"},
                                                                 {"symscale", "2.500000"},
                                                                 {"pointrender", "1"},
                                                                 {"elliprender", "1"},
                                                                 {"scatdatcolors", "uniform"},
                                                                 {"zexag", "3.000000"}});
    };
    shownAsControl("control.dat");

    clickToggle(39, 544);  // " Interpolate existing well"
    ASSERT_TRUE(quarry_.waitForLog("for interpolation output", testsupport::kStepWaitMs)) << quarry_.log();
    for (const char* key : {"t", "w", "i", "n", "Return"}) user_.tapKey(key);
    bool listShown = false;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            listShown = !user_.findWindowsTitled(testsupport::kPopupTitle).empty() ||
                        !user_.findWindowsTitled(testsupport::kScrollTitle).empty();
            return listShown || testsupport::vueFileWord(out, "#modelload") == "twin.dat";
        },
        testsupport::kStepWaitMs))
        << quarry_.log();
    ASSERT_FALSE(listShown) << "the interpolated well's fields were asked for again";
    shownAsControl("twin.dat");
    // The slices span the box of the well on show.
    for (const char* axis : {"x", "y", "z"}) {
        EXPECT_EQ(testsupport::vueFileWord(out, axis + std::string("mincutdata")),
                  testsupport::vueFileWord(out, axis + std::string("minbound")))
            << axis;
        EXPECT_EQ(testsupport::vueFileWord(out, axis + std::string("maxcutdata")),
                  testsupport::vueFileWord(out, axis + std::string("maxbound")))
            << axis;
    }
    // The interpolator was given the Z field by its base name.
    std::ifstream args(dir_ / "args.txt");
    std::string line, previous, zField;
    while (std::getline(args, line)) {
        if (previous == "-z") zField = line;
        previous = line;
    }
    EXPECT_EQ(zField, "z2");
}

// WELL POSITIONING shows the interval distance of the first model; the user types another. The
// next model of the list cannot be read, so the first comes back with its reset: the field
// shows that model's interval again, not the typed one, though the menu is not built anew.
TEST_F(WellToolsOnScreen, AFailedNextModelShowsTheResetIntervalDistanceAgain) {
    tools::ScatterFilePlan plan;
    plan.lines = 2;
    plan.pointsPerLine = 6;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "wells.dat").string(), plan));
    std::ofstream(dir_ / "broken.faces") << "not a faces file\n";
    std::ofstream(dir_ / "models.dlist") << "wells.dat\nbroken.faces\n";
    start("", "models.dlist", "main");
    // The row of " Interval distance" (its field at 22, 463): drawn when it has ink and reads the
    // same twice running.
    const auto intervalRow = [&] { return user_.readScreen(kMenuLeft + 5, 1023 - 485, 300, 30); };
    const auto rowDrawn = [&](std::vector<unsigned>& row) {
        const std::vector<unsigned> first = intervalRow();
        row = intervalRow();
        return row == first && inkIn(user_, kMenuLeft + 5, 1023 - 485, 300, 30) > 50;
    };
    std::vector<unsigned> main, reset;
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowDrawn(main); }, testsupport::kStepWaitMs))
        << "MAIN is not drawn";
    // Ctrl+9 shows WELL POSITIONING.
    user_.moveTo(450, 400);
    user_.keyDown("Control_L");
    user_.tapKey("9");
    user_.keyUp("Control_L");
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out(), "initmenu") == "wellpos"; },
                                       testsupport::kStepWaitMs));
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowDrawn(reset) && reset != main; }, testsupport::kStepWaitMs))
        << "WELL POSITIONING is not drawn";

    clickField(22, 463);
    ASSERT_TRUE(quarry_.waitForLog("Enter value", testsupport::kStepWaitMs)) << quarry_.log();
    for (const char* key : {"7", "7", "7", "Return"}) user_.tapKey(key);
    // The field shows the typed distance once its red edit frame is gone.
    const auto framed = [](const std::vector<unsigned>& row) {
        for (unsigned pixel : row)
            if (((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 60 && (pixel & 0xFF) < 60) return true;
        return false;
    };
    std::vector<unsigned> typed;
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowDrawn(typed) && typed != reset && !framed(typed); },
                                       testsupport::kStepWaitMs))
        << "the typed distance is not shown";

    user_.moveTo(450, 400);
    ASSERT_TRUE(user_.tapKey("y"));
    ASSERT_TRUE(quarry_.waitForLog("in broken.faces.", testsupport::kStepWaitMs)) << quarry_.log();
    EXPECT_TRUE(testsupport::waitUntil([&] { return intervalRow() == reset; }, testsupport::kStepWaitMs))
        << "the field still shows the typed distance";
}

namespace {

// White pixels of a box frame's left side: the model window's column x (900 x 800 at the
// screen's top left) over the 60 rows from bottom + 6 up (rows counted from its bottom).
int frameSideWhite(testsupport::XTestDriver& user, int x, int bottom) {
    int white = 0;
    for (unsigned pixel : user.readScreen(x, 799 - (bottom + 65), 1, 60)) white += (pixel & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
    return white;
}

}  // namespace

// One well from x 500000 to 501000; the view puts the well extension box at (300, 300). The
// extension to the 3D cursor switched on in WELL POSITIONING shows the box there with its
// title; an X typed in 3D CURSOR moves the cursor and the box's values follow. In picking mode
// a middle drag moves the box 40 right and 30 up, as the view then says, and a run started on
// that view shows the box there again. Switched off, the extension takes its box away.
TEST_F(WellToolsOnScreen, TheWellExtensionBoxStandsWhereTheViewPutsItFollowsTheCursorAndGoesWithTheExtension) {
    tools::ScatterFilePlan plan;
    plan.lines = 1;
    plan.pointsPerLine = 6;
    plan.xyShare = 20.0;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "t.dat").string(), plan));
    start("", "t.dat -v 'wellextwinpos 300 300' -v 'initmenu wellpos'", "wellpos");
    ASSERT_EQ(frameSideWhite(user_, 300, 300), 0) << "a box stands there before the extension is on";
    clickToggle(39, 729);  // " Extend well to 3D cursor"
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out(), "wellextendcursor") == "1"; },
                                       testsupport::kStepWaitMs))
        << quarry_.logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return frameSideWhite(user_, 300, 300) == 60; }, testsupport::kStepWaitMs))
        << "the box's frame at (300, 300): " << frameSideWhite(user_, 300, 300) << " of 60 pixels white";
    // "Well Extension" centred 24 pixels under the top of the box (228 high).
    EXPECT_GT(inkIn(user_, 330, 799 - 518, 160, 16), 30) << "the box's title";
    // Inside the frame: the lines and their values.
    const auto inside = [&] { return user_.readScreen(303, 799 - 523, 200, 220); };
    const std::vector<unsigned> before = inside();

    // Alt+2: 3D CURSOR; X typed in its value box (its slider at 40, 779).
    ASSERT_TRUE(showMenuByKey("Alt_L", "2")) << "3D CURSOR is not shown";
    clickAt(kMenuLeft + 196, 1024 - 765);
    ASSERT_TRUE(quarry_.waitForLog("Enter value", testsupport::kStepWaitMs)) << quarry_.logTail();
    for (const char* key : {"5", "0", "0", "8", "0", "0", "Return"}) user_.tapKey(key);
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out(), "xcursor3d") == "500800.000000"; },
                                       testsupport::kStepWaitMs))
        << "the cursor did not move: " << testsupport::vueFileWord(out(), "xcursor3d");
    EXPECT_TRUE(testsupport::waitUntil([&] { return inside() != before; }, testsupport::kStepWaitMs))
        << "the box's values did not follow the cursor";

    // Picking mode (Shift+`), then the middle button drags the box.
    user_.moveTo(450, 400);
    ASSERT_TRUE(user_.tapKey("asciitilde"));
    ASSERT_TRUE(quarry_.waitForLog("Full model moved with\nkey press and mouse.", testsupport::kStepWaitMs));
    user_.moveTo(310, 799 - 310);
    user_.press(2);
    user_.glideTo(350, 799 - 340);
    user_.release(2);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return testsupport::vueEntries(testsupport::readAll(out()))["wellextwinpos"] == "340 330"; },
        testsupport::kStepWaitMs))
        << "wellextwinpos " << testsupport::vueEntries(testsupport::readAll(out()))["wellextwinpos"];
    EXPECT_TRUE(testsupport::waitUntil([&] { return frameSideWhite(user_, 340, 330) == 60; }, testsupport::kStepWaitMs))
        << "the dragged box's frame: " << frameSideWhite(user_, 340, 330) << " of 60 pixels white";
    std::ofstream(dir_ / "back.dvue") << testsupport::readAll(out());

    // Ctrl+9: WELL POSITIONING; the extension off takes the box away.
    ASSERT_TRUE(showMenuByKey("Control_L", "9")) << "WELL POSITIONING is not shown";
    clickToggle(39, 729);
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out(), "wellextendcursor") == "0"; },
                                       testsupport::kStepWaitMs))
        << quarry_.logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return frameSideWhite(user_, 340, 330) < 10; }, testsupport::kStepWaitMs))
        << "the box stays with the extension off";

    // The view written while the box stood at (340, 330) gives it back.
    quarry_.stop();
    start("", "t.dat back.dvue", "cursor3d");
    EXPECT_EQ(testsupport::vueFileWord(out(), "wellextendcursor"), "1");
    EXPECT_EQ(testsupport::vueEntries(testsupport::readAll(out()))["wellextwinpos"], "340 330");
    EXPECT_TRUE(testsupport::waitUntil([&] { return frameSideWhite(user_, 340, 330) == 60; }, testsupport::kStepWaitMs))
        << "the box read back: " << frameSideWhite(user_, 340, 330) << " of 60 pixels white";
}

// A flow-vector file that cannot be read (a link to nothing) chosen in the file list: its
// message stays in the message box once the button's action is over, as a repaint of the menu
// window shows (the button's own blank message would have replaced it).
TEST_F(WellToolsOnScreen, AnUnreadableFlowVectorFileLeavesItsMessageShown) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
    fs::create_symlink(dir_ / "nowhere.3grd", dir_ / "gone.3grd");
    start("SV_ENABLE_FLOWVEC=1", "model.faces -v 'initmenu flowvector'", "flowvector");
    clickButton(55, 630);  // " Select flow vector file"
    testsupport::ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << "the file list";
    testsupport::clickScrollRow(user_, list, 14, 1, 0, false);  // the one file, first
    ASSERT_TRUE(quarry_.waitForLog(logged(accessErrorText("gone.3grd", "rf")), testsupport::kStepWaitMs))
        << quarry_.log();

    // The message box (design 978..1272 by 868..992) covered and uncovered once the action is
    // over: the menu window paints it again with the message it holds (below its caption).
    const unsigned long cover = user_.mapCoverWindow(kMenuLeft + 5, 20, 300, 150, 0xFF00FF);
    ASSERT_NE(cover, 0u);
    ASSERT_TRUE(user_.destroyWindow(cover));
    EXPECT_TRUE(testsupport::waitUntil([&] { return inkIn(user_, kMenuLeft + 15, 50, 275, 95) > 50; },
                                       testsupport::kStepWaitMs))
        << "the message box is blank";
}
