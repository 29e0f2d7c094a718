// A 3D grid on screen, the way a user sees it: quarry is started on a generated grid and
// the screen captured. An ordinary grid shows as cubes in the colours of its discrete
// levels; a seismic grid shows its three planar slices in its continuous seismic colours,
// and its colour key the bands between the grid's levels.
// The expected colours come from the grid model itself, loaded in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "color/color_tables.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/screen_capture.h"
#include "support/screen_test.h"
#include "support/status_box_pixels.h"
#include "support/xtest_driver.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"
#include "viewer/scene/grid3d_model.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNodes = 12;

// Two halves across x: value 1 below the middle, 2 above it.
tools::GridFilePlan halvesGrid(bool seismic) {
    tools::GridFilePlan plan;
    plan.is3d = true;
    plan.nx = plan.ny = plan.nz = kNodes;
    plan.box[1] = 1000, plan.box[3] = 1000, plan.box[5] = 600;
    for (int k = 0; k < kNodes; ++k)
        for (int j = 0; j < kNodes; ++j)
            for (int i = 0; i < kNodes; ++i) plan.values.push_back(i < kNodes / 2 ? 1.0f : 2.0f);
    plan.valueName = "Velocity";
    if (seismic) plan.gridKind = 4;
    return plan;
}

// A ball: the value is the distance from the box's centre, so that each isosurface is a
// sphere, whose shading shows whether its triangles share their corners' normals.
tools::GridFilePlan ballGrid() {
    tools::GridFilePlan plan;
    plan.is3d = true;
    plan.nx = plan.ny = plan.nz = kNodes;
    plan.box[1] = 1000, plan.box[3] = 1000, plan.box[5] = 1000;
    const float middle = (kNodes - 1) / 2.0f;
    for (int k = 0; k < kNodes; ++k)
        for (int j = 0; j < kNodes; ++j)
            for (int i = 0; i < kNodes; ++i)
                plan.values.push_back(std::sqrt((i - middle) * (i - middle) + (j - middle) * (j - middle) +
                                                (k - middle) * (k - middle)));
    plan.valueName = "Distance";
    return plan;
}

class Grid3dOnScreen : public testsupport::ScreenTest {
protected:
    // The colours the grid model gives the two values of the grid at path.
    void expectedColours(const fs::path& path, RgbColor& low, RgbColor& high) {
        int status = -1;
        ModelGrid3d grid(path.c_str(), 0, status);
        ASSERT_EQ(status, 0);
        grid.applyColors();
        grid.applyLevelRange();
        low = grid.colorOfValue(1.0);
        high = grid.colorOfValue(2.0);
        ASSERT_FALSE(low == high);
    }

    int pixelsOf(const testsupport::ScreenImage& image, const RgbColor& colour) const {
        int count = 0;
        for (int y = window_.y; y < window_.y + window_.height; y += 2)
            for (int x = window_.x; x < window_.x + window_.width; x += 2)
                count += testsupport::isLitColour(image.at(x, y), colour);
        return count;
    }

    // Starts quarry on the file and waits until both colours cover enough of the window.
    void showAndCount(const std::string& file, const RgbColor& low, const RgbColor& high, int& lowCount,
                      int& highCount) {
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", "-n grid " + file));
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
        std::vector<unsigned long> windows;
        testsupport::waitUntil([&] { return !(windows = user_.findWindowsTitled("3D Ivevuz (grid):")).empty(); },
                               5000);
        ASSERT_EQ(windows.size(), 1u);
        ASSERT_TRUE(user_.windowGeometry(windows[0], window_.x, window_.y, window_.width, window_.height));
        testsupport::ScreenImage image;
        lowCount = highCount = 0;
        for (int round = 0; round < 40 && (lowCount < 2000 || highCount < 2000); ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const std::string failure = testsupport::captureScreen(dir_ / "shot.ppm", &image);
            ASSERT_EQ(failure, "");
            lowCount = pixelsOf(image, low);
            highCount = pixelsOf(image, high);
        }
        lastImage_ = image;
        if (lowCount < 2000 || highCount < 2000 || std::getenv("QUARRY_KEEP_SCREEN")) {
            std::error_code ignored;
            fs::copy_file(dir_ / "shot.ppm", fs::temp_directory_path() / ("quarry_grid3d_" + file + ".ppm"),
                          fs::copy_options::overwrite_existing, ignored);
        }
        EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
    }

