// The binary stream of the grid library's own files (indicator grids).
//
// A GridStream is an open file, a byte position and two flags: the swap bit, set when the
// file's magic number was found byte-reversed (every 2-, 4- and 8-byte item read is then
// reversed back), and the good bit, which any short read or write clears for good. A whole
// record is read or written first and the good bit tested once at the end. Items are
// written in native order. Failures to open leave their text in the data library's
// last-error store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class GridStream {
public:
    enum : uint32_t {
        kSwap = 1,  // reverse the bytes of every item read
        kGood = 4   // no read or write has come up short
    };

    GridStream() = default;
    GridStream(const GridStream&) = delete;
    GridStream& operator=(const GridStream&) = delete;
    ~GridStream() { close(); }

    // Opens the file for reading and reads one int32: equal to magic, a native file;
    // equal once byte-reversed, the swap bit is set. 0, or 3 with the good bit cleared and
    // the last error "Unable to open file \"%s\": %s" or "Bad magic number in file \"%s\""
    // (an empty file included; the file then stays open until close).
    int openRead(const char* path, int32_t magic);
    // Opens the file for writing and writes magic as a native int32. 0, or 3 with the good
    // bit cleared and "Unable to open file \"%s\": %s".
    int openWrite(const char* path, int32_t magic);
    // Takes over a file already open for writing (a temporary file made exclusively) and
    // writes magic as a native int32; close closes it. 0, or 3 for a null file.
    int attachWrite(FILE* file, int32_t magic);
    // Reads count items of size bytes; fewer clears the good bit. With the swap bit the
    // items are byte-reversed. The position grows by size x count whatever was read.
    // Returns the position before the read.
    uint64_t read(void* buffer, size_t size, size_t count);
    // Writes n items of 4 or 8 bytes (or of any size) in native order; a short write clears
    // the good bit; the position grows by the bytes asked for. Returns the position before.
    uint64_t write4(const void* items, size_t n) { return write(items, 4, n); }
    uint64_t write8(const void* items, size_t n) { return write(items, 8, n); }
    uint64_t write(const void* items, size_t size, size_t count);
    // Reverses the bytes of each of count items of size 2, 4 or 8; other sizes are left.
    static void swapBytes(void* buffer, size_t size, size_t count);
    // Closes the file when one is open; 0, or 3 when closing a written file failed (the
    // good bit is then cleared too).
    int close();

    bool good() const { return (flags & kGood) != 0; }
    bool swapped() const { return (flags & kSwap) != 0; }
    void setBad() { flags &= ~static_cast<uint32_t>(kGood); }
    bool isOpen() const { return file_ != nullptr; }
    uint64_t position() const { return position_; }
    // Bytes left after the position in a file opened for reading (0 when closed).
    uint64_t remaining() const { return size_ > position_ ? size_ - position_ : 0; }

    uint32_t flags = kGood;

private:
    FILE* file_ = nullptr;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    bool writing_ = false;
};
