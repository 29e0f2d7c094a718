// The private folder worked in through its descriptor: files made exclusively inside it, a
// folder whose name was swapped for a link still reached as itself and emptied, with the
// link and what it leads to untouched; a walk that removes a link inside as a link; and the
// process's PATH kept to absolute entries.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/private_directory.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(PrivateDirectory, ASwappedNameLeadsNowhereAndTheFolderIsEmptiedThroughWhatIsHeld) {
    testsupport::ScratchDir scratch;
    const fs::path base = fs::canonical(scratch.path()), outside = base / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "capture.rgb") << "the user's own";

    PlatformPrivateDirectory folder;
    ASSERT_TRUE(folder.make(base.string(), "quarry-7-")) << folder.failureText();
    const fs::path made = folder.path();
    struct stat status;
    ASSERT_EQ(::lstat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    FILE* file = folder.createFile("capture.rgb");
    ASSERT_NE(file, nullptr);
    std::fputs("capture", file);
    std::fclose(file);
    errno = 0;
    EXPECT_EQ(folder.createFile("capture.rgb"), nullptr) << "an existing name is never opened";
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(folder.makeDirectory("answers"));
    fs::create_directory_symlink(outside, made / "answers" / "link");

    // The name is swapped for a link to the user's folder.
    const fs::path away = base / "away";
    fs::rename(made, away);
    fs::create_directory_symlink(outside, made);
    ASSERT_TRUE(folder.rename("capture.rgb", "converted.rgb"));
    FILE* read = folder.openFile("converted.rgb");
    ASSERT_NE(read, nullptr);
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, read), 7u);
    std::fclose(read);
    EXPECT_STREQ(text, "capture");
    EXPECT_EQ(readText(outside / "capture.rgb"), "the user's own");
    EXPECT_FALSE(fs::exists(outside / "converted.rgb"));

    EXPECT_FALSE(folder.removeAll()) << "the folder itself is not at its name";
    EXPECT_FALSE(folder.isOpen());
    EXPECT_TRUE(fs::is_empty(away)) << "its contents go through what was held";
    EXPECT_TRUE(fs::is_symlink(made)) << "what stands at its name is not touched";
    EXPECT_EQ(readText(outside / "capture.rgb"), "the user's own") << "the walk followed a link";

    // The ordinary end: everything and the folder go.
    PlatformPrivateDirectory plain;
    ASSERT_TRUE(plain.make(base.string(), "quarry-7-"));
    const fs::path plainPath = plain.path();
    FILE* kept = plain.createFile("a");
    ASSERT_NE(kept, nullptr);
    std::fclose(kept);
    ASSERT_TRUE(plain.makeDirectory("sub"));
    EXPECT_TRUE(plain.removeAll()) << plain.failureText();
    EXPECT_FALSE(fs::exists(fs::symlink_status(plainPath)));
}

TEST(PrivateDirectory, OnlyAbsolutePathEntriesAreKept) {
    const char* saved = std::getenv("PATH");
    const std::string keep = saved != nullptr ? saved : "";
    struct Case {
        const char* path;
        const char* kept;
        std::vector<std::string> dropped;
    };
    const Case cases[] = {{".::/usr/bin:/bin", "/usr/bin:/bin", {".", ""}},
                          {"/usr/bin:/bin", "/usr/bin:/bin", {}},
                          {"bin:/opt/x/bin:", "/opt/x/bin", {"bin", ""}},
                          {"", "", {""}},
                          {"./tools:../up", "", {"./tools", "../up"}}};
    for (const Case& c : cases) {
        setenv("PATH", c.path, 1);
        EXPECT_EQ(platformDropRelativePathEntries(), c.dropped) << c.path;
        EXPECT_STREQ(std::getenv("PATH"), c.kept) << c.path;
    }
    setenv("PATH", keep.c_str(), 1);
}
