// The log file: lines, '~' conversion, file-open records and the disabled log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"
#include "viewer/shell/log_file.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readAll;

// Each test gets its own scratch directory. Closing the log in TearDown keeps a run log left open
// by a failed ASSERT from reaching the next test.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    void TearDown() override { closeLog(); }
    testsupport::ScratchDir scratch_;
    // Initialised from scratch_, so it must stay declared after it.
    const fs::path dir_ = scratch_.path();
};

}  // namespace

TEST_F(LogFileTest, WritesLinesConvertsTildesAndRecordsOpens) {
    fs::path path = dir_ / "a.log";
    {
        LogFile log(path.c_str());
        ASSERT_TRUE(log.isOpen());
        // With 1 the '~' becomes a line break, so "a~b" gives two lines; with 0 it is kept.
        log.writeLine("a~b", 1);
        log.writeLine("c~d", 0);
        log.logOpen("/x/y.dat", "r");
        log.logOpen(nullptr, "w");
        // Null text adds nothing, not even an empty line: the blank line before "Version" belongs
        // to the fopen record.
        log.writeLine(static_cast<const char*>(nullptr));
        log.printf("Version %s\n", "8.0");
        // Flushed at once: the text is on disk while the log is still open.
        EXPECT_EQ(readAll(path), "a\nb\nc~d\nfopen(\"/x/y.dat\", \"r\")\n\nfopen(null, \"w\")\n\nVersion 8.0\n");
    }
}

TEST_F(LogFileTest, LogThatCannotBeCreatedWritesNothing) {
    LogFile missing((dir_ / "no" / "such" / "dir.log").c_str());
    EXPECT_FALSE(missing.isOpen());
    missing.writeLine("ignored");
    missing.logOpen("a", "r");
    LogFile none(nullptr);
    EXPECT_FALSE(none.isOpen());
    none.writeLine("ignored");
    // Also shows that the missing parent directories were not created.
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(LogFileTest, RunLogComesOnlyFromTheVariable) {
    unsetenv("SV_LOGGING_FILE");
    EXPECT_EQ(openLogFromEnvironment(), nullptr);
    EXPECT_FALSE(isLogging());
    logLinef("nothing %d", 1);  // no log: no effect, no crash

    fs::path path = dir_ / "run.log";
    setenv("SV_LOGGING_FILE", path.c_str(), 1);
    ASSERT_NE(openLogFromEnvironment(), nullptr);
    // Logging must go on after this, since the variable matters only when the log is opened.
    unsetenv("SV_LOGGING_FILE");
    EXPECT_TRUE(isLogging());
    logLinef("GL_VENDOR = %s", "Mesa");
    // Long enough to show that formatted text is not cut at a small buffer's size.
    std::string longText(5000, 'x');
    logLinef("%s", longText.c_str());
    // The log itself serves as a file sure to exist, and its opening is recorded in it.
    FILE* opened = openLoggedFile(path.c_str(), "r");
    ASSERT_NE(opened, nullptr);
    std::fclose(opened);
    closeLog();
    EXPECT_EQ(readAll(path), "GL_VENDOR = Mesa\n" + longText + "\nfopen(\"" + path.string() + "\", \"r\")\n\n");
}
