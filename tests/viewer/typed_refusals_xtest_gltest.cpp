// Questions and refusals in the menu window's status box, the way a user meets them through
// the real X server (XTest): a value typed into a menu field and refused by its command stays
// readable after the action ends, with the field showing the value still in effect, not the
// one refused; the answer line of a question of two lines leaves both lines readable; and
// a capture file or an image name that cannot be written (a name with a blank among them) is
// said and stays said, and so does a Z contour interval too fine for the contours on show,
// which is replaced by a fitted one, and what OUTPUT's image size button says.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/gl_window_fixture.h"
#include "support/list_windows.h"
#include "support/menu_windows.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/image_output.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

using testsupport::XTestDriver;

namespace {

constexpr int kViewMenu = 2, kOutputMenu = 9;

class TypedRefusalsXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        savedSettings_ = gModelSettings;
        savedFormat_ = gDisplaySettings.outputformat;
        savedOutput_ = gOutputSettings;
        testsupport::openMenuSystem();
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        initMenu(0, 0);
        testsupport::drainMessages();
    }
    void TearDown() override {
        gModelSettings = savedSettings_;
        gDisplaySettings.outputformat = savedFormat_;
        gOutputSettings = savedOutput_;
        testsupport::closeMenusAndViewerWindows();
    }

    // Shows the menu built afresh.
    void show(int menu) { ASSERT_TRUE(testsupport::showMenuAfresh(menu)); }
    // Clicks the value box of the field its builder places at (builderX, builderY) (menu
    // window at (970, 0), design y counted up from the bottom), waits for the prompt and
    // types the answer followed by Return, while the main loop takes the events.
    void typeIntoField(int builderX, int builderY, const std::string& answer) {
        testsupport::runMainLoopWithUser([&] {
            user.moveTo(970 + builderX + 10, 1024 - (builderY + 8));
            user.click(1);
            ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText() == kDefaultFieldPrompt; },
                                               testsupport::kStepWaitMs));
            testsupport::typeText(user, answer + "\r");
        });
    }
    // Pixels of the status box (design 978..1272 x 868..992, at the screen's top right) in
    // the message colour (110, 0, 0): the refusal's text as the user sees it.
    // Only rows above lastRow (screen rows, top-down) are counted when it is given.
    int messagePixelsOnScreen(int lastRow = 1 << 30) {
        const int top = 34, height = 120, width = 290;
        const std::vector<unsigned> pixels = user.readScreen(980, top, width, height);
        int count = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (top + static_cast<int>(i) / width >= lastRow) break;
            const unsigned p = pixels[i];
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (r > 80 && r < 150 && g < 30 && b < 30) ++count;
        }
        return count;
    }
    // The top screen row of the answer line's green caret in the status box; -1 when none.
    int caretTopOnScreen() {
        const int top = 34, height = 120, width = 290;
        const std::vector<unsigned> pixels = user.readScreen(980, top, width, height);
        for (size_t i = 0; i < pixels.size(); ++i)
            if ((pixels[i] & 0xffffff) == 0x00ff00) return top + static_cast<int>(i) / width;
        return -1;
    }
    // What a question shows in the status box: its pixels drawn on their own, those above the
    // answer line's band while it is asked, and the caret's top screen row (-1 when none).
    struct QuestionOnScreen {
        int whole = 0, aboveAnswerLine = -1, caret = -1;
    };
    // Shows the question alone on OUTPUT, then asks it through `ask` while a second thread
    // reads the screen once the answer line is drawn and types the answer and Return.
    QuestionOnScreen askAndAnswer(const std::string& question, const std::string& typed,
                                  const std::function<void()>& ask) {
        QuestionOnScreen seen;
        show(kOutputMenu);
        showPrompt(1, question);
        seen.whole = messagePixelsOnScreen();
        show(kOutputMenu);
        testsupport::UserThread hand([&] {
            ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessageText() == question; }, testsupport::kStepWaitMs));
            testsupport::waitUntil([&] { return (seen.caret = caretTopOnScreen()) >= 0; }, testsupport::kStepWaitMs);
            // The answer line's band starts two rows above its caret.
            if (seen.caret >= 0) seen.aboveAnswerLine = messagePixelsOnScreen(seen.caret - 2);
            user.moveTo(1100, 500);
            for (char c : typed) user.tapKey(std::string(1, c).c_str());
            user.tapKey("Return");
        });
        ask();
        hand.join();
        return seen;
    }
    // Print Screen over the model window with OUTPUT on show (SGI format: no converter
    // needed), then the image name typed at its question, while the main loop runs.
    void printScreenAndType(const std::string& typed) {
        printScreenAndTypeBy([&] { testsupport::typeText(user, typed + "\r"); });
    }
    // The same, with the keys of the name (Return included) pressed by typeName.
    void printScreenAndTypeBy(const std::function<void()>& typeName) {
        const std::string question = "Please enter image file name~to save, then press <return>:";
        gDisplaySettings.outputformat = 78;
        gOutputSettings = OutputSettings();
        show(kOutputMenu);
        testsupport::runMainLoopWithUser([&] {
            user.moveTo(300, 250);
            user.focusWindowAt(300, 250);
            ASSERT_TRUE(user.tapKey("Print"));
            ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessageText() == question; }, testsupport::kStepWaitMs));
            typeName();
        });
    }
    // CAPTURE's " Specify capture file" clicked (the radio's diamond, left of and below its
    // builder's place), then the name typed at its question.
    void specifyCaptureFileAndType(const std::string& typed) {
        constexpr int kCaptureMenu = 6;
        const std::string question = "Enter capture file name,~then press <return>:";
        show(kCaptureMenu);
        testsupport::runMainLoopWithUser([&] {
            user.moveTo(970 + 39 - 9, 1024 - (722 - 10));
            user.click(1);
            ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessageText() == question; }, testsupport::kStepWaitMs));
            testsupport::typeText(user, typed + "\r");
        });
    }
    // The text the menu's field of that label shows; "" without one.
    static std::string fieldTextByLabel(int menu, const std::string& label) {
        for (int i = 0; i < gMenuCounts[menu].fields; ++i) {
            const MenuValueField& field = gMenuPanels[menu].fields[i];
            if (field.label == label) return field.shownText;
        }
        return "";
    }

    XTestDriver user;
    ModelDependentSettings savedSettings_;
    OutputSettings savedOutput_;
    int savedFormat_ = 0;
};

}  // namespace

