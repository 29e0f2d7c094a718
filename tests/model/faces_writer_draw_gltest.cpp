// Generated faces files drawn through the faces drawing passes: every zone closes, from every
// side, whatever variant of the file the writer made, and hiding a zone leaves the zones
// around it closed.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/container.h"
#include "model/face_draw.h"
#include "model/faces_reader.h"
#include "model/index_range.h"
#include "model/surf.h"
#include "model/vol.h"
#include "platform/offscreen.h"
#include "tools/lib/faces_writer.h"
#include "support/offscreen_target.h"
#include "support/generated_faces.h"

namespace {

using testsupport::facesVariant;

namespace fs = std::filesystem;

constexpr int kSize = 160;
constexpr uint32_t kBackground = 0x000000FFu;
// Zone colours by block (row) and zone (column).
constexpr uint32_t kPalette[2][4] = {{0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu},
                                     {0xFF00FFFFu, 0x00FFFFFFu, 0xFF8000FFu, 0x8000FFFFu}};

using testsupport::hexColour;

// A view: rotation of the model (angle in degrees about an axis), applied in order.
struct View {
    const char* name;
    float rotations[2][4];
};

const View kTop = {"top", {{0, 0, 0, 1}, {0, 0, 0, 1}}};
const View kBelow = {"below", {{180, 1, 0, 0}, {0, 0, 0, 1}}};
const View kEast = {"east", {{-90, 0, 1, 0}, {0, 0, 0, 1}}};
const View kWest = {"west", {{90, 0, 1, 0}, {0, 0, 0, 1}}};
const View kNorth = {"north", {{90, 1, 0, 0}, {0, 0, 0, 1}}};
const View kSouth = {"south", {{-90, 1, 0, 0}, {0, 0, 0, 1}}};
const View kNorthEastAbove = {"north-east, above", {{-55, 1, 0, 0}, {-135, 0, 0, 1}}};
const View kSouthWestBelow = {"south-west, below", {{-125, 1, 0, 0}, {35, 0, 0, 1}}};
const View kNorthEastBelow = {"north-east, below", {{-125, 1, 0, 0}, {-135, 0, 0, 1}}};
const View kAllViews[] = {kTop, kBelow, kEast, kWest, kNorth, kSouth, kNorthEastAbove, kSouthWestBelow};

// An image read back from the target, 0xRRGGBBFF per pixel, rows from the bottom.
struct Image {
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kSize + x]; }
};

