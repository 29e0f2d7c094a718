// Logical units: the unit table, opening with the access keywords, closing, deleting and
// testing files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "data/logical_units.h"

namespace fs = std::filesystem;

namespace {

// The unit table outlives a single test, so the fixture resets it before and after each one. Tests
// can therefore rely on the first unit handed out being kFirstUnit. Each test also gets its own
// randomly named directory.
class LogicalUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        directory = fs::temp_directory_path() /
                    ("quarry_units_" + std::to_string(seed()) + std::to_string(seed()));
        // create_directory returns false when the directory already exists, so a name collision
        // stops the test instead of mixing two runs' files.
        ASSERT_TRUE(fs::create_directory(directory));
        // Status starts at -1 so that the 0 checked below must have been written by the call.
        int unit = 0, status = -1;
        unitop(1, unit, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        int unit = 0, status = 0;
        unitop(1, unit, status);
        // With an error code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
    std::string path(const char* name) const { return (directory / name).string(); }
    // Reads every character, blanks and line ends included. A file that cannot be opened gives an
    // empty string.
    static std::string contents(const std::string& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the caller goes on.
    static void write(const std::string& file, const char* text) { std::ofstream(file) << text; }

    fs::path directory;
};

}  // namespace

TEST_F(LogicalUnitsTest, UnitsComeFromFortyUpAndAreReused) {
    int unit = 0, status = -1;
    ofile(path("a.ann").c_str(), "NEW", 1, 1, 0, unit, 0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(unit, kFirstUnit);
    int second = 0;
    ofile(path("b.ann").c_str(), "NEW", 1, 1, 0, second, 0, status);
    EXPECT_EQ(second, kFirstUnit + 1);
    cfile(unit, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(unit, 0);
    // Units 40 and 41 were taken and 40 was closed, so the next open must get 40 again and not 42.
    ofile(path("c.ann").c_str(), "NEW", 1, 1, 0, unit, 0, status);
    EXPECT_EQ(unit, kFirstUnit);
}

TEST_F(LogicalUnitsTest, FullTableRefusesWithBothMessages) {
    int unit = 0, status = 0;
    for (int i = 0; i < kUnitCount; ++i) {
        // Operation 2 reserves a unit without opening a file, which fills the table without 1024
        // open files.
        unitop(2, unit, status);
        ASSERT_EQ(status, 0);
    }
    // Numbering starts at 40, so the last of 1024 units is 40 + 1024 - 1 = 1063.
    EXPECT_EQ(unit, kLastUnit);
    testing::internal::CaptureStderr();
    // The odd starting value shows that a refused open leaves the caller's unit untouched.
    int refused = 5;
    ofile(path("x.ann").c_str(), "NEW", 1, 1, 0, refused, 0, status);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 27);
    EXPECT_EQ(refused, 5);
    EXPECT_EQ(messages,
              " UNITOP: Error, no more logical units available\n"
              "         used=(1024) free=(0000)\n"
              " OFILE: Error return from unitop (27)\n"
              " OFILE: Max # file units exceeded\n");
    // The unit is obtained before the file is opened, so a full table must not leave an empty file
    // behind.
    EXPECT_FALSE(fs::exists(path("x.ann")));
}

TEST_F(LogicalUnitsTest, FreeingOutsideTheTableIsRefused) {
    // The nearest numbers outside the range 40 to 1063, one on each side.
    for (int bad : {39, 1064}) {
        int unit = bad, status = 0;
        testing::internal::CaptureStderr();
        unitop(3, unit, status);
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 6);
        EXPECT_NE(messages.find("UNITOP: Error freeing unit ("), std::string::npos) << messages;
    }
    // Unit 500 is in range but was never reserved. Freeing it still succeeds silently and sets the
    // caller's variable to 0.
    int unit = 500, status = 1;
    testing::internal::CaptureStderr();
    unitop(3, unit, status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(unit, 0);
    // An unknown operation gives the same status, 6, as freeing a unit outside the table.
    unitop(9, unit, status);
    EXPECT_EQ(status, 6);
}

TEST_F(LogicalUnitsTest, NewEmptiesAnExistingFileAndAppendContinuesOne) {
    write(path("added.ann"), "old text\n");
    int unit = 0, status = -1;
    ofile(path("added.ann").c_str(), "NEW", 1, 1, 0, unit, 0, status);
    ASSERT_EQ(status, 0);
    std::fputs("first\n", unitStream(unit));
    // The stream is buffered, so the unit has to be closed before the file's contents are
    // compared.
    cfile(unit, status);
    EXPECT_EQ(contents(path("added.ann")), "first\n");

    // The keyword is accepted in lower case here and in upper case below.
    ofile(path("added.ann").c_str(), "append", 1, 1, 0, unit, 0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::string(unitFileName(unit)), path("added.ann"));
    std::fputs("second\n", unitStream(unit));
    cfile(unit, status);
    EXPECT_EQ(contents(path("added.ann")), "first\nsecond\n");

    // Appending to a file that does not exist creates it and is no error.
    ofile(path("deleted.ann").c_str(), "APPEND", 1, 1, 0, unit, 0, status);
    EXPECT_EQ(status, 0);
    cfile(unit, status);
    EXPECT_TRUE(fs::exists(path("deleted.ann")));
}

TEST_F(LogicalUnitsTest, ReadOfAMissingFileFailsAndFreesTheUnit) {
    int unit = 0, status = 0;
    testing::internal::CaptureStderr();
    ofile(path("missing.ann").c_str(), "READ", 1, 1, 0, unit, 0, status);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    // A failed open hands back 0, although the message names unit 040, which was reserved for the
    // attempt.
    EXPECT_EQ(unit, 0);
    EXPECT_NE(messages.find("OFILE: Error opening unit (040), iostat=("), std::string::npos)
        << messages;
    int next = 0;
    // Getting 40 again proves that the failed open released its reservation.
    unitop(2, next, status);
    EXPECT_EQ(next, kFirstUnit);
}

TEST_F(LogicalUnitsTest, ExistenceAndDeletion) {
    int status = -1;
    // A status of 0 means the file exists and 1 means it does not. Deleting a missing file also
    // gives 1.
    fexist(path("none").c_str(), status);
    EXPECT_EQ(status, 1);
    fdelet(path("none").c_str(), status);
    EXPECT_EQ(status, 1);
    write(path("here"), "x");
    fexist(path("here").c_str(), status);
    EXPECT_EQ(status, 0);
    fdelet(path("here").c_str(), status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(path("here")));
    int unit = 0;
    unitop(2, unit, status);
    EXPECT_EQ(unit, kFirstUnit);  // the delete gave its unit back
}

TEST_F(LogicalUnitsTest, UsageTableListsUnitsInUse) {
    int unit = 0, status = 0;
    ofile(path("t.ann").c_str(), "NEW", 1, 1, 0, unit, 0, status);
    int bare = 0;
    // A unit reserved without a file still counts as in use, and its row in the table has no name:
    // "0041)". Two units used leave 1024 - 2 = 1022 free.
    unitop(2, bare, status);
    testing::internal::CaptureStderr();
    unitop(4, unit, status);
    std::string table = testing::internal::GetCapturedStderr();
    EXPECT_EQ(table, "Unit usage table in unitop\n--------------------------\n0040) " +
                         path("t.ann") + "\n0041)\n# units in use = 0002\n"
                         "# units free   = 1022\n");
}

TEST_F(LogicalUnitsTest, TextLengthIgnoresTrailingBlanksAndNuls) {
    EXPECT_EQ(stlen("ab  ", 4), 2);
    // Blanks and nulls alternate, so trimming from the end must accept either at each step.
    // Trimming one kind and then the other would stop too soon.
    const char blanks[] = {' ', '\0', ' ', '\0'};
    EXPECT_EQ(stlen(blanks, 4), 0);
    EXPECT_EQ(stlen("abc", 0), 0);
    // A blank between letters counts, since only the tail is trimmed.
    EXPECT_EQ(stlen("a b", 3), 3);
}
