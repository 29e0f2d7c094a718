// Data points picked the way a user picks them: a right press through the real X server
// (XTest) over a drawn point of the primary data file, while the main loop takes it. The
// point must become the pick, be drawn white (the one picked before gets its colour back)
// and fill the data query box; the 3D cursor then snaps onto it, and the capture file takes
// the point and the points within the cut positions. The time box of the data animation is
// checked on screen, and the colour reset makes the data files choose their colour mode.
// Each overlay box stands where a vue file puts it, is dragged by a real middle drag and is
// written where it was dragged to.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "loading_support.h"
#include "model/sgi_image.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "support/gl_window_fixture.h"
#include "support/one_press.h"
#include "support/xtest_driver.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/cursor_commands.h"
#include "viewer/commands/pick_boxes.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/banner.h"
#include "viewer/shell/events.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

using namespace loading_test;

namespace {

constexpr int kLeft = 10, kTop = 20, kWidth = 800, kHeight = 600;

// Two wells: A with three points (the last with a null property), B with two.
const char* const kWells =
    "# Type: property scattered data\n# Version: 8\n# Format: free\n"
    "# Field: 1 x\n# Field: 2 y\n# Field: 3 z meters\n# Field: 4 lineid non-numeric\n"
    "# Field: 5 p\n# Field: 6 time\n# End:\n"
    "1000 2000 -100 A 5 0\n"
    "1100 2000 -110 A 6 5\n"
    "1200 2000 -120 A 1e20 10\n"
    "1000 2200 -150 B 7 0\n"
    "1200 2200 -160 B 8 10\n";

class DataPickXTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
        savedScene_ = gSceneHooks;
        savedScatter_ = gScatterHooks;
        installScatterHooks();
        std::ofstream(dir_ / "wells.pdat") << kWells;
        makeCycle({"wells.pdat"});
        int error = -1;
        ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error));
        setupModelRanges(1, 0);
        model = dynamic_cast<ModelData*>(gActiveEditFile);
        ASSERT_NE(model, nullptr) << "the primary data file is the active one";
        gMoveMode = 3;
        gTwoButtonMouse = 0;
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        testsupport::drainMessages();
    }
    void TearDown() override {
        closeCaptureFile();
        gDataEditPick = DataEditPick();
        testsupport::closeViewerWindows();
        LoadingTest::TearDown();
        gSceneHooks = savedScene_;
        gScatterHooks = savedScatter_;
    }

    // The point of a line at a position.
    DataPoint* pointOf(const char* line, int index) {
        DataLine* found = model->findLine(line);
        if (found == nullptr) return nullptr;
        DataPoint* point = found->firstPoint();
        for (int i = 0; i < index && point != nullptr; ++i) point = point->next;
        return point;
    }
    // The window pixel (y up) of a point.
    void windowPixelOf(const DataPoint& point, int& wx, int& wy) {
        makeWindowCurrent(kMainWindowId);
        setupModelProjection(kMainWindowId, 1, 1);
        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const double local[3] = {point.coordinates->x + model->origin[0] - gModelBounds.center[0],
                                 point.coordinates->y + model->origin[1] - gModelBounds.center[1],
                                 point.coordinates->zValues[0].value + model->origin[2] - gModelBounds.center[2]};
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(GL_TRUE, gluProject(local[0], local[1], local[2], modelview, projection, viewport, &x, &y, &z));
        wx = static_cast<int>(std::lround(x));
        wy = static_cast<int>(std::lround(y));
    }
    // A real right press over the point.
    void rightPressOn(const DataPoint& point) {
        int wx = 0, wy = 0;
        windowPixelOf(point, wx, wy);
        testsupport::gOnePressTaken = false;
        testsupport::UserThread script([&] {
            user.moveTo(kLeft + wx, kTop + kHeight - wy);
            user.click(3);
        });
        runMainLoop(testsupport::takeOnePress);
        script.join();
        testsupport::drainMessages();
    }
    // The front buffer's colour at a window pixel.
    std::vector<int> frontPixel(int wx, int wy) {
        makeWindowCurrent(kMainWindowId);
        glFinish();
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        unsigned char p[3] = {0, 0, 0};
        glReadPixels(wx, wy, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
        glReadBuffer(GL_BACK);
        return {p[0], p[1], p[2]};
    }
    // Runs a command while the user types text (then Return) over the model window.
    void withTyping(const std::string& text, const std::function<void()>& command) {
        testsupport::runWhileTyping(user, kLeft + 300, kTop + 250, text, command);
    }
    std::string captureText() const { return readText(dir_ / "cap.txt"); }
    // The picture image output writes to name in the folder, as SGI rgb at the image size
    // chosen (outputimgsize), read back.
    void writePicture(const std::string& name, SgiImage* image) {
        gDisplaySettings.outputformat = kFormatSgi;
        gOutputSettings = OutputSettings();
        gOutputSettings.presetName = (dir_ / name).string();
        outputImage();
        removeOutputTempDirectory();
        std::string error;
        const std::string bytes = readText(dir_ / name);
        ASSERT_EQ(1, readSgiImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name.c_str(), image,
                                  &error))
            << error << " " << shownMessageText();
    }
    // A real middle drag from a window pixel (y up) by (dx, dy) pixels, dy upward.
    void middleDrag(int wx, int wy, int dx, int dy) {
        testsupport::gOnePressTaken = false;
        testsupport::UserThread script([&] {
            user.moveTo(kLeft + wx, kTop + kHeight - wy);
            user.press(2);
            user.moveTo(kLeft + wx + dx, kTop + kHeight - wy - dy);
            user.release(2);
        });
        runMainLoop(testsupport::takeOnePress);
        script.join();
        testsupport::drainMessages();
    }
    // Reads a vue file of the given lines.
    void readVue(const std::string& lines) {
        std::ofstream(dir_ / "boxes.vue") << "# Version: 8.0\n\n" << lines << "\n";
        int status = 1;
        readVueFile((dir_ / "boxes.vue").string().c_str(), 0, 0, &status);
        ASSERT_EQ(0, status);
    }

    testsupport::XTestDriver user;
    ModelData* model = nullptr;

