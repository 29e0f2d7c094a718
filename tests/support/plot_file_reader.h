// A decoder of the plotting kernel's plot file for tests: it turns the file's big-endian words
// back into items (an opcode and the words of its payload) and checks the framing on the way,
// so that a test can compare what was drawn without restating the byte layout.
//
//     testsupport::PlotFile plot = testsupport::readPlotFile(path);
//     ASSERT_TRUE(plot.ok()) << plot.error;
//     for (const auto& item : plot.items)
//         if (item.opcode == 1) ... item.xs(), item.ys() ...   // a regular polyline
//
// Opcodes: 10 pen colour (pen, R, G, B, index), 6 page (x min, x max, y min, y max), 4 pen,
// 12 width, 1 regular polyline, 7 bold polyline, 9 fill (n, then n pairs x, y), 13 the
// device's line width, 3 frame or plot end (x, y).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PlotItem {
    int opcode = 0;
    std::vector<uint32_t> payload;  // the payload record's words, in host order

    int integer(size_t i) const { return int(payload.at(i)); }
    float real(size_t i) const;
    // Points of opcodes 1, 7 and 9 (empty for other items or a payload that does not hold n
    // pairs).
    std::vector<float> xs() const;
    std::vector<float> ys() const;
};

struct PlotFile {
    std::vector<PlotItem> items;
    std::string error;  // empty when the framing was sound throughout
    bool ok() const { return error.empty(); }
    // The opcodes of every item, in order.
    std::vector<int> opcodes() const;
};

// The file's 32-bit big-endian words in host order (a trailing partial word is dropped).
std::vector<uint32_t> readPlotWords(const std::string& path);
// Decodes words into items; stops at the first framing fault and names it in `error`.
PlotFile decodePlotWords(const std::vector<uint32_t>& words);
PlotFile readPlotFile(const std::string& path);
// The word of a real, for comparing words with values derived by hand.
uint32_t plotRealWord(float value);

}  // namespace testsupport
