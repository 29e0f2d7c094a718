// The colour editor's window under a display: what it shows where (read back from its
// front buffer and from the X server), and runs driven by a real pointer and keyboard
// through XTest while the editor waits in its own loop.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "color_editor_support.h"
#include "data/held_files.h"
#include "support/gl_window_fixture.h"
#include "support/ordinary_user.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "viewer/color_editor/color_commands.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"

using namespace color_editor_test;

namespace {

// How long a step of the program may take to show (see testsupport::kStepWaitMs).
constexpr int kWait = testsupport::kStepWaitMs;

constexpr const char* kEditorTitle = "Quarry:Color Editor";

// The editor window on the screen (top-down pixels) and the way from design units to it.
struct EditorOnScreen {
    int left = 0, top = 0, width = 0, height = 0;

    // The pixel whose hit test lands on (or just below) the design point.
    int clickX(double dx) const { return left + static_cast<int>(std::floor(dx * width / 1280.0)); }
    int clickY(double dy) const { return top + height - static_cast<int>(std::lround(dy * height / 1024.0)); }
    // The pixel that shows the design point.
    int shownX(double dx) const { return left + static_cast<int>(std::floor((dx + 0.5) * width / 1281.0)); }
    int shownY(double dy) const {
        return top + height - 1 - static_cast<int>(std::floor((dy + 0.5) * height / 1025.0));
    }
};

// The GL pixel (bottom-up, window 10's front buffer) that shows a design point.
RgbColor frontPixel(double dx, double dy) {
    const int x = static_cast<int>(std::floor((dx + 0.5) * gColorEditorGeometry.width / 1281.0));
    const int y = static_cast<int>(std::floor((dy + 0.5) * gColorEditorGeometry.height / 1025.0));
    unsigned char rgba[4] = {0, 0, 0, 0};
    makeWindowCurrent(kColorEditorWindowId);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return RgbColor{rgba[0], rgba[1], rgba[2]};
}

bool near(const RgbColor& a, const RgbColor& b, int tolerance = 6) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

bool isWhite(const RgbColor& c) { return c.red > 200 && c.green > 200 && c.blue > 200; }
bool isDark(const RgbColor& c) { return c.red + c.green + c.blue < 150; }

class ColorEditorWindowTest : public ColorEditorTest {
protected:
    void SetUp() override {
        ColorEditorTest::SetUp();
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
        // The editor's prompts stand in its status window, as start-up connects them.
        installColorEditor();
        gTwoButtonMouse = 0;
    }
    void TearDown() override {
        gColorEditor.open = 0;
        testsupport::closeViewerWindows();
        ColorEditorTest::TearDown();
    }

    // Opens the editor as a run does and draws it, without its loop.
    void openAndDraw(int kind) {
        openColorEditor(kind);
        drawColorEditor(1);
        showColorEditorMessage(" ");
    }

    // Runs the editor of kind while script acts as the user on a second thread; the run ends
    // with Esc once the script is done (pressed again while a nested wait swallows it).
    int runAsUser(int kind, const std::function<void(const EditorOnScreen&)>& script, std::string* backup = nullptr) {
        // The script waits for the new run's state, not an earlier run's.
        gColorEditor = ColorEditorState();
        testsupport::UserThread thread([&] {
            EditorOnScreen screen;
            const unsigned long window = user.waitForWindow(kEditorTitle, kWait);
            if (window == 0 || !user.windowGeometry(window, screen.left, screen.top, screen.width, screen.height)) {
                ADD_FAILURE() << "the editor window did not show";
            } else {
                testsupport::waitUntil([] { return gColorEditor.open && gColorEditor.messageMode == 0; }, kWait);
                script(screen);
            }
            for (int attempt = 0; attempt < 5 && !gColorEditor.exit; ++attempt) {
                user.tapKey("Escape");
                testsupport::waitUntil([] { return gColorEditor.exit != 0; }, 2000);
            }
        });
        std::string name;
        const int modified = colorEditorRun(kind, backup != nullptr ? backup : &name);
        thread.join();
        return modified;
    }

    // Clicks a button at a design point and waits until the editor got there.
    void click(const EditorOnScreen& s, int button, double dx, double dy, const std::function<bool()>& reached,
               const char* what) {
        user.moveTo(s.clickX(dx), s.clickY(dy));
        user.click(button);
        if (!testsupport::waitUntil(reached, kWait)) {
            ADD_FAILURE() << "the editor did not react to " << what;
        }
    }

    static double rowY(int row) { return 10 + 15 * row + 7.5; }
    static bool rowIs(int r, const RgbColor& c) { return row(r) == c; }

