/*
 * Checks the test for blank strings and the matching of column headings to a wanted field name.
 */
#include <gtest/gtest.h>

#include "annotation/text_routines.h"

TEST(TextRoutines, BlankAndFieldNameMatching) {
    EXPECT_EQ(isBlank(nullptr), 1);
    EXPECT_EQ(isBlank(" \t\r\n"), 1);
    EXPECT_EQ(isBlank(" x "), 0);
    struct Case { const char* column; const char* wanted; int expected; };
    // A name in parentheses matches too, even padded or without its closing bracket. The names
    // wellid and uniqueid stand for each other.
    for (Case c : {Case{"X", "x", 1}, Case{"Well Name (wellid)", "wellid", 1}, Case{"uniqueid", "WellID", 1},
                   Case{"depth ( z )", "z", 1}, Case{"  ", "x", 0}, Case{"xx", "x", 0},
                   Case{"a (uniqueid", "wellid", 1}, Case{"top md", "TOP MD", 1}}) {
        EXPECT_EQ(fieldNameMatches(c.column, c.wanted), c.expected) << c.column << " vs " << c.wanted;
    }
    EXPECT_EQ(isWellIdAlias("WELLID", "uniqueid"), 1);
    EXPECT_EQ(isWellIdAlias("wellid", "well"), 0);
    EXPECT_EQ(isWellIdAlias(nullptr, "wellid"), 0);
}
