// Annotation over a generated faces model on screen: a planar sheet above and below the
// model seen from above and below, its line width from QLI_DEFAULT_LINE_WIDTH, and the drape
// on one zone; the messages of the refused commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "annotation/annotation_device.h"
#include "data/input_file.h"
#include "support/gl_window_fixture.h"
#include "support/line_coverage.h"
#include "support/list_windows.h"
#include "support/xtest_driver.h"
#include "tests/viewer/loading_support.h"
#include "tools/lib/annotation_writer.h"
#include "color/color_tables.h"
#include "viewer/color_editor/color_commands.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/drape_images.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/vrml_output.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

constexpr int kSize = 200;

class AnnotationDisplayTest : public loading_test::LoadingTest {
protected:
    void SetUp() override {
        loading_test::LoadingTest::SetUp();
        setenv("QLI_DEFAULT_LINE_WIDTH", "0.02", 1);
        ASSERT_TRUE(testsupport::openViewerWindows("400x400+40+40", "310x900+900+0"));
        installOffscreenRendering();
        installDrapeImages();
        installPlanarAnnotation();
        makeWindowCurrent(gMainWindowId);
    }
    void TearDown() override {
        clearPlanarAnnotation();
        gAnnotationDevice.shareGlyphs = true;
        freeDrapedImages();
        gDrapeHooks = DrapeHooks();
        gSceneLayers = SceneLayers();
        gFrameHooks = FrameHooks();
        gFacesDisplaySettings = FacesDisplaySettings();
        gDisplaySettings = DisplaySettings();
        unsetenv("QLI_DEFAULT_LINE_WIDTH");
        removeOutputTempDirectory();
        testsupport::closeViewerWindows();
        loading_test::LoadingTest::TearDown();
    }

    void loadModel(int32_t zUnits = 8) {
        FacesFileDescription d;
        d.zUnits = zUnits;
        d.zones = 2;
        d.columns = 6;
        d.rows = 5;
        writeFaces("model.faces", d);
        makeCycle({"model.faces"});
        int error = 0;
        ASSERT_EQ(loadModelFile("model.faces", 1, &error), 1);
        setupModelRanges(1, 0);
        look(90.0f);
    }
    void look(float inclination) {
        WindowRecord& main = *getWindowRecord(gMainWindowId);
        main.inclination = inclination;
        main.azimuth = 0.0f;
        setDisplayListRebuild(-1, 1);
    }

    // An annotation file over the model's box: colour 1 is red.
    std::string writeAnnotation(const std::string& name, const std::vector<std::string>& body) {
        tools::AnnotationFileBuilder file;
        file.attribute("version_of_attributes", "8.0").attribute("color_def", "1: 255/0/0").attribute("color_def", "2: 0/0/255");
        for (const std::string& line : body) file.line(line);
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(file.write(path));
        return path;
    }