    testsupport::XTestDriver user;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// What the window shows
// ---------------------------------------------------------------------------------------

TEST_F(ColorEditorWindowTest, TheOpeningPictureShowsTheTableAndTheCurrentColour) {
    for (int i = 0; i < kColorTableSize; ++i) gFeatureColorTable[i] = RgbColor{4 * i, 255 - 4 * i, 100};
    openAndDraw(kEditorFeature);
    EXPECT_TRUE(near(RgbColor{252, 0, 0}, frontPixel(516, 436))) << show(frontPixel(516, 436));
    for (int r : {0, 1, 31, 62, 63}) {
        EXPECT_TRUE(near(RgbColor{4 * r, 255 - 4 * r, 100}, frontPixel(130, rowY(r)))) << "row " << r << ": "
                                                                                       << show(frontPixel(130, rowY(r)));
    }
    // The single white outline round the column (both boundaries off).
    EXPECT_TRUE(isWhite(frontPixel(79, 500)));
    EXPECT_TRUE(isDark(frontPixel(76, 500)));
    // Bar 2 of HLS runs from black to white through the current red.
    EXPECT_TRUE(isDark(frontPixel(382, 930 - 122)));
    EXPECT_TRUE(isWhite(frontPixel(1271, 930 - 122)));
    // The status window's grey and the menu panel.
    EXPECT_TRUE(near(kStatusColor, frontPixel(1100, 490)));
    EXPECT_TRUE(near(RgbColor{120, 120, 120}, frontPixel(1200, 20)));
    gColorEditor.open = 0;
}

TEST_F(ColorEditorWindowTest, TheRgbPointerOfLevel127StandsAtTheRightEnd) {
    openAndDraw(kEditorFeature);
    gColorEditor.color.system = kColorModelRgb;
    gColorEditor.color.level[0] = 127;
    rebuildColorBars(gColorEditor.color);
    drawBarPointers();
    // The tick of bar 1's pointer at x 1271, 12..24 above the bar's top (965).
    bool tick = false;
    for (double dx = 1270; dx <= 1272; dx += 0.5) tick = tick || isWhite(frontPixel(dx, 983));
    EXPECT_TRUE(tick);
    EXPECT_TRUE(isDark(frontPixel(1275, 986))) << "the tick is one line";
    // Its value "255" stands 34 units to its left: ink from x 1237 on, nothing right of it
    // before the pointer.
    int inkLeft = 0, inkFar = 0;
    for (double dx = 1237; dx < 1262; dx += 0.5) {
        for (double dy = 971; dy <= 984; dy += 0.5) inkLeft += isWhite(frontPixel(dx, dy)) ? 1 : 0;
    }
    for (double dx = 1180; dx < 1232; dx += 1) {
        for (double dy = 971; dy <= 984; dy += 1) inkFar += isWhite(frontPixel(dx, dy)) ? 1 : 0;
    }
    EXPECT_GT(inkLeft, 5);
    EXPECT_EQ(0, inkFar);
    gColorEditor.open = 0;
}

// Messages of one to four lines: the bottom of each line's ink (capitals and lower-case
// letters without descenders) stands on its baseline, and nothing else is drawn between the
// status window's bottom and its caption.
TEST_F(ColorEditorWindowTest, MessagesStandOnTheirBaselines) {
    // A full-size editor: a design unit is a pixel, as the text sizes assume.
    setenv("SV_MODELWIN_GEOM", "1280x1024+0+0", 1);
    openAndDraw(kEditorZone);
    struct Case {
        const char* text;
        std::vector<int> baselines;  // top line first
    };
    const Case cases[] = {
        {"Wwwwwww", {533}},
        {"Wwwwwww~Wwwwwww", {545, 524}},
        {"Wwwwwww~Wwwwwww~Wwwwwww", {557, 538, 519}},
        {"Wwwwwww~Wwwwwww~Wwwwwww~Wwwwwww", {560, 541, 522, 503}},
    };
    for (const Case& c : cases) {
        showColorEditorMessage(c.text);
        // The rows with ink below the caption, and the lowest row of each run of them.
        auto inked = [](int y) {
            for (double dx = 1060; dx <= 1200; dx += 1)
                if (isDark(frontPixel(dx, y))) return true;
            return false;
        };
        std::vector<int> bottoms;
        for (int y = 585; y >= 478; --y) {
            if (inked(y) && !inked(y - 1)) bottoms.push_back(y);
        }
        EXPECT_EQ(c.baselines, bottoms) << c.text;
    }
    gColorEditor.open = 0;
}

// A message wider than the status window (a colour file of a long name read into the table)
// breaks at its blank and is cut inside the window: no letter runs out over the bevels into
// the menu panel. A short one stays a single line.
TEST_F(ColorEditorWindowTest, ALongFileNameStaysInsideTheStatusWindow) {
    setenv("SV_MODELWIN_GEOM", "1280x1024+0+0", 1);
    const std::string longName = "a_very_long_colour_file_name_for_the_status_window.znclr";
    std::ofstream(dir_ / longName) << "1 2 3\n";
    std::ofstream(dir_ / "b.znclr") << "4 5 6\n";
    openAndDraw(kEditorZone);
    auto inked = [](double fromX, double toX, int y) {
        for (double dx = fromX; dx <= toX; dx += 1)
            if (isDark(frontPixel(dx, y))) return true;
        return false;
    };
    // The runs of rows with ink inside the window (one per line of text), and the rows with
    // ink in the panel beside it.
    auto look = [&](int* lines, int* outside) {
        *lines = 0;
        *outside = 0;
        bool before = false;
        for (int y = 585; y >= 478; --y) {
            const bool now = inked(990, 1264, y);
            if (now && !before) ++*lines;
            before = now;
            if (inked(978, 984, y) || inked(1270, 1276, y)) ++*outside;
        }
    };
    struct Case {
        std::string file;
        int lines;
    };
    const Case cases[] = {{"b.znclr", 1}, {longName, 2}};
    for (const Case& c : cases) {
        loadColorFileByName((dir_ / c.file).string());
        ASSERT_NE(std::string::npos, lastColorEditorMessage().find("displayed")) << lastColorEditorMessage();
        int lines = 0, outside = 0;
        look(&lines, &outside);
        EXPECT_EQ(c.lines, lines) << c.file << ": lines of text in the status window";
        EXPECT_EQ(0, outside) << c.file << ": rows with letters beside the status window";
    }
    gColorEditor.open = 0;
}

// ---------------------------------------------------------------------------------------
// Runs under a real pointer and keyboard
// ---------------------------------------------------------------------------------------

TEST_F(ColorEditorWindowTest, ClicksInBarsAndRowsEditTheTable) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    for (int i = 0; i < kColorTableSize; ++i) gFeatureColorTable[i] = RgbColor{i, 2 * i, 3 * i};
    gFeatureColorTable[20] = RgbColor{0, 0, 0};
    gFeatureColorTable[28] = RgbColor{200, 100, 50};
    RgbColor inserted{-1, -1, -1};
    const int modified = runAsUser(kEditorFeature, [&](const EditorOnScreen& s) {
        // A click in bar 1 moves its level and its pointer (HLS: x = level x 7 + 379).
        click(s, 1, 379 + 7 * 100 + 3.5, 930, [] { return lastColorEditorMessage() == "Hue bar adjusted"; },
              "the bar click");
        EXPECT_EQ(100, gColorEditor.color.level[0]);
        auto whiteAt = [&](double dx) {
            for (unsigned p : user.readScreen(s.shownX(dx) - 1, s.shownY(983), 3, 1)) {
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) return true;
            }
            return false;
        };
        // The new pointer and the old one's erasure may reach the screen apart.
        EXPECT_TRUE(testsupport::waitUntil([&] { return whiteAt(1079) && !whiteAt(379); }, kWait))
            << "the pointer stands over level 100 (" << whiteAt(1079) << ") and no longer over level 0 ("
            << whiteAt(379) << ")";

        // Insert, restore, insert again on row 10.
        const RgbColor old10 = row(10);
        click(s, 1, 130, rowY(10), [] { return gColorEditor.insertMemory == 10; }, "the insert");
        const RgbColor current = slot(kCurrentColorSlot);
        inserted = current;
        EXPECT_EQ(show(current), show(row(10)));
        click(s, 1, 130, rowY(10), [&] { return row(10) == old10; }, "the restore");
        click(s, 1, 130, rowY(10), [&] { return row(10) == current; }, "the second insert");

        // F1 chooses RGB; a ramp by right clicks from row 20 to row 28, and its undo.
        user.tapKey("F1");
        testsupport::waitUntil([] { return gColorEditor.color.system == kColorModelRgb; }, kWait);
        click(s, 3, 130, rowY(20), [] { return gColorEditor.highlightPending == 1; }, "the ramp's start");
        click(s, 3, 130, rowY(28), [] { return gColorEditor.rampMemory == 28; }, "the ramp's end");
        EXPECT_EQ("100,50,25", show(row(24)));
        click(s, 3, 130, rowY(28), [] { return gColorEditor.rampMemory == -1; }, "the ramp's undo");
        EXPECT_EQ("24,48,72", show(row(24)));

        // Block copies by middle clicks: 60..63 onto 62, then its undo.
        click(s, 2, 130, rowY(60), [] { return gColorEditor.highlightPending == 1; }, "the copy's first end");
        click(s, 2, 130, rowY(63), [] { return lastColorEditorMessage() == "Color Copy:~Select new Color Table level"; },
              "the copy's second end");
        click(s, 2, 130, rowY(62), [] { return gColorEditor.copyMemory == 62; }, "the copy's target");
        EXPECT_EQ("60,120,180", show(row(62)));
        EXPECT_EQ("61,122,183", show(row(63)));
        EXPECT_EQ(2, gColorEditor.undoExtent);
        click(s, 2, 130, rowY(62), [] { return gColorEditor.copyMemory == -1; }, "the copy's undo");
        EXPECT_EQ("62,124,186", show(row(62)));
        EXPECT_EQ("63,126,189", show(row(63)));
        // 5 then 2 onto 1: rows 0 and 1 take rows 4 and 5.
        click(s, 2, 130, rowY(5), [] { return gColorEditor.highlightPending == 1; }, "the copy's first end");
        click(s, 2, 130, rowY(2), [] { return lastColorEditorMessage() == "Color Copy:~Select new Color Table level"; },
              "the copy's second end");
        click(s, 2, 130, rowY(1), [] { return gColorEditor.copyMemory == 1; }, "the copy's target");
        EXPECT_EQ("4,8,12", show(row(0)));
        EXPECT_EQ("5,10,15", show(row(1)));
        EXPECT_EQ("2,4,6", show(row(2)));
        click(s, 2, 130, rowY(1), [] { return gColorEditor.copyMemory == -1; }, "the copy's undo");
        EXPECT_EQ("0,0,0", show(row(0)));
        EXPECT_EQ("1,2,3", show(row(1)));
        // A copy from a row to the current colour box.
        click(s, 2, 130, rowY(40), [] { return gColorEditor.highlightPending == 1; }, "the copy from row 40");
        click(s, 2, 516, 436, [] { return gColorEditor.highlightPending == 0; }, "the copy to the box");
        // In RGB the levels are the values x 127 / 255, truncated: 40 gives level 19, shown 38.
        EXPECT_EQ("38,78,118", show(slot(kCurrentColorSlot)));
    });
    EXPECT_EQ(1, modified);
    EXPECT_EQ(show(inserted), show(gFeatureColorTable[10])) << "the edited colours are applied";
    EXPECT_EQ("24,48,72", show(gFeatureColorTable[24]));
}

