// Black-box: quarry on a faces file with fixed window geometry, driven through the real X
// server. Keys 1..9, Ctrl+1..Ctrl+9 and Alt+1..Alt+3 show their menus from any menu, real clicks on
// MAIN's drawn buttons open theirs, " Stretch" and the typed " Z exaggeration" change the
// exaggeration the -vo file reports (0 refused), the newest view in the -so directory names
// the menu on show, "y" with one file in the cycle changes nothing, a greyed button shows
// the halftone stipple where an enabled one does not, Home opens "Reset attributes" whose
// clicked row shows its check and is reset at "No more resets", Ctrl+Home puts back the view
// the load computed, FILE's " Change directory" shows its help page on the middle button (kept
// when the menu window is painted again) and enters the directory clicked in its list, OUTPUT's
// " Send output" takes the image's name typed on the prompt line, its refused " Partial image"
// springs back to " Entire image", ANIMATION's refused toggles and radios are drawn back as they
// were, and Esc and Ctrl+Q end the program with status 0 from menus other than MAIN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/list_windows.h"
#include "viewer/menus/help_pages.h"
#include "viewer/menus/menu_help.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// How long a step of the program may take to show (see testsupport::kStepWaitMs).
constexpr int kWait = testsupport::kStepWaitMs;

// The menu window fills x 970..1279 of the screen over the full height: a design point
// (x, y) of the menu (x 970..1280 over 310 pixels, y counted up from the bottom over 1024)
// is the screen pixel below.
constexpr int kMenuLeft = 970, kMenuWidth = 310, kMenuHeight = 1024;
int screenX(double x) { return kMenuLeft + static_cast<int>(std::floor((x - 970.0) * kMenuWidth / 310.0)); }
int screenY(double y) { return kMenuHeight - 1 - static_cast<int>(std::floor(y * kMenuHeight / 1024.0)); }

// The middle of the key box of a button whose right edge is at offset x and top at y.
int buttonX(int x) { return screenX(970 + x - 17); }
int buttonY(int y) { return screenY(y - 10); }

// The tops of the push buttons in the first column of each menu (x 55, SCREEN's at 53):
// which of them show a button face tells the menus apart on screen.
struct MenuFace {
    const char* word;  // the menu's word in vue files
    std::vector<int> tops;
    // The menu's own elements cover the place of MAIN's " View" button.
    bool coversMainView = false;
};
std::vector<int> mainTops() {
    std::vector<int> tops;
    for (int y = 760; y >= 190; y -= 30) tops.push_back(y);
    tops.push_back(47);
    return tops;
}
const std::vector<MenuFace>& menuFaces() {
    static const std::vector<MenuFace> faces = {
        {"main", mainTops()},
        {"manipulate", {554, 498, 155, 86, 59, 32}},
        {"view", {561, 533, 444, 380, 252, 188, 124, 59, 32}},
        {"zone", {706, 635, 604, 533, 327, 256, 225, 194, 59, 32}},
        {"file", {752, 681, 651, 580, 550, 479, 449, 378, 307, 277, 113, 86, 59, 32}},
        {"data", {621, 559, 470, 381, 353, 264, 236, 147, 59, 32}},
        {"capture", {619, 548, 518, 447, 247, 86, 59, 32}},
        {"screen", {791, 763, 601, 544, 487, 364, 336, 241, 59, 32}},
        {"color", {794, 765, 613, 544, 516, 488, 419, 113, 86, 59, 32}},
        {"output", {599, 371, 338, 306, 113, 86, 59, 32}},
        {"dataedit", {828, 801, 710, 683, 656, 629, 443, 378, 339, 312, 246, 179, 113, 86, 59, 32}},
        {"lighting", {141, 59, 32}},
        {"transparency", {602, 524, 446, 113, 86, 59, 32}},
        {"animation", {792, 764, 687, 113, 86, 59, 32}},
        {"axes", {280, 159, 59, 32}},
        {"image", {666, 597, 113, 86, 59, 32}},
        {"allan", {711, 643, 575, 340, 113, 86, 59, 32}},
        {"wellpos", {645, 617, 283, 113, 86, 59, 32}},
        {"grid3d", {753, 725, 651, 473, 113, 86, 59, 32}, true},
        {"cursor3d", {561, 533, 436, 175, 113, 86, 59, 32}, true},
        {"stereo", {614, 513, 412, 134, 104, 74, 44}},
    };
    return faces;
}

class MenusOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
        fs::create_directories(dir_ / "d");
    }

    // environment: more NAME=value words for the run.
    void start(const std::string& environment = "") {
        ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0 " + environment,
                                  "model.faces -so d -vo v.vue"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return word("initmenu") == "main"; }, testsupport::kStartWaitMs))
            << "no vue file with MAIN\n"
            << quarry_.errors();
        ASSERT_TRUE(testsupport::waitUntil([&] { return newestWord("initmenu") == "main"; }, kWait))
            << "no -so file with MAIN";
    }

    // The value of a keyword in the -vo file ("" while it is not there), or in the newest
    // file of the -so directory d.
    std::string word(const std::string& keyword) const { return testsupport::vueFileWord(dir_ / "v.vue", keyword); }
    std::string newestWord(const std::string& keyword) const {
        std::string newest;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "d")) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vue") == 0 && name > newest) newest = name;
        }
        return newest.empty() ? "" : testsupport::vueFileWord(dir_ / "d" / newest, keyword);
    }
    size_t filesInD() const {
        size_t n = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "d")) n += entry.is_regular_file() ? 1 : 0;
        return n;
    }

    double number(const std::string& keyword) const {
        const std::string text = word(keyword);
        return text.empty() ? -1.0 : std::atof(text.c_str());
    }
    // Whether the menu window shows the menu: a button face in the middle of each of its
    // first-column buttons, and (outside MAIN) none where MAIN's " View" button stands,
    // which no other menu covers. The mismatches, or "" when the menu is shown.
    std::string mismatches(const std::string& menu) {
        const MenuFace* shown = nullptr;
        for (const MenuFace& face : menuFaces())
            if (menu == face.word) shown = &face;
        if (shown == nullptr) return "unknown menu " + menu;
        const std::vector<unsigned> screen = user_.readScreen(kMenuLeft, 0, kMenuWidth, kMenuHeight);
        if (screen.empty()) return "no screen";
        auto faceAt = [&](int middle) {
            int blue = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int row = screenY(middle + dy);
                for (int x = 1017; x <= 1022; ++x)
                    blue += screen[static_cast<size_t>(row) * kMenuWidth + (screenX(x) - kMenuLeft)] == kFace ? 1 : 0;
            }
            return blue >= 4;
        };
        std::string out;
        for (int top : shown->tops)
            if (!faceAt(top - 10)) out += " no face at " + std::to_string(top);
        if (menu != "main" && !shown->coversMainView && faceAt(720)) out += " MAIN's View button";
        return out;
    }
    bool waitForMenu(const std::string& menu) {
        return testsupport::waitUntil([&] { return mismatches(menu).empty(); }, kWait);
    }

    void key(const char* keysym, const char* modifier = nullptr) {
        user_.moveTo(450, 400);
        if (modifier != nullptr) user_.keyDown(modifier);
        user_.tapKey(keysym);
        if (modifier != nullptr) user_.keyUp(modifier);
    }
    void clickAt(int x, int y) {
        user_.moveTo(x, y);
        user_.click(1);
    }
    void type(const std::string& text) {
        for (char ch : text) {
            const char keysym[2] = {ch, 0};
            user_.tapKey(keysym);
        }
        user_.tapKey("Return");
    }

    // Pixels of the label colour in the title band.
    int titleInk() {
        const std::vector<unsigned> band = user_.readScreen(screenX(990), screenY(1016), screenX(1260) - screenX(990), 18);
        int ink = 0;
        for (unsigned pixel : band) ink += pixel == kLabel ? 1 : 0;
        return ink;
    }

    // Pixels of the help pages' colour in the status box between the design heights.
    int helpInk(int bottom, int top) {
        const std::vector<unsigned> band =
            user_.readScreen(screenX(980), screenY(top), screenX(1270) - screenX(980), screenY(bottom) - screenY(top) + 1);
        int ink = 0;
        for (unsigned pixel : band) ink += pixel == 0x6E0000 ? 1 : 0;
        return ink;
    }

    // Pixels of the pressed look's inner shade around the mark of a toggle or radio whose
    // place is (x, y): a toggle on or a radio selected is drawn pressed, its upper edges in
    // that grey; the mark stands 9 units left of and below the place.
    int pressedInk(int x, int y) {
        int ink = 0;
        for (unsigned pixel : user_.readScreen(screenX(970 + x - 9) - 10, screenY(y - 9) - 10, 21, 21))
            ink += pixel == 0x464646 ? 1 : 0;
        return ink;
    }

    // The baselines of a help page of `lines` lines where the status box shows no ink of the
    // page, "" when every line is there.
    std::string missingHelpLines(int lines) {
        std::string missing;
        for (int line = 0; line < lines; ++line) {
            const int baseline = helpPageBaseline(lines, line);
            if (helpInk(baseline, baseline + 8) <= 10) missing += " " + std::to_string(baseline);
        }
        return missing;
    }

    // Covers the status box with another client's window and takes it away, as a window
    // passing over the menu does; true once the program has drawn the box anew (none of the
    // cover left) and it shows what `shown` looks for.
    bool statusBoxRepaintedShowing(const std::function<bool()>& shown) {
        const int left = screenX(980), top = screenY(990), width = screenX(1270) - left, height = screenY(870) - top;
        const unsigned long cover = user_.mapCoverWindow(left, top, width, height, kCover);
        if (cover == 0 || !user_.destroyWindow(cover)) return false;
        return testsupport::waitUntil(
            [&] {
                const std::vector<unsigned> box = user_.readScreen(left, top, width, height);
                return !box.empty() && std::count(box.begin(), box.end(), kCover) == 0 && shown();
            },
            kWait);
    }

    // How often neighbouring pixels of a row differ over the key box of a button.
    int alternations(int x, int y) {
        const std::vector<unsigned> box = user_.readScreen(screenX(970 + x - 30), screenY(y - 10), 26, 1);
        int changes = 0;
        for (size_t i = 1; i < box.size(); ++i) changes += box[i] != box[i - 1] ? 1 : 0;
        return changes;
    }

    static constexpr unsigned kFace = 0x0F8CE1;   // a push button's face (15, 140, 225)
    static constexpr unsigned kLabel = 0x000028;  // labels and titles (0, 0, 40)
    static constexpr unsigned kCover = 0x00FF00;  // another client's window over the menu

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

}  // namespace

