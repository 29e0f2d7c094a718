// Black-box: the demo as scripts/demo opens it (quarry-gen's demo data set, the faces model
// with its wells and annotation, its own vue file beside it) drapes the demo
// image over the model's top zone: the view written after the first frame names the image's
// registration and the zone, nothing failed to read, and the model window shows the image's
// gradient, far more colours than the flat-lit zones alone give. Its screen annotation lies
// where the first picture draws nothing else. Its window resized or uncovered from outside is
// drawn again, at its new size, without any input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/file_name_text.h"
#include "platform/process.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/screen_test.h"

namespace fs = std::filesystem;

namespace {

class DemoOnScreen : public testsupport::ScreenTest {
protected:
    // The demo data set written into the test's directory.
    void generateDemo() {
        const int generator = platformStartProcess(QUARRY_BUILD_DIR "/bin/quarry-gen",
                                                   {"quarry-gen", "demo", dir_.string()});
        ASSERT_GT(generator, 0) << platformLastProcessError();
        ASSERT_EQ(platformWaitProcess(generator), 0) << "quarry-gen demo failed";
    }

    testsupport::QuarryProcess quarry_;
};

// Distinct colours in the model window (900 x 800 at the screen's top-left corner).
size_t coloursInModelWindow(testsupport::XTestDriver& user) {
    const std::vector<unsigned> pixels = user.readScreen(0, 0, 900, 800);
    return std::set<unsigned>(pixels.begin(), pixels.end()).size();
}

// Pixels of the screen rectangle (top-down) that are neither black nor the colour given.
int litPixels(testsupport::XTestDriver& user, int x, int y, int width, int height, unsigned other = 0) {
    int lit = 0;
    for (unsigned pixel : user.readScreen(x, y, width, height)) lit += pixel != 0 && pixel != other;
    return lit;
}

// The model, its wells and annotation, and (with screen) the screen annotation as one group.
std::string demoGroup(const fs::path& dir, bool screen) {
    std::string group;
    for (const char* name : {"demo.faces", "demo.bwd", "demo.ann", "demo.sann"}) {
        if (!screen && std::string(name) == "demo.sann") continue;
        group += (group.empty() ? "'" : " '") + (dir / name).string() + "'";
    }
    return group;
}

}  // namespace

// The demo opened the way scripts/demo opens it (its arguments made by the script's own
// quarry_demo_files) in a folder whose name holds a blank, an apostrophe, a double quote and an
// accent: the model opens with its wells, annotation and screen annotation, not the file choice.
TEST_F(DemoOnScreen, TheDemoModelOpensWithItsImageDrapedOnTheTopZone) {
    if (IsSkipped() || HasFatalFailure()) return;
    const fs::path home = dir_;
    dir_ = home / "it's \"my\" d\xc3\xa9mo";
    ASSERT_TRUE(fs::create_directory(dir_));
    ASSERT_NO_FATAL_FAILURE(generateDemo());

    quarry_.setLauncher("bash -c " +
                        testsupport::quoted("source " + testsupport::quoted(QUARRY_SOURCE_DIR "/scripts/lib.sh") +
                                            " && quarry_demo_files \"\" \"$PWD\" && exec \"$0\" \"${DEMO_FILES[@]}\" \"$@\""));
    ASSERT_TRUE(quarry_.start(dir_, "SV_MODELWIN_GEOM=900x800+0+0 SV_MENUWIN_GEOM=310x1024+970+0", "-vo v.vue"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !testsupport::vueFileWord(dir_ / "v.vue", "imagedrapezone").empty(); },
                                       60000))
        << "no view written\n" << quarry_.errors() << quarry_.log();
    // The whole value of a keyword of the view written.
    auto named = [&](const std::string& keyword) {
        std::istringstream in(testsupport::readAll(dir_ / "v.vue"));
        for (std::string line; std::getline(in, line);) {
            if (line.compare(0, keyword.size() + 1, keyword + "\t") == 0 || line.compare(0, keyword.size() + 1, keyword + " ") == 0) {
                return readFileNameText(line.substr(keyword.size()));
            }
        }
        return std::string();
    };
    EXPECT_EQ(named("imregfile"), (dir_ / "demo.imreg").string());
    EXPECT_EQ(named("bwdfile"), (dir_ / "demo.bwd").string());
    EXPECT_EQ(named("annotationfile"), (dir_ / "demo.ann").string());
    EXPECT_EQ(named("screenannfile"), (dir_ / "demo.sann").string());
    EXPECT_EQ(testsupport::vueFileWord(dir_ / "v.vue", "annotation"), "1");
    EXPECT_EQ(testsupport::vueFileWord(dir_ / "v.vue", "screenann"), "1");
    EXPECT_EQ(testsupport::vueFileWord(dir_ / "v.vue", "imagedrapezone"), "1000") << "the top zone carries the image";
    // Without the image the demo's window shows some 5,000 colours; with it over 30,000.
    size_t colours = 0;
    EXPECT_TRUE(testsupport::waitUntil([&] { return (colours = coloursInModelWindow(user_)) > 20000; }, 20000))
        << colours << " colours in the model window";
    EXPECT_EQ(std::string::npos, quarry_.log().find("Unable to read")) << quarry_.log();
    quarry_.stop();
}

