// Typed entry, answer by answer: each dialogue of a slider value box, a dial, a value field
// and the arrow steps is run in the real menu window with its answer typed ahead into the
// queue (the button's release, the characters, Return), and the stored value, the callback
// and the message on the prompt line are checked for each mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "support/gl_window_fixture.h"
#include "support/integer_readings.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/image_output.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

// These numbers index gMenuBuilders and gMenuPanels, so the builder put in slot 5, 2 or 11 decides
// what the menu of that number holds. The dial rules also go by menu number: the same answer is
// read differently in menus 2, 11 and 5.
constexpr int kTestMenu = 5;
constexpr int kView = 2;
constexpr int kLighting = 11;

// The three callbacks below write to these shared variables, and prepare zeroes them before each
// dialogue, so a count of 1 means that this one answer was passed on once.
int gCallbacks = 0;
double gValue = 0.0;
std::string gText;

void onValue(double value) {
    ++gCallbacks;
    gValue = value;
}
void onAngle(float value) {
    ++gCallbacks;
    gValue = value;
}
// A field reports an integer, a real and a text together. The integer is kept if it is not 0,
// otherwise the real, and a null text becomes an empty string because std::string must not be
// built from a null pointer.
void onField(int intValue, double realValue, const char* text) {
    ++gCallbacks;
    gValue = intValue != 0 ? intValue : realValue;
    gText = text != nullptr ? text : "";
}

// The order of the calls fixes the element numbers the tests use: each adder appends to the list
// of its own kind, so "i" is slider 0 and "n" slider 3, while the two-handle, three-handle, dial
// and field lists each start again at 0.
int buildSliders() {
    constexpr int m = kTestMenu;
    const std::vector<std::string> none;
    menuSetTitle(m, "TEST ( 6 )");
    // 0 integer 0..100; 1 real with a reversed range 1..0; 2 stepped 0..4 in value display;
    // 3 stepped in index display from 1.
    menuAddSlider(m, 40, 820, "i", 1, 0, 100, 1, 10, 0, 0.0, 0.0, 0.0, 0.0, none, -1, -1, 0, 0, -1, onValue, "", "", 1,
                  1);
    menuAddSlider(m, 40, 740, "r", 0, 0, 0, 0, 0, 1, 1.0, 0.0, 0.1, 1.0, none, -1, -1, 0, 0, -1, onValue, "", "", 1,
                  1);
    // This slider and the next differ in the value display flag after the start index, 1 here and
    // 0 there. The answer "5" is therefore a real past 4.0 for this one, but the last of five
    // indices counted from 1 for the next.
    menuAddSlider(m, 40, 660, "v", 0, 0, 0, 0, 0, 1, 0.0, 4.0, 1.0, 0.0, none, 5, 1, 1, 0, 1, onValue, "", "", 1, 1);
    menuAddSlider(m, 40, 580, "n", 0, 0, 0, 0, 0, 1, 0.0, 4.0, 1.0, 0.0, none, 5, 1, 1, 0, 0, onValue, "", "", 1, 1);
    // Two-handle: 0 stepped (indices 1 and 3 of 5), 1 continuous real 0..10 at 2 and 8.
    menuAddRangeSlider(m, -1, 40, 480, "s", 0, 0, 0, 0, 0, 0, 1, 0.0, 4.0, 1.0, 1.0, 3.0, none, 5, 1, 1, 1, 3, 1,
                       onValue, onValue, "", "", "", "", 1, 1);
    menuAddRangeSlider(m, -1, 40, 400, "c", 0, 0, 0, 0, 0, 0, 1, 0.0, 10.0, 1.0, 2.0, 8.0, none, -1, -1, 0, 0, 0, 1,
                       onValue, onValue, "", "", "", "", 1, 1);
    // Three-handle continuous real 0..10 at 2, 5, 8.
    const int ints[3] = {0, 0, 0};
    // The refusals of the three-handle slider rest on these start values: a minimum of 9 passes
    // the maximum 8, and a maximum of 1 falls below the minimum 2.
    const double reals[3] = {2.0, 5.0, 8.0};
    const int indices[3] = {0, 0, 0};
    MenuSliderCallback callbacks[3] = {onValue, onValue, onValue};
    const char* const texts[3] = {"", "", ""};
    menuAddTripleSlider(m, -1, 40, 300, "t", 0, 0, 0, 0, ints, 1, 0.0, 10.0, 1.0, reals, none, -1, -1, 0, indices, 1,
                        callbacks, texts, texts, 1, 1);
    const char* const compass[4] = {"", "", "", ""};
    menuAddDial(m, 85, 170, 36, "d", compass, 0, 360, 5.0f, 0.0f, onAngle, "", "", 1, 1);
    // Fields: integer, float, text.
    menuAddValueField(m, 22, 90, 63, "i", "", 0, 0, 0, kFieldInteger, 1, 0.0, nullptr, onField, 1, 1, 0, 1, 1, 1, 1, 0);
    menuAddValueField(m, 22, 60, 63, "f", "", 0, 0, 0, kFieldFloat, 0, 1.0, nullptr, onField, 1, 1, 0, 1, 1, 1, 1, 0);
    return menuAddValueField(m, 172, 60, 213, "t", "", 0, 0, 0, kFieldText, 0, 0.0, "x", onField, 1, 1, 0, 1, 1, 1, 1,
                             0);
}

