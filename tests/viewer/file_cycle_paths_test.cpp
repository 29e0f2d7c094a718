// Path and file routines used by the file cycle and the loaders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch_dir.h"
#include "viewer/shell/file_utils.h"

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        startDir_ = fs::current_path();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(startDir_);
    }
    fs::path startDir_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

}  // namespace

TEST(Paths, KindsOfNames) {
    struct Case {
        const char* path;
        int fileType;
        int primaryType;
    };
    const Case cases[] = {
        {"m.faces", 38, 38},       {"m.ENC.FACES", 35, 38}, {"g.2grd", 1, 1},   {"g.3GRD", 6, 6},
        {"d.dat", 25, 25},         {"w.path", 69, 25},      {"p.pdat", 71, 25}, {"l.dlist", 29, 25},
        {"v.vue", 106, 25},        {"s.script", 80, 25},    {"a.ann", 14, 25},  {"noext", 0, 25},
        {"x.unsliced.faces", 38, 38}, {"i.imreg", 53, 25},  {"t.tiff", 93, 25}, {"dir.dat/x", 0, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFileType(c.path), c.fileType) << "getFileType(" << c.path << ")";
        EXPECT_EQ(getPrimaryType(c.path), c.primaryType) << "getPrimaryType(" << c.path << ")";
    }
    EXPECT_EQ(getPrimaryType(nullptr), 0);
    EXPECT_EQ(getFileType(nullptr), 0);
    EXPECT_STREQ(getVueExtension(1), ".2gvue");
    EXPECT_STREQ(getVueExtension(6), ".3gvue");
    EXPECT_STREQ(getVueExtension(25), ".dvue");
    EXPECT_STREQ(getVueExtension(38), ".vue");
    EXPECT_EQ(hasExtension("*.dat", "A.DAT"), 1);
    EXPECT_EQ(hasExtension("*.dat", "dat"), 0);
}

TEST(Paths, BaseNameAcceptsBothSeparators) {
    EXPECT_STREQ(getBaseName("a\\b/c.dat"), "c.dat");
    EXPECT_STREQ(getBaseName("a/b\\c.dat"), "b\\c.dat") << "'/' is looked for first";
    EXPECT_STREQ(getBaseName("C:\\data\\m.faces"), "m.faces");
    EXPECT_STREQ(getBaseName("plain.dat"), "plain.dat");
    EXPECT_STREQ(getBaseName("dir/"), "");
    EXPECT_STREQ(getBaseName(static_cast<const char*>(nullptr)), "");
}

TEST_F(PathsTest, DirectoriesAndIdentity) {
    fs::create_directories(dir_ / "data" / "sub");
    std::ofstream(dir_ / "data" / "A.dat") << "1\n";
    std::ofstream(dir_ / "data" / "a.dat") << "2\n";
    EXPECT_EQ(getAbsoluteDirectory(nullptr, "data"), (dir_ / "data").string());
    EXPECT_EQ(getAbsoluteDirectory((dir_ / "data").c_str(), "sub/.."), (dir_ / "data").string());
    EXPECT_EQ(getAbsoluteDirectory(nullptr, "missing"), "");
    EXPECT_EQ(getDirectoryPart("data/sub/x.dat"), (dir_ / "data" / "sub").string());
    EXPECT_EQ(getDirectoryPart("x.dat"), dir_.string());
    EXPECT_EQ(getDirectoryPart("data\\x.dat"), (dir_ / "data").string()) << "a backslash separates too";
    // A folder that is not there, or is a file, is never the current one.
    EXPECT_EQ(getDirectoryPart("typo/x.dat"), (dir_ / "typo").string());
    EXPECT_EQ(getDirectoryPart("data/A.dat/x.dat"), (dir_ / "data" / "A.dat").string());
    EXPECT_EQ(joinPath("data/", "q/r.dat"), (dir_ / "data" / "r.dat").string());
    EXPECT_EQ(joinPath("/", "r.dat"), "/r.dat");

    EXPECT_EQ(isSamePath("data/A.dat", "./data/sub/../A.dat"), 1);
    EXPECT_EQ(isSamePath("data/A.dat", "data/a.dat"), 0) << "case-sensitive names";
    EXPECT_EQ(isSamePath("/gone/a.dat", "a.dat"), 0) << "a missing directory is not the current one";
    EXPECT_EQ(isSamePath("data/a.dat", nullptr), 0);
    EXPECT_EQ(isSameDirectory("data", "data/sub/.."), 1);
    EXPECT_EQ(isSameDirectory("data", "data/sub"), 0);
}