// The demo's first picture as scripts/demo opens it (its windows where the program puts
// them on the 1280 x 1024 screen), once with the screen annotation and once without: what
// the annotation adds lies in a part of the window that the picture without it leaves black,
// a few pixels around included, so that it is printed over neither the model, its titles,
// the info box nor the 3D cursor's coordinates box.
TEST_F(DemoOnScreen, TheScreenAnnotationLiesWhereTheFirstPictureDrawsNothingElse) {
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(generateDemo());
    int x = 0, y = 0, width = 0, height = 0;
    // The model window's pixels once its picture has settled: the same in two reads a little
    // apart, with the draped image shown.
    auto firstPicture = [&](bool screen, std::vector<unsigned>* pixels) {
        fs::remove(dir_ / "v.vue");
        ASSERT_TRUE(quarry_.start(dir_, "", testsupport::quoted(demoGroup(dir_, screen)) + " -vo v.vue"));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !testsupport::vueFileWord(dir_ / "v.vue", "imagedrapezone").empty(); }, 60000))
            << "no view written\n" << quarry_.errors() << quarry_.log();
        const std::vector<unsigned long> windows = user_.findWindowsTitled("3D Ivevuz:");
        ASSERT_EQ(1u, windows.size()) << "one model window";
        ASSERT_TRUE(user_.windowGeometry(windows.front(), x, y, width, height));
        std::vector<unsigned> last;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                *pixels = user_.readScreen(x, y, width, height);
                const bool settled = *pixels == last && std::set<unsigned>(pixels->begin(), pixels->end()).size() > 20000;
                last = *pixels;
                return settled;
            },
            30000))
            << "the first picture did not settle";
        quarry_.stop();
        ASSERT_TRUE(testsupport::waitUntil([&] { return user_.findWindowsTitled("3D Ivevuz:").empty(); }, 20000));
    };
    std::vector<unsigned> with, without;
    ASSERT_NO_FATAL_FAILURE(firstPicture(true, &with));
    const int shownWidth = width, shownHeight = height;
    ASSERT_NO_FATAL_FAILURE(firstPicture(false, &without));
    ASSERT_EQ(shownWidth, width);
    ASSERT_EQ(shownHeight, height);

    // The part of the window the annotation changes.
    int left = width, right = -1, top = height, bottom = -1;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const size_t at = static_cast<size_t>(row) * width + column;
            if (with[at] == without[at]) continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    ASSERT_GE(right, left) << "the screen annotation is not in the picture";
    EXPECT_GT(right - left, 200) << "the heading is in the picture";
    // Nothing else in it, nor within a few pixels of it.
    constexpr int kMargin = 4;
    int others = 0;
    for (int row = std::max(0, top - kMargin); row <= std::min(height - 1, bottom + kMargin); ++row) {
        for (int column = std::max(0, left - kMargin); column <= std::min(width - 1, right + kMargin); ++column) {
            others += without[static_cast<size_t>(row) * width + column] != 0;
        }
    }
    EXPECT_EQ(others, 0) << "pixels of the picture under the screen annotation at columns " << left << ".." << right
                         << ", rows " << top << ".." << bottom << " of the " << width << " x " << height
                         << " window";
}