// VIEW and LIGHTING with their dials in the places the display angles are defined for.
int buildViewDials() {
    const char* const compass[4] = {"", "", "", ""};
    menuSetTitle(kView, "VIEW ( 3 )");
    menuAddDial(kView, 85, 600, 36, "azimuth", compass, 0, 360, 5.0f, 0.0f, onAngle, "", "", 1, 1);
    // The range runs from 270 through 0 to 90, so an inclination below the horizon is stored as an
    // angle under 360: -30 is kept as 330.
    return menuAddDial(kView, 233, 600, 36, "inclination", compass, 270, 90, 5.0f, 0.0f, onAngle, "", "", 1, 1);
}

int buildLightingDials() {
    const char* const compass[4] = {"", "", "", ""};
    menuSetTitle(kLighting, "LIGHTING ( ^3 )");
    // The dial starts at 270, the stored angle that reads as 0 for a light, so a typed value
    // counts from there: -30 gives 270 - 30 = 240.
    return menuAddDial(kLighting, 85, 600, 36, "light", compass, 180, 0, 5.0f, 270.0f, onAngle, "", "", 1, 1);
}

class MenuEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        resetFonts(1);
        // The builder table is global, so its entries are copied before three of them are
        // replaced, and TearDown puts them all back for the tests that follow.
        for (int menu = 0; menu < kMenuCount; ++menu) saved_[menu] = gMenuBuilders[menu];
        gMenuBuilders[kTestMenu] = buildSliders;
        gMenuBuilders[kView] = buildViewDials;
        gMenuBuilders[kLighting] = buildLightingDials;
        resetMenuPanelCounters();
        clearMenuSelection();
        setMenuColors();
        connectMenuSystem();
        clearMessages();
        // The builders must be in their slots by now, because initMenu runs whatever function the
        // slot holds to fill the panel's records.
        for (int menu : {kTestMenu, kView, kLighting}) initMenu(menu, 0);
        testsupport::drainMessages();
    }
    void TearDown() override {
        for (int menu = 0; menu < kMenuCount; ++menu) gMenuBuilders[menu] = saved_[menu];
        // These hooks are global too. Clearing them keeps a later test from calling into a menu
        // window that is closed at the end of this function.
        setMenuPromptSource(nullptr);
        setAnswerPrompt(nullptr);
        setMenuStatusBoxPainter(nullptr);
        setMenuMessageAreaClearer(nullptr);
        resetMenuPanelCounters();
        clearMenuSelection();
        clearMessages();
        gCurrentMenu = 0;
        testsupport::closeViewerWindows();
    }

    // Shows menu, points gMenuHit at the part, and types the answer ahead: the release of
    // button (1 left, 3 right), the characters, Return.
    void prepare(int menu, int partState, int element, const std::string& answer, int button = 1) {
        // The menu is drawn once when it comes on show; the dialogues draw their own parts.
        if (gCurrentMenu != menu || !shown_) {
            // A failed ASSERT leaves only prepare, not the test that called it, and works here
            // because prepare returns void. The checks of the caller still run after such a
            // failure.
            ASSERT_EQ(showMenu(menu, 0), 1);
        }
        // shown_ starts as false in every test, since each test gets a new fixture object. The
        // first prepare therefore shows the menu even if gCurrentMenu already holds its number.
        shown_ = true;
        // Older events are taken out first, so that the queue holds just the release, the
        // characters and Return, in the order the dialogue reads them.
        testsupport::drainMessages();
        // Most of the dialogues take no arguments and learn their element from gMenuHit. The
        // release below can therefore lie at 10, 10, away from the part that is asked for.
        gMenuHit = MenuHit{element, partState, menu};
        PlatformWindow window = getWindowHandle(kMenuWindowId);
        platformInjectButton(window, button, false, 10, 10);
        if (!answer.empty()) platformInjectText(window, answer.c_str());
        // Return is sent even when the answer is empty, so an empty answer is a lone Return, which
        // the dialogues take as a cancel.
        platformInjectText(window, "\r");
        // The records of the last dialogue are cleared after showMenu and the draining, so nothing
        // that happens while the menu comes on show is counted as a result of the answer.
        gCallbacks = 0;
        gValue = 0.0;
        gText.clear();
        clearMessages();
        // The platform's beep counter is not reset here. Its present value is kept, and beeps()
        // gives the difference since this point.
        beeps_ = platformBeepCount();
    }
    int beeps() const { return platformBeepCount() - beeps_; }

