// Colour tables and colour files: reading, writing, loading by kind, defaults and maker
// files, the palette, reversal and the background swap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "data/sv_error.h"

namespace fs = std::filesystem;

namespace {

// Exercises the colour code against real files in a temporary directory and against the program's
// global colour tables. Most tests write a short text file, hand it to the reader or the loader,
// and compare the status and the table with values worked out by hand; tables are first filled
// with a marker colour so that an entry written by mistake shows. The fixture clears the maker
// directory and the key mapping before and after a test, since both outlive it. The global colour
// tables are not put back by the fixture, so tests that compare against their old content copy it
// first. The later tests on built-in tables, palette, reversal and background need no files and
// run without the fixture, so they undo their own settings.
class ColorFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        // The random number in the name keeps two runs of the test program on one machine from
        // sharing a directory and deleting each other's files.
        dir_ = fs::temp_directory_path() / ("quarry-color-" + std::to_string(seed()));
        fs::create_directories(dir_);
        // Kept because a test may move into dir_ to check files looked up in the start directory.
        oldCwd_ = fs::current_path();
        setColorEtcDirectory(nullptr);
        setColorKeyMapping(ColorKeyMapping{});
    }
    void TearDown() override {
        // Step out of dir_ before deleting it: a process still standing in a removed directory has
        // no valid current path, and the next SetUp asks for it.
        fs::current_path(oldCwd_);
        // The overload with an error code does not throw for a file system error, so a failed
        // clean-up does not turn a passing test into a failing one.
        std::error_code error;
        fs::remove_all(dir_, error);
        setColorEtcDirectory(nullptr);
        setColorKeyMapping(ColorKeyMapping{});
    }
    std::string write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        // The stream is a temporary and dies at the end of this statement, which flushes and
        // closes the file; the returned path can be read at once. A file already there under the
        // name is replaced.
        std::ofstream(p) << text;
        return p.string();
    }
    // Takes the file as one string, line ends included, so that a test can compare exact layout. A
    // file that cannot be opened gives an empty string.
    static std::string slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<RgbColor> filled(int n, RgbColor c) { return std::vector<RgbColor>(n, c); }

    fs::path dir_;
    fs::path oldCwd_;
};

