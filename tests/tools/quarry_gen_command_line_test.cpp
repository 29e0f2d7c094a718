// quarry-gen's command line: every command answers --help and -h with its own usage and
// status 0 and writes nothing; a file or directory name that starts with "-" is refused with
// the reason and status 2, and nothing is written under it; an option's value that is
// missing or out of what the option takes is refused with the option's name and what it
// takes; a file that cannot be written is said with the system's reason.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/generator_run.h"
#include "support/scratch_dir.h"

namespace {

using testsupport::GeneratorRun;
using testsupport::runGenerator;

// The names in the scratch directory besides the captured output, sorted.
std::vector<std::string> writtenNames(const testsupport::ScratchDir& scratch) {
    std::vector<std::string> names;
    // The iterator does not descend, so a directory the generator made counts as one name,
    // whatever it holds.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        const std::string name = entry.path().filename().string();
        if (name != "out.txt" && name != "err.txt") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Builds the whole expected message, newline included. The name goes in twice: refusal("demo",
// "-d") quotes '-d' and suggests writing ./-d.
std::string refusal(const std::string& command, const std::string& name) {
    return "quarry-gen " + command + ": refusing the name '" + name +
           "', which starts with '-'; the names come before the options (write ./" + name + " for such a name)\n";
}

// Runs the generator twice for a row of the table, once with --help and once with -h appended. The
// rows with further arguments show that help is answered even where an option still lacks its
// value, as in "faces model.faces --zones --help".
TEST(QuarryGenCommandLine, EveryCommandAnswersHelpWithItsOwnUsageAndWritesNothing) {
    const struct {
        std::vector<std::string> arguments;
        std::string firstLine;  // of the usage printed on standard output
    } cases[] = {
        {{"demo"}, "usage: quarry-gen demo <directory>"},
        {{"faces"}, "usage: quarry-gen faces <file> [options]"},
        {{"fuzz-seeds"}, "usage: quarry-gen fuzz-seeds <directory> [target]"},
        {{"fuzz-reproducers"}, "usage: quarry-gen fuzz-reproducers <directory>"},
        {{"ann"}, "usage: quarry-gen ann <file> [--fixed] [--extent X0 Y0 X1 Y1] | ann <file> --line X0 Y0 X1 Y1"},
        {{"glyph-tables"}, "usage: quarry-gen glyph-tables <hershey directory> <file>"},
        {{"bwd"}, "usage: quarry-gen bwd <file> [--version V] [--palette] [--demo] [--damage NAME]"},
        {{"conformal"}, "usage: quarry-gen conformal <directory>"},
        {{"scatter"}, "usage: quarry-gen scatter <file> [options]"},
        {{"legacy-grid"}, "usage: quarry-gen legacy-grid <file> [--nodes NX NY NZ] [--trailer N] [--projection]"},
        // Asked for after a name or among the options, too.
        {{"faces", "model.faces", "--zones"}, "usage: quarry-gen faces <file> [options]"},
        {{"glyph-tables", "fonts"}, "usage: quarry-gen glyph-tables <hershey directory> <file>"},
        {{}, "usage: quarry-gen <command> <name> [options], one of:"},
    };
    for (const auto& c : cases) {
        for (const char* help : {"--help", "-h"}) {
            std::vector<std::string> arguments = c.arguments;
            arguments.push_back(help);
            // The command line as text, so that a failed check names the run it belongs to.
            std::string shown;
            for (const std::string& a : arguments) shown += " " + a;
            // A new directory for the run, so that a file written by an earlier one cannot be
            // taken for its own.
            testsupport::ScratchDir scratch;
            const GeneratorRun run = runGenerator(scratch, arguments);
            EXPECT_EQ(run.status, 0) << shown;
            // Without a newline find gives npos and substr keeps the whole output, so the
            // comparison still works on one-line output.
            EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.firstLine) << shown;
            EXPECT_GT(std::count(run.out.begin(), run.out.end(), '\n'), 1) << shown << ": more than the first line";
            EXPECT_EQ(run.err, "") << shown;
            EXPECT_EQ(writtenNames(scratch), std::vector<std::string>{}) << shown;
        }
    }
}

// The table covers names given as the first argument, as a later one and as the value of --ply. In
// the --ply row model.faces is a good name, yet nothing may be written: the refusal has to come
// before the first file is made.
TEST(QuarryGenCommandLine, NamesThatStartWithADashAreRefusedAndNothingIsWritten) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err;                   // exactly
        std::vector<std::string> written;  // in the scratch directory
    } cases[] = {
        {{"demo", "-d"}, 2, refusal("demo", "-d"), {}},
        {{"faces", "--out.faces"}, 2, refusal("faces", "--out.faces"), {}},
        {{"faces", "-x", "--zones", "2"}, 2, refusal("faces", "-x"), {}},
        {{"faces", "model.faces", "--ply", "-model.ply"}, 2, refusal("faces", "-model.ply"), {}},
        {{"fuzz-seeds", "-s"}, 2, refusal("fuzz-seeds", "-s"), {}},
        {{"fuzz-reproducers", "--r"}, 2, refusal("fuzz-reproducers", "--r"), {}},
        {{"ann", "-a.ann", "--fixed"}, 2, refusal("ann", "-a.ann"), {}},
        {{"glyph-tables", "/usr/share/hershey-fonts", "-g.cpp"}, 2, refusal("glyph-tables", "-g.cpp"), {}},
        {{"bwd", "-w.bwd"}, 2, refusal("bwd", "-w.bwd"), {}},
        {{"conformal", "--step"}, 2, refusal("conformal", "--step"), {}},
        {{"scatter", "-s.dat", "--lines", "2"}, 2, refusal("scatter", "-s.dat"), {}},
        // Such a name written as the refusal says is taken.
        {{"faces", "./-x.faces"}, 0, "", {"-x.faces"}},
        // A command without its name shows its usage as the error.
        {{"bwd"}, 2, "usage: quarry-gen bwd <file>", {}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += " " + a;
        testsupport::ScratchDir scratch;
        const GeneratorRun run = runGenerator(scratch, c.arguments);
        EXPECT_EQ(run.status, c.status) << shown;
        if (c.err.rfind("usage:", 0) == 0)
            EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << shown << ": " << run.err;
        else
            EXPECT_EQ(run.err, c.err) << shown;
        // Also checks the accepted spelling: "./-x.faces" has to appear in the directory as
        // "-x.faces".
        EXPECT_EQ(writtenNames(scratch), c.written) << shown;
    }
}

// The rows mix values that are no number, out of range, missing or at odds with another option,
// with a few good runs between them. Some values are fine alone but not together: 1000000 lines of
// 1000 points make 1000000000 records, above the limit of 100000000. For --box 0 0 0 10 0 5 the Y
// range runs from 0 to 0, so the message quotes '0 .. 0'.
TEST(QuarryGenCommandLine, BadOptionValuesAreRefusedWithTheOptionAndWhatItTakes) {
    // The wording shared by several rows, which add the refused value after it. The row for a
    // missing value has a text of its own.
    const std::string scatterLines = "--lines takes a whole number from 0 to 1000000";
    // The versions are a fixed set and not a range: 7.5 lies between two of them and is refused,
    // while 8 is taken as well as 8.0.
    const std::string bwdVersions = "--version takes 7.0, 7.01, 7.99, 8.0 or 8.01";
    const struct {
        std::vector<std::string> arguments;
        std::string err;  // exactly; "" for a run that writes its file with status 0
    } cases[] = {
        {{"scatter", "x.dat", "--points", "abc"},
         "quarry-gen scatter: --points takes a whole number from 1 to 100000000, not 'abc'\n"},
        {{"scatter", "x.dat", "--lines", "-3"}, "quarry-gen scatter: " + scatterLines + ", not '-3'\n"},
        {{"scatter", "x.dat", "--lines", "1e12"}, "quarry-gen scatter: " + scatterLines + ", not '1e12'\n"},
        {{"scatter", "x.dat", "--lines", "99999999999999999999"},
         "quarry-gen scatter: " + scatterLines + ", not '99999999999999999999'\n"},
        {{"scatter", "x.dat", "--lines"},
         "quarry-gen scatter: --lines needs a value: a whole number from 0 to 1000000\n"},
        {{"scatter", "x.dat", "--fixed", "--nulls", "1.5"},
         "quarry-gen scatter: --nulls takes a number from 0 to 1, not '1.5'\n"},
        {{"scatter", "x.dat", "--seed", "-1"},
         "quarry-gen scatter: --seed takes a whole number from 0 to 4294967295, not '-1'\n"},
        {{"scatter", "x.dat", "--variant", "odd"},
         "quarry-gen scatter: --variant takes one of no-header, no-x, no-y, nothing-for-z, all-invalid, "
         "blank-and-comment or rejected-row, not 'odd'\n"},
        {{"scatter", "x.dat", "--lines", "1000000", "--points", "1000"},
         "quarry-gen scatter: --lines 1000000 and --points 1000 make 1000000000 records; at most 100000000\n"},
        {{"scatter", "x.dat", "--colour"},
         "quarry-gen scatter: unknown option '--colour' (quarry-gen scatter --help lists them)\n"},
        {{"scatter", "x.dat", "--lines", "0", "--points", "3", "--nulls", "0.5", "--variant", "no-x"}, ""},
        {{"bwd", "b.bwd", "--version", "9"}, "quarry-gen bwd: " + bwdVersions + ", not '9'\n"},
        {{"bwd", "b.bwd", "--version", "abc"}, "quarry-gen bwd: " + bwdVersions + ", not 'abc'\n"},
        {{"bwd", "b.bwd", "--version", "7.5"}, "quarry-gen bwd: " + bwdVersions + ", not '7.5'\n"},
        {{"bwd", "b.bwd", "--version"}, "quarry-gen bwd: --version needs a value: 7.0, 7.01, 7.99, 8.0 or 8.01\n"},
        {{"bwd", "b.bwd", "--damage", "dented"},
         "quarry-gen bwd: --damage takes one of bad-magic, truncated-record, negative-count, one-point-path, "
         "bad-color-index, count-past-end, huge-color-count, negative-color-count, truncated-header or nul-bytes, "
         "not 'dented'\n"},
        {{"bwd", "b.bwd", "--version", "7.01", "--palette"}, ""},
        {{"bwd", "b.bwd", "--version", "8"}, ""},
        {{"faces", "m.faces", "--zones", "0"}, "quarry-gen faces: --zones takes a whole number from 1 to 1000, not '0'\n"},
        {{"faces", "m.faces", "--version", "3"}, "quarry-gen faces: --version takes one of 1, 2 or 4, not '3'\n"},
        {{"faces", "m.faces", "--curvature", "abc"},
         "quarry-gen faces: --curvature takes a number from 0 up to but not including 0.5, not 'abc'\n"},
        {{"faces", "m.faces", "--box", "0", "0", "0", "10", "0", "5"},
         "quarry-gen faces: --box takes six numbers X0 Y0 Z0 X1 Y1 Z1, each minimum below its maximum, not '0 .. 0'\n"},
        {{"faces", "m.faces", "--box", "0", "0", "0"},
         "quarry-gen faces: --box needs a value: six numbers X0 Y0 Z0 X1 Y1 Z1, each minimum below its maximum\n"},
        {{"ann", "a.ann", "--extent", "0", "0", "abc", "5"},
         "quarry-gen ann: --extent takes four numbers X0 Y0 X1 Y1, each minimum below its maximum, not 'abc'\n"},
        {{"faces", "m.faces", "--zones", "2", "--columns", "4", "--rows", "3", "--box", "0", "0", "0", "10", "10", "5"},
         ""},
        {{"legacy-grid", "g.3grd", "--nodes", "4", "0", "2"},
         "quarry-gen legacy-grid: --nodes takes a whole number from 1 to 100, not '0'\n"},
        {{"legacy-grid", "g.3grd", "--trailer", "4"},
         "quarry-gen legacy-grid: --trailer takes a whole number from 0 to 3, not '4'\n"},
        {{"legacy-grid", "g.3grd", "--nodes", "2", "3", "4", "--trailer", "3", "--projection"}, ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += " " + a;
        testsupport::ScratchDir scratch;
        const GeneratorRun run = runGenerator(scratch, c.arguments);
        EXPECT_EQ(run.err, c.err) << shown;
        // An empty expected error marks a run that must succeed. Its one file must bear the name
        // in arguments[1], so a new row of this kind has to put the file name second and write
        // nothing else.
        if (c.err.empty()) {
            EXPECT_EQ(run.status, 0) << shown;
            EXPECT_EQ(writtenNames(scratch), std::vector<std::string>{c.arguments[1]}) << shown;
        } else {
            // Status 2 stands for a command line that is refused. A file that cannot be written
            // gives 1, as the next test expects.
            EXPECT_EQ(run.status, 2) << shown;
            EXPECT_EQ(writtenNames(scratch), std::vector<std::string>{}) << shown << ": nothing is written";
        }
    }
}

// The end of the message for a folder in the way, with its newline. The rows below put the
// command's prefix and the name before it.
const std::string kFolder = "it is a folder, not a file: it cannot be written\n";

// A directory to write into is made as the demo's is; a file that cannot be written is said
// with the one writer's reason, as the viewer says it.
TEST(QuarryGenCommandLine, MakesItsDirectoryAndSaysWhyAFileCannotBeWritten) {
    // One directory serves the whole test, because the runs need the obstacles set up in it. The
    // names passed are relative and resolve there, as the check of conf/deeper shows.
    testsupport::ScratchDir scratch;
    // Neither conf nor deeper exists yet, so both levels have to be made.
    const GeneratorRun conformal = runGenerator(scratch, {"conformal", "conf/deeper"});
    EXPECT_EQ(conformal.status, 0) << conformal.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.file("conf/deeper/small.3grd"))) << conformal.err;

