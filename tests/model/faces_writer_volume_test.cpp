// Generated faces files enclose what they describe: the volume enclosed by the shown zones
// of every variant of the writer, with zones hidden, an index range and a cut. The volume
// sums project onto the x-y plane, so a missing horizontal face gives -1 but a missing
// vertical wall goes unseen here; the drawing tests look at the walls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "data/container.h"
#include "model/faces_reader.h"
#include "model/index_range.h"
#include "model/triangle_visitor.h"
#include "model/vol.h"
#include "tools/lib/faces_writer.h"
#include "support/generated_faces.h"

namespace {

using testsupport::facesVariant;

namespace fs = std::filesystem;

class FacesWriterVolumeTest : public testsupport::GeneratedFacesTest {
protected:
    void SetUp() override {
        makeDirectory("quarry_writer_volume");
    }
    void open(const FacesFileDescription& description) {
        ASSERT_TRUE(writeAndRead(description));
    }
    void showAllZones(uint32_t bits) {
        for (int32_t v = 0; v < model_->volumeCount; ++v)
            if (VolType(&model_->tree[v]) == kVolZone) VolTreeSetFlags(&model_->tree[v], kVolShowMask, bits);
    }

};


constexpr double kBox = 1000.0 * 1000.0 * 100.0;  // the default world box

TEST_F(FacesWriterVolumeTest, EveryVariantEnclosesItsBox) {
    struct Case {
        const char* name;
        FacesFileDescription description;
        double expected;
    };
    FacesFileDescription withPlanes = facesVariant(2, true, true, false, kSurfPolyPair, 0.3, 3);
    withPlanes.rangePlanes = true;
    const Case cases[] = {
        {"sliced, version 2", facesVariant(2, true, false, false, 0, 0.0), kBox},
        {"sliced, fault, version 1, scrambled", facesVariant(1, true, true, true, 0, 0.2), kBox},
        {"sliced, fault, version 4, polygon pairs", facesVariant(4, true, true, false, kSurfPolyPair | kSurfPolyNormal, 0.25, 3), kBox},
        {"unsliced, fault, curved", facesVariant(4, false, true, false, kSurfVertexNormal, 0.3, 3), kBox},
        {"unsliced, one block, scrambled", facesVariant(2, false, false, true, 0, 0.0, 4), kBox},
        {"sliced, fault, range planes", withPlanes, kBox},
        {"demo", demoFacesDescription(12, 10, true), 12000.0 * 12000.0 * 800.0},
    };
    for (const Case& c : cases) {
        open(c.description);
        EXPECT_NEAR(FaceCalVolume(model_), c.expected, 1e-4 * c.expected) << c.name;
    }
}

TEST_F(FacesWriterVolumeTest, HiddenZonesLeaveTheOthersClosed) {
    // Flat horizons; fault at column 3 of 6 with a throw of a quarter zone: zone 2 of the west
    // block is the top half of the west half.
    for (bool sliced : {true, false}) {
        FacesFileDescription description = facesVariant(2, sliced, true, false, 0, 0.0);
        description.faultColumn = 3;
        open(description);
        VolTreeSetFlags(zone(0, 1), kVolShowMask, 0);
        EXPECT_NEAR(FaceCalVolume(model_), 0.75 * kBox, 1e-4 * kBox) << (sliced ? "sliced" : "unsliced");
        VolTreeSetFlags(zone(1, 0), kVolShowMask, 0);
        // East zone 1 reaches a quarter zone above the middle: 0.5 x (0.5 + 0.125) of the box.
        EXPECT_NEAR(FaceCalVolume(model_), 0.75 * kBox - 0.3125 * kBox, 1e-4 * kBox) << (sliced ? "sliced" : "unsliced");
    }
}

TEST_F(FacesWriterVolumeTest, IndexRangeAndCutEncloseTheirCells) {
    FacesFileDescription description = facesVariant(2, true, false, false, 0, 0.0, 3);
    description.rangePlanes = true;
    open(description);
    FaceSetClipMin(model_, 1, 1, 1);
    FaceSetClipMax(model_, 4, 3, 1);
    EXPECT_NEAR(FaceCalVolume(model_), kBox * 4 / 6 * 3 / 5 / 3, 1e-4 * kBox) << "range i 1..4, j 1..3, k 1";

    open(description);
    showAllZones(0x100);
    FaceSetClipMode(model_, 3, 3, 1, 7);
    EXPECT_NEAR(FaceCalVolume(model_), kBox * (1 - 3.0 / 6 * 2 / 5 * 2 / 3), 1e-4 * kBox) << "octant i >= 3, j >= 3, k >= 1 cut";

    description.rangePlanes = false;
    open(description);
    FaceSetClipMax(model_, 4, 3, 1);
    EXPECT_EQ(FaceCalVolume(model_), -1.0) << "without range planes the range is open";
}

}  // namespace
