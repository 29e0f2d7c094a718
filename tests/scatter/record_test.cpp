// Record lines in and out: a table of records of every role in free and fixed format, read
// into points and written back; null coordinates in plain and vector files; parsing without
// a heap allocation per value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_count.h"
#include "data/tokenizer.h"
#include "scatter/model_data.h"
#include "scatter_test_support.h"

namespace {

using scattertest::Column;
using scattertest::makeModel;
using scattertest::parseLine;

// x, y, z, lineid, symbol, zonecol, featurecol, featureid, comment, dip, md, symdatasize,
// then the unclaimed count (integer), value (real) and note (text, last).
std::vector<Column> recordColumns(bool fixed) {
    // The numbers are the first and last character of each field, counted from 1 and both
    // included, so x fills 12 characters. The ranges join without gaps up to 164.
    std::vector<Column> columns = {{"x", -1, 1, 12},           {"y", -1, 13, 24},          {"z", -1, 25, 36},
                                   {"lineid", -2, 37, 48},     {"symbol", -3, 49, 56},     {"zonecol", -3, 57, 64},
                                   {"featurecol", -3, 65, 72}, {"featureid", -2, 73, 82},  {"comment", -2, 83, 102},
                                   {"dip", -1, 103, 112},      {"md", -1, 113, 122},       {"symdatasize", -1, 123, 132},
                                   {"count", -3, 133, 140},    {"value", -1, 141, 152},    {"note", -2, 153, 164}};
    if (!fixed) {
        for (Column& column : columns) column.first = column.last = 0;
    }
    return columns;
}

std::unique_ptr<ModelData> recordModel(bool fixed) {
    auto model = makeModel(fixed ? "fixed.dat" : "free.dat", recordColumns(fixed), fixed);
    // The check is an EXPECT because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(model->claimColumns("\"z\"", nullptr, nullptr), 7);
    return model;
}

// A record of the 15 columns: free format joined by blanks, fixed format in the ranges.
std::string recordOf(const ModelData& model, const std::vector<std::string>& texts) {
    if (model.isFixedFormat()) return scattertest::fixedRecord(model, texts);
    std::string line;
    // Values are joined by single blanks, so an empty text would vanish and shift the later
    // columns. That is why recordCases writes an empty free-format value as two quotes.
    for (const std::string& text : texts) line += (line.empty() ? "" : " ") + text;
    return line;
}

// The cases fill this struct by position, so the order of the fields matters. A null pointer
// expects no text, -999999 a null integer and 1e20 a null real.
struct Expected {
    double x, y, z;
    int missing;
    const char* lineName;  // null: none
    int symbol, zonecol, featurecol;
    const char* featureid;
    const char* comment;
    float dip, md;
    double symdatasize;
    int count;
    double value;
    const char* note;
};

struct RecordCase {
    const char* what;
    std::vector<std::string> texts;  // the 15 values; a free-format blank is ""
    bool crlf;
    // When this is false the record must give no point, and the expected values are left empty and
    // not looked at.
    bool accepted;
    Expected expected;
};

// The float nearest to 1e20 is not equal to the double 1e20, so float members are compared with
// this constant and double members with 1e20 itself.
const float kNullF = 1e20f;

std::vector<RecordCase> recordCases(bool fixed) {
    // An empty value: two double quotes in a free-format line, blanks in a fixed one.
    const std::string empty = fixed ? "" : "\"\"";
    // The order and the content matter beyond each row: the write-back test takes the first two
    // cases by index, and the counts checked after the reading add up over the whole table. A new
    // case can change those totals.
    return {
        {"every value",
         {"500100", "6000200", "-1500", "W1", "3", "12", "5", "F1", fixed ? "a b" : "\"a b\"", "45.5", "100", "2.5", "7", "1.25", "txt"},
         false, true,
         {500100, 6000200, -1500, 0, "W1", 3, 12, 5, "F1", "a b", 45.5f, 100.0f, 2.5, 7, 1.25, "txt"}},
        {"nulls: near 1e20, -999999, blank texts",
         {"500100", "6000200", "1.000001e20", empty, "-999999", "-999999", "-999999", empty, empty, "1e20", "1e20", "1e20",
          "-999999", "1e20", empty},
         false, true,
         {500100, 6000200, 1e20, 1, nullptr, -999999, -999999, -999999, nullptr, nullptr, kNullF, kNullF, 1e20, -999999, 1e20,
          nullptr}},
        {"symbol 0 and featurecol 64.5",
         {"1", "2", "3", "W1", "0", "20", "64.5", "F1", "c", "1", "2", "3", "4", "5", "n"},
         false, true,
         {1, 2, 3, 0, "W1", -999999, 20, 64, "F1", "c", 1.0f, 2.0f, 3.0, 4, 5.0, "n"}},
        {"symbol 11 and featurecol 65",
         {"1", "2", "3", "W1", "11", "256", "65", "F1", "c", "1", "2", "3", "4", "5", "n"},
         false, true,
         {1, 2, 3, 0, "W1", -999999, 256, -999999, "F1", "c", 1.0f, 2.0f, 3.0, 4, 5.0, "n"}},
        {"symbol 10.9, featurecol 0, zonecol 300",
         {"1", "2", "3", "W1", "10.9", "300", "0", "F1", "c", "1", "2", "3", "-4.7", "5", "n"},
         false, true,
         {1, 2, 3, 0, "W1", 10, 300, -999999, "F1", "c", 1.0f, 2.0f, 3.0, -4, 5.0, "n"}},
        {"a CR LF line end is no part of the last value",
         {"1", "2", "3", "W2", "1", "1", "1", "F2", "c", "1", "2", "3", "4", "5", "last"},
         true, true,
         {1, 2, 3, 0, "W2", 1, 1, 1, "F2", "c", 1.0f, 2.0f, 3.0, 4, 5.0, "last"}},
        {"a null x in a plain file is rejected",
         {"1e20", "2", "3", "W1", "1", "1", "1", "F1", "c", "1", "2", "3", "4", "5", "n"},
         false, false, {}},
        {"a y that is no number is rejected",
         {"1", "north", "3", "W1", "1", "1", "1", "F1", "c", "1", "2", "3", "4", "5", "n"},
         false, false, {}},
    };
}

void expectPoint(const ModelData& model, const DataPoint* point, const Expected& e, const std::string& what) {
    SCOPED_TRACE(what);
    // This ends only the helper and not the calling test, so the loop over the cases goes on. The
    // trace above adds the case's name to each failure.
    ASSERT_NE(point, nullptr);
    const PointCoordinates* c = point->coordinates;
    EXPECT_EQ(c->x, e.x);
    EXPECT_EQ(c->y, e.y);
    // The comparison is exact, so a z read as 1.000001e20 must be stored as the plain null 1e20,
    // with its missing flag set to 1.
    EXPECT_EQ(c->zValues[0].value, e.z);
    EXPECT_EQ(c->zValues[0].missing, e.missing);
    if (e.lineName != nullptr) EXPECT_STREQ(point->line->name.get(), e.lineName);
    else EXPECT_EQ(point->line->name.get(), nullptr);
    const PointSymbol* s = point->symbol;
    EXPECT_EQ(s->integer(kSlotSymbol), e.symbol);
    EXPECT_EQ(s->integer(kSlotZonecol), e.zonecol);
    EXPECT_EQ(point->feature->color, e.featurecol);
    if (e.featureid != nullptr) EXPECT_STREQ(point->feature->name.get(), e.featureid);
    else EXPECT_EQ(point->feature->name.get(), nullptr);
    if (e.comment != nullptr) EXPECT_STREQ(s->text(kSlotComment), e.comment);
    else EXPECT_EQ(s->text(kSlotComment), nullptr);
    EXPECT_EQ(s->floatValue(kSlotDip), e.dip);
    EXPECT_EQ(s->floatValue(kSlotMd), e.md);
    EXPECT_EQ(s->doubleValue(kSlotSymdatasize), e.symdatasize);
    const PointUnclaimed* u = point->unclaimed;
    // The count must hold before the slots are read, because the lines below index slots 0 to 2.
    ASSERT_EQ(u->count, 3);
    EXPECT_EQ(u->slots[0].integer, e.count);
    EXPECT_EQ(u->slots[1].real, e.value);
    if (e.note != nullptr) EXPECT_STREQ(u->slots[2].text, e.note);
    else EXPECT_EQ(u->slots[2].text, nullptr);
    (void)model;
}

// The parameter is the format: false for free, true for fixed. These tests run under the suite
// name FreeAndFixed/Records, which keeps them apart from the plain TEST(Records, ...) below that
// has no fixture.
class Records : public ::testing::TestWithParam<bool> {};

TEST_P(Records, ReadEveryRoleFromTheTable) {
    const bool fixed = GetParam();
    // One model reads every record, so the colour and id counts pile up over the loop and can be
    // checked after it.
    auto model = recordModel(fixed);
    for (const RecordCase& c : recordCases(fixed)) {
        std::string line = recordOf(*model, c.texts) + (c.crlf ? "\r\n" : "");
        DataPoint* point = parseLine(*model, line);
        if (!c.accepted) {
            EXPECT_EQ(point, nullptr) << c.what;
            continue;
        }
        expectPoint(*model, point, c.expected, c.what);
    }
    // The zone colours read are 12, 20, 256, 300 and 1. The point keeps its 300, but the highest
    // colour must stop at 256.
    EXPECT_EQ(model->maxZoneColor, 256) << "zonecol 300 stays out of the highest zone colour";
    FeatureRole* feature = model->feature.get();
    for (int color = 1; color <= 64; ++color) {
        // Colour 5 comes from the first record, 64 from 64.5 cut to a whole number, and 1 from the
        // record with the CR LF end. The two rejected records also carry colour 1 and would raise
        // its count to 3.
        int expected = color == 5 || color == 64 || color == 1 ? 1 : 0;
        EXPECT_EQ(feature->useCounts[color], expected) << "colour " << color;
    }
    // Colour 1 is in use and 2 is not, so the search from the low end stops at 2.
    EXPECT_EQ(feature->firstUnusedColor(), 2);
    ASSERT_NE(model->lineIds->find(nullptr), nullptr) << "the blank line id";
    EXPECT_EQ(model->lineIds->find(nullptr)->count, 1);
    // Four accepted records name W1: the first and the three with odd symbol numbers. Counting the
    // two rejected ones would give 6.
    EXPECT_EQ(model->lineIds->find("W1")->count, 4) << "rejected records count nowhere";
    // F1 first comes with colour 5, and later records give it 64 or no colour. The id keeps the
    // colour it got first.
    EXPECT_EQ(model->featureIds->find("F1")->value, 5);
}

TEST_P(Records, WriteBackAddsTheOriginAndEmptiesNulls) {
    const bool fixed = GetParam();
    auto model = recordModel(fixed);
    std::vector<RecordCase> cases = recordCases(fixed);
    // The source lines are kept because rewriteRecord changes the line it is given, and columns
    // that are not rewritten take their text from it.
    std::string full = recordOf(*model, cases[0].texts);
    std::string nulls = recordOf(*model, cases[1].texts);
    DataPoint* point = parseLine(*model, full);
    DataPoint* empty = parseLine(*model, nulls);
    ASSERT_NE(point, nullptr);
    ASSERT_NE(empty, nullptr);
    // The model's local frame: world = local + origin.
    model->origin[0] = 500000;
    model->origin[1] = 6000000;
    model->origin[2] = -1000;
    point->coordinates->x -= 500000;
    point->coordinates->y -= 6000000;
    // Subtracting -1000 turns z from -1500 into a local -500. The other point's z is null and must
    // not be shifted, or it would no longer equal the null value.
    point->coordinates->zValues[0].value -= -1000;
    empty->coordinates->x -= 500000;
    empty->coordinates->y -= 6000000;
    // Edits: md and intersect-like columns keep their source text; symdatasize is written.
    point->symbol->setFloat(kSlotMd, 999.0f);
    point->symbol->setDouble(kSlotSymdatasize, 4.0);
    // A null set on a field that held 3 must empty it in the record and not leave the old text
    // there.
    point->symbol->setInteger(kSlotSymbol, kNullInteger);

    std::string line = full;
    model->rewriteRecord(*point, line);
    std::string emptyLine = nulls;
    model->rewriteRecord(*empty, emptyLine);
    if (!fixed) {
        // The free-format line comes back joined by tabs. The symbol set to null is a pair of
        // quotes, symdatasize shows the new 4, and md still says 100 although the point now holds
        // 999.
        EXPECT_EQ(line, "500100\t6000200\t-1500\tW1\t\"\"\t12\t5\tF1\t\"a b\"\t45.5\t100\t4\t7\t1.25\ttxt");
        // Each null turns into a pair of quotes except md, whose 1e20 stays because that column
        // keeps its source text.
        EXPECT_EQ(emptyLine, "500100\t6000200\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t1e20\t\"\"\t\"\"\t\"\"\t\"\"");
    } else {
        auto range = [&](const std::string& text, const char* name) {
            const FieldDef* field = scattertest::columnNamed(*model, name);
            // The range counts from 1 with both ends included, while substr wants an offset from 0
            // and a length: x at 1 to 12 becomes offset 0, length 12.
            return text.substr(static_cast<size_t>(field->first) - 1, static_cast<size_t>(field->last - field->first + 1));
        };
        EXPECT_EQ(range(line, "x"), "      500100");
        EXPECT_EQ(range(line, "z"), "       -1500");
        EXPECT_EQ(range(line, "symbol"), "        ") << "an integer null is an empty field";
        // Texts are written from the left of their field and numbers from the right. The source
        // record had this text on the right, so the blanks behind it show that the field was
        // really rewritten.
        EXPECT_EQ(range(line, "comment"), "a b                 ");
        EXPECT_EQ(range(line, "md"), "       100") << "md keeps its source text";
        EXPECT_EQ(range(line, "symdatasize"), "         4");
        EXPECT_EQ(range(emptyLine, "z"), "            ");
        EXPECT_EQ(range(emptyLine, "count"), "        ");
    }
    // What was written reads back to the same values.
    model->origin[0] = model->origin[1] = model->origin[2] = 0;
    // The origin is back at 0, so the values read can be compared directly with the world
    // coordinates in the record.
    DataPoint* again = parseLine(*model, line);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->coordinates->x, 500100);
    EXPECT_EQ(again->coordinates->zValues[0].value, -1500);
    EXPECT_EQ(again->symbol->integer(kSlotSymbol), kNullInteger);
    EXPECT_EQ(again->symbol->doubleValue(kSlotSymdatasize), 4.0);
    // The edit to 999 was not written, so reading the line again gives the 100 of the source text.
    EXPECT_EQ(again->symbol->floatValue(kSlotMd), 100.0f);
    EXPECT_STREQ(again->symbol->text(kSlotComment), "a b");
}

