// Views of the values the program computes itself from a model (the Z exaggeration, the clip
// distances, the bounds and cuts around the data, the cursor's and the time's intervals):
// on a zoo of models (flat, a sliver, a needle, tiny spreads, coordinates near and beyond
// the coordinates' range, decimal Z, tiny times, one point) the view the program writes with
// -vo, given back as the model's own view, is read with no refusal and written again with the
// same values; so also after the zoom and Z exaggeration keys were driven to their ends
// through the real X server. Black-box runs of quarry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readAll;

// One model of the zoo: its file name and how it is written into a directory.
struct ZooModel {
    const char* what;
    const char* file;     // the model's file name; its own view has the vue extension of its kind
    const char* ownView;  // the name of that view
    std::function<bool(const fs::path&)> write;
    const char* ownViewFirst = "";  // the model's own view before the first run ("" none)
};

bool writeFacesBox(const fs::path& path, double x0, double y0, double z0, double x1, double y1, double z1) {
    FacesFileDescription model;
    model.xmin = x0;
    model.ymin = y0;
    model.zmin = z0;
    model.xmax = x1;
    model.ymax = y1;
    model.zmax = z1;
    std::string error;
    const bool written = writeFacesFile(path.string(), model, nullptr, &error);
    if (!written) ADD_FAILURE() << error;
    return written;
}

// A grid of 5 x 5 (x 3) nodes over box, its values rising from low to high along x.
bool writeGrid(const fs::path& path, bool is3d, const double box[6], float low, float high) {
    tools::GridFilePlan plan;
    plan.is3d = is3d;
    plan.nx = plan.ny = 5;
    plan.nz = is3d ? 3 : 1;
    for (int i = 0; i < 6; ++i) plan.box[i] = box[i];
    for (int k = 0; k < plan.nz; ++k)
        for (int j = 0; j < plan.ny; ++j)
            for (int i = 0; i < plan.nx; ++i) plan.values.push_back(low + (high - low) * static_cast<float>(i) / 4.0f);
    return tools::writeGridFile(path.string(), plan);
}

// A scattered-data file of one line of points points from (x0, y0, z0), each step along it
// moving xyShare x step across and zShare x step down, with every digit written.
bool writeLine(const fs::path& path, double x0, double y0, double z0, double step, double xyShare, double zShare,
               int points, bool time = false, double timeStep = 1.0) {
    tools::ScatterFilePlan plan;
    plan.x0 = x0;
    plan.y0 = y0;
    plan.z0 = z0;
    plan.step = step;
    plan.xyShare = xyShare;
    plan.zShare = zShare;
    plan.pointsPerLine = points;
    plan.digits = 17;
    plan.time = time;
    plan.timeStart = 0.0;
    plan.timeStep = timeStep;
    return tools::writeScatterFile(path.string(), plan);
}