    // An empty folder that takes the place of the output file in the first four rows. It has to be
    // empty, since the loop checks that it still is after a run.
    ASSERT_TRUE(std::filesystem::create_directory(scratch.file("demo")));
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"faces", "demo"}, "quarry-gen: cannot write demo: " + kFolder},
        {{"scatter", "demo"}, "quarry-gen: cannot write demo: " + kFolder},
        {{"bwd", "demo"}, "quarry-gen: cannot write demo: " + kFolder},
        {{"ann", "demo"}, "quarry-gen: cannot write demo: " + kFolder},
        {{"faces", "nowhere/m.faces"}, "quarry-gen: cannot write nowhere/m.faces: Directory \"nowhere\" does not exist\n"},
        {{"faces", "demo.faces/m.faces"}, "quarry-gen: cannot write demo.faces/m.faces: \"demo.faces\" is not a directory\n"},
    };
    // A plain file used as if it were a folder in the last row. It must exist before the loop, or
    // that row would get the "does not exist" message of the row before it.
    std::ofstream(scratch.file("demo.faces")) << "not a folder\n";
    for (const auto& c : cases) {
        const GeneratorRun run = runGenerator(scratch, c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments[0] << " " << c.arguments[1];
        EXPECT_EQ(run.err, c.err) << c.arguments[0] << " " << c.arguments[1];
        // Catches a file, even a temporary one, that was put inside the folder instead of in its
        // place.
        EXPECT_TRUE(std::filesystem::is_empty(scratch.file("demo"))) << c.arguments[0] << ": nothing left in it";
    }
}

