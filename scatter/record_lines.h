// Record lines of a data file's text, held in memory.
//
// A SourceReader reads the lines of a file's text one after the other, each with the file
// offset of its first character, or the line that starts at a given offset. A line is the
// text up to and including its "\n" (the last line may lack it), of any length. A reader
// made for files that may end their lines with a lone "\r" (well logs written on any
// system) ends a line there too, and at "\r\n" after the "\n".
#pragma once

#include <cstddef>
#include <cstdint>

class SourceReader {
public:
    // Reads the length characters at text, held by the caller for the reader's life, that
    // stood at offset start of their file: offsets are those of the file. With
    // loneCarriageReturns a "\r" that no "\n" follows ends a line.
    SourceReader(const char* text, size_t length, int64_t start = 0, bool loneCarriageReturns = false);
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // The next line: its text and length (line end included) and its offset. False at the
    // end of the text.
    bool next(const char*& text, size_t& length, int64_t& offset);
    // The line that starts at offset; false when there is none (outside the text).
    bool lineAt(int64_t offset, const char*& text, size_t& length);

private:
    // One past the line end of the line that starts at begin_; 0 when the rest of the text
    // holds no line end.
    size_t lineStop() const;

    const char* text_;
    size_t end_;                  // the text's length
    int64_t start_;               // file offset of text_[0]
    size_t begin_ = 0;            // the first unread character
    bool loneCarriageReturns_;
};
