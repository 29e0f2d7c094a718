// The help pages' table and layout.
#include <gtest/gtest.h>

#include <string>

#include "viewer/menus/help_pages.h"
#include "viewer/menus/menu_help.h"
#include "viewer/shell/versions.h"

TEST(HelpPages, EveryTopicButTheSixWithoutAPageHasOneOfAtMostSevenLines) {
    int withPage = 0;
    for (int topic = 0; topic < kHelpTopicCount; ++topic) {
        const auto lines = helpPageLines(topic);
        EXPECT_LE(lines.size(), 7u) << topic;
        if (!lines.empty()) ++withPage;
    }
    EXPECT_EQ(350, withPage);
    for (int topic : {253, 277, 289, 290, 310, 326, -1, 356}) EXPECT_TRUE(helpPageLines(topic).empty()) << topic;
    // Each block answers only for its own topics.
    EXPECT_TRUE(fillHelpTopics1(76).empty());
    EXPECT_FALSE(fillHelpTopics2(76).empty());
    EXPECT_TRUE(fillHelpTopics3(241).empty());
    EXPECT_FALSE(fillHelpTopics4(241).empty());
}

TEST(HelpPages, FullPagesStandAsGivenAndTopicSixNamesTheProgram) {
    const auto arrows = helpPageLines(74);
    ASSERT_EQ(7u, arrows.size());
    EXPECT_EQ("The    slider    arrows    change    the", arrows[0]);
    EXPECT_EQ("arrow  change  amount.", arrows[6]);
    ASSERT_EQ(4u, helpPageLines(76).size());
    EXPECT_EQ(std::string("Exit  the  ") + kProgramTitle + "  program.", helpPageLines(6).at(0));
    EXPECT_EQ("Specify the starting index to be", helpPageLines(355).at(0));
    EXPECT_EQ(helpPageLines(10), helpPageLines(11)) << "a range of topics shares its page";
}

TEST(HelpPages, BaselinesByLineCount) {
    const int first[7] = {930, 940, 945, 952, 954, 962, 966};
    for (int count = 1; count <= 7; ++count) {
        EXPECT_EQ(first[count - 1], helpPageBaseline(count, 0)) << count;
        EXPECT_EQ(first[count - 1] - 14 * (count - 1), helpPageBaseline(count, count - 1)) << count;
    }
    EXPECT_EQ(882, helpPageBaseline(7, 6));
}