// Writes a colour as decimal components, such as "7,7,7", for use in failure messages.
std::string show(const RgbColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

// A component outside 0 to 255, or a number no int holds, is said with the file, the line and
// the value, and the file is not read (no entry cut into the range); the reading of the
// numbers is the one every reader of integers keeps ("7e" is 7, "3.5" no whole number).
TEST_F(ColorFileTest, OutOfRangeComponentsAreSaidWithFileAndLine) {
    const struct {
        const char* name;
        const char* text;
        const char* error;  // after "Colour file <path>, line "
    } cases[] = {
        {"a.pclr", "1 2 3\n255 300 4\n", "2: green 300 outside 0 to 255"},
        {"b.pclr", "# colours\n-5 0 0\n", "2: red -5 outside 0 to 255"},
        {"c.fclr", "0 0 99999999999\n", "1: blue 99999999999 above 2147483647"},
        {"d.tclr", "0 3.5 9\n", "1: green 3.5 not a whole number"},
        {"e.zclr", "9 1 2 3 40\n10 1 2 256 50\n", "2: blue 256 outside 0 to 255"},
        {"f.zclr", "9 1 2 3 -99999999999\n", "1: level -99999999999 below -2147483648"},
    };
    for (const auto& c : cases) {
        const std::string path = write(c.name, c.text);
        auto table = filled(64, {7, 7, 7});
        // A levels array is passed for the other extensions too, and it must keep its 5 just as
        // the table keeps its marker, also for the two ".zclr" cases.
        std::vector<int> levels(64, 5);
        // The error text outlives a call, so it is emptied here; otherwise a case that reported
        // nothing could pass or fail on the message of the case before it.
        clearErrors();
        EXPECT_EQ(3, readColorFile(path.c_str(), table.data(), levels.data(), 64)) << c.name;
        EXPECT_EQ("Colour file " + path + ", line " + c.error, std::string(getErrorText())) << c.name;
        EXPECT_EQ((RgbColor{7, 7, 7}), table[0]) << c.name << ": got " << show(table[0]);
        EXPECT_EQ(5, levels[0]) << c.name;
    }
    // The bounds themselves are colours, and letters after the digits are passed over.
    const std::string path = write("g.pclr", "255 0 7e\n");
    auto table = filled(64, {7, 7, 7});
    EXPECT_EQ(0, readColorFile(path.c_str(), table.data(), nullptr, 64));
    EXPECT_EQ((RgbColor{255, 0, 7}), table[0]) << "got " << show(table[0]);
    EXPECT_EQ((RgbColor{7, 7, 7}), table[1]) << "entries the file does not give keep their colour";
}

// The faulty line stands between two good ones, so both ways of going wrong would show: keeping
// the entries before it, or skipping it and going on. The same file then goes through the loader,
// which must pass on status 3 and leave the global table alone.
TEST_F(ColorFileTest, LineWithTwoNumbersGivesStatus3AndLeavesTableAlone) {
    std::string path = write("a.fclr", "1 2 3\n4 5\n6 7 8\n");
    auto table = filled(64, {9, 9, 9});
    EXPECT_EQ(3, readColorFile(path.c_str(), table.data(), nullptr, 64));
    EXPECT_EQ((RgbColor{9, 9, 9}), table[0]) << "a failing file must not write the first entry";

    // The loader takes the name by reference and may rewrite it, so it gets a copy and path stays
    // usable.
    std::string name = path;
    int status = -1;
    auto before = std::vector<RgbColor>(gFeatureColorTable, gFeatureColorTable + 64);
    loadColorFile(kColorKindFeature, name, gFeatureColorTable, 64, status);
    EXPECT_EQ(3, status);
    EXPECT_EQ(before, std::vector<RgbColor>(gFeatureColorTable, gFeatureColorTable + 64));
}

// For the Z kind a failed load still has one effect: the colours stay, but the 64 global levels
// become -1. This differs from readColorFile, which leaves the levels it was given untouched when
// a file is bad. The levels are set to 5 first so that the -1 can only come from the load.
TEST_F(ColorFileTest, ZKindParseFailureSetsLevelsToMinusOne) {
    std::string path = write("bad.zclr", " 9 1 2 3 40\n10 1 2\n");
    for (int& level : gZColorLevels) level = 5;
    auto before = std::vector<RgbColor>(gZColorTable, gZColorTable + 64);
    std::string name = path;
    int status = -1;
    loadColorFile(kColorKindZ, name, gZColorTable, 64, status);
    EXPECT_EQ(3, status);
    EXPECT_EQ(before, std::vector<RgbColor>(gZColorTable, gZColorTable + 64));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(-1, gZColorLevels[i]) << "level " << i;
}

TEST_F(ColorFileTest, ShortFileKeepsDefaultsAndLongFileIsCutAtTableSize) {
    std::string shortPath = write("short.fclr", "# two entries\n10 20 30\n# between\n40 50 60\n");
    std::vector<RgbColor> table(64, {1, 1, 1});
    std::string name = shortPath;
    int status = -1;
    loadColorFile(kColorKindFeature, name, table.data(), 64, status);
    ASSERT_EQ(0, status);
    EXPECT_EQ((RgbColor{10, 20, 30}), table[0]);
    EXPECT_EQ((RgbColor{40, 50, 60}), table[1]);
    // The table was filled with 1,1,1 before the load, so finding the built-in colours from entry
    // 2 on shows that the loader lays the defaults down under a short file. readColorFile by
    // itself would have left 1,1,1 there.
    const RgbColor* builtIn = getBuiltInColorTable(kColorKindFeature);
    for (int i = 2; i < 64; ++i) ASSERT_EQ(builtIn[i], table[i]) << "entry " << i << " should be the default";

    std::string text;
    // Seventy valid lines for a table of 64: line i gives red i, so the last entry must be 63,0,0
    // and the lines for 64 to 69 must be dropped without an error.
    for (int i = 0; i < 70; ++i) text += std::to_string(i) + " 0 0\n";
    text += "not numbers at all\n";  // after the table is full nothing more is read
    std::string longPath = write("long.fclr", text);
    EXPECT_EQ(0, readColorFile(longPath.c_str(), table.data(), nullptr, 64));
    EXPECT_EQ((RgbColor{63, 0, 0}), table[63]);
}

TEST_F(ColorFileTest, OnlyLinesStartingWithHashAreComments) {
    // The blank line takes up no entry: 1 2 3 becomes entry 0 and 4 5 6 becomes entry 1, although
    // a comment and an empty line stand between them. Words after the third number are passed
    // over.
    std::string good = write("c.pclr", "#a\n1 2 3\n#b\n\n4 5 6 trailing words\n");
    std::vector<RgbColor> table(64, {0, 0, 0});
    EXPECT_EQ(0, readColorFile(good.c_str(), table.data(), nullptr, 64));
    EXPECT_EQ((RgbColor{4, 5, 6}), table[1]);
    // The space before the hash makes this a data line, and as it holds no numbers the file is
    // refused with status 3.
    std::string bad = write("d.pclr", "1 2 3\n #not a comment\n");
    EXPECT_EQ(3, readColorFile(bad.c_str(), table.data(), nullptr, 64));
}

TEST_F(ColorFileTest, ZColorFileIndicesPickEntriesAndLevels) {
    // The first number of a line is the table index plus 9, so 9 fills entry 0, 10 fills entry 1
    // and 72 fills entry 63. The lines for 8 and 73 fall just outside the 64 entries and must be
    // skipped without failing the file.
    std::string path = write("z.zclr", " 8 9 9 9 99\n 9 1 2 3 100\n10 4 5 6 200\n72 7 8 9 300\n73 9 9 9 99\n");
    std::vector<RgbColor> table(64, {0, 0, 0});
    std::vector<int> levels(64, -7);
    EXPECT_EQ(0, readColorFile(path.c_str(), table.data(), levels.data(), 64));
    EXPECT_EQ((RgbColor{1, 2, 3}), table[0]);
    EXPECT_EQ((RgbColor{4, 5, 6}), table[1]);
    EXPECT_EQ((RgbColor{7, 8, 9}), table[63]);
    EXPECT_EQ((RgbColor{0, 0, 0}), table[2]);
    EXPECT_EQ(100, levels[0]);
    EXPECT_EQ(200, levels[1]);
    EXPECT_EQ(300, levels[63]);
    // No line gives index 11, so entry 2 keeps the values it had before the call, here level -7
    // and colour 0,0,0.
    EXPECT_EQ(-7, levels[2]);
}

TEST_F(ColorFileTest, RefusesWrongExtensionMissingFileAndOverlongLine) {
    std::vector<RgbColor> table(64, {3, 3, 3});
    std::string txt = write("colors.txt", "1 2 3\n");
    // The reader tells its refusals apart: 1 for an extension it does not know, 2 for a file it
    // cannot open, 3 for content it cannot accept. The content of "colors.txt" would be valid, so
    // the name alone decides.
    EXPECT_EQ(1, readColorFile(txt.c_str(), table.data(), nullptr, 64));
    EXPECT_EQ(2, readColorFile((dir_ / "missing.pclr").string().c_str(), table.data(), nullptr, 64));
    // The three numbers are good and the rest is blank, so the length of more than 400 characters
    // is the sole ground for status 3.
    std::string longLine = write("long.pclr", "1 2 3 " + std::string(400, ' ') + "\n");
    EXPECT_EQ(3, readColorFile(longLine.c_str(), table.data(), nullptr, 64));
    EXPECT_EQ((RgbColor{3, 3, 3}), table[0]);

    // The loader does not pass on the reader's difference between a wrong extension and a missing
    // file: both come out as status 2, and the caller's table is kept.
    for (const std::string& name : {txt, (dir_ / "missing.pclr").string()}) {
        std::string n = name;
        int status = -1;
        loadColorFile(kColorKindProperty, n, table.data(), 64, status);
        EXPECT_EQ(2, status) << name;
        EXPECT_EQ((RgbColor{3, 3, 3}), table[0]);
    }
}

TEST_F(ColorFileTest, HostileBytesNeverCrashOrCorrupt) {
    std::string junk;
    // A fixed seed makes the 5000 bytes the same in every run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>(random() & 0xFF));
    std::string path = write("junk.znclr", junk);
    std::vector<RgbColor> table(256, {5, 6, 7});
    int r = readColorFile(path.c_str(), table.data(), nullptr, 256);
    // Either result is acceptable, since random bytes might happen to begin with a comment sign or
    // digits. What counts is that the call returns, and that a refusal leaves the 256 entries as
    // they were.
    EXPECT_TRUE(r == 0 || r == 3) << "got " << r;
    if (r == 3) {
        for (const RgbColor& c : table) ASSERT_EQ((RgbColor{5, 6, 7}), c);
    }
    std::string huge = write("huge.fclr", "99999999999999999999 -99999999999999999999 5\n");
    // The junk file may have been accepted and have changed the table, so the comparison uses the
    // colour held now and not the marker.
    const RgbColor before = table[0];
    EXPECT_EQ(3, readColorFile(huge.c_str(), table.data(), nullptr, 64)) << "a number no int holds is no colour";
    EXPECT_EQ(before, table[0]);
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

TEST_F(ColorFileTest, WrittenFilesReadBackEntryForEntry) {
    std::vector<RgbColor> table(64);
    std::vector<int> levels(64);
    for (int i = 0; i < 64; ++i) {
        // The formulas keep the components within 0 to 255 (i * 4 ends at 252, 255 - i at 192) and
        // make neighbouring entries differ, so a shifted or swapped component would be noticed.
        // The levels run from -5 to 625, which covers a negative level.
        table[i] = {i * 4, 255 - i, (i * 37) % 256};
        levels[i] = i * 10 - 5;
    }
    std::string plain = (dir_ / "out.pclr").string();
    ASSERT_EQ(0, writeColorTable(plain.c_str(), table.data(), 64, nullptr));
    std::vector<RgbColor> back(64, {0, 0, 0});
    ASSERT_EQ(0, readColorFile(plain.c_str(), back.data(), nullptr, 64));
    EXPECT_EQ(table, back);

    std::string z = (dir_ / "out.zclr").string();
    ASSERT_EQ(0, writeColorTable(z.c_str(), table.data(), 64, levels.data()));
    std::string text = slurp(z);
    // Pins the exact start of the file. Entry 0 is 0,255,0 with level -5, and its index is written
    // as 9, the same offset the reader takes off again. The columns are padded on the left, so
    // changing their width breaks this line although the file would still read back.
    EXPECT_EQ(0u, text.find("# Version: 8.0\n\n 9    0  255    0    -5\n")) << text.substr(0, 60);
    std::vector<RgbColor> zBack(64, {0, 0, 0});
    std::vector<int> levelsBack(64, 0);
    ASSERT_EQ(0, readColorFile(z.c_str(), zBack.data(), levelsBack.data(), 64));
    EXPECT_EQ(table, zBack);
    EXPECT_EQ(levels, levelsBack);
    // A writer that goes through a temporary file must have removed or renamed it by the time it
    // returns.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp"))
            << "temporary file left behind: " << entry.path();
    }
}

// A failed write reports 1 and must not create the missing directory or a partial file on the way.
TEST_F(ColorFileTest, WriteToMissingDirectoryFailsAndLeavesNothing) {
    std::vector<RgbColor> table(64, {1, 2, 3});
    std::string path = (dir_ / "no-such-dir" / "x.pclr").string();
    EXPECT_EQ(1, writeColorTable(path.c_str(), table.data(), 64, nullptr));
    EXPECT_FALSE(fs::exists(path));
}

// A colour file written over an earlier one keeps what the user made of it: a symbolic link
// stays a link, and the file it names (in the same or another directory) gets the new
// colours; the file keeps its permission bits, and a file with a second name (a hard link)
// stays one file under both names.
TEST_F(ColorFileTest, WritingOverAFileKeepsItsLinkAndItsMode) {
    struct Case {
        const char* what;
        const char* targetDirectory;  // "" the plain file itself is written
        fs::perms mode;
        bool secondName = false;  // the file also has the name "other<n>.znclr" beside it
    };
    // The cases cover a plain file, a link beside its target, a link into another directory, and a
    // second hard name with and without a link, under differing modes. The modes are chosen so
    // that a file simply created anew would be likely to get other bits.
    const Case cases[] = {
        {"plain file of mode 0600", "", fs::perms::owner_read | fs::perms::owner_write},
        {"plain file of mode 0640", "", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
        {"link to a file of mode 0600 beside it", ".", fs::perms::owner_read | fs::perms::owner_write},
        {"link to a file of mode 0644 in another directory", "elsewhere",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
        {"plain file of mode 0640 with a second name", "",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, true},
        {"link to a file of mode 0600 with a second name", "elsewhere", fs::perms::owner_read | fs::perms::owner_write,
         true},
    };
    std::vector<RgbColor> table(256);
    for (int i = 0; i < 256; ++i) table[i] = {i, 255 - i, (i * 7) % 256};
    int n = 0;
    for (const Case& c : cases) {
        const fs::path link = dir_ / ("case" + std::to_string(n) + ".znclr");
        // For a plain file, link and target are the same path, and the comparison target != link
        // later decides whether the link checks apply.
        fs::path target = link;
        if (*c.targetDirectory != '\0') {
            fs::create_directories(dir_ / c.targetDirectory);
            target = dir_ / c.targetDirectory / ("target" + std::to_string(n) + ".znclr");
        }
        const fs::path other = dir_ / ("other" + std::to_string(n) + ".znclr");
        ++n;
        std::ofstream(target) << "1 2 3\n";
        // The mode is set after creation, because a new file's bits depend on the umask of the
        // process running the tests.
        fs::permissions(target, c.mode);
        if (target != link) fs::create_symlink(target, link);
        if (c.secondName) fs::create_hard_link(target, other);

        // The write goes through the link's name, while the checks below read the target. A writer
        // that renamed a new file onto the link would leave the target holding the old single
        // line.
        ASSERT_EQ(0, writeColorTable(link.c_str(), table.data(), 256, nullptr)) << c.what;
        if (target != link) {
            // symlink_status looks at the link itself; status would follow it and could not tell a
            // link from a plain file.
            const bool stillALink = fs::is_symlink(fs::symlink_status(link));
            EXPECT_TRUE(stillALink) << c.what << ": the link must stay a link";
            if (stillALink) {
                EXPECT_EQ(target, fs::read_symlink(link)) << c.what;
            }
        }
        std::vector<RgbColor> back(256, {0, 0, 0});
        ASSERT_EQ(0, readColorFile(target.c_str(), back.data(), nullptr, 256)) << c.what;
        EXPECT_EQ(table, back) << c.what << ": the file named must hold the new colours";
        // Masking with perms::all leaves the nine read, write and execute bits, and the casts to
        // int let a failure print numbers.
        EXPECT_EQ(static_cast<int>(c.mode), static_cast<int>(fs::status(target).permissions() & fs::perms::all))
            << c.what << ": the mode must be kept";
        if (c.secondName) {
            // Two names are equivalent when they lead to the same file on disk. Replacing the
            // target by a rename would give it a new file and leave the other name on the old
            // content, which is why the colours are read back through the second name as well.
            EXPECT_TRUE(fs::equivalent(target, other)) << c.what << ": both names must stay one file";
            std::vector<RgbColor> second(256, {0, 0, 0});
            ASSERT_EQ(0, readColorFile(other.c_str(), second.data(), nullptr, 256)) << c.what;
            EXPECT_EQ(table, second) << c.what << ": the second name must show the new colours";
        }
    }
}

// ---------------------------------------------------------------------------------------
// Loading by kind, defaults and maker files
// ---------------------------------------------------------------------------------------

TEST_F(ColorFileTest, DefaultsNameAndStartDirectoryFile) {
    // The file "cf0.znclr" is given without a directory further down, so the test has to stand in
    // dir_ for it to be found.
    fs::current_path(dir_);
    std::vector<RgbColor> table(256, {0, 0, 0});
    std::string name = "DEFAULTS";
    // At this point dir_ is empty: the name is matched without regard to case, comes back in lower
    // case, and status 1 says that defaults were used instead of a file.
    int status = -1;
    loadColorFile(kColorKindZone, name, table.data(), 256, status);
    EXPECT_EQ(1, status);
    EXPECT_EQ("defaults", name);
    EXPECT_EQ((RgbColor{99, 189, 69}), table[0]);
    EXPECT_EQ((RgbColor{185, 73, 61}), table[7]);

    write("cf0.znclr", "11 22 33\n");
    // With the file present, asking for the defaults finds it and the name is rewritten to
    // "cf0.znclr", so the caller learns what was really loaded. Status turns from 1 to 0, entry 0
    // comes from the file's one line, and entry 1 onwards is filled from the defaults.
    for (const char* given : {"defaults", "cf0.znclr", "CF0.ZNCLR"}) {
        name = given;
        status = -1;
        loadColorFile(kColorKindZone, name, table.data(), 256, status);
        EXPECT_EQ(0, status) << given;
        EXPECT_EQ("cf0.znclr", name) << given;
        EXPECT_EQ((RgbColor{11, 22, 33}), table[0]) << given;
        EXPECT_EQ((RgbColor{131, 127, 43}), table[1]) << given;
    }

    // The seismic and uniform kinds only lower-case the name.
    name = "Defaults";
    loadColorFile(kColorKindSeismic, name, table.data(), 64, status);
    EXPECT_EQ(1, status);
    EXPECT_EQ("defaults", name);
}

// Two rules for short files meet here. A maker file with two lines replaces the whole default
// table, so entry 2 is black and not the compiled-in colour; a user file loaded by loadColorFile
// gets the defaults in its missing entries.
TEST_F(ColorFileTest, MakerFileReplacesBuiltInOnceAndMissingEntriesAreBlack) {
    write("qli.fclr", "1 2 3\n4 5 6\n");
    setColorEtcDirectory(dir_.string().c_str());
    std::vector<RgbColor> out(64, {9, 9, 9});
    getDefaultFeatureColors(out.data());
    EXPECT_EQ((RgbColor{1, 2, 3}), out[0]);
    EXPECT_EQ((RgbColor{4, 5, 6}), out[1]);
    EXPECT_EQ((RgbColor{0, 0, 0}), out[2]);
    // The maker file is read only at the first request.
    write("qli.fclr", "7 7 7\n");
    getDefaultFeatureColors(out.data());
    EXPECT_EQ((RgbColor{1, 2, 3}), out[0]);
    // A kind without its maker file uses the compiled-in table.
    getDefaultPropertyColors(out.data());
    EXPECT_EQ((RgbColor{53, 3, 77}), out[0]);
    // A bad maker file is silently replaced by the compiled-in table.
    write("qliseis.pclr", "1 2\n");
    getDefaultSeismicColors(out.data());
    EXPECT_EQ((RgbColor{255, 0, 0}), out[0]);
}

TEST_F(ColorFileTest, TimeKindUsesZDefaultsAndUnknownKindWritesNothing) {
    write("qli.zclr", " 9 10 20 30 5\n");
    setColorEtcDirectory(dir_.string().c_str());
    std::vector<RgbColor> out(64, {9, 9, 9});
    // The time kind has no file of its own here: its colours come from "qli.zclr", where index 9
    // fills entry 0 and the remaining entries are black.
    getDefaultColorTable(kColorKindTime, out.data());
    EXPECT_EQ((RgbColor{10, 20, 30}), out[0]);
    EXPECT_EQ((RgbColor{0, 0, 0}), out[1]);
    std::vector<RgbColor> untouched(64, {9, 9, 9});
    // Kind 6 is outside the known kinds, and the caller's buffer must come back with its marker; a
    // caller therefore cannot count on the buffer being filled.
    getDefaultColorTable(6, untouched.data());
    EXPECT_EQ((RgbColor{9, 9, 9}), untouched[0]);
}

// Guards two copies of the same data: the compiled-in tables and the files shipped in the source
// tree. Changing a built-in colour without changing its maker file, or the reverse, fails here
// with the entry and both colours.
TEST_F(ColorFileTest, ShippedMakerFilesHoldTheBuiltInTables) {
    setColorEtcDirectory(QUARRY_SOURCE_DIR "/share/quarry/etc");
    struct Case {
        int kind;
        int size;
    } cases[] = {{kColorKindProperty, 64}, {kColorKindZone, 256}, {kColorKindZ, 64},
                 {kColorKindFeature, 64}, {kColorKindSeismic, 64}, {kColorKindUniform, 64}};
    for (const Case& c : cases) {
        // No separator is added between the two parts, so the directory has to come back ready for
        // a file name to be joined on, although it was set without a final slash.
        std::string path = getColorEtcDirectory() + getMakerColorFileName(c.kind);
        std::vector<RgbColor> fromFile(c.size, {0, 0, 0});
        // Passing null for the levels is allowed even for the Z kind; the colours are read and the
        // levels are not stored.
        ASSERT_EQ(0, readColorFile(path.c_str(), fromFile.data(), nullptr, c.size)) << path;
        const RgbColor* builtIn = getBuiltInColorTable(c.kind);
        for (int i = 0; i < c.size; ++i) {
            ASSERT_EQ(builtIn[i], fromFile[i]) << path << " entry " << i << ": expected " << show(builtIn[i])
                                                << " got " << show(fromFile[i]);
        }
    }
}

TEST_F(ColorFileTest, LoadDefaultColorTablesResetsNamesAndTables) {
    // A name and two entries are spoilt first, so that the checks below prove a reset and not
    // merely values that were already right.
    gColorTableFiles.zone = "old.znclr";
    gZoneColorTable[3] = {1, 1, 1};
    gUniformColorTable[9] = {1, 1, 1};
    loadDefaultColorTables();
    EXPECT_EQ("defaults", gColorTableFiles.zone);
    EXPECT_EQ("defaults", gColorTableFiles.uniform);
    EXPECT_EQ((RgbColor{207, 149, 119}), gZoneColorTable[3]);
    EXPECT_EQ((RgbColor{0, 255, 0}), gUniformColorTable[9]) << "uniform colours repeat every eight";
}

// ---------------------------------------------------------------------------------------
// Built-in tables and the palette
// ---------------------------------------------------------------------------------------

TEST(ColorTables, SeismicTableRunsRedThroughWhiteToBlue) {
    const RgbColor* t = getBuiltInColorTable(kColorKindSeismic);
    EXPECT_EQ((RgbColor{255, 0, 0}), t[0]);
    EXPECT_EQ((RgbColor{255, 255, 255}), t[31]);
    EXPECT_EQ((RgbColor{247, 247, 255}), t[32]);
    EXPECT_EQ((RgbColor{128, 128, 255}), t[47]);
    EXPECT_EQ((RgbColor{0, 0, 255}), t[63]);
}

TEST(ColorTables, ZoneTableHas256DistinctColoursAndNeighboursDiffer) {
    const RgbColor* t = getBuiltInColorTable(kColorKindZone);
    std::set<std::tuple<int, int, int>> seen;
    for (int i = 0; i < 256; ++i) seen.insert({t[i].red, t[i].green, t[i].blue});
    EXPECT_EQ(256u, seen.size());
    for (int i = 1; i < 256; ++i) {
        // The distance is the sum of the differences in red, green and blue. For example 10,10,10
        // and 30,30,30 are 60 apart and would fail, since the limit itself is not enough.
        int d = std::abs(t[i].red - t[i - 1].red) + std::abs(t[i].green - t[i - 1].green) +
                std::abs(t[i].blue - t[i - 1].blue);
        EXPECT_GT(d, 60) << "zones " << i - 1 << " and " << i << " look alike";
    }
}

// Indices below 1 act as 1 and indices above 72 act as 72. Index 8 and index 9 are checked side by
// side because a different run of colours starts at 9: its 53,3,77 is the same colour that opens
// the property table in the maker file test.
TEST(ColorTables, PaletteClampsItsIndex) {
    struct Case {
        int index;
        RgbColor expected;
    } cases[] = {{-5, {0, 0, 255}}, {0, {0, 0, 255}}, {1, {0, 0, 255}}, {8, {255, 0, 255}},
                 {9, {53, 3, 77}},  {72, {173, 1, 1}}, {200, {173, 1, 1}}};
    for (const Case& c : cases) {
        // The palette has two getters, one filling three bytes and one filling three ints. Both
        // are asked for the same index and must agree.
        unsigned char rgb[3];
        getPaletteColor(c.index, rgb);
        EXPECT_EQ(c.expected, (RgbColor{rgb[0], rgb[1], rgb[2]})) << "index " << c.index;
        int r, g, b;
        getPaletteRgb(c.index, r, g, b);
        EXPECT_EQ(c.expected, (RgbColor{r, g, b})) << "index " << c.index;
    }
}

TEST(ColorTables, ExtensionsOfEditorKinds) {
    EXPECT_STREQ(".pclr", colorFileExtension(0));
    EXPECT_STREQ(".znclr", colorFileExtension(1));
    EXPECT_STREQ(".zclr", colorFileExtension(2));
    EXPECT_STREQ(".fclr", colorFileExtension(5));
    EXPECT_STREQ("", colorFileExtension(6));
    EXPECT_EQ(kFileTypeZoneColors, getColorFileType("A.ZNCLR"));
    // A directory name that looks like a colour file must not decide the type; the extension at
    // the end of the path does. The line before shows that capitals are accepted.
    EXPECT_EQ(kFileTypeZColors, getColorFileType("dir.znclr/a.zclr"));
    EXPECT_EQ(0, getColorFileType("a.clr"));
}

// ---------------------------------------------------------------------------------------
// Reversal and background
// ---------------------------------------------------------------------------------------

namespace {
// Stand for a colour key with five entries in which key entry i uses table colour i, so the
// expected reversal can be read straight off the indices.
int fiveEntries(int) { return 5; }
int identity(int, int i) { return i; }
}  // namespace

// With five entries 0 and 4 change places, 1 and 3 change places, and 2 stays in the middle.
// Entries from 5 on are outside the key and must not move. The second reversal is both a check and
// the clean-up, as it brings the global zone table back to its starting state.
TEST(ColorTables, ReversingFiveZoneEntriesTwiceRestoresTheTable) {
    std::vector<RgbColor> before(gZoneColorTable, gZoneColorTable + 256);
    ColorKeyMapping mapping;
    mapping.entryCount = fiveEntries;
    mapping.entryColorIndex = identity;
    setColorKeyMapping(mapping);
    reorderColorTable(kColorKindZone);
    EXPECT_EQ(before[4], gZoneColorTable[0]);
    EXPECT_EQ(before[3], gZoneColorTable[1]);
    EXPECT_EQ(before[2], gZoneColorTable[2]);
    EXPECT_EQ(before[0], gZoneColorTable[4]);
    for (int i = 5; i < 256; ++i) ASSERT_EQ(before[i], gZoneColorTable[i]) << "entry " << i;
    reorderColorTable(kColorKindZone);
    EXPECT_EQ(before, std::vector<RgbColor>(gZoneColorTable, gZoneColorTable + 256));
    // The key mapping is still set, so the feature table has the same chance to be reversed; that
    // it stays put shows the kind is left out of reordering.
    std::vector<RgbColor> features(gFeatureColorTable, gFeatureColorTable + 64);
    reorderColorTable(kColorKindFeature);
    EXPECT_EQ(features, std::vector<RgbColor>(gFeatureColorTable, gFeatureColorTable + 64));
    // The mapping is process-wide and this test has no fixture to clear it, so later tests would
    // otherwise see a key of five entries.
    setColorKeyMapping(ColorKeyMapping{});
}

namespace {
// The handler has no object to keep a count in, so the count lives here; the test sets it to zero
// before the first adjustment.
int gHandlerCalls = 0;
void countHandler(const BackgroundColors&) { ++gHandlerCalls; }
}  // namespace

// The swap follows the flag and not the number of calls: flag 1 turns black background and white
// foreground round, flag 0 turns them back. The axes colour goes with the foreground, and
// contrastGrey goes to 0 and back to 255.
TEST(ColorTables, ReverseBlackWhiteSwapsAndSwapsBack) {
    gBackgroundColors = BackgroundColors{};
    setBackgroundChangeHandler(countHandler);
    gHandlerCalls = 0;
    gBackgroundColors.reverseBlackWhite = 1;
    adjustColorsForBackground();
    EXPECT_EQ((RgbColor{255, 255, 255}), gBackgroundColors.background);
    EXPECT_EQ((RgbColor{0, 0, 0}), gBackgroundColors.foreground);
    EXPECT_EQ((RgbColor{0, 0, 0}), gBackgroundColors.axes);
    EXPECT_EQ(0, gBackgroundColors.contrastGrey);
    gBackgroundColors.reverseBlackWhite = 0;
    adjustColorsForBackground();
    EXPECT_EQ((RgbColor{0, 0, 0}), gBackgroundColors.background);
    EXPECT_EQ((RgbColor{255, 255, 255}), gBackgroundColors.foreground);
    EXPECT_EQ((RgbColor{255, 255, 255}), gBackgroundColors.axes);
    EXPECT_EQ(255, gBackgroundColors.contrastGrey);
    // A grey background is left as it is.
    gBackgroundColors.background = {128, 128, 128};
    gBackgroundColors.reverseBlackWhite = 1;
    adjustColorsForBackground();
    EXPECT_EQ((RgbColor{128, 128, 128}), gBackgroundColors.background);
    EXPECT_EQ((RgbColor{255, 255, 255}), gBackgroundColors.foreground);
    // Three adjustments give three calls, so the handler is told even when, as in the last one,
    // background and foreground stay the same.
    EXPECT_EQ(3, gHandlerCalls);
    setBackgroundChangeHandler(nullptr);
    gBackgroundColors = BackgroundColors{};
}