TEST_F(ColorEditorWindowTest, KeysChooseSystemsFromEitherMenuAndEscWritesTheBackup) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    for (int i = 0; i < kColorTableSize; ++i) gTimeColorTable[i] = RgbColor{i, 0, 255 - i};
    std::string backup;
    const int modified = runAsUser(
        kEditorTime,
        [&](const EditorOnScreen&) {
            user.tapKey("o");
            EXPECT_TRUE(testsupport::waitUntil([] { return gColorEditor.currentMenu == 1; }, kWait));
            struct Key {
                const char* name;
                int system;
            };
            for (const Key& k : {Key{"F1", kColorModelRgb}, Key{"F2", kColorModelCmy}}) {
                user.tapKey(k.name);
                EXPECT_TRUE(testsupport::waitUntil([&] { return gColorEditor.color.system == k.system; }, kWait)) << k.name;
            }
            user.tapKey("m");
            EXPECT_TRUE(testsupport::waitUntil([] { return gColorEditor.currentMenu == 0; }, kWait));
            for (const Key& k : {Key{"F3", kColorModelHsv}, Key{"F4", kColorModelHls}}) {
                user.tapKey(k.name);
                EXPECT_TRUE(testsupport::waitUntil([&] { return gColorEditor.color.system == k.system; }, kWait)) << k.name;
            }
            user.tapKey("Escape");
        },
        &backup);
    EXPECT_EQ(0, modified);
    EXPECT_EQ("cfbak.tclr", backup);
    std::string expected = "# Version: 8.0\n\n";
    char line[32];
    for (int i = 0; i < kColorTableSize; ++i) {
        std::snprintf(line, sizeof line, "%5d%5d%5d\n", i, 0, 255 - i);
        expected += line;
    }
    EXPECT_EQ(expected, loading_test::readText(dir_ / "cfbak.tclr"));
}

