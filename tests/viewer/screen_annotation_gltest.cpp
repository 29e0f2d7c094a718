// Screen annotation and the window titles over a loaded model, read back from the X screen:
// shapes and texts of a .sann file at their pixels, centring after a resize, the titles'
// rows, the background and foreground colours on the window and the titles; and what a
// user does with the real pointer and keyboard (XTest): typing a title in place (and
// through " Edit titles", which erases the title and says what to type), dragging a title's
// box, dragging annotation items as their own outlines, and choosing "   Bottom" in the
// "Annotation Display" pop-up.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "annotation/annotation_device.h"
#include "platform/window.h"
#include "loaded_viewer.h"
#include "support/list_windows.h"
#include "support/one_press.h"
#include "support/run_program.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/annotation_writer.h"
#include "viewer/color_editor/color_commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/startup.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"

using namespace loading_test;

namespace {

bool near(unsigned pixel, unsigned colour, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>(pixel >> shift & 0xFF), b = static_cast<int>(colour >> shift & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

class ScreenAnnotationTest : public LoadedViewerTest {
protected:
    void SetUp() override {
        LoadedViewerTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        installScreenAnnotation();
        installPlanarAnnotation();
    }
    void TearDown() override {
        freeScreenAnnotation();
        clearPlanarAnnotation();
        gSceneLayers = SceneLayers();
        gDisplaySettings = DisplaySettings();
        LoadedViewerTest::TearDown();
    }

    // The main window as the screen shows it; pixel (x, y) with y counted up.
    void readWindow() { screen = user.readScreen(kMainLeft, kMainTop, kMainWidth, kMainHeight); }
    unsigned at(int x, int y) const { return screen[static_cast<size_t>(kMainHeight - 1 - y) * kMainWidth + x]; }
    // Pixels near the colour in the rectangle, cut to the window.
    int countNear(int x0, int y0, int x1, int y1, unsigned colour, int tolerance) const {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, kMainWidth - 1);
        y1 = std::min(y1, kMainHeight - 1);
        int count = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) count += near(at(x, y), colour, tolerance) ? 1 : 0;
        }
        return count;
    }
    // Draws the windows and waits until the screen shows the colour at the window point.
    bool showsAt(int x, int y, unsigned colour) {
        redrawModelWindows(-1);
        return testsupport::waitUntil(
            [&] {
                readWindow();
                return !screen.empty() && near(at(x, y), colour, 30);
            },
            5000);
    }

    std::string writeText(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path) << text;
        return path;
    }

    // " Save screen annotation" as the user answers it: the name typed at the prompt line,
    // then, when answer is not empty, that answer to the overwrite question.
    void saveScreenAnnotationAs(const std::string& typed, const std::string& answer = "") {
        testsupport::UserThread typing([&] {
            ASSERT_TRUE(testsupport::waitUntil(
                [] { return shownMessageText() == "Please enter .sann file name~to save, then press <return>:"; },
                testsupport::kStepWaitMs))
                << "asked instead: " << shownMessageText();
            user.focusWindowAt(kMainLeft + 400, kMainTop + 300);
            testsupport::typeText(user, typed + "\r");
            if (answer.empty()) return;
            ASSERT_TRUE(testsupport::waitUntil(
                [] { return shownMessageText().find("wish to overwrite?") != std::string::npos; },
                testsupport::kStepWaitMs))
                << "asked instead: " << shownMessageText();
            testsupport::typeText(user, answer + "\r");
        });
        onSaveScreenAnnotation();
        typing.join();
    }

    testsupport::XTestDriver user;
    std::vector<unsigned> screen;
};

