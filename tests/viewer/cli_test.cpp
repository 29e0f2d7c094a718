// Black-box runs of the quarry executable: option errors, usage texts, help files and the
// log file. Every run here ends during the command line, before any window exists.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/ordinary_user.h"
#include "support/scratch_dir.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readAll;
using testsupport::quoted;

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Standard error may begin with notes of the graphics libraries (the display is probed
// before the command line is read); quarry's own box is the last thing written. An
// expectation of "" means quarry wrote no box at all.
void expectErrorTail(const std::string& err, const std::string& expected, const std::string& what) {
    if (expected.empty()) {
        EXPECT_EQ(err.find("Usage:"), std::string::npos) << what << ": unexpected box in \"" << err << "\"";
        EXPECT_EQ(err.find("Error:"), std::string::npos) << what << ": unexpected box in \"" << err << "\"";
    } else {
        bool wholeLines = err.size() == expected.size() || err[err.size() - expected.size() - 1] == '\n';
        EXPECT_TRUE(endsWith(err, expected) && wholeLines)
            << what << ": expected standard error to end with \"" << expected << "\", got \"" << err << "\"";
    }
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }
    void TearDown() override {
    }

    // Runs quarry in the test directory with the arguments and extra environment settings
    // ("NAME=value"); SVHOME, QLIHOME, SV_LOGGING_FILE and DERADERU are cleared first. A
    // launcher (shell words that end by starting the program, such as one that gives it
    // another user) starts it when given.
    RunResult run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                  const std::string& launcher = "") {
        // Bounded: a run that waits for good (on a pipe) fails rather than stopping the tests.
        std::string command = "cd " + quoted(dir_.string()) +
                              " && timeout -k 5 60 env -u SVHOME -u QLIHOME -u SV_LOGGING_FILE -u DERADERU QUARRY_NONINTERACTIVE=1 XDG_RUNTIME_DIR=" +
                              quoted(dir_.string());
        for (const std::string& setting : environment) command += " " + quoted(setting);
        if (!launcher.empty()) command += " " + launcher;
        command += " " + quoted(QUARRY_BINARY);
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command += " >" + quoted((dir_ / "stdout.txt").string()) + " 2>" + quoted((dir_ / "stderr.txt").string()) +
                   " </dev/null";
        RunResult result;
        int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readAll(dir_ / "stdout.txt");
        result.err = readAll(dir_ / "stderr.txt");
        fs::remove(dir_ / "stdout.txt");
        fs::remove(dir_ / "stderr.txt");
        return result;
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

}  // namespace

TEST_F(CliTest, OptionErrorsGiveUsageMessages) {
    struct Case {
        std::vector<std::string> arguments;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"-ss", "4"}, "", "Usage: Error: quarry -ss <num>, where <num> is 2 or 3.\n"},
        {{"-si"}, "Usage: quarry -si <directory>\n", ""},
        {{"-v"}, "Usage: quarry -v \"<param> <value>\"\n", ""},
        {{"-hk"}, "", "Usage: quarry -hk <file.txt>\n"},
        {{"x.faces", "-tmpdir"}, "Usage: quarry -tmpdir <directory>\n", ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& argument : c.arguments) joined += " " + argument;
        RunResult result = run(c.arguments);
        EXPECT_EQ(result.status, 0) << "quarry" << joined;
        EXPECT_EQ(result.out, c.out) << "standard output of quarry" << joined;
        expectErrorTail(result.err, c.err, "quarry" + joined);
    }
}

