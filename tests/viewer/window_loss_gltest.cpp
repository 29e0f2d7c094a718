// Black-box: quarry runs side-by-side stereo on a faces file and another X client destroys
// one of its windows. Losing the main, partner or menu window ends the program as closing
// it would: status 0 within seconds, with no X error on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

enum class Lost { Main, Partner, Menu };

class WindowLossTest : public ::testing::TestWithParam<Lost> {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        FacesFileDescription model;
        model.zones = 2;
        std::string error;
        ASSERT_TRUE(writeFacesFile((dir_ / "model.faces").string(), model, nullptr, &error)) << error;
    }
    void TearDown() override {
        if (pid_ > 0 && platformPollProcess(pid_) == -2) platformTerminateProcess(pid_);
    }

    void start(const std::string& arguments) {
        std::string command = "cd " + quoted(dir_.string()) +
                              " && exec env -u SVHOME -u QLIHOME -u DERADERU QUARRY_NONINTERACTIVE=1 SV_LOGGING_FILE=" +
                              quoted((dir_ / "log.txt").string()) + " " + quoted(QUARRY_BINARY) + " " + arguments +
                              " >out.txt 2>err.txt </dev/null";
        pid_ = platformStartProcess("/bin/sh", {"sh", "-c", command});
        ASSERT_GT(pid_, 0) << platformLastProcessError();
    }

    // The exit status once the program ends within timeoutMs, -2 while it still runs.
    int waitForEnd(int timeoutMs) {
        int status = -2;
        testsupport::waitUntil([&] { return (status = platformPollProcess(pid_)) != -2; }, timeoutMs);
        if (status != -2) pid_ = -1;
        return status;
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    int pid_ = -1;
};

TEST_P(WindowLossTest, EndsWithStatusZeroAndNoXError) {
    start("-ss 2 -n lost model.faces");
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return readAll(dir_ / "log.txt").find("Rendering...") != std::string::npos; }, 30000))
        << "the first frame was never drawn; standard error: " << readAll(dir_ / "err.txt");
    std::vector<unsigned long> models = user_.findWindowsTitled("3D Ivevuz (lost):");
    unsigned long menu = user_.findWindow("Viewer (lost) menu");
    ASSERT_EQ(2u, models.size()) << "main and partner windows";
    ASSERT_NE(0u, menu);
    // The partner is the model window on the right.
    int x0 = 0, x1 = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(user_.windowGeometry(models[0], x0, y, width, height));
    ASSERT_TRUE(user_.windowGeometry(models[1], x1, y, width, height));
    unsigned long main = x0 < x1 ? models[0] : models[1];
    unsigned long partner = x0 < x1 ? models[1] : models[0];

    unsigned long doomed = GetParam() == Lost::Main ? main : GetParam() == Lost::Partner ? partner : menu;
    ASSERT_TRUE(user_.destroyWindow(doomed));
    EXPECT_EQ(0, waitForEnd(10000)) << "standard error: " << readAll(dir_ / "err.txt");
    std::string errors = readAll(dir_ / "err.txt");
    EXPECT_EQ(std::string::npos, errors.find("X Error")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("X error")) << errors;
    EXPECT_NE(std::string::npos, readAll(dir_ / "log.txt").find("destroyed by another program"));
}

INSTANTIATE_TEST_SUITE_P(EachWindow, WindowLossTest, ::testing::Values(Lost::Main, Lost::Partner, Lost::Menu),
                         [](const ::testing::TestParamInfo<Lost>& info) {
                             return std::string(info.param == Lost::Main      ? "Main"
                                                : info.param == Lost::Partner ? "Partner"
                                                                              : "Menu");
                         });

}  // namespace
