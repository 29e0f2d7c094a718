// Black-box runs of quarry with vue files: the installation's and the start directory's
// "defaults.vue", the model's own vue file and -v options are read at start, and -vo writes
// the full view state after every redraw. Each run is ended with a termination request
// once the test has seen the file it waits for.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quoted;
using testsupport::readAll;

// The value of the first line whose first word is keyword ("" when there is none).
std::string valueOf(const std::string& text, const std::string& keyword) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word, value;
        if (fields >> word && word == keyword) {
            std::getline(fields >> std::ws, value);
            return value;
        }
    }
    return std::string();
}

class CliVueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        fs::create_directories(dir_ / "etc");
        std::string error;
        ASSERT_TRUE(writeFacesFile((dir_ / "model.faces").string(), FacesFileDescription(), nullptr, &error)) << error;
    }
    void TearDown() override {
        if (pid_ > 0 && platformPollProcess(pid_) == -2) platformTerminateProcess(pid_);
    }

    void start(const std::string& arguments) {
        std::string command = "cd " + quoted(dir_.string()) +
                              " && exec env -u QLIHOME QUARRY_NONINTERACTIVE=1 DERADERU=vuefile SVHOME=" +
                              quoted(dir_.string()) + " SV_LOGGING_FILE=" + quoted((dir_ / "log.txt").string()) +
                              " " + quoted(QUARRY_BINARY) + " " + arguments + " >out.txt 2>err.txt </dev/null";
        pid_ = platformStartProcess("/bin/sh", {"sh", "-c", command});
        ASSERT_GT(pid_, 0) << platformLastProcessError();
    }

    // Waits (up to a start's wait) until path holds text; "" when the program ended or time
    // ran out.
    std::string waitForFile(const fs::path& path, const std::string& text) {
        for (int round = 0; round < testsupport::kStartWaitMs / 50; ++round) {
            std::string content = readAll(path);
            if (content.find(text) != std::string::npos) return content;
            if (platformPollProcess(pid_) != -2) {
                pid_ = -1;
                return std::string();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string();
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
    int pid_ = -1;
};

}  // namespace

TEST_F(CliVueTest, OptionsAndVueFilesReachTheWrittenState) {
    std::ofstream(dir_ / "etc" / "defaults.vue") << "zoom 1.25\nazimuth 100\ninclination 10\n";
    std::ofstream(dir_ / "defaults.vue") << "azimuth 200\n";
    std::ofstream(dir_ / "model.vue") << "# Version: 8.0\n\ninclination 20\n";
    start("model.faces -v " + quoted("azimuth 30.25") + " -v " + quoted("inclination 100") + " -vo out.vue");
    const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
    ASSERT_FALSE(written.empty()) << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");

    EXPECT_EQ("# Version: 8.0", written.substr(0, 14));
    EXPECT_EQ("model.faces", valueOf(written, "#modelload"));
    EXPECT_EQ("30.3", valueOf(written, "azimuth")) << "the -v option, rounded to tenths";
    EXPECT_EQ("20.0", valueOf(written, "inclination")) << "an option out of range leaves the model's own";
    EXPECT_EQ("1.250000", valueOf(written, "zoom")) << "the installation's defaults where nothing later differs";
    // Every redraw writes the file anew through out.vue.tmp, so the temporary file may stand
    // for a moment while the program draws; it must not stay once the program is idle.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::exists(dir_ / "out.vue.tmp"); }, 10000))
        << "out.vue.tmp was left behind";

    const std::string log = readAll(dir_ / "log.txt");
    for (const fs::path& source : {dir_ / "etc" / "defaults.vue", dir_ / "defaults.vue", dir_ / "model.vue"}) {
        EXPECT_NE(std::string::npos, log.find("Reading vuefile: " + source.string())) << source << "\nlog: " << log;
    }
    EXPECT_LT(log.find("Reading vuefile: " + (dir_ / "defaults.vue").string()),
              log.find("Reading vuefile: " + (dir_ / "model.vue").string()));
    EXPECT_NE(std::string::npos, log.find("inclination 20")) << "the values read are logged with their keywords";
}
