// The quarry program run the way a user starts it, for black-box tests under the display:
// in a directory of its own, with its standard output, standard error and log file kept
// there (out.txt, err.txt, log.txt). Header only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "support/run_program.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/scatter_writer.h"

namespace testsupport {

// A faces model of zones stacked zones written at path, with a vertical fault making two
// fault blocks when asked, for a run to open.
inline testing::AssertionResult writeZonedModel(const std::filesystem::path& path, int zones, bool fault) {
    FacesFileDescription model;
    model.zones = zones;
    model.fault = fault;
    std::string error;
    if (!writeFacesFile(path.string(), model, nullptr, &error)) return testing::AssertionFailure() << error;
    return testing::AssertionSuccess();
}

// The peak resident size (VmHWM, bytes) of the quarry process whose working directory is dir;
// 0 when there is none.
inline size_t peakResidentBytes(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path binary = fs::canonical(QUARRY_BINARY, error);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) != binary) continue;
        if (fs::read_symlink(entry.path() / "cwd", linkError) != dir) continue;
        std::ifstream status(entry.path() / "status");
        std::string word;
        while (status >> word) {
            if (word == "VmHWM:") {
                size_t kilobytes = 0;
                status >> kilobytes;
                return kilobytes * 1024;
            }
        }
    }
    return 0;
}

// A small faces model of two zones written at path, for a run to open.
inline testing::AssertionResult writeTwoZoneModel(const std::filesystem::path& path) {
    return writeZonedModel(path, 2, false);
}

// A property data set of three lines of ten points with a time field, written at path: with
// it loaded the time box is on show.
inline testing::AssertionResult writeTimedPropertySet(const std::filesystem::path& path) {
    tools::ScatterFilePlan plan;
    plan.kind = "pdat";
    plan.lines = 3;
    plan.pointsPerLine = 10;
    plan.time = true;
    if (!tools::writeScatterFile(path.string(), plan)) return testing::AssertionFailure() << "cannot write " << path;
    return testing::AssertionSuccess();
}

// Keyword to value of every entry of a vue file, the first of each keyword: a value that
// continues (ends with a backslash) takes its continued lines, and the words of a value are
// joined by single blanks. Comment lines are left out.
inline std::map<std::string, std::string> vueEntries(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string keyword;
        if (!(fields >> keyword) || keyword[0] == '#') continue;
        std::string value, word;
        bool more = false;
        do {
            more = false;
            while (fields >> word) {
                if (word == "\\") {
                    more = true;
                } else {
                    value += (value.empty() ? "" : " ") + word;
                }
            }
            if (more && std::getline(in, line)) {
                fields.clear();
                fields.str(line);
            }
        } while (more);
        out.emplace(keyword, value);
    }
    return out;
}

// Each (keyword, value) of expected is an entry of the vue text.
inline void expectVueValues(const std::string& text,
                            std::initializer_list<std::pair<const char*, const char*>> expected) {
    const std::map<std::string, std::string> entries = vueEntries(text);
    for (const auto& [keyword, value] : expected) {
        auto found = entries.find(keyword);
        EXPECT_TRUE(found != entries.end() && found->second == value)
            << keyword << ": " << (found == entries.end() ? std::string("not written") : found->second)
            << " where " << value << " is expected";
    }
}

// The value (first word after the keyword) of a keyword in a vue file the program wrote;
// "" while the file or the keyword is not there.
inline std::string vueFileWord(const std::filesystem::path& path, const std::string& keyword) {
    std::istringstream in(readAll(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, value;
        if (words >> first >> value && first == keyword) return value;
    }
    return "";
}

class QuarryProcess {
public:
    QuarryProcess() = default;
    ~QuarryProcess() { stop(); }
    QuarryProcess(const QuarryProcess&) = delete;
    QuarryProcess& operator=(const QuarryProcess&) = delete;

    // Starts quarry in dir with the extra environment words (NAME=value ...) and the
    // arguments (shell words, quoted by the caller). SVHOME, QLIHOME and DERADERU are left
    // out and message boxes answer by themselves. binary: the program file to run, the
    // build's own when empty.
    testing::AssertionResult start(const std::filesystem::path& dir, const std::string& environment,
                                   const std::string& arguments, const std::string& binary = "") {
        dir_ = dir;
        std::string command = "cd " + quoted(dir.string()) +
                              " && exec env -u SVHOME -u QLIHOME -u DERADERU QUARRY_NONINTERACTIVE=1 " + environment +
                              " SV_LOGGING_FILE=" + quoted((dir / "log.txt").string()) + " " + launcher_ +
                              quoted(binary.empty() ? std::string(QUARRY_BINARY) : binary) +
                              " " + arguments + " >out.txt 2>err.txt </dev/null";
        pid_ = platformStartProcess("/bin/sh", {"sh", "-c", command});
        if (pid_ <= 0) return testing::AssertionFailure() << platformLastProcessError();
        return testing::AssertionSuccess();
    }
    // Runs the program through a launcher (a program and its options, shell words, that
    // ends by starting the program), such as one that gives it another user.
    void setLauncher(const std::string& launcher) { launcher_ = launcher.empty() ? launcher : launcher + " "; }
    // Waits until the log holds the text; false after timeoutMs.
    bool waitForLog(const std::string& text, int timeoutMs = 30000) const {
        return waitUntil([&] { return log().find(text) != std::string::npos; }, timeoutMs);
    }
    // The exit status once the program ends within timeoutMs, -2 while it still runs.
    int waitForEnd(int timeoutMs) {
        int status = -2;
        waitUntil([&] { return (status = platformPollProcess(pid_)) != -2; }, timeoutMs);
        if (status != -2) pid_ = -1;
        return status;
    }
    // Ends the program if it still runs.
    void stop() {
        if (pid_ > 0 && platformPollProcess(pid_) == -2) platformTerminateProcess(pid_);
        pid_ = -1;
    }

    std::string log() const { return readAll(dir_ / "log.txt"); }
    // The end of the log, for failure messages (its start holds the long GL strings).
    std::string logTail(size_t length = 1500) const {
        const std::string text = log();
        return text.size() > length ? text.substr(text.size() - length) : text;
    }
    // How often the text stands in the log.
    int logCount(const std::string& text) const {
        const std::string all = log();
        int count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++count;
        return count;
    }
    std::string errors() const { return readAll(dir_ / "err.txt"); }

private:
    std::filesystem::path dir_;
    std::string launcher_;
    int pid_ = -1;
};

// Holds the modifier down over one key.
inline void tapWithModifier(XTestDriver& user, const char* modifier, const char* key) {
    user.keyDown(modifier);
    user.tapKey(key);
    user.keyUp(modifier);
}

// Picking mode (Shift+`), delete mode (Alt+D), then a right click at (x, y): the active edit
// file loses the point drawn there (or the program asks first). A failure names the step
// whose message did not come.
inline testing::AssertionResult deletePointAt(XTestDriver& user, const QuarryProcess& quarry, int x, int y) {
    user.moveTo(x, y);
    if (!user.tapKey("asciitilde")) return testing::AssertionFailure() << "Shift+` could not be typed";
    if (!quarry.waitForLog("Full model moved with\nkey press and mouse."))
        return testing::AssertionFailure() << "picking mode did not come on\n" << quarry.logTail();
    tapWithModifier(user, "Alt_L", "d");
    if (!quarry.waitForLog("Delete mode:")) return testing::AssertionFailure() << "no delete mode\n" << quarry.logTail();
    user.click(3);
    return testing::AssertionSuccess();
}

}  // namespace testsupport
