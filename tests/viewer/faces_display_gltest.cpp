// The faces model drawn by its display settings: a generated model read from a faces file,
// drawn through drawFacesModel into an off-screen target and checked by its pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "data/container.h"
#include "model/face_draw.h"
#include "model/faces.h"
#include "model/faces_reader.h"
#include "model/index_range.h"
#include "platform/offscreen.h"
#include "tools/lib/faces_writer.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "support/offscreen_target.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSize = 240;
// Horizontal and vertical half widths of the view (world units about the model centre).
constexpr double kHalfX = 600.0, kHalfZ = 60.0;

std::string hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}
uint32_t rgb(const RgbColor& c) { return static_cast<uint32_t>(c.red << 16 | c.green << 8 | c.blue); }

// A model written by the faces writer, read back and made the scene's faces model, viewed
// from the south (screen x = world x, screen y = world z) without lighting.
class FacesDisplayDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openOffscreenTarget(target_, kSize, kSize));
        directory_ = fs::temp_directory_path() / ("quarry_faces_display_" + std::to_string(::getpid()));
        fs::create_directories(directory_);
        gZoneSwitches = ZoneSwitches();
        gFacesDisplaySettings = FacesDisplaySettings();
        gDisplaySettings = DisplaySettings();
        gGridCut = GridCutState();
        // Outlines off: only fills are looked at.
        for (int kind = 0; kind < kOutlineKinds; ++kind) gFacesDisplaySettings.outlines[kind] = 0;
        const RgbColor colours[4] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}};
        for (int i = 0; i < 4; ++i) gZoneColorTable[i] = colours[i];
    }
    void TearDown() override {
        if (gFacesModel != nullptr) FaceDelete(gFacesModel, 1);
        gFacesModel = nullptr;
        if (container_ != nullptr) ContainerClose(container_);
        releaseFacesDrawStyle();
        target_.reset();
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    void load(const FacesFileDescription& description) {
        const std::string path = (directory_ / "model.faces").string();
        std::string reason;
        ASSERT_TRUE(writeFacesFile(path, description, nullptr, &reason)) << reason;
        gFacesModel = FaceRdFile(path.c_str(), &container_);
        ASSERT_NE(gFacesModel, nullptr);
        // The whole lattice in range, as the loader's node counts set it.
        const int cells[3] = {gFacesModel->ni, gFacesModel->nj, gFacesModel->nk};
        for (int axis = 0; axis < 3; ++axis) {
            gGridCut.nodeCount[axis] = cells[axis] + 1;
            gGridCut.lowerIndex[axis] = 1;
            gGridCut.upperIndex[axis] = cells[axis] + 1;
        }
    }

    // Draws the faces model with a rebuild of its flags (or without), seen from the south, or
    // from the east (screen x = world y).
    void draw(bool rebuild = true, bool fromEast = false) {
        makeOffscreenCurrent(target_.get());
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kHalfX, kHalfX, -kHalfZ, kHalfZ, 1, 10000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (fromEast) {
            gluLookAt(5000, 0, 0, 0, 0, 0, 0, 0, 1);
        } else {
            gluLookAt(0, -5000, 0, 0, 0, 0, 0, 0, 1);
        }
        WindowRecord& record = *getWindowRecord(gMainWindowId);
        if (rebuild) record.rebuildDisplayList = 1;
        drawFacesModel(record);
        EXPECT_EQ(record.rebuildDisplayList, 0) << "the rebuild mark is cleared by the draw";
    }

    // Colour (0xRRGGBB) at world x and z (about the model centre) on the south wall.
    uint32_t at(double x, double z) {
        std::vector<unsigned char> rgba;
        int px = static_cast<int>((x + kHalfX) / (2 * kHalfX) * kSize);
        int py = static_cast<int>((z + kHalfZ) / (2 * kHalfZ) * kSize);
        if (readOffscreenPixels(target_.get(), px, py, 1, 1, &rgba) != 1) return 0xDEADBEEF;
        return static_cast<uint32_t>(rgba[0] << 16 | rgba[1] << 8 | rgba[2]);
    }

    testsupport::OffscreenTargetPtr target_;
    fs::path directory_;
    Container* container_ = nullptr;
};

