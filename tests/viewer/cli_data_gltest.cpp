// Black-box runs of quarry with scattered-data files: a data file opens as the primary model
// (the log records its opening and the reading prompt); a broken one logs its status text
// and the program runs on; a faces model with a data file as one group loads both.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

class CliDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }
    void write(const std::string& name, const tools::ScatterFilePlan& plan) {
        ASSERT_TRUE(tools::writeScatterFile((dir_ / name).string(), plan));
    }
    bool staysUp() {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return quarry_.waitForEnd(0) == -2;
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

}  // namespace

TEST_F(CliDataTest, ADataFileOpensAsThePrimaryModel) {
    tools::ScatterFilePlan plan;
    plan.lines = 3;
    plan.pointsPerLine = 20;
    write("wells.dat", plan);
    ASSERT_TRUE(quarry_.start(dir_, "", "wells.dat"));
    EXPECT_TRUE(quarry_.waitForLog("fopen(\"wells.dat\", \"rb\")"))
        << "log: " << quarry_.log() << "\nerr: " << quarry_.errors();
    EXPECT_TRUE(quarry_.waitForLog("wells.dat:\nReading...")) << quarry_.log();
    EXPECT_TRUE(quarry_.waitForLog("Rendering...")) << quarry_.log();
    EXPECT_TRUE(staysUp()) << quarry_.errors();
    EXPECT_EQ(quarry_.log().find("Error"), std::string::npos) << quarry_.log();
}

TEST_F(CliDataTest, ABrokenDataFileLogsItsStatusTextAndTheProgramRunsOn) {
    tools::ScatterFilePlan plan;
    plan.variant = tools::ScatterVariant::NoX;
    write("broken.dat", plan);
    ASSERT_TRUE(quarry_.start(dir_, "", "broken.dat"));
    EXPECT_TRUE(quarry_.waitForLog("broken.dat:\nError: missing required\n\"X\" field."))
        << "log: " << quarry_.log() << "\nerr: " << quarry_.errors();
    EXPECT_TRUE(staysUp()) << quarry_.errors();
}

TEST_F(CliDataTest, AGroupAddsItsDataFilesToTheModel) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
    tools::ScatterFilePlan plan;
    plan.kind = "pdat";
    write("wells.pdat", plan);
    ASSERT_TRUE(quarry_.start(dir_, "", "'model.faces wells.pdat'"));
    EXPECT_TRUE(quarry_.waitForLog("fopen(\"wells.pdat\", \"rb\")"))
        << "log: " << quarry_.log() << "\nerr: " << quarry_.errors();
    EXPECT_TRUE(staysUp()) << quarry_.errors();
    EXPECT_EQ(quarry_.log().find("not supported yet"), std::string::npos) << quarry_.log();
}
