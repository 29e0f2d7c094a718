// Screen dumps of a known picture in the main model window: every format decodes (with
// ImageMagick) to the window's size and colours, typed names, stereo pairs, a user size
// drawn off-screen, converters that fail, printing through a stand-in lp, and an output area
// swept with the real pointer (XTest).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "model/sgi_image.h"
#include "scatter/data_drawing.h"
#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "platform/fonts.h"
#include "platform/private_directory.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

// The names in a folder, sorted.
std::vector<std::string> namesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator at(folder, error), end; !error && at != end; at.increment(error))
        names.push_back(at->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

namespace fs = std::filesystem;

// The data line widths the frames drew with, and the picture itself.
std::vector<int> gDrawnLineWidths;
void drawQuarterNotingLineWidth(int windowId);

// The picture: a blue background with a red lower-left quarter.
void drawQuarter(int windowId) {
    const WindowRecord& record = *getWindowRecord(windowId);
    pushOverlayProjection(0.0f, static_cast<float>(record.width), 0.0f, static_cast<float>(record.height));
    setColorRgb(255, 0, 0);
    fillRect(0, 0, record.width / 2, record.height / 2);
    popOverlayProjection();
}

struct Decoded {
    int width = 0, height = 0;
    std::string rgb;  // top row first
    // The colour at x, y counted from the bottom-left corner.
    void at(int x, int y, int out[3]) const {
        size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(rgb[i + c]);
    }
};

std::string prefixOf(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    if (extension == ".rgb") return "sgi:";
    if (extension == ".jpg") return "jpeg:";
    return extension.substr(1) + ":";
}

// The picture of an image file through ImageMagick.
Decoded decode(const std::string& path, const std::string& scratch) {
    Decoded d;
    const std::string size = scratch + "/size.txt", raw = scratch + "/pixels.raw";
    std::string command = "identify -format '%w %h' " + prefixOf(path) + testsupport::quoted(path) + " > " +
                          testsupport::quoted(size) + " && convert " + prefixOf(path) + testsupport::quoted(path) +
                          " -depth 8 rgb:" + testsupport::quoted(raw);
    if (std::system(command.c_str()) != 0) return d;
    std::istringstream(testsupport::readAll(size)) >> d.width >> d.height;
    d.rgb = testsupport::readAll(raw);
    return d;
}

::testing::AssertionResult looksLikeTheWindow(const Decoded& d, int width, int height, int tolerance) {
    if (d.width != width || d.height != height)
        return ::testing::AssertionFailure() << "size " << d.width << " x " << d.height << ", expected " << width << " x " << height;
    if (d.rgb.size() != static_cast<size_t>(width) * height * 3) return ::testing::AssertionFailure() << "no pixels";
    const int red[3] = {255, 0, 0}, blue[3] = {0, 0, 200};
    const int points[4][2] = {{width / 8, height / 8}, {width * 3 / 8, height * 3 / 8}, {width * 7 / 8, height * 7 / 8},
                              {width * 7 / 8, height / 8}};
    for (int p = 0; p < 4; ++p) {
        int got[3];
        d.at(points[p][0], points[p][1], got);
        const int* want = p < 2 ? red : blue;
        for (int c = 0; c < 3; ++c) {
            if (std::abs(got[c] - want[c]) > tolerance)
                return ::testing::AssertionFailure() << "pixel " << points[p][0] << "," << points[p][1] << " is " << got[0]
                                                     << " " << got[1] << " " << got[2];
        }
    }
    return ::testing::AssertionSuccess();
}

// The main window's pixels as its last frame shows them (RGB, bottom row first).
std::vector<unsigned char> shownPixels() {
    const WindowRecord& record = *getWindowRecord(gMainWindowId);
    makeWindowCurrent(gMainWindowId);
    std::vector<unsigned char> pixels(static_cast<size_t>(record.width) * record.height * 3);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, record.width, record.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Types an answer ahead for the next prompt in the menu window: the characters, then Return.
void typeAhead(const std::string& answer) {
    PlatformWindow window = getWindowHandle(kMenuWindowId);
    if (!answer.empty()) platformInjectText(window, answer.c_str());
    platformInjectText(window, "\r");
}

// Whether typed characters are still waiting (a prompt would have taken them).
bool charactersLeft() {
    PlatformMessage message;
    while (platformPeekMessage(message, false)) {
        if (message.type == kMsgChar) return true;
        platformPeekMessage(message, true);
    }
    return false;
}

class ImageOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = scratch_.path();
        startDir_ = fs::current_path();
        ASSERT_TRUE(testsupport::openViewerWindows("320x240+40+60", "310x900+900+0"));
        savedTempDir_ = gTempDir;
        gTempDir = dir_;
        installOffscreenRendering();
        gBackgroundColors.background = RgbColor{0, 0, 200};
        setBackgroundColor(gMainWindowId, 0, 0, 200);
        gModelSettings.cursor3d = 1;
        gSceneLayers.draw[static_cast<int>(SceneLayer::Cursor3d)] = drawQuarter;
        gOutputSettings = OutputSettings();
        gDisplaySettings.outputimgsize = 0;
        gModelSettings.outputquality = 75;
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        for (int i = 0; i < 3; ++i) {
            redrawModelWindows(gMainWindowId);
            testsupport::drainMessages();
        }
    }
    void TearDown() override {
        gSceneLayers = SceneLayers();
        gSceneSwitches = SceneSwitches();
        gModelSettings.cursor3d = 0;
        gFrameHooks = FrameHooks();
        removeOutputTempDirectory();
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("QLIPRINTER");
        testsupport::closeViewerWindows();
        fs::current_path(startDir_);
        // The scratch directory goes with the test: later tests write their captures where
        // the temporary directory was before.
        gTempDir = savedTempDir_;
    }

    const WindowRecord& main() const { return *getWindowRecord(gMainWindowId); }

    // A stand-in program in dir/bin, first on PATH.
    void standIn(const std::string& name, const std::string& body) {
        fs::create_directories(dir_ + "/bin");
        const std::string path = dir_ + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0755);
        setenv("PATH", (dir_ + "/bin:" + savedPath_).c_str(), 1);
    }

    // Files of ours left beside the outputs.
    int leftovers() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().rfind(".quarry-", 0) == 0) ++count;
        }
        return count;
    }

    testsupport::ScratchDir scratch_;
    std::string dir_;
    std::string savedPath_;
    std::string savedTempDir_;
    fs::path startDir_;
};

