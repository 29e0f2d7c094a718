// Black-box: the pictures quarry writes at its window's size are the window as drawn, held
// against X's own image of the window at that moment: each eye of a side-by-side stereo pair,
// every frame of a data animation's images (growing lines and front points), and the titles
// of a view where a data set with a time field loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/sgi_image.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readAll;

// A written SGI picture as screen pixels (rows top-down, 0xRRGGBB); empty when unreadable.
std::vector<unsigned> pictureAsScreen(const fs::path& path, int* width = nullptr) {
    std::vector<unsigned> pixels;
    SgiImage image;
    std::string error;
    const std::string bytes = readAll(path);
    if (readSgiImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path.string(), &image,
                     &error) != 1)
        return pixels;
    for (int row = image.height - 1; row >= 0; --row) {
        for (int column = 0; column < image.width; ++column)
            pixels.push_back(image.pixels[static_cast<size_t>(row) * image.width + column] >> 8);
    }
    if (width) *width = image.width;
    return pixels;
}

// Pixels of two pictures of one size differing by more than 8 in a colour; -1 for other sizes.
long differing(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    long count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a[i] >> shift) & 0xff) - static_cast<int>((b[i] >> shift) & 0xff)) > 8) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// Waits until the numbered images base_1.rgb, base_2.rgb, ... stop appearing; their count.
int settledImageCount(const fs::path& dir, const std::string& base) {
    auto count = [&] {
        int n = 0;
        while (fs::exists(dir / (base + "_" + std::to_string(n + 1) + ".rgb"))) ++n;
        return n;
    };
    int last = -1, stable = 0;
    for (int round = 0; round < 120 && stable < 6; ++round) {
        testsupport::XTestDriver::pause(250);
        const int now = count();
        stable = now == last && now > 0 ? stable + 1 : 0;
        last = now;
    }
    return last;
}

// Five lines of forty points, each with a time from 2000 to 2039: the default step (a tenth
// of the range) gives the eleven times 2000, 2003.9, ... 2039.
void writeTimedLines(const fs::path& path) {
    tools::ScatterFilePlan plan;
    plan.lines = 5;
    plan.pointsPerLine = 40;
    plan.time = true;
    plan.step = 40.0;
    plan.xyShare = 1.0;
    ASSERT_TRUE(tools::writeScatterFile(path.string(), plan));
}

constexpr int kTimeSteps = 11;

