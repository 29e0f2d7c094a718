// Attribute blocks, attribute records, kind defaults and the name routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "annotation/annotation_attributes.h"
#include "annotation_test_support.h"

using annotation_test::withFile;
using tools::AnnotationFileBuilder;

namespace {

// What reading one block gave.
struct BlockResult {
    // Owned by whoever holds the result: the struct frees nothing, so the list must go to
    // freeAttributeList before the result is overwritten or dropped.
    AnnotationAttributes* list = nullptr;
    AnnotationFileSettings settings;
    ColorDefinitions colors;
    double version = 0;
    // -5 is neither a character nor the 0 expected after end_attributes, so a reader that leaves
    // the output unwritten shows up.
    int firstBodyChar = -5;
    std::string warning;
    std::string standardError;
};

// Runs readAttributeBlock on generated files. The kind defaults are global and a block with
// plotting units changes them, so they are reset before and after each test to keep the tests
// independent of their order.
class AttributeBlockTest : public ::testing::Test {
protected:
    void SetUp() override { resetAnnotationKindDefaults(); }
    void TearDown() override {
        freeAttributeList(result.list);
        resetAnnotationKindDefaults();
    }

    // Writes the block (no header: line numbers count from the block's first line) and
    // reads it with readAttributeBlock.
    void read(const AnnotationFileBuilder& file) {
        // The path is kept in the fixture because the expected messages contain it in place of
        // "{file}".
        path = dir.file("block.ann");
        ASSERT_TRUE(file.write(path));
        FILE* stream = std::fopen(path.c_str(), "r");
        ASSERT_NE(stream, nullptr);
        // Clears an older warning, so that lastWarning() below can only return what this read
        // produced.
        clearErrors();
        ::testing::internal::CaptureStderr();
        result.list = readAttributeBlock(stream, path.c_str(), 0, &result.settings, &result.version, &result.colors,
                                         &result.firstBodyChar);
        result.standardError = ::testing::internal::GetCapturedStderr();
        result.warning = annotation_test::lastWarning();
        std::fclose(stream);
    }

