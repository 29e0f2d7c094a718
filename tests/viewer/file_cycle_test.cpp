// The file cycle: the list itself, quoted groups, the command line and list files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/messages.h"

namespace fs = std::filesystem;

namespace {

// Runs buildFileCycle and the calls around it inside a scratch directory that is made the current
// one, since names on the command line and in list files are looked up from there. A test creates
// its files with touch, passes words through build, and then reads the result from the globals
// gFileCycleList, gFileCycle, gScriptName and gVueOptionList and from the notices. Because the
// current directory and the list belong to the whole process, TearDown goes back to the start
// directory and frees the list. The tests of the list class and of group splitting need none of
// this and run without the fixture.
class FileCycleTest : public ::testing::Test {
protected:
    // The path is made canonical because entries() strips it as a text prefix: a symbolic link in
    // the scratch path would otherwise keep the prefix from matching. gCurrentDir is set by hand,
    // as fs::current_path does not touch it.
    void SetUp() override {
        startDir_ = fs::current_path();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        fs::current_path(dir_);
        gCurrentDir = dir_.string();
    }
    // gFileCycle points at an entry of the list, so it is cleared together with the list and not
    // left pointing at a freed one. Deleting a null list does nothing, which covers tests that
    // build none.
    void TearDown() override {
        fs::current_path(startDir_);
        delete gFileCycleList;
        gFileCycleList = nullptr;
        gFileCycle = nullptr;
    }

    // A bare name such as "a.faces" has an empty parent path, so the path is made absolute before
    // its directory is created. The content is no real model: these tests depend on a file being
    // there and readable, not on what it holds.
    void touch(const fs::path& path) {
        fs::create_directories(fs::absolute(path).parent_path());
        std::ofstream(path) << "x\n";
    }

    // Puts a program name in front, as argv[0], and returns the script flag that buildFileCycle
    // sets. The pointers in argv lead into the strings of words, so words must be complete before
    // the first pointer is taken, and argv is valid only until the return.
    bool build(std::vector<std::string> words) {
        words.insert(words.begin(), "quarry");
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        bool script = false;
        buildFileCycle(static_cast<int>(words.size()), argv.data(), script);
        return script;
    }

    // "name@directory" for each entry, for compact expectations.
    std::vector<std::string> entries() {
        std::vector<std::string> result;
        for (int i = 0; i < gFileCycleList->count(); ++i) {
            FileCycle* entry = gFileCycleList->entryAt(i);
            std::string directory = entry->directory();
            // Shortens a directory below the scratch directory: dir_ itself becomes "." and dir_ +
            // "/sub" becomes "./sub". A search limited to position 0 is a test for a prefix; other
            // directories stay as they are.
            if (directory.rfind(dir_.string(), 0) == 0) directory = "." + directory.substr(dir_.string().size());
            result.push_back(entry->modelFile() + "@" + directory);
        }
        return result;
    }

    fs::path startDir_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

}  // namespace

// A plain entry becomes the holder of an empty list through makeList, which comes before the first
// append. With no entries, both lookups answer null instead of failing.
TEST(FileCycleList, AppendFindIndexAndRemove) {
    FileCycle list;
    list.makeList();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.entryAt(0), nullptr);
    EXPECT_EQ(list.nextInCycle(nullptr), nullptr);

