// Option parsing, the environment of the start, help files and version comparison.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/versions.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object and restores the old value.
class ScopedEnv {
public:
    // A null value takes the variable out of the environment, while "" sets it to an empty text;
    // the tests of the switches need both. The name is kept as a string of its own because the
    // destructor needs it again.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv or unsetenv runs, since the pointer from getenv
        // may no longer hold it after the environment changes.
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts back what the constructor found: the old text, or no variable at all. Objects in one
    // scope are undone in reverse order, so two for the same name would still end at the outermost
    // value.
    ~ScopedEnv() {
        if (had_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::string old_;
    // Tells a variable that was set to an empty text from one that was not set; old_ is empty in
    // both cases.
    bool had_ = false;
};

// A fresh directory removed at the end; the current directory is restored too.
class CommandLineTest : public ::testing::Test {
protected:
    // The start directory is noted before the assertion because TearDown runs even when SetUp
    // fails, and it needs a directory to return to. The scratch path is made canonical so that the
    // string comparisons in the tests do not trip over a symbolic link.
    void SetUp() override {
        startDir_ = fs::current_path();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }
    // Leaves the scratch directory before scratch_ is destroyed with the fixture, and closes a log
    // that a parse may have opened in it.
    void TearDown() override {
        fs::current_path(startDir_);
        closeLog();
    }

    // Runs parseCommandLine on the words (argv[0] "quarry" is added).
    int parse(std::vector<std::string> words, std::string* displayName = nullptr) {
        // The words are taken by value, so the parser gets writable characters that belong to this
        // call. The insertion must come before the pointers are collected: it moves the strings
        // and would leave earlier pointers dangling.
        words.insert(words.begin(), "quarry");
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        // Ends the array with a null pointer as main's argv does; the count passed on is
        // words.size(), which leaves the null out.
        argv.push_back(nullptr);
        std::string display;
        int status = parseCommandLine(static_cast<int>(words.size()), argv.data(), display);
        // Handed over whatever the status is. The display text starts empty on each call, so a
        // name from an earlier parse cannot show through.
        if (displayName != nullptr) *displayName = display;
        return status;
    }

    // Read in binary so that line ends compare exactly. A file that cannot be opened gives "", the
    // same as an empty one.
    std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path startDir_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

}  // namespace

// ---- versions -------------------------------------------------------------------------------

TEST(Versions, CompareVersionsTable) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // The parts compare as numbers, so 7.0.2 comes before 7.0.10 and 8 equals 08. With equal
    // leading parts the longer version is the greater: 8 is below 8.0. A dev version ranks below a
    // release even with a higher number, as 8.1 dev against 8.0 shows, and the case of the word
    // does not matter. The results are exactly -1, 0 or 1, not just a sign.
    const Case cases[] = {
        {"7.0.1", "7.0.1", 0}, {"8.0", "7.9.9", 1},  {"7.9.9", "8.0", -1}, {"8.0 dev", "8.0", -1},
        {"8.0", "8.0 dev", 1}, {"8.1 dev", "8.0", -1}, {"8.0.1", "8.0", 1},  {"8.0", "8.0.1", -1},
        {"8", "08", 0},        {"8", "8.0", -1},       {"7.0", "7.0.1", -1}, {"7.0.2", "7.0.10", -1},
        {"8.0 DEV", "8.0", -1}, {"4", "7.0", -1},      {"10.0", "9.9", 1},   {"8.2", "8.10", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << "compareVersions(\"" << c.a << "\", \"" << c.b << "\")";
    }
}

TEST(Versions, ReadsVersionLineAndRewindsOtherwise) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(writeVersionHeader(file, "8.0"));
    std::fputs("azimuth 30\n", file);
    std::rewind(file);
    std::string version;
    ASSERT_TRUE(readVersionHeader(file, version));
    EXPECT_EQ(version, "8.0");
    // The width 31 in the scan leaves the last of the 32 bytes for the terminating zero.
    char word[32] = {};
    ASSERT_EQ(std::fscanf(file, "%31s", word), 1);
    EXPECT_STREQ(word, "azimuth") << "the empty line after the version line is consumed";
    std::fclose(file);

    file = std::tmpfile();
    std::fputs("azimuth 30\n", file);
    std::rewind(file);
    // A marker value: it shows that a failed read leaves the caller's string alone, which a
    // cleared string would not.
    version = "unchanged";
    EXPECT_FALSE(readVersionHeader(file, version));
    EXPECT_EQ(version, "unchanged");
    EXPECT_EQ(std::ftell(file), 0L) << "a file without a version line is rewound";
    std::fclose(file);
}

// ---- options ----------------------------------------------------------------------------------

TEST_F(CommandLineTest, AppliesOptionsTable) {
    std::string display;
    // One parse carries all these options, so each value must be consumed with its own option for
    // the next word to be recognised. The unknown option at the end does not stop the start.
    ASSERT_EQ(parse({"a.faces", "-c", "-dual", "-m", "-ml", "-n", "Left viewer", "-symbolFile", "sym.txt", "-si",
                     "in_dir", "-so", "out_dir", "-vo", "after.vue", "-display", ":1", "-unknown"},
                    &display),
              kContinueStartup);
    EXPECT_TRUE(gCommandLine.largeArrowCursor);
    EXPECT_TRUE(gCommandLine.dualScreen);
    EXPECT_FALSE(gCommandLine.menuShown);
    EXPECT_TRUE(gCommandLine.menuOnLeft);
    EXPECT_EQ(gCommandLine.viewerLabel, "Left viewer");
    EXPECT_EQ(gCommandLine.symbolFile, "sym.txt");
    EXPECT_EQ(gCommandLine.syncInputDir, "in_dir");
    EXPECT_TRUE(gCommandLine.syncDeleteAfterRead);
    EXPECT_EQ(gCommandLine.syncOutputDir, "out_dir");
    EXPECT_EQ(gCommandLine.afterRedrawVue, "after.vue");
    EXPECT_EQ(display, ":1");

    // This call has no -m, so the menu hidden by the first parse has to be shown again. Of -ml and
    // -mr the later one wins.
    ASSERT_EQ(parse({"-ml", "-mr", "-d", "host:0"}, &display), kContinueStartup);
    EXPECT_FALSE(gCommandLine.menuOnLeft) << "-mr after -ml puts the menu back on the right";
    EXPECT_TRUE(gCommandLine.menuShown) << "settings start afresh on every call";
    EXPECT_EQ(display, "host:0") << "-d after the first argument is a display name";
}

TEST_F(CommandLineTest, StereoOptionsFollowTheirOrder) {
    // The 2 must still be consumed together with -ss although it has no effect here.
    ASSERT_EQ(parse({"-s", "-ss", "2"}), kContinueStartup);
    EXPECT_TRUE(gCommandLine.stereoAtStart);
    EXPECT_FALSE(gCommandLine.sideBySideStereo) << "-s first: the -ss value is skipped";

    ASSERT_EQ(parse({"-ss", "3", "-s"}), kContinueStartup);
    EXPECT_TRUE(gCommandLine.sideBySideStereo);
    EXPECT_EQ(gCommandLine.stereoLayout, 3);
    EXPECT_FALSE(gCommandLine.stereoAtStart) << "-s after -ss has no effect";
    EXPECT_TRUE(gCommandLine.menuOnLeft) << "side-by-side stereo puts the menu on the left";

    // The other order's counterpart: -ss also overrides an option that was given before it.
    ASSERT_EQ(parse({"-dual", "-ss", "2"}), kContinueStartup);
    EXPECT_FALSE(gCommandLine.dualScreen) << "side-by-side stereo turns dual screen off";
}

TEST_F(CommandLineTest, UsageErrorsEndWithStatusZero) {
    // Standard output is compared whole, standard error only by its beginning. An empty
    // expectedStderr means that standard error is not compared for that row.
    struct Case {
        std::vector<std::string> words;
        const char* expectedStdout;
        const char* expectedStderr;
    };
    // The row with 2x shows that the whole word has to be the number, not just its first
    // character. The rows that begin with a.faces place the option after argv[1].
    const Case cases[] = {
        {{"-ss", "4"}, "", "Usage: Error: quarry -ss <num>, where <num> is 2 or 3."},
        {{"-ss", "2x"}, "", "Usage: Error: quarry -ss <num>, where <num> is 2 or 3."},
        {{"-ss"}, "", "Usage: quarry -ss <num>"},
        {{"-n"}, "", "Usage: quarry -n <label>"},
        {{"-si"}, "Usage: quarry -si <directory>\n", ""},
        {{"-so"}, "Usage: quarry -so <directory>\n", ""},
        {{"-symbolFile"}, "Usage: quarry -symbolFile <file>\n", ""},
        {{"-v"}, "Usage: quarry -v \"<param> <value>\"\n", ""},
        {{"-vo"}, "Usage: quarry -vo <file>\n", ""},
        {{"a.faces", "-dir"}, "Usage: quarry -dir <directory>\n", ""},
        {{"a.faces", "-directory"}, "Usage: quarry -directory <directory>\n", ""},
        {{"a.faces", "-tmpdir"}, "Usage: quarry -tmpdir <directory>\n", ""},
        {{"a.faces", "-display"}, "Usage: quarry -display <display>\n", ""},
        {{"a.faces", "-d"}, "Usage: quarry -d <display>\n", ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& word : c.words) joined += word + " ";
        // Both captures are collected before the expectations run, so the messages of a failing
        // row reach the real output instead of being swallowed.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = parse(c.words);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << "quarry " << joined;
        EXPECT_EQ(out, c.expectedStdout) << "standard output of quarry " << joined;
        if (c.expectedStderr[0] != '\0') {
            // rfind with position 0 can match only at the very start, so the result is 0 for a
            // prefix and npos otherwise, without a search through the rest of the text.
            EXPECT_EQ(err.rfind(c.expectedStderr, 0), 0u)
                << "standard error of quarry " << joined << ": expected \"" << c.expectedStderr << "\", got \""
                << err << "\"";
        }
    }
}

TEST_F(CommandLineTest, HelpOptionsOnlyCountAsFirstArgument) {
    ASSERT_EQ(parse({"a.faces", "-h", "-V", "-hk"}), kContinueStartup) << "help options after argv[1] are ignored";

    testing::internal::CaptureStderr();
    EXPECT_EQ(parse({"-h"}), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Usage:\n\tquarry <file1>", 0), 0u) << "the heading once, then the call forms: " << err;
    for (const char* option : {"-c", "-dir", "-dual", "-hd", "-he", "-hk", "-hs", "-hv", "-m", "-ml", "-mr", "-n",
                               "-new", "-s", "-si", "-so", "-ss", "-symbolFile", "-tmpdir", "-V", "-vo",
                               "PRIMARY MODELS", "SECONDARY MODELS", "VUE FILES", "LIST FILE", "SCRIPT FILE",
                               "\"<keyword> <value>\""}) {
        EXPECT_NE(err.find(option), std::string::npos) << "usage text lacks " << option;
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(parse({"-V"}), 0);
    err = testing::internal::GetCapturedStderr();
    // Built from the program's own version and build date, so a new version needs no change here.
    // Only the beginning is compared; more text may follow.
    std::string expected = std::string("Usage: quarry: Version ") + kProgramVersion + " Linux, " + getBuildDate();
    EXPECT_EQ(err.rfind(expected, 0), 0u) << "expected \"" << expected << "\", got \"" << err << "\"";
}

TEST_F(CommandLineTest, VueOptionsKeepKeywordAndValue) {
    // Leading blanks are dropped, the first word becomes the keyword and the blanks or tabs after
    // it are skipped. So "  zexag\t5 extra" gives zexag with the value "5 extra". Five texts are
    // given and four entries result, because "lonely" has no value.
    ASSERT_EQ(parse({"-v", "azimuth 30", "-v", "  zexag\t5 extra", "-v", "lonely", "-v",
                     "xaxescaption \"Easting (m)\" more", "-v", "maintitle \"open"}),
              kContinueStartup);
    // Asserted rather than expected, since the lines below index the list up to 3.
    ASSERT_EQ(gVueOptionList.size(), 4u) << "a -v text with one word adds nothing";
    EXPECT_EQ(gVueOptionList[0].keyword, "azimuth");
    EXPECT_EQ(gVueOptionList[0].value, "30");
    EXPECT_EQ(gVueOptionList[1].keyword, "zexag");
    EXPECT_EQ(gVueOptionList[1].value, "5 extra") << "the value is the rest of the text, as on a vue file's line";
    EXPECT_EQ(gVueOptionList[2].keyword, "xaxescaption");
    EXPECT_EQ(gVueOptionList[2].value, "\"Easting (m)\" more") << "a quoted value keeps its blanks";
    // A quote that is never closed is kept as written and does not drop the entry.
    EXPECT_EQ(gVueOptionList[3].value, "\"open");
    ASSERT_EQ(parse({}), kContinueStartup);
    EXPECT_TRUE(gVueOptionList.empty()) << "a new parse starts with an empty -v list";
}

TEST_F(CommandLineTest, EnvironmentSwitches) {
    {
        ScopedEnv flow("SV_ENABLE_FLOWVEC", "");
        ScopedEnv precision("SV_ALL_VOL_PRECISION", "1");
        ASSERT_EQ(parse({}), kContinueStartup);
        EXPECT_TRUE(gFlowVectorsEnabled) << "any value, even empty, enables flow vectors";
        EXPECT_TRUE(gCommandLine.allVolumePrecision);
    }
    // The objects of the block above are gone by now, so these start from the outer environment.
    // The parse that follows must switch both flags off again, not merely leave them as the first
    // one set them.
    ScopedEnv flow("SV_ENABLE_FLOWVEC", nullptr);
    ScopedEnv precision("SV_ALL_VOL_PRECISION", nullptr);
    ASSERT_EQ(parse({}), kContinueStartup);
    EXPECT_FALSE(gFlowVectorsEnabled);
    EXPECT_FALSE(gCommandLine.allVolumePrecision);
}

// ---- directories --------------------------------------------------------------------------------

TEST_F(CommandLineTest, TemporaryDirectoryFollowsTheEnvironment) {
    // The blocks below walk down the order of choice: SV_TMPDIR before TMP, then TMPDIR once the
    // other two are unset. Each directory has its own name, so the result tells which variable was
    // taken.
    fs::create_directory(dir_ / "sv");
    fs::create_directory(dir_ / "tmp");
    fs::create_directory(dir_ / "tmpdir");
    {
        ScopedEnv sv("SV_TMPDIR", (dir_ / "sv").c_str());
        ScopedEnv tmp("TMP", (dir_ / "tmp").c_str());
        setTempDirectory();
        EXPECT_EQ(gTempDir, (dir_ / "sv").string());
    }
    {
        ScopedEnv sv("SV_TMPDIR", nullptr);
        ScopedEnv tmp("TMP", (dir_ / "tmp").c_str());
        setTempDirectory();
        EXPECT_EQ(gTempDir, (dir_ / "tmp").string());
    }
    {
        ScopedEnv sv("SV_TMPDIR", nullptr);
        ScopedEnv tmp("TMP", nullptr);
        ScopedEnv tmpdir("TMPDIR", (dir_ / "tmpdir").c_str());
        setTempDirectory();
        EXPECT_EQ(gTempDir, (dir_ / "tmpdir").string());
    }
    {
        ScopedEnv sv("SV_TMPDIR", (dir_ / "missing").c_str());
        // Set by hand because no parse runs in this test, and the fallback takes the directory
        // from here.
        gCurrentDir = dir_.string();
        setTempDirectory();
        EXPECT_EQ(gTempDir, dir_.string()) << "an unusable choice falls back to the start directory";
    }
}

TEST_F(CommandLineTest, TmpdirOptionWinsOverDirInEitherOrder) {
    fs::create_directory(dir_ / "x");
    fs::create_directory(dir_ / "y");
    fs::current_path(dir_);
    ScopedEnv sv("SV_TMPDIR", nullptr);
    // From dir_ this names dir_/x, which exists. From inside x it would name dir_/x/x, which does
    // not, so the moment at which it is looked up matters when -dir is given.
    ScopedEnv tmp("TMP", "x");  // relative: usable only from the start directory
    ScopedEnv tmpdir("TMPDIR", "/nonexistent-quarry-dir");

    ASSERT_EQ(parse({"-dir", "x", "-tmpdir", (dir_ / "y").string()}), kContinueStartup);
    EXPECT_EQ(gTempDir, (dir_ / "y").string());
    EXPECT_EQ(gCurrentDir, (dir_ / "x").string());

    // Each parse has to begin in dir_, whatever directory the one before left current, or the
    // relative words x and y would name other places.
    fs::current_path(dir_);
    ASSERT_EQ(parse({"-tmpdir", "y", "-dir", "x"}), kContinueStartup);
    EXPECT_EQ(gTempDir, (dir_ / "y").string()) << "-tmpdir before -dir is kept";
    EXPECT_EQ(gCurrentDir, (dir_ / "x").string());

    fs::current_path(dir_);
    // The parse before left dir_/y as the temporary directory, so a result of dir_/x can only come
    // from working it out anew.
    ASSERT_EQ(parse({"-dir", "x"}), kContinueStartup);
    EXPECT_EQ(gTempDir, (dir_ / "x").string()) << "-dir alone derives the temporary directory again";

    fs::current_path(dir_);
    ASSERT_EQ(parse({"-tmpdir", "missing"}), kContinueStartup);
    EXPECT_EQ(gTempDir, (dir_ / "x").string()) << "a missing -tmpdir leaves the temporary directory";
}

TEST_F(CommandLineTest, HelpDirectoryFromSvhomeQlihomeOrInstallation) {
    // SVHOME gets only help/, while the QLIHOME tree gets both folders. The two lookups therefore
    // part: help is found under SVHOME, and etc has to go on to QLIHOME's sv7.5.
    fs::create_directories(dir_ / "sv" / "help");
    fs::create_directories(dir_ / "qli" / "sv7.5" / "help");
    fs::create_directories(dir_ / "qli" / "sv7.5" / "etc");
    {
        ScopedEnv sv("SVHOME", (dir_ / "sv").c_str());
        ScopedEnv qli("QLIHOME", (dir_ / "qli").c_str());
        EXPECT_EQ(getHelpDirectory(), (dir_ / "sv").string() + "/help/");
        EXPECT_EQ(getEtcDirectory(), (dir_ / "qli").string() + "/sv7.5/etc/") << "SVHOME lacks etc/";
    }
    // With neither variable set, only the installed location is left. The expected path goes
    // through canonical, which throws if the build has not put the help folder there.
    ScopedEnv sv("SVHOME", nullptr);
    ScopedEnv qli("QLIHOME", nullptr);
    std::string installed = getHelpDirectory();
    // The test program lives in the build tree, whose share/quarry/help is beside bin/.
    fs::path expected = fs::canonical(fs::path(QUARRY_BUILD_DIR) / "share" / "quarry" / "help");
    EXPECT_EQ(installed, expected.string() + "/");
}

TEST_F(CommandLineTest, HelpFileIsCopiedToTheOutputFile) {
    fs::create_directories(dir_ / "sv" / "help");
    const std::string text = "line one\nline two\n";
    // The unnamed stream closes at the end of this statement, so the text is on disk before parse
    // reads it.
    std::ofstream(dir_ / "sv" / "help" / "quarry.key.txt", std::ios::binary) << text;
    ScopedEnv sv("SVHOME", (dir_ / "sv").c_str());

    fs::path output = dir_ / "keys.txt";
    // Longer than the help text, 44 characters against 18, so writing over it without truncating
    // would leave a tail that the comparison catches.
    std::ofstream(output) << "old contents that must be replaced entirely\n";
    EXPECT_EQ(parse({"-hk", output.string()}), 0);
    EXPECT_EQ(readFile(output), text);

    // SVHOME has no quarry.script.txt. The output file must not appear either, not even empty.
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse({"-hs", (dir_ / "s.txt").string()}), 1) << "a run whose only job failed";
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Error: Help file \"quarry.script.txt\" not found!", 0), 0u) << err;
    EXPECT_FALSE(fs::exists(dir_ / "s.txt"));

