/*
 * Starts child processes with posix_spawn and learns how they ended through waitpid. Both ways of
 * starting go through startProcess, which gives the child's id, or -1 with the reason in a string
 * this code shares. The id then goes to the wait, poll or terminate function; whichever sees the
 * child end also reaps it, so the status can be had once. The run functions chain a start and a
 * blocking wait.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// Emptied by startProcess before it tries anything; waiting, polling and terminating leave it
// alone.
std::string gLastProcessError;

// How long a child asked to end may take before it is killed.
constexpr int kTerminateGraceMs = 2000;

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // A child ended by signal 9 gives 137, the same number as a child that exits with 137 itself.
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

}  // namespace

namespace {

// Starts the program with its working directory given by name or by a descriptor held on
// it (-1: none).
int startProcess(const std::string& path, const std::vector<std::string>& arguments, const std::string& directory,
                 int directoryDescriptor) {
    gLastProcessError.clear();
    if (path.find('/') == std::string::npos) {
        // A bare name would be searched for; the caller must have found the program.
        gLastProcessError = "program path is not a path: " + path;
        return -1;
    }
    std::vector<std::string> copies = arguments.empty() ? std::vector<std::string>{path} : arguments;
    std::vector<char*> argv;
    argv.reserve(copies.size() + 1);
    // The pointers lead into copies, which must stay unchanged until posix_spawn has returned.
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A held descriptor wins over a name. Either change of directory happens in the child alone.
    if (directoryDescriptor >= 0) {
        posix_spawn_file_actions_addfchdir_np(&actions, directoryDescriptor);
    } else if (!directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    int error = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number, so errno is not consulted.
    if (error != 0) {
        gLastProcessError = "cannot start " + path + ": " + std::strerror(error);
        return -1;
    }
    return static_cast<int>(child);
}

}  // namespace

int platformStartProcess(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& directory) {
    return startProcess(path, arguments, directory, -1);
}

int platformStartProcessIn(const std::string& path, const std::vector<std::string>& arguments,
                           int directoryDescriptor) {
    if (directoryDescriptor < 0) {
        gLastProcessError = "cannot start " + path + ": no working directory held";
        return -1;
    }
    return startProcess(path, arguments, std::string(), directoryDescriptor);
}

int platformWaitProcess(int processId) {
    // waitpid takes 0 or a negative id as a group of children or any child, and could reap the
    // wrong one.
    if (processId <= 0) return -1;
    int waitStatus = 0;
    for (;;) {
        pid_t result = waitpid(static_cast<pid_t>(processId), &waitStatus, 0);
        if (result == processId) return statusOf(waitStatus);
        // A signal handled during the wait interrupts waitpid without the child having ended.
        if (result < 0 && errno == EINTR) continue;
        return -1;
    }
}

int platformPollProcess(int processId) {
    if (processId <= 0) return -1;
    int waitStatus = 0;
    pid_t result = waitpid(static_cast<pid_t>(processId), &waitStatus, WNOHANG);
    // With WNOHANG, 0 means the child exists but has not ended; -2 cannot be confused with a
    // status or with -1.
    if (result == 0) return -2;
    if (result == processId) return statusOf(waitStatus);
    return -1;
}

void platformTerminateProcess(int processId) {
    // kill would take 0 as the caller's own process group and -1 as every process it may signal.
    if (processId <= 0) return;
    if (kill(static_cast<pid_t>(processId), SIGTERM) != 0) return;
    // A child that ignores the request is not waited for without end: it is killed.
    for (int waited = 0; waited < kTerminateGraceMs; waited += 10) {
        // Anything but -2 means the child is already reaped or is not ours. At 10 ms a step there
        // are at most 200 polls.
        if (platformPollProcess(processId) != -2) return;
        usleep(10000);
    }
    // The child is still unreaped, so its id cannot have passed to another process. SIGKILL cannot
    // be caught, and the wait then reaps it.
    kill(static_cast<pid_t>(processId), SIGKILL);
    platformWaitProcess(processId);
}

int platformRunProcess(const std::string& path, const std::vector<std::string>& arguments) {
    int child = platformStartProcess(path, arguments);
    if (child < 0) return -1;
    return platformWaitProcess(child);
}

int platformRunProcessIn(const std::string& path, const std::vector<std::string>& arguments, int directoryDescriptor) {
    int child = platformStartProcessIn(path, arguments, directoryDescriptor);
    if (child < 0) return -1;
    return platformWaitProcess(child);
}

int platformProcessId() { return static_cast<int>(getpid()); }

const std::string& platformLastProcessError() { return gLastProcessError; }