TEST_F(ImageOutputTest, EveryFormatDecodesToTheWindowsSizeAndColours) {
    const struct {
        int format;
        const char* name;
        int tolerance;
    } cases[] = {{kFormatSgi, "shot.rgb", 0}, {kFormatTiff, "shot.tiff", 0}, {kFormatGif, "shot.gif", 0}, {kFormatJpeg, "shot.jpg", 40}};
    for (const auto& c : cases) {
        gDisplaySettings.outputformat = c.format;
        gOutputSettings.presetName = dir_ + "/" + c.name;
        outputImage();
        const std::string path = dir_ + "/" + c.name;
        ASSERT_TRUE(fs::exists(path)) << c.name;
        EXPECT_TRUE(looksLikeTheWindow(decode(path, dir_), main().width, main().height, c.tolerance)) << c.name;
        // An ordinary file of the user's, not the private temporary it was written into.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << c.name;
        EXPECT_TRUE(gOutputSettings.presetName.empty());
    }
    EXPECT_EQ(leftovers(), 0);
    // The capture and the converters' files stay in the program's own directory.
    ASSERT_NE(outputTempDirectory(), nullptr);
    EXPECT_EQ(namesInFolder(outputTempDirectory()->path()), std::vector<std::string>{kPlatformFolderMark})
        << "only the folder's mark stays";
}

TEST_F(ImageOutputTest, TypedNamesTakeTheFormatsExtensionOnceAndCancellingWritesNothing) {
    fs::current_path(dir_);
    gDisplaySettings.outputformat = kFormatTiff;
    typeAhead("pic");
    outputImage();
    EXPECT_TRUE(fs::exists(dir_ + "/pic.tiff"));
    // Typed with its extension: the extension once.
    typeAhead("other.tiff");
    outputImage();
    EXPECT_TRUE(fs::exists(dir_ + "/other.tiff"));
    EXPECT_FALSE(fs::exists(dir_ + "/other.tiff.tiff"));
    EXPECT_NE(std::string(repeatLastMessage() ? *repeatLastMessage() : "").find("Output saved to~\"other.tiff\""),
              std::string::npos);
    typeAhead("");
    outputImage();
    EXPECT_FALSE(charactersLeft()) << "the name was asked for";
    EXPECT_EQ(*repeatLastMessage(), "Output file cancelled");
    // A preset name without an image extension is refused and writes nothing.
    gOutputSettings.presetName = dir_ + "/notes.txt";
    outputImage();
    EXPECT_FALSE(fs::exists(dir_ + "/notes.txt"));
    EXPECT_NE(repeatLastMessage()->find("none~of the image extensions"), std::string::npos);
}

