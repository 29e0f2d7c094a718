// The choice of the Z columns: the candidates offered, requested names from a vue file,
// units that must agree, and the files that need no choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scatter/model_data.h"
#include "scatter_test_support.h"

namespace {

using scattertest::check;
using scattertest::Column;
using scattertest::columnIndex;
using scattertest::labelsOf;
using scattertest::makeModel;
using scattertest::ScriptedUser;

const char kMismatch[] = "Error: Z field units~do not match! Please~reselect Z fields";

// The names follow the order of zColumns, so comparisons check the order too. The model must
// already have its coordinates, that is, claimColumns must have found Z columns.
std::vector<std::string> zNames(const ModelData& model) {
    std::vector<std::string> names;
    for (int column : model.coordinates->zColumns) names.push_back(model.column(column)->name);
    return names;
}

// x and y are taken as coordinates before the candidates are gathered. Row, column and DOGLEG are
// left out whatever their letter case, and so is the label column with units -2, while b with -3
// is still offered. The user has no scripted run, so nothing is checked and the status is 0.
TEST(ZFields, OffersTheNumericCandidatesAndNothingChosenIsNoZ) {
    ScriptedUser user;
    auto model = makeModel("data/mixed.dat", {{"x"}, {"y"}, {"a"}, {"b", -3}, {"Row"}, {"column"}, {"DOGLEG"}, {"label", -2}});
    EXPECT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(user.lists.size(), 1u);
    const ChoiceList& list = user.lists[0];
    EXPECT_EQ(list.title, "Z fields for \"mixed.dat\":");
    EXPECT_FALSE(list.scrolling);
    EXPECT_TRUE(list.multiSelect);
    EXPECT_TRUE(list.checkOnClick);
    EXPECT_EQ(labelsOf(list), (std::vector<std::string>{"   a", "   b", "---", "Select all above", "Unselect all above",
                                                        "No more selections"}));
    // A key is the place among the candidates, not the column number: a is the third column of the
    // file but has key 0. The scripted checks in the other tests use the same numbering.
    EXPECT_EQ(list.rows[0].key, 0);
    EXPECT_EQ(list.rows[1].key, 1);
    EXPECT_EQ(list.rows[0].state, 0) << "unchecked at first";
    EXPECT_EQ(list.rows[5].key, kChoiceDone);
    EXPECT_EQ(user.positions[0], std::make_pair(640, 512)) << "at the pointer";
}

TEST(ZFields, ChosenColumnsServeOnlyAsZColumns) {
    ScriptedUser user;
    // The candidates are z, time, a and b with keys 0 to 3. The first run does not end on the row
    // that closes the choice, so the list comes up again, and the checks of both runs add up to
    // keys 1 and 2: time and a.
    user.runs = {check({1}, kChoiceAllOn), check({2})};
    auto model = makeModel("two.dat", {{"x"}, {"y"}, {"z"}, {"time"}, {"a"}, {"b"}});
    const int position[2] = {100, 200};
    ASSERT_EQ(model->claimColumns(nullptr, position, nullptr), 7);
    ASSERT_EQ(user.lists.size(), 2u) << "run until No more selections";
    EXPECT_EQ(user.positions[0], std::make_pair(100, 200));
    EXPECT_EQ(labelsOf(user.lists[0])[0], "   z");
    EXPECT_EQ(labelsOf(user.lists[0])[1], "   time");
    EXPECT_EQ(zNames(*model), (std::vector<std::string>{"time", "a"})) << "in candidate order";
    EXPECT_EQ(model->coordinates->zPicks, (std::vector<int>{1, 1}));
    EXPECT_FALSE(model->time) << "the time column became a Z column";
    EXPECT_EQ(model->coordinates->z, columnIndex(*model, "z")) << "z was not chosen: it stays";
    ASSERT_TRUE(model->unclaimed);
    // x, y, z, time and a all have a use by now, which leaves b as the one extra field.
    EXPECT_EQ(model->unclaimed->count(), 1);
    EXPECT_EQ(model->extraFieldName(0)->name, "b");
}

// Requested names are matched without regard to case. A mismatch between them leads to a beep, the
// message and the list; a mismatch in the list brings the list up again with the earlier checks
// dropped, which is why checking key 1 alone then gives b and not both. Names that match no column
// lead to the list without a beep.
TEST(ZFields, UnitsMustAgreeOrTheChoiceIsAskedAgain) {
    struct Case {
        const char* what;
        int unitsA, unitsB;
        const char* requested;
        std::vector<ScriptedUser::ListRun> runs;
        int lists;
        int beeps;
        std::vector<std::string> chosen;
    };
    const int metres = 8;
    const int feet = 2;
    // In the depth flag row the units are 8 and 0x1008. They count as equal, so the flag bit has
    // to be masked off before units are compared.
    const Case cases[] = {
        {"metres against feet by name: the message and the list", metres, feet, "\"A\" \"b\"", {check({0})}, 1, 1, {"a"}},
        {"metres against feet in the list, then one of them", metres, feet, nullptr, {check({0, 1}), check({1})}, 2, 1, {"b"}},
        {"the depth flag alone does not differ", metres, metres | 0x1000, "\"a\" \"b\"", {}, 0, 0, {"a", "b"}},
        {"a column without units agrees with any", metres, -1, "\"a\" \"b\"", {}, 0, 0, {"a", "b"}},
        {"requested names naming nothing fall back to the list", metres, feet, "\"nothere\"", {check({1})}, 1, 0, {"b"}},
        {"an unclosed quote ends the list", metres, feet, "\"a\" \"b", {}, 0, 0, {"a"}},
    };
    for (const Case& c : cases) {
        ScriptedUser user;
        user.runs.assign(c.runs.begin(), c.runs.end());
        auto model = makeModel("units.dat", {{"x"}, {"y"}, {"a", c.unitsA}, {"b", c.unitsB}});
        EXPECT_EQ(model->claimColumns(c.requested, nullptr, nullptr), 7) << c.what;
        EXPECT_EQ(static_cast<int>(user.lists.size()), c.lists) << c.what;
        EXPECT_EQ(user.beeps, c.beeps) << c.what;
        bool shown = std::find(user.prompts.begin(), user.prompts.end(), kMismatch) != user.prompts.end();
        // The message and the beep go together: it must appear in the rows that beep and be absent
        // from the others.
        EXPECT_EQ(shown, c.beeps > 0) << c.what;
        EXPECT_EQ(zNames(*model), c.chosen) << c.what;
    }
}

// With one possible Z column, or a file type that settles the matter, the columns are claimed
// without asking. The status is 7 when Z columns were found and 0 when nothing can serve.
TEST(ZFields, FilesThatNeedNoChoice) {
    struct Case {
        const char* what;
        const char* path;
        std::vector<Column> columns;
        int status;
        std::vector<std::string> chosen;
        // Whether coordinates->z still names a column after the claim. In most rows the slot is
        // emptied because its column moved to zColumns; the vector file has z in both places.
        bool zSlotKept;
    };
    const Case cases[] = {
        {"a .path file's tvdss is its z", "w.path", {{"x"}, {"y"}, {"tvdss", 2}, {"lineid", -2}, {"a"}}, 7, {"tvdss"}, false},
        {"tvdss in a .dat file is the one candidate", "w.dat", {{"x"}, {"y"}, {"tvdss", 2}, {"lineid", -2}}, 7, {"tvdss"}, false},
        {"only a time column", "t.dat", {{"x"}, {"y"}, {"time"}, {"label", -2}}, 7, {"time"}, false},
        {"z and nothing else that can serve", "z.dat", {{"x"}, {"y"}, {"z"}, {"row"}, {"label", -2}}, 7, {"z"}, false},
        {"a .pdat file takes z", "p.pdat", {{"x"}, {"y"}, {"z"}, {"p"}}, 7, {"z"}, false},
        {"a vector file keeps z", "v.dat", {{"x"}, {"y"}, {"z"}, {"a"}, {"vec_x1"}}, 7, {"z"}, true},
        {"nothing can serve", "n.dat", {{"x"}, {"y"}, {"row"}, {"lineid", -2}}, 0, {}, false},
    };
    for (const Case& c : cases) {
        ScriptedUser user;
        auto model = makeModel(c.path, c.columns);
        EXPECT_EQ(model->claimColumns(nullptr, nullptr, nullptr), c.status) << c.what;
        EXPECT_TRUE(user.lists.empty()) << c.what << ": no list";
        // Without Z columns there is no choice to compare, and zNames needs the coordinates.
        if (c.status != 7) continue;
        EXPECT_EQ(zNames(*model), c.chosen) << c.what;
        EXPECT_EQ(model->coordinates->z != kNoColumn, c.zSlotKept) << c.what;
        EXPECT_FALSE(model->time) << c.what;
    }
}

TEST(ZFields, ManyCandidatesGoToTheScrollingList) {
    ScriptedUser user;
    // Keys start at 0, so 24 is the last of the 25 candidates, c24.
    user.runs = {check({24})};
    std::vector<Column> columns = {{"x"}, {"y"}};
    for (int i = 0; i < 25; ++i) columns.push_back({"c" + std::to_string(i)});
    auto model = makeModel("many.dat", columns);
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    ASSERT_EQ(user.lists.size(), 1u);
    const ChoiceList& list = user.lists[0];
    EXPECT_TRUE(list.scrolling);
    EXPECT_EQ(list.visibleRows, 20);
    // 25 candidates and the three command rows make 28. The short list has a separator row as
    // well, so there two candidates make six rows.
    ASSERT_EQ(list.rows.size(), 28u) << "no separator in the scrolling list";
    // Row 25 is the first after the candidates, which fill rows 0 to 24.
    EXPECT_TRUE(list.rows[25].fixed);
    EXPECT_EQ(list.rows[25].label, "Select all above");
    EXPECT_EQ(list.rows[27].label, "No more selections");
    EXPECT_EQ(zNames(*model), (std::vector<std::string>{"c24"}));
}

}  // namespace
