// The arithmetic and the look-ups of the menu dispatch, without a display: drag offsets to
// values over 218, values to positions over 216, arrow steps, setting sliders by index and by
// value, radio groups, dial arcs, the acceptance of typed arrow values, the answer line's
// layout, the hit test as one table of design points, the prompt line's element messages and
// the search of the key bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/text_encoding.h"
#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_entry.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/commands/commands.h"
#include "viewer/shell/redraw.h"
#include "viewer/state/view_settings.h"
#include "viewer/shell/windows.h"

namespace {

// The menu that most tests fill and make current. Menus 0, 1 and 3 appear only where the number
// itself matters: 0 for the order of the key search, 1 for the paired slicing sliders, 3 for a
// message from a menu that is not current.
constexpr int kMenu = 5;

// Gives each test an empty set of panels. The tests address elements by literal index, counted
// from 0 in the order they are added within one kind and menu, so a leftover element would shift
// those numbers. gFullScreen, gDeferredMode and gMenuSliderDragging are not assigned here; a test
// that sets them puts them back at its own end.
class MenuDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        resetMenuPanelCounters();
        clearMenuSelection();
        gWindowLayout = WindowLayout();
        gWindowLayout.menuShown = false;
        gCurrentMenu = kMenu;
        // Saved because the hit tests overwrite this global with windows of their own; TearDown
        // puts it back even when an assertion ends a test early.
        savedGeometry_ = gMenuWindowGeometry;
    }
    void TearDown() override {
        resetMenuPanelCounters();
        clearMenuSelection();
        gWindowLayout = WindowLayout();
        gCurrentMenu = 0;
        gMenuWindowGeometry = savedGeometry_;
        // One test leaves chairmode at 1, and the value decides which slicing slider can be hit,
        // so it has to go back to 0 before another test runs.
        gDisplaySettings.chairmode = 0;
    }

    const std::vector<std::string> none_;

private:
    WindowGeometry savedGeometry_;
};

// Adds a real slider at design x 40 and returns its index among the menu's single-handle sliders.
// A positive stepCount gives a slider with that many positions, starting at index; -1 gives a
// continuous one, for which two further arguments also become -1.
int addRealSlider(int menu, int y, double minimum, double maximum, double value, int stepCount, int index) {
    const std::vector<std::string> none;
    return menuAddSlider(menu, 40, y, "s", 0, 0, 0, 0, 0, 1, minimum, maximum, 0.1, value, none, stepCount,
                         stepCount > 0 ? 1 : -1, 1, index, stepCount > 0 ? 1 : -1, nullptr, "", "", 1, 1);
}

}  // namespace

// ---------------------------------------------------------------- values

TEST_F(MenuDispatch, DragOffsetsTurnIntoValuesOver218AndPositionsOver216) {
    // A real slider from 0 to 1: the drag's end (218) is the maximum, set back by value it
    // stands at 216.
    ASSERT_EQ(addRealSlider(kMenu, 300, 0.0, 1.0, 0.0, -1, 0), 0);
    MenuSlider& real = gMenuPanels[kMenu].sliders[0];
    // The offset counts from the track's start: 218 / 218 of the range 0..1 is 1.0, and 109 / 218
    // is 0.5.
    sliderValueAtPixel(kMenu, 0, 218, kMenuKindSlider, 0);
    EXPECT_DOUBLE_EQ(real.realValue, 1.0);
    sliderValueAtPixel(kMenu, 0, 109, kMenuKindSlider, 0);
    EXPECT_DOUBLE_EQ(real.realValue, 0.5);
    // The 1 before 1.0 makes the real value the one that counts; the other values in the call are
    // ignored. In the call that sets index 4 further down, the final 1 chooses the index instead.
    menuSetSlider(kMenu, 0, 0, 0, 1, 1.0, 0, 0);
    EXPECT_EQ(real.handlePosition, 216);

    // An integer slider -10..10 rounds (add 0.5, truncate).
    menuAddSlider(kMenu, 40, 200, "i", 1, -10, 10, 1, 0, 0, 0.0, 0.0, 0.0, 0.0, none_, -1, -1, 0, 0, -1, nullptr, "",
                  "", 1, 1);
    // 163 / 218 x 20 is 14.95, so the value before rounding is 4.95; adding 0.5 gives 5.45, which
    // is cut to 5.
    sliderValueAtPixel(kMenu, 1, 163, kMenuKindSlider, 0);
    EXPECT_EQ(gMenuPanels[kMenu].sliders[1].intValue, 5) << "-10 + 163 / 218 x 20 = 4.95";

    // Eleven positions: the value of index 10 lies at 216 and reads back as index 10.
    ASSERT_EQ(addRealSlider(kMenu, 100, 0.0, 10.0, 0.0, 11, 0), 2);
    MenuSlider& stepped = gMenuPanels[kMenu].sliders[2];
    menuSetSlider(kMenu, 2, 0, 0, 1, 10.0, 0, 0);
    EXPECT_EQ(stepped.handlePosition, 216);
    EXPECT_EQ(stepped.index, 10) << "round(216 / 218 x 10)";
    menuSetSlider(kMenu, 2, 0, 0, 0, 0.0, 4, 1);
    EXPECT_EQ(stepped.index, 4);
    EXPECT_EQ(stepped.handlePosition, 86) << "round(4 / 10 x 216)";
    // Setting by index carries the value along: 0 + 4 / 10 x (10 - 0) = 4.0, although the real
    // value passed in the call was 0.0.
    EXPECT_DOUBLE_EQ(stepped.realValue, 4.0);

    struct Case {
        int pointer, count, index, position;
    };
    // The offset from 1010 is scaled by (count - 1) / 218 and rounded to an index, which is then
    // placed at index / (count - 1) x 216. Pointer 1064 on 5 positions: 54 / 218 x 4 = 0.99, index
    // 1, position 54. On 2 positions the switch lies at half the track: 108 / 218 still gives 0,
    // 109 / 218 is exactly 0.5 and gives 1. A single position has no interval to divide by and
    // must yield 0 and 0.
    const Case cases[] = {{1010, 11, 0, 0}, {1228, 11, 10, 216}, {1119, 11, 5, 108}, {1064, 5, 1, 54},
                          {1228, 2, 1, 216}, {1118, 2, 0, 0}, {1119, 2, 1, 216}, {1100, 1, 0, 0}};
    for (const Case& c : cases) {
        // Starts at a value that no row expects, so an index that was not written shows up.
        int index = -1;
        EXPECT_EQ(sliderIndexAtPixel(c.pointer, 1010, c.count, &index), c.position)
            << c.pointer << " on " << c.count << " positions";
        EXPECT_EQ(index, c.index) << c.pointer << " on " << c.count << " positions";
    }
}

