// The info box drawn over a loaded two-zone faces model, read back from the main window's
// back buffer: the key's bars carry the zone colours, the texts the foreground colour, the
// borders fill and frame the box, a depth Z key puts the deepest level lowest, and the cut
// lines show the slices of the model MANIPULATE acts on.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "data/space.h"
#include "data/strings.h"
#include "grid3d_support.h"
#include "loaded_viewer.h"
#include "support/xtest_driver.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/color_editor/color_editor_draw.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/shell/redraw.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

using namespace loading_test;

namespace {

const RgbColor kBackground{0, 0, 80};
const RgbColor kForeground{255, 255, 0};

std::string text(const RgbColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

}  // namespace

class InfoBoxDraw : public LoadedViewerTest {
protected:
    void SetUp() override {
        LoadedViewerTest::SetUp();
        configure();
        countColorKeyEntries(kKeyZone);
    }
    // A zone key in the main window's info box, on a blue background in yellow.
    void configure() {
        testsupport::XTestDriver server;
        ASSERT_TRUE(server.isOpen()) << server.error();
        server.screenSize(screenWidth_, screenHeight_);
        record = getWindowRecord(kMainWindowId);
        // The model small in the middle, away from the box in the lower-left corner.
        setZoom(12.0f, -1);
        gBackgroundColors.background = kBackground;
        gBackgroundColors.foreground = kForeground;
        gFacesDisplaySettings.applyZoneColors = 0;
        record->colorKeyType = kKeyZone;
    }

    // The main window's scene drawn into its back buffer and read back.
    void draw() {
        makeWindowCurrent(kMainWindowId);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, kMainWidth, kMainHeight);
        drawScene();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        pixels.assign(static_cast<size_t>(kMainWidth) * kMainHeight * 3, 0);
        glReadPixels(0, 0, kMainWidth, kMainHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    // The box is laid out in panel units, a pixel each on a screen of 1280 x 1024 or more and
    // shrunk with a lower or narrower screen (the screen the server has) to fit it as the
    // windows do: the window pixel of a panel unit (x across, y up).
    int pixelX(int x) const { return toPixel(x, panelScale(screenWidth_, 1280), kMainWidth); }
    int pixelY(int y) const { return toPixel(y, panelScale(screenHeight_, 1024), kMainHeight); }
    static double panelScale(int screen, int design) { return screen >= design ? 1.0 : screen / static_cast<double>(design); }
    static int toPixel(int unit, double scale, int pixels) {
        if (scale == 1.0) return unit;
        // The overlay projection spans -0.5 .. pixels / scale + 0.5 units over the window.
        return static_cast<int>(std::floor((unit + 0.5) * pixels / (pixels / scale + 1.0)));
    }
    // The colour of window pixel (x, y) (up from the bottom).
    RgbColor pixelAt(int x, int y) const {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * kMainWidth + x) * 3];
        return RgbColor{p[0], p[1], p[2]};
    }
    // The colour at panel point (x, y).
    RgbColor at(int x, int y) const { return pixelAt(pixelX(x), pixelY(y)); }
    // Pixels of the colour in the panel rectangle x0..x1, y0..y1 (inclusive), read on the
    // window pixels it covers.
    int count(const RgbColor& colour, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = pixelY(y0); y <= pixelY(y1); ++y) {
            for (int x = pixelX(x0); x <= pixelX(x1); ++x) n += pixelAt(x, y) == colour;
        }
        return n;
    }
    // Box corner X, Y and the top T and bottom B of the key's bars (rows r high, n entries,
    // under the title), in panel units.
    void keyPlace(int n, int r, int* X, int* Y, int* T, int* B) const {
        const double scaleX = panelScale(screenWidth_, 1280), scaleY = panelScale(screenHeight_, 1024);
        *X = static_cast<int>(static_cast<float>(record->infoBox.x) / static_cast<float>(scaleX));
        *Y = static_cast<int>(static_cast<float>(record->infoBox.y) / static_cast<float>(scaleY));
        const int height = static_cast<int>(static_cast<float>(record->infoBox.height) / static_cast<float>(scaleY));
        *T = *Y + height - 18 - 23;
        *B = *T - n * r;
    }
    int screenWidth_ = 0, screenHeight_ = 0;

    WindowRecord* record = nullptr;
    std::vector<unsigned char> pixels;
};