    // Starts quarry on the halves grid in file: both values show in their colours, each over
    // some 8000 pixels (sampled every other pixel in each direction: 2000 samples).
    void expectBothValuesShown(const std::string& file) {
        RgbColor low{}, high{};
        expectedColours(dir_ / file, low, high);
        if (HasFatalFailure()) return;
        int lowCount = 0, highCount = 0;
        showAndCount(file, low, high, lowCount, highCount);
        EXPECT_GE(lowCount, 2000) << "pixels in the colour of value 1";
        EXPECT_GE(highCount, 2000) << "pixels in the colour of value 2";
    }

    // Finds the program's model window (titled for the name given with -n) and keeps its place.
    bool findModelWindow(const std::string& name) {
        std::vector<unsigned long> windows;
        testsupport::waitUntil(
            [&] { return !(windows = user_.findWindowsTitled("3D Ivevuz (" + name + "):")).empty(); }, 5000);
        return windows.size() == 1 &&
               user_.windowGeometry(windows[0], window_.x, window_.y, window_.width, window_.height);
    }
    // The model window's pixels once two reads a moment apart agree.
    std::vector<unsigned> settledWindow() {
        std::vector<unsigned> last = user_.readScreen(window_.x, window_.y, window_.width, window_.height);
        for (int round = 0; round < 40; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            std::vector<unsigned> now = user_.readScreen(window_.x, window_.y, window_.width, window_.height);
            if (now == last) return now;
            last = std::move(now);
        }
        return last;
    }
    // Starts quarry in directory with the arguments (the model named "layers" by -n) and the
    // view written to written after every redraw; once the view holds the grid's range, the
    // model window's settled picture.
    void showLayers(const fs::path& directory, const std::string& arguments, const fs::path& written,
                    std::vector<unsigned>& picture) {
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(directory, "", "-n layers " + arguments + " -vo " + written.string()));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !testsupport::vueFileWord(written, "isosurfmaxdata").empty(); }, testsupport::kStartWaitMs))
            << quarry.errors() << quarry.logTail();
        ASSERT_TRUE(findModelWindow("layers"));
        picture = settledWindow();
        EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
    }
    // Ctrl+G typed into the model window.
    void typeControlG() {
        user_.focusWindowAt(window_.x + window_.width / 2, window_.y + window_.height / 2);
        user_.keyDown("Control_L");
        user_.tapKey("g");
        user_.keyUp("Control_L");
    }

    testsupport::ScreenImage lastImage_;
};

int differingPixels(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF) ? 1 : 0;
    return n;
}

TEST_F(Grid3dOnScreen, CubesShowTheColoursOfTheirLevels) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "cubes.3grd").string(), halvesGrid(false)));
    expectBothValuesShown("cubes.3grd");
}

// The same halves written in the suite's oldest layout ("3GRD" records, no trailer) show the
// same cubes.
TEST_F(Grid3dOnScreen, ALegacyGridShowsItsCubes) {
    const tools::GridFilePlan halves = halvesGrid(false);
    tools::LegacyGridPlan plan;
    plan.is3d = true;
    plan.nx = plan.ny = plan.nz = kNodes;
    std::copy(halves.box, halves.box + 6, plan.box);
    plan.values = halves.values;
    plan.valueName = halves.valueName;
    ASSERT_TRUE(tools::writeBytes((dir_ / "legacy.3grd").string(), tools::buildLegacyGrid(plan)));
    expectBothValuesShown("legacy.3grd");
}

