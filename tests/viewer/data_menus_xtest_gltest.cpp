// The data menus' lists with a real pointer: the two-list data-file chooser driven through
// the X server (switching the kind lists, checking files, the expand row, entering a
// subdirectory, the primary data file kept), the tubes, a new file, the edit modes, the
// active edit file, show / hide, resizing the axes, the point filter, the pick fields, the P
// value editor and Escape during the tie-line program. The command runs its loop on the test
// thread while a user thread finds the list windows by title, clicks their rows and types at
// the prompt line with XTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/space.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/window.h"
#include "scatter/id_list.h"
#include "scatter/line_tube.h"
#include "scatter/line_walk.h"
#include "scatter/model_data.h"
#include "scatter/p_value_editor.h"
#include "scatter/pick_fields.h"
#include "scatter/point_records.h"
#include "scatter/scatter_hooks.h"
#include "support/gl_window_fixture.h"
#include "support/list_windows.h"
#include "support/menu_windows.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/data_menu_support.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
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
        std::string keysym(1, ch);
        if (ch == '-') keysym = "minus";
        if (ch == '.') keysym = "period";
        if (ch == ' ') keysym = "space";
        user.tapKey(keysym.c_str());
    }
    user.tapKey("Return");
}

// Gives the keyboard to the menu window, where the user clicked the command, and waits until
// the program has seen it there (as it has before any list of a running viewer opens).
bool keyboardToMenuWindow(XTestDriver& user) {
    user.focusWindowAt(1100, 500);
    return testsupport::waitUntil(
        [] {
            while (platformWaitMessage(10)) {
                PlatformMessage message;
                if (platformPeekMessage(message, true)) platformDispatchMessage(message);
            }
            return platformKeyboardFocusWindow() == getWindowHandle(kMenuWindowId);
        },
        5000);
}

// " Create new file" with a real pointer: lineid checked in the scrolling rows, the fixed row
// "   p" checked (a .pdat), "No more selections", the name typed at the prompt line. The list
// is shown afresh after each click; the keyboard must still reach the program when the last
// one closes (without a window manager nothing else gives it back).
TEST_F(DataMenusXTest, CreateNewFileTakesTheClickedColumnsAndTheTypedName) {
    ASSERT_TRUE(keyboardToMenuWindow(user));
    user.moveTo(300, 250);
    bool asked = false;
    unsigned long keyboard = 0;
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
        keyboard = user.inputFocus();
        if (keyboard == 0) user.focusWindowAt(300, 250);  // lost: give it back so that the test ends
        typeLine(user, "new");
    });
    createNewDataFile();
    clicks.join();
    EXPECT_TRUE(asked) << "last message: " << shownMessageText();
    EXPECT_EQ(user.findWindow(platformWindowTitle(getWindowHandle(kMenuWindowId))), keyboard)
        << "the keyboard goes back to the menu window";
    ModelData* file = gActiveEditFile ? dynamic_cast<ModelData*>(gActiveEditFile) : nullptr;
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("new.pdat", getBaseName(file->path));
    std::vector<std::string> names;
    for (const FieldDef& field : file->header->fields) names.push_back(field.name);
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "lineid"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "p"));
    EXPECT_TRUE(user.findWindowsTitled(testsupport::kScrollTitle).empty());
}

// " Create new file" with the time column: the list scrolled to its end, "time" clicked, the
// name typed; the new set has no times, so its range is asked for and typed, and the time
// step and the time key's levels come from it.
TEST_F(DataMenusXTest, CreateNewFileWithTimeAsksForTheTimeRange) {
    ASSERT_TRUE(keyboardToMenuWindow(user));
    user.moveTo(300, 250);
    std::vector<std::string> asked;
    UserThread clicks([&] {
        std::vector<unsigned long> stale;
        const ListWindow first = testsupport::waitForListWindow(user, testsupport::kScrollTitle, stale);
        ASSERT_NE(0UL, first.id);
        // 23 scrolling rows, 16 shown: at the end rows 7 to 22 show, "time" (row 18) 12th.
        testsupport::scrollListToEnd(user, first, 16, 5);
        testsupport::clickScrollRow(user, first, 16, 5, 18 - 7, false);
        stale.push_back(first.id);
        const ListWindow second = testsupport::waitForListWindow(user, testsupport::kScrollTitle, stale);
        ASSERT_NE(0UL, second.id);
        testsupport::clickScrollRow(user, second, 16, 5, 4, true);  // No more selections
        for (const auto& [question, typed] :
             std::vector<std::pair<std::string, std::string>>{
                 {"Enter new .dat file name,~then press <return>:", "timed"},
                 {"Time range is needed for~time level calculations.~Please enter a Time min >", "10"},
                 {"Please enter a Time max >", "20"}}) {
            if (!testsupport::waitUntil([&] { return shownMessageText() == question; }, 10000)) break;
            asked.push_back(question);
            user.focusWindowAt(300, 250);
            typeLine(user, typed);
        }
    });
    createNewDataFile();
    clicks.join();
    ASSERT_EQ(3u, asked.size()) << "last message: " << shownMessageText();
    ModelData* file = gActiveEditFile ? dynamic_cast<ModelData*>(gActiveEditFile) : nullptr;
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("timed.dat", getBaseName(file->path));
    ASSERT_TRUE(file->time && file->time->hasColumn());
    EXPECT_FLOAT_EQ(10.0f, file->time->timeMin);
    EXPECT_FLOAT_EQ(20.0f, file->time->timeMax);
    EXPECT_FLOAT_EQ(1.0f, file->time->timeStep);
    EXPECT_FLOAT_EQ(10.0f, file->time->currentTime);
    ASSERT_FALSE(gTimeLevelValues.empty()) << "the time key has levels";
    EXPECT_GE(gTimeLevelValues.front(), 10.0f);
    EXPECT_LE(gTimeLevelValues.back(), 20.0f);
}

