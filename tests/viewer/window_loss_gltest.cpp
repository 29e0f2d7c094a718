// Black-box: quarry runs side-by-side stereo on a faces file and another X client destroys
// one of its windows. Losing the main, partner or menu window ends the program as closing
// it would: status 0 within seconds, with no X error on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// Each value stands for one run of the test, which picks the X window to destroy from it.
enum class Lost { Main, Partner, Menu };

class WindowLossTest : public ::testing::TestWithParam<Lost> {
protected:
    // The driver's connection to the display comes first, because the lookups and the destroy
    // request go through it. The path is made canonical before the model is written there and
    // quarry is started in it.
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
    }
    // A failed ASSERT leaves only this helper, so the test body goes on to its own ASSERT on the
    // log.
    void start(const std::string& arguments) { ASSERT_TRUE(quarry_.start(dir_, "", arguments)); }

    // Members are destroyed in reverse order, so the quarry process object goes before the
    // directory it runs in and the driver goes last.
    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

TEST_P(WindowLossTest, EndsWithStatusZeroAndNoXError) {
    start("-ss 2 -n lost model.faces");
    ASSERT_TRUE(quarry_.waitForLog("Rendering..."))
        << "the first frame was never drawn; standard error: " << quarry_.errors();
    std::vector<unsigned long> models = user_.findWindowsTitled("3D Ivevuz (lost):");
    unsigned long menu = user_.findWindow("Viewer (lost) menu");
    ASSERT_EQ(2u, models.size()) << "main and partner windows";
    ASSERT_NE(0u, menu);
    // The partner is the model window on the right.
    int x0 = 0, x1 = 0, y = 0, width = 0, height = 0;
    // The order of the two found windows is not relied on. Only x0 and x1 are compared; the second
    // call overwrites y, width and height.
    ASSERT_TRUE(user_.windowGeometry(models[0], x0, y, width, height));
    ASSERT_TRUE(user_.windowGeometry(models[1], x1, y, width, height));
    unsigned long main = x0 < x1 ? models[0] : models[1];
    unsigned long partner = x0 < x1 ? models[1] : models[0];

    unsigned long doomed = GetParam() == Lost::Main ? main : GetParam() == Lost::Partner ? partner : menu;
    ASSERT_TRUE(user_.destroyWindow(doomed));
    // A program that still runs at the time limit fails here too, because only status 0 passes.
    EXPECT_EQ(0, quarry_.waitForEnd(10000)) << "standard error: " << quarry_.errors();
    // Standard error is read after the wait, so messages written while shutting down are searched
    // as well.
    std::string errors = quarry_.errors();
    EXPECT_EQ(std::string::npos, errors.find("X Error")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("X error")) << errors;
    // Status 0 alone could come from some other ending; this log text ties the end to the lost
    // window.
    EXPECT_NE(std::string::npos, quarry_.log().find("destroyed by another program"));
}

INSTANTIATE_TEST_SUITE_P(EachWindow, WindowLossTest, ::testing::Values(Lost::Main, Lost::Partner, Lost::Menu),
                         [](const ::testing::TestParamInfo<Lost>& info) {
                             // The returned text becomes part of the test's name, where googletest
                             // accepts only letters, digits and underscores.
                             return std::string(info.param == Lost::Main      ? "Main"
                                                : info.param == Lost::Partner ? "Partner"
                                                                              : "Menu");
                         });

}  // namespace
