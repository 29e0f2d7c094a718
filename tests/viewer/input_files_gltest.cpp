// Black-box runs of quarry given hostile inputs: every reader of an outside file opens it as a
// regular file only (a pipe nobody writes and a device under a reader's own extension are
// refused at once, named, and the program goes on), a line far beyond any value is refused
// without the program growing by it, a view whose "modelload" names its own model is read
// once, and a list file with one endless line says so once. Every damaged or special file
// under every file keyword is refused naming the file, on standard error and in the status
// box, while the same keywords still load ordinary files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/screen_capture.h"
#include "support/screen_places.h"
#include "support/xtest_driver.h"
#include "tools/lib/annotation_writer.h"
#include "tools/lib/bwd_writer.h"
#include "tools/lib/conformal_writer.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/flow_vector_writer.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"
#include "tools/lib/kernel_file_writer.h"
#include "tools/lib/scatter_writer.h"
#include "tools/lib/sgi_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::QuarryProcess;
using testsupport::peakResidentBytes;
using testsupport::quoted;
using testsupport::readAll;

// Longer than any start under a loaded machine; a reader that waits on a pipe or reads a
// device without end never ends within it.
constexpr int kRunWaitMs = 90000;

constexpr size_t kHundredMegabytes = size_t{100} << 20;

