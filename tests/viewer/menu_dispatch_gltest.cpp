// The menu window answering a real pointer and keyboard: a test builder puts every element
// kind into a menu of the real menu window, a user thread drives the X server's pointer and
// keys through XTest, and the main loop's own dispatch takes the events, exactly as in a run.
// Callbacks note what they receive; the screen is read back from the X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/gl_buffers.h"
#include "platform/text_encoding.h"
#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/screen_places.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_system.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

#include <GL/gl.h>

namespace {

constexpr int kTestMenu = 5;

// ---------------------------------------------------------------- what the callbacks saw

struct Calls {
    int press = 0;
    std::string messageDuringPress;
    int pressedInkDuringPress = -1;
    int toggle = 0;
    int slider = 0;
    double sliderValue = 0.0;
    int integer = 0;
    double integerValue = 0.0;
    int stepped = 0;
    double steppedValue = 0.0;
    int dial = 0;
    float dialValue = 0.0f;
    int field = 0;
    std::string fieldText;
    int ctrlQ = 0;
    int keyMain = 0;
    int keyFive = 0;
    int hidden = 0;
    int greyed = 0;
    int ctrlClick = 0;
};
Calls gCalls;
// The main thread's own view of the screen, for reads inside callbacks.
testsupport::XTestDriver* gScreen = nullptr;

// ---------------------------------------------------------------- screen places

// The menu window stands against the screen's right edge (MenuWindowPlace), 310 x 1024
// pixels, on a screen of any size: design point (X, Y) is hit at screen (left + X - 970,
// top + 1024 - Y). What the tests click stands above design row 256, on the screen also when
// it is 768 rows high.
int gMenuLeft = 970, gMenuTop = 0;
int screenX(int x) { return gMenuLeft + x - 970; }
int screenY(int y) { return gMenuTop + 1024 - y; }
// The design x of a screen column of the menu window.
int designX(int column) { return column - gMenuLeft + 970; }

// Pixels of colour (0xRRGGBB, within tolerance) on the screen inside the design rectangle,
// read where the menu projection draws it.
int inkInMenu(testsupport::XTestDriver& driver, int x0, int y0, int x1, int y1, unsigned colour, int tolerance = 12) {
    const int left = gMenuLeft + static_cast<int>(std::floor((x0 - 969.5) * 310.0 / 311.0));
    const int right = gMenuLeft + static_cast<int>(std::floor((x1 - 969.5) * 310.0 / 311.0));
    const int top = gMenuTop + 1023 - static_cast<int>(std::floor((y1 + 0.5) * 1024.0 / 1025.0));
    const int bottom = gMenuTop + 1023 - static_cast<int>(std::floor((y0 + 0.5) * 1024.0 / 1025.0));
    std::vector<unsigned> pixels = driver.readScreen(left, top, right - left + 1, bottom - top + 1);
    int count = 0;
    for (unsigned pixel : pixels) {
        bool near = true;
        for (int shift : {16, 8, 0}) {
            int difference = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
            if (std::abs(difference) > tolerance) near = false;
        }
        count += near ? 1 : 0;
    }
    return count;
}

// The pressed key box's inner shade (70, 70, 70) inside the "Press" button's key box.
constexpr unsigned kPressedShade = 0x464646;
// The help-marked face of set 3.
constexpr unsigned kHelpFace = 0x960014;

// ---------------------------------------------------------------- the test menu

void onPress() {
    ++gCalls.press;
    gCalls.messageDuringPress = shownMessageText();
    if (gScreen != nullptr) gCalls.pressedInkDuringPress = inkInMenu(*gScreen, 991, 819, 1025, 840, kPressedShade);
}
void onToggle(int) { ++gCalls.toggle; }
void onSlider(double value) {
    ++gCalls.slider;
    gCalls.sliderValue = value;
}
void onInteger(double value) {
    ++gCalls.integer;
    gCalls.integerValue = value;
}
void onStepped(double value) {
    ++gCalls.stepped;
    gCalls.steppedValue = value;
}
void onDial(float value) {
    ++gCalls.dial;
    gCalls.dialValue = value;
}
void onField(int, double, const char* text) {
    ++gCalls.field;
    gCalls.fieldText = text != nullptr ? text : "";
}
void onCtrlQ() { ++gCalls.ctrlQ; }
void onKeyMain() { ++gCalls.keyMain; }
void onKeyFive() { ++gCalls.keyFive; }
void onHidden() { ++gCalls.hidden; }
void onGreyed() { ++gCalls.greyed; }
void onCtrlClick() { ++gCalls.ctrlClick; }

int buildTestMenu() {
    constexpr int m = kTestMenu;
    const std::vector<std::string> none;
    menuSetTitle(m, "TEST ( 6 )");
    menuAddButton(m, 55, 840, 63, " Press", "", kMenuKeyNone, 0, 0, "Pressing...", "Pressed.", onPress, 1, 1);
    menuAddToggle(m, 39, 800, 63, " Greyed", "", kMenuKeyNone, 0, 0, 0, "", "", "", "", onToggle, 1, 0);
    // x 1010: a real slider whose values equal its drag offsets, an integer slider, a stepped
    // slider showing its index (base 1) and one showing its value.
    menuAddSlider(m, 40, 720, " Real", 0, 0, 0, 0, 0, 1, 0.0, 218.0, 1.0, 0.0, none, -1, -1, 0, 0, -1, onSlider,
                  "Sliding...", "Slid.", 1, 1);
    menuAddSlider(m, 40, 640, " Integer", 1, 0, 100, 1, 10, 0, 0.0, 0.0, 0.0, 0.0, none, -1, -1, 0, 0, -1, onInteger,
                  "", "", 1, 1);
    menuAddSlider(m, 40, 560, " Index", 0, 0, 0, 0, 0, 1, 0.0, 4.0, 1.0, 0.0, none, 5, 1, 1, 0, 0, onStepped, "", "",
                  1, 1);
    menuAddSlider(m, 40, 480, " Stepped", 0, 0, 0, 0, 0, 1, 0.0, 4.0, 1.0, 0.0, none, 5, 1, 1, 0, 1, onStepped, "",
                  "", 1, 1);
    const char* const compass[4] = {"E", "N", "W", "S"};
    menuAddDial(m, 85, 360, 36, " Dial", compass, 0, 360, 5.0f, 0.0f, onDial, "Turning...", "", 1, 1);
    menuAddValueField(m, 22, 280, 63, " Name", "", kMenuKeyNone, 0, 0, kFieldText, 0, 0.0, "none", onField, 1, 1, 0,
                      1, 1, 1, 1, 0);
    menuAddButton(m, 55, 150, 63, " K here", "K", kMenuKeyShown, 0, 'K', "", "", onKeyFive, 1, 1);
    menuAddButton(m, 0, 0, 0, "", "", kMenuKeyboardOnly, kMenuModCtrl, 'Q', "", "", onCtrlQ, 1, 1);
    menuAddButton(m, 0, 0, 0, "", "", kMenuKeyboardOnly, kMenuModNone, 'H', "", "", onHidden, 1, 1);
    menuAddButton(m, 0, 0, 0, "", "", kMenuKeyboardOnly, kMenuModNone, 'G', "", "", onGreyed, 1, 0);
    return menuAddButton(m, 0, 0, 0, "", "", kMenuKeyboardOnly, kMenuModCtrl, -1, "", "", onCtrlClick, 1, 1);
}

// MAIN, with a second binding of K that the search must reach first; its exit entries are
// left out (a press of Esc must not end the test program).
int buildTestMain() {
    menuSetTitle(0, "MAIN ( 1 )");
    return menuAddButton(0, 55, 47, 63, " K in MAIN", "K", kMenuKeyShown, 0, 'K', "", "", onKeyMain, 1, 1);
}

// ---------------------------------------------------------------- the fixture

class MenuDispatchXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(screen.isOpen()) << screen.error();
        const testsupport::MenuWindowPlace menu(user);
        gMenuLeft = menu.left;
        gMenuTop = menu.top;
        const std::string menuGeometry = menu.geometry().substr(std::string("SV_MENUWIN_GEOM=").size());
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", menuGeometry.c_str()));
        ASSERT_EQ(gMenuWindowGeometry.width, 310);
        ASSERT_EQ(gMenuWindowGeometry.height, 1024);
        resetFonts(1);
        for (int menu = 0; menu < kMenuCount; ++menu) saved_[menu] = gMenuBuilders[menu];
        gMenuBuilders[0] = buildTestMain;
        gMenuBuilders[kTestMenu] = buildTestMenu;
        resetMenuPanelCounters();
        clearMenuSelection();
        setMenuColors();
        connectMenuSystem();
        clearMessages();
        gLastEventCode = -1;
        gTwoButtonMouse = 0;
        initMenu(0, 0);
        initMenu(kTestMenu, 0);
        ASSERT_EQ(showMenu(kTestMenu, 0), 1);
        setEventWindow(kMainWindowId);
        testsupport::drainMessages();
        gCalls = Calls();
        gScreen = &screen;
        beeps_ = platformBeepCount();
    }
    void TearDown() override {
        gScreen = nullptr;
        for (int menu = 0; menu < kMenuCount; ++menu) gMenuBuilders[menu] = saved_[menu];
        setMenuPromptSource(nullptr);
        setAnswerPrompt(nullptr);
        setMenuStatusBoxPainter(nullptr);
        setMenuMessageAreaClearer(nullptr);
        testsupport::closeMenusAndViewerWindows();
    }

    // Runs the main loop while the script acts as the user.
    void runWithUser(const std::function<void()>& script) { testsupport::runMainLoopWithUser(script); }
    // A click of button at design point (x, y) of the menu.
    void clickAt(int x, int y, int button = 1) {
        user.moveTo(screenX(x), screenY(y));
        user.click(button);
    }
    // Types the text key by key ("\b" Backspace, "\r" Return, " " space).
    void type(const std::string& text) { testsupport::typeText(user, text); }
    int beepsSinceStart() const { return platformBeepCount() - beeps_; }

    testsupport::XTestDriver user;
    testsupport::XTestDriver screen;