TEST_F(MenusOnScreen, KeysAndClicksReachTheMenusAndTheirCommands) {
    start();
    ASSERT_TRUE(waitForMenu("main")) << mismatches("main");
    // Keys from any menu.
    struct KeyCase {
        const char* keysym;
        const char* modifier;
        const char* menu;
    };
    const KeyCase keys[] = {
        {"2", nullptr, "manipulate"}, {"3", nullptr, "view"},   {"4", nullptr, "zone"},
        {"5", nullptr, "file"},       {"6", nullptr, "data"},   {"7", nullptr, "capture"},
        {"8", nullptr, "screen"},     {"9", nullptr, "color"},  {"1", "Control_L", "output"},
        {"2", "Control_L", "dataedit"}, {"3", "Control_L", "lighting"}, {"4", "Control_L", "transparency"},
        {"5", "Control_L", "animation"}, {"6", "Control_L", "axes"},   {"7", "Control_L", "image"},
        {"8", "Control_L", "allan"},   {"9", "Control_L", "wellpos"},  {"1", "Alt_L", "grid3d"},
        {"2", "Alt_L", "cursor3d"},    {"3", "Alt_L", "stereo"},       {"1", nullptr, "main"},
    };
    EXPECT_GT(titleInk(), 20) << "\"MAIN ( 1 )\" in the title band";
    for (const KeyCase& k : keys) {
        key(k.keysym, k.modifier);
        EXPECT_TRUE(waitForMenu(k.menu)) << k.keysym << " did not show " << k.menu << ":" << mismatches(k.menu);
        EXPECT_GT(titleInk(), 20) << k.menu << "'s title";
        // MAIN's ten menus and EDIT DATA: a click in the model window redraws it, and the
        // view written to d names the menu on show.
        if (k.modifier == nullptr || (std::string(k.modifier) == "Control_L" && std::string(k.keysym) <= "2")) {
            user_.click(1);
            EXPECT_TRUE(testsupport::waitUntil([&] { return newestWord("initmenu") == k.menu; }, kWait))
                << k.keysym << ": " << newestWord("initmenu") << " in d, not " << k.menu;
        }
    }

    // Real clicks on MAIN's buttons (the list starts at 760 and steps by 30).
    struct ClickCase {
        int y;
        const char* menu;
    };
    const ClickCase clicks[] = {{730, "view"}, {670, "file"}, {580, "screen"}, {520, "output"}};
    for (const ClickCase& c : clicks) {
        clickAt(buttonX(55), buttonY(c.y));
        EXPECT_TRUE(waitForMenu(c.menu)) << "click at " << c.y << ":" << mismatches(c.menu);
        key("1");
        ASSERT_TRUE(waitForMenu("main"));
    }

    // VIEW: " Stretch" multiplies the exaggeration by 1.25.
    key("3");
    ASSERT_TRUE(waitForMenu("view"));
    const double before = number("zexag");
    ASSERT_GT(before, 0.0);
    clickAt(buttonX(55), buttonY(444));
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::fabs(number("zexag") - before * 1.25) < 1e-3 * before; },
                                       kWait))
        << before << " became " << number("zexag");

    // The typed exaggeration: 2, then 3, then 0 which is refused.
    const int fieldX = screenX(970 + 22 + 6), fieldY = screenY(454 + 8);
    clickAt(fieldX, fieldY);
    type("2");
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::fabs(number("zexag") - 2.0) < 1e-3; }, kWait))
        << number("zexag");
    const double two = number("zexag");
    clickAt(fieldX, fieldY);
    type("3");
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::fabs(number("zexag") - 3.0) < 1e-3; }, kWait));
    EXPECT_NEAR(number("zexag") / two, 1.5, 1e-3);
    clickAt(fieldX, fieldY);
    type("0");
    // " Zoom in" redraws, and the vue file written after it still holds 3.
    const double zoom = number("zoom");
    key("i");
    ASSERT_TRUE(testsupport::waitUntil([&] { return number("zoom") != zoom; }, kWait));
    EXPECT_NEAR(number("zexag"), 3.0, 1e-3) << "0 is refused";

    // FILE with one file in the cycle: "y" is greyed and changes nothing.
    key("1");
    ASSERT_TRUE(waitForMenu("main"));
    key("5");
    ASSERT_TRUE(waitForMenu("file"));
    // The greyed " Get next file, reset" carries the stipple over its key box; the enabled
    // " Change directory" does not.
    EXPECT_GT(alternations(55, 681), 10);
    EXPECT_LT(alternations(55, 752), 6);

    testsupport::XTestDriver::pause(300);
    const auto written = fs::last_write_time(dir_ / "v.vue");
    const std::string text = testsupport::readAll(dir_ / "v.vue");
    const size_t inD = filesInD();
    key("y");
    // Esc ends the program from FILE; it comes after "y", so whatever "y" did is done by then.
    key("Escape");
    EXPECT_EQ(quarry_.waitForEnd(kWait), 0) << quarry_.errors();
    EXPECT_EQ(fs::last_write_time(dir_ / "v.vue"), written);
    EXPECT_EQ(testsupport::readAll(dir_ / "v.vue"), text);
    EXPECT_EQ(filesInD(), inD) << "no new file in d";
}