// Waits until path holds text; false when the time ran out.
bool waitForText(const fs::path& path, const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (readAll(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A file of size bytes at path: head, then (sparse) zero bytes, then tail at its end.
void writeSparseFile(const fs::path& path, const std::string& head, size_t size, const std::string& tail) {
    {
        std::ofstream out(path, std::ios::binary);
        out << head;
    }
    fs::resize_file(path, size - tail.size());
    std::ofstream(path, std::ios::binary | std::ios::app) << tail;
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The lines of text that name part.
// What stands on the "quarry: " lines of standard error.
std::string programLines(const std::string& errors) {
    std::string lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("quarry: ", 0) == 0) lines += line + "\n";
    return lines;
}

int linesNaming(const std::string& text, const std::string& part) {
    int count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

class InputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "m.faces"));
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

// How a reader is reached from the command line: its file's name (with the reader's
// extension) and the arguments that make quarry read it, NAME standing for its path.
struct ReaderCase {
    const char* reader;
    const char* file;
    const char* arguments;
};

const ReaderCase kReaders[] = {
    {"the model's own view", "m.vue", "m.faces"},
    {"a script", "s.script", "m.faces NAME"},
    {"a list file", "l.dlist", "m.faces NAME"},
    {"a zone colour file", "z.znclr", "m.faces -v 'zonecolorfile NAME'"},
    {"a screen annotation", "s.sann", "m.faces -v 'screenannfile NAME'"},
    {"an annotation file", "a.ann", "m.faces -v 'annotationfile NAME'"},
    {"a well display file", "w.bwd", "m.faces -v 'bwdfile NAME'"},
    {"a polygon file", "p.ply", "m.faces -v 'plydatafile NAME'"},
    {"a vertical fault file", "f.vflt", "m.faces -v 'vfltfile NAME'"},
    {"an image registration", "i.imreg", "m.faces -v 'imregfile NAME'"},
};

TEST_F(InputFiles, EveryReaderRefusesAPipeOrADeviceAtOnceAndGoesOn) {
    enum class Kind { Pipe, Device };
    for (const ReaderCase& reader : kReaders) {
        for (Kind kind : {Kind::Pipe, Kind::Device}) {
            const std::string what = std::string(reader.reader) + (kind == Kind::Pipe ? " (a pipe)" : " (/dev/zero)");
            const fs::path runDir = dir_ / ("run-" + std::string(reader.file) + (kind == Kind::Pipe ? "-pipe" : "-zero"));
            fs::create_directories(runDir);
            fs::copy_file(dir_ / "m.faces", runDir / "m.faces");
            const fs::path file = runDir / reader.file;
            if (kind == Kind::Pipe) {
                ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << what;
            } else {
                fs::create_symlink("/dev/zero", file);
            }
            std::string arguments = reader.arguments;
            const size_t name = arguments.find("NAME");
            if (name != std::string::npos) arguments.replace(name, 4, file.string());
            QuarryProcess quarry;
            ASSERT_TRUE(quarry.start(runDir, "", arguments + " -vo out.vue")) << what;
            // The program goes on: it draws its model and writes the view it shows.
            EXPECT_TRUE(waitForText(runDir / "out.vue", "#winysize", kRunWaitMs))
                << what << " held the program up: " << quarry.errors().substr(0, 2000);
            // What was refused is named, with what it is, on one line (an overlay may be read
            // at the first frame that shows it).
            const std::string path = std::string("/") + reader.file;
            const std::string isWhat = kind == Kind::Pipe ? "a pipe" : "a device";
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            bool named = false;
            while (!named && std::chrono::steady_clock::now() < end) {
                std::istringstream lines(quarry.errors());
                for (std::string line; !named && std::getline(lines, line);)
                    named = line.find(path) != std::string::npos && line.find(" is " + isWhat) != std::string::npos;
                if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            EXPECT_TRUE(named) << what << ": " << quarry.errors().substr(0, 2000);
            // And on that one line alone.
            EXPECT_EQ(linesNaming(programLines(quarry.errors()), path), 1) << what << ":\n" << quarry.errors();
            quarry.stop();
            fs::remove_all(runDir);
        }
    }
}

TEST_F(InputFiles, AViewLineOfAHundredMegabytesIsRefusedWithoutTheProgramGrowingByIt) {
    // The peak of a start with an ordinary view, then of one whose view holds one endless
    // value line before the same settings.
    size_t peaks[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        const fs::path runDir = dir_ / ("run" + std::to_string(run));
        fs::create_directories(runDir);
        fs::copy_file(dir_ / "m.faces", runDir / "m.faces");
        const std::string settings = "\nazimuth\t\t\t33.0\n";
        if (run == 0) {
            std::ofstream(runDir / "m.vue") << "# Version: 8.0\n\nmaintitle\t\t\"short\"" << settings;
        } else {
            writeSparseFile(runDir / "m.vue", "# Version: 8.0\n\nmaintitle\t\t\"", kHundredMegabytes, settings);
        }
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(runDir, "", "m.faces -vo out.vue"));
        ASSERT_TRUE(waitForText(runDir / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        // The settings after the long line still apply.
        EXPECT_EQ(testsupport::vueFileWord(runDir / "out.vue", "azimuth").substr(0, 4), "33.0") << "run " << run;
        peaks[run] = peakResidentBytes(runDir);
        ASSERT_GT(peaks[run], 0u);
        if (run == 1) {
            EXPECT_NE(quarry.errors().find("maintitle"), std::string::npos) << quarry.errors().substr(0, 2000);
        }
        quarry.stop();
        fs::remove_all(runDir);
    }
    EXPECT_LT(peaks[1], peaks[0] + kHundredMegabytes / 4)
        << "an ordinary view: " << (peaks[0] >> 20) << " MB; one with a 100 MB line: " << (peaks[1] >> 20) << " MB";
}

TEST_F(InputFiles, ASynchronisedInputFileOfAHundredMegabytesIsRefusedWithoutTheProgramGrowingByIt) {
    fs::create_directories(dir_ / "in");
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", "m.faces -si in -vo out.vue"));
    ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
    const size_t before = peakResidentBytes(dir_);
    ASSERT_GT(before, 0u);
    writeSparseFile(dir_ / "in" / "sv7777777_1.vue", "azimuth 33\nmaintitle \"", kHundredMegabytes, "\"\n");
    EXPECT_TRUE(quarry.waitForLog("is larger than 16 MB", kRunWaitMs)) << quarry.logTail();
    // Said on standard error too, with the file's name.
    EXPECT_TRUE(waitForText(dir_ / "err.txt", "/in/sv7777777_1.vue\" is larger than 16 MB", 20000))
        << quarry.errors().substr(0, 2000);
    const size_t after = peakResidentBytes(dir_);
    quarry.stop();
    EXPECT_LT(after, before + kHundredMegabytes / 4)
        << "before: " << (before >> 20) << " MB; after the file: " << (after >> 20) << " MB";
    fs::remove(dir_ / "in" / "sv7777777_1.vue");
}

TEST_F(InputFiles, AViewWhoseModelloadNamesItsOwnModelIsReadOnce) {
    std::ofstream(dir_ / "m.vue") << "# Version: 8.0\n\nmodelload\t\t" << (dir_ / "m.faces").string()
                                  << "\nazimuth\t\t\t33.0\n";
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", "m.faces -v 'quit 1'"));
    const int status = quarry.waitForEnd(kRunWaitMs);
    quarry.stop();
    EXPECT_EQ(status, 0) << quarry.errors().substr(0, 2000);
    // Read once at the model's load, not again through its own "modelload".
    EXPECT_EQ(quarry.logCount("m.vue\""), 1) << quarry.logTail();
}

TEST_F(InputFiles, AListFileWithOneEndlessLineOfWordsSaysSoOnce) {
    {
        std::string words;
        words.reserve(kHundredMegabytes + 1);
        while (words.size() < kHundredMegabytes) words += "nowhere.faces ";
        words += '\n';
        std::ofstream(dir_ / "l.dlist", std::ios::binary) << words;
    }
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", "m.faces l.dlist -v 'quit 1'"));
    const int status = quarry.waitForEnd(kRunWaitMs);
    quarry.stop();
    fs::remove(dir_ / "l.dlist");
    EXPECT_EQ(status, 0);
    const std::string said = quarry.errors();
    EXPECT_EQ(countOf(said, "l.dlist"), 1) << said.substr(0, 2000);
    EXPECT_NE(said.find("l.dlist, line 1"), std::string::npos) << said.substr(0, 2000);
}

// ---- failed loads name their file -----------------------------------------------------------

// The small 3D grid the faces model's box holds (0..1000 x 0..1000 x 0..100), with its zones.
constexpr double kGridBox[6] = {0, 1000, 0, 1000, 0, 100};
constexpr int kGridNx = 6, kGridNy = 5, kGridNz = 4;

tools::GridFilePlan smallGridPlan() {
    tools::GridFilePlan grid;
    grid.is3d = true;
    grid.nx = kGridNx, grid.ny = kGridNy, grid.nz = kGridNz;
    for (int n = 0; n < kGridNx * kGridNy * kGridNz; ++n) grid.values.push_back(1.0f + static_cast<float>(n));
    for (int i = 0; i < 6; ++i) grid.box[i] = kGridBox[i];
    grid.valueName = "Porosity";
    return grid;
}

tools::IndicatorGridPlan smallZonesPlan() {
    tools::IndicatorGridPlan zones;
    zones.nx = kGridNx, zones.ny = kGridNy, zones.nz = kGridNz;
    zones.geometryCode = 2;
    zones.geometry = {kGridBox[0], kGridBox[1], kGridBox[2], kGridBox[3], kGridBox[4], kGridBox[5]};
    zones.attributes = {{"Zone", {"Upper", "Lower"}, {0, 1}}, {"FaultBlock", {"West", "East"}, {0, 1}}};
    for (int k = 0; k < kGridNz; ++k)
        for (int n = 0; n < kGridNx * kGridNy; ++n) zones.codes.push_back(static_cast<uint16_t>(k % 2));
    return zones;
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> bytesOf(const fs::path& path) {
    const std::string text = readAll(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A file given to a run under a keyword ("" for the model itself, first on the command line)
// and a text the run's line on standard error says of it: its name and what failed. A file
// the model's own view names is not given again.
struct Refusal {
    std::string keyword;
    std::string file;
    std::string said;
    bool inModelView = false;
};

// The log with the status box's line breaks as blanks: what the box showed, line by line.
std::string shownText(const QuarryProcess& quarry) {
    std::string log = quarry.log();
    for (char& c : log)
        if (c == '\n') c = ' ';
    return log;
}

// Runs quarry in dir on the model given with every refusal's file under its keyword; each
// is refused with the failure named on standard error, the last one also in the status box,
// and the program goes on to write the view it shows (unless the model itself failed).
void expectRefusals(const fs::path& dir, const std::string& model, const std::vector<Refusal>& refusals,
                    const std::string& what) {
    std::string arguments = model;
    for (const Refusal& refusal : refusals) {
        if (refusal.inModelView) continue;
        if (refusal.keyword.empty()) arguments = quoted(refusal.file) + " " + arguments;
        else arguments += " -v " + quoted(refusal.keyword + " " + refusal.file);
    }
    const bool modelRefused = !refusals.empty() && refusals.front().keyword.empty();
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, "", arguments + " -vo out.vue")) << what;
    if (!modelRefused) {
        EXPECT_TRUE(waitForText(dir / "out.vue", "#winysize", kRunWaitMs))
            << what << ": the program did not go on: " << quarry.errors().substr(0, 2000);
    }
    const Refusal& last = refusals.back();
    EXPECT_TRUE(waitForText(dir / "err.txt", last.said, kRunWaitMs)) << what << ": " << quarry.errors();
    // Said in the status box, where it stands after the frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shownText(quarry).find(last.said) == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(shownText(quarry).find(last.said), std::string::npos)
        << what << ", " << last.file << ": the status box never said \"" << last.said << "\"\n" << quarry.logTail();
    quarry.stop();
    const std::string said = programLines(quarry.errors());
    for (const Refusal& refusal : refusals) {
        EXPECT_NE(said.find(refusal.said), std::string::npos)
            << what << ": " << (refusal.keyword.empty() ? "the model" : refusal.keyword) << " " << refusal.file
            << " was refused without \"" << refusal.said << "\" on standard error:\n" << said;
    }
}

TEST_F(InputFiles, EveryDamagedOrSpecialFileIsRefusedNamingIt) {
    const fs::path grids = dir_ / "grids";
    fs::create_directories(grids);
    ASSERT_TRUE(tools::writeGridFile((grids / "g.3grd").string(), smallGridPlan()));
    ASSERT_TRUE(tools::writeIndicatorGrid((grids / "zones.3igrd").string(), smallZonesPlan()));
    const std::vector<uint8_t> zones = bytesOf(grids / "zones.3igrd");
    auto special = [](const fs::path& path, bool pipe) {
        if (pipe) ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        else fs::create_directories(path);
    };

    // Over the faces model: well displays, colour files and 3D grids.
    std::vector<Refusal> overModel;
    for (tools::BwdDamage damage : tools::allBwdDamages()) {
        const std::string name = std::string(tools::bwdDamageName(damage)) + ".bwd";
        writeBytes(dir_ / name, tools::damagedBwdFile(damage));
        overModel.push_back({"bwdfile", name, name + "!"});
    }
    special(dir_ / "pipe.bwd", true);
    special(dir_ / "folder.bwd", false);
    overModel.push_back({"bwdfile", "pipe.bwd", "\"pipe.bwd\" is a pipe, not a regular file"});
    overModel.push_back({"bwdfile", "folder.bwd", "\"folder.bwd\" is a folder, not a regular file"});
    overModel.push_back({"bwdfile", "/dev/zero", "\"/dev/zero\" is a device, not a regular file"});
    special(dir_ / "pipe.znclr", true);
    special(dir_ / "folder.znclr", false);
    special(dir_ / "pipe.zclr", true);
    overModel.push_back({"zonecolorfile", "/dev/zero", "\"zero\" cannot be read!"});
    overModel.push_back({"zonecolorfile", "pipe.znclr", "\"pipe.znclr\" cannot be read!"});
    overModel.push_back({"zonecolorfile", "folder.znclr", "\"folder.znclr\" cannot be read!"});
    overModel.push_back({"zcolorfile", "pipe.zclr", "\"pipe.zclr\" cannot be read!"});
    // Last: the box shows the highest slot's message, and a 3D grid's is in the highest.
    for (tools::GridDamage damage : {tools::GridDamage::BadMagic, tools::GridDamage::TruncatedBody,
                                     tools::GridDamage::NegativeLength, tools::GridDamage::HugeNodeCounts}) {
        const std::string name = std::string("grid-") + tools::gridDamageName(damage) + ".3grd";
        writeBytes(dir_ / name, tools::damagedGridFile(damage, tools::GridLayout::NewLittle));
        overModel.push_back({"grd3file", name, "in " + name + "."});
    }
    special(dir_ / "folder3d", false);
    overModel.push_back({"grd3file", "folder3d", "\"folder3d\" is a folder, not a regular file"});
    expectRefusals(dir_, "m.faces", overModel, "over the faces model");
    // A file its reader cannot open is said once, on one line: a colour file in the reader's
    // words, any other before a reader is picked.
    const std::string overModelSaid = programLines(readAll(dir_ / "err.txt"));
    for (const char* name : {"pipe.znclr", "folder.znclr", "pipe.zclr", "pipe.bwd", "folder.bwd", "folder3d"})
        EXPECT_EQ(linesNaming(overModelSaid, name), 1) << name << ":\n" << overModelSaid;

    // Registration files whose image line names a device, a pipe or a folder: the image the
    // view names last is the one read, so each has a run of its own. The image is named, with
    // what it is.
    special(dir_ / "pipe.rgb", true);
    special(dir_ / "folder.rgb", false);
    for (const auto& [image, what] : std::vector<std::pair<std::string, std::string>>{
             {"/dev/zero", "a device"}, {"pipe.rgb", "a pipe"}, {"folder.rgb", "a folder"}}) {
        const std::string name = "image-" + fs::path(image).stem().string() + ".imreg";
        const std::string imagePath = image[0] == '/' ? image : (dir_ / image).string();
        std::ofstream(dir_ / name) << tools::registrationText(imagePath, {});
        fs::remove(dir_ / "out.vue");
        expectRefusals(dir_, "m.faces", {{"imregfile", name, imagePath + "! it is " + what + ", not a regular file"}},
                       name);
    }

    // Over a 3D grid: its indicator grids.
    std::vector<Refusal> overGrid;
    for (tools::IndicatorDamage damage : tools::allIndicatorDamages()) {
        if (!tools::indicatorDamageRefused(damage)) continue;
        const std::string name = std::string(tools::indicatorDamageName(damage)) + ".3igrd";
        writeBytes(grids / name, tools::damagedIndicatorGrid(damage, false));
        overGrid.push_back({"grd3indicatorfile", name, "grid " + name + "."});
    }
    writeBytes(grids / "header-alone.3igrd", std::vector<uint8_t>(zones.begin(), zones.begin() + 64));
    writeBytes(grids / "truncated-body.3igrd", std::vector<uint8_t>(zones.begin(), zones.end() - 7));
    writeBytes(grids / "nul.3igrd", std::vector<uint8_t>(zones.size(), 0));
    special(grids / "pipe.3igrd", true);
    special(grids / "folder.3igrd", false);
    for (const char* name : {"header-alone.3igrd", "truncated-body.3igrd", "nul.3igrd", "pipe.3igrd", "folder.3igrd"})
        overGrid.push_back({"grd3indicatorfile", name, std::string("grid ") + name + "."});
    overGrid.push_back({"grd3indicatorfile", "/dev/zero", "grid zero."});
    expectRefusals(grids, "g.3grd", overGrid, "over the 3D grid");

    // The property colour file a view names, as a device, a pipe or a folder.
    special(dir_ / "pipe.pclr", true);
    special(dir_ / "folder.pclr", false);
    for (const char* name : {"/dev/zero", "pipe.pclr", "folder.pclr"}) {
        const fs::path runDir = dir_ / ("run-" + fs::path(name).filename().string());
        fs::create_directories(runDir);
        fs::copy_file(dir_ / "m.faces", runDir / "m.faces");
        const std::string path = name[0] == '/' ? std::string(name) : (dir_ / name).string();
        std::ofstream(runDir / "m.vue") << "# Version: 8.0\n\npfieldgroup\t\t(Face) property\npropcolorfile\t\t"
                                        << path << "\npfilegroup\t\tfaces\n";
        const std::string said = "\"" + fs::path(name).filename().string() + "\" cannot be read!";
        expectRefusals(runDir, "m.faces", {{"propcolorfile", path, said, true}}, "the property colour file");
        EXPECT_EQ(linesNaming(programLines(readAll(runDir / "err.txt")), path), 1) << readAll(runDir / "err.txt");
    }

    // Damaged models, each the model of its own run (the file choice follows).
    const std::vector<uint8_t> model = bytesOf(dir_ / "m.faces");
    std::vector<uint8_t> badTable = model, badSections = model, randomBody(model.begin(), model.begin() + 24);
    badTable[4] = badTable[5] = badTable[6] = 0;
    badTable[7] = 3;  // the string table at offset 3
    badSections[12] = 0x7F;
    badSections[13] = badSections[14] = badSections[15] = 0xFF;
    std::mt19937 random(7);
    for (int i = 0; i < 4096; ++i) randomBody.push_back(static_cast<uint8_t>(random()));
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> models = {
        {"empty.faces", {}},
        {"header-alone.faces", std::vector<uint8_t>(model.begin(), model.begin() + 24)},
        {"random-body.faces", randomBody},
        {"word4.faces", badTable},
        {"word12.faces", badSections},
        {"truncated.2grd", tools::damagedGridFile(tools::GridDamage::TruncatedBody, tools::GridLayout::NewLittle)},
        {"bad-magic.2grd", tools::damagedGridFile(tools::GridDamage::BadMagic, tools::GridLayout::OldBig)},
    };
    for (const auto& [name, bytes] : models) {
        const fs::path runDir = dir_ / ("run-" + name);
        fs::create_directories(runDir);
        writeBytes(runDir / name, bytes);
        expectRefusals(runDir, "", {{"", name, "Read error occurred in " + name + "."}}, name);
    }
}

// A 2D grid that cannot be read is said with the reader's reason after its name, in the
// status box and on standard error.
TEST_F(InputFiles, A2dGridThatCannotBeReadIsSaidWithTheReadersReason) {
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> grids = {
        {"truncated.2grd", tools::damagedGridFile(tools::GridDamage::TruncatedBody, tools::GridLayout::NewLittle)},
        {"bad-magic.2grd", tools::damagedGridFile(tools::GridDamage::BadMagic, tools::GridLayout::OldBig)},
    };
    const std::string reasons[] = {"Grid truncated.2grd is corrupted", "Magic number wrong in grid bad-magic.2grd"};
    for (size_t i = 0; i < grids.size(); ++i) {
        const fs::path runDir = dir_ / ("run-" + grids[i].first);
        fs::create_directories(runDir);
        writeBytes(runDir / grids[i].first, grids[i].second);
        expectRefusals(runDir, "", {{"", grids[i].first, reasons[i]}}, grids[i].first);
    }
}

// An indicator grid that cannot be shown over its 3D grid is said with why: the reader's
// reason for a damaged file, the grid's for one of another size.
TEST_F(InputFiles, AnIndicatorGridRefusedSaysWhy) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "g.3grd").string(), smallGridPlan()));
    ASSERT_TRUE(tools::writeIndicatorGrid((dir_ / "zones.3igrd").string(), smallZonesPlan()));
    const std::vector<uint8_t> zones = bytesOf(dir_ / "zones.3igrd");
    writeBytes(dir_ / "cut.3igrd", std::vector<uint8_t>(zones.begin(), zones.end() - 7));
    tools::IndicatorGridPlan taller = smallZonesPlan();
    taller.nz = kGridNz + 1;
    taller.codes.resize(static_cast<size_t>(kGridNx * kGridNy * taller.nz), 0);
    ASSERT_TRUE(tools::writeIndicatorGrid((dir_ / "taller.3igrd").string(), taller));
    expectRefusals(dir_, "g.3grd",
                   {{"grd3indicatorfile", "cut.3igrd", "cut.3igrd\" had a read error"},
                    {"grd3indicatorfile", "taller.3igrd", "Indicator grid resolution does not match the 3d grid"}},
                   "indicator grids that do not fit");
}

TEST_F(InputFiles, TheSameKeywordsStillLoadOrdinaryFiles) {
    ASSERT_TRUE(tools::sampleWellDisplay(8.0f, true).write((dir_ / "good.bwd").string()));
    ASSERT_TRUE(tools::writeGridFile((dir_ / "g.3grd").string(), smallGridPlan()));
    ASSERT_TRUE(tools::writeIndicatorGrid((dir_ / "zones.3igrd").string(), smallZonesPlan()));
    std::ofstream(dir_ / "good.znclr") << "10 20 30\n40 50 60\n70 80 90\n";
    std::ofstream(dir_ / "good.zclr") << "9 10 20 30 0\n10 40 50 60 50\n";
    ASSERT_TRUE(tools::writeDrapeImage(dir_.string(), "picture", 8, 8, kGridBox[0], kGridBox[2], kGridBox[1],
                                       kGridBox[3]));
    const std::vector<std::pair<std::string, std::string>> given = {
        {"bwdfile", "good.bwd"},         {"grd3file", "g.3grd"},         {"grd3indicatorfile", "zones.3igrd"},
        {"zonecolorfile", "good.znclr"}, {"zcolorfile", "good.zclr"},   {"imregfile", "picture.imreg"}};
    std::string arguments = "m.faces";
    for (const auto& [keyword, file] : given) arguments += " -v " + quoted(keyword + " " + file);
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", arguments + " -vo out.vue"));
    ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
    quarry.stop();
    EXPECT_EQ(programLines(quarry.errors()), "") << "an ordinary file was refused";
    const std::string view = readAll(dir_ / "out.vue");
    for (const auto& [keyword, file] : given) {
        EXPECT_NE(testsupport::vueFileWord(dir_ / "out.vue", keyword).find(file), std::string::npos)
            << keyword << " " << file << " is not in the view written:\n" << view.substr(0, 3000);
    }
}

// Every text reader, given one line of 64 MB (what no value holds): the line is refused with
// its file and line, and the program keeps within what it needs for the ordinary files.
TEST_F(InputFiles, EveryTextReaderRefusesALongLineWithItsFileAndLineWithinItsBound) {
    constexpr size_t kLongLine = size_t{64} << 20;
    const std::string polygons = "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\npolygon p\n";
    const std::string faults = "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 fltnum\n# End:\n";
    const std::string wellLog = "~Version\nVERS. 2.0:\nWRAP. NO:\n~Well\nNULL. -999.25:\nWELL. W1:\n";
    const std::string wellCurves = "~Curve\nDEPT.M :\nX.M :\nY.M :\nZ.M :\n~A\n100 500 500 50\n101 510 510 60\n";
    const std::string annotation = tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).build();
    // Each file: its name, what comes before the long line, what after, and where the line
    // stands as its reader says it (DIR standing for the run's folder).
    struct LongLine {
        const char* file;
        std::string head;
        std::string tail;
        const char* said;
    };
    const std::vector<LongLine> files = {
        {"f.vflt", faults, "\n", "Line 7 of f.vflt"},
        {"p.ply", polygons, "\n", "Line 7 of p.ply"},
        {"z.znclr", "# Version: 8.0\n\n", "\n", "z.znclr, line 3"},
        {"i.imreg", "", "\n", "line 1 of DIR/i.imreg"},
        {"w.las", wellLog + "#", "\n" + wellCurves, "Line 7 of w.las"},
        {"a.ann", annotation, "\n", "a.ann, line"},
        {"s.sann", "", "\n", "s.sann, line 1"},
        {"s.sym", "", "\n", "symbol file \"s.sym\": line 1 is longer than"},
        {"l.dlist", "", "\n", "l.dlist, line 1"},
    };
    const std::string arguments = "m.faces l.dlist -symbolFile s.sym -v 'annotationfile a.ann' -v 'annotation 1' "
                                  "-v 'vfltfile f.vflt' -v 'plydatafile p.ply' -v 'zonecolorfile z.znclr' "
                                  "-v 'imregfile i.imreg' -v 'dataeditfile w.las' -v 'screenannfile s.sann' "
                                  "-vo out.vue";
    // The peak of a run with each file without its long line, then of one with it.
    size_t peaks[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        const fs::path runDir = dir_ / ("run" + std::to_string(run));
        fs::create_directories(runDir);
        fs::copy_file(dir_ / "m.faces", runDir / "m.faces");
        for (const LongLine& file : files) {
            if (run == 0) std::ofstream(runDir / file.file, std::ios::binary) << file.head << "\n" << file.tail;
            else writeSparseFile(runDir / file.file, file.head, kLongLine, file.tail);
        }
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(runDir, "", arguments));
        ASSERT_TRUE(waitForText(runDir / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        if (run == 1) {
            EXPECT_TRUE(waitForText(runDir / "err.txt", files.back().said, kRunWaitMs));
            for (const LongLine& file : files) {
                std::string said = file.said;
                if (const size_t at = said.find("DIR"); at != std::string::npos) said.replace(at, 3, runDir.string());
                EXPECT_TRUE(waitForText(runDir / "err.txt", said, 20000))
                    << file.file << ": its long line was not refused with \"" << said << "\":\n"
                    << quarry.errors().substr(0, 3000);
            }
        }
        peaks[run] = peakResidentBytes(runDir);
        ASSERT_GT(peaks[run], 0u);
        quarry.stop();
        fs::remove_all(runDir);
    }
    EXPECT_LT(peaks[1], peaks[0] + kLongLine / 2)
        << "ordinary files: " << (peaks[0] >> 20) << " MB; with a 64 MB line in each: " << (peaks[1] >> 20) << " MB";
}

// A symbol file that cannot be opened, with an annotation that draws symbols from the first
// picture on: said once, on one line of standard error with its name and why, and in the
// status box; the start and the drawing of the symbols do not each say it. A file the start
// found good but that is gone when the symbols are first drawn is said then, once.
TEST_F(InputFiles, ASymbolFileThatCannotBeOpenedIsSaidOnceThoughSymbolsAreDrawn) {
    ASSERT_TRUE(tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).write((dir_ / "a.ann").string()));
    ASSERT_EQ(mkfifo((dir_ / "p.sym").c_str(), 0600), 0);
    // Each file and why, as the start says it (standard error puts the name before it): what
    // stands at the name in the words every reader uses, else the system's reason.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"p.sym", "is a pipe, not a regular file"},
        {"/dev/zero", "is a device, not a regular file"},
        {"missing.sym", ": No such file or directory"},
    };
    auto expectSaidOnce = [](const QuarryProcess& quarry, const std::string& file, const std::string& why) {
        const std::string said = programLines(quarry.errors());
        EXPECT_EQ(countOf(said, file), 1) << file << ":\n" << quarry.errors();
        const std::string named = "\"" + file + "\"" + (why[0] == ':' ? "" : " ") + why;
        EXPECT_NE(said.find(named), std::string::npos) << file << ":\n" << quarry.errors();
        EXPECT_EQ(quarry.errors().find("Unable to open symbol file"), std::string::npos) << quarry.errors();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shownText(quarry).find(why) == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NE(shownText(quarry).find(why), std::string::npos)
            << file << ": the status box never said \"" << why << "\"\n" << quarry.logTail();
    };
    for (const auto& [symbols, why] : files) {
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", "m.faces -symbolFile " + quoted(symbols) +
                                               " -v 'annotationfile a.ann' -v 'annotation 1' -vo out.vue"));
        // The view is written after the first picture, whose annotation drew the symbols.
        EXPECT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs))
            << symbols << " held the program up: " << quarry.errors().substr(0, 2000);
        EXPECT_TRUE(waitForText(dir_ / "err.txt", why, 20000)) << symbols << ": " << quarry.errors();
        expectSaidOnce(quarry, symbols, why);
        quarry.stop();
        fs::remove(dir_ / "out.vue");
    }

    // Good at the start, gone when a view turns the annotation on.
    std::ofstream(dir_ / "gone.sym") << "104 1 0 1\n";
    fs::create_directories(dir_ / "in");
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", "m.faces -symbolFile gone.sym -v 'annotationfile a.ann' -v 'annotation 0' "
                                       "-si in -vo out.vue"));
    ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
    EXPECT_EQ(programLines(quarry.errors()), "") << "a good symbol file was said";
    fs::remove(dir_ / "gone.sym");
    std::ofstream(dir_ / "in" / "partial.tmp") << "annotation 1\n";
    fs::rename(dir_ / "in" / "partial.tmp", dir_ / "in" / "sv7777777_1.vue");
    EXPECT_TRUE(waitForText(dir_ / "err.txt", "gone.sym", kRunWaitMs)) << quarry.errors();
    expectSaidOnce(quarry, "gone.sym", ": No such file or directory");
    quarry.stop();
}

