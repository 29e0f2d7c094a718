// Black-box runs of quarry in a folder whose name holds a blank, with files whose names hold
// blanks: every file a view names is loaded from it, written back whole, and the view written
// reads back with every file loaded again. Old views with bare relative names still load in
// such a folder, and a -v option takes a name with a blank whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/annotation_writer.h"
#include "tools/lib/bwd_writer.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/flow_vector_writer.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"
#include "tools/lib/scatter_writer.h"
#include "tools/lib/sgi_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quoted;
using testsupport::readAll;

// The faces model's box, which the grids, the image and the data set lie in.
constexpr double kBox[6] = {0, 1000, 0, 1000, 0, 100};
constexpr int kNx = 6, kNy = 5, kNz = 4;

// The value of every line of a vue text whose first word is keyword, as written (the rest
// of the line without the blanks around it).
std::string writtenValue(const std::string& text, const std::string& keyword) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word, value;
        if (fields >> word && word == keyword) {
            std::getline(fields >> std::ws, value);
            value.erase(value.find_last_not_of(" \t\r") + 1);
            return value;
        }
    }
    return std::string();
}

// The file keywords of a view and the file each names, by a stem: "<stem>.<extension>".
struct FileKeyword {
    const char* keyword;
    const char* extension;
};
const FileKeyword kFileKeywords[] = {
    {"annotationfile", "ann"}, {"screenannfile", "sann"},  {"bwdfile", "bwd"},
    {"zonecolorfile", "znclr"}, {"zcolorfile", "zclr"},     {"ftrcolorfile", "fclr"},
    {"unicolorfile", "uni.fclr"},   {"imregfile", "imreg"},     {"grd3file", "3grd"},
    {"grd3indicatorfile", "3igrd"}, {"flowvectorfile", "fvec"}, {"dataeditfile", "dat"},
    {"dataactivefile", "dat"},
};

class BlankPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path()) / "w 1";
        fs::create_directories(dir_);
        FacesFileDescription model;
        model.zones = 2;
        std::string error;
        ASSERT_TRUE(writeFacesFile((dir_ / "model.faces").string(), model, nullptr, &error)) << error;
    }

    // Every file of the table under the stem, in the folder.
    void writeFiles(const std::string& stem) {
        const fs::path at = dir_;
        auto path = [&](const char* extension) { return (at / (stem + "." + extension)).string(); };
        ASSERT_TRUE(tools::sampleAnnotationFile(false, 100, 100, 900, 900).write(path("ann")));
        std::ofstream(path("sann")) << tools::demoScreenAnnotationText();
        ASSERT_TRUE(tools::sampleWellDisplay(tools::bwdVersions().back(), false).write(path("bwd")));
        for (const char* extension : {"znclr", "fclr", "uni.fclr"})
            std::ofstream(path(extension)) << "10 20 30\n40 50 60\n70 80 90\n";
        // A Z colour file gives each entry's index (from 9) and level.
        std::ofstream(path("zclr")) << "9 10 20 30 0\n10 40 50 60 50\n";
        // The image beside its registration file, both named with the stem; the registration
        // file names the image by its full path.
        ASSERT_TRUE(tools::writeDrapeImage(dir_.string(), stem, 8, 8, kBox[0], kBox[2], kBox[1], kBox[3]));
        std::ofstream(path("imreg")) << tools::registrationText(
            path("rgb"), {{kBox[0], kBox[2], 0, 0}, {kBox[1], kBox[2], 7, 0}, {kBox[0], kBox[3], 0, 7}});
        tools::GridFilePlan grid;
        grid.is3d = true;
        grid.nx = kNx, grid.ny = kNy, grid.nz = kNz;
        for (int n = 0; n < kNx * kNy * kNz; ++n) grid.values.push_back(1.0f + static_cast<float>(n));
        for (int i = 0; i < 6; ++i) grid.box[i] = kBox[i];
        grid.valueName = "Porosity";
        ASSERT_TRUE(tools::writeGridFile(path("3grd"), grid));
        tools::IndicatorGridPlan zones;
        zones.nx = kNx, zones.ny = kNy, zones.nz = kNz;
        zones.geometryCode = 2;
        zones.geometry = {kBox[0], kBox[1], kBox[2], kBox[3], kBox[4], kBox[5]};
        zones.attributes = {{"Zone", {"Upper", "Lower"}, {0, 1}}, {"FaultBlock", {"West", "East"}, {0, 1}}};
        for (int k = 0; k < kNz; ++k)
            for (int n = 0; n < kNx * kNy; ++n) zones.codes.push_back(static_cast<uint16_t>(k % 2));
        ASSERT_TRUE(tools::writeIndicatorGrid(path("3igrd"), zones));
        // One vector a cell of the model's slicing grid (4 x 3 x 2 cells).
        ASSERT_TRUE(tools::writeFlowVectorGrid(path("fvec"), 4, 3, 2, kBox, [](int i, int j, int k) {
            return std::array<float, 6>{125.0f + 250.0f * i, 150.0f + 300.0f * j, 25.0f + 50.0f * k, 1, 2, 3};
        }));
        tools::ScatterFilePlan data;
        data.x0 = 100, data.y0 = 100, data.z0 = 10;
        ASSERT_TRUE(tools::writeScatterFile(path("dat"), data));
    }

    // Runs quarry on the model in the folder with the arguments after it, until the view it
    // writes (-vo) is complete; the view's text.
    std::string run(const std::string& arguments, const std::string& output) {
        testsupport::QuarryProcess quarry;
        const fs::path written = dir_ / output;
        fs::remove(written);
        EXPECT_TRUE(quarry.start(dir_, "SV_ENABLE_FLOWVEC=1", "model.faces " + arguments + " -vo " + quoted(output)));
        std::string text;
        testsupport::waitUntil(
            [&] { return (text = readAll(written)).find("bckgrndrgb") != std::string::npos; },
            testsupport::kStartWaitMs);
        errors_ = readAll(dir_ / "err.txt") + readAll(dir_ / "log.txt");
        quarry.stop();
        return text;
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
    std::string errors_;
};

}  // namespace

