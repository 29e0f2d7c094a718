/*
 * Writes small LAS files, a grid and horizon tables into a temporary directory, then reads each
 * one back through readDataHeader. Good input must give a header with the expected fields, and bad
 * input must give a null header plus an exact message from getErrorText. Each test owns its
 * TempDir, so the full paths inside the expected messages are built at run time.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/data_header.h"
#include "data/sv_error.h"
#include "data_test_util.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/grid_writer.h"

TEST(LasHeader, CurvesBecomeFields) {
    TempDir dir;
    std::string path = dir.file("w.las");
    tools::LasFilePlan plan;
    plan.curves.push_back("NAME.   {S} : facies name");
    ASSERT_TRUE(tools::writeTextFile(path, tools::buildLasFile(plan)));
    DataHeaderPtr header = readDataHeader(false, path.c_str(), 0, nullptr);
    ASSERT_TRUE(header) << getErrorText();
    EXPECT_EQ(header->type, 59);
    // The one curve added to the plan comes fourth, after MD, GR and RT.
    ASSERT_EQ(header->fields.size(), 4u);
    struct Expect { const char* name; int units; int position; double nullDefault; };
    // Positions count from 1, while the loop index counts from 0. MD is the one field whose null
    // default is 1e20 instead of -999.25.
    const Expect expected[] = {{"MD", 8, 1, 1e20}, {"GR", 38, 2, -999.25}, {"RT", 28, 3, -999.25},
                               {"NAME", -2, 4, -999.25}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(header->fields[i].name, expected[i].name);
        EXPECT_EQ(header->fields[i].units, expected[i].units) << expected[i].name;
        EXPECT_EQ(header->fields[i].first, expected[i].position);
        EXPECT_EQ(header->fields[i].nullDefault, expected[i].nullDefault) << expected[i].name;
    }
    EXPECT_EQ(header->wellId, "W-1~100/01-02-003-04W5/00");
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test and later description text stays free.
    EXPECT_EQ(header->description.rfind("Created from LAS file '" + path + "'.\n", 0), 0u);
    EXPECT_NE(header->description.find("Curve information"), std::string::npos);
}

TEST(LasHeader, MissingDataSectionAndBadCurveLine) {
    TempDir dir;
    std::string path = dir.file("n.las");
    tools::LasFilePlan plan;
    plan.withoutData = true;
    ASSERT_TRUE(tools::writeTextFile(path, tools::buildLasFile(plan)));
    EXPECT_FALSE(readDataHeader(false, path.c_str(), 0, nullptr));
    EXPECT_EQ(std::string(getErrorText()), "Header is missing terminator in LAS file '" + path + "'.");
    // A fresh plan keeps withoutData from carrying over, so the blank mnemonic is what gets
    // refused.
    tools::LasFilePlan bad;
    bad.curves = {"DEPT.M : depth", " .   : no mnemonic"};
    ASSERT_TRUE(tools::writeTextFile(path, tools::buildLasFile(bad)));
    EXPECT_FALSE(readDataHeader(false, path.c_str(), 0, nullptr));
    EXPECT_EQ(std::string(getErrorText()), "Error in file '" + path + "' at line 11.");
}

TEST(HorizonTable, FirstGridThatOpensGivesTheHeader) {
    TempDir dir;
    tools::GridFilePlan grid;
    grid.nx = 6;
    grid.ny = 5;
    grid.values = tools::patternValues(6, 5, 1, false);
    ASSERT_TRUE(tools::writeGridFile(dir.file("second.2grd"), grid));
    std::string table = dir.file("h.htbl");
    // The table names missing.2grd first, but that file is never written, so the reader has to
    // move on to the second entry. Both names are relative and must be found in the table's own
    // directory.
    ASSERT_TRUE(tools::writeTextFile(table, tools::buildHorizonTable({"missing.2grd", "second.2grd"})));
    DataHeaderPtr header = readDataHeader(false, table.c_str(), 0, nullptr);
    ASSERT_TRUE(header) << getErrorText();
    EXPECT_EQ(header->type, 50);
    // The value 6 can come only from second.2grd, which shows whose header was returned.
    EXPECT_EQ(header->grid->nx, 6);
    std::string empty = dir.file("e.htbl");
    // Comment lines do not count as grids, so this table is treated as empty although the file has
    // text.
    ASSERT_TRUE(tools::writeTextFile(empty, "# only a comment\n# and another\n"));
    EXPECT_FALSE(readDataHeader(false, empty.c_str(), 0, nullptr));
    EXPECT_EQ(std::string(getErrorText()), "Horizon table " + empty + " contains no grids.  It is essentially empty.");
}