private:
    MenuBuilder saved_[kMenuCount] = {};
    int beeps_ = 0;
};

const MenuPanel& testPanel() { return gMenuPanels[kTestMenu]; }

}  // namespace

// ---------------------------------------------------------------- buttons and switches

TEST_F(MenuDispatchXTest, AButtonPressesOnceOnItsKeyBoxAndTheMiddleButtonMarksIt) {
    runWithUser([&] {
        clickAt(1060, 830);  // the label
        clickAt(1008, 830);  // the key box
        testsupport::waitUntil([] { return gCalls.press > 0; }, 5000);
        clickAt(1000, 790);  // the greyed toggle
    });
    EXPECT_EQ(gCalls.press, 1);
    EXPECT_EQ(gCalls.messageDuringPress, "Pressing...") << "the busy message while the callback runs";
    EXPECT_GT(gCalls.pressedInkDuringPress, 20) << "the key box drawn pressed during the call";
    EXPECT_EQ(inkInMenu(screen, 991, 819, 1025, 840, kPressedShade), 0) << "raised again afterwards";
    EXPECT_EQ(gCalls.toggle, 0);
    EXPECT_EQ(testPanel().toggles[0].state, 0) << "a greyed toggle ignores clicks";
    EXPECT_EQ(shownMessageText(), "Pressed.") << "the done message stays";

    // The middle button marks the key box for its help page until the next action.
    runWithUser([&] {
        clickAt(1008, 830, 2);
        testsupport::waitUntil([&] { return inkInMenu(screen, 995, 823, 1020, 836, kHelpFace) > 100; }, 5000);
    });
    EXPECT_GT(inkInMenu(screen, 995, 823, 1020, 836, kHelpFace), 100) << "the key box is help-marked";
    EXPECT_EQ(gLastMenuAction.partState, 1);
    EXPECT_EQ(gCalls.press, 1) << "help presses nothing";
    runWithUser([&] { clickAt(1250, 420, 3); });  // empty ground beside the dial
    EXPECT_EQ(inkInMenu(screen, 995, 823, 1020, 836, kHelpFace), 0) << "the next press takes the mark back";
}

