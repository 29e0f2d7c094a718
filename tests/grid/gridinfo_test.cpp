// quarry-gridinfo run as a user runs it, on files written every way the suite writes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "grid/grid3d.h"
#include "grid/grid_file_writer.h"
#include "grid_test_support.h"
#include "support/generator_run.h"
#include "support/run_program.h"
#include "tools/lib/conformal_writer.h"
#include "tools/lib/demo_grids.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"

using tools::GridBody;
using tools::GridFilePlan;
using tools::GridLayout;

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

ProgramRun gridinfo(const testsupport::ScratchDir& dir, const std::vector<std::string>& files) {
    std::string command = testsupport::quoted(std::string(QUARRY_BUILD_DIR) + "/bin/quarry-gridinfo");
    for (const std::string& file : files) command += " " + testsupport::quoted(file);
    std::string errors = dir.file("stderr.txt");
    command += " 2>" + testsupport::quoted(errors);
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = testsupport::readAll(errors);
    return run;
}

// The lines of each file's report, by file.
std::map<std::string, std::vector<std::string>> reports(const std::string& out) {
    std::map<std::string, std::vector<std::string>> byFile;
    std::istringstream lines(out);
    std::string line, current;
    while (std::getline(lines, line)) {
        if (line.rfind("file: ", 0) == 0) current = line.substr(6);
        else if (!line.empty()) byFile[current].push_back(line);
    }
    return byFile;
}