    FileCycle* a = new FileCycle("a.faces", "/data");
    FileCycle* b = new FileCycle("b.3grd", "/data");
    FileCycle* c = new FileCycle("c.dat", "/other");
    list.append(a);
    list.append(b);
    list.append(c);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.entryAt(0), a);
    EXPECT_EQ(list.entryAt(2), c);
    EXPECT_EQ(list.entryAt(3), nullptr);
    EXPECT_EQ(list.entryAt(-1), nullptr);
    EXPECT_EQ(list.indexOf(b), 1);
    EXPECT_EQ(a->holder(), &list);

    // It has the same name and directory as a but was never appended, so indexOf and remove have
    // to go by the entry's address, while find goes by name and directory.
    FileCycle foreign("a.faces", "/data");
    EXPECT_EQ(list.indexOf(&foreign), -1) << "an entry of no list";
    EXPECT_EQ(list.find("a.faces", "/data"), a);
    EXPECT_EQ(list.find("A.faces", "/data"), nullptr) << "file names are case-sensitive";
    EXPECT_EQ(list.find("a.faces", nullptr), nullptr);

    // From index 2, the last of three, the next entry is index 0, and from index 0 the previous
    // one is index 2.
    EXPECT_EQ(list.nextInCycle(c), a) << "cycling wraps from the last to the first";
    EXPECT_EQ(list.previousInCycle(a), c);
    EXPECT_EQ(list.nextInCycle(a), b);

    EXPECT_TRUE(list.remove(b));
    EXPECT_FALSE(list.remove(&foreign));
    EXPECT_EQ(list.count(), 2);
    // With b gone from the middle, a and c must be neighbours in both directions.
    EXPECT_EQ(list.nextInCycle(a), c);
    EXPECT_EQ(list.previousInCycle(c), a);
    EXPECT_TRUE(list.remove(a));
    EXPECT_TRUE(list.remove(c));
    EXPECT_EQ(list.count(), 0);
    list.append(new FileCycle("d.faces", "/data"));
    EXPECT_EQ(list.count(), 1) << "an emptied list takes entries again";
}

TEST(FileCycleList, EntryTypesPathsAndVueFile) {
    // Two codes are derived from the name and can differ, 35 and 38 here, while "grid.2grd" has 1
    // for both. Setting another model file has to derive both again.
    FileCycle entry("model.ENC.FACES", "/data");
    EXPECT_EQ(entry.fileType(), 35);
    EXPECT_EQ(entry.primaryType(), 38);
    EXPECT_EQ(entry.fullPath(), "/data/model.ENC.FACES");
    // A null directory keeps the one already set, so the full path stays under /data.
    entry.setModelFile("grid.2grd", nullptr);
    EXPECT_EQ(entry.fileType(), 1);
    EXPECT_EQ(entry.primaryType(), 1);
    EXPECT_EQ(entry.fullPath(), "/data/grid.2grd");
    // The slash that ends the directory must not be doubled in the full path.
    entry.setModelFile("wells.path", "/wells/");
    EXPECT_EQ(entry.fileType(), 69);
    EXPECT_EQ(entry.primaryType(), 25);
    EXPECT_EQ(entry.fullPath(), "/wells/wells.path");
    // Unlike setModelFile above, there is no earlier vue directory to keep, and the model's own
    // directory is not used in its place.
    entry.setVueFile("wells.dvue", nullptr);
    EXPECT_EQ(entry.vuePath(), "") << "no directory: nothing";
    entry.setVueFile("wells.dvue", "/views");
    EXPECT_EQ(entry.vuePath(), "/views/wells.dvue");
}

TEST(FileCycleGroups, SplitsQuotedGroups) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Blanks and tabs separate names outside quotes and belong to the name inside them. A quote
    // left open runs to the end of the text, and an empty pair of quotes gives no name at all.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a.faces", {"a.faces"}},
        {"a.faces b.dat\tc.ann", {"a.faces", "b.dat", "c.ann"}},
        {"a.faces 'my data.dat'", {"a.faces", "my data.dat"}},
        {"  'x y.faces'   z.dat  ", {"x y.faces", "z.dat"}},
        {"a.faces 'open ended.dat", {"a.faces", "open ended.dat"}},
        {"a.faces ''", {"a.faces"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitQuotedGroup(c.text), c.names) << "group \"" << c.text << "\"";
    }
    // At 1001 characters the name is one over the limit. It is dropped with a message on stderr,
    // and the names before and after it must still come through.
    std::string tooLong = "a.faces " + std::string(1001, 'n') + " b.dat";
    testing::internal::CaptureStderr();
    EXPECT_EQ(splitQuotedGroup(tooLong.c_str()), (std::vector<std::string>{"a.faces", "b.dat"}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("longer than 1000"), std::string::npos);
}