// ---------------------------------------------------------------- drags

TEST_F(MenuDispatchXTest, DragsCallBackOnceAfterTheRelease) {
    const MenuSlider& slider = testPanel().sliders[0];
    ASSERT_EQ(slider.x, 1010);
    int releasedAt = 0;
    runWithUser([&] {
        user.moveTo(screenX(1050), screenY(729));
        user.press(1);
        user.glideTo(screenX(1190), screenY(729), 10, 15);
        user.glideTo(screenX(1150), screenY(732), 10, 15);
        int x = 0, y = 0;
        user.pointer(x, y);
        releasedAt = designX(x);
        user.release(1);
    });
    EXPECT_EQ(gCalls.slider, 1) << "one callback, after the release";
    const int offset = releasedAt - (slider.x + 2);
    EXPECT_DOUBLE_EQ(gCalls.sliderValue, 0.0 + (218.0 - 0.0) * offset / 218.0);
    EXPECT_EQ(slider.handlePosition, offset) << "the handle under the pointer";
    EXPECT_EQ(shownMessageText(), "Slid.") << "the done message after the drag";

    // A dial's pointer follows the pointer round its arc.
    const MenuDial& dial = testPanel().dials[0];
    ASSERT_EQ(dial.x, 1055);
    runWithUser([&] {
        user.moveTo(screenX(1075), screenY(360));
        user.press(1);
        // Half a turn in steps of 15 degrees, counter-clockwise, to the left of the centre.
        for (int step = 1; step <= 12; ++step) {
            double a = step * 15.0 * 3.14159265358979 / 180.0;
            user.moveTo(screenX(1055 + static_cast<int>(std::lround(25 * std::cos(a)))),
                        screenY(360 + static_cast<int>(std::lround(25 * std::sin(a)))));
            testsupport::XTestDriver::pause(15);
        }
        user.release(1);
    });
    EXPECT_EQ(gCalls.dial, 1);
    EXPECT_NEAR(dial.angle, 180.0f, 0.5f);
    EXPECT_NEAR(gCalls.dialValue, 180.0f, 0.5f) << "the callback gets the display angle";
}