TEST_F(PathsTest, SamePathKnowsAFileByItsIdentityAndAMissingOneByItsDirectory) {
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    std::ofstream(dir_ / "base.dat") << "1\n";
    std::ofstream(dir_ / "Base.dat") << "2\n";
    fs::create_symlink("base.dat", dir_ / "lnk.dat");
    fs::create_hard_link(dir_ / "base.dat", dir_ / "hard.dat");
    fs::create_directory_symlink(".", dir_ / "alias");
    fs::create_directory_symlink("a", dir_ / "toA");
    std::ofstream(dir_ / "a" / "d.dat") << "3\n";
    const struct {
        const char* first;
        const char* second;
        int same;
    } cases[] = {
        {"base.dat", "lnk.dat", 1},
        {"base.dat", "hard.dat", 1},
        {"base.dat", "alias/base.dat", 1},
        {"base.dat", "alias/alias/lnk.dat", 1},
        {"base.dat", "Base.dat", 0},
        {"base.dat", "BASE.dat", 0},
        // Missing files: one name in one directory, however the directory is reached.
        {"new.dat", "alias/new.dat", 1},
        {"a/new.dat", "toA/new.dat", 1},
        {"new.dat", "New.dat", 0},
        {"a/new.dat", "b/new.dat", 0},
        // Only one of them exists: two files.
        {"a/d.dat", "b/d.dat", 0},
        {"b/d.dat", "toA/d.dat", 0},
        {"a/d.dat", "toA/d.dat", 1},
        {"base.dat", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSamePath(c.first, c.second), c.same) << c.first << " against " << c.second;
        EXPECT_EQ(isSamePath(c.second, c.first), c.same) << c.second << " against " << c.first;
    }
}

// A link whose target is missing stands for that target (a write through it creates it),
// link after link and through a relative target read from the link's own directory.
TEST_F(PathsTest, SamePathJudgesADanglingLinkByWhereItPoints) {
    fs::create_directories(dir_ / "a");
    fs::create_symlink("gone.dat", dir_ / "dl.dat");
    fs::create_symlink("dl.dat", dir_ / "dl2.dat");
    fs::create_symlink("../gone.dat", dir_ / "a" / "up.dat");
    fs::create_symlink("a/gone.dat", dir_ / "elsewhere.dat");
    fs::create_symlink("loop2.dat", dir_ / "loop1.dat");
    fs::create_symlink("loop1.dat", dir_ / "loop2.dat");
    const struct {
        const char* first;
        const char* second;
        int same;
    } cases[] = {
        {"gone.dat", "dl.dat", 1},
        {"gone.dat", "dl2.dat", 1},
        {"gone.dat", "a/up.dat", 1},
        {"dl.dat", "a/up.dat", 1},
        {"gone.dat", "elsewhere.dat", 0},
        {"a/gone.dat", "elsewhere.dat", 1},
        {"dl.dat", "elsewhere.dat", 0},
        {"Gone.dat", "dl.dat", 0},
        // A loop of links reaches nothing: it stands for itself.
        {"loop1.dat", "loop1.dat", 1},
        {"loop1.dat", "gone.dat", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSamePath(c.first, c.second), c.same) << c.first << " against " << c.second;
        EXPECT_EQ(isSamePath(c.second, c.first), c.same) << c.second << " against " << c.first;
    }
}