TEST_F(CliTest, VersionAndUsageBoxes) {
    RunResult version = run({"-V"});
    EXPECT_EQ(version.status, 0);
    expectErrorTail(version.err, std::string("Usage: ") + QUARRY_BINARY + ": Version 8.0 Linux, Dec 29 2009\n\n",
                    "quarry -V");

    RunResult usage = run({"-h"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_NE(usage.err.find("Usage:\n\tquarry <file1> <file2> <file3> etc.  -options\n"), std::string::npos)
        << usage.err;
    EXPECT_EQ(usage.err.find("Usage: Usage:"), std::string::npos) << "the heading is written once: " << usage.err;
    EXPECT_NE(usage.err.find("\t-vo <file>"), std::string::npos) << usage.err;
}

TEST_F(CliTest, HelpOptionsCopyTheShippedTexts) {
    struct Case {
        const char* option;
        const char* file;
    };
    const Case cases[] = {{"-hd", "quarry.dat.txt"},    {"-d", "quarry.dat.txt"},  {"-hk", "quarry.key.txt"},
                          {"-hs", "quarry.script.txt"}, {"-hv", "quarry.vue.txt"}, {"-new", "quarry.new.txt"}};
    fs::path shipped = fs::path(QUARRY_BUILD_DIR) / "share" / "quarry" / "help";
    for (const Case& c : cases) {
        RunResult result = run({c.option, "copy.txt"});
        EXPECT_EQ(result.status, 0) << c.option;
        expectErrorTail(result.err, "", std::string("quarry ") + c.option);
        std::string expected = readAll(shipped / c.file);
        EXPECT_FALSE(expected.empty()) << "the build tree ships " << c.file;
        EXPECT_EQ(readAll(dir_ / "copy.txt"), expected) << "quarry " << c.option << " copy.txt";
        fs::remove(dir_ / "copy.txt");
    }
    RunResult environment = run({"-he"});
    EXPECT_EQ(environment.status, 0);
    expectErrorTail(environment.err, "Environment variable help: " + readAll(shipped / "quarry.env-win32.txt") + "\n",
                    "quarry -he");

    fs::create_directories(dir_ / "home" / "help");
    RunResult missing = run({"-hk", "copy.txt"}, {"SVHOME=" + (dir_ / "home").string()});
    EXPECT_EQ(missing.status, 1) << "a run whose only job failed";
    expectErrorTail(missing.err, "Error: Help file \"quarry.key.txt\" not found!\n", "quarry -hk, no help");
    EXPECT_FALSE(fs::exists(dir_ / "copy.txt"));
}

// The lines of standard error that name the file.
std::vector<std::string> linesNaming(const std::string& errors, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) {
        if (line.find(name) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// -hd into a pipe: nothing is written, the run ends with status 1, and standard error says so
// once, on one line with the file and what it is (no box written after it in other words);
// a plain new name beside it takes the text.
TEST_F(CliTest, HelpIntoAPipeIsSaidOnceOnOneLine) {
    ASSERT_EQ(::mkfifo((dir_ / "p.txt").c_str(), 0644), 0);
    RunResult result = run({"-hd", "p.txt"});
    EXPECT_EQ(result.status, 1) << result.err;
    const std::vector<std::string> said = linesNaming(result.err, "p.txt");
    ASSERT_EQ(said.size(), 1u) << result.err;
    EXPECT_EQ(said[0].rfind("quarry: -hd: nothing written: p.txt: ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("pipe"), std::string::npos) << said[0];
    EXPECT_EQ(result.err.find("cannot be opened"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_fifo(dir_ / "p.txt"));
    RunResult plain = run({"-hd", "plain.txt"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(readAll(dir_ / "plain.txt"),
              readAll(fs::path(QUARRY_BUILD_DIR) / "share" / "quarry" / "help" / "quarry.dat.txt"));
}

// -hd into a file the user (nobody) may not replace, played by root as the colleague and the
// other user: a colleague's file the user may not write, with a second name, in a folder of
// the shared group (2775); another user's file in a sticky folder open to all. Each is
// refused with the file and the reason on standard error, once, on one line, and the file
// keeps its inode, owner and content.
TEST_F(CliTest, HelpIntoAFileTheUserMayNotReplaceIsRefusedWithTheReason) {
    if (geteuid() != 0) GTEST_SKIP() << "playing the colleague and the other user needs root";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    constexpr gid_t kUserGroup = 65534;
    struct Case {
        const char* folder;
        mode_t folderMode;
        gid_t folderGroup;
        bool secondName;
        const char* reason;
    };
    const Case cases[] = {{"shared", 02775, kUserGroup, true, "Permission denied"},
                          {"open", 01777, 0, false, "another user's file, in a folder where only its owner may replace it"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = dir_ / c.folder, target = folder / "r1.txt";
        fs::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), 0, c.folderGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        std::ofstream(target) << "the colleague's text\n";
        ASSERT_EQ(::chown(target.c_str(), 0, kUserGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        if (c.secondName) {
            ASSERT_EQ(::link(target.c_str(), (folder / "r1_other.txt").c_str()), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);

        const std::string given = std::string(c.folder) + "/r1.txt";
        RunResult result = run({"-hd", given}, {}, "setpriv --reuid=65534 --regid=65534 --clear-groups");
        EXPECT_EQ(result.status, 1) << "a run whose only job failed\n" << result.err;
        const std::string reason = given + ": " + c.reason;
        EXPECT_EQ(linesNaming(result.err, given), (std::vector<std::string>{"quarry: -hd: nothing written: " + reason}))
            << "said once, on one line";
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the colleague's file was replaced";
        EXPECT_EQ(after.st_uid, 0u);
        EXPECT_EQ(after.st_mode & 07777, 0644u);
        EXPECT_EQ(readAll(target), "the colleague's text\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), c.secondName ? 2 : 1)
            << "left beside the file";
    }
}

// -hd into the user's own program file (set-user-ID and set-group-ID, 06755) in a folder the
// user may not write, so that it is written in place: the special bits the write takes away
// stand again where the user may give them; the set-group-ID bit of a file of a group the
// user is not in cannot be, and that is said.
TEST_F(CliTest, HelpWrittenInPlaceKeepsTheSpecialBitsOrSaysWhichAreLost) {
    if (geteuid() != 0) GTEST_SKIP() << "playing the folder's owner needs root";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string expected = readAll(fs::path(QUARRY_BUILD_DIR) / "share" / "quarry" / "help" / "quarry.dat.txt");
    struct Case {
        const char* folder;
        gid_t group;  // the file's group: the user's own, or root's
        mode_t after;
        const char* lost;  // what is said to be lost, "" for nothing
    };
    const Case cases[] = {{"g3", 65534, 06755, ""}, {"g4", 0, 04755, "its set-group-ID bit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = dir_ / c.folder, target = folder / "tool.txt";
        fs::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        std::ofstream(target) << "#!/bin/sh\necho the user's tool\n";
        ASSERT_EQ(::chown(target.c_str(), 65534, c.group), 0);
        ASSERT_EQ(::chmod(target.c_str(), 06755), 0);
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);

        const std::string given = std::string(c.folder) + "/tool.txt";
        RunResult result = run({"-hd", given}, {}, "setpriv --reuid=65534 --regid=65534 --clear-groups");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readAll(target), expected) << "the help text was not written";
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "not written in place";
        EXPECT_EQ(after.st_mode & 07777, c.after) << std::oct << (after.st_mode & 07777);
        const std::string said = std::string("quarry: ") + given + " is written in place, and " + c.lost + " could not be kept\n";
        if (*c.lost == '\0') {
            EXPECT_EQ(result.err.find("could not be kept"), std::string::npos) << result.err;
        } else {
            EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
        }
    }
}

// A help page beyond what a help page is: the one true reason is said, and no other.
TEST_F(CliTest, AHelpPageOverOneMegabyteIsSaidToBeTooLargeAndNothingElse) {
    fs::create_directories(dir_ / "home" / "help");
    std::ofstream(dir_ / "home" / "help" / "quarry.key.txt", std::ios::binary) << std::string((1u << 20) + 1, 'k');
    RunResult result = run({"-hk", "copy.txt"}, {"SVHOME=" + (dir_ / "home").string()});
    EXPECT_EQ(result.status, 1) << "a run whose only job failed";
    expectErrorTail(result.err, "Error: Help file \"quarry.key.txt\" is larger than 1 MB; it is not shown.\n",
                    "quarry -hk, a help page of 1 MB and a byte");
    EXPECT_EQ(result.err.find("not found"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir_ / "copy.txt"));
}

// A help text asked into the log, by its name or by a link to it: refused, and the log
// keeps the run's record.
TEST_F(CliTest, HelpIntoTheLogIsRefused) {
    const fs::path logPath = dir_ / "quarry.log";
    fs::create_symlink("quarry.log", dir_ / "lg.txt");
    for (const char* target : {"quarry.log", "lg.txt"}) {
        SCOPED_TRACE(target);
        RunResult result = run({"-hk", target}, {"SV_LOGGING_FILE=" + logPath.string()});
        EXPECT_EQ(result.status, 1) << "a run whose only job failed";
        // The link is said with the file it reaches.
        const std::string reached = std::string(target) == "lg.txt" ? " (" + fs::canonical(logPath).string() + ")" : "";
        expectErrorTail(result.err,
                        std::string("Error: \"") + target + "\"" + reached + " is the log file: choose another name.\n",
                        std::string("quarry -hk ") + target);
        const std::string log = readAll(logPath);
        EXPECT_EQ(log.rfind("Version ", 0), 0u) << "the log lost its record: " << log.substr(0, 200);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "lg.txt")));
    }
}

TEST_F(CliTest, LogFileRecordsTheStart) {
    fs::path logPath = dir_ / "quarry.log";
    fs::create_directory(dir_ / "scratch");
    RunResult result = run({"model.faces", "-ss", "4"},
                           {"SV_LOGGING_FILE=" + logPath.string(), "SV_TMPDIR=" + (dir_ / "scratch").string(),
                            "SV_ENABLE_FLOWVEC=1"});
    EXPECT_EQ(result.status, 0);
    std::string log = readAll(logPath);
    EXPECT_EQ(log.rfind("Version 8.0 Linux, Dec 29 2009\n", 0), 0u) << log;
    std::string arguments = std::string("arg 0: ") + QUARRY_BINARY + "\narg 1: model.faces\narg 2: -ss\narg 3: 4\n";
    EXPECT_NE(log.find(arguments), std::string::npos) << log;
    EXPECT_NE(log.find("\nSV_ENABLE_FLOWVEC = 1\nSV_LOGGING_FILE = " + logPath.string() + "\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("SV_TMPDIR = " + (dir_ / "scratch").string() + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Using tmp directory: " + (dir_ / "scratch").string() + "\n"), std::string::npos) << log;
}

TEST_F(CliTest, ALogOrTemporaryDirectoryThatCannotBeWrittenIsSaidOnce) {
    // A log in a folder that is not there, and a temporary directory that is not there (a
    // folder without write permission would not stop root, who runs the tests in CI).
    const fs::path logPath = dir_ / "no-such-folder" / "quarry.log";
    const fs::path temporary = dir_ / "no-such-tmp";
    // -dir chooses the temporary directory again: still said once.
    RunResult result = run({"model.faces", "-dir", dir_.string(), "-ss", "4"},
                           {"SV_LOGGING_FILE=" + logPath.string(), "SV_TMPDIR=" + temporary.string()});
    EXPECT_EQ(result.status, 0);
    const auto count = [&](const std::string& text) {
        int n = 0;
        for (size_t at = result.err.find(text); at != std::string::npos; at = result.err.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("quarry: the log file \"" + logPath.string() + "\" (SV_LOGGING_FILE) cannot be written"), 1)
        << result.err;
    EXPECT_EQ(count("quarry: the temporary directory \"" + temporary.string() +
                    "\" (SV_TMPDIR) cannot be written; temporary files go to " + dir_.string() + "\n"),
              1)
        << result.err;
    // Usable ones are taken without a word.
    fs::create_directory(dir_ / "scratch");
    RunResult fine = run({"model.faces", "-ss", "4"}, {"SV_LOGGING_FILE=" + (dir_ / "q.log").string(),
                                                       "SV_TMPDIR=" + (dir_ / "scratch").string()});
    EXPECT_EQ(fine.err.find("cannot be written"), std::string::npos) << fine.err;
}

// A folder -tmpdir or -dir names that the start cannot use is said with why and with the
// folder the program uses instead; a usable one is taken without a word.
TEST_F(CliTest, AnUnusableTmpdirOrDirFolderIsSaidWithWhatIsUsedInstead) {
    std::ofstream(dir_ / "plain.txt") << "a file";
    fs::create_directory(dir_ / "scratch");
    const std::string start = fs::canonical(dir_).string();
    struct Case {
        std::vector<std::string> options;
        std::string said;  // "" for nothing
    };
    const Case cases[] = {
        {{"-tmpdir", "no-such-tmp"},
         "quarry: Error: -tmpdir \"no-such-tmp\" cannot be used: it does not exist. Temporary files go to "},
        {{"-tmpdir", "plain.txt"}, "quarry: Error: -tmpdir \"plain.txt\" cannot be used: it is not a folder."},
        {{"-dir", "no-such-dir"},
         "quarry: Error: -dir \"no-such-dir\" cannot be used: it does not exist. Files are read from " + start + "."},
        {{"-tmpdir", "scratch"}, ""},
        {{"-dir", "scratch"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"model.faces"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"-ss", "4"});
        const fs::path logPath = dir_ / "q.log";
        RunResult result = run(arguments, {"SV_LOGGING_FILE=" + logPath.string()});
        const std::string log = readAll(logPath);
        if (c.said.empty()) {
            EXPECT_EQ(result.err.find("cannot be used"), std::string::npos) << c.options[0] << ": " << result.err;
            if (c.options[0] == "-tmpdir") {
                EXPECT_NE(log.find("Using tmp directory: " + start + "/scratch\n"), std::string::npos) << log;
            }
        } else {
            EXPECT_NE(result.err.find(c.said), std::string::npos)
                << "expected: " << c.said << "\ngot: " << result.err;
            EXPECT_NE(log.find(c.said.substr(std::string("quarry: ").size())), std::string::npos) << log;
        }
    }
}

// SV_LOGGING_FILE names a path that another user could lead elsewhere: their link at the
// name, their link to a folder on the way, a pipe or a file of theirs at the name, the user's
// own link that leads to another user's link or sits in a folder anyone may change. None of
// them decides what is written: the user's files keep their text, the run does not wait on
// the pipe, and standard error says once why nothing is logged. The user's own link in a
// sticky shared folder (as /tmp is) leads to the log, as before, when it leads to a log.
TEST_F(CliTest, ALogPathAnotherUserCouldLeadElsewhereWritesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const fs::path shared = dir_ / "shared";  // sticky, as /tmp
    const fs::path open = dir_ / "open";      // anyone may rename in it
    const fs::path own = dir_ / "own";        // the user's own folder
    for (const fs::path& folder : {shared, open, own}) fs::create_directory(folder);
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const fs::path target = own / "secret.txt";
    const std::string theirs = "Version 8.0 Linux, Dec 29 2009\nthe other user's text\n";
    const auto asOther = [](const std::function<bool()>& make) {
        return testsupport::runAsOrdinaryUser({}, [&]() -> std::string {
            return make() ? std::string() : std::string("cannot plant: ") + std::strerror(errno);
        });
    };
    struct Case {
        const char* what;
        std::function<std::string()> plant;  // "" when planted
        fs::path log;
        const char* said;  // "" when the log is written
    };
    const Case cases[] = {
        {"another user's link at the name",
         [&] { return asOther([&] { return ::symlink(target.c_str(), (shared / "theirs.log").c_str()) == 0; }); },
         shared / "theirs.log", "is another user's link"},
        {"another user's link to a folder of the user's on the way",
         [&] { return asOther([&] { return ::symlink(own.c_str(), (shared / "dir").c_str()) == 0; }); },
         shared / "dir" / "secret.txt", "is another user's link"},
        {"the user's own link to another user's link",
         [&] {
             std::error_code error;
             fs::create_symlink(shared / "toggled.log", dir_ / "pointer.log", error);
             if (error) return error.message();
             return asOther([&] { return ::symlink(target.c_str(), (shared / "toggled.log").c_str()) == 0; });
         },
         dir_ / "pointer.log", "is another user's link"},
        {"the user's own link in a folder anyone may change",
         [&] {
             std::error_code error;
             fs::create_symlink(target, open / "mine.log", error);
             return error ? error.message() : std::string();
         },
         open / "mine.log", "which others may replace"},
        {"a pipe another user made at the name",
         [&] { return asOther([&] { return ::mkfifo((shared / "pipe.log").c_str(), 0666) == 0; }); },
         shared / "pipe.log", "is a pipe"},
        {"another user's file at the name, begun as a log",
         [&] {
             return asOther([&] {
                 std::ofstream(shared / "their.log") << theirs;
                 return ::chmod((shared / "their.log").c_str(), 0666) == 0;
             });
         },
         shared / "their.log", "is another user's file"},
        {"the user's own link in the sticky folder, to an earlier log",
         [&] {
             std::ofstream(target, std::ios::trunc) << "Version 8.0 Linux, Dec 29 2009\nan earlier run\n";
             std::error_code error;
             fs::create_symlink(target, shared / "mine.log", error);
             return error ? error.message() : std::string();
         },
         shared / "mine.log", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(target, std::ios::trunc) << "the user's own text\n";
        ASSERT_EQ(c.plant(), "");
        const std::string before = fs::is_fifo(c.log) ? "" : readAll(c.log);
        RunResult result = run({"model.faces", "-ss", "4"}, {"SV_LOGGING_FILE=" + c.log.string()});
        EXPECT_EQ(result.status, 0) << "the run must end by itself, never wait on the log: " << result.err;
        const std::string said = "quarry: the log file \"" + c.log.string() + "\" (SV_LOGGING_FILE) ";
        size_t count = 0;
        for (size_t at = result.err.find(said); at != std::string::npos; at = result.err.find(said, at + 1)) ++count;
        const std::string text = readAll(target);
        if (c.said[0] != '\0') {
            EXPECT_EQ(text, "the user's own text\n") << "a path another user leads decided what was written";
            EXPECT_EQ(count, 1u) << result.err;
            EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("; nothing is logged\n"), std::string::npos) << result.err;
            if (!fs::is_fifo(c.log)) {
                EXPECT_EQ(readAll(c.log), before) << "nothing is written at the name";
            }
        } else {
            EXPECT_EQ(text.rfind("Version 8.0", 0), 0u) << "the user's own link leads to the log: " << text;
            EXPECT_EQ(text.find("an earlier run"), std::string::npos) << "the earlier log is emptied first";
            EXPECT_EQ(count, 0u) << result.err;
        }
    }
    EXPECT_EQ(readAll(shared / "their.log"), theirs);
}

// SV_LOGGING_FILE names standard error, by each of its names, while standard error is a file
// another user made for the run (as under sudo or a service, where the user could not open
// it): the log goes to the descriptor the run was given, never opened again by its name.
TEST_F(CliTest, ALogOnStandardErrorIsWrittenToTheDescriptorTheRunWasGiven) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    for (const char* name : {"/dev/stderr", "/dev/fd/2", "/proc/self/fd/2"}) {
        SCOPED_TRACE(name);
        RunResult result = run({"-ss", "4"}, {std::string("SV_LOGGING_FILE=") + name},
                               "setpriv --reuid=65534 --regid=65534 --clear-groups");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("nothing is logged"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Version 8.0 Linux"), std::string::npos) << "nothing logged: " << result.err;
        EXPECT_NE(result.err.find("Usage: Error: quarry -ss <num>, where <num> is 2 or 3.\n"), std::string::npos);
        EXPECT_NE(result.err.find("3D Ivevuz ended."), std::string::npos) << "the log stopped: " << result.err;
    }
}

TEST_F(CliTest, DebugVariableEchoesArguments) {
    RunResult result = run({"-si"}, {"DERADERU=x"});
    EXPECT_EQ(result.out, std::string("arg 0: ") + QUARRY_BINARY + "\narg 1: -si\nUsage: quarry -si <directory>\n");
}