    testsupport::ScratchDir dir;
    std::string path;
    BlockResult result;
};

// Without a header each attribute() call can be counted as one line from 1, which is how the line
// numbers in the expected messages are found.
AnnotationFileBuilder block() { return AnnotationFileBuilder().withoutHeader(); }

int listLength(const AnnotationAttributes* list) {
    int n = 0;
    for (; list != nullptr; list = list->next) ++n;
    return n;
}

// Reads every block of the table afresh and compares three things: the stored values through the
// case's own check, the whole warning text, and the whole standard error output. A case with two
// empty strings therefore also proves that nothing was reported.
TEST_F(AttributeBlockTest, BlocksGiveTheirRecordsProblemsAndMessages) {
    struct Case {
        const char* name;
        AnnotationFileBuilder file;
        std::function<void(const BlockResult&)> check;
        // Compared for equality after "{file}" is replaced, so an extra, missing or reordered
        // problem fails the case.
        const char* problems;        // the whole warning, "" for none
        const char* standardError;   // "" for none
    };
    const Case cases[] = {
        {"size 0 stays unset",
         block().attribute("attributes", "a").attribute("size", "0"),
         [](const BlockResult& r) { EXPECT_TRUE(isUnsetAttributeValue(r.list->size)); },
         "Attribute problem(s):\nInvalid `size' value `0', file {file}, line 2", ""},
        {"width -1 is stored",
         block().attribute("attributes", "a").attribute("width", "-1"),
         [](const BlockResult& r) { EXPECT_FLOAT_EQ(r.list->size, -1.0f); },
         "Attribute problem(s):\nInvalid `width' value `-1', file {file}, line 2", ""},
        {"position 15 and 10",
         block().attribute("attributes", "a").attribute("position", "15").attribute("attributes", "b")
             .attribute("position", "10"),
         [](const BlockResult& r) {
             // The list holds the newest set first, so this is set "b" with position 10 and the
             // next record is set "a" with 15. Both end as 5, and neither is reported.
             EXPECT_EQ(r.list->position, 5);
             EXPECT_EQ(r.list->next->position, 5);
         },
         "", ""},
        {"no version: a text of kind line follows its line",
         block().attribute("attributes", "a").attribute("type", "text").attribute("kind", "line"),
         [](const BlockResult& r) {
             // A block that names no version is read as version 8.0. The version decides how a
             // text of kind line is filled in: here it follows its line with spacing 0.2 and
             // position 8, in the next case it does not.
             EXPECT_DOUBLE_EQ(r.version, 8.0);
             EXPECT_EQ(r.list->followLine, 1);
             EXPECT_FLOAT_EQ(r.list->spacing, 0.2f);
             EXPECT_EQ(r.list->position, 8);
         },
         "", ""},
        {"version 2.0: a text of kind line is placed at 6",
         block().attribute("version_of_attributes", "2.0").attribute("attributes", "a").attribute("type", "text")
             .attribute("kind", "line"),
         [](const BlockResult& r) {
             // The same set under version 2.0 keeps the spacing of 0.5 that a new untyped record
             // has, and gets position 6 instead of the 2 of such a record.
             EXPECT_DOUBLE_EQ(r.version, 2.0);
             EXPECT_EQ(r.list->followLine, 0);
             EXPECT_FLOAT_EQ(r.list->spacing, 0.5f);
             EXPECT_EQ(r.list->position, 6);
         },
         "", ""},
        {"old line pattern -4",
         block().attribute("version_of_attributes", "2.0").attribute("attributes", "a").attribute("type", "line")
             .attribute("pattern", "-4"),
         [](const BlockResult& r) {
             // Under version 2.0 a negative line pattern carries an arrow as well: -4 is stored as
             // pattern 3 with end arrow type 1, and is not reported as out of range.
             EXPECT_EQ(r.list->pattern, 3);
             EXPECT_EQ(r.list->endArrowType, 1);
         },
         "", ""},
        {"line pattern out of range",
         block().attribute("attributes", "a").attribute("type", "line").attribute("pattern", "12"),
         [](const BlockResult& r) { EXPECT_EQ(r.list->pattern, 12); },
         "Attribute problem(s):\nInvalid `pattern' value `12' for line, file {file}, line 3", ""},
        {"set keywords before the first set are skipped silently",
         block().attribute("color", "3").attribute("type", "text").attribute("bogus", "1").attribute("scale", "250"),
         [](const BlockResult& r) {
             // Without an "attributes" line there is no record to fill, so color, type and even
             // the unknown keyword are passed over without a message. The scale belongs to the
             // file and not to a set, so it is still read.
             EXPECT_EQ(r.list, nullptr);
             EXPECT_DOUBLE_EQ(r.settings.scale, 250.0);
         },
         "", ""},
        {"an unknown keyword after a set goes to standard error",
         block().attribute("attributes", "a").attribute("bogus", "1").attribute("color", "4"),
         [](const BlockResult& r) { EXPECT_EQ(r.list->color, 4); },
         "", "quarry: Unrecognized annotation entry: bogus (file {file}, line 2)\n"},
        {"two sets of one name are both kept, the newer first",
         block().attribute("attributes", "\"twin set\"").attribute("color", "3").attribute("attributes", "\"twin set\"")
             .attribute("color", "4"),
         [](const BlockResult& r) {
             // Stops the check here when a record is missing, since the lines below follow the
             // next pointer. The name is not a key when reading: the second set becomes its own
             // record in front of the first, and the quotes are not part of the stored name.
             ASSERT_EQ(listLength(r.list), 2);
             EXPECT_EQ(*r.list->name, "twin set");
             EXPECT_EQ(r.list->color, 4);
             EXPECT_EQ(*r.list->next->name, "twin set");
             EXPECT_EQ(r.list->next->color, 3);
         },
         "", ""},
        {"colour definitions in decimal, hexadecimal and octal",
         block().attribute("color_def", "10: 255/0x1F/017").attribute("color_def", "100:1/2/3"),
         [](const BlockResult& r) {
             // The highest defined index and the table size differ: index 100 needs more than the
             // first 73 entries, so the tables grow once by 30 to 103. Entries that no definition
             // has touched, such as 11 and 102, hold 255.
             EXPECT_EQ(r.colors.highestIndex, 100);
             ASSERT_EQ(r.colors.red.size(), 103u);
             // The three components may be written in different bases in one definition: 255 is
             // decimal, 0x1F is 31 and the leading zero makes 017 octal, which is 15.
             EXPECT_EQ(r.colors.red[10], 255);
             EXPECT_EQ(r.colors.green[10], 31);
             EXPECT_EQ(r.colors.blue[10], 15);
             EXPECT_EQ(r.colors.red[100], 1);
             EXPECT_EQ(r.colors.blue[102], 255);
             EXPECT_EQ(r.colors.green[11], 255);
         },
         "", ""},
        {"plotting units in centimetres",
         block().attribute("plotting_units", "centimeters").attribute("attributes", "a").attribute("type", "text"),
         [](const BlockResult& r) {
             // The unit line changes the global kind defaults: 0.01 inch becomes 0.01 * 2.54 =
             // 0.0254 and 0.1 inch becomes 0.254. The text set gives no size of its own, so it
             // takes the converted text default.
             EXPECT_EQ(r.settings.metric, 1);
             EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrLine].size, 0.0254f);
             EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrLine].endArrowSize, 0.254f);
             EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrSymbol].size, 0.254f);
             EXPECT_FLOAT_EQ(r.list->size, 0.254f);
             EXPECT_FLOAT_EQ(r.list->priority, 70.0f);
         },
         "", ""},
        {"plotting units in inches",
         block().attribute("plotting_units", "inches"),
         [](const BlockResult& r) {
             // The inch values are the unconverted ones, and metric is 0. This case follows the
             // centimetre case, so it passes only when the kind defaults have been reset in
             // between.
             EXPECT_EQ(r.settings.metric, 0);
             EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrLine].size, 0.01f);
             EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrText].size, 0.1f);
         },
         "", ""},
        {"a bad exaggeration",
         block().attribute("exaggeration", "-2").attribute("reverse_Y"),
         [](const BlockResult& r) {
             // The rejected value leaves the exaggeration at 1.0. The keyword reverse_Y has no
             // value; its presence alone sets the flag, and reverseX is not affected.
             EXPECT_DOUBLE_EQ(r.settings.exaggeration, 1.0);
             EXPECT_EQ(r.settings.reverseX, 0);
             EXPECT_EQ(r.settings.reverseY, 1);
         },
         "Attribute problem(s):\nInvalid `exaggeration' value `-2' ignored, file {file}, line 1", ""},
        {"a colour index beyond the tables stores nothing",
         block().attribute("color_def", "70000: 1/2/3").attribute("color_def", "-1: 1/2/3"),
         [](const BlockResult& r) {
             // -1 as the highest index means that no colour is defined. An index outside 0..65535
             // is reported and the tables are not even allocated, so a stray large index costs no
             // memory.
             EXPECT_EQ(r.colors.highestIndex, -1);
             EXPECT_TRUE(r.colors.red.empty());
         },
         "Attribute problem(s):\nInvalid `color_def' index `70000', file {file}, line 1\n"
         "Invalid `color_def' index `-1', file {file}, line 2",
         ""},
        {"the problem list in order",
         block().attribute("attributes", "a").attribute("anchor", "12").attribute("color", "-9")
             .attribute("visibility", "maybe").attribute("font", "gothic").attribute("weight", "7")
             .attribute("kind", "circle").attribute("begin_arrow_type", "3").attribute("immovable", "yes"),
         [](const BlockResult& r) {
             // Anchor 12 and color -9 are stored although they are reported, so a caller can meet
             // values outside the normal range. The unreadable visibility and font end as 1, and
             // "yes" is accepted for immovable.
             EXPECT_EQ(r.list->anchor, 12);
             EXPECT_EQ(r.list->color, -9);
             EXPECT_EQ(r.list->visibility, 1);
             EXPECT_EQ(r.list->font, 1);
             EXPECT_EQ(r.list->immovable, 1);
         },
         "Attribute problem(s):\n"
         "Invalid `anchor' value `12', file {file}, line 2\n"
         "Invalid `color' value `-9', file {file}, line 3\n"
         "Invalid `visibility' value `maybe', file {file}, line 4\n"
         "Unrecognized `font' type `gothic', file {file}, line 5\n\n"
         "Invalid `weight' value 7, file {file}, line 6\n"
         "Unrecognized `type' or `kind' value `circle', file {file}, line 7\n\n"
         "Invalid `begin_arrow_type' value 3, file {file}, line 8",
         ""},
        {"end_attributes ends the block",
         block().attribute("attributes", "a").attribute("end_attributes").attribute("color", "6"),
         [](const BlockResult& r) {
             // The color line after end_attributes is not applied, so the set keeps color 1. There
             // is no body line to look at, and the first body character is 0.
             EXPECT_EQ(r.list->color, 1);
             EXPECT_EQ(r.firstBodyChar, 0);
         },
         "", ""},
    };
    for (const Case& c : cases) {
        // Names the case in every failure below, including those raised inside its check function
        // and inside read().
        SCOPED_TRACE(c.name);
        // The assignment on the next line overwrites the only pointer to the previous case's
        // records, so they have to be freed first.
        freeAttributeList(result.list);
        result = BlockResult();
        // Plotting units fill only unset defaults. Without this reset the sizes from the
        // centimetre case would stay, and the inch case would find 0.0254 instead of 0.01.
        resetAnnotationKindDefaults();
        read(c.file);
        c.check(result);
        EXPECT_EQ(result.warning, withFile(c.problems, path));
        EXPECT_EQ(result.standardError, withFile(c.standardError, path));
    }
}