// The lines from "minimum:" on: what the values are.
std::vector<std::string> valueLines(const std::vector<std::string>& report) {
    std::vector<std::string> lines;
    bool on = false;
    for (const std::string& line : report) {
        if (line.rfind("minimum:", 0) == 0) on = true;
        if (on) lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(GridInfo, OneFieldWrittenEveryWayGivesTheSameValues) {
    testsupport::ScratchDir dir;
    tools::FieldSpec field;
    field.nx = 12;
    field.ny = 10;
    field.nz = 9;
    field.nullPockets = true;
    field.step = 0.002f;  // 8-bit levels, so that codes and floats hold the same values
    field.seed = 3;
    std::vector<std::string> files;
    const GridLayout layouts[] = {GridLayout::OldBig, GridLayout::NewLittle, GridLayout::NewBig};
    const GridBody bodies[] = {GridBody::Real, GridBody::Byte, GridBody::BrickReal, GridBody::BrickByte,
                               GridBody::Short};
    for (GridLayout layout : layouts) {
        for (GridBody body : bodies) {
            GridFilePlan plan;
            plan.is3d = true;
            plan.layout = layout;
            plan.nx = field.nx;
            plan.ny = field.ny;
            plan.nz = field.nz;
            plan.body = body;
            plan.brickSize[0] = plan.brickSize[1] = plan.brickSize[2] = 4;
            plan.scale = field.step;
            plan.offset = 0.0f;
            plan.field = field;
            std::string name = dir.file("f" + std::to_string(files.size()) + ".3grd");
            ASSERT_TRUE(tools::writeGridFile(name, plan));
            files.push_back(name);
        }
    }
    // The library's own writer: version 80 through a 3D grid, and version 75 (big-endian).
    {
        gridtest::MessageCapture capture;
        Grid3d source(Ascii(files[1].c_str()), true);
        ASSERT_EQ(source.values->status, kStatusFine);
        files.push_back(dir.file("library80.3grd"));
        ASSERT_EQ(source.write(Ascii(files.back().c_str())), 0);
        FILE* file = std::fopen(files[0].c_str(), "rb");
        std::vector<float> values;
        DataHeaderPtr header = readGridInner(file, &values, files[0].c_str());
        std::fclose(file);
        ASSERT_TRUE(header);
        header->version = 75;
        header->grid->dataOrder = kGridOrderBricks;
        for (int& size : header->grid->brickSize) size = 5;
        files.push_back(dir.file("library75.3grd"));
        FILE* out = std::fopen(files.back().c_str(), "wb");
        ASSERT_EQ(writeGridFile(out, *header, values.data(), files.back().c_str()), 1);
        std::fclose(out);
    }
    ProgramRun run = gridinfo(dir, files);
    ASSERT_EQ(run.status, 0) << run.err;
    auto byFile = reports(run.out);
    ASSERT_EQ(byFile.size(), files.size());
    std::vector<std::string> expected = valueLines(byFile[files[0]]);
    ASSERT_EQ(expected.size(), 4u) << run.out;
    EXPECT_NE(expected[2], "nulls: 0") << "the field has null pockets";
    for (const std::string& file : files) {
        EXPECT_EQ(valueLines(byFile[file]), expected) << file;
        ASSERT_GE(byFile[file].size(), 5u);
        EXPECT_EQ(byFile[file][1], "nodes: 12 x 10 x 9 (1080)") << file;
    }
    EXPECT_EQ(byFile[files[0]][0], "layout: ==== version 80, 32-bit reals, planes, no border");
    EXPECT_EQ(byFile[files[8]][0], "layout: v=v= version 80, 8-bit codes, bricks 4 x 4 x 4, no border");
    EXPECT_EQ(byFile[files[12]][0], "layout: =v=v version 80, 32-bit reals, bricks 4 x 4 x 4, no border");
    EXPECT_EQ(byFile[files[4]][0], "layout: ==== version 80, 16-bit codes, planes, no border");
    EXPECT_EQ(byFile[files.back()][0], "layout: ==== version 75, 32-bit reals, bricks 5 x 5 x 5, no border");
}

TEST(GridInfo, DamagedFilesExitWithTheLibrarysText) {
    testsupport::ScratchDir dir;
    std::string broken = gridtest::writeBytesTo(
        dir.file("x.3grd"), tools::damagedGridFile(tools::GridDamage::BodyLengthWrong, GridLayout::NewLittle));
    ProgramRun run = gridinfo(dir, {broken});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("File \"" + broken + "\" is corrupt"), std::string::npos) << run.err;

    ProgramRun missing = gridinfo(dir, {dir.file("none.3grd")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;

    std::string indicator = gridtest::writeBytesTo(
        dir.file("x.3igrd"), tools::damagedIndicatorGrid(tools::IndicatorDamage::Truncated, false));
    ProgramRun refused = gridinfo(dir, {indicator});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("had a read error"), std::string::npos) << refused.err;
}

TEST(GridInfo, ConformalGridsBuildTheirTransformGridsOnce) {
    testsupport::ScratchDir dir;
    std::string reason;
    ASSERT_TRUE(tools::writeConformalSet(dir.path(), nullptr, &reason)) << reason;
    ProgramRun run = gridinfo(dir, {dir.file("small.3grd")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string warning = dir.file("small.2grd") + " does not cover the 3d grid area. Extrapolating outside values.";
    const size_t first = run.err.find(warning);
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << run.err;
    auto report = reports(run.out)[dir.file("small.3grd")];
    ASSERT_GE(report.size(), 3u) << run.out;
    EXPECT_NE(report[0].find("version 3,"), std::string::npos) << report[0] << ": the file's own version";
    EXPECT_NE(report[2].find("z from conformal surfaces"), std::string::npos) << report[2];

    // A fault file that is gone fails the grid with the reason.
    ASSERT_EQ(std::remove(dir.file("step.vflt").c_str()), 0);
    ProgramRun broken = gridinfo(dir, {dir.file("type1.3grd")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("Unable to open file " + dir.file("step.vflt")), std::string::npos) << broken.err;
}

TEST(GridInfo, IndicatorGridReport) {
    testsupport::ScratchDir dir;
    tools::IndicatorGridPlan plan = tools::zonesAndBlocksPlan(4, 3, 2, 3, 2);
    plan.otherByteOrder = true;
    std::string path = gridtest::writeBytesTo(dir.file("zones.3igrd"), tools::buildIndicatorGrid(plan));
    ProgramRun run = gridinfo(dir, {path});
    ASSERT_EQ(run.status, 0) << run.err;
    auto report = reports(run.out)[path];
    const std::vector<std::string> expected = {
        "layout: indicator grid version 3, the other byte order",
        "nodes: 4 x 3 x 2 (24)",
        "frame: box x 0 .. 300, y 0 .. 200, z -50 .. 0",
        "units: x-y none, z none",
        "projection: none",
        "attributes: 2",
        "attribute: Zone, 6 entries: 1 \"Zone 1\", 2 \"Zone 2\", 3 \"Zone 3\", 1 \"Zone 1\", 2 \"Zone 2\", 3 \"Zone 3\"",
        "attribute: FaultBlock, 6 entries: 1 \"Block A\", 1 \"Block A\", 1 \"Block A\", 2 \"Block B\", 2 \"Block B\", 2 "
        "\"Block B\"",
        "codes: 4 in use, 4 nodes without value",
    };
    EXPECT_EQ(report, expected);
}

// Asked for its usage the program answers with it; an unknown option is refused with the
// usage, never taken for a file, and "--" lets a file's name begin with '-'; of a file it
// cannot read it says what is wrong with the file itself where the library would name
// another cause (a directory, an empty file, values cut short), and keeps the library's text
// where that names the cause.
TEST(GridInfo, AnswersHelpAndNamesWhatIsWrongWithAFile) {
    testsupport::ScratchDir dir;
    const std::string emptyGrid = gridtest::writeBytesTo(dir.file("empty.3grd"), {});
    const std::string emptyIndicator = gridtest::writeBytesTo(dir.file("empty.3igrd"), {});
    const std::string folder = dir.file("folder.3grd");
    const std::string indicatorFolder = dir.file("folder.3igrd");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_TRUE(std::filesystem::create_directory(indicatorFolder));
    // The value section is the file's last token: cut 10 bytes short it holds all the real
    // values but 10 bytes' worth.
    const tools::GridFilePlan cutPlan = tools::planForDamage(tools::GridDamage::TruncatedBody, GridLayout::NewLittle);
    const long long valueBytes = 4LL * cutPlan.nx * cutPlan.ny * cutPlan.nz;
    const std::string cutNew = gridtest::writeBytesTo(
        dir.file("cut.3grd"), tools::damagedGridFile(tools::GridDamage::TruncatedBody, GridLayout::NewLittle));
    const std::string cutOld = gridtest::writeBytesTo(
        dir.file("cutold.3grd"), tools::damagedGridFile(tools::GridDamage::TruncatedBody, GridLayout::OldBig));
    // A description token running past the end: the header itself is corrupt.
    const std::string pastEnd = gridtest::writeBytesTo(
        dir.file("past.3grd"), tools::damagedGridFile(tools::GridDamage::LengthPastEnd, GridLayout::NewLittle));
    const std::string cutText = " is truncated after " + std::to_string(valueBytes - 10) + " bytes of values, of the " +
                                std::to_string(valueBytes) + " its header gives";
    // The demo grid cut by one byte: the file ends inside its last token, the history line
    // "quarry-gen demo" after the values.
    std::string reason;
    ASSERT_TRUE(tools::writeDemoGrids(dir.path(), &reason)) << reason;
    std::vector<uint8_t> demo = gridtest::readBytesFrom(dir.file("demo.3grd"));
    ASSERT_GT(demo.size(), 1u);
    demo.pop_back();
    const std::string demoCut = gridtest::writeBytesTo(dir.file("democut.3grd"), demo);

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;     // what standard output begins with
        std::string err;     // a line of standard error ("" none at all)
        bool alone = false;  // the line is all of standard error
    };
    const std::string usage = "usage: quarry-gridinfo [--] FILE...\n";
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{emptyGrid, "-h"}, 0, usage, ""},
        {{"--bogus"}, 2, "", "quarry-gridinfo: unknown option \"--bogus\""},
        {{emptyGrid, "-x"}, 2, "", "quarry-gridinfo: unknown option \"-x\""},
        {{emptyGrid}, 1, "file: " + emptyGrid, "File \"" + emptyGrid + "\" is empty"},
        {{emptyIndicator}, 1, "file: " + emptyIndicator, "File \"" + emptyIndicator + "\" is empty"},
        {{cutNew}, 1, "file: " + cutNew, "File \"" + cutNew + "\"" + cutText, true},
        {{cutOld}, 1, "file: " + cutOld, "File \"" + cutOld + "\"" + cutText, true},
        {{demoCut}, 1, "file: " + demoCut,
         "File \"" + demoCut + "\" is truncated inside its history (token 24): 14 bytes of the 15 its length gives", true},
        {{folder}, 1, "file: " + folder, "File \"" + folder + "\" is a directory"},
        {{indicatorFolder}, 1, "file: " + indicatorFolder, "File \"" + indicatorFolder + "\" is a directory"},
        {{pastEnd}, 1, "file: " + pastEnd, "File \"" + pastEnd + "\" has a corrupt header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments.back() : ""));
        const ProgramRun run = gridinfo(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
        if (c.status == 2) {
            EXPECT_EQ(run.out, "") << "an unknown option is not taken for a file";
            EXPECT_NE(run.err.find(usage), std::string::npos) << run.err;
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out.find("file: "), std::string::npos) << "an option is not taken for a file";
        } else {
            std::istringstream lines(run.err);
            std::string line;
            bool said = false;
            while (std::getline(lines, line)) said = said || line == c.err;
            EXPECT_TRUE(said) << "standard error:\n" << run.err;
            if (c.alone) {
                EXPECT_EQ(run.err, c.err + "\n") << "one message, and no other";
            }
        }
    }
    // A file whose name begins with '-' follows "--" (run in its folder, by that name).
    gridtest::writeBytesTo(dir.file("-lead.3grd"), {});
    const std::string command = "cd " + testsupport::quoted(dir.path()) + " && " +
                                testsupport::quoted(std::string(QUARRY_BUILD_DIR) + "/bin/quarry-gridinfo") +
                                " -- -lead.3grd 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << out;
    EXPECT_EQ(out, "file: -lead.3grd\nFile \"-lead.3grd\" is empty\n");
}

// A legacy 3D grid ("3GRD", record-framed, no trailer) made by quarry-gen reads as the same
// grid written in the current layout: the same nodes, frame and values, value for value.
TEST(GridInfo, ALegacyGridShowsTheValuesOfTheSameGridInTheCurrentLayout) {
    testsupport::ScratchDir dir;
    const testsupport::GeneratorRun made = testsupport::runGenerator(dir, {"legacy-grid", "plain.3grd", "--nodes", "20", "20", "10"});
    ASSERT_EQ(made.status, 0) << made.err;
    GridFilePlan plan;
    plan.is3d = true;
    plan.nx = 20;
    plan.ny = 20;
    plan.nz = 10;
    plan.values = tools::legacyGrid3dPlan(20, 20, 10).values;
    ASSERT_TRUE(tools::writeGridFile(dir.file("current.3grd"), plan));
    const std::string legacy = dir.file("plain.3grd"), current = dir.file("current.3grd");
    const ProgramRun run = gridinfo(dir, {legacy, current});
    EXPECT_EQ(run.status, 0) << run.err;
    auto byFile = reports(run.out);
    ASSERT_EQ(byFile.count(legacy), 1u) << run.out;
    const std::vector<std::string>& old = byFile[legacy];
    const std::vector<std::string> expected = {"minimum: 0", "maximum: 1109", "nulls: 0"};
    const std::vector<std::string> values = valueLines(old);
    ASSERT_GE(values.size(), 4u) << run.out << run.err;
    EXPECT_EQ(std::vector<std::string>(values.begin(), values.begin() + 3), expected);
    EXPECT_EQ(values, valueLines(byFile[current])) << "the same values, checksum included";
    // Every line after the layout's (nodes, frame, units, projection, values) agrees.
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(old.front().rfind("layout: 0x00000140 version 0, 32-bit reals", 0), 0u) << old.front();
    EXPECT_EQ(std::vector<std::string>(old.begin() + 1, old.end()),
              std::vector<std::string>(byFile[current].begin() + 1, byFile[current].end()));
    // The notice of the old format, once, and nothing else.
    EXPECT_EQ(run.err, "quarry: Grid " + legacy +
                           " is in a very old (ORT/ORX/TNK) format. This format will not be supported in future "
                           "versions.\n");
}
