// Black-box: quarry started on a list file of models, cycled with the FILE keys pressed at the
// real X server (XTest). A next model that cannot be read, or that cycling without a reset
// refuses, is said in the message box and stays said: the key's own "Next file read" does
// not replace it. Names of the list file that cannot be used are said after the first frame,
// with the list file and the line. A cycle with reset leaves no caption of the model before,
// and a model load in a vue read that leaves no model opens the file choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"

namespace fs = std::filesystem;

namespace {

class FileCycleOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }

    void writeModel(const std::string& name, double xmax) {
        FacesFileDescription model;
        model.xmax = xmax;
        std::string error;
        ASSERT_TRUE(writeFacesFile((dir_ / name).string(), model, nullptr, &error)) << error;
    }
    void writeText(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    void start(const std::string& arguments) {
        ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0", arguments));
        ASSERT_TRUE(quarry_.waitForLog("Rendering...")) << quarry_.errors();
    }
    // Presses the key over the model window, as a user cycling the files does, and waits
    // until the log holds the text.
    void pressAndWaitFor(const char* key, const std::string& text) {
        user_.moveTo(450, 400);
        ASSERT_TRUE(user_.tapKey(key));
        ASSERT_TRUE(quarry_.waitForLog(text)) << quarry_.log();
    }
    // What the log holds after the last occurrence of the text, once the program has had
    // time to end the key's action.
    std::string logAfter(const std::string& text) {
        testsupport::XTestDriver::pause(800);
        const std::string log = quarry_.log();
        const size_t at = log.rfind(text);
        return at == std::string::npos ? std::string() : log.substr(at + text.size());
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

}  // namespace

TEST_F(FileCycleOnScreen, ANextModelThatCannotBeReadIsSaidAndStaysSaid) {
    writeModel("first.faces", 1000);
    writeText("broken.faces", "not a faces file\n");
    writeText("models.dlist", "first.faces\nbroken.faces\n");
    start("models.dlist");

    const std::string error = "Error: Read error occurred\nin broken.faces.\nDeselecting file from list.";
    pressAndWaitFor("y", error);
    EXPECT_EQ(logAfter(error).find("Next file read"), std::string::npos)
        << "the key's done message replaced the error:\n" << quarry_.log();
}

TEST_F(FileCycleOnScreen, ARefusedStepWithoutResetIsSaidAndStaysSaid) {
    writeModel("first.faces", 1000);
    writeModel("wider.faces", 3000);
    writeText("models.dlist", "first.faces wider.faces\n");
    start("models.dlist");

    const std::string refusal = "Next file has differing\nXYZ range! Please select\na reset function.";
    pressAndWaitFor("u", refusal);
    EXPECT_EQ(logAfter(refusal).find("Next file read"), std::string::npos)
        << "the key's done message replaced the refusal:\n" << quarry_.log();
}

TEST_F(FileCycleOnScreen, NamesOfTheListThatCannotBeUsedAreSaidWithTheListAndTheLine) {
    writeModel("first.faces", 1000);
    writeText("one.dlist", "# the models\n\nfirst.faces   gone.faces  # removed\n");
    start("one.dlist");
    EXPECT_TRUE(quarry_.waitForLog("Warning: line 3 of \"one.dlist\":\n\"gone.faces\" cannot be read\nand is left out."))
        << quarry_.log();
    const std::string log = quarry_.log();
    EXPECT_GT(log.find("Warning: line 3"), log.find("Rendering...")) << "said after the first frame";
    EXPECT_NE(quarry_.errors().find("one.dlist, line 3: cannot read model file gone.faces"), std::string::npos)
        << quarry_.errors();
}

TEST_F(FileCycleOnScreen, SeveralNamesOfTheListThatCannotBeUsedAreCountedWithTheFirst) {
    writeModel("first.faces", 1000);
    writeText("many.dlist", "first.faces\ngone.faces\n" + std::string(300, 'x') + ".faces\n");
    start("many.dlist");
    EXPECT_TRUE(quarry_.waitForLog("Warning: 2 names in \"many.dlist\"\nare left out. The first,\n\"gone.faces\",\non line "
                                   "2 cannot be read."))
        << quarry_.log();
    EXPECT_NE(quarry_.errors().find("many.dlist, line 3: name too long: xxx"), std::string::npos) << quarry_.errors();
}

// The first model's own vue file gives the axes captions; the next model, reached with "y"
// (next file, reset), has none: its first view leaves them empty.
TEST_F(FileCycleOnScreen, ACycleWithResetLeavesNoCaptionOfThePreviousModel) {
    writeModel("a.faces", 1000.0);
    writeModel("b.faces", 1000.0);
    writeText("a.vue", "# Version: 8.0\n\nxaxescaption\t\"Easting\"\nyaxescaption\t\"Northing\"\nzaxescaption\t\"Depth\"\n");
    start("a.faces b.faces -vo out.vue");
    const fs::path out = dir_ / "out.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "zaxescaption") == "\"Depth\""; }, 30000))
        << quarry_.log();
    pressAndWaitFor("y", "b.faces");
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "#modelload") == "b.faces"; }, 30000))
        << quarry_.log();
    testsupport::expectVueValues(testsupport::readAll(out),
                                 {{"xaxescaption", "\"\""}, {"yaxescaption", "\"\""}, {"zaxescaption", "\"\""}});
}

// A "modelload" of a file that cannot be read, at start-up from a -v option, leaves no model:
// the file choice opens over the viewer, and the model ticked there is loaded and shown. The
// read ends with the load: the -v option after it is not applied.
TEST_F(FileCycleOnScreen, AModelLoadThatLeavesNoModelOpensTheFileChoiceUntilAModelLoads) {
    writeModel("model.faces", 1000.0);
    writeModel("other.faces", 2000.0);
    writeText("broken.faces", "not a faces file\n");
    user_.moveTo(450, 400);
    ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0",
                              "model.faces -v 'modelload broken.faces' -v 'azimuth 33' -vo out.vue"));
    testsupport::ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << "no file choice\n" << quarry_.log();
    EXPECT_TRUE(quarry_.waitForLog("Read error occurred\nin broken.faces.")) << quarry_.log();
    // The faces list: broken.faces, model.faces, other.faces; 16 rows, then 8 fixed rows
    // ending with the done row, whose label turns from the exit text to "No more files" once
    // a model is ticked into the cycle.
    int doneX = 0, doneY = 0;
    testsupport::scrollRowCentre(list, 16, 8, 7, true, doneX, doneY);
    auto doneRow = [&] { return user_.readScreen(list.x + 2, doneY - 3, list.width - 4, 7); };
    const std::vector<unsigned> exitRow = doneRow();
    testsupport::clickScrollRow(user_, list, 16, 8, 2, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return doneRow() != exitRow; }, 10000)) << "the done row stayed";
    testsupport::clickScrollRow(user_, list, 16, 8, 7, true);
    const fs::path out = dir_ / "out.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "#modelload") == "other.faces"; }, 30000))
        << quarry_.log();
    EXPECT_EQ("65.0", testsupport::vueFileWord(out, "azimuth")) << "the read went on after the load";
}