TEST_F(TypedRefusalsXTest, ARefusedZExaggerationStaysInTheStatusBoxWithTheFieldPutBack) {
    setZExaggeration(2.0f);
    show(kViewMenu);
    const std::string kept = fieldTextByLabel(kViewMenu, " Z exaggeration");
    ASSERT_FALSE(kept.empty());
    typeIntoField(22, 454, "-5");
    EXPECT_FLOAT_EQ(2.0f, gModelBounds.zExaggeration);
    EXPECT_EQ(kept, fieldTextByLabel(kViewMenu, " Z exaggeration"));
    EXPECT_EQ("Z exaggeration must be~greater than 0.0!", shownMessageText());
    EXPECT_GT(messagePixelsOnScreen(), 50) << "the refusal must still be readable once the action is over";
}

TEST_F(TypedRefusalsXTest, ARefusedJpegQualityLeavesTheQualityInEffectInTheField) {
    gDisplaySettings.outputformat = 57;
    gModelSettings.outputquality = 75;
    show(kOutputMenu);
    ASSERT_EQ("75", fieldTextByLabel(kOutputMenu, " JPEG quality"));
    struct Case {
        const char* typed;
        int quality;
        const char* shown;
    };
    const Case cases[] = {{"500", 75, "75"}, {"24", 75, "75"}, {"90", 90, "90"}, {"96", 90, "90"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clearMessages();
        typeIntoField(22, 490, c.typed);
        EXPECT_EQ(c.quality, gModelSettings.outputquality);
        EXPECT_EQ(c.shown, fieldTextByLabel(kOutputMenu, " JPEG quality"));
    }
    EXPECT_EQ("Error: Please enter value~between 25 (worst) and~95 (best)!", shownMessageText());
    EXPECT_GT(messagePixelsOnScreen(), 50);
}

TEST_F(TypedRefusalsXTest, TheAnswerLineOfATwoLineQuestionLeavesBothLinesReadable) {
    // OUTPUT's image name, asked when " Send output" writes an SGI image (no converter needed).
    const std::string question = "Please enter image file name~to save, then press <return>:";
    gDisplaySettings.outputformat = 78;
    gOutputSettings = OutputSettings();
    const QuestionOnScreen seen = askAndAnswer(question, "", [] { outputImage(); });
    ASSERT_GT(seen.whole, 200) << "the question's two lines on their own";
    ASSERT_GE(seen.caret, 0) << "the answer line was drawn";
    EXPECT_EQ(seen.whole, seen.aboveAnswerLine) << "every pixel of the question stands above the answer line";
    EXPECT_EQ("Output file cancelled", shownMessageText());
    EXPECT_GT(messagePixelsOnScreen(), 50) << "the cancel must be readable once the output is over";
}

// The longest questions the program asks on the prompt line have four lines (the draping
// questions, the 3D grid's shared levels): the answer line goes under the last line's
// descenders ("(y/n) [y] >"), so that every pixel of the question stays in sight.
TEST_F(TypedRefusalsXTest, TheAnswerLineOfAFourLineQuestionLeavesEveryLineWhole) {
    const std::string question =
        "Warning: Image draping must~be disabled before draping~annotation. Disable image?~(y/n) [y] >";
    std::string answer;
    int answered = 0;
    const QuestionOnScreen seen = askAndAnswer(question, "y", [&] {
        answered = promptText(question.c_str(), 0, promptLineY(question.c_str()), kMenuWindowId, nullptr, 1, &answer);
    });
    ASSERT_GT(seen.whole, 400) << "the question's four lines on their own";
    ASSERT_GE(seen.caret, 0) << "the answer line was drawn";
    EXPECT_EQ(seen.whole, seen.aboveAnswerLine) << "every pixel of the question stands above the answer line";
    EXPECT_TRUE(answered);
    EXPECT_EQ("y", answer);
    EXPECT_LT(seen.caret + 20, 1024 - 868) << "the answer line stays inside the status box";
}

// What a button's command says stays on show once the press is over, in place of the
// button's done message: CAPTURE's " Save VRML 1.0 file" (done message " ") clicked and a
// name typed says where the scene was saved. A button whose command says nothing still shows
// its done message: ANIMATION's " Y" (every element enabled, as SV_DISABLE_SENSITIVITY makes
// them).
TEST_F(TypedRefusalsXTest, WhatAButtonsCommandSaysStaysInPlaceOfItsDoneMessage) {
    constexpr int kCaptureMenu = 6, kAnimationMenu = 13;
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    setenv("SV_DISABLE_SENSITIVITY", "1", 1);
    const GridAnimation savedAnimation = gAnimation;
    struct Press {
        const char* what;
        int menu;
        int x, y;             // the builder's place of the element (its box's right edge and top)
        const char* typed;    // answered to the question it asks, or null
        const char* said;     // what the status box shows after the press (its start)
    };
    const Press presses[] = {
        {"the VRML scene saved", kCaptureMenu, 55 - 17, 247 - 10, "scene\r", "VRML saved to~\"scene.wrl"},
        {"the Y axis of the sweep chosen", kAnimationMenu, 142 - 9, 415 - 10, nullptr, "Y grid slice animation set"},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.what);
        show(press.menu);
        clearMessages();
        testsupport::runMainLoopWithUser([&] {
            user.moveTo(970 + press.x, 1024 - press.y);
            user.click(1);
            if (press.typed == nullptr) return;
            ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText().rfind("Please enter VRML", 0) == 0; },
                                               testsupport::kStepWaitMs));
            testsupport::typeText(user, press.typed);
        });
        EXPECT_EQ(0u, shownMessageText().rfind(press.said, 0)) << shownMessageText();
        EXPECT_GT(messagePixelsOnScreen(), 50) << "the message must be readable once the press is over";
    }
    gAnimation = savedAnimation;
    unsetenv("SV_DISABLE_SENSITIVITY");
    std::filesystem::current_path(start);
}

