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

#include "data/paths.h"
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

// A name as long as the file system takes is written, a new one and one replaced, whether the
// temporary name beside it is hidden or plain: the temporary name gives way to fit, and none
// is left behind.
TEST(ReplacingFile, NamesUpToTheFileSystemsLimitAreWritten) {
    testsupport::ScratchDir scratch;
    const fs::path folder = scratch.path();
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 12);
    for (const size_t length : {size_t{240}, size_t{245}, size_t{250}, static_cast<size_t>(limit)}) {
        for (bool plain : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (plain ? " bytes, plain temporary" : " bytes, hidden temporary"));
            // Letters of two bytes too: a cut must keep whole letters.
            std::string name(length - 5, plain ? 'p' : 'h');
            name.replace(0, 2, "\xc3\xa9");
            name += ".long";
            const fs::path target = folder / name;
            for (const char* text : {"first\n", "second\n"}) {
                ReplacingOptions options;
                options.plainTemporaryName = plain;
                ReplacingFile output;
                ASSERT_TRUE(output.open(target.string(), options)) << output.failureText();
                std::fputs(text, output.file());
                ASSERT_TRUE(output.commit()) << output.failureText();
                EXPECT_EQ(testsupport::readAll(target), text);
            }
            fs::remove(target);
            EXPECT_TRUE(fs::is_empty(folder)) << "a temporary file is left";
        }
    }
}

// A name whose folder is not there, or is a file, is refused with that reason: never written
// into the current folder (where a file of the same name stays as it was).
TEST(ReplacingFile, AFolderThatIsNotThereOrIsNoFolderIsRefusedWithThatReason) {
    testsupport::ScratchDir scratch;
    const fs::path folder = scratch.path();
    const fs::path current = fs::current_path();
    fs::current_path(folder);
    std::ofstream("out.vue") << "precious\n";
    std::ofstream("model.faces") << "model\n";
    struct Case {
        const char* name;
        const char* said;
    };
    const Case cases[] = {
        {"typo/out.vue", "Error: Directory~\"typo\"~does not exist."},
        {"model.faces/out.vue", "Error: \"model.faces\"~is not a directory."},
        {"model.faces/sub/out.vue", "Error: \"model.faces/sub\"~is not a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outputFolderRefusal(c.name), c.said);
        ReplacingFile output;
        EXPECT_FALSE(output.open(c.name));
        EXPECT_EQ(output.folderRefusal(), c.said);
        EXPECT_EQ(output.refusalText(), c.said);
        EXPECT_NE(output.failureText().find(refusalAsReason(c.said)), std::string::npos) << output.failureText();
        EXPECT_EQ(refusalBeforeAsking(c.name), c.said);
        EXPECT_NE(getDirectoryPart(c.name), folder.string()) << "another folder handed back";
    }
    EXPECT_EQ(testsupport::readAll("out.vue"), "precious\n");
    EXPECT_EQ(testsupport::readAll("model.faces"), "model\n");
    // The ordinary write into a folder that is there.
    fs::create_directory("sub");
    EXPECT_EQ(outputFolderRefusal("sub/out.vue"), "");
    EXPECT_EQ(writeThrough("sub/out.vue", true, "view\n"), "");
    EXPECT_EQ(testsupport::readAll("sub/out.vue"), "view\n");
    fs::current_path(current);
}
