#include "platform/program_lines.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void platformWriteProgramLine(const std::string& text) {
    std::string line = "quarry: ";
    line.reserve(line.size() + text.size() + 1);
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            line += ' ';
        } else if (c == '\0') {
            line += "\\0";
        } else {
            line += c;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void platformWriteProgramLinef(const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    platformWriteProgramLine(text);
}
