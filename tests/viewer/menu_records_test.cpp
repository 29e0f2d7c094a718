// Menu records: the capacities of the ten element lists and the refusal of one more, texts
// cut at their limits, in-place redefinition by position, the order and flags of initMenu,
// MAIN's exit entries, and the values the records show (handle positions, dial angles,
// field texts).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

namespace {

constexpr int kMenu = 5;

// Clean records before and after each test, with the real builders back in their slots.
class MenuRecords : public ::testing::Test {
protected:
    void SetUp() override {
        for (int menu = 0; menu < kMenuCount; ++menu) saved_[menu] = gMenuBuilders[menu];
        resetMenuPanelCounters();
        gWindowLayout = WindowLayout();
        // The panel starts hidden, and field values then stay as they are. A test that wants field
        // texts has to set menuShown itself, as FieldTextsFollowTheirValueKinds does.
        gWindowLayout.menuShown = false;
        setIdentityStrings();
    }
    void TearDown() override {
        for (int menu = 0; menu < kMenuCount; ++menu) gMenuBuilders[menu] = saved_[menu];
        resetMenuPanelCounters();
        gWindowLayout = WindowLayout();
        // The environment belongs to the whole process, so the variable is removed here even if a
        // test stopped before its own unsetenv.
        unsetenv("SV_DISABLE_SENSITIVITY");
    }

private:
    MenuBuilder saved_[kMenuCount] = {};
};

// One element kind: its capacity, an adder of element i (i becomes its y), its counter and
// the y stored in slot i.
struct KindCase {
    // The functions hide the different parameter lists and record types of the kinds, so that one
    // loop can fill and check all ten lists. add returns the slot it filled, or -1 if the list is
    // full.
    const char* name;
    int capacity;
    std::function<int(int i)> add;
    std::function<int()> count;
    std::function<int(int i)> storedY;
};

// The adders are called after this function has returned, so they capture the local arrays and the
// empty label list by value. A capture by reference would leave them pointing at dead locals.
std::vector<KindCase> kindCases() {
    const std::vector<std::string> none;
    const int ints[3] = {0, 5, 10};
    const double reals[3] = {0.0, 0.5, 1.0};
    const int indices[3] = {0, 1, 2};
    const char* const compass[4] = {"E", "N", "W", "S"};
    return {
        {"buttons", kMaxMenuButtons,
         [](int i) { return menuAddButton(kMenu, 55, i, 63, "b", "", 0, 0, 0, "", "", nullptr, 1, 1); },
         [] { return gMenuCounts[kMenu].buttons; }, [](int i) { return gMenuPanels[kMenu].buttons[i].y; }},
        {"toggles", kMaxMenuToggles,
         [](int i) { return menuAddToggle(kMenu, 39, i, 63, "t", "", 0, 0, 0, 0, "", "", "", "", nullptr, 1, 1); },
         [] { return gMenuCounts[kMenu].toggles; }, [](int i) { return gMenuPanels[kMenu].toggles[i].y; }},
        {"radios", kMaxMenuRadios,
         [](int i) { return menuAddRadio(kMenu, 0, 39, i, 63, "r", "", 0, 0, 0, 0, "", "", nullptr, 1, 1); },
         [] { return gMenuCounts[kMenu].radios; }, [](int i) { return gMenuPanels[kMenu].radios[i].y; }},
        {"sliders", kMaxMenuSliders,
         [none](int i) {
             return menuAddSlider(kMenu, 40, i, "s", 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.1, 0.5, none, -1, -1, 0, 0, 1,
                                  nullptr, "", "", 1, 1);
         },
         [] { return gMenuCounts[kMenu].sliders; }, [](int i) { return gMenuPanels[kMenu].sliders[i].y; }},
        {"two-handle sliders", kMaxMenuRangeSliders,
         [none](int i) {
             // The -1 after the menu number asks for a new slider at the end of the list. A number
             // from 0 up would redefine the slider already at that position.
             return menuAddRangeSlider(kMenu, -1, 40, i, "r", 0, 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.1, 0.2, 0.8, none, -1,
                                       -1, 0, 0, 0, 1, nullptr, nullptr, "", "", "", "", 1, 1);
         },
         [] { return gMenuCounts[kMenu].rangeSliders; }, [](int i) { return gMenuPanels[kMenu].rangeSliders[i].y; }},
        {"three-handle sliders", kMaxMenuTripleSliders,
         [=](int i) {
             const MenuSliderCallback callbacks[3] = {nullptr, nullptr, nullptr};
             const char* const texts[3] = {"", "", ""};
             return menuAddTripleSlider(kMenu, -1, 40, i, "t", 0, 0, 10, 1, ints, 1, 0.0, 1.0, 0.1, reals, none, -1,
                                        -1, 0, indices, 1, callbacks, texts, texts, 17, 1);
         },
         [] { return gMenuCounts[kMenu].tripleSliders; }, [](int i) { return gMenuPanels[kMenu].tripleSliders[i].y; }},
        {"dials", kMaxMenuDials,
         [compass](int i) {
             return menuAddDial(kMenu, 85, i, 36, "d", compass, 0, 360, 5.0f, 30.0f, nullptr, "", "", 1, 1);
         },
         [] { return gMenuCounts[kMenu].dials; }, [](int i) { return gMenuPanels[kMenu].dials[i].y; }},
        {"value fields", kMaxMenuFields,
         [](int i) {
             // The flag pair 1, 0 after the first 1 asks for a new field. While the flag is 1 the
             // field is appended, so the position 0 behind it does not send every field to slot 0.
             return menuAddValueField(kMenu, 22, i, 63, "f", "", 0, 0, 0, kFieldInteger, 3, 0.0, nullptr, nullptr,
                                      1, 1, 0, 1, 1, 1, 1, 0);
         },
         [] { return gMenuCounts[kMenu].fields; }, [](int i) { return gMenuPanels[kMenu].fields[i].y; }},
        {"headings", kMaxMenuHeadings, [](int i) { return menuAddHeading(kMenu, -1, i, "h", 1, 1); },
         [] { return gMenuCounts[kMenu].headings; }, [](int i) { return gMenuPanels[kMenu].headings[i].y; }},
        {"separators", kMaxMenuSeparators, [](int i) { return menuAddSeparator(kMenu, i); },
         [] { return gMenuCounts[kMenu].separators; }, [](int i) { return gMenuPanels[kMenu].separators[i]; }},
    };
}

// gBuildOrder is indexed by turn and gives the menu built then. gBuildKeep is indexed by menu, so
// it holds the flag seen at that menu's latest build.
int gBuildOrder[kMenuCount];
int gBuildKeep[kMenuCount];
int gBuildCount = 0;

// Builders that record their turn and the keep flag they see.
template <int Menu>
int recordingBuilder() {
    // gBuildOrder has room for one run over all menus. A test must set gBuildCount to 0 before
    // each new run, or the turns would be written past the end.
    gBuildOrder[gBuildCount++] = Menu;
    gBuildKeep[Menu] = menuKeepFlag(Menu);
    return 0;
}

// A builder takes no argument and so cannot be told its menu. One instance of the template is made
// for each number instead, and the fold expression writes instance n into slot n for the whole
// sequence.
template <int... Menus>
void installRecordingBuilders(std::integer_sequence<int, Menus...>) {
    ((gMenuBuilders[Menus] = recordingBuilder<Menus>), ...);
}

}  // namespace