private:
    MenuBuilder saved_[kMenuCount] = {};
    int beeps_ = 0;
    bool shown_ = false;
};

// The reference leads into the global records, so a reference taken before a dialogue shows the
// state after it. A value needed for comparison has to be copied first.
const MenuPanel& panel(int menu) { return gMenuPanels[menu]; }

}  // namespace

TEST_F(MenuEntry, SliderValueBoxesCheckTheAnswerByTheSlidersMode) {
    // kind picks the dialogue and partState the box within it: 7 for a single slider, 15 and 16
    // for the minimum and maximum of a two-handle slider, 30 to 32 for the three boxes of a
    // three-handle one.
    struct Case {
        const char* name;
        int kind, element, partState;
        const char* answer;
        const char* refusal;  // null: taken
        double passed;        // what the callback gets
    };
    // The handles are checked differently by mode. The stepped two-handle slider stands at 1 and
    // 3: a minimum of 4 is refused, a maximum of 1 just meets the minimum and is taken. The
    // continuous one at 2 and 8 takes a minimum of 9, although that crosses its maximum. The
    // three-handle slider refuses a crossing of its outer handles, but lets the middle one go to
    // 9.5, beyond the maximum 8.
    const Case cases[] = {
        {"integer followed by letters", kMenuKindSlider, 0, 7, "25ab", nullptr, 25.0},
        {"not a number", kMenuKindSlider, 0, 7, "ab", kInvalidInputMessage, 0.0},
        {"integer above the range", kMenuKindSlider, 0, 7, "101", kInvalidIntegerMessage, 0.0},
        {"real inside a reversed range", kMenuKindSlider, 1, 7, "0.25", nullptr, 0.25},
        {"real outside it", kMenuKindSlider, 1, 7, "1.5", kInvalidRealMessage, 0.0},
        {"not a finite number", kMenuKindSlider, 1, 7, "nan", kInvalidInputMessage, 0.0},
        {"a value of a stepped slider gives its nearest index", kMenuKindSlider, 2, 7, "2.6", nullptr, 3.0},
        {"a value past a stepped slider's range", kMenuKindSlider, 2, 7, "5", kInvalidRealMessage, 0.0},
        {"index display counts from its base", kMenuKindSlider, 3, 7, "5", nullptr, 4.0},
        {"index display: one past the last", kMenuKindSlider, 3, 7, "6", kInvalidIncrementMessage, 0.0},
        {"index display: below the base", kMenuKindSlider, 3, 7, "0", kInvalidIncrementMessage, 0.0},
        {"stepped two-handle: minimum above the maximum", kMenuKindRangeSlider, 0, 15, "4", kInvalidRealMessage, 0.0},
        {"stepped two-handle: maximum onto the minimum", kMenuKindRangeSlider, 0, 16, "1", nullptr, 1.0},
        {"continuous two-handle: minimum above the maximum", kMenuKindRangeSlider, 1, 15, "9", nullptr, 9.0},
        {"three-handle: minimum above the maximum", kMenuKindTripleSlider, 0, 30, "9", kInvalidRealMessage, 0.0},
        {"three-handle: maximum below the minimum", kMenuKindTripleSlider, 0, 32, "1", kInvalidRealMessage, 0.0},
        {"three-handle: any chair in the range", kMenuKindTripleSlider, 0, 31, "9.5", nullptr, 9.5},
    };
    for (const Case& c : cases) {
        // The menu is built afresh for every case, because an accepted answer moves a handle and
        // the limits of the next case are worked out from the start values.
        resetMenuPanelCounters();
        initMenu(kTestMenu, 0);
        prepare(kTestMenu, c.partState, c.element, c.answer);
        // The handle follows from the part: 16 is handle 1, 30 to 32 are handles 0 to 2, and both
        // 7 and 15 fall through to handle 0.
        const int handle = c.partState == 16 ? 1 : c.partState >= 30 ? c.partState - 30 : 0;
        // The text is copied before the dialogue runs, so that a refused answer can be shown to
        // have left the box as it was.
        const std::string before = menuSliderValueText(kTestMenu, c.kind, c.element, handle);
        if (c.kind == kMenuKindSlider) typeSliderValue();
        if (c.kind == kMenuKindRangeSlider) typeRangeSliderValue();
        if (c.kind == kMenuKindTripleSlider) typeTripleSliderValue();
        if (c.refusal != nullptr) {
            EXPECT_EQ(gCallbacks, 0) << c.name;
            EXPECT_EQ(shownMessageText(), c.refusal) << c.name;
            EXPECT_EQ(beeps(), 1) << c.name;
            EXPECT_EQ(menuSliderValueText(kTestMenu, c.kind, c.element, handle), before) << c.name << ": unchanged";
        } else {
            EXPECT_EQ(gCallbacks, 1) << c.name;
            EXPECT_DOUBLE_EQ(gValue, c.passed) << c.name;
            EXPECT_EQ(beeps(), 0) << c.name;
        }
    }
    // The stored positions follow the accepted values.
    resetMenuPanelCounters();
    initMenu(kTestMenu, 0);
    prepare(kTestMenu, 7, 0, "25");
    typeSliderValue();
    // The handle's track is 216 units long, so 25 in the range 0..100 puts it at 216 * 25 / 100 =
    // 54.
    EXPECT_EQ(panel(kTestMenu).sliders[0].intValue, 25);
    EXPECT_EQ(panel(kTestMenu).sliders[0].handlePosition, 54);
    // An empty answer cancels without a word.
    prepare(kTestMenu, 7, 0, "");
    // The menu is not rebuilt before this dialogue, so the 25 checked below is the value stored by
    // the answer before it and not a start value.
    typeSliderValue();
    EXPECT_EQ(gCallbacks, 0);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(panel(kTestMenu).sliders[0].intValue, 25);
}

