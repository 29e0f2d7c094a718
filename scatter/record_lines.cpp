// Record lines of a data file read through one growing buffer.
#include "scatter/record_lines.h"

#include <cstring>

namespace {

constexpr size_t kBufferSize = size_t{1} << 20;

}  // namespace

SourceReader::SourceReader(FILE* file, int64_t start) : file_(file), bufferOffset_(start) {
    buffer_.resize(kBufferSize);
}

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
    size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) {
        atEnd_ = true;
        if (std::ferror(file_)) failed_ = true;
        return false;
    }
    end_ += got;
    return true;
}

bool SourceReader::next(const char*& text, size_t& length, int64_t& offset) {
    size_t searched = begin_;
    for (;;) {
        const void* found = searched < end_ ? std::memchr(buffer_.data() + searched, '\n', end_ - searched) : nullptr;
        if (found != nullptr) {
            size_t stop = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data()) + 1;
            text = buffer_.data() + begin_;
            length = stop - begin_;
            offset = bufferOffset_ + static_cast<int64_t>(begin_);
            begin_ = stop;
            return true;
        }
        size_t unread = end_ - begin_;
        if (!fill()) {
            if (failed_ || begin_ == end_) return false;
            // The last line of the file has no line end.
            text = buffer_.data() + begin_;
            length = end_ - begin_;
            offset = bufferOffset_ + static_cast<int64_t>(begin_);
            begin_ = end_;
            return true;
        }
        searched = begin_ + unread;
    }
}

bool SourceReader::lineAt(int64_t offset, const char*& text, size_t& length) {
    if (failed_ || offset < 0) return false;
    int64_t bufferEnd = bufferOffset_ + static_cast<int64_t>(end_);
    if (offset >= bufferOffset_ && offset <= bufferEnd) {
        // In the buffer, or where the next read starts: no seek.
        begin_ = static_cast<size_t>(offset - bufferOffset_);
    } else {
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