// The generator turns the parameter into the end of the test name, Free or Fixed, so a failure
// shows at once which format broke.
INSTANTIATE_TEST_SUITE_P(FreeAndFixed, Records, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fixed" : "Free"; });

TEST(Records, TextsWithQuotesCommasAndBackslashesRoundTrip) {
    auto model = recordModel(false);
    DataPoint* point = parseLine(*model, "1 2 3 W1 1 1 1 F1 c 1 2 3 4 5 n");
    ASSERT_NE(point, nullptr);
    const char* texts[] = {"say \"hi\", \\ ok", "two words", "plain", "a,b"};
    // A blank, comma or quote in the text brings quotes around it, and inner quotes and
    // backslashes get a backslash in front. A plain word is written bare.
    const char* written[] = {"\"say \\\"hi\\\", \\\\ ok\"", "\"two words\"", "plain", "\"a,b\""};
    for (size_t i = 0; i < 4; ++i) {
        point->symbol->setText(kSlotComment, texts[i]);
        // Each round starts from the same source line, so what an earlier text left behind cannot
        // affect the next.
        std::string line = "1 2 3 W1 1 1 1 F1 c 1 2 3 4 5 n";
        model->rewriteRecord(*point, line);
        std::vector<std::string> tokens;
        size_t start = 0;
        // The line is cut at its tabs by hand, so the quotes and backslashes stay visible for the
        // comparison. The project's own splitting would be testing itself. This works because none
        // of the texts contains a tab.
        for (size_t tab = line.find('\t'); tab != std::string::npos; start = tab + 1, tab = line.find('\t', start))
            tokens.push_back(line.substr(start, tab - start));
        tokens.push_back(line.substr(start));
        // A badly quoted text could change the number of columns, and the next check needs token
        // 8, the comment as the ninth column.
        ASSERT_EQ(tokens.size(), 15u) << line;
        EXPECT_EQ(tokens[8], written[i]);
        DataPoint* back = parseLine(*model, line);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->symbol->text(kSlotComment), texts[i]);
    }
}

