// The file choices and the scattered-data lists with a real pointer: the choice runs its
// modal loop on the test thread while a user thread finds the list windows by title, computes
// rows from the scroll list's layout (a title row, the visible rows, then the fixed rows) and
// clicks with XTest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/paths.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "scatter/scatter_hooks.h"
#include "support/gl_window_fixture.h"
#include "support/list_windows.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/windows.h"

namespace {

namespace fs = std::filesystem;
using testsupport::UserThread;
using testsupport::XTestDriver;

constexpr int kFaces = 38;

using Box = testsupport::ListWindow;
using testsupport::clickScrollRow;
using testsupport::isListDrawn;
using testsupport::waitForScrollPair;

void touch(const fs::path& path) { std::ofstream(path) << "x\n"; }

class FileChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        setEventWindow(gMainWindowId);
        saved = fs::current_path();
        root = fs::canonical(dir.path());
        touch(root / "one.faces");
        touch(root / "two.faces");
        touch(root / "notes.txt");
        fs::create_directory(root / "sub");
        touch(root / "sub" / "three.faces");
        fs::current_path(root);
        savedCurrentDir = gCurrentDir;
        while (gFileCycleList != nullptr && gFileCycleList->count() > 0) {
            gFileCycleList->remove(gFileCycleList->entryAt(0));
        }
        gFileCycle = nullptr;
        gCurrentDir = root.string();
    }
    void TearDown() override {
        fs::current_path(saved);
        gCurrentDir = savedCurrentDir;
        testsupport::closeViewerWindows();
    }

    XTestDriver user;
    testsupport::ScratchDir dir;
    fs::path saved, root;
    std::string savedCurrentDir;
};

TEST_F(FileChoiceTest, TheExtraRowAnswersItsKeyAndAFileInASubdirectoryComesWithItsFullPath) {
    const char* const extra[1] = {"defaults"};
    // The extra row: key 4, no name.
    UserThread defaults([&] {
        Box side, list;
        ASSERT_TRUE(waitForScrollPair(user, side, list));
        clickScrollRow(user, list, 13, 2, 0, true);
    });
    int answer = 0;
    EXPECT_EQ("", chooseFileFromDirectory(nullptr, 1, extra, &answer, nullptr, kFaces));
    defaults.join();
    EXPECT_EQ(4, answer);

    // Into "sub" through the "Directories" list (".." comes first), then its only file.
    UserThread walk([&] {
        Box side, list;
        ASSERT_TRUE(waitForScrollPair(user, side, list));
        clickScrollRow(user, side, 15, 0, 1, false);
        Box side2, list2;
        ASSERT_TRUE(waitForScrollPair(user, side2, list2, {side.id, list.id}));
        clickScrollRow(user, list2, 13, 2, 0, false);
    });
    const std::string chosen = chooseFileFromDirectory(nullptr, 1, extra, &answer, nullptr, kFaces);
    walk.join();
    EXPECT_EQ((root / "sub" / "three.faces").string(), chosen);
    EXPECT_EQ(14, answer);
    EXPECT_EQ(root.string(), getCurrentDirectory()) << "the start directory is entered again";

    // A file of the start directory is named alone; files are listed in byte order.
    UserThread second([&] {
        Box side, list;
        ASSERT_TRUE(waitForScrollPair(user, side, list));
        clickScrollRow(user, list, 14, 1, 1, false);
    });
    EXPECT_EQ("two.faces", chooseFileFromDirectory("Pick a model", 0, nullptr, &answer, nullptr, kFaces));
    second.join();
    EXPECT_EQ(15, answer);
}

TEST_F(FileChoiceTest, EscInTheFileChoiceChoosesNothing) {
    // An injected Esc, waiting before the list opens, reaches its loop.
    platformInjectKey(getWindowHandle(gMainWindowId), kVkEscape, true);
    int answer = 0;
    EXPECT_EQ("", chooseFileFromDirectory(nullptr, 0, nullptr, &answer, "one.faces", kFaces));
    EXPECT_EQ(-101, answer);
    EXPECT_TRUE(user.findWindowsTitled("Quarry:Scroll").empty());
    EXPECT_EQ(root.string(), getCurrentDirectory());
}