// A new data file while the scene's units are unknown: the pop-ups "Select XY units" and
// "Select Z units" open at the pointer with the prompt line saying what they ask; a click
// outside the first one beeps and asks again, and the rows clicked become the scene's units.
TEST_F(DataMenusXTest, CreateNewFileAsksForTheUnknownUnitsUntilOneIsChosen) {
    installSceneHooks();
    const Space* held = gModelTransform.space();
    Space saved{};
    if (held != nullptr) saved = *held;
    Space unknown;
    SpaceReset(&unknown);
    SpaceSetBox(&unknown, 0, 10, 0, 10, 0, 5, false);
    unknown.xyUnits = -1;
    unknown.zUnits = -1;
    gModelTransform.setup(&unknown);
    const int beepsBefore = platformBeepCount();
    int beepsAfterOutside = -1;
    ASSERT_TRUE(keyboardToMenuWindow(user));
    user.moveTo(300, 250);
    std::vector<std::string> prompts;
    UserThread clicks([&] {
        std::vector<unsigned long> stale;
        for (int fixedRow : {-1, 4}) {  // lineid, then "No more selections"
            const ListWindow box = testsupport::waitForListWindow(user, testsupport::kScrollTitle, stale);
            ASSERT_NE(0UL, box.id);
            testsupport::clickScrollRow(user, box, 16, 5, fixedRow < 0 ? 8 : fixedRow, fixedRow >= 0);
            stale.push_back(box.id);
        }
        ASSERT_TRUE(testsupport::waitUntil(
            [] { return shownMessageText() == "Enter new .dat file name,~then press <return>:"; }, 10000));
        typeLine(user, "units");
        // "Select XY units": a click beside it, then "meters" (row 6 of cm, dm, fathoms, feet,
        // inches, km, meters, miles, mm, yards).
        const ListWindow first = testsupport::waitForListWindow(user, testsupport::kPopupTitle, stale);
        ASSERT_NE(0UL, first.id);
        prompts.push_back(shownMessageText());
        stale.push_back(first.id);
        user.glideTo(first.x > 40 ? first.x - 30 : first.x + first.width + 30, first.y + first.height / 2);
        user.click(1);
        const ListWindow again = testsupport::waitForListWindow(user, testsupport::kPopupTitle, stale);
        ASSERT_NE(0UL, again.id) << "a click outside asks again";
        beepsAfterOutside = platformBeepCount();
        stale.push_back(again.id);
        testsupport::clickPopupRow(user, again, 10, 6);
        // "Select Z units": "feet".
        const ListWindow z = testsupport::waitForListWindow(user, testsupport::kPopupTitle, stale);
        ASSERT_NE(0UL, z.id);
        prompts.push_back(shownMessageText());
        testsupport::clickPopupRow(user, z, 10, 3);
    });
    createNewDataFile();
    clicks.join();
    EXPECT_EQ((std::vector<std::string>{"Select XY units", "Select Z units"}), prompts);
    EXPECT_GT(beepsAfterOutside, beepsBefore) << "the click outside beeps";
    ASSERT_NE(nullptr, gModelTransform.space());
    EXPECT_EQ(8, gModelTransform.space()->xyUnits);
    EXPECT_EQ(2, gModelTransform.space()->zUnits);
    EXPECT_TRUE(user.findWindowsTitled(testsupport::kPopupTitle).empty());
    if (held != nullptr) gModelTransform.setup(&saved);
}

// Choosing the Z unit of a scene whose Z is depth keeps the depth on the unit clicked.
TEST_F(DataMenusXTest, TheZUnitClickedKeepsTheDepthOfTheOldOne) {
    installSceneHooks();
    const Space* held = gModelTransform.space();
    Space saved{};
    if (held != nullptr) saved = *held;
    Space depth;
    SpaceReset(&depth);
    SpaceSetBox(&depth, 0, 10, 0, 10, 0, 5, false);
    depth.xyUnits = 8;
    depth.zUnits = 2 | 0x1000;
    gModelTransform.setup(&depth);
    user.moveTo(300, 250);
    UserThread clicks([&] {
        const ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
        ASSERT_NE(0UL, box.id);
        testsupport::clickPopupRow(user, box, 10, 6);  // meters
    });
    EXPECT_EQ(8 | 0x1000, chooseZUnits(300, 250));
    clicks.join();
    EXPECT_EQ(8 | 0x1000, gModelTransform.space()->zUnits);
    EXPECT_DOUBLE_EQ(1.0, getXyToZUnitRatio());
    if (held != nullptr) gModelTransform.setup(&saved);
}