TEST(Records, NullCoordinatesInPlainAndVectorFiles) {
    auto plain = makeModel("plain.dat", {{"x"}, {"y"}, {"z"}});
    ASSERT_EQ(plain->claimColumns(nullptr, nullptr, nullptr), 7);
    // Nothing else in a plain file can place the point, so a null x drops the record, while the
    // null z below is tolerated.
    EXPECT_EQ(parseLine(*plain, "1e20 200 5"), nullptr);
    DataPoint* noZ = parseLine(*plain, "100 200 1e20");
    ASSERT_NE(noZ, nullptr) << "z serves only as the Z column: a null one is a missing Z value";
    EXPECT_EQ(noZ->coordinates->zValues[0].missing, 1);
    ASSERT_NE(parseLine(*plain, "100 200 5"), nullptr);

    auto vectors = makeModel("vectors.dat", {{"x"}, {"y"}, {"z"}, {"vec_x1"}, {"vec_y1"}, {"vec_z1"}, {"vec_x2"},
                                             {"vec_y2"}, {"vec_z2"}, {"vec_lenpct"}});
    ASSERT_EQ(vectors->claimColumns(nullptr, nullptr, nullptr), 7);
    DataPoint* point = parseLine(*vectors, "1e20 1e20 1e20 1100 2100 310 1110 2110 320 1.5");
    ASSERT_NE(point, nullptr) << "kept: its vector places it";
    EXPECT_EQ(point->coordinates->x, 1e20);
    EXPECT_TRUE(point->vector->valid);
    // 1.5 is replaced by the null value, and the rest of the vector stays valid.
    EXPECT_EQ(point->vector->lengthPercent, 1e20f) << "vec_lenpct 1.5 is dropped";
    vectors->origin[0] = 1000;
    vectors->origin[1] = 2000;
    vectors->origin[2] = 300;
    // With no place of its own the point takes the first end, less the origin: 1100 - 1000 = 100,
    // 2100 - 2000 = 100 and 310 - 300 = 10. The z then no longer counts as missing.
    point->vector->toLocal(*vectors, *point);
    EXPECT_EQ(point->coordinates->x, 100) << "x from the first end";
    EXPECT_EQ(point->coordinates->y, 100);
    EXPECT_EQ(point->coordinates->zValues[0].value, 10);
    EXPECT_EQ(point->coordinates->zValues[0].missing, 0);
    // Entry 3 is the x of the second end: 1110 - 1000 = 110.
    EXPECT_EQ(point->vector->ends[3], 110);
}

