// Black-box: quarry run on models in UTM-sized world coordinates with -vo, local mode switched
// with Ctrl+L at the real X server (XTest) or by -v, and the files cycled with "u". Every vue
// file the program writes holds world coordinates whatever the mode, says the mode, and a
// view saved in local mode comes back in local mode; models cycle without a reset in local
// mode as they do without it; 3D grids cycling without a reset keep their display.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

using VueWords = std::map<std::string, std::string>;

// Every keyword line of a vue file: keyword -> the rest of the line (blanks trimmed).
VueWords readVueWords(const fs::path& path) {
    VueWords words;
    std::istringstream in(testsupport::readAll(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string keyword;
        if (!(fields >> keyword)) continue;
        std::string rest;
        std::getline(fields, rest);
        const size_t first = rest.find_first_not_of(" \t");
        rest = first == std::string::npos ? std::string() : rest.substr(first);
        words[keyword] = rest;
    }
    return words;
}

// The keywords whose values differ between two vue files (or that one of them lacks), but
// for the ones allowed to differ.
std::string differences(const VueWords& a, const VueWords& b, const std::vector<std::string>& allowed = {}) {
    std::string text;
    auto isAllowed = [&](const std::string& keyword) {
        for (const std::string& word : allowed) {
            if (word == keyword) return true;
        }
        return false;
    };
    for (const auto& [keyword, value] : a) {
        if (isAllowed(keyword)) continue;
        auto other = b.find(keyword);
        if (other == b.end()) {
            text += keyword + ": " + value + " / (none)\n";
        } else if (other->second != value) {
            text += keyword + ": " + value + " / " + other->second + "\n";
        }
    }
    for (const auto& [keyword, value] : b) {
        if (!isAllowed(keyword) && a.find(keyword) == a.end()) text += keyword + ": (none) / " + value + "\n";
    }
    return text;
}

class LocalModeOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }

    // A scattered-data file at x 500000.., y 4100000.. (metres).
    void writeData(const std::string& name) {
        tools::ScatterFilePlan plan;
        plan.lines = 3;
        plan.pointsPerLine = 12;
        ASSERT_TRUE(tools::writeScatterFile((dir_ / name).string(), plan));
    }

    // Runs quarry with the arguments until its first -vo file (out) is written.
    void start(testsupport::QuarryProcess& quarry, const std::string& arguments, const std::string& out) {
        ASSERT_TRUE(quarry.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0", arguments));
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
        ASSERT_TRUE(waitForWord(out, "local", "")) << quarry.log();
    }
    // Waits until the vue file's keyword has the value (any value for ""), with the program's
    // time to finish the write it is in.
    bool waitForWord(const std::string& file, const std::string& keyword, const std::string& value) {
        return testsupport::waitUntil(
            [&] {
                const std::string word = testsupport::vueFileWord(dir_ / file, keyword);
                return value.empty() ? !word.empty() : word == value;
            },
            30000);
    }
    // Ctrl+L over the model window, as the user switches local mode.
    void pressCtrlL() {
        user_.moveTo(450, 400);
        ASSERT_TRUE(user_.keyDown("Control_L"));
        ASSERT_TRUE(user_.tapKey("l"));
        ASSERT_TRUE(user_.keyUp("Control_L"));
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

}  // namespace

TEST_F(LocalModeOnScreen, CtrlLOnAndOffLeavesEveryWrittenCoordinateAsItWas) {
    writeData("s.dat");
    testsupport::QuarryProcess quarry;
    start(quarry, "s.dat -vo out.vue", "out.vue");
    const VueWords world = readVueWords(dir_ / "out.vue");
    ASSERT_EQ(world.at("local"), "0");
    ASSERT_GT(std::stod(world.at("xmincutdata")), 499000.0) << "world coordinates to begin with";

    pressCtrlL();
    ASSERT_TRUE(waitForWord("out.vue", "local", "1")) << "local mode is written as on\n" << quarry.log();
    testsupport::XTestDriver::pause(500);
    EXPECT_EQ(differences(world, readVueWords(dir_ / "out.vue"), {"local"}), "")
        << "a view written in local mode holds world coordinates";

    pressCtrlL();
    ASSERT_TRUE(waitForWord("out.vue", "local", "0")) << quarry.log();
    testsupport::XTestDriver::pause(500);
    EXPECT_EQ(differences(world, readVueWords(dir_ / "out.vue")), "") << "local mode on and off moved nothing";
}

TEST_F(LocalModeOnScreen, AViewSavedInLocalModeReadsBackInLocalMode) {
    writeData("s.dat");
    VueWords plain, local, back;
    {
        testsupport::QuarryProcess quarry;
        start(quarry, "s.dat -vo plain.vue", "plain.vue");
        plain = readVueWords(dir_ / "plain.vue");
    }
    {
        testsupport::QuarryProcess quarry;
        start(quarry, "s.dat -v 'local 1' -vo local.dvue", "local.dvue");
        ASSERT_TRUE(waitForWord("local.dvue", "local", "1")) << quarry.log();
        local = readVueWords(dir_ / "local.dvue");
    }
    EXPECT_EQ(differences(plain, local, {"local"}), "") << "world coordinates written in local mode";
    {
        testsupport::QuarryProcess quarry;
        start(quarry, "s.dat local.dvue -vo back.vue", "back.vue");
        back = readVueWords(dir_ / "back.vue");
    }
    EXPECT_EQ(back["local"], "1");
    EXPECT_EQ(differences(local, back, {"#modelload"}), "") << "the view came back as it was saved";
}

TEST_F(LocalModeOnScreen, TwoLikeDataFilesCycleWithoutResetInLocalMode) {
    writeData("a.dat");
    writeData("b.dat");
    testsupport::QuarryProcess quarry;
    start(quarry, "a.dat b.dat -v 'local 1' -vo out.vue", "out.vue");
    ASSERT_TRUE(waitForWord("out.vue", "local", "1")) << quarry.log();
    const VueWords first = readVueWords(dir_ / "out.vue");

    user_.moveTo(450, 400);
    ASSERT_TRUE(user_.tapKey("u"));
    ASSERT_TRUE(waitForWord("out.vue", "#modelload", "b.dat")) << quarry.log();
    testsupport::XTestDriver::pause(800);
    EXPECT_EQ(quarry.log().find("differing"), std::string::npos) << "a like file was refused:\n" << quarry.log();
    const VueWords second = readVueWords(dir_ / "out.vue");
    EXPECT_EQ(second.at("local"), "1");
    EXPECT_EQ(differences(first, second, {"#modelload", "dataactivefile"}), "")
        << "the view and its coordinates stay over the cycle";
}

namespace {

constexpr int kGridNodes = 6;

// A 3D grid of kGridNodes nodes a side over 0..1000 x 0..1000 x 0..600 with values rising
// along x.
tools::GridFilePlan cubeGrid() {
    tools::GridFilePlan plan;
    plan.is3d = true;
    plan.nx = plan.ny = plan.nz = kGridNodes;
    plan.box[1] = 1000, plan.box[3] = 1000, plan.box[5] = 600;
    for (int k = 0; k < kGridNodes; ++k)
        for (int j = 0; j < kGridNodes; ++j)
            for (int i = 0; i < kGridNodes; ++i) plan.values.push_back(static_cast<float>(i + 1));
    plan.valueName = "Velocity";
    return plan;
}

class GridCycleOnScreen : public LocalModeOnScreen {
protected:
    // Two like grids and indicator grids of the same frame with 2 and with 3 zones; quarry
    // started on the grids with isosurfaces, transparency 0.25 and the 2-zone indicator grid.
    void startOnTwoGrids(testsupport::QuarryProcess& quarry) {
        ASSERT_TRUE(tools::writeGridFile((dir_ / "a.3grd").string(), cubeGrid()));
        ASSERT_TRUE(tools::writeGridFile((dir_ / "b.3grd").string(), cubeGrid()));
        for (int zones : {2, 3}) {
            tools::IndicatorGridPlan plan = tools::zonesAndBlocksPlan(kGridNodes, kGridNodes, kGridNodes, zones, 2);
            plan.geometry = {0, 1000, 0, 1000, 0, 600};
            const std::string name = "zones" + std::to_string(zones) + ".3igrd";
            ASSERT_TRUE(tools::writeIndicatorGrid((dir_ / name).string(), plan));
        }
        start(quarry,
              "a.3grd b.3grd -v 'grd3render 3' -v 'grd3trans 0.25' -v 'grd3indicatorfile zones2.3igrd' -vo out.vue",
              "out.vue");
        // A written view names the indicator grid by its full path.
        ASSERT_TRUE(waitForWord("out.vue", "grd3indicatorfile", (fs::canonical(dir_) / "zones2.3igrd").string()))
            << quarry.log();
        EXPECT_EQ(testsupport::vueFileWord(dir_ / "out.vue", "grd3render"), "3");
        EXPECT_EQ(testsupport::vueFileWord(dir_ / "out.vue", "grd3trans"), "0.250000");
    }
    // "u" over the model window, then the indicator grid of that row of the file choice that
    // follows (rows in name order).
    void cycleChoosingIndicatorRow(testsupport::QuarryProcess& quarry, int row) {
        user_.moveTo(450, 400);
        ASSERT_TRUE(user_.tapKey("u"));
        testsupport::ListWindow side, list;
        ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << "no indicator grid choice\n" << quarry.log();
        testsupport::clickScrollRow(user_, list, 14, 1, row, false);
        ASSERT_TRUE(waitForWord("out.vue", "#modelload", "b.3grd")) << quarry.log();
        testsupport::XTestDriver::pause(800);
    }
};

}  // namespace

TEST_F(GridCycleOnScreen, TheNextGridKeepsRenderingTransparencyAndIndicatorGrid) {
    testsupport::QuarryProcess quarry;
    startOnTwoGrids(quarry);
    cycleChoosingIndicatorRow(quarry, 0);
    const fs::path out = dir_ / "out.vue";
    EXPECT_EQ(testsupport::vueFileWord(out, "grd3render"), "3");
    EXPECT_EQ(testsupport::vueFileWord(out, "grd3trans"), "0.250000");
    EXPECT_EQ(testsupport::vueFileWord(out, "grd3indicatorfile"), (fs::canonical(dir_) / "zones2.3igrd").string());
    EXPECT_EQ(quarry.log().find("Resetting volumes"), std::string::npos) << quarry.log();
}

TEST_F(GridCycleOnScreen, AnIndicatorGridOfOtherZonesIsSaidToResetTheVolumes) {
    testsupport::QuarryProcess quarry;
    startOnTwoGrids(quarry);
    cycleChoosingIndicatorRow(quarry, 1);
    EXPECT_EQ(testsupport::vueFileWord(dir_ / "out.vue", "grd3indicatorfile"), (fs::canonical(dir_) / "zones3.3igrd").string());
    EXPECT_TRUE(quarry.waitForLog("New indictor grid has\ndifferent number of zones.\nResetting volumes."))
        << quarry.log();
}
