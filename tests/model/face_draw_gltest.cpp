// Drawing faces models into an off-screen target and reading the pixels back: which
// surfaces the passes draw, culling by the plane, the cut octant and Z-contour bands.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "model/face_draw.h"
#include "model/index_range.h"
#include "model/zcontour.h"
#include "platform/offscreen.h"
#include "tools/lib/faces_writer.h"
#include "face_draw_fixture.h"

#include <filesystem>
#include "support/offscreen_target.h"

namespace {

using fixture::SurfaceDescription;
using fixture::VolumeDescription;

constexpr int kSize = 200;
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu, kBlue = 0x0000FFFFu, kYellow = 0xFFFF00FFu;

using testsupport::hexColour;
using testsupport::packedColour;

// One off-screen target per test with an orthographic view of the box -2..2 on x and y.
class FaceDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openOffscreenTarget(target_, kSize, kSize));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -2, 2, 1, 100);
        viewFromAbove();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        FaceDrawStyleInit(&style_);
        clear();
    }
    void TearDown() override {
        FaceDrawStyleFree(&style_);
        target_.reset();
    }
    void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static void viewFromAbove() {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -10);
    }
    static void viewFromBelow() {
        viewFromAbove();
        glRotatef(180, 1, 0, 0);
    }
    static void viewFromSouth() {
        viewFromAbove();
        glRotatef(-90, 1, 0, 0);
    }
    // Colour at the screen position of view coordinates (x, y) in -2..2.
    uint32_t colourAt(double x, double y) {
        std::vector<unsigned char> rgba;
        int px = static_cast<int>((x + 2) / 4 * kSize), py = static_cast<int>((y + 2) / 4 * kSize);
        if (readOffscreenPixels(target_.get(), px, py, 1, 1, &rgba) != 1) return 0xDEADBEEF;
        makeOffscreenCurrent(target_.get());
        return packedColour(rgba.data());
    }

    testsupport::OffscreenTargetPtr target_;
    FaceDrawStyle style_;
};

// Two boxes stacked along z sharing the plane z = 0: zone 3 below (red), zone 4 above
// (green). The shared surface is in zone 3's first list and zone 4's second list.
fixture::Model stackedZones() {
    std::vector<SurfaceDescription> surfaces;
    auto lower = fixture::boxFaces(3, {-1, -1, -1}, {1, 1, 0});
    auto upper = fixture::boxFaces(4, {-1, -1, 0}, {1, 1, 1});
    VolumeDescription zone0, zone1;
    zone0.key = kRed, zone1.key = kGreen;
    zone0.id = 0, zone1.id = 1;
    for (int f = 0; f < 6; ++f) {
        if (f == 1) continue;
        zone0.first.push_back(static_cast<int>(surfaces.size()));
        surfaces.push_back(lower[f]);
    }
    for (int f = 0; f < 6; ++f) {
        if (f == 0) continue;
        zone1.first.push_back(static_cast<int>(surfaces.size()));
        surfaces.push_back(upper[f]);
    }
    SurfaceDescription shared = lower[1];
    shared.name = "shared";
    shared.pair = fixture::pairOf(3, 4);
    zone0.first.push_back(static_cast<int>(surfaces.size()));
    zone1.second.push_back(static_cast<int>(surfaces.size()));
    surfaces.push_back(shared);
    return fixture::Model({zone0, zone1}, surfaces);
}