TEST_F(ImageOutputTest, JpegQualityRangeAndFormatNames) {
    gDisplaySettings.outputformat = kFormatTiff;
    onJpegQuality(50);
    EXPECT_EQ(gModelSettings.outputquality, 75);
    setOutputFormat(kFormatJpeg);
    EXPECT_EQ(*repeatLastMessage(), "JPEG selected as~output image format.");
    for (int refused : {24, 96}) {
        onJpegQuality(refused);
        EXPECT_EQ(gModelSettings.outputquality, 75) << refused;
    }
    for (int accepted : {25, 95}) {
        onJpegQuality(accepted);
        EXPECT_EQ(gModelSettings.outputquality, accepted);
    }
    EXPECT_STREQ(getOutputFormatName(85), "SGI rgb");
    EXPECT_STREQ(getOutputFormatName(3), "None");
    ImageSequence sequence;
    sequence.base = "anim";
    EXPECT_EQ(sequenceFileName(sequence, 1), "anim_1.jpg");
}

TEST_F(ImageOutputTest, AStereoPairIsTwoSgiFilesWhateverTheFormat) {
    gDisplaySettings.outputformat = kFormatJpeg;
    gOutputSettings.stereoPair = 1;
    gOutputSettings.presetName = dir_ + "/view.jpg";
    outputImage();
    EXPECT_FALSE(fs::exists(dir_ + "/view.jpg"));
    for (const char* name : {"view_l.rgb", "view_r.rgb"}) {
        Decoded d = decode(dir_ + "/" + name, dir_);
        EXPECT_EQ(d.width, main().width) << name;
        EXPECT_EQ(d.height, main().height) << name;
    }
    EXPECT_EQ(gOutputSettings.stereoPair, 0);
}

TEST_F(ImageOutputTest, AUserDefinedSizeIsDrawnOffscreen) {
    gDisplaySettings.outputformat = kFormatSgi;
    gDisplaySettings.outputimgsize = 2;
    gDisplaySettings.outputimgxsize = 500;
    gDisplaySettings.outputimgysize = 360;
    gOutputSettings.presetName = dir_ + "/large.rgb";
    outputImage();
    EXPECT_TRUE(looksLikeTheWindow(decode(dir_ + "/large.rgb", dir_), 500, 360, 0));
    EXPECT_EQ(isOffscreenRenderActive(), 0);
    // The window keeps its size.
    EXPECT_EQ(main().width, 320);
}

// A picture twice the window's size keeps the main title under its top edge, centred, where
// the window shows it; it is not left at its window row in the middle of the picture.
TEST_F(ImageOutputTest, ALargerPictureKeepsTheTitleUnderItsTopEdge) {
    gBackgroundColors.foreground = RgbColor{255, 255, 255};
    setMainAndSubTitles(1, 0, "TITLE TITLE", "");
    const int boxX = gOverlayBoxes[kBoxMainTitle].x, boxY = gOverlayBoxes[kBoxMainTitle].y;
    gDisplaySettings.outputformat = kFormatSgi;
    gDisplaySettings.outputimgsize = 2;
    gDisplaySettings.outputimgxsize = 2 * main().width;
    gDisplaySettings.outputimgysize = 2 * main().height;
    gOutputSettings.presetName = dir_ + "/titled.rgb";
    outputImage();
    const Decoded d = decode(dir_ + "/titled.rgb", dir_);
    ASSERT_EQ(d.width, 2 * main().width);
    ASSERT_EQ(d.height, 2 * main().height);
    // White text pixels by band of rows (from the bottom) and by half of the picture.
    auto whiteIn = [&](int y0, int y1, int x0, int x1) {
        int count = 0, c[3];
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                d.at(x, y, c);
                count += c[0] > 200 && c[1] > 200 && c[2] > 200 ? 1 : 0;
            }
        }
        return count;
    };
    const int top = d.height - (main().height - boxY) - 10;
    EXPECT_GT(whiteIn(top, d.height, d.width / 4, d.width * 3 / 4), 20) << "the title under the top edge";
    EXPECT_EQ(whiteIn(0, top, 0, d.width), 0) << "no title lower down";
    // The window keeps its title where it was.
    EXPECT_EQ(gOverlayBoxes[kBoxMainTitle].x, boxX);
    EXPECT_EQ(gOverlayBoxes[kBoxMainTitle].y, boxY);
    setMainAndSubTitles(1, 0, "", "");
}