TEST_F(InfoBoxDraw, ZoneKeyBarsCarryTheZoneColoursAndTheTextsTheForeground) {
    ASSERT_EQ(2, gColorKey[kKeyZone]);
    ASSERT_NE(gZoneColorTable[0], gZoneColorTable[1]);
    draw();
    int X = 0, Y = 0, T = 0, B = 0;
    keyPlace(2, 14, &X, &Y, &T, &B);
    EXPECT_EQ(text(gZoneColorTable[0]), text(at(X + 38, B + 7))) << "the lowest bar is zone 1's";
    EXPECT_EQ(text(gZoneColorTable[1]), text(at(X + 38, B + 21))) << "the next bar is zone 2's";
    EXPECT_EQ(text(kForeground), text(at(X + 26, B + 14))) << "the outer frame";
    const int titleBaseline = Y + record->infoBox.height - 20;
    EXPECT_GT(count(kForeground, X + 10, titleBaseline, X + 120, titleBaseline + 10), 20) << "the title's text";
    EXPECT_GT(count(kForeground, X + 3, B, X + 20, B + 27), 5) << "the zone numbers";
    EXPECT_EQ(text(RgbColor{0, 0, 0}), text(at(X + 150, B + 5))) << "without borders the scene shows through";
}

// A four-zone model with the key counts as its load and first frame left them.
class FourZoneInfoBox : public InfoBoxDraw {
protected:
    void SetUp() override {
        LoadedViewerTest::SetUp();
        configure();
    }
    FacesFileDescription model() override {
        FacesFileDescription description;
        description.zones = 4;
        return description;
    }
};

TEST_F(FourZoneInfoBox, TheZoneKeyAndTheZoneEditorCountEveryZoneOfTheLoadedModel) {
    EXPECT_EQ(4, keyEntryCount(kKeyZone));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), usedTableEntries(kEditorZone)) << "the zone editor's brackets";
    draw();
    int X = 0, Y = 0, T = 0, B = 0;
    keyPlace(4, 14, &X, &Y, &T, &B);
    EXPECT_EQ(text(gZoneColorTable[0]), text(at(X + 38, B + 7))) << "the lowest bar is zone 1's";
    EXPECT_EQ(text(gZoneColorTable[3]), text(at(X + 38, B + 49))) << "the top bar is zone 4's";

    // Reversing the zone table exchanges the first and the fourth zone's colours.
    installColorKey();
    const RgbColor first = gZoneColorTable[0], fourth = gZoneColorTable[3], fifth = gZoneColorTable[4];
    reorderColorTable(kColorKindZone);
    EXPECT_EQ(text(fourth), text(gZoneColorTable[0]));
    EXPECT_EQ(text(first), text(gZoneColorTable[3]));
    EXPECT_EQ(text(fifth), text(gZoneColorTable[4]));
    reorderColorTable(kColorKindZone);
}

TEST_F(InfoBoxDraw, PropertyColourChangesReachTheFacesModel) {
    installSceneHooks();  // as start-up does
    initSceneColorTables();
    ASSERT_GT(gPropertySet.count(), 0) << "the faces model offers its property";
    draw();
    const int cx = kMainWidth / 2, cy = kMainHeight / 2;
    const RgbColor before = pixelAt(cx, cy);
    ASSERT_NE(text(before), text(RgbColor{0, 0, 0})) << "the model covers the window's centre";
    record->rebuildDisplayList = 0;
    gPropertySet.setColorStart(40);
    EXPECT_EQ(1, record->rebuildDisplayList) << "the faces' display list is built again";
    draw();
    EXPECT_NE(text(before), text(pixelAt(cx, cy))) << "the model shows the new colours";
    gPropertySet.setColorStart(1);
}

