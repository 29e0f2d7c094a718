// The selection lists on a data file's id lists, answered by a scripted user: the rows they
// offer, what each answer does, the typed values they accept and refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/color_tables.h"
#include "scatter/id_menus.h"
#include "scatter/model_data.h"
#include "scatter_test_support.h"

namespace {

using scattertest::check;
using scattertest::choose;
using scattertest::labelsOf;
using scattertest::ScriptedUser;

// The leading ~ joins the help to a sentence before it; where the help stands alone, kPickHelp + 1
// leaves that character out.
const char kPickHelp[] = "~Use right mouse button to~pick features.~Select \"End edit\" when done.";

// A model whose three id lists exist but are empty, so each test fills only the ones its menu
// reads.
struct ListedFile {
    ModelData model;
    ListedFile() {
        model.setPath("wells.dat");
        ensureIdList(model.lineIds);
        ensureIdList(model.featureIds);
        ensureIdList(model.faultBlocks);
    }
};

// A run that sets the state of one row (a click that flips it) and ends the list.
ScriptedUser::ListRun setState(int key, int state) {
    // Both values are captured by copy because the run is called after setState has returned.
    return [key, state](ChoiceList& list) {
        for (ChoiceRow& row : list.rows) {
            if (row.key == key) row.state = state;
        }
        return static_cast<int>(kChoiceDone);
    };
}

TEST(IdFilters, LineIdsShowTheirFlagsAndReportChanges) {
    ListedFile file;
    file.model.lineIds->add("B", 0, 3);
    file.model.lineIds->add("A", 0, 1);
    file.model.lineIds->add("", 0, 2);
    ScriptedUser user;
    user.activeFile = &file.model;
    // Each run answers one showing of the list. choose(1) leaves the menu open, so it is shown
    // again; setState(2, 0) hides B, which follows null and A, and ends it. The third run serves
    // the second call below, which changes no flag and so returns 0.
    user.runs = {choose(1), setState(2, 0), check({})};
    EXPECT_EQ(chooseShownLineIds(), 1) << "hiding B";
    ASSERT_EQ(user.lists.size(), 2u) << "the list runs until No more selections";
    const ChoiceList& list = user.lists[0];
    EXPECT_EQ(list.title, "Display lineid points");
    EXPECT_EQ(labelsOf(list), (std::vector<std::string>{"     null", "     A", "     B", "---", "Select all above",
                                                        "Unselect all above", "No more selections"}));
    EXPECT_EQ(list.rows[2].state, 1);
    EXPECT_EQ(list.rows[2].key, 2);
    EXPECT_TRUE(list.multiSelect);
    EXPECT_TRUE(list.checkOnClick);
    EXPECT_EQ(file.model.lineIds->find("B")->shown, 0);
    EXPECT_EQ(file.model.lineIds->find("A")->shown, 1);
    EXPECT_EQ(chooseShownLineIds(), 0) << "nothing changed";
    EXPECT_EQ(user.lists.back().rows[2].state, 0) << "B shows hidden";
}

TEST(IdFilters, FeatureRowsAlignTheirColourNumbers) {
    ListedFile file;
    // The 48 pixel column is six characters wide, so F1 is followed by four spaces and Long by
    // two. A null colour reads (none).
    file.model.featureIds->add("F1", 5, 1);
    file.model.featureIds->add("Long", kNullInteger, 1);
    ScriptedUser user;
    EXPECT_EQ(chooseShownFeatureIds(&file.model), 0);
    ASSERT_EQ(user.lists.size(), 1u);
    EXPECT_EQ(user.lists[0].title, "Display featureid point");
    // 8 pixels a character: the column is 4 x 8 + 2 x 8 wide.
    EXPECT_EQ(user.lists[0].rows[0].label, "    F1    (5)");
    EXPECT_EQ(user.lists[0].rows[1].label, "    Long  (none)");

    EXPECT_EQ(chooseShownFaultBlocks(&file.model), 0);
    EXPECT_EQ(user.lists.back().title, "Display faultblock points:");
    // No file is passed and this user was given no active one, so there is nothing to change.
    EXPECT_EQ(chooseShownLineIds(nullptr), 0);
}

TEST(IdFilters, LongListsScroll) {
    ListedFile file;
    // The numbers all have three digits, so byte order is number order and key 24 is L124.
    for (int i = 0; i < 25; ++i) file.model.lineIds->add(("L" + std::to_string(100 + i)).c_str(), 0, 1);
    ScriptedUser user;
    user.runs = {setState(24, 0)};
    EXPECT_EQ(chooseShownLineIds(&file.model), 1);
    const ChoiceList& list = user.lists[0];
    EXPECT_EQ(list.title, "Display lineids:");
    EXPECT_TRUE(list.scrolling);
    EXPECT_EQ(list.visibleRows, 20);
    // 25 ids and three commands: the scrolling list has no separator row, while the short list
    // above needs seven rows for three ids.
    ASSERT_EQ(list.rows.size(), 28u);
    EXPECT_TRUE(list.rows[27].fixed);
    EXPECT_EQ(file.model.lineIds->find("L124")->shown, 0);
}

TEST(FaultBlockLabel, ChosenTypedOrBlank) {
    ListedFile file;
    file.model.faultBlocks->add("FB1", 0, 1);
    file.model.faultBlocks->add("FB2", 0, 1);
    // The result is 0 when a label was set and -1 when it ends up blank.
    struct Case {
        const char* what;
        ScriptedUser::ListRun run;
        const char* answer;
        int result;
        const char* label;
    } cases[] = {
        {"a row", choose(1), "", 0, "FB2"},
        {"typed", choose(kChoiceUserEntered), "North 3", 0, "North 3"},
        {"typed nothing", choose(kChoiceUserEntered), "", -1, ""},
        {"blank value", choose(kChoiceDone), "", -1, ""},
        {"a click outside", choose(kChoiceSeparator), "", -1, ""},
    };
    for (Case& c : cases) {
        ScriptedUser user;
        user.runs = {c.run};
        user.answers = {c.answer};
        // A label left from before has to be cleared by the blank cases, not just left alone.
        std::string label = "old";
        EXPECT_EQ(chooseFaultBlockLabel(&file.model, label), c.result) << c.what;
        EXPECT_EQ(label, c.label) << c.what;
        ASSERT_EQ(user.lists.size(), 1u);
        EXPECT_EQ(user.lists[0].title, "Select faultblock label:");
        EXPECT_EQ(labelsOf(user.lists[0]),
                  (std::vector<std::string>{"FB1", "FB2", "---", "User-entered", "Blank value"}));
    }
    ListedFile none;
    ScriptedUser user;
    user.answers = {"typed"};
    std::string label;
    EXPECT_EQ(chooseFaultBlockLabel(&none.model, label), 0);
    EXPECT_EQ(label, "typed");
    EXPECT_TRUE(user.lists.empty()) << "an empty list asks at once";
    EXPECT_EQ(user.questions[0], "Enter fault block label,~or press <return> to set blank:");
}

TEST(FeatureChoice, RowsOfTheListWithSwatches) {
    ListedFile file;
    // The null node takes position 0, so F1 is 1 and F2 is 2. It gets no row, but the keys still
    // count it and so remain positions in the id list.
    file.model.featureIds->add(nullptr, kNullInteger, 1);
    file.model.featureIds->add("F1", 5, 1);
    file.model.featureIds->add("F2", kNullInteger, 1);
    ScriptedUser user;
    user.runs = {choose(1)};
    std::optional<std::string> name;
    int color = 0;
    EXPECT_EQ(chooseFeatureIdAndColor(&file.model, 0, name, color), 0);
    EXPECT_EQ(name, "F1");
    EXPECT_EQ(color, 5);
    const ChoiceList& list = user.lists[0];
    EXPECT_EQ(list.title, "Select featureid and color");
    EXPECT_EQ(labelsOf(list), (std::vector<std::string>{"F1", " (none) F2", "---", "User-entered", "Blank value"}));
    EXPECT_EQ(list.rows[0].key, 1) << "keyed by position, the null node left out";
    // A colour is shown as a swatch with its number, so the label of F1 is the bare name; F2 has
    // no colour and says so in its label.
    EXPECT_TRUE(list.rows[0].swatch);
    EXPECT_EQ(list.rows[0].numberText, "5");
    // Colours count from 1 and the table from 0, so colour 5 is entry 4.
    EXPECT_EQ(list.rows[0].rgb[0], gFeatureColorTable[4].red);
    EXPECT_EQ(list.rows[0].rgb[2], gFeatureColorTable[4].blue);
    EXPECT_EQ(list.rows[4].key, kChoiceSeparator);
    EXPECT_TRUE(user.prompts.empty()) << "no pick help outside pick mode";

    // The argument 1 turns pick mode on: the last row becomes Cancel instead of Blank value, and
    // the pick help is added to the prompt that confirms the choice.
    ScriptedUser picking;
    picking.runs = {choose(2)};
    EXPECT_EQ(chooseFeatureIdAndColor(&file.model, 1, name, color), 0);
    EXPECT_EQ(name, "F2");
    EXPECT_EQ(color, kNullInteger);
    EXPECT_EQ(labelsOf(picking.lists[0]).back(), "Cancel");
    ASSERT_EQ(picking.prompts.size(), 1u);
    EXPECT_EQ(picking.prompts[0], std::string("Feature id and color chosen.") + kPickHelp);
    EXPECT_EQ(picking.keptPrompts, 1);

    // The same key means a cancelled pick here, with -1, but an accepted blank outside pick mode,
    // with 0. The name still holds F2 from the call above, so it has to be reset.
    ScriptedUser cancelling;
    cancelling.runs = {choose(kChoiceSeparator)};
    EXPECT_EQ(chooseFeatureIdAndColor(&file.model, 1, name, color), -1);
    EXPECT_FALSE(name);
    EXPECT_EQ(color, kNullInteger);
    ScriptedUser blank;
    blank.runs = {choose(kChoiceSeparator)};
    EXPECT_EQ(chooseFeatureIdAndColor(&file.model, 0, name, color), 0) << "blank outside pick mode";
}

TEST(FeatureChoice, TypedColoursMustBeWholeNumbersFrom1To64) {
    ListedFile file;
    // The role keeps a use count for each colour, indexed by the colour number itself, 1 to 64.
    file.model.feature = std::make_unique<FeatureRole>(&file.model);
    file.model.feature->useCounts[1] = 3;
    ScriptedUser user;
    // The first answer is the id, the rest are colours: 65 is above the range, 12abc has text
    // after its number and nan is no whole number. Each costs a beep and brings the refusal as the
    // next question, until 7 is accepted.
    user.answers = {"NewF", "65", "12abc", "nan", "7"};
    std::optional<std::string> name;
    int color = 0;
    EXPECT_EQ(chooseFeatureIdAndColor(&file.model, 1, name, color), 0);
    EXPECT_EQ(name, "NewF");
    EXPECT_EQ(color, 7);
    EXPECT_EQ(user.beeps, 3);
    const char* refusal = "Error: not a legal value~Select feature color (1 - 64),~or blank for program to define.";
    EXPECT_EQ(user.questions, (std::vector<std::string>{
                                  "Enter a non-numeric featureid,~then press <return>:",
                                  "Enter an integer~feature color (1 - 64),~or blank for program to define:",
                                  refusal, refusal, refusal}));
    ASSERT_EQ(user.prompts.size(), 1u);
    EXPECT_EQ(user.prompts[0], std::string(kPickHelp + 1));
    EXPECT_TRUE(user.lists.empty()) << "no list without feature ids";
}

TEST(FeatureChoice, PickModeAssignsTheFirstUnusedColour) {
    ListedFile file;
    file.model.feature = std::make_unique<FeatureRole>(&file.model);
    file.model.feature->useCounts[1] = 1;
    file.model.feature->useCounts[2] = 4;
    ScriptedUser user;
    // The blank second answer leaves the colour to the program. Colours 1 and 2 have counts, so it
    // takes 3.
    user.answers = {"Fault A", ""};
    std::optional<std::string> name;
    int color = 0;
    EXPECT_EQ(chooseFeatureIdAndColor(&file.model, 1, name, color), 0);
    EXPECT_EQ(color, 3);
    ASSERT_EQ(user.prompts.size(), 1u);
    EXPECT_EQ(user.prompts[0], std::string("Feature color assigned:  3.") + kPickHelp);

    // With all 64 in use the question no longer offers a blank. A typed 9 is accepted although its
    // count is 1, so being in use does not rule out a colour the user names.
    for (int c = 1; c <= 64; ++c) file.model.feature->useCounts[c] = 1;
    ScriptedUser full;
    full.answers = {"Fault B", "", "9"};
    EXPECT_EQ(chooseFeatureIdAndColor(&file.model, 1, name, color), 0);
    EXPECT_EQ(color, 9);
    EXPECT_EQ(full.beeps, 1) << "every colour in use: a beep and the question again";
    EXPECT_EQ(full.questions[1], "Enter an integer~feature color (1 - 64):");
    EXPECT_EQ(full.questions[2], "Enter an integer~feature color (1 - 64):");

    // The counts are still all 1, yet the blank is accepted at once: outside pick mode it means no
    // colour, so no unused one has to be found.
    ScriptedUser outside;
    outside.answers = {"Fault C", ""};
    EXPECT_EQ(chooseFeatureIdAndColor(&file.model, 0, name, color), 0);
    EXPECT_EQ(name, "Fault C");
    EXPECT_EQ(color, kNullInteger) << "blank outside pick mode";
    EXPECT_EQ(outside.questions[0], "Enter a non-numeric featureid,~or press <return> to set blank:");
    EXPECT_EQ(outside.questions[1], "Enter an integer~feature color (1 - 64),~or press <return> to set blank:");

    // A pick needs an id, so a blank one ends it with -1 and clears the name left from the call
    // above.
    ScriptedUser noId;
    noId.answers = {""};
    EXPECT_EQ(chooseFeatureIdAndColor(&file.model, 1, name, color), -1);
    EXPECT_FALSE(name);
}

TEST(LineidChoice, OneIdNeedsNoListOthersDo) {
    ListedFile single;
    // Twelve counts of one name are still a single id, which is chosen without asking.
    single.model.lineIds->add("W-7", 0, 12);
    ScriptedUser user;
    std::string chosen;
    EXPECT_EQ(selectLineid(&single.model, nullptr, chosen), 1);
    EXPECT_EQ(chosen, "W-7");
    EXPECT_TRUE(user.lists.empty());

    ListedFile file;
    file.model.lineIds->add("A", 0, 1);
    file.model.lineIds->add("B", 0, 1);
    // One run for each of the two calls: choosing A returns 1 even though B was current, and
    // ending the list returns 0.
    user.runs = {choose(0), choose(kChoiceDone)};
    EXPECT_EQ(selectLineid(&file.model, "B", chosen), 1);
    EXPECT_EQ(chosen, "A");
    const ChoiceList& list = user.lists[0];
    EXPECT_EQ(list.title, "Select a lineid");
    EXPECT_TRUE(list.checkOnClick);
    EXPECT_EQ(labelsOf(list), (std::vector<std::string>{"   A", "   B", "---", "No selection"}));
    EXPECT_EQ(list.rows[0].state, 0);
    EXPECT_EQ(list.rows[1].state, 1) << "the current line id is checked";
    EXPECT_EQ(selectLineid(&file.model, nullptr, chosen), 0);
    // Without a current line id no row can be checked, so the states are -1 instead of 0 or 1.
    EXPECT_FALSE(user.lists.back().checkOnClick);
    EXPECT_EQ(user.lists.back().rows[0].state, -1);
}

}  // namespace