private:
    SceneHooks savedScene_;
    ScatterHooks savedScatter_;
};

const std::vector<int> kWhite = {255, 255, 255};

}  // namespace

TEST_F(DataPickXTest, RightPressPicksThePointDrawsItWhiteAndFillsTheQueryBox) {
    DataPoint* b1 = pointOf("B", 0);
    DataPoint* a2 = pointOf("A", 1);
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(a2, nullptr);
    // Points as GL points: unlit, so that a highlighted one is white to the last bit.
    model->display->pointDisplay = 1;
    model->display->invalidate();
    redrawModelWindows(-1);
    rightPressOn(*b1);
    ASSERT_EQ(b1, gDataEditPick.point) << "the point under the pointer is the pick";
    const OverlayBox& box = gOverlayBoxes[kBoxDataQuery];
    EXPECT_EQ(1, box.visible);
    int wx = 0, wy = 0;
    windowPixelOf(*b1, wx, wy);
    EXPECT_EQ(kWhite, frontPixel(wx, wy)) << "the picked point is drawn white";
    EXPECT_EQ(1, b1->coordinates->zValues[0].highlighted);

    // The box: its rows for the point, and its frame drawn in the foreground colour.
    const std::vector<DataQueryRow> expected = {
        {"x:", "1000.0"}, {"y:", "2200.0"}, {"z:", "-150.0"}, {"p:", "7.0"}, {"lineid:", "B"}, {"time:", "0.0"}};
    EXPECT_EQ(expected, dataQueryRows(*model, *b1, 0, false));
    EXPECT_EQ(static_cast<int>(expected.size()) * 17 + 51, box.height);
    EXPECT_EQ(kWhite, frontPixel(box.x, box.y + box.height / 2)) << "left frame";
    EXPECT_EQ(kWhite, frontPixel(box.x + box.width / 2, box.y + box.height - 1)) << "top frame";
    EXPECT_EQ((std::vector<int>{0, 0, 0}), frontPixel(box.x + box.width - 5, box.y + 5)) << "background fill";

    // A second pick: the new point white, the first one in its own colour again.
    rightPressOn(*a2);
    ASSERT_EQ(a2, gDataEditPick.point);
    int ax = 0, ay = 0;
    windowPixelOf(*a2, ax, ay);
    EXPECT_EQ(kWhite, frontPixel(ax, ay));
    EXPECT_EQ(0, b1->coordinates->zValues[0].highlighted);
    const unsigned char* own = b1->coordinates->zValues[0].color;
    EXPECT_FALSE(own[0] == 255 && own[1] == 255 && own[2] == 255) << "coloured by time again";
    EXPECT_NE(kWhite, frontPixel(wx, wy)) << "redrawn in its own colour";
}