TEST_F(ScreenAnnotationTest, ShapesAndTextsDrawAtTheirPixels) {
    const std::string path = writeText("marks.sann",
                                       "rgbcolor 255 0 0\nrectanglefill 20 20 60 60\n"
                                       "rgbcolor 0 255 0\ncirclefill 150 40 15\n"
                                       "rgbcolor 0 0 255\nlinewidth 3\nline 200 30 300 30\n"
                                       "rgbcolor 255 255 0\ntxtpos 400 30\ntxtstr \"HELLO\"\n");
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 79, 1), kSecondaryLoaded);
    ASSERT_EQ(gDisplaySettings.screenann, 1);
    ASSERT_TRUE(showsAt(40, 40, 0xFF0000)) << "the filled rectangle";
    EXPECT_TRUE(near(at(150, 40), 0x00FF00, 30)) << "the disk's centre";
    EXPECT_TRUE(near(at(150, 52), 0x00FF00, 30)) << "inside its radius";
    EXPECT_FALSE(near(at(150, 60), 0x00FF00, 30)) << "outside it";
    EXPECT_EQ(countNear(250, 26, 250, 34, 0x0000FF, 30), 3) << "a line 3 pixels wide";
    EXPECT_GT(countNear(398, 28, 470, 48, 0xFFFF00, 40), 20) << "the text's ink";
    // The switch off: gone.
    gDisplaySettings.screenann = 0;
    ASSERT_TRUE(showsAt(40, 40, 0x000000) || !near(at(40, 40), 0xFF0000, 30));
    EXPECT_FALSE(near(at(40, 40), 0xFF0000, 30));
}

TEST_F(ScreenAnnotationTest, ACentredTextIsCentredAgainAfterAResize) {
    const std::string path = writeText("centre.sann", "txtxcenter 1\ntxtpos 0 500\ntxtstr \"A centred heading\"\n");
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 79, 1), kSecondaryLoaded);
    centerScreenAnnotationTexts();
    const ScreenText& text = gScreenAnnotation.items.at(0).text;
    auto expected = [&](int width) {
        const int w = measureTextInFont(text.fontNumber, text.text);
        return static_cast<int>((width - static_cast<int>(w / gScreenScaleX)) * 0.5 / gScreenScaleX);
    };
    EXPECT_EQ(text.x, expected(kMainWidth));
    WindowRecord& record = *getWindowRecord(kMainWindowId);
    record.width = 500;
    placeMainWindow();
    EXPECT_EQ(text.x, expected(500));
    EXPECT_NE(expected(500), expected(kMainWidth));
}

TEST_F(ScreenAnnotationTest, TitlesSitAtTheirRowsAndABlankOneHidesItsBox) {
    setMainAndSubTitles(1, 1, "Main title", "Sub title");
    const double sy = kMainHeight / 1024.0;
    const int mainRow = static_cast<int>(kMainHeight - (1024 - 991) * sy);
    const int subRow = static_cast<int>(kMainHeight - (1024 - 947) * sy);
    // The rows scale with the window, the font does not: each title stands at its scaled row,
    // or lower just as far as keeps it whole under the window's top edge and under the main
    // title.
    EXPECT_LE(gTitles[0].y1, kMainHeight - 3) << "the main title's box inside the window";
    EXPECT_TRUE(gTitles[0].y == mainRow || gTitles[0].y1 == kMainHeight - 3) << gTitles[0].y;
    EXPECT_LT(gTitles[1].y1, gTitles[0].y0) << "the sub title's box under the main title's";
    EXPECT_TRUE(gTitles[1].y == subRow || gTitles[1].y1 == gTitles[0].y0 - 1) << gTitles[1].y;
    EXPECT_EQ(gOverlayBoxes[kBoxMainTitle].visible, 1);
    // White text on the background's black box, inside the box.
    const OverlayBox& box = gOverlayBoxes[kBoxMainTitle];
    redrawModelWindows(-1);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            readWindow();
            return !screen.empty() && countNear(box.x, box.y, box.x + box.width, box.y + box.height, 0xFFFFFF, 40) > 20;
        },
        5000));
    EXPECT_EQ(setMainAndSubTitles(1, 0, "   ", ""), 1);
    EXPECT_EQ(gOverlayBoxes[kBoxMainTitle].visible, 0);
    setMainAndSubTitles(1, 0, std::string(400, 'W'), "");
    EXPECT_EQ(gTitles[0].x, 1) << "a centred title wider than the window";
}