// The current folder is open to all, and another user has put a link to a file of the user's
// at the backup's name (and at the name of its temporary file): the exit writes the backup
// as a file of its own under its name, and the file the links name keeps its text.
TEST_F(ColorEditorWindowTest, TheBackupNeverWritesThroughALinkAtItsName) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::ScratchDir elsewhere;
    ASSERT_FALSE(elsewhere.path().empty());
    const fs::path victim = fs::path(elsewhere.path()) / "victim.txt";
    std::ofstream(victim) << "the user's own text\n";
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    const std::string planted = testsupport::runAsOrdinaryUser({}, [&]() -> std::string {
        for (const char* name : {"cfbak.tclr", "cfbak.tclr.tmp"}) {
            if (::symlink(victim.c_str(), (dir_ / name).c_str()) != 0) return std::string("cannot link ") + name;
        }
        return std::string();
    });
    ASSERT_EQ(planted, "");
    for (int i = 0; i < kColorTableSize; ++i) gTimeColorTable[i] = RgbColor{i, 1, 2};
    std::string backup;
    runAsUser(kEditorTime, [&](const EditorOnScreen&) { user.tapKey("Escape"); }, &backup);
    EXPECT_EQ("cfbak.tclr", backup);
    EXPECT_EQ("the user's own text\n", loading_test::readText(victim)) << "the backup was written through a link";
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "cfbak.tclr")));
    EXPECT_EQ(0u, loading_test::readText(dir_ / "cfbak.tclr").rfind("# Version: 8.0\n\n    0    1    2\n", 0));
}