TEST_F(FileCycleTest, BuildsEntriesFromArgumentsAndVueFiles) {
    touch("a.faces");
    touch("b.3grd");
    touch("sub/c.2grd");
    // A vue file goes to the model before it if the kinds fit. The words after "-v", "-symbolFile"
    // and "-vo" belong to those options: a.faces exists, so if "-vo" did not take it, it would
    // appear as a fourth entry.
    bool script = build({"a.faces", "a.vue", "missing.faces", "b.3grd", "b.vue", "sub/c.2grd", "sub/c.2gvue",
                         "-v", "azimuth 30", "-symbolFile", "x.faces", "-vo", "a.faces", "notes.txt"});
    EXPECT_FALSE(script);
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.faces@.", "b.3grd@.", "c.2grd@./sub"}));
    EXPECT_EQ(gFileCycleList->entryAt(0)->vuePath(), dir_.string() + "/a.vue");
    EXPECT_EQ(gFileCycleList->entryAt(1)->vuePath(), "") << "b.vue does not belong to a 3D grid";
    EXPECT_EQ(gFileCycleList->entryAt(2)->vuePath(), dir_.string() + "/sub/c.2gvue");
    EXPECT_EQ(gFileCycle, gFileCycleList->entryAt(0));
    ASSERT_EQ(gVueOptionList.size(), 1u);
    EXPECT_EQ(gVueOptionList[0].keyword, "azimuth");
}

TEST_F(FileCycleTest, QuotedGroupGivesSecondaryFilesWithoutRepeats) {
    touch("a.faces");
    touch("my data.dat");
    // The first name of a group is the model, the rest are its secondary files. The second b.dat,
    // the model's own name and "./b.dat" are recognised as repeats, leaving one b.dat. Neither
    // b.dat nor c.ann exists on disk, so a secondary file is listed without that check. Both
    // groups start with a.faces and still make two entries.
    build({"a.faces b.dat b.dat a.faces ./b.dat", "a.vue", "a.faces 'my data.dat' c.ann"});
    ASSERT_EQ(gFileCycleList->count(), 2);
    EXPECT_EQ(gFileCycleList->entryAt(0)->secondaryFiles(), (std::vector<std::string>{"b.dat"}));
    EXPECT_EQ(gFileCycleList->entryAt(0)->vuePath(), dir_.string() + "/a.vue");
    EXPECT_EQ(gFileCycleList->entryAt(1)->secondaryFiles(), (std::vector<std::string>{"my data.dat", "c.ann"}));
}

// An argument that names a file, blanks and all, is that one file (the shell's own quoting);
// one that names none is a group, and when that is of no known kind the notice names the
// whole argument.
TEST_F(FileCycleTest, AWholeArgumentThatNamesAFileIsThatFile) {
    touch("my models/a model.faces");
    touch("a.faces");
    touch("demo 2/demo.script");
    testing::internal::CaptureStderr();
    // The first and last words name existing files and stay whole in spite of their blanks. The
    // second names no file as a whole, so it is split at its blanks and quotes into a model and
    // two secondary files.
    const bool script = build({"my models/a model.faces", "a.faces 'my models/a model.faces' c.ann",
                               "my notes.txt", "demo 2/demo.script"});
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(script);
    EXPECT_EQ(gScriptName, "demo 2/demo.script");
    EXPECT_EQ(entries(), (std::vector<std::string>{"a model.faces@./my models", "a.faces@."}));
    EXPECT_EQ(gFileCycleList->entryAt(1)->secondaryFiles(),
              (std::vector<std::string>{"my models/a model.faces", "c.ann"}));
    EXPECT_EQ(takeFileCycleNotices(), std::vector<std::string>{"Of no known kind,~ignored: \"my notes.txt\""});
}