// A write that no answer could let through is refused before the overwrite question, saying
// what the target is: CAPTURE's VRML scene over another user's file in a sticky folder (when
// the test may give a file away), and OUTPUT's image onto a folder. Over the user's own file
// in the same sticky folder the question is still asked, and a yes saves.
TEST_F(TypedRefusalsXTest, AWriteNoAnswerCouldLetThroughIsRefusedBeforeTheOverwriteQuestion) {
    constexpr int kCaptureMenu = 6;
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    std::filesystem::create_directories("shared");
    std::filesystem::permissions("shared", static_cast<std::filesystem::perms>(01777));
    std::filesystem::create_directories("shot.rgb");
    const bool othersFile = geteuid() == 0;
    for (const char* name : {"shared/theirs.wrl", "shared/theirs.wrl.gz", "shared/mine.wrl", "shared/mine.wrl.gz"}) {
        std::ofstream(name) << "#VRML V1.0 ascii\n";
        if (othersFile && std::string(name).find("theirs") != std::string::npos) {
            ASSERT_EQ(chown(name, 65534, 65534), 0);
        }
    }
    struct Write {
        const char* what;
        int menu;             // the menu on show
        const char* typed;    // the name typed at the question
        const char* said;     // what the status box shows at the end (its start), then what follows
        const char* saidToo;
        bool asked;           // the overwrite question is asked (and answered yes)
    };
    std::vector<Write> writes = {
        {"an image onto a folder", kOutputMenu, "shot", "Error: \"shot.rgb\" is~a folder", "it cannot be written.", false},
        {"a scene over the user's own file in a sticky folder", kCaptureMenu, "shared/mine", "VRML saved to~\"mine.wrl",
         "", true},
    };
    if (othersFile) {
        writes.push_back({"a scene over another user's file in a sticky folder", kCaptureMenu, "shared/theirs",
                          "Error: \"theirs.wrl", "another user's file", false});
    }
    gDisplaySettings.outputformat = 78;
    gOutputSettings = OutputSettings();
    for (const Write& write : writes) {
        SCOPED_TRACE(write.what);
        show(write.menu);
        clearMessages();
        bool asked = false;
        testsupport::runMainLoopWithUser([&] {
            if (write.menu == kOutputMenu) {
                user.moveTo(300, 250);
                user.focusWindowAt(300, 250);
                ASSERT_TRUE(user.tapKey("Print"));
            } else {
                user.moveTo(970 + 55 - 17, 1024 - (247 - 10));
                user.click(1);
            }
            ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText().rfind("Please enter", 0) == 0; },
                                               testsupport::kStepWaitMs));
            testsupport::typeText(user, std::string(write.typed) + "\r");
            // The question, or the end of the write.
            ASSERT_TRUE(testsupport::waitUntil(
                [] {
                    const std::string shown = shownMessageText();
                    return shown.find("wish to overwrite") != std::string::npos || shown.rfind("Error:", 0) == 0 ||
                           shown.rfind("VRML saved", 0) == 0;
                },
                testsupport::kStepWaitMs));
            asked = shownMessageText().find("wish to overwrite") != std::string::npos;
            if (asked) testsupport::typeText(user, "y\r");
        });
        EXPECT_EQ(write.asked, asked);
        const std::string shown = shownMessageText();
        EXPECT_EQ(0u, shown.rfind(write.said, 0)) << shown;
        EXPECT_NE(shown.find(write.saidToo), std::string::npos) << shown;
        EXPECT_GT(messagePixelsOnScreen(), 50) << "the message must be readable once the write is over";
    }
    for (const char* name : {"shared/theirs.wrl", "shared/theirs.wrl.gz"}) {
        std::ifstream in(name);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ("#VRML V1.0 ascii", first) << name << " was written over";
    }
    std::filesystem::current_path(start);
}