// A list asked before the program has heard of any keyboard focus (the windows just made, as
// at start-up, where the Z fields of a data file are asked): when it closes the keyboard goes
// to the model window, not to no window at all.
TEST_F(DataMenusXTest, AListAskedBeforeAnyFocusLeavesTheKeyboardWithTheModelWindow) {
    user.moveTo(300, 250);
    UserThread clicks([&] {
        const ListWindow box = testsupport::waitForListWindow(user, testsupport::kScrollTitle);
        ASSERT_NE(0UL, box.id);
        testsupport::clickScrollRow(user, box, 16, 5, 3, true);  // "Cancel new file"
    });
    createNewDataFile();
    clicks.join();
    EXPECT_EQ(nullptr, gActiveEditFile);
    EXPECT_EQ(user.findWindow(platformWindowTitle(getWindowHandle(gMainWindowId))), user.inputFocus());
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

// ---------------------------------------------------------------- the lists of loaded files,
// the display filter, the pick fields, the P values and the tie-line program

// Every typed question the scattered-data library asks, counted on its way to the viewer's
// prompt line, so that a user thread types each answer once its question is up.
std::atomic<int> gPromptsAsked{0};
std::atomic<int> gBeeps{0};
int (*gViewerPrompt)(const char*, int, std::string&) = nullptr;
int countedPrompt(const char* question, int blanksAllowed, std::string& answer) {
    ++gPromptsAsked;
    return gViewerPrompt(question, blanksAllowed, answer);
}

// Successive runs of one list answered by clicks, from the user thread: each click waits for
// a window of the title that was not clicked before (every run of a list that stays open
// until its done row opens its own window).
class ListClicks {
public:
    ListClicks(XTestDriver& user, const char* title) : user_(user), title_(title) {}

    ListWindow next() {
        const ListWindow box = testsupport::waitForListWindow(user_, title_, clicked_);
        if (box.id == 0) {
            ADD_FAILURE() << "list " << clicked_.size() + 1 << " (" << title_ << ") did not come";
        } else {
            clicked_.push_back(box.id);
        }
        return box;
    }
    // Counts every list of the title now listed as clicked: a list shown while a value is
    // typed is not the next one to click.
    void skipShown() {
        for (unsigned long id : user_.findWindowsTitled(title_)) clicked_.push_back(id);
    }
    const std::vector<unsigned long>& seen() const { return clicked_; }
    void popupRow(int rows, int i) {
        const ListWindow box = next();
        if (box.id != 0) testsupport::clickPopupRow(user_, box, rows, i);
    }
    void scrollRow(int visible, int fixedCount, int i, bool fixed) {
        const ListWindow box = next();
        if (box.id != 0) testsupport::clickScrollRow(user_, box, visible, fixedCount, i, fixed);
    }
    // The check marks the next pop-up shows on rows [0, count) (the pointer parked on the
    // separator row `separator`), then a click on row `last`.
    std::vector<bool> popupChecksThenClick(int rows, int count, int separator, int last) {
        std::vector<bool> checked;
        const ListWindow box = next();
        if (box.id == 0) return checked;
        testsupport::hoverPopupRow(user_, box, rows, separator);
        // The row the list opened under is lit dark until the list has seen the pointer leave.
        const bool unlit = testsupport::waitUntil(
            [&] {
                for (int i = 0; i < count; ++i) {
                    if (isRowLit(box, rows, i)) return false;
                }
                return true;
            },
            5000);
        if (!unlit) ADD_FAILURE() << "a row stays lit with the pointer on the separator";
        for (int i = 0; i < count; ++i) checked.push_back(testsupport::popupCheckInk(user_, box, rows, i) > 3);
        testsupport::clickPopupRow(user_, box, rows, last);
        return checked;
    }

private:
    // Whether row i is lit: the right end of the row, where no label reaches, is dark.
    bool isRowLit(const ListWindow& box, int rows, int i) {
        int x = 0, y = 0;
        testsupport::popupRowCentre(box, rows, i, x, y);
        const std::vector<unsigned> pixels = user_.readScreen(box.x + box.width - 6, y - 2, 3, 4);
        int dark = 0;
        for (unsigned pixel : pixels) dark += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 300 ? 1 : 0;
        return pixels.empty() || dark * 2 > static_cast<int>(pixels.size());
    }

    XTestDriver& user_;
    const char* title_;
    std::vector<unsigned long> clicked_;
};

class DataListsXTest : public DataMenusXTest {
protected:
    void SetUp() override {
        DataMenusXTest::SetUp();
        if (HasFatalFailure()) return;
        gViewerPrompt = gScatterHooks.promptText;
        gScatterHooks.promptText = countedPrompt;
        gScatterHooks.beep = [] { ++gBeeps; };
        gPromptsAsked = 0;
        gBeeps = 0;
        // A box of 0 to 100 on every axis, its cut positions and range box with it (data
        // points outside the range box are not drawn).
        const double box[6] = {0, 100, 0, 100, 0, 100};
        setModelExtents(0, 0, 0, 100, 100, 100);
        updateCutBounds();
        applyModelExtents(box);
        user.moveTo(300, 250);  // the lists open at the pointer over the model window
    }

    // Loads the files (names in the scratch directory) as the only data files; the models in
    // the order the lists show them.
    std::vector<ModelData*> load(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back((root / name).string());
        std::string message;
        EXPECT_EQ(1, mdListUpdate(paths, 0, &message)) << message;
        return dataListHead() != nullptr ? dataListHead()->members() : std::vector<ModelData*>();
    }

    // From the user thread: waits for typed question number `asked` (from 1), looks (when
    // asked to) at what the program shows with it, and answers it.
    bool answer(int asked, const std::string& text, const std::function<void()>& look = nullptr) {
        const bool up = testsupport::waitUntil([&] { return gPromptsAsked.load() >= asked; }, 10000);
        if (look) look();
        user.focusWindowAt(300, 250);
        typeLine(user, text);
        return up;
    }
};

std::string xyzRecords(const std::vector<std::string>& points) {
    std::string records;
    for (const std::string& point : points) records += point + "\n";
    return records;
}

const std::string kXyz = "# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n";

// "Set active edit file:" with three files: the active file's row shows its check, the
// clicked row becomes the active edit file, and "No selection" keeps it.
TEST_F(DataListsXTest, TheActiveEditFileListShowsTheActiveOneAndTakesTheClickedOne) {
    writeData(root / "e.dat", "scattered data", kXyz, xyzRecords({"8 8 3"}));
    const std::vector<ModelData*> files = load({"b.dat", "c.dat", "e.dat"});
    ASSERT_EQ(3u, files.size());
    ModelData* active = dynamic_cast<ModelData*>(gActiveEditFile);
    const auto at = std::find(files.begin(), files.end(), active);
    ASSERT_NE(files.end(), at);
    const int activeRow = static_cast<int>(at - files.begin());
    const int target = (activeRow + 2) % 3;
    // Rows: the three files, "---", "No selection".
    std::vector<bool> checks;
    UserThread clicks([&] { checks = ListClicks(user, testsupport::kPopupTitle).popupChecksThenClick(5, 3, 3, target); });
    setActiveEditFileMenu(0, 0.0, nullptr);
    clicks.join();
    EXPECT_EQ(files[target], gActiveEditFile);
    ASSERT_EQ(3u, checks.size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i == activeRow, checks[i]) << "row " << i;

    UserThread none([&] { ListClicks(user, testsupport::kPopupTitle).popupRow(5, 4); });
    setActiveEditFileMenu(0, 0.0, nullptr);
    none.join();
    EXPECT_EQ(files[target], gActiveEditFile) << "\"No selection\" changes nothing";
    EXPECT_TRUE(user.findWindowsTitled(testsupport::kPopupTitle).empty());
}

// POST DATA's " Active edit" shows a file name and is pressed like a button: a click on it,
// or Alt+V, runs the choice of the active edit file (with two files, the other one).
TEST_F(DataListsXTest, TheActiveEditFieldIsPressedByAClickAndByItsKey) {
    const std::vector<ModelData*> files = load({"b.dat", "c.dat"});
    ASSERT_EQ(2u, files.size());
    ModelData* first = dynamic_cast<ModelData*>(gActiveEditFile);
    ASSERT_NE(nullptr, first);
    ModelData* other = first == files[0] ? files[1] : files[0];
    testsupport::openMenuSystem();
    ASSERT_TRUE(testsupport::showMenuAfresh(kMenuPostData));
    // The field's box: builder (22, 796), the menu window at (970, 0), y counted up.
    testsupport::runMainLoopWithUser([&] {
        user.moveTo(970 + 22 + 10, 1024 - (796 + 8));
        user.click(1);
    });
    EXPECT_EQ(other, gActiveEditFile) << "a click on the field changes the active edit file";
    testsupport::runMainLoopWithUser([&] {
        user.moveTo(300, 250);
        user.keyDown("Alt_L");
        user.tapKey("v");
        user.keyUp("Alt_L");
    });
    EXPECT_EQ(first, gActiveEditFile) << "Alt+V changes it back";
    // The menu system's state goes; the windows stay for the fixture to close.
    resetMenuPanelCounters();
    clearMenuSelection();
    gCurrentMenu = 0;
    gWindowLayout = WindowLayout();
}

// The " Active edit" field of POST DATA and EDIT DATA shows the file's name cut at a whole
// letter: a UTF-8 name stays UTF-8, a Windows-1252 name keeps its degree and micro signs.
TEST_F(DataListsXTest, TheActiveEditFieldCutsTheNameAtAWholeLetter) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"puits \xc3\xa9 \xc3\xbc \xc3\xb8 \xc3\x9f \xc5\x82.pdat", "puits \xc3\xa9 \xc3\xbc \xc3\xb8 \xc3\x9f \xc5\x82...."},
        {"mesures \xb0\xb5\xb1\xb2 du puits.pdat", "mesures \xb0\xb5\xb1\xb2 du ..."},
    };
    testsupport::openMenuSystem();
    for (const Case& c : cases) {
        writeData(root / c.name, "property scattered data", kXyz + "# Field: 4 p\n", "10 10 1 5\n");
        ASSERT_EQ(1u, load({c.name}).size()) << c.name;
        for (int menu : {kMenuPostData, kMenuEditData}) {
            ASSERT_TRUE(testsupport::showMenuAfresh(menu));
            std::string shown = "(no field)";
            for (int i = 0; i < gMenuCounts[menu].fields; ++i) {
                const MenuValueField& field = gMenuPanels[menu].fields[i];
                if (field.label == " Active edit") shown = field.shownText;
            }
            EXPECT_EQ(c.shown, shown) << c.name << " in menu " << menu;
        }
    }
    resetMenuPanelCounters();
    clearMenuSelection();
    gCurrentMenu = 0;
    gWindowLayout = WindowLayout();
}