    // The picture drawn off-screen at 200 x 200: red, green, blue per pixel, top row first.
    std::vector<unsigned char> render() {
        std::string why;
        EXPECT_EQ(renderAtImageSize(kSize, kSize, &why), 1) << why;
        std::vector<unsigned char> rgba;
        EXPECT_EQ(readOffscreenRender(0, 0, kSize, kSize, &rgba), kSize * kSize);
        endOffscreenCapture();
        return rgba;
    }
    static bool red(const std::vector<unsigned char>& rgba, int x, int y) {
        const size_t i = 4 * (static_cast<size_t>(y) * kSize + x);
        return i + 2 < rgba.size() && rgba[i] > 180 && rgba[i + 1] < 80 && rgba[i + 2] < 80;
    }
    // Red pixels in one column, and the run they form.
    static int redInColumn(const std::vector<unsigned char>& rgba, int x) {
        int count = 0;
        for (int y = 0; y < kSize; ++y) count += red(rgba, x, y) ? 1 : 0;
        return count;
    }
    // The mean row of the red pixels (-1 without any) and their count.
    static double meanRedRow(const std::vector<unsigned char>& rgba, int* count) {
        double sum = 0;
        *count = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (!red(rgba, x, y)) continue;
                sum += y;
                ++*count;
            }
        }
        return *count > 0 ? sum / *count : -1.0;
    }
    // A line across the loaded model on the top sheet, seen obliquely from the south so that
    // its height shows as its row in the picture: the mean row, its red pixels in count.
    double topSheetRow(int* count) {
        const std::string path = writeAnnotation("line.ann", {"SRFLNE", "100 500", "900 500"});
        EXPECT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
        look(30.0f);
        return meanRedRow(render(), count);
    }
    static int redIn(const std::vector<unsigned char>& rgba) {
        int count = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) count += red(rgba, x, y) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(AnnotationDisplayTest, ALineShowsAboveTheTopAndBelowTheBottomTwoPixelsWide) {
    loadModel();
    // An unstyled line across the middle of the model, west to east.
    const std::string path = writeAnnotation("line.ann", {"SRFLNE", "100 500", "900 500"});
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
    EXPECT_EQ(gDisplaySettings.annotation, 1);
    EXPECT_EQ(gDisplaySettings.annpos, 0);

    std::vector<unsigned char> top = render();
    ASSERT_FALSE(gAnnotationDevice.lines.empty());
    EXPECT_EQ(gAnnotationDevice.lines.front().pixelWidth, 2);
    // Seen from above, a horizontal band two pixels high across the centre columns.
    for (int x : {70, 100, 130}) EXPECT_EQ(redInColumn(top, x), 2) << "column " << x;
    EXPECT_EQ(redInColumn(top, 5), 0) << "the line ends inside the model";

    // Below the model: hidden from above, seen from below.
    gDisplaySettings.annpos = 1;
    EXPECT_EQ(redIn(render()), 0);
    look(-90.0f);
    EXPECT_GT(redIn(render()), 100);
    // Both sheets: seen from either side.
    gDisplaySettings.annpos = 2;
    EXPECT_GT(redIn(render()), 100);
    look(90.0f);
    EXPECT_GT(redIn(render()), 100);
    // Off.
    gDisplaySettings.annotation = 0;
    EXPECT_EQ(redIn(render()), 0);
}