// A 4 x 4 x 4 lattice over the cube -1..1 (cells 0.5 wide) holding one zone (volume 3, red,
// shown outside the cut only, grey second colour): six outer faces as general surfaces with
// one quadrilateral per cell and cell lists, and the three lattice planes through the
// centre (i, j and k at 2) as plane surfaces of class-1 polygons in both lists.
fixture::Model latticeCube(std::vector<uint8_t> topClasses = {}) {
    auto coordinate = [](int index) { return -1.0f + 0.5f * static_cast<float>(index); };
    std::vector<SurfaceDescription> surfaces;
    VolumeDescription zone;
    zone.key = kRed;
    zone.flags = 1 | kVolShowOutside | kVolSmooth | kVolAlternative;
    // axis a, side 0 low / 1 high, plane surfaces at index 2 (side -1).
    auto build = [&](int axis, int side) {
        SurfaceDescription s;
        const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
        const bool plane = side < 0;
        const int fixed = plane ? 2 : (side ? 3 : 0);
        const float at = plane ? 0.0f : (side ? 1.0f : -1.0f);
        float outward = plane ? -1.0f : (side ? 1.0f : -1.0f);
        s.name = std::string(plane ? "plane" : "face") + std::to_string(axis) + std::to_string(side);
        s.flags = static_cast<uint16_t>(2 | (plane ? 4 * (axis + 1) : 0));
        s.pair = fixture::pairOf(3, 1);
        s.hasPlane = true;
        s.plane[axis] = outward;
        s.plane[3] = outward * at;
        for (int a = 0; a < 3; ++a) {
            s.indexBox[a] = static_cast<int16_t>(a == axis ? fixed : 0);
            s.indexBox[3 + a] = static_cast<int16_t>(a == axis ? fixed : 3);
        }
        // Vertices on a 5 x 5 grid of the face, shared by the quadrilaterals.
        for (int gu = 0; gu <= 4; ++gu)
            for (int gv = 0; gv <= 4; ++gv) {
                std::array<float, 3> p{};
                p[axis] = at, p[u] = coordinate(gu), p[v] = coordinate(gv);
                s.points.push_back(p);
            }
        auto vertex = [](int gu, int gv) { return static_cast<uint32_t>(gu * 5 + gv); };
        for (int cu = 0; cu < 4; ++cu)
            for (int cv = 0; cv < 4; ++cv) {
                std::vector<uint32_t> corners = {vertex(cu, cv), vertex(cu + 1, cv), vertex(cu + 1, cv + 1), vertex(cu, cv + 1)};
                // (u, v, axis) is right-handed for axes 0 and 2 and left-handed for 1.
                const float handed = axis == 1 ? -1.0f : 1.0f;
                if (handed * outward < 0) std::swap(corners[1], corners[3]);
                s.polygons.push_back(corners);
                s.cells.push_back(1);
                s.polygonClass.push_back(plane ? 1 : 0);
            }
        return s;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            zone.first.push_back(static_cast<int>(surfaces.size()));
            surfaces.push_back(build(axis, side));
        }
    if (!topClasses.empty()) surfaces[5].polygonClass = topClasses;
    for (int axis = 0; axis < 3; ++axis) {
        zone.first.push_back(static_cast<int>(surfaces.size()));
        zone.second.push_back(static_cast<int>(surfaces.size()));
        surfaces.push_back(build(axis, -1));
    }
    return fixture::Model({zone}, surfaces, 4, 4, 4);
}

}  // namespace

TEST_F(FaceDrawTest, SurfaceBetweenTwoFullyShownZonesIsNotDrawn) {
    struct Case {
        const char* what;
        bool lowerShown, upperShown;
        uint32_t expected;
    };
    const Case cases[] = {
        {"both zones shown: the shared surface is inside", true, true, 0x000000FFu},
        {"upper zone hidden: the shared surface bounds the lower zone", true, false, kRed},
        {"lower zone hidden: the shared surface faces down, away from the eye", false, true, 0x000000FFu},
    };
    for (const Case& c : cases) {
        fixture::Model m = stackedZones();
        VolTreeSetFlags(m.volume(3), kVolShowMask, c.lowerShown ? static_cast<uint32_t>(kVolShowMask) : 0u);
        VolTreeSetFlags(m.volume(4), kVolShowMask, c.upperShown ? static_cast<uint32_t>(kVolShowMask) : 0u);
        clear();
        viewFromAbove();
        // Cut the scene above z = 0.5 so that the inside of the upper box is seen.
        const GLdouble keepBelow[4] = {0, 0, -1, 0.5};
        glClipPlane(GL_CLIP_PLANE0, keepBelow);
        glEnable(GL_CLIP_PLANE0);
        FaceDraw(m.face(), &style_);
        glDisable(GL_CLIP_PLANE0);
        EXPECT_EQ(hexColour(colourAt(0, 0)), hexColour(c.expected)) << c.what;
    }
    // Without the cut the top of the upper zone hides everything.
    fixture::Model m = stackedZones();
    clear();
    FaceDraw(m.face(), &style_);
    EXPECT_EQ(hexColour(colourAt(0.3, -0.4)), hexColour(kGreen));
    EXPECT_EQ(hexColour(colourAt(1.5, 1.5)), hexColour(0x000000FFu)) << "outside the model";
}

