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
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>

#include "data/paths.h"
#include "data/replacing_file.h"
#include "platform/private_directory.h"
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

// Between the look at open and the rename at commit, another user who may write the folder
// puts something at the name: a pipe, a link to a file outside, another file. The name is
// looked at again just before the rename: nothing is renamed over what was put there, which
// stays as it is, and the failure says so; no temporary file is left. With nothing changed,
// the same write goes through.
TEST(ReplacingFile, WhatIsPutAtTheNameBeforeTheRenameIsNotReplaced) {
    struct Case {
        const char* what;
        bool fileBefore;                       // a file of the user's stands at the name at open
        void (*put)(const fs::path& folder);   // puts something at folder/out after the open
    };
    const Case cases[] = {
        {"a pipe where nothing was", false,
         [](const fs::path& f) { ASSERT_EQ(::mkfifo((f / "out").c_str(), 0644), 0); }},
        {"a link where nothing was", false, [](const fs::path& f) { fs::create_symlink(f / "outside", f / "out"); }},
        {"a file where nothing was", false, [](const fs::path& f) { std::ofstream(f / "out") << "theirs\n"; }},
        {"a pipe in the file's place", true,
         [](const fs::path& f) {
             fs::remove(f / "out");
             ASSERT_EQ(::mkfifo((f / "out").c_str(), 0644), 0);
         }},
        {"a link in the file's place", true,
         [](const fs::path& f) {
             fs::remove(f / "out");
             fs::create_symlink(f / "outside", f / "out");
         }},
    };
    for (const Case& c : cases) {
        for (bool follow : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (follow ? ", followed" : ", replaced"));
            testsupport::ScratchDir scratch;
            const fs::path folder = scratch.path();
            std::ofstream(folder / "outside") << "outside\n";
            if (c.fileBefore) std::ofstream(folder / "out") << "old\n";
            ReplacingOptions options;
            options.followOwnLinks = follow;
            ReplacingFile output;
            ASSERT_TRUE(output.open((folder / "out").string(), options)) << output.failureText();
            std::fputs("new\n", output.file());
            c.put(folder);
            const Node put = nodeAt(folder / "out");
            EXPECT_FALSE(output.commit()) << "renamed over what was put at the name";
            EXPECT_NE(output.failureText().find("was changed while it was written"), std::string::npos)
                << output.failureText();
            const Node after = nodeAt(folder / "out");
            EXPECT_EQ(after.type, put.type);
            EXPECT_EQ(after.inode, put.inode);
            EXPECT_EQ(after.link, put.link);
            EXPECT_EQ(testsupport::readAll(folder / "outside"), "outside\n");
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == "out" || name == "outside") << "left: " << name;
            }
        }
    }
    // Nothing changed: written.
    testsupport::ScratchDir scratch;
    const fs::path folder = scratch.path();
    for (const char* text : {"first\n", "second\n"}) {
        ReplacingFile output;
        ASSERT_TRUE(output.open((folder / "out").string()));
        std::fputs(text, output.file());
        EXPECT_TRUE(output.commit()) << output.failureText();
        EXPECT_EQ(testsupport::readAll(folder / "out"), text);
    }
}