TEST_F(InputFiles, ASynchronisedViewThatLoadsModelAfterModelIsCutShortAndSaid) {
    fs::create_directories(dir_ / "in");
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", "m.faces -si in -vo out.vue"));
    ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
    const fs::path view = dir_ / "in" / "sv7777777_1.vue";
    {
        std::ofstream out(dir_ / "in" / "partial.tmp");
        out << "azimuth 33\n";
        for (int i = 0; i < 200000; ++i) out << "modelload " << (dir_ / "m.faces").string() << "\n";
    }
    fs::rename(dir_ / "in" / "partial.tmp", view);
    EXPECT_TRUE(waitForText(dir_ / "err.txt", "loads more than", kRunWaitMs)) << quarry.errors().substr(0, 2000);
    const std::string said = programLines(quarry.errors());
    EXPECT_NE(said.find(view.string()), std::string::npos) << said;
    // Read (and so taken out of the folder) once it was cut short.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fs::exists(view) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(view));
    quarry.stop();
}

// Every file keyword of a view given what it cannot take (the colour files have their own
// words: tried above where they apply, and in the next test where nothing takes them): a
// missing file, a folder, a device,
// a pipe, a link loop, a link to a device and a readable file of another kind. Each is said
// on standard error with its name and why, and the last of each run in the status box; the
// program goes on to its picture. The files rotate, so that each kind is the last one said
// in some run.
TEST_F(InputFiles, EveryFileKeywordSaysTheFileItCannotTakeOnStandardErrorAndInTheBox) {
    ASSERT_EQ(mkfifo((dir_ / "pipe.x").c_str(), 0600), 0);
    fs::create_directories(dir_ / "folder.x");
    fs::create_symlink("loop.x", dir_ / "loop.x");
    fs::create_symlink("/dev/zero", dir_ / "device-link.x");
    std::ofstream(dir_ / "notes.txt") << "some notes\n";
    // A file given and what standard error says of it.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"missing.x", "\"missing.x\": No such file or directory"},
        {"folder.x", "\"folder.x\" is a folder, not a regular file"},
        {"/dev/zero", "\"/dev/zero\" is a device, not a regular file"},
        {"pipe.x", "\"pipe.x\" is a pipe, not a regular file"},
        {"loop.x", "\"loop.x\": Too many levels of symbolic links"},
        {"device-link.x", "\"device-link.x\" is a device, not a regular file"},
        {"notes.txt", "\"notes.txt\" is not a file"},
    };
    const char* const keywords[] = {"annotationfile", "screenannfile", "vfltfile",      "nvfltfile",
                                    "plydatafile",    "modelload",     "flowvectorfile"};
    size_t turn = 0;
    for (const char* keyword : keywords) {
        std::vector<Refusal> refusals;
        for (size_t i = 1; i <= files.size(); ++i) {
            const auto& [file, said] = files[(turn + i) % files.size()];
            // A flow vector file has no extension of its own: its reader judges the text.
            const bool judgedByReader = std::string(keyword) == "flowvectorfile" && file == "notes.txt";
            refusals.push_back({keyword, file, judgedByReader ? "Invalid header in notes.txt!" : said});
        }
        ++turn;
        fs::remove(dir_ / "out.vue");
        expectRefusals(dir_, "m.faces", refusals, keyword);
        // Each is said once, on one line (where the reader's reason follows, it may name the
        // file again on that line).
        const std::string said = programLines(readAll(dir_ / "err.txt"));
        for (const Refusal& refusal : refusals) {
            EXPECT_EQ(linesNaming(said, refusal.file), 1) << keyword << " " << refusal.file << ":\n" << said;
        }
    }
}

