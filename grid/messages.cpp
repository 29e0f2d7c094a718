// The grid library's message stream.
#include "grid/messages.h"
#include "platform/program_lines.h"

#include <cstdio>
#include <cstdlib>

// Gathers message text in one program-wide stream until a level manipulator ends it, then passes
// the prefixed text to the current handler; the default handler writes it out and exits at the
// fatal level.
MessageHandler messageHandler = defaultMessageHandler;

std::ostringstream& messageStream() {
    static std::ostringstream stream;
    return stream;
}

void flushMessage(int level, const char* prefix) {
    Ascii text(prefix);
    std::ostringstream& stream = messageStream();
    std::string collected = stream.str();
    if (!collected.empty()) {
        text.append(Ascii(collected));
        // Replacing the text leaves the stream's error bits alone, so clear() must follow, or one
        // failed write would block later messages.
        stream.str(std::string());
        stream.clear();
    } else {
        text.append("No message?");
    }
    messageHandler(level, text);
}

std::ostream& warningMessage(std::ostream& out) {
    flushMessage(kMessageWarning, "Warning: ");
    return out;
}

std::ostream& errorMessage(std::ostream& out) {
    flushMessage(kMessageError, "Error: ");
    return out;
}

std::ostream& fatalMessage(std::ostream& out) {
    flushMessage(kMessageFatal, "Fatal: ");
    return out;
}

void defaultMessageHandler(int level, const Ascii& text) {
    platformWriteProgramLine(text.c_str());
    if (level == kMessageFatal) std::exit(1);
}
