// A polygon overlay drawn by the scene: a polygon file given as a secondary file beside a
// faces model draws its ring in the overlay colour, and nothing of it once the range box no
// longer holds it; a fault or polygon file the reader refuses is said when given, and
// switched off in its menu when a frame finds it refused.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "loaded_viewer.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

using namespace loading_test;

namespace {

class OverlayOnScreen : public LoadedViewerTest {
protected:
    void SetUp() override {
        LoadedViewerTest::SetUp();
        installOverlayLines();
        savedColour_[0] = gModelSettings.plyfilergb[0];
        savedColour_[1] = gModelSettings.plyfilergb[1];
        savedColour_[2] = gModelSettings.plyfilergb[2];
    }
    void TearDown() override {
        freePolygonOverlay();
        for (int i = 0; i < 3; ++i) gModelSettings.plyfilergb[i] = savedColour_[i];
        gDisplaySettings.plydata = 0;
        gSceneLayers = SceneLayers();
        LoadedViewerTest::TearDown();
    }
    // Pixels of the overlay colour in the scene drawn into the back buffer.
    int overlayPixels() {
        makeWindowCurrent(kMainWindowId);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, kMainWidth, kMainHeight);
        drawScene();
        glFinish();
        glReadBuffer(GL_BACK);
        std::vector<unsigned char> pixels(static_cast<size_t>(kMainWidth) * kMainHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kMainWidth, kMainHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        int count = 0;
        for (size_t i = 0; i < pixels.size(); i += 3) count += pixels[i] < 40 && pixels[i + 1] > 215 && pixels[i + 2] > 215;
        return count;
    }
    // The mean row (top-down) of the overlay colour in the scene, -1 when none is seen.
    double overlayRow() {
        makeWindowCurrent(kMainWindowId);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, kMainWidth, kMainHeight);
        drawScene();
        glFinish();
        std::vector<unsigned char> pixels(static_cast<size_t>(kMainWidth) * kMainHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kMainWidth, kMainHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        double sum = 0;
        int count = 0;
        for (size_t i = 0; i < pixels.size(); i += 3) {
            if (pixels[i] < 40 && pixels[i + 1] > 215 && pixels[i + 2] > 215) {
                sum += kMainHeight - 1 - static_cast<double>(i / 3 / kMainWidth);
                ++count;
            }
        }
        return count > 0 ? sum / count : -1.0;
    }
    // A file of one line across the model's centre: a fault file with its fault numbers, a
    // polygon file as one polygon record.
    std::string writeLine(const char* name) {
        const bool fault = isFaultFile(name);
        const double cx = gModelBounds.center[0], cy = gModelBounds.center[1];
        const double r = gModelBounds.range[0] / 3.0;
        const std::string path = (dir_ / name).string();
        FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr) return path;
        if (fault) {
            std::fprintf(file, "# Type: vertical fault\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 fltnum\n");
            std::fprintf(file, "# End:\n%f %f 1\n%f %f 1\n", cx - r, cy - r, cx + r, cy + r);
        } else {
            std::fprintf(file, "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\npolygon p\n");
            std::fprintf(file, "%f %f\n%f %f\n", cx - r, cy - r, cx + r, cy + r);
        }
        std::fclose(file);
        return path;
    }
    // A file the reader refuses: a fault file without its fault number field, a polygon
    // file with a line that is no point.
    std::string writeRefused(const char* name) {
        const double cx = gModelBounds.center[0], cy = gModelBounds.center[1];
        const std::string path = (dir_ / name).string();
        FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr) return path;
        std::fprintf(file, "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\n");
        if (isFaultFile(name)) {
            std::fprintf(file, "polygon f\n%f %f\n%f %f\n", cx - 10, cy - 10, cx + 10, cy + 10);
        } else {
            std::fprintf(file, "polygon p\n%f %f\nnot a point\n", cx - 10, cy - 10);
        }
        std::fclose(file);
        return path;
    }
    static bool isFaultFile(const char* name) { return std::string(name).find(".vflt") != std::string::npos; }
    int savedColour_[3] = {0, 0, 0};
};