TEST_F(MenuDispatch, ArrowStepsHoldToTheRangeAndAReversedRangeStepsTheOtherWay) {
    // The order of these four additions fixes the element column of the table: 0 is the integer
    // slider 0..10, 1 the reversed integer 10..0, 2 the reversed real 1..0, and 3 the one with
    // five positions over 0..1.
    menuAddSlider(kMenu, 40, 400, "i", 1, 0, 10, 3, 9, 0, 0.0, 0.0, 0.0, 0.0, none_, -1, -1, 0, 0, -1, nullptr, "", "",
                  1, 1);
    menuAddSlider(kMenu, 40, 300, "r", 1, 10, 0, 3, 5, 0, 0.0, 0.0, 0.0, 0.0, none_, -1, -1, 0, 0, -1, nullptr, "", "",
                  1, 1);
    ASSERT_EQ(addRealSlider(kMenu, 200, 1.0, 0.0, 0.5, -1, 0), 2);
    ASSERT_EQ(addRealSlider(kMenu, 100, 0.0, 1.0, 0.0, 5, 3), 3);
    struct Case {
        const char* name;
        int element, intValue, intStep;
        double realValue, realStep;
        int index, indexStep;
        int expectedInt;
        double expectedReal;
        int expectedIndex, expectedPosition;
    };
    // On a reversed range the step is subtracted, and the position is still measured from the
    // slider's own minimum at the left. 5 with step 3 becomes 2, at (10 - 2) / 10 x 216 = 172.8,
    // so 173; 0.5 with step -0.25 becomes 0.75, at 0.25 x 216 = 54. With positions the index moves
    // and the value follows: 3 + 2 is held to 4, which gives 1.0, and 3 - 5 is held to 0.
    const Case cases[] = {
        {"integer up to its maximum", 0, 9, 3, 0.0, 0.0, 0, 0, 10, 0.0, 0, 216},
        {"integer down", 0, 9, -3, 0.0, 0.0, 0, 0, 6, 0.0, 0, 130},
        {"reversed integer: right steps down", 1, 5, 3, 0.0, 0.0, 0, 0, 2, 0.0, 0, 173},
        {"reversed integer held to the smaller end", 1, 1, 3, 0.0, 0.0, 0, 0, 0, 0.0, 0, 216},
        {"reversed real: left steps up", 2, 0, 0, 0.5, -0.25, 0, 0, 0, 0.75, 0, 54},
        {"stepped held to the last index", 3, 0, 0, 0.75, 0.0, 3, 2, 0, 1.0, 4, 216},
        {"stepped held to the first index", 3, 0, 0, 0.75, 0.0, 3, -5, 0, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        // Copies, because stepSliderValue writes the stepped value and index back through its
        // pointers and returns the handle position.
        int intValue = c.intValue, index = c.index;
        double realValue = c.realValue;
        int position = stepSliderValue(&intValue, c.intStep, &realValue, c.realStep, &index, c.indexStep,
                                       kMenuKindSlider, kMenu, c.element);
        EXPECT_EQ(intValue, c.expectedInt) << c.name;
        EXPECT_DOUBLE_EQ(realValue, c.expectedReal) << c.name;
        EXPECT_EQ(index, c.expectedIndex) << c.name;
        EXPECT_EQ(position, c.expectedPosition) << c.name;
    }
}

TEST_F(MenuDispatch, MultiHandleSlidersAndRadioGroupsAreSetTogether) {
    menuAddRangeSlider(kMenu, -1, 40, 400, "r", 0, 0, 0, 0, 0, 0, 1, 0.0, 8.0, 1.0, 0.0, 8.0, none_, 9, 1, 1, 0, 8, 1,
                       nullptr, nullptr, "", "", "", "", 1, 1);
    const int noInts[2] = {0, 0};
    const double noReals[2] = {0.0, 0.0};
    // With nine positions over 0..8 an index equals its value: 2 lies at 2 / 8 x 216 = 54, and 6
    // at 162 with the value 6.0.
    const int indices[2] = {2, 6};
    // The 1 before the last array selects setting by index, so the zeros in noInts and noReals
    // have no effect. The three-handle call below passes 0 there and is set from its real values.
    menuSetRangeSlider(kMenu, 0, 0, 1, noInts, noReals, 1, indices);
    const MenuRangeSlider& range = gMenuPanels[kMenu].rangeSliders[0];
    EXPECT_EQ(range.handlePositions[0], 54);
    EXPECT_EQ(range.handlePositions[1], 162);
    EXPECT_DOUBLE_EQ(range.realValues[1], 6.0);

    const int ints[3] = {0, 0, 0};
    const double reals[3] = {1.0, 5.0, 9.0};
    const int zero[3] = {0, 0, 0};
    menuAddTripleSlider(kMenu, -1, 40, 300, "t", 0, 0, 0, 0, ints, 1, 0.0, 10.0, 1.0, reals, none_, -1, -1, 0, zero, 1,
                        nullptr, nullptr, nullptr, 1, 1);
    // The order is minimum, chair, maximum. Here the chair value 10 lies beyond the maximum 5, and
    // the expected positions 0, 216 and 108 show that the setter places each handle from its own
    // value, without sorting them or holding one against another.
    const double moved[3] = {0.0, 10.0, 5.0};
    menuSetTripleSlider(kMenu, 0, 0, 1, ints, moved, 0, zero);
    const MenuTripleSlider& triple = gMenuPanels[kMenu].tripleSliders[0];
    EXPECT_EQ(triple.handlePositions[0], 0);
    EXPECT_EQ(triple.handlePositions[1], 216);
    EXPECT_EQ(triple.handlePositions[2], 108);

    // Three radios in group 1, the first of them selected; the fourth, added below, is alone in
    // group 2 and selected too.
    for (int i = 0; i < 3; ++i) menuAddRadio(kMenu, 1, 39, 700 - 30 * i, 63, "a", "", 0, 0, 0, i == 0, "", "", nullptr, 1, 1);
    menuAddRadio(kMenu, 2, 180, 700, 204, "b", "", 0, 0, 0, 1, "", "", nullptr, 1, 1);
    // Selecting radio 2 must clear the others of group 1 and leave group 2 alone. The result 4
    // equals the number of radios in the panel, not the three of the group.
    EXPECT_EQ(menuSelectRadio(kMenu, 1, 2), 4);
    const MenuRadio* radios = gMenuPanels[kMenu].radios.data();
    EXPECT_EQ(radios[0].selected, 0);
    EXPECT_EQ(radios[1].selected, 0);
    EXPECT_EQ(radios[2].selected, 1);
    EXPECT_EQ(radios[3].selected, 1) << "another group keeps its choice";
}

TEST_F(MenuDispatch, DialAnglesAreHeldToTheirArcs) {
    struct Case {
        int start, end;
        float angle, held;
    };
    // An arc runs upwards from start to end and may pass through 360, so 270..90 holds both 300
    // and 45. An angle outside goes to the nearer end: on 30..120, 200 is 80 away from 120 and
    // goes there, while 300 is 90 away from 30 across zero and goes to 30. At equal distance the
    // end wins, as 180 on 270..90 gives 90.
    const Case cases[] = {
        {0, 360, 200.0f, 200.0f},  // the VIEW azimuth: every angle
        {270, 90, 300.0f, 300.0f}, {270, 90, 45.0f, 45.0f}, {270, 90, 90.0f, 90.0f},
        {270, 90, 100.0f, 90.0f},  // inclinations: past the upper end back to it
        {270, 90, 250.0f, 270.0f}, {270, 90, 180.0f, 90.0f},
        {180, 0, 45.0f, 0.0f},     // LIGHTING's light azimuths: the upper half
        {180, 0, 135.0f, 180.0f},  {180, 0, 200.0f, 200.0f},
        {30, 120, 200.0f, 120.0f}, {30, 120, 300.0f, 30.0f}, {30, 120, 60.0f, 60.0f},
    };
    for (const Case& c : cases) {
        float angle = c.angle;
        clampDialAngle(c.start, c.end, &angle);
        EXPECT_FLOAT_EQ(angle, c.held) << c.angle << " on " << c.start << ".." << c.end;
    }
}

// ---------------------------------------------------------------- typed arrow values

TEST_F(MenuDispatch, ArrowValuesAreAcceptedByTheSlidersMode) {
    struct Case {
        const char* name;
        const char* answer;
        int stepCount, integerFlag, intMin, intMax;
        double realMin, realMax;
        int valueDisplay;
        int accepted;
        int intStep;
        double realStep;
        int indexStep;
    };
    // A stepCount of -1 takes the answer as a plain step: its sign is dropped and it must be
    // smaller than the width of the range, which is 1 for the reversed 2.0..1.0 as well. With
    // positions, valueDisplay 0 reads an index step with its sign, and valueDisplay 1 turns a
    // value into positions. Integers drop the fraction, so 35 on 0..100 gives 3; reals round, so
    // 0.25 is 2.5 intervals and gives 3. On 0..3 a position is less than one unit wide, and the
    // answer is refused.
    const Case cases[] = {
        {"integer below the range", "-9", -1, 1, 0, 10, 0, 0, -1, 1, 9, 0.0, 0},
        {"integer as wide as the range", "10", -1, 1, 0, 10, 0, 0, -1, 0, 0, 0.0, 0},
        {"real below the range", "-0.5", -1, 0, 0, 0, 2.0, 1.0, -1, 1, 0, 0.5, 0},
        {"real as wide as the range", "1", -1, 0, 0, 0, 2.0, 1.0, -1, 0, 0, 0.0, 0},
        {"nothing that scans counts as 0", "abc", -1, 0, 0, 0, 0.0, 1.0, -1, 1, 0, 0.0, 0},
        {"index below the count", "4", 5, 0, 0, 0, 0.0, 1.0, 0, 1, 0, 0.0, 4},
        {"index at the count", "5", 5, 0, 0, 0, 0.0, 1.0, 0, 0, 0, 0.0, 0},
        {"index keeps its sign", "-2", 5, 0, 0, 0, 0.0, 1.0, 0, 1, 0, 0.0, -2},
        {"integer positions", "35", 11, 1, 0, 100, 0.0, 0.0, 1, 1, 0, 0.0, 3},
        {"integer positions up to count - 2", "100", 11, 1, 0, 100, 0.0, 0.0, 1, 0, 0, 0.0, 0},
        {"integer range narrower than the positions", "2", 11, 1, 0, 3, 0.0, 0.0, 1, 0, 0, 0.0, 0},
        {"real positions round", "0.25", 11, 0, 0, 0, 0.0, 1.0, 1, 1, 0, 0.0, 3},
        {"real positions past the range", "1.0", 11, 0, 0, 0, 0.0, 1.0, 1, 0, 0, 0.0, 0},
        {"real positions of an empty range", "0.1", 11, 0, 0, 0, 1.0, 1.0, 1, 0, 0, 0.0, 0},
        {"a huge real is refused", "1e300", 11, 0, 0, 0, 0.0, 1.0, 1, 0, 0, 0.0, 0},
    };
    for (const Case& c : cases) {
        // The steps start at 0 and refused rows expect 0, so a refusal must not leave a
        // half-converted step behind.
        int intStep = 0, indexStep = 0;
        double realStep = 0.0;
        EXPECT_EQ(acceptSliderArrowValue(c.answer, c.stepCount, c.integerFlag, c.intMin, c.intMax, c.realMin,
                                         c.realMax, c.valueDisplay, &intStep, &realStep, &indexStep),
                  c.accepted)
            << c.name;
        EXPECT_EQ(intStep, c.intStep) << c.name;
        EXPECT_DOUBLE_EQ(realStep, c.realStep) << c.name;
        EXPECT_EQ(indexStep, c.indexStep) << c.name;
    }
}

// ---------------------------------------------------------------- the answer line

TEST_F(MenuDispatch, TheAnswerLineScrollsUnderAFixedCaret) {
    // A fixed width of 10 per character replaces a font, which makes every expected pixel
    // computable by hand. The layout takes the measuring function as an argument.
    auto width = [](const std::string& text) { return static_cast<int>(text.size()) * 10; };
    // The arguments 970 and 1280 are the left and right edges. Unscrolled text starts at left +
    // 71, the caret stands 3 past the text's end, and a tail begins 6 past the caret.
    PromptLineLayout empty = layoutPromptLine("", "", 970, 1280, width);
    EXPECT_EQ(empty.textX, 1041);
    EXPECT_EQ(empty.caretX, 1044) << "the caret box at left + 74";
    PromptLineLayout tail = layoutPromptLine("", ".vue", 970, 1280, width);
    EXPECT_EQ(tail.tailX, 1050) << "the tail at left + 80";
    PromptLineLayout short_ = layoutPromptLine("abcdef", "", 970, 1280, width);
    EXPECT_EQ(short_.shownText, "abcdef");
    EXPECT_EQ(short_.caretX, 1041 + 60 + 3);
    // 30 characters would put the caret at 1344: it stops at 1280 - 26 and the text scrolls.
    const std::string longText = "abcdefghijklmnopqrstuvwxyz0123";
    // With the caret at 1254 the text must end at 1251. Going back from there, 26 characters start
    // at 991, while 27 would start at 981, left of the limit 990. So 26 are shown and the first
    // four drop out.
    PromptLineLayout scrolled = layoutPromptLine(longText, "", 970, 1280, width);
    EXPECT_EQ(scrolled.caretX, 1254);
    EXPECT_GE(scrolled.textX, 990) << "the text starts at or right of left + 20";
    EXPECT_LT(scrolled.textX - 10, 990) << "one more character would not fit";
    // What remains must be the end of the answer, next to the caret where typing goes on.
    EXPECT_EQ(scrolled.shownText, longText.substr(longText.size() - scrolled.shownText.size()));
    PromptLineLayout scrolledTail = layoutPromptLine(longText, ".vue", 970, 1280, width);
    // The four characters of the tail take 40 pixels, so the caret stops that much earlier, at
    // 1214, and the tail starts at 1220.
    EXPECT_EQ(scrolledTail.caretX, 1280 - 40 - 26);
    EXPECT_EQ(scrolledTail.tailX, scrolledTail.caretX + 6);
    // Signs and letters scroll a whole character at a time in either reading: as many are
    // shown as of the ASCII line (degree, micro, plus-minus and squared are one byte each in
    // Windows-1252, two in UTF-8).
    auto characters = [](const std::string& text) { return static_cast<int>(textCharacterCount(text)) * 10; };
    std::string windows1252, utf8;
    for (int i = 0; i < 30; ++i) {
        const char sign = "\xb0\xb5\xb1\xb2"[i % 4];
        windows1252 += sign;
        // In UTF-8 the characters from U+0080 to U+00BF are the byte C2 followed by the same byte
        // that Windows-1252 has for these four signs, so one prefix is enough.
        utf8 += std::string("\xc2") + sign;
    }
    const size_t shownCount = scrolled.shownText.size();
    for (const std::string& text : {windows1252, utf8}) {
        PromptLineLayout signs = layoutPromptLine(text, "", 970, 1280, characters);
        // textSlice counts in characters: dropping 4 of the 30 removes four bytes of the
        // Windows-1252 text but eight of the UTF-8 one. A cut by bytes would show too much of the
        // latter or split a sign.
        EXPECT_EQ(signs.shownText, textSlice(text, 30 - shownCount)) << text;
        EXPECT_EQ(textCodePoints(signs.shownText), textCodePoints(windows1252.substr(30 - shownCount))) << text;
        EXPECT_EQ(signs.textX, scrolled.textX) << text;
    }

    // Each ~ starts a new line and a longer message moves the answer line down. The steps of 7, 6
    // and 4 are uneven, so they cannot be replaced by one factor. A null message counts as a
    // single line.
    EXPECT_EQ(promptLineY("Enter value, then press <return>"), 970);
    EXPECT_EQ(promptLineY("Enter value,~then press <return>"), 963);
    EXPECT_EQ(promptLineY("a~b~c"), 957);
    EXPECT_EQ(promptLineY("a~b~c~d"), 953);
    EXPECT_EQ(promptLineY(nullptr), 970);
}

// ---------------------------------------------------------------- hit test

namespace {

// The action given to the buttons. It is empty because the tests look at how a button is found and
// which message it has, not at what it does.
void onNothing() {}

// Every kind at known places: see the table of the test for the points.
void buildHitMenu(int m) {
    const std::vector<std::string> none;
    // Keyboard-only entries come first, under the button and the field: never hit.
    menuAddButton(m, 55, 900, 63, "", "", kMenuKeyboardOnly, kMenuModCtrl, 'Q', "", "", onNothing, 1, 1);
    // This hidden field takes index 0 among the fields, as the hidden button does among the
    // buttons. The visible ones are therefore element 1, which is what the hit table expects.
    menuAddValueField(m, 22, 200, 63, "", "", kMenuKeyboardOnly, 0, 'F', kFieldText, 0, 0.0, "", nullptr, 1, 1, 0, 1,
                      1, 1, 1, 0);
    menuAddButton(m, 55, 900, 63, " Button", "B", kMenuKeyShown, 0, 'B', "", "", onNothing, 1, 1);     // x 1025
    menuAddToggle(m, 39, 860, 63, " Toggle", "", 0, 0, 0, 0, "", "", "", "", nullptr, 1, 1);             // x 1009
    menuAddRadio(m, 0, 180, 860, 204, " Radio", "", 0, 0, 0, 0, "", "", nullptr, 1, 1);                  // x 1150
    menuAddSlider(m, 40, 780, "s", 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.1, 0.5, none, -1, -1, 0, 0, 1, nullptr, "", "", 1,
                  1);                                                                                    // x 1010
    // The range 0..216 is as long as the handle travel, so a value is also the handle's offset
    // from 1010: 50 stands at 1060 and 150 at 1160.
    menuAddRangeSlider(m, -1, 40, 700, "r", 0, 0, 0, 0, 0, 0, 1, 0.0, 216.0, 1.0, 50.0, 150.0, none, -1, -1, 0, 0, 0,
                       1, nullptr, nullptr, "", "", "", "", 1, 1);
    menuAddRangeSlider(m, -1, 40, 620, "same", 0, 0, 0, 0, 0, 0, 1, 0.0, 216.0, 1.0, 100.0, 100.0, none, -1, -1, 0,
                       0, 0, 1, nullptr, nullptr, "", "", "", "", 1, 1);
    const int ints[3] = {0, 0, 0};
    // Handles at 1030, 1110 and 1190. The joined set below puts minimum and chair both at 1070,
    // where x alone cannot tell them apart.
    const double reals[3] = {20.0, 100.0, 180.0};
    const double joined[3] = {60.0, 60.0, 180.0};
    const int indices[3] = {0, 0, 0};
    menuAddTripleSlider(m, -1, 40, 540, "t", 0, 0, 0, 0, ints, 1, 0.0, 216.0, 1.0, reals, none, -1, -1, 0, indices, 1,
                        nullptr, nullptr, nullptr, 1, 1);
    menuAddTripleSlider(m, -1, 40, 460, "j", 0, 0, 0, 0, ints, 1, 0.0, 216.0, 1.0, joined, none, -1, -1, 0, indices,
                        1, nullptr, nullptr, nullptr, 1, 1);
    const char* const compass[4] = {"", "", "", ""};
    menuAddDial(m, 85, 330, 36, "d", compass, 0, 360, 5.0f, 0.0f, nullptr, "", "", 1, 1);  // centre 1055, 330
    // The width of the value's text is written in directly, so that the dial's points in the hit
    // table do not depend on measuring a font.
    gMenuPanels[m].dials[0].valueTextWidth = 30;
    menuAddValueField(m, 22, 200, 63, " Field", "", 0, 0, 0, kFieldText, 0, 0.0, "x", nullptr, 1, 1, 0, 1, 1, 1, 1,
                      0);                                                                                // x 992
    // Index 1 is the visible field; index 0 is the keyboard-only one added at the same place.
    gMenuPanels[m].fields[1].boxWidth = 40;
}

}  // namespace

TEST_F(MenuDispatch, TheHitTestFindsEachPartInItsOrder) {
    buildHitMenu(kMenu);
    // A window of 310 x 1024 pixels with its lower-left corner at (970, 0): design and screen
    // units agree.
    gMenuWindowGeometry = WindowGeometry{970, 0, 310, 1024, 1.0f, 1.0f};
    struct Case {
        const char* name;
        int x, y, state, element;
    };
    // A two-handle track is divided halfway between its handles, (1060 + 1160) / 2 = 1110, and the
    // dividing point belongs to the minimum. On a three-handle track the upper and lower halves
    // have states of their own, such as 20 and 21 for the chair. That keeps joined handles apart:
    // at x 1060 the lower half takes the chair and the upper half the minimum. Changing a
    // coordinate in buildHitMenu moves the points expected here.
    const Case cases[] = {
        {"button key box", 1010, 890, 1, 1},
        {"button key box corner", 991, 879, 1, 1},
        {"the button's label misses", 1060, 890, -1, -1},
        {"toggle box", 1000, 850, 2, 0},
        {"radio diamond", 1140, 850, 3, 0},
        {"single track", 1100, 790, 4, 0},
        {"single left arrow", 1050, 765, 5, 0},
        {"single right arrow", 1080, 765, 6, 0},
        {"single value box", 1165, 770, 7, 0},
        {"two-handle: left of the middle takes the minimum", 1109, 705, 9, 0},
        {"two-handle: the middle itself takes the minimum", 1110, 705, 9, 0},
        {"two-handle: right of the middle takes the maximum", 1111, 705, 10, 0},
        {"two-handle track's left end", 1008, 710, 9, 0},
        {"coinciding handles: the left part takes the minimum", 1105, 625, 9, 1},
        {"coinciding handles: the right part the maximum", 1115, 625, 10, 1},
        {"two-handle minimum's left arrow", 1015, 666, 11, 0},
        {"two-handle maximum's right arrow", 1220, 666, 14, 0},
        {"two-handle minimum value box", 1040, 690, 15, 0},
        {"two-handle maximum value box", 1205, 690, 16, 0},
        {"three-handle minimum, lower half", 1030, 545, 18, 0},
        {"three-handle chair, upper half", 1110, 555, 21, 0},
        {"three-handle maximum, lower half", 1200, 545, 22, 0},
        {"coinciding minimum and chair: lower half is the chair", 1060, 462, 20, 1},
        {"coinciding minimum and chair: upper half is the minimum", 1060, 475, 19, 1},
        {"coinciding minimum and chair, right of them: upper half is the minimum", 1090, 475, 19, 1},
        {"three-handle chair's right arrow", 1140, 510, 27, 0},
        {"three-handle chair value box", 1120, 525, 31, 0},
        {"dial face", 1070, 345, 34, 0},
        {"dial value box", 1090, 260, 37, 0},
        {"dial right arrow", 1040, 260, 36, 0},
        {"dial left arrow", 1016, 260, 35, 0},
        {"value field", 1010, 205, 33, 1},
        {"nothing at all", 1250, 100, -1, -1},
    };
    gCurrentMenu = kMenu;
    for (const Case& c : cases) {
        // Copies, since hitTestMenu converts the point to design units in place when it hits
        // something.
        int x = c.x, y = c.y;
        int hit = hitTestMenu(gMenuWindowGeometry, &x, &y);
        EXPECT_EQ(gMenuHit.partState, c.state) << c.name;
        EXPECT_EQ(gMenuHit.element, c.element) << c.name;
        EXPECT_EQ(hit, c.state >= 0 ? 1 : 0) << c.name;
        if (c.state < 0) {
            EXPECT_EQ(x, c.x) << c.name << ": screen x kept";
        } else {
            EXPECT_EQ(gMenuHit.menu, kMenu) << c.name;
        }
    }
}

TEST_F(MenuDispatch, ThePointerIsConvertedInFloatingPoint) {
    buildHitMenu(kMenu);
    // A window of 155 x 512 pixels at (100, 40): each pixel is two design units.
    gMenuWindowGeometry = WindowGeometry{100, 40, 155, 512, 0.5f, 0.5f};
    // The design area starts at (970, 0) and the scale is 0.5, so 20 pixels from the window's left
    // edge are 40 units, x 1010, and 445 pixels from its bottom are 890.
    int x = 100 + 20, y = 40 + 445;  // design (1010, 890): the button
    ASSERT_EQ(hitTestMenu(gMenuWindowGeometry, &x, &y), 1);
    EXPECT_EQ(x, 1010);
    EXPECT_EQ(y, 890);
    EXPECT_EQ(gMenuHit.partState, 1);
    EXPECT_EQ(gMenuHit.element, 1);
}

TEST_F(MenuDispatch, NothingIsHitOnAMenuOutOfSight) {
    buildHitMenu(kMenu);
    gMenuWindowGeometry = WindowGeometry{970, 0, 310, 1024, 1.0f, 1.0f};
    gFullScreen = 1;
    int x = 1010, y = 890;
    // Takes no window geometry, unlike hitTestMenu, and decides first whether the menu is in
    // sight. The point lies on the button, so a miss can only come from gFullScreen.
    locateMenuElement(&x, &y);
    EXPECT_EQ(gMenuHit.partState, -1) << "full-screen mode hides the menu";
    EXPECT_EQ(x, 1010);
    gDeferredMode = 1;
    locateMenuElement(&x, &y);
    EXPECT_EQ(gMenuHit.partState, 1) << "with deferred drawing the menu stays in sight";
    // The fixture does not touch these two globals, so they are put back here for the tests that
    // follow.
    gDeferredMode = 0;
    gFullScreen = 0;
}

TEST_F(MenuDispatch, ManipulateShowsOneFormOfItsSlicingSliders) {
    // Both forms of the X slicing slider lie at the same place in this menu, and gMenuRoles names
    // them as a pair for axis 0. Without that pairing nothing would tell the hit test that one
    // excludes the other.
    constexpr int kManipulate = 1;
    const std::vector<std::string> none;
    menuAddRangeSlider(kManipulate, -1, 40, 700, "X", 0, 0, 0, 0, 0, 0, 1, 0.0, 216.0, 1.0, 50.0, 150.0, none, -1, -1,
                       0, 0, 0, 1, nullptr, nullptr, "", "", "", "", 1, 1);
    const int ints[3] = {0, 0, 0};
    const double reals[3] = {50.0, 100.0, 150.0};
    const int indices[3] = {0, 0, 0};
    menuAddTripleSlider(kManipulate, -1, 40, 700, "X", 0, 0, 0, 0, ints, 1, 0.0, 216.0, 1.0, reals, none, -1, -1, 0,
                        indices, 1, nullptr, nullptr, nullptr, 1, 1);
    gMenuRoles.manipulateSlice[0] = 0;
    gMenuRoles.manipulateChairSlice[0] = 0;
    gCurrentMenu = kManipulate;
    gMenuWindowGeometry = WindowGeometry{970, 0, 310, 1024, 1.0f, 1.0f};
    // The minimum handle of both forms stands at 1010 + 50 = 1060, so the same point hits either
    // one and chairmode alone decides which. State 18 is the minimum's lower half.
    int x = 1060, y = 705;
    gDisplaySettings.chairmode = 0;
    hitTestMenu(gMenuWindowGeometry, &x, &y);
    EXPECT_EQ(gMenuHit.partState, 9) << "two-handle form without chair mode";
    // Set again because the first hit may have rewritten the coordinates.
    x = 1060, y = 705;
    gDisplaySettings.chairmode = 1;
    hitTestMenu(gMenuWindowGeometry, &x, &y);
    EXPECT_EQ(gMenuHit.partState, 18) << "three-handle form in chair mode";
}

// ---------------------------------------------------------------- prompt line and keys

TEST_F(MenuDispatch, ThePromptLineShowsTheMessagesOfThePartAndPhase) {
    const std::vector<std::string> none;
    menuAddButton(kMenu, 55, 900, 63, "b", "", 0, 0, 0, "Pressing...", "Pressed.", onNothing, 1, 1);
    menuAddToggle(kMenu, 39, 860, 63, "t", "", 0, 0, 0, 1, "On...", "Off...", "Is on.", "Is off.", nullptr, 1, 1);
    menuAddSlider(kMenu, 40, 780, "s", 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.1, 0.5, none, -1, -1, 0, 0, 1, nullptr, "Moving...",
                  "Moved.", 1, 1);
    // This button is in menu 3 while menu 5 stays current, which shows that the message is looked
    // up through the menu in gMenuHit and not through gCurrentMenu.
    menuAddButton(3, 55, 900, 63, "other", "", 0, 0, 0, "Elsewhere...", "", onNothing, 1, 1);
    struct Case {
        const char* name;
        int state, element, menu, phase, dragging, toggleState;
        int result;
        const char* prompt;
    };
    // Phase 0 asks for the busy message and phase 1 for the done message, but a slider being
    // dragged keeps its busy message even in phase 1. A toggle chooses by the state it has now.
    // The result is 1 for a message, 0 for a part whose message is empty, and -1 for a part that
    // has none, such as an arrow.
    const Case cases[] = {
        {"button busy", 1, 0, kMenu, 0, 0, 1, 1, "Pressing..."},
        {"button done", 1, 0, kMenu, 1, 0, 1, 1, "Pressed."},
        {"toggle turned on", 2, 0, kMenu, 0, 0, 1, 1, "On..."},
        {"toggle turned off, done", 2, 0, kMenu, 1, 0, 0, 1, "Is off."},
        {"slider during the drag", 4, 0, kMenu, 1, 1, 1, 1, "Moving..."},
        {"slider after it", 4, 0, kMenu, 1, 0, 1, 1, "Moved."},
        {"a button of another menu pressed by key", 1, 0, 3, 0, 0, 1, 1, "Elsewhere..."},
        {"its empty done message", 1, 0, 3, 1, 0, 1, 0, ""},
        {"an arrow has none", 5, 0, kMenu, 0, 0, 1, -1, ""},
        {"no element", -1, -1, -1, 0, 0, 1, -1, ""},
    };
    for (const Case& c : cases) {
        // MenuHit takes the element before the state, the reverse of the order in the table.
        gMenuHit = MenuHit{c.element, c.state, c.menu};
        gMenuPressPhase = c.phase;
        gMenuSliderDragging = c.dragging;
        gMenuPanels[kMenu].toggles[0].state = c.toggleState;
        std::string prompt;
        EXPECT_EQ(menuPromptMessage(&prompt), c.result) << c.name;
        // The string counts only with a positive result; for 0 and -1 its content is not checked.
        if (c.result > 0) {
            EXPECT_EQ(prompt, c.prompt) << c.name;
        }
    }
    gMenuSliderDragging = 0;
}

TEST_F(MenuDispatch, KeysFindTheLowestMenuAndTheFirstKindThatBindsThem) {
    // The same key K is bound in menu 0 and in the current menu 5. The search must go by menu
    // number, so the button of menu 0 is found although its menu is not the current one.
    menuAddButton(0, 55, 47, 63, "main", "K", kMenuKeyShown, 0, 'K', "", "", onNothing, 1, 1);
    menuAddToggle(kMenu, 39, 860, 63, "t", "K", kMenuKeyShown, 0, 'K', 0, "", "", "", "", nullptr, 1, 1);
    // R is bound by a radio and by a field of the same menu, so the order in which the kinds are
    // searched decides, not a difference of menus.
    menuAddRadio(kMenu, 0, 39, 800, 63, "r", "R", kMenuKeyShown, 0, 'R', 0, "", "", nullptr, 1, 1);
    menuAddValueField(kMenu, 22, 200, 63, "f", "R", kMenuKeyShown, 0, 'R', kFieldText, 0, 0.0, "", nullptr, 1, 1, 0,
                      1, 1, 1, 1, 0);
    menuAddButton(kMenu, 0, 0, 0, "", "", kMenuKeyboardOnly, 0, 'H', "", "", onNothing, 1, 1);
    // The key kind decides whether an entry is bound at all: with kMenuKeyNone the letter N is
    // stored but must not be found.
    menuAddButton(kMenu, 55, 400, 63, "unbound", "N", kMenuKeyNone, 0, 'N', "", "", onNothing, 1, 1);
    struct Case {
        const char* name;
        int key, found, element, kind, menu;
    };
    const Case cases[] = {
        {"MAIN's binding wins over menu 5's", 'K', 1, 0, kMenuKindButton, 0},
        {"a radio before a field", 'R', 1, 0, kMenuKindRadio, kMenu},
        {"a keyboard-only binding", 'H', 1, 0, kMenuKindButton, kMenu},
        {"key kind 0 binds nothing", 'N', 0, -1, -1, -1},
        {"an unbound key", 'Z', 0, -1, -1, -1},
        {"a mouse button without modifier", -1, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        int element = -1, kind = -1, menu = -1;
        EXPECT_EQ(findMenuElementByKey(c.key, 1, &element, &kind, &menu), c.found) << c.name;
        // With nothing found, the -1 entries in the table are placeholders, and the three outputs
        // are not compared.
        if (!c.found) continue;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(menu, c.menu) << c.name;
        EXPECT_EQ(element, c.element) << c.name;
    }
}