// A colour file named for what the faces model does not have (time columns, a property of
// that name, a 3D grid, or a property group at all) is no table's, but one that cannot be read
// as a colour file is said all the same: once, on one line of standard error with its name
// and why, and the last of each run in the status box. A good colour file and the names that
// stand for the defaults are passed over without a word, as a shared view names them for
// every model.
TEST_F(InputFiles, AColourFileNothingTakesIsStillSaidWhenItCannotBeRead) {
    const fs::path viewDir = dir_ / "view";
    fs::create_directories(viewDir);
    fs::copy_file(dir_ / "m.faces", viewDir / "m.faces");
    for (const fs::path& at : {dir_, viewDir}) {
        ASSERT_EQ(mkfifo((at / "pipe.pclr").c_str(), 0600), 0);
        fs::create_directories(at / "folder.pclr");
        fs::create_symlink("loop.pclr", at / "loop.pclr");
        std::ofstream(at / "notes.txt") << "some notes\n";
        std::ofstream(at / "bad.pclr") << "10 20 30\n40 50\n";
        std::ofstream(at / "good.pclr") << "10 20 30\n40 50 60\n";
        std::ofstream(at / "good.tclr") << "70 80 90\n";
    }
    // A file given and what standard error says of it.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"missing.pclr", "\"missing.pclr\": No such file or directory"},
        {"folder.pclr", "\"folder.pclr\" is a folder, not a regular file"},
        {"/dev/zero", "\"/dev/zero\" is a device, not a regular file"},
        {"/dev/urandom", "\"/dev/urandom\" is a device, not a regular file"},
        {"pipe.pclr", "\"pipe.pclr\" is a pipe, not a regular file"},
        {"loop.pclr", "\"loop.pclr\": Too many levels of symbolic links"},
        {"notes.txt", "\"notes.txt\" cannot be read! notes.txt: not a colour file"},
        {"bad.pclr", "\"bad.pclr\" cannot be read! Colour file bad.pclr, line 2"},
    };
    // A keyword of a -v option, or "" for the property colour file of the model's own view
    // under a property of a 3D grid, which the model does not have.
    const char* const keywords[] = {"timecolorfile", "propcolorfile", "grd3colorfile", ""};
    size_t turn = 0;
    for (const char* keyword : keywords) {
        std::vector<Refusal> refusals;
        std::ostringstream view;
        view << "# Version: 8.0\n\n";
        for (size_t i = 1; i <= files.size(); ++i) {
            const auto& [file, said] = files[(turn + i) % files.size()];
            refusals.push_back({keyword, file, said, keyword[0] == '\0'});
            view << "pfieldgroup\t\t(Absent" << i << ") property\npropcolorfile\t\t" << file
                 << "\npfilegroup\t\t3grd\n";
        }
        ++turn;
        const fs::path at = keyword[0] == '\0' ? viewDir : dir_;
        if (keyword[0] == '\0') std::ofstream(viewDir / "m.vue") << view.str();
        fs::remove(at / "out.vue");
        const std::string what = keyword[0] == '\0' ? "the model's own view" : keyword;
        expectRefusals(at, "m.faces", refusals, what);
        const std::string said = programLines(readAll(at / "err.txt"));
        for (const Refusal& refusal : refusals) {
            EXPECT_EQ(linesNaming(said, refusal.file), 1) << what << " " << refusal.file << ":\n" << said;
        }
    }

    // The ordinary case: good files and the names of the defaults, on the same model.
    std::ofstream(viewDir / "m.vue") << "# Version: 8.0\n\npfieldgroup\t\t(Absent) property\npropcolorfile\t\t"
                                        "good.pclr\npfilegroup\t\t3grd\npfieldgroup\t\t(Other) property\n"
                                        "propcolorfile\t\tdefaults\npfilegroup\t\t3grd\n";
    fs::remove(viewDir / "out.vue");
    std::string arguments = "m.faces";
    for (const char* given : {"timecolorfile good.tclr", "timecolorfile good.pclr", "propcolorfile good.pclr",
                              "grd3colorfile good.pclr", "timecolorfile defaults", "timecolorfile cf0.tclr",
                              "propcolorfile propdefaults", "grd3colorfile seisdefaults"})
        arguments += " -v " + quoted(given);
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(viewDir, "", arguments + " -vo out.vue"));
    ASSERT_TRUE(waitForText(viewDir / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
    quarry.stop();
    EXPECT_EQ(programLines(quarry.errors()), "") << "a good colour file was said";
}

// A colour file nothing takes, named again and again (as a peer's views name it at every
// turn), is read and said once while it stays as it was.
TEST_F(InputFiles, AColourFileNothingTakesNamedAgainIsSaidOnce) {
    std::ofstream(dir_ / "bad.pclr") << "10 20 30\n40 50\n";
    std::string arguments = "m.faces";
    for (int k = 0; k < 3; ++k) arguments += " -v 'timecolorfile bad.pclr' -v 'propcolorfile pipe.pclr'";
    ASSERT_EQ(mkfifo((dir_ / "pipe.pclr").c_str(), 0600), 0);
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", arguments + " -vo out.vue"));
    ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
    quarry.stop();
    const std::string said = programLines(quarry.errors());
    EXPECT_EQ(linesNaming(said, "bad.pclr"), 1) << said;
    EXPECT_EQ(linesNaming(said, "pipe.pclr"), 1) << said;
}

// A property colour file that cannot be read, named for a property two loaded files share (a
// 3D grid and a data set of the same property): said once, not once for each.
TEST_F(InputFiles, APropertyColourFileTwoFilesWouldTakeIsSaidOnce) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "g.3grd").string(), smallGridPlan()));
    tools::ScatterFilePlan samples;
    samples.kind = "pdat";
    samples.propertyName = "Porosity";
    samples.x0 = 100, samples.y0 = 100, samples.z0 = 10;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "s.pdat").string(), samples));
    std::ofstream(dir_ / "bad.pclr") << "10 20\n";
    std::ofstream(dir_ / "g.3gvue") << "# Version: 8.0\n\npfieldgroup\t\t(Porosity) property\npropcolorfile\t\t"
                                       "bad.pclr\npfilegroup\t\t3grd\npfilegroup\t\tpdat\n";
    expectRefusals(dir_, "g.3grd -v 'dataeditfile s.pdat'",
                   {{"propcolorfile", "bad.pclr", "\"bad.pclr\" cannot be read! Colour file bad.pclr, line 1", true}},
                   "a property of two files");
    const std::string said = programLines(readAll(dir_ / "err.txt"));
    EXPECT_EQ(linesNaming(said, "bad.pclr"), 1) << said;
}