// The titles' boxes keep their places, sizes and pixels through any number of rescales of
// the boxes (a model or a data set loaded), on any screen, in the window and while a larger
// picture is drawn.
TEST_F(ImageOutputTest, TitlesKeepTheirPlacesThroughARescaleOfTheBoxes) {
    setMainAndSubTitles(1, 1, "MAIN TITLE", "SUB TITLE");
    const OverlayBox mainBox = gOverlayBoxes[kBoxMainTitle], subBox = gOverlayBoxes[kBoxSubTitle];
    ASSERT_GT(mainBox.y, main().height / 2);
    redrawModelWindows(gMainWindowId);
    const std::vector<unsigned char> before = shownPixels();
    for (int round = 1; round <= 3; ++round) {
        rescaleOverlayBoxes();
        for (const auto& [was, kind] : {std::pair{mainBox, kBoxMainTitle}, std::pair{subBox, kBoxSubTitle}}) {
            const OverlayBox& now = gOverlayBoxes[kind];
            EXPECT_EQ(now.x, was.x) << kind << " after rescale " << round;
            EXPECT_EQ(now.y, was.y) << kind << " after rescale " << round;
            EXPECT_EQ(now.width, was.width) << kind << " after rescale " << round;
            EXPECT_EQ(now.height, was.height) << kind << " after rescale " << round;
            EXPECT_EQ(now.visible, 1) << kind;
        }
    }
    redrawModelWindows(gMainWindowId);
    EXPECT_EQ(shownPixels(), before) << "the window shows the titles as before";
    // Laid out for a picture twice the window's size, a rescale keeps them where the picture
    // has them; afterwards they are where the window has them.
    WindowRecord& record = *getWindowRecord(gMainWindowId);
    const int width = record.width, height = record.height;
    record.width = 2 * width;
    record.height = 2 * height;
    {
        const TitlesForPicture titles(width, height, 1);
        const int pictureY = gOverlayBoxes[kBoxMainTitle].y;
        EXPECT_GT(pictureY, height) << "under the picture's top edge";
        rescaleOverlayBoxes();
        EXPECT_EQ(gOverlayBoxes[kBoxMainTitle].y, pictureY);
    }
    record.width = width;
    record.height = height;
    rescaleOverlayBoxes();
    EXPECT_EQ(gOverlayBoxes[kBoxMainTitle].x, mainBox.x);
    EXPECT_EQ(gOverlayBoxes[kBoxMainTitle].y, mainBox.y);
    EXPECT_EQ(gOverlayBoxes[kBoxSubTitle].y, subBox.y);
    setMainAndSubTitles(1, 1, "", "");
}

// A picture more than 2000 pixels wide is drawn in fonts twice the window's: its titles are
// laid out again in them, the main title under the top edge and the sub title under it,
// apart, as the window has them.
TEST_F(ImageOutputTest, TheTitlesOfAWidePictureStayUnderItsTopEdgeAndApart) {
    gBackgroundColors.foreground = RgbColor{255, 255, 255};
    setMainAndSubTitles(1, 1, "demo.3grd", "Porosity (fraction)");
    gDisplaySettings.outputformat = kFormatSgi;
    gDisplaySettings.outputimgsize = 2;
    gDisplaySettings.outputimgxsize = 8192;
    gDisplaySettings.outputimgysize = 2048;
    gOutputSettings.presetName = dir_ + "/wide.rgb";
    outputImage();
    const Decoded d = decode(dir_ + "/wide.rgb", dir_);
    ASSERT_EQ(d.width, 8192);
    ASSERT_EQ(d.height, 2048);
    // The rows (from the top) that hold white title pixels.
    std::vector<int> rows;
    for (int row = 0; row < d.height / 2; ++row) {
        const int y = d.height - 1 - row;
        int c[3];
        for (int x = d.width / 4; x < d.width * 3 / 4; ++x) {
            d.at(x, y, c);
            if (c[0] > 200 && c[1] > 200 && c[2] > 200) {
                rows.push_back(row);
                break;
            }
        }
    }
    ASSERT_FALSE(rows.empty()) << "the titles are drawn";
    EXPECT_GT(rows.front(), 0) << "the main title's top is under the picture's top edge";
    // Two bands of text rows, the main title's and the sub title's, with rows between them.
    int gaps = 0;
    for (size_t i = 1; i < rows.size(); ++i) gaps += rows[i] > rows[i - 1] + 1 ? 1 : 0;
    EXPECT_EQ(gaps, 1) << "rows " << rows.front() << " to " << rows.back();
    // The window keeps its titles.
    EXPECT_EQ(gTitles[0].y1, gOverlayBoxes[kBoxMainTitle].y + gOverlayBoxes[kBoxMainTitle].height);
    EXPECT_LT(gOverlayBoxes[kBoxMainTitle].y, main().height);
    setMainAndSubTitles(1, 1, "", "");
}

