/*
 * Checks how text headers are parsed and written, mostly by putting small files in a temporary
 * directory, reading them and comparing the resulting header. A header that was read with problems
 * comes back together with a message code and text, while a file that cannot be used gives no
 * header and an error text. Both texts live outside the header, so each check looks at them
 * directly after the call it judges. The writer is tested on its exact output and by reading that
 * output back, and the record formatter on single lines that it changes in place.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "data/data_header.h"
#include "data/header_writer.h"
#include "data/sv_error.h"
#include "data_test_util.h"
#include "support/kept_reproducer.h"
#include "tools/lib/datafile_writer.h"

namespace {

// Writes the text to dir/name and reads its header with readDataHeader.
DataHeaderPtr readText(const TempDir& dir, const std::string& name, const std::string& text, int* firstChar = nullptr) {
    std::string path = dir.file(name);
    // EXPECT is used because the fatal gtest checks can only return from void functions; a failed
    // write is recorded and the read is still tried.
    EXPECT_TRUE(tools::writeTextFile(path, text));
    return readDataHeader(false, path.c_str(), 0, firstChar);
}

// Yields an empty string when no message is set, so a failing check never prints text that has no
// code behind it.
std::string messageText() { return getMessageCode() != 0 ? getMessageText() : ""; }

}  // namespace

TEST(TextHeader, FirstRecordLineEndsTheHeaderAndStaysOnTheStream) {
    TempDir dir;
    std::string path = dir.file("p.dat");
    ASSERT_TRUE(tools::writeTextFile(path, "1 2 3\n4 5 6\n"));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // There is no header line at all, yet the result has type 25 and three default fields, the
    // third named z.
    DataHeaderPtr header = parseDataHeader(file, path.c_str(), 25, nullptr);
    ASSERT_TRUE(header);
    char line[32] = {0};
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "1 2 3\n") << "the record line is the next thing on the stream";
    std::fclose(file);
    EXPECT_EQ(header->type, 25);
    EXPECT_TRUE(header->description.empty());
    ASSERT_EQ(header->fields.size(), 3u);
    EXPECT_EQ(header->fields[2].name, "z");
    int first = 0;
    // The type line is used up as header, so the character handed back is the 7 that opens the
    // first record.
    DataHeaderPtr again = readText(dir, "q.dat", "# Type: scattered data\n7 8 9\n", &first);
    ASSERT_TRUE(again);
    EXPECT_EQ(first, '7');
}

TEST(TextHeader, TypeLineDecidesWhenTheExtensionNamesNoDataType) {
    TempDir dir;
    struct Case { const char* name; const char* typeLine; int type; };
    // The .dat and .pdat names fix the type at 25 and 71 whatever the line says: d.dat stays 25
    // although its line names well path data, which gives 69 for a file without an extension. A
    // .txt name leaves the choice to the line.
    for (Case c : {Case{"a.txt", "# Type: scattered data", 25}, Case{"a.pdat", "# Type: scattered data", 71},
                   Case{"b.txt", "# Type: well fault pick", 91}, Case{"c.txt", "# Type: polygon label data", 73},
                   Case{"d.dat", "# Type: well path data", 25}, Case{"noext", "# Type: well path data", 69}}) {
        DataHeaderPtr header = readText(dir, c.name, std::string(c.typeLine) + "\n# End:\n");
        ASSERT_TRUE(header) << c.name << ": " << getErrorText();
        EXPECT_EQ(header->type, c.type) << c.name << " with " << c.typeLine;
    }
}

TEST(TextHeader, KeywordValuesAndSpellings) {
    TempDir dir;
    struct Case { const char* line; int version; };
    // The stored version is ten times the written one, so 8 becomes 80 and 9 becomes 90. The colon
    // may be left out, and a header without a version line counts as 80.
    for (Case c : {Case{"#Version: 8\n", 80}, Case{"# Version: 7.6\n", 7}, Case{"# Version 9\n", 90}, Case{"", 80}}) {
        DataHeaderPtr header = readText(dir, "v.dat", std::string("#Type:scattered data\n") + c.line + "# End:\n");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->version, c.version) << c.line;
    }
    // A version past any real one is held at the edge of the range instead of overflowing
    // when it is scaled by ten.
    for (Case c : {Case{"# Version: 99999999999999999999\n", INT_MAX / 10 * 10},
                   Case{"# Version: 300000000\n", INT_MAX / 10 * 10},
                   Case{"# Version: -99999999999999999999\n", INT_MIN}}) {
        // With a 32-bit int, 300000000 times ten would be 3000000000, above INT_MAX at 2147483647.
        // The version is held at 2147483640, the largest multiple of ten that fits; the negative
        // case ends at INT_MIN.
        DataHeaderPtr header = readText(dir, "v.dat", std::string("#Type:scattered data\n") + c.line + "# End:\n");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->version, c.version) << c.line;
    }
    // Repeated descriptions are joined by a newline, and the End line stops the parse, so the last
    // one is not added. Ditto names are split at commas, stripped of quotes and put in lower case.
    // In fixed format a field gives its first and last column, as 11 and 20 for y.
    DataHeaderPtr header = readText(dir, "d.dat",
                                    "# Description: first\n# Description: second\n# Format: FIXED\n"
                                    "# Field: x 1 10\n# Field: y 11 20 feet\n# Date: 2001-02-03\n"
                                    "# Dateformat: DDMM\n# Ditto: \"Well Name\", Zone\n# Line_decimate_factor: 3\n"
                                    "# Zdatum_above_MSL: unknown\n# End:\n# Description: ignored\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->description, "first\nsecond");
    EXPECT_EQ(header->fixedFormat, 1);
    ASSERT_EQ(header->fields.size(), 2u);
    EXPECT_EQ(header->fields[1].units, 2);
    EXPECT_EQ(header->fields[1].last, 20);
    EXPECT_EQ(header->date, "2001-02-03");
    EXPECT_EQ(header->dateFormat, 1);
    EXPECT_EQ(header->dittoNames, (std::vector<std::string>{"well name", "zone"}));
    EXPECT_EQ(header->lineDecimation, 3);
    // The word unknown is an accepted value, so the datum stays infinite and no problem is
    // recorded; other text that is not a number is reported, as a later test shows.
    EXPECT_TRUE(std::isinf(header->space.zDatum)) << "an unknown datum stays unset";
    EXPECT_EQ(getMessageCode(), 0) << messageText();

    // Lines after Other_data are kept as they stand, with their # sign, up to the End line. The
    // units therefore stay at 8, from meters, and the later feet is only stored text.
    DataHeaderPtr other = readText(dir, "o.dat", "# Units: meters\n# Other_data:\n# Units: feet\n# Anything: x\n# End:\n");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->space.xyUnits, 8) << "lines after Other_data do not change the header";
    EXPECT_EQ(other->otherData, (std::vector<std::string>{"# Units: feet", "# Anything: x"}));
}

TEST(TextHeader, ProblemsAreGatheredIntoOneWarning) {
    TempDir dir;
    DataHeaderPtr header = readText(dir, "u.dat", "# Type: scattered data\n# Projection: UTM\n# End:\n");
    ASSERT_TRUE(header);
    // Code -2 goes with a header that is returned all the same; callers that need a clean header
    // must look at the code and not only at the pointer.
    EXPECT_EQ(getMessageCode(), -2);
    std::string path = dir.file("u.dat");
    EXPECT_EQ(messageText(), "Header problem(s):\nZone code must be given for UTM & State Plane projections (file " +
                                 path + ", line 3)");
    header = readText(dir, "z.dat", "# Projection: UTM\n# Zone: 61\n# End:\n");
    ASSERT_TRUE(header);
    EXPECT_NE(messageText().find("UTM zone must be between -60 and 60, except 0"), std::string::npos) << messageText();
    header = readText(dir, "g.dat", "# Projection: Geographic\n# Ellipsoid: WGS 1984\n");
    ASSERT_TRUE(header);
    EXPECT_NE(messageText().find("Ellipsoid invalid for this projection"), std::string::npos) << messageText();
    // The ellipsoid is reported as unfit for the projection but still stored, so reporting a
    // problem does not undo the value.
    EXPECT_EQ(header->space.ellipsoid, 11);
    header = readText(dir, "x.dat", "# Zdatum_above_MSL: abc\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(messageText(), "Header problem(s):\nIllegal Z datum above MSL (file " + dir.file("x.dat") + ", line 1)");

    // More problems than the report holds: the first ones are listed, the warning set once.
    std::string many;
    // At over 40 characters an entry, 400 entries would need more than 16000, well past the 8191
    // limit checked below.
    for (int i = 0; i < 400; ++i) many += "# Format: binary\n";
    header = readText(dir, "m.dat", many);
    ASSERT_TRUE(header);
    std::string report = messageText();
    EXPECT_LT(report.size(), 8191u);
    // Searching backwards from position 0 can only match at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(report.rfind("Header problem(s):", 0), 0u);
    EXPECT_NE(report.find("(file " + dir.file("m.dat") + ", line 2)"), std::string::npos);
    EXPECT_EQ(report.find(", line 400)"), std::string::npos) << "late problems are counted, not listed";
}

// The files with which fuzzing found a data file whose header names a field far beyond any
// record: written back, a record grew to that many tokens (or columns). The definition is
// dropped with a problem that names the file and line; the other fields stay, and a record
// written back by them stays its own size.
TEST(TextHeader, AFieldBeyondTheRoomOfARecordIsRefusedWithItsFileAndLine) {
    // The record is a line in the format of its file: blank-separated tokens for the field number
    // case, columns of ten for the field column case.
    struct Case {
        const char* name;
        const char* problem;
        const char* record;
    };
    const Case cases[] = {
        {"field-number-10000210.dat", "Field position 10000210 is beyond the 10000 tokens of a record", "1 2 3"},
        {"field-column-2000000000.dat", "Field column 2000000000 is beyond the 100000 characters of a record",
         "         1         2         3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testsupport::keptReproducerPath("scatter_records", c.name);
        // The kept file must equal what its generator produces, so that neither can change without
        // the other.
        ASSERT_EQ(testsupport::keptReproducer("scatter_records", c.name),
                  testsupport::generatedReproducer("scatter_records", c.name));
        DataHeaderPtr header = readDataHeader(false, path.c_str(), 0, nullptr);
        ASSERT_TRUE(header) << getErrorText();
        EXPECT_EQ(getMessageCode(), -2);
        EXPECT_EQ(messageText(), std::string("Header problem(s):\n") + c.problem + " (file " + path + ", line 6)");
        // Only the definition that lies too far out is dropped; the two others remain usable.
        ASSERT_EQ(header->fields.size(), 2u);
        EXPECT_EQ(header->fields[1].name, "y");
        std::string line = c.record;
        std::vector<RecordValue> values;
        // Each value points at its FieldDef inside header->fields, so the header must stay alive
        // and its fields unchanged until formatRecord returns.
        for (const FieldDef& field : header->fields) values.push_back(RecordValue{&field, 0, std::nullopt, 7});
        // In free format the tokens are joined again by single tabs, so "1 2 3" stays five
        // characters long when its values are replaced by a 7. A field at token 10000210 would
        // have forced the line to grow to that many tokens.
        formatRecord(line, header->fixedFormat, values);
        EXPECT_EQ(line.size(), std::string(c.record).size()) << line;
    }
}

TEST(TextHeader, UnrecognizedFieldUnitsReachTheCallerUnlessAProblemReportReplacesThem) {
    TempDir dir;
    // This message has the same code -2 as a gathered report; only the missing "Header
    // problem(s):" heading tells them apart. It survives the good lines that follow it.
    DataHeaderPtr header =
        readText(dir, "u.dat", "# Field: 1 x\n# Field: 2 z furlongs\n# Units: meters\n# Field: 3 w\n# End:\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(getMessageCode(), -2);
    EXPECT_EQ(messageText(), "Unrecognized units in field definition (file " + dir.file("u.dat") + ", line 2)");
    EXPECT_EQ(header->fields.size(), 3u) << "the definition is kept";
    EXPECT_EQ(header->fields[1].units, -1);
    // The same bad unit now shares the header with an unrecognized format. The report for the
    // format takes the place of the earlier message, and the bad unit is not listed in it.
    header = readText(dir, "p.dat", "# Field: 1 x\n# Field: 2 z furlongs\n# Format: binary\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(messageText(), "Header problem(s):\nUnrecognized format (file " + dir.file("p.dat") + ", line 3)");
}

TEST(TextHeader, AnUnrecognizedEllipsoidLeavesTheEllipsoidUnknown) {
    TempDir dir;
    // The first line sets ellipsoid 11, and the second replaces it with -1 instead of leaving the
    // earlier choice in force.
    DataHeaderPtr header = readText(dir, "e.dat", "# Ellipsoid: WGS 1984\n# Ellipsoid: Nonesuch 1907\n# End:\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->space.ellipsoid, -1);
    EXPECT_NE(messageText().find("\nUnrecognized ellipsoid (file " + dir.file("e.dat") + ", line 2)"), std::string::npos)
        << messageText();
}

TEST(TextHeader, EveryBrokenVariantGivesItsProblem) {
    TempDir dir;
    // The damages come from the tools library, so one added to its list is tested here too and
    // needs an entry in expectedProblem.
    for (tools::TextHeaderDamage damage : tools::allTextHeaderDamages()) {
        std::string name = std::string(tools::textHeaderDamageName(damage)) + ".dat";
        DataHeaderPtr header = readText(dir, name, tools::buildTextDataFile(tools::damagedTextDataFile(damage)));
        ASSERT_TRUE(header) << name << ": " << getErrorText();
        std::string report = messageText();
        EXPECT_EQ(getMessageCode(), -2) << name;
        std::string expected = std::string(tools::expectedProblem(damage));
        // The newline in front ties the expected text to the start of a report line, so a match in
        // the middle of another problem does not count.
        EXPECT_NE(report.find("\n" + expected), std::string::npos) << name << ": expected " << expected << ", got " << report;
        EXPECT_NE(report.find("(file " + dir.file(name) + ", line "), std::string::npos) << report;
    }
    // The undamaged plan is the control: it must give no message, which also shows that a new read
    // does not keep the message of the one before.
    DataHeaderPtr good = readText(dir, "good.dat", tools::buildTextDataFile(tools::scatteredDataPlan(5)));
    ASSERT_TRUE(good);
    EXPECT_EQ(getMessageCode(), 0) << messageText();
    EXPECT_EQ(good->space.projection, 1);
    EXPECT_EQ(good->space.zone, 31);
    EXPECT_EQ(good->fields[2].nullDefault, -999);
}

TEST(TextHeader, UnusableFilesAreRefused) {
    TempDir dir;
    struct Case { std::string path; std::string expected; };
    std::string empty = dir.file("empty.dat");
    // A file of two bytes already counts as empty, so the limit is above zero length.
    ASSERT_TRUE(tools::writeTextFile(empty, "ab"));
    std::string grid = dir.file("text.3grd");
    ASSERT_TRUE(tools::writeTextFile(grid, "# Type: 3D grid\n1 2 3\n"));
    for (const Case& c : {Case{dir.file("missing.dat"), "File `" + dir.file("missing.dat") + "' does not exist"},
                          Case{dir.path(), "`" + dir.path() + "' is a directory."},
                          Case{empty, "File " + empty + " is apparently empty"},
                          Case{grid, "File `" + grid + "' is apparently a grid file"}}) {
        // A refusal gives a null header and its reason in the error text, not in the message text
        // used for header problems.
        EXPECT_FALSE(readDataHeader(false, c.path.c_str(), 0, nullptr)) << c.path;
        EXPECT_EQ(getErrorText(), c.expected);
    }
}

TEST(TextHeader, TypeKeywords) {
    struct Case { const char* value; int type; };
    // Zero means that no type was found. The word well alone is too little to choose one, while
    // well lithology is enough. Case does not matter, and two keywords may share a type, as
    // traverse and x-section do with 96.
    for (Case c : {Case{"scattered data", 25}, Case{"Property scattered data", 71}, Case{"well fault pick", 91},
                   Case{"polygon label data", 73}, Case{"well", 0}, Case{"", 0}, Case{"well lithology", 64},
                   Case{"traverse", 96}, Case{"annotation data", 14}, Case{"x-section", 96}, Case{"gizmo", 0}}) {
        EXPECT_EQ(getFileTypeFromKeyword(c.value), c.type) << c.value;
    }
}

// ---- Writer ---------------------------------------------------------------------------

namespace {

std::string writeHeader(const DataHeader& header) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    putHeader(stream, header);
    // The buffer and size set by open_memstream may be read only after a flush or close, so the
    // stream is closed before the copy. The buffer is allocated by the library and must be
    // released with free.
    std::fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

}  // namespace

TEST(HeaderWriter, WritesTheLinesInOrder) {
    DataHeaderPtr header = newDataHeader();
    header->type = 25;
    // The blank line in the middle is dropped on output: each non-empty line gets a Description
    // line of its own.
    header->description = "points\n\nmore";
    addFieldDef(*header, "x", 1, 2);
    addFieldDef(*header, "y", 2, 2);
    addFieldDef(*header, "z", 3, 2);
    addFieldDefWithDefault(*header, "top md", 4, 2, -999);
    // The name decides here: wellid is written as non-numeric although 8 was passed as its unit.
    // Likewise x and y show no unit, while z and "top md" show feet for the same 2.
    addFieldDef(*header, "wellid", 5, 8);
    EXPECT_EQ(writeHeader(*header),
              "# Type: scattered data\n# Version: 8\n# Description: points\n# Description: more\n# Format: free\n"
              "# Field: 1 x\n# Field: 2 y\n# Field: 3 z feet\n# Field: 4 \"top md\" feet -999\n"
              "# Field: 5 wellid non-numeric\n# Projection: Local Rectangular\n# Units: unknown\n# End:\n");
    // The version is held as ten times its value, so 76 is written as 7.6 and the default 80 as a
    // plain 8.
    header->version = 76;
    EXPECT_NE(writeHeader(*header).find("# Version: 7.6\n"), std::string::npos);
    header->type = 1;
    // The complaint about a type that has no text header goes to stderr and not to the message
    // text, so the stream has to be captured around the call.
    testing::internal::CaptureStderr();
    std::string text = writeHeader(*header);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "putHeader: bad type: 1 (2D grid)\n");
    EXPECT_NE(text.find("# End:\n"), std::string::npos) << "the header is written all the same";
    // A packed angle is degrees * 1000000 + minutes * 1000 + seconds, so 105030015.5 is 105
    // degrees, 30 minutes, 15.5 seconds. With false as second argument the negative sign turns
    // into W.
    EXPECT_EQ(formatPackedAngle(-(105 * 1000000.0 + 30 * 1000 + 15.5), false), "105 30 15.500000 W");
}

TEST(HeaderWriter, RoundTripsThroughTheReader) {
    TempDir dir;
    DataHeaderPtr header = newDataHeader();
    header->type = 69;
    header->fixedFormat = 1;
    header->description = "wells";
    addFieldDef(*header, "wellid", 1, -2);
    addFieldDef(*header, "x", 2, 8);
    addFieldDef(*header, "y", 3, 8);
    // The 0x1000 bit is carried in the units next to the unit code 8. It has to survive the text
    // form, so the check below compares the whole value and not just the 8.
    addFieldDefWithDefault(*header, "z", 4, 8 | 0x1000, -999.5);
    header->space.projection = 1;
    header->space.zone = 31;
    header->space.xyUnits = 8;
    header->space.ellipsoid = 11;
    // These are the WGS 1984 semi-major and semi-minor axes in metres and so agree with ellipsoid
    // 11 set above.
    header->space.projParams[0] = 6378137.0;
    header->space.projParams[1] = 6356752.3142;
    header->space.zDatum = 12.5;
    header->date = "2020";
    header->dateFormat = 0;
    header->dittoNames = {"wellid"};
    header->lineDecimation = 2;
    std::string path = dir.file("w.path");
    ASSERT_TRUE(tools::writeTextFile(path, writeHeader(*header) + "W1 1 2 3\n"));
    DataHeaderPtr back = readDataHeader(false, path.c_str(), 0, nullptr);
    ASSERT_TRUE(back) << getErrorText();
    // Reading back without any message matters as much as the values: the writer must not produce
    // a line that the reader objects to.
    EXPECT_EQ(getMessageCode(), 0) << messageText();
    EXPECT_EQ(back->type, 69);
    EXPECT_EQ(back->description, "wells");
    EXPECT_EQ(back->fixedFormat, 1);
    ASSERT_EQ(back->fields.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back->fields[i].name, header->fields[i].name);
        EXPECT_EQ(back->fields[i].first, header->fields[i].first);
        EXPECT_EQ(back->fields[i].last, header->fields[i].last);
        // Exact comparison works because -999.5 has an exact binary form and loses nothing on its
        // way through decimal text.
        EXPECT_EQ(back->fields[i].nullDefault, header->fields[i].nullDefault) << i;
    }
    EXPECT_EQ(back->fields[0].units, -2);
    EXPECT_EQ(back->fields[3].units, 8 | 0x1000);
    EXPECT_EQ(back->space.projection, 1);
    EXPECT_EQ(back->space.zone, 31);
    EXPECT_EQ(back->space.xyUnits, 8);
    EXPECT_EQ(back->space.ellipsoid, 11);
    EXPECT_DOUBLE_EQ(back->space.zDatum, 12.5);
    EXPECT_EQ(back->date, "2020");
    EXPECT_EQ(back->dateFormat, 0);
    EXPECT_EQ(back->dittoNames, header->dittoNames);
    EXPECT_EQ(back->lineDecimation, 2);
}

TEST(HeaderWriter, SkewProjectionReadsBackWithItsKnownProblems) {
    TempDir dir;
    DataHeaderPtr header = newDataHeader();
    header->type = 25;
    header->space.projection = 25;
    header->space.xyUnits = 8;
    header->space.ellipsoid = 11;
    header->space.projParams[0] = 6378137.0;
    header->space.projParams[1] = 6356752.3142;
    header->space.projParams[2] = 0.99984;
    // Angles are in packed form: 53031000 is 53 degrees 31 minutes, -115000000 is 115 degrees west
    // and 53007000 is 53 degrees 7 minutes.
    header->space.projParams[3] = 53031000.0;
    header->space.projParams[4] = -115000000.0;
    header->space.projParams[5] = 4000000.0;
    header->space.projParams[6] = 500000.0;
    header->space.projParams[7] = 250000.0;
    header->space.projParams[8] = 53007000.0;
    std::string path = dir.file("skew.dat");
    ASSERT_TRUE(tools::writeTextFile(path, writeHeader(*header)));
    DataHeaderPtr back = readDataHeader(false, path.c_str(), 0, nullptr);
    ASSERT_TRUE(back);
    // The parameters must come back even though the reader reports problems with some of them. The
    // small tolerance allows for their passage through decimal text.
    for (int i = 2; i <= 8; ++i) EXPECT_NEAR(back->space.projParams[i], header->space.projParams[i], 1e-6) << i;
    std::string report = messageText();
    for (const char* problem : {"Central meridian inappropriate", "Latitude of origin inappropriate",
                                "Scale factor at central meridian inappropriate", "False easting & northing"}) {
        EXPECT_NE(report.find(problem), std::string::npos) << problem << " in " << report;
    }
    EXPECT_EQ(report.find("Azimuth of initial line inappropriate"), std::string::npos) << report;
}

TEST(RecordWriter, FreeAndFixedFormats) {
    // The last two numbers of a FieldDef are its position: a token number and 0 in free format,
    // the first and last column in fixed format.
    FieldDef p5{"p", 1e20, -1, 5, 0};
    std::string line = "1 2 3";
    formatRecord(line, 0, {RecordValue{&p5, 0, std::nullopt, 7.5}});
    // The line has three tokens and the field is the fifth, so token 4 is filled with an empty
    // quoted string to keep the positions right.
    EXPECT_EQ(line, "1\t2\t3\t\"\"\t7.5");
    FieldDef name{"wellid", 1e20, -2, 1, 0};
    FieldDef count{"n", 1e20, -3, 2, 0};
    line = "\"a\\,b\" 5 x";
    // In these cases the units go with the member that is written: -3 with the integer 12, -2 with
    // the text and -1 with the number in last place.
    formatRecord(line, 0, {RecordValue{&count, 12, std::nullopt, 0}});
    EXPECT_EQ(line, "\"a,b\"\t12\tx") << "escaped commas keep their meaning";
    RecordValue text{&name, 0, std::string("W \"1\""), 0};
    formatRecord(line, 0, {text});
    // Quotes inside a text are escaped with a backslash and the whole is quoted, so its blank does
    // not split it into two tokens when read again.
    EXPECT_EQ(line, "\"W \\\"1\\\"\"\t12\tx");

    // Columns 3 to 12 are ten characters wide, so each result is 12 long: "ab" and a right-aligned
    // value. The newline at the end of the first line is removed and not counted.
    FieldDef column{"v", 1e20, -1, 3, 12};
    line = "ab\n";
    formatRecord(line, 1, {RecordValue{&column, 0, std::nullopt, 123.456789}});
    EXPECT_EQ(line, "ab     123.5");
    line = "ab";
    formatRecord(line, 1, {RecordValue{&column, 0, std::nullopt, 42}});
    EXPECT_EQ(line, "ab        42");
    // The value equals the null default of the field, 1e20, so the ten columns are blanked and the
    // 42 written before is wiped out.
    formatRecord(line, 1, {RecordValue{&column, 0, std::nullopt, 1e20}});
    EXPECT_EQ(line, "ab          ");
    formatRecord(line, 1, {RecordValue{&column, 0, std::nullopt, 2.5}});
    EXPECT_EQ(line, "ab  2.500000");
    struct Whole { double value; int width; int expected; };
    // The width includes the sign, so -123 needs 4 characters and fails at 3. Width 0 sets no such
    // limit, yet 1e7 is still refused while 9999999 passes, so the magnitude has a bound of its
    // own.
    for (Whole c : {Whole{42, 0, 1}, Whole{42.5, 0, 0}, Whole{-123, 3, 0}, Whole{-123, 4, 1}, Whole{1e7, 0, 0},
                    Whole{9999999, 7, 1}}) {
        EXPECT_EQ(isWholeNumber(c.value, c.width), c.expected) << c.value << " width " << c.width;
    }
}

TEST(TextHeader, LongLinesAreReadWhole) {
    TempDir dir;
    // If such a line were taken in pieces, its tail would not begin with # and would pass for the
    // first record, ending the header before the Units line.
    std::string longDescription(20000, 'd');
    DataHeaderPtr header = readText(dir, "long.dat", "# Description: " + longDescription + "\n# Units: feet\n# End:\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->description, longDescription);
    EXPECT_EQ(header->space.xyUnits, 2) << "the line after a long one is a line of its own";
}

TEST(HeaderWriter, WriteErrorsAreReported) {
    // On Linux /dev/full can be opened but fails every write as if the disk were full. The short
    // header fits in the stdio buffer, so putHeader must flush for the failure to show before it
    // returns.
    FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    DataHeaderPtr header = newDataHeader();
    header->type = 25;
    // Errors left by earlier tests are cleared first, so the -9 below can only come from this
    // call.
    clearErrors();
    EXPECT_EQ(putHeader(full, *header, "points.dat"), -1);
    EXPECT_EQ(getErrorCode(), -9);
    EXPECT_EQ(std::string(getErrorText()).rfind("Error writing to `points.dat': ", 0), 0u) << getErrorText();
    std::fclose(full);
}

TEST(HeaderWriter, SequenceFilesUseTabLines) {
    Space space;
    // A local Space starts with undefined contents, so it is zeroed before resetHeaderSpace puts
    // its own values in.
    std::memset(&space, 0, sizeof space);
    resetHeaderSpace(&space);
    space.projection = 2;
    space.zone = 4203;
    space.xyUnits = 68;
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    // With 83 each line starts with a tab in place of the # sign, has no colon and puts its value
    // in quotes. The zone is written as its code followed by its name.
    EXPECT_EQ(putProjection(space, 83, stream), 0);
    std::fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    // Only the first three lines are pinned down; whatever follows them in the output is not
    // compared.
    EXPECT_EQ(text.rfind("\tProjection \"State Plane\"\n\tZone \"4203  -- Texas (Central)\"\n\tUnits \"US feet\"\n", 0), 0u)
        << text;
}