class WindowDump : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_FALSE(scratch.path().empty());
        dir = fs::canonical(scratch.path());
    }
    // Runs a data animation with its key (Ctrl+T) in a 400 x 400 window at the screen's top
    // left, writing its images as g_<n>.rgb; the images' count once they stop appearing.
    int animate(const std::string& options) {
        writeTimedLines(dir / "t.dat");
        if (!quarry.start(dir, "SV_MODELWIN_GEOM=400x400+0+0 SV_MENUWIN_GEOM=310x1024+970+0",
                          "t.dat -v 'zfield z' -v 'animouton 1' -v 'animoutbase g' -v 'outputformat 1' " + options))
            return -1;
        if (!quarry.waitForLog("Rendering...")) return -1;
        testsupport::XTestDriver::pause(1000);
        if (!user.focusWindowAt(200, 200)) return -1;
        user.keyDown("Control_L");
        user.tapKey("t");
        user.keyUp("Control_L");
        return settledImageCount(dir, "g");
    }

    // The screen places of the side-by-side windows of a run named "pair": the main window
    // (the left one) at index 0, the partner at 1.
    testing::AssertionResult findPairWindows(int x[2], int y[2], int width[2], int height[2]) {
        std::vector<unsigned long> windows;
        testsupport::waitUntil([&] { return (windows = user.findWindowsTitled("3D Ivevuz (pair):")).size() == 2; },
                               5000);
        if (windows.size() != 2) return testing::AssertionFailure() << windows.size() << " windows, not main and partner";
        for (int i = 0; i < 2; ++i) {
            if (!user.windowGeometry(windows[i], x[i], y[i], width[i], height[i]))
                return testing::AssertionFailure() << "a window is gone";
        }
        if (x[1] < x[0]) {
            std::swap(x[0], x[1]);
            std::swap(y[0], y[1]);
            std::swap(width[0], width[1]);
            std::swap(height[0], height[1]);
        }
        return testing::AssertionSuccess();
    }
    // What the main window of findPairWindows shows once it has stopped changing (and, with
    // before given, once it differs from before).
    std::vector<unsigned> settledMainWindow(const int x[2], const int y[2], const int width[2], const int height[2],
                                            const std::vector<unsigned>* before = nullptr) {
        std::vector<unsigned> last;
        int stable = 0;
        for (int round = 0; round < 80 && stable < 4; ++round) {
            testsupport::XTestDriver::pause(250);
            const std::vector<unsigned> now = user.readScreen(x[0], y[0], width[0], height[0]);
            const bool changed = before == nullptr || differing(now, *before) > static_cast<long>(now.size() / 100);
            stable = changed && now == last ? stable + 1 : 0;
            last = now;
        }
        return last;
    }

    // Print in the settled main window, the name typed: the pair written as name_l.rgb and
    // name_r.rgb, and the windows settled again.
    testing::AssertionResult printPair(const int x[2], const int y[2], const int width[2], const int height[2],
                                       const std::string& name) {
        settledMainWindow(x, y, width, height);
        user.moveTo(x[0] + width[0] / 2, y[0] + height[0] / 2);
        if (!user.focusWindowAt(x[0] + width[0] / 2, y[0] + height[0] / 2)) return testing::AssertionFailure() << "no focus";
        if (!user.tapKey("Print")) return testing::AssertionFailure() << "Print could not be typed";
        if (!quarry.waitForLog("Please enter image file name")) return testing::AssertionFailure() << quarry.logTail();
        testsupport::typeText(user, name + "\r");
        if (!quarry.waitForLog("Output saved to")) return testing::AssertionFailure() << quarry.logTail() << quarry.errors();
        settledMainWindow(x, y, width, height);
        return testing::AssertionSuccess();
    }

    testsupport::XTestDriver user;
    testsupport::ScratchDir scratch;
    fs::path dir;
    testsupport::QuarryProcess quarry;
};

}  // namespace

// Growing lines: one image per frame, the last frame included; each frame's picture differs
// from the one before as the lines grow, and the last one is what the window shows when the
// animation has ended (its lines grown in full).
TEST_F(WindowDump, GrowingLinesImagesAreTheFramesTheWindowShows) {
    const int images = animate("");
    ASSERT_EQ(images, kTimeSteps) << quarry.logTail() << quarry.errors();
    std::vector<unsigned> previous;
    for (int n = 1; n <= images; ++n) {
        const std::vector<unsigned> picture = pictureAsScreen(dir / ("g_" + std::to_string(n) + ".rgb"));
        ASSERT_EQ(picture.size(), 400u * 400u) << n;
        if (n > 1) {
            EXPECT_GT(differing(picture, previous), 20) << "image " << n << " shows its lines grown further";
        }
        previous = picture;
    }
    const std::vector<unsigned> window = user.readScreen(0, 0, 400, 400);
    EXPECT_LE(differing(previous, window), 20) << "the last image is the window at the end";
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}

// Front points: one image for each of the eleven time steps (none stepped twice), each its
// own picture, the last the window at the end.
TEST_F(WindowDump, FrontPointsWriteOneImagePerTimeStep) {
    const int images = animate("-v 'growanimate 0'");
    ASSERT_EQ(images, kTimeSteps) << quarry.logTail() << quarry.errors();
    std::vector<unsigned> previous;
    for (int n = 1; n <= images; ++n) {
        const std::vector<unsigned> picture = pictureAsScreen(dir / ("g_" + std::to_string(n) + ".rgb"));
        ASSERT_EQ(picture.size(), 400u * 400u) << n;
        if (n > 1) {
            EXPECT_GT(differing(picture, previous), 20) << "image " << n << " shows the points of its time";
        }
        previous = picture;
    }
    const std::vector<unsigned> window = user.readScreen(0, 0, 400, 400);
    EXPECT_LE(differing(previous, window), 20) << "the last image is the window at the end";
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}