// EDIT DATA's " Edit entire line" is off while a line is built and on otherwise (a well
// being extended, no line): a click on it changes the setting only when it is on. The line is
// built with " Build line" and ended with " End edit", as the user does.
TEST_F(DataListsXTest, EditEntireLineIsOffWhileALineIsBuilt) {
    writeData(root / "l.dat", "scattered data", kXyz + "# Field: 4 lineid\n", xyzRecords({"10 10 1 L1", "20 20 2 L1"}));
    const std::vector<ModelData*> files = load({"l.dat"});
    ASSERT_EQ(1u, files.size());
    ModelData* file = files[0];
    ASSERT_EQ(file, gActiveEditFile);
    UserThread lineid([&] { answer(1, "L7"); });
    startBuildLine();
    lineid.join();
    ASSERT_EQ(0, file->editState->lineState) << "a line is being built";
    testsupport::openMenuSystem();
    struct Row {
        const char* what;
        std::function<void()> reach;
        int enabled;
    };
    const Row rows[] = {
        {"a line being built", [] {}, 0},
        {"a well being extended", [&] { file->editState->lineState = 1; }, 1},
        {"no line after End edit", [&] { endDataEdit(); }, 1},
    };
    for (const Row& row : rows) {
        row.reach();
        gDisplaySettings.dataeditfullline = 0;
        ASSERT_TRUE(testsupport::showMenuAfresh(kMenuEditData));
        int enabled = -1;
        for (int i = 0; i < gMenuCounts[kMenuEditData].toggles; ++i) {
            const MenuToggle& toggle = gMenuPanels[kMenuEditData].toggles[i];
            if (toggle.label == " Edit entire line") enabled = toggle.enabled;
        }
        EXPECT_EQ(row.enabled, enabled) << row.what;
        // The toggle's box: left of and below its builder point (39, 404), the menu window at
        // (970, 0), y counted up.
        testsupport::runMainLoopWithUser([&] {
            user.moveTo(970 + 39 - 9, 1024 - (404 - 10));
            user.click(1);
        });
        EXPECT_EQ(row.enabled, gDisplaySettings.dataeditfullline) << row.what << ": after a click";
    }
    gDisplaySettings.dataeditfullline = 0;
    resetMenuPanelCounters();
    clearMenuSelection();
    gCurrentMenu = 0;
    gWindowLayout = WindowLayout();
}

// POST DATA's " XY clipping distance" typed by the user is the distance the data drawing
// clips with.
TEST_F(DataListsXTest, ATypedClippingDistanceIsTheOneTheRangeBoxUses) {
    ASSERT_EQ(1u, load({"b.dat"}).size());
    gDataClipSettings.xyDistance = 100.0;
    testsupport::openMenuSystem();
    ASSERT_TRUE(testsupport::showMenuAfresh(kMenuPostData));
    // The field's box: builder (22, 656), the menu window at (970, 0), y counted up.
    testsupport::runMainLoopWithUser([&] {
        user.moveTo(970 + 22 + 10, 1024 - (656 + 8));
        user.click(1);
        ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText() == kDefaultFieldPrompt; }, 10000));
        testsupport::typeText(user, "5\r");
    });
    EXPECT_DOUBLE_EQ(5.0, gDataClipSettings.xyDistance);
    resetMenuPanelCounters();
    clearMenuSelection();
    gCurrentMenu = 0;
    gWindowLayout = WindowLayout();
}