TEST_F(TypedRefusalsXTest, ACaptureFileThatCannotBeWrittenIsSaidAndStaysSaid) {
    specifyCaptureFileAndType("/no-such-directory/cap.txt");
    EXPECT_EQ("Error: Directory~\"/no-such-directory\"~does not exist.", shownMessageText());
    EXPECT_GT(messagePixelsOnScreen(), 50) << "the error must still be readable once the action is over";
}

// Print Screen over the model window, then a name in a directory that does not exist: the
// refusal names the missing directory instead of blaming a permission, and nothing is written.
TEST_F(TypedRefusalsXTest, PrintScreenIntoAMissingDirectorySaysTheDirectoryIsMissing) {
    printScreenAndType("/nonexistent/o3");
    EXPECT_EQ("Error: Directory~\"/nonexistent\"~does not exist.", shownMessageText());
    EXPECT_GT(messagePixelsOnScreen(), 50) << "the error must still be readable once the action is over";
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/o3.rgb"));
}

// The capture file's and the image's names are taken whole, blanks and all: a folder with a
// blank that is not there is said to be missing, as any other, not taken for a cancelled
// answer.
TEST_F(TypedRefusalsXTest, ANameWithABlankInAMissingFolderSaysTheFolderIsMissing) {
    const std::string missing = "Error: Directory~\"/no such folder\"~does not exist.";
    specifyCaptureFileAndType("/no such folder/my cap.txt");
    EXPECT_EQ(missing, shownMessageText()) << "the capture file";
    printScreenAndType("/no such folder/my shot");
    EXPECT_EQ(missing, shownMessageText()) << "the image";
}