// A 3D grid whose header reads but whose values do not (its body one value short of its
// length) is a failed load, said once: in the status box and on standard error, with the
// grid library's reason beside it, not again at every frame that would draw it.
TEST_F(Grid3dOnScreen, AGridWhoseValuesCannotBeReadIsSaidOnce) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
    ASSERT_TRUE(tools::writeBytes((dir_ / "short.3grd").string(),
                                  tools::damagedGridFile(tools::GridDamage::BodyLengthWrong, tools::GridLayout::NewLittle)));
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, testsupport::pinnedMenuWindow(user_), "'model.faces short.3grd'"));
    const std::string said = "Error: Read error occurred\nin short.3grd.\nDeselecting file from list.";
    ASSERT_TRUE(quarry.waitForLog(said, testsupport::kStartWaitMs)) << quarry.errors() << quarry.logTail();
    int ink = 0;
    testsupport::waitUntil([&] { return (ink = testsupport::statusBoxInk(user_)) > 100; }, 5000);
    EXPECT_GT(ink, 100) << "the failure in the status box";
    // A few frames later it is still said once.
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.logTail();
    testsupport::XTestDriver::pause(1500);
    const std::string errors = quarry.errors();
    auto count = [&](const std::string& text) {
        int n = 0;
        for (size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("quarry: Error: Read error occurred in short.3grd. Deselecting file from list."), 1) << errors;
    EXPECT_EQ(count("short.3grd is corrupted"), 1) << errors;
    EXPECT_EQ(quarry.logCount(said), 1) << quarry.logTail();
    EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
}

// A 3D grid whose header cannot be read is a failed load whose reason, from the grid reader,
// stands on standard error with the file's name, beside the read error the status box shows.
TEST_F(Grid3dOnScreen, AGridWhoseHeaderCannotBeReadIsSaidWithTheReadersReason) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"conformal.3grd", tools::damagedGridFile(tools::GridDamage::BadConformalType, tools::GridLayout::NewLittle),
         "quarry: conformal.3grd: Detected illegal conformal type 4"},
        {"token.3grd", tools::damagedGridFile(tools::GridDamage::TokenIdTooLarge, tools::GridLayout::OldBig),
         "quarry: Grid file `token.3grd' is corrupt."},
        {"legacy.3grd", tools::damagedLegacyGrid(tools::LegacyDamage::Truncated),
         "quarry: legacy.3grd: Length wrong in old 3-D grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tools::writeBytes((dir_ / c.name).string(), c.bytes));
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, testsupport::pinnedMenuWindow(user_), c.name));
        const std::string said =
            std::string("Error: Read error occurred\nin ") + c.name + ".\nDeselecting file from list.";
        ASSERT_TRUE(quarry.waitForLog(said, testsupport::kStartWaitMs)) << quarry.errors() << quarry.logTail();
        const std::string errors = quarry.errors();
        const size_t reason = errors.find(c.reason);
        EXPECT_NE(reason, std::string::npos) << errors;
        EXPECT_LT(reason, errors.find("quarry: Error: Read error occurred in")) << "the reason comes first";
        EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
    }
}

// A small grid in UTM (kind 1) of the given zone, metres: a 3D grid, or a 2D grid to be
// the primary model the 3D grids are shown in.
tools::GridFilePlan utmGrid(int zone, bool is3d = true) {
    tools::GridFilePlan plan = halvesGrid(false);
    if (!is3d) {
        plan.is3d = false;
        plan.nz = 1;
        plan.values = tools::patternValues(plan.nx, plan.ny, 1, false);
    }
    plan.writeSpaceToken = true;
    plan.space = tools::boxSpace(0, 1000, 0, 1000, 0, 600);
    plan.space.projection = 1;
    plan.space.zone = zone;
    plan.space.ellipsoid = 11;
    plan.space.xyUnits = 8;
    plan.space.zUnits = 8;
    return plan;
}

