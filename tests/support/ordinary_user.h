// Runs a test body in a child process as an ordinary user, whom permission bits bind: a test
// that runs as root (as CI does) would otherwise open and make files whatever the bits say.
// Header only, shared by the test programs that check refusals by permission.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The user the child becomes when the test runs as root ("nobody" on Debian).
constexpr uid_t kOrdinaryUser = 65534;

// Runs body in a child process and returns what it returned. First prepare (when given) runs
// in the child with the test's own rights; a text it returns is returned instead of running
// body. Then, under root, the paths given are handed to the ordinary user and the child
// becomes that user. A child that cannot become it returns why; an exception returns
// "exception: " and its text; a child ended by a signal adds that to what it said.
inline std::string runAsOrdinaryUser(const std::vector<std::string>& given, const std::function<std::string()>& body,
                                     const std::function<std::string()>& prepare = {}) {
    int channel[2];
    if (pipe(channel) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        auto report = [&](const std::string& text) {
            size_t at = 0;
            while (at < text.size()) {
                const ssize_t put = write(channel[1], text.data() + at, text.size() - at);
                if (put <= 0) break;
                at += static_cast<size_t>(put);
            }
            _exit(0);
        };
        if (prepare) {
            const std::string refusal = prepare();
            if (!refusal.empty()) report(refusal);
        }
        if (geteuid() == 0) {
            bool became = true;
            for (const std::string& path : given) became = became && chown(path.c_str(), kOrdinaryUser, kOrdinaryUser) == 0;
            became = became && setgroups(0, nullptr) == 0 &&
                     setresgid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0 &&
                     setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0;
            if (!became) report(std::string("cannot become an ordinary user: ") + std::strerror(errno));
        }
        try {
            report(body());
        } catch (const std::exception& error) {
            report(std::string("exception: ") + error.what());
        }
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        return std::string("fork: ") + std::strerror(errno);
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) text += " (the case's process ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return text;
}

}  // namespace testsupport