// "Show/hide data files:" as a table: the shown flags before, the rows clicked before "No
// more selections", the flags after (also the checks the last list showed).
TEST_F(DataListsXTest, ShowHideDataFilesTakesTheClickedChecks) {
    writeData(root / "e.dat", "scattered data", kXyz, xyzRecords({"8 8 3"}));
    const std::vector<ModelData*> files = load({"b.dat", "c.dat", "e.dat"});
    ASSERT_EQ(3u, files.size());
    struct Case {
        const char* what;
        std::vector<int> before;
        std::vector<int> rows;  // 0-2 the files, 4 "Select all above", 5 "Unselect all above"
        std::vector<int> after;
    };
    const Case cases[] = {
        {"one file hidden", {1, 1, 1}, {1}, {1, 0, 1}},
        {"all off, then one on", {1, 1, 1}, {5, 2}, {0, 0, 1}},
        {"hidden files shown again", {0, 1, 0}, {4}, {1, 1, 1}},
        {"a row clicked twice", {1, 0, 1}, {0, 0}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) files[i]->shownFlag = c.before[i];
        std::vector<bool> checks;
        UserThread clicks([&] {
            ListClicks list(user, testsupport::kPopupTitle);
            for (int row : c.rows) list.popupRow(7, row);
            checks = list.popupChecksThenClick(7, 3, 3, 6);
        });
        showHideDataFiles();
        clicks.join();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.after[i], files[i]->shownFlag) << c.what << ", file " << i;
            ASSERT_EQ(3u, checks.size()) << c.what;
            EXPECT_EQ(c.after[i] == 1, checks[i]) << c.what << ": the check of file " << i;
        }
    }
    EXPECT_TRUE(user.findWindowsTitled(testsupport::kPopupTitle).empty());
}

// "Resize axes range:" as a table over a box of 0..100 on every axis and data from (10, 20,
// 30) to (50, 60, 70): the rows clicked before "Done", the bounds typed for an absolute
// range, the box after.
TEST_F(DataListsXTest, ResizeAxesTakesTheClickedRangeAndAxes) {
    writeData(root / "r.dat", "scattered data", kXyz, xyzRecords({"10 20 30", "50 60 70"}));
    ASSERT_EQ(1u, load({"r.dat"}).size());
    struct Case {
        const char* what;
        std::vector<int> rows;  // 0-4 the ranges, 6-8 X, Y, Z (checked at first)
        std::vector<std::string> typed;
        double box[6];  // x min, max, y min, max, z min, max
        int beeps;
    };
    const Case cases[] = {
        {"data range + 10 % on Z", {2, 6, 7}, {}, {0, 100, 0, 100, 26, 74}, 0},
        {"exact, then + 20 % on X and Y", {0, 3, 8}, {}, {2, 58, 12, 68, 0, 100}, 0},
        {"exact range on every axis", {0}, {}, {10, 50, 20, 60, 30, 70}, 0},
        {"absolute Y typed", {4, 6, 8}, {"-5", "15.5"}, {0, 100, -5, 15.5, 0, 100}, 0},
        {"absolute X the wrong way round", {4, 7, 8}, {"5", "3"}, {0, 100, 0, 100, 0, 100}, 1},
        {"no range chosen", {6}, {}, {0, 100, 0, 100, 0, 100}, 0},
    };
    for (const Case& c : cases) {
        setModelExtents(0, 0, 0, 100, 100, 100);
        gPromptsAsked = 0;
        gBeeps = 0;
        bool asked = true;
        UserThread clicks([&] {
            // Rows: five ranges, "---", X, Y, Z, "---", "Done".
            ListClicks list(user, testsupport::kPopupTitle);
            for (int row : c.rows) list.popupRow(11, row);
            list.popupRow(11, 10);
            for (size_t i = 0; i < c.typed.size(); ++i) asked = answer(static_cast<int>(i) + 1, c.typed[i]) && asked;
        });
        resizeAxesForData();
        clicks.join();
        EXPECT_TRUE(asked) << c.what << ": a bound was not asked";
        EXPECT_EQ(static_cast<int>(c.typed.size()), gPromptsAsked.load()) << c.what;
        EXPECT_EQ(c.beeps, gBeeps.load()) << c.what;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(c.box[2 * axis], gModelBounds.minimum[axis], 1e-9) << c.what << ", axis " << axis;
            EXPECT_NEAR(c.box[2 * axis + 1], gModelBounds.maximum[axis], 1e-9) << c.what << ", axis " << axis;
        }
    }
}

// Over a primary data file, "Exact data range" after a "+ 20%" resize goes back to the data's
// own box: the resize widens the scene's extents, not the data file's box.
TEST_F(DataListsXTest, ExactDataRangeShrinksBackAfterAWiderResizeOfAPrimaryDataFile) {
    writeData(root / "p.dat", "scattered data", kXyz, xyzRecords({"10 20 30", "50 60 70"}));
    const std::vector<ModelData*> files = load({"p.dat"});
    ASSERT_EQ(1u, files.size());
    gPrimaryDataFile = files[0];
    const double data[6] = {files[0]->minimum[0], files[0]->minimum[1], files[0]->minimum[2],
                            files[0]->maximum[0], files[0]->maximum[1], files[0]->maximum[2]};
    struct Step {
        int row;  // 3 "+ 20%", 0 "Exact data range"
        double box[6];
    };
    const Step steps[] = {{3, {2, 58, 12, 68, 22, 78}}, {0, {10, 50, 20, 60, 30, 70}}, {3, {2, 58, 12, 68, 22, 78}}};
    for (const Step& step : steps) {
        UserThread clicks([&] {
            ListClicks list(user, testsupport::kPopupTitle);
            list.popupRow(11, step.row);
            list.popupRow(11, 10);
        });
        resizeAxesForData();
        clicks.join();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(step.box[2 * axis], gModelBounds.minimum[axis], 1e-9) << "row " << step.row << ", axis " << axis;
            EXPECT_NEAR(step.box[2 * axis + 1], gModelBounds.maximum[axis], 1e-9) << "row " << step.row << ", axis " << axis;
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(data[axis], files[0]->minimum[axis]) << "the data file's own box, axis " << axis;
            EXPECT_EQ(data[axis + 3], files[0]->maximum[axis]) << "the data file's own box, axis " << axis;
        }
    }
    gPrimaryDataFile = nullptr;
}