TEST_F(MenuEntry, DialValuesAreTakenInTheUnitsOfTheirSetting) {
    // stored is the angle kept in the record, display the one the user reads and the callback
    // receives. In the refused rows both are fillers that no check reads.
    struct Case {
        const char* name;
        int menu, element;
        const char* answer;
        bool taken;
        float stored, display;
    };
    // An azimuth in VIEW is a bearing from north, stored as 90 minus the answer and brought into
    // 0..360: 120 gives -30, hence 330. A dial without units of its own stores -45 as 315 and also
    // shows 315, so the callback gets 315 and not what was typed.
    const Case cases[] = {
        {"VIEW azimuth as a bearing", kView, 0, "45", true, 45.0f, 45.0f},
        {"VIEW azimuth east of north", kView, 0, "120", true, 330.0f, 120.0f},
        {"inclination below the horizon", kView, 1, "-30", true, 330.0f, -30.0f},
        {"inclination above the zenith", kView, 1, "100", false, 0.0f, 0.0f},
        {"inclination far below: refused like 100", kView, 1, "-100", false, 0.0f, 0.0f},
        {"a light's azimuth", kLighting, 0, "-30", true, 240.0f, -30.0f},
        {"a light's azimuth past 90", kLighting, 0, "120", false, 0.0f, 0.0f},
        {"a dial of another menu", kTestMenu, 0, "200", false, 0.0f, 0.0f},
        {"a dial of another menu within -90..90", kTestMenu, 0, "-45", true, 315.0f, 315.0f},
    };
    for (const Case& c : cases) {
        // The dials are not rebuilt between the cases, so each one begins at the angle the last
        // accepted answer left.
        prepare(c.menu, 37, c.element, c.answer);
        typeDialValue();
        const MenuDial& dial = panel(c.menu).dials[c.element];
        if (c.taken) {
            EXPECT_EQ(gCallbacks, 1) << c.name;
            EXPECT_FLOAT_EQ(dial.angle, c.stored) << c.name;
            EXPECT_FLOAT_EQ(static_cast<float>(gValue), c.display) << c.name;
        } else {
            EXPECT_EQ(gCallbacks, 0) << c.name;
            EXPECT_EQ(shownMessageText(), kDialRangeMessage) << c.name;
            EXPECT_EQ(beeps(), 1) << c.name;
        }
    }
    // An answer that is no number gets another message than a number outside the range, so the
    // reading is checked before the limits.
    prepare(kView, 37, 1, "up");
    typeDialValue();
    EXPECT_EQ(shownMessageText(), kInvalidInputMessage);
    EXPECT_EQ(gCallbacks, 0);
}