// Side-by-side stereo (-ss 2) with SV_STEREO_DUALPRINT: the left image is the main window's
// eye and the right image the partner window's, each as the window shows it, and the two
// differ as the eyes do.
TEST_F(WindowDump, ASideBySidePairHoldsEachWindowsEye) {
    FacesFileDescription description;
    description.zones = 2;
    description.info = "*FacesFromType|fenc";
    std::string error;
    ASSERT_TRUE(writeFacesFile((dir / "model.faces").string(), description, nullptr, &error)) << error;
    std::ofstream(dir / "run.script") << "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\nscreendumpfile shot.rgb\n";
    // The menu window where the layout of side-by-side stereo puts it, between the two.
    ASSERT_TRUE(quarry.start(dir, "SV_STEREO_DUALPRINT=1", "-ss 2 -n pair -v 'outputformat 1' run.script"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return fs::exists(dir / "shot_l.rgb") && fs::exists(dir / "shot_r.rgb"); }, 30000))
        << quarry.logTail() << quarry.errors();
    testsupport::XTestDriver::pause(1500);
    int x[2], y[2], width[2], height[2];
    ASSERT_TRUE(findPairWindows(x, y, width, height));
    const int mainWindow = 0, partner = 1;
    const std::vector<unsigned> left = pictureAsScreen(dir / "shot_l.rgb");
    const std::vector<unsigned> right = pictureAsScreen(dir / "shot_r.rgb");
    const std::vector<unsigned> mainShown = user.readScreen(x[mainWindow], y[mainWindow], width[mainWindow], height[mainWindow]);
    const std::vector<unsigned> partnerShown = user.readScreen(x[partner], y[partner], width[partner], height[partner]);
    ASSERT_EQ(left.size(), mainShown.size()) << "the left image is the main window's size";
    ASSERT_EQ(right.size(), partnerShown.size()) << "the right image is the partner window's size";
    const long eyes = differing(left, right);
    EXPECT_GT(eyes, static_cast<long>(left.size() / 400)) << "the two images are one eye's picture";
    EXPECT_LT(differing(left, mainShown), eyes / 10 + 1) << "the left image is the main window's eye";
    // The whole partner window, its colour key with it (a main window under 600 pixels wide
    // leaves the key out; the partner shows it); the menu window and its twin meet the
    // partner's first and last columns.
    const int first = 4, seen = width[partner] - 4;
    const int rows = height[partner];
    auto region = [&](const std::vector<unsigned>& pixels) {
        std::vector<unsigned> part;
        for (int row = 0; row < rows; ++row)
            for (int column = first; column < seen; ++column)
                part.push_back(pixels[static_cast<size_t>(row) * width[partner] + column]);
        return part;
    };
    const long eyesThere = differing(region(left), region(right));
    EXPECT_GT(eyesThere, 200) << "the eyes differ where the model is";
    EXPECT_LT(differing(region(right), region(partnerShown)), eyesThere / 10 + 1) << "the right image is the partner window's eye";
}