// The reader stops at a line that is not an attribute line and hands back that line's first
// character, here the S of SRFSYM, so that the caller knows what the body starts with. The block
// names no plotting units, and the symbol size is still filled with the inch value 0.1.
TEST_F(AttributeBlockTest, TheBlockEndsAtTheFirstBodyLine) {
    read(block().attribute("attributes", "a").attribute("type", "symbol").line("SRFSYM").point(1, 2));
    EXPECT_EQ(result.firstBodyChar, 'S');
    ASSERT_NE(result.list, nullptr);
    // A symbol set takes the unset size, pattern and priority from the symbol defaults.
    EXPECT_FLOAT_EQ(result.list->size, 0.1f);
    EXPECT_EQ(result.list->pattern, 1);
    EXPECT_FLOAT_EQ(result.list->priority, 60.0f);
}

// ---- Names -------------------------------------------------------------------------------

TEST(AnnotationNames, FontNumbers) {
    struct Case {
        const char* name;
        int number;
    };
    // Names match without regard to case, and "outline" and "oblique" may come in either order. A
    // number is accepted from 1 to 99 if nothing follows it, so 17 and 99 are returned as they
    // are, while 0, 100 and "12abc" give -1 just as an unknown or empty name does.
    for (Case c : {Case{"simplex roman", 1}, Case{"Duplex Roman", 2}, Case{"complex roman", 3}, Case{"TRIPLEX ROMAN", 4},
                   Case{"complex italic", 5}, Case{"triplex italic", 6}, Case{"helvetica outline", 21},
                   Case{"helvetica oblique outline", 22}, Case{"helvetica outline oblique", 22},
                   Case{"helvetica", 26}, Case{"Helvetica Oblique", 27}, Case{"map symbols", 32},
                   Case{"weather symbols", 33}, Case{"17", 17}, Case{"99", 99}, Case{"100", -1}, Case{"0", -1},
                   Case{"12abc", -1}, Case{"gothic", -1}, Case{"", -1}}) {
        EXPECT_EQ(getFontNumber(c.name), c.number) << c.name;
    }
    EXPECT_EQ(getFontNumber(nullptr), -1);
}

