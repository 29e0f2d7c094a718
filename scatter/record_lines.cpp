// Record lines of a data file read through one growing buffer.
#include "scatter/record_lines.h"

#include <cstring>

namespace {

constexpr size_t kBufferSize = size_t{1} << 20;

}  // namespace

SourceReader::SourceReader(FILE* file, int64_t start, bool loneCarriageReturns)
    : file_(file), bufferOffset_(start), loneCarriageReturns_(loneCarriageReturns) {
    buffer_.resize(kBufferSize);
    base_ = buffer_.data();
}

SourceReader::SourceReader(const char* text, size_t length, int64_t start, bool loneCarriageReturns)
    : base_(text), end_(length), bufferOffset_(start), atEnd_(true), loneCarriageReturns_(loneCarriageReturns) {}

bool SourceReader::fill() {
    if (atEnd_ || file_ == nullptr) return false;
    // Keep the unread text at the front, and make room for a line longer than the buffer.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        bufferOffset_ += static_cast<int64_t>(begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    base_ = buffer_.data();
    size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) {
        atEnd_ = true;
        if (std::ferror(file_)) failed_ = true;
        return false;
    }
    end_ += got;
    return true;
}

size_t SourceReader::lineStop(size_t from) const {
    const char* base = base_;
    const char* newline = static_cast<const char*>(std::memchr(base + from, '\n', end_ - from));
    const size_t newlineStop = newline != nullptr ? static_cast<size_t>(newline - base) + 1 : 0;
    if (!loneCarriageReturns_) return newlineStop;
    const size_t limit = newline != nullptr ? static_cast<size_t>(newline - base) : end_;
    const char* carriage = static_cast<const char*>(std::memchr(base + from, '\r', limit - from));
    if (carriage == nullptr) return newlineStop;
    const size_t at = static_cast<size_t>(carriage - base);
    if (at + 1 == limit) {
        // Right before the "\n": "\r\n" ends the line after the "\n". At the end of the
        // buffered text the next character decides, once it is read.
        return newline != nullptr ? newlineStop : 0;
    }
    return at + 1;
}

bool SourceReader::next(const char*& text, size_t& length, int64_t& offset) {
    size_t searched = begin_;
    for (;;) {
        const size_t stop = searched < end_ ? lineStop(searched) : 0;
        if (stop != 0) {
            text = base_ + begin_;
            length = stop - begin_;
            offset = bufferOffset_ + static_cast<int64_t>(begin_);
            begin_ = stop;
            return true;
        }
        size_t unread = end_ - begin_;
        // A "\r" that ends the buffered text is searched again with what follows it.
        const size_t again = loneCarriageReturns_ && unread > 0 && base_[end_ - 1] == '\r' ? 1 : 0;
        if (!fill()) {
            if (failed_ || begin_ == end_) return false;
            // The last line of the file, which may lack its line end.
            text = base_ + begin_;
            length = end_ - begin_;
            offset = bufferOffset_ + static_cast<int64_t>(begin_);
            begin_ = end_;
            return true;
        }
        searched = begin_ + unread - again;
    }
}

bool SourceReader::lineAt(int64_t offset, const char*& text, size_t& length) {
    if (failed_ || offset < 0) return false;
    int64_t bufferEnd = bufferOffset_ + static_cast<int64_t>(end_);
    if (offset >= bufferOffset_ && offset <= bufferEnd) {
        // In the buffer, or where the next read starts: no seek.
        begin_ = static_cast<size_t>(offset - bufferOffset_);
    } else {
        if (file_ == nullptr) return false;
        if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
            failed_ = true;
            return false;
        }
        bufferOffset_ = offset;
        begin_ = end_ = 0;
        atEnd_ = false;
    }
    int64_t found = 0;
    if (!next(text, length, found)) return false;
    return found == offset;
}