// The current folder is sticky and open to all (as /tmp is), and another user's file stands at
// the time table's backup name: leaving the editor leaves it whole and says the backup could
// not be saved. The user's own backup of another kind there, made for the user and the group
// to read, is still written, and keeps that mode.
TEST_F(ColorEditorWindowTest, AnotherUsersBackupInAStickyFolderIsLeftAndTheUsersOwnKeepsItsMode) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
    const std::string theirs = "# the other user's colours\n";
    const std::string planted = testsupport::runAsOrdinaryUser({}, [&]() -> std::string {
        std::ofstream(dir_ / "cfbak.tclr") << theirs;
        return ::chmod((dir_ / "cfbak.tclr").c_str(), 0666) == 0 ? std::string() : std::string("cannot plant");
    });
    ASSERT_EQ(planted, "");
    std::string backup = "unchanged";
    runAsUser(kEditorTime, [&](const EditorOnScreen&) { user.tapKey("Escape"); }, &backup);
    EXPECT_EQ("", backup);
    EXPECT_EQ(theirs, loading_test::readText(dir_ / "cfbak.tclr")) << "the other user's file was replaced";
    struct stat status {};
    ASSERT_EQ(::stat((dir_ / "cfbak.tclr").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, testsupport::kOrdinaryUser) << "the other user's file changed owner";
    // Said in the editor's box, with the file and why in the log.
    EXPECT_NE(logText().find("Unable to save\n\"cfbak.tclr\""), std::string::npos) << logText();
    EXPECT_NE(logText().find("cfbak.tclr: another user's file, in a folder where only its owner may replace it"),
              std::string::npos)
        << logText();

    std::ofstream(dir_ / "cfbak.fclr") << "# an earlier backup\n";
    ASSERT_EQ(::chmod((dir_ / "cfbak.fclr").c_str(), 0640), 0);
    for (int i = 0; i < kColorTableSize; ++i) gFeatureColorTable[i] = RgbColor{i, 3, 4};
    runAsUser(kEditorFeature, [&](const EditorOnScreen&) { user.tapKey("Escape"); }, &backup);
    EXPECT_EQ("cfbak.fclr", backup);
    EXPECT_EQ(0u, loading_test::readText(dir_ / "cfbak.fclr").rfind("# Version: 8.0\n\n    0    3    4\n", 0));
    ASSERT_EQ(::stat((dir_ / "cfbak.fclr").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "the backup did not keep the mode of the file it replaced";
}

TEST_F(ColorEditorWindowTest, EveryOperationOnZonePageThreeStaysOnItsPage) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    for (int i = 0; i < kZoneColorTableSize; ++i) gZoneColorTable[i] = RgbColor{i, 255 - i, 7};
    gZoneColorTable[192 + 30] = RgbColor{0, 0, 0};
    gZoneColorTable[192 + 40] = RgbColor{250, 250, 250};
    runAsUser(kEditorZone, [&](const EditorOnScreen& s) {
        // The page radio " 193 - 256" (its diamond's box 1117..1151, 146..167).
        click(s, 1, 1140, 157, [] { return gColorEditor.page == 3; }, "the page radio");
        user.tapKey("F1");
        testsupport::waitUntil([] { return gColorEditor.color.system == kColorModelRgb; }, kWait);
        click(s, 1, 130, rowY(2), [] { return gColorEditor.insertMemory == 2; }, "the insert");
        click(s, 3, 130, rowY(30), [] { return gColorEditor.highlightPending == 1; }, "the ramp's start");
        click(s, 3, 130, rowY(40), [] { return gColorEditor.rampMemory == 40; }, "the ramp's end");
        click(s, 2, 130, rowY(50), [] { return gColorEditor.highlightPending == 1; }, "the copy's first end");
        click(s, 2, 130, rowY(53), [] { return lastColorEditorMessage() == "Color Copy:~Select new Color Table level"; },
              "the copy's second end");
        click(s, 2, 130, rowY(60), [] { return gColorEditor.copyMemory == 60; }, "the copy's target");
    });
    for (int i = 0; i < 192; ++i) ASSERT_EQ(show(RgbColor{i, 255 - i, 7}), show(gZoneColorTable[i])) << "zone " << i + 1;
    EXPECT_EQ("252,0,0", show(gZoneColorTable[194]));
    EXPECT_EQ("125,125,125", show(gZoneColorTable[192 + 35]));
    EXPECT_EQ(show(RgbColor{242, 13, 7}), show(gZoneColorTable[192 + 60])) << "row 60 took row 50";
    EXPECT_EQ(show(RgbColor{245, 10, 7}), show(gZoneColorTable[192 + 63])) << "row 63 took row 53";
}

TEST_F(ColorEditorWindowTest, TheUniformKindWritesNoBackupAndTheExitRunsOnce) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    static int marks = 0;
    marks = 0;
    gSceneHooks.markDataFile = [](Model*, int bits) { marks += bits == 2 ? 1 : 100; };
    gDataFileList = createDataFileList();
    gDataFileList->append(new Model("a.dat"));
    // Esc from the menu, then the caller closes the window: one exit.
    runAsUser(kEditorUniform, [&](const EditorOnScreen&) {});
    EXPECT_EQ(1, marks);
    closeWindow(kColorEditorWindowId);
    testsupport::drainMessages();
    EXPECT_EQ(1, marks) << "closing the window after the exit does not run it again";
    EXPECT_FALSE(fs::exists(dir_ / "cfbak.fclr"));

    // The window closed from outside (as by its title bar): one exit, and the run ends.
    marks = 0;
    gColorEditor = ColorEditorState();
    testsupport::UserThread thread([&] {
        const unsigned long window = user.waitForWindow(kEditorTitle, kWait);
        testsupport::waitUntil([] { return gColorEditor.open && gColorEditor.messageMode == 0; }, kWait);
        EXPECT_TRUE(user.destroyWindow(window));
    });
    std::string backup = "unchanged";
    colorEditorRun(kEditorUniform, &backup);
    thread.join();
    EXPECT_EQ(1, marks);
    EXPECT_EQ("", backup);
    EXPECT_EQ(nullptr, getWindowHandle(kColorEditorWindowId));
    destroyDataFileList(gDataFileList);
}

TEST_F(ColorEditorWindowTest, ARunOfAKindClosesTheEditorAndWaitsHalfASecond) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::UserThread thread([&] {
        user.waitForWindow(kEditorTitle, kWait);
        testsupport::waitUntil([] { return gColorEditor.open && gColorEditor.messageMode == 0; }, kWait);
        user.tapKey("Escape");
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, runColorEditorOfKind(kEditorZ));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    thread.join();
    EXPECT_EQ(nullptr, getWindowHandle(kColorEditorWindowId));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 500);
    EXPECT_TRUE(fs::exists(dir_ / "cfbak.zclr"));
}

TEST_F(ColorEditorWindowTest, ARepaintRedrawsThePictureWithTheMouseHelpSummary) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    runAsUser(kEditorFeature, [&](const EditorOnScreen& s) {
        // The middle button of the mouse icon: its page, the current colour box raised.
        click(s, 1, 427, 110, [] { return gColorEditor.detailedHelpShown == 1; }, "the icon's middle button");
        EXPECT_EQ(444, gColorEditor.boxBottom);
        // Another window over the editor, taken away again: the editor repaints itself.
        const unsigned long cover = user.mapCoverWindow(s.left, s.top, s.width, s.height, 0x00ff00);
        ASSERT_NE(0u, cover);
        EXPECT_TRUE(user.destroyWindow(cover));
        EXPECT_TRUE(testsupport::waitUntil([] { return gColorEditor.detailedHelpShown == 0; }, kWait));
        EXPECT_EQ(370, gColorEditor.boxBottom);
        auto shown = [&](double dx, double dy) {
            std::vector<unsigned> p = user.readScreen(s.shownX(dx), s.shownY(dy), 1, 1);
            return p.empty() ? 0u : p[0];
        };
        EXPECT_TRUE(testsupport::waitUntil([&] { return shown(516, 436) == 0xfc0000u; }, kWait))
            << std::hex << shown(516, 436) << ": the current colour at its summary place";
        EXPECT_EQ(0u, shown(516, 560)) << std::hex << shown(516, 560) << ": nothing where the raised box stood";
    });
}