TEST(AnnotationNames, AttributeKinds) {
    struct Case {
        const char* value;
        int kind;
    };
    // Several spellings share a kind: case, an underscore between the words and trailing blanks or
    // tabs make no difference, and "label" is the same as "text".
    for (Case c : {Case{"text", 1}, Case{"Label", 1}, Case{"line", 2}, Case{"symbol_line", 2}, Case{"SymbolLine", 2},
                   Case{"seismic line", 2}, Case{"polygon  \t", 3}, Case{"symbol", 4}, Case{"miscellaneous", 5}}) {
        // Each value starts without a message, so a code other than 0 below belongs to this value.
        clearErrors();
        EXPECT_EQ(parseAttributeKind(c.value, "k.ann", 3), c.kind) << c.value;
        EXPECT_EQ(getMessageCode(), 0) << c.value;
    }
    clearErrors();
    // "seismic line" is a kind but "seismic" alone is not. An unknown value returns 0 and leaves a
    // warning that ends in a newline, which is where the blank lines in the long problem list come
    // from.
    EXPECT_EQ(parseAttributeKind("seismic", "k.ann", 3), 0);
    EXPECT_STREQ(getMessageText(), "Unrecognized `type' or `kind' value `seismic', file k.ann, line 3\n");
}

// The second argument tells whether a set has begun. Before that only file keywords are known, so
// "color" gives -1 and can be skipped; afterwards it gives 7. end_attributes gives 999 only once a
// set has begun. Case is ignored, but the whole word must match: "colors" is not taken for
// "color".
TEST(AnnotationNames, KeywordsBeforeAndAfterTheFirstSet) {
    EXPECT_EQ(lookupAttributeKeyword("VERSION_OF_ATTRIBUTES", false), 0);
    EXPECT_EQ(lookupAttributeKeyword("attributes", false), 3);
    EXPECT_EQ(lookupAttributeKeyword("reverse_y", false), 29);
    EXPECT_EQ(lookupAttributeKeyword("color", false), -1);
    EXPECT_EQ(lookupAttributeKeyword("color", true), 7);
    EXPECT_EQ(lookupAttributeKeyword("end_attributes", false), -1);
    EXPECT_EQ(lookupAttributeKeyword("end_attributes", true), 999);
    EXPECT_EQ(lookupAttributeKeyword("surroundwithtype", true), 32);
    EXPECT_EQ(lookupAttributeKeyword("  ", true), -1);
    EXPECT_EQ(lookupAttributeKeyword("colors", true), -1);
}

