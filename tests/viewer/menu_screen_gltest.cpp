// Black-box: quarry on a faces file, read from the X server as a user sees it. MAIN's title
// frame, heading, separator and Exit button stand where the menu projection puts them; a
// window mapped over the menu and taken away again leaves the menu repainted. With -m there
// is no menu window and the message box is drawn framed over the model window. A real click
// on the Exit button, Esc and Ctrl+Q each end the program with status 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/screen_places.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

class MenuOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
    }
    void TearDown() override {
        if (cover_ != 0) user_.destroyWindow(cover_);
    }

    // quarry lays its windows out on the screen it finds; the menu is then read where the
    // program put it.
    void start(const std::string& arguments) {
        ASSERT_TRUE(quarry_.start(dir_, "", arguments));
        if (arguments.rfind("-m ", 0) != 0) {
            ASSERT_TRUE(testsupport::waitForMenuWindow(user_, 20000, menu_)) << "no menu window";
        }
    }

    // The menu window as the screen shows it.
    void readMenu() { screen_ = user_.readScreen(menu_.left, menu_.top, menu_.width, menu_.height); }
    // The colour at design point (x, y) of the menu: the pixel the menu projection (x
    // 969.5..1280.5, y -0.5..1024.5 upward) puts it in.
    unsigned menuAt(int x, int y) const {
        return screen_[static_cast<size_t>(menu_.row(y)) * menu_.width + menu_.column(x)];
    }
    // A one-pixel line of the colour through design point (x, y): the point's own pixel on a
    // menu a pixel a design unit, else that pixel or one beside it (a scaled line's pixel
    // may round to its neighbour).
    bool lineAt(int x, int y, unsigned colour) const {
        if (menu_.designSized()) return near(menuAt(x, y), colour);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                int column = menu_.column(x) + dx, row = menu_.row(y) + dy;
                if (column < 0 || row < 0 || column >= menu_.width || row >= menu_.height) continue;
                if (near(screen_[static_cast<size_t>(row) * menu_.width + column], colour)) return true;
            }
        }
        return false;
    }
    // Pixels of the colour in a design rectangle of the menu (inclusive).
    int menuCount(int x0, int y0, int x1, int y1, unsigned colour, int tolerance = 20) const {
        int count = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) count += near(menuAt(x, y), colour, tolerance) ? 1 : 0;
        }
        return count;
    }
    static bool near(unsigned a, unsigned b, int tolerance = 6) {
        for (int shift : {16, 8, 0}) {
            int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (std::abs(difference) > tolerance) return false;
        }
        return true;
    }
    // The Exit button's face is on screen.
    bool exitButtonShown() {
        readMenu();
        return !screen_.empty() && near(menuAt(1008, 37), kFace);
    }

    static constexpr unsigned kFace = 0x0F8CE1;   // (15, 140, 225)
    static constexpr unsigned kLabel = 0x000028;  // (0, 0, 40)
    static constexpr unsigned kRule = 0x282828;   // (40, 40, 40)
    static constexpr unsigned kCover = 0xFF00FF;

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
    testsupport::LaidOutWindow menu_;
    unsigned long cover_ = 0;
    std::vector<unsigned> screen_;
};

}  // namespace

TEST_F(MenuOnScreen, MainFrameAndExitButtonAreDrawnAndRepainted) {
    start("model.faces");
    ASSERT_TRUE(quarry_.waitForLog("Rendering...")) << quarry_.errors();
    ASSERT_TRUE(testsupport::waitUntil([&] { return exitButtonShown(); }, 10000)) << "MAIN was never drawn";
    ASSERT_NE(user_.findWindow("Viewer menu"), 0u);

    // Title "MAIN ( 1 )" framed between engraved rules at the top.
    EXPECT_TRUE(lineAt(990, 1007, kRule));
    EXPECT_GT(menuCount(1090, 1000, 1160, 1014, kLabel), 20) << "the title's ink";
    // The framed heading "Menus" at 776 with its rules, the separator at 65.
    EXPECT_GT(menuCount(1095, 774, 1160, 788, kLabel), 10) << "the heading's ink";
    EXPECT_TRUE(lineAt(990, 781, kRule));
    EXPECT_TRUE(lineAt(1260, 782, kRule));
    EXPECT_TRUE(lineAt(1100, 65, kRule));
    // The Exit button: key box at (1025, 47) with its label and key text.
    EXPECT_TRUE(near(menuAt(1008, 27), 0x0A4164, 10)) << "the key box's dark lower edge";
    EXPECT_GT(menuCount(1034, 30, 1130, 44, kLabel), 30) << "\" Exit 3D Ivevuz\"";
    EXPECT_GT(menuCount(1135, 26, 1200, 48, 0x3C3C3C, 8), 10) << "the key frame of \"Esc\"";

    // Another client's window over the lower part of the menu, then taken away.
    cover_ = user_.mapCoverWindow(menu_.left + menu_.width * 10 / 310, menu_.top + menu_.height * (1024 - 130) / 1024,
                                  menu_.width * 250 / 310, menu_.height * 120 / 1024, kCover);
    ASSERT_NE(cover_, 0u);
    readMenu();
    ASSERT_TRUE(near(menuAt(1008, 37), kCover)) << "the cover window hides the button";
    ASSERT_TRUE(user_.destroyWindow(cover_));
    cover_ = 0;
    EXPECT_TRUE(testsupport::waitUntil([&] { return exitButtonShown(); }, 10000)) << "the menu was not repainted";
    EXPECT_EQ(menuCount(975, 5, 1240, 130, kCover, 10), 0) << "nothing of the cover is left";
    EXPECT_TRUE(lineAt(1100, 65, kRule)) << "the separator is back";
    EXPECT_GT(menuCount(1034, 30, 1130, 44, kLabel), 30) << "the label is back";
}