TEST_F(MenusOnScreen, CtrlQEndsTheProgramFromScreen) {
    start();
    key("8");
    ASSERT_TRUE(waitForMenu("screen"));
    key("q", "Control_L");
    EXPECT_EQ(quarry_.waitForEnd(kWait), 0) << quarry_.errors();
}

TEST_F(MenusOnScreen, HomeOpensResetAttributesWhereAClickChecksARow) {
    start();
    key("3");
    ASSERT_TRUE(waitForMenu("view"));
    const double before = number("zexag");
    ASSERT_GT(before, 0.0);
    clickAt(buttonX(55), buttonY(444));  // " Stretch"
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::fabs(number("zexag") - before * 1.25) < 1e-3 * before; },
                                       kWait));

    // Nineteen rows, "---", "   All program attributes", "No more resets".
    constexpr int kRows = 22;
    constexpr int kZExaggeration = 6;
    key("Home");
    const testsupport::ListWindow first = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
    ASSERT_NE(0UL, first.id) << "Home opened no list";
    EXPECT_TRUE(testsupport::restOnUnlitRow(user_, first, kRows, 19)) << "a row stayed lit";  // "---"
    EXPECT_EQ(0, testsupport::popupCheckInk(user_, first, kRows, kZExaggeration));
    testsupport::clickPopupRow(user_, first, kRows, kZExaggeration);
    // The list comes again with the clicked row checked, and only that one.
    const testsupport::ListWindow second = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, {first.id});
    ASSERT_NE(0UL, second.id);
    EXPECT_TRUE(testsupport::restOnUnlitRow(user_, second, kRows, 19)) << "a row stayed lit";
    EXPECT_GT(testsupport::popupCheckInk(user_, second, kRows, kZExaggeration), 3);
    EXPECT_EQ(0, testsupport::popupCheckInk(user_, second, kRows, kZExaggeration - 1));
    EXPECT_EQ(0, testsupport::popupCheckInk(user_, second, kRows, kZExaggeration + 1));
    testsupport::clickPopupRow(user_, second, kRows, kRows - 1);
    // The checked row is reset: the exaggeration the start computed comes back.
    EXPECT_TRUE(testsupport::waitUntil([&] { return std::fabs(number("zexag") - before) < 1e-3 * before; }, kWait))
        << number("zexag") << " against " << before;
    key("Escape");
    EXPECT_EQ(quarry_.waitForEnd(kWait), 0) << quarry_.errors();
}