TEST_F(InfoBoxDraw, BordersFillTheBoxWithTheBackgroundAndFrameItInTheForeground) {
    record->infoLines[kInfoBorders] = 1;
    draw();
    int X = 0, Y = 0, T = 0, B = 0;
    keyPlace(2, 14, &X, &Y, &T, &B);
    EXPECT_EQ(text(kBackground), text(at(X + 150, B + 5))) << "inside the box";
    EXPECT_EQ(text(kForeground), text(at(X + 100, Y))) << "the frame's lower edge";
    EXPECT_EQ(text(kForeground), text(at(X, Y + 40))) << "the frame's left edge";
    // Beside the bars, above the titles' boxes (which take the background too once the
    // program's colour hooks have passed it on).
    EXPECT_EQ(text(RgbColor{0, 0, 0}), text(at(X + 250, B + 5))) << "outside the box";
}

TEST_F(InfoBoxDraw, DepthZKeyPutsTheDeepestLevelLowest) {
    record->colorKeyType = kKeyZ;
    // The model's Z runs 0..100 around its centre: two levels, 33.4 and 66.8.
    gFacesDisplaySettings.contourMin = gModelBounds.minimum[2] - gModelBounds.center[2];
    gFacesDisplaySettings.contourMax = gModelBounds.maximum[2] - gModelBounds.center[2];
    int status = -1;
    setZContourInterval(33.4, &status);
    ASSERT_EQ(0, status);
    countColorKeyEntries(kKeyZ);
    ASSERT_EQ(3, gColorKey[kKeyZ]);
    buildColorKeyLabels(kKeyZ);
    // Told apart by their widths: the deeper level's label is the long one.
    gColorKeyLabels.zLevel[0] = "1";
    gColorKeyLabels.zLevel[1] = "888888888";

    selectFont(3);
    int ascent = 0, descent = 0;
    getTextAscentDescent(&ascent, &descent);
    auto labelInk = [&](int row) {
        int X = 0, Y = 0, T = 0, B = 0;
        keyPlace(3, 14, &X, &Y, &T, &B);
        const int baseline = B + 14 - ascent / 2 + row * 14;
        return count(kForeground, X + 66, baseline, X + 190, baseline + ascent / 2);
    };
    struct Case {
        const char* units;
        int zUnits;
        bool deepLabelLowest;
    };
    const Case cases[] = {{"elevation", 8, false}, {"depth", 8 | kDepthUnitFlag, true}};
    for (const Case& c : cases) {
        Space space = *gModelTransform.space();
        space.zUnits = c.zUnits;
        gModelTransform.setup(&space);
        draw();
        const int lower = labelInk(0), upper = labelInk(1);
        EXPECT_GT(c.deepLabelLowest ? lower : upper, 2 * (c.deepLabelLowest ? upper : lower))
            << c.units << ": ink of the lower label " << lower << ", of the upper " << upper;
    }
}

// The "Active Edit:" line names the file that is active now: a change of the active edit
// file shows at the next frame, not only once the file names are formatted again for
// another reason.
TEST_F(InfoBoxDraw, TheActiveEditLineFollowsAChangeOfTheActiveEditFile) {
    installScatterHooks();
    std::vector<std::string> paths;
    for (const char* name : {"a.dat", "long-named-data-file.dat"}) {
        paths.push_back((dir_ / name).string());
        std::ofstream(paths.back()) << "# Type: scattered data\n# Version: 8\n# Format: free\n"
                                       "# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n# End:\n1 1 1\n2 2 2\n";
    }
    std::string message;
    ASSERT_EQ(1, mdListUpdate(paths, 0, &message)) << message;
    ASSERT_NE(nullptr, gActiveEditFile);
    draw();
    gChangeFlags[1] = 0;  // as a frame ends
    const Model* before = gActiveEditFile;
    setActiveEditFileMenu(0, 0.0, nullptr);
    ASSERT_NE(before, gActiveEditFile) << "with two files the other one becomes active";
    draw();
    const std::vector<unsigned char> shown = pixels;
    gChangeFlags[1] = 1;  // every label formatted afresh: what the box must show
    draw();
    EXPECT_TRUE(shown == pixels) << "the box still names the file that was active before";
    destroyDataFileList(gDataFileList);
}