TEST_F(TypedRefusalsXTest, AZContourIntervalTooFineIsFittedAndSaysSo) {
    constexpr int kZoneMenu = 3;
    const FacesDisplaySettings savedFaces = gFacesDisplaySettings;
    const ZoneSwitches savedZones = gZoneSwitches;
    // The fields stand greyed without a faces model; the environment switch opens them.
    setenv("SV_DISABLE_SENSITIVITY", "", 1);
    gFacesDisplaySettings.contourMin = -50.0;
    gFacesDisplaySettings.contourMax = 50.0;
    gFacesDisplaySettings.contourInterval = 10.0;
    gZoneSwitches.zoneContours[0] = 1;  // the contours are on show: the field redraws the model
    show(kZoneMenu);
    clearMessages();
    typeIntoField(22, 432, "0.5");
    unsetenv("SV_DISABLE_SENSITIVITY");
    const double fitted = gFacesDisplaySettings.contourInterval;
    gFacesDisplaySettings = savedFaces;
    gZoneSwitches = savedZones;
    EXPECT_NEAR(100.0 / 62.9, fitted, 1e-6);
    EXPECT_EQ("Error: Number of contours~exceeds 64! Contour interval~calculated.", shownMessageText());
    EXPECT_GT(messagePixelsOnScreen(), 50) << "the reason for the new interval must be readable";
}

// " Specify image size" clicked and answered: what it says stays said when the button's
// action ends (the button's own blank done message must not replace it): the size chosen, a
// size question left unanswered, and the refusal while a partial image is set.
TEST_F(TypedRefusalsXTest, WhatTheImageSizeButtonSaysStaysSaid) {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    struct Case {
        int partial;
        int row;  // clicked in the list; -1 without a list
        const char* expected;
    };
    const std::string actual = "Actual window size will be~used for image size,~currently " +
                               std::to_string(main.width) + " x " + std::to_string(main.height) + ".";
    const Case cases[] = {
        {0, 0, actual.c_str()},
        {0, 2, "Image sizing cancelled."},  // "    User defined", its width question answered empty
        {1, -1, "First select \"Entire image\"~for \"Image Extent\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        gOutputSettings = OutputSettings();
        gOutputSettings.partial = c.partial;
        show(kOutputMenu);
        clearMessages();
        testsupport::runMainLoopWithUser([&] {
            user.moveTo(970 + 55 - 17, 1024 - (599 - 10));  // the button's key box
            user.click(1);
            if (c.row < 0) return;
            const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
            ASSERT_NE(0UL, box.id);
            testsupport::clickPopupRow(user, box, 5, c.row);
            if (c.row != 2) return;
            ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText() == "Please enter desired~image width:"; },
                                               testsupport::kStepWaitMs));
            testsupport::typeText(user, "\r");
        });
        EXPECT_EQ(c.expected, shownMessageText());
        EXPECT_GT(messagePixelsOnScreen(), 50) << "what the button said must still be readable once its action is over";
    }
}

