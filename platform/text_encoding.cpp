/*
 * Reads byte strings that carry no note of their encoding, as UTF-8 or else as Windows-1252, and
 * cuts, joins and extends them by character. readText makes that choice from the bytes alone, and
 * the other functions build on its code points and start offsets. Because the choice covers a
 * whole string, cutting or joining bytes can change how they read. The functions that do so check
 * the result and rewrite it in UTF-8 where its characters would otherwise change.
 */
#include "platform/text_encoding.h"

#include <algorithm>
#include <cstdint>

namespace {

// Unicode code points of the Windows-1252 codes 128..159 (0 where the code is unassigned).
const uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool holdsHighByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Windows-1252 bytes written in UTF-8, each as the character it stands for (an unassigned
// code as the C1 control of its number, so that no byte is lost).
std::string windows1252AsUtf8(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const unsigned int point = windows1252CodePoint(byte);
        // Byte 0 is a real character, while a 0 for another byte marks an unassigned code: 0x81
        // becomes U+0081, written C2 81.
        text += utf8OfCodePoint(point != 0 || byte == 0 ? point : byte);
    }
    return text;
}

}  // namespace

// ---- reading ----------------------------------------------------------------------------

unsigned int windows1252CodePoint(unsigned char byte) {
    if (byte >= 128 && byte < 160) return kWindows1252High[byte - 128];
    return byte;
}

int windows1252Byte(unsigned int codePoint) {
    // Code point 0 leaves here, so it cannot match the zeros that mark unassigned codes in the
    // table.
    if (codePoint < 128 || (codePoint >= 160 && codePoint < 256)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == codePoint) return 128 + i;
    }
    return -1;
}

// codePoints and starts run in parallel: entry k of each describes character k. The text is tried
// as UTF-8 first, and one malformed sequence anywhere makes all of it Windows-1252. Pure ASCII
// reports utf8 as false, though its characters are the same either way.
TextReading readText(const char* text, size_t length) {
    TextReading reading;
    reading.codePoints.reserve(length);
    reading.starts.reserve(length);
    bool utf8 = false, wellFormed = true;
    for (size_t i = 0; i < length && wellFormed;) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The number of bytes that follow the lead. 0xC0 and 0xC1 could only begin over-long
        // forms, and 0xF5 upward would pass U+10FFFF, so they are refused along with stray
        // continuation bytes.
        const int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                          : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
        // A sequence cut off by the end of the text is malformed too; testing this first keeps the
        // loop below from reading past length.
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= length)) {
            wellFormed = false;
            break;
        }
        // The lead's marker bits are masked off and each following byte adds six bits: C3 A9 gives
        // 3, then 3 * 64 + 41 = 233, which is U+00E9.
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
        reading.codePoints.push_back(value);
        reading.starts.push_back(i);
        i += static_cast<size_t>(extra) + 1;
    }
    reading.utf8 = utf8 && wellFormed;
    if (reading.utf8) return reading;
    // Whatever was collected before the malformed sequence is dropped, and each byte becomes one
    // character.
    reading.codePoints.clear();
    reading.starts.clear();
    for (size_t i = 0; i < length; ++i) {
        reading.codePoints.push_back(windows1252CodePoint(static_cast<unsigned char>(text[i])));
        reading.starts.push_back(i);
    }
    return reading;
}

std::vector<unsigned int> textCodePoints(const char* text, size_t length) {
    return readText(text, length).codePoints;
}

size_t textCharacterCount(const std::string& text) { return readText(text).starts.size(); }

size_t textCharacterOffset(const std::string& text, size_t k) {
    const TextReading reading = readText(text);
    // An index past the last character gives the end of the text, so the result is usable as an
    // end offset.
    return k < reading.starts.size() ? reading.starts[k] : text.size();
}

// ---- writing ----------------------------------------------------------------------------

std::string utf8OfCodePoint(unsigned int code) {
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code >= 0xD800 && code <= 0xDFFF) {
        // A surrogate stands for nothing on its own.
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code <= 0x10FFFF) {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

std::string textInUtf8(const std::string& text) {
    // ASCII bytes are the same in both encodings, so such text needs no rewriting.
    if (!holdsHighByte(text) || readText(text).utf8) return text;
    return windows1252AsUtf8(text);
}

// ---- cutting and stepping ----------------------------------------------------------------

std::string textSlice(const std::string& text, size_t first, size_t count) {
    const TextReading reading = readText(text);
    const size_t characters = reading.starts.size();
    if (first >= characters) return std::string();
    // Comparing with what remains avoids first + count overflowing when a caller passes a huge
    // count for "to the end".
    const size_t last = count >= characters - first ? characters : first + count;
    const size_t from = reading.starts[first];
    const size_t to = last < characters ? reading.starts[last] : text.size();
    std::string part = text.substr(from, to - from);
    // Bytes of a Windows-1252 text may happen to be well-formed UTF-8 on their own ("Ã©" of
    // "Ã©°"): they keep their characters by being written in UTF-8.
    if (!reading.utf8 && holdsHighByte(part) && readText(part).utf8) part = windows1252AsUtf8(part);
    return part;
}

std::string joinTexts(const std::vector<std::string>& parts) {
    std::string joined;
    // The characters the parts have when each is read alone; the joined text must read as exactly
    // these.
    std::vector<unsigned int> wanted;
    for (const std::string& part : parts) {
        joined += part;
        const std::vector<unsigned int> read = readText(part).codePoints;
        wanted.insert(wanted.end(), read.begin(), read.end());
    }
    // Parts C3 and A9 read alone as "Ã" and "©", but joined they read as "é". The comparison
    // catches this, and each part is then written in UTF-8 on its own.
    if (readText(joined).codePoints == wanted) return joined;
    joined.clear();
    for (const std::string& part : parts) joined += textInUtf8(part);
    return joined;
}

std::string textPrefixWithinBytes(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    const TextReading reading = readText(text);
    size_t characters = 0;
    // A character is counted only when its end, the next one's start or the end of the text, lies
    // within the limit, so none is split.
    while (characters < reading.starts.size() &&
           (characters + 1 < reading.starts.size() ? reading.starts[characters + 1] : text.size()) <= bytes) {
        ++characters;
    }
    // A prefix rewritten in UTF-8, as textSlice does it, can be longer than the bytes counted, so
    // its size is checked again and characters are given up until it fits.
    std::string prefix = textPrefix(text, characters);
    while (prefix.size() > bytes && characters > 0) prefix = textPrefix(text, --characters);
    return prefix;
}

void eraseLastTextCharacter(std::string& text) {
    if (text.empty()) return;
    // Text that is not empty has at least one character in either reading, so the subtraction
    // cannot wrap.
    text = textPrefix(text, readText(text).starts.size() - 1);
}

void appendTextCharacter(std::string& text, unsigned int codePoint) {
    const std::string added = utf8OfCodePoint(codePoint);
    if (added.empty()) return;
    // ASCII text also takes this way, so its first character beyond ASCII makes it UTF-8.
    if (!holdsHighByte(text) || readText(text).utf8) {
        text += added;
        return;
    }
    // A Windows-1252 text takes the character's byte while the text still reads as that set.
    const int byte = windows1252Byte(codePoint);
    if (byte > 0) {
        // Tried on a copy, because the new byte may complete a UTF-8 sequence: "Ã" (C3) with "©"
        // (A9) added would read as "é". In that case, or when the set has no byte for the
        // character, the whole text moves to UTF-8.
        std::string extended = text + static_cast<char>(byte);
        if (!readText(extended).utf8) {
            text = std::move(extended);
            return;
        }
    }
    text = windows1252AsUtf8(text) + added;
}
