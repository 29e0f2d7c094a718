// VIEW's " Save vue" the way a user answers it through the real X server (XTest) over a
// loaded faces model: the name typed at the prompt line gets the vue extension, $NAME
// variables in it are expanded, a place that cannot be written is said before anything is
// written, and a new data set that was never saved is offered for saving first, so that the
// view never names a data file that does not exist.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loaded_viewer.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "support/list_windows.h"
#include "support/menu_windows.h"
#include "support/run_program.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/bwd_writer.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"

using namespace loading_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kVueQuestion = "Please enter .vue file name to~save, then press <return>:";

class VueSaveXTest : public LoadedViewerTest {
protected:
    void SetUp() override {
        LoadedViewerTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        savedScatter_ = gScatterHooks;
        savedScene_ = gSceneHooks;
        installScatterHooks();
        // The questions of the commands go to the prompt line, as in the program.
        testsupport::openMenuSystem();
        setenv("VUEDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VUEDIR");
        destroyDataFileList(gDataFileList);
        gScatterHooks = savedScatter_;
        gSceneHooks = savedScene_;
        resetMenuPanelCounters();
        clearMenuSelection();
        clearMessages();
        LoadedViewerTest::TearDown();
    }

    // Waits until the prompt line asks the question, then types the answer and Return into
    // the model window.
    // A stand-in well display generator, first on PATH, that hands out sample.bwd as the
    // calculated display. The PATH it replaced, to be put back.
    std::string putWellDisplayGeneratorOnPath() {
        const tools::BwdWriter sample = tools::sampleWellDisplay(8.0f, true);
        const std::vector<uint8_t>& bytes = sample.bytes();
        std::ofstream(dir_ / "sample.bwd", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        fs::create_directories(dir_ / "bin");
        std::ofstream(dir_ / "bin" / "daridevuzo3d") << "#!/bin/sh\ncp \"" << (dir_ / "sample.bwd").string()
                                                    << "\" \"$2\"\n";
        fs::permissions(dir_ / "bin" / "daridevuzo3d", fs::perms::owner_all);
        const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
        setenv("PATH", ((dir_ / "bin").string() + ":" + path).c_str(), 1);
        return path;
    }
    void answer(const char* question, const std::string& typed) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessageText() == question; }, testsupport::kStepWaitMs))
            << "asked instead: " << shownMessageText();
        user.focusWindowAt(kMainLeft + 300, kMainTop + 250);
        testsupport::typeText(user, typed + "\r");
    }

    testsupport::XTestDriver user;

private:
    ScatterHooks savedScatter_;
    SceneHooks savedScene_;
};

}  // namespace