TEST_F(FaceDrawTest, ExcludedVolumesAreNeverDrawnAndSecondPassVolumesOnlyInTheSecondPass) {
    struct Case {
        const char* what;
        uint32_t upperFlag;
        uint32_t afterFirst, afterSecond;
    };
    const Case cases[] = {
        {"plain", 0, kGreen, kGreen},
        {"0x10000", kVolExcluded, kRed, kRed},
        {"0x20000", kVolSecondPassOnly, kRed, kGreen},
    };
    for (const Case& c : cases) {
        fixture::Model m = stackedZones();
        VolTreeSetFlags(m.volume(4), kVolExcluded | kVolSecondPassOnly, c.upperFlag);
        clear();
        FaceDraw(m.face(), &style_);
        EXPECT_EQ(hexColour(colourAt(0.2, 0.2)), hexColour(c.afterFirst)) << c.what << " after the first pass";
        FaceDrawSecondPass(m.face(), &style_);
        EXPECT_EQ(hexColour(colourAt(0.2, 0.2)), hexColour(c.afterSecond)) << c.what << " after the second pass";
    }
}

TEST_F(FaceDrawTest, PlanarSurfaceFacingAwayIsCulledInFillsAndLines) {
    struct Case {
        const char* what;
        float planeZ;
        bool twoSided;
        bool drawn;
    };
    const Case cases[] = {
        {"plane towards the eye", 1, false, true},
        {"plane away from the eye", -1, false, false},
        {"two-sided, plane away", -1, true, true},
    };
    for (const Case& c : cases) {
        // A quadrilateral wound towards the eye (so GL culling keeps it) whose plane says
        // otherwise: only the plane test can remove it. Its edges are fault-block lines.
        SurfaceDescription q = fixture::quad("q", {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, fixture::pairOf(3, 1));
        q.plane[2] = c.planeZ;
        q.plane[3] = 0;
        if (c.twoSided) q.flags |= kSurfTwoSided;
        const uint16_t faultEdge = static_cast<uint16_t>(kEdgeFirstSide | 1);
        q.edges = {faultEdge, faultEdge, faultEdge, faultEdge};
        VolumeDescription zone;
        zone.key = kGreen;
        zone.flags |= kVolFaultLines;
        zone.first = {0};
        fixture::Model m({zone}, {q});
        m.face()->slots[kVolSlotFaultBlocks].lineColor = kBlue;
        m.face()->slots[kVolSlotFaultBlocks].lineWidth = 5;
        clear();
        FaceDraw(m.face(), &style_);
        EXPECT_EQ(hexColour(colourAt(0, 0)), hexColour(c.drawn ? kGreen : 0x000000FFu)) << c.what << ": fill";
        if (!c.twoSided) {
            EXPECT_EQ(hexColour(colourAt(0, -1.0)), hexColour(c.drawn ? kBlue : 0x000000FFu)) << c.what << ": boundary line";
        }
    }
}

TEST_F(FaceDrawTest, StripsFollowTheRingsAndBreakOnColour) {
    // All sixteen top quadrilaterals of one colour, then a checkerboard of the second
    // colour: every cell centre must show its own colour.
    std::vector<uint8_t> checker;
    for (int cu = 0; cu < 4; ++cu)
        for (int cv = 0; cv < 4; ++cv) checker.push_back(static_cast<uint8_t>((cu + cv) % 2));
    for (bool chequered : {false, true}) {
        fixture::Model m = chequered ? latticeCube(checker) : latticeCube();
        clear();
        FaceDraw(m.face(), &style_);
        for (int cu = 0; cu < 4; ++cu)
            for (int cv = 0; cv < 4; ++cv) {
                const uint32_t expected = chequered && (cu + cv) % 2 ? 0xA0A0A0FFu : kRed;
                EXPECT_EQ(hexColour(colourAt(-0.75 + 0.5 * cu, -0.75 + 0.5 * cv)), hexColour(expected))
                    << (chequered ? "checkerboard" : "one colour") << " cell " << cu << ", " << cv;
            }
    }
}

TEST_F(FaceDrawTest, CutOctantRemovesItsCorner) {
    struct Case {
        const char* what;
        int octant;
        bool fromBelow;
        double cutX, cutY;  // view coordinates of the removed quadrant
    };
    const Case cases[] = {
        {"octant 7 seen from above", 7, false, 0.5, 0.5},
        {"octant 0 seen from below", 0, true, -0.5, 0.5},  // world y is mirrored on screen
        {"octant 3 seen from below", 3, true, 0.5, -0.5},
    };
    const uint32_t grey = 0xA0A0A0FFu;
    for (const Case& c : cases) {
        fixture::Model m = latticeCube();
        clear();
        if (c.fromBelow) {
            viewFromBelow();
        } else {
            viewFromAbove();
        }
        FaceDraw(m.face(), &style_);
        EXPECT_EQ(hexColour(colourAt(c.cutX, c.cutY)), hexColour(kRed)) << c.what << ": before the cut";
        FaceSetClipMode(m.face(), 2, 2, 2, c.octant);
        clear();
        FaceDraw(m.face(), &style_);
        for (double x : {-0.5, 0.5})
            for (double y : {-0.5, 0.5}) {
                const bool removed = x == c.cutX && y == c.cutY;
                EXPECT_EQ(hexColour(colourAt(x, y)), hexColour(removed ? grey : kRed))
                    << c.what << " at " << x << ", " << y << (removed ? ": the face of the cut" : ": untouched");
            }
    }
    // Without a cut box, the octant faces the viewer.
    fixture::Model m = latticeCube();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5, 6, 7, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(FaceGetCutOctant(m.face()), 7);
    glLoadIdentity();
    gluLookAt(-5, 6, -7, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(FaceGetCutOctant(m.face()), 2);
}

TEST_F(FaceDrawTest, ZContoursColourByDepthBands) {
    // The unit cube seen from the south, white in textured passes, coloured in four bands
    // of half a model unit from z = -1.
    VolumeDescription zone;
    zone.key = 0x808080FFu;
    zone.flags = 1 | kVolShowMask | kVolZContourB | kVolWhiteTextured;
    for (int f = 0; f < 6; ++f) zone.first.push_back(f);
    fixture::Model m({zone}, fixture::boxFaces(3, {-1, -1, -1}, {1, 1, 1}));
    const uint32_t bands[4] = {kRed, kGreen, kBlue, kYellow};
    ASSERT_EQ(FaceSetZcontour(m.face(), &style_, -0.5f, 0.5f, 4, bands), 0);
    viewFromSouth();
    FaceDraw(m.face(), &style_);
    const double heights[4] = {-0.75, -0.25, 0.25, 0.75};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(hexColour(colourAt(0.1, heights[k])), hexColour(bands[k])) << "band " << k << " at z " << heights[k];

    // New colours on the same texture are uploaded again.
    const uint32_t reversed[4] = {kYellow, kBlue, kGreen, kRed};
    ASSERT_EQ(FaceSetZcontour(m.face(), &style_, -0.5f, 0.5f, 4, reversed), 0);
    clear();
    FaceDraw(m.face(), &style_);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(hexColour(colourAt(0.1, heights[k])), hexColour(reversed[k])) << "changed band " << k;
}

TEST_F(FaceDrawTest, DefaultZcontourIsBuiltByTheFirstPass) {
    fixture::Model m = stackedZones();
    EXPECT_EQ(style_.zContour, nullptr);
    FaceDraw(m.face(), &style_);
    ASSERT_NE(style_.zContour, nullptr);
    EXPECT_EQ(style_.zContour->name, 0u) << "no Z-contour volume: the texture is not loaded yet";
    const unsigned char* texels = static_cast<const unsigned char*>(style_.zContour->image.data);
    EXPECT_EQ(texels[0], 53) << "rainbow band 0";
    EXPECT_EQ(style_.ramp.count, 64);
}

TEST_F(FaceDrawTest, FacesFileDrawsItsShownBoundaryAndLoadsSurfacesOnce) {
    // Two zones of a written, unsliced faces file (world box 1000 x 1000 x 100), read back
    // with lazily loaded surfaces.
    namespace fs = std::filesystem;
    const fs::path directory = fs::temp_directory_path() / ("quarry_draw_file_" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const std::string path = (directory / "two_zones.faces").string();
    FacesFileDescription description;
    description.sliced = false;
    description.zones = 2;
    std::string reason;
    ASSERT_TRUE(writeFacesFile(path, description, nullptr, &reason)) << reason;
    Container* container = nullptr;
    Face* model = FaceRdFile(path.c_str(), &container);
    ASSERT_NE(model, nullptr);
    for (int32_t v = 0; v < model->volumeCount; ++v) {
        Vol* volume = &model->tree[v];
        if (VolType(volume) == kVolZone) VolTreeSetKey(volume, volume->id == 0 ? kRed : kGreen);
    }
    auto zone = [&](int id) -> Vol* {
        for (int32_t v = 0; v < model->volumeCount; ++v)
            if (VolType(&model->tree[v]) == kVolZone && model->tree[v].id == id) return &model->tree[v];
        return nullptr;
    };
    ASSERT_NE(zone(1), nullptr);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-600, 600, -600, 600, 1, 10000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -5000);
    auto at = [&](double x, double y) { return colourAt(x / 300.0, y / 300.0); };

    clear();
    FaceDraw(model, &style_);
    EXPECT_EQ(hexColour(at(100, 100)), hexColour(kGreen)) << "the top of the upper zone";
    EXPECT_EQ(hexColour(at(550, 550)), hexColour(0x000000FFu)) << "outside the model";
    int loaded = 0;
    for (int32_t s = 0; s < model->surfaceCount; ++s) loaded += SurfIsLoaded(&model->surfaces[s]) ? 1 : 0;
    EXPECT_GT(loaded, 0);

    // Cut above the middle: the horizon between the zones shows only when one is hidden.
    const GLdouble keepBelow[4] = {0, 0, -1, 25};
    glClipPlane(GL_CLIP_PLANE0, keepBelow);
    glEnable(GL_CLIP_PLANE0);
    clear();
    FaceDraw(model, &style_);
    EXPECT_EQ(hexColour(at(100, 100)), hexColour(0x000000FFu)) << "both zones shown: no horizon between them";
    VolTreeSetFlags(zone(1), kVolShowMask, 0);
    clear();
    FaceDraw(model, &style_);
    EXPECT_EQ(hexColour(at(100, 100)), hexColour(kRed)) << "upper zone hidden: the horizon closes the lower zone";
    glDisable(GL_CLIP_PLANE0);

    FaceDrawStyleFree(&style_);
    FaceDelete(model, 1);
    ContainerClose(container);
    std::error_code ignored;
    fs::remove_all(directory, ignored);
}

TEST_F(FaceDrawTest, SelectedSurfaceIsDrawnOverTheModelFromBothSides) {
    // A zone flagged 0x10000 is left out of the passes; SurfDrawOver draws its class-1
    // polygons, two-sided, whichever side the eye is on.
    SurfaceDescription q = fixture::quad("selected", {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, fixture::pairOf(3, 1));
    q.polygonClass = {1};
    VolumeDescription zone;
    zone.key = kYellow;
    zone.flags |= kVolExcluded;
    zone.first = {0};
    fixture::Model m({zone}, {q});
    for (bool below : {false, true}) {
        clear();
        if (below) {
            viewFromBelow();
        } else {
            viewFromAbove();
        }
        FaceDraw(m.face(), &style_);
        FaceDrawSecondPass(m.face(), &style_);
        EXPECT_EQ(hexColour(colourAt(0.2, 0.3)), hexColour(0x000000FFu)) << "excluded from both passes";
        SurfDrawOver(m.face(), &style_, m.surface(0));
        EXPECT_EQ(hexColour(colourAt(0.2, 0.3)), hexColour(kYellow)) << (below ? "from below" : "from above");
        EXPECT_EQ(m.surface(0)->vertices.layout.flags & kSurfTwoSided, 0) << "the two-sided bit is put back";
    }
}

TEST_F(FaceDrawTest, DepthZUnitsMirrorTheModelAndTurnTheFrontFace) {
    // With depth as z, model z grows downwards on screen: seen from above, the zone at low
    // model z (red) is on top, and its outward faces still pass face culling (front GL_CW).
    std::vector<SurfaceDescription> surfaces;
    auto lower = fixture::boxFaces(3, {-1, -1, -1}, {1, 1, 0});
    VolumeDescription zone;
    zone.key = kRed;
    for (int f = 0; f < 6; ++f) {
        zone.first.push_back(f);
        surfaces.push_back(lower[f]);
    }
    const double box[6] = {-1, 1, -1, 1, 0, 2};
    fixture::Model m({zone}, surfaces, 1, 1, 1, box, 8 | 0x1000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    FaceApplyTransform(m.face());
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    glPopMatrix();
    EXPECT_EQ(front, GL_CW);
    clear();
    FaceDraw(m.face(), &style_);
    EXPECT_EQ(hexColour(colourAt(0.1, 0.2)), hexColour(kRed)) << "the shallow box seen from above";
    viewFromBelow();
    clear();
    FaceDraw(m.face(), &style_);
    EXPECT_EQ(hexColour(colourAt(0.1, -0.2)), hexColour(kRed)) << "and from below";
}

TEST_F(FaceDrawTest, ZoneLineNeedsAShownPolygonAcrossTheEdge) {
    // Two quadrilaterals sharing the edge x = 0; the left one's code marks it a zone line.
    SurfaceDescription s;
    s.name = "pair";
    s.flags = 2;
    s.pair = fixture::pairOf(3, 1);
    s.points = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    s.polygons = {{0, 1, 2, 3}, {1, 4, 5, 2}};
    const uint16_t zoneEdge = static_cast<uint16_t>(kEdgeFirstSide | kEdgeZone);
    s.edges = {kEdgeNone, zoneEdge, kEdgeNone, kEdgeNone, kEdgeNone, kEdgeNone, kEdgeNone, kEdgeNone};
    s.hasPlane = true;
    s.plane[2] = 1;
    int16_t box[6] = {0, 0, 0, 1, 0, 0};
    std::memcpy(s.indexBox, box, sizeof box);
    s.cells = {1, 1};
    VolumeDescription zone;
    zone.key = kGreen;
    zone.flags |= kVolZoneLines;
    zone.first = {0};
    fixture::Model m({zone}, {s}, 2, 1, 1);
    m.face()->slots[kVolSlotZones].lineColor = kBlue;
    m.face()->slots[kVolSlotZones].lineWidth = 5;
    clear();
    FaceDraw(m.face(), &style_);
    EXPECT_EQ(hexColour(colourAt(-0.02, 0.5)), hexColour(kBlue)) << "both sides shown: the zone line";
    EXPECT_EQ(hexColour(colourAt(-0.5, 0.5)), hexColour(kGreen));
    FaceSetClipMax(m.face(), 0, 0, 0);  // the right cell leaves the range
    clear();
    FaceDraw(m.face(), &style_);
    EXPECT_EQ(hexColour(colourAt(-0.02, 0.5)), hexColour(kGreen)) << "nothing shown across: no zone line";
    EXPECT_EQ(hexColour(colourAt(0.5, 0.5)), hexColour(0x000000FFu)) << "the right quadrilateral is out of range";
}

TEST_F(FaceDrawTest, DrapeTextureModulatesWhiteVolumes) {
    // A 2 x 2 texture mapped by object x and y over the top face of the unit cube.
    VolumeDescription zone;
    zone.key = 0x808080FFu;
    zone.flags = 1 | kVolShowMask | kVolTextureB | kVolWhiteTextured;
    for (int f = 0; f < 6; ++f) zone.first.push_back(f);
    fixture::Model m({zone}, fixture::boxFaces(3, {-1, -1, -1}, {1, 1, 1}));
    Image image;
    const int32_t sizes[2] = {2, 2};
    ImageCreate(&image, nullptr, kImageRaster, kPixelInt, sizes, 2, 1);
    const uint32_t texels[4] = {kRed, kGreen, kBlue, kYellow};  // (0,0) (1,0) (0,1) (1,1)
    unsigned char* bytes = static_cast<unsigned char*>(image.data);
    for (int t = 0; t < 4; ++t)
        for (int b = 0; b < 4; ++b) bytes[4 * t + b] = static_cast<unsigned char>(texels[t] >> (24 - 8 * b));
    const float params[16] = {0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f};
    style_.texture2d = TexCreate(nullptr, &image, params);
    FaceDraw(m.face(), &style_);
    EXPECT_EQ(hexColour(colourAt(-0.5, -0.5)), hexColour(kRed));
    EXPECT_EQ(hexColour(colourAt(0.5, -0.5)), hexColour(kGreen));
    EXPECT_EQ(hexColour(colourAt(-0.5, 0.5)), hexColour(kBlue));
    EXPECT_EQ(hexColour(colourAt(0.5, 0.5)), hexColour(kYellow));
    EXPECT_NE(style_.texture2d->name, 0u);
    EXPECT_NE(style_.texture2d->flags & kTexParamsApplied, 0);
}