TEST_F(ImageOutputTest, AFailingConverterLeavesTheOldTarget) {
    const std::string target = dir_ + "/kept.gif";
    std::ofstream(target) << "old picture";
    for (const char* body : {"exit 1\n", "exit 0\n"}) {
        standIn("convert", body);
        gDisplaySettings.outputformat = kFormatGif;
        gOutputSettings.presetName = target;
        outputImage();
        EXPECT_EQ(testsupport::readAll(target), "old picture") << body;
        EXPECT_NE(repeatLastMessage()->find("Failed to create~"), std::string::npos) << body;
        EXPECT_EQ(leftovers(), 0) << body;
    }
    // A missing converter is named before anything is captured.
    setenv("PATH", (dir_ + "/empty").c_str(), 1);
    gOutputSettings.presetName = target;
    outputImage();
    EXPECT_EQ(*repeatLastMessage(), "Error: \"convert\" program not~found, and is required for~gif output.");
}

TEST_F(ImageOutputTest, PrintingHandsLpAPngOfThePicturesSize) {
    const std::string record = dir_ + "/lp-arguments.txt";
    standIn("lp", "for a in \"$@\"; do echo \"$a\"; done > '" + record + "'\nfor a in \"$@\"; do last=$a; done\ncp \"$last\" '" +
                      dir_ + "/printed.png'\n");
    setenv("QLIPRINTER", "office", 1);
    gOutputSettings.toFile = 0;
    gOutputSettings.toPrinter = 1;
    outputImage();
    const std::string arguments = testsupport::readAll(record);
    EXPECT_EQ(arguments.rfind("-d\noffice\n-t\nQuarry: Printing Screen Image\n", 0), 0u) << arguments;
    EXPECT_TRUE(looksLikeTheWindow(decode(dir_ + "/printed.png", dir_), main().width, main().height, 0));
    // Printer-only output leaves no file of its own.
    EXPECT_EQ(leftovers(), 0);
    EXPECT_EQ(namesInFolder(outputTempDirectory()->path()), std::vector<std::string>{kPlatformFolderMark})
        << "only the folder's mark stays";
    // Without lp: a clear message, in the box and once on standard error.
    setenv("PATH", (dir_ + "/empty").c_str(), 1);
    testing::internal::CaptureStderr();
    outputImage();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(repeatLastMessage()->find("\"lp\" program not~found"), std::string::npos);
    const std::string line = "quarry: Error: \"lp\" program not found, and is required for printing.\n";
    EXPECT_EQ(errors.find(line), errors.rfind(line)) << "said once: " << errors;
    EXPECT_NE(errors.find(line), std::string::npos) << "expected on standard error: " << line << "got: " << errors;
}

// A printed picture draws the data lines one pixel wider than the screen does, and the
// screen keeps its width afterwards.
TEST_F(ImageOutputTest, PrintingDrawsDataLinesOnePixelWider) {
    standIn("lp", "exit 0\n");
    gSceneLayers.draw[static_cast<int>(SceneLayer::Cursor3d)] = drawQuarterNotingLineWidth;
    gOutputSettings.toFile = 0;
    gOutputSettings.toPrinter = 1;
    gDrawnLineWidths.clear();
    redrawModelWindows(gMainWindowId);
    testsupport::drainMessages();
    ASSERT_FALSE(gDrawnLineWidths.empty());
    EXPECT_EQ(gDrawnLineWidths.back(), 1) << "on screen";
    gDrawnLineWidths.clear();
    outputImage();
    // The printed frame draws with 2; any frame drawn for the screen around it with 1.
    EXPECT_EQ(std::count(gDrawnLineWidths.begin(), gDrawnLineWidths.end(), 2), 1);
    EXPECT_EQ(std::count(gDrawnLineWidths.begin(), gDrawnLineWidths.end(), 1) + 1,
              static_cast<long>(gDrawnLineWidths.size()));
    EXPECT_EQ(gDataDraw.lineWidth, 1) << "the screen's width is back after printing";
}