// A view naming every file by its full path in the folder "w 1", each file's own name holding
// a blank: the view the program writes names each file whole (quoted), and read back as the
// model's own view it loads every file again.
TEST_F(BlankPathsTest, AViewInAFolderWithABlankReadsBackWithEveryFileLoaded) {
    writeFiles("my file");
    std::string view = "# Version: 8.0\n\n";
    for (const FileKeyword& file : kFileKeywords) {
        view += std::string(file.keyword) + "\t\t\"" + (dir_ / (std::string("my file.") + file.extension)).string() +
                "\"\n";
    }
    std::ofstream(dir_ / "model.vue") << view;
    const std::string first = run("", "first.vue");
    ASSERT_FALSE(first.empty()) << errors_;
    for (const FileKeyword& file : kFileKeywords) {
        const std::string expected = "\"" + (dir_ / (std::string("my file.") + file.extension)).string() + "\"";
        EXPECT_EQ(writtenValue(first, file.keyword), expected)
            << file.keyword << " is not loaded from the view, or not written whole\n" << errors_;
    }
    // The written view, read back as the model's own, loads every file again.
    fs::copy_file(dir_ / "first.vue", dir_ / "model.vue", fs::copy_options::overwrite_existing);
    const std::string second = run("", "second.vue");
    ASSERT_FALSE(second.empty()) << errors_;
    for (const FileKeyword& file : kFileKeywords) {
        EXPECT_EQ(writtenValue(second, file.keyword), writtenValue(first, file.keyword))
            << file.keyword << " does not come back from the written view\n" << errors_;
    }
}

// An old view with bare relative names loads its files from the model's folder, though the
// folder's name holds a blank; a -v option takes an unquoted name with a blank whole.
TEST_F(BlankPathsTest, OldBareNamesAndAnOptionWithABlankLoadInAFolderWithABlank) {
    writeFiles("old");
    writeFiles("my zones");
    std::string view = "# Version: 8.0\n\n";
    for (const FileKeyword& file : kFileKeywords) {
        if (std::string(file.keyword) == "zonecolorfile") continue;
        view += std::string(file.keyword) + "\t\told." + file.extension + "\n";
    }
    std::ofstream(dir_ / "model.vue") << view;
    const std::string written = run("-v 'zonecolorfile my zones.znclr'", "out.vue");
    ASSERT_FALSE(written.empty()) << errors_;
    for (const FileKeyword& file : kFileKeywords) {
        const std::string name = std::string(file.keyword) == "zonecolorfile" ? "my zones.znclr"
                                                                               : std::string("old.") + file.extension;
        EXPECT_EQ(writtenValue(written, file.keyword), "\"" + (dir_ / name).string() + "\"")
            << file.keyword << " is not loaded\n" << errors_;
    }
}
