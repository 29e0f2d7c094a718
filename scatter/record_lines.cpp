// Record lines of a data file's text, held in memory.
#include "scatter/record_lines.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/memory.h"

// ---------------------------------------------------------------------------------------
// The kept text
// ---------------------------------------------------------------------------------------

SourceText::~SourceText() { clear(); }

SourceText::SourceText(SourceText&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      large_(std::exchange(other.large_, false)) {}

SourceText& SourceText::operator=(SourceText&& other) noexcept {
    if (this != &other) {
        clear();
        block_ = std::exchange(other.block_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        large_ = std::exchange(other.large_, false);
    }
    return *this;
}

bool SourceText::reserve(size_t bytes) {
    if (bytes <= capacity_) return true;
    // A text that grows by appending doubles its block, so that it is copied a few times
    // only; the first block is as large as asked (a file's size is known before it is read).
    size_t wanted = capacity_ > 0 ? std::max(bytes, capacity_ * 2) : bytes;
    char* block = nullptr;
    bool large = false;
    if (wanted >= kLargeBlockUnit) {
        const size_t rounded = (wanted + kLargeBlockUnit - 1) / kLargeBlockUnit * kLargeBlockUnit;
        if (rounded >= wanted) {
            block = static_cast<char*>(platformAllocateLarge(rounded));
            large = block != nullptr;
            if (large) wanted = rounded;
        }
    }
    // Not value-initialised: the characters are written before they are read.
    if (block == nullptr) block = new (std::nothrow) char[wanted];
    if (block == nullptr) return false;
    if (size_ > 0) std::memcpy(block, block_, size_);
    const size_t size = size_;
    clear();
    block_ = block;
    size_ = size;
    capacity_ = wanted;
    large_ = large;
    return true;
}

char* SourceText::room(size_t bytes) {
    if (bytes > capacity_ - size_ && (size_ + bytes < size_ || !reserve(size_ + bytes))) return nullptr;
    return block_ + size_;
}

void SourceText::grow(size_t bytes) { size_ = std::min(capacity_, size_ + bytes); }

bool SourceText::append(const char* text, size_t length) {
    if (length == 0) return true;
    char* at = room(length);
    if (at == nullptr) return false;
    std::memcpy(at, text, length);
    size_ += length;
    return true;
}

void SourceText::clear() {
    if (large_) platformFreeLarge(block_, capacity_);
    else delete[] block_;
    block_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    large_ = false;
}

// ---------------------------------------------------------------------------------------
// Lines of a text
// ---------------------------------------------------------------------------------------

SourceReader::SourceReader(const char* text, size_t length, int64_t start, bool loneCarriageReturns)
    : text_(text), end_(length), start_(start), loneCarriageReturns_(loneCarriageReturns) {}

size_t SourceReader::lineStop() {
    // What was searched before, while the text had not come whole, is not searched again.
    const size_t from = std::max(begin_, searched_);
    const char* newline = static_cast<const char*>(std::memchr(text_ + from, '\n', end_ - from));
    const size_t newlineStop = newline != nullptr ? static_cast<size_t>(newline - text_) + 1 : 0;
    if (loneCarriageReturns_) {
        const size_t limit = newline != nullptr ? static_cast<size_t>(newline - text_) : end_;
        const char* carriage = static_cast<const char*>(std::memchr(text_ + from, '\r', limit - from));
        if (carriage != nullptr) {
            const size_t at = static_cast<size_t>(carriage - text_);
            // Right before the "\n": "\r\n" ends the line after the "\n".
            if (at + 1 == limit && newline != nullptr) return newlineStop;
            // The last character that has come: the "\n" of a "\r\n" may be still to come.
            if (at + 1 == end_ && !whole_) {
                searched_ = at;
                return 0;
            }
            return at + 1;
        }
    }
    if (newline == nullptr) searched_ = end_;
    return newlineStop;
}

bool SourceReader::next(const char*& text, size_t& length, int64_t& offset) {
    if (begin_ >= end_) return false;
    size_t stop = lineStop();
    if (stop == 0) {
        // The last line of the text may lack its line end; one still being read waits.
        if (!whole_) return false;
        stop = end_;
    }
    text = text_ + begin_;
    length = stop - begin_;
    offset = start_ + static_cast<int64_t>(begin_);
    begin_ = stop;
    searched_ = stop;
    return true;
}

bool SourceReader::lineAt(int64_t offset, const char*& text, size_t& length) {
    if (offset < start_ || offset - start_ >= static_cast<int64_t>(end_)) return false;
    begin_ = static_cast<size_t>(offset - start_);
    searched_ = begin_;
    int64_t found = 0;
    return next(text, length, found);
}

void SourceReader::follow(const char* text, size_t length, bool whole) {
    text_ = text;
    end_ = length;
    whole_ = whole;
}

// ---------------------------------------------------------------------------------------
// Lines of a file, read a chunk at a time
// ---------------------------------------------------------------------------------------

FileLineReader::FileLineReader(FILE* file, SourceText& text, size_t expectedSize, bool loneCarriageReturns,
                               size_t chunkBytes)
    : file_(file), text_(text), lines_(nullptr, 0, 0, loneCarriageReturns), chunkBytes_(std::max<size_t>(chunkBytes, 1)) {
    text_.clear();
    // One more than the file's size: the read that meets the end then needs no new block.
    failed_ = expectedSize + 1 == 0 || !text_.reserve(expectedSize + 1);
    lines_.follow(text_.data(), 0, false);
}

bool FileLineReader::next(const char*& text, size_t& length, int64_t& offset) {
    for (;;) {
        if (lines_.next(text, length, offset)) return true;
        if (atEnd_ || failed_ || !readChunk()) return false;
    }
}

bool FileLineReader::readChunk() {
    // Into the room the text has; a file larger than its stamp said makes more.
    const size_t left = text_.capacity() - text_.size();
    const size_t want = left > 0 ? std::min(chunkBytes_, left) : chunkBytes_;
    char* room = text_.room(want);
    if (room == nullptr) {
        failed_ = true;
        return false;
    }
    const size_t got = std::fread(room, 1, want, file_);
    text_.grow(got);
    if (got < want) {
        atEnd_ = true;
        failed_ = std::ferror(file_) != 0;
    }
    lines_.follow(text_.data(), text_.size(), atEnd_);
    return !failed_;
}