void drawQuarterNotingLineWidth(int windowId) {
    gDrawnLineWidths.push_back(gDataDraw.lineWidth);
    drawQuarter(windowId);
}

// What the frames drawn for a picture had: the four line widths and the font set.
struct FrameNote {
    int axes, rotationAxes, labels, dataLines, fontSet;
};
std::vector<FrameNote> gFrameNotes;
void drawQuarterNotingWidthsAndFonts(int windowId) {
    gFrameNotes.push_back(FrameNote{gModelSettings.axespixwid, gRotationAxesLineWidth, gModelSettings.axeslabpixwid,
                                    gDataDraw.lineWidth, gFonts.largeSet});
    drawQuarter(windowId);
}

// How many pixels of a written picture differ from the screen's (rows top-down, 0xRRGGBB) by
// more than tolerance in a colour.
long differingFromScreen(const Decoded& d, const std::vector<unsigned>& screen, int tolerance) {
    long count = 0;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const unsigned p = screen[static_cast<size_t>(y) * d.width + x];
            const int want[3] = {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
            const size_t i = (static_cast<size_t>(y) * d.width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(static_cast<unsigned char>(d.rgb[i + c]) - want[c]) > tolerance) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

// Fills a square into the main window's front buffer over the frame on show, as a pick's
// mark or box is drawn between frames.
void markFrontBuffer(int x, int y, int size) {
    makeWindowCurrent(gMainWindowId);
    const WindowRecord& record = *getWindowRecord(gMainWindowId);
    const int previous = switchToFrontBuffer(gMainWindowId, 1);
    pushOverlayProjection(0.0f, static_cast<float>(record.width), 0.0f, static_cast<float>(record.height));
    setColorRgb(0, 255, 0);
    fillRect(x, y, x + size, y + size);
    popOverlayProjection();
    glFlush();
    restoreDrawBuffer(gMainWindowId, previous);
}

}  // namespace

// At the window's own size the picture written is the window as drawn, read back and never
// drawn again: what was drawn over the frame since (a mark in the front buffer, as the data
// query box is) is in it, the title keeps the window's own font in a window under 800 pixels
// wide, and the file equals X's own image of the window. No frame is drawn for it.
TEST_F(ImageOutputTest, ADumpAtTheWindowsSizeIsTheWindowAsDrawn) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    gBackgroundColors.foreground = RgbColor{255, 255, 255};
    setMainAndSubTitles(1, 0, "TITLE IN THE WINDOW", "");
    redrawModelWindows(gMainWindowId);
    testsupport::drainMessages();
    markFrontBuffer(220, 40, 30);
    testsupport::XTestDriver::pause(200);
    // The window is at 40, 60 from the screen's top left.
    const std::vector<unsigned> window = user.readScreen(40, 60, main().width, main().height);
    gDisplaySettings.outputformat = kFormatSgi;
    gOutputSettings.presetName = dir_ + "/drawn.rgb";
    gSceneLayers.draw[static_cast<int>(SceneLayer::Cursor3d)] = drawQuarterNotingLineWidth;
    gDrawnLineWidths.clear();
    outputImage();
    EXPECT_TRUE(gDrawnLineWidths.empty()) << "the scene was drawn again for the picture";
    const Decoded d = decode(dir_ + "/drawn.rgb", dir_);
    ASSERT_EQ(d.width, main().width);
    ASSERT_EQ(d.height, main().height);
    int colour[3];
    d.at(235, 55, colour);
    EXPECT_EQ(colour[1], 255) << "the mark drawn over the frame is in the picture";
    EXPECT_EQ(colour[0], 0);
    EXPECT_EQ(differingFromScreen(d, window, 2), 0) << "pixels differing from the window";
    // The window itself is as it was.
    EXPECT_EQ(user.readScreen(40, 60, main().width, main().height), window);
    setMainAndSubTitles(1, 0, "", "");
}