// Each list is filled with elements at y = 100, 101 and so on. The slot number and the stored y
// then show together whether an element went to the right place and whether the refused one
// overwrote anything.
TEST_F(MenuRecords, EveryListHoldsItsCapacityAndRefusesOneMore) {
    for (const KindCase& kind : kindCases()) {
        SCOPED_TRACE(kind.name);
        // The loop asserts because a wrong slot number would make the later checks on the count
        // and on the last slot meaningless.
        for (int i = 0; i < kind.capacity; ++i) ASSERT_EQ(kind.add(100 + i), i) << "element " << i;
        ASSERT_EQ(kind.count(), kind.capacity);
        // The y of the last slot is read before the extra element is offered. That element has y
        // 999, so writing it over the last slot would show.
        int lastY = kind.storedY(kind.capacity - 1);
        EXPECT_EQ(kind.add(999), -1) << "a full list names no element";
        EXPECT_EQ(kind.count(), kind.capacity);
        EXPECT_EQ(kind.storedY(kind.capacity - 1), lastY) << "the last element is untouched";
        EXPECT_EQ(kind.storedY(0), 100) << "the first element is untouched";
    }
}

TEST_F(MenuRecords, KeyboardOnlyEntriesTakeASlot) {
    for (int i = 0; i < kMaxMenuButtons - 1; ++i) {
        menuAddButton(kMenu, 55, i, 63, "b", "", 0, 0, 0, "", "", nullptr, 1, 1);
    }
    // An entry that has only a key and no place on the panel is still stored in the button list.
    // It takes the last free slot here, so the visible button after it is refused although fewer
    // buttons than the capacity are drawn.
    EXPECT_EQ(menuAddButton(kMenu, 0, 0, 0, "", "", kMenuKeyboardOnly, kMenuModCtrl, 'Q', "", "", nullptr, -1, 1),
              kMaxMenuButtons - 1);
    EXPECT_EQ(menuAddButton(kMenu, 55, 10, 63, "late", "", 0, 0, 0, "", "", nullptr, 1, 1), -1);
}