// QLI_DEFAULT_LINE_WIDTH decides the pixel width of an unstyled line: up to 0.01 one pixel,
// up to 0.02 two, up to 0.03 three, above four. The line is smoothed like every scene line, so
// a row it half covers is half red over the model's top: its share of red against that
// surface, summed down a column, is the width in pixels (a 4-pixel line centred on a row
// shows three full rows and two half ones, not three).
TEST_F(AnnotationDisplayTest, TheDefaultLineWidthGivesThePixelWidthOnScreen) {
    loadModel();
    const struct {
        const char* width;
        int pixels;
    } cases[] = {{"0.01", 1}, {"0.02", 2}, {"0.03", 3}, {"0.04", 4}, {"0.2", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        setenv("QLI_DEFAULT_LINE_WIDTH", c.width, 1);
        clearPlanarAnnotation();
        gDisplaySettings.annotation = 0;
        const std::string path = writeAnnotation(std::string("w") + c.width + ".ann", {"SRFLNE", "100 500", "900 500"});
        ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
        const std::vector<unsigned char> picture = render();
        ASSERT_FALSE(gAnnotationDevice.lines.empty());
        EXPECT_EQ(gAnnotationDevice.lines.front().pixelWidth, c.pixels);
        for (int x : {70, 130}) {
            const double coverage = testsupport::lineCoverage(
                [&](int y) {
                    const unsigned char* p = &picture[4 * (static_cast<size_t>(y) * kSize + x)];
                    return testsupport::PixelColour{double(p[0]), double(p[1]), double(p[2])};
                },
                kSize, {255, 0, 0});
            EXPECT_NEAR(coverage, c.pixels, 0.1) << "column " << x;
        }
    }
}

// " Reverse black/white" reaches the annotation: on a white background its colour 1 is
// drawn in the contrast grey (black) instead of the file's red, and the shown file is read
// again (here it has moved its line meanwhile). Switched off, the red comes back.
TEST_F(AnnotationDisplayTest, ReverseBlackWhiteTurnsColourOneBlackAndReadsTheFileAgain) {
    // As start-up does: the colour tables, then the program's hooks with the background handler.
    initSceneColorTables();
    installProgramHooks();
    loadModel();
    const std::string path = writeAnnotation("line.ann", {"SRFLNE", "100 500", "900 500"});
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
    const auto blackRows = [](const std::vector<unsigned char>& rgba, int x) {
        std::vector<int> rows;
        for (int y = 0; y < kSize; ++y) {
            const size_t i = 4 * (static_cast<size_t>(y) * kSize + x);
            if (rgba[i] < 40 && rgba[i + 1] < 40 && rgba[i + 2] < 40) rows.push_back(y);
        }
        return rows;
    };
    std::vector<unsigned char> before = render();
    ASSERT_EQ(redInColumn(before, 100), 2);
    int redRows = 0;
    const double redRow = meanRedRow(before, &redRows);

    writeAnnotation("line.ann", {"SRFLNE", "100 700", "900 700"});
    onReverseBlackWhite(1);
    EXPECT_EQ(gBackgroundColors.background, (RgbColor{255, 255, 255}));
    EXPECT_EQ(gAnnotationColors.foregroundGrey, 0);
    const std::vector<unsigned char> reversed = render();
    EXPECT_EQ(redIn(reversed), 0) << "colour 1 is no longer the file's red";
    const std::vector<int> rows = blackRows(reversed, 100);
    ASSERT_FALSE(rows.empty()) << "the line in black";
    EXPECT_LE(rows.back() - rows.front(), 2) << "one thin line";
    EXPECT_GT(std::abs(rows[0] - redRow), 10.0) << "the line where the file now has it: the file was read again";

    onReverseBlackWhite(0);
    EXPECT_EQ(gBackgroundColors.background, (RgbColor{0, 0, 0}));
    const std::vector<unsigned char> after = render();
    EXPECT_GT(redInColumn(after, 100), 0) << "red again on black";
}

TEST_F(AnnotationDisplayTest, TheSheetFollowsTheZSlicesWhenAsked) {
    loadModel();
    int atTop = 0;
    const double topRow = topSheetRow(&atTop);
    ASSERT_GT(atTop, 20);
    // The upper Z slice at the model's centre: the sheet goes down with it, lower in the
    // picture (rows count from the top of the picture read back bottom first) or hidden.
    const double savedUpper = gGridCut.upper[2];
    gGridCut.upper[2] = 0.0;
    gDisplaySettings.annfollowz = 1;
    int atSlice = 0;
    const double sliceRow = meanRedRow(render(), &atSlice);
    EXPECT_TRUE(atSlice == 0 || std::fabs(sliceRow - topRow) > 3.0) << topRow << " " << sliceRow;
    // Not following: back at the top whatever the slice.
    gDisplaySettings.annfollowz = 0;
    int again = 0;
    EXPECT_NEAR(meanRedRow(render(), &again), topRow, 0.5);
    EXPECT_EQ(again, atTop);
    gGridCut.upper[2] = savedUpper;
}

TEST_F(AnnotationDisplayTest, OnADepthModelTheTopSheetFollowsTheShallowSlice) {
    loadModel(8 | 0x1000);
    ASSERT_TRUE(isDepthZUnit());
    int atTop = 0;
    const double topRow = topSheetRow(&atTop);
    ASSERT_GT(atTop, 20);
    gDisplaySettings.annfollowz = 1;
    // Depth grows downward: the deep (upper) slice cut to the centre leaves the top where it
    // was, and the sheet with it.
    const double savedLower = gGridCut.lower[2], savedUpper = gGridCut.upper[2];
    gGridCut.upper[2] = 0.0;
    int deepCut = 0;
    EXPECT_NEAR(meanRedRow(render(), &deepCut), topRow, 0.5) << "the sheet stays on the model's top";
    EXPECT_EQ(deepCut, atTop);
    // The shallow (lower) slice cut to the centre takes the model's top down: the sheet follows.
    gGridCut.upper[2] = savedUpper;
    gGridCut.lower[2] = 0.0;
    int shallowCut = 0;
    const double sliceRow = meanRedRow(render(), &shallowCut);
    EXPECT_TRUE(shallowCut == 0 || std::fabs(sliceRow - topRow) > 3.0) << topRow << " " << sliceRow;
    gGridCut.lower[2] = savedLower;
}

TEST_F(AnnotationDisplayTest, TheSameFileAgainIsAlreadyLoadedAndABrokenOneIsRefused) {
    loadModel();
    const std::string path = writeAnnotation("line.ann", {"SRFLNE", "100 500", "900 500"});
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
    const std::string relative = "line.ann";
    EXPECT_EQ(loadSecondaryAnnotation(relative, 1), 1) << "the same canonical path";
    EXPECT_EQ(loadSecondaryAnnotation("LINE.ANN", 1), 2) << "another name is another file";
    EXPECT_EQ(slot(3), "Error opening \"LINE.ANN\"");
    EXPECT_EQ(isAnnotationFileLoaded(), 0);
}

// Commands the reader skips are said when the file is loaded: how many, and the line of the
// first; the rest of the file is still shown.
TEST_F(AnnotationDisplayTest, SkippedCommandsAreCountedWithTheLineOfTheFirst) {
    loadModel();
    const std::string path = writeAnnotation("bad.ann", {"SETPEN", "SRFLNE", "100 500", "900 500", "SETCHR 1 x"});
    const std::string text = loading_test::readText(path);
    const size_t at = text.find("\nSETPEN\n");
    ASSERT_NE(at, std::string::npos);
    const long line = 2 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
    EXPECT_EQ(slot(3), "Warning: 2 problem(s) in~\"bad.ann\" skipped,~the first at line " + std::to_string(line) + ".");
    EXPECT_GT(redIn(render()), 0) << "the line is drawn";

    // A sound file says nothing.
    clearMessages();
    const std::string good = writeAnnotation("good.ann", {"SRFLNE", "100 500", "900 500"});
    ASSERT_EQ(loadSecondaryFile(good.c_str(), 14, 1), kSecondaryLoaded);
    EXPECT_EQ(slot(3), "");
}

// What the reader passes over with a line on standard error (an unknown entry of a set, a
// command line too long to read) is said once for the load and its drawing, as every
// refusal is; the rest of the file is still shown and its skipped commands still counted.
TEST_F(AnnotationDisplayTest, LinesPassedOverAreSaidOnceOnStandardError) {
    loadModel();
    tools::AnnotationFileBuilder file;
    file.attribute("color_def", "1: 255/0/0").attribute("attributes", "red").attribute("type", "line");
    file.attribute("shade", "dark");
    file.line("SETATR red").line("SRFLNE").line("100 500").line("900 500");
    file.line("REMARK " + std::string(kLongestRecordLine + 10, 'x'));
    file.line("SETCHR 1 x");
    const std::string path = (dir_ / "passed.ann").string();
    ASSERT_TRUE(file.write(path));
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    ::testing::internal::CaptureStderr();
    const int loaded = loadSecondaryFile(path.c_str(), 14, 1);
    const std::string warning = slot(3);
    const std::vector<unsigned char> picture = render();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(loaded, kSecondaryLoaded);
    EXPECT_EQ(count(errors, "Unrecognized annotation entry: shade"), 1u) << errors.substr(0, 2000);
    EXPECT_EQ(count(errors, "Annotation line longer than"), 1u) << errors.substr(0, 2000);
    EXPECT_GT(redIn(picture), 0) << "the line is drawn";
    EXPECT_EQ(warning.rfind("Warning: 1 problem(s) in~\"passed.ann\" skipped", 0), 0u) << warning;
}

// " Select annotation file" with the loaded file clicked again in the file list (a real
// pointer): the annotation is removed.
TEST_F(AnnotationDisplayTest, TheLoadedFileChosenAgainInTheListIsRemoved) {
    loadModel();
    const std::string path = writeAnnotation("line.ann", {"SRFLNE", "100 500", "900 500"});
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
    ASSERT_EQ(isAnnotationFileLoaded(), 1);
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    bool clicked = false;
    testsupport::UserThread script([&] {
        testsupport::ListWindow side, list;
        if (!testsupport::waitForScrollPair(user, side, list)) return;
        // The file list: line.ann, the only file, then "No selection".
        testsupport::clickScrollRow(user, list, 14, 1, 0, false);
        clicked = true;
    });
    selectAnnotationFile();
    script.join();
    ASSERT_TRUE(clicked) << "the file lists never showed";
    EXPECT_EQ(isAnnotationFileLoaded(), 0);
}

TEST_F(AnnotationDisplayTest, ADrapeOnOneZoneColoursOnlyThatZone) {
    loadModel();
    // A red area over the whole model.
    const std::string path =
        writeAnnotation("area.ann", {"SRFPLY -1 1 1", "-50 -50", "1050 -50", "1050 1050", "-50 1050"});
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 0), kSecondaryLoaded);
    ASSERT_EQ(gDisplaySettings.annotation, 0);
    int redZones = 0;
    for (int zone = 1; zone <= 2; ++zone) {
        for (int& flag : gFacesDisplaySettings.zoneAnnotationDrape) flag = 0;
        gFacesDisplaySettings.zoneAnnotationDrape[zone] = 1;
        renderAnnotationDrape(nullptr);
        ASSERT_NE(gPlanarAnnotation.drape, nullptr);
        setDisplayListRebuild(-1, 1);
        const int seen = redIn(render());
        // From above only the upper zone shows: exactly one of the two drapes is seen.
        if (seen > kSize * kSize / 4) ++redZones;
    }
    EXPECT_EQ(redZones, 1);
}