TEST_F(PathsTest, AShownNameTellsAFileFromItsNamesakeInTheCurrentDirectory) {
    fs::create_directories(dir_ / "sub");
    fs::create_directories(dir_ / "other");
    std::ofstream(dir_ / "base.dat") << "1\n";
    std::ofstream(dir_ / "sub" / "base.dat") << "2\n";
    std::ofstream(dir_ / "sub" / "alone.dat") << "3\n";
    std::ofstream(dir_ / "other" / "base.dat") << "4\n";
    EXPECT_EQ(nameToShow("base.dat"), "base.dat");
    EXPECT_EQ(nameToShow((dir_ / "base.dat").c_str()), "base.dat");
    EXPECT_EQ(nameToShow("sub/alone.dat"), "alone.dat") << "no namesake here";
    EXPECT_EQ(nameToShow("missing/x.dat"), "x.dat");
    EXPECT_EQ(nameToShow("sub/base.dat"), "sub/base.dat");
    EXPECT_EQ(nameToShow((dir_ / "sub" / "base.dat").c_str()), "sub/base.dat");
    // Not beneath the current directory: the whole path.
    fs::current_path(dir_ / "other");
    EXPECT_EQ(nameToShow("../base.dat"), (dir_ / "base.dat").string());
    EXPECT_EQ(nameToShow("base.dat"), "base.dat");
    EXPECT_EQ(nameToShow(nullptr), "");
}

// The writer of vue files, screen annotation and help text writes over a file with a second
// name (a hard link) in place: both names, reached directly or through a symbolic link, stay
// one file and show the new text, which keeps the file's permission bits; nothing else is
// left in the directory.
TEST_F(PathsTest, WritingOverAFileWithASecondNameKeepsBothNamesOnTheNewText) {
    const struct {
        const char* what;
        bool throughLink;
    } cases[] = {{"the file by its own name", false}, {"the file through a symbolic link", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory("case");
        std::ofstream("case/view.vue") << "old text, longer than the new one\n";
        fs::permissions("case/view.vue", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::create_hard_link("case/view.vue", "case/second.vue");
        if (c.throughLink) fs::create_symlink("view.vue", "case/link.vue");
        const char* written = c.throughLink ? "case/link.vue" : "case/view.vue";
        ASSERT_EQ(writeFileReplacing(written, "new text\n"), 1);
        EXPECT_TRUE(fs::equivalent("case/view.vue", "case/second.vue")) << "the two names must stay one file";
        for (const char* name : {"case/view.vue", "case/second.vue"}) {
            std::ifstream in(name, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "new text\n") << name;
        }
        EXPECT_EQ(fs::hard_link_count("case/view.vue"), 2u);
        EXPECT_EQ(fs::status("case/view.vue").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        if (c.throughLink) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status("case/link.vue")));
        }
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator("case")) {
            (void)entry;
            ++count;
        }
        EXPECT_EQ(count, c.throughLink ? 3u : 2u) << "no temporary file is left behind";
        fs::remove_all("case");
    }
}

// A finished file moved over a file with a second name (a hard link) is written into it:
// both names stay one file and show the new content, the file keeps its permission bits and
// the finished file is gone. A move that cannot read the finished file leaves both names on
// the old content. A symbolic link as the destination is itself replaced by the file, as a
// rename does: the file it named and that file's second name keep the old content. A file
// made anew (in place of the link, or at a name not there yet) has the mode a new file gets,
// not the finished file's private one.
TEST_F(PathsTest, MovingOverAFileWithASecondNameKeepsBothNamesOnTheNewContent) {
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const fs::perms created = static_cast<fs::perms>(0666 & ~mask);
    enum class To { File, Link, NewName };
    const struct {
        const char* what;
        bool finished;  // the finished file is there
        To to;
        int result;
        const char* expected;  // what view.vue and second.vue hold afterwards
    } cases[] = {
        {"over the file itself", true, To::File, 1, "new text\n"},
        {"without a finished file", false, To::File, 0, "old text, longer than the new one\n"},
        {"over a symbolic link to the file", true, To::Link, 1, "old text, longer than the new one\n"},
        {"onto a name not there yet", true, To::NewName, 1, "old text, longer than the new one\n"},
    };
    auto readText = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory("case");
        std::ofstream("case/view.vue") << "old text, longer than the new one\n";
        fs::permissions("case/view.vue", mode);
        fs::create_hard_link("case/view.vue", "case/second.vue");
        if (c.finished) {
            // Made private, as the program's finished files are.
            std::ofstream("case/view.vue.tmp") << "new text\n";
            fs::permissions("case/view.vue.tmp", fs::perms::owner_read | fs::perms::owner_write);
        }
        if (c.to == To::Link) fs::create_symlink("view.vue", "case/link.vue");
        const char* destination = c.to == To::Link ? "case/link.vue" : c.to == To::NewName ? "case/new.vue" : "case/view.vue";
        EXPECT_EQ(moveFileReplacing("case/view.vue.tmp", destination), c.result);
        EXPECT_TRUE(fs::equivalent("case/view.vue", "case/second.vue")) << "the two names must stay one file";
        EXPECT_EQ(fs::hard_link_count("case/view.vue"), 2u);
        EXPECT_EQ(readText("case/view.vue"), c.expected);
        EXPECT_EQ(readText("case/second.vue"), c.expected);
        EXPECT_EQ(fs::status("case/view.vue").permissions() & fs::perms::all, mode);
        EXPECT_FALSE(fs::exists("case/view.vue.tmp")) << "the finished file is moved, not copied";
        if (c.to != To::File) {
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(destination))) << "the link is replaced by the file";
            EXPECT_EQ(readText(destination), "new text\n");
            EXPECT_EQ(fs::status(destination).permissions() & fs::perms::all, created)
                << "the mode a new file gets, under the file-creation mask";
        }
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator("case")) {
            (void)entry;
            ++count;
        }
        EXPECT_EQ(count, c.to != To::File ? 3u : 2u) << "no temporary file is left behind";
        fs::remove_all("case");
    }
}