// The name typed is expanded ($NAME variables) and given the vue extension; its folder is
// checked before anything is written; typed with its extension it keeps it once. A name with
// a blank is taken whole, as a view can name it: the view goes into the folder "my views"
// under a name with a blank; a folder with a blank that is not there is said to be missing,
// as any other, and blanks alone are no name.
TEST_F(VueSaveXTest, TheTypedNameIsExpandedTakenWholeAndItsPlaceCheckedBeforeWriting) {
    ASSERT_TRUE(fs::create_directory(dir_ / "my views"));
    struct Case {
        const char* typed;
        const char* written;  // the file made, relative to the test directory ("" none)
        const char* posted;   // the message posted ("" none: the access error is shown)
        const char* shown;    // the access error shown ("" none)
        int actionState;
    };
    const Case cases[] = {
        {"$VUEDIR/view", "view.vue", "Current view saved to~\"view.vue\"", "", -1},
        {"nowhere/view", "", "", "Error: Directory~\"nowhere\"~does not exist.", -999},
        {"", "", "Save vue file cancelled.", "", -1},
        {"my views/north", "my views/north.vue", "Current view saved to~\"north.vue\"", "", -1},
        {"$VUEDIR/my views/a b", "my views/a b.vue", "Current view saved to~\"a b.vue\"", "", -1},
        {"no views/north", "", "", "Error: Directory~\"no views\"~does not exist.", -999},
        // Typed with its extension, in either case: the extension once.
        {"view 5.vue", "view 5.vue", "Current view saved to~\"view 5.vue\"", "", -1},
        {"my views/up.VUE", "my views/up.VUE", "Current view saved to~\"up.VUE\"", "", -1},
        {"  ", "", "Save vue file cancelled.", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        clearMessages();
        gMenuActionState = -1;
        testsupport::UserThread hand([&] { answer(kVueQuestion, c.typed); });
        onSaveVue();
        hand.join();
        if (*c.written != '\0') {
            EXPECT_NE(std::string::npos, testsupport::readAll(dir_ / c.written).find("azimuth"))
                << c.written << " holds the view";
        }
        EXPECT_EQ(c.posted, postedMessageText(1));
        if (*c.shown != '\0') {
            EXPECT_EQ(c.shown, shownMessageText());
        }
        EXPECT_EQ(c.actionState, gMenuActionState);
    }
    EXPECT_FALSE(fs::exists(dir_ / "nowhere")) << "nothing is made where it cannot be written";
    EXPECT_FALSE(fs::exists(dir_ / "no views")) << "nothing is made where the folder is missing";
    EXPECT_FALSE(fs::exists(dir_ / "$VUEDIR")) << "the variable is not taken as a name";
    EXPECT_FALSE(fs::exists(dir_ / "  .vue")) << "blanks alone name no file";
    EXPECT_FALSE(fs::exists(dir_ / "my.vue")) << "no part of a name is taken for the whole";
    EXPECT_FALSE(fs::exists(dir_ / "view 5.vue.vue")) << "a typed extension is not added again";
    EXPECT_FALSE(fs::exists(dir_ / "my views" / "up.VUE.vue")) << "a typed extension is not added again";
}

// A name typed with an accented letter (a key that makes "é", as a French keyboard has) is
// taken whole: the view is saved under it, and " Read vue" lists it and reads it back.
TEST_F(VueSaveXTest, ANameTypedWithAnAccentedLetterIsSavedAndListedWhole) {
    const std::string name = "my \xc3\xa9 1";
    clearMessages();
    testsupport::UserThread hand([&] {
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessageText() == kVueQuestion; }, testsupport::kStepWaitMs))
            << "asked instead: " << shownMessageText();
        user.focusWindowAt(kMainLeft + 300, kMainTop + 250);
        testsupport::typeText(user, "my ");
        ASSERT_TRUE(user.tapKey("eacute")) << "no key could be given the letter";
        testsupport::typeText(user, " 1\r");
    });
    onSaveVue();
    hand.join();
    EXPECT_EQ("Current view saved to~\"" + name + ".vue\"", postedMessageText(1));
    ASSERT_TRUE(fs::exists(dir_ / (name + ".vue"))) << "the letter was dropped or changed";
    EXPECT_NE(std::string::npos, testsupport::readAll(dir_ / (name + ".vue")).find("azimuth"));
    EXPECT_FALSE(fs::exists(dir_ / "my  1.vue"));

    // The file list of " Read vue": the view saved is its one file, and reads back.
    bool clicked = false;
    testsupport::UserThread reader([&] {
        testsupport::ListWindow side, list;
        if (!testsupport::waitForScrollPair(user, side, list)) return;
        testsupport::clickScrollRow(user, list, 14, 1, 0, false);
        clicked = true;
    });
    onReadVue();
    reader.join();
    ASSERT_TRUE(clicked) << "the file lists never showed";
    EXPECT_EQ(name + ".vue read.", postedMessageText(1));
}