// A symbol file that cannot be read, holds nothing or holds what its reader refuses is said at
// the start with its name and why, on standard error and in the status box, though symbols
// are read only when drawn. A symbol after a run of NUL bytes is read as any other.
TEST_F(InputFiles, ASymbolFileThatCannotBeReadIsSaidWithItsNameAtTheStart) {
    fs::create_directories(dir_ / "folder.sym");
    fs::create_symlink("loop.sym", dir_ / "loop.sym");
    std::ofstream(dir_ / "empty.sym");
    std::ofstream(dir_ / "nul.sym", std::ios::binary) << std::string(5000, '\0');
    std::mt19937 random(5);
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>(random());
    std::ofstream(dir_ / "random.sym", std::ios::binary) << noise;
    std::ofstream(dir_ / "comments.sym") << "# symbols to come\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"missing.sym", "\"missing.sym\": No such file or directory"},
        {"folder.sym", "\"folder.sym\" is a folder, not a regular file"},
        {"loop.sym", "\"loop.sym\": Too many levels of symbolic links"},
        {"empty.sym", "\"empty.sym\" is empty"},
        {"nul.sym", "\"nul.sym\" holds only NUL bytes"},
        {"random.sym", "\"random.sym\": illegal symbol number"},
        {"comments.sym", "\"comments.sym\" holds no symbol"},
    };
    for (const auto& [file, said] : files) {
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", "m.faces -symbolFile " + quoted(file) + " -vo out.vue"));
        EXPECT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << file << ": " << quarry.errors();
        EXPECT_TRUE(waitForText(dir_ / "err.txt", said, 20000)) << file << ": " << quarry.errors();
        EXPECT_EQ(countOf(programLines(quarry.errors()), said), 1) << quarry.errors();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shownText(quarry).find(said) == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NE(shownText(quarry).find(said), std::string::npos)
            << file << ": the status box never said \"" << said << "\"\n" << quarry.logTail();
        quarry.stop();
        fs::remove(dir_ / "out.vue");
    }
    // A symbol after a run of NUL bytes is read, and the file is not said.
    std::ofstream(dir_ / "padded.sym", std::ios::binary) << std::string(4096, '\0') << "104 1 0 1\n";
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", "m.faces -symbolFile padded.sym -vo out.vue"));
    EXPECT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors();
    quarry.stop();
    EXPECT_EQ(programLines(quarry.errors()), "") << "a file holding a symbol was said";
}

// A fatal error in the symbol file, met when a symbol is first drawn, is said with the file's
// name and the reason on standard error and in the status box.
TEST_F(InputFiles, AnErrorInTheSymbolFileIsSaidWithItsName) {
    ASSERT_TRUE(tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).write((dir_ / "a.ann").string()));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"2000000000 1 0 1\n", "illegal symbol number 2000000000"},
        {"104 1 0 1\n105 -2 0\n", "illegal component count -2 for symbol 105"},
        {"104 1 0 1\n105 1 2 1 0.5\n", "symbol 105 is cut short by the end of the file"},
    };
    for (const auto& [text, reason] : files) {
        std::ofstream(dir_ / "bad.sym", std::ios::binary) << text;
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", "m.faces -symbolFile bad.sym -v 'annotationfile a.ann' -v 'annotation 1' "
                                           "-vo out.vue"));
        EXPECT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << reason << ": " << quarry.errors();
        EXPECT_TRUE(waitForText(dir_ / "err.txt", reason, 20000)) << quarry.errors();
        const std::string said = programLines(quarry.errors());
        EXPECT_NE(said.find("\"bad.sym\": " + reason), std::string::npos) << said << "\n" << quarry.errors();
        // Once: the kernel's own line is left to the kernel used alone.
        EXPECT_EQ(quarry.errors().find("readSymbols:"), std::string::npos) << quarry.errors();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shownText(quarry).find(reason) == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NE(shownText(quarry).find(reason), std::string::npos)
            << reason << ": the status box never said it\n" << quarry.logTail();
        quarry.stop();
        fs::remove(dir_ / "out.vue");
    }
}

// Files that hold nothing a reader takes (empty, or random bytes), of every kind a model's
// group or a file keyword names: each is said once, on one line of standard error naming it,
// whichever road it came by, and the program goes on to its picture. In a group, a kind no
// model shows beside it (a colour file, a registered image, a 2D grid) is said as well, and
// two names linking one device are each said. The same roads still take good files without a
// word.
TEST_F(InputFiles, AFileWithNothingToTakeIsSaidOnceByAGroupAndByItsKeyword) {
    std::mt19937 random(11);
    std::vector<uint8_t> noise;
    for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<uint8_t>(random()));
    struct Kind {
        const char* extension;
        const char* keyword;  // "" when no keyword names the kind
        bool emptyByKeyword;  // an empty file of the kind is given under its keyword too
    };
    // An empty colour file changes no colour; of the registered images a view names, the last
    // is the one read (the other is tried in the refusals' own test).
    const Kind kinds[] = {{"ann", "annotationfile", true},  {"sann", "screenannfile", true},
                          {"znclr", "zonecolorfile", false}, {"imreg", "imregfile", false},
                          {"2grd", "", false}};
    // Each road in a run of its own: the names it is given, and how.
    std::vector<std::string> groupNames, keywordNames;
    std::string group = "m.faces", keywords = "m.faces";
    for (const Kind& kind : kinds) {
        for (const char* content : {"empty", "random"}) {
            const bool empty = std::string(content) == "empty";
            for (const char* road : {"group", "keyword"}) {
                const bool byKeyword = std::string(road) == "keyword";
                if (byKeyword && (kind.keyword[0] == '\0' || (empty && !kind.emptyByKeyword))) continue;
                const std::string name = std::string(road) + "-" + content + "-" + kind.extension + "." + kind.extension;
                writeBytes(dir_ / name, empty ? std::vector<uint8_t>{} : noise);
                if (byKeyword) {
                    keywords += " -v " + quoted(std::string(kind.keyword) + " " + name);
                    keywordNames.push_back(name);
                } else {
                    group += " " + name;
                    groupNames.push_back(name);
                }
            }
        }
    }
    fs::create_symlink("/dev/zero", dir_ / "first-link.ann");
    fs::create_symlink("/dev/zero", dir_ / "second-link.ann");
    group += " first-link.ann second-link.ann";
    groupNames.push_back("first-link.ann");
    groupNames.push_back("second-link.ann");

    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {testsupport::quoted(group), groupNames}, {keywords, keywordNames}};
    for (const auto& [arguments, names] : runs) {
        fs::remove(dir_ / "out.vue");
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", arguments + " -vo out.vue"));
        EXPECT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs))
            << arguments << ": the program did not go on: " << quarry.errors().substr(0, 2000);
        EXPECT_TRUE(waitForText(dir_ / "err.txt", names.back(), 20000)) << arguments << ":\n" << quarry.errors();
        quarry.stop();
        const std::string said = programLines(quarry.errors());
        for (const std::string& name : names)
            EXPECT_EQ(linesNaming(said, name), 1) << arguments << ": " << name << " is not said once:\n" << said;
        // Nothing of them is kept in the view the program writes.
        const std::string view = readAll(dir_ / "out.vue");
        for (const std::string& name : names)
            EXPECT_EQ(view.find(name), std::string::npos) << name << " is kept:\n" << view.substr(0, 3000);
    }

    // Good files by the same roads: taken without a word.
    ASSERT_TRUE(tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).write((dir_ / "good.ann").string()));
    std::ofstream(dir_ / "good.sann") << "rgbcolor 255 0 0\ncircle 40 40 10\n";
    for (const std::string& arguments : {testsupport::quoted("m.faces good.ann good.sann"),
                                        std::string("m.faces -v 'annotationfile good.ann' -v 'screenannfile good.sann'")}) {
        fs::remove(dir_ / "out.vue");
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", arguments + " -vo out.vue"));
        ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        quarry.stop();
        EXPECT_EQ(programLines(quarry.errors()), "") << arguments << ": a good file was refused";
        EXPECT_NE(testsupport::vueFileWord(dir_ / "out.vue", "annotationfile").find("good.ann"), std::string::npos)
            << arguments;
        EXPECT_NE(testsupport::vueFileWord(dir_ / "out.vue", "screenannfile").find("good.sann"), std::string::npos)
            << arguments;
    }
}

// An annotation file of NUL bytes alone is said with its name and why.
TEST_F(InputFiles, AnAnnotationFileOfNulBytesIsSaidWithItsName) {
    std::ofstream(dir_ / "zero.ann", std::ios::binary) << std::string(5000, '\0');
    expectRefusals(dir_, "m.faces", {{"annotationfile", "zero.ann", "\"zero.ann\" holds only NUL bytes"}},
                   "an all-NUL annotation file");
    EXPECT_EQ(countOf(programLines(readAll(dir_ / "err.txt")), "zero.ann"), 1) << readAll(dir_ / "err.txt");
}

