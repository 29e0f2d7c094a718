// The P value list editor, driven by a scripted user.
#include "scatter/p_value_editor.h"

#include <gtest/gtest.h>

#include "scatter/scatter_hooks.h"
#include "scatter_test_support.h"

namespace {

using scattertest::ScriptedUser;
using scattertest::choose;

// A run that marks the value rows at the given indices and answers key.
ScriptedUser::ListRun mark(std::vector<int> indices, int key) {
    // The captures are copies because the run is stored in the script and called later, when the
    // parameters of mark are gone. The key it returns ends that showing of the list.
    return [indices, key](ChoiceList& list) {
        for (ChoiceRow& row : list.rows) {
            for (int index : indices) {
                // A value row's key is its index in the value list, so mark({1}, -101) on 4, 8, 9
                // marks the 8. The test on fixed keeps command rows out of the marking.
                if (!row.fixed && row.key == index) row.state = 1;
            }
        }
        return key;
    };
}

TEST(PValueList, InsertKeepsOrderAndDropsNearlyEqualValues) {
    struct Case {
        std::vector<double> start;
        double x;
        std::vector<double> expected;
    };
    // At 10 neighbouring doubles lie about 1.8e-15 apart, so 10.0 + 1e-15 rounds to the next
    // double above 10.0. It differs from 10.0 and must still count as a duplicate, which an exact
    // comparison would miss.
    const Case cases[] = {
        {{}, 10.0, {10.0}},
        {{10.0}, 5.0, {5.0, 10.0}},
        {{5.0, 10.0}, 10.0, {5.0, 10.0}},
        {{5.0, 10.0}, 10.0 + 1e-15, {5.0, 10.0}},
        {{5.0, 10.0}, 7.5, {5.0, 7.5, 10.0}},
        {{5.0, 10.0}, 20.0, {5.0, 10.0, 20.0}},
        {{5.0, 10.0}, -1.0, {-1.0, 5.0, 10.0}},
    };
    for (const Case& c : cases) {
        std::vector<double> values = c.start;
        insertPValue(values, c.x);
        // The vectors are compared exactly, so a near duplicate must leave the old 10.0 in place
        // and not put its own slightly larger value there.
        EXPECT_EQ(values, c.expected) << c.x;
    }
}

TEST(PValueList, RemoveMarkedKeepsTheOthersInOrder) {
    std::vector<double> values = {1, 2, 3, 4};
    // The marks run parallel to the values: 0, 1, 0, 1 drops 2 and 4. The next call works on the 1
    // and 3 left here, so its marks have two entries.
    removeMarkedPValues(values, {0, 1, 0, 1});
    EXPECT_EQ(values, (std::vector<double>{1, 3}));
    removeMarkedPValues(values, {1, 1});
    EXPECT_TRUE(values.empty());
    removeMarkedPValues(values, {});
    EXPECT_TRUE(values.empty());
}

TEST(PValueList, TheMenuHasItsRowsAndKeys) {
    ChoiceList menu = buildPValueMenu({0.5, 1234567.0});
    EXPECT_EQ(menu.title, "Edit P values");
    EXPECT_TRUE(menu.scrolling);
    EXPECT_EQ(menu.visibleRows, 12);
    EXPECT_TRUE(menu.multiSelect && menu.checkOnClick);
    // Each value label starts with three blanks and shows 1234567 with three significant digits,
    // while the keys still lead back to the full value by index.
    const std::vector<std::string> labels = {"   0.5",
                                             "   1.23e+06",
                                             "Select all P values",
                                             "Deselect all P values",
                                             "Remove selected P values",
                                             "---",
                                             "Add P values",
                                             "Reset P values",
                                             "---",
                                             "Cancel",
                                             "Done"};
    EXPECT_EQ(scattertest::labelsOf(menu), labels);
    // Value rows use their index as key, and both separators share -100. The sessions below rely
    // on 1000 for remove, 1001 for add, 1002 for reset, -102 for Cancel and -101 for Done.
    const std::vector<int> keys = {0, 1, -104, -105, 1000, -100, 1001, 1002, -100, -102, -101};
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(menu.rows[i].key, keys[i]) << i;
        EXPECT_EQ(menu.rows[i].fixed, i >= 2) << i;
        // State 0 means unmarked but markable, and -1 belongs to rows that cannot be marked. The
        // helper check() relies on this and skips negative states.
        EXPECT_EQ(menu.rows[i].state, i < 2 ? 0 : -1) << i;
    }
}