// The same viewer on a model whose Z is depth.
class DepthOverlayOnScreen : public OverlayOnScreen {
protected:
    FacesFileDescription model() override {
        FacesFileDescription description = OverlayOnScreen::model();
        description.zUnits = 8 | 0x1000;
        return description;
    }
    void look(float inclination) {
        WindowRecord& main = *getWindowRecord(kMainWindowId);
        main.inclination = inclination;
        main.azimuth = 0.0f;
    }
};

TEST_F(OverlayOnScreen, APolygonRingDrawsInsideTheRangeBoxOnly) {
    // A square ring around the model's centre, at a third of its extent.
    const double cx = gModelBounds.center[0], cy = gModelBounds.center[1];
    const double r = gModelBounds.range[0] / 3.0;
    const std::string path = (dir_ / "ring.ply").string();
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\npolygon ring\n");
    std::fprintf(file, "%f %f\n%f %f\n%f %f\n%f %f\n", cx - r, cy - r, cx + r, cy - r, cx + r, cy + r, cx - r, cy + r);
    std::fclose(file);
    gModelSettings.plyfilergb[0] = 0;
    gModelSettings.plyfilergb[1] = 255;
    gModelSettings.plyfilergb[2] = 255;
    updateRangeBox();
    ASSERT_EQ(overlayPixels(), 0) << "nothing of the overlay colour before the file is given";
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 68, 1), kSecondaryLoaded);
    EXPECT_EQ(gDisplaySettings.plydata, 1);
    EXPECT_GT(overlayPixels(), 200) << "the ring's four sides";
    // A range box in one corner of the model, away from the ring: nothing of it is drawn.
    gRangeBox.upper[0] = gRangeBox.lower[0] + gModelBounds.range[0] * 0.05;
    gRangeBox.upper[1] = gRangeBox.lower[1] + gModelBounds.range[1] * 0.05;
    EXPECT_EQ(overlayPixels(), 0);
}