// ---- Records -----------------------------------------------------------------------------

class AttributeRecordTest : public ::testing::Test {
protected:
    void SetUp() override { resetAnnotationKindDefaults(); }
    void TearDown() override {
        freeAttributeList(list);
        resetAnnotationKindDefaults();
    }
    AnnotationAttributes* list = nullptr;
};

// findAttribute returns an existing record when the type and the fields compared for that type
// agree, and otherwise prepends a new one under a generated name. One list holds the records of
// all types.
TEST_F(AttributeRecordTest, FindAttributeReusesEqualSetsAndMakesNewOnes) {
    AttributeValues line;
    line.color = 3;
    line.pattern = 2;
    line.size = 0.02f;
    line.beginArrowSize = 0.1f;
    line.endArrowType = 1;
    line.endArrowSize = 0.1f;
    line.priority = 50;
    AnnotationAttributes* first = findAttribute(kAttrLine, &list, line);
    ASSERT_TRUE(first->name.has_value());
    // The generated name is a prefix for the type followed by a number. rfind with position 0
    // tests whether the string starts with the prefix.
    const std::string name = *first->name;
    EXPECT_EQ(name.rfind("_l", 0), 0u) << name;
    EXPECT_EQ(findAttribute(kAttrLine, &list, line), first);
    // Arrow sizes agree within a relative 0.00001.
    AttributeValues close = line;
    // 0.1000001 differs from 0.1 by about one part in a million, which is inside the tolerance, so
    // no second record is made.
    close.endArrowSize = 0.1000001f;
    EXPECT_EQ(findAttribute(kAttrLine, &list, close), first);
    EXPECT_EQ(listLength(list), 1);

    // Any compared field that differs makes a new record with the next generated name.
    std::vector<std::function<void(AttributeValues&)>> changes = {
        [](AttributeValues& v) { v.color = 4; },        [](AttributeValues& v) { v.pattern = 3; },
        [](AttributeValues& v) { v.size = 0.03f; },     [](AttributeValues& v) { v.endArrowType = 2; },
        [](AttributeValues& v) { v.kind = 3; },         [](AttributeValues& v) { v.visibility = 0; },
        [](AttributeValues& v) { v.priority = 51; },    [](AttributeValues& v) { v.beginArrowSize = 0.2f; },
    };
    // Takes the number after the two characters "_l". The test reads it instead of expecting a
    // fixed start, because it does not depend on how many names were generated before.
    const int counter = std::stoi(name.substr(2));
    for (size_t i = 0; i < changes.size(); ++i) {
        // Starts again from the original values each time, so a new record is caused by one
        // changed field and not by those changed earlier.
        AttributeValues changed = line;
        changes[i](changed);
        AnnotationAttributes* record = findAttribute(kAttrLine, &list, changed);
        EXPECT_NE(record, first) << "change " << i;
        // The numbers run on without a gap: if the first name were _l4, the eight changes would
        // give _l5 to _l12. The two lookups that reused the first record used up no number.
        EXPECT_EQ(*record->name, "_l" + std::to_string(counter + 1 + static_cast<int>(i))) << "change " << i;
        EXPECT_EQ(list, record) << "new records are prepended";
    }

    // Texts compare their own fields; polygons and symbols ignore the kind.
    AttributeValues text;
    text.kind = 2;
    text.anchor = 5;
    text.position = 6;
    text.color = 1;
    text.font = 1;
    text.weight = 1;
    text.size = -2;
    text.spacing = 0.5f;
    text.priority = 70;
    AnnotationAttributes* label = findAttribute(kAttrText, &list, text);
    EXPECT_EQ(label->name->rfind("_t", 0), 0u);
    // A text has no pattern, so the field is 0 in the new record.
    EXPECT_EQ(label->pattern, 0);
    EXPECT_EQ(findAttribute(kAttrText, &list, text), label);
    // Spacing is one of the fields compared for texts, so this change alone is enough for a new
    // record.
    text.spacing = 0.25f;
    EXPECT_NE(findAttribute(kAttrText, &list, text), label);
    AttributeValues area;
    area.color = 2;
    area.pattern = 5;
    area.size = 1;
    area.priority = 30;
    AnnotationAttributes* polygon = findAttribute(kAttrPolygon, &list, area);
    EXPECT_EQ(polygon->name->rfind("_p", 0), 0u);
    // The kind is the only change, and the same polygon comes back because polygons do not compare
    // it.
    area.kind = 3;
    EXPECT_EQ(findAttribute(kAttrPolygon, &list, area), polygon);
    // The values are those of the polygon, but the type differs, so the search passes over that
    // record and makes a symbol.
    AnnotationAttributes* symbol = findAttribute(kAttrSymbol, &list, area);
    EXPECT_NE(symbol, polygon);
    EXPECT_EQ(symbol->name->rfind("_s", 0), 0u);
}