const ZooModel kZoo[] = {
    {"a flat faces model: 0.001 deep over 100 km", "flat.faces", "flat.vue",
     [](const fs::path& p) { return writeFacesBox(p, 0, 0, 0, 100000, 100000, 0.001); }},
    {"a flat 2D grid", "flat.2grd", "flat.2gvue",
     [](const fs::path& p) {
         const double box[6] = {0, 100000, 0, 100000, 0, 0.001};
         return writeGrid(p, false, box, 0.0f, 0.001f);
     }},
    {"a flat 3D grid", "flat.3grd", "flat.3gvue",
     [](const fs::path& p) {
         const double box[6] = {0, 100000, 0, 100000, 0, 0.001};
         return writeGrid(p, true, box, 0.0f, 1.0f);
     }},
    {"a sliver: a Z range of 1e-34", "sliver.faces", "sliver.vue",
     [](const fs::path& p) { return writeFacesBox(p, 0, 0, 0, 1000, 1000, 1e-34); }},
    {"a needle: 1e12 tall over 1e-12", "needle.faces", "needle.vue",
     [](const fs::path& p) { return writeFacesBox(p, 0, 0, 0, 1e-12, 1e-12, 1e12); }},
    {"decimal Z: -1020.3 to -1000.1", "decimal.faces", "decimal.vue",
     [](const fs::path& p) { return writeFacesBox(p, 0, 0, -1020.3, 1000, 1000, -1000.1); }},
    {"data spread over 4e-7 in X at 500000", "xtiny.dat", "xtiny.dvue",
     [](const fs::path& p) { return writeLine(p, 500000.0, 4100000.0, -1000.0, 1.0, 4e-7 / 9, 1.0, 10); }},
    {"data spread over 4e-9 in Z", "ztiny.dat", "ztiny.dvue",
     [](const fs::path& p) { return writeLine(p, 500000.0, 4100000.0, -1000.1, 1.0, 1.0, 4e-9 / 9, 10); }},
    {"data reaching the coordinates' ends, +-1e15", "ends.dat", "ends.dvue",
     [](const fs::path& p) { return writeLine(p, -1e15, 1e15, 1e15, 2e14, 1.0, 1.0, 10); }},
    {"data beyond the coordinates' range, at 5e16", "beyond.dat", "beyond.dvue",
     [](const fs::path& p) { return writeLine(p, 5e16, -5e16, 5e16, 1e15, 1.0, 1.0, 10); }},
    {"data with times from 0 to 5e-45", "times.dat", "times.dvue",
     [](const fs::path& p) { return writeLine(p, 500000.0, 4100000.0, -1000.0, 10.0, 0.2, 1.0, 10, true, 5e-45 / 9); },
     // The time column would be offered as a Z field too.
     "zfield z\n"},
    {"one point", "one.dat", "one.dvue",
     [](const fs::path& p) { return writeLine(p, 500000.0, 4100000.0, -1000.0, 10.0, 0.2, 1.0, 1); }},
};

class ComputedViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }

    // Runs quarry on the model until the -vo file holds a whole view (written after the first
    // picture), then ends it; the view's text.
    std::string firstView(const std::string& model, const std::string& view) {
        testsupport::QuarryProcess quarry;
        EXPECT_TRUE(quarry.start(dir_, kGeometry, model + " -vo " + view));
        std::string text;
        testsupport::waitUntil([&] { return (text = readAll(dir_ / view)).find("#winysize") != std::string::npos; },
                               testsupport::kStartWaitMs);
        // The log's end and the standard error (the log's start holds the long GL strings).
        log_ = quarry.logTail(3000) + quarry.errors();
        quarry.stop();
        return text;
    }

    // The entries of first and second that differ, one line each ("" when none).
    static std::string differences(const std::string& first, const std::string& second) {
        const std::map<std::string, std::string> a = testsupport::vueEntries(first), b = testsupport::vueEntries(second);
        std::string out;
        for (const auto& [keyword, value] : a) {
            auto other = b.find(keyword);
            if (other == b.end()) out += keyword + " " + value + " -> (none)\n";
            else if (other->second != value) out += keyword + " " + value + " -> " + other->second + "\n";
        }
        for (const auto& [keyword, value] : b)
            if (a.count(keyword) == 0) out += keyword + " (none) -> " + value + "\n";
        return out;
    }

    // The view given back as the model's own: read with no refusal, written the same.
    void expectReadBackWhole(const ZooModel& model, const std::string& written) {
        fs::remove(dir_ / "again.vue");
        std::ofstream(dir_ / model.ownView) << written;
        const std::string again = firstView(model.file, "again.vue");
        ASSERT_FALSE(again.empty()) << "no view written on reading: " << log_;
        EXPECT_EQ(std::string::npos, log_.find("refused")) << log_;
        EXPECT_EQ("", differences(written, again)) << "written:\n" << written;
    }

    static constexpr const char* kGeometry = "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0";
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    std::string log_;
};