// Where Z is depth the model is shown shallow side up: the lines of a vertical-fault file
// and of a polygon file lie on its top, seen from above and hidden from below, as on a
// model whose Z is elevation.
TEST_F(DepthOverlayOnScreen, OverlayLinesLieOnTheShallowTop) {
    ASSERT_TRUE(isDepthZUnit());
    updateRangeBox();
    gModelSettings.vfltfilergb[0] = gModelSettings.plyfilergb[0] = 0;
    gModelSettings.vfltfilergb[1] = gModelSettings.plyfilergb[1] = 255;
    gModelSettings.vfltfilergb[2] = gModelSettings.plyfilergb[2] = 255;
    struct Case {
        const char* name;
        int type;
    };
    for (const Case& c : {Case{"line.vflt", 101}, Case{"line.ply", 73}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(loadSecondaryFile(writeLine(c.name).c_str(), c.type, 1), kSecondaryLoaded) << slot(3);
        // A fault file given with the model hangs curtains: its lines are what is looked at here.
        gDisplaySettings.vfltcurtain = 0;
        look(90.0f);
        EXPECT_GT(overlayPixels(), 100) << "seen from above";
        look(-90.0f);
        EXPECT_EQ(overlayPixels(), 0) << "hidden by the model from below";
        // Seen obliquely, the lines keep to the shallow cut: they stay when the deep cut moves
        // and go down with the shallow one.
        look(30.0f);
        const double row = overlayRow();
        EXPECT_GT(row, 0.0) << "seen obliquely";
        if (row > 0.0) {
            const double lower = gGridCut.lower[2], upper = gGridCut.upper[2];
            gGridCut.upper[2] = 0.0;
            EXPECT_NEAR(overlayRow(), row, 0.5) << "the deep cut moved";
            gGridCut.upper[2] = upper;
            gGridCut.lower[2] = 0.0;
            const double lowered = overlayRow();
            EXPECT_TRUE(lowered < 0.0 || lowered > row + 3.0) << row << " " << lowered << ": the shallow cut moved";
            gGridCut.lower[2] = lower;
        }
        freeVerticalFaultOverlay();
        freePolygonOverlay();
        gDisplaySettings.vfaults = gDisplaySettings.plydata = 0;
    }
}

// A fault or polygon file given as a secondary file of the model switches its display on
// (a fault file with its curtain) only when it is to be shown, and the same file given again
// is not read again.
TEST_F(DepthOverlayOnScreen, AnOverlayShownAlreadyIsNotReadAgainAndAShownFaultHangsItsCurtain) {
    struct Case {
        const char* name;
        int type;
        int* shown;
    };
    const Case cases[] = {{"quiet.vflt", 101, &gDisplaySettings.vfaults}, {"quiet.ply", 73, &gDisplaySettings.plydata}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gDisplaySettings.vfaults = gDisplaySettings.vfltcurtain = gDisplaySettings.plydata = 0;
        const std::string path = writeLine(c.name);
        ASSERT_EQ(loadSecondaryFile(path.c_str(), c.type, 0), kSecondaryLoaded) << slot(3);
        EXPECT_EQ(*c.shown, 0) << "loaded without being shown";
        EXPECT_EQ(gDisplaySettings.vfltcurtain, 0);
        EXPECT_EQ(loadSecondaryFile(path.c_str(), c.type, 1), kSecondaryAlreadyLoaded);
        freeVerticalFaultOverlay();
        freePolygonOverlay();
        ASSERT_EQ(loadSecondaryFile(path.c_str(), c.type, 1), kSecondaryLoaded) << slot(3);
        EXPECT_EQ(*c.shown, 1);
        EXPECT_EQ(gDisplaySettings.vfltcurtain, c.type == 101 ? 1 : 0) << "a fault file hangs its curtain";
        freeVerticalFaultOverlay();
        freePolygonOverlay();
    }
    gDisplaySettings.vfaults = gDisplaySettings.vfltcurtain = gDisplaySettings.plydata = 0;
}

// A vertical-fault or polygon file that the reader cannot take is refused when it is given,
// with the reader's reason in the message box, rather than said in the middle of a frame and
// wiped by the frame's end.
TEST_F(OverlayOnScreen, AnOverlayFileTheReaderRefusesIsSaidWhenItIsGiven) {
    for (const char* name : {"faults.vflt", "outline.ply"}) {
        SCOPED_TRACE(name);
        const std::string path = writeRefused(name);
        clearMessages();
        const int type = isFaultFile(name) ? 101 : 73;
        EXPECT_EQ(loadSecondaryFile(path.c_str(), type, 1), kSecondaryRefused);
        EXPECT_NE(slot(3).find(name), std::string::npos) << "the reason, with the file: " << slot(3);
        EXPECT_EQ(type == 101 ? gSceneSwitches.verticalFaultFileSet : gSceneSwitches.polygonFileSet, 0);
    }
}

// A chosen file that the reader refuses when a frame draws it (it was changed since) is
// forgotten, and its toggle in POST DATA is switched off where the user sees it.
TEST_F(OverlayOnScreen, AFileRefusedAtDrawTimeSwitchesItsToggleOff) {
    struct Case {
        const char* name;
        int type;
        int* display;
        MenuToggleCallback toggle;
        const std::string* path;
        const int* set;
    };
    const Case cases[] = {
        {"faults.vflt", 101, &gDisplaySettings.vfaults, onFaults, &gSecondaryOverlays.verticalFaultFile,
         &gSceneSwitches.verticalFaultFileSet},
        {"outline.ply", 73, &gDisplaySettings.plydata, onPolygons, &gSecondaryOverlays.polygonFile,
         &gSceneSwitches.polygonFileSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeLine(c.name);
        ASSERT_EQ(loadSecondaryFile(path.c_str(), c.type, 1), kSecondaryLoaded);
        ASSERT_EQ(*c.display, 1);
        initMenu(kMenuPostData, 0);
        ASSERT_EQ(shownMenuToggle(kMenuPostData, c.toggle), 1) << "the toggle is on while the file draws";
        overlayPixels();
        ASSERT_EQ(*c.set, 1) << "the file drew";
        writeRefused(c.name);
        overlayPixels();
        EXPECT_EQ(*c.display, 0) << "the display switched off";
        EXPECT_EQ(shownMenuToggle(kMenuPostData, c.toggle), 0) << "the menu's toggle off";
        EXPECT_EQ(*c.set, 0);
        EXPECT_TRUE(c.path->empty()) << "the file forgotten";
    }
    freeVerticalFaultOverlay();
    gDisplaySettings.vfaults = 0;
}

}  // namespace