// A record is filled from the defaults of its type. The defaults were just reset and no plotting
// units have been applied, so sizes that depend on the units are still marked as unset.
TEST_F(AttributeRecordTest, NewRecordsCopyTheirKindDefaults) {
    // A record without a type keeps marks such as the unset size and the pattern -999, so that the
    // type's defaults can be recognised as missing and filled in later, as the symbol block above
    // shows.
    AnnotationAttributes* unset = createAttributeRecord(kAttrUnset, &list, "plain");
    EXPECT_EQ(*unset->name, "plain");
    EXPECT_TRUE(isUnsetAttributeValue(unset->size));
    EXPECT_FLOAT_EQ(unset->spacing, 0.5f);
    EXPECT_EQ(unset->anchor, 5);
    EXPECT_EQ(unset->pattern, -999);
    EXPECT_EQ(unset->position, 2);
    EXPECT_FLOAT_EQ(unset->endArrowSize, 0.1f);
    EXPECT_TRUE(isUnsetAttributeValue(unset->priority));
    // A null name leaves the optional empty; it does not generate a name as findAttribute does.
    AnnotationAttributes* polygon = createAttributeRecord(kAttrPolygon, &list, nullptr);
    EXPECT_FALSE(polygon->name.has_value());
    EXPECT_FLOAT_EQ(polygon->size, 1.0f);
    EXPECT_EQ(polygon->pattern, 0);
    EXPECT_FLOAT_EQ(polygon->priority, 30.0f);
    EXPECT_EQ(polygon->anchor, 0) << "fields of other kinds stay zero";
    AnnotationAttributes* line = createAttributeRecord(kAttrLine, &list, nullptr);
    EXPECT_EQ(line->pattern, 1);
    // The arrow size of a line depends on the plotting units and is still unset here, unlike the
    // 0.1 of the record without a type.
    EXPECT_TRUE(isUnsetAttributeValue(line->endArrowSize));
    EXPECT_FLOAT_EQ(line->spacing, 0.0f);
    EXPECT_EQ(listLength(list), 3);
    EXPECT_EQ(list, line);
}

