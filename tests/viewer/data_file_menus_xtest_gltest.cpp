// Black-box: quarry on a data file with a second one beside it, driven through the real X
// server. The menus that follow the active edit file are right when shown after the user
// changes that file with Alt+V: EARTHQUAKE FOCI, reached through MAIN's " Earthquake Foci"
// button, offers its fault-plane switch once the active file carries focal mechanisms, and
// greys it again once it does not.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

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

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

}  // namespace

TEST_F(DataFileMenusOnScreen, EarthquakeFociFollowsTheActiveEditFileChangedByAltV) {
    ASSERT_TRUE(quarry_.start(dir_, std::string(testsupport::kPinnedMenuWindow) + " SV_MODELWIN_GEOM=900x800+0+0",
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
    ASSERT_TRUE(testsupport::waitUntil([&] { return word("initmenu") == "earthquake"; }, kWait)) << word("initmenu");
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
