// The one writer judges what stands at a name by one rule, whether it follows the user's own
// links (a save) or replaces a link (a finished output moved into place): a pipe, a folder, a
// loop of links and the user's own link to a pipe or a folder are refused at open with what
// they are, and stay; the user's own link to no file yet is no file yet: a save makes the file
// it points to (the link stays), an output put in place replaces the link. A regular file and
// no file are written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/replacing_file.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Writes text through the writer; the kind it refused for ("" when written, "failed: ..."
// when it failed otherwise).
std::string writeThrough(const fs::path& target, bool followOwnLinks, const std::string& text) {
    ReplacingOptions options;
    options.followOwnLinks = followOwnLinks;
    ReplacingFile output;
    if (!output.open(target.string(), options)) {
        if (!output.refusedKind().empty()) return output.refusedKind();
        return "failed: " + output.failureText();
    }
    std::fputs(text.c_str(), output.file());
    if (!output.commit()) return "failed: " + output.failureText();
    return "";
}

struct Node {
    mode_t type = 0;
    ino_t inode = 0;
    std::string link;
};

Node nodeAt(const fs::path& path) {
    Node node;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        node.type = status.st_mode & S_IFMT;
        node.inode = status.st_ino;
    }
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path))) node.link = fs::read_symlink(path, error).string();
    return node;
}

}  // namespace

TEST(ReplacingFile, WhatIsNoFileIsRefusedByOneRuleWhetherLinksAreFollowedOrReplaced) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& folder);  // makes folder/out
        const char* refused;                    // the kind said
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo((f / "out").c_str(), 0644), 0); }, "a pipe"},
        {"a folder", [](const fs::path& f) { fs::create_directory(f / "out"); }, "a folder"},
        {"a loop of links",
         [](const fs::path& f) {
             fs::create_symlink("other", f / "out");
             fs::create_symlink("out", f / "other");
         },
         "a loop of links"},
        {"the user's link to a pipe",
         [](const fs::path& f) {
             ASSERT_EQ(::mkfifo((f / "pipe").c_str(), 0644), 0);
             fs::create_symlink("pipe", f / "out");
         },
         "a link whose target is a pipe"},
        {"the user's link to a folder",
         [](const fs::path& f) {
             fs::create_directory(f / "folder");
             fs::create_symlink("folder", f / "out");
         },
         "a link whose target is a folder"},
    };
    for (const Case& c : cases) {
        for (bool follow : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (follow ? ", followed" : ", replaced"));
            testsupport::ScratchDir scratch;
            const fs::path folder = scratch.path();
            c.make(folder);
            const Node before = nodeAt(folder / "out");
            EXPECT_EQ(writeThrough(folder / "out", follow, "new\n"), c.refused);
            const Node after = nodeAt(folder / "out");
            EXPECT_EQ(after.type, before.type);
            EXPECT_EQ(after.inode, before.inode);
            EXPECT_EQ(after.link, before.link);
            EXPECT_EQ(lookAtOutputName((folder / "out").string()).refusedKind, c.refused);
            std::string left;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name != "out" && name != "other" && name != "pipe" && name != "folder") left += name + " ";
            }
            EXPECT_EQ(left, "") << "a temporary file is left";
        }
    }
    EXPECT_EQ(unwritableNameText("/a/b/x.vue", "a pipe"), "Error: \"x.vue\" is~a pipe, not a file:~it cannot be written.");
}

TEST(ReplacingFile, TheUsersLinkToNoFileYetIsJudgedByThatFile) {
    for (bool follow : {true, false}) {
        SCOPED_TRACE(follow ? "followed" : "replaced");
        testsupport::ScratchDir scratch;
        const fs::path folder = scratch.path();
        fs::create_symlink("nowhere", folder / "out");
        const OutputName looked = lookAtOutputName((folder / "out").string());
        EXPECT_EQ(looked.refusedKind, "");
        EXPECT_TRUE(looked.danglingLink);
        EXPECT_EQ(fs::path(looked.reached).filename(), "nowhere");
        EXPECT_EQ(writeThrough(folder / "out", follow, "new\n"), "");
        if (follow) {
            // A save makes the file the link points to; the link stays.
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "out")));
            EXPECT_EQ(testsupport::readAll(folder / "nowhere"), "new\n");
        } else {
            // An output put in place replaces the link itself.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "out")));
            EXPECT_EQ(testsupport::readAll(folder / "out"), "new\n");
            EXPECT_FALSE(fs::exists(folder / "nowhere"));
        }
    }
    // The ordinary writes: a new name and a regular file.
    testsupport::ScratchDir scratch;
    const fs::path folder = scratch.path();
    EXPECT_EQ(writeThrough(folder / "fresh", true, "one\n"), "");
    EXPECT_EQ(writeThrough(folder / "fresh", false, "two\n"), "");
    EXPECT_EQ(testsupport::readAll(folder / "fresh"), "two\n");
}
