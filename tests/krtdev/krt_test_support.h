// Shared by the plotting-kernel tests: a fixture that puts the kernel back to its program-start
// state, and the capture of what the kernel writes to standard output (unit 6) or standard
// error (unit 0) as right-trimmed lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "krtdev/krt_internal.h"

namespace krttest {

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The right-trimmed lines that `body` writes to standard output.
inline std::vector<std::string> stdoutLines(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    return splitLines(testing::internal::GetCapturedStdout());
}

inline std::vector<std::string> stderrLines(const std::function<void()>& body) {
    testing::internal::CaptureStderr();
    body();
    return splitLines(testing::internal::GetCapturedStderr());
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The report header as this system writes it (no date and time).
inline std::vector<std::string> header() {
    return {"1I           EXECUTION REPORT LOG", " I           KERRATON PLOT KIT",
            " I           VERSION KRT , RELEASE (5.0 )", " I           QUILLON LABS, INC.",
            " I           ."};
}

// Appends `more` to `lines`.
inline void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

// BGNPLT with the report switched off before anything is written (the deferred trace of
// BGNPLT included), so that drawing tests run silently.
inline void startQuietPlot() {
    bgnplt();
    krtSetrpl(1, 6);
}

// A map frame: page, window and grid, each in page units and map units.
struct MapFrame {
    float pageX = 10, pageY = 10;
    float windowX = 10, windowY = 10, windowOffsetX = 0, windowOffsetY = 0;
    float xmin = 0, xmax = 10, ymin = 0, ymax = 10;
};

// A quiet plot with `frame` set up by NULMAP.
inline void startMap(const MapFrame& frame = MapFrame{}) {
    startQuietPlot();
    krtSetpag(frame.pageX, frame.pageY, 0, 0);
    krtSetwin(frame.windowX, frame.windowY, frame.windowOffsetX, frame.windowOffsetY);
    krtSetxyg(2, frame.xmin, frame.xmax, 2, frame.ymin, frame.ymax);
    nulmap();
}

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { krtResetRunState(); }
    void TearDown() override { krtResetRunState(); }

    // BGNPLT and a first call that leaves the report at `level` on unit 6, so that the next
    // call is the run's third and its output stands alone.
    static void startRun(int level) {
        stdoutLines([level] {
            bgnplt();
            krtSetrpl(level, 6);
        });
    }
};

}  // namespace krttest