// The status box as the screen shows it (design 978..1272 x 868..992 inside its frame, at the
// screen's top right), pixel by pixel.
static std::vector<unsigned> statusBoxOnScreen(XTestDriver& user) { return user.readScreen(980, 34, 290, 120); }

// Print Screen and a name in a folder that is not there, of 600 accented letters (1,200
// bytes of UTF-8, beyond the 999 a message holds in bytes but not in letters): the refusal the
// Print key's action leaves on the status box, drawn again after the key's redraw, is the
// whole message, as it is drawn when shown at once.
TEST_F(TypedRefusalsXTest, ALongAccentedRefusalIsDrawnWholeAfterTheKeysRedraw) {
    std::string folder = "/nonexistent/";
    for (int i = 0; i < 600; ++i) folder += "\xc3\xa9";
    printScreenAndTypeBy([&] {
        testsupport::typeText(user, "/nonexistent/");
        for (int i = 0; i < 600; ++i) user.tapKey("eacute");
        testsupport::typeText(user, "/shot\r");
    });
    const std::vector<unsigned> left = statusBoxOnScreen(user);
    const std::string refusal = "Error: Directory~\"" + folder + "\"~does not exist.";
    showMessageBox(refusal, 1);
    EXPECT_EQ(left, statusBoxOnScreen(user)) << "the box after the action holds the whole refusal";
    EXPECT_GT(messagePixelsOnScreen(), 300);
}

// A refusal too long for its line is cut in its middle: its start (what was refused) and its
// end (the end of the name) both stand. Two names of a missing folder that differ only in
// their middle letters leave the same status box after Print Screen; two that differ in their
// first letters, or in their last, do not.
TEST_F(TypedRefusalsXTest, ALongRefusalKeepsItsStartAndItsEndOnTheStatusBox) {
    const std::string half(60, 'm');
    const std::string names[4] = {"/nowhere-a" + half + "x" + half + "-tail-one/shot",
                                  "/nowhere-a" + half + "y" + half + "-tail-one/shot",
                                  "/nowhere-b" + half + "x" + half + "-tail-one/shot",
                                  "/nowhere-a" + half + "x" + half + "-tail-two/shot"};
    std::vector<unsigned> boxes[4];
    for (int i = 0; i < 4; ++i) {
        clearMessages();
        printScreenAndType(names[i]);
        ASSERT_EQ(0u, shownMessageText().rfind("Error: Directory", 0)) << shownMessageText();
        boxes[i] = statusBoxOnScreen(user);
    }
    EXPECT_GT(messagePixelsOnScreen(), 300);
    EXPECT_EQ(boxes[0], boxes[1]) << "the middles, which differ, are cut away";
    EXPECT_NE(boxes[0], boxes[2]) << "the starts, which differ, are shown";
    EXPECT_NE(boxes[0], boxes[3]) << "the ends of the names, which differ, are shown";

    // A pipe whose name (84 letters and TAIL) is too long for its line: the end of the name and
    // the word after it stand. The box left by Print Screen is the refusal drawn at once, and
    // not the one drawn with another last word.
    testsupport::ScratchDir dir;
    std::string name;
    for (int i = 0; i < 84; ++i) name += static_cast<char>('a' + i % 10);
    const std::string pipe = dir.file(name + "TAIL.rgb");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    clearMessages();
    printScreenAndType(dir.file(name + "TAIL"));
    const std::string refusal = shownMessageText();
    const size_t is = refusal.find("TAIL.rgb\" is~");
    ASSERT_NE(std::string::npos, is) << refusal;
    const std::vector<unsigned> left = statusBoxOnScreen(user);
    std::string otherWord = refusal;
    otherWord.replace(is + 10, 2, "IS");
    showMessageBox(otherWord, 1);
    EXPECT_NE(left, statusBoxOnScreen(user)) << "the word after the name is not on show";
    showMessageBox(refusal, 1);
    EXPECT_EQ(left, statusBoxOnScreen(user));
}