// An annotation file that is not taken is said in its loader's own words, once, with one true
// reason, by every road that names it (a quoted group, -v annotationfile, the model's view):
// one that cannot be opened (missing, a folder, a link loop) with "Error opening" and why
// beside it on standard error, the loader's words alone in the status box; an empty one and
// one of random bytes with what they hold. A good file is taken without a word by each road.
TEST_F(InputFiles, AnAnnotationFileNotTakenIsSaidInItsLoadersWordsWithOneReason) {
    fs::create_directories(dir_ / "folder.ann");
    fs::create_symlink("loop.ann", dir_ / "loop.ann");
    std::ofstream(dir_ / "empty.ann");
    std::mt19937 random(3);
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>(random());
    std::ofstream(dir_ / "random.ann", std::ios::binary) << noise;
    ASSERT_TRUE(tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).write((dir_ / "good.ann").string()));
    // Each file and the two ends of its one line on standard error (the path between them is
    // the name as the road gave it).
    struct Said {
        const char* file;
        const char* head;
        const char* tail;
    };
    const Said files[] = {
        {"folder.ann", "quarry: Error opening \"folder.ann\" (", ": it is a folder, not a regular file)"},
        {"loop.ann", "quarry: Error opening \"loop.ann\" (", ": Too many levels of symbolic links)"},
        {"empty.ann", "quarry: Error: \"empty.ann\" is empty: no annotation read.", ""},
        {"random.ann", "quarry: Error: \"random.ann\" holds nothing to draw: no annotation read.", ""},
        {"missing.ann", "quarry: Error opening \"missing.ann\" (", ": No such file or directory)"},
    };
    std::string group = "m.faces", options = "m.faces", view = "# Version: 8.0\n\n";
    for (const Said& said : files) {
        group += std::string(" ") + said.file;
        options += std::string(" -v 'annotationfile ") + said.file + "'";
        view += std::string("annotationfile\t") + said.file + "\n";
    }
    const std::pair<const char*, std::string> roads[] = {
        {"a quoted group", testsupport::quoted(group)}, {"-v annotationfile", options}, {"the model's view", "m.faces"}};
    for (const auto& [road, arguments] : roads) {
        SCOPED_TRACE(road);
        fs::remove(dir_ / "m.vue");
        fs::remove(dir_ / "out.vue");
        if (std::string(road) == "the model's view") std::ofstream(dir_ / "m.vue") << view;
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", arguments + " -vo out.vue"));
        ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        EXPECT_TRUE(waitForText(dir_ / "err.txt", "missing.ann", 20000)) << quarry.errors();
        // The last one stands in the status box in the loader's words.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shownText(quarry).find("Error opening \"missing.ann\"") == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NE(shownText(quarry).find("Error opening \"missing.ann\""), std::string::npos) << quarry.logTail();
        quarry.stop();
        const std::string said = programLines(quarry.errors());
        for (const Said& expected : files) {
            EXPECT_EQ(linesNaming(said, expected.file), 1) << expected.file << " is not said once:\n" << said;
            std::istringstream in(said);
            for (std::string line; std::getline(in, line);) {
                if (line.find(expected.file) == std::string::npos) continue;
                const std::string tail = expected.tail;
                EXPECT_EQ(line.rfind(expected.head, 0), 0u) << "expected " << expected.head << "...\n" << line;
                EXPECT_TRUE(line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                    << "expected ..." << tail << "\n" << line;
            }
        }
    }
    // A good file by the same roads: taken without a word.
    for (const std::string& arguments :
         {testsupport::quoted("m.faces good.ann"), std::string("m.faces -v 'annotationfile good.ann'")}) {
        fs::remove(dir_ / "m.vue");
        fs::remove(dir_ / "out.vue");
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", arguments + " -vo out.vue"));
        ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        quarry.stop();
        EXPECT_EQ(programLines(quarry.errors()), "") << arguments;
        EXPECT_NE(testsupport::vueFileWord(dir_ / "out.vue", "annotationfile").find("good.ann"), std::string::npos)
            << arguments;
    }
}

// A data set whose Z column holds an infinity or no number, loaded as the model: the record is
// left out, said with its file and line, and the model is drawn. A tree of views each loading
// the next model many times over is cut where the one read has loaded its share, said there,
// and the last model loaded is drawn.
TEST_F(InputFiles, InputsThatHeldTheViewerUpReachTheirFirstPicture) {
    tools::ScatterFilePlan plan;
    plan.pointsPerLine = 12;
    const std::vector<std::string> header = tools::scatterHeaderLines(plan);
    for (const char* value : {"inf", "-inf", "nan"}) {
        const fs::path runDir = dir_ / (std::string("run-") + value);
        fs::create_directories(runDir);
        std::string text = tools::buildScatterFile(plan);
        // The fifth record's Z (the third word) becomes the value.
        size_t at = 0;
        for (size_t line = 0; line < header.size() + 4; ++line) at = text.find('\n', at) + 1;
        size_t word = at;
        for (int blank = 0; blank < 2; ++blank) word = text.find_first_of(" \t", word) + 1;
        const size_t wordEnd = text.find_first_of(" \t", word);
        text.replace(word, wordEnd - word, value);
        std::ofstream(runDir / "z.dat") << text;
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(runDir, "", "z.dat -vo out.vue"));
        EXPECT_TRUE(waitForText(runDir / "out.vue", "#winysize", kRunWaitMs))
            << value << ": no picture: " << quarry.errors().substr(0, 2000);
        const std::string line = "line " + std::to_string(header.size() + 5) + " has a coordinate";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shownText(quarry).find(line) == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NE(shownText(quarry).find("z.dat: Warning: " + line), std::string::npos) << value << quarry.logTail();
        // Said on standard error too, as every reader says what it leaves out.
        const std::string errors = quarry.errors();
        EXPECT_NE(errors.find("quarry: z.dat: Warning: " + line + " that is not finite"), std::string::npos)
            << value << ": " << errors.substr(0, 2000);
        quarry.stop();
    }

    const fs::path tree = dir_ / "tree";
    fs::create_directories(tree);
    const char* const names[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) {
        fs::copy_file(dir_ / "m.faces", tree / (std::string(names[i]) + ".faces"));
        if (i == 5) break;
        std::ofstream view(tree / (std::string(names[i]) + ".vue"));
        view << "# Version: 8.0\n\n";
        for (int k = 0; k < 16; ++k) view << "modelload\t" << (tree / (std::string(names[i + 1]) + ".faces")).string() << "\n";
    }
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(tree, "", "A.faces -vo out.vue"));
    EXPECT_TRUE(waitForText(tree / "out.vue", "#winysize", kRunWaitMs))
        << "no picture: " << quarry.errors().substr(0, 2000);
    quarry.stop();
    const std::string said = programLines(quarry.errors());
    EXPECT_NE(said.find("loads more than"), std::string::npos) << said;
    EXPECT_NE(said.find((tree / "E.vue").string() + ", line "), std::string::npos) << said;
    EXPECT_LE(quarry.logCount(".faces\""), 40) << "the tree was loaded far beyond the cut";
}

// A polygon overlay named in the quoted group of its model, missing: said as the overlay's
// access check says it, in the status box after the start's frames, and once on standard
// error with the name as given and why. The same group with an overlay that is there loads
// it without a word.
TEST_F(InputFiles, AMissingOverlayOfAGroupIsSaidInTheAccessChecksWords) {
    std::ofstream(dir_ / "p.ply") << tools::buildPolygonFile(
        "polygon", {{"p", "", "", {{100.0, 100.0}, {900.0, 100.0}, {900.0, 900.0}, {100.0, 100.0}}}});
    struct Run {
        const char* overlay;
        const char* said;  // the status box's text ("" for none)
    };
    const Run runs[] = {
        {"missing.ply", "Error: \"missing.ply\" cannot be found in specified directory."},
        {"p.ply", ""},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.overlay);
        fs::remove(dir_ / "out.vue");
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", std::string("\"m.faces ") + run.overlay + "\" -vo out.vue"));
        ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        const std::string said = programLines(quarry.errors());
        if (run.said[0] != '\0') {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (shownText(quarry).find(run.said) == std::string::npos && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_NE(shownText(quarry).find(run.said), std::string::npos) << quarry.logTail();
            EXPECT_EQ(linesNaming(said, run.overlay), 1) << said;
            EXPECT_NE(said.find(std::string(run.said) + " (" + run.overlay + ": No such file or directory)"),
                      std::string::npos)
                << said;
        } else {
            EXPECT_EQ(said, "") << "an overlay that is there was refused";
            EXPECT_EQ(quarry.log().find("cannot be found"), std::string::npos) << quarry.logTail();
        }
        quarry.stop();
    }
}

// The status box's text, dark red on grey, in the top 200 rows of the menu window (found on
// the screen by its title, wherever it stands): its pixels counted.
int statusBoxTextPixels(const fs::path& shot) {
    testsupport::XTestDriver server;
    EXPECT_TRUE(server.isOpen()) << server.error();
    int left = 0, top = 0, width = 0, height = 0;
    const unsigned long menu = server.findWindow("Viewer menu");
    EXPECT_TRUE(menu != 0 && server.windowGeometry(menu, left, top, width, height)) << "no menu window";
    testsupport::ScreenImage screen;
    const std::string failure = testsupport::captureScreen(shot, &screen);
    EXPECT_EQ(failure, "");
    if (!failure.empty() || width <= 0) return -1;
    int count = 0;
    for (int y = std::max(0, top); y < std::min({screen.height, top + height, top + 200}); ++y) {
        for (int x = std::max(0, left); x < std::min(screen.width, left + width); ++x) {
            const unsigned char* p = screen.at(x, y);
            if (p[0] >= 80 && p[0] <= 140 && p[1] <= 20 && p[2] <= 20) ++count;
        }
    }
    return count;
}

