// Generated faces files enclose what they describe: the volume enclosed by the shown zones
// of every variant of the writer, with zones hidden, an index range and a cut. The volume
// sums project onto the x-y plane, so a missing horizontal face gives -1 but a missing
// vertical wall goes unseen here; the drawing tests look at the walls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "model/container.h"
#include "model/faces_reader.h"
#include "model/index_range.h"
#include "model/triangle_visitor.h"
#include "model/vol.h"
#include "tools/lib/faces_writer.h"

namespace {

namespace fs = std::filesystem;

class FacesWriterVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() /
                     ("quarry_writer_volume_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory_);
    }
    void TearDown() override {
        close();
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    void open(const FacesFileDescription& description) {
        close();
        const std::string path = (directory_ / "model.faces").string();
        std::string reason;
        ASSERT_TRUE(writeFacesFile(path, description, nullptr, &reason)) << reason;
        model_ = FaceRdFile(path.c_str(), &container_);
        ASSERT_NE(model_, nullptr);
    }
    void close() {
        if (model_) FaceDelete(model_, 1);
        if (container_) ContainerClose(container_);
        model_ = nullptr;
        container_ = nullptr;
    }
    Vol* zone(int block, int id) {
        for (int32_t v = 0; v < model_->volumeCount; ++v) {
            Vol* volume = &model_->tree[v];
            if (VolType(volume) == kVolZone && volume->id == id && volume->parent && volume->parent->id == block)
                return volume;
        }
        return nullptr;
    }
    void showAllZones(uint32_t bits) {
        for (int32_t v = 0; v < model_->volumeCount; ++v)
            if (VolType(&model_->tree[v]) == kVolZone) VolTreeSetFlags(&model_->tree[v], kVolShowMask, bits);
    }

    fs::path directory_;
    Face* model_ = nullptr;
    Container* container_ = nullptr;
};

FacesFileDescription variant(int version, bool sliced, bool fault, bool scrambled, uint16_t surfaceFlags, double curvature,
                             int zones = 2) {
    FacesFileDescription d;
    d.version = version;
    d.sliced = sliced;
    d.fault = fault;
    d.scrambled = scrambled;
    d.extraSurfaceFlags = surfaceFlags;
    d.curvature = curvature;
    d.zones = zones;
    d.columns = 6;
    d.rows = 5;
    return d;
}

constexpr double kBox = 1000.0 * 1000.0 * 100.0;  // the default world box

TEST_F(FacesWriterVolumeTest, EveryVariantEnclosesItsBox) {
    struct Case {
        const char* name;
        FacesFileDescription description;
        double expected;
    };
    FacesFileDescription withPlanes = variant(2, true, true, false, kSurfPolyPair, 0.3, 3);
    withPlanes.rangePlanes = true;
    const Case cases[] = {
        {"sliced, version 2", variant(2, true, false, false, 0, 0.0), kBox},
        {"sliced, fault, version 1, scrambled", variant(1, true, true, true, 0, 0.2), kBox},
        {"sliced, fault, version 4, polygon pairs", variant(4, true, true, false, kSurfPolyPair | kSurfPolyNormal, 0.25, 3), kBox},
        {"unsliced, fault, curved", variant(4, false, true, false, kSurfVertexNormal, 0.3, 3), kBox},
        {"unsliced, one block, scrambled", variant(2, false, false, true, 0, 0.0, 4), kBox},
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
        FacesFileDescription description = variant(2, sliced, true, false, 0, 0.0);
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
    FacesFileDescription description = variant(2, true, false, false, 0, 0.0, 3);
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