TEST_F(MenusOnScreen, CtrlHomeRestoresTheViewTheLoadComputed) {
    start();
    key("3");
    ASSERT_TRUE(waitForMenu("view"));
    const double exaggeration = number("zexag");
    const double azimuth = number("azimuth");
    ASSERT_GT(exaggeration, 0.0);
    clickAt(buttonX(55), buttonY(444));  // " Stretch"
    key("Left");                         // the azimuth one arrow step on
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return std::fabs(number("zexag") - exaggeration * 1.25) < 1e-3 * exaggeration && number("azimuth") != azimuth; },
        kWait));
    key("Home", "Control_L");
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return std::fabs(number("zexag") - exaggeration) < 1e-3 * exaggeration && number("azimuth") == azimuth; },
        kWait))
        << number("zexag") << " / " << number("azimuth") << " against " << exaggeration << " / " << azimuth;
    EXPECT_EQ(0UL, user_.findWindow(testsupport::kPopupTitle)) << "Ctrl+Home asks nothing";
    key("Escape");
    EXPECT_EQ(quarry_.waitForEnd(kWait), 0) << quarry_.errors();
}

TEST_F(MenusOnScreen, ChangeDirectoryShowsItsHelpAndEntersTheDirectoryClickedInItsList) {
    fs::create_directory(dir_ / "sub");
    start();
    key("5");
    ASSERT_TRUE(waitForMenu("file"));
    // The middle button on it first: its help page, every line at its baseline, kept when the
    // menu window is painted again (as after another window passed over it).
    const std::vector<std::string> page = helpPageLines(323);
    ASSERT_GE(page.size(), 3u);
    const int lines = static_cast<int>(page.size());
    auto helpShown = [&] { return missingHelpLines(lines).empty(); };
    // The model window's first paint may still be owed when the click comes (the program
    // paints once the input before it is handled): drawn after the click, that frame's
    // "Rendering..." takes the status box, as every message does, and the click is made once
    // more. Every frame writes the -vo file anew.
    auto lastFrame = [&] {
        std::error_code error;
        return fs::last_write_time(dir_ / "v.vue", error);
    };
    bool shown = false;
    for (int attempt = 0; attempt < 2 && !shown; ++attempt) {
        const auto frame = lastFrame();
        auto framed = [&] { return lastFrame() != frame; };
        auto helpOrFrame = [&] { return helpShown() || framed(); };
        user_.moveTo(buttonX(55), buttonY(752));
        user_.click(2);
        // The page, then the box drawn anew after another window passed over it, the page in it.
        const bool settled = testsupport::waitUntil(helpOrFrame, kWait) && statusBoxRepaintedShowing(helpOrFrame) &&
                             testsupport::waitUntil(helpOrFrame, kWait);
        shown = settled && !framed();
        if (!framed()) break;  // no frame took the box: the result stands
    }
    EXPECT_TRUE(shown) << "the help lines are missing at" << missingHelpLines(lines);
    EXPECT_EQ(helpInk(helpPageBaseline(lines, lines - 1) - 12, helpPageBaseline(lines, lines - 1) - 6), 0)
        << "nothing under the last line";
    clickAt(buttonX(55), buttonY(752));  // " Change directory"
    // "<dir>/..", "<dir>/d", "<dir>/sub", "---", "Done".
    const testsupport::ListWindow first = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
    ASSERT_NE(0UL, first.id) << "no Directories list";
    testsupport::clickPopupRow(user_, first, 5, 2);
    // In sub the list comes again with "<sub>/..", "---" and "Done" only.
    const testsupport::ListWindow second = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, {first.id});
    ASSERT_NE(0UL, second.id) << "the list did not come again";
    EXPECT_NEAR((second.height - 31) * 5.0 / 3.0, first.height - 31, 6.0) << "three rows in sub";
    testsupport::clickPopupRow(user_, second, 3, 2);
    EXPECT_TRUE(quarry_.waitForLog("Directory change completed.", kWait)) << quarry_.log();
    key("Escape");
    EXPECT_EQ(quarry_.waitForEnd(kWait), 0) << quarry_.errors();
}

