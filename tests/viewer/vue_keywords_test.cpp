// The vue keyword table: its entries and code blocks, the lookup in any case, the renames
// of older keywords and the index that seven keywords carry.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "viewer/state/vue_keywords.h"

namespace {

std::string upper(std::string text) {
    // The cast to unsigned char matters: toupper is undefined for a negative char, which a plain
    // char can hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TEST(VueKeywordTable, HoldsItsBlocksWithConsecutiveCodes) {
    // Each block's first code and count, as the interpreters expect them.
    const std::map<int, int> blocks = {{0, 41},   {101, 37}, {200, 44}, {300, 42}, {400, 23}, {500, 27},
                                       {600, 27}, {700, 34}, {800, 27}, {900, 15}, {1000, 32}};
    std::map<int, int> counted;
    // Starting both at -1 makes a bad first entry show. If the first code opened no block, it
    // would be counted under block -1, and the comparison of the two maps would fail.
    int previous = -1;
    int blockStart = -1;
    for (int i = 0; i < kVueKeywordCount; ++i) {
        const int code = std::atoi(gVueKeywordTable[i].code);
        // The table holds its codes as text, so the converted text must agree with what
        // vueKeywordCode gives for the same position.
        EXPECT_EQ(code, vueKeywordCode(i));
        // A code that opens a block may jump ahead, any other must be one more than the code
        // before. Block 0 has 41 entries and so ends at 40, and the next code may then be 101. A
        // block that is too short or too long passes this step and shows up in the counts.
        if (blocks.count(code) != 0) {
            blockStart = code;
        } else {
            EXPECT_EQ(code, previous + 1) << "codes run on within a block at " << gVueKeywordTable[i].keyword;
        }
        ++counted[blockStart];
        previous = code;
    }
    EXPECT_EQ(counted, blocks);
    int total = 0;
    for (const auto& block : blocks) total += block.second;
    EXPECT_EQ(349, total);
    EXPECT_STREQ("allanfaults", gVueKeywordTable[0].keyword);
    EXPECT_STREQ("ztickrefval", gVueKeywordTable[kVueKeywordCount - 1].keyword);
    // The last block starts at 1000 and has 32 entries, so its last code is 1000 + 32 - 1 = 1031.
    EXPECT_EQ(1031, vueKeywordCode(kVueKeywordCount - 1));
}

TEST(VueKeywordTable, KeepsTheThreePairsOutOfAlphabeticalOrder) {
    // Goes from keyword to table position to code, so the checks below pin the code itself.
    // Sorting these pairs alphabetically would swap their codes: "animoutbase" sorts before
    // "animouton" but carries 11, not 10.
    auto code = [](const char* keyword) { return vueKeywordCode(vueKeywordPosition(keyword)); };
    EXPECT_EQ(10, code("animouton"));
    EXPECT_EQ(11, code("animoutbase"));
    EXPECT_EQ(502, code("light2"));
    EXPECT_EQ(503, code("light1intens"));
    EXPECT_EQ(804, code("welltoolboxsend"));
    EXPECT_EQ(805, code("welltoolboxquit"));
    EXPECT_EQ(216, code("qlilogoxpos"));
    EXPECT_EQ(810, code("vazizera"));
}

TEST(VueKeywordTable, FindsEveryKeywordInAnyCase) {
    for (int i = 0; i < kVueKeywordCount; ++i) {
        const std::string keyword = gVueKeywordTable[i].keyword;
        std::string mixed = keyword;
        // Raises every second letter, starting with the first: "zoom" becomes "ZoOm".
        for (size_t c = 0; c < mixed.size(); c += 2) mixed[c] = static_cast<char>(std::toupper(mixed[c]));
        // Expecting the exact position i also rules out duplicates, since one lookup cannot return
        // two positions for the same word.
        EXPECT_EQ(i, lookupVueKeyword(keyword)) << keyword;
        EXPECT_EQ(i, lookupVueKeyword(upper(keyword))) << keyword;
        EXPECT_EQ(i, lookupVueKeyword(mixed)) << mixed;
    }
    EXPECT_EQ(-1, lookupVueKeyword("nosuchkeyword"));
    EXPECT_EQ(-1, lookupVueKeyword(""));
    // This word sorts after the last table entry, "ztickrefval", and the next one before the
    // first, "allanfaults", so the search is tried beyond both ends.
    EXPECT_EQ(-1, lookupVueKeyword("zzzz"));
    EXPECT_EQ(-1, lookupVueKeyword("aaaa"));
}

TEST(VueKeywordTable, SortedIndexOrdersKeywordsWithoutCase) {
    int index[kVueKeywordCount];
    sortVueKeywordIndex(kVueKeywordCount, index, gVueKeywordTable);
    for (int i = 1; i < kVueKeywordCount; ++i) {
        // Strictly less, so two keywords differing only in case would fail here too.
        EXPECT_LT(strcasecmp(gVueKeywordTable[index[i - 1]].keyword, gVueKeywordTable[index[i]].keyword), 0);
    }
    const int position = findVueKeyword(kVueKeywordCount, gVueKeywordTable, index, "ZOOM");
    ASSERT_GE(position, 0);
    // The position found counts within the sorted index, not the table, so it must pass through
    // index to reach the entry. lookupVueKeyword, by contrast, gives the table position directly.
    EXPECT_STREQ("zoom", gVueKeywordTable[index[position]].keyword);
}

TEST(VueKeywordRenames, OlderKeywordsTakeTheirCurrentNames) {
    const struct {
        const char* token;
        const char* renamed;
    } cases[] = {
        {"objects1_10", "blocks1_10"},       {"OBJECTS11_20", "blocks11_20"},       {"contoursinout", "isosurfinout"},
        {"CONTOURSINOUT", "isosurfinout"},   {"contourmaxdata", "isosurfmaxdata"},   {"contourmaxlev", "isosurfmaxlev"},
        {"contourmindata", "isosurfmindata"}, {"contourminlev", "isosurfminlev"},     {"isolist", "plist"},
        {"nvfaults", "plydata"},             {"nvfltfile", "plydatafile"},           {"revcfccolors", "revzcolors"},
        {"revlithcolors", "revzonecolors"},  {"cfccolorfile", "zcolorfile"},         {"zoneelevation", "zonecfc"},
        {"lithcolorfile", "zonecolorfile"},  {"zoneproplith", "zonepropclrs"},       {"cfcelevmin", "zcfcmin"},
        {"cfcelevmax", "zcfcmax"},           {"azimuth", "azimuth"},                 {"object", "object"},
    };
    for (const auto& c : cases) {
        std::string token = c.token;
        // The rename changes the string in place. The last two cases, "azimuth" and "object", must
        // come out untouched.
        renameOldVueKeyword(token);
        EXPECT_EQ(c.renamed, token) << c.token;
    }
}

TEST(VueKeywordIndex, StripsIndicesOnlyWithTheirExactPrefix) {
    EXPECT_EQ("keyzone", stripKeywordIndex("keyzone12"));
    EXPECT_EQ("blocks", stripKeywordIndex("blocks11_20"));
    EXPECT_EQ("grd3zone", stripKeywordIndex("grd3zone51_100"));
    // Begins with "keyprop", but letters follow instead of a number, so the whole word stays.
    EXPECT_EQ("keypropstrs", stripKeywordIndex("keypropstrs"));
    EXPECT_EQ("KeyZone3", stripKeywordIndex("KeyZone3"));
    EXPECT_EQ("zoom", stripKeywordIndex("zoom"));

    // "KeyZone3" is not stripped, so it is not a keyword; "keyzone3" is keyzone, index 3.
    EXPECT_EQ(-1, lookupVueKeyword("KeyZone3"));
    const int position = lookupVueKeyword("keyzone3");
    ASSERT_GE(position, 0);
    EXPECT_STREQ("keyzone", gVueKeywordTable[position].keyword);
    EXPECT_EQ(3, vueKeywordIndex("keyzone3"));
}

TEST(VueKeywordIndex, EachIndexedKeywordGivesItsNumber) {
    const struct {
        const char* token;
        int index;
    } cases[] = {
        {"keyprop7", 7},        {"keyzone12", 12}, {"keyfeature64", 64}, {"blocklbl5", 5}, {"blocks11_20", 20},
        {"grd3zone51_100", 100}, {"grd3block1_50", 50}, {"blocks3", -1}, {"keyprop", -1},  {"zoom", -1},
    };
    // A range gives its upper number: "blocks11_20" yields 20. "blocks3" has no range and
    // "keyprop" no number, so both yield -1.
    for (const auto& c : cases) EXPECT_EQ(c.index, vueKeywordIndex(c.token)) << c.token;
}