// The main window placed at heights from the screen's down to a quarter of it: at the
// screen's height the titles keep their rows 991 and 947; in lower windows, whose scaled rows
// leave less room than the screen-sized font needs, the main title stays whole under the top
// edge and the sub title's box does not cover it.
TEST_F(ScreenAnnotationTest, TitlesOfAnyWindowHeightStandWholeAndApart) {
    const std::string savedMain = gModelTitle, savedSub = gModelSubTitle;
    gModelTitle = "Demo reservoir model";
    gModelSubTitle = "Four zones, two fault blocks";
    WindowRecord& record = *getWindowRecord(kMainWindowId);
    for (int height : {1024, 768, 600, 480, 240}) {
        record.height = height;
        placeMainWindow();
        ASSERT_EQ(height, getWindowRecord(kMainWindowId)->height);
        EXPECT_LE(gTitles[0].y1, height - 3) << height << " rows: the main title's box inside the window";
        EXPECT_GT(gTitles[0].y0, 0) << height << " rows";
        EXPECT_LT(gTitles[1].y1, gTitles[0].y0) << height << " rows: the sub title's box under the main title's";
        if (height == 1024) {
            EXPECT_EQ(991, gTitles[0].y);
            EXPECT_EQ(947, gTitles[1].y);
        }
    }
    record.height = kMainHeight;
    gModelTitle = savedMain;
    gModelSubTitle = savedSub;
    placeMainWindow();
}

// Titles read from a view in a window lower than the screen (the writer's lines with their
// "default" places, and the two keywords alone, as -v gives them), then the window resized
// by the window system: each time the main title stands whole under the top edge, the sub
// title's box under the main title's, both centred on the window's width.
TEST_F(ScreenAnnotationTest, TitlesFromAViewStandWholeAndApartInAShortWindowAndAfterAResize) {
    const std::string savedMain = gModelTitle, savedSub = gModelSubTitle;
    auto resize = [&](int width, int height) {
        platformSetClientRect(getWindowHandle(kMainWindowId), kMainLeft, kMainTop, width, height);
        return testsupport::waitUntil(
            [&] {
                testsupport::drainMessages();
                const WindowRecord& record = *getWindowRecord(kMainWindowId);
                return record.width == width && record.height == height;
            },
            5000);
    };
    auto standWholeAndApart = [&](const std::string& where) {
        const WindowRecord& record = *getWindowRecord(kMainWindowId);
        const OverlayBox& main = gOverlayBoxes[kBoxMainTitle];
        const OverlayBox& sub = gOverlayBoxes[kBoxSubTitle];
        for (const OverlayBox* box : {&main, &sub}) {
            const char* which = box == &main ? " main title" : " sub title";
            EXPECT_EQ(box->visible, 1) << where << which;
            EXPECT_GE(box->y, 0) << where << which;
            EXPECT_LE(box->y + box->height, record.height - 1) << where << which << ": whole under the top edge";
            EXPECT_NEAR(box->x + box->width / 2, record.width / 2, 2) << where << which << ": centred";
        }
        EXPECT_LT(sub.y + sub.height, main.y) << where << ": the sub title's box under the main title's";
    };
    const struct {
        const char* name;
        const char* text;
    } views[] = {
        {"written", "maintitle\t\t\"Main title of the view\"\nmaintitlepos\t\tdefault\n"
                    "subtitle\t\t\"Its sub title\"\nsubtitlepos\t\tdefault\n"},
        {"-v", "maintitle \"Main title of the view\"\nsubtitle \"Its sub title\"\n"},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        setMainAndSubTitles(1, 1, "", "");
        ASSERT_TRUE(resize(640, 300));
        const std::string path = writeText("titles.vue", std::string("# Version: 8.0\n\n") + view.text);
        int status = 0;
        readVueFile(path.c_str(), 0, 0, &status);
        ASSERT_EQ(gTitles[0].text, "Main title of the view");
        ASSERT_EQ(gTitles[1].text, "Its sub title");
        standWholeAndApart("640 x 300");
        for (const auto& size : {std::pair<int, int>{900, 700}, {550, 500}}) {
            ASSERT_TRUE(resize(size.first, size.second));
            standWholeAndApart(std::to_string(size.first) + " x " + std::to_string(size.second));
        }
    }
    ASSERT_TRUE(resize(kMainWidth, kMainHeight));
    gModelTitle = savedMain;
    gModelSubTitle = savedSub;
    setMainAndSubTitles(1, 1, savedMain, savedSub);
}

