// The data menus' lists with a real pointer: the two-list data-file chooser driven through
// the X server (switching the kind lists, checking files, the expand row, entering a
// subdirectory, the primary data file kept). The command runs its loop on the test thread while a
// user thread finds the list windows by title and clicks with XTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/paths.h"
#include "scatter/line_tube.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "support/gl_window_fixture.h"
#include "support/list_windows.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ListWindow;
using testsupport::UserThread;
using testsupport::XTestDriver;

struct Box {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// Whether the window's top rows show the lists' cyan title bar (mapped and drawn).
bool isDrawn(XTestDriver& user, const Box& box) {
    int cyan = 0;
    for (unsigned pixel : user.readScreen(box.x, box.y + 2, box.width, 4)) cyan += (pixel & 0xFFFFFF) == 0x00FFFF ? 1 : 0;
    return cyan > box.width;
}

bool waitDrawn(XTestDriver& user, Box& box) {
    return testsupport::waitUntil(
        [&] { return user.windowGeometry(box.id, box.x, box.y, box.width, box.height) && isDrawn(user, box); }, 10000);
}

// The two windows of the chooser, the "Directories" list on the left, once both are drawn;
// a file list in stale (closed since) does not count.
bool waitForPair(XTestDriver& user, Box& side, Box& list, const std::vector<unsigned long>& stale = {}) {
    std::vector<unsigned long> ids;
    const bool seen = testsupport::waitUntil(
        [&] {
            ids = user.findWindowsTitled("Quarry:Scroll");
            if (ids.size() != 2) return false;
            for (unsigned long id : ids) {
                if (std::find(stale.begin(), stale.end(), id) != stale.end()) return false;
            }
            return true;
        },
        10000);
    if (!seen) return false;
    Box a, b;
    a.id = ids[0];
    b.id = ids[1];
    if (!waitDrawn(user, a) || !waitDrawn(user, b)) return false;
    side = a.x < b.x ? a : b;
    list = a.x < b.x ? b : a;
    return true;
}

// Clicks scrolling row i (or fixed row i) of a list of `visible` scrolling and `fixedCount`
// fixed rows under its title row.
void clickRow(XTestDriver& user, const Box& box, int visible, int fixedCount, int i, bool fixed) {
    const int rowHeight = box.height / (1 + visible + fixedCount);
    user.glideTo(box.x + 30, box.y + rowHeight * (1 + (fixed ? visible : 0) + i) + rowHeight / 2);
    user.click(1);
    XTestDriver::pause(150);
}

void writeData(const fs::path& path, const char* type, const std::string& columns, const std::string& records) {
    std::ofstream out(path);
    out << "# Type: " << type << "\n# Version: 8\n# Format: free\n" << columns << "# End:\n" << records;
}

class DataMenusXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        setEventWindow(gMainWindowId);
        savedScene = gSceneHooks;
        savedScatter = gScatterHooks;
        installScatterHooks();
        saved = fs::current_path();
        root = fs::canonical(dir.path());
        const std::string xyz = "# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n";
        writeData(root / "a.pdat", "property scattered data", xyz + "# Field: 4 p\n", "10 10 1 5\n20 20 2 6\n");
        writeData(root / "b.dat", "scattered data", xyz, "5 5 1\n6 6 2\n");
        writeData(root / "c.dat", "scattered data", xyz, "7 7 1\n");
        fs::create_directory(root / "sub");
        writeData(root / "sub" / "d.dat", "scattered data", xyz, "30 40 9\n31 41 10\n");
        fs::current_path(root);
        savedCurrentDir = gCurrentDir;
        gCurrentDir = root.string();
        gFileCycle = nullptr;
    }
    void TearDown() override {
        destroyDataFileList(gDataFileList);
        gSceneHooks = savedScene;
        gScatterHooks = savedScatter;
        fs::current_path(saved);
        gCurrentDir = savedCurrentDir;
        clearMessages();
        testsupport::closeViewerWindows();
    }

    XTestDriver user;
    testsupport::ScratchDir dir;
    fs::path saved, root;
    std::string savedCurrentDir;
    SceneHooks savedScene;
    ScatterHooks savedScatter;
};