// A screen dump at the window's size while a pick's query box is on show: the picture
// written holds the box, and is the window as X shows it then, pixel for pixel; the window
// keeps the box.
TEST_F(DataPickXTest, AScreenDumpHoldsTheQueryBoxOnShow) {
    DataPoint* b1 = pointOf("B", 0);
    ASSERT_NE(b1, nullptr);
    model->display->pointDisplay = 1;
    model->display->invalidate();
    redrawModelWindows(-1);
    rightPressOn(*b1);
    ASSERT_EQ(b1, gDataEditPick.point);
    const OverlayBox& box = gOverlayBoxes[kBoxDataQuery];
    ASSERT_EQ(1, box.visible);
    testsupport::XTestDriver::pause(200);
    const std::vector<unsigned> window = user.readScreen(kLeft, kTop, kWidth, kHeight);
    gDisplaySettings.outputimgsize = 0;
    SgiImage image;
    ASSERT_NO_FATAL_FAILURE(writePicture("pick.rgb", &image));
    ASSERT_EQ(kWidth, image.width);
    ASSERT_EQ(kHeight, image.height);
    // Pixel (x, y up) of the picture as 0xRRGGBB.
    auto at = [&](int x, int y) { return image.pixels[static_cast<size_t>(y) * kWidth + x] >> 8; };
    EXPECT_EQ(0xFFFFFFu, at(box.x, box.y + box.height / 2)) << "the box's left frame is in the picture";
    long differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if ((window[static_cast<size_t>(kHeight - 1 - y) * kWidth + x] & 0xFFFFFFu) != at(x, y)) ++differing;
        }
    }
    EXPECT_EQ(0, differing) << "pixels differing from the window";
    EXPECT_EQ(1, box.visible) << "the window keeps the box";
    EXPECT_EQ(kWhite, frontPixel(box.x, box.y + box.height / 2));
}