// While a title is typed and after Return the model window shows the whole scene with the
// title, not the title alone over a cleared or stale window: the model's pixels (below the
// titles' rows) stay as they were before the edit, with no redraw asked by anything else.
TEST_F(ScreenAnnotationTest, TheWholeSceneStaysOnShowWhileATitleIsTypedAndAfter) {
    setMainAndSubTitles(1, 1, "Old title", "");
    // Pixels of the scene: all but the background's black, under the titles' rows.
    auto scenePixels = [&] {
        const int rows = kMainHeight - 120;
        return rows * kMainWidth - countNear(0, 0, kMainWidth - 1, rows - 1, 0x000000, 12);
    };
    redrawModelWindows(-1);
    int before = 0;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            readWindow();
            return !screen.empty() && (before = scenePixels()) > 2000;
        },
        5000))
        << "the model is drawn";
    int whileTyping = -1;
    testsupport::UserThread typing([&] {
        user.moveTo(kMainLeft + 400, kMainTop + 300);
        for (const char* key : {"N", "e", "w"}) {
            user.tapKey(key);
            testsupport::XTestDriver::pause(20);
        }
        testsupport::waitUntil(
            [&] {
                readWindow();
                return (whileTyping = scenePixels()) >= before * 9 / 10;
            },
            3000);
        user.tapKey("Return");
    });
    editTitles(0);
    typing.join();
    EXPECT_GE(whileTyping, before * 9 / 10) << "the scene while the title is typed (" << before << " before)";
    int after = -1;
    testsupport::waitUntil(
        [&] {
            readWindow();
            return (after = scenePixels()) >= before * 9 / 10;
        },
        3000);
    EXPECT_GE(after, before * 9 / 10) << "the scene after Return (" << before << " before)";
    EXPECT_EQ(gTitles[0].text, "New");
}

TEST_F(ScreenAnnotationTest, ATitleIsTypedInPlaceWithTheRealKeyboard) {
    testsupport::UserThread typing([&] {
        user.moveTo(kMainLeft + 400, kMainTop + 300);
        for (const char* key : {"T", "o", "p", "x", "BackSpace", "s", "Return"}) {
            user.tapKey(key);
            testsupport::XTestDriver::pause(20);
        }
    });
    editTitles(0);
    typing.join();
    EXPECT_EQ(gTitles[0].text, "Tops");
    EXPECT_EQ(gModelTitle, "Tops");
    const OverlayBox& box = gOverlayBoxes[kBoxMainTitle];
    EXPECT_EQ(box.visible, 1);
    redrawModelWindows(-1);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            readWindow();
            return !screen.empty() && countNear(box.x, box.y, box.x + box.width, box.y + box.height, 0xFFFFFF, 40) > 10;
        },
        5000))
        << "the typed title shows";
}