TEST_F(MenuEntry, FieldsTakeTheirValueKindAndArrowStepsTheirRange) {
    struct Case {
        const char* name;
        int element;
        const char* answer;
        const char* refusal;
        const char* shown;
    };
    // A row sets either refusal or shown, and the null in the other place is not read. The element
    // number also picks the value kind: 0 integer, 1 float, 2 text.
    const Case cases[] = {
        {"integer with letters after it", 0, "12x", nullptr, "12"},
        {"no integer", 0, "x", kFieldIntegerMessage, nullptr},
        {"a float", 1, "2.5", nullptr, "2.5"},
        {"a float that is no number", 1, "abc", kFieldNumberMessage, nullptr},
        {"infinity is no number", 1, "inf", kFieldNumberMessage, nullptr},
        {"text as typed", 2, "name.dat", nullptr, "name.dat"},
    };
    for (const Case& c : cases) {
        prepare(kTestMenu, 33, c.element, c.answer);
        // This has to be a copy. A reference to the field's text would follow the change and make
        // the comparison after a refusal always succeed.
        const std::string before = panel(kTestMenu).fields[c.element].shownText;
        // This dialogue is given its menu and element directly, unlike the slider and dial ones,
        // but prepare is still needed to queue the answer and clear the counters.
        typeFieldValue(kTestMenu, c.element, 1);
        const MenuValueField& field = panel(kTestMenu).fields[c.element];
        if (c.refusal != nullptr) {
            EXPECT_EQ(gCallbacks, 0) << c.name;
            EXPECT_EQ(shownMessageText(), c.refusal) << c.name;
            EXPECT_EQ(beeps(), 1) << c.name;
            EXPECT_EQ(field.shownText, before) << c.name;
        } else {
            EXPECT_EQ(gCallbacks, 1) << c.name;
            EXPECT_EQ(field.shownText, c.shown) << c.name;
        }
    }
    // prepare clears gText before every case, so this holds because the text row is the last in
    // the table. A row added after it would break the check.
    EXPECT_EQ(gText, "name.dat");

    // Arrow steps, asked with the right button:
    // an empty answer cancels; a step as wide as the range is refused; a smaller one is taken.
    prepare(kTestMenu, 6, 0, "", 3);
    editSliderArrowStep();
    // A cancelled arrow step does leave a message, unlike a cancelled value box, but it does not
    // beep, since nothing was wrong with the answer.
    EXPECT_EQ(shownMessageText(), kArrowCancelledMessage);
    EXPECT_EQ(beeps(), 0);
    prepare(kTestMenu, 6, 0, "100", 3);
    editSliderArrowStep();
    EXPECT_EQ(shownMessageText(), kArrowTooLargeMessage);
    EXPECT_EQ(beeps(), 1);
    // The slider was built with an integer arrow step of 1, so reading 1 here shows that the
    // refused 100 was not stored.
    EXPECT_EQ(panel(kTestMenu).sliders[0].range.intArrowStep, 1);
    prepare(kTestMenu, 5, 0, "-7", 3);
    editSliderArrowStep();
    // The sign of the answer is dropped and the step kept as a size: -7 is stored as 7.
    EXPECT_EQ(panel(kTestMenu).sliders[0].range.intArrowStep, 7);
    // Dials: 0 and 360 are refused, 15 taken.
    for (const char* refused : {"0", "360"}) {
        prepare(kTestMenu, 36, 0, refused, 3);
        editDialArrowStep();
        // A step of 0 gets the same message as a full turn of 360, so the text alone does not tell
        // which end of the range was missed.
        EXPECT_EQ(shownMessageText(), kArrowTooLargeMessage) << refused;
        EXPECT_FLOAT_EQ(panel(kTestMenu).dials[0].arrowStep, 5.0f) << refused;
    }
    prepare(kTestMenu, 35, 0, "15", 3);
    editDialArrowStep();
    EXPECT_FLOAT_EQ(panel(kTestMenu).dials[0].arrowStep, 15.0f);
}

