// Saving a data file under a new name the way a user does it: the "Save as" question is
// answered by keys typed through the real X server (XTest) into the menu system's typed
// entry while the program waits in it; the extension is always appended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scatter/data_saving.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "support/gl_window_fixture.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"

namespace fs = std::filesystem;

namespace {

class DataSaveXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_FALSE(scratch_.path().empty());
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        saved_ = gScatterHooks;
        installScatterHooks();
        clearMessages();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previousDirectory_ = here;
        ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
    }
    void TearDown() override {
        if (!previousDirectory_.empty()) {
            EXPECT_EQ(chdir(previousDirectory_.c_str()), 0);
        }
        gScatterHooks = saved_;
        clearMessages();
        testsupport::closeViewerWindows();
    }
    void type(const std::string& text) {
        for (char c : text) {
            std::string name(1, c);
            if (c == '\r') name = "Return";
            user.tapKey(name.c_str());
        }
    }

    testsupport::XTestDriver user;
    testsupport::ScratchDir scratch_;

private:
    ScatterHooks saved_;
    std::string previousDirectory_;
};

}  // namespace

TEST_F(DataSaveXTest, SaveAsWithATypedNameAppendsTheExtension) {
    tools::ScatterFilePlan plan;
    plan.lines = 2;
    plan.pointsPerLine = 5;
    ASSERT_TRUE(tools::writeScatterFile("first.dat", plan));
    std::string message;
    int status = 0;
    ModelData model(nullptr, "first.dat", "\"z\"", 1, nullptr, &message, &status);
    ASSERT_EQ(status, 7) << message;
    model.editStatus = 1;
    int result = -1;
    testsupport::UserThread thread([&] {
        user.moveTo(300, 250);
        type("copy\r");
    });
    result = saveDataFileAs(&model);
    thread.join();
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(fs::exists(fs::path(scratch_.path()) / "copy.dat"));
    EXPECT_EQ(model.path, "copy.dat");
    EXPECT_EQ(model.editStatus, 0);
    // The new file holds every record of the first.
    std::ifstream first("first.dat"), copy("copy.dat");
    std::string a((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    std::string b((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    EXPECT_EQ(a.substr(a.find("500000")), b.substr(b.find("500000")));
}

// " Save as..." takes the typed name whole, blanks and all, into a folder with a blank, and a
// name typed with its extension keeps it once; blanks alone are no name: the save is cancelled and nothing is written.
TEST_F(DataSaveXTest, SaveAsTakesANameWithABlankWhole) {
    tools::ScatterFilePlan plan;
    plan.lines = 2;
    plan.pointsPerLine = 5;
    ASSERT_TRUE(tools::writeScatterFile("first.dat", plan));
    ASSERT_TRUE(fs::create_directory(fs::path(scratch_.path()) / "my data"));
    struct Case {
        const char* typed;
        const char* written;  // the file made and the set's new name ("" none)
        int result;
    };
    const Case cases[] = {
        {"my data/a copy", "my data/a copy.dat", 2},
        // Typed with its extension, in either case: the extension once.
        {"mine 4.dat", "mine 4.dat", 2},
        {"my data/up.DAT", "my data/up.DAT", 2},
        {"   ", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        std::string message;
        int status = 0;
        ModelData model(nullptr, "first.dat", "\"z\"", 1, nullptr, &message, &status);
        ASSERT_EQ(status, 7) << message;
        model.editStatus = 1;
        testsupport::UserThread thread([&] {
            user.moveTo(300, 250);
            testsupport::typeText(user, std::string(c.typed) + "\r");
        });
        const int result = saveDataFileAs(&model);
        thread.join();
        EXPECT_EQ(c.result, result);
        if (*c.written != '\0') {
            EXPECT_TRUE(fs::exists(fs::path(scratch_.path()) / c.written));
            EXPECT_EQ(c.written, model.path);
        } else {
            EXPECT_EQ("first.dat", model.path);
        }
    }
    EXPECT_FALSE(fs::exists(fs::path(scratch_.path()) / "   .dat")) << "blanks alone name no file";
    EXPECT_FALSE(fs::exists(fs::path(scratch_.path()) / "my.dat")) << "no part of a name is taken for the whole";
}