TEST_F(MenuRecords, TextsAreCutAtTheirLimits) {
    // The text is 150 characters long in spite of its name, more than each limit checked below, so
    // the sizes found are the limits themselves.
    const std::string long100(150, 'x');
    menuAddButton(kMenu, 55, 500, 63, long100.c_str(), long100.c_str(), 1, 0, 'A', long100.c_str(),
                  long100.c_str(), nullptr, 1, 1);
    const MenuButton& button = gMenuPanels[kMenu].buttons[0];
    EXPECT_EQ(button.label.size(), 39u);
    EXPECT_EQ(button.keyLabel.size(), 19u);
    EXPECT_EQ(button.busyMessage.size(), 99u);
    EXPECT_EQ(button.doneMessage.size(), 99u);

    // Only a text beyond its limit is changed: the busy message keeps its first 99 characters,
    // while the done message "short" stays whole.
    menuAddRadio(kMenu, 0, 39, 400, 63, "r", "", 0, 0, 0, 0, long100.c_str(), "short", nullptr, 1, 1);
    EXPECT_EQ(gMenuPanels[kMenu].radios[0].busyMessage, std::string(99, 'x'));
    EXPECT_EQ(gMenuPanels[kMenu].radios[0].doneMessage, "short");

    // The null entry checks that a dial accepts a compass with a gap in it. The label is stored as
    // an empty text and the others keep their places.
    const char* const compass[4] = {long100.c_str(), "N", nullptr, "S"};
    menuAddDial(kMenu, 85, 300, 36, long100.c_str(), compass, 0, 360, 5.0f, 0.0f, nullptr, "", "", 1, 1);
    const MenuDial& dial = gMenuPanels[kMenu].dials[0];
    EXPECT_EQ(dial.label.size(), 37u);
    EXPECT_EQ(dial.compassLabels[0].size(), 37u);
    EXPECT_EQ(dial.compassLabels[2], "") << "a missing compass label is empty";

    // Owned texts keep their length.
    menuSetTitle(kMenu, long100.c_str());
    // Titles and headings have no limit of this kind, so all 150 characters must come back.
    menuAddHeading(kMenu, -1, 700, long100.c_str(), 1, 1);
    EXPECT_EQ(gMenuPanels[kMenu].title.size(), 150u);
    EXPECT_EQ(gMenuPanels[kMenu].headings[0].text.size(), 150u);
}

TEST_F(MenuRecords, AddersPlaceElementsInTheMenuColumn) {
    menuAddButton(kMenu, 55, 47, 63, " Exit", "Esc", 1, 0, kVkEscape, "", "", nullptr, 6, 1);
    // Positions are given relative to the menu column and stored with its left edge of 970 added:
    // 55 becomes 1025, the label at 63 becomes 1033, and a heading at -1 becomes 969.
    EXPECT_EQ(gMenuPanels[kMenu].buttons[0].x, 1025);
    EXPECT_EQ(gMenuPanels[kMenu].buttons[0].labelX, 1033);
    menuAddHeading(kMenu, -1, 776, "Menus", 1, 1);
    EXPECT_EQ(gMenuPanels[kMenu].headings[0].x, 969) << "framed headings pass -1";
}