// A picture far larger than the window is drawn in fonts twice the window's: its colour key
// and time box are laid out again in them, twice as far from the edges they stand at in the
// window and twice as large, so that the key's labels stand apart and the time box's
// headings do not run into each other. Afterwards the window's boxes are where they were.
TEST_F(DataPickXTest, TheKeyAndTheTimeBoxOfAWidePictureAreLaidOutInItsFonts) {
    WindowRecord& record = *getWindowRecord(kMainWindowId);
    record.colorKeyType = kKeyTime;
    ASSERT_TRUE(timeBoxOnShow()) << "a data set with time shows the time box";
    redrawModelWindows(-1);
    testsupport::XTestDriver::pause(200);
    const std::vector<unsigned> shown = user.readScreen(kLeft, kTop, kWidth, kHeight);
    const OverlayBox infoBox = record.infoBox, timeBox = gOverlayBoxes[kBoxAnimation];
    ASSERT_GT(infoBox.height, 0);
    gBackgroundColors.foreground = RgbColor{255, 255, 255};
    gDisplaySettings.outputimgsize = 2;
    gDisplaySettings.outputimgxsize = 8192;
    gDisplaySettings.outputimgysize = 6144;
    SgiImage image;
    ASSERT_NO_FATAL_FAILURE(writePicture("wide.rgb", &image));
    ASSERT_EQ(8192, image.width);
    ASSERT_EQ(6144, image.height);
    const int k = pictureMagnification(image.width, image.height);
    ASSERT_EQ(2, k);
    // Pixel (x, y up) of the picture is white.
    auto white = [&](int x, int y) { return (image.pixels[static_cast<size_t>(y) * image.width + x] >> 8) == 0xFFFFFFu; };
    // Runs of columns (or rows) with white in a rectangle, closer runs than gap joined.
    auto runs = [&](int x0, int x1, int y0, int y1, bool columns, int gap) {
        std::vector<std::pair<int, int>> found;
        const int from = columns ? x0 : y0, to = columns ? x1 : y1;
        for (int i = from; i < to; ++i) {
            bool any = false;
            for (int j = columns ? y0 : x0; j < (columns ? y1 : x1) && !any; ++j) any = columns ? white(i, j) : white(j, i);
            if (!any) continue;
            if (!found.empty() && i - found.back().second <= gap) {
                found.back().second = i;
            } else {
                found.push_back({i, i});
            }
        }
        return found;
    };

    // Where a box of the window stands in the picture: at the edges it stands at in the
    // window (the right or top one when it is nearer), k times as far from them.
    auto placed = [k](int at, int size, int windowSize, int pictureSize) {
        const int nearGap = at, farGap = windowSize - (at + size);
        return farGap >= 0 && farGap < nearGap ? pictureSize - k * farGap - k * size : k * nearGap;
    };
    // The time box: its headings ("Time Min", "Current", "Time Max") in the band between
    // the rules under them and the box's title, three words apart; it stands at the window's
    // lower right, and at the picture's.
    const int bx = placed(timeBox.x, timeBox.width, kWidth, image.width);
    const int by = placed(timeBox.y, timeBox.height, kHeight, image.height);
    EXPECT_GT(bx, image.width / 2) << "the time box at the picture's right edge";
    const auto headings = runs(bx + 4 * k, bx + k * timeBox.width - 4 * k, by + 55 * k, by + 84 * k, true, 6 * k);
    std::ostringstream seen;
    for (const auto& run : headings) seen << run.first - bx << "-" << run.second - bx << " ";
    EXPECT_EQ(3u, headings.size()) << "the headings' columns: " << seen.str();

    // The key: its labels beside the bars, one band of rows each, apart from the next.
    const int kx = placed(infoBox.x, infoBox.width, kWidth, image.width);
    const int ky = placed(infoBox.y, infoBox.height, kHeight, image.height);
    const float scaleX = static_cast<float>(infoBox.width) / 191.0f;
    const int labelsLeft = kx + static_cast<int>(k * scaleX * 60), labelsRight = kx + k * infoBox.width - 4;
    // The bars' rows: coloured, neither the background nor white.
    const int barsX = kx + static_cast<int>(k * scaleX * 38);
    int barsLow = -1, barsHigh = -1;
    for (int y = ky; y < std::min(image.height, ky + k * infoBox.height); ++y) {
        const unsigned p = image.pixels[static_cast<size_t>(y) * image.width + barsX] >> 8;
        if (p == 0xFFFFFFu || p == 0u) continue;
        if (barsLow < 0) barsLow = y;
        barsHigh = y;
    }
    ASSERT_GT(barsHigh, barsLow) << "the key's bars";
    const auto rows = runs(labelsLeft, labelsRight, barsLow, barsHigh, false, 0);
    std::ostringstream bands;
    for (const auto& run : rows) bands << run.first - ky << "-" << run.second - ky << " ";
    const int entries = keyEntryCount(kKeyTime);
    EXPECT_GE(static_cast<int>(rows.size()), entries - 1) << entries << " entries; rows of text: " << bands.str();

    // The window keeps its boxes, and shows them as before.
    redrawModelWindows(-1);
    testsupport::XTestDriver::pause(200);
    EXPECT_TRUE(user.readScreen(kLeft, kTop, kWidth, kHeight) == shown) << "the window as it was";
    EXPECT_EQ(record.infoBox.x, infoBox.x);
    EXPECT_EQ(record.infoBox.y, infoBox.y);
    EXPECT_EQ(record.infoBox.width, infoBox.width);
    EXPECT_EQ(record.infoBox.height, infoBox.height);
    const OverlayBox& after = gOverlayBoxes[kBoxAnimation];
    EXPECT_EQ(after.x, timeBox.x);
    EXPECT_EQ(after.y, timeBox.y);
    EXPECT_EQ(after.width, timeBox.width);
    EXPECT_EQ(after.height, timeBox.height);
}