class FacesWriterDrawTest : public testsupport::GeneratedFacesTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openOffscreenTarget(target_, kSize, kSize));
        makeDirectory("quarry_writer_draw");
        FaceDrawStyleInit(&style_);
    }
    void TearDown() override {
        close();
        FaceDrawStyleFree(&style_);
        target_.reset();
        GeneratedFacesTest::TearDown();
    }

    // Writes and reads the model; colours each zone from the palette.
    void open(FacesFileDescription description) {
        // A cube, so that every side of the model is a square on screen.
        description.xmin = description.ymin = description.zmin = 0;
        description.xmax = description.ymax = description.zmax = 1000;
        ASSERT_TRUE(writeAndRead(description));
        for (int32_t v = 0; v < model_->volumeCount; ++v) {
            Vol* volume = &model_->tree[v];
            if (VolType(volume) != kVolZone || !volume->parent) continue;
            VolTreeSetKey(volume, kPalette[volume->parent->id & 1][volume->id & 3]);
        }
    }

    void setView(const View& view) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1000, 1000, -1000, 1000, 1, 10000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -5000);
        for (const auto& r : view.rotations)
            if (r[0] != 0) glRotatef(r[0], r[1], r[2], r[3]);
    }

    Image read() {
        std::vector<unsigned char> rgba;
        Image image;
        if (readOffscreenPixels(target_.get(), 0, 0, kSize, kSize, &rgba) != kSize * kSize) return image;
        makeOffscreenCurrent(target_.get());
        image.pixels.resize(static_cast<size_t>(kSize) * kSize);
        for (size_t p = 0; p < image.pixels.size(); ++p) {
            const unsigned char* c = &rgba[4 * p];
            image.pixels[p] = (static_cast<uint32_t>(c[0]) << 24) | (static_cast<uint32_t>(c[1]) << 16) |
                              (static_cast<uint32_t>(c[2]) << 8) | 0xFFu;
        }
        return image;
    }

    void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The model's box (or the part lo..hi of it, model coordinates) drawn solid in white: its
    // silhouette from the view.
    Image silhouette(const View& view, const float* lo = nullptr, const float* hi = nullptr) {
        static const float unitLo[3] = {-1, -1, -1}, unitHi[3] = {1, 1, 1};
        if (!lo) lo = unitLo;
        if (!hi) hi = unitHi;
        setView(view);
        clear();
        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glPushMatrix();
        FaceApplyTransform(model_);
        glColor3ub(255, 255, 255);
        static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        glBegin(GL_QUADS);
        for (const auto& face : faces)
            for (int corner : face)
                glVertex3f(corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]);
        glEnd();
        glPopMatrix();
        glPopAttrib();
        return read();
    }

    Image draw(const View& view) {
        setView(view);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        clear();
        FaceDraw(model_, &style_);
        return read();
    }

    // Every pixel well inside the silhouette shows one of the allowed colours, and nothing is
    // drawn well outside it. Returns an empty text or what went wrong.
    static std::string compare(const Image& mask, const Image& image, const std::set<uint32_t>& allowed) {
        auto inMask = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < kSize && y < kSize && mask.at(x, y) != kBackground;
        };
        int holes = 0, strays = 0, wrong = 0, inside = 0;
        std::string first;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                bool core = true, near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        core = core && inMask(x + dx, y + dy);
                        near = near || inMask(x + dx, y + dy);
                    }
                const uint32_t colour = image.at(x, y);
                char where[64];
                std::snprintf(where, sizeof where, " at (%d, %d): ", x, y);
                if (core) {
                    ++inside;
                    if (colour == kBackground) {
                        if (!holes++ && first.empty()) first = std::string("hole") + where + hexColour(colour);
                    } else if (!allowed.count(colour)) {
                        if (!wrong++ && first.empty()) first = std::string("unexpected colour") + where + hexColour(colour);
                    }
                } else if (!near && colour != kBackground) {
                    if (!strays++ && first.empty()) first = std::string("drawn outside the model") + where + hexColour(colour);
                }
            }
        if (inside < 400) return "the silhouette is too small: " + std::to_string(inside) + " pixels";
        if (holes + strays + wrong == 0) return "";
        return std::to_string(holes) + " holes, " + std::to_string(wrong) + " wrong colours, " + std::to_string(strays) +
               " stray pixels; first " + first;
    }

    std::set<uint32_t> zoneColours() const {
        std::set<uint32_t> colours;
        for (const auto& block : kPalette)
            for (uint32_t c : block) colours.insert(c);
        return colours;
    }

    testsupport::OffscreenTargetPtr target_;
    FaceDrawStyle style_;
};


TEST_F(FacesWriterDrawTest, EveryVariantDrawsClosedFromEverySide) {
    struct Case {
        const char* name;
        FacesFileDescription description;
    };
    std::vector<Case> cases = {
        {"sliced, two zones, version 2", facesVariant(2, true, false, false, 0, 0.0)},
        {"sliced, fault, version 1, scrambled", facesVariant(1, true, true, true, 0, 0.2)},
        {"unsliced, fault, version 4, curved", facesVariant(4, false, true, false, kSurfVertexNormal, 0.3, 3)},
        {"unsliced, one block, version 2, scrambled", facesVariant(2, false, false, true, 0, 0.0, 3)},
        {"sliced, fault, polygon pairs and normals", facesVariant(4, true, true, false, kSurfPolyPair | kSurfPolyNormal, 0.25, 3)},
        {"sliced, fault, polygon pairs, smooth", facesVariant(2, true, true, true, kSurfPolyPair | kSurfVertexNormal, 0.3)},
    };
    FacesFileDescription demo = demoFacesDescription(12, 10, true);
    cases.push_back({"demo (depth, four zones)", demo});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.description);
        ASSERT_NE(model_, nullptr);
        for (const View& view : kAllViews) {
            Image mask = silhouette(view);
            Image image = draw(view);
            ASSERT_EQ(image.pixels.size(), static_cast<size_t>(kSize) * kSize);
            EXPECT_EQ(compare(mask, image, zoneColours()), "") << "seen from " << view.name;
        }
    }
}

