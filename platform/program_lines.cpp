/*
 * Turns text into a form a terminal shows without obeying it, and writes it to standard error. The
 * writers pass their text through platformVisibleText first and add their own prefix and line end
 * afterwards, so those are not escaped. The formatted variant only builds its string and hands it
 * to the plain one.
 */
#include "platform/program_lines.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/text_encoding.h"

namespace {

// The digits are zero-padded to the given width: prefix "\x", value 0x1b and width 2 give "\x1b".
void appendHexEscape(std::string& out, const char* prefix, unsigned int value, int digits) {
    char escape[16];
    std::snprintf(escape, sizeof escape, "%s%0*x", prefix, digits, value);
    out += escape;
}

// The Windows-1252 bytes with no character: the terminal's C1 controls where it reads bytes
// as Latin-1.
bool isUnassignedWindows1252(unsigned char byte) { return byte >= 0x80 && byte <= 0x9f && windows1252CodePoint(byte) == 0; }

void writeToStandardError(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::string platformVisibleText(const std::string& text, VisibleLineBreaks breaks) {
    std::string out;
    out.reserve(text.size() + 8);
    // The encoding is decided once for the whole text, since a single byte cannot tell. Pure ASCII
    // skips the reading and stays false.
    bool utf8 = false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            utf8 = readText(text).utf8;
            break;
        }
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') {
            if (breaks == VisibleLineBreaks::AsBlanks) out += ' ';
            else if (c == '\n') out += '\n';
            else appendHexEscape(out, "\\x", c, 2);
        } else if (c == '\0') {
            out += "\\0";
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            appendHexEscape(out, "\\x", c, 2);
        } else if (utf8 && c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080..U+009F: 0xC2 and a continuation byte 0x80..0x9F.
            appendHexEscape(out, "\\u", static_cast<unsigned char>(text[i + 1]), 4);
            ++i;
        } else if (!utf8 && isUnassignedWindows1252(c)) {
            appendHexEscape(out, "\\x", c, 2);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void platformWriteProgramLine(const std::string& text) {
    writeToStandardError("quarry: " + platformVisibleText(text, VisibleLineBreaks::AsBlanks) + "\n");
}

void platformWriteStandardErrorText(const std::string& text) {
    writeToStandardError(platformVisibleText(text, VisibleLineBreaks::Kept) + "\n");
}

void platformWriteProgramLinef(const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    // Measuring uses up args, so the second vsnprintf needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        // The extra byte holds the terminating NUL that vsnprintf writes; it is cut off again
        // below.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    platformWriteProgramLine(text);
}