// A second 3D grid whose projection disagrees with the grid read before it is refused, and
// the user reads why: the status box and standard error name the file and its projection,
// not a read error; the difference itself is on standard error. A grid in the same
// projection still takes the first one's place.
TEST_F(Grid3dOnScreen, AGridInAnotherProjectionIsRefusedAndSaidSo) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "surface.2grd").string(), utmGrid(31, false)));
    ASSERT_TRUE(tools::writeGridFile((dir_ / "first.3grd").string(), utmGrid(31)));
    ASSERT_TRUE(tools::writeGridFile((dir_ / "other.3grd").string(), utmGrid(32)));
    ASSERT_TRUE(tools::writeGridFile((dir_ / "same.3grd").string(), utmGrid(31)));
    const std::string said = "Error: other.3grd\nhas a projection not\nconsistent with others.";
    {
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, testsupport::pinnedMenuWindow(user_), "'surface.2grd first.3grd other.3grd'"));
        ASSERT_TRUE(quarry.waitForLog(said, testsupport::kStartWaitMs)) << quarry.errors() << quarry.logTail();
        int lines = 0;
        testsupport::waitUntil([&] { return (lines = testsupport::statusBoxLines(user_)) == 3; }, 5000);
        EXPECT_EQ(lines, 3) << "the refusal's three lines in the status box";
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.logTail();
        const std::string errors = quarry.errors();
        EXPECT_NE(errors.find("quarry: Error: other.3grd has a projection not consistent with others."),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("projection zones are inconsistent in first.3grd and other.3grd"), std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("Read error occurred"), std::string::npos) << errors;
        EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
    }
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, testsupport::pinnedMenuWindow(user_), "'surface.2grd first.3grd same.3grd'"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors() << quarry.logTail();
    testsupport::XTestDriver::pause(1000);
    const std::string errors = quarry.errors();
    EXPECT_EQ(errors.find("projection"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Error"), std::string::npos) << errors;
    EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
}

// Zones and blocks over the nodes of utmGrid, in UTM of the given zone, metres.
tools::IndicatorGridPlan utmIndicator(int zone) {
    tools::IndicatorGridPlan plan = tools::zonesAndBlocksPlan(kNodes, kNodes, kNodes, 2, 2);
    plan.geometryCode = 2;
    plan.geometry = {0, 1000, 0, 1000, 0, 600};
    plan.xyUnit = plan.zUnit = 521;  // metres
    plan.projectionType = 1;
    plan.zone = zone;
    return plan;
}

// An indicator grid whose projection disagrees with its 3D grid's still gives the grid its
// zones, and the user reads that the projections differ, in the status box and on standard
// error; one in the grid's projection is attached without a word.
TEST_F(Grid3dOnScreen, AnIndicatorGridInAnotherProjectionIsAttachedAndSaidSo) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "grid.3grd").string(), utmGrid(31)));
    ASSERT_TRUE(tools::writeIndicatorGrid((dir_ / "other.3igrd").string(), utmIndicator(32)));
    ASSERT_TRUE(tools::writeIndicatorGrid((dir_ / "same.3igrd").string(), utmIndicator(31)));
    for (const std::string indicator : {"other.3igrd", "same.3igrd"}) {
        SCOPED_TRACE(indicator);
        std::ofstream(dir_ / "grid.3gvue") << "# Version: 8.0\n\ngrd3indicatorfile\t\t" << indicator << "\n";
        const fs::path written = dir_ / "written.vue";
        fs::remove(written);
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, testsupport::pinnedMenuWindow(user_), "grid.3grd -vo " + written.string()));
        auto attached = [&] { return !testsupport::vueFileWord(written, "grd3indicatorfile").empty(); };
        ASSERT_TRUE(testsupport::waitUntil(attached, testsupport::kStartWaitMs))
            << quarry.errors() << quarry.logTail();
        EXPECT_NE(testsupport::vueFileWord(written, "grd3indicatorfile").find(indicator), std::string::npos)
            << "the indicator grid is attached";
        const std::string errors = quarry.errors();
        EXPECT_EQ(errors.find("cannot read indicator"), std::string::npos) << errors;
        if (indicator == "other.3igrd") {
            EXPECT_TRUE(quarry.waitForLog("Warning: other.3igrd\nhas a projection not\nconsistent with others."))
                << quarry.logTail();
            int lines = 0;
            testsupport::waitUntil([&] { return (lines = testsupport::statusBoxLines(user_)) == 3; }, 5000);
            EXPECT_EQ(lines, 3) << "the warning's three lines in the status box";
            EXPECT_NE(quarry.errors().find("quarry: Warning: other.3igrd has a projection not consistent with others."),
                      std::string::npos)
                << quarry.errors();
        } else {
            testsupport::XTestDriver::pause(1000);
            EXPECT_EQ(quarry.errors().find("projection"), std::string::npos) << quarry.errors();
            EXPECT_EQ(testsupport::statusBoxInk(user_), 0) << "nothing said";
        }
        EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
    }
}