// SCREEN's " Edit titles": the pop-up names the two titles and a way out; the chosen title
// disappears at once and the prompt line says what the keys now do, until Return.
TEST_F(ScreenAnnotationTest, EditTitlesErasesTheChosenTitleAndSaysWhatToType) {
    setMainAndSubTitles(1, 1, "Old title", "Sub");
    redrawModelWindows(-1);
    const OverlayBox& box = gOverlayBoxes[kBoxMainTitle];
    const int bx0 = box.x, by0 = box.y, bx1 = box.x + box.width, by1 = box.y + box.height;
    const std::string prompt = "Enter main title from~keyboard, then press <return>:";
    int titlePixelsBefore = -1, titlePixelsWhileAsked = -1;
    std::string shownWhileAsked, shownWhileTyping;
    testsupport::ListWindow list;
    testsupport::UserThread hand([&] {
        readWindow();
        titlePixelsBefore = countNear(bx0, by0, bx1, by1, 0xFFFFFF, 40);
        list = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
        if (list.id == 0) return;
        testsupport::clickPopupRow(user, list, 4, 0);  // "Main title"
        testsupport::waitUntil([&] { return (shownWhileAsked = shownMessageText()) == prompt; },
                               testsupport::kStepWaitMs);
        testsupport::waitUntil(
            [&] {
                readWindow();
                return (titlePixelsWhileAsked = countNear(bx0, by0, bx1, by1, 0xFFFFFF, 40)) == 0;
            },
            testsupport::kStepWaitMs);
        user.moveTo(kMainLeft + 400, kMainTop + 300);
        for (const char* key : {"N", "e", "w"}) {
            user.tapKey(key);
            testsupport::XTestDriver::pause(20);
        }
        // The frames the keys drew leave the prompt on show.
        testsupport::waitUntil([&] { return gTitles[0].text == "New"; }, testsupport::kStepWaitMs);
        testsupport::XTestDriver::pause(300);
        shownWhileTyping = shownMessageText();
        user.tapKey("Return");
    });
    onEditTitles();
    hand.join();
    ASSERT_NE(0UL, list.id) << "the pop-up was shown";
    EXPECT_GT(titlePixelsBefore, 10) << "the old title on show at the start";
    EXPECT_EQ(prompt, shownWhileAsked) << "the keys' purpose is said while the title is typed";
    EXPECT_EQ(prompt, shownWhileTyping) << "the keys' purpose is still said after keys were typed";
    EXPECT_EQ(0, titlePixelsWhileAsked) << "the old title is erased as soon as it is chosen";
    EXPECT_EQ("New", gTitles[0].text);
    EXPECT_EQ("Sub", gTitles[1].text);
}

// The background and foreground colours reach the screen: " Reverse black/white" (COLOR)
// turns the window's background white and the titles black, and back; a vue file's
// "bckgrndrgb" is what the window clears to.
TEST_F(ScreenAnnotationTest, BackgroundColoursReachTheWindowAndTheTitles) {
    installSceneHooks();  // as start-up does
    initSceneColorTables();
    setMainAndSubTitles(1, 1, "Title", "Sub");
    const OverlayBox& box = gOverlayBoxes[kBoxMainTitle];
    auto shows = [&](unsigned background, unsigned text) {
        redrawModelWindows(-1);
        return testsupport::waitUntil(
            [&] {
                readWindow();
                return !screen.empty() && near(at(5, kMainHeight / 2), background, 8) &&
                       countNear(box.x, box.y, box.x + box.width, box.y + box.height, text, 40) > 10;
            },
            5000);
    };
    EXPECT_TRUE(shows(0x000000, 0xFFFFFF)) << "white titles on black at the start";
    onReverseBlackWhite(1);
    EXPECT_TRUE(shows(0xFFFFFF, 0x000000)) << "reversed: black titles on white";
    onReverseBlackWhite(0);
    EXPECT_TRUE(shows(0x000000, 0xFFFFFF)) << "back to white on black";

    std::ofstream("colours.vue") << "# Version: 8.0\n\nbckgrndrgb\t\t40 40 90\n";
    int status = 0;
    readVueFile("colours.vue", 0, 0, &status);
    EXPECT_TRUE(shows(0x28285A, 0xFFFFFF)) << "the vue file's background";
    gBackgroundColors = BackgroundColors();
    adjustColorsForBackground();
}