TEST_F(InputFiles, AFailedLoadStaysSaidInTheStatusBoxAfterTheFrames) {
    writeBytes(dir_ / "broken.bwd", tools::damagedBwdFile(tools::BwdDamage::TruncatedRecord));
    ASSERT_TRUE(tools::sampleWellDisplay(8.0f, true).write((dir_ / "good.bwd").string()));
    // The broken display says so after the start's frames; the good one leaves the box blank.
    int pixels[2] = {0, 0};
    const char* const files[2] = {"broken.bwd", "good.bwd"};
    for (int run = 0; run < 2; ++run) {
        fs::remove(dir_ / "out.vue");
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", std::string("m.faces -v 'bwdfile ") + files[run] + "' -vo out.vue"));
        ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        // The frame the window's first showing asks for comes after the view is written.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        pixels[run] = statusBoxTextPixels(dir_ / "shot.ppm");
        quarry.stop();
        if (run == 0) {
            EXPECT_NE(quarry.log().find("Error reading broken.bwd!"), std::string::npos) << quarry.logTail();
        }
    }
    EXPECT_GT(pixels[0], 40) << "the failure is not on show in the status box";
    EXPECT_LT(pixels[1], 10) << "an ordinary load leaves the status box blank";
}

// Runs quarry in dir with the arguments (which write out.vue) until the start's frames are
// done, and checks what it said of a file's header: nothing for a sound one; else the problem
// of its "# Format:" line, once, on standard error, in the status box and in the log.
void expectHeaderProblemSaid(const fs::path& dir, const std::string& arguments, const std::string& file, long line,
                             bool sound) {
    fs::remove(dir / "out.vue");
    QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, "", arguments));
    ASSERT_TRUE(waitForText(dir / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const int pixels = statusBoxTextPixels(dir / "shot.ppm");
    quarry.stop();
    const std::string said = programLines(quarry.errors());
    if (sound) {
        EXPECT_EQ(said, "") << "a sound file loads without a word";
        EXPECT_LT(pixels, 10) << "the status box is blank";
        return;
    }
    const std::string problem =
        "quarry: Header problem(s): Unrecognized format (file " + file + ", line " + std::to_string(line) + ")\n";
    EXPECT_EQ(said, problem) << "said once, with its file and line";
    EXPECT_GT(pixels, 40) << "the problem is not on show in the status box";
    EXPECT_EQ(countOf(quarry.log(), "Unrecognized format"), 1) << quarry.logTail();
}

// A file taken with a header problem (an unknown "# Format:") is said once, with its file and
// the header's line: on one line of standard error and in the status box after the start's
// frames, by every loader of such a file (polygon and vertical fault overlays, annotation).
// The same files with a sound header load without a word.
TEST_F(InputFiles, AHeaderProblemOfALoadedFileIsSaidOnceWithItsFileAndLine) {
    const std::string polygons =
        "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\npolygon p\n0 0\n500 0\n500 500\n";
    const std::string faults =
        "# Type: vflt\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 fltnum\n# End:\n0 0 1\n500 500 1\n";
    const std::string annotation = tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).build();
    const struct {
        const char* keyword;
        const char* file;
        std::string text;
    } files[] = {{"plydatafile", "prob.ply", polygons}, {"vfltfile", "prob.vflt", faults}, {"annotationfile", "prob.ann", annotation}};
    for (const auto& f : files) {
        for (bool sound : {false, true}) {
            SCOPED_TRACE(std::string(f.keyword) + (sound ? ", sound header" : ", format \"weird\""));
            std::string text = f.text;
            const size_t at = text.find("# Format: free");
            ASSERT_NE(at, std::string::npos) << text.substr(0, 300);
            if (!sound) text.replace(at, 14, "# Format: weird");
            const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
            std::ofstream(dir_ / f.file, std::ios::binary) << text;
            expectHeaderProblemSaid(dir_, std::string("m.faces -v '") + f.keyword + " " + f.file + "' -vo out.vue",
                                    f.file, line, sound);
        }
    }
}

// A scattered-data file taken with a header problem (an unknown "# Format:") is said as every
// loaded file's header problems are: once, with its file and the header's line, on one line of
// standard error and in the status box after the start's frames, by every road that loads it
// (the command line's model, a view's "dataeditfile", which adds it as the data menu's file
// choice does, and a script). The same file with a sound header loads without a word.
TEST_F(InputFiles, AScatteredDataFilesHeaderProblemIsSaidOnceByEveryRoad) {
    tools::ScatterFilePlan plan;
    plan.lines = 2;
    plan.pointsPerLine = 4;
    const std::string soundText = tools::buildScatterFile(plan);
    const size_t at = soundText.find("# Format: free");
    ASSERT_NE(at, std::string::npos) << soundText.substr(0, 300);
    const long line = 1 + std::count(soundText.begin(), soundText.begin() + static_cast<long>(at), '\n');
    // Run once: a cycling script's every frame takes the box again.
    std::ofstream(dir_ / "run.script") << "scriptcycle 0\nscatfile prob.dat\n";
    const struct {
        const char* road;
        const char* arguments;
    } roads[] = {{"the command line", "prob.dat -vo out.vue"},
                 {"a view", "m.faces -v 'dataeditfile prob.dat' -vo out.vue"},
                 {"a script", "m.faces run.script -vo out.vue"}};
    for (const auto& road : roads) {
        for (bool sound : {false, true}) {
            SCOPED_TRACE(std::string(road.road) + (sound ? ", sound header" : ", format \"weird\""));
            std::string text = soundText;
            if (!sound) text.replace(at, 14, "# Format: weird");
            std::ofstream(dir_ / "prob.dat", std::ios::binary) << text;
            expectHeaderProblemSaid(dir_, road.arguments, "prob.dat", line, sound);
            EXPECT_NE(readAll(dir_ / "out.vue").find("prob.dat"), std::string::npos) << "the data set is loaded";
        }
    }
}

// An overlay file whose header cannot be read is said in the reader's words, as a record that
// cannot be read is, each on standard error and the last in the status box (the ordinary
// overlay loads without a word: AHeaderProblemOfALoadedFileIsSaidOnceWithItsFileAndLine).
TEST_F(InputFiles, AnOverlayTheReaderRefusesIsSaidInTheReadersWords) {
    std::ofstream(dir_ / "empty.ply");
    std::ofstream(dir_ / "short.vflt") << "#T";
    std::ofstream(dir_ / "bad.ply") << "# Type: polygon\n# Field: 1 x\n# Field: 2 y\n# End:\npolygon p\n0 0\n500 abc\n";
    const std::vector<Refusal> refusals = {
        {"plydatafile", "empty.ply", "File empty.ply is apparently empty"},
        {"vfltfile", "short.vflt", "File short.vflt is apparently empty"},
        {"plydatafile", "bad.ply", "Error reading polygon coordinates in bad.ply, line: 7"},
    };
    expectRefusals(dir_, "m.faces", refusals, "overlays");
    const std::string said = programLines(readAll(dir_ / "err.txt"));
    EXPECT_EQ(countOf(said, "Read error occurred"), 0) << said;
    for (const Refusal& refusal : refusals) EXPECT_EQ(linesNaming(said, refusal.file), 1) << said;
}

// A grid file written by a newer version of the suite still loads, and the reader's warning
// reaches the user once, in the status box and on standard error, as a 3D grid (primary or
// shown in a faces model) and as a 2D grid; a grid of this version loads without a word.
TEST_F(InputFiles, AGridFileOfANewerVersionLoadsAndIsSaidOnce) {
    struct Run {
        const char* what;
        const char* file;
        bool is3d;
        const char* arguments;  // NAME stands for the file
    };
    const Run runs[] = {
        {"a 3D grid", "g.3grd", true, "NAME -vo out.vue"},
        {"a 3D grid in a faces model", "g.3grd", true, "m.faces -v 'grd3file NAME' -vo out.vue"},
        {"a 2D grid", "g.2grd", false, "NAME -vo out.vue"},
    };
    for (const Run& run : runs) {
        for (int version : {90, 80}) {
            SCOPED_TRACE(std::string(run.what) + ", version " + std::to_string(version));
            tools::GridFilePlan grid = smallGridPlan();
            if (!run.is3d) {
                grid.is3d = false;
                grid.nz = 1;
                grid.values.resize(static_cast<size_t>(kGridNx * kGridNy));
            }
            grid.version = version;
            fs::remove(dir_ / "g.3grd");
            fs::remove(dir_ / "g.2grd");
            fs::remove(dir_ / "out.vue");
            ASSERT_TRUE(tools::writeGridFile((dir_ / run.file).string(), grid));
            std::string arguments = run.arguments;
            arguments.replace(arguments.find("NAME"), 4, run.file);
            QuarryProcess quarry;
            ASSERT_TRUE(quarry.start(dir_, "", arguments));
            ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const int pixels = statusBoxTextPixels(dir_ / "shot.ppm");
            quarry.stop();
            const std::string said = programLines(quarry.errors());
            if (version == 80) {
                EXPECT_EQ(said, "") << "a grid of this version loads without a word";
                EXPECT_LT(pixels, 10) << "the status box is blank";
                continue;
            }
            EXPECT_EQ(said, std::string("quarry: Grid file `") + run.file + "' was written by a future version of sv.\n")
                << "said once, naming the file";
            EXPECT_GT(pixels, 40) << "the warning is not on show in the status box";
        }
    }
    // A conformal 3D grid: reading its surface grids does not lose the grid's own warning.
    const fs::path set = dir_ / "conformal";
    fs::create_directories(set);
    std::string reason;
    ASSERT_TRUE(tools::writeConformalSet(set.string(), nullptr, &reason)) << reason;
    std::vector<uint8_t> bytes = bytesOf(set / "type1.3grd");
    ASSERT_GT(bytes.size(), 20u);
    ASSERT_EQ(bytes[4], 2) << "the version token comes first";
    const uint8_t ownVersion = bytes[16];
    for (uint8_t version : {uint8_t(90), ownVersion}) {
        SCOPED_TRACE("a conformal 3D grid, version " + std::to_string(version));
        bytes[16] = version;
        writeBytes(set / "type1.3grd", bytes);
        fs::remove(set / "out.vue");
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(set, "", "type1.3grd -vo out.vue"));
        ASSERT_TRUE(waitForText(set / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        quarry.stop();
        EXPECT_EQ(programLines(quarry.errors()), version == 90 ? "quarry: Grid file `type1.3grd' was written by a future version of sv.\n" : "");
    }
}

// A flow-vector grid written by a newer version of the suite loads its vectors and says so
// once, as any grid file of a newer version does; one of this version loads without a word.
TEST_F(InputFiles, AFlowVectorGridOfANewerVersionLoadsAndIsSaidOnce) {
    // One vector a cell of the model's slicing grid (4 x 3 x 2 cells over its box).
    ASSERT_TRUE(tools::writeFlowVectorGrid((dir_ / "f.fvec").string(), 4, 3, 2, kGridBox, [](int i, int j, int k) {
        return std::array<float, 6>{125.0f + 250.0f * i, 150.0f + 300.0f * j, 25.0f + 50.0f * k, 1, 2, 3};
    }));
    std::vector<uint8_t> bytes = bytesOf(dir_ / "f.fvec");
    // The header version (token 2) is the first token's value, after the magic, the id and the
    // 8-byte length of the little-endian layout.
    ASSERT_GT(bytes.size(), 20u);
    ASSERT_EQ(bytes[4], 2);
    ASSERT_EQ(bytes[16], 80);
    for (int version : {90, 80}) {
        SCOPED_TRACE("version " + std::to_string(version));
        bytes[16] = static_cast<uint8_t>(version);
        writeBytes(dir_ / "f.fvec", bytes);
        fs::remove(dir_ / "out.vue");
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "SV_ENABLE_FLOWVEC=1", "m.faces -v 'flowvectorfile f.fvec' -vo out.vue"));
        ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const int pixels = statusBoxTextPixels(dir_ / "shot.ppm");
        quarry.stop();
        EXPECT_NE(testsupport::vueFileWord(dir_ / "out.vue", "flowvectorfile").find("f.fvec"), std::string::npos)
            << "the vectors were not loaded:\n" << quarry.errors().substr(0, 2000);
        const std::string said = programLines(quarry.errors());
        if (version == 80) {
            EXPECT_EQ(said, "") << "a grid of this version loads without a word";
            EXPECT_LT(pixels, 10) << "the status box is blank";
            continue;
        }
        EXPECT_EQ(said, "quarry: Grid file `f.fvec' was written by a future version of sv.\n") << "said once";
        EXPECT_GT(pixels, 40) << "the warning is not on show in the status box";
    }
}