TEST_F(FacesDisplayDraw, EachZoneShowsItsTableColourAndAHiddenZoneIsGone) {
    FacesFileDescription description;
    description.zones = 2;
    load(description);
    draw();
    // The box is 1000 x 100 about its centre: zone 0 below z = 0, zone 1 above.
    EXPECT_EQ(hex(at(0, -25)), hex(rgb(gZoneColorTable[0]))) << "the lower zone";
    EXPECT_EQ(hex(at(0, 25)), hex(rgb(gZoneColorTable[1]))) << "the upper zone";
    EXPECT_EQ(hex(at(0, 55)), hex(0)) << "above the model";

    gZoneSwitches.zoneShown[1] = 0;
    draw();
    EXPECT_EQ(hex(at(0, 25)), hex(0)) << "the hidden upper zone";
    EXPECT_EQ(hex(at(-300, 25)), hex(0)) << "the hidden upper zone";
    EXPECT_EQ(hex(at(0, -25)), hex(rgb(gZoneColorTable[0]))) << "the lower zone stays";

    // Without a rebuild the flags stay as they were.
    gZoneSwitches.zoneShown[1] = 1;
    draw(false);
    EXPECT_EQ(hex(at(0, 25)), hex(0)) << "no rebuild asked: still hidden";
    draw(true);
    EXPECT_EQ(hex(at(0, 25)), hex(rgb(gZoneColorTable[1]))) << "rebuilt: shown again";
}

TEST_F(FacesDisplayDraw, FaultBlockColouringShowsTheBlocksColours) {
    FacesFileDescription description;
    description.zones = 3;
    description.fault = true;
    load(description);
    const double heights[3] = {-33, 0, 33};
    const uint32_t zone[3] = {rgb(gZoneColorTable[0]), rgb(gZoneColorTable[1]), rgb(gZoneColorTable[2])};
    const std::set<uint32_t> zoneColours(zone, zone + 3);

    draw();
    for (double x : {-300.0, 300.0}) {
        std::set<uint32_t> seen;
        for (double z : heights) {
            uint32_t c = at(x, z);
            EXPECT_TRUE(zoneColours.count(c)) << "x " << x << " z " << z << ": got " << hex(c);
            seen.insert(c);
        }
        EXPECT_EQ(seen.size(), 3u) << "three zones, three colours at x " << x;
    }

    gFacesDisplaySettings.applyZoneColors = 1;
    draw();
    const uint32_t left = at(-300, 0), right = at(300, 0);
    EXPECT_NE(hex(left), hex(right)) << "the two blocks differ";
    const std::set<uint32_t> blockColours = {zone[0], zone[1]};
    EXPECT_TRUE(blockColours.count(left)) << "left block: got " << hex(left);
    EXPECT_TRUE(blockColours.count(right)) << "right block: got " << hex(right);
    for (double z : heights) {
        EXPECT_EQ(hex(at(-300, z)), hex(left)) << "one colour over the left block at z " << z;
        EXPECT_EQ(hex(at(300, z)), hex(right)) << "one colour over the right block at z " << z;
    }

    // Hiding a block removes it.
    gZoneSwitches.blockShown[0] = 0;
    gZoneSwitches.blockShown[1] = 1;
    draw();
    const bool leftGone = at(-300, 0) == 0, rightGone = at(300, 0) == 0;
    EXPECT_NE(leftGone, rightGone) << "exactly one block hidden";
}

// A fault whose faces carry the volumes of both blocks, the east block hidden and the fault
// seen from the east: as an Allan plane the fault shows the hidden block's zones, raised by
// its throw, stippled over the west block's own faces; a zone taken out of the Allan display
// leaves it.
TEST_F(FacesDisplayDraw, AnAllanPlaneShowsTheHiddenBlocksZonesOnTheFault) {
    FacesFileDescription description;
    description.zones = 3;
    description.fault = true;
    description.faultFaces = true;
    load(description);
    draw();  // the zone and block counts taken from the model
    for (int zone = 0; zone < 3; ++zone) gZoneSwitches.zonePropColors[zone] = 1;
    gZoneSwitches.blockShown[1] = 0;
    int fault = -1;
    for (int s = 0; s < gFacesModel->surfaceCount; ++s)
        if (gFacesModel->surfaces[s].name != nullptr && std::string(gFacesModel->surfaces[s].name) == "Fault") fault = s;
    ASSERT_GE(fault, 0) << "the fault as one surface";
    // Between the west block's first horizon (z 33.3) and the east block's (41.7, a quarter
    // zone higher) the west block's zone 2 faces the east block's zone 1.
    const uint32_t eastZone = rgb(gZoneColorTable[0]), westZone = rgb(gZoneColorTable[1]);
    auto count = [&](uint32_t colour) {
        int n = 0;
        // Every pixel of the patch, so that both phases of the stipple are seen.
        for (double y = -100; y <= 100; y += 5)
            for (double z = -14.5; z <= -10.5; z += 0.5) n += at(y, z) == colour;
        return n;
    };
    draw(true, true);
    EXPECT_EQ(count(eastZone), 0) << "no Allan plane: the west block's face alone";
    EXPECT_GT(count(westZone), 50);

    gFacesDisplaySettings.allanFaults = -1;
    gFacesDisplaySettings.allanSurfaces = {fault};
    draw(true, true);
    EXPECT_GT(count(eastZone), 10) << "the hidden block's zone 1 on the fault";
    EXPECT_GT(count(westZone), 10) << "stippled over the west block's zone 2";

    gZoneSwitches.allanZoneShown[0] = 0;
    draw(true, true);
    EXPECT_EQ(count(eastZone), 0) << "zone 1 taken out of the Allan display";
}