// The points the model's last drawing drew, each as "lineid featureid" (a hidden line's
// points keep the marks of an earlier drawing).
std::vector<std::string> drawnPoints(ModelData& file) {
    std::vector<std::string> drawn;
    forEachLine(file.lines, [&](DataLine& line) {
        if (!line.shown) return;
        for (DataPoint* point = line.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            if (point->coordinates == nullptr || !point->coordinates->zValues[0].drawn) continue;
            drawn.push_back(std::string(line.name.has() ? line.name.get() : "") + " " +
                            (point->feature != nullptr && point->feature->name.has() ? point->feature->name.get() : ""));
        }
    });
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

// " Toggle pts" over a file with line and feature ids: "Select display filter" picks the
// filter, the id list hides the clicked id and the model window draws only the other points;
// "No selection" changes nothing.
TEST_F(DataListsXTest, TheDisplayFilterHidesTheClickedId) {
    writeData(root / "f.dat", "scattered data", kXyz + "# Field: 4 lineid\n# Field: 5 featureid\n",
              xyzRecords({"10 10 1 L1 top", "11 11 2 L1 base", "20 20 1 L2 top", "21 21 2 L2 base"}));
    const std::vector<ModelData*> files = load({"f.dat"});
    ASSERT_EQ(1u, files.size());
    ModelData* file = files[0];
    setCurrentDataFile(file, 0);
    ASSERT_TRUE(file->lineIds && file->featureIds);
    struct Case {
        const char* what;
        int filterRow;  // 0 "Lineid", 1 "Featureid", 3 "No selection"
        const char* hide;
        std::vector<std::string> drawn;
    };
    const std::vector<std::string> all = {"L1 base", "L1 top", "L2 base", "L2 top"};
    const Case cases[] = {{"a lineid hidden", 0, "L2", {"L1 base", "L1 top"}},
                          {"a featureid hidden", 1, "top", {"L1 base", "L2 base"}},
                          {"no filter", 3, nullptr, all}};
    for (const Case& c : cases) {
        for (IdList* list : {file->lineIds.get(), file->featureIds.get()}) {
            for (int i = 0; i < list->size(); ++i) list->at(i)->shown = 1;
        }
        file->changeRequests |= 8;
        redrawModelWindows(-1);
        ASSERT_EQ(all, drawnPoints(*file)) << c.what << ": every point is drawn at first";
        IdList* ids = c.filterRow == 0 ? file->lineIds.get() : file->featureIds.get();
        int hideRow = -1;
        for (int i = 0; c.hide != nullptr && i < ids->size(); ++i) {
            if (ids->at(i)->name.has() && std::string(ids->at(i)->name.get()) == c.hide) hideRow = i;
        }
        ASSERT_TRUE(c.hide == nullptr || hideRow >= 0) << c.what;
        const int rows = ids->size() + 4;  // the ids, "---", all on, all off, done
        UserThread clicks([&] {
            ListClicks list(user, testsupport::kPopupTitle);
            list.popupRow(4, c.filterRow);
            if (c.hide == nullptr) return;
            list.popupRow(rows, hideRow);
            list.popupRow(rows, rows - 1);
        });
        selectPointDisplayFilter();
        clicks.join();
        for (IdList* list : {file->lineIds.get(), file->featureIds.get()}) {
            for (int i = 0; i < list->size(); ++i) {
                const IdNode* node = list->at(i);
                const bool hidden = c.hide != nullptr && list == ids && i == hideRow;
                EXPECT_EQ(hidden ? 0 : 1, node->shown) << c.what << ": " << (node->name.has() ? node->name.get() : "null");
            }
        }
        EXPECT_EQ(c.drawn, drawnPoints(*file)) << c.what << ": the points drawn";
        EXPECT_EQ(1, file->shownFlag) << c.what << ": the file itself stays shown";
    }
}

// "Select fields for display" as a table: the rows clicked (by field name or fixed row) before
// "No more selections", the pick switches after and the checks the last list showed.
TEST_F(DataListsXTest, PickFieldsTakeTheClickedRows) {
    writeData(root / "p.dat", "scattered data", kXyz + "# Field: 4 symbol\n# Field: 5 comment\n# Field: 6 lineid\n",
              xyzRecords({"10 10 1 3 note L1", "12 12 2 4 more L1"}));
    const std::vector<ModelData*> files = load({"p.dat"});
    ASSERT_EQ(1u, files.size());
    ModelData* file = files[0];
    setCurrentDataFile(file, 0);
    const std::vector<PickFieldEntry> entries = gatherPickFields(*file, nullptr);
    std::vector<std::string> names;
    for (const PickFieldEntry& entry : entries) names.push_back(file->column(entry.column)->name);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ((std::vector<std::string>{"comment", "lineid", "symbol", "x", "y", "z"}), sorted);
    auto pickOf = [&](const std::string& name) {
        return *entries[std::find(names.begin(), names.end(), name) - names.begin()].pick;
    };
    auto rowOf = [&](const std::string& name) { return static_cast<int>(std::find(sorted.begin(), sorted.end(), name) - sorted.begin()); };
    const int n = static_cast<int>(sorted.size());
    constexpr int kSelectAll = 1, kUnselectAll = 2, kReset = 3;  // fixed rows after the "---"
    struct Case {
        const char* what;
        std::vector<std::string> fields;  // field rows clicked, or "#k" for fixed row k
        std::vector<std::string> picked;  // the fields picked after
    };
    const Case cases[] = {
        {"comment off, symbol on", {"comment", "symbol"}, {"lineid", "symbol", "x", "y", "z"}},
        {"all off, then x", {"#2", "x"}, {"x"}},
        {"all on", {"#1"}, {"comment", "lineid", "symbol", "x", "y", "z"}},
        {"all on, then the defaults", {"#1", "#3"}, {"comment", "lineid", "x", "y", "z"}},
    };
    static_assert(kSelectAll == 1 && kUnselectAll == 2 && kReset == 3, "the fixed rows' order");
    for (const Case& c : cases) {
        for (const PickFieldEntry& entry : entries) *entry.pick = entry.defaultPick;
        std::vector<bool> checks;
        UserThread clicks([&] {
            ListClicks list(user, testsupport::kPopupTitle);
            for (const std::string& field : c.fields) {
                list.popupRow(n + 5, field[0] == '#' ? n + (field[1] - '0') : rowOf(field));
            }
            checks = list.popupChecksThenClick(n + 5, n, n, n + 4);
        });
        chooseFieldsForPicking();
        clicks.join();
        ASSERT_EQ(static_cast<size_t>(n), checks.size()) << c.what;
        for (const std::string& name : sorted) {
            const bool picked = std::find(c.picked.begin(), c.picked.end(), name) != c.picked.end();
            EXPECT_EQ(picked ? 1 : 0, pickOf(name)) << c.what << ": " << name;
            EXPECT_EQ(picked, checks[rowOf(name)]) << c.what << ": the check of " << name;
        }
    }
    EXPECT_EQ(0, file->symbol->picks[kSlotSymbol]) << "the defaults leave symbol off";
    EXPECT_EQ(1, file->symbol->picks[kSlotComment]);
}

// The P value editor as a table: the values at opening, the clicks (value rows, fixed rows)
// and the values typed after "Add P values" (an empty answer ends the adding), then the list
// after, the answer and the reset flag. The list scrolls: 12 value rows and 9 fixed rows
// ("Select all", "Deselect all", "Remove selected", "---", "Add", "Reset", "---", "Cancel",
// "Done").
TEST_F(DataListsXTest, PValueEditorTakesClicksAndTypedValues) {
    enum Kind { kRow, kFixed, kTyped };
    struct Step {
        Kind kind;
        int index;
        const char* text;
    };
    constexpr int kAllOn = 0, kRemove = 2, kAdd = 4, kReset = 5, kCancel = 7, kDone = 8;
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<Step> steps;  // "Done" or "Cancel" last
        std::vector<double> after;
        int answer;
        int reset;
    };
    const std::vector<double> defaults = {1.5, 2.5};
    const Case cases[] = {
        {"10, 5, 10 added",
         {},
         {{kFixed, kAdd, nullptr}, {kTyped, 0, "10"}, {kTyped, 0, "5"}, {kTyped, 0, "10"}, {kTyped, 0, ""},
          {kFixed, kDone, nullptr}},
         {5, 10},
         1,
         0},
        {"a bad number ignored", {1}, {{kFixed, kAdd, nullptr}, {kTyped, 0, "12abc"}, {kTyped, 0, "-7.5"}, {kTyped, 0, ""},
                                       {kFixed, kDone, nullptr}}, {-7.5, 1}, 1, 0},
        {"one marked, removed", {1, 2, 3}, {{kRow, 1, nullptr}, {kFixed, kRemove, nullptr}, {kFixed, kDone, nullptr}},
         {1, 3}, 1, 0},
        {"marked rows go at Done", {1, 2, 3}, {{kRow, 0, nullptr}, {kRow, 2, nullptr}, {kFixed, kDone, nullptr}}, {2}, 1, 0},
        {"all removed", {1, 2, 3}, {{kFixed, kAllOn, nullptr}, {kFixed, kRemove, nullptr}, {kFixed, kDone, nullptr}}, {}, 0, 0},
        {"reset", {1, 2, 3}, {{kFixed, kReset, nullptr}, {kFixed, kDone, nullptr}}, {1.5, 2.5}, 1, 1},
        {"reset, then an add", {1}, {{kFixed, kReset, nullptr}, {kFixed, kAdd, nullptr}, {kTyped, 0, "4"}, {kTyped, 0, ""},
                                     {kFixed, kDone, nullptr}}, {1.5, 2.5, 4}, 1, 0},
        {"cancel keeps every value", {1, 2, 3}, {{kRow, 0, nullptr}, {kFixed, kCancel, nullptr}}, {1, 2, 3}, 0, 0},
    };
    for (const Case& c : cases) {
        gPromptsAsked = 0;
        int typed = 0;
        bool asked = true;
        UserThread clicks([&] {
            ListClicks list(user, testsupport::kScrollTitle);
            for (const Step& step : c.steps) {
                if (step.kind == kTyped) {
                    asked = answer(++typed, step.text, [&] { list.skipShown(); }) && asked;
                } else {
                    list.scrollRow(12, 9, step.index, step.kind == kFixed);
                }
            }
        });
        std::vector<double> values = c.values;
        int reset = -1;
        const int result = editPValueList(values, defaults, &reset);
        clicks.join();
        EXPECT_TRUE(asked) << c.what << ": a value was not asked for";
        EXPECT_EQ(c.after, values) << c.what;
        EXPECT_EQ(c.answer, result) << c.what;
        EXPECT_EQ(c.reset, reset) << c.what;
        EXPECT_TRUE(user.findWindowsTitled(testsupport::kScrollTitle).empty()) << c.what;
    }
}

