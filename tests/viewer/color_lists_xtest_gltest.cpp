// The COLOR menu's pop-ups and file choices, and the colour editor's read and delete lists,
// answered at the real X server: the command runs its loop on the test thread while a user
// thread finds the list windows by title and clicks their rows through XTest.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "color_commands_support.h"
#include "support/gl_window_fixture.h"
#include "support/list_windows.h"
#include "support/xtest_driver.h"
#include "viewer/color_editor/color_commands.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/color_editor/color_editor_draw.h"
#include "viewer/shell/events.h"

using namespace color_editor_test;
using testsupport::ListWindow;
using testsupport::UserThread;

namespace {

constexpr const char* kEditorTitle = "Quarry:Color Editor";

class ColorListsXTest : public ColorCommandsTest {
protected:
    void SetUp() override {
        ColorCommandsTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
        installColorEditor();  // its prompts in its status window, as start-up connects them
        setEventWindow(gMainWindowId);
        gTwoButtonMouse = 0;
        user.moveTo(400, 300);
    }
    void TearDown() override {
        gColorEditor.open = 0;
        testsupport::closeViewerWindows();
        ColorCommandsTest::TearDown();
    }

    // Waits for the pop-up and clicks row i of its `rows` rows.
    void clickPopup(int rows, int i) {
        const ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
        if (box.id == 0) {
            ADD_FAILURE() << "no pop-up";
            return;
        }
        testsupport::clickPopupRow(user, box, rows, i);
    }

    // Waits for the file choice's pair (not one of stale) and clicks a row of its file list:
    // with one extra row 13 scrolling rows and 2 fixed ones, without 14 and 1. The pair's ids.
    std::vector<unsigned long> clickFileRow(bool extraRow, int i, bool fixed, const std::vector<unsigned long>& stale = {}) {
        ListWindow side, list;
        if (!testsupport::waitForScrollPair(user, side, list, stale)) {
            ADD_FAILURE() << "no file choice (" << user.findWindowsTitled(testsupport::kScrollTitle).size()
                          << " scroll windows); last message: " << lastColorEditorMessage();
            return {};
        }
        testsupport::clickScrollRow(user, list, extraRow ? 13 : 14, extraRow ? 2 : 1, i, fixed);
        return {side.id, list.id};
    }

    // Runs the editor of the kind from the test thread through runColorEditorOfKind, while
    // script acts in it; Esc ends the run once the script is done.
    void runEditor(int kind, const std::function<void(int left, int top, int width, int height)>& script) {
        gColorEditor = ColorEditorState();
        UserThread thread([&] {
            int left = 0, top = 0, width = 0, height = 0;
            const unsigned long window = user.waitForWindow(kEditorTitle, 10000);
            if (window == 0 || !user.windowGeometry(window, left, top, width, height)) {
                ADD_FAILURE() << "the editor window did not show";
            } else {
                testsupport::waitUntil([] { return gColorEditor.open && gColorEditor.messageMode == 0; }, 5000);
                script(left, top, width, height);
            }
            for (int attempt = 0; attempt < 5 && !gColorEditor.exit; ++attempt) {
                if (window != 0) user.moveTo(left + width / 2, top + height / 2);
                user.tapKey("Escape");
                testsupport::waitUntil([] { return gColorEditor.exit != 0; }, 2000);
            }
        });
        runColorEditorOfKind(kind);
        thread.join();
    }

    testsupport::XTestDriver user;
};

}  // namespace

TEST_F(ColorListsXTest, ColorEditorsPopUpOpensTheClickedKind) {
    // "Color Editors:": Property, Zone, Z, Feature, Time, Uniform data, "---", "No selection".
    int openedKind = -1;
    UserThread clicks([&] {
        clickPopup(8, 2);  // Z
        if (!testsupport::waitUntil([] { return gColorEditor.open != 0; }, 10000)) return;
        openedKind = gColorEditor.kind;
        int left = 0, top = 0, width = 0, height = 0;
        const unsigned long window = user.waitForWindow(kEditorTitle, 10000);
        if (window != 0 && user.windowGeometry(window, left, top, width, height)) {
            user.moveTo(left + width / 2, top + height / 2);
        }
        for (int attempt = 0; attempt < 5 && !gColorEditor.exit; ++attempt) {
            user.tapKey("Escape");
            testsupport::waitUntil([] { return gColorEditor.exit != 0; }, 2000);
        }
    });
    gColorEditor = ColorEditorState();
    chooseColorEditor();
    clicks.join();
    EXPECT_EQ(kEditorZ, openedKind);
    EXPECT_NE(0, gColorEditor.exit) << "the run ended with Esc";
    EXPECT_EQ(0UL, user.findWindow(kEditorTitle)) << "the editor's window is closed afterwards";
}

