// Shared by the data drawing tests: small data files written into a scratch directory and
// loaded as models, the points of a model in order, and a clean frame environment.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "scatter/data_drawing.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"

namespace drawtest {

// A header of free format with the given field lines ("x", "y", "z meters", ...).
inline std::string header(const std::vector<std::string>& fields) {
    std::string text = "# Type: scattered data\n# Version: 8\n# Format: free\n";
    for (size_t i = 0; i < fields.size(); ++i) text += "# Field: " + std::to_string(i + 1) + " " + fields[i] + "\n";
    text += "# Units: meters\n# End:\n";
    return text;
}

// A scratch directory per test; models loaded from texts written into it.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarry-drawing-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        gDataDraw = DataDrawEnvironment();
        gScatterHooks = ScatterHooks();
        loadDefaultColorTables();
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
        gDataDraw = DataDrawEnvironment();
        gScatterHooks = ScatterHooks();
    }
    // The model of a file named name holding text; null (with a failure) when it does not
    // load.
    std::unique_ptr<ModelData> load(const std::string& name, const std::string& text,
                                    const char* requested = nullptr) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        std::string message;
        int status = -1;
        auto model = std::make_unique<ModelData>(nullptr, path.c_str(), requested, 1, nullptr, &message, &status);
        EXPECT_EQ(status, 7) << name << ": " << message;
        if (status != 7) return nullptr;
        return model;
    }
    std::string dir;
};

inline std::vector<DataPoint*> pointsOf(const ModelData& model) {
    std::vector<DataPoint*> points;
    for (DataLine* line = model.lines->next; line != model.lines && !line->isSentinel(); line = line->next) {
        for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) points.push_back(p);
    }
    return points;
}

}  // namespace drawtest