// Side-by-side stereo with the main window under 600 pixels wide, where the colour key and
// the time box are left out, and the partner window showing them: Print with
// SV_STEREO_DUALPRINT writes each eye as its window draws it, the left image the main window
// and the right image the partner window, boxes and all, whole.
TEST_F(WindowDump, EachEyeOfAPairIsItsWindowUnder600PixelsWide) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
    ASSERT_TRUE(testsupport::writeTimedPropertySet(dir / "t.pdat"));
    // 400 pixels wide, or a third of a narrower screen: the screen then has room for the two
    // eyes, the menu window between them and its twin beside the right one, over neither eye.
    int screenWidth = 0, screenHeight = 0;
    user.screenSize(screenWidth, screenHeight);
    const int givenWidth = std::min(400, screenWidth / 3);
    ASSERT_TRUE(quarry.start(dir, "SV_STEREO_DUALPRINT=1 SV_MODELWIN_GEOM=" + std::to_string(givenWidth) + "x600+0+0",
                             "-ss 2 -n pair -v 'outputformat 1' -v 'dataeditfile t.pdat' model.faces"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.logTail() << quarry.errors();
    int x[2], y[2], width[2], height[2];
    ASSERT_TRUE(findPairWindows(x, y, width, height));
    ASSERT_LT(width[0], 600) << "a main window that leaves the boxes out";
    ASSERT_TRUE(printPair(x, y, width, height, "eyes"));
    int leftWidth = 0, rightWidth = 0;
    const std::vector<unsigned> left = pictureAsScreen(dir / "eyes_l.rgb", &leftWidth);
    const std::vector<unsigned> right = pictureAsScreen(dir / "eyes_r.rgb", &rightWidth);
    const std::vector<unsigned> mainShown = user.readScreen(x[0], y[0], width[0], height[0]);
    const std::vector<unsigned> partnerShown = user.readScreen(x[1], y[1], width[1], height[1]);
    ASSERT_EQ(width[0], leftWidth);
    ASSERT_EQ(mainShown.size(), left.size()) << "the left image is the main window's size";
    ASSERT_EQ(width[1], rightWidth);
    ASSERT_EQ(partnerShown.size(), right.size()) << "the right image is the partner window's size";
    EXPECT_LE(differing(left, mainShown), static_cast<long>(left.size() / 1000)) << "the left image is the main window";
    // The menu window and its twin meet the partner's first and last columns.
    auto inner = [&](const std::vector<unsigned>& pixels) {
        std::vector<unsigned> part;
        for (int row = 0; row < height[1]; ++row)
            for (int column = 4; column < width[1] - 4; ++column)
                part.push_back(pixels[static_cast<size_t>(row) * width[1] + column]);
        return part;
    };
    EXPECT_LE(differing(inner(right), inner(partnerShown)), static_cast<long>(right.size() / 1000))
        << "the right image is the partner window, its colour key and time box with it";
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}

// Side-by-side stereo with the main window's size given (SV_MODELWIN_GEOM): the partner
// window, the right eye, is the main window's size, and the menu windows stand beside the
// two, over neither; the user resizing either window resizes the other with it; and a pair
// written with SV_STEREO_DUALPRINT is two pictures of one size, each its window.
TEST_F(WindowDump, TheTwoEyesOfASideBySidePairAreOneSize) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
    int screenWidth = 0, screenHeight = 0;
    user.screenSize(screenWidth, screenHeight);
    const int givenWidth = screenWidth * 35 / 100, givenHeight = screenHeight / 2;
    ASSERT_TRUE(quarry.start(dir,
                             "SV_STEREO_DUALPRINT=1 SV_MODELWIN_GEOM=" + std::to_string(givenWidth) + "x" +
                                 std::to_string(givenHeight) + "+0+0",
                             "-ss 2 -n pair -v 'outputformat 1' model.faces"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.logTail() << quarry.errors();
    int x[2], y[2], width[2], height[2];
    ASSERT_TRUE(findPairWindows(x, y, width, height));
    EXPECT_EQ(givenWidth, width[0]);
    EXPECT_EQ(givenHeight, height[0]);
    EXPECT_EQ(width[0], width[1]) << "the right eye is the left eye's width";
    EXPECT_EQ(height[0], height[1]) << "the right eye is the left eye's height";
    EXPECT_GT(x[1], x[0] + width[0]) << "the eyes stand side by side";
    const std::vector<unsigned long> menus = user.findWindowsTitled("Viewer (pair) menu");
    ASSERT_FALSE(menus.empty());
    for (unsigned long menu : menus) {
        int mx = 0, my = 0, mw = 0, mh = 0;
        ASSERT_TRUE(user.windowGeometry(menu, mx, my, mw, mh));
        for (int eye = 0; eye < 2; ++eye) {
            // The menu window may meet an eye's first column, as in the layout without a size given.
            const bool apart =
                mx + mw <= x[eye] + 1 || x[eye] + width[eye] <= mx || my + mh <= y[eye] || y[eye] + height[eye] <= my;
            EXPECT_TRUE(apart) << "a menu window at " << mx << "," << my << " " << mw << "x" << mh << " covers eye " << eye
                               << " at " << x[eye] << "," << y[eye] << " " << width[eye] << "x" << height[eye];
        }
    }

    // The user resizes the partner, then the main window: the other follows each time.
    std::vector<unsigned long> windows = user.findWindowsTitled("3D Ivevuz (pair):");
    ASSERT_EQ(2u, windows.size());
    int firstX = 0, firstY = 0, firstWidth = 0, firstHeight = 0;
    ASSERT_TRUE(user.windowGeometry(windows[0], firstX, firstY, firstWidth, firstHeight));
    const unsigned long mainId = firstX == x[0] ? windows[0] : windows[1];
    const unsigned long partnerId = mainId == windows[0] ? windows[1] : windows[0];
    const struct {
        const char* resized;
        unsigned long id;
        int width, height;
    } resizes[] = {{"the partner", partnerId, givenWidth - 40, givenHeight - 60},
                   {"the main window", mainId, givenWidth - 80, givenHeight - 30}};
    for (const auto& resize : resizes) {
        SCOPED_TRACE(resize.resized);
        ASSERT_TRUE(user.resizeWindow(resize.id, resize.width, resize.height));
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                return findPairWindows(x, y, width, height) && width[0] == resize.width && height[0] == resize.height &&
                       width[1] == resize.width && height[1] == resize.height;
            },
            testsupport::kStepWaitMs))
            << "main " << width[0] << "x" << height[0] << ", partner " << width[1] << "x" << height[1];
    }

    // The pair's two pictures: one size, each its window.
    ASSERT_TRUE(printPair(x, y, width, height, "pair"));
    int leftWidth = 0, rightWidth = 0;
    const std::vector<unsigned> left = pictureAsScreen(dir / "pair_l.rgb", &leftWidth);
    const std::vector<unsigned> right = pictureAsScreen(dir / "pair_r.rgb", &rightWidth);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(leftWidth, rightWidth) << "the two pictures are one width";
    EXPECT_EQ(left.size(), right.size()) << "the two pictures are one size";
    const std::vector<unsigned> mainShown = user.readScreen(x[0], y[0], width[0], height[0]);
    const std::vector<unsigned> partnerShown = user.readScreen(x[1], y[1], width[1], height[1]);
    EXPECT_LE(differing(left, mainShown), static_cast<long>(left.size() / 1000)) << "the left picture is the main window";
    // The menu window may meet the partner's first column.
    auto inner = [&](const std::vector<unsigned>& pixels) {
        std::vector<unsigned> part;
        for (int row = 0; row < height[1]; ++row)
            for (int column = 2; column < width[1]; ++column)
                part.push_back(pixels[static_cast<size_t>(row) * width[1] + column]);
        return part;
    };
    EXPECT_LE(differing(inner(right), inner(partnerShown)), static_cast<long>(right.size() / 1000))
        << "the right picture is the partner window";
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}