// The user's own link at a name (to the user's file elsewhere, or to no file yet) is written
// through only in a folder where no one else may rename the user's entries (the user's own
// 0755, a sticky 1777 one). In a folder its group may write and that is not sticky (a group
// project folder, 2775), another user may have moved the link onto the name: the name is
// written as a new file, the file the link named keeps its content, and the notice says so.
TEST(ReplacingFile, TheUsersLinkIsFollowedOnlyWhereNoOneElseMayMoveIt) {
    struct Case {
        mode_t mode;
        bool followed;
    };
    for (const Case c : {Case{0755, true}, Case{01777, true}, Case{02775, false}, Case{0777, false}}) {
        for (bool dangling : {false, true}) {
            SCOPED_TRACE(std::to_string(c.mode) + (dangling ? " to no file yet" : " to a file"));
            testsupport::ScratchDir scratch;
            const fs::path root = scratch.path(), shared = root / "shared", own = root / "own";
            fs::create_directories(shared);
            fs::create_directories(own);
            ASSERT_EQ(::chmod(shared.c_str(), c.mode), 0);
            if (!dangling) std::ofstream(own / "keep.vue") << "kept\n";
            fs::create_symlink(own / "keep.vue", shared / "out.vue");
            const OutputName looked = lookAtOutputName((shared / "out.vue").string());
            EXPECT_EQ(looked.linkNotFollowed, !c.followed);
            ReplacingFile output;
            ASSERT_TRUE(output.open((shared / "out.vue").string())) << output.failureText();
            std::fputs("new\n", output.file());
            ASSERT_TRUE(output.commit()) << output.failureText();
            if (c.followed) {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(shared / "out.vue"))) << "the link stays";
                EXPECT_EQ(testsupport::readAll(own / "keep.vue"), "new\n");
                EXPECT_TRUE(output.notice().empty()) << output.notice().text();
            } else {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared / "out.vue")));
                EXPECT_EQ(testsupport::readAll(shared / "out.vue"), "new\n");
                if (dangling)
                    EXPECT_FALSE(fs::exists(own / "keep.vue")) << "the link's target was made";
                else
                    EXPECT_EQ(testsupport::readAll(own / "keep.vue"), "kept\n");
                EXPECT_EQ(output.notice().text(),
                          (shared / "out.vue").string() +
                              " is a link, in a folder others may change: it is written as a new file, and the "
                              "file the link named keeps the old content");
                EXPECT_EQ(savedNoticeLines(output.notice()),
                          "~as a new file: the file its~link named keeps the old content.");
            }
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

// A name inside a folder held by its descriptor: the folder is renamed away and a link to
// another folder put at its path; the write still goes into the folder held, nothing reaches
// the linked folder, and what is said names the folder as it was named.
TEST(ReplacingFile, ANameInAHeldFolderIsWrittenThereWhateverIsPutAtTheFoldersPath) {
    testsupport::ScratchDir scratch;
    const fs::path root = scratch.path(), named = root / "sub", away = root / "sub.old", other = root / "views";
    fs::create_directories(named);
    fs::create_directories(other);
    std::ofstream(other / "out.vue") << "the user's other view\n";
    PlatformHeldFolder folder;
    ASSERT_TRUE(folder.hold(named.string())) << folder.failureText();
    fs::rename(named, away);
    fs::create_directory_symlink(other, named);

    ReplacingOptions options;
    options.plainTemporaryName = true;
    ReplacingFile output;
    ASSERT_TRUE(output.open(folder, "out.vue", options)) << output.failureText();
    EXPECT_EQ(output.shownPath(output.temporaryPath()), (named / "out.vue.tmp").string());
    std::fputs("azimuth 10\n", output.file());
    ASSERT_TRUE(output.commit()) << output.failureText();
    EXPECT_EQ(testsupport::readAll(away / "out.vue"), "azimuth 10\n");
    EXPECT_EQ(testsupport::readAll(other / "out.vue"), "the user's other view\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1);

    // A refusal names the file by the folder's name.
    ASSERT_EQ(::mkfifo((away / "pipe.vue").c_str(), 0644), 0);
    EXPECT_FALSE(output.open(folder, "pipe.vue", options));
    EXPECT_EQ(output.failedPath(), (named / "pipe.vue").string());
    EXPECT_EQ(output.failureText().find("/proc/"), std::string::npos) << output.failureText();
    // A name with a folder part is no name in the folder.
    EXPECT_FALSE(output.open(folder, "../views/out.vue", options));
    EXPECT_EQ(testsupport::readAll(other / "out.vue"), "the user's other view\n");
}