// The P value list keeps its place and shows each typed value: scrolled to its end, "Add P
// values" clicked, a value typed into the shown part of the list; the list on the screen while
// each value is asked is redrawn in between, and the list shown again after the adding starts
// where it was left: its top row shown, clicked, is the value "Done" removes.
TEST_F(DataListsXTest, PValueListKeepsItsPlaceAndShowsEachTypedValue) {
    constexpr int kVisible = 12, kFixed = 9;
    std::vector<double> values;
    for (int i = 1; i <= 30; ++i) values.push_back(i);
    std::vector<std::vector<unsigned>> shown;  // the value rows on the screen at each question
    bool asked = true;
    UserThread clicks([&] {
        ListClicks list(user, testsupport::kScrollTitle);
        const ListWindow first = list.next();
        if (first.id == 0) return;
        // At the end the last 12 of 30 values show: 19 to 30.
        testsupport::scrollListToEnd(user, first, kVisible, kFixed);
        testsupport::clickScrollRow(user, first, kVisible, kFixed, 4, true);  // "Add P values"
        int typed = 0;
        for (const char* value : {"25.5", ""}) {
            asked = answer(++typed, value, [&] {
                const ListWindow box = testsupport::waitForListWindow(user, testsupport::kScrollTitle, list.seen());
                const int rowHeight = box.height / (1 + kVisible + kFixed);
                shown.push_back(box.id == 0 ? std::vector<unsigned>()
                                            : user.readScreen(box.x, box.y + rowHeight, box.width - 20,
                                                              kVisible * rowHeight));
                list.skipShown();
            }) && asked;
        }
        list.scrollRow(kVisible, kFixed, 0, false);  // the top row shown
        list.scrollRow(kVisible, kFixed, 8, true);   // "Done"
    });
    int reset = -1;
    const int result = editPValueList(values, {}, &reset);
    clicks.join();
    EXPECT_TRUE(asked) << "a value was not asked for";
    ASSERT_EQ(2u, shown.size());
    EXPECT_FALSE(shown[0].empty()) << "the list is on the screen while the first value is asked";
    EXPECT_FALSE(shown[1].empty()) << "the list is on the screen while the next value is asked";
    EXPECT_NE(shown[0], shown[1]) << "the typed value is drawn into the list before the next is asked";
    std::vector<double> expected;
    for (int i = 1; i <= 30; ++i) {
        if (i != 19) expected.push_back(i);
        if (i == 25) expected.push_back(25.5);
    }
    EXPECT_EQ(expected, values) << "the list shown again starts at 19, where it was left";
    EXPECT_EQ(1, result);
    EXPECT_TRUE(user.findWindowsTitled(testsupport::kScrollTitle).empty());
}