// OUTPUT's " Send output" asks for the image's name on the prompt line: "pic" and Return
// write pic.jpg (JPEG, the start format) in the current directory; Return alone cancels
// (the prompt has no Escape) and writes nothing.
TEST_F(MenusOnScreen, SendOutputWritesTheTypedNameAndAnEmptyAnswerCancels) {
    start();
    key("1", "Control_L");
    ASSERT_TRUE(waitForMenu("output")) << mismatches("output");
    auto images = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) count += entry.path().extension() == ".jpg" ? 1 : 0;
        return count;
    };
    // The question on the prompt line, counted in the log (every message shown is logged).
    const std::string question = "Please enter image file name";
    auto asked = [&] {
        const std::string log = quarry_.log();
        int count = 0;
        for (size_t at = log.find(question); at != std::string::npos; at = log.find(question, at + 1)) ++count;
        return count;
    };
    clickAt(buttonX(55), buttonY(371));  // " Send output"
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked() == 1; }, kWait)) << quarry_.log();
    type("pic");
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            std::error_code error;
            const auto size = fs::file_size(dir_ / "pic.jpg", error);
            return !error && size > 0;
        },
        kWait))
        << quarry_.errors();
    clickAt(buttonX(55), buttonY(371));
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked() == 2; }, kWait)) << quarry_.log();
    type("");
    // Esc after the empty answer ends the program: whatever the answer wrote is there by then.
    key("Escape");
    EXPECT_EQ(quarry_.waitForEnd(kWait), 0) << quarry_.errors();
    EXPECT_EQ(1, images()) << "only pic.jpg";
}