TEST_F(PathsTest, FilesMovesAndWrites) {
    EXPECT_EQ(isWritableDirectory(dir_.c_str()), 1);
    EXPECT_TRUE(fs::is_empty(dir_)) << "the probe file is removed";
    EXPECT_EQ(isWritableDirectory("missing"), 0);
    EXPECT_EQ(fs::current_path(), dir_);

    std::ofstream("from.txt") << "new\n";
    std::ofstream("to.txt") << "old\n";
    EXPECT_EQ(moveFileReplacing("from.txt", "to.txt"), 1);
    EXPECT_FALSE(fs::exists("from.txt"));
    std::ifstream moved("to.txt");
    std::string line;
    std::getline(moved, line);
    EXPECT_EQ(line, "new");
    EXPECT_EQ(moveFileReplacing("nothing.txt", "to.txt"), 0);

    std::time_t time = 0;
    EXPECT_EQ(getFileTime("to.txt", &time), 1);
    EXPECT_GT(time, 0);
    EXPECT_EQ(getFileTime("nothing.txt", &time), 0);

    EXPECT_EQ(writeFileReplacing("out.txt", "text\n"), 1);
    EXPECT_EQ(writeFileReplacing("no/dir/out.txt", "text\n"), 0);
    EXPECT_NE(lastWriteFailure().find("no/dir/out.txt"), std::string::npos) << lastWriteFailure();
    // A later failure says its own reason, not the one before it.
    EXPECT_EQ(writeFileReplacing("", "text\n"), 0);
    EXPECT_EQ(lastWriteFailure().find("no/dir"), std::string::npos) << lastWriteFailure();
    EXPECT_FALSE(lastWriteFailure().empty());
    EXPECT_EQ(copyOpenFileReplacing(nullptr, "gone.txt", "out.txt"), 0);
    EXPECT_EQ(lastWriteFailure().find("without a name"), std::string::npos) << lastWriteFailure();
    EXPECT_NE(lastWriteFailure().find("out.txt"), std::string::npos) << lastWriteFailure();
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 2) << "no temporary file is left behind";

    fs::create_directories("tree/a/b");
    std::ofstream("tree/f.txt") << "x";
    std::ofstream("tree/g.txt") << "x";
    std::ofstream("tree/a/b/h.txt") << "x";
    EXPECT_EQ(removeDirFiles("tree"), 0) << "a subdirectory is left and reported";
    EXPECT_FALSE(fs::exists("tree/f.txt"));
    EXPECT_FALSE(fs::exists("tree/g.txt"));
    EXPECT_TRUE(fs::exists("tree/a/b/h.txt")) << "files in subdirectories are never touched";
    EXPECT_EQ(removeDir("tree"), 0);
    EXPECT_TRUE(fs::exists("tree"));
    fs::remove_all("tree/a");
    std::ofstream("tree/i.txt") << "x";
    EXPECT_EQ(removeDir("tree"), 1);
    EXPECT_FALSE(fs::exists("tree"));
    EXPECT_EQ(removeDir("tree"), 0);
}