TEST_F(AttributeRecordTest, KindAndBoldLineDefaultsAreClamped) {
    struct Case {
        int kind;
        double size;
        int color;
        int fontOrPattern;
        double wantSize;
        int wantColor;
        int wantFontOrPattern;
    };
    // An invalid value is replaced and not rejected: a negative size becomes 0, a negative color
    // 1, and a font or pattern outside its range 1. The ranges differ by type. Font 100 and line
    // pattern 9 become 1, line pattern 8 stays, and pattern 0 is kept for a polygon but becomes 1
    // for a line or symbol.
    for (Case c : {Case{kAttrText, 0.2, 3, 26, 0.2, 3, 26}, Case{kAttrText, -1, -2, 100, 0, 1, 1},
                   Case{kAttrText, 0.1, 0, 0, 0.1, 0, 1}, Case{kAttrLine, 0.02, 5, 8, 0.02, 5, 8},
                   Case{kAttrLine, 0, 1, 9, 0, 1, 1}, Case{kAttrLine, 0.02, 1, 0, 0.02, 1, 1},
                   Case{kAttrPolygon, 2, 1, 0, 2, 1, 0}, Case{kAttrPolygon, 2, 1, -1, 2, 1, 1},
                   Case{kAttrSymbol, 0.3, 1, 0, 0.3, 1, 1}, Case{kAttrSymbol, 0.3, 1, 12, 0.3, 1, 12}}) {
        setAnnotationKindDefaults(c.kind, c.size, c.color, c.fontOrPattern, 42);
        // -5 is expected from none of the cases, so an output that is not written is noticed.
        double size = -5, priority = -5;
        int color = -5, fontOrPattern = -5;
        getAnnotationKindDefaults(c.kind, &size, &color, &fontOrPattern, &priority);
        EXPECT_NEAR(size, c.wantSize, 1e-6) << "kind " << c.kind;
        EXPECT_EQ(color, c.wantColor) << "kind " << c.kind;
        EXPECT_EQ(fontOrPattern, c.wantFontOrPattern) << "kind " << c.kind;
        EXPECT_DOUBLE_EQ(priority, 42);
    }
    // Kinds outside 1..4 do nothing; null outputs are skipped.
    double size = -5;
    setAnnotationKindDefaults(7, 1, 1, 1, 1);
    getAnnotationKindDefaults(0, &size, nullptr, nullptr, nullptr);
    EXPECT_EQ(size, -5);
    getAnnotationKindDefaults(kAttrPolygon, nullptr, nullptr, nullptr, nullptr);

    int pen = 0;
    double width = 0;
    // Both values are invalid and are replaced by the pen 2 and the width 0.03; the valid pair
    // below is stored as given.
    setBoldLineDefault(0, -1);
    getBoldLineDefault(&pen, &width);
    EXPECT_EQ(pen, 2);
    EXPECT_NEAR(width, 0.03, 1e-7);
    setBoldLineDefault(5, 0.05);
    getBoldLineDefault(&pen, &width);
    EXPECT_EQ(pen, 5);
    EXPECT_NEAR(width, 0.05, 1e-7);
}

