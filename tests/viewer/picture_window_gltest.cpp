// Black-box: pictures of the model window drawn at a size of their own, chosen and written
// as a user does it (the OUTPUT menu's " Specify image size", " User defined", then Print and
// a typed name, through XTest). The view -vo writes is the window's before and after the
// picture, and the colour key and the time box stand in the picture at the edges they stand
// at in the window, whole and as the window shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/sgi_image.h"
#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readAll;

// An image as rows from the top, 0xRRGGBB.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned> pixels;
    // The pixel at x, y counted up from the bottom row.
    unsigned up(int x, int y) const { return pixels[static_cast<size_t>(height - 1 - y) * width + x]; }
};

Picture readPicture(const fs::path& path) {
    Picture picture;
    SgiImage image;
    std::string error;
    const std::string bytes = readAll(path);
    if (readSgiImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path.string(), &image,
                     &error) != 1)
        return picture;
    picture.width = image.width;
    picture.height = image.height;
    for (int row = image.height - 1; row >= 0; --row) {
        for (int column = 0; column < image.width; ++column)
            picture.pixels.push_back(image.pixels[static_cast<size_t>(row) * image.width + column] >> 8);
    }
    return picture;
}

bool isBright(unsigned pixel) { return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 && (pixel & 0xFF) > 200; }

bool near(unsigned a, unsigned b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
    }
    return true;
}

// The entries in which two views differ ("keyword: a -> b; "), leaving out those named.
std::string differingEntries(const std::string& a, const std::string& b, const std::set<std::string>& except = {}) {
    const std::map<std::string, std::string> first = testsupport::vueEntries(a), second = testsupport::vueEntries(b);
    std::string said;
    for (const auto& [keyword, value] : first) {
        if (except.count(keyword) != 0) continue;
        const auto found = second.find(keyword);
        const std::string other = found == second.end() ? "(none)" : found->second;
        if (other != value) said += keyword + ": " + value + " -> " + other + "; ";
    }
    for (const auto& [keyword, value] : second) {
        if (first.count(keyword) == 0 && except.count(keyword) == 0) said += keyword + ": (none) -> " + value + "; ";
    }
    return said;
}

class PictureOfTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_FALSE(scratch.path().empty());
        dir = fs::canonical(scratch.path());
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
        // A data set with a time field: the time box is on show.
        ASSERT_TRUE(testsupport::writeTimedPropertySet(dir / "t.pdat"));
    }
    void TearDown() override { user.moveTo(1200, 1000); }

    // Starts the program on the model and the data set, the colour key framed (its borders
    // on) and placed by places (-v words), writing its view after every redraw; the main
    // window's screen rectangle once it is drawn.
    testing::AssertionResult start(const std::string& places) {
        if (!quarry.start(dir, "", "-n pic -vo v.vue -v 'outputformat 1' -v 'dataeditfile t.pdat' "
                                   "-v 'colorkeyinfo 11110000000000100' " + places + " model.faces"))
            return testing::AssertionFailure() << "not started";
        if (!quarry.waitForLog("Rendering...")) return testing::AssertionFailure() << quarry.logTail() << quarry.errors();
        std::vector<unsigned long> windows;
        testsupport::waitUntil([&] { return !(windows = user.findWindowsTitled("3D Ivevuz (pic):")).empty(); }, 10000);
        if (windows.empty() || !user.windowGeometry(windows[0], x, y, width, height))
            return testing::AssertionFailure() << "no model window";
        if (settledView().empty()) return testing::AssertionFailure() << "no view written";
        user.moveTo(x + width / 2, y + height / 2);
        if (!user.focusWindowAt(x + width / 2, y + height / 2)) return testing::AssertionFailure() << "no focus";
        return testing::AssertionSuccess();
    }

    // The view -vo wrote once it has stopped changing.
    std::string settledView() {
        std::string last;
        int stable = 0;
        for (int round = 0; round < 120 && stable < 4; ++round) {
            testsupport::XTestDriver::pause(250);
            const std::string now = readAll(dir / "v.vue");
            stable = !now.empty() && now == last ? stable + 1 : 0;
            last = now;
        }
        return last;
    }

    // Waits until the log holds the text more often than count.
    bool logged(const std::string& text, int count, int timeoutMs = testsupport::kStepWaitMs) {
        return testsupport::waitUntil([&] { return quarry.logCount(text) > count; }, timeoutMs);
    }

    // " Specify image size" (Ctrl+Pause on the OUTPUT menu, Ctrl+1), " User defined" with the
    // size typed, then " Send output" (Print) under the typed name: the picture written.
    testing::AssertionResult writePicture(int pictureWidth, int pictureHeight, const std::string& name) {
        const int widths = quarry.logCount("image width:"), heights = quarry.logCount("image height:"),
                  sizes = quarry.logCount("image size of"), names = quarry.logCount("Please enter image file name"),
                  saved = quarry.logCount("Output saved to");
        testsupport::tapWithModifier(user, "Control_L", "1");
        testsupport::tapWithModifier(user, "Control_L", "Pause");
        const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle, popups);
        if (box.id == 0) return testing::AssertionFailure() << "no size list\n" << quarry.logTail();
        popups.push_back(box.id);
        testsupport::clickPopupRow(user, box, 5, 2);  // "    User defined"
        if (!logged("image width:", widths)) return testing::AssertionFailure() << "no width asked\n" << quarry.logTail();
        user.moveTo(x + width / 2, y + height / 2);
        testsupport::typeText(user, std::to_string(pictureWidth) + "\r");
        if (!logged("image height:", heights)) return testing::AssertionFailure() << "no height asked\n" << quarry.logTail();
        testsupport::typeText(user, std::to_string(pictureHeight) + "\r");
        if (!logged("image size of", sizes)) return testing::AssertionFailure() << "no size taken\n" << quarry.logTail();
        user.tapKey("Print");
        if (!logged("Please enter image file name", names)) return testing::AssertionFailure() << "no name asked\n" << quarry.logTail();
        testsupport::typeText(user, name + "\r");
        if (!logged("Output saved to", saved, 120000)) return testing::AssertionFailure() << "not saved\n" << quarry.logTail();
        return testing::AssertionSuccess();
    }

    // The main window as the screen shows it.
    Picture window() {
        Picture shown;
        shown.width = width;
        shown.height = height;
        shown.pixels = user.readScreen(x, y, width, height);
        for (unsigned& pixel : shown.pixels) pixel &= 0xFFFFFFu;
        return shown;
    }

    testsupport::XTestDriver user;
    testsupport::ScratchDir scratch;
    fs::path dir;
    testsupport::QuarryProcess quarry;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned long> popups;
};

}  // namespace