// What is no file at a name the demo writes (a pipe, a device, a socket) is refused with what
// it is and status 1, at once: the generator never opens it, so never waits on a pipe nor
// writes into a device. The ordinary demo beside it is written.
TEST(QuarryGenCommandLine, TheDemoRefusesWhatIsNoFileAtOnceAndWritesNothingIntoIt) {
    // Puts something that is no regular file where the demo would write its grid, runs the demo,
    // and compares the node before and after. A last run into a fresh folder shows that the demo
    // itself works.
    testsupport::ScratchDir scratch;
    // The text in what does two jobs: it selects how the node is made and it is the wording
    // expected in the message.
    struct Case {
        const char* folder;
        std::string what;
    };
    // Making a device node takes root's rights. For other users the second case becomes another
    // socket, so the test still runs in full but without the device.
    std::vector<Case> cases = {{"g", "a pipe"}, {"h", geteuid() == 0 ? "a device" : "a socket"}, {"i", "a socket"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path at = std::filesystem::path(scratch.file(c.folder)) / "demo.3grd";
        ASSERT_TRUE(std::filesystem::create_directory(at.parent_path()));
        if (c.what == "a pipe") {
            // Opening a pipe for writing blocks while nobody reads from it, and nobody does here.
            // A generator that opened it would hang, not fail.
            ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
        } else if (c.what == "a device") {
            // Reached only as root, since the table asks for a device in no other case.
            ASSERT_EQ(::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        } else {
            // Binding a Unix socket creates its node in the file system. The node stays after the
            // descriptor is closed, so nothing is listening when the generator runs.
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Copies at most one byte less than the field holds, and the zeroed structure supplies
            // the terminator. If the path were cut short, the node would be under another name and
            // the lstat below would fail the test.
            std::strncpy(address.sun_path, at.c_str(), sizeof address.sun_path - 1);
            ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(socket);
        }
        struct stat before {};
        // lstat looks at the node itself and does not open it, so it is no risk with a pipe.
        ASSERT_EQ(::lstat(at.c_str(), &before), 0);
        const GeneratorRun run = runGenerator(scratch, {"demo", c.folder}, 60);
        EXPECT_EQ(run.status, 1) << "124 is a run that never ended\n" << run.err;
        EXPECT_EQ(run.err, "quarry-gen: cannot write " + std::string(c.folder) + "/demo.3grd: it is " + c.what +
                               ", not a file: it cannot be written\n");
        struct stat after {};
        ASSERT_EQ(::lstat(at.c_str(), &after), 0);
        // The same inode means the node was not removed and replaced by a new file under its name,
        // as writing a temporary file and renaming it would do. The mode holds the file type as
        // well as the permissions.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    const GeneratorRun ordinary = runGenerator(scratch, {"demo", "plain"}, 120);
    EXPECT_EQ(ordinary.status, 0) << ordinary.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.file("plain/demo.3grd")));
    // A lower bound only, so that an empty or barely begun file does not pass as a demo.
    EXPECT_GT(std::filesystem::file_size(scratch.file("plain/demo.3grd")), 1000u);
}

}  // namespace