// Whole sessions of the editor: the answers, the typed values, the result, the reset flag
// and the list left behind.
TEST(PValueList, EditingSessions) {
    struct Case {
        const char* name;
        std::vector<double> start;
        std::vector<ScriptedUser::ListRun> runs;
        std::vector<std::string> typed;
        int result;
        int reset;
        std::vector<double> after;
    };
    const std::vector<double> defaults = {1.0, 2.0, 3.0};
    // Each run answers one showing of the list, while an add takes typed texts until the empty
    // one. In the first session 1001 consumes "10", "5", "10" and "", then the list is shown again
    // and -101 ends it.
    const Case cases[] = {
        {"adding 10, 5, 10 gives 5, 10", {}, {choose(1001), choose(-101)}, {"10", "5", "10", ""}, 1, 0, {5, 10}},
        {"answers that are not whole numbers are ignored",
         {},
         {choose(1001), choose(-101)},
         {"12abc", "nan", "inf", " 7 ", ""},
         1,
         0,
         {7}},
        {"removing every value then Done gives 0", {4, 8}, {mark({0, 1}, 1000), choose(-101)}, {}, 0, 0, {}},
        {"Done removes values still marked", {4, 8, 9}, {mark({1}, -101)}, {}, 1, 0, {4, 9}},
        {"reset then Done gives 1 with the reset flag", {4}, {choose(1002), choose(-101)}, {}, 1, 1, {1, 2, 3}},
        {"a value added after a reset clears the flag",
         {4},
         {choose(1002), choose(1001), choose(-101)},
         {"2.5", ""},
         1,
         0,
         {1, 2, 2.5, 3}},
        {"cancel keeps the changes made but answers 0", {4}, {choose(1001), choose(-102)}, {"6", ""}, 0, 0, {4, 6}},
        {"Done without a change answers 0", {4}, {choose(-104), choose(-100), choose(-101)}, {}, 0, 0, {4}},
    };
    for (const Case& c : cases) {
        // A new user for each case installs fresh hooks and puts the old ones back at the end of
        // the loop body, so leftover answers or runs cannot reach the next session.
        ScriptedUser user;
        for (const auto& run : c.runs) user.runs.push_back(run);
        for (const std::string& text : c.typed) user.answers.push_back(text);
        std::vector<double> values = c.start;
        // Starting at -1, a value no case expects, proves that the editor writes the flag in every
        // session, also when it answers 0.
        int reset = -1;
        EXPECT_EQ(editPValueList(values, defaults, &reset), c.result) << c.name;
        EXPECT_EQ(reset, c.reset) << c.name;
        EXPECT_EQ(values, c.after) << c.name;
        // Every showing opens where the first did.
        for (const auto& position : user.positions) EXPECT_EQ(position, user.positions.front()) << c.name;
    }
}

TEST(PValueList, TheListShowsEachChangeAndCancelSaysSo) {
    ScriptedUser user;
    user.runs = {choose(1001), choose(-102)};
    user.answers = {"3", "1", ""};
    std::vector<double> values;
    // The reset flag may be null, and the defaults may be empty as long as the session does not
    // ask for a reset.
    editPValueList(values, {}, nullptr);
    ASSERT_EQ(user.lists.size(), 2u);
    // The second showing must be built from the edited values: 3 was typed before 1, yet 1.0 comes
    // first.
    EXPECT_EQ(user.lists[1].rows[0].label, "   1.0");
    EXPECT_EQ(user.lists[1].rows[1].label, "   3.0");
    // There are three questions for two values, because the empty answer that ends the adding is
    // asked for as well.
    EXPECT_EQ(user.questions, (std::vector<std::string>(3, "Enter P value (press~<return> when done):")));
    ASSERT_FALSE(user.prompts.empty());
    EXPECT_EQ(user.prompts.back(), "P list editing cancelled.");
}

}  // namespace