TEST_F(DataPickXTest, PickedPointSnapAndTheCaptureFileTakeThePickedPoint) {
    setCursor3dOn(0, 0, 0);
    DataPoint* a2 = pointOf("A", 1);
    ASSERT_NE(a2, nullptr);
    rightPressOn(*a2);
    ASSERT_EQ(a2, gDataEditPick.point);

    onPickedPointSnap();
    EXPECT_EQ(1, gModelSettings.cursor3d) << "the cursor is switched on";
    EXPECT_NEAR(1100.0 - gModelBounds.center[0], gCursor3dPosition[0], 1e-9);
    EXPECT_NEAR(2000.0 - gModelBounds.center[1], gCursor3dPosition[1], 1e-9);
    EXPECT_NEAR(-110.0 - gModelBounds.center[2], gCursor3dPosition[2], 1e-9);
    EXPECT_EQ("3D cursor moved to~picked data point.", std::string(gMessageSlots[0].text));

    withTyping("cap.txt", [] { onSpecifyCaptureFile(); });
    ASSERT_EQ(1, isCaptureFileOpen());
    withTyping("top of A", [] { onSaveDataPoint(); });
    // The cut positions take in x 1100 to 1200 and y 2000 to 2200, limits included.
    GridCutState savedCut = gGridCut;
    gGridCut.lower[0] = 1100.0 - gModelBounds.center[0];
    gGridCut.upper[0] = 1200.0 - gModelBounds.center[0];
    gGridCut.lower[1] = 2000.0 - gModelBounds.center[1];
    gGridCut.upper[1] = 2200.0 - gModelBounds.center[1];
    gGridCut.lower[2] = -1000.0 - gModelBounds.center[2];
    gGridCut.upper[2] = 1000.0 - gModelBounds.center[2];
    withTyping("", [] { onSaveDataWithinSlices(); });
    gGridCut = savedCut;
    const std::string path = (dir_ / "wells.pdat").string();
    EXPECT_EQ("# top of A\n"
              "# " + path + "\n"
              "ascdatapt  1100.000000  2000.000000  -110.000000  6.0  A\n\n"
              "# " + path + "\n"
              "ascdatapt   1100.000000  2000.000000  -110.000000  6.0  A\n"
              "ascdatapt   1200.000000  2000.000000  -120.000000  1.0E20  A\n"
              "ascdatapt   1200.000000  2200.000000  -160.000000  8.0  B\n"
              "\n",
              captureText());
}

TEST_F(DataPickXTest, TimeBoxShowsTheScaleUpToTheCurrentTimeWhileRunning) {
    ASSERT_TRUE(model->time && model->time->hasColumn());
    TimeRole& time = *model->time;
    ASSERT_FLOAT_EQ(0.0f, time.timeMin);
    ASSERT_FLOAT_EQ(10.0f, time.timeMax);
    OverlayBox& box = gOverlayBoxes[kBoxAnimation];
    box.x = 100;
    box.y = 100;
    // The scale's row: outline ends in the foreground colour, the bar in grey 190.
    auto scaleRow = [&](int& left, int& right, int& greyLeft, int& greyRight) {
        makeWindowCurrent(kMainWindowId);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawAnimationInfoBox(0, kMainWindowId);
        glFinish();
        std::vector<unsigned char> row(static_cast<size_t>(kWidth) * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, box.y + 16, kWidth, 1, GL_RGB, GL_UNSIGNED_BYTE, row.data());
        left = right = greyLeft = greyRight = -1;
        for (int x = box.x + 3; x < box.x + box.width - 3; ++x) {
            const unsigned char* p = &row[static_cast<size_t>(x) * 3];
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
                if (left < 0) left = x;
                right = x;
            }
            if (p[0] == 190 && p[1] == 190 && p[2] == 190) {
                if (greyLeft < 0) greyLeft = x;
                greyRight = x;
            }
        }
    };
    time.running = 1;
    time.currentTime = 5.0f;
    int left = 0, right = 0, greyLeft = 0, greyRight = 0;
    scaleRow(left, right, greyLeft, greyRight);
    ASSERT_GT(left, box.x) << "the scale's outline";
    ASSERT_GT(right, left + 150) << "from under Time Min to under Time Max";
    EXPECT_NEAR(left + 1, greyLeft, 1) << "the bar starts inside the outline";
    EXPECT_NEAR(left + 1 + (right - left - 2) / 2.0, greyRight, 1.5) << "half the scale at half the time";

    time.running = 0;
    scaleRow(left, right, greyLeft, greyRight);
    EXPECT_GT(right, left + 150);
    EXPECT_EQ(-1, greyLeft) << "no bar while the animation is not running";
}

