// Child processes: started from a path with an argument vector (no shell, no search), their
// exit status returned.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/scratch_dir.h"
#include "platform/process.h"

namespace {

using testsupport::ScratchDir;

// A stand-in program in the scratch directory.
std::string writeScript(const ScratchDir& dir, const std::string& name, const std::string& body) {
    // The returned path serves both as the program to start and, where a test wants it, as the
    // first element of the argument vector.
    std::string file = dir.file(name);
    // The stream is a temporary, so the script is written out and closed at the end of this
    // statement, before anything can run it; a file still open for writing may be refused by exec.
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    chmod(file.c_str(), 0755);
    return file;
}


// Gives the first line only, without its newline; a file that cannot be opened gives an empty
// string, so a child that wrote nothing fails the comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

}  // namespace

TEST(ChildProcess, ReturnsTheExitStatusAndPassesArgumentsUnchanged) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string output = dir.path() + "/out.txt";
    // The vector's first element stands for the program name, so $1 is "two words", $2 is
    // "$HOME;rm" and $3 the output path. An expanded $HOME or a split at the space would change
    // the line written.
    std::string program = writeScript(dir, "tool", "printf '%s|%s' \"$1\" \"$2\" > \"$3\"\nexit 3");
    int status = platformRunProcess(program, {program, "two words", "$HOME;rm", output});
    EXPECT_EQ(status, 3);
    EXPECT_EQ(readFile(output), "two words|$HOME;rm") << "arguments reach the child as given, no shell expands them";
}

TEST(ChildProcess, ReportsASignalAndRefusesABareName) {
    ScratchDir dir;
    // $$ is the script's own process id, so the shell ends by signal 15 and the status expected is
    // 128 + 15 = 143.
    std::string program = writeScript(dir, "killer", "kill -TERM $$");
    EXPECT_EQ(platformRunProcess(program, {}), 128 + 15);
    EXPECT_EQ(platformStartProcess("tool", {"tool"}), -1) << "a bare name is never searched for";
    EXPECT_NE(platformLastProcessError().find("tool"), std::string::npos);
    EXPECT_EQ(platformRunProcess(dir.path() + "/missing", {}), -1);
}

TEST(ChildProcess, PollsAndTerminatesARunningChild) {
    ScratchDir dir;
    std::string program = writeScript(dir, "sleeper", "sleep 30");
    int child = platformStartProcess(program, {});
    ASSERT_GT(child, 0);
    // The two negative answers differ: -2 is a child still running, -1 one that is no longer
    // known.
    EXPECT_EQ(platformPollProcess(child), -2) << "the child is still running";
    platformTerminateProcess(child);
    EXPECT_EQ(platformPollProcess(child), -1) << "a reaped child is no longer ours";
}

TEST(ChildProcess, AChildThatIgnoresTheRequestToEndIsKilled) {
    ScratchDir dir;
    // An ignored signal stays ignored in the programs a shell starts, so neither the shell nor its
    // sleep ends on SIGTERM.
    std::string program = writeScript(dir, "stubborn", "trap '' TERM\nsleep 30");
    int child = platformStartProcess(program, {});
    ASSERT_GT(child, 0);
    // Without this pause the request could arrive before the shell has run its trap line, and the
    // child would end without having to be killed.
    usleep(200000);  // the trap is set
    const auto start = std::chrono::steady_clock::now();
    platformTerminateProcess(child);
    const long long waitedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waitedMs, 5000) << "the caller is not held until the child chooses to end";
    EXPECT_EQ(platformPollProcess(child), -1) << "the child is gone and reaped";
}
