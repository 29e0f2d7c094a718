#include "platform/text_encoding.h"

#include <cstdint>

namespace {

// Unicode code points of the Windows-1252 codes 128..159 (0 where the code is unassigned).
const uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

unsigned int windows1252CodePoint(unsigned char byte) {
    if (byte >= 128 && byte < 160) return kWindows1252High[byte - 128];
    return byte;
}

int windows1252Byte(unsigned int codePoint) {
    if (codePoint < 128 || (codePoint >= 160 && codePoint < 256)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == codePoint) return 128 + i;
    }
    return -1;
}

std::vector<unsigned int> textCodePoints(const char* text, size_t length) {
    std::vector<unsigned int> points;
    points.reserve(length);
    bool utf8 = false, wellFormed = true;
    for (size_t i = 0; i < length && wellFormed;) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                          : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= length)) {
            wellFormed = false;
            break;
        }
        unsigned int value = extra == 0 ? lead : extra == 1 ? lead & 0x1Fu : extra == 2 ? lead & 0x0Fu : lead & 0x07u;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) wellFormed = false;
            value = (value << 6) | (next & 0x3Fu);
        }
        // Over-long forms, surrogates and values past Unicode are not UTF-8.
        if ((extra == 2 && value < 0x800) || (extra == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
            (value >= 0xD800 && value <= 0xDFFF)) {
            wellFormed = false;
        }
        utf8 = utf8 || extra > 0;
        points.push_back(value);
        i += static_cast<size_t>(extra) + 1;
    }
    if (utf8 && wellFormed) return points;
    points.clear();
    for (size_t i = 0; i < length; ++i) points.push_back(windows1252CodePoint(static_cast<unsigned char>(text[i])));
    return points;
}

size_t textPrefixBytes(const std::string& text, size_t characters) {
    if (text.size() <= characters) return text.size();
    const std::vector<unsigned int> points = textCodePoints(text);
    if (points.size() == text.size()) return characters;  // a byte per character
    // UTF-8: the bytes up to the start of character number `characters`.
    size_t seen = 0;
    for (size_t b = 0; b < text.size(); ++b) {
        if ((static_cast<unsigned char>(text[b]) & 0xC0) == 0x80) continue;
        if (seen == characters) return b;
        ++seen;
    }
    return text.size();
}
