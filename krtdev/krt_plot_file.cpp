// The plot file: the kernel's default device. It writes drawing records as 32-bit big-endian
// words; each item is an opcode record and a payload record, and each record is framed by
// its length in bytes before and after it. A frame's header (pen colours, page, pen 1,
// width 0) is written lazily by its first drawing, so a plot that draws nothing writes
// nothing. The system writes this format and never reads it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/container.h"
#include "data/sv_error.h"
#include "krtdev/krt_internal.h"

namespace {
// Plot-file opcodes.
enum : int {
    kPlotEnd = 3,  // frame and plot end
    kPlotPen = 4,
    kPlotPage = 6,
    kPlotBoldLine = 7,
    kPlotFill = 9,
    kPlotColor = 10,
    kPlotWidth = 12,
    kPlotDeviceWidth = 13,
    kPlotLine = 1
};

// Width record of a bold polyline drawn while no line width is set.
constexpr float kDefaultBoldWidth = 0.03f;

uint32_t realWord(float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

uint32_t integerWord(int value) { return uint32_t(value); }

// One item under construction: the opcode record and a payload record of words.
class PlotItem {
public:
    explicit PlotItem(int opcode) : words_{4, integerWord(opcode), 4, 0} {}
    void integer(int value) { words_.push_back(integerWord(value)); }
    void real(float value) { words_.push_back(realWord(value)); }
    // Frames the payload with its length and writes the item; false on a short write.
    bool write(std::FILE* stream) {
        const uint32_t length = uint32_t((words_.size() - 4) * 4);
        words_[3] = length;
        words_.push_back(length);
        return BinWr32(words_.size(), words_.data(), stream) == 1;
    }

private:
    std::vector<uint32_t> words_;
};

// A failed write ends plot-file output for the run, not the program.
void dropPlotFile() {
    std::fprintf(stderr, "Plot file write failed: %s\n", getErrnoText());
    gKrtRunState.plotFile = nullptr;
}

bool writeItem(PlotItem& item) {
    std::FILE* stream = gKrtRunState.plotFile;
    if (!stream) return false;
    if (item.write(stream)) return true;
    dropPlotFile();
    return false;
}

// Pushes what the stream buffers to the file, so that a full disc is seen at the frame's end.
void flushPlotFile() {
    std::FILE* stream = gKrtRunState.plotFile;
    if (stream && std::fflush(stream) != 0) dropPlotFile();
}

bool noBufferAsked() {
    const char* debug = std::getenv("DERADERU");
    return debug && std::strstr(debug, "nobuffer");
}

void writeHeader() {
    KrtRunState& run = gKrtRunState;
    if (noBufferAsked()) {
        std::fflush(run.plotFile);
        std::setvbuf(run.plotFile, nullptr, _IONBF, 0);
    }
    run.plotHeaderWritten = true;
    writePlotColors();
    writePlotPage();
    writePlotPen(1);
    writePlotWidth(0.0f);
    run.plotLastWidth = 0;
}

// Pen record when the device pen is not `pen`.
void selectPen(int pen) {
    if (krtGetDevicePen() == pen) return;
    writePlotPen(pen);
    krtSetDevicePen(pen);
}

void startFrame() {
    gKrtRunState.plotHeaderWritten = false;
    krtSetLineWidth(0);
    gKrtRunState.plotLastWidth = 0;
}
}  // namespace

// ---------------------------------------------------------------------------- record writers
void writePlotColors() {
    const int highest = penColorCount();
    for (int pen = 0; pen <= highest; ++pen) {
        int r = 0, g = 0, b = 0, index = 0;
        if (!penColorLookup(pen, r, g, b, index)) continue;
        PlotItem item(kPlotColor);
        for (int value : {pen, r, g, b, index}) item.integer(value);
        if (!writeItem(item)) return;
    }
}

void writePlotPage() {
    const KrtFrameState& frame = gKrtFrameState;
    PlotItem item(kPlotPage);
    item.real(frame.xpgoff / frame.pmufac);
    item.real((frame.xpglen + frame.xpgoff) / frame.pmufac);
    item.real(frame.ypgoff / frame.pmufac);
    item.real((frame.ypglen + frame.ypgoff) / frame.pmufac);
    writeItem(item);
}

void writePlotPen(int pen) {
    PlotItem item(kPlotPen);
    item.integer(pen);
    writeItem(item);
}

void writePlotWidth(float width) {
    PlotItem item(kPlotWidth);
    item.real(width / gKrtFrameState.pmufac);
    writeItem(item);
}

void writePlotPoints(int opcode, int n, const float* x, const float* y) {
    PlotItem item(opcode);
    item.integer(n);
    for (int i = 0; i < n; ++i) {
        item.real(x[i]);
        item.real(y[i]);
    }
    writeItem(item);
}

// ---------------------------------------------------------------------------- the device
void plotFileDevice(int& op, int& /*unit*/, int& count, int& /*dimension*/, float* x, float* y) {
    KrtRunState& run = gKrtRunState;
    if (!run.plotFile || op < 0 || op > 9) return;
    const int n = std::max(0, std::min(count, kKrtDeviceDimension));
    switch (op) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 9: {
        if (!run.plotHeaderWritten) writeHeader();
        const float width = krtGetLineWidth();
        if (op == 1) {
            selectPen(krtGetRegularPen());
            if (width != run.plotLastWidth) {
                writePlotWidth(width);
                run.plotLastWidth = width;
            }
            writePlotPoints(kPlotLine, n, x, y);
        } else if (op == 2) {
            selectPen(krtGetBoldPen());
            if (width == 0.0f) {
                writePlotWidth(kDefaultBoldWidth);
                run.plotLastWidth = kDefaultBoldWidth;
            } else if (width != run.plotLastWidth) {
                writePlotWidth(width);
                run.plotLastWidth = width;
            }
            writePlotPoints(kPlotBoldLine, n, x, y);
        } else if (op == 7) {
            selectPen(krtGetRegularPen());
            writePlotPoints(kPlotFill, n, x, y);
        } else if (op == 9) {
            PlotItem item(kPlotDeviceWidth);
            item.real(x[0]);
            writeItem(item);
        }
        break;
    }
    case 3: startFrame(); break;
    case 4: {
        PlotItem item(kPlotEnd);
        item.real(x[0] + 8.0f);
        item.real(0.0f);
        writeItem(item);
        flushPlotFile();
        startFrame();
        break;
    }
    case 5:
        if (run.plotHeaderWritten) {
            PlotItem item(kPlotEnd);
            item.real(0.0f);
            item.real(0.0f);
            writeItem(item);
        }
        flushPlotFile();
        break;
    default: break;
    }
}

void krtSetPlotFile(std::FILE* stream) {
    gKrtRunState.plotFile = stream;
    if (!gKrtRunState.device) gKrtRunState.device = plotFileDevice;
}