TEST_F(FileCycleTest, ReadsListFileWithCommentAndMissingFile) {
    touch("x.faces");
    touch("y.2grd");
    touch("models/w.dat");
    // The first line is all comment, and the second gives two names before its "#". The file w.dat
    // exists only in models/, so it is found only if the list file's own directory is searched
    // too.
    std::ofstream("models/set.dlist") << "# models of the test\nx.faces  y.2grd # trailing words\n"
                                         "z.faces\nw.dat\n";
    // x.faces and y.2grd are found from the current directory, w.dat beside the list file.
    ASSERT_EQ(mkfifo("pipe.faces", 0600), 0);
    // A blocking open of a pipe for reading waits until somebody writes to it. Nobody does here,
    // so a check that opened pipe.faces that way would hang the test.
    testing::internal::CaptureStderr();
    build({"models/set.dlist", "missing.faces", "pipe.faces"});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(entries(), (std::vector<std::string>{"x.faces@.", "y.2grd@.", "w.dat@./models"}));
    EXPECT_EQ(gFileCycle, gFileCycleList->entryAt(0));
    // Left out without a box, but the terminal says which files they were, and why.
    EXPECT_NE(err.find("cannot read model file z.faces: No such file or directory"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot read model file missing.faces: No such file or directory"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot read model file pipe.faces: it is a pipe"), std::string::npos) << err;
    EXPECT_FALSE(gMessageSlots[2].filled);
}

TEST_F(FileCycleTest, UnreadableListFileIsReported) {
    testing::internal::CaptureStderr();
    build({"gone.dlist"});
    std::string err = testing::internal::GetCapturedStderr();
    // The list holder exists but is empty, and with no first entry gFileCycle stays null.
    EXPECT_EQ(gFileCycleList->count(), 0);
    EXPECT_EQ(gFileCycle, nullptr);
    EXPECT_NE(err.find("gone.dlist"), std::string::npos) << err;
    // The start-up shows it beside the file choice.
    EXPECT_EQ(takeFileCycleNotices(), std::vector<std::string>{"Unable to open~\"gone.dlist\""});
    EXPECT_TRUE(takeFileCycleNotices().empty()) << "taken once";
}

TEST_F(FileCycleTest, ScriptFileIsKeptByName) {
    // No run.script is created, so a script is accepted by its name alone. The build without
    // arguments that follows must also clear the name kept from this one.
    EXPECT_TRUE(build({"run.script"}));
    EXPECT_EQ(gScriptName, "run.script");
    EXPECT_FALSE(build({}));
    EXPECT_EQ(gScriptName, "");
    EXPECT_NE(gFileCycleList, nullptr) << "the holder exists even without arguments";
}

TEST_F(FileCycleTest, DirectoryChooserWalksSubdirectories) {
    fs::create_directories(dir_ / "b" / "inner");
    fs::create_directories(dir_ / "a");
    touch("file.dat");
    // The parent directory comes first, then the subdirectories in order of name. The plain file
    // file.dat is left out.
    std::vector<std::string> names = listSubdirectories();
    EXPECT_EQ(names, (std::vector<std::string>{dir_.string() + "/..", dir_.string() + "/a", dir_.string() + "/b"}));
    std::vector<DirectoryRow> rows = buildDirectoryRows(names);
    // Three directories with keys counted from 1, then the separator and the Done row, whose
    // negative keys cannot be mistaken for a directory.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2].key, 3);
    EXPECT_EQ(rows[3].label, "---");
    EXPECT_EQ(rows[3].key, -100);
    EXPECT_EQ(rows[4].label, "Done");
    EXPECT_EQ(rows[4].key, -101);

    // Choose "b", then "inner" (row 2 inside b: "..", "inner"), then Done.
    std::vector<int> answers = {3, 2, kDirectoryDoneKey};
    size_t next = 0;
    // One answer is used up for each pop-up. Done has to end the loop at the third, because a
    // fourth call would read past the end of answers.
    std::string chosen = chooseDirectory(
        [&](const std::vector<DirectoryRow>&) { return answers[next++]; }, [] {});
    EXPECT_EQ(chosen, (dir_ / "b" / "inner").string());
    // Choosing a directory also moves the process into it, so the next pop-up lists from there.
    EXPECT_EQ(fs::current_path(), dir_ / "b" / "inner");

    // A dismissed pop-up ends the loop with nothing chosen.
    EXPECT_EQ(chooseDirectory([](const std::vector<DirectoryRow>&) { return -1; }, [] {}), "");
}