TEST_F(FacesWriterDrawTest, HiddenZoneLeavesItsNeighbourClosed) {
    for (bool sliced : {true, false}) {
        SCOPED_TRACE(sliced ? "sliced" : "unsliced");
        open(facesVariant(2, sliced, false, false, 0, 0.3));
        Vol* lower = zone(0, 0);
        Vol* upper = zone(0, 1);
        ASSERT_TRUE(lower && upper);
        const std::set<uint32_t> lowerOnly = {kPalette[0][0]}, upperOnly = {kPalette[0][1]};

        // Both shown: the top is the upper zone, the bottom the lower zone.
        EXPECT_EQ(compare(silhouette(kTop), draw(kTop), upperOnly), "") << "both shown, from the top";
        EXPECT_EQ(compare(silhouette(kBelow), draw(kBelow), lowerOnly), "") << "both shown, from below";

        // Upper zone hidden: seen from the top, the horizon closes the lower zone.
        VolTreeSetFlags(upper, kVolShowMask, 0);
        EXPECT_EQ(compare(silhouette(kTop), draw(kTop), lowerOnly), "") << "upper hidden, from the top";
        for (const View& view : {kEast, kNorth, kNorthEastAbove}) {
            Image image = draw(view);
            int lowerPixels = 0, upperPixels = 0;
            for (uint32_t p : image.pixels) {
                lowerPixels += p == kPalette[0][0];
                upperPixels += p == kPalette[0][1];
            }
            EXPECT_GT(lowerPixels, 0) << "upper hidden, from " << view.name;
            EXPECT_EQ(upperPixels, 0) << "upper hidden, from " << view.name;
        }
        VolTreeSetFlags(upper, kVolShowMask, kVolShowMask);

        // Lower zone hidden: seen from below, the same horizon closes the upper zone.
        VolTreeSetFlags(lower, kVolShowMask, 0);
        EXPECT_EQ(compare(silhouette(kBelow), draw(kBelow), upperOnly), "") << "lower hidden, from below";
        VolTreeSetFlags(lower, kVolShowMask, kVolShowMask);
    }
}

TEST_F(FacesWriterDrawTest, HiddenZoneOfOneBlockShowsTheFaultFaceOfTheOther) {
    for (bool sliced : {true, false}) {
        SCOPED_TRACE(sliced ? "sliced" : "unsliced");
        open(facesVariant(4, sliced, true, false, 0, 0.2));
        // Both zones of the west block hidden: from the west the fault face of the east block
        // fills the whole side, in the east block's colours only.
        Vol* westLower = zone(0, 0);
        Vol* westUpper = zone(0, 1);
        ASSERT_TRUE(westLower && westUpper);
        VolTreeSetFlags(westLower, kVolShowMask, 0);
        VolTreeSetFlags(westUpper, kVolShowMask, 0);
        const std::set<uint32_t> east = {kPalette[1][0], kPalette[1][1]};
        EXPECT_EQ(compare(silhouette(kWest), draw(kWest), east), "") << "west block hidden, from the west";

        // Only the upper west zone hidden: from the west, from above and from below, the hole
        // it leaves is closed by the lower west zone and the fault face of the east block.
        VolTreeSetFlags(westLower, kVolShowMask, kVolShowMask);
        const std::set<uint32_t> shown = {kPalette[0][0], kPalette[1][0], kPalette[1][1]};
        for (const View& view : {kWest, kTop, kBelow}) {
            Image image = draw(view);
            EXPECT_EQ(compare(silhouette(view), image, shown), "") << "upper west zone hidden, from " << view.name;
            int eastPixels = 0;
            for (uint32_t p : image.pixels) eastPixels += east.count(p) ? 1 : 0;
            EXPECT_GT(eastPixels, 0) << "the east block shows, from " << view.name;
        }
    }
}

TEST_F(FacesWriterDrawTest, IndexRangeInsideTheModelShowsClosedFaces) {
    // Three flat zones on a 6 x 5 x 3 lattice: the range i 1..4, j 1..3, k 1..1 is the middle
    // zone's box from x -2/3 to 2/3, y -0.6 to 0.6, z -1/3 to 1/3.
    FacesFileDescription description = facesVariant(2, true, false, false, 0, 0.0, 3);
    description.rangePlanes = true;
    open(description);
    FaceSetClipMin(model_, 1, 1, 1);
    FaceSetClipMax(model_, 4, 3, 1);
    const float lo[3] = {-2.0f / 3, -0.6f, -1.0f / 3}, hi[3] = {2.0f / 3, 0.6f, 1.0f / 3};
    for (const View& view : kAllViews)
        EXPECT_EQ(compare(silhouette(view, lo, hi), draw(view), {kPalette[0][1]}), "") << "seen from " << view.name;

    // Without the range planes the range leaves the middle zone open.
    description.rangePlanes = false;
    open(description);
    FaceSetClipMin(model_, 1, 1, 1);
    FaceSetClipMax(model_, 4, 3, 1);
    EXPECT_NE(compare(silhouette(kTop, lo, hi), draw(kTop), {kPalette[0][1]}), "") << "an open zone shows holes";
}