TEST(Records, ParsingAllocatesNothingPerValue) {
    auto model = makeModel("wells.dat", {{"x"}, {"y"}, {"z"}, {"lineid", -2}, {"a"}, {"b"}});
    ASSERT_EQ(model->claimColumns("\"z\"", nullptr, nullptr), 7);
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        // i / 100 gives one name to each 100 records in a row, 30 names in all. At 23 or more
        // characters they do not fit the small buffer inside std::string in the common libraries,
        // so copying a name for every record would show up in the count.
        lines.push_back(std::to_string(500000 + i) + ".25 " + std::to_string(6000000 + i) + ".5 -" + std::to_string(i) +
                        " well_with_a_long_name_" + std::to_string(i / 100) + " " + std::to_string(i * 0.5) + " 7.125");
    }
    // The split, the name and the hint live outside the loops so that their storage is reused from
    // record to record. Declaring them inside would bring an allocation for each record.
    RecordSplit record;
    RecordLineId lineName;
    IdNode* hint = nullptr;
    std::vector<DataPoint*> points;
    // Room for every pointer is taken now, so that push_back does not grow the vector while
    // allocations are counted.
    points.reserve(lines.size());
    // The first 100 records share one well and go uncounted: they let the reused buffers grow to
    // their working size and enter the first id.
    for (size_t i = 0; i < 100; ++i) {
        record.split(lines[i], 0);
        points.push_back(model->parseRecord(record, lineName, hint));
    }
    testsupport::AllocationCount count;
    for (size_t i = 100; i < lines.size(); ++i) {
        record.split(lines[i], 0);
        points.push_back(model->parseRecord(record, lineName, hint));
    }
    // Counting stops before the checks, since gtest may allocate memory itself.
    long allocations = count.stop();
    // One new node of the line-id list for each of the 29 new ids; nothing per value.
    EXPECT_LE(allocations, 29 * 2) << "allocations for 2900 records";
    EXPECT_EQ(model->lineIds->size(), 30);
    ASSERT_NE(points.back()->unclaimed, nullptr);
    // The last record has i = 2999, so column a is 2999 * 0.5 = 1499.5 and x is 500000 + 2999 +
    // 0.25.
    EXPECT_EQ(points.back()->unclaimed->slots[0].real, 1499.5);
    EXPECT_EQ(points.back()->coordinates->x, 502999.25);
    // These points come straight from parseRecord and were not appended to a line, so the test has
    // to destroy them itself.
    for (DataPoint* point : points) DataPoint::destroy(point);
}

}  // namespace
