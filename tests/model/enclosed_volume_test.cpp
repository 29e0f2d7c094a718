// The triangle visitor and the volume enclosed by the shown volumes.
#include <gtest/gtest.h>

#include <cmath>

#include "model/index_range.h"
#include "model/triangle_visitor.h"
#include "face_draw_fixture.h"

namespace {

using fixture::SurfaceDescription;
using fixture::VolumeDescription;

// One zone (volume 3) bounded by the six faces of the box.
fixture::Model boxModel(std::array<float, 3> lo, std::array<float, 3> hi, int dropFace = -1) {
    std::vector<SurfaceDescription> faces = fixture::boxFaces(3, lo, hi);
    VolumeDescription zone;
    for (int f = 0; f < 6; ++f)
        if (f != dropFace) zone.first.push_back(f);
    return fixture::Model({zone}, faces);
}

struct Recorded {
    std::vector<std::array<uint32_t, 3>> triangles;
    int calls = 0;
    int stopAt = -1;
    int stopValue = 0;
};

int record(Face*, Surf*, Vol*, char*, const uint32_t* vertices, const uint16_t*, void* user) {
    Recorded* r = static_cast<Recorded*>(user);
    r->triangles.push_back({vertices[0], vertices[1], vertices[2]});
    ++r->calls;
    return r->calls == r->stopAt ? r->stopValue : 0;
}

}  // namespace

TEST(EnclosedVolume, UnitModelCubeHoldsEight) {
    fixture::Model m = boxModel({-1, -1, -1}, {1, 1, 1});
    EXPECT_NEAR(FaceCalVolume(m.face()), 8.0, 1e-9);
}

TEST(EnclosedVolume, ScaledAndTiltedFramesGiveTheWorldVolume) {
    struct Case {
        const char* what;
        double angle;  // rotation about x, degrees
        double scale[3];
    };
    const Case cases[] = {
        {"identity", 0, {1, 1, 1}},
        {"scaled", 0, {2, 3, 4}},
        {"tilted 30 degrees", 30, {2, 3, 4}},
        {"tilted 90 degrees", 90, {1, 2, 5}},
    };
    for (const Case& c : cases) {
        fixture::Model m = boxModel({-1, -1, -1}, {1, 1, 1});
        double* t = m.face()->transform;
        const double a = c.angle * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
        const double rows[16] = {c.scale[0], 0, 0, 100,  0, cs * c.scale[1], -sn * c.scale[2], 200,
                                 0, sn * c.scale[1], cs * c.scale[2], 300, 0, 0, 0, 1};
        std::memcpy(t, rows, sizeof rows);
        const double expected = 8.0 * c.scale[0] * c.scale[1] * c.scale[2];
        EXPECT_NEAR(FaceCalVolume(m.face()), expected, 1e-6 * expected) << c.what;
    }
}

TEST(EnclosedVolume, OpenBoundaryGivesMinusOne) {
    fixture::Model m = boxModel({-1, -1, -1}, {1, 1, 1}, 1);  // no top face
    EXPECT_EQ(FaceCalVolume(m.face()), -1.0);
}

TEST(EnclosedVolume, TwoShownZonesCountTheirSharedSurfaceNeither) {
    // Two stacked boxes sharing the plane z = 0: the shared surface lies between two shown
    // zones and is not visited, so the outer boundary encloses 2 x 2 x 2 = 8.
    std::vector<SurfaceDescription> surfaces;
    auto lower = fixture::boxFaces(3, {-1, -1, -1}, {1, 1, 0});
    auto upper = fixture::boxFaces(4, {-1, -1, 0}, {1, 1, 1});
    VolumeDescription zone0, zone1;
    zone0.id = 0, zone1.id = 1;
    for (int f = 0; f < 6; ++f) {
        if (f == 1) continue;  // lower top: replaced by the shared surface
        zone0.first.push_back(static_cast<int>(surfaces.size()));
        surfaces.push_back(lower[f]);
    }
    for (int f = 0; f < 6; ++f) {
        if (f == 0) continue;  // upper bottom: the shared surface
        zone1.first.push_back(static_cast<int>(surfaces.size()));
        surfaces.push_back(upper[f]);
    }
    SurfaceDescription shared = lower[1];
    shared.pair = fixture::pairOf(3, 4);
    zone0.first.push_back(static_cast<int>(surfaces.size()));
    zone1.second.push_back(static_cast<int>(surfaces.size()));
    surfaces.push_back(shared);
    fixture::Model m({zone0, zone1}, surfaces);
    EXPECT_NEAR(FaceCalVolume(m.face()), 8.0, 1e-9);

    // Hiding the upper zone leaves the lower box, closed by the shared surface.
    VolTreeSetFlags(m.volume(4), kVolShowMask, 0);
    EXPECT_NEAR(FaceCalVolume(m.face()), 4.0, 1e-9);
    // Excluding the lower zone from the passes leaves the upper box, closed from above.
    VolTreeSetFlags(m.volume(4), kVolShowMask, kVolShowMask);
    VolTreeSetFlags(m.volume(3), kVolExcluded, kVolExcluded);
    EXPECT_NEAR(FaceCalVolume(m.face()), 4.0, 1e-9);
}