TEST_F(ScreenAnnotationTest, ADraggedTitleBoxTakesItsTitleAlong) {
    setMainAndSubTitles(1, 1, "Dragged title", "Sub");
    redrawModelWindows(-1);
    gMoveMode = 3;  // the middle button drags boxes
    OverlayBox& box = gOverlayBoxes[kBoxMainTitle];
    const int boxX = box.x, boxY = box.y, textX = gTitles[0].x, textY = gTitles[0].y;
    testsupport::gOnePressTaken = false;
    testsupport::UserThread drag([&] {
        const int x = kMainLeft + boxX + 10, y = kMainTop + kMainHeight - (boxY + 5);
        user.moveTo(x, y);
        user.press(2);
        user.glideTo(x - 150, y + 200);
        user.release(2);
    });
    runMainLoop(testsupport::takeOnePress);
    drag.join();
    EXPECT_EQ(box.x, boxX - 150);
    EXPECT_EQ(box.y, boxY - 200);
    EXPECT_EQ(gTitles[0].x, textX - 150);
    EXPECT_EQ(gTitles[0].y, textY - 200);
    EXPECT_EQ(gTitles[0].centred, 0);
}

// Screen-annotation items dragged with the real pointer (the middle button): each is found
// as the user sees it (a line by a press up to 10 pixels of detour off it, a circle by the
// square around it, a text lying over a rectangle before the rectangle, though the file
// names the rectangle first), follows the pointer as its own outline (a rectangle's area, a
// circle's square, the line itself, the text's box), lands moved by the drag, and the menu
// on show is drawn again.
TEST_F(ScreenAnnotationTest, AnnotationItemsAreDraggedAsTheirOwnOutlines) {
    const std::string path = writeText("drag.sann",
                                       "rectangle 20 20 120 80\n"
                                       "circle 200 250 20\n"
                                       "line 300 100 500 100\n"
                                       "rectangle 600 300 800 400\n"
                                       "txtpos 640 340\ntxtstr \"OVERLAP\"\n");
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 79, 1), kSecondaryLoaded);
    ASSERT_EQ(gScreenAnnotation.items.size(), 5u);
    initMenu(0, 0);
    const int dx = 60, dy = 40;
    struct Case {
        const char* what;
        int index;                                // 1-based item
        int pressX, pressY;                       // window pixels, y up; -1: the middle of the text's box
        std::vector<std::pair<int, int>> figure;  // outline points before the move; none: the text's box
    };
    const Case cases[] = {
        {"a rectangle by its area", 1, 110, 70, {{20, 50}, {70, 80}, {120, 30}}},
        {"a circle by a corner of its square", 2, 218, 268, {{180, 250}, {200, 230}, {220, 260}}},
        {"a line pressed 9 pixels off its end", 3, 300, 109, {{400, 100}, {480, 100}}},
        {"a text over a rectangle, before the rectangle", 5, -1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        redrawModelWindows(-1);
        showMenu(0, 0);
        // Texts are measured when drawn: the box is known from here on.
        const ScreenAnnotationItem before = gScreenAnnotation.items[static_cast<size_t>(c.index - 1)];
        const ScreenAnnotationItem under = gScreenAnnotation.items[3];
        const ScreenText& box = before.text;
        const int pressX = c.pressX >= 0 ? c.pressX : (box.x0 + box.x1) / 2;
        const int pressY = c.pressY >= 0 ? c.pressY : (box.y0 + box.y1) / 2;
        std::vector<std::pair<int, int>> figure = c.figure;
        if (figure.empty()) figure = {{box.x0, pressY}, {pressX, box.y1}, {box.x1, pressY}};
        if (c.pressX < 0) {
            ASSERT_GT(box.x1 - box.x0, 20) << "the text's box is measured";
        }
        // The menu window painted over, so that only a redraw of the menu brings it back.
        makeWindowCurrent(kMenuWindowId);
        glDrawBuffer(GL_FRONT);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glDrawBuffer(GL_BACK);
        // The part of the menu window (300 x 900 at the screen's top, 900 in) the screen shows.
        int screenWidth = 0, screenHeight = 0;
        user.screenSize(screenWidth, screenHeight);
        const int menuLeft = 900, menuTop = 0, menuWidth = std::min(300, screenWidth - menuLeft),
                  menuHeight = std::min(900, screenHeight);
        auto menuPainted = [&] {
            const std::vector<unsigned> menu = user.readScreen(menuLeft, menuTop, menuWidth, menuHeight);
            return !menu.empty() && near(menu[static_cast<size_t>(menuHeight / 2) * menuWidth + menuWidth / 2],
                                         0xFF00FF, 10);
        };
        ASSERT_TRUE(testsupport::waitUntil(menuPainted, 5000)) << "the menu window shows the paint";
        gMoveMode = 3;  // the middle button drags
        int figureSeen = 0;
        testsupport::gOnePressTaken = false;
        testsupport::UserThread drag([&] {
            const int x = kMainLeft + pressX, y = kMainTop + kMainHeight - pressY;
            user.moveTo(x, y);
            user.press(2);
            user.glideTo(x + dx, y - dy);
            // The outline at its new place, in the foreground colour on the cleared window.
            testsupport::waitUntil(
                [&] {
                    readWindow();
                    if (screen.empty()) return false;
                    figureSeen = 0;
                    for (const auto& point : figure) {
                        const int px = point.first + dx, py = point.second + dy;
                        figureSeen += countNear(px - 1, py - 1, px + 1, py + 1, 0xFFFFFF, 40) > 0 ? 1 : 0;
                    }
                    return figureSeen == static_cast<int>(figure.size());
                },
                3000);
            user.release(2);
        });
        runMainLoop(testsupport::takeOnePress);
        drag.join();
        EXPECT_EQ(figureSeen, static_cast<int>(figure.size())) << "the item's own outline follows the pointer";
        const ScreenAnnotationItem& after = gScreenAnnotation.items[static_cast<size_t>(c.index - 1)];
        switch (after.kind) {
        case ScreenItemKind::Rectangle:
            EXPECT_EQ(after.rectangle.x0, before.rectangle.x0 + dx);
            EXPECT_EQ(after.rectangle.y1, before.rectangle.y1 + dy);
            break;
        case ScreenItemKind::Circle:
            EXPECT_EQ(after.circle.x, before.circle.x + dx);
            EXPECT_EQ(after.circle.y, before.circle.y + dy);
            EXPECT_EQ(after.circle.radius, before.circle.radius);
            break;
        case ScreenItemKind::Line:
            EXPECT_EQ(after.line.x0, before.line.x0 + dx);
            EXPECT_EQ(after.line.y1, before.line.y1 + dy);
            break;
        case ScreenItemKind::Text:
            EXPECT_EQ(after.text.x, before.text.x + dx);
            EXPECT_EQ(after.text.y, before.text.y + dy);
            break;
        }
        // The rectangle under the text stays where it was.
        EXPECT_EQ(gScreenAnnotation.items[3].rectangle.x0, under.rectangle.x0);
        EXPECT_EQ(gScreenAnnotation.items[3].rectangle.y0, under.rectangle.y0);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !menuPainted(); }, 3000)) << "the menu is drawn again";
    }
}

