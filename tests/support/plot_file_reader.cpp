/*
 * Turns a plot file into items in two stages: bytes become host-order words, then words become
 * pairs of framed records, an opcode record followed by its payload record. Decoding stops at the
 * first fault, so the items already collected stay available beside the error text. The coordinate
 * accessors read the stored payload words only when asked, and reinterpret their bits as floats.
 */
#include "support/plot_file_reader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {

// Copies the bits without converting the value, so 1.0f gives 0x3F800000.
uint32_t plotRealWord(float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// An index past the payload throws std::out_of_range from at().
float PlotItem::real(size_t i) const {
    const uint32_t word = payload.at(i);
    float value = 0;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

namespace {
// The count is widened to size_t before doubling, so a huge n cannot wrap round and match a short
// payload.
bool holdsPoints(const PlotItem& item) {
    if (item.opcode != 1 && item.opcode != 7 && item.opcode != 9) return false;
    if (item.payload.empty()) return false;
    const uint32_t n = item.payload[0];
    return item.payload.size() == size_t(n) * 2 + 1;
}

// Pairs are interleaved after the count: for n = 2 the payload is n, x0, y0, x1, y1, so which = 0
// reads words 1 and 3, which = 1 words 2 and 4.
std::vector<float> coordinates(const PlotItem& item, size_t which) {
    std::vector<float> values;
    if (!holdsPoints(item)) return values;
    for (size_t i = 1 + which; i < item.payload.size(); i += 2) values.push_back(item.real(i));
    return values;
}
}  // namespace

std::vector<float> PlotItem::xs() const { return coordinates(*this, 0); }
std::vector<float> PlotItem::ys() const { return coordinates(*this, 1); }

std::vector<int> PlotFile::opcodes() const {
    std::vector<int> result;
    for (const PlotItem& item : items) result.push_back(item.opcode);
    return result;
}

std::vector<uint32_t> readPlotWords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Unsigned bytes keep values from 0x80 up from sign-extending into the higher bits when the
    // words are assembled.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    std::vector<uint32_t> words;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        words.push_back(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 |
                        uint32_t(bytes[i + 2]) << 8 | uint32_t(bytes[i + 3]));
    return words;
}

PlotFile decodePlotWords(const std::vector<uint32_t>& words) {
    PlotFile plot;
    size_t at = 0;
    // One record: its length word, the payload and the same length word again.
    auto record = [&](std::vector<uint32_t>& payload) -> bool {
        if (at >= words.size()) {
            plot.error = "record missing at word " + std::to_string(at);
            return false;
        }
        const uint32_t length = words[at];
        // This bound must come before the payload and closing word are read. A length of 8 at word
        // 0 needs four words: payload in 1 and 2, closing length in 3, next record at 4.
        if (length % 4 != 0 || at + 2 + length / 4 > words.size()) {
            plot.error = "record of " + std::to_string(length) + " bytes at word " +
                         std::to_string(at) + " runs past the end or is not whole words";
            return false;
        }
        payload.assign(words.begin() + long(at + 1), words.begin() + long(at + 1 + length / 4));
        if (words[at + 1 + length / 4] != length) {
            plot.error = "length words differ for the record at word " + std::to_string(at);
            return false;
        }
        at += 2 + length / 4;
        return true;
    };
    while (at < words.size()) {
        std::vector<uint32_t> opcode;
        // Kept because a successful record() moves at past the opcode record, while the message
        // names where it began.
        const size_t start = at;
        if (!record(opcode)) return plot;
        if (opcode.size() != 1) {
            plot.error = "opcode record at word " + std::to_string(start) + " holds " +
                         std::to_string(opcode.size()) + " words";
            return plot;
        }
        PlotItem item;
        item.opcode = int(opcode[0]);
        if (!record(item.payload)) return plot;
        // Reached only when both records were sound, so no half-read item is stored.
        plot.items.push_back(std::move(item));
    }
    return plot;
}

PlotFile readPlotFile(const std::string& path) { return decodePlotWords(readPlotWords(path)); }

}  // namespace testsupport