TEST_F(FileChoiceTest, ModelFilesAreTickedIntoTheCycleAndASubdirectoryIsReachedThroughDirectories) {
    // The faces list: 16 rows, then "Change directory...", five switch rows, "---" and the
    // done row.
    UserThread pick([&] {
        Box side, list;
        ASSERT_TRUE(waitForScrollPair(user, side, list));
        clickScrollRow(user, list, 16, 8, 1, false);  // two.faces: into the cycle
        // The sticky list stays open for the next choice; into "sub" beside it.
        XTestDriver::pause(200);
        clickScrollRow(user, side, 24, 0, 1, false);
        Box side2, list2;
        ASSERT_TRUE(waitForScrollPair(user, side2, list2, {side.id, list.id}));
        clickScrollRow(user, list2, 16, 8, 0, false);  // sub/three.faces
        XTestDriver::pause(200);
        clickScrollRow(user, list2, 16, 8, 7, true);  // "No more files"
    });
    EXPECT_EQ(1, chooseModelFiles(0, 0));
    pick.join();
    ASSERT_NE(nullptr, gFileCycleList);
    ASSERT_EQ(2, gFileCycleList->count());
    EXPECT_EQ("two.faces", gFileCycleList->entryAt(0)->modelFile());
    EXPECT_EQ(root.string(), gFileCycleList->entryAt(0)->directory());
    EXPECT_EQ("three.faces", gFileCycleList->entryAt(1)->modelFile());
    EXPECT_EQ((root / "sub").string(), gFileCycleList->entryAt(1)->directory());
    EXPECT_EQ(gFileCycleList->entryAt(0), gFileCycle);
    EXPECT_EQ(root.string(), gCurrentDir) << "a directory entered through the list is left again";
    EXPECT_EQ(root.string(), getCurrentDirectory());
    EXPECT_TRUE(user.findWindowsTitled("Quarry:Scroll").empty());

    // Ticked again, a file leaves the cycle; the current entry moves on to the next one.
    toggleFileInCycle(root.string().c_str(), "two.faces");
    ASSERT_EQ(1, gFileCycleList->count());
    EXPECT_EQ("three.faces", gFileCycle->modelFile());
    toggleFileInCycle((root / "sub").string().c_str(), "three.faces");
    EXPECT_EQ(0, gFileCycleList->count());
    EXPECT_EQ(nullptr, gFileCycle);
}

TEST_F(FileChoiceTest, ScatteredDataListsRunAsPopUpsAndReadTheirChecksBack) {
    installScatterHooks();
    ChoiceList list;
    list.title = "Fields";
    list.multiSelect = true;
    list.checkOnClick = true;
    list.add("    depth", 0, 1);
    list.add("    porosity", 1, 2);
    list.add("No more selections", -1, kChoiceDone);
    UserThread clicks([&] {
        const unsigned long id = user.waitForWindow("Quarry:Pop", 10000);
        ASSERT_NE(0UL, id);
        Box box;
        testsupport::waitUntil(
            [&] { return user.windowGeometry(id, box.x, box.y, box.width, box.height) && isListDrawn(user, box); }, 10000);
        const int x = box.x, y = box.y, width = box.width, height = box.height;
        const int rowHeight = (height - 31) / 3;
        user.glideTo(x + width / 2, y + 31 + rowHeight / 2);
        user.click(1);
    });
    EXPECT_EQ(1, scatterRunChoiceList(list, 300, 700));
    clicks.join();
    EXPECT_EQ(1, list.rows[0].state) << "the click flipped the first row";
    EXPECT_EQ(1, list.rows[1].state);
    int page = 0;
    EXPECT_EQ(1, gScatterHooks.popupFitsPage(20, &page));
    EXPECT_EQ(20, page);

    // A scrolling list with a fixed row answers from the scroll list; Esc is its done row.
    ChoiceList scrolling;
    scrolling.title = "Line ids";
    scrolling.scrolling = true;
    scrolling.visibleRows = 5;
    for (int i = 1; i <= 30; ++i) scrolling.add("    line " + std::to_string(i), -1, i);
    scrolling.add("No selection", -1, kChoiceDone, true);
    platformInjectKey(getWindowHandle(gMainWindowId), kVkEscape, true);
    EXPECT_EQ(kChoiceDone, scatterRunChoiceList(scrolling, 300, 700));
    gScatterHooks = ScatterHooks();
}

}  // namespace