// The text size set beforehand survives, and the polygon size stays 1.0 because it has a value
// from the start.
TEST_F(AttributeRecordTest, PlottingUnitDefaultsFillOnlyUnsetValues) {
    setAnnotationKindDefaults(kAttrText, 0.3, 1, 1, 70);
    applyPlottingUnitDefaults(1);
    EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrText].size, 0.3f);
    EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrLine].size, 0.0254f);
    EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrLine].beginArrowSize, 0.254f);
    EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrSymbol].size, 0.254f);
    EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrPolygon].size, 1.0f);
    // Asking for inches afterwards converts nothing back, since the sizes are no longer unset.
    // Changing units needs resetAnnotationKindDefaults first.
    applyPlottingUnitDefaults(0);
    EXPECT_FLOAT_EQ(gAnnotationKindDefaults[kAttrLine].size, 0.0254f);
}

// The tables start with 73 entries and grow in steps of 30 until the index fits: 73 needs 103
// entries, and 160 needs 73 + 3 * 30 = 163.
TEST(ColorDefinitions, TablesGrowByThirtyEntries) {
    ColorDefinitions colors;
    EXPECT_TRUE(storeColorDefinition(colors, 0, 1, 2, 3));
    EXPECT_EQ(colors.red.size(), 73u);
    EXPECT_TRUE(storeColorDefinition(colors, 73, 4, 5, 6));
    EXPECT_EQ(colors.red.size(), 103u);
    EXPECT_TRUE(storeColorDefinition(colors, 160, 7, 8, 9));
    EXPECT_EQ(colors.red.size(), 163u);
    EXPECT_EQ(colors.highestIndex, 160);
    // Redefining a lower index does not lower the highest one.
    EXPECT_TRUE(storeColorDefinition(colors, 5, 7, 8, 9));
    EXPECT_EQ(colors.highestIndex, 160);
    // Both refused indexes lie just outside 0..65535, and a refusal leaves the table size alone.
    EXPECT_FALSE(storeColorDefinition(colors, 65536, 1, 1, 1));
    EXPECT_FALSE(storeColorDefinition(colors, -1, 1, 1, 1));
    EXPECT_EQ(colors.red.size(), 163u);
    EXPECT_TRUE(storeColorDefinition(colors, 65535, 1, 1, 1));
    // 2183 steps give 65563 entries; one step fewer would give 65533, too few for index 65535.
    EXPECT_EQ(colors.green.size(), 73u + 30u * 2183u);
}

}  // namespace
