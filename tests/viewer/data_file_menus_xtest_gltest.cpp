// Black-box: quarry on a data file with a second one beside it, driven through the real X
// server. The menus that follow the active edit file are right when shown after the user
// changes that file with Alt+V: EARTHQUAKE FOCI, reached through MAIN's " Earthquake Foci"
// button, offers its fault-plane switch once the active file carries focal mechanisms, and
// greys it again once it does not. MAIN, on show while Ctrl+B adds a file with focal
// mechanisms, offers " Earthquake Foci" at once, and the button opens its menu.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/status_box_pixels.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWait = testsupport::kStepWaitMs;

// The menu window pinned at x 970 over the full height: a design point of the menu is the
// screen pixel below.
int screenX(double x) { return 970 + static_cast<int>(std::floor(x - 970.0)); }
int screenY(double y) { return 1023 - static_cast<int>(std::floor(y)); }

void writeData(const fs::path& path, const std::string& columns, const std::string& records) {
    std::ofstream out(path);
    out << "# Type: scattered data\n# Version: 8\n# Format: free\n";
    int number = 1;
    for (const char* axis : {"x", "y", "z"}) out << "# Field: " << number++ << " " << axis << "\n";
    size_t start = 0;
    while (start < columns.size()) {
        size_t end = columns.find(' ', start);
        if (end == std::string::npos) end = columns.size();
        out << "# Field: " << number++ << " " << columns.substr(start, end - start) << "\n";
        start = end + 1;
    }
    out << "# End:\n" << records;
}

class DataFileMenusOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        dir_ = fs::canonical(scratch_.path());
        writeData(dir_ / "plain.dat", "", "10 10 1\n20 20 2\n30 15 3\n");
        writeData(dir_ / "quakes.dat", "tplunge tazim pplunge pazim nplunge nazim",
                  "12 12 1 10 20 30 40 50 60\n18 16 2 15 25 35 45 55 65\n");
    }

    std::string word(const std::string& keyword) const { return testsupport::vueFileWord(dir_ / "v.vue", keyword); }
    bool activeFileIs(const std::string& name) const {
        const std::string active = word("dataactivefile");
        return active.find(name) != std::string::npos;
    }
    void altKey(const char* keysym) {
        user_.moveTo(450, 400);
        user_.keyDown("Alt_L");
        user_.tapKey(keysym);
        user_.keyUp("Alt_L");
    }
    // A click in the middle of the box of a button or toggle whose right edge is at offset x
    // and top at y (buttons 34 units wide, toggles 19).
    void clickBox(int x, int y, int width) {
        user_.moveTo(screenX(970 + x - width / 2), screenY(y - 10));
        user_.click(1);
    }

    // Whether a push button's face (15, 140, 225) shows in the key box of the first-column
    // button whose top is at y.
    bool buttonFaceAt(int y) {
        int face = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (unsigned pixel : user_.readScreen(screenX(1017), screenY(y - 10 + dy), 6, 1))
                face += pixel == 0x0F8CE1 ? 1 : 0;
        return face >= 4;
    }
    // EARTHQUAKE FOCI's footer buttons (" Main" 134, " Manipulate" 104), where MAIN has none,
    // and none where MAIN's lowest menu button stands.
    bool earthquakeMenuShown() { return buttonFaceAt(134) && buttonFaceAt(104) && !buttonFaceAt(174); }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

}  // namespace

TEST_F(DataFileMenusOnScreen, EarthquakeFociFollowsTheActiveEditFileChangedByAltV) {
    ASSERT_TRUE(quarry_.start(dir_, testsupport::pinnedMenuWindow(user_) + " SV_MODELWIN_GEOM=900x800+0+0",
                              "\"plain.dat quakes.dat\" -vo v.vue"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return word("initmenu") == "main"; }, testsupport::kStartWaitMs))
        << quarry_.errors();
    // The file without focal mechanisms is made the active one first, if it is not.
    if (!activeFileIs("plain.dat")) {
        altKey("v");
        ASSERT_TRUE(testsupport::waitUntil([&] { return activeFileIs("plain.dat"); }, kWait)) << word("dataactivefile");
    }
    altKey("v");
    ASSERT_TRUE(testsupport::waitUntil([&] { return activeFileIs("quakes.dat"); }, kWait)) << word("dataactivefile");
    const std::string before = word("eqplanes");
    ASSERT_TRUE(before == "0" || before == "1") << before;
    const std::string flipped = before == "1" ? "0" : "1";

    // MAIN lists " Earthquake Foci" under its twenty menu buttons ("Menus" at 790).
    clickBox(55, 790 - 616, 34);
    ASSERT_TRUE(testsupport::waitUntil([&] { return earthquakeMenuShown(); }, kWait)) << "EARTHQUAKE FOCI not on show";
    clickBox(39, 577, 19);
    EXPECT_TRUE(testsupport::waitUntil([&] { return word("eqplanes") == flipped; }, kWait))
        << "the fault-plane switch of the focal file's menu is greyed";

    // Back to the file without focal mechanisms: the switch is greyed, a click does nothing.
    altKey("v");
    ASSERT_TRUE(testsupport::waitUntil([&] { return activeFileIs("plain.dat"); }, kWait)) << word("dataactivefile");
    clickBox(39, 577, 19);
    testsupport::XTestDriver::pause(1500);
    EXPECT_EQ(flipped, word("eqplanes")) << "a click on the greyed switch changed it";
    quarry_.stop();
}

TEST_F(DataFileMenusOnScreen, MainOnShowOffersEarthquakeFociOnceCtrlBAddsAFocalFile) {
    ASSERT_TRUE(quarry_.start(dir_, testsupport::pinnedMenuWindow(user_) + " SV_MODELWIN_GEOM=900x800+0+0",
                              "plain.dat -vo v.vue"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return word("initmenu") == "main"; }, testsupport::kStartWaitMs))
        << quarry_.errors();
    // Twenty menu buttons from 760 down to 190, nothing below them ("Menus" at 776).
    ASSERT_TRUE(testsupport::waitUntil([&] { return buttonFaceAt(190); }, kWait)) << "MAIN is not on show";
    EXPECT_FALSE(buttonFaceAt(160)) << "a button under \" 3D Stereo\" without focal mechanisms";

    // EDIT DATA's " Add file" by its key from MAIN: quakes.dat checked in the .dat list
    // (plain.dat, quakes.dat; the expand row offered: six fixed rows), then "No more selections".
    user_.moveTo(450, 400);
    user_.keyDown("Control_L");
    user_.tapKey("b");
    user_.keyUp("Control_L");
    testsupport::ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << "no data-file lists";
    testsupport::clickScrollRow(user_, list, 15, 6, 1, false);
    testsupport::XTestDriver::pause(300);
    testsupport::clickScrollRow(user_, list, 15, 6, 5, true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return user_.findWindowsTitled(testsupport::kScrollTitle).empty(); }, kWait));

    // "Menus" moves up to 790: the twenty buttons from 774 down to 204, " Earthquake Foci" at 174.
    EXPECT_TRUE(testsupport::waitUntil([&] { return buttonFaceAt(174) && buttonFaceAt(204); }, kWait))
        << "MAIN on show does not offer \" Earthquake Foci\" after the focal file was added";
    clickBox(55, 174, 34);
    EXPECT_TRUE(testsupport::waitUntil([&] { return earthquakeMenuShown(); }, kWait)) << "EARTHQUAKE FOCI not on show";
    quarry_.stop();
}