// An indicator grid that cannot be read is refused with the reader's own words after the
// refusal, naming the file, on one line of standard error.
TEST_F(Grid3dOnScreen, AnUnreadableIndicatorGridIsSaidWithTheReadersReason) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "grid.3grd").string(), utmGrid(31)));
    ASSERT_TRUE(tools::writeBytes((dir_ / "cut.3igrd").string(),
                                  tools::damagedIndicatorGrid(tools::IndicatorDamage::Truncated, false)));
    std::ofstream(dir_ / "grid.3gvue") << "# Version: 8.0\n\ngrd3indicatorfile\t\tcut.3igrd\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, testsupport::pinnedMenuWindow(user_), "grid.3grd"));
    ASSERT_TRUE(quarry.waitForLog("Error: cannot read indicator\ngrid cut.3igrd.", testsupport::kStartWaitMs))
        << quarry.errors() << quarry.logTail();
    const std::string errors = quarry.errors();
    EXPECT_NE(errors.find("quarry: Error: cannot read indicator grid cut.3igrd. File \"" + (dir_ / "cut.3igrd").string() +
                          "\" had a read error\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
}

TEST_F(Grid3dOnScreen, ASeismicGridShowsItsPlanarSlicesInSeismicColours) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "seismic.3grd").string(), halvesGrid(true)));
    RgbColor low{}, high{};
    expectedColours(dir_ / "seismic.3grd", low, high);
    RgbColor seismic[kColorTableSize];
    getDefaultColorTable(kColorKindSeismic, seismic);
    EXPECT_EQ(low, seismic[0]) << "the lowest value takes the seismic table's first colour";
    // A value between the two the grid holds shows only in the continuous key's bands.
    RgbColor between{};
    {
        int status = -1;
        ModelGrid3d grid((dir_ / "seismic.3grd").c_str(), 0, status);
        ASSERT_EQ(status, 0);
        grid.applyColors();
        between = grid.colorOfValue(1.25);
    }
    ASSERT_FALSE(between == low);
    int lowCount = 0, highCount = 0;
    showAndCount("seismic.3grd", low, high, lowCount, highCount);
    EXPECT_GE(lowCount, 2000) << "slice pixels in the colour of value 1";
    EXPECT_GE(highCount, 2000) << "slice pixels in the colour of value 2";
    EXPECT_GE(pixelsOf(lastImage_, between), 40) << "the key's band around 1.25";
}

}  // namespace

// " Smooth shading" typed off (Ctrl+G) reaches the isosurfaces of a 3D grid: they are drawn
// flat, and typed on again smooth as before.
TEST_F(Grid3dOnScreen, SmoothShadingOffDrawsTheIsosurfacesFlat) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "ball.3grd").string(), ballGrid()));
    // Isosurfaces around the values up to 4: a ball inside the box, its surface a sphere.
    std::ofstream(dir_ / "ball.3gvue") << "# Version: 8.0\n\ngrd3render\t\t3\n"
                                          "pfieldgroup\t\t(Distance) property\npcontinuous\t\t1\n"
                                          "pfilegroup\t\t3grd\nisosurfmindata\t\tmin\nisosurfmaxdata\t\t4.0\n"
                                          "isosurfinout\t\tinside\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", "-n ball ball.3grd"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
    ASSERT_TRUE(findModelWindow("ball"));
    const std::vector<unsigned> smooth = settledWindow();
    const std::vector<unsigned> empty(smooth.size(), smooth.empty() ? 0u : smooth[0]);
    ASSERT_GT(differingPixels(smooth, empty), 2000) << "the isosurfaces are on the screen";

    typeControlG();
    ASSERT_TRUE(quarry.waitForLog("Smooth shading\nturned OFF")) << quarry.log();
    const std::vector<unsigned> flat = settledWindow();
    EXPECT_GT(differingPixels(smooth, flat), 500) << "flat triangles shade the spheres differently";

    typeControlG();
    ASSERT_TRUE(quarry.waitForLog("Smooth shading\nturned ON")) << quarry.log();
    EXPECT_EQ(0, differingPixels(smooth, settledWindow())) << "smooth again as at the start";
    EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
}

namespace {

// Whole layers of nodes, two each of the values 0 to 5 from the bottom up (times scale).
tools::GridFilePlan layersGrid(double scale = 1.0) {
    tools::GridFilePlan plan;
    plan.is3d = true;
    plan.nx = plan.ny = plan.nz = kNodes;
    plan.box[1] = 1000, plan.box[3] = 1000, plan.box[5] = 600;
    for (int k = 0; k < kNodes; ++k)
        for (int n = 0; n < kNodes * kNodes; ++n) plan.values.push_back(static_cast<float>(k / 2 * scale));
    plan.valueName = "Layer";
    return plan;
}

}  // namespace

