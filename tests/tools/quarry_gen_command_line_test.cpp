// quarry-gen's command line: every command answers --help and -h with its own usage and
// status 0 and writes nothing; a file or directory name that starts with "-" is refused with
// the reason and status 2, and nothing is written under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        const std::string name = entry.path().filename().string();
        if (name != "out.txt" && name != "err.txt") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string refusal(const std::string& command, const std::string& name) {
    return "quarry-gen " + command + ": refusing the name '" + name +
           "', which starts with '-'; the names come before the options (write ./" + name + " for such a name)\n";
}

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
        // Asked for after a name or among the options, too.
        {{"faces", "model.faces", "--zones"}, "usage: quarry-gen faces <file> [options]"},
        {{"glyph-tables", "fonts"}, "usage: quarry-gen glyph-tables <hershey directory> <file>"},
        {{}, "usage: quarry-gen <command> <name> [options], one of:"},
    };
    for (const auto& c : cases) {
        for (const char* help : {"--help", "-h"}) {
            std::vector<std::string> arguments = c.arguments;
            arguments.push_back(help);
            std::string shown;
            for (const std::string& a : arguments) shown += " " + a;
            testsupport::ScratchDir scratch;
            const GeneratorRun run = runGenerator(scratch, arguments);
            EXPECT_EQ(run.status, 0) << shown;
            EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.firstLine) << shown;
            EXPECT_GT(std::count(run.out.begin(), run.out.end(), '\n'), 1) << shown << ": more than the first line";
            EXPECT_EQ(run.err, "") << shown;
            EXPECT_EQ(writtenNames(scratch), std::vector<std::string>{}) << shown;
        }
    }
}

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
        EXPECT_EQ(writtenNames(scratch), c.written) << shown;
    }
}

}  // namespace