TEST_F(FacesDisplayDraw, OutlineWidthZeroRemovesTheLinesAlthoughSwitchedOn) {
    FacesFileDescription description;
    load(description);
    gFacesDisplaySettings.outlines[kOutlineZones] = 1;
    gFacesDisplaySettings.outlineWidth[kOutlineZones] = 3;
    draw();
    EXPECT_NE(gFacesModel->tree[0].flags & kVolZoneLines, 0u);
    EXPECT_EQ(gFacesModel->slots[kVolSlotZones].lineWidth, 3);
    gFacesDisplaySettings.outlineWidth[kOutlineZones] = 0;
    draw();
    for (int32_t v = 0; v < gFacesModel->volumeCount; ++v) {
        EXPECT_EQ(gFacesModel->tree[v].flags & kVolZoneLines, 0u) << "volume " << v;
    }
}

TEST_F(FacesDisplayDraw, ChairCornerFollowsTheWindowWithoutARebuild) {
    FacesFileDescription description;
    load(description);
    gDisplaySettings.chairmode = 1;
    gGridCut.chairIndex[0] = gGridCut.chairIndex[1] = gGridCut.chairIndex[2] = 2;
    gFacesModel->flags &= ~kFaceClipReset;  // the chair is not frozen
    WindowRecord& record = *getWindowRecord(gMainWindowId);
    record.cutSide[0] = 1, record.cutSide[1] = 0, record.cutSide[2] = 1;
    draw();
    EXPECT_EQ(gFacesDisplaySettings.chairCorner, 5);
    EXPECT_TRUE(FaceCutBoxValid(&gFacesModel->indexBox));
    record.cutSide[0] = 0, record.cutSide[1] = 1, record.cutSide[2] = 0;
    draw(false);
    EXPECT_EQ(gFacesDisplaySettings.chairCorner, 2) << "the corner moved without a rebuild";

    // A frozen chair keeps its cut.
    gFacesModel->flags |= kFaceClipReset;
    record.cutSide[0] = 1;
    draw(false);
    EXPECT_EQ(gFacesDisplaySettings.chairCorner, 2);
}

TEST_F(FacesDisplayDraw, AFrozenChairCutsItsStoredCornerAtTheChairIndices) {
    FacesFileDescription description;
    load(description);
    gDisplaySettings.chairmode = 1;
    gGridCut.chairIndex[0] = gGridCut.chairIndex[1] = gGridCut.chairIndex[2] = 2;
    WindowRecord& record = *getWindowRecord(gMainWindowId);
    record.cutSide[0] = 0, record.cutSide[1] = 1, record.cutSide[2] = 0;
    // Chair mode switched on with the chair frozen: the clip state reset, the corner stored.
    FaceResetClip(gFacesModel);
    gFacesDisplaySettings.chairCorner = 5;
    draw();
    const FaceIndexBox& box = gFacesModel->indexBox;
    ASSERT_TRUE(FaceCutBoxValid(&box)) << "an octant is cut";
    EXPECT_EQ(FaceGetCutOctant(gFacesModel), 5) << "the stored corner, not the window's";
    EXPECT_EQ(gFacesDisplaySettings.chairCorner, 5);
    EXPECT_EQ(box.cutMin[0], 1);
    EXPECT_EQ(box.cutMax[1], 0);
    EXPECT_EQ(box.cutMin[2], 1);

    // The chair moved while frozen: the cut moves with it, in the same corner.
    gGridCut.chairIndex[0] = gGridCut.chairIndex[2] = 1;
    draw();
    EXPECT_EQ(FaceGetCutOctant(gFacesModel), 5);
    EXPECT_EQ(box.cutMin[0], 0);
    EXPECT_EQ(box.cutMin[2], 0);
}

}  // namespace
