// Record lines of a data file's text, held in memory.
#include "scatter/record_lines.h"

#include <cstring>

SourceReader::SourceReader(const char* text, size_t length, int64_t start, bool loneCarriageReturns)
    : text_(text), end_(length), start_(start), loneCarriageReturns_(loneCarriageReturns) {}

size_t SourceReader::lineStop() const {
    const char* newline = static_cast<const char*>(std::memchr(text_ + begin_, '\n', end_ - begin_));
    const size_t newlineStop = newline != nullptr ? static_cast<size_t>(newline - text_) + 1 : 0;
    if (!loneCarriageReturns_) return newlineStop;
    const size_t limit = newline != nullptr ? static_cast<size_t>(newline - text_) : end_;
    const char* carriage = static_cast<const char*>(std::memchr(text_ + begin_, '\r', limit - begin_));
    if (carriage == nullptr) return newlineStop;
    const size_t at = static_cast<size_t>(carriage - text_);
    // Right before the "\n": "\r\n" ends the line after the "\n".
    if (at + 1 == limit && newline != nullptr) return newlineStop;
    return at + 1;
}

bool SourceReader::next(const char*& text, size_t& length, int64_t& offset) {
    if (begin_ >= end_) return false;
    const size_t found = lineStop();
    // The last line of the text may lack its line end.
    const size_t stop = found != 0 ? found : end_;
    text = text_ + begin_;
    length = stop - begin_;
    offset = start_ + static_cast<int64_t>(begin_);
    begin_ = stop;
    return true;
}

bool SourceReader::lineAt(int64_t offset, const char*& text, size_t& length) {
    if (offset < start_ || offset - start_ >= static_cast<int64_t>(end_)) return false;
    begin_ = static_cast<size_t>(offset - start_);
    int64_t found = 0;
    return next(text, length, found);
}
