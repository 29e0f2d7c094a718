// Synchronized input from a directory that other users may write: a file of another user
// renamed over one of the user's own exchange files after it was chosen and before it is
// read is never the one applied; links, pipes and files of other users are left where
// they are.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/scratch_dir.h"
#include "support/view_state.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"
#include "viewer/state/sync.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;  // "nobody"

class SyncInputOwner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::path(scratch_.path()) / "xin";
        fs::create_directory(dir_);
        // Writable by everyone and not sticky: any user may rename files over others'.
        ASSERT_EQ(chmod(scratch_.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
        testsupport::resetWindowRecords();
        setWorkArea(1280, 1024);
        resetDirectorySync();
        setSyncInputDir(dir_.string());
    }
    void TearDown() override {
        resetDirectorySync();
        clearMessages();
        gWindowRecords.clear();
    }
    static float mainAzimuth() { return getWindowRecord(gMainWindowId)->azimuth; }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

// A log that is a pipe of the test's own, read by the test: while the pipe is full, the next
// line the viewer logs holds it there, at a known step of its work. The log is opened as
// the process's own descriptor (/proc/self/fd/N, as /dev/stderr is), never as a named pipe
// in a folder, which the log refuses.
class HeldLog {
public:
    HeldLog() {
        int ends[2];
        if (pipe(ends) != 0) return;
        reader_ = ends[0];
        filler_ = ends[1];
        fcntl(reader_, F_SETFL, fcntl(reader_, F_GETFL) | O_NONBLOCK);
        setenv("SV_LOGGING_FILE", ("/proc/self/fd/" + std::to_string(filler_)).c_str(), 1);
        openLogFromEnvironment();
        // The log's own opening waits on a full pipe; the test's end does not.
        fcntl(filler_, F_SETFL, fcntl(filler_, F_GETFL) | O_NONBLOCK);
    }
    ~HeldLog() {
        closeLog();
        unsetenv("SV_LOGGING_FILE");
        for (int fd : {reader_, filler_})
            if (fd >= 0) close(fd);
    }
    bool isOpen() const { return reader_ >= 0 && filler_ >= 0 && isLogging(); }
    // Fills the pipe: the viewer's next log line waits until drain.
    void fill() {
        const std::string chunk(4096, '.');
        while (write(filler_, chunk.data(), chunk.size()) > 0) {
        }
        while (write(filler_, ".", 1) > 0) {
        }
    }
    // Takes what the pipe holds; the text read.
    std::string drain() {
        std::string text;
        char buffer[65536];
        ssize_t got;
        while ((got = read(reader_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
        return text;
    }

private:
    int reader_ = -1, filler_ = -1;
};

TEST_F(SyncInputOwner, AnotherUsersFileRenamedOverAnExchangeFileIsNeverApplied) {
    if (geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
    // The other user's side, in a child: on each command it renames its own file (azimuth
    // 222) over the exchange file, makes its next file and answers. Everything it needs is
    // made before the fork.
    const std::string theirs = (dir_ / "theirs.tmp").string();
    const std::string target = (dir_ / "sv1_00001.vue").string();
    const char theirText[] = "azimuth 222\n";
    int commands[2], answers[2];
    ASSERT_EQ(pipe(commands), 0);
    ASSERT_EQ(pipe(answers), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(commands[1]);
        close(answers[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            _exit(2);
        auto makeTheirs = [&] {
            const int fd = open(theirs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || write(fd, theirText, sizeof theirText - 1) != sizeof theirText - 1) _exit(3);
            close(fd);
        };
        makeTheirs();
        char ready = 'r';
        if (write(answers[1], &ready, 1) != 1) _exit(4);
        char command = 0;
        while (read(commands[0], &command, 1) == 1) {
            const char done = rename(theirs.c_str(), target.c_str()) == 0 ? 'y' : 'n';
            makeTheirs();
            if (write(answers[1], &done, 1) != 1) _exit(5);
        }
        _exit(0);
    }
    close(commands[0]);
    close(answers[1]);
    char answer = 0;
    ASSERT_EQ(read(answers[0], &answer, 1), 1) << "the other user's side could not start";

    // The log is held full, so the poll stops at its first log line, the one that names
    // the file it applies; there the other user renames its file over the user's own. What
    // the poll then applies must be the user's own view, or nothing.
    HeldLog log;
    ASSERT_TRUE(log.isOpen());
    const int kRounds = 4;
    int applied222 = 0, swaps = 0;
    std::string logged;
    for (int round = 0; round < kRounds; ++round) {
        getWindowRecord(gMainWindowId)->azimuth = 0.0f;
        resetDirectorySync();
        setSyncInputDir(dir_.string());
        std::ofstream(target) << "azimuth 10\n";
        log.fill();
        std::atomic<bool> polled{false};
        std::thread poll([&] {
            int waiting = 0;
            pollSyncInputDir(&waiting);
            polled = true;
        });
        // The poll is held at its log line by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const char command = 's';
        ASSERT_EQ(write(commands[1], &command, 1), 1);
        ASSERT_EQ(read(answers[0], &answer, 1), 1);
        swaps += answer == 'y' ? 1 : 0;
        while (!polled.load()) {
            logged += log.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        poll.join();
        logged += log.drain();
        if (mainAzimuth() > 221.0f && mainAzimuth() < 223.0f) ++applied222;
        EXPECT_TRUE(fs::exists(target)) << "the other user's file is left where it is";
        fs::remove(target);
    }
    close(commands[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's side failed: " << status;
    EXPECT_EQ(swaps, kRounds) << "the other user's file could not be renamed over the exchange file";
    EXPECT_NE(logged.find("Synchronized input: applying"), std::string::npos) << "the poll never applied a file";
    EXPECT_EQ(applied222, 0) << "another user's file was applied in " << applied222 << " of " << kRounds
                             << " rounds";
}

TEST_F(SyncInputOwner, LinksAndOtherUsersFilesAreLeftAndOwnFilesApplied) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    struct Case {
        const char* name;
        enum { Own, OtherUsers, LinkToOwn, Fifo } kind;
        bool applied;
    } const cases[] = {
        {"sv1_00001.vue", Case::OtherUsers, false},
        {"sv1_00002.vue", Case::LinkToOwn, false},
        {"sv1_00003.vue", Case::Fifo, false},
        {"sv1_00004.vue", Case::Own, true},
    };
    const fs::path elsewhere = fs::path(scratch_.path()) / "elsewhere.vue";
    std::ofstream(elsewhere) << "azimuth 77\n";
    for (const Case& c : cases) {
        getWindowRecord(gMainWindowId)->azimuth = 0.0f;
        const fs::path path = dir_ / c.name;
        switch (c.kind) {
        case Case::Own: std::ofstream(path) << "azimuth 44\n"; break;
        case Case::OtherUsers:
            std::ofstream(path) << "azimuth 33\n";
            ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0);
            break;
        case Case::LinkToOwn: fs::create_symlink(elsewhere, path); break;
        case Case::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        }
        resetDirectorySync();
        setSyncInputDir(dir_.string());
        int waiting = 0;
        // A pipe nobody writes must not hold the poll up: it comes back at once.
        const auto start = std::chrono::steady_clock::now();
        const int result = pollSyncInputDir(&waiting);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
        EXPECT_EQ(result == 1, c.applied) << c.name;
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.applied) << c.name << ": only an applied file is deleted";
        if (c.applied) EXPECT_FLOAT_EQ(mainAzimuth(), 44.0f);
        else EXPECT_FLOAT_EQ(mainAzimuth(), 0.0f) << c.name;
        fs::remove(path);
    }
}

}  // namespace
