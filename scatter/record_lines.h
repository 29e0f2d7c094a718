// Record lines of a data file read through one growing buffer.
//
// A SourceReader reads the lines of an open file one after the other, each with the file
// offset of its first character, or the line that starts at a given offset. A line is the
// text up to and including its "\n" (the last line of a file may lack it), of any length:
// the buffer grows to hold the longest line. A text already in memory is read in place. A reader made for files that may end their
// lines with a lone "\r" (well logs written on any system) ends a line there too, and at
// "\r\n" after the "\n". Reading at an offset that lies in the buffer
// or just after it needs no seek, so that writing the records of a file back in their
// order streams the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class SourceReader {
public:
    // Reads file (opened in binary mode, positioned at offset start); the caller keeps
    // and closes it. With loneCarriageReturns a "\r" that no "\n" follows ends a line.
    explicit SourceReader(FILE* file, int64_t start = 0, bool loneCarriageReturns = false);
    // Reads the length characters at text, held in memory by the caller, that stood at
    // offset start of their file: offsets are those of the file.
    SourceReader(const char* text, size_t length, int64_t start, bool loneCarriageReturns);
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // The next line: its text and length (line end included; valid until the next call)
    // and its offset. False at the end of the file or on a read error (failed() tells).
    bool next(const char*& text, size_t& length, int64_t& offset);
    // The line that starts at offset; false when there is none (past the end, or a read
    // error).
    bool lineAt(int64_t offset, const char*& text, size_t& length);
    bool failed() const { return failed_; }

private:
    // Reads more of the file after the buffered text; false when nothing more came.
    bool fill();
    // One past the line end of the line that starts at begin_, searching the buffered text
    // from `from`; 0 when the buffer holds no whole line yet.
    size_t lineStop(size_t from) const;

    FILE* file_ = nullptr;
    std::vector<char> buffer_;
    const char* base_ = nullptr; // the buffered text: buffer_, or the caller's text
    size_t begin_ = 0;        // the first unread character
    size_t end_ = 0;          // the end of the buffered text
    int64_t bufferOffset_ = 0; // file offset of buffer_[0]
    bool atEnd_ = false;
    bool failed_ = false;
    bool loneCarriageReturns_ = false;
};
