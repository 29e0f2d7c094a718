// Temporary files: unique names made exclusively, owner-only, with the given prefix and
// suffix; a directory that does not exist gives none and a reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/temp_files.h"

namespace fs = std::filesystem;

TEST(TempFiles, EachCallMakesANewOwnerOnlyFile) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, and the path
    // is taken from it only after the call.
    char pattern[] = "/tmp/quarry_temp_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    std::string first = platformCreateTempFile(dir.string(), "tmp_slice_1_", ".faces");
    // The same directory with a slash at its end, and the same prefix and suffix: the two names
    // can differ only in the part between.
    std::string second = platformCreateTempFile(dir.string() + "/", "tmp_slice_1_", ".faces");
    ASSERT_FALSE(first.empty()) << platformLastTempFileError();
    ASSERT_FALSE(second.empty()) << platformLastTempFileError();
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        fs::path file = path;
        EXPECT_EQ(file.parent_path(), dir) << path;
        std::string name = file.filename().string();
        EXPECT_EQ(name.rfind("tmp_slice_1_", 0), 0u) << name;
        // The unique part is six characters long: 12 for the prefix, 6 and 6 for the suffix make
        // 24.
        EXPECT_EQ(name.size(), std::string("tmp_slice_1_").size() + 6 + std::string(".faces").size()) << name;
        EXPECT_EQ(file.extension(), ".faces") << name;
        EXPECT_EQ(fs::file_size(file), 0u) << name;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also holds, leaving only the permissions
        // to compare.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name << ": readable and writable by the owner only";
    }
    fs::remove_all(dir);
}

TEST(TempFiles, MissingDirectoryGivesNoFileAndAReason) {
    // Failure is an empty string, and the reason has to name the directory that was asked for.
    EXPECT_EQ(platformCreateTempFile("/nonexistent/quarry", "x", ".tmp"), "");
    EXPECT_NE(platformLastTempFileError().find("/nonexistent/quarry"), std::string::npos)
        << platformLastTempFileError();
    // An empty directory name is refused too; it does not stand for the current directory.
    EXPECT_EQ(platformCreateTempFile("", "x", ".tmp"), "");
    EXPECT_FALSE(platformLastTempFileError().empty());
}
