// Allocation wrappers, the debug switch, environment variables in paths, directories and
// the program search.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_dir.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"

namespace {

using testsupport::ScratchDir;


// The temporary stream closes at the end of its statement, so the script is written in full before
// chmod runs. The execute bits have to be added because a file made by ofstream has none, and the
// program search is meant to find an executable.
void makeProgram(const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    chmod(path.c_str(), 0755);
}

}  // namespace

TEST(AllocationWrappers, NeverReturnNullForARealRequest) {
    void* block = SvMalloc(64);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 64);
    // Growing may move the block, so the old pointer is replaced at once. Byte 63 is the last of
    // the original 64 and shows that all of the old length was copied.
    block = SvRealloc(block, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(block)[63], 0xAB) << "contents are kept when growing";
    // The block is released by this call, so no std::free follows; a second release would be a
    // double free.
    EXPECT_EQ(SvRealloc(block, 0), nullptr) << "a new size of 0 frees";
    auto* zeros = static_cast<int*>(SvCalloc(10, sizeof(int)));
    ASSERT_NE(zeros, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(zeros[i], 0);
    // The wrappers' blocks are released with plain std::free, so they must come from the C heap.
    std::free(zeros);
    EXPECT_EQ(SvMalloc(0), nullptr);
    char* copy = SvNewString("faces model");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "faces model");
    std::free(copy);
    EXPECT_EQ(SvNewString(nullptr), nullptr);
}

TEST(AllocationWrappersDeathTest, AnImpossibleRequestEndsTheProgramWithAMessage) {
    // About half of the size_t range cannot be allocated. The request runs in a child process,
    // which must exit with code 1 and print the message on stderr.
    EXPECT_EXIT(SvMalloc(static_cast<size_t>(-1) / 2), testing::ExitedWithCode(1), "SvMalloc: unable to allocate [0-9]+ bytes\\.");
}

TEST(DebugSwitch, FindsWordsInDeraderu) {
    setenv("DERADERU", "verbose,console", 1);
    EXPECT_EQ(hasDebugWord("console"), 1);
    EXPECT_EQ(hasDebugWord("verbose"), 1);
    EXPECT_EQ(hasDebugWord("core"), 0);
    // The same word is asked for before and after the variable is removed, so the answer has to
    // follow the current environment and cannot be kept from the first call.
    unsetenv("DERADERU");
    EXPECT_EQ(hasDebugWord("console"), 0);
    EXPECT_STREQ(getPlatformName(), "Linux");
}

TEST(ExpandEnvPath, ReplacesVariablesAndRefusesWhatItCannot) {
    setenv("QUARRY_TEST_DIR", "/data/models", 1);
    setenv("QUARRY_EMPTY", "", 1);
    unsetenv("QUARRY_UNSET");
    struct Case {
        const char* path;
        const char* expected;  // null: refused
    };
    // A variable that is set but empty expands to nothing, while an unset one refuses the whole
    // path. The name ends at a character such as '/' or '.': "x$QUARRY_EMPTY.y" becomes "x" + "" +
    // ".y".
    const Case cases[] = {
        {"$QUARRY_TEST_DIR/a.faces", "/data/models/a.faces"},
        {"plain/path.dat", "plain/path.dat"},
        {"$QUARRY_TEST_DIR", "/data/models"},
        {"x$QUARRY_EMPTY.y", "x.y"},
        {"$QUARRY_UNSET/a", nullptr},
        {"a/$/b", nullptr},
        {"$ABCDEFGHIJKLMNOPQRSTUVWXYZ/a", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> result = expandEnvPath(c.path);
        if (c.expected == nullptr) {
            EXPECT_FALSE(result.has_value()) << c.path << " gave " << result.value_or("");
        } else {
            ASSERT_TRUE(result.has_value()) << c.path;
            EXPECT_EQ(*result, c.expected);
        }
    }
    EXPECT_FALSE(expandEnvPath(nullptr).has_value());
    std::string longValue(3000, 'x');
    setenv("QUARRY_LONG", longValue.c_str(), 1);
    // One copy of 3000 characters is accepted, but two with a slash between make 6001 and are
    // refused, so the limit lies between those lengths.
    EXPECT_FALSE(expandEnvPath("$QUARRY_LONG/$QUARRY_LONG").has_value()) << "an over-long result is refused";
    EXPECT_TRUE(expandEnvPath("$QUARRY_LONG").has_value());
}

TEST(UseDir, CreatesOneLevelAndRefusesAFile) {
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    std::string made = scratch.path() + "/new";
    EXPECT_EQ(useDir(made.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_EQ(useDir((made + "/").c_str()), 0) << "a trailing slash names the same directory";
    std::string file = scratch.path() + "/file";
    std::ofstream(file) << "x";
    // The message store keeps its text between calls, so it is emptied first to tie the next text
    // to this call.
    clearErrors();
    EXPECT_EQ(useDir(file.c_str()), -1);
    EXPECT_NE(std::string(getErrorText()).find("is not a directory"), std::string::npos) << getErrorText();
    clearErrors();
    // The parent "a" does not exist, so making "b" would need two levels.
    EXPECT_EQ(useDir((scratch.path() + "/a/b").c_str()), -1) << "only one level is created";
    EXPECT_NE(std::string(getErrorText()).find("Error creating directory"), std::string::npos) << getErrorText();
}

TEST(FindProgram, SearchesPathButNeverTheCurrentDirectory) {
    ScratchDir here;
    ScratchDir onPath;
    makeProgram(here.path() + "/quarry_local_tool");
    makeProgram(onPath.path() + "/quarry_path_tool");
    // The value is copied into a string because the pointer from getenv may not survive the setenv
    // below.
    std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    std::string oldDir = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(here.path().c_str()), 0);
    // This gives ".::" and then the directory, so the current directory is listed twice: once as
    // "." and once as an empty element, which POSIX search rules also read as the current
    // directory.
    setenv("PATH", (std::string(".:") + ":" + onPath.path()).c_str(), 1);

    EXPECT_EQ(findProgram("quarry_local_tool"), 0) << "a program in the current directory is not found";
    EXPECT_EQ(findProgram("quarry_path_tool"), 1);
    EXPECT_EQ(locateProgram("quarry_path_tool"), onPath.path() + "/quarry_path_tool");
    EXPECT_EQ(findProgram("./quarry_local_tool"), 1) << "a name beginning with '.' is taken as it stands";
    EXPECT_EQ(findProgram((onPath.path() + "/quarry_path_tool").c_str()), 1);
    EXPECT_EQ(findProgram("quarry_no_such_tool"), 0);
    // The argument is a whole command line, and its first word is what gets looked up.
    EXPECT_EQ(isProgramAvailable("quarry_path_tool -f file"), 1);
    EXPECT_EQ(isProgramAvailable("quarry_local_tool -f file"), 0);

    // PATH and the working directory belong to the whole process, so both are put back for later
    // tests. The checks since the chdir are EXPECTs, which let a failing test still reach this
    // point.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(chdir(oldDir.c_str()), 0);
}