    testing::internal::CaptureStderr();
    EXPECT_EQ(parse({"-hk", (dir_ / "no" / "such" / "dir.txt").string()}), 1) << "a run whose only job failed";
    err = testing::internal::GetCapturedStderr();
    // The file and why (its folder is not there, named as every writer names it), once, on a
    // line of its own: without a user to answer, no box follows it to say the same again.
    const std::string missing = (dir_ / "no" / "such" / "dir.txt").string();
    const std::string folder = (dir_ / "no" / "such").string();
    // Compared whole rather than by its beginning, so a second message after this line would fail
    // the test.
    EXPECT_EQ(err, "quarry: -hk: nothing written: " + missing + ": Directory \"" + folder + "\" does not exist\n");

    testing::internal::CaptureStderr();
    // A missing file name is a usage error with status 0, unlike the failed copies above, which
    // end with 1.
    EXPECT_EQ(parse({"-hk"}), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Usage: quarry -hk <file.txt>", 0), 0u) << err;
}

TEST_F(CommandLineTest, EnvironmentHelpShowsTheWholeText) {
    fs::create_directories(dir_ / "sv" / "help");
    std::ofstream(dir_ / "sv" / "help" / "quarry.env-win32.txt") << "SVHOME  where it lives\nSV_TMPDIR  temp\n";
    ScopedEnv sv("SVHOME", (dir_ / "sv").c_str());
    // Both spellings must give the same text: the heading, the file's contents unchanged and one
    // more newline.
    for (const char* option : {"-he", "-env"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse({option}), 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "Environment variable help: SVHOME  where it lives\nSV_TMPDIR  temp\n\n") << option;
    }
}

TEST_F(CommandLineTest, LogHoldsVersionArgumentsEnvironmentAndTmpDirectory) {
    fs::path logPath = dir_ / "run.log";
    ScopedEnv log("SV_LOGGING_FILE", logPath.c_str());
    ScopedEnv sv("SV_TMPDIR", dir_.c_str());
    ScopedEnv debug("DERADERU", nullptr);
    ASSERT_EQ(parse({"a.faces", "-m"}), kContinueStartup);
    // Closing first brings any buffered lines into the file before it is read. TearDown calls
    // closeLog again, so it has to bear a call with the log already closed.
    closeLog();
    std::string text = readFile(logPath);
    std::string expectedVersion = std::string("Version ") + kProgramVersion + " Linux, " + getBuildDate() + "\n";
    EXPECT_EQ(text.rfind(expectedVersion, 0), 0u) << text;
    // One search over three lines also checks that the arguments stand next to each other and in
    // order.
    EXPECT_NE(text.find("arg 0: quarry\narg 1: a.faces\narg 2: -m\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SV_LOGGING_FILE = " + logPath.string() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SV_TMPDIR = " + dir_.string() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Using tmp directory: " + dir_.string() + "\n"), std::string::npos) << text;
    // The searches above have checked that both lines are there; with one missing, find would
    // return npos and the comparison would say nothing about order.
    EXPECT_LT(text.find("SV_LOGGING_FILE ="), text.find("SV_TMPDIR ="))
        << "environment lines keep their fixed order";
}

TEST_F(CommandLineTest, NoLogWithoutTheVariable) {
    ScopedEnv log("SV_LOGGING_FILE", nullptr);
    // The current directory is moved to the empty scratch directory so that a log written under a
    // relative name would be seen there.
    fs::current_path(dir_);
    ASSERT_EQ(parse({}), kContinueStartup);
    EXPECT_EQ(gLog, nullptr);
    EXPECT_TRUE(fs::is_empty(dir_)) << "nothing is written without SV_LOGGING_FILE";
}