namespace {

// Types a text key by key (letters, digits, '.' and '/').
void typeText(testsupport::XTestDriver& user, const std::string& text) {
    for (char c : text) {
        const std::string key = c == '.' ? std::string("period") : c == '/' ? std::string("slash") : std::string(1, c);
        user.tapKey(key.c_str());
    }
}

// Types an answer and Return.
void answer(testsupport::XTestDriver& user, const std::string& text) {
    typeText(user, text);
    user.tapKey("Return");
}

// Whether the editor's status box comes to show the text.
bool shows(const std::string& text) {
    return testsupport::waitUntil([&] { return lastColorEditorMessage() == text; }, kWait);
}

}  // namespace

TEST_F(ColorEditorWindowTest, TypedNamesSaveWithTheExtensionAndAnExistingFileIsAskedFor) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    setAnswerPrompt(promptAnswer);
    std::string before;
    runAsUser(kEditorZone, [&](const EditorOnScreen& s) {
        user.tapKey("s");
        EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
        typeText(user, "mycolors");
        user.tapKey("Return");
        EXPECT_TRUE(shows("\"mycolors.znclr\" saved"));
        user.tapKey("s");
        EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
        // Typed with its extension: the extension once.
        typeText(user, "other.znclr");
        user.tapKey("Return");
        EXPECT_TRUE(shows("\"other.znclr\" saved"));

        // The table changes, then the same name again: the answer "n" keeps the file.
        before = loading_test::readText(dir_ / "mycolors.znclr");
        click(s, 1, 130, rowY(0), [] { return gColorEditor.insertMemory == 0; }, "the insert");
        user.tapKey("s");
        EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
        typeText(user, "mycolors");
        user.tapKey("Return");
        EXPECT_TRUE(shows("\"mycolors.znclr\"~exists in directory. Do you~wish to overwrite? (y/n) >"));
        typeText(user, "n");
        user.tapKey("Return");
        // Return on an empty name cancels.
        user.tapKey("s");
        EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
        user.tapKey("Return");
        EXPECT_TRUE(shows("Save color file cancelled"));
    });
    setAnswerPrompt(nullptr);
    EXPECT_TRUE(fs::exists(dir_ / "other.znclr"));
    EXPECT_FALSE(fs::exists(dir_ / "other.znclr.znclr"));
    EXPECT_EQ(before, loading_test::readText(dir_ / "mycolors.znclr")) << "the answer no keeps the file";
    EXPECT_NE(std::string::npos, gColorTableFiles.zone.find("other.znclr"));
}

// A pipe, a device node (a socket without root) and a folder at the typed name: each is
// refused before the overwrite question with what it is, on standard error and in the
// editor's status window, and stays as it was; a plain new name then saves.
TEST_F(ColorEditorWindowTest, SavingOntoWhatIsNoFileIsRefusedBeforeTheQuestionAndSaid) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    struct Planted {
        const char* typed;
        std::string what;
        struct stat before;
        // Where the folder of the name is what refuses: the refusal said, and its lines.
        std::string folderSaid;
        int folderLines;
    };
    std::vector<Planted> planted = {{"pipe", "a pipe", {}, "", 0}, {"dir", "a folder", {}, "", 0},
                                    {"node", "", {}, "", 0}};
    ASSERT_EQ(::mkfifo((dir_ / "pipe.znclr").c_str(), 0644), 0);
    fs::create_directory(dir_ / "dir.znclr");
    if (geteuid() == 0) {
        ASSERT_EQ(::mknod((dir_ / "node.znclr").c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
        planted[2].what = "a device";
    } else {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, (dir_ / "node.znclr").c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(socket);
        planted[2].what = "a socket";
    }
    for (Planted& p : planted) ASSERT_EQ(::lstat((dir_ / (std::string(p.typed) + ".znclr")).c_str(), &p.before), 0);
    // A folder that is not there, and a file taken for a folder: the folder is said, never
    // the current folder written (where a file of the name stays as it was).
    std::ofstream(dir_ / "colors.znclr") << "kept\n";
    planted.push_back({"typo/colors", "", {}, "Error: Directory \"typo\" does not exist.", 3});
    planted.push_back({"pipe.znclr/colors", "", {}, "Error: \"pipe.znclr\" is not a directory.", 2});
    // A name as long as the file system takes is saved.
    const std::string longName = std::string(250 - 6, 'c');
    setAnswerPrompt(promptAnswer);
    std::vector<int> lines;
    // A full-size editor: its lines of text stand apart on the screen.
    const char* const geometry = std::getenv("SV_MODELWIN_GEOM");
    const std::string savedGeometry = geometry != nullptr ? geometry : "";
    setenv("SV_MODELWIN_GEOM", "1280x1024+0+0", 1);
    testing::internal::CaptureStderr();
    runAsUser(kEditorZone, [&](const EditorOnScreen& shown) {
        // The full-size editor: a window of an earlier run may still be going away.
        EditorOnScreen s = shown;
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                for (unsigned long window : user.findWindowsTitled(kEditorTitle)) {
                    if (user.windowGeometry(window, s.left, s.top, s.width, s.height) && s.width == 1280) return true;
                }
                return false;
            },
            kWait));
        // The status window's lines of text as the screen shows them (design x 1060..1200,
        // y 478..585): the runs of rows with dark ink.
        const auto linesOnScreen = [&] {
            const int x0 = s.shownX(1060), x1 = s.shownX(1200), top = s.shownY(585), bottom = s.shownY(478);
            const std::vector<unsigned> pixels = user.readScreen(x0, top, x1 - x0, bottom - top);
            int count = 0;
            bool previous = false;
            for (int row = 0; row < bottom - top; ++row) {
                bool inked = false;
                for (int column = 0; column < x1 - x0 && !inked; ++column) {
                    const unsigned p = pixels[static_cast<size_t>(row) * (x1 - x0) + column];
                    inked = ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 150;
                }
                if (inked && !previous) ++count;
                previous = inked;
            }
            return count;
        };
        for (const Planted& p : planted) {
            user.tapKey("s");
            EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
            answer(user, p.typed);
            testsupport::waitUntil([] { return lastColorEditorMessage().rfind("Error:", 0) == 0; }, kWait);
            testsupport::XTestDriver::pause(500);
            lines.push_back(linesOnScreen());
        }
        user.tapKey("s");
        EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
        answer(user, "plain");
        EXPECT_TRUE(shows("\"plain.znclr\" saved"));
        user.tapKey("s");
        EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
        answer(user, longName);
        EXPECT_TRUE(shows("\"" + longName + ".znclr\" saved")) << lastColorEditorMessage();
    });
    const std::string errors = testing::internal::GetCapturedStderr();
    if (geometry != nullptr) {
        setenv("SV_MODELWIN_GEOM", savedGeometry.c_str(), 1);
    } else {
        unsetenv("SV_MODELWIN_GEOM");
    }
    setAnswerPrompt(nullptr);
    for (size_t i = 0; i < planted.size(); ++i) {
        const Planted& p = planted[i];
        SCOPED_TRACE(p.typed);
        const std::string said =
            p.folderSaid.empty()
                ? "quarry: Error: \"" + std::string(p.typed) + ".znclr\" is " + p.what + ", not a file: it cannot be written.\n"
                : "quarry: " + p.folderSaid + "\n";
        size_t count = 0;
        for (size_t at = errors.find(said); at != std::string::npos; at = errors.find(said, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << "said once on standard error:\n" << errors;
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i], p.folderSaid.empty() ? 3 : p.folderLines) << "the refusal's lines in the status window";
        if (!p.folderSaid.empty()) continue;
        struct stat after {};
        ASSERT_EQ(::lstat((dir_ / (std::string(p.typed) + ".znclr")).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, p.before.st_ino);
        EXPECT_EQ(after.st_mode & S_IFMT, p.before.st_mode & S_IFMT);
    }
    EXPECT_EQ(errors.find("wish to overwrite"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "plain.znclr"));
    EXPECT_EQ(loading_test::readText(dir_ / "colors.znclr"), "kept\n") << "the current folder's file was written";
    EXPECT_FALSE(fs::exists(dir_ / "typo"));
    EXPECT_TRUE(fs::is_regular_file(dir_ / (longName + ".znclr")));
}

