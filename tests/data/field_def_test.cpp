/*
 * Checks how one field line of a header is turned into a FieldDef, how that field is tested
 * against the ones already in the header, and which fields a header gets by default for its type.
 * The helper addLine chains the first two steps and then adds the field, so the order of its calls
 * matters: each line is judged against those before it. Results come back partly as return values
 * and partly through the shared message state.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/data_header.h"
#include "data/field_def.h"
#include "data/sv_error.h"

namespace {

// Parses and checks one field line into the header as the header reader does; returns the
// problem text recorded (or "" when none).
std::string addLine(DataHeader& header, const char* value, int line) {
    FieldDef field;
    clearErrors();
    // A line that cannot be parsed adds nothing to the header; the parser's message text is
    // returned instead.
    if (!parseFieldDef(value, header.fixedFormat, "f.dat", line, &field)) return getMessageText();
    std::string problem;
    if (!checkFieldDef(line, field, header, "f.dat")) problem = "problem";
    // Added even after a failed check, so later lines are compared with this field as well.
    header.fields.push_back(field);
    return problem;
}

}  // namespace

TEST(FieldDefs, ParsesPositionNameUnitsAndDefault) {
    struct Case { const char* value; int position; const char* name; int units; double nullDefault; };
    // 4098 is 2 | 0x1000, feet with the bit that downward sets; in the fifth case the minus sign
    // before meters sets the same bit. A missing unit gives -1 and a missing null default 1e20. A
    // number right after the name, as in 4 p 0, is taken as the null default.
    const Case cases[] = {
        {"3 z feet downward -999", 3, "z", 4098, -999},
        {"4 p 0", 4, "p", -1, 0},
        {"2 \"top md\" ft", 2, "top md", 2, 1e20},
        {"1 x", 1, "x", -1, 1e20},
        {"5 depth -meters", 5, "depth", 8 | 0x1000, 1e20},
        {"6 rate us_survey_feet 1e20", 6, "rate", 68, 1e20},
    };
    for (const Case& c : cases) {
        FieldDef field;
        ASSERT_TRUE(parseFieldDef(c.value, 0, "f.dat", 7, &field)) << c.value;
        EXPECT_EQ(field.first, c.position) << c.value;
        EXPECT_EQ(field.name, c.name) << c.value;
        EXPECT_EQ(field.units, c.units) << c.value;
        EXPECT_EQ(field.nullDefault, c.nullDefault) << c.value;
    }
    FieldDef field;
    clearErrors();
    // An unknown unit is only a warning: the parse succeeds and the field gets the -1 of a field
    // without units.
    EXPECT_TRUE(parseFieldDef("3 z furlongs", 0, "f.dat", 9, &field));
    EXPECT_EQ(field.units, -1);
    EXPECT_STREQ(getMessageText(), "Unrecognized units in field definition (file f.dat, line 9)");
    clearErrors();
    EXPECT_FALSE(parseFieldDef("x y", 0, nullptr, 4, &field));
    EXPECT_STREQ(getMessageText(), "Bad position found in field definition (file (stdin), line 4)");
    // In fixed format the name comes first and two columns follow. Here the second column is
    // absent, in the next call the first is not a number, and the message tells which one was bad.
    EXPECT_FALSE(parseFieldDef("x 1", 1, "f.dat", 5, &field));
    EXPECT_STREQ(getMessageText(), "Bad column 2 found in field definition (file f.dat, line 5)");
    EXPECT_FALSE(parseFieldDef("x a 3", 1, "f.dat", 6, &field));
    EXPECT_STREQ(getMessageText(), "Bad column 1 found in field definition (file f.dat, line 6)");
    // The quotes keep the blank inside the name, and non-numeric gives -2, not the -1 of absent
    // units.
    ASSERT_TRUE(parseFieldDef("\"well name\" 1 12 non-numeric", 1, "f.dat", 6, &field));
    EXPECT_EQ(field.name, "well name");
    EXPECT_EQ(field.first, 1);
    EXPECT_EQ(field.last, 12);
    EXPECT_EQ(field.units, -2);
}

TEST(FieldDefs, PositionsAndColumnsBeyondTheRoomOfARecordAreDropped) {
    struct Case {
        int fixed;
        const char* value;
        const char* warning;  // "" when the definition is kept
    };
    const Case cases[] = {
        {0, "10000 z", ""},
        {0, "10001 z", "Field position 10001 is beyond the 10000 tokens of a record (file f.dat, line 3)"},
        {0, "2147483647 z", "Field position 2147483647 is beyond the 10000 tokens of a record (file f.dat, line 3)"},
        {1, "z 99000 100000", ""},
        {1, "z 99000 100001", "Field column 100001 is beyond the 100000 characters of a record (file f.dat, line 3)"},
        {1, "z 200000 20", "Field column 200000 is beyond the 100000 characters of a record (file f.dat, line 3)"},
    };
    for (const Case& c : cases) {
        FieldDef field;
        clearErrors();
        // A definition with an expected warning must be rejected, so the expected result follows
        // from whether that text is empty. Both limits are inclusive: position 10000 and column
        // 100000 pass, one more fails.
        EXPECT_EQ(parseFieldDef(c.value, c.fixed, "f.dat", 3, &field), c.warning[0] == '\0') << c.value;
        EXPECT_EQ(getMessageCode() != 0 ? std::string(getMessageText()) : std::string(), c.warning) << c.value;
    }
}

TEST(FieldDefs, ChecksReportTheFirstFailingRule) {
    DataHeaderPtr fixed = newDataHeader();
    fixed->fixedFormat = 1;
    EXPECT_EQ(addLine(*fixed, "x 1 10", 1), "");
    EXPECT_EQ(addLine(*fixed, "y 8 20", 2), "problem") << "overlapping columns";
    EXPECT_EQ(fixed->fields.size(), 2u) << "both fields are kept";
    EXPECT_EQ(addLine(*fixed, "w 40 30", 3), "problem");
    EXPECT_EQ(fixed->fields.back().first, 30) << "a backward range ends up with both columns equal";
    EXPECT_EQ(fixed->fields.back().last, 30);

    DataHeaderPtr free = newDataHeader();
    EXPECT_EQ(addLine(*free, "1 x", 1), "");
    EXPECT_EQ(addLine(*free, "4", 2), "problem") << "blank name";
    EXPECT_EQ(free->fields.back().name, "");
    // Names are compared without regard to case, so X repeats x.
    EXPECT_EQ(addLine(*free, "2 X", 3), "problem") << "duplicate name";
    EXPECT_EQ(addLine(*free, "1 q", 4), "problem") << "same position";
    EXPECT_EQ(addLine(*free, "0 r", 5), "problem") << "position below 1";
    // The faulty fields above stay in the header but do not block a line with its own name and
    // position.
    EXPECT_EQ(addLine(*free, "6 s", 6), "");
}

TEST(FieldDefs, DefaultFieldsByType) {
    DataHeaderPtr header = newDataHeader();
    header->type = 69;
    addDefaultFields(*header);
    ASSERT_EQ(header->fields.size(), 4u);
    const char* names[] = {"wellid", "x", "y", "z"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(header->fields[i].name, names[i]);
        EXPECT_EQ(header->fields[i].first, i + 1);
    }
    EXPECT_EQ(header->fields[0].units, -2);
    DataHeaderPtr fixed = newDataHeader();
    fixed->type = 69;
    fixed->fixedFormat = 1;
    addDefaultFields(*fixed);
    ASSERT_EQ(fixed->fields.size(), 4u);
    EXPECT_EQ(fixed->fields[3].first, 37);
    EXPECT_EQ(fixed->fields[3].last, 48);
    struct Case { int type; size_t count; const char* last; };
    for (Case c : {Case{25, 3, "z"}, Case{0, 2, "y"}, Case{91, 9, "lineid"}, Case{107, 4, "base md"},
                   Case{98, 0, ""}, Case{81, 6, "faultid"}}) {
        DataHeaderPtr h = newDataHeader();
        h->type = c.type;
        addDefaultFields(*h);
        ASSERT_EQ(h->fields.size(), c.count) << "type " << c.type;
        // Type 98 has no default fields, and back() on an empty vector is undefined.
        if (c.count > 0) {
            EXPECT_EQ(h->fields.back().name, c.last) << "type " << c.type;
        }
    }
}