TEST_F(DataPickXTest, ColourResetMakesEveryDataFileChooseItsColourMode) {
    model->display->colorMode = kColorUniform;
    model->changeRequests = 0;
    resetColors(0);
    EXPECT_EQ(kColorByTime, model->display->colorMode) << "a file with time is coloured by time";
    EXPECT_NE(0u, model->changeRequests & 0x02) << "and coloured afresh";
}

TEST_F(DataPickXTest, QueryBoxOverAFinishedFramePutsBackTheScreenItLeaves) {
    DataPoint* b1 = pointOf("B", 0);
    ASSERT_NE(b1, nullptr);
    gDataEditPick.point = b1;
    OverlayBox& box = gOverlayBoxes[kBoxDataQuery];
    box.visible = 0;
    redrawModelWindows(-1);
    auto front = [&](int x, int y, int w, int h) {
        makeWindowCurrent(kMainWindowId);
        glFinish();
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glReadBuffer(GL_BACK);
        return pixels;
    };
    // The box drawn over the frame at one place, then at another: the first place shows
    // the frame again, the second the box.
    box.option = 1;
    box.text.clear();
    box.x = 300;
    box.y = 250;
    const std::vector<unsigned char> frame = front(300, 250, 120, 100);
    drawDataQueryBox(1, kMainWindowId);
    ASSERT_GT(box.width, 120);
    ASSERT_GT(box.height, 100);
    EXPECT_NE(frame, front(300, 250, 120, 100)) << "the box covers the frame";
    EXPECT_FALSE(box.text.empty()) << "the screen under it is kept";
    box.x = 20;
    box.y = 20;
    drawDataQueryBox(1, kMainWindowId);
    EXPECT_EQ(frame, front(300, 250, 120, 100)) << "the frame is back where the box was";
    EXPECT_EQ(kWhite, frontPixel(box.x, box.y + box.height / 2)) << "the box at its new place";
    box.option = 0;
    box.text.clear();
}

namespace {

// The integers after a keyword of a written vue, as many as asked; -1 each where it is missing.
std::vector<int> writtenIntegers(const std::string& keyword, int count) {
    std::string text;
    writeVueState(text);
    std::vector<int> values(static_cast<size_t>(count), -1);
    const size_t at = text.find("\n" + keyword + "\t");
    if (at == std::string::npos) return values;
    std::istringstream line(text.substr(at + keyword.size() + 1, text.find('\n', at + 1) - at));
    for (int& value : values) line >> value;
    return values;
}

// Whether any of the pixels within one of (wx, wy) is of the colour.
bool colourNear(const std::function<std::vector<int>(int, int)>& pixel, int wx, int wy, const std::vector<int>& colour) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (pixel(wx + dx, wy + dy) == colour) return true;
        }
    }
    return false;
}

}  // namespace