TEST_F(FacesWriterDrawTest, RangeEndingAtTheFaultShowsTheFaultWall) {
    // Fault at column 3 of 6: the range i 0..2 is the west block, x from -1 to 0.
    FacesFileDescription description = facesVariant(1, true, true, true, kSurfPolyPair, 0.0);
    description.faultColumn = 3;
    open(description);
    FaceSetClipMax(model_, 2, 4, 1);
    const float lo[3] = {-1, -1, -1}, hi[3] = {0, 1, 1};
    const std::set<uint32_t> west = {kPalette[0][0], kPalette[0][1]};
    for (const View& view : {kEast, kTop, kNorthEastAbove, kSouthWestBelow})
        EXPECT_EQ(compare(silhouette(view, lo, hi), draw(view), west), "") << "seen from " << view.name;
}

TEST_F(FacesWriterDrawTest, CutOctantShowsTheFacesOfTheCut) {
    // Volumes shown outside the cut box only: the octant i >= 3, j >= 3, k >= 1 is cut away
    // and its three faces close the model, so every side still shows the full box.
    FacesFileDescription description = facesVariant(4, true, false, false, kSurfVertexNormal, 0.0);
    description.rangePlanes = true;
    open(description);
    for (int32_t v = 0; v < model_->volumeCount; ++v)
        if (VolType(&model_->tree[v]) == kVolZone) VolTreeSetFlags(&model_->tree[v], kVolShowMask, 0x100);
    FaceSetClipMode(model_, 3, 3, 1, 7);
    for (const View& view : kAllViews)
        EXPECT_EQ(compare(silhouette(view), draw(view), zoneColours()), "") << "seen from " << view.name;
    // From above, the cut corner shows the lower zone where the upper one was cut away.
    Image top = draw(kTop);
    EXPECT_EQ(hexColour(top.at(kSize * 5 / 8, kSize * 5 / 8)), hexColour(kPalette[0][0])) << "the cut corner, from the top";
    EXPECT_EQ(hexColour(top.at(kSize * 3 / 8, kSize * 3 / 8)), hexColour(kPalette[0][1])) << "outside the cut, from the top";

    // The demo's lattice (depth as Z, curved horizons, a fault) cut in its middle. With depth
    // as Z the cut corner is at the bottom on screen; the views keep the whole box as their
    // silhouette (seen from the north-east below, the notch faces the eye).
    open(demoFacesDescription(12, 10, true));
    for (int32_t v = 0; v < model_->volumeCount; ++v)
        if (VolType(&model_->tree[v]) == kVolZone) VolTreeSetFlags(&model_->tree[v], kVolShowMask, 0x100);
    FaceSetClipMode(model_, 6, 5, 2, 7);
    for (const View& view : {kTop, kBelow, kEast, kWest, kNorth, kSouth, kNorthEastBelow})
        EXPECT_EQ(compare(silhouette(view), draw(view), zoneColours()), "") << "the demo seen from " << view.name;
}

TEST_F(FacesWriterDrawTest, FaultLinesShowOnTheHorizons) {
    // The horizons' edges on the fault carry the fault-block code on both sides, so the
    // fault-block lines (slot 0's colour, red) trace the fault across the top of the model,
    // which lies at x = 0 with the fault at column 3 of 6.
    FacesFileDescription description = facesVariant(2, true, true, false, 0, 0.0);
    description.faultColumn = 3;
    open(description);
    for (bool on : {false, true}) {
        FaceSetDrawMode(model_, 0, on ? 1 : 0);
        Image image = draw(kTop);
        int red = 0;
        for (int y = kSize / 4; y < kSize * 3 / 4; ++y)
            for (int x = kSize / 2 - 2; x <= kSize / 2 + 1; ++x) red += image.at(x, y) == model_->slots[0].lineColor;
        if (on) {
            EXPECT_GE(red, kSize / 2 - 2) << "fault lines on: one line pixel per row along the fault";
        } else {
            EXPECT_EQ(red, 0) << "fault lines off";
        }
    }
}

}  // namespace