// " Add file": the .pdat list first (it has files), a file checked there, the .dat list
// switched to, a file checked, "sub" entered through "Directories", its file checked, the
// expand row checked, then "No more selections". With the expand row offered a file list
// shows 15 rows and six fixed rows.
TEST_F(DataMenusXTest, AddFileChoosesFilesOfEveryKindAndDirectory) {
    gModelBounds.minimum[0] = gModelBounds.minimum[1] = gModelBounds.minimum[2] = 0.0;
    setModelExtents(0, 0, 0, 1, 1, 1);
    UserThread clicks([&] {
        Box side, pdat;
        ASSERT_TRUE(waitForPair(user, side, pdat));
        clickRow(user, pdat, 15, 6, 0, false);  // a.pdat
        clickRow(user, pdat, 15, 6, 2, true);   // ".dat menu"
        Box side2, dat;
        ASSERT_TRUE(waitForPair(user, side2, dat, {pdat.id}));
        clickRow(user, dat, 15, 6, 0, false);   // b.dat
        clickRow(user, side2, 21, 0, 1, false);  // "sub" (".." first)
        Box side3, sub;
        ASSERT_TRUE(waitForPair(user, side3, sub, {side2.id, dat.id}));
        clickRow(user, sub, 15, 6, 0, false);   // sub/d.dat
        clickRow(user, sub, 15, 6, 0, true);    // "   Expand XYZ"
        clickRow(user, sub, 15, 6, 5, true);    // "No more selections"
    });
    addDataFilesMenu();
    clicks.join();
    ASSERT_NE(nullptr, gDataFileList);
    std::vector<std::string> loaded = listLoadedDataFiles();
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ((std::vector<std::string>{(root / "a.pdat").string(), (root / "b.dat").string(),
                                        (root / "sub" / "d.dat").string()}),
              loaded);
    EXPECT_EQ(root.string(), getCurrentDirectory()) << "the start directory is entered again";
    EXPECT_TRUE(user.findWindowsTitled("Quarry:Scroll").empty());
    // Expanded: the box takes in d.dat's points (x up to 31) with 5 % of their range.
    EXPECT_NEAR(31.0 + 0.05 * 1.0, gModelBounds.maximum[0], 1e-9);
}

// The primary data file cannot be unchecked: its row is checked again and stays chosen.
TEST_F(DataMenusXTest, ThePrimaryDataFileStaysChecked) {
    std::string message;
    ASSERT_EQ(1, mdListUpdate({(root / "b.dat").string()}, 0, &message)) << message;
    Model* primary = gDataFileList->nth(0);
    primary->primaryFlag = 1;
    gPrimaryDataFile = primary;
    UserThread clicks([&] {
        Box side, pdat;
        ASSERT_TRUE(waitForPair(user, side, pdat));
        clickRow(user, pdat, 16, 4, 0, true);  // ".dat menu" (no expand row)
        Box side2, dat;
        ASSERT_TRUE(waitForPair(user, side2, dat, {pdat.id}));
        clickRow(user, dat, 16, 4, 0, false);  // b.dat: refused
        clickRow(user, dat, 16, 4, 1, false);  // c.dat
        clickRow(user, dat, 16, 4, 3, true);   // "No more selections"
    });
    int expand = -1;
    const std::vector<std::string> chosen = chooseDataFiles(listLoadedDataFiles(), false, &expand);
    clicks.join();
    EXPECT_EQ((std::vector<std::string>{(root / "b.dat").string(), (root / "c.dat").string()}), chosen);
    EXPECT_EQ(0, expand);
    gPrimaryDataFile = nullptr;
}

// " Select tubes" with a real pointer: "Create / Edit tubes" clicked in the operations pop-up,
// the first line checked in the line list (shown again with its check after the click), "No
// more selections", then the radius typed at the prompt line.
TEST_F(DataMenusXTest, SelectTubesBuildsTheCheckedLinesTubeWithTheTypedRadius) {
    writeData(root / "w.dat", "scattered data", "# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n# Field: 4 lineid\n",
              "1 1 1 L1\n2 2 2 L1\n3 1 1 L2\n4 2 2 L2\n");
    std::string message;
    ASSERT_EQ(1, mdListUpdate({(root / "w.dat").string()}, 1, &message)) << message;
    ModelData* file = dynamic_cast<ModelData*>(gDataFileList->nth(0));
    ASSERT_NE(nullptr, file);
    setCurrentDataFile(file, 0);
    user.moveTo(300, 250);  // the lists open at the pointer over the model window
    bool asked = false;
    UserThread clicks([&] {
        const ListWindow operations = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
        ASSERT_NE(0UL, operations.id);
        testsupport::clickPopupRow(user, operations, 5, 0);  // "Create / Edit tubes"
        // Rows: L1, L2, "---", "Select all above", "Unselect all above", "No more selections".
        const ListWindow lines = testsupport::waitForListWindow(user, testsupport::kPopupTitle, {operations.id});
        ASSERT_NE(0UL, lines.id);
        testsupport::clickPopupRow(user, lines, 6, 0);
        const ListWindow again =
            testsupport::waitForListWindow(user, testsupport::kPopupTitle, {operations.id, lines.id});
        ASSERT_NE(0UL, again.id);
        testsupport::clickPopupRow(user, again, 6, 5);
        asked = testsupport::waitUntil(
            [] { return shownMessageText() == "Please enter radius of~tube(s), then press <return>:"; }, 10000);
        // The keys go to the model window, as a window manager gives it the focus back.
        user.focusWindowAt(300, 250);
        user.tapKey("2");
        user.tapKey("period");
        user.tapKey("5");
        user.tapKey("Return");
    });
    tubeMenu();
    clicks.join();
    EXPECT_TRUE(asked) << "last message: " << shownMessageText();
    DataLine* l1 = file->findLine("L1");
    DataLine* l2 = file->findLine("L2");
    ASSERT_TRUE(l1 && l2);
    ASSERT_NE(nullptr, l1->tube);
    EXPECT_EQ("2.5", tubeRadiusText(*l1));
    EXPECT_FALSE(l1->tube->strips.empty());
    EXPECT_EQ(nullptr, l2->tube) << "L2 was not checked";
    EXPECT_TRUE(user.findWindowsTitled(testsupport::kPopupTitle).empty());
}