// A picture 64 x 48 and one 8192 x 900: the view -vo holds afterwards is the view before, and
// once the window is drawn again (" Redraw" of the SCREEN menu) the view differs from it only
// by what the user chose meanwhile (the menu on show, the picture's size).
TEST_F(PictureOfTheWindow, TheViewAfterAPictureIsTheWindowsView) {
    ASSERT_TRUE(start("-v 'colorkeyxpos 900' -v 'colorkeyypos 900'"));
    const std::string start = settledView();
    const std::set<std::string> chosen = {"initmenu", "outputimgsize", "outputimgxsize", "outputimgysize"};
    const struct {
        int width, height;
        const char* name;
    } cases[] = {{64, 48, "small"}, {8192, 900, "wide"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = settledView();
        ASSERT_TRUE(writePicture(c.width, c.height, c.name));
        const Picture picture = readPicture(dir / (std::string(c.name) + ".rgb"));
        ASSERT_EQ(c.width, picture.width);
        ASSERT_EQ(c.height, picture.height);
        EXPECT_EQ("", differingEntries(before, settledView())) << "the view -vo holds after the picture";
        const int writes = quarry.logCount("Writing vuefile");
        // The MAIN menu (1), the SCREEN menu (8), its " Redraw" (Pad -).
        for (const char* key : {"1", "8", "KP_Subtract"}) ASSERT_TRUE(user.tapKey(key));
        ASSERT_TRUE(logged("Writing vuefile", writes)) << "the window drawn again\n" << quarry.logTail();
        EXPECT_EQ("", differingEntries(start, settledView(), chosen)) << "the view once the window is drawn again";
    }
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}

// The colour key and the time box of pictures larger than the window (drawn in the window's
// fonts) stand at the picture's edges they stand at in the window, as far from them, and show
// what the window shows there: a key at the window's top right at the picture's top right,
// whole also in a picture 8192 x 900.
TEST_F(PictureOfTheWindow, TheKeyAndTheTimeBoxStandAtThePicturesEdgesAsInTheWindow) {
    struct Box {
        const char* name;
        const char* xKeyword;
        const char* yKeyword;  // "" when the x keyword holds both
        bool right, top;        // the edges it stands at in the window
    };
    struct Case {
        const char* layout;
        std::string places;
        Box key, time;
        int extraWidth, extraHeight;  // the picture larger than the window by these
        int pictureWidth, pictureHeight;  // or of this size (0: by the extras)
    };
    // A place near the screen's top, which the program takes (a place is checked against the
    // screen's size) and keeps inside the window's top edge: the boxes stand at the top on any
    // screen.
    int screenWidth = 0, screenHeight = 0;
    user.screenSize(screenWidth, screenHeight);
    ASSERT_GT(screenHeight, 600);
    const std::string high = std::to_string(screenHeight - 40);
    const Case cases[] = {
        {"key at the top right, time box at the bottom right", "-v 'colorkeyxpos 900' -v 'colorkeyypos " + high + "'",
         {"key", "colorkeyxpos", "colorkeyypos", true, true}, {"time box", "timewinpos", "", true, false}, 300, 200, 0, 0},
        {"key at the bottom left, time box at the top right",
         "-v 'colorkeyxpos 10' -v 'colorkeyypos 10' -v 'timewinpos 700 " + high + "'",
         {"key", "colorkeyxpos", "colorkeyypos", false, false}, {"time box", "timewinpos", "", true, true}, 300, 200, 0, 0},
        {"key at the top right of a picture 8192 x 900", "-v 'colorkeyxpos 900' -v 'colorkeyypos " + high + "'",
         {"key", "colorkeyxpos", "colorkeyypos", true, true}, {"time box", "timewinpos", "", true, false}, 0, 0, 8192, 900},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const std::string name = "shot" + std::to_string(++run);
        quarry.stop();
        popups.clear();
        ASSERT_TRUE(start(c.places));
        const std::string view = settledView();
        const Picture shown = window();
        const int pictureWidth = c.pictureWidth > 0 ? c.pictureWidth : width + c.extraWidth;
        const int pictureHeight = c.pictureHeight > 0 ? c.pictureHeight : height + c.extraHeight;
        ASSERT_TRUE(writePicture(pictureWidth, pictureHeight, name));
        const Picture picture = readPicture(dir / (name + ".rgb"));
        ASSERT_EQ(pictureWidth, picture.width);
        ASSERT_EQ(pictureHeight, picture.height);
        const std::map<std::string, std::string> entries = testsupport::vueEntries(view);
        for (const Box& box : {c.key, c.time}) {
            SCOPED_TRACE(box.name);
            int boxX = 0, boxY = 0;
            if (box.yKeyword[0] != '\0') {
                boxX = std::atoi(entries.at(box.xKeyword).c_str());
                boxY = std::atoi(entries.at(box.yKeyword).c_str());
            } else {
                ASSERT_EQ(2, std::sscanf(entries.at(box.xKeyword).c_str(), "%d %d", &boxX, &boxY));
            }
            // Where the box stands in the picture: as far from its edges as in the window.
            const int pictureX = box.right ? boxX + pictureWidth - width : boxX;
            const int pictureY = box.top ? boxY + pictureHeight - height : boxY;
            // The lower-left part inside the box's frame, in the window and in the picture.
            constexpr int kInset = 4, kBlockWidth = 96, kBlockHeight = 48;
            int bright = 0, differing = 0;
            for (int row = 0; row < kBlockHeight; ++row) {
                for (int column = 0; column < kBlockWidth; ++column) {
                    const unsigned inWindow = shown.up(boxX + kInset + column, boxY + kInset + row);
                    bright += isBright(inWindow) ? 1 : 0;
                    const int px = pictureX + kInset + column, py = pictureY + kInset + row;
                    const bool inside = px >= 0 && py >= 0 && px < picture.width && py < picture.height;
                    differing += inside && near(inWindow, picture.up(px, py)) ? 0 : 1;
                }
            }
            ASSERT_GT(bright, 20) << "the box's texts and lines are in the part compared";
            EXPECT_LE(differing, kBlockWidth * kBlockHeight / 100)
                << "pixels of the box's part that differ from the window's at " << pictureX << "," << pictureY
                << " (window " << boxX << "," << boxY << ")";
        }
    }
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}

namespace {

// A framed box as the window shows it: its rectangle (x, y up from the window's bottom) and
// its pixels, read from the lower-left corner of its frame.
struct FramedBox {
    const char* name;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned> pixels;  // rows from the bottom
    unsigned at(int column, int row) const { return pixels[static_cast<size_t>(row) * width + column]; }
};

// The box whose frame's lower-left corner is at (about) x, y in the picture: its outer frame's
// left column and bottom row run bright from there (the frame's corner pixels may stay dark).
bool readFramedBox(const Picture& shown, FramedBox& box) {
    const auto bright = [&](int column, int row) {
        return column >= 0 && row >= 0 && column < shown.width && row < shown.height && isBright(shown.up(column, row));
    };
    int left = -1, bottom = -1;
    for (int d = -2; d <= 2 && left < 0; ++d)
        if (bright(box.x + d, box.y + 6)) left = box.x + d;
    for (int d = -2; d <= 2 && bottom < 0; ++d)
        if (bright(box.x + 6, box.y + d)) bottom = box.y + d;
    if (left < 0 || bottom < 0) return false;
    int rightEnd = box.x + 6, top = box.y + 6;
    while (bright(rightEnd + 1, bottom)) ++rightEnd;
    while (bright(left, top + 1)) ++top;
    box.x = left;
    box.y = bottom;
    box.width = rightEnd - left + 1;
    box.height = top - bottom + 1;
    if (box.width < 20 || box.height < 20) return false;
    box.pixels.clear();
    for (int row = 0; row < box.height; ++row)
        for (int column = 0; column < box.width; ++column) box.pixels.push_back(shown.up(box.x + column, box.y + row));
    return true;
}

// Where the picture shows the box whole (its frame or text and what it holds, as in the
// window): the lower-left corner, or -1 -1.
std::pair<int, int> findWhole(const Picture& picture, const FramedBox& box) {
    const long allowed = static_cast<long>(box.width) * box.height / 100;
    // The box's first bright pixel first: most places fail there.
    int anchorX = -1, anchorY = -1;
    for (int row = 0; row < box.height && anchorX < 0; ++row)
        for (int column = 0; column < box.width && anchorX < 0; ++column)
            if (isBright(box.at(column, row))) {
                anchorX = column;
                anchorY = row;
            }
    if (anchorX < 0) return {-1, -1};
    for (int y = 0; y + box.height <= picture.height; ++y) {
        for (int x = 0; x + box.width <= picture.width; ++x) {
            if (!isBright(picture.up(x + anchorX, y + anchorY))) continue;
            long differing = 0;
            for (int row = 0; row < box.height && differing <= allowed; ++row)
                for (int column = 0; column < box.width && differing <= allowed; ++column)
                    differing += near(box.at(column, row), picture.up(x + column, y + row)) ? 0 : 1;
            if (differing <= allowed) return {x, y};
        }
    }
    return {-1, -1};
}

}  // namespace

// A picture narrower and much higher than the window (900 x 8192): boxes apart in the window
// stay apart, whole and inside the picture. In the window the time box stands at the top,
// right of the centred titles, and the colour key at the bottom right; at the picture's
// narrower width, kept as far from its edges as in the window, the time box would run under
// the main title.
TEST_F(PictureOfTheWindow, BoxesApartInTheWindowStayApartInANarrowPicture) {
    const std::string titles = "-v 'maintitle \"Main title\"' -v 'subtitle \"Sub\"'";
    // Where the main title ends in the window: the time box stands a little right of it.
    ASSERT_TRUE(start(titles));
    const int windowWidth = width, windowHeight = height;
    settledView();
    const Picture titled = window();
    int titleEnd = -1;
    for (int row = windowHeight - 60; row < windowHeight; ++row)
        for (int column = windowWidth / 4; column < windowWidth * 3 / 4; ++column)
            if (isBright(titled.up(column, row))) titleEnd = std::max(titleEnd, column);
    ASSERT_GT(titleEnd, windowWidth / 2) << "the main title is drawn at the top, centred";
    // The main title's text, with a margin of its box's colour.
    FramedBox title;
    title.name = "main title";
    int titleLeft = windowWidth, titleBottom = windowHeight, titleTop = -1;
    for (int row = windowHeight - 60; row < windowHeight; ++row)
        for (int column = windowWidth / 4; column < windowWidth * 3 / 4; ++column)
            if (isBright(titled.up(column, row))) {
                titleLeft = std::min(titleLeft, column);
                titleBottom = std::min(titleBottom, row);
                titleTop = std::max(titleTop, row);
            }
    title.x = titleLeft - 2;
    title.y = titleBottom - 2;
    title.width = titleEnd - titleLeft + 5;
    title.height = titleTop - titleBottom + 5;
    for (int row = 0; row < title.height; ++row)
        for (int column = 0; column < title.width; ++column)
            title.pixels.push_back(titled.up(title.x + column, title.y + row));
    quarry.stop();
    // The title's box reaches 8 pixels right of its text.
    const int timeX = titleEnd + 8 + 16;
    const std::string places = titles + " -v 'colorkeyxpos " + std::to_string(windowWidth - 230) +
                               "' -v 'colorkeyypos 10' -v 'timewinpos " + std::to_string(timeX) + " " +
                               std::to_string(windowHeight - 10) + "'";
    ASSERT_TRUE(start(places));
    const std::map<std::string, std::string> entries = testsupport::vueEntries(settledView());
    const Picture shown = window();
    auto place = [&](const char* keyword) {
        int px = -1, py = -1;
        std::sscanf(entries.count(keyword) ? entries.at(keyword).c_str() : "", "%d %d", &px, &py);
        return std::pair<int, int>{px, py};
    };
    std::vector<FramedBox> boxes;
    FramedBox time;
    time.name = "time box";
    std::tie(time.x, time.y) = place("timewinpos");
    ASSERT_TRUE(readFramedBox(shown, time)) << "the time box framed at " << time.x << "," << time.y << " in the window";
    boxes.push_back(time);
    FramedBox key;
    key.name = "colour key";
    key.x = std::atoi(entries.at("colorkeyxpos").c_str());
    key.y = std::atoi(entries.at("colorkeyypos").c_str());
    ASSERT_TRUE(readFramedBox(shown, key)) << "the colour key framed at " << key.x << "," << key.y;
    boxes.push_back(key);
    boxes.push_back(title);

    // Narrower than the window, and drawn in the window's fonts: a screen up to 768 pixels
    // high draws in the small set, which pictures up to 800 pixels wide take.
    int screenWidth = 0, screenHeight = 0;
    user.screenSize(screenWidth, screenHeight);
    const int pictureWidth = screenHeight > 768 ? 900 : 760;
    ASSERT_LT(pictureWidth, windowWidth);
    ASSERT_TRUE(writePicture(pictureWidth, 8192, "narrow"));
    const Picture picture = readPicture(dir / "narrow.rgb");
    ASSERT_EQ(pictureWidth, picture.width);
    ASSERT_EQ(8192, picture.height);
    std::vector<std::pair<int, int>> found;
    for (const FramedBox& box : boxes) {
        found.push_back(findWhole(picture, box));
        EXPECT_GE(found.back().first, 0) << box.name << " (" << box.width << "x" << box.height
                                        << ") stands whole in the picture: nothing is drawn over it";
    }
    for (size_t a = 0; a < boxes.size(); ++a) {
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            if (found[a].first < 0 || found[b].first < 0) continue;
            const bool apart = found[a].first + boxes[a].width <= found[b].first ||
                               found[b].first + boxes[b].width <= found[a].first ||
                               found[a].second + boxes[a].height <= found[b].second ||
                               found[b].second + boxes[b].height <= found[a].second;
            EXPECT_TRUE(apart) << boxes[a].name << " and " << boxes[b].name << " meet in the picture";
        }
    }
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}