TEST_F(MenuRecords, MultiHandleSlidersAreRedefinedInPlaceByPosition) {
    const std::vector<std::string> none;
    // The second argument selects the slot: -1 appends, 0 to 3 redefines the slider there. These
    // two calls fill slots 0 and 1, so the counter must still read 2 after slot 0 has been
    // redefined.
    ASSERT_EQ(menuAddRangeSlider(kMenu, -1, 40, 600, "first", 0, 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.1, 0.0, 1.0, none, -1,
                                 -1, 0, 0, 0, 1, nullptr, nullptr, "", "", "", "", 15, 1),
              0);
    ASSERT_EQ(menuAddRangeSlider(kMenu, -1, 40, 500, "second", 0, 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.1, 0.0, 1.0, none,
                                 -1, -1, 0, 0, 0, 1, nullptr, nullptr, "", "", "", "", 15, 1),
              1);
    // The slot is rewritten in place, so this reference stays valid and shows the new contents
    // after the next call.
    MenuRangeSlider& first = gMenuPanels[kMenu].rangeSliders[0];
    ASSERT_EQ(first.x, 1010);
    // A width other than 0 is planted here, since otherwise the check that the value box starts
    // afresh could not fail.
    first.valueBoxWidth = 40;
    // Redefined with its own stored x: it stays where it was, the counter stays 2.
    EXPECT_EQ(menuAddRangeSlider(kMenu, 0, first.x, first.y, "again", 0, 0, 0, 0, 0, 0, 1, 0.0, 2.0, 0.1, 0.5, 1.5,
                                 none, -1, -1, 0, 0, 0, 1, nullptr, nullptr, "", "", "", "", 15, 1),
              0);
    // The column's 970 is added only for a new slider. On a redefinition x is taken as given, so
    // passing the stored 1010 back does not move the slider to 1980.
    EXPECT_EQ(first.x, 1010);
    EXPECT_EQ(first.y, 600);
    EXPECT_EQ(first.label, "again");
    EXPECT_EQ(first.valueBoxWidth, 0) << "the value box starts afresh";
    EXPECT_EQ(first.handlePositions[0], 54) << "0.5 of 0..2 is a quarter of 216";
    // 1.5 in the range 0..2 is three quarters of the 216 unit track: 162.
    EXPECT_EQ(first.handlePositions[1], 162);
    EXPECT_EQ(gMenuCounts[kMenu].rangeSliders, 2);

    EXPECT_EQ(menuAddRangeSlider(kMenu, 4, 40, 500, "bad", 0, 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.1, 0.0, 1.0, none, -1, -1,
                                 0, 0, 0, 1, nullptr, nullptr, "", "", "", "", 15, 1),
              -1)
        << "a position above 3 names no slider";
    const int ints[3] = {0, 0, 0};
    const double reals[3] = {0.0, 0.5, 1.0};
    const int indices[3] = {0, 0, 0};
    // The position is out of range, so the call returns -1 without adding a slider. The null
    // callback and text arrays are passed to a call that creates nothing.
    EXPECT_EQ(menuAddTripleSlider(kMenu, 7, 40, 500, "bad", 0, 0, 0, 0, ints, 1, 0.0, 1.0, 0.1, reals, none, -1, -1,
                                  0, indices, 1, nullptr, nullptr, nullptr, 17, 1),
              -1);
    EXPECT_EQ(gMenuCounts[kMenu].tripleSliders, 0);
}

TEST_F(MenuRecords, ValueFieldsAreRedefinedOnlyWhereAFieldIs) {
    // Of the three numbers after the callback, the second tells a new field (1) from a
    // redefinition (0), and the third is the position, which matters for a redefinition.
    ASSERT_EQ(menuAddValueField(kMenu, 22, 300, 63, " Field", "", 0, 0, 0, kFieldInteger, 1, 0.0, nullptr, nullptr,
                                1, 1, 0, 1, 1, 1, 1, 0),
              0);
    MenuValueField& field = gMenuPanels[kMenu].fields[0];
    // The prompt and the width are set to values of their own first, so that their return to the
    // defaults after the redefinition can be seen.
    menuSetFieldPrompt(kMenu, 0, "Type it");
    menuSetFieldWidth(kMenu, 0, 8);
    EXPECT_EQ(field.prompt, "Type it");
    EXPECT_EQ(field.entryWidth, 8);
    // The stored x and labelX are handed back as they are. A redefinition adds no column offset,
    // so x stays at 992, which is 22 + 970 from the first call, while y moves from 300 to 280.
    EXPECT_EQ(menuAddValueField(kMenu, field.x, 280, field.labelX, " Again", "", 0, 0, 0, kFieldText, 0, 0.0, "t",
                                nullptr, 1, 0, 0, 1, 1, 1, 1, 0),
              0);
    EXPECT_EQ(field.x, 992) << "coordinates stored as given";
    EXPECT_EQ(field.y, 280);
    EXPECT_EQ(field.prompt, kDefaultFieldPrompt) << "the prompt starts afresh";
    EXPECT_EQ(field.entryWidth, 20);
    // The flag asks for a redefinition of position 1, but only field 0 exists, so the call is
    // refused instead of adding a field there.
    EXPECT_EQ(menuAddValueField(kMenu, 22, 280, 63, " None", "", 0, 0, 0, kFieldText, 0, 0.0, "t", nullptr, 1, 0, 1,
                                1, 1, 1, 1, 0),
              -1)
        << "position 1 names no field yet";
    // A null prompt and a width of 0 stand for the defaults. They do not give an empty prompt or a
    // box without room for text.
    menuSetFieldPrompt(kMenu, 0, nullptr);
    menuSetFieldWidth(kMenu, 0, 0);
    EXPECT_EQ(field.prompt, kDefaultFieldPrompt);
    EXPECT_EQ(field.entryWidth, 20);
}