TEST_F(ScreenAnnotationTest, BottomChosenInThePopupMovesTheSheetBelowTheModel) {
    tools::AnnotationFileBuilder file;
    file.attribute("version_of_attributes", "8.0").line("SRFLNE").point(100, 500).point(900, 500);
    const std::string path = (dir_ / "sheet.ann").string();
    ASSERT_TRUE(file.write(path));
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 14, 1), kSecondaryLoaded);
    ASSERT_EQ(gDisplaySettings.annpos, 0);
    user.moveTo(kMainLeft + 300, kMainTop + 300);
    testsupport::UserThread choose([&] {
        const unsigned long id = user.waitForWindow("Quarry:Pop", 10000);
        int x = 0, y = 0, w = 0, h = 0;
        testsupport::waitUntil([&] { return id != 0 && user.windowGeometry(id, x, y, w, h) && h > 31; }, 10000);
        testsupport::XTestDriver::pause(200);
        const int rowHeight = (h - 31) / 5;
        user.glideTo(x + w / 2, y + 31 + rowHeight + rowHeight / 2);
        user.click(1);
    });
    setPlanarAnnotation();
    choose.join();
    EXPECT_EQ(gDisplaySettings.annpos, 1);
    EXPECT_EQ(gDisplaySettings.annotation, 1);
}

}  // namespace

