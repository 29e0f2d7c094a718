// The well toolbox link with a stand-in toolbox on PATH that records its arguments, its
// working directory and its process id and then waits: the start makes a folder of the
// program's own with an empty answer directory and starts the program there with the two
// names as arguments, the view file is written whole through a temporary file, the stop ends
// the program and removes its files, the answer directory becomes the directory
// synchronisation input, nothing of the start folder's is read or touched, a missing program
// is named, and directory input in use is given up only on "y".
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/scratch_dir.h"
#include "support/scripted_prompts.h"
#include "support/scripted_lists.h"
#include "viewer/commands/well_commands.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/state/sync.h"
#include "viewer/state/well_toolbox.h"

namespace fs = std::filesystem;

namespace {

// Whether the file appears within ten seconds (the program runs beside the test).
bool appears(const fs::path& path) {
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

class WellToolboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        startDir_ = fs::current_path();
        fs::current_path(dir_);
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        fs::create_directories(dir_ / "bin");
        const fs::path program = dir_ / "bin" / kToolboxProgram;
        std::ofstream(program) << "#!/bin/sh\n"
                               << "printf '%s\\n' \"$@\" > \"" << (dir_ / "args.txt").string() << ".tmp\"\n"
                               << "pwd > \"" << (dir_ / "cwd.txt").string() << "\"\n"
                               << "echo $$ > \"" << (dir_ / "pid.txt").string() << "\"\n"
                               << "mv \"" << (dir_ / "args.txt").string() << ".tmp\" \"" << (dir_ / "args.txt").string()
                               << "\"\n"
                               << "exec sleep 30\n";
        ::chmod(program.c_str(), 0755);
        setenv("PATH", ((dir_ / "bin").string() + ":" + savedPath_).c_str(), 1);
        testsupport::installPromptScript();
        clearMessages();
        savedTempDir_ = gTempDir;
        fs::create_directories(dir_ / "tmp");
        gTempDir = (dir_ / "tmp").string();
    }
    void TearDown() override {
        resetWellToolbox();
        gTempDir = savedTempDir_;
        resetDirectorySync();
        testsupport::removePromptScript();
        setenv("PATH", savedPath_.c_str(), 1);
        fs::current_path(startDir_);
    }
    std::string read(const fs::path& path) const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The toolbox's folder: where its answer directory (the directory input) stands.
    fs::path folder() const {
        const fs::path input = fs::path(getSyncInputDir()).parent_path();
        return input.parent_path();
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_, startDir_;
    std::string savedPath_, savedTempDir_;
};

}  // namespace

TEST_F(WellToolboxTest, TheStartPassesBothNamesAndTheStopEndsItAndRemovesItsFiles) {
    onWellToolbox();
    EXPECT_EQ(1, isWellToolboxLinked());
    EXPECT_EQ(1, isWellToolboxRunning());
    const fs::path home = folder();
    // A folder of the program's own in the temporary directory, for the user alone.
    EXPECT_EQ(home.parent_path(), dir_ / "tmp");
    struct stat status;
    ASSERT_EQ(0, ::lstat(home.c_str(), &status));
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(0700u, status.st_mode & 07777);
    EXPECT_TRUE(fs::is_directory(home / kToolboxDirectory));
    EXPECT_TRUE(fs::is_empty(home / kToolboxDirectory)) << "no earlier answer is ever read";
    ASSERT_TRUE(appears(dir_ / "args.txt"));
    EXPECT_EQ(std::string(kToolboxDirectory) + "\n" + kToolboxVueName + "\n", read(dir_ / "args.txt"));
    EXPECT_EQ(home.string() + "\n", read(dir_ / "cwd.txt")) << "the two names are the folder's";
    // The toolbox starts from the view on the screen: the reduced state, written whole.
    EXPECT_TRUE(fs::exists(home / kToolboxVueName));
    EXPECT_FALSE(fs::exists(home / (std::string(kToolboxVueName) + ".tmp")));
    EXPECT_FALSE(read(home / kToolboxVueName).empty());
    // Its answers arrive as directory synchronisation input.
    EXPECT_EQ(1, isSyncInputActive());
    EXPECT_EQ((home / kToolboxDirectory).string() + "/", getSyncInputDir());

    const int pid = std::atoi(read(dir_ / "pid.txt").c_str());
    ASSERT_GT(pid, 0);
    stopWellToolbox();
    EXPECT_EQ(0, isWellToolboxRunning());
    EXPECT_EQ(1, isWellToolboxLinked()) << "the link stays set";
    EXPECT_NE(0, ::kill(pid, 0)) << "the program was ended";
    EXPECT_FALSE(fs::exists(home)) << "the folder goes with its files";
    EXPECT_EQ(0, isSyncInputActive());
}

TEST_F(WellToolboxTest, AMissingProgramIsNamedAndLeavesNoDirectory) {
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(1, startWellToolbox());
    EXPECT_EQ(0, isWellToolboxRunning());
    EXPECT_EQ(1, isWellToolboxLinked());
    EXPECT_EQ("Error: zuduvuruvazor not found~in the program's directory~or on PATH.", testsupport::postedMessage());
    EXPECT_FALSE(fs::exists(dir_ / kToolboxDirectory));
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "its folder is removed";
}