TEST_F(MenuRecords, InitMenuBuildsEveryMenuInOrderWithTheKeepFlag) {
    gBuildCount = 0;
    installRecordingBuilders(std::make_integer_sequence<int, kMenuCount>());
    // Menu 3 is left marked as not built and with seven buttons, so that the checks after the run
    // can tell whether initMenu set the mark and cleared the counter.
    gMenuPanels[3].built = 0;
    gMenuCounts[3].buttons = 7;
    // A menu number of -1 builds every menu in ascending order. The second argument is the keep
    // flag, which the builders read through menuKeepFlag.
    initMenu(-1, 1);
    ASSERT_EQ(gBuildCount, kMenuCount);
    for (int menu = 0; menu < kMenuCount; ++menu) {
        EXPECT_EQ(gBuildOrder[menu], menu);
        EXPECT_EQ(gBuildKeep[menu], 1) << "menu " << menu << " sees the keep flag while it builds";
        EXPECT_EQ(gMenuPanels[menu].built, 1);
        // The flag lasts only for the build: the builder has seen 1, but once initMenu is done the
        // record is back to 0.
        EXPECT_EQ(gMenuPanels[menu].keep, 0);
    }
    EXPECT_EQ(gMenuCounts[3].buttons, 0) << "counters start at 0 for every build";

    gBuildCount = 0;
    initMenu(kMenu, 0);
    // Only the call for kMenu may reach a builder. The numbers 24 and -2 lie just outside the
    // accepted ones, so they check both ends, and a total of 1 shows that neither ran anything.
    initMenu(24, 1);
    initMenu(-2, 1);
    ASSERT_EQ(gBuildCount, 1) << "only menus 0..23 and -1 build";
    // The run over all menus left a 1 here, so a 0 shows that the flag comes from the latest call
    // and is not carried over.
    EXPECT_EQ(gBuildKeep[kMenu], 0);
}

TEST_F(MenuRecords, SensitivitySwitchIsReadAtEveryCall) {
    unsetenv("SV_DISABLE_SENSITIVITY");
    EXPECT_EQ(isSensitivityDisabled(), 0);
    // The empty value shows that the presence of the variable counts, not its content. Changing it
    // between calls also shows that the answer is not remembered from the first call.
    setenv("SV_DISABLE_SENSITIVITY", "", 1);
    EXPECT_EQ(isSensitivityDisabled(), 1) << "defined, even empty";
    unsetenv("SV_DISABLE_SENSITIVITY");
    EXPECT_EQ(isSensitivityDisabled(), 0);
}

TEST_F(MenuRecords, MainOffersItsTitleFrameAndExitEntries) {
    // The real builder runs here, and the switch alters both the layout and the number of buttons,
    // so it is set before each initMenu.
    gFlowVectorsEnabled = false;
    initMenu(0, 0);
    // Both references lead into the global records, so they show the rebuilt menu further down
    // without being taken again.
    const MenuPanel& main = gMenuPanels[0];
    const MenuElementCounts& counts = gMenuCounts[0];
    EXPECT_EQ(main.title, "MAIN ( 1 )");
    ASSERT_EQ(counts.headings, 1);
    EXPECT_EQ(main.headings[0].text, "Menus");
    EXPECT_EQ(main.headings[0].y, 776);
    EXPECT_EQ(main.headings[0].framed, 1);
    ASSERT_EQ(counts.separators, 1);
    EXPECT_EQ(main.separators[0], 65);
    // Twenty menu buttons, then the exit button and its keyboard-only twin.
    ASSERT_EQ(counts.buttons, 22);
    // The exit entries are found by their place after the twenty menu buttons. With the flow
    // vector button added they move on by one, so 20 and 21 hold only while the switch is off.
    const MenuButton& exit = main.buttons[20];
    EXPECT_EQ(exit.label, " Exit 3D Ivevuz");
    EXPECT_EQ(exit.x, 1025);
    EXPECT_EQ(exit.y, 47);
    EXPECT_EQ(exit.labelX, 1033);
    EXPECT_EQ(exit.keyLabel, "Esc");
    EXPECT_EQ(exit.keyKind, kMenuKeyShown);
    EXPECT_EQ(exit.keyCode, kVkEscape);
    EXPECT_EQ(exit.callback, &closeCurrentWindow);
    EXPECT_EQ(exit.helpTopic, 6);
    EXPECT_EQ(exit.busyMessage, "");
    // The twin gives the same action a second key, Ctrl+Q. It shares the callback of the visible
    // button, so both keys close the window in the same way.
    const MenuButton& twin = main.buttons[21];
    EXPECT_EQ(twin.keyKind, kMenuKeyboardOnly);
    EXPECT_EQ(twin.modifier, kMenuModCtrl);
    EXPECT_EQ(twin.keyCode, 'Q');
    EXPECT_EQ(twin.callback, &closeCurrentWindow);

    gFlowVectorsEnabled = true;
    initMenu(0, 0);
    EXPECT_EQ(main.headings[0].y, 790) << "flow vectors move the list up by 14";
    EXPECT_EQ(counts.buttons, 23) << "a rebuild starts the list afresh, with \" Flow Vector\" added";
    // The switch is global and TearDown does not touch it, so the test turns it off again itself.
    gFlowVectorsEnabled = false;
}