TEST_F(ColorListsXTest, ReversalPopUpReversesTheClickedTable) {
    // Zones give the zone and the Z table: "Zone", "Z", "---", "No selection".
    useFaces(0, 2, 0);
    gDisplaySettings.revzonecolors = 0;
    gDisplaySettings.revzcolors = 0;
    clearMessages();
    UserThread clicks([&] { clickPopup(4, 1); });
    reverseColorTable();
    clicks.join();
    EXPECT_EQ(1, gDisplaySettings.revzcolors);
    EXPECT_EQ(0, gDisplaySettings.revzonecolors);
    EXPECT_EQ("Z color table reversed.", message().text);
}

TEST_F(ColorListsXTest, ActiveEditColorsPopUpShowsTheCurrentModeAndTakesTheClickedOne) {
    std::vector<Model*> files = addDataFiles({{1, {0, 1, 2}}, {5, {3}}});
    fake(files[0]).columns = 1;
    gActiveEditFile = files[0];
    // Feature, Property (current), Symbol, Uniform, Z, "---", six rows for all data sets,
    // "---", "No selection".
    constexpr int kRows = 14;
    constexpr int kSeparatorRow = 5;
    int currentInk = -1, otherInk = -1;
    unsigned long first = 0;
    UserThread clicks([&] {
        const ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
        ASSERT_NE(0UL, box.id);
        first = box.id;
        // The list opens under the pointer, which lights the row it rests on once the list
        // sees it there: the marks are read with the pointer on the separator and no row lit.
        EXPECT_TRUE(testsupport::restOnUnlitRow(user, box, kRows, kSeparatorRow)) << "a row stayed lit";
        currentInk = testsupport::popupCheckInk(user, box, kRows, 1);
        otherInk = testsupport::popupCheckInk(user, box, kRows, 0);
        testsupport::clickPopupRow(user, box, kRows, 3);  // Uniform colors
    });
    chooseDataColorMode();
    clicks.join();
    EXPECT_GT(currentInk, 3) << "the file's current mode shows its check";
    EXPECT_EQ(0, otherInk);
    EXPECT_EQ(4, fake(files[0]).mode);
    EXPECT_EQ(5, fake(files[1]).mode);

    // The second list, not the first one whose id the server may still list.
    UserThread all([&] {
        const ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle, {first});
        ASSERT_NE(0UL, box.id);
        testsupport::clickPopupRow(user, box, kRows, 11);  // Z colors (all data sets)
    });
    chooseDataColorMode();
    all.join();
    EXPECT_EQ(5, fake(files[0]).mode);
    EXPECT_EQ(5, fake(files[1]).mode);
}

TEST_F(ColorListsXTest, ZoneColourFileFromTheMenuTakesTheDefaultsRowOrAFile) {
    std::ofstream(dir_ / "a.znclr") << "1 2 3\n";
    std::ofstream(dir_ / "b.znclr") << "4 5 6\n";
    // The extra row "defaults" is the first fixed row.
    clearMessages();
    UserThread defaults([&] { clickFileRow(true, 0, true); });
    onZoneColorFile();
    defaults.join();
    EXPECT_EQ("Program default zone~colors loaded", message().text);

    clearMessages();
    UserThread file([&] { clickFileRow(true, 0, false); });  // a.znclr
    onZoneColorFile();
    file.join();
    EXPECT_EQ("Zone color file~\"a.znclr\" loaded", message().text);
    EXPECT_EQ("1,2,3", show(gZoneColorTable[0]));
}