// Saving over a colour file with a second name, answering yes to the overwrite question: in a
// folder open to all, where another user may have moved that name there, the file saved
// becomes a new file, the other name keeps the old colours, and the status box says so; once
// the folder is the user's alone, both names of another such file show the saved colours.
TEST_F(ColorEditorWindowTest, SavingOverAFileWithASecondNameKeepsItOrSaysWhy) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    const std::string old = "1 2 3\n";
    for (const char* name : {"shared", "alone"}) {
        std::ofstream(dir_ / (std::string(name) + ".znclr")) << old;
        fs::create_hard_link(dir_ / (std::string(name) + ".znclr"), dir_ / (std::string(name) + "-second"));
    }
    const auto asksToOverwrite = [] {
        return testsupport::waitUntil(
            [] { return lastColorEditorMessage().find("wish to overwrite? (y/n) >") != std::string::npos; }, kWait);
    };
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    setAnswerPrompt(promptAnswer);
    runAsUser(kEditorZone, [&](const EditorOnScreen&) {
        user.tapKey("s");
        EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
        answer(user, "shared");
        EXPECT_TRUE(asksToOverwrite());
        answer(user, "y");
        EXPECT_TRUE(shows("\"shared.znclr\" saved~as a new file: its other~names keep the old content."));
        // The folder the user's alone.
        EXPECT_EQ(::chmod(dir_.c_str(), 0700), 0);
        user.tapKey("s");
        EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
        answer(user, "alone");
        EXPECT_TRUE(asksToOverwrite());
        answer(user, "y");
        EXPECT_TRUE(shows("\"alone.znclr\" saved"));
    });
    setAnswerPrompt(nullptr);
    std::error_code error;
    EXPECT_FALSE(fs::equivalent(dir_ / "shared.znclr", dir_ / "shared-second", error));
    EXPECT_EQ(old, loading_test::readText(dir_ / "shared-second")) << "the other name was written";
    EXPECT_NE(old, loading_test::readText(dir_ / "shared.znclr"));
    EXPECT_TRUE(fs::equivalent(dir_ / "alone.znclr", dir_ / "alone-second", error)) << "no longer one file";
    EXPECT_NE(old, loading_test::readText(dir_ / "alone-second")) << "the other name missed the save";
}

// Saving over a colour file that is a link to another (mode 0600), answering yes to the
// overwrite question: the link stays a link, the file it names holds the edited colours and
// keeps its mode.
TEST_F(ColorEditorWindowTest, SavingOverALinkUpdatesTheFileItNamesAndKeepsItsMode) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    const fs::path target = dir_ / "target.znclr";
    const fs::path link = dir_ / "link.znclr";
    std::ofstream(target) << "1 2 3\n";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("target.znclr", link);
    setAnswerPrompt(promptAnswer);
    runAsUser(kEditorZone, [&](const EditorOnScreen&) {
        user.tapKey("s");
        EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
        answer(user, "link");
        // The question names the file the link reaches.
        EXPECT_TRUE(shows("\"link.znclr\"~(" + fs::canonical(target).string() + ")~exists in directory. Do you~wish to overwrite? (y/n) >"));
        answer(user, "y");
        EXPECT_TRUE(shows("\"link.znclr\" saved"));
    });
    setAnswerPrompt(nullptr);
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the link must stay a link";
    EXPECT_EQ(fs::path("target.znclr"), fs::read_symlink(link));
    RgbColor table[kZoneColorTableSize];
    ASSERT_EQ(0, readColorFile(target.c_str(), table, nullptr, kZoneColorTableSize));
    for (int i = 0; i < kZoneColorTableSize; ++i) ASSERT_EQ(show(gZoneColorTable[i]), show(table[i])) << i;
    EXPECT_EQ(static_cast<int>(fs::perms::owner_read | fs::perms::owner_write),
              static_cast<int>(fs::status(target).permissions() & fs::perms::all))
        << "the file keeps its mode";
}

