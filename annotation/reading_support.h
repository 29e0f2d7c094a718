// Helpers shared by the annotation readers: whole-line reading and the problem lists that
// gather a read's problems into one warning.
#pragma once

#include <cstdio>
#include <string>

namespace annotation_detail {

// Reads the rest of the current line (up to its LF, which is consumed) into `line`, without
// the line end (a CR before the LF, or a lone CR at the end, is dropped). A line longer than
// any record holds is passed over: `line` is then empty and *tooLong (when given) true. False
// at end of file with nothing read. *firstByte (when given) is the line's first byte, also of
// a line passed over (0 for an empty line).
bool readRestOfLine(FILE* stream, std::string& line, bool* tooLong = nullptr, char* firstByte = nullptr);
// Says on standard error that a line too long was passed over, with its file and line.
void reportOverlongLine(const char* file, int line);

// A list of problems under a heading: one line per problem, kept while the whole text stays
// below 8,192 bytes (later problems are still counted).
class ProblemList {
public:
    void start(const char* heading);
    // Counts and lists one problem, then clears the last error and warning.
    void add(const std::string& message);
    // When problems were counted, leaves the whole list as the last warning with the code.
    void finish(int warningCode) const;
    int count() const { return count_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    int count_ = 0;
};

// printf into a string.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The name used for a stream without a path in messages.
const char* fileNameForMessages(const char* path);

}  // namespace annotation_detail