// demo.script names the model and its frames by full paths: in a folder whose name holds a
// blank each name is quoted, as the views write such names, so that the script reads it
// whole; in a folder without one the names stay bare. Each names a file that is there.
TEST(QuarryGenCommandLine, TheDemoScriptQuotesNamesThatHoldABlank) {
    testsupport::ScratchDir scratch;
    // Both folders lie in the same scratch directory. The generator gets "demo 2" as one argument,
    // blank included.
    for (const std::string folder : {"demo 2", "demo"}) {
        SCOPED_TRACE(folder);
        const GeneratorRun run = runGenerator(scratch, {"demo", folder});
        ASSERT_EQ(0, run.status) << run.err;
        std::ifstream script(scratch.file(folder + "/demo.script"));
        std::string line;
        int names = 0;
        while (std::getline(script, line)) {
            // Splits at the first blank only, so blanks inside the path stay in the value:
            // facesfile "/a/demo 2/m" gives the keyword facesfile and the value "/a/demo 2/m" with
            // its quotes.
            const size_t blank = line.find(' ');
            const std::string keyword = line.substr(0, blank);
            // Other lines of the script are passed over and do not count towards the total.
            if (keyword != "facesfile" && keyword != "vuefile") continue;
            const std::string value = line.substr(blank + 1);
            const bool quoted = folder.find(' ') != std::string::npos;
            // Stripping the quotes takes two characters off. With a shorter value, size() - 2
            // would wrap round to a huge length.
            ASSERT_GE(value.size(), 2u) << line;
            // Works both ways: a name in "demo 2" must have both quotes, and a name in "demo" must
            // not be enclosed in them.
            EXPECT_EQ(quoted, value.front() == '"' && value.back() == '"') << line;
            const std::string name = quoted ? value.substr(1, value.size() - 2) : value;
            // The names are full paths, so they can be looked up from the test's own working
            // directory.
            EXPECT_TRUE(std::filesystem::is_regular_file(name)) << line;
            ++names;
        }
        // Also keeps the loop honest: a script that is empty or cannot be opened would otherwise
        // pass without a single name being checked.
        EXPECT_EQ(13, names) << "the model and twelve frames";
    }
}