// A typed integer field reads as every reader of integers does (the table a script and a -v
// option are held to): outer blanks and letters after the digits are passed over, a real is
// the field's own error, and a number beyond an int is named with the bound it passes.
TEST_F(MenuEntry, AnIntegerFieldReadsAsEveryReaderOfIntegers) {
    for (const testsupport::IntegerReading& c : testsupport::kIntegerReadings) {
        SCOPED_TRACE(std::string("'") + c.typed + "'");
        prepare(kTestMenu, 33, 0, c.typed);
        typeFieldValue(kTestMenu, 0, 1);
        if (c.why == nullptr) {
            EXPECT_EQ(gCallbacks, 1);
            // gValue is a double, which holds every 32-bit int exactly, so comparing it with the
            // integer reading needs no tolerance.
            EXPECT_EQ(gValue, c.value);
            EXPECT_EQ(panel(kTestMenu).fields[0].shownText, std::to_string(c.value));
        } else {
            EXPECT_EQ(gCallbacks, 0);
            EXPECT_EQ(beeps(), 1);
            // c.why is a char pointer and is turned into a string so that the characters are
            // compared and not the addresses. One reason maps to the field's own message, the
            // others are set into the sentence "Error: value ...!".
            const std::string said = std::string(c.why) == "not a whole number"
                                         ? std::string(kFieldIntegerMessage)
                                         : std::string("Error: value ") + c.why + "!";
            EXPECT_EQ(shownMessageText(), said);
        }
    }
}

// The image size asked for reads its integers by the same rule: "7e" is 7, " 5 " is 5.
TEST_F(MenuEntry, TheImageSizeReadsIntegersAsEveryReaderDoes) {
    // prepare is not used here because two answers are wanted from one call, so the menu is shown
    // and the queue emptied by hand.
    ASSERT_EQ(showMenu(kTestMenu, 0), 1);
    testsupport::drainMessages();
    // Both sizes start at 100, a value none of the answers gives, so that 7 and 5 can only come
    // from what was typed.
    gDisplaySettings.outputimgxsize = 100;
    gDisplaySettings.outputimgysize = 100;
    PlatformWindow window = getWindowHandle(kMenuWindowId);
    // A size asked again would meet the empty answers after them, and the sizing would end.
    for (const char* answer : {"7e\r", " 5 \r", "\r", "\r"}) platformInjectText(window, answer);
    // The answers have to be in the queue before this call, which reads them while it runs and
    // returns once the sizing is over.
    applyImageSizeChoice(2);
    testsupport::drainMessages();
    EXPECT_EQ(7, gDisplaySettings.outputimgxsize);
    EXPECT_EQ(5, gDisplaySettings.outputimgysize);
    EXPECT_EQ(2, gDisplaySettings.outputimgsize);
}