TEST_F(MenuDispatchXTest, AHeldArrowRepeatsAfterASecondThenEvery200Ms) {
    const MenuSlider& slider = testPanel().sliders[1];
    ASSERT_EQ(slider.intValue, 10);
    // The right arrow of the integer slider: x + 67 .. x + 94, y - 22 .. y - 8.
    runWithUser([&] {
        user.moveTo(screenX(1090), screenY(625));
        user.press(1);
        testsupport::XTestDriver::pause(2000);
        user.release(1);
    });
    // One step at the press, the next at 1 s, then at 1.2, 1.4, 1.6, 1.8 (and perhaps 2.0) s.
    EXPECT_GE(slider.intValue, 10 + 5);
    EXPECT_LE(slider.intValue, 10 + 8);
    EXPECT_EQ(gCalls.integer, 1) << "the callback once, after the release";
    EXPECT_EQ(gCalls.integerValue, slider.intValue);
    const int held = slider.intValue;
    runWithUser([&] { clickAt(1090, 625); });
    EXPECT_EQ(slider.intValue, held + 1) << "a short click steps once";
    EXPECT_EQ(gCalls.integer, 2);
}

TEST_F(MenuDispatchXTest, TheMiddleButtonShowsTheHelpPageOfThePartUnderThePointer) {
    // The integer slider's right arrow: topic 74, seven lines from 966 down to 882.
    constexpr unsigned kHelpInk = 0x6E0000;
    runWithUser([&] { clickAt(1090, 625, 2); });
    for (int line = 0; line < 7; ++line) {
        const int baseline = 966 - 14 * line;
        EXPECT_GT(inkInMenu(screen, 980, baseline, 1270, baseline + 8, kHelpInk), 10) << "line " << line;
    }
    EXPECT_EQ(inkInMenu(screen, 980, 870, 1270, 876, kHelpInk), 0) << "nothing under the seventh line";
    // A topic without a page clears the box: the lower lines of the last page are gone (the
    // button's prompt may stand at the top of the box).
    gMenuPanels[kTestMenu].buttons[0].helpTopic = 253;
    runWithUser([&] { clickAt(1008, 830, 2); });  // the button's key box
    EXPECT_EQ(inkInMenu(screen, 980, 870, 1270, 915, kHelpInk), 0);
}

// ---------------------------------------------------------------- typed entry