// The isosurface band from the grid's greatest value up (the value-5 layers, the level 5
// and above it), coloured continuously as isosurfaces are: the view the program writes
// shows, read in a fresh program, the same picture, and is written again the same.
TEST_F(Grid3dOnScreen, AWrittenViewShowsTheSameIsosurfaceBandWhenReadBack) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "layers.3grd").string(), layersGrid()));
    std::ofstream(dir_ / "layers.3gvue") << "# Version: 8.0\n\ngrd3render\t\t3\n"
                                            "pfieldgroup\t\t(Layer) property\nplist\t\t\t5\n"
                                            "pfilegroup\t\t3grd\nisosurfminlev\t\t1\nisosurfmaxlev\t\tmax\n";
    std::vector<unsigned> first, again;
    showLayers(dir_, "layers.3grd", dir_ / "first.vue", first);
    if (HasFatalFailure()) return;
    const std::vector<unsigned> empty(first.size(), first.empty() ? 0u : first[0]);
    ASSERT_GT(differingPixels(first, empty), 2000) << "the value-5 layers are on the screen";
    const std::string text = testsupport::readAll(dir_ / "first.vue");
    testsupport::expectVueValues(text, {{"pcontinuous", "1"}, {"isosurfmindata", "5"},
                                        {"isosurfmaxdata", "max"}});

    std::ofstream(dir_ / "layers.3gvue") << text;
    showLayers(dir_, "layers.3grd", dir_ / "again.vue", again);
    if (HasFatalFailure()) return;
    EXPECT_EQ(0, differingPixels(first, again)) << "the same picture from the written view";
    testsupport::expectVueValues(testsupport::readAll(dir_ / "again.vue"),
                                 {{"isosurfmindata", "5"}, {"isosurfmaxdata", "max"}});
}

// A band whose bounds have more digits than six decimals: its upper bound is the grid's
// maximum as a tool prints it (ten digits of the greatest value's float), its lower bound a
// value of seven digits. The written view says "max" for the one and every digit of the
// other, and read in a fresh program started from another directory shows the same picture.
TEST_F(Grid3dOnScreen, AWrittenViewKeepsEveryDigitOfTheIsosurfaceBand) {
    // The greatest value 0.318000019 (a float), whose six decimals lie below it.
    const double scale = 0.3180000186 / 5.0;
    ASSERT_TRUE(tools::writeGridFile((dir_ / "layers.3grd").string(), layersGrid(scale)));
    char maximum[32];
    std::snprintf(maximum, sizeof maximum, "%.10g", static_cast<double>(static_cast<float>(5 * scale)));
    ASSERT_STREQ(maximum, "0.3180000186");
    std::ofstream(dir_ / "layers.3gvue") << "# Version: 8.0\n\ngrd3render\t\t3\n"
                                            "pfieldgroup\t\t(Layer) property\npcontinuous\t\t1\n"
                                            "pfilegroup\t\t3grd\nisosurfmindata\t\t0.1234567\n"
                                            "isosurfmaxdata\t\t" << maximum << "\n";
    fs::create_directories(dir_ / "elsewhere");
    std::vector<unsigned> first, again;
    showLayers(dir_, "layers.3grd", dir_ / "first.vue", first);
    if (HasFatalFailure()) return;
    const std::vector<unsigned> empty(first.size(), first.empty() ? 0u : first[0]);
    ASSERT_GT(differingPixels(first, empty), 2000) << "the top layers are on the screen";
    const std::string text = testsupport::readAll(dir_ / "first.vue");
    testsupport::expectVueValues(text, {{"pcontinuous", "1"}, {"isosurfmindata", "0.1234567"},
                                        {"isosurfmaxdata", "max"}});

    // The written view as the grid's own, read from another directory.
    std::ofstream(dir_ / "layers.3gvue") << text;
    showLayers(dir_ / "elsewhere", (dir_ / "layers.3grd").string(), dir_ / "again.vue", again);
    if (HasFatalFailure()) return;
    EXPECT_EQ(0, differingPixels(first, again)) << "the same picture from the written view";
    testsupport::expectVueValues(testsupport::readAll(dir_ / "again.vue"),
                                 {{"isosurfmindata", "0.1234567"}, {"isosurfmaxdata", "max"}});
}