TEST(TriangleVisitor, QuadrilateralsSplitInStripOrderKeepingTheWinding) {
    SurfaceDescription q = fixture::quad("q", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, fixture::pairOf(3, 1));
    VolumeDescription zone;
    zone.first = {0};
    fixture::Model front({zone}, {q});
    Recorded r;
    EXPECT_EQ(FaceVisitVolumes(front.face(), nullptr, record, &r), 0);
    ASSERT_EQ(r.triangles.size(), 2u);
    EXPECT_EQ(r.triangles[0], (std::array<uint32_t, 3>{0, 1, 3}));
    EXPECT_EQ(r.triangles[1], (std::array<uint32_t, 3>{2, 3, 1}));

    // Listed second, the surface is visited from its back: the zig-zag starts backwards.
    q.pair = fixture::pairOf(1, 3);
    q.plane[0] = -q.plane[0], q.plane[1] = -q.plane[1], q.plane[2] = -q.plane[2], q.plane[3] = -q.plane[3];
    VolumeDescription back;
    back.second = {0};
    fixture::Model flipped({back}, {q});
    Recorded f;
    EXPECT_EQ(FaceVisitVolumes(flipped.face(), nullptr, record, &f), 0);
    ASSERT_EQ(f.triangles.size(), 2u);
    EXPECT_EQ(f.triangles[0], (std::array<uint32_t, 3>{0, 3, 1}));
    EXPECT_EQ(f.triangles[1], (std::array<uint32_t, 3>{2, 1, 3}));
}

TEST(TriangleVisitor, CallbackResultStopsTheVisit) {
    fixture::Model m = boxModel({-1, -1, -1}, {1, 1, 1});
    Recorded all;
    EXPECT_EQ(FaceVisitVolumes(m.face(), nullptr, record, &all), 0);
    EXPECT_EQ(all.calls, 12) << "six quadrilaterals, two triangles each";

    Recorded first;
    first.stopAt = 1, first.stopValue = 5;
    EXPECT_EQ(FaceVisitVolumes(m.face(), nullptr, record, &first), 5);
    EXPECT_EQ(first.calls, 1);

    Recorded later;
    later.stopAt = 7, later.stopValue = -3;
    EXPECT_EQ(FaceVisitVolumes(m.face(), nullptr, record, &later), -3);
    EXPECT_EQ(later.calls, 7);

    Recorded one;
    EXPECT_EQ(FaceVisitVolumes(m.face(), m.surface(2), record, &one), 0);
    EXPECT_EQ(one.calls, 2) << "only the given surface";
}

TEST(TriangleVisitor, ExcludedAndOutOfRangeVolumesAreNotVisited) {
    fixture::Model m = boxModel({-1, -1, -1}, {1, 1, 1});
    VolTreeSetFlags(m.volume(3), kVolSecondPassOnly, kVolSecondPassOnly);
    Recorded r;
    FaceVisitVolumes(m.face(), nullptr, record, &r);
    EXPECT_EQ(r.calls, 0) << "a second-pass volume is not part of the first pass";

    VolTreeSetFlags(m.volume(3), kVolSecondPassOnly, 0);
    FaceSetClipMin(m.face(), 1, 0, 0);  // the one cell leaves the range
    Recorded out;
    FaceVisitVolumes(m.face(), nullptr, record, &out);
    EXPECT_EQ(out.calls, 0);
}

TEST(TriangleVisitor, SurfaceThatCannotReloadKeepsItsLayout) {
    // A smooth surface built in memory without vertex normals whose load callback fails:
    // the visit skips it and its records stay readable in their old layout.
    SurfaceDescription q = fixture::quad("q", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, fixture::pairOf(3, 1));
    q.flags = 0;  // kind 0: smooth, wants vertex normals
    VolumeDescription zone;
    zone.first = {0};
    fixture::Model m({zone}, {q});
    Surf* surface = m.surface(0);
    ASSERT_EQ(surface->load(m.face(), surface, m.face()->tree), 0);
    const SurfLayout before = surface->vertices.layout;
    fixture::registry().erase(surface);  // the callback now fails
    testing::internal::CaptureStderr();
    Recorded r;
    EXPECT_EQ(FaceVisitVolumes(m.face(), nullptr, record, &r), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.calls, 0);
    EXPECT_TRUE(SurfIsLoaded(surface));
    EXPECT_EQ(surface->vertices.layout.flags, before.flags);
    EXPECT_EQ(surface->vertices.layout.vertexLength, before.vertexLength);
    fixture::registry()[surface] = &m.description(0);
}