// Runs the command while a companion program of that name (a stand-in that waits a minute)
// runs, and presses Escape once it has started. The program's process id (0 when it never
// started) and how long the command took.
struct StoppedRun {
    int pid = 0;
    double seconds = 0.0;
};
StoppedRun runAndPressEscape(XTestDriver& user, const fs::path& root, const char* program,
                             const std::function<void()>& command) {
    fs::create_directories(root / "bin");
    fs::create_directories(root / "tmp");
    const fs::path pidFile = root / (std::string(program) + ".pid");
    std::ofstream(root / "bin" / program) << "#!/bin/sh\n"
                                           "echo $$ > \"$QUARRY_STANDIN_PID.part\"\n"
                                           "mv \"$QUARRY_STANDIN_PID.part\" \"$QUARRY_STANDIN_PID\"\n"
                                           "exec sleep 60\n";
    fs::permissions(root / "bin" / program, fs::perms::owner_all);
    const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    const std::string savedTemp = gTempDir;
    setenv("PATH", ((root / "bin").string() + ":" + savedPath).c_str(), 1);
    setenv("QUARRY_STANDIN_PID", pidFile.string().c_str(), 1);
    gTempDir = (root / "tmp").string();

    StoppedRun run;
    UserThread escape([&] {
        if (!testsupport::waitUntil([&] { return fs::exists(pidFile); }, 10000)) return;
        std::ifstream(pidFile) >> run.pid;
        user.focusWindowAt(300, 250);
        user.tapKey("Escape");
    });
    const auto start = std::chrono::steady_clock::now();
    command();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    escape.join();
    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("QUARRY_STANDIN_PID");
    gTempDir = savedTemp;
    return run;
}

// The program was stopped at Escape and reaped.
void expectStopped(const StoppedRun& run) {
    ASSERT_GT(run.pid, 0) << "the program did not start";
    EXPECT_LT(run.seconds, 30.0) << "the wait did not end at Escape";
    errno = 0;
    EXPECT_EQ(-1, kill(run.pid, 0)) << "the program still runs (or was not reaped)";
    EXPECT_EQ(ESRCH, errno);
}

// Escape while the tie-line program runs: the program (a stand-in that waits) is stopped at
// once and reaped, the command says so, the active edit file stays and the private temporary
// directory is gone.
TEST_F(DataListsXTest, EscapeStopsTheTieLineProgram) {
    writeData(root / "t.dat", "scattered data", kXyz + "# Field: 4 featureid\n", xyzRecords({"10 10 1 top", "20 20 2 top"}));
    const std::vector<ModelData*> files = load({"t.dat"});
    ASSERT_EQ(1u, files.size());
    setCurrentDataFile(files[0], 0);
    expectStopped(runAndPressEscape(user, root, "dazedidoz", computeFunnel));
    EXPECT_EQ("dazedidoz:~stopped.", postedMessageText(1));
    EXPECT_EQ(files[0], gActiveEditFile);
    EXPECT_EQ(1, gDataFileList->count());
    EXPECT_TRUE(fs::is_empty(root / "tmp")) << "the private directory was left";
}

// Escape while the well display generator runs: a generator that does not end is stopped
// and reaped, the command says so, and no well display or generated file is left. The
// windows are painted meanwhile, as while the tie-line program runs.
TEST_F(DataListsXTest, EscapeStopsTheWellDisplayGenerator) {
    expectStopped(runAndPressEscape(user, root, "daridevuzo3d", onCalculateWellDisplay));
    EXPECT_EQ("daridevuzo3d:~stopped.", postedMessageText(1));
    EXPECT_EQ(nullptr, gBwdFile);
    EXPECT_TRUE(generatedWellDisplayPath().empty());
    EXPECT_TRUE(fs::is_empty(root / "tmp")) << "the generated file was left";
}

}  // namespace