// A view value refused at start (by -v, or in the model's own view) stays on show in the
// status box after the start's frames, as a failed load does, and standard error says it
// once; a value taken leaves the box blank.
TEST_F(InputFiles, AViewValueRefusedAtStartStaysSaidAndIsSaidOnStandardError) {
    struct Run {
        const char* what;
        std::string arguments;
        const char* ownView;  // the model's own view file's text ("": none)
        bool refused;
    };
    const Run runs[] = {
        {"-v", "m.faces -v 'zoom 1e9' -vo out.vue", "", true},
        {"the model's own view", "m.faces -vo out.vue", "# Version: 8.0\n\nzoom 1e9\n", true},
        {"a value taken", "m.faces -v 'zoom 2' -vo out.vue", "", false},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        fs::remove(dir_ / "out.vue");
        fs::remove(dir_ / "m.vue");
        if (run.ownView[0] != '\0') std::ofstream(dir_ / "m.vue") << run.ownView;
        QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", run.arguments));
        ASSERT_TRUE(waitForText(dir_ / "out.vue", "#winysize", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const int pixels = statusBoxTextPixels(dir_ / "shot.ppm");
        quarry.stop();
        const std::string said = programLines(quarry.errors());
        size_t count = 0;
        for (size_t at = said.find("quarry: Vue value refused: zoom"); at != std::string::npos;
             at = said.find("quarry: Vue value refused: zoom", at + 1))
            ++count;
        if (run.refused) {
            EXPECT_GT(pixels, 40) << "the refusal is not on show in the status box";
            EXPECT_EQ(count, 1u) << said;
        } else {
            EXPECT_LT(pixels, 10) << "a value taken leaves the status box blank";
            EXPECT_EQ(count, 0u) << said;
        }
    }
}

// A file saved says so in the status box: the saying is not replaced by the done message of
// the button that saved it (nor wiped by the menus drawn again after the save), and it stays
// on show through the frames that follow, as a failed load does: a VRML scene saved from the
// CAPTURE DATA menu, and an edited data set saved and saved as another file, each with what a
// user does at the real X server (keys, a click on the menu, a name typed; the 3D cursor 'k',
// " Add point" Ctrl+F, " Save" Ctrl+W, " Save as..." Ctrl+S).
TEST_F(InputFiles, AFileSavedStaysSaidInTheStatusBoxAfterTheFrames) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    // Presses a key over the model window, with Control when asked.
    auto press = [&](const char* key, bool control) {
        ASSERT_TRUE(user.focusWindowAt(300, 300));
        if (control) user.keyDown("Control_L");
        user.tapKey(key);
        if (control) user.keyUp("Control_L");
    };
    // A data set whose frames take longer than a display refresh, so that each frame's
    // "Rendering..." and the blank that ends it are drawn.
    tools::ScatterFilePlan plan;
    plan.lines = 0;
    plan.pointsPerLine = 300000;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "d.dat").string(), plan));
    // The 3D cursor shown, and a point added to the data set at it.
    auto addPoint = [&](QuarryProcess& quarry) {
        press("k", false);
        ASSERT_TRUE(quarry.waitForLog("3D cursor displayed")) << quarry.logTail();
        press("f", true);
        ASSERT_TRUE(quarry.waitForLog("Data point added.")) << quarry.logTail();
    };
    struct Save {
        const char* what;
        std::function<void(QuarryProcess&)> save;  // what the user does to save
        const char* said;                           // what the status box says once the file stands
    };
    const Save saves[] = {
        {"a VRML scene saved from the CAPTURE DATA menu",
         [&](QuarryProcess& quarry) {
             press("7", false);
             // " Save VRML 1.0 file" (the button left of its label), clicked again while the
             // menu is still being shown, then the name typed.
             const std::string asked = "Please enter VRML file name to\nsave, then press <return>:";
             // The menu window where the program laid it out on this screen.
             testsupport::LaidOutWindow menu;
             ASSERT_TRUE(testsupport::waitForMenuWindow(user, kRunWaitMs, menu)) << "no menu window";
             bool prompted = false;
             for (int click = 0; click < 10 && !prompted; ++click) {
                 user.moveTo(menu.screenX(969.5 + 55 - 17), menu.screenY(247 - 10));
                 user.click(1);
                 prompted = quarry.waitForLog(asked, 1500);
             }
             ASSERT_TRUE(prompted) << quarry.logTail();
             for (const char* key : {"s", "c", "e", "n", "e", "Return"}) user.tapKey(key);
         },
         "VRML saved to\n\"scene.wrl"},
        {"an edited data set saved by the keys",
         [&](QuarryProcess& quarry) {
             addPoint(quarry);
             press("w", true);
         },
         "Data file saved to\n\"d.dat\""},
        {"an edited data set saved as another file by the keys",
         [&](QuarryProcess& quarry) {
             addPoint(quarry);
             press("s", true);
             ASSERT_TRUE(quarry.waitForLog("file name to save, then", kRunWaitMs)) << quarry.logTail();
             for (const char* key : {"e", "Return"}) user.tapKey(key);
         },
         "Data file saved to\n\"e.dat\""},
    };
    for (const Save& save : saves) {
        SCOPED_TRACE(save.what);
        QuarryProcess quarry;
        fs::remove(dir_ / "log.txt");
        ASSERT_TRUE(quarry.start(dir_, "SV_MODELWIN_GEOM=600x600+0+0", "d.dat"));
        ASSERT_TRUE(quarry.waitForLog("Rendering...", kRunWaitMs)) << quarry.errors().substr(0, 2000);
        save.save(quarry);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(quarry.waitForLog(save.said, kRunWaitMs)) << quarry.logTail();
        // A second after the save, the user having done nothing more: still said.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_GT(statusBoxTextPixels(dir_ / "shot.ppm"), 40)
            << "the save is not on show in the status box a second after it\n" << quarry.logTail();
        // Frames follow the save: the user turns the model with the left button.
        const int frames = quarry.logCount("Rendering...");
        user.moveTo(250, 300);
        user.press(1);
        user.glideTo(350, 320);
        user.release(1);
        EXPECT_TRUE(testsupport::waitUntil([&] { return quarry.logCount("Rendering...") > frames; }, kRunWaitMs))
            << "no frame after the save\n" << quarry.logTail();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int pixels = statusBoxTextPixels(dir_ / "shot.ppm");
        quarry.stop();
        EXPECT_GT(pixels, 40) << "the save is not on show in the status box\n" << quarry.logTail();
    }
}

// A flow-vector grid the grid reader refuses (its body cut short) is said with the reader's
// reason after "Invalid header", in the status box and on standard error; a grid that reads
// whole but is no flow-vector grid is said without a reason of another file's.
TEST_F(InputFiles, AFlowVectorGridTheGridReaderRefusesIsSaidWithTheReadersReason) {
    const double box[6] = {0, 1000, 0, 1000, 0, 100};
    auto cell = [](int i, int j, int k) {
        return std::array<float, 6>{125.0f + 250.0f * i, 150.0f + 300.0f * j, 25.0f + 50.0f * k, 1, 2, 3};
    };
    ASSERT_TRUE(tools::writeFlowVectorGrid((dir_ / "whole.3grd").string(), 4, 3, 2, box, cell));
    ASSERT_TRUE(tools::writeFlowVectorGrid((dir_ / "untagged.3grd").string(), 4, 3, 2, box, cell, false));
    const std::string whole = readAll(dir_ / "whole.3grd");
    ASSERT_GT(whole.size(), 200u);
    std::ofstream(dir_ / "cut.3grd", std::ios::binary) << whole.substr(0, whole.size() - 100);
    const std::string reason = "Grid cut.3grd is corrupted";
    expectRefusals(dir_, "m.faces",
                   {{"flowvectorfile", "untagged.3grd", "Invalid header in untagged.3grd!"},
                    {"flowvectorfile", "cut.3grd", "Invalid header in cut.3grd! " + reason}},
                   "flow-vector grids");
    const std::string said = programLines(readAll(dir_ / "err.txt"));
    EXPECT_NE(said.find("quarry: Invalid header in untagged.3grd!\n"), std::string::npos)
        << "a grid read whole has no reason after its text:\n" << said;
}

}  // namespace