// A partial image is the swept area of the window as drawn; when the output ends the window
// shows its picture again in place of the area's outline over a cleared window, and the
// status box still says where the image was saved.
TEST_F(ImageOutputTest, APartialImageIsTheAreaShownAndTheWindowShowsItsPictureAfter) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    markFrontBuffer(100, 90, 20);
    testsupport::XTestDriver::pause(200);
    const std::vector<unsigned> before = user.readScreen(40, 60, main().width, main().height);
    gDisplaySettings.outputformat = kFormatSgi;
    OutputSettings& o = gOutputSettings;
    o.partial = 1;
    // Window pixels x 60..220, y 80..200 from the bottom-left.
    o.area[0] = main().x + 60;
    o.area[1] = main().x + 220;
    o.area[2] = main().y + 80;
    o.area[3] = main().y + 200;
    o.presetName = dir_ + "/area.rgb";
    outputImage();
    const Decoded d = decode(dir_ + "/area.rgb", dir_);
    ASSERT_EQ(d.width, 160);
    ASSERT_EQ(d.height, 120);
    // The area in the window's rows top-down: 240 - 200 = 40 .. 160.
    std::vector<unsigned> area;
    for (int y = 40; y < 160; ++y)
        for (int x = 60; x < 220; ++x) area.push_back(before[static_cast<size_t>(y) * main().width + x]);
    EXPECT_EQ(differingFromScreen(d, area, 2), 0) << "pixels of the area differing from the window";
    testsupport::XTestDriver::pause(200);
    const std::vector<unsigned> after = user.readScreen(40, 60, main().width, main().height);
    const unsigned quarter = after[static_cast<size_t>(200) * main().width + 40] & 0xFFFFFFu;
    const unsigned background = after[static_cast<size_t>(20) * main().width + 280] & 0xFFFFFFu;
    EXPECT_EQ(quarter, 0xFF0000u) << "the red quarter is on show again";
    EXPECT_EQ(background, 0x0000C8u) << "the background is on show again";
    // What was saved is still said once the window shows its picture again.
    EXPECT_EQ("Output saved to~\"area.rgb\"", shownMessageText());
    o.partial = 0;
}

// " Maximum allowed" draws the two axes line widths, the axis-label width and the data line
// width one pixel wider, and the screen keeps its widths; a picture drawn at its size takes
// the font set of its width: the small set up to 800 pixels, the window's own set above, and
// the picture set above 2000 when it has room for the window's layout twice over.
TEST_F(ImageOutputTest, PicturesDrawnAtTheirSizeTakeTheirLineWidthsAndFontSet) {
    gSceneLayers.draw[static_cast<int>(SceneLayer::Cursor3d)] = drawQuarterNotingWidthsAndFonts;
    gDisplaySettings.outputformat = kFormatSgi;
    setAxesLineWidth(1);
    gModelSettings.axeslabpixwid = 1;
    gDataDraw.lineWidth = 1;
    // Above 800 pixels a picture takes the window's own set: the large one, or the small one
    // on a screen up to 768 pixels high.
    const int windowSet = chooseLargeFontSet(-1, platformDisplayHeight());
    const struct {
        int mode, width, height;
        int wider;  // lines one pixel wider
        int fontSet;
    } cases[] = {
        {1, 0, 0, 1, -1},  // the maximum: its width decides the set
        {2, 700, 300, 0, 0},
        {2, 801, 300, 0, windowSet},
        {2, 2000, 300, 0, windowSet},
        // More than 2000 wide takes the picture set when the picture is at least twice the
        // window's size both ways (the window is 320 x 240), and the window's set otherwise.
        {2, 2001, 480, 0, 2},
        {2, 2001, 479, 0, windowSet},
    };
    for (const auto& c : cases) {
        gDisplaySettings.outputimgsize = c.mode;
        gDisplaySettings.outputimgxsize = c.width;
        gDisplaySettings.outputimgysize = c.height;
        gOutputSettings.presetName = dir_ + "/sized.rgb";
        gFrameNotes.clear();
        outputImage();
        int width = 0, height = 0;
        ASSERT_EQ(sizeofimage(dir_ + "/sized.rgb", &width, &height), 1) << c.mode << " " << c.width;
        ASSERT_EQ(gFrameNotes.size(), 1u) << c.mode << " " << c.width;
        const FrameNote& n = gFrameNotes[0];
        EXPECT_EQ(n.axes, 1 + c.wider) << c.mode << " " << c.width;
        EXPECT_EQ(n.rotationAxes, 2 + c.wider) << c.mode << " " << c.width;
        EXPECT_EQ(n.labels, 1 + c.wider) << c.mode << " " << c.width;
        EXPECT_EQ(n.dataLines, 1 + c.wider) << c.mode << " " << c.width;
        EXPECT_EQ(n.fontSet, c.fontSet >= 0 ? c.fontSet : pictureFontSet(width, height)) << c.mode << " " << c.width;
        if (c.mode == 2) {
            EXPECT_EQ(width, c.width);
        }
        EXPECT_EQ(gModelSettings.axespixwid, 1);
        EXPECT_EQ(gRotationAxesLineWidth, 2);
        EXPECT_EQ(gModelSettings.axeslabpixwid, 1);
        EXPECT_EQ(gDataDraw.lineWidth, 1);
    }
    gDisplaySettings.outputimgsize = 0;
}