// ---------------------------------------------------------------- values the records show

TEST_F(MenuRecords, HandlePositionsFollowValuesIndicesAndRanges) {
    // stepCount and integerFlag decide which of the other columns count. A stepCount of -1 means
    // not stepped: then the integers are used if the flag is 1 and the reals if it is 0. With a
    // stepCount from 1 up the index alone gives the position.
    struct Case {
        const char* name;
        int stepCount, integerFlag, intMin, intMax, intValue;
        double realMin, realMax, realValue;
        int index, expected;
    };
    // The position is the share of the range times 216, rounded: 1 of 432 gives 0.5 and so 1. For
    // a stepped slider the share is index / (stepCount - 1), so index 2 of 5 is 2 / 4 and gives
    // 108. A single step or an empty range would divide by zero, and the handle is put at 0
    // instead.
    const Case cases[] = {
        {"real at its maximum", -1, 0, 0, 0, 0, 0.0, 1.0, 1.0, 0, 216},
        {"real in the middle", -1, 0, 0, 0, 0, -2.0, 2.0, 0.0, 0, 108},
        {"integer", -1, 1, 10, 20, 15, 0.0, 0.0, 0.0, 0, 108},
        {"integer rounds half up", -1, 1, 0, 432, 1, 0.0, 0.0, 0.0, 0, 1},
        {"stepped by index", 11, 0, 0, 0, 0, 0.0, 1.0, 0.0, 10, 216},
        {"stepped third of five", 5, 0, 0, 0, 0, 0.0, 1.0, 0.0, 2, 108},
        {"one position", 1, 0, 0, 0, 0, 0.0, 1.0, 0.0, 3, 0},
        {"empty real range", -1, 0, 0, 0, 0, 4.0, 4.0, 4.0, 0, 0},
        {"empty integer range", -1, 1, 7, 7, 7, 0.0, 0.0, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        MenuSliderRange range;
        range.stepCount = c.stepCount;
        range.integerFlag = c.integerFlag;
        range.intMinimum = c.intMin;
        range.intMaximum = c.intMax;
        range.realMinimum = c.realMin;
        range.realMaximum = c.realMax;
        EXPECT_EQ(sliderHandlePosition(range, c.intValue, c.realValue, c.index), c.expected) << c.name;
    }
    const std::vector<std::string> none;
    ASSERT_EQ(menuAddSlider(kMenu, 40, 300, "s", 0, 0, 0, 0, 0, 1, 0.0, 10.0, 1.0, 2.5, none, -1, -1, 0, 0, 1,
                            nullptr, "", "", 1, 1),
              0);
    // 2.5 is a quarter of 0..10, hence 54: the adder works out the position itself, with no
    // separate call.
    EXPECT_EQ(gMenuPanels[kMenu].sliders[0].handlePosition, 54);
    // This asks where 5.0 would lie on the slider just added, using the range in its record: half
    // of 216.
    EXPECT_EQ(sliderPixelOfValue(0, 5.0, 0, kMenu, 0, kMenuKindSlider), 108);
}

TEST_F(MenuRecords, DialsShowTheirAnglesInTheUnitsOfTheirSettings) {
    // angle is what is passed in, stored the same angle brought into 0..360, and display what the
    // user reads. The last depends on the menu and on the number of the dial in it.
    struct Case {
        int menu, dial;
        float angle, stored, display;
    };
    // The azimuth of menu 2 shows 90 minus the angle, so 180 gives -90 and reads 270. The
    // inclination may be negative: -30 is stored as 330 but still reads -30. In menu 5 stored and
    // shown angles agree, and -400 takes two full turns to become 320.
    const Case cases[] = {
        {2, 0, 90.0f, 90.0f, 0.0f},      {2, 0, 0.0f, 0.0f, 90.0f},        {2, 0, 180.0f, 180.0f, 270.0f},
        {2, 1, 30.0f, 30.0f, 30.0f},     {2, 1, -30.0f, 330.0f, -30.0f},   {11, 0, 270.0f, 270.0f, 0.0f},
        {11, 0, 0.0f, 0.0f, 90.0f},      {11, 0, 180.0f, 180.0f, -90.0f},  {11, 3, 100.0f, 100.0f, -260.0f},
        {kMenu, 0, 400.0f, 40.0f, 40.0f}, {kMenu, 0, -400.0f, 320.0f, 320.0f},
    };
    for (const Case& c : cases) {
        resetMenuPanelCounters();
        const char* const compass[4] = {"", "", "", ""};
        // The units go by the dial's number, so the dials before it are added too. For dial 3 of
        // menu 11 that makes four dials, and the last one is tested.
        for (int i = 0; i <= c.dial; ++i) {
            menuAddDial(c.menu, 85, 500, 36, "d", compass, 0, 360, 5.0f, 0.0f, nullptr, "", "", 1, 1);
        }
        menuSetDialAngle(c.menu, c.dial, c.angle);
        const MenuDial& dial = gMenuPanels[c.menu].dials[c.dial];
        EXPECT_FLOAT_EQ(dial.angle, c.stored) << "menu " << c.menu << " dial " << c.dial << " at " << c.angle;
        EXPECT_FLOAT_EQ(dial.displayAngle, c.display) << "menu " << c.menu << " dial " << c.dial << " at " << c.angle;
        if (c.menu == 11 && c.dial == 3) {
            // The text of the value box keeps two decimals and the sign of the shown angle, not of
            // the stored 100.
            EXPECT_EQ(menuDialValueText(11, 3), "-260.00");
        }
    }
}

TEST_F(MenuRecords, FieldTextsFollowTheirValueKinds) {
    // Field texts change only while the menu panel is shown, and SetUp hides it, so without this
    // line the cases would find no text at all.
    gWindowLayout.menuShown = true;
    struct Case {
        const char* name;
        int valueKind;
        int intValue;
        double realValue;
        const char* text;
        const char* keyLabel;
        int cut;
        const char* shown;
    };
    // A cut text keeps 20 letters, or 16 if a key label needs room beside it, and then gets three
    // dots. In the UTF-8 row the 16th letter is the full stop, so four dots end the text, and no
    // two-byte letter is split. The Windows-1252 row is not valid UTF-8, so each of its bytes
    // counts as one letter.
    const Case cases[] = {
        {"integer", kFieldInteger, -42, 0.0, nullptr, "", 0, "-42"},
        {"float gets its point", kFieldFloat, 0, 3.0, nullptr, "", 0, "3.0"},
        {"double with ten digits", kFieldDouble, 0, 1.0 / 3.0, nullptr, "", 0, "0.3333333333"},
        {"text as it is", kFieldText, 0, 0.0, "model.faces", "", 0, "model.faces"},
        {"cut at the entry width", kFieldText, 0, 0.0, "abcdefghijklmnopqrstuvwxyz", "", 1, "abcdefghijklmnopqrst..."},
        {"cut shorter with a key label", kFieldText, 0, 0.0, "abcdefghijklmnopqrstuvwxyz", "o", 1,
         "abcdefghijklmnop..."},
        {"short text not cut", kFieldText, 0, 0.0, "short", "o", 1, "short"},
        {"UTF-8 cut at a whole letter", kFieldText, 0, 0.0, "puits \xc3\xa9 \xc3\xbc \xc3\xb8 \xc3\x9f \xc5\x82.pdat", "o",
         1, "puits \xc3\xa9 \xc3\xbc \xc3\xb8 \xc3\x9f \xc5\x82...."},
        {"Windows-1252 cut a byte a letter", kFieldText, 0, 0.0, "mesures \xb0\xb5\xb1\xb2 du puits.pdat", "o", 1,
         "mesures \xb0\xb5\xb1\xb2 du ..."},
    };
    for (const Case& c : cases) {
        resetMenuPanelCounters();
        // The key kind is 1 only if there is a key label, so the rows with "o" are the ones where
        // the text must give up room. The reset above makes every row fill slot 0.
        ASSERT_EQ(menuAddValueField(kMenu, 22, 300, 63, " Field", c.keyLabel, c.keyLabel[0] ? 1 : 0, 0, 'O',
                                    c.valueKind, c.intValue, c.realValue, c.text, nullptr, 1, 1, 0, 1, 1, 1, 1, c.cut),
                  0);
        const MenuValueField& field = gMenuPanels[kMenu].fields[0];
        EXPECT_TRUE(field.hasShownText) << c.name;
        EXPECT_EQ(field.shownText, c.shown) << c.name;
        EXPECT_GT(field.boxWidth, 10) << c.name;
    }
    // No text leaves the field without one; a hidden value gives the empty 30-unit box.
    MenuValueField& field = gMenuPanels[kMenu].fields[0];
    // The field left by the last case is used from here on. Its width is copied to show that a
    // null text takes the text away but leaves the box as wide as it was.
    int width = field.boxWidth;
    setMenuFieldValue(kMenu, 0, 0, 0.0, nullptr);
    EXPECT_FALSE(field.hasShownText);
    EXPECT_EQ(field.boxWidth, width);
    menuShowFieldValue(kMenu, 0, 0);
    EXPECT_EQ(menuFieldValueShown(kMenu, 0), 0);
    // The text is given but the value is hidden, so it is not stored as shown text, and the box
    // shrinks to its fixed width of 30.
    setMenuFieldValue(kMenu, 0, 0, 0.0, "hidden");
    EXPECT_FALSE(field.hasShownText);
    EXPECT_EQ(field.boxWidth, 30);
    // With the menu panel hidden nothing changes.
    menuShowFieldValue(kMenu, 0, 1);
    gWindowLayout.menuShown = false;
    setMenuFieldValue(kMenu, 0, 0, 0.0, "unseen");
    EXPECT_FALSE(field.hasShownText);
}

TEST_F(MenuRecords, SliderValueBoxesShowValuesIndicesOrLabels) {
    const std::vector<std::string> labels = {"min", "1.5", "2.5", "max"};
    const std::vector<std::string> none;
    // Four steps over 0..3 give the values 0, 1, 2 and 3. The slider stands at index 2 and
    // displays values, so the index base of 1 has no part in the text "2.0".
    menuAddSlider(kMenu, 40, 300, "s", 0, 0, 0, 0, 0, 1, 0.0, 3.0, 1.0, 0.0, none, 4, 1, 1, 2, 1, nullptr, "", "", 1,
                  1);
    EXPECT_EQ(menuSliderValueText(kMenu, kMenuKindSlider, 0, 0), "2.0") << "the value of index 2";
    // The display mode is changed straight in the record with no redraw, so the text must be
    // worked out from the record at each call.
    gMenuPanels[kMenu].sliders[0].range.valueDisplay = 0;
    EXPECT_EQ(menuSliderValueText(kMenu, kMenuKindSlider, 0, 0), "3") << "index 2 + base 1";
    // When labels are given they replace the numbers. The handles stand at indices 1 and 3, so the
    // texts are the second and the fourth label, although index 1 has the value 1.0 in this range.
    menuAddRangeSlider(kMenu, -1, 40, 200, "r", 0, 0, 0, 0, 0, 0, 1, 0.0, 3.0, 1.0, 0.0, 3.0, labels, 4, 0, 1, 1, 3, 1,
                       nullptr, nullptr, "", "", "", "", 20, 1);
    EXPECT_EQ(menuSliderValueText(kMenu, kMenuKindRangeSlider, 0, 0), "1.5");
    EXPECT_EQ(menuSliderValueText(kMenu, kMenuKindRangeSlider, 0, 1), "max");
    // This slider is not stepped and uses integers, so the texts are the plain handle values
    // without a decimal point. It is the second of its kind, hence element 1 in the checks below.
    menuAddRangeSlider(kMenu, -1, 40, 100, "i", 1, -5, 5, 1, -3, 4, 0, 0.0, 0.0, 0.0, 0.0, 0.0, none, -1, -1, 0, 0, 0,
                       1, nullptr, nullptr, "", "", "", "", 20, 1);
    EXPECT_EQ(menuSliderValueText(kMenu, kMenuKindRangeSlider, 1, 0), "-3");
    EXPECT_EQ(menuSliderValueText(kMenu, kMenuKindRangeSlider, 1, 1), "4");
}