// Each box's position keyword: read, it moves the box (its frame is drawn there; the logo
// shows its purple bar there), a box not on show keeps the place until it is shown; a real
// middle drag moves the box and the written view says where it went.
TEST_F(DataPickXTest, EachBoxStandsWhereTheVueFilePutsItAndIsWrittenWhereItWasDragged) {
    const std::vector<OverlayBox> boxesBefore(std::begin(gOverlayBoxes), std::end(gOverlayBoxes));
    struct Case {
        const char* keyword;  // "qlilogo" for the logo's two keywords
        int kind;
        int x, y;             // the place read
        std::function<void()> show;
    };
    DataPoint* b1 = pointOf("B", 0);
    ASSERT_NE(b1, nullptr);
    const Case cases[] = {
        {"curswinpos", kBoxSurfaceQuery, 300, 200, [] { setCursor3dOn(1, 0, 0); }},
        {"ascdatwinpos", kBoxDataQuery, 320, 180, [&] { rightPressOn(*b1); }},
        {"timewinpos", kBoxAnimation, 340, 160, [] { rescaleOverlayBoxes(); }},
        {"volumewinpos", kBoxVolume, 360, 140, [] { setVolumeCalculation(1); }},
        {"wellextwinpos", kBoxWellExtension, 380, 120, [] { gDisplaySettings.wellExtendMode = 1; }},
        {"qlilogo", kBoxLogo, 400, 100, [] {
             gDisplaySettings.logo = 1;
             gOverlayBoxes[kBoxLogo].visible = 1;
         }},
    };
    // Every box off: the boxes of things switched on stand while their thing is on.
    const auto allOff = [] {
        setCursor3dOn(0, 0, 0);
        setVolumeCalculation(0);
        gDisplaySettings.wellExtendMode = 3;
        gDisplaySettings.logo = 0;
        for (OverlayBox& box : gOverlayBoxes) box.visible = 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        allOff();
        const std::string keyword = c.keyword;
        if (keyword == "qlilogo") {
            readVue("qlilogoxpos\t\t" + std::to_string(c.x) + "\nqlilogoypos\t\t" + std::to_string(c.y));
        } else {
            readVue(keyword + "\t\t" + std::to_string(c.x) + " " + std::to_string(c.y));
        }
        if (HasFatalFailure()) return;
        // Read while the box is hidden; the data query box takes a pick to show, which a box
        // over the point would claim.
        c.show();
        OverlayBox& box = gOverlayBoxes[c.kind];
        ASSERT_TRUE(box.isShown());
        // The box alone, drawn by its kind on a cleared window.
        makeWindowCurrent(kMainWindowId);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawOverlayBox(box, 0, kMainWindowId);
        glFinish();
        auto pixel = [&](int wx, int wy) {
            unsigned char p[3] = {0, 0, 0};
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(wx, wy, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
            return std::vector<int>{p[0], p[1], p[2]};
        };
        const std::vector<int> purple = {kLogoPurple[0], kLogoPurple[1], kLogoPurple[2]};
        if (c.kind == kBoxLogo) {
            EXPECT_TRUE(colourNear(pixel, c.x + 25, c.y + 40, purple)) << "the logo's purple bar";
        } else {
            // The place is the frame's lower-left corner, whatever size the box's contents
            // give it (the boxes sized to their text from the top down too).
            EXPECT_TRUE(colourNear(pixel, c.x, c.y + 10, kWhite)) << "the frame's left side at x " << c.x;
            EXPECT_TRUE(colourNear(pixel, c.x + 10, c.y, kWhite)) << "the frame's bottom at y " << c.y;
        }
        const std::vector<int> read =
            keyword == "qlilogo" ? std::vector<int>{writtenIntegers("qlilogoxpos", 1)[0], writtenIntegers("qlilogoypos", 1)[0]}
                                 : writtenIntegers(keyword, 2);
        EXPECT_EQ((std::vector<int>{c.x, c.y}), read) << "written as read";

        // Pressed 10 pixels inside the box's lower-left corner, dragged 40 right and 30 up:
        // the box stands there, or 2 pixels inside the window's edge where that is beyond it
        // (a box as large as the time box on a screen 1.5 times the layout's), as it is
        // drawn; the view says where it stands.
        gMoveMode = 3;
        middleDrag(box.x + 10, box.y + 10, 40, 30);
        const std::vector<int> dragged =
            keyword == "qlilogo" ? std::vector<int>{writtenIntegers("qlilogoxpos", 1)[0], writtenIntegers("qlilogoypos", 1)[0]}
                                 : writtenIntegers(keyword, 2);
        const std::vector<int> standing = {std::min(c.x + 40, kWidth - box.width - 2),
                                           std::min(c.y + 30, kHeight - box.height - 2)};
        EXPECT_EQ(standing, dragged) << "written where it was dragged, as the window shows it";
        EXPECT_EQ(standing, (std::vector<int>{box.x, box.y})) << "drawn where it was dragged";
        // A picture of the window's size shows the box where the window does (the data query
        // box goes with the next frame; the logo has no frame).
        if (c.kind != kBoxDataQuery && c.kind != kBoxLogo) {
            gDisplaySettings.outputimgsize = 0;
            SgiImage image;
            ASSERT_NO_FATAL_FAILURE(writePicture("box.rgb", &image));
            ASSERT_EQ(kWidth, image.width);
            const auto picturePixel = [&](int wx, int wy) {
                const unsigned p = image.pixels[static_cast<size_t>(wy) * image.width + wx] >> 8;
                return std::vector<int>{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                        static_cast<int>(p & 0xFF)};
            };
            EXPECT_TRUE(colourNear(picturePixel, standing[0], standing[1] + 10, kWhite)) << "the frame in the picture";
        }
    }
    allOff();
    std::copy(boxesBefore.begin(), boxesBefore.end(), gOverlayBoxes);
}