// SCREEN's " Save screen annotation": the name is typed at the prompt line, ".sann" is added
// and $NAME variables expanded; the annotation then goes by the new name and the file it was
// read from stays as it was. No answer cancels.
TEST_F(ScreenAnnotationTest, SaveScreenAnnotationWritesUnderTheTypedName) {
    const std::string text = "rgbcolor 255 0 0\nrectanglefill 20 20 60 60\n";
    const std::string first = writeText("first.sann", text);
    ASSERT_EQ(loadSecondaryFile(first.c_str(), 79, 1), kSecondaryLoaded);
    setenv("SANNDIR", dir_.c_str(), 1);
    struct Case {
        const char* typed;
        const char* message;
        std::string path;  // the annotation's path afterwards
    };
    const Case cases[] = {
        {"", "Save screen annotation file~cancelled", first},
        {"$SANNDIR/copy", "Saved~\"copy.sann\"", (dir_ / "copy.sann").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        clearMessages();
        saveScreenAnnotationAs(c.typed);
        EXPECT_EQ(c.message, postedMessageText(1));
        EXPECT_EQ(c.path, gScreenAnnotation.path);
    }
    unsetenv("SANNDIR");
    EXPECT_EQ(formatScreenAnnotation(), testsupport::readAll(dir_ / "copy.sann"));
    EXPECT_EQ(text, testsupport::readAll(first)) << "the file read stays as it was";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "$SANNDIR"));
}

// The annotation's own save may write back the file it was read from; a file read before
// and let go (another annotation loaded since) is held by nothing and is written too, after
// the overwrite question. The annotation then follows that file, and lets its own go.
TEST_F(ScreenAnnotationTest, SaveWritesBackItsOwnFileAndAFileLetGo) {
    const std::string first = writeText("first.sann", "rgbcolor 255 0 0\nrectanglefill 20 20 60 60\n");
    const std::string secondText = "rgbcolor 0 255 0\nrectanglefill 30 30 90 90\n";
    const std::string second = writeText("second.sann", secondText);
    ASSERT_EQ(loadSecondaryFile(first.c_str(), 79, 1), kSecondaryLoaded);
    ASSERT_EQ(loadSecondaryFile(second.c_str(), 79, 1), kSecondaryLoaded);
    ASSERT_EQ(second, gScreenAnnotation.path);
    moveScreenAnnotationItem(0, 7, 5);  // an edit to keep
    const std::string edited = formatScreenAnnotation();
    ASSERT_NE(secondText, edited);
    setenv("SANNDIR", dir_.c_str(), 1);
    setAnswerPrompt(promptAnswer);  // the overwrite question at the prompt line, as the program asks it
    struct Case {
        const char* typed;
        const char* message;
        std::string path;  // the annotation's file afterwards
    };
    const Case cases[] = {
        {"$SANNDIR/second", "Saved~\"second.sann\"", second},
        {"$SANNDIR/first", "Saved~\"first.sann\"", first},
        {"$SANNDIR/second", "Saved~\"second.sann\"", second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        clearMessages();
        saveScreenAnnotationAs(c.typed, "y");
        EXPECT_EQ(c.message, postedMessageText(1));
        EXPECT_EQ(c.path, gScreenAnnotation.path);
        EXPECT_EQ(edited, testsupport::readAll(c.path)) << "the file saved holds the annotation";
    }
    setAnswerPrompt(nullptr);
    unsetenv("SANNDIR");
}