TEST_F(ComputedViews, EveryModelsOwnViewReadsBackWholeWithNoRefusal) {
    for (const ZooModel& model : kZoo) {
        SCOPED_TRACE(model.what);
        fs::remove(dir_ / model.ownView);
        if (*model.ownViewFirst != '\0') std::ofstream(dir_ / model.ownView) << model.ownViewFirst;
        fs::remove(dir_ / "first.vue");
        ASSERT_TRUE(model.write(dir_ / model.file));
        const std::string first = firstView(model.file, "first.vue");
        ASSERT_FALSE(first.empty()) << "no view written: " << log_;
        expectReadBackWhole(model, first);
    }
}

// The keys through the real X server, each pressed past the end of its range: the zoom and
// the exaggeration stop there and say so, a step back toward the range is taken, and the view
// written at the ends reads back whole.
TEST_F(ComputedViews, TheZoomAndExaggerationKeysDrivenToTheirEndsLeaveAViewThatReadsBack) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    struct Drive {
        const ZooModel& model;
        const char* exaggerate;  // pressed past the exaggeration's end the model starts at
        const char* back;        // one step back toward the range
        const char* zoom;        // pressed past the zoom's end
        double exaggerationEnd;
        double zoomEnd;
    };
    const Drive drives[] = {
        {kZoo[0], "s", "d", "o", 1e6, 1e6},                               // flat: held at the largest
        {kZoo[4], "d", "s", "i", 1e-6, static_cast<double>(1e-6f)},     // needle: held at the smallest
    };
    // The number the -vo file holds for keyword (NaN while there is none).
    auto written = [&](const char* keyword) {
        const std::string word = testsupport::vueFileWord(dir_ / "keys.vue", keyword);
        return word.empty() ? std::nan("") : std::strtod(word.c_str(), nullptr);
    };
    // The end as a float holds it: within a float's step of the number.
    auto atEnd = [](double value, double end) { return std::fabs(value - end) <= 2e-7 * end; };
    for (const Drive& drive : drives) {
        SCOPED_TRACE(drive.model.what);
        fs::remove(dir_ / drive.model.ownView);
        fs::remove(dir_ / "keys.vue");
        ASSERT_TRUE(drive.model.write(dir_ / drive.model.file));
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, kGeometry, std::string(drive.model.file) + " -vo keys.vue"));
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
        EXPECT_TRUE(quarry.waitForLog("Z exaggeration held at")) << quarry.logTail();
        ASSERT_TRUE(testsupport::waitUntil([&] { return atEnd(written("zexag"), drive.exaggerationEnd); }, 20000))
            << written("zexag");
        user.moveTo(450, 400);
        ASSERT_TRUE(user.focusWindowAt(450, 400));
        ASSERT_TRUE(user.tapKey(drive.exaggerate));
        EXPECT_TRUE(quarry.waitForLog("Z exaggeration must be")) << quarry.logTail();
        ASSERT_TRUE(user.tapKey(drive.back));
        EXPECT_TRUE(testsupport::waitUntil([&] { return !atEnd(written("zexag"), drive.exaggerationEnd); }, 20000))
            << "the step toward the range is taken";
        ASSERT_TRUE(user.tapKey(drive.exaggerate));
        // 86 steps of 0.85 reach the zoom's end from 1; two more are refused.
        for (int i = 0; i < 88; ++i) ASSERT_TRUE(user.tapKey(drive.zoom));
        EXPECT_TRUE(quarry.waitForLog("Zoom must be")) << quarry.logTail();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                // The last step taken lies within one step of the end, on the range's side.
                const double share = written("zoom") / drive.zoomEnd;
                const bool within = drive.zoomEnd > 1 ? share <= 1 : share >= 1;
                return within && std::fabs(std::log(share)) < -std::log(0.85) &&
                       atEnd(written("zexag"), drive.exaggerationEnd);
            },
            20000))
            << "zoom " << written("zoom") << ", zexag " << written("zexag");
        testsupport::XTestDriver::pause(500);
        const std::string atTheEnds = readAll(dir_ / "keys.vue");
        quarry.stop();
        ASSERT_NE(std::string::npos, atTheEnds.find("#winysize"));
        expectReadBackWhole(drive.model, atTheEnds);
    }
}

}  // namespace