// " Sweep area" as a user sweeps it with the real pointer (XTest): after the button the left
// button is pressed in the model window and dragged; the band shows over the picture (which
// stays), the swept rectangle becomes the output area with " Partial image" selected, and the
// output holds that part of the picture alone. " Clear box" gives the whole window back.
TEST_F(ImageOutputTest, ASweptAreaIsThePartOfThePictureWritten) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    // The OUTPUT menu's box entries answer with SV_DISABLE_SENSITIVITY set.
    setenv("SV_DISABLE_SENSITIVITY", "1", 1);
    const SceneHooks savedHooks = gSceneHooks;
    testsupport::openMenuSystem();
    initMenu(0, 0);
    constexpr int kOutputMenu = 9;
    ASSERT_TRUE(testsupport::showMenuAfresh(kOutputMenu));
    gDisplaySettings.outputformat = kFormatSgi;
    // The menu window (310 x 900 at x 900) shows the 1024 design rows in 900 pixels: the key
    // box of a button at design (55, y) lies at screen (938, 899 - (y - 10) * 900 / 1024).
    auto clickButton = [&](int designY) {
        user.moveTo(900 + 55 - 17, 899 - (designY - 10) * 900 / 1024);
        user.click(1);
    };
    auto pixel = [&](int x, int y) { return user.readScreen(x, y, 1, 1).at(0) & 0xFFFFFFu; };
    // The window (320 x 240 at 40, 60): press at its pixel (60, 40) from the top-left, release
    // at (220, 160); in pixels from the bottom-left the area is x 60..220, y 80..200.
    bool asked = false, band = false;
    unsigned inside = 0;
    testsupport::runMainLoopWithUser([&] {
        clickButton(338);
        asked = testsupport::waitUntil([] { return shownMessageText().find("sweep out") != std::string::npos; },
                                       testsupport::kStepWaitMs);
        user.moveTo(100, 100);
        user.press(1);
        user.glideTo(260, 220);
        // The left edge of the band: blue inverted where the band runs.
        band = testsupport::waitUntil(
            [&] {
                for (int x = 98; x <= 102; ++x)
                    if (pixel(x, 160) == 0xFFFF37u) return true;
                return false;
            },
            testsupport::kStepWaitMs);
        inside = pixel(140, 200);
        user.release(1);
        testsupport::waitUntil([] { return gOutputSettings.partial == 1; }, testsupport::kStepWaitMs);
    });
    EXPECT_TRUE(asked) << shownMessageText();
    EXPECT_TRUE(band) << "the band is drawn over the picture";
    EXPECT_EQ(inside, 0xFF0000u) << "the picture shows inside the band";
    ASSERT_EQ(gOutputSettings.partial, 1) << shownMessageText();
    const int* area = gOutputSettings.area;
    EXPECT_EQ(area[0] - main().x, 60);
    EXPECT_EQ(area[1] - area[0], 160);
    EXPECT_EQ(area[2] - main().y, 80);
    EXPECT_EQ(area[3] - area[2], 120);
    EXPECT_EQ(gMenuPanels[kOutputMenu].radios[1].selected, 1) << "\" Partial image\" selected";

    gOutputSettings.presetName = dir_ + "/part.rgb";
    outputImage();
    const Decoded part = decode(dir_ + "/part.rgb", dir_);
    ASSERT_EQ(part.width, 160);
    ASSERT_EQ(part.height, 120);
    int colour[3];
    part.at(20, 10, colour);  // window (80, 90): the red quarter
    EXPECT_EQ(colour[0], 255);
    EXPECT_EQ(colour[2], 0);
    part.at(140, 100, colour);  // window (200, 180): background
    EXPECT_EQ(colour[0], 0);
    EXPECT_EQ(colour[2], 200);

    testsupport::runMainLoopWithUser([&] { clickButton(306); });
    EXPECT_EQ(gOutputSettings.partial, 0);
    EXPECT_EQ(gOutputSettings.area[1] - gOutputSettings.area[0], main().width);
    EXPECT_EQ(gMenuPanels[kOutputMenu].radios[0].selected, 1) << "\" Entire image\" selected";
    unsetenv("SV_DISABLE_SENSITIVITY");
    testsupport::closeMenusAndViewerWindows();
    gSceneHooks = savedHooks;
}