TEST_F(MenuOnScreen, WithoutMenuPanelTheMessageBoxIsFramedOverTheModel) {
    // A secondary file that cannot be read gives an error message after the first frame.
    start("-m \"model.faces notes.ann\"");
    ASSERT_TRUE(quarry_.waitForLog("Error opening \"notes.ann\"")) << quarry_.errors();
    EXPECT_EQ(user_.findWindow("Viewer menu"), 0u) << "-m makes no menu window";
    // The model window where the program put it, with its overlay projection: x
    // -0.5..1280.5, y -0.5..1024.5 over the window.
    testsupport::LaidOutWindow place;
    ASSERT_TRUE(testsupport::waitForModelWindow(user_, 10000, place)) << "no model window";
    std::vector<unsigned> model;
    auto pixel = [&](int column, int row) { return model[static_cast<size_t>(row) * place.width + column]; };
    auto at = [&](int x, int y) { return pixel(place.column(x), place.row(y)); };
    // A one-pixel side of the frame through design point (x, y): its own pixel on a window a
    // pixel a design unit, else that pixel or one beside it.
    auto sideAt = [&](int x, int y) {
        if (place.designSized()) return near(at(x, y), 0xFFFFFF, 30);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                int column = place.column(x) + dx, row = place.row(y) + dy;
                if (column < 0 || row < 0 || column >= place.width || row >= place.height) continue;
                if (near(pixel(column, row), 0xFFFFFF, 30)) return true;
            }
        }
        return false;
    };
    auto whiteIn = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) count += near(at(x, y), 0xFFFFFF, 30) ? 1 : 0;
        }
        return count;
    };
    // The frame, its caption and the message's white ink inside it.
    bool framed = testsupport::waitUntil(
        [&] {
            model = user_.readScreen(place.left, place.top, place.width, place.height);
            return !model.empty() && sideAt(978, 930) && whiteIn(990, 880, 1260, 965) > 40;
        },
        10000);
    ASSERT_TRUE(framed) << "no framed message over the model window";
    EXPECT_TRUE(sideAt(1100, 870)) << "the frame's lower side";
    EXPECT_TRUE(sideAt(1272, 930)) << "the frame's right side";
    EXPECT_GT(whiteIn(1080, 978, 1170, 992), 10) << "\"Status  Window\"";
    EXPECT_TRUE(near(at(1100, 960), 0x010101, 3) || near(at(1100, 960), 0xFFFFFF, 30)) << "dark inside the box";
    // The model is still there around the box.
    int drawn = 0;
    for (int y = 300; y <= 700; y += 20) {
        for (int x = 300; x <= 700; x += 20) drawn += at(x, y) != 0 ? 1 : 0;
    }
    EXPECT_GT(drawn, 50) << "the model's picture survives the message";
}

TEST_F(MenuOnScreen, MainsExitEndsTheProgramByClickEscAndCtrlQ) {
    struct Case {
        const char* how;
        std::function<void(testsupport::XTestDriver&)> act;
    };
    const Case cases[] = {
        {"a click on the drawn Exit button",
         [this](testsupport::XTestDriver& user) {
             user.moveTo(menu_.screenX(1008), menu_.screenY(37));
             user.click(1);
         }},
        {"Esc",
         [](testsupport::XTestDriver& user) {
             user.moveTo(450, 400);
             user.tapKey("Escape");
         }},
        {"Ctrl+Q",
         [](testsupport::XTestDriver& user) {
             user.moveTo(450, 400);
             user.keyDown("Control_L");
             user.tapKey("q");
             user.keyUp("Control_L");
         }},
    };
    for (const Case& c : cases) {
        start("model.faces");
        ASSERT_TRUE(testsupport::waitUntil([&] { return exitButtonShown(); }, 20000)) << c.how << ": MAIN not drawn";
        c.act(user_);
        EXPECT_EQ(quarry_.waitForEnd(10000), 0) << c.how << "\n" << quarry_.errors();
        quarry_.stop();
    }
}