TEST_F(MenuDispatchXTest, TypedValuesAndTextsAreCheckedStoredAndPassedOn) {
    const MenuSlider& integer = testPanel().sliders[1];
    const MenuSlider& index = testPanel().sliders[2];
    std::vector<std::string> messages;
    // Each step waits for the program to have taken the last one; the script ends only once
    // its last input has been taken (the loop ends when the script is over and nothing comes).
    const int wait = testsupport::kStepWaitMs;
    runWithUser([&] {
        clickAt(1166, 626);  // the integer slider's value box
        type("25\r");
        testsupport::waitUntil([] { return gCalls.integer == 1; }, wait);
        clickAt(1166, 626);
        type("ab\r");
        testsupport::waitUntil([&] { return shownMessageText() == kInvalidInputMessage; }, wait);
        messages.push_back(shownMessageText());
        clickAt(1166, 626);
        type("37\b1\r");  // Backspace takes the 7 back
        testsupport::waitUntil([] { return gCalls.integer == 2; }, wait);
        clickAt(1166, 546);  // the index slider: five positions from 1
        type("6\r");
        testsupport::waitUntil([&] { return shownMessageText() == kInvalidIncrementMessage; }, wait);
        messages.push_back(shownMessageText());
        clickAt(1166, 546);
        type("5\r");
        testsupport::waitUntil([] { return gCalls.stepped == 1; }, wait);
    });
    EXPECT_EQ(gCalls.integer, 2);
    EXPECT_EQ(integer.intValue, 31);
    EXPECT_EQ(gCalls.integerValue, 31.0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], kInvalidInputMessage);
    EXPECT_EQ(messages[1], kInvalidIncrementMessage);
    EXPECT_EQ(beepsSinceStart(), 2) << "each refusal beeps once";
    EXPECT_EQ(gCalls.stepped, 1) << "only the accepted index is passed on";
    EXPECT_EQ(index.index, 4);
    EXPECT_EQ(gCalls.steppedValue, 4.0) << "a stepped slider's callback gets the index";

    // A field takes text without blanks.
    runWithUser([&] {
        clickAt(1000, 287);
        type("a b\r");
        clickAt(1000, 287);
        type("hello\r");
        testsupport::waitUntil([] { return gCalls.field > 0; }, wait);
    });
    EXPECT_EQ(gCalls.field, 1) << "a blank gives no answer";
    EXPECT_EQ(gCalls.fieldText, "hello");
    EXPECT_EQ(testPanel().fields[0].shownText, "hello");

    // A field that takes a file name takes it whole, blanks and all; blanks alone are no name.
    menuSetFieldTakesFileName(kTestMenu, 0);
    runWithUser([&] {
        clickAt(1000, 287);
        type("   \r");
        clickAt(1000, 287);
        type("my base\r");
        testsupport::waitUntil([] { return gCalls.field > 1; }, wait);
    });
    EXPECT_EQ(gCalls.field, 2) << "only the name is passed on";
    EXPECT_EQ(gCalls.fieldText, "my base");
}

TEST_F(MenuDispatchXTest, TheRightButtonFlipsAStepBoxAndSetsTheArrowStep) {
    const MenuSlider& stepped = testPanel().sliders[3];
    ASSERT_EQ(stepped.range.valueDisplay, 1);
    runWithUser([&] {
        clickAt(1166, 466, 3);  // the value box: value to index
        testsupport::waitUntil([&] { return stepped.range.valueDisplay == 0; }, 5000);
        clickAt(1090, 465, 3);  // the right arrow: its step
        type("2\r");
        testsupport::waitUntil([&] { return stepped.range.indexArrowStep == 2; }, 5000);
        clickAt(1090, 465);     // one step of 2
    });
    EXPECT_EQ(stepped.range.valueDisplay, 0);
    EXPECT_EQ(menuSliderValueText(kTestMenu, kMenuKindSlider, 3, 0), formatMenuInteger(stepped.index + 1));
    EXPECT_EQ(stepped.range.indexArrowStep, 2);
    EXPECT_EQ(stepped.index, 2);
}

