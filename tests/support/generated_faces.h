// Faces files made by the test data writer in a test's own temporary directory and read back
// through the faces reader. Header only: shared by the tests that draw and that measure
// generated models.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "data/container.h"
#include "model/faces.h"
#include "model/faces_reader.h"
#include "model/vol.h"
#include "tools/lib/faces_writer.h"

namespace testsupport {

// A writer variant on a 6 x 5 lattice: file version, sliced or not, with a fault or not,
// scrambled or not, extra surface flags, curvature of the horizons and zones per block.
inline FacesFileDescription facesVariant(int version, bool sliced, bool fault, bool scrambled, uint16_t surfaceFlags,
                                         double curvature, int zones = 2) {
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

// A test that writes one faces model at a time into its own directory and reads it back.
class GeneratedFacesTest : public ::testing::Test {
protected:
    // Makes the empty directory <temp>/<prefix>_<process id>_<test name> for this test.
    void makeDirectory(const std::string& prefix) {
        directory_ = std::filesystem::temp_directory_path() /
                     (prefix + "_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override {
        close();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    // Writes description as model.faces in the directory and reads it into model_ (the one
    // before is closed). Result: failure with the writer's reason or the reader's refusal.
    testing::AssertionResult writeAndRead(const FacesFileDescription& description) {
        close();
        const std::string path = (directory_ / "model.faces").string();
        std::string reason;
        if (!writeFacesFile(path, description, nullptr, &reason))
            return testing::AssertionFailure() << "writing " << path << ": " << reason;
        model_ = FaceRdFile(path.c_str(), &container_);
        if (model_ == nullptr) return testing::AssertionFailure() << "reading " << path << " back gave no model";
        return testing::AssertionSuccess();
    }

    // Frees the model and closes its file; nothing when none is open.
    void close() {
        if (model_) FaceDelete(model_, 1);
        if (container_) ContainerClose(container_);
        model_ = nullptr;
        container_ = nullptr;
    }

    // Zone id of fault block block, or null.
    Vol* zone(int block, int id) {
        for (int32_t v = 0; v < model_->volumeCount; ++v) {
            Vol* volume = &model_->tree[v];
            if (VolType(volume) == kVolZone && volume->id == id && volume->parent && volume->parent->id == block)
                return volume;
        }
        return nullptr;
    }

    std::filesystem::path directory_;
    Face* model_ = nullptr;
    Container* container_ = nullptr;
};

}  // namespace testsupport