// A text list keeps the strokes of its text once and each further place as a move of them,
// the places the box's edges cut included; so does a symbol list. The picture and the VRML
// scene are those of the same text or symbol written out at each place.
TEST_F(AnnotationDisplayTest, ATextOrSymbolListAtManyPlacesDrawsAsWrittenAtEachPlace) {
    loadModel();
    // Cut by the west and the north edge, and one wholly off the box. (A stroke's end on the
    // edge itself may come out a point more or less, as the kernel clips in its page's floats.)
    const std::vector<std::string> places = {"150 200", "450 260", "600 520", "300 800", "1 500", "500 999", "-400 500"};
    struct Case {
        const char* command;
        const char* text;  // after the first place; "" for none
    };
    const Case cases[] = {{"SRFTXT 5 30", " \"Q5 demo\""}, {"SETCHR 3 0.6\nSRFSYM 7 3 6 45", ""}};  // a turned text; a symbol
    setenv("PATH", "/nonexistent", 1);  // no gzip: the VRML files stay plain text
    // The annotation part of the scene in VRML: every place's strokes, in order.
    auto vrmlAnnotation = [&](const std::string& name) {
        const std::string scene = (dir_ / name).string();
        EXPECT_EQ(saveVrml(scene.c_str()), 1);
        const std::string text = loading_test::readText(scene);
        const size_t at = text.find("# Annotation");
        return at == std::string::npos ? std::string() : text.substr(at);
    };
    // The same words, and numbers alike but for the last bits of the floats.
    auto words = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string word; in >> word;) out.push_back(word);
        return out;
    };
    auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        size_t count = 0;
        for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 4) {
            if (std::abs(a[i] - b[i]) > 8 || std::abs(a[i + 1] - b[i + 1]) > 8 || std::abs(a[i + 2] - b[i + 2]) > 8) ++count;
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        gDisplaySettings.annotation = 1;
        std::vector<std::string> list = {c.command, places[0] + c.text};
        std::vector<std::string> each;
        for (size_t i = 0; i < places.size(); ++i) {
            if (i > 0) list.push_back(places[i]);
            each.push_back(c.command);
            each.push_back(places[i] + c.text);
        }
        const std::string name = c.text[0] != '\0' ? "text" : "symbol";
        // The reference: each place's own strokes, not kept as glyphs of its characters.
        gAnnotationDevice.shareGlyphs = false;
        ASSERT_EQ(loadSecondaryFile(writeAnnotation(name + "-each.ann", each).c_str(), 14, 1), kSecondaryLoaded);
        const std::vector<unsigned char> whole = render();
        gAnnotationDevice.shareGlyphs = true;
        EXPECT_TRUE(gAnnotationDevice.repeats.empty());
        const size_t wholeLines = gAnnotationDevice.lines.size();
        const std::string wholeVrml = vrmlAnnotation(name + "-each.wrl");
        ASSERT_EQ(loadSecondaryFile(writeAnnotation(name + "-list.ann", list).c_str(), 14, 1), kSecondaryLoaded);
        const std::vector<unsigned char> moved = render();
        const std::vector<std::string> a = words(wholeVrml), b = words(vrmlAnnotation(name + "-list.wrl"));
        EXPECT_NE(wholeVrml.find("IndexedLineSet"), std::string::npos);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            char* endA = nullptr;
            char* endB = nullptr;
            const double va = std::strtod(a[i].c_str(), &endA), vb = std::strtod(b[i].c_str(), &endB);
            if (endA != a[i].c_str() && endB != b[i].c_str()) {
                EXPECT_NEAR(va, vb, 0.01) << "word " << i;
            } else {
                EXPECT_EQ(a[i], b[i]) << "word " << i;
            }
        }
        ASSERT_EQ(gAnnotationDevice.repeats.size(), 1u);
        EXPECT_EQ(gAnnotationDevice.repeats[0].offsets.size(), 2 * (places.size() - 1))
            << "every place but the one off the box, the cut ones too";
        const AnnotationRepeat& repeat = gAnnotationDevice.repeats[0];
        int cut = 0;
        for (size_t o = 0; o + 1 < repeat.offsets.size(); o += 2) {
            if (!repeat.lineBox.within(repeat.clip, repeat.offsets[o], repeat.offsets[o + 1])) ++cut;
        }
        EXPECT_EQ(cut, 2) << "the places on the west and the north edge reach past the box";
        EXPECT_LT(gAnnotationDevice.lines.size(), wholeLines / 2);
        gDisplaySettings.annotation = 0;
        const std::vector<unsigned char> bare = render();
        EXPECT_GT(differing(whole, bare), 30u) << "the places show";
        EXPECT_EQ(differing(whole, moved), 0u);
    }
}