TEST_F(WellToolboxTest, DirectoryInputInUseIsGivenUpOnlyOnYes) {
    fs::create_directories(dir_ / "in");
    setSyncInputDir((dir_ / "in").string());
    ASSERT_EQ(1, isSyncInputActive());
    testsupport::promptScript().answer = "n";
    EXPECT_EQ(1, startWellToolbox());
    EXPECT_EQ("Well toolbox selection disabled", testsupport::postedMessage());
    EXPECT_EQ(0, isWellToolboxLinked());
    EXPECT_FALSE(fs::exists(dir_ / "args.txt"));
    EXPECT_EQ((dir_ / "in").string() + "/", getSyncInputDir()) << "the input stays as it was";
    clearMessages();
    testsupport::promptScript().answer = "y";
    EXPECT_EQ(0, startWellToolbox());
    EXPECT_EQ(1, isWellToolboxRunning());
    EXPECT_EQ(2, testsupport::promptScript().questions);
    EXPECT_EQ((folder() / kToolboxDirectory).string() + "/", getSyncInputDir());
    stopWellToolbox();
    EXPECT_EQ(0, isSyncInputActive()) << "the stop turns the directory input off";
}

// Whatever stands under the two names in the start folder (another user's view at
// "toolbox.vue", an answer directory with an answer in it, a link to a folder of the user's, a
// dangling link, a file) is neither read, written, emptied nor removed: the toolbox works in
// the program's own folder, and its first view is the viewer's.
TEST_F(WellToolboxTest, WhatStandsInTheStartFolderIsNeitherReadNorTouched) {
    fs::create_directories(dir_ / "elsewhere");
    std::ofstream(dir_ / "elsewhere" / "keep.vue") << "azimuth 10\n";
    const std::string planted = "azimuth 33\nvazizera 1\n";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"an answer directory with an answer",
         [&] {
             fs::create_directory(dir_ / kToolboxDirectory);
             std::ofstream(dir_ / kToolboxDirectory / "answer.vue") << planted;
         }},
        {"a link to a directory", [&] { fs::create_directory_symlink(dir_ / "elsewhere", dir_ / kToolboxDirectory); }},
        {"a dangling link", [&] { fs::create_symlink(dir_ / "nowhere", dir_ / kToolboxDirectory); }},
        {"a file", [&] { std::ofstream(dir_ / kToolboxDirectory) << planted; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        std::ofstream(dir_ / kToolboxVueName) << planted;
        fs::remove(dir_ / "args.txt");
        clearMessages();
        ASSERT_EQ(0, startWellToolbox()) << testsupport::postedMessage();
        writeToolboxVue();
        ASSERT_TRUE(appears(dir_ / "args.txt"));
        const fs::path home = folder();
        EXPECT_NE(home, dir_);
        const std::string seen = read(home / kToolboxVueName);
        EXPECT_EQ(std::string::npos, seen.find("azimuth 33")) << "the toolbox is given the viewer's view";
        EXPECT_FALSE(seen.empty());
        int waiting = 0;
        EXPECT_EQ(0, pollSyncInputDir(&waiting)) << "no answer of the start folder's is applied";
        EXPECT_EQ(0, isVaZizeraMode());
        stopWellToolbox();
        EXPECT_EQ(planted, read(dir_ / kToolboxVueName)) << "left as it was";
        EXPECT_TRUE(fs::exists(dir_ / "elsewhere" / "keep.vue")) << "nothing of the link's target is deleted";
        EXPECT_TRUE(fs::symlink_status(dir_ / kToolboxDirectory).type() != fs::file_type::not_found) << "left in place";
        if (fs::is_directory(fs::symlink_status(dir_ / kToolboxDirectory))) {
            EXPECT_EQ(planted, read(dir_ / kToolboxDirectory / "answer.vue"));
        }
        fs::remove_all(dir_ / kToolboxDirectory);
    }
}

// An answer the toolbox writes is applied by the directory input and deleted; one that turns
// the well-design mode on asks the user to pick the well (said once, as the log shows).
TEST_F(WellToolboxTest, AnAnswerIsAppliedAndDeletedAndTheWellDesignModeAsksForTheWell) {
    const std::string log = (dir_ / "log.txt").string();
    setenv("SV_LOGGING_FILE", log.c_str(), 1);
    openLogFromEnvironment();
    ASSERT_EQ(0, startWellToolbox());
    ASSERT_EQ(0, isVaZizeraMode());
    EXPECT_EQ(0, isWellToolboxSelecting());
    const fs::path answer = folder() / kToolboxDirectory / "answer.vue";
    for (int i = 0; i < 2; ++i) {
        std::ofstream(answer) << "vazizera 1\n";
        // Applied once the toolbox has stopped writing it (a second without change).
        int waiting = 0;
        int applied = 0;
        for (int poll = 0; poll < 150 && applied == 0; ++poll) {
            applied = pollSyncInputDir(&waiting);
            if (applied == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(1, applied);
        EXPECT_FALSE(fs::exists(answer)) << "applied, then deleted";
        EXPECT_EQ(1, isVaZizeraMode());
        EXPECT_EQ(1, isWellToolboxSelecting());
    }
    // Stopped, the toolbox no longer waits for a pick; the mode stays as the files set it.
    stopWellToolbox();
    EXPECT_EQ(0, isWellToolboxSelecting());
    EXPECT_EQ(1, isVaZizeraMode());
    closeLog();
    unsetenv("SV_LOGGING_FILE");
    const std::string text = read(log);
    // The log breaks the message's lines where the box does.
    const std::string asked = "Welltoolbox: click on data\npoints with right mouse button\nto select well";
    const size_t first = text.find(asked);
    EXPECT_NE(std::string::npos, first) << text;
    EXPECT_EQ(std::string::npos, text.find(asked, first + 1)) << "the second answer asks nothing";
    EXPECT_NE(std::string::npos, text.find("answer.vue")) << "the answers came through the directory input";
}