// A data file with a feature colour column, loaded through the program's own hooks: the feature
// key counts the two feature colours its points use, in ascending order, and its bars show
// them in the feature table's colours.
TEST_F(InfoBoxDraw, TheFeatureKeyShowsTheFeatureColoursTheDataFilesUse) {
    // The program's installers of the scene's and the data files' hooks.
    installSceneHooks();
    installScatterHooks();
    const std::string path = (dir_ / "features.dat").string();
    std::ofstream(path) << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                           "# Field: 3 z\n# Field: 4 featurecol integer\n# End:\n1 1 1 5\n2 2 2 2\n3 3 3 5\n";
    std::string message;
    ASSERT_EQ(1, mdListUpdate({path}, 0, &message)) << message;
    ASSERT_EQ(2, gColorKey[kKeyFeature]) << "feature colours 2 and 5";
    ASSERT_NE(gFeatureColorTable[1], gFeatureColorTable[4]);
    record->colorKeyType = kKeyFeature;
    draw();
    int X = 0, Y = 0, T = 0, B = 0;
    keyPlace(2, 14, &X, &Y, &T, &B);
    EXPECT_EQ(text(gFeatureColorTable[1]), text(at(X + 38, B + 7))) << "the lowest bar is feature 2's";
    EXPECT_EQ(text(gFeatureColorTable[4]), text(at(X + 38, B + 21))) << "the next bar is feature 5's";
    EXPECT_GT(count(kForeground, X + 3, B, X + 20, B + 27), 5) << "the feature numbers";
    destroyDataFileList(gDataFileList);
}

// While MANIPULATE slices the 3D grid beside the faces model, the front-cut and chair-cut
// lines show the grid's own slice positions; slicing the faces model again, its cuts.
TEST_F(InfoBoxDraw, CutLinesShowTheSlicesOfTheModelManipulateActsOn) {
    installGrid3dModel();
    const std::string path = (dir_ / "seismic.3grd").string();
    ASSERT_TRUE(tools::writeGridFile(path, grid3d_test::gridPlan(true)));
    ASSERT_EQ(kSecondaryLoaded, loadSecondaryFile(path.c_str(), 6, 1)) << slot(3);
    ASSERT_NE(nullptr, gGrid3dModel);
    for (int line = kInfoFrontCutX; line < kInfoChairCutX + 3; ++line) record->infoLines[line] = 1;
    gDisplaySettings.chairmode = 1;
    // The grid's nodes lie 20 apart in X, 12.5 in Y and 10 / 3 in Z from 0: its lower and
    // upper slices at 40 and 80, 12.5 and 37.5, 10 / 3 and 20 / 3; its chair at 60 on X.
    const int lower[3] = {3, 2, 2}, upper[3] = {5, 4, 3};
    const double lowerAt[3] = {40.0, 12.5, 10.0 / 3.0}, upperAt[3] = {80.0, 37.5, 20.0 / 3.0};
    for (int axis = 0; axis < 3; ++axis) {
        gGrid3dModel->setSliceMinIndex(axis, lower[axis]);
        gGrid3dModel->setSliceMaxIndex(axis, upper[axis]);
    }
    gGrid3dModel->setChairSliceIndex(0, 4);
    auto cut = [](double value) { return fixDecimals(formatReal(value, 8).c_str(), 1); };

    setSliceTarget(0, 0);
    draw();
    for (int axis = 0; axis < 3; ++axis) {
        // The frame chose the side of each axis that faces the viewer.
        const int side = record->cutSide[axis];
        ASSERT_NE(2, side) << "axis " << axis;
        EXPECT_EQ(cut(side == 1 ? upperAt[axis] : lowerAt[axis]), infoBoxCutLabel(axis, false)) << "axis " << axis;
    }
    EXPECT_EQ(cut(60.0), infoBoxCutLabel(0, true));

    setSliceTarget(1, 0);
    draw();
    for (int axis = 0; axis < 3; ++axis) {
        const int side = record->cutSide[axis];
        const double faces = (side == 1 ? gGridCut.upper[axis] : gGridCut.lower[axis]) + gModelBounds.center[axis];
        EXPECT_EQ(cut(faces), infoBoxCutLabel(axis, false)) << "axis " << axis;
        EXPECT_NE(cut(side == 1 ? upperAt[axis] : lowerAt[axis]), cut(faces)) << "the two models' cuts differ";
    }
    EXPECT_EQ(cut(gGridCut.chair[0] + gModelBounds.center[0]), infoBoxCutLabel(0, true));
    gDisplaySettings.chairmode = 0;
    releaseGrid3dModel();
}
