// The help pages' table and layout.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "viewer/menus/help_pages.h"
#include "viewer/menus/menu_help.h"
#include "viewer/shell/versions.h"

namespace {

// The words of a line with one blank between them.
std::string collapsed(const std::string& line) {
    std::istringstream in(line);
    std::string out, word;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

}  // namespace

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
    EXPECT_EQ("Specify the starting index to be", collapsed(helpPageLines(355).at(0)));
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

TEST(HelpPages, FurtherLinesFollowTheFirstJustifiedToOneWidth) {
    int single = 0;
    for (int topic = 0; topic < kHelpTopicCount; ++topic) {
        const auto lines = helpPageLines(topic);
        if (lines.empty()) continue;
        if (lines.size() == 1) ++single;
        if (lines.size() < 2 || topic == 0 || topic == 6) continue;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 42u) << topic << " line " << i;
    }
    // Only topic 6 says all in one line.
    EXPECT_EQ(1, single);

    // A page laid out from running text: the first line as given, spread and padded to the
    // width; full lines justified to it; the last one spaced by two blanks; no word lost.
    const auto page = helpPageLines(323);
    ASSERT_GE(page.size(), 3u);
    EXPECT_EQ("Move from the current working", collapsed(page[0]));
    EXPECT_EQ(40u, page[0].size());
    for (size_t i = 1; i + 1 < page.size(); ++i) EXPECT_EQ(40u, page[i].size()) << page[i];
    EXPECT_EQ(std::string::npos, page.back().find("   ")) << page.back();
    std::string text;
    for (size_t i = 1; i < page.size(); ++i) text += (i > 1 ? " " : "") + collapsed(page[i]);
    EXPECT_EQ("directory to another one, chosen in the \"Directories\" list. \"Done\" ends the choice.", text);
}

// The pages of the elements that edit points with the right button say that it picks in
// picking mode, and how it is turned on, whole within the page.
TEST(HelpPages, TheEditElementsSayTheirPicksNeedPickingMode) {
    // " Build line", " Pick feature", " Insert", " Delete", " Move", " Change", " Digitize".
    for (int topic : {115, 118, 119, 163, 164, 325, 334}) {
        std::string page;
        for (const std::string& line : helpPageLines(topic)) page += (page.empty() ? "" : " ") + collapsed(line);
        EXPECT_NE(page.find("The right button picks in picking mode (Shift+` turns it on)."), std::string::npos)
            << topic << ": " << page;
    }
}