// The model window resized from outside, as a window manager does, to a small size and back
// to 900 x 1000: without any key or button the picture comes back at the full size (the region
// the enlargement uncovers shows the model again, not black), and so does a part of the
// window that another window covered and uncovered.
TEST_F(DemoOnScreen, AModelWindowResizedOrUncoveredIsRedrawnWithoutInput) {
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(generateDemo());
    // The pointer rests outside the program's windows: no motion reaches them.
    user_.moveTo(1275, 1020);
    ASSERT_TRUE(quarry_.start(dir_, "SV_MODELWIN_GEOM=900x1000+0+0 SV_MENUWIN_GEOM=300x1024+975+0",
                              "demo.faces -vo v.vue"));
    const fs::path written = dir_ / "v.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(written, "#winysize") == "1000"; }, 60000))
        << "no first picture\n" << quarry_.errors() << quarry_.log();
    const std::vector<unsigned long> windows = user_.findWindowsTitled("3D Ivevuz:");
    ASSERT_EQ(1u, windows.size()) << "one model window";
    const unsigned long window = windows.front();
    // Below the small window's corner: what the enlargement must draw again.
    constexpr int kTop = 320, kHeight = 1000 - kTop;
    int shown = 0;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (shown = litPixels(user_, 0, kTop, 900, kHeight)) > 20000; }, 20000))
        << shown << " pixels of the model below the corner in the first picture";
    const int full = shown;

    // Every frame writes the -vo file and logs that.
    auto frames = [&] {
        const std::string log = quarry_.log();
        int count = 0;
        for (size_t at = log.find("Writing vuefile"); at != std::string::npos; at = log.find("Writing vuefile", at + 1))
            ++count;
        return count;
    };
    // Another client's window over the rectangle (top-down) and taken away again: true once
    // nothing of it is left on the screen and the frame that drew it again is over.
    constexpr unsigned kCover = 0x20C040;
    auto uncover = [&](int x, int y, int width, int height) {
        const int before = frames();
        const unsigned long cover = user_.mapCoverWindow(x, y, width, height, kCover);
        return cover != 0 && user_.destroyWindow(cover) &&
               testsupport::waitUntil(
                   [&] {
                       return frames() > before &&
                              litPixels(user_, x, y, width, height, kCover) == litPixels(user_, x, y, width, height);
                   },
                   20000);
    };
    ASSERT_TRUE(uncover(50, 50, 100, 100)) << "the window was not drawn again after a cover";

    // Which frame after a resize first has the new size depends on the order the X server's
    // events arrive in: a few sizes make the test catch a stale frame whatever the order.
    const int smallSizes[][2] = {{400, 300}, {500, 250}, {300, 200}};
    for (const auto& size : smallSizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        // The small window is drawn on its paint and again once the resize has settled; the
        // enlargement reaches a program waiting with the small picture finished.
        const int framesBefore = frames();
        ASSERT_TRUE(user_.resizeWindow(window, size[0], size[1]));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return frames() >= framesBefore + 2 &&
                       testsupport::vueFileWord(written, "#winysize") == std::to_string(size[1]);
            },
            20000))
            << "the small window was not drawn twice\n" << quarry_.log();
        ASSERT_TRUE(uncover(20, 20, 100, 100)) << "the small window was not drawn again after a cover";
        ASSERT_TRUE(user_.resizeWindow(window, 900, 1000));
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return (shown = litPixels(user_, 0, kTop, 900, kHeight)) * 10 >= full * 9; }, 20000))
            << shown << " pixels of the model below the corner after the enlargement, " << full << " at first";
        // Another client's window over the lower half, then taken away.
        EXPECT_TRUE(uncover(100, 500, 600, 400)) << "the uncovered part of the model window was not drawn again";
        shown = litPixels(user_, 0, kTop, 900, kHeight);
        EXPECT_GE(shown * 10, full * 9) << shown << " pixels of the model after the cover went, " << full << " at first";
    }
    quarry_.stop();
}