TEST_F(MenuDispatchXTest, APromptWithoutTheMenuPanelDrawsOverTheModelAndGivesItsPixelsBack) {
    // A model window of one known colour with a red block where the prompt will stand.
    gWindowLayout.menuShown = false;
    makeWindowCurrent(kMainWindowId);
    glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 600, 0, 500, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1.0f, 0.0f, 0.0f);
    glRecti(480, 400, 580, 480);
    platformCopyBackToFront(getWindowHandle(kMainWindowId));
    swapBuffers();
    glFinish();
    auto countColour = [&](unsigned colour, int tolerance) {
        std::vector<unsigned> pixels = screen.readScreen(440, 5, 160, 110);
        int count = 0;
        for (unsigned p : pixels) {
            bool near = true;
            for (int shift : {16, 8, 0}) {
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
                    tolerance) {
                    near = false;
                }
            }
            count += near ? 1 : 0;
        }
        return count;
    };
    const int redBefore = countColour(0xFF0000, 10);
    const int greenBefore = countColour(0x008000, 10);
    ASSERT_GT(redBefore, 1000);
    int whiteDuring = 0, redDuring = 0;
    std::string answer;
    int answered = 0;
    testsupport::UserThread thread([&] {
        user.moveTo(300, 250);
        type("ab");
        testsupport::waitUntil([&] { return countColour(0xFFFFFF, 40) > 30; }, 5000);
        whiteDuring = countColour(0xFFFFFF, 40);
        redDuring = countColour(0xFF0000, 10);
        type("\r");
    });
    answered = promptText("Name?", 0, 970, kMenuWindowId, nullptr, 0, &answer);
    thread.join();
    ASSERT_EQ(answered, 1);
    EXPECT_EQ(answer, "ab");
    EXPECT_GT(whiteDuring, 30) << "the question, caret and typed text in white over the model";
    EXPECT_LT(redDuring, redBefore) << "the prompt's box covers the model";
    EXPECT_TRUE(testsupport::waitUntil([&] { return countColour(0xFF0000, 10) == redBefore; }, 3000))
        << "the model's pixels are back: " << countColour(0xFF0000, 10) << " of " << redBefore << " red";
    EXPECT_EQ(countColour(0x008000, 10), greenBefore);
}

// The answer line holds 1023 characters, however many bytes they take: a line of accented
// letters (two UTF-8 bytes each) takes as many as a line of plain ones, a letter past it is
// ignored, and Backspace takes the last letter back whole. The first letters come as typed
// text for the window, the last ones and the keys from the real keyboard.
TEST_F(MenuDispatchXTest, TheAnswerLineHoldsItsCapacityInCharactersAndBackspaceTakesALetterBackWhole) {
    const std::string letter = "\xc3\xa9";
    std::string answer;
    int answered = 0;
    testsupport::UserThread thread([&] {
        user.moveTo(300, 250);
        std::string chunk;
        for (int i = 0; i < 14; ++i) chunk += letter;
        for (size_t typed = 0; typed < kPromptCapacity - 1;) {
            const size_t count = std::min<size_t>(14, kPromptCapacity - 1 - typed);
            platformInjectText(getWindowHandle(kMainWindowId), chunk.substr(0, 2 * count).c_str());
            typed += count;
        }
        ASSERT_TRUE(user.tapKey("eacute")) << "no key could be given the letter";  // the last one it holds
        ASSERT_TRUE(user.tapKey("eacute"));                                        // one past: ignored
        type("\ba\r");
    });
    answered = promptText("Name?", 0, 970, kMenuWindowId, nullptr, kPromptWords, &answer);
    thread.join();
    ASSERT_EQ(answered, 1);
    std::string expected;
    for (size_t i = 0; i < kPromptCapacity - 1; ++i) expected += letter;
    expected += "a";
    EXPECT_EQ(textCharacterCount(answer), kPromptCapacity) << "letters held";
    EXPECT_EQ(answer, expected);
}

// ---------------------------------------------------------------- keys

TEST_F(MenuDispatchXTest, KeysReachTheirBindingsInAnyMenu) {
    runWithUser([&] {
        user.moveTo(300, 250);  // over the model window
        // Ctrl held with its auto-repeat, then Q: one search for Ctrl+Q.
        user.keyDown("Control_L");
        user.keyDown("Control_L");
        user.keyDown("Control_L");
        user.tapKey("q");
        user.keyUp("Control_L");
        user.tapKey("k");  // bound in MAIN and in menu 5: MAIN's
        user.tapKey("h");  // keyboard-only
        user.tapKey("g");  // greyed
        user.keyDown("Control_L");
        user.click(1);     // Ctrl with the left button over the model window
        user.keyUp("Control_L");
        user.keyDown("Shift_L");
        user.keyUp("Shift_L");  // Shift alone does nothing
    });
    EXPECT_EQ(gCalls.ctrlQ, 1);
    EXPECT_EQ(gCalls.keyMain, 1);
    EXPECT_EQ(gCalls.keyFive, 0);
    EXPECT_EQ(gCalls.hidden, 1);
    EXPECT_EQ(gCalls.greyed, 0);
    EXPECT_EQ(beepsSinceStart(), 1) << "the greyed binding beeps once";
    EXPECT_EQ(gCalls.ctrlClick, 1);
    EXPECT_EQ(gCalls.press, 0);
}

