// The texts of the menu elements' help pages: up to seven lines a topic, pre-justified for
// the status box by runs of blanks, by topic number 0 .. 355.
#pragma once

#include <string>
#include <vector>

constexpr int kHelpTopicCount = 356;
constexpr int kHelpPageLines = 7;

// The page of a topic: its lines, first line first (at most seven); none for a topic without
// a page (253, 277, 289, 290, 310, 326) or outside 0 .. 355. Topic 6 names the program.
std::vector<std::string> helpPageLines(int topic);
// The four blocks of the table: topics 0 .. 75, 76 .. 150, 151 .. 240 and 241 .. 355; each
// gives no lines for a topic outside its block.
std::vector<std::string> fillHelpTopics1(int topic);
std::vector<std::string> fillHelpTopics2(int topic);
std::vector<std::string> fillHelpTopics3(int topic);
std::vector<std::string> fillHelpTopics4(int topic);