// A zone colour file read as the zone table (with a second name, a hard link the user made)
// saved back into twice by the editor, "y" to each overwrite question: the question names no
// other file (the name typed is the file read), each save writes it, and after each the file
// is still held from every other writer (the capture file's check refuses it).
TEST_F(ColorEditorWindowTest, SavingBackIntoTheFileReadKeepsItHeld) {
    ASSERT_TRUE(user.isOpen()) << user.error();
    const fs::path file = dir_ / "z.znclr";
    {
        std::ofstream colours(file);
        for (int i = 0; i < kZoneColorTableSize; ++i) colours << i << ' ' << 255 - i << ' ' << (i * 7) % 256 << '\n';
    }
    fs::create_hard_link(file, dir_ / "Hz_znclr.pdat");
    std::string name = "z.znclr";
    int status = -1;
    loadColorFile(kColorKindZone, name, gZoneColorTable, kZoneColorTableSize, status);
    ASSERT_EQ(0, status);
    gColorTableFiles.zone = name;
    setAnswerPrompt(promptAnswer);
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        // Another program's line at its end, which the save takes away.
        std::ofstream(file, std::ios::app) << "# a note\n";
        const std::string before = loading_test::readText(file);
        runAsUser(kEditorZone, [&](const EditorOnScreen&) {
            user.tapKey("s");
            EXPECT_TRUE(shows("Please enter .znclr file name to~save, then press <return>"));
            answer(user, "z");
            EXPECT_TRUE(shows("\"z.znclr\"~exists in directory. Do you~wish to overwrite? (y/n) >"))
                << "asked: " << lastColorEditorMessage();
            answer(user, "y");
            EXPECT_TRUE(shows("\"z.znclr\" saved"));
        });
        EXPECT_NE(before, loading_test::readText(file)) << "the save did not write the file";
        EXPECT_EQ("Error: \"z.znclr\" is~a loaded file:~choose another name.", heldFileRefusal(file.c_str()))
            << "the saved file is no longer held";
    }
    setAnswerPrompt(nullptr);
}

// " Delete file" of the zone editor refuses the zone table's own file, which the run holds
// (given by "zonecolorfile"), naming what holds it; once a Save as under a new name has
// made the table that file's, the old file is let go: another writer may take it and the
// editor may delete it, while the new one is held.
TEST_F(ColorEditorWindowTest, DeleteRefusesTheTablesOwnFileUntilSaveAsLetsItGo) {
    {
        std::ofstream colours(dir_ / "z.znclr");
        for (int i = 0; i < kZoneColorTableSize; ++i) colours << i << ' ' << 255 - i << ' ' << i << '\n';
    }
    std::string name = "z.znclr";
    int status = -1;
    loadColorFile(kColorKindZone, name, gZoneColorTable, kZoneColorTableSize, status);
    ASSERT_EQ(0, status);
    gColorTableFiles.zone = name;
    openAndDraw(kEditorZone);
    EXPECT_EQ(0, deleteColorFileByName("z.znclr"));
    EXPECT_EQ("Error: \"z.znclr\" is~the zone color table in use:~it is not deleted.", lastColorEditorMessage());
    EXPECT_TRUE(fs::exists(dir_ / "z.znclr"));

    ASSERT_EQ(1, saveEditedColorsAs("renamed"));
    EXPECT_EQ("", heldFileRefusal((dir_ / "z.znclr").c_str())) << "the old file is let go";
    EXPECT_NE("", heldFileRefusal((dir_ / "renamed.znclr").c_str())) << "the new file is held";
    EXPECT_EQ(1, deleteColorFileByName("z.znclr"));
    EXPECT_FALSE(fs::exists(dir_ / "z.znclr"));
    EXPECT_EQ(0, deleteColorFileByName("renamed.znclr"));
    EXPECT_TRUE(fs::exists(dir_ / "renamed.znclr"));
}

// " Delete file" of the zone editor: a file held by another kind (the time table's colour
// file) is refused and stays; a colour file nothing holds is deleted.
TEST_F(ColorEditorWindowTest, DeleteRefusesAFileHeldByAnotherKind) {
    {
        std::ofstream colours(dir_ / "t.tclr");
        for (int i = 0; i < kColorTableSize; ++i) colours << i << ' ' << 255 - i << ' ' << i << '\n';
    }
    std::ofstream(dir_ / "loose.znclr") << "10 20 30\n";
    std::string name = "t.tclr";
    int status = -1;
    loadColorFile(kColorKindTime, name, gTimeColorTable, kColorTableSize, status);
    ASSERT_EQ(0, status);
    openAndDraw(kEditorZone);
    EXPECT_EQ(0, deleteColorFileByName("t.tclr"));
    EXPECT_EQ("Error: \"t.tclr\" is~a loaded file:~choose another name.", lastColorEditorMessage());
    EXPECT_TRUE(fs::exists(dir_ / "t.tclr"));
    EXPECT_EQ(1, deleteColorFileByName("loose.znclr"));
    EXPECT_FALSE(fs::exists(dir_ / "loose.znclr"));
}