// Side-by-side stereo switched off (Alt+S), then Print with SV_STEREO_DUALPRINT: the pair is
// taken as stereo shows it, each eye at the zoom stereo viewing takes, so that the left image
// is what the main window shows once stereo is switched on again; the windows show their
// mono picture after the pair as before it.
TEST_F(WindowDump, APairTakenWithStereoOffIsTheStereoWindowsEye) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
    ASSERT_TRUE(quarry.start(dir, "SV_STEREO_DUALPRINT=1 SV_MENUWIN_GEOM=310x1024+970+0",
                             "-ss 2 -n pair -v 'outputformat 1' model.faces"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.logTail() << quarry.errors();
    int x[2], y[2], width[2], height[2];
    ASSERT_TRUE(findPairWindows(x, y, width, height));
    const std::vector<unsigned> stereoAtStart = settledMainWindow(x, y, width, height);
    const int middleX = x[0] + width[0] / 2, middleY = y[0] + height[0] / 2;
    user.moveTo(middleX, middleY);
    ASSERT_TRUE(user.focusWindowAt(middleX, middleY));
    testsupport::tapWithModifier(user, "Alt_L", "s");
    const std::vector<unsigned> mono = settledMainWindow(x, y, width, height, &stereoAtStart);
    ASSERT_GT(differing(mono, stereoAtStart), static_cast<long>(mono.size() / 100)) << "stereo switched off";

    ASSERT_TRUE(user.tapKey("Print"));
    ASSERT_TRUE(quarry.waitForLog("Please enter image file name")) << quarry.logTail();
    testsupport::typeText(user, "sp\r");
    ASSERT_TRUE(quarry.waitForLog("Output saved to")) << quarry.logTail() << quarry.errors();
    const std::vector<unsigned> left = pictureAsScreen(dir / "sp_l.rgb");
    const std::vector<unsigned> right = pictureAsScreen(dir / "sp_r.rgb");
    const std::vector<unsigned> monoAfter = settledMainWindow(x, y, width, height);
    EXPECT_LE(differing(monoAfter, mono), static_cast<long>(mono.size() / 400))
        << "the window shows its mono picture after the pair, at its zoom";

    testsupport::tapWithModifier(user, "Alt_L", "s");
    const std::vector<unsigned> stereo = settledMainWindow(x, y, width, height, &monoAfter);
    ASSERT_EQ(left.size(), stereo.size()) << "the left image is the main window's size";
    ASSERT_EQ(right.size(), stereo.size());
    const long eyes = differing(left, right);
    EXPECT_GT(eyes, static_cast<long>(left.size() / 400)) << "the two images are one eye's picture";
    EXPECT_LT(differing(left, stereo), eyes / 10 + 1) << "the left image is the main window's eye with stereo on";
    EXPECT_GT(differing(left, mono), eyes) << "the pair is not the mono picture";
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}

// Titles given in the view, then a data set with a time field loaded into it: the titles
// stand where they stand without the data set, pixel for pixel, whatever the screen's scale
// (the time box the data set brings makes the boxes be laid out again).
TEST_F(WindowDump, TitlesStayAtTheTopWhenADataSetWithTimeLoads) {
    ASSERT_TRUE(testsupport::writeTimedPropertySet(dir / "t.pdat"));
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
    const std::string view = "model.faces -v 'maintitle \"TOP TITLE\"' -v 'subtitle \"SUB TITLE\"' "
                             "-v 'forgrndrgb 255 255 255'";
    // The white of the window's top rows (where the titles stand), one flag a pixel, without
    // and then with the data set.
    constexpr int kWidth = 500, kRows = 70;
    std::vector<bool> white[2];
    for (int run = 0; run < 2; ++run) {
        testsupport::QuarryProcess each;
        fs::remove(dir / "log.txt");
        ASSERT_TRUE(each.start(dir, "SV_MODELWIN_GEOM=500x400+0+0 SV_MENUWIN_GEOM=310x1024+970+0",
                               view + (run == 1 ? " -v 'dataeditfile t.pdat'" : "")));
        ASSERT_TRUE(each.waitForLog("Rendering...")) << each.logTail() << each.errors();
        testsupport::XTestDriver::pause(1500);
        const std::vector<unsigned> top = user.readScreen(0, 0, kWidth, kRows);
        ASSERT_EQ(top.size(), static_cast<size_t>(kWidth) * kRows);
        for (unsigned pixel : top) white[run].push_back((pixel & 0xF0F0F0u) == 0xF0F0F0u);
        EXPECT_EQ(each.waitForEnd(1), -2) << "still running";
        each.stop();
    }
    const long shown = std::count(white[0].begin(), white[0].end(), true);
    EXPECT_GT(shown, 40) << "titles at the top of the window";
    long moved = 0;
    for (size_t i = 0; i < white[0].size(); ++i) moved += white[0][i] != white[1][i];
    EXPECT_LE(moved, 4) << "white pixels of the titles' rows that differ once the data set loads, of " << shown;
}
