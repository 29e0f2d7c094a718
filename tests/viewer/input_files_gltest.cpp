// Black-box runs of quarry given hostile inputs: every reader of an outside file opens it as a
// regular file only (a pipe nobody writes and a device under a reader's own extension are
// refused at once, named, and the program goes on), a line far beyond any value is refused
// without the program growing by it, a view whose "modelload" names its own model is read
// once, and a list file with one endless line says so once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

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
            // What was refused is named, with what it is (an overlay may be read at the
            // first frame that shows it).
            const std::string refusal =
                std::string("/") + reader.file + "\" is " + (kind == Kind::Pipe ? "a pipe" : "a device");
            EXPECT_TRUE(waitForText(runDir / "err.txt", refusal, 20000))
                << what << ": " << quarry.errors().substr(0, 2000);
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

}  // namespace
