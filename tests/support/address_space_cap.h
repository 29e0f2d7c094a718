// Runs a piece of a test in a child process whose address space may grow by no more than a
// given amount, so that a test can show that a reader refuses a broken file without first
// allocating what the file claims: under the cap such an allocation fails, and a reader that
// catches the failure says "no memory" instead of what is wrong with the file.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace testsupport {

// The address space this process has mapped, in bytes (0 when it cannot be read).
inline size_t mappedBytes() {
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(file, "%lu", &pages);
    std::fclose(file);
    return read == 1 ? static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Runs body in a child whose address space may grow by headroom bytes; the child's exit
// status is body's result (0 to 255). A child ended by a signal gives 128 + the signal, a
// failed fork -1.
inline int runUnderAddressSpaceCap(size_t headroom, const std::function<int()>& body) {
    std::fflush(nullptr);
    const size_t mapped = mappedBytes();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = static_cast<rlim_t>(mapped + headroom);
        if (mapped == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(255);
        const int result = body();
        std::fflush(nullptr);
        _exit(result & 0xFF);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