// The demo as scripts/demo --sync opens it, its model window 640 x 480: the model's main title
// stands whole under the window's top edge (no row of it at the edge) and the sub title under
// it, with a clear row between the two.
TEST_F(DemoOnScreen, TheTitlesOfA640x480WindowStandWholeUnderItsTopEdge) {
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(generateDemo());
    fs::create_directories(dir_ / "sync");
    user_.moveTo(1275, 1020);
    ASSERT_TRUE(quarry_.start(dir_, "SV_MODELWIN_GEOM=640x480+0+0 SV_MENUWIN_GEOM=310x1024+970+0",
                              "demo.faces -vo v.vue -si sync -so sync"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(dir_ / "v.vue", "#winysize") == "480"; },
                                       60000))
        << "no first picture\n" << quarry_.errors() << quarry_.log();
    const std::vector<unsigned long> windows = user_.findWindowsTitled("3D Ivevuz:");
    ASSERT_EQ(1u, windows.size()) << "one model window";
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(user_.windowGeometry(windows.front(), x, y, width, height));
    ASSERT_EQ(640, width);
    // White title pixels per row of the window's top band, once the picture has settled.
    constexpr int kBand = 120;
    std::vector<unsigned> pixels, last;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            pixels = user_.readScreen(x, y, width, kBand);
            const bool settled = !pixels.empty() && pixels == last;
            last = pixels;
            return settled;
        },
        30000));
    std::vector<int> white(kBand, 0);
    for (int row = 0; row < kBand; ++row) {
        for (int column = width / 5; column < width * 4 / 5; ++column) {
            const unsigned p = pixels[static_cast<size_t>(row) * width + column];
            white[row] += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200 ? 1 : 0;
        }
    }
    std::string profile;
    for (int row = 0; row < kBand; ++row) profile += std::to_string(white[row]) + (row + 1 < kBand ? " " : "");
    // The bands of rows with title ink, top down.
    std::vector<std::pair<int, int>> bands;
    for (int row = 0; row < kBand; ++row) {
        if (white[row] == 0) continue;
        if (bands.empty() || bands.back().second != row - 1) bands.push_back({row, row});
        bands.back().second = row;
    }
    ASSERT_GE(bands.size(), 2u) << "a main and a sub title; white pixels per row: " << profile;
    EXPECT_GE(bands[0].first, 2) << "the main title reaches the top edge; white pixels per row: " << profile;
    EXPECT_GE(bands[0].second - bands[0].first + 1, 15) << "the main title is not whole; white pixels per row: " << profile;
    quarry_.stop();
}

// The small models quarry-gen writes into models/ have the planes inside their zones, as the
// demo model has: in chair mode the notch cut out of a model shows its walls, where a model
// without them shows a hole through which the black background is seen. The same window
// without chair mode is the reference: a pixel of the model there is not black in chair mode.
TEST_F(DemoOnScreen, ChairModeOnTheSmallModelsShowsTheWallsOfTheNotch) {
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(generateDemo());
    // The window's settled picture of the model with chair mode as given.
    auto picture = [&](const std::string& model, int chair, std::vector<unsigned>* pixels) {
        fs::remove(dir_ / "v.vue");
        ASSERT_TRUE(quarry_.start(dir_, "SV_MODELWIN_GEOM=900x800+0+0 SV_MENUWIN_GEOM=310x1024+970+0",
                                  testsupport::quoted(model) + " -v " +
                                      testsupport::quoted("chairmode " + std::to_string(chair)) + " -vo v.vue"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(dir_ / "v.vue", "chairmode") ==
                                                        std::to_string(chair); },
                                           60000))
            << "no view written\n" << quarry_.errors() << quarry_.log();
        std::vector<unsigned> last;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                *pixels = user_.readScreen(0, 0, 900, 800);
                const bool settled = *pixels == last && litPixels(user_, 0, 0, 900, 800) > 20000;
                last = *pixels;
                return settled;
            },
            30000))
            << "the picture did not settle";
        quarry_.stop();
        ASSERT_TRUE(testsupport::waitUntil([&] { return user_.findWindowsTitled("3D Ivevuz:").empty(); }, 20000));
    };
    for (const char* model : {"models/anticline.faces", "models/faulted.faces"}) {
        SCOPED_TRACE(model);
        std::vector<unsigned> whole, chair;
        ASSERT_NO_FATAL_FAILURE(picture(model, 0, &whole));
        ASSERT_NO_FATAL_FAILURE(picture(model, 1, &chair));
        ASSERT_EQ(whole.size(), chair.size());
        int lit = 0, holes = 0;
        for (size_t at = 0; at < whole.size(); ++at) {
            if (whole[at] == 0) continue;
            ++lit;
            holes += chair[at] == 0;
        }
        EXPECT_LT(holes, lit / 100) << holes << " of the model's " << lit
                                    << " pixels turn black in chair mode: the notch shows no walls";
    }
}