// Typed text at the prompt line, key by key, then Return.
void typeLine(XTestDriver& user, const std::string& text) {
    for (char ch : text) {
        const char keysym[2] = {ch, 0};
        user.tapKey(keysym);
    }
    user.tapKey("Return");
}

// " Create new file" with a real pointer: lineid checked in the scrolling rows, the fixed row
// "   p" checked (a .pdat), "No more selections", the name typed at the prompt line.
TEST_F(DataMenusXTest, CreateNewFileTakesTheClickedColumnsAndTheTypedName) {
    user.moveTo(300, 250);
    bool asked = false;
    UserThread clicks([&] {
        // 23 scrolling rows, 16 visible; fixed: "   p", "   Specify P field...", "---",
        // "Cancel new file", "No more selections".
        std::vector<unsigned long> stale;
        auto next = [&](int row, bool fixed) {
            const ListWindow box = testsupport::waitForListWindow(user, testsupport::kScrollTitle, stale);
            ASSERT_NE(0UL, box.id);
            testsupport::clickScrollRow(user, box, 16, 5, row, fixed);
            stale.push_back(box.id);
        };
        next(8, false);  // lineid
        next(0, true);   // p
        next(4, true);   // No more selections
        asked = testsupport::waitUntil(
            [] { return shownMessageText() == "Enter new .pdat file name,~then press <return>:"; }, 10000);
        user.focusWindowAt(300, 250);
        typeLine(user, "new");
    });
    createNewDataFile();
    clicks.join();
    EXPECT_TRUE(asked) << "last message: " << shownMessageText();
    ModelData* file = gActiveEditFile ? dynamic_cast<ModelData*>(gActiveEditFile) : nullptr;
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("new.pdat", getBaseName(file->path));
    std::vector<std::string> names;
    for (const FieldDef& field : file->header->fields) names.push_back(field.name);
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "lineid"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "p"));
    EXPECT_TRUE(user.findWindowsTitled(testsupport::kScrollTitle).empty());
}

// Edit modes answered at the keyboard: " Build line" with a typed lineid, then " Digitize" over
// a primary data file, single points (Return alone) and the cursor planes declined ("n").
TEST_F(DataMenusXTest, BuildLineAndDigitizeTakeTheirAnswersFromTheKeyboard) {
    std::string message;
    ASSERT_EQ(1, mdListUpdate({(root / "b.dat").string()}, 1, &message)) << message;
    writeData(root / "l.dat", "scattered data", "# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n# Field: 4 lineid\n",
              "1 1 1 L1\n");
    ASSERT_EQ(1, mdListUpdate({(root / "b.dat").string(), (root / "l.dat").string()}, 1, &message)) << message;
    ModelData* file = dynamic_cast<ModelData*>(gDataFileList->findByFileName((root / "l.dat").string().c_str()));
    ASSERT_NE(nullptr, file);
    setCurrentDataFile(file, 0);
    gPrimaryDataFile = gDataFileList->nth(0);
    gDisplaySettings.cursorcue3d = 0;
    user.moveTo(300, 250);
    user.focusWindowAt(300, 250);
    auto answer = [&](const char* question, const std::string& typed) {
        const bool shown = testsupport::waitUntil([&] { return shownMessageText() == question; }, 10000);
        typeLine(user, typed);
        return shown;
    };

    bool asked = false;
    UserThread lineid([&] { asked = answer("Enter a lineid,~then press <return>:", "L7"); });
    startBuildLine();
    lineid.join();
    EXPECT_TRUE(asked) << "last message: " << shownMessageText();
    EXPECT_EQ(1, file->editMode);
    ASSERT_NE(nullptr, file->editState->currentLine);
    EXPECT_STREQ("L7", file->editState->currentLine->name.get());
    endDataEdit();

    bool single = false, planes = false;
    UserThread digitize([&] {
        single = answer("Enter lineid if digitizing a line,~or just press <return> for~digitizing single points:", "");
        planes = answer("Enable 3D cursor planes~now? [y/n] (y) >", "n");
    });
    startDigitize();
    digitize.join();
    EXPECT_TRUE(single && planes) << "last message: " << shownMessageText();
    EXPECT_EQ(2, file->editMode);
    EXPECT_EQ(nullptr, file->editState->currentLine);
    EXPECT_EQ(0, gDisplaySettings.cursorcue3d) << "declined";
    EXPECT_EQ(1, gModelSettings.cursor3d) << "the 3D cursor is on for digitizing";
    endDataEdit();
    gPrimaryDataFile = nullptr;
    gModelSettings.cursor3d = 0;
}

}  // namespace