// OUTPUT's " Partial image" needs overlay planes, which no window here has. It is greyed
// unless SV_DISABLE_SENSITIVITY is set; then a click on it is refused with the overlay
// message, and the radio group springs back to " Entire image" on screen (the pressed
// diamond shows on " Entire image" again, none on " Partial image").
TEST_F(MenusOnScreen, PartialImageIsRefusedAndTheRadioSpringsBackToEntireImage) {
    start("SV_DISABLE_SENSITIVITY=1");
    key("1", "Control_L");
    ASSERT_TRUE(waitForMenu("output")) << mismatches("output");
    // The radios stand at (39, 700) and (39, 668).
    auto pressedInk = [&](int y) { return MenusOnScreen::pressedInk(39, y); };
    ASSERT_TRUE(testsupport::waitUntil([&] { return pressedInk(700) > 10 && pressedInk(668) == 0; }, kWait))
        << pressedInk(700) << " / " << pressedInk(668) << ": \" Entire image\" is set at the start";
    clickAt(screenX(970 + 30), screenY(668 - 9));
    EXPECT_TRUE(quarry_.waitForLog("Overlay rendering required", kWait)) << quarry_.log();
    EXPECT_TRUE(testsupport::waitUntil([&] { return pressedInk(700) > 10 && pressedInk(668) == 0; }, kWait))
        << pressedInk(700) << " / " << pressedInk(668) << ": the group springs back to \" Entire image\"";
    // OUTPUT shown again is drawn from the menu's records: still " Entire image".
    key("1", "Control_L");
    EXPECT_TRUE(testsupport::waitUntil([&] { return pressedInk(700) > 10 && pressedInk(668) == 0; }, kWait))
        << pressedInk(700) << " / " << pressedInk(668);
    key("Escape");
    EXPECT_EQ(quarry_.waitForEnd(kWait), 0) << quarry_.errors();
    // The refusal stayed the last word: the radio's own done message never followed it.
    EXPECT_EQ(std::string::npos, quarry_.log().find("Partial image mode")) << quarry_.log();
}

// ANIMATION's toggles and radios need a 3D grid or a data file animated by time; with a
// faces model alone they are greyed unless SV_DISABLE_SENSITIVITY is set. Then a click on each
// is refused with a beep (and, for the sweep's toggles and " Front points", their message),
// and each is drawn back as it was: " Auto sequencing" on, the other toggles off, and
// " Growing lines" still the selected radio.
TEST_F(MenusOnScreen, RefusedAnimationElementsAreDrawnBackAsTheyWere) {
    start("SV_DISABLE_SENSITIVITY=1");
    key("5", "Control_L");
    ASSERT_TRUE(waitForMenu("animation")) << mismatches("animation");
    struct Case {
        const char* label;
        int x, y;
        bool on;       // drawn pressed: a toggle on, a radio selected
        bool clicked;
    };
    const Case cases[] = {
        {" Auto sequencing", 39, 659, true, true},
        {" Time information box", 39, 630, false, true},
        {" Growing lines", 39, 602, true, false},
        {" Front points", 196, 602, false, true},
        {" Run 3D grid animation", 39, 472, false, true},
        {" Pause animation", 39, 443, false, true},
    };
    auto drawnAsBefore = [&](const Case& c) { return (pressedInk(c.x, c.y) > 10) == c.on; };
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return drawnAsBefore(c); }, kWait))
            << c.label << " at the start: " << pressedInk(c.x, c.y);
    }
    for (const Case& c : cases)
        if (c.clicked) clickAt(screenX(970 + c.x - 9), screenY(c.y - 9));
    // The pause toggle's refusal, said last, follows the others.
    ASSERT_TRUE(quarry_.waitForLog("not active.", kWait)) << quarry_.log();
    EXPECT_NE(std::string::npos, quarry_.log().find("No data file")) << quarry_.log();
    EXPECT_NE(std::string::npos, quarry_.log().find("grid file first.")) << quarry_.log();
    for (const Case& c : cases) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return drawnAsBefore(c); }, kWait))
            << c.label << " is drawn " << (c.on ? "unpressed" : "pressed") << " after the refusals: "
            << pressedInk(c.x, c.y);
    }
    key("Escape");
    EXPECT_EQ(quarry_.waitForEnd(kWait), 0) << quarry_.errors();
}