// Places each with a label of its own keep the strokes of each character once and a place per
// character drawn: the picture and the VRML scene are those of the labels' own strokes, and a
// label the box's edge cuts keeps its strokes, clipped.
TEST_F(AnnotationDisplayTest, LabelsOfTheirOwnDrawAsTheirOwnStrokes) {
    loadModel();
    const std::vector<std::string> lines = {"SRFTXT 5 30",     "150 200 \"T1\"",   "450 260 \"T22\"",
                                            "600 520 \"Q5 T1\"", "300 800 \"22\"",   "1 500 \"T3\"",
                                            "-400 500 \"T4\"",  "700 300 \"T1\"",   "SETPEN 3 3 1",
                                            "SRFTXT 5 0",      "200 600 \"T21\"", "820 640 \"T12\""};
    setenv("PATH", "/nonexistent", 1);  // no gzip: the VRML files stay plain text
    const std::string path = writeAnnotation("labels.ann", lines);
    auto vrmlAnnotation = [&](const std::string& name) {
        const std::string scene = (dir_ / name).string();
        EXPECT_EQ(saveVrml(scene.c_str()), 1);
        const std::string text = loading_test::readText(scene);
        const size_t at = text.find("# Annotation");
        return at == std::string::npos ? std::string() : text.substr(at);
    };
    auto words = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string word; in >> word;) out.push_back(word);
        return out;
    };
    gDisplaySettings.annotation = 1;
    gAnnotationDevice.shareGlyphs = false;
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
    const std::vector<unsigned char> own = render();
    const std::string ownVrml = vrmlAnnotation("own.wrl");
    const size_t ownLines = gAnnotationDevice.lines.size();
    EXPECT_TRUE(gAnnotationDevice.glyphRuns.empty());
    gAnnotationDevice.shareGlyphs = true;
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
    const std::vector<unsigned char> shared = render();
    const std::string sharedVrml = vrmlAnnotation("shared.wrl");
    size_t places = 0;
    for (const AnnotationGlyphRun& run : gAnnotationDevice.glyphRuns) places += run.places.size();
    // Every character of the labels inside the box (the blank draws nothing), the cut "T3" and
    // the "T4" off the box aside.
    EXPECT_EQ(places, 2u + 3u + 4u + 2u + 2u + 3u + 3u);
    EXPECT_LT(gAnnotationDevice.lines.size(), ownLines / 4) << "the cut label's strokes alone stay in the list";
    EXPECT_LT(gAnnotationDevice.glyphs.size(), places) << "characters drawn alike share their glyph";
    const std::vector<std::string> a = words(ownVrml), b = words(sharedVrml);
    EXPECT_NE(ownVrml.find("IndexedLineSet"), std::string::npos);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        char* endA = nullptr;
        char* endB = nullptr;
        const double va = std::strtod(a[i].c_str(), &endA), vb = std::strtod(b[i].c_str(), &endB);
        if (endA != a[i].c_str() && endB != b[i].c_str()) {
            EXPECT_NEAR(va, vb, 0.01) << "word " << i;
        } else {
            EXPECT_EQ(a[i], b[i]) << "word " << i;
        }
    }
    size_t differing = 0;
    for (size_t i = 0; i + 2 < own.size() && i + 2 < shared.size(); i += 4) {
        if (std::abs(own[i] - shared[i]) > 8 || std::abs(own[i + 1] - shared[i + 1]) > 8 ||
            std::abs(own[i + 2] - shared[i + 2]) > 8) {
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
    gDisplaySettings.annotation = 0;
    size_t lit = 0;
    const std::vector<unsigned char> bare = render();
    for (size_t i = 0; i + 2 < own.size() && i + 2 < bare.size(); i += 4) lit += own[i] != bare[i] || own[i + 1] != bare[i + 1];
    EXPECT_GT(lit, 30u) << "the labels show";
}

// A VRML file of the scene gives the annotation the colours the screen shows: those of the
// file's own colour definitions, not the viewer's palette entries of the same numbers.
TEST_F(AnnotationDisplayTest, AVrmlFileTakesTheAnnotationsOwnColours) {
    loadModel();
    tools::AnnotationFileBuilder file;
    file.attribute("version_of_attributes", "8.0").attribute("color_def", "2: 255/60/40").attribute("color_def",
                                                                                                    "3: 40/200/255");
    for (const char* line : {"SETPEN 2 2 1", "SRFLNE 1 0 1", "100 500", "900 500", "SETPEN 3 3 1", "SRFPLY -1 1 1",
                             "200 200", "400 200", "400 400", "200 400"}) {
        file.line(line);
    }
    const std::string path = (dir_ / "colours.ann").string();
    ASSERT_TRUE(file.write(path));
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
    render();
    ASSERT_FALSE(gAnnotationDevice.lines.empty());
    ASSERT_FALSE(gAnnotationDevice.polygons.empty());

    setenv("PATH", "/nonexistent", 1);  // no gzip: the file stays plain text
    const std::string scene = (dir_ / "scene.wrl").string();
    ASSERT_EQ(saveVrml(scene.c_str()), 1);
    const std::string text = loading_test::readText(scene);
    const size_t annotation = text.find("# Annotation");
    ASSERT_NE(annotation, std::string::npos) << text;
    const std::string part = text.substr(annotation);
    EXPECT_NE(part.find("emissiveColor\t1.000000 0.235294 0.156863"), std::string::npos) << "the line: " << part;
    EXPECT_NE(part.find("emissiveColor\t0.156863 0.784314 1.000000"), std::string::npos) << "the area: " << part;
}

TEST_F(AnnotationDisplayTest, RefusedCommandsSayWhy) {
    setDrapedAnnotation();
    EXPECT_EQ(slot(1), "Draped annotation only allowed~with faces files.");
    loadModel();
    setPlanarAnnotation();
    EXPECT_EQ(slot(1), "Please specify annotation~file name first.");
    toggleAnnotationFollowsSlices(1);
    EXPECT_EQ(slot(1), "Annotation not selected~for this display file.");
    EXPECT_EQ(gDisplaySettings.annfollowz, 0);
}

}  // namespace