TEST_F(ColorListsXTest, EditorReadsTheClickedFileAndDeletesAnother) {
    std::ofstream(dir_ / "a.znclr") << "1 2 3\n";
    std::ofstream(dir_ / "b.znclr") << "4 5 6\n";
    std::string read, deleted;
    RgbColor shown{0, 0, 0};
    runEditor(kEditorZone, [&](int left, int top, int width, int height) {
        user.moveTo(left + width / 2, top + height / 2);
        user.tapKey("r");
        const std::vector<unsigned long> first = clickFileRow(true, 1, false);  // b.znclr
        // The editor says the file is displayed before its rows take the file's colours: the
        // row is read once it shows them or the wait has run out.
        testsupport::waitUntil(
            [] {
                return lastColorEditorMessage().find("displayed") != std::string::npos && show(row(0)) == "4,5,6";
            },
            testsupport::kStepWaitMs);
        read = lastColorEditorMessage();
        shown = row(0);
        user.moveTo(left + width / 2, top + height / 2);
        user.tapKey("d");
        clickFileRow(false, 0, false, first);  // a.znclr
        testsupport::waitUntil([] { return lastColorEditorMessage().find("deleted") != std::string::npos; },
                               testsupport::kStepWaitMs);
        deleted = lastColorEditorMessage();
    });
    EXPECT_NE(std::string::npos, read.find("b.znclr")) << read;
    EXPECT_EQ("4,5,6", show(shown)) << "the editor's first row shows the file's first colour";
    EXPECT_NE(std::string::npos, deleted.find("a.znclr")) << deleted;
    EXPECT_FALSE(fs::exists(dir_ / "a.znclr"));
    EXPECT_TRUE(fs::exists(dir_ / "b.znclr"));
}

TEST_F(ColorListsXTest, AColourFileThatCannotBeOpenedIsSaidWithWhyFromTheMenuAndTheEditor) {
    // A pipe at a colour file's name: the lists offer it, its reader refuses to open it.
    ASSERT_EQ(0, mkfifo((dir_ / "pipe.znclr").c_str(), 0600));
    const std::string why = "pipe.znclr: it is a pipe, not a regular file";
    const RgbColor before = gZoneColorTable[0];

    clearMessages();
    testing::internal::CaptureStderr();
    UserThread menu([&] { clickFileRow(true, 0, false); });  // pipe.znclr
    onZoneColorFile();
    menu.join();
    const std::string menuSaid = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, message().text.find("\"pipe.znclr\" cannot be read!~")) << message().text;
    EXPECT_NE(std::string::npos, message().text.find(why)) << "the box says why: " << message().text;
    EXPECT_NE(std::string::npos, menuSaid.find(why)) << "standard error says why: " << menuSaid;
    EXPECT_EQ(show(before), show(gZoneColorTable[0])) << "the table stays";

    std::string editorMessage;
    testing::internal::CaptureStderr();
    runEditor(kEditorZone, [&](int left, int top, int width, int height) {
        user.moveTo(left + width / 2, top + height / 2);
        user.tapKey("r");
        clickFileRow(true, 0, false);  // pipe.znclr
        testsupport::waitUntil([] { return lastColorEditorMessage().find("Unable to read") != std::string::npos; },
                               testsupport::kStepWaitMs);
        editorMessage = lastColorEditorMessage();
    });
    const std::string editorSaid = testing::internal::GetCapturedStderr();
    EXPECT_EQ("Unable to read~\"pipe.znclr\"", editorMessage);
    EXPECT_NE(std::string::npos, editorSaid.find(why)) << "standard error says why: " << editorSaid;
    EXPECT_EQ(show(before), show(gZoneColorTable[0])) << "the table stays";

    // A colour file that reads is taken as before, from the menu and in the editor.
    std::ofstream(dir_ / "a.znclr") << "1 2 3\n";
    clearMessages();
    UserThread good([&] { clickFileRow(true, 0, false); });  // a.znclr, before pipe.znclr
    onZoneColorFile();
    good.join();
    EXPECT_EQ("Zone color file~\"a.znclr\" loaded", message().text);
    EXPECT_EQ("1,2,3", show(gZoneColorTable[0]));
}