TEST_F(VueSaveXTest, ANewDataSetIsOfferedForSavingBeforeTheView) {
    {
        std::ofstream data(dir_ / "new.dat");
        data << "# Type: scattered data\n# Version: 8\n# Format: free\n"
                "# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n# End:\n5 5 1\n6 6 2\n";
    }
    std::string message;
    ASSERT_EQ(1, mdListUpdate({(dir_ / "new.dat").string()}, 0, &message)) << message;
    ModelData* file = dynamic_cast<ModelData*>(gDataFileList->nth(0));
    ASSERT_NE(nullptr, file);
    setCurrentDataFile(file, 0);
    file->editStatus = 2;  // made in the program, never saved
    user.moveTo(kMainLeft + 300, kMainTop + 250);  // the save options open at the pointer
    bool offered = false;
    testsupport::UserThread hand([&] {
        // "Save to", "Save as...", "---", "Cancel save".
        const testsupport::ListWindow options = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
        if (options.id == 0) {
            ADD_FAILURE() << "the save options were not offered";
            // The name question, if it comes, is left without an answer: the save ends.
            answer(kVueQuestion, "");
            return;
        }
        offered = shownMessageText() == "Save new data file~before saving Vue file?~Select save options.";
        testsupport::clickPopupRow(user, options, 4, 1);
        ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText().rfind("Please enter new .dat", 0) == 0; },
                                           testsupport::kStepWaitMs));
        user.focusWindowAt(kMainLeft + 300, kMainTop + 250);
        testsupport::typeText(user, "kept\r");
        // The file has no units: kept so.
        answer("Warning: unknown units for~\"new.dat\".~Save using 3D Ivevuz space~XY and Z units? (y/n [y]) >", "n");
        answer(kVueQuestion, "view");
    });
    onSaveVue();
    hand.join();
    EXPECT_TRUE(offered) << "the question said: " << shownMessageText();
    EXPECT_TRUE(fs::exists(dir_ / "kept.dat")) << "the data set was saved first";
    EXPECT_EQ(0, file->editStatus);
    ASSERT_TRUE(fs::exists(dir_ / "view.vue"));
    EXPECT_NE(std::string::npos, testsupport::readAll(dir_ / "view.vue").find("kept.dat"))
        << "the view names the saved data file";
}

// A well display calculated and not saved yet: " Save vue" first asks whether to save it;
// "y" goes on to the well display's own save (its name typed too), "n" leaves it unsaved.
TEST_F(VueSaveXTest, ACalculatedWellDisplayIsOfferedForSavingFirst) {
    const std::string path = putWellDisplayGeneratorOnPath();
    struct Case {
        const char* answer;
        bool saved;
    };
    for (const Case c : {Case{"n", false}, Case{"y", true}}) {
        SCOPED_TRACE(std::string("answered ") + c.answer);
        onCalculateWellDisplay();
        ASSERT_FALSE(generatedWellDisplayPath().empty()) << postedMessageText(1);
        clearMessages();
        testsupport::UserThread hand([&] {
            answer("Save currently displayed~binary well display file?~(y/n) >", c.answer);
            if (c.saved) answer("Please enter .bwd file name to~save, then press <return>:", "wells");
            answer(kVueQuestion, c.saved ? "after" : "before");
        });
        onSaveVue();
        hand.join();
        EXPECT_EQ(c.saved, fs::exists(dir_ / "wells.bwd"));
        EXPECT_EQ(c.saved, generatedWellDisplayPath().empty()) << "a saved display is no longer the calculated one";
        EXPECT_EQ(c.saved, fs::path(gSecondaryOverlays.wellDisplayFile).filename() == "wells.bwd")
            << "the well display goes by the name it was saved under";
        EXPECT_TRUE(fs::exists(dir_ / (std::string(c.saved ? "after" : "before") + ".vue")));
    }
    setenv("PATH", path.c_str(), 1);
    removeGeneratedWellDisplay();
}

// A calculated well display saved as wells.bwd, calculated again and saved again under the
// same name: the file it showed before is the display's own and held by nothing else once
// the new display replaces it, so the overwrite question is asked and "y" writes it.
TEST_F(VueSaveXTest, ACalculatedWellDisplaySavesAgainOverItsEarlierSave) {
    const std::string path = putWellDisplayGeneratorOnPath();
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        onCalculateWellDisplay();
        ASSERT_FALSE(generatedWellDisplayPath().empty()) << postedMessageText(1);
        if (save == 2) std::ofstream(dir_ / "wells.bwd", std::ios::trunc) << "an older display\n";
        clearMessages();
        testsupport::UserThread hand([&] {
            answer("Please enter .bwd file name to~save, then press <return>:", "wells");
            if (save == 2) {
                ASSERT_TRUE(testsupport::waitUntil(
                    [] { return shownMessageText().find("wish to overwrite?") != std::string::npos; },
                    testsupport::kStepWaitMs))
                    << "asked instead: " << shownMessageText();
                user.focusWindowAt(kMainLeft + 300, kMainTop + 250);
                testsupport::typeText(user, "y\r");
            }
        });
        onSaveWellDisplayFile();
        hand.join();
        EXPECT_EQ("\"wells.bwd\" saved", postedMessageText(1));
        EXPECT_EQ(testsupport::readAll(dir_ / "sample.bwd"), testsupport::readAll(dir_ / "wells.bwd"));
    }
    setenv("PATH", path.c_str(), 1);
    removeGeneratedWellDisplay();
}
