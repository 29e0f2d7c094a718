/*
 * Reads lines and gathers problem messages into a single warning. A ProblemList goes through
 * start, add and finish in that order, since start discards the text and count of the list before.
 */
#include "annotation/reading_support.h"

#include <cstdarg>
#include <vector>

#include "data/data_header.h"
#include "data/input_file.h"
#include "data/sv_error.h"
#include "platform/program_lines.h"

namespace annotation_detail {

namespace {

// A list stays below this many bytes.
constexpr size_t kProblemListLimit = 8192;

}  // namespace

bool readRestOfLine(FILE* stream, std::string& line, bool* tooLong, char* firstByte) {
    const InputLine read = readBoundedLine(stream, line, kLongestRecordLine);
    if (tooLong != nullptr) *tooLong = read == InputLine::TooLong;
    // Taken before the clear below, so that a line passed over still gives its first byte.
    if (firstByte != nullptr) *firstByte = line.empty() ? '\0' : line[0];
    if (read == InputLine::TooLong) line.clear();
    return read != InputLine::End;
}

void reportOverlongLine(const char* file, int line) {
    platformWriteProgramLinef("Annotation line longer than %zu characters passed over (file %s, line %d)",
                              kLongestRecordLine, file, line);
}

void ProblemList::start(const char* heading) {
    text_ = heading;
    count_ = 0;
}

void ProblemList::add(const std::string& message) {
    ++count_;
    // The 1 is the line break: after 8,000 bytes a message of 190 still fits, one of 191 is only
    // counted. A shorter one may still be listed later.
    if (text_.size() + 1 + message.size() < kProblemListLimit) {
        text_ += '\n';
        text_ += message;
    }
    clearErrors();
}

void ProblemList::finish(int warningCode) const {
    // Passed through "%s" so that a percent sign in a message is not read as a conversion.
    if (count_ != 0) setWarning(warningCode, "%s", text_.c_str());
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it works on a copy and leaves args for the writing
    // pass.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // A formatting error (negative length) gives an empty string, as empty output does.
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

const char* fileNameForMessages(const char* path) { return headerFileName(path); }

}  // namespace annotation_detail
